// Minimal stand-ins for functions other branches build, so that the room
// tiles build and test on their own.
#include "VqCommon/DRLG/DrlgGrid.h"

// seam: built by maps
u32* DrlgGridCellAddr(const DrlgGrid* grid, i32 x, i32 y) { return &grid->pCells[grid->pRowStart[y] + x]; }

// seam: built by maps
u32 DrlgGridGet(const DrlgGrid* grid, i32 x, i32 y) { return *DrlgGridCellAddr(grid, x, y); }
