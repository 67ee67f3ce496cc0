/*
 * Expands each animated tile into one tile per variant and animates it by moving the hidden flag
 * from frame to frame. AnimCountTiles has to run before the tile arrays are allocated, since
 * AnimBuildList adds its frames to those arrays and stops when no slot is left. The build leaves a
 * linked list of records on the room's DrlgTiles; stepping and syncing move nPosition in those
 * records and switch the flag to match. The records point into the tile arrays, so the arrays must
 * stay in place for as long as the records are used.
 */
#include "VqCommon/DRLG/RoomAnim.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "media/VqCMPTile.h"

namespace {

i32 LevelIdOf(const DrlgRoom* room) { return room->ptDrlgLevel ? room->ptDrlgLevel->eLevelId : 0; }

// The caller's array needs room for ANIM_MAX_FRAMES handles, the limit given to the search.
u32 FindVariants(const DrlgRoom* room, i32 o, u32 main, u32 sub, TileHandle** found) {
  return VqCMPTileFind(&room->tTileFiles, static_cast<u32>(o), main, sub, found, ANIM_MAX_FRAMES);
}

// Rarity serves as the frame number. Null entries are passed over, and of two variants with equal
// rarity the earlier one wins.
TileHandle* VariantOfRarity(TileHandle* const* found, u32 n, u32 rarity) {
  for (u32 i = 0; i < n; ++i)
    if (found[i] && VqCMPTileGetRarity(found[i]) == rarity) return found[i];
  return nullptr;
}

// A double wall needs two slots at once: with 9 walls of 10 it is refused, while a single wall
// still fits (9 + 1 <= 10). Roofs are held to the smaller of two limits.
bool HasFreeSlot(const DrlgTiles* t, i32 o) {
  if (o == TILE_ORIENT_FLOOR) return t->nFloors < t->nFloorCapacity;
  if (o == TILE_ORIENT_ROOF) return t->nRoofs < std::min(t->nRoofCapacity, t->nRoofSlots);
  return t->nWalls + (o == TILE_ORIENT_DOUBLE ? 2 : 1) <= t->nWallCapacity;
}

// Shows at most one frame: the one the position names.
void SetVisible(DrlgTileAnimation* a, bool visible) {
  // The low 8 bits are the fraction of a frame: position 640 gives frame 2. A slot that the build
  // left null is passed over.
  const i32 frame = a->nPosition >> 8;
  if (frame < 0 || frame >= a->nFrames || !a->ppFrames[frame]) return;
  if (visible)
    a->ppFrames[frame]->dwFlags &= ~DRLGTILE_HIDDEN;
  else
    a->ppFrames[frame]->dwFlags |= DRLGTILE_HIDDEN;
}

// Takes the head of the first non-empty list in nearby order; the room itself counts only if it is
// in that array.
DrlgTileAnimation* FirstAnimationAround(const DrlgRoom* room) {
  if (!room) return nullptr;
  for (i32 i = 0; i < room->nNearby && room->ppNearby; ++i) {
    const DrlgRoom* near = room->ppNearby[i];
    if (near && near->ptTiles && near->ptTiles->ptAnimations) return near->ptTiles->ptAnimations;
  }
  return nullptr;
}

}  // namespace

void AnimCountTiles(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, i32 fixedOrientation,
                    DrlgTiles* counts, u32 skipRight, u32 skipBottom) {
  if (!room || !counts) ERROR_HALT(__LINE__);
  if (!tiles || !tiles->pCells) return;
  // The count reaches one row and one column past the room unless a skip flag drops them: a width
  // of 8 covers x = 0..8, or 0..7 with skipRight set. The grid's own size caps both.
  const i32 rows = std::min(room->nTileHeight + (skipBottom ? 0 : 1), tiles->nHeight);
  const i32 columns = std::min(room->nTileWidth + (skipRight ? 0 : 1), tiles->nWidth);
  TileHandle* found[ANIM_MAX_FRAMES];
  for (i32 y = 0; y < rows; ++y)
    for (i32 x = 0; x < columns; ++x) {
      const u32 cell = DrlgGridGet(tiles, x, y);
      if (!(cell & (TILECELL_WALL | TILECELL_FLOOR | TILECELL_ROOF))) continue;
      // A cell outside the orientation grid falls back to fixedOrientation too.
      const bool oriented = orientations && orientations->pCells && x < orientations->nWidth && y < orientations->nHeight;
      const i32 o = oriented ? static_cast<i32>(DrlgGridGet(orientations, x, y)) : fixedOrientation;
      const u32 n = FindVariants(room, o, TileCellMain(cell), TileCellSub(cell), found);
      if (n == 0 || !found[0] || !(VqCMPTileGetFlags(found[0]) & TILEVARIANT_ANIMATED)) continue;
      // The tile itself already has its slot, so 5 variants add 4, or 8 for a double wall.
      const i32 more = static_cast<i32>(n) - 1;
      // The order of the tests matters: a cell with both floor and wall bits adds to the floors
      // alone.
      if (cell & TILECELL_FLOOR)
        counts->nFloorCapacity += more;
      else if (cell & TILECELL_WALL)
        counts->nWallCapacity += o == TILE_ORIENT_DOUBLE ? 2 * more : more;
      else
        counts->nRoofCapacity += more;
      room->dwFlags |= DRLGROOM_ANIMATED;
    }
}

void AnimBuildList(const DrlgGrid* grids, i32 layers, DrlgRoom* room, i32 speed, DrlgTile* tiles, i32 count) {
  if (!room || !room->ptTiles) ERROR_HALT(__LINE__);
  if (!tiles || count <= 0) return;
  if (speed == 0) speed = ANIM_DEFAULT_SPEED;
  PoolSystem* pool = RoomTilePool(room);
  DrlgTiles* t = room->ptTiles;
  TileHandle* found[ANIM_MAX_FRAMES];
  for (i32 i = 0; i < count; ++i) {
    DrlgTile* tile = &tiles[i];
    if (!tile->ptTile || !(VqCMPTileGetFlags(tile->ptTile) & TILEVARIANT_ANIMATED)) continue;
    // Roofs carry no layer bits: their grid is the first.
    const i32 layer = static_cast<i32>((tile->dwFlags & DRLGTILE_LAYER_MASK) / DRLGTILE_LAYER_UNIT) - 1;
    // Layer bits worth two units give layer 1; no bits give -1, which reads grids[0]. A layer past
    // the end leaves the grid null, and the key is then made from cell 0.
    const DrlgGrid* grid = grids && layer < layers ? &grids[layer < 0 ? 0 : layer] : nullptr;
    u32 cell = 0;
    if (grid && grid->pCells && DrlgGridInBounds(grid, tile->nX, tile->nY)) cell = DrlgGridGet(grid, tile->nX, tile->nY);
    const i32 o = tile->nOrientation;
    const u32 n = FindVariants(room, o, TileCellMain(cell), TileCellSub(cell), found);
    if (n == 0) continue;
    // The tile may hold any variant of its key, so frame 0 is looked up by rarity and replaces the
    // tile's handle below.
    TileHandle* first = VariantOfRarity(found, n, 0);
    if (!first) {
      LogPrintf("Room at tile (%d, %d) of level %d: animated tile (%d, %u, %u) has no frame 0", room->nTileX,
                room->nTileY, LevelIdOf(room), o, TileCellMain(cell), TileCellSub(cell));
      ERROR_HALT(__LINE__);
    }
    // Zeroed memory starts the record at position 0, in step with frame 0 being the visible one,
    // and keeps unfilled frame slots null.
    auto* a = static_cast<DrlgTileAnimation*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(DrlgTileAnimation)));
    a->ppFrames = static_cast<DrlgTile**>(MEM_POOL_ALLOC_ZERO(pool, n * sizeof(DrlgTile*)));
    a->nFrames = static_cast<i32>(n);
    a->nSpeed = speed;
    a->ptNext = t->ptAnimations;
    t->ptAnimations = a;
    tile->ptTile = first;
    a->ppFrames[0] = tile;
    const i32 x = room->nTileX + tile->nX, y = room->nTileY + tile->nY;
    for (u32 f = 1; f < n; ++f) {
      TileHandle* variant = VariantOfRarity(found, n, f);
      if (!variant) {
        LogPrintf("Room at tile (%d, %d) of level %d: animated tile (%d, %u, %u) has no frame %u of %u", room->nTileX,
                  room->nTileY, LevelIdOf(room), o, TileCellMain(cell), TileCellSub(cell), f, n);
        ERROR_HALT(__LINE__);
      }
      // A tile the count did not foresee (a merged border tile) keeps the
      // frames it has rather than run past the arrays.
      if (!HasFreeSlot(t, o)) {
        LogPrintf("Room at tile (%d, %d) of level %d: animated tile (%d, %u, %u) at (%d, %d) keeps %u of %u frames",
                  room->nTileX, room->nTileY, LevelIdOf(room), o, TileCellMain(cell), TileCellSub(cell), x, y, f, n);
        break;
      }
      DrlgTile* frame = o == TILE_ORIENT_FLOOR  ? RoomTileAddFloor(room, nullptr, x, y, cell, variant)
                        : o == TILE_ORIENT_ROOF ? RoomTileAddRoof(room, nullptr, x, y, cell, variant)
                                                : RoomTileAddWall(room, nullptr, x, y, cell, variant, o);
      // Hidden from the start, since nPosition is still 0 and names the original tile.
      frame->dwFlags |= DRLGTILE_HIDDEN;
      a->ppFrames[f] = frame;
    }
  }
}

void AnimBuildRoom(DrlgRoom* room, i32 speed, const DrlgGrid* wallGrids, i32 wallLayers, const DrlgGrid* floorGrids,
                   i32 floorLayers, const DrlgGrid* roofGrid) {
  if (!room || !room->ptTiles) ERROR_HALT(__LINE__);
  DrlgTiles* t = room->ptTiles;
  // The counts before the frames: new frames are not expanded again.
  const i32 walls = t->nWalls, floors = t->nFloors, roofs = t->nRoofs;
  AnimBuildList(wallGrids, wallLayers, room, speed, t->ptWalls, walls);
  AnimBuildList(floorGrids, floorLayers, room, speed, t->ptFloorTiles, floors);
  AnimBuildList(roofGrid, roofGrid ? 1 : 0, room, speed, t->ptRoofTiles, roofs);
}

void AnimStepRoom(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  if (!(room->dwFlags & DRLGROOM_ANIMATED) || !room->ptTiles) return;
  for (DrlgTileAnimation* a = room->ptTiles->ptAnimations; a; a = a->ptNext) {
    if (a->nFrames <= 0) continue;
    // Hide before moving: SetVisible finds the frame through nPosition, so afterwards the old
    // frame could no longer be reached.
    SetVisible(a, false);
    const i64 span = static_cast<i64>(a->nFrames) * 256;
    // Wraps in both directions: with 4 frames the span is 1024, so 1000 + 80 becomes 56 (frame 0),
    // and 20 - 80 gives -60, then 964 (frame 3). The span is added because % keeps the sign of a
    // negative left side.
    a->nPosition = static_cast<i32>(((static_cast<i64>(a->nPosition) + a->nSpeed) % span + span) % span);
    SetVisible(a, true);
  }
}

void AnimStepNearby(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  for (i32 i = 0; i < room->nNearby && room->ppNearby; ++i)
    if (room->ppNearby[i]) AnimStepRoom(room->ppNearby[i]);
}

void AnimSyncRooms(DrlgRoom* oldRoom, DrlgRoom* newRoom) {
  if (!newRoom) return;
  const DrlgTileAnimation* source = FirstAnimationAround(oldRoom);
  // Copied before the loop, because the source record may be among those rewritten below.
  const i32 phase = source ? source->nPosition : 0;
  for (i32 i = 0; i < newRoom->nNearby && newRoom->ppNearby; ++i) {
    DrlgRoom* near = newRoom->ppNearby[i];
    if (!near || !near->ptTiles) continue;
    for (DrlgTileAnimation* a = near->ptTiles->ptAnimations; a; a = a->ptNext) {
      if (a->nFrames <= 0) continue;
      // The frame on show follows the position: never two at once.
      SetVisible(a, false);
      const i64 span = static_cast<i64>(a->nFrames) * 256;
      // The shared phase is wrapped to each animation's own length: 1500 becomes 476 (frame 1)
      // with 4 frames and stays 1500 (frame 5) with 8.
      a->nPosition = static_cast<i32>((phase % span + span) % span);
      SetVisible(a, true);
    }
  }
}

void AnimFreeRoom(DrlgRoom* room) {
  if (!room || !room->ptTiles) return;
  PoolSystem* pool = RoomTilePool(room);
  for (DrlgTileAnimation* a = room->ptTiles->ptAnimations; a;) {
    // The link has to be read before its record is freed.
    DrlgTileAnimation* next = a->ptNext;
    if (a->ppFrames) MEM_POOL_FREE(pool, a->ppFrames);
    MEM_POOL_FREE(pool, a);
    a = next;
  }
  // With the head cleared, a second call does nothing and AnimStepRoom finds no freed records.
  room->ptTiles->ptAnimations = nullptr;
}
