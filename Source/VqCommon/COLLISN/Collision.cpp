/*
 * Keeps one grid of 16-bit words per room, where tiles and units mark their squares, and answers
 * movement, line and free-square questions from it. Work starts from a hint room: its own grid is
 * tried first, then the room a point lookup finds, so a shape that straddles rooms touches several
 * grids. Building a grid zeroes it and ORs in tile bits; footprints are stamped on top as plain
 * bits, with no record of who set them. A move therefore lifts its footprint before testing, and a
 * removal must repeat the position, shape and bits of the stamp.
 */
#include "VqCommon/COLLISN/Collision.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "media/VqCMPTile.h"

namespace {

constexpr u16 kOutside = COL_OUTSIDE;

// The index of (x, y) in the map's words, or -1 when the map (or its grid)
// does not hold the square.
inline i64 IndexIn(const RoomCollision* map, i32 x, i32 y) {
  if (!map || !map->pGrid) return -1;
  const RoomCoords& c = map->tCoords;
  // Unsigned subtraction folds both bounds into one compare per axis: with a map starting at 100,
  // x = 99 wraps to 0xFFFFFFFF and fails the size test just as a square too far right does.
  const u32 rx = static_cast<u32>(x) - static_cast<u32>(c.nGameX);
  const u32 ry = static_cast<u32>(y) - static_cast<u32>(c.nGameY);
  if (rx >= static_cast<u32>(c.nSizeGameX) || ry >= static_cast<u32>(c.nSizeGameY)) return -1;
  // Widened to 64 bits before the multiply, so that the row offset cannot overflow and -1 stays
  // free to mean "not held".
  return static_cast<i64>(ry) * c.nSizeGameX + rx;
}

// The room whose map holds (x, y): the hint itself without a lookup when it
// does, else the room the lookup finds; null when that room has no grid.
inline GameRoom* HoldingRoom(GameRoom* hint, i32 x, i32 y) {
  if (!hint) return nullptr;
  if (IndexIn(hint->ptCollision, x, y) >= 0) return hint;
  GameRoom* room = RoomFindContainingPoint(hint, x, y);
  // The lookup's answer is checked against that room's map, so callers may use ptCollision and
  // pGrid of the result without testing them.
  return room && IndexIn(room->ptCollision, x, y) >= 0 ? room : nullptr;
}

// The writable word of (x, y), found in the same order as HoldingRoom. Null means that no grid
// holds the square, so callers test it before they read or write.
inline u16* WordAt(GameRoom* hint, i32 x, i32 y) {
  if (!hint) return nullptr;
  i64 i = IndexIn(hint->ptCollision, x, y);
  if (i >= 0) return hint->ptCollision->pGrid + i;
  GameRoom* room = RoomFindContainingPoint(hint, x, y);
  if (!room) return nullptr;
  i = IndexIn(room->ptCollision, x, y);
  return i >= 0 ? room->ptCollision->pGrid + i : nullptr;
}

// Both ends are inclusive: a single square has nLeft == nRight, and a right edge below the left
// one means an empty rectangle.
struct Rect {
  i32 nLeft, nTop, nRight, nBottom;
};

// Width 4 gives left = x - 2: the halving is an unsigned shift.
Rect Centred(i32 x, i32 y, i32 width, i32 height) {
  Rect r;
  r.nLeft = static_cast<i32>(static_cast<u32>(x) - (static_cast<u32>(width) >> 1));
  // x = 10 and width 4 give 8 to 11, one more square on the left than on the right. Width 0 gives
  // 10 to 9, which RectWalk treats as empty.
  r.nRight = static_cast<i32>(static_cast<u32>(r.nLeft) + static_cast<u32>(width) - 1);
  r.nTop = static_cast<i32>(static_cast<u32>(y) - (static_cast<u32>(height) >> 1));
  r.nBottom = static_cast<i32>(static_cast<u32>(r.nTop) + static_cast<u32>(height) - 1);
  return r;
}

// Or and Any read the words, Set and Clear change them in place and leave the walk's answer at 0.
enum class RectOp { Or, Any, Set, Clear };

// Works the rectangle piece by piece: the part inside the room holding its
// top-left square row by row, then the strip right of that room (full height)
// and the strip below it (under the first piece only), each from the room
// holding its own top-left square. Or answers the OR of the masked words, Any
// 1 when one is non-zero; a piece outside every room counts as COL_OUTSIDE.
[[gnu::noinline]] u16 RectWalk(GameRoom* hint, Rect rc, RectOp op, u16 value) {
  if (rc.nLeft > rc.nRight || rc.nTop > rc.nBottom) return 0;
  GameRoom* room = HoldingRoom(hint, rc.nLeft, rc.nTop);
  // The top-left square decides for the whole piece: with no room there the rest of it is not
  // visited, and Set and Clear write nothing. COL_OUTSIDE is answered unmasked.
  if (!room) return op == RectOp::Or ? kOutside : op == RectOp::Any ? 1 : 0;
  const RoomCollision* map = room->ptCollision;
  const RoomCoords& c = map->tCoords;
  const i32 rightEdge = c.nGameX + c.nSizeGameX, bottomEdge = c.nGameY + c.nSizeGameY;
  Rect piece = rc;
  Rect more[COL_NUM_ROOM_RECTS - 1];
  i32 nMore = 0;
  // The strips must not overlap. For a room covering 0 to 39 both ways and a rectangle 38 to 41
  // both ways, the piece is 38-39 by 38-39, the right strip 40-41 by 38-41 and the lower strip
  // 38-39 by 40-41.
  if (rc.nRight >= rightEdge) {
    piece.nRight = rightEdge - 1;
    more[nMore++] = {rightEdge, rc.nTop, rc.nRight, rc.nBottom};
  }
  if (rc.nBottom >= bottomEdge) {
    piece.nBottom = bottomEdge - 1;
    // Uses piece.nRight after the cut above, so the corner beyond both edges belongs to the right
    // strip alone.
    more[nMore++] = {piece.nLeft, bottomEdge, piece.nRight, rc.nBottom};
  }
  const i32 w = c.nSizeGameX, n = piece.nRight - piece.nLeft + 1;
  u16* row = map->pGrid + static_cast<i64>(piece.nTop - c.nGameY) * w + (piece.nLeft - c.nGameX);
  u16 acc = 0;
  for (i32 y = piece.nTop; y <= piece.nBottom; ++y, row += w) {
    switch (op) {
      case RectOp::Or:
      case RectOp::Any:
        for (i32 i = 0; i < n; ++i) acc |= row[i];
        break;
      case RectOp::Set:
        for (i32 i = 0; i < n; ++i) row[i] |= value;
        break;
      case RectOp::Clear:
        for (i32 i = 0; i < n; ++i) row[i] &= static_cast<u16>(~value);
        break;
    }
  }
  // The mask goes on before the strips are merged. Their answers come back masked already, and the
  // COL_OUTSIDE of a strip outside must survive even when the mask lacks its bits.
  if (op == RectOp::Or || op == RectOp::Any) acc &= value;
  if (op == RectOp::Any && acc) return 1;
  for (i32 i = 0; i < nMore; ++i) {
    // A strip starts beyond this room's edge, so the call works on another room and may cut the
    // strip again there. This room serves as the hint for the lookup.
    const u16 part = RectWalk(room, more[i], op, value);
    if (op == RectOp::Any && part) return 1;
    acc |= part;
  }
  return op == RectOp::Any ? (acc ? 1 : 0) : acc;
}

inline Rect Box(i32 x, i32 y) { return {x - 1, y - 1, x + 1, y + 1}; }

// The OR of the five masked words; the arms that leave the centre's room are
// read as single squares. The mask itself when the centre lies outside.
[[gnu::noinline]] u16 CrossReadAcross(GameRoom* hint, i32 x, i32 y, u16 mask) {
  GameRoom* room = HoldingRoom(hint, x, y);
  // With a mask of 0 this answer is 0 too, the same as for a clear cross, so a caller that must
  // tell the two apart has to look the centre up itself.
  if (!room) return mask;
  const RoomCollision* map = room->ptCollision;
  const RoomCoords& c = map->tCoords;
  const i32 rx = x - c.nGameX, ry = y - c.nGameY, w = c.nSizeGameX;
  const u16* p = map->pGrid + static_cast<i64>(ry) * w + rx;
  u16 acc = *p & mask;
  // At rx = 0 the word before p belongs to the end of the previous row, or lies before the grid,
  // hence the edge test for each arm. An arm outside every room adds the unmasked COL_OUTSIDE.
  acc |= rx > 0 ? (p[-1] & mask) : CollisionGetFlagsAt(room, x - 1, y, mask);
  acc |= rx + 1 < w ? (p[1] & mask) : CollisionGetFlagsAt(room, x + 1, y, mask);
  acc |= ry > 0 ? (p[-w] & mask) : CollisionGetFlagsAt(room, x, y - 1, mask);
  acc |= ry + 1 < c.nSizeGameY ? (p[w] & mask) : CollisionGetFlagsAt(room, x, y + 1, mask);
  return acc;
}

// Units and missiles ask this on every step: a cross inside the hint room
// reads its five words with no lookup.
inline u16 CrossRead(GameRoom* hint, i32 x, i32 y, u16 mask) {
  if (hint) {
    const RoomCollision* map = hint->ptCollision;
    if (map && map->pGrid) {
      const RoomCoords& c = map->tCoords;
      // The extra 1 makes the range of inner squares start at 0. For a map from 100 with width 40,
      // x = 100 wraps and fails, 101 gives 0, 138 gives 37 and passes, 139 gives 38 and fails.
      const u32 rx = static_cast<u32>(x) - static_cast<u32>(c.nGameX) - 1;
      const u32 ry = static_cast<u32>(y) - static_cast<u32>(c.nGameY) - 1;
      const u32 w = static_cast<u32>(c.nSizeGameX);
      // The sizes are tested first because w - 2 is unsigned: a width of 1 would wrap to a huge
      // limit and let reads run off the grid.
      if (w > 2 && c.nSizeGameY > 2 && rx < w - 2 && ry < static_cast<u32>(c.nSizeGameY) - 2) {
        const u16* p = map->pGrid + (static_cast<i64>(ry) + 1) * w + rx + 1;
        // w is unsigned, so it is widened to a signed type before the minus sign; negated as it
        // is, it would become a large forward offset.
        return static_cast<u16>((p[0] | p[-1] | p[1] | p[-static_cast<i64>(w)] | p[w]) & mask);
      }
    }
  }
  return CrossReadAcross(hint, x, y, mask);
}

// A word holds bits, not counts: when two footprints put the same bit on a square, one clear takes
// it off for both. Squares without a grid are skipped silently.
inline void Stamp(GameRoom* room, i32 x, i32 y, u16 bits, bool set) {
  if (u16* p = WordAt(room, x, y)) *p = set ? static_cast<u16>(*p | bits) : static_cast<u16>(*p & ~bits);
}

// Each square is looked up on its own, so an arm that reaches over the room's edge is written to
// the neighbour's grid.
void StampCross(GameRoom* room, i32 x, i32 y, u16 bits, bool set) {
  Stamp(room, x, y, bits, set);
  Stamp(room, x - 1, y, bits, set);
  Stamp(room, x + 1, y, bits, set);
  Stamp(room, x, y - 1, bits, set);
  Stamp(room, x, y + 1, bits, set);
}

void StampBox(GameRoom* room, i32 x, i32 y, u16 bits, bool set) {
  RectWalk(room, Box(x, y), set ? RectOp::Set : RectOp::Clear, bits);
}

// Adding and removing share this code so that they cover the same squares. The removal has to pass
// the same pattern, or the centre bit of the other kind stays behind.
void StampPattern(GameRoom* room, i32 x, i32 y, i32 pattern, u16 bits, bool set) {
  if (!room) return;
  switch (pattern) {
    case COLPAT_CROSS:
    case COLPAT_CROSS_B:
      StampCross(room, x, y, bits, set);
      // COLPAT_CROSS with bits 0x0100 leaves 0x1100 on the centre and 0x0100 on the four arms of
      // empty squares. With bits 0 nothing is stamped at all, the centre bit included.
      if (bits) Stamp(room, x, y, pattern == COLPAT_CROSS ? COL_UNIT_CENTRE_A : COL_UNIT_CENTRE_B, set);
      break;
    case COLPAT_BOX:
    case COLPAT_BOX_B:
      StampBox(room, x, y, bits, set);
      // For a box the centre bit covers five squares: all nine get bits, and the cross inside them
      // gets the centre bit as well.
      if (bits) StampCross(room, x, y, pattern == COLPAT_BOX ? COL_UNIT_CENTRE_A : COL_UNIT_CENTRE_B, set);
      break;
    case COLPAT_CROSS_PLAIN:
      StampCross(room, x, y, bits, set);
      break;
    default:  // the point pattern and unknown ones stamp nothing
      break;
  }
}

// Size 0 stamps nothing here, although CollisionTestBySize reads the single square for it.
void StampSize(GameRoom* room, i32 x, i32 y, i32 size, u16 bits, bool set) {
  if (!room) return;
  switch (size) {
    case 1:
      Stamp(room, x, y, bits, set);
      break;
    case 2:
      StampCross(room, x, y, bits, set);
      break;
    case 3:
      StampBox(room, x, y, bits, set);
      break;
    default:
      break;
  }
}

// The subtile bytes (bottom row first) and the entry's whole-tile bits over
// the tile's 5 x 5 block at (cornerX, cornerY), clipped to the map.
void StampTileBlock(RoomCollision* map, i32 cornerX, i32 cornerY, const u8* subtiles, u16 whole, bool set) {
  const i64 first = IndexIn(map, cornerX, cornerY);
  // The corner must leave room for five squares: in a map 40 wide an offset of 35 still fits, 36
  // goes to the clipped loop below.
  if (first >= 0 && cornerX - map->tCoords.nGameX <= map->tCoords.nSizeGameX - 5 &&
      cornerY - map->tCoords.nGameY <= map->tCoords.nSizeGameY - 5) {
    // The whole block inside the map (every tile of a room's own grid): no clipping.
    const i32 stride = map->tCoords.nSizeGameX;
    for (i32 dy = 0; dy < 5; ++dy) {
      u16* row = map->pGrid + first + static_cast<i64>(dy) * stride;
      // The bytes run from the bottom row up while the grid runs from the top down, so dy = 0
      // takes bytes 20 to 24 and dy = 4 takes bytes 0 to 4.
      const u8* bytes = subtiles ? subtiles + (4 - dy) * 5 : nullptr;
      for (i32 dx = 0; dx < 5; ++dx) {
        const u16 bits = static_cast<u16>((bytes ? bytes[dx] : 0) | whole);
        row[dx] = set ? static_cast<u16>(row[dx] | bits) : static_cast<u16>(row[dx] & ~bits);
      }
    }
    return;
  }
  for (i32 dy = 0; dy < 5; ++dy) {
    for (i32 dx = 0; dx < 5; ++dx) {
      const i64 i = IndexIn(map, cornerX + dx, cornerY + dy);
      // Squares beyond the map are dropped, not looked up in a neighbour, since this function
      // fills one map only.
      if (i < 0) continue;
      const u16 bits = static_cast<u16>((subtiles ? subtiles[(4 - dy) * 5 + dx] : 0) | whole);
      map->pGrid[i] = set ? static_cast<u16>(map->pGrid[i] | bits) : static_cast<u16>(map->pGrid[i] & ~bits);
    }
  }
}

// Flags 0xC2 give 0x0015, the three bits together; other flag bits have no effect. The result goes
// on all 25 squares of the tile.
u16 WholeTileBits(u32 flags) {
  u16 bits = 0;
  if (flags & 0x02) bits |= COL_SUBTILE_10;
  if (flags & 0x40) bits |= COL_BLOCK_WALK;
  if (flags & 0x80) bits |= COL_BLOCK_MISSILE;
  return bits;
}

void ApplyTileList(RoomCollision* map, const RoomTileList& list, i32 tileX, i32 tileY) {
  const RoomCoords& c = map->tCoords;
  for (i32 i = 0; i < list.nCount; ++i) {
    const DrlgTile& t = list.ptTiles[i];
    // Tile positions are relative to the room that owns the list, and a tile is 5 squares wide: nX
    // = 3 in a room at tile 20 starts at square 115.
    const i32 cornerX = (t.nX + tileX) * 5, cornerY = (t.nY + tileY) * 5;
    // Lists of neighbouring rooms are passed in as well, so this keeps just the tiles whose corner
    // square lies in the map being built.
    if (cornerX < c.nGameX || cornerX >= c.nGameX + c.nSizeGameX || cornerY < c.nGameY ||
        cornerY >= c.nGameY + c.nSizeGameY)
      continue;
    // An entry without a tile has no subtile bytes but still contributes its whole-tile bits.
    StampTileBlock(map, cornerX, cornerY, t.ptTile ? VqCMPTileGetSubtileFlags(t.ptTile) : nullptr,
                   WholeTileBits(t.dwFlags), true);
  }
}

}  // namespace

// ---- lifetime -------------------------------------------------------------------------------

void CollisionRoomAlloc(PoolSystem* pool, GameRoom* room) {
  if (!room) return;
  RoomCoords c;
  DungeonGetRoomCoords(room, &c);
  // The signs are checked before the casts, because a negative size would turn into an enormous
  // word count.
  const u64 words =
      c.nSizeGameX > 0 && c.nSizeGameY > 0 ? static_cast<u64>(c.nSizeGameX) * static_cast<u64>(c.nSizeGameY) : 0;
  // The limit also keeps the byte count within 32 bits: 0x10000000 words take 0x20000000 bytes
  // plus the record.
  if (words > 0x10000000u) ERROR_HALT(__LINE__);  // no generator makes such a room
  const u32 bytes = static_cast<u32>(sizeof(RoomCollision) + words * sizeof(u16));
  // Record and words share one block, so freeing the record frees the grid; pGrid is not an
  // allocation of its own.
  auto* map = static_cast<RoomCollision*>(MEM_POOL_ALLOC(pool, bytes));
  map->tCoords = c;
  if (words == 0) {
    // An empty room has no squares: every read of it sees the outside.
    map->tCoords.nSizeGameX = map->tCoords.nSizeGameY = 0;
  }
  map->pGrid = reinterpret_cast<u16*>(map + 1);
  // The inline cross read in the header compares against these: 40 gives 38. The clamp to 0 makes
  // that unsigned compare fail for every square of a narrow room.
  map->nInnerSizeX = map->tCoords.nSizeGameX > 2 ? static_cast<u32>(map->tCoords.nSizeGameX - 2) : 0;
  map->nInnerSizeY = map->tCoords.nSizeGameY > 2 ? static_cast<u32>(map->tCoords.nSizeGameY - 2) : 0;
  // The words have to be zero before the tile lists are applied, since those only OR bits in.
  std::memset(map->pGrid, 0, static_cast<size_t>(words) * sizeof(u16));
  DungeonSetRoomCollision(room, map);

  GameRoom** adjacent = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &adjacent, &count);
  // This loop is the one place where tiles enter the new map, so the room's own tiles come in only
  // as an entry of the adjacent list. The neighbours' maps are not changed.
  for (u32 i = 0; i < count; ++i) {
    GameRoom* other = adjacent[i];
    if (!other || !other->ptTiles) continue;
    RoomCoords oc;
    DungeonGetRoomCoords(other, &oc);
    ApplyTileList(map, other->ptTiles->tFloors, oc.nTileX, oc.nTileY);
    ApplyTileList(map, other->ptTiles->tWalls, oc.nTileX, oc.nTileY);
    ApplyTileList(map, other->ptTiles->tRoofs, oc.nTileX, oc.nTileY);
  }
}

void CollisionRoomFree(PoolSystem* pool, GameRoom* room) {
  if (!room) return;
  if (RoomCollision* map = DungeonGetRoomCollision(room)) MEM_POOL_FREE(pool, map);
  // With the pointer cleared, later queries that use this room as a hint find no map and go to the
  // lookup instead of reading freed memory.
  DungeonSetRoomCollision(room, nullptr);
}

// The old bits are taken from entry->ptTile, so this has to run before the entry is pointed at the
// new tile. Whole-tile bits from the entry's flags are left alone.
void CollisionRestampTile(GameRoom* room, const DrlgTile* entry, const TileHandle* newTile) {
  if (!room || !entry || !room->ptCollision) return;
  const RoomCoords& c = room->ptCollision->tCoords;
  const i32 cornerX = (entry->nX + c.nTileX) * 5, cornerY = (entry->nY + c.nTileY) * 5;
  const u8* oldBytes = entry->ptTile ? VqCMPTileGetSubtileFlags(entry->ptTile) : nullptr;
  const u8* newBytes = newTile ? VqCMPTileGetSubtileFlags(newTile) : nullptr;
  for (i32 dy = 0; dy < 5; ++dy) {
    for (i32 dx = 0; dx < 5; ++dx) {
      u16* p = WordAt(room, cornerX + dx, cornerY + dy);
      if (!p) continue;
      const i32 b = (4 - dy) * 5 + dx;
      // Old bits go before new ones come in, so a bit both tiles have survives: old 0x05 and new
      // 0x01 leave 0x01. In the other order it would be lost.
      if (oldBytes) *p = static_cast<u16>(*p & ~oldBytes[b]);
      if (newBytes) *p = static_cast<u16>(*p | newBytes[b]);
    }
  }
}

// ---- single squares ---------------------------------------------------------------------------

u16 CollisionGetFlagsAcross(GameRoom* room, i32 x, i32 y, u16 mask) {
  const u16* p = WordAt(room, x, y);
  // Because the outside value is unmasked, asking for COL_MONSTER alone out there still answers
  // 0x0027, and a plain non-zero test sees a blocked square.
  return p ? static_cast<u16>(*p & mask) : kOutside;
}

void CollisionSetFlagsAt(GameRoom* room, i32 x, i32 y, u16 bits) { Stamp(room, x, y, bits, true); }

void CollisionClearFlagsAt(GameRoom* room, i32 x, i32 y, u16 bits) { Stamp(room, x, y, bits, false); }

// ---- rectangles ---------------------------------------------------------------------------------

u16 CollisionTestRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 mask) {
  // A size of 0 by 0 reads the centre square here, whereas setting or clearing with that size
  // touches nothing.
  if (width <= 1 && height <= 1) return CollisionGetFlagsAt(room, x, y, mask);
  return RectWalk(room, Centred(x, y, width, height), RectOp::Or, mask);
}

void CollisionSetRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits) {
  if (width == 1 && height == 1) return CollisionSetFlagsAt(room, x, y, bits);
  RectWalk(room, Centred(x, y, width, height), RectOp::Set, bits);
}

void CollisionClearRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits) {
  if (width <= 0 || height <= 0) return;
  if (width == 1 && height == 1) return CollisionClearFlagsAt(room, x, y, bits);
  RectWalk(room, Centred(x, y, width, height), RectOp::Clear, bits);
}

// ---- patterns and sizes ------------------------------------------------------------------------

u16 CollisionGetPatternFlags(GameRoom* room, i32 x, i32 y, i32 pattern, u16 mask) {
  switch (pattern) {
    case COLPAT_POINT:
      return CollisionGetFlagsAt(room, x, y, mask);
    case COLPAT_CROSS:
    case COLPAT_CROSS_B:
    case COLPAT_CROSS_PLAIN:
      // The three cross patterns read the same squares; they differ only in the centre bit they
      // stamp.
      return CrossRead(room, x, y, mask);
    case COLPAT_BOX:
    case COLPAT_BOX_B:
      return RectWalk(room, Box(x, y), RectOp::Or, mask);
    default:
      return 0xFFFF;
  }
}

u32 CollisionTestPattern(GameRoom* room, i32 x, i32 y, i32 pattern, u16 mask) {
  switch (pattern) {
    case COLPAT_POINT:
      return CollisionGetFlagsAt(room, x, y, mask);
    case COLPAT_CROSS:
    case COLPAT_CROSS_B:
    case COLPAT_CROSS_PLAIN:
      // A centre outside is blocked even for a mask of 0.
      return HoldingRoom(room, x, y) ? (CrossRead(room, x, y, mask) ? 1 : 0) : 1;
    case COLPAT_BOX:
    case COLPAT_BOX_B:
      return RectWalk(room, Box(x, y), RectOp::Any, mask);
    default:
      return 1;
  }
}

u16 CollisionTestBySizeAcross(GameRoom* room, i32 x, i32 y, i32 size, u16 mask) {
  switch (size) {
    case 0:
    case 1:
      return CollisionGetFlagsAt(room, x, y, mask);
    case 2:
      return CrossRead(room, x, y, mask);
    case 3:
      return RectWalk(room, Box(x, y), RectOp::Or, mask);
    default:
      return 0xFFFF;
  }
}

// ---- footprints -----------------------------------------------------------------------------------

void CollisionAddUnitFootprint(GameRoom* room, i32 x, i32 y, i32 pattern, u16 bits) {
  StampPattern(room, x, y, pattern, bits, true);
}

void CollisionRemoveUnitFootprint(GameRoom* room, i32 x, i32 y, i32 pattern, u16 bits) {
  StampPattern(room, x, y, pattern, bits, false);
}

void CollisionAddSmallFootprint(GameRoom* room, i32 x, i32 y, i32 size, u16 bits) {
  StampSize(room, x, y, size, bits, true);
}

void CollisionRemoveSmallFootprint(GameRoom* room, i32 x, i32 y, i32 size, u16 bits) {
  StampSize(room, x, y, size, bits, false);
}

u16 CollisionMoveSmallFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 size, u16 bits,
                                u16 mask) {
  // The footprint comes off first or it would block itself: a cross moving from (10, 10) to (11,
  // 10) still covers both of those squares.
  StampSize(room, oldX, oldY, size, bits, false);
  const u16 t = CollisionTestBySize(room, newX, newY, size, mask);
  // Only the walk and missile bits refuse the move. A result of COL_MONSTER alone is reported, yet
  // the footprint lands; an outside square, 0x0027, sends it back.
  if ((t & (COL_BLOCK_WALK | COL_BLOCK_MISSILE)) == 0)
    StampSize(room, newX, newY, size, bits, true);
  else
    StampSize(room, oldX, oldY, size, bits, true);
  return t;
}

u16 CollisionMoveUnitFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 pattern, u16 bits,
                               u16 mask) {
  StampPattern(room, oldX, oldY, pattern, bits, false);
  const u16 t = CollisionGetPatternFlags(room, newX, newY, pattern, mask);
  // Stricter than the small move: any bit of the result keeps the unit where it was.
  if (t == 0)
    StampPattern(room, newX, newY, pattern, bits, true);
  else
    StampPattern(room, oldX, oldY, pattern, bits, true);
  return t;
}

u32 CollisionProbeUnitFootprint(GameRoom* room, i32 oldX, i32 oldY, i32 newX, i32 newY, i32 pattern, u16 bits,
                                u16 mask) {
  // The map really changes during the test and is put back afterwards. The footprint must already
  // stand at the old square, since the last step stamps it there either way.
  StampPattern(room, oldX, oldY, pattern, bits, false);
  const u32 t = CollisionTestPattern(room, newX, newY, pattern, mask);
  StampPattern(room, oldX, oldY, pattern, bits, true);
  return t;
}

u16 CollisionMoveSmallFootprintToRoom(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                      i32 size, u16 bits, u16 mask) {
  if (oldRoom) StampSize(oldRoom, oldX, oldY, size, bits, false);
  const u16 t = CollisionTestBySize(newRoom, newX, newY, size, mask);
  // The test result does not matter here; with a null new room the footprint ends up stamped
  // nowhere.
  StampSize(newRoom, newX, newY, size, bits, true);
  return t;
}

u16 CollisionTransferSmallFootprint(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                    i32 size, u16 bits) {
  if (oldRoom) StampSize(oldRoom, oldX, oldY, size, bits, false);
  StampSize(newRoom, newX, newY, size, bits, true);
  return 0;
}

u32 CollisionMoveUnitFootprintToRoom(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                     i32 pattern, u16 bits, u16 mask) {
  if (oldRoom) StampPattern(oldRoom, oldX, oldY, pattern, bits, false);
  const u32 t = CollisionTestPattern(newRoom, newX, newY, pattern, mask);
  // A refused unit goes back only when there is an old room; without one it is left unstamped, and
  // the non-zero answer is the caller's sign of that.
  if (t == 0)
    StampPattern(newRoom, newX, newY, pattern, bits, true);
  else if (oldRoom)
    StampPattern(oldRoom, oldX, oldY, pattern, bits, true);
  return t;
}

void CollisionTransferUnitFootprint(GameRoom* oldRoom, i32 oldX, i32 oldY, GameRoom* newRoom, i32 newX, i32 newY,
                                    i32 pattern, u16 bits) {
  // Unlike the small transfer, a missing old room also stops the stamp at the new square.
  if (!oldRoom) return;
  StampPattern(oldRoom, oldX, oldY, pattern, bits, false);
  StampPattern(newRoom, newX, newY, pattern, bits, true);
}

// ---- lines -----------------------------------------------------------------------------------------

i32 CollisionTraceLine(GameRoom* room, const WorldPoint* from, WorldPoint* to, u16 mask) {
  if (!from || !to) ERROR_HALT(__LINE__);
  i32 x = from->nX, y = from->nY;
  GameRoom* cur = HoldingRoom(room, x, y);
  if (!cur) {
    *to = *from;
    return 1;
  }
  const i32 dx = to->nX - x, dy = to->nY - y;
  const i32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const i32 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  // The longer axis moves one square per step and the error e decides when the shorter one
  // follows. From (0, 0) to (5, 2) the squares are (1, 0), (2, 0), (3, 1), (4, 1), (5, 2).
  const bool xMajor = ax >= ay;
  const i32 major = xMajor ? ax : ay, minor = xMajor ? ay : ax;

  // Inside a room the walk moves an index over its words; only a step across
  // the room's edge looks the next room up.
  const RoomCollision* map = cur->ptCollision;
  const u16* grid = map->pGrid;
  i32 w = map->tCoords.nSizeGameX, h = map->tCoords.nSizeGameY;
  i32 rx = x - map->tCoords.nGameX, ry = y - map->tCoords.nGameY;
  i64 idx = static_cast<i64>(ry) * w + rx;
  i32 e = 0;
  for (i32 i = 0;; ++i) {
    // Tested before the end check, so both ends of the line count, and a line of length 0 still
    // reads its one square.
    if (grid[idx] & mask) {
      *to = {x, y};
      return 1;
    }
    if (i == major) return 0;
    if (xMajor) {
      x += sx, rx += sx, idx += sx;
      e += minor;
      // Both axes move before the next read, so a diagonal step does not look at the two squares
      // beside the corner.
      if (e >= major) y += sy, ry += sy, idx += static_cast<i64>(sy) * w, e -= major;
    } else {
      y += sy, ry += sy, idx += static_cast<i64>(sy) * w;
      e += minor;
      if (e >= major) x += sx, rx += sx, idx += sx, e -= major;
    }
    // The unsigned compare catches -1 as well as the far edge. It has to come before the next
    // read, because idx no longer points at the right word once the walk has left the room.
    if (static_cast<u32>(rx) >= static_cast<u32>(w) || static_cast<u32>(ry) >= static_cast<u32>(h)) {
      cur = HoldingRoom(cur, x, y);
      if (!cur) {
        *to = {x, y};
        return 1;
      }
      // Grid, sizes, offsets and index all belong to a room and are replaced together. The error e
      // is kept, so the line holds its course across the edge.
      map = cur->ptCollision;
      grid = map->pGrid;
      w = map->tCoords.nSizeGameX, h = map->tCoords.nSizeGameY;
      rx = x - map->tCoords.nGameX, ry = y - map->tCoords.nGameY;
      idx = static_cast<i64>(ry) * w + rx;
    }
  }
}

u32 CollisionLineIsClear(i32 x1, i32 y1, i32 x2, i32 y2, GameRoom* room, u16 mask) {
  const WorldPoint from{x1, y1};
  // A local copy, because the trace overwrites its end point when something blocks the line.
  WorldPoint to{x2, y2};
  return CollisionTraceLine(room, &from, &to, mask) == 0 ? 1 : 0;
}

// ---- free squares ------------------------------------------------------------------------------------

namespace {

// State shared by the candidates of one search; a null ptField turns the path test off.
struct FreeSearch {
  GameRoom* ptHint;  // the last room found
  FieldOrigin* ptField;
  i32 nSize;
  u16 wMask;
  u16 wFieldMask;

  GameRoom* Accept(i32 x, i32 y) {
    GameRoom* room = RoomFindContainingPoint(ptHint, x, y);
    if (!room) return nullptr;
    // The hint moves on even when the square is then rejected, so the next lookup starts from the
    // room last seen.
    ptHint = room;
    // The collision test comes first, so the path field is asked only about squares where the
    // footprint fits.
    if (CollisionTestBySize(room, x, y, nSize, wMask)) return nullptr;
    if (ptField && FieldTestPath(ptField, room, x, y, wFieldMask)) return nullptr;
    return room;
  }
};

}  // namespace

GameRoom* CollisionSearchFreeCoord(GameRoom* room, WorldPoint* point, const WorldPoint* fieldOrigin, i32 size,
                                   u16 mask, u16 fieldMask, u32 keep, i32 ringCount, i32 ringStep) {
  if (!point) ERROR_HALT(__LINE__);
  FreeSearch s{room, nullptr, size, mask, fieldMask};
  if (fieldOrigin) {
    // The field lives until the release near the end, so an early return in between would leak it.
    s.ptField = FieldAlloc();
    FieldSetOrigin(s.ptField, fieldOrigin->nX, fieldOrigin->nY);
  }
  const i32 x0 = point->nX, y0 = point->nY;
  GameRoom* found = s.Accept(x0, y0);
  // A step below 1 would never leave the first ring.
  const i32 step = ringStep < 1 ? 1 : ringStep;
  if (!found && ringCount > 1) {
    // The count is an upper bound: 50 with step 1 gives half-widths 1 to 49, and 1 or less tries
    // the point alone. A ring is finished before the loop sees that something was found.
    for (i32 d = 1; d < ringCount && !found; d += step) {
      i32 best = 0x7FFFFFFF, bx = 0, by = 0;
      auto consider = [&](i32 x, i32 y) {
        GameRoom* r = s.Accept(x, y);
        if (!r) return;
        // The distance is the sum of both axes and is compared within one ring only. A corner of
        // ring 3 scores 6 and still wins over a straight square of ring 4 that would score 4.
        const i32 score = (x > x0 ? x - x0 : x0 - x) + (y > y0 ? y - y0 : y0 - y);
        // The strict compare keeps the first of equally near squares, in the order in which they
        // are visited.
        if (score < best) best = score, bx = x, by = y, found = r;
      };
      for (i32 y = y0 - d; y <= y0 + d; y += step) {
        consider(x0 - d, y);
        consider(x0 + d, y);
      }
      // Starts and ends one square in, because the side columns above already took the corners.
      for (i32 x = x0 - d + 1; x <= x0 + d - 1; x += step) {
        consider(x, y0 - d);
        consider(x, y0 + d);
      }
      if (found) point->nX = bx, point->nY = by;
    }
  }
  if (s.ptField) FieldRelease(s.ptField);
  if (found) return found;
  // The lookup uses the original coordinates and may itself find no room, so null is possible even
  // with keep set.
  return keep ? RoomFindContainingPoint(s.ptHint, x0, y0) : nullptr;
}

GameRoom* CollisionFindFreeCoord(GameRoom* room, WorldPoint* point, i32 size, u16 mask, u32 keep) {
  return CollisionSearchFreeCoord(room, point, nullptr, size, mask, 0, keep, 50, 1);
}

GameRoom* CollisionFindFreeCoordEx(GameRoom* room, WorldPoint* point, i32 size, u16 mask, i32 ringStep) {
  // Passes 0 for keep, so a failed search answers null. Step 3, for example, tries half-widths 1,
  // 4, 7 and so on up to 49.
  return CollisionSearchFreeCoord(room, point, nullptr, size, mask, 0, 0, 50, ringStep);
}

GameRoom* CollisionFindFreeCoordInRings(GameRoom* room, WorldPoint* point, i32 size, u16 mask, u32 keep,
                                        i32 ringCount) {
  return CollisionSearchFreeCoord(room, point, nullptr, size, mask, 0, keep, ringCount, 1);
}

GameRoom* CollisionFindFreeCoordWithField(GameRoom* room, WorldPoint* point, const WorldPoint* fieldOrigin, i32 size,
                                          u16 mask, u16 fieldMask, u32 keep) {
  // A null field origin makes this the plain search, and fieldMask then goes unused.
  return CollisionSearchFreeCoord(room, point, fieldOrigin, size, mask, fieldMask, keep, 50, 1);
}

GameRoom* CollisionFindNearbyOpenCoord(GameRoom* room, WorldPoint* point, i32 size, u16 mask, GameRoom** outRoom) {
  if (!point || !outRoom) ERROR_HALT(__LINE__);
  const i32 x0 = point->nX, y0 = point->nY;
  const i32 side = size + 2;
  *outRoom = nullptr;
  for (i32 k = 1; k <= 49; ++k) {
    // The upper ends are exclusive: k = 1 tries (-1, -1) alone, k = 2 the offsets -2 and 0 on both
    // axes, which include the point itself. The first free square wins, with no comparison of
    // distances.
    for (i32 dy = -k; dy < k; dy += 2) {
      for (i32 dx = -k; dx < k; dx += 2) {
        const i32 x = x0 + dx, y = y0 + dy;
        // Written before the tests, so the caller's point changes even on failure, when it ends 47
        // squares right of and below the start.
        point->nX = x, point->nY = y;
        GameRoom* r = RoomFindContainingPoint(room, x, y);
        if (!r) continue;
        // Size 1 asks for a clear 3 x 3 area. Size 0 gives side 2, which covers x - 1 to x, and
        // likewise in y.
        const u16 t = side <= 1 ? CollisionGetFlagsAt(r, x, y, mask) : CollisionTestRect(r, x, y, side, side, mask);
        if (t == 0) {
          *outRoom = r;
          return r;
        }
      }
    }
  }
  return nullptr;
}
