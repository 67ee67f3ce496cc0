// "vqdata load" over the sample data: compiling the texts into twins, loading
// from the twins alone, and the loader's fatal checks as exit status 255.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqTest.h"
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
  vqtest::RunResult b = Vqdata({"load", bare.Path(), "--dump", bare / "b.txt", "--twice"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::string dumpB = vqtest::ReadText(bare / "b.txt");

  EXPECT_EQ(BeforeCompileOnly(dumpA), BeforeCompileOnly(dumpB));
  EXPECT_NE(dumpA.find("table difficultylevels rows 3 record 88"), std::string::npos) << dumpA;
  EXPECT_NE(dumpA.find("table pettype rows 5 record 224"), std::string::npos);
  // The code lists and indexes that only a compile builds.
  EXPECT_NE(dumpA.find("table playerclass rows 7"), std::string::npos);
  EXPECT_NE(dumpA.find("index compcode count 10"), std::string::npos);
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
  // tables), every table (sounds and monstats among them) and the three
  // formula codes; charstats, experience, objects, objgroup, shrines, inventory and belts
  EXPECT_EQ(first.size(), 65u);
  for (const char* twin : {"compcode.bin", "sounds.bin", "itemtypes.bin", "overlay.bin", "chartemplate.bin",
                           "monstats.bin", "skillscode.bin", "skilldesccode.bin", "misscode.bin", "monseq.bin"})
    EXPECT_EQ(first.count(twin), 1u) << twin;
  ASSERT_EQ(Vqdata({"load", s.Path(), "--txt", "--twice"}).exitCode, 0);
  EXPECT_EQ(Twins(s.Path()), first);
}

TEST(VqdataLoad, TwinFaultsEndTheLoadWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> damage;
    bool compile;
    const char* log;
  };
  const Case cases[] = {
      {"deleted twin", [](const std::string& d) { fs::remove(Excel(d) + "/pettype.bin"); }, false,
       "Data table pettype: its twin DATA\\GLOBAL\\EXCEL\\pettype.bin cannot be read"},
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
       false, "pettype.bin: the twin holds 1124 bytes, but 4 rows of 224 bytes need 900"},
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
      "table itemtypes rows 76 record 228 ", "table itemstatcost rows 360 record 324 ",
      "table properties rows 244 record 46 ", "table states rows 172 record 60 ",
      "table skills rows 200 record 572 ",     "table skilldesc rows 15 record 288 ",
      "table missiles rows 11 record 420 ",    "table overlay rows 9 record 132 ",
      "table arena rows 1 record 28 ",         "table chartemplate rows 5 record 240 ",
      "table monsounds rows 3 record 148 ",    "table monseq rows 5 record 6 ",
      "code misscode size ",                   "code skillscode size ",
      "code skilldesccode size ",
      "table plrtype rows 7 record 52 ",       "table plrmode rows 20 record 52 ",
      "table monmode rows 16 record 52 ",      "table objtype rows 6 record 52 ",
      "table objmode rows 8 record 52 ",       "table composit rows 16 record 52 ",
      "table armtype rows 3 record 52 ",
      "table weapons rows 15 record 424 ",     "table armor rows 8 record 424 ",
      "table misc rows 27 record 424 ",        "code itemscode size ",
      "table books rows 2 record 32 ",         "table magicsuffix rows 2 record 144 ",
      "table magicprefix rows 3 record 144 ",  "table automagic rows 1 record 144 ",
      "table raresuffix rows 2 record 72 ",    "table rareprefix rows 2 record 72 ",
      "table uniqueitems rows 5 record 332 ",  "table qualityitems rows 3 record 112 ",
      "table lowqualityitems rows 4 record 34 ", "table itemratio rows 8 record 68 ",
      "table sets rows 3 record 296 ",         "table setitems rows 13 record 440 ",
      "table gems rows 2 record 192 ",         "table runes rows 2 record 288 ",
      "table charstats rows 7 record 196 ",    "table experience rows 101 record 32 ",
      "table objects rows 582 record 448 ",    "table objgroup rows 5 record 52 ",
      "table shrines rows 6 record 184 ",      "table inventory rows 32 record 240 ",
      "table belts rows 14 record 264 ",
  };
  for (const char* head : heads) EXPECT_NE(BeforeCompileOnly(dumpB).find(head), std::string::npos) << head;
  // The item type index is rebuilt from the twin; the other indexes stay empty.
  EXPECT_NE(BeforeCompileOnly(dumpB).find("rebuilt indexes\nindex itemtypes count 76\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index items count 50\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index uniqueitems count 5\n"), std::string::npos);
  EXPECT_NE(BeforeCompileOnly(dumpB).find("index setitems count 13\n"), std::string::npos);
  EXPECT_NE(dumpB.find("index skills count 0\n"), std::string::npos);
  EXPECT_NE(dumpA.find("index skills count 200\n"), std::string::npos);
  EXPECT_NE(dumpB.find("monseq sequences 2: {0 3 3} {3 2 2}\n"), std::string::npos);
  EXPECT_NE(dumpB.find("gamble 16:"), std::string::npos);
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

TEST(VqdataLoad, BrokenSetsEndTheLoadWithTheirRow) {
  struct Case {
    const char* set;
    const char* log;  // null: the set loads
  };
  const Case cases[] = {
      {"states-256", "Data table states: it holds 256 rows, fewer than 256 are allowed"},
      {"states-repeat", "Data table states, row 20: its state number 1 is not its row"},
      {"itemstatcost-512", "Data table itemstatcost: it holds 512 rows, at most 511 are allowed"},
      {"itemtypes-cycle", "Data table itemtypes, row 1: its equivalences lead back to itself"},
      {"chartemplate-down", "Data table chartemplate, row 4: its level 3 is below the level 5"},
      {"chartemplate-64", "Data table chartemplate, row 4: its level 64 lies outside 0..63"},
      {"monseq-split", "Data table monseq, row 5: its sequence 0 has rows elsewhere"},
      {"gamble-unknown", "Data table gamble, row 2: column code: its code \"zzz \" names no item"},
      {"itemstatcost-opcycle", nullptr},
      {"skills-selfcalc", nullptr},
      {"inventory-31", "Data table inventory: it holds 31 rows, exactly 32 are needed"},
      {"inventory-33", "Data table inventory: it holds 33 rows, exactly 32 are needed"},
      {"belts-13", "Data table belts: it holds 13 rows, 14 or 15 are needed"},
      {"belts-16", "Data table belts: it holds 16 rows, 14 or 15 are needed"},
  };
  for (const Case& c : cases) {
    vqtest::TempDir dir;
    ASSERT_EQ(Vqdata({"make", dir.Path(), std::string("--broken=") + c.set}).exitCode, 0) << c.set;
    vqtest::RunResult r = Vqdata({"load", dir.Path(), "--txt"});
    EXPECT_EQ(r.signal, 0) << c.set;
    if (!c.log) {
      EXPECT_EQ(r.exitCode, 0) << c.set << ":\n" << r.err;
      // The twins of a set that loads load too.
      EXPECT_EQ(Vqdata({"load", dir.Path()}).exitCode, 0) << c.set;
      continue;
    }
    EXPECT_EQ(r.exitCode, 255) << c.set;
    EXPECT_NE(r.err.find(c.log), std::string::npos) << c.set << ":\n" << r.err;
  }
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
