// "vqdata load" over the sample data: compiling the texts into twins, loading
// from the twins alone, and the loader's fatal checks as exit status 255.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  // compcode, 15 further code lists, every table (sounds and monstats among
  // them) and the three formula codes
  EXPECT_EQ(first.size(), 34u);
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
