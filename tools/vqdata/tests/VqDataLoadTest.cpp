// "vqdata load" over the sample data: compiling the texts into twins, loading
// from the twins alone, and the loader's fatal checks as exit status 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqTest.h"
#include "kit/AnimDataWriter.h"
#include "kit/ExcelTableWriter.h"

namespace {

namespace fs = std::filesystem;

// Runs vqdata with persistent state of its own, so that settings of the
// user's (an install folder of a game run, say) never reach the test.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  static vqtest::TempDir root;
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VQ_LOG_TO_STDERR=1", "VHARUNE2_ROOT=" + root.Path()});
}

void Make(const std::string& out, const std::string& data = "") {
  std::vector<std::string> args = {"make", out};
  if (!data.empty()) args.push_back("--data=" + data);
  vqtest::RunResult r = Vqdata(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::string Excel(const std::string& dir) { return dir + "/DATA/GLOBAL/EXCEL"; }

// The twins of a folder by name.
std::map<std::string, std::string> Twins(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(Excel(dir)))
    if (e.path().extension() == ".bin") out[e.path().filename().string()] = vqtest::ReadText(e.path().string());
  return out;
}

std::string BeforeCompileOnly(const std::string& dump) { return dump.substr(0, dump.find("[compile-only]")); }

// The sample sources without the text tables.
void SourcesWithoutTexts(const std::string& to) {
  fs::path data = fs::path(vqtest::SourceDir()) / "data";
  for (const char* folder : {"strings", "font", "files"})
    fs::copy(data / folder, fs::path(to) / folder, fs::copy_options::recursive);
}

TEST(VqdataLoad, TwinsFromTheTextsLoadWithoutThem) {
  vqtest::TempDir s, bare, sources;
  Make(s.Path());
  vqtest::RunResult a = Vqdata({"load", s.Path(), "--txt", "--dump", s / "a.txt"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  std::string dumpA = vqtest::ReadText(s / "a.txt");

  // Archives that hold no text table, beside the twins of the first run.
  SourcesWithoutTexts(sources.Path());
  Make(bare.Path(), sources.Path());
  fs::copy(s / "DATA", bare / "DATA", fs::copy_options::recursive);
  // The animation data is no twin: it comes beside them, made from the tables.
  {
    std::vector<vqdata::AnimDataEntry> entries;
    std::vector<u8> anim;
    std::string why;
    ASSERT_TRUE(vqdata::KitAnimDataEntries(fs::path(vqtest::SourceDir()) / "data", &entries, &why)) << why;
    ASSERT_TRUE(vqdata::BuildAnimData(entries, &anim, &why)) << why;
    vqtest::WriteText(bare / "DATA/GLOBAL/AnimData.vq", std::string(anim.begin(), anim.end()));
  }
  vqtest::RunResult b = Vqdata({"load", bare.Path(), "--dump", bare / "b.txt", "--twice"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::string dumpB = vqtest::ReadText(bare / "b.txt");

  EXPECT_EQ(BeforeCompileOnly(dumpA), BeforeCompileOnly(dumpB));
  EXPECT_NE(dumpA.find("table difficultylevels rows 3 record 88"), std::string::npos) << dumpA;
  EXPECT_NE(dumpA.find("table pettype rows 12 record 224"), std::string::npos);
  for (const char* head : {"table levels rows 137 record 544", "table leveldefs rows 137 record 156",
                           "table lvltypes rows 36 record 1928", "table lvlprest rows 1285 record 432",
                           "table lvlwarp rows 2 record 48", "table lvlmaze rows 23 record 28",
                           "table lvlsub rows 8 record 348", "portal levels 2: 40 75",
                           "lvlsub types 13: 3 4 5 6 0 2 0 0 0 0 0 0 7"})
    EXPECT_NE(dumpA.find(head), std::string::npos) << head;
  // The code lists and indexes that only a compile builds.
  EXPECT_NE(dumpA.find("table playerclass rows 7"), std::string::npos);
  EXPECT_NE(dumpA.find("index compcode count 28"), std::string::npos);
  EXPECT_NE(dumpB.find("index compcode count 0"), std::string::npos);
  EXPECT_NE(dumpB.find("table playerclass none"), std::string::npos);

  // Without the texts there is nothing to compile from.
  vqtest::RunResult c = Vqdata({"load", bare.Path(), "--txt"});
  EXPECT_EQ(c.exitCode, 255);
  EXPECT_NE(c.err.find("its text DATA\\GLOBAL\\EXCEL\\compcode.txt cannot be read"), std::string::npos) << c.err;
}

TEST(VqdataLoad, CompilingTwiceGivesTheSameTwins) {
  vqtest::TempDir s;
  Make(s.Path());
  ASSERT_EQ(Vqdata({"load", s.Path(), "--txt"}).exitCode, 0);
  std::map<std::string, std::string> first = Twins(s.Path());
  // compcode, 15 further code lists (plrmode and monmode rewritten as token
  // tables), every table (sounds and monstats among them) and the four
  // formula codes
  EXPECT_EQ(first.size(), 90u);
  for (const char* twin : {"compcode.bin", "sounds.bin", "itemtypes.bin", "overlay.bin", "chartemplate.bin",
                           "monstats.bin", "skillscode.bin", "skilldesccode.bin", "misscode.bin", "monseq.bin",
                           "monlvl.bin", "montype.bin", "superuniques.bin", "uniqueappellation.bin", "hireling.bin",
                           "npc.bin"})
    EXPECT_EQ(first.count(twin), 1u) << twin;
  ASSERT_EQ(Vqdata({"load", s.Path(), "--txt", "--twice"}).exitCode, 0);
  EXPECT_EQ(Twins(s.Path()), first);
}

TEST(VqdataLoad, TwinFaultsEndTheLoadWithTheirReason) {
  vqtest::TempDir bare, sources;
  SourcesWithoutTexts(sources.Path());
  Make(bare.Path(), sources.Path());
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> damage;
    bool compile;
    const char* log;
  };
  const Case cases[] = {
      {"deleted twin",
       [&bare](const std::string& d) {
         // Archives that hold no twins, so that none stands in for the loose one.
         fs::copy_file(bare / "vqdata.yaq", d + "/vqdata.yaq", fs::copy_options::overwrite_existing);
         fs::remove(Excel(d) + "/pettype.bin");
       },
       false, "Data table pettype: its twin DATA\\GLOBAL\\EXCEL\\pettype.bin cannot be read"},
      {"twin cut short",
       [](const std::string& d) {
         std::string path = Excel(d) + "/difficultylevels.bin";
         std::string bytes = vqtest::ReadText(path);
         vqtest::WriteText(path, bytes.substr(0, bytes.size() - 10));
       },
       false, "the twin holds 258 bytes, but 3 rows of 88 bytes need 268"},
      {"bytes appended to a twin",
       [](const std::string& d) {
         std::string path = Excel(d) + "/difficultylevels.bin";
         vqtest::WriteText(path, vqtest::ReadText(path) + "x");
       },
       false, "Data table difficultylevels: DATA\\GLOBAL\\EXCEL\\difficultylevels.bin: the twin holds 269 bytes"},
      {"row count lowered",
       [](const std::string& d) {
         std::string path = Excel(d) + "/pettype.bin";
         std::string bytes = vqtest::ReadText(path);
         bytes[0] = static_cast<char>(bytes[0] - 1);
         vqtest::WriteText(path, bytes);
       },
       false, "pettype.bin: the twin holds 2692 bytes, but 11 rows of 224 bytes need 2468"},
      {"unwritable twin folder",
       [](const std::string& d) {
         fs::remove_all(d + "/DATA/GLOBAL");
         vqtest::WriteText(d + "/DATA/GLOBAL", "a file where the folder belongs");
       },
       true, "cannot write the twin DATA\\GLOBAL\\EXCEL\\compcode.bin"},
  };
  vqtest::TempDir s;
  Make(s.Path());
  ASSERT_EQ(Vqdata({"load", s.Path(), "--txt"}).exitCode, 0);
  for (const Case& c : cases) {
    vqtest::TempDir dir;
    fs::copy(s.Path(), dir.Path(), fs::copy_options::recursive);
    c.damage(dir.Path());
    std::vector<std::string> args = {"load", dir.Path()};
    if (c.compile) args.push_back("--txt");
    vqtest::RunResult r = Vqdata(args);
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.exitCode, 255) << c.what;
    EXPECT_NE(r.err.find(c.log), std::string::npos) << c.what << ":\n" << r.err;
  }
}

TEST(VqdataLoad, MadeArchivesHoldTheTwinsAStartReads) {
  vqtest::TempDir s, t;
  Make(s.Path());
  vqtest::RunResult a = Vqdata({"load", s.Path(), "--txt", "--dump", s / "a.txt"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  vqtest::RunResult b = Vqdata({"load", s.Path(), "--dump", s / "b.txt"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // Straight from the archives: make leaves no loose twin behind.
  Make(t.Path());
  EXPECT_FALSE(fs::exists(t / "DATA"));
  vqtest::RunResult c = Vqdata({"load", t.Path(), "--dump", t / "c.txt", "--twice"});
  ASSERT_EQ(c.exitCode, 0) << c.err;
  EXPECT_FALSE(fs::exists(t / "DATA"));
  std::string dumpA = vqtest::ReadText(s / "a.txt"), dumpC = vqtest::ReadText(t / "c.txt");
  EXPECT_EQ(dumpC, vqtest::ReadText(s / "b.txt"));
  EXPECT_EQ(BeforeCompileOnly(dumpA), BeforeCompileOnly(dumpC));
  EXPECT_NE(dumpC.find("\nfield expfield.vq size 256 x 256 centre 128 128 crc "), std::string::npos) << dumpC;
  EXPECT_NE(dumpC.find("\ntable cubemain rows 19 record 328 crc "), std::string::npos);
}

// The twins go in four shares, tests of their own, so the loads spread over
// the cores.
constexpr std::size_t kTwinShares = 4;

class VqdataLoadCutTwins : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VqdataLoadCutTwins, EveryTwinCutToHalfEndsTheLoad) {
  vqtest::TempDir s;
  Make(s.Path());
  ASSERT_EQ(Vqdata({"load", s.Path(), "--txt"}).exitCode, 0);
  std::map<std::string, std::string> twins = Twins(s.Path());
  ASSERT_FALSE(twins.empty());
  // The field beside them, loose as well.
  twins["../expfield.vq"] = "";
  // Read only when compiling: lists of codes and names for the compile's lookups.
  const std::set<std::string> compileOnly = {"bodylocs.bin", "colors.bin",   "elemtypes.bin", "events.bin",
                                             "hiredesc.bin", "hitclass.bin", "misscalc.bin",  "monai.bin",
                                             "monplace.bin", "playerclass.bin", "skillcalc.bin",
                                             "sounds.bin",   "storepage.bin"};
  std::size_t index = 0;
  for (const auto& [name, bytes] : twins) {
    if (index++ % kTwinShares != GetParam()) continue;
    // Formula code is raw bytes with no size of its own to check.
    if (name.find("code.bin") != std::string::npos) continue;
    vqtest::TempDir dir;
    fs::copy(s.Path(), dir.Path(), fs::copy_options::recursive);
    std::string path = Excel(dir.Path()) + "/" + name;
    std::string whole = bytes;
    if (whole.empty()) {
      // The field holds the whole 256 x 256 cells.
      whole.assign(10 + 256 * 256, '\0');
    }
    vqtest::WriteText(path, whole.substr(0, whole.size() / 2));
    vqtest::RunResult r = Vqdata({"load", dir.Path()});
    EXPECT_EQ(r.signal, 0) << name;
    if (compileOnly.count(name)) {
      EXPECT_EQ(r.exitCode, 0) << name << ":\n" << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, 255) << name << ":\n" << r.err;
    std::string stem = name.substr(name.rfind('/') + 1);
    EXPECT_NE(r.err.find(stem), std::string::npos) << name << ":\n" << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(VqdataLoad, VqdataLoadCutTwins, ::testing::Range<std::size_t>(0, kTwinShares));

TEST(VqdataLoad, DifficultyLevelsNeedThreeRows) {
  vqtest::TempDir s;
  Make(s.Path());
  for (int rows : {2, 3, 4}) {
    // A loose text stands in for the archived one.
    vqdata::ExcelTableSource table;
    table.header = {"ResistPenalty", "GambleUltra"};
    for (int r = 0; r < rows; ++r) table.rows.push_back({std::to_string(-r), std::to_string(r)});
    fs::create_directories(Excel(s.Path()));
    vqtest::WriteText(Excel(s.Path()) + "/difficultylevels.txt", vqdata::BuildExcelTable(table));
    vqtest::RunResult r = Vqdata({"load", s.Path(), "--txt", "--dump", s / "d.txt"});
    if (rows == 3) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(vqtest::ReadText(s / "d.txt").find("  2 -2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(r.exitCode, 255) << rows;
      EXPECT_NE(r.err.find("it holds " + std::to_string(rows) + " rows, exactly 3 are needed"), std::string::npos)
          << r.err;
    }
  }
}

TEST(VqdataLoad, TheSampleTablesLoadAlikeFromTextsAndTwins) {
  vqtest::TempDir s;
  Make(s.Path());
  vqtest::RunResult a = Vqdata({"load", s.Path(), "--txt", "--dump", s / "a.txt"});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // The kit's key columns name every row once.
  EXPECT_EQ(a.err.find("repeats an earlier row"), std::string::npos) << a.err;
  vqtest::RunResult b = Vqdata({"load", s.Path(), "--dump", s / "b.txt"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::string dumpA = vqtest::ReadText(s / "a.txt"), dumpB = vqtest::ReadText(s / "b.txt");
  EXPECT_EQ(BeforeCompileOnly(dumpA), BeforeCompileOnly(dumpB));
  const char* heads[] = {
      "table itemtypes rows 90 record 228 ", "table itemstatcost rows 367 record 324 ",
      "table properties rows 244 record 46 ", "table states rows 209 record 60 ",
      "table skills rows 1205 record 572 ",    "table skilldesc rows 66 record 288 ",
      "table missiles rows 1189 record 420 ",   "table overlay rows 1184 record 132 ",
      "table arena rows 1 record 28 ",         "table chartemplate rows 5 record 240 ",
      "table monsounds rows 5 record 148 ",    "table monseq rows 13 record 6 ",
      "code misscode size ",                   "code skillscode size ",
      "code skilldesccode size ",
      "table plrtype rows 7 record 52 ",       "table plrmode rows 20 record 52 ",
      "table monmode rows 16 record 52 ",      "table objtype rows 546 record 52 ",
      "table objmode rows 8 record 52 ",       "table composit rows 16 record 52 ",
      "table armtype rows 3 record 52 ",
      "table weapons rows 22 record 424 ",     "table armor rows 12 record 424 ",
      "table misc rows 232 record 424 ",       "code itemscode size ",
      "table books rows 2 record 32 ",         "table magicsuffix rows 2 record 144 ",
      "table magicprefix rows 4 record 144 ",  "table automagic rows 1 record 144 ",
      "table raresuffix rows 2 record 72 ",    "table rareprefix rows 2 record 72 ",
      "table uniqueitems rows 7 record 332 ",  "table qualityitems rows 3 record 112 ",
      "table lowqualityitems rows 4 record 34 ", "table itemratio rows 8 record 68 ",
      "table sets rows 7 record 296 ",         "table setitems rows 25 record 440 ",
      "table gems rows 2 record 192 ",         "table runes rows 4 record 288 ",
      "table monlvl rows 111 record 120 ",     "table monstats rows 965 record 424 ",
      "table monstats2 rows 21 record 308 ",   "table monitempercent rows 4 record 4 ",
      "table montype rows 8 record 12 ",       "table monprop rows 4 record 312 ",
      "table monumod rows 44 record 32 ",       "table monequip rows 8 record 28 ",
      "table superuniques rows 66 record 52 ", "table monpreset rows 12 record 4 ",
      "table uniquetitle rows 2 record 2 ",    "table uniqueprefix rows 3 record 2 ",
      "table uniquesuffix rows 2 record 2 ",   "table uniqueappellation rows 2 record 2 ",
      "table hireling rows 33 record 280 ",    "table npc rows 6 record 76 ",
      "table charstats rows 7 record 196 ",    "table experience rows 101 record 32 ",
      "table objects rows 582 record 448 ",    "table objgroup rows 6 record 52 ",
      "table shrines rows 19 record 184 ",      "table inventory rows 32 record 240 ",
      "table belts rows 14 record 264 ",
  };
  for (const char* head : heads) EXPECT_NE(BeforeCompileOnly(dumpB).find(head), std::string::npos) << head;
  // The monster types: wolfkin -> beast -> creature, and fallen with three
  // equivalences; the fixed super unique numbers, the presets by act, the
  // hirelings' first rows and name ranges, all rebuilt from the twins.
  EXPECT_NE(dumpB.find("isa montype words 1\n  0:\n  1: 1\n  2: 1 2\n  3: 1 2 3\n  4: 1 4\n  5: 1 5\n"
                       "  6: 1 2 4 5 6\n  7: 7\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("superunique hcidx: 0 1 2 3 4 5 "), std::string::npos);
  EXPECT_NE(dumpB.find("monpreset act 1 first 3 count 2:"), std::string::npos);
  EXPECT_NE(dumpB.find("monpreset act 4 first 9 count 3:"), std::string::npos);
  EXPECT_NE(dumpB.find("unique names uniquetitle 2 uniqueprefix 3 uniquesuffix 2 uniqueappellation 2\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("hireling first rows 0: 0:0 1:3 2:5 3:14\nhireling first rows 1: 0:6 1:8 2:11 3:12 4:13 5:16\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("hireling names 33: {7700 7711} "), std::string::npos);
  // The item, unique and set indexes are rebuilt from the twin's records.
  EXPECT_NE(BeforeCompileOnly(dumpB).find("rebuilt indexes\nindex itemtypes count 90\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index items count 266\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index uniqueitems count 7\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index setitems count 25\n"), std::string::npos);
  // The treasure classes are built at every load: 64 automatic ones after
  // class 0, then the table's; the chest classes are its last 45.
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index treasureclass count 120\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("treasure classes 120 auto groups 2\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("chest treasure classes: 74 75 76 "), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("\nanimdata size "), std::string::npos);
  // Name keys take their names from the text beside the twin.
  EXPECT_NE(dumpB.find("index skills count 1205\n"), std::string::npos);
  EXPECT_NE(dumpA.find("index skills count 1205\n"), std::string::npos);
  EXPECT_NE(dumpB.find("monseq sequences 3: {0 3 3} {3 2 2} {5 8 8}\n"), std::string::npos);
  EXPECT_NE(dumpB.find("gamble 16:"), std::string::npos);
  // The monster types: wolfkin -> beast -> creature, and fallen with three
  // equivalences; the fixed super unique numbers, the presets by act, the
  // hirelings' first rows and name ranges, all rebuilt from the twins.
  EXPECT_NE(dumpB.find("isa montype words 1\n  0:\n  1: 1\n  2: 1 2\n  3: 1 2 3\n  4: 1 4\n  5: 1 5\n"
                       "  6: 1 2 4 5 6\n  7: 7\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("superunique hcidx: 0 1 2 3 4 5 "), std::string::npos);
  EXPECT_NE(dumpB.find("monpreset act 1 first 3 count 2:"), std::string::npos);
  EXPECT_NE(dumpB.find("monpreset act 4 first 9 count 3:"), std::string::npos);
  // Presets name monsters (their rows), super uniques (after the 965
  // monsters) and placement names (after the 66 super uniques).
  EXPECT_NE(dumpB.find("monpreset act 1 first 3 count 2: {1 1 1} {2 1 966}\n"), std::string::npos);
  EXPECT_NE(dumpB.find("monpreset act 3 first 8 count 1: {0 3 1034}\n"), std::string::npos);
  // Equipment of unknown monsters, unknown items and empty items.
  EXPECT_NE(dumpB.find("monequip places 8: {0 4 5 0} {0 4 5 1} {2 1 0 0} {1 0 0 0} {3 10 1 0} {4 0 0 0} "
                       "{65535 4 0 0} {963 4 0 0}\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("unique names uniquetitle 2 uniqueprefix 3 uniquesuffix 2 uniqueappellation 2\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("hireling first rows 0: 0:0 1:3 2:5 3:14\nhireling first rows 1: 0:6 1:8 2:11 3:12 4:13 5:16\n"),
            std::string::npos);
  EXPECT_NE(dumpB.find("hireling names 33: {7700 7711} "), std::string::npos);
  // Families and speeds: skeleton's family of three, wolf before its base,
  // family 170 of four under a base of velocity 0, row 410 at its run speed;
  // the first equipment rows of skeleton and wolf, none for the others.
  for (const char* row : {"\n  0 0 3 0 256 128 0\n  1 9 2 1 512 256 3\n", "\n  7 0 3 1 128 42 -1\n",
                          "\n  173 170 4 3 256 128 -1\n", "\n  411 410 2 1 512 512 -1\n"})
    EXPECT_NE(dumpB.find(row), std::string::npos) << row;
  EXPECT_NE(dumpA.find("index monstats count 965\n"), std::string::npos);
  EXPECT_EQ(Vqdata({"load", s.Path(), "--twice"}).exitCode, 0);
  EXPECT_EQ(Vqdata({"load", s.Path(), "--txt", "--twice"}).exitCode, 0);

  // Derived fields are built at every load, never stored in the twins.
  struct Derived {
    const char* twin;
    u32 record;
    std::vector<std::pair<u32, u32>> ranges;  // offset, bytes
    u32 flagOffset;                            // a 32-bit field whose derived bits are flagMask
    u32 flagMask;
  };
  const Derived derived[] = {
      {"itemstatcost.bin", 324, {{81, 3}, {94, 224}}, 4, 0x1E0},
      {"pettype.bin", 224, {{188, 34}}, 0, 0},
      {"gamble.bin", 12, {{4, 8}}, 0, 0},
      {"magicsuffix.bin", 144, {{32, 2}}, 0, 0},
      {"automagic.bin", 144, {{32, 2}}, 0, 0},
      {"rareprefix.bin", 72, {{12, 2}}, 0, 0},
      {"uniqueitems.bin", 332, {{0, 2}, {34, 2}}, 0, 0},
      {"qualityitems.bin", 112, {{108, 4}}, 0, 0},
      {"lowqualityitems.bin", 34, {{32, 2}}, 0, 0},
      {"sets.bin", 296, {{12, 4}, {272, 24}}, 0, 0},
      {"runes.bin", 288, {{130, 2}}, 0, 0},
      {"setitems.bin", 440, {{0, 2}, {34, 4}, {46, 2}}, 0, 0},
      {"monstats.bin", 424, {{42, 2}, {54, 4}, {74, 2}}, 0, 0},  // FirstEquip, speeds, family
      // The hirelings' name ids, and the bytes no column fills.
      {"hireling.bin", 280, {{2, 2}, {275, 5}}, 0, 0},
      {"monprop.bin", 312, {{310, 2}}, 0, 0},
      {"monumod.bin", 32, {{2, 2}, {26, 2}}, 0, 0},
      {"monequip.bin", 28, {{5, 3}, {26, 2}}, 0, 0},
      {"superuniques.bin", 52, {{43, 1}, {50, 2}}, 0, 0},
      // Bytes no column fills.
      {"monstats2.bin", 308, {{2, 2}, {15, 1}, {230, 2}, {237, 3}, {278, 2}, {293, 3}, {305, 3}}, 0, 0},
      {"treasureclassex.bin", 736, {{48, 4}}, 0, 0},
      {"levels.bin", 544, {{51, 3}, {366, 160}}, 0, 0},
      {"charstats.bin", 196, {{0, 32}}, 0, 0},
      {"objects.bin", 448, {{64, 128}}, 0, 0},
  };
  for (const Derived& d : derived) {
    std::string bytes = vqtest::ReadText(Excel(s.Path()) + "/" + d.twin);
    ASSERT_GE(bytes.size(), 4u);
    u32 rows = static_cast<u8>(bytes[0]) | static_cast<u8>(bytes[1]) << 8;
    ASSERT_EQ(bytes.size(), 4 + rows * d.record) << d.twin;
    for (u32 r = 0; r < rows; ++r) {
      const char* rec = bytes.data() + 4 + r * d.record;
      for (auto [offset, size] : d.ranges)
        for (u32 i = 0; i < size; ++i) ASSERT_EQ(rec[offset + i], 0) << d.twin << " row " << r << " byte " << offset + i;
      u32 flags = 0;
      std::memcpy(&flags, rec + d.flagOffset, 4);
      EXPECT_EQ(flags & d.flagMask, 0u) << d.twin << " row " << r;
    }
  }
}

// A test's name from its set's name.
template <typename Set>
std::string SetTestName(const ::testing::TestParamInfo<Set>& info) {
  std::string name = info.param.set;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// Each broken set is a test of its own, so the runs spread over the cores.
struct BrokenSet {
  const char* set;
  const char* log;  // null: the set loads
};

const BrokenSet kBrokenSets[] = {
      {"states-256", "Data table states: it holds 256 rows, fewer than 256 are allowed"},
      {"states-repeat", "Data table states, row 20: its state number 1 is not its row"},
      {"itemstatcost-512", "Data table itemstatcost: it holds 512 rows, at most 511 are allowed"},
      {"itemtypes-cycle", "Data table itemtypes, row 1: its equivalences lead back to itself"},
      {"chartemplate-down", "Data table chartemplate, row 4: its level 3 is below the level 5"},
      {"chartemplate-64", "Data table chartemplate, row 4: its level 64 lies outside 0..63"},
      {"monseq-split", "Data table monseq, row 5: its sequence 0 has rows elsewhere"},
      {"gamble-unknown", "Data table gamble, row 2: column code: its code \"zzz \" names no item"},
      {"monstats-cycle", "Data table monstats, row 0: column NextInClass: its family walk from row 0 meets no end"},
      {"monstats-skillorder", "Data table monstats: column Sk1mode: it stands before Skill1, whose skill it reads"},
      {"animdata-short", "Animation data DATA\\GLOBAL\\AnimData.vq, block 255: "},
      {"superuniques-65", "Data table superuniques: column hcIdx: no row has the fixed number 65"},
      {"monpreset-act6", "Data table monpreset, row 12: column Act: its act 6 lies above 5"},
      {"levels-1024", "Data table levels: it holds 1024 rows, at most 1023 are allowed"},
      {"levels-waypoint112", "Data table levels, row 60: column Waypoint: its waypoint 112 lies outside 0..111"},
      {"lvltypes-longpath",
       "Data table lvltypes, row 7: column File 2: its file name \"Act1/Maze/wwwwwwwwwwwwwwwwwwwwwwwwwwww.zi1\" is "
       "longer than 41 characters"},
      {"automap-unknown", "Data table automap, row 31: column LevelName: \"2 Wilderness\" is no level type"},
      {"automap-nocel", "Data table automap, row 101: column Cel1: the row has no cel"},
      {"expfield-short",
       "Data file DATA\\GLOBAL\\expfield.vq: it holds 65290 bytes, but 256 rows of 256 cells need 65546"},
      {"expfield-cycle",
       "Data file DATA\\GLOBAL\\expfield.vq: the cell in column 101, row 100 (code 6) steps away from the centre"},
      {"itemstatcost-opcycle", nullptr},
      {"skills-selfcalc", nullptr},
      {"animdata-zeroframe", nullptr},
      {"lvlmaze-rooms20000", nullptr},
      {"missile-selfspawn", nullptr},
      {"inventory-31", "Data table inventory: it holds 31 rows, exactly 32 are needed"},
      {"inventory-33", "Data table inventory: it holds 33 rows, exactly 32 are needed"},
      {"belts-13", "Data table belts: it holds 13 rows, 14 or 15 are needed"},
      {"belts-16", "Data table belts: it holds 16 rows, 14 or 15 are needed"},
};

class VqdataLoadBroken : public ::testing::TestWithParam<BrokenSet> {};

TEST_P(VqdataLoadBroken, EndsTheLoadWithItsRow) {
  const BrokenSet& c = GetParam();
  vqtest::TempDir dir;
  ASSERT_EQ(Vqdata({"make", dir.Path(), std::string("--broken=") + c.set}).exitCode, 0) << c.set;
  vqtest::RunResult r = Vqdata({"load", dir.Path(), "--txt"});
  EXPECT_EQ(r.signal, 0) << c.set;
  if (!c.log) {
    EXPECT_EQ(r.exitCode, 0) << c.set << ":\n" << r.err;
    // The twins of a set that loads load too.
    EXPECT_EQ(Vqdata({"load", dir.Path()}).exitCode, 0) << c.set;
    return;
  }
  EXPECT_EQ(r.exitCode, 255) << c.set;
  EXPECT_NE(r.err.find(c.log), std::string::npos) << c.set << ":\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(VqdataLoad, VqdataLoadBroken, ::testing::ValuesIn(kBrokenSets),
                         SetTestName<BrokenSet>);

// Without the log on standard error, a refused table, animation file or path
// field still says why there: the reason line right before the Halt line, and
// the same line first in the crash report's summary. One test a set, so the
// runs spread over the cores.
struct RefusedSet {
  const char* set;
  const char* reason;  // how the reason line starts
};

const RefusedSet kRefusedSets[] = {
    {"monstats-cycle", "Data table monstats, row 0: column NextInClass: its family walk from row 0 meets no end"},
    {"gamble-unknown", "Data table gamble, row 2: column code: its code \"zzz \" names no item"},
    {"animdata-short", "Animation data DATA\\GLOBAL\\AnimData.vq, block 255: "},
    {"expfield-short", "Data file DATA\\GLOBAL\\expfield.vq: it holds 65290 bytes"},
};

class VqdataLoadRefused : public ::testing::TestWithParam<RefusedSet> {};

TEST_P(VqdataLoadRefused, SaysWhyOnStandardErrorAndInTheReport) {
  const RefusedSet& c = GetParam();
  vqtest::TempDir root, dir;
  ASSERT_EQ(Vqdata({"make", dir.Path(), std::string("--broken=") + c.set}).exitCode, 0);
  vqtest::RunResult r =
      vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "load", dir.Path(), "--txt"}, {"VHARUNE2_ROOT=" + root.Path()});
  EXPECT_EQ(r.exitCode, 255) << r.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < r.err.size();) {
    const std::size_t nl = std::min(r.err.find('\n', at), r.err.size());
    lines.push_back(r.err.substr(at, nl - at));
    at = nl + 1;
  }
  std::size_t halt = 0;
  while (halt < lines.size() && lines[halt].rfind("[Halt] (Unrecoverable internal error ", 0) != 0) ++halt;
  ASSERT_LT(halt, lines.size()) << r.err;
  ASSERT_GT(halt, 0u) << r.err;
  const std::string& reason = lines[halt - 1];
  EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << r.err;
  ASSERT_LT(halt + 1, lines.size()) << r.err;
  const std::string lead = "Crash report: ";
  ASSERT_EQ(lines[halt + 1].rfind(lead, 0), 0u) << r.err;
  const std::string report = vqtest::ReadText(lines[halt + 1].substr(lead.size()));
  EXPECT_NE(report.find("<Inspector.Summary:>\n" + reason + "\n" + lines[halt] + "\n<:Inspector.Summary>\n"),
            std::string::npos)
      << report;
}

INSTANTIATE_TEST_SUITE_P(VqdataLoad, VqdataLoadRefused, ::testing::ValuesIn(kRefusedSets),
                         SetTestName<RefusedSet>);

// The hirelings' name and id checks hold only where the expansion is
// installed: its archive beside the others.
TEST(VqdataLoad, HirelingChecksNeedTheExpansion) {
  vqtest::TempDir sample, noName;
  Make(sample.Path());
  ASSERT_EQ(Vqdata({"make", noName.Path(), "--broken=hireling-noname"}).exitCode, 0);
  vqtest::RunResult classic = Vqdata({"load", noName.Path(), "--txt"});
  EXPECT_EQ(classic.exitCode, 0) << classic.err;
  for (const std::string& dir : {sample.Path(), noName.Path()}) vqtest::WriteText(dir + "/vqexp.yaq", "x");
  vqtest::RunResult kit = Vqdata({"load", sample.Path(), "--txt"});
  EXPECT_EQ(kit.exitCode, 0) << kit.err;
  vqtest::RunResult r = Vqdata({"load", noName.Path(), "--txt"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("Data table hireling, row 8: column namefirst: the first name is empty or no string key"),
            std::string::npos)
      << r.err;
  // The twins hold no name ids: the check runs on a load from them too.
  EXPECT_EQ(Vqdata({"load", noName.Path()}).exitCode, 255);
}

TEST(VqdataLoad, UsageAndHelp) {
  vqtest::RunResult help = Vqdata({"load", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("DIR/DATA/GLOBAL/EXCEL"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--twice"), std::string::npos);
  vqtest::TempDir empty;
  EXPECT_EQ(Vqdata({"load"}).exitCode, 1);
  EXPECT_EQ(Vqdata({"load", empty.Path(), "--bogus"}).exitCode, 1);
  vqtest::RunResult none = Vqdata({"load", empty.Path()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("cannot open vqdata.yaq"), std::string::npos) << none.err;
}

}  // namespace
