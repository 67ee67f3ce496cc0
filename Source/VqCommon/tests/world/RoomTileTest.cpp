// Room tiles built from hand-made grids over a tile file written for the
// test: flags of the cell word, the weighted variant choice, fill floors,
// special walls, warp walls and floors with their lit and unlit lists,
// merges of border tiles between two rooms, rebuilds and capacity faults,
// and the fades of pop areas over the walls of preset rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "kit/TileListWriter.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"
#include "Platform/PlatTime.h"

namespace {

// The comma expression sets the variable during static initialisation, before a test can run, and
// then yields true; the last 1 replaces a value already in the environment. The death tests match
// their patterns against the child's stderr, so the fatal messages have to reach it.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Must name the same file that WriteTiles puts under DATA/GLOBAL/TILES/RoomTileTest in the kit's
// directory; changing one path without the other makes the load in Level::Add fail.
constexpr char kTileFile[] = "DATA\\GLOBAL\\TILES\\RoomTileTest\\Tiles.zi1";
constexpr char kBareFile[] = "DATA\\GLOBAL\\TILES\\RoomTileTest\\Bare.zi1";

// Variants: orientation, main, sub, rarity, own flags, every subtile byte.
struct Variant {
  u32 o, main, sub, rarity, flags;
  // Repeated for all 25 subtiles of the tile. Only the collision rows set it, each with a bit of
  // its own, so a collision word tells which tiles were added to it.
  u32 subtiles = 0;
};
const Variant kVariants[] = {
    {0, 0, 0, 0, 0},  {0, 1, 0, 1, 0},  {0, 1, 0, 2, 0},  {0, 1, 0, 3, 0},  {0, 1, 0, 0, 0},   // weighted
    {0, 2, 0, 0, 0},  {0, 2, 0, 0, 0},  {0, 2, 0, 0, 0},                                      // all rarity 0
    {0, 30, 0, 0, 0}, {0, 30, 1, 0, 0},                                                       // hidden fillers
    {0, 3, 0, 0, 0},  {0, 3, 1, 0, 0},  {0, 3, 2, 0, 0},  {0, 3, 3, 0, 0},                    // a floor warp's
    {0, 3, 4, 0, 0},  {0, 3, 5, 0, 0},  {0, 3, 6, 0, 0},  {0, 3, 7, 0, 0},                    // unlit and lit
    {0, 4, 0, 0, 0x1}, {0, 4, 1, 0, 0x4},                                                     // own flags
    {10, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {10, 0, 4, 0, 0}, {10, 0, 5, 0, 0},                  // warp walls
    {10, 0, 8, 0, 0}, {10, 0, 9, 0, 0}, {11, 0, 0, 0, 0},                                     // and lit ones
    {13, 0, 0, 0, 0}, {8, 29, 0, 0, 0}, {9, 29, 0, 0, 0}, {8, 2, 1, 0, 0}, {9, 2, 4, 0, 0},
    {3, 5, 0, 0, 0, 0x01}, {4, 5, 0, 0, 0, 0x02}, {12, 5, 0, 0, 0, 0x04},  // collision bits
    {1, 6, 0, 0, 0},  {1, 7, 0, 0, 0},                                                       // pop-area walls
};

// Gives one line per variant: the five numbers, the subtile value 25 times, then "none". The row
// {3, 5, 0, 0, 0, 0x01} becomes "3 5 0 0 0", 25 times "1" and "none".
std::string TileList(const std::vector<Variant>& variants) {
  std::string text;
  for (const Variant& v : variants) {
    text += std::to_string(v.o) + " " + std::to_string(v.main) + " " + std::to_string(v.sub) + " " +
            std::to_string(v.rarity) + " " + std::to_string(v.flags);
    for (int k = 0; k < 25; ++k) text += " " + std::to_string(v.subtiles);
    text += " none\n";  // no pixels: these tests read the tiles' flags only
  }
  return text;
}

// The parts are joined with OR and without masks, so an index too large for its field would spill
// into the next one, and flag bits must not overlap the index fields.
u32 Cell(u32 bits, u32 main = 0, u32 sub = 0, u32 layer = 0) {
  return bits | (main << TILECELL_MAIN_SHIFT) | (sub << TILECELL_SUB_SHIFT) | (layer << TILECELL_LAYER_SHIFT);
}

// A grid of the room's size plus the extra column and row.
struct Grid {
  // The cells start at 0, which is an empty cell. A 4 by 4 room gets 25 cells and the row offsets
  // 0, 5, 10, 15 and 20.
  Grid(i32 w, i32 h) : cells(static_cast<size_t>((w + 1) * (h + 1))), rows(static_cast<size_t>(h + 1)) {
    for (i32 y = 0; y <= h; ++y) rows[static_cast<size_t>(y)] = static_cast<u32>(y * (w + 1));
    // The grid borrows the storage of both vectors. They must not be resized afterwards, and a
    // copied Grid would still point at the cells of its source.
    grid = {cells.data(), rows.data(), w + 1, h + 1, 1, 0};
  }
  // Valid for x from 0 to w and y from 0 to h inclusive, the last ones being the extra column and
  // row. Nothing checks the range.
  void Set(i32 x, i32 y, u32 v) { cells[rows[static_cast<size_t>(y)] + static_cast<size_t>(x)] = v; }
  std::vector<u32> cells, rows;
  DrlgGrid grid;
};

// A level of hand-made rooms in the global pool.
struct Level {
  explicit Level(i32 id) {
    level.eLevelId = id;
    level.ptDrlg = &drlg;
  }
  // Each resource goes back the way it came: tiles through Release, preset units to the pool,
  // links with delete (from Link) and the nearby array with delete[] (from Nearby). The body runs
  // before the members are destroyed, so the rooms can still reach their level.
  ~Level() {
    for (auto& r : rooms) {
      Release(r.get());
      FreeUnits(r.get());
      while (DrlgWarpLink* l = r->ptWarpLinks) {
        // The head moves on before the delete, because the next pointer lives in the link being
        // freed.
        r->ptWarpLinks = l->ptNext;
        delete l;
      }
      if (r->ppNearby) delete[] r->ppNearby;
    }
  }
  // Makes a room that is ready for Build: placed, seeded, with its tile file loaded and its tile
  // record allocated. The position is in level tiles, while the tiles built later carry positions
  // relative to the room.
  DrlgRoom* Add(i32 x, i32 y, i32 w, i32 h, const char* file = kTileFile) {
    // Each room is a separate heap object, so pointers returned earlier stay valid when the vector
    // grows. Pair and PopRegion keep such pointers.
    rooms.push_back(std::make_unique<DrlgRoom>());
    DrlgRoom* r = rooms.back().get();
    *r = DrlgRoom{};
    r->nTileX = x;
    r->nTileY = y;
    r->nTileWidth = w;
    r->nTileHeight = h;
    r->ptDrlgLevel = &level;
    // A fixed stamp makes the random choices the same on each run, and DrlgRoomPrepareTiles can
    // seed the room from it again for a rebuild.
    r->dwSeedStamp = 1234;
    SeedInit(&r->tSeed, r->dwSeedStamp);
    // EXPECT rather than ASSERT, since ASSERT returns void and this function returns a pointer.
    EXPECT_NE(VqCMPTileFileLoad(&r->tTileFiles, file), nullptr);
    Alloc(r);
    return r;
  }
  static void Alloc(DrlgRoom* r) { DrlgRoomAllocTiles(r); }
  // A warp link of the room for the warp (the record of either direction).
  static DrlgWarpLink* Link(DrlgRoom* r, i32 warpId) {
    auto* l = new DrlgWarpLink{};
    l->ptWarp = DataTablesGetLvlWarpRecord(warpId, 'b');
    l->nEnabled = 1;
    l->ptNext = r->ptWarpLinks;
    r->ptWarpLinks = l;
    return l;
  }
  // Gives each room its own array of all the rooms, itself included. Call it once per room, after
  // the last Add: the array is sized now, and a second call would drop the first array without
  // freeing it.
  static void Nearby(const std::vector<DrlgRoom*>& all) {
    for (DrlgRoom* r : all) {
      r->ppNearby = new DrlgRoom*[all.size()];
      std::copy(all.begin(), all.end(), r->ppNearby);
      r->nNearby = static_cast<i32>(all.size());
    }
  }
  // The warp links chain tiles of the arrays freed here, so their lists are cleared in the same
  // step. The links themselves stay, and the room can be allocated and built again.
  static void Release(DrlgRoom* r) {
    DrlgRoomFreeTiles(r);
    DrlgRoomClearWarpTileLists(r);
  }
  // Separate from Release because units hang on the room and not on its tile record. A rebuild has
  // to call it too, or the units of the previous build would remain in the list.
  static void FreeUnits(DrlgRoom* r) {
    while (PresetUnit* u = r->ptPresetUnits) {
      r->ptPresetUnits = u->ptNext;
      MEM_POOL_FREE(nullptr, u);
    }
  }
  Drlg drlg{};
  DrlgLevel level{};
  std::vector<std::unique_ptr<DrlgRoom>> rooms;
};

// Runs the whole sequence: both counting passes, then the arrays, then the tiles. Null
// orientations stand for a layer without them, whose wall bits end up as floors. The two skip
// values leave out the extra column and the extra row.
void Build(DrlgRoom* r, const Grid& tiles, const Grid* orientations, u32 fill = 0, u32 skipRight = 0,
           u32 skipBottom = 0) {
  const DrlgGrid* o = orientations ? &orientations->grid : nullptr;
  // Both counts add to the capacities in the room's tile record and must finish before the arrays
  // are allocated; adding a wall beyond the counted number ends the program.
  RoomTileCountCells(r, &tiles.grid, fill, skipRight, skipBottom, o);
  RoomTileCountExtras(r, &tiles.grid, o, skipRight, skipBottom);
  DrlgRoomAllocTileArrays(r);
  RoomTileBuildFromGrids(r, &tiles.grid, o, fill, skipRight, skipBottom);
}

// What a drawn tile is, for comparisons.
using TileKey = std::tuple<i32, i32, i32, u32, u32, u32>;  // x, y, orientation, main, sub, flags
// 99 marks a drawn tile without a variant, an index that no row of the tile table uses.
TileKey Key(const DrlgTile& t) {
  return {t.nX, t.nY, t.nOrientation, t.ptTile ? VqCMPTileGetMainIndex(t.ptTile) : 99u,
          t.ptTile ? VqCMPTileGetSubIndex(t.ptTile) : 99u, t.dwFlags};
}
// Keeps the order of the array, so comparing two results also checks that the tiles were drawn in
// the same order.
std::vector<TileKey> Keys(const DrlgTile* array, i32 n) {
  std::vector<TileKey> out;
  for (i32 i = 0; i < n; ++i) out.push_back(Key(array[i]));
  return out;
}
using UnitKey = std::tuple<i32, i32, i32, i32, i32>;  // type, class, mode, x, y
std::vector<UnitKey> Units(const DrlgRoom* r) {
  std::vector<UnitKey> out;
  for (const PresetUnit* u = r->ptPresetUnits; u; u = u->ptNext)
    out.push_back({u->nUnitType, u->nClassId, u->nMode, u->nX, u->nY});
  // Sorted, so that the expected lists don't depend on whether units are added at the head or the
  // tail.
  std::sort(out.begin(), out.end());
  return out;
}
// Follows ptNext, which warp lists and border groups both use. The limit of 1000 makes a chain
// that runs in a circle show up as a wrong size instead of hanging the test.
std::vector<const DrlgTile*> List(const DrlgTile* first) {
  std::vector<const DrlgTile*> out;
  for (const DrlgTile* t = first; t && out.size() < 1000; t = t->ptNext) out.push_back(t);
  return out;
}
// Returns the first match, with x and y relative to the room that owns the array. The same border
// tile is therefore x 4 in the left room of a Pair and x 0 in the right one.
const DrlgTile* Find(const DrlgTile* array, i32 n, i32 x, i32 y, i32 o) {
  for (i32 i = 0; i < n; ++i)
    if (array[i].nX == x && array[i].nY == y && array[i].nOrientation == o) return &array[i];
  return nullptr;
}

// The suites below are aliases of this fixture. The test library sets up and tears down per suite
// name, so the kit is opened, its tile files written and the kit closed once for each of them.
class RoomTileKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(kLogEcho);
    OpenKit(true);
    WriteTiles("Tiles.zi1", std::vector<Variant>(std::begin(kVariants), std::end(kVariants)));
    WriteTiles("Bare.zi1", {{0, 0, 0, 0, 0}});
  }
  static void TearDownTestSuite() { CloseKit(); }
  // The assertion returns from this function only, so a failed write doesn't stop the set-up of
  // the suite by itself.
  static void WriteTiles(const std::string& name, const std::vector<Variant>& variants) {
    std::vector<u8> image;
    std::string why;
    ASSERT_TRUE(vqdata::BuildTileListFile(TileList(variants), &image, &why)) << why;
    const std::string dir = KitDir() + "/DATA/GLOBAL/TILES/RoomTileTest";
    std::filesystem::create_directories(dir);
    // The string is made from the byte range and not from a C string, so zero bytes in the image
    // are kept.
    vqtest::WriteText(dir + "/" + name, std::string(image.begin(), image.end()));
  }
  // Death tests die holding no archive (a dying child would leak them).
  static void DropArchives() {
    ArchiveClose(s_kitPatch);
    s_kitPatch = nullptr;
    vqworld::GridCloseArchives();
  }
};

using RoomTileFlags = RoomTileKit;

// Each case starts from a given flag word, applies one cell and compares the whole result, so a
// stray bit fails as well as a missing one.
TEST_F(RoomTileFlags, CellWordAndVariantGiveTheFlags) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  struct Case {
    const char* what;
    u32 cell;
    i32 o;
    u32 before;
    u32 flags;
  };
  // The layer adds (layer + 1) shifted left by 14: layer 0 gives 0x4000, layer 2 gives 0xC000 and
  // layer 3 gives 0x10000, while orientation 13 gets none. Bit 26 shows the order of steps: bit 31
  // is clear and drops the old 0x8, then bit 26 sets 0x8 again along with 0x200 and 0x4, which
  // makes 0x420C.
  const Case cases[] = {
      {"plain floor", Cell(0), 0, 0, 0x4000},
      {"layer 2", Cell(0, 0, 0, 2), 0, 0, 0xC000},
      {"layer 3", Cell(0, 0, 0, 3), 1, 0, 0x10000},
      {"roof: no layer", Cell(0, 0, 0, 2), 13, 0, 0},
      {"orientation 14", Cell(0), 14, 0, 0x4004},
      {"orientation 10", Cell(0), 10, 0, 0x4002},
      {"bit 7", Cell(0x80), 0, 0, 0x4001},
      {"bit 28", Cell(0x10000000), 0, 0, 0x4102},
      {"bit 17", Cell(0x20000), 0, 0, 0x4040},
      {"bit 16", Cell(0x10000), 0, 0, 0x4080},
      {"bit 3", Cell(0x8), 0, 0, 0x4004},
      {"bit 31", Cell(0x80000000), 0, 0, 0x4008},
      {"bit 31 clear drops 0x8", Cell(0), 0, 0x8, 0x4000},
      {"bit 26 after the clear", Cell(0x4000000), 0, 0x8, 0x420C},
      {"bit 29", Cell(0x20000000), 0, 0, 0x4800},
      {"bit 2", Cell(0x4), 0, 0, 0x6000},
      {"variant flag bit 0", Cell(0, 4, 0), 0, 0, 0x4004},
      {"variant flag bit 2", Cell(0, 4, 1), 0, 0, 0x4800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrlgTile t{};
    t.dwFlags = c.before;
    // Picked with orientation 0 even where the case tests another one, so the variant's own flags
    // stay 0 except in the two cases with main index 4.
    t.ptTile = RoomTilePick(r, 0, c.cell);
    RoomTileSetFlags(r, &t, c.cell, c.o, 40, 40);
    EXPECT_EQ(t.dwFlags, c.flags);
  }
}

TEST_F(RoomTileFlags, OrientationTablesConvertBothWays) {
  // Several file orientations share one value here, so the two tables are not inverses. Going to
  // the file and back returns the same value except for 4, the second half of a double wall: 4
  // becomes 5, and 5 reads back as 3.
  const i32 from[26] = {0, 1, 2, 1, 2, 3, 3, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 0};
  for (i32 i = 0; i < 26; ++i) EXPECT_EQ(DrlgOrientationFromFile(i), from[i]) << i;
  const i32 to[16] = {0, 1, 2, 5, 5, 7, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20};
  for (i32 i = 0; i < 16; ++i) EXPECT_EQ(DrlgOrientationToFile(i), to[i]) << i;
  // Values outside the tables, below 0 or from 26 (16 the other way) on, give -1 and must not
  // index them.
  for (i32 bad : {-1, 26, 1000}) EXPECT_EQ(DrlgOrientationFromFile(bad), -1);
  for (i32 bad : {-1, 16}) EXPECT_EQ(DrlgOrientationToFile(bad), -1);
}

using RoomTilePicks = RoomTileKit;

// The weights 1, 2 and 3 add up to 6, so 6000 picks should come out near 1000, 2000 and 3000.
TEST_F(RoomTilePicks, RarityWeightsTheChoice) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  TileHandle* found[40];
  ASSERT_EQ(VqCMPTileFind(&r->tTileFiles, 0, 1, 0, found, 40), 4u);
  std::map<u32, int> byRarity;
  const int n = 6000;
  for (int i = 0; i < n; ++i) ++byRarity[VqCMPTileGetRarity(RoomTilePick(r, 0, Cell(0, 1, 0)))];
  EXPECT_EQ(byRarity.count(0), 0u) << "a rarity-0 variant among weighted ones is never chosen";
  // The tolerance is 200, several times the spread to be expected from chance (below 40). As the
  // room's seed is fixed, the counts are the same on each run anyway.
  for (u32 w : {1u, 2u, 3u}) EXPECT_NEAR(byRarity[w], n * static_cast<int>(w) / 6, n / 30) << "rarity " << w;
  // The same seed gives the same choices.
  std::vector<TileHandle*> a, b;
  // The pick draws from the room's own seed, so setting it back must replay the same sequence.
  SeedInit(&r->tSeed, 77);
  for (int i = 0; i < 50; ++i) a.push_back(RoomTilePick(r, 0, Cell(0, 1, 0)));
  SeedInit(&r->tSeed, 77);
  for (int i = 0; i < 50; ++i) b.push_back(RoomTilePick(r, 0, Cell(0, 1, 0)));
  EXPECT_EQ(a, b);
}

TEST_F(RoomTilePicks, AllRarityZeroTakesTheFirstAndMissingKeysTheStandIn) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  TileHandle* found[40];
  ASSERT_EQ(VqCMPTileFind(&r->tTileFiles, 0, 2, 0, found, 40), 3u);
  // Kept to show that picking from variants whose rarities add up to 0 leaves the random sequence
  // where it was. A roll here would shift the choices made after it in a room.
  const SeedRecord before = r->tSeed;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RoomTilePick(r, 0, Cell(0, 2, 0)), found[0]);
  EXPECT_EQ(r->tSeed.dwLow, before.dwLow) << "no roll for a sum of 0";
  ASSERT_EQ(VqCMPTileFind(&r->tTileFiles, 10, 0, 0, found, 40), 1u);
  // No variant has the key (5, 17, 3), so the pick falls back on tile (10, 0, 0), whatever
  // orientation was asked for.
  EXPECT_EQ(RoomTilePick(r, 5, Cell(0, 17, 3)), found[0]);
}

TEST_F(RoomTilePicks, NoVariantAndNoStandInIsFatal) {
  // In this style the child runs the program again up to this statement, so it opens its own
  // archives and must drop them before it exits.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Level lv(21);
        DrlgRoom* r = lv.Add(40, 40, 4, 4, kBareFile);
        DropArchives();
        RoomTilePick(r, 1, Cell(0, 5, 5));
      },
      testing::ExitedWithCode(255), "level 21: no tile \\(1, 5, 5\\)");
}

using RoomTileBuild = RoomTileKit;

// Only the two counting passes run here, on one cell of a 2 by 2 room; no array is allocated. The
// capacities are upper bounds, as a spare for a border wall may stay unused.
TEST_F(RoomTileBuild, CountsGiveTheCapacities) {
  struct Case {
    const char* what;
    u32 cell;
    i32 o;
    i32 x;
    u32 fill, skip;
    i32 walls, floors, roofs;
  };
  // A border double wall counts 3: its two halves plus the spare that any border wall gets. With
  // fill, the 2 by 2 cells of the room give 4 floors, and a real floor at x 2, the extra column,
  // adds a fifth.
  const Case cases[] = {
      {"wall", TILECELL_WALL, 1, 0, 0, 0, 1, 0, 0},
      {"border wall: a spare for a pair", TILECELL_WALL | TILECELL_SHARED, 1, 0, 0, 0, 2, 0, 0},
      {"double wall", TILECELL_WALL, 3, 0, 0, 0, 2, 0, 0},
      {"border double wall", TILECELL_WALL | TILECELL_SHARED, 3, 0, 0, 0, 3, 0, 0},
      {"border wall of the floor orientation: a floor", TILECELL_WALL | TILECELL_SHARED, 0, 0, 0, 0, 0, 1, 0},
      {"border wall of the roof orientation: a roof", TILECELL_WALL | TILECELL_SHARED, 13, 0, 0, 0, 0, 0, 1},
      {"warp wall and its lit copy", TILECELL_WALL, 10, 0, 0, 0, 2, 0, 0},
      {"floor warp", TILECELL_HIDDEN, 11, 0, 0, 0, 0, 6, 0},
      {"floor and roof", TILECELL_FLOOR | TILECELL_ROOF, 0, 0, 0, 0, 0, 1, 1},
      {"fill floor", 0, 0, 0, 1, 0, 0, 4, 0},
      {"fill floor and a floor on the extra column", TILECELL_FLOOR, 0, 2, 1, 0, 0, 5, 0},
      {"the extra column skipped", TILECELL_WALL | TILECELL_FLOOR, 1, 2, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level lv(1);
    DrlgRoom* r = lv.Add(40, 40, 2, 2);
    Grid g(2, 2), o(2, 2);
    g.Set(c.x, 0, c.cell);
    o.Set(c.x, 0, static_cast<u32>(c.o));
    RoomTileCountCells(r, &g.grid, c.fill, c.skip, 0, &o.grid);
    RoomTileCountExtras(r, &g.grid, &o.grid, c.skip, 0);
    EXPECT_EQ(r->ptTiles->nWallCapacity, c.walls);
    EXPECT_EQ(r->ptTiles->nFloorCapacity, c.floors);
    EXPECT_EQ(r->ptTiles->nRoofCapacity, c.roofs);
  }
}

// Border cells with a wall bit merge as their orientation says: in a grid
// without orientations (a floor layer) they are floors, in a roof
// orientation roofs; the arrays hold them.
TEST_F(RoomTileBuild, BorderWallBitsOfFloorAndRoofOrientationsFitTheirArrays) {
  Level lv(1);
  DrlgRoom* floors = lv.Add(40, 40, 2, 2);
  Grid g(2, 2);
  g.Set(1, 1, Cell(TILECELL_WALL | TILECELL_SHARED));
  Build(floors, g, nullptr);
  EXPECT_EQ(std::make_tuple(floors->ptTiles->nWalls, floors->ptTiles->nFloors), std::make_tuple(0, 1));
  DrlgRoom* roofs = lv.Add(50, 40, 2, 2);
  Grid o(2, 2);
  o.Set(1, 1, TILE_ORIENT_ROOF);
  Build(roofs, g, &o);
  EXPECT_EQ(std::make_tuple(roofs->ptTiles->nWalls, roofs->ptTiles->nRoofs), std::make_tuple(0, 1));
}

// Fill draws a hidden floor for each cell inside the room that has none. A 3 by 3 room with one
// real floor inside gives 8 hidden ones, and the floor on the extra column brings the total to 10.
// Level 74 takes sub index 1 of the filler tile, level 1 takes 0.
TEST_F(RoomTileBuild, FillFloorHidesEmptyCellsInsideTheRoomOnly) {
  for (i32 levelId : {1, 74}) {
    SCOPED_TRACE(levelId);
    Level lv(levelId);
    DrlgRoom* r = lv.Add(40, 40, 3, 3);
    Grid g(3, 3);
    g.Set(1, 1, Cell(TILECELL_FLOOR | 0x80));
    g.Set(0, 0, Cell(0x80));  // no floor bit: its bit 7 is not kept
    g.Set(3, 1, Cell(TILECELL_FLOOR));  // the extra column keeps its real floor
    Build(r, g, nullptr, 1);
    const DrlgTiles* t = r->ptTiles;
    ASSERT_EQ(t->nFloors, 10);
    // The list in tLists is a second view of the same array and must follow its address and count,
    // since a game room reads the tiles through tLists.
    EXPECT_EQ(t->tLists.tFloors.nCount, 10);
    EXPECT_EQ(t->tLists.tFloors.ptTiles, t->ptFloorTiles);
    i32 hidden = 0;
    for (i32 i = 0; i < t->nFloors; ++i) {
      const DrlgTile& f = t->ptFloorTiles[i];
      const bool real = (f.nX == 1 && f.nY == 1) || (f.nX == 3 && f.nY == 1);
      EXPECT_LT(f.nY, 3);
      if (real) {
        EXPECT_EQ(f.dwFlags & 0x8, 0u);
        continue;
      }
      ++hidden;
      EXPECT_LT(f.nX, 3);
      // 0x4000 is layer 0 and 0x8 hides the tile. The cell at (0, 0) had bit 7 set, yet its filler
      // must not carry 0x1.
      EXPECT_EQ(f.dwFlags, 0x4008u) << f.nX << "," << f.nY;
      EXPECT_EQ(VqCMPTileGetMainIndex(f.ptTile), 30u);
      EXPECT_EQ(VqCMPTileGetSubIndex(f.ptTile), levelId == 74 ? 1u : 0u);
    }
    EXPECT_EQ(hidden, 8);
    const DrlgTile* real = Find(t->ptFloorTiles, t->nFloors, 1, 1, 0);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->dwFlags, 0x4001u);
    // Screen position of level point (x, y + 1), y plus 40.
    EXPECT_EQ(real->nScreenX, (41 - 42) * 80);
    // Tile (1, 1) of the room is level tile (41, 41), so the point used is (41, 42): x is -1 * 80
    // = -80 and y is 83 * 40 + 40 = 3360.
    EXPECT_EQ(real->nScreenY, (41 + 42) * 40 + 40);
    EXPECT_EQ(real->bLight[0], 255);
    EXPECT_EQ(real->bLight[2], 255);
  }
}

TEST_F(RoomTileBuild, FillerFloorKeysAreHiddenAndBorderOnesLoseBit7) {
  struct Case {
    u32 sub;
    u32 shared;
    u32 flags;
  };
  // Away from the border, 0x4009 is layer 0, hidden, and 0x1 from bit 7 of the cell. A shared cell
  // adds 0x2000 and loses the 0x1, which leaves 0x6008.
  const Case cases[] = {{0, 0, 0x4009}, {1, 0, 0x4009}, {0, TILECELL_SHARED, 0x6008}, {1, TILECELL_SHARED, 0x6008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sub " << c.sub << " shared " << c.shared);
    Level lv(1);
    DrlgRoom* r = lv.Add(40, 40, 2, 2);
    Grid g(2, 2);
    g.Set(0, 0, Cell(TILECELL_FLOOR | 0x80 | c.shared, 30, c.sub));
    g.Set(1, 0, Cell(TILECELL_FLOOR | 0x80, 0, 0));
    Build(r, g, nullptr);
    const DrlgTile* f = Find(r->ptTiles->ptFloorTiles, r->ptTiles->nFloors, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dwFlags, c.flags);
    EXPECT_EQ(Find(r->ptTiles->ptFloorTiles, r->ptTiles->nFloors, 1, 0, 0)->dwFlags, 0x4001u);
    // Only shared tiles are put into groups, the chains through which a neighbouring room finds a
    // tile to merge with. Here the shared floor is the one entry, and without a shared cell there
    // is no group at all.
    const DrlgTileGroup* group = r->ptTiles->ptGroups;
    if (c.shared) {
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->nKind, 1);
      EXPECT_EQ(group->ptFirst, f);
    } else {
      EXPECT_EQ(group, nullptr);
    }
  }
}

// Orientation 3 draws two tiles at the same place, 3 and its second half 4. With the single wall
// that makes 3, exactly the counted capacity. The roof bit of the second cell adds a roof tile of
// orientation 13 next to its wall.
TEST_F(RoomTileBuild, DoubleWallsAndRoofs) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 2, 2);
  Grid g(2, 2), o(2, 2);
  g.Set(0, 0, Cell(TILECELL_WALL));
  o.Set(0, 0, 3);
  g.Set(1, 0, Cell(TILECELL_WALL | TILECELL_ROOF));
  o.Set(1, 0, 1);
  Build(r, g, &o);
  const DrlgTiles* t = r->ptTiles;
  EXPECT_EQ(t->nWalls, 3);
  EXPECT_EQ(t->nWallCapacity, 3);
  EXPECT_NE(Find(t->ptWalls, t->nWalls, 0, 0, 3), nullptr);
  EXPECT_NE(Find(t->ptWalls, t->nWalls, 0, 0, 4), nullptr);
  ASSERT_EQ(t->nRoofs, 1);
  EXPECT_EQ(t->ptRoofTiles[0].nOrientation, 13);
  EXPECT_EQ(t->ptRoofTiles[0].dwFlags, 0u);
}

TEST_F(RoomTileBuild, SpecialWallsGiveTheirUnits) {
  struct Case {
    const char* what;
    i32 level;
    u32 cell;
    i32 o;
    i32 x;
    i32 walls;
    std::vector<UnitKey> units;
    u32 placed;
  };
  // Unit positions are in squares relative to the room, five to a tile. Tile (1, 0) starts at (5,
  // 0); orientation 9 puts object 60 two squares along x, at (7, 0), and orientation 8 two squares
  // along y, at (5, 2).
  const Case cases[] = {
      {"object, orientation 9", 111, Cell(TILECELL_WALL, 29, 0), 9, 1, 1, {{2, 60, 0, 7, 0}}, 0x20},
      {"object, orientation 8", 111, Cell(TILECELL_WALL, 29, 0), 8, 1, 1, {{2, 60, 0, 5, 2}}, 0x20},
      {"hidden in level 111: drawn, one unit", 111, Cell(TILECELL_WALL | TILECELL_HIDDEN, 29, 0), 9, 1, 1,
       {{2, 60, 0, 7, 0}}, 0x28},
      {"hidden elsewhere: the unit alone", 33, Cell(TILECELL_WALL | TILECELL_HIDDEN, 1, 2), 9, 1, 0,
       {{2, 63, 0, 8, 0}}, 0},
      {"outside the room: nothing", 28, Cell(TILECELL_WALL, 7, 0), 9, 1, 1, {}, 0},
      {"a monster the table lacks: no unit", 111, Cell(TILECELL_WALL, 2, 1), 8, 0, 1, {}, 0x20},
      {"a level without special walls", 1, Cell(TILECELL_WALL, 29, 0), 9, 1, 1, {}, 0},
  };
  // Monster classes from 435 on are beyond the table for the test.
  const i32 monsters = sgtDataTables.nNumMonStats;
  ASSERT_GT(monsters, 435);
  // The table is shared with the other tests, so the real count goes back after the loop. The loop
  // uses EXPECT only, because an ASSERT would leave the test before that.
  sgtDataTables.nNumMonStats = 435;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level lv(c.level);
    DrlgRoom* r = lv.Add(40, 40, 2, 2);
    Grid g(2, 2), o(2, 2);
    g.Set(c.x, 0, c.cell);
    o.Set(c.x, 0, c.o);
    Build(r, g, &o, 0, 1, 1);
    EXPECT_EQ(r->ptTiles->nWalls, c.walls);
    EXPECT_EQ(Units(r), c.units);
    if (c.walls) {
      // Looks at 0x8 (hidden) and 0x20 alone. The monster row shows that 0x20 is set even when the
      // table has no such class and no unit is made.
      EXPECT_EQ(r->ptTiles->ptWalls[0].dwFlags & 0x28, c.placed);
    }
  }
  sgtDataTables.nNumMonStats = monsters;
  // A class the table holds gives a monster in mode 1.
  Level lv(111);
  DrlgRoom* r = lv.Add(40, 40, 2, 2);
  // Called directly and without a tile: the unit depends on the cell, the position and the
  // orientation. Orientation 8 at tile (40, 40) gives square (1, 2).
  RoomTilePlaceSpecialUnit(r, nullptr, Cell(TILECELL_WALL, 2, 1), 40, 40, 8);
  EXPECT_EQ(Units(r), (std::vector<UnitKey>{{1, 435, 1, 1, 2}}));
}

TEST_F(RoomTileBuild, RebuildGivesTheSameTilesAndUnits) {
  Level lv(55);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  Grid g(4, 4), o(4, 4);
  // Key (0, 1, 0) has weighted variants, so the floors depend on the random sequence and a wrong
  // seed would show.
  for (i32 y = 0; y < 4; ++y)
    for (i32 x = 0; x < 4; ++x) g.Set(x, y, Cell(TILECELL_FLOOR, 1, 0));
  for (i32 x = 0; x < 4; ++x) {
    g.Set(x, 0, Cell(TILECELL_FLOOR | TILECELL_WALL, 2, 4));  // orientation 9: class 92 on a roll
    o.Set(x, 0, 9);
  }
  Build(r, g, &o, 0, 1, 1);
  const auto floors = Keys(r->ptTiles->ptFloorTiles, r->ptTiles->nFloors);
  const auto walls = Keys(r->ptTiles->ptWalls, r->ptTiles->nWalls);
  const auto units = Units(r);
  std::set<u32> rarities;
  for (i32 i = 0; i < r->ptTiles->nFloors; ++i) rarities.insert(VqCMPTileGetRarity(r->ptTiles->ptFloorTiles[i].ptTile));
  // Guards the test itself: if all floors were one variant, the comparisons below would hold
  // without any re-seeding.
  EXPECT_GT(rarities.size(), 1u) << "the floors should not all be one variant";
  for (int round = 0; round < 2; ++round) {
    // The order matters: tiles and units of the last build go first, then the seed is set back,
    // then new arrays are made. Without the re-seeding the picks would go on from where the last
    // build stopped and differ. The second round shows that a rebuild leaves nothing behind that
    // changes the next one.
    Level::Release(r);
    Level::FreeUnits(r);
    DrlgRoomPrepareTiles(r);  // re-seeds from the stamp
    Level::Alloc(r);
    Build(r, g, &o, 0, 1, 1);
    EXPECT_EQ(Keys(r->ptTiles->ptFloorTiles, r->ptTiles->nFloors), floors);
    EXPECT_EQ(Keys(r->ptTiles->ptWalls, r->ptTiles->nWalls), walls);
    EXPECT_EQ(Units(r), units);
  }
}

using RoomTileWarps = RoomTileKit;

// Level 1's slot 0 leads through warp 1 (lit version, Tiles 4), level 21's
// through warp 2 (lit version, Tiles 8); both offset the unit by (2, 2).
TEST_F(RoomTileWarps, WarpWallsFillTheLinkLists) {
  struct Case {
    i32 level;
    i32 warp;
    u32 tiles;
  };
  for (const Case& c : {Case{1, 1, 4}, Case{21, 2, 8}}) {
    SCOPED_TRACE(c.level);
    Level lv(c.level);
    DrlgRoom* r = lv.Add(40, 40, 4, 4);
    DrlgWarpLink* link = Level::Link(r, c.warp);
    Grid g(4, 4), o(4, 4);
    g.Set(1, 2, Cell(TILECELL_WALL, 0, 0));
    o.Set(1, 2, 10);
    g.Set(2, 2, Cell(TILECELL_WALL, 0, 1));
    o.Set(2, 2, 10);
    g.Set(4, 1, Cell(TILECELL_WALL, 0, 0));  // the extra column: no unit, not linked
    o.Set(4, 1, 10);
    g.Set(0, 3, Cell(TILECELL_WALL, 9, 0));  // slots from 8 on are not warps
    o.Set(0, 3, 10);
    Build(r, g, &o);
    // The warp wall with sub index 0 at tile (1, 2) gives the unit: its first square is (5, 10),
    // and the offset (2, 2) makes it (7, 12). The wall with sub index 1 is linked but adds no
    // second unit.
    EXPECT_EQ(Units(r), (std::vector<UnitKey>{{5, c.warp, 0, 5 + 2, 10 + 2}}));
    const auto unlit = List(link->ptUnlitTiles);
    ASSERT_EQ(unlit.size(), 2u);
    for (const DrlgTile* t : unlit) {
      EXPECT_EQ(t->nY, 2);
      EXPECT_EQ(t->dwFlags & 0x8, 0u);
      EXPECT_EQ(t->dwFlags & 0x2, 0x2u);
    }
    const auto lit = List(link->ptLitTiles);
    std::set<u32> litSubs;
    for (const DrlgTile* t : lit) {
      EXPECT_EQ(t->dwFlags & 0x8, 0x8u);
      litSubs.insert(VqCMPTileGetSubIndex(t->ptTile));
    }
    EXPECT_EQ(litSubs, (std::set<u32>{c.tiles, c.tiles + 1})) << "the lit copy is the sub index or Tiles";
    EXPECT_EQ(r->ptTiles->nWalls, 3 + 2);
    EXPECT_LE(r->ptTiles->nWalls, r->ptTiles->nWallCapacity);
  }
}

TEST_F(RoomTileWarps, FloorWarpsHideTheirLitFloors) {
  for (const auto& [levelId, warpId] : {std::pair{1, 1}, std::pair{21, 2}}) {
    SCOPED_TRACE(levelId);
    Level lv(levelId);
    DrlgRoom* r = lv.Add(40, 40, 4, 4);
    DrlgWarpLink* link = Level::Link(r, warpId);
    Grid g(4, 4), o(4, 4);
    // The unlit floors use the sub indices 0 to 3 of main index 3, so a sub index from 4 on
    // identifies a lit floor.
    for (i32 y = 0; y < 4; ++y)
      for (i32 x = 0; x < 4; ++x) g.Set(x, y, Cell(TILECELL_FLOOR, 3, static_cast<u32>((x + y) % 4)));
    // Two warp cells of one warp: each floor goes onto the unlit list once.
    g.Set(2, 2, Cell(TILECELL_HIDDEN, 0, 3));
    o.Set(2, 2, 11);
    g.Set(3, 3, Cell(TILECELL_HIDDEN, 0, 3));
    o.Set(3, 3, 11);
    Build(r, g, &o, 0, 1, 1);
    // A floor warp also marks its room as one to leave unpopulated.
    EXPECT_TRUE(r->dwFlags & DRLGROOM_UNPOPULATED);
    EXPECT_EQ(Units(r), (std::vector<UnitKey>{{5, warpId, 0, 12, 12}, {5, warpId, 0, 17, 17}}));
    const auto lit = List(link->ptLitTiles);
    const auto unlit = List(link->ptUnlitTiles);
    ASSERT_EQ(lit.size(), 8u);
    std::set<std::pair<i32, i32>> litAt;
    for (const DrlgTile* t : lit) {
      EXPECT_EQ(t->dwFlags & 0x8, 0x8u);
      EXPECT_EQ(VqCMPTileGetMainIndex(t->ptTile), 3u);
      EXPECT_GE(VqCMPTileGetSubIndex(t->ptTile), 4u);
      litAt.insert({t->nX, t->nY});
    }
    // Each warp cell lights a 2 by 2 block that ends at its own tile: (2, 2) covers 1 to 2 and (3,
    // 3) covers 2 to 3 on both axes. Tile (2, 2) lies in both blocks, hence 8 lit floors on 7
    // places.
    EXPECT_EQ(litAt, (std::set<std::pair<i32, i32>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    // The 16 cells less the two warp cells leave 14 floors. Putting a floor on the list again for
    // the second warp would tie its ptNext into a circle, which List would report as 1000 entries.
    EXPECT_EQ(unlit.size(), 14u) << "every floor once, the list without a loop";
    EXPECT_EQ(std::set<const DrlgTile*>(unlit.begin(), unlit.end()).size(), unlit.size());
    EXPECT_LE(r->ptTiles->nFloors, r->ptTiles->nFloorCapacity);
  }
}

// Level 21 has a warp on slot 0 only: a map's floor warp on another slot
// adds neither a unit nor lit floors.
TEST_F(RoomTileWarps, FloorWarpsOnSlotsWithoutAWarpAddNothing) {
  // No link is made for the room, and the build must still go through: an empty slot is skipped,
  // whereas a slot that has a warp but no link is fatal.
  Level lv(21);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  ASSERT_EQ(DrlgLevelGetExitWarpId(&lv.level, 5), -1);
  Grid g(4, 4), o(4, 4);
  g.Set(1, 1, Cell(TILECELL_HIDDEN, 5, 3));
  o.Set(1, 1, 10);
  Build(r, g, &o);
  EXPECT_EQ(Units(r), (std::vector<UnitKey>{}));
  EXPECT_EQ(r->ptTiles->nFloors, 0);
}

TEST_F(RoomTileWarps, LinkTakesTheRecordOfTheWallsSide) {
  Level lv(21);
  i32 rows = 0;
  // The records are changed in place, so both are saved first and put back before the last check,
  // which needs the real rows. Orientation 10 looks for an 'l' record and 11 for an 'r' record of
  // the same warp id.
  auto* warps = const_cast<LvlWarpRecord*>(DataTablesGetLvlWarpRows(&rows));
  ASSERT_EQ(rows, 2);
  const LvlWarpRecord saved[2] = {warps[0], warps[1]};
  // Warp 2 as a left-hand row and a right-hand one.
  warps[0].nId = 2;
  warps[0].szDirection[0] = 'r';
  warps[1].szDirection[0] = 'l';
  DrlgWarpLink link{};
  link.ptWarp = &warps[1];
  RoomTileFixWarpDirection(&link, 10);
  EXPECT_EQ(link.ptWarp, &warps[1]);
  RoomTileFixWarpDirection(&link, 11);
  EXPECT_EQ(link.ptWarp, &warps[0]);
  warps[0] = saved[0];
  warps[1] = saved[1];
  link.ptWarp = &warps[1];
  RoomTileFixWarpDirection(&link, 11);
  EXPECT_EQ(link.ptWarp, &warps[1]) << "'b' serves both sides";
}

TEST_F(RoomTileWarps, WarpWallWithoutLinkIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto build = [] {
    // Slot 0 of level 21 does have a warp, but Level::Link is not called, so the wall finds no
    // link to go into.
    Level lv(21);
    DrlgRoom* r = lv.Add(40, 40, 2, 2);
    Grid g(2, 2);
    Grid o(2, 2);
    g.Set(0, 0, Cell(TILECELL_WALL, 0, 1));
    o.Set(0, 0, 10);
    DropArchives();
    Build(r, g, &o);
  };
  EXPECT_EXIT(build(), testing::ExitedWithCode(255), "level 21: a warp wall of slot 0 without a warp link");
}

using RoomTileShared = RoomTileKit;

// Room A at (40, 40), B right of it at (44, 40); the border column is x 44,
// A's extra column and B's first.
struct Pair {
  // Building one room after the other makes the second merge its shared cells into tiles of the
  // first. It finds them through the nearby arrays, so a build without Nearby would draw both.
  explicit Pair(i32 levelId = 1) : lv(levelId) {
    a = lv.Add(40, 40, 4, 4);
    b = lv.Add(44, 40, 4, 4);
    Level::Nearby({a, b});
  }
  Level lv;
  DrlgRoom* a;
  DrlgRoom* b;
};

TEST_F(RoomTileShared, BorderWallsMergeByTheTable) {
  // The kind of the new orientation picks the row of the table below, the existing orientation the
  // column. New 2 on existing 5 is row 1, column 5, which is 3: a double wall. A negative kind has
  // no row, and for the 12 tried here the new orientation replaces the old one.
  const i32 kind[15] = {-1, 0, 1, 2, -1, 3, 4, 5, -2, -2, -1, -1, -1, -2, -1};
  const i32 merged[6][8] = {{0, 1, 3, 3, 4, 1, 3, 1}, {1, 1, 2, 3, 4, 3, 2, 2}, {2, 3, 3, 3, 4, 3, 3, 3},
                            {3, 1, 3, 3, 4, 5, 6, 1}, {1, 3, 2, 3, 4, 3, 6, 2}, {2, 1, 2, 3, 4, 1, 2, 7}};
  // Every new orientation against existing ones 1..7 (4 is never matched),
  // on row 1 of the border.
  for (i32 o : {1, 2, 3, 5, 6, 7, 12}) {
    for (i32 d : {1, 2, 3, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "new " << o << " on " << d);
      // Merging changes the first room's tile in place, so each pairing needs fresh rooms.
      Pair p;
      Grid ga(4, 4), oa(4, 4), gb(4, 4), ob(4, 4);
      ga.Set(4, 1, Cell(TILECELL_WALL | TILECELL_SHARED));
      oa.Set(4, 1, d);
      Build(p.a, ga, &oa);
      const DrlgTileGroup* groupA = p.a->ptTiles->ptGroups;
      ASSERT_NE(groupA, nullptr);
      // Held across the second build on purpose: the merge rewrites this very tile, and its new
      // orientation is read through the pointer.
      DrlgTile* t = const_cast<DrlgTile*>(Find(p.a->ptTiles->ptWalls, p.a->ptTiles->nWalls, 4, 1, d));
      ASSERT_NE(t, nullptr);
      gb.Set(0, 1, Cell(TILECELL_WALL | TILECELL_SHARED));
      ob.Set(0, 1, o);
      Build(p.b, gb, &ob);
      const i32 want = kind[o] >= 0 ? merged[kind[o]][d] : o;
      EXPECT_EQ(t->nOrientation, want);
      EXPECT_LE(p.b->ptTiles->nWalls, p.b->ptTiles->nWallCapacity);
      const DrlgTile* companion = Find(p.a->ptTiles->ptWalls, p.a->ptTiles->nWalls, 4, 1, 4);
      // A double wall that becomes a single one keeps its second half in the array, but hidden. If
      // it stays double, the half must stay visible.
      if (d == 3 && want != 3) {
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->dwFlags & 0x8, 0x8u) << "the pair's second half is hidden";
      } else if (companion) {
        EXPECT_EQ(companion->dwFlags & 0x8, 0u);
      }
      if (d != 3 && want == 3) {
        // B draws the pair; A's wall carries 0xC000 (its 0x8 cleared again).
        EXPECT_EQ(t->dwFlags & 0xC000, 0xC000u);
        EXPECT_NE(Find(p.b->ptTiles->ptWalls, p.b->ptTiles->nWalls, 0, 1, 3), nullptr);
        EXPECT_NE(Find(p.b->ptTiles->ptWalls, p.b->ptTiles->nWalls, 0, 1, 4), nullptr);
        // This is what the spare counted for a border wall is for: one cell, but room for both
        // halves of the pair.
        EXPECT_EQ(p.b->ptTiles->nWalls, 2);
      } else {
        EXPECT_EQ(p.b->ptTiles->nWalls, 0) << "B merged into A's wall";
      }
    }
  }
}

TEST_F(RoomTileShared, MergeRulesBeforeTheTable) {
  struct Case {
    const char* what;
    bool ownerB;  // the existing tile is B's (on its first column), else A's (its extra column)
    u32 ownerCell;
    i32 d;
    u32 newCell;
    i32 o;
    i32 result;
  };
  const u32 w = TILECELL_WALL | TILECELL_SHARED;
  // Bit 7 of the first room's cell becomes flag 0x1 on its tile, and the rules treat it
  // differently from bit 7 of the newly built cell. The special walls here are orientations 8 and
  // 9; whether the tile lies on its room's first column decides some of their cases.
  const Case cases[] = {
      {"the table", false, w, 5, w, 1, 1},
      {"the table, into a pair", false, w, 5, w, 2, 3},
      {"flag 0x1 on a special tile: only its flags", false, w | 0x80, 8, w, 1, 8},
      {"flag 0x1 on another tile: nothing", false, w | 0x80, 2, w, 1, 2},
      {"bit 7 of the new cell skips the table", false, w, 2, w | 0x80, 1, 1},
      {"a special tile on its room's first column stays", true, w, 8, w, 1, 8},
      {"a special new tile on its room's first column skips the table", false, w, 1, w, 8, 8},
      {"a special new tile elsewhere merges nothing", true, w, 1, w, 9, 1},
      {"an orientation the table leaves replaces the tile's", false, w, 8, w, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p(1);
    DrlgRoom* owner = c.ownerB ? p.b : p.a;
    DrlgRoom* merger = c.ownerB ? p.a : p.b;
    // Both are level column 44: x 4 in the left room, where it is the extra column, and x 0 in the
    // right one.
    const i32 ownerX = c.ownerB ? 0 : 4, mergerX = c.ownerB ? 4 : 0;
    Grid g1(4, 4), o1(4, 4), g2(4, 4), o2(4, 4);
    g1.Set(ownerX, 1, c.ownerCell);
    o1.Set(ownerX, 1, static_cast<u32>(c.d));
    Build(owner, g1, &o1);
    const DrlgTile* t = Find(owner->ptTiles->ptWalls, owner->ptTiles->nWalls, ownerX, 1, c.d);
    ASSERT_NE(t, nullptr);
    g2.Set(mergerX, 1, c.newCell);
    o2.Set(mergerX, 1, static_cast<u32>(c.o));
    Build(merger, g2, &o2);
    EXPECT_EQ(t->nOrientation, c.result);
    EXPECT_EQ(merger->ptTiles->nWalls, c.result == 3 ? 2 : 0) << "a merge into orientation 3 draws a pair here";
  }
}

// B's double wall on its first column, under its game room's collision map;
// A's extra column merges a single wall into it.
TEST_F(RoomTileShared, DoubleWallMergedIntoASingleOneLeavesTheMap) {
  Pair p;
  Grid ga(4, 4), oa(4, 4), gb(4, 4), ob(4, 4);
  gb.Set(0, 1, Cell(TILECELL_WALL | TILECELL_SHARED, 5, 0));
  ob.Set(0, 1, 3);
  Build(p.b, gb, &ob);
  ASSERT_EQ(p.b->ptTiles->nWalls, 2);
  GameRoom game{};
  // The first four numbers are in squares and the last four in tiles, five squares to a tile: 44
  // tiles are 220 squares, 4 tiles are 20.
  game.tRoomCoords = {44 * 5, 40 * 5, 20, 20, 44, 40, 4, 4};
  // The collision map is made from this list, so the tiles must be built before
  // CollisionRoomAlloc.
  game.ptTiles = &p.b->ptTiles->tLists;
  GameRoom* self = &game;
  game.ppAdjacentRooms = &self;
  game.nAdjacentRooms = 1;
  CollisionRoomAlloc(nullptr, &game);
  // The merge below finds the collision map through this pointer and takes the replaced wall's
  // bits out of it.
  p.b->ptGameRoom = &game;
  auto words = [&] {
    // The 25 squares of level tile (44, 41), which start at (220, 205). The set shows at once
    // whether they all hold the same word: 0x01 of orientation 3 and 0x02 of orientation 4 make
    // 0x03.
    std::set<u16> seen;
    for (i32 dy = 0; dy < 5; ++dy)
      for (i32 dx = 0; dx < 5; ++dx) seen.insert(CollisionGetFlagsAt(&game, 220 + dx, 205 + dy, 0xFFFF));
    return seen;
  };
  ASSERT_EQ(words(), (std::set<u16>{0x03}));
  ga.Set(4, 1, Cell(TILECELL_WALL | TILECELL_SHARED, 5, 0));
  oa.Set(4, 1, 12);
  Build(p.a, ga, &oa);
  const DrlgTile* wall = Find(p.b->ptTiles->ptWalls, 2, 0, 1, 12);
  const DrlgTile* companion = Find(p.b->ptTiles->ptWalls, 2, 0, 1, 4);
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->dwFlags & 0x8, 0x8u);
  EXPECT_EQ(wall->dwFlags & 0x8, 0u);
  EXPECT_EQ(words(), (std::set<u16>{0x04})) << "only the new wall's bits stay";
  EXPECT_EQ(p.a->ptTiles->nWalls, 0);
  // The game room is a local made after the pair and dies before it, so the link is cut before the
  // pair's destructor releases the tiles.
  p.b->ptGameRoom = nullptr;
  CollisionRoomFree(nullptr, &game);
}

TEST_F(RoomTileShared, BorderWarpWallsStayOutOfTheGroup) {
  Pair p(21);
  DrlgWarpLink* link = Level::Link(p.a, 2);
  Grid ga(4, 4), oa(4, 4);
  ga.Set(2, 1, Cell(TILECELL_WALL | TILECELL_SHARED, 0, 1));
  oa.Set(2, 1, 10);
  ga.Set(1, 1, Cell(TILECELL_WALL | TILECELL_SHARED, 0, 2));
  oa.Set(1, 1, 1);
  ga.Set(4, 2, Cell(TILECELL_WALL | TILECELL_SHARED, 0, 1));  // outside A's rectangle: nothing
  oa.Set(4, 2, 10);
  Build(p.a, ga, &oa);
  // Warp lists and groups chain through the same ptNext, so a tile can be in only one of them. A
  // shared warp wall goes to its link alone; in both, the two chains would run into each other.
  const auto unlit = List(link->ptUnlitTiles);
  ASSERT_EQ(unlit.size(), 1u);
  EXPECT_EQ(unlit[0]->nX, 2);
  EXPECT_EQ(unlit[0]->ptNext, nullptr);
  EXPECT_EQ(List(link->ptLitTiles).size(), 1u);
  ASSERT_NE(p.a->ptTiles->ptGroups, nullptr);
  const auto group = List(p.a->ptTiles->ptGroups->ptFirst);
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(group[0]->nOrientation, 1);
  // The warp wall, its lit copy and the plain wall. The cell on the extra column draws nothing.
  EXPECT_EQ(p.a->ptTiles->nWalls, 3);
}

// The second room adds no tile of its own for a shared floor or roof that the first one has drawn;
// the first room's tile takes over what is needed.
TEST_F(RoomTileShared, FloorsAndRoofsMergeInPlace) {
  Pair p;
  Grid ga(4, 4), gb(4, 4);
  ga.Set(4, 2, Cell(TILECELL_FLOOR | TILECELL_SHARED, 30, 0));
  ga.Set(4, 3, Cell(TILECELL_ROOF | TILECELL_SHARED));
  Build(p.a, ga, nullptr);
  ASSERT_EQ(p.a->ptTiles->nFloors, 1);
  DrlgTile* floor = &p.a->ptTiles->ptFloorTiles[0];
  EXPECT_EQ(floor->dwFlags & 0x8, 0x8u);
  gb.Set(0, 2, Cell(TILECELL_FLOOR | TILECELL_SHARED, 1, 0));
  gb.Set(0, 3, Cell(TILECELL_ROOF | TILECELL_SHARED));
  Build(p.b, gb, nullptr);
  EXPECT_EQ(p.b->ptTiles->nFloors, 0);
  EXPECT_EQ(p.b->ptTiles->nRoofs, 0);
  // A hidden filler floor takes the visible floor of the neighbour.
  EXPECT_EQ(VqCMPTileGetMainIndex(floor->ptTile), 1u);
  EXPECT_EQ(floor->dwFlags & 0x8, 0u);
  EXPECT_EQ(p.a->ptTiles->ptRoofTiles[0].nOrientation, 13);
}

TEST_F(RoomTileShared, CapacityOverflowIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Level lv(21);
        DrlgRoom* r = lv.Add(40, 40, 2, 2);
        r->ptTiles->nWallCapacity = 1;
        DrlgRoomAllocTileArrays(r);
        DropArchives();
        RoomTileAddWall(r, nullptr, 40, 40, Cell(TILECELL_WALL), RoomTilePick(r, 1, 0), 1);
        RoomTileAddWall(r, nullptr, 41, 40, Cell(TILECELL_WALL), RoomTilePick(r, 1, 0), 1);
      },
      testing::ExitedWithCode(255), "Room at tile \\(40, 40\\) of level 21: walls beyond the 1 counted");
}

TEST_F(RoomTileShared, GrownRoofsKeepTheirTilesChained) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 2, 2);
  r->ptTiles->nRoofCapacity = 2;
  DrlgRoomAllocTileArrays(r);
  RoomTileAddRoofPicked(r, 40, 40, 0);
  RoomTileAddRoofPicked(r, 41, 40, 0);
  // The tiles move to a larger array, of 2 + 3 = 5, so list heads and ptNext pointers into the old
  // one have to be redirected. The array address is therefore read only after this call.
  RoomTileGrowRoofs(nullptr, r->ptTiles, 3);
  EXPECT_EQ(r->ptTiles->nRoofCapacity, 5);
  const DrlgTile* roofs = r->ptTiles->ptRoofTiles;
  EXPECT_EQ(r->ptTiles->tLists.tRoofs.ptTiles, roofs);
  EXPECT_EQ(roofs[0].nX, 0);
  EXPECT_EQ(roofs[1].nX, 1);
  EXPECT_EQ(roofs[0].ptNext, &roofs[1]);
  EXPECT_EQ(roofs[1].ptNext, nullptr);
  RoomTileAddRoofPicked(r, 40, 41, 0);
  EXPECT_EQ(r->ptTiles->nRoofs, 3);
}

using RoomTilePops = RoomTileKit;

// The pops' tick follows this clock while a test holds it.
u64 gPopClock = 0;
u64 PopClock() { return gPopClock; }
struct HeldClock {
  // The clock source is global. The destructor sets it back to none, so a test that ends early
  // doesn't leave its frozen time to the next one.
  explicit HeldClock(u64 ms) {
    gPopClock = ms;
    PlatSetClockSource(PopClock);
  }
  ~HeldClock() { PlatSetClockSource(nullptr); }
  // The pop clock: the tick plus the fade's length.
  static u32 Now() { return PlatGetTickCount() + DRLGTILE_FADE_MS; }
};

// Walls of one row per case kind, built into a room at (40, 40):
// main 6 fades, main 7 is another value, bit 28 keeps the wall, bit 26 is a
// pop tile that shows while its area is faded.
constexpr u32 kNoFadeCell = 0x10000000, kPopCell = 0x4000000;
void BuildPopWalls(DrlgRoom* r, const std::vector<std::tuple<i32, i32, u32>>& walls) {
  Grid g(r->nTileWidth, r->nTileHeight), o(r->nTileWidth, r->nTileHeight);
  for (const auto& [x, y, cell] : walls) {
    g.Set(x, y, cell);
    o.Set(x, y, 1);
  }
  Build(r, g, &o);
}
// Null when the room has no such wall.
const DrlgTile* WallAt(const DrlgRoom* r, i32 x, i32 y) { return Find(r->ptTiles->ptWalls, r->ptTiles->nWalls, x, y, 1); }

TEST_F(RoomTilePops, FadesTouchTheAreasWallsOfItsValueAndResumeFromTheirAlpha) {
  Level lv(1);
  DrlgRoom* r = lv.Add(40, 40, 4, 4);
  BuildPopWalls(r, {{1, 1, Cell(TILECELL_WALL, 6)},
                    {0, 0, Cell(TILECELL_WALL, 6)},  // inside only by the tile added round the area
                    {3, 1, Cell(TILECELL_WALL, 6)},  // beyond that
                    {2, 1, Cell(TILECELL_WALL, 7)},
                    {1, 2, Cell(TILECELL_WALL | kNoFadeCell, 6)},
                    {2, 2, Cell(TILECELL_WALL | kPopCell, 6)}});
  // One tile, (41, 41). The fade reaches one tile further on each side, so 40 to 42: room tile (0,
  // 0) is inside, while x 3 is level tile 43 and outside.
  const DrlgRect area{41, 41, 1, 1};
  const u32 t = 10000;
  // The pop tile is hidden until its area fades.
  const DrlgTile* pop = WallAt(r, 2, 2);
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->dwFlags & (DRLGTILE_HIDDEN | DRLGTILE_POP_REVEAL), DRLGTILE_HIDDEN | DRLGTILE_POP_REVEAL);
  // The 0 fades the walls out, a 1 fades them back in. A full fade takes 500 ms here, so alpha is
  // 128 halfway, at 250 ms.
  PresetFadePopTiles(r, area, 6, 0, t);
  struct Case {
    const char* what;
    i32 x, y;
    bool fades;
  };
  const Case cases[] = {{"in the area", 1, 1, true},       {"on the added border", 0, 0, true},
                        {"beyond the border", 3, 1, false}, {"another main index", 2, 1, false},
                        {"flag 0x100", 1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DrlgTile* w = WallAt(r, c.x, c.y);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dwDrawFlags, c.fades ? DRLGTILE_DRAW_FADE : 0u);
    EXPECT_EQ(RoomTileGetAlpha(w, t + 250), c.fades ? 128u : 255u);
    EXPECT_EQ(RoomTileGetAlpha(w, t + 500), c.fades ? 0u : 255u);
  }
  // The pop tile goes the other way: it shows at once when the area fades out, without a fade of
  // its own.
  EXPECT_EQ(pop->dwFlags & DRLGTILE_HIDDEN, 0u);
  EXPECT_EQ(pop->dwDrawFlags, 0u);

  // Back in 100 ms before the fade out ended: from the alpha it had then.
  const DrlgTile* w = WallAt(r, 1, 1);
  const u32 back = t + 100;
  // After 100 of 500 ms alpha has dropped by 51, from 255 to 204.
  const u32 alpha = RoomTileGetAlpha(w, back);
  EXPECT_EQ(alpha, 204u);
  // The fade in always runs from 0 to 255; to resume, its start is set back. Alpha 204 is 400 ms
  // into it, so 100 ms are left.
  PresetFadePopTiles(r, area, 6, 1, back);
  EXPECT_EQ(std::make_tuple(w->bFadeFrom, w->bFadeTo), std::make_tuple(u8{0}, u8{255}));
  EXPECT_NEAR(static_cast<i32>(RoomTileGetAlpha(w, back)), static_cast<i32>(alpha), 1);
  EXPECT_EQ(RoomTileGetAlpha(w, back + 100), 255u) << "the fade ends when the full one would have";
  EXPECT_EQ(pop->dwDrawFlags, DRLGTILE_DRAW_POP_FADE);
  EXPECT_EQ(pop->dwFadeStart, back);
  // Out again at full alpha: a whole fade; from alpha 0 in: a whole one too.
  PresetFadePopTiles(r, area, 6, 0, back + 200);
  EXPECT_EQ(w->dwFadeStart, back + 200);
  EXPECT_EQ(pop->dwDrawFlags, 0u);
  PresetFadePopTiles(r, area, 6, 1, back + 900);
  EXPECT_EQ(w->dwFadeStart, back + 900);
  EXPECT_EQ(RoomTileGetAlpha(w, back + 900), 0u);
  EXPECT_EQ(RoomTileGetAlpha(w, back + 1400), 255u);
}

// One region over three rooms in a row at (40, 40), (44, 40) and (48, 40),
// the last without a game room; areas 0 and 2 share their id, area 1 has its
// own. The pad is 3 squares.
struct PopRegion {
  PopRegion() : lv(1) {
    record.nPopPad = 3;
    region.ptLvlPrest = &record;
    region.tRect = {40, 40, 12, 4};
    region.nPops = 3;
    ids = {1, 2, 1};
    values = {6, 6, 6};
    starts = {0, 0, 0};
    // Four numbers per area: x, y, width and height in level tiles. Area 0 lies in the first room,
    // areas 1 and 2 in the second.
    rects = {41, 41, 2, 2, 45, 41, 2, 1, 45, 43, 1, 1};
    // The region borrows the storage of these vectors, so they must keep their size for as long as
    // it is used.
    region.pnPopIds = ids.data();
    region.pnPopValues = values.data();
    region.pdwPopStart = starts.data();
    region.pnPopRects = rects.data();
    for (i32 k = 0; k < 3; ++k) {
      DrlgRoom* r = lv.Add(40 + 4 * k, 40, 4, 4);
      data[k].ptRegion = &region;
      r->nKind = PRESET_ROOM_KIND;
      r->pKindData = &data[k];
      if (k < 2) r->ptGameRoom = &games[k];
      std::vector<std::tuple<i32, i32, u32>> walls;
      for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 4; ++x) walls.emplace_back(x, y, Cell(TILECELL_WALL, 6));
      BuildPopWalls(r, walls);
      rooms.push_back(r);
    }
    Level::Nearby(rooms);
  }
  // The kind data and the game rooms are members declared after the level, so they are destroyed
  // before it. Detaching them here keeps the level's destructor from releasing rooms that still
  // point at them.
  ~PopRegion() {
    for (DrlgRoom* r : rooms) {
      r->pKindData = nullptr;
      r->nKind = 0;
      r->ptGameRoom = nullptr;
    }
  }
  // The fade starts of the walls of room k, row by row.
  std::vector<u32> Starts(i32 k) const {
    std::vector<u32> out;
    for (i32 y = 0; y < 4; ++y)
      for (i32 x = 0; x < 4; ++x) {
        const DrlgTile* w = WallAt(rooms[static_cast<size_t>(k)], x, y);
        // A wall without a fade gives 0. Every cell has a wall, so WallAt can't return null here.
        out.push_back(w->dwDrawFlags & DRLGTILE_DRAW_FADE ? w->dwFadeStart : 0);
      }
    return out;
  }
  Level lv;
  LvlPrestRecord record{};
  PresetRegion region{};
  std::vector<i32> ids, values, rects;
  std::vector<u32> starts;
  PresetRoomData data[3]{};
  GameRoom games[2]{};
  std::vector<DrlgRoom*> rooms;
};

// The walls of room k (rows of 4) whose fade starts at tick s, the others 0.
std::vector<u32> Marked(u32 s, const std::vector<i32>& cells) {
  std::vector<u32> out(16, 0);
  for (i32 c : cells) out[static_cast<size_t>(c)] = s;
  return out;
}

TEST_F(RoomTilePops, StandingInAnAreaFadesItsGroupInTheNearbyRoomsAndLeavingFadesItBack) {
  PopRegion p;
  HeldClock clock(50000);
  const u32 t0 = HeldClock::Now();
  // Area 0, tiles (41..42, 41..42): squares 205..214, with the pad to 217.
  PresetUpdatePopsAt(p.rooms[0], 217, 206, 0);
  EXPECT_EQ(p.starts, (std::vector<u32>{t0, 0, t0}));
  // Room A: area 0 and its added border (40..43, 40..43), the whole room.
  EXPECT_EQ(p.Starts(0), Marked(t0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // Room B: area 2 (45, 43) with its border (44..46, 42..44): rows 2, 3.
  EXPECT_EQ(p.Starts(1), Marked(t0, {8, 9, 10, 12, 13, 14}));
  EXPECT_EQ(p.Starts(2), Marked(0, {})) << "a room without a game room is left alone";

  // Staying: nothing moves; with force the areas fade again from their start
  // (a wall built since joins them) and take the tick of now.
  gPopClock += 100;
  PresetUpdatePopsAt(p.rooms[0], 210, 210, 0);
  EXPECT_EQ(p.starts, (std::vector<u32>{t0, 0, t0}));
  // Clearing the draw flags stands for a wall built again while the area is faded. The forced call
  // must give it the old start t0, so that it is as far along as its neighbours, before the areas
  // take the new tick.
  DrlgTile* rebuilt = const_cast<DrlgTile*>(WallAt(p.rooms[1], 1, 3));
  rebuilt->dwDrawFlags = 0;
  PresetUpdatePopsAt(p.rooms[0], 210, 210, 1);
  EXPECT_EQ(p.Starts(1), Marked(t0, {8, 9, 10, 12, 13, 14}));
  const u32 t1 = HeldClock::Now();
  EXPECT_EQ(p.starts, (std::vector<u32>{t1, 0, t1}));

  // One square past the pad: outside every area. The faded ones come back
  // from their alpha; every start returns to 0.
  gPopClock += 150;
  // 100 and 150 ms after t0. The walls still run from t0, as the forced call changed only the
  // starts of the areas.
  const u32 t2 = HeldClock::Now();
  const DrlgTile* w = WallAt(p.rooms[0], 1, 1);
  const u32 alpha = RoomTileGetAlpha(w, t2);
  EXPECT_EQ(alpha, 128u);  // 250 ms into the fade
  PresetUpdatePopsAt(p.rooms[0], 218, 206, 0);
  EXPECT_EQ(p.starts, (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(w->bFadeTo, 255);
  EXPECT_NEAR(static_cast<i32>(RoomTileGetAlpha(w, t2)), static_cast<i32>(alpha), 1);
  EXPECT_EQ(RoomTileGetAlpha(WallAt(p.rooms[1], 1, 3), t2 + 500), 255u);

  // Area 1 from room B: only its own id fades; the same call again is idle.
  gPopClock += 1000;
  const u32 t3 = HeldClock::Now();
  // Square (227, 206) is level tile (45, 41), in area 1. Room tile (2, 1) is tile (46, 41) and
  // fades; (1, 3) is tile (45, 43), below the added border that ends at row 42, and belongs to id
  // 1, so it stays at 255.
  PresetUpdatePopsAt(p.rooms[1], 227, 206, 0);
  EXPECT_EQ(p.starts, (std::vector<u32>{0, t3, 0}));
  EXPECT_EQ(RoomTileGetAlpha(WallAt(p.rooms[1], 2, 1), t3 + 500), 0u);
  EXPECT_EQ(RoomTileGetAlpha(WallAt(p.rooms[1], 1, 3), t3 + 500), 255u);
  PresetUpdatePopsAt(p.rooms[1], 227, 206, 0);
  EXPECT_EQ(p.starts, (std::vector<u32>{0, t3, 0}));
  // A player in a room that is no preset room selects nothing: all back.
  const i32 kind = p.rooms[1]->nKind;
  // Changed for this one call only. The areas of the last call still have to be faded back, which
  // the starts of 0 show.
  p.rooms[1]->nKind = 0;
  PresetUpdatePopsAt(p.rooms[1], 227, 206, 0);
  p.rooms[1]->nKind = kind;
  EXPECT_EQ(p.starts, (std::vector<u32>{0, 0, 0}));
  // Through the act's forwarder; a null room is ignored.
  p.games[0].ptDrlgRoom = p.rooms[0];
  DungeonUpdateRoomPops(&p.games[0], 206, 206, 0);
  EXPECT_NE(p.starts[0], 0u);
  DungeonUpdateRoomPops(nullptr, 0, 0, 0);
}

}  // namespace
