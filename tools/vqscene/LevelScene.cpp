#include "tools/vqscene/LevelScene.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

void Collect(const DrlgRoom* room, const RoomTileList& list, std::vector<PlacedTile>* out) {
  for (i32 i = 0; i < list.nCount; ++i) {
    const DrlgTile& t = list.ptTiles[i];
    if (!t.ptTile || (t.dwFlags & DRLGTILE_HIDDEN)) continue;
    out->push_back({t.ptTile, t.nScreenX, t.nScreenY, room->nTileX + t.nX, room->nTileY + t.nY, t.nOrientation});
  }
}

// The panel's rows at the bottom of the frame, which the tile blitters clip.
constexpr i32 kPanelRows = 47;

}  // namespace

LevelView LevelViewOf(const DrlgLevel* level, const i32* x, const i32* y) {
  LevelView view;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    if (!r->ptTiles) continue;
    Collect(r, r->ptTiles->tLists.tFloors, &view.floors);
    Collect(r, r->ptTiles->tLists.tWalls, &view.walls);
  }
  // A wall nearer the bottom of the screen hides those behind it.
  std::stable_sort(view.walls.begin(), view.walls.end(), [](const PlacedTile& a, const PlacedTile& b) {
    return std::make_tuple(a.tileX + a.tileY, a.tileX, a.orientation) <
           std::make_tuple(b.tileX + b.tileY, b.tileX, b.orientation);
  });
  if (x && y) {
    view.centreX = *x;
    view.centreY = *y;
    return view;
  }
  // The way in and out shows what the level is made of: its walls, floors and warp.
  for (const PlacedTile& t : view.walls)
    if (t.orientation == TILE_ORIENT_WARP_LEFT || t.orientation == TILE_ORIENT_WARP_RIGHT) {
      view.centreX = t.tileX;
      view.centreY = t.tileY;
      return view;
    }
  const DrlgRoom* first = level->ptRoomFirst;
  view.centreX = first ? first->nTileX + first->nTileWidth / 2 : level->nTileX;
  view.centreY = first ? first->nTileY + first->nTileHeight / 2 : level->nTileY;
  return view;
}

namespace {

// A world unit (a sub-tile) is 65536 in 16.16; a tile is 5 of them.
constexpr i64 kUnit = 65536, kTileUnits = 5;

i32 Fit(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// Floors from the projected corners of their sub-tiles, walls at their world
// places (in eighths of a unit), as the projected slots take them.
void DrawLevelProjected(const LevelView& view, const u32* lights) {
  u8 grid[GFX_FLOOR_GRID_BYTES] = {};
  for (const PlacedTile& t : view.floors) {
    for (i64 r = 0; r < 6; ++r)
      for (i64 c = 0; c < 6; ++c) {
        i32 sx = 0, sy = 0;
        PerspectiveProject(Fit((t.tileX * kTileUnits + c) * kUnit), Fit((t.tileY * kTileUnits + r) * kUnit), 0, &sx, &sy);
        u8* e = grid + (6 * r + c) * 12;
        e[0] = e[1] = e[2] = e[3] = 255;
        std::memcpy(e + 4, &sx, 4);
        std::memcpy(e + 8, &sy, 4);
      }
    DrawFloorBlock(t.tile, grid, 0, 0, 0, 0, 255, 0, 0);
  }
  for (const PlacedTile& t : view.walls)
    DrawTile(t.tile, Fit(t.tileX * kTileUnits * 8), Fit(t.tileY * kTileUnits * 8), lights, 0);
}

}  // namespace

void LevelSetPerspectiveCentre(const LevelView& view) {
  PerspectiveSetCenter(Fit((view.centreX * kTileUnits) * kUnit + kTileUnits * kUnit / 2),
                       Fit((view.centreY * kTileUnits) * kUnit + kTileUnits * kUnit / 2));
}

void DrawLevel(const LevelView& view, i32 width, i32 height, bool projected) {
  ClearScreen(0);
  const u32 white = VqGfxLightOfLevel(255);
  const u32 lights[6] = {white, white, white, white, white, white};
  if (projected) {
    DrawLevelProjected(view, lights);
    return;
  }
  // The middle of tile (x, y) lies at level pixel ((x - y) * 80, (x + y) * 40 + 40).
  const i64 dx = width / 2 - static_cast<i64>(view.centreX - view.centreY) * 80;
  const i64 dy = (height - kPanelRows) / 2 - (static_cast<i64>(view.centreX + view.centreY) * 40 + 40);
  auto place = [](i64 v) { return static_cast<i32>(std::clamp<i64>(v, -(1ll << 30), 1ll << 30)); };
  u8 grid[GFX_FLOOR_GRID_BYTES];
  for (const PlacedTile& t : view.floors) {
    const i32 x = place(t.x + 80 + dx), y = place(t.y - 80 + dy);
    VqGfxFillFloorGrid(grid, x, y, 0, 255);
    DrawFloorBlock(t.tile, grid, x, y, 0, 0, 255, 0, 0);
  }
  for (const PlacedTile& t : view.walls) DrawTile(t.tile, place(t.x + dx), place(t.y + dy), lights, 0);
}

}  // namespace vqscene
