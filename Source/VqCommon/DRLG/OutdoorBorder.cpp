// The border of an outdoor level: the stretches shared with neighbouring
// levels marked in the grids, border presets laid along the rest of the
// outline with corners and openings, the alternate style of first-act
// stretches, and the corner areas outside the walkable part blocked.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

constexpr i32 kBorderRows = 12;
constexpr i32 kBorderClasses = 6;
// Rows 0..3 straight pieces by edge index, 4..11 corners; columns by class.
constexpr i32 kBorderDefs[kBorderRows][kBorderClasses] = {
    {0, 4, 364, 799, 881, 957},   {16, 5, 365, 800, 882, 958},  {17, 6, 366, 801, 883, 959},
    {0, 7, 367, 802, 884, 960},   {18, 8, 368, 803, 885, 961},  {19, 9, 369, 804, 886, 962},
    {22, 10, 370, 805, 887, 963}, {0, 11, 371, 806, 888, 964},  {0, 12, 372, 807, 889, 965},
    {23, 13, 373, 808, 890, 966}, {0, 14, 374, 809, 891, 967},  {0, 15, 375, 810, 892, 968},
};

// Border row + 1 (-1 none) by the outgoing edge's code (rows) and the
// incoming edge's code (columns), both -4..4.
constexpr i32 kCorners[9][9] = {
    {1, 9, 9, -1, -1, 1, 8, -1, -1},     {12, -1, -1, -1, -1, 12, 4, -1, -1}, {5, 2, 2, 10, -1, -1, -1, -1, 10},
    {1, 9, 9, -1, -1, -1, -1, -1, -1},   {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, 11, 11, 3},
    {12, -1, -1, -1, -1, 12, 4, 4, 7},   {-1, -1, 2, 10, -1, -1, -1, -1, 10},  {-1, -1, 6, 3, -1, -1, 11, 11, 3},
};

// The first act's openings: two presets side by side, by k = dx + 2 dy + 2.
struct Opening {
  // With one of dx and dy at zero, up gives k = 0, left 1, right 3 and down 4; 2 would mean no
  // direction.
  i32 k, first, second;
};
constexpr Opening kOpenings[] = {{0, 373, 372}, {1, 372, 375}, {3, 373, 374}, {4, 374, 375}};

DrlgOutdoorInfo* InfoOf(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

// The cell pointer is tested first because the grids may not have been allocated yet.
bool In(const DrlgGrid* grid, i32 x, i32 y) { return grid->pCells && DrlgGridInBounds(grid, x, y); }

void OrCell(DrlgGrid* grid, i32 x, i32 y, u32 value) {
  if (In(grid, x, y)) DrlgGridCellOp(grid, x, y, value, GRID_OP_OR);
}

// The steps lo..hi that keep a coordinate start + step * d inside [0, size):
// an outline from odd exits may run far past the grid.
void ClipSteps(i32 start, i32 d, i32 size, i64* lo, i64* hi) {
  // A coordinate that does not move is inside for all steps or for none; hi = lo - 1 makes the
  // range empty.
  if (d == 0) {
    if (start < 0 || start >= size) *hi = *lo - 1;
    return;
  }
  // Solves 0 <= start + step * d <= size - 1 for step; d is 1 or -1, so multiplying by it equals
  // dividing. With start 12, d -1 and size 10, a = 12 and b = 3, so steps 3..12 remain, which are
  // coordinates 9 down to 0. The 64-bit maths keeps far-off vertices from overflowing.
  const i64 a = (0 - static_cast<i64>(start)) * d, b = (static_cast<i64>(size) - 1 - start) * d;
  *lo = std::max(*lo, std::min(a, b));
  *hi = std::min(*hi, std::max(a, b));
}

// DrlgGridSegmentOp for OR, leaving out what lies off the grid.
void OrSegment(DrlgGrid* grid, const DrlgVertex* v, u32 value) {
  const DrlgVertex* end = v->ptNext;
  const i32 x0 = v->nX, y0 = v->nY, x1 = end->nX, y1 = end->nY;
  if (x0 == x1 && y0 == y1) return OrCell(grid, x0, y0, value);
  const bool vertical = x0 == x1;
  // Sorting the ends makes the result independent of the way the edge runs.
  const i32 from = vertical ? std::min(y0, y1) : std::min(x0, x1), to = vertical ? std::max(y0, y1) : std::max(x0, x1);
  i64 lo = 1, hi = static_cast<i64>(to) - from - 1;
  ClipSteps(from, 1, vertical ? grid->nHeight : grid->nWidth, &lo, &hi);
  // Step 0 on the fixed axis empties the range when the whole line lies off the grid.
  ClipSteps(vertical ? x0 : y0, 0, vertical ? grid->nWidth : grid->nHeight, &lo, &hi);
  for (i64 k = lo; k <= hi; ++k)
    vertical ? OrCell(grid, x0, static_cast<i32>(from + k), value) : OrCell(grid, static_cast<i32>(from + k), y0, value);
  // The loop covers the cells between the ends; each end is tested against the grid by itself.
  OrCell(grid, x0, y0, value);
  OrCell(grid, x1, y1, value);
}

// The order left, up, right, down matches rows 0..3 of kBorderDefs. For -1, OutdoorBorderDef
// answers 0, so no piece is laid.
i32 EdgeIndex(i32 dx, i32 dy) {
  if (dx == -1 && dy == 0) return 0;
  if (dx == 0 && dy == -1) return 1;
  if (dx == 1 && dy == 0) return 2;
  if (dx == 0 && dy == 1) return 3;
  return -1;
}

i32 EdgeCode(const DrlgVertex* v) {
  i32 dx = 0, dy = 0;
  DrlgVerEdgeDirection(v, &dx, &dy);
  // Folds direction and flag 2 into one number: plain edges give 4 or 2 with a sign, flagged ones
  // 3 or 1. Going right is 4, or 3 with the flag; going up is -2, or -1. 0 is left for an edge
  // without direction.
  return (v->dwFlags & 2) ? 3 * dx + dy : 4 * dx + 2 * dy;
}

// Walks the whole ring, and halts on a chain that ends, because the loops over the outline stop
// when they come back to the head.
i32 RingLength(const DrlgVertex* head) {
  i32 n = 0;
  const DrlgVertex* v = head;
  do {
    ++n;
    v = v->ptNext;
  } while (v && v != head);
  if (!v) ERROR_HALT(__LINE__);
  return n;
}

}  // namespace

i32 OutdoorBorderClass(const DrlgLevel* level, u8 tag) {
  if (!level) return -1;
  switch (level->nLevelType) {
    // The tag matters for this type alone: tagged stretches use column 0, the others column 1.
    case 2: return tag ? 0 : 1;
    case 16: return 2;
    case 27: return 3;
    case 31: return level->eLevelId == 117 ? 5 : 4;
    default: return -1;
  }
}

i32 OutdoorBorderDef(i32 row, i32 cls) {
  // Out of range gives 0, so the -1 of OutdoorBorderClass can be passed straight in.
  if (row < 0 || row >= kBorderRows || cls < 0 || cls >= kBorderClasses) return 0;
  return kBorderDefs[row][cls];
}

i32 OutdoorCornerEntry(i32 outCode, i32 inCode) {
  if (outCode < -4 || outCode > 4 || inCode < -4 || inCode > 4) return -1;
  // Adding 4 turns codes into indexes. Leaving right (4) after arriving upward (-2) reads
  // kCorners[8][2] = 6, which is border row 5: def 9 in class 1, 19 in class 0.
  return kCorners[outCode + 4][inCode + 4];
}

u32 OutdoorGetExitSlotBit(DrlgLevel* level, const DrlgLevel* exitLevel) {
  if (!level || !exitLevel) return 0;
  const i32* exits = DrlgLevelGetExitLevelIds(level);
  // The first matching slot wins; slot 2 gives 0x40, and a level that is not listed gives 0.
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (exits[s] == exitLevel->eLevelId) return 0x10u << s;
  return 0;
}

u32 OutdoorExitBitForCell(DrlgLevel* level, const DrlgVertex* vertex) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  if (!vertex) ERROR_HALT(__LINE__);
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight, x = vertex->nX, y = vertex->nY;
  i32 side = -1;
  // Each corner cell goes to one side, the next one clockwise: top left counts as top, top right
  // as right, bottom right as bottom, bottom left as left.
  if (x == 0)
    side = y == 0 ? 1 : 0;
  else if (y == 0)
    side = x == w - 1 ? 2 : 1;
  else if (x == w - 1)
    side = y == h - 1 ? 3 : 2;
  else if (y == h - 1)
    side = 3;
  if (side < 0) return 0;
  // Tile offsets to a point 4 tiles outside the cell on that side. With the level at tile 1000, a
  // cell in column 0 probes x = 996, which lies in the neighbour that touches it.
  static constexpr i32 kProbe[4][2] = {{-4, 4}, {4, -4}, {12, 4}, {4, 12}};
  const i32 px = level->nTileX + OUTDOOR_CELL_TILES * x + kProbe[side][0];
  const i32 py = level->nTileY + OUTDOOR_CELL_TILES * y + kProbe[side][1];
  for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
    if (e->nDirection != side || !e->ptOther || !DrlgRectContains(DrlgExitGetOtherRect(e), px, py)) continue;
    // Must come before the cast below: ptOther is treated as a level once the room kind is ruled
    // out.
    if (e->nKind == DRLGEXIT_ROOM) return 0;
    return OutdoorGetExitSlotBit(level, static_cast<const DrlgLevel*>(e->ptOther));
  }
  return 0;
}

void OutdoorMarkExits(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  DrlgVertex* head = info->ptOutline;
  if (!head) return;
  DrlgVertex* v = head;
  do {
    // Flag 1 marks an edge shared with a neighbour. Its exit bit is looked up at the start vertex
    // and applied to the whole edge, both ends included, so a corner cell can collect bits from
    // two edges.
    if (v->dwFlags & 1) {
      OrSegment(&info->tRoomFlagGrid, v, OutdoorExitBitForCell(level, v));
      OrSegment(&info->tCellFlagGrid, v, v->bTag ? OUTDOOR_CELL_EDGE | OUTDOOR_CELL_ALTEDGE : OUTDOOR_CELL_EDGE);
    }
    v = v->ptNext;
  } while (v != head);
}

// Walks the outline edge by edge: straight pieces first, then an opening if the edge is shared,
// then the corner at its far end. The order matters because each step overwrites part of what the
// one before laid. Tags must be set beforehand, since they choose the border class.
void OutdoorPlaceBorderPresets(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  DrlgVertex* head = info->ptOutline;
  if (!head || OutdoorBorderClass(level, 0) < 0) return;
  const i32 act = DungeonGetActFromLevelId(level->eLevelId);
  DrlgVertex* cur = head;
  DrlgVertex* nxt = cur->ptNext;
  for (i32 left = RingLength(head); left > 0; --left) {
    i32 dx = 0, dy = 0;
    DrlgVerEdgeDirection(cur, &dx, &dy);
    const i64 len = dx != 0 ? std::llabs(static_cast<i64>(cur->nX) - nxt->nX) : std::llabs(static_cast<i64>(cur->nY) - nxt->nY);
    u8 tag = cur->bTag;
    u32 mark = tag ? OUTDOOR_CELL_EDGE | OUTDOOR_CELL_ALTEDGE : OUTDOOR_CELL_EDGE;
    i32 cls = OutdoorBorderClass(level, tag);
    const i32 edgeDef = OutdoorBorderDef(EdgeIndex(dx, dy), cls);
    // An edge with flag 2 stays open, without pieces or edge marks, but still takes part in
    // choosing the corners at its ends.
    if (!(cur->dwFlags & 2)) {
      // Only the steps that land on the grid place anything.
      i64 lo = 1, hi = len;
      ClipSteps(cur->nX, dx, info->tRect.nWidth, &lo, &hi);
      ClipSteps(cur->nY, dy, info->tRect.nHeight, &lo, &hi);
      for (i64 step = lo; step <= hi; ++step) {
        const i32 x = static_cast<i32>(cur->nX + dx * step), y = static_cast<i32>(cur->nY + dy * step);
        // Some table entries are 0, such as left in class 0; those cells get the edge mark without
        // a preset.
        if (edgeDef) OutdoorPlacePreset(level, x, y, edgeDef, -1, 0);
        OrCell(&info->tCellFlagGrid, x, y, mark);
      }
    }
    if ((cur->dwFlags & 1) && !(cur->dwFlags & 2)) {
      // Halfway from the smaller coordinate, so both directions find the same cell: from 2 to 9 it
      // is 2 + 7 / 2 = 5.
      const i32 mx = static_cast<i32>((cur->nX < nxt->nX ? cur->nX : nxt->nX) + len * std::abs(dx) / 2);
      const i32 my = static_cast<i32>((cur->nY < nxt->nY ? cur->nY : nxt->nY) + len * std::abs(dy) / 2);
      if (act == 0 || act == 3 || act == 4) {
        // A gate flag and a file in one value: 0x30400 is file 3, 0x40400 file 4.
        const u32 gate = act != 3 && level->eLevelId == 17 ? 0x40400u : 0x30400u;
        if (In(&info->tCellFlagGrid, mx, my)) {
          // The piece just laid left its own file here, and OR alone would mix the two: 4 and 3
          // would make 7.
          DrlgGridCellOp(&info->tCellFlagGrid, mx, my, OUTDOOR_CELL_FILE, GRID_OP_CLEAR);
          DrlgGridCellOp(&info->tCellFlagGrid, mx, my, gate, GRID_OP_OR);
        }
      } else if (act == 1) {
        const i32 k = dx + 2 * dy + 2;
        for (const Opening& o : kOpenings)
          if (o.k == k) {
            OutdoorPlacePreset(level, mx, my, o.first, -1, 0);
            // The absolute values put the second preset to the right of or below the first,
            // whichever way the edge runs.
            OutdoorPlacePreset(level, mx + std::abs(dx), my + std::abs(dy), o.second, -1, 0);
          }
      }
    }
    // A corner counts as alternate if either of its edges is tagged.
    if (tag == 0) tag = nxt->bTag;
    if (tag) mark |= OUTDOOR_CELL_ALTEDGE;
    cls = OutdoorBorderClass(level, tag);
    const i32 entry = OutdoorCornerEntry(EdgeCode(nxt), EdgeCode(cur));
    if (entry >= 1) {
      i32 def = OutdoorBorderDef(entry - 1, cls);
      // Def 19 comes from class 0 alone, so at least one edge is tagged: both tagged keeps 19,
      // just the incoming one gives 20, otherwise 21.
      if (def == 19) def = cur->bTag == 1 ? (nxt->bTag == 1 ? 19 : 20) : 21;
      if (def != 0) {
        // Replaces the straight piece that the last step put on this cell.
        OutdoorPlacePreset(level, nxt->nX, nxt->nY, def, -1, 0);
        OrCell(&info->tCellFlagGrid, nxt->nX, nxt->nY, mark);
      }
    }
    cur = nxt;
    nxt = nxt->ptNext;
    if (cur == head) break;
  }
  // Must come after the loop, since the edge marks are what stop the fill.
  OutdoorBlockDeadCorners(level);
}

// Fills inward from each grid corner up to the edge cells, so land outside the outline gets no
// plain rooms. A corner that is itself an edge cell blocks nothing.
void OutdoorBlockDeadCorners(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  DrlgGrid* g = &info->tCellFlagGrid;
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight;
  if (!g->pCells || w < 1 || h < 1) return;
  // Each row is a start cell and the x and y steps that lead inward from it.
  const i32 corners[4][4] = {{0, 0, 1, 1}, {w - 1, 0, -1, 1}, {0, h - 1, 1, -1}, {w - 1, h - 1, -1, -1}};
  auto edge = [&](i32 x, i32 y) { return (DrlgGridGet(g, x, y) & OUTDOOR_CELL_EDGE) != 0; };
  for (const auto& c : corners) {
    // Rows and columns end at the grid's edge even where no edge cell stops them.
    for (i32 y = c[1]; y >= 0 && y < h && !edge(c[0], y); y += c[3])
      for (i32 x = c[0]; x >= 0 && x < w && !edge(x, y); x += c[2])
        DrlgGridCellOp(g, x, y, OUTDOOR_CELL_BLOCKED, GRID_OP_OR);
  }
}

// Tags stretches of unshared edges that run up and right with a clockwise turn. It has to run
// before OutdoorMarkExits and OutdoorPlaceBorderPresets, which both read the tags.
void OutdoorTagAltBorder(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  DrlgVertex* head = info->ptOutline;
  if (!head) return;
  DrlgVertex* prev = head;
  while (prev->ptNext != head) prev = prev->ptNext;
  DrlgVertex* cur = head;
  bool finished = false;
  // The walk normally ends back at the head; the guard caps it at two rounds and a little more.
  for (i32 guard = 2 * RingLength(head) + 2; guard > 0; --guard) {
    const DrlgVertex* next = cur->ptNext;
    // A stretch starts where the outline turns from up to right or from left to up, with neither
    // edge shared.
    const bool starts = !(cur->dwFlags & 1) && !(prev->dwFlags & 1) &&
                        ((cur->nX < next->nX && prev->nY > cur->nY) || (cur->nY > next->nY && prev->nX > cur->nX));
    if (starts) {
      DrlgVertex* start = cur;
      DrlgVertex* end = nullptr;
      for (i32 run = RingLength(head); run > 0; --run) {
        // Once a run has crossed the head, the starts beyond it have been tried, so the outer walk
        // can stop.
        if (cur == head) finished = true;
        DrlgVertex* nx = cur->ptNext;
        // Going down or left, or touching a shared edge, ends the run.
        if (nx->nY > cur->nY || nx->nX < cur->nX || (cur->dwFlags & 1) || (nx->dwFlags & 1)) break;
        // Remembers the latest edge followed by a turn from right to down or from up to right. For
        // up, right, down, end moves from the up edge to the right edge, and those two are tagged.
        if (cur->nX < nx->nX && nx->nY < nx->ptNext->nY && !(nx->dwFlags & 1))
          end = cur;
        else if (cur->nY > nx->nY && nx->nX < nx->ptNext->nX && !(nx->dwFlags & 1))
          end = cur;
        cur = nx;
        if (cur == start) break;
      }
      // A run without such a turn leaves end null and the tags untouched.
      if (end) {
        for (DrlgVertex* v = start;; v = v->ptNext) {
          v->bTag = 1;
          if (v == end) break;
        }
        info->dwFlags |= OUTDOOR_ALT_BORDER;
      }
    }
    // Resumes from where the run stopped, not from its start, so a stretch is not examined twice.
    prev = cur;
    cur = cur->ptNext;
    if (finished || cur == head) break;
  }
}
