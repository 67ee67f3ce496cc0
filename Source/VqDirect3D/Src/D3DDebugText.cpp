// The Direct3D renderer's debug text: the printable characters of the
// platform's debug font rendered once into 96 small textures, each character
// drawn as one textured quad.
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatD3D.h"
#include "Platform/PlatDib.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "VqDirect3D/Src/Direct3D.h"

namespace {

// Draws formatted text with one small texture for each character code from 32 to 127.
// Direct3DDebugPrintf builds the glyphs on first use while a game screen is open, sets the drawing
// modes, then passes each character to Direct3DDrawDebugChar and advances by the width it returns.
// Building goes through one staging surface that is rewritten for each glyph.
// Direct3DReleaseDebugFont drops the textures and clears the built flag, so a later print can make
// them again.
constexpr u32 kGlyphs = 96, kGlyphWidth = 8, kGlyphHeight = 16;
constexpr i32 kRightmost = 640, kLineStep = 12;

struct DebugFont {
  PlatD3DSurface* glyph[kGlyphs] = {};
  i32 widths[kGlyphs] = {};
  bool built = false;
};
DebugFont gFont;

// The glyph's ink as the platform's text output draws it: 1 where inked.
void Ink(const PlatFont* font, u32 code, u8 cell[kGlyphWidth * kGlyphHeight]) {
  std::memset(cell, 0, kGlyphWidth * kGlyphHeight);
  const char text[2] = {static_cast<char>(code), 0};
  PlatFontDrawText(font, cell, kGlyphWidth, kGlyphHeight, kGlyphWidth,
                   PlatRect{0, 0, static_cast<i32>(kGlyphWidth), static_cast<i32>(kGlyphHeight)}, text, 1);
}

// Codes outside 32 to 127 are measured as a space: 200 reads widths[0], while 65 reads widths[33].
i32 Width(u32 code) { return gFont.widths[(code >= 32 && code < 128 ? code : 32) - 32]; }

}  // namespace

void Direct3DBuildDebugFont() {
  if (gFont.built) return;
  PlatFont* font = PlatFontCreate("Courier", 10, 400, 1);
  PlatD3DSurface* staging = nullptr;
  if (!Direct3DCreateMemorySurface(&staging, kGlyphWidth, kGlyphHeight)) ERROR_HALT(__LINE__);
  u8 cell[kGlyphWidth * kGlyphHeight];
  for (u32 i = 0; i < kGlyphs; ++i) {
    Ink(font, 32 + i, cell);
    PlatD3DSurfaceDesc d;
    PlatDDResult r = PlatD3DLock(staging, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY);
    if (r != D3D_OK) {
      Direct3DLogDDrawError("Failed to lock memory surface", r);
    } else {
      for (u32 y = 0; y < kGlyphHeight && y < d.height; ++y)
        for (u32 x = 0; x < kGlyphWidth && x < d.width; ++x) {
          const u16 texel = cell[y * kGlyphWidth + x] ? 0xFFFF : 0;
          // Rows are placed by the surface's pitch, which may exceed the 16 bytes of a glyph row:
          // the texel at row 2, column 3 lies at 2 * pitch + 6.
          std::memcpy(static_cast<u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch + x * 2, &texel, 2);
        }
      r = PlatD3DUnlock(staging);
      if (r != D3D_OK) Direct3DLogDDrawError("Failed to unlock memory surface", r);
    }
    if (!Direct3DCreateDeviceSurface(&gFont.glyph[i], kGlyphWidth, kGlyphHeight)) ERROR_HALT(__LINE__);
    // The device flag decides how texels reach the glyph's texture, by a surface copy or by a
    // texture load.
    if (gD3DDevice.flags & D3D_FLAG_LOCKS) {
      Direct3DCopySurface(gFont.glyph[i], staging, kGlyphHeight);
    } else if ((r = PlatD3DLoadTexture(gFont.glyph[i], staging)) != D3D_OK) {
      Direct3DLogError("Texture load failed!", r);
    }
    gFont.widths[i] = static_cast<i32>(PLAT_FONT_CELL_WIDTH);
  }
  PlatD3DReleaseSurface(staging);
  PlatFontDestroy(font);
  gFont.built = true;
}

void Direct3DReleaseDebugFont() {
  for (PlatD3DSurface*& g : gFont.glyph) {
    if (g) PlatD3DReleaseSurface(g);
    g = nullptr;
  }
  gFont.built = false;
}

// Returns the pixels to advance, not a success value. Past x = 640 the advance is 0; left of the
// screen or for an unprintable code nothing is drawn but the width still counts.
u32 Direct3DDrawDebugChar(u32 code, i32 x, i32 y) {
  if (x > kRightmost) return 0;
  if (x < 0 || code < 32 || code >= 128) return static_cast<u32>(Width(code));
  if (gD3DDrawDevice) {
    PlatD3DSetTexture(gD3DDrawDevice, 0, gFont.glyph[code - 32]);
    const float l = static_cast<float>(x), t = static_cast<float>(y);
    // The corners run round the cell from the top left by way of the bottom left, as a triangle
    // fan needs.
    const D3DScreenVertex quad[4] = {
        Direct3DTexturedVertex(l, t, 0, 0), Direct3DTexturedVertex(l, t + kGlyphHeight, 0, 1),
        Direct3DTexturedVertex(l + kGlyphWidth, t + kGlyphHeight, 1, 1), Direct3DTexturedVertex(l + kGlyphWidth, t, 1, 0)};
    PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_TRIANGLEFAN, quad, 4, 0);
  }
  return static_cast<u32>(Width(code));
}

void Direct3DDebugPrintf(i32 x, i32 y, const char* format, va_list args) {
  if (!format) return;
  // The glyphs live in the texture memory a game screen keeps for them.
  if (Direct3DIsDisplayOpen() && Direct3DIsGameScreen()) Direct3DBuildDebugFont();
  char text[512];
  // Longer text is cut to 511 characters and stays terminated.
  std::vsnprintf(text, sizeof(text), format, args);
  Direct3DSetTextureMode(1);
  Direct3DSetBlendMode(1);
  Direct3DSetFilterMode(1);
  const i32 startX = x;
  for (const char* p = text; *p; ++p) {
    // Going through u8 keeps bytes above 127 from turning into huge codes by sign extension.
    const u32 code = static_cast<u8>(*p);
    x += static_cast<i32>(Direct3DDrawDebugChar(code, x, y));
    // The newline was also given a space's advance above, which going back to startX discards.
    // Lines step 12 pixels although cells are 16 high, so neighbouring cells overlap by 4.
    if (code == 10) {
      x = startX;
      y += kLineStep;
    }
  }
}

PlatD3DSurface* Direct3DDebugGlyph(u32 code) { return code >= 32 && code < 128 ? gFont.glyph[code - 32] : nullptr; }
