// 100 lines of 60 characters in the kit's Font16 through VqWinDrawText into
// the windowed renderer's buffer at 800 x 600, between BeginScene and
// EndScene, against copying the same glyph rectangles, decoded beforehand,
// with one memcpy a row. Counters: ms_per_frame and, for the text,
// ratio_vs_memcpy (the goal is 3.0 or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "FrameBench.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinFont.h"
#include "gdi/GdiRenderer.h"
#include "kit/FontWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

namespace fs = std::filesystem;

constexpr i32 W = 800, H = 600, kLines = 100, kColumns = 60;
constexpr u32 kColor = 1;
using Clock = std::chrono::steady_clock;

struct Line {
  std::u16string text;
  i32 x, y;
};

// A glyph's visible rectangle on screen and its decoded pixels.
struct Copy {
  const std::vector<u8>* pixels;
  i32 width;
  i32 left, top, columns, rows, fromX, fromY;
};

bool WriteFile(const fs::path& path, const std::vector<u8>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

struct Setup {
  std::string folder;
  std::vector<Line> lines;
  std::vector<std::vector<u8>> glyphPixels = std::vector<std::vector<u8>>(256);
  std::vector<Copy> copies;
  framebench::AnyColorTables colorTables;
  bool ready = false;

  Setup() {
    // The kit's Font16 in a scratch folder that the file layer reads.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gfx_text.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    folder = buf.data();
    std::ifstream in(VQ_DATA_SOURCE_DIR "/gfx/font/Font16.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vqdata::FontSource source;
    std::string why;
    if (!vqdata::ParseFontSource(text, &source, &why)) {
      std::fprintf(stderr, "bench_gfx: Font16: %s\n", why.c_str());
      return;
    }
    std::vector<u8> cel, table;
    vqdata::BuildFont(source, &cel, &table);
    const fs::path fonts = fs::path(folder) / "DATA/LOCAL/Font/Latin";
    std::error_code ec;
    fs::create_directories(fonts, ec);
    fs::create_directories(fs::path(folder) / "DATA/GLOBAL/UI/Font", ec);
    if (!WriteFile(fonts / "Font16.vc6", cel) || !WriteFile(fonts / "Font16.tbl", table) ||
        !WriteFile(fs::path(folder) / "DATA/GLOBAL/UI/Font/MonsterIndicators.vc6", vqdata::BuildMonsterIndicators()))
      return;
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(folder) + "\\").c_str());
    // The sprite benchmarks of the same program may have started the front.
    if (!gpGfxRenderer) {
      PlatLayerSetHeadless(true);
      if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) || !VqGfxCreateWindow(1, 1)) {
        std::fprintf(stderr, "bench_gfx: the windowed renderer did not start\n");
        return;
      }
    }
    colorTables.Install();
    VqWinInitFonts();
    VqWinSetFont(1);

    // Words of letters and digits between spaces, from a fixed generator.
    u32 seed = 12345;
    for (i32 l = 0; l < kLines; ++l) {
      Line line{u"", 10, 16 + (l * 6) % (H - 24)};
      for (i32 c = 0; c < kColumns; ++c) {
        seed = seed * 1103515245u + 12345u;
        const u32 r = (seed >> 16) % 64;
        line.text += r < 8 ? u' ' : static_cast<char16_t>(r < 34 ? 'a' + (r - 8) : r < 54 ? 'A' + (r - 34) : '0' + (r - 54));
      }
      lines.push_back(line);
    }
    Plan(cel, table);
    ready = true;
  }

  // The rectangles VqWinDrawText covers: the pen moves by each glyph's
  // advance, the frame lands by its offsets.
  void Plan(std::vector<u8>& cel, const std::vector<u8>& table) {
    CelFile* file = nullptr;
    VqCMPCelFileCreate(cel.data(), static_cast<u32>(cel.size()), &file, __FILE__, __LINE__, -1);
    std::vector<const CelFrame*> frames(256);
    for (u32 code = 0; code < 256; ++code) {
      CelContext c{};
      c.hCel = file;
      c.nFrame = code;
      const CelFrame* f = VqCMPCelGetFrame(&c);
      frames[code] = f;
      c.pFrame = const_cast<CelFrame*>(f);
      const i32 w = static_cast<i32>(VqCMPCelGetWidth(f)), h = static_cast<i32>(VqCMPCelGetHeight(f));
      glyphPixels[code].assign(static_cast<size_t>(w) * h, 0);
      VqCMPCelDrawFrame(&c, -VqCMPCelGetOffsetX(f), h - 1 - VqCMPCelGetOffsetY(f), 0, w, glyphPixels[code].data(), h,
                        w, nullptr, nullptr, nullptr);
    }
    for (const Line& line : lines) {
      i32 pen = line.x;
      for (char16_t ch : line.text) {
        const u32 code = ch;
        const CelFrame* f = frames[code];
        const i32 w = static_cast<i32>(VqCMPCelGetWidth(f)), h = static_cast<i32>(VqCMPCelGetHeight(f));
        const i32 left = pen + VqCMPCelGetOffsetX(f), top = line.y + VqCMPCelGetOffsetY(f) - h + 1;
        Copy k{&glyphPixels[code], w, std::max(left, 0), std::max(top, 0), 0, 0, 0, 0};
        k.columns = std::min(left + w, W) - k.left;
        k.rows = std::min(top + h, H) - k.top;
        k.fromX = k.left - left;
        k.fromY = k.top - top;
        if (k.columns > 0 && k.rows > 0) copies.push_back(k);
        pen += table[12 + 14 * code + 3];
      }
    }
    VqCMPCelFileFree(file);
  }

  ~Setup() {
    if (ready) VqWinFreeFonts();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

Setup& Scene() {
  static Setup s;
  return s;
}

double DrawFrame(const Setup& s) {
  const auto start = Clock::now();
  BeginScene(0, 0, 0, 0);
  for (const Line& l : s.lines) VqWinDrawText(l.text.c_str(), l.x, l.y, kColor, 0);
  gpGfxRenderer->EndScene();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The text must reach the windowed renderer's buffer, not a stand-in table.
bool DrawsIntoBuffer(const Setup& s) {
  static const bool draws = [&s] {
    u8* screen = GdiBackBuffer();
    if (!screen) return false;
    std::memset(screen, 0, static_cast<size_t>(W) * H);
    DrawFrame(s);
    return std::any_of(screen, screen + static_cast<size_t>(W) * H, [](u8 p) { return p != 0; });
  }();
  return draws;
}

double CopyFrame(const Setup& s) {
  const auto start = Clock::now();
  u8* screen = GdiBackBuffer();
  for (const Copy& k : s.copies)
    for (i32 r = 0; r < k.rows; ++r)
      std::memcpy(screen + static_cast<size_t>(k.top + r) * W + k.left,
                  k.pixels->data() + static_cast<size_t>(k.fromY + r) * k.width + k.fromX,
                  static_cast<size_t>(k.columns));
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CopyMs(const Setup& s) {
  static const double ms = framebench::BestFrameMs([&s] { return CopyFrame(s); });
  return ms;
}

void TextDraw(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no fonts");
    return;
  }
  if (!DrawsIntoBuffer(s)) {
    state.SkipWithError("the text did not reach the windowed renderer's buffer");
    return;
  }
  framebench::TimeFrames(state, [&s] { return DrawFrame(s); }, [&s] { return CopyMs(s); });
}

void TextDrawMemcpy(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no fonts");
    return;
  }
  framebench::TimeFrames(state, [&s] { return CopyFrame(s); });
}

}  // namespace

BENCHMARK(TextDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextDrawMemcpy)->Unit(benchmark::kMicrosecond);
