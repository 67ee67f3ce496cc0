/*
 * Runs containers, breakables and trapped objects, from the moment a unit operates them to the
 * events that follow later. An operate function goes on only in mode 0, and leaving that mode is
 * what makes a second use fail. Opening usually drops treasure, changes the mode and then arms a
 * trap, which does not go off at once: arming schedules an event, and the trap event looks its
 * function up in a table by kind. Treasure is chosen by difficulty, act and the level's place
 * within its act. Objects that work in stages keep their progress in their parameter byte between
 * events.
 */
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjLocal.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kTrapDelay = 35;
constexpr u16 kEventNoKey = 22, kEventUnlocked = 11, kEventTrap = 13;
constexpr i32 kKeylessClass = 6;
constexpr i32 kBarrelClass = 11;
constexpr i32 kTrapMonsterDefault = 234;
constexpr i32 kMaxDrops = TREASURE_DEFAULT_MAX;
// First and last level of each act, the tiers' reference.
constexpr i32 kActLevels[5][2] = {{2, 37}, {41, 73}, {76, 102}, {104, 108}, {109, 136}};

// One byte with several uses: for containers the low seven bits are the trap kind and 0x80 the
// lock, in ObjEventFloorTrap it is a state from 0 to 2, and in ObjEventErupt a counter. It is
// returned by reference so that those handlers can write it.
u8& Param(Unit* o) { return ObjData(o)->nObjectCode1; }
i32 TrapKind(Unit* o) { return Param(o) & 0x7F; }

i32 Difficulty(KGAMEDATA* g) { return g->bDifficulty; }
BOOL Expansion(KGAMEDATA* g) { return g->bExpansion != 0; }

// The clamp keeps the result a valid row of kActLevels even for an odd level number.
i32 ActOf(i32 level) { return std::clamp(DungeonGetActFromLevelId(level), 0, 4); }

// A drop of the treasure at the object, counting what came out.
struct DropCount {
  i32 items = 0;
  i32 magic = 0;
};
// Only the first item of a drop is judged: a drop of three items adds 1 to items, and 1 to magic
// only when that first one is magic or better.
Unit* DropOnce(ObjOperateParams* p, i32 quality, DropCount* count) {
  Unit* first = ObjectDropTreasure(p, quality);
  if (first && count) {
    ++count->items;
    if (ITEMSIsMagicOrBetter(first)) ++count->magic;
  }
  return first;
}

void Trap(ObjOperateParams* p) { ObjectsArmTrap(p, TrapKind(p->pObject)); }

// The last steps of an opened container: its footprint, then its trap.
i32 FinishOpen(ObjOperateParams* p) {
  ObjClearCollisionIfOpen(p->pObject);
  Trap(p);
  return 1;
}

// Stands in for the operate call's parameters when a drop comes from a timed event; player may be
// null there.
ObjOperateParams ParamsFor(KGAMEDATA* game, Unit* object, Unit* player) {
  return ObjOperateParams{game, object, player, ObjRgnGetSeed(game), static_cast<i32>(object->dwClassId)};
}

// ---- trap functions ----

void SpawnTrapMonster(KGAMEDATA* game, Unit* o, i32 cls) {
  GameRoom* room = UnitGetRoom(o);
  if (!room) return;
  // The object's own square is tried first. If that fails, an open square nearby is searched for
  // and the second spawn uses the room which that search reports.
  MonsterSpawnRequest r{game, room, nullptr, cls, 1, 0, UnitGetX(o), UnitGetY(o), -1, 0x88};
  if (MonsterSpawn(&r)) return;
  WorldPoint at{UnitGetX(o), UnitGetY(o)};
  GameRoom* found = nullptr;
  if (CollisionFindNearbyOpenCoord(room, &at, 1, 0x3F11, &found) && found)
    MonsterSpawnAt(game, found, at.nX, at.nY, cls, 1, 3, 8);
}

void ObjTrapMonster330(KGAMEDATA* g, Unit* o) { SpawnTrapMonster(g, o, 330); }
void ObjTrapMonster326(KGAMEDATA* g, Unit* o) { SpawnTrapMonster(g, o, 326); }
void ObjTrapMonster329(KGAMEDATA* g, Unit* o) { SpawnTrapMonster(g, o, 329); }
void ObjTrapMonster369(KGAMEDATA* g, Unit* o) { SpawnTrapMonster(g, o, 369); }

Unit* CreateFlagged(KGAMEDATA* g, i32 cls, i32 x, i32 y, GameRoom* room) {
  if (!ObjectsClassIsValid(cls)) return nullptr;
  Unit* u = SUnitCreate(g, UNIT_OBJECT, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
  // The value 2 leaves bit 0 clear, the bit ObjOperateLockableContainer reads as special.
  if (u) SUnitSetOperateByte(u, 2);
  return u;
}

void ObjTrapObjectPair(KGAMEDATA* g, Unit* o) {
  GameRoom* room = UnitGetRoom(o);
  if (!room) return;
  const i32 x = UnitGetX(o), y = UnitGetY(o);
  CreateFlagged(g, 162, x, y, room);
  // The second object is made only when the next square along x still lies in the same room; at
  // the edge just the first appears.
  if (RoomFindContainingPoint(room, x + 1, y) == room) CreateFlagged(g, 160, x + 1, y, room);
}

// Class 234 is barred from act index 0, the first act; every other pairing passes.
bool AmbushAllowed(i32 cls, i32 act) { return !(cls == kTrapMonsterDefault && act == 0); }

// One spawn of the level's trap monster near the object, widening the ring.
bool AmbushSpawn(KGAMEDATA* g, Unit* o, i32 cls) {
  for (i32 spread : {-1, 1, 3})
    if (MonsterSpawnNearUnit(g, o, cls, 1, spread, 0)) return true;
  return false;
}

void ObjTrapAmbush(KGAMEDATA* g, Unit* o) {
  // The mask holds the roll to 0 or 1, so the trap brings one or two monsters.
  const i32 count = 1 + static_cast<i32>(SeedRoll(ObjRgnGetSeed(g), 2) & 1);
  const i32 cls = ObjRgnGetTrapMonster(g, o);
  // The class range is tested here because ObjectsArmTrap tests only the pairing of class and act,
  // not whether the class is a monstats row.
  if (cls < 0 || cls >= DataTablesGetMonStatsCount() || !AmbushAllowed(cls, ActOf(ObjLevelOf(o)))) return;
  for (i32 i = 0; i < count; ++i) AmbushSpawn(g, o, cls);
}

// ---- small helpers of the containers ----

bool InMode0(Unit* o) { return o && o->dwMode == 0; }

void SpawnAmbushOne(ObjOperateParams* p) {
  const i32 cls = ObjRgnGetTrapMonster(p->pGame, p->pObject);
  if (cls >= 0 && cls < DataTablesGetMonStatsCount() && AmbushAllowed(cls, ActOf(ObjLevelOf(p->pObject))))
    AmbushSpawn(p->pGame, p->pObject, cls);
}

// Draws from the seed in the parameters, so the order of the rolls is part of the outcome: a roll
// added or moved changes the ones after it.
i32 RollObject(ObjOperateParams* p, i32 n) { return static_cast<i32>(SeedRoll(p->pSeed, n)); }

}  // namespace

// clang-format off
constexpr ObjTrapFn ObjectTrapTable[OBJECT_TRAP_KINDS] = {
    nullptr,            // 0
    ObjTrapMonster330,  // 1
    ObjTrapMonster326,  // 2
    ObjTrapMonster329,  // 3
    ObjTrapMonster369,  // 4
    ObjTrapObjectPair,  // 5
    ObjTrapMonster326,  // 6
    ObjTrapObjectPair,  // 7
    ObjTrapAmbush,      // 8
    ObjTrapAmbush,      // 9
};
// clang-format on

i32 ObjectChestTier(i32 difficulty, BOOL expansion, i32 level) {
  const i32 act = ActOf(level);
  const u8 d = static_cast<u8>(difficulty);
  const i32 l = DataTablesGetLevelMonsterLevel(level, d, expansion);
  const i32 la = DataTablesGetLevelMonsterLevel(kActLevels[act][0], d, expansion);
  const i32 lb = DataTablesGetLevelMonsterLevel(kActLevels[act][1], d, expansion);
  // A third of the act's span of monster levels. With la 10 and lb 24 it is (14 + 1) / 3 = 5, so
  // levels below 15 give tier 0, 15 to 19 tier 1 and 20 upwards tier 2.
  const i32 third = (std::abs(lb - la) + 1) / 3;
  if (l < la + third) return 0;
  return l >= la + 2 * third ? 2 : 1;
}

Unit* ObjectDropTreasure(ObjOperateParams* p, i32 quality) {
  // Missing parameters halt the program, while a missing room or treasure class below only means
  // that nothing drops.
  if (!p || !p->pObject || !p->pGame || !p->pObject->uTypeData) ERROR_HALT(__LINE__);
  Unit* o = p->pObject;
  GameRoom* room = UnitGetRoom(o);
  if (!room) return nullptr;
  KGAMEDATA* g = p->pGame;
  const i32 level = DungeonGetLevelId(room);
  const i32 tier = ObjectChestTier(Difficulty(g), Expansion(g), level);
  const TreasureClass* tc = DataTablesGetChestTreasureClass(Difficulty(g), ActOf(level), tier);
  if (!tc) return nullptr;
  Unit* out[kMaxDrops] = {};
  i32 n = 0;
  ItemsDropTreasureClass(g, o, p->pPlayer, tc, quality, ItemsGetSourceLevel(o, level), 0, out, &n, kMaxDrops);
  // Callers read null as "nothing came out", and some of them then leave the object unopened.
  return n > 0 ? out[0] : nullptr;
}

Unit* ObjectDropItemByCode(KGAMEDATA* game, Unit* unit, u32 code, i32 flag) {
  if (!game || !unit) return nullptr;
  const i32 row = DataTablesGetItemsIndexFromCode(code);
  GameRoom* home = UnitGetRoom(unit);
  if (row < 0 || !home) return nullptr;
  WorldPoint at{UnitGetX(unit), UnitGetY(unit)};
  GameRoom* room = ItemsFindDropCoord(home, &at, &at, 1, flag);
  if (!room) return nullptr;
  // The item level follows the unit's own room, even when the free spot was found in another one.
  return ObjCreateItemAt(game, room, row, at.nX, at.nY, unit, ItemsGetSourceLevel(unit, DungeonGetLevelId(home)));
}

Unit* ObjCreateItemAt(KGAMEDATA* game, GameRoom* room, i32 row, i32 x, i32 y, Unit* source, i32 level) {
  if (!game || !room || row < 0) return nullptr;
  ItemCreateParams c{};
  c.hSource = source;
  c.hGame = game;
  c.nItemLevel = level;
  c.nClassId = row;
  // The item is created in cursor mode and reaches the ground only through ItemsPlaceOnGround
  // below, which is skipped when the creation fails.
  c.nMode = ITEM_MODE_CURSOR;
  c.nX = x;
  c.nY = y;
  c.hRoom = room;
  c.wItemFormat = ItemsGetGameFormat(game);
  c.nQuality = ITEM_QUALITY_NORMAL;
  Unit* item = ItemsCreateItem(game, &c, 0);
  if (item) ItemsPlaceOnGround(game, 0, item, room, x, y);
  return item;
}

namespace {

// An item of the row on the ground at a square, at the level's monster level.
Unit* DropRowAt(KGAMEDATA* game, GameRoom* room, i32 row, i32 x, i32 y) {
  if (!game || !room) return nullptr;
  const i32 level = DataTablesGetLevelMonsterLevel(DungeonGetLevelId(room), game->bDifficulty, Expansion(game));
  return ObjCreateItemAt(game, room, row, x, y, nullptr, level);
}

}  // namespace

Unit* ItemsDropGoldAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y) {
  return DropRowAt(game, room, DataTablesGetItemsIndexFromCode(ItemCode("gld ")), x, y);
}

Unit* ObjectDropRandomItemAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y) {
  if (!game || !room) return nullptr;
  const i32 level = DataTablesGetLevelMonsterLevel(DungeonGetLevelId(room), game->bDifficulty, Expansion(game));
  // The floor of 1 applies to the choice of the item class; DropRowAt works out the item's own
  // level again, without it.
  return DropRowAt(game, room, ItemsPickRandomClass(std::max(1, level), &room->tSeed, game, 0), x, y);
}

void ObjectsArmTrap(ObjOperateParams* p, i32 kind) {
  // Kind 0 has a null entry in the table, so an object without a trap leaves here and no event is
  // scheduled.
  if (kind < 0 || kind >= OBJECT_TRAP_KINDS || !ObjectTrapTable[kind]) return;
  if (ObjectTrapTable[kind] == ObjTrapAmbush) {
    // An ambush that the act does not allow is not armed at all; otherwise the trap's event id
    // would be set on the object and then nothing would come.
    const i32 cls = ObjRgnGetTrapMonster(p->pGame, p->pObject);
    if (!AmbushAllowed(cls, ActOf(ObjLevelOf(p->pObject)))) return;
  }
  ObjectsScheduleEvent(p->pGame, p->pObject, 4, kTrapDelay);
  SUnitSetEventId(p->pObject, kEventTrap, 0);
}

// Swaps some kinds for kind 2 by level: kind 3 fires as 2 in level 30 but stays 3 in level 25, and
// kind 8 turns into 2 from level 75 on. The object's byte is not changed, as the swap is made only
// on firing.
i32 ObjectTrapKindFired(i32 kind, i32 level) {
  if ((kind == 8 && level >= 75) || (kind == 3 && level < 40 && level != 25) ||
      ((kind == 1 || kind == 4) && level < 40))
    return 2;
  return kind;
}

void ObjEventTrapFire(KGAMEDATA* game, Unit* o) {
  const i32 kind = ObjectTrapKindFired(TrapKind(o), ObjLevelOf(o));
  // The seven-bit kind can reach 127 and must be bounded before it indexes the table; the mask
  // already rules out negative values.
  if (kind >= OBJECT_TRAP_KINDS) return;
  if (!ObjectTrapTable[kind]) {
    // Only a changed parameter byte gets here: the trap is dropped.
    ObjLogOnce(kObjLogTrapKind0, static_cast<i32>(o->dwClassId), "a trap of kind 0 went off, nothing fires");
    return;
  }
  ObjectTrapTable[kind](game, o);
}

// ---- containers ----

i32 ObjOperateContainerAmbush(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  // When nothing drops, the object is still in mode 0 and can be operated again.
  if (!ObjectDropTreasure(p, 0)) return 0;
  ObjOpen(p->pGame, o);
  // A roll of 8192 or more out of 10000 brings a monster, roughly 18 times in 100.
  if (RollObject(p, 10000) >= 8192) SpawnAmbushOne(p);
  return FinishOpen(p);
}

i32 ObjOperateContainerSmall(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  // Opened before the roll, so the container is used up even when the roll gives no treasure.
  ObjOpen(p->pGame, o);
  if (RollObject(p, 100) <= 20) ObjectDropTreasure(p, 0);
  return FinishOpen(p);
}

i32 ObjOperateContainer(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  // The result is ignored: unlike in ObjOperateContainerAmbush, an empty drop does not stop the
  // opening.
  ObjectDropTreasure(p, 0);
  ObjOpen(p->pGame, o);
  return FinishOpen(p);
}

i32 ObjOperateBreakable(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  Unit* op = p->pPlayer;
  if (op && op->eType == UNIT_PLAYER && SkillsGetSkillByIdAndOwner(op, 1, -1)) {
    // The skill's own mode when it is one that starts against a unit.
    const SkillsRecord* skill = DataTablesGetSkillsRecord(1);
    // A missing row counts as mode 0. Any mode outside the five listed is replaced by
    // PLRMODE_ATTACK1, since the start below is aimed at a unit.
    const u32 anim = skill ? skill->nAnim : 0;
    const bool targeted = anim == PLRMODE_ATTACK1 || anim == PLRMODE_ATTACK2 || anim == PLRMODE_CAST ||
                          anim == PLRMODE_THROW || anim == PLRMODE_KICK;
    StartModeID(p->pGame, op, 1, targeted ? anim : PLRMODE_ATTACK1, UNIT_OBJECT, o->dwUnitId, 0);
  }
  // Leaving mode 0 comes before the rolls, so the object is broken whether or not a monster or
  // treasure follows.
  ObjSetMode(o, 1);
  ObjSetSelectable(o, false);
  UnitClearFootprint(o);
  if (RollObject(p, 10000) >= 8192) SpawnAmbushOne(p);
  if (RollObject(p, 100) <= 20) ObjectDropTreasure(p, 0);
  ObjScheduleModeOneEnd(p->pGame, o);
  return 1;
}

i32 ObjOperateDamageOnce(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  // Two separate hits on the operator: variant 0 fills nDam and reaches 3, variant 1 is fire and
  // reaches nParm[0] + 1. Without an operator both calls return at once.
  ObjectDamageUnit(p->pGame, o, p->pPlayer, 0);
  ObjectDamageUnit(p->pGame, o, p->pPlayer, 1);
  ObjSetMode(o, 1);
  ObjScheduleModeOneEnd(p->pGame, o);
  return 1;
}

i32 ObjOperateEruptOrDrop(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  // About one use in ten erupts and schedules event 9. The rest try a drop, and if that gives
  // nothing the object stays in mode 0 for another try, though 1 is returned all the same.
  if (RollObject(p, 100) >= 90) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
    ObjectsScheduleEvent(p->pGame, o, 9, 20);
  } else if (ObjectDropTreasure(p, 0)) {
    ObjSetMode(o, 5);
  }
  return 1;
}

i32 ObjOperateDelayedDrop(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  ObjOpen(p->pGame, o);
  // The added 1 keeps the delay above 0 for a parameter of 0; a parameter of 24 waits 25.
  ObjectsScheduleEvent(p->pGame, o, 10, ObjectGetTxt(o)->nParm[1] + 1);
  ObjClearCollisionIfOpen(o);
  Trap(p);
  // The player's id is kept, not the pointer, because the unit may be gone when the drop falls
  // due; -1 stands for nobody.
  ObjectsSetOwnerId(o, p->pPlayer ? static_cast<i32>(p->pPlayer->dwUnitId) : -1);
  return 1;
}

i32 ObjOperateContainerRegionMonster(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  if (!ObjectDropTreasure(p, 0)) return 0;
  ObjOpen(p->pGame, o);
  // nParm[7] is a threshold on the roll over 255, and as the comparison includes equality, 0 still
  // lets a roll of 0 through.
  if (RollObject(p, 255) <= ObjectGetTxt(o)->nParm[7]) {
    MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(p->pGame), ObjLevelOf(o));
    // Takes the first entry of the region that has a monstats row and mode 2, and tries it once;
    // the break follows even when the spawn fails.
    for (i32 i = 0; region && i < region->nEntries; ++i) {
      const i32 cls = region->aEntries[i].nClass;
      if (!DataTablesGetMonStatsRecord(cls) || !DataTablesMonsterHasMode(cls, 2)) continue;
      MonsterSpawnNearUnit(p->pGame, o, cls, 1, 3, 0);
      break;
    }
  }
  return FinishOpen(p);
}

namespace {

// Up to `tries` drops of the quality until `want` of them were magic or better
// (0 = stop at nothing); what the drops gave is counted.
void DropUntilMagic(ObjOperateParams* p, i32 quality, i32 tries, i32 want, DropCount* count) {
  for (i32 i = 0; i < tries; ++i) {
    if (!DropOnce(p, quality, count)) return;
    // count must not be null here, although DropOnce itself accepts null.
    if (count->magic >= want) return;
  }
}

void DropCode(ObjOperateParams* p, const char (&code)[5], i32 times) {
  for (i32 i = 0; i < times; ++i) ObjectDropItemByCode(p->pGame, p->pObject, ItemCode(code), 0);
}

void Class397Drops(ObjOperateParams* p) {
  // One roll picks the band: below 1200 a drop of quality 7, 5 or 6, below 3200 up to three magic
  // items of quality 4, below 6200 two of them with gold, and above that the common ending alone.
  // The first two bands also fall through to that ending when they gave no magic item or no item
  // at all.
  const i32 r = RollObject(p, 10000);
  DropCount c;
  bool rest = false;
  if (r < 1200) {
    const i32 q = r < 200 ? 7 : r < 600 ? 5 : 6;
    DropUntilMagic(p, q, 2, 1, &c);
    rest = c.magic == 0;
  } else if (r < 3200) {
    DropUntilMagic(p, 4, 10, 3, &c);
    rest = c.items == 0;
  } else if (r < 6200) {
    DropUntilMagic(p, 4, 10, 2, &c);
    i32 others = c.items - c.magic;
    if (others == 0 && DropOnce(p, 0, nullptr)) ++others;
    // Gold fills up to seven with the items that were not magic: three of them leave 7 - 3 = 4
    // piles.
    DropCode(p, "gld ", std::max(0, 7 - others));
    return;
  } else {
    rest = true;
  }
  if (!rest) return;
  // A fresh count, so drops made in the bands above neither end this loop early nor reduce the
  // filler.
  DropCount d;
  DropUntilMagic(p, 4, 10, 1, &d);
  const i32 others = d.items - d.magic;
  for (i32 i = 0; i < 4 - others; ++i) DropOnce(p, 0, nullptr);
  DropCode(p, "gld ", 5);
  DropCode(p, "hp3 ", 2);
  DropCode(p, "mp3 ", 2);
}

}  // namespace

i32 ObjOperateLockableContainer(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return 0;
  Unit* op = p->pPlayer;
  const bool locked = (Param(o) & 0x80) != 0;
  if (locked) {
    // A player of class 6 opens locks without the key call being reached. Everyone else needs it
    // to succeed, and a missing operator or a monster cannot open a locked container.
    const bool keyless = op && static_cast<i32>(op->dwClassId) == kKeylessClass && op->eType == UNIT_PLAYER;
    if (!keyless && !(op && op->eType == UNIT_PLAYER && ItemModeUseObjectKey(p->pGame, op))) {
      if (op) SUnitSetEventId(op, kEventNoKey, 0);
      // The lock bit and the mode are untouched, so the container can be tried again later.
      return 0;
    }
    if (op) {
      SUnitSetEventId(op, kEventUnlocked, 0);
      if (ClientRecord* client = ObjClientOf(op)) SUnitMsgSendEventId(op, client);
    }
  }
  const i32 n = locked ? 2 : 1;
  const bool special = (SUnitGetOperateByte(o) & 1) != 0;
  i32 quality = 0;
  // A special container gives quality 6 for a roll below 5 and quality 4 otherwise.
  if (special) quality = RollObject(p, 100) < 5 ? 6 : 4;
  if (o->dwClassId == 397) {
    Class397Drops(p);
  } else if (RollObject(p, 100) >= 25 || special || locked) {
    // A plain unlocked container stays empty on a roll below 25. That roll is drawn for special
    // and locked ones too, as it stands first in the condition, so the rolls after it do not
    // shift.
    DropCount c;
    for (i32 i = 0; i < n; ++i) DropOnce(p, quality, &c);
    // A special container gets up to ten more drops, until one of them is magic or better.
    for (i32 i = 0; special && c.magic == 0 && i < 10; ++i) DropOnce(p, quality, &c);
  }
  // An object whose row has no mode 1 goes straight to mode 2, with no end of mode 1 to schedule.
  if (ObjectGetTxt(o)->nMode[1]) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
  } else {
    ObjSetMode(o, 2);
  }
  ObjSetSelectable(o, false);
  if (o->dwDropItemCode && !ItemCodeIsBlank(o->dwDropItemCode)) ItemsDropItemByCode(p->pGame, o, 0, nullptr, nullptr);
  Trap(p);
  return 1;
}

namespace {

bool WithinOfPoint(Unit* u, i32 x, i32 y, i32 range) {
  const i32 dx = UnitGetX(u) - x, dy = UnitGetY(u) - y;
  // Compares squares and needs no root: for range 3 the limit is 9, so an offset of 2, 2 (8) is
  // inside and 3, 1 (10) is outside.
  return dx * dx + dy * dy <= range * range;
}

void Explode(KGAMEDATA* game, Unit* o, i32 depth) {
  // Mode 1 is set before any neighbour is visited. Two barrels side by side find each other, and
  // the changed mode is what keeps the second from setting off the first again.
  ObjSetMode(o, 1);
  ObjSetSelectable(o, false);
  GameRoom* room = UnitGetRoom(o);
  if (room) {
    const i32 x = UnitGetX(o), y = UnitGetY(o);
    // The chain is found first: the damage below may remove units.
    Unit* next[16] = {};
    i32 nNext = 0;
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
      if (u == o || u->eType == UNIT_ROOMTILE) continue;
      if (u->eType == UNIT_OBJECT) {
        // Only unexploded barrels within distance 2 carry the chain on, and at most 16 per
        // explosion; other objects are passed over without damage.
        if (static_cast<i32>(u->dwClassId) == kBarrelClass && u->dwMode == 0 && UnitGetDistance(u, o) <= 2 &&
            nNext < 16)
          next[nNext++] = u;
        continue;
      }
      const bool player = u->eType == UNIT_PLAYER && u->dwMode != 17;
      const bool monster = u->eType == UNIT_MONSTER && u->dwMode != 12;
      if ((player || monster) && WithinOfPoint(u, x, y, 3)) ObjectDamageUnit(game, o, u, 0);
    }
    // Depth bounds a chain through a room full of barrels.
    for (i32 i = 0; i < nNext && depth < 64; ++i)
      if (next[i]->dwMode == 0) Explode(game, next[i], depth + 1);
  }
  UnitClearFootprint(o);
  ObjScheduleModeOneEnd(game, o);
}

}  // namespace

i32 ObjOperateExploding(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!o || o->dwMode != 0) return 0;
  Explode(p->pGame, o, 0);
  return 1;
}

void ObjectDropMissileTreasure(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!InMode0(o)) return;
  for (i32 i = 0; i < 3; ++i) ObjectDropTreasure(p, 4);
  const u32 codes[2] = {ItemsGetHealthPotionCode(o), ItemsGetManaPotionCode(o)};
  // The object's own drop code is borrowed to hand each potion code to ItemsDropItemByCode and is
  // put back after the loop, so the preset code outlives it.
  const u32 saved = o->dwDropItemCode;
  for (u32 code : codes) {
    if (!code) {
      ObjLogOnce(kObjLogPotionCode, static_cast<i32>(o->dwClassId), "no potion code for its act, none drops");
      continue;
    }
    o->dwDropItemCode = code;
    for (i32 i = 0; i < 2; ++i) ItemsDropItemByCode(p->pGame, o, 0, nullptr, nullptr);
  }
  o->dwDropItemCode = saved;
  if (ObjectGetTxt(o)->nMode[1]) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
  } else {
    ObjSetMode(o, 2);
  }
  ObjSetSelectable(o, false);
}

// ---- timed events ----

void ObjEventFloorTrap(KGAMEDATA* game, Unit* o) {
  // State 0 waits, 1 is sprung and 2 has struck. A player on the trap moves it from 0 to 1; one
  // still there, or newly there, 25 later is hurt and moves it to 2, and the next event resets
  // mode and state. With nobody left at state 1 it returns to 0. Each path schedules event 3
  // again, which keeps the trap running.
  u8& state = Param(o);
  GameRoom* room = UnitGetRoom(o);
  if (state == 2) {
    if (o->dwMode != 0) {
      ObjSetMode(o, 0);
      state = 0;
    }
    ObjectsScheduleEvent(game, o, 3, 15);
    return;
  }
  bool triggered = false;
  bool hit = false;
  if (room) {
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
      if (u->eType != UNIT_PLAYER || u->dwMode == 17 || UnitGetDistance(u, o) >= 1) continue;
      if (state == 0) {
        SUnitSetEventId(o, kEventTrap, 0);
        triggered = true;
      } else {
        ObjectDamageUnit(game, o, u, 0);
        hit = true;
      }
    }
  }
  if (state == 0) {
    if (triggered) state = 1;
    ObjectsScheduleEvent(game, o, 3, triggered ? 25 : 15);
    return;
  }
  if (hit) {
    state = 2;
    ObjSetMode(o, 1);
  } else {
    state = 0;
  }
  // The frame count is shifted down by 8 bits before use: 2560 gives 10, and with the added 1 a
  // wait of 11.
  ObjectsScheduleEvent(game, o, 3, (ObjectGetTxt(o)->nFrameCnt[1] >> 8) + 1);
}

void ObjEventErupt(KGAMEDATA* game, Unit* o) {
  switch (o->dwMode) {
    case 1:
      // Nothing happens in mode 1 but another look after 10, until the mode has moved on.
      ObjectsScheduleEvent(game, o, 9, 10);
      break;
    case 2: {
      u8& count = Param(o);
      ++count;
      // With the counter starting at 0, the first event in mode 2 does the area damage and the
      // second, 25 later, drops the treasure.
      if (count <= 1) {
        ObjectsAreaDamage(game, o);
        ObjectsScheduleEvent(game, o, 9, 25);
      } else {
        ObjOperateParams p = ParamsFor(game, o, nullptr);
        // When nothing drops, no further event is scheduled and the object stays in mode 2.
        if (ObjectDropTreasure(&p, 0)) {
          ObjSetMode(o, 3);
          ObjectsScheduleEvent(game, o, 9, (ObjectGetTxt(o)->nFrameCnt[3] >> 8) + 1);
        }
      }
      break;
    }
    case 3:
      // Ends the sequence, as mode 4 schedules nothing more.
      ObjSetMode(o, 4);
      break;
    default:
      break;
  }
}

void ObjEventDelayedDrop(KGAMEDATA* game, Unit* o) {
  const i32 owner = ObjectsGetOwnerId(o);
  // An id of -1 skips the search, and the treasure then drops without a player.
  Unit* player = owner >= 0 ? SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(owner)) : nullptr;
  ObjOperateParams p = ParamsFor(game, o, player);
  ObjectDropTreasure(&p, 0);
}

// ---- the objects' damage ----

void ObjectDamageUnit(KGAMEDATA* game, Unit* object, Unit* target, i32 variant) {
  if (!game || !object || !target || object->eType != UNIT_OBJECT || !object->uTypeData) return;
  if (target->eType != UNIT_PLAYER && target->eType != UNIT_MONSTER) return;
  GameRoom* room = UnitGetRoom(target);
  // Damage is refused in town rooms and for dead targets, so callers such as Explode need not test
  // for town themselves.
  if (!room || DungeonIsTownRoom(room) || SUnitIsDead(target)) return;
  const ObjectsRecord* row = ObjectGetTxt(object);
  // Variant 1 is the area form: it reaches as far as the object's area.
  const i32 reach = variant == 1 ? row->nParm[0] + 1 : 3;
  if (UnitGetDistance(target, object) > reach) return;
  const i32 level = ObjLevelOf(object);
  // The floor of 1 makes (2 + 4) * 256 = 1536 the least full amount, before the row's percentage.
  const i32 mlvl = std::max(1, DataTablesGetLevelMonsterLevel(level, game->bDifficulty, Expansion(game)));
  // The row's "Damage" is a percent of the level's trap damage (0: all of it).
  const i32 pct = row->nDamage ? row->nDamage : 100;
  // Amounts are in units of 256: monster level 10 at 50 percent gives 24 * 256 * 50 / 100 = 3072,
  // or 12 points. The product is taken in 64 bits so that it cannot overflow before the division.
  const i32 amount = static_cast<i32>((static_cast<i64>(mlvl) * 2 + 4) * 256 * pct / 100);
  DamageRecord r{};
  r.dwHitFlags = DMG_HIT_NOT_HOSTILE | DMG_HIT_NO_LIFE_LEECH | DMG_HIT_NO_MANA_LEECH | DMG_HIT_NO_STAMINA_DRAIN;
  r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_GETHIT;
  if (variant == 1)
    r.nFire = amount;
  else
    r.nDam = amount;
  SUnitDmgApplyDamage(game, object, target, 1, &r);
}
