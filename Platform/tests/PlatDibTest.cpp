// The windowed renderer's bitmaps: their limits, the colour table, the
// nearest-pixel stretch onto a client area, and the glyph set's text.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatDib.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatWindow.h"

namespace {

// PlatAdjustWindowRectEx turns the wanted client rectangle into the outer one, which may start at
// negative coordinates, so the outer size is taken as differences of its edges. The styles given
// to it match those the window is made with; a mismatch would leave the client area a different
// size from the one the stretch test compares with.
PlatHwnd ClientWindow(i32 width, i32 height) {
  PlatRect rect{0, 0, width, height};
  PlatAdjustWindowRectEx(&rect, 0, false, 0);
  return PlatWindowCreateEx("PlatDibTest", "PlatDibTest", 0, 0, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                            PlatDefWindowProc);
}

TEST(PlatDib, SizesAndTheColourTable) {
  for (auto [w, h] : {std::pair{0u, 5u}, {5u, 0u}, {8193u, 5u}, {5u, 8193u}}) EXPECT_EQ(PlatDibCreate(w, h), nullptr);
  PlatDib* dib = PlatDibCreate(3, 2);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(PlatDibWidth(dib), 3u);
  EXPECT_EQ(PlatDibHeight(dib), 2u);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(PlatDibPixels(dib)[i], 0);
  for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(PlatDibColorTable(dib)[i], 0) << "all zero when made";
  const u8 quads[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  // Only entries 254 and 255 are left of the five asked for, so two are copied. That also keeps
  // the read inside quads, whose eight bytes hold just two entries.
  EXPECT_EQ(PlatDibSetColorTable(dib, 254, 5, quads), 2u) << "cut at the table's end";
  // Entry 255 took the second quad, 4, 5, 6, 0, so its third byte is 6.
  EXPECT_EQ(PlatDibColorTable(dib)[255 * 4 + 2], 6);
  EXPECT_EQ(PlatDibSetColorTable(dib, 256, 1, quads), 0u);
  PlatDibDestroy(dib);
}

TEST(PlatDib, StretchedNearestOntoTheWholeClientArea) {
  PlatLayerSetHeadless(true);
  PlatDib* dib = PlatDibCreate(4, 3);
  u8 quads[256 * 4];
  // Only the third byte of each entry is set, and it reads back as red. The picture uses indices 0
  // to 11, so red runs from 0 to 110 and stays clear of the values that wrap in a byte.
  for (u32 i = 0; i < 256; ++i) quads[i * 4] = quads[i * 4 + 1] = 0, quads[i * 4 + 2] = static_cast<u8>(i * 10);
  PlatDibSetColorTable(dib, 0, 256, quads);
  for (u32 i = 0; i < 12; ++i) PlatDibPixels(dib)[i] = static_cast<u8>(i);
  struct Case {
    i32 width, height;
  } cases[] = {{4, 3}, {8, 6}, {6, 3}, {3, 2}, {13, 7}};
  // The sizes cover an exact fit, a whole factor, one axis alone, shrinking, and a factor that is
  // not whole.
  for (const Case& c : cases) {
    PlatHwnd w = ClientWindow(c.width, c.height);
    ASSERT_TRUE(PlatDibStretchToWindow(dib, w));
    std::vector<u8> rgb;
    u32 sw = 0, sh = 0;
    ASSERT_TRUE(PlatDisplayLastPresented(&rgb, &sw, &sh));
    ASSERT_EQ(sw, static_cast<u32>(c.width));
    ASSERT_EQ(sh, static_cast<u32>(c.height));
    // Integer division picks the source pixel. For 13x7 at x 12, y 6 the column is 48 / 13 = 3 and
    // the row 18 / 7 = 2, so the index is 2 * 4 + 3 = 11 and red is 110.
    for (u32 y = 0; y < sh; ++y)
      for (u32 x = 0; x < sw; ++x)
        ASSERT_EQ(rgb[(y * sw + x) * 3], ((y * 3 / sh) * 4 + x * 4 / sw) * 10) << c.width << "x" << c.height << " at "
                                                                              << x << ", " << y;
    PlatWindowDestroy(w);
  }
  EXPECT_FALSE(PlatDibStretchToWindow(dib, 0)) << "no window";
  PlatDibDestroy(dib);
}

TEST(PlatDib, TextIsClippedAndTransparent) {
  PlatFont* font = PlatFontCreate("Courier", 10, 400, 1);
  struct Case {
    const char* what;
    const char* text;
    PlatRect rect;
    // Right and bottom are exclusive. One cell drawn at 2, 3 may mark columns 2 to 7 and rows 3 to
    // 12, a cell of 6 by 10.
    i32 left, top, right, bottom;  // where ink may lie
    bool ink;
  } cases[] = {
      {"one cell", "H", {2, 3, 100, 100}, 2, 3, 8, 13, true},
      {"a line feed starts the next line", "\nH", {2, 3, 100, 100}, 2, 13, 8, 23, true},
      {"cells of 6 columns", " H", {2, 3, 100, 100}, 8, 3, 14, 13, true},
      {"cut by the rectangle", "HHHH", {2, 3, 10, 8}, 2, 3, 10, 8, true},
      {"beyond the buffer", "HHHHHHHH", {20, 20, 400, 400}, 20, 20, 32, 24, true},
      {"an empty rectangle", "H", {10, 10, 10, 40}, 0, 0, 0, 0, false},
      {"starting right of the buffer, ending left of it", "H", {40, 0, -5, 20}, 0, 0, 0, 0, false},
      {"starting below the buffer, ending above it", "H", {0, 30, 20, -10}, 0, 0, 0, 0, false},
      {"characters outside the set", "\x01\x1f\xff", {0, 0, 32, 24}, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The buffer starts at 5 and ink is 99, so a pixel that is still 5 counts as untouched, and a
    // glyph that painted its background would show as a third value.
    std::vector<u8> px(32 * 24, 5);
    PlatFontDrawText(font, px.data(), 32, 24, 32, c.rect, c.text, 99);
    bool any = false;
    for (i32 y = 0; y < 24; ++y)
      for (i32 x = 0; x < 32; ++x) {
        const u8 p = px[y * 32 + x];
        if (p == 5) continue;
        any = true;
        EXPECT_EQ(p, 99) << c.what;
        EXPECT_TRUE(x >= c.left && x < c.right && y >= c.top && y < c.bottom) << c.what << " at " << x << ", " << y;
      }
    // The bounds check alone would pass when nothing is drawn, so the presence of ink is checked
    // separately.
    EXPECT_EQ(any, c.ink) << c.what;
  }
  PlatFontDestroy(font);
}

}  // namespace
