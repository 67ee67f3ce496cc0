// The weather over the kit's town: drops only on rain levels, the rising
// count, lightning's two flashes, the side panel's covered half and the
// splashes' frames, drawn through a renderer that notes what it is asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <utility>

#include "Corbel/Src/DataArray.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/DebugOverlay.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldKit.h"
#include "ClientTownRoom.h"
#include "media/VqGfx.h"
#include "media/VqCMPCel.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

struct Line {
  i32 x1, y1, x2, y2;
};
std::vector<Line> gLines;
u32 gFlashes = 0, gImages = 0;
void NoteLine(i32 x1, i32 y1, i32 x2, i32 y2, u8, u8) { gLines.push_back({x1, y1, x2, y2}); }
void NoteRect(i32, i32, i32, i32, u8 colour, u32) { gFlashes += colour == 255; }
u32 NoteImage(CelContext*, i32, i32, u32, u32, const u8*) {
  ++gImages;
  return 1;
}

class ClientWeather : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    GameRoom* r = vqtest::ClientLoadTownRoom();
    ASSERT_NE(r, nullptr);
    DungeonRect rect{};
    DungeonGetRoomGameRect(r, &rect);
    m_player = ClientCreatePlayer(1, 0, (rect.nLeft + rect.nRight) / 2, (rect.nTop + rect.nBottom) / 2, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    ViewUpdateOrigin();
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawLine = NoteLine;
    m_table.DrawFilledRect = NoteRect;
    m_table.DrawImage = NoteImage;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    m_town = DataTablesGetLevelsRecord(DungeonGetLevelId(UnitGetRoom(m_player)));
    ASSERT_NE(m_town, nullptr);
    m_keep.Keep(m_town);
    EnvLoad(DungeonGetLevelId(UnitGetRoom(m_player)));
    gLines.clear();
    gFlashes = gImages = 0;
  }
  void TearDown() override {
    ViewSetShiftMode(0);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    RosterFreeAll();
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  // One game frame and one drawn frame, 40 ms on the test clock.
  void Step() {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ClientGameFrame();
    EnvUpdate();
    ClientDrawDebugOverlay();
  }
  static i32 Live(DataArray* a) { return a ? a->nUsedCount : 0; }
  RendererInterface m_table{};
  Unit* m_player = nullptr;
  LevelsRecord* m_town = nullptr;
  vqtest::KeptRow<LevelsRecord> m_keep;
};

TEST_F(ClientWeather, DropsFallOnlyWhereTheLevelHasRainAndRiseWithTheWeather) {
  m_town->nRain = 0;
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_EQ(EnvIsRainingHere(), 0u);
  EXPECT_EQ(Live(EnvGetParticles()), 0);
  EXPECT_EQ(EnvGetWeatherIntensity(), 0.0f);

  // Onto rain: the cycle goes on from where it was, into the rising state.
  m_town->nRain = 1;
  EXPECT_EQ(EnvIsRainingHere(), 1u);
  for (int i = 0; i < 120; ++i) {
    Step();
    const EnvWeatherView w = EnvGetWeather();
    ASSERT_EQ(w.state, static_cast<u32>(ENV_RISING)) << i;
    ASSERT_EQ(w.target, static_cast<i32>(static_cast<i64>(w.duration - w.framesLeft) * w.maximum / w.duration)) << i;
    EXPECT_LE(Live(EnvGetParticles()), w.target);
  }
  EXPECT_GT(Live(EnvGetParticles()), 0);
  EXPECT_GT(EnvGetWeatherIntensity(), 0.0f);
  EnvDrawWeather();
  EXPECT_FALSE(gLines.empty());

  // Off the rain level again, every drop goes.
  m_town->nRain = 0;
  Step();
  EXPECT_EQ(Live(EnvGetParticles()), 0);
}

TEST_F(ClientWeather, NoDropIsDrawnBehindALeftPanel) {
  m_town->nRain = 1;
  for (int i = 0; i < 200; ++i) Step();
  ASSERT_GT(Live(EnvGetParticles()), 0);
  i32 width = 640, height = 480;
  VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
  ViewSetShiftMode(2);
  EnvDrawWeather();
  ASSERT_FALSE(gLines.empty());
  for (const Line& l : gLines) EXPECT_TRUE(l.x1 >= width / 2 || l.x2 >= width / 2) << l.x1 << " " << l.x2;
}

// A flash, a second one three game frames later, then a long pause; the first
// thunder after a silent start is silent, so only the flashes show here.
TEST_F(ClientWeather, LightningFlashesTwiceThreeFramesApart) {
  m_town->nRain = 1;
  // A second of frames, so the frame rate the flash asks for is known.
  for (int i = 0; i < 30; ++i) Step();
  ASSERT_GE(ClientGetDrawnFramesPerSecond(), 10u);
  EnvStartLightning(0);
  EnvDrawWeather();
  EXPECT_EQ(gFlashes, 1u);
  std::vector<int> flashFrames;
  for (int frame = 1; frame <= 40; ++frame) {
    Step();
    const u32 before = gFlashes;
    EnvDrawWeather();
    if (gFlashes != before) flashFrames.push_back(frame);
  }
  EXPECT_EQ(flashFrames, std::vector<int>{3});
  EXPECT_EQ(EnvGetWeather().lightning, 1u);
}

TEST_F(ClientWeather, ASplashShowsEachFrameForTwoGameFramesAndGoes) {
  m_town->nRain = 1;
  m_town->nMud = 1;
  EnvSpawnSplash(300, 200, 0, 0);
  EnvSpawnBubble(300, 200, 0, 0);
  ASSERT_EQ(Live(EnvGetSplashes()), 1);
  ASSERT_EQ(Live(EnvGetBubbles()), 1);
  EnvDrawSplashes();
  EXPECT_EQ(gImages, 2u);
  // Rain3 and Rain4 have 6 and 7 frames, bubble3 6.
  int splashGone = 0, bubbleGone = 0;
  for (int frame = 1; frame <= 20; ++frame) {
    Step();
    if (!splashGone && Live(EnvGetSplashes()) == 0) splashGone = frame;
    if (!bubbleGone && Live(EnvGetBubbles()) == 0) bubbleGone = frame;
  }
  EXPECT_TRUE(splashGone == 12 || splashGone == 14) << splashGone;
  EXPECT_EQ(bubbleGone, 12);
  // The controlled unit placed anew takes them all.
  EnvSpawnSplash(300, 200, 0, 0);
  EnvOnPlayerMoved(0);
  EXPECT_EQ(Live(EnvGetSplashes()), 0);
}

// A splash's picture is a thin ring of the grey ramp with a clear middle: it
// cannot be taken for a dropped item's solid picture.
TEST_F(ClientWeather, ASplashIsAThinGreyRingClearInItsMiddle) {
  static std::vector<std::vector<u8>> pictures;
  static std::vector<std::pair<i32, i32>> sizes;
  pictures.clear();
  sizes.clear();
  m_table.DrawImage = [](CelContext* cel, i32, i32, u32, u32, const u8*) -> u32 {
    CelContext c = *cel;
    c.pFrame = VqCMPCelGetFrame(&c);
    if (!c.pFrame) return 1;
    const i32 w = static_cast<i32>(VqCMPCelGetWidth(c.pFrame)), h = static_cast<i32>(VqCMPCelGetHeight(c.pFrame));
    std::vector<u8> px(static_cast<size_t>(w * h), 0);
    VqCMPCelDrawFrame(&c, 0, h - 1, 0, w, px.data(), h, w, nullptr, nullptr, nullptr);
    pictures.push_back(px);
    sizes.emplace_back(w, h);
    return 1;
  };
  vqgfxtest::InstallRenderer(1, &m_table);
  ASSERT_TRUE(VqGfxSelectRenderer(1));
  m_town->nRain = 1;
  // Each splash rolls one of the pictures: enough of them meet every one.
  for (int i = 0; i < 24; ++i) EnvSpawnSplash(300, 200, 0, 0);
  EnvDrawSplashes();
  ASSERT_FALSE(pictures.empty());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto [w, h] = sizes[i];
    const std::vector<u8>& px = pictures[i];
    EXPECT_EQ(px[static_cast<size_t>((h / 2) * w + w / 2)], 0) << w << " x " << h << ": its middle is filled";
    u32 set = 0, off = 0;
    for (u8 v : px) set += v != 0, off += v > 31;
    EXPECT_GT(set, 0u);
    EXPECT_LT(set, static_cast<u32>(w * h) / 2) << w << " x " << h << ": more block than ring";
    EXPECT_EQ(off, 0u) << "a colour off the grey ramp";
  }
}

}  // namespace
