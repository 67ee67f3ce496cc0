// The automap's explored cells and the exploration steps (see Automap.h).
#include "VqClient/UI/Automap.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/UI/AutomapFile.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DATATBLS/Automap.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPTile.h"

// The level dumps leave this mark out: only the client's automap sets it.
static_assert(ROOMTILE_ON_AUTOMAP == DRLGTILE_ON_AUTOMAP);

namespace {

// Cells live in fixed blocks because the trees hold raw pointers to them: a new block leaves the
// earlier cells where they are.
struct AutomapCellBlock {
  AutomapCell cells[AUTOMAP_BLOCK_CELLS];
  AutomapCellBlock* next;
};

i32 gClasses[AUTOMAP_CLASS_FRAMES];
bool gClassesBuilt = false;
AutomapCellBlock* gBlocks = nullptr;
u32 gCellCount = 0;
AutomapLevel* gLevels = nullptr;
AutomapLevel* gCurrent = nullptr;
// Exploration steps still to be left out, counted down by AutomapUpdate.
i32 gSkip = 0;
i32 gLastX = 0, gLastY = 0;
// Layers whose out-of-range cell was logged already (once a layer).
std::set<u32> gLoggedLayers;

// Frames in one row share a class, so at one position they count as the same piece: 20 and 38 are
// both class 4. The -1 entries pad short rows.
void BuildClasses() {
  static const struct {
    i32 cls;
    i32 frames[4];
  } kClasses[] = {
      {0, {0, 1, 2, 3}},         {1, {6, 7, 8, -1}},        {2, {11, 12, -1, -1}},     {3, {13, 14, -1, -1}},
      {4, {20, 38, -1, -1}},     {5, {21, 39, -1, -1}},     {6, {46, 47, 48, 49}},     {7, {51, 52, 53, 54}},
      {8, {60, 70, -1, -1}},     {9, {61, 71, -1, -1}},     {10, {120, 169, 171, -1}}, {11, {121, 170, 172, -1}},
      {12, {257, 258, 259, -1}}, {13, {266, 267, -1, -1}},  {14, {337, 338, -1, -1}},  {15, {472, 473, 474, 475}},
      {16, {520, 521, 522, -1}}, {17, {533, 534, -1, -1}},
  };
  // The fill has to come first: 0 is a real class, so unlisted frames must hold -1 instead.
  std::fill(std::begin(gClasses), std::end(gClasses), -1);
  for (const auto& row : kClasses)
    for (i32 f : row.frames)
      if (f >= 0) gClasses[f] = row.cls;
  gClassesBuilt = true;
}

// Lifts the right child into the root's place, so that child must exist. The balance fields are
// left for the caller to set.
void RotateLeft(AutomapCell** root) {
  AutomapCell* a = *root;
  AutomapCell* b = a->right;
  a->right = b->left;
  b->left = a;
  *root = b;
}
void RotateRight(AutomapCell** root) {
  AutomapCell* a = *root;
  AutomapCell* b = a->left;
  a->left = b->right;
  b->right = a;
  *root = b;
}

// Returns 1 when the subtree grew taller, 0 when not, -1 for a duplicate.
// Balance is right height minus left height.
i32 Insert(AutomapCell* cell, AutomapCell** root) {
  // Recursion goes down to an empty link and hangs the cell there. On the way back each level
  // learns whether its subtree grew and updates its balance or rotates.
  AutomapCell* node = *root;
  if (!node) {
    cell->balance = 0;
    cell->left = cell->right = nullptr;
    *root = cell;
    return 1;
  }
  const i32 order = AutomapCompareCells(cell, node);
  if (order == 0) return -1;
  if (order < 0) {
    const i32 grew = Insert(cell, &node->left);
    // Both 0 and -1 end the work here: without growth below, no balance above changes.
    if (grew <= 0) return grew;
    // The right side was taller, so the growth on the left evens the node out and its own height
    // stays the same.
    if (node->balance == 1) {
      node->balance = 0;
      return 0;
    }
    if (node->balance == 0) {
      node->balance = -1;
      return 1;
    }
    // The node already leaned left and is now two levels out of balance, so it needs a rotation.
    AutomapCell* l = node->left;
    if (l->balance == -1) {
      RotateRight(root);
      node->balance = 0;
      l->balance = 0;
    } else {
      // The new cell went into the inner side, where one rotation would just move the imbalance
      // across. Adding 30, 10, 20 on one row lifts 20 above both. The left subtree of lr goes to l
      // and its right subtree to node, so whichever gets the shorter one is left leaning the other
      // way.
      AutomapCell* lr = l->right;
      RotateLeft(&node->left);
      RotateRight(root);
      node->balance = lr->balance == -1 ? 1 : 0;
      l->balance = lr->balance == 1 ? -1 : 0;
      lr->balance = 0;
    }
    // The rotation brings the subtree back to its height before the insert, so the callers above
    // have nothing to adjust.
    return 0;
  }
  const i32 grew = Insert(cell, &node->right);
  if (grew <= 0) return grew;
  if (node->balance == -1) {
    node->balance = 0;
    return 0;
  }
  if (node->balance == 0) {
    node->balance = 1;
    return 1;
  }
  // Mirror of the left case: the left subtree of rl goes to node and its right subtree to r.
  AutomapCell* r = node->right;
  if (r->balance == 1) {
    RotateLeft(root);
    node->balance = 0;
    r->balance = 0;
  } else {
    AutomapCell* rl = r->left;
    RotateRight(&node->right);
    RotateLeft(root);
    node->balance = rl->balance == 1 ? -1 : 0;
    r->balance = rl->balance == -1 ? 1 : 0;
    rl->balance = 0;
  }
  return 0;
}

u32 CountNodes(const AutomapCell* c) { return c ? 1 + CountNodes(c->left) + CountNodes(c->right) : 0; }

// Recurses to the left and loops to the right. The right link is read after the visit, so the
// callback must not change the tree.
void Walk(const AutomapCell* c, AutomapCellVisit visit, void* context) {
  while (c) {
    Walk(c->left, visit, context);
    visit(c, context);
    c = c->right;
  }
}

bool Fits16(i32 v) { return v >= -32768 && v <= 32767; }

// Truncating division toward zero, as the map positions are rounded.
i32 Div10(i32 v) { return v / 10; }

// The switch of the preset and town callbacks: back to the layer before.
class LayerVisit {
 public:
  // Switching layers saves and frees the current cells and loads the others, so cell pointers
  // taken before the visit do not survive it. When the layer is already current, nothing is
  // reloaded.
  explicit LayerVisit(u32 layer) : m_had(gCurrent != nullptr), m_previous(gCurrent ? gCurrent->layer : 0) {
    AutomapSetLevel(layer);
  }
  // With no layer before the visit there is nothing to return to, and the visited one stays
  // current.
  ~LayerVisit() {
    if (m_had) AutomapSetLevel(m_previous);
  }
  // A copy would run the switch back a second time.
  LayerVisit(const LayerVisit&) = delete;
  LayerVisit& operator=(const LayerVisit&) = delete;

 private:
  bool m_had;
  u32 m_previous;
};

void AddRoomUnits(GameRoom* room) {
  Unit** head = DungeonGetRoomUnitList(room);
  const i32 levelId = DungeonGetLevelId(room);
  for (Unit* unit = head ? *head : nullptr; unit; unit = unit->ptRoomNext) {
    // A unit is taken up once it has been drawn. The mark is set before the frame is known, so a
    // unit without a frame is not looked up again.
    if (!(unit->dwFlags & UNIT_FLAG_DRAWN) || (unit->dwFlags & UNIT_FLAG_ON_AUTOMAP)) continue;
    unit->dwFlags |= UNIT_FLAG_ON_AUTOMAP;
    i32 frame = 0;
    if (unit->eType == UNIT_MONSTER) {
      if (const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId)) frame = row->nAutomapCel;
    } else if (unit->eType == UNIT_OBJECT) {
      const ObjectsRecord* row = DataTablesGetObjectsRecord(unit->dwClassId);
      if (!row) continue;
      frame = row->nAutoMap;
      const i32 act = DungeonGetActFromLevelId(levelId);
      // Frame 0 means no cell, so these three object classes appear just in the act, mode or level
      // tested here.
      if (unit->dwClassId == 267 && act != 2 && act != 3) frame = 0;
      if (unit->dwClassId == 366 && unit->dwMode != 2) frame = 0;
      if (unit->dwClassId == 402 && levelId != 74) frame = 0;
    }
    if (frame) AutomapAddUnitCell(unit, frame, AUTOMAP_TREE_UNITS);
  }
}

// A hidden tile is passed over even when force is set; force replaces just the test of the 0x20000
// flag.
void RevealTiles(GameRoom* room, DrlgTile* tiles, i32 count, u32 force, i32 tree) {
  for (i32 i = 0; tiles && i < count; ++i) {
    DrlgTile* tile = &tiles[i];
    if (tile->dwFlags & ROOMTILE_HIDDEN) continue;
    if (force || (tile->dwFlags & 0x20000)) AutomapAddTile(tile, room, tree);
  }
}

}  // namespace

i32 AutomapGetCellClass(i32 frame) {
  // Building on demand lets cells be compared before AutomapCellsInit has run.
  if (!gClassesBuilt) BuildClasses();
  return frame >= 0 && frame < AUTOMAP_CLASS_FRAMES ? gClasses[frame] : -1;
}

// The class of the new cell decides, so the test is not symmetric. At one position a new frame 20
// (class 4) against a node with frame 5 (no class) gives 15 and goes in, while a new 5 against a
// node with 20 gives 0 and is a duplicate. Two frames of one class, such as 20 and 38, also give
// 0.
i32 AutomapCompareCells(const AutomapCell* n, const AutomapCell* c) {
  if (n->y != c->y) return n->y - c->y;
  if (n->x != c->x) return n->x - c->x;
  const i32 nc = AutomapGetCellClass(n->frame);
  if (nc == -1 || nc == AutomapGetCellClass(c->frame)) return 0;
  return n->frame - c->frame;
}

bool AutomapInsertCell(AutomapCell* cell, AutomapCell** root) {
  // A result of 0 still means the cell was added, just without making the tree taller.
  return Insert(cell, root) >= 0;
}

AutomapCell* AutomapAllocCell() {
  // Slots are handed out in order: with 512 used, the next cell is slot 0 of the second block,
  // which is made when the walk reaches the empty link.
  const u32 blockIndex = gCellCount / AUTOMAP_BLOCK_CELLS;
  AutomapCellBlock** link = &gBlocks;
  for (u32 b = 0; b < blockIndex; ++b) link = &(*link)->next;
  if (!*link) *link = new AutomapCellBlock{};
  AutomapCell* cell = &(*link)->cells[gCellCount % AUTOMAP_BLOCK_CELLS];
  *cell = AutomapCell{};
  ++gCellCount;
  return cell;
}

void AutomapFreeCells() {
  while (gBlocks) {
    AutomapCellBlock* next = gBlocks->next;
    delete gBlocks;
    gBlocks = next;
  }
  gCellCount = 0;
  // The roots point into the blocks just freed, so they must be cleared. Clearing the current
  // layer is enough, because AutomapSetLevel empties a layer before leaving it.
  if (gCurrent)
    for (AutomapCell*& root : gCurrent->trees) root = nullptr;
}

u32 AutomapGetCellSlotsUsed() { return gCellCount; }

// Layer records stay in the list after a switch, so a town's sheet number is kept while its cells
// are freed.
AutomapLevel* AutomapSetLevel(u32 layer) {
  AutomapLevel* level = gLevels;
  while (level && level->layer != layer) level = level->next;
  if (!level) {
    level = new AutomapLevel{};
    level->layer = layer;
    level->next = gLevels;
    gLevels = level;
  }
  // The order matters: the old layer is saved while its cells exist, freed while gCurrent still
  // names it so that its roots are cleared, and the new layer is made current before loading
  // because AutomapAddCell writes to gCurrent.
  if (level != gCurrent) {
    if (gCurrent) AutomapSaveLevel();
    AutomapFreeCells();
    gCurrent = level;
    AutomapLoadLevel();
  }
  return level;
}

AutomapLevel* AutomapGetCurrentLevel() { return gCurrent; }

u32 AutomapGetLevelLayer(i32 levelId) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  return defs && defs->nLayer > 0 ? static_cast<u32>(defs->nLayer) : 0;
}

bool AutomapAddCell(i32 frame, i32 x, i32 y, i32 tree, u32 saved) {
  if (!gCurrent || tree < 0 || tree >= AUTOMAP_TREES) return false;
  if (!Fits16(frame) || !Fits16(x) || !Fits16(y)) {
    // Data and the file may carry such a value: the cell is dropped.
    if (gLoggedLayers.insert(gCurrent->layer).second)
      LogPrintf("Automap: a cell of layer %u (frame %d at %d, %d) leaves the 16-bit range and is dropped",
                gCurrent->layer, frame, x, y);
    return false;
  }
  // A cell the tree refuses as a duplicate still uses up its slot until the next AutomapFreeCells,
  // so the slot count can exceed the node count.
  AutomapCell* cell = AutomapAllocCell();
  cell->saved = saved;
  cell->frame = static_cast<i16>(frame);
  cell->x = static_cast<i16>(x);
  cell->y = static_cast<i16>(y);
  return AutomapInsertCell(cell, &gCurrent->trees[tree]);
}

u32 AutomapCountTree(i32 tree) {
  return gCurrent && tree >= 0 && tree < AUTOMAP_TREES ? CountNodes(gCurrent->trees[tree]) : 0;
}

u32 AutomapCountCells() {
  u32 n = 0;
  for (i32 t = 0; t < AUTOMAP_TREES; ++t) n += AutomapCountTree(t);
  return n;
}

void AutomapWalkTree(i32 tree, AutomapCellVisit visit, void* context) {
  if (gCurrent && tree >= 0 && tree < AUTOMAP_TREES) Walk(gCurrent->trees[tree], visit, context);
}

void AutomapAddTile(DrlgTile* tile, GameRoom* room, i32 tree) {
  // The mark is set before the lookups below, so a tile that yields no frame is not tried again.
  if (!tile || (tile->dwFlags & ROOMTILE_ON_AUTOMAP)) return;
  tile->dwFlags |= ROOMTILE_ON_AUTOMAP;
  if (!tile->ptTile) return;
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(DungeonGetLevelId(room));
  if (!defs) return;
  const i32 orientation = static_cast<i32>(VqCMPTileGetOrientation(tile->ptTile));
  const i32 frame = DataTablesGetAutomapCel(defs->nLevelType, orientation,
                                            static_cast<i32>(VqCMPTileGetMainIndex(tile->ptTile)),
                                            static_cast<i32>(VqCMPTileGetSubIndex(tile->ptTile)));
  if (frame < 0) return;
  // Tile positions count from the room's corner, so the room's own tile position is added before
  // the conversion to screen coordinates.
  const DrlgRoom* drlg = DungeonGetDrlgRoomUnchecked(room);
  i32 x = (drlg ? drlg->nTileX : 0) + tile->nX;
  i32 y = (drlg ? drlg->nTileY : 0) + tile->nY;
  DungeonTileToScreenCoords(&x, &y);
  x = Div10(x);
  y = Div10(y);
  // Added after the division, so the 24 is in automap units and not in pixels.
  if (orientation >= 16) y += 24;
  AutomapAddCell(frame, x, y, tree, 0);
}

void AutomapAddUnitCell(Unit* unit, i32 frame, i32 tree) {
  if (!unit) return;
  // Same scale of ten as the tiles, with a small offset: pixel 805, 400 becomes 81, 37.
  AutomapAddCell(frame, UnitGetPixelX(unit) / 10 + 1, UnitGetPixelY(unit) / 10 - 3, tree, 0);
}

// Repeated calls add nothing for tiles and units already marked, because the marks sit on them and
// not on the cells.
void AutomapRevealRoom(GameRoom* room, u32 force) {
  if (!room) return;
  i32 count = 0;
  DrlgTile* floors = DungeonGetRoomFloorTiles(room, &count);
  RevealTiles(room, floors, count, force, AUTOMAP_TREE_FLOORS);
  DrlgTile* walls = DungeonGetRoomWallTiles(room, &count);
  RevealTiles(room, walls, count, force, AUTOMAP_TREE_WALLS);
  AddRoomUnits(room);
}

void AutomapUpdate() {
  if (GetUIStateUnchecked(UIStateAutomap)) ClientLogEvent("automap cells %u", AutomapCountCells());
  // Skipped steps leave the last position alone, so the distance walked meanwhile still counts
  // afterwards.
  if (gSkip > 0) {
    --gSkip;
    return;
  }
  Unit* player = GetPlayerUnit();
  // Without a controlled unit there is nothing to explore from (a dropped
  // game between frames): the step waits.
  if (!player) return;
  const i32 px = UnitGetPixelX(player), py = UnitGetPixelY(player);
  const i32 dx = std::abs(px - gLastX), dy = std::abs(py - gLastY);
  // Estimates the distance without a square root, as the longer side plus half the shorter. A move
  // of 60 by 40 gives 80 and reveals; 70 by 10 gives 75 and waits.
  if (std::max(dx, dy) + std::min(dx, dy) / 2 < 80) return;
  // Stored before the room is checked, so a unit without a room has to move on by another 80
  // before the next try.
  gLastX = px;
  gLastY = py;
  GameRoom* room = UnitGetRoom(player);
  if (!room) return;
  const u32 layer = AutomapGetLevelLayer(DungeonGetLevelId(room));
  AutomapSetLevel(layer);
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  // Rooms of another layer are left out, since their cells would land in the trees of the current
  // one.
  for (u32 i = 0; near && i < count; ++i)
    if (near[i] && AutomapGetLevelLayer(DungeonGetLevelId(near[i])) == layer) AutomapRevealRoom(near[i], 0);
}

void AutomapSkipUpdates() { gSkip = 2; }

void AutomapPresetRoomBuilt(GameRoom* room) {
  if (!room) return;
  // The visit must outlive the reveal: cells go to whichever layer is current, and its destructor
  // switches back.
  LayerVisit visit(AutomapGetLevelLayer(DungeonGetLevelId(room)));
  AutomapRevealRoom(room, 1);
}

void AutomapAddTownMap(i32 levelId, i32 variant, i32 tileX, i32 tileY) {
  struct TownGrid {
    i32 level, sheet, columns, rows, width, height, shiftX, shiftY;
  };
  static const TownGrid kGrids[] = {
      {40, 1, 5, 4, 160, 100, 53, -81},
      {103, 2, 2, 2, 136, 90, -3, -50},
      {109, 3, 3, 2, 180, 170, -20, -155},
  };
  // Numbers cover both sets of level 40's pieces, 0 to 19 and 20 to 39.
  static const i32 kLeftOut40[] = {0, 10, 15, 16, 19, 20, 25, 30, 35, 36, 39};
  const TownGrid* grid = nullptr;
  for (const TownGrid& g : kGrids)
    if (g.level == levelId) grid = &g;
  if (!grid) {
    LogPrintf("Automap: level %d has no town map; nothing is added", levelId);
    return;
  }
  LayerVisit visit(AutomapGetLevelLayer(levelId));
  i32 cx = tileX, cy = tileY;
  DungeonTileToScreenCoords(&cx, &cy);
  cx = Div10(cx);
  cy = Div10(cy);
  // Centers the grid on the given tile, then applies the shift. For level 40 the corner lies at cx
  // - 400 - 53 and cy - 200 + 81.
  const i32 x0 = cx - grid->width * grid->columns / 2 - grid->shiftX;
  const i32 y0 = cy - grid->height * grid->rows / 2 - grid->shiftY;
  // The grid of level 40 has 20 pieces, so a variant other than 1 starts at the second set. Other
  // levels ignore the variant.
  i32 frame = levelId == 40 && variant != 1 ? 20 : 0;
  for (i32 row = 0; row < grid->rows; ++row) {
    // The frame advances in the loop header, so a piece left out still uses its number and its
    // place in the grid.
    for (i32 column = 0; column < grid->columns; ++column, ++frame) {
      if (levelId == 40 && std::find(std::begin(kLeftOut40), std::end(kLeftOut40), frame) != std::end(kLeftOut40))
        continue;
      AutomapAddCell(frame, x0 + column * grid->width, y0 + row * grid->height, AUTOMAP_TREE_TOWN, 0);
    }
  }
  // Set while the visit lasts, so it reaches the town's record and not that of the layer returned
  // to.
  if (gCurrent) gCurrent->sheet = static_cast<u32>(grid->sheet);
}

void AutomapCellsInit() {
  BuildClasses();
  // Runs the full shutdown first, so a layer still current is saved before it is forgotten.
  AutomapCellsShutdown();
  gSkip = 0;
  gLastX = gLastY = 0;
  gLoggedLayers.clear();
}

void AutomapCellsShutdown() {
  if (gCurrent) AutomapSaveLevel();
  // Must come before the records are deleted, because it clears the roots through gCurrent.
  AutomapFreeCells();
  while (gLevels) {
    AutomapLevel* next = gLevels->next;
    delete gLevels;
    gLevels = next;
  }
  // Leaves no pointer to a deleted record, so the next AutomapSetLevel starts without saving an
  // old layer.
  gCurrent = nullptr;
}
