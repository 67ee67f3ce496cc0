#include "kit/UiWriter.h"

#include <cmath>

#include "kit/CelWriter.h"
#include "kit/Kit.h"

namespace vqdata {

namespace {

constexpr u32 kTile = 256, kColumns = 4, kRows = 3;

// Act 1's ramps: 1-31 grey, 32-63 brown, 128-159 blue, 160-191 gold.
u8 Ramp(u32 first, double t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return static_cast<u8>(first + std::lround(t * 31));
}

// The whole picture: a dusk sky over two ridges of hills, a band of ground,
// and a gold frame round the edge.
u8 BackgroundPixel(u32 x, u32 y) {
  const u32 w = kTile * kColumns, h = kTile * kRows;
  if (x < 6 || y < 6 || x >= w - 6 || y >= h - 6) return Ramp(160, 0.5 + 0.4 * std::sin((x + y) * 0.05));
  const double far = h * 0.55 + 40 * std::sin(x * 0.011) + 18 * std::sin(x * 0.037 + 1.3);
  const double near = h * 0.70 + 30 * std::sin(x * 0.007 + 2.1) + 12 * std::sin(x * 0.053);
  if (y >= h * 0.86) return Ramp(32, 0.35 - (y - h * 0.86) / (h * 0.14) * 0.3);
  if (y >= near) return Ramp(32, 0.12 + 0.08 * std::sin(x * 0.2 + y * 0.1));
  if (y >= far) return Ramp(1, 0.15);
  // Sky: light near the hills, dark at the top, with a few stars.
  if ((x * 7919u + y * 104729u) % 997u == 0 && y < h * 0.35) return 31;
  return Ramp(128, y / far * 0.9);
}

}  // namespace

std::vector<u8> BuildLaunchBackground() {
  std::vector<CelFrameImage> frames;
  for (u32 row = 0; row < kRows; ++row)
    for (u32 col = 0; col < kColumns; ++col) {
      CelFrameImage f;
      f.width = f.height = kTile;
      f.pixels.resize(kTile * kTile);
      for (u32 y = 0; y < kTile; ++y)
        for (u32 x = 0; x < kTile; ++x) f.pixels[y * kTile + x] = BackgroundPixel(col * kTile + x, row * kTile + y);
      frames.push_back(std::move(f));
    }
  return BuildCelFromFrames(frames);
}

std::vector<u8> BuildPointer() {
  // An arrow: white with a black rim, the tip at the top left.
  static const char* const kShape[] = {
      "X",
      "XX",
      "X.X",
      "X..X",
      "X...X",
      "X....X",
      "X.....X",
      "X......X",
      "X.......X",
      "X........X",
      "X.........X",
      "X..........X",
      "X...........X",
      "X......XXXXXXX",
      "X...X..X",
      "X..XX..X",
      "X.X  X..X",
      "XX   X..X",
      "X     X..X",
      "      X..X",
      "       X..X",
      "       X..X",
      "        XX",
  };
  CelFrameImage f;
  f.width = f.height = 32;
  f.offsetY = 31;
  f.pixels.assign(32 * 32, 0);
  for (u32 r = 0; r < sizeof(kShape) / sizeof(kShape[0]); ++r)
    for (u32 c = 0; kShape[r][c]; ++c) {
      const char p = kShape[r][c];
      f.pixels[r * 32 + c] = p == 'X' ? 1 : (p == '.' ? 31 : 0);
    }
  return BuildCelFromFrames({f});
}

bool AddUiGraphics(Kit& kit, const std::filesystem::path&, std::string*) {
  kit.Add("vqdata.yaq", kLaunchBackgroundFile, BuildLaunchBackground());
  kit.Add("vqdata.yaq", kPointerFile, BuildPointer());
  return true;
}

}  // namespace vqdata
