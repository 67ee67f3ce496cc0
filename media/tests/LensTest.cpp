// The lens: where single pixels take their value from, that nothing outside
// the circle changes, and the in-place walk against a plain out-of-place one
// on random buffers of several pitches, including a pitch the table was not
// built for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "media/Lens.h"

namespace {

// The source of pixel (r, c) of the square by the distance rule: a pixel at
// distance d takes the pixel on its ray at max(d * d / 40, d / 2).
void Source(int r, int c, int* sr, int* sc) {
  const int dx = c - 40, dy = r - 40, sq = dx * dx + dy * dy;
  const int a = static_cast<int>(std::sqrt(static_cast<double>(sq)));
  int b = static_cast<int>(std::sqrt(static_cast<double>(static_cast<long long>(sq) * sq / 1600)));
  if (b < a / 2) b = a / 2;
  const int sx = a ? dx * b / a : dx, sy = a ? dy * b / a : dy;
  *sc = std::clamp(sx + 40, 0, 79);
  *sr = std::clamp(sy + 40, 0, 79);
}

bool InCircle(int r, int c) { return (c - 40) * (c - 40) + (r - 40) * (r - 40) < 1600; }

// The lens read from a copy, written into the buffer.
void NaiveLens(std::vector<u8>& buf, int at, int pitch) {
  const std::vector<u8> copy = buf;
  for (int r = 0; r < 80; ++r)
    for (int c = 0; c < 80; ++c) {
      if (!InCircle(r, c)) continue;
      int sr = 0, sc = 0;
      Source(r, c, &sr, &sc);
      buf[at + r * pitch + c] = copy[at + sr * pitch + sc];
    }
}

TEST(Lens, PixelsTakeTheirSourceAlongTheRay) {
  LensBuildTable(640);
  struct Case {
    const char* what;
    int row, column;
    int dx, dy;  // where the source lies from the pixel
  } cases[] = {
      {"the centre keeps its value", 40, 40, 0, 0},
      {"10 right takes 5 right", 40, 50, -5, 0},
      {"30 right takes 22 right", 40, 70, -8, 0},
      {"10 left takes 5 left", 40, 30, 5, 0},
      {"10 above takes 5 above", 30, 40, 0, 5},
      {"30 below takes 22 below", 70, 40, 0, -8},
      {"1 right takes the centre", 40, 41, -1, 0},
      {"outside the circle: no entry", 0, 0, 0, 0},
      {"the rim's corner: no entry", 12, 12, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LensTableEntry(c.row, c.column), c.dy * 640 + c.dx) << c.what;
  EXPECT_EQ(LensTablePitch(), 640);
}

TEST(Lens, MatchesAnOutOfPlaceLensAndLeavesTheRimAlone) {
  std::mt19937 rng(46);
  for (int pitch : {96, 640, 801}) {
    for (int round = 0; round < 3; ++round) {
      // The square with a margin of a row and a column all round.
      const int rows = 82, at = pitch + 1;
      std::vector<u8> buf(static_cast<size_t>(rows) * pitch);
      for (u8& b : buf) b = static_cast<u8>(rng());
      std::vector<u8> expected = buf;
      NaiveLens(expected, at, pitch);
      LensApply(buf.data() + at, pitch);
      ASSERT_EQ(buf, expected) << "pitch " << pitch;
      EXPECT_EQ(LensTablePitch(), pitch) << "a table of another pitch is built again first";
    }
  }
  // Pitch 80: the square fills its buffer exactly, so a stale table of a
  // wider pitch would read past it.
  LensBuildTable(640);
  std::vector<u8> tight(80 * 80), expected;
  for (size_t i = 0; i < tight.size(); ++i) tight[i] = static_cast<u8>(i * 7 + (i / 80));
  expected = tight;
  NaiveLens(expected, 0, 80);
  LensApply(tight.data(), 80);
  EXPECT_EQ(tight, expected);
  for (int r = 0; r < 80; ++r)
    for (int c = 0; c < 80; ++c) {
      if (InCircle(r, c)) continue;
      ASSERT_EQ(tight[r * 80 + c], static_cast<u8>((r * 80 + c) * 7 + r)) << r << ", " << c;
    }
}

}  // namespace
