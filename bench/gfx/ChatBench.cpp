// 1000 received talk events through the lobby's chat events to its chat
// pane (split, escapes stripped, colours, print) against the same lines
// appended to the pane directly. Counter ratio_vs_append on ChatLinesIn
// compares the two in turns (the goal is 2 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "VqMulti/Chat/ChatEvents.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "kit/Kit.h"
#include "media/VqGfx.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr u32 kLines = 1000;

// Puts the lobby together once for both benchmarks: a temporary folder with the sample kit, the
// archives opened from it, the graphics, the controls and the chat screen. Each failed step
// returns early and leaves ready false, which both benchmarks test before touching the pane.
struct Setup {
  std::string folder;
  // MultiBeginForTest is given its address, so it lives in the static Setup and not on the
  // constructor's stack.
  StartOptions options{};
  std::vector<std::string> names, texts;
  std::vector<std::u16string> lines;  // what the pane ends up holding
  bool ready = false;

  Setup() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_chat.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy ending in a zero.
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
    // The lobby's controls need the window library's own window.
    if (!gpGfxRenderer) {
      PlatLayerSetHeadless(true);
      if (!VqWinStartGraphics(nullptr, 1, 1, 1)) return;
    }
    if (!VqWinInit(1, 0)) return;
    VqWinStartControls();
    if (!StringTableLoad(nullptr, 0)) return;
    MultiBeginForTest(&options);
    MultiLoadArt();
    MultiScreenOpen(true);
    // EventsOnce and AppendOnce use the pane without a null check of their own, so ready must
    // imply that it exists.
    if (!MultiChatPane()) return;
    const std::u16string escape = StringTableGetString(3994);
    for (u32 i = 0; i < kLines; ++i) {
      const std::string who = "Hero" + std::to_string(i % 40);
      names.push_back(who + "*acct" + std::to_string(i % 40));
      // The literal is cut after \xBF because the c and 1 that follow are hex digits and would be
      // read into the escape. The two bytes are U+00FF in UTF-8.
      texts.push_back("line " + std::to_string(i) + " of the talk, with a \xC3\xBF" "c1colour escape and more words");
      std::u16string line = escape + u"4<" + std::u16string(who.begin(), who.end()) + u"> " + escape + u"0line " +
                            std::u16string(std::to_string(i).begin(), std::to_string(i).end()) +
                            u" of the talk, with a colour escape and more words";
      lines.push_back(line);
    }
    ready = true;
  }
  // The static Setup is destroyed at exit. The folder name is empty if mkdtemp failed, and the
  // error_code form of remove_all reports failure without throwing.
  ~Setup() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// Google Benchmark may call a benchmark several times while settling its iteration count. The
// static keeps the set-up to one run, made on first use, and a failed one is not tried again.
Setup& Scene() {
  static Setup s;
  return s;
}

// The pane is emptied before the clock starts, so every run begins alike and clearing is not
// counted. The events carry plain pointers into names and texts, which outlive the call.
double EventsOnce(const Setup& s) {
  VqWinTextBoxClear(MultiChatPane());
  const auto start = Clock::now();
  for (u32 i = 0; i < kLines; ++i) ChatEventDispatch(ChatEvent{5, 0, 0, s.names[i].c_str(), s.texts[i].c_str()});
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double AppendOnce(const Setup& s) {
  ControlRecord* pane = MultiChatPane();
  VqWinTextBoxClear(pane);
  const auto start = Clock::now();
  for (const std::u16string& line : s.lines) VqWinTextBoxAddLine(pane, line.c_str(), 0, 0, 0);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The library's own time column also takes in the clearing of the pane, while us_per_1000 sums
// only what EventsOnce measured.
void ChatLinesIn(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("the lobby's chat pane did not start");
    return;
  }
  double total = 0;
  for (auto _ : state) total += EventsOnce(s);
  state.counters["us_per_1000"] = total / static_cast<double>(state.iterations());
  // The best of five turns each way, taken in turns.
  double events = 1e30, append = 1e30;
  // Taking the smallest time drops turns slowed by other work on the machine. With best times of
  // 900 and 600 us the ratio is 1.5.
  for (int turn = 0; turn < 5; ++turn) {
    events = std::min(events, EventsOnce(s));
    append = std::min(append, AppendOnce(s));
  }
  state.counters["ratio_vs_append"] = events / append;
}

void ChatPaneAppendOnly(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("the lobby's chat pane did not start");
    return;
  }
  double total = 0;
  for (auto _ : state) total += AppendOnce(s);
  state.counters["us_per_1000"] = total / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(ChatLinesIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChatPaneAppendOnly)->Unit(benchmark::kMicrosecond);
