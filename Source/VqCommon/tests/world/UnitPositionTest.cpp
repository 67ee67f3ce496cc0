// Unit position over both position records, room membership and the
// changed-unit list, directions and footprint sizes. Rooms are built by hand:
// three rooms of 10 x 10 squares in a row from (100, 200), with a gap of one
// column before the third.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Fixed point with the square in the high 16 bits and half a square in the low ones: Centre(12) is
// 0x000C8000. The cast comes before the shift so that the shift is done unsigned.
constexpr u32 Centre(i32 square) { return (static_cast<u32>(square) << 16) | 0x8000; }

// A unit with its own position record, the right kind for its type.
struct TestUnit {
  // The unit and its possible position records live side by side, and the unit's hPath points at
  // one of its own siblings. A TestUnit must therefore stay where it was built for as long as a
  // room lists it.
  Unit unit{};
  UnitPath path{};
  StaticPath still{};
  ObjectData object{};

  // Picks the record by type: objects, items and room tiles get the static record whatever
  // withPath says, and other types get the path. With withPath false such a unit keeps a null
  // hPath, which is the pathless case of many tests.
  explicit TestUnit(u32 type, bool withPath = true) {
    unit.eType = type;
    if (type == UNIT_OBJECT || type == UNIT_ITEM || type == UNIT_ROOMTILE) {
      unit.hPath = &still;
    } else if (withPath) {
      unit.hPath = &path;
      path.hUnit = &unit;
    }
    // Lets the code under test reach the ObjectsRecord that the footprint tests hang on
    // object.pObjectTxt.
    if (type == UNIT_OBJECT) unit.uTypeData = &object;
  }
  // A copy would carry over an hPath that points into the unit it was copied from.
  TestUnit(const TestUnit&) = delete;
  TestUnit& operator=(const TestUnit&) = delete;

  // Stands the unit on the centre of the square.
  void At(GameRoom* room, i32 x, i32 y) {
    // Static units go through the real setter, which also recomputes the pixel pair and resets the
    // direction to 0. A test that wants another direction must write it after At.
    if (unit.hPath == &still) {
      UnitSetStaticPosition(&unit, room, x, y);
      return;
    }
    // Only the position and the room pointer of a mover change here. Pixels, direction and the
    // rooms' lists stay as they are, so a test can make a unit claim a room that does not list it.
    path.tGameCoord = {Centre(x), Centre(y)};
    path.hRoom = room;
  }
};

// Three rooms under one act, joined through their adjacency arrays but with empty unit lists. Each
// test adds its own units, and gtest builds a new fixture for each test, so lists and player
// counts start at zero.
class UnitPositionRooms : public testing::Test {
 protected:
  void SetUp() override {
    for (i32 i = 0; i < 3; ++i) {
      // The corners come out at x = 100, 110 and 121. With a width of 10 the rooms cover 100..109,
      // 110..119 and 121..130, and column 120 belongs to none of them.
      m_rooms[i].tRoomCoords.nGameX = 100 + 10 * i + (i == 2 ? 1 : 0);
      m_rooms[i].tRoomCoords.nGameY = 200;
      m_rooms[i].tRoomCoords.nSizeGameX = 10;
      m_rooms[i].tRoomCoords.nSizeGameY = 10;
      // Adding a unit also raises bUnitsChanged on the owning act, so the rooms need a real one.
      m_rooms[i].ptOwnerAct = &m_act;
    }
    // Each room lists itself and its neighbours; a hole in the middle room's
    // array must be skipped.
    m_adjacent[0] = {&m_rooms[0], &m_rooms[1]};
    m_adjacent[1] = {&m_rooms[1], nullptr, &m_rooms[0], &m_rooms[2]};
    m_adjacent[2] = {&m_rooms[2], &m_rooms[1]};
    for (i32 i = 0; i < 3; ++i) {
      // The rooms point straight into the vectors' storage, so m_adjacent must not be resized
      // after this. The count takes in the hole: the middle room has 4 entries and 3 rooms.
      m_rooms[i].ppAdjacentRooms = m_adjacent[i].data();
      m_rooms[i].nAdjacentRooms = static_cast<u32>(m_adjacent[i].size());
    }
  }

  // Walks the room's own links from the head, so the newest unit comes first. The changed list has
  // a separate head and a separate link in the unit, which is why one unit can sit at different
  // places in the two lists.
  std::vector<const Unit*> UnitList(const GameRoom& room) {
    std::vector<const Unit*> out;
    for (const Unit* u = room.ptUnitFirst; u; u = u->ptRoomNext) out.push_back(u);
    return out;
  }
  std::vector<const Unit*> ChangedList(const GameRoom& room) {
    std::vector<const Unit*> out;
    for (const Unit* u = room.ptChangedUnits; u; u = u->ptChangedNext) out.push_back(u);
    return out;
  }

  WorldAct m_act{};
  GameRoom m_rooms[3]{};
  std::vector<GameRoom*> m_adjacent[3];
};

// Runs the same getters over both kinds of position record and over a unit with neither, which
// must answer zeros and a null room.
TEST(UnitPosition, ReadsTheRecordOfTheUnitsKind) {
  GameRoom room{};
  struct Case {
    u32 type;
    bool withPath;
    i32 x, y;
    // A mover's precise x keeps the half square, while a static unit's is its bare square shifted
    // up. The static pixels follow from the square: the object at (12, 7) gives (12 - 7) * 16 = 80
    // and (12 + 7) * 8 = 152, and the item at (30, 31) gives -16 and 488.
    u32 preciseX;
    i32 pixelX, pixelY;
    u8 direction;
    i32 flag;
    bool hasRoom;
  };
  // Movers read their path (fixed position, its own pixel pair, flag 0x02);
  // static units their square, (x - y) * 16, (x + y) * 8 and the flag byte.
  const Case cases[] = {
      {UNIT_PLAYER, true, 12, 7, Centre(12), 11, 22, 40, 1, true},
      {UNIT_MISSILE, true, 3, 4, Centre(3), -5, 9, 7, 0, true},
      {UNIT_MONSTER, false, 0, 0, 0, 0, 0, 0, 0, false},
      {UNIT_OBJECT, true, 12, 7, 12u << 16, 80, 152, 9, 1, true},
      {UNIT_ITEM, true, 30, 31, 30u << 16, -16, 488, 2, 0, true},
      {UNIT_ROOMTILE, true, 5, 1, 5u << 16, 64, 48, 33, 1, true},
  };
  for (const Case& c : cases) {
    TestUnit t(c.type, c.withPath);
    if (c.withPath) {
      // Must come before the fields below: for a static unit the setter behind At would wipe the
      // direction written for the case.
      t.At(&room, c.x, c.y);
      if (t.unit.hPath == &t.path) {
        t.path.nPixelX = c.pixelX;
        t.path.nPixelY = c.pixelY;
        t.path.nDirection = c.direction;
        // A mover without the flag still gets another bit set, so a getter that tested dwFlags as
        // a whole would answer 1 here and fail.
        t.path.dwFlags = c.flag ? PATH_FLAG_ROOM_CHANGED : PATH_FLAG_ROOM_CHECK;
      } else {
        t.still.nDirection = c.direction;
        t.still.nCollisionFlag = static_cast<u8>(c.flag);
      }
    }
    SCOPED_TRACE(c.type);
    EXPECT_EQ(UnitGetX(&t.unit), c.x);
    EXPECT_EQ(UnitGetY(&t.unit), c.y);
    EXPECT_EQ(UnitGetPreciseX(&t.unit), c.preciseX);
    EXPECT_EQ(UnitGetPixelX(&t.unit), c.pixelX);
    EXPECT_EQ(UnitGetPixelY(&t.unit), c.pixelY);
    // Starts at -1 so that the pathless unit's expected (0, 0) proves the out parameters were
    // written.
    i32 x = -1, y = -1;
    UnitGetCoords(&t.unit, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    UnitGetPixelCoords(&t.unit, &x, &y);
    EXPECT_EQ(x, c.pixelX);
    EXPECT_EQ(y, c.pixelY);
    EXPECT_EQ(UnitGetDirection(&t.unit), c.direction);
    EXPECT_EQ(UnitGetCollisionFlag(&t.unit), c.flag);
    EXPECT_EQ(UnitGetRoom(&t.unit), c.hasRoom ? &room : nullptr);
  }
  // Asking for the room of no unit is allowed and answers null, unlike the position getters, which
  // end the process on a null unit.
  EXPECT_EQ(UnitGetRoom(nullptr), nullptr);
}

TEST(UnitPosition, StaticWritesKeepOrRecomputeThePixels) {
  GameRoom room{};
  TestUnit object(UNIT_OBJECT);
  object.still.nDirection = 17;
  UnitSetStaticPosition(&object.unit, &room, 20, 5);
  // From square (20, 5): (20 - 5) * 16 = 240 and (20 + 5) * 8 = 200. The full setter also puts the
  // direction back from 17 to 0.
  EXPECT_EQ(object.still.nPixelX, 240);
  EXPECT_EQ(object.still.nPixelY, 200);
  EXPECT_EQ(object.still.nDirection, 0);
  EXPECT_EQ(object.still.pRoom, &room);
  // The single-axis setters leave the pixel pair alone.
  UnitSetStaticX(&object.unit, 21);
  UnitSetStaticY(&object.unit, 6);
  EXPECT_EQ(UnitGetX(&object.unit), 21);
  EXPECT_EQ(UnitGetY(&object.unit), 6);
  EXPECT_EQ(UnitGetPixelX(&object.unit), 240);

  // The static record stores a plain 0 or 1 whatever non-zero value comes in, so 5 and -1 both
  // read back as 1. The 0 runs last to show that a set flag can be cleared.
  for (i32 value : {5, -1, 0}) {
    UnitSetCollisionFlag(&object.unit, value);
    EXPECT_EQ(object.still.nCollisionFlag, value ? 1 : 0) << value;
  }
  TestUnit monster(UNIT_MONSTER);
  monster.path.dwFlags = PATH_FLAG_HAS_STEPS;
  UnitSetCollisionFlag(&monster.unit, 7);
  // For a mover the flag is one bit among others in dwFlags, so setting and clearing it must leave
  // the steps bit alone.
  EXPECT_EQ(monster.path.dwFlags, PATH_FLAG_HAS_STEPS | PATH_FLAG_ROOM_CHANGED);
  UnitSetCollisionFlag(&monster.unit, 0);
  EXPECT_EQ(monster.path.dwFlags, PATH_FLAG_HAS_STEPS);
  TestUnit pathless(UNIT_MONSTER, false);
  UnitSetCollisionFlag(&pathless.unit, 1);  // nothing to write
  EXPECT_EQ(UnitGetCollisionFlag(&pathless.unit), 0);
}

TEST(UnitPosition, EightDirectionsAndNeighbourOffsets) {
  struct Convert {
    i32 direction, main;
  };
  // Each of the 8 directions takes the 8 fine values around its multiple of 8, as ((d + 4) / 8) %
  // 8 would give: 11 gives 15 / 8 = 1, 12 gives 16 / 8 = 2, and 60 gives 8, which wraps to 0.
  const Convert converts[] = {{0, 0},  {3, 0},  {4, 1},  {11, 1}, {12, 2}, {28, 4},
                              {51, 6}, {52, 7}, {59, 7}, {60, 0}, {63, 0}};
  for (const Convert& c : converts) EXPECT_EQ(DirectionConvert64To8(c.direction), c.main) << c.direction;

  struct Offset {
    i32 index, dx, dy;
  };
  const Offset offsets[] = {{0, 0, -1},  {2, -1, 0},  {5, 1, 1},   {8, 0, -2},
                            {12, -2, 0}, {23, 1, -2}, {26, -3, 0}, {31, 3, -3}};
  for (const Offset& o : offsets) {
    // No offset reaches 9, so a value left unwritten shows up as a mismatch.
    i32 dx = 9, dy = 9;
    DirectionGetOffsets(o.index, &dx, &dy);
    EXPECT_EQ(dx, o.dx) << o.index;
    EXPECT_EQ(dy, o.dy) << o.index;
  }
  // Every index names its own square at its ring's distance.
  std::vector<std::pair<i32, i32>> seen;
  for (i32 i = 0; i < 32; ++i) {
    i32 dx = 0, dy = 0;
    DirectionGetOffsets(i, &dx, &dy);
    // Indices 0..7 are the 8 squares next to the centre, 8..23 the 16 squares of the second ring,
    // and 24..31 name 8 squares of the third, which has 24. The distance is the larger of the two
    // axis offsets.
    i32 ring = i < 8 ? 1 : i < 24 ? 2 : 3;
    EXPECT_EQ(std::max(std::abs(dx), std::abs(dy)), ring) << i;
    // Compares with every earlier offset, so two indices that named the same square would fail
    // here.
    for (const auto& s : seen) EXPECT_FALSE(s.first == dx && s.second == dy) << i;
    seen.emplace_back(dx, dy);
  }
}

TEST(UnitPosition, DirectionsBetweenSquares) {
  struct Case {
    // The four axes are not spaced evenly: going round from 56 the gaps are 15, 16, 17 and 16.
    // Code that needs a direction should ask for it and not add 16 per quarter turn.
    i32 dx, dy, direction;
  };
  // +x and +y alike is 0; the axes give 56, 7, 23 and 40.
  const Case cases[] = {{5, 5, 0}, {5, 0, 56}, {0, 5, 7}, {-5, 0, 23}, {0, -5, 40}, {-5, -5, 32}};
  for (const Case& c : cases)
    EXPECT_EQ(PathDirectionBetweenSquares(50, 60, 50 + c.dx, 60 + c.dy), c.direction) << c.dx << " " << c.dy;
  // Around a circle the unit vector has length 4096 and points the way of
  // the target; the directions cover all 64 values.
  bool seen[64] = {};
  // Half-degree steps over the full circle. One of 64 directions spans about 5.6 degrees, so each
  // gets around eleven samples and none should be stepped over.
  for (i32 a = 0; a < 720; ++a) {
    double theta = a * 3.14159265358979 / 360.0;
    i32 tx = static_cast<i32>(1000 * std::cos(theta)), ty = static_cast<i32>(1000 * std::sin(theta));
    PathVector v{};
    i32 d = -1;
    // The start lies far from zero because the coordinates are unsigned: with a radius of 1000 the
    // targets stay between squares 4000 and 6000.
    PathComputeStepDirection(&v, &d, Centre(5000), Centre(5000), Centre(5000 + tx), Centre(5000 + ty));
    ASSERT_GE(d, 0);
    ASSERT_LT(d, 64);
    seen[d] = true;
    double length = std::sqrt(double(v.nX) * v.nX + double(v.nY) * v.nY);
    EXPECT_NEAR(length, 4096, 4) << a;
    // Near an axis the truncated offset is 0, as tx is at a = 180. The sign of that component says
    // nothing there, so it is checked only for a real offset.
    if (tx) {
      EXPECT_EQ(v.nX > 0, tx > 0) << a;
    }
    if (ty) {
      EXPECT_EQ(v.nY > 0, ty > 0) << a;
    }
  }
  for (i32 d = 0; d < 64; ++d) EXPECT_TRUE(seen[d]) << d;
}

TEST(UnitPosition, TargetDirectionAndFacing) {
  TestUnit monster(UNIT_MONSTER);
  // No room is given: facing and direction work from the coordinates alone.
  monster.At(nullptr, 50, 60);
  monster.path.nNewDirection = 17;
  // The target is held in whole squares, while the unit's own position is fixed point with a half
  // square. Equal squares must still count as standing on the target.
  monster.path.tTargetCoord = {50, 60};
  EXPECT_EQ(UnitGetTargetDirection(&monster.unit), 17);  // on its target: the turn under way
  monster.path.tTargetCoord = {55, 60};
  // From (50, 60) to (55, 60) is +x alone, which is 56. The next check, five squares along +y,
  // gives 7.
  EXPECT_EQ(UnitGetTargetDirection(&monster.unit), 56);
  EXPECT_EQ(UnitGetDirectionToPoint(&monster.unit, 50, 65), 7);

  // Turning: the current facing stays, the step follows the wanted change.
  struct Turn {
    i32 to;
    i8 step;
  };
  // The step grows with the size of the turn from facing 0: 1 for up to 8, 4 for 9 to 16, 8 beyond
  // that. Past the half turn the shorter way is negative, so 48 is a turn of -16 and steps by -4.
  // Exactly 32 goes the negative way.
  const Turn turns[] = {{1, 1},   {8, 1},   {9, 4},   {16, 4},  {17, 8},  {31, 8},
                        {32, -8}, {47, -8}, {48, -4}, {55, -4}, {56, -1}, {63, -1}};
  for (const Turn& t : turns) {
    // Both fields go back to 0 for each case. The facing is what the turn is measured from, and a
    // wanted direction left over from the last case could make the call a repeat that changes
    // nothing.
    monster.path.nDirection = 0;
    monster.path.nNewDirection = 0;
    PathSetNewDirection(&monster.path, t.to);
    EXPECT_EQ(monster.path.nDirection, 0) << t.to;
    EXPECT_EQ(monster.path.nNewDirection, t.to);
    EXPECT_EQ(monster.path.nTurnStep, t.step) << t.to;
  }
  // Asking again for the facing already being turned to changes nothing.
  monster.path.nTurnStep = 99;
  PathSetNewDirection(&monster.path, 63);
  EXPECT_EQ(monster.path.nTurnStep, 99);

  monster.path.nDirection = 0;
  UnitFaceTowards(&monster.unit, 45, 60);  // -x: 23
  EXPECT_EQ(monster.path.nNewDirection, 23);
  EXPECT_EQ(monster.path.nDirection, 0);

  // Missiles turn at once, unless their facing is frozen.
  TestUnit missile(UNIT_MISSILE);
  missile.At(nullptr, 50, 60);
  // Ten squares along +y is direction 7, and for a missile both the current and the wanted facing
  // take it in one call.
  UnitFaceTowards(&missile.unit, 50, 70);
  EXPECT_EQ(missile.path.nDirection, 7);
  EXPECT_EQ(missile.path.nNewDirection, 7);
  missile.path.dwFlags |= PATH_FLAG_FACING_FROZEN;
  // This point lies along -x and would give 23, so a facing still at 7 shows that the frozen flag
  // stopped the turn.
  UnitFaceTowards(&missile.unit, 40, 60);
  EXPECT_EQ(missile.path.nDirection, 7);

  PathFaceCoords(&monster.path, 50, 55, 1);  // immediate: both at once
  EXPECT_EQ(monster.path.nDirection, 40);
  EXPECT_EQ(monster.path.nNewDirection, 40);

  TestUnit pathless(UNIT_MONSTER, false);
  // Without a path there is no facing to change, and the call must simply return.
  UnitFaceTowards(&pathless.unit, 1, 1);
  Unit target{};
  target.eType = UNIT_PLAYER;
  target.dwUnitId = 33;
  // The path keeps the target's type and id next to the pointer, and all three must come from the
  // same unit.
  UnitSetTargetUnit(&monster.unit, &target);
  EXPECT_EQ(PathGetTargetUnit(&monster.path), &target);
  EXPECT_EQ(monster.path.dwTargetType, UNIT_PLAYER);
  EXPECT_EQ(monster.path.dwTargetId, 33u);
  UnitSetTargetUnit(&pathless.unit, &target);  // no path: nothing to set
}

class UnitPositionFootprint : public testing::Test {
 protected:
  // The global tables point at arrays on the test's stack, so they are reset before a later test
  // could read through them.
  void TearDown() override { sgtDataTables = DataTables{}; }
};

TEST_F(UnitPositionFootprint, SizesAndBitsByType) {
  MonStatsRecord monsters[2] = {};
  MonStats2Record monsters2[1] = {};
  MissilesRecord missiles[1] = {};
  // Class 0 leads to row 0 of the second table, while 0xFFFF leads to none and gives size 0. Rows
  // outside a table behave the same: monster 9 of 2 and missile 5 of 1 also measure 0.
  monsters[0].wMonStatsEx = 0;
  monsters[1].wMonStatsEx = 0xFFFF;  // no second row
  monsters2[0].nSizeX = 3;
  monsters2[0].nSizeY = 0xFF;  // a signed byte
  missiles[0].nSize = 200;     // an unsigned byte
  sgtDataTables.ptMonStats = monsters;
  sgtDataTables.nNumMonStats = 2;
  sgtDataTables.ptMonStats2 = monsters2;
  sgtDataTables.nNumMonStats2 = 1;
  sgtDataTables.ptMissiles = missiles;
  sgtDataTables.nNumMissiles = 1;

  ObjectsRecord row{};
  row.nSizeX = 4;
  row.nSizeY = 2;
  struct Case {
    u32 type;
    i32 classId;
    i32 sizeX, sizeY;
  };
  // Two byte sizes are read differently: the monster's 0xFF comes out as -1, the missile's 200
  // stays 200 and serves for both axes. Players are 2 x 2 and items 1 x 1 without a table row.
  const Case cases[] = {{UNIT_PLAYER, 0, 2, 2},  {UNIT_MONSTER, 0, 3, -1}, {UNIT_MONSTER, 1, 0, 0},
                        {UNIT_MONSTER, 9, 0, 0}, {UNIT_OBJECT, 0, 4, 2},   {UNIT_MISSILE, 0, 200, 200},
                        {UNIT_MISSILE, 5, 0, 0}, {UNIT_ITEM, 0, 1, 1},     {UNIT_ROOMTILE, 0, 0, 0},
                        {UNIT_NONE, 0, 0, 0}};
  for (const Case& c : cases) {
    TestUnit t(c.type);
    t.unit.dwClassId = c.classId;
    t.object.pObjectTxt = &row;
    EXPECT_EQ(UnitGetSizeX(&t.unit), c.sizeX) << c.type << " " << c.classId;
    EXPECT_EQ(UnitGetSizeY(&t.unit), c.sizeY) << c.type << " " << c.classId;
  }
  // Only the x size accepts a null unit and answers 0. The y size ends the process, as the list of
  // fatal calls below shows.
  EXPECT_EQ(UnitGetSizeX(nullptr), 0);

  struct Door {
    u8 isDoor, blocksVis, blockMissile, subClass;
    i32 bits;
  };
  // Compare the rows in pairs. For a door that blocks missiles, nBlocksVis adds 0x2; a door that
  // blocks neither falls back to 0x400. For other objects, subclass 0x4 gives 0x8000 alone, while
  // with subclass 0x3 nBlockMissile adds 0x4 to 0x400 and nBlocksVis adds nothing.
  const Door objects[] = {{1, 1, 1, 0x4, 0x806},  {1, 0, 1, 0x4, 0x804}, {1, 0, 0, 0x4, 0x400},
                          {0, 1, 1, 0x4, 0x8000}, {0, 1, 1, 0x3, 0x404}, {0, 1, 0, 0x3, 0x400}};
  for (const Door& d : objects) {
    TestUnit t(UNIT_OBJECT);
    ObjectsRecord r{};
    r.nIsDoor = d.isDoor;
    r.nBlocksVis = d.blocksVis;
    r.nBlockMissile = d.blockMissile;
    r.nSubClass = d.subClass;
    t.object.pObjectTxt = &r;
    EXPECT_EQ(UnitGetCollisionMask(&t.unit), d.bits) << int(d.isDoor) << int(d.blocksVis) << int(d.blockMissile);
  }
  TestUnit item(UNIT_ITEM), tile(UNIT_ROOMTILE), player(UNIT_PLAYER), corpse(UNIT_MONSTER),
      pathless(UNIT_MISSILE, false);
  // Movers have no fixed mask: it is read from the path, so the same getter answers differently
  // for a player and a corpse. Items and room tiles have constant masks, and a mover without a
  // path gets all 16 bits.
  player.path.nFootprintBit = 0x80;
  corpse.path.nFootprintBit = 0x8000;
  EXPECT_EQ(UnitGetCollisionMask(&item.unit), 0x200);
  EXPECT_EQ(UnitGetCollisionMask(&tile.unit), 0x1);
  EXPECT_EQ(UnitGetCollisionMask(&player.unit), 0x80);
  EXPECT_EQ(UnitGetCollisionMask(&corpse.unit), 0x8000);
  EXPECT_EQ(UnitGetCollisionMask(&pathless.unit), 0xFFFF);
  // A room tile has no size: nothing is stamped or cleared for it.
  GameRoom room{};
  tile.At(&room, 3, 3);
  UnitStampFootprintAt(&tile.unit, &room, 3, 3);
  UnitClearFootprint(&tile.unit);
}

TEST_F(UnitPositionRooms, AddPushesAtTheHeadAndCountsPlayers) {
  TestUnit player(UNIT_PLAYER), monster(UNIT_MONSTER), item(UNIT_ITEM);
  GameRoom* room = &m_rooms[0];
  player.At(room, 100, 200);
  monster.At(room, 109, 209);  // the last square inside
  item.At(room, 105, 205);
  // The three ways in are used in turn and must act alike: each puts the unit at the head of the
  // room's list and also marks it as changed, so both lists read newest first.
  EXPECT_EQ(UnitAddToRoom(&player.unit, room), 1);
  EXPECT_EQ(UnitAddToRoomEx(&monster.unit, room, 0), 1);
  EXPECT_EQ(PathPlaceUnitInRoom(&item.unit, room), 1);
  EXPECT_EQ(UnitList(*room), (std::vector<const Unit*>{&item.unit, &monster.unit, &player.unit}));
  EXPECT_EQ(ChangedList(*room), (std::vector<const Unit*>{&item.unit, &monster.unit, &player.unit}));
  EXPECT_EQ(room->nPlayerUnits, 1);  // a monster without the players' alignment does not count
  EXPECT_EQ(m_act.bUnitsChanged, 1u);
  for (const TestUnit* t : {&player, &monster, &item}) {
    EXPECT_EQ(UnitIsInRoom(room, &t->unit), 1);
    EXPECT_EQ(UnitIsInRoom(&m_rooms[1], &t->unit), 0);
    EXPECT_NE(t->unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  }
  EXPECT_EQ(UnitIsInRoom(nullptr, &player.unit), 0);
}

TEST_F(UnitPositionRooms, MonstersOnThePlayersSideCountAsPlayers) {
  // Alignment 2 lives in the list of the alignment state; plain stat rows
  // are enough for it.
  std::vector<ItemStatCostRecord> stats(STATS_ALIGNMENT + 1);
  // The stat code looks rows up in the global table, so the table has to reach as far as the
  // alignment stat before a value is set.
  sgtDataTables.ptItemStatCost = stats.data();
  sgtDataTables.nNumItemStatCost = static_cast<i32>(stats.size());
  TestUnit ally(UNIT_MONSTER), foe(UNIT_MONSTER);
  StatsAllocUnitList(&ally.unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatList* side = StatsAllocList(nullptr, 0, 0, UNIT_MONSTER, 0, __FILE__, __LINE__);
  StatsListSetState(side, UNIT_ALIGNMENT_STATE);
  StatsListSetStat(side, STATS_ALIGNMENT, 2, 0);
  StatsListLinkToUnit(&ally.unit, side, 0);
  ASSERT_EQ(UnitGetAlignment(&ally.unit), 2);
  GameRoom* room = &m_rooms[1];
  ally.At(room, 115, 205);
  foe.At(room, 116, 205);
  UnitAddToRoom(&ally.unit, room);
  UnitAddToRoom(&foe.unit, room);
  // Two monsters entered, but only the one with alignment 2 was counted. Leaving follows the same
  // rule: the foe's removal keeps the count at 1 and the ally's takes it to 0.
  EXPECT_EQ(room->nPlayerUnits, 1);
  UnitRemoveFromRoom(&foe.unit);
  EXPECT_EQ(room->nPlayerUnits, 1);
  UnitRemoveFromRoom(&ally.unit);
  EXPECT_EQ(room->nPlayerUnits, 0);
  StatsFreeUnitStats(&ally.unit);
  // This fixture does not reset the tables itself, and stats is gone when the test returns, so the
  // pointer must not outlive it.
  sgtDataTables = DataTables{};
}

TEST_F(UnitPositionRooms, MarkChangedListsOnceAndNeverInClientRooms) {
  TestUnit a(UNIT_MONSTER), b(UNIT_OBJECT), c(UNIT_PLAYER), out(UNIT_MONSTER, false);
  a.At(&m_rooms[0], 101, 201);
  b.At(&m_rooms[0], 102, 202);
  UnitMarkChanged(&a.unit);
  UnitMarkChanged(&b.unit);
  // A second mark neither lists the unit twice nor moves it to the head: b stays in front of a.
  UnitMarkChanged(&a.unit);
  EXPECT_EQ(ChangedList(m_rooms[0]), (std::vector<const Unit*>{&b.unit, &a.unit}));
  UnitMarkChanged(&out.unit);  // no room: nothing

  // In a client room a mark leaves no trace at all, neither a list entry nor the flag on the unit.
  m_rooms[1].dwRoomFlags = ROOM_FLAG_CLIENT;
  c.At(&m_rooms[1], 111, 201);
  UnitMarkChanged(&c.unit);
  EXPECT_EQ(m_rooms[1].ptChangedUnits, nullptr);
  EXPECT_EQ(c.unit.dwFlags, 0u);

  // Clearing has to visit each unit and drop its link and its flag. A flag left behind would make
  // the next mark look like a repeat, and the unit would stay unlisted.
  RoomClearChangedUnits(&m_rooms[0]);
  EXPECT_EQ(m_rooms[0].ptChangedUnits, nullptr);
  for (const TestUnit* t : {&a, &b}) {
    EXPECT_EQ(t->unit.ptChangedNext, nullptr);
    EXPECT_EQ(t->unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  }
  UnitMarkChanged(&a.unit);  // listed again in the next frame
  EXPECT_EQ(ChangedList(m_rooms[0]), (std::vector<const Unit*>{&a.unit}));
}

TEST_F(UnitPositionRooms, RemoveUnlinksFromBothLists) {
  TestUnit a(UNIT_PLAYER), b(UNIT_PLAYER), c(UNIT_ITEM);
  GameRoom* room = &m_rooms[1];
  a.At(room, 110, 200);
  b.At(room, 111, 200);
  c.At(room, 112, 200);
  for (TestUnit* t : {&a, &b, &c}) UnitAddToRoom(&t->unit, room);
  // Adding has already listed the units as changed. The list is emptied and filled again by hand
  // so that its order is set by the marks below, not by the adds.
  RoomClearChangedUnits(room);
  UnitMarkChanged(&a.unit);
  UnitMarkChanged(&b.unit);
  UnitMarkChanged(&c.unit);

  UnitRemoveFromRoom(&b.unit);  // the middle of both lists
  EXPECT_EQ(UnitList(*room), (std::vector<const Unit*>{&c.unit, &a.unit}));
  EXPECT_EQ(ChangedList(*room), (std::vector<const Unit*>{&c.unit, &a.unit}));
  EXPECT_EQ(room->nPlayerUnits, 1);
  EXPECT_EQ(b.unit.ptRoomNext, nullptr);
  EXPECT_EQ(b.unit.ptChangedNext, nullptr);
  EXPECT_EQ(b.unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  // Removal also clears the room in the unit's position record, so the unit must be placed again
  // with At before it can be added anywhere.
  EXPECT_EQ(UnitGetRoom(&b.unit), nullptr);
  UnitRemoveFromRoom(&b.unit);  // no room, no links: nothing

  UnitRemoveFromRoom(&c.unit);  // the head
  EXPECT_EQ(UnitList(*room), (std::vector<const Unit*>{&a.unit}));
  EXPECT_EQ(ChangedList(*room), (std::vector<const Unit*>{&a.unit}));
  EXPECT_EQ(UnitGetRoom(&c.unit), nullptr);
  EXPECT_EQ(room->nPlayerUnits, 1);

  // Back in another room after the move.
  b.At(&m_rooms[2], 121, 205);
  UnitAddToRoom(&b.unit, &m_rooms[2]);
  EXPECT_EQ(m_rooms[2].nPlayerUnits, 1);
  EXPECT_EQ(UnitList(m_rooms[2]), (std::vector<const Unit*>{&b.unit}));
}

// Each step, then both rooms' unit and changed lists as walkers see them
// (units by letter, head first), and which room UnitIsInRoom names.
TEST_F(UnitPositionRooms, ListsKeepTheirOrderThroughAddsRemovesMovesAndSorts) {
  TestUnit a(UNIT_PLAYER), b(UNIT_MONSTER), c(UNIT_ITEM), d(UNIT_OBJECT), e(UNIT_MISSILE);
  TestUnit* units[] = {&a, &b, &c, &d, &e};
  GameRoom* one = &m_rooms[0];
  GameRoom* two = &m_rooms[1];
  // Squares (101, 201) to (105, 205), all inside the first room.
  for (i32 i = 0; i < 5; ++i) units[i]->At(one, 101 + i, 201 + i);
  const auto add = [&](TestUnit& t, GameRoom* room) { UnitAddToRoom(&t.unit, room); };
  const auto move = [&](TestUnit& t, GameRoom* to) {
    // The order matters: a unit still listed in one room may not be added to another, so it leaves
    // first, then gets its new square and room, then is added.
    UnitRemoveFromRoom(&t.unit);
    t.At(to, to == one ? 105 : 115, 205);
    UnitAddToRoom(&t.unit, to);
  };
  struct Step {
    const char* what;
    std::function<void()> run;
    const char *unitsOne, *changedOne, *unitsTwo, *changedTwo;
  };
  // The steps build on each other, so none can be dropped or reordered without changing the
  // strings after it. When d and then b move from "cdb", the first room keeps "c" and the second
  // reads "bd", last arrival first. The sort by pixel y (b 10, e 20, a 30) turns "aeb" into "bea"
  // but leaves the changed list as it was.
  const Step steps[] = {
      {"adds", [&] { add(a, one), add(b, one), add(c, one), add(d, one), add(e, one); }, "edcba", "edcba", "", ""},
      {"the middle out", [&] { UnitRemoveFromRoom(&c.unit); }, "edba", "edba", "", ""},
      {"the tail out", [&] { UnitRemoveFromRoom(&a.unit); }, "edb", "edb", "", ""},
      {"the head out", [&] { UnitRemoveFromRoom(&e.unit); }, "db", "db", "", ""},
      {"back in at the head", [&] { c.At(one, 103, 207), add(c, one); }, "cdb", "cdb", "", ""},
      {"the frame's changes sent", [&] { RoomClearChangedUnits(one); }, "cdb", "", "", ""},
      {"one marked", [&] { UnitMarkChanged(&d.unit); }, "cdb", "d", "", ""},
      {"moved to the next room", [&] { move(d, two), move(b, two); }, "c", "", "bd", "bd"},
      {"moved back", [&] { move(d, one); }, "dc", "d", "b", "b"},
      {"more in the next room", [&] { e.At(two, 111, 208), add(e, two), a.At(two, 112, 209), add(a, two); },
       "dc", "d", "aeb", "aeb"},
      {"the next room sorted",
       [&] { a.path.nPixelY = 30, e.path.nPixelY = 20, b.path.nPixelY = 10, RoomSortUnitsByPixelY(two); }, "dc",
       "d", "bea", "aeb"},
      {"out of the sorted list", [&] { UnitRemoveFromRoom(&e.unit), UnitRemoveFromRoom(&a.unit); }, "dc", "d", "b",
       "b"},
      {"the sorted list's last in again", [&] { a.At(two, 112, 209), add(a, two); }, "dc", "d", "ab", "ab"},
      {"out of the world", [&] { UnitRemoveFromWorld(&d.unit), UnitRemoveFromWorld(&b.unit); }, "c", "", "a", "a"},
  };
  const auto letters = [&](const std::vector<const Unit*>& list) {
    std::string out;
    for (const Unit* u : list)
      for (i32 i = 0; i < 5; ++i)
        if (u == &units[i]->unit) out += static_cast<char>('a' + i);
    return out;
  };
  for (const Step& s : steps) {
    s.run();
    EXPECT_EQ(letters(UnitList(*one)), s.unitsOne) << s.what;
    EXPECT_EQ(letters(ChangedList(*one)), s.changedOne) << s.what;
    EXPECT_EQ(letters(UnitList(*two)), s.unitsTwo) << s.what;
    EXPECT_EQ(letters(ChangedList(*two)), s.changedTwo) << s.what;
    for (i32 i = 0; i < 5; ++i) {
      const char letter = static_cast<char>('a' + i);
      // Membership is expected from the unit list alone. After the changes are sent the changed
      // list is empty, yet the units must still count as in the room.
      const bool inOne = std::string(s.unitsOne).find(letter) != std::string::npos;
      const bool inTwo = std::string(s.unitsTwo).find(letter) != std::string::npos;
      EXPECT_EQ(UnitIsInRoom(one, &units[i]->unit), inOne ? 1 : 0) << s.what << " " << letter;
      EXPECT_EQ(UnitIsInRoom(two, &units[i]->unit), inTwo ? 1 : 0) << s.what << " " << letter;
    }
  }
  // Only a is a player, and it ends in the second room after leaving the first, so every add and
  // remove on the way must have balanced.
  EXPECT_EQ(one->nPlayerUnits, 0);
  EXPECT_EQ(two->nPlayerUnits, 1);
}

#if !defined(NDEBUG) || defined(VQ_SANITIZED)
// The back links are the room code's own: checked builds halt on a list
// linked around it.
TEST_F(UnitPositionRooms, CheckedBuildsCatchAListLinkedByHand) {
  TestUnit a(UNIT_MONSTER);
  a.At(&m_rooms[0], 101, 201);
  // Sets the head without the back link that a proper add would write.
  m_rooms[0].ptUnitFirst = &a.unit;
  EXPECT_EXIT(UnitAddToRoom(&a.unit, &m_rooms[0]), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(UnitRemoveFromRoom(&a.unit), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(UnitIsInRoom(&m_rooms[0], &a.unit), testing::ExitedWithCode(255), "");
  // The fatal calls ran in child processes, so the list here still holds a. It is emptied because
  // the rooms belong to the fixture and outlive the unit.
  m_rooms[0].ptUnitFirst = nullptr;
}
#endif

// A unit whose path moved on after it was marked still leaves the changed
// list it is in, so the units behind it stay listed.
TEST_F(UnitPositionRooms, AMarkedUnitWhoseRoomMovedLeavesTheChangedListItIsIn) {
  TestUnit a(UNIT_MONSTER), b(UNIT_MONSTER), c(UNIT_MONSTER);
  a.At(&m_rooms[0], 101, 201);
  b.At(&m_rooms[0], 102, 202);
  c.At(&m_rooms[0], 103, 203);
  for (TestUnit* t : {&a, &b, &c}) UnitMarkChanged(&t->unit);
  // Changes the path's room only, so b now claims the second room while it is still linked in the
  // first one's changed list. Removal that went by the path's room would look in the wrong list.
  b.At(&m_rooms[1], 112, 202);
  UnitRemoveFromRoom(&b.unit);
  EXPECT_EQ(ChangedList(m_rooms[0]), (std::vector<const Unit*>{&c.unit, &a.unit}));
  EXPECT_TRUE(ChangedList(m_rooms[1]).empty());
  EXPECT_EQ(b.unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  RoomClearChangedUnits(&m_rooms[0]);
  for (TestUnit* t : {&a, &c}) EXPECT_EQ(t->unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  UnitMarkChanged(&a.unit);  // still markable in the next frame
  EXPECT_EQ(ChangedList(m_rooms[0]), (std::vector<const Unit*>{&a.unit}));
}

TEST_F(UnitPositionRooms, ARemovedUnitOutsideTheListKeepsItsRoom) {
  TestUnit listed(UNIT_MONSTER), stray(UNIT_MONSTER);
  GameRoom* room = &m_rooms[0];
  listed.At(room, 103, 203);
  UnitAddToRoom(&listed.unit, room);
  stray.At(room, 104, 204);  // claims the room but was never added
  UnitMarkChanged(&stray.unit);
  UnitRemoveFromRoom(&stray.unit);
  // The unit was not in the room's list, so removal does not take the room away from it. It still
  // leaves the changed list and loses the flag, which leaves just the unit that was really added.
  EXPECT_EQ(UnitGetRoom(&stray.unit), room);
  EXPECT_EQ(stray.unit.dwFlags & UNIT_FLAG_IN_CHANGED_LIST, 0u);
  EXPECT_EQ(stray.unit.ptChangedNext, nullptr);
  EXPECT_EQ(ChangedList(*room), (std::vector<const Unit*>{&listed.unit}));
  EXPECT_EQ(UnitList(*room), (std::vector<const Unit*>{&listed.unit}));
}

TEST_F(UnitPositionRooms, LeavingTheWorld) {
  GameRoom* room = &m_rooms[0];
  TestUnit player(UNIT_PLAYER), object(UNIT_OBJECT), pathless(UNIT_MONSTER, false);
  player.At(room, 105, 206);
  player.path.nPixelX = 33;
  player.path.nPixelY = 44;
  player.path.nPointCount = 4;
  object.At(room, 106, 206);
  UnitAddToRoom(&player.unit, room);
  UnitAddToRoom(&object.unit, room);

  // Leaving the world does more than leaving the room: coordinates, pixels and path points go to
  // zero, the room-changed flag is raised, and the old room is kept as the previous one for later
  // readers.
  UnitRemoveFromWorld(&player.unit);
  EXPECT_EQ(UnitGetX(&player.unit), 0);
  EXPECT_EQ(UnitGetY(&player.unit), 0);
  EXPECT_EQ(UnitGetPixelY(&player.unit), 0);
  EXPECT_EQ(player.path.nPointCount, 0);
  EXPECT_EQ(PathGetPrevRoom(&player.path), room);
  EXPECT_EQ(UnitGetRoom(&player.unit), nullptr);
  EXPECT_EQ(PathGetRoomChangedFlag(&player.path), 1);
  EXPECT_EQ(room->nPlayerUnits, 0);
  EXPECT_EQ(UnitList(*room), (std::vector<const Unit*>{&object.unit}));
  EXPECT_EQ(ChangedList(*room), (std::vector<const Unit*>{&object.unit}));
  UnitRemoveFromWorld(&player.unit);  // already out: the remembered room stays
  EXPECT_EQ(PathGetPrevRoom(&player.path), room);

  UnitRemoveFromWorld(&object.unit);
  EXPECT_EQ(UnitGetRoom(&object.unit), nullptr);
  EXPECT_EQ(room->ptUnitFirst, nullptr);
  EXPECT_EQ(room->ptChangedUnits, nullptr);
  // With no path, no room and no links there is nothing to undo, and the call must return quietly.
  UnitRemoveFromWorld(&pathless.unit);
}

TEST_F(UnitPositionRooms, SortByPixelYKeepsEqualValuesInOrder) {
  struct Case {
    std::vector<i32> pixelY;    // list order from the head
    std::vector<i32> expected;  // indices into pixelY after the sort
  };
  // In {9, 3, 7, 3, 1} the 1 comes first (index 4), then the two 3s in their old order (1 before
  // 3), then 7 and 9. An unstable sort could swap the 3s.
  const Case cases[] = {
      {{}, {}},
      {{5}, {0}},
      {{9, 3, 7, 3, 1}, {4, 1, 3, 2, 0}},
      {{-4, -4, -4}, {0, 1, 2}},
      {{8, 2, 8, 2}, {1, 3, 0, 2}},
      {{1, 2, 3, 4}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    GameRoom room{};
    std::vector<std::unique_ptr<TestUnit>> units;
    for (std::size_t i = 0; i < c.pixelY.size(); ++i) {
      // Alternates static units and movers, so the sort has to read each unit's pixel from the
      // record of its kind. Both records are filled below, and the unused one does no harm.
      units.push_back(std::make_unique<TestUnit>(i % 2 ? UNIT_ITEM : UNIT_MONSTER));
      TestUnit& t = *units.back();
      t.path.nPixelY = c.pixelY[i];
      t.still.nPixelY = c.pixelY[i];
    }
    // Pushing at the head from the last index down leaves index 0 first. The test in front of the
    // decrement keeps the unsigned index from wrapping and skips the empty case.
    for (std::size_t i = c.pixelY.size(); i-- > 0;) {  // head first
      units[i]->unit.ptRoomNext = room.ptUnitFirst;
      room.ptUnitFirst = &units[i]->unit;
    }
    RoomSortUnitsByPixelY(&room);
    std::vector<const Unit*> want;
    for (i32 i : c.expected) want.push_back(&units[static_cast<std::size_t>(i)]->unit);
    EXPECT_EQ(UnitList(room), want) << c.pixelY.size();
  }
}

TEST_F(UnitPositionRooms, FindContainingPoint) {
  struct Case {
    i32 from, x, y, found;  // room index, -1 for none
  };
  // The search covers only the rooms listed by the starting room: x = 121 is found from room 1 but
  // not from room 0. Far edges are outside, so 109 belongs to room 0 and 110 to room 1, and 130 is
  // the last column of room 2.
  const Case cases[] = {
      {0, 100, 200, 0},  {0, 109, 209, 0},  {0, 110, 200, 1}, {0, 99, 200, -1},
      {0, 100, 210, -1}, {0, 121, 200, -1},  // not adjacent to the first room
      {1, 121, 209, 2},  {1, 120, 205, -1},  // the gap column
      {1, 105, 205, 0},  {2, 119, 201, 1},  {2, 130, 200, 2}, {2, 131, 200, -1},
  };
  for (const Case& c : cases) {
    GameRoom* found = RoomFindContainingPoint(&m_rooms[c.from], c.x, c.y);
    EXPECT_EQ(found, c.found < 0 ? nullptr : &m_rooms[c.found]) << c.from << " " << c.x << " " << c.y;
  }
  // Without a room to start from there is nothing to search, and the answer is null, not a fatal
  // stop.
  EXPECT_EQ(RoomFindContainingPoint(nullptr, 100, 200), nullptr);
}

TEST_F(UnitPositionRooms, BrokenInvariantsAreFatal) {
  TestUnit player(UNIT_PLAYER), object(UNIT_OBJECT), monster(UNIT_MONSTER), pathless(UNIT_MONSTER, false);
  GameRoom* room = &m_rooms[0];
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  // Each case runs in its own child process, so what it does to the shared units and the room is
  // gone afterwards. Cases can reuse the same player and need no cleanup.
  const Case cases[] = {
      {"x at x0 + width", [&] { player.At(room, 110, 205), UnitAddToRoom(&player.unit, room); }},
      {"y at y0 + height", [&] { player.At(room, 105, 210), UnitAddToRoom(&player.unit, room); }},
      {"x below x0", [&] { player.At(room, 99, 205), UnitAddToRoom(&player.unit, room); }},
      {"a second add",
       [&] { player.At(room, 105, 205), UnitAddToRoom(&player.unit, room), UnitAddToRoom(&player.unit, room); }},
      {"an add while listed in another room",
       [&] {
         // The commas run left to right. The player is first given a square inside the second
         // room, so the only rule left to break is that it is still listed in the first.
         player.At(room, 105, 205), UnitAddToRoom(&player.unit, room), player.At(&m_rooms[1], 115, 205),
                                                                       UnitAddToRoom(&player.unit, &m_rooms[1]);
       }},
      {"a mover without a path", [&] { UnitAddToRoom(&pathless.unit, room); }},  // at (0, 0), outside
      {"add a null unit", [&] { UnitAddToRoom(nullptr, room); }},
      {"add to a null room", [&] { UnitAddToRoom(&player.unit, nullptr); }},
      {"no room but a room link", [&] { pathless.unit.ptRoomNext = &player.unit, UnitRemoveFromRoom(&pathless.unit); }},
      {"no room but a changed link",
       [&] { pathless.unit.ptChangedNext = &player.unit, UnitRemoveFromRoom(&pathless.unit); }},
      {"player count below 0",
       [&] {
         // Zeroes the count behind the room code's back, so taking the player out would bring it
         // to -1.
         player.At(room, 105, 205), UnitAddToRoom(&player.unit, room), room->nPlayerUnits = 0,
                                                                       UnitRemoveFromRoom(&player.unit);
       }},
      {"remove a null unit", [&] { UnitRemoveFromRoom(nullptr); }},
      {"remove a null unit from the world", [&] { UnitRemoveFromWorld(nullptr); }},
      {"mark a null unit", [&] { UnitMarkChanged(nullptr); }},
      {"in room: null unit", [&] { UnitIsInRoom(room, nullptr); }},
      {"clear changes of a null room", [&] { RoomClearChangedUnits(nullptr); }},
      {"sort a null room", [&] { RoomSortUnitsByPixelY(nullptr); }},
      {"x of a null unit", [&] { UnitGetX(nullptr); }},
      {"pixel y of a null unit", [&] { UnitGetPixelY(nullptr); }},
      {"direction of a null unit", [&] { UnitGetDirection(nullptr); }},
      {"collision flag of a null unit", [&] { UnitGetCollisionFlag(nullptr); }},
      {"set the collision flag of a null unit", [&] { UnitSetCollisionFlag(nullptr, 1); }},
      {"static x of a mover", [&] { UnitSetStaticX(&monster.unit, 1); }},
      {"static y of a null unit", [&] { UnitSetStaticY(nullptr, 1); }},
      {"static position of a mover", [&] { UnitSetStaticPosition(&monster.unit, room, 1, 1); }},
      {"target of an object", [&] { UnitSetTargetUnit(&object.unit, &player.unit); }},
      {"target of a null unit", [&] { UnitSetTargetUnit(nullptr, &player.unit); }},
      {"target direction of a null unit", [&] { UnitGetTargetDirection(nullptr); }},
      {"size y of a null unit", [&] { UnitGetSizeY(nullptr); }},
      {"collision bits of a null unit", [&] { UnitGetCollisionMask(nullptr); }},
      {"stamp a null unit", [&] { UnitStampFootprintAt(nullptr, room, 1, 1); }},
      {"direction 64", [&] { DirectionConvert64To8(64); }},
      {"direction -1", [&] { DirectionConvert64To8(-1); }},
      {"offset 32",
       [&] {
         i32 dx, dy;
         DirectionGetOffsets(32, &dx, &dy);
       }},
      {"offset -1",
       [&] {
         i32 dx, dy;
         DirectionGetOffsets(-1, &dx, &dy);
       }},
      {"path x of null", [&] { PathGetX(nullptr); }},
      {"path y of null", [&] { PathGetY(nullptr); }},
      {"turn to 64", [&] { PathSetNewDirection(&monster.path, 64); }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "") << c.what;
  // The last square inside is accepted.
  player.At(room, 109, 209);
  // Succeeds only because the adds above happened in child processes: in this one the player was
  // never listed, and a second add would be fatal.
  EXPECT_EQ(UnitAddToRoom(&player.unit, room), 1);
}

}  // namespace
