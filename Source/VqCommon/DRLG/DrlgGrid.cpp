/*
 * Sets up row-indexed grids in three ways (own pool block, caller's buffers, or a window onto
 * another map's cells) and applies bitwise operations to whole grids, borders, vertex segments and
 * thick lines. The init functions fill in the row-start table and the two ownership flags, and
 * later calls depend on those: bExternal makes ORs atomic, bOnBuffers tells whether the rows came
 * from the pool. The drawing functions go through the inline cell accessors of the header, so a
 * grid must be initialised before any of them runs. Pool grids end in DrlgGridFree, buffer grids
 * in DrlgGridClear.
 */
#include "VqCommon/DRLG/DrlgGrid.h"

#include <atomic>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/DrlgRoom.h"

namespace {

inline i32 Sign(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
inline i32 Abs(i32 v) { return v < 0 ? -v : v; }

}  // namespace

void DrlgGridAlloc(PoolSystem* pool, DrlgGrid* grid, i32 width, i32 height) {
  if (!grid || width < 0 || height < 0) ERROR_HALT(__LINE__);
  // One block holds the row starts and then the cells, hence width + 1 words per row: a 3 by 2
  // grid takes 8 words, 2 row starts (0 and 3) followed by 6 cells.
  const std::size_t words = static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height);
  if (words * sizeof(u32) > 0x7FFFFFF0u) ERROR_HALT(__LINE__);
  // An empty grid still gets one word, so its pointers are non-null and DrlgGridIsAllocated
  // reports 1.
  u32* block = static_cast<u32*>(MEM_POOL_ALLOC(pool, static_cast<u32>((words ? words : 1) * sizeof(u32))));
  std::memset(block, 0, (words ? words : 1) * sizeof(u32));
  grid->pRowStart = block;
  grid->pCells = block + height;
  for (i32 y = 0; y < height; ++y) grid->pRowStart[y] = static_cast<u32>(y * width);
  grid->nWidth = width;
  grid->nHeight = height;
  grid->bExternal = 0;
  grid->bOnBuffers = 0;
}

void DrlgGridInitOnBuffers(DrlgGrid* grid, i32 width, i32 height, u32* cells, u32* rows) {
  if (!grid || !cells || !rows || width < 0 || height < 0) ERROR_HALT(__LINE__);
  std::memset(cells, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(u32));
  for (i32 y = 0; y < height; ++y) rows[y] = static_cast<u32>(y * width);
  grid->pCells = cells;
  grid->pRowStart = rows;
  grid->nWidth = width;
  grid->nHeight = height;
  grid->bExternal = 0;
  grid->bOnBuffers = 1;
}

void DrlgGridInitView(PoolSystem* pool, DrlgGrid* grid, u32* base, const DrlgRect& rect, i32 stride) {
  if (!grid || !base || rect.nWidth < 0 || rect.nHeight < 0) ERROR_HALT(__LINE__);
  const u32 rows = static_cast<u32>(rect.nHeight > 0 ? rect.nHeight : 1);
  // A view takes just its row table from the pool, at least one entry; the cells stay with the
  // owner of base and are not cleared.
  grid->pRowStart = static_cast<u32*>(MEM_POOL_ALLOC(pool, rows * sizeof(u32)));
  for (i32 y = 0; y < rect.nHeight; ++y) grid->pRowStart[y] = static_cast<u32>(y * stride);
  // pCells points at the view's top-left cell and the row starts step by the stride of the whole
  // map. With rect x 2, y 1 and stride 10, pCells is base + 12, and view cell (1, 1) is base[12 +
  // 10 + 1], map cell (3, 2).
  grid->pCells = base + (static_cast<std::ptrdiff_t>(rect.nY) * stride + rect.nX);
  grid->nWidth = rect.nWidth;
  grid->nHeight = rect.nHeight;
  grid->bExternal = 1;
  grid->bOnBuffers = 0;
}

void DrlgGridInitViewOnBuffer(DrlgGrid* grid, u32* base, const DrlgRect& rect, i32 stride, u32* rows) {
  if (!grid || !base || !rows || rect.nWidth < 0 || rect.nHeight < 0) ERROR_HALT(__LINE__);
  for (i32 y = 0; y < rect.nHeight; ++y) rows[y] = static_cast<u32>(y * stride);
  grid->pRowStart = rows;
  grid->pCells = base + (static_cast<std::ptrdiff_t>(rect.nY) * stride + rect.nX);
  grid->nWidth = rect.nWidth;
  grid->nHeight = rect.nHeight;
  grid->bExternal = 1;
  grid->bOnBuffers = 1;
}

void DrlgGridFree(PoolSystem* pool, DrlgGrid* grid) {
  if (!grid) return;
#if !defined(NDEBUG) || defined(VQ_SANITIZED)
  // Rows in the caller's buffers were never the pool's: DrlgGridClear them.
  if (grid->bOnBuffers && grid->pRowStart) ERROR_HALT(__LINE__);
#endif
  // pRowStart is the start of the pool block in both pool cases: for an own grid this frees the
  // cells too, for a view the row table alone.
  if (grid->pRowStart) MEM_POOL_FREE(pool, grid->pRowStart);
  grid->pCells = nullptr;
  grid->pRowStart = nullptr;
}

// Forgets the pointers without freeing anything. On a pool grid this would lose the block, so it
// is meant for grids on the caller's buffers.
void DrlgGridClear(DrlgGrid* grid) {
  if (!grid) return;
  grid->pCells = nullptr;
  grid->pRowStart = nullptr;
  grid->bOnBuffers = 0;
}

u32 DrlgGridIsAllocated(const DrlgGrid* grid) { return grid && grid->pCells ? 1 : 0; }

u32 DrlgGridInBounds(const DrlgGrid* grid, i32 x, i32 y) {
  return x >= 0 && y >= 0 && x < grid->nWidth && y < grid->nHeight ? 1 : 0;
}

void DrlgGridCheckCell(const DrlgGrid* grid, i32 x, i32 y) {
  // Also halts on a grid that was never initialised or was already freed or cleared, since both
  // leave null pointers.
  if (!grid || !grid->pCells || !grid->pRowStart || x < 0 || y < 0 || x >= grid->nWidth || y >= grid->nHeight)
    ERROR_HALT(__LINE__);
}

void DrlgGridBadOp() { ERROR_HALT(__LINE__); }

namespace {

// Every cell of the grid, row by row, through f.
template <typename F>
inline void EachCell(DrlgGrid* grid, F f) {
  // Without this, a grid of zero width with rows would ask for the address of cell (0, y), which
  // checked builds halt on.
  if (grid->nWidth <= 0) return;
  for (i32 y = 0; y < grid->nHeight; ++y) {
    u32* row = DrlgGridCellAddr(grid, 0, y);
    for (i32 x = 0; x < grid->nWidth; ++x) f(row[x]);
  }
}

}  // namespace

void DrlgGridFillOp(DrlgGrid* grid, u32 value, DrlgGridOp op) {
  // The operation chosen once per grid, not per cell; a view's ORs stay atomic.
  if (grid->bExternal && op == GRID_OP_OR) {
    EachCell(grid, [value](u32& c) { std::atomic_ref<u32>(c).fetch_or(value, std::memory_order_relaxed); });
    return;
  }
  switch (op) {
    case GRID_OP_OR: EachCell(grid, [value](u32& c) { c |= value; }); break;
    case GRID_OP_AND: EachCell(grid, [value](u32& c) { c &= value; }); break;
    case GRID_OP_XOR: EachCell(grid, [value](u32& c) { c ^= value; }); break;
    case GRID_OP_SET: EachCell(grid, [value](u32& c) { c = value; }); break;
    case GRID_OP_SET_IF_ZERO:
      EachCell(grid, [value](u32& c) {
        if (c == 0) c = value;
      });
      break;
    case GRID_OP_CLEAR: EachCell(grid, [value](u32& c) { c &= ~value; }); break;
    default:
      // An unknown operation halts just when there is a cell to apply it to, as the per-cell path
      // would.
      if (grid->nWidth > 0 && grid->nHeight > 0) DrlgGridBadOp();
  }
}

void DrlgGridBorderOp(DrlgGrid* grid, u32 value, DrlgGridOp op) {
  const i32 w = grid->nWidth;
  const i32 h = grid->nHeight;
  if (w <= 0 || h <= 0) return;
  // Each ring cell once, so XOR and SET_IF_ZERO act as on any other cell.
  for (i32 x = 0; x < w; ++x) {
    DrlgGridCellOp(grid, x, 0, value, op);
    if (h > 1) DrlgGridCellOp(grid, x, h - 1, value, op);
  }
  // The corners were done by the rows above, so the columns run from 1 to h - 2.
  for (i32 y = 1; y < h - 1; ++y) {
    DrlgGridCellOp(grid, 0, y, value, op);
    if (w > 1) DrlgGridCellOp(grid, w - 1, y, value, op);
  }
}

// Applies the operation along the straight run from a vertex to its successor. The segment must be
// horizontal or vertical, because the inner cells follow one axis only. Leaving includeEnd at 0
// while walking a ring keeps a shared corner from being hit twice, which matters for XOR.
void DrlgGridSegmentOp(DrlgGrid* grid, const DrlgVertex* vertex, u32 value, DrlgGridOp op, u32 includeEnd) {
  if (!vertex || !vertex->ptNext) ERROR_HALT(__LINE__);
  const DrlgVertex* end = vertex->ptNext;
  const i32 x0 = vertex->nX, y0 = vertex->nY, x1 = end->nX, y1 = end->nY;
  if (x0 == x1 && y0 == y1) {
    DrlgGridCellOp(grid, x0, y0, value, op);
    return;
  }
  if (x0 == x1) {
    const i32 lo = y0 < y1 ? y0 : y1, hi = y0 < y1 ? y1 : y0;
    // Inner cells exclude both ends, whichever way the segment points: from y 5 to y 2 this covers
    // 3 and 4.
    for (i32 y = lo + 1; y < hi; ++y) DrlgGridCellOp(grid, x0, y, value, op);
  } else {
    const i32 lo = x0 < x1 ? x0 : x1, hi = x0 < x1 ? x1 : x0;
    for (i32 x = lo + 1; x < hi; ++x) DrlgGridCellOp(grid, x, y0, value, op);
  }
  DrlgGridCellOp(grid, x0, y0, value, op);
  if (includeEnd) DrlgGridCellOp(grid, x1, y1, value, op);
}

void DrlgGridMarkChain(DrlgGrid* grid, const DrlgVertex* first, u32 value) {
  for (const DrlgVertex* v = first; v; v = v->ptNext) {
    // Vertices outside the grid are skipped, so a chain may run past its edges.
    if (DrlgGridInBounds(grid, v->nX, v->nY)) DrlgGridCellOp(grid, v->nX, v->nY, value, GRID_OP_OR);
    if (v->ptNext == first) break;  // a ring: once round
  }
}

void DrlgGridDrawThickLine(DrlgGrid* grid, const DrlgVertex* vertex, const DrlgRect& clip, u32 value, DrlgGridOp op,
                           i32 width) {
  if (!vertex || !vertex->ptNext) ERROR_HALT(__LINE__);
  i32 x = vertex->nX, y = vertex->nY;
  const i32 x1 = vertex->ptNext->nX, y1 = vertex->ptNext->nY;
  const i32 sx = Sign(x1 - x), sy = Sign(y1 - y);
  const i32 adx = Abs(x1 - x), ady = Abs(y1 - y);
  // Line points are in the coordinates of clip; its top-left corner maps to grid cell (0, 0). The
  // grid must be at least as large as clip, since the test is against clip alone.
  auto stamp = [&](i32 px, i32 py) {
    if (px >= clip.nX && px < clip.nX + clip.nWidth && py >= clip.nY && py < clip.nY + clip.nHeight)
      DrlgGridCellOp(grid, px - clip.nX, py - clip.nY, value, op);
  };
  const bool xMajor = adx >= ady;
  auto stampAll = [&]() {
    // Thickness grows towards positive y on a mostly horizontal line and positive x otherwise. As
    // the major axis moves on every step, no cell is stamped twice, so XOR works here too.
    for (i32 k = 0; k < width; ++k) xMajor ? stamp(x, y + k) : stamp(x + k, y);
  };
  i32 err = 0;
  stampAll();
  if (xMajor) {
    for (i32 i = 0; i < adx; ++i) {
      x += sx;
      err += ady;
      // The minor axis moves once the error exceeds the major length; equality waits. From (0, 0)
      // towards (4, 2), x runs 1 to 4 while y is 0, 0, 1, 1.
      if (err > adx) {
        y += sy;
        err -= adx;
      }
      stampAll();
    }
  } else {
    for (i32 i = 0; i < ady; ++i) {
      y += sy;
      err += adx;
      if (err > ady) {
        x += sx;
        err -= ady;
      }
      stampAll();
    }
  }
}
