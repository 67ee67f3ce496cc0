// The world view's draw list: the grid's size, cells of world pixels, the
// sorted wall lists, the node limit, the occlusion test and the fades it starts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Wall2.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"

namespace {

// Draw list tests on a bare heap view: zeroed, initialised and given a screen rectangle, but no
// cells. Tests that fill lists by hand size the grid and zero its cells before adding tiles; the
// frame build test leaves sizing to the build. The player's position and region are state outside
// the view, set through WallSetPlayer, so they must be set before a wall is tested or added.
ClientView* NewView(i32 width, i32 height) {
  auto* view = static_cast<ClientView*>(MEM_ALLOC(sizeof(ClientView)));
  std::memset(view, 0, sizeof(*view));
  DrawListInit(view);
  view->screen = ViewRect{0, 0, width, height};
  return view;
}

void FreeView(ClientView* view) {
  DrawListFree(view);
  MEM_FREE(view);
}

// The layer goes in as a multiple of DRLGTILE_LAYER_UNIT, where RoomTileLayer finds it again. With
// ptLogic null, such a wall hides nobody.
DrlgTile Wall(u32 layer) {
  DrlgTile t{};
  t.dwFlags = layer * DRLGTILE_LAYER_UNIT;
  t.bAlpha = 255;
  return t;
}

std::vector<u32> Layers(const DrawListNode* node) {
  std::vector<u32> out;
  for (; node; node = node->next) out.push_back(RoomTileLayer(static_cast<const DrlgTile*>(node->what)));
  return out;
}

}  // namespace

TEST(ClientDrawList, TheGridFollowsTheViewSize) {
  ClientView* view = NewView(640, 480);
  const struct {
    i32 width, height;
    u32 n;
  } sizes[] = {{640, 480, 32}, {800, 600, 34}, {640, 480, 32}};
  // The third row returns to the first size, so the cell count must also come down again: 32 * 32
  // = 1024, 34 * 34 = 1156, then 1024.
  for (const auto& s : sizes) {
    view->screen = ViewRect{0, 0, s.width, s.height};
    DrawListSizeGrid(view);
    EXPECT_EQ(view->drawList.n, s.n) << s.width;
    EXPECT_EQ(view->drawList.cellsAllocated, s.n * s.n) << s.width;
    ASSERT_NE(view->drawList.cells, nullptr);
  }
  DrawListCell* kept = view->drawList.cells;
  DrawListSizeGrid(view);  // the same size keeps its cells
  EXPECT_EQ(view->drawList.cells, kept);
  FreeView(view);
}

TEST(ClientDrawList, CellsOfWorldPixelsRoundDown) {
  const struct {
    // The rows fit column = floor((x + 2y) / 160) and row = floor((2y - x) / 160). For (159, 0)
    // that is 159 / 160 = 0 and -159 / 160 = -1; division that truncates toward zero would give
    // row 0.
    i32 x, y, column, row;
  } cases[] = {{0, 0, 0, 0}, {159, 0, 0, -1}, {160, 0, 1, -1}, {0, 80, 1, 1}, {-1, 0, -1, 0}, {-160, -80, -2, 0}};
  for (const auto& c : cases) {
    i32 column = 99, row = 99;
    DrawListPixelToCell(c.x, c.y, &column, &row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST(ClientDrawList, WallListsSortByLayerAndTheNodeStorageHasAnEnd) {
  ClientView* view = NewView(640, 480);
  DrawListSizeGrid(view);
  ViewDrawList& list = view->drawList;
  std::memset(list.cells, 0, sizeof(DrawListCell) * list.cellsAllocated);
  DrawListCell& cell = list.cells[0];
  // Nodes keep pointers to these tiles, so the vector is filled before the first add; growing it
  // later could move the tiles and leave the nodes dangling.
  std::vector<DrlgTile> tiles;
  for (u32 layer : {2u, 1u, 3u, 1u}) tiles.push_back(Wall(layer));
  // The flag shares dwFlags with the layer; this tile must still sort as layer 2.
  tiles[0].dwFlags |= ROOMTILE_NEVER_FADES;
  for (DrlgTile& t : tiles) DrawListAddWall(&list, &t, &cell, 0, 0);
  EXPECT_EQ(Layers(cell.walls), (std::vector<u32>{1, 1, 2, 3}));
  // Equal layers keep their order of arrival.
  EXPECT_EQ(cell.walls->what, &tiles[1]);
  for (DrlgTile& t : tiles) DrawListAddRoof(&list, &t, &cell, 0, 0);
  for (DrlgTile& t : tiles) DrawListAddLowerWall(&list, &t, &cell, 0, 0);
  EXPECT_EQ(Layers(cell.roofs), (std::vector<u32>{1, 1, 2, 3}));
  EXPECT_EQ(Layers(cell.lower), (std::vector<u32>{1, 1, 2, 3}));
  EXPECT_EQ(list.flags, DRAWLIST_HAS_LOWER | DRAWLIST_HAS_ROOFS);

  DrlgTile flat = Wall(0);
  // A fresh cell, so its early list holds flat tiles only. The loop that fills it ends only
  // because nodeCount also counts the request that gets no node.
  DrawListCell& other = list.cells[1];
  while (list.nodeCount < DRAWLIST_NODES + 1) DrawListAddFlatTile(&list, &flat, &other, 0, 0);
  u32 early = 0;
  for (const DrawListNode* n = other.early; n; n = n->next) ++early;
  // Four tiles in each of three lists have already taken 12 nodes: 3000 - 12 = 2988 are left.
  EXPECT_EQ(early, DRAWLIST_NODES - 12) << "the 3001st request finds no node";
  EXPECT_EQ(list.flags & DRAWLIST_HAS_EARLY, DRAWLIST_HAS_EARLY);
  FreeView(view);
}

TEST(ClientDrawList, AWallHidesThePlayerOnlyFromBeyondItsRegionCorner) {
  RoomLogicArea area{};
  area.nX0 = 10;
  area.nY0 = 20;
  area.nId = 5;
  DrlgTile wall = Wall(1);
  wall.ptLogic = &area;
  DrlgTile bare = Wall(1);
  const struct {
    i32 x, y, region;
    const DrlgTile* tile;
    // A wall hides the player if the regions differ and x < 10 or y < 20. An unsigned compare
    // would turn -3 into a huge value and miss the last row.
    u32 hides;
  } cases[] = {
      {0, 0, 1, &bare, 0},    // no region record
      {0, 0, 5, &wall, 0},    // the wall's own region
      {9, 30, 1, &wall, 1},   // west of the region
      {30, 19, 1, &wall, 1},  // north of it
      {10, 20, 1, &wall, 0},  // at its corner
      {-3, 40, 1, &wall, 1},  // signed comparison
  };
  for (const auto& c : cases) {
    WallSetPlayer(c.x, c.y, c.region);
    EXPECT_EQ(WallHidesPlayer(c.tile), c.hides) << c.x << "," << c.y << " region " << c.region;
  }
}

TEST(ClientDrawList, FadesStartFromTheAlphaTheWallHas) {
  constexpr u32 now = 100000;
  const struct {
    u32 hides;
    u8 fade, alpha;
    u8 from, to;
    // The time is 500 less the share already covered, in whole numbers: at alpha 192 on the way to
    // 255, 500 - 64 * 500 / 127 = 500 - 251 = 249. The from value stays at the full end, 128, so
    // the shorter time alone carries on from the present alpha.
    i32 endAhead;  // 0: left alone
    u8 fadeAfter;
  } cases[] = {
      {0, WALLFADE_FADED, 128, 128, 255, 500, WALLFADE_FADING},
      {0, WALLFADE_FADED, 192, 128, 255, 249, WALLFADE_FADING},
      {1, 0, 255, 255, 128, 500, WALLFADE_FADED | WALLFADE_FADING},
      {1, 0, 192, 255, 128, 252, WALLFADE_FADED | WALLFADE_FADING},
      {1, WALLFADE_FADED, 128, 0, 0, 0, WALLFADE_FADED},  // already faded
      {0, 0, 255, 0, 0, 0, 0},                            // already clear
  };
  for (const auto& c : cases) {
    DrlgTile t = Wall(1);
    t.bWallFade = c.fade;
    t.bAlpha = c.alpha;
    WallStartFade(&t, c.hides, now);
    EXPECT_EQ(t.bWallFade, c.fadeAfter) << c.hides << " " << int(c.alpha);
    if (c.endAhead == 0) {
      EXPECT_EQ(t.dwWallFadeEnd, 0u);
      continue;
    }
    EXPECT_EQ(t.bWallFadeFrom, c.from);
    EXPECT_EQ(t.bWallFadeTo, c.to);
    EXPECT_EQ(static_cast<i32>(t.dwWallFadeEnd - now), c.endAhead) << int(c.alpha);
  }

  // Flag 0x04 never fades, whatever the wall hides.
  ClientView* view = NewView(640, 480);
  DrawListSizeGrid(view);
  std::memset(view->drawList.cells, 0, sizeof(DrawListCell) * view->drawList.cellsAllocated);
  RoomLogicArea area{};
  area.nX0 = area.nY0 = 50;
  area.nId = 2;
  // Adding a wall starts its fade at once, so the player must be placed first: (0, 0) in region 1
  // lies before the corner (50, 50) of region 2.
  WallSetPlayer(0, 0, 1);
  DrlgTile fixed = Wall(1), plain = Wall(1);
  fixed.dwFlags |= ROOMTILE_NEVER_FADES;
  fixed.ptLogic = plain.ptLogic = &area;
  DrawListAddWall(&view->drawList, &fixed, &view->drawList.cells[0], 0, 0);
  DrawListAddWall(&view->drawList, &plain, &view->drawList.cells[0], 0, 0);
  EXPECT_EQ(fixed.bWallFade, 0);
  EXPECT_EQ(plain.bWallFade, WALLFADE_FADED | WALLFADE_FADING);
  FreeView(view);
}

TEST(ClientDrawList, AFrameWithoutAControlledUnitBuildsAnEmptyList) {
  ClientView* view = NewView(640, 480);
  // No grid was sized beforehand; the build does it, and counts itself even when it lists nothing.
  DrawListBuild(view);
  EXPECT_EQ(view->drawList.nodeCount, 0u);
  EXPECT_EQ(view->drawList.flags, 0u);
  EXPECT_EQ(view->drawList.builds, 1u);
  // Every cell knows its own column and row, from three columns left of the origin's.
  const ViewDrawList& list = view->drawList;
  EXPECT_EQ(list.originColumn, -3);
  EXPECT_EQ(list.originRow, -static_cast<i32>(list.columns));
  // With n = 32 the last cell is index 1023, in column -3 + 31 = 28.
  const DrawListCell& last = list.cells[list.cellsAllocated - 1];
  EXPECT_EQ(last.column, list.originColumn + static_cast<i32>(list.n) - 1);
  EXPECT_EQ(last.row, list.originRow + static_cast<i32>(list.n) - 1);
  FreeView(view);
}
