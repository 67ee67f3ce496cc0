/*
 * Checks KBmpLoadImage on PCX files built in memory, so every header field and coded byte is
 * known. Pcx turns a Header and hand-coded scan lines into a file, with a palette at its end on
 * request. One test compares decoded pixels, another asks for palette and dimensions without a
 * pixel buffer, and the last feeds bad arguments and damaged files and reads the error back
 * through KErrGetLastError. Output numbers start at 99 in the table-driven tests, so a value the
 * loader fails to write shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Tessel/KBmp.h"
#include "Tessel/KErr.h"

namespace {

using Bytes = std::vector<u8>;

// The tables fill this by position, so the order of the fields matters. The extents are inclusive:
// xMin 0 and xMax 2 mean 3 pixels. bytesPerLine counts one plane of one line, padding included.
struct Header {
  u8 bits = 8;
  u8 planes = 1;
  u16 xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  u16 bytesPerLine = 0;
};

// Low byte first: 640 is 0x0280 and is stored as 80 02. The vector must already reach at + 1.
void Put16(Bytes& b, std::size_t at, u16 v) {
  b[at] = static_cast<u8>(v);
  b[at + 1] = static_cast<u8>(v >> 8);
}

// A PCX file: the 128-byte header, the coded scan lines and, when asked, the
// marker byte and a palette whose entry i is (i, 255 - i, 3i).
Bytes Pcx(const Header& h, const Bytes& coded, bool palette) {
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = h.bits;
  Put16(b, 4, h.xMin);
  Put16(b, 6, h.yMin);
  Put16(b, 8, h.xMax);
  Put16(b, 10, h.yMax);
  b[65] = h.planes;
  Put16(b, 66, h.bytesPerLine);
  // The coded bytes go in unchecked, so a test can pass too few, or a run that has lost its value.
  b.insert(b.end(), coded.begin(), coded.end());
  if (palette) {
    // Marker and entries make up the last 769 bytes of the file.
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      b.push_back(static_cast<u8>(i));
      b.push_back(static_cast<u8>(255 - i));
      // Wraps past 255: entry 200 gives 600, stored as 88. The tests apply the same cast.
      b.push_back(static_cast<u8>(3 * i));
    }
  }
  return b;
}

// Three planes (red, green, blue) of three pixels with one pad byte each, two
// lines. One run crosses from the first line's blue pad into the second
// line's red plane.
const Bytes kRgbCoded = {0x10, 0x11, 0x12, 0xC1, 0xEE, 0x20, 0x21, 0x22, 0xC1, 0xEE, 0xC3, 0x30,
                         0xC3, 0x40, 0x42, 0xC1, 0xEE, 0x50, 0x51, 0x52, 0xC1, 0xEE, 0x60, 0x61,
                         0x62, 0xC1, 0xEE};
// Pixels come out blue, green, red, without the pad bytes: the first takes 0x30, 0x20, 0x10 from
// the three planes. In the second line, the run C3 40 fills the blue pad of line one and two red
// values, so 0x40 appears twice before 0x42.
const Bytes kRgbPixels = {0x30, 0x20, 0x10, 0x30, 0x21, 0x11, 0x30, 0x22, 0x12,
                          0x60, 0x50, 0x40, 0x61, 0x51, 0x40, 0x62, 0x52, 0x42};
// Three planes of 8 bits, x from 0 to 2, y from 0 to 1, and 4 bytes per plane line: 3 pixels and 1
// pad.
const Header kRgb{8, 3, 0, 0, 2, 1, 4};

TEST(KBmpLoadImage, EachKindDecodesToItsPixels) {
  // Drops C1 EE, the run of one that codes the final pad byte. No pixel depends on it.
  Bytes rgbWithoutLastPad(kRgbCoded.begin(), kRgbCoded.end() - 2);
  struct Case {
    const char* name;
    Bytes file;
    u32 bufferSize;  // 0: exactly the image
    Bytes pixels;
    u32 width, height, bits;
  } cases[] = {
      {"one plane with palette: a run fills both lines",
       Pcx({8, 1, 0, 0, 1, 1, 2}, {0xC4, 0x05}, true), 0, {5, 5, 5, 5}, 2, 2, 8},
      {"one plane: padding skipped, a run crosses the line end",
       Pcx({8, 1, 0, 0, 2, 1, 4}, {0x01, 0xC4, 0x02, 0x03, 0x04, 0xC1, 0xFF, 0x00}, true), 0,
       {1, 2, 2, 2, 3, 4}, 3, 2, 8},
      {"one plane: extents from a non-zero origin",
       Pcx({8, 1, 10, 20, 11, 20, 2}, {0x07, 0x08}, true), 0, {7, 8}, 2, 1, 8},
      {"three planes: blue, green, red per pixel", Pcx(kRgb, kRgbCoded, false), 0, kRgbPixels, 3, 2, 24},
      {"three planes: the last pad byte may be missing", Pcx(kRgb, rgbWithoutLastPad, false), 0, kRgbPixels, 3, 2,
       24},
      {"two planes", Pcx({8, 2, 0, 0, 1, 0, 2}, {0x01, 0x02, 0x03, 0x04}, false), 0, {3, 1, 4, 2}, 2, 1, 16},
      {"four planes", Pcx({8, 4, 0, 0, 0, 0, 2}, {1, 0, 2, 0, 3, 0, 4, 0}, false), 0, {4, 3, 2, 1}, 1, 1, 32},
      {"a run longer than the image is cut", Pcx({8, 1, 0, 0, 1, 0, 2}, {0xFF, 0x07}, true), 0, {7, 7}, 2, 1, 8},
      {"a buffer smaller than the image gets its first bytes", Pcx(kRgb, kRgbCoded, false), 4,
       {0x30, 0x20, 0x10, 0x30}, 3, 2, 24},
  };
  // In the padded one-plane case, lines are 4 bytes for 3 pixels. After 01, the run C4 02 covers
  // two pixels, the pad and the first pixel of line two, which gives 1 2 2 and 2 3 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the short buffer this is 4, while width, height and bits must still describe the whole
    // image.
    u32 size = c.bufferSize ? c.bufferSize : static_cast<u32>(c.pixels.size());
    Bytes out(size + 8, 0xA5);  // bytes past the limit must stay as they are
    u32 w = 99, h = 99, bpp = 99;
    ASSERT_TRUE(KBmpLoadImage(KBMP_TYPE_PCX, c.file.data(), static_cast<u32>(c.file.size()), nullptr, out.data(),
                              size, &w, &h, &bpp));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + size), c.pixels);
    // Catches a run written past the limit: FF 07 codes 63 bytes for an image of 2.
    EXPECT_EQ(Bytes(out.begin() + size, out.end()), Bytes(8, 0xA5));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(bpp, c.bits);
  }
}

TEST(KBmpLoadImage, APaletteAndTheNumbersComeWithoutABuffer) {
  // The extents are inclusive, so 639 and 479 mean 640 by 480.
  Bytes file = Pcx({8, 1, 0, 0, 639, 479, 640}, {}, true);  // no scan lines needed without a buffer
  KBMPPALENTRY palette[256] = {};
  u32 w = 0, h = 0, bpp = 0;
  // A null buffer with size 0 is a valid request for palette and numbers; a real buffer with size
  // 0 is an error, as the failure table shows.
  ASSERT_TRUE(KBmpLoadImage(KBMP_TYPE_PCX, file.data(), static_cast<u32>(file.size()), palette, nullptr, 0, &w, &h,
                            &bpp));
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 480u);
  EXPECT_EQ(bpp, 8u);
  // Entry 200 must read 200, 55, 88. The three colours differ there, so swapped channels or a
  // palette read one byte off would fail.
  for (int i : {0, 1, 200, 255}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(palette[i].red, i);
    EXPECT_EQ(palette[i].green, 255 - i);
    EXPECT_EQ(palette[i].blue, static_cast<u8>(3 * i));
    EXPECT_EQ(palette[i].reserved, 0);
  }
  // Images of more planes have no palette: it is left as it was.
  KBMPPALENTRY untouched[256];
  for (auto& e : untouched) e = {1, 2, 3, 4};
  Bytes rgb = Pcx(kRgb, kRgbCoded, false);
  // All three number pointers are null here: a caller may leave out those it does not need.
  ASSERT_TRUE(KBmpLoadImage(KBMP_TYPE_PCX, rgb.data(), static_cast<u32>(rgb.size()), untouched, nullptr, 0, nullptr,
                            nullptr, nullptr));
  EXPECT_EQ(untouched[0].reserved, 4);
}

TEST(KBmpLoadImage, BadArgumentsAndDamagedFilesFail) {
  Bytes good = Pcx({8, 1, 0, 0, 1, 1, 2}, {0xC4, 0x05}, true);
  Bytes rgb = Pcx(kRgb, kRgbCoded, false);
  // Takes its bytes by value, so good and rgb stay intact for the other rows. Offsets 3, 4, 6, 65
  // and 66 are those Pcx uses for bits, xMin, yMin, planes and bytesPerLine.
  auto with = [](Bytes b, std::size_t at, u8 value) {
    b[at] = value;
    return b;
  };
  struct Case {
    const char* name;
    u32 type;
    Bytes file;
    bool nullData;
    u32 bufferSize;
    u32 error;
    u32 width = 0;  // the numbers of a good header stay set when its scan lines fail
  } cases[] = {
      {"null data", KBMP_TYPE_PCX, good, true, 16, PLAT_ERROR_INVALID_PARAMETER},
      {"no data", KBMP_TYPE_PCX, {}, false, 16, PLAT_ERROR_INVALID_PARAMETER},
      {"a buffer of size 0", KBMP_TYPE_PCX, good, false, 0, PLAT_ERROR_INVALID_PARAMETER},
      {"another image type", 1, good, false, 16, PLAT_ERROR_INVALID_PARAMETER},
      {"a header cut off", KBMP_TYPE_PCX, Bytes(good.begin(), good.begin() + 127), false, 16,
       PLAT_ERROR_INVALID_DATA},
      {"no planes", KBMP_TYPE_PCX, with(good, 65, 0), false, 16, PLAT_ERROR_INVALID_DATA},
      {"five planes", KBMP_TYPE_PCX, with(rgb, 65, 5), false, 64, PLAT_ERROR_INVALID_DATA},
      {"planes of one bit", KBMP_TYPE_PCX, with(good, 3, 1), false, 16, PLAT_ERROR_INVALID_DATA},
      {"xmax below xmin", KBMP_TYPE_PCX, with(good, 4, 5), false, 16, PLAT_ERROR_INVALID_DATA},
      {"ymax below ymin", KBMP_TYPE_PCX, with(good, 6, 5), false, 16, PLAT_ERROR_INVALID_DATA},
      {"plane lines shorter than the image", KBMP_TYPE_PCX, with(good, 66, 1), false, 16, PLAT_ERROR_INVALID_DATA},
      {"no palette behind one plane", KBMP_TYPE_PCX, Bytes(good.begin(), good.begin() + 130), false, 16,
       PLAT_ERROR_INVALID_DATA},
      {"scan lines that end early", KBMP_TYPE_PCX, Bytes(rgb.begin(), rgb.begin() + 128 + 12), false, 64,
       PLAT_ERROR_INVALID_DATA, 3},
      {"a run without its value", KBMP_TYPE_PCX, Pcx({8, 2, 0, 0, 1, 0, 2}, {0x01, 0x02, 0xC2}, false), false, 16,
       PLAT_ERROR_INVALID_DATA, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be at least as large as the greatest bufferSize in the table, which is 64.
    Bytes out(64);
    u32 w = 99, h = 99, bpp = 99;
    // Clears the error of the previous row, so a call that fails without setting one is noticed.
    KErrSetLastError(0);
    EXPECT_FALSE(KBmpLoadImage(c.type, c.nullData ? nullptr : c.file.data(), static_cast<u32>(c.file.size()),
                               nullptr, out.data(), c.bufferSize, &w, &h, &bpp));
    EXPECT_EQ(KErrGetLastError(), c.error);
    EXPECT_EQ(w, c.width);
    // Width 0 marks rows that fail before the header's numbers are accepted. The loader must then
    // have replaced all three 99s with 0, even for bad arguments.
    if (!c.width) {
      EXPECT_EQ(h, 0u);
      EXPECT_EQ(bpp, 0u);
    }
  }
}

}  // namespace
