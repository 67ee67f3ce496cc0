// The drawn cursor stays on the pointer over every panel: the position the
// cursor is drawn from is the one hover, popups and clicks read, and the
// frame shows the cursor where the pointer went.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PanelInput.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"

namespace vqtest {
namespace {

struct Point {
  i32 x, y;
};

// Pixels that differ between two frames within a box round a point.
u32 ChangedNear(const HarnessFrame& a, const HarnessFrame& b, Point p, i32 r) {
  u32 n = 0;
  for (i32 y = std::max(0, p.y - r); y < std::min<i32>(static_cast<i32>(a.height), p.y + r); ++y)
    for (i32 x = std::max(0, p.x - r); x < std::min<i32>(static_cast<i32>(a.width), p.x + r); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * a.width + static_cast<std::size_t>(x);
      n += a.pixels[i] != b.pixels[i];
    }
  return n;
}

TEST(CursorFollows, TheDrawnCursorIsOnThePointerOverEveryPanel) {
  ClientHarness h;
  HarnessOptions o;
  o.seed = 9;
  o.sdl = true;
  o.taps = false;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  h.Step(25);
  i32 w = 0, hgt = 0;
  ClientGetScreenSize(&w, &hgt);
  struct Case {
    const char* name;
    std::vector<u32> open;
  } const cases[] = {
      {"the inventory", {UIStateInventory}},
      {"the inventory and the character panel", {UIStateInventory, UIStateCharacter}},
      {"the skill tree", {UIStateSkillTree}},
      {"the shop", {UIStateShop}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 s : c.open) ASSERT_NE(SetUIState(s, 0, 0), 0u);
    h.Step(2);
    const InvGridInfo& grid = InvGetLayout(INV_LAYOUT_PLAYER).grid;
    // Each half, the inventory's lowest grid row and the control panel.
    const Point points[] = {{w / 4, hgt / 3}, {3 * w / 4, hgt / 4}, {(grid.left + grid.right) / 2, grid.bottom - 6},
                            {grid.left + 8, grid.bottom - 6}, {w / 2, hgt - 20}};
    HarnessFrame before;
    for (const Point& p : points) {
      SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
      h.Frame(&before);
      PanelInputMove(p.x, p.y);
      h.Step(3);
      EXPECT_EQ(GetMouseX(), p.x);
      EXPECT_EQ(GetMouseY(), p.y);
      const HarnessFrame after = h.Frame();
      ASSERT_EQ(after.pixels.size(), before.pixels.size());
      EXPECT_GT(ChangedNear(before, after, p, 24), 0u) << "no cursor drawn at the pointer";
    }
    for (u32 s : c.open) SetUIState(s, 1, 0);
  }
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
