// 500 sprites of vqscene's sprites scene through the graphics front's
// DrawImage into the windowed renderer at 800 x 600, between BeginScene and
// EndScene, against copying the same visible rectangles, decoded beforehand,
// with one memcpy a row into the same buffer. Counters: ms_per_frame and, for
// the sprites, ratio_vs_memcpy (the goal is 3.0 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "FrameBench.h"
#include "Platform/PlatWindow.h"
#include "gdi/GdiRenderer.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "tools/vqscene/VqScenes.h"

namespace {

constexpr i32 W = 800, H = 600;
using Clock = std::chrono::steady_clock;

// A visible rectangle of a sprite and its decoded pixels.
struct Copy {
  std::vector<u8> pixels;  // the frame, width x height, top row first
  i32 width = 0;
  i32 left = 0, top = 0, columns = 0, rows = 0;  // on screen
  i32 fromX = 0, fromY = 0;                       // in the frame
};

struct Setup {
  vqscene::Assets assets;
  std::vector<vqscene::Sprite> plan;
  std::vector<Copy> copies;
  framebench::AnyColorTables colorTables;
  bool ready = false;

  Setup() {
    std::ifstream in(VQ_DATA_SOURCE_DIR "/gfx/cel/arrow16.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vqdata::CelSource source;
    std::string why;
    if (!vqdata::ParseCelSource(text, &source, &why) || !vqscene::TakeAssets(&assets, vqdata::BuildCel(source), {}, &why)) {
      std::fprintf(stderr, "bench_gfx: arrow16: %s\n", why.c_str());
      return;
    }
    // The scene's sprites without the shadows: DrawImage alone is measured.
    plan = vqscene::SpritePlan(500, 1, W, H);
    for (vqscene::Sprite& s : plan) s.shadow = false;
    PlatLayerSetHeadless(true);
    if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 1)) {
      std::fprintf(stderr, "bench_gfx: the windowed renderer did not start\n");
      return;
    }
    colorTables.Install();
    for (const vqscene::Sprite& s : plan) copies.push_back(Decode(s));
    ready = true;
  }

  Copy Decode(const vqscene::Sprite& s) {
    CelContext c{};
    c.hCel = assets.arrow;
    c.nDirection = s.direction;
    c.nFrame = s.frame;
    const CelFrame* f = VqCMPCelGetFrame(&c);
    c.pFrame = const_cast<CelFrame*>(f);
    Copy k;
    const i32 w = static_cast<i32>(VqCMPCelGetWidth(f)), h = static_cast<i32>(VqCMPCelGetHeight(f));
    const i32 ox = VqCMPCelGetOffsetX(f), oy = VqCMPCelGetOffsetY(f);
    k.width = w;
    k.pixels.assign(static_cast<size_t>(w) * h, 0);
    VqCMPCelDrawFrame(&c, -ox, h - 1 - oy, 0, w, k.pixels.data(), h, w, nullptr, nullptr, nullptr);
    const i32 left = s.x + ox, top = s.y + oy - h + 1;
    k.left = left < 0 ? 0 : left;
    k.top = top < 0 ? 0 : top;
    k.columns = (left + w > W ? W : left + w) - k.left;
    k.rows = (top + h > H ? H : top + h) - k.top;
    k.fromX = k.left - left;
    k.fromY = k.top - top;
    return k;
  }
};

Setup& Scene() {
  static Setup s;
  return s;
}

double DrawFrame(const Setup& s) {
  const auto start = Clock::now();
  BeginScene(0, 0, 0, 0);
  for (const vqscene::Sprite& p : s.plan) {
    CelContext c{};
    c.hCel = s.assets.arrow;
    c.nDirection = p.direction;
    c.nFrame = p.frame;
    DrawImage(&c, p.x, p.y, p.light, p.blend, nullptr);
  }
  gpGfxRenderer->EndScene();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CopyFrame(const Setup& s) {
  const auto start = Clock::now();
  u8* screen = GdiBackBuffer();
  for (const Copy& k : s.copies)
    for (i32 r = 0; r < k.rows; ++r)
      std::memcpy(screen + static_cast<size_t>(k.top + r) * W + k.left,
                  k.pixels.data() + static_cast<size_t>(k.fromY + r) * k.width + k.fromX,
                  static_cast<size_t>(k.columns > 0 ? k.columns : 0));
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The copy's time a frame, the best of a few batches, for the ratio.
double CopyMs(const Setup& s) {
  static const double ms = framebench::BestFrameMs([&s] { return CopyFrame(s); });
  return ms;
}

void Sprites500(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no scene");
    return;
  }
  framebench::TimeFrames(state, [&s] { return DrawFrame(s); }, [&s] { return CopyMs(s); });
}

void Sprites500Memcpy(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no scene");
    return;
  }
  framebench::TimeFrames(state, [&s] { return CopyFrame(s); });
}

}  // namespace

BENCHMARK(Sprites500)->Unit(benchmark::kMillisecond);
BENCHMARK(Sprites500Memcpy)->Unit(benchmark::kMillisecond);
