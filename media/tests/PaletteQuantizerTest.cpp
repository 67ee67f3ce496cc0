// The RGB-to-palette quantiser and its palette files: raw {blue, green, red}
// files, PCX palettes, the grey ramp, and the failure lines of files too short
// for their blocks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Platform/PlatDebug.h"
#include "VqTest.h"
#include "media/VqCMPColor.h"

namespace {

using Bytes = std::vector<u8>;
using ::testing::HasSubstr;

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Entry i of the test palette is (i, 255 - i, (i * 3) & 255).
u8 R(u32 i) { return static_cast<u8>(i); }
u8 G(u32 i) { return static_cast<u8>(255 - i); }
u8 B(u32 i) { return static_cast<u8>(i * 3); }

Bytes Raw() {
  Bytes b;
  for (u32 i = 0; i < 256; ++i) b.insert(b.end(), {B(i), G(i), R(i)});
  return b;
}

// A PCX file: header, some image bytes, then the marker and the palette.
Bytes Pcx(u32 imageBytes = 40) {
  Bytes b(128, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  b.resize(128 + imageBytes, 0x11);
  b.push_back(12);
  for (u32 i = 0; i < 256; ++i) b.insert(b.end(), {R(i), G(i), B(i)});
  return b;
}

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

class PaletteQuantizer : public testing::Test {
 protected:
  void TearDown() override {
    VqCMPSetUsableIndices(nullptr);
    VqCMPSetDarkPixelSubstitution(0);
    VqCMPEnableColorKey(0);
  }
  std::string File(const std::string& name, const Bytes& bytes) {
    std::string path = m_root / name;
    Write(path, bytes);
    return path;
  }
  vqtest::TempRoot m_root;
};

TEST_F(PaletteQuantizer, PaletteFilesOfEachKindGiveTheSameColours) {
  const std::string files[] = {File("pal.dat", Raw()), File("pal.pcx", Pcx())};
  for (const std::string& f : files) {
    ASSERT_EQ(VqCMPQuantizerInit(f.c_str(), 0, 255), 1u) << f;
    for (u32 i : {1u, 2u, 77u, 200u, 255u}) EXPECT_EQ(VqCMPQuantizeColor(B(i), G(i), R(i)), i) << f << " " << i;
    // Index 0 is never chosen by distance, even for its own colour.
    EXPECT_EQ(VqCMPQuantizeColor(B(0), G(0), R(0)), 1u) << f;
  }
  // The search stops at the highest index asked for.
  ASSERT_EQ(VqCMPQuantizerInit(files[0].c_str(), 0, 100), 1u);
  EXPECT_EQ(VqCMPQuantizeColor(B(200), G(200), R(200)), 100u);
  // The empty path: the grey ramp.
  ASSERT_EQ(VqCMPQuantizerInit("", 0, 255), 1u);
  EXPECT_EQ(VqCMPQuantizeColor(90, 90, 90), 90u);
  EXPECT_EQ(VqCMPQuantizeColor(10, 20, 30), 20u);
}

TEST_F(PaletteQuantizer, KeyMaskAndDarkPixels) {
  ASSERT_EQ(VqCMPQuantizerInit("", 0, 255), 1u);
  // Pixels are {blue, green, red, ignored}.
  const Bytes pixels = {50, 50, 50, 9, 3, 2, 1, 0, 0, 0, 200, 7, 12, 10, 10, 0};
  struct Case {
    const char* what;
    void (*setup)();
    Bytes expected;
  } cases[] = {
      {"plain", [] {}, {50, 2, 67, 11}},
      {"key on red 200", [] { VqCMPEnableColorKey(1), VqCMPSetColorKey(0x00C80000); }, {50, 2, 0, 11}},
      {"key set but off", [] { VqCMPSetColorKey(0x00C80000); }, {50, 2, 67, 11}},
      {"dark pixels", [] { VqCMPSetDarkPixelSubstitution(1); }, {50, 1, 67, 11}},
      {"only even indices", [] {
         static u8 mask[256];
         for (u32 i = 0; i < 256; ++i) mask[i] = i % 2 == 0;
         VqCMPSetUsableIndices(mask);
       },
       {50, 2, 66, 10}},
  };
  for (const Case& c : cases) {
    TearDown();
    c.setup();
    Bytes out(4, 0xEE);
    VqCMPQuantizePixels(pixels.data(), out.data(), 4, nullptr);
    EXPECT_EQ(out, c.expected) << c.what;
  }
  TearDown();
  // A caller's function replaces the quantiser's own.
  Bytes out(4, 0);
  VqCMPQuantizePixels(pixels.data(), out.data(), 4, [](u8 b, u8, u8) { return b; });
  EXPECT_EQ(out, (Bytes{50, 3, 0, 12}));
  // No pixel is touched while no palette is ready.
  ASSERT_EQ(VqCMPQuantizerInit(File("none.pcx", Bytes(10)).c_str(), 0, 255), 0u);
  Bytes untouched(4, 0xEE);
  VqCMPQuantizePixels(pixels.data(), untouched.data(), 4, nullptr);
  EXPECT_EQ(untouched, Bytes(4, 0xEE));
}

TEST_F(PaletteQuantizer, BrokenFilesFailWithTheirLines) {
  Bytes badHeader = Pcx();
  badHeader[3] = 4;
  Bytes badMarker = Pcx();
  badMarker[128 + 40] = 11;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* line;
  } cases[] = {
      {"empty.pcx", {}, "File is not a valid 256-color PCX file.\n"},
      {"header.pcx", Cut(Pcx(), 127), "File is not a valid 256-color PCX file.\n"},
      {"bits.pcx", badHeader, "File is not a valid 256-color PCX file.\n"},
      // A palette block that would reach back into the header is missing.
      {"short.pcx", Cut(Pcx(), 128 + 768), "Unable to extract palette from\n"},
      {"marker.pcx", badMarker, "Unable to extract palette from\n"},
      {"raw-short.dat", Cut(Raw(), 767), "File is not a valid 256-color PCX file.\n"},
  };
  for (const Case& c : cases) {
    std::string path = File(c.name, c.bytes);
    PlatDebugCapture debug;
    EXPECT_EQ(VqCMPQuantizerInit(path.c_str(), 0, 255), 0u) << c.name;
    EXPECT_THAT(debug.Text(), HasSubstr(c.line)) << c.name;
    debug.Clear();
    EXPECT_EQ(VqCMPLoadPcx(path.c_str()), 0u) << c.name;
    EXPECT_THAT(debug.Text(), HasSubstr(c.line)) << c.name;
  }
  // The shortest PCX that holds both blocks is read.
  EXPECT_EQ(VqCMPQuantizerInit(File("tight.pcx", Pcx(0)).c_str(), 0, 255), 1u);
  EXPECT_EQ(VqCMPQuantizeColor(B(9), G(9), R(9)), 9u);

  std::string missing = m_root / "missing.pcx";
  PlatDebugCapture debug;
  EXPECT_EQ(VqCMPQuantizerInit(missing.c_str(), 0, 255), 0u);
  EXPECT_THAT(debug.Text(), HasSubstr("Unable to open " + missing + "\n"));
}

TEST_F(PaletteQuantizer, BadArgumentsAreFatal) {
  struct Case {
    const char* path;
    i32 lowest, highest;
  } cases[] = {{nullptr, 0, 255}, {"", 5, 4}, {"", -1, 10}, {"", 0, 256}};
  for (const Case& c : cases)
    EXPECT_EXIT(VqCMPQuantizerInit(c.path, c.lowest, c.highest), testing::ExitedWithCode(255), "")
        << c.lowest << " " << c.highest;
}

}  // namespace
