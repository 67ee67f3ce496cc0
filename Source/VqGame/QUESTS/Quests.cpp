/*
 * Keeps one linked list of quest records per game and routes game events into the callback slots
 * their init functions fill. Events travel two ways: broadcasts walk the whole list, while unit
 * events follow the nodes hung on a unit's ptQuestHooks. The shared state is the QuestSystem on
 * the game, holding the record list, the timers, the game's flag record and the quest seed.
 * QuestsCreateAll has to run first, then QuestsPlayerLoaded for the first player; the game-flag
 * calls and the NPC news check halt until that load has set bFirstPlayer. Status for clients is
 * derived from a record's state together with the player's own saved flags.
 */
#include "VqGame/QUESTS/Quests.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Lies past the QUESTS_STATUS_BYTES range of 41, so a record that keeps this index is skipped when
// QuestsSendAllStates fills its status bytes.
constexpr i32 kActRecordFlagIndex = 42;
// With this value the test nState >= nCompletionState holds only at state 255, so
// QuestsDefaultStatus treats the quest as not yet complete in any lower state.
constexpr u8 kNoCompletion = 0xFF;
// One quest id for each act from 0 to 4; QuestsPlayerLoaded calls their open hooks once, when the
// first player loads.
constexpr i32 kFirstQuests[] = {1, 8, 18, 22, 31};
// Deaths of these monster classes reach the bound quests even while those quests are inactive.
constexpr i32 kForcedKillClasses[] = {242, 243, 391, 544};
// Compared with nHcIdx of the super unique's row, not with the row's own index.
constexpr i32 kForcedSuperUniques[] = {26, 27, 29, 36, 37, 38, 39, 42, 43, 44, 45, 60};
constexpr u32 kSuperUniqueFlag = 0x2;
constexpr u8 kGameTypeSolo = 3;
constexpr i32 kPlayerStateGone = 7;

// One switch for the whole process, shared by its games; atomic so it can be read and set from
// different threads.
std::atomic<bool> gDebug{false};

PoolSystem* PoolOf(KGAMEDATA* game) { return game ? game->pMemPool : nullptr; }

QuestSystem* SystemOf(KGAMEDATA* game) { return game ? game->pQuestSystem : nullptr; }

// A player's record of the game's difficulty, or null.
BitBuffer* PlayerRecord(KGAMEDATA* game, Unit* player) {
  return player && player->eType == UNIT_PLAYER ? PlayerGetQuestFlags(game, player) : nullptr;
}

// The act of the level the unit stands in; -1 without a room or level row.
i32 ActOfUnit(Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room) return -1;
  const LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(room));
  return level ? level->nAct : -1;
}

// Checks neither bActive nor the range of nEvent: callers do the filtering, and a direct call
// therefore reaches inactive records too.
void Call(QuestControl* q, QuestEvent* e) {
  QuestEventCallback fn = q->apfnEvents[e->nEvent];
  if (fn) fn(q, e);
}

// The open hook every stand-in record shares: a quest that is not available
// passes the call on; one still in state 0 opens.
BOOL SharedOpen(QuestControl* quest) {
  if (!quest) return 0;
  if (!quest->bAvailable) {
    QuestControl* next = QuestsGetQuest(quest->pGame, static_cast<i32>(quest->dwNextQuestId));
    // A record with no successor names itself as next, as QuestsScriptStandInInit sets it up;
    // without the self test an unavailable last quest would call itself forever.
    if (!next || next == quest) return 0;
    return next->pfnOpen ? next->pfnOpen(next) : 0;
  }
  // Just the step from 0 to 1 is made here, so opening a quest that is already further on leaves
  // its state alone but still answers 1.
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  return 1;
}

// A record with nothing to say still needs a callback, because QuestsNpcHasNews halts on a null
// pfnNpcNews.
BOOL NoNews(QuestControl*, i32, Unit*, BitBuffer*, Unit*) { return 0; }

// One link from a unit to a quest, allocated from the game's pool. The node belongs to the unit's
// list; the quest record it points at does not and outlives it.
struct UnitQuestNode {
  QuestControl* pQuest;
  UnitQuestNode* pNext;
};

// Adds no newline, unlike QuestsDebugMessage, so the text has to bring its own.
void DebugText(KGAMEDATA*, const char* text) {
  if (gDebug.load()) std::fprintf(stderr, "quests: %s", text);
}

}  // namespace

// ---- the tables ----

// Each script's init; the rows whose script has not landed run the stand-in
// init (marked).
constexpr QuestTableRow QuestTable[QUESTS_TABLE_ROWS] = {
    {A1Q0Init, 0, 1, 0, 0},                  {A1Q1Init, 0, 0, 1, 1},
    {A1Q2Init, 0, 0, 2, 2},                  {A1Q3Init, 0, 0, 3, 3},
    {A1Q4Init, 0, 0, 4, 4},                  {A1Q5Init, 0, 0, 5, 5},
    {A1Q6Init, 0, 0, 6, 6},                  {QuestPlaceholderInit, 0, 0, 30, 41},
    {A2Q0Init, 1, 1, 7, 8},                  {A2Q1Init, 1, 0, 8, 9},
    {A2Q2Init, 1, 1, 9, 10},                 {A2Q3Init, 1, 0, 10, 11},
    {A2Q4Init, 1, 0, 11, 12},                {A2Q5Init, 1, 0, 12, 13},
    {A2Q6Init, 1, 0, 13, 14},                {A2Q7Init, 1, 1, 26, 30},
    {A2Q8Init, 1, 1, 27, 31},                {A3Q0Init, 2, 1, 14, 16},
    {A3Q1Init, 2, 0, 15, 17},                {A3Q2Init, 2, 0, 16, 18},
    {A3Q3Init, 2, 0, 17, 19},                {A3Q4Init, 2, 0, 18, 20},
    {A3Q5Init, 2, 0, 19, 21},                {A3Q6Init, 2, 0, 20, 22},
    {A3Q7Init, 2, 0, 28, 32},                {A4Q0Init, 3, 1, 21, 24},
    {A4Q1Init, 3, 0, 22, 25},                {A4Q2Init, 3, 0, 23, 26},
    {A4Q3Init, 3, 0, 24, 27},                {QuestPlaceholderInit, 0, 1, 25, 29},
    {A4Q4Init, 3, 1, 29, 33},                {A5Q1Init, 4, 0, 31, 35},
    {A5Q2Init, 4, 0, 32, 36},                {A5Q3Init, 4, 0, 33, 37},
    {A5Q4Init, 4, 0, 34, 38},                {A5Q5Init, 4, 0, 35, 39},
    {A5Q6Init, 4, 0, 36, 40},
};

// Row i becomes the record with id 37 + i, so these take ids 37 to 40. Act 3 has no row.
constexpr ActSequenceRow ActSequenceTable[QUESTS_ACT_SEQUENCE_ROWS] = {
    {A1SeqInit, 0},
    {A2SeqInit, 1},
    {A3SeqInit, 2},
    {A5SeqInit, 4},
};

// stand-in (quest scripts).
void QuestsScriptStandInInit(KGAMEDATA*, QuestControl* quest) {
  const u32 id = quest->dwQuestId;
  // These defaults stand when no table row carries the id, which is the case for the act-sequence
  // ids 37 to 40.
  quest->nFlagIndex = kActRecordFlagIndex;
  quest->dwNextQuestId = id;
  for (i32 i = 0; i < QUESTS_TABLE_ROWS; ++i) {
    if (QuestTable[i].nQuestId != static_cast<i32>(id)) continue;
    quest->nFlagIndex = QuestTable[i].nFlagIndex;
    // Takes the first later row of the same act. For id 30 the flag index becomes 41 and the next
    // quest 25, as that is the next act 0 row; id 25 has no later act 0 row and keeps itself as
    // next.
    for (i32 n = i + 1; n < QUESTS_TABLE_ROWS; ++n)
      if (QuestTable[n].nAct == QuestTable[i].nAct) {
        quest->dwNextQuestId = static_cast<u32>(QuestTable[n].nQuestId);
        break;
      }
  }
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = kNoCompletion;
  quest->pfnOpen = SharedOpen;
  quest->pfnNpcNews = NoNews;
}

// ---- lifecycle ----

namespace {

// Returns the new head of the list. The block comes zeroed, so whatever init leaves alone stays a
// null callback or a zero state.
QuestControl* NewRecord(KGAMEDATA* game, u32 id, u8 act, u8 available, u8 active, QuestControl* previous,
                        QuestInit init) {
  auto* q = static_cast<QuestControl*>(MEM_POOL_ALLOC_ZERO(PoolOf(game), sizeof(QuestControl)));
  q->dwQuestId = id;
  q->pGame = game;
  q->nAct = act;
  q->bAvailable = available;
  q->bActive = active;
  q->pNext = previous;
  // Init runs last because it may read the id and overwrite the defaults set above, as
  // QuestsScriptStandInInit does with bActive.
  if (init) init(game, q);
  return q;
}

}  // namespace

// Does nothing if the game already has a system. While the inits run, game->pQuestSystem is still
// null, so QuestsGetQuest finds nothing and QuestsAddTimer halts if called from one.
void QuestsCreateAll(KGAMEDATA* game) {
  if (!game || game->pQuestSystem) return;
  QuestControl* last = nullptr;
  // Each record goes in front of the previous one, so the finished list runs backwards: id 40
  // comes first and the table's first row last. Later walks, including the order of event
  // callbacks, follow that order.
  for (const QuestTableRow& row : QuestTable)
    last = NewRecord(game, static_cast<u32>(row.nQuestId), row.nAct, 1, 0, last, row.pfnInit);
  // Act-sequence records start active but not available, the reverse of the table's rows, unless
  // their init changes it.
  for (i32 i = 0; i < QUESTS_ACT_SEQUENCE_ROWS; ++i)
    last = NewRecord(game, static_cast<u32>(QUESTS_TABLE_ROWS + i), ActSequenceTable[i].nAct, 0, 1, last,
                     ActSequenceTable[i].pfnInit);
  auto* s = static_cast<QuestSystem*>(MEM_POOL_ALLOC_ZERO(PoolOf(game), sizeof(QuestSystem)));
  s->pFirst = last;
  // The quest seed takes the low word as it stands after this step, so swapping the two lines
  // would change the quests' random sequence.
  SeedStep(&game->tSeed);
  SeedInit(&s->tSeed, game->tSeed.dwLow);
  s->pGameRecord = QUESTRECORDAlloc(PoolOf(game), __FILE__, __LINE__);
  game->pQuestSystem = s;
}

// Releases records, timers, the game's flag record and the system itself. Nodes hung on units are
// not on these lists; QuestsFreeUnitQuestList frees those unit by unit.
void QuestsFreeAll(KGAMEDATA* game) {
  QuestSystem* s = SystemOf(game);
  if (!s) return;
  PoolSystem* pool = PoolOf(game);
  for (QuestControl* q = s->pFirst; q;) {
    QuestControl* next = q->pNext;
    // A script's pData must be a block from the game's pool, as it is returned there. Just that
    // one block is freed, not what it may point to.
    if (q->pData) MEM_POOL_FREE(pool, q->pData);
    MEM_POOL_FREE(pool, q);
    q = next;
  }
  for (QuestTimer* t = s->pTimers; t;) {
    QuestTimer* next = t->pNext;
    MEM_POOL_FREE(pool, t);
    t = next;
  }
  QUESTRECORDFree(pool, s->pGameRecord, __FILE__, __LINE__);
  MEM_POOL_FREE(pool, s);
  // With the pointer cleared, SystemOf answers null again and QuestsCreateAll can build a new
  // system.
  game->pQuestSystem = nullptr;
}

QuestSystem* QuestsGetSystem(KGAMEDATA* game) { return SystemOf(game); }

// A linear search by id, which also reaches the act-sequence records. A negative id halts; an
// unknown id or a game without quests gives null.
QuestControl* QuestsGetQuest(KGAMEDATA* game, i32 questId) {
  if (questId < 0) ERROR_HALT(__LINE__);
  QuestSystem* s = SystemOf(game);
  for (QuestControl* q = s ? s->pFirst : nullptr; q; q = q->pNext)
    if (q->dwQuestId == static_cast<u32>(questId)) return q;
  return nullptr;
}

// The pointer leads into the system itself, so it is good until QuestsFreeAll.
SeedRecord* QuestsGetSeed(KGAMEDATA* game) {
  QuestSystem* s = SystemOf(game);
  if (!s) ERROR_HALT(__LINE__);
  return &s->tSeed;
}

void QuestsSetDebug(BOOL on) { gDebug.store(on != 0); }
BOOL QuestsGetDebug() { return gDebug.load() ? 1 : 0; }

void QuestsDebugMessage(KGAMEDATA*, const char* text) {
  if (gDebug.load() && text) std::fprintf(stderr, "quests: %s\n", text);
}

// ---- events ----

void QuestsBroadcastEvent(QuestEvent* event, BOOL forced, BOOL playerActOnly) {
  // An event number outside the callback array is dropped silently, since it would index past
  // apfnEvents.
  if (!event || event->nEvent < 0 || event->nEvent >= QUESTS_EVENTS) return;
  QuestSystem* s = SystemOf(event->pGame);
  if (!s) return;
  // -1 means no act filter. It also comes back for a player without a room, so such a broadcast
  // reaches the records of all acts even with playerActOnly set.
  const i32 act = playerActOnly ? ActOfUnit(event->pPlayer) : -1;
  for (QuestControl* q = s->pFirst; q; q = q->pNext) {
    if (!q->apfnEvents[event->nEvent]) continue;
    if (!forced && q->bActive != 1) continue;
    if (act >= 0 && q->nAct != act) continue;
    Call(q, event);
  }
}

// Reaches just the quests bound to event->pUnit; a unit with no bindings makes this a no-op.
// Unless forced, a quest must also be active.
void QuestsSendUnitEvent(QuestEvent* event, BOOL forced) {
  if (!event || !event->pUnit || event->nEvent < 0 || event->nEvent >= QUESTS_EVENTS) return;
  for (auto* n = static_cast<UnitQuestNode*>(event->pUnit->ptQuestHooks); n;) {
    // A callback may unbind; the next node is taken first.
    UnitQuestNode* next = n->pNext;
    QuestControl* q = n->pQuest;
    if (q->apfnEvents[event->nEvent] && (forced || q->bActive)) Call(q, event);
    n = next;
  }
}

namespace {

QuestEvent Make(KGAMEDATA* game, i32 n, Unit* unit, Unit* player, i32 a = 0, i32 b = 0) {
  // The values are matched to QuestEvent's fields by position, so reordering that struct silently
  // changes what callbacks receive. The text list starts null and is set by QuestsTriggerEvent0.
  return QuestEvent{game, n, unit, player, a, b, nullptr};
}

}  // namespace

// Forced, so inactive quests hear it as well, but limited to the act the player stands in. The
// callbacks get the list through pTextList.
void QuestsTriggerEvent0(KGAMEDATA* game, Unit* player, Unit* npc, void* textList) {
  QuestEvent e = Make(game, QUEST_EVENT_NPC_ACTIVATE, npc, player);
  e.pTextList = textList;
  QuestsBroadcastEvent(&e, 1, 1);
}

void QuestsTriggerEvent2(KGAMEDATA* game, Unit* player, Unit* npc) {
  QuestEvent e = Make(game, QUEST_EVENT_NPC_DEACTIVATE, npc, player);
  QuestsBroadcastEvent(&e, 1, 1);
}

// Sent without the act filter, so records outside the player's current act hear of the move too.
// nExtra1 carries the old level and nExtra2 the new one.
void QuestsTriggerEvent3(KGAMEDATA* game, i32 oldLevel, i32 newLevel, Unit* player) {
  QuestEvent e = Make(game, QUEST_EVENT_CHANGE_LEVEL, nullptr, player, oldLevel, newLevel);
  QuestsBroadcastEvent(&e, 1, 0);
}

// The item is the event's unit, so the quests hearing this are those bound to the item, and just
// the active ones.
void QuestsTriggerEvent4(KGAMEDATA* game, Unit* player, Unit* item) {
  QuestEvent e = Make(game, QUEST_EVENT_ITEM_PICKUP, item, player);
  QuestsSendUnitEvent(&e, 0);
}

void QuestsTriggerEvent5(KGAMEDATA* game, Unit* dropper, Unit* item) {
  QuestEvent e = Make(game, QUEST_EVENT_ITEM_DROP, item, dropper);
  QuestsSendUnitEvent(&e, 0);
}

namespace {

// Tests the class list first, then the super unique table. A monster without the super unique
// flag, or with an index past the table, is not forced.
bool ForcedKill(Unit* monster) {
  const i32 cls = static_cast<i32>(monster->dwClassId);
  if (std::find(std::begin(kForcedKillClasses), std::end(kForcedKillClasses), cls) != std::end(kForcedKillClasses))
    return true;
  if (!MonsterTestTypeFlag(monster, kSuperUniqueFlag)) return false;
  const i32 index = MonsterGetUniqueIndex(monster);
  const SuperUniquesRecord* row = index < DataTablesGetSuperUniquesCount() ? DataTablesGetSuperUniquesRecord(index)
                                                                           : nullptr;
  return row && std::find(std::begin(kForcedSuperUniques), std::end(kForcedSuperUniques), row->nHcIdx) !=
                    std::end(kForcedSuperUniques);
}

Unit* FirstClientPlayer(KGAMEDATA* game) {
  ClientRecord* c = game ? game->pClientList : nullptr;
  return c ? ClientGetPlayerUnit(c, 0) : nullptr;
}

}  // namespace

// A monster no quest is bound to leaves before any credit is worked out.
void QuestsTriggerEvent8(KGAMEDATA* game, Unit* monster, Unit* killer) {
  if (!monster || !monster->ptQuestHooks) return;
  Unit* credited = nullptr;
  if (killer && killer->eType == UNIT_PLAYER) {
    credited = killer;
  } else if (killer && killer->eType == UNIT_MONSTER) {
    // A kill by a monster counts for its owner if that is a player. With any other owner, or none,
    // credited stays null and the event is still sent, so callbacks can see a null pPlayer.
    Unit* owner = SUnitGetOwner(game, killer);
    credited = owner && owner->eType == UNIT_PLAYER ? owner : nullptr;
  } else if (!killer && game && game->bGameType == kGameTypeSolo) {
    credited = FirstClientPlayer(game);
  }
  QuestEvent e = Make(game, QUEST_EVENT_MONSTER_KILLED, monster, credited);
  QuestsSendUnitEvent(&e, ForcedKill(monster) ? 1 : 0);
}

// Items are handled first, each to its own quest, and then the departure is broadcast to the
// records of all acts.
void QuestsTriggerEvent10(KGAMEDATA* game, Unit* player) {
  if (!player) return;
  if (player->pInventory) {
    for (Unit* item = INVENTORYGetFirstItem(player->pInventory); item; item = INVENTORYGetNextItem(item)) {
      const ItemsRecord* row = ITEMSGetItemsRecord(item);
      if (!row || row->nQuest == 0) continue;
      // An item's nQuest is the quest id plus one, with 0 for none: 5 leads to quest 4.
      QuestControl* q = QuestsGetQuest(game, row->nQuest - 1);
      if (!q || !q->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM]) continue;
      QuestEvent e = Make(game, QUEST_EVENT_LEAVE_WITH_ITEM, item, player);
      // Goes around the bActive test, so an inactive quest also learns that its item is leaving.
      Call(q, &e);
    }
  }
  QuestEvent e = Make(game, QUEST_EVENT_PLAYER_LEAVE, nullptr, player);
  QuestsBroadcastEvent(&e, 1, 0);
}

void QuestsTriggerEvent11(KGAMEDATA* game, Unit* player, u32 unitId, u16 value) {
  Unit* npc = unitId == 0xFFFFFFFFu ? nullptr : SUnitFindUnit(game, UNIT_MONSTER, unitId);
  // nExtra1 is 0 both without an NPC and for an NPC of class 0; pUnit tells the two apart.
  QuestEvent e = Make(game, QUEST_EVENT_NPC_MESSAGE, npc, player, npc ? static_cast<i32>(npc->dwClassId) : 0, value);
  QuestsBroadcastEvent(&e, 1, 1);
}

namespace {

// One byte per table row, in row order and not by quest id: quest 30 sits in row 7, so its byte is
// m[8].
void SendAvailability(KGAMEDATA* game, ClientRecord* client) {
  u8 m[1 + QUESTS_TABLE_ROWS] = {0x5E};
  for (i32 i = 0; i < QUESTS_TABLE_ROWS; ++i) {
    QuestControl* q = QuestsGetQuest(game, QuestTable[i].nQuestId);
    if (!q) ERROR_HALT(__LINE__);
    m[1 + i] = q->bAvailable;
  }
  SCmdSendRecord38(client, m);
}

// Runs for each player in the game on every load. Players without a client are passed over. The
// game flags sent here need bFirstPlayer, which QuestsPlayerLoaded sets beforehand.
i32 SendLoadMessages(KGAMEDATA* game, Unit* player, void*) {
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return 0;
  SendAvailability(game, client);
  QuestsSendQuestInfo(game, player);
  QuestsSendGameQuestFlags(game, client);
  QuestControl* q1 = QuestsGetQuest(game, 1);
  if (q1 && q1->bAvailable && q1->nState >= 4) {
    const u8 m[2] = {0x89, 0};
    SCmdSendRecord2(client, m);
  }
  return 0;
}

}  // namespace

void QuestsPlayerLoaded(KGAMEDATA* game, Unit* player, BOOL newCharacter) {
  QuestSystem* s = SystemOf(game);
  if (!s || !player) return;
  if (!s->bFirstPlayer) {
    // Set before anything else because the hooks and callbacks below may use the game flags, which
    // halt without it. It also makes this branch run once per game.
    s->bFirstPlayer = 1;
    if (!newCharacter) {
      BitBuffer* record = PlayerRecord(game, player);
      for (const QuestTableRow& row : QuestTable) {
        if (row.nAct >= 5) ERROR_HALT(__LINE__);
        // Only the table's rows close quests: a saved record's other bits
        // reach no record.
        if (row.bIntro || !record) continue;
        // Either bit in the first player's saved record closes the quest for the whole game. Saved
        // records of later players close nothing.
        if (!QUESTRECORDGetQuestState(record, row.nFlagIndex, QUEST_FLAG_COMPLETED) &&
            !QUESTRECORDGetQuestState(record, row.nFlagIndex, QUEST_FLAG_CLOSED))
          continue;
        QuestControl* q = QuestsGetQuest(game, row.nQuestId);
        if (!q) ERROR_HALT(__LINE__);
        // An unavailable quest still gets its open hook called below; with SharedOpen the call
        // moves on to dwNextQuestId, so play resumes at the next quest that is open.
        q->bAvailable = 0;
        q->bActive = 0;
        q->nShownState = 0;
        QUESTRECORDSetQuestState(s->pGameRecord, row.nFlagIndex, QUEST_FLAG_CLOSED);
      }
      // Sent after the closing loop so the callbacks see the final bAvailable values. A new
      // character skips both the loop and this event.
      QuestEvent e = Make(game, QUEST_EVENT_FIRST_PLAYER_LOADED, nullptr, player);
      // Called directly instead of broadcast, though the effect is that of a forced one: closed
      // and inactive records are told too.
      for (QuestControl* q = s->pFirst; q; q = q->pNext) Call(q, &e);
    }
    // Has to follow the closing loop, because the hooks decide by bAvailable whether to open or
    // pass the call on.
    for (i32 id : kFirstQuests) {
      QuestControl* q = QuestsGetQuest(game, id);
      if (!q || !q->pfnOpen) ERROR_HALT(__LINE__);
      q->pfnOpen(q);
    }
  } else {
    QuestEvent e = Make(game, QUEST_EVENT_PLAYER_LOADED, nullptr, player);
    for (QuestControl* q = s->pFirst; q; q = q->pNext) Call(q, &e);
  }
  // Goes to the players already present as well as to the newcomer.
  GameForEachPlayer(game, SendLoadMessages, nullptr);
}

// ---- NPC texts and news ----

void QuestsAddNpcTexts(QuestControl* quest, TextList* list, i32 npcClass, i32 set) {
  // The set must exist in pNpcTexts, which carries no count of its own.
  if (!quest || !list || !quest->pNpcTexts || set < 0) return;
  const NpcTextSet& texts = quest->pNpcTexts[set];
  // 16 is the size of aEntries, so a larger nCount cannot read beyond it. An NPC class listed
  // twice adds two nodes.
  for (i32 i = 0; i < texts.nCount && i < 16; ++i) {
    const NpcTextEntry& e = texts.aEntries[i];
    if (e.nNpcClass == npcClass) TextAddNode(list, e.wTextId, e.nKind == 1 ? 0 : static_cast<u32>(e.nKind));
  }
}

i32 QuestsNpcHasNews(KGAMEDATA* game, Unit* player, Unit* npc) {
  if (!player || player->eType != UNIT_PLAYER || !npc || npc->eType != UNIT_MONSTER) ERROR_HALT(__LINE__);
  const i32 cls = static_cast<i32>(npc->dwClassId);
  const MonStatsRecord* row = cls < DataTablesGetMonStatsCount() ? DataTablesGetMonStatsRecord(cls) : nullptr;
  // Monsters one cannot interact with answer 0 here, before the halts that demand a loaded system
  // and a player record.
  if (!row || !(row->dwFlags & (1u << MONSTATS_FLAG_INTERACT))) return 0;
  QuestSystem* s = SystemOf(game);
  if (!s || !s->bFirstPlayer) ERROR_HALT(__LINE__);
  BitBuffer* record = PlayerRecord(game, player);
  if (!record) ERROR_HALT(__LINE__);
  const i32 act = ActOfUnit(player);
  // Stops at the first record with news, so at most one message is sent. Activity is not tested:
  // inactive records of the act are asked too, and each one asked needs a callback.
  for (QuestControl* q = s->pFirst; q; q = q->pNext) {
    if (q->nAct != act) continue;
    if (!q->pfnNpcNews) ERROR_HALT(__LINE__);
    if (!q->pfnNpcNews(q, cls, player, record, npc)) continue;
    u8 m[6] = {0x8A, 1};
    // Copied bytewise because offset 2 is not aligned for a 32-bit store.
    std::memcpy(m + 2, &npc->dwUnitId, 4);
    if (ClientRecord* client = SUnitGetClient(player)) SCmdSendRecord6(client, m);
    return 1;
  }
  return 0;
}

// ---- states and messages ----

void QuestsSetState(QuestControl* quest, u8 shownState, QuestPlayerCallback callback, void* context, BOOL notify) {
  if (!quest) return;
  // This is the state shown to players; nState, which QuestsChangeState sets, is the script's own
  // progress, and neither call touches the other.
  quest->nShownState = shownState;
  if (notify != 1) return;
  if (!callback) ERROR_HALT(__LINE__);
  // The lambda below captures nothing so that it can serve as a plain function pointer; what it
  // needs travels through this struct.
  struct Walk {
    QuestPlayerCallback fn;
    void* context;
    bool stopped;
  } walk{callback, context, false};
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* argument) -> i32 {
        auto* w = static_cast<Walk*>(argument);
        // The walk over players is not cut short: once a callback has answered 1, the flag turns
        // the remaining visits into no-ops. Players in mode 7 are skipped.
        if (w->stopped || player->dwMode == static_cast<u32>(kPlayerStateGone)) return 0;
        if (w->fn(game, player, w->context) == 1) w->stopped = true;
        return 0;
      },
      &walk);
}

void QuestsChangeState(QuestControl* quest, u8 state) {
  if (!quest) return;
  quest->nState = state;
  if (gDebug.load()) {
    char text[40];
    std::snprintf(text, sizeof(text), "changing state to %d\n", state);
    DebugText(quest->pGame, text);
  }
}

// Combines the quest's game-wide state with the player's own bits; a null record reads as no bits
// set.
u8 QuestsDefaultStatus(QuestControl* quest, BitBuffer* record) {
  const i32 q = quest->nFlagIndex;
  auto bit = [&](i32 b) { return record && QUESTRECORDGetQuestState(record, q, b) != 0; };
  // An init using this default has to set nCompletionState: left at zero, 0 >= 0 counts as
  // complete from the start.
  if (quest->nState >= quest->nCompletionState) {
    // The bit comes from a saved record: an index past the status bytes
    // shows its state as any other instead of halting.
    if (bit(QUEST_FLAG_CHANGED)) return quest->nShownState;
    // Quest 4 with the missed bit shows 12 at nState 6 and its shown state otherwise. Quest 10
    // keeps a shown 4 and turns anything else into 12.
    if (quest->dwQuestId == 4 && bit(QUEST_FLAG_MISSED)) return quest->nState == 6 ? 12 : quest->nShownState;
    if (quest->dwQuestId == 10) return quest->nShownState == 4 ? 4 : 12;
    return 12;
  }
  // Here the missed bit comes before the changed bit, the opposite of the completed case: with
  // both set, an unfinished quest gives 12 while a completed one gives nShownState.
  if (bit(QUEST_FLAG_MISSED)) return 12;
  if (quest->dwQuestId == 4 && quest->nShownState == 6 && !bit(QUEST_FLAG_CHANGED)) return 12;
  return quest->nShownState;
}

u8 QuestsGetStatus(QuestControl* quest, Unit* player) {
  KGAMEDATA* game = quest->pGame;
  BitBuffer* record = PlayerRecord(game, player);
  // A status callback replaces the default rules entirely; when it answers false the status is 0,
  // whatever it wrote to out.
  if (quest->pfnStatus) {
    u8 out = 0;
    QuestSystem* s = SystemOf(game);
    return quest->pfnStatus(quest, player, s ? s->pGameRecord : nullptr, record, &out) ? out : 0;
  }
  return QuestsDefaultStatus(quest, record);
}

void QuestsSendQuestState(KGAMEDATA* game, Unit* player, i32 questId) {
  QuestControl* q = QuestsGetQuest(game, questId);
  // A player standing in another act, or in no room, gets no message.
  if (!q || !player || ActOfUnit(player) < 0 || ActOfUnit(player) != q->nAct) return;
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  u16 extra = 0;
  // The test is by flag index but the lookup by quest id: flag index 36 belongs to quest 32.
  if (q->nFlagIndex == 1) extra = A1Q1GetRemaining(QuestsGetQuest(game, 1));
  if (q->nFlagIndex == 36) extra = A5Q2GetRemaining(QuestsGetQuest(game, 32));
  // The second byte is the quest id, whereas QuestsSendAllStates places its bytes by flag index.
  // The count goes low byte first.
  const u8 m[6] = {0x5D, static_cast<u8>(q->dwQuestId), q->nNoticeKind, QuestsGetStatus(q, player),
                   static_cast<u8>(extra), static_cast<u8>(extra >> 8)};
  SCmdSendQuestState(client, m);
}

void QuestsSendQuestInfo(KGAMEDATA* game, Unit* player) {
  ClientRecord* client = SUnitGetClient(player);
  BitBuffer* record = PlayerRecord(game, player);
  if (!client || !record) return;
  u8 bytes[QUEST_RECORD_BYTES] = {};
  QUESTRECORDCopyToBuffer(record, bytes, QUEST_RECORD_BYTES);
  SCmdSendQuestInfo(client, 6, 0, bytes, 0);
}

namespace {

// Low byte first, with anything above 16 bits cut off: 0x1234 is stored as 0x34, 0x12.
void Put16(u8* at, u32 v) {
  at[0] = static_cast<u8>(v);
  at[1] = static_cast<u8>(v >> 8);
}

// 0x50: the scripts' counts and the second act's special level.
void SendCounts(KGAMEDATA* game, Unit* player, ClientRecord* client, const u8* states) {
  u8 m[15] = {0x50};
  Put16(m + 1, 1);
  bool filled = false;
  QuestControl* q1 = QuestsGetQuest(game, 1);
  // states is indexed by flag index plus one for the message byte, so this is quest 1, and
  // states[1 + 36] below is quest 32. A status of 0 leaves that count out.
  if (states[1 + 1] && q1) {
    Put16(m + 3, A1Q1GetRemaining(q1));
    filled = true;
  }
  QuestControl* q32 = QuestsGetQuest(game, 32);
  if (states[1 + 36] && q32) {
    Put16(m + 7, A5Q2GetRemaining(q32));
    filled = true;
  }
  BitBuffer* record = PlayerRecord(game, player);
  // Flag index 12 is quest 11's in the table. The level is named just for a player whose own
  // record has it completed or changed, and once the act exists.
  const bool special = record && (QUESTRECORDGetQuestState(record, 12, QUEST_FLAG_COMPLETED) ||
                                  QUESTRECORDGetQuestState(record, 12, QUEST_FLAG_CHANGED));
  const i32 level = special && game->apActs[1] ? DungeonGetActSpecialLevel(game, 1) : -1;
  // The generator's special level is not known yet (-1): nothing to name.
  if (level >= 0) {
    // Sent relative to 66: level 70 goes out as 4.
    Put16(m + 5, static_cast<u32>(level - 66));
  } else if (!filled) {
    // With no count and no level there is nothing to report, so the message is left out.
    return;
  }
  SCmdSendRecord15(client, m);
}

}  // namespace

void QuestsSendAllStates(KGAMEDATA* game, Unit* player) {
  QuestSystem* s = SystemOf(game);
  ClientRecord* client = SUnitGetClient(player);
  if (!s || !client) return;
  QuestsSendQuestInfo(game, player);
  u8 states[1 + QUESTS_STATUS_BYTES] = {0x52};
  for (QuestControl* q = s->pFirst; q; q = q->pNext) {
    // Ids run from 0 to 40: 37 table rows plus 4 act-sequence rows.
    if (q->dwQuestId >= 41) ERROR_HALT(__LINE__);
    // A quest not shown keeps the byte 0 and its status is not computed. That includes quests
    // closed at the first load, whatever this player's record says.
    if (q->nShownState == 0) continue;
    // Keeps flag indexes 41 and 42 from writing past the end of states.
    if (q->nFlagIndex < 0 || q->nFlagIndex >= QUESTS_STATUS_BYTES) continue;
    states[1 + q->nFlagIndex] = QuestsGetStatus(q, player);
  }
  // Must follow the loop, since it reads the status bytes to choose which counts to send.
  SendCounts(game, player, client, states);
  SCmdSendRecord42(client, states);
}

void QuestsSendGameQuestFlags(KGAMEDATA* game, ClientRecord* client) {
  QuestSystem* s = SystemOf(game);
  // Tested before the client, so an early call halts even with a null client.
  if (!s || !s->bFirstPlayer) ERROR_HALT(__LINE__);
  if (!client) return;
  u8 m[1 + QUEST_RECORD_BYTES] = {0x29};
  QUESTRECORDCopyToBuffer(s->pGameRecord, m + 1, QUEST_RECORD_BYTES);
  SCmdSendRecord97(client, m);
}

namespace {

// The game's flags are first filled in during the first player's load; halting here keeps them
// from being read or written before that.
QuestSystem* LoadedSystem(KGAMEDATA* game) {
  QuestSystem* s = SystemOf(game);
  if (!s || !s->bFirstPlayer) ERROR_HALT(__LINE__);
  return s;
}

}  // namespace

void QuestsSetGameFlag(KGAMEDATA* game, i32 flagIndex, i32 bit) {
  QUESTRECORDSetQuestState(LoadedSystem(game)->pGameRecord, flagIndex, bit);
}

i32 QuestsGetGameFlag(KGAMEDATA* game, i32 flagIndex, i32 bit) {
  return QUESTRECORDGetQuestState(LoadedSystem(game)->pGameRecord, flagIndex, bit) ? 1 : 0;
}

i32 QuestsTestQuestFlag(KGAMEDATA* game, i32 questId) {
  // Called for its halt alone; the result is not needed.
  LoadedSystem(game);
  QuestControl* q = QuestsGetQuest(game, questId);
  // An id without a record counts as open, the same as an available quest.
  return !q || q->bAvailable == 1 ? 1 : 0;
}

// ---- timers ----

void QuestsAddTimer(QuestControl* quest, QuestTimerCallback callback, u32 interval) {
  if (!quest || !callback) ERROR_HALT(__LINE__);
  QuestSystem* s = SystemOf(quest->pGame);
  // Timers cannot be added from a timer callback. The update walk may be holding a link to the
  // list head at that moment, and unlinking the finished timer would then drop one newly put in
  // front.
  if (!s || s->bInUpdate) ERROR_HALT(__LINE__);
  auto* t = static_cast<QuestTimer*>(MEM_POOL_ALLOC_ZERO(PoolOf(quest->pGame), sizeof(QuestTimer)));
  t->pfnCallback = callback;
  t->pQuest = quest;
  t->dwInterval = interval;
  // The timer runs once the count has passed this value. Added at count 10 with interval 5 it is
  // due at 15 and runs at 16, the sixth update; interval 0 runs at the next update.
  t->dwDue = s->dwUpdateCount + interval;
  t->pNext = s->pTimers;
  s->pTimers = t;
}

void QuestsUpdate(KGAMEDATA* game) {
  QuestSystem* s = SystemOf(game);
  if (!s) return;
  ++s->dwUpdateCount;
  s->bInUpdate = 1;
  // Walks by the address of each link, so a finished timer can be taken out without tracking its
  // predecessor, the first one included.
  for (QuestTimer** link = &s->pTimers; *link;) {
    QuestTimer* t = *link;
    if (t->dwDue >= s->dwUpdateCount) {
      link = &t->pNext;
      continue;
    }
    // A callback answering 1 ends its timer; any other answer arms it again with the same
    // interval.
    if (t->pfnCallback(game, t->pQuest) == 1) {
      *link = t->pNext;
      MEM_POOL_FREE(PoolOf(game), t);
      continue;
    }
    t->dwDue = s->dwUpdateCount + t->dwInterval;
    link = &t->pNext;
  }
  s->bInUpdate = 0;
}

// ---- binding ----

i32 QuestsBindUnit(KGAMEDATA* game, QuestControl* quest, Unit* unit) {
  if (!quest || !unit) ERROR_HALT(__LINE__);
  // A quest is bound to a unit at most once, so each event reaches it once. A repeated bind
  // answers 0.
  for (auto* n = static_cast<UnitQuestNode*>(unit->ptQuestHooks); n; n = n->pNext)
    if (n->pQuest == quest) return 0;
  auto* n = static_cast<UnitQuestNode*>(MEM_POOL_ALLOC_ZERO(PoolOf(game), sizeof(UnitQuestNode)));
  n->pQuest = quest;
  n->pNext = static_cast<UnitQuestNode*>(unit->ptQuestHooks);
  unit->ptQuestHooks = n;
  return 1;
}

// Answers what the bind answers: 1 when newly bound, 0 when already bound or when the quest has no
// record.
i32 QuestsNotifySpecialUnit(KGAMEDATA* game, Unit* unit, i32 questId) {
  if (questId < 0 || !unit) ERROR_HALT(__LINE__);
  QuestControl* q = QuestsGetQuest(game, questId);
  if (!q) return 0;
  const u32 cls = unit->dwClassId;
  // The script hooks run before the bind and do not depend on its result, so notifying the same
  // unit again runs them again.
  if (questId == 4 && unit->eType == UNIT_OBJECT && cls == 61) A1Q4OnSpecialObject(game, q, unit);
  if (questId == 8 && unit->eType == UNIT_MONSTER && cls == 229) A2Q1OnSpecialMonster(game, q, unit);
  if (questId == 12 && unit->eType == UNIT_MONSTER && cls == 250) A2Q5OnSpecialMonster(game, q, unit);
  return QuestsBindUnit(game, q, unit);
}

i32 QuestsAttachLevelUnit(KGAMEDATA* game, Unit* unit, GameRoom* room, BOOL expect) {
  const LevelsRecord* level = room ? DataTablesGetLevelsRecord(DungeonGetLevelId(room)) : nullptr;
  // The level's nQuest is used as the quest id directly, unlike an item's, and 0 means none, so
  // quest 0 cannot be bound this way.
  if (!unit || !level || level->nQuest == 0) return 0;
  const i32 bound = QuestsNotifySpecialUnit(game, unit, level->nQuest);
  // Affects the debug text alone. A unit already bound answers 0 too, so it is reported when a
  // bind was expected.
  if (gDebug.load() && (expect ? !bound : bound)) DebugText(game, "Error attaching to unit\n");
  return bound;
}

void QuestsFreeUnitQuestList(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  for (auto* n = static_cast<UnitQuestNode*>(unit->ptQuestHooks); n;) {
    UnitQuestNode* next = n->pNext;
    MEM_POOL_FREE(PoolOf(game), n);
    n = next;
  }
  // Cleared so that later events find no bindings and a second call has nothing left to free.
  unit->ptQuestHooks = nullptr;
}

QuestControl* QuestsFirstBoundQuest(Unit* unit) {
  auto* n = unit ? static_cast<UnitQuestNode*>(unit->ptQuestHooks) : nullptr;
  // Binding puts a node first: the first bound is the last node.
  while (n && n->pNext) n = n->pNext;
  return n ? n->pQuest : nullptr;
}

// ---- player lists ----

void QuestsPlayerListAdd(QuestPlayerList* list, u32 unitId) {
  // An id already listed is ignored, and so is a new one once 32 are held; the caller is not told.
  if (!list || QuestsPlayerListContains(list, unitId) || list->wCount >= QUESTS_PLAYER_LIST_SIZE) return;
  list->adwUnitIds[list->wCount++] = unitId;
}

i32 QuestsPlayerListRemove(QuestPlayerList* list, u32 unitId) {
  if (!list) return 0;
  for (u16 i = 0; i < list->wCount; ++i)
    if (list->adwUnitIds[i] == unitId) {
      // The last id fills the gap, so the order is not kept: removing 7 from {7, 8, 9} leaves {9,
      // 8}.
      list->adwUnitIds[i] = list->adwUnitIds[--list->wCount];
      return 1;
    }
  return 0;
}

i32 QuestsPlayerListContains(const QuestPlayerList* list, u32 unitId) {
  if (!list) return 0;
  for (u16 i = 0; i < list->wCount && i < QUESTS_PLAYER_LIST_SIZE; ++i)
    if (list->adwUnitIds[i] == unitId) return 1;
  return 0;
}

void QuestsPlayerListClear(QuestPlayerList* list) {
  // The old ids stay in the array; wCount alone decides which entries count.
  if (list) list->wCount = 0;
}

i32 QuestsHasPlayer(const QuestControl* quest, u32 unitId) {
  return quest ? QuestsPlayerListContains(&quest->tPlayers, unitId) : 0;
}

void QuestsRemoveEventPlayer(QuestControl* quest, const QuestEvent* event) {
  if (!quest || !event || quest->tPlayers.wCount == 0) return;
  // An event without a player searches for 0xFFFFFFFF, the value used elsewhere for no unit.
  QuestsPlayerListRemove(&quest->tPlayers, event->pPlayer ? event->pPlayer->dwUnitId : 0xFFFFFFFFu);
}

// ---- client messages ----

i32 QuestsOnNpcMessage(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!message || length != 9) return 3;
  // Assembled low byte first, whatever the host's byte order: bytes 1 to 4 of 01 02 00 00 give
  // 0x201. Bytes 7 and 8 are not read.
  const u32 id = static_cast<u32>(message[1]) | static_cast<u32>(message[2]) << 8 | static_cast<u32>(message[3]) << 16 |
                 static_cast<u32>(message[4]) << 24;
  QuestsTriggerEvent11(game, player, id, static_cast<u16>(message[5] | message[6] << 8));
  return 0;
}

i32 QuestsOnRequestStates(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!message || length != 1) return 3;
  QuestsSendAllStates(game, player);
  return 0;
}

BOOL QuestsIsTradeLocked(KGAMEDATA* game) {
  // A bare game without quests (tools and their fixtures) has nothing to lock on.
  if (!game || game->bExpansion || !SystemOf(game)) return 0;
  return A4Q2IsBossDefeated(game);
}

// stand-in (quest services): town and act entry, tokens and effects wait for
// their Parts.
void QuestsTownEntered(KGAMEDATA* game, Unit*, i32 act) { A2Q3OnTownEntered(game, act); }
void QuestsActCreated(KGAMEDATA* game, i32 act) { A2Q3OnActCreated(game, act); }
void QuestsSendSpecialEffect(Unit*, i32) {}

// NPC 148's reset uses the offer quest 1's reward granted, NPC 154's imbue
// quest 3's reward, NPC 511's reward completes quest 31 and NPC 512's quest
// 34; the reset's notice in the hardest difficulty waits for its script
// (stand-in, marked).
void QuestsNotifyNpcService(KGAMEDATA* game, Unit* player, Unit* npc) {
  if (!npc || !player || player->eType != UNIT_PLAYER) return;
  BitBuffer* record = PlayerRecord(game, player);
  if (!record) return;
  // These tests take flag indexes, not quest ids: in the table 41 is quest 30's, 3 quest 3's, 35
  // quest 31's and 38 quest 34's. Without the pending bit in the player's own record, the service
  // changes nothing here.
  if (npc->dwClassId == 148 && QUESTRECORDGetQuestState(record, 41, QUEST_FLAG_REWARD_PENDING))
    A1Q1UseRespec(game, player);
  if (npc->dwClassId == 154 && QUESTRECORDGetQuestState(record, 3, QUEST_FLAG_REWARD_PENDING))
    A1Q3UseReward(game, player);
  if (npc->dwClassId == 511 && QUESTRECORDGetQuestState(record, 35, QUEST_FLAG_REWARD_PENDING))
    A5Q1OnRewardGiven(game, player);
  if (npc->dwClassId == 512 && QUESTRECORDGetQuestState(record, 38, QUEST_FLAG_REWARD_PENDING))
    A5Q4RewardGiven(game, player);
}

