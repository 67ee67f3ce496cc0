/*
 * Builds maze level 21 from many seeds and checks the result as a graph of rooms: placement,
 * two-way exits, chamber ids and reachability. The fixture holds one act at a time; a test makes
 * it with Act, gets the level through Maze or empties it to lay rooms by hand, and hands it to
 * CheckMaze or turns it into sorted keys. Hand-laid levels go through the growth, placement and
 * file-picking calls one by one. Tests that write to a table record save the old value first and
 * put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "WorldKit.h"

namespace {

constexpr i32 kMazeLevel = 21;

// Direction d becomes a bit through kBits, which is not 1 << d: west 0 gives 1, north 1 gives 8,
// east 2 gives 2, south 3 gives 4. Exits north and south make 8 + 4 = 12. Two exits on one side
// still set one bit, and directions from 4 up are left out.
i32 MaskOf(const DrlgRoom* room) {
  i32 mask = 0;
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext) {
    static constexpr i32 kBits[4] = {1, 8, 2, 4};
    if (e->nDirection >= 0 && e->nDirection < 4) mask |= kBits[e->nDirection];
  }
  return mask;
}

// Looks only at the room's preset unit list as it stands, so a stairs room has to be activated
// before this can answer true.
bool HoldsStairs(const DrlgRoom* room) {
  for (const PresetUnit* u = room->ptPresetUnits; u; u = u->ptNext)
    if (u->nUnitType == 5 && u->nClassId == 2 && u->nMode == 0 && u->nX == 22 && u->nY == 22) return true;
  return false;
}

// Rooms by (y, x) with their choice and exits, for comparing builds.
using RoomKey = std::tuple<i32, i32, i32, i32, i32, i32, i32>;
// Sorting removes the order of the room list from the comparison. The keys are plain values, so
// they stay usable after the level or its act is freed.
std::vector<RoomKey> KeysOf(const DrlgLevel* level) {
  std::vector<RoomKey> out;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    i32 def = -1, file = -1;
    PresetGetRoomDefAndFile(r, &def, &file);
    out.emplace_back(r->nTileY, r->nTileX, r->nTileWidth, r->nTileHeight, def, file, MaskOf(r));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The kit is opened once for the whole suite, so a table row changed by one test stays changed for
// the next unless it is put back. The act belongs to a single test.
class MazeBuilderKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  // Runs after a failed ASSERT too, so a test that returns early still gives up its act.
  void TearDown() override {
    if (m_act) ActFree(m_act);
    m_act = nullptr;
  }
  // Frees the act before it, so a Drlg, level or room pointer from an earlier call must not be
  // used afterwards. A non-zero client passes 0 in place of the town level id.
  Drlg* Act(u32 seed, u32 client = 0) {
    if (m_act) ActFree(m_act);
    m_act = ActCreate(0, seed, client, nullptr, 0, nullptr, client ? 0 : DungeonGetTownLevelId(0), nullptr, nullptr);
    return ActGetDrlg(m_act);
  }
  DrlgLevel* Maze(Drlg* drlg) {
    DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
    // A level that already has rooms is left as it is; building happens only on an empty one.
    if (!level->ptRoomFirst) DrlgBuildLevel(level);
    return level;
  }

  // Every property a built level 21 must have; answers the stairs rooms.
  static i32 CheckMaze(const DrlgLevel* level) {
    EXPECT_EQ(level->nDrlgType, MAZE_DRLG_TYPE);
    EXPECT_EQ(level->nRooms, 10);
    const DrlgRect bounds = DrlgLevelGetRect(level);
    EXPECT_EQ(std::tie(bounds.nX, bounds.nY, bounds.nWidth, bounds.nHeight), std::make_tuple(200, 40, 96, 96));
    std::vector<const DrlgRoom*> rooms;
    for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) rooms.push_back(r);
    EXPECT_EQ(static_cast<i32>(rooms.size()), level->nRooms);
    i32 stairs = 0;
    for (const DrlgRoom* r : rooms) {
      SCOPED_TRACE(testing::Message() << "room " << r->nTileX << "," << r->nTileY);
      EXPECT_EQ(r->nTileWidth, 8);
      EXPECT_EQ(r->nTileHeight, 8);
      // The bounds are 96 tiles each way from 200,40, so the far edges are 296 and 136, and a room
      // of 8 may start at 288,128 at the latest.
      EXPECT_GE(r->nTileX, 200);
      EXPECT_GE(r->nTileY, 40);
      EXPECT_LE(r->nTileX + 8, 296);
      EXPECT_LE(r->nTileY + 8, 136);
      for (const DrlgRoom* o : rooms)
        if (o != r) {
          EXPECT_TRUE(DrlgRectsApart(DrlgRoomGetRect(r), DrlgRoomGetRect(o), 0));
        }
      for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext) {
        EXPECT_EQ(e->nKind, DRLGEXIT_ROOM);
        const auto* other = static_cast<const DrlgRoom*>(e->ptOther);
        EXPECT_NE(std::find(rooms.begin(), rooms.end(), other), rooms.end());
        EXPECT_EQ(DrlgRectsSharedEdge(DrlgRoomGetRect(r), DrlgRoomGetRect(other)), e->nDirection);
        // Each exit needs a partner in the other room facing the opposite way, (d + 2) & 3: an
        // exit south, 3, is answered by one north, 1.
        bool back = false;
        for (const DrlgRoomExit* b = other->ptExits; b; b = b->ptNext)
          back |= b->ptOther == r && b->nDirection == ((e->nDirection + 2) & 3);
        EXPECT_TRUE(back);
      }
      const i32 def = PresetGetRoomDefId(r);
      const i32 mask = MaskOf(r);
      // The stairs chambers are the second variants; their tile unit comes
      // with the room's activation.
      if (def > 182) {
        ++stairs;
        // Plain chambers run from 167 + 0 to 167 + 15 = 182 and stairs chambers start above that.
        // A dead end facing north, mask 8, is 175 when plain and 190 with stairs.
        EXPECT_EQ(def, 182 + mask);
        DrlgActivateRoom(const_cast<DrlgRoom*>(r));
        EXPECT_TRUE(HoldsStairs(r));
      } else {
        EXPECT_EQ(def, 167 + mask);
      }
    }
    EXPECT_GE(stairs, 1);
    EXPECT_LE(stairs, 3);
    // All reached through exits from the first.
    std::set<const DrlgRoom*> seen{rooms.front()};
    std::deque<const DrlgRoom*> todo{rooms.front()};
    while (!todo.empty()) {
      const DrlgRoom* r = todo.front();
      todo.pop_front();
      for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext)
        if (seen.insert(static_cast<const DrlgRoom*>(e->ptOther)).second)
          todo.push_back(static_cast<const DrlgRoom*>(e->ptOther));
    }
    EXPECT_EQ(seen.size(), rooms.size());
    return stairs;
  }

  WorldAct* m_act = nullptr;
};

TEST_F(MazeBuilderKit, SeedsGiveMazesThatFitAreJoinedAndUseTheirChambers) {
  for (u32 seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Drlg* drlg = Act(seed);
    CheckMaze(Maze(drlg));
    // Stops at the first bad seed, whose number is in the trace, instead of repeating similar
    // failures for the rest.
    if (HasFailure()) break;
  }
}

TEST_F(MazeBuilderKit, SameSeedSameMazeOnEitherSideAndAfterARebuild) {
  for (u32 seed : {1u, 1234u, 99u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Drlg* drlg = Act(seed);
    DrlgLevel* level = Maze(drlg);
    const std::vector<RoomKey> first = KeysOf(level);

    DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
    EXPECT_EQ(level->ptRoomFirst, nullptr);
    EXPECT_NE(MazeGetLevelRecord(level), nullptr);  // kept
    DrlgBuildLevel(level);
    EXPECT_EQ(KeysOf(level), first);

    // This frees the server act, so drlg and level are dead from here on; only the copied keys in
    // first are compared.
    Drlg* client = Act(seed, 1);
    EXPECT_EQ(KeysOf(Maze(client)), first);
  }
  // Another seed gives another maze.
  const std::vector<RoomKey> a = KeysOf(Maze(Act(1)));
  const std::vector<RoomKey> b = KeysOf(Maze(Act(2)));
  EXPECT_NE(a, b);
}

TEST_F(MazeBuilderKit, TheTownWarpLeadsToAStairsRoomAndBack) {
  for (u32 seed : {1234u, 7u, 42u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Drlg* drlg = Act(seed);
    DrlgLevel* town = DrlgFindLevel(drlg, 1);
    ASSERT_NE(town, nullptr);
    // The warp room is the town's third room of its top row.
    DrlgRoom* warpRoom = nullptr;
    for (DrlgRoom* r = town->ptRoomFirst; r; r = r->ptNext)
      if (r->nTileX == town->nTileX + 16 && r->nTileY == town->nTileY) warpRoom = r;
    ASSERT_NE(warpRoom, nullptr);
    // The warp room is made active before its warp links are read.
    DrlgChangeActiveRoom(nullptr, warpRoom);
    ASSERT_NE(warpRoom->ptWarpLinks, nullptr);
    ASSERT_NE(warpRoom->ptWarpLinks->ptWarp, nullptr);
    const i32 warpId = warpRoom->ptWarpLinks->ptWarp->nId;
    i32 backId = -1;
    // backId receives the warp that leads home from the far room and is the id used for the return
    // trip below.
    GameRoom* far = DrlgGetWarpDestination(warpRoom, warpId, &backId, nullptr);
    ASSERT_NE(far, nullptr);
    DrlgRoom* stairs = DungeonGetDrlgRoomUnchecked(far);
    ASSERT_NE(stairs, nullptr);
    EXPECT_EQ(DrlgRoomGetLevelId(stairs), kMazeLevel);
    EXPECT_TRUE(HoldsStairs(stairs));
    // This test never builds level 21 itself, so the full check covers a maze reached through the
    // warp.
    CheckMaze(stairs->ptDrlgLevel);

    DrlgChangeActiveRoom(warpRoom, stairs);
    GameRoom* home = DrlgGetWarpDestination(stairs, backId, nullptr, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(DungeonGetDrlgRoomUnchecked(home), warpRoom);
    DrlgChangeActiveRoom(stairs, nullptr);
  }
}

// A level of the maze type on the kit's chambers, grown by hand.
TEST_F(MazeBuilderKit, ChambersFollowExitsAndVariantsConvertAFewRooms) {
  Drlg* drlg = Act(5);
  DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  ASSERT_NE(MazeGetLevelRecord(level), nullptr);

  struct Case {
    i32 mask;
    i32 id;
  };
  // The id is 167 plus the exit mask: 8 gives 175 and 6 gives 173.
  for (const Case& c : {Case{0, 167}, Case{8, 175}, Case{1, 168}, Case{15, 182}, Case{6, 173}})
    EXPECT_EQ(MazeChamberId(level, c.mask), c.id) << c.mask;

  // A dead end with its one neighbour north, the centre with neighbours on
  // every side.
  DrlgRoom* centre = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  MazeRoomSetSize(centre);
  centre->nTileX = 240;
  centre->nTileY = 80;
  DrlgLevelAddRoom(level, centre);
  std::vector<DrlgRoom*> sides;
  // The index in sides is the direction from the centre, so sides[0] is west, sides[1] north and
  // sides[2] east. Each has one exit, back to the centre.
  for (i32 d = 0; d < 4; ++d) {
    DrlgRoom* r = DrlgRoomCreate(level, PRESET_ROOM_KIND);
    MazeRoomSetSize(r);
    ASSERT_TRUE(MazePlaceRoom(d, centre, r));
    DrlgRoomLink(centre, r, d);
    DrlgLevelAddRoom(level, r);
    sides.push_back(r);
  }
  // Occupied: direction 0 again does not fit; a corner does.
  DrlgRoom* trial = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  MazeRoomSetSize(trial);
  EXPECT_FALSE(MazePlaceRoom(0, centre, trial));
  EXPECT_TRUE(MazePlaceRoom(4, centre, trial));
  // The trial room was never added to the level, so it is freed by hand.
  DrlgRoomFree(trial);

  // A trial attach changes nothing but the seed.
  const i32 rooms = level->nRooms;
  const u32 seedBefore = SeedGetLow(&level->tSeed);
  EXPECT_EQ(MazeCanAttach(0, centre), 0u);  // has an exit there
  EXPECT_EQ(MazeCanAttach(1, sides[1]), 1u);
  EXPECT_EQ(level->nRooms, rooms);
  EXPECT_NE(SeedGetLow(&level->tSeed), seedBefore);
  // The single exit is the link to the centre; a trial room left attached would show up as a
  // second.
  EXPECT_EQ(sides[1]->ptExits->ptNext, nullptr);

  // Corner neighbours (west and north rooms) never merge, even at 1000.
  auto* record = const_cast<LvlMazeRecord*>(MazeGetLevelRecord(level));
  const i32 merge = record->nMerge;
  record->nMerge = 1000;
  // With the centre at 240,80 the west room is at 232,80 and the north room at 240,72: they meet
  // only in the point 240,80 and share no edge.
  MazeMergeNeighbours(sides[0]);
  EXPECT_EQ(sides[0]->ptExits->ptNext, nullptr);
  record->nMerge = merge;

  // Fixed rooms keep their choice and are not grown from.
  MazeRoomSetChoice(sides[2], 500, 1, 0);
  EXPECT_EQ(MazeRoomIsFree(sides[2]), 0u);
  EXPECT_EQ(MazeCanAttach(2, sides[2]), 0u);
  // The only room holding 500 is fixed, so there is none to replace and the answer is null.
  EXPECT_EQ(MazeReplaceChoice(level, 500, 501, -1, 1), nullptr);
  MazeRoomSetChoice(sides[2], 170, -1, 1);
  EXPECT_EQ(MazeRoomIsFree(sides[2]), 1u);

  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
}

TEST_F(MazeBuilderKit, GrowthWithOnlyFixedRoomsStops) {
  Drlg* drlg = Act(8);
  DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  DrlgRoom* centre = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  MazeRoomSetSize(centre);
  centre->nTileX = 240;
  centre->nTileY = 80;
  DrlgLevelAddRoom(level, centre);
  // The level's only room is fixed, which leaves growth nothing to start from.
  MazeRoomSetChoice(centre, 167, -1, 0);
  MazeGrow(level);  // returns rather than spinning
  EXPECT_EQ(level->nRooms, 1);
  // Freed, the same room grows to the target.
  MazeRoomSetChoice(centre, 167, -1, 1);
  MazeGrow(level);
  EXPECT_EQ(level->nRooms, 10);
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
}

TEST_F(MazeBuilderKit, ChamberFilesRotatePerLevelAndNoFilesTakesFileZero) {
  Drlg* drlg = Act(3);
  DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  LvlPrestRecord* row = DataTablesGetLvlPrestRecord(170);
  ASSERT_NE(row, nullptr);
  // The whole row is copied before the first change and written back at the end. The null check
  // above returns before anything has been altered.
  const LvlPrestRecord saved = *row;

  struct Case {
    i32 files;
    i32 defId;
    // -1 asks for a pick; another value is used as it is, so 4 comes back as 4 even though the row
    // has one file.
    i32 given;
    std::vector<i32> want;  // per successive pick; empty: the region keeps its own
  };
  const Case cases[] = {
      {0, 170, -1, {0, 0, 0}},
      {1, 170, -1, {0, 0, 0}},
      {1, 170, 4, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "files " << c.files << " given " << c.given);
    row->nFiles = c.files;
    for (i32 want : c.want) {
      PresetRegion* region = PresetCreateRegion(level, c.defId, DrlgRect{200, 40, 8, 8}, 1);
      MazePickPresetFile(level, c.given, region);
      EXPECT_EQ(region->nFileIndex, want);
    }
    DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  }
  // Three files cycle from a seeded start, one record per chamber.
  row->nFiles = 3;
  std::vector<i32> got;
  for (i32 i = 0; i < 6; ++i) {
    PresetRegion* region = PresetCreateRegion(level, 170, DrlgRect{200, 40, 8, 8}, 1);
    MazePickPresetFile(level, -1, region);
    got.push_back(region->nFileIndex);
  }
  // The first file depends on the seed, so only the steps are checked: a start at 1 gives 1, 2, 0,
  // 1, 2, 0.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], (got[i - 1] + 1) % 3);
  i32 records = 0;
  // Counted before the level is emptied. Six picks for the same chamber must share one record,
  // since that is what carries the rotation from pick to pick.
  for (auto* c = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices); c; c = c->ptNext) ++records;
  EXPECT_EQ(records, 1);
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  *row = saved;
}

}  // namespace
