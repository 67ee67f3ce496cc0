// The sprites:500 frame of vqscene through the graphics front on the Glide
// renderer at 800 x 600 (SDL's offscreen driver, OpenGL on Mesa), the board
// finished, against the same quads drawn straight through OpenGL, one draw
// each, their textures made beforehand. Counters: ms_per_frame,
// ratio_vs_gl (the goal is 2.0 or less; the two frames alternate) and ratio_vs_gdi (against the
// windowed renderer's Sprites500; absolute GPU times hold only on a GPU).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "FrameBench.h"
#include "GlSprites.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"
#include "Platform/PlatWindow.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "tools/vqscene/VqScenes.h"

double GdiSprites500Ms();

namespace {

constexpr i32 W = 800, H = 600;
using Clock = std::chrono::steady_clock;

struct GlideSetup {
  vqscene::Assets assets;
  std::vector<vqscene::Sprite> plan;
  framebench::AnyColorTables colorTables;
  framebench::GlSpriteScene gl;
  GrFinishFn finish = nullptr;
  double gdiMs = 0;
  bool ready = false;

  GlideSetup() {
    gdiMs = GdiSprites500Ms();
    if (!framebench::LoadSpritePlan(&assets, &plan, W, H)) return;
    // The windowed renderer's run leaves a headless window: the GPU one
    // needs SDL's.
    if (VqGfxGetWindow()) VqGfxDestroyWindow();
    VqGfxShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PlatLayerSetHeadless(false);
    if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 4, 0) || !VqGfxCreateWindow(0, 1)) {
      std::fprintf(stderr, "bench_gfx: the Glide renderer did not start: %s\n", PlatGlProbeLine().c_str());
      return;
    }
    colorTables.Install();
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
    SetPalette(palette);
    finish = reinterpret_cast<GrFinishFn>(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), "_grFinish@0"));
    ready = gl.Build(assets, plan, palette, W, H);
  }

};

GlideSetup& Scene() {
  static GlideSetup s;
  return s;
}

double GlideFrame(const GlideSetup& s) {
  const auto start = Clock::now();
  framebench::DrawSpritePlan(s.assets, s.plan);
  s.finish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Sprites500Glide(benchmark::State& state) {
  GlideSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  framebench::TimeAgainstGl(state, [&s] { return GlideFrame(s); }, [&s] { return s.gl.Frame(); }, s.gdiMs);
}

void Sprites500Gl(benchmark::State& state) {
  GlideSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  framebench::TimeFrames(state, [&s] { return s.gl.Frame(); });
}

}  // namespace

BENCHMARK(Sprites500Glide)->Unit(benchmark::kMillisecond);
BENCHMARK(Sprites500Gl)->Unit(benchmark::kMillisecond);
