// Act 3, quest 4, the head of the act's open chain: the first fitting
// special monster of the act carries the item and drops it at its death.
// NPC 264 exchanges it, NPC 254 takes the exchanged item and later pays
// the reward; NPC 245 comments on both. Party members share the marks.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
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

constexpr i32 kQuestId = 18, kIndex = 20;
// Both are opened by A3Q4Open; 17 is the altar quest's own kQuestId.
constexpr u32 kNextQuest = 16, kAltarQuest = 17;
constexpr i32 kCommenter = 245, kTaker = 254, kExchanger = 264, kHirer = 252;
constexpr u16 kFirstText = 527, kSecondText = 531, kHandInText = 534, kRewardText = 538, kExchangeText = 529;
constexpr i32 kTownLevel = 75;
// The item changes code along the way: the carrier drops kCarried, the exchanger swaps it for
// kExchanged, and the taker removes that and later gives kReward.
constexpr u32 kCarried = 0x2034336A, kExchanged = 0x20343367, kReward = 0x207A7978;  // "j34 " "g34 " "xyz "
constexpr i32 kBitHandedIn = 1, kBitFirst = 2, kBitSecond = 4, kBitRewarded = 5, kBitPickSpeech = 6;
constexpr u16 kUnitEventPickup = 72;

// Shared by the whole game. bCarrierWanted means the item has still to drop, bCarrierPending that
// a monster may be picked, and bCarrierChosen that dwCarrierId is valid. The bUpdate flags wait
// for a conversation to close.
struct A3Q4Data {
  u8 bGesture;
  u8 bCarrierPending;
  u8 bCarrierChosen;
  u32 dwCarrierId;
  u8 bUpdateTaker;
  u8 bUpdateTask;
  u8 bUpdateSecond;
  u8 bUpdateExchanger;
  u8 bCarrierWanted;
  i32 nItemCount;
  u8 bItemDropped;
  u8 bItemLost;
  u32 dwPartyBit;
};

// Rows are chosen by number in A3Q4OnNpcActivate. Rows 0 and 7 hold the same texts for the first
// comment and differ in the commenter's third value: row 0 before kBitFirst is set, row 7 after.
const NpcTextSet A3Q4NpcTexts[8] = {
    {{{245, 527, 1}, {252, 528, 2}}, 2},
    {{{264, 529, 1}}, 1},
    {{{245, 531, 2}, {254, 534, 1}, {297, 530, 2}, {253, 532, 2}, {252, 533, 2}}, 5},
    {{{245, 531, 1}, {253, 532, 2}, {252, 533, 2}}, 3},
    {{{254, 534, 2}, {255, 535, 2}, {253, 536, 2}, {297, 537, 2}}, 4},
    {{{254, 538, 1}, {264, 539, 2}, {245, 540, 2}, {255, 541, 2}}, 4},
    {{{254, 538, 2}, {264, 539, 2}, {245, 540, 2}, {255, 541, 2}, {297, 542, 2}}, 5},
    {{{245, 527, 2}, {252, 528, 2}}, 2},
};

A3Q4Data* DataOf(QuestControl* quest) { return static_cast<A3Q4Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr;
  return q && q->pData ? q : nullptr;
}
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
bool Carries(QuestControl* quest, Unit* player, u32 code) { return A3Carries(quest->pGame, player, code) != 0; }
// Covers both ends of the hand-in: paying the reward clears kBitHandedIn but sets the completed
// flag, so a settled player stays settled.
bool Settled(BitBuffer* r) { return Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitHandedIn); }

// Declared early because A3Q4OnNpcMessage calls it, while its body needs A3Q4OnNpcDeactivate,
// defined further down.
void Install(QuestControl* quest);

// The speaker's party members get the bit the last text gave him.
void ShareWithParty(QuestControl* quest, Unit* speaker, u32 bit) {
  // The member callback captures nothing and is passed no context, so the bit travels through the
  // quest data and must be stored before the loop starts.
  DataOf(quest)->dwPartyBit = bit;
  const u16 party = PartyGetIdOfUnit(quest->pGame, speaker);
  if (party == PARTY_NONE) return;
  PartyForEachMember(
      quest->pGame, party,
      [](KGAMEDATA* game, Unit* member, void*) -> i32 {
        QuestControl* q = Record(game);
        BitBuffer* r = QuestScriptRecord(game, member);
        // Settled members are skipped, so a finished record gains no stray progress bits. Sharing
        // kBitHandedIn lets a member claim the reward himself.
        if (q && r && !Settled(r)) Mark(r, static_cast<i32>(DataOf(q)->dwPartyBit));
        return 0;
      },
      nullptr);
}

void A3Q4OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 c = QuestScriptNpcClass(event->pUnit);
  auto offer = [&](i32 set) { QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), c, set); };
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) offer(6);
    return;
  }
  // After a hand-in the taker offers nothing to players still on the quest until A3Q4ClearGesture
  // lowers the flag.
  if (c == kTaker && DataOf(quest)->bGesture) return;
  if (Has(r, kBitHandedIn)) return offer(5);
  // The commenter has row 3 until his second text has been heard, then falls back to row 2 like
  // the others.
  if (Carries(quest, event->pPlayer, kExchanged)) return offer(c == kCommenter && !Has(r, kBitSecond) ? 3 : 2);
  if (Carries(quest, event->pPlayer, kCarried)) {
    if (c == kCommenter || c == kHirer) return offer(Has(r, kBitFirst) ? 7 : 0);
    offer(1);
  }
}

void A3Q4OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED)) return;
  KGAMEDATA* game = quest->pGame;
  A3Q4Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  const i32 c = event->nExtra1, v = event->nExtra2;
  if (c == kCommenter && v == kFirstText) {
    Mark(r, kBitFirst);
    // Only state 1 advances. If another player has already brought the quest to 3, hearing the
    // first text does not pull it back.
    if (quest->nState == 1) {
      QuestsChangeState(quest, 2);
      d->bUpdateTask = 1;
      // A3Q4Init does not register the deactivate callback, so it is put in place here for
      // bUpdateTask to be acted on when the conversation ends.
      Install(quest);
    }
    QuestsRefreshNpc(game, player, event->pUnit);
    ShareWithParty(quest, player, kBitFirst);
  } else if (c == kCommenter && v == kSecondText) {
    Mark(r, kBitSecond);
    d->bUpdateSecond = 1;
    QuestsRefreshNpc(game, player, event->pUnit);
    ShareWithParty(quest, player, kBitSecond);
  } else if (c == kTaker && v == kHandInText) {
    // Needs the item and no earlier hand-in, so a player already credited through his party does
    // not give up a second one.
    if (!Carries(quest, player, kExchanged) || Has(r, kBitHandedIn)) return;
    QuestsRemoveItemByCode(game, player, kExchanged);
    if (d->nItemCount > 0) --d->nItemCount;
    if (quest->bAvailable && quest->nState != 4) QuestsChangeState(quest, 4);
    Mark(r, kBitHandedIn);
    d->bUpdateTaker = 1;
    Install(quest);
    ShareWithParty(quest, player, kBitHandedIn);
  } else if (c == kTaker && v == kRewardText) {
    if (!Has(r, kBitHandedIn)) return;
    // kBitHandedIn is bit 1, outside the range of the loop below, and so needs its own clearing.
    QuestScriptClearBit(r, kIndex, kBitHandedIn);
    Mark(r, QUEST_FLAG_COMPLETED);
    Mark(r, QUEST_FLAG_CHANGED);
    for (i32 bit = 2; bit <= 11; ++bit) QuestScriptClearBit(r, kIndex, bit);
    // Set after the loop on purpose of order: it is bit 5, and the loop wipes bits 2 to 11.
    Mark(r, kBitRewarded);
    // State 5 has to be set before pfnOpen is called below, because A3Q4Open returns early while
    // the quest is available in another state.
    if (quest->bAvailable) QuestsChangeState(quest, 5);
    QuestsGiveItem(game, player, kReward, 0, 2, 1);
    QuestsSendQuestInfo(game, player);
    QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
    if (Has(r, QUEST_FLAG_CHANGED)) {
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
      quest->pfnOpen(quest);
    }
  } else if (c == kExchanger && v == kExchangeText) {
    if (!Carries(quest, player, kCarried)) return;
    Install(quest);
    QuestsRemoveItemByCode(game, player, kCarried);
    if (d->nItemCount > 0) --d->nItemCount;
    if (QuestsGiveItem(game, player, kExchanged, 0, 2, 1)) {
      // The swap takes one from the count and adds one back, so 1 goes to 0 and returns to 1. The
      // increase and state 3 depend on the new item having been given.
      ++d->nItemCount;
      QuestsChangeState(quest, 3);
      d->bUpdateExchanger = 1;
    }
  }
}

void A3Q4OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A3Q4Data* d = DataOf(quest);
  const i32 c = QuestScriptNpcClass(event->pUnit);
  if (c == kTaker && d->bUpdateTaker) {
    A3Show(quest, 5, 1);
    d->bUpdateTaker = 0;
    // Starts the gesture that A3Q4NpcWantsGesture reports; meanwhile the taker's texts are held
    // back.
    d->bGesture = 1;
  } else if (c == kCommenter) {
    if (d->bUpdateTask) {
      A3Show(quest, 2, 1);
      d->bUpdateTask = 0;
    }
    // Tested apart from the flag above, so if both texts were heard in one conversation both
    // updates run and the later stage, 4, is shown last.
    if (d->bUpdateSecond) {
      A3Show(quest, 4, 1);
      d->bUpdateSecond = 0;
    }
  } else if (c == kExchanger && d->bUpdateExchanger) {
    A3Show(quest, 3, 1);
    d->bUpdateExchanger = 0;
  }
}

// A plain assignment, so calling it from several message branches has no further effect.
void Install(QuestControl* quest) { quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q4OnNpcDeactivate; }

void A3Q4OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 == kTownLevel) QuestsRemoveEventPlayer(quest, event);
}

void A3Q4OnItemPickup(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Players who have handed in or completed can handle the items without moving the shared state.
  if (!r || Settled(r) || !event->pUnit || event->pUnit->eType != UNIT_ITEM) return;
  QuestsDebugMessage(quest->pGame, "something acquired");
  const u32 code = ITEMSGetCode(event->pUnit);
  if (code == kExchanged) {
    QuestsChangeState(quest, 3);
    A3Show(quest, 3, 1);
  } else if (code == kCarried) {
    A3Show(quest, 1, 1);
    QuestsChangeState(quest, 1);
    if (!Has(r, kBitPickSpeech)) {
      Mark(r, kBitPickSpeech);
      SUnitSetEventId(event->pPlayer, kUnitEventPickup, 0);
    }
  }
}

// Tracks items leaving with their holders. From count 2, one departure gives 1 and nothing
// happens; the next gives 0 and, before state 4, marks the item lost and shows stage 6, which
// A3Q4GetStatus turns into 6 or 7.
void A3Q4OnLeaveWithItem(QuestControl* quest, QuestEvent*) {
  A3Q4Data* d = DataOf(quest);
  if (d->nItemCount <= 0) {
    QuestsDebugMessage(quest->pGame, "carried item count already zero");
    return;
  }
  if (--d->nItemCount == 0 && quest->bAvailable && d->bItemDropped && quest->nState < 4) {
    d->bItemLost = 1;
    A3Show(quest, 6, 1);
  }
}

void A3Q4OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q4Data* d = DataOf(quest);
  const bool exchanged = Carries(quest, event->pPlayer, kExchanged);
  // A player may hold both forms of the item, so he can add 0, 1 or 2 to the count.
  const i32 held = (Carries(quest, event->pPlayer, kCarried) ? 1 : 0) + (exchanged ? 1 : 0);
  if (held == 0) return;
  d->nItemCount += held;
  // A returning holder who brings the count from 0 to 1 undoes the loss, and the stage shown
  // follows the form he holds.
  if (d->nItemCount == 1 && quest->bAvailable && d->bItemLost) {
    d->bItemLost = 0;
    A3Show(quest, exchanged ? 3 : 1, 1);
  }
}

// Derives the shared state from the first player. If he is settled or holds either item, the
// carrier search is switched off, so no second item drops; otherwise the flags raised by A3Q4Init
// stand.
void A3Q4OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q4Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Settled(r)) {
    quest->bAvailable = 0;
    d->bCarrierWanted = d->bCarrierPending = 0;
  } else if (Carries(quest, event->pPlayer, kExchanged)) {
    d->bCarrierWanted = d->bCarrierPending = 0;
    QuestsChangeState(quest, 3);
    A3Show(quest, Has(r, kBitSecond) ? 4 : 3, 0);
  } else if (Carries(quest, event->pPlayer, kCarried)) {
    d->bCarrierWanted = d->bCarrierPending = 0;
    // One number serves as both state and shown stage: 2 if the first comment was heard, else 1.
    const u8 s = Has(r, kBitFirst) ? 2 : 1;
    QuestsChangeState(quest, s);
    A3Show(quest, s, 0);
  }
}

// The player's own bits and items come first; the shared nShownState is used only when neither
// says anything. kBitHandedIn is tested before completion, so an unpaid reward reads 5.
BOOL A3Q4GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* status) {
  if (!QuestScriptBit(r, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED)) *status = 0;
  else if (Has(r, kBitHandedIn)) *status = 5;
  else if (Has(r, QUEST_FLAG_COMPLETED)) *status = Has(r, QUEST_FLAG_CHANGED) ? 13 : 11;
  else if (Carries(quest, player, kExchanged)) *status = Has(r, kBitSecond) ? 4 : 3;
  else if (Carries(quest, player, kCarried)) *status = Has(r, kBitFirst) ? 2 : 1;
  else if (!quest->bAvailable) *status = 0;
  else if (quest->nShownState >= 6) *status = quest->pGame->bGameType == 3 ? 6 : 7;
  else *status = quest->nShownState;
  return 1;
}

// Points to the NPC with the next step: the exchanger for the dropped item, the taker for the
// exchanged one, and the commenter while the matching text is unheard.
BOOL A3Q4NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (Settled(r)) return 0;
  if (npcClass == kTaker) return Carries(quest, player, kExchanged);
  if (npcClass == kExchanger) return Carries(quest, player, kCarried);
  if (npcClass == kCommenter)
    return (Carries(quest, player, kCarried) && !Has(r, kBitFirst)) ||
                   (Carries(quest, player, kExchanged) && !Has(r, kBitSecond))
               ? 1
               : 0;
  return 0;
}

// The chain's head passes to both quests it opens.
BOOL A3Q4Open(QuestControl* quest) {
  // While the quest is still running this reports success without opening anything. It passes on
  // once the state is 5 or the quest is unavailable.
  if (quest->bAvailable && quest->nState != 5) return 1;
  QuestControl* parts = QuestsGetQuest(quest->pGame, static_cast<i32>(kNextQuest));
  QuestControl* altar = QuestsGetQuest(quest->pGame, static_cast<i32>(kAltarQuest));
  // Both results are stored before being combined; calling inside the || would skip the altar
  // quest whenever the first call succeeded.
  const BOOL a = parts && parts->pfnOpen ? parts->pfnOpen(parts) : 0;
  const BOOL b = altar && altar->pfnOpen ? altar->pfnOpen(altar) : 0;
  return a || b ? 1 : 0;
}

void A3Q4OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  QuestsDebugMessage(quest->pGame, "killed boss for quest");
  A3Q4Data* d = DataOf(quest);
  Unit* carrier = event->pUnit;
  // Only the unit recorded by A3Q4OnCarrierCreated counts, compared by id, and only while the item
  // is still wanted.
  if (!quest->bAvailable || !d->bCarrierChosen || !d->bCarrierWanted || !carrier ||
      carrier->dwUnitId != d->dwCarrierId)
    return;
  d->bCarrierChosen = 0;
  if (Has(RecordOf(quest, event->pPlayer), QUEST_FLAG_COMPLETED)) return;
  carrier->dwDropItemCode = kCarried;
  if (!ItemsDropItemByCode(quest->pGame, carrier, 2, nullptr, nullptr)) {
    // After a failed drop the search reopens, and the next fitting monster can become the carrier.
    d->bCarrierPending = 1;
    return;
  }
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
  ++d->nItemCount;
  // Ends the search for this game, since A3Q4OnCarrierCreated refuses monsters once the item is no
  // longer wanted.
  d->bCarrierWanted = 0;
  d->bItemDropped = 1;
  // State and display move only from 0, so progress already made is not set back.
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  if (quest->nShownState == 0) A3Show(quest, 1, 1);
}

}  // namespace

// Two callbacks are registered later: the monster-killed one when a carrier is picked and the
// deactivate one through Install.
void A3Q4Init(KGAMEDATA* game, QuestControl* quest) {
  quest->pNpcTexts = A3Q4NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->nCompletionState = 0;
  quest->pfnStatus = A3Q4GetStatus;
  quest->pfnNpcNews = A3Q4NpcHasNews;
  quest->pfnOpen = A3Q4Open;
  quest->dwNextQuestId = kNextQuest;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A3Q4OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q4OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q4OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q4OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q4OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = QuestsRemovePlayerIfDone;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A3Q4OnPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A3Q4OnLeaveWithItem;
  QuestsPlayerListClear(&quest->tPlayers);
  auto* d = static_cast<A3Q4Data*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q4Data)));
  // The block comes zeroed, and both flags must be raised or A3Q4OnCarrierCreated would turn away
  // each monster offered.
  d->bCarrierWanted = 1;
  d->bCarrierPending = 1;
  quest->pData = d;
}

void A3Q4OnCarrierCreated(QuestControl* quest, Unit* monster) {
  if (!quest || !quest->pData || !monster || !quest->bAvailable) return;
  A3Q4Data* d = DataOf(quest);
  // Monsters made during the altar's spawn call are refused, so that boss does not end up with two
  // items to drop.
  if (!d->bCarrierWanted || !d->bCarrierPending || A3Q3Spawning(quest->pGame)) return;
  QuestsNotifySpecialUnit(quest->pGame, monster, kQuestId);
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A3Q4OnMonsterKilled;
  // Pending gives way to chosen, so the first monster accepted keeps the role until it dies or is
  // removed.
  d->bCarrierPending = 0;
  d->bCarrierChosen = 1;
  d->dwCarrierId = monster->dwUnitId;
}

// If the carrier leaves the world alive, the search reopens for another monster. A killed carrier
// has already lost bCarrierChosen in A3Q4OnMonsterKilled, so its later removal changes nothing.
void A3Q4OnCarrierRemoved(QuestControl* quest, Unit* monster) {
  if (!quest || !quest->pData || !monster) return;
  A3Q4Data* d = DataOf(quest);
  if (!d->bCarrierChosen || monster->dwUnitId != d->dwCarrierId) {
    QuestsDebugMessage(quest->pGame, "a unit that is not the carrier left the world");
    return;
  }
  d->bCarrierChosen = 0;
  d->bCarrierPending = 1;
}

BOOL A3Q4NpcWantsGesture(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->bGesture ? 1 : 0;
}

// Also releases the taker's texts, which A3Q4OnNpcActivate withholds while the flag is up.
void A3Q4ClearGesture(KGAMEDATA* game) {
  if (QuestControl* quest = Record(game)) DataOf(quest)->bGesture = 0;
}

// Returns a copy of the values, all zero if the quest has no record. dwCarrierId keeps its last
// value, so it means something only while the chosen flag is set.
A3Q4Carrier A3Q4GetCarrier(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q4Data* d = DataOf(quest);
  return {d->bCarrierPending, d->bCarrierChosen, d->bCarrierWanted, d->dwCarrierId, d->nItemCount};
}
