// How a game ends: the end code and its message shown for 2500 ms, and after
// the final act of a difficulty the ending cinematic, the end-game screen
// with the character's new title, and its progression.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqWin/Src/VqWinHandlers.h"

inline constexpr u32 CLIENT_END_WAIT_MS = 2500;
inline constexpr u32 CLIENT_END_CODE_MAX = 28;
// The end code of a connection that was lost (or given up).
inline constexpr u32 CLIENT_END_CONNECTION_LOST = 7;

// {start tick, duration}: running while the duration is nonzero and the time
// has not run out.
struct ClientTimer {
  u32 start;
  u32 duration;
};
// 1 while running; otherwise clears both words and answers 0.
BOOL ClientTimerRunning(ClientTimer* timer);
// 1 when the duration is 0 or the time has run out (clearing it), else 0.
BOOL ClientTimerExpired(ClientTimer* timer);

// Records the code (9 above 28), closes the panels, starts the end timer and
// ends the game, the module going back to the front end. Nothing while the
// timer runs or an ending is pending or shown: the first reason stays.
void ClientEndGameWithCode(u32 code);
u32 ClientGetEndCode();
BOOL ClientIsEndTimerRunning();
// Game start: the end timer, the endings and the end-game screen's button.
void ClientClearEndTimer();
// The string of a code's end message; an expansion character reads other
// texts for 20 and 21.
u16 ClientEndMessageId(u32 code, BOOL expansionCharacter);
// The pump's idle callback while the end timer runs: 1 once it has run out.
u32 ClientEndWait(u32 idleCount);

// Called by the dialogs that close the final act and by the cinematic player.
void ClientSetGameCompleted();
void ClientSetExpansionEndingPending(BOOL pending);
void ClientSetExpansionEndingShown();
BOOL ClientIsGameCompleted();
BOOL ClientIsExpansionEndingPending();
BOOL ClientIsExpansionEndingShown();

// After the expansion ending: the new progression bits of the character's
// status flags (bits 8-12 = 4 x difficulty + 5) and whether the end-game
// screen is shown for it.
u16 ClientExpansionEndStatus(u8 difficulty, u16 status, BOOL* showScreen);
inline u32 ClientProgression(u16 status) { return (status >> 8) & 0x1F; }

// The session's end: the cinematic and end-game screen when an ending is due.
// 1 when the game's input tables were taken away for the screen.
BOOL ClientRunEndScreens();
// The end-game screen's idle callback: 1 once OK was confirmed.
u32 EndGameScreen(u32 idleCount);
inline constexpr u32 END_SCREEN_INPUT_ROWS = 9;
extern const WindowMessageHandler EndGameScreenInputTable[END_SCREEN_INPUT_ROWS];
// The end-game screen's OK button state, for tests.
BOOL ClientEndScreenOkPressed();
BOOL ClientEndScreenOkConfirmed();
