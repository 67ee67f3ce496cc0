// The stash and the cube drawn by the game's own renderer in a real session:
// the server's word opens each, and its picture covers the left half the
// view leaves black as it moves aside.
#include <gtest/gtest.h>

#include <string>

#include "ClientHarness.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/stashcube.h"

namespace vqtest {
namespace {

// The share (per cent) of the left panel's pixels that are black.
u32 LeftHalfBlack(const HarnessFrame& a) {
  if (a.width < 320 || a.height < 432) return 100;
  u32 black = 0;
  for (u32 y = 0; y < 432; ++y)
    for (u32 x = 0; x < 320; ++x) {
      const u8* p = &a.palette[a.pixels[size_t{y} * a.width + x] * 4u];
      if (p[0] < 8 && p[1] < 8 && p[2] < 8) ++black;
    }
  return black * 100 / (320 * 432);
}

TEST(StashPanelFrame, TheStashAndTheCubeCoverTheLeftHalfWithTheirPictures) {
  const struct Case {
    const char* what;
    void (*open)();
    u32 state;
    i32 mode;
  } cases[] = {
      {"the stash", StashOpenFromServer, UIStateStash, 12},
      {"the cube", CubeOpenFromServer, UIStateCube, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientHarness h;
    HarnessOptions o;
    o.seed = 7;
    std::string why;
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(25), 25u);
    c.open();
    ASSERT_TRUE(GetUIStateUnchecked(c.state));
    EXPECT_EQ(InvGetPanelMode(), c.mode);
    ASSERT_EQ(h.Step(2), 2u);
    const HarnessFrame shown = h.Frame();
    // The view moves aside for the panel and leaves black behind it.
    EXPECT_LE(LeftHalfBlack(shown), 10u) << "no picture in the left half";
    EXPECT_EQ(h.Leave(), 0);
  }
}

}  // namespace
}  // namespace vqtest
