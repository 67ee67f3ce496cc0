// The codec's colour maths: nearest colour, the HLS helpers and the builder of
// the 72-table block, by hand on chosen palettes and as properties of random ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "media/VqCMPColor.h"

namespace {

using Palette = std::vector<PaletteEntry>;

struct Rgb {
  u8 r, g, b;
};

// Squared distance, the measure the nearest-colour search is checked against. The channels are
// widened to int, so differences may be negative, and the largest sum, 3 * 255 * 255 = 195075,
// fits easily.
u32 Distance(const PaletteEntry& e, Rgb c) {
  int dr = e.red - c.r, dg = e.green - c.g, db = e.blue - c.b;
  return static_cast<u32>(dr * dr + dg * dg + db * db);
}

// The same seed gives the same palette, as the braces fix the order of the rng calls. Entry 0 is
// forced to black because the blend identities rely on it.
Palette RandomPalette(u32 seed) {
  std::mt19937 rng(seed);
  Palette p(256);
  for (PaletteEntry& e : p) e = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()), 0};
  p[0] = {0, 0, 0, 0};
  return p;
}

// A ramp palette with a few colours the hand-made cases need at known places.
Palette ChosenPalette() {
  Palette p(256);
  // The blue channel wraps at 256: entry 10 is (10, 245, 70), but entry 40 has blue 280 - 256 =
  // 24.
  for (u32 i = 0; i < 256; ++i) p[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
  p[0] = {0, 0, 0, 0};
  p[1] = {255, 255, 255, 0};
  p[2] = {200, 100, 50, 0};
  // Exactly half of entry 2, so halving that colour has an exact match.
  p[3] = {100, 50, 25, 0};
  p[4] = {128, 128, 128, 0};
  p[5] = {255, 0, 0, 0};
  return p;
}

// Owns one built block and frees it, which is why copying is deleted. It keeps its own copy of the
// palette because the tables hold palette indices, and Near turns an expected colour into the
// index that should be stored.
class Block {
 public:
  explicit Block(const Palette& p) : m_palette(p), m_block(VqCMPBuildColorTables(p.data())) {}
  ~Block() { VqCMPFreeColorTables(m_block); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  // Offsets are not checked; they must stay below PL2_SIZE.
  u8 operator[](u32 offset) const { return m_block[offset]; }
  const u8* Data() const { return m_block; }
  u8 Near(u8 r, u8 g, u8 b) const { return static_cast<u8>(VqCMPGetNearestColor(m_palette.data(), 256, r, g, b)); }
  u8 NearHls(double h, double l, double s) const {
    u8 r, g, b;
    VqCMPHlsToRgb(h, l, s, &r, &g, &b);
    return Near(r, g, b);
  }

 private:
  Palette m_palette;
  u8* m_block;
};

TEST(ColorTablesNearest, FirstLeastDistanceWins) {
  // For (15,15,15) the squared distances are 75 to entries 0 and 1, 675 to entry 2 and 83 to entry
  // 4, so entry 0 wins the tie and entry 2 is farthest.
  const Palette p = {{10, 10, 10, 0}, {20, 20, 20, 0}, {0, 0, 0, 0}, {20, 20, 20, 0}, {12, 8, 10, 0}};
  struct Case {
    Rgb color;
    u32 count;
    u32 nearest, farthest;
  } cases[] = {
      {{15, 15, 15}, 5, 0, 2},   // entries 0 and 1 tie: the lower index answers
      {{20, 20, 20}, 5, 1, 2},   // exact match at 1, repeated at 3
      {{12, 9, 10}, 5, 4, 2},    // the last entry is nearest
      {{10, 10, 10}, 4, 0, 1},   // 1, 2 and 3 tie for farthest: the first answers
      {{0, 0, 0}, 2, 0, 1},      // only the first two entries are looked at
      {{99, 99, 99}, 0, 0, 0},   // an empty palette answers 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VqCMPGetNearestColor(p.data(), c.count, c.color.r, c.color.g, c.color.b), c.nearest) << int(c.color.r);
    EXPECT_EQ(VqCMPGetFarthestColor(p.data(), c.count, c.color.r, c.color.g, c.color.b), c.farthest) << int(c.color.r);
  }
  const Palette same(7, PaletteEntry{9, 9, 9, 0});
  // All seven distances are equal, so the first index answers here as well.
  EXPECT_EQ(VqCMPGetFarthestColor(same.data(), 7, 200, 0, 0), 0u);
}

TEST(ColorTablesNearest, RandomPalettesAnswerTheFirstLeastDistance) {
  std::mt19937 rng(77);
  for (u32 seed = 1; seed <= 20; ++seed) {
    Palette p = RandomPalette(seed);
    // Duplicates make ties likely.
    for (u32 i = 0; i < 40; ++i) p[rng() % 256] = p[rng() % 256];
    for (int n = 0; n < 200; ++n) {
      Rgb c = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng())};
      u32 got = VqCMPGetNearestColor(p.data(), 256, c.r, c.g, c.b);
      ASSERT_LT(got, 256u);
      for (u32 i = 0; i < 256; ++i) {
        // Entries before the answer must be strictly farther and entries after it may be equal.
        // Together this says the answer is the lowest index at the least distance.
        if (i < got) {
          ASSERT_GT(Distance(p[i], c), Distance(p[got], c)) << "seed " << seed << " index " << i;
        } else if (i > got) {
          ASSERT_GE(Distance(p[i], c), Distance(p[got], c)) << "seed " << seed << " index " << i;
        }
      }
    }
  }
}

TEST(ColorTablesHls, ConversionsMatchKnownColoursAndRoundTrip) {
  // Hue is in degrees, lightness and saturation run from 0 to 1. Greys have no hue, and 0 is
  // expected for both hue and saturation.
  struct Case {
    Rgb rgb;
    double h, l, s;
  } cases[] = {
      {{255, 0, 0}, 0, 0.5, 1},     {{0, 255, 0}, 120, 0.5, 1},   {{0, 0, 255}, 240, 0.5, 1},
      {{255, 255, 0}, 60, 0.5, 1},  {{255, 0, 255}, 300, 0.5, 1}, {{128, 128, 128}, 0, 128 / 255.0, 0},
      {{0, 0, 0}, 0, 0, 0},         {{255, 255, 255}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    double h, l, s;
    VqCMPRgbToHls(c.rgb.r, c.rgb.g, c.rgb.b, &h, &l, &s);
    EXPECT_NEAR(h, c.h, 1e-9) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
    EXPECT_NEAR(l, c.l, 1e-9);
    EXPECT_NEAR(s, c.s, 1e-9);
  }
  // Back to RGB truncates, so each channel comes back within one step.
  std::mt19937 rng(5);
  for (int n = 0; n < 5000; ++n) {
    Rgb c = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng())};
    double h, l, s;
    VqCMPRgbToHls(c.r, c.g, c.b, &h, &l, &s);
    ASSERT_GE(h, 0.0);
    ASSERT_LT(h, 360.0);
    u8 r, g, b;
    VqCMPHlsToRgb(h, l, s, &r, &g, &b);
    ASSERT_LE(std::abs(r - c.r), 1) << n;
    ASSERT_LE(std::abs(g - c.g), 1) << n;
    ASSERT_LE(std::abs(b - c.b), 1) << n;
  }
  // Hues beyond a turn wrap once either way.
  EXPECT_DOUBLE_EQ(VqCMPHlsValue(0.2, 0.8, 390.0), VqCMPHlsValue(0.2, 0.8, 30.0));
  // -90 + 360 = 270, just as 390 - 360 = 30 above.
  EXPECT_DOUBLE_EQ(VqCMPHlsValue(0.2, 0.8, -90.0), VqCMPHlsValue(0.2, 0.8, 270.0));
}

TEST(ColorTablesBuilder, EntriesByHand) {
  const Palette p = ChosenPalette();
  Block t(p);
  u32 size = 0;
  u8* created = VqCMPCreateColorTables(p.data(), &size);
  // The total adds up as 1024 palette bytes, 32 light, 16 whitening, 128 unit, 13 text and 2
  // single tables of 256 bytes (192 * 256 = 49152), six blends of 65536 (393216), less the
  // palette's share, plus 13 * 3 = 39 text colour bytes.
  EXPECT_EQ(size, 443175u);
  EXPECT_EQ(std::memcmp(created, t.Data(), PL2_SIZE), 0);
  VqCMPFreeColorTables(created);
  VqCMPFreeColorTables(nullptr);

  // The block opens with the palette itself, 256 entries of four bytes.
  EXPECT_EQ(std::memcmp(t.Data(), p.data(), 1024), 0);
  // Levels count from 1, so level n is row n - 1. Channels are cut, not rounded: light 1 of white
  // is 255 / 32 = 7, whitening 8 takes 200 to 200 + 55 / 2 = 227, and multiplying 200 by itself
  // gives 200 * 200 / 255 = 156. Units 98 and 101 keep the lightness of (200,100,50), (200 + 50) /
  // 2 = 125.
  struct Case {
    const char* what;
    // Start of the table group + row * 256 + column. In the blends the column is the drawn colour
    // and the row is the colour already in the frame.
    u32 offset;
    u8 expected;
  } cases[] = {
      {"light 16 of (200,100,50)", PL2_LIGHT + 15 * 256 + 2, t.Near(100, 50, 25)},
      {"light 32 is the colour itself", PL2_LIGHT + 31 * 256 + 2, 2},
      {"light 1 of white", PL2_LIGHT + 0 * 256 + 1, t.Near(7, 7, 7)},
      {"whitening 16 of black is white", PL2_WHITEN + 15 * 256 + 0, 1},
      {"whitening 8 of (200,100,50)", PL2_WHITEN + 7 * 256 + 2, t.Near(227, 177, 152)},
      {"B: black over white", PL2_ALPHA + 65536 + 1 * 256 + 0, t.Near(128, 128, 128)},
      {"A: white over black", PL2_ALPHA + 0 * 256 + 1, t.Near(191, 191, 191)},
      {"C: white over black", PL2_ALPHA + 2 * 65536 + 0 * 256 + 1, t.Near(63, 63, 63)},
      {"additive saturates", PL2_ADDITIVE + 2 * 256 + 2, t.Near(255, 200, 100)},
      {"multiplicative by white", PL2_MULTIPLY + 1 * 256 + 3, 3},
      {"multiplicative", PL2_MULTIPLY + 2 * 256 + 2, t.Near(156, 39, 9)},
      {"brightness-weighted: white drawn is opaque", PL2_BRIGHTNESS + 2 * 256 + 1, 1},
      {"brightness-weighted: black drawn keeps the frame", PL2_BRIGHTNESS + 2 * 256 + 0, 2},
      {"darkening of (200,100,50)", PL2_DARKEN + 2, t.Near(133, 67, 33)},
      {"darkening keeps black", PL2_DARKEN + 0, 0},
      {"selection of black", PL2_SELECTION + 0, 0},
      {"selection raises grey", PL2_SELECTION + 4, t.NearHls(0, 128 / 255.0 + 0.2, 0)},
      {"text colour 1 of white", PL2_TEXT_TABLES + 1 * 256 + 1, t.Near(255, 77, 77)},
      {"text colour 3 of (200,100,50)", PL2_TEXT_TABLES + 3 * 256 + 2, t.Near(82, 82, 200)},
      {"unit 0: hue unchanged", PL2_UNIT + 0 * 256 + 5, 5},
      {"unit 8: red turned 120 degrees", PL2_UNIT + 8 * 256 + 5, t.Near(0, 255, 0)},
      {"unit 72: greyed, half as light", PL2_UNIT + 72 * 256 + 1, t.Near(127, 127, 127)},
      {"unit 81: red is outside 45..315 and stays", PL2_UNIT + 81 * 256 + 5, 5},
      {"unit 98: hue 0, full saturation", PL2_UNIT + 98 * 256 + 2, t.NearHls(0, 125 / 255.0, 1)},
      {"unit 101: hue 90, full saturation", PL2_UNIT + 101 * 256 + 2, t.NearHls(90, 125 / 255.0, 1)},
      {"unit 110: red ramp of white", PL2_UNIT + 110 * 256 + 1, t.Near(185, 0, 0)},
      {"unit 112: blue ramp of (200,100,50)", PL2_UNIT + 112 * 256 + 2, t.Near(0, 0, 229)},
  };
  for (const Case& c : cases) EXPECT_EQ(t[c.offset], c.expected) << c.what;

  for (u32 c = 0; c < 13; ++c)
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(t[PL2_TEXT_COLORS + c * 3 + k], kTextColors[c][k]) << c;
  // Pins one value by hand, since the loop above only compares the block with the same constants.
  EXPECT_EQ(kTextColors[4][0], 199);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(t[PL2_TEXT_TABLES + i], 0) << "text colour table 0 stays zero";
  for (u32 i = PL2_UNIT + 113 * 256; i < PL2_UNIT + 128 * 256; ++i) ASSERT_EQ(t[i], 0) << "unit tables 113-127";
}

// Identities that hold for any palette (entry 0 black): a colour blended with
// itself, drawn at full light or added to black is its own nearest colour, and
// the additive and multiplicative blends do not depend on which colour is drawn.
TEST(ColorTablesBuilder, RandomPalettesKeepTheBlendIdentities) {
  for (u32 seed : {3u, 11u, 2024u}) {
    Palette p = RandomPalette(seed);
    Block t(p);
    for (u32 i = 0; i < 256; ++i) {
      // Not simply i: if an earlier entry has the same colour, the search answers that lower
      // index.
      u8 own = t.Near(p[i].red, p[i].green, p[i].blue);
      for (u32 table = 0; table < 3; ++table) ASSERT_EQ(t[PL2_ALPHA + table * 65536 + i * 256 + i], own) << seed;
      ASSERT_EQ(t[PL2_BRIGHTNESS + i * 256 + i], own) << seed;
      ASSERT_EQ(t[PL2_LIGHT + 31 * 256 + i], own) << seed;
      // Row 0 stands for entry 0, so this holds only while that entry is black.
      ASSERT_EQ(t[PL2_ADDITIVE + 0 * 256 + i], own) << "adding black " << seed;
      // Picks a scattered partner for each i; with seed 3, i = 1 gives 100 and i = 3 gives 294 -
      // 256 = 38. As 97 is odd, every index is a partner exactly once.
      u32 j = (i * 97 + seed) % 256;
      ASSERT_EQ(t[PL2_ADDITIVE + j * 256 + i], t[PL2_ADDITIVE + i * 256 + j]);
      ASSERT_EQ(t[PL2_MULTIPLY + j * 256 + i], t[PL2_MULTIPLY + i * 256 + j]);
    }
  }
}

}  // namespace
