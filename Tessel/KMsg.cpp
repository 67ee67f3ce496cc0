// Window-message dispatch over the event registry. The list of windows that
// have handlers is guarded by the registry's own lock.
#include "Tessel/KMsg.h"

#include <atomic>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KEvtLock.h"
#include "Tessel/TKList.h"

// One per window that has handlers.
struct WNDREC {
  TKLink link;
  PlatHwnd window;
};

namespace {

constexpr u32 kTypes[] = {KMSG_TYPE_MESSAGE, KMSG_TYPE_COMMAND, KMSG_TYPE_KEYDOWN, KMSG_TYPE_KEYUP};

TKList<WNDREC>& Windows() {
  static TKList<WNDREC>* list = new TKList<WNDREC>;
  return *list;
}

std::atomic<PlatHwnd> gMainWindow{0};

WNDREC* FindRecord(PlatHwnd window) {
  auto& list = Windows();
  for (WNDREC* w = list.Head(); w; w = list.Next(w))
    if (w->window == window) return w;
  return nullptr;
}

BOOL Register(u32 type, PlatHwnd window, u32 id, KMSGHANDLER handler) {
  if (!handler) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  PlatCritSectLock lock(KEvtRegistryLock());
  if (!FindRecord(window)) Windows().NewNode()->window = window;
  return KEvtRegisterHandler(type, window, id, 0, handler);
}

// The handlers of one subject: the message, then the kind the message has.
void DispatchSubject(PlatHwnd subject, MSGPARAMS* p) {
  KEvtDispatch(KMSG_TYPE_MESSAGE, subject, p->message, p);
  switch (p->message) {
    case PLAT_WM_COMMAND:
      KEvtDispatch(KMSG_TYPE_COMMAND, subject, static_cast<u32>(p->wparam & 0xFFFF), p);
      break;
    case PLAT_WM_KEYDOWN:
      KEvtDispatch(KMSG_TYPE_KEYDOWN, subject, static_cast<u32>(p->wparam), p);
      break;
    case PLAT_WM_KEYUP:
      KEvtDispatch(KMSG_TYPE_KEYUP, subject, static_cast<u32>(p->wparam), p);
      break;
    default:
      break;
  }
}

}  // namespace

BOOL KMsgRegisterMessage(PlatHwnd window, u32 message, KMSGHANDLER handler) {
  return Register(KMSG_TYPE_MESSAGE, window, message, handler);
}
BOOL KMsgRegisterCommand(PlatHwnd window, u32 commandId, KMSGHANDLER handler) {
  return Register(KMSG_TYPE_COMMAND, window, commandId, handler);
}
BOOL KMsgRegisterKeyDown(PlatHwnd window, u32 key, KMSGHANDLER handler) {
  return Register(KMSG_TYPE_KEYDOWN, window, key, handler);
}
BOOL KMsgRegisterKeyUp(PlatHwnd window, u32 key, KMSGHANDLER handler) {
  return Register(KMSG_TYPE_KEYUP, window, key, handler);
}

BOOL KMsgUnregisterMessage(PlatHwnd window, u32 message, KMSGHANDLER handler) {
  return KEvtUnregisterHandler(KMSG_TYPE_MESSAGE, window, message, handler);
}
BOOL KMsgUnregisterCommand(PlatHwnd window, u32 commandId, KMSGHANDLER handler) {
  return KEvtUnregisterHandler(KMSG_TYPE_COMMAND, window, commandId, handler);
}
BOOL KMsgUnregisterKeyDown(PlatHwnd window, u32 key, KMSGHANDLER handler) {
  return KEvtUnregisterHandler(KMSG_TYPE_KEYDOWN, window, key, handler);
}
BOOL KMsgUnregisterKeyUp(PlatHwnd window, u32 key, KMSGHANDLER handler) {
  return KEvtUnregisterHandler(KMSG_TYPE_KEYUP, window, key, handler);
}

BOOL KMsgUnregisterWindow(PlatHwnd window) {
  PlatHwnd expected = window;
  gMainWindow.compare_exchange_strong(expected, 0);
  PlatCritSectLock lock(KEvtRegistryLock());
  WNDREC* w = FindRecord(window);
  if (!w) return 0;
  for (u32 type : kTypes) KEvtUnregisterAll(type, window);
  Windows().DeleteNode(w);
  return 1;
}

BOOL KMsgUnregisterAllWindows() {
  PlatCritSectLock lock(KEvtRegistryLock());
  while (WNDREC* w = Windows().Head()) KMsgUnregisterWindow(w->window);
  return 1;
}

BOOL KMsgPushHandlers(PlatHwnd window) {
  for (u32 type : {KMSG_TYPE_COMMAND, KMSG_TYPE_KEYDOWN, KMSG_TYPE_KEYUP, KMSG_TYPE_MESSAGE})
    KEvtPushHandlers(type, window);
  return 1;
}

BOOL KMsgPopHandlers(PlatHwnd window) {
  for (u32 type : {KMSG_TYPE_COMMAND, KMSG_TYPE_KEYDOWN, KMSG_TYPE_KEYUP, KMSG_TYPE_MESSAGE})
    KEvtPopHandlers(type, window);
  return 1;
}

BOOL KMsgSetMainWindow(PlatHwnd window) {
  gMainWindow.store(window);
  return 1;
}

PlatHwnd KMsgGetMainWindow() { return gMainWindow.load(); }

BOOL KMsgDispatch(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam, BOOL* useResult,
                  PlatLResult* result) {
  if (useResult) *useResult = 0;
  if (result) *result = 0;
  MSGPARAMS p{};
  p.window = window;
  p.message = message;
  p.wparam = wparam;
  p.lparam = lparam;
  p.notifyCode = message == PLAT_WM_COMMAND ? static_cast<u32>((wparam >> 16) & 0xFFFF) : 0;
  DispatchSubject(window, &p);
  if (window != 0 && window == gMainWindow.load()) DispatchSubject(0, &p);
  if (message == PLAT_WM_NCDESTROY) KMsgUnregisterWindow(window);
  if (useResult) *useResult = p.useResult;
  if (result) *result = p.result;
  return 1;
}

BOOL KMsgBreakHandlerChain(MSGPARAMS* params) { return KEvtBreakHandlerChain(params); }

PlatLResult KMsgWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam) {
  BOOL useResult = 0;
  PlatLResult result = 0;
  KMsgDispatch(window, message, wparam, lparam, &useResult, &result);
  if (useResult) return result;
  return PlatDefWindowProc(window, message, wparam, lparam);
}

PlatWndProc KMsgGetWindowProc(u32 reserved) {
  if (reserved) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return KMsgWindowProc;
}

int KMsgMessageLoop(KMSGIDLE idle, u32) {
  u32 idleCount = 0;
  PlatMsg msg{};
  for (;;) {
    if (idle && !PlatPeekMessage(&msg, false)) {
      if (idle(idleCount++)) continue;
    }
    idleCount = 0;
    if (!PlatGetMessage(&msg)) return static_cast<int>(static_cast<std::intptr_t>(msg.wparam));
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
}
