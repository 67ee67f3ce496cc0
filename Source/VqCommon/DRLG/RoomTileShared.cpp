// Warp tiles (the unlit and lit tile lists of a warp link and the room-tile
// unit that the player uses) and the tiles two rooms share on their border.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "media/VqCMPTile.h"

namespace {

// The kind of a new shared tile's orientation 0..14 against an existing
// tile: -1 keeps it, -2 merges nothing, else a row of kMerged.
constexpr i32 kMergeKind[15] = {-1, 0, 1, 2, -1, 3, 4, 5, -2, -2, -1, -1, -1, -2, -1};
// The merged orientation by that kind and the existing tile's orientation 0..7.
constexpr i32 kMerged[6][8] = {
    {0, 1, 3, 3, 4, 1, 3, 1}, {1, 1, 2, 3, 4, 3, 2, 2}, {2, 3, 3, 3, 4, 3, 3, 3},
    {3, 1, 3, 3, 4, 5, 6, 1}, {1, 3, 2, 3, 4, 3, 6, 2}, {2, 1, 2, 3, 4, 1, 2, 7},
};

// Only two letters exist here: any orientation other than TILE_ORIENT_WARP_RIGHT gives 'l'.
char WarpLetter(i32 o) { return o == TILE_ORIENT_WARP_RIGHT ? 'r' : 'l'; }

// Halts on a null room or a room without a level, so callers use the result unchecked.
DrlgLevel* LevelOf(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel;
}

// The room's warp link of the cell's exit slot; null when it has none.
DrlgWarpLink* FindWarpLink(const DrlgRoom* room, u32 cell) {
  // The main index of a warp cell is the level's exit slot. A slot from LEVEL_VIS_MAX up returns
  // null before the level is asked. Links are matched by the id in their warp record, and
  // RoomTileFixWarpDirection looks up its replacement record by that same id.
  const u32 slot = TileCellMain(cell);
  if (slot >= LEVEL_VIS_MAX) return nullptr;
  const i32 warpId = DrlgLevelGetExitWarpId(LevelOf(room), static_cast<i32>(slot));
  for (DrlgWarpLink* l = room->ptWarpLinks; l; l = l->ptNext)
    if (l->ptWarp && l->ptWarp->nId == warpId) return l;
  return nullptr;
}

// Compares node addresses, not contents, and relies on the list ending in null.
bool OnList(const DrlgTile* list, const DrlgTile* tile) {
  for (const DrlgTile* t = list; t; t = t->ptNext)
    if (t == tile) return true;
  return false;
}

// A floor already chained (a warp's list or a border group): chaining it
// again would cut that list or close it into a loop.
bool FloorIsChained(const DrlgRoom* room, const DrlgTile* floor) {
  // Looks through the lists of every warp link of the room, not just the one being filled, and
  // then through the floor groups (kind 1). room->ptTiles must be set, which RoomTileAddFloorWarp
  // checks before it calls this.
  for (const DrlgWarpLink* l = room->ptWarpLinks; l; l = l->ptNext)
    if (OnList(l->ptUnlitTiles, floor) || OnList(l->ptLitTiles, floor)) return true;
  for (const DrlgTileGroup* g = room->ptTiles->ptGroups; g; g = g->ptNext)
    if (g->nKind == 1 && OnList(g->ptFirst, floor)) return true;
  return false;
}

// Finds the group of that kind or makes an empty one at the head of the list, so a room gets one
// group per kind: 1 for floors, 0 for walls and roofs. The zeroed ptFirst matters, because tiles
// are added onto it as a list head.
DrlgTileGroup* GetGroup(PoolSystem* pool, DrlgTiles* tiles, i32 kind) {
  for (DrlgTileGroup* g = tiles->ptGroups; g; g = g->ptNext)
    if (g->nKind == kind) return g;
  auto* g = static_cast<DrlgTileGroup*>(MEM_POOL_ALLOC(pool, sizeof(DrlgTileGroup)));
  if (!g) ERROR_HALT(__LINE__);
  std::memset(g, 0, sizeof(*g));
  g->nKind = kind;
  g->ptNext = tiles->ptGroups;
  tiles->ptGroups = g;
  return g;
}

// The layer as a small number, stored one higher than the cell's layer: layer 0 reads as 1, and 0
// means that no layer is recorded on the tile.
u32 TileLayerBits(const DrlgTile* t) { return (t->dwFlags & DRLGTILE_LAYER_MASK) / DRLGTILE_LAYER_UNIT; }

bool IsSpecial(i32 o) { return o == TILE_ORIENT_SPECIAL_A || o == TILE_ORIENT_SPECIAL_B; }

// The orientation-4 wall made with an orientation-3 one: pushed after it, so
// it is the node before it in the room's wall group.
DrlgTile* FindCompanion(const DrlgRoom* room, const DrlgTile* wall) {
  if (!room->ptTiles) return nullptr;
  for (const DrlgTileGroup* g = room->ptTiles->ptGroups; g; g = g->ptNext) {
    if (g->nKind != 0) continue;
    // The list is singly linked, so the node before the wall is found by testing t->ptNext.
    // Orientation and position are compared too, since the node before an orientation-3 wall need
    // not be its partner.
    for (DrlgTile* t = g->ptFirst; t; t = t->ptNext)
      if (t->ptNext == wall && t->nOrientation == TILE_ORIENT_COMPANION && t->nX == wall->nX && t->nY == wall->nY)
        return t;
  }
  return nullptr;
}

}  // namespace

// ---- warps ----------------------------------------------------------------------------

i32 RoomTileAddWarpUnit(DrlgRoom* room, u32 cell, i32 x, i32 y, i32 o) {
  // Returns 1 when a unit was added and 0 when not; RoomTileLinkWarpWall gives up the whole link
  // on 0.
  const i32 slot = static_cast<i32>(TileCellMain(cell));
  // A map's warp on a slot where the level has none: no unit (the record
  // lookup would end the program).
  if (slot >= LEVEL_VIS_MAX || DrlgLevelGetExitWarpId(LevelOf(room), slot) == -1) return 0;
  const LvlWarpRecord* warp = DrlgLevelGetWarpRecord(LevelOf(room), slot, WarpLetter(o));
  if (!warp) return 0;
  // x and y are absolute tiles, made relative to the room here. A tile on the far border is
  // refused: in a room at tile 40 with a width of 8, x = 48 gives gx = 8 and no unit. The warp's
  // offsets are added after the conversion, so they count in game coordinates, not tiles.
  i32 gx = x - room->nTileX, gy = y - room->nTileY;
  if (gx == room->nTileWidth || gy == room->nTileHeight) return 0;
  DungeonTileToGameCoords(&gx, &gy);
  DrlgRoomAddPresetUnit(room, RoomTilePool(room), PRESETUNIT_ROOMTILE, warp->nId, 0, gx + warp->nOffsetX,
                        gy + warp->nOffsetY);
  return 1;
}

// Direction 'b' suits both letters and keeps its record. Otherwise the link is pointed at the
// record with the same id and the wanted letter, so code that reads the record's other values must
// run after this call.
void RoomTileFixWarpDirection(DrlgWarpLink* link, i32 o) {
  if (!link || !link->ptWarp) ERROR_HALT(__LINE__);
  const char letter = WarpLetter(o);
  const char direction = link->ptWarp->szDirection[0];
  if (direction != 'b' && direction != letter) link->ptWarp = DataTablesGetLvlWarpRecord(link->ptWarp->nId, letter);
}

void RoomTileLinkWarpWall(DrlgTile* wall, u32 cell, i32 o, DrlgRoom* room) {
  if (!wall || !room) ERROR_HALT(__LINE__);
  // A wall without a link halts the program here, whereas RoomTileAddFloorWarp just returns.
  DrlgWarpLink* link = FindWarpLink(room, cell);
  if (!link) {
    LogPrintf("Room at tile (%d, %d) of level %d: a warp wall of slot %u without a warp link", room->nTileX,
              room->nTileY, LevelOf(room)->eLevelId, TileCellMain(cell));
    ERROR_HALT(__LINE__);
  }
  // The wall stores its position relative to the room; the calls below take absolute tiles.
  const i32 x = room->nTileX + wall->nX, y = room->nTileY + wall->nY;
  const u32 sub = TileCellSub(cell);
  // Only sub-indices 0 and 4 bring a unit, so the other pieces of the same warp do not add more.
  // When the unit is refused, the wall joins no warp list and gets no lit copy.
  if ((sub == 0 || sub == 4) && !RoomTileAddWarpUnit(room, cell, x, y, o)) return;
  RoomTileFixWarpDirection(link, o);
  // Overwrites the wall's ptNext, so the wall must not be on another list; RoomTileAddToGroup
  // creates it with a null list for this reason.
  wall->ptNext = link->ptUnlitTiles;
  link->ptUnlitTiles = wall;
  if (link->ptWarp->nLitVersion) {
    // The lit art has the same main index, with the warp's tile count ORed into the sub-index: sub
    // 1 with nTiles 4 gives sub 5. The copy starts hidden on the lit list, at the same place as
    // the unlit wall.
    const u32 lit = cell | ((static_cast<u32>(link->ptWarp->nTiles) & 0xFF) << TILECELL_SUB_SHIFT);
    DrlgTile* copy = RoomTileAddWall(room, &link->ptLitTiles, x, y, lit, RoomTilePick(room, o, lit), o);
    copy->dwFlags |= DRLGTILE_HIDDEN;
  }
}

void RoomTileAddFloorWarp(u32 cell, DrlgRoom* room, i32 x, i32 y, i32 o) {
  if (!room || !room->ptTiles) ERROR_HALT(__LINE__);
  // Set before the link is looked up, so the room is marked even when it has no such warp.
  room->dwFlags |= DRLGROOM_UNPOPULATED;
  DrlgWarpLink* link = FindWarpLink(room, cell);
  if (!link) return;
  // Must come before the nLitVersion test, which reads the record that this call may replace.
  RoomTileFixWarpDirection(link, o);
  if (!link->ptWarp->nLitVersion) return;
  // The low six bits of the cell's sub-index are the main index of the floor art, for both the lit
  // copies and the unlit floors.
  const u32 style = TileCellSub(cell) & 0x3F;
  static constexpr i32 kSquare[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Lays a two by two square that ends at (x, y): for (10, 10) it covers (9, 9), (10, 9), (9, 10)
  // and (10, 10), with sub-indices 4 to 7 in that order.
  for (u32 k = 0; k < 4; ++k) {
    const u32 lit = TileCellKey(style, 4 + k);
    DrlgTile* floor = RoomTileAddFloor(room, &link->ptLitTiles, x - 1 + kSquare[k][0], y - 1 + kSquare[k][1], lit,
                                       RoomTilePick(room, TILE_ORIENT_FLOOR, lit));
    floor->dwFlags |= DRLGTILE_HIDDEN;
  }
  DrlgTiles* tiles = room->ptTiles;
  // The unlit partners are floors already in the room with the same main index and a sub-index of
  // 0 to 3. The whole floor array is searched, not just the square, and floors without art are
  // passed over.
  for (i32 i = 0; i < tiles->nFloors; ++i) {
    DrlgTile* floor = &tiles->ptFloorTiles[i];
    if (!floor->ptTile || VqCMPTileGetMainIndex(floor->ptTile) != style || VqCMPTileGetSubIndex(floor->ptTile) >= 4)
      continue;
    // This also passes over the lit copies made above, which are already on the link's lit list.
    if (FloorIsChained(room, floor)) continue;
    floor->ptNext = link->ptUnlitTiles;
    link->ptUnlitTiles = floor;
  }
}

// ---- shared-border tiles --------------------------------------------------------------

DrlgTile* RoomTileFindNearby(DrlgRoom* room, i32 o, u32 cell, i32 x, i32 y, DrlgRoom** other) {
  // x and y are absolute tiles. Returns the first matching tile of another room and sets *other to
  // its owner; without a match both are null. Warp walls are not found, because RoomTileAddToGroup
  // keeps them out of the groups.
  if (!room) ERROR_HALT(__LINE__);
  if (other) *other = nullptr;
  const i32 kind = o == TILE_ORIENT_FLOOR ? 1 : 0;
  const u32 layer = TileCellLayer(cell) + 1;
  for (i32 i = 0; i < room->nNearby && room->ppNearby; ++i) {
    DrlgRoom* near = room->ppNearby[i];
    if (!near || near == room || !near->ptTiles) continue;
    // The far edges count as inside, since neighbours share their border tiles: a room at 40 with
    // a width of 8 accepts x from 40 to 48.
    if (x < near->nTileX || y < near->nTileY || x > near->nTileX + near->nTileWidth ||
        y > near->nTileY + near->nTileHeight)
      continue;
    for (DrlgTileGroup* g = near->ptTiles->ptGroups; g; g = g->ptNext) {
      if (g->nKind != kind) continue;
      for (DrlgTile* t = g->ptFirst; t; t = t->ptNext) {
        if (t->nX + near->nTileX != x || t->nY + near->nTileY != y) continue;
        // The second half of a double wall is skipped, so a merge gets the main half and reaches
        // the other through FindCompanion.
        if (t->nOrientation == TILE_ORIENT_COMPANION) continue;
        if (t->nOrientation != TILE_ORIENT_ROOF && (cell & TILECELL_ROOF)) continue;
        const u32 bits = TileLayerBits(t);
        // A tile without a recorded layer matches any layer; otherwise the layers must be equal.
        if (bits != 0 && bits != layer) continue;
        if (other) *other = near;
        return t;
      }
    }
  }
  return nullptr;
}

// Keeps one tile per shared border place: a neighbour's matching tile is changed in place, and
// only without one does this room add its own.
void RoomTileMergeOrAdd(PoolSystem* pool, DrlgRoom* room, i32 o, u32 cell, i32 x, i32 y) {
  DrlgRoom* other = nullptr;
  if (DrlgTile* t = RoomTileFindNearby(room, o, cell, x, y, &other))
    RoomTileMergeShared(pool, room, other, t, o, cell, x, y);
  else
    RoomTileAddToGroup(pool, room, o, cell, x, y);
}

void RoomTileAddToGroup(PoolSystem* pool, DrlgRoom* room, i32 o, u32 cell, i32 x, i32 y) {
  if (!room || !room->ptTiles) ERROR_HALT(__LINE__);
  const bool warp = o == TILE_ORIENT_WARP_LEFT || o == TILE_ORIENT_WARP_RIGHT;
  if (warp) {
    // A warp wall outside the room's own rectangle is dropped before anything is created.
    const DrlgRect rect{room->nTileX, room->nTileY, room->nTileWidth, room->nTileHeight};
    if (!DrlgRectContains(rect, x, y)) return;
    // A warp wall's next carries its warp's unlit list, so it stays out of
    // the group, whose chain it would cut.
    DrlgTile* wall = RoomTileAddWall(room, nullptr, x, y, cell, RoomTilePick(room, o, cell), o);
    RoomTileLinkWarpWall(wall, cell, o, room);
    return;
  }
  DrlgTileGroup* group = GetGroup(pool, room->ptTiles, o == TILE_ORIENT_FLOOR ? 1 : 0);
  TileHandle* variant = RoomTilePick(room, o, cell);
  if (o == TILE_ORIENT_FLOOR)
    RoomTileAddFloor(room, &group->ptFirst, x, y, cell, variant);
  else if (o == TILE_ORIENT_ROOF)
    RoomTileAddRoof(room, &group->ptFirst, x, y, cell, variant);
  else
    RoomTileAddWall(room, &group->ptFirst, x, y, cell, variant, o);
}

void RoomTileMergeShared(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other, DrlgTile* tile, i32 o, u32 cell, i32 x,
                         i32 y) {
  if (!room || !other || !tile || !room->ptTiles) ERROR_HALT(__LINE__);
  const i32 d = tile->nOrientation;
  // A tile with DRLGTILE_FLAG_1 keeps its orientation and art whatever the new cell holds; at most
  // its flags are updated.
  if (tile->dwFlags & DRLGTILE_FLAG_1) {
    if (IsSpecial(d)) RoomTileSetFlags(room, tile, cell, d, x, y);
    return;
  }
  // A cell with TILECELL_FLAG_1 skips the table and imposes its own orientation. Otherwise a
  // special tile on the left or top edge of the room that brings it wins: an existing one stays, a
  // new one replaces the old.
  if (!(cell & TILECELL_FLAG_1)) {
    bool useTable = true;
    if (!IsSpecial(o)) {
      if (IsSpecial(d) && (x == other->nTileX || y == other->nTileY)) return;
    } else if (x == room->nTileX || y == room->nTileY) {
      useTable = false;
    }
    if (useTable) {
      const i32 kind = o >= 0 && o < 15 ? kMergeKind[o] : -1;
      if (kind == -2) return;
      if (kind >= 0) {
        if (d < 0 || d > 7) return;
        // For example, a new orientation 1 has kind 0, and over an existing 2 it gives
        // kMerged[0][2] = 3. Kind -1 leaves o as it came.
        o = kMerged[kind][d];
      }
    }
  }
  // The tile belongs to the other room, so collision changes go to that room's game room.
  GameRoom* gameRoom = other->ptGameRoom;
  if (d == TILE_ORIENT_DOUBLE && o != TILE_ORIENT_DOUBLE) {
    // The pair becomes one wall: its second half stops being drawn.
    if (DrlgTile* companion = FindCompanion(other, tile)) {
      CollisionRestampTile(gameRoom, companion, nullptr);
      companion->dwFlags |= DRLGTILE_HIDDEN;
    }
  } else if (d != TILE_ORIENT_DOUBLE && o == TILE_ORIENT_DOUBLE) {
    // The existing tile stays in the other room, while a wall of its own is added to this room's
    // wall group.
    tile->dwFlags |= DRLGTILE_MERGED_DOUBLE;
    CollisionRestampTile(gameRoom, tile, nullptr);
    DrlgTileGroup* walls = GetGroup(pool, room->ptTiles, 0);
    RoomTileAddWall(room, &walls->ptFirst, x, y, cell, RoomTilePick(room, TILE_ORIENT_DOUBLE, cell),
                    TILE_ORIENT_DOUBLE);
  }
  // A floor with this art gives way to the new variant even when both orientations are floor and
  // the test o != d alone would leave it.
  const bool hiddenFiller = d == TILE_ORIENT_FLOOR && tile->ptTile && VqCMPTileGetMainIndex(tile->ptTile) == 30 &&
                            VqCMPTileGetSubIndex(tile->ptTile) == 0;
  if (o != d || hiddenFiller) {
    TileHandle* variant = RoomTilePick(other, o, cell);
    // Runs before ptTile is overwritten, while the tile still holds its old variant.
    if (variant != tile->ptTile && gameRoom) CollisionRestampTile(gameRoom, tile, variant);
    tile->nOrientation = o;
    tile->ptTile = variant;
  }
  RoomTileSetFlags(room, tile, cell, tile->nOrientation, x, y);
}
