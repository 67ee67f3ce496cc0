// Act 3, quest 1: NPC 254 asks for the tome, which its container drops. The
// game's first hand-in completes the quest for every character in the act
// and pays them; later hand-ins complete it for the one who hands in.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Calls that look up or announce the quest take the id 15; calls that read or write its flags take
// the index 17.
constexpr i32 kQuestId = 15, kIndex = 17;
constexpr u32 kNextQuest = 19;
constexpr u8 kDone = 5;
constexpr i32 kAsker = 254;
constexpr u16 kTaskText = 549, kHandInText = 564;
constexpr i32 kTownLevel = 75, kTomeLevel = 79;
constexpr u32 kTome = 0x20626262;  // "bbb "
constexpr i32 kBitTold = 2, kBitContainerKnown = 3;
constexpr i32 kRewardStat = 4, kRewardAmount = 5;
constexpr u16 kUnitEventHandIn = 67, kUnitEventRefused = 19;
// Acts are counted from zero, so 2 is the third.
constexpr i32 kThirdAct = 2;

// Everything starts at zero except bFirstHandInOpen. bTomeExists stays 1 once set, which lets a
// tome count of zero after a drop be told apart from a tome that never came out.
struct A3Q1Data {
  u8 bFirstHandInOpen;
  u8 bContainerOpened;
  u8 bTomeExists;
  u8 bPartyHasTome;
  u8 bTomeLost;
  i32 nTomeCount;
  u8 bSpeechPending;
  u32 dwHandingPlayer;
  u32 dwContainerId;
  i32 nContainerMode;
  QuestPlayerList tHolders;
};

// The position in this table is the set number. Sets 0 to 2 go with states 1 to 3, set 3 with a
// player who carries the tome, set 4 with one who has completed the quest. Texts 549 and 564 are
// the two that A3Q1OnNpcMessage acts on, so they must agree with kTaskText and kHandInText.
const NpcTextSet A3Q1NpcTexts[5] = {
    {{{254, 549, 1}}, 1},
    {{{254, 550, 2}, {255, 551, 2}, {264, 552, 2}, {252, 553, 2}, {253, 554, 2}, {245, 555, 2}, {297, 556, 2}}, 7},
    {{{254, 557, 2}, {255, 558, 2}, {264, 559, 2}, {252, 560, 2}, {253, 561, 2}, {245, 562, 2}, {297, 563, 2}}, 7},
    {{{254, 564, 1}, {255, 565, 2}, {264, 566, 2}, {252, 567, 2}, {253, 568, 2}, {245, 569, 2}, {297, 570, 2}}, 7},
    {{{245, 569, 2}, {297, 570, 2}}, 2},
};

A3Q1Data* DataOf(QuestControl* quest) { return static_cast<A3Q1Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr;
  return q && q->pData ? q : nullptr;
}
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// A pending reward counts as settled too, so neither GrantInAct nor CloseOthers touches a player
// who is still owed one.
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
bool Carries(QuestControl* quest, Unit* player) { return A3Carries(quest->pGame, player, kTome) != 0; }

// Leaves a mark from which A3Q1OnFirstPlayerLoaded can restore the quest in a later game. It tests
// the quest's state, so callers must change the state first.
void MarkTold(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (r && Open(r) && (quest->nState == 2 || quest->nState == 3)) QuestScriptSetBit(r, kIndex, kBitTold);
}

// A player qualifies with a room, an open record and a place in the third act. The pending bit set
// here is what CollectReward pays on.
void GrantInAct(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || !UnitGetRoom(player) || !Open(r) || QuestScriptActOf(player) != kThirdAct) return;
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestsSendQuestInfo(quest->pGame, player);
}

// Clearing the pending bit limits the payment to one: a second pass finds no bit and returns
// before adding 5 to stat 4.
void CollectReward(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!Has(r, QUEST_FLAG_REWARD_PENDING)) return;
  StatsAddUnitStat(player, kRewardStat, kRewardAmount, 0);
  QuestsSendNotice(player, kQuestId);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
}

// Has to follow GrantInAct, whose players are no longer open by then; run earlier, it would mark
// them as missed too.
void CloseOthers(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (r && Open(r)) QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
}

void A3Q1OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const bool done = Has(r, QUEST_FLAG_COMPLETED), met = Has(r, QUEST_FLAG_CHANGED);
  // A completed record without the changed flag gets no text, even if the player carries a tome.
  if (done && !met) return;
  i32 set = -1;
  // Carrying the tome outranks the quest's state: in state 3 a player with the tome gets set 3,
  // and one without it gets set 3 - 1 = 2.
  if (Carries(quest, event->pPlayer)) {
    set = 3;
  } else if (done) {
    if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  } else if (quest->bAvailable && quest->nState >= 1 && quest->nState <= 3) {
    set = quest->nState - 1;
  }
  if (set >= 0)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

// HandIn installs this handler; A3Q1Init does not. It waits for the player who gave the tome to
// finish with NPC 254, and other players' talks leave bSpeechPending set. Classes 5 and 6 skip the
// unit event but still clear the flag.
void A3Q1OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A3Q1Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kAsker || !d->bSpeechPending || !event->pPlayer ||
      event->pPlayer->dwUnitId != d->dwHandingPlayer)
    return;
  const u32 cls = event->pPlayer->dwClassId;
  if (cls != 5 && cls != 6) SUnitSetEventId(event->pPlayer, kUnitEventHandIn, 0);
  d->bSpeechPending = 0;
}

void HandIn(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A3Q1Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  QuestsRefreshNpc(game, player, event->pUnit);
  if (Carries(quest, player)) {
    QuestsRemoveItemByCode(game, player, kTome);
    // A3Q1OnNpcDeactivate runs later and needs the id to know whose talk it is waiting for.
    d->bSpeechPending = 1;
    d->dwHandingPlayer = player->dwUnitId;
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q1OnNpcDeactivate;
  }
  // The order of the passes matters: the first sets the pending bits, the second pays and clears
  // them, and the third marks whoever is still open. With bFirstHandInOpen at 0, later hand-ins
  // pay nobody.
  if (d->bFirstHandInOpen) {
    A3ForEveryPlayer(quest, GrantInAct, nullptr);
    d->bFirstHandInOpen = 0;
    A3ForEveryPlayer(quest, CollectReward, nullptr);
    A3ForEveryPlayer(quest, CloseOthers, nullptr);
  }
  A3Show(quest, 13, 0);
  QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
  if (Has(RecordOf(quest, player), QUEST_FLAG_CHANGED) && quest->bAvailable) {
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
    // This test ties pfnOpen to the move into state 5, so a repeated hand-in does not open the
    // chain again from here.
    if (quest->nState != kDone) {
      QuestsChangeState(quest, kDone);
      quest->pfnOpen(quest);
    }
  }
}

void A3Q1OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || event->nExtra1 != kAsker) return;
  if (event->nExtra2 == kTaskText) {
    // State 2 has to be set before the MarkTold pass, which marks players only in states 2 and 3.
    QuestsChangeState(quest, 2);
    A3Show(quest, 1, 1);
    A3ForEveryPlayer(quest, MarkTold, nullptr);
    QuestsRefreshNpc(quest->pGame, event->pPlayer, event->pUnit);
  } else if (event->nExtra2 == kHandInText) {
    HandIn(quest, event);
  }
}

void A3Q1OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  // A change with nExtra2 79 and nExtra1 75 in state 0 leads to state 1, and the test for state 2
  // below then ends the call, so the quest moves a single step.
  if (event->nExtra2 == kTomeLevel && quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
  if (event->nExtra1 != kTownLevel) return;
  QuestsRemoveEventPlayer(quest, event);
  if (quest->nState != 2 || Has(RecordOf(quest, event->pPlayer), QUEST_FLAG_COMPLETED)) return;
  if (quest->nShownState != 1) A3Show(quest, 1, 1);
  QuestsChangeState(quest, 3);
  A3ForEveryPlayer(quest, MarkTold, nullptr);
}

void A3Q1OnItemPickup(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable || !event->pPlayer) return;
  QuestsChangeState(quest, 4);
  A3Show(quest, 2, 1);
  QuestsPlayerListAdd(&DataOf(quest)->tHolders, event->pPlayer->dwUnitId);
}

void A3Q1OnItemDrop(QuestControl* quest, QuestEvent* event) {
  // The holder is taken off the list even when the quest is closed; only the state and the log
  // need an available quest.
  if (event->pPlayer) QuestsPlayerListRemove(&DataOf(quest)->tHolders, event->pPlayer->dwUnitId);
  if (!quest->bAvailable) return;
  QuestsChangeState(quest, 3);
  A3Show(quest, 1, 1);
}

void A3Q1OnLeaveWithItem(QuestControl* quest, QuestEvent*) {
  A3Q1Data* d = DataOf(quest);
  // This guard keeps the count from going below zero, and A3Q1GetStatus compares it with exactly
  // 0.
  if (d->nTomeCount <= 0) {
    LogPrintf("[quests] tome count already zero, a tome leaving changes nothing");
    return;
  }
  // The count goes down whatever the other tests say. With two tomes in the game, one leaving
  // makes it 1 and nothing is reported lost.
  if (--d->nTomeCount == 0 && quest->bAvailable && d->bTomeExists && quest->nState < 4) {
    d->bTomeLost = 1;
    A3Show(quest, 8, 1);
  }
}

void A3Q1OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q1Data* d = DataOf(quest);
  if (!Carries(quest, event->pPlayer)) return;
  // Each loaded carrier is counted, but the log changes only when the count rises from 0 to 1
  // after a recorded loss.
  if (++d->nTomeCount == 1 && quest->bAvailable && d->bTomeLost) {
    d->bTomeLost = 0;
    A3Show(quest, 2, 1);
  }
}

// Restores the quest from the first player's record, testing the furthest progress first. A player
// who was told of the task and also carries the tome therefore starts in state 4, not 2.
void A3Q1OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q1Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
  } else if (Carries(quest, event->pPlayer)) {
    A3Show(quest, 2, 0);
    QuestsChangeState(quest, 4);
    ++d->nTomeCount;
    // The tome is already out, so the container is set up in mode 2, in which
    // ObjOperateTomeContainer drops nothing.
    d->nContainerMode = 2;
    d->bTomeExists = 1;
    QuestsPlayerListAdd(&d->tHolders, event->pPlayer->dwUnitId);
  } else if (Has(r, kBitContainerKnown)) {
    QuestsChangeState(quest, 3);
    A3Show(quest, 1, 0);
  } else if (Has(r, kBitTold)) {
    QuestsChangeState(quest, 2);
    A3Show(quest, 1, 0);
  }
}

struct PartyTome {
  QuestControl* quest;
};

// bPartyHasTome is worked out afresh here, and the party is searched only if the player lacks the
// tome. In an available quest up to state 3, the status is 1 unless a tome has existed and none is
// left; then it is 8 in game type 3 and 9 in others.
BOOL A3Q1GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* status) {
  KGAMEDATA* game = quest->pGame;
  A3Q1Data* d = DataOf(quest);
  *status = 0;
  if (!QuestScriptBit(r, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED)) return 1;
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    *status = Has(r, QUEST_FLAG_CHANGED) ? 13 : 11;
    return 1;
  }
  d->bPartyHasTome = Carries(quest, player) ? 1 : 0;
  const u16 party = d->bPartyHasTome ? PARTY_NONE : PartyGetIdOfUnit(game, player);
  if (party != PARTY_NONE) {
    PartyTome pass{quest};
    PartyForEachMember(
        game, party,
        [](KGAMEDATA*, Unit* member, void* c) -> i32 {
          QuestControl* q = static_cast<PartyTome*>(c)->quest;
          if (Carries(q, member)) DataOf(q)->bPartyHasTome = 1;
          return 0;
        },
        &pass);
  }
  if (d->bPartyHasTome) {
    *status = 2;
  } else if (!quest->bAvailable) {
    *status = 0;
  } else if (quest->nState > 3) {
    *status = QuestScriptActOf(player) == kThirdAct && d->nTomeCount != 0 ? 1 : 12;
  } else {
    *status = 1;
    if (d->bTomeExists && d->nTomeCount == 0) *status = game->bGameType == 3 ? 8 : 9;
  }
  return 1;
}

// The task is news only in state 1, while a carried tome is news in any state, matching the order
// in A3Q1OnNpcActivate.
BOOL A3Q1NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (npcClass != kAsker) return 0;
  const bool told = quest->nState == 1 && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_CLOSED);
  return told || Carries(quest, player) ? 1 : 0;
}

BOOL A3Q1Open(QuestControl* quest) { return A3OpenChain(quest, kDone, 0); }

}  // namespace

void A3Q1Init(KGAMEDATA* game, QuestControl* quest) {
  quest->pNpcTexts = A3Q1NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->nCompletionState = 4;
  quest->pfnStatus = A3Q1GetStatus;
  quest->pfnNpcNews = A3Q1NpcHasNews;
  quest->pfnOpen = A3Q1Open;
  quest->dwNextQuestId = kNextQuest;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A3Q1OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_ITEM_DROP] = A3Q1OnItemDrop;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q1OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q1OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q1OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q1OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A3Q1OnPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = QuestsRemovePlayerIfDone;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A3Q1OnLeaveWithItem;
  // Zeroing gives container mode 0 and no tomes. bFirstHandInOpen must start at 1, or the first
  // hand-in would complete the quest for nobody.
  auto* d = static_cast<A3Q1Data*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q1Data)));
  d->bFirstHandInOpen = 1;
  quest->pData = d;
}

// The container's look after a room rebuild: opened for good once the tome
// came out, and always when the quest is closed.
void A3Q1InitTomeContainer(QuestControl* quest, ObjInitParams* p) {
  if (!quest->pData || !p->pUnit) return;
  const u32 mode = quest->bAvailable ? static_cast<u32>(DataOf(quest)->nContainerMode) : 2;
  if (p->pUnit->dwMode != mode) UnitSetMode(p->pUnit, mode);
}

i32 ObjOperateTomeContainer(ObjOperateParams* p) {
  QuestControl* quest = p ? Record(p->pGame) : nullptr;
  Unit* o = p ? p->pObject : nullptr;
  if (!quest || !o || !quest->bAvailable || o->dwMode != 0) return 0;
  if (Has(RecordOf(quest, p->pPlayer), QUEST_FLAG_COMPLETED)) {
    if (p->pPlayer) SUnitSetEventId(p->pPlayer, kUnitEventRefused, 0);
    return 0;
  }
  // The drop call takes no item code, so the code is left on the object first. A failed drop
  // returns before the mode or the counts change, and the container can be tried again.
  o->dwDropItemCode = kTome;
  if (!ItemsDropItemByCode(p->pGame, o, 2, nullptr, nullptr)) return 0;
  A3Q1Data* d = DataOf(quest);
  d->nContainerMode = 2;
  ++d->nTomeCount;
  d->bTomeExists = 1;
  d->bContainerOpened = 1;
  UnitSetMode(o, 2);
  d->dwContainerId = o->dwUnitId;
  if (quest->nState != 3) QuestsChangeState(quest, 3);
  if (quest->nShownState != 1) A3Show(quest, 1, 0);
  return 0;
}

i32 A3Q1GetTomeCount(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest ? DataOf(quest)->nTomeCount : 0;
}
