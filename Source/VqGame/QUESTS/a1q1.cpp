// Act 1, quest 1: clear every hostile monster of level 8's region. The town
// NPC 148 tells the task and gives the reward: a stat point and the offer
// of a reset.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

constexpr i32 kGiver = 148;
constexpr i32 kIndex = 1;
// A record slot of its own for the reset, apart from the quest's slot 1, so using the reset leaves
// the quest's bits alone.
constexpr i32 kRespecIndex = 41;
constexpr i32 kQuestLevel = 8;
constexpr i32 kTown = 1;
// These must match the giver's entries in A1Q1NpcTexts, sets 0 and 3, because A1Q1OnNpcMessage
// recognises a finished speech by its number.
constexpr u16 kTaskText = 64, kRewardText = 76;
constexpr i32 kFewLeft = 5;
constexpr u8 kNoticeCount = 32;
constexpr u16 kUnitEventDone = 35;
constexpr i32 kRewardStat = 5;

struct A1Q1Data {
  QuestPlayerList tKillers;
  u8 bFinished;
  u8 bLevelEntered;
  u8 bTaskTold;
  u8 bTimerPending;
  // Refreshed on each counted kill and read by A1Q1GetRemaining; 0 until the first one.
  i32 nRemaining;
};

// Sets 0 to 2 belong to states 1 to 3, set 3 to a pending reward and set 4 to the closing words,
// where NPCs 148 and 150 have no entry.
const NpcTextSet A1Q1NpcTexts[5] = {
    {{{148, 64, 0}}, 1},
    {{{148, 65, 2}, {155, 70, 2}, {147, 69, 2}, {150, 66, 2}, {154, 67, 2}}, 5},
    {{{150, 72, 2}, {155, 75, 2}, {154, 73, 2}, {148, 71, 2}, {147, 74, 2}}, 5},
    {{{150, 77, 2}, {155, 80, 2}, {154, 78, 2}, {148, 76, 0}, {147, 79, 2}}, 5},
    {{{155, 80, 2}, {154, 78, 2}, {147, 79, 2}}, 3},
};

A1Q1Data* DataOf(QuestControl* quest) { return static_cast<A1Q1Data*>(quest->pData); }

BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }

u32 IdOf(Unit* unit) { return unit ? unit->dwUnitId : 0xFFFFFFFFu; }

// The player's own standing comes before the game's state. A pending reward picks set 3 even when
// the quest is in state 1, while a player without it in state 2 gets set 1. From state 4 on, a
// player without the changed bit hears nothing from this quest.
void A1Q1OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  i32 set = -1;
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) {
    set = 3;
  } else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) {
    set = 4;
  } else if (QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
             (quest->nState >= 4 && !QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) || !quest->bAvailable) {
    return;
  } else {
    set = quest->nState - 1;  // state 1 tells the task, 5 the closing words
  }
  if (set >= 0 && set <= 4)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

void A1Q1OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver) return;
  A1Q1Data* d = DataOf(quest);
  KGAMEDATA* game = quest->pGame;
  if (event->nExtra2 == kTaskText) {
    // Remembered until the player leaves the NPC, when A1Q1OnNpcDeactivate shows the status.
    d->bTaskTold = 1;
    QuestsChangeState(quest, 2);
    QuestScriptSyncProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 != kRewardText || !QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return;
  // Only a player with the changed bit moves the game's quest on to state 5. A pending reward
  // without it is still paid, but the game's state stays as it was.
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) {
    if (quest->nState != 5) {
      // Must come before pfnOpen: A1Q1Open answers for this quest while the state is not 5 and the
      // quest is available, and would not pass the call to the next quest.
      QuestsChangeState(quest, 5);
      quest->pfnOpen(quest);
      quest->nNoticeKind = 0;
      QuestsSetState(quest, 13, nullptr, nullptr, 0);
    }
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  }
  // Clearing the pending bit makes the reward a single one, since a repeated message fails the
  // test above before the stat point is added.
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  A1Q1GrantRespec(game, event->pPlayer);
  QUESTRECORDClearQuestProgress(r, kIndex);
  StatsAddUnitStat(event->pPlayer, kRewardStat, 1, 0);
  QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

// Shows the status once the conversation has ended, not while the text is playing. The handler
// then unhooks itself, as do other places that have already shown a later status.
void A1Q1OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A1Q1Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || d->bTaskTold != 1) return;
  QuestScriptShow(quest, 1, 0);
  d->bTaskTold = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

// nExtra2 is the level being entered and nExtra1 the one being left. Entering level 8 raises the
// state to 3 and the shown state to at least 2; leaving town for another level raises only state 2
// to 3.
void A1Q1OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A1Q1Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 == kQuestLevel && quest->bAvailable) {
    const bool changed = quest->nState == 1 || quest->nState == 2;
    if (changed) QuestsChangeState(quest, 3);
    d->bLevelEntered = 1;
    const bool first = quest->nShownState < 2;
    if (first) {
      QuestScriptShow(quest, 2, 0);
      quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
    }
    // Comes after the show, because syncing reads the shown state: with 3 and 2 the players get
    // bit 4 rather than bit 3.
    if (first || changed) QuestScriptSyncProgress(quest);
  } else if (event->nExtra1 == kTown) {
    QuestsRemoveEventPlayer(quest, event);
    // A player who is done or has a reward waiting does not advance the quest by walking out of
    // town.
    if (quest->nState != 2 || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
        QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
      return;
    QuestsChangeState(quest, 3);
    QuestScriptSyncProgress(quest);
    if (quest->nShownState != 1) {
      QuestScriptShow(quest, 1, 0);
      quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
    }
  }
}

i32 A1Q1OnFinishTimer(KGAMEDATA*, QuestControl* quest) {
  // The shown state may have changed while the timer ran, so only the few-left status, 4, becomes
  // 5.
  if (quest->nShownState == 4) QuestScriptShow(quest, 5, 0);
  DataOf(quest)->bTimerPending = 0;
  return 1;
}

// Runs when the last monster falls. The killed hook is cleared first, so later kills do not finish
// the quest again. Killers are granted, then their parties share, and only then is everyone still
// open marked missed; the unit event goes last because it picks players by the changed bit.
void A1Q1Finish(QuestControl* quest) {
  A1Q1Data* d = DataOf(quest);
  KGAMEDATA* game = quest->pGame;
  QuestsDebugMessage(game, "Finished quest");
  d->bFinished = 1;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
  QuestsChangeState(quest, 4);
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  QuestsGrantToPlayers(game, &d->tKillers, kIndex, 0);
  QuestScriptShareWithParty(quest, QuestScriptMarkReward);
  QuestScriptMarkMissed(quest, 1);
  QuestScriptUnitEvent(quest, kUnitEventDone);
  QuestsSetClientEvent(game, 0);
  // Keeps a second timer from being added while one is still running.
  if (!d->bTimerPending) {
    d->bTimerPending = 1;
    QuestsAddTimer(quest, A1Q1OnFinishTimer, 8);
  }
}

// nLiving is not lowered by kills: the level is clear when nKilled reaches it. With nLiving 40 and
// nKilled 36, four remain and the few-left notice is due, provided the level's rooms are
// populated.
void A1Q1OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable) return;
  KGAMEDATA* game = quest->pGame;
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(game), kQuestLevel);
  if (!region) ERROR_HALT(__LINE__);
  A1Q1Data* d = DataOf(quest);
  d->nRemaining = region->nLiving - region->nKilled;
  // Every killing player is listed, not just the one who makes the last kill, since A1Q1Finish
  // grants from this list.
  if (event->pPlayer) QuestsPlayerListAdd(&d->tKillers, event->pPlayer->dwUnitId);
  // The level's rooms are counted only when the count can matter: most kills
  // leave many monsters behind.
  bool populated = false;
  if (region->nKilled == region->nLiving || d->nRemaining <= kFewLeft) {
    WorldAct* act = game->apActs[0];
    // Rooms not yet populated may still bring monsters, so a low count is not final before then.
    // With 20 rooms and 12 populated this is false, and even zero remaining does not finish the
    // quest.
    populated = (act ? DungeonCountLevelRooms(act, kQuestLevel) : 0) <= region->nPopulatedRooms;
  }
  if (populated && region->nKilled == region->nLiving) {
    A1Q1Finish(quest);
  } else if (populated && d->nRemaining <= kFewLeft) {
    QuestScriptShow(quest, 4, kNoticeCount);
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  } else if (quest->nShownState == 4 && d->nRemaining > kFewLeft) {
    QuestScriptShow(quest, 4, kNoticeCount);
  }
}

// The killer list is cleaned too, so that a player who has left is not granted the quest when it
// finishes.
void A1Q1OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  const u32 id = IdOf(event->pPlayer);
  QuestsPlayerListRemove(&quest->tPlayers, id);
  QuestsPlayerListRemove(&DataOf(quest)->tKillers, id);
}

void A1Q1OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  QuestScriptRestoreProgress(quest, RecordOf(quest, event->pPlayer));
}

BOOL A1Q1NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kGiver || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return 0;
  // Comes before the availability test, so a waiting reward is announced whatever state the game's
  // quest is in.
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return 1;
  return quest->bAvailable && quest->nState == 1 ? 1 : 0;
}

// Answers 1 while the quest is available and not in state 5; otherwise the question passes to the
// next quest's hook.
BOOL A1Q1Open(QuestControl* quest) {
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

}  // namespace

void A1Q1Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 1;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = 2;
  quest->nNoticeKind = 0;
  // Zeroed memory gives cleared flags and a remaining count of 0. It comes from the game's pool,
  // and DataOf relies on it being this type.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q1Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A1Q1NpcHasNews;
  quest->pfnOpen = A1Q1Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q1OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A1Q1OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q1OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A1Q1OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q1OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q1OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q1OnFirstPlayerLoaded;
  quest->pNpcTexts = A1Q1NpcTexts;
}

u16 A1Q1GetRemaining(QuestControl* quest) {
  const A1Q1Data* d = quest ? DataOf(quest) : nullptr;
  // Narrowed to 16 bits; a missing quest or missing private data gives 0.
  return d ? static_cast<u16>(d->nRemaining) : 0;
}

BOOL A1Q1IsFinished(QuestControl* quest) { return quest && quest->bAvailable && quest->nState >= 4 ? 1 : 0; }

// Changed and pending together mark a reset that is ready to use; A1Q1UseRespec turns pending into
// completed.
void A1Q1GrantRespec(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  QuestScriptSetBit(r, kRespecIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kRespecIndex, QUEST_FLAG_REWARD_PENDING);
}

void A1Q1UseRespec(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  // The record is updated before the early return below, so the reset counts as used even when the
  // game has no quest system.
  QuestScriptSetBit(r, kRespecIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kRespecIndex, QUEST_FLAG_REWARD_PENDING);
  // A bare game without quests (tools and their fixtures) has no record to end.
  if (QuestScriptBit(r, kRespecIndex, QUEST_FLAG_CLOSED) || !QuestsGetSystem(game)) return;
  QuestControl* respec = QuestsGetQuest(game, 30);
  if (!respec) ERROR_HALT(__LINE__);
  respec->bActive = 0;
  QuestsDebugMessage(game, "deactivated respec quest");
}
