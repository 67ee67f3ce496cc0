// The server's quest framework: one record per quest-table and act-sequence
// row and game, filled by each script's init with its callbacks; the
// delivery of game events to them, the timers run by the quest update, the
// game's quest-flag record beside the players' own, unit bindings, and the
// quest messages that tell a client each quest's state. The rest of the
// server's quest calls are in QuestServices; tokens and
// effects are still stand-ins.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientRecord;
struct BitBuffer;
struct QuestControl;
struct QuestEvent;
struct TextList;

inline constexpr i32 QUESTS_TABLE_ROWS = 37;
inline constexpr i32 QUESTS_ACT_SEQUENCE_ROWS = 4;
inline constexpr i32 QUESTS_EVENTS = 15;
inline constexpr i32 QUESTS_PLAYER_LIST_SIZE = 32;
inline constexpr i32 QUESTS_STATUS_BYTES = 41;
inline constexpr i32 QUESTS_UPDATE_FRAMES = 20;

// Event numbers.
enum : i32 {
  QUEST_EVENT_NPC_ACTIVATE = 0,
  QUEST_EVENT_NPC_DEACTIVATE = 2,
  QUEST_EVENT_CHANGE_LEVEL = 3,
  QUEST_EVENT_ITEM_PICKUP = 4,
  QUEST_EVENT_ITEM_DROP = 5,
  QUEST_EVENT_MONSTER_KILLED = 8,
  QUEST_EVENT_LEAVE_WITH_ITEM = 9,
  QUEST_EVENT_PLAYER_LEAVE = 10,
  QUEST_EVENT_NPC_MESSAGE = 11,
  QUEST_EVENT_FIRST_PLAYER_LOADED = 13,
  QUEST_EVENT_PLAYER_LOADED = 14,
};

// Quest-flag bits every script shares.
enum : i32 {
  QUEST_FLAG_COMPLETED = 0,
  QUEST_FLAG_REWARD_PENDING = 1,
  QUEST_FLAG_CHANGED = 13,
  QUEST_FLAG_MISSED = 14,
  QUEST_FLAG_CLOSED = 15,
};

using QuestEventCallback = void (*)(QuestControl* quest, QuestEvent* event);
using QuestStatusCallback = BOOL (*)(QuestControl* quest, Unit* player, BitBuffer* gameRecord, BitBuffer* playerRecord,
                                     u8* status);
using QuestNpcNewsCallback = BOOL (*)(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* playerRecord, Unit* npc);
using QuestOpenHook = BOOL (*)(QuestControl* quest);
using QuestTimerCallback = i32 (*)(KGAMEDATA* game, QuestControl* quest);
using QuestPlayerCallback = i32 (*)(KGAMEDATA* game, Unit* player, void* context);
using QuestInit = void (*)(KGAMEDATA* game, QuestControl* quest);

struct QuestPlayerList {
  u32 adwUnitIds[QUESTS_PLAYER_LIST_SIZE];
  u16 wCount;
};

struct NpcTextEntry {
  i32 nNpcClass;
  u16 wTextId;
  i32 nKind;
};
struct NpcTextSet {
  NpcTextEntry aEntries[16];
  i32 nCount;
};

struct QuestControl {
  u32 dwQuestId;
  KGAMEDATA* pGame;
  u8 nAct;
  u8 bAvailable;
  u8 bActive;
  u8 nShownState;
  u8 nState;
  u8 nCompletionState;
  u32 dwNextQuestId;
  u8 nNoticeKind;
  void* pData;
  QuestPlayerList tPlayers;
  QuestEventCallback apfnEvents[QUESTS_EVENTS];
  const NpcTextSet* pNpcTexts;
  i32 nFlagIndex;
  QuestStatusCallback pfnStatus;
  QuestNpcNewsCallback pfnNpcNews;
  QuestOpenHook pfnOpen;
  QuestControl* pNext;
};

struct QuestTimer;

struct QuestSystem {
  QuestControl* pFirst;
  u32 bInUpdate;
  u32 bFirstPlayer;
  BitBuffer* pGameRecord;
  QuestTimer* pTimers;
  u32 dwUpdateCount;
  SeedRecord tSeed;
  u8 nClientEvent;
};

struct QuestEvent {
  KGAMEDATA* pGame;
  i32 nEvent;
  Unit* pUnit;
  Unit* pPlayer;
  i32 nExtra1;
  i32 nExtra2;
  void* pTextList;  // event 0: the NPC's text list being built
};

struct QuestTimer {
  QuestTimerCallback pfnCallback;
  QuestControl* pQuest;
  u32 dwDue;
  u32 dwInterval;
  QuestTimer* pNext;
};

struct QuestTableRow {
  QuestInit pfnInit;
  u8 nAct;
  u8 bIntro;
  i32 nQuestId;
  i32 nFlagIndex;
};
struct ActSequenceRow {
  QuestInit pfnInit;
  u8 nAct;
};
extern const QuestTableRow QuestTable[QUESTS_TABLE_ROWS];
extern const ActSequenceRow ActSequenceTable[QUESTS_ACT_SEQUENCE_ROWS];

// Until each script lands: the record's flag index (42 for an act record),
// active, state 0, completion state 0xFF, the next row of its act as the
// next quest, the shared open hook and an NPC news callback answering false.
void QuestsScriptStandInInit(KGAMEDATA* game, QuestControl* quest);

// ---- lifecycle ----
void QuestsCreateAll(KGAMEDATA* game);
void QuestsFreeAll(KGAMEDATA* game);
QuestSystem* QuestsGetSystem(KGAMEDATA* game);
QuestControl* QuestsGetQuest(KGAMEDATA* game, i32 questId);
SeedRecord* QuestsGetSeed(KGAMEDATA* game);
void QuestsSetDebug(BOOL on);
BOOL QuestsGetDebug();
// A script's debug line (one line, with the debug switch on).
void QuestsDebugMessage(KGAMEDATA* game, const char* text);

// ---- events ----
void QuestsBroadcastEvent(QuestEvent* event, BOOL forced, BOOL playerActOnly);
void QuestsSendUnitEvent(QuestEvent* event, BOOL forced);
void QuestsTriggerEvent0(KGAMEDATA* game, Unit* player, Unit* npc, void* textList);
void QuestsTriggerEvent2(KGAMEDATA* game, Unit* player, Unit* npc);
void QuestsTriggerEvent3(KGAMEDATA* game, i32 oldLevel, i32 newLevel, Unit* player);
void QuestsTriggerEvent4(KGAMEDATA* game, Unit* player, Unit* item);
void QuestsTriggerEvent5(KGAMEDATA* game, Unit* dropper, Unit* item);
void QuestsTriggerEvent8(KGAMEDATA* game, Unit* monster, Unit* killer);
void QuestsTriggerEvent10(KGAMEDATA* game, Unit* player);
// unitId -1: no unit.
void QuestsTriggerEvent11(KGAMEDATA* game, Unit* player, u32 unitId, u16 value);
void QuestsPlayerLoaded(KGAMEDATA* game, Unit* player, BOOL newCharacter);

// ---- NPC texts and news ----
// The entries of the record's text set for the NPC class join the list
// (kind 1 goes as 0).
void QuestsAddNpcTexts(QuestControl* quest, TextList* list, i32 npcClass, i32 set);
// 1 (with 0x8A to the player) when a quest of the player's act has news.
i32 QuestsNpcHasNews(KGAMEDATA* game, Unit* player, Unit* npc);

// ---- states and messages ----
void QuestsSetState(QuestControl* quest, u8 shownState, QuestPlayerCallback callback, void* context, BOOL notify);
void QuestsChangeState(QuestControl* quest, u8 state);
// The status a player sees of the record (callback or default).
u8 QuestsGetStatus(QuestControl* quest, Unit* player);
u8 QuestsDefaultStatus(QuestControl* quest, BitBuffer* playerRecord);
void QuestsSendQuestState(KGAMEDATA* game, Unit* player, i32 questId);
void QuestsSendAllStates(KGAMEDATA* game, Unit* player);
void QuestsSendGameQuestFlags(KGAMEDATA* game, ClientRecord* client);
void QuestsSendQuestInfo(KGAMEDATA* game, Unit* player);
void QuestsSetGameFlag(KGAMEDATA* game, i32 flagIndex, i32 bit);
i32 QuestsGetGameFlag(KGAMEDATA* game, i32 flagIndex, i32 bit);
i32 QuestsTestQuestFlag(KGAMEDATA* game, i32 questId);

// ---- timers ----
void QuestsAddTimer(QuestControl* quest, QuestTimerCallback callback, u32 interval);
void QuestsUpdate(KGAMEDATA* game);

// ---- binding ----
i32 QuestsNotifySpecialUnit(KGAMEDATA* game, Unit* unit, i32 questId);
// Binds the unit to the quest its room's level names (1 when newly bound).
i32 QuestsAttachLevelUnit(KGAMEDATA* game, Unit* unit, GameRoom* room, BOOL expect);
i32 QuestsBindUnit(KGAMEDATA* game, QuestControl* quest, Unit* unit);
void QuestsFreeUnitQuestList(KGAMEDATA* game, Unit* unit);
// The record the unit was bound to first, or null.
QuestControl* QuestsFirstBoundQuest(Unit* unit);

// ---- player lists ----
void QuestsPlayerListAdd(QuestPlayerList* list, u32 unitId);
i32 QuestsPlayerListRemove(QuestPlayerList* list, u32 unitId);
i32 QuestsPlayerListContains(const QuestPlayerList* list, u32 unitId);
void QuestsPlayerListClear(QuestPlayerList* list);
i32 QuestsHasPlayer(const QuestControl* quest, u32 unitId);
void QuestsRemoveEventPlayer(QuestControl* quest, const QuestEvent* event);

// ---- client messages ----
// 0x31 (9 bytes: id, 32-bit unit id, 16-bit text id) and 0x40 (1 byte); 3
// for a message of the wrong size.
i32 QuestsOnNpcMessage(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 QuestsOnRequestStates(KGAMEDATA* game, Unit* player, const u8* message, i32 length);

// Nonzero while trading between players is forbidden: never in an expansion
// game or one without quests; in a classic one while quest 23 has no record
// or its act boss is dead.
BOOL QuestsIsTradeLocked(KGAMEDATA* game);

// A player entered an act's town; an act's record was made (the second
// act's darkness may be waiting for either).
void QuestsTownEntered(KGAMEDATA* game, Unit* player, i32 act);
void QuestsActCreated(KGAMEDATA* game, i32 act);

// ---- stand-ins until their Parts land ----
void QuestsSendSpecialEffect(Unit* player, i32 effect);
// An NPC's service given to the player (the act-1 prologue and reset, imbue;
// the act-5 sockets and names): its quest script hears of it.
void QuestsNotifyNpcService(KGAMEDATA* game, Unit* player, Unit* npc);
