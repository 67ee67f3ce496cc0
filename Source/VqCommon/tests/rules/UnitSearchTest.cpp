// Unit distances, line tests and searches over the test grid: a 3 x 3 block
// of rooms on level 21 and one on the town level 1, with units of every type
// made as the unit code makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "WorldKit.h"

namespace {

using vqworld::Grid;

// Kit rows the cases name: monster sizes (monstats2) and undead flags, and
// missile rows with and without Explosion.
constexpr i32 kSkeleton = 0;      // size 2, undead
constexpr i32 kWolf = 1;          // size 3
constexpr i32 kImp = 6;           // size 2
constexpr i32 kGolem = 4;         // size 4
constexpr i32 kArrow = 0;         // size 1
constexpr i32 kFirebolt = 2;      // size 2
constexpr i32 kSearchBurst = 40;  // size 3, Explosion
// A class id without a missile row, for the case where the lookup finds nothing.
constexpr i32 kNoMissileRow = 9999;
// A tile is 5 squares wide, and a room comes to 40 squares a side. The offsets in the cases below
// rely on that.
constexpr i32 kRoomSquares = vqworld::kGridRoomTiles * 5;

// A search test accepts with a non-zero answer. The callback of UnitFindFilter works the other way
// round and rejects with one.
i32 AcceptAll(Unit*, void*) { return 1; }

// The kit has no monster of size 1, whose cross footprint its own line meets
// once the end moves by its size; the imp's row plays one while this lives.
class ImpOfSize1 {
 public:
  // The row belongs to the tables that the whole suite shares, so the change would reach later
  // tests if the destructor did not put the size back.
  ImpOfSize1() : m_row(DataTablesGetMonStats2Record(kImp)), m_saved(m_row->nSizeX) { m_row->nSizeX = 1; }
  ~ImpOfSize1() { m_row->nSizeX = m_saved; }
  // A copy would write the saved size back a second time, perhaps while another instance still
  // needs the size 1.
  ImpOfSize1(const ImpOfSize1&) = delete;
  ImpOfSize1& operator=(const ImpOfSize1&) = delete;

 private:
  // The row must be declared before the saved size: members are initialised in this order, and the
  // size is read through the row.
  MonStats2Record* m_row;
  u8 m_saved;
};

// The kit is opened once for a suite, the two grids anew for each test. The aliases further down
// give one fixture three suite names, so the kit is opened and closed for each of them.
class UnitSearchKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    vqworld::GridSpec spec;
    spec.width = spec.height = 3;
    spec.levelId = 21;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    // If this fails, the test body is skipped but TearDown still runs, which is why it checks both
    // grids for null.
    ASSERT_NE(m_grid, nullptr) << why;
    // Only the level changes, so the town block has the same layout and the same square
    // coordinates, and X0 serves both.
    spec.levelId = 1;
    m_town = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_town, nullptr) << why;
  }
  void TearDown() override {
    // The units go before the grids, because Free takes them out of the lists of their rooms.
    for (Unit* u : m_units) Free(u);
    m_units.clear();
    if (m_grid) vqworld::GridFree(m_grid);
    if (m_town) vqworld::GridFree(m_town);
  }

  GameRoom* Room(i32 x, i32 y, bool town = false) const { return vqworld::GridRoom(town ? m_town : m_grid, x, y); }
  // The first square of room (x, y).
  static i32 X0(i32 rx) { return vqworld::kGridOriginTile * 5 + rx * kRoomSquares; }

  // A unit of the type at (x, y) of the room (or of none), placed and stamped
  // as the unit code does: movers get a path, the others a static position.
  Unit* Make(u32 type, i32 classId, GameRoom* room, i32 x, i32 y, u32 mode = 1) {
    // Class and mode are set before the unit is placed, because its size comes from the row of its
    // class and its footprint is stamped on placement.
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwClassId = classId;
    u->dwMode = mode;
    // Ids follow the order of creation from 1, and a test below picks a unit by its id. Units
    // freed early and taken off the list make their numbers available again.
    u->dwUnitId = static_cast<u32>(m_units.size() + 1);
    if (type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_MISSILE) {
      PathCreate(nullptr, room, x, y, u, 0);
    } else {
      if (type == UNIT_OBJECT) {
        // UnitAlloc gives objects no type data, so it is made here with the row of the class. Free
        // deletes it with the matching delete.
        auto* data = new ObjectData{};
        data->pObjectTxt = DataTablesGetObjectsRecord(classId);
        u->uTypeData = data;
      }
      UnitAllocStaticPath(u, __FILE__, __LINE__);
      UnitSetStaticPosition(u, room, x, y);
      // Without a room the unit has a position only: it joins no list and stamps no square, so
      // searches do not see it.
      if (room) {
        UnitAddToRoom(u, room);
        PathAddUnitFootprint(u);
      }
    }
    m_units.push_back(u);
    return u;
  }
  // The unit stays in m_units. A test that calls this before TearDown must drop the pointer
  // itself, or the unit would be freed twice.
  static void Free(Unit* u) {
    // This comes first because the room is read through the path, which is freed next.
    if (UnitGetRoom(u) && UnitIsInRoom(UnitGetRoom(u), u)) UnitRemoveFromRoom(u);
    if (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER || u->eType == UNIT_MISSILE) {
      PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
      u->hPath = nullptr;
    } else {
      UnitFreeStaticPath(u, __FILE__, __LINE__);
      if (u->eType == UNIT_OBJECT) delete static_cast<ObjectData*>(u->uTypeData);
      // Cleared so that UnitFree does not see the object data that was just deleted.
      u->uTypeData = nullptr;
    }
    UnitFree(u, __FILE__, __LINE__);
  }

  // Every collision word of the block, room by room.
  std::vector<u16> Words() const {
    std::vector<u16> out;
    for (i32 y = 0; y < 3; ++y)
      for (i32 x = 0; x < 3; ++x) {
        const RoomCollision* m = Room(x, y)->ptCollision;
        out.insert(out.end(), m->pGrid, m->pGrid + m->tCoords.nSizeGameX * m->tCoords.nSizeGameY);
      }
    return out;
  }

  // The units a search array holds.
  static std::set<Unit*> Found(const UnitFindData& d) { return {d.phUnitsArray, d.phUnitsArray + d.nCount}; }

  Grid* m_grid = nullptr;
  Grid* m_town = nullptr;
  std::vector<Unit*> m_units;
};

// ---- distances ----

using UnitDistance = UnitSearchKit;

TEST_F(UnitDistance, DistancesShrinkByBothHalfSizesAndApproximate) {
  struct Case {
    u32 t1;
    i32 c1;
    i32 dx, dy;
    u32 t2;
    i32 c2;
    i32 distance;
  };
  // The units have no room, so the distances depend on positions and sizes alone.
  const i32 x = 500, y = 500;
  // Each axis gap shrinks by half of both sizes, rounded down for each unit, and stops at 0. The
  // distance is then (2 * larger + smaller) / 2, rounded down: two items 3 and 4 apart give (8 +
  // 3) / 2 = 5, where a true root would also give 5, while 4 and 2 give 5 and not 4.
  const Case cases[] = {
      {UNIT_PLAYER, 0, 1, 0, UNIT_PLAYER, 0, 0},               // size 2 + size 2 one apart
      {UNIT_PLAYER, 0, 5, 2, UNIT_PLAYER, 0, 3},               // 3, 0 -> 6 / 2
      {UNIT_PLAYER, 0, 6, 4, UNIT_PLAYER, 0, 5},               // 4, 2 -> (8 + 2) / 2
      {UNIT_ITEM, 0, 3, 4, UNIT_ITEM, 0, 5},                   // halves of 1 are 0
      {UNIT_MONSTER, kWolf, 3, 4, UNIT_MONSTER, kGolem, 1},    // 3/2 + 4/2 = 3: 0, 1
      {UNIT_MONSTER, kGolem, 10, 0, UNIT_OBJECT, 5, 7},        // 2 + 1: 7 -> 14 / 2
      {UNIT_MISSILE, kFirebolt, 0, 9, UNIT_ITEM, 0, 8},        // 1 + 0: 8
  };
  for (const Case& c : cases) {
    Unit* a = Make(c.t1, c.c1, nullptr, x, y);
    // The second unit lies at a smaller y, so the gap has to be taken as an absolute value.
    Unit* b = Make(c.t2, c.c2, nullptr, x + c.dx, y - c.dy);
    EXPECT_EQ(UnitGetDistance(a, b), c.distance) << c.t1 << "/" << c.c1 << " " << c.dx << "," << c.dy;
    EXPECT_EQ(UnitGetDistance(b, a), c.distance);
  }
  Unit* u = Make(UNIT_ITEM, 0, nullptr, 100, 100);
  // A point has no size, and the half of an item is 0, so the gap of 3 and 4 goes into the formula
  // unchanged.
  EXPECT_EQ(UnitGetDistanceToPoint(u, 103, 104), 5);
  EXPECT_EQ(UnitGetDistanceToPoint(u, 97, 100), 3);
  EXPECT_EQ(UnitGetDistanceToPoint(u, 100, 100), 0);
}

TEST_F(UnitDistance, RadiusSquaresAreTakenIn64Bits) {
  Unit* u = Make(UNIT_ITEM, 0, nullptr, 1, 1);
  // 65534^2 * 2 = 8589410312 lies beyond 32 bits; 92680^2 just above it,
  // 92679^2 just below.
  struct Case {
    i32 x, y, radius, within;
  };
  // The limit itself is inside: 3 and 4 away gives 25 against 25, while 3 and 5 gives 34 and
  // fails. Radius 0 holds only the unit's own square, and -5 works like 5 because the radius is
  // squared.
  const Case cases[] = {{65535, 65535, 92680, 1}, {65535, 65535, 92679, 0}, {4, 5, 5, 1}, {4, 6, 5, 0},
                        {1, 1, 0, 1},             {1, 2, 0, 0},             {1, 6, -5, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnitIsWithinRadius(u, c.x, c.y, c.radius), c.within) << c.x << " " << c.radius;
    // The filter's radius is the same test.
    UnitFindFilter f{};
    // The type flag is needed for the item to reach the radius test at all.
    f.dwFlags = UNIT_FILTER_ITEMS;
    f.nX = c.x, f.nY = c.y, f.nRadius = c.radius;
    EXPECT_EQ(UnitFindDefaultTest(u, &f), c.within) << c.x << " " << c.radius;
  }
}

TEST_F(UnitDistance, EdgeDistanceFollowsItsTableThenTheFormula) {
  // By |dy| (rows) and |dx| (columns); -1 touching.
  const i32 table[8][8] = {
      {-1, -1, -1, 0, 2, 4, 6, 8}, {-1, -1, 0, 1, 2, 4, 6, 8}, {-1, 0, 0, 2, 3, 5, 7, 8}, {0, 1, 2, 2, 4, 5, 7, 8},
      {2, 2, 3, 4, 5, 6, 7, 9},    {4, 4, 5, 5, 6, 7, 8, 9},    {6, 6, 7, 7, 7, 8, 10, 10}, {8, 8, 8, 8, 9, 9, 10, 11},
  };
  // The pairs cover the size steps on top of the table: none, plus one, minus one, and both at
  // once.
  struct Pair {
    u32 t1;
    i32 c1;
    u32 t2;
    i32 c2;
    i32 adjust;  // -1 for a size 3, +1 for a size of 1 or less
    bool both;   // the size-3 step and the size-1 step together
  };
  const Pair pairs[] = {
      {UNIT_PLAYER, 0, UNIT_PLAYER, 0, 0, false},
      {UNIT_ITEM, 0, UNIT_ITEM, 0, 1, false},
      {UNIT_MONSTER, kWolf, UNIT_PLAYER, 0, -1, false},
      {UNIT_MONSTER, kWolf, UNIT_ITEM, 0, 0, true},
  };
  for (const Pair& p : pairs)
    for (i32 dy = 0; dy < 8; ++dy)
      for (i32 dx = 0; dx < 8; ++dx) {
        Unit* a = Make(p.t1, p.c1, nullptr, 300, 300);
        Unit* b = Make(p.t2, p.c2, nullptr, 300 - dx, 300 + dy);
        i32 v = table[dy][dx];
        // The size-3 step stops at 0 before the size-1 step adds its one. A table value of 0
        // therefore ends at 1, while a net change of 0 would leave it at 0. This is why the pair
        // needs its own flag.
        if (v >= 0 && p.both) v = std::max(v - 1, 0) + 1;
        else if (v >= 0 && p.adjust < 0) v = std::max(v - 1, 0);
        else if (v >= 0) v += p.adjust;
        // A touching pair, -1 in the table, takes no size step and reads as 0.
        EXPECT_EQ(UnitGetEdgeDistance(a, b), std::max(v, 0)) << p.t1 << "/" << p.c1 << " at " << dx << "," << dy;
      }
  // Beyond the table, or with a size of 4: 2 * max + min, not halved.
  struct Far {
    u32 t1;
    i32 c1;
    i32 dx, dy;
    u32 t2;
    i32 c2;
    i32 edge;
  };
  // Two items 7 apart still use the table, 8 + 1 = 9, and at 8 apart the formula gives 2 * 8 = 16.
  // Players at 8 and 3 lose 2 on each axis, so 6 and 1 give 13. The size 4 uses the formula even
  // close by: 3 and 1 become 1 and 0, which gives 2.
  const Far fars[] = {{UNIT_ITEM, 0, 3, 0, UNIT_ITEM, 0, 1},    {UNIT_ITEM, 0, 7, 0, UNIT_ITEM, 0, 9},
                      {UNIT_ITEM, 0, 8, 0, UNIT_ITEM, 0, 16},   {UNIT_PLAYER, 0, 8, 3, UNIT_PLAYER, 0, 13},
                      {UNIT_MONSTER, kGolem, 3, 1, UNIT_ITEM, 0, 2}, {UNIT_MONSTER, kGolem, 1, 1, UNIT_PLAYER, 0, 0}};
  for (const Far& f : fars) {
    Unit* a = Make(f.t1, f.c1, nullptr, 300, 300);
    Unit* b = Make(f.t2, f.c2, nullptr, 300 + f.dx, 300 + f.dy);
    EXPECT_EQ(UnitGetEdgeDistance(a, b), f.edge) << f.dx << "," << f.dy;
  }
}

// ---- line tests ----

using LineTest = UnitSearchKit;

TEST_F(LineTest, EndsMoveByTheirSizesAndTouchingFootprintsAreFree) {
  GameRoom* room = Room(1, 1);
  const i32 x0 = X0(1) + 10, y0 = X0(1) + 10;
  struct Case {
    const char* what;
    u32 t1;
    i32 c1;
    u32 t2;
    i32 c2;
    i32 dx, dy;
    std::vector<std::pair<i32, i32>> blocks;  // offsets from the start
    i32 blocked;
  };
  // Each end moves toward the other by its size, at most 2, along the longer axis. On a line of 8
  // the test runs from 2 to 6, so a wall at 1 or 7 is free and one at 2 blocks. On a diagonal of 6
  // both axes move, which leaves 2 to 4 with 3 in between. A size of 0 stays put, so even a wall
  // on its own square blocks.
  const Case cases[] = {
      {"free line", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 8, 0, {}, 0},
      {"wall half way", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 8, 0, {{4, 0}}, 1},
      {"wall on the moved start", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 8, 0, {{2, 0}}, 1},
      {"wall inside the start's footprint", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 8, 0, {{1, 0}, {0, 0}}, 0},
      {"wall inside the end's footprint", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 8, 0, {{7, 0}, {8, 0}}, 0},
      {"sizes above 2 count as 2", UNIT_MONSTER, kGolem, UNIT_MONSTER, kWolf, 8, 0, {{1, 0}, {7, 0}}, 0},
      {"y dominant moves only y", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 1, 8, {{0, 1}, {1, 7}}, 0},
      {"y dominant blocked", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 1, 8, {{0, 4}}, 1},
      {"diagonal moves both", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 6, 6, {{1, 1}}, 0},
      {"diagonal blocked", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 6, 6, {{3, 3}}, 1},
      {"sizes 0 keep their ends", UNIT_MISSILE, 4, UNIT_MISSILE, 4, 6, 0, {{0, 0}}, 1},
      {"footprints that touch", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 2, 1, {{1, 0}, {1, 1}, {2, 1}}, 0},
      {"one size 0 moves the other end", UNIT_MISSILE, 4, UNIT_PLAYER, 0, 6, 0, {{5, 0}}, 0},
      {"toward smaller x", UNIT_PLAYER, 0, UNIT_PLAYER, 0, -8, 0, {{-4, 0}}, 1},
      {"across into the next room", UNIT_PLAYER, 0, UNIT_PLAYER, 0, 40, 0, {{35, 0}}, 1},
  };
  for (const Case& c : cases) {
    Unit* a = Make(c.t1, c.c1, room, x0, y0, 2);
    // The end may lie outside the starting room: 10 + 40 is square 50, in the next room, and that
    // is where the unit has to be placed.
    Unit* b = Make(c.t2, c.c2, RoomFindContainingPoint(room, x0 + c.dx, y0 + c.dy), x0 + c.dx, y0 + c.dy, 2);
    // The walls are set after both units are placed and cleared again below, so each case sees
    // only its own.
    for (auto [bx, by] : c.blocks) CollisionSetFlagsAt(room, x0 + bx, y0 + by, COL_BLOCK_MISSILE);
    EXPECT_EQ(UnitsTestLine(a, b, COL_BLOCK_MISSILE), c.blocked) << c.what;
    for (auto [bx, by] : c.blocks) CollisionClearFlagsAt(room, x0 + bx, y0 + by, COL_BLOCK_MISSILE);
    Free(a);
    Free(b);
    // The last two entries are the units just freed. TearDown would free them again if they
    // stayed.
    m_units.resize(m_units.size() - 2);
  }
}

TEST_F(LineTest, LineToAPointTakesSize2AndUnitsWithoutARoomAreFree) {
  GameRoom* room = Room(0, 0);
  const i32 x0 = X0(0) + 5, y0 = X0(0) + 20;
  Unit* p = Make(UNIT_ITEM, 0, room, x0, y0);
  CollisionSetFlagsAt(room, x0 + 9, y0, COL_BLOCK_MISSILE);  // inside the point's size
  // The end is pulled back by 2 from 10 to 8, so the wall at 9 is not met, while the one added at
  // 8 is.
  EXPECT_EQ(UnitTestLineToPoint(p, x0 + 10, y0, COL_BLOCK_MISSILE), 0);
  CollisionSetFlagsAt(room, x0 + 8, y0, COL_BLOCK_MISSILE);
  EXPECT_EQ(UnitTestLineToPoint(p, x0 + 10, y0, COL_BLOCK_MISSILE), 1);
  // The same wall does not count for another bit: only squares that share a bit with the mask
  // block.
  EXPECT_EQ(UnitTestLineToPoint(p, x0 + 10, y0, COL_BLOCK_WALK), 0);
  EXPECT_EQ(UnitTestLineToPoint(nullptr, x0 + 10, y0, COL_BLOCK_MISSILE), 0);
  // A unit without a room has no collision grid to read from, and the answer is a free line, not a
  // halt. Callers cannot take 0 as proof of a clear way.
  Unit* nowhere = Make(UNIT_ITEM, 0, nullptr, x0, y0);
  EXPECT_EQ(UnitTestLineToPoint(nowhere, x0 + 10, y0, COL_BLOCK_MISSILE), 0);
  EXPECT_EQ(UnitsTestLine(nowhere, p, COL_BLOCK_MISSILE), 0);
  EXPECT_EQ(UnitsTestLineIgnoringFootprints(nowhere, p, COL_BLOCK_MISSILE), 0);
  EXPECT_EQ(UnitsTestLineIgnoringFootprints(nullptr, p, COL_BLOCK_MISSILE), 0);
  EXPECT_EQ(UnitsTestLineIgnoringFootprints(p, nullptr, COL_BLOCK_MISSILE), 0);
}

TEST_F(LineTest, IgnoringFootprintsLiftsOnlyTheTwoUnitsAndLeavesEveryWord) {
  GameRoom* room = Room(1, 1);
  const i32 x0 = X0(1) + 2, y0 = X0(1) + 30;
  // This has to exist before the first unit is made and last until the footprints are removed,
  // since stamping and removing must agree on the size.
  const ImpOfSize1 small;
  constexpr i32 kSmall = kImp;
  struct Case {
    const char* what;
    i32 c1, c2;
    u32 mode1, mode2;
    i32 dx;
    bool between;  // a third monster half way
    u16 mask;
    i32 plain, ignoring;
  };
  const u16 monsters = COL_MONSTER;
  // At size 1 an end moves one square and lands on an arm of its own cross, so the plain test is
  // blocked and the other is not. A third unit at 4 of 8 squares blocks both. A corpse in mode 12
  // carries a bit that is not lifted. At 2 apart the footprints meet, so no square is tested. An
  // offset of 44 from square 2 ends in the next room.
  const Case cases[] = {
      {"own footprints block the plain test", kSmall, kSmall, 1, 2, 6, false, monsters, 1, 0},
      {"a third unit still blocks", kSmall, kSmall, 1, 1, 8, true, monsters, 1, 1},
      {"a corpse keeps its footprint", kSmall, kSmall, 12, 1, 6, false, monsters | COL_CORPSE, 1, 1},
      {"a mask without their bits lifts nothing", kSmall, kSmall, 1, 1, 6, false, COL_BLOCK_WALK, 0, 0},
      {"overlapping footprints", kSmall, kSkeleton, 1, 1, 2, false, monsters, 0, 0},
      {"crossing room edge", kSmall, kSmall, 1, 1, 44, false, monsters, 1, 0},
  };
  for (const Case& c : cases) {
    const std::vector<u16> before = Words();
    Unit* a = Make(UNIT_MONSTER, c.c1, room, x0, y0, c.mode1);
    GameRoom* far = RoomFindContainingPoint(room, x0 + c.dx, y0);
    Unit* b = Make(UNIT_MONSTER, c.c2, far, x0 + c.dx, y0, c.mode2);
    Unit* mid = c.between ? Make(UNIT_MONSTER, kSmall, room, x0 + c.dx / 2, y0, 1) : nullptr;
    // Taken with the units in place: the second test lifts their footprints for a moment and must
    // put every word back exactly.
    const std::vector<u16> stamped = Words();
    EXPECT_EQ(UnitsTestLine(a, b, c.mask), c.plain) << c.what;
    EXPECT_EQ(UnitsTestLineIgnoringFootprints(a, b, c.mask), c.ignoring) << c.what;
    // Swapping the units must not matter, and a unit tested against itself is free.
    EXPECT_EQ(UnitsTestLineIgnoringFootprints(b, a, c.mask), c.ignoring) << c.what;
    EXPECT_EQ(UnitsTestLineIgnoringFootprints(a, a, c.mask), 0) << c.what;
    EXPECT_TRUE(Words() == stamped) << c.what;
    // The footprints are taken off by hand, as the units themselves live until TearDown. Otherwise
    // their squares would block the lines of the next case.
    for (Unit* u : {a, b, mid})
      if (u) PathRemoveUnitFootprint(u, 1);
    EXPECT_TRUE(Words() == before) << c.what;
  }
}

// ---- searches ----

using UnitSearch = UnitSearchKit;

TEST_F(UnitSearch, CullNarrowsToTheRoomOnlyWhenTheSquareLiesStrictlyInside) {
  // One item in the middle of every room of the block.
  std::vector<Unit*> all;
  for (i32 ry = 0; ry < 3; ++ry)
    for (i32 rx = 0; rx < 3; ++rx) all.push_back(Make(UNIT_ITEM, 0, Room(rx, ry), X0(rx) + 20, X0(ry) + 20));
  // Right and bottom are the first squares beyond the room, so a square that reaches them already
  // touches the neighbour.
  const i32 left = X0(1), top = X0(1), right = X0(1) + kRoomSquares, bottom = X0(1) + kRoomSquares;
  struct Case {
    const char* what;
    i32 x, y, range;
    bool narrow;
  };
  // The search stays in one room only if both ends of the range lie strictly between the edges. At
  // left + 6 with range 5 it reaches left + 1 and stays; at left + 5 it reaches left itself and
  // all nine rooms are read. At top + 34 it ends at 39, one short of 40.
  const Case cases[] = {
      {"well inside", left + 20, top + 20, 5, true},
      {"one square off every edge", left + 6, top + 34, 5, true},
      {"touching the left edge", left + 5, top + 20, 5, false},
      {"touching the top edge", left + 20, top + 5, 5, false},
      {"touching the right edge", right - 5, top + 20, 5, false},
      {"touching the bottom edge", left + 20, bottom - 5, 5, false},
      {"range 0 inside", left + 1, top + 1, 0, true},
      {"range 0 on the first square", left, top, 0, false},
      {"larger than the room", left + 20, top + 20, 30, false},
  };
  for (const Case& c : cases) {
    UnitFindData d;
    UnitFindAllocData(nullptr, &d, Room(1, 1), c.x, c.y, c.range, AcceptAll, nullptr);
    // The cull picks rooms and not distances: once the neighbours are read, items about 40 squares
    // away come back for a range of 5, since the test accepts everything. Tests that need a
    // distance must check it themselves.
    EXPECT_EQ(UnitFindCullRange(&d), c.narrow ? 1 : 9) << c.what;
    EXPECT_EQ(d.nCount, c.narrow ? 1 : 9);
    if (c.narrow) {
      // The items were made row by row, so index 4 is the centre room.
      EXPECT_EQ(d.phUnitsArray[0], all[4]) << c.what;
    } else {
      EXPECT_EQ(Found(d), std::set<Unit*>(all.begin(), all.end())) << c.what;
    }
    UnitFindFreeData(&d);
    // The pointer is cleared after the release, which is what lets a second call do no harm.
    EXPECT_EQ(d.phUnitsArray, nullptr);
  }
  // A corner room sees only its own neighbours.
  UnitFindData d;
  UnitFindAllocData(nullptr, &d, Room(0, 0), X0(0), X0(0), 3, AcceptAll, nullptr);
  // Rooms count as neighbours across the corner too, and the room itself is among them: indexes 0,
  // 1, 3 and 4.
  EXPECT_EQ(UnitFindCullRange(&d), 4);
  EXPECT_EQ(Found(d), (std::set<Unit*>{all[0], all[1], all[3], all[4]}));
  UnitFindFreeData(&d);
  UnitFindFreeData(&d);  // twice is harmless
  UnitFindFreeData(nullptr);
  // Without a room nothing is searched.
  UnitFindAllocData(nullptr, &d, nullptr, 0, 0, 5, AcceptAll, nullptr);
  EXPECT_EQ(UnitFindCullRange(&d), 0);
  UnitFindFreeData(&d);
}

TEST_F(UnitSearch, ResultArrayStartsAt15AndGrowsBy15) {
  GameRoom* room = Room(1, 1);
  struct Case {
    i32 units, capacity;
  };
  // The array grows only when a unit no longer fits: 15 units still use 15 places, the 16th brings
  // 30 and the 31st 45.
  for (const Case& c : {Case{0, 15}, Case{14, 15}, Case{15, 15}, Case{16, 30}, Case{30, 30}, Case{31, 45}}) {
    std::vector<Unit*> made;
    for (i32 i = 0; i < c.units; ++i) made.push_back(Make(UNIT_ITEM, 0, room, X0(1) + 1 + i % 35, X0(1) + 3 + i / 35));
    UnitFindData d;
    // From 20 with range 19 the square spans 1 to 39, just inside the room, so only this room is
    // read and the count equals the units made.
    UnitFindAllocData(nullptr, &d, room, X0(1) + 20, X0(1) + 20, 19, AcceptAll, nullptr);
    EXPECT_EQ(d.nCapacity, 15);
    EXPECT_EQ(d.dwFlags, 0u);
    EXPECT_EQ(UnitFindCullRange(&d), c.units);
    EXPECT_EQ(d.nCapacity, c.capacity) << c.units;
    EXPECT_EQ(Found(d), std::set<Unit*>(made.begin(), made.end()));
    UnitFindFreeData(&d);
    // The units must leave the room before the next case, or they would be counted there as well.
    for (Unit* u : made) {
      Free(u);
      m_units.erase(std::find(m_units.begin(), m_units.end(), u));
    }
  }
}

TEST_F(UnitSearch, DefaultFilterFlags) {
  GameRoom* room = Room(1, 1);
  const i32 cx = X0(1) + 20, cy = X0(1) + 20;
  struct Kind {
    const char* name;
    u32 type;
    i32 classId;
    u32 mode;
    u32 unitFlags;
  };
  // Modes separate the living from the dying and the dead: a player is dying in mode 0 and dead in
  // 17, a monster dying in 0 and dead in 12.
  const Kind kinds[] = {
      {"player", UNIT_PLAYER, 0, 1, 0},
      {"dying player", UNIT_PLAYER, 0, 0, 0},
      {"dead player", UNIT_PLAYER, 0, 17, 0},
      {"monster", UNIT_MONSTER, kImp, 1, UNIT_FLAG_CLASS_A},
      {"undead", UNIT_MONSTER, kSkeleton, 2, UNIT_FLAG_CLASS_B},
      {"dead monster", UNIT_MONSTER, kImp, 12, 0},
      {"dead undead", UNIT_MONSTER, kSkeleton, 12, 0},
      {"dying monster", UNIT_MONSTER, kImp, 0, 0},
      {"object", UNIT_OBJECT, 3, 0, UNIT_FLAG_CLASS_A | UNIT_FLAG_CLASS_B},
      {"arrow", UNIT_MISSILE, kArrow, 0, 0},
      {"explosion", UNIT_MISSILE, kSearchBurst, 0, 0},
      {"rowless missile", UNIT_MISSILE, kNoMissileRow, 0, 0},
      {"item", UNIT_ITEM, 0, 0, UNIT_FLAG_CLASS_A},
      {"room tile", UNIT_ROOMTILE, 0, 0, 0},
  };
  std::vector<Unit*> made;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    // The 14 units stand side by side from cx - 7 to cx + 6, all within the radius of 10, so only
    // the flags decide.
    Unit* u = Make(kinds[i].type, kinds[i].classId, room, cx - 7 + static_cast<i32>(i), cy, kinds[i].mode);
    u->dwFlags |= kinds[i].unitFlags;
    made.push_back(u);
  }
  constexpr u32 kAll = UNIT_FILTER_PLAYERS | UNIT_FILTER_MONSTERS | UNIT_FILTER_MISSILES | UNIT_FILTER_OBJECTS |
                       UNIT_FILTER_ITEMS;
  struct Case {
    u32 flags;
    std::set<std::string> accepted;
  };
  // The type flags add up, the others narrow. The dead flag swaps living players and monsters for
  // dead ones and leaves items alone; the dying match neither way. The undead flag drops only
  // other monsters and selects nothing by itself. Flags 4 and 8 each demand a bit of the unit, and
  // together they demand both, which only the object has. Explosions, missiles without a row and
  // room tiles are rejected throughout.
  const Case cases[] = {
      {0, {}},
      {UNIT_FILTER_PLAYERS, {"player"}},
      {UNIT_FILTER_PLAYERS | UNIT_FILTER_DEAD, {"dead player"}},
      {UNIT_FILTER_MONSTERS, {"monster", "undead"}},
      {UNIT_FILTER_MONSTERS | UNIT_FILTER_DEAD, {"dead monster", "dead undead"}},
      {UNIT_FILTER_MONSTERS | UNIT_FILTER_UNDEAD, {"undead"}},
      {UNIT_FILTER_MONSTERS | UNIT_FILTER_UNDEAD | UNIT_FILTER_DEAD, {"dead undead"}},
      {UNIT_FILTER_UNDEAD, {}},
      {UNIT_FILTER_OBJECTS, {"object"}},
      {UNIT_FILTER_MISSILES, {"arrow"}},
      {UNIT_FILTER_ITEMS, {"item"}},
      {UNIT_FILTER_ITEMS | UNIT_FILTER_DEAD, {"item"}},
      {kAll, {"player", "monster", "undead", "object", "arrow", "item"}},
      {kAll | UNIT_FILTER_UNDEAD, {"player", "undead", "object", "arrow", "item"}},
      {kAll | UNIT_FILTER_FLAG4, {"monster", "object", "item"}},
      {kAll | UNIT_FILTER_FLAG8, {"undead", "object"}},
      {kAll | UNIT_FILTER_FLAG4 | UNIT_FILTER_FLAG8, {"object"}},
      {kAll | UNIT_FILTER_NOT_TOWN, {"player", "monster", "undead", "object", "arrow", "item"}},
  };
  for (const Case& c : cases) {
    UnitFindFilter f{};
    f.dwFlags = c.flags;
    f.nX = cx;
    f.nY = cy;
    f.nRadius = 10;
    std::set<std::string> got;
    for (size_t i = 0; i < made.size(); ++i)
      if (UnitFindDefaultTest(made[i], &f)) got.insert(kinds[i].name);
    EXPECT_EQ(got, c.accepted) << std::hex << c.flags;
    // The filter counts its own hits, so a filter used again goes on from the old count. The
    // second pass below therefore starts with a new one.
    EXPECT_EQ(f.nAccepted, static_cast<i32>(got.size()));
    // The cull with no test of its own runs the same filter.
    UnitFindFilter g{};
    g.dwFlags = c.flags;
    g.nX = cx;
    g.nY = cy;
    g.nRadius = 10;
    UnitFindData d;
    // With a null test the argument is taken as the filter, so the results must match the direct
    // calls.
    UnitFindAllocData(nullptr, &d, room, cx, cy, 10, nullptr, &g);
    EXPECT_EQ(UnitFindCullRange(&d), static_cast<i32>(got.size())) << std::hex << c.flags;
    UnitFindFreeData(&d);
  }
  EXPECT_EQ(UnitFindDefaultTest(made[0], nullptr), 0);
}

TEST_F(UnitSearch, FilterRadiusMaximumSourceCallbackAndTown) {
  GameRoom* room = Room(1, 1);
  const i32 cx = X0(1) + 20, cy = X0(1) + 20;
  Unit* near = Make(UNIT_PLAYER, 0, room, cx + 3, cy + 4);
  Unit* edge = Make(UNIT_PLAYER, 0, room, cx + 5, cy);
  Unit* outside = Make(UNIT_PLAYER, 0, room, cx + 4, cy + 4);  // 32 > 25
  UnitFindFilter f{};
  f.dwFlags = UNIT_FILTER_PLAYERS;
  f.nX = cx;
  f.nY = cy;
  f.nRadius = 5;
  // The limit is inclusive: 3 and 4 away gives 9 + 16 = 25, equal to 5 * 5.
  EXPECT_EQ(UnitFindDefaultTest(near, &f), 1);
  EXPECT_EQ(UnitFindDefaultTest(edge, &f), 1);
  EXPECT_EQ(UnitFindDefaultTest(outside, &f), 0);
  // The source is the unit that searches. It is left out even though it matches in type and
  // radius.
  f.pSource = near;
  EXPECT_EQ(UnitFindDefaultTest(near, &f), 0);
  // The maximum counts what was accepted, and stops there.
  f = {};
  f.dwFlags = UNIT_FILTER_PLAYERS | UNIT_FILTER_MAXIMUM;
  f.nX = cx, f.nY = cy, f.nRadius = 10, f.nMaximum = 2;
  // All three are within 10, but the third call is refused. The order in which the calls run is
  // not fixed by the language, and the sum is 2 in any order.
  EXPECT_EQ(UnitFindDefaultTest(near, &f) + UnitFindDefaultTest(edge, &f) + UnitFindDefaultTest(outside, &f), 2);
  EXPECT_EQ(f.nAccepted, 2);
  // The callback rejects with a non-zero answer; without the flag it is not run.
  f = {};
  f.dwFlags = UNIT_FILTER_PLAYERS;
  f.nX = cx, f.nY = cy, f.nRadius = 10;
  // The callback is a plain function pointer and cannot capture anything, so the unit it compares
  // with travels in the filter.
  f.pReserved[0] = edge;
  f.pfnFind = [](Unit* u, UnitFindFilter* self) { return static_cast<i32>(u == self->pReserved[0]); };
  EXPECT_EQ(UnitFindDefaultTest(edge, &f), 1);
  f.dwFlags |= UNIT_FILTER_CALLBACK;
  EXPECT_EQ(UnitFindDefaultTest(edge, &f), 0);
  EXPECT_EQ(UnitFindDefaultTest(near, &f), 1);
  // With the flag set but no function, the unit is accepted.
  f.pfnFind = nullptr;
  EXPECT_EQ(UnitFindDefaultTest(edge, &f), 1);
  // Town rooms: the filter flag drops their units, the search flag their rooms.
  GameRoom* town = Room(1, 1, true);
  Unit* inTown = Make(UNIT_PLAYER, 0, town, cx, cy);
  f = {};
  f.dwFlags = UNIT_FILTER_PLAYERS;
  f.nX = cx, f.nY = cy, f.nRadius = 10;
  EXPECT_EQ(UnitFindDefaultTest(inTown, &f), 1);
  f.dwFlags |= UNIT_FILTER_NOT_TOWN;
  EXPECT_EQ(UnitFindDefaultTest(inTown, &f), 0);
  EXPECT_EQ(UnitFindDefaultTest(near, &f), 1);
  for (u32 skip : {0u, UNIT_FIND_SKIP_TOWN}) {
    // Range 30 is larger than a room, so the neighbours are read as well. Of the two blocks only
    // the town one loses its unit to the flag; the other keeps its three.
    UnitFindData d;
    UnitFindAllocData(nullptr, &d, town, cx, cy, 30, AcceptAll, nullptr);
    // The flags are set after the setup call, which starts them at 0.
    d.dwFlags = skip;
    EXPECT_EQ(UnitFindCullRange(&d), skip ? 0 : 1);
    UnitFindFreeData(&d);
    UnitFindAllocData(nullptr, &d, room, cx, cy, 30, AcceptAll, nullptr);
    d.dwFlags = skip;
    EXPECT_EQ(UnitFindCullRange(&d), 3);
    UnitFindFreeData(&d);
  }
}

TEST_F(UnitSearch, FieldRejectsAWayThroughAMissileBlockButNotTheStart) {
  GameRoom* room = Room(1, 1);
  const i32 ox = X0(1) + 20, oy = X0(1) + 20;
  Unit* u = Make(UNIT_ITEM, 0, room, ox + 6, oy);
  FieldOrigin* field = FieldAlloc();
  FieldSetOrigin(field, ox, oy);
  UnitFindFilter f{};
  f.dwFlags = UNIT_FILTER_ITEMS | UNIT_FILTER_FIELD;
  f.nX = ox, f.nY = oy, f.nRadius = 10;
  // The field is used by the filter but stays with the caller, who releases it at the end.
  f.pField = field;
  EXPECT_EQ(UnitFindDefaultTest(u, &f), 1);
  // The way the field walks: a block on any square of it, the origin included.
  std::vector<std::pair<i32, i32>> way;
  for (i32 x = ox + 6, y = oy;;) {
    // The loop also stops when a step does not move, so that a field with no way on cannot keep it
    // running. A square is stored before the answer is read, which is how the last one, the
    // origin, gets onto the list.
    const i32 px = x, py = y;
    const BOOL more = FieldStep(field, &x, &y);
    if (x == px && y == py) break;
    way.push_back({x, y});
    if (!more) break;
  }
  // The list must not be empty, since its last and first elements are read below.
  ASSERT_FALSE(way.empty());
  EXPECT_EQ(way.back(), std::make_pair(ox, oy));
  for (auto [x, y] : way) {
    CollisionSetFlagsAt(room, x, y, COL_BLOCK_MISSILE);
    // One blocked square anywhere on the way is enough. Each is cleared again, so every pass tests
    // a single square.
    EXPECT_EQ(UnitFindDefaultTest(u, &f), 0) << x << "," << y;
    CollisionClearFlagsAt(room, x, y, COL_BLOCK_MISSILE);
  }
  // Other bits, or the unit's own square, do not count.
  CollisionSetFlagsAt(room, ox + 6, oy, COL_BLOCK_MISSILE);
  CollisionSetFlagsAt(room, way[0].first, way[0].second, COL_BLOCK_WALK);
  EXPECT_EQ(UnitFindDefaultTest(u, &f), 1);
  CollisionClearFlagsAt(room, ox + 6, oy, COL_BLOCK_MISSILE);
  CollisionClearFlagsAt(room, way[0].first, way[0].second, COL_BLOCK_WALK);
  FieldRelease(field);
}

TEST_F(UnitSearch, NearestToPointKeepsTheFirstOfEqualDistancesBelowTheRange) {
  GameRoom* room = Room(1, 1);
  const i32 cx = X0(1) + 20, cy = X0(1) + 20;
  Unit* self = Make(UNIT_PLAYER, 0, room, cx, cy);
  // Units join the head of their room's list: b is walked before a.
  Unit* a = Make(UNIT_MONSTER, kImp, room, cx + 6, cy);
  Unit* b = Make(UNIT_MONSTER, kImp, room, cx - 6, cy);
  Unit* other = Make(UNIT_MONSTER, kImp, Room(2, 1), X0(2) + 5, cy);  // 25 away
  Unit* far = Make(UNIT_MONSTER, kImp, nullptr, cx + 0x10000, cy);    // no room: never seen
  (void)a;
  (void)far;
  auto monsters = [](Unit* u, void*) { return static_cast<i32>(u->eType == UNIT_MONSTER); };
  // The searching unit has id 1, a has 2 and b has 3, from the order of the calls above.
  auto notB = [](Unit* u, void*) { return static_cast<i32>(u->eType == UNIT_MONSTER && u->dwUnitId != 3); };
  auto none = [](Unit*, void*) { return 0; };
  struct Case {
    i32 x, range;
    UnitTestFunc test;
    Unit* want;
  };
  // Range 0 means no limit; otherwise the distance must be smaller than the range. From cx both
  // near monsters are 6 away: 9 finds b, 6 finds nothing. From cx + 20 the one in the next room is
  // 5 away, so 5 fails and 6 succeeds. If b is refused, a takes its place.
  const Case cases[] = {
      {cx, 0, monsters, b},           {cx, 9, monsters, b},         {cx, 9, notB, a},
      {cx, 9, none, nullptr},         {cx, 6, monsters, nullptr},   {cx + 20, 0, monsters, other},
      {cx + 20, 5, monsters, nullptr}, {cx + 20, 6, monsters, other},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitFindNearestToPoint(self, c.x, cy, c.range, c.test), c.want) << c.x << " " << c.range;
  // The test sees the searching unit as its argument.
  static Unit* seen;
  // The lambda must convert to a function pointer and so cannot capture; a static is what it can
  // reach. It answers 0 for every unit, so nothing is found and only the argument matters.
  seen = nullptr;
  UnitFindNearestToPoint(self, cx, cy, 0, [](Unit*, void* arg) {
    seen = static_cast<Unit*>(arg);
    return 0;
  });
  EXPECT_EQ(seen, self);
}

TEST_F(UnitSearch, TouchingFollowsTheSizeTableForLivingMoversOnly) {
  GameRoom* room = Room(1, 1);
  const i32 cx = X0(1) + 20, cy = X0(1) + 20;
  struct Mover {
    u32 type;
    i32 classId;
    i32 size;
  };
  // The golem has size 4 in its row but is tested as 3, so larger units touch no further out than
  // that.
  const Mover movers[] = {{UNIT_PLAYER, 0, 2}, {UNIT_MONSTER, kWolf, 3},
                          {UNIT_MONSTER, kGolem, 3},        {UNIT_MISSILE, kArrow, 1}, {UNIT_MISSILE, kSearchBurst, 3}};
  // The footprints that touch, by the searched size (rows) and the mover's
  // size (columns): per |dy| 0..3 a row of |dx| 0..3, '#' where they touch.
  static const char* const kTouch[3][3][4] = {
      {{"#...", "....", "....", "...."}, {"##..", "#...", "....", "...."}, {"##..", "##..", "....", "...."}},
      {{"##..", "#...", "....", "...."}, {"###.", "##..", "#...", "...."}, {"###.", "###.", "##..", "...."}},
      {{"##..", "##..", "....", "...."}, {"###.", "###.", "##..", "...."}, {"###.", "###.", "###.", "...."}},
  };
  // Sizes start at 1 and the table at 0. Size 2 against size 1 at dx 1 and dy 0 reads the second
  // character of "##..", a touch.
  auto want = [](i32 size, i32 s, i32 dx, i32 dy) { return kTouch[size - 1][s - 1][dy][dx] == '#'; };
  for (const Mover& m : movers) {
    Unit* u = Make(m.type, m.classId, room, cx, cy, 1);
    // Every offset from -3 to 3 is tried on both axes, so a footprint that leaned to one side
    // would show.
    for (i32 size = 1; size <= 3; ++size)
      for (i32 dy = -3; dy <= 3; ++dy)
        for (i32 dx = -3; dx <= 3; ++dx)
          EXPECT_EQ(UnitFindTouchingUnit(room, cx + dx, cy + dy, AcceptAll, nullptr, size) == u,
                    want(size, m.size, std::abs(dx), std::abs(dy)))
              << m.type << "/" << m.classId << " size " << size << " at " << dx << "," << dy;
    // Only the searched sizes 1 to 3 have a footprint. For 0 and 4, as for a null room, the answer
    // is null and not a halt.
    EXPECT_EQ(UnitFindTouchingUnit(room, cx, cy, AcceptAll, nullptr, 0), nullptr);
    EXPECT_EQ(UnitFindTouchingUnit(room, cx, cy, AcceptAll, nullptr, 4), nullptr);
    EXPECT_EQ(UnitFindTouchingUnit(nullptr, cx, cy, AcceptAll, nullptr, 2), nullptr);
    Free(u);
    m_units.pop_back();
  }
  // Objects, items, room tiles, the dead and the sizeless are never touched;
  // the test decides among the rest, and its argument is the caller's.
  struct Still {
    u32 type;
    i32 classId;
    u32 mode;
  };
  const Still stills[] = {{UNIT_OBJECT, 5, 0},  {UNIT_ITEM, 0, 0},          {UNIT_ROOMTILE, 0, 0}, {UNIT_PLAYER, 0, 17},
                          {UNIT_PLAYER, 0, 0},  {UNIT_MONSTER, kImp, 12},   {UNIT_MISSILE, 4, 0}};
  // All of them stand on the searched square itself, so only their type, mode or size can keep
  // them out.
  for (const Still& k : stills) Make(k.type, k.classId, room, cx, cy, k.mode);
  EXPECT_EQ(UnitFindTouchingUnit(room, cx, cy, AcceptAll, nullptr, 3), nullptr);
  Unit* live = Make(UNIT_MONSTER, kImp, Room(2, 1), X0(2), cy, 1);
  // The point is the last square of this room and the unit stands on the first of the next, one
  // apart, which touches for sizes 1 and 2. The search must look across the room edge to find it.
  EXPECT_EQ(UnitFindTouchingUnit(room, X0(2) - 1, cy, AcceptAll, nullptr, 1), live);
  int calls = 0;
  EXPECT_EQ(UnitFindTouchingUnit(room, X0(2) - 1, cy,
                                 [](Unit*, void* arg) {
                                   ++*static_cast<int*>(arg);
                                   return 0;
                                 },
                                 &calls, 1),
            nullptr);
  // The test runs only for units that touch, so it sees the one living monster and none of the
  // others.
  EXPECT_EQ(calls, 1);
}

TEST_F(UnitSearch, AdjacentRoomsAndTheFirstUnitOfAClass) {
  Unit* corner = Make(UNIT_MONSTER, kImp, Room(0, 0), X0(0) + 3, X0(0) + 3);
  Unit* centre = Make(UNIT_MONSTER, kWolf, Room(1, 1), X0(1) + 3, X0(1) + 3);
  Unit* side = Make(UNIT_MONSTER, kImp, Room(2, 0), X0(2) + 3, X0(0) + 3);
  Unit* nowhere = Make(UNIT_MONSTER, kImp, nullptr, 0, 0);
  struct Pair {
    Unit* a;
    Unit* b;
    i32 adjacent;
  };
  // Rooms that meet at a corner are adjacent, a room is adjacent to itself, and two columns apart
  // is not. A unit without a room is adjacent to nothing, on either side.
  for (const Pair& p : {Pair{corner, centre, 1}, Pair{centre, side, 1}, Pair{corner, side, 0}, Pair{side, side, 1},
                        Pair{corner, nowhere, 0}, Pair{nowhere, corner, 0}})
    EXPECT_EQ(UnitsAreInAdjacentRooms(p.a, p.b), p.adjacent);
  EXPECT_EQ(UnitFindInAdjacentRooms(Room(0, 0), UNIT_MONSTER, kWolf), centre);
  // The imp in the room itself is found; the other one stands two rooms away and is out of reach
  // from here. From the room (0, 2) neither imp can be reached, only the wolf in the centre.
  EXPECT_EQ(UnitFindInAdjacentRooms(Room(0, 0), UNIT_MONSTER, kImp), corner);
  EXPECT_EQ(UnitFindInAdjacentRooms(Room(2, 0), UNIT_MONSTER, kImp), side);
  EXPECT_EQ(UnitFindInAdjacentRooms(Room(0, 2), UNIT_MONSTER, kImp), nullptr);
  EXPECT_EQ(UnitFindInAdjacentRooms(Room(1, 1), UNIT_PLAYER, kImp), nullptr);
}

// ---- broken calls ----

TEST(UnitSearchDeathTest, BrokenCallsAreFatal) {
  struct Case {
    const char* what;
    // A plain function pointer, so the calls below cannot capture. That is why the units and rooms
    // they use are static.
    void (*call)();
  };
  static GameRoom room{};
  static StaticPath still{};
  static Unit placed{};
  // No kit or grid is open in this test. An item with a static path and an empty room is enough
  // for each call to get as far as the argument that is wrong.
  placed.eType = UNIT_ITEM;
  placed.hPath = &still;
  still.pRoom = &room;
  // Its path stays null, so it has no room. The nearest search halts on that, while the line tests
  // answer 0.
  static Unit roomless{};
  roomless.eType = UNIT_ITEM;
  const Case cases[] = {
      {"distance of null", [] { UnitGetDistance(nullptr, &placed); }},
      {"line of null", [] { UnitsTestLine(&placed, nullptr, 1); }},
      {"adjacency of null", [] { UnitsAreInAdjacentRooms(nullptr, &placed); }},
      {"class search without a room", [] { UnitFindInAdjacentRooms(nullptr, 1, 0); }},
      {"nearest without a room", [] { UnitFindNearestToPoint(&roomless, 0, 0, 0, AcceptAll); }},
      {"nearest without a test", [] { UnitFindNearestToPoint(&placed, 0, 0, 0, nullptr); }},
      {"nearest of null", [] { UnitFindNearestToPoint(nullptr, 0, 0, 0, AcceptAll); }},
      {"alloc without a record", [] { UnitFindAllocData(nullptr, nullptr, &room, 0, 0, 1, nullptr, nullptr); }},
      {"cull without a record", [] { UnitFindCullRange(nullptr); }},
      {"touching without a test", [] { UnitFindTouchingUnit(&room, 0, 0, nullptr, nullptr, 1); }},
      {"field flag without a field",
       [] {
         // Position and radius stay 0, like those of the placed item, so the radius does not
         // reject it and the missing field is what halts.
         UnitFindFilter f{};
         f.dwFlags = UNIT_FILTER_ITEMS | UNIT_FILTER_FIELD;
         UnitFindDefaultTest(&placed, &f);
       }},
  };
  // Each call runs in its own child process, so one halt does not keep the remaining cases from
  // running.
  for (const Case& k : cases) EXPECT_EXIT(k.call(), testing::ExitedWithCode(255), "") << k.what;
}

}  // namespace
