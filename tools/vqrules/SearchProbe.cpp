/*
 * Each layout fills a block of rooms with random units, runs the library's searches over them and
 * compares every result with a plain loop over Model records. Make fills a Model beside the unit
 * it builds, so the expected answers come from the inputs and table rows and not from the searches
 * under test. Soak owns the rooms, the units and the one random generator, and Run drives a layout
 * from Layout through the five kinds of test to FreeUnits. Disagreements go to Mismatch, which
 * counts them and keeps the first text. FindSoakCommand reads the options, loads the tables around
 * the run and writes the dump.
 */
#include "SearchProbe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <cstdint>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "media/VqCMPTileCache.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

// Rooms are numbered 0 to 8, row by row. Positions are world squares, five to a tile, and the
// block starts at kOrigin on both axes.
constexpr i32 kSide = 3;
constexpr i32 kRoomSquares = vqworld::kGridRoomTiles * 5;
constexpr i32 kOrigin = vqworld::kGridOriginTile * 5;
constexpr i32 kBlockSquares = kSide * kRoomSquares;
// Class ids drawn per type reach past the kit's rows, so rowless units and
// every size the rows give come up.
constexpr i32 kMonsterClasses = 32;
constexpr i32 kMissileClasses = 44;
constexpr i32 kObjectClasses = 14;

// What the model knows of a unit, from how it was made and the table rows.
struct Model {
  // Freed by Soak::FreeUnits; the records are cleared in the same call, so this pointer does not
  // outlive the unit.
  Unit* unit;
  u32 type;
  u32 mode;
  i32 x, y;
  // Taken from the table row through RowSize, with 0 for a class without a row.
  i32 size;
  i32 room;  // rx + 3 * ry
  bool undead;
  bool explodes;   // a missile whose row has Explosion, or that has no row
  u32 unitFlags;
};

// A class without a row gives 0 instead of failing, since classes are drawn past the end of the
// tables. Players and items have fixed sizes and need no lookup.
i32 RowSize(u32 type, i32 classId) {
  switch (type) {
    case UNIT_PLAYER:
      return 2;
    case UNIT_MONSTER: {
      const MonStats2Record* r = DataTablesGetMonStats2Record(classId);
      return r ? static_cast<i8>(r->nSizeX) : 0;
    }
    case UNIT_OBJECT: {
      const ObjectsRecord* r = DataTablesGetObjectsRecord(classId);
      return r ? r->nSizeX : 0;
    }
    case UNIT_MISSILE: {
      const MissilesRecord* r = DataTablesGetMissileRecord(classId);
      return r ? r->nSize : 0;
    }
    case UNIT_ITEM:
      return 1;
    default:
      return 0;
  }
}

i64 Abs(i64 v) { return v < 0 ? -v : v; }
// The longer axis plus half the shorter, rounded down: 4 and 3 give (8 + 3) / 2 = 5, and 1 and 1
// give 3 / 2 = 1. Both arguments must be non-negative, so callers pass them through Abs first.
i64 Approx(i64 dx, i64 dy) { return (2 * std::max(dx, dy) + std::min(dx, dy)) / 2; }

// The neighbours of a room of the block, the room included.
std::set<i32> Neighbours(i32 room) {
  // Rooms past the edge of the block are dropped, so room 0 gives {0, 1, 3, 4} and room 4 gives
  // all nine.
  std::set<i32> out;
  const i32 rx = room % kSide, ry = room / kSide;
  for (i32 y = ry - 1; y <= ry + 1; ++y)
    for (i32 x = rx - 1; x <= rx + 1; ++x)
      if (x >= 0 && y >= 0 && x < kSide && y < kSide) out.insert(x + kSide * y);
  return out;
}

// The position must lie in the block. Division rounds towards zero, so a square just left of
// kOrigin would come out as column 0 and not as outside.
i32 RoomOf(i32 x, i32 y) { return (x - kOrigin) / kRoomSquares + kSide * ((y - kOrigin) / kRoomSquares); }

// A word of the room's own map.
u16 Word(const GameRoom* room, i32 x, i32 y) {
  // The position is made relative to the room's first square and the words are read row by row, so
  // x and y must lie in this very room.
  const RoomCollision* map = room->ptCollision;
  return map->pGrid[(y - map->tCoords.nGameY) * map->tCoords.nSizeGameX + x - map->tCoords.nGameX];
}

// The filter's rule as its flags read, over what the model knows.
bool ModelAccepts(const Model& m, const UnitFindFilter& f, bool town, FieldOrigin* field, const std::function<GameRoom*(i32)>& room) {
  const u32 flags = f.dwFlags;
  const i64 dx = m.x - static_cast<i64>(f.nX), dy = m.y - static_cast<i64>(f.nY);
  const i64 r = f.nRadius;
  // A unit exactly on the radius passes: with radius 5, an offset of 3 and 4 gives 25 > 25, which
  // is false, while 4 and 4 gives 32 and is refused.
  if (static_cast<unsigned __int128>(dx * dx) + static_cast<unsigned __int128>(dy * dy) >
      static_cast<unsigned __int128>(r * r))
    return false;
  // The dead flag turns the mode test round. With it a player must be in mode 17 and a monster in
  // mode 12; without it those modes and mode 0 are refused. The other types have no mode test.
  const bool dead = flags & UNIT_FILTER_DEAD;
  switch (m.type) {
    case UNIT_PLAYER:
      // The source is left out by this line alone, so a source that is not a player can still be
      // found.
      if (!(flags & UNIT_FILTER_PLAYERS) || m.unit == f.pSource) return false;
      if (dead ? m.mode != 17 : (m.mode == 0 || m.mode == 17)) return false;
      break;
    case UNIT_MONSTER:
      if (!(flags & UNIT_FILTER_MONSTERS)) return false;
      if (dead ? m.mode != 12 : (m.mode == 0 || m.mode == 12)) return false;
      if ((flags & UNIT_FILTER_UNDEAD) && !m.undead) return false;
      break;
    case UNIT_OBJECT:
      if (!(flags & UNIT_FILTER_OBJECTS)) return false;
      break;
    case UNIT_MISSILE:
      if (!(flags & UNIT_FILTER_MISSILES) || m.explodes) return false;
      break;
    case UNIT_ITEM:
      if (!(flags & UNIT_FILTER_ITEMS)) return false;
      break;
    default:
      return false;
  }
  if ((flags & UNIT_FILTER_FLAG4) && !(m.unitFlags & UNIT_FLAG_CLASS_A)) return false;
  if ((flags & UNIT_FILTER_FLAG8) && !(m.unitFlags & UNIT_FLAG_CLASS_B)) return false;
  if ((flags & UNIT_FILTER_NOT_TOWN) && town) return false;
  if (flags & UNIT_FILTER_FIELD) {
    // Walk the field from the unit; a square it moves onto with the missile
    // bit stops the unit.
    i32 x = m.x, y = m.y;
    // The walk ends when a step leaves the position as it was or when FieldStep reports no more.
    // The unit's own square is not tested, as the first look at a word comes after the first step.
    for (;;) {
      const i32 px = x, py = y;
      const BOOL more = FieldStep(field, &x, &y);
      if (x == px && y == py) break;
      // A square beyond the rooms around the unit's own reads as outside
      // (its whole word), which is not the missile bit alone.
      const bool inBlock = x >= kOrigin && y >= kOrigin && x < kOrigin + kBlockSquares && y < kOrigin + kBlockSquares;
      if (inBlock && Neighbours(m.room).count(RoomOf(x, y)) && (Word(room(RoomOf(x, y)), x, y) & COL_BLOCK_MISSILE))
        return false;
      // Tested after the square, so the square reached by the last step can still stop the unit.
      if (!more) break;
    }
  }
  // The same third of the ids that RejectEveryThird turns down; the two must change together. The
  // maximum flag is not handled here but in Cull, because it limits the whole result and not one
  // unit.
  if ((flags & UNIT_FILTER_CALLBACK) && m.unit->dwUnitId % 3 == 0) return false;
  return true;
}

// A result of 1 rejects the unit, the opposite sense to TypeTest and NearestTest, where 1 accepts.
i32 RejectEveryThird(Unit* unit, UnitFindFilter*) { return unit->dwUnitId % 3 == 0 ? 1 : 0; }

// The caller's tests: a set of type bits in the argument.
i32 TypeTest(Unit* unit, void* argument) {
  // The argument is a number carried in the pointer and is not dereferenced. Bit n stands for type
  // n, so 0x5 accepts types 0 and 2. The bound of 32 keeps the shift defined.
  const u32 types = static_cast<u32>(reinterpret_cast<uintptr_t>(argument));
  return unit->eType < 32 && (types >> unit->eType) & 1 ? 1 : 0;
}
// Nearest sets this before its search, because NearestTest takes no type bits from its second
// argument.
u32 g_nearestTypes = 0;
i32 NearestTest(Unit* unit, void*) { return unit->eType < 32 && (g_nearestTypes >> unit->eType) & 1 ? 1 : 0; }

// Whether two units touch, given their sizes and the absolute offsets of their positions. Both
// sizes must be 1 to 3, since the default case takes whatever is left for 3 and 3.
bool TouchModel(i32 size, i32 s, i64 dx, i64 dy) {
  // With the smaller size first, each pair has one key: 1 and 2 give 1 * 4 + 2 = 6 in either
  // order.
  if (size > s) std::swap(size, s);
  switch (size * 4 + s) {
    case 5: return dx == 0 && dy == 0;            // 1, 1
    case 6: return dx + dy <= 1;                  // 1, 2
    case 7: return dx <= 1 && dy <= 1;            // 1, 3
    case 10: return dx + dy <= 2;                 // 2, 2
    // Sizes 2 and 3 reach two squares along either axis, but not both at once: offsets 2 and 1
    // touch, 2 and 2 do not.
    case 11: return (dx <= 2 && dy <= 1) || (dx <= 1 && dy <= 2);
    default: return dx <= 2 && dy <= 2;           // 3, 3
  }
}

// Near pairs of small units read the table and the rest use a formula. The scale is about twice
// that of DistanceModel, as the final halving is missing here.
i32 EdgeModel(const Model& a, const Model& b) {
  static constexpr i8 kTable[8][8] = {
      {-1, -1, -1, 0, 2, 4, 6, 8}, {-1, -1, 0, 1, 2, 4, 6, 8}, {-1, 0, 0, 2, 3, 5, 7, 8}, {0, 1, 2, 2, 4, 5, 7, 8},
      {2, 2, 3, 4, 5, 6, 7, 9},    {4, 4, 5, 5, 6, 7, 8, 9},    {6, 6, 7, 7, 7, 8, 10, 10}, {8, 8, 8, 8, 9, 9, 10, 11},
  };
  i64 dx = Abs(a.x - b.x), dy = Abs(a.y - b.y);
  if (dx < 8 && dy < 8 && a.size < 4 && b.size < 4) {
    // Offsets of 3 and 0 read 0, so two units of size 2 give 0 and a pair of sizes 1 and 2 gives
    // 1. Offsets of 4 and 0 read 2, and sizes 3 and 1 take one off and add one back, giving 2.
    i32 v = kTable[dy][dx];
    // Negative entries end here, before the size steps, so that a small unit does not turn them
    // into 1.
    if (v < 0) return 0;
    if (a.size == 3 || b.size == 3) v = v > 0 ? v - 1 : 0;
    return a.size <= 1 || b.size <= 1 ? v + 1 : v;
  }
  // Each unit takes half its size off both axes, not below 0. Offsets 10 and 4 with sizes 2 and 2
  // shrink to 8 and 2, and the result is 2 * 8 + 2 = 18.
  const i64 shrink = (a.size >> 1) + (b.size >> 1);
  dx = std::max<i64>(dx - shrink, 0);
  dy = std::max<i64>(dy - shrink, 0);
  return static_cast<i32>(2 * std::max(dx, dy) + std::min(dx, dy));
}

i32 DistanceModel(const Model& a, const Model& b) {
  // The same shrinking at any range, without a table: offsets 10 and 4 with sizes 2 and 2 give 8
  // and 2, then (16 + 2) / 2 = 9.
  const i64 shrink = a.size / 2 + b.size / 2;
  return static_cast<i32>(Approx(std::max<i64>(Abs(a.x - b.x) - shrink, 0), std::max<i64>(Abs(a.y - b.y) - shrink, 0)));
}

// Owns everything a run makes. The units of a layout stand in the rooms of m_grid, so m_grid must
// not change until FreeUnits has emptied them.
class Soak {
 public:
  Soak(const FindSoakOptions& o) : m_o(o), m_rng(o.seed) {}
  ~Soak() {
    // Units go before the grids, because freeing them still touches their rooms. After a failed
    // GridCreate the lists are empty and this does nothing.
    FreeUnits();
    for (vqworld::Grid* g : m_grids)
      if (g) vqworld::GridFree(g);
    if (m_field) FieldRelease(m_field);
    VqCMPTileProjectFreeAll();
  }

  // False means that a grid could not be made, or that checking is on and something disagreed; in
  // both cases why holds the reason.
  bool Run(std::string* dump, std::string* why) {
    // The order fixes the indices in m_grids: 0 is level 21 and 1 is the town level, which the
    // choice by m_town relies on.
    for (i32 level : {21, 1}) {
      vqworld::GridSpec spec;
      spec.width = spec.height = kSide;
      spec.levelId = level;
      spec.seed = m_o.seed;
      vqworld::Grid* g = vqworld::GridCreate(spec, why);
      if (!g) return false;
      m_grids.push_back(g);
    }
    m_field = FieldAlloc();
    for (i32 layout = 0; layout < m_o.layouts; ++layout) {
      // Even layouts use level 21 and odd ones the town, so a run of one layout does not reach the
      // town.
      m_town = layout & 1;
      m_grid = m_grids[m_town ? 1 : 0];
      Layout();
      m_found = m_nearest = m_touching = 0;
      const i32 culls = 8, nearest = 4, touching = 6, pairs = 6;
      for (i32 i = 0; i < culls; ++i) Cull(layout);
      for (i32 i = 0; i < nearest; ++i) Nearest(layout);
      for (i32 i = 0; i < touching; ++i) Touching(layout);
      for (i32 i = 0; i < pairs; ++i) Pair(layout);
      LineWords(layout);
      char line[160];
      std::snprintf(line, sizeof(line), "layout %d block %d units %zu found %lld nearest %lld touching %lld\n", layout,
                    m_town ? 1 : 21, m_units.size(), m_found, m_nearest, m_touching);
      *dump += line;
      // Freed before the check below can return, so the missile blocks and footprints are off the
      // rooms whichever way the loop goes on. The next layout with this grid starts from the same
      // words.
      FreeUnits();
      if (m_o.check && m_mismatches) {
        *why = m_first;
        return false;
      }
    }
    *dump += "mismatches " + std::to_string(m_mismatches) + "\n";
    // Without checking the run still succeeds, and why carries the first disagreement for the
    // caller to print.
    if (m_mismatches) *why = m_first;
    return !m_o.check || !m_mismatches;
  }

 private:
  // All draws come from the one seeded generator, so adding, removing or reordering a draw changes
  // everything after it for a given seed. A bound of 0 gives 0 without drawing, which avoids a
  // division by zero.
  u32 Roll(u32 n) { return n ? static_cast<u32>(m_rng() % n) : 0; }
  GameRoom* Room(i32 index) const { return vqworld::GridRoom(m_grid, index % kSide, index / kSide); }

  static std::string Describe(const Model& m) {
    char text[96];
    std::snprintf(text, sizeof(text), "unit %u type %u class %d mode %u at %d,%d size %d", m.unit->dwUnitId, m.type,
                  m.unit->dwClassId, m.mode, m.x, m.y, m.size);
    return text;
  }

  // Later texts are dropped, since the first disagreement is the one reported.
  void Mismatch(i32 layout, const std::string& what) {
    if (!m_mismatches++) m_first = "layout " + std::to_string(layout) + ": " + what;
  }

  void Layout() {
    // Between 5 and 64 units, so the searches find units in sparse and crowded rooms alike.
    const i32 count = 5 + static_cast<i32>(Roll(60));
    for (i32 i = 0; i < count; ++i) {
      const u32 type = Roll(6);
      i32 classId = 0;
      u32 mode = 0;
      switch (type) {
        case UNIT_PLAYER: classId = static_cast<i32>(Roll(7)), mode = Roll(NUM_PLAYER_MODES); break;
        case UNIT_MONSTER: classId = static_cast<i32>(Roll(kMonsterClasses)), mode = Roll(NUM_MONSTER_MODES_TABLE); break;
        case UNIT_OBJECT: classId = static_cast<i32>(Roll(kObjectClasses)), mode = Roll(NUM_OBJECT_MODES); break;
        case UNIT_MISSILE: classId = static_cast<i32>(Roll(kMissileClasses)), mode = Roll(3); break;
        default: mode = Roll(4); break;
      }
      // A third of the units stand on a room's edge squares.
      i32 x = kOrigin + static_cast<i32>(Roll(kBlockSquares)), y = kOrigin + static_cast<i32>(Roll(kBlockSquares));
      // One of the two inner borders, then the column on it or the one before it. These are the
      // squares where a wrong choice of room would show; y keeps its random value.
      if (Roll(3) == 0) x = kOrigin + kRoomSquares * static_cast<i32>(1 + Roll(2)) - static_cast<i32>(Roll(2));
      Make(type, classId, mode, x, y);
    }
    // A few missile blocks for the field walks; lifted again at the end.
    for (i32 i = 0; i < 20; ++i) {
      const i32 x = kOrigin + static_cast<i32>(Roll(kBlockSquares)), y = kOrigin + static_cast<i32>(Roll(kBlockSquares));
      GameRoom* room = Room(RoomOf(x, y));
      // A square that already has the bit is skipped, whether from the map or an earlier draw.
      // m_blocks thus lists just the bits set here, and clearing them later does not take away one
      // that was there before.
      if (CollisionGetFlagsAt(room, x, y, COL_BLOCK_MISSILE)) continue;
      CollisionSetFlagsAt(room, x, y, COL_BLOCK_MISSILE);
      m_blocks.push_back({x, y});
    }
  }

  // Builds one unit, places it in its room and records the matching Model. Both halves must agree,
  // since the tests compare the library's view of the unit with the record.
  void Make(u32 type, i32 classId, u32 mode, i32 x, i32 y) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwClassId = classId;
    u->dwMode = mode;
    // Ids start at 1 and follow the order in m_units. The filter callback picks its third of the
    // units by them.
    u->dwUnitId = static_cast<u32>(m_units.size() + 1);
    u->dwFlags = Roll(4) * UNIT_FLAG_CLASS_A;  // 0x4 and 0x8 at random
    GameRoom* room = Room(RoomOf(x, y));
    if (type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_MISSILE) {
      PathCreate(nullptr, room, x, y, u, 0);
    } else {
      // Objects and the remaining types stand on a static path, which needs the position, the room
      // list and the footprint set one after the other.
      if (type == UNIT_OBJECT) {
        // Each record is allocated by itself, so the pointer stored in the unit stays good when
        // the vector grows. The row in it is null for a class past the table.
        m_objects.push_back(std::make_unique<ObjectData>());
        m_objects.back()->pObjectTxt = DataTablesGetObjectsRecord(classId);
        u->uTypeData = m_objects.back().get();
      }
      UnitAllocStaticPath(u, __FILE__, __LINE__);
      UnitSetStaticPosition(u, room, x, y);
      UnitAddToRoom(u, room);
      PathAddUnitFootprint(u);
    }
    Model m{};
    m.unit = u;
    m.type = type;
    m.mode = mode;
    m.x = x;
    m.y = y;
    m.size = RowSize(type, classId);
    m.room = RoomOf(x, y);
    const MonStatsRecord* mon = type == UNIT_MONSTER ? DataTablesGetMonStatsRecord(classId) : nullptr;
    m.undead = mon && (mon->dwFlags & ((1u << MONSTATS_FLAG_LUNDEAD) | (1u << MONSTATS_FLAG_HUNDEAD)));
    const MissilesRecord* miss = type == UNIT_MISSILE ? DataTablesGetMissileRecord(classId) : nullptr;
    // A missile without a row counts as exploding, so the filter model leaves it out.
    m.explodes = type == UNIT_MISSILE && (!miss || (miss->dwFlags & MISSILE_EXPLOSION));
    // Read back from the unit after its path was made, so the model has the flags as they then
    // stand.
    m.unitFlags = u->dwFlags;
    m_units.push_back(m);
  }

  void FreeUnits() {
    // The blocks go first, and through m_grid, so this must run before another grid is chosen.
    for (auto [x, y] : m_blocks) CollisionClearFlagsAt(Room(RoomOf(x, y)), x, y, COL_BLOCK_MISSILE);
    m_blocks.clear();
    for (const Model& m : m_units) {
      Unit* u = m.unit;
      // The footprint and the room link are undone while the path is still attached; only then is
      // the path freed.
      PathRemoveUnitFootprint(u, 1);
      UnitRemoveFromRoom(u);
      if (m.type == UNIT_PLAYER || m.type == UNIT_MONSTER || m.type == UNIT_MISSILE) {
        PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
        // Cleared so that UnitFree does not see a path that is already gone.
        u->hPath = nullptr;
      } else {
        UnitFreeStaticPath(u, __FILE__, __LINE__);
        // The object data belongs to m_objects, which is cleared after the loop, so the unit must
        // let go of it before it is freed.
        u->uTypeData = nullptr;
      }
      UnitFree(u, __FILE__, __LINE__);
    }
    m_units.clear();
    m_objects.clear();
  }

  // Runs one range search, either with the filter or with TypeTest, and works out the rooms it
  // should cover, the units it should find and the capacity its array should have.
  void Cull(i32 layout) {
    const i32 centre = static_cast<i32>(Roll(kSide * kSide));
    const i32 x0 = kOrigin + (centre % kSide) * kRoomSquares, y0 = kOrigin + (centre / kSide) * kRoomSquares;
    i32 x, y, range;
    if (Roll(2)) {  // inside one room, or touching its edge
      // The range is at most 11 and the square is drawn so that the box can reach the room's edge
      // but not pass it. For a room 40 squares wide and range 10, x runs from x0 + 10 to x0 + 30.
      range = static_cast<i32>(Roll(12));
      x = x0 + range + static_cast<i32>(Roll(kRoomSquares - 2 * range + 1));
      y = y0 + range + static_cast<i32>(Roll(kRoomSquares - 2 * range + 1));
    } else {  // anywhere around, across rooms
      range = static_cast<i32>(Roll(60));
      x = x0 - 20 + static_cast<i32>(Roll(kRoomSquares + 40));
      y = y0 - 20 + static_cast<i32>(Roll(kRoomSquares + 40));
    }
    UnitFindFilter f{};
    // Any mix of the low thirteen bits, so the filter rules are also met in combination.
    f.dwFlags = Roll(0x2000);
    // The filter's centre is up to 4 squares off the search's, so mixing up the two points shows
    // in the result.
    f.nX = x + static_cast<i32>(Roll(9)) - 4;
    f.nY = y + static_cast<i32>(Roll(9)) - 4;
    f.nRadius = Roll(8) == 0 ? 0x7FFFFFFF : static_cast<i32>(Roll(70));
    f.nMaximum = static_cast<i32>(Roll(6));
    f.pSource = m_units.empty() ? nullptr : m_units[Roll(static_cast<u32>(m_units.size()))].unit;
    f.pfnFind = RejectEveryThird;
    f.pField = m_field;
    // The library's search and ModelAccepts walk the same field, so its origin must be set before
    // either runs.
    FieldSetOrigin(m_field, x, y);
    const bool own = Roll(4) == 0;
    const u32 types = Roll(64);
    UnitFindData d;
    // The last argument belongs to the test chosen: type bits for TypeTest, or the filter when no
    // test is given.
    UnitFindAllocData(nullptr, &d, Room(centre), x, y, range, own ? TypeTest : nullptr,
                      own ? reinterpret_cast<void*>(static_cast<uintptr_t>(types)) : &f);
    d.dwFlags = Roll(2) ? UNIT_FIND_SKIP_TOWN : 0;
    const i32 count = UnitFindCullRange(&d);
    // A set drops duplicates, so a unit returned twice makes its size smaller than count and is
    // caught below.
    const std::set<Unit*> got(d.phUnitsArray, d.phUnitsArray + count);

    // The comparisons are strict: a box that just touches the edge already brings in the
    // neighbours. With range 5, x = x0 + 5 is not inside but x0 + 6 can be.
    const bool inside = x - range > x0 && y - range > y0 && x + range < x0 + kRoomSquares && y + range < y0 + kRoomSquares;
    std::set<i32> rooms = inside ? std::set<i32>{centre} : Neighbours(centre);
    if ((d.dwFlags & UNIT_FIND_SKIP_TOWN) && m_town) rooms.clear();
    std::set<Unit*> want;
    // The range has done its work by choosing the rooms. Units in them are not tested against the
    // box again, so one far outside it can still be wanted.
    for (const Model& m : m_units) {
      if (!rooms.count(m.room)) continue;
      if (own ? (m.type < 32 && ((types >> m.type) & 1)) : ModelAccepts(m, f, m_town, m_field, [this](i32 i) { return Room(i); }))
        want.insert(m.unit);
    }
    // The count rounded up to whole steps of UNIT_FIND_ARRAY_SIZE, and one step at least: nothing
    // found gives one step, and one unit more than a step gives two.
    const i32 cap = std::max(UNIT_FIND_ARRAY_SIZE, (count + UNIT_FIND_ARRAY_SIZE - 1) / UNIT_FIND_ARRAY_SIZE * UNIT_FIND_ARRAY_SIZE);
    char what[200];
    std::snprintf(what, sizeof(what), "cull room %d at %d,%d range %d flags 0x%x radius %d own %d", centre, x, y, range,
                  f.dwFlags, f.nRadius, own ? 1 : 0);
    if (static_cast<i32>(got.size()) != count || d.nCount != count || d.nCapacity != cap)
      Mismatch(layout, std::string(what) + ": count " + std::to_string(count) + " capacity " + std::to_string(d.nCapacity));
    // With a maximum, which units are kept depends on the search order, which the model does not
    // know. It asks for the right number out of the wanted ones: 7 wanted with a maximum of 3 must
    // give 3 of those 7.
    if (!own && (f.dwFlags & UNIT_FILTER_MAXIMUM)) {
      const bool subset = std::includes(want.begin(), want.end(), got.begin(), got.end());
      const size_t n = std::min(want.size(), static_cast<size_t>(std::max(f.nMaximum, 0)));
      if (!subset || got.size() != n)
        Mismatch(layout, std::string(what) + ": " + std::to_string(got.size()) + " of at most " + std::to_string(n));
    } else if (got != want) {
      std::string odd;
      for (const Model& m : m_units)
        if (got.count(m.unit) != want.count(m.unit))
          odd += " " + std::string(got.count(m.unit) ? "+" : "-") + Describe(m);
      Mismatch(layout, std::string(what) + ": found " + std::to_string(got.size()) + ", the model " +
                           std::to_string(want.size()) + ";" + odd);
    }
    m_found += count;
    UnitFindFreeData(&d);
  }

  // Compares the nearest unit with the smallest Approx distance in the rooms around the chosen
  // unit, not around the point. That unit is itself a candidate.
  void Nearest(i32 layout) {
    if (m_units.empty()) return;
    const Model& self = m_units[Roll(static_cast<u32>(m_units.size()))];
    const i32 x = kOrigin - 10 + static_cast<i32>(Roll(kBlockSquares + 20));
    const i32 y = kOrigin - 10 + static_cast<i32>(Roll(kBlockSquares + 20));
    const i32 range = Roll(3) == 0 ? 0 : static_cast<i32>(Roll(90));
    g_nearestTypes = Roll(64);
    Unit* got = UnitFindNearestToPoint(self.unit, x, y, range, NearestTest);
    const std::set<i32> rooms = Neighbours(self.room);
    // A range of 0 means no limit of the caller's, which leaves 0xFFFF. The bound is exclusive:
    // with range 10 a unit at 9 is found and one at 10 is not.
    i64 best = std::min<i64>(range ? range : 0x10000, 0xFFFF);
    std::set<Unit*> ties;
    for (const Model& m : m_units) {
      if (!rooms.count(m.room) || !((g_nearestTypes >> m.type) & 1)) continue;
      const i64 d = Approx(Abs(static_cast<i64>(x) - m.x), Abs(static_cast<i64>(y) - m.y));
      if (d < best) {
        best = d;
        // A closer unit throws away the earlier ties. Units at equal distance are gathered, and
        // the search may return any one of them.
        ties = {m.unit};
      } else if (d == best && !ties.empty()) {
        ties.insert(m.unit);
      }
    }
    // Either the result is one of the ties, or there is no result and there are no ties.
    if (got ? !ties.count(got) : !ties.empty()) {
      char what[160];
      std::snprintf(what, sizeof(what), "nearest to %d,%d range %d types 0x%x: %s, the model %zu at %lld", x, y, range,
                    g_nearestTypes, got ? "a unit" : "none", ties.size(), static_cast<long long>(best));
      Mismatch(layout, what);
    }
    if (got) m_nearest += got->dwUnitId;
  }

  void Touching(i32 layout) {
    if (m_units.empty()) return;
    const Model& near = m_units[Roll(static_cast<u32>(m_units.size()))];
    // Up to 3 squares from a real unit on each axis, so that hits and near misses are both common.
    const i32 x = near.x + static_cast<i32>(Roll(7)) - 3, y = near.y + static_cast<i32>(Roll(7)) - 3;
    const i32 size = static_cast<i32>(Roll(5));
    const u32 types = Roll(64);
    const i32 room = near.room;
    Unit* got = UnitFindTouchingUnit(Room(room), x, y, TypeTest, reinterpret_cast<void*>(static_cast<uintptr_t>(types)),
                                     size);
    std::set<Unit*> want;
    // Sizes 0 and 4 are drawn on purpose; for them the model wants no unit at all.
    if (size >= 1 && size <= 3) {
      const std::set<i32> rooms = Neighbours(room);
      for (const Model& m : m_units) {
        if (!rooms.count(m.room) || !((types >> m.type) & 1)) continue;
        // Players and monsters in the modes listed are passed over, missiles count in any mode,
        // and the other types are not touched.
        if (m.type == UNIT_PLAYER ? (m.mode == 0 || m.mode == 17)
            : m.type == UNIT_MONSTER ? (m.mode == 0 || m.mode == 12)
                                     : m.type != UNIT_MISSILE)
          continue;
        // Units larger than 3 are treated as 3, and those of size 0 cannot be touched.
        const i32 s = std::min(m.size, 3);
        if (s <= 0) continue;
        if (TouchModel(size, s, Abs(static_cast<i64>(x) - m.x), Abs(static_cast<i64>(y) - m.y))) want.insert(m.unit);
      }
    }
    if (got ? !want.count(got) : !want.empty()) {
      char what[160];
      std::snprintf(what, sizeof(what), "touching %d,%d size %d types 0x%x: %s, the model %zu", x, y, size, types,
                    got ? "a unit" : "none", want.size());
      Mismatch(layout, what);
    }
    if (got) m_touching += got->dwUnitId;
  }

  void Pair(i32 layout) {
    if (m_units.empty()) return;
    // Both draws may give the same unit, for which the two models come to 0.
    const Model& a = m_units[Roll(static_cast<u32>(m_units.size()))];
    const Model& b = m_units[Roll(static_cast<u32>(m_units.size()))];
    const i32 distance = UnitGetDistance(a.unit, b.unit), edge = UnitGetEdgeDistance(a.unit, b.unit);
    if (distance != DistanceModel(a, b) || edge != EdgeModel(a, b)) {
      char what[160];
      std::snprintf(what, sizeof(what), "units %u and %u: distance %d edge %d, the model %d and %d", a.unit->dwUnitId,
                    b.unit->dwUnitId, distance, edge, DistanceModel(a, b), EdgeModel(a, b));
      Mismatch(layout, what);
    }
  }

  // A line test that lifts footprints leaves every word of the block.
  void LineWords(i32 layout) {
    if (m_units.empty()) return;
    const Model& a = m_units[Roll(static_cast<u32>(m_units.size()))];
    const Model& b = m_units[Roll(static_cast<u32>(m_units.size()))];
    std::vector<u16> before;
    auto words = [&](std::vector<u16>* out) {
      out->clear();
      for (i32 i = 0; i < kSide * kSide; ++i) {
        const RoomCollision* c = Room(i)->ptCollision;
        out->insert(out->end(), c->pGrid, c->pGrid + c->tCoords.nSizeGameX * c->tCoords.nSizeGameY);
      }
    };
    words(&before);
    // The answer is not used: the test is whether the words of all nine rooms are the same before
    // and after the call, for any mask.
    UnitsTestLineIgnoringFootprints(a.unit, b.unit, static_cast<u16>(Roll(0x10000)));
    std::vector<u16> after;
    words(&after);
    if (before != after)
      Mismatch(layout, "the line test of units " + std::to_string(a.unit->dwUnitId) + " and " +
                           std::to_string(b.unit->dwUnitId) + " changed collision words");
  }

  FindSoakOptions m_o;
  std::mt19937 m_rng;
  std::vector<vqworld::Grid*> m_grids;
  vqworld::Grid* m_grid = nullptr;
  bool m_town = false;
  FieldOrigin* m_field = nullptr;
  std::vector<Model> m_units;
  std::vector<std::unique_ptr<ObjectData>> m_objects;
  std::vector<std::pair<i32, i32>> m_blocks;
  // m_found adds up counts, but the other two add up unit ids, so the dump changes when a search
  // returns a different unit and not just when it finds more.
  long long m_found = 0, m_nearest = 0, m_touching = 0;
  long long m_mismatches = 0;
  std::string m_first;
};

}  // namespace

bool FindSoak(const FindSoakOptions& o, std::string* dump, std::string* why) {
  Soak soak(o);
  return soak.Run(dump, why);
}

int FindSoakCommand(const std::string& dir, const std::vector<std::string>& args) {
  auto fail = [](const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); };
  FindSoakOptions o;
  std::string dumpPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    // An option that needs a value but comes last fails this and ends as an unknown option.
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &v)) return fail("find-soak: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--layouts" && more) {
      if (!toolargs::Number(args[++i], 1, 10000000, &v)) return fail("find-soak: --layouts takes 1 to 10000000");
      o.layouts = static_cast<i32>(v);
    } else if (args[i] == "--check") {
      o.check = true;
    } else if (args[i] == "--dump" && more) {
      dumpPath = args[++i];
    } else {
      return fail("find-soak: unknown option " + args[i]);
    }
  }
  std::error_code ec;
  // Made absolute before the data host starts, so a later change of the working directory would
  // not move the file.
  if (!dumpPath.empty()) dumpPath = std::filesystem::absolute(dumpPath, ec).string();
  LogSetPrefix("VqRules");
  std::string why, text;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return fail(why);
  // The soak's units and grids are freed before this returns, while the tables are still loaded.
  const bool ok = FindSoak(o, &text, &why);
  vqdata::DataHostStopWithTables();
  // Written before the result is looked at, so a failed check still leaves its lines in the file.
  if (!dumpPath.empty()) {
    std::ofstream f(dumpPath, std::ios::binary);
    f << text;
    if (!f) return fail("cannot write " + dumpPath);
  }
  if (!ok) {
    std::fprintf(stderr, "vqrules: find-soak: %s\n", why.c_str());
    return 1;
  }
  // Without --check a disagreement is printed but the exit status stays 0.
  if (!why.empty()) std::fprintf(stderr, "vqrules: find-soak: %s\n", why.c_str());
  return 0;
}

}  // namespace vqrules
