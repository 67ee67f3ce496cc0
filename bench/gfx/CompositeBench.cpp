// Eleven lobby figures drawn for one frame through the window library's
// three figure passes (shadows, figures, name plates) against the same layer
// cels, shadows and names drawn straight through the renderer from contexts
// built beforehand. Counter ratio_vs_direct on the figures' run compares the
// two in turns (the goal is 1.5 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "kit/Kit.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

using Clock = std::chrono::steady_clock;

// The strip's figures: the seven classes and four of the lobby's other users.
constexpr u32 kClasses[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 23};

// One draw made ready in advance: a cel context with its figure's position, so that DirectOnce
// looks nothing up while the clock runs.
struct Layer {
  CelContext context;
  i32 x, y;
};

// Starts the archives, renderer, cel code and fonts, then makes the eleven figures. A figure that
// cannot be made ends the set-up with ready false, even if units already holds some, and both
// benchmarks then report an error.
struct Setup {
  std::vector<VqWinComposite*> units;
  bool ready = false;

  Setup() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_composite.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    const std::string folder = buf.data();
    std::string why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, folder + "/kit", &why)) {
      std::fprintf(stderr, "bench_gfx: the kit: %s\n", why.c_str());
      return;
    }
    PlatSetInstallFolder((folder + "/kit").c_str());
    SysFillSystemInfo();
    FileSystemStart(0, 0);
    if (!VqWinOpenDataArchives()) return;
    // A renderer already running in this process is kept; only without one is a headless window
    // made.
    if (!gpGfxRenderer) {
      PlatLayerSetHeadless(true);
      if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 1)) return;
    }
    // A cache limit of zero is taken to mean that the cel code has not been started; otherwise the
    // cache keeps its present size.
    if (!VqCMPGetSpriteCacheLimit()) VqCMPInit(nullptr, 64u << 20, 4096, 0);
    VqWinInitFonts();
    u8 look[16], colours[16];
    // Every figure gets the same look and colour bytes, so the figures differ only in class, place
    // and what follows from the class.
    std::memset(look, 0, sizeof(look));
    std::memset(colours, 255, sizeof(colours));
    for (u32 i = 0; i < 11; ++i) {
      VqWinComposite* u = VqWinCompositeCreate(kClasses[i], 5, look, colours);
      if (!u) {
        std::fprintf(stderr, "bench_gfx: no figure of class %u\n", kClasses[i]);
        return;
      }
      // The figures stand 60 apart in one row, the first at x = 70 and the last, i = 10, at 670.
      VqWinCompositeSetX(u, 70 + 60 * static_cast<i32>(i));
      VqWinCompositeSetY(u, 500);
      VqWinCompositeSetStrings(u, u"account", u"Character", u"", u"East", 40, VqWinProductCode("VqDV"));
      // All three flags are set so that each figure has a shadow, a body and a name to draw, the
      // same three things DirectOnce draws by hand.
      VqWinCompositeSetFlags(u, COMPOSITE_SHOWN | COMPOSITE_NAME | COMPOSITE_SHADOW);
      units.push_back(u);
    }
    ready = true;
  }
};

Setup& S() {
  static Setup s;
  return s;
}

// The layers each unit draws at its current frame, as the figure pass makes them.
std::vector<Layer> DirectLayers(const Setup& s) {
  // The contexts are a snapshot of each figure's frame at the time of the call. They are not
  // refreshed between the frames that DirectOnce draws.
  std::vector<Layer> layers;
  for (VqWinComposite* u : s.units) {
    const CofView* cof = VqWinCompositeCurrentCof(u);
    for (u32 i = 0; i < cof->layers; ++i) {
      Layer l{CelContext{}, u->x, u->y};
      // The i-th place in drawing order is turned into a component for the figure's direction. The
      // list keeps that order, so DirectOnce paints later layers over earlier ones.
      VqWinCompositeLayerContext(u, VqWinCofDrawComponent(*cof, u->direction, 0, i), &l.context);
      // The figure's direction is counted in the COF's own numbering, so it is converted with the
      // COF's direction count before DrawShadow and DrawImage use it.
      l.context.nDirection = VqWinCofDirectionToGame(u->direction, cof->directions);
      l.context.dwCelFlags |= 2;
      layers.push_back(l);
    }
  }
  return layers;
}

// Only the drawing is timed: the frame's present waits for the display.
double FiguresOnce() {
  if (!BeginScene(0, 0, 0, 0)) return 0;
  const auto start = Clock::now();
  // The passes run over the whole row one after another, so all shadows are down before the first
  // figure, and the names come last.
  for (u32 pass = 0; pass < 3; ++pass) VqWinDrawPreviews(pass);
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  VqGfxEndFrame();
  return us;
}

// Draws by hand what the three passes draw, in the same order: the shadows of all layers, then all
// layers, then the names. As in FiguresOnce, the clock stops before VqGfxEndFrame.
double DirectOnce(std::vector<Layer>& layers, const Setup& s) {
  if (!BeginScene(0, 0, 0, 0)) return 0;
  const auto start = Clock::now();
  for (Layer& l : layers) DrawShadow(&l.context, l.x - 2, l.y);
  for (Layer& l : layers) DrawImage(&l.context, l.x, l.y, 0xFFFFFFFFu, 5, nullptr);
  // VqWinSetFont hands back the font in use before, which is put back after the names so that the
  // next frame finds it unchanged.
  const FontId before = VqWinSetFont(12);
  // Half the text's width is taken off x to centre the name under its figure: a name 40 wide on
  // the figure at x = 130 starts at 110.
  for (VqWinComposite* u : s.units)
    VqWinDrawText(u->characterName, u->x - VqWinGetTextWidth(u->characterName) / 2, u->y + 6, 0, 0);
  VqWinSetFont(before);
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  VqGfxEndFrame();
  return us;
}

// The layers are built once, ahead of both clocks. Each batch averages 50 frames each way and the
// best average of five counts, so 2.4 us against 2.0 us gives 1.2.
double RatioVsDirect(Setup& s) {
  std::vector<Layer> layers = DirectLayers(s);
  double figures = 1e30, direct = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    double f = 0, d = 0;
    for (int i = 0; i < 50; ++i) f += FiguresOnce();
    for (int i = 0; i < 50; ++i) d += DirectOnce(layers, s);
    figures = std::min(figures, f / 50);
    direct = std::min(direct, d / 50);
  }
  return figures / direct;
}

// us_per_frame holds drawing alone, whereas the library's time column includes beginning and
// presenting the frame. The 500 frames of RatioVsDirect run after the timed loop and do not enter
// that column.
void CompositePreviewDraw(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("the figures could not be made");
    return;
  }
  double total = 0;
  for (auto _ : state) total += FiguresOnce();
  state.counters["us_per_frame"] = total / static_cast<double>(state.iterations());
  state.counters["ratio_vs_direct"] = RatioVsDirect(s);
}

void CompositeLayersDirect(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("the figures could not be made");
    return;
  }
  // Made before the loop, so building the contexts shows in neither the counter nor the library's
  // time.
  std::vector<Layer> layers = DirectLayers(s);
  double total = 0;
  for (auto _ : state) total += DirectOnce(layers, s);
  state.counters["us_per_frame"] = total / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(CompositePreviewDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompositeLayersDirect)->Unit(benchmark::kMicrosecond);
