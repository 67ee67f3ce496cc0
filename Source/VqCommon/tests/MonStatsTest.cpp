// Monster statistics and monster levels: the families and speeds derived
// after loading, the skill mode cells, the level-scaled statistics, the
// accessors, and the load's fatal checks; with the monster accessors and the
// world stand-ins they rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/AnimDataWriter.h"
#include "kit/ExcelTableWriter.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

// Death tests match the loader's log lines on standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

constexpr u16 kNone = 0xFFFF;

// Rows built in memory, as a twin would hold them, for the post-load steps.
class MonStatsRows : public testing::Test {
 protected:
  void TearDown() override { sgtDataTables = DataTables{}; }

  // n rows, each its own base with no next member, "Velocity" and "Run" 0.
  void Rows(i32 n) {
    m_rows.assign(static_cast<std::size_t>(n), MonStatsRecord{});
    for (i32 i = 0; i < n; ++i) {
      m_rows[i].wId = static_cast<u16>(i);
      m_rows[i].wBaseId = static_cast<u16>(i);
      m_rows[i].wNextInClass = kNone;
    }
    sgtDataTables.ptMonStats = m_rows.data();
    sgtDataTables.nNumMonStats = n;
  }
  MonStatsRecord& Row(i32 i) { return m_rows[static_cast<std::size_t>(i)]; }
  void Build(MonStatsAnimSpeedFn speed) {
    char why[160] = "";
    i32 bad = -2;
    ASSERT_TRUE(DataTablesBuildMonStats(speed, why, sizeof(why), &bad)) << why;
    EXPECT_EQ(bad, -1);
  }

  std::vector<MonStatsRecord> m_rows;
};

// Walk animations at 15 (class 3 at 300), run animations at 40.
u32 KitSpeeds(i32 classId, i32 mode) {
  if (mode == MONMODE_RUN) return 40;
  return classId == 3 ? 300 : 15;
}

TEST_F(MonStatsRows, FamiliesFollowNextInClassFromTheBase) {
  struct Case {
    const char* what;
    u16 base;
    u16 next;
    u8 size;
    u8 position;
  };
  // Rows 0-2: B -> C -> D -> D. Rows 3-4: a base after its member, the chain
  // ending in "none". Row 5: a base of "none" becomes the row itself; row 6 a
  // base beyond the table. Row 7 is no member of the chain of its base 8.
  const Case cases[] = {
      {"B", 0, 1, 3, 0},           {"C", 0, 2, 3, 1},          {"D", 0, 2, 3, 2},
      {"member first", 4, kNone, 2, 1}, {"base later", 4, 3, 2, 0},
      {"no base", kNone, kNone, 1, 0}, {"base beyond", 900, 6, 1, 0},
      {"not in its base's chain", 8, kNone, 1, 0}, {"its base", 8, 8, 1, 0},
  };
  Rows(static_cast<i32>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Row(static_cast<i32>(i)).wBaseId = cases[i].base;
    Row(static_cast<i32>(i)).wNextInClass = cases[i].next;
  }
  Build(KitSpeeds);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const i32 row = static_cast<i32>(i);
    EXPECT_EQ(Row(row).nFamilySize, c.size) << c.what;
    EXPECT_EQ(Row(row).nFamilyPosition, c.position) << c.what;
    i32 size = -1, position = -1;
    EXPECT_EQ(DataTablesGetMonStatsPair(row, &size, &position), c.position) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
  }
  EXPECT_EQ(Row(5).wBaseId, 5);  // repaired to itself
  EXPECT_EQ(Row(6).wBaseId, 6);
  EXPECT_EQ(Row(3).wBaseId, 4);  // a valid base stays
}

TEST_F(MonStatsRows, ANextInClassCycleEndsTheLoadWithTheRow) {
  Rows(4);
  Row(1).wBaseId = 1;
  Row(1).wNextInClass = 2;
  Row(2).wBaseId = 1;
  Row(2).wNextInClass = 1;
  char why[160] = "";
  i32 bad = -2;
  EXPECT_FALSE(DataTablesBuildMonStats(KitSpeeds, why, sizeof(why), &bad));
  EXPECT_EQ(bad, 1);
  EXPECT_NE(std::string(why).find("column NextInClass: its family walk from row 1 meets no end in 256 steps"),
            std::string::npos)
      << why;

  // 32767 rows are too many; the count alone decides.
  sgtDataTables.nNumMonStats = MAX_MONSTATS_ROWS;
  EXPECT_FALSE(DataTablesBuildMonStats(KitSpeeds, why, sizeof(why), &bad));
  EXPECT_EQ(bad, -1);
  EXPECT_STREQ(why, "it holds 32767 rows, fewer than 32767 are allowed");
}

TEST_F(MonStatsRows, WalkAndRunSpeedsScaleByTheBase) {
  struct Case {
    const char* what;
    i32 row;
    u16 base;
    i16 velocity;
    i16 run;
    u16 walk;
    u16 runSpeed;
  };
  // Base 0: velocity 6, run 9. Base 3 (walk 300): velocity 0. Base 5 stands
  // after its member 4. Rows 410 and 411 run at the run animation's 40.
  const Case cases[] = {
      {"base", 0, 0, 6, 9, 15, 7},  // run 7 from 15
      {"half velocity", 1, 0, 3, 3, 7, 2},         // 15 * 3 / 6; run 7 * 3 / 9
      {"faster", 2, 0, 12, 18, 30, 14},
      {"base velocity 0", 6, 3, 9, 9, 300, 150},  // unscaled
      {"base of velocity 0", 3, 3, 0, 0, 300, 150},
      {"base later", 4, 5, 8, 10, 30, 14},  // the base's walk 15 halved, * 10 / 5
      {"late base", 5, 5, 4, 5, 15, 7},
      {"negative velocity", 7, 0, -1, 9, 32767, 7},  // taken unsigned: capped
      {"row 410", 410, 410, 5, 9, 15, 40},
      {"row 411", 411, 410, 10, 18, 30, 80},
  };
  Rows(412);
  for (const Case& c : cases) {
    Row(c.row).wBaseId = c.base;
    Row(c.row).nVelocity = c.velocity;
    Row(c.row).nRun = c.run;
  }
  Build(KitSpeeds);
  for (const Case& c : cases) {
    EXPECT_EQ(Row(c.row).wWalkSpeed, c.walk) << c.what;
    EXPECT_EQ(Row(c.row).wRunSpeed, c.runSpeed) << c.what;
  }
  // A plain row below 410 halves its own walk speed; from 410 on the run
  // animation stands.
  EXPECT_EQ(Row(409).wRunSpeed, 7);
  EXPECT_EQ(Row(409).wWalkSpeed, 15);
}

u32 HugeSpeeds(i32, i32) { return 70000; }

TEST_F(MonStatsRows, SpeedsStopAt32767) {
  Rows(2);
  Build(HugeSpeeds);
  EXPECT_EQ(Row(0).wWalkSpeed, 32767);
  EXPECT_EQ(Row(0).wRunSpeed, 16383);
}

TEST_F(MonStatsRows, SkillModeCellsPlayAModeOrASequence) {
  DataTables& t = sgtDataTables;
  t.pMonModeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* mode : {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC", "S1", "S2", "S3", "S4", "DD", "KB", "SQ",
                           "RN"})
    ExcelIndexAddCode(t.pMonModeIndex, DataTablesMakeCode(mode));
  t.pMonSeqIndex = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* sequence : {"raise_seq", "spin_seq"}) ExcelIndexAddStr(t.pMonSeqIndex, sequence);
  struct Case {
    const char* text;
    u16 skill;
    u8 mode;
    u16 sequence;
  };
  const Case cases[] = {
      {"A1", 3, 4, kNone},           {"RN", 3, 15, kNone},
      {"rn", 3, 14, kNone},  // codes are whole values: a lower-case code names a sequence
      {"spin_seq", 3, 14, 1},        {"SQ", 3, 14, kNone},        // SQ plays a sequence, here none
      {"zz", 3, 14, kNone},          {"A1", kNone, 0, kNone},     // no skill: no mode
      {"", 3, 0, kNone},             {nullptr, 3, 0, kNone},      // empty cell, absent column
      {"raise_seq", 0, 14, 0},
  };
  for (const Case& c : cases) {
    MonStatsRecord r{};
    std::memset(r.nSkillMode, 9, sizeof(r.nSkillMode));
    r.wSkill[5] = c.skill;
    MonStatsSkillModeToken(c.text, &r, offsetof(MonStatsRecord, nSkillMode), 5, 0, 0);
    EXPECT_EQ(r.nSkillMode[5], c.mode) << (c.text ? c.text : "(absent)");
    EXPECT_EQ(r.wSkillSequence[5], c.sequence) << (c.text ? c.text : "(absent)");
    EXPECT_EQ(r.nSkillMode[4], 9);  // only its own slot
  }
  MonStatsRecord r{};
  const MonStatsRecord zero{};
  MonStatsSkillModeToken("A1", &r, 0, 8, 0, 0);  // no ninth skill
  EXPECT_EQ(std::memcmp(&r, &zero, sizeof(r)), 0);
  ExcelIndexFree(t.pMonModeIndex);
  ExcelIndexFree(t.pMonSeqIndex);
}

TEST_F(MonStatsRows, ModeColumnsMustFollowTheirSkills) {
  struct Case {
    const char* header;
    const char* why;  // null: accepted
  };
  const Case cases[] = {
      {"Id\tSkill1\tSk1mode\tSkill2\tSk2mode\r\nx\t\t\t\t\r\n", nullptr},
      {"Id\tSkill3\r\n", nullptr},  // no mode column at all
      {"Id\tsk2MODE\tSkill2\r\n", "column sk2MODE: it stands before Skill2, whose skill it reads"},
      {"Id\tSkill1\tSk1mode\tSk8mode", "column Sk8mode: it stands without Skill8, whose skill it reads"},
      {"Id\tSk1mode\nSkill1\r\n", "column Sk1mode: it stands without Skill1"},  // only the header row counts
  };
  for (const Case& c : cases) {
    char why[160] = "";
    bool ok = DataTablesCheckMonStatsHeader(c.header, static_cast<u32>(std::strlen(c.header)), why, sizeof(why));
    EXPECT_EQ(ok, c.why == nullptr) << c.header;
    if (c.why) {
      EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
    }
  }
}

class MonsterLevels : public MonStatsRows {
 protected:
  void SetUp() override {
    Rows(2);
    // Class 0 scales; class 1 has "noRatio".
    for (i32 d = 0; d < 3; ++d) {
      for (i32 c = 0; c < 2; ++c) {
        MonStatsRecord& m = Row(c);
        m.nMinHP[d] = static_cast<i16>(10 + d);
        m.nMaxHP[d] = static_cast<i16>(20 + d);
        m.nAC[d] = static_cast<i16>(30 + d);
        m.nExp[d] = static_cast<i16>(40 + d);
        m.nA1TH[d] = static_cast<i16>(100 + d);
        m.nA2TH[d] = static_cast<i16>(200 + d);
        m.nS1TH[d] = static_cast<i16>(300 + d);
        m.nA1MinD[d] = 50;
        m.nS1MaxD[d] = 60;
        m.nElMinD[1][d] = 70;
        m.nElMaxD[1][d] = 80;
        m.nElDur[1][d] = static_cast<i16>(90 + d);
      }
    }
    Row(1).dwFlags = 1u << MONSTATS_FLAG_NORATIO;
    // Level n: plain percentages 100 + 100 n + d, "L-" ones 50 + d.
    m_levels.assign(3, MonLvlRecord{});
    for (i32 n = 0; n < 3; ++n)
      for (i32 d = 0; d < 3; ++d)
        for (i32 (*set)[3] : {m_levels[n].nAC, m_levels[n].nTH, m_levels[n].nHP, m_levels[n].nDM, m_levels[n].nXP}) {
          set[0][d] = 100 + 100 * n + d;
          set[1][d] = 50 + d;
        }
    sgtDataTables.ptMonLvl = m_levels.data();
    sgtDataTables.nNumMonLvl = 3;
  }
  std::vector<MonLvlRecord> m_levels;
};

TEST_F(MonsterLevels, StatisticsScaleByTheLevelsPercentages) {
  struct Case {
    const char* what;
    i32 classId;
    BOOL lFlag;
    i32 difficulty;
    i32 level;
    u32 mask;
    std::vector<std::pair<i32, i32>> outputs;  // output number, value; the rest stay 0
  };
  const Case cases[] = {
      {"life at level 1", 0, 0, 0, 1, MONLVL_LIFE, {{0, 20}, {1, 40}}},
      {"noRatio: raw life at any level", 1, 0, 1, 2, MONLVL_LIFE, {{0, 11}, {1, 21}}},
      {"difficulty -1 reads normal", 0, 0, -1, 0, MONLVL_DEFENSE, {{2, 30}}},
      {"difficulty 7 reads hell", 0, 0, 7, 0, MONLVL_DEFENSE, {{2, 32 * 102 / 100}}},
      {"a level past the table: the last row", 0, 0, 0, 99, MONLVL_EXPERIENCE, {{4, 120}}},
      {"L- columns", 0, 1, 2, 1, MONLVL_EXPERIENCE, {{4, 42 * 52 / 100}}},
      {"0x8 | 0x20 keeps S1TH", 0, 0, 0, 0, MONLVL_ATTACK1 | MONLVL_SKILL1, {{3, 300}, {5, 50}, {10, 60}}},
      {"element 2, its duration unscaled", 0, 0, 1, 1, MONLVL_ELEMENT2, {{11, 70 * 201 / 100}, {12, 80 * 201 / 100}, {13, 91}}},
  };
  for (const Case& c : cases) {
    MonsterLevelStats out{};
    ASSERT_EQ(DataTablesCalcMonsterLevelStats(c.classId, c.lFlag, c.difficulty, c.level, c.mask, &out), 1) << c.what;
    i32 expected[14] = {};
    for (auto [k, v] : c.outputs) expected[k] = v;
    i32 got[14];
    std::memcpy(got, &out, sizeof(got));
    for (i32 k = 0; k < 14; ++k) EXPECT_EQ(got[k], expected[k]) << c.what << ", output " << k;
  }
  // No row for the class or the level: 0, nothing written.
  for (auto [classId, level] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}}) {
    MonsterLevelStats out{};
    out.nMaxHP = 77;
    EXPECT_EQ(DataTablesCalcMonsterLevelStats(classId, 0, 0, level, 0x1FF, &out), 0);
    EXPECT_EQ(out.nMaxHP, 77);
    EXPECT_EQ(out.nMinHP, 0);
  }
  sgtDataTables.nNumMonLvl = 0;
  MonsterLevelStats out{};
  EXPECT_EQ(DataTablesCalcMonsterLevelStats(0, 0, 0, 0, MONLVL_LIFE, &out), 0);
}

TEST_F(MonStatsRows, AccessorsAnswerOutsideTheTable) {
  Rows(3);
  DataTables& t = sgtDataTables;
  Row(1).dwFlags = 1u << MONSTATS_FLAG_DEMON | 1u << MONSTATS_FLAG_RANGEDTYPE;
  EXPECT_EQ(DataTablesGetMonStatsCount(), 3);
  for (i32 c : {-1, 3, 40000}) {
    EXPECT_EQ(DataTablesValidateMonStatsId(c), -1);
    EXPECT_EQ(DataTablesCheckMonStatsId(c), -1);
    EXPECT_EQ(DataTablesGetMonStatsRecord(c), nullptr);
    i32 size = 5, position = 5;
    EXPECT_EQ(DataTablesGetMonStatsPair(c, &size, &position), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(DataTablesMonStatsHasFlag(c, MONSTATS_FLAG_DEMON), 0u);
    DataTablesSetMonStatsVelocity(c, 5);  // changes nothing
  }
  EXPECT_EQ(DataTablesGetMonStatsPair(2, nullptr, nullptr), 0);
  EXPECT_EQ(DataTablesValidateMonStatsId(2), 2);
  EXPECT_NE(DataTablesMonStatsHasFlag(1, MONSTATS_FLAG_DEMON), 0u);
  EXPECT_NE(DataTablesMonStatsHasFlag(1, MONSTATS_FLAG_RANGEDTYPE), 0u);
  EXPECT_EQ(DataTablesMonStatsHasFlag(1, MONSTATS_FLAG_FLYING), 0u);
  EXPECT_EQ(DataTablesMonStatsHasFlag(1, 32), 0u);  // beyond the flags: the code follows
  DataTablesSetMonStatsVelocity(2, 0x12345);
  EXPECT_EQ(Row(2).nVelocity, 0x2345);

  // The rows of the other monster tables that a class names.
  MonStats2Record stats2[3] = {};
  MonSoundsRecord sounds[2] = {};
  t.ptMonStats2 = stats2;
  t.nNumMonStats2 = 3;
  t.ptMonSounds = sounds;
  t.nNumMonSounds = 2;
  Row(0).wMonStatsEx = 2;
  Row(0).wMonSound = 1;
  Row(1).wMonStatsEx = 3;
  Row(1).wMonSound = 2;
  Row(2).wMonStatsEx = kNone;
  Row(2).wMonSound = kNone;
  EXPECT_EQ(DataTablesGetMonStats2Record(0), &stats2[2]);
  EXPECT_EQ(DataTablesGetMonSoundsRecordForClass(0), &sounds[1]);
  for (i32 c : {1, 2, 3, -1}) {
    EXPECT_EQ(DataTablesGetMonStats2Record(c), nullptr) << c;
    EXPECT_EQ(DataTablesGetMonSoundsRecordForClass(c), nullptr) << c;
  }
  t.ptMonSounds = nullptr;
  EXPECT_EQ(DataTablesGetMonSoundsRecordForClass(0), nullptr);

  t.ptMonStats = nullptr;
  EXPECT_EXIT(DataTablesSetMonStatsVelocity(0, 1), testing::ExitedWithCode(255), "");  // not loaded
}

TEST_F(MonStatsRows, MonsterFamiliesAndTheWorldStandIns) {
  Rows(3);
  Row(1).wBaseId = 0;
  Unit monster{};
  monster.eType = UNIT_MONSTER;
  struct Case {
    u32 type;
    i32 classId;
    i32 base;
  };
  const Case cases[] = {{UNIT_MONSTER, 1, 0}, {UNIT_MONSTER, 2, 2}, {UNIT_MONSTER, 7, 7}, {UNIT_MONSTER, -3, -3},
                        {UNIT_PLAYER, 1, -1}, {UNIT_OBJECT, 1, -1}};
  for (const Case& c : cases) {
    monster.eType = c.type;
    monster.dwClassId = c.classId;
    EXPECT_EQ(MonsterGetBaseId(&monster), c.base) << c.type << " " << c.classId;
  }
  EXPECT_EQ(MonsterGetBaseId(nullptr), -1);
  EXPECT_EQ(UnitGetRoom(&monster), nullptr);
  EXPECT_EQ(DungeonGetLevelId(UnitGetRoom(&monster)), 0);
  struct Act {
    i32 level;
    i32 act;
  };
  for (const Act& a : {Act{1, 0}, Act{39, 0}, Act{40, 1}, Act{74, 1}, Act{75, 2}, Act{103, 3}, Act{108, 3},
                       Act{109, 4}, Act{1023, 4}, Act{1024, 0}, Act{0, 0}})
    EXPECT_EQ(DungeonGetActFromLevelId(a.level), a.act) << a.level;
}

// Texts compiled in a fresh working folder, as DataTablesLoadAll compiles them.
class MonStatsLoad : public testing::Test, protected vqtest::TableFolder {
 protected:
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    StringTableForgetLanguage();
    Strings("string.tbl", "0\t\t\n1\tstrOk\tOK\n500\tstrMissing\tmissing\n");
    Strings("patchstring.tbl", "0\t\t\n500\tstrMissing2\tmissing\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    i32 n = 0;
    const CodeListInfo* lists = DataTablesGetCodeLists(&n);
    for (i32 i = 0; i < n; ++i) Text(lists[i].file, {lists[i].column}, {{"aa"}});
    std::vector<std::vector<std::string>> modes;
    for (const char* m : {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC", "S1", "S2", "S3", "S4", "DD", "KB", "SQ",
                          "RN"})
      modes.push_back({m, m, m});
    Text("monmode", {"code", "name", "token"}, modes);
    for (const char* tokens : {"plrtype", "plrmode", "objtype", "objmode", "composit", "armtype"})
      Text(tokens, {"name", "token"}, {{"first", "T1"}});
    Text("monseq", {"sequence", "mode"}, {{"raise_seq", "SC"}, {"raise_seq", "SC"}});
    Text("monlvl", {"HP", "L-HP(H)"}, {{"0", "0"}, {"150", "250"}});
    // The walk and run of the class "FL"; every other animation takes the
    // default entry's speed, 256.
    std::vector<u8> anim;
    std::string why;
    ASSERT_TRUE(vqdata::BuildAnimData({{"FLWLhth", 8, 40, {}, {}}, {"FLRNhth", 6, 90, {}, {}}}, &anim, &why)) << why;
    Write("DATA/GLOBAL/AnimData.vq", std::string(anim.begin(), anim.end()));
    DataTablesSetBinOnly(0);
    DataTablesLoadCodeLists(nullptr);
    DataTablesLoadTokens(nullptr);
    DataTablesLoadAnimDataStep(nullptr);
    DataTablesLoadMonSeq(nullptr);
  }
  void TearDown() override {
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }

  vqtest::TempRoot m_root;
  std::string m_old;
};

TEST_F(MonStatsLoad, TheTextCompilesAndTheTwinLoadsAlike) {
  // Names link forward and back; the family's base stands last.
  Text("monstats", {"Id", "BaseId", "NextInClass", "NameStr", "noRatio", "Velocity", "Run", "Skill1", "Sk1mode",
                    "Skill2", "Sk2mode", "Code", "minion1"},
       {{"bat", "fly", "bat", "strOk", "1", "2", "4", "", "A1", "", "raise_seq", "BT", "fly"},
        {"fly", "fly", "bat", "", "", "4", "0", "", "", "", "", "FL", "nosuch"}});
  DataTablesLoadMonLvl(nullptr);
  DataTablesLoadMonStats(nullptr);
  DataTables& t = sgtDataTables;
  ASSERT_EQ(t.nNumMonStats, 2);
  ASSERT_EQ(t.nNumMonLvl, 2);
  EXPECT_EQ(t.ptMonLvl[1].nHP[0][0], 150);
  EXPECT_EQ(t.ptMonLvl[1].nHP[1][2], 250);
  auto check = [&t]() {
    const MonStatsRecord& bat = t.ptMonStats[0];
    EXPECT_EQ(bat.wBaseId, 1);
    EXPECT_EQ(bat.wNameStr, 1);
    EXPECT_EQ(t.ptMonStats[1].wNameStr, DATATBLS_NO_TEXT);
    EXPECT_EQ(bat.dwCode, ExcelMakeCode('B', 'T'));
    EXPECT_EQ(bat.wMinion[0], 1);
    EXPECT_EQ(t.ptMonStats[1].wMinion[0], kNone);
    EXPECT_EQ(bat.nFamilySize, 2);
    EXPECT_EQ(bat.nFamilyPosition, 1);
    // The base's walk animation at 40, scaled by 2 / 4; its run is its walk
    // halved, unscaled by a base of Run 0.
    EXPECT_EQ(bat.wWalkSpeed, 20);
    EXPECT_EQ(bat.wRunSpeed, 20);
    EXPECT_EQ(t.ptMonStats[1].wWalkSpeed, 40);
    EXPECT_NE(DataTablesMonStatsHasFlag(0, MONSTATS_FLAG_NORATIO), 0u);
    // No skills are loaded: their names are unknown, and the modes stay 0.
    EXPECT_EQ(bat.wSkill[0], kNone);
    EXPECT_EQ(bat.nSkillMode[1], 0);
    EXPECT_EQ(bat.wSkillSequence[1], kNone);
  };
  check();
  EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pMonStatsIndex, "FLY", 0), 1);
  // Linked tables that are not built gave the compile an empty index only.
  EXPECT_EQ(t.pMonStats2Index, nullptr);
  EXPECT_EQ(t.pTreasureClassIndex, nullptr);
  DataTablesFreeMonStats();
  DataTablesSetBinOnly(1);
  DataTablesLoadMonStats(nullptr);
  check();
  EXPECT_EQ(ExcelIndexGetIndexFromStr(t.pMonStatsIndex, "FLY", 0), 1);  // named from the text beside the twin
  EXPECT_EQ(t.pMonStatsIndex->nCount, 2);
}

TEST_F(MonStatsLoad, SkillModesReadTheirRowsSkill) {
  // A skill index as the skills table leaves it.
  DataTables& t = sgtDataTables;
  t.pSkillsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddStr(t.pSkillsIndex, "Attack");
  ExcelIndexAddStr(t.pSkillsIndex, "Raise");
  Text("monstats", {"Id", "Skill1", "Sk1mode", "Skill2", "Sk2mode", "Skill3", "Sk3mode"},
       {{"skel", "Attack", "A1", "Raise", "raise_seq", "", "S1"}});
  DataTablesLoadMonStats(nullptr);
  const MonStatsRecord& r = t.ptMonStats[0];
  EXPECT_EQ(r.wSkill[0], 0);
  EXPECT_EQ(r.nSkillMode[0], 4);
  EXPECT_EQ(r.wSkillSequence[0], kNone);
  EXPECT_EQ(r.wSkill[1], 1);
  EXPECT_EQ(r.nSkillMode[1], 14);
  EXPECT_EQ(r.wSkillSequence[1], 0);
  EXPECT_EQ(r.nSkillMode[2], 0);  // no skill
  EXPECT_EQ(r.wSkillSequence[7], kNone);  // an absent column
}

TEST_F(MonStatsLoad, FaultsOfTheTextEndTheLoad) {
  struct Case {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    const char* log;
  };
  const Case cases[] = {
      {{"Id", "BaseId", "NextInClass"},
       {{"a", "a", "b"}, {"b", "a", "c"}, {"c", "a", "b"}},
       "Data table monstats, row 0: column NextInClass: its family walk from row 0 meets no end in 256 steps"},
      {{"Id", "Sk1mode", "Skill1"},
       {{"a", "A1", ""}},
       "Data table monstats: column Sk1mode: it stands before Skill1, whose skill it reads"},
  };
  for (const Case& c : cases) {
    Text("monstats", c.header, c.rows);
    EXPECT_EXIT(DataTablesLoadMonStats(nullptr), testing::ExitedWithCode(255), c.log);
  }
}

}  // namespace
