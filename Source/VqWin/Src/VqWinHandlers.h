// Window-message handlers registered by kind, singly or as a table, over the
// core library's registry.
#pragma once

#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"

// Kinds: 0 a window message (not WM_COMMAND, WM_KEYUP or WM_KEYDOWN, which
// the other kinds serve), 1 a command id, 2 a key-up key, 3 a key-down key.
enum : u32 { WINHANDLER_MESSAGE = 0, WINHANDLER_COMMAND = 1, WINHANDLER_KEYUP = 2, WINHANDLER_KEYDOWN = 3 };

struct WindowMessageHandler {
  u32 kind;
  u32 code;
  KMSGHANDLER handler;
};

// A null window or a refused message halts; kinds above 3 do nothing.
void VqWinRegisterHandler(PlatHwnd window, u32 kind, u32 code, KMSGHANDLER handler);
void VqWinUnregisterHandler(PlatHwnd window, u32 kind, u32 code, KMSGHANDLER handler);
void VqWinRegisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count);
void VqWinUnregisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count);
