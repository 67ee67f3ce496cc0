#include "tools/vqscene/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Tessel/KBytes.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

RendererInterface* gInner = nullptr;
RendererInterface gWrapped{};
std::vector<DrawEntry> gEntries;

// The rows of the control panel that the tile blitters never draw.
constexpr i32 kPanelRows = 47;
constexpr i32 kWallRows = 32, kFloorRows = 16, kBlockWidth = 32, kLensSide = 80;

void Add(const char* kind, i64 left, i64 top, i64 right, i64 bottom, i32 value = 0) {
  auto fit = [](i64 v) { return static_cast<i32>(std::clamp<i64>(v, -(1ll << 30), 1ll << 30)); };
  gEntries.push_back({kind, fit(left), fit(top), fit(right), fit(bottom), value});
}

// Every 8-bit block of the tile whose kind the slot draws, at its place.
void AddBlocks(TileHandle* tile, i64 x, i64 y, bool walls) {
  if (!tile) return;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* block = VqCMPTileGetBlock(tile, i);
    const u16 format = KLoad16(block + BLOCK_FORMAT);
    if (!(format & BLOCK_FORMAT_8BIT) || ((format & BLOCK_FORMAT_WALL) != 0) != walls) continue;
    const i64 bx = x + static_cast<i16>(KLoad16(block + BLOCK_X)), by = y + static_cast<i16>(KLoad16(block + BLOCK_Y));
    Add(walls ? "wall" : "floor", bx, by, bx + kBlockWidth, by + (walls ? kWallRows : kFloorRows));
  }
}

// The floor's place as the software renderers shift it by the view.
i64 FloorLeft(i64 x, u32 viewShift) {
  i32 w = 0, h = 0;
  gInner->GetScreenSize(&w, &h);
  x -= 80;
  if (viewShift == 1) x -= w / 4;
  if (viewShift == 2) x += w / 4;
  return x;
}

u32 BeginScene(u32 clear, u8 r, u8 g, u8 b) {
  gEntries.clear();
  return gInner->BeginScene(clear, r, g, b);
}
u32 DrawFloorBlock(TileHandle* tile, const void* grid, i32 x, i32 y, i32 a, i32 b, u8 alpha, u32 shift, u32 filter) {
  const u32 drawn = gInner->DrawFloorBlock(tile, grid, x, y, a, b, alpha, shift, filter);
  if (drawn) AddBlocks(tile, FloorLeft(x, shift), y, false);
  return drawn;
}
u32 DrawTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 shift) {
  const u32 drawn = gInner->DrawTile(tile, x, y, lights, shift);
  if (drawn) AddBlocks(tile, x, y, true);
  return drawn;
}
u32 DrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 shift, u8 alpha) {
  const u32 drawn = gInner->DrawTileAlpha(tile, x, y, lights, shift, alpha);
  if (drawn) AddBlocks(tile, x, y, true);
  return drawn;
}
u32 DrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 shift) {
  const u32 drawn = gInner->DrawTileBlended(tile, x, y, light, shift);
  if (drawn) AddBlocks(tile, x, y, true);
  return drawn;
}
void FillRectSolid(GfxRect* r, u8 color) {
  Add("fill", r->left, r->top, r->right, r->bottom);
  gInner->FillRectSolid(r, color);
}
void DrawDot(const GfxPoint* p, u8 size, u8 color) {
  if (size) {
    const i64 s = size - 1;
    Add("fill", p->x - s, p->y - s, p->x + s + 1, p->y + s + 1);
  }
  gInner->DrawDot(p, size, color);
}
void DrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend) {
  Add("rect", left, top, right, bottom, static_cast<i32>(blend));
  gInner->DrawFilledRect(left, top, right, bottom, color, blend);
}
void DrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  Add("alpha", left, top, right, bottom, alpha);
  gInner->DrawFilledRectAlpha(left, top, right, bottom, color, alpha);
}
void DrawRawBlock(i32 x, i32 y) {
  Add("lens", x, y, static_cast<i64>(x) + kLensSide, static_cast<i64>(y) + kLensSide);
  gInner->DrawRawBlock(x, y);
}

// The share of the colour (of 255) the software renderers blend an alpha
// byte with: its four steps, and nothing for 0.
double SoftwareShare(i32 alpha) {
  if (alpha <= 0) return 0;
  if (alpha < 64) return 255.0 / 4;
  if (alpha < 128) return 255.0 / 2;
  if (alpha < 192) return 255.0 * 3 / 4;
  return 255;
}

struct Canvas {
  i32 w, h;
  RuleMask* m;
  void Cover(i64 left, i64 top, i64 right, i64 bottom) {
    left = std::max<i64>(left, 0), top = std::max<i64>(top, 0);
    right = std::min<i64>(right, w), bottom = std::min<i64>(bottom, h);
    for (i64 y = top; y < bottom; ++y)
      for (i64 x = left; x < right; ++x) {
        u8& c = m->covered[static_cast<std::size_t>(y) * w + x];
        if (!c) ++m->pixels;
        c = 1;
      }
  }
};

}  // namespace

RendererInterface* DrawListWrap(RendererInterface* inner) {
  gInner = inner;
  gWrapped = *inner;
  gWrapped.BeginScene = BeginScene;
  gWrapped.DrawFloorBlock = DrawFloorBlock;
  gWrapped.DrawTile = DrawTile;
  gWrapped.DrawTileAlpha = DrawTileAlpha;
  gWrapped.DrawTileBlended = DrawTileBlended;
  gWrapped.FillRectSolid = FillRectSolid;
  gWrapped.DrawDot = DrawDot;
  gWrapped.DrawFilledRect = DrawFilledRect;
  gWrapped.DrawFilledRectAlpha = DrawFilledRectAlpha;
  gWrapped.DrawRawBlock = DrawRawBlock;
  return &gWrapped;
}

const std::vector<DrawEntry>& DrawListEntries() { return gEntries; }

bool DrawListWrite(const std::string& path, const std::vector<DrawEntry>& entries) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const DrawEntry& e : entries)
    std::fprintf(f, "%s %d %d %d %d %d\n", e.kind.c_str(), e.left, e.top, e.right, e.bottom, e.value);
  return std::fclose(f) == 0;
}

bool DrawListRead(const std::string& path, std::vector<DrawEntry>* entries, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = path + ": cannot be read";
    return false;
  }
  static const char* const kKinds[] = {"fill", "rect", "alpha", "lens", "wall", "floor"};
  std::string line;
  for (u32 n = 1; std::getline(in, line); ++n) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    DrawEntry e;
    std::string rest;
    if (!(fields >> e.kind >> e.left >> e.top >> e.right >> e.bottom >> e.value) || (fields >> rest) ||
        std::none_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return e.kind == k; })) {
      *why = path + " line " + std::to_string(n) + ": not \"KIND LEFT TOP RIGHT BOTTOM VALUE\"";
      return false;
    }
    entries->push_back(e);
  }
  return true;
}

std::vector<RuleMask> RuleMasks(const std::vector<DrawEntry>& entries, const std::string& renderer, i32 width,
                                i32 height) {
  const std::size_t size = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
  std::vector<RuleMask> rules;
  rules.reserve(5);  // the canvases point into it
  auto rule = [&](const char* name) -> Canvas {
    rules.push_back({name, std::vector<u8>(size), 0});
    return Canvas{width, height, &rules.back()};
  };
  // The hardware renderers leave the lens slot empty.
  Canvas lens = rule("lens");
  for (const DrawEntry& e : entries)
    if (e.kind == "lens") lens.Cover(e.left, e.top, e.right, e.bottom);
  // An alpha byte is the hardware's share; the software renderers round it
  // to one of four blend steps.
  Canvas alpha = rule("alpha steps");
  for (const DrawEntry& e : entries)
    if (e.kind == "alpha" && std::abs(SoftwareShare(e.value) - e.value) > 4)
      alpha.Cover(e.left, e.top, e.right, e.bottom);
  // Fills of the additive, multiplying and brightness blends are table
  // lookups of the frame in software and opaque fills on the GPU.
  Canvas blends = rule("table blends");
  for (const DrawEntry& e : entries)
    if (e.kind == "rect" && (e.value == 3 || e.value == 4 || e.value == 6))
      blends.Cover(e.left, e.top, e.right, e.bottom);
  // The tile blitters never draw the control panel's rows; the GPU draws
  // whole blocks.
  Canvas panel = rule("panel rows");
  for (const DrawEntry& e : entries)
    if (e.kind == "wall" || e.kind == "floor") panel.Cover(e.left, std::max(e.top, height - kPanelRows), e.right, e.bottom);
  // Glide clamps a fill to the screen's width and height, the others to one
  // less: only Glide fills the last column and row.
  Canvas edge = rule("fill edge");
  if (renderer == "glide")
    for (const DrawEntry& e : entries) {
      if (e.kind != "fill" && e.kind != "rect" && !(e.kind == "alpha" && e.value > 0)) continue;
      if (e.right >= width) edge.Cover(width - 1, e.top, width, e.bottom);
      if (e.bottom >= height) edge.Cover(e.left, height - 1, e.right, height);
    }
  return rules;
}

}  // namespace vqscene
