/*
 * Flattens a built level into arrays of one cell per game square, stored row by row, and renders
 * them as text or as an image. The constructor does all the reading of rooms and tiles; later
 * calls only look up the arrays by the game's own square coordinates. Glyph chooses what a square
 * shows for both outputs, and Png then lays the ground colours over it. The raster keeps pointers
 * to the level's rooms, so what RoomAt returns lasts no longer than the level.
 */
#include "WorldRaster.h"

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "kit/PngWriter.h"
#include "media/VqCMPTile.h"

namespace vqworld {

namespace {

// Squares along one side of a tile: tile (40, 40) begins at square (200, 200).
constexpr i32 kTileSquares = 5;

// Sets the squares of a room's tile that lie in the raster of w x h squares
// from (x0, y0).
void FillTile(const DrlgRoom* room, const DrlgTile& t, u8 value, std::vector<u8>* grid, i32 x0, i32 y0, i32 w,
              i32 h) {
  // A tile's position counts from its room: tile 3 of a room at tile 48 begins at square 255,
  // which is column 55 in a raster that starts at 200.
  const i32 sx = (room->nTileX + t.nX) * kTileSquares, sy = (room->nTileY + t.nY) * kTileSquares;
  for (i32 dy = 0; dy < kTileSquares; ++dy)
    for (i32 dx = 0; dx < kTileSquares; ++dx) {
      const i32 x = sx + dx - x0, y = sy + dy - y0;
      // Each square is clipped by itself, so a tile across the raster's edge still marks its inner
      // part.
      if (x >= 0 && y >= 0 && x < w && y < h)
        (*grid)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = value;
    }
}

void MarkWarps(const DrlgRoom* room, const RoomTileList& list, std::vector<u8>* warp, i32 x0, i32 y0, i32 w, i32 h) {
  for (i32 i = 0; i < list.nCount; ++i) {
    const DrlgTile& t = list.ptTiles[i];
    if ((t.nOrientation != TILE_ORIENT_WARP_LEFT && t.nOrientation != TILE_ORIENT_WARP_RIGHT) ||
        (t.dwFlags & DRLGTILE_HIDDEN))
      continue;
    FillTile(room, t, 1, warp, x0, y0, w, h);
  }
}

// Road and water floors of an outdoor level's rooms.
void MarkGround(const DrlgRoom* room, const RoomTileList& list, bool roads, std::vector<u8>* ground, i32 x0, i32 y0,
                i32 w, i32 h) {
  constexpr u32 kWaterMain = 4, kRoadShapes = 46;
  for (i32 i = 0; i < list.nCount; ++i) {
    const DrlgTile& t = list.ptTiles[i];
    if (!t.ptTile || t.nOrientation != 0) continue;
    const u32 main = VqCMPTileGetMainIndex(t.ptTile), sub = VqCMPTileGetSubIndex(t.ptTile);
    // Water counts on every outdoor level, roads only where the caller asks for them. Main 0 with
    // sub 12 gives 1 with roads on and 0 with them off; sub 0 or 47 is never a road.
    const u8 kind = main == kWaterMain ? 2 : roads && main == 0 && sub >= 1 && sub <= kRoadShapes ? 1 : 0;
    if (!kind) continue;
    FillTile(room, t, kind, ground, x0, y0, w, h);
  }
}

}  // namespace

LevelRaster::LevelRaster(const DrlgLevel* level) {
  m_x = level->nTileX * kTileSquares;
  m_y = level->nTileY * kTileSquares;
  // A negative size becomes 0, since the cast to size_t below would turn it into a huge count.
  m_w = level->nTileWidth > 0 ? level->nTileWidth * kTileSquares : 0;
  m_h = level->nTileHeight > 0 ? level->nTileHeight * kTileSquares : 0;
  const size_t n = static_cast<size_t>(m_w) * static_cast<size_t>(m_h);
  m_room.assign(n, nullptr);
  m_word.assign(n, 0xFFFF);
  m_warp.assign(n, 0);
  m_ground.assign(n, 0);
  const bool outdoor = level->nDrlgType == OUTDOOR_DRLG_TYPE;
  const bool roads = outdoor && DungeonGetActFromLevelId(level->eLevelId) == 0;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    const GameRoom* game = r->ptGameRoom;
    const RoomCollision* c = game ? game->ptCollision : nullptr;
    // A room without a collision grid is skipped whole, so its warps and ground are not marked
    // either.
    if (!c || !c->pGrid) continue;
    const RoomCoords& k = c->tCoords;
    for (i32 y = 0; y < k.nSizeGameY; ++y)
      for (i32 x = 0; x < k.nSizeGameX; ++x) {
        const i32 gx = k.nGameX + x, gy = k.nGameY + y;
        if (!In(gx, gy) || m_room[At(gx, gy)]) continue;  // an overlap keeps the first room's
        m_room[At(gx, gy)] = r;
        m_word[At(gx, gy)] = c->pGrid[static_cast<size_t>(y) * static_cast<size_t>(k.nSizeGameX) + static_cast<size_t>(x)];
      }
    if (r->ptTiles) {
      MarkWarps(r, r->ptTiles->tLists.tWalls, &m_warp, m_x, m_y, m_w, m_h);
      MarkWarps(r, r->ptTiles->tLists.tFloors, &m_warp, m_x, m_y, m_w, m_h);
      if (outdoor) MarkGround(r, r->ptTiles->tLists.tFloors, roads, &m_ground, m_x, m_y, m_w, m_h);
    }
  }
}

// Squares outside the rooms are not free, so a cross that reaches over the edge of the held
// squares fails.
bool LevelRaster::CrossFree(i32 x, i32 y, u16 mask) const {
  return Free(x, y, mask) && Free(x - 1, y, mask) && Free(x + 1, y, mask) && Free(x, y - 1, mask) &&
         Free(x, y + 1, mask);
}

// The order decides: a warp tile shows as 'W' even where its squares block walking, but not where
// no room holds them.
char LevelRaster::Glyph(i32 x, i32 y) const {
  if (!Held(x, y)) return ' ';
  if (Warp(x, y)) return 'W';
  return (Word(x, y) & COL_BLOCK_WALK) ? '#' : '.';
}

std::string LevelRaster::Text() const {
  std::string out;
  // The extra column is the line end of each row.
  out.reserve(static_cast<size_t>(m_w + 1) * static_cast<size_t>(m_h));
  for (i32 y = m_y; y < m_y + m_h; ++y) {
    for (i32 x = m_x; x < m_x + m_w; ++x) out += Glyph(x, y);
    out += '\n';
  }
  return out;
}

std::vector<u8> LevelRaster::Png() const {
  PaletteEntry palette[256] = {};
  palette[1] = {48, 48, 48, 0};     // blocked
  palette[2] = {200, 200, 180, 0};  // free
  palette[3] = {220, 40, 40, 0};    // warp
  palette[4] = {150, 108, 56, 0};   // road
  palette[5] = {44, 84, 168, 0};    // water
  std::vector<u8> indices(static_cast<size_t>(m_w) * static_cast<size_t>(m_h), 0);
  for (i32 y = 0; y < m_h; ++y)
    for (i32 x = 0; x < m_w; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x);
      const char g = Glyph(m_x + x, m_y + y);
      u8 index = g == '#' ? 1 : g == '.' ? 2 : g == 'W' ? 3 : 0;
      // Water covers every held square, blocked and warp ones too. Road colours only the free
      // ones, so an obstacle on a road stays visible.
      if (m_ground[at] == 2 && g != ' ') index = 5;
      if (m_ground[at] == 1 && g == '.') index = 4;
      indices[at] = index;
    }
  return vqdata::EncodePng(indices.data(), static_cast<u32>(m_w), static_cast<u32>(m_h), palette);
}

}  // namespace vqworld
