// Character classes and experience, objects, object groups and shrines,
// inventory layouts and belts: loading from texts and twins, what the loaders
// derive, the accessors' ends and the unit names. Each test runs in a fresh
// working folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/Kit.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

// Death tests match the loaders' log lines on standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using Rows = std::vector<std::vector<std::string>>;

// Each UTF-16 unit is cut to one byte, so the result is right for ASCII text alone. The loop stops
// at the first 0, so the text has to end with one.
std::string Utf8(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Loose texts and string tables in a fresh working folder; tables compile
// from the texts unless a test asks for the twins.
class TablesTest : public testing::Test, protected vqtest::TableFolder {
 protected:
  // The old folder is saved before the switch so that TearDown can go back to it. Each ASSERT here
  // returns from SetUp at once, and gtest then skips the test body but still runs TearDown.
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    StringTableForgetLanguage();
    // The texts are sized around the fields they are copied to: 10, 15, 16 and more characters for
    // class names, 63, 64 and 70 for objects. The keys in the middle column are what the tables'
    // cells hold.
    Strings("string.tbl",
            "0\t\t\n1\tstrOk\tOK\n500\tstrMissing\tmissing\n"
            "600\tclsTen\tTen Letter\n"
            "601\tclsFifteen\tFifteen Letters\n"
            "602\tclsSixteen\tSixteen  Letters\n"
            "603\tclsLong\tA class name far longer than its field\n"
            "610\tobjTen\tTen Letter\n"
            "611\tobj63\t" + std::string(63, 'a') + "\n"
            "612\tobj64\t" + std::string(64, 'b') + "\n"
            "613\tobj70\t" + std::string(70, 'c') + "\n"
            "620\titmSword\tShort Sword\n");
    Strings("patchstring.tbl", "0\t\t\n500\tstrMissing2\tmissing\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
  }
  // Most tests load only some of these tables, and some tests have freed theirs already, so the
  // free calls here also run on tables that are not loaded.
  void TearDown() override {
    DataTablesFreeAll();
    DataTablesFreeCharStats();
    DataTablesFreeExperience();
    DataTablesFreeObjects();
    DataTablesFreeObjGroup();
    DataTablesFreeShrines();
    DataTablesFreeInventory();
    DataTablesFreeBelts();
    // The switch outlives the fixture. Leaving it at 0 would make a later test compile from texts
    // without having asked for it.
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }

  // A load from the text leaves this file behind, so call it after such a load. It holds a 4-byte
  // row count and then the records.
  std::string Twin(const std::string& name) { return vqtest::ReadText(m_dir / ("DATA/GLOBAL/EXCEL/" + name + ".bin")); }
  static Rows Repeat(int n, const std::vector<std::string>& row) { return Rows(static_cast<std::size_t>(n), row); }

  // charstats names body locations and skills: a small index of each.
  void ClassIndexes() {
    // Must run before DataTablesLoadCharStats, which looks up body locations and skills here. An
    // entry's number is its position in the order of adding: "rarm" comes third and becomes 2,
    // "Throw" becomes 2 among the skills. Changing the order changes the numbers the tests expect.
    DataTables& t = sgtDataTables;
    t.pBodyLocsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* code : {"", "head", "rarm"}) {
      // Codes are four characters padded with blanks, so the empty code becomes four blanks and
      // not four zeros.
      char c[4] = {' ', ' ', ' ', ' '};
      for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
      ExcelIndexAddCode(t.pBodyLocsIndex, ExcelMakeCode(c[0], c[1], c[2], c[3]));
    }
    t.pSkillsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* name : {"Attack", "Kick", "Throw"}) ExcelIndexAddStr(t.pSkillsIndex, name);
  }
  // The pointers are cleared as well as freed, so that the table calls in TearDown find no index
  // that is already gone.
  void FreeClassIndexes() {
    ExcelIndexFree(sgtDataTables.pBodyLocsIndex);
    ExcelIndexFree(sgtDataTables.pSkillsIndex);
    sgtDataTables.pBodyLocsIndex = sgtDataTables.pSkillsIndex = nullptr;
  }

  // Experience rows: the maximum levels (all classes but Barbarian at
  // maxLevel, Barbarian at barbarian), then level L at L * 100 (Barbarian
  // L * 50) with ratio 1000 - L.
  void ExperienceText(int levelRows, int maxLevel, int barbarian) {
    // The column order is the class number: Barbarian is column 4, which is why index 4 is
    // overwritten in the rows below.
    const std::vector<std::string> header = {"Amazon", "Sorceress", "Necromancer", "Paladin",
                                             "Barbarian", "Druid",   "Assassin",    "ExpRatio"};
    Rows rows;
    // Row 0 holds maximum levels instead of experience. ExperienceText(11, 5, 10) makes it 5, 5,
    // 5, 5, 10, 5, 5 with the ratio 1024.
    std::vector<std::string> first(7, std::to_string(maxLevel));
    first[4] = std::to_string(barbarian);
    first.push_back("1024");
    rows.push_back(first);
    // Level L lands in table row L + 1, because row 0 is taken. Level 3 is row 4: 300 for most
    // classes, 150 for Barbarian, ratio 997. The table therefore has levelRows + 1 rows.
    for (int level = 0; level < levelRows; ++level) {
      std::vector<std::string> row(7, std::to_string(level * 100));
      row[4] = std::to_string(level * 50);
      row.push_back(std::to_string(1000 - level));
      rows.push_back(row);
    }
    Text("experience", header, rows);
  }

  vqtest::TempRoot m_root;  // crash reports of the death tests go here
  std::string m_old;
};

// Checks that class names are cut to fit with their final 0, and how item codes, body locations
// and skills are turned into numbers, including unknown and empty cells.
TEST_F(TablesTest, ClassNamesEndInsideTheirField) {
  ClassIndexes();
  // Row 0 mixes a known skill, an unknown one ("Fly") and an empty item. Row 1 has an item at a
  // body location the index lacks. The remaining rows only vary the name.
  Text("charstats", {"class", "item1", "item1loc", "item1count", "item2", "item2loc", "StartSkill", "Skill 1", "Skill 2"},
       {{"clsTen", "swd", "rarm", "1", "", "", "Throw", "Attack", "Fly"},
        {"clsFifteen", "hp1", "", "4", "bow", "nowhere", "", "", ""},
        {"clsSixteen", "", "", "", "", "", "", "", ""},
        {"clsLong", "", "", "", "", "", "", "", ""},
        {"clsNoText", "", "", "", "", "", "", "", ""}});
  DataTablesLoadCharStats(nullptr);
  ASSERT_EQ(sgtDataTables.nNumCharStats, 5);
  struct Case {
    i32 row;
    const char* name;
  };
  // A key without a string gives the key followed by a marker. "clsNoText [untranslated]" is cut
  // after 15 characters to "clsNoText [untr".
  const Case cases[] = {
      {0, "Ten Letter"},
      {1, "Fifteen Letters"},
      {2, "Sixteen  Letter"},                // 16 characters keep 15 and the final 0
      {3, "A class name fa"},
      {4, "clsNoText [untranslated]"},       // cut like any other: see below
  };
  for (const Case& c : cases) {
    const CharStatsRecord* r = DataTablesGetCharStatsRecord(c.row);
    ASSERT_NE(r, nullptr);
    // The last unit is checked by itself because Utf8 stops at a 0 and relies on finding one.
    EXPECT_EQ(r->wszClassName[CHARSTATS_NAME_CHARS - 1], 0) << c.row;
    // The expected name is cut by the same rule as the field, so names of up to 15 characters are
    // compared whole and longer ones by their first 15.
    EXPECT_EQ(Utf8(r->wszClassName), std::string(c.name).substr(0, CHARSTATS_NAME_CHARS - 1)) << c.row;
  }
  const CharStatsRecord* first = DataTablesGetCharStatsRecord(0);
  // A three-letter code is padded with a blank to four characters.
  EXPECT_EQ(first->aStartItems[0].dwItemCode, ExcelMakeCode('s', 'w', 'd', ' '));
  // "rarm" is the third code that ClassIndexes adds, hence 2. The start skill "Throw" is 2 for the
  // same reason.
  EXPECT_EQ(first->aStartItems[0].nBodyLoc, 2);
  EXPECT_EQ(first->aStartItems[1].dwItemCode, ExcelMakeCode(' ', ' ', ' ', ' '));  // an empty cell
  EXPECT_EQ(first->wStartSkill, 2);
  EXPECT_EQ(first->awSkills[0], 0);
  EXPECT_EQ(first->awSkills[1], 0xFFFF);  // a skill no row names
  EXPECT_EQ(first->awSkills[2], 0xFFFF);  // a column the text lacks
  EXPECT_EQ(DataTablesGetCharStatsRecord(1)->aStartItems[1].nBodyLoc, 0xFF);  // an unknown body location
  // Five rows are loaded, so 5 is the first number past the end. Both ends answer null here
  // instead of ending the program.
  EXPECT_EQ(DataTablesGetCharStatsRecord(5), nullptr);
  EXPECT_EQ(DataTablesGetCharStatsRecord(-1), nullptr);
  // The names are not part of the twin.
  std::string twin = Twin("charstats");
  ASSERT_EQ(twin.size(), 4u + 5 * sizeof(CharStatsRecord));
  // 32 bytes are 16 characters of two bytes each, at the start of row 0 just after the 4-byte
  // count.
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(twin[4 + i], 0);
  FreeClassIndexes();
}

// Names and scaled frame counts must come out the same from the text and from the twin, which
// shows that they are worked out after the records are read and not stored with them.
TEST_F(TablesTest, ObjectNamesAndFramesAreDerivedAtEveryLoad) {
  Text("objects", {"Name", "FrameCnt0", "FrameCnt2", "FrameCnt7", "Sync"},
       {{"objTen", "1", "12", "0", "1"},
        {"obj63", "0", "0", "1", "0"},
        {"obj64", "0", "0", "0", "0"},
        {"obj70", "0", "0", "0", "0"}});
  // The order matters: the pass from the text writes the twin that the second pass reads.
  for (int twins : {0, 1}) {
    SCOPED_TRACE(twins ? "from the twin" : "from the text");
    DataTablesSetBinOnly(twins);
    DataTablesLoadObjects(nullptr);
    ASSERT_EQ(DataTablesGetObjectsCount(), 4);
    const ObjectsRecord* ten = DataTablesGetObjectsRecord(0);
    // Frame counts are scaled by 256 on loading: 1 becomes 256 and 12 becomes 3072. If the twin
    // held scaled counts, the second pass would scale them twice and fail here.
    EXPECT_EQ(ten->nFrameCnt[0], 256);
    EXPECT_EQ(ten->nFrameCnt[2], 3072);
    EXPECT_EQ(ten->nFrameCnt[7], 0);
    EXPECT_EQ(Utf8(ten->wszName), "Ten Letter");
    for (u32 i = 10; i < OBJECTS_NAME_CHARS; ++i) EXPECT_EQ(ten->wszName[i], 0) << i;  // 54 zero characters
    EXPECT_EQ(Utf8(DataTablesGetObjectsRecord(1)->wszName), std::string(63, 'a'));
    // 64 or more characters keep 63 and the final 0.
    EXPECT_EQ(Utf8(DataTablesGetObjectsRecord(2)->wszName), std::string(63, 'b'));
    EXPECT_EQ(Utf8(DataTablesGetObjectsRecord(3)->wszName), std::string(63, 'c'));
    EXPECT_EQ(DataTablesGetObjectsRecord(1)->nFrameCnt[7], 256);
    // Freed inside the loop so that the next pass really loads again, this time from the other
    // source.
    DataTablesFreeObjects();
    EXPECT_EQ(DataTablesGetObjectsCount(), 0);
  }
  // The twin keeps the counts unscaled and no name text.
  std::string twin = Twin("objects");
  ASSERT_EQ(twin.size(), 4u + 4 * sizeof(ObjectsRecord));
  i32 frames2 = 0;
  // The 4 skips the row count, and the 8 skips two 4-byte counts to reach nFrameCnt[2] of row 0.
  // The bytes are copied out because their place in the string need not be aligned for an i32.
  std::memcpy(&frames2, twin.data() + 4 + offsetof(ObjectsRecord, nFrameCnt) + 8, 4);
  EXPECT_EQ(frames2, 12);
  for (std::size_t i = 0; i < sizeof(ObjectsRecord::wszName); ++i)
    EXPECT_EQ(twin[4 + offsetof(ObjectsRecord, wszName) + i], 0);
}

// A twin is outside bytes: a text that fills its field to the end would send
// readers past it.
TEST_F(TablesTest, TwinTextsMustEndInsideTheirFields) {
  // Offset and size describe one text field inside a record, and load is the loader that has to
  // refuse it. The field's size includes the final 0.
  struct Case {
    const char* table;
    u32 recordSize, offset, size;
    void (*load)(HKARCHIVE);
    const char* log;
  };
  const Case cases[] = {
      {"charstats", sizeof(CharStatsRecord), offsetof(CharStatsRecord, szClassName), 16, DataTablesLoadCharStats,
       "Data table charstats, row 1: column class: its text has no end inside its 16 bytes"},
      {"objects", sizeof(ObjectsRecord), offsetof(ObjectsRecord, szName), 64, DataTablesLoadObjects,
       "Data table objects, row 1: column Name: its text has no end inside its 64 bytes"},
      {"objects", sizeof(ObjectsRecord), offsetof(ObjectsRecord, szToken), 3, DataTablesLoadObjects,
       "Data table objects, row 1: column Token: its text has no end inside its 3 bytes"},
      {"shrines", sizeof(ShrinesRecord), offsetof(ShrinesRecord, szViewName), 32, DataTablesLoadShrines,
       "Data table shrines, row 1: column view name"},
      {"shrines", sizeof(ShrinesRecord), offsetof(ShrinesRecord, szNiftyPhrase), 128, DataTablesLoadShrines,
       "Data table shrines, row 1: column niftyphrase: its text has no end inside its 128 bytes"},
  };
  // From here the loaders read the twins written below. The test writes no texts at all.
  DataTablesSetBinOnly(1);
  for (const Case& c : cases) {
    // Two records of zeros behind the row count. Row 0 stays valid, so a message naming row 1
    // shows that the check goes beyond the first row.
    std::string twin(4 + 2 * c.recordSize, '\0');
    // The count is little-endian, so setting its lowest byte makes it 2.
    twin[0] = 2;
    // The field is filled to its last byte, which leaves no room for a 0.
    std::memset(&twin[4 + c.recordSize + c.offset], 'a', c.size);
    Write(std::string("DATA/GLOBAL/EXCEL/") + c.table + ".bin", twin);
    // EXPECT_EXIT runs the load in a child process. The table stays unloaded in this one, and the
    // load further down starts fresh.
    EXPECT_EXIT(c.load(nullptr), testing::ExitedWithCode(255), c.log) << c.log;
    // For the 3-byte token this gives two letters and a 0, the longest text that fits. It guards
    // against a check that is one byte too strict.
    twin[4 + c.recordSize + c.offset + c.size - 1] = 0;  // one byte shorter loads
    Write(std::string("DATA/GLOBAL/EXCEL/") + c.table + ".bin", twin);
    c.load(nullptr);
    DataTablesFreeAll();
  }
}

// The accessors differ outside their tables: objects and shrines end the program with code 255,
// object groups answer null. Callers of the first two must check the number beforehand.
TEST_F(TablesTest, RecordAccessorsAtTheirEnds) {
  Text("objects", {"Name"}, {{"objTen"}, {"objTen"}});
  Text("objgroup", {"ID0", "DENSITY0", "PROB0", "SHRINES"}, {{"1", "8", "60", "0"}, {"0", "0", "0", "1"}});
  Text("shrines", {"Code", "view name", "niftyphrase", "LevelMin"}, {{"0", "None", "", "0"}, {"3", "Shrine", "strOk", "4"}});
  // These calls have to stay above the loads, since they check the state before any table is
  // there.
  EXPECT_EXIT(DataTablesGetObjectsRecord(0), testing::ExitedWithCode(255), "");  // not loaded
  EXPECT_EXIT(DataTablesGetShrinesRecord(0), testing::ExitedWithCode(255), "");
  EXPECT_EQ(DataTablesGetObjGroupRecord(0), nullptr);
  DataTablesLoadObjects(nullptr);
  DataTablesLoadObjGroup(nullptr);
  DataTablesLoadShrines(nullptr);
  ASSERT_EQ(DataTablesGetObjectsCount(), 2);
  ASSERT_EQ(DataTablesGetObjGroupCount(), 2);
  ASSERT_EQ(DataTablesGetShrinesCount(), 2);
  EXPECT_NE(DataTablesGetObjectsRecord(1), nullptr);
  EXPECT_EQ(DataTablesGetObjGroupRecord(0)->nId[0], 1);
  EXPECT_EQ(DataTablesGetObjGroupRecord(0)->nProb[0], 60);
  EXPECT_EQ(DataTablesGetObjGroupRecord(1)->nShrines, 1);
  EXPECT_EQ(DataTablesGetObjGroupRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetObjGroupRecord(2), nullptr);
  const ShrinesRecord* shrine = DataTablesGetShrinesRecord(1);
  EXPECT_EQ(shrine->nCode, 3);
  EXPECT_STREQ(shrine->szViewName, "Shrine");
  // The phrase stays the cell's own text, the key "strOk". It is not replaced by the string "OK"
  // that the key stands for in the string table.
  EXPECT_STREQ(shrine->szNiftyPhrase, "strOk");
  EXPECT_EQ(shrine->nLevelMin, 4);
  // With two rows loaded, 2 is the first number past the end and -1 the last before the start.
  for (i32 bad : {2, -1}) {
    EXPECT_EXIT(DataTablesGetObjectsRecord(bad), testing::ExitedWithCode(255), "") << bad;
    EXPECT_EXIT(DataTablesGetShrinesRecord(bad), testing::ExitedWithCode(255), "") << bad;
  }
}

// Layout rows are grouped by screen mode: a page's row is page + 16 * mode, a belt type's row is
// type + 7 * mode. The cells carry their own row number, so a lookup that picks the wrong row
// shows up in the values.
TEST_F(TablesTest, LayoutRowsByPageAndScreenMode) {
  Rows inventory;
  // Rows 0 to 15 belong to mode 0 and get 10 columns, rows 16 to 31 belong to mode 1 and get 6.
  for (int row = 0; row < NUM_INVENTORY_ROWS; ++row)
    inventory.push_back({std::to_string(row), std::to_string(row < 16 ? 10 : 6), "4", std::to_string(1000 + row),
                         std::to_string(row), std::to_string(row % 3 + 1)});
  Text("inventory", {"invLeft", "gridX", "gridY", "gridLeft", "glovesLeft", "glovesHeight"}, inventory);
  Rows belts;
  // Seven belt types in two modes make 14 rows. The box count runs through 4, 8, 12 and 16: row 6
  // has 6 % 4 = 2, so 4 + 2 * 4 = 12.
  for (int row = 0; row < 14; ++row) belts.push_back({std::to_string(4 + row % 4 * 4), std::to_string(row), std::to_string(-row)});
  Text("belts", {"numboxes", "box1left", "box16bottom"}, belts);
  // Before the loads, even page 0 and belt type 0 end the program.
  EXPECT_EXIT({ InventoryRect r; DataTablesGetInventoryRect(0, 0, &r); }, testing::ExitedWithCode(255), "");
  EXPECT_EXIT({ BeltBox b; DataTablesGetBeltSlotBox(0, 0, &b, 0); }, testing::ExitedWithCode(255), "");
  DataTablesLoadInventory(nullptr);
  DataTablesLoadBelts(nullptr);

  struct Page {
    i32 page, mode, row;
  };
  // Both ends of each mode and one page between: page 11 in mode 1 is row 11 + 16 = 27.
  for (const Page& p : {Page{0, 0, 0}, Page{11, 1, 27}, Page{15, 0, 15}, Page{0, 1, 16}, Page{15, 1, 31}}) {
    InventoryRect rect{};
    DataTablesGetInventoryRect(p.page, p.mode, &rect);
    EXPECT_EQ(rect.nLeft, p.row) << p.page << " " << p.mode;
    InventoryGridInfo grid;
    // The bytes are filled first, so that the zeros checked in bytes 2 and 3 can only come from
    // the call itself.
    std::memset(&grid, 0xEE, sizeof(grid));
    DataTablesGetInventoryGridInfo(p.page, p.mode, &grid);
    u8 head[4];
    std::memcpy(head, &grid, 4);
    EXPECT_EQ(head[0], p.row < 16 ? 10 : 6);
    EXPECT_EQ(head[1], 4);
    EXPECT_EQ(head[2], 0);
    EXPECT_EQ(head[3], 0);
    EXPECT_EQ(grid.nGridLeft, 1000 + p.row);
    InventoryBodyRect gloves{};
    // Slot 9, the last body slot, is the one filled from the gloves columns. Row 27 gives a left
    // edge of 27 and a height of 27 % 3 + 1 = 1.
    DataTablesGetInventoryBodyRect(p.page, p.mode, &gloves, 9);
    EXPECT_EQ(gloves.nLeft, p.row);
    EXPECT_EQ(gloves.nHeight, p.row % 3 + 1);
  }
  struct Belt {
    i32 type, mode, row;
  };
  // Type 3 in mode 1 is row 3 + 7 = 10, and type 6 in mode 1 is row 13, the last one.
  for (const Belt& b : {Belt{0, 0, 0}, Belt{3, 1, 10}, Belt{6, 1, 13}, Belt{6, 0, 6}}) {
    BeltsRecord record;
    DataTablesGetBeltRecord(b.type, b.mode, &record);
    // The record starts out uninitialized, so equal bytes mean that the whole row was copied,
    // unused slots included.
    EXPECT_EQ(std::memcmp(&record, DataTablesGetBeltsRow(b.row), sizeof(record)), 0) << b.type << " " << b.mode;
    EXPECT_EQ(record.nBoxes, 4 + b.row % 4 * 4);
    BeltBox first{}, last{};
    DataTablesGetBeltSlotBox(b.type, b.mode, &first, 0);
    // Slot 15 is answered even for belts with fewer boxes, such as row 0 with 4. The limit is the
    // 16 slots of a record and not its box count, so callers have to keep to nBoxes themselves.
    DataTablesGetBeltSlotBox(b.type, b.mode, &last, 15);
    EXPECT_EQ(first.nLeft, b.row);
    EXPECT_EQ(last.nBottom, -b.row);
  }

  // Both ends of every number, each named when it ends the program.
  struct Bad {
    // The calls are lambdas without captures, which convert to plain function pointers. The log
    // text is a regular expression that has to match some part of standard error.
    const char* what;
    void (*call)();
    const char* log;
  };
  // Page and mode are checked one by one, not just the row they add up to. Page 16 in mode 0 would
  // be row 16 and page -1 in mode 1 row 15; both exist but belong to the other mode.
  const Bad bad[] = {
      {"page 0 mode 2", [] { InventoryRect r; DataTablesGetInventoryRect(0, 2, &r); }, "the screen mode 2 lies outside 0..1"},
      {"page 16", [] { InventoryGridInfo g; DataTablesGetInventoryGridInfo(16, 0, &g); }, "the page 16 lies outside 0..15"},
      {"page -1", [] { InventoryRect r; DataTablesGetInventoryRect(-1, 1, &r); }, "the page -1 lies outside"},
      {"mode -1", [] { InventoryGridInfo g; DataTablesGetInventoryGridInfo(0, -1, &g); }, "the screen mode -1"},
      {"body slot 10", [] { InventoryBodyRect s; DataTablesGetInventoryBodyRect(0, 0, &s, 10); }, "the body slot 10 lies outside 0..9"},
      {"body slot -1", [] { InventoryBodyRect s; DataTablesGetInventoryBodyRect(0, 0, &s, -1); }, "the body slot -1"},
      {"belt type 7", [] { BeltsRecord r; DataTablesGetBeltRecord(7, 0, &r); }, "the belt type 7 lies outside 0..6"},
      {"belt type -1", [] { BeltBox b; DataTablesGetBeltSlotBox(-1, 0, &b, 0); }, "the belt type -1"},
      {"belt mode 2", [] { BeltsRecord r; DataTablesGetBeltRecord(0, 2, &r); }, "the screen mode 2 lies outside 0..1"},
      {"belt slot 16", [] { BeltBox b; DataTablesGetBeltSlotBox(0, 0, &b, 16); }, "the slot 16 lies outside 0..15"},
      {"belt slot -1", [] { BeltBox b; DataTablesGetBeltSlotBox(0, 0, &b, -1); }, "the slot -1"},
      {"belt row 14", [] { DataTablesGetBeltsRow(14); }, "the row 14 lies outside 0..13"},
  };
  for (const Bad& b : bad) EXPECT_EXIT(b.call(), testing::ExitedWithCode(255), b.log) << b.what;
}

// Inventory needs exactly 32 rows, while belts accept 14 or 15. Counts on either side of each
// limit are tried, and the message has to name the count found.
TEST_F(TablesTest, LayoutRowCountsOutsideTheirsEndTheLoad) {
  for (int rows : {31, 32, 33}) {
    Text("inventory", {"gridX"}, Repeat(rows, {"10"}));
    if (rows == 32) {
      DataTablesLoadInventory(nullptr);
      EXPECT_EQ(nInventoryInitStats, 32);
      // Frees the one table that did load, so that the next count starts from an unloaded state.
      DataTablesFreeInventory();
    } else {
      EXPECT_EXIT(DataTablesLoadInventory(nullptr), testing::ExitedWithCode(255),
                  "Data table inventory: it holds " + std::to_string(rows) + " rows, exactly 32 are needed");
    }
  }
  for (int rows : {13, 14, 15, 16}) {
    Text("belts", {"numboxes"}, Repeat(rows, {"16"}));
    if (rows == 14 || rows == 15) {
      DataTablesLoadBelts(nullptr);
      // With 15 rows loaded, row 14 can be read, though with 14 rows the same number ends the
      // program. The limit follows the loaded count.
      EXPECT_EQ(DataTablesGetBeltsRow(rows - 1)->nBoxes, 16);
      DataTablesFreeBelts();
    } else {
      EXPECT_EXIT(DataTablesLoadBelts(nullptr), testing::ExitedWithCode(255),
                  "Data table belts: it holds " + std::to_string(rows) + " rows, 14 or 15 are needed");
    }
  }
  // More slots than a belt has would send readers past the slot boxes.
  Rows belts = Repeat(14, {"4"});
  // 17 is the first count past the 16 slots; 16 itself loaded in the loop above. Only row 9 is
  // changed, so the message must find the right row.
  belts[9][0] = "17";
  Text("belts", {"numboxes"}, belts);
  EXPECT_EXIT(DataTablesLoadBelts(nullptr), testing::ExitedWithCode(255),
              "Data table belts, row 9: column numboxes: its 17 slots are more than the 16");
}

// Three lookups share one table: experience for a level, the level for an amount of experience,
// and the ratio. A class number outside 0 to 6 is read as class 0 in the lookups that take a
// class.
TEST_F(TablesTest, ExperienceLevelsAndRatios) {
  // Without a table the ratio is 0, whereas the maximum level ends the program. Both checks need
  // to come before the load.
  EXPECT_EQ(DataTablesGetExperienceRatio(3), 0);  // not loaded
  EXPECT_EXIT(DataTablesGetMaxLevel(0), testing::ExitedWithCode(255), "");
  // Levels 0-10 and their ratios; Barbarian reaches level 10, the rest 5.
  ExperienceText(11, 5, 10);
  DataTablesLoadExperience(nullptr);
  // The row of maximum levels plus the rows of levels 0 to 10.
  EXPECT_EQ(sgtDataTables.nNumExperience, 12);
  struct Level {
    i32 charClass;
    u32 max;
  };
  for (const Level& l : {Level{0, 5}, Level{4, 10}, Level{6, 5}, Level{9, 5}, Level{-1, 5}, Level{7, 5}})
    EXPECT_EQ(DataTablesGetMaxLevel(l.charClass), l.max) << l.charClass;

  struct ForLevel {
    i32 charClass, level;
    u32 experience;
  };
  // The class's maximum does not limit this lookup. Class 0 stops at level 5, yet level 40 gives
  // 1000, the value of level 10, the table's last row.
  const ForLevel forLevel[] = {
      {0, 0, 0},    {0, 3, 300},  {4, 3, 150},  {9, 3, 300},  // class 9 reads class 0
      {4, 10, 500},               // the last level row
      {4, 11, 500}, {0, 40, 1000},  // past the table: its last level row
      {0, -3, 0},                 // before it: level 0
  };
  for (const ForLevel& f : forLevel)
    EXPECT_EQ(DataTablesGetExperienceForLevel(f.charClass, f.level), f.experience) << f.charClass << " " << f.level;

  // The result is one more than the highest level whose row is reached, up to the class's maximum.
  // Barbarian's rows are 0, 50, 100 and so on: 449 reaches level 8 at 400 but not level 9 at 450,
  // so the answer is 9.
  struct FromExperience {
    i32 charClass;
    u32 experience, level;
  };
  // Level L's row is the experience that passes level L: anything reaches
  // level 0's row (0), so the least result is 1.
  const FromExperience fromExperience[] = {
      {0, 0, 1},       {0, 99, 1},      {0, 100, 2},  // exactly a row's value reaches it
      {0, 199, 2},     {0, 200, 3},     {0, 100000, 5},  // capped at the class's maximum
      {0, 0xFFFFFFFFu, 5}, {4, 100000, 10}, {4, 449, 9}, {9, 300, 4},  // class 9 reads class 0
  };
  for (const FromExperience& f : fromExperience)
    EXPECT_EQ(DataTablesGetLevelFromExperience(f.charClass, f.experience), f.level)
        << f.charClass << " " << f.experience;

  // The ratio lookup takes no class, so class 0's maximum of 5 limits it for all classes. Level 5
  // gives 1000 - 5 = 995. Level 6 has 994 in its row and still gives 0.
  struct Ratio {
    i32 level, ratio;
  };
  // Row 0's ratio at 0 and below; level L's ratio is row L + 1's; just above
  // class 0's maximum is 0, though Barbarian goes on to level 10.
  for (const Ratio& r : {Ratio{0, 1024}, Ratio{-5, 1024}, Ratio{1, 999}, Ratio{5, 995}, Ratio{6, 0}, Ratio{10, 0}})
    EXPECT_EQ(DataTablesGetExperienceRatio(r.level), r.ratio) << r.level;
}

// A maximum level L is valid only if row L + 1 exists. The loader checks this for the class
// columns, so that later lookups can rely on it.
TEST_F(TablesTest, ExperienceMaximumsNeedTheirRows) {
  struct Case {
    int levelRows, max, barbarian;
    const char* log;  // null: it loads
  };
  // Eleven level rows make a table of 12, whose last row, 11, is level 10; level 11 would need row
  // 12. A maximum of -1 is read as unsigned and shows up as 4294967295. With no level rows, even
  // level 0 has none.
  const Case cases[] = {
      {11, 10, 10, nullptr},  // level 10 is the last row
      {11, 10, 11, "Data table experience, row 0: column Barbarian: its maximum level 11 has no row among the table's 12"},
      {11, 11, 5, "column Amazon: its maximum level 11 has no row"},
      {11, -1, 5, "column Amazon: its maximum level 4294967295 has no row"},
      {0, 0, 0, "column Amazon: its maximum level 0 has no row among the table's 1"},
  };
  for (const Case& c : cases) {
    ExperienceText(c.levelRows, c.max, c.barbarian);
    if (!c.log) {
      DataTablesLoadExperience(nullptr);
      // Barbarian's level 10 is worth 10 * 50 = 500, which shows that the last row is really read.
      EXPECT_EQ(DataTablesGetExperienceForLevel(4, c.barbarian), static_cast<u32>(c.barbarian * 50));
      DataTablesFreeExperience();
    } else {
      EXPECT_EXIT(DataTablesLoadExperience(nullptr), testing::ExitedWithCode(255), c.log) << c.log;
    }
  }
  // The text has one row and the twin written next has none. The message about 0 rows therefore
  // also shows that the twin was the one read.
  Text("experience", {"Amazon"}, {{"0"}});
  Write("DATA/GLOBAL/EXCEL/experience.bin", std::string(4, '\0'));  // a twin of no rows
  DataTablesSetBinOnly(1);
  EXPECT_EXIT(DataTablesLoadExperience(nullptr), testing::ExitedWithCode(255),
              "Data table experience: it holds 0 rows, at least the row of maximum levels is needed");
}

TEST_F(TablesTest, UnitNamesByTypeAndClass) {
  ClassIndexes();
  // Row 0 has a key and row 1 an empty one. Player and object names come back as the cell's text,
  // "clsTen", and not as the string "Ten Letter"; monsters and items go through a string number
  // instead.
  Text("charstats", {"class"}, {{"clsTen"}, {""}});
  Text("objects", {"Name"}, {{"objTen"}, {""}});
  DataTablesLoadCharStats(nullptr);
  DataTablesLoadObjects(nullptr);
  // Items and monsters are small local arrays put straight into the global tables, so no loader is
  // needed for them. 620 is the number of "Short Sword" in the string table.
  ItemsRecord items[2] = {};
  items[0].wNamestr = 620;
  items[1].wNamestr = DATATBLS_NO_TEXT;
  // Both rows go into the first group. The other two groups start just past the array and have a
  // count of 0, so only numbers 0 and 1 are valid.
  ItemStatsDataTblDesc* desc = DataTablesGetItemStatsTblDesc();
  *desc = {2, items, items, 2, items + 2, 0, items + 2, 0, nullptr};
  MonStatsRecord monsters[2] = {};
  monsters[0].wNameStr = 620;
  monsters[1].wNameStr = DATATBLS_NO_TEXT;
  // The global table now points at a local array. It must be cleared before the test returns, or
  // TearDown would work on memory that no longer exists.
  sgtDataTables.ptMonStats = monsters;
  sgtDataTables.nNumMonStats = 2;

  struct Case {
    u32 type;
    i32 classId;
    const char* name;
  };
  const Case cases[] = {
      {UNIT_PLAYER, 0, "clsTen"},        {UNIT_PLAYER, 1, "player 1"},     // an empty key
      {UNIT_PLAYER, 2, "player 2"},      {UNIT_PLAYER, -1, "player -1"},
      {UNIT_MONSTER, 0, "Short Sword"},  {UNIT_MONSTER, 1, "monster 1"},  // a row without a name
      {UNIT_MONSTER, 3, "monster 3"},    {UNIT_MONSTER, -1, "monster -1"},
      {UNIT_OBJECT, 0, "objTen"},
      {UNIT_OBJECT, 1, "object 1"},      {UNIT_OBJECT, 2, "object 2"},  // past the table, never fatal
      {UNIT_OBJECT, -7, "object -7"},    {UNIT_MISSILE, 12, "missile 12"},
      {UNIT_ITEM, 0, "Short Sword"},     {UNIT_ITEM, 1, "item 1"},
      {UNIT_ITEM, 2, "item 2"},          {UNIT_ROOMTILE, 0, "Invalid Unit Type"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // Filled with letters so that a name written without its final 0 would read on into them and
    // fail the comparison.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_STREQ(DataTablesGetUnitNameByClass(c.type, c.classId, buffer, sizeof(buffer)), c.name) << c.type;
    // The same cases go through a unit. The answers agree up to UNIT_ITEM; past it the text is
    // "Invalid Unit" here and "Invalid Unit Type" above.
    Unit unit{};
    unit.eType = c.type;
    unit.dwClassId = c.classId;
    EXPECT_STREQ(DataTablesGetUnitName(&unit, buffer, sizeof(buffer)),
                 c.type > UNIT_ITEM ? "Invalid Unit" : c.name)
        << c.type;
  }
  // Four bytes hold three letters and the final 0, so "missile 12345" becomes "mis". A null unit
  // is answered with a text as well, and cut in the same way.
  char small[4];
  EXPECT_STREQ(DataTablesGetUnitNameByClass(UNIT_ITEM, 0, small, sizeof(small)), "Sho");
  EXPECT_STREQ(DataTablesGetUnitNameByClass(UNIT_MISSILE, 12345, small, sizeof(small)), "mis");
  EXPECT_STREQ(DataTablesGetUnitName(nullptr, small, sizeof(small)), "NUL");
  sgtDataTables.ptMonStats = nullptr;
  sgtDataTables.nNumMonStats = 0;
  EXPECT_STREQ(DataTablesGetUnitNameByClass(UNIT_MONSTER, 0, small, sizeof(small)), "mon");  // no table loaded
  *desc = ItemStatsDataTblDesc{};
  FreeClassIndexes();
}

// The sample kit's tables, as the game loads them.
class SampleTablesTest : public testing::Test {
 protected:
  // Builds the sample data in a folder of its own, moves there and opens its two archives. The
  // string tables are loaded after that, so that they can come from the archives.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", m_root / "s", &error)) << error;
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder((m_root / "s").c_str()));
    FileSystemStart(1, 0);
    m_data = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
    m_patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    ASSERT_NE(m_data, nullptr);
    ASSERT_NE(m_patch, nullptr);
    StringTableForgetLanguage();
    ASSERT_TRUE(StringTableLoad("ENG", 0));
  }
  // Undoes SetUp from the end backwards: tables and strings go first, then the archives they were
  // loaded from, then the file layer.
  void TearDown() override {
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    ArchiveClose(m_patch);
    ArchiveClose(m_data);
    KFileDestroy();
    // The folder name is still empty if SetUp failed before saving it, as gtest runs TearDown even
    // then.
    if (!m_old.empty()) PlatSetCurrentFolder(m_old.c_str());
  }

  vqtest::TempRoot m_root;
  std::string m_old;
  // Set to null here because TearDown reads both pointers even when SetUp stopped before opening
  // the archives.
  ArchiveRecord* m_data = nullptr;
  ArchiveRecord* m_patch = nullptr;
};

// Loads the whole kit from its texts and then from its twins and expects the same answers, among
// them values that depend on fixed row numbers.
TEST_F(SampleTablesTest, ClassesObjectsAndLayoutsOfTheKit) {
  for (int twins : {0, 1}) {
    SCOPED_TRACE(twins ? "from the twins" : "from the texts");
    DataTablesSetBinOnly(twins);
    DataTablesLoadAll(nullptr, 0, 0);

    // Seven classes, named in the order of the experience columns.
    ASSERT_EQ(sgtDataTables.nNumCharStats, NUM_CHARSTATS_CLASSES);
    // A class's number picks both its charstats row and its experience column, so the two tables
    // have to list the classes in the same order.
    const char* classes[] = {"Amazon", "Sorceress", "Necromancer", "Paladin", "Barbarian", "Druid", "Assassin"};
    for (i32 c = 0; c < NUM_CHARSTATS_CLASSES; ++c) {
      const CharStatsRecord* r = DataTablesGetCharStatsRecord(c);
      EXPECT_EQ(Utf8(r->wszClassName), classes[c]);
      char name[32];
      EXPECT_STREQ(DataTablesGetUnitNameByClass(UNIT_PLAYER, c, name, sizeof(name)), classes[c]);
      EXPECT_GT(r->nWalkVelocity, 0);
      EXPECT_GT(r->nRunVelocity, r->nWalkVelocity);
      EXPECT_GT(r->nLifePerVitality, 0);
      EXPECT_GT(r->nManaPerMagic, 0);
      EXPECT_GT(r->nBlockFactor, 0);
      // 0xFFFF means no skill. A class without a start skill must at least have its first listed
      // skill.
      EXPECT_NE(r->wStartSkill == 0xFFFF ? r->awSkills[0] : r->wStartSkill, 0xFFFF);
      // 0xFF would mean that the first start item names a body location the kit does not know.
      EXPECT_NE(r->aStartItems[0].nBodyLoc, 0xFF);
      EXPECT_EQ(DataTablesGetMaxLevel(c), 99u);
    }
    // Every monster row that names a string answers with its text; the rest
    // with the stand-in.
    i32 named = 0;
    for (i32 m = 0; m < sgtDataTables.nNumMonStats; ++m) {
      char name[64], text[64];
      DataTablesGetUnitNameByClass(UNIT_MONSTER, m, name, sizeof(name));
      const u16 id = sgtDataTables.ptMonStats[m].wNameStr;
      if (id == DATATBLS_NO_TEXT) {
        EXPECT_EQ(std::string(name), "monster " + std::to_string(m));
        continue;
      }
      ++named;
      // The text is converted into a buffer of the same size as the name's, so a long one is cut
      // at the same length on both sides.
      Unicode::unicode2Win(text, StringTableGetString(id), sizeof(text));
      EXPECT_STREQ(name, text) << m;
      EXPECT_NE(std::string(name), "monster " + std::to_string(m));
    }
    // Without this, a kit in which no monster has a name would pass the loop with no name
    // compared.
    EXPECT_GT(named, 0);
    char skeleton[16];
    EXPECT_STREQ(DataTablesGetUnitNameByClass(UNIT_MONSTER, 0, skeleton, sizeof(skeleton)), "Skeleton");

    // One row of maximum levels and 100 rows for levels 0 to 99.
    EXPECT_EQ(sgtDataTables.nNumExperience, 101);
    EXPECT_EQ(DataTablesGetLevelFromExperience(3, 0), 1u);
    // A level's row is what it takes to pass that level, so level 1's value gives level 2, and one
    // point less than level 40's value still gives 40. Level 99's value would lead to 100 and is
    // held at the maximum of 99.
    EXPECT_EQ(DataTablesGetLevelFromExperience(3, DataTablesGetExperienceForLevel(3, 1)), 2u);
    EXPECT_EQ(DataTablesGetLevelFromExperience(3, DataTablesGetExperienceForLevel(3, 40) - 1), 40u);
    EXPECT_EQ(DataTablesGetLevelFromExperience(3, DataTablesGetExperienceForLevel(3, 99)), 99u);

    // The objects the world and the rules name by row.
    ASSERT_EQ(DataTablesGetObjectsCount(), 582);
    const ObjectsRecord* start = DataTablesGetObjectsRecord(1);
    EXPECT_EQ(start->nSubClass & 0x40, 0x40);
    EXPECT_EQ(start->nSizeX, 2);
    EXPECT_EQ(start->nSizeY, 2);
    for (u8 c : start->nHasCollision) EXPECT_EQ(c, 1);
    const ObjectsRecord* door = DataTablesGetObjectsRecord(2);
    EXPECT_EQ(door->nIsDoor, 1);
    // 12 frames scaled by 256, as on any load of the objects.
    EXPECT_EQ(door->nFrameCnt[2], 3072);
    EXPECT_EQ(DataTablesGetObjectsRecord(4)->nSync, 0);
    EXPECT_EQ(DataTablesGetObjectsRecord(338)->nOrientation, 1);
    EXPECT_EQ(DataTablesGetObjectsRecord(339)->nIsDoor, 1);
    EXPECT_NE(DataTablesGetObjectsRecord(339)->nNameOffset, 0);
    EXPECT_EQ(Utf8(DataTablesGetObjectsRecord(339)->wszName), "Hidden Cache");
    EXPECT_GT(DataTablesGetObjGroupCount(), 0);
    EXPECT_GT(DataTablesGetShrinesCount(), 0);

    // Grids of 10 x 4 and, for the objects with inventory, 6 x 4.
    InventoryGridInfo grid;
    // Page 0 in mode 0 is row 0. Page 11 in mode 1, read next, is row 27.
    DataTablesGetInventoryGridInfo(0, 0, &grid);
    EXPECT_EQ(grid.nGridX, 10);
    EXPECT_EQ(grid.nGridY, 4);
    DataTablesGetInventoryGridInfo(11, 1, &grid);
    EXPECT_EQ(grid.nGridX, 6);
    EXPECT_EQ(grid.nGridY, 4);
    // The belt panel's rows per type (type 2: no belt worn, one row). The
    // first row lies in the control panel's belt strip, each upper row inside
    // its pop-up picture (126 x 32, bottom at H - 41 - 32 x (row - 1)).
    const int boxes[NUM_BELT_TYPES] = {12, 8, 4, 16, 8, 12, 16};
    // Screen width and height for each mode, from which the expected belt areas are worked out.
    const i32 widths[NUM_BELT_SCREEN_MODES] = {640, 800}, heights[NUM_BELT_SCREEN_MODES] = {480, 600};
    for (i32 m = 0; m < NUM_BELT_SCREEN_MODES; ++m) {
      const i32 cx = widths[m] / 2, h = heights[m];
      for (i32 t = 0; t < NUM_BELT_TYPES; ++t) {
        BeltsRecord belt;
        DataTablesGetBeltRecord(t, m, &belt);
        EXPECT_EQ(belt.nBoxes, boxes[t]);
        for (i32 b = 0; b < belt.nBoxes; ++b) {
          const BeltBox& box = belt.ptBoxStats[b];
          const i32 row = b / 4;
          // Boxes come four to a row, counted from the bottom. At 640 x 480, row 0 spans 343 to
          // 465 across and 441 to 470 down. Row 1 spans 341 to 467 and 407 to 439, and row 2 ends
          // at 407, where row 1 begins.
          const i32 left = row == 0 ? cx + 23 : cx + 21, right = row == 0 ? cx + 145 : cx + 147;
          const i32 bottom = row == 0 ? h - 10 : h - 41 - 32 * (row - 1), top = row == 0 ? h - 39 : bottom - 32;
          // A box may touch the edges of its area but must not be empty: left lies below right and
          // top below bottom in value.
          EXPECT_TRUE(left <= box.nLeft && box.nLeft < box.nRight && box.nRight <= right && top <= box.nTop &&
                      box.nTop < box.nBottom && box.nBottom <= bottom)
              << "mode " << m << " type " << t << " box " << b;
          // The first box of a row has no neighbour on its left, so it is skipped. The strict
          // comparison keeps two neighbours from sharing an edge.
          if (b % 4) EXPECT_GT(box.nLeft, belt.ptBoxStats[b - 1].nRight) << "mode " << m << " type " << t << " box " << b;
        }
      }
    }
    // Frees the tables so that the second pass loads them from the twins instead of finding those
    // of the first.
    DataTablesFreeAll();
  }
}

}  // namespace
