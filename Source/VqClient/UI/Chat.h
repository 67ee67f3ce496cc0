// The chat input line (UI state 5): one line typed into a box above the
// control panel, its editing and length limits, the eight-line history on
// the arrow keys, and its drawing. Enter hands the line to ChatSubmit
// (ChatCmd.h); Esc drops it.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 CHAT_LINE_CHARS = 257;
inline constexpr u32 CHAT_HISTORY_SLOTS = 8;

// Once a game: the history emptied.
void ChatInit();
// Each opening: the line emptied, the caret at 0, no draw yet.
void ChatClearLine();
// The open and close hooks of state 5: the line's input table on the main window.
void ChatOpen();
void ChatClose();
void ChatDraw();

// The input table's handlers (each takes the message record).
void ChatOnChar(void* message);
void ChatOnHistoryKey(void* message);
void ChatOnLeftButtonDown(void* message);

void ChatHistoryAdd(const char16_t* text);
void ChatHistoryRecall();
void ChatHistoryStep(i32 delta);

// What the line holds (tests and the run log).
const char16_t* ChatGetLine();
u32 ChatGetCaret();
u32 ChatGetHistoryCount();

// The input method for the five languages that compose characters (the
// input-method layer's messages while the line is open).
bool ChatImeIsImeKeyboard();
void ChatImeRefreshCandidates();
void ChatImeOnNotify(void* message);
void ChatImeOnComposition(void* message);
void ChatImeOnStartComposition(void* message);
void ChatImeOnEndComposition(void* message);
void ChatImeSwallow(void* message);
// What the input method holds (tests).
const char16_t* ChatGetComposition();
u32 ChatGetImeMode();
bool ChatIsImeActive();
