/*
 * Sends each registration to one of four KMsg registries, chosen by kind, once a shared check has
 * halted on a null window or on a message code that has a kind of its own. Removal runs the same
 * check and switch with the same four values, so a table passed to the register call can be passed
 * unchanged to the unregister call to undo it.
 */
#include "VqWin/Src/VqWinHandlers.h"

#include "Corbel/Src/ErrorManager.h"

namespace {

// The line comes from the caller, so the halt tells a bad registration from a bad removal instead
// of pointing here.
void Check(PlatHwnd window, u32 kind, u32 code, int line) {
  if (!window) ERROR_HALT(line);
  if (kind == WINHANDLER_MESSAGE && (code == PLAT_WM_COMMAND || code == PLAT_WM_KEYUP || code == PLAT_WM_KEYDOWN))
    ERROR_HALT(line);
}

}  // namespace

void VqWinRegisterHandler(PlatHwnd window, u32 kind, u32 code, KMSGHANDLER handler) {
  Check(window, kind, code, __LINE__);
  switch (kind) {
    case WINHANDLER_MESSAGE: KMsgRegisterMessage(window, code, handler); break;
    case WINHANDLER_COMMAND: KMsgRegisterCommand(window, code, handler); break;
    case WINHANDLER_KEYUP: KMsgRegisterKeyUp(window, code, handler); break;
    case WINHANDLER_KEYDOWN: KMsgRegisterKeyDown(window, code, handler); break;
    default: break;
  }
}

void VqWinUnregisterHandler(PlatHwnd window, u32 kind, u32 code, KMSGHANDLER handler) {
  Check(window, kind, code, __LINE__);
  switch (kind) {
    case WINHANDLER_MESSAGE: KMsgUnregisterMessage(window, code, handler); break;
    case WINHANDLER_COMMAND: KMsgUnregisterCommand(window, code, handler); break;
    case WINHANDLER_KEYUP: KMsgUnregisterKeyUp(window, code, handler); break;
    case WINHANDLER_KEYDOWN: KMsgUnregisterKeyDown(window, code, handler); break;
    default: break;
  }
}

void VqWinRegisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count) {
  for (u32 i = 0; i < count; ++i) VqWinRegisterHandler(window, table[i].kind, table[i].code, table[i].handler);
}

void VqWinUnregisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count) {
  for (u32 i = 0; i < count; ++i) VqWinUnregisterHandler(window, table[i].kind, table[i].code, table[i].handler);
}
