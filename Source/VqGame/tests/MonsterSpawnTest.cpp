// Monster spawning, regions and room population: where the ring search may
// place a monster, what a test spawn leaves alone, the region's counts, class
// choice and limits, minions in formation and in order, group sizes, the
// population cells and the no-monsters switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "TableKeep.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterRolls.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

namespace {

using srvtest::Keep;

// Every test here works on one class, its two table rows and the middle of one town room, all
// chosen in SetUp. The tests edit the shared rows in place to force a case, so each edit sits
// behind a Keep that puts the row back when the test ends; without it the next test would start
// from changed data.
class MonsterSpawnKit : public srvtest::UnitKit {
 protected:
  // Enabled classes of alignment 0 with both rows, without minions.
  static std::vector<i32> KitClasses() {
    std::vector<i32> out;
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      // MONSTATS_FLAG_ENABLED is a bit number and must be shifted, unlike AI_FLAG_LEADER further
      // down, which is used as a mask.
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && row->nAlign == 0 &&
          DataTablesGetMonStats2Record(c))
        out.push_back(c);
    }
    return out;
  }
  void SetUp() override {
    UnitKit::SetUp();
    classes = KitClasses();
    // A fatal failure in SetUp keeps the test body from running, so an empty list never reaches
    // classes[0].
    ASSERT_GE(classes.size(), 1u);
    cls = classes[0];
    row = DataTablesGetMonStatsRecord(cls);
    row2 = DataTablesGetMonStats2Record(cls);
    ASSERT_TRUE(m_world->TownSquare(0, &x, &y, &room));
    // The room's middle, so every ring and formation of the tests fits in.
    RoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    // With 16 squares each way the middle has about 8 on every side, enough for the widest ring
    // searched below, 6 squares out.
    ASSERT_GE(c.nSizeGameX, 16);
    ASSERT_GE(c.nSizeGameY, 16);
    x = c.nGameX + c.nSizeGameX / 2;
    y = c.nGameY + c.nSizeGameY / 2;
  }
  MonsterRegion* Region() { return MonsterRegionOfRoom(m_game, room); }
  // The larger of the two axis distances, so all squares of a square ring share one value: offsets
  // (3, 1) and (-3, 3) both give 3.
  static i32 Chebyshev(Unit* u, i32 x, i32 y) {
    i32 ux = 0, uy = 0;
    UnitGetCoords(u, &ux, &uy);
    return std::max(std::abs(ux - x), std::abs(uy - y));
  }

  std::vector<i32> classes;
  i32 cls = -1;
  MonStatsRecord* row = nullptr;
  MonStats2Record* row2 = nullptr;
  i32 x = 0, y = 0;
  GameRoom* room = nullptr;
};

using MonsterSpawn = MonsterSpawnKit;

// Radius -1 takes the given square itself, 0 finds no spot, and from 1 up ring k lies 3 * k
// squares out: radius 2 may answer with 3 or 6.
TEST_F(MonsterSpawn, TheRadiusNamesTheRingsSearched) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;  // every square passes the collision test
  Keep<MonStatsRecord> keep(row);
  // 0xFFFF stands for no minion class, so each call adds just the one monster.
  row->wMinion[0] = row->wMinion[1] = 0xFFFF;
  struct Case {
    i32 radius;
    std::set<i32> distances;  // empty: no spot
  } cases[] = {{-1, {0}}, {0, {}}, {1, {3}}, {2, {3, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    // The distance is checked as a member of the set because radius 2 may use either ring.
    // Monsters of earlier rounds stay in the room, but with spawn column 3 the collision mask is 0
    // and they do not block.
    for (i32 n = 0; n < 6; ++n) {
      Unit* u = MonsterSpawnAt(m_game, room, x, y, cls, 1, c.radius, 0);
      if (c.distances.empty()) {
        EXPECT_EQ(u, nullptr);
        continue;
      }
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(c.distances.count(Chebyshev(u, x, y)), 1u) << Chebyshev(u, x, y);
    }
  }
}

TEST_F(MonsterSpawn, ATestSpawnMakesNothingAndCountsNothing) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  MonsterRegion* r = Region();
  ASSERT_NE(r, nullptr);
  const i32 living = r->nLiving;
  for (i32 radius : {-1, 1, 2}) {
    // A successful test returns the marker MONSTER_SPAWN_FITS in place of a unit, so the result
    // may be compared but not dereferenced.
    EXPECT_EQ(MonsterSpawnAt(m_game, room, x, y, cls, 1, radius, MONSTER_SPAWN_TEST), MONSTER_SPAWN_FITS);
    EXPECT_EQ(r->nLiving, living);
  }
  // Radius 0 searches no ring, so the test answers null just as the real spawn does.
  EXPECT_EQ(MonsterSpawnAt(m_game, room, x, y, cls, 1, 0, MONSTER_SPAWN_TEST), nullptr);
}

// A monster joins the region's nLiving only if neither the spawn flag nor its row's NEVERCOUNT bit
// forbids it; either one alone is enough to leave it out.
TEST_F(MonsterSpawn, CountingFollowsTheFlagAndNeverCount) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  Keep<MonStatsRecord> keep(row);
  row->wMinion[0] = row->wMinion[1] = 0xFFFF;
  row->nAlign = 0;
  struct Case {
    bool neverCount;
    u16 flags;
    i32 added;
  } cases[] = {{false, 0, 1}, {false, MONSTER_SPAWN_NOT_COUNTED, 0}, {true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.neverCount);
    row->dwFlags = c.neverCount ? row->dwFlags | (1u << MONSTATS_FLAG_NEVERCOUNT)
                                : row->dwFlags & ~(1u << MONSTATS_FLAG_NEVERCOUNT);
    // Read anew each round, since the monster counted in the first case is still alive in the
    // next.
    const i32 before = Region()->nLiving;
    Unit* u = MonsterSpawnAt(m_game, room, x, y, cls, 1, 1, c.flags);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Region()->nLiving - before, c.added);
    // Data flag 0x2 is the mirror of the count: set on a monster left out, clear on one that was
    // added. Code that lowers the count later can tell the two apart by it.
    EXPECT_EQ(MonsterTestDataFlag(u, 0x2), c.added ? 0 : 1);
  }
}

TEST_F(MonsterSpawn, FamilyFormationPlacesEveryMinionApart) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  Keep<MonStatsRecord> keep(row);
  // The base id chooses the family's formation; the class itself stays cls, which is also its own
  // minion here.
  row->wBaseId = 261;
  row->wMinion[0] = static_cast<u16>(cls);
  row->wMinion[1] = 0xFFFF;
  // Equal minimum and maximum take the roll out of the party size, so exactly four followers can
  // be expected.
  row->nPartyMin = row->nPartyMax = 4;
  for (u16 flags : {u16{0}, u16{MONSTER_SPAWN_FORMATION_0}}) {
    SCOPED_TRACE(flags);
    Unit* leader = MonsterSpawnExact(m_game, room, x, y, cls, 1, flags);
    ASSERT_NE(leader, nullptr);
    u32 ids[8];
    ASSERT_EQ(AiGeneralGetFollowers(leader, ids, 8), 4);
    // Two minions on one square would collapse into one entry, so a size of 4 proves that all
    // stand apart.
    std::set<std::pair<i32, i32>> squares;
    for (u32 id : std::vector<u32>(ids, ids + 4)) {
      Unit* m = SUnitFindUnit(m_game, UNIT_MONSTER, id);
      ASSERT_NE(m, nullptr);
      i32 mx = 0, my = 0;
      UnitGetCoords(m, &mx, &my);
      squares.insert({mx, my});
      EXPECT_LE(Chebyshev(m, x, y), 4);
    }
    EXPECT_EQ(squares.size(), 4u);
    MonsterAiControl* c = AiGeneralGetControl(leader);
    // A leader is recorded as its own owner, while its minions carry the leader's id.
    EXPECT_EQ(c->dwOwnerId, leader->dwUnitId);
    EXPECT_TRUE(c->dwFlags & AI_FLAG_LEADER);
  }
}

TEST_F(MonsterSpawn, ABossTakesItsTwoMinionClassesInTurn) {
  // Three classes are needed: the first is the boss, the second and third are its minions.
  ASSERT_GE(classes.size(), 3u);
  const i32 a = classes[1], b = classes[2];
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  Keep<MonStats2Record> keepA(DataTablesGetMonStats2Record(a)), keepB(DataTablesGetMonStats2Record(b));
  DataTablesGetMonStats2Record(a)->nSpawnCol = 3;
  DataTablesGetMonStats2Record(b)->nSpawnCol = 3;
  Keep<MonStatsRecord> keep(row);
  row->wBaseId = static_cast<u16>(cls);
  row->dwFlags |= 1u << MONSTATS_FLAG_SETBOSS;
  row->wMinion[0] = static_cast<u16>(a);
  row->wMinion[1] = static_cast<u16>(b);
  row->nPartyMin = row->nPartyMax = 3;
  Unit* boss = MonsterSpawnExact(m_game, room, x, y, cls, 1, 0);
  ASSERT_NE(boss, nullptr);
  u32 ids[8];
  ASSERT_EQ(AiGeneralGetFollowers(boss, ids, 8), 3);
  // Minion i takes class i % 2, so a party of three gives a, b, a. The check relies on the
  // follower list keeping the order of creation.
  const i32 want[3] = {a, b, a};
  for (i32 i = 0; i < 3; ++i) {
    Unit* m = SUnitFindUnit(m_game, UNIT_MONSTER, ids[i]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<i32>(m->dwClassId), want[i]) << i;
    EXPECT_EQ(AiGeneralGetControl(m)->dwOwnerId, boss->dwUnitId);
  }
}

TEST_F(MonsterSpawn, TheClass340GroupTestMakesNothing) {
  if (sgtDataTables.nNumMonStats <= 343) GTEST_SKIP() << "the kit has no classes 340-343";
  const i32 living = Region()->nLiving;
  MonsterSpawnClass340Group(m_game, room, nullptr, 340, MONSTER_SPAWN_TEST);
  EXPECT_EQ(Region()->nLiving, living);
}

TEST_F(MonsterSpawn, TheCollisionMaskFollowsSpawnCol) {
  // Column 9 is outside the known values 0 to 3 and falls back to the mask of column 0.
  const std::pair<i32, u16> cases[] = {{0, 0x3C01}, {1, 0x1C0}, {2, 0x3F11}, {3, 0}, {9, 0x3C01}};
  for (auto [col, mask] : cases) EXPECT_EQ(MonsterSpawnCollisionMask(col), mask) << col;
}

using MonsterRegionRows = MonsterSpawnKit;

TEST_F(MonsterRegionRows, ALevelPicksAtMostThirteenSpawnableClasses) {
  LevelsRecord* level = DataTablesGetLevelsRecord(21);
  ASSERT_NE(level, nullptr);
  Keep<LevelsRecord> keepLevel(level);
  std::vector<std::unique_ptr<Keep<MonStatsRecord>>> keeps;
  // With fewer than 20 classes in the kit the level's list repeats them, for example with n = 12
  // slot 12 holds classes[0] again.
  const i32 n = std::min<i32>(20, static_cast<i32>(classes.size()));
  for (i32 i = 0; i < NUM_LEVEL_MONSTERS; ++i) level->wMon[i] = level->wNMon[i] = 0xFFFF;
  for (i32 i = 0; i < 20; ++i) {
    const i32 c = classes[i % n];
    level->wMon[i] = static_cast<u16>(c);
    // Each row is kept once, before its first edit. A second Keep on a repeated class would save
    // the edited row and could put that back last.
    if (i < n) {
      keeps.push_back(std::make_unique<Keep<MonStatsRecord>>(DataTablesGetMonStatsRecord(c)));
      DataTablesGetMonStatsRecord(c)->dwFlags |= 1u << MONSTATS_FLAG_ISSPAWN;
      DataTablesGetMonStatsRecord(c)->nRarity = 100;
    }
  }
  level->nNumMon = 20;
  level->nRangedSpawn = 0;
  // Regions hold what they took from the level row when built, so they are freed to have the next
  // MonsterRegionsOf build them from the edited row. The same is done below after nNumMon becomes
  // 0.
  MonsterRegionsFree(m_game);
  MonsterRegion* r = MonsterRegionGetByIndex(MonsterRegionsOf(m_game), 21);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nEntries, 13);
  // 13 rarities of 100 overflow a byte; the sum keeps them all.
  EXPECT_EQ(r->nRaritySum, 1300u);
  level->nNumMon = 0;
  MonsterRegionsFree(m_game);
  r = MonsterRegionGetByIndex(MonsterRegionsOf(m_game), 21);
  EXPECT_EQ(r->nEntries, 0);
  // Starts out non-null so that the null afterwards shows that a failed roll clears it.
  const MonStatsRecord* picked = row;
  EXPECT_EQ(MonsterRollClass(m_game, r, &room->tSeed, &picked, 20, 0), 0);
  EXPECT_EQ(picked, nullptr);
}

TEST_F(MonsterRegionRows, ARaritySumOfZeroPicksNothing) {
  MonsterRegion* r = Region();
  ASSERT_NE(r, nullptr);
  Keep<MonsterRegion> keepRegion(r);
  r->nEntries = 1;
  r->aEntries[0].nClass = static_cast<i16>(cls);
  r->aEntries[0].nRarity = 0;
  r->nRaritySum = 0;
  const MonStatsRecord* picked = row;
  EXPECT_EQ(MonsterRollClass(m_game, r, &room->tSeed, &picked, 20, 0), 0);
  EXPECT_EQ(picked, nullptr);
  // The sum must change along with the entry's rarity, as the roll works from both; with a single
  // entry of 5 out of 5 the result is certain.
  r->aEntries[0].nRarity = 5;
  r->nRaritySum = 5;
  EXPECT_EQ(MonsterRollClass(m_game, r, &room->tSeed, &picked, 100, 0), cls);
  EXPECT_EQ(picked, row);
}

TEST_F(MonsterRegionRows, TheSameSeedPicksTheSameClasses) {
  auto entries = [](KGAMEDATA* game) {
    std::vector<i32> out;
    MonsterRegions* all = MonsterRegionsOf(game);
    for (i32 id = 1; id < all->nCount; ++id)
      if (MonsterRegion* r = MonsterRegionGetByIndex(all, id))
        for (i32 i = 0; i < r->nEntries; ++i) out.push_back(r->aEntries[i].nClass);
    return out;
  };
  // Class numbers are copied out, because the regions they come from go away with the old world.
  const std::vector<i32> first = entries(m_game);
  // Resetting first destroys the old world before the new one is built; assigning make_unique
  // alone would have both alive for a moment.
  m_world.reset();
  m_world = std::make_unique<vqsrv::UnitWorld>();
  // m_game has to be fetched again, and the fixture's room still belongs to the old world, so it
  // must not be used from here on.
  m_game = m_world->Game();
  EXPECT_EQ(entries(m_game), first);
}

using MonsterPopulate = MonsterSpawnKit;

TEST_F(MonsterPopulate, AGroupHasBetweenItsMinimumAndMaximum) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  Keep<MonStatsRecord> keep(row);
  row->wMinion[0] = row->wMinion[1] = 0xFFFF;
  std::set<i32> sizes;
  for (i32 n = 0; n < 30; ++n) {
    const i32 before = Region()->nLiving;
    Unit* leader = MonsterSpawnGroup(m_game, room, nullptr, 2, 5, cls);
    // A group that finds no place returns null and is skipped; the check on sizes after the loop
    // fails if too many rounds end this way.
    if (!leader) continue;
    const i32 made = Region()->nLiving - before;
    EXPECT_GE(made, 2);
    EXPECT_LE(made, 5);
    sizes.insert(made);
  }
  EXPECT_GE(sizes.size(), 2u);
  // A minimum of 0, a minimum above the maximum and a maximum of 0 are all refused.
  for (auto [lo, hi] : {std::pair{0, 3}, std::pair{3, 2}, std::pair{2, 0}})
    EXPECT_EQ(MonsterSpawnGroup(m_game, room, nullptr, lo, hi, cls), nullptr) << lo << " " << hi;
}

TEST_F(MonsterPopulate, PresetNumbersOutsideEveryBlockAndTheSwitchSpawnNothing) {
  Keep<MonStats2Record> keep2(row2);
  row2->nSpawnCol = 3;
  // Preset numbers run through the monster classes first and then the super uniques, so this sum
  // is the first number after both.
  const i32 placeholders = sgtDataTables.nNumMonStats + sgtDataTables.nNumSuperUniques;
  for (i32 preset : {-1, placeholders + 33, placeholders + 1000, placeholders + 0, placeholders + 1})
    EXPECT_EQ(MonsterSpawnPack(m_game, room, preset, x, y, 1), nullptr) << preset;
  // The switch takes no game, so it is not tied to this test's world and has to be turned off
  // again. The last spawn also shows that the null before it came from the switch and not from the
  // place or class.
  SrvSetNoMonsters(1);
  EXPECT_EQ(MonsterSpawnPack(m_game, room, cls, x, y, 1), nullptr);
  SrvSetNoMonsters(0);
  EXPECT_NE(MonsterSpawnPack(m_game, room, cls, x, y, 1), nullptr);
}

TEST(MonsterPopulateCells, ARoomIsCutIntoCellsOfThreeSquares) {
  // Each side is divided by 3 and rounded down, then multiplied: 8 x 8 gives 2 * 2 = 4. A side
  // below 3 gives 0, and a negative one gives 0 rather than a negative count.
  const i32 cases[][3] = {{8, 8, 4}, {9, 9, 9}, {2, 10, 0}, {10, 2, 0}, {3, 3, 1}, {0, 9, 0}, {-3, 9, 0}};
  for (const auto& c : cases) EXPECT_EQ(MonsterPopulateCells(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

TEST_F(MonsterPopulate, ADensityPast10000PopulatesAs10000) {
  // Each density in a fresh game of the same seed: the monsters its first
  // maze room gets.
  auto populate = [&](i32 density) {
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
    i32 cx = 0, cy = 0;
    GameRoom* maze = m_world->BuildLevel(21, &cx, &cy) > 0 ? m_world->FirstRoomOfLevel(21) : nullptr;
    MonsterRegion* r = maze ? MonsterRegionOfRoom(m_game, maze) : nullptr;
    // The -1 for a level that could not be built fails the check that the first result is above 0,
    // so two failed builds cannot pass as equal.
    if (!r) return -1;
    r->nMonDen = density;
    const i32 living = r->nLiving;
    MonsterPopulateRoom(m_game, maze);
    return r->nLiving - living;
  };
  const i32 most = populate(10000);
  EXPECT_GT(most, 0);
  EXPECT_EQ(populate(100000), most);
  EXPECT_LE(populate(1500), most);
}

TEST_F(MonsterPopulate, ALevelWithoutDensityStaysEmpty) {
  MonsterRegion* r = Region();
  ASSERT_NE(r, nullptr);
  Keep<MonsterRegion> keepRegion(r);
  r->nMonDen = 0;
  const i32 living = r->nLiving, activated = r->nActivatedRooms;
  MonsterPopulateRoom(m_game, room);
  EXPECT_EQ(r->nLiving, living);
  // The room still counts as activated; only the populated count, expected to be 0 outright, stays
  // untouched.
  EXPECT_EQ(r->nActivatedRooms, activated + 1);
  EXPECT_EQ(r->nPopulatedRooms, 0);
}

}  // namespace
