// Act 3, quest 3: NPC 253 sets the task; the altar calls its boss to the
// spot, whose death drops the guarded item. Handing it to NPC 255 sends him
// to open the gate and earns two rewards, his ring and NPC 252's mercenary;
// a character is done once it has taken both.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/MonsterUnique.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrHire.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// kQuestId finds the quest's control through QuestsGetQuest, while kIndex selects this quest's
// bits in a player's record. The two numbers differ and are not interchangeable.
constexpr i32 kQuestId = 17, kIndex = 19;
constexpr u32 kNextQuest = 15;
constexpr u8 kDone = 5;
constexpr i32 kGiver = 253, kKeeper = 255, kHirer = 252;
constexpr u16 kTaskText = 571, kHandInText = 587, kRingText = 593, kHireText = 589;
constexpr i32 kBossLevel = 78, kTownLevel = 75;
constexpr i32 kThirdAct = 2;
constexpr i32 kBoss = 407;
// Item codes pack four characters with the first in the lowest byte, so the bytes 0x67, 0x33,
// 0x33, 0x20 read as g33 and a space.
constexpr u32 kItem = 0x20333367;  // "g33 "
constexpr u32 kRing = 0x206E6972;  // "rin "
// These bits live in a player's record, so progress differs from player to player, whereas
// A3Q3Data and nState are shared by the whole game.
constexpr i32 kBitTold = 2, kBitTold2 = 3, kBitDropped = 4, kBitCarried = 5, kBitHanded = 6, kBitHired = 7,
              kBitRing = 8, kBitPickSpeech = 9;
constexpr u16 kUnitEventPickup = 65, kUnitEventRefused = 19;
constexpr u32 kSpawnCheck = 7;
// Indexed by bDifficulty % 3, so difficulty 1 gives a ring of level 35.
constexpr i32 kRingLevels[3] = {21, 35, 75};

// One block per game, allocated zeroed by A3Q3Init: each flag starts off and nGateMode starts at
// 0. Several flags are hand-overs, raised by one callback and lowered by the one that acts on
// them.
struct A3Q3Data {
  u8 bItemDropped;
  u8 bTaskGiven;
  u8 bBossSpawned;
  u8 bAltarOperated;
  u8 bSpawning;
  u8 bTimerPending;
  u8 bWalkRequested;
  u8 bHandedIn;
  i32 nSpotX, nSpotY;
  i32 nGateX, nGateY;
  u8 bSpotKnown;
  i32 nItemCount;
  u32 dwItemLost;
  u32 dwBossId;
  u32 dwGateId;
  i32 nGateMode;
};

// A3Q3OnNpcActivate picks a row by number, so the order matters: rows 0 to 2 serve quest states 1
// to 3, row 3 the carrier, rows 5 and 6 the two open rewards, and row 4 the other cases. The
// number closing a row must equal its count of entries.
const NpcTextSet A3Q3NpcTexts[7] = {
    {{{253, 571, 1}}, 1},
    {{{254, 572, 2}, {255, 573, 2}, {264, 574, 2}, {252, 575, 2}, {253, 576, 2}, {245, 577, 2}, {297, 578, 2}}, 7},
    {{{254, 579, 2}, {255, 580, 2}, {264, 581, 2}, {252, 582, 2}, {253, 583, 2}, {245, 584, 2}, {297, 585, 2}}, 7},
    {{{254, 586, 2}, {255, 587, 1}, {264, 588, 2}, {253, 590, 2}, {245, 591, 2}, {297, 592, 2}}, 6},
    {{{264, 588, 2}, {254, 586, 2}, {245, 591, 2}, {297, 592, 2}}, 4},
    {{{264, 588, 2}, {252, 589, 1}, {254, 586, 2}, {245, 591, 2}, {297, 592, 2}}, 5},
    {{{255, 593, 1}}, 1},
};

A3Q3Data* DataOf(QuestControl* quest) { return static_cast<A3Q3Data*>(quest->pData); }
// Gives null unless the quest system, the quest and its data block all exist. Functions that
// receive only the game go through here, so after a non-null result they can use DataOf without
// another test.
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr;
  return q && q->pData ? q : nullptr;
}
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
bool Carries(QuestControl* quest, Unit* player) { return A3Carries(quest->pGame, player, kItem) != 0; }

// Neither done nor handed in nor rewarded.
bool Untouched(BitBuffer* r) {
  // A null record counts as not untouched, so callers may pass the result of a record lookup
  // directly.
  return r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitHanded) && !Has(r, kBitHired) && !Has(r, kBitRing);
}

// Brings one player's bits up to date with the shared state. The strongest fact wins: holding the
// item, then the item having dropped, then state 2. Bits are only added here, and players who have
// handed in or completed are left alone.
void SyncProgress(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitHanded)) return;
  if (Carries(quest, player)) {
    Mark(r, kBitCarried);
  } else if (DataOf(quest)->bItemDropped) {
    Mark(r, kBitDropped);
    // kBitTold is a fallback for players who never got kBitTold2. Someone who was present in state
    // 2 already has kBitTold2 and gains just kBitDropped.
    if (!Has(r, kBitTold2)) Mark(r, kBitTold);
  } else if (quest->nState == 2) {
    Mark(r, kBitTold2);
  }
}
void SyncAll(QuestControl* quest) { A3ForEveryPlayer(quest, SyncProgress, nullptr); }

// Reached from whichever reward is taken second. Being on tPlayers lets A3Q3OnNpcActivate keep
// offering row 4 to a completed player until the level change handler takes him off.
void Finish(QuestControl* quest, Unit* player, BitBuffer* r) {
  Mark(r, QUEST_FLAG_CHANGED);
  Mark(r, QUEST_FLAG_COMPLETED);
  QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
}

// Chooses one text row for this player and NPC. The tests run from the most advanced progress to
// the least, so an earlier match hides the later ones.
void A3Q3OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 c = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  auto offer = [&](i32 set) { QuestsAddNpcTexts(quest, list, c, set); };
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) offer(4);
    return;
  }
  const bool carries = Carries(quest, event->pPlayer);
  // Both the item and kBitCarried are required, the same pair HandIn checks before it takes the
  // item.
  if (carries && Has(r, kBitCarried) && !Has(r, kBitRing)) return offer(3);
  if (Has(r, kBitHanded)) {
    // With neither reward taken, the keeper gets row 6 and the other NPCs row 5, so the player may
    // collect in either order. Once he has hired, row 6 is used for whichever NPC he speaks to.
    if (c == kKeeper && !Has(r, kBitRing)) return offer(6);
    if (!Has(r, kBitHired)) return offer(5);
    if (!Has(r, kBitRing)) offer(6);
    return;
  }
  if (Has(r, kBitCarried)) return offer(4);
  // Keeps the index below within 0 to 2: state 0 would give -1, and from state 4 on the rows no
  // longer follow the state number.
  if (quest->nState >= 4 || carries || quest->nState == 0) return;
  offer(quest->nState - 1);
}

// Takes the item and spreads the result to the other players, then moves the shared quest to
// kDone. The second part is outside the item check and runs for this message even if nothing was
// taken.
void HandIn(QuestControl* quest, QuestEvent* event, BitBuffer* r) {
  KGAMEDATA* game = quest->pGame;
  A3Q3Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  if (Carries(quest, player) && Has(r, kBitCarried) && !Has(r, kBitRing)) {
    // Only a note for A3Q3OnNpcDeactivate, which turns it into the walk request once the
    // conversation with the keeper ends.
    d->bHandedIn = 1;
    QuestsRemoveItemByCode(game, player, kItem);
    if (d->nItemCount > 0) --d->nItemCount;
    // Set before the loops below, so the player no longer passes Untouched and cannot be marked as
    // having missed the quest.
    Mark(r, kBitHanded);
    const u16 party = PartyGetIdOfUnit(game, player);
    if (party != PARTY_NONE) {
      PartyForEachMember(
          game, party,
          [](KGAMEDATA* g, Unit* member, void*) -> i32 {
            BitBuffer* m = QuestScriptRecord(g, member);
            // Party members share the hand-in only while in the third act and still untouched.
            // This grants them both rewards, since the reward branches ask for kBitHanded or offer
            // their texts because of it.
            if (QuestScriptActOf(member) == kThirdAct && Untouched(m)) Mark(m, kBitHanded);
            return 0;
          },
          nullptr);
    }
    // Must follow the party loop: members credited there fail Untouched and escape the missed
    // flag. A player still holding a copy of the item escapes it too.
    A3ForEveryPlayer(
        quest,
        [](QuestControl* q, Unit* other, void*) {
          BitBuffer* o = RecordOf(q, other);
          if (Untouched(o) && !Carries(q, other)) Mark(o, QUEST_FLAG_MISSED);
        },
        nullptr);
  }
  if (quest->bAvailable) QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  A3Show(quest, 13, 0);
  if (quest->bAvailable && quest->nState != kDone) {
    QuestsChangeState(quest, kDone);
    quest->pfnOpen(quest);
  }
}

// nExtra1 holds the NPC class and nExtra2 the text number, and a branch needs both to match.
// Completed players are turned away first, so a repeated message pays nothing more.
void A3Q3OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED)) return;
  Unit* player = event->pPlayer;
  const i32 c = event->nExtra1;
  const i32 v = event->nExtra2;
  if (c == kKeeper && v == kHandInText) {
    HandIn(quest, event, r);
  } else if (c == kKeeper && v == kRingText) {
    if (!Has(r, kBitHanded) || Has(r, kBitRing)) return;
    // The bit goes in before the ring is given, and the test above reads it, so the same message
    // sent twice yields one ring.
    Mark(r, kBitRing);
    QuestsGiveItem(quest->pGame, player, kRing, kRingLevels[quest->pGame->bDifficulty % 3], 6, 1);
    // The ring and hire branches each look for the other's bit; the second reward taken, in
    // whichever order, completes the quest.
    if (Has(r, kBitHired)) Finish(quest, player, r);
  } else if (c == kGiver && v == kTaskText) {
    QuestsChangeState(quest, 2);
    // Remembers that the task was told, so the display and the players' bits change when the
    // conversation closes rather than in the middle of it.
    DataOf(quest)->bTaskGiven = 1;
  } else if (c == kHirer && v == kHireText) {
    if (Has(r, kBitHired)) return;
    Mark(r, kBitHired);
    NpcGrantMercenary(quest->pGame, player, kHirer);
    if (Has(r, kBitRing)) Finish(quest, player, r);
  }
}

// Carries out what the message handler left pending. Both flags are lowered on use, so closing a
// later conversation does not repeat the step.
void A3Q3OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A3Q3Data* d = DataOf(quest);
  const i32 c = QuestScriptNpcClass(event->pUnit);
  if (c == kGiver && d->bTaskGiven) {
    A3Show(quest, 2, 1);
    d->bTaskGiven = 0;
    // The state is normally 2 here, which is when SyncProgress hands out kBitTold2; after the move
    // to state 3 it no longer does.
    SyncAll(quest);
  } else if (c == kKeeper && d->bHandedIn) {
    d->bHandedIn = 0;
    d->bWalkRequested = 1;
  }
}

void A3Q3OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  // Reaching the boss level before hearing of the task lifts the quest from 0 to 1, the state in
  // which the giver has news and row 0 is offered.
  if (event->nExtra2 == kBossLevel && quest->bAvailable && quest->nState == 0) QuestsChangeState(quest, 1);
  if (event->nExtra1 != kTownLevel) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // State 2 becomes 3 when a player with an open record makes a change with the town in nExtra1,
  // which switches the NPC texts from row 1 to row 2.
  if (quest->nState == 2 && r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_CLOSED)) {
    QuestsChangeState(quest, 3);
    SyncAll(quest);
  } else if (quest->nState == kDone) {
    quest->bActive = 0;
  }
}

void A3Q3OnItemPickup(QuestControl* quest, QuestEvent* event) {
  QuestsDebugMessage(quest->pGame, "ginbinn acquired");
  Unit* item = event->pUnit;
  if (quest->bAvailable && item && item->eType == UNIT_ITEM && ITEMSGetCode(item) == kItem) {
    A3Show(quest, 4, 1);
    BitBuffer* r = RecordOf(quest, event->pPlayer);
    // kBitPickSpeech limits the spoken line to one per player, however often he drops the item and
    // picks it up again.
    if (r && !Has(r, kBitPickSpeech)) {
      Mark(r, kBitPickSpeech);
      SUnitSetEventId(event->pPlayer, kUnitEventPickup, 0);
    }
    QuestsChangeState(quest, 4);
    A3Show(quest, 3, 1);
  }
  // Runs after the state change and for other items as well; SyncProgress looks at what each
  // player holds, not at this event.
  SyncAll(quest);
}

void A3Q3OnLeaveWithItem(QuestControl* quest, QuestEvent* event) {
  if (!event->pUnit || event->pUnit->eType != UNIT_ITEM || ITEMSGetCode(event->pUnit) != kItem) return;
  A3Q3Data* d = DataOf(quest);
  if (d->nItemCount <= 0) {
    QuestsDebugMessage(quest->pGame, "guarded item count already zero");
    return;
  }
  // With a count of 2, the first departure leaves 1 and changes nothing; the second reaches 0 and
  // marks the item lost, provided it had dropped and the quest is not yet done.
  if (--d->nItemCount == 0 && d->bItemDropped && quest->bAvailable && quest->nState < kDone) d->dwItemLost = 1;
}

void A3Q3OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q3Data* d = DataOf(quest);
  if (!Carries(quest, event->pPlayer)) return;
  // The reverse of the loss: a carrier joining at count 0 brings it to 1 and clears dwItemLost.
  if (++d->nItemCount == 1 && d->dwItemLost) d->dwItemLost = 0;
}

// Rebuilds the shared state of a new game from the first player's record and inventory. The item
// in hand outranks kBitHanded, so a carrier resumes at state 4.
void A3Q3OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A3Q3Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const bool carries = Carries(quest, event->pPlayer);
  if (carries) ++d->nItemCount;
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    // Read by ObjInitA3Q3Gate, so the gate already appears in mode 2 for a player who is past it.
    d->nGateMode = 2;
  } else if (carries) {
    A3Show(quest, 4, 0);
    QuestsChangeState(quest, 4);
    SyncAll(quest);
  } else if (Has(r, kBitHanded)) {
    d->nGateMode = 2;
    QuestsChangeState(quest, kDone);
    if (!Has(r, kBitHired)) {
      A3Show(quest, 5, 0);
    } else if (Has(r, kBitRing)) {
      // Both rewards were taken but the completed bit is absent, so it is filled in here and the
      // quest closes for this game.
      Mark(r, QUEST_FLAG_COMPLETED);
      quest->bAvailable = 0;
    } else {
      A3Show(quest, 6, 0);
    }
  } else {
    if (Has(r, kBitCarried)) {
      QuestsChangeState(quest, 3);
      A3Show(quest, 2, 0);
    }
    // Not an else of the test above, so it can override it: a player with kBitCarried and
    // kBitTold2 but no item is set to state 3 and then to 2.
    if (Has(r, kBitDropped) || Has(r, kBitTold2)) {
      QuestsChangeState(quest, 2);
      A3Show(quest, 2, 0);
    } else if (Has(r, kBitTold)) {
      QuestsChangeState(quest, 3);
      A3Show(quest, 1, 0);
    }
  }
}

// The first matching line decides. A player who has hired but not taken the ring gets 6, yet gets
// 4 if he is holding the item, because that test comes earlier.
BOOL A3Q3GetStatus(QuestControl* quest, Unit* player, BitBuffer*, BitBuffer* r, u8* status) {
  const A3Q3Data* d = DataOf(quest);
  if (!QuestScriptBit(r, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED)) *status = 0;
  else if (Has(r, QUEST_FLAG_COMPLETED)) *status = Has(r, QUEST_FLAG_CHANGED) ? 13 : 11;
  else if (Carries(quest, player)) *status = 4;
  else if (d->dwItemLost) *status = quest->pGame->bGameType == 3 ? 8 : 7;
  else if (Has(r, kBitHanded)) *status = !Has(r, kBitHired) ? 5 : !Has(r, kBitRing) ? 6 : 0;
  else if (Has(r, kBitDropped)) *status = d->bItemDropped ? 3 : 2;
  else if (Has(r, kBitTold2)) *status = 2;
  else *status = Has(r, kBitTold) ? 1 : 0;
  return 1;
}

// True only where the NPC has something to offer this player: the task in state 1, the hand-in or
// the ring, or the mercenary.
BOOL A3Q3NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (Has(r, QUEST_FLAG_COMPLETED)) return 0;
  if (npcClass == kGiver) return !Carries(quest, player) && quest->nState == 1 ? 1 : 0;
  if (npcClass == kKeeper) return Carries(quest, player) || (Has(r, kBitHanded) && !Has(r, kBitRing)) ? 1 : 0;
  if (npcClass == kHirer) return Has(r, kBitHanded) && !Has(r, kBitHired) ? 1 : 0;
  return 0;
}

BOOL A3Q3Open(QuestControl* quest) { return A3OpenChain(quest, kDone, 1); }

i32 FrameAfter(KGAMEDATA* game, Unit* object) {
  const ObjectsRecord* row = ObjectGetTxt(object);
  // The frame count is stored in 256ths, so 2560 means 10 frames and game frame 1000 gives 1010.
  // Without a table row the result is the current frame.
  return static_cast<i32>(game->nFrame) + (row ? row->nFrameCnt[1] / 256 : 0);
}

void A3Q3OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  QuestsDebugMessage(quest->pGame, "killed boss for quest");
  A3Q3Data* d = DataOf(quest);
  Unit* boss = event->pUnit;
  if (!d->bBossSpawned || !quest->bAvailable || !boss || boss->eType != UNIT_MONSTER) return;
  if (!MonsterTestTypeFlag(boss, 0xE) && !MonsterIsBoss(DataTablesGetMonStatsRecord(boss->dwClassId), boss)) return;
  // ItemsDropItemByCode is not passed a code, so the unit has to hold it before the call.
  boss->dwDropItemCode = kItem;
  if (!ItemsDropItemByCode(quest->pGame, boss, 2, nullptr, nullptr)) {
    // A failed drop lowers bBossSpawned, so the spawn routines accept another boss once the altar
    // has been operated again. The kill handler stays in place for it.
    d->bBossSpawned = 0;
    return;
  }
  d->bItemDropped = 1;
  SyncAll(quest);
  // Removed only after a successful drop; otherwise a further boss kill could drop a second item.
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
}

bool SpawnBoss(QuestControl* quest, GameRoom* room) {
  A3Q3Data* d = DataOf(quest);
  // Raised for the length of the spawn call. A3Q4OnCarrierCreated reads it through A3Q3Spawning
  // and so does not pick this boss or its minions as the carrier of the other quest's item.
  d->bSpawning = 1;
  // The boss comes at the spot, with its modifiers and minions.
  Unit* boss = room ? MonsterSpawnUnique(quest->pGame, room, nullptr, kBoss, 1, d->nSpotX, d->nSpotY, 0) : nullptr;
  if (boss) {
    // Cleared only on success. After a failed spawn the altar still counts as operated, and
    // ObjInitBossSpot can try again.
    d->bAltarOperated = 0;
    d->bBossSpawned = 1;
    d->dwBossId = boss->dwUnitId;
  }
  d->bSpawning = 0;
  return boss != nullptr;
}

bool PlayerIn(GameRoom* room) {
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_PLAYER) return true;
  return false;
}

// Timer callback armed by the altar. The boss appears only if a player stands in the spot's room
// or one adjacent to it.
i32 A3Q3SpawnCheck(KGAMEDATA* game, QuestControl* quest) {
  A3Q3Data* d = DataOf(quest);
  // Lowered before the early returns, so the altar can arm a new timer whatever the outcome.
  d->bTimerPending = 0;
  if (!d->bSpotKnown || !d->bAltarOperated || d->bBossSpawned || !game->apActs[kThirdAct]) return 1;
  GameRoom* room = DungeonFindRoomInAct(game->apActs[kThirdAct], d->nSpotX, d->nSpotY);
  if (!room) return 1;
  bool near = PlayerIn(room);
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &list, &count);
  for (u32 i = 0; i < count && !near; ++i) near = list[i] && PlayerIn(list[i]);
  if (near && SpawnBoss(quest, room)) quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A3Q3OnMonsterKilled;
  return 1;
}

}  // namespace

// The monster-killed callback is left out on purpose of order: A3Q3SpawnCheck installs it once a
// boss stands. pData comes last, and until it is set Record returns null.
void A3Q3Init(KGAMEDATA* game, QuestControl* quest) {
  quest->pNpcTexts = A3Q3NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->nCompletionState = 4;
  quest->pfnStatus = A3Q3GetStatus;
  quest->pfnNpcNews = A3Q3NpcHasNews;
  quest->pfnOpen = A3Q3Open;
  quest->dwNextQuestId = kNextQuest;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A3Q3OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q3OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q3OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q3OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q3OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q3OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A3Q3OnPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A3Q3OnLeaveWithItem;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q3Data));
}

i32 ObjOperateBossAltar(ObjOperateParams* p) {
  Unit* altar = p ? p->pObject : nullptr;
  // The altar answers only in mode 0. Operating it sets mode 1 below, so a second click during the
  // animation does nothing.
  if (!altar || altar->dwMode != 0) return 0;
  KGAMEDATA* game = p->pGame;
  BitBuffer* r = QuestScriptRecord(game, p->pPlayer);
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, kBitHired) ||
      QuestScriptBit(r, kIndex, kBitRing)) {
    if (p->pPlayer) SUnitSetEventId(p->pPlayer, kUnitEventRefused, 0);
    return 0;
  }
  QuestControl* quest = Record(game);
  if (!quest || !quest->bAvailable) return 0;
  if (quest->nState == 0) quest->nState = 1;
  UnitSetMode(altar, 1);
  // Schedules the altar's event for the end of its mode 1 animation, as worked out by FrameAfter.
  EventAddToUnit(game, altar, 1, FrameAfter(game, altar), 0, 0);
  A3Q3Data* d = DataOf(quest);
  d->bAltarOperated = 1;
  // Allows one pending check at a time; A3Q3SpawnCheck lowers the flag when it runs.
  if (!d->bTimerPending) {
    d->bTimerPending = 1;
    QuestsAddTimer(quest, A3Q3SpawnCheck, kSpawnCheck);
  }
  return 0;
}

void ObjInitBossSpot(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || !quest->bAvailable) {
    if (p->pUnit && p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
    return;
  }
  A3Q3Data* d = DataOf(quest);
  d->bSpotKnown = 1;
  d->nSpotX = p->nX;
  d->nSpotY = p->nY;
  // Covers the altar being operated before the spot was known: A3Q3SpawnCheck gives up without
  // bSpotKnown, so the boss is called from here.
  if (d->bAltarOperated && !d->bBossSpawned) SpawnBoss(quest, p->pRoom);
}

void ObjInitA3Q3Gate(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || !p->pUnit) return;
  A3Q3Data* d = DataOf(quest);
  d->dwGateId = p->pUnit->dwUnitId;
  d->nGateX = p->nX;
  d->nGateY = p->nY;
  // nGateMode outlives the gate object, so a gate set up again after A3Q3OpenGate takes mode 2 at
  // once.
  if (p->pUnit->dwMode != static_cast<u32>(d->nGateMode)) UnitSetMode(p->pUnit, static_cast<u32>(d->nGateMode));
}

// Returns 1 while the walk is wanted. On 0 the outputs are not written, so the caller must test
// the result first.
i32 A3Q3GetGateTarget(KGAMEDATA* game, i32* x, i32* y) {
  QuestControl* quest = Record(game);
  if (!quest || !DataOf(quest)->bWalkRequested) return 0;
  *x = DataOf(quest)->nGateX;
  *y = DataOf(quest)->nGateY;
  return 1;
}

void A3Q3OpenGate(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  A3Q3Data* d = DataOf(quest);
  // Ends the walk request even if the gate cannot be found, so A3Q3GetGateTarget stops sending the
  // walker.
  d->bWalkRequested = 0;
  Unit* gate = SUnitFindUnit(game, UNIT_OBJECT, d->dwGateId);
  if (!gate) return;
  UnitSetMode(gate, 1);
  EventAddToUnit(game, gate, 1, FrameAfter(game, gate) + 1, 0, 0);
  // The live gate is in mode 1 while it opens; the stored mode is already the final one, for a
  // later ObjInitA3Q3Gate.
  d->nGateMode = 2;
}

A3Q3Progress A3Q3GetProgress(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q3Data* d = DataOf(quest);
  return {d->bBossSpawned, d->bItemDropped, d->bWalkRequested, d->dwBossId, d->nItemCount, d->nGateMode};
}

BOOL A3Q3Spawning(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->bSpawning ? 1 : 0;
}
