// Act 2, quest 1: NPC 176 sends the players after the boss of the lair
// level 49; those near its death collect the reward from him, and the boss
// leaves one reward item for each of them who lacks one.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// Takes the quest from state 1, task on offer, through 2 told, 3 under way and 4 boss dead to 5
// closed. Event handlers hooked in A2Q1Init do most of this, while A2Q1OnBossAiTick catches
// players who meet the boss in his lair. The kill credits players near the boss's room, counts who
// is owed the item and drops that many. Claims live in each player's record and outlast the game;
// A2Q1Data holds notes for this game. Collecting the reward closes the quest and opens the next.
constexpr i32 kGiver = 176;
// The index into the player's flag record, not the quest id: A2Q1OnBossAiTick looks the quest up
// by kQuestId, 8.
constexpr i32 kIndex = 9;
constexpr u32 kQuestId = 8;
constexpr i32 kLair = 49;
constexpr i32 kTown = 40;
constexpr u32 kNextQuest = 13;
constexpr u16 kTaskText = 304, kRewardText = 334;
// kBitEntitled marks a right to the item and stays set when the reward is collected, so a later
// load can check it.
constexpr i32 kBitGiven = 2, kBitLairShown1 = 3, kBitLairShown2 = 4, kBitEntitled = 5;
constexpr u32 kReward = 0x20737361;  // "ass "
constexpr u16 kUnitEventDone = 50;
constexpr u32 kShownTimer = 12;
constexpr i32 kRewardQuality = 2;

struct A2Q1Data {
  u8 bBossKilled;
  GameRoom* pBossRoom;
  u8 bQuestGiven;
  u8 bLairSeen;
  // Keeps a second kill event from adding another timer while one is running, since the kill
  // handler stays hooked.
  u8 bTimerPending;
  i32 nRewardCount;
  // Notes that the first player loaded came with a reward pending from an earlier game.
  u8 bPendingRewardSeen;
};

const NpcTextSet A2Q1NpcTexts[5] = {
    {{{176, 304, 0}}, 1},
    {{{176, 310, 2},
      {175, 307, 2},
      {198, 305, 2},
      {199, 306, 2},
      {177, 312, 2},
      {202, 313, 2},
      {244, 314, 2},
      {210, 311, 2},
      {200, 308, 2},
      {178, 309, 2}},
     10},
    {{{176, 317, 2},
      {175, 315, 2},
      {198, 318, 2},
      {199, 320, 2},
      {177, 322, 2},
      {202, 321, 2},
      {244, 324, 2},
      {210, 316, 2},
      {200, 319, 2},
      {178, 323, 2}},
     10},
    {{{176, 334, 1},
      {198, 325, 2},
      {199, 330, 2},
      {177, 326, 2},
      {202, 327, 2},
      {244, 333, 2},
      {210, 328, 2},
      {200, 329, 2},
      {178, 332, 2}},
     9},
    {{{175, 331, 2},
      {176, 334, 2},
      {198, 325, 2},
      {199, 330, 2},
      {177, 326, 2},
      {244, 333, 2},
      {210, 328, 2},
      {200, 329, 2},
      {178, 332, 2}},
     9},
};

A2Q1Data* DataOf(QuestControl* quest) { return static_cast<A2Q1Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// Open means the player has neither finished the quest nor is waiting for its reward.
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }

void UnhookDeactivate(QuestControl* quest) { quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr; }

void A2Q1OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  i32 set = -1;
  // Personal claims come before the quest's state. Otherwise state 2 gives set 1 and state 3 gives
  // set 2, but from state 4 on a player needs CHANGED to get a text.
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) set = 3;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  else if (!Has(r, QUEST_FLAG_COMPLETED) && quest->nState != 0 && (quest->nState < 4 || Has(r, QUEST_FLAG_CHANGED)))
    set = quest->nState - 1;
  if (set >= 0 && set <= 4)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

void A2Q1OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  A2Q1Data* d = DataOf(quest);
  if (event->nExtra2 == kTaskText) {
    d->bQuestGiven = 1;
    QuestsChangeState(quest, 2);
    QuestScriptSyncProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 != kRewardText || !Has(r, QUEST_FLAG_REWARD_PENDING)) return;
  if (Has(r, QUEST_FLAG_CHANGED)) {
    // The first collector closes the quest; later ones find state 5 and just have their own
    // records settled.
    if (quest->nState != 5) {
      QuestScriptShow(quest, 13, 0);
      UnhookDeactivate(quest);
      // State 5 must be set before pfnOpen is called: with the quest available, A2Q1Open returns
      // early in any other state and the next quest would not open.
      QuestsChangeState(quest, 5);
      quest->pfnOpen(quest);
    }
    if (!quest->bAvailable) QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  } else if (d->bPendingRewardSeen) {
    QuestControl* next = QuestsGetQuest(game, static_cast<i32>(kNextQuest));
    if (next && next->pfnOpen) next->pfnOpen(next);
  }
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

void A2Q1OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A2Q1Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || d->bQuestGiven != 1) return;
  // The notice waits for the end of the talk in which the task was told, then the handler retires.
  QuestScriptShow(quest, 1, 0);
  d->bQuestGiven = 0;
  UnhookDeactivate(quest);
}

void A2Q1OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kTown) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // A told task becomes under way when a player who still has it open leaves town.
  if (quest->nState != 2 || !r || !Open(r)) return;
  QuestsChangeState(quest, 3);
  QuestScriptSyncProgress(quest);
}

i32 A2Q1OnShownTimer(KGAMEDATA*, QuestControl* quest) {
  // If the reward was collected during the delay the state is 5 and 13 has been shown, so 3 must
  // not replace it.
  if (quest->nState == 4) QuestScriptShow(quest, 3, 0);
  DataOf(quest)->bTimerPending = 0;
  return 1;
}

void CreditAtTheKill(QuestControl* quest, Unit* player, BitBuffer* r) {
  QuestScriptMarkReward(quest, player, r);
  QuestScriptSetBit(r, kIndex, kBitEntitled);
  QuestsSendQuestInfo(quest->pGame, player);
}

bool OwedTheReward(KGAMEDATA* game, Unit* player, BitBuffer* r, void*) {
  // Both tests matter: the record proves the right to the item, and carrying one already removes
  // the need for another.
  return QuestScriptBit(r, kIndex, kBitEntitled) && !A2PatternCarries(game, player, kReward);
}

void A2Q1OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable) return;
  KGAMEDATA* game = quest->pGame;
  A2Q1Data* d = DataOf(quest);
  QuestsDebugMessage(game, "killed divarizo for quest");
  QuestsChangeState(quest, 4);
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  UnhookDeactivate(quest);
  d->bBossKilled = 1;
  d->pBossRoom = event->pUnit ? UnitGetRoom(event->pUnit) : nullptr;
  // Without a dead unit there is no room to measure from, so nobody is credited here.
  if (d->pBossRoom) A2PatternCreditNear(quest, d->pBossRoom, CreditAtTheKill);
  QuestScriptMarkMissed(quest, 0);
  // Has to follow the credits, which set the bit that OwedTheReward reads. With three entitled
  // players, one already carrying the item, the count is 2 and two items drop.
  d->nRewardCount = A2PatternCountPlayers(game, OwedTheReward, nullptr);
  QuestScriptUnitEvent(quest, kUnitEventDone);
  if (!d->bTimerPending) {
    d->bTimerPending = 1;
    QuestsAddTimer(quest, A2Q1OnShownTimer, kShownTimer);
  }
  if (d->nRewardCount == 0 || !event->pUnit) return;
  // The drop call reads the item code from the monster, so one assignment serves the whole loop.
  event->pUnit->dwDropItemCode = kReward;
  for (i32 i = 0; i < d->nRewardCount; ++i)
    ItemsDropItemByCode(game, event->pUnit, kRewardQuality, nullptr, nullptr);
}

void A2Q1OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

void A2Q1OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    // An entitled player who no longer carries the item has his claim wiped, so that the quest can
    // be earned again.
    if (Has(r, kBitEntitled) && !A2PatternCarries(game, event->pPlayer, kReward)) {
      // The casts give every element the type i32, which the braced list needs for its type to be
      // deduced.
      for (i32 bit : {i32{QUEST_FLAG_COMPLETED}, i32{QUEST_FLAG_REWARD_PENDING}, i32{QUEST_FLAG_CLOSED}, kBitEntitled})
        QuestScriptClearBit(r, kIndex, bit);
    }
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
    // The quest stays shut for this game even if the record was just reset; the kill handler and
    // the boss tick both stop on this flag.
    quest->bAvailable = 0;
    QuestsChangeState(quest, 0);
  } else if (Has(r, QUEST_FLAG_CLOSED)) {
    // Lets the later reward talk open the next quest although the boss does not die in this game.
    if (Has(r, QUEST_FLAG_REWARD_PENDING)) DataOf(quest)->bPendingRewardSeen = 1;
    quest->bAvailable = 0;
    QuestsChangeState(quest, 0);
  } else {
    QuestScriptRestoreProgress(quest, r);
  }
}

BOOL A2Q1NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kGiver || Has(r, QUEST_FLAG_COMPLETED)) return 0;
  // The task is news in state 1 for players whose record is not closed; after that the giver has
  // news just for those owed the reward.
  if (quest->bAvailable && quest->nState == 1 && !Has(r, QUEST_FLAG_CLOSED)) return 1;
  return Has(r, QUEST_FLAG_REWARD_PENDING) ? 1 : 0;
}

BOOL A2Q1Open(QuestControl* quest) {
  // While the quest can still be played there is nothing to do. Once closed or unavailable, it
  // passes the call on to the next quest.
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

}  // namespace

void A2Q1Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  // Starts in state 1, so the task is on offer at once without a call to pfnOpen.
  quest->nState = 1;
  quest->nShownState = 0;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = kNextQuest;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q1Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A2Q1NpcHasNews;
  quest->pfnOpen = A2Q1Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q1OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A2Q1OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q1OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A2Q1OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q1OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q1OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q1OnFirstPlayerLoaded;
  quest->pNpcTexts = A2Q1NpcTexts;
}

void A2Q1OnSpecialMonster(KGAMEDATA*, QuestControl*, Unit*) {}

void A2Q1OnBossAiTick(KGAMEDATA* game, Unit* monster) {
  QuestControl* quest = QuestsGetSystem(game) ? QuestsGetQuest(game, static_cast<i32>(kQuestId)) : nullptr;
  if (!quest || !quest->pData || !quest->bAvailable || QuestScriptLevelOf(monster) != kLair) return;
  // Once both values have caught up, repeated calls end here without any further sync.
  if (quest->nState >= 3 && quest->nShownState >= 2) return;
  A2Q1Data* d = DataOf(quest);
  // Otherwise a talk with the giver ending later could put the shown state back to 1.
  UnhookDeactivate(quest);
  bool changed = false;
  if (quest->nState < 3) {
    QuestsChangeState(quest, 3);
    changed = true;
  }
  if (quest->nShownState < 2) {
    quest->nNoticeKind = 0;
    // The first sighting passes QuestScriptSendStatus along with the new state; later ones set the
    // state alone. From state 1 and shown state 0, one call reaches 3 and 2.
    if (!d->bLairSeen) QuestsSetState(quest, 2, QuestScriptSendStatus, quest, 1);
    else QuestsSetState(quest, 2, nullptr, nullptr, 0);
    d->bLairSeen = 1;
    changed = true;
  }
  if (changed) QuestScriptSyncProgress(quest);
}
