// The window library's palette: loading "pal.pl2" into the palette and the 72
// colour tables, the act choice, refusing short files, the state before any
// load and the timed re-install.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinPalette.h"
#include "kit/PaletteWriter.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using ::testing::HasSubstr;

// The log goes to standard error as well, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// The stream closes on return, so the bytes are complete on disk before a load reads them.
void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A parse error is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<PaletteEntry> SourcePalette(int act) {
  std::string text = vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/palette/act" + std::to_string(act) + ".txt");
  std::vector<PaletteEntry> p(256);
  std::string error;
  EXPECT_TRUE(vqdata::ParsePaletteSource(text, p.data(), &error)) << error;
  return p;
}

// The same seed gives the same colours on every run, so a failure can be repeated from the seed in
// its message. Entry 0 is forced to black.
std::vector<PaletteEntry> RandomPalette(u32 seed) {
  std::mt19937 rng(seed);
  std::vector<PaletteEntry> p(256);
  for (PaletteEntry& e : p) e = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()), 0};
  p[0] = {0, 0, 0, 0};
  return p;
}

// Flags are left out on purpose: the source palettes are not compared on them, while loaded
// entries carry 5.
bool SameColours(const PaletteEntry* a, const std::vector<PaletteEntry>& b) {
  for (u32 i = 0; i < 256; ++i)
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  return true;
}

// The blank after the name keeps a longer name with the same beginning from being counted.
u32 CountLines(const std::string& slot) {
  u32 n = 0;
  for (const std::string& line : vqgfxtest::RecordingLog())
    if (line.rfind(slot + " ", 0) == 0) ++n;
  return n;
}

// Loose files under a fresh root stand in for the archives; the recording
// renderer is the current one.
class Palette : public testing::Test {
 protected:
  // The renderer has to be installed before the graphics start, and the recording is cleared last
  // so that lines from the start-up do not enter a test's counts.
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    vqgfxtest::RecordingClear();
  }
  void TearDown() override {
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KFileDestroy();
  }
  // Writes an act's pal.pl2 (and pal.dat unless told not to).
  void WriteAct(int act, const Bytes& pl2, bool dat = true) {
    // Folders count from 1 while the act index of the loader counts from 0: index 4 reads "act5".
    fs::path folder = fs::path(m_root.Path()) / "DATA/GLOBAL/palette" / ("act" + std::to_string(act));
    Write(folder / "pal.pl2", pl2);
    if (dat) Write(folder / "pal.dat", Bytes(768, 1));
  }
  vqtest::TempRoot m_root;
};

// The expected values are those of a process that has not loaded a palette yet.
TEST_F(Palette, BeforeAnyLoadTheGreyRampAndPassThroughTables) {
  const PaletteEntry* p = VqWinGetPalette();
  for (u32 i = 0; i < 256; ++i) {
    ASSERT_EQ(p[i].red, i);
    ASSERT_EQ(p[i].green, i);
    ASSERT_EQ(p[i].blue, i);
    ASSERT_EQ(p[i].flags, 5);
  }
  // These tables have 65536 entries, so the low byte of the position must come back: 300 gives 44.
  for (u32 n : {0u, 1u, 2u, 65u, 66u, 67u}) {
    const u8* t = VqWinGetColorTable(n);
    for (u32 k : {0u, 1u, 300u, 65535u}) EXPECT_EQ(t[k], k & 0xFF) << "table " << n;
  }
  for (u32 n : {3u, 34u, 51u, 52u, 64u, 68u, 70u, 71u}) EXPECT_EQ(VqWinGetColorTable(n)[200], 200) << n;
  EXPECT_EQ(VqWinGetUnitColorTable(127)[9], 9);
  // On the grey ramp 11 is off by 1, 0 and 1 (squares sum to 2), while 10 and 12 both sum to 5.
  EXPECT_EQ(VqWinGetNearestPaletteIndex(10, 11, 12), 11);
  EXPECT_EQ(VqWinGetColorTable(69)[3], 255);  // the text colours are there too
}

TEST_F(Palette, BuiltFilesLoadWithAllTheirTables) {
  for (u32 seed : {1u, 99u}) {
    std::vector<PaletteEntry> palette = RandomPalette(seed);
    Bytes pl2 = vqdata::BuildPl2(palette.data());
    // The regions below take 409383 bytes and the 128 unit tables 32768; the remaining 1024 are
    // 256 palette entries of four bytes.
    ASSERT_EQ(pl2.size(), 443175u);
    WriteAct(1, pl2);
    vqgfxtest::RecordingClear();
    EXPECT_EQ(VqWinLoadPalette(nullptr, nullptr), 1u);

    // Every table of the set points at the file's bytes of that table.
    struct Region {
      // The rows cover tables 0 to 69 without a gap. Table 36, for example, is the second of the
      // region starting at 35, so its bytes lie at PL2_WHITEN + 256.
      u32 first, count, offset, size;
    } regions[] = {{0, 3, PL2_ALPHA, 65536},       {3, 32, PL2_LIGHT, 256},        {35, 16, PL2_WHITEN, 256},
                   {51, 1, PL2_SELECTION, 256},   {52, 13, PL2_TEXT_TABLES, 256}, {65, 1, PL2_ADDITIVE, 65536},
                   {66, 1, PL2_MULTIPLY, 65536},  {67, 1, PL2_BRIGHTNESS, 65536}, {68, 1, PL2_DARKEN, 256},
                   {69, 1, PL2_TEXT_COLORS, 39}};
    for (const Region& r : regions)
      for (u32 k = 0; k < r.count; ++k)
        ASSERT_EQ(std::memcmp(VqWinGetColorTable(r.first + k), pl2.data() + r.offset + k * r.size, r.size), 0)
            << "seed " << seed << " table " << r.first + k;
    for (u32 k = 0; k < 128; ++k)
      ASSERT_EQ(std::memcmp(VqWinGetUnitColorTable(k), pl2.data() + PL2_UNIT + k * 256, 256), 0) << k;
    // 12544 bytes are 49 tables of 256, more than the 32 light tables, so the copy must run on
    // into the bytes that follow them in the file.
    Bytes light(12544);
    VqWinCopyLightTables(light.data());
    EXPECT_EQ(std::memcmp(light.data(), pl2.data() + PL2_LIGHT, light.size()), 0);

    // Tables 70 and 71 are computed at load.
    const PaletteEntry* p = VqWinGetPalette();
    EXPECT_TRUE(SameColours(p, palette));
    for (u32 i : {0u, 7u, 128u, 255u}) {
      // Brightens to 170 percent and stops at 255: 100 becomes 170, 150 becomes exactly 255, and
      // 151 would give 256 and is cut. The product is computed as int, so it does not wrap at
      // eight bits.
      auto up = [](u8 c) { return static_cast<u8>(c * 170 / 100 > 255 ? 255 : c * 170 / 100); };
      EXPECT_EQ(VqWinGetColorTable(70)[i], VqCMPGetNearestColor(p, 256, up(p[i].red), up(p[i].green), up(p[i].blue)));
      EXPECT_EQ(VqWinGetColorTable(71)[i], VqCMPGetNearestColor(p, 256, p[i].red, 0, 0));
      EXPECT_EQ(p[i].flags, 5);
    }

    // The renderer got the same palette and pointers, and the blitters' store too.
    EXPECT_EQ(CountLines("SetColorTables"), 1u);
    EXPECT_EQ(CountLines("SetPalette"), 1u);
    // Addresses are compared here, not contents: the renderer and the blitters must use the very
    // tables the getter returns.
    const u8* const* given = vqgfxtest::MemoryColorTables();
    ASSERT_NE(given, nullptr);
    for (u32 n = 0; n < 72; ++n) {
      ASSERT_EQ(given[n], VqWinGetColorTable(n)) << n;
      ASSERT_EQ(VqGfxGetBlitColorTables()[n], VqWinGetColorTable(n)) << n;
    }
    EXPECT_EQ(std::memcmp(vqgfxtest::MemoryPalette(), p, 1024), 0);
  }
}

TEST_F(Palette, ShortOrMissingFilesChangeNothing) {
  Bytes good = vqdata::BuildPl2(SourcePalette(1).data());
  Bytes shortFile = good;
  // One byte less than a full file is the closest case the size check has to refuse.
  shortFile.pop_back();
  struct Case {
    const char* what;
    bool writeFile;
    Bytes bytes;
  } cases[] = {{"short", true, shortFile}, {"missing", false, {}}};

  for (bool loadedBefore : {false, true}) {
    if (loadedBefore) {
      // Act 1's colours go into act 2's folder, so this load succeeds from a place the cases below
      // do not remove.
      WriteAct(2, good, false);  // no pal.dat: the load goes on without it
      VqWinLoadActPalette(1);
      ASSERT_TRUE(SameColours(VqWinGetPalette(), SourcePalette(1)));
    }
    for (const Case& c : cases) {
      // Without this the "missing" case would still find the short file of the case before it.
      fs::remove_all(fs::path(m_root.Path()) / "DATA/GLOBAL/palette/act1");
      if (c.writeFile) WriteAct(1, c.bytes);
      // Copies are taken because the getters return pointers, which could show the state after the
      // load instead of before it.
      std::vector<PaletteEntry> before(VqWinGetPalette(), VqWinGetPalette() + 256);
      Bytes tables(VqWinGetColorTable(0), VqWinGetColorTable(0) + 65536);
      testing::internal::CaptureStderr();
      // The load returns 1 even when the file is refused, so the logged message is what tells the
      // failure.
      EXPECT_EQ(VqWinLoadActPalette(0), 1u);
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_THAT(err, HasSubstr("palette file DATA\\GLOBAL\\palette\\act1\\pal.pl2 is missing or too short"))
          << c.what;
      EXPECT_EQ(std::memcmp(VqWinGetPalette(), before.data(), 1024), 0) << c.what;
      EXPECT_EQ(std::memcmp(VqWinGetColorTable(0), tables.data(), 65536), 0) << c.what;
      // What is kept is still installed, so drawing stays defined.
      EXPECT_EQ(std::memcmp(vqgfxtest::MemoryPalette(), before.data(), 1024), 0) << c.what;
      // Before any load the table passes the low byte through, and 65535 & 0xFF is 255; afterwards
      // the last byte of the first table comes from the good file.
      EXPECT_EQ(VqWinGetColorTable(0)[65535], loadedBefore ? good[PL2_ALPHA + 65535] : 255) << c.what;
    }
  }
}

TEST_F(Palette, TheActIndexPicksTheFolder) {
  WriteAct(1, vqdata::BuildPl2(SourcePalette(1).data()));
  WriteAct(5, vqdata::BuildPl2(SourcePalette(5).data()));
  struct Case {
    u8 index;
    // Index 4 comes first, so the fall back to act 1 for index 5 shows as a change of colours.
    // Indices past 4 do not fail, they use act 1.
    int act;
  } cases[] = {{4, 5}, {5, 1}, {200, 1}, {0, 1}, {255, 1}};
  for (const Case& c : cases) {
    vqgfxtest::RecordingClear();
    EXPECT_EQ(VqWinLoadActPalette(c.index), 1u);
    EXPECT_TRUE(SameColours(VqWinGetPalette(), SourcePalette(c.act))) << int(c.index);
    // Installed by the load and once more.
    EXPECT_EQ(CountLines("SetPalette"), 2u) << int(c.index);
  }
  // A null first path means act 1; the previews' hook runs after the load.
  static int hookRuns = 0;
  // The counter is static so that a lambda without captures can reach it.
  VqWinSetPaletteLoadedHook([] { ++hookRuns; });
  // Loads act 5 first; otherwise act 1's colours could be left over from the loop and prove
  // nothing about the null path. The two loads together run the hook once.
  VqWinLoadActPalette(4);
  EXPECT_EQ(VqWinLoadPalette(nullptr, "ignored"), 1u);
  EXPECT_TRUE(SameColours(VqWinGetPalette(), SourcePalette(1)));
  EXPECT_EQ(hookRuns, 1);
  // The hook would otherwise outlast this test and run in later loads.
  VqWinSetPaletteLoadedHook(nullptr);
}

u64 gNow = 100000;
u64 FakeClock() { return gNow; }

TEST_F(Palette, RefreshInstallsAtTheStartAndTwiceMore) {
  // With the fake clock time moves only when the test changes gNow, so the limits can be checked
  // to a single unit.
  PlatSetClockSource(FakeClock);
  // The first tick after start-up installs once and ends the pending state.
  VqWinPaletteRefreshTick();
  EXPECT_EQ(CountLines("SetPalette"), 1u);
  VqWinPaletteRefreshTick();
  EXPECT_EQ(CountLines("SetPalette"), 1u);

  vqgfxtest::RecordingClear();
  const u64 start = gNow;
  VqWinPaletteRefreshStart(1);
  struct Step {
    // Each repeat needs more than 2000 since the install before it: +2000 is too early and +2001
    // installs, so the next is due after +4001, at +4002. After that third install the refresh is
    // over, and +9000 adds none.
    u64 at;
    u32 installs;  // so far, since the start
  } steps[] = {{start, 1},        {start + 1000, 1}, {start + 2000, 1}, {start + 2001, 2},
               {start + 3000, 2}, {start + 4001, 2}, {start + 4002, 3}, {start + 9000, 3}};
  for (const Step& s : steps) {
    gNow = s.at;
    VqWinPaletteRefreshTick();
    EXPECT_EQ(CountLines("SetPalette"), s.installs + 0u) << "at +" << s.at - start;
  }
  // A cancel installs at once and ends the refresh.
  VqWinPaletteRefreshStart(1);
  VqWinPaletteRefreshStart(0);
  gNow += 5000;
  VqWinPaletteRefreshTick();
  // The count goes from 3 to 5 across the start, the cancel and the late tick.
  EXPECT_EQ(CountLines("SetPalette"), 5u);
  // Takes the fake clock out again, so later code does not read a time that stands still.
  PlatSetClockSource(nullptr);
}

// 128 and 72 are the first numbers past the ends of the two sets. EXPECT_EXIT runs each call in a
// child process, so the exit does not end the test run.
TEST_F(Palette, TableNumbersOutOfRangeAreFatal) {
  EXPECT_EXIT(VqWinGetUnitColorTable(128), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(VqWinGetColorTable(72), testing::ExitedWithCode(255), "");
}

}  // namespace
