// Animated tiles over a tile file written for the test: the count before the
// arrays, the frames a build makes (frame 0 the built tile, the rest hidden),
// steps at the default speed, single-frame animations, a missing frame,
// frames the count did not foresee, the phase carried to the rooms around a
// new room, and the kit's house stepped through its game rooms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqTest.h"
#include "HandNearby.h"
#include "WorldDeath.h"
#include "WorldKit.h"
#include "kit/TileListWriter.h"
#include "media/VqCMPTile.h"

namespace {

// Exercises animated tiles on rooms assembled by hand and on a generated house. The fixture writes
// kTiles out as a tile file before a suite's tests run, HandRooms lays floor and wall cells that
// select those tiles, and HandRooms::Build takes a room through counting, allocation, tile
// building and animation building, where each stage uses what the one before it left. The tests
// then step or sync the rooms and read the outcome through Animations and Visible. The flag here
// is initialized before main, so the variable is in the environment before any test runs, and the
// comma makes it true whatever setenv returns.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
// Must name the same file that SetUpTestSuite writes under the kit directory.
constexpr char kTileFile[] = "DATA\\GLOBAL\\TILES\\RoomAnimTest\\Tiles.zi1";

// orientation main sub rarity flags (the 25 subtile bytes are 0)
const char* const kTiles[] = {
    "0 0 0 0 0",                                       // a plain floor
    "0 1 0 0 0x100", "0 1 0 1 0x100", "0 1 0 2 0x100",  // three frames
    "0 2 0 0 0x100",                                   // one frame
    "0 3 0 0 0x100", "0 3 0 2 0x100",                  // frames 0 and 2: frame 1 is missing
    "1 1 0 0 0x100", "1 1 0 1 0x100",                  // a wall of two frames
};

std::string TileList() {
  std::string text;
  for (const char* t : kTiles) {
    text += t;
    for (int k = 0; k < 25; ++k) text += " 0";
    text += " none\n";  // no pixels: these tests read frames and flags only
  }
  return text;
}

// The shift binds tighter than the or, and the sub index stays 0: Floor(1) selects the tiles
// listed in kTiles as orientation 0, main 1, sub 0.
u32 Floor(u32 main) { return TILECELL_FLOOR | main << TILECELL_MAIN_SHIFT; }

// Rooms made by hand with one floor grid each.
struct HandRooms {
  HandRooms() { level.ptDrlg = &drlg; level.eLevelId = 5; }
  // The library's allocations go first, while the Room objects that hold them still exist.
  // ppNearby is null in a world where Nearby was not called, and delete[] accepts that.
  ~HandRooms() {
    for (auto& r : rooms) {
      DrlgRoomFreeTiles(&r->room);
      DrlgGridFree(nullptr, &r->floors);
      DrlgGridFree(nullptr, &r->walls);
      DrlgGridFree(nullptr, &r->orientations);
      delete[] r->room.ppNearby;
    }
  }
  struct Room {
    DrlgRoom room{};
    DrlgGrid floors{}, walls{}, orientations{};
  };
  // Lays a strip one tile high, one floor cell per entry, starting at tile column x. Rooms are
  // held by unique_ptr, so the returned pointer stays valid when later calls make the vector grow.
  Room* Add(i32 x, const std::vector<u32>& floorCells, u32 wall = 0) {
    rooms.push_back(std::make_unique<Room>());
    Room* r = rooms.back().get();
    r->room.nTileX = x;
    r->room.nTileY = 40;
    r->room.nTileWidth = static_cast<i32>(floorCells.size());
    r->room.nTileHeight = 1;
    r->room.ptDrlgLevel = &level;
    EXPECT_NE(VqCMPTileFileLoad(&r->room.tTileFiles, kTileFile), nullptr);
    const i32 w = r->room.nTileWidth;
    // Each grid has one column and one row more than the room: a strip of w cells gets (w + 1) x
    // 2.
    DrlgGridAlloc(nullptr, &r->floors, w + 1, 2);
    DrlgGridAlloc(nullptr, &r->walls, w + 1, 2);
    DrlgGridAlloc(nullptr, &r->orientations, w + 1, 2);
    for (i32 i = 0; i < w; ++i) DrlgGridCellOp(&r->floors, i, 0, floorCells[static_cast<size_t>(i)], GRID_OP_SET);
    // A wall of 0 means none. The wall cell carries no orientation, so the second grid supplies
    // it: orientation 1 with main 1 matches the two-frame wall in kTiles.
    if (wall) {
      DrlgGridCellOp(&r->walls, 0, 0, wall, GRID_OP_SET);
      DrlgGridCellOp(&r->orientations, 0, 0, 1, GRID_OP_SET);
    }
    return r;
  }
  // Counts (with the animations' frames unless told not to), builds and animates.
  static void Build(Room* r, bool count = true, i32 speed = 0) {
    DrlgRoom* room = &r->room;
    // Comes first because the counts below are kept in room->ptTiles.
    DrlgRoomAllocTiles(room);
    RoomTileCountCells(room, &r->floors, 0, 1, 1);
    RoomTileCountCells(room, &r->walls, 0, 1, 1, &r->orientations);
    // Reserves space for the frames beyond the first, which the cell counts above leave out. It
    // has to happen before the arrays are allocated; with count false those frames find no space.
    if (count) {
      AnimCountTiles(room, &r->floors, nullptr, TILE_ORIENT_FLOOR, room->ptTiles, 1, 1);
      AnimCountTiles(room, &r->walls, &r->orientations, 0, room->ptTiles, 1, 1);
    }
    DrlgRoomAllocTileArrays(room);
    RoomTileBuildFromGrids(room, &r->floors, nullptr, 0, 1, 1);
    RoomTileBuildFromGrids(room, &r->walls, &r->orientations, 0, 1, 1);
    // Runs last, since frame 0 of an animation is a tile the grid passes have already built. A
    // speed of 0 yields ANIM_DEFAULT_SPEED.
    AnimBuildRoom(room, speed, &r->walls, 1, &r->floors, 1, nullptr);
  }
  void Nearby() { vqtest::MakeAllNearby(rooms); }
  Drlg drlg{};
  DrlgLevel level{};
  std::vector<std::unique_ptr<Room>> rooms;
};

std::vector<const DrlgTileAnimation*> Animations(const DrlgRoom* room) {
  std::vector<const DrlgTileAnimation*> out;
  // A room whose tiles were not allocated gives an empty list.
  for (const DrlgTileAnimation* a = room->ptTiles ? room->ptTiles->ptAnimations : nullptr; a; a = a->ptNext)
    out.push_back(a);
  return out;
}

// The frames on show, by index.
std::vector<i32> Visible(const DrlgTileAnimation* a) {
  // Frames that were never made are null and are skipped, so a result of {0} can mean that the
  // others are hidden or that they are absent.
  std::vector<i32> out;
  for (i32 f = 0; f < a->nFrames; ++f)
    if (a->ppFrames[f] && !(a->ppFrames[f]->dwFlags & DRLGTILE_HIDDEN)) out.push_back(f);
  return out;
}

// Shared by two suites through the aliases RoomAnimBuild and RoomAnimStep. Setup and teardown run
// once for each suite, so the kit is opened and the tile file written anew for each.
class RoomAnimKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(kLogEcho);
    OpenKit(true);
    std::vector<u8> image;
    std::string why;
    ASSERT_TRUE(vqdata::BuildTileListFile(TileList(), &image, &why)) << why;
    const std::string dir = KitDir() + "/DATA/GLOBAL/TILES/RoomAnimTest";
    std::filesystem::create_directories(dir);
    // The string is built from an iterator range so that zero bytes in the image are kept;
    // building it from a char pointer would stop at the first one.
    vqtest::WriteText(dir + "/Tiles.zi1", std::string(image.begin(), image.end()));
  }
  static void TearDownTestSuite() { CloseKit(); }
};

using RoomAnimBuild = RoomAnimKit;

TEST_F(RoomAnimBuild, TheCountAddsTheFramesBeyondTheFirstOfAnimatedCells) {
  HandRooms world;
  HandRooms::Room* r = world.Add(40, {Floor(0), Floor(1), Floor(1), Floor(2)}, TILECELL_WALL | 1u << TILECELL_MAIN_SHIFT);
  DrlgRoom* room = &r->room;
  DrlgRoomAllocTiles(room);
  // RoomTileCountCells is not called in this test, so the capacities hold nothing but the extra
  // frames.
  AnimCountTiles(room, &r->floors, nullptr, 0, room->ptTiles, 1, 1);
  EXPECT_EQ(room->ptTiles->nFloorCapacity, 2 + 2 + 0);  // three frames twice, one frame once
  AnimCountTiles(room, &r->walls, &r->orientations, 0, room->ptTiles, 1, 1);
  EXPECT_EQ(room->ptTiles->nWallCapacity, 1);
  EXPECT_TRUE(room->dwFlags & DRLGROOM_ANIMATED);

  // A room with no animated cell must gain neither capacity nor the flag.
  HandRooms::Room* plain = world.Add(50, {Floor(0), Floor(0)});
  DrlgRoomAllocTiles(&plain->room);
  AnimCountTiles(&plain->room, &plain->floors, nullptr, 0, plain->room.ptTiles, 0, 0);
  EXPECT_EQ(plain->room.ptTiles->nFloorCapacity, 0);
  EXPECT_FALSE(plain->room.dwFlags & DRLGROOM_ANIMATED);
}

TEST_F(RoomAnimBuild, FrameZeroIsTheBuiltTileAndTheOthersHide) {
  HandRooms world;
  HandRooms::Room* r = world.Add(40, {Floor(1), Floor(0)}, TILECELL_WALL | 1u << TILECELL_MAIN_SHIFT);
  HandRooms::Build(r);
  const DrlgTiles* t = r->room.ptTiles;
  // Two floor cells plus frames 1 and 2 of Floor(1); the wall likewise makes one tile plus its
  // frame 1.
  EXPECT_EQ(t->nFloors, 2 + 2);
  EXPECT_EQ(t->nWalls, 2);
  const auto animations = Animations(&r->room);
  ASSERT_EQ(animations.size(), 2u);
  for (const DrlgTileAnimation* a : animations) {
    EXPECT_EQ(a->nSpeed, ANIM_DEFAULT_SPEED);
    EXPECT_EQ(a->nPosition, 0);
    EXPECT_EQ(Visible(a), std::vector<i32>{0});
    for (i32 f = 0; f < a->nFrames; ++f) {
      ASSERT_NE(a->ppFrames[f], nullptr);
      // Frames are ordered by the rarity column of kTiles, so frame f must be the tile of rarity
      // f.
      EXPECT_EQ(VqCMPTileGetRarity(a->ppFrames[f]->ptTile), static_cast<u32>(f));
      // Tile positions count from the room's own corner: the room starts at column 40, yet its
      // first cell is 0.
      EXPECT_EQ(a->ppFrames[f]->nX, 0);
    }
  }
  // The floor's frame 0 is the tile the room built first.
  const DrlgTileAnimation* floor = animations[0]->ppFrames[0]->nOrientation == 0 ? animations[0] : animations[1];
  EXPECT_EQ(floor->nFrames, 3);
  // Comparing addresses shows that the animation points into the room's floor array and does not
  // hold a copy.
  EXPECT_EQ(floor->ppFrames[0], &t->ptFloorTiles[0]);
}

TEST_F(RoomAnimBuild, AMissingFrameIsFatal) {
  // EXPECT_EXIT runs the block in a child process and matches the pattern against its stderr, so
  // the fatal message has to be echoed there. The parentheses are escaped because the pattern is a
  // regular expression.
  vqtest::DyingChild child;
  EXPECT_EXIT(
      {
        HandRooms world;
        HandRooms::Build(world.Add(40, {Floor(3)}));
      },
      testing::ExitedWithCode(255), "animated tile \\(0, 3, 0\\) has no frame 1 of 2");
}

TEST_F(RoomAnimBuild, FramesTheCountDidNotForeseeStayWithinTheArrays) {
  HandRooms world;
  HandRooms::Room* r = world.Add(40, {Floor(1), Floor(1)});
  HandRooms::Build(r, false);
  const DrlgTiles* t = r->room.ptTiles;
  // The array is filled exactly to its end: frames were added only while space lasted.
  EXPECT_EQ(t->nFloors, t->nFloorCapacity);
  for (const DrlgTileAnimation* a : Animations(&r->room)) {
    EXPECT_EQ(a->ppFrames[1], nullptr);
    EXPECT_EQ(Visible(a), std::vector<i32>{0});
  }
  // AnimCountTiles raises this flag and was skipped here. AnimStepRoom leaves unflagged rooms
  // alone, so setting it makes the steps below really meet the null frames.
  r->room.dwFlags |= DRLGROOM_ANIMATED;
  for (int i = 0; i < 10; ++i) AnimStepRoom(&r->room);  // missing frames are passed over
}

using RoomAnimStep = RoomAnimKit;

TEST_F(RoomAnimStep, ThreeFramesAtTheDefaultSpeed) {
  HandRooms world;
  HandRooms::Room* r = world.Add(40, {Floor(1)});
  HandRooms::Build(r);
  const DrlgTileAnimation* a = Animations(&r->room).at(0);
  struct Step {
    i32 position, frame;
  };
  // Each step adds 80, and the frame is the position divided by 256: 240 is still frame 0, 320 is
  // frame 1, 560 is frame 2. Three frames span 768, so the tenth step reaches 800 and wraps to 32,
  // keeping the remainder instead of restarting at 0.
  const Step steps[] = {{80, 0}, {160, 0}, {240, 0}, {320, 1}, {400, 1}, {480, 1}, {560, 2}, {640, 2}, {720, 2}, {32, 0}};
  for (const Step& s : steps) {
    AnimStepRoom(&r->room);
    EXPECT_EQ(a->nPosition, s.position);
    EXPECT_EQ(Visible(a), std::vector<i32>{s.frame}) << s.position;
  }
}

TEST_F(RoomAnimStep, OneFrameNeverHidesAndRoomsWithoutTheFlagStandStill) {
  HandRooms world;
  HandRooms::Room* one = world.Add(40, {Floor(2)});
  HandRooms::Build(one);
  const DrlgTileAnimation* a = Animations(&one->room).at(0);
  EXPECT_EQ(a->nFrames, 1);
  // Seven steps of 80 add up to 560, which passes the end of a single 256-wide frame twice, so
  // wrapping back onto the same frame is covered too.
  for (int i = 0; i < 7; ++i) {
    AnimStepRoom(&one->room);
    EXPECT_EQ(a->nPosition >> 8, 0);
    EXPECT_EQ(Visible(a), std::vector<i32>{0});
  }
  HandRooms::Room* still = world.Add(50, {Floor(1)});
  HandRooms::Build(still);
  // The room is built normally first, so it does own an animation; only the missing flag keeps its
  // position at 0.
  still->room.dwFlags &= ~static_cast<u32>(DRLGROOM_ANIMATED);
  AnimStepRoom(&still->room);
  EXPECT_EQ(Animations(&still->room).at(0)->nPosition, 0);
}

TEST_F(RoomAnimStep, ThePhaseCarriesIntoTheRoomsAroundTheNewRoom) {
  HandRooms world;
  HandRooms::Room* old = world.Add(40, {Floor(1)});
  HandRooms::Room* next = world.Add(41, {Floor(1), Floor(1)});
  HandRooms::Room* bare = world.Add(43, {Floor(0)});
  // All rooms need their animations before the sync, which only changes animations that already
  // exist.
  for (HandRooms::Room* r : {old, next, bare}) HandRooms::Build(r);
  world.Nearby();
  for (int i = 0; i < 4; ++i) AnimStepRoom(&old->room);  // position 320: frame 1
  AnimSyncRooms(&old->room, &next->room);
  for (const HandRooms::Room* r : {old, next})
    for (const DrlgTileAnimation* a : Animations(&r->room)) {
      EXPECT_EQ(a->nPosition, 320);
      EXPECT_EQ(Visible(a), std::vector<i32>{1});  // the frame on show moved with it
    }
  // From nowhere, or from rooms without animations, the phase is 0.
  bare->room.ppNearby[0] = &bare->room;
  // Cuts the list down to the bare room itself. Otherwise the sync could find the phase of 320 in
  // the other rooms near it. The array stays the same one, so the destructor still frees it.
  bare->room.nNearby = 1;
  AnimSyncRooms(&bare->room, &next->room);
  for (const DrlgTileAnimation* a : Animations(&next->room)) EXPECT_EQ(Visible(a), std::vector<i32>{0});
  // Moves the old room off 0 again, so that the sync from null has a phase to clear. The old room
  // is then reached as a neighbour of the new one.
  AnimStepRoom(&old->room);
  AnimSyncRooms(nullptr, &next->room);
  for (const DrlgTileAnimation* a : Animations(&old->room)) {
    EXPECT_EQ(a->nPosition, 0);
  }
  // A null new room is accepted; the check is just that the call returns.
  AnimSyncRooms(&old->room, nullptr);
}

// The kit's house: one frame of each animation on show, stepped through the
// game rooms; an old room outside the act's chain carries no phase.
TEST_F(RoomAnimStep, TheHouseStepsThroughItsGameRooms) {
  WorldAct* act = ActCreate(0, 1234, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(0), nullptr, nullptr);
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), 38);
  DrlgBuildLevel(level);
  std::vector<GameRoom*> games;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) games.push_back(DrlgActivateRoom(r));
  ASSERT_EQ(games.size(), 4u);
  // Ten steps end at 32, as 800 wraps at 768. Every three-frame animation in the level is checked
  // for that value, so this one call must step all four rooms, each once per call.
  for (int i = 0; i < 10; ++i) DungeonAnimateNearbyRooms(games[0]);
  // A null room steps nothing: one more step would leave 112 instead of 32.
  DungeonAnimateNearbyRooms(nullptr);
  i32 three = 0;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    for (const DrlgTileAnimation* a : Animations(r)) {
      EXPECT_EQ(Visible(a).size(), 1u);
      if (a->nFrames == 3) {
        ++three;
        EXPECT_EQ(a->nPosition, 32);
      }
    }
  EXPECT_EQ(three, 49);  // the house's floor off the rooms' borders
  GameRoom stranger{};
  // The positions stood at 32, so finding 0 in every room shows that the sync writes the missing
  // phase as 0 and reaches the whole level from games[1].
  DungeonSyncRoomAnimations(act, &stranger, games[1]);
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    for (const DrlgTileAnimation* a : Animations(r)) {
      EXPECT_EQ(a->nPosition, 0);
    }
  ActFree(act);
}

}  // namespace
