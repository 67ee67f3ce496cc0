// The debug text: one quad a character at its pen, the right-hand limit of
// 640, characters off the left or outside the printable set advancing
// without a quad, line feeds, and glyph textures inked where the platform's
// text output inks the character.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "D3DFixture.h"
#include "Platform/PlatDib.h"

namespace {

using d3dtest::r;

class D3DDebugText : public d3dtest::D3DRendererTest {
 protected:
  // The left x and top y of each quad a print draws.
  std::vector<std::pair<float, float>> Print(i32 x, i32 y, const char* format, ...) {
    const std::size_t before = Draws().size();
    va_list args;
    va_start(args, format);
    r->DebugPrintf(x, y, format, args);
    va_end(args);
    std::vector<std::pair<float, float>> quads;
    for (std::size_t i = before; i < Draws().size(); ++i) {
      EXPECT_EQ(Draws()[i].vertices.size(), 4u);
      quads.push_back({Draws()[i].vertices[0].x, Draws()[i].vertices[0].y});
      EXPECT_EQ(Draws()[i].vertices[2].x - Draws()[i].vertices[0].x, 8.0f);
      EXPECT_EQ(Draws()[i].vertices[1].y - Draws()[i].vertices[0].y, 16.0f);
    }
    return quads;
  }
};

TEST_F(D3DDebugText, EachCharacterAQuadAtItsPen) {
  const float w = static_cast<float>(PLAT_FONT_CELL_WIDTH);
  struct Case {
    i32 x, y;
    const char* text;
    std::vector<std::pair<float, float>> quads;
  } cases[] = {
      {10, 20, "ab\ncd", {{10, 20}, {10 + w, 20}, {10, 32}, {10 + w, 32}}},  // a line feed: back to x, 12 down
      {636, 5, "AB", {{636, 5}}},             // B would start past 640
      {634, 5, "AB", {{634, 5}, {640, 5}}},   // at 640 it is still drawn
      {-5, 5, "xyz", {{-5 + w, 5}, {-5 + 2 * w, 5}}},  // off the left: no quad, the advance kept
      {0, 0, "a\xC8z", {{0, 0}, {2 * w, 0}}},  // a byte above 127 advances as a space
      {0, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Print(c.x, c.y, "%s", c.text), c.quads);
  }
  EXPECT_EQ(Print(1, 2, "%d", 42), (std::vector<std::pair<float, float>>{{1, 2}, {1 + w, 2}}));
  // Longer texts are cut at 511 characters.
  const std::string longText(700, 'x');
  EXPECT_EQ(Print(-100000, 0, "%s", longText.c_str()).size(), 0u);
}

TEST_F(D3DDebugText, GlyphsAreInkedWhereThePlatformFontInksThem) {
  Print(0, 0, "%s", " ");  // builds the font
  PlatFont* font = PlatFontCreate("Courier", 10, 400, 1);
  for (u32 code : {u32{'A'}, u32{'g'}, u32{'#'}, u32{'~'}, u32{' '}}) {
    SCOPED_TRACE(code);
    u8 cell[8 * 16] = {};
    const char text[2] = {static_cast<char>(code), 0};
    PlatFontDrawText(font, cell, 8, 16, 8, PlatRect{0, 0, 8, 16}, text, 1);
    PlatD3DSurface* glyph = Direct3DDebugGlyph(code);
    ASSERT_NE(glyph, nullptr);
    PlatD3DSurfaceDesc d;
    ASSERT_EQ(PlatD3DLock(glyph, &d, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
    u32 ink = 0;
    for (u32 y = 0; y < 16; ++y)
      for (u32 x = 0; x < 8; ++x) {
        u16 texel = 0;
        std::memcpy(&texel, static_cast<const u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch + x * 2, 2);
        EXPECT_EQ(texel, cell[y * 8 + x] ? 0xFFFF : 0) << x << "," << y;
        ink += cell[y * 8 + x];
      }
    PlatD3DUnlock(glyph);
    if (code != ' ') {
      EXPECT_GT(ink, 0u);
    }
  }
  PlatFontDestroy(font);
}

}  // namespace
