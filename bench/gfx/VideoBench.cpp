// One 468 x 60 panel frame decoded and drawn through the full-screen
// software renderer against copying the same frame's bytes into the frame
// buffer with memcpy. Counter ratio_vs_memcpy on VideoPanelFrame compares
// the two (the goal is 8 or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatDDraw.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVideo.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "bench/gfx/FrameBench.h"
#include "kit/VideoWriter.h"
#include "media/VqGfxBlit.h"
#include "media/VqVideoPlay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 kX = 86, kBottom = 130;
constexpr u32 kFrames = 250, kFrameMs = 40;

// The panel's folder, set as the base path only around an open: the other
// benchmarks of the program keep theirs.
class Folder {
 public:
  explicit Folder(std::string path) : m_path(std::move(path)) {}
  template <class F>
  void Within(F&& call) const {
    char before[1024] = {};
    KFileGetBasePath(before, sizeof(before));
    KFileSetBasePath((PlatHostToGamePath(m_path) + "\\").c_str());
    call();
    KFileSetBasePath(before);
  }

 private:
  std::string m_path;
};

struct Setup {
  std::string root;
  std::vector<u8> frame;  // one decoded frame, 468 x 60 palette indices
  SoftwareBlitCallbacks callbacks{};
  FrontDisplaySettings settings{};
  PlatHwnd window = 0;
  VideoRecord video{nullptr, 0, kX, kBottom};
  bool ready = false;

  Setup() {
    root = (std::filesystem::temp_directory_path() / ("bench_gfx_video." + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(root);
    std::vector<u8> bytes;
    std::string why;
    if (!vqdata::BuildVideo(vqdata::VideoCard{468, 60, kFrames, 25, 0}, &bytes, &why)) {
      std::fprintf(stderr, "bench_gfx: the panel video: %s\n", why.c_str());
      return;
    }
    std::ofstream(root + "/panel.smk", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    PlatLayerSetHeadless(true);
    SysFillSystemInfo();
    VqGfxBlitInit(&callbacks);
    window = PlatWindowCreateEx("VideoBench", "VideoBench", 0, 0, 0, 0, 640, 480, PlatDefWindowProc);
    RendererInterface* r = &gtDDrawRenderer;
    if (r->Initialize(nullptr) != 1 || r->OpenDisplay(&settings, &callbacks) != 1 || r->CreateDisplay(window, 0) != 1) {
      std::fprintf(stderr, "bench_gfx: the full-screen software renderer did not start\n");
      return;
    }
    PaletteEntry palette[256];
    u8 rgb[768];
    PlatVideoFixedPalette(rgb);
    for (u32 i = 0; i < 256; ++i) palette[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    r->SetPalette(palette);
    frame.assign(468 * 60, 0);
    ready = true;
  }
  ~Setup() {
    if (ready) {
      gtDDrawRenderer.VideoClose(&video);
      gtDDrawRenderer.ReleaseDisplay();
      gtDDrawRenderer.Shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Open() {
    Folder(root).Within([this] { gtDDrawRenderer.VideoOpen("panel.smk", &video, 's'); });
  }
};

Setup& Scene() {
  static Setup s;
  return s;
}

// The panel's frames on the test clock, each due when drawn; a video that
// ended is opened again, untimed.
struct Playing {
  Setup& s;
  u64 tick;
  explicit Playing(Setup& setup) : s(setup) {
    PlatTestClockEnable(true);
    tick = PlatTestClockNow();
    gtDDrawRenderer.BeginScene(0, 0, 0, 0);
  }
  ~Playing() {
    gtDDrawRenderer.EndScene();
    PlatTestClockEnable(false);
  }
  double Frame() {
    if (!s.video.handle) s.Open();
    tick += kFrameMs;
    PlatTestClockAdvanceTo(tick);
    const auto start = Clock::now();
    gtDDrawRenderer.VideoDrawFrame(&s.video);
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
};

double CopyFrame(const Setup& s) {
  const auto start = Clock::now();
  for (i32 r = 0; r < 60; ++r)
    std::memcpy(gpFrameBuffer + static_cast<size_t>(kBottom - 60 + r) * gnBufferWidth + kX,
                s.frame.data() + static_cast<size_t>(r) * 468, 468);
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The copy's best time a frame, measured inside a scene.
double CopyMs(const Setup& s) {
  static const double ms = framebench::BestFrameMs([&s] { return CopyFrame(s); });
  return ms;
}

void VideoPanelFrame(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no renderer");
    return;
  }
  Playing playing(s);
  playing.Frame();
  // What the panel drew is the copy's source.
  for (i32 r = 0; r < 60; ++r)
    std::memcpy(s.frame.data() + static_cast<size_t>(r) * 468,
                gpFrameBuffer + static_cast<size_t>(kBottom - 60 + r) * gnBufferWidth + kX, 468);
  framebench::TimeFrames(state, [&playing] { return playing.Frame(); }, [&s] { return CopyMs(s); });
}

void VideoPanelMemcpy(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no renderer");
    return;
  }
  gtDDrawRenderer.BeginScene(0, 0, 0, 0);
  framebench::TimeFrames(state, [&s] { return CopyFrame(s); });
  gtDDrawRenderer.EndScene();
}

}  // namespace

BENCHMARK(VideoPanelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(VideoPanelMemcpy)->Unit(benchmark::kMicrosecond);
