// End codes of a game and the end timer: the session shows the end of the
// game until the timer has run out.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 CLIENT_END_WAIT_MS = 2500;

// Records the code, sends the module back to the front end (quit flag 0),
// closes the panels, sets the ending flag and starts the end timer.
void ClientEndGameWithCode(u32 code);
u32 ClientGetEndCode();
BOOL ClientIsEndTimerRunning();
void ClientClearEndTimer();
// The pump's idle callback while the end timer runs: 1 once it has run out.
u32 ClientEndWait(u32 idleCount);
