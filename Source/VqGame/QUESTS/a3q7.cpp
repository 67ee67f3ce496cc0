// Act 3, quest 7: a spot object places the walking monster beside itself;
// the monster walks north of the spot, and on its arrival every player in
// the act is marked and seven or eight objects rise around it. No log entry,
// no texts; once a game.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// The work is split between hooks for the spot object and the walker and one timer, all sharing
// the A3Q7Data block that A3Q7Init hangs on the quest. ObjInitWalkerSpot records the target and
// spawns the walker, A3Q7GetWalkTarget refines that target once and hands it out, and
// A3Q7OnArrival stores the walker's id and starts A3Q7ArrivalTimer, which marks the players and
// places the objects. A3Q7Init has to run first, since the hooks read the block it allocates.
// Player progress is written under flag 32, not under the index kept in the quest.
constexpr i32 kQuestId = 28, kIndex = 32, kIndexField = 16;
constexpr i32 kWalker = 368, kRingObject = 131;
constexpr i32 kSpotOffsetX = 7;
constexpr i32 kThirdAct = 2;
constexpr u16 kWalkMask = 0x3C01, kRingMask = 0x3F11;
constexpr u32 kArrivalDelay = 2;
constexpr u32 kNoMonster = 0xFFFFFFFFu;

struct A3Q7Data {
  u8 bSpotKnown;
  // Stays 1 until the walker has been spawned, or until a first player who already has the quest
  // completed clears it.
  u8 bMonsterPending;
  u8 bTargetAdjusted;
  i32 nTargetX, nTargetY;
  u8 bDone;
  u8 bTimerPending;
  u32 dwMonsterId;
};

// Offsets from the spot target, tried in this order; the first one with a clear line from the
// monster wins.
constexpr i32 kCandidates[5][2] = {{0, -20}, {0, -11}, {2, -11}, {-2, -11}, {0, -8}};
constexpr i32 kRing[8][2] = {{-3, -3}, {-3, 0}, {-3, 3}, {0, -3}, {0, 3}, {3, -3}, {3, 0}, {3, 3}};

A3Q7Data* DataOf(QuestControl* quest) { return static_cast<A3Q7Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) { return QuestScriptQuestWithData(game, kQuestId); }

void A3Q7OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  if (!QuestScriptBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED)) return;
  QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
  // With this cleared before the spot object is set up, ObjInitWalkerSpot spawns no walker.
  DataOf(quest)->bMonsterPending = 0;
}

BOOL A3Q7GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }
BOOL A3Q7NpcHasNews(QuestControl*, i32, Unit*, BitBuffer*, Unit*) { return 0; }

void MarkDone(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = QuestScriptRecord(quest->pGame, player);
  if (r && !QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) && QuestScriptActOf(player) == kThirdAct)
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
}

i32 A3Q7ArrivalTimer(KGAMEDATA* game, QuestControl* quest) {
  A3Q7Data* d = DataOf(quest);
  if (d->bDone) return 1;
  A3ForEveryPlayer(quest, MarkDone, nullptr);
  // Set before the monster is looked up, so a walker that has gone leaves the quest done all the
  // same, just without objects.
  d->bDone = 1;
  d->bTimerPending = 0;
  Unit* monster = d->dwMonsterId != kNoMonster ? SUnitFindUnit(game, UNIT_MONSTER, d->dwMonsterId) : nullptr;
  GameRoom* room = monster ? UnitGetRoom(monster) : nullptr;
  if (!room) return 1;
  SeedRecord* seed = QuestsGetSeed(game);
  SeedStep(seed);
  // The low seed bit picks the first ring entry: 0 tries all eight places, 1 skips (-3, -3) and
  // tries seven. A place with no free spot is left out.
  for (u32 i = SeedGetLow(seed) & 1; i < 8; ++i) {
    i32 x = UnitGetX(monster) + kRing[i][0], y = UnitGetY(monster) + kRing[i][1];
    GameRoom* at = nullptr;
    QuestsFindFreeSpot(room, &x, &y, 3, kRingMask, &at, QUESTS_RING_LIMIT);
    if (at) SUnitCreate(game, UNIT_OBJECT, kRingObject, x, y, at, SUNIT_CREATE_PLACE, 0, 0);
  }
  return 1;
}

}  // namespace

void A3Q7Init(KGAMEDATA* game, QuestControl* quest) {
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q7OnFirstPlayerLoaded;
  quest->pNpcTexts = nullptr;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  // The record keeps the row's old field; the script's bits are flag 32's.
  quest->nFlagIndex = kIndexField;
  quest->pfnStatus = A3Q7GetStatus;
  quest->pfnNpcNews = A3Q7NpcHasNews;
  auto* d = static_cast<A3Q7Data*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q7Data)));
  d->bMonsterPending = 1;
  quest->pData = d;
}

void ObjInitWalkerSpot(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A3Q7Data* d = DataOf(quest);
  if (d->bMonsterPending) {
    d->nTargetX = p->nX + kSpotOffsetX;
    d->nTargetY = p->nY;
    GameRoom* room = p->pRoom ? RoomFindContainingPoint(p->pRoom, d->nTargetX, d->nTargetY) : nullptr;
    // A failed spawn leaves the flag at 1, so a later spot object can try again.
    if (room && MonsterSpawnAt(p->pGame, room, d->nTargetX, d->nTargetY, kWalker, 1, -1, 0)) d->bMonsterPending = 0;
  }
  d->bSpotKnown = 1;
}

BOOL A3Q7GetWalkTarget(KGAMEDATA* game, Unit* monster, i32* x, i32* y) {
  QuestControl* quest = Record(game);
  if (!quest || !DataOf(quest)->bSpotKnown) return 0;
  A3Q7Data* d = DataOf(quest);
  if (!d->bTargetAdjusted) {
    // Set whatever the outcome, so the choice is made once. With a spot object at (100, 200) the
    // target starts as (107, 200); the first candidate is (107, 180), and if none has a clear
    // line, (107, 197) stays.
    d->bTargetAdjusted = 1;
    const i32 sx = d->nTargetX, sy = d->nTargetY;
    d->nTargetY = sy - 3;
    for (const auto& c : kCandidates) {
      if (monster && UnitTestLineToPoint(monster, sx + c[0], sy + c[1], kWalkMask) == 0) {
        d->nTargetX = sx + c[0];
        d->nTargetY = sy + c[1];
        break;
      }
    }
  }
  *x = d->nTargetX;
  *y = d->nTargetY;
  return 1;
}

void A3Q7OnArrival(KGAMEDATA* game, Unit* monster) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  A3Q7Data* d = DataOf(quest);
  if (d->bDone || d->bTimerPending) return;
  d->bTimerPending = 1;
  // The id is kept rather than the pointer, because the monster may be gone when the timer looks
  // it up.
  d->dwMonsterId = monster ? monster->dwUnitId : kNoMonster;
  QuestsAddTimer(quest, A3Q7ArrivalTimer, kArrivalDelay);
}

A3Q7Progress A3Q7GetProgress(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q7Data* d = DataOf(quest);
  return {d->bSpotKnown, d->bMonsterPending, d->bDone, d->nTargetX, d->nTargetY};
}
