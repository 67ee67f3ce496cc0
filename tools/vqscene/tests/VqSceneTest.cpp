// vqscene as a program: the palette scene's frame and its dump, the acts, a
// short palette file, the call log with the settings and a failing display
// open, one copy per state root, the fatal check and the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Rgb {
  u8 r, g, b;
  bool operator==(const Rgb&) const = default;
};

// One sample data folder for every case: the make is the slow part.
const vqtest::TempDir& Data() {
  static vqtest::TempDir* dir = [] {
    auto* d = new vqtest::TempDir;
    vqtest::TempDir root;
    vqtest::RunResult r =
        vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", d->Path()}, {"VHARUNE2_ROOT=" + root.Path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return d;
  }();
  return *dir;
}

// The palette of an act as the kit builds it: entries {red, green, blue, flags} from offset 0.
std::vector<Rgb> ActPalette(int act) {
  vqtest::TempDir dir;
  vqtest::TempDir root;
  std::string src = vqtest::SourceDir() + "/data/gfx/palette/act" + std::to_string(act) + ".txt";
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "pal", "build", src, "--out", dir / "p.pl2"},
                                           {"VHARUNE2_ROOT=" + root.Path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string bytes = vqtest::ReadText(dir / "p.pl2");
  std::vector<Rgb> out(256);
  for (int i = 0; i < 256 && bytes.size() >= 1024; ++i)
    out[i] = Rgb{static_cast<u8>(bytes[i * 4]), static_cast<u8>(bytes[i * 4 + 1]), static_cast<u8>(bytes[i * 4 + 2])};
  return out;
}

struct Image {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  Rgb At(u32 x, u32 y) const {
    const u8* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

Image ReadPng(const std::string& path) {
  Image im;
  std::string error;
  EXPECT_TRUE(PlatReadPng(path.c_str(), &im.rgb, &im.width, &im.height, &error)) << path << ": " << error;
  return im;
}

// Every cell is its colour all over, and the frame right of and below the cells is colour 0.
void ExpectCells(const Image& im, const std::vector<Rgb>& palette, const std::string& what) {
  ASSERT_EQ(im.width, 640u) << what;
  ASSERT_EQ(im.height, 480u) << what;
  for (u32 i = 0; i < 256; ++i) {
    u32 x = 30 * (i % 16), y = 30 * (i / 16);
    for (auto [dx, dy] : {std::pair{0u, 0u}, {29u, 0u}, {0u, 29u}, {29u, 29u}, {15u, 15u}})
      ASSERT_EQ(im.At(x + dx, y + dy), palette[i]) << what << ": cell " << i;
  }
  EXPECT_EQ(im.At(480, 0), palette[0]) << what;
  EXPECT_EQ(im.At(639, 479), palette[0]) << what;
}

class VqScene : public testing::Test {
 protected:
  vqtest::RunResult Run(std::vector<std::string> args, std::vector<std::string> env = {"VQ_HEADLESS=1"}) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqscene"};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("VHARUNE2_ROOT=" + m_root.Path());
    env.push_back("VQ_LOG_TO_STDERR=1");
    return vqtest::RunProgram(argv, env);
  }
  vqtest::TempRoot m_root;  // the child's state root too
  vqtest::TempDir m_out;
};

TEST_F(VqScene, ThePaletteSceneOnBothBackendsAndItsFrameDump) {
  std::vector<Rgb> act1 = ActPalette(1);
  struct Case {
    const char* what;
    std::vector<std::string> env;
  } cases[] = {{"headless", {"VQ_HEADLESS=1"}}, {"SDL", {"VQ_HEADLESS=0", "SDL_VIDEODRIVER=dummy"}}};
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("VQ_FRAME_DUMP=" + (m_out / c.what));
    vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "p.png",
                               "--frames", "3"},
                              env);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    Image im = ReadPng(m_out / "p.png");
    ExpectCells(im, act1, c.what);
    EXPECT_FALSE(vqtest::Exists(m_out / c.what + "/frame-000004.png")) << c.what;
    Image last = ReadPng(m_out / c.what + "/frame-000003.png");
    EXPECT_EQ(last.width, im.width);
    EXPECT_TRUE(last.rgb == im.rgb) << c.what << ": the presented frame is the one read back";
  }
}

TEST_F(VqScene, ActIndicesAndAShortPaletteFile) {
  struct Case {
    const char* act;
    int palette;  // the act whose palette shows
  } cases[] = {{"4", 5}, {"5", 1}, {"200", 1}, {"2", 3}};
  for (const Case& c : cases) {
    vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", c.act, "--out", m_out / "a.png"});
    ASSERT_EQ(r.exitCode, 0) << c.act << "\n" << r.err;
    ExpectCells(ReadPng(m_out / "a.png"), ActPalette(c.palette), std::string("act index ") + c.act);
  }

  // A loose act 1 file one byte short: the grey ramp stays, and the log says why.
  vqtest::TempDir dir;
  for (const char* name : {"vqdata.yaq", "patch_vq.yaq"}) vqtest::CopyFile(Data() / name, dir / name);
  std::string folder = dir / "DATA/GLOBAL/palette/act1";
  std::filesystem::create_directories(folder);
  vqtest::RunResult cut = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqdata", "pal", "build", vqtest::SourceDir() + "/data/gfx/palette/act1.txt", "--out",
       folder + "/pal.pl2", "--cut", "443174"},
      {"VHARUNE2_ROOT=" + m_root.Path()});
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  vqtest::RunResult r = Run({dir.Path(), "--scene", "palette", "--act", "0", "--out", m_out / "g.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("palette file DATA\\GLOBAL\\palette\\act1\\pal.pl2 is missing or too short"));
  std::vector<Rgb> grey(256);
  for (int i = 0; i < 256; ++i) grey[i] = Rgb{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i)};
  ExpectCells(ReadPng(m_out / "g.png"), grey, "short file");
}

TEST_F(VqScene, TheCallLogWithTheSettingsAndFailingOpens) {
  KRegSaveValue("Vharune II", "Gamma", 0, 130);
  KRegSaveValue("Vharune II", "Contrast", 0, 70);
  vqtest::RunResult r =
      Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "r.png", "--renderer", "rec"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("SetOption 8 1 -> 0\nInitialize null -> 1\nOpenDisplay ptr ptr -> 1\n"
                                "CreateDisplay 1 0 -> 1\nSetOption 11 70 -> 0\nSetGamma 130\n"
                                "SetColorTables ptr\nSetPalette ptr\n"));
  EXPECT_THAT(r.out, HasSubstr("BeginScene 0 0 0 0 -> 1\nClearScreen 0\nFillRectSolid ptr 0\n"));
  EXPECT_THAT(r.out, HasSubstr("FillRectSolid ptr 255\nEndScene -> 1\nPresentFrame -> 1\n"));
  EXPECT_THAT(r.out, HasSubstr("ReadFrameBuffer ptr -> 1\nReleaseDisplay -> 1\nShutdown -> 1\n"));
  ExpectCells(ReadPng(m_out / "r.png"), ActPalette(1), "recorded");

  struct Case {
    const char* fails;
    int exitCode;
    const char* opens;
  } cases[] = {
      {"1", 0, "OpenDisplay ptr ptr -> 0\nInitialize null -> 1\nOpenDisplay ptr ptr -> 1\nCreateDisplay"},
      {"2", 1, "OpenDisplay ptr ptr -> 0\nInitialize null -> 1\nOpenDisplay ptr ptr -> 0\n"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult f = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "f.png",
                               "--renderer", "rec", "--open-fails", c.fails});
    EXPECT_EQ(f.exitCode, c.exitCode) << c.fails << "\n" << f.err;
    EXPECT_THAT(f.out, HasSubstr(c.opens)) << c.fails;
  }
}

TEST_F(VqScene, OneCopyPerStateRootAndTheFatalCheck) {
  // This process holds the main window's class in the shared state root.
  PlatLayerSetHeadless(true);
  PlatHwnd held = PlatWindowCreateEx("Vharune II", "Vharune II", 0, 0, 0, 0, 100, 100, PlatDefWindowProc);
  ASSERT_NE(held, 0u);
  vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "c.png"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("Only one copy of Vharune II may run at a time."));
  EXPECT_FALSE(vqtest::Exists(m_out / "c.png"));
  PlatWindowDestroy(held);
  PlatLayerSetHeadless(false);
  r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "c.png"});
  EXPECT_EQ(r.exitCode, 0) << "free again once the other copy is gone\n" << r.err;

  vqtest::RunResult halt = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "h.png", "--res", "4"});
  EXPECT_EQ(halt.exitCode, 255) << halt.err;
}

TEST_F(VqScene, OfTwoStartedTogetherInOneRootExactlyOneRuns) {
  const std::string data = Data().Path();
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    vqtest::TempDir root;
    vqtest::StartedProgram copies[2];
    for (int i = 0; i < 2; ++i) {
      const std::string name = m_out / ("r" + std::to_string(round) + "-" + std::to_string(i));
      copies[i] = vqtest::StartProgram({vqtest::BinDir() + "/vqscene", data, "--scene", "palette", "--act", "0",
                                        "--out", name + ".png", "--frames", "25"},
                                       {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()}, name + ".out",
                                       name + ".err");
    }
    int ran = 0, refused = 0;
    for (const vqtest::StartedProgram& p : copies) {
      const vqtest::RunResult r = vqtest::WaitProgram(p, 60);
      if (r.exitCode == 0) ++ran;
      if (r.exitCode == 1 && r.err.find("Only one copy of Vharune II may run at a time.") != std::string::npos)
        ++refused;
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << " " << r.signal << "\n" << r.err;
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(refused, 1);
  }
}

TEST_F(VqScene, UsageErrorsAndHelp) {
  const std::string d = Data().Path();
  std::vector<std::vector<std::string>> bad = {
      {},
      {d, "--scene", "tiles", "--act", "0", "--out", "x.png"},
      {d, "--act", "0", "--out", "x.png"},
      {d, "--scene", "palette", "--out", "x.png"},
      {d, "--scene", "palette", "--act", "256", "--out", "x.png"},
      {d, "--scene", "palette", "--act", "0"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--renderer", "gl"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--frames", "0"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--wide"},
      {m_out / "nothing", "--scene", "palette", "--act", "0", "--out", "x.png"},
      {m_out.Path(), "--scene", "palette", "--act", "0", "--out", "x.png"},
  };
  for (const std::vector<std::string>& args : bad) {
    vqtest::RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << testing::PrintToString(args);
    EXPECT_THAT(r.err, HasSubstr("vqscene --help")) << testing::PrintToString(args);
  }
  vqtest::RunResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: vqscene DIR --scene palette --act A --out FILE"));
}

}  // namespace
