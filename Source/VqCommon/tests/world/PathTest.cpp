// Unit paths over rooms made by hand (two rooms of 20 x 20 squares side by
// side from (200, 200), words set directly): the record's creation values and
// accessors, path types, footprints, requests and the per-frame steps, and
// the fatal preconditions in one table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "CollisionRooms.h"
#include "Corbel/Src/LogManager.h"
#include "VqTest.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 Centre(i32 square) { return (static_cast<u32>(square) << 16) | 0x8000; }

// A unit whose path PathCreate made.
struct Mover {
  Unit unit{};
  UnitPath* path = nullptr;

  Mover(u32 type, GameRoom* room, i32 x, i32 y, i32 client = 0) {
    unit.eType = type;
    unit.dwClassId = -1;
    unit.dwMode = 2;  // walking: its footprint may be lifted
    path = PathCreate(nullptr, room, x, y, &unit, client);
  }
  ~Mover() {
    if (path && path->hRoom) UnitRemoveFromRoom(&unit);
    PathFree(nullptr, path);
  }
  Mover(const Mover&) = delete;
  Mover& operator=(const Mover&) = delete;
};

class PathRooms : public testing::Test {
 protected:
  void SetUp() override {
    m_a = m_world.AddRoom(40, 40, 4, 4);
    m_b = m_world.AddRoom(44, 40, 4, 4);
    m_world.Build();
  }
  // Every word of both maps is 0 again.
  void ExpectMapsClear() {
    for (GameRoom* r : {m_a, m_b})
      for (u16 w : collision_test::World::Words(r)) ASSERT_EQ(w, 0);
  }
  void Wall(i32 x, i32 y, u16 bits = COL_BLOCK_WALK) { CollisionSetFlagsAt(m_a, x, y, bits); }

  collision_test::World m_world;
  GameRoom* m_a = nullptr;
  GameRoom* m_b = nullptr;
};

using PathRecord = PathRooms;
using PathRequest = PathRooms;
using PathStep = PathRooms;
using PathDirect = PathRooms;
using PathHeuristic = PathRooms;
using PathWallFollow = PathRooms;

TEST_F(PathRecord, CreationValuesFollowTheUnitType) {
  struct Case {
    u32 type;
    i32 bit, mask, pathType, distMax, param, pattern;
    u32 typeBits;
  };
  const Case cases[] = {
      {UNIT_PLAYER, 0x80, 0x1C09, PATH_TYPE_PLAYER, 73, 70, COLPAT_CROSS, 0x21900},
      // A monster class outside the tables: neither flying nor opening doors.
      {UNIT_MONSTER, 0x100, 0x3C01, PATH_TYPE_TOWARD, 14, 0, COLPAT_POINT, 0},
      {UNIT_MISSILE, 0, 0, PATH_TYPE_MISSILE, 0, 0, COLPAT_POINT, 0x60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Mover m(c.type, nullptr, 205, 206, 1);
    const UnitPath* p = m.path;
    EXPECT_EQ(p->hUnit, &m.unit);
    EXPECT_EQ(m.unit.hPath, p);
    EXPECT_EQ(p->nFootprintBit, c.bit);
    EXPECT_EQ(p->nBlockMask, c.mask);
    EXPECT_EQ(p->eType, c.pathType);
    EXPECT_EQ(p->bDistMax, c.distMax);
    EXPECT_EQ(p->nDistance, c.distMax);
    EXPECT_EQ(p->nSearchParam, c.param);
    EXPECT_EQ(p->nFootprintPattern, c.pattern);
    EXPECT_EQ(p->dwFlags & PATH_TYPE_BITS, c.typeBits);
    EXPECT_EQ(p->dwFlags & PATH_FLAG_CLIENT, PATH_FLAG_CLIENT);
    EXPECT_EQ(p->nVelocity, 0x800);
    EXPECT_EQ(p->tGameCoord.dwX, Centre(205));
    EXPECT_EQ(p->tGameCoord.dwY, Centre(206));
    EXPECT_EQ(p->nSavedStepCount, 1);
    EXPECT_EQ(p->atSavedSteps[0].wX, 205);
    i32 gx = static_cast<i32>(Centre(205) >> 11), gy = static_cast<i32>(Centre(206) >> 11);
    EXPECT_EQ(p->nPixelX, (gx - gy) >> 1);
    EXPECT_EQ(p->nPixelY, (gx + gy) >> 2);
  }
}

TEST_F(PathRecord, ARoomTakesTheFootprintAndTheUnit) {
  {
    Mover player(UNIT_PLAYER, m_a, 205, 206);
    EXPECT_TRUE(UnitIsInRoom(m_a, &player.unit));
    EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 206, 0xFFFF), COL_PLAYER | COL_UNIT_CENTRE_A);
    EXPECT_EQ(CollisionGetFlagsAt(m_a, 204, 206, 0xFFFF), COL_PLAYER);
    EXPECT_EQ(CollisionGetFlagsAt(m_a, 204, 205, 0xFFFF), 0);
    // A standing player keeps its footprint unless forced.
    player.unit.dwMode = 0;
    EXPECT_EQ(PathRemoveUnitFootprint(&player.unit, 0), 0);
    EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 206, 0xFFFF), COL_PLAYER | COL_UNIT_CENTRE_A);
    EXPECT_EQ(PathRemoveUnitFootprint(&player.unit, 1), 1);
    ExpectMapsClear();
    PathAddUnitFootprint(&player.unit);
    PathChangeFootprintFlag(player.path, 0x8000);
    EXPECT_EQ(CollisionGetFlagsAt(m_a, 204, 206, 0xFFFF), COL_CORPSE);
    PathChangeFootprintFlag(player.path, 0x80);
    PathRemoveUnitFootprint(&player.unit, 1);
  }
  ExpectMapsClear();
}

TEST_F(PathRecord, AccessorsClampTheirValues) {
  Mover m(UNIT_MONSTER, nullptr, 205, 205);
  UnitPath* p = m.path;
  PathSetMaxDistance(p, 200);
  EXPECT_EQ(p->bDistMax, 77);
  EXPECT_EQ(p->nDistance, 77);
  struct Limit {
    i32 in, stored, read;
  };
  for (const Limit& l : {Limit{20, 0, 1}, Limit{0, 0, 1}, Limit{1, 0, 1}, Limit{19, 18, 19}, Limit{5, 4, 5}}) {
    PathSetStepLimit(p, l.in);
    EXPECT_EQ(p->nStepLimit, l.stored) << l.in;
    EXPECT_EQ(PathGetStepLimit(p), l.read) << l.in;
  }
  PathSetStepCount(p, 100);
  EXPECT_EQ(PathGetStepCount(p), 77);
  PathSetNDist(p, 250);
  PathAddNDist(p, 10);
  EXPECT_EQ(PathGetNDist(p), 255);
  PathAddNDist(p, -300);
  EXPECT_EQ(PathGetNDist(p), 0);
  p->nRefreshCounter = 3;
  PathSetVelocity(p, 0x800);  // unchanged: the refresh goes on
  EXPECT_EQ(p->nRefreshCounter, 3);
  PathSetVelocity(p, 0x400);
  EXPECT_EQ(p->nRefreshCounter, 15);
  EXPECT_EQ(PathGetMaxVelocity(p), 0x400);
  PathSetTargetFromPixel(p, 0x1000, 0x2000);
  EXPECT_EQ(PathGetTargetX(p), (2 * 0x2000 + 0x1000) >> 11);
  EXPECT_EQ(PathGetTargetY(p), (2 * 0x2000 - 0x1000) >> 11);
  // Null paths are harmless for the null-safe accessors.
  PathSetMaxDistance(nullptr, 3);
  PathSetStepLimit(nullptr, 3);
  EXPECT_EQ(PathGetFootprintFlag(nullptr), 0xFFFF);
  EXPECT_EQ(PathGetDirection(nullptr), 0);
}

TEST_F(PathRecord, TypesRememberTheTypeAndVelocityBeforeAKnockback) {
  Mover m(UNIT_MONSTER, nullptr, 205, 205);
  UnitPath* p = m.path;
  PathSetType(p, PATH_TYPE_WALL_FOLLOW);
  p->nVelocity = 0x600;
  PathSetType(p, PATH_TYPE_KNOCKBACK_SERVER);  // remembers 15 and saves 0x600
  EXPECT_EQ(p->ePrevType, PATH_TYPE_WALL_FOLLOW);
  EXPECT_EQ(p->nSavedVelocity, 0x600);
  p->nVelocity = 0x1000;
  PathSetType(p, PATH_TYPE_PLAYER);  // 8 is never remembered, nor its velocity saved
  EXPECT_EQ(p->ePrevType, PATH_TYPE_WALL_FOLLOW);
  EXPECT_EQ(p->nSavedVelocity, 0x600);
  EXPECT_EQ(p->dwFlags & PATH_TYPE_BITS, 0x21900u);
  PathSetType(p, PATH_TYPE_KNOCKBACK_CLIENT);
  EXPECT_EQ(p->dwFlags & PATH_FLAG_NO_COLLISION, PATH_FLAG_NO_COLLISION);
  // 7 lets its velocity be saved: 11 saves 0x1000 and hands it back.
  p->nVelocity = 0x200;
  PathRestorePreviousType(p);
  EXPECT_EQ(p->eType, PATH_TYPE_PLAYER);
  EXPECT_EQ(p->nVelocity, 0x1000);
  // Type 11's no-collision flag outlives the type.
  EXPECT_EQ(p->dwFlags & PATH_FLAG_NO_COLLISION, PATH_FLAG_NO_COLLISION);

  Mover player(UNIT_PLAYER, nullptr, 205, 205);
  PathSetType(player.path, PATH_TYPE_KNOCKBACK_SERVER);
  PathRestorePreviousType(player.path);
  EXPECT_EQ(player.path->eType, PATH_TYPE_PLAYER);
}

TEST_F(PathRequest, ImpossibleRequestsGiveNoPath) {
  Mover m(UNIT_MONSTER, m_a, 205, 205);
  Mover other(UNIT_MONSTER, m_a, 210, 210);
  struct Case {
    const char* what;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"no target", [&] { PathSetTargetCoords(m.path, 0, 0); }},
      {"the target is the start", [&] { PathSetTargetCoords(m.path, 205, 205); }},
      {"101 squares away", [&] { PathSetTargetCoords(m.path, 306, 205); }},
      {"no room holds the target", [&] { PathSetTargetCoords(m.path, 250, 205); }},
      {"a target unit at x 0",
       [&] { PathSetTargetUnit(m.path, &other.unit), other.path->tGameCoord.dwX = 0x8000; }},
  };
  for (const Case& c : cases) {
    m.path->dwFlags |= PATH_FLAG_HAS_STEPS;
    m.path->nPointCount = 3;
    c.setup();
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), 0) << c.what;
    if (c.what[0] != 'a') {
      EXPECT_EQ(m.path->nPointCount, 0) << c.what;
      EXPECT_EQ(PathHasSteps(m.path), 0) << c.what;
    }
    other.path->tGameCoord.dwX = Centre(210);
  }
  EXPECT_EQ(PathFindPath(nullptr, &m.unit, 0), 0);
}

TEST_F(PathRequest, MissileLinesAreBoundedStrictly) {
  struct Case {
    i32 tx, ty, count;
  };
  // From (205, 205): 99 squares away is the last that counts.
  const Case cases[] = {{304, 205, 1}, {305, 205, 0}, {205, 305, 0}, {106, 205, 1}, {0, 205, 0}, {230, 210, 1}};
  Mover walker(UNIT_MONSTER, m_b, 225, 205);
  PathSetType(walker.path, PATH_TYPE_ASTAR);
  for (const Case& c : cases) {
    // A walker's request first: the missile's own counts no search work.
    PathSetTargetCoords(walker.path, 235, 210);
    ASSERT_GT(PathFindPath(walker.path, &walker.unit, 0), 0);
    ASSERT_GT(PathGetLastExpansionCount(), 0);
    Mover m(UNIT_MISSILE, m_a, 205, 205);
    PathSetTargetCoords(m.path, c.tx, c.ty);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), c.count) << c.tx << "," << c.ty;
    EXPECT_EQ(PathGetLastExpansionCount(), 0) << c.tx;
    EXPECT_EQ(PathHasSteps(m.path), c.count) << c.tx;
    if (c.count) {
      EXPECT_EQ(m.path->atPoints[0].wX, c.tx);
      // Leaving the start room is checked for.
      EXPECT_EQ((m.path->dwFlags & PATH_FLAG_ROOM_CHECK) != 0, c.tx >= 220 || c.tx < 200) << c.tx;
    }
  }
}

TEST_F(PathRequest, GeneratedMissilePaths) {
  Mover zig(UNIT_MISSILE, m_a, 210, 210);
  PathSetMaxDistance(zig.path, 10);
  PathSetType(zig.path, PATH_TYPE_ZIGZAG);
  PathSetTargetCoords(zig.path, 215, 210);
  EXPECT_EQ(PathFindPath(zig.path, &zig.unit, 0), 6);
  for (i32 i = 1; i < 6; ++i) {
    i32 dx = std::abs(zig.path->atPoints[i].wX - zig.path->atPoints[i - 1].wX);
    i32 dy = std::abs(zig.path->atPoints[i].wY - zig.path->atPoints[i - 1].wY);
    EXPECT_EQ(std::max(dx, dy), 2) << i;
    EXPECT_TRUE(dx == 0 || dx == 2) << i;
    EXPECT_TRUE(dy == 0 || dy == 2) << i;
  }
  Mover spiral(UNIT_MISSILE, m_a, 210, 210);
  PathSetType(spiral.path, PATH_TYPE_SPIRAL);
  EXPECT_EQ(PathFindPath(spiral.path, &spiral.unit, 0), 77);
  EXPECT_EQ(PathHasSteps(spiral.path), 1);
  for (i32 i = 1; i < 77; ++i) {
    const PathPoint a = spiral.path->atPoints[i - 1], b = spiral.path->atPoints[i];
    EXPECT_FALSE(a.wX == b.wX && a.wY == b.wY) << i;
  }
}

TEST_F(PathStep, StepTableMatchesTheTrigonometry) {
  for (i32 i = 0; i < 127; ++i) {
    SCOPED_TRACE(i);
    PathVector v{};
    i32 d = 0;
    // Extents 127 : i along +x and +y: entry i, x the major axis.
    PathComputeStepDirection(&v, &d, 0x10000, 0x10000, 0x10000 + 127 * 256, 0x10000 + static_cast<u32>(i) * 256);
    const double theta = std::atan(i / 127.0);
    EXPECT_EQ(v.nX, static_cast<i32>(std::floor(4096 * std::cos(theta))));
    EXPECT_EQ(v.nY, static_cast<i32>(std::floor(4096 * std::sin(theta))));
    i32 sector = 0;
    for (i32 start : {13, 26, 39, 53, 68, 85, 105}) sector += i >= start;
    EXPECT_EQ(d, (63 - (15 - sector) + 8) & 63);
  }
  struct Case {
    u32 x2, y2;
    i32 vx, vy, d;
  };
  const Case cases[] = {{0x30000, 0x10000, 4096, 0, 56},
                        {0x10000, 0x30000, 0, 4096, 7},
                        {0x30000, 0x30000, 2896, 2896, 0},
                        {0x00000, 0x10000, -4096, 0, 23},
                        {0x10000, 0x00000, 0, -4096, 40}};
  for (const Case& c : cases) {
    PathVector v{};
    i32 d = 0;
    PathComputeStepDirection(&v, &d, 0x10000, 0x10000, c.x2, c.y2);
    EXPECT_EQ(v.nX, c.vx) << c.d;
    EXPECT_EQ(v.nY, c.vy) << c.d;
    EXPECT_EQ(d, c.d);
  }
}

TEST_F(PathStep, TurnsGoByTheTurnTable) {
  struct Case {
    i32 from, to;
    std::vector<i32> seen;
  };
  const Case cases[] = {{0, 40, {56, 48, 40, 40}},
                        {60, 2, {61, 62, 63, 0, 1, 2, 2}},
                        {0, 20, {8, 16, 20}},
                        {10, 0, {6, 2, 0, 0}},
                        {0, 12, {4, 8, 12}}};
  for (const Case& c : cases) {
    Mover m(UNIT_MONSTER, nullptr, 205, 205);
    PathSetDirection(m.path, c.from);
    PathSetNewDirection(m.path, c.to);
    for (i32 want : c.seen) {
      PathTurnStep(m.path);
      EXPECT_EQ(PathGetDirection(m.path), want) << c.from << "->" << c.to;
    }
  }
  // A frozen facing does not turn; a missile's frozen facing ignores requests.
  Mover m(UNIT_MONSTER, nullptr, 205, 205);
  PathSetNewDirection(m.path, 30);
  PathSetTurnEnabled(m.path, 0);
  PathTurnStep(m.path);
  EXPECT_EQ(PathGetDirection(m.path), 0);
  Mover missile(UNIT_MISSILE, nullptr, 205, 205);
  PathSetNewDirection(missile.path, 30);
  EXPECT_EQ(PathGetDirection(missile.path), 30);
  PathSetTurnEnabled(missile.path, 0);
  PathSetNewDirection(missile.path, 10);
  EXPECT_EQ(PathGetDirection(missile.path), 30);
}

// Gives the unit a straight path to (x, y) by hand and aims it.
void Aim(UnitPath* p, i32 x, i32 y) {
  p->atPoints[0] = {static_cast<u16>(x), static_cast<u16>(y)};
  p->nPointCount = 1;
  p->nStepIndex = 0;
  p->dwFlags |= PATH_FLAG_HAS_STEPS;
  PathAimAtCurrentPoint(p, 1, 1);
}

TEST_F(PathStep, WalkingReachesThePointAndStops) {
  Mover m(UNIT_PLAYER, m_a, 205, 205);
  PathSetTargetCoords(m.path, 209, 205);
  Aim(m.path, 209, 205);
  EXPECT_EQ(PathGetNewDirection(m.path), 56);
  // A quarter square (factor 512) stays inside the square.
  EXPECT_EQ(PathAdvanceStep(&m.unit, 512), 1);
  EXPECT_EQ(PathTestMovedFlag(m.path), 0);
  EXPECT_EQ(m.path->tGameCoord.dwX, Centre(205) + 0x4000);
  EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 205, COL_UNIT_CENTRE_A), COL_UNIT_CENTRE_A);
  EXPECT_EQ(PathAdvanceStep(&m.unit, 0), 1);  // 0 counts as 1024: half a square
  EXPECT_EQ(PathTestMovedFlag(m.path), 1);
  EXPECT_EQ(m.path->tGameCoord.dwX, Centre(205) + 0xC000);
  EXPECT_EQ(CollisionGetFlagsAt(m_a, 206, 205, COL_UNIT_CENTRE_A), COL_UNIT_CENTRE_A);
  EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 205, COL_UNIT_CENTRE_A), 0);
  // 3.25 squares left: six half squares and a last one clipped onto the point.
  i32 steps = 0;
  while (PathAdvanceStep(&m.unit, 1024)) ++steps;
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(m.path->tGameCoord.dwX, Centre(209));
  EXPECT_EQ(PathGetVelocity(m.path), 0);
  EXPECT_EQ(PathHasSteps(m.path), 0);
  EXPECT_EQ(PathGetStepCount(m.path), 0);
  // Standing: the word under the unit is read again.
  EXPECT_EQ(PathGetCollisionUnderUnit(m.path), COL_PLAYER | COL_UNIT_CENTRE_A);
}

TEST_F(PathStep, BlockedStepsEndAtTheLastFreeSquare) {
  struct Case {
    const char* what;
    u32 type;
    u16 wall;
    i32 wallX;
    i32 endX;  // where the unit ends, walking +x from 205 to 212
  };
  const Case cases[] = {
      // The player's cross reaches one square ahead of its centre.
      {"a monster's centre stops a player", UNIT_PLAYER, COL_UNIT_CENTRE_A, 209, 207},
      {"a monster's plain bit does not", UNIT_PLAYER, COL_MONSTER, 209, 212},
      {"a closed door stops a door-opening monster", UNIT_MONSTER, COL_DOOR, 209, 208},
      {"a wall stops a monster", UNIT_MONSTER, COL_BLOCK_WALK, 210, 209},
  };
  for (const Case& c : cases) {
    Mover m(c.type, m_a, 205, 205);
    if (c.type == UNIT_MONSTER) m.path->nBlockMask = 0x3401;  // opens doors: its searches ignore them
    Wall(c.wallX, 205, c.wall);
    Aim(m.path, 212, 205);
    for (i32 i = 0; i < 40 && PathAdvanceStep(&m.unit, 1024); ++i) {
    }
    EXPECT_EQ(m.path->tGameCoord.dwX, Centre(c.endX)) << c.what;
    EXPECT_EQ(PathHasSteps(m.path), 0) << c.what;
    CollisionClearFlagsAt(m_a, c.wallX, 205, c.wall);
    PathRemoveUnitFootprint(&m.unit, 1);
    ExpectMapsClear();
  }
}

TEST_F(PathStep, AUnitFollowsItsPositionIntoTheNextRoom) {
  {
    Mover m(UNIT_MONSTER, m_a, 218, 205);
    Aim(m.path, 222, 205);
    m.path->dwFlags |= PATH_FLAG_ROOM_CHECK;
    while (PathAdvanceStep(&m.unit, 1024)) {
    }
    EXPECT_EQ(PathGetRoom(m.path), m_b);
    EXPECT_EQ(PathGetPrevRoom(m.path), m_a);
    EXPECT_EQ(PathGetRoomChangedFlag(m.path), 1);
    EXPECT_TRUE(UnitIsInRoom(m_b, &m.unit));
    EXPECT_FALSE(UnitIsInRoom(m_a, &m.unit));
    PathRemoveUnitFootprint(&m.unit, 1);
  }
  ExpectMapsClear();
  // A missile leaving every room stays where it was and loses its points.
  Mover missile(UNIT_MISSILE, m_b, 238, 205);
  PathSetTargetCoords(missile.path, 245, 205);
  ASSERT_EQ(PathFindPath(missile.path, &missile.unit, 0), 1);
  i32 frames = 0;
  while (PathAdvanceStep(&missile.unit, 1024) && ++frames < 20) {
  }
  EXPECT_LT(PathGetX(missile.path), 240);
  EXPECT_EQ(PathGetRoom(missile.path), m_b);
  EXPECT_EQ(PathGetStepCount(missile.path), 0);
}

TEST_F(PathStep, AFastUnitStopsAtItsTenthSquare) {
  // Twelve squares per step: a walker ends on the tenth, where its footprint
  // is; a missile carries on to the full step.
  for (u32 type : {UNIT_PLAYER, UNIT_MISSILE}) {
    Mover m(type, m_a, 201, 205);
    PathSetType(m.path, type == UNIT_PLAYER ? PATH_TYPE_WALL_FOLLOW : PATH_TYPE_MISSILE);
    m.path->nVelocity = 0x800 * 24;
    Aim(m.path, 218, 205);
    PathAdvanceStep(&m.unit, 1024);
    EXPECT_EQ(m.path->nSavedStepCount, 10) << type;
    if (type == UNIT_PLAYER) {
      EXPECT_EQ(m.path->tGameCoord.dwX, Centre(211));
      EXPECT_EQ(CollisionGetFlagsAt(m_a, 211, 205, COL_PLAYER), COL_PLAYER);
      PathRemoveUnitFootprint(&m.unit, 1);
      ExpectMapsClear();
    } else {
      EXPECT_EQ(m.path->tGameCoord.dwX, Centre(201) + 12 * 0x10000);
    }
  }
}

TEST_F(PathStep, PlacementMovesTheFootprintAndStops) {
  Mover m(UNIT_PLAYER, m_a, 205, 205);
  Aim(m.path, 210, 205);
  EXPECT_EQ(PathSetUnitPosition(m.path, 0, m_b, 225, 210), 1);
  EXPECT_EQ(PathGetRoom(m.path), m_b);
  EXPECT_EQ(PathGetX(m.path), 225);
  EXPECT_EQ(PathHasSteps(m.path), 0);
  EXPECT_EQ(PathGetStepCount(m.path), 0);
  EXPECT_EQ(CollisionGetFlagsAt(m_b, 225, 210, 0xFFFF), COL_PLAYER | COL_UNIT_CENTRE_A);
  EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 205, 0xFFFF), 0);
  // A blocked square refuses the try and leaves the unit where it was.
  CollisionSetFlagsAt(m_b, 230, 210, COL_BLOCK_WALK);
  EXPECT_EQ(PathTryPlaceUnit(m.path, &m.unit, m_b, 230, 210), 0);
  EXPECT_EQ(PathGetX(m.path), 225);
  EXPECT_EQ(CollisionGetFlagsAt(m_b, 225, 210, COL_PLAYER), COL_PLAYER);
  EXPECT_EQ(PathTryPlaceUnit(m.path, &m.unit, m_b, 232, 210), 1);
  EXPECT_EQ(PathGetX(m.path), 232);
  CollisionClearFlagsAt(m_b, 230, 210, COL_BLOCK_WALK);
  PathRemoveUnitFootprint(&m.unit, 1);
  ExpectMapsClear();
}

TEST_F(PathDirect, SectorsAndNearDistances) {
  struct Sector {
    i32 dx, dy, sector;
  };
  for (const Sector& c : {Sector{10, 2, 22}, Sector{10, 3, 23}, Sector{10, -2, 21}, Sector{0, 0, 12},
                          Sector{-1, 5, 9}, Sector{3, 3, 24}})
    EXPECT_EQ(PathGetSectorIndex(100, 100, 100 + c.dx, 100 + c.dy), c.sector) << c.dx << "," << c.dy;
  struct Near {
    i32 dx, dy, near;
  };
  for (const Near& c : {Near{3, 0, 1}, Near{0, 3, 1}, Near{8, 0, 16}, Near{7, 7, 12}, Near{2, 1, 1}, Near{9, 3, 21}})
    EXPECT_EQ(PathNearDistance({100, 100}, {static_cast<u16>(100 + c.dx), static_cast<u16>(100 + c.dy)}), c.near)
        << c.dx << "," << c.dy;
  u8 dirs[3];
  PathGetPreferredCardinalDirs(dirs, {100, 100}, {90, 100});
  EXPECT_EQ(dirs[0], 4);
  EXPECT_EQ(dirs[1], 2);
  EXPECT_EQ(dirs[2], 6);
}

TEST_F(PathDirect, StraightWalksTestEveryOtherSquareOfTheLine) {
  // From (205, 205); a monster outside the tables tests the square alone.
  struct Case {
    i32 tx, ty;        // relative to the start
    i32 bx, by;        // the blocked square, relative
    i32 result;
    i32 endX, endY;    // where `to` ends, relative
  };
  const Case cases[] = {
      {4, 1, 2, 0, 0, 1, 0},  // tested squares (1, 0) (2, 0) (2, 1) (3, 1) (4, 1)
      {4, 1, 2, 1, 0, 1, 0},  // `last` moves once per major step
      {4, 1, 4, 1, 0, 3, 1},
      {4, 1, 1, 1, 1, 4, 1},  // not on the line
      {5, 2, 1, 1, 1, 5, 2},  // entered by a diagonal minor step: not tested
      {5, 2, 3, 2, 1, 5, 2},
      {5, 2, 2, 1, 0, 1, 1},  // the untested square is the last one reached
      {3, 3, 2, 2, 0, 1, 1},
      {-3, -3, -3, -3, 0, -2, -2},
      {1, -6, 0, -3, 0, 0, -2},
      {0, 0, 1, 1, 1, 0, 0},
  };
  Mover m(UNIT_MONSTER, m_a, 205, 205);
  for (const Case& c : cases) {
    Wall(205 + c.bx, 205 + c.by);
    PathPoint to{static_cast<u16>(205 + c.tx), static_cast<u16>(205 + c.ty)};
    EXPECT_EQ(PathWalkStraightLine(m.path, {205, 205}, &to), c.result) << c.tx << "," << c.ty << " " << c.bx;
    EXPECT_EQ(to.wX, 205 + c.endX) << c.tx << "," << c.ty << " " << c.bx;
    EXPECT_EQ(to.wY, 205 + c.endY) << c.tx << "," << c.ty << " " << c.bx;
    CollisionClearFlagsAt(m_a, 205 + c.bx, 205 + c.by, COL_BLOCK_WALK);
  }
}

TEST_F(PathDirect, TowardSearchGoesAroundAndEndsShortAfterATurn) {
  Wall(210, 210);
  for (i32 client : {0, 1}) {
    Mover m(UNIT_MONSTER, m_a, 205, 205, client);
    PathSetTargetCoords(m.path, 215, 215);
    // The line stops at (209, 209), stored twice; the last step turns onto
    // the target, so the path ends one square short of it.
    ASSERT_EQ(PathFindPath(m.path, &m.unit, 0), 5) << client;
    const PathPoint want[] = {{209, 209}, {209, 209}, {210, 209}, {214, 213}, {214, 214}};
    for (i32 i = 0; i < 5; ++i) {
      EXPECT_EQ(m.path->atPoints[i].wX, want[i].wX) << i;
      EXPECT_EQ(m.path->atPoints[i].wY, want[i].wY) << i;
    }
    EXPECT_EQ(PathHasSteps(m.path), 1);
    EXPECT_EQ(PathGetSearchTargetX(m.path), 215);
    // The server aims at what the path reaches; the client keeps the click.
    EXPECT_EQ(PathGetTargetY(m.path), client ? 215 : 214);
    EXPECT_EQ(PathGetTargetX(m.path), client ? 215 : 214);
    i32 frames = 0;
    while (PathAdvanceStep(&m.unit, 1024) && ++frames < 100) {
    }
    EXPECT_EQ(PathGetX(m.path), 214);
    EXPECT_EQ(PathGetY(m.path), 214);
  }
  // A free line is one point: the target.
  Mover m(UNIT_MONSTER, m_a, 205, 205);
  PathSetTargetCoords(m.path, 215, 207);
  ASSERT_EQ(PathFindPath(m.path, &m.unit, 0), 1);
  EXPECT_EQ(m.path->atPoints[0].wX, 215);
}

TEST_F(PathDirect, OnePointSearches) {
  Wall(210, 205);
  struct Case {
    const char* what;
    i32 type;
    i32 tx;
    i32 count, pointX;
  };
  const Case cases[] = {
      {"a charge stops before the wall", PATH_TYPE_CHARGE, 212, 1, 209},
      {"a charge that cannot move", PATH_TYPE_CHARGE, 206, 1, 206},
      {"a single point is shortened", PATH_TYPE_KNOCKBACK_CLIENT, 212, 1, 209},
      {"a free single point", PATH_TYPE_KNOCKBACK_CLIENT, 208, 1, 208},
  };
  for (const Case& c : cases) {
    Mover m(UNIT_MONSTER, m_a, 205, 205);
    PathSetType(m.path, c.type);
    PathSetTargetCoords(m.path, c.tx, 205);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), c.count) << c.what;
    EXPECT_EQ(m.path->atPoints[0].wX, c.pointX) << c.what;
  }
  Mover blocked(UNIT_MONSTER, m_a, 209, 205);
  PathSetType(blocked.path, PATH_TYPE_CHARGE);
  PathSetTargetCoords(blocked.path, 212, 205);
  EXPECT_EQ(PathFindPath(blocked.path, &blocked.unit, 0), 0);
}

TEST_F(PathDirect, KnockbackPushesAwayFromThePusher) {
  struct Case {
    i32 distance, pusherX, pusherY, wallX;
    i32 count, pointX, pointY;
  };
  const Case cases[] = {
      {6, 204, 205, 0, 1, 209, 205},    // n = 4, straight away along +x
      {6, 204, 205, 208, 1, 207, 205},  // shortened by a wall
      {0, 204, 205, 0, 1, 206, 205},    // n = 1
      {6, 203, 204, 0, 1, 209, 207},    // (2, 1) scaled: (4, 2)
      {6, 204, 205, 206, 0, 0, 0},      // the first square is blocked
  };
  for (const Case& c : cases) {
    if (c.wallX) Wall(c.wallX, 205);
    Mover pusher(UNIT_MONSTER, m_a, c.pusherX, c.pusherY);
    Mover m(UNIT_MONSTER, m_a, 205, 205);
    PathSetType(m.path, PATH_TYPE_KNOCKBACK_SERVER);
    PathSetDistance(m.path, c.distance);
    PathSetTargetUnit(m.path, &pusher.unit);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), c.count) << c.distance << " " << c.wallX;
    if (c.count) {
      EXPECT_EQ(m.path->atPoints[0].wX, c.pointX) << c.wallX;
      EXPECT_EQ(m.path->atPoints[0].wY, c.pointY) << c.wallX;
      // Pushed back: the unit faces the pusher.
      EXPECT_EQ(PathGetNewDirection(m.path),
                (PathDirectionBetweenSquares(205, 205, c.pointX, c.pointY) + 32) & 63);
      EXPECT_EQ(PathGetTargetUnit(m.path), nullptr);
    }
    if (c.wallX) CollisionClearFlagsAt(m_a, c.wallX, 205, COL_BLOCK_WALK);
  }
}

TEST_F(PathDirect, SideWalksLeaveTheWayToTheTarget) {
  for (i32 type : {PATH_TYPE_SIDE_LEFT, PATH_TYPE_SIDE_RIGHT, PATH_TYPE_SIDE_PROBES}) {
    Mover m(UNIT_MONSTER, m_a, 210, 210);
    PathSetType(m.path, type);
    PathSetMaxDistance(m.path, 4);
    PathSetTargetCoords(m.path, 218, 210);
    ASSERT_GT(PathFindPath(m.path, &m.unit, 0), 1) << type;
    // The start is the first point stored.
    EXPECT_EQ(m.path->atPoints[0].wX, 210) << type;
    EXPECT_EQ(m.path->atPoints[0].wY, 210) << type;
    const PathPoint end = m.path->atPoints[1];
    if (type == PATH_TYPE_SIDE_PROBES)
      EXPECT_EQ(end.wX, 206) << "straight away";
    else
      EXPECT_EQ(std::abs(end.wY - 210), 4) << type;
    EXPECT_EQ(m.path->nTypeValue, type == PATH_TYPE_SIDE_PROBES ? -4 : type == PATH_TYPE_SIDE_LEFT ? 2 : -2);
  }
}

TEST_F(PathRequest, TownRoomsAreClosedToMonsters) {
  DrlgLevel level{};
  level.eLevelId = 1;  // a town
  DrlgRoom drlg{};
  drlg.ptDrlgLevel = &level;
  m_b->ptDrlgRoom = &drlg;
  struct Case {
    const char* what;
    i32 force;
    u32 flags;
    i32 count;
  };
  const Case cases[] = {{"refused", 0, 0, 0}, {"forced", 1, 0, 1}, {"an NPC-like monster", 0, UNIT_FLAG_NPC_LIKE, 1}};
  for (const Case& c : cases) {
    Mover m(UNIT_MONSTER, m_a, 215, 205);
    m.unit.dwFlags |= c.flags;
    PathSetTargetCoords(m.path, 225, 205);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, c.force), c.count) << c.what;
  }
  m_b->ptDrlgRoom = nullptr;
}

TEST_F(PathRequest, ABlockedTargetWithoutAFreeWayBackIsNotSearched) {
  // Three rows of wall between the player and its target: the repair walks
  // back to the start without a free square, so no search runs (type 7 has
  // none yet) and the request simply fails.
  for (i32 x = 206; x <= 212; ++x)
    for (i32 y = 204; y <= 206; ++y) Wall(x, y);
  for (i32 y = 203; y <= 207; ++y) Wall(208, y);
  Mover player(UNIT_PLAYER, m_a, 205, 205);
  PathSetTargetCoords(player.path, 208, 205);
  EXPECT_EQ(PathFindPath(player.path, &player.unit, 0), 0);
  EXPECT_EQ(PathHasSteps(player.path), 0);
  // Its own footprint is back.
  EXPECT_EQ(CollisionGetFlagsAt(m_a, 205, 205, COL_UNIT_CENTRE_A), COL_UNIT_CENTRE_A);
}

TEST_F(PathStep, AChaserStopsWithinItsStopDistance) {
  struct Case {
    i32 limit, endX;
  };
  // Edge distances from a point-sized monster to a player: 1 at three
  // squares, 3 at four.
  for (const Case& c : {Case{1, 209}, Case{3, 208}}) {
    Mover player(UNIT_PLAYER, m_a, 212, 205);
    Mover m(UNIT_MONSTER, m_a, 205, 205);
    PathSetStepLimit(m.path, c.limit);
    PathSetTargetUnit(m.path, &player.unit);
    ASSERT_EQ(PathFindPath(m.path, &m.unit, 0), 1);
    EXPECT_EQ(m.path->atPoints[0].wX, 211);  // the player's centre blocks its own square
    i32 frames = 0;
    while (PathAdvanceStep(&m.unit, 1024) && ++frames < 40) {
    }
    EXPECT_EQ(m.path->tGameCoord.dwX, Centre(c.endX)) << c.limit;
    EXPECT_EQ(PathIsAtTarget(&m.unit), 1);
    PathRemoveUnitFootprint(&player.unit, 1);
  }
  ExpectMapsClear();
}

// Walks the path out, checking that every square stood on is free for the
// unit; the square it ends on.
PathPoint WalkOut(Mover& m) {
  for (i32 frame = 0; frame < 400 && PathAdvanceStep(&m.unit, 1024); ++frame) {
    PathRemoveUnitFootprint(&m.unit, 1);
    EXPECT_EQ(CollisionTestPattern(m.path->hRoom, PathGetX(m.path), PathGetY(m.path), m.path->nFootprintPattern,
                                   static_cast<u16>(m.path->nBlockMask)),
              0u)
        << PathGetX(m.path) << "," << PathGetY(m.path);
    PathAddUnitFootprint(&m.unit);
  }
  return {static_cast<u16>(PathGetX(m.path)), static_cast<u16>(PathGetY(m.path))};
}

TEST_F(PathHeuristic, APlayerGoesAroundAWallTheTowardWalkCannotPass) {
  for (i32 y = 206; y <= 214; ++y) Wall(208, y);
  Mover player(UNIT_PLAYER, m_a, 205, 210);
  PathSetTargetCoords(player.path, 211, 210);
  ASSERT_GT(PathFindPath(player.path, &player.unit, 0), 1);
  PathPoint end = WalkOut(player);
  EXPECT_EQ(end.wX, 211);
  EXPECT_EQ(end.wY, 210);
  PathRemoveUnitFootprint(&player.unit, 1);
}

TEST_F(PathHeuristic, BestFirstEndsAtTheClosestSquareItTook) {
  // A closed ring around (215, 210): the search ends beside it, on a square
  // with the lowest estimate (6: three squares off along an axis; a later
  // one of equal estimate wins when it cost more than 5 more).
  for (i32 d = -2; d <= 2; ++d) {
    Wall(213, 210 + d);
    Wall(217, 210 + d);
    Wall(215 + d, 208);
    Wall(215 + d, 212);
  }
  Mover m(UNIT_MONSTER, m_a, 205, 210);
  PathSetType(m.path, PATH_TYPE_ASTAR);
  PathSetTargetCoords(m.path, 215, 210);
  ASSERT_GE(PathFindPath(m.path, &m.unit, 0), 1);
  const i32 dx = std::abs(PathGetLastStepX(m.path) - 215), dy = std::abs(PathGetLastStepY(m.path) - 210);
  EXPECT_EQ(2 * std::max(dx, dy) + std::min(dx, dy), 6);
  EXPECT_EQ(PathGetLastStepX(m.path), 215);  // reached round the ring, at a higher cost
  EXPECT_EQ(PathGetLastStepY(m.path), 213);
  // A target unit in a pocket whose ring squares are all blocked: nothing.
  Mover pocket(UNIT_MONSTER, m_a, 215, 210);
  PathSetTargetUnit(m.path, &pocket.unit);
  PathSetUnitPosition(m.path, 0, m_a, 205, 210);
  EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), 0);
}

TEST_F(PathHeuristic, IterativeDeepeningGoesAroundAWall) {
  for (i32 y = 204; y <= 216; ++y) Wall(210, y);
  for (i32 type : {PATH_TYPE_IDASTAR}) {
    Mover m(UNIT_MONSTER, m_a, 206, 210);
    // The detour costs about 36 against an estimate of 16: passes up to 70.
    PathSetType(m.path, PATH_TYPE_IDASTAR);
    PathSetIdaStarParam(m.path, 70);
    PathSetType(m.path, type);
    PathSetTargetCoords(m.path, 214, 210);
    ASSERT_GE(PathFindPath(m.path, &m.unit, 0), 2) << type;
    EXPECT_LE(PathGetLastExpansionCount(), PATH_EXPANSION_BUDGET);
    const PathPoint end = WalkOut(m);
    EXPECT_EQ(end.wX, 214) << type;
    EXPECT_EQ(end.wY, 210) << type;
  }
}

TEST_F(PathHeuristic, RandomTurnsFollowTheSeed) {
  // A short wall: random turns wander, and the long one takes them past the
  // request budget.
  for (i32 y = 208; y <= 212; ++y) Wall(210, y);
  auto pathFor = [&](u32 seed) {
    Mover m(UNIT_MONSTER, m_a, 206, 210);
    m.unit.tSeed = {};
    SeedInit(&m.unit.tSeed, seed);
    PathSetType(m.path, PATH_TYPE_IDASTAR);
    PathSetIdaStarParam(m.path, 70);
    PathSetType(m.path, PATH_TYPE_IDASTAR_RANDOM);
    PathSetTargetCoords(m.path, 214, 210);
    std::vector<u32> points;
    i32 n = PathFindPath(m.path, &m.unit, 0);
    for (i32 i = 0; i < n; ++i) points.push_back(m.path->atPoints[i].wX << 16 | m.path->atPoints[i].wY);
    if (n) {
      const PathPoint end = WalkOut(m);
      EXPECT_EQ(end.wX, 214);
      EXPECT_EQ(end.wY, 210);
    }
    return points;
  };
  EXPECT_EQ(pathFor(7), pathFor(7));
  EXPECT_FALSE(pathFor(7).empty());
}

TEST_F(PathHeuristic, LimitsEndTheSearchesWithoutAPath) {
  // A closed box around the target: every pass ends by its own limits
  // (budget 0), and so does the request budget.
  for (i32 d = -2; d <= 2; ++d) {
    Wall(213, 210 + d);
    Wall(217, 210 + d);
    Wall(215 + d, 208);
    Wall(215 + d, 212);
  }
  for (i32 budget : {0, PATH_EXPANSION_BUDGET}) {
    PathSetExpansionBudget(budget);
    Mover m(UNIT_PLAYER, m_a, 205, 210);
    PathSetType(m.path, PATH_TYPE_IDASTAR);
    PathSetIdaStarParam(m.path, 70);
    PathSetTargetCoords(m.path, 215, 210);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), 0) << budget;
    if (budget)
      EXPECT_EQ(PathGetLastExpansionCount(), budget);
    else
      EXPECT_GT(PathGetLastExpansionCount(), PATH_EXPANSION_BUDGET);
    PathRemoveUnitFootprint(&m.unit, 1);
  }
  PathSetExpansionBudget(PATH_EXPANSION_BUDGET);
}

TEST(PathHeuristicBox, ABoxAboveTheLimitRefusesTheRequest) {
  // The log goes to a root of the test's own; each refusal writes one line
  // (the box is the room and 10 squares round it).
  vqtest::TempRoot root;
  LogSetPrefix("PathBox");
  LogManagerStart();
  {
    collision_test::World world;
    GameRoom* big = world.AddRoom(40, 40, 50, 50);  // 250 x 250 squares
    world.Build();
    Mover m(UNIT_MONSTER, big, 300, 300);
    PathSetType(m.path, PATH_TYPE_IDASTAR);
    PathSetTargetCoords(m.path, 320, 300);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), 0);
    PathSetTargetCoords(m.path, 300, 320);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), 0);
  }
  LogFlush();
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(root.Path() + "/state/GameLogs"))
    if (e.path().filename().string().rfind("PathBox", 0) == 0) text += vqtest::ReadText(e.path().string());
  LogManagerStop();
  size_t lines = 0;
  for (size_t at = text.find("path search box 270 x 270 refused"); at != std::string::npos;
       at = text.find("path search box", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << text;
}

TEST_F(PathWallFollow, SquaresCompressToTheirCorners) {
  const PathPoint stairs[] = {{1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}};
  PathPoint out[MAXPATHLEN];
  ASSERT_EQ(PathCompressSquares(out, stairs, {0, 0}, 5), 3);
  const PathPoint want[] = {{1, 1}, {2, 2}, {3, 2}};
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].wX, want[i].wX) << i;
    EXPECT_EQ(out[i].wY, want[i].wY) << i;
  }
  EXPECT_EQ(PathCompressSquares(out, stairs, {0, 0}, 1), 1);
  EXPECT_EQ(PathCompressSquares(out, stairs, {0, 0}, 0), 0);
  PathPoint line[MAXPATHLEN];
  i32 code = -1;
  EXPECT_EQ(PathLineSquares({10, 10}, {10, 4}, 20, &code, line, MAXPATHLEN), 6);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(line[5].wY, 4);
  EXPECT_EQ(PathLineSquares({10, 10}, {30, 10}, 20, &code, line, MAXPATHLEN), 0);  // 20 squares: too long
  EXPECT_EQ(PathLineSquares({10, 10}, {29, 11}, 20, &code, line, MAXPATHLEN), 19);
  EXPECT_EQ(code, 1);
}

TEST_F(PathWallFollow, DistancesAndFreeLines) {
  struct Case {
    i32 tx, ty, count;
  };
  // From (205, 210), a monster with bDistMax 14: at most 13 squares.
  for (const Case& c : {Case{206, 210, 0}, Case{207, 211, 0}, Case{218, 210, 1}, Case{219, 210, 0},
                        Case{205, 201, 1}, Case{212, 217, 1}}) {
    Mover m(UNIT_MONSTER, m_a, 205, 210);
    PathSetType(m.path, PATH_TYPE_WALL_FOLLOW);
    PathSetTargetCoords(m.path, c.tx, c.ty);
    EXPECT_EQ(PathFindPath(m.path, &m.unit, 0), c.count) << c.tx << "," << c.ty;
    if (c.count) {
      EXPECT_EQ(m.path->atPoints[0].wX, c.tx);
    }
  }
}

TEST_F(PathWallFollow, TheLeftWalkerGoesRoundAStone) {
  Wall(208, 210);
  Mover m(UNIT_MONSTER, m_a, 205, 210);
  PathSetType(m.path, PATH_TYPE_WALL_FOLLOW);
  PathSetMaxDistance(m.path, 73);  // a player's: room for the walkers
  PathSetTargetCoords(m.path, 215, 210);
  ASSERT_EQ(PathFindPath(m.path, &m.unit, 0), 4);
  const PathPoint want[] = {{207, 210}, {208, 211}, {209, 210}, {215, 210}};
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(m.path->atPoints[i].wX, want[i].wX) << i;
    EXPECT_EQ(m.path->atPoints[i].wY, want[i].wY) << i;
  }
  const PathPoint end = WalkOut(m);
  EXPECT_EQ(end.wX, 215);
}

TEST_F(PathWallFollow, WalkerStepsCountAgainstTheRequestBudget) {
  Wall(208, 210);
  struct Case {
    i32 budget;
    bool round;  // the way goes round the stone to the target
    i32 counted;
  };
  // Two walker steps spent: the detour ends as at its own limit, beside the
  // stone, and the request counts no more than its budget.
  for (const Case& c : {Case{0, true, 5}, Case{PATH_EXPANSION_BUDGET, true, 5}, Case{2, false, 2}}) {
    PathSetExpansionBudget(c.budget);
    Mover m(UNIT_MONSTER, m_a, 205, 210);
    PathSetType(m.path, PATH_TYPE_WALL_FOLLOW);
    PathSetMaxDistance(m.path, 73);
    PathSetTargetCoords(m.path, 215, 210);
    const i32 count = PathFindPath(m.path, &m.unit, 0);
    EXPECT_EQ(PathGetLastExpansionCount(), c.counted) << c.budget;
    ASSERT_GE(count, 1) << c.budget;
    EXPECT_EQ(m.path->atPoints[count - 1].wX == 215, c.round) << c.budget;
    EXPECT_LE(WalkOut(m).wX, c.round ? 215 : 208) << c.budget;
  }
  PathSetExpansionBudget(PATH_EXPANSION_BUDGET);
}

TEST_F(PathWallFollow, AClosedLineEndsBeforeTheObstacle) {
  for (i32 y = 200; y < 220; ++y) Wall(209, y);
  Mover m(UNIT_MONSTER, m_a, 205, 210);
  PathSetType(m.path, PATH_TYPE_WALL_FOLLOW);
  PathSetTargetCoords(m.path, 215, 210);
  ASSERT_GE(PathFindPath(m.path, &m.unit, 0), 1);
  const PathPoint end = WalkOut(m);
  EXPECT_LT(end.wX, 209);
  // Nothing free on the far side: the way stops on this side.
  Mover boxed(UNIT_MONSTER, m_a, 208, 210);
  PathSetType(boxed.path, PATH_TYPE_WALL_FOLLOW);
  PathSetTargetCoords(boxed.path, 215, 210);
  EXPECT_EQ(PathFindPath(boxed.path, &boxed.unit, 0), 0);
}

TEST_F(PathStep, AClientMonsterBlockedOnTheWaySearchesFromWhereItStopped) {
  // A wall goes up after the search. The client's monster, stopped by it,
  // searches again from the square its footprint reached, so lifting and
  // stamping keep to where it really stands.
  Mover m(UNIT_MONSTER, m_a, 205, 205, 1);
  PathRemoveUnitFootprint(&m.unit, 1);
  m.path->nFootprintPattern = COLPAT_CROSS;
  PathAddUnitFootprint(&m.unit);
  PathSetVelocity(m.path, 0x3000);  // three squares a step: blocked after crossing two
  PathSetTargetCoords(m.path, 214, 205);
  ASSERT_EQ(PathFindPath(m.path, &m.unit, 0), 1);
  for (i32 y = 203; y <= 207; ++y) Wall(209, y);
  for (i32 frame = 0; frame < 60 && PathAdvanceStep(&m.unit, 1024); ++frame) {
  }
  EXPECT_GT(PathGetX(m.path), 206);
  PathRemoveUnitFootprint(&m.unit, 1);
  for (i32 y = 203; y <= 207; ++y) CollisionClearFlagsAt(m_a, 209, y, COL_BLOCK_WALK);
  ExpectMapsClear();
}

TEST_F(PathRecord, BrokenInvariantsAreFatal) {
  Mover player(UNIT_PLAYER, nullptr, 205, 205), monster(UNIT_MONSTER, m_a, 205, 205);
  Mover missile(UNIT_MISSILE, nullptr, 205, 205);
  Unit stranger{};
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a player given the toward type", [&] { PathSetType(player.path, PATH_TYPE_TOWARD); }},
      {"a type outside the table", [&] { PathSetType(player.path, NUM_PATH_TYPES); }},
      {"a knockback as the type to return to",
       [&] { monster.path->ePrevType = PATH_TYPE_KNOCKBACK_SERVER, PathSetType(monster.path, PATH_TYPE_TOWARD); }},
      {"the square of no path", [] { PathGetX(nullptr); }},
      {"the fixed position of no path", [] { PathGetFixedY(nullptr); }},
      {"the search parameter of another type", [&] { PathSetIdaStarParam(player.path, 3); }},
      {"a budget above 255", [&] { PathSetNDist(player.path, 256); }},
      {"target type and id without a target", [&] { PathGetTargetTypeAndId(player.path, nullptr, nullptr); }},
      {"saved steps of a type without them", [&] { PathGetSavedSteps(monster.path, nullptr); }},
      {"last saved step without them", [&] { PathGetLastSavedStepX(monster.path); }},
      {"restore without a unit", [&] { missile.path->hUnit = nullptr, PathRestorePreviousType(missile.path); }},
      {"a missile type with 78 points", [&] { missile.path->bDistMax = 78, PathSetType(missile.path, 4); }},
      {"another unit's path", [&] { PathFindPath(player.path, &stranger, 0); }},
      {"a missile path without a generator",
       [&] { missile.path->eType = PATH_TYPE_TOWARD, PathFindPath(missile.path, &missile.unit, 0); }},
      {"a walker path of a missile type without its bits",
       [&] {
         monster.path->eType = PATH_TYPE_MISSILE, PathSetTargetCoords(monster.path, 210, 205),
         PathFindPath(monster.path, &monster.unit, 0);
       }},
      {"turn to 64", [&] { PathSetNewDirection(player.path, 64); }},
      {"copy from no unit", [&] { PathCopyPosition(&player.unit, nullptr); }},
      {"try to place a missile", [&] { PathTryPlaceUnit(missile.path, &missile.unit, m_a, 205, 205); }},
      {"place on a square no room holds", [&] { PathSetUnitPosition(player.path, 0, m_a, 260, 205); }},
      {"refresh without a path", [&] { UnitSetPathRefresh(&stranger, 1); }},
      {"restamp a null unit", [&] { PathAddUnitFootprint(nullptr); }},
      {"monster collision of a player", [&] { PathRestoreMonsterCollision(&player.unit, 0); }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "") << c.what;
}

}  // namespace
