// The world view's draw list and the walls' fading.
#include "VqClient/GAME/Wall2.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace {

// AddRoom's slack around the window in world pixels: with the bottom edge at 440, a room starting
// at 840 is still walked, one at 841 is not.
constexpr i32 kRoomBelow = 400;
constexpr i32 kRoomLeft = 200;
constexpr i32 kPerspectiveWiden = 48;
constexpr u32 kDrawUnder = 0x100000;  // flag word: drawn under the other units

// Set by WallSetPlayer and read for each wall by WallHidesPlayer.
struct Player {
  i32 tileX = 0, tileY = 0, region = 0;
} gPlayer;

// Plain division rounds toward zero and would fold the pixels on both sides of zero into one cell.
// This rounds down: -1 by 160 gives -1, not 0.
i32 FloorDiv(i32 a, i32 b) {
  const i32 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

DrawListNode* TakeNode(ViewDrawList* list, u32 kind, i32 x, i32 y, void* what) {
  // The count rises even when the storage is full, so it tells how many nodes the frame asked for.
  // Request 3001 gets null, and the callers then link nothing.
  const u32 index = list->nodeCount++;
  if (index >= DRAWLIST_NODES) return nullptr;
  DrawListNode* node = &list->nodes[index];
  *node = DrawListNode{kind, x, y, what, nullptr};
  return node;
}

void Append(DrawListNode** head, DrawListNode* node) {
  while (*head) head = &(*head)->next;
  *head = node;
}

// Before the first node of a greater layer.
void InsertByLayer(DrawListNode** head, DrawListNode* node) {
  // Reads each node's what as a tile, so a chain that holds units must use Append. Equal layers
  // keep their order of arrival: into layers 0, 1, 2 a new 1 goes just before the 2.
  const u32 layer = RoomTileLayer(static_cast<DrlgTile*>(node->what));
  while (*head && RoomTileLayer(static_cast<DrlgTile*>((*head)->what)) <= layer) head = &(*head)->next;
  node->next = *head;
  *head = node;
}

struct BuildContext {
  ViewDrawList* list;
  i32 left, top, right, bottom;  // the visible world rectangle
};

DrawListCell* TileCell(ViewDrawList* list, const DrlgTile& tile) {
  i32 column = 0, row = 0;
  DrawListPixelToCell(tile.nScreenX, tile.nScreenY, &column, &row);
  return DrawListGetCell(list, column, row - 1);
}

bool TileSeen(const BuildContext& b, const DrlgTile& tile, i32 roofHeight) {
  if (!tile.ptTile) return false;
  if (tile.nScreenX > b.right || b.left > tile.nScreenX + DRAWLIST_CELL_PIXELS) return false;
  const i32 y = tile.nScreenY - roofHeight, h = VqCMPTileGetHeight(tile.ptTile);
  return y + h <= b.bottom && b.top <= y - h;
}

i32 AddRoom(GameRoom* room, void* data) {
  auto* b = static_cast<BuildContext*>(data);
  ViewDrawList* list = b->list;
  DungeonRect r{};
  DungeonGetRoomScreenRect(room, &r);
  if (!(r.nLeft <= b->right && r.nTop <= b->bottom + kRoomBelow && b->left - kRoomLeft <= r.nRight &&
        b->top <= r.nBottom))
    return 1;
  const i32 gameX = room->tRoomCoords.nGameX, gameY = room->tRoomCoords.nGameY;
  // A tile spans 5 game squares, and the point is in eighths of a square: room at square 100, nX 3
  // gives (100 + 15) * 8 = 920.
  auto point = [&](const DrlgTile& t, i32* x, i32* y) {
    *x = (gameX + t.nX * 5) * 8;
    *y = (gameY + t.nY * 5) * 8;
  };
  i32 count = 0;
  DrlgTile* walls = DungeonGetRoomWallTiles(room, &count);
  for (i32 i = 0; i < count; ++i) {
    DrlgTile& t = walls[i];
    // The height offset is read before TileSeen can make its own null test, hence the check here.
    if (!TileSeen(*b, t, t.ptTile ? VqCMPTileGetHeightOffset(t.ptTile) : 0)) continue;
    DrawListCell* cell = TileCell(list, t);
    if (!cell) continue;
    i32 x = 0, y = 0;
    point(t, &x, &y);
    // The layer is asked before the orientation, so a layer 0 tile goes to the early chain
    // whatever its orientation says.
    if (RoomTileLayer(&t) == 0)
      DrawListAddFlatTile(list, &t, cell, x, y);
    else if (t.nOrientation == WALL_ORIENT_ROOF)
      DrawListAddRoof(list, &t, cell, x, y);
    else if (t.nOrientation >= WALL_ORIENT_LOWER_FIRST && t.nOrientation <= WALL_ORIENT_LOWER_LAST)
      DrawListAddLowerWall(list, &t, cell, x, y);
    else
      DrawListAddWall(list, &t, cell, x, y);
  }
  DrlgTile* flats = DungeonGetRoomRoofTiles(room, &count);
  for (i32 i = 0; i < count; ++i) {
    DrlgTile& t = flats[i];
    if (!TileSeen(*b, t, 0)) continue;
    if (DrawListCell* cell = TileCell(list, t)) {
      i32 x = 0, y = 0;
      point(t, &x, &y);
      DrawListAddFlatTile(list, &t, cell, x, y);
    }
  }
  for (Unit* unit = room->ptUnitFirst; unit; unit = unit->ptRoomNext) {
    if (unit->eType == UNIT_ROOMTILE) continue;
    i32 column = 0, row = 0;
    DrawListPixelToCell(UnitGetPixelX(unit), UnitGetPixelY(unit), &column, &row);
    DrawListCell* cell = DrawListGetCell(list, column, row);
    if (!cell) continue;
    // A unit lying flat or flagged kDrawUnder joins the early chain and gets no shadow node. For
    // an upright one the shadow goes to early, apart from the unit itself.
    if (ClientUnitLiesFlat(unit) || (unit->dwFlags & kDrawUnder)) {
      DrawListAddFlatUnit(list, unit, cell);
    } else {
      DrawListAddUnit(list, unit, cell);
      if (unit->dwFlagsEx & UNIT_FLAGEX_VISIBLE) DrawListAddUnitShadow(list, unit, cell);
    }
  }
  return 1;
}

ViewDrawList* ListOf(ClientView* view) {
  if (!view) ERROR_HALT(__LINE__);
  return &view->drawList;
}

}  // namespace

u32 RoomTileLayer(const DrlgTile* tile) { return (tile->dwFlags & DRLGTILE_LAYER_MASK) / DRLGTILE_LAYER_UNIT; }

// The grid runs along the diagonals: 160 pixels to the right is one column more and one row less,
// 80 pixels down is one more of both. Pixel (100, 50) gives 200 / 160 and 0 / 160, so column 1,
// row 0.
void DrawListPixelToCell(i32 x, i32 y, i32* column, i32* row) {
  *column = FloorDiv(x + 2 * y, DRAWLIST_CELL_PIXELS);
  *row = FloorDiv(2 * y - x, DRAWLIST_CELL_PIXELS);
}

// Forgets the grid's memory without releasing it, so a list that has cells must go through
// DrawListFree.
void DrawListInit(ClientView* view) {
  ViewDrawList* list = ListOf(view);
  list->n = 0;
  list->nodeCount = 0;
  list->flags = 0;
  list->cells = nullptr;
  list->cellsAllocated = 0;
}

void DrawListFree(ClientView* view) {
  ViewDrawList* list = ListOf(view);
  if (list->cells) MEM_FREE(list->cells);
  DrawListInit(view);
}

// The grid is square, n cells on a side: a 640 by 440 screen gives 15 columns, 17 rows, n = 31 and
// 961 cells. The memory is kept while that number stays the same; DrawListBuild clears it.
void DrawListSizeGrid(ClientView* view) {
  ViewDrawList* list = ListOf(view);
  const ViewRect& s = view->screen;
  list->columns = static_cast<u32>((s.right - s.left) / DRAWLIST_CELL_PIXELS + 11);
  list->rows = static_cast<u32>((s.bottom - s.top) / 80 + 12);
  list->n = list->columns + list->rows - 1;
  const u32 wanted = list->n * list->n;
  if (list->cells && wanted == list->cellsAllocated) return;
  if (list->cells) MEM_FREE(list->cells);
  list->cells = static_cast<DrawListCell*>(MEM_ALLOC(sizeof(DrawListCell) * wanted));
  list->cellsAllocated = wanted;
}

u32 DrawListCellInGrid(const ViewDrawList* list, i32 column, i32 row) {
  const i64 c = static_cast<i64>(column) - list->originColumn, r = static_cast<i64>(row) - list->originRow;
  return c >= 0 && r >= 0 && c < list->n && r < list->n ? 1 : 0;
}

DrawListCell* DrawListGetCell(ViewDrawList* list, i32 column, i32 row) {
  if (!list->cells || !DrawListCellInGrid(list, column, row)) return nullptr;
  // Rows lie one after another, n cells each. The grid test has to come first, since a negative
  // difference cast to unsigned would index far outside.
  return &list->cells[static_cast<u32>(row - list->originRow) * list->n + static_cast<u32>(column - list->originColumn)];
}

// Reuses the node storage from its start. Clearing the cells drops the chain heads of the last
// frame, so no node pointer may be kept from one build to the next.
void DrawListBuild(ClientView* view) {
  ViewDrawList* list = ListOf(view);
  DrawListSizeGrid(view);
  list->nodeCount = 0;
  list->flags = 0;
  ++list->builds;
  if (!list->cells) ERROR_HALT(__LINE__);
  std::memset(list->cells, 0, sizeof(DrawListCell) * list->cellsAllocated);
  BuildContext b{list, view->offsetX, view->offsetY, view->offsetX + (view->screen.right - view->screen.left),
                 view->offsetY + (view->screen.bottom - view->screen.top)};
  if (VqGfxIsPerspectiveOn()) {
    b.left -= kPerspectiveWiden;
    b.top -= kPerspectiveWiden;
    b.right += kPerspectiveWiden;
  }
  i32 column = 0, row = 0;
  DrawListPixelToCell(view->offsetX, view->offsetY, &column, &row);
  // The start lies three columns before the window corner's cell and a full count of columns in
  // rows before it, because going right lowers the row. Corner cell (0, 0) with 15 columns gives
  // (-3, -15).
  list->originColumn = column - 3;
  list->originRow = row - static_cast<i32>(list->columns);
  for (u32 r = 0; r < list->n; ++r)
    for (u32 c = 0; c < list->n; ++c) {
      DrawListCell& cell = list->cells[r * list->n + c];
      cell.column = list->originColumn + static_cast<i32>(c);
      cell.row = list->originRow + static_cast<i32>(r);
    }
  Unit* control = GetPlayerUnit();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  if (!room) return;
  const i32 x = UnitGetX(control), y = UnitGetY(control);
  // Has to come before the rooms are walked: placing a wall asks where the player is. Square 523
  // is tile 104.
  WallSetPlayer(x / 5, y / 5, DungeonGetRoomTileValueAt(room, x, y));
  // A room is its own first neighbour.
  DungeonForEachAdjacentRoom(room, AddRoom, &b);
}

void DrawListAddWall(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y) {
  // Done before the node is asked for, so a wall dropped by a full list still fades.
  if (!(tile->dwFlags & ROOMTILE_NEVER_FADES)) WallStartFade(tile, WallHidesPlayer(tile), PlatGetTickCount());
  if (DrawListNode* node = TakeNode(list, DRAWNODE_TILE, x, y, tile)) InsertByLayer(&cell->walls, node);
}

void DrawListAddLowerWall(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y) {
  if (DrawListNode* node = TakeNode(list, DRAWNODE_TILE, x, y, tile)) InsertByLayer(&cell->lower, node);
  // Raised even when the node was dropped, so a set flag does not promise a filled chain. The roof
  // and early flags work alike.
  list->flags |= DRAWLIST_HAS_LOWER;
}

void DrawListAddRoof(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y) {
  if (DrawListNode* node = TakeNode(list, DRAWNODE_TILE, x, y, tile)) InsertByLayer(&cell->roofs, node);
  list->flags |= DRAWLIST_HAS_ROOFS;
}

void DrawListAddFlatTile(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y) {
  if (DrawListNode* node = TakeNode(list, DRAWNODE_TILE, x, y, tile)) Append(&cell->early, node);
  list->flags |= DRAWLIST_HAS_EARLY;
}

namespace {
void AddUnitNode(ViewDrawList* list, Unit* unit, DrawListNode** head, u32 kind) {
  if (DrawListNode* node = TakeNode(list, kind, UnitGetX(unit) * 8, UnitGetY(unit) * 8, unit)) Append(head, node);
}
}  // namespace

void DrawListAddUnit(ViewDrawList* list, Unit* unit, DrawListCell* cell) {
  AddUnitNode(list, unit, &cell->units, DRAWNODE_UNIT);
}

void DrawListAddFlatUnit(ViewDrawList* list, Unit* unit, DrawListCell* cell) {
  AddUnitNode(list, unit, &cell->early, DRAWNODE_UNIT);
  list->flags |= DRAWLIST_HAS_EARLY;
}

void DrawListAddUnitShadow(ViewDrawList* list, Unit* unit, DrawListCell* cell) {
  AddUnitNode(list, unit, &cell->early, DRAWNODE_SHADOW);
  list->flags |= DRAWLIST_HAS_EARLY;
}

void WallSetPlayer(i32 tileX, i32 tileY, i32 region) { gPlayer = Player{tileX, tileY, region}; }

// A wall without an area, or in the player's own region, hides nothing. Others do when the
// player's tile lies before the area's start on either axis: with nX0 20 and nY0 30, tile (19, 50)
// is hidden and (20, 30) is not.
u32 WallHidesPlayer(const DrlgTile* tile) {
  const RoomLogicArea* area = tile->ptLogic;
  if (!area || area->nId == gPlayer.region) return 0;
  return gPlayer.tileX < area->nX0 || gPlayer.tileY < area->nY0 ? 1 : 0;
}

// WALLFADE_FADED marks the direction last chosen, not a finished fade. The same answer frame after
// frame therefore changes nothing and leaves the end time alone.
void WallStartFade(DrlgTile* tile, u32 hides, u32 now) {
  const i32 end = static_cast<i32>(now + WALL_FADE_MS);
  const i32 alpha = tile->bAlpha;
  if (!hides && (tile->bWallFade & WALLFADE_FADED)) {
    tile->bWallFadeFrom = 128;
    tile->bWallFadeTo = 255;
    // A fade turned round midway gets only the time it needs: at alpha 191 it is (128 - 191) * 500
    // / 127 = -248, so it ends at now + 252.
    tile->dwWallFadeEnd = static_cast<u32>(alpha == 128 ? end : end + ((128 - alpha) * 500) / 127);
    tile->bWallFade = static_cast<u8>((tile->bWallFade & ~WALLFADE_FADED) | WALLFADE_FADING);
  } else if (hides && !(tile->bWallFade & WALLFADE_FADED)) {
    tile->bWallFadeFrom = 255;
    tile->bWallFadeTo = 128;
    tile->dwWallFadeEnd = static_cast<u32>(alpha == 255 ? end : end + ((alpha - 255) * 500) / 127);
    tile->bWallFade |= WALLFADE_FADED | WALLFADE_FADING;
  }
}
