// Handlers registered by kind reach the matching messages, come off again,
// and the messages served by the other kinds are refused as plain ones.
#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatWindow.h"
#include "Tessel/KEvt.h"
#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinHandlers.h"

namespace {

std::string gTrace;
// Each letter makes a separate function with its own address, so the trace names the handler that
// ran and unregistering can be checked for one handler at a time.
template <char L>
void Handler(void*) {
  gTrace += L;
}

constexpr PlatHwnd kWindow = 21;

// Clears the trace first, so the result belongs to this message alone; an empty string means no
// handler ran.
std::string Dispatch(u32 message, PlatWParam wparam) {
  gTrace.clear();
  KMsgDispatch(kWindow, message, wparam, 0, nullptr, nullptr);
  return gTrace;
}

class WinHandlers : public testing::Test {
 protected:
  // Registrations outlive a test body, so they are removed here to keep one test's handlers out of
  // the next.
  void TearDown() override {
    KMsgUnregisterAllWindows();
    KEvtDestroy();
  }
};

TEST_F(WinHandlers, TableRowsReachTheirMessagesAndComeOff) {
  const WindowMessageHandler table[] = {
      {WINHANDLER_MESSAGE, PLAT_WM_MOUSEMOVE, Handler<'a'>}, {WINHANDLER_COMMAND, 7, Handler<'b'>},
      {WINHANDLER_KEYUP, PLAT_VK_SNAPSHOT, Handler<'c'>},    {WINHANDLER_KEYDOWN, PLAT_VK_ESCAPE, Handler<'d'>},
      {4, PLAT_WM_MOUSEMOVE, Handler<'e'>},  // an unknown kind does nothing
  };
  // A count of 0 registers nothing, even with a filled table.
  VqWinRegisterHandlerTable(kWindow, table, 0);
  EXPECT_EQ(Dispatch(PLAT_WM_MOUSEMOVE, 0), "");
  VqWinRegisterHandlerTable(kWindow, table, 5);
  EXPECT_EQ(Dispatch(PLAT_WM_MOUSEMOVE, 0), "a");
  EXPECT_EQ(Dispatch(PLAT_WM_COMMAND, 7), "b");
  EXPECT_EQ(Dispatch(PLAT_WM_COMMAND, 8), "");
  EXPECT_EQ(Dispatch(PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT), "c");
  // The same key is registered for key-up only, so key-down must not reach it.
  EXPECT_EQ(Dispatch(PLAT_WM_KEYDOWN, PLAT_VK_SNAPSHOT), "");
  EXPECT_EQ(Dispatch(PLAT_WM_KEYDOWN, PLAT_VK_ESCAPE), "d");
  VqWinUnregisterHandler(kWindow, WINHANDLER_KEYUP, PLAT_VK_SNAPSHOT, Handler<'c'>);
  EXPECT_EQ(Dispatch(PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT), "");
  // The key-up row is already off at this point; removing the whole table has to cope with that.
  VqWinUnregisterHandlerTable(kWindow, table, 5);
  for (u32 m : {PLAT_WM_MOUSEMOVE, PLAT_WM_COMMAND, PLAT_WM_KEYDOWN}) EXPECT_EQ(Dispatch(m, m == PLAT_WM_COMMAND ? 7 : PLAT_VK_ESCAPE), "") << m;
}

TEST_F(WinHandlers, RefusedMessagesAndNullWindowsHalt) {
  // EXPECT_EXIT runs each call in a child process, so the halt with code 255 ends the child and
  // leaves this process's registrations alone.
  for (u32 code : {PLAT_WM_KEYDOWN, PLAT_WM_KEYUP, PLAT_WM_COMMAND}) {
    EXPECT_EXIT(VqWinRegisterHandler(kWindow, WINHANDLER_MESSAGE, code, Handler<'x'>), testing::ExitedWithCode(255), "")
        << code;
    EXPECT_EXIT(VqWinUnregisterHandler(kWindow, WINHANDLER_MESSAGE, code, Handler<'x'>), testing::ExitedWithCode(255),
                "")
        << code;
  }
  EXPECT_EXIT(VqWinRegisterHandler(0, WINHANDLER_KEYDOWN, PLAT_VK_ESCAPE, Handler<'x'>), testing::ExitedWithCode(255), "");
  // The same key as a key-down row registers.
  VqWinRegisterHandler(kWindow, WINHANDLER_KEYDOWN, PLAT_WM_KEYDOWN, Handler<'k'>);
  // The number is refused only as a plain message. As a key code it is ordinary, and arrives in
  // wparam.
  EXPECT_EQ(Dispatch(PLAT_WM_KEYDOWN, PLAT_WM_KEYDOWN), "k");
}

}  // namespace
