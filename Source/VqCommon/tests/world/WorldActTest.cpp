// Acts over the kit's tile files: the generator's seed base and act-wide
// rolls, the filler floors, server and client acts, the act-of-level table,
// and freeing an act with its game rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonLevels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqTest.h"
#include "WorldDump.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"

namespace {

// Tests built on this fixture share one kit, opened before the first of them and closed after the
// last. Acts and grids are made and freed inside each test, so none outlives the tile files it was
// built over.
class WorldActKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    OpenKit(false);
  }
  static void TearDownTestSuite() { CloseKit(); }
};

// Advances the record in place and returns its new low word. Each call uses up one roll, so the
// number and order of calls must match the generator's.
u32 Step(SeedRecord* s) {
  SeedStep(s);
  return s->dwLow;
}

// Replays the generator's rolls on a separate record and compares the results. An added, dropped
// or reordered roll in act creation shows up here as a mismatch.
TEST_F(WorldActKit, GeneratorRollsFollowTheActSeed) {
  for (u8 a = 0; a < NUM_ACTS; ++a)
    for (u32 seed : {0u, 1u, 2u, 77u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << "act " << int(a) << " seed " << seed);
      WorldAct* act = ActCreate(a, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(a), nullptr, nullptr);
      const Drlg* drlg = ActGetDrlg(act);
      // The replay has to start from the same pair as the generator: the act seed and the constant
      // 666. With another second value the rolls would part from the first step on.
      SeedRecord s{seed, 666};
      // The seed base is the first roll in every act, so it is taken before the rolls that only
      // some acts make.
      EXPECT_EQ(drlg->dwLevelSeedBase, Step(&s));
      i32 t1 = 0, t2 = 0;
      u32 coin = 0;
      if (a == 1) {
        // A tie throws away both values and draws two new ones, so each round costs two steps.
        // Rolls of 3 and 3 are redrawn; 3 and 5 then give levels 69 and 71. The results are always
        // distinct and lie within 66 to 72.
        do {
          t1 = static_cast<i32>(Step(&s) % 7);
          t2 = static_cast<i32>(Step(&s) % 7);
        } while (t1 == t2);
        t1 += 66;
        t2 += 66;
      } else if (a == 2) {
        // Only act index 2 makes this roll, keeping the low bit. In other acts the expected value
        // stays 0 and no step is spent.
        coin = Step(&s) & 1;
      }
      EXPECT_EQ(drlg->eTombLevelId, t1);
      EXPECT_EQ(drlg->eTombLevelId2, t2);
      EXPECT_EQ(ActGetTombLevelId(act), t1);
      EXPECT_EQ(drlg->dwCoinFlip, coin);
      EXPECT_EQ(drlg->dwActSeed, seed);
      EXPECT_EQ(ActGetSeed(act), seed);
      EXPECT_EQ(drlg->ptAct, act);
      EXPECT_EQ(drlg->bActNo, a);
      // An empty status list is a ring whose head points to itself, not to null. Each head also
      // carries its own index as its status.
      for (i32 l = 0; l < DRLG_STATUS_LISTS; ++l) {
        EXPECT_EQ(drlg->tStatusLists[l].ptStatusNext, &drlg->tStatusLists[l]);
        EXPECT_EQ(drlg->tStatusLists[l].bStatus, l);
      }
      ActFree(act);
    }
}

TEST_F(WorldActKit, ActsTakeTheirFillerFloorAndSide) {
  struct Case {
    u8 act;
    const char* filler;
    i32 town;
  };
  const Case cases[] = {{0, "filler 0 0 0\n", 1},    {1, "filler 0 0 1\n", 40}, {2, "filler 0 29 12\n", 75},
                        {3, "filler none\n", 103}, {4, "filler none\n", 109}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.act));
    // Both sides use seed 9. They differ in the third argument, 0 for the server and 1 for the
    // client, and in the town id, which the client passes as 0.
    WorldAct* server = ActCreate(c.act, 9, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(c.act), nullptr, nullptr);
    WorldAct* client = ActCreate(c.act, 9, 1, nullptr, 0, nullptr, 0, nullptr, nullptr);
    const std::string s = vqworld::DumpAct(server), k = vqworld::DumpAct(client);
    EXPECT_NE(s.find(c.filler), std::string::npos) << s;
    EXPECT_EQ(s.substr(0, s.find('\n')), "act " + std::to_string(c.act) + " seed 9 side server town " +
                                             std::to_string(c.town));
    EXPECT_EQ(k.substr(0, k.find('\n')), "act " + std::to_string(c.act) + " seed 9 side client town 0");
    EXPECT_EQ(s.substr(s.find('\n')), k.substr(k.find('\n')));  // the first line only differs
    EXPECT_NE(s.find("env phase 2 code 0 angle 0 intensity 128 rgb 255 255 255 cycle 128\n"), std::string::npos);
    EXPECT_EQ(ActGetTownLevelId(server), c.town);
    EXPECT_TRUE(DrlgTestClient(ActGetDrlg(client)));
    EXPECT_FALSE(DrlgTestClient(ActGetDrlg(server)));
    // Clearing comes after the dump and the town check, since both need the original id.
    ActClearTownLevelId(server);
    EXPECT_EQ(ActGetTownLevelId(server), 0);
    EXPECT_NE(ActGetEnvironment(server), nullptr);
    ActFree(server);
    ActFree(client);
  }
}

TEST_F(WorldActKit, FreeingAnActFreesItsGeneratorAndRooms) {
  vqworld::GridSpec spec;
  spec.width = 4;
  spec.height = 3;
  spec.walls = {{40, 40, 3, 1, 0}};
  std::string why;
  vqworld::Grid* grid = vqworld::GridCreate(spec, &why);
  ASSERT_NE(grid, nullptr) << why;
  i32 rooms = 0;
  // Counts rooms along the act's own chain, while the next check reads the level's count. Both
  // must give 4 x 3 = 12, so a room missing from either one is caught.
  for (GameRoom* r = ActGetFirstRoom(grid->act); r; r = r->ptNextInAct) ++rooms;
  EXPECT_EQ(rooms, 12);
  EXPECT_EQ(grid->level->nRooms, 12);
  EXPECT_EQ(DrlgFindLevel(ActGetDrlg(grid->act), 1), grid->level);
  // The sanitizer build reports whatever the act leaves behind.
  vqworld::GridFree(grid);
}

TEST(WorldAct, LevelTablesAndNullAnswers) {
  struct Case {
    i32 level;
    i32 act;
    u32 town;
  };
  // The cases sit on the act borders: an act runs from its town to the level before the next town,
  // so 39 is act 0 and 40 is act 1. Act 4 reaches up to 1023. Ids outside the range, such as 1024
  // or -1, also answer act 0, so that result alone does not prove an id valid.
  const Case cases[] = {{0, 0, 0},     {1, 0, 1},     {39, 0, 0},     {40, 1, 1},   {74, 1, 0},  {75, 2, 1},
                        {102, 2, 0},   {103, 3, 1},   {108, 3, 0},    {109, 4, 1},  {1023, 4, 0}, {1024, 0, 0},
                        {5000, 0, 0},  {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DungeonGetActFromLevelId(c.level), c.act) << c.level;
    EXPECT_EQ(DungeonIsTownLevel(c.level), c.town) << c.level;
  }
  const i32 towns[] = {1, 40, 75, 103, 109};
  for (i32 a = 0; a < NUM_ACTS; ++a) EXPECT_EQ(DungeonGetTownLevelId(a), towns[a]);
  EXPECT_EQ(ActGetSeed(nullptr), 0u);
  EXPECT_EQ(ActGetTombLevelId(nullptr), 0);
  EXPECT_EQ(DrlgGetTombLevelId(nullptr), 0);
  EXPECT_EQ(DungeonRoomLevelTest(nullptr), 0u);
}

// The kit's portal levels are 40 and 75 (bits 1 and 2), from its tables.
TEST(WorldActTables, PortalLevelsOfAMask) {
  vqtest::TempDir dir;
  std::string why;
  ASSERT_TRUE(vqworld::GridOpenKit(vqtest::SourceDir() + "/data", dir / "s", &why)) << why;
  ArchiveRecord* patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
  StringTableForgetLanguage();
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  DataTablesSetBinOnly(0);
  DataTablesLoadAll(nullptr, 0, 0);
  i32 count = 0;
  const i32* list = DataTablesGetPortalLevels(&count);
  // The cases below read list[0] and list[1], so a shorter list has to stop the test here.
  ASSERT_GE(count, 2);
  struct Case {
    u32 mask;
    std::vector<i32> levels;
  };
  // Bit i of the mask picks entry i of the list, and the results keep list order: mask 3 is binary
  // 11 and gives both of the first two. With all bits set the whole list comes back, and bits past
  // its end add nothing.
  const Case cases[] = {{0, {}}, {1, {list[0]}}, {2, {list[1]}}, {3, {list[0], list[1]}},
                        {0xFFFFFFFFu, std::vector<i32>(list, list + count)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Both outputs start with values the call should never leave behind. Mask 0 therefore passes
    // only if the call itself writes a null pointer and a count of 0.
    i32* levels = reinterpret_cast<i32*>(1);
    i32 n = -1;
    DungeonGetPortalLevels(nullptr, c.mask, &levels, &n);
    EXPECT_EQ(std::vector<i32>(levels, levels + n), c.levels);
    if (c.levels.empty()) { EXPECT_EQ(levels, nullptr); }
    // The returned array belongs to the caller and goes back to the same null pool that was passed
    // to the call. An empty result has nothing to free.
    if (levels) MEM_POOL_FREE(nullptr, levels);
  }
  // The answer is a mask bit, not an index: entry 1 gives 1 << 1 = 2, which matches the masks used
  // above.
  EXPECT_EQ(DungeonGetListedLevelBit(list[1]), 2);
  DataTablesFreeAll();
  DataTablesSetBinOnly(1);
  while (StringTableIsLoaded()) StringTableUnload();
  StringTableForgetLanguage();
  ArchiveClose(patch);
  VqCMPTileProjectFreeAll();
  vqworld::GridCloseArchives();
}

}  // namespace
