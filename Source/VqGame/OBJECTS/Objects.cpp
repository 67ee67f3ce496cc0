/*
 * Sets a world object up when it is made and cleans up after it when it goes. ObjectsInit resets
 * the unit, then runs the function that the row's nInitFn picks from ObjectInitTable, handing it
 * the game, room, row and seed in an ObjInitParams. Those functions choose the starting mode, fill
 * nObjectCode1 and schedule timed events through ObjectsScheduleEvent. Their draws share one seed
 * held in the game's ObjRgnRecord, so an added, dropped or moved roll shifts the results of later
 * objects. ObjectsFree gives back the overhead message, the owner record and the events.
 */
#include "VqGame/OBJECTS/Objects.h"

#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// What a data row gets wrong is told once per class and kind, never fatal.
enum LogKind { kLogClass, kLogMode, kLogInitFn, kLogShrines, kLogKinds };

// One bit per class and kind: class 573 uses word 17, bit 29. The table is thread_local, so
// threads need no lock but each may log the same message once. The mask keeps a negative or too
// large class inside the table.
void LogOnce(LogKind kind, i32 objectClass, const char* what) {
  static thread_local u32 logged[kLogKinds][1024 / 32] = {};
  const u32 bit = static_cast<u32>(objectClass) & 1023u;
  u32& word = logged[kind][bit >> 5];
  if (word & (1u << (bit & 31))) return;
  word |= 1u << (bit & 31);
  LogPrintf("object class %d: %s", objectClass, what);
}

// Valid for object units only, because uTypeData points to another type for other units, as in
// MonsterSetPresetRecord.
ObjectData* Data(Unit* unit) { return static_cast<ObjectData*>(unit->uTypeData); }

void SetMode(Unit* unit, u32 mode) { UnitSetMode(unit, mode); }

// The frame count is held in 256ths, and the extra 1 puts the event one frame later: 5120 gives 20
// + 1 = 21.
i32 ModeOneEnd(const ObjectsRecord* row) { return row->nFrameCnt[1] / 256 + 1; }

void Stamp(ObjInitParams* p) {
  if (p->pRoom) UnitSetFootprint(p->pUnit, p->pRoom, p->nX, p->nY);
}

i32 LevelOf(ObjInitParams* p) { return DungeonGetLevelId(p->pRoom); }

void Remap(i32* s) {
  if (*s == 5) *s = 3;
  else if (*s == 4) *s = 2;
  else if (*s == 16) *s = 18;
}

// ---- init rows ----

void ObjInitShrine(ObjInitParams* p) {
  const i32 level = LevelOf(p);
  // nParm[0] selects the pool: 1 draws from effect class 2, 2 from class 3, and any other non-zero
  // value from class 4 nine times in ten and from class 1 otherwise. Zero draws from the whole
  // table.
  const i32 parm0 = p->pRow->nParm[0];
  i32 s = 0;
  if (parm0 == 1) {
    s = ObjectsPickShrine(2, p->pGame, level, p->pRoom);
  } else if (parm0 == 2) {
    s = ObjectsPickShrine(3, p->pGame, level, p->pRoom);
  } else if (parm0 != 0) {
    s = ObjectsPickShrine(SeedRoll(p->pSeed, 10) != 0 ? 4 : 1, p->pGame, level, p->pRoom);
  } else {
    // Row 0 is not drawn here. After eight tries the last row stands even if its nLevelMin is
    // above the level, so a low level still gets a shrine.
    const i32 n = DataTablesGetShrinesCount();
    for (i32 i = 0; i < 8; ++i) {
      s = 1 + static_cast<i32>(SeedRoll(p->pSeed, n - 1));
      if (s < n && level >= DataTablesGetShrinesRecord(s)->nLevelMin) break;
    }
  }
  if (s <= 0 || s >= DataTablesGetShrinesCount()) {
    // No shrine rows to pick from.
    LogOnce(kLogShrines, p->pUnit->dwClassId, "no shrine to choose, it gives none");
    Data(p->pUnit)->nObjectCode1 = 0;
    return;
  }
  // The swap has to come before both stores, so that nObjectCode1 and pShrineTxt name the same
  // row.
  Remap(&s);
  Data(p->pUnit)->nObjectCode1 = static_cast<u8>(s);
  Data(p->pUnit)->pShrineTxt = DataTablesGetShrinesRecord(s);
}

// A level without a row counts as monster level 0, which leaves the base chances of 5 percent for
// a trap and 8 percent for a lock.
i32 TrapLevel(ObjInitParams* p) {
  const LevelsRecord* row = DataTablesGetLevelsRecord(LevelOf(p));
  return row ? row->nMonLvl[0] : 0;
}

void ObjInitTrap(ObjInitParams* p) {
  const i32 m = TrapLevel(p);
  // The chance grows by one percent for every 8 monster levels: level 40 gives 40 / 8 + 5 = 10, so
  // rolls 0 to 9 set a trap.
  const bool trapped = static_cast<i32>(SeedRoll(p->pSeed, 100)) < m / 8 + 5;
  Data(p->pUnit)->nObjectCode1 = trapped ? static_cast<u8>(SeedRandomBetween(p->pSeed, 1, 9)) : 0;
}

// nObjectCode1 carries two things here: the trap number in the low seven bits and the lock in the
// top bit. ObjInitTrap must run first, because it writes the whole byte and would wipe the lock.
void ObjInitTrapLock(ObjInitParams* p) {
  ObjInitTrap(p);
  u8& b = Data(p->pUnit)->nObjectCode1;
  // A row that is not lockable skips the roll and so takes one draw fewer from the shared seed. At
  // monster level 40 the chance is 40 / 2 + 8 = 28 percent.
  if (p->pRow->nLockable && static_cast<i32>(SeedRoll(p->pSeed, 100)) < TrapLevel(p) / 2 + 8)
    b |= 0x80;
  else
    b &= 0x7F;
  // The unit gets a seed of its own, and the + 1 keeps its start value from being 0.
  SeedInit(&p->pUnit->tSeed, SeedRoll(p->pSeed, 65534) + 1);
}

void ObjInitNone(ObjInitParams*) {}
void ObjInitMode2(ObjInitParams* p) { SetMode(p->pUnit, 2); }
void ObjInitMode1(ObjInitParams* p) { SetMode(p->pUnit, 1); }
void ObjInitMode1B(ObjInitParams* p) { SetMode(p->pUnit, 1); }

void ObjInitLevelTimer(ObjInitParams* p) {
  if (LevelOf(p) != 1) {
    SetMode(p->pUnit, 2);
    ObjectsScheduleEvent(p->pGame, p->pUnit, 0, 25);
  } else {
    ObjectsScheduleEvent(p->pGame, p->pUnit, 8, 60);
  }
}

void ObjInitTownLevel(ObjInitParams* p) {
  const i32 town = DungeonGetTownLevelId(DungeonGetActFromLevelId(LevelOf(p)));
  // The level id must fit the single byte of nObjectCode1, so a larger one halts instead of being
  // cut down to a different level.
  if (town > 255) ERROR_HALT(__LINE__);
  Data(p->pUnit)->nObjectCode1 = static_cast<u8>(town);
  if (p->pUnit->dwMode == 1) {
    Stamp(p);
    ObjectsScheduleEvent(p->pGame, p->pUnit, 1, ModeOneEnd(p->pRow));
  }
}

void ObjInitPortalLevel(ObjInitParams* p) {
  // This comes before the destination is looked up, so an object on a level without one still goes
  // to mode 1.
  if (p->pUnit->dwMode == 0) {
    SetMode(p->pUnit, 1);
    Stamp(p);
    ObjectsScheduleEvent(p->pGame, p->pUnit, 1, ModeOneEnd(p->pRow));
  }
  // Each link is listed in both directions, so a new two-way link needs two entries.
  static constexpr i32 kPairs[][2] = {{1, 39},    {4, 38},    {38, 4},    {39, 1},    {46, 74},   {74, 46},
                                      {109, 121}, {111, 125}, {112, 126}, {117, 127}, {121, 109}, {125, 111},
                                      {126, 112}, {127, 117}};
  const i32 level = LevelOf(p);
  const i32 special = DungeonGetActSpecialLevel(p->pGame, 1);
  i32 dest = -1;
  for (const auto& pair : kPairs)
    if (pair[0] == level) dest = pair[1];
  // The level linked with 73 is read from the game's act, so it cannot stand in the fixed table.
  // It is -1 when there is none, hence the tests for above 0.
  if (level == 73 && special > 0) dest = special;
  if (special > 0 && level == special) dest = 73;
  if (dest < 0) return;
  u8& b = Data(p->pUnit)->nObjectCode1;
  // On these three levels event 11 follows one frame later, but only when the byte changes, so a
  // repeat with the same destination schedules nothing.
  if (level == 111 || level == 112 || level == 117) {
    if (b == dest) return;
    b = static_cast<u8>(dest);
    ObjectsScheduleEvent(p->pGame, p->pUnit, 11, 1);
    return;
  }
  b = static_cast<u8>(dest);
}

// The same product as ObjectGetFillMax, so the object starts full and the two must change
// together: nParm[2] of 10 gives 20.
void ObjInitFillLevel(ObjInitParams* p) { Data(p->pUnit)->nObjectCode1 = static_cast<u8>(p->pRow->nParm[2] * 2); }

void ObjInitMarkedSpot(ObjInitParams* p) {
  ObjRgnRecord* rgn = ObjRgnGet(p->pGame);
  RoomCoords c{};
  if (p->pRoom) DungeonGetRoomCoords(p->pRoom, &c);
  for (ObjRgnMarkedSpot* s = rgn->pMarkedSpots; s; s = s->pNext) {
    // A spot matches by room pointer or by position. The far edges lie outside: a room at x 100
    // with size 40 takes 100 to 139.
    const bool inside = p->pRoom && s->nX >= c.nGameX && s->nX < c.nGameX + c.nSizeGameX && s->nY >= c.nGameY &&
                        s->nY < c.nGameY + c.nSizeGameY;
    if (s->pRoom != p->pRoom && !inside) continue;
    if (p->pUnit->dwMode == 0) {
      SetMode(p->pUnit, 1);
      ObjectsScheduleEvent(p->pGame, p->pUnit, 1, p->pRow->nFrameCnt[1] / 256);
    }
    // This frees the whole list, s included, so the loop must not go on after it.
    ObjRgnClearMarkedSpots(p->pGame);
    return;
  }
  if (p->pRoom && DungeonIsTownRoom(p->pRoom)) SetMode(p->pUnit, 2);
}

void ObjInitMode2Default(ObjInitParams* p) {
  // Mode 2 is taken only if the row has that mode and lacks mode 0. The event below is scheduled
  // either way.
  if (p->pRow->nMode[2] && p->pUnit->dwMode == 0 && !p->pRow->nMode[0]) SetMode(p->pUnit, 2);
  ObjectsScheduleEvent(p->pGame, p->pUnit, 0, 25);
}

void ObjInitTimer3(ObjInitParams* p) { ObjectsScheduleEvent(p->pGame, p->pUnit, 3, 25); }

void ObjInitTrapThird(ObjInitParams* p) {
  Data(p->pUnit)->nObjectCode1 = SeedRoll(p->pSeed, 1000) < 333 ? 3 : 0;
}

void ObjInitGoldSpill(ObjInitParams* p) {
  if (p->pUnit->dwMode != 0) return;
  SetMode(p->pUnit, 2);
  // One to nine tries, not piles: a try on a blocked square drops nothing. Offsets of 0 to 3 keep
  // each pile within three squares of the object on both axes.
  const i32 count = static_cast<i32>(SeedRoll(p->pSeed, 9)) + 1;
  i32 cx = p->nX, cy = p->nY;
  for (i32 i = 0; i < count; ++i) {
    const i32 dx = static_cast<i32>(SeedRoll(p->pSeed, 4));
    const i32 dy = static_cast<i32>(SeedRoll(p->pSeed, 4));
    if (!p->pRoom || RoomFindContainingPoint(p->pRoom, cx + dx, cy + dy) != p->pRoom) continue;
    cx = p->nX + dx;
    cy = p->nY + dy;
    if (!CollisionTestRect(p->pRoom, cx, cy, 1, 1, 0x3F11)) ItemsDropGoldAt(p->pGame, p->pRoom, cx, cy);
  }
}

void ObjInitMode1Coin(ObjInitParams* p) {
  // The roll's value is dropped. The call is there to move the seed on, and the low bit of the new
  // state is the coin.
  SeedRoll(p->pSeed, 2);
  if (SeedGetLow(p->pSeed) & 1) SetMode(p->pUnit, 1);
}

// The budget and the mode change only when a monster was really made, so an object that spawns
// nothing stays in mode 0.
bool NestSpawn(ObjInitParams* p, i32 x, i32 y, i32* budget) {
  const i32 cls = (SeedRoll(p->pSeed, 2) & 1) ? 404 : 403;
  if (!MonsterSpawnAt(p->pGame, p->pRoom, x, y, cls, 1, -1, 0)) return false;
  SetMode(p->pUnit, 2);
  --*budget;
  return true;
}

void ObjInitMonsterNest(ObjInitParams* p) {
  if (p->pUnit->dwMode != 0 || !p->pRoom) return;
  static constexpr i32 kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  static constexpr i32 kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  RoomCoords c{};
  DungeonGetRoomCoords(p->pRoom, &c);
  const i32 rect[4] = {c.nGameX, c.nGameY, c.nSizeGameX, c.nSizeGameY};
  // A 40 by 40 room has 1600 squares: 1600 >> 7 is 12, times 30 is 360, and 360 >> 8 gives 1.
  // Below 1152 squares the result is 0 and nothing spawns. The i64 keeps the area from
  // overflowing.
  i32 budget = static_cast<i32>(((static_cast<i64>(c.nSizeGameX) * c.nSizeGameY >> 7) * 30) >> 8);
  // The limit on tries ends the loop in a room that has no free spot, where the budget would never
  // go down.
  for (i32 tries = 12; budget > 0 && tries > 0; --tries) {
    i32 x = c.nGameX + static_cast<i32>(SeedRoll(p->pSeed, c.nSizeGameX - 4));
    i32 y = c.nGameY + static_cast<i32>(SeedRoll(p->pSeed, c.nSizeGameY - 4));
    bool placed = false;
    if (ObjTestSpotWide(rect, x, y, 3, p->pRoom, 3)) {
      NestSpawn(p, x, y, &budget);
      placed = true;
    }
    for (i32 n = 1;;) {
      // Half of n is 0 on the first pass and 1 on the next two, so those pass this test; from n =
      // 4 the chain goes on with a chance of 1 in n / 2. The budget is not tested inside the chain
      // and may drop below 0, which the outer loop allows for.
      if ((n >> 1) > 0 && SeedRoll(p->pSeed, n >> 1) != 0) break;
      if (!placed) break;
      placed = false;
      const i32 attempts = (budget > 4 ? budget : 4) * 3;
      for (i32 a = 0; a < attempts; ++a) {
        const u32 d = SeedRoll(p->pSeed, 8);
        // A hop is 10 to 18 squares on each axis the direction uses. It starts from the last point
        // tried, not the last good one, so the walk can leave the room; ObjTestSpotWide then
        // refuses the point.
        x += (static_cast<i32>(SeedRoll(p->pSeed, 5)) + 5) * kDx[d] * 2;
        y += (static_cast<i32>(SeedRoll(p->pSeed, 5)) + 5) * kDy[d] * 2;
        if (ObjTestSpotWide(rect, x, y, 3, p->pRoom, 3)) {
          placed = true;
          break;
        }
      }
      if (!placed) break;
      NestSpawn(p, x, y, &budget);
      ++n;
    }
  }
}

void ObjInitTimer9(ObjInitParams* p) {
  if (p->pUnit->dwMode == 1 || p->pUnit->dwMode == 2) ObjectsScheduleEvent(p->pGame, p->pUnit, 9, 35);
}

void ObjInitTrapLockFlagged(ObjInitParams* p) {
  ObjInitTrapLock(p);
  // ObjectsInit zeroes this byte before the init function runs, so the 1 set here stays.
  SUnitSetOperateByte(p->pUnit, 1);
}

void ObjInitRandomTimer(ObjInitParams* p) {
  // The delay falls between 25 and 274 frames, so objects made together do not all fire together.
  ObjectsScheduleEvent(p->pGame, p->pUnit, 8, 25 + static_cast<i32>(SeedRoll(p->pSeed, 250)));
}

void ObjInitMode1Timers(ObjInitParams* p) {
  if (p->pUnit->dwMode != 0) return;
  SetMode(p->pUnit, 1);
  ObjectsScheduleEvent(p->pGame, p->pUnit, 7, 27);
  ObjectsScheduleEvent(p->pGame, p->pUnit, 1, ModeOneEnd(p->pRow));
}

// Both ids start at -1 for none, because zeroed memory would read as unit 0. Record and node come
// from the game's pool and go back to it through OwnerRecordFree.
ObjectOwnerRecord* OwnerRecordAlloc(PoolSystem* pool) {
  auto* r = static_cast<ObjectOwnerRecord*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(ObjectOwnerRecord)));
  auto* n = static_cast<ObjectOwnerNode*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(ObjectOwnerNode)));
  n->nUnitId = -1;
  r->pIds = n;
  r->nOwnerId = -1;
  return r;
}

void OwnerRecordFree(PoolSystem* pool, Unit* unit) {
  auto* r = static_cast<ObjectOwnerRecord*>(ObjectGetServerData(unit));
  if (!r) return;
  while (ObjectOwnerNode* n = r->pIds) {
    r->pIds = n->pNext;
    MEM_POOL_FREE(pool, n);
  }
  MEM_POOL_FREE(pool, r);
  // With the pointer cleared, a second call finds no record and does nothing.
  ObjectSetServerData(unit, nullptr);
}

}  // namespace

// clang-format off
constexpr ObjInitFn ObjectInitTable[OBJECT_INIT_ROWS] = {
    nullptr,                // 0
    ObjInitShrine,          // 1
    ObjInitTrap,            // 2
    ObjInitTrapLock,        // 3
    ObjInitA1Q5,            // 4
    ObjInitNone,            // 5
    A1Q4InitStone,          // 6
    ObjInitQuest4,          // 7
    ObjInitMode2,           // 8
    A1Q4InitScrollSource,   // 9
    ObjInitLevelTimer,      // 10
    ObjInitTownLevel,       // 11
    ObjInitPortalLevel,     // 12
    A1Q4InitMarker,         // 13
    ObjInitMode1,           // 14
    ObjInitQuest3,          // 15
    ObjInitFillLevel,       // 16
    ObjInitMarkedSpot,      // 17
    ObjInitQuest11,         // 18
    ObjInitQuest11B,        // 19
    ObjInitQuest10,         // 20
    ObjInitChamberObjectA,  // 21
    ObjInitMode2Default,    // 22
    ObjInitQuest15,         // 23
    ObjInitTimer3,          // 24
    ObjInitBossSpot,        // 25
    ObjInitMode1B,          // 26
    ObjInitTrapThird,       // 27
    ObjInitGoldSpill,       // 28
    ObjInitQuestLevelObject, // 29
    ObjInitHiddenWay,       // 30
    ObjInitQuestChestA,     // 31
    ObjInitQuestChestB,     // 32
    ObjInitQuestChestC,     // 33
    ObjInitMode1Coin,       // 34
    nullptr,                // 35
    nullptr,                // 36
    ObjInitChamberObjectB,  // 37
    ObjInitChamberDoor,     // 38
    ObjInitA3Q3Gate,        // 39
    nullptr,                // 40
    ObjInitGate,            // 41
    ObjInitGateOpenWhenDone, // 42
    ObjInitWalkerSpot,      // 43
    ObjInitA3Q6First,       // 44
    ObjInitA3Q6Second,      // 45
    ObjInitMonsterNest,     // 46
    ObjInitA1Q5B,           // 47
    ObjInitA4Q3Forge,       // 48
    ObjInitIntroNpcFirstSpot,  // 49
    ObjInitIntroNpcSecondSpot, // 50
    ObjInitTimer9,          // 51
    ObjInitNpc297Spot,      // 52
    ObjInitWayObject,       // 53
    A1Q4InitSpot,           // 54
    ObjInitA4Q2BossSpot,    // 55
    ObjInitA4Q2None,        // 56
    ObjInitTrapLockFlagged, // 57
    ObjInitRandomTimer,     // 58
    ObjInitMode1Timers,     // 59
    ObjInitWayGuardian,     // 60
    A1Q4InitTimed,          // 61
    ObjInitPrisonerCamp,    // 62
    ObjInitA5Q5A,           // 63
    ObjInitA5Q5B,           // 64
    ObjInitA5Q5C,           // 65
    ObjInitNpc512Spot,      // 66
    ObjInitA5Q3ObjectA,     // 67
    ObjInitA5Q3NpcSpot,     // 68
    ObjInitA5Q3PackSpot,    // 69
    ObjInitQuestNpcSpotEmpty,// 70
    ObjInitQuestNpcSpot,    // 71
    ObjInitA5Q5D,           // 72
    ObjInitA5Q5E,           // 73
    ObjInitA5Q3DoorSpot,    // 74
    ObjInitA5Q6B,           // 75
    ObjInitA5Q5F,           // 76
    ObjInitA5Q6C,           // 77
    ObjInitA4Q2Toggle,      // 78
    ObjInitA5Q6D,           // 79
};
// clang-format on

bool ObjectsClassIsValid(i32 objectClass) {
  // OBJECTS_CLASSES keeps the virtual classes out even if the table has more rows, and the row
  // count covers a shorter table.
  if (objectClass >= 0 && objectClass < OBJECTS_CLASSES && objectClass < DataTablesGetObjectsCount()) return true;
  LogOnce(kLogClass, objectClass, "the objects table has no such row, no object made");
  return false;
}

void ObjectsScheduleEvent(KGAMEDATA* game, Unit* object, i32 type, i32 delay) {
  // The delay counts from the current frame: 25 asked for at frame 1000 becomes frame 1025.
  EventAddToUnit(game, object, type, game->nFrame + delay, 0, 0);
}

// The order matters. The code byte and the old events are cleared before the init function, which
// fills the one and schedules new ones. The owner record is renewed after it, so an owner id set
// inside an init function would be lost.
void ObjectsInit(KGAMEDATA* game, Unit* unit, u32 id, GameRoom* room, i32 x, i32 y) {
  const ObjectsRecord* row = ObjectGetTxt(unit);
  if (!row) ERROR_HALT(__LINE__);
  unit->dwUnitId = id;
  SUnitSetOperateByte(unit, 0);
  unit->dwFlags &= ~OBJECT_FLAG_CLEARED_AT_INIT;
  if (unit->pOverheadMsg) ChatFreeMessage(game->pMemPool, unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
  u32 mode = unit->dwMode;
  if (mode >= NUM_OBJECT_MODES) {
    LogOnce(kLogMode, unit->dwClassId, "made in a mode of 8 or more, starts in mode 0");
    // The mode indexes nSelectable further down, so it must be in range from here on.
    mode = 0;
    unit->dwMode = 0;
  }
  if (row->nIsAttackable)
    unit->dwFlags |= OBJECT_FLAG_ATTACKABLE;
  else
    unit->dwFlags &= ~OBJECT_FLAG_ATTACKABLE;
  Data(unit)->nObjectCode1 = 0;
  EventFreeUnitEvents(game, unit);
  SeedRecord* seed = ObjRgnGetSeed(game);
  if (row->nInitFn >= OBJECT_INIT_ROWS) {
    LogOnce(kLogInitFn, unit->dwClassId, "its InitFn is past the init table, it gets no init");
  } else if (ObjInitFn fn = ObjectInitTable[row->nInitFn]) {
    ObjInitParams p{game, unit, room, seed, row, x, y};
    fn(&p);
  }
  // This still uses the mode the object was created in, not one the init function has set.
  if (row->nSelectable[mode])
    unit->dwFlags |= OBJECT_FLAG_SELECTABLE;
  else
    unit->dwFlags &= ~OBJECT_FLAG_SELECTABLE;
  // One object in 14 starts in mode 2. The roll stands last, so objects that fail the earlier
  // tests draw nothing from the seed.
  if (row->nPreOperate && !(unit->dwFlags & OBJECT_FLAG_NO_PREOPERATE) && SeedRoll(seed, 14) == 0)
    UnitSetMode(unit, 2);
  OwnerRecordFree(game->pMemPool, unit);
  ObjectSetServerData(unit, OwnerRecordAlloc(game->pMemPool));
}

void ObjectsFree(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  if (unit->pOverheadMsg) ChatFreeMessage(game->pMemPool, unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
  OwnerRecordFree(game->pMemPool, unit);
  EventRemoveAllUnitEvents(game, unit);
}

void ObjectsRemoveAll(KGAMEDATA* game) { SUnitRemoveAllOfType(game, UNIT_OBJECT); }

void ObjectsSetOwnerId(Unit* unit, i32 id) {
  // Without an owner record the id is dropped silently, and ObjectsGetOwnerId goes on answering
  // -1.
  if (auto* r = static_cast<ObjectOwnerRecord*>(ObjectGetServerData(unit))) r->nOwnerId = id;
}

i32 ObjectsGetOwnerId(Unit* unit) {
  auto* r = static_cast<ObjectOwnerRecord*>(ObjectGetServerData(unit));
  return r ? r->nOwnerId : -1;
}

i32 ObjectsPickShrine(i32 effectClass, KGAMEDATA* game, i32 levelId, GameRoom*) {
  if (effectClass <= 0 || effectClass > 4) effectClass = 2;
  i32 count = 0;
  const i32* list = ObjRgnGetShrineList(game, effectClass, &count);
  if (!list || count <= 0) return 0;
  SeedRecord* seed = ObjRgnGetSeed(game);
  i32 s = 0;
  // After eight draws the last row stands, whatever its nLevelMin. Row 0 becomes row 1, because 0
  // is the answer for no shrine.
  for (i32 i = 0; i < 8; ++i) {
    s = list[SeedRoll(seed, count)];
    if (s == 0) s = 1;
    if (s < DataTablesGetShrinesCount() && levelId >= DataTablesGetShrinesRecord(s)->nLevelMin) break;
  }
  return s;
}

i32 ObjectGetFillMax(const ObjectsRecord* row) { return row ? row->nParm[2] * 2 : 0; }
i32 ObjectGetFillStep() { return 2; }

void ObjectConvertToParmClass(Unit* unit) {
  const i32 parm1 = ObjectGetTxt(unit)->nParm[1];
  // Only the class id changes. nParm[1] must lie from 1 to 572, or class 84 is used.
  unit->dwClassId = parm1 > 0 && parm1 < OBJECTS_CLASSES ? parm1 : 84;
}

void MonsterSetPresetRecord(Unit* unit, const PresetUnit* record) {
  // The type is tested before the cast because uTypeData differs by unit type. Only the pointer is
  // kept, so the record must outlive its use by the monster.
  if (!unit || unit->eType != UNIT_MONSTER || !unit->uTypeData) return;
  static_cast<MonsterData*>(unit->uTypeData)->pPresetRecord = record;
}

void ObjectSetShrineRecord(Unit* unit, const ShrinesRecord* shrine) {
  if (unit && unit->eType == UNIT_OBJECT && unit->uTypeData) Data(unit)->pShrineTxt = shrine;
}

const ShrinesRecord* ObjectGetShrineRecord(Unit* unit) {
  return unit && unit->eType == UNIT_OBJECT && unit->uTypeData ? Data(unit)->pShrineTxt : nullptr;
}

i32 ObjTestSpotWide(const i32 rect[4], i32 x, i32 y, i32 sizeX, GameRoom* room, i32 sizeY) {
  const i32 X = rect[0], Y = rect[1], W = rect[2], H = rect[3];
  if (W < sizeX + 2 || H < sizeY + 2) return 0;
  // The comparison is made in 16 bits and is strict at both ends: with X 100, W 40 and sizeX 3, x
  // may run from 102 to 134.
  const u16 ux = static_cast<u16>(x), uy = static_cast<u16>(y);
  if (!(static_cast<u16>(X + 1) < ux && ux < static_cast<u16>(X + W - sizeX - 2))) return 0;
  if (!(static_cast<u16>(Y + 1) < uy && uy < static_cast<u16>(Y + H - sizeY - 2))) return 0;
  // A wider block around the point is tested first, then the footprint itself with another mask.
  // For size 3 the block starts 5 squares before the point and is 10 wide.
  if (CollisionTestRect(room, x - (sizeX + 7) / 2, y - (sizeY + 7) / 2, sizeX + 7, sizeY + 7, 0xC01)) return 0;
  return CollisionTestRect(room, x, y, sizeX, sizeY, 0x3F11) ? 0 : 1;
}

i32 DungeonGetActSpecialLevel(KGAMEDATA* game, i32 act) {
  // Any act index but 1 gets -1, as does an act the game has not created.
  if (!game || act != 1 || act >= static_cast<i32>(GAME_ACTS) || !game->apActs[act]) return -1;
  const i32 level = ActGetTombLevelId(game->apActs[act]);
  return level > 0 ? level : -1;
}

// stand-in (quests): the quest scripts' object services still to come.
void ObjectsApplyPreset(KGAMEDATA*, Unit*, void*) {}
void ObjectsPortalClosed(KGAMEDATA*, Unit*) {}
void ObjectsTownEntered(KGAMEDATA*, Unit*) {}
