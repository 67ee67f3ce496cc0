// What the quest scripts share beside the framework: a player's record bits,
// the status sender and progress marks most quests keep, and the passes
// over the game's players at a quest's finish.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct BitBuffer;
struct QuestControl;
struct QuestEvent;

// The player's record of the game's difficulty; null for anything else.
BitBuffer* QuestScriptRecord(KGAMEDATA* game, Unit* player);
// A null record answers 0 and is never written.
BOOL QuestScriptBit(BitBuffer* record, i32 index, i32 bit);
void QuestScriptSetBit(BitBuffer* record, i32 index, i32 bit);
void QuestScriptClearBit(BitBuffer* record, i32 index, i32 bit);
// The level and act the unit stands in; -1 without a room.
i32 QuestScriptLevelOf(Unit* unit);
i32 QuestScriptActOf(Unit* unit);
// Whether the NPC has greeted the player in the game's difficulty (a
// player without a greeting record counts as greeted), and the marking.
BOOL QuestScriptGreeted(KGAMEDATA* game, Unit* player, i32 npcClass);
void QuestScriptSetGreeted(KGAMEDATA* game, Unit* player, i32 npcClass);
// An act's townsperson who introduces itself once a difficulty: the text
// of set 0, or of set 1 for the one character class (-1: none) that hears
// its own.
struct QuestGreeter {
  i32 npcClass;
  u16 greeting;
  u16 classGreeting;
  i32 characterClass;
};
// The greeter's introduction joins the event's text list unless the player
// has heard it; a speech ended of either text marks it heard.
void QuestScriptIntroduce(QuestControl* quest, QuestEvent* event, const QuestGreeter* greeters, i32 count);
void QuestScriptIntroduced(QuestControl* quest, QuestEvent* event, const QuestGreeter* greeters, i32 count);
// An item code of four characters, as the items table keeps it.
constexpr u32 QuestScriptCode(const char (&c)[5]) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}
// The quest's record when the game has quests and the record its private
// data; null otherwise.
QuestControl* QuestScriptQuestWithData(KGAMEDATA* game, i32 questId);
// An object's new mode, marked for the clients.
void QuestScriptSetObjectMode(Unit* object, u32 mode);
// The NPC class of an event's unit; -1 without one.
i32 QuestScriptNpcClass(Unit* npc);

// The status sender (context: the quest): the quest's state to the player
// unless a done or closed quest was neither changed nor missed for him.
i32 QuestScriptSendStatus(KGAMEDATA* game, Unit* player, void* quest);
// Sets the shown state and tells every player through the sender.
void QuestScriptShow(QuestControl* quest, u8 shownState, u8 noticeKind);
// Every player without bits 0 and 1 gets the progress mark of the state:
// 2 gives bit 2, 3 with shown state 1 bit 3, 3 otherwise bit 4.
void QuestScriptSyncProgress(QuestControl* quest);
// The first player's marks restore the game's state (nothing for a player
// who has bit 0 or bit 15).
void QuestScriptRestoreProgress(QuestControl* quest, BitBuffer* record);

// The open hooks' pass: the next quest's open hook (false without one).
BOOL QuestScriptOpenNext(QuestControl* quest);

using QuestScriptCredit = void (*)(QuestControl* quest, Unit* player, BitBuffer* record);
// Every party member of a player with bit 13 who lacks bits 0 and 1 and
// stands in the quest's act is credited.
void QuestScriptShareWithParty(QuestControl* quest, QuestScriptCredit credit);
// Bits 13 and 1: the reward waits at the NPC.
void QuestScriptMarkReward(QuestControl* quest, Unit* player, BitBuffer* record);
// Every player without bits 0 and 1 gets bit 14 and the closed notice
// (and the record message when asked).
void QuestScriptMarkMissed(QuestControl* quest, BOOL sendRecord);
// The unit event to every player with bit 13.
void QuestScriptUnitEvent(QuestControl* quest, u16 eventId);
