/*
 * Checks how registered message handlers are picked, ordered and stopped, how the window procedure
 * and the message loop use them, and how a window's handlers are saved, restored and dropped.
 * Handlers append a letter to one trace string, so an expected string such as "ABFG" states both
 * which handlers ran and in what order. A test registers handlers, may give a letter an action,
 * sends a message and compares the trace. Registrations, the main window, the trace and the
 * actions are process-wide, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KErr.h"
#include "Tessel/KEvt.h"
#include "Tessel/KMsg.h"

namespace {

// Handlers record their letter (and the message's notify code when asked),
// then run the test's action for them.
std::string gTrace;
std::map<char, std::function<void(MSGPARAMS*)>> gActions;

// The letter is a template argument, so every instantiation is a separate function with its own
// address and needs no captured state. Unregistering one handler by its pointer, as the push and
// pop test does, relies on that.
template <char Letter>
void Handler(void* p) {
  // Recorded before the action runs, so the trace also shows a handler whose action breaks the
  // chain.
  gTrace += Letter;
  auto it = gActions.find(Letter);
  if (it != gActions.end()) it->second(KMsgParams(p));
}

// The letter is used as an index and must lie between 'A' and 'J': 'C' gives 2.
KMSGHANDLER H(char letter) {
  static const KMSGHANDLER kHandlers[] = {Handler<'A'>, Handler<'B'>, Handler<'C'>, Handler<'D'>, Handler<'E'>,
                                          Handler<'F'>, Handler<'G'>, Handler<'H'>, Handler<'I'>, Handler<'J'>};
  return kHandlers[letter - 'A'];
}

class KMsgTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Static and callable on its own because the message loop test also runs it between its cases,
  // so one case's handlers and trace do not leak into the next.
  static void Reset() {
    KMsgUnregisterAllWindows();
    KMsgSetMainWindow(0);
    KEvtDestroy();
    PlatMsgReset();
    gTrace.clear();
    gActions.clear();
  }
  // Clears the trace first, so the returned string covers this one dispatch. It passes null for
  // both result pointers; a test that wants the result calls KMsgDispatch itself.
  static std::string Run(PlatHwnd window, u32 message, PlatWParam wparam) {
    gTrace.clear();
    KMsgDispatch(window, message, wparam, 0, nullptr, nullptr);
    return gTrace;
  }
};

TEST_F(KMsgTest, HandlersRunByKindAndTheMainWindowsSharedOnesLast) {
  const PlatHwnd main = 10, other = 11;
  KMsgSetMainWindow(main);
  ASSERT_TRUE(KMsgRegisterMessage(main, PLAT_WM_COMMAND, H('A')));
  ASSERT_TRUE(KMsgRegisterCommand(main, 7, H('B')));
  ASSERT_TRUE(KMsgRegisterKeyDown(main, PLAT_VK_F1, H('C')));
  ASSERT_TRUE(KMsgRegisterKeyUp(main, PLAT_VK_F1, H('D')));
  // E is registered after C, yet the F1 row expects "ECH": handlers for the whole message run
  // before those for one key, whatever the order of registration.
  ASSERT_TRUE(KMsgRegisterMessage(main, PLAT_WM_KEYDOWN, H('E')));
  ASSERT_TRUE(KMsgRegisterMessage(0, PLAT_WM_COMMAND, H('F')));
  ASSERT_TRUE(KMsgRegisterCommand(0, 7, H('G')));
  ASSERT_TRUE(KMsgRegisterKeyDown(0, PLAT_VK_F1, H('H')));
  ASSERT_TRUE(KMsgRegisterCommand(other, 7, H('I')));

  struct Case {
    PlatHwnd window;
    u32 message;
    PlatWParam wparam;
    const char* expect;
  } cases[] = {
      {main, PLAT_WM_COMMAND, (5u << 16) | 7, "ABFG"},  // the notify code does not change the command id
      {main, PLAT_WM_COMMAND, 8, "AF"},
      {main, PLAT_WM_KEYDOWN, PLAT_VK_F1, "ECH"},
      {main, PLAT_WM_KEYDOWN, PLAT_VK_F2, "E"},
      {main, PLAT_WM_KEYUP, PLAT_VK_F1, "D"},
      {main, PLAT_WM_CHAR, PLAT_VK_F1, ""},
      {other, PLAT_WM_COMMAND, 7, "I"},  // not the main window: no shared handlers
      {other, PLAT_WM_KEYDOWN, PLAT_VK_F1, ""},
  };
  // First row traced: (5 << 16) | 7 has 7 in its low 16 bits, so it matches the command handlers B
  // and G. With id 8 only the whole-message handlers A and F are left.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.wparam) + " to " + std::to_string(c.window));
    EXPECT_EQ(Run(c.window, c.message, c.wparam), c.expect);
  }
}

TEST_F(KMsgTest, HandlersSeeTheMessageAndItsNotifyCode) {
  MSGPARAMS seen{};
  // Copies the whole struct, so its fields can be checked after the dispatch has returned.
  gActions['A'] = [&](MSGPARAMS* p) { seen = *p; };
  KMsgRegisterCommand(3, 0x1234, H('A'));
  // The wparam is 0xBEEF1234: the low half selects the handler and the high half arrives as the
  // notify code.
  KMsgDispatch(3, PLAT_WM_COMMAND, (0xBEEFu << 16) | 0x1234u, -5, nullptr, nullptr);
  EXPECT_EQ(seen.window, 3u);
  EXPECT_EQ(seen.message, PLAT_WM_COMMAND);
  EXPECT_EQ(seen.notifyCode, 0xBEEFu);
  EXPECT_EQ(seen.lparam, -5);
  EXPECT_EQ(seen.useResult, 0);
  KMsgDispatch(3, PLAT_WM_KEYDOWN, (0xBEEFu << 16) | 0x1234u, 0, nullptr, nullptr);
  EXPECT_EQ(seen.message, PLAT_WM_COMMAND);  // a key message is no command
}

// Handlers for the same window and message run newest first, so B comes before A. The break stops
// A, but C is shared and belongs to window 0, so it still runs and already sees the 99 that B
// stored.
TEST_F(KMsgTest, ABreakEndsTheChainAndResultsCarryOverToTheSharedHandlers) {
  const PlatHwnd main = 20;
  KMsgSetMainWindow(main);
  KMsgRegisterMessage(main, PLAT_WM_USER, H('A'));
  KMsgRegisterMessage(main, PLAT_WM_USER, H('B'));
  KMsgRegisterMessage(0, PLAT_WM_USER, H('C'));
  gActions['B'] = [](MSGPARAMS* p) {
    p->useResult = 1;
    p->result = 99;
    KMsgBreakHandlerChain(p);
  };
  PlatLResult seenByShared = 0;
  gActions['C'] = [&](MSGPARAMS* p) { seenByShared = p->result; };
  BOOL useResult = 0;
  PlatLResult result = 0;
  gTrace.clear();
  EXPECT_TRUE(KMsgDispatch(main, PLAT_WM_USER, 0, 0, &useResult, &result));
  EXPECT_EQ(gTrace, "BC");
  EXPECT_EQ(seenByShared, 99);
  EXPECT_EQ(useResult, 1);
  EXPECT_EQ(result, 99);
}

TEST_F(KMsgTest, TheWindowProcedureReturnsAHandlersResultOrTheDefault) {
  // Both windows get the same procedure and the same message; they differ only in whether the
  // handler claims the result. A sets useResult, so its 1 is returned and the default is skipped.
  // B has no action, so the default runs and returns 0.
  PlatHwnd kept = PlatWindowCreate(KMsgGetWindowProc(0));
  PlatHwnd closed = PlatWindowCreate(KMsgGetWindowProc(0));
  ASSERT_NE(kept, 0u);
  gActions['A'] = [](MSGPARAMS* p) {
    p->useResult = 1;
    p->result = 1;
  };
  KMsgRegisterMessage(kept, PLAT_WM_CLOSE, H('A'));
  KMsgRegisterMessage(closed, PLAT_WM_CLOSE, H('B'));
  // The default procedure destroys a window on WM_CLOSE.
  EXPECT_EQ(PlatSendMessage(kept, PLAT_WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(PlatIsWindow(kept));
  EXPECT_EQ(PlatSendMessage(closed, PLAT_WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(PlatIsWindow(closed));
  EXPECT_EQ(gTrace, "AB");
  PlatWindowDestroy(kept);
}

TEST_F(KMsgTest, ADestroyedWindowLosesItsHandlersAndTheMainWindow) {
  PlatHwnd w = PlatWindowCreate(KMsgWindowProc);
  KMsgSetMainWindow(w);
  KMsgRegisterMessage(w, PLAT_WM_DESTROY, H('A'));
  KMsgRegisterMessage(w, PLAT_WM_NCDESTROY, H('B'));
  KMsgRegisterCommand(w, 1, H('C'));
  KMsgRegisterKeyDown(w, PLAT_VK_ESCAPE, H('D'));
  KMsgRegisterKeyUp(w, PLAT_VK_ESCAPE, H('E'));
  KMsgRegisterMessage(0, PLAT_WM_USER, H('F'));
  // Destroying the window sends both destroy messages through KMsgWindowProc. The trace "AB" shows
  // that the handlers are dropped only after the second one has been delivered.
  ASSERT_TRUE(PlatWindowDestroy(w));
  EXPECT_EQ(gTrace, "AB");
  EXPECT_EQ(KMsgGetMainWindow(), 0u);
  EXPECT_EQ(Run(w, PLAT_WM_COMMAND, 1), "");
  EXPECT_EQ(Run(w, PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE), "");
  EXPECT_EQ(Run(w, PLAT_WM_KEYUP, PLAT_VK_ESCAPE), "");
  EXPECT_EQ(Run(0, PLAT_WM_USER, 0), "F");  // other windows' handlers stay
  // Nothing is registered for the window any more, so unregistering it reports failure.
  EXPECT_FALSE(KMsgUnregisterWindow(w));
}

TEST_F(KMsgTest, PushAndPopSaveEveryKindOfHandler) {
  const PlatHwnd w = 30;
  KMsgRegisterMessage(w, PLAT_WM_USER, H('A'));
  KMsgRegisterCommand(w, 4, H('B'));
  KMsgRegisterKeyDown(w, PLAT_VK_SPACE, H('C'));
  KMsgRegisterKeyUp(w, PLAT_VK_SPACE, H('D'));
  // Push saves a copy and leaves the current handlers active: afterwards PLAT_WM_USER gives "EA",
  // the new handler followed by the old one.
  EXPECT_TRUE(KMsgPushHandlers(w));
  KMsgRegisterMessage(w, PLAT_WM_USER, H('E'));
  KMsgUnregisterCommand(w, 4, H('B'));
  KMsgRegisterKeyDown(w, PLAT_VK_SPACE, H('F'));
  // A null handler removes the key's handler without naming it, so D is gone until the pop.
  KMsgUnregisterKeyUp(w, PLAT_VK_SPACE, nullptr);
  EXPECT_EQ(Run(w, PLAT_WM_USER, 0), "EA");
  EXPECT_EQ(Run(w, PLAT_WM_COMMAND, 4), "");
  EXPECT_EQ(Run(w, PLAT_WM_KEYDOWN, PLAT_VK_SPACE), "FC");
  EXPECT_EQ(Run(w, PLAT_WM_KEYUP, PLAT_VK_SPACE), "");
  // Pop brings back all four kinds at once: E and F, added since the push, disappear, and B and D,
  // removed since, return.
  EXPECT_TRUE(KMsgPopHandlers(w));
  EXPECT_EQ(Run(w, PLAT_WM_USER, 0), "A");
  EXPECT_EQ(Run(w, PLAT_WM_COMMAND, 4), "B");
  EXPECT_EQ(Run(w, PLAT_WM_KEYDOWN, PLAT_VK_SPACE), "C");
  EXPECT_EQ(Run(w, PLAT_WM_KEYUP, PLAT_VK_SPACE), "D");
  EXPECT_TRUE(KMsgUnregisterAllWindows());
  EXPECT_EQ(Run(w, PLAT_WM_USER, 0), "");
}

TEST_F(KMsgTest, BadArgumentsFailWith87) {
  using Reg = BOOL (*)(PlatHwnd, u32, KMSGHANDLER);
  for (Reg reg : {KMsgRegisterMessage, KMsgRegisterCommand, KMsgRegisterKeyDown, KMsgRegisterKeyUp}) {
    // Cleared before each call, so an error left by the previous function cannot satisfy the
    // check.
    KErrSetLastError(0);
    EXPECT_FALSE(reg(1, 1, nullptr));
    EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  }
  KErrSetLastError(0);
  EXPECT_EQ(KMsgGetWindowProc(1), nullptr);
  // The error is read after this valid call, so the test also shows that a success leaves the last
  // error alone.
  EXPECT_EQ(KMsgGetWindowProc(0), &KMsgWindowProc);
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
}

// The message loop, scripted: each idle call records "i<n>" and then does what
// its row of the script says; each dispatched message records "m<wparam>".
struct IdleStep {
  // The default -1 means no action, which keeps 0 usable as a wparam or quit code.
  int postMessage = -1;  // post a message with this wparam
  int postQuit = -1;     // post the quit message with this code
  BOOL keepPolling = 1;
};

// The idle callback receives nothing but a count, so the window, the script and the position in it
// are globals.
PlatHwnd gLoopWindow = 0;
std::vector<IdleStep> gIdleScript;
std::size_t gIdleCall = 0;

BOOL ScriptedIdle(u32 count) {
  gTrace += " i" + std::to_string(count);
  // Past the end of the script a quit with code 0 is posted, so a loop that polls too often ends
  // with a wrong trace instead of hanging the test.
  IdleStep step = gIdleCall < gIdleScript.size() ? gIdleScript[gIdleCall] : IdleStep{-1, 0, 1};
  ++gIdleCall;
  if (step.postMessage >= 0) PlatPostMessage(gLoopWindow, PLAT_WM_USER, step.postMessage, 0);
  if (step.postQuit >= 0) PlatPostQuitMessage(step.postQuit);
  return step.keepPolling;
}

void RecordMessage(void* p) { gTrace += " m" + std::to_string(KMsgParams(p)->wparam); }

TEST_F(KMsgTest, TheMessageLoopReturnsTheQuitCodeAfterItsIdleCalls) {
  struct Case {
    const char* name;
    std::vector<int> posted;  // messages waiting before the loop starts
    int quitBefore;           // quit code posted before the loop starts, or -1
    bool withIdle;
    std::vector<IdleStep> script;
    const char* expect;
    int code;
  } cases[] = {
      {"idle runs until it posts the quit", {}, -1, true, {{}, {}, {}, {}, {-1, 42, 1}}, " i0 i1 i2 i3 i4", 42},
      {"a message resets the idle count",
       {},
       -1,
       true,
       {{}, {}, {5, -1, 1}, {}, {-1, 7, 1}},
       " i0 i1 i2 m5 i0 i1",
       7},
      {"an idle call that returns 0 waits for the next message",
       {},
       -1,
       true,
       {{6, -1, 0}, {-1, 9, 0}},
       " i0 m6 i0",
       9},
      {"waiting messages come before any idle call", {1, 2}, 3, true, {}, " m1 m2", 3},
      {"without an idle callback the loop only waits", {1, 2}, 5, false, {}, " m1 m2", 5},
      {"a quit posted by the idle callback ends the loop at once", {}, -1, true, {{-1, 11, 1}, {}}, " i0", 11},
  };
  // Second case traced: the idle calls count 0, 1, 2, the third posts message 5, and its dispatch
  // restarts the count. The script continues at its fourth row with i0, and its fifth row, i1,
  // posts quit code 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    gLoopWindow = PlatWindowCreate(KMsgWindowProc);
    KMsgRegisterMessage(gLoopWindow, PLAT_WM_USER, RecordMessage);
    for (int m : c.posted) PlatPostMessage(gLoopWindow, PLAT_WM_USER, m, 0);
    if (c.quitBefore >= 0) PlatPostQuitMessage(c.quitBefore);
    gIdleScript = c.script;
    gIdleCall = 0;
    EXPECT_EQ(KMsgMessageLoop(c.withIdle ? ScriptedIdle : nullptr, 0), c.code);
    EXPECT_EQ(gTrace, c.expect);
    PlatWindowDestroy(gLoopWindow);
  }
  {
    SCOPED_TRACE("a message posted together with the quit is dispatched before the loop ends");
    Reset();
    gLoopWindow = PlatWindowCreate(KMsgWindowProc);
    KMsgRegisterMessage(gLoopWindow, PLAT_WM_USER, RecordMessage);
    gIdleScript = {{-1, 12, 1}};
    // One idle call now posts both message 8 and quit code 12, the message first. The expected
    // trace shows that the loop empties the queue before it honours the quit.
    gIdleScript[0].postMessage = 8;
    gIdleCall = 0;
    EXPECT_EQ(KMsgMessageLoop(ScriptedIdle, 0), 12);
    EXPECT_EQ(gTrace, " i0 m8");
    PlatWindowDestroy(gLoopWindow);
  }
}

}  // namespace
