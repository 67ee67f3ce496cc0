// 100 lines of 60 characters in the kit's Font16 through VqWinDrawText into
// the windowed renderer's buffer at 800 x 600, between BeginScene and
// EndScene, against copying the same glyph rectangles, decoded beforehand,
// with one memcpy a row. Counters: ms_per_frame and, for the text,
// ratio_vs_memcpy (the goal is 3.0 or less).
// TextBoxDraw draws a full selectable text box of 20 two-column lines
// against TextBoxDrawText, the same cells through VqWinDrawText alone; its
// ratio_vs_memcpy is against that (the goal is 1.5 or less).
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
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "gdi/GdiRenderer.h"
#include "kit/FontWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

namespace fs = std::filesystem;

// W is also the row pitch of the back buffer in CopyFrame, and W * H its size in DrawsIntoBuffer.
constexpr i32 W = 800, H = 600, kLines = 100, kColumns = 60;
constexpr u32 kColor = 1;
using Clock = std::chrono::steady_clock;

struct Line {
  std::u16string text;
  i32 x, y;
};

// A glyph's visible rectangle on screen and its decoded pixels.
struct Copy {
  // Points into Setup::glyphPixels, so those vectors must stay in place as long as the copies are
  // used.
  const std::vector<u8>* pixels;
  i32 width;
  // left, top, columns and rows are already clipped to the screen. fromX and fromY tell how many
  // pixels of the glyph were cut off at its left and top.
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
  // Has its 256 entries from the start, since growing it later would move the vectors that the
  // copies point to.
  std::vector<std::vector<u8>> glyphPixels = std::vector<std::vector<u8>>(256);
  std::vector<Copy> copies;
  framebench::AnyColorTables colorTables;
  // Set at the end of the constructor. The benchmarks skip without it, and the destructor frees
  // the fonts only when it is set.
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
    // Errors in ec are not read here: a folder that could not be made shows up as a failed
    // WriteFile below.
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
    // Comes after the font files are written, the base path is set and a renderer exists.
    VqWinInitFonts();
    VqWinSetFont(1);

    // Words of letters and digits between spaces, from a fixed generator.
    u32 seed = 12345;
    for (i32 l = 0; l < kLines; ++l) {
      Line line{u"", 10, 16 + (l * 6) % (H - 24)};
      for (i32 c = 0; c < kColumns; ++c) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper half of the seed, because the low bits of such a generator repeat after
        // short periods. The unsigned multiplication above wraps by design.
        const u32 r = (seed >> 16) % 64;
        // The 64 values split into 8 for a space, 26 for a to z, 20 for A to T and 10 for digits.
        // For example, 40 gives 'G' and 54 gives '0'.
        line.text += r < 8 ? u' ' : static_cast<char16_t>(r < 34 ? 'a' + (r - 8) : r < 54 ? 'A' + (r - 34) : '0' + (r - 54));
      }
      lines.push_back(line);
    }
    // Needs the lines complete, as it walks their text to place the rectangles.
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
      // The position cancels the glyph's own offsets so that the frame fills its buffer exactly.
      // With height 12 and vertical offset -2, y is 11 + 2 = 13, and the top row lands at 13 - 2 -
      // 12 + 1 = 0.
      VqCMPCelDrawFrame(&c, -VqCMPCelGetOffsetX(f), h - 1 - VqCMPCelGetOffsetY(f), 0, w, glyphPixels[code].data(), h,
                        w, nullptr, nullptr, nullptr);
    }
    for (const Line& line : lines) {
      i32 pen = line.x;
      for (char16_t ch : line.text) {
        const u32 code = ch;
        const CelFrame* f = frames[code];
        const i32 w = static_cast<i32>(VqCMPCelGetWidth(f)), h = static_cast<i32>(VqCMPCelGetHeight(f));
        // A line's y is the glyph's bottom row, not its top: at y 16 with offset 0 and height 12,
        // the glyph covers rows 5 to 16.
        const i32 left = pen + VqCMPCelGetOffsetX(f), top = line.y + VqCMPCelGetOffsetY(f) - h + 1;
        Copy k{&glyphPixels[code], w, std::max(left, 0), std::max(top, 0), 0, 0, 0, 0};
        // Clipping moves the start and shortens the run. A glyph 10 wide at left -3 gets k.left 0,
        // columns 7 and fromX 3.
        k.columns = std::min(left + w, W) - k.left;
        k.rows = std::min(top + h, H) - k.top;
        k.fromX = k.left - left;
        k.fromY = k.top - top;
        // Empty or fully hidden glyphs are dropped here. A negative column count must not reach
        // CopyFrame, where the cast to size_t would turn it into a huge length.
        if (k.columns > 0 && k.rows > 0) copies.push_back(k);
        // The table has 12 bytes ahead of its 14-byte records, and the advance is byte 3 of a
        // record: for 'a', code 97, that is index 1373. The pen moves even when the glyph was
        // clipped away.
        pen += table[12 + 14 * code + 3];
      }
    }
    // Freed only now because the layout loop still reads sizes and offsets from the frames.
    VqCMPCelFileFree(file);
  }

  ~Setup() {
    if (ready) VqWinFreeFonts();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

Setup& Scene() {
  static Setup s;
  return s;
}

// Returns one frame's time in milliseconds, with BeginScene and EndScene counted in.
double DrawFrame(const Setup& s) {
  const auto start = Clock::now();
  BeginScene(0, 0, 0, 0);
  // No font is chosen here: the text relies on font 1, selected during setup, still being current.
  // Another font would no longer match the planned rectangles.
  for (const Line& l : s.lines) VqWinDrawText(l.text.c_str(), l.x, l.y, kColor, 0);
  gpGfxRenderer->EndScene();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The text must reach the windowed renderer's buffer, not a stand-in table.
bool DrawsIntoBuffer(const Setup& s) {
  // The check runs once, at the first call, and later calls reuse its answer.
  static const bool draws = [&s] {
    u8* screen = GdiBackBuffer();
    if (!screen) return false;
    // Cleared first, so a nonzero pixel afterwards shows that the frame drew into this buffer.
    std::memset(screen, 0, static_cast<size_t>(W) * H);
    DrawFrame(s);
    return std::any_of(screen, screen + static_cast<size_t>(W) * H, [](u8 p) { return p != 0; });
  }();
  return draws;
}

double CopyFrame(const Setup& s) {
  const auto start = Clock::now();
  u8* screen = GdiBackBuffer();
  // The two sides have different pitches: W for the screen and the glyph's own width for its
  // pixels. Whole rectangles are copied, background zeros included.
  for (const Copy& k : s.copies)
    for (i32 r = 0; r < k.rows; ++r)
      std::memcpy(screen + static_cast<size_t>(k.top + r) * W + k.left,
                  k.pixels->data() + static_cast<size_t>(k.fromY + r) * k.width + k.fromX,
                  static_cast<size_t>(k.columns));
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CopyMs(const Setup& s) {
  // Measured at the first call and then kept, so the ratio has one fixed baseline.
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

// A box as the entry scene's Pick: 300 x 200 less nothing, 20 rows shown.
struct Box {
  ControlRecord* box = nullptr;
  // Column 0 and column 1 of the rows. The strings are kept so that DrawCells can draw the same
  // text without the control.
  std::vector<std::u16string> cells[2];
  i32 rowHeight = 0;
  Box() {
    const i32 font[2] = {1, 0};
    // The height read next belongs to the current font, so the font must be selected first.
    VqWinSetFont(1);
    const i32 fh = static_cast<i32>(VqWinGetFontHeight());
    rowHeight = fh + 4;
    ControlCreateInfo info{};
    info.word[0] = VqWIN_TEXTBOX;
    info.word[1] = 300;
    // This is word[4] plus 16, whatever the font's height: with height 16, rows are 20 apart and
    // the two values are 432 and 416.
    info.word[2] = static_cast<std::uintptr_t>(16 + 20 * rowHeight + fh);
    info.word[3] = 300;
    info.word[4] = static_cast<std::uintptr_t>(20 * rowHeight + fh);
    info.word[5] = 8;
    info.word[6] = 0;
    info.word[10] = reinterpret_cast<std::uintptr_t>(font);
    info.word[11] = VqWIN_TEXTBOX_SELECTABLE;
    box = VqWinCreateControl(&info);
    VqWinTextBoxSetColumnCount(box, 2);
    // DrawCells depends on this 160: its second column is at 308 + 160 = 468.
    VqWinTextBoxSetColumnX(box, 1, 160);
    for (int i = 0; i < 20; ++i) {
      std::string a = "Game " + std::to_string(i + 1) + " of the night", b = std::to_string(i % 8 + 1) + " players";
      cells[0].push_back(std::u16string(a.begin(), a.end()));
      cells[1].push_back(std::u16string(b.begin(), b.end()));
      VqWinTextBoxAddLine(box, cells[0].back().c_str(), 0, 0, 0);
      // Fills column 1 of row i, so the line must have been added just before.
      VqWinTextBoxSetCellText(box, cells[1].back().c_str(), i, 1);
    }
    VqWinTextBoxScrollTo(box, 0);
  }
};

// Call it after Scene() has reported ready, because building the box needs the fonts.
Box& TheBox() {
  static Box b;
  return b;
}

double DrawBox(Box& b) {
  const auto start = Clock::now();
  BeginScene(0, 0, 0, 0);
  VqWinTextBoxDraw(b.box);
  gpGfxRenderer->EndScene();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double DrawCells(Box& b) {
  const auto start = Clock::now();
  BeginScene(0, 0, 0, 0);
  VqWinSetFont(1);
  // The box's nY less its height gives its top edge; adding the font height moves down to the
  // first row's baseline, since text is placed by its bottom.
  const i32 top = b.box->nY - b.box->nHeight + static_cast<i32>(VqWinGetFontHeight());
  for (int i = 0; i < 20; ++i) {
    // 308 is the box's left, 300, plus the 8 given in word[5]. These literals must follow a change
    // to the box, or the two benchmarks no longer draw the same cells.
    VqWinDrawText(b.cells[0][static_cast<size_t>(i)].c_str(), 308, top + i * b.rowHeight, 0, 0);
    VqWinDrawText(b.cells[1][static_cast<size_t>(i)].c_str(), 468, top + i * b.rowHeight, 0, 0);
  }
  gpGfxRenderer->EndScene();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void TextBoxDraw(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no fonts");
    return;
  }
  Box& b = TheBox();
  // Timed before the box itself and kept for later calls. Being static, it can be used by the last
  // lambda without a capture.
  static const double cellsMs = framebench::BestFrameMs([&b] { return DrawCells(b); });
  framebench::TimeFrames(state, [&b] { return DrawBox(b); }, [] { return cellsMs; });
}

void TextBoxDrawText(benchmark::State& state) {
  Setup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no fonts");
    return;
  }
  Box& b = TheBox();
  framebench::TimeFrames(state, [&b] { return DrawCells(b); });
}

}  // namespace

// The frame functions return milliseconds, while the results are listed in microseconds.
BENCHMARK(TextBoxDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextBoxDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextDrawMemcpy)->Unit(benchmark::kMicrosecond);
