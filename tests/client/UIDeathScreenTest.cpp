// The death screen of a whole session: the in-process server kills its
// player, the frames draw both death pictures, the game-menu key asks to be
// raised, and the server's raise ends the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "Platform/PlatWindow.h"
#include "PlayKit.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Host.h"
#include "VqTest.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {
namespace {

const std::string kHardcore = "DATA\\LOCAL\\UI\\ENG\\youdiedhardcore";
const std::string kInst = "DATA\\LOCAL\\UI\\ENG\\youdiedinst";

std::vector<u32> OpenStates() {
  std::vector<u32> open;
  for (u32 s = 0; s < UI_STATE_COUNT; ++s)
    if (GetUIStateUnchecked(s)) open.push_back(s);
  return open;
}

u32 ServerMode() {
  const Unit* own = GetPlayerUnit();
  const Unit* player = own ? InProcGetServerUnit(UNIT_PLAYER, own->dwUnitId) : nullptr;
  return player ? player->dwMode : ~0u;
}

// The death pictures drawn alone by the death screen's own step into the
// cleared back buffer, between two game frames: the pixels they light.
std::vector<u8> PicturesAlone(u32 width, u32 height) {
  std::vector<u8> rgb(size_t{width} * height * 3);
  if (!BeginScene(0, 0, 0, 0)) return {};
  ClearScreen(0);
  UIDrawDeathScreen();
  ReadFrameBuffer(rgb.data());
  gpGfxRenderer->EndScene();
  return rgb;
}

bool RaisedOnServer() {
  const u32 mode = ServerMode();
  return mode == PLRMODE_NEUTRAL || mode == PLRMODE_TOWNNEUTRAL;
}

// A session of seed 7 whose player the server killed: both sides in the
// dead mode.
void StartAndDie(ClientHarness& h, std::vector<u32>* aliveStates) {
  std::string why;
  HarnessOptions o;
  o.seed = 7;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(20), 20u);
  *aliveStates = OpenStates();
  ASSERT_FALSE(ClientUnitIsDead(GetPlayerUnit()));
  ASSERT_TRUE(h.KillPlayer());
  // The death animation, then the dead mode on both sides.
  u32 steps = 0;
  while (steps < 200 && (GetPlayerUnit()->dwMode != PLRMODE_DEAD || ServerMode() != PLRMODE_DEAD))
    steps += h.Step(1);
  ASSERT_EQ(GetPlayerUnit()->dwMode, static_cast<u32>(PLRMODE_DEAD)) << "the client never saw the death";
  ASSERT_EQ(ServerMode(), static_cast<u32>(PLRMODE_DEAD));
}

TEST(UIDeathScreen, TheServersKillShowsBothPicturesTheMenuKeyAsksToBeRaisedAndTheRaiseEndsIt) {
  const vqgfxtest::RecordingInstalled recording;
  vqgfxtest::RecordingReset();
  ClientHarness h;
  std::vector<u32> aliveStates;
  ASSERT_NO_FATAL_FAILURE(StartAndDie(h, &aliveStates));

  vqgfxtest::RecordingClear();
  ASSERT_EQ(h.Step(1), 1u);
  // At 640 x 480 (the strips' left edges where their centre is the view's).
  // A step may present more than one frame: each draws both pictures once.
  const std::vector<std::string> hardcore = vqgfxtest::RecordingDrawn(kHardcore);
  const std::vector<std::string> inst = vqgfxtest::RecordingDrawn(kInst);
  size_t presented = 0;
  for (const std::string& line : vqgfxtest::RecordingLog()) presented += line.rfind("PresentFrame", 0) == 0;
  ASSERT_GE(presented, 1u);
  ASSERT_EQ(hardcore.size(), presented);
  ASSERT_EQ(inst.size(), presented);
  for (size_t i = 0; i < presented; ++i) {
    EXPECT_EQ(hardcore[i].substr(hardcore[i].rfind(' ') + 1), "146");
    EXPECT_EQ(inst[i].substr(inst[i].rfind(' ') + 1), "194");
  }

  // The game-menu key: the request to be raised, and no menu.
  const size_t before = h.ClientTrace().size();
  ASSERT_TRUE(h.Post(PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE, 1));
  ASSERT_TRUE(h.Post(PLAT_WM_KEYUP, PLAT_VK_ESCAPE, 0xC0000001u));
  ASSERT_EQ(h.Step(1), 1u);
  EXPECT_NE(h.ClientTrace().find(" c2s 41 41\n", before), std::string::npos) << h.ClientTrace().substr(before);
  EXPECT_EQ(GetUIStateUnchecked(UIStateGameMenu), 0u);

  // The server's raise: back on its feet on both sides, the screen gone.
  u32 steps = 0;
  while (steps < 50 && (ClientUnitIsDead(GetPlayerUnit()) || !RaisedOnServer())) steps += h.Step(1);
  EXPECT_TRUE(RaisedOnServer()) << ServerMode();
  EXPECT_FALSE(ClientUnitIsDead(GetPlayerUnit())) << GetPlayerUnit()->dwMode;
  vqgfxtest::RecordingClear();
  ASSERT_EQ(h.Step(1), 1u);
  EXPECT_TRUE(vqgfxtest::RecordingDrawn(kHardcore).empty());
  EXPECT_TRUE(vqgfxtest::RecordingDrawn(kInst).empty());
  EXPECT_EQ(OpenStates(), aliveStates);
  // The raise's warp and mode reach the client as the server made them.
  EXPECT_EQ(h.SyncMismatches(), 0u) << "first at frame " << h.FirstMismatchFrame();
  EXPECT_EQ(h.Leave(), 0);
}

// The same death drawn by the game's own renderer: the presented frame holds
// the pictures' pixels, centred on the view, and a PNG of it is written.
TEST(UIDeathScreen, ThePresentedFrameShowsBothPictures) {
  const TempDir out;
  ClientHarness h;
  std::vector<u32> aliveStates;
  ASSERT_NO_FATAL_FAILURE(StartAndDie(h, &aliveStates));
  ASSERT_EQ(h.Step(1), 1u);
  const HarnessFrame f = h.Frame();
  ASSERT_EQ(f.width, 640u);
  const std::vector<u8> alone = PicturesAlone(f.width, f.height);
  ASSERT_FALSE(alone.empty());
  u32 lit = 0, shown = 0;
  i32 left = static_cast<i32>(f.width), right = -1, top = static_cast<i32>(f.height), bottom = -1;
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    if (!alone[i * 3] && !alone[i * 3 + 1] && !alone[i * 3 + 2]) continue;
    ++lit;
    const i32 x = static_cast<i32>(i % f.width), y = static_cast<i32>(i / f.width);
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    const u8* c = &f.palette[f.pixels[i] * 4u];
    if (c[0] == alone[i * 3] && c[1] == alone[i * 3 + 1] && c[2] == alone[i * 3 + 2]) ++shown;
  }
  EXPECT_GE(lit, 200u);
  EXPECT_GE(shown * 10, lit * 9) << shown << " of " << lit;
  EXPECT_LE(std::abs((left + right) / 2 - 320), 2) << left << ".." << right;
  // Both pictures: their rows reach from above the first's line to the second's.
  EXPECT_LT(top, 146) << top;
  EXPECT_GT(bottom, 146) << bottom;
  EXPECT_TRUE(playkit::WriteLastFramePng(out / "dead.png"));
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
