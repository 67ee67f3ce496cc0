// The data-table loader: compiled twins from texts and back, the code lists,
// difficulty levels and pet types, and the loader's fatal checks. Each test
// runs in a fresh working folder with loose texts and string tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/AnimDataWriter.h"
#include "kit/ExcelTableWriter.h"
#include "kit/FieldWriter.h"
#include "kit/Kit.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

// Death tests match the loader's log lines on standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using Rows = std::vector<std::vector<std::string>>;

// The order matters twice: DifficultyRows() numbers its cells by position here, and
// DifficultyLevelsNeedExactlyThreeRows expects ResistPenalty at position 0 and GambleUltra at
// position 21. Inserting or moving a column shifts the expected numbers of the columns after it.
const std::vector<std::string> kDifficultyColumns = {
    "ResistPenalty",       "DeathExpPenalty",  "UberCodeOddsNormal",        "UberCodeOddsGood",
    "MonsterSkillBonus",   "MonsterFreezeDivisor", "MonsterColdDivisor",    "AiCurseDivisor",
    "UltraCodeOddsNormal", "UltraCodeOddsGood", "LifeStealDivisor",         "ManaStealDivisor",
    "UniqueDamageBonus",   "ChampionDamageBonus", "HireableBossDamagePercent", "MonsterCEDamagePercent",
    "StaticFieldMin",      "GambleRare",       "GambleSet",                 "GambleUnique",
    "GambleUber",          "GambleUltra"};

// n difficulty rows; row d holds d * 100 + column in every column.
Rows DifficultyRows(int n) {
  // A cell tells both its row and its column, so a value loaded into the wrong field or from the
  // wrong row shows up at once. With 22 columns no two rows overlap: row 2 runs from 200 for
  // ResistPenalty to 221 for GambleUltra. The scheme holds for tables of up to 100 columns.
  Rows rows;
  for (int d = 0; d < n; ++d) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < kDifficultyColumns.size(); ++c) row.push_back(std::to_string(d * 100 + c));
    rows.push_back(row);
  }
  return rows;
}

// PetRow() fills its cells by position against this list, so a column added, dropped or moved here
// needs the same change there. Both hold 20 entries, with the string key in tenth place and the
// icons from the twelfth to the sixteenth.
const std::vector<std::string> kPetColumns = {"pet type", "warp",    "range",    "partysend", "unsummon",
                                              "automap",  "drawhp",  "group",    "basemax",   "name",
                                              "icontype", "baseicon", "micon1",  "micon2",    "micon3",
                                              "micon4",   "mclass1", "mclass2",  "mclass3",   "mclass4"};

// Builds one pettype row in the order of kPetColumns. The caller chooses the name, the string key
// and four of the icons; the rest is fixed so that PetTypeNamesKeysAndIcons can check it: the
// flags warp, partysend and drawhp set, group 2, base max 3, icon type 4 and classes 5 to 8.
std::vector<std::string> PetRow(const std::string& name, const std::string& key, const std::string& baseIcon = "",
                                const std::string& micon1 = "", const std::string& micon3 = "",
                                const std::string& micon4 = "") {
  // The empty cell between micon1 and micon3 is micon2, which no caller can set. Leaving it blank
  // lets a test see that a long text in one icon does not spill into its neighbours.
  return {name, "1", "0", "1", "0", "0", "1", "2", "3", key, "4", baseIcon, micon1, "", micon3, micon4,
          "5", "6", "7", "8"};
}

// n copies of one row.
Rows RepeatRows(int n, const std::vector<std::string>& row) { return Rows(static_cast<std::size_t>(n), row); }

// Sets up what the loader reads from outside: the current folder, two string tables and a small
// text for each table. The loader keeps its results in the global sgtDataTables and the compile
// switch in a static, so whatever a test loads or switches stays there until TearDown() clears it.
// A test replaces single texts with Text() before it loads them, and loads tables in the order in
// which they name each other.
class DataTablesTest : public testing::Test, protected vqtest::TableFolder {
 protected:
  // The folder has to change before FileSystemStart(), since the loader's paths are relative to
  // it. The string tables come before any data table loads, because key columns are turned into
  // string ids during the load. The last step turns compiling on, so a test reads texts and writes
  // twins unless it calls DataTablesSetBinOnly(1) itself.
  void SetUp() override {
    // Remembered before anything can fail, because gtest calls TearDown() even after a fatal
    // failure in SetUp().
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    StringTableForgetLanguage();
    // The ids are chosen for the checks: strOk loads as 1 and strWolf as 5383, while strPatched,
    // number 7 of the patch table, loads as 10007. Keys found in neither table mostly resolve to
    // 5382, which is why that id is left out here.
    Strings("string.tbl", "0\t\t\n1\tstrOk\tOK\n500\tstrMissing\tmissing\n5383\tstrWolf\tWolf\n");
    Strings("patchstring.tbl", "0\t\t\n7\tstrPatched\tPatched\n500\tstrMissing2\tmissing\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    StandardTexts();
    DataTablesSetBinOnly(0);
  }
  // The tables are freed first, while the string tables and the file system they were loaded with
  // still stand. Going back to the old folder comes last, so the fixture's folder is no longer the
  // current one when it is removed.
  void TearDown() override {
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }

  // Returns the raw bytes of a compiled table from disk, not from the loader. Tests use it to
  // check the exact layout or to get a good twin whose bytes they then spoil on purpose.
  std::string Twin(const std::string& name) { return vqtest::ReadText(m_dir / ("DATA/GLOBAL/EXCEL/" + name + ".bin")); }
  // Every text the loader reads, a row or two each.
  void StandardTexts() {
    // Asking the loader for its own list of code tables means a new code list gets its text here
    // without a change to the fixture. As each list holds "aa" and "bb", any later cell written
    // "aa" resolves to 0 and "bb" to 1, and the expected values in the tests rely on that.
    i32 n = 0;
    const CodeListInfo* lists = DataTablesGetCodeLists(&n);
    for (i32 i = 0; i < n; ++i) Text(lists[i].file, {lists[i].column}, {{"aa"}, {"bb"}});
    // Item type "all" is row 0 and "msc" row 1. The item rows below are of type "msc", so their
    // type resolves to a row other than 0, which would be hard to tell from a field left at zero.
    Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"all", "", ""}, {"msc", "", ""}});
    Text("sounds", {"Sound"}, {{"quiet"}, {"loud"}});
    Text("pettype", kPetColumns, {PetRow("wolf", "strWolf")});
    Text("overlay", {"overlay", "Frames"}, {{"glow", "4"}});
    Text("itemstatcost", {"stat", "op"}, {{"s0", "0"}, {"s1", "0"}});
    Text("properties", {"code", "func1", "stat1"}, {{"p0", "1", "s1"}});
    Text("missiles", {"Missile", "SrvCalc1"}, {{"m0", "aa"}});
    Text("states", {"state", "curse"}, {{"st0", "0"}, {"st1", "1"}});
    Text("skilldesc", {"skilldesc"}, {{"d0"}});
    Text("monstats", {"Id"}, {{"mon0"}});
    Text("monlvl", {"HP"}, {{"100"}});
    Text("monsounds", {"Id"}, {{"ms0"}});
    Text("monseq", {"sequence", "mode"}, {{"q0", "aa"}});
    // The codes are the first three letters of the file names: "wea", "arm" and "mis". The item
    // array joins the files in this order, giving them the numbers 0, 1 and 2, and the unique
    // items, gems, runes, gamble list and treasure class below refer to them by these codes.
    for (const char* items : {"weapons", "armor", "misc"}) Text(items, {"code", "type"}, {{std::string(items, 3), "msc"}});
    Text("books", {"name", "scrollskill"}, {{"strOk", "aa"}});
    Text("uniqueitems", {"index", "code"}, {{"u0", "wea"}});
    Text("qualityitems", {"weapon", "effect1"}, {{"1", "strOk"}});
    Text("sets", {"index", "version"}, {{"set0", "0"}});
    Text("gems", {"name", "code"}, {{"g0", "arm"}});
    Text("runes", {"name", "rune1"}, {{"strOk", "mis"}});
    Text("setitems", {"index", "set"}, {{"si0", "set0"}});
    Text("lowqualityitems", {"Name"}, {{"strOk"}});
    Text("itemratio", {"Version", "Uber", "Class Specific"}, {{"0", "0", "0"}});
    for (const char* affixes : {"magicsuffix", "magicprefix", "automagic", "raresuffix", "rareprefix"})
      Text(affixes, {"name", "itype1"}, {{"strOk", "msc"}});
    Text("gamble", {"code"}, {{"wea"}});
    for (const char* tokens : {"plrtype", "objtype", "objmode", "composit", "armtype"})
      Text(tokens, {"name", "token"}, {{"first", "T1"}});
    Text("arena", {"Suicide", "MonsterDeath"}, {{"-1", "2"}});
    Text("chartemplate", {"Name", "class", "level"}, {{"one", "aa", "1"}});
    // Three rows, because any other number ends the load, as DifficultyLevelsNeedExactlyThreeRows
    // shows.
    Text("difficultylevels", kDifficultyColumns, DifficultyRows(3));
    Text("treasureclassex", {"treasure class", "item1", "prob1"}, {{"tc0", "wea", "1"}});
    Text("monstats2", {"Id", "HDv"}, {{"m2a", "aa,bb"}});
    Text("monitempercent", {"HeartPercent"}, {{"1"}});
    std::vector<u8> anim;
    std::string why;
    // A failed ASSERT leaves just this helper, so SetUp() still runs its last line. The test body
    // is skipped all the same, since gtest does not start it after a fatal failure.
    ASSERT_TRUE(vqdata::BuildAnimData({{"AANUHTH", 8, 256, {}, {}}}, &anim, &why)) << why;
    Write("DATA/GLOBAL/AnimData.vq", std::string(anim.begin(), anim.end()));
    // The monster types and the monster tables of types, modifiers, presets,
    // names and hirelings; every fixed super unique number needs a row.
    Text("montype", {"type", "equiv1"}, {{"none", ""}, {"beast", ""}});
    Text("monprop", {"Id", "prop1"}, {{"mp0", "p0"}});
    Text("monumod", {"uniquemod", "exclude1"}, {{"um0", "beast"}});
    Text("monequip", {"monster", "item1", "loc1"}, {{"mon0", "wea", "aa"}});
    // Names and numbers run in step, "su0" with 0, "su1" with 1 and so on, so the preset text
    // below can name "su0" and find the first row.
    Rows superUniques;
    for (int n = 0; n < NUM_SUPERUNIQUE_HCIDX; ++n) superUniques.push_back({"su" + std::to_string(n), std::to_string(n)});
    Text("superuniques", {"Superunique", "hcIdx"}, superUniques);
    Text("monpreset", {"Act", "Place"}, {{"1", "su0"}});
    for (const char* names : {"uniquetitle", "uniqueprefix", "uniquesuffix", "uniqueappellation"})
      Text(names, {"Name"}, {{"strOk"}});
    Text("hireling", {"version", "id", "level", "namefirst", "namelast"}, {{"0", "0", "1", "strOk", "strMissing"}});
    Text("npc", {"npc"}, {{"mon0"}});
    Text("levels", {"Id", "Waypoint", "Portal"}, {{"0", "255", "0"}, {"1", "0", "1"}});
    Text("lvltypes", {"File 1", "Act"}, {{"0", "0"}, {"Act1/Floor.zi1", "0"}});
    Text("lvlprest", {"Def", "Files", "File1"}, {{"0", "0", "0"}});
    Text("lvlwarp", {"Id", "Direction"}, {{"1", "b"}});
    Text("lvlmaze", {"Level", "Rooms"}, {{"1", "4"}});
    Text("lvlsub", {"Type", "File"}, {{"1", "Act1/Sub.vpm"}});
    Text("automap", {"LevelName", "TileName", "Cel1"}, {{"1 Town", "fl", "3"}});
    // classes, experience, objects, inventory and belts
    Text("charstats", {"class", "item1loc", "StartSkill"}, {{"cls", "bb", "sk0"}});
    Text("experience", {"Amazon", "Assassin", "ExpRatio"}, {{"1", "1", "1024"}, {"0", "0", "1024"}, {"5", "5", "1"}});
    Text("objects", {"Name", "FrameCnt0"}, {{"o0", "1"}});
    Text("objgroup", {"ID0"}, {{"0"}});
    Text("shrines", {"Code"}, {{"0"}});
    Text("inventory", {"gridX"}, RepeatRows(32, {"10"}));
    Text("belts", {"numboxes"}, RepeatRows(14, {"4"}));
    Text("cubemain", {"input 1", "output"}, {{"any", "mis"}});
    std::vector<u8> field = vqdata::BuildPathField(4, 256);
    Write("DATA/GLOBAL/expfield.vq", std::string(field.begin(), field.end()));
  }

  // Crash reports of the death tests go here, not into the user's folders.
  vqtest::TempRoot m_root;
  std::string m_old;
};

// Checks the gate each compiled table passes before its records are used: four bytes of row count,
// low byte first, then exactly count times record size bytes. Too few and too many are both
// refused, and a refusal has to set the row count to 0 and give a reason.
TEST_F(DataTablesTest, TwinsAreCheckedForTheirRowsBeforeUse) {
  struct Case {
    std::vector<u8> bytes;
    u32 recordSize;
    bool ok;
    i32 rows;
  };
  // Traced for the fourth case: the count reads 2, two records of 4 bytes need 8 more, so 12 bytes
  // in all, but 11 are there. In the last case 4294967295 rows of 224 bytes wrap in 32 bits to
  // 4294967072, so the size has to be compared without that wrap.
  const Case cases[] = {
      {{}, 4, false, 0},
      {{0, 0, 0}, 4, false, 0},                            // no room for the row count
      {{0, 0, 0, 0}, 4, true, 0},                          // an empty table
      {{2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}, 4, false, 0},    // one byte short of two records
      {{2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 4, true, 2},
      {{1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, false, 0},  // bytes beyond the records, or a lowered count
      {{1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 4, false, 0},     // one whole record too many
      {{1, 0, 0, 0, 1, 2, 3, 4}, 4, true, 1},
      {{0, 0, 0, 0x80, 1, 2, 3, 4}, 1, false, 0},          // beyond any signed count
      {{0xFF, 0xFF, 0xFF, 0xFF}, 224, false, 0},           // the byte count overflows 32 bits
  };
  for (const Case& c : cases) {
    // A start value no case expects shows that the check writes the count on failure too, rather
    // than leaving it as the caller had it.
    i32 rows = -5;
    char why[160] = "";
    EXPECT_EQ(DataTablesCheckTwin(c.bytes.data(), static_cast<u32>(c.bytes.size()), c.recordSize, &rows, why,
                                  sizeof(why)),
              c.ok)
        << c.bytes.size();
    EXPECT_EQ(rows, c.rows);
    if (!c.ok) {
      EXPECT_NE(why[0], 0);
    }
  }
}

// Loads every table twice, first from the texts, which writes the twins, then from the twins with
// compiling off. Between the two it frees everything, so whatever the second half finds must have
// come from the twin files.
TEST_F(DataTablesTest, CompileWritesTheTwinThatNormalStartUpReads) {
  DataTablesLoadAll(nullptr, 0, 0);
  DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumCompCode, 2);
  EXPECT_EQ(DataTablesGetCompCode(1), ExcelMakeCode('b', 'b'));
  EXPECT_EQ(t.pCompCodeIndex->nCount, 2);
  EXPECT_NE(t.ptPlayerClass, nullptr);
  EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pEventsIndex, "BB", 0), 1);
  // The twin: the row count, then the records, nothing else.
  EXPECT_EQ(Twin("compcode"), std::string("\x02\0\0\0aa  bb  ", 12));
  // Events is a list of names, and its twin holds no names at all, just a 16-bit value for each
  // row: 4 + 2 * 2 = 8 bytes with the values 0 and 1. That is why a name index cannot be rebuilt
  // from the twin alone.
  EXPECT_EQ(Twin("events"), std::string("\x02\0\0\0\0\0\x01\0", 8));
  EXPECT_EQ(Twin("pettype").size(), 4u + sizeof(PetTypeRecord));
  DataTablesFreeAll();

  // Without the texts only the twins are read: compcode alone among the code
  // lists, with its index left empty; the records are the same.
  fs::remove_all(m_dir / "DATA/GLOBAL/EXCEL/compcode.txt");
  // With this text gone the pet type's name cannot be known any more. Its string id 5383 can,
  // since the key was resolved when the twin was compiled.
  fs::remove_all(m_dir / "DATA/GLOBAL/EXCEL/pettype.txt");
  // From here the loader may no longer compile. Without this switch the missing compcode text
  // would end the process, as TwinFaultsAreFatalWithTheirPath shows.
  DataTablesSetBinOnly(1);
  DataTablesLoadAll(nullptr, 0, 0);
  ASSERT_EQ(t.nNumCompCode, 2);
  EXPECT_EQ(DataTablesGetCompCode(0), ExcelMakeCode('a', 'a'));
  ASSERT_NE(t.pCompCodeIndex, nullptr);
  EXPECT_EQ(t.pCompCodeIndex->nCount, 0);
  EXPECT_EQ(t.ptPlayerClass, nullptr);
  EXPECT_EQ(t.pPlayerClassIndex, nullptr);
  EXPECT_EQ(t.ptSkillNameList, nullptr);
  EXPECT_EQ(t.nNumMonAi, 0);
  ASSERT_EQ(t.nNumPetType, 1);
  EXPECT_EQ(t.ptPetType[0].wName, 5383);
  EXPECT_EQ(t.pPetTypeIndex->nCount, 0);  // without its text no names
  EXPECT_EQ(t.nNumDifficultyLevels, 3);
  DataTablesFreeAll();

  // Freeing leaves the root record as it was at start, and the statics of
  // the tables kept outside it.
  const DataTables zero{};
  // Comparing the whole record with a zeroed one catches any pointer or count that a free routine
  // leaves behind. A table added to the record is covered without a change here, as long as its
  // free routine resets both.
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof(zero)), 0);
  i32 arenaRows = -1;
  EXPECT_EQ(DataTablesArenaRows(&arenaRows), nullptr);
  EXPECT_EQ(arenaRows, 0);
  EXPECT_EQ(DataTablesCharTemplateRows(), nullptr);
  EXPECT_EQ(DataTablesGetCharTemplateCount(), 0);
  for (i32 l = 0; l < NUM_CHARTEMPLATE_LEVELS; ++l) EXPECT_EQ(DataTablesGetCharTemplateLevelFirst()[l], 0);
  EXPECT_EQ(DataTablesGetCompCode(0), 0u);
}

// Repeats are treated in two ways. Code lists move a repeated code on to the next free one in the
// index, while name lists let the repeat share the first row's value. Tables that look codes or
// names up depend on these exact numbers.
TEST_F(DataTablesTest, CodeListDuplicatesAndEmptyCodes) {
  // A repeated code is filed under the code raised by one; an empty cell is the
  // code of four spaces, a valid entry that empty lookup cells then find.
  Text("bodylocs", {"code"}, {{"head"}, {"tors"}, {"head"}, {""}, {"iead"}});
  Text("monai", {"AI"}, {{"Idle"}, {"Zombie"}, {"IDLE"}, {""}});
  DataTablesLoadCodeLists(nullptr);
  DataTables& t = sgtDataTables;
  // The records keep the codes as written, so rows 0 and 2 both hold "head". The shift by one
  // happens in the index alone, which the lookups below show.
  const u32 expected[] = {ExcelMakeCode('h', 'e', 'a', 'd'), ExcelMakeCode('t', 'o', 'r', 's'),
                          ExcelMakeCode('h', 'e', 'a', 'd'), ExcelMakeCode(' '), ExcelMakeCode('i', 'e', 'a', 'd')};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(t.ptBodyLocs[r], expected[r]) << r;
  struct Lookup {
    u32 code;
    i32 value;
  };
  const Lookup lookups[] = {
      {ExcelMakeCode('h', 'e', 'a', 'd'), 0}, {ExcelMakeCode('t', 'o', 'r', 's'), 1},
      {ExcelMakeCode('i', 'e', 'a', 'd'), 2},  // the repeat took "iead" ...
      {ExcelMakeCode('j', 'e', 'a', 'd'), 4},  // ... so the row written "iead" moved on to "jead"
      {ExcelMakeCode(' '), 3},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(ExcelIndexGetIndexFromCode(t.pBodyLocsIndex, l.code, 0), l.value);
  // Name lists store each name's value: a repeat keeps the first one.
  ASSERT_EQ(t.nNumMonAi, 4);
  // Values count distinct names, not rows. "Idle" is 0 and "Zombie" 1, "IDLE" matches the first
  // regardless of case and gets 0 again, and so the empty name in row 3 gets 2.
  const u16 ai[] = {0, 1, 0, 2};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(t.ptMonAi[r], ai[r]) << r;

  // An empty cell of a later table's lookup column resolves to the empty code's row.
  Text("probe", {"code", "loc"}, {{"x", ""}, {"y", "tors"}, {"z", "neck"}});
  // A column list names the field's offset in the record and, for a lookup, the index to search,
  // and it needs the "end" entry to close it. The probe text has a "code" column as well, which is
  // ignored because no entry asks for it.
  const DataTableColumn columns[] = {
      {"loc", EXCEL_TYPE_CODE_TO_INT, 0, 0, ExcelLinkIndex(&t.pBodyLocsIndex)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  i32 rows = 0;
  // The record is a single 32-bit number, hence the size 4. The body locations must already be
  // loaded, as the cells are resolved against their index during this call. "neck" is in no row
  // and gives -1, which keeps it apart from the valid rows 0 and up.
  i32* probe = static_cast<i32*>(DataTablesLoadTable(nullptr, "probe", columns, &rows, 4));
  ASSERT_EQ(rows, 3);
  EXPECT_EQ(probe[0], 3);
  EXPECT_EQ(probe[1], 1);
  EXPECT_EQ(probe[2], -1);
  DataTablesFreeRecords(probe);
}

TEST_F(DataTablesTest, CompCodeOutsideTheTableIsZero) {
  DataTablesLoadCodeLists(nullptr);
  // The table has two rows, so 2 is the first number past its end. The answer 0 cannot be mistaken
  // for a code, since even an empty code is stored as four spaces.
  for (i32 index : {-1, 2, 1000}) EXPECT_EQ(DataTablesGetCompCode(index), 0u) << index;
  EXPECT_EQ(DataTablesGetCompCode(0), ExcelMakeCode('a', 'a'));
}

// Asking for a difficulty outside 0 to 2 does not fail; it is drawn to the nearest end, so -1
// reads row 0 and 7 reads row 2. That rule needs exactly three rows, and so the load insists on
// them.
TEST_F(DataTablesTest, DifficultyLevelsNeedExactlyThreeRows) {
  DataTablesLoadDifficultyLevels(nullptr);
  struct Case {
    i32 difficulty;
    i32 row;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
    DifficultyLevelsRecord* r = DataTablesGetDifficultyLevelsRecord(c.difficulty);
    EXPECT_EQ(r, &sgtDataTables.ptDifficultyLevels[c.row]);
    EXPECT_EQ(r->nResistPenalty, c.row * 100);
    // Column 21 is the last one, so a match here and on column 0 shows that the fields in between
    // have not moved. For row 1 the two values are 100 and 121.
    EXPECT_EQ(r->nGambleUltra, c.row * 100 + 21);
  }
  DataTablesFreeDifficultyLevels();
  for (int n : {2, 4}) {
    Text("difficultylevels", kDifficultyColumns, DifficultyRows(n));
    // EXPECT_EXIT runs its statement in a child process and checks exit code and log there.
    // Nothing the child loads reaches this process, so the loop needs no free between its rounds,
    // and the last check below still finds no table loaded.
    EXPECT_EXIT(DataTablesLoadDifficultyLevels(nullptr), testing::ExitedWithCode(255),
                "difficultylevels: it holds " + std::to_string(n) + " rows, exactly 3 are needed");
  }
  EXPECT_EXIT(DataTablesGetDifficultyLevelsRecord(0), testing::ExitedWithCode(255), "");  // not loaded
}

// Covers how a pet type row is turned into a record: repeated names, string keys, flags and the
// fixed-size icon texts. The same values are what skills and the twin check rely on later.
TEST_F(DataTablesTest, PetTypeNamesKeysAndIcons) {
  const std::string icon32(32, 'i');
  // Row 0 carries the long icons, 32 characters in baseicon and micon3 and 33 in micon4, with a
  // short one between them. Row 2 repeats "wolf" in another case, and row 3 has a string key that
  // is in no table.
  Text("pettype", kPetColumns,
       {PetRow("wolf", "strWolf", icon32, "m1", icon32, std::string(33, 'j')), PetRow("bear", "strPatched"),
       PetRow("Wolf", ""),
        PetRow("cat", "strNoSuchKey")});
  DataTablesLoadPetTypes(nullptr);
  DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumPetType, 4);
  // A repeated name shares the first row's value.
  const u32 types[] = {0, 1, 0, 2};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(t.ptPetType[r].dwPetType, types[r]) << r;
  EXPECT_EQ(t.pPetTypeIndex->nCount, 3);
  // "cat" stands in row 3 but has the value 2, because the repeated "Wolf" took no number of its
  // own. Code that wants a row must therefore not use this value as a row number.
  EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pPetTypeIndex, "CAT", 0), 2);
  // String keys: base ids as they are, patch ids from 10000, 5382 for none.
  const u16 names[] = {5383, 10007, 5382, 5382};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(t.ptPetType[r].wName, names[r]) << r;
  const PetTypeRecord& p = t.ptPetType[0];
  EXPECT_EQ(p.dwFlags, PETTYPE_WARP | PETTYPE_PARTYSEND | PETTYPE_DRAWHP);
  EXPECT_EQ(p.nGroup, 2);
  EXPECT_EQ(p.nBaseMax, 3);
  EXPECT_EQ(p.nIconType, 4);
  EXPECT_EQ(p.nMClass1, 5);
  EXPECT_EQ(p.nMClass4, 8);
  // The summon lists are not part of the text. DataTablesLoadSkills() fills them, so they are
  // empty when the pet types are loaded alone.
  EXPECT_EQ(p.nNumPetSkills, 0);
  // A 32-character icon keeps its NUL inside its slot; the next icon is whole.
  EXPECT_EQ(std::string(p.szBaseIcon), std::string(31, 'i'));
  EXPECT_STREQ(p.szMIcon1, "m1");
  EXPECT_EQ(std::string(p.szMIcon3), std::string(31, 'i'));
  // The last icon's field overlaps nothing: it keeps 32 characters and its NUL.
  EXPECT_EQ(std::string(p.szMIcon4), std::string(32, 'j'));
  // The byte after the last icon must still be zero: 32 characters and the NUL take 33 bytes, and
  // a copy of the full 33 characters would have reached further.
  EXPECT_EQ(p.reserved176[0], 0);
}

// A twin holds the key values but not the names: those come from the text
// beside it, and only from a text that numbers the rows as the twin does.
TEST_F(DataTablesTest, TwinsTakeTheirNamesFromTheTextTheyWereCompiledFrom) {
  Text("pettype", kPetColumns, {PetRow("wolf", ""), PetRow("bear", ""), PetRow("Wolf", ""), PetRow("cat", "")});
  // Written once here and never again in this test, since compiling is switched off before the
  // loop. Every case below therefore reads the same twin, with the values 0, 1, 0 and 2.
  DataTablesLoadPetTypes(nullptr);  // compiles the twin
  DataTablesFreePetTypes();
  DataTables& t = sgtDataTables;
  struct Case {
    const char* why;
    Rows rows;                            // the text beside the twin; none: no text
    i32 cat;                              // its value, -1: the index stays empty
  };
  // The loader numbers the text's names and compares the result with the twin. In the second case
  // the order bear, wolf, Wolf, cat gives 0, 1, 1, 2 where the twin has 0, 1, 0, 2, so the names
  // are dropped. The third case has three rows against four.
  const Case cases[] = {
      {"the text compiled", {PetRow("wolf", ""), PetRow("bear", ""), PetRow("Wolf", ""), PetRow("cat", "")}, 2},
      {"rows in another order", {PetRow("bear", ""), PetRow("wolf", ""), PetRow("Wolf", ""), PetRow("cat", "")}, -1},
      {"a row fewer", {PetRow("wolf", ""), PetRow("bear", ""), PetRow("cat", "")}, -1},
      {"no text", {}, -1},
  };
  DataTablesSetBinOnly(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.rows.empty())
      fs::remove(m_dir / "DATA/GLOBAL/EXCEL/pettype.txt");
    else
      Text("pettype", kPetColumns, c.rows);
    DataTablesLoadPetTypes(nullptr);
    ASSERT_EQ(t.nNumPetType, 4);
    // The text may supply names but must not change a record. Row 2 keeps the value 0 from the
    // twin even in the case where the text beside it would number it 1.
    EXPECT_EQ(t.ptPetType[2].dwPetType, 0u);  // the records are the twin's
    EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pPetTypeIndex, "CAT", 0), c.cat);
    EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pPetTypeIndex, "wolf", 0), c.cat < 0 ? -1 : 0);
    // It is all or nothing: either the three distinct names are filed or the index stays empty. An
    // index with some of the names would give wrong values without any sign of it.
    EXPECT_EQ(t.pPetTypeIndex->nCount, c.cat < 0 ? 0 : 3);
    DataTablesFreePetTypes();
  }
}

// The limits are checked on both ways in. The row count is tested through a text, and the values
// inside a record through hand-made twins, since a compiled text would not produce such values.
TEST_F(DataTablesTest, PetTypesOutsideTheirLimitsAreFatal) {
  Rows many;
  for (int i = 0; i < MAX_PET_TYPES; ++i) many.push_back(PetRow("p" + std::to_string(i), ""));
  Text("pettype", kPetColumns, many);
  EXPECT_EXIT(DataTablesLoadPetTypes(nullptr), testing::ExitedWithCode(255), "pettype: it holds 256 rows");

  // Twins from elsewhere: a pet type value or a summon count beyond its table.
  DataTablesSetBinOnly(1);
  PetTypeRecord records[2] = {};
  records[1].dwPetType = 1;
  // Reads the records by reference, so each call writes them as they stand at that moment. Every
  // case must put back the value the one before it spoiled, or the earlier message would come up
  // again.
  auto twin = [&](const char* what) {
    std::string bytes("\x02\0\0\0", 4);
    bytes.append(reinterpret_cast<const char*>(records), sizeof(records));
    Write("DATA/GLOBAL/EXCEL/pettype.bin", bytes);
    EXPECT_EXIT(DataTablesLoadPetTypes(nullptr), testing::ExitedWithCode(255), what);
  };
  // Two rows allow the values 0 and 1, so 2 is the first one outside.
  records[1].dwPetType = 2;
  twin("pettype, row 1: its pet type value 2 lies outside");
  records[1].dwPetType = 1;
  records[0].nNumPetSkills = 16;
  twin("pettype, row 0: its summon count 16 lies outside");
  // 15 is the largest count that passes, as the list has 15 places. It is set here so that the
  // icon is the one thing left to refuse.
  records[0].nNumPetSkills = 15;
  // Fills the field to its last byte, leaving no NUL. Reading it as a string would run on into the
  // next field, which is why the loader looks for the end inside the field.
  std::memset(records[1].szMIcon2, 'x', sizeof(records[1].szMIcon2));
  twin("pettype, row 1: its icon text 2 has no end inside its field");
}

// Goes through the ways in which a twin or its text can be absent or damaged, and checks that the
// log names the file. The dots in the expected paths are pattern characters, so they match either
// kind of slash.
TEST_F(DataTablesTest, TwinFaultsAreFatalWithTheirPath) {
  DataTablesLoadCodeLists(nullptr);
  DataTablesFreeCodeLists();
  DataTablesSetBinOnly(1);
  std::string compcode = m_dir / "DATA/GLOBAL/EXCEL/compcode.bin";
  std::string whole = vqtest::ReadText(compcode);
  // One byte less than the 12 written for two codes. The load must refuse the whole table rather
  // than use the one record that is still complete.
  vqtest::WriteText(compcode, whole.substr(0, whole.size() - 1));
  EXPECT_EXIT(DataTablesLoadCodeLists(nullptr), testing::ExitedWithCode(255),
              "DATA.GLOBAL.EXCEL.compcode.bin: the twin holds 11 bytes, but 2 rows of 4 bytes need 12");
  fs::remove(compcode);
  EXPECT_EXIT(DataTablesLoadCodeLists(nullptr), testing::ExitedWithCode(255),
              "its twin DATA.GLOBAL.EXCEL.compcode.bin cannot be read");

  // Compiling: a missing text, and a twin folder that cannot be made.
  DataTablesSetBinOnly(0);
  fs::remove(m_dir / "DATA/GLOBAL/EXCEL/compcode.txt");
  EXPECT_EXIT(DataTablesLoadCodeLists(nullptr), testing::ExitedWithCode(255),
              "its text DATA.GLOBAL.EXCEL.compcode.txt cannot be read");
  Text("compcode", {"code"}, {{"aa"}});
  // A folder with the twin's name stands where the file should go, so opening it for writing fails
  // on any account, even one that ignores file permissions. The remove above has to come first,
  // because a file of that name would block the folder.
  fs::create_directories(compcode + "/in-the-way");
  EXPECT_EXIT(DataTablesLoadCodeLists(nullptr), testing::ExitedWithCode(255),
              "cannot write the twin DATA.GLOBAL.EXCEL.compcode.bin");
}

TEST_F(DataTablesTest, TextsTheParserRefusesAreFatal) {
  struct Case {
    const char* text;
    const char* log;
  };
  // A header alone is refused here, with or without its line end, while the gamble list accepts a
  // header with its line end as an empty table. In the last case the data row has two cells under
  // a single column.
  const Case cases[] = {
      {"code\r\n", "compcode: its text has no complete header row or no data row"},
      {"code", "compcode: its text has no complete header row or no data row"},
      {"code\r\naa\tbb\r\n", "compcode: its text does not fit its columns"},
  };
  for (const Case& c : cases) {
    Write("DATA/GLOBAL/EXCEL/compcode.txt", c.text);
    EXPECT_EXIT(DataTablesLoadCodeLists(nullptr), testing::ExitedWithCode(255), c.log) << c.text;
  }
}

// The "leveldefs" table has no text of its own: it reads levels.txt but writes its twin under its
// own name. If the twin went to levels.bin it would clash with the real levels table, whose
// records have other columns.
TEST_F(DataTablesTest, TheLevelDefinitionsCompileFromTheLevelsText) {
  Text("levels", {"Name", "Id"}, {{"town", "1"}, {"field", "2"}});
  const DataTableColumn columns[] = {
      {"Id", EXCEL_TYPE_INT, 0, 0, nullptr},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  i32 rows = 0;
  i32* defs = static_cast<i32*>(DataTablesLoadTable(nullptr, "leveldefs", columns, &rows, 4));
  ASSERT_EQ(rows, 2);
  EXPECT_EQ(defs[1], 2);
  DataTablesFreeRecords(defs);
  EXPECT_TRUE(vqtest::Exists(m_dir / "DATA/GLOBAL/EXCEL/leveldefs.bin"));
  EXPECT_FALSE(vqtest::Exists(m_dir / "DATA/GLOBAL/EXCEL/levels.bin"));
}

// Zero rows is a valid table and differs from a failed load: the caller gets a pointer that is not
// null with a count of 0. That pointer has to be given back like any other, and giving back null
// does nothing.
TEST_F(DataTablesTest, AnEmptyTwinIsAnEmptyTable) {
  DataTablesSetBinOnly(1);
  Write("DATA/GLOBAL/EXCEL/empty.bin", std::string(4, '\0'));
  const DataTableColumn columns[] = {{"end", EXCEL_TYPE_END, 0, 0, nullptr}};
  i32 rows = -1;
  void* records = DataTablesLoadTable(nullptr, "empty", columns, &rows, 16);
  EXPECT_NE(records, nullptr);
  EXPECT_EQ(rows, 0);
  DataTablesFreeRecords(records);
  DataTablesFreeRecords(nullptr);
}

// A key found in the base table gives its number, one from the patch table its number plus 10000,
// so 7 becomes 10007. Empty and unknown keys share 5382. Some tables use another number for a
// missing name, so their own tests should be consulted.
TEST_F(DataTablesTest, StringKeys) {
  struct Case {
    const char* key;
    u16 id;
  };
  for (const Case& c : {Case{"strOk", 1}, Case{"strPatched", 10007}, Case{"", 5382}, Case{"strNoSuchKey", 5382}})
    EXPECT_EQ(DataTablesGetStringIndex(c.key), c.id) << c.key;
}

// All formulas of a table go one after another into a single buffer, and a record keeps the offset
// at which its formula begins. The test follows such a buffer from the first append through its
// twin and back.
TEST_F(DataTablesTest, FormulaCodeGrowsAndItsTwinRoundTrips) {
  u8* buffer = nullptr;
  i32 used = 0, capacity = 0;
  const u8 code[] = {7, 0x0E, 0};
  // The answer is the offset of the appended bytes, so the first is 0 and the one numbered i is i
  // * 3. The first append also creates the buffer, with room for 1024 bytes.
  EXPECT_EQ(DataTablesAppendCode(&buffer, &used, &capacity, code, 3), 0);
  EXPECT_EQ(capacity, 1024);
  // 341 pieces take 1023 bytes, so the next one does not fit and the buffer grows to 2048. Offsets
  // stay valid across the move, but pointers into the old buffer do not, which is why records hold
  // offsets.
  for (int i = 1; i < 400; ++i) EXPECT_EQ(DataTablesAppendCode(&buffer, &used, &capacity, code, 3), i * 3);
  EXPECT_EQ(used, 1200);
  EXPECT_EQ(capacity, 2048);

  // Compiling writes the used bytes as the code twin and reads them back.
  DataTablesLoadCodeBin(nullptr, "testcode", &buffer, &used, &capacity);
  EXPECT_EQ(used, 1200);
  // After the round trip the buffer is exactly as large as its contents: the spare room up to 2048
  // is not written to the twin. The last piece sits at 1197, the 400th times three less three.
  EXPECT_EQ(capacity, 1200);
  EXPECT_EQ(std::memcmp(buffer + 1197, code, 3), 0);
  EXPECT_EQ(Twin("testcode").size(), 1200u);
  MEM_FREE(buffer);

  // A table without formulas has an empty code twin, which loads as no code.
  buffer = nullptr;
  used = capacity = 0;
  DataTablesLoadCodeBin(nullptr, "nocode", &buffer, &used, &capacity);
  DataTablesSetBinOnly(1);
  MEM_FREE(buffer);
  buffer = nullptr;
  DataTablesLoadCodeBin(nullptr, "nocode", &buffer, &used, &capacity);
  EXPECT_EQ(used, 0);
  MEM_FREE(buffer);
  // An empty twin is fine but a missing one is fatal, so a table without formulas still needs its
  // file.
  EXPECT_EXIT(DataTablesLoadCodeBin(nullptr, "misscode", &buffer, &used, &capacity), testing::ExitedWithCode(255),
              "its formula-code twin DATA.GLOBAL.EXCEL.misscode.bin cannot be read");

  // The buffer never grows to the largest signed 32-bit size.
  u8 small[8] = {};
  u8* fixed = small;
  // 2147482698 bytes are used, three more do not fit, and another 1024 would pass 2147483647. The
  // append then leaves buffer, capacity and used count as they were. As it answers 0, which is
  // also the first offset of any buffer, the unchanged used count is what shows that nothing was
  // added.
  i32 nearCapacity = 2147482700, nearUsed = nearCapacity - 2;
  EXPECT_EQ(DataTablesAppendCode(&fixed, &nearUsed, &nearCapacity, code, 3), 0);
  EXPECT_EQ(fixed, small);
  EXPECT_EQ(nearCapacity, 2147482700);
  EXPECT_EQ(nearUsed, 2147482698);
}

// ---- item types ----------------------------------------------------------------

// The types each type is, read from the loaded matrix.
std::vector<std::vector<i32>> IsARows() {
  // Reads the matrix bit by bit and compares each bit with the recursive walk it was built to
  // replace, so the two cannot drift apart unseen. The checks are EXPECT because gtest's ASSERT
  // cannot be used in a function that returns a value.
  std::vector<std::vector<i32>> out;
  const DataTables& t = sgtDataTables;
  for (i32 a = 0; a < t.nNumItemTypes; ++a) {
    std::vector<i32> row;
    for (i32 b = 0; b < t.nNumItemTypes; ++b) {
      // Each type has nItemTypesIsAWords words in a row, and type b is bit b % 32 of word b / 32.
      // For example, with two words a row, type 5 being a 32 is bit 0 of word 5 * 2 + 1 = 11.
      bool bit = (t.pdwItemTypesIsA[a * t.nItemTypesIsAWords + b / 32] >> (b % 32)) & 1u;
      EXPECT_EQ(bit, ItemTypesIsAWalk(a, b) == 1) << a << " " << b;
      if (bit) row.push_back(b);
    }
    out.push_back(row);
  }
  return out;
}

TEST_F(DataTablesTest, ItemTypesIsAFollowsTheEquivalences) {
  struct Case {
    const char* what;
    Rows types;  // code, equiv1, equiv2
    std::vector<std::vector<i32>> isA;
  };
  // Type 0 appears in every expected row, even where no equivalence leads to it. In the second
  // case t2's first equivalence names nothing, so t3 in its second column is not followed and t2
  // is just 0 and itself. In the third, t5 reaches t1 and t2 through t4 and t3.
  const Case cases[] = {
      {"a chain", {{"t0", "", ""}, {"t1", "t0", ""}, {"t2", "t1", ""}}, {{0}, {0, 1}, {0, 1, 2}}},
      {"a second equivalence counts only under a first",
       {{"t0", "", ""}, {"t1", "", ""}, {"t2", "nope", "t3"}, {"t3", "", ""}}, {{0}, {0, 1}, {0, 2}, {0, 3}}},
      {"two parents, and a second one that names nothing",
       {{"t0", "", ""}, {"t1", "", ""}, {"t2", "", ""}, {"t3", "t1", "t2"}, {"t4", "t3", "nope"}, {"t5", "t4", ""}},
       {{0}, {0, 1}, {0, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}}},
  };
  for (const Case& c : cases) {
    Text("itemtypes", {"code", "equiv1", "equiv2"}, c.types);
    DataTablesLoadItemTypes(nullptr);
    EXPECT_EQ(IsARows(), c.isA) << c.what;
    DataTablesFreeItemTypes();
  }
  // The walk itself: outside the table, and every type is a type 0.
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"t0", "", ""}, {"t1", "", ""}});
  DataTablesLoadItemTypes(nullptr);
  EXPECT_EQ(ItemTypesIsAWalk(5, 0), 1);
  EXPECT_EQ(ItemTypesIsAWalk(5, 1), 0);
  EXPECT_EQ(ItemTypesIsAWalk(-1, 1), 0);
  // The matrix lookup and the walk differ outside the table: the walk says that type 5 of a table
  // of two is a type 0, while the lookup answers no for any row that does not exist.
  EXPECT_FALSE(DataTablesItemTypeIsA(2, 0));
  EXPECT_EQ(DataTablesGetItemTypeStatsByIndex(-1), nullptr);
  EXPECT_EQ(DataTablesGetItemTypeStatsByIndex(2), nullptr);
  EXPECT_EQ(DataTablesGetItemTypeStatsByIndex(1), &sgtDataTables.ptItemTypes[1]);
}

// 33 types are the smallest number that needs a second word, so this test catches a row step or a
// word index that is right just for small tables.
TEST_F(DataTablesTest, ItemTypesMatrixRowsSpanWords) {
  Rows types;
  for (int i = 0; i < 33; ++i) types.push_back({"t" + std::to_string(i), i == 32 ? "t31" : "", ""});
  // A type may name one further down the table. Row 5 leads to 32 and 32 to 31, so its bits 0, 5
  // and 31 fall in the first word and 32 in the second.
  types[5][1] = "t32";
  Text("itemtypes", {"code", "equiv1", "equiv2"}, types);
  DataTablesLoadItemTypes(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nItemTypesIsAWords, 2);
  // Row 5 is a type 32 (through its equivalence) and so a type 31.
  EXPECT_EQ(t.pdwItemTypesIsA[5 * 2 + 1], 1u);
  EXPECT_EQ(t.pdwItemTypesIsA[5 * 2], (1u << 0) | (1u << 5) | (1u << 31));
  EXPECT_EQ(t.pdwItemTypesIsA[32 * 2 + 1], 1u);
  EXPECT_TRUE(DataTablesItemTypeIsA(5, 32));
  EXPECT_FALSE(DataTablesItemTypeIsA(32, 5));
}

// Item types are filed by code, and the code is part of the record. So their index can be filled
// from the twin with no text at hand, unlike the name indexes, which stay empty then.
TEST_F(DataTablesTest, ItemTypesIndexIsRebuiltFromTheTwin) {
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"all", "", ""}, {"wpn", "", ""}, {"swrd", "wpn", ""}});
  DataTablesLoadItemTypes(nullptr);
  DataTablesFreeItemTypes();
  fs::remove(m_dir / "DATA/GLOBAL/EXCEL/itemtypes.txt");
  DataTablesSetBinOnly(1);
  DataTablesLoadItemTypes(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.pItemTypesIndex->nCount, 3);
  EXPECT_EQ(ExcelIndexGetIndexFromCode(t.pItemTypesIndex, ExcelMakeCode('s', 'w', 'r', 'd'), 0), 2);
  EXPECT_EQ(t.ptItemTypes[2].nEquiv1, 1);
  EXPECT_EQ(t.ptItemTypes[1].nEquiv1, -1);
  EXPECT_TRUE(DataTablesItemTypeIsA(2, 1));
}

TEST_F(DataTablesTest, ItemTypesEquivalencesThatLoopOrLeaveTheTableAreFatal) {
  // Here t1 leads to t3, t3 to t2 and t2 back to t1. The log names row 1, the first row on the
  // circle. Without the check, a walk along the equivalences would never come to an end.
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"t0", "", ""}, {"t1", "t3", ""}, {"t2", "t1", ""}, {"t3", "t2", ""}});
  EXPECT_EXIT(DataTablesLoadItemTypes(nullptr), testing::ExitedWithCode(255),
              "itemtypes, row 1: its equivalences lead back to itself");
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"t0", "", ""}, {"t1", "t1", ""}});
  EXPECT_EXIT(DataTablesLoadItemTypes(nullptr), testing::ExitedWithCode(255),
              "itemtypes, row 1: its equivalences lead back to itself");
  // Through a second equivalence too.
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"t0", "", ""}, {"t1", "t0", ""}, {"t2", "t1", "t3"}, {"t3", "t2", ""}});
  EXPECT_EXIT(DataTablesLoadItemTypes(nullptr), testing::ExitedWithCode(255),
              "itemtypes, row 2: its equivalences lead back to itself");
  // A twin whose equivalence names a row beyond the table.
  DataTablesSetBinOnly(1);
  ItemTypesRecord records[2] = {};
  // The table has two rows, 0 and 1, so 2 names the first row that does not exist. A text cannot
  // cause this, since an unknown code becomes -1, so the twin is built by hand.
  records[1].nEquiv1 = 2;
  std::string bytes("\x02\0\0\0", 4);
  bytes.append(reinterpret_cast<const char*>(records), sizeof(records));
  Write("DATA/GLOBAL/EXCEL/itemtypes.bin", bytes);
  EXPECT_EXIT(DataTablesLoadItemTypes(nullptr), testing::ExitedWithCode(255),
              "itemtypes, row 1: an equivalence names no row of the table's 2");
}

// ---- overlays, arena, character templates ----------------------------------------

TEST_F(DataTablesTest, CharTemplatesAreCountedPerLevel) {
  Rows rows;
  for (const char* level : {"1", "1", "1", "5", "5"}) rows.push_back({"t", "bb", level});
  Text("chartemplate", {"Name", "class", "level"}, rows);
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadCharTemplate(nullptr);
  ASSERT_EQ(DataTablesGetCharTemplateCount(), 5);
  struct Case {
    i32 number, level, row;  // -1: names no row
  };
  // Level 5 starts at row 3, so number 2 is row 3 + 2 - 1 = 4, and number 3 would be row 5, past
  // the five rows. Levels 0 and 3 have no rows and their first row stays 0, so number 1 gives row
  // 0 there. Levels -1 and 64 lie outside the table.
  const Case cases[] = {{1, 1, 0}, {3, 1, 2}, {2, 5, 4}, {1, 3, 0}, {1, 0, 0}, {3, 5, -1}, {0, 1, -1},
                        {-1, 1, -1}, {1, 64, -1}, {1, -1, -1}, {6, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(DataTablesCharTemplateExists(c.number, c.level), c.row >= 0) << c.number << " " << c.level;
    if (c.row >= 0) {
      EXPECT_EQ(DataTablesGetCharTemplateRecord(c.number, c.level), DataTablesCharTemplateRows() + c.row);
      EXPECT_EQ(DataTablesGetCharTemplateClass(c.number, c.level), 1);
    }
  }
  // The same arguments that CharTemplateExists answers with false end the process here, so callers
  // have to ask first.
  EXPECT_EXIT(DataTablesGetCharTemplateRecord(3, 5), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(DataTablesGetCharTemplateClass(1, 64), testing::ExitedWithCode(255), "");
  DataTablesFreeCharTemplate();
  EXPECT_FALSE(DataTablesCharTemplateExists(1, 1));
  EXPECT_EQ(DataTablesGetCharTemplateLevelFirst()[5], 0);

  struct Bad {
    std::vector<const char*> levels;
    const char* log;
  };
  // A level lower than the one before it would break the first-row table, and 64 would fall
  // outside its 64 entries. Both are refused at load, so the lookup does not have to deal with
  // them.
  const Bad bad[] = {
      {{"1", "5", "3"}, "chartemplate, row 2: its level 3 is below the level 5 of the rows before it"},
      {{"1", "64"}, "chartemplate, row 1: its level 64 lies outside 0..63"},
  };
  for (const Bad& b : bad) {
    Rows r;
    for (const char* level : b.levels) r.push_back({"t", "aa", level});
    Text("chartemplate", {"Name", "class", "level"}, r);
    EXPECT_EXIT(DataTablesLoadCharTemplate(nullptr), testing::ExitedWithCode(255), b.log);
  }
}

// The filename of the first row has 64 characters and is cut to 63, which leaves room for its NUL.
// The offsets include a negative one to show that the sign survives the load.
TEST_F(DataTablesTest, OverlayLightAndFields) {
  Text("overlay", {"overlay", "Frames", "PreDraw", "1ofN", "Dir", "Xoffset", "Yoffset", "Trans", "InitRadius", "Radius",
                   "Red", "Green", "Blue", "Filename"},
       {{"lit", "12", "1", "2", "1", "-3", "4", "5", "0", "4", "10", "20", "30", std::string(64, 'f')},
        {"dark", "6", "0", "1", "0", "0", "0", "0", "0", "0", "40", "50", "60", "x"}});
  DataTablesLoadOverlay(nullptr);
  struct Case {
    i32 overlay;
    i32 light, init, radius, red, green, blue;
  };
  // The result says whether the overlay gives light. Row 0 does with an initial radius of 0 and a
  // radius of 4; row 1 has both at 0 and does not, yet its colours are still handed out. An
  // overlay outside the table sets all outputs to 0.
  for (Case c : {Case{0, 1, 0, 4, 10, 20, 30}, Case{1, 0, 0, 0, 40, 50, 60}, Case{2, 0, 0, 0, 0, 0, 0},
                 Case{-1, 0, 0, 0, 0, 0, 0}}) {
    // The outputs start with values that no case expects, so an output left untouched would fail
    // the comparison, also for the overlays that do not exist.
    i32 init = -9, radius = -9;
    u8 red = 9, green = 9, blue = 9;
    EXPECT_EQ(DataTablesGetOverlayLight(c.overlay, &init, &radius, &red, &green, &blue), c.light) << c.overlay;
    EXPECT_EQ(init, c.init);
    EXPECT_EQ(radius, c.radius);
    EXPECT_EQ(red, c.red);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(blue, c.blue);
  }
  EXPECT_EQ(DataTablesGetOverlayFrames(0), 12);
  EXPECT_EQ(DataTablesGetOverlayPreDraw(0), 1);
  EXPECT_EQ(DataTablesGetOverlay1ofN(0), 2);
  EXPECT_EQ(DataTablesGetOverlayDir(0), 1);
  EXPECT_EQ(DataTablesGetOverlayXOffset(0), -3);
  EXPECT_EQ(DataTablesGetOverlayYOffset(0), 4);
  EXPECT_EQ(DataTablesGetOverlayTrans(0), 5);
  for (i32 o : {-1, 2}) EXPECT_EQ(DataTablesGetOverlayFrames(o) + DataTablesGetOverlayTrans(o), 0);
  EXPECT_EQ(std::string(sgtDataTables.ptOverlay[0].szFilename), std::string(63, 'f'));
  EXPECT_EQ(ExcelIndexGetIndexFromStr(sgtDataTables.pOverlayIndex, "DARK", 0), 1);
}

// The arena table is a single record, so row 0 is the one valid argument and a text with two rows
// is refused. The -1 shows that its numbers are signed.
TEST_F(DataTablesTest, ArenaHasOneRow) {
  DataTablesLoadArena(nullptr);
  EXPECT_EQ(DataTablesGetArenaRecord(0)->nSuicide, -1);
  EXPECT_EQ(DataTablesGetArenaRecord(0)->nMonsterDeath, 2);
  EXPECT_EXIT(DataTablesGetArenaRecord(1), testing::ExitedWithCode(255), "");
  DataTablesFreeArena();
  Text("arena", {"Suicide"}, {{"1"}, {"2"}});
  EXPECT_EXIT(DataTablesLoadArena(nullptr), testing::ExitedWithCode(255), "arena: it holds 2 rows, exactly 1 is needed");
}

// ---- sounds, monster sounds, monster sequences --------------------------------------

TEST_F(DataTablesTest, MonsterSequencesFormADirectory) {
  DataTablesLoadCodeLists(nullptr);
  // Sequence "a" has rows 0 to 2 and "b" rows 3 and 4, giving first row 0 with length 3 and first
  // row 3 with length 2. The mode "zz" is in no code list, which becomes 255 in its one-byte
  // field.
  Text("monseq", {"sequence", "mode", "frame", "dir", "event"},
       {{"a", "aa", "0", "0", "0"}, {"a", "aa", "1", "0", "1"}, {"a", "bb", "2", "0", "0"}, {"b", "bb", "0", "3", "0"},
        {"b", "zz", "1", "3", "2"}});
  DataTablesLoadMonSeq(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumMonSeqRanges, 2);
  struct Case {
    i32 sequence, first, length;
  };
  for (Case c : {Case{0, 0, 3}, Case{1, 3, 2}}) {
    MonSeqRange* e = DataTablesGetMonSeqSequence(c.sequence);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pFirst, t.ptMonSeq + c.first);
    EXPECT_EQ(e->nLength, c.length);
    EXPECT_EQ(e->nFrames, c.length);
  }
  EXPECT_EQ(t.ptMonSeq[4].nMode, 255);
  EXPECT_EQ(t.ptMonSeq[4].nEvent, 2);
  EXPECT_EQ(DataTablesGetMonSeqSequence(-1), nullptr);
  EXPECT_EQ(DataTablesGetMonSeqSequence(2), nullptr);
  DataTablesFreeMonSeq();
  EXPECT_EQ(t.ptMonSeqRanges, nullptr);
  EXPECT_EQ(DataTablesGetMonSeqSequence(0), nullptr);

  // Twins: numbers out of order are sized from the largest; a split sequence is fatal.
  DataTablesSetBinOnly(1);
  // Builds a twin from sequence numbers alone, with the other fields 0. The count fits into its
  // first byte because the lists here are short.
  auto twin = [&](std::vector<u16> sequences) {
    std::string bytes(4, '\0');
    bytes[0] = static_cast<char>(sequences.size());
    for (u16 s : sequences) {
      MonSeqRecord r{s, 0, 0, 0, 0};
      bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    Write("DATA/GLOBAL/EXCEL/monseq.bin", bytes);
  };
  // The largest number is 2, so the directory gets 3 entries although just two sequences have
  // rows. Sequence 1 has an entry, but its first-row pointer is null, so a caller has to check
  // that pointer as well as the entry itself.
  twin({2, 2, 0});
  DataTablesLoadMonSeq(nullptr);
  EXPECT_EQ(t.nNumMonSeqRanges, 3);
  EXPECT_EQ(DataTablesGetMonSeqSequence(2)->nLength, 2);
  EXPECT_EQ(DataTablesGetMonSeqSequence(1)->pFirst, nullptr);
  DataTablesFreeMonSeq();
  // Row 2 goes back to sequence 0 after row 1 has begun another. One first row and one length
  // cannot describe that, so the load ends.
  twin({0, 1, 0});
  EXPECT_EXIT(DataTablesLoadMonSeq(nullptr), testing::ExitedWithCode(255),
              "monseq, row 2: its sequence 0 has rows elsewhere");
}

// Both tables named by the monster sounds must be in memory before the text is compiled, or each
// cell would resolve to -1. Sounds resolve to "quiet" 0 and "loud" 1, and the modes to "aa" 0 and
// "bb" 1.
TEST_F(DataTablesTest, MonsterSoundsNameSoundsAndModes) {
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadSounds(nullptr);
  Text("monsounds", {"Id", "Attack1", "Att1Del", "HitSound", "Flee", "CvtMo1", "CvtTgt1"},
       {{"zombie", "loud", "5", "nothing", "", "bb", "aa"}, {"bat", "quiet", "0", "loud", "quiet", "", ""}});
  DataTablesLoadMonSounds(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumMonSounds, 2);
  const MonSoundsRecord* z = DataTablesGetMonSoundsRecord(0);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->nAttack1, 1);
  EXPECT_EQ(z->nAtt1Del, 5);
  EXPECT_EQ(z->nHitSound, -1);  // no such sound
  EXPECT_EQ(z->aConvert[0].nMode, 1);
  EXPECT_EQ(z->aConvert[0].nTarget, 0);
  EXPECT_EQ(z->aConvert[0].nSkill, -1);  // a column the text lacks
  EXPECT_EQ(DataTablesGetMonSoundsRecord(1)->nFlee, 0);
  EXPECT_EQ(DataTablesGetMonSoundsRecord(2), nullptr);
  EXPECT_EQ(DataTablesGetMonSoundsRecord(-1), nullptr);
  DataTablesFreeSounds();
  EXPECT_EQ(t.pSoundsIndex, nullptr);
  EXPECT_EQ(t.nNumSounds, 0);
  // Without compiling the sound names are never loaded.
  DataTablesSetBinOnly(1);
  // Sound names serve just to resolve other texts. Twins already hold the numbers, so with
  // compiling off the loader skips this table altogether.
  DataTablesLoadSounds(nullptr);
  EXPECT_EQ(t.pSoundsIndex, nullptr);
}

TEST_F(DataTablesTest, RepeatedKeyNamesAreLoggedOnce) {
  // The load goes on: the row after the first repeat holds the number one
  // below its row.
  struct Case {
    const char* table;
    const char* column;
    void (*load)(HKARCHIVE);
    u16 (*fourth)();
  };
  // The five names a, b, A, c, b get the values 0, 1, 0, 2 and 1, so row 3 holds 2. The two tables
  // differ in record type, which is why each case brings its own way of reading the fourth row.
  const Case cases[] = {
      {"sounds", "Sound", DataTablesLoadSounds, [] { return sgtDataTables.ptSounds[3].wSound; }},
      {"monumod", "uniquemod", DataTablesLoadMonUMod, [] { return sgtDataTables.ptMonUMod[3].wUniqueMod; }},
  };
  for (const Case& c : cases) {
    Text(c.table, {c.column}, {{"a"}, {"b"}, {"A"}, {"c"}, {"b"}});
    // The child ends with 7 if the load went on and row 3 holds 2, and with 8 if the value is
    // wrong. A fatal check in the loader would give 255, so the three outcomes can be told apart.
    EXPECT_EXIT(
        {
          c.load(nullptr);
          std::exit(c.fourth() == 2 ? 7 : 8);
        },
        testing::ExitedWithCode(7),
        std::string("Data table ") + c.table + ", row 2, column " + c.column + ": the name repeats an earlier row's")
        << c.table;
  }
  // The bytes are two 16-bit values. 0 and 1 hold no repeat, which gives -1; 0 and 0 repeat in row
  // 1, which is returned. With compiling off the same bytes give -1, as nothing is reported then.
  EXPECT_EQ(DataTablesLogKeyRepeat("t", "c", "\0\0\1\0", 2, 2, 0, 2), -1);
  EXPECT_EQ(DataTablesLogKeyRepeat("t", "c", "\0\0\0\0", 2, 2, 0, 2), 1);
  DataTablesSetBinOnly(1);
  EXPECT_EQ(DataTablesLogKeyRepeat("t", "c", "\0\0\0\0", 2, 2, 0, 2), -1);
}

// ---- stats and properties --------------------------------------------------------

const std::vector<std::string> kStatColumns = {"stat",     "op",       "op param",  "op base",      "op stat1",
                                               "op stat2", "op stat3", "descfunc", "descpriority", "stuff"};
// n stats named s0, s1, ...; columns after the name empty or 0.
Rows Stats(int n) {
  Rows rows;
  for (int i = 0; i < n; ++i) rows.push_back({"s" + std::to_string(i), "0", "0", "", "", "", "", "0", "0", ""});
  return rows;
}

// A stat's row says which base it takes and which stats it acts on. The loader also writes the
// link the other way: the base lists the stats built on it, and each target gets a slot with base,
// stat, op and parameter.
TEST_F(DataTablesTest, StatOpsAreLinkedBothWays) {
  Rows rows = Stats(14);
  // Stat 3 uses op 2 with parameter 4, base 7 and targets 9 and 11. So base 7 lists stat 3, and
  // the first slot of both targets reads base 7, stat 3, op 2 and parameter 4.
  rows[3] = {"s3", "2", "4", "s7", "s9", "s11", "", "0", "0", ""};
  rows[12] = {"s12", "14", "1", "s7", "s9", "", "", "0", "0", ""};   // op 14: no relation
  rows[13] = {"s13", "5", "0", "s2", "", "s9", "", "0", "0", ""};    // no op stat1: stat2 is not looked at
  Text("itemstatcost", kStatColumns, rows);
  DataTablesLoadItemStatCost(nullptr);
  const ItemStatCostRecord* st = sgtDataTables.ptItemStatCost;
  EXPECT_EQ(st[7].anOpBaseList[0], 3);
  EXPECT_EQ(st[7].anOpBaseList[1], -1);
  EXPECT_EQ(st[2].anOpBaseList[0], 13);
  for (int target : {9, 11}) {
    const StatOpTarget& slot = st[target].aOpTargets[0];
    EXPECT_EQ(slot.nOpBase, 7) << target;
    EXPECT_EQ(slot.nStat, 3) << target;
    EXPECT_EQ(slot.nOp, 2) << target;
    EXPECT_EQ(slot.nOpParam, 4) << target;
    EXPECT_EQ(st[target].aOpTargets[1].nOp, 0) << target;
    EXPECT_EQ(st[target].nOpTarget, 1) << target;
  }
  EXPECT_EQ(st[3].dwFlags, STAT_FLAG_OP_FEEDS | STAT_FLAG_OP_STAT9 | STAT_FLAG_OP_STAT11);
  EXPECT_EQ(st[3].nOpMember, 1);
  EXPECT_EQ(st[7].nOpMember, 1);
  EXPECT_EQ(st[3].nBaseOp45, 0);
  // This mark goes by the op number: stat 13 has op 5 and gets it, stat 3 has op 2 and does not.
  EXPECT_EQ(st[13].nBaseOp45, 1);
  EXPECT_EQ(st[13].nOpMember, 0);  // its base's list holds it, but it has no op stat
  // For op 14 the loader clears the op itself, so code that looks at the loaded record cannot tell
  // this stat from one without an op. Its base and target cells leave no trace either.
  EXPECT_EQ(st[12].nOp, 0);
  EXPECT_EQ(st[12].nOpMember, 0);
  EXPECT_EQ(st[12].dwFlags, 0u);
  EXPECT_EQ(st[9].aOpTargets[1].nOp, 0);
}

TEST_F(DataTablesTest, StatRowsAndParameterLevelBits) {
  struct Case {
    const char* stuff;  // row 0's "stuff"; null: no such column
    i32 bits;
  };
  // The width of the level part is read from the "stuff" cell of row 0 alone; the 5 in row 1 has
  // no effect. The cases show 1 and 8 accepted, while 0, 9, a negative number and a missing column
  // give 6. The mask follows from it: 6 bits give 63.
  for (Case c : {Case{"0", 6}, Case{"9", 6}, Case{nullptr, 6}, Case{"8", 8}, Case{"1", 1}, Case{"-3", 6}}) {
    Rows rows = Stats(2);
    std::vector<std::string> columns = {"stat"};
    if (c.stuff) {
      columns.push_back("stuff");
      rows = {{"s0", c.stuff}, {"s1", "5"}};
    } else {
      rows = {{"s0"}, {"s1"}};
    }
    Text("itemstatcost", columns, rows);
    DataTablesLoadItemStatCost(nullptr);
    EXPECT_EQ(sgtDataTables.nStatParamLevelBits, c.bits) << (c.stuff ? c.stuff : "absent");
    EXPECT_EQ(sgtDataTables.nStatParamLevelMask, (1 << c.bits) - 1);
    DataTablesFreeItemStatCost();
  }
  // No rows at all: the default, and row 0 is not read.
  DataTablesSetBinOnly(1);
  Write("DATA/GLOBAL/EXCEL/itemstatcost.bin", std::string(4, '\0'));
  DataTablesLoadItemStatCost(nullptr);
  EXPECT_EQ(sgtDataTables.nStatParamLevelBits, 6);
  EXPECT_EQ(sgtDataTables.nDescPriorityStats, 0);
  DataTablesFreeItemStatCost();
  DataTablesSetBinOnly(0);

  // 511 stats is the largest table allowed. The rows all carry the same name, which is logged but
  // does not stop the load, so the limit can be tested without making up names.
  Text("itemstatcost", {"stat"}, Rows(511, {"x"}));
  DataTablesLoadItemStatCost(nullptr);
  EXPECT_EQ(sgtDataTables.nNumItemStatCost, 511);
  DataTablesFreeItemStatCost();
  Text("itemstatcost", {"stat"}, Rows(512, {"x"}));
  EXPECT_EXIT(DataTablesLoadItemStatCost(nullptr), testing::ExitedWithCode(255),
              "itemstatcost: it holds 512 rows, at most 511 are allowed");
}

// Stats with a description function are listed by rising priority. Here the two at -5 come first,
// stats 1 and 5, then stat 3 at 0, then 0 and 4 at 3. Stat 2 has the highest priority but no
// function, so it is left out and five remain.
TEST_F(DataTablesTest, StatDescriptionPriorities) {
  Rows rows = Stats(6);
  const char* priorities[] = {"3", "-5", "9", "0", "3", "-5"};
  const char* funcs[] = {"1", "2", "0", "1", "4", "1"};
  for (int i = 0; i < 6; ++i) {
    rows[i][8] = priorities[i];
    rows[i][7] = funcs[i];
  }
  Text("itemstatcost", kStatColumns, rows);
  DataTablesLoadItemStatCost(nullptr);
  const DataTables& t = sgtDataTables;
  // Stat 2 has no description function; equal priorities keep row order.
  std::vector<u16> order(t.pwDescPriorityStats, t.pwDescPriorityStats + t.nDescPriorityStats);
  EXPECT_EQ(order, (std::vector<u16>{1, 5, 3, 0, 4}));
  StatDescPriority a{0, -5}, b{1, 3};
  // Comparing stat 0 at -5 with stat 1 at 3 gives -1, and 1 the other way round, so the priority
  // decides with its sign kept. An entry compared with itself gives 0, as a sort function must.
  EXPECT_EQ(ItemStatCostCompareDescPriority(&a, &b), -1);
  EXPECT_EQ(ItemStatCostCompareDescPriority(&b, &a), 1);
  EXPECT_EQ(ItemStatCostCompareDescPriority(&a, &a), 0);
}

TEST_F(DataTablesTest, PropertyParameterRule) {
  // The indexes are filled by hand, since the rule needs just the names and loading skills and
  // states would mean loading all that they refer to.
  DataTables& t = sgtDataTables;
  t.pSkillsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  t.pStatesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* skill : {"Attack", "Bolt", "Frozen"}) ExcelIndexAddStr(t.pSkillsIndex, skill);
  for (const char* state : {"none", "frozen", "poisoned"}) ExcelIndexAddStr(t.pStatesIndex, state);
  struct Case {
    const char* text;
    i32 value;
  };
  // Numbers are read first, then skill names, then state names. "frozen" is skill 2 and state 1,
  // and the answer 2 shows that skills win. "Poisoned" is no skill and gives state 2. 4294967297
  // is 2 to the 32nd plus 1, and its low 32 bits give 1.
  const Case cases[] = {{"-12", -12}, {"7x", 7}, {"", 0}, {nullptr, 0}, {"frozen", 2}, {"Poisoned", 2},
                        {"bolt", 1}, {"nothing", 0}, {"-", 0}, {"4294967297", 1}};
  for (const Case& c : cases) {
    // The fields around the parameter are set to other values so that a write at a wrong offset or
    // of a wrong size would be seen. The -99 must give way to 0 even when the text is null or
    // unknown.
    PropertyModifier mod{5, -99, 1, 2};
    DataTablesParsePropertyParam(c.text, &mod, offsetof(PropertyModifier, nParam), 0, 0, 0);
    EXPECT_EQ(mod.nParam, c.value) << (c.text ? c.text : "null");
    EXPECT_EQ(mod.nProperty, 5);
    EXPECT_EQ(mod.nMin, 1);
  }
  DataTablesParsePropertyParam("3", nullptr, 0, 0, 0, 0);  // no record: nothing written
  ExcelIndexFree(t.pSkillsIndex);
  ExcelIndexFree(t.pStatesIndex);
  // Set to null because TearDown() frees all tables and would otherwise release both indexes a
  // second time.
  t.pSkillsIndex = t.pStatesIndex = nullptr;

  // Properties name their stats.
  DataTablesLoadItemStatCost(nullptr);
  // Functions and stats are numbered from 1 in the text and from 0 in the record, so "func7" lands
  // in nFunc[6]. A stat name that is unknown and a column that is absent both give -1, which keeps
  // them apart from stat 0.
  Text("properties", {"code", "set1", "val1", "func1", "stat1", "func7", "stat7"},
       {{"str", "1", "-2", "1", "s1", "36", "s0"}, {"dmg", "0", "0", "24", "nope", "0", ""}});
  DataTablesLoadProperties(nullptr);
  ASSERT_EQ(t.nNumProperties, 2);
  const PropertiesRecord& p = t.ptProperties[0];
  EXPECT_EQ(p.nSet[0], 1);
  EXPECT_EQ(p.nVal[0], -2);
  EXPECT_EQ(p.nFunc[0], 1);
  EXPECT_EQ(p.nStat[0], 1);
  EXPECT_EQ(p.nFunc[6], 36);
  EXPECT_EQ(p.nStat[6], 0);
  EXPECT_EQ(t.ptProperties[1].nStat[0], -1);
  EXPECT_EQ(t.ptProperties[1].nStat[1], -1);  // a column the text lacks
  EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pPropertiesIndex, "DMG", 0), 1);
}

// ---- missiles -----------------------------------------------------------------------

// Loads what missiles name while compiling: the code lists, sounds, overlays.
void LoadBeforeMissiles() {
  // The order is part of the setup: a missile cell is resolved against these indexes while its
  // text is compiled, and a table loaded later would leave the cell without a number.
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadSounds(nullptr);
  DataTablesLoadOverlay(nullptr);
}

TEST_F(DataTablesTest, MissileVelocityAndCollisionTypes) {
  Text("missiles", {"Missile", "Vel", "VelLev", "CollideType", "TravelSound", "ProgOverlay", "SubMissile1", "Skill"},
       {{"m0", "10", "5", "12", "loud", "glow", "m2", "bb"},
        {"m1", "200", "255", "8", "", "", "", ""},
        {"m2", "0", "0", "0", "none", "", "m0", "zz"},
        {"m3", "0", "0", "9", "", "", "", ""}});
  LoadBeforeMissiles();
  DataTablesLoadMissiles(nullptr);
  struct Velocity {
    i32 missile, level, velocity;
  };
  // Velocity is Vel plus VelLev times the level over 8, with the division cutting towards zero.
  // Missile 0 at level 7 gives 10 + 35 / 8 = 14, and at level -7 it gives 10 - 4 = 6. Missile 1 at
  // level 1 gives 200 + 31 = 231, which no longer fits a signed byte. Missiles outside the table
  // give 0.
  for (Velocity v : {Velocity{0, 0, 10}, Velocity{0, 7, 14}, Velocity{0, 8, 15}, Velocity{0, -7, 6},
                     Velocity{1, 1, 231}, Velocity{4, 3, 0}, Velocity{-1, 3, 0}})
    EXPECT_EQ(DataTablesGetMissileVelocity(v.missile, v.level), v.velocity) << v.missile << " " << v.level;
  // Collision types above 8 are brought down to 8: the 12 of m0 and the 9 of m3 both become 8,
  // while 8 and 0 stay.
  const u8 collide[] = {8, 8, 0, 8};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(DataTablesGetMissileRecord(r)->nCollideType, collide[r]) << r;
  const MissilesRecord& m = *DataTablesGetMissileRecord(0);
  EXPECT_EQ(m.wTravelSound, 1);
  EXPECT_EQ(m.wProgOverlay, 0);
  // Missiles may name each other in either direction, m0 naming m2 and m2 naming m0. That needs
  // all names to be filed before any of these cells is resolved.
  EXPECT_EQ(m.wSubMissile1, 2);  // a row further down
  EXPECT_EQ(m.wSkill, 1);
  EXPECT_EQ(DataTablesGetMissileRecord(2)->wTravelSound, 0xFFFF);
  EXPECT_EQ(DataTablesGetMissileRecord(2)->wSkill, 0xFFFF);
  EXPECT_EQ(DataTablesGetMissileRecord(4), nullptr);
}

TEST_F(DataTablesTest, MissileFormulasCompileIntoTheirCode) {
  // Missile names: known ones inside miss() are rows; elsewhere a name is a
  // misscalc code of its first four characters.
  Text("misscalc", {"code"}, {{"dm12"}, {"par1"}, {"fire"}});
  Text("skillcalc", {"code"}, {{"ln12"}, {"lvl"}});
  Text("skills", {"skill"}, {{"Bolt"}, {"Nova"}});
  Text("missiles", {"Missile", "SrvCalc1", "CltCalc1", "SHitCalc1", "CHitCalc1", "DmgCalc1"},
       {{"fireball", "miss('fireball'.par1)", "'fireball'", "", "3+", "7"},
        {"spark", "skill('Nova'.ln12)", "skill('lvl'.ln12)", "par1*2", "miss('nothing'.dm12)", "min(par1, 4)"}});
  LoadBeforeMissiles();
  DataTablesLoadMissiles(nullptr);
  struct Case {
    i32 row;
    u32 field;
    i32 value;  // the formula's value with symbols as -7; 0x7FFFFFFF: no formula
  };
  const Case cases[] = {
      {0, offsetof(MissilesRecord, nSrvCalc1), 0},      // the missile's row
      {0, offsetof(MissilesRecord, nCltCalc1), -7},     // "fire" as a code: a symbol
      {0, offsetof(MissilesRecord, nSHitCalc1), 0x7FFFFFFF},
      {0, offsetof(MissilesRecord, nCHitCalc1), 0x7FFFFFFF},  // does not compile
      {0, offsetof(MissilesRecord, nDmgCalc1), 7},      // a constant still gets its code
      {1, offsetof(MissilesRecord, nSrvCalc1), -7},     // skill(row 1, constant ln12) is a call
      {1, offsetof(MissilesRecord, nCltCalc1), -7},     // a skillcalc code inside skill(): a symbol
      {1, offsetof(MissilesRecord, nSHitCalc1), -14},
      {1, offsetof(MissilesRecord, nCHitCalc1), 0},     // an unknown missile is a misscalc code, unknown too
      {1, offsetof(MissilesRecord, nDmgCalc1), -7},
  };
  // Any symbol reads as -7, a value that no constant here has, so par1*2 gives -14 and min(par1,
  // 4) gives -7.
  auto resolver = [](i32, void*) { return -7; };
  // Calls answer -7 too, so that a call and a symbol read alike.
  static const FormulaFunction functions[] = {
      {[](i32 a, i32 b, i32, void*) { return a < b ? a : b; }, 2},
      {[](i32 a, i32 b, i32, void*) { return a > b ? a : b; }, 2},
      {[](i32, i32, i32, void*) { return 0; }, 2},
      {[](i32, i32, i32, void*) { return -7; }, 2},
      {[](i32 a, i32, i32, void*) { return a; }, 2},
  };
  for (const Case& c : cases) {
    i32 offset = 0;
    // Going by byte offset lets one loop cover all formula fields. The field holds an offset into
    // the shared code, and -1 stands for no formula, both for an empty cell and for one that does
    // not compile.
    std::memcpy(&offset, reinterpret_cast<const u8*>(DataTablesGetMissileRecord(c.row)) + c.field, 4);
    if (c.value == 0x7FFFFFFF) {
      EXPECT_EQ(offset, -1) << c.row << " " << c.field;
      continue;
    }
    i32 length = 0;
    const u8* code = DataTablesGetMissileCode(offset, &length);
    ASSERT_NE(code, nullptr) << c.row << " " << c.field << " offset " << offset << " of " << sgtDataTables.nMissilesCodeSize;
    EXPECT_EQ(FormulaEvaluate(code, length, resolver, functions, 5, nullptr), c.value) << c.row << " " << c.field;
  }
  // The lookups directly.
  i32 constant = 0;
  // The last two arguments tell in which call the name stands, 4 being miss and 3 skill. "spark"
  // is found as missile row 1 inside miss() but gives -1 outside any call. The out value is 1 for
  // "spark" and "Nova", which become constants, and stays 0 for "lvl", which becomes a symbol.
  EXPECT_EQ(DataTablesMissileFormulaSymbol("spark", &constant, 1, 4), 1);
  EXPECT_EQ(constant, 1);
  constant = 0;
  EXPECT_EQ(DataTablesMissileFormulaSymbol("spark", &constant, 0, 0), -1);
  EXPECT_EQ(DataTablesMissileFormulaSymbol("firestorm", &constant, 0, 0), 2);  // "fire"
  EXPECT_EQ(DataTablesMissileFormulaSymbol("Nova", &constant, 1, 3), 1);
  EXPECT_EQ(constant, 1);
  constant = 0;
  EXPECT_EQ(DataTablesMissileFormulaSymbol("lvl", &constant, 1, 3), 1);
  EXPECT_EQ(constant, 0);
  for (const char* name : {"MIN", "max", "Rand", "skill", "miss"})
    EXPECT_GE(DataTablesMissileFormulaFunction(name), 0) << name;
  EXPECT_EQ(DataTablesMissileFormulaFunction("stat"), -1);
  EXPECT_EQ(DataTablesGetMissileCode(-1, &constant), nullptr);
  EXPECT_EQ(DataTablesGetMissileCode(sgtDataTables.nMissilesCodeSize, &constant), nullptr);
}

// A formula offset from a twin is used to read the code buffer, so the load checks each one. Here
// a good twin is altered in one field: an offset equal to the code size and -2 are refused, and
// the last byte, size less one, is accepted.
TEST_F(DataTablesTest, MissileFormulaOffsetsPastTheCodeAreFatal) {
  LoadBeforeMissiles();
  DataTablesLoadMissiles(nullptr);
  const i32 size = sgtDataTables.nMissilesCodeSize;
  ASSERT_GT(size, 0);
  DataTablesFreeMissiles();
  DataTablesSetBinOnly(1);
  std::string twin = Twin("missiles");
  i32 past = size;
  // Record 0 starts after the four bytes of the row count, so the field lies at 4 plus its offset
  // in the record. The row count stays untouched, so the size check still passes and the offset
  // check is reached.
  std::memcpy(&twin[4 + offsetof(MissilesRecord, nDmgCalc1)], &past, 4);
  Write("DATA/GLOBAL/EXCEL/missiles.bin", twin);
  EXPECT_EXIT(DataTablesLoadMissiles(nullptr), testing::ExitedWithCode(255),
              "missiles, row 0: its formula at byte 144 holds the offset " + std::to_string(size) + ", outside the " +
                  std::to_string(size) + " bytes of its code");
  past = -2;
  std::memcpy(&twin[4 + offsetof(MissilesRecord, nDmgCalc1)], &past, 4);
  Write("DATA/GLOBAL/EXCEL/missiles.bin", twin);
  EXPECT_EXIT(DataTablesLoadMissiles(nullptr), testing::ExitedWithCode(255), "holds the offset -2");
  past = size - 1;
  std::memcpy(&twin[4 + offsetof(MissilesRecord, nDmgCalc1)], &past, 4);
  Write("DATA/GLOBAL/EXCEL/missiles.bin", twin);
  DataTablesLoadMissiles(nullptr);
  EXPECT_EQ(sgtDataTables.nNumMissiles, 1);
}

// ---- states ---------------------------------------------------------------------

// Loads what states name while compiling, up to missiles.
void LoadBeforeStates() {
  // Each table stands after those it names. States refer to item types, sounds, overlays, stats
  // and missiles, and missiles in turn need the code lists, sounds and overlays.
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadSounds(nullptr);
  DataTablesLoadOverlay(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadMissiles(nullptr);
}

// Flags are held twice: as a bit set for each flag, for a quick question about one state, and as
// lists for some flags, for going through all states that have it. The test uses 33 states so that
// the bits reach into a second word.
TEST_F(DataTablesTest, StateFlagsBitsAndLists) {
  Rows rows;
  for (int i = 0; i < 33; ++i) rows.push_back({"s" + std::to_string(i), "0", "0", "0", "0", "0", "", "", ""});
  rows[1] = {"s1", "1", "0", "1", "0", "0", "msc", "glow", "loud"};    // curse, pgsv, item type 1
  rows[2] = {"s2", "0", "1", "0", "1", "0", "all", "", ""};          // disguise, active; item type 0
  rows[32] = {"s32", "1", "1", "0", "0", "1", "", "none", "nothing"};  // notondead
  Text("states", {"state", "curse", "disguise", "pgsv", "active", "notondead", "itemtype", "overlay1", "onsound"}, rows);
  LoadBeforeStates();
  DataTablesLoadStates(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumStates, 33);
  // Two words a flag: state 32 is bit 0 of the second.
  EXPECT_EQ(t.pStatesWithFlag[STATE_FLAG_CURSE], t.pStateFlagBits + 2 * STATE_FLAG_CURSE);
  EXPECT_EQ(t.pStatesWithFlag[STATE_FLAG_CURSE][0], 1u << 1);
  EXPECT_EQ(t.pStatesWithFlag[STATE_FLAG_CURSE][1], 1u);
  EXPECT_EQ(t.pStatesWithFlag[STATE_FLAG_NOTONDEAD][1], 1u);
  EXPECT_EQ(t.pStatesWithFlag[STATE_FLAG_DISGUISE][0], (1u << 2));
  // None of the rows sets flag 0, so both of its words must stay 0. Bits written under a wrong
  // flag number would be likely to show here.
  EXPECT_EQ(t.pStatesWithFlag[0][0] | t.pStatesWithFlag[0][1], 0u);
  EXPECT_TRUE(DataTablesStateHasFlag(32, STATE_FLAG_NOTONDEAD));
  EXPECT_FALSE(DataTablesStateHasFlag(33, STATE_FLAG_CURSE));
  struct List {
    const u16* list;
    i16 count;
    std::vector<u16> states;
  };
  const List lists[] = {{t.pCurseStates, t.nNumCurseStates, {1, 32}},
                        {t.pDisguiseStates, t.nNumDisguiseStates, {2, 32}},
                        {t.pPgsvStates, t.nNumPgsvStates, {1}},
                        {t.pActiveStates, t.nNumActiveStates, {2}},
                        {t.pItemTypeStates, t.nNumItemTypeStates, {1}}};  // empty (-1) and type 0 are not listed
  // The lists hold state numbers in row order. State 32 is in the curse and disguise lists but not
  // among the item type states, since it names no type.
  for (const List& l : lists) EXPECT_EQ(std::vector<u16>(l.list, l.list + l.count), l.states);
  EXPECT_EQ(t.ptStates[0].wItemType, 0xFFFF);
  EXPECT_EQ(t.ptStates[1].wOverlay[0], 0);
  EXPECT_EQ(t.ptStates[32].wOverlay[0], 0xFFFF);
  EXPECT_EQ(t.ptStates[1].wOnSound, 1);
  EXPECT_EQ(t.ptStates[32].wOnSound, 0xFFFF);

  DataTablesFreeStates();
  EXPECT_EQ(t.pStateFlagBits, nullptr);
  // These pointers lead into the one block pStateFlagBits, so they are worthless once it is freed
  // and have to be cleared along with it.
  for (u32* p : t.pStatesWithFlag) EXPECT_EQ(p, nullptr);
  for (const u16* p : {t.pPgsvStates, t.pCurseStates, t.pDisguiseStates, t.pActiveStates, t.pItemTypeStates})
    EXPECT_EQ(p, nullptr);
  EXPECT_EQ(t.nNumCurseStates + t.nNumItemTypeStates, 0);
}

// 255 states load and 256 do not. A state's number must also equal its row, so a repeated name is
// fatal here, whereas sounds and monster modifiers log it and go on.
TEST_F(DataTablesTest, StatesBeyondTheirLimitsAreFatal) {
  LoadBeforeStates();
  Rows many;
  for (int i = 0; i < 255; ++i) many.push_back({"s" + std::to_string(i)});
  Text("states", {"state"}, many);
  DataTablesLoadStates(nullptr);
  EXPECT_EQ(sgtDataTables.nNumStates, 255);
  DataTablesFreeStates();
  many.push_back({"last"});
  Text("states", {"state"}, many);
  EXPECT_EXIT(DataTablesLoadStates(nullptr), testing::ExitedWithCode(255),
              "states: it holds 256 rows, fewer than 256 are allowed");
  // "A" repeats "a" and gets its number 0 while standing in row 2. All rows after it would be off
  // by one too, but the load stops at the first.
  Text("states", {"state"}, {{"a"}, {"b"}, {"A"}, {"c"}});
  EXPECT_EXIT(DataTablesLoadStates(nullptr), testing::ExitedWithCode(255),
              "states, row 2: its state number 0 is not its row");
}

// ---- skills and skill descriptions -----------------------------------------------

void LoadBeforeSkills() {
  // Pet types come last because loading the skills writes into them: each pet type gets the list
  // of skills that summon it.
  LoadBeforeStates();
  DataTablesLoadStates(nullptr);
  DataTablesLoadPetTypes(nullptr);
}

// Loading skills builds three lists on the side: skills by class, passive skills, and the
// summoning skills kept in the pet type records. The rows are laid out by simple remainders so
// that the expected lists can be worked out by hand.
TEST_F(DataTablesTest, SkillClassListsPassivesAndSummons) {
  Text("playerclass", {"code"}, {{"c0"}, {"c1"}, {"c2"}, {"c3"}, {"c4"}, {"c5"}, {"c6"}});
  Text("pettype", kPetColumns, {PetRow("wolf", ""), PetRow("bird", "")});
  Rows rows;
  // Row r: class r % 6 (class 6 has none), every third row passive, rows 4.. summon pet type "wolf".
  for (int r = 0; r < 20; ++r)
    rows.push_back({"s" + std::to_string(r), r == 1 ? "" : "c" + std::to_string(r % 6), r % 3 == 0 ? "st1" : "",
                    r >= 4 ? "wolf" : (r == 2 ? "bird" : "nothing")});
  rows[1][2] = "st0";
  Text("skills", {"skill", "charclass", "passivestate", "pettype"}, rows);
  LoadBeforeSkills();
  DataTablesLoadSkills(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumSkills, 20);
  EXPECT_EQ(t.ptSkills[1].nCharclass, 255);  // empty: no class list
  // Class 0 has rows 0, 6, 12 and 18, so four. Class 1 would have 1, 7, 13 and 19, but row 1 has
  // no class, which leaves three. The class numbered 6 has none.
  const i32 counts[7] = {4, 3, 3, 3, 3, 3, 0};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(t.pClassSkillCount[c], counts[c]) << c;
  // The longest list has four skills, and each class gets that many places, so class c starts at c
  // * 4. The lists are read with the count beside them, since the places left over hold 0, which
  // is also a valid skill number.
  ASSERT_EQ(t.nClassSkillListSize, 4);
  const u16* list = t.pClassSkillList;
  EXPECT_EQ(std::vector<u16>(list, list + 4), (std::vector<u16>{0, 6, 12, 18}));
  EXPECT_EQ(std::vector<u16>(list + 4, list + 7), (std::vector<u16>{7, 13, 19}));
  EXPECT_EQ(std::vector<u16>(list + 24, list + 28), (std::vector<u16>{0, 0, 0, 0}));  // class 6: zeros
  // Row 1 names state "st0", which is number 0, and still counts as passive. What matters is that
  // the cell names a state, not that its number is above zero.
  EXPECT_EQ(std::vector<u16>(t.pPassiveSkills, t.pPassiveSkills + t.nNumPassiveSkills),
            (std::vector<u16>{0, 1, 3, 6, 9, 12, 15, 18}));
  // Sixteen skills name "wolf": the sixteenth is left out.
  const PetTypeRecord& wolf = t.ptPetType[0];
  // Rows 4 to 19 all summon the wolf, sixteen in all, but the list has 15 places. It ends with
  // skill 18, and skill 19 is dropped without ending the load.
  ASSERT_EQ(wolf.nNumPetSkills, 15);
  EXPECT_EQ(wolf.awPetSkills[0], 4);
  EXPECT_EQ(wolf.awPetSkills[14], 18);
  EXPECT_EQ(t.ptPetType[1].nNumPetSkills, 1);
  EXPECT_EQ(t.ptPetType[1].awPetSkills[0], 2);
  DataTablesFreeSkills();
  EXPECT_EQ(t.pClassSkillCount, nullptr);
  EXPECT_EQ(t.nClassSkillListSize + t.nNumPassiveSkills + t.nNumSkills + t.nNumSkillDesc, 0);
}

// Skill formulas can call into four other tables, and what a quoted name means depends on the call
// around it. Each formula is compiled, run with functions that pack their arguments into one
// number, and compared with the rows it should have found.
TEST_F(DataTablesTest, SkillFormulasNameSkillsStatsAndMissiles) {
  Text("skillcalc", {"code"}, {{"lvl"}, {"ln12"}, {"blvl"}});
  Text("misscalc", {"code"}, {{"dm12"}, {"par1"}});
  Text("itemstatcost", {"stat"}, {{"strength"}, {"maxhp"}});
  Text("missiles", {"Missile"}, {{"spark"}, {"ball"}});
  Text("skills", {"skill", "calc1", "calc2", "calc3", "calc4", "prgcalc1", "petmax", "delay", "ToHitCalc"},
       {{"Bolt", "skill('Nova'.blvl)", "skill('blvl'.lvl)", "stat('maxhp'.base)", "stat('mod'.lvl)",
         "miss('ball'.dm12)", "miss('nomiss'.par1)", "sklvl('Nova'.lvl, 2)", ""},
        {"Nova", "blvl", "5", "notacode", "min(", "stat('nothing'.x)", "rand(1, 2)", "lvl * 3", "3+"}});
  LoadBeforeSkills();
  DataTablesLoadSkills(nullptr);
  // Calls give their arguments back as a * 1000 + b * 100 + c; symbols read as 10 + their number.
  auto resolver = [](i32 symbol, void*) { return 10 + symbol; };
  // Packing makes each argument visible: skill('Nova'.blvl) gives 1 * 1000 + 2 * 100 = 1200, so
  // skill row 1 and code row 2. Symbols start at 10, so the unknown skill 'blvl' reads as symbol 2
  // and gives 12000 rather than the 2000 of a constant.
  auto pack = [](i32 a, i32 b, i32 c, void*) { return a * 1000 + b * 100 + c; };
  // The seventh entry takes three arguments, as sklvl does, and the others two. These counts have
  // to agree with what DataTablesSkillFormulaArgCount() reports, or the evaluator would take the
  // wrong number of values.
  const FormulaFunction functions[] = {{pack, 2}, {pack, 2}, {pack, 2}, {pack, 2}, {pack, 2}, {pack, 2}, {pack, 3}};
  struct Case {
    i32 skill;
    u32 field;
    i32 value;  // 0x7FFFFFFF: no formula
  };
  const Case cases[] = {
      {0, offsetof(SkillsRecord, nCalc1), 1 * 1000 + 2 * 100},       // skill row 1, skillcalc row 2 as a constant
      {0, offsetof(SkillsRecord, nCalc2), 12 * 1000 + 0 * 100},      // not a skill: the skillcalc symbol
      {0, offsetof(SkillsRecord, nCalc3), 1 * 1000 + 1 * 100},       // stat row 1; "base" is 1
      {0, offsetof(SkillsRecord, nCalc4), 12 * 1000 + 0 * 100},      // "mod" is no stat: symbol 2
      {0, offsetof(SkillsRecord, nPrgcalc1), 1 * 1000 + 0 * 100},    // missile row 1, misscalc row 0
      {0, offsetof(SkillsRecord, nPetmax), 0 * 1000 + 1 * 100},      // no missile, no misscalc code: 0
      {0, offsetof(SkillsRecord, nDelay), 1 * 1000 + 0 * 100 + 2},   // sklvl takes three
      {0, offsetof(SkillsRecord, nToHitCalc), 0x7FFFFFFF},           // empty
      {1, offsetof(SkillsRecord, nCalc1), 12},
      {1, offsetof(SkillsRecord, nCalc2), 5},                        // a constant still gets its code
      {1, offsetof(SkillsRecord, nCalc3), 0},                        // unknown code: the constant 0
      {1, offsetof(SkillsRecord, nCalc4), 0x7FFFFFFF},               // does not compile
      {1, offsetof(SkillsRecord, nPrgcalc1), 10 * 1000},             // unknown stat: symbol 0
      {1, offsetof(SkillsRecord, nPetmax), 1 * 1000 + 2 * 100},
      {1, offsetof(SkillsRecord, nDelay), 30},
      {1, offsetof(SkillsRecord, nToHitCalc), 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    i32 offset = 0;
    std::memcpy(&offset, reinterpret_cast<const u8*>(DataTablesGetSkillsRecord(c.skill)) + c.field, 4);
    if (c.value == 0x7FFFFFFF) {
      EXPECT_EQ(offset, -1) << c.skill << " " << c.field;
      continue;
    }
    i32 length = 0;
    // The length returned runs with the code pointer, as the buffer holds the formulas of all
    // skills one after another.
    const u8* code = DataTablesGetSkillCode(offset, &length);
    ASSERT_NE(code, nullptr) << c.skill << " " << c.field;
    EXPECT_EQ(FormulaEvaluate(code, length, resolver, functions, 7, nullptr), c.value) << c.skill << " " << c.field;
  }
  for (const char* name : {"min", "MAX", "rand", "skill", "miss", "Stat", "sklvl"})
    EXPECT_GE(DataTablesSkillFormulaFunction(name), 0) << name;
  EXPECT_EQ(DataTablesSkillFormulaFunction("lvl"), -1);
  EXPECT_EQ(DataTablesSkillFormulaArgCount(6), 3);
  EXPECT_EQ(DataTablesSkillFormulaArgCount(0), 2);
}

// A description has 17 lines that the text spreads over three groups of columns and the record
// keeps in one array. The test fills a few cells of each group and checks where they land, then
// checks what an empty row holds.
TEST_F(DataTablesTest, SkillDescriptionsAndTheirLookup) {
  // Every description column, so that the blank row's cells are empty rather than absent.
  std::vector<std::string> header = {"skilldesc", "str name", "p1dmelem", "p2dmelem", "descmissile1", "ddam calc1",
                                     "p3dmmax"};
  const struct {
    const char* prefix;
    const char* text;
    const char* calc;
    int lines;
  } groups[] = {{"desc", "desctext", "desccalc", 6}, {"dsc2", "dsc2text", "dsc2calc", 4}, {"dsc3", "dsc3text", "dsc3calc", 7}};
  for (const auto& g : groups) {
    for (int k = 1; k <= g.lines; ++k) {
      for (const std::string& c : {std::string(g.prefix) + "line", std::string(g.text) + "a", std::string(g.text) + "b",
                                   std::string(g.calc) + "a", std::string(g.calc) + "b"})
        header.push_back(c + std::to_string(k));
    }
  }
  std::vector<std::string> first(header.size(), ""), empty(header.size(), "");
  first[0] = "first";
  empty[0] = "blank";
  // Sets a cell of the first row by column name. A name that is not in the header changes nothing
  // and gives no error, so a misspelt one would show up just in the checks below.
  auto set = [&](const std::string& column, const std::string& value) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == column) first[i] = value;
  };
  set("str name", "strOk");
  set("p1dmelem", "aa");
  set("p2dmelem", "nothing");
  set("descmissile1", "m0");
  set("descline1", "3");
  set("dsc3calcb7", "ln12");
  set("dsc2texta4", "strPatched");
  Text("skilldesc", header, {first, empty});
  // The skills name the descriptions in the opposite order, so a lookup that used the skill's own
  // number as the description row would fail.
  Text("skills", {"skill", "skilldesc"}, {{"s0", "blank"}, {"s1", "first"}, {"s2", ""}});
  LoadBeforeSkills();
  DataTablesLoadSkills(nullptr);
  const DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumSkillDesc, 2);
  EXPECT_EQ(SkillsGetSkillDescRecord(0), &t.ptSkillDesc[1]);
  EXPECT_EQ(SkillsGetSkillDescRecord(1), &t.ptSkillDesc[0]);
  EXPECT_EQ(SkillsGetSkillDescRecord(2), nullptr);  // names none
  EXPECT_EQ(SkillsGetSkillDescRecord(3), nullptr);
  EXPECT_EQ(SkillsGetSkillDescRecord(-1), nullptr);
  const SkillDescRecord& d = t.ptSkillDesc[0];
  EXPECT_EQ(d.wStrName, 1);
  EXPECT_EQ(d.nDmElem[0], 0);
  EXPECT_EQ(d.nDmElem[1], 255);  // names no element
  EXPECT_EQ(d.nLineKind[0], 3);
  EXPECT_EQ(d.wTextA[9], 10007);
  EXPECT_EQ(d.nDescMissile[0], 0);
  i32 length = 0;
  EXPECT_NE(DataTablesGetSkillDescCode(d.nCalcB[16], &length), nullptr);
  // A row whose description cells are all empty.
  const SkillDescRecord& blank = t.ptSkillDesc[1];
  // Empty cells do not become zero throughout: line kinds are 0, but texts get string id 5382 and
  // formulas -1, because 0 would name a real string or the first formula.
  for (int i = 0; i < NUM_SKILLDESC_LINES; ++i) {
    EXPECT_EQ(blank.nLineKind[i], 0) << i;
    EXPECT_EQ(blank.wTextA[i], 5382) << i;
    EXPECT_EQ(blank.wTextB[i], 5382) << i;
    EXPECT_EQ(blank.nCalcA[i], -1) << i;
    EXPECT_EQ(blank.nCalcB[i], -1) << i;
  }
  EXPECT_EQ(blank.wStrName, 5382);
  EXPECT_EQ(blank.nDdamCalc[0], -1);
  EXPECT_EQ(blank.nDmMax[2], -1);
}

// Does for skills and their descriptions what the missile test does for missiles, but through
// DataTablesLoadAll(), since these tables are loaded together. The first load compiles good twins
// and tells the size of both code buffers.
TEST_F(DataTablesTest, SkillFormulaOffsetsPastTheCodeAreFatal) {
  Text("skills", {"skill", "calc1"}, {{"s0", "lvl"}});
  Text("skilldesc", {"skilldesc", "desccalca1"}, {{"d0", "3"}});
  DataTablesLoadAll(nullptr, 0, 0);
  const i32 skillsCode = sgtDataTables.nSkillsCodeSize;
  const i32 descCode = sgtDataTables.nSkillDescCodeSize;
  DataTablesFreeAll();
  DataTablesSetBinOnly(1);
  struct Case {
    const char* table;
    u32 field;
    i32 value;
    const char* log;
  };
  // Both cases use the code size itself, the first offset outside. The 64 bytes added in the
  // second reach the 17th of the four-byte formulas, so the check must cover the whole array and
  // not just its start.
  const Case cases[] = {
      {"skills", offsetof(SkillsRecord, nCalc2), skillsCode, "skills, row 0: its formula at byte 316 holds the offset"},
      {"skilldesc", offsetof(SkillDescRecord, nCalcB) + 64, descCode,
       "skilldesc, row 0: its formula at byte 284 holds the offset"},
  };
  for (const Case& c : cases) {
    std::string good = Twin(c.table);
    std::string bad = good;
    std::memcpy(&bad[4 + c.field], &c.value, 4);
    Write(std::string("DATA/GLOBAL/EXCEL/") + c.table + ".bin", bad);
    EXPECT_EXIT(DataTablesLoadAll(nullptr, 0, 0), testing::ExitedWithCode(255), c.log);
    // The good twin is written back before the next case, otherwise the skills error would hide
    // the one for the descriptions. It also lets the last load in this test succeed.
    Write(std::string("DATA/GLOBAL/EXCEL/") + c.table + ".bin", good);
  }
  DataTablesLoadAll(nullptr, 0, 0);
  EXPECT_EQ(sgtDataTables.nNumSkills, 1);
}

// ---- animation tokens -------------------------------------------------------------

TEST_F(DataTablesTest, TokenTablesJoinTypesAndModes) {
  EXPECT_EXIT(DataTablesGetPlayerTokenRecord(0, 0), testing::ExitedWithCode(255), "");  // not loaded
  Text("plrtype", {"name", "token"}, {{"a", "AA"}, {"b", "BB"}, {"c", "CC"}});
  Text("plrmode", {"code", "name", "token"}, {{"DT", "death", "DT"}, {"NU", "idle", "NU"}, {"WL", "walk", "WL"},
                                              {"RN", "run", "RN"}});
  Text("monmode", {"code", "name", "token", "WL_Dir", "RN_Dir"}, {{"DT", "death", "DT", "0", "0"}, {"WL", "walk", "WL", "8", "16"}});
  Text("composit", {"name", "token"}, {{"head", "HD"}, {"torso", "TR"}});
  DataTablesLoadTokens(nullptr);
  const TokenDataTblDesc* players = DataTablesGetTokenTable(0);
  ASSERT_EQ(players->nTokenStats, 7);
  EXPECT_EQ(players->ptModeStats, players->ptTokenStats + 3);
  struct Case {
    u32 number;
    i32 kind;
    const char* name;  // null: no record
  };
  // There are three types and four modes. Type 3 has no record, although the fourth entry of the
  // joined array exists and is the mode "death". Mode 4 would be entry 3 + 4 = 7, just past the
  // end. The kinds 2 and -1 do not exist.
  const Case cases[] = {{0, 0, "a"},      {2, 0, "c"},     {3, 0, nullptr}, {0, 1, "death"}, {3, 1, "run"},
                        {4, 1, nullptr},  {6, 1, nullptr}, {7, 0, nullptr}, {7, 1, nullptr}, {0, 2, nullptr},
                        {0, -1, nullptr}, {0xFFFFFFFF, 0, nullptr}};
  for (const Case& c : cases) {
    TokenRecord* r = DataTablesGetPlayerTokenRecord(c.number, c.kind);
    if (!c.name) {
      EXPECT_EQ(r, nullptr) << c.number << " " << c.kind;
    } else {
      ASSERT_NE(r, nullptr) << c.number << " " << c.kind;
      EXPECT_STREQ(r->szName, c.name);
    }
  }
  EXPECT_EQ(DataTablesGetPlayerTokenRecord(3, 1)->dwToken, ExcelMakeCode('R', 'N'));
  // Monster modes: one list for both kinds, with their directions.
  EXPECT_EQ(DataTablesGetMonsterTokenRecord(1, 0), DataTablesGetMonsterTokenRecord(1, 1));
  // Directions are stored by mode number, not by column order, so WL_Dir goes to entry 2 and
  // RN_Dir to entry 15 although the text has just these two columns.
  EXPECT_EQ(DataTablesGetMonsterTokenRecord(1, 0)->abDirs[2], 8);
  EXPECT_EQ(DataTablesGetMonsterTokenRecord(1, 0)->abDirs[15], 16);
  EXPECT_EQ(DataTablesGetMonsterTokenRecord(2, 0), nullptr);
  EXPECT_EQ(DataTablesGetObjectTokenRecord(0, 2), nullptr);
  EXPECT_STREQ(DataTablesGetObjectTokenRecord(0, 1)->szName, "first");
  EXPECT_STREQ(DataTablesGetComponentTokenRecord(1)->szName, "torso");
  EXPECT_EQ(DataTablesGetComponentTokenRecord(2), nullptr);
  EXPECT_EQ(DataTablesGetComponentTokenRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetArmorTokenRecord(1), nullptr);
  DataTablesFreeTokens();
  EXPECT_EQ(DataTablesGetComponentTokenRecord(0), nullptr);
  EXPECT_EQ(DataTablesGetTokenTable(0)->nTokenStats, 0);
  EXPECT_EQ(DataTablesGetTokenTable(3), nullptr);
}

// ---- item base records ------------------------------------------------------------

TEST_F(DataTablesTest, ItemsJoinTheirFilesInBothModes) {
  const std::vector<std::string> columns = {"code", "version", "type", "type2", "calc1", "calc2", "calc3", "len",
                                            "spelldesccalc"};
  Text("itemtypes", {"code", "equiv1", "equiv2"}, {{"all", "", ""}, {"wpn", "", ""}, {"swrd", "wpn", ""}, {"chrm", "", ""}});
  Text("itemstatcost", {"stat"}, {{"strength"}, {"maxhp"}});
  Text("weapons", columns,
       {{"sw1", "0", "swrd", "", "", "stat('maxhp'.base)", "'maxhp'", "stat(('maxhp'))", "RAND(1, 6)"},
        {"sw2", "100", "wpn", "chrm", "3+", "", "", "", ""}});
  Text("armor", columns, {{"ar1", "0", "nope", "chrm", "", "", "", "", ""}});
  Text("misc", columns, {{"mi1", "100", "chrm", "", "", "", "", "", ""}});
  for (BOOL compile : {1, 0}) {
    DataTablesSetBinOnly(!compile);
    DataTablesLoadItemTypes(nullptr);
    DataTablesLoadItemStatCost(nullptr);
    DataTablesLoadItems(nullptr);
    const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
    ASSERT_EQ(d->nSize, 4);
    EXPECT_EQ(d->ptMisc, d->ptItemStats + 3);
    EXPECT_EQ(d->ptArmor, d->ptItemStats + 2);
    EXPECT_EQ(DataTablesGetItemsIndexFromCode(ExcelMakeCode('m', 'i', '1')), 3) << compile;
    i32 index = -5;
    EXPECT_EQ(DataTablesGetItemsRecordFromCode(ExcelMakeCode('a', 'r', '1'), &index), d->ptItemStats + 2);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(DataTablesGetItemsRecordFromCode(ExcelMakeCode('z', 'z', 'z'), &index), nullptr);
    // An unknown code sets the index to 0, which is also the first item. Callers must look at the
    // returned pointer, or use DataTablesGetItemsIndexFromCode(), which answers -1.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(DataTablesGetItemsIndexFromCode(ExcelMakeCode('z', 'z', 'z')), -1);
    EXPECT_EQ(DataTablesGetItemsRecord(-1), nullptr);
    EXPECT_EQ(DataTablesGetItemsRecord(4), nullptr);
    // Versions 0, 100, 0, 100: the old indexes of the version 0 rows.
    const u16 old[] = {0, 2, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->pwIndexOldToCurrent[i], old[i]) << i;
    struct Old {
      i32 old, current;
    };
    for (Old o : {Old{1, 2}, Old{2, 0}, Old{4, -1}, Old{-1, -1}})
      EXPECT_EQ(DataTablesGetItemIndexFromOldIndex(o.old), o.current) << o.old;
    // Is-a by row: its type, else its second type.
    struct IsA {
      i32 item, type, result;
    };
    // Item 1 is a "wpn" with second type "chrm", so it is a type 3 but not a type 2. Item 2 has
    // the same second type but its first names nothing, and then the second does not count. Items
    // and types outside their tables give 0.
    for (IsA c : {IsA{0, 1, 1}, IsA{0, 2, 1}, IsA{1, 3, 1}, IsA{1, 2, 0}, IsA{2, 3, 0}, IsA{3, 3, 1}, IsA{0, 4, 0},
                  IsA{9, 0, 0}, IsA{0, -1, 0}})
      EXPECT_EQ(ITEMSIsAByIndex(c.item, c.type), c.result) << c.item << " " << c.type;
    DataTablesFreeItems();
    DataTablesFreeItemStatCost();
    DataTablesFreeItemTypes();
  }
}

// In an item formula a stat name has a meaning only as a direct argument of stat(). The test
// places the same name inside the call, outside it and behind extra parentheses, and reads the
// difference from the packed results.
TEST_F(DataTablesTest, ItemFormulasKnowStatsInsideStatOnly) {
  Text("itemstatcost", {"stat"}, {{"strength"}, {"maxhp"}});
  Text("weapons", {"code", "calc1", "calc2", "calc3", "len", "spelldesccalc"},
       {{"sw1", "", "stat('maxhp'.base)", "'maxhp'", "stat(('maxhp'), 4)", "RAND(1, 6)"},
        {"sw2", "3+", "stat('nothing'.mod)", "min(7, 2)", "", "stat('strength'.accr)"}});
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadItems(nullptr);
  auto resolver = [](i32 symbol, void*) { return 10 + symbol; };
  // With this function stat('maxhp'.base) gives 1 * 100 + 1 = 101 and RAND(1, 6) gives 106. The
  // table of functions holds min, max, rand and stat, in the order of their numbers.
  auto pack = [](i32 a, i32 b, i32, void*) { return a * 100 + b; };
  const FormulaFunction functions[] = {{pack, 2}, {pack, 2}, {pack, 2}, {pack, 2}};
  struct Case {
    i32 item;
    u32 field;
    i32 value;  // 0x7FFFFFFF: no formula
  };
  const Case cases[] = {
      {0, offsetof(ItemsRecord, nCalc1), 0x7FFFFFFF},        // empty: nothing appended
      {0, offsetof(ItemsRecord, nCalc2), 1 * 100 + 1},       // the stat's row; "base" a constant 1
      {0, offsetof(ItemsRecord, nCalc3), 10},                // outside stat(): symbol 0
      {0, offsetof(ItemsRecord, nLen), 10 * 100 + 4},        // inside plain parentheses: symbol 0
      {0, offsetof(ItemsRecord, nSpelldesccalc), 106},       // rand in capitals
      {1, offsetof(ItemsRecord, nCalc1), 0x7FFFFFFF},        // does not compile
      {1, offsetof(ItemsRecord, nCalc2), 10 * 100 + 2},      // unknown stat: symbol 0; "mod" 2
      {1, offsetof(ItemsRecord, nCalc3), 702},
      {1, offsetof(ItemsRecord, nSpelldesccalc), 0},         // "accr" is 0
  };
  i32 used = 0;
  for (const Case& c : cases) {
    i32 offset = 0;
    std::memcpy(&offset, reinterpret_cast<const u8*>(DataTablesGetItemsRecord(c.item)) + c.field, 4);
    if (c.value == 0x7FFFFFFF) {
      EXPECT_EQ(offset, -1) << c.item << " " << c.field;
      continue;
    }
    ++used;
    i32 length = 0;
    const u8* code = DataTablesGetItemCode(offset, &length);
    ASSERT_NE(code, nullptr) << c.item << " " << c.field;
    EXPECT_EQ(FormulaEvaluate(code, length, resolver, functions, 4, nullptr), c.value) << c.item << " " << c.field;
  }
  // The item array's size is bounded by its 16-bit indexes.
  ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  const i32 size = d->nSize;
  // Setting the count by hand reaches the limit without 65536 rows in a text. The build must
  // refuse before it touches a row, since the array behind it holds just a few, and the true count
  // goes back in before the fixture frees the items.
  d->nSize = MAX_ITEMS;
  char why[160];
  i32 bad = 0;
  EXPECT_FALSE(DataTablesBuildItems(why, sizeof(why), &bad));
  EXPECT_NE(std::string(why).find("fewer than 65536"), std::string::npos) << why;
  d->nSize = size;
}

// ---- books and the gamble list ------------------------------------------------------

TEST_F(DataTablesTest, GambleListsItemsByLevel) {
  Text("weapons", {"code", "level"}, {{"w30", "30"}, {"w05", "5"}, {"w12", "12"}, {"x12", "12"}});
  Text("gamble", {"code"}, {{"w30"}, {"x12"}, {"w05"}, {"w12"}});
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItems(nullptr);
  DataTablesLoadGamble(nullptr);
  const GambleDataTblDesc* g = DataTablesGetGambleTblDesc();
  ASSERT_EQ(g->nSize, 4);
  // Equal levels keep their row order.
  EXPECT_EQ(std::vector<i32>(g->pnItems, g->pnItems + 4), (std::vector<i32>{1, 3, 2, 0}));
  struct UpTo {
    i32 level, count;
  };
  for (UpTo u : {UpTo{1, 0}, UpTo{4, 0}, UpTo{5, 1}, UpTo{11, 1}, UpTo{12, 3}, UpTo{29, 3}, UpTo{30, 4}, UpTo{99, 4}})
    EXPECT_EQ(g->anItemsUpToLevel[u.level], u.count) << u.level;
  DataTablesFreeGamble();
  EXPECT_EQ(g->pnItems, nullptr);
  EXPECT_EQ(g->nSize, 0);

  // An empty list, from a twin of no rows or from a text of its header alone.
  for (int fromText : {0, 1}) {
    SCOPED_TRACE(fromText ? "a header-only text" : "a twin of no rows");
    DataTablesSetBinOnly(fromText ? 0 : 1);
    // The empty twin is written in both rounds. When the text is used it is replaced by the
    // compiled one, and the check below shows that this is again four zero bytes.
    Write("DATA/GLOBAL/EXCEL/gamble.bin", std::string(4, '\0'));
    Write("DATA/GLOBAL/EXCEL/gamble.txt", "code\r\n");
    DataTablesLoadGamble(nullptr);
    EXPECT_EQ(g->nSize, 0);
    EXPECT_EQ(g->pnItems, nullptr);
    for (i32 l = 1; l < NUM_GAMBLE_LEVELS; ++l) EXPECT_EQ(g->anItemsUpToLevel[l], 0) << l;
    EXPECT_EQ(Twin("gamble"), std::string(4, '\0'));
    DataTablesFreeGamble();
  }
  // Without its header's line end the text is still refused.
  Write("DATA/GLOBAL/EXCEL/gamble.txt", "code");
  EXPECT_EXIT(DataTablesLoadGamble(nullptr), testing::ExitedWithCode(255),
              "gamble: its text has no complete header row or no data row");
  // An unknown code is fatal here, where many other tables store -1, because the entries of this
  // list are used as item numbers. The log shows the code with its padding to four characters.
  Text("gamble", {"code"}, {{"w30"}, {"nop"}});
  EXPECT_EXIT(DataTablesLoadGamble(nullptr), testing::ExitedWithCode(255),
              "Data table gamble, row 1: column code: its code \"nop \" names no item");
}

// Books name skills, so the skills have to be loaded first, with all that they need. "Portal" is 0
// and "Identify" 1, and a cell that is empty gives -1, so it cannot be taken for the first skill.
TEST_F(DataTablesTest, BooksNameTheirSkills) {
  Text("skills", {"skill"}, {{"Portal"}, {"Identify"}});
  Text("books", {"name", "spellicon", "scrollskill", "bookskill", "basecost", "scrollspellcode"},
       {{"strOk", "3", "Portal", "Identify", "150", "tsc"}, {"", "0", "", "none", "0", ""}});
  LoadBeforeSkills();
  DataTablesLoadSkills(nullptr);
  DataTablesLoadBooks(nullptr);
  ASSERT_EQ(DataTablesGetBooksTblDesc()->nSize, 2);
  const BooksRecord* b = DataTablesGetBooksRecord(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->wName, 1);
  EXPECT_EQ(b->nSpellIcon, 3);
  EXPECT_EQ(b->nScrollSkill, 0);
  EXPECT_EQ(b->nBookSkill, 1);
  EXPECT_EQ(b->nBaseCost, 150);
  EXPECT_EQ(b->dwScrollSpellCode, ExcelMakeCode('t', 's', 'c'));
  EXPECT_EQ(DataTablesGetBooksRecord(1)->nScrollSkill, -1);
  EXPECT_EQ(DataTablesGetBooksRecord(1)->wName, 5382);
  EXPECT_EQ(DataTablesGetBooksRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetBooksRecord(2), nullptr);
}

// ---- magic and rare affixes ------------------------------------------------------

TEST_F(DataTablesTest, AffixesAreNumberedFromOneAcrossTheirFiles) {
  EXPECT_EXIT(DataTablesGetMagicAffixRecord(1), testing::ExitedWithCode(255), "");  // not loaded
  const std::vector<std::string> columns = {"name", "itype1", "itype3", "mod1code", "mod1param", "mod1min", "mod2code",
                                            "mod2param", "mod2min", "mod2max"};
  Text("magicsuffix", columns, {{"strOk", "msc", "nope", "p0", "-4", "2", "", "", "", "7"}, {"s2", "", "", "", "", "", "", "", "", ""}});
  Text("magicprefix", columns, {{"strPatched", "", "", "", "", "", "", "", "", ""}, {"p2", "", "", "", "", "", "", "", "", ""},
                                {"p3", "", "", "", "", "", "", "", "", ""}});
  Text("automagic", columns, {{"", "", "", "", "", "", "", "", "", ""}});
  Text("raresuffix", {"name", "itype1", "etype4"}, {{"strOk", "all", "msc"}});
  Text("rareprefix", {"name", "itype1", "etype4"}, {{"r1", "", ""}, {"strPatched", "", "zz"}});
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadProperties(nullptr);
  DataTablesLoadMagicAffixes(nullptr);
  DataTablesLoadRareAffixes(nullptr);
  const MagicItemModsDataTblDesc* m = DataTablesGetMagicItemModsTblDesc();
  ASSERT_EQ(m->nSize, 6);
  EXPECT_EQ(m->ptAutoMagic - m->ptPrefixes, 3);
  struct Case {
    i32 number;
    i32 row;  // -1: none
  };
  for (Case c : {Case{1, 0}, Case{3, 2}, Case{6, 5}, Case{0, -1}, Case{7, -1}, Case{-1, -1}})
    EXPECT_EQ(DataTablesGetMagicAffixRecord(c.number), c.row < 0 ? nullptr : m->ptItemMods + c.row) << c.number;
  EXPECT_EQ(DataTablesGetMagicAffixRecord(3), m->ptPrefixes);
  const MagicAffixRecord& first = m->ptItemMods[0];
  EXPECT_EQ(first.wNameStr, 1);
  // An affix whose key is in no string table gets 0, not the 5382 that the pet types and books
  // use. An empty name gives 0 as well.
  EXPECT_EQ(m->ptItemMods[1].wNameStr, 0);  // a key the tables lack
  EXPECT_EQ(m->ptItemMods[2].wNameStr, 10007);
  EXPECT_EQ(m->ptItemMods[5].wNameStr, 0);
  EXPECT_EQ(first.nIType[0], 1);
  EXPECT_EQ(first.nIType[2], -1);  // names no item type
  EXPECT_EQ(first.aMods[0].nProperty, 0);
  EXPECT_EQ(first.aMods[0].nParam, -4);
  EXPECT_EQ(first.aMods[0].nMin, 2);
  // Each cell is loaded by itself: the second modifier names no property and gets -1, but its
  // maximum of 7 is still there. Code that reads a modifier has to look at the property first.
  EXPECT_EQ(first.aMods[1].nProperty, -1);  // empty
  EXPECT_EQ(first.aMods[1].nParam, 0);
  EXPECT_EQ(first.aMods[1].nMax, 7);
  const RareItemModsDataTblDesc* r = DataTablesGetRareItemModsTblDesc();
  ASSERT_EQ(r->nSize, 3);
  EXPECT_EQ(r->ptPrefixes, r->ptItemMods + 1);
  // Rare affixes follow the same numbering from 1, with one suffix before two prefixes, so number
  // 2 is the first prefix and number 4 names nothing.
  EXPECT_EQ(DataTablesGetRareAffixRecord(2), r->ptPrefixes);
  EXPECT_EQ(DataTablesGetRareAffixRecord(4), nullptr);
  EXPECT_EQ(r->ptItemMods[0].wNameStr, 1);
  EXPECT_EQ(r->ptItemMods[2].wNameStr, 10007);
  EXPECT_EQ(r->ptItemMods[0].nEType[3], 1);
  EXPECT_EQ(r->ptItemMods[2].nEType[3], -1);
  DataTablesFreeMagicAffixes();
  DataTablesFreeRareAffixes();
  EXPECT_EQ(DataTablesGetRareAffixRecord(1), nullptr);
}

// ---- unique items ----------------------------------------------------------------

TEST_F(DataTablesTest, UniqueItemsAreNumberedNamedAndIndexed) {
  Text("uniqueitems", {"index", "enabled", "ladder", "code", "prop1", "par1", "min1", "prop12", "max12"},
       {{"strOk", "1", "", "swd", "p0", "-3", "2", "p0", "9"},
        {"nokey", "1", "1", "", "", "", "", "nope", ""},
        {"strPatched", "0", "1", "amu", "", "", "", "", ""}});
  for (BOOL compile : {1, 0}) {
    DataTablesSetBinOnly(!compile);
    DataTablesLoadCodeLists(nullptr);
    DataTablesLoadItemTypes(nullptr);
    DataTablesLoadSounds(nullptr);
    DataTablesLoadItemStatCost(nullptr);
    DataTablesLoadProperties(nullptr);
    DataTablesLoadUniqueItems(nullptr);
    const DataTables& t = sgtDataTables;
    ASSERT_EQ(t.nNumUniqueItems, 3);
    const u16 names[] = {1, 5383, 10007};
    const u32 flags[] = {UNIQUE_ENABLED, UNIQUE_ENABLED | UNIQUE_LADDER, UNIQUE_LADDER};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.ptUniqueItems[i].wRow, i) << compile;
      EXPECT_EQ(t.ptUniqueItems[i].wNameStr, names[i]) << i;
      EXPECT_EQ(t.ptUniqueItems[i].dwFlags, flags[i]) << i;
    }
    EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pUniqueItemsIndex, "strpatched", 0), 2) << compile;
    EXPECT_EQ(t.ptUniqueItems[0].dwCode, ExcelMakeCode('s', 'w', 'd'));
    EXPECT_EQ(t.ptUniqueItems[0].aProps[0].nProperty, 0);
    EXPECT_EQ(t.ptUniqueItems[0].aProps[0].nParam, -3);
    EXPECT_EQ(t.ptUniqueItems[0].aProps[11].nMax, 9);
    EXPECT_EQ(t.ptUniqueItems[1].aProps[11].nProperty, -1);
    // Frees everything so that the second pass starts from an empty record and cannot find
    // anything left by the first.
    DataTablesFreeAll();
  }
  // The largest table.
  DataTablesSetBinOnly(0);
  DataTables& t = sgtDataTables;
  // Only the count is set, there are no records behind it. The build has to refuse at 32767 rows
  // before reading any, and the count must be 0 again before TearDown() frees the tables.
  t.nNumUniqueItems = MAX_UNIQUE_ITEMS;
  char why[96];
  EXPECT_FALSE(DataTablesBuildUniqueItems(why, sizeof(why)));
  EXPECT_NE(std::string(why).find("it holds 32767 rows, fewer than 32767"), std::string::npos) << why;
  t.nNumUniqueItems = 0;
}

// ---- item quality tables ----------------------------------------------------------

TEST_F(DataTablesTest, ItemRatioRowsByClassExceptionalAndVersion) {
  // Types: 0 all, 1 a class-specific one, ..., 45 weapons, 50 armour.
  Text("playerclass", {"code"}, {{"c0"}, {"c1"}});
  Rows types;
  for (int i = 0; i < 51; ++i) types.push_back({"t" + std::to_string(i), "", ""});
  // The rule uses fixed type numbers, so the table needs at least 51 rows, with 45, 50 and 38 in
  // their places. Type 38 is a weapon here, so it would count as exceptional but for the exception
  // made for it.
  types[1] = {"cls", "", "c1"};
  types[45] = {"wpn", "", ""};
  types[50] = {"arm", "", ""};
  types[38] = {"t38", "wpn", ""};
  types[2] = {"swd", "wpn", ""};
  Text("itemtypes", {"code", "equiv1", "class"}, types);
  Text("weapons", {"code", "type", "ubercode", "ultracode", "quest"},
       {{"pla", "swd", "ubr", "ult", "0"},    // 0: plain
        {"ubr", "swd", "ubr", "ult", "0"},    // 1: exceptional by its ubercode
        {"ult", "arm", "ubr", "ult", "0"},    // 2: elite armour by its ultracode
        {"cls", "cls", "", "", "0"},          // 3: class-specific
        {"t38", "t38", "t38", "", "0"},       // 4: type 38 never counts as exceptional
        {"qst", "swd", "qst", "", "1"}});     // 5: nor does a quest item
  Text("itemratio", {"Version", "Uber", "Class Specific", "Unique"},
       {{"0", "0", "0", "10"}, {"100", "0", "0", "11"}, {"0", "1", "0", "12"}, {"100", "0", "0", "13"},
        {"0", "1", "0", "14"}});
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItems(nullptr);
  DataTablesLoadItemRatio(nullptr);
  // Item 1 is its own ubercode and item 2 its own ultracode, so both count. Item 0 names better
  // forms but is neither of them. Items 4 and 5 are their own ubercode too, yet the type and the
  // quest mark rule them out.
  const i32 uber[] = {0, 1, 1, 0, 0, 0};
  const i32 classSpecific[] = {0, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ITEMSIsUberByIndex(i), uber[i]) << i;
    EXPECT_EQ(ITEMSIsClassSpecificByIndex(i), classSpecific[i]) << i;
  }
  struct Case {
    i32 item;
    u16 version;
    i32 unique;  // the row's "Unique"; -1: none
  };
  // Two rows of the same version: the later one.
  for (Case c : {Case{0, 0, 10}, Case{0, 100, 13}, Case{1, 0, 14}, Case{1, 100, 14}, Case{3, 0, -1}, Case{3, 100, -1}}) {
    ItemRatioRecord* r = DataTablesGetItemRatioRecord(c.item, c.version);
    if (c.unique < 0) {
      EXPECT_EQ(r, nullptr) << c.item << " " << c.version;
    } else {
      ASSERT_NE(r, nullptr) << c.item << " " << c.version;
      EXPECT_EQ(r->nUnique, c.unique) << c.item << " " << c.version;
    }
  }
  // A version that the table does not know is not treated like a missing row: asking for 50 ends
  // the process.
  EXPECT_EXIT(DataTablesGetItemRatioRecord(0, 50), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ITEMSIsUberByIndex(8), testing::ExitedWithCode(255), "");  // weapons, and one armour and one misc row
}

// The effect texts here keep 0 both for an empty cell and for an unknown key, so 0 means no text.
// Property and parameter are resolved as in the other tables, with -1 for a property that does not
// exist.
TEST_F(DataTablesTest, QualityTablesNameTheirTexts) {
  Text("qualityitems", {"weapon", "mod1code", "mod1param", "effect1", "effect2"},
       {{"1", "p0", "7", "", "strOk"}, {"0", "nope", "", "strPatched", "nokey"}});
  Text("lowqualityitems", {"Name"}, {{"strOk"}, {""}, {"nokey"}});
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadProperties(nullptr);
  DataTablesLoadQualityItems(nullptr);
  DataTablesLoadLowQualityItems(nullptr);
  const QualityItemsRecord* q = DataTablesGetQualityItemsRecord(0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->wEffect1Str, 0);  // empty: left 0
  EXPECT_EQ(q->wEffect2Str, 1);
  EXPECT_EQ(q->aMods[0].nProperty, 0);
  EXPECT_EQ(q->aMods[0].nParam, 7);
  EXPECT_EQ(DataTablesGetQualityItemsRecord(1)->aMods[0].nProperty, -1);
  EXPECT_EQ(DataTablesGetQualityItemsRecord(1)->wEffect1Str, 10007);
  EXPECT_EQ(DataTablesGetQualityItemsRecord(1)->wEffect2Str, 0);
  EXPECT_EQ(DataTablesGetQualityItemsRecord(2), nullptr);
  EXPECT_EQ(DataTablesGetLowQualityItemsRecord(0)->wNameStr, 1);
  EXPECT_EQ(DataTablesGetLowQualityItemsRecord(1)->wNameStr, 0);
  EXPECT_EQ(DataTablesGetLowQualityItemsRecord(2)->wNameStr, 0);
  EXPECT_EQ(DataTablesGetLowQualityItemsRecord(-1), nullptr);
}

// ---- sets and set items ----------------------------------------------------------

TEST_F(DataTablesTest, SetItemsLinkIntoTheirSets) {
  Rows sets;
  for (int i = 0; i < 6; ++i) sets.push_back({"set" + std::to_string(i), i == 4 ? "100" : "0"});
  Text("sets", {"index", "version"}, sets);
  // Set 4 at rows 2, 5 and 9; set 5 gets seven (rows 6-8, 10, 11, 14, 15); row 12 names no set, row 13 an
  // unknown one.
  Rows items;
  // The owners are mixed on purpose, so members have to be collected from across the table. A
  // loader that expected a set's items to stand together would find too few.
  const char* owners[] = {"set0", "set1", "set4", "set0", "set1", "set4", "set5", "set5", "set5", "set4",
                          "set5", "set5", "",     "zzz",  "set5", "set5"};
  for (int i = 0; i < 16; ++i) items.push_back({i == 0 ? "strOk" : "item" + std::to_string(i), owners[i]});
  Text("setitems", {"index", "set"}, items);
  for (BOOL compile : {1, 0}) {
    DataTablesSetBinOnly(!compile);
    DataTablesLoadCodeLists(nullptr);
    DataTablesLoadItemTypes(nullptr);
    DataTablesLoadSounds(nullptr);
    DataTablesLoadItemStatCost(nullptr);
    DataTablesLoadProperties(nullptr);
    DataTablesLoadSets(nullptr);
    const DataTables& t = sgtDataTables;
    ASSERT_EQ(t.nNumSetItems, 16);
    EXPECT_EQ(t.ptSets[4].nMembers, 3);
    const int members[] = {2, 5, 9};
    for (int m = 0; m < 3; ++m) EXPECT_EQ(DataTablesGetSetMember(4, m), &t.ptSetItems[members[m]]);
    EXPECT_EQ(DataTablesGetSetMember(4, 3), nullptr);
    // Row 5 is the second member of set 4, after row 2, so its position is 1. It takes the version
    // 100 from the set, as the item text here has no version column.
    EXPECT_EQ(t.ptSetItems[5].wSetPosition, 1);
    EXPECT_EQ(t.ptSetItems[5].nSetVersion, 100);
    // The seventh member of set 5 (row 15) stays unlinked.
    EXPECT_EQ(t.ptSets[5].nMembers, 6);
    EXPECT_EQ(DataTablesGetSetMember(5, 5), &t.ptSetItems[14]);
    for (int row : {12, 13, 15}) {
      EXPECT_EQ(t.ptSetItems[row].wSetPosition, 0) << row;
      EXPECT_EQ(t.ptSetItems[row].nSetVersion, 0) << row;
    }
    EXPECT_EQ(t.ptSetItems[12].nSet, -1);
    EXPECT_EQ(t.ptSets[2].nMembers + t.ptSets[3].nMembers, 0);
    EXPECT_EQ(t.ptSetItems[0].wNameStr, 1);
    EXPECT_EQ(t.ptSetItems[1].wNameStr, 5383);
    EXPECT_EQ(t.ptSetItems[15].wRow, 15);
    EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pSetItemsIndex, "ITEM9", 0), 9);
    EXPECT_EQ(DataTablesGetSetMember(6, 0), nullptr);
    EXPECT_EQ(DataTablesGetSetMember(-1, 0), nullptr);
    DataTablesFreeAll();
  }
}

// ---- gems and rune words ----------------------------------------------------------

TEST_F(DataTablesTest, GemsLinkTheirItems) {
  Text("weapons", {"code"}, {{"i0"}, {"i1"}, {"i2"}, {"i3"}, {"i4"}});
  Text("armor", {"code"}, {{"i5"}});
  Text("misc", {"code"}, {{"i6"}});
  Text("gems", {"name", "code"}, {{"a", "i3"}, {"b", "i1"}, {"c", "none"}, {"d", "i6"}, {"e", "i6"}});
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItems(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadProperties(nullptr);
  DataTablesLoadGems(nullptr);
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  // A later gem naming the same item takes its link.
  const i32 links[] = {-1, 1, -1, 0, -1, -1, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(items->ptItemStats[i].nGemoffset, links[i]) << i;
  EXPECT_EQ(DataTablesGetGemsRecord(2)->nItem, -1);
  EXPECT_EQ(DataTablesGetGemsRecord(-1), nullptr);
  EXPECT_EQ(DataTablesGetGemsRecord(5), nullptr);
  DataTablesFreeGems();

  // A twin whose gem names an item past the array.
  DataTablesSetBinOnly(1);
  std::string twin = Twin("gems");
  // There are seven items, numbered 0 to 6, so 7 is the first outside. Unchecked, the loader would
  // write the gem link past the end of the item array.
  i32 past = 7;
  std::memcpy(&twin[4 + 3 * sizeof(GemsRecord) + offsetof(GemsRecord, nItem)], &past, 4);
  Write("DATA/GLOBAL/EXCEL/gems.bin", twin);
  EXPECT_EXIT(DataTablesLoadGems(nullptr), testing::ExitedWithCode(255),
              "Data table gems, row 3: column code: its item 7 lies past the 7 items");
}

// Rune words can also arrive one record at a time with a row number, and the table then grows to
// hold it. The test covers a row in place, rows past the end, the largest row and what is refused.
TEST_F(DataTablesTest, RuneWordsGrowFromMessagesWithinTheirLimit) {
  Rows words;
  for (int i = 0; i < 8; ++i) words.push_back({i == 0 ? "strOk" : "w" + std::to_string(i), "mis"});
  Text("runes", {"name", "rune1"}, words);
  DataTablesLoadCodeLists(nullptr);
  DataTablesLoadItemTypes(nullptr);
  DataTablesLoadItems(nullptr);
  DataTablesLoadItemStatCost(nullptr);
  DataTablesLoadProperties(nullptr);
  DataTablesLoadRunes(nullptr);
  ItemModsDataTblDesc<RunesRecord>* d = DataTablesGetRunesTblDesc();
  ASSERT_EQ(d->nSize, 8);
  EXPECT_EQ(d->ptItemMods[0].wNameStr, 1);
  EXPECT_EQ(d->ptItemMods[1].wNameStr, 0);
  EXPECT_EQ(d->ptItemMods[0].nRune[0], 2);
  EXPECT_EQ(d->ptItemMods[0].nRune[1], -1);
  RunesRecord word{};
  std::strcpy(word.szName, "sent");
  word.nComplete = 1;
  // In place.
  RunesRecord* before = d->ptItemMods;
  EXPECT_TRUE(DataTablesSetRunesRecord(3, &word));
  EXPECT_EQ(d->nSize, 8);
  EXPECT_EQ(d->ptItemMods, before);
  EXPECT_STREQ(d->ptItemMods[3].szName, "sent");
  // Past the end: the rows between are zero; the records move once.
  EXPECT_TRUE(DataTablesSetRunesRecord(10, &word));
  ASSERT_EQ(d->nSize, 11);
  RunesRecord* grown = d->ptItemMods;
  const RunesRecord zero{};
  for (int r : {8, 9}) EXPECT_EQ(std::memcmp(&d->ptItemMods[r], &zero, sizeof(zero)), 0) << r;
  EXPECT_STREQ(d->ptItemMods[10].szName, "sent");
  EXPECT_STREQ(d->ptItemMods[3].szName, "sent");
  EXPECT_EQ(d->ptItemMods[0].wNameStr, 1);
  EXPECT_STREQ(before[1].szName, "w1");  // the old block stays readable
  // The largest row allowed makes the count 1024, and the array stays where row 10 had moved it.
  // Pointers taken after the first growth therefore stay good through later ones.
  EXPECT_TRUE(DataTablesSetRunesRecord(1023, &word));
  EXPECT_EQ(d->nSize, 1024);
  EXPECT_EQ(d->ptItemMods, grown);
  // Rows a message may not reach.
  EXPECT_FALSE(DataTablesSetRunesRecord(1024, &word));
  EXPECT_FALSE(DataTablesSetRunesRecord(65535, &word));
  EXPECT_FALSE(DataTablesSetRunesRecord(5, nullptr));
  // A refused call must change nothing, so the count is still that of the last accepted row.
  EXPECT_EQ(d->nSize, 1024);
  DataTablesFreeRunes();
  EXPECT_EQ(d->nSize, 0);
  EXPECT_EQ(d->ptItemMods, nullptr);
}


// ---- the item rows of the sample data --------------------------------------------

// The kit's own archives, made afresh and opened as the game opens them; the
// tables load from the texts, then from the twins those wrote.
class SampleItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A path below the test's own root keeps the made files apart from the source data, and the
    // reason for a failure goes into the report.
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", m_root / "s", &error)) << error;
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder((m_root / "s").c_str()));
    FileSystemStart(1, 0);
    m_data = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
    m_patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    ASSERT_NE(m_data, nullptr);
    ASSERT_NE(m_patch, nullptr);
    // The string tables are read through the file system, so they can load only once the archives
    // that hold them are open.
    StringTableForgetLanguage();
    ASSERT_TRUE(StringTableLoad("ENG", 0));
  }
  void TearDown() override {
    // Goes back in reverse order: the tables and strings first, then the archives opened on top of
    // the file system, then the file system itself.
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    ArchiveClose(m_patch);
    ArchiveClose(m_data);
    KFileDestroy();
    // Empty if SetUp() failed before it noted the folder, and then there is nothing to go back to.
    if (!m_old.empty()) PlatSetCurrentFolder(m_old.c_str());
  }

  // Pads a code with spaces to four characters, as the loader stores it: "swd" becomes "swd" and
  // one space, and an empty string four spaces. Characters after the fourth are dropped.
  static u32 Code(const std::string& s) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < s.size() && i < 4; ++i) c[i] = s[i];
    return ExcelMakeCode(c[0], c[1], c[2], c[3]);
  }
  // The way back from a type number to its readable code. The four bytes are cut at the first
  // space; a code of four letters such as "swrd" has none, and then the whole of it is kept. A
  // number outside the table gives an empty string, which matches no code.
  static std::string TypeCode(i32 type) {
    const ItemTypesRecord* t = DataTablesGetItemTypeStatsByIndex(type);
    if (!t) return "";
    std::string s(reinterpret_cast<const char*>(&t->dwCode), 4);
    return s.substr(0, s.find(' '));
  }

  vqtest::TempRoot m_root;
  std::string m_old;
  ArchiveRecord* m_data = nullptr;
  ArchiveRecord* m_patch = nullptr;
};

// Checks the kit's item rows against the rules for types and better forms, each row standing for
// one way a rule can go. Every row is looked up by code, so the order of the kit's texts does not
// matter.
TEST_F(SampleItemsTest, TypesUberFormsAndQuestRows) {
  struct Case {
    const char* code;
    const char* type;
    const char* type2;   // "" none
    const char* isA;     // a type the row counts as through its second type, "" none
    i32 weapon;          // by its type or second type
    i32 uber;
    u8 quest, questDiffCheck;
  };
  const Case cases[] = {
      {"swd", "swrd", "", "", 1, 0, 0, 0},      // a plain form names its better ones
      {"sw2", "swrd", "", "", 1, 1, 0, 0},      // its code is its ubercode
      {"sw3", "swrd", "", "", 1, 1, 0, 0},      // its code is its ultracode
      {"axe", "axe", "", "", 1, 0, 0, 0},
      {"ax2", "axe", "", "", 1, 1, 0, 0},
      {"qsw", "swrd", "", "", 1, 0, 1, 1},      // its own ubercode, but a quest item
      {"tpt", "tpot", "thrw", "thrw", 1, 0, 0, 0},  // its own ubercode, but of type 38
      {"shd", "shld", "", "", 0, 0, 0, 0},
      {"amu", "amul", "chrm", "chrm", 0, 0, 0, 0},
      {"leg", "msc", "", "", 0, 0, 1, 1},
      {"box", "msc", "", "", 0, 0, 1, 0},
  };
  // The order of the passes matters: the first compiles the texts and writes the twins that the
  // second reads.
  for (int twins : {0, 1}) {
    DataTablesSetBinOnly(twins);
    DataTablesLoadAll(nullptr, 0, 0);
    // The rules use these type numbers directly. If a row were added in the middle of the kit's
    // type table, they would mean other types, and this stops the test with a clear message first.
    ASSERT_EQ(TypeCode(38), "tpot");
    ASSERT_EQ(TypeCode(ITEMTYPE_WEAPON_TYPE), "wpn");
    ASSERT_EQ(TypeCode(50), "arm");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.code) + (twins ? " from the twins" : " from the texts"));
      i32 item = -1;
      const ItemsRecord* r = DataTablesGetItemsRecordFromCode(Code(c.code), &item);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(TypeCode(r->nType), c.type);
      if (*c.type2) {
        EXPECT_EQ(TypeCode(r->nType2), c.type2);
      } else {
        // No second type may be stored as -1 or as 0, and both count as none here.
        EXPECT_LT(r->nType2, 1);
      }
      if (*c.isA) {
        const i32 viaType2 = r->nType2;
        EXPECT_EQ(ITEMSIsAByIndex(item, viaType2), 1);
        // Makes sure that the row tests what it is meant to: if the first type already led to the
        // wanted one, the check above would pass without the second type being looked at.
        EXPECT_EQ(ITEMSTypeIsA(r->nType, viaType2), 0);  // only the second type reaches it
      }
      EXPECT_EQ(ITEMSIsAByIndex(item, ITEMTYPE_WEAPON_TYPE), c.weapon);
      EXPECT_EQ(ITEMSIsUberByIndex(item), c.uber);
      EXPECT_EQ(r->nQuest, c.quest);
      EXPECT_EQ(r->nQuestdiffcheck, c.questDiffCheck);
    }
    DataTablesFreeAll();
  }
}

// The rules draw every weapon class an item row can carry and place every
// inventory size from 1x1 to 2x4; the kit holds a row of each.
TEST_F(SampleItemsTest, WeaponClassesAndInventorySizes) {
  DataTablesSetBinOnly(0);
  DataTablesLoadAll(nullptr, 0, 0);
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  ASSERT_NE(d, nullptr);
  // Sets gather what occurs anywhere in the item array. The checks below then ask just whether
  // each wanted value is there, so the kit may hold more rows, or repeat some, without a change
  // here.
  std::set<u32> classes;
  std::set<std::pair<int, int>> sizes;
  for (i32 i = 0; i < d->nSize; ++i) {
    const ItemsRecord& r = d->ptItemStats[i];
    // An item has one class for one hand and one for two, and both count. A field may be 0 or four
    // spaces when an item has no class, so both are skipped.
    for (u32 w : {r.dwWclass, r.dwX2handedwclass})
      if (w != 0 && w != Code("")) classes.insert(w);
    sizes.insert({r.nInvwidth, r.nInvheight});
  }
  for (const char* w : {"1hs", "1ht", "bow", "stf", "2hs", "2ht", "xbw", "ht1"})
    EXPECT_EQ(classes.count(Code(w)), 1u) << w;
  for (int width = 1; width <= 2; ++width)
    for (int height = 1; height <= 4; ++height) EXPECT_EQ(sizes.count({width, height}), 1u) << width << "x" << height;
}

// Rows are named alike whether the tables come from the texts or from the
// twins those wrote: every name of every name index, and the kit's classes.
TEST_F(SampleItemsTest, NameIndexesAgreeBetweenTextsAndTwins) {
  struct Index {
    const char* table;
    ExcelIndex** member;
  };
  DataTables& t = sgtDataTables;
  // Each entry points at the member of the global record rather than at the index itself, because
  // the indexes are freed and made anew between the passes. The pointer has to be read again after
  // each load.
  const Index indexes[] = {
      {"monstats", &t.pMonStatsIndex},       {"monstats2", &t.pMonStats2Index},   {"monsounds", &t.pMonSoundsIndex},
      {"monseq", &t.pMonSeqIndex},           {"montype", &t.pMonTypeIndex},       {"monprop", &t.pMonPropIndex},
      {"monumod", &t.pMonUModIndex},         {"superuniques", &t.pSuperUniquesIndex},
      {"skills", &t.pSkillsIndex},           {"skilldesc", &t.pSkillDescIndex},   {"missiles", &t.pMissilesIndex},
      {"states", &t.pStatesIndex},           {"itemstatcost", &t.pItemStatCostIndex},
      {"properties", &t.pPropertiesIndex},   {"overlay", &t.pOverlayIndex},       {"pettype", &t.pPetTypeIndex},
      {"sets", &t.pSetsIndex},               {"setitems", &t.pSetItemsIndex},     {"uniqueitems", &t.pUniqueItemsIndex},
      {"treasureclassex", &t.pTreasureClassIndex},
  };
  // The rows are fixed numbers, so the kit's monsters may not move. "HUSK" shows that case does
  // not matter, and the last entry that an unknown name gives -1.
  const struct {
    const char* name;
    i32 row;
  } classes[] = {{"husk", 690}, {"thrall", 691}, {"gnawer", 692}, {"HUSK", 690}, {"no such class", -1}};
  // Kept outside the loop, since the names of the first pass are what the second is compared with.
  std::vector<std::vector<std::string>> names(std::size(indexes));
  for (int twins : {0, 1}) {
    DataTablesSetBinOnly(twins);
    DataTablesLoadAll(nullptr, 0, 0);
    for (std::size_t i = 0; i < std::size(indexes); ++i) {
      SCOPED_TRACE(std::string(indexes[i].table) + (twins ? " from the twins" : " from the texts"));
      ExcelIndex* index = *indexes[i].member;
      ASSERT_NE(index, nullptr);
      if (!twins) {
        // An empty index would agree with an empty one in the second pass and prove nothing, so
        // the texts must have given at least one name.
        ASSERT_GT(index->nCount, 0);
        for (i32 v = 0; v < index->nCount; ++v) names[i].push_back(ExcelIndexGetStrFromIndex(index, v, 0));
        continue;
      }
      // Must stop on a difference, or the loop below would report each missing name on its own.
      // The count alone is not enough either: the loop asks for every name and expects the same
      // value as in the first pass.
      ASSERT_EQ(index->nCount, static_cast<i32>(names[i].size()));
      for (std::size_t v = 0; v < names[i].size(); ++v)
        EXPECT_EQ(ExcelIndexGetIndexFromStr(index, names[i][v].c_str(), 0), static_cast<i32>(v)) << names[i][v];
    }
    for (const auto& c : classes)
      EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pMonStatsIndex, c.name, 0), c.row) << c.name << (twins ? " twins" : "");
    DataTablesFreeAll();
  }
}

}  // namespace
