// Bytes set up a small world on the sample kit's tables, a 3 x 3 block of
// rooms on level 21 or on the town level 1: players, monsters, missiles and
// objects of chosen classes, modes, stats and states, players and monsters
// holding chosen items in their hands and skills at chosen levels. Then they call the shared rules over those units as their
// callers would: skill formulas, parameter codes and damage, the use and
// learn checks, missile numbers and damage records, monster families, spawns
// and ranks, defense, block, reach, distances, line tests and searches.
// Nothing may halt; the sanitizers watch the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

// Unit positions are in squares, five to a tile along each axis, so tile counts and the origin
// tile are multiplied by 5 before they meet a unit's x or y.
constexpr i32 kRoomSquares = vqworld::kGridRoomTiles * 5;
constexpr i32 kOrigin = vqworld::kGridOriginTile * 5;
constexpr i32 kBlock = 3 * kRoomSquares;
constexpr size_t kMaxUnits = 10;

// The kit's monster rows the rules name: families, spawners, the archer, the
// combat rows and a few plain ones; other classes come from the whole table.
constexpr i32 kMonsters[] = {0,   1,   2,   4,   7,   15,  16,  17,  68,  78,  79,  96,  114, 116,
                             206, 207, 228, 243, 258, 261, 267, 284, 285, 286, 298, 301, 310, 321,
                             333, 334, 359, 417, 418, 453, 484, 537, 540, 544, 562, 570, 600, 604,
                             610, 611, 612, 620, 711, 712};
// 526 and 528 take a callback that names their minion.
constexpr i32 kCallbackSpawners[] = {526, 528};
// States the rules read.
constexpr i32 kStates[] = {12, 42, 101, 114, 121, 140, 146};
// Stats the rules read: attributes, life, mana, level, defense, block,
// damage, to-hit, resistances and the skill bonuses.
constexpr i32 kStats[] = {0,  1,  2,  3,  6,  7,  8,  9,  12, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                          25, 31, 39, 41, 43, 45, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                          97, 107, 119, 127, 157, 158, 180, 188, 204, 342, 345, 350, 351};

// A cursor over the input that can be read past its end: Byte then gives 0 without moving, so the
// readers built on it need no length checks. Loops that must stop with the input ask More.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  u8 Byte() { return at < size ? data[at++] : 0; }
  // Bytes are read in order whatever the compiler's order of operands.
  i32 Word() {
    // The low byte comes first and the 16-bit result is sign-extended: bytes FE FF give -2, bytes
    // 05 00 give 5.
    const u32 lo = Byte();
    return static_cast<i16>(lo | Byte() << 8);
  }
  i32 Long() {
    // The mask drops the sign extension of the low word, which would otherwise set all the upper
    // bits. Bytes 00 80 01 00 read as words -32768 and 1; masked, the low half is 0x8000 and the
    // result 0x18000.
    const u32 lo = static_cast<u32>(Word()) & 0xFFFF;
    return static_cast<i32>(lo | static_cast<u32>(Word()) << 16);
  }
  template <typename T, size_t N>
  T Pick(const T (&list)[N]) {
    // One byte picks the entry, so a list longer than 256 entries would have a tail that cannot be
    // reached. Exhausted input picks the first entry.
    return list[Byte() % N];
  }
  // Mostly small levels, sometimes far beyond the table's bands or below 0.
  i32 Level() {
    // Bytes 0-199 give levels 0 to 39, 200-239 a signed 16-bit level and 240-255 a full 32-bit
    // one. Byte 85 is level 5; byte 210 takes two more bytes from the input.
    const u8 b = Byte();
    if (b < 200) return b % 40;
    if (b < 240) return Word();
    return Long();
  }
};

// Built once at start-up and shared by all inputs, so a unit left in a room would still be there
// for the next input; World's destructor takes them out again.
vqworld::Grid* gGrids[2] = {};  // level 21, the town level 1
// Must be set before the first unit or object is made, since RoomOf reads it.
vqworld::Grid* gGrid = nullptr;  // this input's

// A bare room of each level of the table, for the level's family members.
struct LevelRoom {
  // The three records are linked by address, room to drlg to level, so a LevelRoom must not move
  // once linked.
  DrlgLevel level{};
  DrlgRoom drlg{};
  GameRoom room{};
};
// Held by pointer so that growth of the vector leaves the links inside each entry valid. The index
// equals the level id.
std::vector<std::unique_ptr<LevelRoom>> gLevelRooms;

// Turns a square into a room column and row of the block. Placement keeps x and y from kOrigin up
// to kOrigin + kBlock - 1, which gives 0 to 2 on each axis.
GameRoom* RoomOf(i32 x, i32 y) { return vqworld::GridRoom(gGrid, (x - kOrigin) / kRoomSquares, (y - kOrigin) / kRoomSquares); }

// Owns everything one input creates. Units, items and objects are raw pointers freed by the
// destructor, so each new one has to be pushed to its list or it outlives the input.
struct World {
  std::vector<Unit*> units;  // players, monsters and missiles, in rooms
  std::vector<Unit*> items;  // held by the players
  std::vector<Unit*> objects;
  std::vector<std::unique_ptr<ObjectData>> objectData;
  // The teardown order matters: footprints and room membership go while the unit still has its
  // path, and inventories go before the items they refer to.
  ~World() {
    for (Unit* o : objects) {
      PathRemoveUnitFootprint(o, 1);
      UnitRemoveFromRoom(o);
      UnitFreeStaticPath(o, __FILE__, __LINE__);
      // The object's data belongs to objectData, which is destroyed after this body, so the unit
      // must let go of it before it is freed.
      o->uTypeData = nullptr;
      UnitFree(o, __FILE__, __LINE__);
    }
    for (Unit* u : units)
      if (u->pInventory) INVENTORYFree(u->pInventory);
    for (Unit* it : items) {
      ITEMSDataRelease(nullptr, it);
      UnitFreeStaticPath(it, __FILE__, __LINE__);
      UnitFree(it, __FILE__, __LINE__);
    }
    for (Unit* u : units) {
      if (u->pSkills) SkillsFreeList(u);
      PathRemoveUnitFootprint(u, 1);
      UnitRemoveFromRoom(u);
      PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
      // The path is already freed here; clearing the handle keeps UnitFree from meeting a stale
      // pointer.
      u->hPath = nullptr;
      UnitFree(u, __FILE__, __LINE__);
    }
  }
  // Needs at least one unit, as the modulo would otherwise divide by zero.
  Unit* At(Reader& in) const { return units[in.Byte() % units.size()]; }
  // Any unit of the world, objects too.
  Unit* Any(Reader& in) const {
    // Units and objects are numbered as one list, units first. With 4 units and 2 objects, byte 11
    // gives index 5, the second object.
    const size_t i = in.Byte() % (units.size() + objects.size());
    return i < units.size() ? units[i] : objects[i - units.size()];
  }
  // Searches circularly from a start the input picks, so that different units of the type can be
  // found, and gives null when there is none. With 5 units and byte 8 the order is 3, 4, 0, 1, 2.
  Unit* OfType(Reader& in, u32 type) const {
    const size_t start = in.Byte();
    for (size_t i = 0; i < units.size(); ++i) {
      Unit* u = units[(start + i) % units.size()];
      if (u->eType == type) return u;
    }
    return nullptr;
  }
};

i32 SkillCount() { return sgtDataTables.nNumSkills; }
i32 MissileCount() { return sgtDataTables.nNumMissiles; }

// A skill id: mostly a row, sometimes one past the table or below 0.
i32 SkillId(Reader& in) {
  // Byte 255 gives -1, and 250 to 254 give the row count plus 2, 3, 0, 1 and 2. The remaining
  // bytes wrap around the table, so a row from 250 on is not reached this way.
  const u8 b = in.Byte();
  if (b >= 250) return b == 255 ? -1 : SkillCount() + (b & 3);
  return b % SkillCount();
}

i32 MissileId(Reader& in) {
  const u8 b = in.Byte();
  if (b >= 250) return b == 255 ? -1 : MissileCount() + (b & 3);
  return b % MissileCount();
}

i32 MonsterClass(Reader& in) {
  const u8 b = in.Byte();
  // 160 of the 256 byte values choose from the named rows; the others take a further word for any
  // row of the table.
  if (b < 160) return kMonsters[b % (sizeof(kMonsters) / sizeof(kMonsters[0]))];
  // Clearing the sign bit keeps the remainder from being negative: a word of -1 becomes 32767
  // before the modulo.
  return static_cast<i32>(in.Word() & 0x7FFF) % sgtDataTables.nNumMonStats;
}

// The callback handed to MonsterGetMinionSpawn. It tells 526 apart and answers 96 for any other
// class.
i32 MinionOf(Unit* spawner) { return spawner->dwClassId == 526 ? 15 : 96; }

// A skill formula's offset as the tables hold it.
i32 SkillCalc(Reader& in, i32 skillId) {
  // Formula offsets come from the row itself and not from raw input. An id without a row gives -1
  // and takes no byte, so the bytes that follow are then read by the caller's next step.
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  if (!r) return -1;
  const i32 calcs[] = {r->nCalc1,         r->nCalc2,          r->nCalc3,           r->nCalc4,
                       r->nToHitCalc,     r->nDmgSymPerCalc,  r->nEDmgSymPerCalc,  r->nELenSymPerCalc};
  return in.Pick(calcs);
}

i32 MissileCalc(Reader& in, i32 missileId) {
  const MissilesRecord* r = DataTablesGetMissileRecord(missileId);
  if (!r) return -1;
  const i32 calcs[] = {r->nSrvCalc1, r->nCltCalc1, r->nSHitCalc1, r->nCHitCalc1, r->nDmgCalc1, r->nDmgSymPerCalc,
                       r->nEDmgSymPerCalc};
  return in.Pick(calcs);
}

// An object of the kit's first rows on the block, standing as the world
// places objects.
void MakeObject(World& w, Reader& in) {
  const i32 classId = in.Byte() % 14;
  // The byte is scaled to the block: 0 lands on the origin, 128 in the middle, and 255 still falls
  // short of kBlock, so the position lies in one of the nine rooms.
  const i32 x = kOrigin + in.Byte() * kBlock / 256, y = kOrigin + in.Byte() * kBlock / 256;
  Unit* o = UnitAlloc(nullptr, UNIT_OBJECT, __FILE__, __LINE__);
  // Objects count from 500, items from 1000 and the other units from 1; with at most 10 units, 10
  // objects and 30 items the ranges cannot meet.
  o->dwUnitId = 500 + static_cast<u32>(w.objects.size());
  o->dwClassId = classId;
  o->dwMode = in.Byte() % NUM_OBJECT_MODES;
  w.objectData.push_back(std::make_unique<ObjectData>());
  w.objectData.back()->pObjectTxt = DataTablesGetObjectsRecord(classId);
  o->uTypeData = w.objectData.back().get();
  GameRoom* room = RoomOf(x, y);
  // The static path has to exist before a position can be stored in it, and the position is set
  // before the object joins the room and stamps its footprint.
  UnitAllocStaticPath(o, __FILE__, __LINE__);
  UnitSetStaticPosition(o, room, x, y);
  UnitAddToRoom(o, room);
  PathAddUnitFootprint(o);
  w.objects.push_back(o);
}

// The kind byte decides several things at once: its remainder by 3 the type, bits 3 and 4 the
// class flags, bit 5 a monster's data record, and bits 6 and 7 together a callback spawner. Kind
// 0xC1 is 193, remainder 1: a monster of class 526 or 528 without a data record.
void MakeUnit(World& w, Reader& in) {
  const u8 kind = in.Byte();
  const u32 type = kind % 3 == 0 ? UNIT_PLAYER : kind % 3 == 1 ? UNIT_MONSTER : UNIT_MISSILE;
  i32 classId = 0;
  u32 mode = 0;
  switch (type) {
    // The comma operator runs left to right, so the class byte is read before the mode byte.
    case UNIT_PLAYER: classId = in.Byte() % NUM_PLAYER_CLASSES, mode = in.Byte() % NUM_PLAYER_MODES; break;
    case UNIT_MONSTER:
      classId = (kind & 0x80) && (kind & 0x40) ? in.Pick(kCallbackSpawners) : MonsterClass(in);
      mode = in.Byte() % NUM_MONSTER_MODES_TABLE;
      break;
    default: classId = MissileId(in) % MissileCount(), mode = in.Byte() % 3; break;
  }
  const i32 x = kOrigin + in.Byte() * kBlock / 256, y = kOrigin + in.Byte() * kBlock / 256;
  Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
  u->dwUnitId = static_cast<u32>(w.units.size() + 1);
  u->dwClassId = classId;
  u->dwMode = mode;
  u->dwFlags |= (kind >> 3 & 3) * UNIT_FLAG_CLASS_A;
  // Seeded from the kind byte alone, so an input replays with the same random numbers; kind 2
  // gives seed 1955. Two units of one kind start with the same seed.
  SeedInit(&u->tSeed, kind * 977u + 1);
  StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
  UnitPath* path = PathCreate(nullptr, RoomOf(x, y), x, y, u, 0);
  // The target is at most 10 squares away on each axis, and may lie outside the block for a unit
  // near its edge.
  const i32 tx = x + in.Byte() % 21 - 10, ty = y + in.Byte() % 21 - 10;
  PathSetTargetCoords(path, tx, ty);
  if (type == UNIT_MONSTER && (kind & 0x20)) {
    // Its components as the monster's composite picks them; freed with it.
    auto* data = static_cast<MonsterData*>(MemPoolAlloc(nullptr, sizeof(MonsterData), __FILE__, __LINE__));
    std::memset(static_cast<void*>(data), 0, sizeof(MonsterData));
    data->pMonStatsTxt = DataTablesGetMonStatsRecord(classId);
    for (u8& c : data->anComponents) c = in.Byte() & 7;
    data->dwTypeFlags = in.Byte();
    u->uTypeData = data;
  }
  // Missiles get neither inventory nor skill list; Equip, SomeSkill and the destructor test those
  // pointers for this reason.
  if (type != UNIT_MISSILE) {
    INVENTORYAlloc(nullptr, u);
    u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  } else {
    // The missile's data record must exist before the skill and level are stored in it.
    MissileDataAlloc(u, __FILE__, __LINE__);
    MissileSetSkill(u, SkillId(in));
    MissileSetLevel(u, in.Level());
  }
  w.units.push_back(u);
}

void Equip(World& w, Unit* owner, Reader& in) {
  if (!owner->pInventory) return;
  // Row and location bytes are both read before the row is tested, so an unknown item takes as
  // much input as a known one.
  const ItemsRecord* row = DataTablesGetItemsRecord(in.Byte());
  const i32 location = 4 + (in.Byte() & 1);
  if (!row) return;
  Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  it->dwUnitId = 1000 + static_cast<u32>(w.items.size());
  // The class id is the row's distance from row 0, which relies on the item rows being one
  // contiguous array.
  it->dwClassId = static_cast<i32>(row - DataTablesGetItemsRecord(0));
  StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSDataInit(nullptr, it);
  UnitAllocStaticPath(it, __FILE__, __LINE__);
  ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
  ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
  // Recorded before the placement is tried, so an item the inventory refuses is still freed with
  // the world.
  w.items.push_back(it);
  // Only a result of 1 means the item is placed; a refused item gets no body location and does not
  // update the wielded weapon.
  if (INVENTORYPlaceItemAtBodyLoc(owner->pInventory, it, location) == 1) {
    ITEMSDataSetBodyLocation(it, static_cast<u8>(location));
    INVENTORYUpdateWieldOnEquip(owner->pInventory, it);
  }
}

// Gives the unit's skill, adding it when missing, so a check can leave the unit with a skill that
// later calls see. Missiles have no list: they give null and take no byte.
Skill* SomeSkill(Unit* u, Reader& in) {
  if (!u->pSkills) return nullptr;
  const i32 id = in.Byte() % SkillCount();
  Skill* s = SkillsGetUnitSkill(u, id);
  return s ? s : SkillsAddSkill(u, id);
}

i32 TestAny(Unit*, void*) { return 1; }
i32 TestMonsters(Unit* u, void*) { return u->eType == UNIT_MONSTER; }
i32 RejectOdd(Unit* u, UnitFindFilter*) { return static_cast<i32>(u->dwUnitId & 1); }

// Writes to a volatile must be carried out, so the compiler cannot drop the calls whose results
// end here.
volatile i32 gSink;
void Sink(i32 v) { gSink = v; }
// The fold stores the values left to right, but C++ leaves the order in which a call's arguments
// are evaluated open. No Use call below reads the input in more than one argument; keep it so, or
// an input could mean different things under different compilers.
template <typename... T>
void Use(T... values) {
  (Sink(static_cast<i32>(values)), ...);
}

// One step: a byte for the rule group, a byte for the unit, then whatever the group reads. Several
// groups change skills, stats, states or modes, and those changes stay for the later steps, so the
// order of calls in an input matters.
void Call(World& w, Reader& in) {
  const u8 op = in.Byte();
  Unit* u = w.At(in);
  switch (op % 20) {
    case 0: {
      const i32 id = SkillId(in), level = in.Level();
      // Codes run from -4 to 251, so values below 0 are tried too.
      Use(SkillsGetParamByCode(u, static_cast<i32>(in.Byte()) - 4, id, level));
      break;
    }
    case 1: {
      const i32 id = SkillId(in);
      const i32 calc = SkillCalc(in, id);
      Use(SkillsEvalCalc(u, calc, id, in.Level()));
      const i32 desc = in.Byte();
      // A row past the table gives null, but the line and level are still read below, which keeps
      // the input's layout the same either way.
      const SkillDescRecord* d = desc < sgtDataTables.nNumSkillDesc ? &sgtDataTables.ptSkillDesc[desc] : nullptr;
      const i32 line = in.Byte() % NUM_SKILLDESC_LINES, level = in.Level();
      if (d) Use(SkillsEvalDescCalc(u, d->nCalcA[line], id, level));
      break;
    }
    case 2: {
      const i32 id = SkillId(in), level = in.Level(), flag = in.Byte() & 1;
      Use(SkillsGetMinDamage(u, id, level, flag));
      Use(SkillsGetMaxDamage(u, id, level, flag));
      Use(SkillsGetElementalMinDamage(u, id, level, flag));
      Use(SkillsGetElementalMaxDamage(u, id, level, flag));
      Use(SkillsGetElementalLength(u, id, level, 0));
      const i32 element = in.Byte() % 20;
      Use(SkillsGetElementalPercentBonus(element, u, in.Word()));
      break;
    }
    case 3: {
      const i32 id = SkillId(in), level = in.Level();
      Use(SkillsGetToHit(u, id, level));
      Use(SkillsGetManaCost(id, level));
      Use(SkillsGetManaCostPoints(id, level));
      Use(SkillsGetRequiredLevel(id));
      Use(SkillsIsEnhanceable(id));
      Use(SkillsGetParam12ByLevel(id, level), SkillsGetParam34ByLevel(id, level), SkillsGetParam56ByLevel(id, level));
      // These three take the level first and the id second, the reverse of the line above. Both
      // are plain integers, so a swap would compile unnoticed.
      Use(SkillsGetDiminishingParam12(level, id), SkillsGetDiminishingParam34(level, id), SkillsGetDiminishingParam56(level, id));
      // Bands straight from the input, in any order and of either sign, besides the ones the skill
      // rows hold.
      i32 b[5];
      for (i32& v : b) v = in.Word();
      Use(SkillsCalcLevelBands(level, b[0], b[1], b[2], b[3], b[4]));
      Use(SkillsGetDiminishingParam(level, b[0], b[1]));
      break;
    }
    case 4: {
      if (u->eType == UNIT_MISSILE) break;
      const i32 id = SkillId(in);
      Use(SkillsGetNextLevelRequirement(u, id));
      Use(SkillsCanLearn(u, id));
      Use(SkillsMeetsStatRequirements(u, id));
      break;
    }
    case 5: {
      Skill* s = SomeSkill(u, in);
      if (!s) break;
      // The low five bits are a level, set only with bit 7; bit 6 reads a quantity and bit 5 makes
      // the skill the used one. Byte 0xA5 sets level 5, reads no quantity and marks the skill used
      // after the checks.
      const u8 level = in.Byte();
      if (level & 0x80) SkillsSetLevel(u, SkillsGetSkillId(s), level & 0x1F, 0, 0, 0);
      if (level & 0x40) SkillsSetQuantity(s, in.Byte());
      Use(SkillsCanUseSkill(u, s));
      Use(SkillsHasWeaponForSkill(u, s));
      Use(SkillsCheckWeapons(u, s));
      Use(SkillsHasEnoughMana(u, s));
      Use(SkillsCheckRestrict(u, s));
      Use(SkillsCheckMinMana(u, s));
      Use(SkillsItemHasCharges(u, s));
      Use(SkillsCheckDelay(u, s));
      Use(SkillsGetRangeType(u, s));
      if (level & 0x20) UnitSetUsedSkill(u, s);
      break;
    }
    case 6: {
      Skill* s = SomeSkill(u, in);
      const i32 hand = in.Byte() % 3;
      Unit* weapon = UnitGetWeaponForSkill(u, in.Byte() & 1);
      i32 applied = 0;
      if (weapon) {
        Use(SkillsGetItemTypeBonus(u, weapon, s, hand));
        Use(SkillsGetThrowItemTypeBonus(u, weapon, s, hand, &applied));
      }
      const i32 passive = SkillId(in), passiveLevel = in.Level();
      Use(SkillsGetPassiveItemTypeBonus(u, passive, passiveLevel, hand));
      i32 mn = 0, mx = 0, pc = 0;
      if (u->eType == UNIT_PLAYER) {
        SkillsGetKickDamage(u, &mn, &mx, &pc);
        Use(SkillsGetKickBase(u, in.Byte() & 1));
      }
      Use(SkillsGetState42Param(u, SkillId(in)));
      i32 value = 0;
      Use(UnitGetRangedMissileType(u, &value));
      Use(SkillsGetOtherHandItem(u, 4 + (in.Byte() & 1)) != nullptr);
      break;
    }
    case 7: {
      Unit* missile = (in.Byte() & 1) ? w.OfType(in, UNIT_MISSILE) : nullptr;
      const i32 id = (in.Byte() & 3) == 0 ? -1 : MissileId(in), level = in.Level();
      // The rules can take the missile's row from the id or from the missile, so one of them is
      // needed. The row choice below depends on this test, since it reads the missile's class
      // whenever the id is negative.
      if (id < 0 && !missile) break;
      Use(MissilesGetParamByCode(missile, u, static_cast<i32>(in.Byte()) - 4, id, level));
      Use(MissilesGetElementalMinDamage(missile, u, id, level));
      Use(MissilesGetElementalMaxDamage(missile, u, id, level));
      Use(MissilesGetElementalLength(missile, u, id, level));
      Use(MissilesGetMinPhysicalDamage(missile, u, id, level));
      Use(MissilesGetMaxPhysicalDamage(missile, u, id, level));
      Use(MissilesGetElementType(id));
      const i32 row = id >= 0 ? id : static_cast<i32>(missile->dwClassId);
      Use(MissilesEvalCalc(missile, u, MissileCalc(in, row), id, level));
      break;
    }
    case 8: {
      Unit* missile = w.OfType(in, UNIT_MISSILE);
      if (!missile) break;
      Unit* source = (in.Byte() & 1) ? w.OfType(in, UNIT_MISSILE) : nullptr;
      // One record passes through the whole case: computed from the missile, scaled, perhaps
      // raised by the unit's stats, then written to the missile as stats.
      MissileDamageRecord record{};
      const i32 level = in.Level();
      // A missile picked as the unit is not passed as the owner; null stands in for it.
      MissilesCalcDamage(&record, u->eType == UNIT_MISSILE ? nullptr : u, source, missile, level);
      MissileScaleDamageRecord(&record, in.Byte());
      if (in.Byte() & 1) MissileAddUnitDamageStats(u, &record, in.Byte() & 15);
      if (u->eType != UNIT_MISSILE) MissileSetDamageStats(u, missile, &record, level);
      const i32 element = in.Byte() % 20;
      Use(MissileGetElementalPercentBonus(element, u, in.Word()));
      break;
    }
    case 9: {
      Unit* m = w.OfType(in, UNIT_MONSTER);
      if (!m) break;
      // The class starts at 570 for a zero byte, which is also what exhausted input gives, and at
      // -1 otherwise. The mode and position filled by the spawn call are handed on to the minion
      // call as they are.
      i32 a = 0, b = 0, mode = 0, x = 0, y = 0, cls = in.Byte() == 0 ? 570 : -1;
      MonsterGetRankValues(m, &a, &b);
      const i32 useRow = in.Byte() & 1;
      Use(MonsterGetSpawnInfo(m, useRow, SkillId(in), 0, &mode, &x, &y));
      MonsterGetMinionSpawn(m, &cls, &x, &y, &mode, in.Byte() % 4, MinionOf);
      const u8 where = in.Byte();
      // Half the byte values use the room the monster stands in, the rest a bare room of some
      // level, which reaches levels the two grids do not have.
      GameRoom* room = where < 128 || gLevelRooms.empty() ? UnitGetRoom(m) : &gLevelRooms[where % gLevelRooms.size()]->room;
      Use(MonsterGetLevelClassOfFamily(room, MonsterClass(in)));
      Use(MonsterGetModeMissile(m, in.Byte() & 1));
      Use(MonsterGetComponentLightRadius(m));
      break;
    }
    case 10: {
      // Either a class that has a row or any signed 16-bit number, to try ids outside the table.
      const i32 cls = (in.Byte() & 1) ? MonsterClass(in) : in.Word();
      Use(DataTablesGetMonsterBaseId(cls));
      Use(MonsterStepNextInClass(cls, in.Byte() % 8 - 2));
      Use(static_cast<i32>(MonsterTestStats2Flag(cls, in.Byte() % 40)));
      Use(MonsterCanSwitchAI(cls));
      Use(MonsterIsDemon(u), static_cast<i32>(MonsterIsPrimeEvil(u)), MonsterIsUndead(u), MonsterIsNpcOrInTown(u), MonsterIsFamily78(u, in.Byte() & 1), MonsterIsDeadOrDying(u), MonsterIsSoft(u), MonsterGetSpecialClass(u), MonsterGetBaseId(u));
      Use(static_cast<i32>(MonsterIsBoss(DataTablesGetMonStatsRecord(u->dwClassId), u)));
      Use(UnitIsSelectableCorpse(u), MonsterIsUsableCorpse(u), MonsterIsUsableCorpseEx(u), MonsterIsUsableCorpseEx2(u), MonsterIsUsableSoftCorpse(u), MonsterIsUsableSoftCorpseEx(u), MonsterCorpseCanBeTargeted(u, in.Byte() & 1));
      break;
    }
    case 11: {
      Unit* m = w.OfType(in, UNIT_MONSTER);
      const i32 flag = in.Byte() % 3 == 0, difficulty = in.Byte() % 4;
      if (m) MonsterApplyDifficulty(m, flag, difficulty);
      break;
    }
    case 12: {
      if (u->eType == UNIT_MISSILE) break;
      const i32 dex = in.Byte() & 1;
      Use(UnitCalcDefense(u));
      Use(UnitGetBlockChance(u, dex));
      Use(MonsterHasShield(u));
      Use(MonsterGetPrimaryWeapon(u) != nullptr);
      Use(UnitGetMeleeRange(u));
      Use(UnitCanDualWield(u));
      Use(UnitGetHitClass(u));
      Use(UnitGetWeaponClass(u));
      Use(UnitGetHitPointPercent(u));
      Use(UnitGetGoldLimit(u), UnitGetStashGoldLimit(u));
      Use(static_cast<i32>(UnitGetHealCost(u)));
      break;
    }
    case 13: {
      if (u->eType == UNIT_MISSILE) break;
      const i32 alternate = in.Byte() & 1;
      Use(UnitGetWeaponForSkill(u, alternate) != nullptr);
      UnitActivateWeaponStats(u, alternate);
      for (Unit* it : w.items) Use(UnitGetItemBeltType(it));
      break;
    }
    case 14: {
      // May be the same unit as u, so the pair rules are also asked about a unit and itself.
      Unit* v = w.Any(in);
      Use(UnitIsAdjacentToObject(u, v));
      Use(UnitIsInAttackRange(u, v, in.Byte() % 8));
      Use(UnitsAreSameAlignment(u, v));
      Use(UnitGetDistance(u, v), UnitGetEdgeDistance(u, v), UnitsAreInAdjacentRooms(u, v));
      const u16 mask = static_cast<u16>(in.Word());
      Use(UnitsTestLine(u, v, mask), UnitsTestLineIgnoringFootprints(u, v, mask));
      break;
    }
    case 15: {
      // The point may lie up to 20 squares outside the block on any side, unlike the units, so
      // lines and searches also reach where no room is.
      const i32 x = kOrigin - 20 + in.Byte() * (kBlock + 40) / 256, y = kOrigin - 20 + in.Byte() * (kBlock + 40) / 256;
      const u16 mask = static_cast<u16>(in.Word());
      Use(UnitGetDistanceToPoint(u, x, y), UnitIsWithinRadius(u, x, y, in.Byte()));
      Use(UnitTestLineToPoint(u, x, y, mask), UnitLineToPointIsClear(x, y, u, mask));
      Use(SkillsIsPointOutsideTown(u, x, y));
      const i32 range = in.Byte();
      Use(UnitFindNearestToPoint(u, x, y, range, (in.Byte() & 1) ? TestAny : TestMonsters) != nullptr);
      Use(UnitFindTouchingUnit(UnitGetRoom(u), x, y, TestAny, nullptr, in.Byte() % 5) != nullptr);
      const i32 type = in.Byte() % 4;
      Use(UnitFindInAdjacentRooms(UnitGetRoom(u), type, in.Byte()) != nullptr);
      break;
    }
    case 16: {
      UnitFindFilter filter{};
      // A negative word is sign-extended, so it sets all the upper 16 flag bits as well.
      filter.dwFlags = static_cast<u32>(in.Word()) & ~UNIT_FILTER_FIELD;
      filter.pSource = w.At(in);
      filter.nX = UnitGetX(u);
      filter.nY = UnitGetY(u);
      filter.nRadius = in.Byte();
      filter.nMaximum = in.Byte() % 8;
      filter.pfnFind = RejectOdd;
      UnitFindData data{};
      const i32 range = in.Byte() % 64;
      // The search data is allocated here and must be released by UnitFindFreeData before the case
      // ends.
      UnitFindAllocData(nullptr, &data, UnitGetRoom(u), filter.nX, filter.nY, range,
                        (in.Byte() & 1) ? nullptr : TestAny, &filter);
      data.dwFlags = (in.Byte() & 1) ? UNIT_FIND_SKIP_TOWN : 0;
      Use(UnitFindCullRange(&data));
      UnitFindFreeData(&data);
      break;
    }
    case 17: {
      Unit* target = (in.Byte() & 1) ? w.At(in) : nullptr;
      i32 x = 0, y = 0;
      if (u->eType != UNIT_MISSILE) Use(SkillsFindPointBehindTarget(u, target, &x, &y));
      break;
    }
    case 18: {
      const bool state = in.Byte() & 1;
      // The value written further down is a full 32-bit one, while the set-up of the units writes
      // 16-bit values, so extreme stats come from here.
      const i32 id = state ? in.Pick(kStates) : in.Pick(kStats);
      if (state)
        UnitSetState(u, id, in.Byte() & 1);
      else
        StatsSetUnitStat(u, id, in.Long(), 0);
      break;
    }
    default: {
      // The mode is written directly, with no mode change routine, so that the rules meet any
      // pairing of mode and unit.
      const u8 b = in.Byte();
      if (u->eType == UNIT_PLAYER) u->dwMode = b % NUM_PLAYER_MODES;
      if (u->eType == UNIT_MONSTER) u->dwMode = b % NUM_MONSTER_MODES_TABLE;
      if (u->eType == UNIT_MISSILE) {
        MissileSetValueA(u, in.Word());
        MissileSetTotalFrames(u, in.Word());
        MissileSetCurrentFrame(u, in.Word());
        MissileSetTarget(u, w.Any(in));
        Use(MissileGetRemainingFrames(u), MissileGetValueA(u), MissileGetHitClass(u), MissileIsTarget(u, w.Any(in)));
      }
      break;
    }
  }
}

}  // namespace

// The host comes first, since the level loop reads the loaded tables. What is built here stays for
// the whole run and is only released at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("skill_numbers");
  std::string why;
  for (i32 i = 0; i < 2; ++i) {
    vqworld::GridSpec spec;
    spec.width = spec.height = 3;
    spec.levelId = i == 0 ? 21 : 1;
    gGrids[i] = vqworld::GridCreate(spec, &why);
    if (!gGrids[i]) {
      std::fprintf(stderr, "skill_numbers: no test grid: %s\n", why.c_str());
      std::abort();
    }
  }
  // The ids are added in order from 0, with no gaps.
  for (i32 id = 0; id < sgtDataTables.nNumLevels; ++id) {
    auto r = std::make_unique<LevelRoom>();
    r->level.eLevelId = id;
    r->drlg.ptDrlgLevel = &r->level;
    r->room.ptDrlgRoom = &r->drlg;
    gLevelRooms.push_back(std::move(r));
  }
  // The grids and tiles are released before the data host and its tables stop.
  std::atexit([] {
    for (vqworld::Grid* g : gGrids) vqworld::GridFree(g);
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStopWithTables();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  Reader in{data, size};
  // Declared before any return that follows the first allocation, so its destructor cleans up on
  // each way out.
  World w;
  // Units: a count, then each with its items, stats, states and skills.
  const u8 head = in.Byte();
  // Bit 7 picks the grid and the other bits the count. Head 0x8C is the town grid with 1 + 12 % 10
  // = 3 units, or fewer if the input ends first.
  gGrid = gGrids[head >> 7];
  const size_t count = 1 + (head & 0x7F) % kMaxUnits;
  for (size_t i = 0; i < count && in.More(); ++i) {
    MakeUnit(w, in);
    Unit* u = w.units.back();
    // Bits 0-1 count the items, bits 2-4 the stats, bit 5 adds a state, either of bits 6 and 7 a
    // skill level, and both together an object as well. Byte 0xC9 gives one item, two stats, an
    // object and a skill.
    const u8 extras = in.Byte();
    for (i32 k = 0; k < (extras & 3); ++k) Equip(w, u, in);
    for (i32 k = 0; k < (extras >> 2 & 7); ++k) {
      // Read in its own statement so that the stat's byte comes before its value, whatever order
      // the arguments are evaluated in.
      const i32 stat = in.Pick(kStats);
      StatsSetUnitStat(u, stat, in.Word(), 0);
    }
    if (extras & 0x20) UnitSetState(u, in.Pick(kStates), 1);
    if ((extras & 0xC0) == 0xC0) MakeObject(w, in);
    if ((extras & 0xC0) && u->pSkills) {
      const i32 id = in.Byte() % SkillCount();
      SkillsSetLevel(u, id, in.Byte() % 32, 0, 0, 0);
    }
  }
  // Empty input gets here with no unit, and the calls need one to pick from.
  if (w.units.empty()) return 0;
  // The cap of 64 bounds the time of one input. A call that begins on the last bytes finishes with
  // zeros.
  for (i32 calls = 0; calls < 64 && in.More(); ++calls) Call(w, in);
  return 0;
}
