// Act 5, quest 1: NPC 511 sends the players after the first boss; those
// near its death take their reward from him. A quest object places a second
// copy of NPC 511 once a game.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "Corbel/Src/LogManager.h"

namespace {

// Takes the quest from the giver's task through the boss's death to the reward talk. Event
// handlers move the shared state and the players' record bits, and the first player loaded
// restores the state from those bits. The reward closes in two steps: the talk marks it as heard,
// then A5Q1OnRewardGiven completes it. The extra NPC and the preset list come in through separate
// calls that meet in HandList. A5Q1Init has to run first, as it allocates the data they share.
constexpr i32 kGiver = 511, kGreeter = 513;
constexpr i32 kIndex = 35;
constexpr u32 kQuestId = 31, kNextQuest = 32;
constexpr i32 kTown = 109, kFirstField = 110, kLastField = 112;
constexpr u16 kTaskText = 20077, kRewardText = 20090;
constexpr i32 kBitTask = 2, kBitAway = 3, kBitAwayAlt = 4, kBitRewardHeard = 5;
constexpr u16 kUnitEventDone = 80;
constexpr u8 kClientBossDead = 15;
constexpr u16 kBossUnique = 42;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;

struct A5Q1Data {
  void* pPresetList;
  GameRoom* pBossRoom;
  // This and bRewardSpeechGiven pass word from A5Q1OnNpcMessage to A5Q1OnNpcDeactivate, which
  // changes the shown state when the talk closes and then clears them.
  u8 bSpeechGiven;
  u32 dwNpcId;
  u8 bNpcSpawned;
  u8 bRewardSpeechGiven;
  u8 bListHanded;
};

// A5Q1OnNpcActivate uses set nState - 1, so the order of the sets is fixed: state 3 reads set 2,
// texts 20084 to 20089. A player with a pending, unheard reward gets set 3 in any state. The last
// number of a set must match its count of entries.
const NpcTextSet A5Q1NpcTexts[5] = {
    {{{511, 20077, 0}}, 1},
    {{{511, 20078, 2}, {520, 20079, 2}, {512, 20080, 2}, {513, 20081, 2}, {514, 20082, 2}, {515, 20083, 2}}, 6},
    {{{511, 20084, 2}, {520, 20085, 2}, {512, 20086, 2}, {513, 20087, 2}, {514, 20088, 2}, {515, 20089, 2}}, 6},
    {{{511, 20090, 0}, {520, 20091, 2}, {512, 20092, 2}, {513, 20093, 2}, {514, 20094, 2}, {515, 20095, 2}}, 6},
    {{{511, 20090, 2}, {520, 20091, 2}, {512, 20092, 2}, {513, 20093, 2}, {514, 20094, 2}, {515, 20095, 2}}, 6},
};

A5Q1Data* DataOf(QuestControl* quest) { return static_cast<A5Q1Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

i32 A5Q1SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

void Show(QuestControl* quest, u8 shown) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, A5Q1SendStatus, quest, 1);
}

// The player's own flags go before the shared state, so the order of the tests matters: a credited
// player gets 3 until the reward talk and 4 after it, even if the quest is no longer available.
// Only when no flag decides does he get nShownState.
BOOL A5Q1GetStatus(QuestControl* quest, Unit*, BitBuffer*, BitBuffer* r, u8* out) {
  if (Has(r, QUEST_FLAG_REWARD_PENDING) || Has(r, QUEST_FLAG_CHANGED)) *out = Has(r, kBitRewardHeard) ? 4 : 3;
  else if (!quest->bAvailable || Has(r, QUEST_FLAG_COMPLETED)) *out = 0;
  else if (Has(r, QUEST_FLAG_MISSED)) *out = 12;
  else if (quest->nState > 4) *out = 0;
  else *out = quest->nShownState;
  return 1;
}

BOOL A5Q1NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kGiver) return 0;
  if (Has(r, QUEST_FLAG_REWARD_PENDING) && !Has(r, kBitRewardHeard)) return 1;
  return quest->bAvailable && quest->nState == 1 && Open(r) ? 1 : 0;
}

// The framework opens the act's first quest at the game's start.
BOOL A5Q1Open(QuestControl* quest) {
  // While the quest is available and short of state 5 it returns 1 and holds the next one back;
  // only state 0 is moved.
  if (quest->nState != 5 && quest->bAvailable) {
    if (quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

void A5Q1OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    // Once the text is heard nothing more is added, though the reward stays pending until
    // A5Q1OnRewardGiven runs.
    if (!Has(r, kBitRewardHeard)) QuestsAddNpcTexts(quest, list, npc, 3);
    return;
  }
  if (Has(r, QUEST_FLAG_COMPLETED) || !quest->bAvailable) return;
  if (quest->nState >= 4 && !Has(r, QUEST_FLAG_CHANGED)) return;
  if (quest->nState >= 1 && quest->nState <= 5) QuestsAddNpcTexts(quest, list, npc, quest->nState - 1);
}

void A5Q1OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  A5Q1Data* d = DataOf(quest);
  if (event->nExtra2 == kTaskText) {
    d->bSpeechGiven = 1;
    QuestsChangeState(quest, 2);
    QuestScriptSyncProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 != kRewardText || !Has(r, QUEST_FLAG_REWARD_PENDING)) return;
  d->bRewardSpeechGiven = 1;
  QUESTRECORDClearQuestProgress(r, kIndex);
  // Set after the clearing, so that the clearing cannot take the heard bit away again.
  QuestScriptSetBit(r, kIndex, kBitRewardHeard);
  if (Has(r, QUEST_FLAG_CHANGED) && quest->nState != 5) {
    // State 5 has to come first, because only then does A5Q1Open go past an available quest to the
    // next one.
    QuestsChangeState(quest, 5);
    A5Q1Open(quest);
    Show(quest, 13);
  }
  QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
}

void A5Q1OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kGiver) return;
  A5Q1Data* d = DataOf(quest);
  if (d->bSpeechGiven) {
    Show(quest, 1);
    d->bSpeechGiven = 0;
  }
  if (d->bRewardSpeechGiven) {
    Show(quest, 4);
    d->bRewardSpeechGiven = 0;
  }
}

void A5Q1OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  const i32 entered = event->nExtra2;
  // Entering levels 110 to 112 moves the quest on even from state 1, without the talk. Going from
  // 109 to 110 in state 2 changes it to 3 here, and the state test further down then ends the
  // call.
  if (entered >= kFirstField && entered <= kLastField && quest->bAvailable && (quest->nState == 1 || quest->nState == 2)) {
    QuestsChangeState(quest, 3);
    QuestScriptSyncProgress(quest);
  }
  if (event->nExtra1 != kTown) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (quest->nState != 2 || !r || !Open(r)) return;
  QuestsChangeState(quest, 3);
  if (quest->nShownState == 0) Show(quest, 1);
  QuestScriptSyncProgress(quest);
}

void CreditAtTheKill(QuestControl*, Unit*, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
}

void A5Q1OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  GameRoom* room = event->pUnit ? UnitGetRoom(event->pUnit) : nullptr;
  if (!quest->bAvailable || !room) return;
  KGAMEDATA* game = quest->pGame;
  DataOf(quest)->pBossRoom = room;
  // Crediting must come before the loop below, which marks each player who is still open and lacks
  // CHANGED as missed. In the other order, the players near the kill would be marked too.
  A2PatternCreditNear(quest, room, CreditAtTheKill);
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(g, player);
        if (!r || !Open(r) || Has(r, QUEST_FLAG_CHANGED)) return 0;
        QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
        QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        return 0;
      },
      nullptr);
  QuestScriptUnitEvent(quest, kUnitEventDone);
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  QuestsSetClientEvent(game, kClientBossDead);
  // Raises the shown state only: 0 to 2 become 3, while 4 or 13 stays.
  if (quest->nShownState < 3) Show(quest, 3);
}

void A5Q1OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A5Q1OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  // The tests run from the furthest progress back to the earliest, since several bits can be set
  // together: with bits 2 and 3 both set the quest resumes in state 3, not 2.
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED) || Has(r, QUEST_FLAG_REWARD_PENDING)) {
    QuestsSetState(quest, 5, nullptr, nullptr, 0);
  } else if (Has(r, kBitAwayAlt)) {
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (Has(r, kBitAway)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (Has(r, kBitTask)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  } else if (QuestScriptGreeted(quest->pGame, event->pPlayer, kGreeter) && quest->bAvailable && quest->nState == 0) {
    // With no progress recorded, the quest opens here only if NPC 513 has already greeted the
    // player.
    QuestsChangeState(quest, 1);
  }
}

// The spawned copy of NPC 511 takes the preset list once.
void HandList(KGAMEDATA* game, A5Q1Data* d) {
  // The list and the NPC can come in either order, so both callers try, and the one that comes
  // second gets past this test.
  if (!d->bNpcSpawned || !d->pPresetList || d->bListHanded) return;
  // The NPC is kept by id and looked up again here, so a unit that is gone ends the call.
  if (!SUnitFindUnit(game, UNIT_MONSTER, d->dwNpcId)) return;
  d->bListHanded = 1;
}

}  // namespace

void A5Q1Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kNextQuest;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q1Data));
  quest->pfnStatus = A5Q1GetStatus;
  quest->pfnNpcNews = A5Q1NpcHasNews;
  quest->pfnOpen = A5Q1Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q1OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q1OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q1OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A5Q1OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q1OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q1OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q1OnFirstPlayerLoaded;
  quest->pNpcTexts = A5Q1NpcTexts;
}

// Finishes what the reward talk began by putting COMPLETED in place of REWARD_PENDING. A record
// with CLOSED set is marked even when the game lacks the quest.
void A5Q1OnRewardGiven(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!r) return;
  // The dealings may run in a game whose quests lack the record: nothing is marked then.
  if (!Has(r, QUEST_FLAG_CLOSED) && !QuestOf(game)) {
    LogPrintf("[quests] reward of quest 31 without its record: nothing marked");
    return;
  }
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
}

void A5Q1OnPresetList(KGAMEDATA* game, Unit* object, i32 value) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object || value == 0) return;
  A5Q1Data* d = DataOf(quest);
  d->pPresetList = object;
  HandList(game, d);
}

void ObjInitQuestNpcSpot(ObjInitParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  // bNpcSpawned is set only after a successful spawn, so if no free spot or no unit is found,
  // another spot object can still try.
  if (!quest || DataOf(quest)->bNpcSpawned || !params->pRoom) return;
  A5Q1Data* d = DataOf(quest);
  i32 x = params->nX, y = params->nY;
  GameRoom* room = nullptr;
  QuestsFindFreeSpot(params->pRoom, &x, &y, 2, 0x100, &room, QUESTS_RING_LIMIT);
  if (!room) return;
  Unit* npc = MonsterSpawnAt(game, room, x, y, kGiver, 1, 5, 0);
  if (!npc) return;
  d->bNpcSpawned = 1;
  d->dwNpcId = npc->dwUnitId;
  npc->dwFlags |= kMarkFlags;
  HandList(game, d);
}

void ObjInitQuestNpcSpotEmpty(ObjInitParams*) {}

void A5Q1OnBossAiTick(KGAMEDATA* game, Unit* monster) {
  QuestControl* quest = QuestOf(game);
  // The shown state is tested first, so once Show has raised it to 2, later ticks end here without
  // looking at the monster.
  if (!quest || !monster || !quest->bAvailable || quest->nShownState >= 2) return;
  if (MonsterGetUniqueIndex(monster) == kBossUnique) Show(quest, 2);
}

i32 DataTablesGetSuperUniqueByHcIdx(i32 hcIdx) {
  // Valid indices run from 0 to NUM_SUPERUNIQUE_HCIDX - 1. Others give -1 without touching the
  // table, so callers must check for -1 before using the result as an index.
  if (hcIdx < 0 || hcIdx >= NUM_SUPERUNIQUE_HCIDX) return -1;
  return sgtDataTables.awSuperUniqueByHcIdx[hcIdx];
}
