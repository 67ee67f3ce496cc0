// The game's own cursor: where it starts, its idle animation on the test
// clock, the carried item and the trade symbol, the hardware clamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "WorldKit.h"
#include "ClientPicture.h"
#include "ClientUnitPicture.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

PlatLParam At(i32 x, i32 y) { return static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16); }

class ClientCursor : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override { Start(1); }
  void Start(VideoMode mode) {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    vqgfxtest::InstallRenderer(mode, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, mode, 1), 1u);
    m_window = PlatWindowCreate(ClientWindowProc);
    ClientSetMainWindowForTest(m_window);
    m_player.eType = UNIT_PLAYER;
    SetPlayerUnit(&m_player);
    ASSERT_EQ(CursorInit(0), 1u);
    ClientGetScreenSize(&m_w, &m_h);
  }
  void TearDown() override {
    CursorShutdown();
    SetPlayerUnit(nullptr);
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    PlatTestClockEnable(false);
  }
  void Move(i32 x, i32 y) {
    BOOL useResult = 0;
    PlatLResult result = 0;
    KMsgDispatch(m_window, PLAT_WM_MOUSEMOVE, 0, At(x, y), &useResult, &result);
  }
  void Advance(u32 ms) { PlatTestClockAdvanceTo(PlatTestClockNow() + ms); }
  // Draws until the state changes (at most n draws 17 ms apart); the draws made.
  u32 DrawUntilStateChanges(u32 n) {
    const u32 state = CursorGetState();
    for (u32 i = 1; i <= n; ++i) {
      Advance(17);
      CursorDraw();
      if (CursorGetState() != state) return i;
    }
    return 0;
  }
  // The last DrawImage line of the recording renderer, a named picture's
  // name shown as "ptr" (the tests check where it is drawn).
  std::string LastDraw() {
    std::string last;
    for (const std::string& line : vqgfxtest::RecordingLog())
      if (line.rfind("DrawImage ", 0) == 0) last = line;
    if (last.rfind("DrawImage cel:", 0) == 0) last = "DrawImage ptr" + last.substr(last.find(' ', 10));
    return last;
  }
  PlatHwnd m_window = 0;
  Unit m_player{};
  i32 m_w = 0, m_h = 0;
};

TEST_F(ClientCursor, ItStartsAtTheScreensCentreWithEveryImage) {
  EXPECT_EQ(GetMouseX(), m_w / 2);
  EXPECT_EQ(GetMouseY(), m_h / 2);
  EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
  EXPECT_EQ(CursorGetRow(), 5u);
  const u32 frames[CURSOR_ROWS] = {1, 8, 8, 8, 8, 8, 1};
  for (u32 row = 0; row < CURSOR_ROWS; ++row) {
    ASSERT_NE(CursorGetImage(row), nullptr) << row;
    EXPECT_EQ(VqCMPCelFileGetFramesPerDir(CursorGetImage(row)), frames[row]) << row;
  }
  CursorDraw();
  EXPECT_EQ(LastDraw().rfind("DrawImage ptr " + std::to_string(m_w / 2) + " " + std::to_string(m_h / 2), 0), 0u)
      << LastDraw();
}

TEST_F(ClientCursor, FiveIdleSecondsTurnTheHandAndAMoveTurnsItBack) {
  Advance(CURSOR_IDLE_MS + 1);
  CursorDraw();
  EXPECT_EQ(CursorGetState(), CURSOR_IDLE_FORWARD);
  EXPECT_EQ(CursorGetRow(), 2u);
  // "ohand" once forward, 0x40 a tick over 8 frames, then the rotation.
  EXPECT_EQ(DrawUntilStateChanges(100), 32u);
  EXPECT_EQ(CursorGetState(), CURSOR_ROTATING);
  EXPECT_EQ(CursorGetRow(), 3u);
  Move(10, 10);
  EXPECT_EQ(CursorGetState(), CURSOR_IDLE_BACKWARD);
  EXPECT_EQ(CursorGetFrame(), 7 * 256);
  EXPECT_EQ(DrawUntilStateChanges(100), 29u);
  EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
  EXPECT_EQ(CursorGetRow(), 5u);
  // Without a controlled unit the forward steps wait.
  SetPlayerUnit(nullptr);
  Advance(CURSOR_IDLE_MS + 1);
  CursorDraw();
  EXPECT_EQ(DrawUntilStateChanges(50), 0u);
}

TEST_F(ClientCursor, APressShowsThePressedHandUntilTheRelease) {
  BOOL useResult = 0;
  PlatLResult result = 0;
  MSGPARAMS m{m_window, PLAT_WM_LBUTTONDOWN, 0, At(30, 40), 0, 0, 0, 0};
  CursorOnButtonDown(&m);
  EXPECT_EQ(CursorGetState(), CURSOR_PRESSED);
  EXPECT_EQ(CursorGetRow(), 4u);
  EXPECT_EQ(GetMouseX(), 30);
  KMsgDispatch(m_window, PLAT_WM_LBUTTONUP, 0, At(31, 41), &useResult, &result);
  EXPECT_EQ(useResult, 0) << "the release goes on to the game";
  EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
  EXPECT_EQ(GetMouseY(), 41);
}

TEST_F(ClientCursor, ACarriedItemIsCentredAndTheTradeSymbolHangsBelow) {
  vqtest::UnitPictures pictures(KitDir());
  Unit item{};
  item.eType = UNIT_ITEM;  // class 0: the first row of the items table
  item.pGfxData = GfxAllocUnitGfx();
  ASSERT_TRUE(pictures.GiveItem(&item, 28, 56));
  Move(100, 200);
  SetCursorItem(&item);
  EXPECT_EQ(CursorGetState(), CURSOR_ROTATING);
  vqgfxtest::RecordingClear();
  CursorDraw();
  // The picture's top left half its size up and left of the mouse; images
  // are drawn from their bottom row.
  EXPECT_EQ(LastDraw().rfind("DrawImage ptr " + std::to_string(100 - 14) + " " + std::to_string(200 - 28 + 56), 0), 0u)
      << LastDraw();
  // In a shop the symbol wins, even with an item set.
  vqgfxtest::RecordingClear();
  CursorSetTradeItem(&item, 0);
  CursorDraw();
  EXPECT_EQ(LastDraw().rfind("DrawImage ptr 100 233", 0), 0u) << LastDraw();
  CursorSetTradeMode(0, 1);
  EXPECT_EQ(CursorGetState(), CURSOR_TRADE_FLAG);
  EXPECT_EQ(GetCursorItem(), nullptr);
  SetCursorItem(nullptr);
  EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
  GfxFreeUnitGfx(&item);
}

// An item whose class has no picture is not drawn on the cursor; the game
// goes on.
TEST_F(ClientCursor, ACarriedItemWithoutAPictureIsSkipped) {
  Unit item{};
  item.eType = UNIT_ITEM;
  item.pGfxData = GfxAllocUnitGfx();
  Move(100, 200);
  SetCursorItem(&item);
  vqgfxtest::RecordingClear();
  CursorDraw();
  for (const std::string& line : vqgfxtest::RecordingLog()) EXPECT_NE(line.rfind("DrawImage", 0), 0u) << line;
  SetCursorItem(nullptr);
  GfxFreeUnitGfx(&item);
}

TEST_F(ClientCursor, OnAHardwareRendererThePointerStaysOnTheScreen) {
  TearDown();
  Start(4);
  ASSERT_EQ(VqGfxIsHardware(), 1u);
  Move(m_w, 10);
  EXPECT_EQ(GetMouseX(), m_w - 1);
  i32 px = 0, py = 0;
  PlatGetCursorPos(&px, &py);
  EXPECT_EQ(px, m_w - 1);
  Move(m_w - 1, m_h - 1);
  EXPECT_EQ(GetMouseY(), m_h - 1);
}

}  // namespace
