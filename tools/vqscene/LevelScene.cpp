#include "tools/vqscene/LevelScene.h"

#include <algorithm>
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

void DrawLevel(const LevelView& view, i32 width, i32 height) {
  ClearScreen(0);
  // The middle of tile (x, y) lies at level pixel ((x - y) * 80, (x + y) * 40 + 40).
  const i64 dx = width / 2 - static_cast<i64>(view.centreX - view.centreY) * 80;
  const i64 dy = (height - kPanelRows) / 2 - (static_cast<i64>(view.centreX + view.centreY) * 40 + 40);
  auto place = [](i64 v) { return static_cast<i32>(std::clamp<i64>(v, -(1ll << 30), 1ll << 30)); };
  // A light grid of 8 x 8 vertices of 12 bytes, the light in the first.
  u8 grid[8 * 8 * 12] = {};
  for (u32 v = 0; v < 64; ++v) grid[v * 12] = 255;
  const u32 lights[6] = {255, 255, 255, 255, 255, 255};
  for (const PlacedTile& t : view.floors)
    DrawFloorBlock(t.tile, grid, place(t.x + 80 + dx), place(t.y - 80 + dy), 0, 0, 255, 0, 0);
  for (const PlacedTile& t : view.walls) DrawTile(t.tile, place(t.x + dx), place(t.y + dy), lights, 0);
}

}  // namespace vqscene
