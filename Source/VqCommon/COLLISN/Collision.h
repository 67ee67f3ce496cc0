// The collision map of a game room: one 16-bit word per game square saying
// what blocks it (bits from the room's tiles) and what stands on it (bits the
// units stamp). Every query takes a room as a hint and absolute squares; a
// square outside the hint is looked up among its adjacent rooms, and a square
// that no loaded room holds reads as blocked.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

struct PoolSystem;
struct DrlgTile;
struct TileHandle;

// The map record; the words follow it in the same block, row by row.
struct RoomCollision {
  RoomCoords tCoords;  // the room's at build time
  u16* pGrid;          // the first word; null: no grid
  // Width and height less the border squares (0 for a room of 2 or fewer):
  // a cross around a square inside them stays in the map.
  u32 nInnerSizeX;
  u32 nInnerSizeY;
};

// ---- collision word bits --------------------------------------------------------------
enum : u16 {
  COL_BLOCK_WALK = 0x0001,
  COL_BLOCK_VISION = 0x0002,
  COL_BLOCK_MISSILE = 0x0004,
  COL_BLOCK_PLAYER = 0x0008,
  COL_SUBTILE_10 = 0x0010,
  COL_SUBTILE_20 = 0x0020,
  COL_SUBTILE_40 = 0x0040,
  COL_PLAYER = 0x0080,
  COL_MONSTER = 0x0100,
  COL_ITEM = 0x0200,
  COL_OBJECT = 0x0400,
  COL_DOOR = 0x0800,
  COL_UNIT_CENTRE_A = 0x1000,
  COL_UNIT_CENTRE_B = 0x2000,
  COL_CORPSE = 0x8000,
  // What a square that no loaded room holds reads as.
  COL_OUTSIDE = COL_BLOCK_WALK | COL_BLOCK_VISION | COL_BLOCK_MISSILE | COL_SUBTILE_20,
};

// Small footprints (missiles, the word under a unit): 0 and 1 the square, 2 the
// cross of five, 3 the 3 x 3 box.
inline constexpr i32 NUM_COLLISION_SIZES = 4;

// Unit footprints.
enum : i32 {
  COLPAT_POINT = 0,        // tests the square, stamps nothing
  COLPAT_CROSS = 1,        // cross; centre A on the centre
  COLPAT_BOX = 2,          // box; centre A on the cross
  COLPAT_CROSS_B = 3,      // cross; centre B on the centre
  COLPAT_BOX_B = 4,        // box; centre B on the cross
  COLPAT_CROSS_PLAIN = 5,  // cross, no centre bit
  NUM_COLPAT = 6,
};

// A rectangle is cut into at most this many pieces per room it spans.
inline constexpr i32 COL_NUM_ROOM_RECTS = 3;

// ---- lifetime ---------------------------------------------------------------------------
// Builds the room's map from the tile lists of the room and its neighbours and
// stores it in the room; nothing for a null room.
void CollisionRoomAlloc(PoolSystem* pool, GameRoom* room);
// Frees the map, when there is one, and clears the room's pointer.
void CollisionRoomFree(PoolSystem* pool, GameRoom* room);
// A tile of the room is exchanged: the entry's current tile's subtile bits
// leave its 5 x 5 block and the new tile's (when given) come in.
void CollisionRestampTile(GameRoom* room, const DrlgTile* entry, const TileHandle* newTile);

// ---- single squares ---------------------------------------------------------------------
// The word of (x, y) & mask; COL_OUTSIDE (not masked) outside every room.
// Inside the hint room's own map it reads in line; other squares go to the
// lookup among the neighbours.
u16 CollisionGetFlagsAcross(GameRoom* room, i32 x, i32 y, u16 mask);
inline u16 CollisionGetFlagsAt(GameRoom* room, i32 x, i32 y, u16 mask) {
  if (room && room->ptCollision && room->ptCollision->pGrid) {
    const RoomCollision* map = room->ptCollision;
    const u32 rx = static_cast<u32>(x) - static_cast<u32>(map->tCoords.nGameX);
    const u32 ry = static_cast<u32>(y) - static_cast<u32>(map->tCoords.nGameY);
    if (rx < static_cast<u32>(map->tCoords.nSizeGameX) && ry < static_cast<u32>(map->tCoords.nSizeGameY))
      return static_cast<u16>(map->pGrid[static_cast<i64>(ry) * map->tCoords.nSizeGameX + rx] & mask);
  }
  return CollisionGetFlagsAcross(room, x, y, mask);
}
void CollisionSetFlagsAt(GameRoom* room, i32 x, i32 y, u16 bits);
void CollisionClearFlagsAt(GameRoom* room, i32 x, i32 y, u16 bits);

// ---- centred rectangles -----------------------------------------------------------------
// Left = x - (width >> 1), right = left + width - 1, likewise top and bottom.
// Width and height at most 1: the single square.
u16 CollisionTestRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 mask);
// ORs or clears bits over the centred rectangle of width x height around
// (x, y); 1 x 1 is the single square.
void CollisionSetRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits);
void CollisionClearRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits);

// ---- patterns and sizes -----------------------------------------------------------------
// OR of the masked words of the pattern's squares; 0xFFFF for another pattern.
u16 CollisionGetPatternFlags(GameRoom* room, i32 x, i32 y, i32 pattern, u16 mask);
// 1 when a square of the pattern has a masked bit (or lies outside); pattern 0
// answers the masked word itself; 1 for another pattern.
u32 CollisionTestPattern(GameRoom* room, i32 x, i32 y, i32 pattern, u16 mask);
inline u32 CollisionTestUnitSquares(GameRoom* room, i32 x, i32 y, i32 pattern, u16 mask) {
  return CollisionTestPattern(room, x, y, pattern, mask);
}
// OR of the masked words of the size's squares; 0xFFFF for another size.
// Missiles read the cross on every step: inside the hint room's own map it
// takes the five words in line, everything else goes to the full read.
u16 CollisionTestBySizeAcross(GameRoom* room, i32 x, i32 y, i32 size, u16 mask);
inline u16 CollisionTestBySize(GameRoom* room, i32 x, i32 y, i32 size, u16 mask) {
  if (size == 2 && room && room->ptCollision && room->ptCollision->pGrid) {
    const RoomCollision* map = room->ptCollision;
    // rx, ry one less than the square's place: 0 .. size - 3 is the inside.
    const u32 rx = static_cast<u32>(x) - static_cast<u32>(map->tCoords.nGameX) - 1;
    const u32 ry = static_cast<u32>(y) - static_cast<u32>(map->tCoords.nGameY) - 1;
    if (rx < map->nInnerSizeX && ry < map->nInnerSizeY) {
      const i32 w = map->tCoords.nSizeGameX;
      const u16* p = map->pGrid + (static_cast<i64>(ry) + 1) * w + rx + 1;
      return static_cast<u16>((p[0] | p[-1] | p[1] | p[-w] | p[w]) & mask);
    }
  }
  return CollisionTestBySizeAcross(room, x, y, size, mask);
}

// ---- footprints ---------------------------------------------------------------------------
// Stamps bits over the pattern's squares and, when bits != 0, its centre bit.
void CollisionAddUnitFootprint(GameRoom* room, i32 x, i32 y, i32 pattern, u16 bits);
void CollisionRemoveUnitFootprint(GameRoom* room, i32 x, i32 y, i32 pattern, u16 bits);
// Stamps bits over the size's squares (sizes 1 to 3).
void CollisionAddSmallFootprint(GameRoom* room, i32 x, i32 y, i32 size, u16 bits);
void CollisionRemoveSmallFootprint(GameRoom* room, i32 x, i32 y, i32 size, u16 bits);

// Moves: the footprint leaves the old square, the new one is tested, and the
// footprint lands at the new square or back at the old one. Each answers the
// test.
// Lands at the new square unless the test has COL_BLOCK_WALK or COL_BLOCK_MISSILE.
u16 CollisionMoveSmallFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 size, u16 bits,
                                u16 mask);
// Lands at the new square when no pattern square has a masked bit.
u16 CollisionMoveUnitFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 pattern, u16 bits,
                               u16 mask);
// Tests the new square without the unit's own footprint; nothing moves.
u32 CollisionProbeUnitFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 pattern, u16 bits,
                                u16 mask);
// Across rooms; the old room may be null (nothing to remove). Lands at the new
// square whatever the test says.
u16 CollisionMoveSmallFootprintToRoom(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                      i32 size, u16 bits, u16 mask);
// Removes at the old square (old room given) and stamps at the new one; 0.
u16 CollisionTransferSmallFootprint(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                    i32 size, u16 bits);
// Lands at the new square when the pattern test is 0, else back at the old one
// (old room given).
u32 CollisionMoveUnitFootprintToRoom(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                     i32 pattern, u16 bits, u16 mask);
// Only with an old room: removes there, stamps at the new square.
void CollisionTransferUnitFootprint(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                    i32 pattern, u16 bits);

// ---- lines --------------------------------------------------------------------------------
// 0 when no square of the line from `from` to `to` (both ends) has a masked
// bit; else 1 with the first blocking square (or the first square no room
// holds) in `to`. A null room or a start outside every room: 1, `to` = `from`.
i32 CollisionTraceLine(GameRoom* room, const WorldPoint* from, WorldPoint* to, u16 mask);
// 1 when the line between the squares is clear.
u32 CollisionLineIsClear(i32 x1, i32 y1, i32 x2, i32 y2, GameRoom* room, u16 mask);

// ---- free squares -------------------------------------------------------------------------
// The nearest square around the point free for the collision size and mask
// (and, with a field origin, whose way along the path field to the origin has
// no field-mask bit), in rings of half-width 1, 1 + step, ... below the ring
// count. The point becomes the square found; answers its room. None found: the
// room of the unchanged point when keep is set, else null. A null point is
// fatal.
GameRoom* CollisionSearchFreeCoord(GameRoom* room, WorldPoint* point, const WorldPoint* fieldOrigin, i32 size,
                                   u16 mask, u16 fieldMask, u32 keep, i32 ringCount, i32 ringStep);
// 50 rings, step 1, no field.
GameRoom* CollisionFindFreeCoord(GameRoom* room, WorldPoint* point, i32 size, u16 mask, u32 keep);
GameRoom* CollisionFindFreeCoordEx(GameRoom* room, WorldPoint* point, i32 size, u16 mask, i32 ringStep);
GameRoom* CollisionFindFreeCoordInRings(GameRoom* room, WorldPoint* point, i32 size, u16 mask, u32 keep,
                                        i32 ringCount);
GameRoom* CollisionFindFreeCoordWithField(GameRoom* room, WorldPoint* point, const WorldPoint* fieldOrigin, i32 size,
                                          u16 mask, u16 fieldMask, u32 keep);
inline GameRoom* CollisionFindFreeCoordWithCallback(GameRoom* room, WorldPoint* point, const WorldPoint* fieldOrigin,
                                                    i32 size, u16 mask, u16 fieldMask, u32 keep) {
  return CollisionFindFreeCoordWithField(room, point, fieldOrigin, size, mask, fieldMask, keep);
}
inline GameRoom* CollisionFindFreeSquare(GameRoom* room, WorldPoint* point, i32 size, u16 mask) {
  return CollisionFindFreeCoord(room, point, size, mask, 0);
}
// A quick sparse search: every other square of 49 growing rings, the footprint
// a square of side size + 2 (the single square for size -1 or less). The room
// of the square found goes to outRoom (null when none) and is answered; without
// one the point is left at the last square examined. A null point or out room
// is fatal.
GameRoom* CollisionFindNearbyOpenCoord(GameRoom* room, WorldPoint* point, i32 size, u16 mask, GameRoom** outRoom);
