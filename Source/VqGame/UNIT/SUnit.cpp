/*
 * Creates the units of a game, keeps them in the game's store, places them in rooms and frees
 * them. A stored unit is held twice: in a hash chain sorted by descending id, which the walks
 * follow, and in a per-type id index, which SUnitFindUnit reads; HashInsert and HashRemove change
 * both together. SUnitCreate sets up seed, id and type data and, when asked, goes on to
 * SUnitPlaceInWorld, which enters the unit in the store. SUnitRemove runs the other way: out of
 * the world and store first, then the type's data, and the unit's memory last. Broken
 * preconditions mostly halt through ERROR_HALT, while bad class ids and failed lookups answer
 * null.
 */
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/UNIT/SUnit.h"

#include <atomic>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kLastId = 0xFFFFFFFEu;
// WalkType passes over units in this state, though SUnitFindUnit still finds them by id.
constexpr i32 kStateHidden = 7;
constexpr u32 kCorpseFootprint = 0x8000;
constexpr i32 kCorpsePattern = 5;
constexpr u32 kKeepsFootprintWhenDead = 19;  // bit of the second monster row
constexpr u32 kFlagExRestored = 0x100;

// Unit type -> table of the store: players, monsters, objects, items, missiles.
constexpr u32 kTableOfType[GAME_UNIT_TABLES] = {0, 1, 2, 4, 3};

// Fed to the time seed of units made without a source (character loading).
std::atomic<u32> gSeedCounter{0};

// The low bits of the id choose the bucket: with 128 buckets, id 300 falls in bucket 44. Room
// tiles share one list whatever their id.
Unit** Bucket(KGAMEDATA* game, u32 type, u32 id) {
  if (type == UNIT_ROOMTILE) return &game->ptRoomTileUnits;
  return &game->aUnitTables[kTableOfType[type]][id & (GAME_UNIT_BUCKETS - 1)];
}

// The id index: linear probing, at most half full, at least an eighth full
// above its smallest size, and no table at all while the type has no unit.
constexpr u32 kIndexSmallest = 16;

// The mask keeps only low bits, so the shift first folds high bits into them. The capacity must be
// a power of two, which holds because it starts at 16 and is only doubled or halved. At capacity
// 16, ids 1 and 2 both have home slot 15, so the second one entered wraps round to slot 0.
u32 IndexHome(u32 id, u32 capacity) {
  u32 h = id * 0x9E3779B1u;
  h ^= h >> 15;
  return h & (capacity - 1);
}

// The slot holding id, or the empty slot where it would go.
Unit** IndexSlot(const UnitIdIndex& index, u32 id) {
  // The capacity must not be 0: callers test it or grow the index first. The search ends because
  // the index is at most half full, so a probe run always reaches an empty slot.
  const u32 mask = index.nCapacity - 1;
  for (u32 i = IndexHome(id, index.nCapacity);; i = (i + 1) & mask) {
    Unit** slot = &index.apSlots[i];
    if (!*slot || (*slot)->dwUnitId == id) return slot;
  }
}

// Moves the units into a zeroed table of the new size. Each must be placed afresh because its home
// depends on the capacity. The count stays as it is, except that capacity 0 drops the table and
// sets the count to 0.
void IndexResize(KGAMEDATA* game, UnitIdIndex& index, u32 capacity) {
  Unit** old = index.apSlots;
  const u32 oldCapacity = index.nCapacity;
  index.apSlots = capacity ? static_cast<Unit**>(MEM_POOL_ALLOC_ZERO(game->pMemPool, capacity * sizeof(Unit*)))
                           : nullptr;
  index.nCapacity = capacity;
  if (capacity == 0) index.nCount = 0;
  else
    for (u32 i = 0; i < oldCapacity; ++i)
      if (old[i]) *IndexSlot(index, old[i]->dwUnitId) = old[i];
  // The old table goes last, since the loop above still reads from it.
  if (old) MEM_POOL_FREE(game->pMemPool, old);
}

// A unit of an id already held takes its place only when it goes first.
void IndexPut(KGAMEDATA* game, UnitIdIndex& index, Unit* unit, bool first) {
  // Grows before the slot is looked up, as a resize moves every slot. The first unit makes a table
  // of 16; with 8 units held, the ninth gives 18 > 16 and doubles it to 32.
  if ((index.nCount + 1) * 2 > index.nCapacity)
    IndexResize(game, index, index.nCapacity ? index.nCapacity * 2 : kIndexSmallest);
  Unit** slot = IndexSlot(index, unit->dwUnitId);
  if (!*slot) ++index.nCount;
  else if (!first) return;
  *slot = unit;
}

// Takes the unit out when it is the one its id finds; `next` (the next unit
// of that id down its chain, or null) is found instead.
void IndexDrop(KGAMEDATA* game, UnitIdIndex& index, Unit* unit, Unit* next) {
  if (!index.nCapacity) return;
  Unit** slot = IndexSlot(index, unit->dwUnitId);
  // Another unit answers for this id, so the index is already right without this one.
  if (*slot != unit) return;
  if (next) {
    *slot = next;
    return;
  }
  // Close the gap: later units of the probe run move up unless their home
  // lies between the gap and them.
  const u32 mask = index.nCapacity - 1;
  // Simply emptying the slot would cut the probe run, and IndexSlot would stop there before
  // reaching units stored further on.
  u32 gap = static_cast<u32>(slot - index.apSlots);
  for (u32 j = (gap + 1) & mask; index.apSlots[j]; j = (j + 1) & mask) {
    const u32 home = IndexHome(index.apSlots[j]->dwUnitId, index.nCapacity);
    // A unit stays when its home lies after the gap and no later than its own slot, counted round
    // the end of the table. Take ids 1 in slot 15 and 2 in slot 0 at capacity 16, and drop id 1:
    // the gap is 15, j is 0 and the home of id 2 is 15, so it does not stay. It moves to slot 15
    // and the gap becomes 0.
    const bool stays = gap < j ? (home > gap && home <= j) : (home > gap || home <= j);
    if (stays) continue;
    index.apSlots[gap] = index.apSlots[j];
    gap = j;
  }
  index.apSlots[gap] = nullptr;
  --index.nCount;
  // The last unit takes the table with it. Otherwise a table less than an eighth full is halved: 7
  // units in 64 slots give 56 < 64, so it shrinks to 32. That is still under a quarter full, so
  // the next insert does not double it again.
  if (index.nCount == 0) IndexResize(game, index, 0);
  else if (index.nCapacity > kIndexSmallest && index.nCount * 8 < index.nCapacity)
    IndexResize(game, index, index.nCapacity / 2);
}

// Every index again from the chains as they stand: each id holds the first
// unit of its own bucket's chain with that id.
void IndexRebuild(KGAMEDATA* game) {
  for (u32 type = 0; type < GAME_UNIT_TYPES; ++type) {
    UnitIdIndex& index = game->aUnitIndex[type];
    // Capacity 0 also clears the count, so the puts below start from an empty index.
    IndexResize(game, index, 0);
    const u32 buckets = type == UNIT_ROOMTILE ? 1 : GAME_UNIT_BUCKETS;
    for (u32 b = 0; b < buckets; ++b)
      for (Unit* u = *Bucket(game, type, b); u; u = u->pHashNext)
        if (type == UNIT_ROOMTILE || (u->dwUnitId & (GAME_UNIT_BUCKETS - 1)) == b) IndexPut(game, index, u, false);
  }
}

void HashInsert(KGAMEDATA* game, Unit* unit) {
  // Finds the first link whose unit has an id no greater than the new one, which keeps the chain
  // in descending order.
  Unit** link = Bucket(game, unit->eType, unit->dwUnitId);
  while (*link && (*link)->dwUnitId > unit->dwUnitId) link = &(*link)->pHashNext;
  // Two units of one type may not share an id in the store, so a duplicate stops the game here.
  if (*link && (*link)->dwUnitId == unit->dwUnitId) ERROR_HALT(__LINE__);
  unit->pHashNext = *link;
  *link = unit;
  IndexPut(game, game->aUnitIndex[unit->eType], unit, true);
}

void HashRemove(KGAMEDATA* game, Unit* unit) {
  // A unit that was never entered matches nothing and leaves chain and index alone, so SUnitRemove
  // can also free units created without a place.
  for (Unit** link = Bucket(game, unit->eType, unit->dwUnitId); *link; link = &(*link)->pHashNext) {
    if (*link == unit) {
      *link = unit->pHashNext;
      // The chain may hold another unit of the same id further down; the index must name that one
      // from now on.
      Unit* next = unit->pHashNext;
      while (next && next->dwUnitId != unit->dwUnitId) next = next->pHashNext;
      IndexDrop(game, game->aUnitIndex[unit->eType], unit, next);
      unit->pHashNext = nullptr;
      return;
    }
  }
}

bool MonsterRowEnabled(i32 classId) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  return row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED));
}

// An act outside the valid range becomes 0, so SetAct can use the result as an index into apActs.
u8 ActOfRoom(GameRoom* room) {
  const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(room));
  return static_cast<u8>(act >= 0 && act < static_cast<i32>(GAME_ACTS) ? act : 0);
}

void SetAct(KGAMEDATA* game, Unit* unit, GameRoom* room) {
  unit->nAct = ActOfRoom(room);
  unit->pAct = game->apActs[unit->nAct];
}

// A corpse stops blocking: its footprint goes and it stamps the corpse bit.
void MakeCorpseFootprint(Unit* unit) {
  PathRemoveUnitFootprint(unit, 1);
  PathSetUnitSize(unit, kCorpsePattern);
  PathChangeFootprintFlag(static_cast<UnitPath*>(unit->hPath), kCorpseFootprint);
}

// Both the dying mode and the dead mode count.
bool PlayerIsDead(const Unit* unit) {
  return unit->eType == UNIT_PLAYER && (unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD);
}

void NeedRoom(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
}

// The per-type steps that put a unit at (x, y) of the room; movers get a new
// path there.
void PlaceByType(KGAMEDATA* game, Unit* unit, i32 x, i32 y, GameRoom* room, bool reenter) {
  // With reenter set, objects and room tiles no longer require a room, and a ground item gets its
  // expiry set again. Everything else is the same for a first placement and a return.
  PoolSystem* pool = game->pMemPool;
  switch (unit->eType) {
    case UNIT_PLAYER:
      PathCreate(pool, room, x, y, unit, 0);
      PlayerEnterWorld(game, unit, x, y);
      break;
    case UNIT_MONSTER:
      PathCreate(pool, room, x, y, unit, 0);
      MonsterPlace(game, unit, x, y, 1);
      // A monster in a room that some client sees gets its events scheduled again; one that nobody
      // sees has its pending changes cleared instead.
      if (SUnitIsRoomSeen(unit)) MonsterRescheduleEvents(game, unit);
      else SUnitClearChanges(game, unit);
      break;
    case UNIT_OBJECT:
      if (!reenter) NeedRoom(room);
      UnitSetStaticPosition(unit, room, x, y);
      if (UnitModeHasCollision(unit)) UnitSetFootprint(unit, room, x, y);
      UnitAddToRoom(unit, room);
      break;
    case UNIT_MISSILE:
      PathCreate(pool, room, x, y, unit, 0);
      break;
    case UNIT_ITEM:
      // Only an item on the ground has a place in the world. In any other mode it gets neither
      // position, footprint nor room here.
      if (unit->dwMode != ITEM_MODE_ON_GROUND) break;
      UnitSetStaticPosition(unit, room, x, y);
      // Without a room a ground item still takes its coordinates, but no footprint and no entry in
      // a unit list.
      if (room) {
        UnitSetFootprint(unit, room, x, y);
        UnitAddToRoom(unit, room);
      }
      if (reenter) ItemsSetGroundExpiry(unit, ItemsGetGroundExpiry(game, unit));
      break;
    case UNIT_ROOMTILE:
      if (!reenter) NeedRoom(room);
      UnitSetStaticPosition(unit, room, x, y);
      UnitSetFootprint(unit, room, x, y);
      UnitAddToRoom(unit, room);
      break;
    default:
      ERROR_HALT(__LINE__);
  }
}

}  // namespace

// The order matters: the seed and item data come before the type's init, the init receives the id,
// and placing comes last because the store is keyed by the id. Without SUNIT_CREATE_PLACE this
// function does not enter the unit in the store.
Unit* SUnitCreate(KGAMEDATA* game, u32 type, i32 classId, i32 x, i32 y, GameRoom* room, u32 flags, u32 mode,
                  u32 givenId) {
  if (!game || type >= UNIT_NONE) ERROR_HALT(__LINE__);
  // The class checks come before the allocation, so a refused unit costs no memory, no seed roll
  // and no id.
  if (type == UNIT_PLAYER && (classId < 0 || classId >= 7)) return nullptr;
  if (type == UNIT_MONSTER && !MonsterRowEnabled(classId)) return nullptr;
  if (type == UNIT_OBJECT && !ObjectsClassIsValid(classId)) return nullptr;
  PoolSystem* pool = game->pMemPool;
  Unit* unit = UnitAlloc(pool, type, __FILE__, __LINE__);
  unit->dwClassId = classId;
  unit->pGame = game;
  if (game->bExpansion) unit->dwFlagsEx |= UNIT_FLAGEX_EXPANSION;
  unit->dwFlagsEx |= UNIT_FLAGEX_SERVER_UNIT;
  SetAct(game, unit, room);
  unit->ptQuestHooks = nullptr;
  // Each unit but a player takes one roll of the game's seed, and an item takes a second one below
  // for its own data. Adding or dropping a roll shifts the seeds of all units made later.
  if (type != UNIT_PLAYER) SUnitInitSeed(unit, &game->tSeed);
  if (type == UNIT_ITEM) {
    ITEMSDataInit(pool, unit);
    SUnitInitItemSeed(unit, &game->tSeed);
  }
  unit->dwFlags |= SUNIT_FLAG_SERVER;
  unit->dwTargetList = SUNIT_NO_TARGET_LIST;
  // An item made again takes its old id only while no other item holds it.
  const bool given = (type == UNIT_MONSTER && (flags & SUNIT_CREATE_GIVEN_ID)) ||
                     (type == UNIT_ITEM && (flags & SUNIT_CREATE_KEEP_ITEM_ID) && givenId &&
                      !SUnitFindUnit(game, type, givenId));
  // A given id leaves the type's counter where it is; only SUnitAllocId moves it.
  const u32 id = given ? givenId : SUnitAllocId(game, type);
  switch (type) {
    case UNIT_PLAYER:
      // Until the player units start a player's first mode it keeps the one
      // it was made in, so a corpse made in the world is one.
      unit->dwMode = mode;
      PlayerInit(game, unit, id);
      // A player unit made already dead is a corpse and gets no target list.
      if (mode != PLRMODE_DEAD) TargetsStartPlayerList(game, unit, 0);
      break;
    case UNIT_MONSTER:
      unit->dwMode = mode;
      MonsterInit(game, room, unit, id);
      break;
    case UNIT_OBJECT: {
      auto* data = static_cast<ObjectData*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(ObjectData)));
      data->pObjectTxt = DataTablesGetObjectsRecord(classId);
      unit->uTypeData = data;
      unit->dwMode = mode;
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      ObjectsInit(game, unit, id, room, x, y);
      break;
    }
    case UNIT_MISSILE:
      unit->dwMode = mode;
      MissilesInitUnit(game, unit, id);
      break;
    case UNIT_ITEM:
      unit->dwMode = mode;
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      ItemsInitItemUnit(unit, game, id, room);
      break;
    default:  // room tile
      UnitAllocStaticPath(unit, __FILE__, __LINE__);
      unit->dwFlags |= SUNIT_FLAG_ROOMTILE;
      unit->dwUnitId = id;
      break;
  }
  if (flags & SUNIT_CREATE_PLACE) {
    SUnitPlaceInWorld(unit, x, y, game, room, 1);
    // A dead monster normally stops blocking like a dead player, but one whose row has this flag
    // keeps the footprint it was placed with.
    const bool deadMonster = type == UNIT_MONSTER && MonsterIsDeadOrDying(unit) &&
                             !MonsterTestStats2Flag(classId, kKeepsFootprintWhenDead);
    if (PlayerIsDead(unit) || deadMonster) MakeCorpseFootprint(unit);
  }
  return unit;
}

// Reads the index, not the chains, so the cost does not grow with the length of a chain. A type
// without units has no table and answers null at once, and an unknown id ends at an empty slot,
// which is null too.
Unit* SUnitFindUnit(KGAMEDATA* game, u32 type, u32 id) {
  if (!game) ERROR_HALT(__LINE__);
  if (type >= UNIT_NONE) return nullptr;
  const UnitIdIndex& index = game->aUnitIndex[type];
  return index.nCapacity ? *IndexSlot(index, id) : nullptr;
}

Unit* SUnitGetNextInHash(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  return unit->pHashNext;
}

void SUnitSetNextInHash(Unit* unit, Unit* next) {
  if (!unit) ERROR_HALT(__LINE__);
  // Setting the link by hand bypasses HashInsert and HashRemove, including the order and duplicate
  // checks.
  unit->pHashNext = next;
  // A rewired chain may gain or lose units anywhere: the index follows it.
  if (unit->pGame) IndexRebuild(unit->pGame);
}

u32 SUnitAllocId(KGAMEDATA* game, u32 type) {
  if (!game || type >= GAME_UNIT_TYPES) ERROR_HALT(__LINE__);
  u32& counter = game->nUnitIdCounter[type];
  for (;;) {
    u32 id = counter + 1;
    // 0xFFFFFFFF is SUNIT_NO_ID and 0 is not handed out either. From a counter of 0xFFFFFFFE the
    // next id is therefore 1, and the wrapped mark makes this and all later calls look in the
    // store before they hand out an id.
    if (id == 0xFFFFFFFFu || id == 0) {
      id = 1;
      game->abUnitIdWrapped[type] = 1;
    }
    counter = id;
    // Past the wrap an id may still be taken; handing it out again would be a
    // duplicate in the store. The store bounds the search.
    if (!game->abUnitIdWrapped[type] || !SUnitFindUnit(game, type, id)) return id;
  }
}

void SUnitInitSeed(Unit* unit, SeedRecord* source) {
  if (!unit) ERROR_HALT(__LINE__);
  SeedInitDefault(&unit->tSeed);
  u32 value;
  // The rolled value is kept in dwInitSeed as well, because tSeed moves on with use. Without a
  // source the calls feed 0, 2, 4 and so on; the atomic counter gives each call its own number
  // even when threads run at once.
  if (source) {
    SeedStep(source);
    value = SeedGetLow(source);
  } else {
    value = SeedMakeFromTime(2 * gSeedCounter.fetch_add(1));
  }
  unit->dwInitSeed = value;
  SeedInit(&unit->tSeed, value);
}

// Separate from the unit's own seed: the item data holds a second one, with its start value kept
// in startSeed. ITEMSDataInit must have run first, as missing item data halts.
void SUnitInitItemSeed(Unit* item, SeedRecord* source) {
  ItemData* d = ITEMSGetItemData(item);
  if (!d || !source) ERROR_HALT(__LINE__);
  SeedInitDefault(&d->seed);
  SeedStep(source);
  d->startSeed = SeedGetLow(source);
  SeedInit(&d->seed, d->startSeed);
}

void SUnitPlaceInWorld(Unit* unit, i32 x, i32 y, KGAMEDATA* game, GameRoom* room, BOOL keepFlag) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  SetAct(game, unit, room);
  PlaceByType(game, unit, x, y, room, false);
  // The unit must not be in the store yet, since HashInsert halts on an id already held. Units
  // that are already in it go through SUnitReenterWorld.
  HashInsert(game, unit);
  // An item placed in no room has nothing to mark.
  if (UnitGetRoom(unit)) UnitMarkChanged(unit);
  if (!keepFlag) UnitSetCollisionFlag(unit, 1);
}

// SUnitReenterWorld does not insert into the store, so a unit that is to be placed that way must
// have been entered here or by SUnitPlaceInWorld.
void SUnitEnterStore(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  HashInsert(game, unit);
}

void SUnitReenterWorld(KGAMEDATA* game, Unit* unit, GameRoom* room, i32 x, i32 y) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  unit->dwFlagsEx &= ~kFlagExRestored;
  SetAct(game, unit, room);
  const u32 type = unit->eType;
  // PlaceByType makes a new path for these three types, so the old one is freed first or it would
  // leak. Objects, items and room tiles keep the static path they were created with.
  if (type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_MISSILE) {
    PathFree(game->pMemPool, static_cast<UnitPath*>(unit->hPath));
    unit->hPath = nullptr;
  }
  PlaceByType(game, unit, x, y, room, true);
  if (PlayerIsDead(unit) || (type == UNIT_MONSTER && MonsterIsDeadOrDying(unit))) MakeCorpseFootprint(unit);
  if (UnitGetRoom(unit)) UnitMarkChanged(unit);
  UnitSetCollisionFlag(unit, 1);
}

void SUnitRemoveFromWorld(Unit* unit, KGAMEDATA* game) {
  if (!unit || !game) ERROR_HALT(__LINE__);
  const u32 type = unit->eType;
  if (type == UNIT_PLAYER) SUnitEndInteraction(game, unit);
  if (type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_OBJECT || type == UNIT_MISSILE)
    PathRemoveFootprintIfAny(unit);
  UnitRemoveFromRoom(unit);
  // Clears the unit's chain link, so a caller walking the chain must read the next unit before
  // this call.
  HashRemove(game, unit);
}

void SUnitRemove(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || unit->eType >= UNIT_NONE) ERROR_HALT(__LINE__);
  // Taken now, while the unit still exists; the releases below use it.
  PoolSystem* pool = unit->pMemPool;
  // A grab names its partner as owner: neither may name a freed unit.
  SkillsBreakGrab(game, unit);
  // From here SUnitFindUnit no longer answers with this unit, so the release steps below cannot
  // reach it by its id.
  SUnitRemoveFromWorld(unit, game);
  // Every unit may have prepared hits, not only players.
  SUnitDmgFreePending(game, unit);
  QuestsFreeUnitQuestList(game, unit);
  switch (unit->eType) {
    case UNIT_PLAYER:
      TargetsFreeList(game, unit);
      PlayerClosePortal(game, unit);
      PlayerFree(game, unit);
      PathFree(pool, static_cast<UnitPath*>(unit->hPath));
      break;
    case UNIT_MONSTER:
      TargetsRemoveUnit(game, unit);
      PathFree(pool, static_cast<UnitPath*>(unit->hPath));
      MonsterFree(game, unit);
      break;
    case UNIT_OBJECT:
      ObjectsFree(game, unit);
      UnitFreeStaticPath(unit, __FILE__, __LINE__);
      // The object's data block was allocated by SUnitCreate itself, so it is freed here, after
      // ObjectsFree has had its use of it.
      if (unit->uTypeData) MEM_POOL_FREE(pool, unit->uTypeData);
      unit->uTypeData = nullptr;
      break;
    case UNIT_MISSILE:
      PathFree(pool, static_cast<UnitPath*>(unit->hPath));
      MissilesFreeUnit(game, unit);
      break;
    case UNIT_ITEM:
      ItemsFreeItemUnit(game, unit);
      ITEMSDataRelease(pool, unit);
      UnitFreeStaticPath(unit, __FILE__, __LINE__);
      break;
    default:
      UnitFreeStaticPath(unit, __FILE__, __LINE__);
      break;
  }
  // For every type the path is gone by now, so the pointer is cleared before the last steps.
  unit->hPath = nullptr;
  SUnitEventFreeHooks(game, unit);
  SUnitMsgFreeQueue(unit);
  // Whatever a type's release left queued goes now: no event may outlive its
  // unit (a running one forgets it and is dropped when its handler returns).
  EventFreeUnitEvents(game, unit);
  UnitFree(unit, __FILE__, __LINE__);
}

void SUnitRemoveAllRoomTiles(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  for (Unit* u = game->ptRoomTileUnits; u;) {
    // Read first, because SUnitRemove unlinks and frees the tile.
    Unit* next = u->pHashNext;
    SUnitRemove(game, u);
    u = next;
  }
  game->ptRoomTileUnits = nullptr;
}

void SUnitRemoveInventoryItems(KGAMEDATA* game, Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  SUnitRemoveStoredItems(game, unit->pInventory, unit);
}

void SUnitRemoveStoredItems(KGAMEDATA* game, Inventory* inventory, Unit* holder) {
  // A unit without an inventory ends here with nothing to do.
  if (!inventory) return;
  for (Unit* item = INVENTORYGetFirstItem(inventory); item;) {
    // The following item must be known before this one leaves the inventory and is freed.
    Unit* next = INVENTORYGetNextItem(item);
    if (!INVENTORYUnitIsItem(item)) ERROR_HALT(__LINE__);
    // With a holder the item is withdrawn from him while it is still in the inventory; an
    // inventory without one skips this step.
    if (holder) ItemModeWithdrawItem(holder, item, 1, 0);
    if (!INVENTORYRemoveItemSafe(inventory, item)) ERROR_HALT(__LINE__);
    if (item->eType < UNIT_NONE) SUnitRemove(game, item);
    item = next;
  }
  if (Unit* cursor = INVENTORYGetCursorItem(inventory); cursor && cursor->eType < UNIT_NONE) {
    // The cursor slot is emptied before the item is freed, so the inventory does not point at
    // freed memory.
    INVENTORYSetCursorItem(inventory, nullptr);
    SUnitRemove(game, cursor);
  }
}

Unit** SUnitGetTable(KGAMEDATA* game, u32 type) {
  if (!game || type >= GAME_UNIT_TABLES) ERROR_HALT(__LINE__);
  return game->aUnitTables[kTableOfType[type]];
}

// The bucket's head is read again after each removal, so no saved pointer can go stale even if one
// removal takes other units with it. Room tiles are refused by SUnitGetTable and have
// SUnitRemoveAllRoomTiles instead.
void SUnitRemoveAllOfType(KGAMEDATA* game, u32 type) {
  Unit** table = SUnitGetTable(game, type);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    while (table[b]) SUnitRemove(game, table[b]);
}

namespace {

template <typename F>
Unit* WalkType(KGAMEDATA* game, u32 type, F f) {
  for (Unit* head : game->aUnitTables[kTableOfType[type]]) {
    for (Unit* u = head; u;) {
      // Read before the callback runs, so the callback may remove the unit it is given. It must
      // not remove the one after it in the chain, as the walk goes on from there.
      Unit* next = u->pHashNext;
      if (!UnitHasState(u, kStateHidden) && f(u)) return u;
      u = next;
    }
  }
  return nullptr;
}

}  // namespace

Unit* SUnitFindByCallback(KGAMEDATA* game, u32 type, SUnitCallback callback, void* argument) {
  if (!game || !callback) ERROR_HALT(__LINE__);
  if (type != UNIT_PLAYER && type != UNIT_MONSTER) return nullptr;
  // Only an answer of exactly 1 stops the walk; other nonzero values count as no match.
  return WalkType(game, type, [&](Unit* u) { return callback(game, u, argument) == 1; });
}

void GameForEachPlayer(KGAMEDATA* game, SUnitCallback callback, void* argument) {
  if (!game || !callback) ERROR_HALT(__LINE__);
  // The callback's answer is ignored, so no player can end the walk early.
  WalkType(game, UNIT_PLAYER, [&](Unit* u) {
    callback(game, u, argument);
    return false;
  });
}

KGAMEDATA* SUnitGetGame(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  return unit->pGame;
}

BOOL SUnitIsRoomSeen(Unit* unit) {
  // A unit in no room counts as unseen.
  GameRoom* room = UnitGetRoom(unit);
  return room && room->nNumClients > 0 ? 1 : 0;
}

ClientRecord* SUnitGetClient(Unit* unit) {
  // A player whose data is not attached yet has no client and answers null, where SUnitSetClient
  // halts on the same condition.
  if (!unit || unit->eType != UNIT_PLAYER || !unit->uTypeData) return nullptr;
  return UnitGetPlayerData(unit)->pClient;
}

void SUnitSetClient(Unit* unit, ClientRecord* client) {
  if (!unit || unit->eType != UNIT_PLAYER || !unit->uTypeData) ERROR_HALT(__LINE__);
  UnitGetPlayerData(unit)->pClient = client;
}
