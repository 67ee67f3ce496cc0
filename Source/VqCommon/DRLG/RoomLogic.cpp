/*
 * Divides a room into areas bounded by walls and answers which area a tile position lies in.
 * LogicBuildRoom flood-fills a grid with area ids, cuts the result into rectangles, and then
 * renames areas that meet an area of a neighbouring room; LogicBuildSingleArea instead makes the
 * whole room one area without grids. Lookups go from a position through the tAreas grid to a
 * record in ptBlock. Ids come from a counter on the level that its rooms share, so they are
 * compared only between rooms of one level. Both builders need the room's level set, and
 * LogicBuildRoom also needs its wall tiles in place.
 */
#include "VqCommon/DRLG/RoomLogic.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/RoomTile.h"

namespace {

// Bit sets of the fill table: the cell joins the area, the fill goes on +x,
// +y, -x, -y, or steps to (x + 1, y + 1).
enum : u32 {
  FILL_TAKE = 1,
  FILL_PX = 2,
  FILL_PY = 4,
  FILL_MX = 8,
  FILL_MY = 16,
  FILL_DIAGONAL = 32,
};

// Rows: wall classes 0..4; columns: t = -1, 0, 1, 2, 3.
constexpr u32 kFillTable[5][5] = {
    {23, 0, 5, 21, 17}, {15, 3, 0, 9, 7}, {39, 0, 0, 5, 3}, {31, 31, 31, 31, 31}, {31, 31, 31, 31, 31},
};

// The class picks the row of kFillTable. Classes 3 and 4 have the same row, 31 throughout: take
// the cell and go on in all four ways.
i32 WallClass(i32 o) {
  switch (o) {
    case 1: case 5: case 8: case 10: case 15: case 16: case 17: case 18: case 19: return 0;
    case 2: case 6: case 9: case 11: return 1;
    case 3: case 4: return 2;
    case 7: return 3;
    case 12: case 14: return 4;
    default: return -1;  // 0, 13 and above 19: no class, nothing to fill
  }
}

// True when bits 21 to 24 are all set and bits 8 to 15 all clear, or when the cell is hidden:
// 0x01E00001 passes, 0x01E00101 needs the hidden bit.
bool IsFillerCell(u32 cell) { return (cell & 0x01E0FF00u) == 0x01E00000u || (cell & TILECELL_HIDDEN); }

RoomLogic* LogicOf(const DrlgRoom* room) {
  if (!room || !room->ptLogic) ERROR_HALT(__LINE__);
  return room->ptLogic;
}

// Drops earlier logic first, so a room can be built again without leaking its grids and records.
RoomLogic* NewLogic(DrlgRoom* room) {
  DrlgRoomFreeLogic(room);
  auto* logic = static_cast<RoomLogic*>(MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), sizeof(RoomLogic)));
  room->ptLogic = logic;
  return logic;
}

// Area rectangles may reach one tile past the room, because the grids have an extra row and
// column. For a room at x = 40 with width 8, a rectangle 44..49 is clipped to 44..48, and one that
// starts at 48 gets an all-zero clip. The left and top need no test, as no rectangle starts before
// the room's origin.
void ClipToRoom(const DrlgRoom* room, RoomLogicArea* a) {
  const i32 right = room->nTileX + room->nTileWidth, bottom = room->nTileY + room->nTileHeight;
  if (a->nX0 >= right || a->nY0 >= bottom) {
    a->nClipX0 = a->nClipY0 = a->nClipX1 = a->nClipY1 = 0;
    return;
  }
  a->nClipX0 = a->nX0;
  a->nClipY0 = a->nY0;
  a->nClipX1 = a->nX1 < right ? a->nX1 : right;
  a->nClipY1 = a->nY1 < bottom ? a->nY1 : bottom;
}

// The flood fill of one area from (x, y). Each frame is one call of the
// recursive fill; the stack keeps its order, which decides how walls are met.
class Fill {
 public:
  // width and height are the highest valid coordinates, not sizes: the grids hold one cell more
  // each way.
  Fill(DrlgGrid* ids, const DrlgGrid* walls, const DrlgGrid* orientations, i32 width, i32 height, u32 value)
      : m_ids(ids), m_walls(walls), m_orientations(orientations), m_w(width), m_h(height), m_value(value) {}

  void Run(i32 x, i32 y) {
    m_stack.push_back({x, y, -1, 0, 0, false});
    while (!m_stack.empty()) Step();
  }

 private:
  struct Frame {
    // t is the way the fill came in: 0..3 index kDx and kDy, -1 marks a start or diagonal step,
    // and -2 is set once the cell proves to be a floor.
    i32 x, y, t;
    u32 bits;   // the wall's bit set; the floor's four ways
    i32 next;   // the next way to try, 0..4
    bool started;
  };
  // The ways run +x, +y, -x, -y, so the opposite of way t is (t + 2) & 3. kWayBits must keep the
  // same order.
  static constexpr i32 kDx[4] = {1, 0, -1, 0};
  static constexpr i32 kDy[4] = {0, 1, 0, -1};
  static constexpr u32 kWayBits[4] = {FILL_PX, FILL_PY, FILL_MX, FILL_MY};

  bool Open(i32 x, i32 y) const {
    // The bounds come first so that the grid is not read outside. Refusing assigned cells is what
    // keeps the fill from running round in circles.
    return x >= 0 && y >= 0 && x <= m_w && y <= m_h && !(DrlgGridGet(m_ids, x, y) & LOGIC_CELL_ASSIGNED);
  }

  // Enters the frame's cell: a floor takes the cell and fills all four ways,
  // a wall does what its class and the way in say.
  bool Enter(Frame& f) {
    for (;;) {
      if (!Open(f.x, f.y)) return false;
      if (DrlgGridGet(m_walls, f.x, f.y) == 0) {
        DrlgGridCellOp(m_ids, f.x, f.y, m_value, GRID_OP_OR);
        f.bits = FILL_PX | FILL_PY | FILL_MX | FILL_MY;
        f.t = -2;  // a floor fills every way
        return true;
      }
      // Without an orientation grid a wall has orientation 0, which has no class: its bits are 0
      // and the fill stops there without taking the cell.
      const i32 o = m_orientations ? static_cast<i32>(DrlgGridGet(m_orientations, f.x, f.y)) : 0;
      const u32 bits = LogicWallFillBits(o, f.t);
      if (bits & FILL_TAKE) DrlgGridCellOp(m_ids, f.x, f.y, m_value, GRID_OP_OR);
      if (bits & (FILL_PX | FILL_PY | FILL_MX | FILL_MY)) {
        f.bits = bits;
        return true;
      }
      if (!(bits & FILL_DIAGONAL)) return false;
      f.x += 1;
      f.y += 1;
      f.t = -1;
    }
  }

  void Step() {
    Frame& f = m_stack.back();
    if (!f.started) {
      f.started = true;
      if (!Enter(f)) {
        m_stack.pop_back();
        return;
      }
    }
    while (f.next < 4) {
      // Advanced before the child is pushed, so that this frame resumes with the following way
      // when the child is done.
      const i32 way = f.next++;
      if (!(f.bits & kWayBits[way])) continue;
      // A wall sends nothing back the way the fill came.
      if (f.t >= 0 && way == ((f.t + 2) & 3)) continue;
      const Frame child{f.x + kDx[way], f.y + kDy[way], way, 0, 0, false};
      // The push may move the vector's storage and leave f dangling, so the function returns at
      // once and the next Step fetches the top again.
      m_stack.push_back(child);
      return;
    }
    // Every way tried: a wall with the diagonal step goes on from (x + 1, y + 1).
    if (f.t != -2 && (f.bits & FILL_DIAGONAL)) {
      const Frame diagonal{f.x + 1, f.y + 1, -1, 0, 0, false};
      // The frame has no ways left, so the diagonal step reuses its slot instead of growing the
      // stack. It starts with t = -1, as a fresh start would.
      f = diagonal;
      return;
    }
    m_stack.pop_back();
  }

  DrlgGrid* m_ids;
  const DrlgGrid* m_walls;
  const DrlgGrid* m_orientations;
  i32 m_w, m_h;
  u32 m_value;
  std::vector<Frame> m_stack;
};

u32 IdOf(u32 cell) { return cell & LOGIC_CELL_ID; }

}  // namespace

// Column t + 1 of the class's row. Orientation 3 is class 2, and with t = -1 it gives 39 = 32 + 4
// + 2 + 1: take the cell, go +x and +y, then step diagonally. Orientations without a class and t
// outside -1..3 give 0, which blocks the fill.
u32 LogicWallFillBits(i32 orientation, i32 t) {
  const i32 cls = WallClass(orientation);
  if (cls < 0 || t < -1 || t > 3) return 0;
  return kFillTable[cls][t + 1];
}

// Only walls whose layer bits equal exactly one unit can bound an area; other layers, orientation
// 15 and tiles with DRLGTILE_FLAG_800 are ignored by the fill.
u32 LogicIsBoundaryWall(const DrlgTile* tile) {
  if (!tile) return 0;
  return (tile->dwFlags & DRLGTILE_LAYER_MASK) == DRLGTILE_LAYER_UNIT && tile->nOrientation != 15 &&
                 !(tile->dwFlags & DRLGTILE_FLAG_800)
             ? 1u
             : 0u;
}

void LogicBuildSingleArea(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  RoomLogic* logic = NewLogic(room);
  logic->dwFlags = LOGIC_SINGLE;
  logic->nCount = 1;
  // Matches the id 1 given to the area below, so single-area rooms of one level share that id.
  room->ptDrlgLevel->nLogicAreaCounter = 1;
  auto* area = static_cast<RoomLogicArea*>(MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), sizeof(RoomLogicArea)));
  area->nX0 = area->nClipX0 = room->nTileX;
  area->nY0 = area->nClipY0 = room->nTileY;
  area->nX1 = area->nClipX1 = room->nTileX + room->nTileWidth;
  area->nY1 = area->nClipY1 = room->nTileY + room->nTileHeight;
  area->nId = 1;
  // Both pointers name the same allocation, which DrlgRoomFreeLogic releases through ptBlock
  // alone.
  logic->ptAreas = logic->ptBlock = area;
  logic->nRecords = 1;
}

void LogicBuildRoom(DrlgRoom* room, DrlgGrid* orientations, const DrlgGrid* tiles, DrlgGrid* blocking) {
  if (!room || !room->ptDrlgLevel || !room->ptTiles) ERROR_HALT(__LINE__);
  PoolSystem* pool = DrlgRoomPool(room);
  DrlgLevel* level = room->ptDrlgLevel;
  const i32 w = room->nTileWidth, h = room->nTileHeight;
  if (w < 0 || h < 0) ERROR_HALT(__LINE__);
  RoomLogic* logic = NewLogic(room);
  const DrlgTiles* t = room->ptTiles;

  // Walls that stand for nothing drawn mark the blocking grid.
  if (blocking)
    for (i32 i = 0; i < t->nWalls; ++i) {
      const DrlgTile& wall = t->ptWalls[i];
      if ((wall.dwFlags & DRLGTILE_FLAG_4) && !(wall.dwFlags & DRLGTILE_LAYER_MASK) &&
          DrlgGridInBounds(blocking, wall.nX, wall.nY))
        DrlgGridCellOp(blocking, wall.nX, wall.nY, 0x100, GRID_OP_OR);
    }

  logic->dwFlags = LOGIC_GRIDS;
  // One more row and column than the room has tiles, so the grid includes the border shared with
  // the room to the right or below. A width of 8 gives x = 0..8.
  DrlgGridAlloc(pool, &logic->tIds, w + 1, h + 1);
  if (level->nLogicAreaCounter == 0) level->nLogicAreaCounter = 1;
  const i32 base = level->nLogicAreaCounter;

  DrlgGrid walls{};
  DrlgGridAlloc(pool, &walls, w + 1, h + 1);
  for (i32 i = 0; i < t->nWalls; ++i) {
    const DrlgTile& wall = t->ptWalls[i];
    if (LogicIsBoundaryWall(&wall) && DrlgGridInBounds(&walls, wall.nX, wall.nY))
      DrlgGridCellOp(&walls, wall.nX, wall.nY, 1, GRID_OP_SET);
  }
  // A neighbour's walls can stand on the shared border, and without them the fill would leak along
  // it.
  for (i32 n = 0; n < room->nNearby && room->ppNearby; ++n) {
    const DrlgRoom* near = room->ppNearby[n];
    if (!near || near == room || !near->ptTiles) continue;
    for (const DrlgTileGroup* g = near->ptTiles->ptGroups; g; g = g->ptNext) {
      if (g->nKind != 0) continue;
      for (const DrlgTile* wall = g->ptFirst; wall; wall = wall->ptNext) {
        if (!LogicIsBoundaryWall(wall)) continue;
        // From the neighbour's coordinates to this room's: with the neighbour at 48 and this room
        // at 40, its wall at nX = 0 lands in column 8, the extra one. Walls further in fall out of
        // bounds and are dropped.
        const i32 x = near->nTileX + wall->nX - room->nTileX, y = near->nTileY + wall->nY - room->nTileY;
        if (DrlgGridInBounds(&walls, x, y)) DrlgGridCellOp(&walls, x, y, 1, GRID_OP_SET);
      }
    }
  }

  for (i32 y = 0; y <= h; ++y)
    for (i32 x = 0; x <= w; ++x) {
      // Row by row, the first cell still open starts the next area; cells reached by an earlier
      // fill are passed over.
      if (DrlgGridGet(&logic->tIds, x, y) & LOGIC_CELL_ASSIGNED) continue;
      const i32 id = ++level->nLogicAreaCounter;
      u32 value = (static_cast<u32>(id) & LOGIC_CELL_ID) | LOGIC_CELL_ASSIGNED;
      // The starting cell alone decides the filler flag, and the fill then writes it into each
      // cell it takes.
      if (tiles && DrlgGridInBounds(tiles, x, y) && IsFillerCell(DrlgGridGet(tiles, x, y)))
        value |= LOGIC_CELL_FILLER;
      Fill(&logic->tIds, &walls, orientations, w, h, value).Run(x, y);
      // A start on a wall that takes nothing leaves the cell open: it gets
      // an area of its own so that every cell has one.
      if (!(DrlgGridGet(&logic->tIds, x, y) & LOGIC_CELL_ASSIGNED))
        DrlgGridCellOp(&logic->tIds, x, y, value, GRID_OP_SET);
    }
  DrlgGridFree(pool, &walls);

  logic->nCount = level->nLogicAreaCounter - base + 1;
  // Moves the counter past the ids just used. From base 1, three fills give ids 2, 3 and 4, nCount
  // is 4 and the counter goes to 8, so the next id handed out is 9.
  level->nLogicAreaCounter += logic->nCount;

  // Rectangles of equal id, row by row.
  DrlgGridAlloc(pool, &logic->tAreas, w + 1, h + 1);
  std::vector<RoomLogicArea> rects;
  for (i32 y = 0; y <= h; ++y)
    for (i32 x = 0; x <= w; ++x) {
      // A nonzero entry means an earlier rectangle already covers the cell.
      if (DrlgGridGet(&logic->tAreas, x, y)) continue;
      const u32 v = DrlgGridGet(&logic->tIds, x, y);
      const u32 id = IdOf(v);
      auto same = [&](i32 cx, i32 cy) {
        return IdOf(DrlgGridGet(&logic->tIds, cx, cy)) == id && DrlgGridGet(&logic->tAreas, cx, cy) == 0;
      };
      // Grows right along the first row, then down while the full width matches. If an id fills
      // four cells of one row and only the first two of the next, the result is a 4 by 1 rectangle
      // and a separate 2 by 1 one.
      i32 x1 = x + 1;
      while (x1 <= w && same(x1, y)) ++x1;
      i32 y1 = y + 1;
      for (; y1 <= h; ++y1) {
        bool whole = true;
        for (i32 cx = x; cx < x1 && whole; ++cx) whole = same(cx, y1);
        if (!whole) break;
      }
      RoomLogicArea a{};
      a.nX0 = room->nTileX + x;
      a.nY0 = room->nTileY + y;
      a.nX1 = room->nTileX + x1;
      a.nY1 = room->nTileY + y1;
      a.nFiller = (v & LOGIC_CELL_FILLER) ? 1 : 0;
      a.nId = static_cast<i32>(id);
      ClipToRoom(room, &a);
      rects.push_back(a);
      // Taken after the push, so indexes start at 1 and 0 stays free to mean not covered.
      const u32 index = static_cast<u32>(rects.size());
      for (i32 cy = y; cy < y1; ++cy)
        for (i32 cx = x; cx < x1; ++cx) DrlgGridCellOp(&logic->tAreas, cx, cy, index, GRID_OP_SET);
    }
  // The block ends with the zeroed record the list ends on; the newest
  // rectangle heads the list.
  logic->nRecords = static_cast<i32>(rects.size()) + 1;
  logic->ptBlock = static_cast<RoomLogicArea*>(
      MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(logic->nRecords) * sizeof(RoomLogicArea)));
  RoomLogicArea* head = &logic->ptBlock[rects.size()];
  for (size_t i = 0; i < rects.size(); ++i) {
    logic->ptBlock[i] = rects[i];
    logic->ptBlock[i].ptNext = head;
    head = &logic->ptBlock[i];
  }
  logic->ptAreas = head;

  // The tiles store pointers into ptBlock, so this has to follow its allocation. Later renames
  // change the records in place and the pointers stay valid.
  for (i32 i = 0; i < t->nWalls; ++i)
    LogicSetTileAreaAt(room, &t->ptWalls[i], room->nTileX + t->ptWalls[i].nX, room->nTileY + t->ptWalls[i].nY);

  // Areas that run on into a neighbour take its id.
  const DrlgRect rect = DrlgRoomGetRect(room);
  for (i32 n = 0; n < room->nNearby && room->ppNearby; ++n) {
    const DrlgRoom* other = room->ppNearby[n];
    // A neighbour without logic is skipped; when it is built later, it makes its own pass over its
    // neighbours.
    if (!other || other == room || !other->ptLogic) continue;
    const DrlgRect o = DrlgRoomGetRect(other);
    if (DrlgRectsApart(rect, o, 1)) continue;
    auto visit = [&](i32 x, i32 y) {
      if (!DrlgRectContainsInclusive(o, x, y)) return;
      // Looked up afresh at each point, because a rename at an earlier point may have changed the
      // id.
      const RoomLogicArea* mine = LogicGetAreaAt(room, x, y);
      const RoomLogicArea* theirs = LogicGetAreaAt(other, x, y);
      if (!mine || !theirs || mine->nId == 0 || theirs->nId == 0) return;
      // Filler areas join only filler areas. Ids of different levels come from separate counters,
      // so equal numbers there would mean nothing.
      if (other->ptDrlgLevel != room->ptDrlgLevel || mine->nId == theirs->nId || mine->nFiller != theirs->nFiller)
        return;
      LogicRenameArea(room, mine->nId, theirs->nId);
    };
    for (i32 x = room->nTileX; x <= room->nTileX + w; ++x) {
      visit(x, room->nTileY);
      visit(x, room->nTileY + h);
    }
    for (i32 y = room->nTileY; y <= room->nTileY + h; ++y) {
      visit(room->nTileX, y);
      visit(room->nTileX + w, y);
    }
  }
}

// Tiles that got their ptLogic from LogicSetTileAreaAt point into the block freed here, so those
// pointers must not be used afterwards.
void DrlgRoomFreeLogic(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  RoomLogic* logic = room->ptLogic;
  if (!logic) return;
  PoolSystem* pool = DrlgRoomPool(room);
  // A single-area room never allocated the grids.
  if (logic->dwFlags & LOGIC_GRIDS) {
    DrlgGridFree(pool, &logic->tIds);
    DrlgGridFree(pool, &logic->tAreas);
  }
  if (logic->ptBlock) MEM_POOL_FREE(pool, logic->ptBlock);
  MEM_POOL_FREE(pool, logic);
  room->ptLogic = nullptr;
}

// Takes tile coordinates on the same scale as nTileX and nTileY. A room without grids returns its
// one area for any position, even outside the room; with grids, a position outside them gives
// null.
RoomLogicArea* LogicGetAreaAt(const DrlgRoom* room, i32 x, i32 y) {
  const RoomLogic* logic = LogicOf(room);
  if (!(logic->dwFlags & LOGIC_GRIDS)) return logic->ptAreas;
  const i32 cx = x - room->nTileX, cy = y - room->nTileY;
  if (!DrlgGridInBounds(&logic->tAreas, cx, cy)) return nullptr;
  const u32 index = DrlgGridGet(&logic->tAreas, cx, cy);
  // With three rectangles nRecords is 4, so indexes 1 to 3 map to records 0 to 2 and the closing
  // record is never returned.
  return index >= 1 && static_cast<i32>(index) < logic->nRecords ? &logic->ptBlock[index - 1] : nullptr;
}

i32 LogicGetAreaIdAt(const DrlgRoom* room, i32 x, i32 y) {
  const RoomLogicArea* area = LogicGetAreaAt(room, x, y);
  return area ? area->nId : -1;
}

// Five game units make one tile, and the division drops the rest: 203 gives tile 40.
RoomLogicArea* LogicGetAreaAtGame(const DrlgRoom* room, i32 gameX, i32 gameY) {
  return LogicGetAreaAt(room, gameX / 5, gameY / 5);
}

i32 LogicGetAreaIdAtGame(const DrlgRoom* room, i32 gameX, i32 gameY) {
  return LogicGetAreaIdAt(room, gameX / 5, gameY / 5);
}

// In a room with grids the walk also meets the zeroed closing record, which has id 0.
RoomLogicArea* LogicGetFirstArea(const DrlgRoom* room) { return LogicOf(room)->ptAreas; }

void LogicSetTileAreaAt(const DrlgRoom* room, DrlgTile* tile, i32 x, i32 y) {
  if (!tile) ERROR_HALT(__LINE__);
  const RoomLogic* logic = LogicOf(room);
  // A single-area room leaves the tile without an area pointer.
  tile->ptLogic = (logic->dwFlags & LOGIC_GRIDS) ? LogicGetAreaAt(room, x, y) : nullptr;
}

// Renames the records, then passes the change on to neighbours of the same level. The records
// change before the recursion, so a room reached again no longer has oldId and stops there; equal
// ids would never reach that end, hence the early return. The tIds grid keeps the ids of the fill,
// so current ids must be read from the records.
void LogicRenameArea(DrlgRoom* room, i32 oldId, i32 newId) {
  if (!room || !room->ptLogic || (room->ptLogic->dwFlags & LOGIC_SINGLE) || oldId == newId) return;
  bool changed = false;
  for (RoomLogicArea* a = room->ptLogic->ptAreas; a; a = a->ptNext)
    if (a->nId == oldId) {
      a->nId = newId;
      changed = true;
    }
  if (!changed) return;
  for (i32 n = 0; n < room->nNearby && room->ppNearby; ++n) {
    DrlgRoom* other = room->ppNearby[n];
    if (other && other != room && other->ptDrlgLevel == room->ptDrlgLevel) LogicRenameArea(other, oldId, newId);
  }
}
