// The level tables: both views of levels.txt, the portal list and waypoint
// flags, the generator tables with their tile paths and type map, the
// counted preset-map cache, and the automap cels. Each test runs in a fresh
// working folder with loose texts and string tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Automap.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/DrlgPreset.h"
#include "VqCommon/tests/world/CollisionRooms.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/PresetMapWriter.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

// The initializer runs before main, and the comma operator makes its value true. The EXPECT_EXIT
// patterns below are matched against the child's stderr, so the fatal messages have to be written
// there and not only to a log file.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Longer than the 39 characters a level name keeps, so the cut shows. It is plain ASCII, which
// lets a test widen it byte by byte into UTF-16 for the comparison.
const std::string kFifty = "Fifty characters of a level name, and then some..!";  // 50

// Fixture that gives each test its own folder of texts and string tables, and undoes the
// process-wide state afterwards: current folder, file system, string tables and loaded data
// tables. A test writes its texts first and then calls the loaders, because a loader reads what
// the folder holds at that moment.
class LevelTablesTest : public testing::Test, protected vqtest::TableFolder {
 protected:
  // The order matters: the current folder changes before the file system starts, and both string
  // tables are written before StringTableLoad reads them. Bin-only mode is switched off so that
  // the loaders take the texts a test has just written.
  void SetUp() override {
    ASSERT_EQ(kFifty.size(), 50u);
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    StringTableForgetLanguage();
    Strings("string.tbl", "0\t\t\n1\tstrTown\tT\xC3\xA9n Town\n2\tstrLong\t" + kFifty + "\n500\tstrMissing\tmissing\n");
    Strings("patchstring.tbl", "0\t\t\n500\tstrMissing2\tmissing\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
  }
  // Runs after a failed assertion too, so it copes with a partly loaded state. The monster index
  // is created by a test itself and is freed here separately, then cleared so that the next test
  // does not find a dangling pointer. The string tables are unloaded in a loop until none is left,
  // and the old folder comes back last.
  void TearDown() override {
    DataTablesFreeAll();
    if (sgtDataTables.pMonStatsIndex) ExcelIndexFree(sgtDataTables.pMonStatsIndex);
    sgtDataTables.pMonStatsIndex = nullptr;
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }

  // levels.txt of n placeholder rows, with cells set by row and column.
  void Levels(i32 n, const std::map<std::pair<i32, std::string>, std::string>& cells) {
    // Only the columns named here reach the file. A cell given for another column, or for a row of
    // n or above, is dropped without an error, so a new column has to be added here before a test
    // can set it.
    Row header = {"Id", "Waypoint", "Portal", "LevelName", "LevelWarp", "MonLvl1", "MonLvl2Ex", "mon1", "mon2",
                  "nmon1", "umon1", "camt1", "camt2", "DrlgType", "LevelType"};
    Rows rows;
    for (i32 r = 0; r < n; ++r) {
      Row row;
      for (const std::string& c : header) {
        auto it = cells.find({r, c});
        // A cell that is not given gets a default: 255 for Waypoint, which means no waypoint, the
        // row number for Id, and empty text for the rest. Row 2 without cells thus reads Id 2,
        // Waypoint 255.
        row.push_back(it != cells.end() ? it->second : c == "Waypoint" ? "255" : c == "Id" ? std::to_string(r) : "");
      }
      rows.push_back(row);
    }
    Text("levels", header, rows);
  }

  vqtest::TempRoot m_root;
  std::string m_old;
};

TEST_F(LevelTablesTest, BothViewsOfTheLevelRows) {
  // The monster names of the lists, as the monster statistics file them.
  sgtDataTables.pMonStatsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  // The index numbers names in the order they are added: skeleton 0, wolf 1, zombie 2. It has to
  // be filled before the levels load, since the monster columns are turned into these numbers
  // then.
  for (const char* m : {"skeleton", "wolf", "zombie"}) ExcelIndexAddStr(sgtDataTables.pMonStatsIndex, m);
  Levels(4, {{{1, "LevelName"}, "strTown"}, {{1, "LevelWarp"}, "strLong"}, {{1, "MonLvl1"}, "-1"},
             {{1, "MonLvl2Ex"}, "44"}, {{1, "mon1"}, "wolf"}, {{1, "mon2"}, "zombie"}, {{1, "nmon1"}, "nobody"},
             {{1, "umon1"}, "skeleton"}, {{1, "camt1"}, "2"}, {{1, "camt2"}, "3"}, {{1, "Portal"}, "1"},
             {{2, "mon2"}, "wolf"}, {{2, "LevelName"}, "strNoSuchKey"}, {{3, "Portal"}, "1"},
             {{0, "Portal"}, "1"}, {{2, "DrlgType"}, "2"}, {{2, "LevelType"}, "7"}});
  // levels goes first: leveldefs is checked against its row count and has none of its own.
  DataTablesLoadLevels(nullptr);
  DataTablesLoadLevelDefs(nullptr);
  ASSERT_EQ(sgtDataTables.nNumLevels, 4);

  // Row 0 is the placeholder of the game-play view only.
  EXPECT_EQ(DataTablesGetLevelsRecord(0), nullptr);
  EXPECT_EQ(DataTablesGetLevelsRecord(4), nullptr);
  EXPECT_EQ(DataTablesGetLevelDefsRecord(0), &sgtDataTables.ptLevelDefs[0]);
  EXPECT_EQ(DataTablesGetLevelDefsRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetLevelDefsRecord(4), nullptr);
  EXPECT_EQ(DataTablesGetLevelDefsRecord(2)->nDrlgType, 2);
  EXPECT_EQ(DataTablesGetLevelDefsRecord(2)->nLevelType, 7);

  struct Monster {
    i32 level;
    u8 difficulty;
    BOOL expansion;
    i32 want;
  };
  // The cases in turn: a negative level is kept as it is, difficulty 1 with the expansion reads
  // MonLvl2Ex, and an empty cell gives 0. A difficulty of 3, the placeholder row 0 and row 4
  // behind the end all fall back to 1.
  for (const Monster& m : {Monster{1, 0, 0, -1}, Monster{1, 1, 1, 44}, Monster{1, 3, 0, 1}, Monster{0, 0, 0, 1},
                           Monster{4, 0, 0, 1}, Monster{2, 2, 1, 0}})
    EXPECT_EQ(DataTablesGetLevelMonsterLevel(m.level, m.difficulty, m.expansion), m.want)
        << m.level << " " << int(m.difficulty);

  const LevelsRecord* town = DataTablesGetLevelsRecord(1);
  // wolf and zombie became 1 and 2, and 0xFFFF marks the first free entry. The count covers the
  // entries before that mark, hence 2 here and 0 for the night list, whose only name is unknown.
  EXPECT_EQ(town->wMon[0], 1);
  EXPECT_EQ(town->wMon[1], 2);
  EXPECT_EQ(town->wMon[2], 0xFFFF);
  EXPECT_EQ(town->nNumNormMon, 2);
  EXPECT_EQ(town->wNMon[0], 0xFFFF);  // a name no row has
  EXPECT_EQ(town->nNumNightMon, 0);
  EXPECT_EQ(town->nNumUniqueMon, 1);
  // An empty first entry ends the list although a second names a monster.
  EXPECT_EQ(DataTablesGetLevelsRecord(2)->wMon[1], 1);
  EXPECT_EQ(DataTablesGetLevelsRecord(2)->nNumNormMon, 0);
  EXPECT_EQ(town->nCAmt[0], 2);
  EXPECT_EQ(town->nCAmt[1], 3);

  // Names: the text of the key, at most 39 characters; an unknown key's own
  // text; an empty key nothing.
  EXPECT_EQ(std::u16string(town->wszLevelName), u"T\u00e9n Town");
  std::u16string fifty(kFifty.begin(), kFifty.end());
  EXPECT_EQ(std::u16string(town->wszLevelWarp), fifty.substr(0, 39));
  // Only the first 12 characters, the length of the key, are compared, so the test does not fix
  // what may follow them.
  EXPECT_EQ(std::u16string(DataTablesGetLevelsRecord(2)->wszLevelName).substr(0, 12), u"strNoSuchKey");
  EXPECT_EQ(DataTablesGetLevelsRecord(3)->wszLevelName[0], 0);

  i32 count = -1;
  // The list holds the row numbers whose Portal cell is set. Row 0 is among them although
  // DataTablesGetLevelsRecord(0) gives null.
  const i32* portals = DataTablesGetPortalLevels(&count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<i32>(portals, portals + 3), (std::vector<i32>{0, 1, 3}));
}

TEST_F(LevelTablesTest, LevelDefinitionsHoldTheRowsOfTheLevels) {
  // leveldefs keeps no count of its own: a twin of other rows than levels'
  // would be read by the levels' count.
  Levels(3, {});
  // This first load, with texts allowed, leaves a binary twin of leveldefs with 3 rows in the
  // folder. Below, levels is built anew with 5 rows while that twin stays as it was.
  DataTablesLoadLevels(nullptr);
  DataTablesLoadLevelDefs(nullptr);
  DataTablesFreeAll();
  Levels(5, {});
  DataTablesLoadLevels(nullptr);
  DataTablesSetBinOnly(1);
  // EXPECT_EXIT runs its statement in a child process. The fatal exit therefore does not end the
  // test program, and whatever the child loads is not loaded here afterwards.
  EXPECT_EXIT(DataTablesLoadLevelDefs(nullptr), testing::ExitedWithCode(255),
              "leveldefs: it holds 3 rows, but levels holds 5");
}

TEST_F(LevelTablesTest, WaypointNumbersAndFlagWords) {
  // Levels 2 and 4 share number 17 and the lookup has to give 2. Row 0 carries 5 so that a search
  // including it would be noticed, and row 1 keeps the default 255, which must not be found as a
  // number.
  Levels(5, {{{2, "Waypoint"}, "17"}, {{3, "Waypoint"}, "0"}, {{4, "Waypoint"}, "17"}, {{0, "Waypoint"}, "5"}});
  DataTablesLoadLevels(nullptr);
  struct Find {
    u16 field;
    BOOL found;
    i32 level;
  };
  // Row 0 is never searched; the first level of a number wins.
  for (const Find& f : {Find{17, 1, 2}, Find{0, 1, 3}, Find{5, 0, 0}, Find{255, 0, 0}, Find{300, 0, 0}}) {
    // A preset no lookup returns, which shows that the output is written on failure too: it
    // becomes 0. The reverse lookup below does the same with 9, which becomes 255.
    i32 level = -7;
    EXPECT_EQ(WaypointGetLevelFromIndex(f.field, &level), f.found) << f.field;
    EXPECT_EQ(level, f.level) << f.field;
  }
  struct Index {
    i32 level;
    BOOL found;
    u16 field;
  };
  for (const Index& i : {Index{2, 1, 17}, Index{3, 1, 0}, Index{1, 0, 255}, Index{0, 0, 255}, Index{5, 0, 255}}) {
    u16 field = 9;
    EXPECT_EQ(WaypointGetIndexFromLevel(i.level, &field), i.found) << i.level;
    EXPECT_EQ(field, i.field) << i.level;
  }

  struct Bit {
    u16 field;
    u16 word;
    u16 mask;
  };
  // A field lies in word field / 16 + 1, at bit field % 16. Field 17 gives word 2 and bit 1, mask
  // 0x0002; field 111 gives word 7 and bit 15, mask 0x8000. Word 0 holds no waypoint, so eight
  // words carry the fields 0 to 111.
  for (const Bit& b : {Bit{0, 1, 0x0001}, Bit{15, 1, 0x8000}, Bit{16, 2, 0x0001}, Bit{17, 2, 0x0002},
                       Bit{111, 7, 0x8000}}) {
    u16 history[8] = {};
    EXPECT_EQ(WaypointIsActivated(history, b.field), 0);
    WaypointActivate(history, b.field);
    // The query returns the mask of the bit and not 1, so callers may test it for nonzero but must
    // not compare it with TRUE.
    EXPECT_EQ(WaypointIsActivated(history, b.field), b.mask) << b.field;
    for (u16 w = 0; w < 8; ++w) EXPECT_EQ(history[w], w == b.word ? b.mask : 0) << b.field << " word " << w;
  }
  i32 entries = 0;
  WaypointGetBitTable(&entries);
  EXPECT_EQ(entries, MAX_WAYPOINT_FIELDS);
  u16 history[8] = {};
  EXPECT_EXIT(WaypointActivate(history, 112), testing::ExitedWithCode(255), "Waypoint 112");
  EXPECT_EXIT(WaypointIsActivated(static_cast<const u16*>(nullptr), 3), testing::ExitedWithCode(255), "Waypoint 3");
}

TEST_F(LevelTablesTest, LevelRowsBeyondTheirLimitsAreFatal) {
  // Waypoints the flag words have no bit for end the load with their row.
  for (const char* waypoint : {"112", "200", "254"}) {
    Levels(3, {{{2, "Waypoint"}, waypoint}});
    EXPECT_EXIT(DataTablesLoadLevels(nullptr), testing::ExitedWithCode(255),
                std::string("levels, row 2: column Waypoint: its waypoint ") + waypoint);
  }
  // 111 is the last number with a bit. The other rows hold 255 and load as well, because that
  // value stands for no waypoint and is exempt from the limit.
  Levels(3, {{{2, "Waypoint"}, "111"}});
  DataTablesLoadLevels(nullptr);
  DataTablesFreeLevels();

  // The largest table allowed is loaded for real and then freed, so that the load of 1024 rows
  // fails on its count and not on a table still in place.
  Levels(1023, {});
  DataTablesLoadLevels(nullptr);
  EXPECT_EQ(sgtDataTables.nNumLevels, 1023);
  DataTablesFreeLevels();
  Levels(1024, {});
  EXPECT_EXIT(DataTablesLoadLevels(nullptr), testing::ExitedWithCode(255),
              "levels: it holds 1024 rows, at most 1023 are allowed");
}

TEST_F(LevelTablesTest, TilePathsFitTheirField) {
  struct Case {
    std::string field;  // 60 bytes, zero-filled behind the text
    bool fits;
    std::string want;
  };
  const std::string name41 = "Act1/" + std::string(32, 'x') + ".zi1";  // 41 characters
  const Case cases[] = {
      {"Act1/Town/floor.zi1", true, "DATA\\GLOBAL\\TILES\\Act1\\Town\\floor.zi1"},
      {"0", true, "0"},
      {"/", true, "\\"},
      {"", true, ""},
      {"ab", true, "DATA\\GLOBAL\\TILES\\ab"},
      {name41, true, "DATA\\GLOBAL\\TILES\\Act1\\" + std::string(32, 'x') + ".zi1"},
      {name41 + "y", false, name41 + "y"},
      {std::string(60, 'z'), false, std::string(60, 'z')},  // no end in the field
  };
  for (const Case& c : cases) {
    // The text is copied without its terminator and relies on the zero fill. The case of 60
    // characters leaves no zero in the field, which is why the result is read with strnlen.
    char field[TILE_NAME_CHARS + 1] = {};
    std::memcpy(field, c.field.data(), c.field.size());
    EXPECT_EQ(DataTablesPrefixTilePath(field), c.fits) << c.field;
    EXPECT_EQ(std::string(field, strnlen(field, sizeof(field))), c.want) << c.field;
  }
}

TEST_F(LevelTablesTest, LevelTypesAndTheirFiles) {
  Text("lvltypes", {"File 1", "File 2", "File 3", "File 32", "Act", "Expansion"},
       {{"0", "", "", "", "0", "0"},
        {"Act1/Town/Floor.zi1", "Act1/Town/Wall.zi1", "0", "Act1/Last.zi1", "0", "0"},
        {"0", "", "", "", "4", "1"}});
  DataTablesLoadLvlTypes(nullptr);
  ASSERT_EQ(DataTablesGetLvlTypesCount(), 3);
  struct Case {
    i32 type;
    i32 file;
    std::string want;
  };
  // File numbers count from 0, so column File 32 is number 31. Number 32 gives an empty text
  // instead of an error, as does an empty cell, while "0" comes back unprefixed.
  for (const Case& c : {Case{1, 0, "DATA\\GLOBAL\\TILES\\Act1\\Town\\Floor.zi1"},
                        Case{1, 1, "DATA\\GLOBAL\\TILES\\Act1\\Town\\Wall.zi1"}, Case{1, 2, "0"},
                        Case{1, 31, "DATA\\GLOBAL\\TILES\\Act1\\Last.zi1"}, Case{1, 32, ""}, Case{0, 0, "0"},
                        Case{0, 5, ""}}) {
    // Filled beforehand so that a call which leaves the buffer untouched would fail the cases that
    // expect an empty text.
    char out[TILE_NAME_CHARS + 1] = "junk";
    DataTablesGetLvlTypeFile(c.type, c.file, out);
    EXPECT_EQ(std::string(out), c.want) << c.type << " " << c.file;
  }
  EXPECT_TRUE(DataTablesLvlTypeIsInAct(2, 4));
  EXPECT_FALSE(DataTablesLvlTypeIsInAct(2, 0));
  EXPECT_EQ(DataTablesGetLvlTypesRecord(2)->nExpansion, 1);
  // Both ends of the level type are checked.
  EXPECT_EXIT(DataTablesGetLvlTypesRecord(3), testing::ExitedWithCode(255), "level type 3 lies outside its 3 rows");
  EXPECT_EXIT(DataTablesLvlTypeIsInAct(-1, 0), testing::ExitedWithCode(255), "level type -1 lies outside");
  DataTablesFreeLvlTypes();
  EXPECT_EXIT(DataTablesGetLvlTypesRecord(0), testing::ExitedWithCode(255), "before the table is loaded");
  EXPECT_EXIT(DataTablesLoadLevelTypeTiles(nullptr), testing::ExitedWithCode(255), "before the table is loaded");

  // A name the tile folder leaves no room for ends the load with its place.
  Text("lvltypes", {"File 1", "File 2", "Act"}, {{"0", "", "0"}, {"0", "Act1/" + std::string(37, 'w'), "0"}});
  // 5 + 37 = 42 characters, one above the limit. In the pattern, w+ stands for the run of 37
  // letters.
  EXPECT_EXIT(DataTablesLoadLvlTypes(nullptr), testing::ExitedWithCode(255),
              "lvltypes, row 1: column File 2: its file name \"Act1/w+\" is longer than 41 characters");
}

TEST_F(LevelTablesTest, LevelTypeTileBlocks) {
  // The expansion's types are skipped without it; the list ends at "0".
  Text("lvltypes", {"File 1", "File 2", "Act", "Expansion"},
       {{"0", "Act1/After.zi1", "0", "0"}, {"Act5/Ice.zi1", "0", "4", "1"}});
  DataTablesLoadLvlTypes(nullptr);
  EXPECT_EQ(DataTablesGetLevelTypeTiles(0), nullptr);
  DataTablesLoadLevelTypeTiles(nullptr);
  // None of the named tile files exists, so opening one would end the load. Type 0 stops at its
  // first "0" before reaching After.zi1 and type 1 belongs to the expansion; both still get a
  // block of 32 empty slots.
  for (i32 type : {0, 1}) {
    void** slots = DataTablesGetLevelTypeTiles(type);
    ASSERT_NE(slots, nullptr);
    for (i32 i = 0; i < 32; ++i) EXPECT_EQ(slots[i], nullptr);
  }
  EXPECT_EQ(DataTablesGetLevelTypeTiles(2), nullptr);
  DataTablesFreeLevelTypeTiles();
  EXPECT_EQ(DataTablesGetLevelTypeTiles(0), nullptr);
  DataTablesFreeLvlTypes();
  // A tile file that cannot be loaded ends the load with its name.
  Text("lvltypes", {"File 1", "File 2", "Act"}, {{"Act1/Floor.zi1", "0", "0"}});
  DataTablesLoadLvlTypes(nullptr);
  // Four backslashes in the source are two in the regular expression, which match a single one in
  // the message.
  EXPECT_EXIT(DataTablesLoadLevelTypeTiles(nullptr), testing::ExitedWithCode(255),
              "the tile file DATA\\\\GLOBAL\\\\TILES\\\\Act1\\\\Floor.zi1 cannot be loaded");
}

TEST_F(LevelTablesTest, PresetsWarpsAndMazes) {
  Text("lvlprest", {"Def", "LevelId", "Expansion", "Files", "File1", "File2"},
       {{"0", "0", "0", "0", "0", "0"},
        {"1", "5", "0", "2", "Act1/Town/town.vpm", "Act1/Town/town2.vpm"},
        {"2", "5", "0", "1", "Act1/Other.vpm", "0"},
        {"3", "6", "1", "1", "Act5/Siege/camp.vpm", "0"}});
  // Several rows share an id and differ by direction. A row of direction b serves both sides, so
  // the lookup has to choose among them, as the cases below show.
  Text("lvlwarp", {"Id", "OffsetX", "Direction"},
       {{"1", "10", "r"}, {"1", "11", "b"}, {"2", "20", "r"}, {"2", "21", "l"}, {"3", "30", "r"}});
  Text("lvlmaze", {"Level", "Rooms", "Rooms(N)", "Rooms(H)", "SizeX", "SizeY", "Merge"},
       {{"21", "10", "11", "12", "8", "8", "100"}, {"21", "1", "1", "1", "1", "1", "1"}});
  // With flag 0 just the rows are read. The map files named above do not exist, so an attempt to
  // load them would end the test.
  DataTablesLoadLvlPrest(nullptr, 0);
  DataTablesLoadLvlWarp(nullptr);
  DataTablesLoadLvlMaze(nullptr);

  EXPECT_EQ(std::string(DataTablesGetLvlPrestRecord(1)->szFile[1]), "DATA\\GLOBAL\\TILES\\Act1\\Town\\town2.vpm");
  EXPECT_EQ(std::string(DataTablesGetLvlPrestRecord(2)->szFile[1]), "0");
  // Without the expansion its rows keep their names as they were.
  ASSERT_FALSE(SysIsExpansionInstalled());
  EXPECT_EQ(std::string(DataTablesGetLvlPrestRecord(3)->szFile[0]), "Act5/Siege/camp.vpm");
  EXPECT_EQ(DataTablesGetLvlPrestRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetLvlPrestRecord(4), nullptr);
  // Rows 1 and 2 both belong to level 5; the first one wins.
  EXPECT_EQ(DataTablesGetLvlPrestForLevel(5), DataTablesGetLvlPrestRecord(1));
  EXPECT_EQ(DataTablesGetLvlPrestForLevel(7), nullptr);
  EXPECT_EQ(DataTablesGetLvlPrestFiles(1), nullptr);  // no tile flag, no slots
  EXPECT_EQ(PresetMapCacheCount(nullptr), 0);

  struct Warp {
    i32 id;
    char direction;
    i32 offset;
  };
  // Asking for l takes a row of l or b: warp 1 gives its b row, 11. Asking for b takes the first
  // row of the id, 10 for warp 1 and 20 for warp 2. Warp 3 has only an r row, so l is fatal for
  // it.
  for (const Warp& w : {Warp{1, 'l', 11}, Warp{1, 'r', 10}, Warp{1, 'b', 10}, Warp{2, 'l', 21}, Warp{2, 'b', 20},
                        Warp{3, 'r', 30}})
    EXPECT_EQ(DataTablesGetLvlWarpRecord(w.id, w.direction)->nOffsetX, w.offset) << w.id << w.direction;
  EXPECT_EXIT(DataTablesGetLvlWarpRecord(3, 'l'), testing::ExitedWithCode(255), "no warp 3 for the direction 'l'");
  EXPECT_EXIT(DataTablesGetLvlWarpRecord(9, 'b'), testing::ExitedWithCode(255), "no warp 9");

  // Level 21 is listed twice and the first row counts. The room numbers follow the columns Rooms,
  // Rooms(N) and Rooms(H), so index 2 is 12.
  const LvlMazeRecord* maze = DataTablesGetLvlMazeRecord(21);
  EXPECT_EQ(maze->nRooms[2], 12);
  EXPECT_EQ(maze->nMerge, 100);
  EXPECT_EXIT(DataTablesGetLvlMazeRecord(1), testing::ExitedWithCode(255), "no maze for level 1");
  DataTablesFreeLvlMaze();
  EXPECT_EXIT(DataTablesGetLvlMazeRecord(21), testing::ExitedWithCode(255), "no maze for level 21");
}

// A map file of w x h tiles with one group when tagged.
std::string MapBytes(i32 w, i32 h, i32 tagType = 0) {
  vqdata::PresetMapSource m;
  m.sizeX = w;
  m.sizeY = h;
  m.tagType = tagType;
  m.Resize(1, 1);
  if (tagType) m.groups.push_back({0, 0, w, h, 0});
  std::vector<u8> bytes = vqdata::BuildPresetMapFile(m);
  // Built from a range and not from a C string, so zero bytes inside the map are kept.
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(LevelTablesTest, PresetMapsLoadThroughTheSharedCacheWithTheTileFlag) {
  Text("lvlprest", {"Def", "Expansion", "Files", "File1", "File2"},
       {{"0", "0", "2", "Act1/a.vpm", "Act1/b.vpm"}, {"1", "0", "1", "Act1/a.vpm", "0"},
        {"2", "1", "1", "Act5/x.vpm", "0"}});
  Write("DATA/GLOBAL/TILES/Act1/a.vpm", MapBytes(8, 8));
  Write("DATA/GLOBAL/TILES/Act1/b.vpm", MapBytes(16, 8));
  DataTablesLoadLvlPrest(nullptr, 1);
  i32 references = 0;
  // a.vpm is named by rows 0 and 1 and b.vpm by row 0: two maps in the cache with three
  // references. Both rows therefore hold the same pointer for a.vpm, and a map may go only when
  // its last reference does.
  EXPECT_EQ(PresetMapCacheCount(&references), 2);
  EXPECT_EQ(references, 3);
  PresetMapFile** row0 = DataTablesGetLvlPrestFiles(0);
  PresetMapFile** row1 = DataTablesGetLvlPrestFiles(1);
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(row0[0], row1[0]);
  EXPECT_EQ(row0[1]->nSizeX, 16);
  EXPECT_EQ(row0[0]->nClusters, 0);
  EXPECT_EQ(row1[1], nullptr);                        // "0" names no map
  EXPECT_EQ(DataTablesGetLvlPrestFiles(2)[0], nullptr);  // the expansion's row is never loaded
  DataTablesFreeLvlPrest();
  EXPECT_EQ(PresetMapCacheCount(&references), 0);
  EXPECT_EQ(references, 0);

  // A map that is not there, a broken one, or one of another size than its
  // definition's ends the load with its row, path and reason.
  Text("lvlprest", {"Def", "Files", "File1"}, {{"0", "1", "Act1/none.vpm"}});
  EXPECT_EXIT(DataTablesLoadLvlPrest(nullptr, 1), testing::ExitedWithCode(255),
              "lvlprest, row 0: column File1: its map DATA\\\\GLOBAL\\\\TILES\\\\Act1\\\\none.vpm: it cannot be read");
  Write("DATA/GLOBAL/TILES/Act1/cut.vpm", MapBytes(8, 8).substr(0, 40));
  Text("lvlprest", {"Def", "Files", "File1"}, {{"0", "1", "Act1/a.vpm"}, {"1", "1", "Act1/cut.vpm"}});
  EXPECT_EXIT(DataTablesLoadLvlPrest(nullptr, 1), testing::ExitedWithCode(255),
              "lvlprest, row 1: column File1: its map DATA.*cut.vpm: cut in the layers");
  Text("lvlprest", {"Def", "Files", "SizeX", "SizeY", "File1"}, {{"0", "1", "8", "9", "Act1/a.vpm"}});
  EXPECT_EXIT(DataTablesLoadLvlPrest(nullptr, 1), testing::ExitedWithCode(255),
              "lvlprest, row 0: column File1: its map DATA.*a.vpm: size 8 x 8, not the definition's 8 x 9");
  // The failed loads ran in child processes, so the cache of this process is still empty.
  EXPECT_EQ(PresetMapCacheCount(nullptr), 0);
}

TEST_F(LevelTablesTest, SubstitutionTypeRuns) {
  Text("lvlsub", {"Type", "File", "Expansion"},
       {{"1", "Act1/s0.vpm", "0"}, {"1", "Act1/s1.vpm", "0"}, {"1", "Act1/s2.vpm", "0"}, {"2", "Act1/s3.vpm", "0"},
        {"2", "Act1/s4.vpm", "1"}, {"1", "Act1/s5.vpm", "0"}});
  DataTablesLoadLvlSub(nullptr, 0, 0);
  i32 types = 0;
  const i32* starts = DataTablesGetLvlSubTypeStarts(&types);
  // The count is the highest type plus one. A type's entry is where its latest run begins: type 1
  // fills rows 0 to 2 and returns at row 5, so 5 replaces 0, and type 2 begins at 3. Type 0 has no
  // row and keeps 0.
  ASSERT_EQ(types, 3);
  EXPECT_EQ(std::vector<i32>(starts, starts + 3), (std::vector<i32>{0, 5, 3}));
  i32 rows = 0;
  const LvlSubRecord* sub = DataTablesGetLvlSubRows(&rows);
  EXPECT_EQ(DataTablesGetLvlSubRecord(1), &sub[5]);
  EXPECT_EQ(DataTablesGetLvlSubRecord(2), &sub[3]);
  EXPECT_EQ(DataTablesGetLvlSubRecord(0), &sub[0]);
  // The expansion's rows are prefixed all the same.
  EXPECT_EQ(std::string(sub[4].szFile), "DATA\\GLOBAL\\TILES\\Act1\\s4.vpm");
  EXPECT_EQ(DataTablesGetLvlSubFiles(), nullptr);
  EXPECT_EXIT(DataTablesGetLvlSubRecord(3), testing::ExitedWithCode(255), "substitution type 3 lies outside");
  EXPECT_EXIT(DataTablesGetLvlSubRecord(-1), testing::ExitedWithCode(255), "substitution type -1 lies outside");
  DataTablesFreeLvlSub();
  EXPECT_EXIT(DataTablesGetLvlSubRecord(1), testing::ExitedWithCode(255), "substitution type 1");

  // Only type 0 or below: no map at all.
  Text("lvlsub", {"Type", "File"}, {{"0", "0"}, {"-2", "0"}});
  DataTablesLoadLvlSub(nullptr, 0, 0);
  EXPECT_EQ(DataTablesGetLvlSubTypeStarts(&types), nullptr);
  EXPECT_EQ(types, 0);
  EXPECT_EXIT(DataTablesGetLvlSubRecord(0), testing::ExitedWithCode(255), "substitution type 0");
  DataTablesFreeLvlSub();

  Text("lvlsub", {"Type", "File"}, {{"65535", "0"}, {"65536", "0"}});
  // 65535 in row 0 is still accepted; the load ends at row 1, the first value above the limit.
  EXPECT_EXIT(DataTablesLoadLvlSub(nullptr, 0, 0), testing::ExitedWithCode(255),
              "lvlsub, row 1: column Type: its type 65536 lies above 65535");

  // With the game-type flag the maps are read, and a map of no clusters ends
  // the load (maps are not read for their pieces yet).
  Text("lvlsub", {"Type", "File", "Expansion"}, {{"1", "Act1/s0.vpm", "1"}, {"1", "Act1/s1.vpm", "0"}});
  Write("DATA/GLOBAL/TILES/Act1/s1.vpm", MapBytes(4, 4));
  // Row 0 belongs to the expansion and its map was not written. That the message names row 1 shows
  // that row 0 was skipped and its file not opened.
  EXPECT_EXIT(DataTablesLoadLvlSub(nullptr, 0, 1), testing::ExitedWithCode(255),
              "lvlsub, row 1: column File: its map DATA\\\\GLOBAL\\\\TILES\\\\Act1\\\\s1.vpm holds no clusters");
}

const Row kAutomapHeader = {"LevelName", "TileName", "Style", "StartSequence", "EndSequence",
                            "Cel1",      "Cel2",     "Cel3",  "Cel4"};

TEST_F(LevelTablesTest, AutomapCelsAndWildcards) {
  Text("automap", kAutomapHeader,
       {{"1 Town", "fl", "255", "255", "0", "5", "7", "-1", "9"},
        {"1 Town", "wl", "3", "2", "4", "11", "-1", "-1", "-1"},
        {"1 Town", "wl", "255", "255", "0", "12", "-1", "-1", "-1"},
        {"1 Jail", "co", "255", "7", "7", "40", "41", "42", "43"},
        {"0", "fl", "255", "255", "0", "1", "-1", "-1", "-1"},
        {"5 Lava", "fi", "255", "255", "0", "99", "-1", "-1", "-1"}});
  DataTablesLoadAutomap(nullptr);
  i32 count = 0;
  const AutomapCelRecord* cels = DataTablesGetAutomapCels(&count);
  ASSERT_EQ(count, 6);
  // The count stops at the first -1, so 5, 7, -1, 9 has two cels and the 9 is out of reach.
  EXPECT_EQ(cels[0].nCelNum, 2);
  EXPECT_EQ(cels[3].nCelNum, 4);
  EXPECT_EQ(cels[3].nLevelType, 8);
  EXPECT_EQ(cels[3].nTileKind, 12);
  EXPECT_EQ(cels[4].nLevelType, 0);
  EXPECT_EQ(cels[5].nLevelType, 35);
  // Each level type owns the rows from nFirst up to but not including nEnd: type 1 has rows 0 to
  // 2, stored as 0 and 3. A type without rows has -1 as nFirst. The lookup by range needs the rows
  // of one type to stand together.
  const AutomapTypeRange* ranges = DataTablesGetAutomapTypeRanges();
  EXPECT_EQ(ranges[1].nFirst, 0);
  EXPECT_EQ(ranges[1].nEnd, 3);
  EXPECT_EQ(ranges[8].nFirst, 3);
  EXPECT_EQ(ranges[35].nEnd, 6);
  EXPECT_EQ(ranges[2].nFirst, -1);

  // 5, 7, -1, 9: two cels, never the 9.
  std::set<i32> seen;
  // The choice among the cels of a row is pseudo-random, so enough draws are made for both to turn
  // up.
  for (int i = 0; i < 64; ++i) seen.insert(DataTablesGetAutomapCel(1, 0, 0, 0));
  EXPECT_EQ(seen, (std::set<i32>{5, 7}));

  struct Case {
    i32 type, tile, style, sequence, want;
  };
  const Case cases[] = {
      {1, 1, 3, 2, 11},  {1, 1, 3, 3, 11},  {1, 1, 3, 4, 11},  // start 2 and end 4 both inclusive
      {1, 1, 3, 1, 12},  {1, 1, 3, 5, 12},  {1, 1, 2, 3, 12},  // outside the range or another style
      {1, 1, 200, -4, 12},                                     // 255 matches every style and sequence
      {1, 2, 0, 0, -1},                                        // no row of the tile
      {0, 0, 0, 0, -1},                                        // level type 0
      {2, 0, 0, 0, -1},                                        // a level type without rows
      {8, 12, 9, 6, -1},  {35, 19, 0, 0, 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DataTablesGetAutomapCel(c.type, c.tile, c.style, c.sequence), c.want)
        << c.type << " " << c.tile << " " << c.style << " " << c.sequence;
  // A type outside the table's range is fatal, whereas one inside it that has no rows simply
  // answers -1, as type 2 does above.
  EXPECT_EXIT(DataTablesGetAutomapCel(36, 0, 0, 0), testing::ExitedWithCode(255), "level type 36 lies outside 0..35");
  EXPECT_EXIT(DataTablesGetAutomapCel(-1, 0, 0, 0), testing::ExitedWithCode(255), "level type -1 lies outside");
}

TEST_F(LevelTablesTest, AutomapChoicesAreTheSameEveryRun) {
  Text("automap", kAutomapHeader,
       {{"1 Jail", "co", "255", "255", "0", "40", "41", "42", "43"}, {"1 Jail", "fl", "255", "255", "0", "3", "-1", "-1", "-1"}});
  std::vector<i32> runs[2];
  // Each pass loads and frees the table, and the load has to put the seed back to its start.
  // Without that the second run would go on from where the first ended and the two lists would
  // differ.
  for (std::vector<i32>& run : runs) {
    DataTablesLoadAutomap(nullptr);
    for (int i = 0; i < 16; ++i) {
      run.push_back(DataTablesGetAutomapCel(8, 12, 0, 0));
      // One cel always comes, and still moves the seed on.
      EXPECT_EQ(DataTablesGetAutomapCel(8, 0, 0, 0), 3);
      // No answer leaves the seed as it was.
      EXPECT_EQ(DataTablesGetAutomapCel(8, 5, 0, 0), -1);
    }
    DataTablesFreeAutomap();
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Guards the comparison above: a lookup that gave one fixed cel would pass it without any choice
  // being made.
  EXPECT_GT(std::set<i32>(runs[0].begin(), runs[0].end()).size(), 1u);
}

TEST_F(LevelTablesTest, AutomapNamesAndCelsAreChecked) {
  EXPECT_EQ(DataTablesGetAutomapLevelTypeIndex("1 Monestary"), 5);
  EXPECT_EQ(DataTablesGetAutomapLevelTypeIndex("0 anything"), 0);
  EXPECT_EQ(DataTablesGetAutomapTileIndex("fi"), 19);
  // Names are compared with their case, so "1 town" does not match "1 Town".
  EXPECT_EXIT(DataTablesGetAutomapLevelTypeIndex("1 town"), testing::ExitedWithCode(255), "\"1 town\" is no level type");
  EXPECT_EXIT(DataTablesGetAutomapTileIndex("xx"), testing::ExitedWithCode(255), "\"xx\" is no tile kind");
  struct Case {
    Row row;
    const char* log;
  };
  const Case cases[] = {
      {{"1 Castle", "fl", "255", "255", "0", "1", "-1", "-1", "-1"},
       "automap, row 1: column LevelName: \"1 Castle\" is no level type"},
      {{"1 Town", "flr", "255", "255", "0", "1", "-1", "-1", "-1"},
       "automap, row 1: column TileName: \"flr\" is no tile kind"},
      {{"1 Town", "fl", "255", "255", "0", "-1", "4", "-1", "-1"}, "automap, row 1: column Cel1: the row has no cel"},
  };
  for (const Case& c : cases) {
    // A valid row comes first so that the faulty one is row 1, which shows that the message gives
    // the row's own number, counted from 0. In the last case Cel2 holds 4, yet the -1 in Cel1
    // already ends the list.
    Text("automap", kAutomapHeader, {{"1 Town", "wl", "255", "255", "0", "1", "-1", "-1", "-1"}, c.row});
    EXPECT_EXIT(DataTablesLoadAutomap(nullptr), testing::ExitedWithCode(255), c.log);
  }
}

TEST_F(LevelTablesTest, CollisionReadsTheRoomsMap) {
  // Outside every room a square is blocked whatever the mask.
  EXPECT_EQ(CollisionGetFlagsAt(nullptr, 3, 4, 0xFFFF), COL_OUTSIDE);
  EXPECT_EQ(CollisionGetFlagsAt(nullptr, 3, 4, 0), COL_OUTSIDE);
  collision_test::World world;
  GameRoom* room = world.AddRoom(0, 0, 2, 2);
  world.Build();
  CollisionSetFlagsAt(room, 3, 4, 0x00FF);
  // The result is the stored flags cut down by the mask: 0x00FF & 0x0F0F = 0x000F. The square next
  // to it stays 0, and a square beyond the room answers COL_OUTSIDE even for mask 0.
  EXPECT_EQ(CollisionGetFlagsAt(room, 3, 4, 0x0F0F), 0x000F);
  EXPECT_EQ(CollisionGetFlagsAt(room, 3, 5, 0xFFFF), 0);
  EXPECT_EQ(CollisionGetFlagsAt(room, 3, 10, 0), COL_OUTSIDE);
}

}  // namespace
