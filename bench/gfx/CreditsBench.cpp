// The credits screen's fill: the kit's credits file decoded, laid out and
// added to the three rolling boxes (CreditsFill), against the same lines,
// laid out beforehand, added to the same boxes without any reading
// (CreditsAppendOnly). Counter ratio_vs_append on CreditsFill compares the
// two in turns (the goal is 1.5 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqLaunch/Src/Credits.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "kit/FontWriter.h"
#include "media/VqGfx.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Boxes passes this array's address to the control as an integer; at namespace scope it outlives
// every box.
const i32 kFont[2] = {4, 0};  // the credits' font, FontFormal10

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string and no error of its own.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writing to a stream that failed to open does nothing and leaves it failed, so a missing folder
// comes back as false too.
bool WriteFile(const fs::path& path, const std::vector<u8>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// Writes only the one font the boxes need into a temporary folder, starts the renderer and fonts,
// and keeps the credits twice: as raw bytes for FillOnce and as finished columns for AppendOnce.
struct Setup {
  std::vector<u8> file;       // the kit's credits as packed: CR LF line ends
  CreditsColumns laidOut;     // what the file fills, for the append-only run
  bool ready = false;

  Setup() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_credits.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    const std::string folder = buf.data();
    vqdata::FontSource source;
    std::string why;
    if (!vqdata::ParseFontSource(ReadAll(VQ_DATA_SOURCE_DIR "/gfx/font/FontFormal10.txt"), &source, &why)) {
      std::fprintf(stderr, "bench_gfx: FontFormal10: %s\n", why.c_str());
      return;
    }
    std::vector<u8> cel, table;
    vqdata::BuildFont(source, &cel, &table);
    const fs::path fonts = fs::path(folder) / "DATA/LOCAL/Font/Latin";
    std::error_code ec;
    // The error code is not looked at here: if the folders are missing, the WriteFile calls below
    // fail and end the set-up.
    fs::create_directories(fonts, ec);
    if (!WriteFile(fonts / "FontFormal10.vc6", cel) || !WriteFile(fonts / "FontFormal10.tbl", table)) return;
    FileSystemStart(1, 0);
    // The base path is the temporary folder in the game's path form, closed with a backslash, and
    // it is set before VqWinInitFonts so that the font written above can be found.
    KFileSetBasePath((PlatHostToGamePath(folder) + "\\").c_str());
    if (!gpGfxRenderer) {
      PlatLayerSetHeadless(true);
      if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 1)) {
        std::fprintf(stderr, "bench_gfx: the windowed renderer did not start\n");
        return;
      }
    }
    VqWinInitFonts();
    std::string text;
    // Puts a CR before each LF, so "A\nB" becomes "A\r\nB". The source text must have bare LF
    // ends, since a CR already there would be doubled.
    for (char c : ReadAll(VQ_DATA_SOURCE_DIR "/files/vqdata.yaq/data/local/ui/ENG/Credits.txt")) {
      if (c == '\n') text += '\r';
      text += c;
    }
    file.assign(text.begin(), text.end());
    // Made by the same decode and layout calls, from the same bytes, as the timed fill, so both
    // runs add the same lines.
    laidOut = CreditsLayout(CreditsDecode(file.data(), static_cast<u32>(file.size())));
    // Guards against timing a missing or nearly empty credits file: 50 centre lines are refused,
    // 51 accepted.
    ready = laidOut.centre.size() > 50;
  }
};

Setup& S() {
  static Setup s;
  return s;
}

// The credits screen's three boxes (first, second, centre).
struct Boxes {
  ControlRecord* box[3] = {};
  // Each timed run gets its own three boxes, so lines never pile up from one run to the next. The
  // arrays x and flags share the index k with box, in the order first, second, centre.
  Boxes() {
    const i32 x[3] = {560, 570, 440};
    const u32 flags[3] = {VqWIN_TEXTBOX_RIGHT, 0, VqWIN_TEXTBOX_CENTRE};
    for (u32 k = 0; k < 3; ++k) {
      ControlCreateInfo info{};
      info.word[0] = VqWIN_TEXTBOX;
      info.word[1] = static_cast<std::uintptr_t>(x[k]);
      info.word[2] = 615;
      info.word[3] = 250;
      info.word[4] = 610;
      info.word[10] = reinterpret_cast<std::uintptr_t>(kFont);
      info.word[11] = VqWIN_TEXTBOX_TICKER | flags[k];
      box[k] = VqWinCreateControl(&info);
    }
  }
  // The loop variable is a reference because VqWinDestroyControl takes the address of the pointer,
  // here the array's own element.
  ~Boxes() {
    for (ControlRecord*& b : box) VqWinDestroyControl(&b);
  }
};

// Decoding, layout and filling are timed together. The boxes are made before the clock starts and
// destroyed after the result has been worked out, so neither counts.
double FillOnce(const Setup& s) {
  Boxes b;
  const auto start = Clock::now();
  // The leading :: names the credits screen's own function and not the benchmark of the same name
  // further down.
  benchmark::DoNotOptimize(
      ::CreditsFill(b.box, CreditsLayout(CreditsDecode(s.file.data(), static_cast<u32>(s.file.size())))));
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The same lines straight into the boxes, the lead-out and "The End" too.
double AppendOnce(const Setup& s) {
  Boxes b;
  const auto start = Clock::now();
  // The lists stand in the same order as the boxes, since one index k picks both; changing one
  // order alone would put lines in the wrong box.
  const std::vector<CreditsLine>* lists[3] = {&s.laidOut.first, &s.laidOut.second, &s.laidOut.centre};
  for (u32 k = 0; k < 3; ++k)
    for (const CreditsLine& line : *lists[k]) VqWinTextBoxAddLine(b.box[k], line.text.c_str(), line.color, 0, 0);
  // The 50 blank lines and the closing one are not in laidOut, so they are added by hand to match
  // what the fill adds.
  for (int k = 0; k < 50; ++k) VqWinTextBoxAddLine(b.box[2], u"", 4, 0, 0);
  VqWinTextBoxAddLine(b.box[2], u"The End", 4, 0, 0);
  benchmark::DoNotOptimize(VqWinTextBoxGetTopLine(b.box[2]));
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Each batch averages 200 runs each way and the lowest average of five is kept, 2000 runs in all.
// Alternating the two lets a change in the machine's load fall on both.
double RatioVsAppend(const Setup& s) {
  double fill = 1e30, append = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    double f = 0, a = 0;
    for (int i = 0; i < 200; ++i) f += FillOnce(s);
    for (int i = 0; i < 200; ++i) a += AppendOnce(s);
    fill = std::min(fill, f / 200);
    append = std::min(append, a / 200);
  }
  return fill / append;
}

// The library's time column includes making and destroying the boxes; us_per_fill does not.
void CreditsFill(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("the credits could not be read");
    return;
  }
  double total = 0;
  for (auto _ : state) total += FillOnce(s);
  state.counters["us_per_fill"] = total / static_cast<double>(state.iterations());
  state.counters["ratio_vs_append"] = RatioVsAppend(s);
}

void CreditsAppendOnly(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("the credits could not be read");
    return;
  }
  double total = 0;
  for (auto _ : state) total += AppendOnce(s);
  state.counters["us_per_fill"] = total / static_cast<double>(state.iterations());
}

}  // namespace

// At this scope the name covers both the credits screen's function and the benchmark; the one
// taking benchmark::State& is picked by its type. With no Unit given, the time column is in
// nanoseconds.
BENCHMARK(CreditsFill);
BENCHMARK(CreditsAppendOnly);
