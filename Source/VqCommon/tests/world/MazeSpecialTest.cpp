// Maze special rooms and fixed layouts over the kit's maze levels: specials
// with consecutive rotations, specials attached where no dead end waits, the
// tomb's rotation from its entrance, the arms layout's files, the cross
// layout, the joins of levels 28 and 107 to their neighbours, and growth
// that asks more rooms than the level holds or finds no room to grow from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldDeath.h"
#include "WorldKit.h"

namespace {

const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

i32 MaskOf(const DrlgRoom* room) {
  i32 mask = 0;
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext) {
    static constexpr i32 kBits[4] = {1, 8, 2, 4};
    if (e->nKind == DRLGEXIT_ROOM && e->nDirection >= 0 && e->nDirection < 4) mask |= kBits[e->nDirection];
  }
  return mask;
}

std::vector<const DrlgRoom*> Rooms(const DrlgLevel* level) {
  std::vector<const DrlgRoom*> out;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) out.push_back(r);
  return out;
}

const DrlgRoom* WithDef(const DrlgLevel* level, i32 def) {
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    if (PresetGetRoomDefId(r) == def) return r;
  return nullptr;
}

class MazeSpecialKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(kLogEcho);
    OpenKit(true);
  }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override { Drop(); }
  void Drop() {
    if (m_act) ActFree(m_act);
    m_act = nullptr;
  }
  // The level built in a fresh server act of its own act and the seed.
  DrlgLevel* Build(i32 levelId, u32 seed) {
    Drop();
    const u8 actNo = static_cast<u8>(DungeonGetActFromLevelId(levelId));
    m_act = ActCreate(actNo, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(actNo), nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), levelId);
    DrlgBuildLevel(level);
    return level;
  }
  // Level 18 of a fresh act emptied, and a maze room of its size made for it;
  // the room is not yet in the level.
  DrlgRoom* BareLevelRoom(DrlgLevel** level) {
    Build(9, 5);
    Drlg* drlg = ActGetDrlg(m_act);
    *level = DrlgGetLevel(drlg, 18);
    DrlgFreeLevelContents(drlg->ptMemPool, *level, 1);
    DrlgRoom* room = DrlgRoomCreate(*level, PRESET_ROOM_KIND);
    MazeRoomSetSize(room);
    return room;
  }
  WorldAct* m_act = nullptr;
};

using MazeSpecialSteps = MazeSpecialKit;

TEST_F(MazeSpecialSteps, LevelNinesSpecialsTakeConsecutiveRotations) {
  // T3a, then T3c and T3d with the rotation advanced after each.
  const i32 t3a[4] = {86, 84, 85, 83}, t3c[4] = {94, 92, 93, 91}, t3d[4] = {102, 100, 101, 99};
  const i32 maskOf[4] = {8, 2, 4, 1};  // the dead end each row turns, by rotation
  std::set<i32> rotations;
  for (u32 seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(9, seed);
    i32 r = -1;
    for (i32 k = 0; k < 4; ++k)
      if (WithDef(level, t3a[k])) r = k;
    ASSERT_GE(r, 0);
    rotations.insert(r);
    const i32 ids[3] = {t3a[r], t3c[(r + 1) & 3], t3d[(r + 2) & 3]};
    for (i32 i = 0; i < 3; ++i) {
      const DrlgRoom* special = WithDef(level, ids[i]);
      ASSERT_NE(special, nullptr) << ids[i];
      // A special is a dead end of its row's orientation, whether it turned
      // one or was attached as one.
      EXPECT_EQ(MaskOf(special), maskOf[(r + i) & 3]) << ids[i];
    }
    for (const DrlgRoom* room : Rooms(level)) {
      const i32 def = PresetGetRoomDefId(room);
      if (def >= 83 && def <= 102) {
        EXPECT_TRUE(def == ids[0] || def == ids[1] || def == ids[2]) << def;
      }
    }
  }
  EXPECT_EQ(rotations.size(), 4u);
}

TEST_F(MazeSpecialSteps, WithoutADeadEndTheSpecialIsAttachedAsOne) {
  // A bare maze level: a 2 x 2 ring has only corners.
  DrlgLevel* level = nullptr;
  DrlgRoom* centre = BareLevelRoom(&level);
  MazeRoomSetFile(centre, -1);
  centre->nTileX = level->nTileX + 40;
  centre->nTileY = level->nTileY + 40;
  DrlgLevelAddRoom(level, centre);
  MazeBuildRing(level, 2);
  ASSERT_EQ(level->nRooms, 4);
  i32 rotation = 3;
  MazePlaceSpecial(MazeSpecialRow{116, 142, -1, 3}, level, &rotation);
  EXPECT_EQ(rotation, 0);
  ASSERT_EQ(level->nRooms, 5);
  const DrlgRoom* special = WithDef(level, 142);
  ASSERT_NE(special, nullptr);
  EXPECT_FALSE(MazeRoomIsFree(special));
  EXPECT_EQ(MaskOf(special), 8);  // its one exit faces north, to the room it hangs from
  // The first free room (list order) that had room to the south took it.
  const DrlgRoom* parent = static_cast<const DrlgRoom*>(special->ptExits->ptOther);
  EXPECT_EQ(parent->nTileY + parent->nTileHeight, special->nTileY);
  // No room takes a special when every room is fixed: nothing, no fault.
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) MazeRoomSetChoice(r, PresetGetRoomDefId(r), -1, 0);
  MazePlaceSpecial(MazeSpecialRow{116, 150, -1, 3}, level, nullptr);
  EXPECT_EQ(level->nRooms, 5);
  DrlgFreeLevelContents(ActGetDrlg(m_act)->ptMemPool, level, 1);
}

TEST_F(MazeSpecialSteps, TheTombsRotationComesFromItsEntrance) {
  const std::map<i32, i32> rotationOf = {{446, 0}, {445, 1}, {447, 2}, {444, 3}};
  const i32 t17c[4] = {475, 473, 474, 472}, t17g[4] = {463, 461, 462, 460}, t17h[4] = {471, 469, 470, 468};
  std::set<i32> entrances;
  // The entrance's side is two low bits of the level seed: rarely some sides.
  for (u32 seed = 0; seed < 400 && entrances.size() < 4; ++seed) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(66, seed);
    const Drlg* drlg = ActGetDrlg(m_act);
    i32 r = -1;
    for (const auto& [id, rot] : rotationOf)
      if (WithDef(level, id)) {
        r = rot;
        entrances.insert(id);
      }
    ASSERT_GE(r, 0);
    if (drlg->eTombLevelId == 66) {
      EXPECT_NE(WithDef(level, t17g[r]), nullptr);
    } else {
      EXPECT_NE(WithDef(level, t17c[r]), nullptr);
      if (drlg->eTombLevelId2 == 66) {
        EXPECT_NE(WithDef(level, t17h[(r + 1) & 3]), nullptr);
      }
    }
  }
  EXPECT_EQ(entrances.size(), 4u);
}

TEST_F(MazeSpecialSteps, ATombWithoutItsEntranceIsFatal) {
  DrlgLevel* level = Build(66, 1);
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    if (PresetGetRoomDefId(r) >= 444 && PresetGetRoomDefId(r) <= 447) MazeRoomSetChoice(r, 414, -1, 0);
  vqtest::DyingChild child;
  EXPECT_EXIT(sPlaceTombStuff(level), testing::ExitedWithCode(255), "Maze level 66: no tomb entrance");
}

using MazeSpecialLayouts = MazeSpecialKit;

TEST_F(MazeSpecialLayouts, ArmsRoomsTakeTheirArmsFileAndTheCentreTheFifth) {
  for (u32 seed : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(74, seed);
    // Four arms of 15 rooms, the centre and the special when it was attached.
    EXPECT_TRUE(level->nRooms == 61 || level->nRooms == 62) << level->nRooms;
    // The centre stands in the middle of the arms (the special aside).
    i32 minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (const DrlgRoom* r : Rooms(level))
      if (PresetGetRoomDefId(r) <= 524) {
        minX = std::min(minX, r->nTileX), minY = std::min(minY, r->nTileY);
        maxX = std::max(maxX, r->nTileX + r->nTileWidth), maxY = std::max(maxY, r->nTileY + r->nTileHeight);
      }
    const i32 cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    std::map<i32, i32> files;
    i32 centres = 0;
    for (const DrlgRoom* r : Rooms(level)) {
      i32 def = 0, file = 0;
      PresetGetRoomDefAndFile(r, &def, &file);
      const bool centre = DrlgRectContains(DrlgRoomGetRect(r), cx, cy);
      if (centre) {
        ++centres;
        EXPECT_EQ(file, 4);
      }
      if (def >= 510 && def <= 524 && !centre) ++files[file];
    }
    EXPECT_EQ(centres, 1);
    // The recorded slots of an arm share its file: 13 of its 15 rooms, one
    // fewer where the special turned one.
    for (i32 f = 0; f < 4; ++f) {
      EXPECT_GE(files[f], 12) << f;
    }
  }
}

TEST_F(MazeSpecialLayouts, TheCrossTakesARowPairAndFillersAroundIt) {
  const std::set<std::set<i32>> pairs = {{1054, 1053}, {1055, 1056}};
  for (u32 seed : {0u, 1u, 5u}) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(132, seed);
    std::set<i32> fixed;
    i32 fillers = 0;
    for (const DrlgRoom* r : Rooms(level)) {
      const i32 def = PresetGetRoomDefId(r);
      if (def >= 1053 && def <= 1056) fixed.insert(def);
      fillers += def == MAZE_FILLER_DEF;
    }
    EXPECT_TRUE(pairs.count(fixed)) << testing::PrintToString(fixed);
    EXPECT_GT(fillers, 0);
    // Rooms of 24 x 24 tiles are cut into rooms of 8 x 8.
    for (const DrlgRoom* r : Rooms(level)) {
      EXPECT_EQ(r->nTileWidth, 8);
    }
  }
}

TEST_F(MazeSpecialLayouts, LevelTwentyEightJoinsTheGatehouseOnTheSideItsFileNames) {
  std::set<i32> sides;
  for (u32 seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(28, seed);
    const DrlgLevel* gate = DrlgFindLevel(ActGetDrlg(m_act), 27);
    ASSERT_NE(gate, nullptr);
    const i32 o = PresetGetLevelData(gate)->nFileIndex;
    sides.insert(o);
    const DrlgRoom* joint = WithDef(level, 167);
    ASSERT_NE(joint, nullptr);
    i32 file = -1;
    PresetGetRoomDefAndFile(joint, nullptr, &file);
    EXPECT_EQ(file, o);
    if (o == 0) {
      EXPECT_EQ(joint->nTileX + joint->nTileWidth, gate->nTileX);
    }
    if (o == 1) {
      EXPECT_EQ(joint->nTileY + joint->nTileHeight, gate->nTileY);
      // Below the lowest room it hung from; only the specials come later.
      for (const DrlgRoom* r : Rooms(level))
        if (PresetGetRoomDefId(r) < 198) {
          EXPECT_LE(r->nTileY, joint->nTileY);
        }
    }
    if (o == 2) {
      EXPECT_EQ(joint->nTileX, gate->nTileX + gate->nTileWidth);
    }
    // The level's rectangle is the box of its rooms.
    i32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    DrlgLevelGetRoomBounds(level, &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(DrlgLevelGetRect(level).nX, minX);
    EXPECT_EQ(DrlgLevelGetRect(level).nWidth, maxX - minX);
    EXPECT_EQ(DrlgLevelGetRect(level).nHeight, maxY - minY);
  }
  EXPECT_EQ(sides.size(), 3u);
}

TEST_F(MazeSpecialLayouts, LevelOneHundredSevenHangsBelowItsNeighbour) {
  for (u32 seed : {0u, 3u}) {
    SCOPED_TRACE(seed);
    const DrlgLevel* level = Build(107, seed);
    const DrlgLevel* mesa = DrlgFindLevel(ActGetDrlg(m_act), 108);
    ASSERT_NE(mesa, nullptr);
    // The joint is the topmost of the two rooms of 856 above 855.
    const DrlgRoom* top = nullptr;
    for (const DrlgRoom* r : Rooms(level))
      if (PresetGetRoomDefId(r) == 856 && (!top || r->nTileY < top->nTileY)) top = r;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->nTileY, mesa->nTileY + mesa->nTileHeight);
    for (const DrlgRoom* r : Rooms(level)) {
      EXPECT_GE(r->nTileY, top->nTileY);
    }
    EXPECT_NE(WithDef(level, 852), nullptr);
    EXPECT_NE(WithDef(level, 855), nullptr);
    EXPECT_TRUE(WithDef(level, 853) || WithDef(level, 854));
    EXPECT_NE(WithDef(level, MAZE_FILLER_DEF), nullptr);
  }
}

using MazeSpecialGrowth = MazeSpecialKit;

TEST_F(MazeSpecialGrowth, MoreRoomsThanTheLevelHoldsStopAtItsSizeAndSayWhy) {
  LvlMazeRecord* record = DataTablesGetLvlMazeRecord(21);
  const LvlMazeRecord saved = *record;
  for (i32& n : record->nRooms) n = 20000;
  // A grid of 12 x 12 rooms: grown at random, the rooms keep within the
  // level's size, so its rooms end inside it.
  testing::internal::CaptureStderr();
  const DrlgLevel* level = Build(21, 7);
  const std::string log = testing::internal::GetCapturedStderr();
  *record = saved;
  EXPECT_GT(level->nRooms, 100);
  EXPECT_LE(level->nRooms, 144);
  for (const DrlgRoom* r : Rooms(level)) {
    EXPECT_TRUE(r->nTileX >= level->nTileX && r->nTileY >= level->nTileY &&
                r->nTileX + r->nTileWidth <= level->nTileX + level->nTileWidth &&
                r->nTileY + r->nTileHeight <= level->nTileY + level->nTileHeight);
  }
  EXPECT_NE(log.find("Maze level 21: 20000 rooms asked, the level holds 144; growing to 144"), std::string::npos)
      << log;
}

TEST_F(MazeSpecialGrowth, NoRoomToGrowFromEndsTheGrowthWithALine) {
  DrlgLevel* level = nullptr;
  DrlgRoom* centre = BareLevelRoom(&level);
  MazeRoomSetChoice(centre, 124, -1, 0);  // fixed: never grown from
  DrlgLevelAddRoom(level, centre);
  testing::internal::CaptureStderr();
  MazeGrow(level);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(level->nRooms, 1);
  EXPECT_NE(log.find("Maze level 18: growth stopped at 1 of 8 rooms asked after 512 tries"), std::string::npos)
      << log;
  DrlgFreeLevelContents(ActGetDrlg(m_act)->ptMemPool, level, 1);
}

}  // namespace
