// The client's message pump, its window procedure and the game window's
// handler tables, on the headless layer.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"

namespace {

// Each test works on a fresh window from the fixture, with a test clock for time and a list that
// catches outgoing bytes. Messages go in by one of three ways: posted and drawn by the pump, sent
// through the window procedure, or dispatched straight to the registered handlers. Results are
// read from the shared counters, the client's own state and whether the window still exists. That
// state is global, so the fixture has to reset it around each test.
std::vector<std::vector<u8>> gSent;
// Keeps one entry per call, so the size of the list is the number of sends, and reports the full
// length as taken.
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

u32 gIdleCalls = 0;
// A result of 0 keeps the pump going, so only something else can end a pump run with this
// callback.
u32 IdleForever(u32) {
  ++gIdleCalls;
  return 0;
}
// The pump passes a count that starts at 0: calls 0, 1 and 2 go on, and the fourth returns 42,
// which becomes the pump's own result.
u32 IdleEndsAt3(u32 count) { return count == 3 ? 42 : 0; }

u32 gHandled = 0;
void Counter(void*) { ++gHandled; }

class ClientPump : public testing::Test {
 protected:
  // If the window can't be made, the assertion leaves early and gtest skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    m_window = PlatWindowCreate(ClientWindowProc);
    ASSERT_NE(m_window, 0u);
    ClientSetMainWindowForTest(m_window);
    ClientSetTransportSend(Catch);
    gSent.clear();
    gIdleCalls = 0;
    gHandled = 0;
    ClientResetSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    KMsgUnregisterAllWindows();
    ClientSetTransportSend(nullptr);
    ClientSetMainWindowForTest(0);
    // The pump test leaves the client inactive after its last case, so this is put back for the
    // next test.
    ClientSetAppActive(1);
    PlatMsgReset();
    PlatTestClockEnable(false);
  }
  PlatHwnd m_window = 0;
};

TEST_F(ClientPump, TheIdleResultOrWmQuitEndsThePump) {
  EXPECT_EQ(PumpMessages(IdleEndsAt3), 42u);
  // An ordinary message ahead of the quit must not end the pump.
  PlatPostMessage(m_window, PLAT_WM_USER, 0, 0);
  PlatPostQuitMessage(0);
  // The idle callback would go on for ever; the quit message ends the pump.
  EXPECT_EQ(PumpMessages(IdleForever), 1u);
}

TEST_F(ClientPump, ThePumpSleepsOnlyWhileInactiveAndNeverForHostedGames) {
  struct Case {
    u32 active, type, sleeps;
  };
  // Three idle calls go on (and may sleep); the fourth ends the pump.
  const Case cases[] = {{1, 0, 0}, {0, 0, 3}, {0, 6, 0}, {0, 8, 0}, {0, 2, 3}};
  // For {0, 0, 3}, the three idle calls that return 0 are each followed by a sleep of 10, so the
  // clock moves by 30. An active client, or type 6 or 8, moves it by nothing.
  for (const Case& c : cases) {
    ClientSetAppActive(c.active);
    ClientGetSettings().gameType = c.type;
    // The sleep count runs on from case to case, so only the difference counts.
    const u32 before = ClientGetPumpSleeps();
    const u64 clock = PlatTestClockNow();
    PumpMessages(IdleEndsAt3);
    EXPECT_EQ(ClientGetPumpSleeps() - before, c.sleeps) << c.active << " " << c.type;
    EXPECT_EQ(PlatTestClockNow() - clock, c.sleeps * 10u);
  }
}

TEST_F(ClientPump, TheWindowsKeysAndSystemMenuKeysAreConsumedInAGame) {
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  // A handler behind the table's sees nothing of a consumed key.
  KMsgRegisterMessage(m_window, PLAT_WM_KEYDOWN, Counter);
  struct Case {
    u32 message;
    PlatWParam wparam;
    u32 reachesOthers;
  };
  const Case cases[] = {
      {PLAT_WM_KEYDOWN, PLAT_VK_LWIN, 0},
      {PLAT_WM_KEYDOWN, PLAT_VK_RWIN, 0},
      {PLAT_WM_KEYDOWN, PLAT_VK_APPS, 0},
      {PLAT_WM_KEYDOWN, 'G', 1},  // bound to no key command
  };
  for (const Case& c : cases) {
    gHandled = 0;
    BOOL useResult = 0;
    PlatLResult result = 5;
    KMsgDispatch(m_window, c.message, c.wparam, 0, &useResult, &result);
    // A set useResult is how a handler marks a message as consumed.
    EXPECT_EQ(useResult, c.reachesOthers ? 0 : 1) << c.wparam;
  }
  struct SysCase {
    PlatWParam command;
    BOOL consumed;
  };
  // 0xF105 has to count as 0xF100, because the low four bits of a system command's wParam are not
  // part of the command.
  const SysCase sys[] = {{0xF130, 1}, {0xF100, 1}, {0xF105, 1}, {0xF010, 0}, {PLAT_SC_MINIMIZE, 0}};
  for (const SysCase& c : sys) {
    BOOL useResult = 0;
    KMsgDispatch(m_window, PLAT_WM_SYSCOMMAND, c.command, 0, &useResult, nullptr);
    EXPECT_EQ(useResult, c.consumed) << std::hex << c.command;
  }
}

TEST_F(ClientPump, CloseLeavesTheGameFirstAndClosesTheWindowOnceItEnds) {
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  ClientGetSettings().gameType = 0;
  ClientSetStarted(1);
  EXPECT_EQ(PlatSendMessage(m_window, PLAT_WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(PlatIsWindow(m_window));
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::vector<u8>{0x69});
  EXPECT_EQ(ClientIsLeaveRequested(), 1);
  // Once the game is ending, the second close sends no further leave message and is let through to
  // destroy the window.
  ClientSetGameEnding();
  PlatSendMessage(m_window, PLAT_WM_CLOSE, 0, 0);
  EXPECT_EQ(gSent.size(), 1u);
  EXPECT_FALSE(PlatIsWindow(m_window));
}

TEST_F(ClientPump, ACloseBeforeTheGameStartedLeavesOnceItStarts) {
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  ClientGetSettings().gameType = 0;
  EXPECT_EQ(PlatSendMessage(m_window, PLAT_WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(PlatIsWindow(m_window));
  EXPECT_EQ(ClientIsLeaveRequested(), 1);
  EXPECT_TRUE(gSent.empty());
  // The close was only remembered until now; the start is what sends the leave message.
  ClientSetStarted(1);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::vector<u8>{0x69});
  // Started again (a later join in the same program), nothing more goes.
  ClientSetStarted(0);
  ClientSetStarted(1);
  EXPECT_EQ(gSent.size(), 1u);
}

// A close while the game connects or joins, before the game's own tables:
// the window stays and the game that follows leaves as soon as it starts.
TEST_F(ClientPump, ACloseWhileConnectingKeepsTheWindowAndLeavesTheGameThatFollows) {
  ClientGetSettings().gameType = 0;
  PlatPostMessage(m_window, PLAT_WM_CLOSE, 0, 0);
  // The result is 42, from the idle callback, so the close handled on the way did not end the
  // pump.
  EXPECT_EQ(ClientPumpWhileConnecting(IdleEndsAt3), 42u);
  EXPECT_TRUE(PlatIsWindow(m_window));
  // Setting up the game must carry over a leave request made while connecting.
  ClientGameInit();
  EXPECT_EQ(ClientIsLeaveRequested(), 1);
  EXPECT_TRUE(gSent.empty());
  ClientSetStarted(1);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::vector<u8>{0x69});
  // The next game starts clean, and after the connect a close is the window's again.
  ClientShutdown();
  ClientGameInit();
  EXPECT_EQ(ClientIsLeaveRequested(), 0);
  // No handler table is registered in this test, so the window procedure alone decides what a
  // close does.
  PlatSendMessage(m_window, PLAT_WM_CLOSE, 0, 0);
  EXPECT_FALSE(PlatIsWindow(m_window));
}

TEST_F(ClientPump, ActivationIsRememberedForThePump) {
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  // For this message, wParam is 0 when the program loses activation and nonzero when it gains it.
  PlatSendMessage(m_window, PLAT_WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(ClientIsAppActive(), 0u);
  PlatSendMessage(m_window, PLAT_WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(ClientIsAppActive(), 1u);
}

TEST_F(ClientPump, RegisteringRefusesANullWindowAndACommandAsAMessage) {
  const WindowMessageHandler command[1] = {{WINHANDLER_MESSAGE, PLAT_WM_COMMAND, Counter}};
  const WindowMessageHandler fine[1] = {{WINHANDLER_MESSAGE, PLAT_WM_USER, Counter}};
  // A death test runs its statement in a child process, so the failed registration leaves nothing
  // behind here. The empty pattern accepts any error output.
  EXPECT_DEATH(RegisterHandlerTable(m_window, command, 1), "");
  EXPECT_DEATH(RegisterHandlerTable(0, fine, 1), "");
  // Rows of unknown kinds are skipped.
  const WindowMessageHandler odd[1] = {{7, PLAT_WM_USER, Counter}};
  RegisterHandlerTable(m_window, odd, 1);
  KMsgDispatch(m_window, PLAT_WM_USER, 0, 0, nullptr, nullptr);
  EXPECT_EQ(gHandled, 0u);
}

TEST_F(ClientPump, PopRestoresTheRegistrationsOfThePush) {
  const WindowMessageHandler before[1] = {{WINHANDLER_MESSAGE, PLAT_WM_USER, Counter}};
  const WindowMessageHandler during[2] = {{WINHANDLER_MESSAGE, PLAT_WM_USER + 1, Counter},
                                          {WINHANDLER_KEYDOWN, 'B', Counter}};
  RegisterHandlerTable(m_window, before, 1);
  PushWindowHandlerSets();
  RegisterHandlerTable(m_window, during, 2);
  // Adds the game's own close handler inside the push, so the end of the test can show that the
  // pop removes it too.
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  PopWindowHandlerSets();
  struct Case {
    u32 message;
    PlatWParam wparam;
    u32 handled;
  };
  // Only the row registered before the push still runs; the two rows added after it count 0.
  const Case cases[] = {{PLAT_WM_USER, 0, 1}, {PLAT_WM_USER + 1, 0, 0}, {PLAT_WM_KEYDOWN, 'B', 0}};
  for (const Case& c : cases) {
    gHandled = 0;
    KMsgDispatch(m_window, c.message, c.wparam, 0, nullptr, nullptr);
    EXPECT_EQ(gHandled, c.handled) << c.message;
  }
  // The close handler went with the pop: the window closes at once.
  PlatSendMessage(m_window, PLAT_WM_CLOSE, 0, 0);
  EXPECT_TRUE(gSent.empty());
  EXPECT_FALSE(PlatIsWindow(m_window));
}

}  // namespace
