// Act 4, quest 2: five seals and three seal guardians; when all are done
// the act boss comes at its spot. Its death credits the players, saves the
// characters and, without the expansion, ends the game 95 seconds later;
// with it NPC 367 opens the way on to the fifth act.
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// One A4Q2Data block links the object hooks, the quest events and a single timer function.
// Operated seals, killed guardians and the boss spot all report to TestSeals, which starts the
// spawn phase of A4Q2Timer once its conditions hold. The boss's death then reuses that timer for
// the timed ending, while CreditPlayer and Completed settle the players' records. The NPC handlers
// work from nState before completion and from per-player bits afterwards, with different bits for
// games with and without the expansion. A4Q2Init must run before the hooks can do their work,
// since they look up the quest data.
constexpr i32 kGiver = 367, kSmith = 246;
constexpr i32 kIndex = 26, kWayIndex = 28;
constexpr u32 kQuestId = 23;
constexpr i32 kTown = 103, kSanctum = 108, kNextTown = 109;
constexpr i32 kAct = 3;
constexpr i32 kBoss = 243;
constexpr i32 kFirstSeal = 392, kSeals = 5;
constexpr i32 kGuardianMarker = 131, kTravelObject = 566;
constexpr u16 kTaskText = 681, kGiverEndText = 684, kSmithEndText = 685, kGiverWayText = 20000, kSmithWayText = 20001;
// The end bits and the way bits work in opposite senses: bits 6 and 7 are set on credit and
// cleared once the words are heard, while bits 8 and 9 are set by hearing them.
constexpr i32 kBitTask = 2, kBitAway = 3, kBitAwayAlt = 4, kBitSmithEnd = 6, kBitGiverEnd = 7, kBitSmithWay = 8,
              kBitGiverWay = 9;
// Milliseconds since the boss died: save at 75 s, stop the players at 90 s, close at 95 s.
constexpr u32 kSaveMs = 75000, kEndMs = 90000, kLeaveMs = 95000;
constexpr u32 kSpawnDelay = 10;
constexpr u16 kEventRefused = 19, kEventDone = 75;
constexpr u8 kClientSealsOpen = 12, kClientBossDead = 13;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;
// Where each variant's guardian comes from the seal, and its pack.
constexpr i32 kGuardianOffset[3][2] = {{-12, -52}, {-39, 33}, {32, 16}};
constexpr i32 kGuardianPack[3] = {37, 38, 39};

struct A4Q2Data {
  u8 bNpcTalked;
  u8 bTimerRunning;
  // At most one of bSpawnPhase and bEndPhase is set; A4Q2Timer looks at them to know which job it
  // has.
  u8 bSpawnPhase;
  u8 bEndPhase;
  u8 bEnd95;
  u8 bEnd90;
  u8 bBossSpotKnown;
  u32 dwBossSpot;
  u8 abSeal[kSeals];
  u8 bBossSpawned;
  u8 bSealsDone;
  u8 bBossDead;
  u8 bSaveDone;
  // Has two uses: a count of timer calls in the spawn phase, and the tick count taken at the
  // boss's death in the end phase.
  u32 dwTimerBase;
  // Final marker positions, one per variant; A4Q2OnGuardianObjectEvent finds the variant by
  // comparing them.
  i32 aGuardianPoints[3][2];
  GameRoom* pBossRoom;
  i32 nInitToggle;
  u8 bTravelCreated;
  i32 nGuardianKills;
};

const NpcTextSet A4Q2NpcTexts[6] = {
    {{{kGiver, kTaskText, 0}}, 1},
    {{{kGiver, 682, 2}, {kSmith, 683, 2}}, 2},
    {{{kGiver, kGiverEndText, 0}, {kSmith, kSmithEndText, 0}}, 2},
    {{{kGiver, kGiverEndText, 2}, {kSmith, kSmithEndText, 2}}, 2},
    {{{kGiver, kGiverWayText, 0}, {kSmith, kSmithWayText, 0}}, 2},
    {{{kGiver, kGiverWayText, 2}, {kSmith, kSmithWayText, 2}}, 2},
};

A4Q2Data* DataOf(QuestControl* quest) { return static_cast<A4Q2Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

i32 A4Q2SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

void Show(QuestControl* quest, u8 shown, BOOL notify) {
  quest->nNoticeKind = 0;
  QuestsSetState(quest, shown, A4Q2SendStatus, quest, notify);
}

void SetPlayerProgress(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || Has(r, QUEST_FLAG_COMPLETED)) return 0;
        if (q->nState == 2) QuestScriptSetBit(r, kIndex, kBitTask);
        if (q->nState == 3) QuestScriptSetBit(r, kIndex, q->nShownState == 1 ? kBitAway : kBitAwayAlt);
        return 0;
      },
      quest);
}

bool AllSealsOpen(const A4Q2Data* d) {
  for (u8 s : d->abSeal)
    if (!s) return false;
  return true;
}

i32 A4Q2Timer(KGAMEDATA* game, QuestControl* quest);

void StartSpawnPhase(QuestControl* quest) {
  A4Q2Data* d = DataOf(quest);
  // A running timer is left alone, so repeated calls from TestSeals do not restart the count.
  if (d->bTimerRunning) return;
  d->dwTimerBase = 0;
  d->bSpawnPhase = 1;
  d->bEndPhase = 0;
  d->bTimerRunning = 1;
  QuestsAddTimer(quest, A4Q2Timer, 1);
}

void OpenSeals(QuestControl* quest) {
  A4Q2Data* d = DataOf(quest);
  if (d->bSealsDone) return;
  d->bSealsDone = 1;
  KGAMEDATA* game = quest->pGame;
  QuestsSetClientEvent(game, kClientSealsOpen);
  // Units are collected first and changed after the search has ended, so no mode change happens
  // while the search is still walking the units.
  std::vector<Unit*> fallen;
  SUnitFindByCallback(
      game, UNIT_MONSTER,
      [](KGAMEDATA*, Unit* m, void* c) -> i32 {
        if (static_cast<i32>(m->dwClassId) == kBoss || SUnitIsDead(m) || QuestScriptLevelOf(m) != kSanctum) return 0;
        if (StatsGetUnitStat(m, STATS_ALIGNMENT, 0) == 0) static_cast<std::vector<Unit*>*>(c)->push_back(m);
        return 0;
      },
      &fallen);
  for (Unit* m : fallen) {
    MonsterModeRequest request{};
    MonsterModeFillRequest(&request, 0, m, nullptr, UnitGetX(m), UnitGetY(m));
    MonsterModeSet(game, &request);
  }
}

// The seals and the guardians are all done: the boss may come.
void TestSeals(QuestControl* quest) {
  A4Q2Data* d = DataOf(quest);
  // Seals and guardians may be finished in either order: with five seals open and two kills this
  // returns, and the call made on the third kill goes through.
  if (!AllSealsOpen(d) || d->nGuardianKills != 3) return;
  OpenSeals(quest);
  StartSpawnPhase(quest);
}

bool SpawnBoss(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A4Q2Data* d = DataOf(quest);
  Unit* spot = SUnitFindUnit(game, UNIT_OBJECT, d->dwBossSpot);
  GameRoom* room = spot ? UnitGetRoom(spot) : nullptr;
  if (!room) return false;
  // Tries three spreads in turn; a false result leaves the spawn phase on, so the timer comes back
  // for another attempt.
  for (i32 spread : {-1, 5, 10}) {
    if (Unit* boss = MonsterSpawnAt(game, room, UnitGetX(spot), UnitGetY(spot), kBoss, 1, spread, 0)) {
      boss->dwFlags |= kMarkFlags;
      d->bBossSpawned = 1;
      return true;
    }
  }
  return false;
}

void EndForPlayer(KGAMEDATA* game, Unit* player) {
  PlayerEndInteraction(game, player);
  UnitGetPlayerData(player)->nBusy = 1;
  ClientRecord* client = SUnitGetClient(player);
  // Players credited for the kill are sent to town and get a notice; those without CHANGED get
  // just the record and are not moved here.
  if (!Has(QuestScriptRecord(game, player), QUEST_FLAG_CHANGED)) {
    u8 m[15] = {0x50, static_cast<u8>(kQuestId)};
    if (client) SCmdSendRecord15(client, m);
    return;
  }
  if (client) LevelWarpPlayer(game, player, kTown, 0);
  const u8 notice[6] = {0x5D, static_cast<u8>(kQuestId), 1, 0, 0, 0};
  if (client) SCmdAppendToClient(client, notice, sizeof notice);
}

i32 A4Q2Timer(KGAMEDATA* game, QuestControl* quest) {
  A4Q2Data* d = DataOf(quest);
  if (d->bSpawnPhase) {
    // Counts calls, not time. Calls 1 to 9 only count, the 10th tries to spawn, and if the spot is
    // unknown or the spawn fails, each further call tries again.
    ++d->dwTimerBase;
    if (d->dwTimerBase >= kSpawnDelay && d->bBossSpotKnown && SpawnBoss(quest)) {
      d->bTimerRunning = 0;
      d->bSpawnPhase = 0;
      return 1;
    }
    return 0;
  }
  if (!d->bEndPhase) return 0;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it gives
  // 0x200, which is 512 ms.
  const u32 elapsed = SrvGetTickCount() - d->dwTimerBase;
  if (elapsed >= kLeaveMs && d->bEnd95) {
    d->bTimerRunning = 0;
    d->bEndPhase = 0;
    d->bEnd95 = 0;
    // With the expansion the last two steps only clear their flags and stop the timer, so play
    // goes on.
    if (!game->bExpansion) SrvRemoveOneClientOfGame(game, nullptr);
    return 1;
  }
  if (elapsed >= kEndMs && d->bEnd90) {
    if (!game->bExpansion)
      GameForEachPlayer(
          game,
          [](KGAMEDATA* g, Unit* player, void*) -> i32 {
            EndForPlayer(g, player);
            return 0;
          },
          nullptr);
    d->bEnd90 = 0;
  }
  // bSaveDone makes this a single save although later calls pass the time test too.
  if (elapsed >= kSaveMs && !d->bSaveDone) {
    d->bSaveDone = 1;
    SrvSaveAllCharacters(game);
  }
  return 0;
}

void CreditPlayer(QuestControl* quest, Unit* player, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QUESTRECORDClearQuestProgress(r, kIndex);
  KGAMEDATA* game = quest->pGame;
  // With the expansion neither the end words nor the progression are set here; the NPCs then go by
  // the way bits.
  if (game->bExpansion) return;
  QuestScriptSetBit(r, kIndex, kBitSmithEnd);
  QuestScriptSetBit(r, kIndex, kBitGiverEnd);
  if (ClientRecord* client = SUnitGetClient(player)) ClientRaiseProgression(client, 4, game->bDifficulty);
}

void Completed(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(game, player);
        // Runs after the credits, so a record still without COMPLETED belongs to a player who
        // missed the kill. One with COMPLETED but no CHANGED gets neither the missed mark nor the
        // message below.
        if (r && !Has(r, QUEST_FLAG_COMPLETED)) {
          QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
          QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        }
        if (!Has(r, QUEST_FLAG_CHANGED)) return 0;
        const u8 m[6] = {0x5D, static_cast<u8>(kQuestId), 2, 0, 0, 0};
        if (ClientRecord* client = SUnitGetClient(player)) SCmdAppendToClient(client, m, sizeof m);
        SUnitSetEventId(player, kEventDone, 0);
        return 0;
      },
      nullptr);
}

void A4Q2OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A4Q2Data* d = DataOf(quest);
  Unit* monster = event->pUnit;
  if (!monster) return;
  if (static_cast<i32>(monster->dwClassId) != kBoss) {
    // A kill event for a class other than the boss counts as a guardian, so this handler relies on
    // being called for no other monsters.
    ++d->nGuardianKills;
    if (d->nGuardianKills == 3) TestSeals(quest);
    return;
  }
  if (!game->bExpansion) QuestsSetClientEvent(game, kClientBossDead);
  // Set ahead of the room and availability tests, so A4Q2BossDead reports the death even when
  // nobody is credited.
  d->bBossDead = 1;
  d->pBossRoom = UnitGetRoom(monster);
  if (!d->pBossRoom) return;
  // The spawn phase gives up bTimerRunning when the boss appears, which leaves the timer free for
  // the ending.
  if (event->pPlayer && !d->bTimerRunning) {
    d->bSpawnPhase = 0;
    d->bEndPhase = 1;
    d->bEnd95 = 1;
    d->bEnd90 = 1;
    d->bSaveDone = 0;
    d->bTimerRunning = 1;
    d->dwTimerBase = SrvGetTickCount();
    QuestsAddTimer(quest, A4Q2Timer, 1);
  }
  // A quest that is not available still gets the timed ending above, but no credit or notices.
  if (!quest->bAvailable) return;
  Show(quest, 13, 1);
  A2PatternCreditNear(quest, d->pBossRoom, CreditPlayer);
  Completed(quest);
}

void A4Q2OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A4Q2Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra1 == kGiver) {
    if (event->nExtra2 == kTaskText) {
      d->bNpcTalked = 1;
      QuestsChangeState(quest, 2);
      SetPlayerProgress(quest);
      QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    } else if (event->nExtra2 == kGiverEndText) {
      QuestScriptClearBit(r, kIndex, kBitGiverEnd);
    } else if (event->nExtra2 == kGiverWayText && game->bExpansion) {
      QuestScriptSetBit(PlayerGetQuestFlags(game, event->pPlayer), kIndex, kBitGiverWay);
      // Keeps it to one travel object per game. The flag is set only after the object exists, so
      // if no free spot was found, a later message for these words can try again.
      if (!d->bTravelCreated && event->pUnit) {
        i32 x = UnitGetX(event->pUnit) + 5, y = UnitGetY(event->pUnit);
        GameRoom* room = nullptr;
        QuestsFindFreeSpot(UnitGetRoom(event->pUnit), &x, &y, 2, 0x400, &room, QUESTS_RING_LIMIT);
        if (room) {
          if (Unit* way = SUnitCreate(game, UNIT_OBJECT, kTravelObject, x, y, room, SUNIT_CREATE_PLACE, 1, 0)) {
            d->bTravelCreated = 1;
            way->dwFlags |= kMarkFlags;
          }
        }
      }
    }
  } else if (event->nExtra1 == kSmith) {
    if (event->nExtra2 == kSmithEndText) QuestScriptClearBit(r, kIndex, kBitSmithEnd);
    else if (event->nExtra2 == kSmithWayText) QuestScriptSetBit(r, kIndex, kBitSmithWay);
  }
}

void A4Q2OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  auto add = [&](i32 set) { QuestsAddNpcTexts(quest, list, npc, set); };
  if (!game->bExpansion) {
    // After the credit both bits are set. The giver offers set 2; hearing it clears bit 7, and
    // from then on the giver offers set 3 while the smith's bit 6 is still set. With both clear,
    // neither set is offered.
    if ((Has(r, kBitGiverEnd) && npc == kGiver) || (Has(r, kBitSmithEnd) && npc == kSmith)) add(2);
    else if ((Has(r, kBitGiverEnd) && npc == kSmith) || (Has(r, kBitSmithEnd) && npc == kGiver)) add(3);
  }
  if (!Has(r, QUEST_FLAG_COMPLETED)) {
    if (quest->nState >= 4 && !Has(r, QUEST_FLAG_CHANGED)) return;
    // Indexed by nState: 1 offers the task and 2 its follow-up texts; the other states have no
    // set.
    static constexpr i32 kByState[5] = {-1, 0, 1, -1, -1};
    if (quest->bAvailable && quest->nState != 0 && quest->nState < 5 && kByState[quest->nState] >= 0)
      add(kByState[quest->nState]);
    return;
  }
  if (!game->bExpansion) return;
  // The giver's way words come first as set 4, with set 5 for the smith; once they are heard the
  // two swap, and when both bits are set nothing more is offered.
  if (!Has(r, kBitGiverWay)) {
    if (npc == kGiver) add(4);
    if (npc == kSmith) add(5);
  } else if (!Has(r, kBitSmithWay)) {
    if (npc == kSmith) add(4);
    if (npc == kGiver) add(5);
  }
}

void A4Q2OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A4Q2Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !d->bNpcTalked) return;
  Show(quest, 1, 1);
  d->bNpcTalked = 0;
}

void A4Q2OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  const bool leftTown = event->nExtra1 == kTown && quest->nState == 2 && r && !Has(r, QUEST_FLAG_COMPLETED);
  // Entering the sanctum moves an available quest on even if the task was not taken, so state 1
  // can go straight to 3; leaving town counts in state 2 only.
  const bool enteredSanctum = event->nExtra2 == kSanctum && quest->bAvailable;
  if (!leftTown && !enteredSanctum) return;
  if (quest->nState < 3) QuestsChangeState(quest, 3);
  // Show must precede SetPlayerProgress, which reads nShownState: 1 writes kBitAway, and a shown
  // state still at 0 would write kBitAwayAlt.
  if (quest->nShownState == 0) Show(quest, 1, enteredSanctum ? 1 : 0);
  SetPlayerProgress(quest);
}

// The travel object is made anew in each game, so a player who heard of the way but has not used
// it must hear of it again: clearing the bit brings set 4 back, and its message creates the
// object.
void ForgetWayWord(QuestControl* quest, Unit* player) {
  BitBuffer* r = RecordOf(quest, player);
  if (quest->pGame->bExpansion && Has(r, kBitGiverWay) && !QuestScriptBit(r, kWayIndex, QUEST_FLAG_COMPLETED))
    QuestScriptClearBit(r, kIndex, kBitGiverWay);
}

void A4Q2OnPlayerLoaded(QuestControl* quest, QuestEvent* event) { ForgetWayWord(quest, event->pPlayer); }

void A4Q2OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  ForgetWayWord(quest, event->pPlayer);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) return;
  QuestScriptRestoreProgress(quest, r);
}

BOOL A4Q2HasNpcTalk(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  const bool expansion = quest->pGame->bExpansion != 0;
  const bool done = Has(r, QUEST_FLAG_COMPLETED);
  if (npcClass == kGiver) {
    if (!done && !Has(r, QUEST_FLAG_CLOSED) && quest->nState == 1) return 1;
    // Without the expansion a set bit means words are waiting; with it a clear bit does.
    if (!expansion) return done && Has(r, kBitGiverEnd) ? 1 : 0;
    return done && !Has(r, kBitGiverWay) ? 1 : 0;
  }
  if (npcClass == kSmith) {
    if (!expansion) return done && Has(r, kBitSmithEnd) ? 1 : 0;
    return done && !Has(r, kBitSmithWay) ? 1 : 0;
  }
  return 0;
}

BOOL A4Q2OpenNext(QuestControl* quest) {
  // Only the waiting state 0 moves, so opening the quest again does not set back one that is under
  // way.
  if (quest->nState == 0 && quest->bAvailable) QuestsChangeState(quest, 1);
  return 1;
}

i32 SealClass(Unit* object) {
  const i32 c = static_cast<i32>(object->dwClassId);
  // Classes 392 to 396 map to 0 to 4, for example 394 to 2; other classes give -1.
  return c >= kFirstSeal && c < kFirstSeal + kSeals ? c - kFirstSeal : -1;
}

i32 OperateSeal(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode != 0) return 0;
  // Leaving mode 0 makes a second operation of the same seal return above.
  QuestScriptSetObjectMode(o, 1);
  // The delay is the frame count divided by 128, so a stored 2560 gives 20. The event is scheduled
  // even when the quest is not found.
  if (const ObjectsRecord* row = ObjectGetTxt(o)) ObjectsScheduleEvent(p->pGame, o, 1, row->nFrameCnt[1] >> 7);
  QuestControl* quest = QuestOf(p->pGame);
  if (!quest) return 0;
  const i32 seal = SealClass(o);
  if (seal >= 0) DataOf(quest)->abSeal[seal] = 1;
  TestSeals(quest);
  return 0;
}

i32 OperateSealSpawn(ObjOperateParams* p, i32 variant) {
  Unit* o = p->pObject;
  QuestControl* quest = QuestOf(p->pGame);
  // Tested here as well as in OperateSeal, since a used seal would otherwise place another marker.
  if (o->dwMode != 0) return 0;
  if (quest) {
    A4Q2Data* d = DataOf(quest);
    // A seal at (200, 300) with variant 1 gives the point (161, 333).
    i32 x = UnitGetX(o) + kGuardianOffset[variant][0], y = UnitGetY(o) + kGuardianOffset[variant][1];
    GameRoom* holder = nullptr;
    if (GameRoom* room = UnitGetRoom(o)) {
      // The offset point may lie in another room than the seal; if no room is found there, the
      // search starts from the seal's own.
      holder = p->pGame->apActs[kAct] ? DungeonFindRoomInAct(p->pGame->apActs[kAct], x, y) : nullptr;
      if (!holder) holder = room;
      GameRoom* spot = nullptr;
      QuestsFindFreeSpot(holder, &x, &y, 3, 0x3F11, &spot, QUESTS_RING_LIMIT);
      // Stored after QuestsFindFreeSpot has had its chance to move x and y, because the marker is
      // later recognised by an exact match with these values.
      d->aGuardianPoints[variant][0] = x;
      d->aGuardianPoints[variant][1] = y;
      if (spot && SUnitCreate(p->pGame, UNIT_OBJECT, kGuardianMarker, x, y, spot, SUNIT_CREATE_PLACE, 0, 0))
        DungeonSetRoomUnTileAllowed(spot, 0);
    }
  }
  return OperateSeal(p);
}

}  // namespace

void A4Q2Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kQuestId;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A4Q2Data));
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A4Q2HasNpcTalk;
  quest->pfnOpen = A4Q2OpenNext;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A4Q2OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A4Q2OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A4Q2OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A4Q2OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A4Q2OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A4Q2OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A4Q2OnPlayerLoaded;
  quest->pNpcTexts = A4Q2NpcTexts;
}

i32 A4Q2OnOperateSeal(ObjOperateParams* params) { return OperateSeal(params); }
i32 A4Q2OnOperateSealSpawn1(ObjOperateParams* params) { return OperateSealSpawn(params, 0); }
i32 A4Q2OnOperateSealSpawn2(ObjOperateParams* params) { return OperateSealSpawn(params, 1); }
i32 A4Q2OnOperateSealSpawn3(ObjOperateParams* params) { return OperateSealSpawn(params, 2); }

void A4Q2OnGuardianObjectEvent(KGAMEDATA* game, Unit* object) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object) return;
  A4Q2Data* d = DataOf(quest);
  const i32 x = UnitGetX(object), y = UnitGetY(object);
  for (i32 i = 0; i < 3; ++i) {
    if (d->aGuardianPoints[i][0] != x || d->aGuardianPoints[i][1] != y) continue;
    // If the pack cannot be placed, event 7 is scheduled with a delay of 10 rather than giving up;
    // the boss depends on the guardians' kills being counted.
    if (!QuestsSpawnPackAt(game, object, x, y, 2, kGuardianPack[i])) ObjectsScheduleEvent(game, object, 7, 10);
    return;
  }
}

void ObjInitA4Q2BossSpot(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  A4Q2Data* d = DataOf(quest);
  // Once the boss has come, a newly set up spot no longer replaces the stored one.
  if (!d->bBossSpawned) {
    d->bBossSpotKnown = 1;
    d->dwBossSpot = params->pUnit->dwUnitId;
  }
  TestSeals(quest);
}

void ObjInitA4Q2None(ObjInitParams*) {}

void ObjInitA4Q2Toggle(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) return;
  A4Q2Data* d = DataOf(quest);
  // The zeroed block lets the first object take mode 1; that leaves the toggle at 2, so later
  // objects take mode 2.
  if (d->nInitToggle != 2) {
    d->nInitToggle = 2;
    UnitSetMode(params->pUnit, 1);
  } else {
    UnitSetMode(params->pUnit, 2);
  }
}

i32 A4Q2OnOperateActFivePortal(ObjOperateParams* p) {
  KGAMEDATA* game = p->pGame;
  Unit* player = p->pPlayer;
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!game->bExpansion || !r) return 0;
  if (!Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_CHANGED)) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  if (QuestScriptActOf(player) != kAct) return 0;
  if (!QuestScriptBit(r, kWayIndex, QUEST_FLAG_COMPLETED)) {
    // Recorded before the client and busy checks, so ForgetWayWord keeps the giver's bit even if
    // the travel below does not happen.
    QuestScriptSetBit(r, kWayIndex, QUEST_FLAG_COMPLETED);
    QuestScriptSetBit(r, kWayIndex, QUEST_FLAG_CHANGED);
  }
  ClientRecord* client = SUnitGetClient(player);
  if (!client || PlayerIsBusy(player)) return 0;
  SUnitClearInteractTarget(player);
  UnitGetPlayerData(player)->nBusy = 1;
  const u8 notice[6] = {0x5D, static_cast<u8>(kQuestId), 2, 0, 0, 0};
  SCmdAppendToClient(client, notice, sizeof notice);
  SCmdSendQuestByte(client, 5);
  PlrMsgTravelToLevel(game, player, kNextTown, 5);
  QuestsSendQuestInfo(game, player);
  u16 field = 0;
  if (WaypointRecord* wp = PlayerGetWaypointFlags(game, player); wp && WaypointGetIndexFromLevel(kNextTown, &field))
    WaypointActivate(wp, field);
  return 0;
}

BOOL A4Q2SealsDone(KGAMEDATA* game) {
  QuestControl* q = QuestOf(game);
  return q && DataOf(q)->bSealsDone ? 1 : 0;
}

BOOL A4Q2BossDead(KGAMEDATA* game) {
  QuestControl* q = QuestOf(game);
  return q && DataOf(q)->bBossDead ? 1 : 0;
}

BOOL A4Q2IsBossDefeated(KGAMEDATA* game) {
  if (!game || game->bExpansion) return 0;
  QuestControl* q = QuestOf(game);
  // A game without this quest's data counts as defeated, while a game with the expansion has
  // already answered 0 above.
  return !q || DataOf(q)->bBossDead ? 1 : 0;
}
