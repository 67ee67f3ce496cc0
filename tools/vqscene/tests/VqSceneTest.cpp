// vqscene as a program: the palette scene's frame and its dump, the acts, a
// short palette file, the call log with the settings and a failing display
// open, one copy per state root, the fatal check and the usage errors; the
// two software renderers drawing the same sprites, and the primitives scene
// pixel by pixel from the drawing rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Rgb {
  u8 r, g, b;
  bool operator==(const Rgb&) const = default;
};

const vqtest::TempDir& Data() { return scenetest::SampleData(); }

// The palette of an act as the kit builds it: entries {red, green, blue, flags} from offset 0.
std::vector<Rgb> ActPalette(int act) {
  // Builds the palette with vqdata in a root of its own, away from the state of the test that
  // calls it. A failed build is reported but does not stop the caller, as ASSERT cannot be used in
  // a function that returns a value.
  vqtest::TempDir dir;
  vqtest::TempDir root;
  // act counts from 1 here, while the scene's --act counts from 0: --act 0 is compared with
  // ActPalette(1).
  std::string src = vqtest::SourceDir() + "/data/gfx/palette/act" + std::to_string(act) + ".txt";
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "pal", "build", src, "--out", dir / "p.pl2"},
                                           {"VHARUNE2_ROOT=" + root.Path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string bytes = vqtest::ReadText(dir / "p.pl2");
  std::vector<Rgb> out(256);
  // Entries are four bytes apart and the fourth byte is dropped. A file under 1024 bytes skips the
  // loop and leaves all 256 colours black.
  for (int i = 0; i < 256 && bytes.size() >= 1024; ++i)
    out[i] = Rgb{static_cast<u8>(bytes[i * 4]), static_cast<u8>(bytes[i * 4 + 1]), static_cast<u8>(bytes[i * 4 + 2])};
  return out;
}

struct Image {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  // There is no bounds check: x and y must lie inside the picture, so callers assert the size
  // before they read pixels.
  Rgb At(u32 x, u32 y) const {
    const u8* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

// A failed read is recorded as a test failure, and the caller still gets an Image; its size must
// be checked before At is used.
Image ReadPng(const std::string& path) {
  Image im;
  std::string error;
  EXPECT_TRUE(PlatReadPng(path.c_str(), &im.rgb, &im.width, &im.height, &error)) << path << ": " << error;
  return im;
}

// Every cell is its colour all over, and the frame right of and below the cells is colour 0.
void ExpectCells(const Image& im, const std::vector<Rgb>& palette, const std::string& what) {
  // These asserts leave only this function, not the test that called it, but they do keep the At
  // calls below inside the picture.
  ASSERT_EQ(im.width, 640u) << what;
  ASSERT_EQ(im.height, 480u) << what;
  for (u32 i = 0; i < 256; ++i) {
    // Sixteen cells of 30 pixels a row: cell 17 starts at (30, 30) and cell 255 at (450, 450),
    // ending on pixel 479.
    u32 x = 30 * (i % 16), y = 30 * (i / 16);
    // The four corners and the middle stand for the whole cell; offset 29 is its last pixel, so a
    // cell drawn one pixel short or shifted by one is noticed.
    for (auto [dx, dy] : {std::pair{0u, 0u}, {29u, 0u}, {0u, 29u}, {29u, 29u}, {15u, 15u}})
      ASSERT_EQ(im.At(x + dx, y + dy), palette[i]) << what << ": cell " << i;
  }
  // The first column right of the cells and the last pixel of the frame.
  EXPECT_EQ(im.At(480, 0), palette[0]) << what;
  EXPECT_EQ(im.At(639, 479), palette[0]) << what;
}


// The frame as drawn, as --dump-index writes it.
struct Dump {
  u32 width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<u8> pixels;
  // The whole file, kept so that two dumps can be compared byte for byte, sizes and palette
  // included.
  std::string bytes;
};

// Splits a dump into two little-endian sizes, 256 palette entries of four bytes and one index byte
// per pixel, row by row.
Dump ReadDump(const std::string& path) {
  Dump d;
  d.bytes = vqtest::ReadText(path);
  const std::string& b = d.bytes;
  // Each byte goes through u8 first, since a signed char of 0x80 or more would otherwise spread
  // its sign over the upper bits. A width of 640 is stored as 80 02 00 00: 128 + 2 x 256.
  auto u32at = [&](size_t at) {
    return static_cast<u32>(static_cast<u8>(b[at])) | static_cast<u32>(static_cast<u8>(b[at + 1])) << 8 |
           static_cast<u32>(static_cast<u8>(b[at + 2])) << 16 | static_cast<u32>(static_cast<u8>(b[at + 3])) << 24;
  };
  // Must come before the first u32at, which does not check its range. A short file gives sizes of
  // 0 and no palette, while bytes still holds what was read.
  if (b.size() < 8 + 1024) return d;
  d.width = u32at(0);
  d.height = u32at(4);
  for (int i = 0; i < 256; ++i)
    d.palette.push_back(Rgb{static_cast<u8>(b[8 + i * 4]), static_cast<u8>(b[9 + i * 4]), static_cast<u8>(b[10 + i * 4])});
  d.pixels.assign(b.begin() + 8 + 1024, b.end());
  // Any padding, missing row or extra data after the head shows up here as a wrong count.
  EXPECT_EQ(d.pixels.size(), static_cast<size_t>(d.width) * d.height) << path;
  return d;
}

// The dump's indices through a map of the palette's colours.
template <class Map>
void ExpectImageOfDump(const Image& im, const Dump& d, Map map, const std::string& what) {
  // Equal sizes let one pair of loop bounds serve both the picture and the dump.
  ASSERT_EQ(im.width, d.width) << what;
  ASSERT_EQ(im.height, d.height) << what;
  for (u32 y = 0; y < d.height; ++y)
    for (u32 x = 0; x < d.width; ++x) {
      // The map works on each channel of the palette colour, not on the index.
      const Rgb c = d.palette[d.pixels[static_cast<size_t>(y) * d.width + x]];
      // The parentheses keep the commas inside the braces from being read as further macro
      // arguments.
      ASSERT_EQ(im.At(x, y), (Rgb{map(c.r), map(c.g), map(c.b)})) << what << " at " << x << ", " << y;
    }
}

class VqScene : public testing::Test {
 protected:
  // A caller's env replaces the default list, so a test that passes one has to choose the headless
  // setting itself. The root and the log setting are added in either case.
  vqtest::RunResult Run(std::vector<std::string> args, std::vector<std::string> env = {"VQ_HEADLESS=1"}) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqscene"};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("VHARUNE2_ROOT=" + m_root.Path());
    // Sends the log to stderr, where the tests look for its messages in r.err.
    env.push_back("VQ_LOG_TO_STDERR=1");
    return vqtest::RunProgram(argv, env);
  }
  // This process shares it: settings saved and windows created by a test are seen by the child.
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
    // Each backend gets its own dump folder, so frames left by the first cannot satisfy the checks
    // on the second.
    env.push_back("VQ_FRAME_DUMP=" + (m_out / c.what));
    vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "p.png",
                               "--frames", "3"},
                              env);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    Image im = ReadPng(m_out / "p.png");
    ExpectCells(im, act1, c.what);
    // Three frames were asked for, so number 3 must be the last one presented and number 4 must
    // not exist.
    EXPECT_FALSE(vqtest::Exists(m_out / c.what + "/frame-000004.png")) << c.what;
    Image last = ReadPng(m_out / c.what + "/frame-000003.png");
    EXPECT_EQ(last.width, im.width);
    // Compares the dumped third frame with the picture --out wrote, byte for byte.
    EXPECT_TRUE(last.rgb == im.rgb) << c.what << ": the presented frame is the one read back";
  }
}

TEST_F(VqScene, ActIndicesAndAShortPaletteFile) {
  struct Case {
    const char* act;
    // The index is one less than the act, so 2 shows act 3 and 4 shows act 5; 5 and 200 lie past
    // the last act and show act 1.
    int palette;  // the act whose palette shows
  } cases[] = {{"4", 5}, {"5", 1}, {"200", 1}, {"2", 3}};
  for (const Case& c : cases) {
    vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", c.act, "--out", m_out / "a.png"});
    ASSERT_EQ(r.exitCode, 0) << c.act << "\n" << r.err;
    ExpectCells(ReadPng(m_out / "a.png"), ActPalette(c.palette), std::string("act index ") + c.act);
  }

  // A loose act 1 file one byte short: the grey ramp stays, and the log says why.
  vqtest::TempDir dir;
  // The archives are copied to a new folder because the shared sample data serves the other tests
  // and must not gain a loose file.
  for (const char* name : {"vqdata.yaq", "patch_vq.yaq"}) vqtest::CopyFile(Data() / name, dir / name);
  std::string folder = dir / "DATA/GLOBAL/palette/act1";
  // The folder has to exist before vqdata writes the cut palette into it.
  std::filesystem::create_directories(folder);
  vqtest::RunResult cut = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqdata", "pal", "build", vqtest::SourceDir() + "/data/gfx/palette/act1.txt", "--out",
       folder + "/pal.pl2", "--cut", "443174"},
      {"VHARUNE2_ROOT=" + m_root.Path()});
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  vqtest::RunResult r = Run({dir.Path(), "--scene", "palette", "--act", "0", "--out", m_out / "g.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The run still exits with 0; the log line is what tells this case from a palette that happens
  // to be grey.
  EXPECT_THAT(r.err, HasSubstr("palette file DATA\\GLOBAL\\palette\\act1\\pal.pl2 is missing or too short"));
  std::vector<Rgb> grey(256);
  // Entry i has i in all three channels, so cell 17 must be 17, 17, 17.
  for (int i = 0; i < 256; ++i) grey[i] = Rgb{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i)};
  ExpectCells(ReadPng(m_out / "g.png"), grey, "short file");
}

TEST_F(VqScene, TheCallLogWithTheSettingsAndFailingOpens) {
  // Saved before the child starts, in the state root they share; the two values come back in its
  // log as SetGamma 130 and SetOption 11 70.
  KRegSaveValue("Vharune II", "Gamma", 0, 130);
  KRegSaveValue("Vharune II", "Contrast", 0, 70);
  vqtest::RunResult r =
      Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "r.png", "--renderer", "rec"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // StartsWith fixes the order of the calls from the very first one: the display is created before
  // the contrast and gamma are set, and the palette comes last.
  EXPECT_THAT(r.out, StartsWith("SetOption 8 1 -> 0\nInitialize null -> 1\nOpenDisplay ptr ptr -> 1\n"
                                "CreateDisplay 1 0 -> 1\nSetOption 11 70 -> 0\nSetGamma 130\n"
                                "SetColorTables ptr\nSetPalette ptr\n"));
  EXPECT_THAT(r.out, HasSubstr("BeginScene 0 0 0 0 -> 1\nClearScreen 0\nFillRectSolid ptr 0\n"));
  // The fill with colour 255 is the last cell, directly before the scene ends and the frame is
  // presented.
  EXPECT_THAT(r.out, HasSubstr("FillRectSolid ptr 255\nEndScene -> 1\nPresentFrame -> 1\n"));
  EXPECT_THAT(r.out, HasSubstr("ReadFrameBuffer ptr -> 1\nReleaseDisplay -> 1\nShutdown -> 1\n"));
  // The recording renderer has to give back a real frame too, not just a log.
  ExpectCells(ReadPng(m_out / "r.png"), ActPalette(1), "recorded");

  struct Case {
    // How many opens fail in a row. After the first failure the program initialises and opens
    // again, so 1 still ends in a frame and exit code 0, while 2 uses up the second try and exits
    // with 1.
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
  // Stands in for a running copy: the child finds this window's class through the shared root,
  // although the window belongs to the test process.
  PlatHwnd held = PlatWindowCreateEx("Vharune II", "Vharune II", 0, 0, 0, 0, 100, 100, PlatDefWindowProc);
  ASSERT_NE(held, 0u);
  vqtest::RunResult r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "c.png"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("Only one copy of Vharune II may run at a time."));
  // The refusal must come before the picture is written.
  EXPECT_FALSE(vqtest::Exists(m_out / "c.png"));
  // The window has to go before the next run, which uses the same root and would be refused again.
  PlatWindowDestroy(held);
  // The setting belongs to this process, so it is put back for the tests that run after this one.
  PlatLayerSetHeadless(false);
  r = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "c.png"});
  EXPECT_EQ(r.exitCode, 0) << "free again once the other copy is gone\n" << r.err;

  // Resolution 4 ends in the fatal check, whose exit code 255 differs from the 1 of a refused copy
  // or a usage error.
  vqtest::RunResult halt = Run({Data().Path(), "--scene", "palette", "--act", "0", "--out", m_out / "h.png", "--res", "4"});
  EXPECT_EQ(halt.exitCode, 255) << halt.err;
}

// Starts two copies at nearly the same moment, so either may win; the test counts the outcomes and
// does not care which copy ran.
TEST_F(VqScene, OfTwoStartedTogetherInOneRootExactlyOneRuns) {
  const std::string data = Data().Path();
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // A new root each round, so that nothing a former round left behind decides who runs.
    vqtest::TempDir root;
    vqtest::StartedProgram copies[2];
    // Both copies are started before either is waited for; waiting inside this loop would run them
    // one after the other.
    for (int i = 0; i < 2; ++i) {
      // Round and copy number are both in the name, so no two runs share a picture, output or
      // error file.
      const std::string name = m_out / ("r" + std::to_string(round) + "-" + std::to_string(i));
      // The 25 frames keep the winner busy while the other starts. If it finished too early, the
      // second copy would find the root free and ran would be 2.
      copies[i] = vqtest::StartProgram({vqtest::BinDir() + "/vqscene", data, "--scene", "palette", "--act", "0",
                                        "--out", name + ".png", "--frames", "25"},
                                       {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()}, name + ".out",
                                       name + ".err");
    }
    int ran = 0, refused = 0;
    for (const vqtest::StartedProgram& p : copies) {
      const vqtest::RunResult r = vqtest::WaitProgram(p, 60);
      if (r.exitCode == 0) ++ran;
      // Exit code 1 alone is not enough, as usage errors give it as well; the message has to be
      // there.
      if (r.exitCode == 1 && r.err.find("Only one copy of Vharune II may run at a time.") != std::string::npos)
        ++refused;
      // Catches a copy that crashed or ended otherwise, and shows its signal and stderr before the
      // counts below fail.
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << " " << r.signal << "\n" << r.err;
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(refused, 1);
  }
}

TEST_F(VqScene, UsageErrorsAndHelp) {
  const std::string d = Data().Path();
  // Some of the numbers sit right at an edge: act 256 is the first that no longer fits a byte,
  // seed 4294967296 is 2 to the power of 32, the first past 32 bits, and 0 is refused for both the
  // level and the frames.
  std::vector<std::vector<std::string>> bad = {
      {},
      {d, "--scene", "stars", "--act", "0", "--out", "x.png"},
      {d, "--scene", "sprites:x", "--out", "x.png"},
      {d, "--scene", "prims", "--out", "x.png", "--renderer", "gdi", "--open-fails", "1"},
      {d, "--scene", "prims", "--out", "x.png", "--seed", "-3"},
      {d, "--act", "0", "--out", "x.png"},
      {d, "--scene", "palette", "--out", "x.png"},
      {d, "--scene", "palette", "--act", "256", "--out", "x.png"},
      {d, "--scene", "palette", "--act", "0"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--renderer", "gl"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--frames", "0"},
      {d, "--scene", "palette", "--act", "0", "--out", "x.png", "--wide"},
      {m_out / "nothing", "--scene", "palette", "--act", "0", "--out", "x.png"},
      {m_out.Path(), "--scene", "palette", "--act", "0", "--out", "x.png"},
      {d, "--scene", "level", "--seed", "1", "--out", "x.png"},
      {d, "--scene", "prims", "--level", "1", "--out", "x.png"},
      {d, "--scene", "level", "--level", "0", "--seed", "1", "--out", "x.png"},
      {d, "--scene", "level", "--level", "1", "--seed", "1", "--x", "40", "--out", "x.png"},
      {d, "--scene", "level", "--level", "1", "--seed", "4294967296", "--out", "x.png"},
      {d, "--scene", "level", "--level", "999", "--seed", "1", "--out", "x.png", "--renderer", "gdi"},
      // Renderers that draw no tiles would write a black picture.
      {d, "--scene", "level", "--level", "1", "--seed", "1", "--out", "x.png"},
      {d, "--scene", "level", "--level", "1", "--seed", "1", "--out", "x.png", "--renderer", "rec"},
      {d, "--scene", "class", "--out", "x.png"},
      {d, "--scene", "class", "--mode", "XX", "--out", "x.png"},
      {d, "--scene", "prims", "--mode", "WL", "--out", "x.png"},
      {d, "--scene", "prims", "--nocompress", "--out", "x.png"},
      {d, "--scene", "text", "--text", "a", "--out", "x.png"},
      {d, "--scene", "text", "--font", "1", "--out", "x.png"},
      {d, "--scene", "text", "--font", "14", "--text", "a", "--out", "x.png"},
      {d, "--scene", "text", "--font", "1", "--text", "a\\q", "--out", "x.png"},
      {d, "--scene", "text", "--font", "1", "--text", "a\\x4", "--out", "x.png"},
      {d, "--scene", "prims", "--font", "1", "--out", "x.png"},
  };
  // Each list is printed on failure, and EXPECT lets the remaining ones run.
  for (const std::vector<std::string>& args : bad) {
    vqtest::RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << testing::PrintToString(args);
    // The pointer to the help text tells a usage error from the other failures that also exit with
    // 1.
    EXPECT_THAT(r.err, HasSubstr("vqscene --help")) << testing::PrintToString(args);
  }
  // Help that was asked for goes to stdout with exit code 0, unlike the hint on stderr after an
  // error.
  vqtest::RunResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: vqscene DIR --scene palette --act A|--loading-palette --out FILE"));
}

// The glyph calls of the text scene's plain form (white light of level 255):
// the first line at (20, 460), the second a line step of trunc(16 x 16 / 10)
// above it, the colour code switching the glyphs after it; then the centred, framed and hover
// forms; and on the windowed renderer the two lines in two colours.
TEST_F(VqScene, TheTextSceneDrawsLinesUpwardsWithColourCodes) {
  // The doubled backslashes reach the program as written, and it decodes them itself. It must take
  // exactly two hex digits after the x: the c that follows is a hex digit too, but belongs to the
  // colour code.
  const std::string text = "one\\ntwo \\xFF" "c1red";
  vqtest::RunResult r = Run({Data().Path(), "--scene", "text", "--font", "1", "--text", text, "--out", m_out / "t.png",
                             "--renderer", "rec"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct Glyph {
    int x, y, color;
  };
  std::vector<Glyph> glyphs;
  std::istringstream log(r.out);
  for (std::string line; std::getline(log, line);) {
    Glyph g{};
    // Only lines with these fixed values convert all three numbers; other calls in the log convert
    // fewer and are skipped.
    if (std::sscanf(line.c_str(), "DrawImageRecolored ptr %d %d 4294967295 5 %d", &g.x, &g.y, &g.color) == 3)
      glyphs.push_back(g);
  }
  // "one", "two " and "red", four times over.
  ASSERT_EQ(glyphs.size(), 4u * 10);
  // The first ten glyphs are the plain form: 0 to 2 are "one", 3 to 6 "two " with its blank, and 7
  // to 9 "red". The step of 16 x 16 / 10 = 25.6 is cut to 25, so the second line is at 460 - 25 =
  // 435.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(glyphs[i].y, i < 3 ? 460 : 435);
    EXPECT_EQ(glyphs[i].color, i < 7 ? 0 : 1);
    if (i == 0 || i == 3) EXPECT_EQ(glyphs[i].x, 20);
    else EXPECT_GT(glyphs[i].x, glyphs[i - 1].x);
  }
  // Centred in the block at x = 20: the wider line starts at x + 4, the
  // narrower further right; the lines keep their advances.
  EXPECT_EQ(glyphs[13].x, 24);
  // Glyph 10 opens "one", the narrower line, and 13 opens "two red".
  EXPECT_GT(glyphs[10].x, 24);
  EXPECT_EQ(glyphs[10].y, 340);
  // The same step of 25 above 340 as in the plain form.
  EXPECT_EQ(glyphs[13].y, 315);
  // Compares the distance between neighbours in both forms. Glyph 3 is left out because its
  // distance to glyph 2 spans the change of line.
  for (int i = 1; i < 10; ++i)
    if (i != 3) EXPECT_EQ(glyphs[10 + i].x - glyphs[9 + i].x, glyphs[i].x - glyphs[i - 1].x) << i;
  EXPECT_THAT(r.out, HasSubstr("DrawFilledRect"));

  // The same text again on the windowed renderer, so the glyph positions taken from the recorded
  // log also tell where to look in this picture.
  vqtest::RunResult g = Run({Data().Path(), "--scene", "text", "--font", "1", "--text", text, "--out", m_out / "t.png",
                             "--renderer", "gdi"});
  ASSERT_EQ(g.exitCode, 0) << g.err;
  const Image im = ReadPng(m_out / "t.png");
  ASSERT_EQ(im.width, 640u);
  // A corner pixel taken as the background; whatever differs from it counts as ink.
  const Rgb ground = im.At(5, 5);
  // The colours of the glyph pixels in the rows of each line of the plain form.
  auto inks = [&](int top, int bottom, int left, int right) {
    // A set needs an ordering, which tuples have and Rgb, with only its equality, does not.
    std::set<std::tuple<u8, u8, u8>> out;
    // bottom is included and right is not.
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!(im.At(x, y) == ground)) out.insert({im.At(x, y).r, im.At(x, y).g, im.At(x, y).b});
    return out;
  };
  const auto first = inks(447, 464, 18, 60);
  // Limited to "red", from glyph 7 to 12 pixels past the start of glyph 9. The word "two" on the
  // same rows still has the first colour and would blur the comparison.
  const auto second = inks(422, 439, glyphs[7].x, glyphs[9].x + 12);
  // Both sets must hold something: an empty one would differ from the other and let the last check
  // pass without any text.
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
  EXPECT_NE(first, second) << "the colour code changes the glyphs' colour";
}

TEST_F(VqScene, BothSoftwareRenderersDrawTheSameSprites) {
  // Holds the frame of the run before, so each new frame is compared with its predecessor only,
  // and the first with an empty string.
  std::string previous;
  for (int res : {0, 1, 2})
    for (const char* seed : {"1", "99", "4646"}) {
      const std::string what = std::string("res ") + std::to_string(res) + " seed " + seed;
      std::vector<Dump> dumps;
      for (const char* renderer : {"gdi", "ddraw"}) {
        const std::string name = m_out / renderer;
        vqtest::RunResult r = Run({Data().Path(), "--scene", "sprites:500", "--seed", seed, "--res",
                                   std::to_string(res), "--renderer", renderer, "--out", name + ".png",
                                   "--dump-index", name + ".idx"});
        ASSERT_EQ(r.exitCode, 0) << what << " " << renderer << "\n" << r.err;
        dumps.push_back(ReadDump(name + ".idx"));
      }
      // Compares whole files, so sizes and palettes must agree as well as the pixels. It comes
      // before the picture checks, which would otherwise repeat the same failure in another form.
      ASSERT_EQ(dumps[0].bytes, dumps[1].bytes) << what << ": the frames as drawn";
      EXPECT_EQ(dumps[0].width, res == 0 ? 640u : 800u) << what;
      EXPECT_NE(dumps[0].bytes, previous) << what << ": each seed its own frame";
      previous = dumps[0].bytes;
      // The windowed picture shows the palette as it is. In the full-screen check after it a
      // channel of 100 must become 155, and one of 200, which would be 310, stops at 255.
      ExpectImageOfDump(ReadPng(m_out / "gdi.png"), dumps[0], [](u8 v) { return v; }, what + " windowed");
      // The full-screen display shows the palette through the gamma ramp:
      // gamma 155 and contrast 100 by default.
      ExpectImageOfDump(ReadPng(m_out / "ddraw.png"), dumps[1],
                        [](u8 v) { return static_cast<u8>(std::min(255, v * 155 / 100)); }, what + " full screen");
    }
}

// The colours of a picture, as 0xRRGGBB.
std::set<u32> Colours(const Image& im) {
  // Packs red highest and blue lowest; the world test packs its frame pixels the same way, so the
  // two can be looked up in each other.
  std::set<u32> out;
  for (size_t i = 0; i + 2 < im.rgb.size(); i += 3) out.insert(im.rgb[i] << 16 | im.rgb[i + 1] << 8 | im.rgb[i + 2]);
  return out;
}

TEST_F(VqScene, TheSampleWorldsTownAndMazeFillTheirFrames) {
  // The colours the level's floor and wall tiles draw with in act 1's
  // palette, as "vqdata tile render" draws each tile.
  const std::string pal = m_out / "pal.pl2";
  // Takes one file out of the sample archive. The assert leaves only this lambda, so after a
  // failure the test goes on without the file.
  auto cat = [&](const std::string& name, const std::string& to) {
    vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/yaq", "cat", Data() / "vqdata.yaq", name});
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
    vqtest::WriteText(to, r.out);
  };
  cat("DATA\\GLOBAL\\palette\\act1\\pal.pl2", pal);
  // Gathers the colours of all tiles in one file by rendering them one by one.
  auto tileColours = [&](const std::string& name) {
    const std::string file = m_out / "tiles.zi1";
    cat(name, file);
    std::set<u32> out;
    for (int i = 0;; ++i) {
      vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "tile", "render", file, "--tile",
                                                std::to_string(i), "--pal", pal, "--out", m_out / "t.png"},
                                               {"VHARUNE2_ROOT=" + m_root.Path()});
      // The first index that fails to render ends the loop. If tile 0 already fails, the set stays
      // empty, which the checks for empty sets below report.
      if (r.exitCode != 0) break;
      const std::set<u32> c = Colours(ReadPng(m_out / "t.png"));
      out.insert(c.begin(), c.end());
    }
    // Black is taken out because a pixel of value 0 counts as not drawn in the frame.
    out.erase(0);
    return out;
  };
  struct Case {
    const char* level;
    const char* folder;
  };
  for (const Case c : {Case{"1", "Town"}, Case{"21", "Maze"}}) {
    SCOPED_TRACE(c.folder);
    const std::string tiles = std::string("DATA\\GLOBAL\\Tiles\\Act1\\") + c.folder;
    const std::set<u32> floors = tileColours(tiles + "\\Floor.zi1");
    std::set<u32> walls = tileColours(tiles + "\\Wall.zi1");
    const std::set<u32> warps = tileColours("DATA\\GLOBAL\\Tiles\\Act1\\Barracks\\Warp.zi1");
    // Warp tiles count as walls, and have to be added before the floor's colours are taken away.
    walls.insert(warps.begin(), warps.end());
    // A colour found in both sets counts as floor only, so each pixel counted as wall has a colour
    // that no floor tile uses.
    for (u32 f : floors) walls.erase(f);
    ASSERT_FALSE(floors.empty());
    ASSERT_FALSE(walls.empty());
    std::vector<Dump> dumps;
    for (const char* renderer : {"gdi", "ddraw"}) {
      const std::string name = m_out / renderer;
      vqtest::RunResult r = Run({Data().Path(), "--renderer", renderer, "--res", "2", "--scene", "level", "--level",
                                 c.level, "--seed", "1234", "--out", name + ".png", "--dump-index", name + ".idx"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      dumps.push_back(ReadDump(name + ".idx"));
    }
    ASSERT_EQ(dumps[0].bytes, dumps[1].bytes) << "the frames as drawn";
    // The middle half of the world's part of the frame, above the panel's rows:
    // drawn over more than half, with floor and wall colours in it.
    const Image im = ReadPng(m_out / "gdi.png");
    ASSERT_EQ(im.width, 800u);
    // The bottom 47 rows are left out, as the panel there would otherwise count towards the world.
    const u32 h = im.height - 47;
    u32 drawn = 0, floor = 0, wall = 0, all = 0;
    for (u32 y = h / 4; y < 3 * h / 4; ++y)
      for (u32 x = im.width / 4; x < 3 * im.width / 4; ++x, ++all) {
        const Rgb p = im.At(x, y);
        const u32 v = static_cast<u32>(p.r) << 16 | p.g << 8 | p.b;
        drawn += v != 0;
        floor += floors.count(v) != 0;
        wall += walls.count(v) != 0;
      }
    // Multiplied out to avoid integer division: more than half of the pixels drawn, more than a
    // quarter in floor colours and more than one in fifty in wall colours.
    EXPECT_GT(drawn * 2, all);
    EXPECT_GT(floor * 4, all) << floor << " floor pixels";
    EXPECT_GT(wall * 50, all) << wall << " wall pixels";
  }
}

// The figure in a cell: the middle of its head and of the head's marker,
// the head the topmost 22 rows and its commonest colour the face.
struct Figure {
  // Stays false for an all black cell, and for a head that has only one colour and thus no marker.
  bool found = false;
  double headX = 0, headY = 0, markX = 0, markY = 0;
  // The lowest row with any drawn pixel, counted from the top of the cell like the other
  // positions.
  u32 bottom = 0;
};

// Works on one cell in three passes: find the first drawn row, count the head's colours, then
// average the positions. It judges by colour alone, so the cell's background must be black.
Figure FigureIn(const Image& im, u32 left, u32 top, u32 w, u32 h) {
  Figure f;
  // h stands for "no row found yet" and ends the row loop as soon as it is replaced.
  u32 first = h;
  for (u32 y = 0; y < h && first == h; ++y)
    for (u32 x = 0; x < w; ++x)
      if (!(im.At(left + x, top + y) == Rgb{0, 0, 0})) first = y;
  if (first == h) return f;
  std::map<u32, u32> count;
  auto value = [&](u32 x, u32 y) {
    const Rgb p = im.At(left + x, top + y);
    return static_cast<u32>(p.r) << 16 | p.g << 8 | p.b;
  };
  // The bound on h matters for a figure that starts less than 22 rows above the bottom of the
  // cell; the reads would run into the next cell.
  for (u32 y = first; y < first + 22 && y < h; ++y)
    for (u32 x = 0; x < w; ++x)
      if (value(x, y)) ++count[value(x, y)];
  // The comparison is strict and the map is sorted, so of two equally common colours the lower
  // value is the face.
  u32 face = 0, most = 0;
  for (auto [c, n] : count)
    if (n > most) face = c, most = n;
  double n = 0, m = 0;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const u32 v = value(x, y);
      // Must stand before the line that skips everything below the head, or the feet would never
      // be seen.
      if (v) f.bottom = y;
      if (!v || y < first || y >= first + 22) continue;
      f.headX += x, f.headY += y, ++n;
      // Every head pixel of another colour than the face belongs to the marker, and it also counts
      // towards the middle of the head.
      if (v != face) f.markX += x, f.markY += y, ++m;
    }
  // Avoids dividing by zero when no marker pixel was found.
  if (n == 0 || m == 0) return f;
  f.found = true;
  f.headX /= n, f.headY /= n, f.markX /= m, f.markY /= m;
  return f;
}

// Draws the walk three times: with both software renderers, and once more on gdi with
// --nocompress. All three dumps have to be identical, so it is enough to examine the figures in
// one picture.
TEST_F(VqScene, TheClassFigureTurnsCellByCellFromEitherFiles) {
  std::vector<Dump> dumps;
  for (const char* how : {"gdi", "ddraw", "nocompress"}) {
    const std::string name = m_out / how;
    std::vector<std::string> args = {Data().Path(), "--renderer", std::string(how) == "ddraw" ? "ddraw" : "gdi",
                                     "--res", "2", "--scene", "class", "--mode", "WL", "--out", name + ".png",
                                     "--dump-index", name + ".idx"};
    if (std::string(how) == "nocompress") args.push_back("--nocompress");
    vqtest::RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << how << "\n" << r.err;
    dumps.push_back(ReadDump(name + ".idx"));
  }
  EXPECT_EQ(dumps[0].bytes, dumps[1].bytes) << "the two renderers";
  EXPECT_EQ(dumps[0].bytes, dumps[2].bytes) << "the animation and the cel files";
  const Image im = ReadPng(m_out / "gdi.png");
  ASSERT_EQ(im.width, 800u);
  // The frame is a grid of four by four cells, 200 pixels wide each, filled row by row.
  const u32 cw = im.width / 4, ch = im.height / 4;
  for (u32 i = 0; i < 16; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const Figure f = FigureIn(im, (i % 4) * cw, (i / 4) * ch, cw, ch);
    ASSERT_TRUE(f.found);
    // The layers stand at one place: the feet on the line 20 rows above the cell's bottom.
    EXPECT_EQ(f.bottom, ch - 20);
    // The marker lies off the head's middle towards the facing, i x 22.5
    // degrees counter-clockwise from screen right, squeezed up the screen.
    const double seen = std::atan2(-(f.markY - f.headY) / 0.6, f.markX - f.headX) * 180 / M_PI;
    // Folds the difference into -180 to 180 degrees, so that angles on both sides of the turn
    // compare properly. In cell 15 the facing is 337.5; a marker seen at -20 gives -20 - 337.5 +
    // 540 = 182.5, and so an offset of 2.5. Adding 540 keeps the argument of fmod positive for all
    // 16 cells.
    double off = std::fmod(seen - 22.5 * i + 540.0, 360.0) - 180.0;
    // Half of the 22.5 degrees between two cells, so the marker is nearer to its own facing than
    // to any neighbour's.
    EXPECT_LT(std::fabs(off), 11.25) << seen;
  }
  // Later frames of the walk move the legs.
  vqtest::RunResult later = Run({Data().Path(), "--renderer", "gdi", "--res", "2", "--scene", "class", "--mode", "WL",
                                 "--frames", "3", "--dump-index", m_out / "later.idx"});
  ASSERT_EQ(later.exitCode, 0) << later.err;
  // Only the pixels are compared; a difference elsewhere in the dump would prove nothing about the
  // legs.
  EXPECT_NE(ReadDump(m_out / "later.idx").pixels, dumps[0].pixels);
}

// The 16.16 walk of an outline segment, a step at a time.
void Stepped(std::set<std::pair<int, int>>* out, int x0, int y0, int x1, int y1) {
  // The start point is included and the end point is not. A closed outline therefore has to chain
  // its segments, each starting where the one before ended.
  const long long dx = x1 - x0, dy = y1 - y0;
  // n becomes the segment's length rounded up. From (232, 10) to (264, 26) the squares add up to
  // 1280, so n is 36, as 35 x 35 = 1225 is too little. It starts at 1, so a segment of no length
  // does not divide by zero.
  long long n = 1;
  while (n * n < dx * dx + dy * dy) ++n;
  // The step in 1/65536 of a pixel; for 32 columns in 36 steps sx is 58254.
  const long long sx = dx * 65536 / n, sy = dy * 65536 / n;
  long long x = x0, y = y0, fx = 0, fy = 0;
  out->insert({static_cast<int>(x), static_cast<int>(y)});
  for (long long k = 1; k < n; ++k) {
    // Whole pixels are carried over and the fraction is kept. The first step reaches 58254 and x
    // stays at 232; the second reaches 116508, x becomes 233 and 50972 remains. Division and
    // remainder both cut towards zero, so leftward and upward steps mirror the others.
    fx += sx;
    fy += sy;
    x += fx / 65536, fx %= 65536;
    y += fy / 65536, fy %= 65536;
    out->insert({static_cast<int>(x), static_cast<int>(y)});
  }
}

// Builds the expected picture in e, shape by shape in the order of drawing, and compares it with
// the dump. The order matters: the lens and the blends read what lies below them, and later shapes
// cover earlier ones.
TEST_F(VqScene, ThePrimitivesSceneByTheDrawingRules) {
  vqtest::RunResult r = Run({Data().Path(), "--scene", "prims", "--renderer", "gdi", "--out", m_out / "p.png",
                             "--dump-index", m_out / "p.idx"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A scene without the data tables still gives back the string tables at exit.
  EXPECT_EQ(r.err.find("memory never released"), std::string::npos) << r.err;
  // The check runs on the palette indices, since different entries may share a colour and would
  // look alike in the picture.
  const Dump d = ReadDump(m_out / "p.idx");
  ASSERT_EQ(d.width, 640u);
  ASSERT_EQ(d.height, 480u);
  ExpectImageOfDump(ReadPng(m_out / "p.png"), d, [](u8 v) { return v; }, "prims");
  // Act 1's translucency tables.
  vqtest::TempDir pal;
  vqtest::RunResult built =
      vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "pal", "build", vqtest::SourceDir() + "/data/gfx/palette/act1.txt",
                          "--out", pal / "p.pl2"},
                         {"VHARUNE2_ROOT=" + m_root.Path()});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const std::string pl2 = vqtest::ReadText(pal / "p.pl2");
  // Looks up one byte in table, row of the pixel below and column of the colour drawn. Table 1,
  // pixel 2 and colour 30 give offset 13568 + 65536 + 512 + 30 = 79646.
  auto alpha = [&](int table, u8 pixel, u8 color) {
    return static_cast<u8>(pl2[13568 + table * 65536 + pixel * 256 + color]);
  };

  // Starts out as 0, the cleared frame. The dots get 1 to 250, which keeps 251 to 255 for the
  // solid shapes and lines, so a wrong pixel there tells which shape it came from.
  std::vector<u8> e(640 * 480);
  auto at = [&](int x, int y) -> u8& { return e[static_cast<size_t>(y) * 640 + x]; };
  // Dots are solid fills of right and bottom exclusive, clamped to the last
  // column and row: a dot there fills nothing, and the cleared 0 stays.
  for (int y = 0; y < 479; ++y)
    for (int x = 0; x < 639; ++x) at(x, y) = static_cast<u8>(1 + (7 * x + 13 * y) % 250);
  // The lens at (100, 100): a pixel at distance d takes the one at max(d * d / 40, d / 2) on its ray.
  const std::vector<u8> before = e;
  // Reads from the copy and writes to e; reading e itself would pick up pixels that the lens has
  // already moved.
  for (int row = 0; row < 80; ++row)
    for (int col = 0; col < 80; ++col) {
      const int dx = col - 40, dy = row - 40, sq = dx * dx + dy * dy;
      // 1600 is the square of the radius 40; the corners of the 80 x 80 square keep their dots.
      if (sq >= 1600) continue;
      const int a = static_cast<int>(std::sqrt(static_cast<double>(sq)));
      // At dx = 20, dy = 0 both terms are 10, so (160, 140) shows the pixel of (150, 140). At dx =
      // 30 the first term is the root of 506, cut to 22, and beats 15. The half keeps the middle
      // from being enlarged more than twice.
      const int b = std::max(static_cast<int>(std::sqrt(static_cast<double>(sq * sq / 1600))), a / 2);
      // The centre has a distance of 0 and takes its own pixel, without dividing by it.
      const int sx = a ? dx * b / a : 0, sy = a ? dy * b / a : 0;
      at(100 + col, 100 + row) = before[static_cast<size_t>(100 + 40 + sy) * 640 + 100 + 40 + sx];
    }
  for (int y = 300; y < 479; ++y)
    for (int x = 0; x < 639; ++x) at(x, y) = 251;  // right and bottom stay outside
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) at(x, y) = 252;
  for (int y = 18; y <= 22; ++y)
    for (int x = 18; x <= 22; ++x) at(x, y) = 253;
  // Lines end a pixel short on their minor axis.
  for (auto [x, y] : {std::pair{30, 10}, {31, 10}, {32, 10}, {33, 11}, {34, 11}, {40, 10}, {41, 10}, {42, 11}, {43, 12}})
    at(x, y) = 254;
  // Here, unlike in the solid fill, the corners (50, 10) and (60, 15) both belong to the outline.
  for (int x = 50; x <= 60; ++x) at(x, 10) = at(x, 15) = 255;
  for (int y = 10; y <= 15; ++y) at(50, y) = at(60, y) = 255;
  // A set, because neighbouring steps and the joins can land on the same pixel.
  std::set<std::pair<int, int>> diamond;
  // Once around, each segment starting at the end of the last, as Stepped leaves out the end
  // point.
  Stepped(&diamond, 232, 10, 264, 26);
  Stepped(&diamond, 264, 26, 232, 42);
  Stepped(&diamond, 232, 42, 200, 26);
  Stepped(&diamond, 200, 26, 232, 10);
  for (auto [x, y] : diamond) at(x, y) = 255;
  // Alpha 0 nothing; 1-63 table 2, 64-127 table 1, 128-191 table 0, 192 and up opaque.
  const int alphas[9] = {0, 1, 63, 64, 127, 128, 191, 192, 255};
  // Nine bands of 40 columns, one per alpha; the values lie on both sides of each change of table.
  for (int k = 0; k < 9; ++k)
    for (int y = 200; y < 240; ++y)
      for (int x = 40 * k; x < 40 * k + 40; ++x) {
        const int a = alphas[k];
        if (a == 0) continue;
        // Reads the dot that is still there before it is replaced. Alpha 127 takes table 1 and 128
        // table 0, while 192 and 255 write colour 30 itself.
        at(x, y) = a >= 192 ? 30 : alpha(a >= 128 ? 0 : a >= 64 ? 1 : 2, at(x, y), 30);
      }
  // Covers the whole frame, so a shape that spills outside its place is found too; the assert
  // stops at the first wrong pixel and names its position.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(d.pixels[static_cast<size_t>(y) * 640 + x], at(x, y)) << x << ", " << y;
}

}  // namespace
