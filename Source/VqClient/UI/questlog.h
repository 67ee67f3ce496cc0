// The quest log (UI state 15) in the left half of the screen: one tab per
// act, up to six quest icons, the selected quest's title and text, a replay
// of its last speech; the quest notice button (UI state 17) the server's
// quest events raise while the log is closed; and the client's copy of the
// per-quest state bytes.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 QUEST_LOG_QUESTS = 41;
inline constexpr u32 QUEST_LOG_SLOTS = 6;
inline constexpr u32 QUEST_LOG_TEXT = 300;
// Client-to-server: the log opened (1 byte); a completion seen (u16 quest).
inline constexpr u8 QUEST_LOG_MSG_OPENED = 0x40;
inline constexpr u8 QUEST_LOG_MSG_SEEN = 0x58;

// Status of an entry.
enum : u32 {
  QUEST_STATUS_NEW_DONE = 0,  // completed, not yet acknowledged: animates
  QUEST_STATUS_DONE = 1,
  QUEST_STATUS_HIDDEN = 2,
  QUEST_STATUS_OPEN = 3,
};

struct QuestLogEntry {
  u32 quest;
  u16 title;
  char16_t text[QUEST_LOG_TEXT];
  u16 speech;
  u8 slot, icon;
  u8 changed;
  u8 valid;
  u8 state;
  u32 status;
};

// Framework load-all and free-all; per-player set-up and tear-down.
void QuestLogLoadAll();
void QuestLogFreeImages();
void QuestLogLoadPlayer();
void QuestLogFreePlayer();
// Draw routines of UI states 15 and 17.
void QuestLogDraw();
void QuestNoticeDraw();
// Opens or closes the log (key command, notice, close button).
void QuestLogToggle(u32 extra);
// Input rows of the log and of the notice button.
void QuestLogOnMouseDown(void* message);
void QuestLogOnMouseUp(void* message);
void QuestLogOnEscape(void* message);
void QuestNoticeOnMouseDown(void* message);
void QuestNoticeOnMouseUp(void* message);
// Close hooks of UI states 15 and 17.
void QuestLogOnClose();
void QuestNoticeOnClose();
// Server messages 0x52 (42 bytes) and 0x5D (6 bytes), whole.
void QuestLogOnServerStates(const u8* message);
void QuestLogOnServerEvent(const u8* message);
// The panel message's record (after its id byte): action 1 stores the three
// values that follow.
void QuestLogSetValues(const u8* record);
// 1 when the quest of that event id is in progress and may be spoken of.
u32 QuestLogIsQuestOpen(i32 eventId);

// The quest effects the client's object code asks for.
void QuestEffectPreloadA();
void QuestEffectPreloadB();
void QuestEffectArm(u32 value);
u32 QuestEffectIsArmed();

// Builds the entry of one quest id (its quest field set by the caller).
void QuestLogBuildEntry(QuestLogEntry* entry);

// Views for tools and tests.
u32 QuestLogGetState();  // 0 closed, 1 notice shown, 2 open
u32 QuestLogGetActTab();
i32 QuestLogGetSelected();
// The entries of the last draw (count returned).
i32 QuestLogGetEntries(const QuestLogEntry** entries);
u8 QuestLogGetStateByte(u32 quest);
u32 QuestLogGetAnimationFrame(u32 slot);
// Tools: called with the act and the entry count of each drawn page, and
// with every entry (quest id, status).
using QuestLogWatcher = void (*)(u32 act, i32 entries);
using QuestLogEntryWatcher = void (*)(u32 quest, u32 status);
void QuestLogSetWatchers(QuestLogWatcher page, QuestLogEntryWatcher entry);
