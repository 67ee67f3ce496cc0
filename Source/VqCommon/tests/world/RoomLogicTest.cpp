// Room logic areas: the flood fill over hand-made walls (what each wall
// class gives the area it meets, the cells no wall class takes), filler
// floors, ids merged with neighbouring rooms of one level and kept apart
// across levels and filler borders, renames that run on through the nearby
// rooms, single-area rooms, the lookups, and the kit's house (level 38)
// seen from its game rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "HandNearby.h"
#include "WorldDeath.h"
#include "WorldKit.h"

namespace {

const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A wall tile at a room cell with its orientation.
struct Wall {
  i32 x, y, o;
  u32 flags = DRLGTILE_LAYER_UNIT;  // layer 1
};

// Levels and rooms made by hand in the global pool; each room gets its
// walls, an orientation grid and a floor grid of (w + 1) x (h + 1) cells.
struct HandWorld {
  struct Room {
    DrlgRoom room{};
    DrlgGrid orientations{};
    DrlgGrid floors{};
  };
  HandWorld() {
    for (DrlgLevel& l : levels) l.ptDrlg = &drlg;
    levels[0].eLevelId = 5;
    levels[1].eLevelId = 6;
    levels[1].nLogicAreaCounter = 100;  // the other level's ids never meet the first's by chance
  }
  ~HandWorld() {
    for (auto& r : rooms) {
      DrlgRoomFreeLogic(&r->room);
      DrlgRoomFreeTiles(&r->room);
      DrlgGridFree(nullptr, &r->orientations);
      DrlgGridFree(nullptr, &r->floors);
      delete[] r->room.ppNearby;
    }
  }
  DrlgRoom* Add(i32 x, i32 y, i32 w, i32 h, const std::vector<Wall>& walls, i32 level = 0, u32 floorCell = 0x2) {
    rooms.push_back(std::make_unique<Room>());
    Room& r = *rooms.back();
    r.room.nTileX = x;
    r.room.nTileY = y;
    r.room.nTileWidth = w;
    r.room.nTileHeight = h;
    r.room.ptDrlgLevel = &levels[level];
    DrlgGridAlloc(nullptr, &r.orientations, w + 1, h + 1);
    DrlgGridAlloc(nullptr, &r.floors, w + 1, h + 1);
    DrlgGridFillOp(&r.floors, floorCell, GRID_OP_SET);
    DrlgRoomAllocTiles(&r.room);
    DrlgTiles* t = r.room.ptTiles;
    t->nWallCapacity = static_cast<i32>(walls.size());
    t->ptWalls = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(nullptr, (walls.size() + 1) * sizeof(DrlgTile)));
    for (const Wall& wall : walls) {
      DrlgTile& tile = t->ptWalls[t->nWalls++];
      tile.nX = wall.x;
      tile.nY = wall.y;
      tile.nOrientation = wall.o;
      tile.dwFlags = wall.flags;
      DrlgGridCellOp(&r.orientations, wall.x, wall.y, static_cast<u32>(wall.o), GRID_OP_SET);
    }
    return &r.room;
  }
  Room& Of(const DrlgRoom* room) {
    for (auto& r : rooms)
      if (&r->room == room) return *r;
    std::abort();
  }
  void Build(DrlgRoom* room) { LogicBuildRoom(room, &Of(room).orientations, &Of(room).floors, nullptr); }
  void Nearby() { vqtest::MakeAllNearby(rooms); }
  Drlg drlg{};
  DrlgLevel levels[2]{};
  std::vector<std::unique_ptr<Room>> rooms;
};

// The room's cells as letters, a letter an id in the order the rows meet them.
std::string Picture(const DrlgRoom* room, std::map<i32, char>* letters) {
  std::string out;
  for (i32 y = 0; y <= room->nTileHeight; ++y) {
    for (i32 x = 0; x <= room->nTileWidth; ++x) {
      const i32 id = LogicGetAreaIdAt(room, room->nTileX + x, room->nTileY + y);
      auto it = letters->find(id);
      if (it == letters->end()) it = letters->emplace(id, static_cast<char>('a' + letters->size())).first;
      out += it->second;
    }
    out += '\n';
  }
  return out;
}
std::string Picture(const DrlgRoom* room) {
  std::map<i32, char> letters;
  return Picture(room, &letters);
}

// A ring of walls on cells 2..6 of an 8 x 8 room: corners as the kit's house
// sets them.
std::vector<Wall> Ring() {
  std::vector<Wall> walls;
  for (i32 i = 3; i <= 5; ++i) {
    walls.push_back({i, 2, 2});
    walls.push_back({2, i, 1});
    walls.push_back({6, i, 1});
    walls.push_back({i, 6, 2});
  }
  walls.push_back({2, 2, 3});
  walls.push_back({6, 2, 1});
  walls.push_back({6, 6, 1});
  walls.push_back({2, 6, 2});
  return walls;
}

TEST(RoomLogicFill, WallsSplitTheFloorAsTheirClassesSay) {
  ASSERT_TRUE(kLogEcho);
  struct Case {
    const char* what;
    std::vector<Wall> walls;
    const char* picture;
  };
  std::vector<Wall> row, column, classless, shadow;
  for (i32 i = 0; i <= 8; ++i) {
    row.push_back({i, 4, 2});     // class 1: met from below it joins that side
    column.push_back({4, i, 1});  // class 0: met from the left it stops the fill
    classless.push_back({4, i, 13});
  }
  for (const Wall& w : Ring()) shadow.push_back({w.x, w.y, w.o, DRLGTILE_LAYER_UNIT * 2});
  const Case cases[] = {
      {"no walls: one area over every cell", {},
       "aaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\n"},
      {"a row of class 1 goes with the area below it", row,
       "aaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\nbbbbbbbbb\nbbbbbbbbb\nbbbbbbbbb\nbbbbbbbbb\nbbbbbbbbb\n"},
      {"a column of class 0 goes with the area right of it", column,
       "aaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\naaaabbbbb\n"},
      {"a ring: the inside takes its top and left, the outside the rest", Ring(),
       "aaaaaaaaa\naaaaaaaaa\naabbbbaaa\naabbbbaaa\naabbbbaaa\naabbbbaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\n"},
      // Walls of no class take nothing; each cell the fill cannot enter gets
      // an area of its own.
      {"walls of no class", classless,
       "aaaabcccc\naaaadcccc\naaaaecccc\naaaafcccc\naaaagcccc\naaaahcccc\naaaaicccc\naaaajcccc\naaaakcccc\n"},
      {"walls of layer 2 split nothing", shadow,
       "aaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\naaaaaaaaa\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandWorld world;
    DrlgRoom* room = world.Add(40, 40, 8, 8, c.walls);
    world.Build(room);
    EXPECT_EQ(Picture(room), c.picture);
    // Every cell lies in one rectangle of its id.
    for (i32 y = 0; y <= 8; ++y)
      for (i32 x = 0; x <= 8; ++x) {
        i32 holders = 0;
        for (const RoomLogicArea* a = LogicGetFirstArea(room); a && a->ptNext; a = a->ptNext)
          if (40 + x >= a->nX0 && 40 + x < a->nX1 && 40 + y >= a->nY0 && 40 + y < a->nY1) {
            ++holders;
            EXPECT_EQ(a->nId, LogicGetAreaIdAt(room, 40 + x, 40 + y));
          }
        EXPECT_EQ(holders, 1) << x << "," << y;
      }
  }
}

TEST(RoomLogicFill, RectanglesAreClippedToTheRoomAndFillerFloorsMarked) {
  HandWorld world;
  // A filler floor (main 30, sub 0) where the fill starts.
  DrlgRoom* room = world.Add(40, 40, 4, 4, {}, 0, 0x2 | (30u << 20));
  world.Build(room);
  const RoomLogicArea* a = LogicGetFirstArea(room);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nFiller, 1);
  EXPECT_EQ(std::make_tuple(a->nX0, a->nY0, a->nX1, a->nY1), std::make_tuple(40, 40, 45, 45));
  EXPECT_EQ(std::make_tuple(a->nClipX0, a->nClipY0, a->nClipX1, a->nClipY1), std::make_tuple(40, 40, 44, 44));
  // The list ends on the zeroed record of id 0.
  ASSERT_NE(a->ptNext, nullptr);
  EXPECT_EQ(a->ptNext->nId, 0);
  EXPECT_EQ(a->ptNext->ptNext, nullptr);
  EXPECT_EQ(LogicGetAreaAt(room, 45, 40), nullptr);  // beyond the extra column
  EXPECT_EQ(LogicGetAreaIdAt(room, 39, 40), -1);
}

TEST(RoomLogicMerge, OpenBordersShareIdsWithinALevelOnly) {
  struct Case {
    const char* what;
    i32 secondLevel;
    u32 secondFloor;
    bool shared;
  };
  const Case cases[] = {
      {"open floor on both sides, one level", 0, 0x2, true},
      {"another level", 1, 0x2, false},
      {"filler against ordinary floor", 0, 0x2 | (30u << 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandWorld world;
    DrlgRoom* a = world.Add(40, 40, 4, 4, {});
    DrlgRoom* b = world.Add(44, 40, 4, 4, {}, c.secondLevel, c.secondFloor);
    world.Nearby();
    world.Build(a);
    world.Build(b);
    EXPECT_EQ(LogicGetAreaIdAt(a, 41, 41) == LogicGetAreaIdAt(b, 45, 41), c.shared);
  }
}

TEST(RoomLogicMerge, RenamesRunOnThroughTheNearbyRooms) {
  HandWorld world;
  DrlgRoom* a = world.Add(40, 40, 4, 4, {});
  DrlgRoom* b = world.Add(44, 40, 4, 4, {});
  DrlgRoom* c = world.Add(48, 40, 4, 4, {});
  world.Nearby();
  world.Build(a);
  world.Build(c);
  ASSERT_NE(LogicGetAreaIdAt(a, 41, 41), LogicGetAreaIdAt(c, 49, 41));
  // The middle room meets both: the id it takes from the second reaches the first.
  world.Build(b);
  EXPECT_EQ(LogicGetAreaIdAt(a, 41, 41), LogicGetAreaIdAt(b, 45, 41));
  EXPECT_EQ(LogicGetAreaIdAt(c, 49, 41), LogicGetAreaIdAt(b, 45, 41));
}

TEST(RoomLogicSingle, OneAreaOverTheRoomAndTheCounterBackAtOne) {
  HandWorld world;
  DrlgRoom* multi = world.Add(40, 40, 8, 8, Ring());
  world.Build(multi);
  EXPECT_GT(world.levels[0].nLogicAreaCounter, 1);
  DrlgRoom* single = world.Add(48, 40, 8, 8, {});
  LogicBuildSingleArea(single);
  EXPECT_EQ(world.levels[0].nLogicAreaCounter, 1);
  EXPECT_EQ(LogicGetAreaIdAtGame(single, 48 * 5 + 3, 40 * 5 + 39), 1);
  // Every point answers the one area, inside the room or not.
  EXPECT_EQ(LogicGetAreaAt(single, 0, 0), LogicGetFirstArea(single));
  DrlgTile wall{};
  wall.ptLogic = reinterpret_cast<RoomLogicArea*>(&wall);
  LogicSetTileAreaAt(single, &wall, 50, 42);
  EXPECT_EQ(wall.ptLogic, nullptr);
  // Multi-area walls point at their area.
  const DrlgTile& top = multi->ptTiles->ptWalls[0];
  EXPECT_EQ(top.ptLogic, LogicGetAreaAt(multi, 40 + top.nX, 40 + top.nY));
}

TEST(RoomLogicWalls, BoundaryWallsAreLayerOneWallsOfNoSpecialKind) {
  struct Case {
    i32 o;
    u32 flags;
    u32 boundary;
  };
  const Case cases[] = {
      {1, DRLGTILE_LAYER_UNIT, 1},
      {15, DRLGTILE_LAYER_UNIT, 0},
      {1, DRLGTILE_LAYER_UNIT | DRLGTILE_FLAG_800, 0},
      {1, DRLGTILE_LAYER_UNIT * 2, 0},
      {1, 0, 0},
      {2, DRLGTILE_LAYER_UNIT | DRLGTILE_SHARED | DRLGTILE_HIDDEN, 1},
  };
  for (const Case& c : cases) {
    DrlgTile t{};
    t.nOrientation = c.o;
    t.dwFlags = c.flags;
    EXPECT_EQ(LogicIsBoundaryWall(&t), c.boundary) << c.o << " 0x" << std::hex << c.flags;
  }
  EXPECT_EQ(LogicIsBoundaryWall(nullptr), 0u);
}

TEST(RoomLogicLookups, ARoomWithoutLogicIsFatal) {
  HandWorld world;
  DrlgRoom* room = world.Add(40, 40, 4, 4, {});
  vqtest::DyingChild child;
  EXPECT_EXIT(LogicGetAreaAt(room, 40, 40), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(LogicGetFirstArea(room), testing::ExitedWithCode(255), "");
}

// The kit's house: three areas over four rooms, seen through the game rooms.
class RoomLogicHouse : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(RoomLogicHouse, InsideOutsideAndFillerAreThreeAreasWhateverTheBuildOrder) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "list order");
    WorldAct* act = ActCreate(0, 1234, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(0), nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), 38);
    DrlgBuildLevel(level);
    std::vector<DrlgRoom*> rooms;
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) rooms.push_back(r);
    ASSERT_EQ(rooms.size(), 4u);
    if (reverse) std::reverse(rooms.begin(), rooms.end());
    for (DrlgRoom* r : rooms) {
      ASSERT_NE(DrlgActivateRoom(r), nullptr);
    }
    // The house spans tiles 44..51 of the level at (40, 200).
    auto id = [&](i32 x, i32 y) {
      return DungeonGetRoomTileValueAt(rooms[0]->ptGameRoom, (40 + x) * 5 + 2, (200 + y) * 5 + 2);
    };
    const i32 inside = id(7, 7), outside = id(1, 1), filler = id(14, 1);
    EXPECT_NE(inside, outside);
    EXPECT_NE(inside, filler);
    EXPECT_NE(outside, filler);
    std::set<i32> all;
    for (i32 y = 0; y < 16; ++y)
      for (i32 x = 0; x < 16; ++x) all.insert(id(x, y));
    EXPECT_EQ(all, (std::set<i32>{inside, outside, filler}));
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{10, 5}, std::pair{5, 10}, std::pair{10, 10}})
      EXPECT_EQ(id(x, y), inside) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{1, 14}, std::pair{14, 14}})
      EXPECT_EQ(id(x, y), outside) << x << "," << y;
    // No room of the level or beside it holds a point far away.
    EXPECT_EQ(DungeonGetRoomTileValueAt(rooms[0]->ptGameRoom, 5, 5), 0);
    const DrlgRoom* topLeft = DrlgLevelFindRoomAtTile(level, 47, 207);
    ASSERT_NE(topLeft, nullptr);
    const RoomLogicArea* cell = DungeonGetRoomLogicCell(topLeft->ptGameRoom, (40 + 7) * 5, (200 + 7) * 5);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nId, inside);
    EXPECT_NE(DungeonGetRoomLogicSingle(rooms[0]->ptGameRoom), nullptr);
    EXPECT_EQ(DungeonIsRoomOutdoors(rooms[0]->ptGameRoom), 0u);
    EXPECT_EQ(DungeonIsRoomOutdoors(nullptr), 0u);
    ActFree(act);
  }
}

}  // namespace
