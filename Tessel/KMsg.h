// Window-message dispatch. Windows do not switch on message numbers: they
// register small handlers per window, for a whole message, for one command id
// of WM_COMMAND or for one key of WM_KEYDOWN or WM_KEYUP, and the shared window
// procedure hands every message to them. A handler that consumes a message
// stops the rest of its chain with KMsgBreakHandlerChain. Built on the event
// registry with four event types; the subject is the window handle, and 0
// stands for handlers that apply to the main window.
#pragma once

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KEvt.h"

// Event types of the four handler kinds.
enum : u32 {
  KMSG_TYPE_MESSAGE = 0x534D5347,  // 'SMSG': every message, id = the message number
  KMSG_TYPE_COMMAND = 0x534D5348,  // 'SMSH': WM_COMMAND, id = the command id (low 16 bits of wparam)
  KMSG_TYPE_KEYDOWN = 0x534D5349,  // 'SMSI': WM_KEYDOWN, id = the virtual key (wparam)
  KMSG_TYPE_KEYUP = 0x534D534A,    // 'SMSJ': WM_KEYUP, id = the virtual key (wparam)
};

// The record every handler of one message gets (as its void* argument).
struct MSGPARAMS {
  PlatHwnd window;
  u32 message;
  PlatWParam wparam;
  PlatLParam lparam;
  u32 notifyCode;  // WM_COMMAND: the high 16 bits of wparam; otherwise 0
  u32 reserved;
  BOOL useResult;  // set by a handler when the window procedure must return result
  PlatLResult result;
};

// A message handler: takes the MSGPARAMS record as its void* parameter.
using KMSGHANDLER = KEVTHANDLER;
inline MSGPARAMS* KMsgParams(void* parameters) { return static_cast<MSGPARAMS*>(parameters); }

// A null handler is last error 87.
BOOL KMsgRegisterMessage(PlatHwnd window, u32 message, KMSGHANDLER handler);
BOOL KMsgRegisterCommand(PlatHwnd window, u32 commandId, KMSGHANDLER handler);
BOOL KMsgRegisterKeyDown(PlatHwnd window, u32 key, KMSGHANDLER handler);
BOOL KMsgRegisterKeyUp(PlatHwnd window, u32 key, KMSGHANDLER handler);
// Remove the matching handlers (all of the id when handler is null).
BOOL KMsgUnregisterMessage(PlatHwnd window, u32 message, KMSGHANDLER handler);
BOOL KMsgUnregisterCommand(PlatHwnd window, u32 commandId, KMSGHANDLER handler);
BOOL KMsgUnregisterKeyDown(PlatHwnd window, u32 key, KMSGHANDLER handler);
BOOL KMsgUnregisterKeyUp(PlatHwnd window, u32 key, KMSGHANDLER handler);
// Removes every handler of the window (and forgets it as the main window).
// 1 when the window had handlers.
BOOL KMsgUnregisterWindow(PlatHwnd window);
BOOL KMsgUnregisterAllWindows();
// Save and restore the window's handler sets of all four kinds.
BOOL KMsgPushHandlers(PlatHwnd window);
BOOL KMsgPopHandlers(PlatHwnd window);

// The application's main window (the error display's owner); 0 when none.
BOOL KMsgSetMainWindow(PlatHwnd window);
PlatHwnd KMsgGetMainWindow();

// Runs the handlers of one message: the window's own, then, for the main
// window, those registered with window 0. useResult and result (each may be
// null) receive what the handlers set. Returns 1.
BOOL KMsgDispatch(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam, BOOL* useResult,
                  PlatLResult* result);
// Stops the older handlers of the chain that is running for the record.
BOOL KMsgBreakHandlerChain(MSGPARAMS* params);

// The shared window procedure: the handlers' result when one asked for it,
// otherwise the default procedure's.
PlatLResult KMsgWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);
// KMsgWindowProc when reserved is 0; otherwise null with last error 87.
PlatWndProc KMsgGetWindowProc(u32 reserved);

// Called by the message loop while no message waits, with the number of idle
// calls since the last message; nonzero keeps polling, 0 waits for a message.
using KMSGIDLE = BOOL (*)(u32 idleCount);
// The program's message loop; returns the quit message's code.
int KMsgMessageLoop(KMSGIDLE idle, u32 ignored);
