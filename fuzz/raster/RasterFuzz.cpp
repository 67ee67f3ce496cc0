// Any bytes as a frame of drawing calls on both software renderers: the first
// byte picks the resolution id and the blended-shadows setting, then each
// call is a byte naming a drawing slot followed by its arguments (coordinates,
// sizes, lights, blends, directions of any value, only the orders the slots
// require kept). The windowed renderer draws the frame, then the full-screen
// one at the same id; where both have the same size (ids 0-2) the two frames
// must be equal. The sanitizers catch any access outside the buffers.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatWindow.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "fuzz/FuzzRoot.h"
#include "gdi/GdiRenderer.h"
#include "kit/CelWriter.h"
#include "kit/TileWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfxBlit.h"

namespace {

// The source of the one sprite that every image call draws. Calls takes the frame modulo 2 to
// match its two frames, while the direction runs to 63, past the 16 given here.
constexpr const char* kArrow = "directions 16\nframes 2\nsize 48 48\nhotspot -24 0\nshape arrow\n";
constexpr const char* kTiles =
    "transparent FF00FF\n"
    "tile 0 1 0 rarity 1\nfloor full\n"
    "tile 0 1 1\nfloor holes\n"
    "tile 1 3 0 flags 2\nwall 0 -32\nwall 0 -64\nwall 0 -96\n"
    "tile 1 2 0\nwall 0 -32\nwall 32 -32\n";

// Built once in LLVMFuzzerInitialize and kept for the whole run, so all inputs share it. The
// entries of tables point into tableBlock, so that block must live as long as a renderer may use
// them.
struct World {
  std::vector<u8> arrowBytes, tileBytes;
  CelFile* arrow = nullptr;
  TileFile* tiles = nullptr;
  u8* tableBlock = nullptr;
  const u8* tables[COLOR_TABLE_COUNT] = {};
  PaletteEntry palette[256] = {};
  FrontDisplaySettings settings{};
  SoftwareBlitCallbacks callbacks{};
  PlatHwnd gdiWindow = 0, ddWindow = 0;
  // The id last set on the full-screen renderer. The 99 matches none of the ids 0 to 3 and is
  // replaced by 0 once both displays exist.
  u32 ddId = 99;
};
World* gW = nullptr;

// Reads the input's bytes; past the end, zeros.
struct Input {
  const u8* data;
  size_t size, at = 0;
  u8 Byte() { return at < size ? data[at++] : 0; }
  // Low byte first: 01 02 00 00 gives 513. The bytes are gathered unsigned so that a high last
  // byte can reach the sign bit.
  i32 Int() {
    u32 v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<u32>(Byte()) << (8 * i);
    return static_cast<i32>(v);
  }
  // Mostly near the buffer, sometimes anywhere.
  i32 Coordinate() {
    const u8 kind = Byte();
    // Gives -64 to 959. For example, kind 5 and a next byte of 100 give 400 + 1 - 64 = 337. Kinds
    // from 200 up take four more bytes instead.
    if (kind < 200) return static_cast<i32>(Byte()) * 4 + (kind & 3) - 64;
    return Int();
  }
  bool More() const { return at < size; }
};

void Sorted(i32* a, i32* b) {
  if (*a > *b) std::swap(*a, *b);
}

// DebugPrintf takes a va_list, so this wrapper makes one from ordinary arguments.
void Print(RendererInterface* r, i32 x, i32 y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  r->DebugPrintf(x, y, format, args);
  va_end(args);
}

// The input comes by value, so each renderer reads the same calls from the same start and leaves
// the caller's position alone.
void Calls(RendererInterface* r, Input in, i32 width, i32 height) {
  static const u32 lights[6] = {255, 17, 128, 0, 254, 64};
  static u8 grid[8 * 8 * 12];
  // Fills the first byte of each 12-byte cell with 0, 4, up to 252. The other eleven stay zero
  // because the array is static.
  for (u32 v = 0; v < 64; ++v) grid[v * 12] = static_cast<u8>(v * 4);
  // More is asked only before a call, so a call begun on the last byte still runs, with zeros for
  // the rest of its arguments.
  for (int n = 0; n < 64 && in.More(); ++n) {
    const u8 op = in.Byte();
    CelContext cel{};
    cel.hCel = gW->arrow;
    cel.nDirection = in.Byte() % 64;
    cel.nFrame = in.Byte() % 2;
    TileHandle* tile = &gW->tiles->tiles[in.Byte() % gW->tiles->count];
    // Every call reads both coordinates, even a slot that ignores them, such as ClearScreen, so
    // the bytes before a slot's own arguments have one layout.
    const i32 x = in.Coordinate(), y = in.Coordinate();
    switch (op % 22) {
      // C++ leaves open which of a call's arguments is read first. Both renderers pass through
      // this same statement, so they still get equal values.
      case 0: r->DrawImage(&cel, x, y, in.Byte(), in.Byte() % 10, nullptr); break;
      case 1: r->DrawImageRecolored(&cel, x, y, in.Byte(), in.Byte() % 10, in.Byte() % 16); break;
      case 2: r->DrawImagePerspective(&cel, x, y, in.Byte(), in.Byte() % 10, in.Byte(), gW->tables[53]); break;
      case 3: {
        // Signed bytes, so both run from -128 to 127. With zero rows the call is skipped and its
        // last byte stays for the next call.
        const i32 skip = static_cast<i8>(in.Byte()), rows = static_cast<i8>(in.Byte());
        if (rows) r->DrawImageRows(&cel, x, y, skip, rows, in.Byte() % 10);
        break;
      }
      // A coordinate may be any 32-bit value: the shift wraps, as the renderer's own arithmetic must bear.
      case 4: r->DrawShadow(&cel, static_cast<i32>(static_cast<u32>(x) + 2u), y); break;
      case 5: {
        // The corners are not sorted here, unlike the rectangles below, so right may lie left of
        // left. Braces fix the reading order from first to last.
        const GfxClipRect clip{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
        r->DrawImageClipped(&cel, x, y, &clip, in.Byte() % 10);
        break;
      }
      case 6: r->DrawTile(tile, x, y, lights, in.Byte() % 4); break;
      case 7: r->DrawTileAlpha(tile, x, y, lights, in.Byte() % 4, in.Byte()); break;
      case 8: r->DrawTileBlended(tile, x, y, in.Byte(), in.Byte() % 4); break;
      case 9: r->DrawFloorBlock(tile, grid, x, y, 0, 0, in.Byte(), in.Byte() % 4, in.Byte() & 1); break;
      case 10:
      case 11: {
        // x and y serve as one corner and the new pair as the other. With x = 100 and right = -20,
        // sorting gives left = -20 and right = 100.
        i32 right = in.Coordinate(), bottom = in.Coordinate(), left = x, top = y;
        Sorted(&left, &right);
        Sorted(&top, &bottom);
        const GfxRect rect{left, top, right, bottom};
        (op % 22 == 10 ? r->DrawDiamondFrame : r->DrawRectFrame)(&rect, in.Byte());
        break;
      }
      case 12: {
        i32 right = in.Coordinate(), bottom = in.Coordinate(), left = x, top = y;
        Sorted(&left, &right);
        Sorted(&top, &bottom);
        GfxRect rect{left, top, right, bottom};
        r->FillRectSolid(&rect, in.Byte());
        break;
      }
      case 13: {
        const GfxPoint p{x, y};
        r->DrawDot(&p, in.Byte(), in.Byte());
        break;
      }
      case 14:
      case 15: {
        i32 right = in.Coordinate(), bottom = in.Coordinate(), left = x, top = y;
        Sorted(&left, &right);
        Sorted(&top, &bottom);
        if (op % 22 == 14)
          r->DrawFilledRect(left, top, right, bottom, in.Byte(), in.Byte() % 10);
        else
          r->DrawFilledRectAlpha(left, top, right, bottom, in.Byte(), in.Byte());
        break;
      }
      case 16: r->DrawLine(x, y, in.Coordinate(), in.Coordinate(), in.Byte(), in.Byte()); break;
      case 17: r->ClearScreen(in.Byte() & 1); break;
      case 18: Print(r, x, y, "%d %s\n%x", x, "text", static_cast<u32>(y)); break;
      case 19: {
        // Keeps bx within 1 to width - 81, and by likewise for the height. The unsigned cast keeps
        // the remainder from being negative: at width 640, x = -1 gives 359 + 1 = 360. Both sizes
        // must be above 81, or the modulo breaks.
        const i32 bx = 1 + static_cast<i32>(static_cast<u32>(x) % static_cast<u32>(width - 81));
        const i32 by = 1 + static_cast<i32>(static_cast<u32>(y) % static_cast<u32>(height - 81));
        r->DrawRawBlock(bx, by);
        break;
      }
      case 20: r->DrawImageOutline(&cel, x, y, in.Byte()); break;
      default: r->DebugDrawLightGrid(nullptr, nullptr, x, y); break;
    }
  }
}

// The frame drawn by a renderer, or empty when it cannot draw at the id.
std::vector<u8> Draw(RendererInterface* r, const Input& in) {
  i32 w = 0, h = 0;
  r->GetScreenSize(&w, &h);
  if (!r->BeginScene(0, 0, 0, 0)) return {};
  Calls(r, in, w, h);
  // The copy is made while the scene is open, since both renderers are read through this same
  // global pointer. The size is widened before the multiplication.
  std::vector<u8> frame(gpFrameBuffer, gpFrameBuffer + static_cast<size_t>(w) * h);
  r->EndScene();
  return frame;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  SysFillSystemInfo();
  gW = new World;
  std::string why;
  vqdata::CelSource source;
  if (!vqdata::ParseCelSource(kArrow, &source, &why)) std::abort();
  gW->arrowBytes = vqdata::BuildCel(source);
  VqCMPCelFileCreate(gW->arrowBytes.data(), static_cast<u32>(gW->arrowBytes.size()), &gW->arrow, __FILE__, __LINE__,
                     -1);
  // The || runs the quantizer's setup before the tile build, and skips the build if the setup
  // fails.
  if (!VqCMPQuantizerInit("", 1, 255) || !vqdata::BuildTileFile(kTiles, &gW->tileBytes, &why)) std::abort();
  char reason[200];
  if (!VqCMPTileFileParseWhole(gW->tileBytes.data(), static_cast<u32>(gW->tileBytes.size()), &gW->tiles, "fuzz",
                               reason, sizeof(reason)))
    std::abort();
  // Act-like tables of a coloured ramp.
  for (u32 i = 0; i < 256; ++i)
    gW->palette[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 3), 0};
  gW->tableBlock = VqCMPBuildColorTables(gW->palette);
  const u8* b = gW->tableBlock;
  for (u32 t = 0; t < 3; ++t) gW->tables[t] = b + PL2_ALPHA + t * 65536;
  for (u32 t = 0; t < 49; ++t) gW->tables[3 + t] = b + PL2_LIGHT + t * 256;
  // The fixed slots start at 65, so there is room for 13 text tables; more would be overwritten
  // below.
  for (u32 c = 0; c < TEXT_COLOR_COUNT; ++c) gW->tables[52 + c] = b + PL2_TEXT_TABLES + c * 256;
  gW->tables[65] = b + PL2_ADDITIVE;
  gW->tables[66] = b + PL2_MULTIPLY;
  gW->tables[67] = b + PL2_BRIGHTNESS;
  gW->tables[68] = b + PL2_DARKEN;
  gW->tables[69] = b + PL2_TEXT_COLORS;
  // The same table as slot 23, which the light loop filled with t = 20. Slot 71 likewise repeats
  // slot 68.
  gW->tables[70] = b + PL2_LIGHT + 20 * 256;
  gW->tables[71] = b + PL2_DARKEN;
  VqGfxBlitInit(&gW->callbacks);
  VqGfxBlitStoreLightTables(gW->tables);
  gW->gdiWindow = PlatWindowCreateEx("RasterFuzzGdi", "RasterFuzzGdi", 0, 0, 0, 0, 640, 480, PlatDefWindowProc);
  gW->ddWindow = PlatWindowCreateEx("RasterFuzzDD", "RasterFuzzDD", 0, 0, 0, 0, 640, 480, PlatDefWindowProc);
  // Both renderers get the same settings, callbacks, palette and tables, without which their
  // frames could not be compared. The callbacks must be filled by VqGfxBlitInit first.
  for (RendererInterface* r : {&gtGdiRenderer, &gtDDrawRenderer}) {
    if (!r->Initialize(nullptr) || !r->OpenDisplay(&gW->settings, &gW->callbacks)) std::abort();
    if (!r->CreateDisplay(r == &gtGdiRenderer ? gW->gdiWindow : gW->ddWindow, 0)) std::abort();
    r->SetPalette(gW->palette);
    r->SetColorTables(gW->tables);
  }
  gW->ddId = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const u32 id = data[0] % 4;
  // Bits 0 and 1 hold the id and bit 2 this setting: a first byte of 6 means id 2 with blended
  // shadows.
  gW->settings.blendedShadows = (data[0] >> 2) & 1;
  const Input in{data + 1, size - 1};
  // The windowed renderer's new bitmap also hands it back to the blitters.
  gtGdiRenderer.SetResolution(gW->gdiWindow, id);
  const std::vector<u8> windowed = Draw(&gtGdiRenderer, in);
  // The windowed renderer must draw at all four ids, 3 included.
  FuzzCheck(!windowed.empty());
  if (gW->ddId != id) {
    gtDDrawRenderer.SetResolution(gW->ddWindow, id);
    // Id 3 is recorded too, so a following input with another id switches the display again.
    gW->ddId = id;
  }
  const std::vector<u8> full = Draw(&gtDDrawRenderer, in);
  // Id 3 has no display mode: the full-screen renderer cannot draw there.
  FuzzCheck(full.empty() == (id == 3));
  // Compares the sizes as well as every byte.
  if (id != 3) FuzzCheck(windowed == full);
  return 0;
}
