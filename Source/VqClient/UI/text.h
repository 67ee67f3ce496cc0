// The text layer's lines over the world view: the message lines (chat and
// announcements, top left), the event lines (bottom left), their history and
// the message log window; the units' overhead texts and the boxes that hold
// them; the layer's frame step.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct ChatMessage;
struct ChatRecord;
struct TextLine;

inline constexpr u32 TEXT_MESSAGE_LINES = 6;
inline constexpr u32 TEXT_MESSAGE_LINES_MAX = 18;
inline constexpr u32 TEXT_EVENT_MESSAGES_MAX = 2;
inline constexpr u32 TEXT_HISTORY_MAX = 128;
inline constexpr u32 TEXT_MESSAGE_MS = 10000;
inline constexpr u32 TEXT_PLACED_BOXES = 16;

struct TextMessage {
  char16_t* lines[TEXT_MESSAGE_LINES];
  u16 lineCount;
  u32 colour;
  u32 expiryTick;
  TextMessage* next;
};

// ---- the message lines, the event lines and the history ----
void TextAddMessage(const char16_t* text, u32 colour);
void TextAddEventMessage(const char16_t* text, u32 colour);
void TextAddToHistory(const TextMessage* message);
void TextDrawMessages();
void TextDrawEventMessages();
// Every message line leaves the screen at the next draw.
void TextExpireMessages();
void TextFreeMessagesAndHistory();
// Server message 0x26 (unpacked) and 0x5A (40 bytes).
void TextOnChatMessage(const ChatRecord* record);
void TextOnEventMessage(const u8* message);
// Chat text in the sender's language as 16-bit text (257 characters); false
// when this client cannot show it.
bool TextConvertChatText(const char* text, u32 language, char16_t* out);
// The same for a client whose own language is `own`.
bool TextConvertChatTextFor(const char* text, u32 language, u32 own, char16_t* out);

// ---- the message log window (UI state 24) ----
void TextOpenMessageLog();
void TextCloseMessageLog();
// The resolution switch: an open message log is laid out anew.
void TextOnResolutionChange();
void TextFillMessageLog();

// ---- overhead texts ----
// An empty text clears the unit's message.
void TextSetUnitOverheadText(Unit* unit, const char* text, u32 language);
// Server message 0x76: the unit's message goes.
void TextOnClearOverheadMessage(u32 unitType, u32 unitId);
// Server message 0x27 sub-code 1 in its overhead form.
void TextOnMonsterOverheadString(Unit* monster, u16 stringId);
void TextFreeOverheadMessage(ChatMessage* message);
// When a unit's speech sound plays.
void TextShowSpeechSubtitle(Unit* unit, u32 soundRow);
void TextDrawPlayerOverhead(Unit* unit);
void TextDrawOtherOverhead(Unit* unit);

struct TextBox {
  TextLine* lines;
  i32 lineCount;
  u32 scrollOffset;
  u32 scrollSpeed;
  u16 width;
  u16 height;
  u16 scrollRate;
  i32 state;  // 0 new, 1 shown, 2 ended by the player, 3 hidden
  u32 lastTick;
  u32 startTick;
  u32 tickInterval;
  u32 interpolated;
  u16 sameTickFrames;
};
struct TextRect {
  i32 left, top, right, bottom;
};
void TextBoxMeasure(TextBox* box);
void TextBoxFree(TextBox* box);
void TextFreeLineList(TextLine* lines);
// Stores the rectangle as slot k, moved aside when it meets an earlier one;
// false when no free place is found.
bool TextPlaceBox(u32 k, TextRect* rect);
void TextDrawBox(TextBox* box, i32 left, i32 top);
u32 TextGetPlacedCount();
u32 TextGetOverheadFrame();

// ---- the layer's life and frame step ----
// Clears the state; the speech-text option from the registry (1 when unset).
void TextLoad();
// Frees the NPC text list, the speech and quest boxes, the log window, the
// scroll-window pictures and the message lists.
void TextUnload();
void TextSetSpeechTextOption(u32 value);
u32 TextGetSpeechTextOption();
// Every frame: the placed boxes reset, the overhead texts (players, then
// monsters and objects), the speech and the quest text, the message and
// event lines while the log is closed, else the log's dialog.
void TextDrawAll();

// ---- speech ----
inline constexpr i32 TEXT_SPEECH_WIDTH = 325;
inline constexpr i32 TEXT_SPEECH_BAND = 112;
inline constexpr i32 TEXT_SPEECH_LINE = 18;
inline constexpr u32 TEXT_SPEECH_LINE_CHARS = 100;
struct TextList;
// The speech of the NPC the player talks to (null: none).
void TextStartNpcSpeech(Unit* npc, u16 stringId, u32 ignored);
// A speech of no NPC; reportEnd asks for 0x31 at its end (some strings only).
void TextStartSpeech(u16 stringId, u32 inQuestLog, u32 reportEnd);
// 1 when a running speech was ended.
u32 TextSkipSpeech();
void TextEndSpeech();
void TextEndSpeechAndList();
// skipped 1 when the player ended it, byClick 1 when a mouse button did; a
// non-zero answer keeps the interaction (the callback started something new).
using TextSpeechEndFn = i32 (*)(void* argument, u32 skipped, u32 byClick);
void TextSetSpeechEndCallback(TextSpeechEndFn callback, void* argument);
u32 TextIsNpcSpeechShown();
u32 TextIsSpeechActive();
Unit* TextGetSpeakingUnit();
void TextSetHoverUnit(Unit* unit);
void TextClearHoverUnit();
TextList* TextGetNpcTextList();
// The title a speech is listed under in the talk topics (string 3724 when none).
const char16_t* TextGetSpeechTitle(u16 stringId);
void TextShowQuestText(u16 stringId);
// Server message 0x27 (40 bytes).
void TextOnSpeechMessage(const u8* message);
// A speech text parsed into a box: line 0 the scroll rate (8 unless plain
// digits; 0 counts as 8), each further line shown. Null for no lines.
TextBox* TextParseSpeech(const char16_t* text);
// Tests and the benchmark: a speech of no NPC made of the text itself.
void TextStartSpeechOfText(const char16_t* text);
// Views for tests and the benchmark.
const TextBox* TextGetSpeechBox();
void TextGetSpeechBoxOrigin(i32* left, i32* top);
u32 TextGetSpeechStringId();

// ---- views for the probe and tests ----
// "message COLOUR \"UTF-8\"", "event ...", "overhead TYPE ID \"...\"" as
// lines are added and texts set.
using TextReportFn = void (*)(const char* line);
void TextSetReportHook(TextReportFn fn);
const TextMessage* TextGetMessages();
const TextMessage* TextGetEventMessages();
const TextMessage* TextGetHistory();
u32 TextGetMessageCount();
u32 TextGetEventCount();
u32 TextGetHistoryCount();
