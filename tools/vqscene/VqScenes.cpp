/*
 * Opens the arrow and tile test graphics and draws fixed, repeatable scenes through the graphics
 * wrappers. LoadAssets reads the archives and passes the bytes to TakeAssets, which checks them
 * and opens the handles the scenes borrow. SpritePlan makes its random choices ahead of time, so
 * DrawSprites only replays a list. The blended-shadow switch is state of the graphics layer that
 * outlasts a scene, so the scenes with shadows set it themselves.
 */
#include "tools/vqscene/VqScenes.h"

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Tessel/KBytes.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace vqscene {

const char* const kArrowPath = "DATA\\GLOBAL\\GFXTEST\\arrow16.vc6";
const char* const kTilePath = "DATA\\GLOBAL\\GFXTEST\\test.zi1";

// A handle is null when TakeAssets stopped early or got no tiles. The byte vectors are members, so
// they still exist while both frees run.
Assets::~Assets() {
  if (arrow) VqCMPCelFileFree(arrow);
  if (tiles) VqCMPTileFileFree(tiles, 0);
}

namespace {

// A missing file and a zero-length one both come back as an empty vector, which is reported as
// missing.
std::vector<u8> Load(const char* path) {
  u32 size = 0;
  void* data = ArchiveLoadFile(nullptr, path, &size);
  if (!data) return {};
  std::vector<u8> bytes(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
  MEM_FREE(data);
  return bytes;
}

// The scenes' own generator, so a seed draws the same on every platform.
struct SplitMix {
  u64 state;
  u64 Next() {
    u64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  u32 Below(u64 n) { return static_cast<u32>(Next() % n); }
};

void Fill(i32 left, i32 top, i32 right, i32 bottom, u8 color) {
  GfxRect r{left, top, right, bottom};
  FillRectSolid(&r, color);
}

// Dots of 1 + (7x + 13y) mod 250, one a pixel.
void DotPattern(i32 width, i32 height) {
  for (i32 y = 0; y < height; ++y)
    for (i32 x = 0; x < width; ++x) {
      const GfxPoint p{x, y};
      // The color stays within 1 to 250: (100, 100) gives 2000 mod 250 = 0, so 1. The cleared
      // frame keeps 0, and 251 to 255 are left for the shapes DrawPrims lays on top.
      DrawDot(&p, 1, static_cast<u8>(1 + (7 * x + 13 * y) % 250));
    }
}

CelContext ArrowContext(const Assets& a, u32 direction, u32 frame) {
  CelContext c{};
  c.hCel = a.arrow;
  c.nDirection = direction;
  c.nFrame = frame;
  return c;
}

// One block without the wall flag is enough; a tile with no blocks counts as a wall.
bool IsFloor(const TileHandle* tile) {
  const u32 n = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < n; ++i)
    if (!(KLoad16(VqCMPTileGetBlock(tile, i) + BLOCK_FORMAT) & BLOCK_FORMAT_WALL)) return true;
  return false;
}

}  // namespace

bool TakeAssets(Assets* a, std::vector<u8> arrow, std::vector<u8> tiles, std::string* why) {
  a->arrowBytes = std::move(arrow);
  a->tileBytes = std::move(tiles);
  const u32 arrowSize = static_cast<u32>(a->arrowBytes.size());
  if (a->arrowBytes.empty() || !VqCMPCelFileValidate(a->arrowBytes.data(), arrowSize, kArrowPath)) {
    *why = std::string(kArrowPath) + ": " + (a->arrowBytes.empty() ? "missing" : VqCMPCelValidateReason());
    return false;
  }
  VqCMPCelFileCreate(a->arrowBytes.data(), arrowSize, &a->arrow, __FILE__, __LINE__, -1);
  // With tiles left null, DrawTiles only clears the frame.
  if (a->tileBytes.empty()) return true;
  char reason[200] = "";
  if (!VqCMPTileFileParseWhole(a->tileBytes.data(), static_cast<u32>(a->tileBytes.size()), &a->tiles, kTilePath,
                               reason, sizeof(reason))) {
    *why = std::string(kTilePath) + ": " + reason;
    // The arrow is already open here; the Assets destructor frees it.
    return false;
  }
  return true;
}

bool LoadAssets(Assets* a, std::string* why) {
  std::vector<u8> tiles = Load(kTilePath);
  // TakeAssets accepts empty tiles, so their absence has to be caught here.
  if (tiles.empty()) {
    *why = std::string(kTilePath) + ": missing";
    return false;
  }
  return TakeAssets(a, Load(kArrowPath), std::move(tiles), why);
}

std::vector<Sprite> SpritePlan(u32 count, u64 seed, i32 width, i32 height) {
  SplitMix rng{seed};
  std::vector<Sprite> plan;
  plan.reserve(count);
  // Each sprite takes five draws in this order; reordering them or adding one changes the picture
  // a seed gives. The count takes no part, so a shorter plan is the start of a longer one.
  for (u32 i = 0; i < count; ++i) {
    Sprite s{};
    // For width 640, Below(720) gives 0 to 719, so x runs from -40 to 679.
    s.x = -40 + static_cast<i32>(rng.Below(static_cast<u64>(width) + 80));
    s.y = static_cast<i32>(rng.Below(static_cast<u64>(height) + 80));
    s.direction = rng.Below(64);
    s.frame = rng.Below(2);
    const u32 kind = rng.Below(10);
    s.light = kind >= 7 && kind < 9 ? 128 : 255;
    s.blend = kind == 9 ? 1 : 5;
    s.shadow = i % 10 == 0;
    plan.push_back(s);
  }
  return plan;
}

void DrawPrims(i32 width, i32 height) {
  ClearScreen(0);
  DotPattern(width, height);
  DrawRawBlock(100, 100);
  DrawFilledRect(0, 300, 640, 480, 251, 5);
  Fill(-10, -10, 5, 5, 252);
  const GfxPoint dot{20, 20};
  DrawDot(&dot, 3, 253);
  DrawLine(30, 10, 34, 12, 254, 255);
  DrawLine(40, 10, 43, 13, 254, 255);
  const GfxRect frame{50, 10, 60, 15}, diamond{200, 10, 264, 42};
  DrawRectFrame(&frame, 255);
  DrawDiamondFrame(&diamond, 255);
  // Values on both sides of 64, 128 and 192, and both ends, so a shifted threshold shows.
  const u8 alphas[9] = {0, 1, 63, 64, 127, 128, 191, 192, 255};
  for (i32 k = 0; k < 9; ++k) DrawFilledRectAlpha(40 * k, 200, 40 * k + 40, 240, 30, alphas[k]);
}

void DrawSprites(const Assets& a, const std::vector<Sprite>& plan) {
  ClearScreen(0);
  VqGfxSetBlendedShadows(1);
  for (const Sprite& s : plan) {
    CelContext c = ArrowContext(a, s.direction, s.frame);
    // The shadow goes first so that its own arrow covers it; it can still fall on sprites earlier
    // in the plan.
    if (s.shadow) DrawShadow(&c, s.x, s.y);
    DrawImage(&c, s.x, s.y, s.light, s.blend, nullptr);
  }
}

void DrawTiles(const Assets& a, i32, i32 height) {
  ClearScreen(0);
  if (!a.tiles) return;
  // A light grid of 8 x 8 vertices, 12 bytes each, the light in the first.
  u8 grid[8 * 8 * 12] = {};
  // The light rises by column from 96 to 96 + 7 * 20 = 236, which still fits a byte.
  for (u32 v = 0; v < 64; ++v) grid[v * 12] = static_cast<u8>(96 + (v % 8) * 20);
  const u32 lights[6] = {255, 200, 150, 255, 100, 255};
  const i32 band = height / 3;
  for (u32 shift = 0; shift < 3; ++shift) {
    // Left to right in file order, each tile as wide as it is: walls standing
    // on the band's line 110, floors from its line 30.
    const i32 top = static_cast<i32>(shift) * band;
    i32 x = 8;
    for (u32 i = 0; i < a.tiles->count; ++i) {
      TileHandle* t = &a.tiles->tiles[i];
      if (IsFloor(t))
        DrawFloorBlock(t, grid, x + 80, top + 30, 0, 0, 255, shift, 0);
      else
        DrawTile(t, x, top + 110, lights, shift);
      x += static_cast<i32>(VqCMPTileGetWidth(t)) + 8;
    }
  }
}

void DrawShadows(const Assets& a, i32 width, i32 height) {
  ClearScreen(0);
  Fill(0, 0, width / 2, height, 40);
  Fill(width / 2, 0, width, height, 120);
  for (u32 d = 0; d < 32; ++d) {
    const i32 x = 40 + static_cast<i32>(d % 8) * (width / 8), y = 80 + static_cast<i32>(d / 8) * (height / 5);
    // At width 640 the columns stand 80 apart from x = 40, so the first four (40 to 280) are
    // blended and the last four (360 to 600) plain.
    VqGfxSetBlendedShadows(x < width / 2 ? 1 : 0);
    CelContext c = ArrowContext(a, d * 2, d % 2);
    DrawShadow(&c, x, y);
    DrawImage(&c, x, y, 255, 5, nullptr);
  }
  // The last arrow stands in the right half and leaves the switch off.
  VqGfxSetBlendedShadows(1);
}

void DrawAlphaFills(i32 width, i32 height) {
  ClearScreen(0);
  // The product is reduced before 16 is added, so colors stay within 16 to 239: x = 592 gives 238,
  // x = 600 wraps to 17.
  for (i32 x = 0; x < width; x += 8) Fill(x, 0, x + 8, height, static_cast<u8>(16 + (x / 8) * 3 % 224));
  for (u32 blend = 0; blend < 9; ++blend) {
    const i32 left = static_cast<i32>(blend) * (width / 9);
    DrawFilledRect(left, 20, left + width / 9 - 4, 120, 200, blend);
  }
  const u8 alphas[8] = {0, 1, 63, 64, 128, 191, 192, 255};
  for (i32 k = 0; k < 8; ++k) DrawFilledRectAlpha(k * (width / 8), 160, (k + 1) * (width / 8) - 4, 260, 90, alphas[k]);
  // Past every edge: clamped, and the last column and row stay untouched.
  DrawFilledRect(-50, 300, width / 3, height + 50, 220, 0);
  DrawFilledRect(width - width / 3, 300, width + 50, height + 50, 220, 3);
  DrawFilledRectAlpha(-20, -20, 40, 40, 10, 128);
}

void DrawLenses(i32 width, i32 height) {
  ClearScreen(0);
  for (i32 y = 0; y < height; y += 10) Fill(0, y, width, y + 1, 250);
  for (i32 x = 0; x < width; x += 10) Fill(x, 0, x + 1, height, 200);
  // Every second row starts 20 further right, and the offset of 3 keeps each 5-pixel square clear
  // of the grid lines.
  for (i32 y = 0; y < height; y += 20)
    for (i32 x = (y / 20 % 2) * 20; x < width; x += 40) Fill(x + 3, y + 3, x + 8, y + 8, 30);
  DrawRawBlock(1, 1);
  DrawRawBlock(width - 81, height - 81);
  DrawRawBlock(200, 150);
  DrawRawBlock(240, 190);
}

}  // namespace vqscene
