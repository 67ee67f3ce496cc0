// The monster graphics rows (variant lists, flags, the component lookups and
// the second act's replacement), the monster animation names, the treasure
// classes built from item tables and rows, monitempercent, and the animation
// data file. Each test runs in a fresh working folder.
#include <gtest/gtest.h>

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
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "kit/AnimDataWriter.h"
#include "kit/ExcelTableWriter.h"

namespace {

namespace fs = std::filesystem;

// The comma operator makes setenv run during static initialization, before main starts any test.
// The EXPECT_EXIT checks below match their patterns against what the child process writes to
// stderr, so the log text has to arrive there.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// The code under test reads its tables from this global, so a test feeds it by pointing fields at
// its own rows. TearDown empties it again to keep one test's rows out of the next.
DataTables& T = sgtDataTables;

using Rows = std::vector<std::vector<std::string>>;

u32 Code(const char* text) { return DataTablesMakeCode(text); }

// The order matters, because variant codes are stored as positions in this list and the tests
// spell those positions out: lit is 2, med 3, hvy 4, axe 6, fla 7. Add new codes at the end, or
// the expected numbers shift.
const char* const kCompCodes[] = {"hd", "tr", "lit", "med", "hvy", "des", "axe", "fla", "sbw"};

// Gives each test a temporary working folder, a started file system and a component code list, and
// undoes all global state afterwards. The helpers either write table files for the loaders to read
// or put raw rows straight into the global tables.
class MonGfxTreasureTest : public testing::Test {
 protected:
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    // The switch comes before any file is opened, since the loaders use relative DATA paths and
    // must find what Write puts under m_dir.
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    // With 0 the loaders take the text tables that the tests write. A test that wants the compiled
    // twin sets 1 itself, after a first load has produced it.
    DataTablesSetBinOnly(0);
    // The component code list as compiling leaves it: records and index.
    T.pCompCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
    // Index and record array grow in step, so the number the index gives for a code is also that
    // code's position in m_compCode.
    for (const char* c : kCompCodes) {
      ExcelIndexAddCode(T.pCompCodeIndex, Code(c));
      m_compCode.push_back(Code(c));
    }
    // Taken only after the last push_back, because a growing vector moves its storage and would
    // leave this pointer dangling.
    T.ptCompCode = m_compCode.data();
    T.nNumCompCode = static_cast<i32>(m_compCode.size());
  }
  // The free calls come first, while the tables still hold the pointers they need. A test that
  // pointed ptMonStats2 at rows on its own stack must set it to null before it ends, or the free
  // call here would be handed stack memory.
  void TearDown() override {
    DataTablesFreeTreasureClasses();
    DataTablesFreeMonStats2();
    DataTablesFreeMonItemPercent();
    DataTablesFreeTokens();
    if (T.pAnimData) DataTablesFreeAnimData(T.pAnimData);
    // The fixtures create these indexes by hand, so they are freed by hand. The last three are
    // made only by TreasureTest and are null in the other tests.
    for (ExcelIndex* index : {T.pCompCodeIndex, T.pItemsCodeIndex, T.pUniqueItemsIndex, T.pSetItemsIndex})
      if (index) ExcelIndexFree(index);
    if (T.pdwItemTypesIsA) MEM_FREE(T.pdwItemTypesIsA);
    *DataTablesGetItemStatsTblDesc() = ItemStatsDataTblDesc{};
    // The component codes, monster classes, item types and item rows live in vectors of the
    // fixture, so their pointers are simply dropped here and never freed.
    T = DataTables{};
    DataTablesSetBinOnly(1);
    KFileDestroy();
    // Leaves the temporary folder before m_dir is destroyed, which happens after TearDown when the
    // fixture's members go.
    PlatSetCurrentFolder(m_old.c_str());
  }

  void Write(const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(m_dir / rel).parent_path());
    vqtest::WriteText(m_dir / rel, bytes);
  }
  // Builds a text table from a header and rows of cells and puts it where the loaders look for it.
  // Each cell is given as text, numbers included, so a test also covers the parsing.
  void Text(const std::string& name, const std::vector<std::string>& header, const Rows& rows) {
    Write("DATA/GLOBAL/EXCEL/" + name + ".txt", vqdata::BuildExcelTable({header, rows}));
  }

  // Monster classes as raw monstats rows: code, graphics row, family.
  struct MonClass {
    const char* code;
    // Row number in monstats2. It is narrowed to 16 bits when stored, so -1 becomes 65535, a row
    // that does not exist.
    i32 ex;
    i32 family;
  };
  void MonStats(const std::vector<MonClass>& classes) {
    // resize keeps rows left by an earlier call, so the whole array is zeroed before the few
    // fields the tests need are set. The pointer handed to the tables stays good until the next
    // call.
    m_monstats.resize(classes.size());
    std::memset(m_monstats.data(), 0, m_monstats.size() * sizeof(MonStatsRecord));
    for (std::size_t c = 0; c < classes.size(); ++c) {
      m_monstats[c].wBaseId = static_cast<u16>(classes[c].family);
      m_monstats[c].dwCode = Code(classes[c].code);
      m_monstats[c].wMonStatsEx = static_cast<u16>(classes[c].ex);
    }
    T.ptMonStats = m_monstats.data();
    T.nNumMonStats = static_cast<i32>(classes.size());
  }

  vqtest::TempRoot m_root;
  vqtest::TempDir m_dir;
  // The folder to return to when the test ends.
  std::string m_old;
  // These vectors are the storage behind ptCompCode and ptMonStats, so they must not be resized
  // while the tables point at them without setting the pointers again.
  std::vector<u32> m_compCode;
  std::vector<MonStatsRecord> m_monstats;
};

// ---- monstats2 ----------------------------------------------------------------

TEST_F(MonGfxTreasureTest, VariantCellsListComponentCodes) {
  struct Case {
    const char* cell;  // null: the column is absent
    u8 count;
    std::vector<u8> codes;
  };
  // Expected codes are positions in kCompCodes. "lit,zzz,hvy" gives 2, then 255 because zzz is not
  // in the list, then 4, and still counts 3. The long cell names 13 codes but only 12 fit, so the
  // final des is dropped.
  const Case cases[] = {
      {"lit,med,hvy", 3, {2, 3, 4}},
      {"lit,,hvy", 1, {2}},             // an empty piece ends the list
      {"lit,mediumm,hvy", 1, {2}},      // so does a piece longer than 4
      {"lit,med,hvy,lit,med,hvy,lit,med,hvy,lit,med,hvy,des", 12, {2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4}},
      {"lit,zzz,hvy", 3, {2, 255, 4}},  // a code the list lacks counts, as none
      {"\"axe,fla\",sbw", 2, {6, 7}},   // quotes: the second ends the text
      {"", 0, {}},
      {nullptr, 0, {}},
      {"hd  ,tr", 2, {0, 1}},
  };
  for (const Case& c : cases) {
    MonStats2Record r;
    // The fill of 0x11 differs from both 0 and 255, so a byte the parser wrote can be told from
    // one it left alone. That is what makes the check on component 4 below mean something.
    std::memset(&r, 0x11, sizeof(r));
    MonStats2VariantToken(c.cell, &r, 0, 5, 0, 0);
    EXPECT_EQ(r.anVariantCount[5], c.count) << (c.cell ? c.cell : "absent");
    // All variant slots are checked, not just the counted ones: those after the last code must
    // hold 255, even where the fill stood before.
    for (i32 v = 0; v < MAX_COMPONENT_VARIANTS; ++v)
      EXPECT_EQ(r.anVariantCodes[5][v], v < static_cast<i32>(c.codes.size()) ? c.codes[v] : 255) << v;
    EXPECT_EQ(r.anVariantCount[4], 0x11);  // other components untouched
  }
  // Slots past the last component do nothing.
  MonStats2Record r{};
  MonStats2VariantToken("lit", &r, 0, 16, 0, 0);
  // A null record has to be accepted as well, with nothing written.
  MonStats2VariantToken("lit", nullptr, 0, 1, 0, 0);
  EXPECT_EQ(r.anVariantCount[0], 0);
}

TEST_F(MonGfxTreasureTest, ExtraVariantsFollowEveryVariantColumn) {
  // A component adds its count less one, and one with no variants adds 0 rather than -1. Here that
  // is 2 + 0 + 1 = 3, with the unnamed components left at 0. With 12 everywhere it is 16 * 11 =
  // 176.
  const u8 counts[NUM_MONSTER_COMPONENTS] = {3, 1, 2};
  EXPECT_EQ(MonStats2ExtraVariants(counts), 3);
  u8 many[NUM_MONSTER_COMPONENTS];
  std::memset(many, 12, sizeof(many));
  EXPECT_EQ(MonStats2ExtraVariants(many), 176);
  // Through a table whose "S8v" comes first and another without it: the sum
  // holds all the same.
  Text("monstats2", {"Id", "S8v", "HDv", "TRv", "LGv"}, {{"a", "lit", "lit,med,hvy", "lit", "lit,med"}});
  DataTablesLoadMonStats2(nullptr);
  ASSERT_EQ(T.nNumMonStats2, 1);
  // The single variant under S8v adds nothing, so the sum is 2 + 0 + 1 + 0, the same as for the
  // table without that column.
  EXPECT_EQ(T.ptMonStats2[0].nExtraVariants, 3);
  DataTablesFreeMonStats2();
  Text("monstats2", {"Id", "HDv", "TRv", "LGv"}, {{"a", "lit,med,hvy", "lit", "lit,med"}});
  DataTablesLoadMonStats2(nullptr);
  EXPECT_EQ(T.ptMonStats2[0].nExtraVariants, 3);
  EXPECT_EQ(T.ptMonStats2[0].anVariantCount[15], 0);
  // The twin holds what the callback wrote.
  DataTablesFreeMonStats2();
  // From here the loader may read only the compiled twin left by the previous load, so these
  // values must have been saved with the record and not worked out from text again.
  DataTablesSetBinOnly(1);
  DataTablesLoadMonStats2(nullptr);
  EXPECT_EQ(T.ptMonStats2[0].nExtraVariants, 3);
  // Component 0, variant 2 is hvy, number 4 in the code list. The twin keeps the number and not
  // the code, so it fits only a code list in the same order.
  EXPECT_EQ(T.ptMonStats2[0].anVariantCodes[0][2], 4);
}

TEST_F(MonGfxTreasureTest, MonStats2ColumnsFillTheirFields) {
  // The two rows set opposite flags, so a column wired to the wrong bit shows up in one of them.
  // The values also cover the ends of the ranges: 255 for the melee range and negative numbers for
  // htTop and automapCel.
  Text("monstats2",
       {"Id", "isSel", "noSel", "corpseSel", "soft", "compositeDeath", "deadCol", "SizeX", "MeleeRng", "HitClass",
        "BaseW", "overlayHeight", "mWL", "mRN", "dRN", "A1mv", "S4mv", "htTop", "automapCel", "Heart", "restore"},
       {{"one", "1", "1", "0", "0", "0", "0", "3", "255", "7", "1hs", "4", "1", "1", "16", "1", "1", "-60", "-1", "hrt",
         "2"},
        {"two", "0", "0", "1", "1", "1", "1", "1", "1", "0", "hth", "0", "0", "0", "0", "0", "0", "0", "5", "", "0"}});
  DataTablesLoadMonStats2(nullptr);
  ASSERT_EQ(T.nNumMonStats2, 2);
  const MonStats2Record& a = T.ptMonStats2[0];
  const MonStats2Record& b = T.ptMonStats2[1];
  EXPECT_EQ(a.dwFlags, 0x8u | 0x20u);
  EXPECT_EQ(b.dwFlags, MONSTATS2_CORPSESEL | MONSTATS2_SOFT | MONSTATS2_COMPOSITEDEATH | MONSTATS2_DEADCOL);
  EXPECT_EQ(a.nSizeX, 3);
  EXPECT_EQ(a.nMeleeRng, 255);
  EXPECT_EQ(a.nHitClass, 7);
  EXPECT_EQ(a.dwBaseW, Code("1hs"));
  EXPECT_EQ(a.nOverlayHeight, 4);
  // Bits are mode numbers: mWL sets bit 2 and mRN bit 15, the places of walk and run in the mode
  // table. dRN fills slot 15 of the directions in the same way.
  EXPECT_EQ(a.dwModes, (1u << 2) | (1u << 15));
  EXPECT_EQ(a.anModeDirs[15], 16);
  // A1mv and S4mv likewise land on the numbers of their modes, 4 and 11.
  EXPECT_EQ(a.dwModeMoves, (1u << 4) | (1u << 11));
  EXPECT_EQ(a.nHtTop, -60);
  EXPECT_EQ(a.nAutomapCel, -1);
  EXPECT_EQ(a.dwHeart, Code("hrt"));
  EXPECT_EQ(a.nRestore, 2);
  // The id is the row's position in the table, not the text in its Id column.
  EXPECT_EQ(b.wId, 1);
}

TEST_F(MonGfxTreasureTest, ComponentLookupsGoThroughTheClassRow) {
  // Row 0 stays blank and class 0 is sent to row 1. A lookup that used the class number directly
  // as the graphics row would find nothing and fail the test.
  MonStats2Record rows[2]{};
  MonStats2VariantToken("lit,zzz,hvy", &rows[1], 0, 0, 0, 0);
  rows[1].dwModes = (1u << 2) | (1u << 12);
  T.ptMonStats2 = rows;
  T.nNumMonStats2 = 2;
  // Class 1 names row 5 of a table of two and class 2 names no row. Together with -1 and 3, which
  // are not classes at all, they make up the loop of failing lookups below.
  MonStats({{"sk", 1, 0}, {"zz", 5, 1}, {"yy", -1, 2}});
  // The unknown zzz still takes up a variant, so the count is 3 although asking for its code gives
  // 0.
  EXPECT_EQ(DataTablesGetMonClassComponentCount(0, 0), 3);
  EXPECT_EQ(DataTablesGetMonClassComponentCode(0, 0, 0), Code("lit"));
  EXPECT_EQ(DataTablesGetMonClassComponentCode(0, 0, 1), 0u);  // none in the list
  EXPECT_EQ(DataTablesGetMonClassComponentCode(0, 0, 2), Code("hvy"));
  EXPECT_EQ(DataTablesGetMonClassComponentCode(0, 0, 3), 0u);  // past the count
  EXPECT_EQ(DataTablesGetMonClassComponentCode(0, 16, 0), 0u);
  for (i32 cls : {-1, 1, 2, 3}) {
    EXPECT_EQ(DataTablesGetMonClassComponentCount(cls, 0), 0) << cls;
    EXPECT_EQ(DataTablesGetMonClassComponentCode(cls, 0, 0), 0u) << cls;
    EXPECT_FALSE(DataTablesMonsterHasMode(cls, 2)) << cls;
  }
  EXPECT_TRUE(DataTablesMonsterHasMode(0, 2));
  EXPECT_TRUE(DataTablesMonsterHasMode(0, 12));
  EXPECT_FALSE(DataTablesMonsterHasMode(0, 3));
  Unit monster{};
  monster.eType = UNIT_MONSTER;
  monster.dwClassId = 0;
  EXPECT_EQ(DataTablesGetMonsterComponentCount(&monster, 0), 3);
  EXPECT_EQ(DataTablesGetMonsterComponentCode(&monster, 0, 2), Code("hvy"));
  // Same class number, different unit type: the lookup must check the type first, because for a
  // player the number does not name a monster class.
  Unit player = monster;
  player.eType = UNIT_PLAYER;
  EXPECT_EQ(DataTablesGetMonsterComponentCount(&player, 0), 0);
  EXPECT_EQ(DataTablesGetMonsterComponentCode(&player, 0, 2), 0u);
  EXPECT_EQ(DataTablesGetMonsterComponentCode(nullptr, 0, 2), 0u);
  // The rows are on the stack, so they are taken out of the tables before TearDown frees the
  // monstats2 rows.
  T.ptMonStats2 = nullptr;
}

TEST_F(MonGfxTreasureTest, SecondActReplacesTheComponentsOfTwoFamilies) {
  // A code that is in none of the replacement lists, so getting it back proves that no replacement
  // was made. A result of 0 is different: the list has an entry there and it is empty.
  const u32 own = Code("own");
  struct Case {
    i32 family, act, component, variant;
    u32 code;
  };
  // Acts count from 0, so act 1 is the second. For family 0, component 0 has entries for variants
  // 0 to 6: variant 6 turns into hvy, while 7 lies past the end and keeps the caller's code.
  const Case cases[] = {
      {0, 1, 5, 2, Code("fla")},
      {0, 0, 5, 2, own},  // another act keeps the row's code
      {0, 2, 5, 2, own},
      {0, 1, 0, 6, Code("hvy")},
      {0, 1, 0, 7, own},  // past the list's end the row's code stays
      {0, 1, 5, 10, own},
      {0, 1, 7, 0, 0},    // an empty entry
      {0, 1, 7, 4, Code("sml")},
      {0, 1, 6, 0, own},  // no list
      {0, 1, 8, 11, 0},   // empty at every variant
      {0, 1, 12, 0, own},
      {170, 1, 6, 0, Code("sbw")},
      {170, 1, 5, 0, own},
      {170, 1, 0, 2, Code("hvy")},
      {170, 1, 9, 3, 0},
      {1, 1, 5, 2, own},  // other families keep theirs
      {-1, 1, 5, 2, own},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonStats2ActComponentCode(c.family, c.act, c.component, c.variant, own), c.code)
        << c.family << " " << c.act << " " << c.component << " " << c.variant;
}

// ---- animation names --------------------------------------------------------

TEST_F(MonGfxTreasureTest, MonsterAnimationNamesJoinTheirTokens) {
  // A row's position is its mode number, so all sixteen rows are needed in this order: Walk is 2,
  // Dead 12, Knock 13 and Run 15.
  Text("monmode", {"name", "token"},
       {{"Death", "DT"}, {"Neutral", "NU"}, {"Walk", "WL"}, {"GetHit", "GH"}, {"A1", "A1"}, {"A2", "A2"},
        {"BL", "BL"}, {"SC", "SC"}, {"S1", "S1"}, {"S2", "S2"}, {"S3", "S3"}, {"S4", "S4"}, {"Dead", "DD"},
        {"Knock", "KB"}, {"Seq", "SQ"}, {"Run", "RN"}});
  DataTablesLoadMonsterTokens(nullptr);
  MonStats2Record rows[2]{};
  rows[0].dwBaseW = Code("1hs");
  rows[1].dwBaseW = Code("2hs");
  rows[1].dwFlags = MONSTATS2_COMPOSITEDEATH;
  T.ptMonStats2 = rows;
  T.nNumMonStats2 = 2;
  // Class n points at graphics row 7 of two. It still has a code of its own, so it gets a name,
  // with hth standing in for the missing weapon class.
  MonStats({{"sk", 0, 0}, {"go", 1, 1}, {"n", 7, 2}});
  struct Case {
    i32 cls, mode;
    BOOL fullPath;
    const char* name;
    u32 code;
  };
  // A name is class code, mode token and weapon class: sk + WL + 1hs. Modes 0 and 12 use hth
  // unless the row has the composite death flag, as go does. The knock-back name holds a
  // lower-case gh although the table's token is GH, and the comparison is case-sensitive.
  const Case cases[] = {
      {0, 2, 0, "skWL1hs", Code("1hs")},
      {0, 12, 0, "skDDhth", Code("hth")},  // dead without composite death
      {0, 0, 0, "skDThth", Code("hth")},
      {1, 12, 0, "goDD2hs", Code("2hs")},
      {0, 13, 0, "skgh1hs", Code("1hs")},  // knock-back shows the get-hit token
      {2, 15, 0, "nRNhth", Code("hth")},   // no graphics row
      {0, 2, 1, "DATA\\GLOBAL\\MONSTERS\\sk\\COF\\skWL1hs.COF", Code("1hs")},
      {3, 2, 0, "untouched", 0},  // past the classes
      {-1, 2, 0, "untouched", 0},
      {0, 16, 0, "untouched", 0},  // no such mode
  };
  for (const Case& c : cases) {
    // Buffer and code start with known values because a rejected class or mode must leave both as
    // they were, which is not the same as writing an empty name.
    char buffer[260] = "untouched";
    u32 code = 0;
    COMPOSITGetAnimName(nullptr, c.cls, c.mode, UNIT_MONSTER, nullptr, buffer, sizeof(buffer), &code, c.fullPath, 1);
    EXPECT_STREQ(buffer, c.name) << c.cls << " " << c.mode;
    EXPECT_EQ(code, c.code) << c.cls << " " << c.mode;
  }
  // A buffer too small for the name is left empty, not cut.
  char small[5] = "xxxx";
  // The name skWL1hs needs eight bytes with its terminator and the buffer has five. Unlike a
  // rejected class, this case does write to the buffer: it becomes an empty string.
  u32 code = 0;
  COMPOSITGetAnimName(nullptr, 0, 2, UNIT_MONSTER, nullptr, small, sizeof(small), &code, 0, 1);
  EXPECT_STREQ(small, "");
  T.ptMonStats2 = nullptr;
}

// ---- animation data ---------------------------------------------------------

std::vector<u8> AnimFile(const std::vector<vqdata::AnimDataEntry>& entries) {
  std::vector<u8> file;
  std::string why;
  // A function that returns a value cannot use ASSERT_TRUE, so a failed build is reported here and
  // the test goes on with whatever bytes there are.
  EXPECT_TRUE(vqdata::BuildAnimData(entries, &file, &why)) << why;
  return file;
}

TEST_F(MonGfxTreasureTest, AnimationDataFindsNamesByTheirBlock) {
  // Each entry gives name, frame count, speed and the frames that carry an event. Only skwl1hs and
  // AB have an event, so the others exercise the rule for the first event frame when there is
  // none.
  std::vector<u8> bytes = AnimFile({{"skwl1hs", 10, 256, {6}, {}},
                                    {"AMNUHTH", 10, 128, {}, {}},
                                    {"BIGANIM", 200, 64, {}, {}},
                                    {"AB", 3, 1, {2}, {}},
                                    {"BA", 4, 2, {}, {}},
                                    {"ZERO", 0, 256, {}, {}}});
  Write("DATA/GLOBAL/AnimData.vq", std::string(bytes.begin(), bytes.end()));
  DataTablesLoadAnimDataStep(nullptr);
  ASSERT_NE(T.pAnimData, nullptr);
  // Guards the premise of the AB and BA cases: if the two names fell into different blocks, they
  // would no longer show that a search compares names within a block.
  EXPECT_EQ(AnimDataBlockOfName("AB"), AnimDataBlockOfName("BA"));
  struct Case {
    const char* name;
    BOOL found;
    u32 frames, speed, first;
  };
  // Without an event the first frame is the frame count, capped at 144: 10 stays 10 and 200
  // becomes 144. A name that is not found returns 0 but still fills the outputs from the default
  // record, whose 2048 is not capped.
  const Case cases[] = {
      {"skwl1hs", 1, 10, 256, 6},  // lower case finds the upper-case record
      {"AMNUHTH", 1, 10, 128, 10},  // no event: the frame count
      {"BIGANIM", 1, 200, 64, 144}, // no event: at most 144
      {"AB", 1, 3, 1, 2},          // two names of one block
      {"BA", 1, 4, 2, 4},
      {"ZERO", 1, 0, 256, 0},
      {"nothere", 0, 2048, 256, 2048},
      {"", 0, 2048, 256, 2048},
  };
  for (const Case& c : cases) {
    // The lookup upper-cases its argument in place, so it gets a writable copy and never a string
    // literal. Nine zeroed bytes leave room for eight characters and a terminator.
    char name[9] = {};
    std::strncpy(name, c.name, 8);
    u32 frames = 0, speed = 0, first = 0;
    EXPECT_EQ(DataTablesGetAnimInfoByName(name, &frames, &speed, &first), c.found) << c.name;
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_EQ(speed, c.speed) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
  }
  char lower[9] = "skwl1hs";
  ASSERT_NE(AnimDataFind(lower), nullptr);
  EXPECT_STREQ(lower, "SKWL1HS");  // the caller's buffer is upper-cased
  // A unit's animation through its name, the default record without one.
  Text("monmode", {"name", "token"}, {{"Death", "DT"}, {"Neutral", "NU"}, {"Walk", "WL"}});
  DataTablesLoadMonsterTokens(nullptr);
  MonStats2Record row{};
  row.dwBaseW = Code("1hs");
  T.ptMonStats2 = &row;
  T.nNumMonStats2 = 1;
  MonStats({{"sk", 0, 0}});
  // Class 0 in mode 2 makes the name skWL1hs, which matches the first record once upper-cased.
  // Mode 1 makes skNU1hs, which the file lacks, so the next call returns the address of the
  // default record itself.
  const AnimDataRecord* walk = DataTablesGetUnitAnimInfo(nullptr, 0, 2, UNIT_MONSTER, nullptr);
  EXPECT_EQ(walk->dwFrames, 10u);
  const AnimDataRecord* none = DataTablesGetUnitAnimInfo(nullptr, 0, 1, UNIT_MONSTER, nullptr);
  EXPECT_EQ(none, &T.pAnimData->tDefault);
  EXPECT_EQ(none->dwFrames, 2048u);
  EXPECT_EQ(DataTablesGetUnitAnimInfo(nullptr, 0, 2, UNIT_OBJECT, nullptr), &T.pAnimData->tDefault);
  T.ptMonStats2 = nullptr;
}

TEST_F(MonGfxTreasureTest, AnimationFilesWithoutTheirBlocksEndTheLoad) {
  std::vector<u8> good = AnimFile({{"AMWLHTH", 8, 256, {}, {}}});
  struct Case {
    std::vector<u8> bytes;
    const char* log;
  };
  std::vector<u8> cut = good;
  // One byte short is enough: the loss falls in the last block, number 255, which is the one the
  // message must name.
  cut.pop_back();
  std::vector<u8> longName = good;
  // The record's name runs on into its frame count.
  const u32 block = AnimDataBlockOfName("AMWLHTH");
  // The blocks before this one are empty and hold only a four-byte count, so it starts at 4 *
  // block. Its own count comes next, then the record with eight bytes of name, then the frame
  // count at offset 12.
  std::size_t at = 4 * block;
  // AMWLHTH has seven characters, so this overwrites its terminator. The next byte is the low byte
  // of the frame count, 8, which is not 0 and so does not end the name either.
  longName[at + 4 + 7] = 'X';
  // 1020 bytes are 255 counts of zero, enough for blocks 0 to 254 and nothing for block 255.
  std::vector<u8> countOnly(1020, 0);
  // The texts are regular expressions, so a backslash is escaped once for the pattern and once
  // more for C++: four in the source match one in the log.
  const Case cases[] = {
      {cut, "Animation data DATA\\\\GLOBAL\\\\AnimData.vq, block 255: "},
      {countOnly, "block 255: the file of 1020 bytes ends before"},
      {longName, "name longer than 8"},
      {{}, "AnimData.vq"},  // empty
  };
  for (const Case& c : cases) {
    Write("DATA/GLOBAL/AnimData.vq", std::string(c.bytes.begin(), c.bytes.end()));
    // The load runs in a child process that ends with it, so the tables of this process stay
    // unchanged and the next case starts clean.
    EXPECT_EXIT(DataTablesLoadAnimDataStep(nullptr), testing::ExitedWithCode(255), c.log);
  }
  fs::remove(m_dir / "DATA/GLOBAL/AnimData.vq");
  EXPECT_EXIT(DataTablesLoadAnimDataStep(nullptr), testing::ExitedWithCode(255), "AnimData.vq: the file cannot be read");
  // A name of eight characters whose frame count starts with 0 is whole.
  std::vector<u8> eight = good;
  std::memcpy(eight.data() + at + 4, "ABCDEFGH", 8);
  // Stored low byte first, 0x100 begins with a 0 byte. That byte directly follows the eight
  // characters and ends the name where it should end.
  KStore32(eight.data() + at + 12, 0x100);
  i32 bad = 0;
  char why[128];
  // The builder reports trouble through its result and the why text, while the load step ends the
  // process. Calling it directly lets the test look at a good table without writing a file.
  AnimDataTable* table = AnimDataBuild(eight.data(), static_cast<u32>(eight.size()), &bad, why, sizeof(why));
  ASSERT_NE(table, nullptr) << why;
  table->pFile = nullptr;  // the bytes are the test's
  DataTablesFreeAnimData(table);
}

TEST_F(MonGfxTreasureTest, AnimationNamesLongerThanEightAreTheCallersFault) {
  Write("DATA/GLOBAL/AnimData.vq", [] {
    std::vector<u8> f = AnimFile({});
    return std::string(f.begin(), f.end());
  }());
  DataTablesLoadAnimDataStep(nullptr);
  // Nine characters, one more than a name may have. The array is larger than that, so the text
  // itself is properly terminated and only its length is at issue.
  char name[16] = "ABCDEFGHI";
  EXPECT_EXIT(AnimDataFind(name), testing::ExitedWithCode(255), "");
}

// ---- treasure classes -------------------------------------------------------

class TreasureTest : public MonGfxTreasureTest {
 protected:
  // Adds item types, items, unique items and set items to the base fixture, whose SetUp must run
  // first. TearDown of the base also frees the indexes and the type table made here.
  void SetUp() override {
    MonGfxTreasureTest::SetUp();
    // Item types: 0 all (every type is one), 1 armo (automatic), 2 weap,
    // 3 swrd (a weap, rarity 4).
    m_types.resize(4);
    std::memset(m_types.data(), 0, m_types.size() * sizeof(ItemTypesRecord));
    const char* codes[] = {"all", "armo", "weap", "swrd"};
    for (i32 t = 0; t < 4; ++t) {
      m_types[t].dwCode = Code(codes[t]);
      // -1 means no parent type. The zeroed value would instead name type 0 as the parent.
      m_types[t].nEquiv1 = -1;
      m_types[t].nEquiv2 = -1;
    }
    m_types[1].nTreasureClass = 1;
    m_types[3].nEquiv1 = 2;
    m_types[3].nRarity = 4;
    T.ptItemTypes = m_types.data();
    T.nNumItemTypes = 4;
    i32 bad = -1;
    char why[128];
    // Has to follow the type rows, since the table of which type counts as which is derived from
    // them. Through nEquiv1 a swrd also counts as a weap.
    ASSERT_TRUE(DataTablesBuildItemTypesIsA(why, sizeof(why), &bad)) << why;
    // Items: code, type, level, version, quest, spawnable.
    struct Item {
      const char* code;
      i16 type;
      u8 level;
      i16 version;
      u8 quest, spawnable;
    };
    // Tests compare wItem with positions in this list: ar3 0, ar4 1, ar0 2, swd 3, ax2 4, a96 7.
    // Version 100 marks ax2 and a96 as expansion items, and qst and nsp are there to be left out
    // of the automatic classes.
    const Item items[] = {{"ar3", 1, 3, 0, 0, 1},  {"ar4", 1, 4, 0, 0, 1},  {"ar0", 1, 0, 0, 0, 1},
                          {"swd", 3, 5, 0, 0, 1},  {"ax2", 2, 30, 100, 0, 1}, {"qst", 1, 3, 0, 1, 1},
                          {"nsp", 1, 3, 0, 0, 0},  {"a96", 1, 96, 100, 0, 1}};
    m_items.resize(std::size(items));
    std::memset(m_items.data(), 0, m_items.size() * sizeof(ItemsRecord));
    T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
    for (std::size_t i = 0; i < std::size(items); ++i) {
      ItemsRecord& r = m_items[i];
      r.dwCode = Code(items[i].code);
      r.nType = items[i].type;
      r.nType2 = -1;
      r.nLevel = items[i].level;
      r.nVersion = items[i].version;
      r.nQuest = items[i].quest;
      r.nSpawnable = items[i].spawnable;
      // Codes are added in row order, so an index number is also a row number.
      ExcelIndexAddCode(T.pItemsCodeIndex, r.dwCode);
    }
    const i32 n = static_cast<i32>(m_items.size());
    *DataTablesGetItemStatsTblDesc() = {n, m_items.data(), m_items.data(), n, nullptr, 0, nullptr, 0, nullptr};
    // A unique item on swd (row 0 is never taken) and a set item on ar3.
    m_uniques.resize(2);
    std::memset(m_uniques.data(), 0, 2 * sizeof(UniqueItemsRecord));
    m_uniques[0].dwCode = Code("ax2");
    m_uniques[1].dwCode = Code("swd");
    T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    // Takes number 0 so that Fang becomes 1 and lines up with m_uniques[1], the row for swd.
    ExcelIndexAddStr(T.pUniqueItemsIndex, "placeholder");
    ExcelIndexAddStr(T.pUniqueItemsIndex, "Fang");
    T.ptUniqueItems = m_uniques.data();
    T.nNumUniqueItems = 2;
    m_setItems.resize(1);
    std::memset(m_setItems.data(), 0, sizeof(SetItemsRecord));
    m_setItems[0].dwItem = Code("ar3");
    T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
    ExcelIndexAddStr(T.pSetItemsIndex, "Crown");
    T.ptSetItems = m_setItems.data();
    T.nNumSetItems = 1;
  }

  // Short form of a treasure class row: item cells with their probabilities, then picks, group and
  // level. The defaults give a class with one pick and no group.
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, i32>> items;
    i32 picks = 1;
    i16 group = 0, level = 0;
  };
  std::vector<TreasureClassRecord> Records(const std::vector<Row>& rows) {
    std::vector<TreasureClassRecord> out(rows.size());
    if (!out.empty()) std::memset(out.data(), 0, out.size() * sizeof(TreasureClassRecord));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The record was zeroed first and the copy stops at 31 characters. The item cells below are
      // copied the same way with 63.
      std::strncpy(out[r].szName, rows[r].name, 31);
      out[r].nPicks = rows[r].picks;
      out[r].nGroup = rows[r].group;
      out[r].nLevel = rows[r].level;
      // A recognizable value, so that a test can see the qualities carried over into the built
      // class.
      out[r].anQuality[0] = 7;
      for (std::size_t k = 0; k < rows[r].items.size(); ++k) {
        std::strncpy(out[r].aszItem[k], rows[r].items[k].first, 63);
        out[r].anProb[k] = rows[r].items[k].second;
      }
    }
    return out;
  }
  // The records are gone when this returns, so the built classes must not depend on them. Calling
  // it again needs DataTablesFreeTreasureClasses in between.
  void Build(const std::vector<Row>& rows) {
    std::vector<TreasureClassRecord> records = Records(rows);
    DataTablesBuildTreasureClasses(records.data(), static_cast<i32>(records.size()));
  }
  // Reports a missing class but still returns null, so a test that goes on to read through the
  // pointer relies on the class being there or asserts it.
  TreasureClass* Named(const char* name) {
    TreasureClass* c = DataTablesGetTreasureClassByName(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A class's number is its position in the table, and class entries store that number in wItem.
  // It holds only for a pointer from the current build.
  i32 Number(const TreasureClass* c) { return static_cast<i32>(c - T.ptTreasureClass); }

  std::vector<ItemTypesRecord> m_types;
  std::vector<ItemsRecord> m_items;
  std::vector<UniqueItemsRecord> m_uniques;
  std::vector<SetItemsRecord> m_setItems;
};

TEST_F(TreasureTest, AutomaticClassesBandTheItemsOfTheirType) {
  Build({});
  // Class 0, then armo3 ... armo96.
  ASSERT_EQ(T.nNumTreasureClass, 33);
  EXPECT_EQ(DataTablesGetAutoTreasureClassGroups(), 1);
  EXPECT_EQ(DataTablesGetTreasureClass(0, 10), nullptr);
  // Each class covers three levels and is named after the highest: armo3 takes 1 to 3 and armo6
  // takes 4 to 6. Its own level is the band less 3.
  for (i32 band = 3; band <= 96; band += 3) {
    const TreasureClass* c = Named(("armo" + std::to_string(band)).c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nLevel, band - 3);
    EXPECT_EQ(c->nPicks, 1);
    EXPECT_EQ(c->wGroup, 0);
  }
  // Level 3 only in armo3 (not the quest or unspawnable rows), level 4 only
  // in armo6, level 0 in none; the expansion item has no classic range.
  const TreasureClass* armo3 = Named("armo3");
  ASSERT_EQ(armo3->nEntries, 1);
  EXPECT_EQ(armo3->pEntries[0].wItem, 0);
  EXPECT_EQ(armo3->dwTotal, 1u);  // rarity 0 counts as 1
  const TreasureClass* armo6 = Named("armo6");
  ASSERT_EQ(armo6->nEntries, 1);
  EXPECT_EQ(armo6->pEntries[0].wItem, 1);
  const TreasureClass* armo96 = Named("armo96");
  ASSERT_EQ(armo96->nEntries, 1);
  EXPECT_EQ(armo96->pEntries[0].wFlags, TREASURE_EXPANSION);
  EXPECT_EQ(armo96->dwClassicTotal, 0u);
  // Counts over all classes to show that no item landed in a second band: ar3, ar4 and a96 make
  // three. The sword and the axe are missing because only armo has automatic classes.
  i32 entries = 0;
  for (i32 i = 0; i < T.nNumTreasureClass; ++i)
    for (i32 e = 0; e < T.ptTreasureClass[i].nEntries; ++e) {
      ++entries;
      EXPECT_NE(T.ptTreasureClass[i].pEntries[e].wItem, 2);  // level 0
    }
  EXPECT_EQ(entries, 3);
}

TEST_F(TreasureTest, ItemCellsResolveItemsClassesUniquesAndSets) {
  // Late and Mixed stand before Cells, which names them. Late holds only an expansion item and
  // Mixed one of each kind, so the two show how a class entry gets its expansion flag.
  Build({{"Late", {{"ax2", 5}}},
         {"Mixed", {{"swd", 3}, {"ax2", 5}}},
         {"Cells", {{"Late", 2}, {"Mixed", 4}, {"fang", 1}, {"crown", 6}, {"armo3", 1}, {"nothing", 9}}},
         {"Self", {{"Self", 4}, {"swd", 1}}}});
  const TreasureClass* late = Named("Late");
  // The expansion item widens the total by 5 and leaves the classic total.
  EXPECT_EQ(late->dwTotal, 5u);
  EXPECT_EQ(late->dwClassicTotal, 0u);
  EXPECT_EQ(late->pEntries[0].wFlags, TREASURE_EXPANSION);
  const TreasureClass* mixed = Named("Mixed");
  EXPECT_EQ(mixed->dwTotal, 8u);
  EXPECT_EQ(mixed->dwClassicTotal, 3u);
  // swd takes 0 to 2, so ax2 starts at 3 and runs to 7. Its classic start is also 3, equal to the
  // classic total, which leaves it an empty range there.
  EXPECT_EQ(mixed->pEntries[1].dwStart, 3u);
  EXPECT_EQ(mixed->pEntries[1].dwClassicStart, 3u);
  const TreasureClass* cells = Named("Cells");
  // Six cells give five entries, as "nothing" resolves to no item, class, unique or set item and
  // its 9 is not added to the total. The lower-case fang and crown still find Fang and Crown.
  ASSERT_EQ(cells->nEntries, 5);
  const TreasureClassEntry* e = cells->pEntries;
  // A class whose entries are all of the expansion: 0x4 | 0x10.
  EXPECT_EQ(e[0].wFlags, TREASURE_CLASS | TREASURE_EXPANSION);
  EXPECT_EQ(e[0].wItem, Number(late));
  EXPECT_EQ(e[1].wFlags, TREASURE_CLASS);
  EXPECT_EQ(e[1].wItem, Number(mixed));
  // The sword itself is not an expansion item, but a unique or set entry gets the flag all the
  // same and so stays out of the classic total.
  EXPECT_EQ(e[2].wFlags, TREASURE_UNIQUE | TREASURE_EXPANSION);
  EXPECT_EQ(e[2].wItem, 3);  // swd
  EXPECT_EQ(e[2].nRow, 1);
  EXPECT_EQ(e[3].wFlags, TREASURE_SET | TREASURE_EXPANSION);
  EXPECT_EQ(e[3].wItem, 0);  // ar3
  EXPECT_EQ(e[3].nRow, 0);
  EXPECT_EQ(e[4].wFlags, TREASURE_CLASS);
  EXPECT_EQ(cells->dwTotal, 2u + 4 + 1 + 6 + 1);
  // Only Mixed with 4 and armo3 with 1 count here. Late, the unique and the set item are all
  // flagged as expansion.
  EXPECT_EQ(cells->dwClassicTotal, 4u + 1);
  EXPECT_EQ(cells->nPicks, 1);
  EXPECT_EQ(cells->anQuality[0], 7);
  // A class never drops from itself.
  const TreasureClass* self = Named("Self");
  ASSERT_EQ(self->nEntries, 1);
  EXPECT_EQ(self->pEntries[0].wItem, 3);
}

TEST_F(TreasureTest, ModifiersAfterTheNameSetTheEntry) {
  struct Case {
    const char* cell;
    i32 probability;
    i32 entries;
    i16 row;
    std::vector<i16> mods;
  };
  // nRow takes the value of mul, ma or mg, and the other keys fill anMods. An unknown key such as
  // Mul ends the parsing, so the cu=5 after it is lost too. A value that is no number, as in cs=x,
  // gives 0, and signs are accepted.
  const Case cases[] = {
      {"swd,mul=1024,cu=5", 4, 1, 1024, {0, 0, 0, 5, 0, 0}},
      {"swd,Mul=1024,cu=5", 4, 1, 0, {0, 0, 0, 0, 0, 0}},  // keys are case-sensitive
      {"swd,cm=-2,cr=+3,cs=x,ce=7,cg=9,ma=4", 1, 1, 4, {-2, 3, 0, 0, 7, 9}},
      {"swd,mg=8,cu", 1, 1, 8, {0, 0, 0, 0, 0, 0}},  // no "=" ends them
      {"\"swd,cu=3\",cm=4", 1, 1, 0, {0, 0, 0, 3, 0, 0}},
      {"zzz,cu=3", 5, 0, 0, {}},  // no entry, no modifiers
      {"swd,cu=3", 0, 0, 0, {}},  // probability below 1
      {"swd,cu=3", -3, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The cases skip the normal build, so the index is created by hand, followed by class 0 with
    // an empty name, before the class that receives the entry.
    T.pTreasureClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
    TreasureClassCreate("");
    TreasureClass* tc = TreasureClassCreate("one");
    TreasureClassParseItemCell(c.cell, tc, c.probability);
    ASSERT_EQ(tc->nEntries, c.entries) << c.cell;
    // Cases without an entry list no expected modifiers, so c.mods must not be indexed for them.
    if (c.entries) {
      EXPECT_EQ(tc->pEntries[0].wItem, 3) << c.cell;
      EXPECT_EQ(tc->pEntries[0].nRow, c.row) << c.cell;
      for (i32 m = 0; m < NUM_TREASURE_MODIFIERS; ++m) EXPECT_EQ(tc->pEntries[0].anMods[m], c.mods[m]) << c.cell << m;
      EXPECT_EQ(tc->dwTotal, static_cast<u32>(c.probability));
    } else {
      EXPECT_EQ(tc->dwTotal, 0u);
    }
    // Frees the classes and their index on each pass, so the next case can create both anew.
    DataTablesFreeTreasureClasses();
  }
}

TEST_F(TreasureTest, RowsSetPicksAndEndAtAnEmptyName) {
  Build({{"Zero", {{"swd", 1}}, 0},
         {"Negative", {{"swd", 1}}, -4},
         {"Three", {{"swd", 1}, {"", 5}, {"ar3", 2}}},  // the first empty cell ends the list
         {"Four", {}},
         {"", {{"swd", 1}}},
         {"After", {{"swd", 1}}}});
  // 33 classes are there without any row, and the four rows before the empty name add to them.
  // Four counts although it has no items.
  EXPECT_EQ(T.nNumTreasureClass, 33 + 4);
  EXPECT_EQ(Named("Zero")->nPicks, 1);
  // Only 0 is turned into 1. A negative pick count is kept as it is.
  EXPECT_EQ(Named("Negative")->nPicks, -4);
  EXPECT_EQ(Named("Three")->nEntries, 1);
  EXPECT_EQ(DataTablesGetTreasureClassByName("After"), nullptr);
}

TEST_F(TreasureTest, LaddersClimbToTheHighestRungTheLevelReaches) {
  Build({{"X", {{"swd", 1}}, 1, 5, 10}, {"Y", {{"swd", 1}}, 1, 5, 20}, {"Z", {{"swd", 1}}, 1, 5, 30},
         {"Other", {{"swd", 1}}, 1, 6, 40}});
  const u16 x = static_cast<u16>(Number(Named("X")));
  const u16 y = static_cast<u16>(Number(Named("Y")));
  struct Case {
    u16 index;
    i32 level;
    const char* result;
  };
  // From X at level 25 the climb passes Y, which needs 20, and stops before Z, which needs 30. It
  // never goes down: Y at level 5 stays Y. Other needs 40 but is in another group, so level 1000
  // still ends at Z.
  const Case cases[] = {{x, 25, "Y"}, {x, 35, "Z"}, {x, 5, "X"}, {y, 35, "Z"}, {x, 0, "X"}, {x, -3, "X"},
                        {x, 1000, "Z"}, {y, 5, "Y"}};
  for (const Case& c : cases)
    EXPECT_EQ(DataTablesGetTreasureClass(c.index, c.level), Named(c.result)) << c.index << " " << c.level;
  EXPECT_EQ(DataTablesGetTreasureClass(static_cast<u16>(T.nNumTreasureClass), 5), nullptr);
  // The table's groups come after the automatic ones, alike at every build.
  EXPECT_EQ(Named("X")->wGroup, 5 + 1);
  EXPECT_EQ(Named("Other")->wGroup, 6 + 1);
  DataTablesFreeTreasureClasses();
  // A second build must give the same group number. If the count of automatic groups carried over
  // from the first build, X would get a higher one.
  Build({{"X", {{"swd", 1}}, 1, 5, 10}});
  EXPECT_EQ(Named("X")->wGroup, 5 + 1);
}

TEST_F(TreasureTest, ChestClassesByDifficultyActAndLetter) {
  std::vector<Row> rows;
  const char* suffix[] = {"", " (N)", " (H)"};
  for (i32 d = 0; d < 3; ++d)
    for (i32 a = 1; a <= 5; ++a)
      for (const char* letter : {"A", "B", "C"}) {
        // Leaves out Act 3 (N) Chest B, so the slot for difficulty 1, act 2, letter 1 has to stay
        // null. The lookup counts acts from 0 while the names count from 1.
        if (d == 1 && a == 3 && letter[0] == 'B') continue;  // one missing
        std::string name = "Act " + std::to_string(a) + suffix[d] + " Chest " + letter;
        // Row keeps only a pointer and the string dies with this pass, so the name is duplicated.
        // The copies are freed after Build, which has no more use for them.
        rows.push_back({strdup(name.c_str()), {{"swd", 1}}});
      }
  Build(rows);
  for (const Row& r : rows) std::free(const_cast<char*>(r.name));
  // Arguments out of range are clamped: difficulty -1 becomes 0, act 9 becomes 4 and letter 7
  // becomes 2.
  EXPECT_EQ(DataTablesGetChestTreasureClass(-1, 9, 7), Named("Act 5 Chest C"));
  EXPECT_EQ(DataTablesGetChestTreasureClass(0, 0, 0), Named("Act 1 Chest A"));
  EXPECT_EQ(DataTablesGetChestTreasureClass(1, 1, 1), Named("Act 2 (N) Chest B"));
  EXPECT_EQ(DataTablesGetChestTreasureClass(5, 4, 2), Named("Act 5 (H) Chest C"));
  EXPECT_EQ(DataTablesGetChestTreasureClass(1, 2, 1), nullptr);
  i32 present = 0;
  for (const TreasureClass* c : T.apChestTreasureClass) present += c != nullptr;
  // 3 difficulties * 5 acts * 3 letters = 45, less the one left out.
  EXPECT_EQ(present, 44);
}

TEST_F(TreasureTest, TheLoaderReadsTheTableAndTooManyClassesAreFatal) {
  Text("treasureclassex", {"treasure class", "picks", "group", "level", "magic", "unique", "nodrop", "item1", "prob1"},
       {{"Gold", "0", "0", "0", "10", "40", "3", "swd,cu=2", "7"}});
  DataTablesLoadTreasureClasses(nullptr);
  // Found although the row says Gold: class names are looked up without regard to case.
  const TreasureClass* gold = Named("gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->nPicks, 1);
  EXPECT_EQ(gold->nNoDrop, 3);
  EXPECT_EQ(gold->anQuality[0], 10);
  // The magic column fills quality slot 0 and the unique column slot 3.
  EXPECT_EQ(gold->anQuality[3], 40);
  EXPECT_EQ(gold->pEntries[0].anMods[TC_MOD_CU], 2);
  EXPECT_EQ(gold->dwTotal, 7u);
  DataTablesFreeTreasureClasses();
  EXPECT_EQ(T.nNumTreasureClass, 0);
  // The classes were just freed, so the child process makes a new index before it creates classes
  // up to the limit. Nothing it allocates reaches this process.
  EXPECT_EXIT(
      {
        T.pTreasureClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
        for (i32 i = 0; i < MAX_TREASURE_CLASSES; ++i) TreasureClassCreate(std::to_string(i).c_str());
      },
      testing::ExitedWithCode(255), "65535 treasure classes or more");
}

TEST_F(MonGfxTreasureTest, MonItemPercentRows) {
  // Must stay ahead of the load: asking before the table exists ends the process, while a bad row
  // number in a loaded table only returns null.
  EXPECT_EXIT(DataTablesGetMonItemPercentRecord(0), testing::ExitedWithCode(255), "");  // not loaded
  Text("monitempercent", {"HeartPercent", "BodyPartPercent", "TreasureClassPercent", "ComponentPercent"},
       {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9", "10", "11", "12"}, {"13", "14", "15", "16"}});
  DataTablesLoadMonItemPercent(nullptr);
  ASSERT_EQ(DataTablesGetMonItemPercentTblDesc()->nPercent, 4);
  const MonItemPercentRecord* r = DataTablesGetMonItemPercentRecord(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nHeartPercent, 13);
  EXPECT_EQ(r->nComponentPercent, 16);
  // 4 is the first number past the four rows, and negative numbers are refused as well.
  for (i32 bad : {-1, -7, 4}) EXPECT_EQ(DataTablesGetMonItemPercentRecord(bad), nullptr) << bad;
}

}  // namespace
