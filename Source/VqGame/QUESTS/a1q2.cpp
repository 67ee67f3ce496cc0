// Act 1, quest 2: kill the monster bound to the quest in level 17. NPC 150
// tells the task; those who stood by at the kill take a mercenary from her.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kGiver = 150;
constexpr i32 kIndex = 2;
constexpr i32 kQuestLevel = 17;
constexpr i32 kTown = 1;
// Compared with the number of the speech just ended, so they must match the giver's texts in sets
// 0 and 3 of A1Q2NpcTexts.
constexpr u16 kTaskText = 81, kRewardText = 92;
constexpr u16 kUnitEventDone = 34;

// Private data of the quest. dwDeadId holds the slain monster's unit id, with 0xFFFFFFFF for none.
struct A1Q2Data {
  u8 bFinished;
  u8 bKilled;
  u8 bKillNoticePending;
  u8 bTaskTold;
  u32 dwDeadId;
};

const NpcTextSet A1Q2NpcTexts[5] = {
    {{{150, 81, 1}}, 1},
    {{{150, 82, 2}, {155, 86, 2}, {154, 83, 2}, {148, 85, 2}, {147, 84, 2}}, 5},
    {{{150, 87, 2}, {155, 91, 2}, {154, 89, 2}, {148, 88, 2}, {147, 90, 2}}, 5},
    {{{150, 92, 0}, {155, 96, 2}, {154, 94, 2}, {148, 93, 2}, {147, 95, 2}}, 5},
    {{{155, 96, 2}, {150, 92, 2}, {148, 93, 2}, {147, 95, 2}}, 4},
};

A1Q2Data* DataOf(QuestControl* quest) { return static_cast<A1Q2Data*>(quest->pData); }

BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }

// A pending reward outranks everything else. Otherwise states 1 to 3 give sets 0 to 2, and a
// player without a reward or a place in the quest's list hears nothing in state 0 or from state 4
// on.
void A1Q2OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  i32 set = -1;
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) set = 3;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  else if (quest->nState == 0 || quest->nState >= 4 || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return;
  else set = quest->nState - 1;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

void A1Q2OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver) return;
  KGAMEDATA* game = quest->pGame;
  if (event->nExtra2 == kTaskText) {
    DataOf(quest)->bTaskTold = 1;
    QuestsChangeState(quest, 2);
    QuestScriptSyncProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 != kRewardText || !QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return;
  // The game's quest is closed once, by the first rewarded player who has the changed bit. Later
  // players skip this and still receive their own reward.
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED) && quest->nState != 5) {
    quest->nNoticeKind = 0;
    QuestsSetState(quest, 13, nullptr, nullptr, 0);
    // State 5 has to be set before pfnOpen, or A1Q2Open would answer for this quest while it is
    // available instead of opening the next one.
    QuestsChangeState(quest, 5);
    quest->pfnOpen(quest);
  }
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  // With the pending bit gone, a repeat of the same message stops at the test above, so the
  // mercenary is granted once for each pending reward.
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestsSendQuestInfo(game, event->pPlayer);
  QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
  NpcGrantMercenary(game, event->pPlayer, kGiver);
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

void A1Q2OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A1Q2Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || d->bTaskTold != 1) return;
  QuestScriptShow(quest, 1, 0);
  d->bTaskTold = 0;
  // Repeated after the show because the progress mark for state 3 depends on the shown state,
  // which has just become 1.
  QuestScriptSyncProgress(quest);
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

// Entering level 17 lifts any state below 3 to 3, including 0, so the quest can be started without
// hearing the task. The two returns skip the town part; it is reached from there only if neither
// the state nor the shown state needed a change.
void A1Q2OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra2 == kQuestLevel && quest->bAvailable) {
    const bool changed = quest->nState < 3;
    if (changed) {
      quest->nNoticeKind = 0;
      QuestsChangeState(quest, 3);
    }
    if (quest->nShownState <= 1) {
      QuestScriptShow(quest, 2, 0);
      // After the show, so that state 3 with shown state 2 is recorded as bit 4.
      QuestScriptSyncProgress(quest);
      return;
    }
    if (changed) {
      QuestScriptSyncProgress(quest);
      return;
    }
  }
  if (event->nExtra1 != kTown) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Only a told task, state 2, advances on leaving town, and only through a player who has neither
  // finished nor a reward waiting.
  if (quest->nState != 2 || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
      QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
    return;
  QuestsChangeState(quest, 3);
  QuestScriptSyncProgress(quest);
}

// Moves the status on some time after the kill, while the credits are given at once in
// A1Q2OnMonsterKilled.
i32 A1Q2OnKillTimer(KGAMEDATA*, QuestControl* quest) {
  QuestScriptShow(quest, 3, 0);
  return 1;
}

struct NearKill {
  QuestControl* quest;
  u32 deadId;
};

// Players in the dead monster's room or one next to it are credited.
i32 MarkNearby(KGAMEDATA* game, Unit* player, void* context) {
  auto* k = static_cast<NearKill*>(context);
  BitBuffer* r = QuestScriptRecord(game, player);
  // Players already done or already credited keep their record as it is.
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
    return 0;
  GameRoom* at = UnitGetRoom(player);
  if (!at) return 0;
  // The monster is looked up again by id. If there was no unit, or it can't be found or has no
  // room, nobody is credited for being near.
  Unit* dead = k->deadId == 0xFFFFFFFFu ? nullptr : SUnitFindUnit(game, UNIT_MONSTER, k->deadId);
  GameRoom* deadRoom = dead ? UnitGetRoom(dead) : nullptr;
  if (!deadRoom) return 0;
  // The same room counts without relying on the adjacency list, and the loop stops at the first
  // match.
  bool near = at == deadRoom;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(deadRoom, &list, &count);
  for (u32 i = 0; i < count && !near; ++i) near = list[i] == at;
  if (near) QuestScriptMarkReward(k->quest, player, r);
  return 0;
}

// The order of the passes matters: nearby players get the changed bit, their parties share through
// it, and those still open are then marked missed. Marking missed does not close a record to Open,
// but sharing has already run by then. The unit event comes after these because it goes to holders
// of the changed bit.
void A1Q2OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable) return;
  KGAMEDATA* game = quest->pGame;
  A1Q2Data* d = DataOf(quest);
  QuestsDebugMessage(game, "killed boss for quest");
  QuestsChangeState(quest, 4);
  d->bKilled = 1;
  d->bKillNoticePending = 1;
  // Set before NearKill copies it. Without a unit the id stays at the none value, and MarkNearby
  // credits nobody.
  d->dwDeadId = event->pUnit ? event->pUnit->dwUnitId : 0xFFFFFFFFu;
  NearKill near{quest, d->dwDeadId};
  GameForEachPlayer(game, MarkNearby, &near);
  QuestScriptShareWithParty(quest, QuestScriptMarkReward);
  QuestScriptMarkMissed(quest, 0);
  QuestScriptUnitEvent(quest, kUnitEventDone);
  QuestsAddTimer(quest, A1Q2OnKillTimer, 15);
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  d->bFinished = 1;
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
}

void A1Q2OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A1Q2OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  QuestScriptRestoreProgress(quest, RecordOf(quest, event->pPlayer));
}

BOOL A1Q2NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kGiver || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return 0;
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return 1;
  // State 1 means opened but not yet told; in state 0 the giver has no news unless a reward is
  // waiting.
  return quest->nState == 1 ? 1 : 0;
}

// The first call on an available quest moves it from 0 to 1, which lets the giver offer the task.
// Later calls answer 1 until state 5, after which the next quest is asked.
BOOL A1Q2Open(QuestControl* quest) {
  if (quest->nState == 0 && quest->bAvailable) {
    QuestsChangeState(quest, 1);
    return 1;
  }
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

}  // namespace

void A1Q2Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  // Starts unopened, so the task text is not offered until A1Q2Open raises the state.
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = 4;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q2Data));
  // The allocation is zeroed, but 0 is not the marker for no monster, so the id is set explicitly.
  static_cast<A1Q2Data*>(quest->pData)->dwDeadId = 0xFFFFFFFFu;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A1Q2NpcHasNews;
  quest->pfnOpen = A1Q2Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q2OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A1Q2OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q2OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A1Q2OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q2OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q2OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q2OnFirstPlayerLoaded;
  quest->pNpcTexts = A1Q2NpcTexts;
}
