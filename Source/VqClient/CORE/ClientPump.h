// The client's message pump, its window procedure and the handler tables of
// the game window.
#pragma once

#include "Platform/PlatWindow.h"
#include "Platform/PlatTypes.h"
#include "VqWin/Src/VqWinHandlers.h"

// Idle callback: nonzero ends the pump with that value.
using ClientIdle = u32 (*)(u32 idleCount);
// Until the idle callback ends it, or WM_QUIT arrives (then 1).
u32 PumpMessages(ClientIdle idle);
PlatLResult ClientWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);

// A null window or a kind-0 row for WM_COMMAND halts; other kinds above 3 are skipped.
void RegisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count);
void UnregisterHandlerTable(PlatHwnd window, const WindowMessageHandler* table, u32 count);
void PushWindowHandlerSets();
void PopWindowHandlerSets();

inline constexpr u32 GAME_INPUT_ROWS = 10;
extern const WindowMessageHandler GameInputTable[GAME_INPUT_ROWS];
extern const WindowMessageHandler MouseWheelTable[1];
extern const WindowMessageHandler MiddleButtonTable[2];
extern const WindowMessageHandler ExtraButtonTable[2];

void SwallowWindowsKey(void* message);
void OnSysCommand(void* message);
void OnGameWindowClose(void* message);
void OnActivateApp(void* message);

u32 ClientIsAppActive();
void ClientSetAppActive(u32 active);
// The main window of the game (the graphics front's); tests may name one.
PlatHwnd ClientGetMainWindow();
void ClientSetMainWindowForTest(PlatHwnd window);  // 0: the graphics front's
// The pump's sleep while inactive (10 ms) is counted, for tests.
u32 ClientGetPumpSleeps();
