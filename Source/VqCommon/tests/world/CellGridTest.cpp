// Cell grids (own blocks, caller buffers, views into larger arrays), their
// cell operations and line drawing, and the level outlines built from exits.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"

namespace {

// Tests cell grids by running one operation on a small grid and comparing the cells, or a text
// picture of them, with the expected result. Grids that own their block or row array end with
// DrlgGridFree, while those on caller memory end with DrlgGridClear. The second half builds level
// outlines: exits are linked into a list, an outline ring is built from a rectangle and that list,
// and its vertices are copied out before the ring is freed. Vertices are relative to the level's
// own corner and run bottom left, top left, top right, bottom right.
std::vector<u32> Cells(const DrlgGrid& g) {
  std::vector<u32> out;
  for (i32 y = 0; y < g.nHeight; ++y)
    for (i32 x = 0; x < g.nWidth; ++x) out.push_back(DrlgGridGet(&g, x, y));
  return out;
}

// The grid as rows of '.' (0) and '#' (anything else).
std::string Picture(const DrlgGrid& g) {
  std::string s;
  for (i32 y = 0; y < g.nHeight; ++y) {
    for (i32 x = 0; x < g.nWidth; ++x) s += DrlgGridGet(&g, x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(CellGrid, CellOperationsByCode) {
  struct Case {
    DrlgGridOp op;
    u32 before, value, after;
  };
  // CLEAR removes the bits of value from the cell: 0xFF with 0x0F leaves 0xF0. SET_IF_ZERO writes
  // only to an empty cell, so 0x12 stays.
  const Case cases[] = {
      {GRID_OP_OR, 0x0F, 0xF0, 0xFF},          {GRID_OP_AND, 0x3C, 0x0F, 0x0C},
      {GRID_OP_XOR, 0xFF, 0x0F, 0xF0},         {GRID_OP_SET, 0x12, 0x34, 0x34},
      {GRID_OP_SET_IF_ZERO, 0, 0x34, 0x34},    {GRID_OP_SET_IF_ZERO, 0x12, 0x34, 0x12},
      {GRID_OP_CLEAR, 0xFF, 0x0F, 0xF0},       {GRID_OP_CLEAR, 0x80000001, 0x80000000, 1},
  };
  for (const Case& c : cases) {
    DrlgGrid g{};
    DrlgGridAlloc(nullptr, &g, 3, 2);
    // SET seeds the last cell of the 3 x 2 grid, so the operation under test starts from a known
    // value.
    DrlgGridCellOp(&g, 2, 1, c.before, GRID_OP_SET);
    DrlgGridCellOp(&g, 2, 1, c.value, c.op);
    EXPECT_EQ(DrlgGridGet(&g, 2, 1), c.after) << "op " << c.op;
    EXPECT_EQ(DrlgGridGet(&g, 1, 1), 0u);  // neighbours untouched
    DrlgGridFree(nullptr, &g);
    EXPECT_EQ(g.pCells, nullptr);
    EXPECT_EQ(g.pRowStart, nullptr);
  }
}

TEST(CellGrid, OwnBlockCallerBuffersAndViews) {
  DrlgGrid own{};
  DrlgGridAlloc(nullptr, &own, 4, 3);
  EXPECT_EQ(DrlgGridIsAllocated(&own), 1u);
  EXPECT_EQ(own.bExternal, 0u);
  EXPECT_EQ(own.pCells, own.pRowStart + 3);  // rows, then cells, in one block
  // Row starts are cell indices, not pointers: 0, 4 and 8 for a width of 4.
  for (i32 y = 0; y < 3; ++y) EXPECT_EQ(own.pRowStart[y], static_cast<u32>(y * 4));
  EXPECT_EQ(Cells(own), std::vector<u32>(12, 0));
  DrlgGridFree(nullptr, &own);
  EXPECT_EQ(DrlgGridIsAllocated(&own), 0u);
  EXPECT_EQ(DrlgGridIsAllocated(nullptr), 0u);

  // A 6 x 5 array; a view of its 3 x 2 rectangle at (2, 1) writes through.
  std::vector<u32> base(30, 0);
  u32 rows[2];
  DrlgGrid view{};
  // The 6 is the row length of the underlying array, not of the view. View cell (0, 0) is
  // therefore base index 1 * 6 + 2 = 8.
  DrlgGridInitViewOnBuffer(&view, base.data(), DrlgRect{2, 1, 3, 2}, 6, rows);
  EXPECT_EQ(view.bExternal, 1u);
  DrlgGridFillOp(&view, 7, GRID_OP_OR);
  for (i32 y = 0; y < 5; ++y)
    for (i32 x = 0; x < 6; ++x)
      EXPECT_EQ(base[y * 6 + x], (x >= 2 && x < 5 && y >= 1 && y < 3) ? 7u : 0u) << x << "," << y;
  // Clear only detaches the view; base and rows belong to this function.
  DrlgGridClear(&view);
  EXPECT_EQ(view.pRowStart, nullptr);

  DrlgGrid pooled{};
  // This form takes no row buffer and allocates its own, which is why it ends with DrlgGridFree
  // rather than Clear.
  DrlgGridInitView(nullptr, &pooled, base.data(), DrlgRect{0, 3, 2, 2}, 6);
  DrlgGridCellOp(&pooled, 1, 1, 9, GRID_OP_SET);
  // View cell (1, 1) of the rectangle at (0, 3) is array cell (1, 4), index 25.
  EXPECT_EQ(base[4 * 6 + 1], 9u);
  DrlgGridFree(nullptr, &pooled);  // frees the row array only
  EXPECT_EQ(base[4 * 6 + 1], 9u);

  // Caller buffers are zeroed over width x height cells and never freed.
  std::vector<u32> cells(7, 0xAB);
  u32 rowBuf[3];
  DrlgGrid on{};
  DrlgGridInitOnBuffers(&on, 3, 2, cells.data(), rowBuf);
  EXPECT_EQ(std::vector<u32>(cells.begin(), cells.begin() + 6), std::vector<u32>(6, 0));
  EXPECT_EQ(cells[6], 0xABu);
  DrlgGridClear(&on);
}

#if !defined(NDEBUG) || defined(VQ_SANITIZED)
TEST(CellGridDeathTest, CheckedBuildsCatchStrayCellsAndFreedBuffers) {
  DrlgGrid g{};
  DrlgGridAlloc(nullptr, &g, 2, 2);
  // Column 2 of row 0 would land on index 2, which is cell (0, 1) and still inside the block, so
  // the check has to compare x with the width.
  EXPECT_EXIT(DrlgGridGet(&g, 2, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(DrlgGridCellOp(&g, 0, -1, 1, GRID_OP_OR), testing::ExitedWithCode(255), "");
  DrlgGridFree(nullptr, &g);
  u32 cells[4], rows[2];
  DrlgGrid on{};
  DrlgGridInitOnBuffers(&on, 2, 2, cells, rows);
  // Both buffers are local arrays, so freeing a grid laid over them has to halt instead of
  // reaching the allocator.
  EXPECT_EXIT(DrlgGridFree(nullptr, &on), testing::ExitedWithCode(255), "");
  DrlgGrid view{};
  DrlgGridInitViewOnBuffer(&view, cells, DrlgRect{0, 0, 1, 2}, 2, rows);
  EXPECT_EXIT(DrlgGridFree(nullptr, &view), testing::ExitedWithCode(255), "");
  DrlgGridClear(&view);
}
#endif

TEST(CellGrid, BorderTouchesTheRingOnce) {
  struct Case {
    i32 w, h;
    const char* picture;
  };
  const Case cases[] = {
      {1, 1, "#\n"},
      {3, 1, "###\n"},
      {1, 3, "#\n#\n#\n"},
      {4, 3, "####\n#..#\n####\n"},
  };
  for (const Case& c : cases) {
    DrlgGrid g{};
    DrlgGridAlloc(nullptr, &g, c.w, c.h);
    // Corners belong to two sides, and in a 1 x 1 grid all four sides are the same cell. A second
    // XOR with 1 would turn the cell back to 0 and show as '.'.
    DrlgGridBorderOp(&g, 1, GRID_OP_XOR);  // twice on a cell would clear it
    EXPECT_EQ(Picture(g), c.picture) << c.w << "x" << c.h;
    DrlgGridFree(nullptr, &g);
  }
}

TEST(CellGrid, SegmentsAndChains) {
  struct Case {
    i32 x0, y0, x1, y1;
    u32 includeEnd;
    const char* picture;  // 5 x 3, each touched cell counted by XOR with 1
  };
  // The axis is chosen by x: if the x values differ, the segment runs horizontally at the first y.
  // Thus (0,2) to (3,0) without its end marks columns 0 to 2 of row 2.
  const Case cases[] = {
      {1, 1, 1, 1, 1, ".....\n.#...\n.....\n"},  // same cell: once
      {1, 1, 2, 1, 0, ".....\n.#...\n.....\n"},  // adjacent: the first only
      {1, 1, 2, 1, 1, ".....\n.##..\n.....\n"},
      {4, 0, 0, 0, 1, "#####\n.....\n.....\n"},  // backwards
      {3, 2, 3, 0, 0, ".....\n...#.\n...#.\n"},  // vertical, upwards, end left out
      {0, 2, 3, 0, 0, ".....\n.....\n###..\n"},  // taken as horizontal at the first y
  };
  for (const Case& c : cases) {
    // The end vertex is declared first because the start vertex holds its address; a segment is a
    // vertex and its ptNext.
    DrlgVertex b{c.x1, c.y1, 0, 0, nullptr};
    DrlgVertex a{c.x0, c.y0, 0, 0, &b};
    DrlgGrid g{};
    DrlgGridAlloc(nullptr, &g, 5, 3);
    DrlgGridSegmentOp(&g, &a, 1, GRID_OP_XOR, c.includeEnd);
    EXPECT_EQ(Picture(g), c.picture) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    DrlgGridFree(nullptr, &g);
  }

  // A chain marks its vertices inside the grid and skips the others.
  DrlgVertex v3{9, 1, 0, 0, nullptr}, v2{0, 2, 0, 0, &v3}, v1{-1, 0, 0, 0, &v2}, v0{2, 0, 0, 0, &v1};
  DrlgGrid g{};
  DrlgGridAlloc(nullptr, &g, 3, 3);
  DrlgGridMarkChain(&g, &v0, 4);
  // Only (2,0) and (0,2) lie inside the 3 x 3 grid, giving indices 2 and 6; (-1,0) and (9,1) are
  // dropped without ending the walk.
  EXPECT_EQ(Cells(g), (std::vector<u32>{0, 0, 4, 0, 0, 0, 4, 0, 0}));
  DrlgGridFree(nullptr, &g);
}

TEST(CellGrid, ThickLinesClipToTheirRectangle) {
  struct Case {
    i32 x0, y0, x1, y1, width;
    DrlgRect clip;
    const char* picture;  // 6 x 4
  };
  // Line points are in the clip rectangle's coordinates, so (10,20) is grid cell (0,0). In the
  // second case dx is 5 and dy is 2: err goes 2, 4, 6, and y steps at the fourth column, where 6
  // exceeds 5. In the fourth case the line runs at y 19, above the rectangle, and only the second
  // cell of each stamp lands in row 0.
  const Case cases[] = {
      // x-major, two cells thick, y steps once err passes adx.
      {10, 20, 15, 21, 2, {10, 20, 6, 4}, "######\n######\n......\n......\n"},
      {10, 20, 15, 22, 1, {10, 20, 6, 4}, "###...\n...###\n......\n......\n"},
      // y-major: the stamp is a row.
      {11, 20, 13, 23, 3, {10, 20, 6, 4}, ".###..\n.###..\n..###.\n..###.\n"},
      // Points left of and above the clip rectangle are not stamped.
      {8, 19, 12, 19, 2, {10, 20, 6, 4}, "###...\n......\n......\n......\n"},
      // Backwards along x.
      {15, 23, 12, 23, 1, {10, 20, 6, 4}, "......\n......\n......\n..####\n"},
  };
  for (const Case& c : cases) {
    DrlgVertex b{c.x1, c.y1, 0, 0, nullptr};
    DrlgVertex a{c.x0, c.y0, 0, 0, &b};
    DrlgGrid g{};
    DrlgGridAlloc(nullptr, &g, 6, 4);
    DrlgGridDrawThickLine(&g, &a, c.clip, 1, GRID_OP_OR, c.width);
    EXPECT_EQ(Picture(g), c.picture) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    DrlgGridFree(nullptr, &g);
  }
}

// ---- outlines ---------------------------------------------------------------------

struct Vert {
  // Plain copies of a vertex's position and flags, so they can still be compared and printed after
  // the ring is freed.
  i32 x, y;
  u32 flags;
  bool operator==(const Vert& o) const { return x == o.x && y == o.y && flags == o.flags; }
};
std::ostream& operator<<(std::ostream& os, const Vert& v) { return os << "(" << v.x << "," << v.y << " f" << v.flags << ")"; }

// Needs a non-null head, since the first vertex is read before the test. The walk ends at null, at
// the head again, or after 64 vertices, which stops a ring that loops without returning to its
// head.
std::vector<Vert> Ring(const DrlgVertex* head) {
  std::vector<Vert> out;
  const DrlgVertex* v = head;
  do {
    out.push_back({v->nX, v->nY, v->dwFlags});
    v = v->ptNext;
  } while (v && v != head && out.size() < 64);
  return out;
}

// Neighbour levels as exits: each other rectangle is a zeroed level record.
class CellGridOutline : public testing::Test {
 protected:
  // Exits are linked in the order they are added. Levels and exits are held by unique_ptr, so the
  // pointers between them stay valid when the vectors grow.
  DrlgRoomExit* AddExit(i32 direction, DrlgRect other, i32 value = 0) {
    levels.push_back(std::make_unique<DrlgLevel>());
    DrlgLevel* l = levels.back().get();
    *l = DrlgLevel{};
    l->nTileX = other.nX, l->nTileY = other.nY, l->nTileWidth = other.nWidth, l->nTileHeight = other.nHeight;
    exits.push_back(std::make_unique<DrlgRoomExit>(DrlgRoomExit{l, direction, value, DRLGEXIT_LEVEL, nullptr}));
    if (exits.size() > 1) exits[exits.size() - 2]->ptNext = exits.back().get();
    return exits.back().get();
  }
  // Builds the outline from the linked exits, or from none, and copies it before freeing. It also
  // checks that every vertex carries the tag passed in, 3, and that freeing nulls the head.
  std::vector<Vert> Build(DrlgRect rect) {
    DrlgVertex* head = nullptr;
    DrlgVerBuildOutline(nullptr, &head, rect, 3, exits.empty() ? nullptr : exits.front().get());
    std::vector<Vert> ring = Ring(head);
    for (const DrlgVertex* v = head; ring.size() && v; v = v->ptNext) {
      EXPECT_EQ(v->bTag, 3);
      if (v->ptNext == head) break;
    }
    DrlgVerFreeRing(nullptr, &head);
    EXPECT_EQ(head, nullptr);
    return ring;
  }
  std::vector<std::unique_ptr<DrlgLevel>> levels;
  std::vector<std::unique_ptr<DrlgRoomExit>> exits;
};

TEST_F(CellGridOutline, CornersRelativeToTheLevel) {
  // BL, TL, TR, BR of a 10 x 6 level at (100, 50), inclusive corners.
  EXPECT_EQ(Build({100, 50, 10, 6}), (std::vector<Vert>{{0, 5, 0}, {0, 0, 0}, {9, 0, 0}, {9, 5, 0}}));
}

TEST_F(CellGridOutline, SharedStretchesBySide) {
  // Level (0, 0, 10, 10); corners BL (0,9) TL (0,0) TR (9,0) BR (9,9).
  struct Case {
    const char* what;
    i32 direction;
    DrlgRect other;
    i32 value;
    std::vector<Vert> ring;
  };
  // The flagged vertex starts a shared stretch and the next one ends it; flags are 1 for value 0
  // and 3 for the non-zero value. In the first case the neighbour covers y 3 to 6 and the left
  // side runs upwards, so (0,6) is flagged and (0,3) ends it. A stretch that starts or ends on a
  // corner reuses that corner, and a neighbour sharing no cells of the side adds nothing.
  const std::vector<Case> cases = {
      {"left, middle stretch", 0, {-5, 3, 5, 4}, 0,
       {{0, 9, 0}, {0, 6, 1}, {0, 3, 0}, {0, 0, 0}, {9, 0, 0}, {9, 9, 0}}},
      {"top, from the corner", 1, {0, -4, 4, 4}, 7, {{0, 9, 0}, {0, 0, 3}, {3, 0, 0}, {9, 0, 0}, {9, 9, 0}}},
      {"right, to the far corner", 2, {10, 5, 3, 5}, 0, {{0, 9, 0}, {0, 0, 0}, {9, 0, 0}, {9, 5, 1}, {9, 9, 0}}},
      {"bottom, whole side", 3, {-2, 10, 14, 4}, 0, {{0, 9, 0}, {0, 0, 0}, {9, 0, 0}, {9, 9, 1}}},
      {"right, beyond the far corner", 2, {10, 12, 3, 3}, 0, {{0, 9, 0}, {0, 0, 0}, {9, 0, 0}, {9, 9, 0}}},
      {"top, before the start corner", 1, {-6, -3, 5, 3}, 0, {{0, 9, 0}, {0, 0, 0}, {9, 0, 0}, {9, 9, 0}}},
  };
  for (const Case& c : cases) {
    // The exits point into levels, so both lists are emptied together before the next case adds
    // its single exit.
    exits.clear();
    levels.clear();
    AddExit(c.direction, c.other, c.value);
    EXPECT_EQ(Build({0, 0, 10, 10}), c.ring) << c.what;
  }
}

TEST_F(CellGridOutline, LaterExitsOfASideStandNearerItsCorner) {
  AddExit(1, {21, 27, 2, 3});
  AddExit(1, {25, 27, 3, 3}, 1);
  // Ring order follows insertion, not x. The first exit covers x 21 to 22, relative 1 to 2, and
  // the second covers 25 to 27, relative 5 to 7. The second is placed directly after the corner
  // (0,0), ahead of the first.
  EXPECT_EQ(Build({20, 30, 10, 10}),
            (std::vector<Vert>{{0, 9, 0}, {0, 0, 0}, {5, 0, 3}, {7, 0, 0}, {1, 0, 1}, {2, 0, 0}, {9, 0, 0}, {9, 9, 0}}));
}

TEST_F(CellGridOutline, EdgesDirectionsFreeingAndBadExits) {
  DrlgVertex c{4, 4, 0, 0, nullptr}, b{4, 9, 0, 0, &c}, a{1, 9, 0, 0, &b};
  struct Case {
    const DrlgVertex* v;
    i32 dx, dy;
  };
  for (const Case& k : {Case{&a, 1, 0}, Case{&b, 0, -1}}) {
    // Starting from 9 shows that both outputs are written, including the component that is 0. The
    // results are unit steps: (1,9) to (4,9) gives (1,0), not (3,0).
    i32 dx = 9, dy = 9;
    DrlgVerEdgeDirection(k.v, &dx, &dy);
    EXPECT_EQ(dx, k.dx);
    EXPECT_EQ(dy, k.dy);
  }
  DrlgVertex* none = nullptr;
  // A null head is accepted and leaves nothing to free.
  DrlgVerFreeRing(nullptr, &none);
  // A null-ended chain is freed whole.
  DrlgVertex* chain = DrlgVertexAlloc(nullptr, 1);
  chain->ptNext = DrlgVertexAlloc(nullptr, 1);
  chain->ptNext->ptNext = DrlgVertexAlloc(nullptr, 1);
  DrlgVerFreeRing(nullptr, &chain);
  EXPECT_EQ(chain, nullptr);

  // Directions 0 to 3 name the four sides, so 4 matches none and building the outline has to halt.
  AddExit(4, {0, 0, 1, 1});
  EXPECT_EXIT(Build({0, 0, 4, 4}), testing::ExitedWithCode(255), "");
}

}  // namespace
