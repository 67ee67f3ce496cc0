// Level types load their tile files into their sets; a file the codec refuses
// ends the load, naming the file and the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/TileWriter.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

namespace {

// Runs the level type loader against real files: each test writes tile files and a lvltypes table
// into a temporary folder, loads the table, then the tiles it names, and looks at the resulting
// sets, at the tile count or at how the process ends. SetUp makes that folder current and TearDown
// undoes the global state, which the tests share. The log switch is set while statics are
// initialised, before a test runs, because the refusal test matches messages on stderr.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

class TileFileLevelTypes : public testing::Test, protected vqtest::TableFolder {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogEcho);
    // Read before the change, since TearDown needs it to go back.
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    // Off, so that the loader takes the .txt tables written here; TearDown turns it on again
    // because the switch outlives the fixture.
    DataTablesSetBinOnly(0);
    ASSERT_TRUE(VqCMPQuantizerInit("", 1, 255));
  }
  void TearDown() override {
    // Also runs after DataTablesFreeAll in the second test, so these calls must cope with tables
    // already freed.
    DataTablesFreeLevelTypeTiles();
    DataTablesFreeLvlTypes();
    VqCMPTileShutdown(0);
    DataTablesSetBinOnly(1);
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }
  // A kit-made tile file, spoiled as the kit's broken files are, as a loose file.
  void Tiles(const std::string& name, const std::string& source, const char* spoil = nullptr,
             void (*edit)(std::vector<u8>&) = nullptr) {
    std::vector<u8> image;
    std::string why;
    ASSERT_TRUE(vqdata::BuildTileFile(source, &image, &why)) << why;
    if (spoil) {
      ASSERT_TRUE(vqdata::BreakTileFile(spoil, &image));
    }
    if (edit) edit(image);
    Write("DATA/GLOBAL/TILES/" + name, std::string(image.begin(), image.end()));
  }
  std::string m_old;
};

const char kFloor[] = "transparent FF00FF\ntile 0 0 1\nwall 0 -32\ntile 0 0 0 rarity 3\nwall 0 -32\n";

TEST_F(TileFileLevelTypes, SetsHoldTheirFiles) {
  Tiles("Act1/Floor.zi1", kFloor);
  Tiles("Act1/Wall.zi1", "transparent FF00FF\ntile 1 1 0\nwall 0 -32\n");
  // The row number is the level type. "0" means no file: slot 3 of row 1 stays null, and row 0
  // still gets a set, with an empty slot 0.
  Text("lvltypes", {"File 1", "File 2", "File 3", "File 4", "Act"},
       {{"0", "", "", "", "0"}, {"Act1/Floor.zi1", "Act1/Wall.zi1", "Act1/Floor.zi1", "0", "0"}});
  DataTablesLoadLvlTypes(nullptr);
  DataTablesLoadLevelTypeTiles(nullptr);
  const auto* set = reinterpret_cast<TileFileSet*>(DataTablesGetLevelTypeTiles(1));
  ASSERT_NE(set, nullptr);
  // The same file twice: two slots of one shared table.
  EXPECT_NE(set->slot[0], nullptr);
  EXPECT_NE(set->slot[1], nullptr);
  EXPECT_EQ(set->slot[2], set->slot[0]);
  EXPECT_EQ(set->slot[3], nullptr);
  TileHandle* found[40];
  // One tile, the 0 0 0 one with rarity 3, is found twice because its file stands in slots 0 and
  // 2.
  ASSERT_EQ(VqCMPTileFind(set, 0, 0, 0, found, 40), 2u);
  EXPECT_EQ(VqCMPTileGetRarity(found[0]), 3u);
  EXPECT_EQ(std::string(VqCMPTileGetFileName(found[0])), "DATA\\GLOBAL\\TILES\\Act1\\Floor.zi1");
  EXPECT_EQ(VqCMPTileFind(set, 1, 1, 0, found, 40), 1u);
  EXPECT_EQ(reinterpret_cast<TileFileSet*>(DataTablesGetLevelTypeTiles(0))->slot[0], nullptr);
}

// A program with no tile cache (a server, a tool) ends with the tables: the
// tile files their levels loaded go with them.
TEST_F(TileFileLevelTypes, FreeingTheTablesFreesTheTileFilesTheyLoaded) {
  Tiles("Act1/Floor.zi1", kFloor);
  Text("lvltypes", {"File 1", "File 2", "Act"}, {{"0", "", "0"}, {"Act1/Floor.zi1", "0", "0"}});
  DataTablesLoadLvlTypes(nullptr);
  DataTablesLoadLevelTypeTiles(nullptr);
  // The callback does nothing; the return value alone gives the number of tiles, two for kFloor.
  auto count = [] { return VqCMPTileProjectForEachTile([](TileHandle*, void*) {}, nullptr); };
  ASSERT_EQ(count(), 2u);
  DataTablesFreeAll();
  EXPECT_EQ(count(), 0u);
}

TEST_F(TileFileLevelTypes, RefusedFilesEndTheLoad) {
  struct Case {
    const char* name;
    const char* spoil;
    void (*edit)(std::vector<u8>&);
    const char* reason;
    // A missing file fails on opening, before the codec sees it, so its message starts differently
    // and has no reason.
    const char* before = "Tile file ";
  };
  const Case cases[] = {
      {"v6.zi1", "v6", nullptr, "version 6 is not 7"},
      {"short.zi1", "short", nullptr, "3 tile records pass its 372 bytes"},
      {"offsets.zi1", nullptr, [](std::vector<u8>& b) { KStore32(b.data() + 4, 0x4); }, "lack the offsets bit"},
      {"runtime.zi1", nullptr,
       [](std::vector<u8>& b) { KStore32(b.data() + TILE_FILE_HEADER_SIZE + TILE_BLOCK_POINTER, 0x1000); },
       "tile 0 carries run-time words"},
      {"missing.zi1", nullptr, nullptr, "", "Error opening file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "missing.zi1") Tiles(std::string("Act2/") + c.name, kFloor, c.spoil, c.edit);
    Text("lvltypes", {"File 1", "File 2", "File 3", "Act"},
         {{"0", "", "", "0"}, {"Act1/Ok.zi1", std::string("Act2/") + c.name, "0", "0"}});
    Tiles("Act1/Ok.zi1", kFloor);
    DataTablesLoadLvlTypes(nullptr);
    // The dots are regex wildcards and match the backslashes of the logged path.
    const std::string file = std::string("DATA.GLOBAL.TILES.Act2.") + c.name;
    // The load ends a child process, so the parent never holds tiles and frees just the table
    // before the next case.
    EXPECT_EXIT(DataTablesLoadLevelTypeTiles(nullptr), testing::ExitedWithCode(255),
                c.before + file + ".*" + c.reason + ".*Data table lvltypes, row 1: the tile file " + file + " cannot be loaded");
    DataTablesFreeLvlTypes();
  }
}

}  // namespace
