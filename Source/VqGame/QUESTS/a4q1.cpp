// Act 4, quest 1: NPC 367 sends the players after a boss; a spirit comes
// where it died, and after the spirit's words NPC 367 rewards those who
// took part (+2 to stat 5).
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Drives the quest through nState: 1 task on offer, 2 task given, 3 town left, 4 boss dead, 5
// reward taken and next quest opened. The event handlers registered by A4Q1Init move the state,
// while bits under flag 25 carry each player's own progress and let A4Q1OnFirstPlayerLoaded
// rebuild the state. The kill handler credits players and starts A4Q1SpiritTimer, which places the
// spirit; the reward message then turns REWARD_PENDING into COMPLETED. nShownState runs beside
// nState and is changed through Show or, on loading, directly by QuestsSetState.
constexpr i32 kGiver = 367, kSpirit = 406;
constexpr i32 kIndex = 25;
constexpr u32 kQuestId = 22, kNextQuest = 24;
constexpr i32 kTown = 103;
constexpr i32 kAct = 3;
constexpr u16 kTaskText = 670, kSpiritText = 675, kRewardText = 676;
constexpr i32 kBitTask = 2, kBitAway = 3, kBitAwayAlt = 4, kBitSpiritHeard = 5;
constexpr u16 kEventSpiritGone = 74;
constexpr i32 kRewardStat = 5, kRewardPoints = 2;
constexpr u32 kSpiritTimer = 3;
constexpr i32 kNearDistance = 5;

struct A4Q1Data {
  i32 nSpiritX;
  i32 nSpiritY;
  u8 bRewardVariant;
  u8 bTimerRunning;
  u8 bSpiritPending;
  u8 bNpcTalked;
  u8 bSpiritSeen;
  // Holds the unit for the callback in A4Q1NoPlayerNear, the one place that reads it; it is set
  // again just before each walk over the players.
  Unit* pAsking;
  u8 bPlayerNear;
};

// A4Q1OnNpcActivate picks a set as nState - 1, so the order of the rows is tied to the states;
// sets 3 and 4 are also chosen directly.
const NpcTextSet A4Q1NpcTexts[5] = {
    {{{kGiver, kTaskText, 0}}, 1},
    {{{kGiver, 671, 2}, {246, 672, 2}, {408, 673, 2}}, 3},
    {{{kGiver, 674, 2}, {246, 672, 2}}, 2},
    {{{kGiver, kRewardText, 0}, {kSpirit, kSpiritText, 0}}, 2},
    {{{kGiver, kRewardText, 2}, {kSpirit, kSpiritText, 2}}, 2},
};

A4Q1Data* DataOf(QuestControl* quest) { return static_cast<A4Q1Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

i32 A4Q1SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

void Show(QuestControl* quest, u8 shown) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, A4Q1SendStatus, quest, 1);
}

// Copies the quest's state into the records of players who have not completed it. Bits are only
// added, so a player at state 3 may hold the task bit as well.
void SetPlayerProgress(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || Has(r, QUEST_FLAG_COMPLETED)) return 0;
        if (q->nState == 2) QuestScriptSetBit(r, kIndex, kBitTask);
        if (q->nState == 3) QuestScriptSetBit(r, kIndex, DataOf(q)->bRewardVariant ? kBitAwayAlt : kBitAway);
        return 0;
      },
      quest);
}

// Entitles a player to the reward without giving it: REWARD_PENDING is what the reward message
// checks later.
void Credit(QuestControl*, Unit*, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QUESTRECORDClearQuestProgress(r, kIndex);
}

void A4Q1OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A4Q1Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra1 == kGiver && event->nExtra2 == kTaskText) {
    d->bNpcTalked = 1;
    QuestsChangeState(quest, 2);
    SetPlayerProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  if (event->nExtra1 == kGiver && event->nExtra2 == kRewardText) {
    // Clearing REWARD_PENDING below makes a second message stop here, so the stat points are given
    // once per credit.
    if (!r || !Has(r, QUEST_FLAG_REWARD_PENDING)) return;
    if (Has(r, QUEST_FLAG_CHANGED)) {
      if (quest->nState != 5) {
        // The state has to be 5 before pfnOpen runs: A4Q1OpenNext returns at once for another
        // state while the quest is available.
        QuestsChangeState(quest, 5);
        if (!quest->pfnOpen) ERROR_HALT(__LINE__);
        quest->pfnOpen(quest);
      }
      Show(quest, 13);
      quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
    }
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
    QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
    QUESTRECORDClearQuestProgress(r, kIndex);
    StatsAddUnitStat(event->pPlayer, kRewardStat, kRewardPoints, 0);
    QuestsSendNotice(event->pPlayer, static_cast<i32>(kQuestId));
    // Lets the activation handler offer set 4 to this player until the player leaves town or the
    // game.
    QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  if (event->nExtra1 == kSpirit && event->nExtra2 == kSpiritText) {
    d->bSpiritSeen = 1;
    QuestScriptSetBit(r, kIndex, kBitSpiritHeard);
    if (quest->nShownState != 4) Show(quest, 4);
  }
}

void A4Q1OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (npc == kSpirit && !Has(r, kBitSpiritHeard)) {
    QuestsAddNpcTexts(quest, list, npc, 3);
    return;
  }
  i32 set = -1;
  // The order matters. A rewarded player is COMPLETED too, so the player list is tested first or
  // set 4 would not be reached. Otherwise the state picks the set: state 2 gives set 1, state 3
  // gives set 2; from state 4 on, a player without CHANGED gets nothing.
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) set = 3;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  else if (Has(r, QUEST_FLAG_COMPLETED)) return;
  else if (quest->nState >= 4 && !Has(r, QUEST_FLAG_CHANGED)) return;
  else if (!quest->bAvailable) return;
  else set = quest->nState >= 1 && quest->nState <= 5 ? quest->nState - 1 : -1;
  if (set >= 0) QuestsAddNpcTexts(quest, list, npc, set);
}

void A4Q1OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A4Q1Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !d->bNpcTalked) return;
  Show(quest, 1);
  d->bNpcTalked = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

void A4Q1OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kTown) return;
  // Done before the state checks, so a departure from town takes the player off the list at any
  // stage of the quest.
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (quest->nState != 2 || !r || Has(r, QUEST_FLAG_COMPLETED)) return;
  QuestsChangeState(quest, 3);
  SetPlayerProgress(quest);
  // Covers leaving town before A4Q1OnNpcDeactivate has shown state 1.
  if (quest->nShownState == 0) Show(quest, 1);
}

i32 A4Q1SpiritTimer(KGAMEDATA* game, QuestControl* quest) {
  A4Q1Data* d = DataOf(quest);
  // Shown states 4 and 13 are later steps, so the timer does not step back from them to 3.
  if (quest->nState == 4 && quest->nShownState != 4 && quest->nShownState != 13) Show(quest, 3);
  if (d->bSpiritPending) {
    // Cleared before the attempts: the spirit gets three spreads in this one call and no retry
    // afterwards.
    d->bSpiritPending = 0;
    GameRoom* room = game->apActs[kAct] ? DungeonFindRoomInAct(game->apActs[kAct], d->nSpiritX, d->nSpiritY) : nullptr;
    if (room) {
      for (i32 spread : {-1, 3, 5})
        if (MonsterSpawnAt(game, room, d->nSpiritX, d->nSpiritY, kSpirit, 8, spread, 0)) break;
    }
  }
  d->bTimerRunning = 0;
  return 1;
}

void A4Q1OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A4Q1Data* d = DataOf(quest);
  QuestsDebugMessage(game, "Finished quest");
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  // Unhooked at once, so a further kill event does not credit players or call the spirit again.
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
  QuestsChangeState(quest, 4);
  d->pAsking = event->pUnit;
  if (quest->bAvailable) {
    // The killer is credited first, whatever the distance, then players near the boss's room, or
    // the party if the boss has no room. Open keeps a killer who is already completed or waiting
    // for the reward from being credited again here.
    if (BitBuffer* killer = RecordOf(quest, event->pPlayer); killer && Open(killer)) Credit(quest, event->pPlayer, killer);
    if (event->pUnit) {
      d->bSpiritPending = 1;
      d->nSpiritX = UnitGetX(event->pUnit);
      d->nSpiritY = UnitGetY(event->pUnit);
      if (GameRoom* room = UnitGetRoom(event->pUnit)) A2PatternCreditNear(quest, room, Credit);
      else QuestScriptShareWithParty(quest, Credit);
    }
    QuestScriptMarkMissed(quest, 0);
  }
  if (!d->bTimerRunning) {
    d->bTimerRunning = 1;
    QuestsAddTimer(quest, A4Q1SpiritTimer, kSpiritTimer);
  }
}

void A4Q1OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A4Q1OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) return;
  // The furthest step is tested first because the earlier bits stay set: a record with bits 2 and
  // 3 restores state 3, not 2.
  if (Has(r, kBitAwayAlt)) {
    DataOf(quest)->bRewardVariant = 1;
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (Has(r, kBitAway)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  } else if (Has(r, kBitTask)) {
    QuestsChangeState(quest, 2);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
}

BOOL A4Q1HasNpcTalk(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (!quest->bAvailable || Has(r, QUEST_FLAG_COMPLETED)) return 0;
  if (npcClass == kGiver) return Has(r, QUEST_FLAG_REWARD_PENDING) || quest->nState == 1 ? 1 : 0;
  if (npcClass == kSpirit) return Has(r, kBitSpiritHeard) ? 0 : 1;
  return 0;
}

BOOL A4Q1OpenNext(QuestControl* quest) {
  // Only state 5, or a quest that is not available, passes the call on to the next quest;
  // otherwise the answer is 1 and nothing is opened.
  if (quest->nState != 5 && quest->bAvailable) return 1;
  QuestControl* next = QuestsGetQuest(quest->pGame, static_cast<i32>(kNextQuest));
  if (!next) return 0;
  if (!next->pfnOpen) ERROR_HALT(__LINE__);
  return next->pfnOpen(next);
}

}  // namespace

void A4Q1Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 1;
  quest->nCompletionState = 4;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kNextQuest;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A4Q1Data));
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A4Q1HasNpcTalk;
  quest->pfnOpen = A4Q1OpenNext;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A4Q1OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A4Q1OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A4Q1OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A4Q1OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A4Q1OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A4Q1OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A4Q1OnFirstPlayerLoaded;
  quest->pNpcTexts = A4Q1NpcTexts;
}

void A4Q1OnBossNoticed(KGAMEDATA* game) {
  QuestControl* q = QuestOf(game);
  // Raises the shown state from 0 or 1 to 2 and leaves later ones alone.
  if (q && q->bAvailable && q->nShownState < 2) Show(q, 2);
}

// Returns 1 only when the spirit's text has been heard and no player in a room is within 5 of the
// unit: a distance of 5 counts as near, 6 does not.
BOOL A4Q1NoPlayerNear(KGAMEDATA* game, Unit* unit) {
  QuestControl* q = QuestOf(game);
  if (!q || !unit || !DataOf(q)->bSpiritSeen) return 0;
  A4Q1Data* d = DataOf(q);
  d->pAsking = unit;
  // The callback can set this flag but not clear it, so it has to be reset for each question.
  d->bPlayerNear = 0;
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* c) -> i32 {
        auto* data = static_cast<A4Q1Data*>(c);
        if (UnitGetRoom(player) && UnitGetDistance(player, data->pAsking) <= kNearDistance) data->bPlayerNear = 1;
        return 0;
      },
      d);
  return d->bPlayerNear ? 0 : 1;
}

void A4Q1NotifyAll(KGAMEDATA* game) {
  if (QuestControl* q = QuestOf(game)) QuestScriptUnitEvent(q, kEventSpiritGone);
}
