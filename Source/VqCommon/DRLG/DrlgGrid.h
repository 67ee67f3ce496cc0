// Rectangular grids of 32-bit cells with a row-start table, and the bitwise
// cell operations the level builders apply to them. Cell reads and writes do
// not check bounds: callers keep coordinates inside.
#pragma once

#include <atomic>

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct DrlgRect;
struct DrlgRoomExit;

enum DrlgGridOp : i32 {
  GRID_OP_OR = 0,
  GRID_OP_AND = 1,
  GRID_OP_XOR = 2,
  GRID_OP_SET = 3,
  GRID_OP_SET_IF_ZERO = 4,
  GRID_OP_CLEAR = 5,
};

struct DrlgGrid {
  u32* pCells;     // cell (x, y) is pCells[pRowStart[y] + x]
  u32* pRowStart;
  i32 nWidth;
  i32 nHeight;
  u32 bExternal;   // 1: a view; the cells belong to someone else
  u32 bOnBuffers;  // 1: rows (and cells) lie in the caller's buffers; never freed
};

// A ring of vertices around a level's rectangle (or a null-ended chain).
struct DrlgVertex {
  i32 nX;
  i32 nY;
  u8 bTag;
  u32 dwFlags;     // 1 starts a shared stretch, 2 its neighbour is a preset level
  DrlgVertex* ptNext;
};

void DrlgGridAlloc(PoolSystem* pool, DrlgGrid* grid, i32 width, i32 height);
void DrlgGridInitOnBuffers(DrlgGrid* grid, i32 width, i32 height, u32* cells, u32* rows);
void DrlgGridInitView(PoolSystem* pool, DrlgGrid* grid, u32* base, const DrlgRect& rect, i32 stride);
void DrlgGridInitViewOnBuffer(DrlgGrid* grid, u32* base, const DrlgRect& rect, i32 stride, u32* rows);
void DrlgGridFree(PoolSystem* pool, DrlgGrid* grid);
void DrlgGridClear(DrlgGrid* grid);
u32 DrlgGridIsAllocated(const DrlgGrid* grid);
u32 DrlgGridInBounds(const DrlgGrid* grid, i32 x, i32 y);
u32* DrlgGridCellAddr(const DrlgGrid* grid, i32 x, i32 y);
u32 DrlgGridGet(const DrlgGrid* grid, i32 x, i32 y);
void DrlgGridCellOp(DrlgGrid* grid, i32 x, i32 y, u32 value, DrlgGridOp op);
void DrlgGridCheckCell(const DrlgGrid* grid, i32 x, i32 y);  // halts on a cell outside the grid
void DrlgGridBadOp();                                         // halts: no such operation
void DrlgGridFillOp(DrlgGrid* grid, u32 value, DrlgGridOp op);
void DrlgGridBorderOp(DrlgGrid* grid, u32 value, DrlgGridOp op);
void DrlgGridSegmentOp(DrlgGrid* grid, const DrlgVertex* vertex, u32 value, DrlgGridOp op, u32 includeEnd);
void DrlgGridMarkChain(DrlgGrid* grid, const DrlgVertex* first, u32 value);
void DrlgGridDrawThickLine(DrlgGrid* grid, const DrlgVertex* vertex, const DrlgRect& clip, u32 value, DrlgGridOp op,
                           i32 width);

DrlgVertex* DrlgVertexAlloc(PoolSystem* pool, u8 tag);
void DrlgVerBuildOutline(PoolSystem* pool, DrlgVertex** head, const DrlgRect& rect, u8 tag, DrlgRoomExit* exits);
void DrlgVerFreeRing(PoolSystem* pool, DrlgVertex** head);
void DrlgVerEdgeDirection(const DrlgVertex* vertex, i32* dx, i32* dy);

// The builders touch cells in their innermost loops, so the cell reads and
// writes are inline; debug and sanitizer builds check every coordinate.
inline u32* DrlgGridCellAddr(const DrlgGrid* grid, i32 x, i32 y) {
#if !defined(NDEBUG) || defined(VQ_SANITIZED)
  DrlgGridCheckCell(grid, x, y);
#endif
  return &grid->pCells[grid->pRowStart[y] + static_cast<u32>(x)];
}

// Views may open a preset map that games on other threads share: their reads
// are relaxed atomic loads and their ORs relaxed fetch-ors (each OR sets bits
// that every build sets alike, so no order is needed).
inline u32 DrlgGridGet(const DrlgGrid* grid, i32 x, i32 y) {
  return std::atomic_ref<u32>(*DrlgGridCellAddr(grid, x, y)).load(std::memory_order_relaxed);
}

inline void DrlgGridCellOp(DrlgGrid* grid, i32 x, i32 y, u32 value, DrlgGridOp op) {
  u32* cell = DrlgGridCellAddr(grid, x, y);
  if (grid->bExternal && op == GRID_OP_OR) {
    std::atomic_ref<u32>(*cell).fetch_or(value, std::memory_order_relaxed);
    return;
  }
  switch (op) {
    case GRID_OP_OR: *cell |= value; break;
    case GRID_OP_AND: *cell &= value; break;
    case GRID_OP_XOR: *cell ^= value; break;
    case GRID_OP_SET: *cell = value; break;
    case GRID_OP_SET_IF_ZERO:
      if (*cell == 0) *cell = value;
      break;
    case GRID_OP_CLEAR: *cell &= ~value; break;
    default: DrlgGridBadOp();
  }
}
