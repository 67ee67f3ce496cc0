#include "kit/UiWriter.h"

#include <algorithm>
#include <cmath>

#include "kit/CelWriter.h"
#include "kit/Kit.h"

namespace vqdata {

namespace {

constexpr u32 kTile = 256, kColumns = 4, kRows = 3;

// Act 1's ramps: 1-31 grey, 32-63 brown, 128-159 blue; t from 0 to 1 along
// the ramp, dithered over a 4 x 4 pattern so the steps do not show.
u8 Ramp(u32 first, double t, u32 x, u32 y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const double v = t * 31 + (kBayer[y % 4][x % 4] - 7.5) / 16;
  return static_cast<u8>(first + (v < 0 ? 0 : v > 31 ? 31 : std::lround(v)));
}

// The window library draws the third row with its bottom on the screen's
// bottom line, over the rows above on screens lower than the picture: the
// sky is one colour from a third of the way down, and the hills and the
// ground lie in the third row alone.
u8 BackgroundPixel(u32 x, u32 y) {
  constexpr double kHorizon = 0.62;
  if (y < 2 * kTile) {
    u32 h = (x * 73856093u) ^ (y * 19349663u);
    h = (h ^ (h >> 13)) * 2654435761u;
    if (y < 150 && (h >> 20) % 500u == 0) return 31;  // a star
    return Ramp(128, 0.04 + (kHorizon - 0.04) * std::min(1.0, y / 200.0), x, y);
  }
  const double ly = y - 2.0 * kTile;
  const double far = 70 + 22 * std::sin(x * 0.011) + 9 * std::sin(x * 0.037 + 1.3);
  const double near = 135 + 18 * std::sin(x * 0.007 + 2.1) + 7 * std::sin(x * 0.053);
  if (ly < far) return Ramp(128, kHorizon, x, y);
  if (ly < near) return Ramp(128, 0.3 - 0.1 * (ly - far) / (near - far), x, y);
  if (ly < 200) return Ramp(32, 0.12 + 0.12 * (ly - near) / (200 - near), x, y);
  return Ramp(32, 0.26 - 0.18 * (ly - 200) / 56, x, y);
}

// A dawn over the same hills: the sky from blue into the brown ramp's gold
// near the horizon.
u8 DawnPixel(u32 x, u32 y, u32 height) {
  const double t = static_cast<double>(y) / height;
  if (t < 0.45) return Ramp(128, 0.1 + t, x, y);
  if (t < 0.7) return Ramp(32, 0.9 - (t - 0.45), x, y);
  const double hill = 0.72 + 0.04 * std::sin(x * 0.013) + 0.02 * std::sin(x * 0.041 + 0.7);
  return t < hill ? Ramp(32, 0.7, x, y) : Ramp(32, 0.3 - 0.2 * (t - hill), x, y);
}

}  // namespace

void PaintFrontEndScene(std::vector<u8>* px, u32 w, u32 h, u32 variant) {
  // Sky and ground ramps: blue, purple, red, grey, yellow; brown, green.
  static const u32 kSky[] = {128, 192, 96, 1, 160, 128, 192, 96};
  static const u32 kGround[] = {32, 32, 64, 32, 64, 64, 32, 32};
  const u32 sky = kSky[variant % 8], ground = kGround[variant % 8];
  const double phase = variant * 1.7;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const double t = static_cast<double>(y) / h;
      const double hill = 0.62 + 0.05 * std::sin(x * 0.011 + phase) + 0.02 * std::sin(x * 0.047 + 2 * phase);
      u8 v;
      if (t < hill) {
        u32 hash = (x * 73856093u) ^ (y * 19349663u) ^ (variant * 83492791u);
        hash = (hash ^ (hash >> 13)) * 2654435761u;
        v = t < 0.25 && (hash >> 20) % 700u == 0 ? 31 : Ramp(sky, 0.05 + 0.5 * t / hill, x, y);
      } else {
        v = Ramp(ground, 0.35 - 0.25 * (t - hill) / (1 - hill), x, y);
      }
      (*px)[static_cast<std::size_t>(y) * w + x] = v;
    }
}

void PaintClassFigure(std::vector<u8>* px, u32 w, u32 h, u32 cls, u32 pose, u32 frame, u32 frames, bool aura) {
  // Blue, purple, grey, yellow, brown, green, blue by class; the first class
  // wears the blue of its figure in the game.
  static const u32 kRamp[7] = {128, 192, 1, 160, 32, 64, 128};
  const u32 ramp = kRamp[cls % 7];
  const double step = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1.0;
  // How far forward: the figure grows to the full height standing forward.
  const double ahead = pose == 2 ? step : pose == 3 ? 1.0 : pose == 4 ? 1.0 - step : 0.0;
  const double scale = 0.8 + 0.2 * ahead, light = pose == 0 ? 0.35 : 0.6 + 0.2 * ahead;
  const double cx = w / 2.0 + (cls % 2 ? 2 : -2) * std::sin(frame * 0.9), bottom = h - 1.0;
  const double tall = (h - 4) * scale, head = tall * 0.09;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const double dx = x - cx, up = bottom - y;  // height above the feet
      bool in = false;
      if (up < 0 || up > tall) continue;
      if (up > tall - 2 * head) {
        const double hy = up - (tall - head);
        in = dx * dx + hy * hy <= head * head;
      } else if (up > tall * 0.45) {
        in = std::fabs(dx) <= tall * (0.11 + 0.04 * (up - tall * 0.45) / (tall * 0.4));
      } else {
        in = std::fabs(std::fabs(dx) - tall * 0.06) <= tall * 0.04;  // two legs
      }
      // Hands at the hips, a glow round them for the aura.
      const double hx = std::fabs(dx) - tall * 0.19, hy = up - tall * 0.5;
      const double hands = hx * hx + hy * hy;
      u8& v = (*px)[static_cast<std::size_t>(y) * w + x];
      if (aura) {
        const double r = tall * (0.06 + 0.02 * std::sin(frame * 1.7));
        if (hands <= r * r) v = Ramp(160, 0.9 - 0.5 * std::sqrt(hands) / r, x, y);
      } else if (in || hands <= tall * tall * 0.0016) {
        v = Ramp(ramp, light * (0.6 + 0.4 * up / tall), x, y);
      }
    }
}

void PaintFire(std::vector<u8>* px, u32 w, u32 h, u32 frame) {
  // Tongues of flame rising from the bottom, their tips flickering frame by
  // frame; the red ramp at the roots, the yellow one at the tips.
  for (u32 x = 0; x < w; ++x) {
    const double reach = 0.55 + 0.25 * std::sin(x * 0.09 + frame * 1.3) + 0.15 * std::sin(x * 0.23 - frame * 2.1);
    const u32 top = static_cast<u32>(h * (1 - std::min(1.0, std::max(0.1, reach))));
    for (u32 y = 0; y < h; ++y) {
      u8 v = 0;
      if (y >= top) {
        const double up = static_cast<double>(h - 1 - y) / std::max<u32>(1, h - top);
        v = up < 0.5 ? Ramp(96, 0.5 + up, x, y) : Ramp(160, 0.3 + 0.7 * (up - 0.5) * 2, x, y);
      }
      (*px)[static_cast<std::size_t>(y) * w + x] = v;
    }
  }
}

std::vector<u8> BuildEndGamePicture(u32 columns, u32 rows) {
  std::vector<CelFrameImage> frames;
  for (u32 row = 0; row < rows; ++row)
    for (u32 col = 0; col < columns; ++col) {
      CelFrameImage f;
      f.width = f.height = kTile;
      f.pixels.resize(kTile * kTile);
      for (u32 y = 0; y < kTile; ++y)
        for (u32 x = 0; x < kTile; ++x)
          f.pixels[y * kTile + x] = DawnPixel(col * kTile + x, row * kTile + y, rows * kTile);
      frames.push_back(std::move(f));
    }
  return BuildCelFromFrames(frames);
}

std::vector<u8> BuildEndGameButton() {
  constexpr u32 kW = 96, kH = 32;
  std::vector<CelFrameImage> frames;
  for (u32 pressed = 0; pressed < 2; ++pressed) {
    CelFrameImage f;
    f.width = kW;
    f.height = kH;
    f.pixels.resize(kW * kH);
    for (u32 y = 0; y < kH; ++y)
      for (u32 x = 0; x < kW; ++x) {
        const bool rim = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
        f.pixels[y * kW + x] = rim ? 1 : Ramp(0, pressed ? 0.25 : 0.5 - 0.2 * y / kH, x, y);
      }
    frames.push_back(std::move(f));
  }
  return BuildCelFromFrames(frames);
}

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
  kit.Add("vqdata.yaq", kEndGameFile, BuildEndGamePicture(4, 2));
  kit.Add("vqdata.yaq", kEndGame2File, BuildEndGamePicture(4, 3));
  kit.Add("vqdata.yaq", kEndGameOkFile, BuildEndGameButton());
  return true;
}

}  // namespace vqdata
