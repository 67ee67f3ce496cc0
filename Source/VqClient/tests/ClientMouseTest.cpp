// Mouse buttons: presses, held repeats and releases as clicks of the
// controlled player, the modifiers they carry, the wheel and the extra
// buttons through their key commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"

namespace {

// Sends window messages through the client's handler tables and checks three results: the button
// states, whether a message was consumed, and the clicks that reach the controlled player. The
// fixture sets NoteClick as the player's click hook, so clicks collect in gClicks until a test
// takes them, and gClickResult decides how the player answers. Held repeats and the stand-still
// poll come from no message here, so the tests call them directly, one call standing for one
// frame. The client keeps its mouse, key and UI state outside the fixture, which is why SetUp
// resets it before each test.
enum : u32 { kWmXButtonDown = 0x020B, kWmXButtonUp = 0x020C };

// Packs a position as mouse messages carry it, x in the low word and y in the high: At(100, 120)
// gives 120 * 65536 + 100 = 7864420. x is not masked, so it must stay within 0 to 65535 or its
// upper bits would mix with y.
PlatLParam At(i32 x, i32 y) { return static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16); }

// The clicks the mouse hands to the controlled player, and what they answer.
struct PlayerClickRecord {
  u32 kind;
  i32 x, y;
  u32 flags;
};
std::vector<PlayerClickRecord> gClicks;
// The player's answer to a click: 1 accepts it and lets the button go active, 0 refuses it.
i32 gClickResult = 1;
i32 NoteClick(u32 kind, i32 x, i32 y, u32 flags) {
  gClicks.push_back({kind, x, y, flags});
  return gClickResult;
}
// Hands over the clicks recorded since the last call and leaves the record empty, so tests also
// call it just to drop clicks they don't want to count.
std::vector<PlayerClickRecord> PlayerTakeClicksForTest() { return std::exchange(gClicks, {}); }
void PlayerSetClickResultForTest(i32 result) { gClickResult = result; }

class ClientMouse : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    m_window = PlatWindowCreate(ClientWindowProc);
    // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs.
    ASSERT_NE(m_window, 0u);
    ClientSetMainWindowForTest(m_window);
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    ClientAddMouseTables();
    KeyBindingsResetBuiltIn();
    ClientResetMouseState();
    ClientSetAlwaysRun(0);
    ClientSetRunHeld(0);
    ClientSetStandStill(0);
    m_player.eType = UNIT_PLAYER;
    m_player.dwMode = 1;
    SetPlayerUnit(&m_player);
    ClientSetStarted(1);
    PlayerSetClickHookForTest(NoteClick);
    PlayerSetClickResultForTest(1);
    // gClicks outlives each fixture, so whatever an earlier test left is dropped before this one
    // counts.
    PlayerTakeClicksForTest();
    UITakeStandInCalls();
  }
  // The hook and the player pointer are cleared because m_player is a member and dies with the
  // fixture. The handlers are unregistered while the window still exists.
  void TearDown() override {
    PlayerSetClickHookForTest(nullptr);
    ClientSetStarted(0);
    SetPlayerUnit(nullptr);
    ViewSetShiftMode(0);
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    PlatWindowDestroy(m_window);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
  // 1 when the message was consumed.
  BOOL Send(u32 message, PlatWParam wparam, PlatLParam lparam) {
    // Starts at 0 so that a message no handler takes reads as not consumed.
    BOOL useResult = 0;
    PlatLResult result = 7;
    KMsgDispatch(m_window, message, wparam, lparam, &useResult, &result);
    return useResult;
  }
  PlatHwnd m_window = 0;
  Unit m_player{};
};

TEST_F(ClientMouse, APressRepeatsEveryFrameUntilItsRelease) {
  ClientSetMousePos(100, 120);
  EXPECT_EQ(Send(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, At(100, 120)), 1);
  EXPECT_EQ(ClientGetLeftButtonState(), MOUSE_PRESSED);
  EXPECT_EQ(ClientGetLeftActive(), 1u);
  MouseLeftHeldRepeat();
  MouseLeftHeldRepeat();
  EXPECT_EQ(ClientGetLeftButtonState(), MOUSE_HELD);
  EXPECT_EQ(ClientIsLeftRepeating(), 1u);
  // Sent at 5,5, away from the cursor's 100,120, so the position check below shows which of the
  // two the release reports.
  Send(PLAT_WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(ClientGetLeftButtonState(), MOUSE_RELEASED);
  EXPECT_EQ(ClientGetLeftActive(), 0u);
  const std::vector<PlayerClickRecord> clicks = PlayerTakeClicksForTest();
  ASSERT_EQ(clicks.size(), 4u);
  const u32 kinds[] = {CLICK_LEFT_PRESS, CLICK_LEFT_HELD, CLICK_LEFT_HELD, CLICK_LEFT_RELEASE};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(clicks[i].kind, kinds[i]) << i;
    // The repeats and the release take the cursor module's last position.
    EXPECT_EQ(clicks[i].x, 100) << i;
    EXPECT_EQ(clicks[i].y, 120) << i;
  }

  // A click the player refuses leaves the button inactive: no repeats.
  PlayerSetClickResultForTest(0);
  Send(PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, At(10, 10));
  EXPECT_EQ(ClientGetRightActive(), 0u);
  PlayerTakeClicksForTest();
  if (ClientGetRightActive()) MouseRightHeldRepeat();
  EXPECT_TRUE(PlayerTakeClicksForTest().empty());
  // A consumed click stops the left repeats.
  PlayerSetClickResultForTest(1);
  Send(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, At(10, 10));
  ClientSetClickConsumed(1);
  // Drops the press itself, so that anything recorded after this is a repeat.
  PlayerTakeClicksForTest();
  MouseLeftHeldRepeat();
  EXPECT_TRUE(PlayerTakeClicksForTest().empty());
}

TEST_F(ClientMouse, BeforeTheActClicksOnlyMoveTheStates) {
  ClientSetStarted(0);
  for (u32 m : {PLAT_WM_LBUTTONDOWN, PLAT_WM_RBUTTONDOWN, PLAT_WM_RBUTTONUP, PLAT_WM_MOUSEWHEEL}) {
    EXPECT_EQ(Send(m, 120u << 16, At(1, 1)), 0) << m;
  }
  EXPECT_EQ(ClientGetLeftButtonState(), MOUSE_PRESSED);
  EXPECT_EQ(ClientGetRightButtonState(), MOUSE_RELEASED);
  EXPECT_EQ(ClientGetLeftActive(), 0u);
  // The wheel message carried a full 120, so 0 shows that it was ignored rather than stored for
  // later.
  EXPECT_EQ(ClientGetWheelAccumulator(), 0);
  EXPECT_TRUE(PlayerTakeClicksForTest().empty());
}

TEST_F(ClientMouse, TheWheelStepsPer120AndMayStepSeveralAtOnce) {
  m_player.dwMode = 1;
  const i16 deltas[] = {40, 40};
  // The signed delta passes through u16 before the shift so that a negative one fills the high
  // word only: the -240 further down becomes 0xFF10, then 0xFF100000.
  for (i16 d : deltas) Send(PLAT_WM_MOUSEWHEEL, static_cast<u32>(static_cast<u16>(d)) << 16, 0);
  EXPECT_TRUE(UITakeStandInCalls().empty());
  // 40 + 40 stays below 120, so no step yet; the next 40 reaches it exactly and leaves no
  // remainder.
  EXPECT_EQ(ClientGetWheelAccumulator(), 80);
  // Each step cycles the skill hot keys (their own tests follow the steps).
  EXPECT_EQ(Send(PLAT_WM_MOUSEWHEEL, 40u << 16, 0), 1);
  EXPECT_EQ(ClientGetWheelAccumulator(), 0);
  // Two notches back at once: one call of the command, the accumulator emptied.
  EXPECT_EQ(Send(PLAT_WM_MOUSEWHEEL, static_cast<u32>(static_cast<u16>(-240)) << 16, 0), 1);
  EXPECT_EQ(ClientGetWheelAccumulator(), 0);
}

TEST_F(ClientMouse, ARightPressOnAnOpenSidePanelIsThePanels) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // The edges are taken from the real screen size. Shift 2 gives the panel x below w / 2, shift 1
  // gives it x from w / 2 on, and shift 3 covers both halves. On a screen 800 wide, shift 2 leaves
  // x = 399 to the panel and takes x = 400. Rows from h - 48 down are refused under shift 0 too.
  const struct Case {
    u32 shift;
    i32 x, y;
    BOOL consumed;
  } cases[] = {
      {2, 10, 10, 0},        {2, w / 2 - 1, h - 48, 0}, {2, w / 2, 10, 1},      {2, 10, h - 47, 0},
      {1, w / 2 + 1, 10, 0}, {1, w / 2, 10, 0},         {1, w / 2 - 1, 10, 1},  {0, 10, 10, 1},
      {0, 10, h - 49, 1},    {0, 10, h - 48, 0},        {3, 400, 10, 0},
  };
  // The control panel's rows and the covered half from its middle column on
  // are the panels'.
  for (const Case& c : cases) {
    ViewSetShiftMode(c.shift);
    EXPECT_EQ(Send(PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, At(c.x, c.y)), c.consumed)
        << "shift " << c.shift << " at " << c.x << "," << c.y;
    // The state moves even when the press is left to a panel.
    EXPECT_EQ(ClientGetRightButtonState(), MOUSE_PRESSED);
    // Returns the state to released, so the next case's check proves its own press.
    Send(PLAT_WM_RBUTTONUP, 0, At(c.x, c.y));
  }
}

TEST_F(ClientMouse, ClicksCarryTheRunAndStandStillFlags) {
  const struct Case {
    // Run is 8 and stand still is 4. Always run and the held run key set the same bit, so both
    // together with stand still give 8 + 4 = 12, not 20.
    u32 alwaysRun, runHeld, standStill, flags;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 8}, {0, 1, 0, 8}, {1, 1, 1, 12}, {0, 0, 1, 4}};
  for (const Case& c : cases) {
    ClientSetAlwaysRun(c.alwaysRun);
    ClientSetRunHeld(c.runHeld);
    ClientSetStandStill(c.standStill);
    Send(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, At(3, 4));
    MouseLeftHeldRepeat();
    Send(PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, At(3, 4));
    for (const PlayerClickRecord& k : PlayerTakeClicksForTest()) EXPECT_EQ(k.flags, c.flags) << k.kind;
    // Only the left button is let go between cases; the right stays down until its release is
    // tested after the loop.
    Send(PLAT_WM_LBUTTONUP, 0, At(3, 4));
    PlayerTakeClicksForTest();
  }
  // The right release passes the message's own key-state bits.
  ClientSetAlwaysRun(1);
  Send(PLAT_WM_RBUTTONUP, 0x10004 | PLAT_MK_SHIFT, At(3, 4));
  const std::vector<PlayerClickRecord> clicks = PlayerTakeClicksForTest();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].kind, CLICK_RIGHT_RELEASE);
  // Always run is on, yet no 8 appears, and the bit above the low word of 0x10004 is cut off.
  EXPECT_EQ(clicks[0].flags, 4u);
  EXPECT_EQ(ClientIsRightUsed(), 1u);
}

TEST_F(ClientMouse, TheStandStillKeyIsPolledAsItIsNow) {
  // Shift is the command's slot-1 key; a key bound to slot 0 counts as well.
  ClientPollStandStill();
  EXPECT_EQ(ClientGetStandStill(), 0u);
  PlatInputSetKeyDown(PLAT_VK_SHIFT, true);
  ClientPollStandStill();
  EXPECT_EQ(ClientGetStandStill(), 1u);
  EXPECT_EQ(ClientGetModifierFlags(), CLICK_FLAG_STAND_STILL);
  // Shift goes up first, so the next poll can only succeed through the key in slot 0.
  PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
  u32 message = 0;
  ASSERT_EQ(KeyBindingSet(CmdStandStill, 0, 'G', &message), 1u);
  PlatInputSetKeyDown('G', true);
  ClientPollStandStill();
  EXPECT_EQ(ClientGetStandStill(), 1u);
  PlatInputSetKeyDown('G', false);
  ClientPollStandStill();
  EXPECT_EQ(ClientGetStandStill(), 0u);
}

TEST_F(ClientMouse, TheExtraButtonsRunTheirKeyCommands) {
  // Button 4 is the items display (held), button 5 the run toggle.
  EXPECT_EQ(Send(kWmXButtonDown, 1u << 16, 0), 1);
  EXPECT_EQ(GetUIStateUnchecked(13), 1u);
  Send(kWmXButtonUp, 1u << 16, 0);
  EXPECT_EQ(GetUIStateUnchecked(13), 0u);
  // The high word of wparam names the button: 1 is button 4, 2 is button 5. A whole press and
  // release must flip the run setting once, from 0 to 1.
  Send(kWmXButtonDown, 2u << 16, 0);
  Send(kWmXButtonUp, 2u << 16, 0);
  EXPECT_EQ(ClientGetAlwaysRun(), 1u);
  EXPECT_EQ(Send(kWmXButtonDown, 3u << 16, 0), 1) << "another button: nothing, but taken";
  EXPECT_EQ(ClientGetAlwaysRun(), 1u);
  Send(PLAT_WM_MBUTTONDOWN, 0, 0);
  EXPECT_EQ(GetUIStateUnchecked(10), 1u);
  SetUIState(10, 1, 0);
}

TEST_F(ClientMouse, LosingTheFocusReleasesBothButtons) {
  Send(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, At(3, 4));
  Send(PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, At(3, 4));
  PlayerTakeClicksForTest();
  ClientSetRunHeld(1);
  // A wparam of 0 means the application is losing activation, 1 that it gains it.
  Send(PLAT_WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(ClientGetLeftButtonState(), MOUSE_RELEASED);
  EXPECT_EQ(ClientGetRightButtonState(), MOUSE_RELEASED);
  EXPECT_EQ(ClientGetRunHeld(), 0u) << "the run key is not held now";
  const std::vector<PlayerClickRecord> clicks = PlayerTakeClicksForTest();
  // The right button's state is reset without a click to the player.
  ASSERT_EQ(clicks.size(), 1u) << "the left release only";
  EXPECT_EQ(clicks[0].kind, CLICK_LEFT_RELEASE);
  Send(PLAT_WM_ACTIVATEAPP, 1, 0);
}

}  // namespace
