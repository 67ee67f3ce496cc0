// Act 3, quest 5: up to six special monsters of the act register as the
// way's guardians; the last one's death credits the players near it. The
// first guardians to die drop the fourth part and the box; the joined item
// wielded at the way object (second use) opens the way into level 100.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

#include <cstdlib>

namespace {

// Two numbers for one quest: kQuestId finds the quest record and goes into the closed notice,
// kIndex is the row in the player records and game flags. They must not be swapped.
constexpr i32 kQuestId = 19, kIndex = 21;
constexpr i32 kTomeIndex = 17, kPartsIndex = 18, kPartsQuest = 16;
constexpr u32 kNextQuest = 20;
constexpr u8 kDone = 7, kCompletion = 6;
constexpr i32 kGuardians = 6;
constexpr i32 kIntroNpc = 255, kRewardNpc = 245;
constexpr u16 kIntroText = 594, kRewardText = 626;
constexpr i32 kWayLevel = 82, kTownLevel = 75, kBehindWay = 100, kWayFrom = 101;
constexpr i32 kThirdAct = 2;
constexpr i32 kStriker = 366, kStruckObject = 386;
constexpr i32 kBitTold = 2, kBitGuardians = 3, kBitDeed = 4;
constexpr u16 kUnitEventRefused = 19, kUnitEventCheer = 64;
constexpr u8 kClientEventWay = 10;
constexpr u32 kNoTreasure = 0x20000;
constexpr u32 kFourth = QuestScriptCode("qf1 "), kJoined = QuestScriptCode("qf2 "), kBox = QuestScriptCode("box ");
constexpr u32 kParts[5] = {QuestScriptCode("qey "), QuestScriptCode("qhr "), QuestScriptCode("qbr "), kFourth,
                           kJoined};

// State for the whole game, not for one player. A3Q5Init allocates it zeroed and the code relies
// on that, as no flag or counter gets another starting value.
struct A3Q5Data {
  u32 dwLastKilled;
  u8 bIntroPending;
  u8 bGuardiansExist;
  u32 dwTomeDoneFirst;
  u8 bWayOpen;
  u8 bFourthDropped;
  u8 bBoxDropped;
  u32 adwGuardians[kGuardians];
  u32 dwStrikerSpawned;
  u32 dwStrikerId;
  i32 nGuardians;
  i32 nRemaining;
  i32 nWayUses;
  i32 nFourthNeeded;
  i32 nBoxNeeded;
};

constexpr NpcTextSet Reward(i32 kind) {
  return {{{254, 621, 2}, {255, 622, 2}, {264, 623, 2}, {252, 624, 2}, {253, 625, 2}, {245, 626, kind}, {297, 627, 2}},
          7};
}
// States 1 to 5 use set state - 1, so state 4 reads set 3. Sets 5 and 6 are picked by number in
// A3Q5OnNpcActivate. The number closing a set is its count of entries and must follow when one is
// added.
const NpcTextSet A3Q5NpcTexts[7] = {
    {{{255, 594, 1}}, 1},
    {{{254, 595, 2}, {255, 597, 2}, {264, 599, 2}, {252, 601, 2}, {253, 603, 2}, {245, 605, 2}, {297, 607, 2}}, 7},
    {{{254, 596, 2}, {255, 598, 2}, {264, 600, 2}, {252, 602, 2}, {253, 604, 2}, {245, 606, 2}, {297, 608, 2}}, 7},
    {{{254, 609, 2}, {255, 611, 2}, {264, 612, 2}, {252, 614, 2}, {253, 616, 2}, {245, 618, 2}, {297, 619, 2}}, 7},
    {{{254, 610, 2}, {264, 613, 2}, {252, 615, 2}, {253, 617, 2}, {297, 620, 2}}, 5},
    Reward(1),
    Reward(2),
};

A3Q5Data* DataOf(QuestControl* quest) { return static_cast<A3Q5Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) { return QuestScriptQuestWithData(game, kQuestId); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
bool PartsDone(BitBuffer* r) { return QuestScriptBit(r, kPartsIndex, QUEST_FLAG_COMPLETED) != 0; }
bool InThirdAct(Unit* u) { return QuestScriptActOf(u) == kThirdAct; }
// The game's tome quest was finished before: the later states take the even number.
bool TomeDoneInGame(QuestControl* quest) { return QuestsGetGameFlag(quest->pGame, kTomeIndex, QUEST_FLAG_CHANGED) != 0; }
void RemoveParts(KGAMEDATA* game, Unit* player) {
  for (u32 code : kParts) QuestsRemoveItemByCode(game, player, code);
}

// Copies the game's progress into a player's record, where A3Q5OnFirstPlayerLoaded reads it back.
// States 4 and 5 give no told mark, so SyncAll has to run while the state is still 2 or 3, as it
// does when the intro talk closes.
void SyncProgress(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED)) return;
  if (quest->nState == 2 || quest->nState == 3) Mark(r, kBitTold);
  if (DataOf(quest)->bGuardiansExist) Mark(r, kBitGuardians);
}
void SyncAll(QuestControl* quest) { A3ForEveryPlayer(quest, SyncProgress, nullptr); }

// Chooses what the NPC says by the player's record first and the game's state second. A pending
// reward overrides the state, which is why kBitDeed is tested before the rest.
void A3Q5OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 c = QuestScriptNpcClass(event->pUnit);
  auto offer = [&](i32 set) { QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), c, set); };
  if (Has(r, kBitDeed)) {
    if (!DataOf(quest)->bWayOpen) offer(5);
    return;
  }
  // A player who took the reward in this game is on tPlayers and goes on to set 6; one who
  // completed the quest without that talk gets no text here.
  if (Has(r, QUEST_FLAG_COMPLETED) && !QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) return;
  if (quest->nState >= 6) {
    if (Has(r, QUEST_FLAG_CHANGED)) offer(6);
    return;
  }
  if (!quest->bAvailable || quest->nState == 0) return;
  offer(quest->nState - 1);
}

// Second half of the intro: the text message sets bIntroPending, and closing the talk shows the
// progress. Closing a talk with another NPC leaves the flag waiting. After one full run the
// handler takes itself out of its slot.
void A3Q5OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A3Q5Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kIntroNpc || !d->bIntroPending) return;
  A3Show(quest, 2, 1);
  d->bIntroPending = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  SyncAll(quest);
}

void A3Q5OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED)) return;
  KGAMEDATA* game = quest->pGame;
  Unit* player = event->pPlayer;
  const i32 c = event->nExtra1, v = event->nExtra2;
  if (c == kIntroNpc && v == kIntroText) {
    QuestsChangeState(quest, TomeDoneInGame(quest) ? 2 : 3);
    DataOf(quest)->bIntroPending = 1;
  } else if (c == kRewardNpc && v == kRewardText) {
    if (!Has(r, kBitDeed)) return;
    if (PartsDone(r)) RemoveParts(game, player);
    if (Has(r, QUEST_FLAG_CHANGED) && quest->nState != kDone) {
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
      A3Show(quest, 13, 0);
      QuestsChangeState(quest, kDone);
    }
    // Comes after the state change: at kDone A3Q5Open passes on to the next quest, while in an
    // earlier state, with the quest available, it would just return 1.
    quest->pfnOpen(quest);
    Mark(r, QUEST_FLAG_COMPLETED);
    QuestScriptClearBit(r, kIndex, kBitDeed);
    QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
  } else {
    return;
  }
  QuestsRefreshNpc(game, player, event->pUnit);
}

void A3Q5OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  const i32 from = event->nExtra1, to = event->nExtra2;
  if (to == kWayLevel && quest->bAvailable && quest->nState == 0) {
    quest->nState = 1;
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q5OnNpcDeactivate;
  }
  // The rest applies to a departure from level 75, which ends the talking states: 2 or 3 becomes 4
  // with the tome flag set in the game, otherwise 5.
  if (from != kTownLevel) return;
  QuestsRemoveEventPlayer(quest, event);
  if (quest->nState != 2 && quest->nState != 3) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitDeed)) return;
  if (quest->nShownState < 3) A3Show(quest, 2, 0);
  QuestsChangeState(quest, TomeDoneInGame(quest) ? 4 : 5);
  SyncAll(quest);
}

// ---- the last guardian's credit ----

struct Credit {
  GameRoom* guardianRoom;
};

// A player whose parts row is completed needs no reward talk and completes at once; the others get
// kBitDeed. Both get QUEST_FLAG_CHANGED, by which CreditParty and CheerKillers recognise who was
// credited.
void Credited(BitBuffer* r) {
  Mark(r, PartsDone(r) ? QUEST_FLAG_COMPLETED : kBitDeed);
  Mark(r, QUEST_FLAG_CHANGED);
}

bool Near(GameRoom* playerRoom, GameRoom* guardianRoom) {
  if (playerRoom == guardianRoom) return true;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(playerRoom, &list, &count);
  for (u32 i = 0; i < count; ++i)
    if (list[i] == guardianRoom) return true;
  return false;
}

void CreditNear(QuestControl* quest, Unit* player, void* context) {
  auto* c = static_cast<Credit*>(context);
  BitBuffer* r = RecordOf(quest, player);
  GameRoom* room = UnitGetRoom(player);
  if (!r || !room || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitDeed) || !InThirdAct(player)) return;
  if (!c->guardianRoom || !Near(room, c->guardianRoom)) return;
  Credited(r);
}

// Spreads the credit from credited players to their party, without the nearness test but within
// the act. The deed and completed tests make a second visit to the same party harmless.
void CreditParty(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!Has(r, QUEST_FLAG_CHANGED)) return;
  const u16 party = PartyGetIdOfUnit(quest->pGame, player);
  if (party == PARTY_NONE) return;
  PartyForEachMember(
      quest->pGame, party,
      [](KGAMEDATA* game, Unit* member, void*) -> i32 {
        BitBuffer* m = QuestScriptRecord(game, member);
        if (m && InThirdAct(member) && !Has(m, QUEST_FLAG_COMPLETED) && !Has(m, kBitDeed)) Credited(m);
        return 0;
      },
      nullptr);
}

void CloseOthers(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitDeed)) return;
  Mark(r, QUEST_FLAG_MISSED);
  QuestsSendClosed(player, kQuestId, 0);
}

void CheerKillers(QuestControl* quest, Unit* player, void*) {
  if (Has(RecordOf(quest, player), QUEST_FLAG_CHANGED)) SUnitSetEventId(player, kUnitEventCheer, 0);
}

// ---- the guardians' drops ----

void CountNeeds(QuestControl* quest, Unit* player, void*) {
  A3Q5Data* d = DataOf(quest);
  // The joined item stands in for the fourth part. With three players in the act, all with the
  // parts row open, one carrying qf2 and none a box, the counts come to 2 and 3.
  if (!InThirdAct(player)) return;
  KGAMEDATA* game = quest->pGame;
  if (!PartsDone(RecordOf(quest, player)) && !A3Carries(game, player, kFourth) && !A3Carries(game, player, kJoined))
    ++d->nFourthNeeded;
  if (!A3Carries(game, player, kBox)) ++d->nBoxNeeded;
}

// The code travels in the guardian's dwDropItemCode, as ItemsDropItemByCode is passed none, so it
// has to be set before the loop. The result counts successful drops and may be below count.
i32 DropEach(KGAMEDATA* game, Unit* guardian, u32 code, i32 quality, i32 count) {
  guardian->dwDropItemCode = code;
  i32 dropped = 0;
  for (i32 i = 0; i < count; ++i)
    if (ItemsDropItemByCode(game, guardian, quality, nullptr, nullptr)) ++dropped;
  return dropped;
}

// One kind a death: the fourth part has its turn first, the box at a later death. The needs are
// counted afresh, so what players picked up between two deaths is taken into account.
void Drops(QuestControl* quest, Unit* guardian) {
  A3Q5Data* d = DataOf(quest);
  if (d->bFourthDropped && d->bBoxDropped) return;
  d->nFourthNeeded = d->nBoxNeeded = 0;
  A3ForEveryPlayer(quest, CountNeeds, nullptr);
  if (!d->bFourthDropped) {
    const i32 n = DropEach(quest->pGame, guardian, kFourth, 7, d->nFourthNeeded);
    if (n > 0) {
      d->bFourthDropped = 1;
      A3Q2OnFourthPartsDropped(quest->pGame, n);
    }
  } else {
    d->bBoxDropped = 1;
    DropEach(quest->pGame, guardian, kBox, 2, d->nBoxNeeded);
  }
}

// Drops come before the availability test, so guardians still give them in a game where the credit
// is closed. The striker leaves earlier: it is no guardian and must not lower nRemaining.
void A3Q5OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  QuestsDebugMessage(quest->pGame, "killed boss for quest");
  Unit* u = event->pUnit;
  if (!u) return;
  if (u->dwClassId == static_cast<u32>(kStriker)) {
    u->dwFlags |= kNoTreasure;
    return;
  }
  A3Q5Data* d = DataOf(quest);
  Drops(quest, u);
  if (!quest->bAvailable) return;
  // Keeps the count from going below 0 when a monster dies with none registered or after the last
  // one was counted.
  if (d->nRemaining <= 0) {
    QuestsDebugMessage(quest->pGame, "no guardian left to count");
    return;
  }
  if (--d->nRemaining != 0) return;
  d->dwLastKilled = u->dwUnitId;
  quest->nNoticeKind = 0;
  if (d->bWayOpen) {
    QuestsChangeState(quest, kDone);
    A3Show(quest, 13, 1);
  } else {
    QuestsChangeState(quest, kCompletion);
    A3Show(quest, 4, 1);
  }
  // The passes build on one another: near players, then their parties, then the notice to those
  // left out, then the cheer. Closing earlier would mark party members as missed before they could
  // be credited.
  Credit c{UnitGetRoom(u)};
  A3ForEveryPlayer(quest, CreditNear, &c);
  A3ForEveryPlayer(quest, CreditParty, nullptr);
  A3ForEveryPlayer(quest, CloseOthers, nullptr);
  A3ForEveryPlayer(quest, CheerKillers, nullptr);
  QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
}

// The first player's record sets up the whole game. A player with the quest completed or the deed
// done closes it: bAvailable at 0 stops the registration of guardians, the start at level 82 and
// new credit.
void A3Q5OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q5Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (PartsDone(r)) d->bWayOpen = 1;
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitDeed)) {
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
    quest->bAvailable = 0;
    return;
  }
  d->dwTomeDoneFirst = QuestScriptBit(r, kTomeIndex, QUEST_FLAG_COMPLETED) ? 1 : 0;
  // The guardian mark is tested first, as a record can hold both marks. Both marks with the tome
  // quest completed give shown 3 and state 4; the told mark alone without the tome gives shown 2
  // and state 3.
  if (Has(r, kBitGuardians)) {
    A3Show(quest, 3, 0);
    QuestsChangeState(quest, d->dwTomeDoneFirst ? 4 : 5);
  } else if (Has(r, kBitTold)) {
    A3Show(quest, 2, 0);
    QuestsChangeState(quest, d->dwTomeDoneFirst ? 2 : 3);
  }
}

BOOL A3Q5NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (Has(r, QUEST_FLAG_COMPLETED)) return 0;
  if (npcClass == kIntroNpc) return quest->nState == 1 ? 1 : 0;
  if (npcClass == kRewardNpc) return Has(r, kBitDeed) && !DataOf(quest)->bWayOpen ? 1 : 0;
  return 0;
}

// Answers 1 while this quest is itself still open. Once it is done or unavailable the call goes on
// to quest 20 and that quest's answer is returned; a missing next quest gives 0.
BOOL A3Q5Open(QuestControl* quest) {
  if (quest->nState != kDone && quest->bAvailable) return 1;
  QuestControl* next = QuestsGetQuest(quest->pGame, static_cast<i32>(kNextQuest));
  return next && next->pfnOpen ? next->pfnOpen(next) : 0;
}

// ---- the way ----

// The striker's blow: the nearest object of the struck class around it
// starts its first mode.
void StrikeNearbyObject(Unit* striker) {
  GameRoom* room = UnitGetRoom(striker);
  if (!room) return;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &list, &count);
  Unit* best = nullptr;
  i32 bestDistance = 0;
  auto look = [&](GameRoom* r) {
    for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext) {
      if (u->eType != UNIT_OBJECT || u->dwClassId != static_cast<u32>(kStruckObject) || u->dwMode != 0) continue;
      // Sum of both axis distances: 3 across and 4 down count as 7. On a tie the object found
      // first stays.
      const i32 dist = std::abs(UnitGetX(u) - UnitGetX(striker)) + std::abs(UnitGetY(u) - UnitGetY(striker));
      if (!best || dist < bestDistance) {
        best = u;
        bestDistance = dist;
      }
    }
  };
  look(room);
  for (u32 i = 0; i < count; ++i)
    if (list[i] && list[i] != room) look(list[i]);
  if (best) QuestScriptSetObjectMode(best, 1);
}

void SetMonsterMode(KGAMEDATA* game, Unit* monster, u32 mode) {
  MonsterModeRequest request{};
  MonsterModeFillRequest(&request, mode, monster, nullptr, 0, 0);
  MonsterModeSet(game, &request);
}

// What the opening means for a party member. One with the parts row done merely loses leftover
// parts, in whatever act; others must be in the third act to get the row. A member with the deed
// is completed here and needs no talk with NPC 245.
void PartyWayUsed(KGAMEDATA* game, Unit* member) {
  BitBuffer* r = QuestScriptRecord(game, member);
  if (!r) return;
  if (PartsDone(r)) {
    RemoveParts(game, member);
    return;
  }
  if (!InThirdAct(member)) return;
  QuestScriptSetBit(r, kPartsIndex, QUEST_FLAG_COMPLETED);
  QuestScriptSetBit(r, kPartsIndex, QUEST_FLAG_CHANGED);
  if (!PlrTradeIsInteractingWithPlayer(game, member, 1)) RemoveParts(game, member);
  if (Has(r, kBitDeed) && !Has(r, QUEST_FLAG_COMPLETED)) Mark(r, QUEST_FLAG_COMPLETED);
}

bool WieldsJoined(Unit* player) {
  Unit* item = player && player->pInventory ? INVENTORYGetWieldItem(player->pInventory) : nullptr;
  return item && ITEMSGetCode(item) == kJoined;
}

}  // namespace

// Leaves the NPC_DEACTIVATE slot alone: A3Q5OnChangeLevel fills it when the quest starts. pData
// must be in place before a handler runs, since they use DataOf without a null test.
void A3Q5Init(KGAMEDATA* game, QuestControl* quest) {
  quest->pNpcTexts = A3Q5NpcTexts;
  quest->bActive = 1;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A3Q5OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q5OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q5OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q5OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q5OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = QuestsRemovePlayerIfDone;
  quest->pfnOpen = A3Q5Open;
  quest->dwNextQuestId = kNextQuest;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->pfnNpcNews = A3Q5NpcHasNews;
  quest->nCompletionState = kCompletion;
  quest->pfnStatus = nullptr;
  QuestsPlayerListClear(&quest->tPlayers);
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q5Data));
}

// Adds a guardian and moves the quest to state 4 or 5, even when nobody was told of it yet. The
// existence flag is set before the limit and duplicate tests, and SyncAll carries it into the
// player records.
void A3Q5OnGuardianCreated(KGAMEDATA* game, Unit* monster) {
  QuestControl* quest = Record(game);
  if (!quest || !monster || !quest->bAvailable) return;
  A3Q5Data* d = DataOf(quest);
  d->bGuardiansExist = 1;
  // adwGuardians has six places; without this test a seventh id would be written past its end.
  if (d->nGuardians >= kGuardians) {
    QuestsDebugMessage(game, "a seventh guardian is not counted");
    return;
  }
  // A unit reported twice must not count twice, or nRemaining would stand above the number of
  // deaths to come.
  for (i32 i = 0; i < d->nGuardians; ++i)
    if (d->adwGuardians[i] == monster->dwUnitId) return;
  d->adwGuardians[d->nGuardians++] = monster->dwUnitId;
  d->nRemaining = d->nGuardians;
  // Read before QuestsChangeState below: afterwards the state is 4 or 5 and the choice would come
  // out as 3 regardless.
  const u8 shown = quest->nState > 1 ? 3 : 1;
  if (quest->nShownState != shown) A3Show(quest, shown, 1);
  QuestsChangeState(quest, TomeDoneInGame(quest) ? 4 : 5);
  SyncAll(quest);
}

// Returns 1 just while the way is closed and neither the level left nor the player's present level
// is 101. An open way, level 101 or a missing record gives 0.
i32 A3Q5WayAllows(KGAMEDATA* game, Unit* player, i32 levelLeft, i32) {
  QuestControl* quest = Record(game);
  if (!quest || DataOf(quest)->bWayOpen) return 0;
  return levelLeft == kWayFrom || QuestScriptLevelOf(player) == kWayFrom ? 0 : 1;
}

BOOL A3Q5IsWayClosed(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return !quest || !DataOf(quest)->bWayOpen ? 1 : 0;
}

// Tests in order: the object must still be in mode 0, the joined item must be wielded, and the use
// must be the second. A use without the item raises the refusal event and is not counted; nWayUses
// is shared by all players.
i32 ObjOperateWayObject(ObjOperateParams* p) {
  Unit* object = p ? p->pObject : nullptr;
  Unit* player = p ? p->pPlayer : nullptr;
  if (!object || !player || object->dwMode != 0) return 0;
  KGAMEDATA* game = p->pGame;
  if (!WieldsJoined(player)) {
    SUnitSetEventId(player, kUnitEventRefused, 0);
    return 0;
  }
  QuestControl* quest = Record(game);
  if (!quest) {
    QuestsDebugMessage(game, "the way object has no quest record");
    return 0;
  }
  A3Q5Data* d = DataOf(quest);
  if (++d->nWayUses < 2) return 0;
  BitBuffer* r = QuestScriptRecord(game, player);
  QuestScriptSetBit(r, kPartsIndex, QUEST_FLAG_COMPLETED);
  QuestScriptSetBit(r, kPartsIndex, QUEST_FLAG_CHANGED);
  QuestsRemoveItemByCode(game, player, kJoined);
  // With the guardians already dead, opening the way settles the quest without the reward talk.
  // Without the deed, the parts row marked above lets Credited complete the quest directly later.
  if (Has(r, kBitDeed) && !Has(r, QUEST_FLAG_COMPLETED)) Mark(r, QUEST_FLAG_COMPLETED);
  // The striker is kept by id and looked up again, as the unit may be gone by now; the way opens
  // without it too.
  if (Unit* striker = d->dwStrikerSpawned ? SUnitFindUnit(game, UNIT_MONSTER, d->dwStrikerId) : nullptr) {
    SetMonsterMode(game, striker, 0);
    StrikeNearbyObject(striker);
  }
  UnitSetMode(object, 1);
  const ObjectsRecord* row = ObjectGetTxt(object);
  // The event falls due when mode 1 has run its frames. The stored count is shifted down by 8
  // bits, so 5120 gives 20 frames; a missing row gives the present frame.
  EventAddToUnit(game, object, 1, game->nFrame + (row ? row->nFrameCnt[1] >> 8 : 0), 0, 0);
  d->bWayOpen = 1;
  QuestsSetClientEvent(game, kClientEventWay);
  quest->pfnOpen(quest);
  const u16 party = PartyGetIdOfUnit(game, player);
  if (party != PARTY_NONE)
    PartyForEachMember(
        game, party,
        [](KGAMEDATA* g, Unit* member, void*) -> i32 {
          PartyWayUsed(g, member);
          return 0;
        },
        nullptr);
  return 0;
}

// An object created after the opening goes straight to mode 2, which also makes
// ObjOperateWayObject turn it away, since that wants mode 0.
void ObjInitWayObject(ObjInitParams* p) {
  if (p->pUnit && !A3Q5IsWayClosed(p->pGame) && p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
}

// Spawns the striker at the object's place, once a game. The flag is set after a successful spawn,
// so a failure leaves the next object init to try again.
void ObjInitWayGuardian(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || !p->pUnit) return;
  A3Q5Data* d = DataOf(quest);
  if (d->bWayOpen && p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
  if (d->dwStrikerSpawned) return;
  Unit* striker = MonsterSpawnAt(p->pGame, p->pRoom, p->nX, p->nY, kStriker, 1, -1, 0);
  if (!striker) return;
  striker->dwFlags |= kNoTreasure;
  d->dwStrikerId = striker->dwUnitId;
  d->dwStrikerSpawned = 1;
}

A3Q5Progress A3Q5GetProgress(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q5Data* d = DataOf(quest);
  return {d->bWayOpen, d->bFourthDropped, d->bBoxDropped, d->nGuardians, d->nRemaining, d->nWayUses,
          d->dwStrikerSpawned ? d->dwStrikerId : 0};
}

// Quest bosses below level 108 register through the unique-spawn hook.
void QuestsTimerHook(KGAMEDATA* game, Unit* unit) { QuestsUniqueSpawnHook(game, unit); }
