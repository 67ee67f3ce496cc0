// Cube recipes (the grammar of their cells, the loaded table), the path field
// (its checks and its walk) and the load and free orders of the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/tests/world/CollisionRooms.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/FieldWriter.h"

namespace {

namespace fs = std::filesystem;

// The setenv runs while the globals are initialised, ahead of the tests, because the death tests
// below match their patterns against stderr. The comma expression makes the constant true whatever
// setenv returns.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A short name for the global tables. It is a reference, so what the fixture writes through it is
// what the parsers see.
DataTables& T = sgtDataTables;

// ---- the cube's lookups: a few item types, items, uniques and set items ----

// Item types: 0 "ring", 1 "axe", 2 "hpot". Items: 0 "rin", 1 "axe", 2 "swd",
// 3 "hlm", 4 "bow ". Unique 0 "Wolfsbane" (a swd, level 9); set item 0
// "WardenHelm" (a hlm, level 8); unique 1 names a code of no item.
class CubeLookups {
 public:
  // The order of the adds fixes the row numbers that the cases expect: "hpot" becomes type 2 and
  // "hlm" item 3. "axe" is added both as a type and as an item, so that the cases can show which
  // of the two wins.
  CubeLookups() {
    T.pItemTypesIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* code : {"ring", "axe", "hpot"}) ExcelIndexAddCode(T.pItemTypesIndex, DataTablesMakeCode(code));
    T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* code : {"rin", "axe", "swd", "hlm", "bow"}) ExcelIndexAddCode(T.pItemsCodeIndex, DataTablesMakeCode(code));
    std::memset(m_items, 0, sizeof(m_items));
    *DataTablesGetItemStatsTblDesc() = {5, m_items, m_items, 5, m_items + 5, 0, m_items + 5, 0, nullptr};
    // The global tables are pointed at this object's own arrays, so the object has to stay alive
    // for as long as a test parses cells.
    std::memset(m_uniques, 0, sizeof(m_uniques));
    m_uniques[0].dwCode = DataTablesMakeCode("swd");
    m_uniques[0].nLvl = 9;
    m_uniques[1].dwCode = DataTablesMakeCode("zzz");
    m_uniques[1].nLvl = 0x1FF;  // only the low byte is kept
    T.ptUniqueItems = m_uniques;
    T.nNumUniqueItems = 2;
    T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    // Names go in by the row order of m_uniques, because the row found by name is the row whose
    // code and level are used. The cases expect that row plus one as the id, which leaves 0 to
    // mean that nothing was named.
    ExcelIndexAddStr(T.pUniqueItemsIndex, "Wolfsbane");
    ExcelIndexAddStr(T.pUniqueItemsIndex, "Nameless");
    std::memset(m_setItems, 0, sizeof(m_setItems));
    m_setItems[0].dwItem = DataTablesMakeCode("hlm");
    m_setItems[0].nLvl = 8;
    T.ptSetItems = m_setItems;
    T.nNumSetItems = 1;
    T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    ExcelIndexAddStr(T.pSetItemsIndex, "WardenHelm");
    T.pPlayerClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* code : {"ama", "sor"}) ExcelIndexAddCode(T.pPlayerClassIndex, DataTablesMakeCode(code));
    T.pPropertiesIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* name : {"str", "dex"}) ExcelIndexAddStr(T.pPropertiesIndex, name);
  }
  // The indexes are freed while T still holds their pointers, since the reset at the end drops
  // them. The item descriptor is cleared as well, because it points into m_items, which ends with
  // this object.
  ~CubeLookups() {
    for (ExcelIndex* index : {T.pItemTypesIndex, T.pItemsCodeIndex, T.pUniqueItemsIndex, T.pSetItemsIndex,
                              T.pPlayerClassIndex, T.pPropertiesIndex})
      ExcelIndexFree(index);
    *DataTablesGetItemStatsTblDesc() = ItemStatsDataTblDesc{};
    T = DataTables{};
  }

 private:
  ItemsRecord m_items[5];
  UniqueItemsRecord m_uniques[2];
  SetItemsRecord m_setItems[1];
};

// The parsed record is compared with want byte by byte, so a case states the whole record, and an
// empty pair of braces means that all of it must be zero.
struct InputCase {
  const char* cell;
  i32 result;
  CubeInput want;  // flags, item, named row + 1, quality, quantity
};

// The first word picks a type, an item or a named row, and the words after it add flags, quality
// and quantity. In "wolfsbane,eth" the name is found in spite of its lower case and gives item 2
// (the swd), id 1 (row 0 plus one) and quality 7, whereas "ETH" as a modifier is not recognised.
TEST(CubeGrammar, InputCells) {
  CubeLookups lookups;
  const InputCase cases[] = {
      {"\"hpot,qty=3\"", 1, {CUBE_IN_TYPE, 2, 0, 0, 3}},         // quotes around the cell
      {"hpot,qty=3", 1, {CUBE_IN_TYPE, 2, 0, 0, 3}},
      {"\"hpot\",qty=9", 1, {CUBE_IN_TYPE, 2, 0, 0, 0}},         // a later quote ends the text
      {"axe", 1, {CUBE_IN_TYPE, 1, 0, 0, 0}},                    // type and item: the type
      {"rin,mag,foo,eth", 1, {CUBE_IN_ITEM, 0, 0, 4, 0}},        // an unknown word stops the modifiers
      {"ANY,qty=2,nos", 1, {CUBE_IN_ITEM | CUBE_IN_NOS, CUBE_ANY_ITEM, 0, 0, 2}},
      {"wolfsbane,eth", 1, {CUBE_IN_ITEM | CUBE_IN_NAMED | CUBE_IN_ETH, 2, 1, 7, 0}},
      {"WardenHelm,qty=1,set", 1, {CUBE_IN_ITEM | CUBE_IN_NAMED, 3, 1, 5, 1}},
      {"Nameless", 1, {CUBE_IN_ITEM | CUBE_IN_NAMED, 0xFFFF, 2, 7, 0}},  // its code names no item
      {"swd,sock,upg,bas,exc,eli,nru,noe", 1,
       {CUBE_IN_ITEM | CUBE_IN_SOCK | CUBE_IN_UPG | CUBE_IN_BAS | CUBE_IN_EXC | CUBE_IN_ELI | CUBE_IN_NRU | CUBE_IN_NOE,
        2, 0, 0, 0}},
      {"swd,low,tmp", 1, {CUBE_IN_ITEM, 2, 0, 9, 0}},            // the last quality stays
      {"swd,qty=300", 1, {CUBE_IN_ITEM, 2, 0, 0, 44}},           // the low 8 bits
      {"swd,qty=-1", 1, {CUBE_IN_ITEM, 2, 0, 0, 255}},
      {"swd,qty", 1, {CUBE_IN_ITEM, 2, 0, 0, 0}},                // no value to read
      {"swd,ETH", 1, {CUBE_IN_ITEM, 2, 0, 0, 0}},                // words are case-sensitive
      {"swd,,eth", 1, {CUBE_IN_ITEM, 2, 0, 0, 0}},               // an empty word stops too
      {"rin ", 1, {CUBE_IN_ITEM, 0, 0, 0, 0}},                   // a space is what pads the code anyway
      {"zzzz,qty=9", 0, {}},
      {"ringx", 0, {}},                                          // more than 4 characters
      {"", 1, {}},
      {"\"", 1, {}},
      {"any,any", 1, {CUBE_IN_ITEM, CUBE_ANY_ITEM, 0, 0, 0}},
  };
  for (const InputCase& c : cases) {
    // Starts from zeros, so that a refused cell can be seen to write nothing: "zzzz,qty=9" must
    // not even leave its 9 behind.
    CubeInput in{};
    EXPECT_EQ(CubeParseInput(c.cell, &in), c.result) << c.cell;
    // The unary plus in the message prints the two byte fields as numbers instead of characters.
    EXPECT_EQ(std::memcmp(&in, &c.want, sizeof(in)), 0)
        << c.cell << ": " << std::hex << in.wFlags << " " << std::dec << in.wItem << " " << in.wItemId << " "
        << +in.nQuality << " " << +in.nQuantity;
  }
}

// Spelled out field by field, since the test compares the fields one at a time and so can name the
// one that differs. Empty braces for prefix or suffix stand for three zeros.
struct OutputCase {
  const char* cell;
  i32 result;
  u16 flags;
  u16 item;
  u16 id;
  u8 quality;
  u8 quantity;
  i8 type;
  u8 ilvl;
  u16 prefix[3];
  u16 suffix[3];
};

// Outputs differ from inputs in a few ways that these cases pin down. A code that is both type and
// item is taken as the item. "sock" and "qty" write the same quantity, so the later one stays: 3
// in "qty=2,sock=3" and 2 in the reverse order. "reg" turns a useitem output into the usetype
// kind. A named row also supplies the item level: 8 for WardenHelm, 9 for Wolfsbane.
TEST(CubeGrammar, OutputCells) {
  CubeLookups lookups;
  const OutputCase cases[] = {
      {"axe", 1, 0, 1, 0, 0, 0, CUBE_OUTPUT_ITEM, 0, {}, {}},  // type and item: the item
      {"hpot", 1, 0, 2, 0, 0, 0, CUBE_OUTPUT_TYPE, 0, {}, {}},
      {"rin,qty=2,sock=3", 1, CUBE_OUT_SOCK, 0, 0, 0, 3, CUBE_OUTPUT_ITEM, 0, {}, {}},
      {"rin,sock=3,qty=2", 1, CUBE_OUT_SOCK, 0, 0, 0, 2, CUBE_OUTPUT_ITEM, 0, {}, {}},
      {"any", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}},  // no special word in an output
      {"WardenHelm,eth", 1, CUBE_OUT_NAMED | CUBE_OUT_ETH, 3, 1, 5, 0, CUBE_OUTPUT_ITEM, 8, {}, {}},
      {"Wolfsbane,eth", 1, CUBE_OUT_NAMED | CUBE_OUT_ETH, 2, 1, 7, 0, CUBE_OUTPUT_ITEM, 9, {}, {}},
      {"Nameless", 1, CUBE_OUT_NAMED, 0xFFFF, 2, 7, 0, CUBE_OUTPUT_ITEM, 0xFF, {}, {}},
      {"rin,mag,foo,eth", 1, 0, 0, 0, 4, 0, CUBE_OUTPUT_ITEM, 0, {}, {}},
      {"usetype,pre=12,pre=13,pre=14,pre=15,suf=7,eth", 1, CUBE_OUT_ETH, 0, 0, 0, 0, CUBE_OUTPUT_USETYPE, 0,
       {12, 13, 14}, {7, 0, 0}},  // a fourth prefix is dropped, the words after it are read
      {"useitem,suf=1,suf=2,suf=3,suf=4,suf=5,mod", 1, CUBE_OUT_MOD, 0, 0, 0, 0, CUBE_OUTPUT_USEITEM, 0, {}, {1, 2, 3}},
      {"useitem,reg", 1, CUBE_OUT_REG, 0, 0, 0, 0, CUBE_OUTPUT_USETYPE, 0, {}, {}},
      {"Usetype", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}},  // exact
      {"secret portal", 1, 0, 0, 0, 0, 0, CUBE_OUTPUT_PORTAL, 0, {}, {}},
      {"Underworld Portal", 1, 0, 0, 0, 0, 0, CUBE_OUTPUT_UNDERWORLD_PORTAL, 0, {}, {}},
      {"UNDERWORLD FINALE PORTAL,uns", 1, CUBE_OUT_UNS, 0, 0, 0, 0, CUBE_OUTPUT_UNDERWORLD_FINALE_PORTAL, 0, {}, {}},
      {"bow,rem,exc,eli,rep,rch,crf", 1, CUBE_OUT_REM | CUBE_OUT_EXC | CUBE_OUT_ELI | CUBE_OUT_REP | CUBE_OUT_RCH, 4,
       0, 8, 0, CUBE_OUTPUT_ITEM, 0, {}, {}},
      {"rin,pre", 1, 0, 0, 0, 0, 0, CUBE_OUTPUT_ITEM, 0, {}, {}},  // no value to read
      {"rin,sock", 1, CUBE_OUT_SOCK, 0, 0, 0, 0, CUBE_OUTPUT_ITEM, 0, {}, {}},
      {"", 1, 0, 0, 0, 0, 0, 0, 0, {}, {}},
  };
  for (const OutputCase& c : cases) {
    // Zeroed for each case, so that nothing left from the previous cell can satisfy a check.
    CubeOutput out{};
    EXPECT_EQ(CubeParseOutput(c.cell, &out), c.result) << c.cell;
    EXPECT_EQ(out.wFlags, c.flags) << c.cell;
    EXPECT_EQ(out.wItem, c.item) << c.cell;
    EXPECT_EQ(out.wItemId, c.id) << c.cell;
    EXPECT_EQ(out.nQuality, c.quality) << c.cell;
    EXPECT_EQ(out.nQuantity, c.quantity) << c.cell;
    EXPECT_EQ(out.nType, c.type) << c.cell;
    EXPECT_EQ(out.nILvl, c.ilvl) << c.cell;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out.wPrefix[i], c.prefix[i]) << c.cell << " prefix " << i;
      EXPECT_EQ(out.wSuffix[i], c.suffix[i]) << c.cell << " suffix " << i;
    }
    for (const CubeMod& m : out.aMods) EXPECT_EQ(m.nMod, 0) << c.cell;  // the parser leaves the modifiers alone
  }
}

TEST(CubeGrammar, CellsAreReadFromABoundedCopy) {
  CubeLookups lookups;
  // A cell as long as the interpreter hands over, and longer: read no further
  // than 256 characters, and never changed.
  std::string cell = "rin";
  while (cell.size() < 300) cell += ",eth";
  // The loop ends at 303 characters, 3 + 75 * 4. Splitting a text into words writes terminators
  // into it, so comparing the cell with this copy shows that the parser split a buffer of its own.
  const std::string copy = cell;
  CubeOutput out{};
  EXPECT_EQ(CubeParseOutput(cell.c_str(), &out), 1);
  EXPECT_EQ(out.wFlags, CUBE_OUT_ETH);
  EXPECT_EQ(cell, copy);
  // A word cut off at the bound: "qty" is the last word of the copy, so it
  // has no value, where the whole cell would give 77.
  std::string qty = "rin";
  // The text is 3 + 61 * 4 = 247 characters long after this loop. ",sock," takes it to 253, so
  // "qty" fills places 253 to 255 and the "=" at 256 is the first character beyond the bound.
  for (int i = 0; i < 61; ++i) qty += ",nos";
  qty += ",sock,qty=77";
  ASSERT_EQ(qty.find("qty"), 253u);
  CubeInput in{};
  EXPECT_EQ(CubeParseInput(qty.c_str(), &in), 1);
  EXPECT_EQ(in.wFlags, CUBE_IN_ITEM | CUBE_IN_NOS | CUBE_IN_SOCK);
  EXPECT_EQ(in.nQuantity, 0);
  in = CubeInput{};
  // The same modifiers in a short cell give 77, so it is the cut, and not the order of the words,
  // that made the quantity 0 above.
  EXPECT_EQ(CubeParseInput("rin,nos,sock,qty=77", &in), 1);
  EXPECT_EQ(in.nQuantity, 77);
}

TEST(CubeGrammar, TokensAndCodes) {
  // A writable array and not a literal, because the token reader ends each word by writing into
  // the text.
  char text[] = "qty=2,,x";
  char* cursor = text;
  // The caller chooses the separators for each call: a word ends at "=" or ",", a value only at
  // ",". This is how "qty=2" comes apart into a word and its number.
  EXPECT_STREQ(CubeNextToken(&cursor, "=,"), "qty");
  EXPECT_EQ(CubeNextNumber(&cursor, ","), 2);
  EXPECT_STREQ(CubeNextToken(&cursor, "=,"), "");
  EXPECT_STREQ(CubeNextToken(&cursor, "=,"), "x");
  // The cursor turns null once the last word is taken, and a further call then answers null. An
  // empty word between two commas is an empty string instead, so the two cases can be told apart.
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(CubeNextToken(&cursor, ","), nullptr);
  char numbers[] = "+12x,-7,99999999999,";
  cursor = numbers;
  // The digits end at "x", yet the cursor still moves past the comma, so the next call starts
  // cleanly at "-7".
  EXPECT_EQ(CubeNextNumber(&cursor, ","), 12);
  EXPECT_EQ(CubeNextNumber(&cursor, ","), -7);
  // A value too large for 32 bits is held at the maximum instead of wrapping. The empty text after
  // the last comma then reads as 0 and leaves the cursor null.
  EXPECT_EQ(CubeNextNumber(&cursor, ","), 2147483647);
  EXPECT_EQ(CubeNextNumber(&cursor, ","), 0);
  EXPECT_EQ(cursor, nullptr);
  // Short codes are padded with spaces and long ones are cut to four characters. Packing alone
  // would therefore turn "ringx" into the valid type "ring", which is why the input parser has to
  // refuse it by its length.
  EXPECT_EQ(CubePackCode("hp"), ExcelMakeCode('h', 'p', ' ', ' '));
  EXPECT_EQ(CubePackCode("abcdef"), ExcelMakeCode('a', 'b', 'c', 'd'));
}

// ---- the loaded table ----

class CubeMainTest : public testing::Test {
 protected:
  // The loader uses a path relative to the current folder, so the test moves into its temporary
  // folder, where Text puts the table. The old folder is kept so that TearDown can go back to it.
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
  }
  // Also runs after a failed assertion, so the table, the bin-only setting and the current folder
  // do not leak into the next test. The temporary folder is left here, before the members that own
  // it are destroyed.
  void TearDown() override {
    DataTablesFreeCubeMain();
    DataTablesSetBinOnly(1);
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }
  // Writes the recipe table where the loader looks for it. A column that is not in the header is
  // missing from the file, which is not the same as an empty cell.
  void Text(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    fs::create_directories(m_dir / "DATA/GLOBAL/EXCEL");
    vqtest::WriteText(m_dir / "DATA/GLOBAL/EXCEL/cubemain.txt", vqdata::BuildExcelTable({header, rows}));
  }

  vqtest::TempRoot m_root;
  vqtest::TempDir m_dir;
  std::string m_old;
};

// Loads the same two recipes in both ways: first from the text, which also writes the compiled
// twin, then from the twin with the text gone. The rows cover a recipe with most kinds of cell
// filled, and one whose class and input resolve to nothing.
TEST_F(CubeMainTest, RecipesCompileIntoTheTwinAndLoadFromIt) {
  CubeLookups lookups;
  Text({"class", "op", "param", "numinputs", "version", "input 1", "input 2", "ilvl", "output", "mod 1", "mod 1 min",
        "mod 1 max", "mod 1 chance", "output b", "b ilvl", "c mod 5", "c mod 5 param", "output c"},
       {{"sor", "18", "-5", "2", "100", "", "axe,qty=2", "40", "WardenHelm", "dex", "-3", "7", "50", "Wolfsbane", "3",
         "str", "12", "any"},
        {"", "1", "0", "1", "0", "zzzz", "", "", "hpot", "", "", "", "", "", "", "", "", ""}});
  // With bin-only off the text is compiled; TearDown sets it back to 1.
  DataTablesSetBinOnly(0);
  DataTablesLoadCubeMain(nullptr);
  ASSERT_EQ(DataTablesGetCubeMainCount(), 2);
  const CubeMainRecord* r = DataTablesGetCubeMainRecord(0);
  // "sor" is the second class code that the lookups add, hence 1. Since 0 is a real class, the
  // empty cell of the second recipe becomes 0xFF.
  EXPECT_EQ(r->nClass, 1);
  EXPECT_EQ(r->nOp, 18);
  EXPECT_EQ(r->nParam, -5);
  EXPECT_EQ(r->nNumInputs, 2);
  EXPECT_EQ(r->nVersion, 100);
  // An empty first input is all zero; the second is the axe type.
  const CubeInput none{};
  EXPECT_EQ(std::memcmp(&r->aInputs[0], &none, sizeof(CubeInput)), 0);
  EXPECT_EQ(r->aInputs[1].wFlags, CUBE_IN_TYPE);
  EXPECT_EQ(r->aInputs[1].wItem, 1);
  EXPECT_EQ(r->aInputs[1].nQuantity, 2);
  // Of the set item's level and the "ilvl" column the later column stays.
  EXPECT_EQ(r->aOutputs[0].nILvl, 8);
  // In the header "ilvl" (40) stands before "output", so the 8 of WardenHelm replaces it. "b ilvl"
  // (3) stands after "output b", so it replaces the 9 of Wolfsbane.
  EXPECT_EQ(r->aOutputs[1].nILvl, 3);
  EXPECT_EQ(r->aOutputs[0].aMods[0].nMod, 1);
  EXPECT_EQ(r->aOutputs[0].aMods[0].nModMin, -3);
  EXPECT_EQ(r->aOutputs[0].aMods[0].nModChance, 50);
  // Zero cannot mean "no property", since row 0 is "str", as the fifth modifier of the third
  // output shows below.
  EXPECT_EQ(r->aOutputs[0].aMods[1].nMod, -1);  // a property column the file lacks: none
  EXPECT_EQ(r->aOutputs[2].aMods[4].nMod, 0);
  EXPECT_EQ(r->aOutputs[2].aMods[4].nModParam, 12);
  EXPECT_EQ(r->aOutputs[2].nType, CUBE_OUTPUT_NONE);  // "any" names nothing
  const CubeMainRecord* second = DataTablesGetCubeMainRecord(1);
  EXPECT_EQ(second->nClass, 0xFF);
  EXPECT_EQ(std::memcmp(&second->aInputs[0], &none, sizeof(CubeInput)), 0);  // names nothing
  EXPECT_EQ(second->aOutputs[0].nType, CUBE_OUTPUT_TYPE);
  // Takes both records as one block of bytes, as they lie next to each other in the table. The
  // copy has to be made before the free, because r points into the table itself.
  std::vector<u8> compiled(reinterpret_cast<const u8*>(r), reinterpret_cast<const u8*>(r) + 2 * sizeof(CubeMainRecord));
  DataTablesFreeCubeMain();

  // From the twin alone: nothing is parsed, the recipes are the same.
  DataTablesSetBinOnly(1);
  // With the text deleted, equal bytes after the second load can have come from nowhere but the
  // twin.
  fs::remove(m_dir / "DATA/GLOBAL/EXCEL/cubemain.txt");
  DataTablesLoadCubeMain(nullptr);
  ASSERT_EQ(DataTablesGetCubeMainCount(), 2);
  EXPECT_EQ(std::memcmp(DataTablesGetCubeMainRecord(0), compiled.data(), compiled.size()), 0);
}

// EXPECT_EXIT runs its statement in a child process, so a halt ends the child with code 255 and
// this test goes on. With one row loaded, 1 and -1 are the nearest indexes outside the table on
// either side.
TEST_F(CubeMainTest, TheRecordAccessorHaltsOutsideTheTable) {
  EXPECT_EXIT(DataTablesGetCubeMainRecord(0), testing::ExitedWithCode(255), "");  // not loaded
  EXPECT_EQ(DataTablesGetCubeMainCount(), 0);
  Text({"op"}, {{"1"}});
  DataTablesSetBinOnly(0);
  DataTablesLoadCubeMain(nullptr);
  EXPECT_NE(DataTablesGetCubeMainRecord(0), nullptr);
  EXPECT_EXIT(DataTablesGetCubeMainRecord(1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(DataTablesGetCubeMainRecord(-1), testing::ExitedWithCode(255), "");
}

// ---- the path field ----

// A field file of rows x 256 cells from the kit, with cells changed.
std::vector<u8> Field(i32 rows, const std::vector<std::array<int, 3>>& cells = {}) {
  std::vector<u8> f = vqdata::BuildPathField(rows, 256);
  // Cells follow a 10-byte header, row after row, and each change is given as column, row, code.
  // {5, 3, 8} writes 8 at byte 10 + 3 * 256 + 5 = 783.
  for (const auto& [c, r, code] : cells) f[10 + static_cast<std::size_t>(r) * 256 + c] = static_cast<u8>(code);
  return f;
}

class PathFieldTest : public testing::Test {
 protected:
  // The field is shared by all the tests, so each one gives it up here. SizesAndCentre has already
  // freed it by then, and several tests may end with none loaded, so freeing has to work without a
  // field.
  void TearDown() override { FieldFree(); }
  // Runs the checks that report a reason instead of halting, and hands out only what the caller
  // asks for. Column and row start at 0, so the -1 expected of a file refused for its size must
  // have been written by the checks.
  bool Load(const std::vector<u8>& bytes, std::string* why = nullptr, i32* column = nullptr, i32* row = nullptr) {
    char text[160] = "";
    i32 c = 0, r = 0;
    bool ok = FieldLoadChecked(bytes.data(), static_cast<u32>(bytes.size()), text, sizeof(text), &c, &r);
    if (why) *why = text;
    if (column) *column = c;
    if (row) *row = r;
    return ok;
  }
};

TEST_F(PathFieldTest, FilesTheChecksRefuse) {
  // why is a piece of the message, not all of it. Column and row name the cell at fault, or are -1
  // where the fault lies in the size or the header.
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    const char* why;  // null: loads
    i32 column, row;
  };
  // Takes the bytes by value and changes only the two counts, rows at offset 2 and row length at
  // offset 6, so that the header can contradict the cells that follow it.
  auto header = [](std::vector<u8> f, i32 rows, i32 length) {
    KStore32(f.data() + 2, static_cast<u32>(rows));
    KStore32(f.data() + 6, static_cast<u32>(length));
    return f;
  };
  const std::vector<u8> whole = Field(256);
  // A full field is 10 + 256 * 256 = 65546 bytes, and one row less makes 65290. The three-row file
  // below should have 10 + 768 = 778 bytes and gets one more.
  const std::vector<u8> cut(whole.begin(), whole.end() - 256);
  std::vector<u8> longer = Field(3);
  longer.push_back(0);
  // The centre is column 128 and row rows / 2, the one cell that must hold 8. In the cycle, code 2
  // at column 100 steps east, towards the centre, and passes; code 6 at column 101 steps back west
  // and is the cell reported. A step that goes farther off on either axis is refused, which is
  // what keeps walks from circling. The count 0x7FFFFFFF times 256 does not fit in 32 bits and
  // still has to be refused by the size check.
  const Case cases[] = {
      {"the sample field", Field(256), nullptr, -1, -1},
      {"one row", Field(1), nullptr, -1, -1},
      {"header only", std::vector<u8>(9), "it holds 9 bytes, too few for its header", -1, -1},
      {"cut a row short", cut, "it holds 65290 bytes, but 256 rows of 256 cells need 65546", -1, -1},
      {"a byte too many", longer, "it holds 779 bytes, but 3 rows of 256 cells need 778", -1, -1},
      {"no rows", header(std::vector<u8>(10), 0, 256), "it holds 10 bytes, but 0 rows", -1, -1},
      {"rows below zero", header(Field(2), -2, 256), "but -2 rows", -1, -1},
      {"rows beyond the bytes", header(Field(2), 0x7FFFFFFF, 256), "but 2147483647 rows", -1, -1},
      {"rows of 255", header(Field(2), 2, 255), "its rows are 255 cells long, not 256", -1, -1},
      {"a code of 9", Field(4, {{0, 0, 9}}), "column 0, row 0 (code 9) holds a code above 8", 0, 0},
      {"an 8 off the centre", Field(4, {{5, 3, 8}}), "holds 8 but is not the centre", 5, 3},
      {"a centre that steps", Field(4, {{128, 2, 6}}), "is the centre but does not hold 8", 128, 2},
      // Two cells that step into each other: a walk would circle.
      {"a cycle", Field(256, {{100, 100, 2}, {101, 100, 6}}), "column 101, row 100 (code 6) steps away", 101, 100},
      // Closer on one axis, farther on the other.
      {"a diagonal away", Field(256, {{10, 128, 1}}), "(code 1) steps away from the centre", 10, 128},
      {"a step off the field", Field(256, {{255, 0, 3}}), "steps away", 255, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    i32 column = 0, row = 0;
    EXPECT_EQ(Load(c.bytes, &why, &column, &row), c.why == nullptr) << c.what << ": " << why;
    // A field that loads has no message to search, and find cannot take a null pattern. The -1
    // pairs of the loading cases are therefore not compared.
    if (!c.why) continue;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(column, c.column) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
  }
}

// The refused file has 4 rows, so a load that replaced the field before finishing its checks would
// show in both the checksum and the row count.
TEST_F(PathFieldTest, ARefusedFileLeavesTheFieldAsItWas) {
  ASSERT_TRUE(Load(Field(256)));
  u32 crc = FieldGetCrc();
  EXPECT_FALSE(Load(Field(4, {{0, 0, 9}})));
  EXPECT_EQ(FieldGetCrc(), crc);
  EXPECT_EQ(FieldGetSizeY(), 256);
}

TEST_F(PathFieldTest, SizesAndCentre) {
  ASSERT_TRUE(Load(Field(5)));
  // Start at -1 so that the expected values must have been written by the call. With five rows the
  // centre row is 5 / 2 = 2, rounded down.
  i32 column = -1, row = -1;
  FieldGetCenter(&column, &row);
  EXPECT_EQ(column, 128);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(FieldGetSizeX(), 256);
  EXPECT_EQ(FieldGetSizeY(), 5);
  EXPECT_NE(FieldGetCrc(), 0u);
  EXPECT_EQ(FieldFree(), 1);
  FieldGetCenter(&column, &row);
  // Once the field is freed the centre and both sizes read as 0, checked here as one sum.
  EXPECT_EQ(column + row + FieldGetSizeX() + FieldGetSizeY(), 0);
  EXPECT_EQ(FieldGetCrc(), 0u);
}

// The field's centre cell lies on the origin, so a square is looked up by its offset from there:
// with the origin at (100, 100), square (103, 100) reads column 131, row 128. Each step moves x
// and y by one square. The step that lands on the origin moves them too, but answers 0.
TEST_F(PathFieldTest, WalksEndAtTheOrigin) {
  ASSERT_TRUE(Load(Field(256)));
  FieldOrigin* f = FieldAlloc();
  EXPECT_EQ(f->nX, 0);
  FieldSetOrigin(f, 100, 100);
  // The three squares east of the origin step west, one square at a time.
  std::vector<std::pair<i32, i32>> path;
  i32 x = 103, y = 100;
  BOOL more;
  // The square is stored before the step is taken, so the start is in the path and the origin,
  // reached by the step that ends the loop, is not.
  do {
    path.push_back({x, y});
    more = FieldStep(f, &x, &y);
  } while (more);
  EXPECT_EQ(path, (std::vector<std::pair<i32, i32>>{{103, 100}, {102, 100}, {101, 100}}));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);

  struct Walk {
    i32 x, y;
    i32 steps;  // to the origin
  };
  // Steps may be diagonal, so the length is the larger of the two distances: (60, 80) is 40 and 20
  // away and takes 40 steps. The squares at -28 and 227 lie on the outermost columns, 128 west and
  // 127 east of the origin.
  const Walk walks[] = {
      {101, 101, 1}, {90, 100, 10}, {100, 0, 100},  {227, 227, 127}, {-28, -28, 128}, {227, -28, 128},
      {100, 99, 1},  {60, 80, 40},  {40, 120, 60},
  };
  for (const Walk& w : walks) {
    x = w.x;
    y = w.y;
    // Counts only the steps that answered nonzero. The last one arrives and answers 0, which is
    // why one is added below. The limit of 1000 makes a walk that never arrives fail instead of
    // hang.
    i32 steps = 0;
    while (FieldStep(f, &x, &y) && steps < 1000) ++steps;
    EXPECT_EQ(steps + 1, w.steps) << w.x << "," << w.y;
    EXPECT_EQ(x, 100) << w.x << "," << w.y;
    EXPECT_EQ(y, 100) << w.x << "," << w.y;
  }
  FieldRelease(f);
}

// FieldTestPath follows the same steps as FieldStep and answers 1 if a square on the way, the
// start included, has a flag that is in the mask.
TEST_F(PathFieldTest, PathTestsAskEverySquareButTheOrigin) {
  ASSERT_TRUE(Load(Field(256)));
  FieldOrigin* f = FieldAlloc();
  FieldSetOrigin(f, 100, 100);
  // One room of squares 90..109 around the origin.
  collision_test::World world;
  // Counted in units of five squares: 18 * 5 = 90 is the first square and 4 * 5 = 20 the length of
  // a side.
  GameRoom* room = world.AddRoom(18, 18, 4, 4);
  world.Build();
  struct Case {
    std::pair<i32, i32> blocked;
    u16 bits, mask;
    BOOL result;
  };
  // The walk from (103, 100) is (103, 100), (102, 100), (101, 100), then the
  // origin.
  const Case cases[] = {
      {{103, 100}, 0, 0xFFFF, 0},      // free
      {{103, 100}, 0x4, 0x4, 1},       // the start is asked
      {{102, 100}, 0x4, 0x4, 1},
      {{101, 100}, 0x4, 0x4, 1},
      {{100, 100}, 0x4, 0x4, 0},       // the origin is never asked
      {{102, 101}, 0x4, 0x4, 0},       // beside the way
      {{102, 100}, 0x4, 0x1, 0},       // a flag outside the mask
  };
  for (const Case& c : cases) {
    // The flag is cleared again after the check, so each case meets a room with no other square
    // blocked.
    CollisionSetFlagsAt(room, c.blocked.first, c.blocked.second, c.bits);
    EXPECT_EQ(FieldTestPath(f, room, 103, 100, c.mask), c.result) << c.blocked.first << "," << c.blocked.second;
    CollisionClearFlagsAt(room, c.blocked.first, c.blocked.second, c.bits);
  }
  // A way that leaves every room meets the outside's bits.
  EXPECT_EQ(FieldTestPath(f, room, 120, 100, 0x1), 1);
  // A null room answers 0 without reading the field.
  EXPECT_EQ(FieldTestPath(nullptr, nullptr, 103, 100, 0xFFFF), 0);
  FieldRelease(f);
}

// Samples every third row and every fifth column. The origin stays at (0, 0), where FieldAlloc
// puts it, so cell (c, r) is reached from square (c - 128, r - 128). The longest direct walk takes
// 128 steps, so the limit of 256 is met only by a walk that has gone wrong.
TEST_F(PathFieldTest, EveryCellLeadsToTheCentre) {
  ASSERT_TRUE(Load(Field(256)));
  FieldOrigin* f = FieldAlloc();
  for (i32 r = 0; r < 256; r += 3) {
    for (i32 c = 0; c < 256; c += 5) {
      i32 x = c - 128, y = r - 128, steps = 0;
      while (FieldStep(f, &x, &y)) ASSERT_LE(++steps, 256) << c << "," << r;
      if (c != 128 || r != 128) {
        EXPECT_EQ(x, 0) << c << "," << r;
        EXPECT_EQ(y, 0) << c << "," << r;
      }
    }
  }
  FieldRelease(f);
}

// A result of 0 does not tell arrival from a square off the field. The difference is in x and y,
// which stay as they were when the square is outside, so the tests check them too.
TEST_F(PathFieldTest, WalksOutsideTheFieldEndAsAtTheOrigin) {
  FieldOrigin* f = FieldAlloc();
  i32 x = 3, y = 4;
  EXPECT_EQ(FieldStep(f, &x, &y), 0);  // no field loaded
  EXPECT_EQ(x, 3);
  ASSERT_TRUE(Load(Field(4)));
  // With four rows the centre row is 2, so the field covers offsets -128 to 127 across and -2 to 1
  // down. The first four squares are each one past an edge. The extreme values would overflow if
  // the centre were simply added to them.
  const std::pair<i32, i32> outside[] = {{128, 0},  {-129, 0}, {0, 2},         {0, -3},
                                         {0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF - 1, 0}};
  for (auto [sx, sy] : outside) {
    x = sx;
    y = sy;
    EXPECT_EQ(FieldStep(f, &x, &y), 0) << sx << "," << sy;
    EXPECT_EQ(x, sx);
    EXPECT_EQ(y, sy);
  }
  // An origin far out: the walk's squares are still found without overflow.
  FieldSetOrigin(f, 0x7FFFFFFF, -0x7FFFFFFF - 1);
  // One square west of the origin, an offset of -1, which reads column 127. The step east arrives
  // and answers 0, and x has moved this time.
  x = 0x7FFFFFFF - 1;
  // The lowest 32-bit value is written as a subtraction because 0x80000000 does not fit a signed
  // int literal.
  y = -0x7FFFFFFF - 1;
  EXPECT_EQ(FieldStep(f, &x, &y), 0);
  EXPECT_EQ(x, 0x7FFFFFFF);
  // The origin itself: the walk has arrived.
  x = 0x7FFFFFFF;
  EXPECT_EQ(FieldStep(f, &x, &y), 0);
  FieldRelease(f);
}

TEST_F(PathFieldTest, NullOriginsAndMissingFilesEndTheProgram) {
  i32 x = 0, y = 0;
  EXPECT_EXIT(FieldStep(nullptr, &x, &y), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(FieldRelease(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(FieldSetOrigin(nullptr, 1, 2), testing::ExitedWithCode(255), "");
  // The same bad cell is refused with a plain false by the checked load; loading from a buffer
  // halts instead and puts the file's name before the reason. The pattern is a regular expression
  // inside a C++ string, so four backslashes match one.
  std::vector<u8> bad = Field(4, {{0, 0, 9}});
  EXPECT_EXIT(
      {
        void* buffer = MEM_ALLOC(static_cast<u32>(bad.size()));
        std::memcpy(buffer, bad.data(), bad.size());
        FieldLoadFromBuffer(buffer, static_cast<u32>(bad.size()));
      },
      testing::ExitedWithCode(255), "Data file DATA\\\\GLOBAL\\\\expfield.vq: the cell in column 0, row 0");
}

// Does by hand what the recipe fixture does in SetUp, since this fixture does not change folders.
// The missing file is tried first, in a child process, so this process can go on to write the file
// and load it.
TEST_F(PathFieldTest, TheFieldFileLoadsFromTheDataFolder) {
  vqtest::TempRoot root;
  vqtest::TempDir dir;
  const std::string old = PlatGetCurrentFolder();
  ASSERT_TRUE(PlatSetCurrentFolder(dir.Path().c_str()));
  FileSystemStart(1, 0);
  EXPECT_EXIT(DataTablesLoadField(nullptr), testing::ExitedWithCode(255),
              "Data file DATA\\\\GLOBAL\\\\expfield.vq: it cannot be read");
  fs::create_directories(dir / "DATA/GLOBAL");
  std::vector<u8> bytes = Field(256);
  // The string is built from a range, not from a C string, so zero bytes in the field are kept.
  vqtest::WriteText(dir / "DATA/GLOBAL/expfield.vq", std::string(bytes.begin(), bytes.end()));
  DataTablesLoadField(nullptr);
  EXPECT_EQ(FieldGetSizeY(), 256);
  KFileDestroy();
  PlatSetCurrentFolder(old.c_str());
}

// ---- the load and free orders ----

TEST(DataTablesOrder, StepsFollowTheLoadAndFreeOrders) {
  // Both orders are written out in full, as neither can be derived from the other: "code lists"
  // comes first in both, so freeing is not simply loading in reverse. A new table needs an entry
  // in each list and a higher count below.
  const std::vector<std::string> load = {
      "code lists", "itemtypes", "montype", "sounds", "pettype", "overlay", "itemstatcost", "properties",
      "missiles", "states", "skills", "charstats", "arena", "chartemplate", "items", "magic affixes",
      "rare affixes", "uniqueitems", "sets", "gems", "books", "qualityitems", "lowqualityitems", "runes",
      "itemratio", "gamble", "tokens", "experience", "animation data", "monster tables", "levels", "leveldefs",
      "lvltypes", "level-type tiles", "lvlprest", "lvlwarp", "lvlmaze", "lvlsub", "automap", "objects",
      "objgroup", "shrines", "inventory", "field", "belts", "monitempercent", "cubemain", "difficultylevels",
      "sounds released"};
  const std::vector<std::string> free = {
      "code lists", "charstats", "missiles", "overlay", "skills", "itemstatcost", "states", "pettype", "items",
      "properties", "magic affixes", "rare affixes", "uniqueitems", "sets", "qualityitems", "lowqualityitems",
      "gems", "books", "itemratio", "gamble", "itemtypes", "montype", "tokens", "experience", "animation data",
      "monster tables", "levels", "leveldefs", "lvltypes", "lvlprest", "lvlwarp", "lvlmaze", "level-type tiles",
      "lvlsub", "automap", "objects", "objgroup", "shrines", "inventory", "runes", "field", "belts",
      "monitempercent", "arena", "cubemain", "chartemplate", "difficultylevels"};
  ASSERT_EQ(load.size(), 49u);
  std::vector<std::string> steps, frees;
  // The names are read by position until a null marks the end, so an added step shows up as a
  // difference in the lists.
  for (i32 i = 0; const char* name = DataTablesGetLoadStepName(i, nullptr); ++i) steps.push_back(name);
  for (i32 i = 0; const char* name = DataTablesGetFreeStepName(i, nullptr); ++i) frees.push_back(name);
  EXPECT_EQ(steps, load);
  EXPECT_EQ(frees, free);
  EXPECT_EQ(DataTablesGetLoadStepName(-1, nullptr), nullptr);
  // Every table loaded is freed, and every table freed is loaded.
  for (const std::string& step : load) {
    // The sounds have no step in the free order; they are let go by the last load step. The other
    // 47 load names must be found among the 47 distinct names of the free list, which also proves
    // the opposite direction.
    if (step == "sounds" || step == "sounds released") continue;
    EXPECT_NE(std::find(free.begin(), free.end(), step), free.end()) << step;
  }
  for (i32 i = 0; const char* name = DataTablesGetLoadStepName(i, nullptr); ++i) {
    // The second argument receives a flag for the step, and a table must have the same flag in
    // both orders, or it would be loaded but not freed, or the reverse. Names absent from the free
    // order are not compared.
    BOOL loads = 0, frees = 0;
    DataTablesGetLoadStepName(i, &loads);
    for (i32 k = 0; const char* f = DataTablesGetFreeStepName(k, nullptr); ++k)
      if (std::strcmp(f, name) == 0) {
        DataTablesGetFreeStepName(k, &frees);
        EXPECT_EQ(loads, frees) << name << ": loaded and freed alike";
      }
  }
  // Set to 0 first, so a 1 must come from the call. 43 and 46 are positions in the load list
  // counted from 0, and they shift when a step is added before them.
  BOOL built = 0;
  DataTablesGetLoadStepName(43, &built);
  EXPECT_EQ(built, 1);  // the field
  DataTablesGetLoadStepName(46, &built);
  EXPECT_EQ(built, 1);  // cubemain
}

}  // namespace
