/*
 * Writes small pictures as PNG files and reads them back, then feeds the reader damaged data and
 * colour types other than the writer's RGB. Gradient supplies the pixels for the tests that write,
 * and its good file is also the source of most of the damaged ones. Files go into a temporary
 * folder for each test, while the other colour types come from the source tree. A failed read must
 * give a reason and leave the caller's output as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace {

// The pitch is in bytes and must be at least w * 3. Whatever lies beyond the pixels of a row keeps
// 0xEE, so padding that leaks into a file is visible. The three channels follow different rules,
// so swapped channels or axes show: pixel 2, 3 is 14, 39, 1.
std::vector<u8> Gradient(u32 w, u32 h, u32 pitch) {
  std::vector<u8> px(static_cast<std::size_t>(pitch) * h, 0xEE);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      u8* p = &px[y * pitch + x * 3];
      p[0] = static_cast<u8>(x * 7);
      p[1] = static_cast<u8>(y * 13);
      p[2] = static_cast<u8>(x ^ y);
    }
  return px;
}

TEST(PlatPng, RoundTripKeepsEveryPixelAndDropsThePitchPadding) {
  vqtest::TempDir dir;
  // A row holds 111 bytes of pixels and 5 of padding.
  const u32 w = 37, h = 11, pitch = 37 * 3 + 5;
  std::vector<u8> px = Gradient(w, h, pitch);
  ASSERT_TRUE(PlatWritePng((dir / "a.png").c_str(), px.data(), w, h, pitch));
  std::vector<u8> back;
  u32 bw = 0, bh = 0;
  ASSERT_TRUE(PlatReadPng((dir / "a.png").c_str(), &back, &bw, &bh));
  ASSERT_EQ(bw, w);
  ASSERT_EQ(bh, h);
  ASSERT_EQ(back.size(), static_cast<std::size_t>(w) * h * 3);
  // Rows are compared one at a time because they start 116 bytes apart in the source but 111 apart
  // in what was read back.
  for (u32 y = 0; y < h; ++y)
    EXPECT_EQ(0, std::memcmp(&back[y * w * 3], &px[y * pitch], w * 3)) << "row " << y;
}

TEST(PlatPng, BadFilesFailWithAReason) {
  vqtest::TempDir dir;
  std::vector<u8> px = Gradient(16, 16, 48);
  ASSERT_TRUE(PlatWritePng((dir / "good.png").c_str(), px.data(), 16, 16, 48));
  std::vector<u8> good;
  ASSERT_TRUE(PlatFileReadAll((dir / "good.png").c_str(), &good));

  std::vector<u8> badCrc = good;
  // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, so this changes the height
  // while the stored CRC stays as it was.
  badCrc[20] ^= 0x40;  // inside the header chunk
  std::vector<u8> bigHeader = good;
  // Width 0x7FFFFFFF in the header, with its CRC left wrong as well.
  bigHeader[16] = 0x7F;
  bigHeader[17] = bigHeader[18] = bigHeader[19] = 0xFF;
  // The cut file loses its last 20 bytes: the 12-byte end chunk and eight bytes of what comes
  // before it.
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"signature only", std::vector<u8>(good.begin(), good.begin() + 8)},
      {"cut in the pixels", std::vector<u8>(good.begin(), good.end() - 20)},
      {"header CRC wrong", badCrc},
      {"huge width", bigHeader},
  };
  for (const Case& c : cases) {
    // Three known bytes stand in the output, so a reader that cleared or resized it before failing
    // would be noticed.
    std::vector<u8> out{1, 2, 3};
    u32 w = 99, h = 99;
    std::string why;
    EXPECT_FALSE(PlatReadPngMemory(c.bytes.data(), c.bytes.size(), &out, &w, &h, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(out.size(), 3u) << c.name << ": the output is left alone";
  }
  std::vector<u8> out;
  u32 w, h;
  EXPECT_FALSE(PlatReadPng((dir / "missing.png").c_str(), &out, &w, &h));
  EXPECT_FALSE(PlatWritePng((dir / "nofolder/x.png").c_str(), px.data(), 16, 16, 48));
  EXPECT_FALSE(PlatWritePng((dir / "x.png").c_str(), px.data(), 16, 16, 47));  // pitch shorter than a row
  EXPECT_FALSE(PlatWritePng((dir / "x.png").c_str(), px.data(), 0, 16, 48));
}

TEST(PlatPng, OtherColourTypesReadAsRgb) {
  // Small files of the other PNG colour types, shared with the fuzz corpus.
  const struct {
    const char* file;
    u32 w, h;
    // Three bytes a pixel whatever the file holds: grey is repeated, palette indices are looked up
    // and alpha is dropped.
    std::vector<u8> rgb;
  } cases[] = {
      // Bits 1010 1010 1 and 1111 1111 0: white for 1, black for 0.
      {"grey-1bit-9x2", 9, 2, [] {
         // Nine pixels of one bit run into a second byte, so the second row is only right if the
         // unused bits at the end of the first are skipped.
         std::vector<u8> v;
         for (const char* bits : {"101010101", "111111110"})
           for (const char* b = bits; *b; ++b) v.insert(v.end(), 3, *b == '1' ? 255 : 0);
         return v;
       }()},
      {"palette-4bit-3x1", 3, 1, {0, 0, 0, 255, 0, 0, 0, 0, 255}},
      {"rgba16-1x1", 1, 1, {1, 3, 5}},
      {"grey-alpha-2x1", 2, 1, {10, 10, 10, 20, 20, 20}},
  };
  for (const auto& c : cases) {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    std::string why;
    ASSERT_TRUE(PlatReadPng((vqtest::SourceDir() + "/fuzz/png_read/corpus/" + c.file).c_str(), &rgb, &w, &h, &why))
        << c.file << ": " << why;
    EXPECT_EQ(w, c.w) << c.file;
    EXPECT_EQ(h, c.h) << c.file;
    EXPECT_EQ(rgb, c.rgb) << c.file;
  }
}

}  // namespace
