// A launcher screen change through the toolkit (the screen cleared, the
// common backdrop and a message box from the control table) against the
// same steps by hand: the controls destroyed, the same two palette loads
// the toolkit makes, and the same seven controls made from records built
// beforehand through VqWinCreateControl. Counter ratio_vs_direct on the
// toolkit's run compares the two in turns (the goal is 1.5 or less);
// palette_share tells how much of the direct run the palettes take.
// TermsWrap wraps a 64 KB terms text at 540 pixels in the terms' font;
// TermsWidths measures the same characters one by one without wrapping.
// TermsWrap's ratio_vs_widths compares the two (the goal is 2.0 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "VqLaunch/Src/Logon.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "kit/Kit.h"
#include "media/VqGfx.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char16_t* kBody = u"Enter: single player   Esc: quit";
// The rows of the backdrop and of a two-button message box without a title.
constexpr u32 kRows[] = {8, 6, 7, 281, 283, 284, 287};

void Nothing() {}

struct Setup {
  std::string folder;
  std::vector<ControlCreateInfo> records;
  bool ready = false;

  Setup() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_menu.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    folder = buf.data();
    std::string why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, folder + "/kit", &why)) {
      std::fprintf(stderr, "bench_gfx: the kit: %s\n", why.c_str());
      return;
    }
    PlatSetInstallFolder((folder + "/kit").c_str());
    SysFillSystemInfo();
    FileSystemStart(0, 0);
    if (!VqWinOpenDataArchives()) return;
    // The other benchmarks of the program may have started the front.
    if (!gpGfxRenderer) {
      PlatLayerSetHeadless(true);
      if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 1)) return;
    }
    VqWinInitFonts();
    if (!StringTableLoad(nullptr, 0)) return;
    MenuResourcesLoad();
    // The records as the toolkit makes them, with the message box's keys and captions.
    for (u32 row : kRows) records.push_back(MenuGetRow(row));
    MenuSetField(&records[4], 6, 13);
    MenuSetField(&records[4], 7, 5102);
    MenuSetField(&records[5], 6, 27);
    MenuSetField(&records[5], 7, 5103);
    ready = true;
  }
  ~Setup() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

Setup& Scene() {
  static Setup s;
  return s;
}

std::vector<ControlRecord*> gDirect;

double Palettes() {
  const auto start = Clock::now();
  VqWinLoadPalette(MENU_CHAR_DAT, MENU_CHAR_PL2);
  VqWinLoadPalette(MENU_SKY_DAT, MENU_SKY_PL2);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double DirectSwitch(const Setup& s) {
  const auto start = Clock::now();
  for (ControlRecord*& c : gDirect) VqWinDestroyControl(&c);
  gDirect.clear();
  Palettes();
  for (std::size_t i = 0; i < s.records.size(); ++i) {
    ControlRecord* c = VqWinCreateControl(&s.records[i]);
    if (i >= 3) VqWinSetControlModal(c, 1);
    gDirect.push_back(c);
  }
  VqWinSetModalLayer(gDirect[3], 1);
  VqWinTextBoxAddLine(gDirect.back(), kBody, 0, 0, 0);
  VqWinFreeDeadControls();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double ToolkitSwitch() {
  const auto start = Clock::now();
  MenuTitleBackground();
  MenuMessageBox(nullptr, kBody, 5102, 5103, Nothing, Nothing, 1, 0);
  VqWinFreeDeadControls();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void DestroyDirect() {
  for (ControlRecord*& c : gDirect) VqWinDestroyControl(&c);
  gDirect.clear();
  VqWinFreeDeadControls();
}

// Toolkit over direct: the best of five batches of 50 switches each way, the
// two ways taking turns so that both see the same load on the machine.
double RatioVsDirect(const Setup& s) {
  double toolkit = 1e30, direct = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    double t = 0, d = 0;
    for (int i = 0; i < 50; ++i) t += ToolkitSwitch();
    MenuClearScreen();
    VqWinFreeDeadControls();
    for (int i = 0; i < 50; ++i) d += DirectSwitch(s);
    DestroyDirect();
    toolkit = std::min(toolkit, t / 50);
    direct = std::min(direct, d / 50);
  }
  return toolkit / direct;
}

void MenuScreenSwitch(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("the front end did not start");
    return;
  }
  double total = 0;
  for (auto _ : state) total += ToolkitSwitch();
  MenuClearScreen();
  VqWinFreeDeadControls();
  const double each = total / static_cast<double>(state.iterations());
  state.counters["us_per_switch"] = each;
  state.counters["ratio_vs_direct"] = RatioVsDirect(s);
}

void MenuScreenDirect(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("the front end did not start");
    return;
  }
  double total = 0, palettes = 0;
  for (auto _ : state) {
    total += DirectSwitch(s);
    state.PauseTiming();
    palettes += Palettes();
    state.ResumeTiming();
  }
  DestroyDirect();
  state.counters["us_per_switch"] = total / static_cast<double>(state.iterations());
  state.counters["palette_share"] = palettes / total;
}

// Paragraphs of words of 2 to 11 letters, 64 KB of characters.
const std::u16string& TermsText() {
  static const std::u16string text = [] {
    std::u16string t;
    u32 seed = 12345;
    while (t.size() < 32768) {
      seed = seed * 1103515245u + 12345u;
      const u32 letters = 2 + (seed >> 16) % 10;
      for (u32 k = 0; k < letters; ++k) t.push_back(static_cast<char16_t>(u'a' + (seed >> (k % 16)) % 26));
      t += (seed >> 8) % 40 == 0 ? u".\r\n\r\n" : u" ";
    }
    return t;
  }();
  return text;
}

double WidthsOnce() {
  const std::u16string& text = TermsText();
  const auto start = Clock::now();
  i64 sum = 0;
  for (char16_t c : text) sum += TermsFontWidth(c);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double WrapOnce() {
  const auto start = Clock::now();
  std::vector<std::u16string> lines = TermsWrap(TermsText(), TERMS_WRAP_WIDTH, TermsFontWidth);
  benchmark::DoNotOptimize(lines.data());
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void TermsWidths(benchmark::State& state) {
  if (!Scene().ready) {
    state.SkipWithError("the front end did not start");
    return;
  }
  VqWinSetFont(TERMS_FONT);
  double total = 0;
  for (auto _ : state) total += WidthsOnce();
  state.counters["us_per_text"] = total / static_cast<double>(state.iterations());
}

void TermsWrapBench(benchmark::State& state) {
  if (!Scene().ready) {
    state.SkipWithError("the front end did not start");
    return;
  }
  VqWinSetFont(TERMS_FONT);
  double total = 0;
  for (auto _ : state) total += WrapOnce();
  state.counters["us_per_text"] = total / static_cast<double>(state.iterations());
  // The best of five turns each way, taken in turns.
  double wrap = 1e30, widths = 1e30;
  for (int turn = 0; turn < 5; ++turn) {
    wrap = std::min(wrap, WrapOnce());
    widths = std::min(widths, WidthsOnce());
  }
  state.counters["ratio_vs_widths"] = wrap / widths;
}

}  // namespace

BENCHMARK(TermsWrapBench)->Name("TermsWrap")->Unit(benchmark::kMicrosecond);
BENCHMARK(TermsWidths)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuScreenSwitch)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuScreenDirect)->Unit(benchmark::kMicrosecond);
