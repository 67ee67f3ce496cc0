// Act 2, quest 5: the sanctuary boss. Its think opens the quest when it
// first acts; its death credits the players around it, who collect the
// reward from any townsperson.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Drives the quest from two triggers: A2Q5OnBossAiTick starts it and A2Q5OnMonsterKilled moves it
// to state 2. The kill writes the credit into the players' records, and A2Q5OnNpcMessage later
// exchanges each pending reward for completion. A timer delays the showing of step 4 until after
// the kill. Only bit 2 carries an unfinished quest into another game, where
// A2Q5OnFirstPlayerLoaded reads it. Records use index 13, while the quest itself is looked up by
// id 12.
constexpr i32 kIndex = 13;
constexpr u32 kQuestId = 12;
constexpr i32 kTown = 40, kSanctuary = 74;
constexpr u16 kFirstRewardText = 419, kLastRewardText = 429;
constexpr i32 kBitSeen = 2;
constexpr u32 kShownTimer = 3;
constexpr u16 kUnitEventDone = 51;
constexpr u8 kClientEventKill = 7;
constexpr i32 kNewsNpcs[] = {175, 176, 177, 178, 199, 200, 201, 202, 210, 244};

// One per game, zeroed at A2Q5Init. The two timer flags belong together: bTimerPending prevents a
// second timer, and bFirstTickDone tells the first run from the second.
struct A2Q5Data {
  u8 bBossKilled;
  u8 bBossSeen;
  GameRoom* pBossRoom;
  u8 bTimerPending;
  u8 bFirstTickDone;
};

// Set 0 is for the quest in state 1, set 1 offers the reward and set 2 follows once it was
// collected. The ids of set 1 span 419 to 429, the range A2Q5OnNpcMessage tests, so the two must
// change together.
const NpcTextSet A2Q5NpcTexts[3] = {
    {{{176, 414, 2},
      {175, 413, 2},
      {198, 408, 2},
      {199, 417, 2},
      {177, 410, 2},
      {202, 411, 2},
      {244, 418, 2},
      {210, 412, 2},
      {201, 409, 2},
      {200, 415, 2},
      {178, 416, 2}},
     11},
    {{{176, 427, 1},
      {175, 424, 1},
      {198, 419, 1},
      {199, 423, 1},
      {177, 422, 1},
      {202, 426, 1},
      {244, 429, 1},
      {210, 425, 1},
      {201, 421, 1},
      {200, 420, 1},
      {178, 428, 1}},
     11},
    {{{176, 427, 2},
      {175, 424, 2},
      {198, 419, 2},
      {199, 423, 2},
      {177, 422, 2},
      {202, 426, 2},
      {244, 429, 2},
      {210, 425, 2},
      {201, 421, 2},
      {200, 420, 2},
      {178, 428, 2}},
     11},
};

A2Q5Data* DataOf(QuestControl* quest) { return static_cast<A2Q5Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }

// A pending reward is looked at first, then the list of players who collected one, and the quest's
// state last.
void A2Q5OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  i32 set = -1;
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    set = 1;
  } else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) {
    set = 2;
  } else if (quest->bAvailable && quest->nState != 0) {
    const bool present = Has(r, QUEST_FLAG_CHANGED);
    // Once the boss is dead, or for a player who finished the quest before, the state's text is
    // given only to those credited in this game.
    if ((Has(r, QUEST_FLAG_COMPLETED) && !present) || (quest->nState > 1 && !present)) return;
    set = quest->nState - 1;
  }
  if (set >= 0 && set <= 2)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

// Any text in the reward range collects the reward, whichever NPC spoke it. A repeat finds the
// pending bit cleared and only refreshes the NPC.
void A2Q5OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra2 < kFirstRewardText || event->nExtra2 > kLastRewardText || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    // A player credited in this game also closes the quest for the game; a reward pending without
    // that bit touches only the player's own record.
    if (Has(r, QUEST_FLAG_CHANGED)) {
      QuestScriptShow(quest, 13, 0);
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
      QuestsChangeState(quest, 3);
    }
    QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
    QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  }
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

// Does its work over two runs. The first sends event 51 to credited players still in level 74 and
// returns 0; the second shows step 4, clears the pending flag and returns 1.
i32 A2Q5OnShownTimer(KGAMEDATA* game, QuestControl* quest) {
  A2Q5Data* d = DataOf(quest);
  if (!d->bFirstTickDone) {
    d->bFirstTickDone = 1;
    GameForEachPlayer(
        game,
        [](KGAMEDATA* g, Unit* player, void*) -> i32 {
          if (QuestScriptBit(QuestScriptRecord(g, player), kIndex, QUEST_FLAG_CHANGED) &&
              QuestScriptLevelOf(player) == kSanctuary)
            SUnitSetEventId(player, kUnitEventDone, 0);
          return 0;
        },
        nullptr);
    return 0;
  }
  QuestScriptShow(quest, 4, 0);
  d->bTimerPending = 0;
  return 1;
}

void A2Q5OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  if (quest->bAvailable) {
    A2Q5Data* d = DataOf(quest);
    QuestsDebugMessage(game, "killed summoner for quest");
    QuestsChangeState(quest, 2);
    // A second kill while the timer is pending does not add another one.
    if (!d->bTimerPending) {
      d->bTimerPending = 1;
      QuestsAddTimer(quest, A2Q5OnShownTimer, kShownTimer);
    }
    // Cleared for each kill, so that the timer starts with its first run again.
    d->bFirstTickDone = 0;
    d->bBossKilled = 1;
    d->pBossRoom = event->pUnit ? UnitGetRoom(event->pUnit) : nullptr;
    // Credit is given around the room where the boss fell, and before the missed marks are made.
    // Without a room nobody is credited here.
    if (d->pBossRoom) A2PatternCreditNear(quest, d->pBossRoom, QuestScriptMarkReward);
    QuestScriptMarkMissed(quest, 0);
  }
  // Sent even when the quest is not available.
  QuestsSetClientEvent(game, kClientEventKill);
}

void A2Q5OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (quest->bAvailable && event->nExtra1 == kTown && event->nExtra2 >= kTown) QuestsRemoveEventPlayer(quest, event);
}

void A2Q5OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

// Restores only a quest that was begun: bit 2 gives state 1 with step 2 shown. Finished or closed
// records leave the game at its start.
void A2Q5OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED) || !Has(r, kBitSeen)) return;
  QuestsSetState(quest, 2, nullptr, nullptr, 0);
  QuestsChangeState(quest, 1);
}

// Any of the listed NPCs has news as long as the player's reward is pending, whatever the quest's
// state.
BOOL A2Q5NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (!Has(r, QUEST_FLAG_REWARD_PENDING)) return 0;
  for (i32 npc : kNewsNpcs)
    if (npc == npcClass) return 1;
  return 0;
}

}  // namespace

// No open hook is set here; the quest leaves state 0 through the boss's think.
void A2Q5Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 2;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q5Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A2Q5NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q5OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q5OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A2Q5OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q5OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q5OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q5OnFirstPlayerLoaded;
  quest->pNpcTexts = A2Q5NpcTexts;
}

void A2Q5OnSpecialMonster(KGAMEDATA*, QuestControl*, Unit*) {}

// Called from the boss's think, so it must be cheap to repeat: once step 2 or a later one is
// shown, it returns before touching any record.
void A2Q5OnBossAiTick(KGAMEDATA* game) {
  QuestControl* quest = QuestsGetSystem(game) ? QuestsGetQuest(game, static_cast<i32>(kQuestId)) : nullptr;
  if (!quest || !quest->pData || !quest->bAvailable) return;
  DataOf(quest)->bBossSeen = 1;
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  if (quest->nShownState >= 2) return;
  QuestScriptShow(quest, 2, 0);
  if (quest->nState != 1) return;
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(g, player);
        // This is the bit A2Q5OnFirstPlayerLoaded looks for. Players who are done or have a reward
        // waiting are left alone.
        if (r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING)) QuestScriptSetBit(r, kIndex, kBitSeen);
        return 0;
      },
      nullptr);
}
