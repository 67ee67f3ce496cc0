/*
 * Runs the client's message loop and routes window messages to their handlers. PumpMessages takes
 * waiting messages first and calls the idle function when there is none. ClientWindowProc passes a
 * message through the KMsg handlers and falls back to the default procedure unless one of them set
 * a result. The tables registered for a window decide which handlers run, and OnActivateApp keeps
 * the active flag that decides how the pump rests.
 */
#include "VqClient/CORE/ClientPump.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LangLib.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Record.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "media/VqGfx.h"

namespace {

enum : u32 {
  kWmXButtonDown = 0x020B,
  kWmXButtonUp = 0x020C,
  kScMove = 0xF010,
  kScKeyMenu = 0xF100,
  kScTaskList = 0xF130,
  kCursorClosing = 19,
};

u32 gAppActive = 1;
u32 gPumpSleeps = 0;

// The game rests until its next step is due or a message comes. The test
// clock's runs keep their frames as they were: a wait there only moves it.
void WaitForStepOrMessage() {
  if (PlatTestClockActive()) return;
  // 0 means the step is due now, so the pump goes straight on to the next frame.
  if (const u32 ms = ClientFrameMsUntilDue()) PlatWaitMessage(ms);
}

void Consume(MSGPARAMS* m) {
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

}  // namespace

const WindowMessageHandler GameInputTable[GAME_INPUT_ROWS] = {
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, MouseLeftDown},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, MouseLeftUp},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONDOWN, MouseRightDown},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONUP, MouseRightUp},
    {WINHANDLER_KEYDOWN, PLAT_VK_LWIN, SwallowWindowsKey},
    {WINHANDLER_KEYDOWN, PLAT_VK_RWIN, SwallowWindowsKey},
    {WINHANDLER_KEYDOWN, PLAT_VK_APPS, SwallowWindowsKey},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSCOMMAND, OnSysCommand},
    {WINHANDLER_MESSAGE, PLAT_WM_CLOSE, OnGameWindowClose},
    {WINHANDLER_MESSAGE, PLAT_WM_ACTIVATEAPP, OnActivateApp},
};
const WindowMessageHandler MouseWheelTable[1] = {{WINHANDLER_MESSAGE, PLAT_WM_MOUSEWHEEL, MouseWheel}};
const WindowMessageHandler MiddleButtonTable[2] = {{WINHANDLER_MESSAGE, PLAT_WM_MBUTTONUP, MouseMiddleUp},
                                                   {WINHANDLER_MESSAGE, PLAT_WM_MBUTTONDOWN, MouseMiddleDown}};
const WindowMessageHandler ExtraButtonTable[2] = {{WINHANDLER_MESSAGE, kWmXButtonDown, MouseExtraDown},
                                                  {WINHANDLER_MESSAGE, kWmXButtonUp, MouseExtraUp}};

u32 PumpMessages(ClientIdle idle) {
  u32 idleCount = 0;
  bool gotMessage = true;
  for (;;) {
    PlatMsg msg;
    if (PlatPeekMessage(&msg, false)) {
      // False ends the pump with 1, but only after this last message has been translated and
      // dispatched below.
      gotMessage = PlatGetMessage(&msg);
      // Accelerators of the language resources are looked at and not used.
      if (gotMessage) (void)LanguageGetAccelerators();
      PlatTranslateMessage(&msg);
      PlatDispatchMessage(&msg);
    } else {
      if (idle) {
        // The count starts at 0 for each PumpMessages call and is not reset by messages; the first
        // nonzero result ends the pump and is handed back.
        const u32 result = idle(idleCount++);
        if (result) return result;
      }
      // An inactive client sleeps a fixed 10 ms per idle pass, while a hosted game keeps its frame
      // timing even in the background.
      if (!gAppActive && !ClientTypeIsHosted(ClientGetGameType())) {
        ++gPumpSleeps;
        PlatSleep(10);
      } else if (idle == ClientFrame) {
        WaitForStepOrMessage();
      }
    }
    if (!gotMessage) return 1;
  }
}

PlatLResult ClientWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam) {
  // Comes ahead of the playback check, so the recorder is handed live messages even when the game
  // is not.
  RecorderRecordMessage(message, wparam, lparam);
  // While a recording plays, the live input does not reach the game; a close
  // still does.
  if (RecorderIsPlaying() && message != PLAT_WM_CLOSE) return PlatDefWindowProc(window, message, wparam, lparam);
  CursorFollowPointer(message, lparam);
  BOOL useResult = 0;
  PlatLResult result = 0;
  KMsgDispatch(window, message, wparam, lparam, &useResult, &result);
  if (useResult) return result;
  return PlatDefWindowProc(window, message, wparam, lparam);
}

namespace {
// Command messages need a WINHANDLER_COMMAND row, which registers by command code; a plain message
// row for them halts, as does a null window.
void CheckRow(PlatHwnd window, const WindowMessageHandler& row) {
  if (!window) ERROR_HALT(__LINE__);
  if (row.kind == WINHANDLER_MESSAGE && row.code == PLAT_WM_COMMAND) ERROR_HALT(__LINE__);
}
}  // namespace

void RegisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const WindowMessageHandler& row = table[i];
    CheckRow(window, row);
    switch (row.kind) {
      case WINHANDLER_MESSAGE: KMsgRegisterMessage(window, row.code, row.handler); break;
      case WINHANDLER_COMMAND: KMsgRegisterCommand(window, row.code, row.handler); break;
      case WINHANDLER_KEYUP: KMsgRegisterKeyUp(window, row.code, row.handler); break;
      case WINHANDLER_KEYDOWN: KMsgRegisterKeyDown(window, row.code, row.handler); break;
      default: break;
    }
  }
}

// Needs the same window and rows as the registration, since each entry is removed by its kind,
// code and handler.
void UnregisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const WindowMessageHandler& row = table[i];
    CheckRow(window, row);
    switch (row.kind) {
      case WINHANDLER_MESSAGE: KMsgUnregisterMessage(window, row.code, row.handler); break;
      case WINHANDLER_COMMAND: KMsgUnregisterCommand(window, row.code, row.handler); break;
      case WINHANDLER_KEYUP: KMsgUnregisterKeyUp(window, row.code, row.handler); break;
      case WINHANDLER_KEYDOWN: KMsgUnregisterKeyDown(window, row.code, row.handler); break;
      default: break;
    }
  }
}

void PushWindowHandlerSets() { KMsgPushHandlers(ClientGetMainWindow()); }
void PopWindowHandlerSets() { KMsgPopHandlers(ClientGetMainWindow()); }

void SwallowWindowsKey(void* p) { Consume(KMsgParams(p)); }

void OnSysCommand(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // The system uses the low four bits itself, so they are masked off: a caption drag arrives as
  // 0xF012 and compares as 0xF010.
  const u32 command = static_cast<u32>(m->wparam) & 0xFFF0;
  if (command == kScTaskList || command == kScKeyMenu || (command == kScMove && VqGfxIsFullScreen())) Consume(m);
}

void OnGameWindowClose(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  ClientSetRunHeld(0);
  if (!ClientIsGameEnding()) {
    ClientRequestLeave();
    // Without a result the default procedure would destroy the window while the game is still to
    // be left. The chain is not broken, so other close handlers can still run.
    m->useResult = 1;
    m->result = 0;
    return;
  }
  UIPlayerPanelsFree();
  CursorSetStates(kCursorClosing);
}

void OnActivateApp(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  gAppActive = m->wparam != 0 ? 1 : 0;
  if (gAppActive) {
    SetUIState(UIStateShowItems, 1, 0);
    ClientSetStandStill(0);
    ClearHoverUnit();
    // The palette fade comes with its issue.
    return;
  }
  // A run key let go while the window was away must not keep running.
  const i16 runKey = KeyBindingGetKey(CmdRun, 1);
  // A state of 0 or more has the top bit clear, meaning the key is up; a key still held leaves run
  // on.
  if (runKey >= 0 && PlatGetAsyncKeyState(static_cast<u32>(runKey)) >= 0) ClientSetRunHeld(0);
  // The button-up message may go to another window from here on, so held buttons are let go now.
  // The left one can still send its release click.
  if (ClientGetLeftButtonState() != MOUSE_RELEASED) MouseLeftRelease(p);
  if (ClientGetRightButtonState() != MOUSE_RELEASED) ClientReleaseRightButton();
}

u32 ClientIsAppActive() { return gAppActive; }
void ClientSetAppActive(u32 active) { gAppActive = active; }
u32 ClientGetPumpSleeps() { return gPumpSleeps; }

namespace {
PlatHwnd gTestWindow = 0;
}
void ClientSetMainWindowForTest(PlatHwnd window) { gTestWindow = window; }
// The test window wins while it is set; setting it to 0 brings back the graphics window.
PlatHwnd ClientGetMainWindow() { return gTestWindow ? gTestWindow : VqGfxGetWindow(); }
