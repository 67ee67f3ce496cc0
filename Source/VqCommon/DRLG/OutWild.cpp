// The first act's outdoor levels: border, rivers with their bridge, the
// feature and corner presets, roads from every road end to one hub, the
// waypoint, shrines and the level's own presets.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutBuild.h"
#include "VqCommon/PATH/Path.h"

namespace {

// Lays out a first-act outdoor level on its grid of cells. OutdoorBuildWilderness runs the steps
// in a fixed order, and later steps depend on earlier ones through the preset grid, the cell flags
// and dwFlags, where OUTDOOR_FEATURE says that the level has its feature. For the roads, ends are
// collected, a hub is chosen, a bounded search links them through cells without presets, and the
// cell paths become tile paths. Random choices advance the level's one seed, so adding, dropping
// or moving a draw changes what follows.
constexpr i32 kRiverLeft[12] = {2, 0, 1, 3, 0, 0, 1, 2, 2, 1, 3, 3};
constexpr i32 kRiverRight[12] = {2, 3, 1, 0, 2, 1, 0, 0, 3, 3, 1, 2};

DrlgOutdoorInfo* Info(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

i32 W(const DrlgLevel* level) { return Info(level)->tRect.nWidth; }
i32 H(const DrlgLevel* level) { return Info(level)->tRect.nHeight; }

i32 DefAt(const DrlgLevel* level, i32 x, i32 y) {
  const DrlgOutdoorInfo* info = Info(level);
  return DrlgGridInBounds(&info->tPresetGrid, x, y) ? static_cast<i32>(DrlgGridGet(&info->tPresetGrid, x, y)) : 0;
}

u32 CellAt(const DrlgLevel* level, i32 x, i32 y) {
  const DrlgOutdoorInfo* info = Info(level);
  return DrlgGridInBounds(&info->tCellFlagGrid, x, y) ? DrlgGridGet(&info->tCellFlagGrid, x, y) : 0;
}

u32 FileAt(const DrlgLevel* level, i32 x, i32 y) {
  return (CellAt(level, x, y) & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT;
}

u32 LowStep(DrlgLevel* level) {
  SeedStep(&level->tSeed);
  return SeedGetLow(&level->tSeed) & 0xFFFF;
}

// Whether the preset found a place is not checked, so a level can end up without it.
void Random(DrlgLevel* level, i32 def) { OutdoorPlaceRandom(level, def, -1, 0, 15); }
void NearRoad(DrlgLevel* level, i32 def) { OutdoorPlaceNearRoad(level, def, -1); }

// ---- the road search ----------------------------------------------------------------------

// Increments of the direction orders: the first to the base, the rest to the current.
constexpr i32 kOrders[4][4] = {{0, 1, 2, 3}, {0, 1, 1, 1}, {3, 2, 1, 2}, {0, 3, 2, 1}};
// Directions 0 to 3 are right, down, left and up, with y growing downward; adding 1 modulo 4 turns
// clockwise. The sides of road ends use the same numbers.
constexpr i32 kStepX[4] = {1, 0, -1, 0};
constexpr i32 kStepY[4] = {0, 1, 0, -1};

// One cell of the path being tried. A node has a single child, which is overwritten when the node
// turns to another direction, so the nodes in use form one line and the pool is spent by path
// length, not by cells visited.
struct RoadNode {
  i32 f, h, g, x, y;
  i32 tried;
  i32 row, entry;  // the direction order and its entry in use
  u8 dir;
  RoadNode* parent;
  RoadNode* child;
};

// Each search owns its pool: it takes nothing from the generator's memory.
struct RoadPool {
  RoadNode nodes[WILD_ROAD_NODES];
  i32 used;
};
// A search result points into this pool and the next search on the thread overwrites it, so
// WildFindRoadPath copies the path into vertices first.
thread_local RoadPool tRoadPool;

// Twice the longer side plus the shorter: (3, -1) gives 7. A step costs 2, so the estimate is
// exact along a straight line and below the real cost elsewhere: those 4 steps cost 8.
i32 Cost(i32 dx, i32 dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return (dx < dy ? dx : dy) + 2 * (dx < dy ? dy : dx);
}

// The 4-way base direction from a cell towards another.
i32 BaseDir(i32 x, i32 y, i32 tx, i32 ty) {
  // Squares are unsigned: cells near the grid are moved clear of zero.
  const PathPoint a{static_cast<u16>(x + 4096), static_cast<u16>(y + 4096)};
  const PathPoint b{static_cast<u16>(tx + 4096), static_cast<u16>(ty + 4096)};
  return (PathGetPreferredDir(a, b) / 2) & 3;
}

// Only NOT_FOUND is worth another try with a higher threshold; the last two end the road's search.
enum SearchResult { FOUND, NOT_FOUND, POOL_FULL, OUT_OF_STEPS };

bool OnAncestors(const RoadNode* node, i32 x, i32 y) {
  for (const RoadNode* n = node; n; n = n->parent)
    if (n->x == x && n->y == y) return true;
  return false;
}

// Moves the node to its next direction; false once it has tried its share.
bool Advance(RoadNode* node) {
  // A child starts at tried 0 and uses entries 0 to 2 of its order; the root starts at -1 and uses
  // all four. With base direction 0 and row 0 the root goes right, down, up, left.
  if (node->tried < 4) {
    ++node->entry;
    if (node->entry < 4) node->dir = static_cast<u8>((node->dir + kOrders[node->row][node->entry]) & 3);
    ++node->tried;
  }
  return node->tried != 3;
}

// Depth-first search without recursion: the parent links are the stack. A move is refused when it
// is blocked, revisits the path or breaks the threshold, and the node then turns to its next
// direction.
SearchResult Bounded(const DrlgOutdoorInfo* info, RoadNode* root, i32 tx, i32 ty, i32 threshold, RoadNode** goal,
                     u32* steps) {
  RoadNode* node = root;
  for (;;) {
    // Charged on each pass, refused moves included. The counter is the caller's, so the rounds
    // with rising thresholds share one budget.
    if (*steps == 0) return OUT_OF_STEPS;
    --*steps;
    if (node->x == tx && node->y == ty) {
      *goal = node;
      return FOUND;
    }
    const i32 nx = node->x + kStepX[node->dir], ny = node->y + kStepY[node->dir];
    // The target is let through before the tests, so a hub in a preset's cell can still be
    // reached.
    bool passable = nx == tx && ny == ty;
    if (!passable)
      passable = DrlgGridInBounds(&info->tCellFlagGrid, nx, ny) &&
                 !(DrlgGridGet(&info->tCellFlagGrid, nx, ny) & OUTDOOR_CELL_PRESET) && !OnAncestors(node, nx, ny);
    if (passable) {
      const i32 g = node->g + 2, h = Cost(nx - tx, ny - ty);
      if (g + h <= threshold) {
        RoadNode* child = node->child;
        if (!child) {
          if (tRoadPool.used >= WILD_ROAD_NODES) return POOL_FULL;
          child = &tRoadPool.nodes[tRoadPool.used++];
          // The slot may hold links of an earlier search, so the pointer is cleared when the slot
          // is taken.
          child->child = nullptr;
          node->child = child;
        }
        child->f = g + h;
        child->h = h;
        child->g = g;
        child->tried = 0;
        child->x = nx;
        child->y = ny;
        const i32 b = BaseDir(nx, ny, tx, ty);
        // The row is the direction of arrival relative to the base one. Arriving downward (1) with
        // the target to the right (0) picks row 1, which tries right, down, then left.
        child->row = (node->dir - b) & 3;
        child->entry = 0;
        child->dir = static_cast<u8>((kOrders[child->row][0] + b) & 3);
        child->parent = node;
        node = child;
        continue;
      }
    }
    // Advance, backtracking through the nodes that have tried their share.
    while (!Advance(node)) {
      if (node == root) return NOT_FOUND;
      node = node->parent;
    }
  }
}

DrlgVertex* NewVertex(DrlgLevel* level, i32 x, i32 y) {
  DrlgVertex* v = DrlgVertexAlloc(level->ptDrlg->ptMemPool, 0);
  v->nX = x;
  v->nY = y;
  v->ptNext = nullptr;
  return v;
}

}  // namespace

// ---- the builder ------------------------------------------------------------------------

i32 WildRiverFile(i32 def, u32 cellFlags, i32 right) {
  // File 3 is the one on which WildPlaceBridge accepts a bridge; a blocked cell without a def gets
  // 0 and so can't carry one.
  if (def == 0) return cellFlags & OUTDOOR_CELL_BLOCKED ? 0 : 3;
  if (def == 7 && ((cellFlags & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT) == 3) return 3;
  if (def < 4 || def > 15) return 0;
  // The tables start at def 4, and the check above keeps the index within 0 to 11: def 9 is index
  // 5 and gives file 0 on the left, 1 on the right.
  return right ? kRiverRight[def - 4] : kRiverLeft[def - 4];
}

void OutdoorBuildWilderness(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  if (id != 2 && id != 3 && id != 17) OutdoorTagAltBorder(level);
  OutdoorMarkExits(level);
  OutdoorPlaceBorderPresets(level);
  const bool fields = id >= 2 && id <= 7;
  if (fields) {
    // Substitution types 0 to 3 are applied one at a time around the feature and corner steps, so
    // each works on what has been placed so far. The roads follow because they start from placed
    // presets and go around them.
    OutdoorApplyLvlSub(level, 0, 4);
    WildPlaceFeatures(level);
    OutdoorApplyLvlSub(level, 1, 4);
    OutdoorApplyLvlSub(level, 2, 4);
    WildPlaceCornerPresets(level);
    OutdoorApplyLvlSub(level, 3, 4);
    WildBuildRoads(level);
  }
  if (id == 39)
    for (i32 type = 0; type < 4; ++type) OutdoorApplyLvlSub(level, type, 4);
  if (id >= 3 && id <= 6) OutdoorPlaceWaypoint(level);
  if (fields) OutdoorPlaceShrines(level, 5);
  // Some of these presets are placed near a road, so the road cells have to be marked by now.
  WildPlaceLevelPresets(level);
}

void WildPlaceFeatures(DrlgLevel* level) {
  if (level->eLevelId == 39) return;
  DrlgOutdoorInfo* info = Info(level);
  const i32 w = W(level), h = H(level);
  if (info->dwFlags & (OUTDOOR_RIVER_RIGHT | OUTDOOR_RIVER_EDGE))
    if (WildRiverColumnsFree(level, w - 2)) WildPlaceRiver(level, w - 2);
  if ((info->dwFlags & OUTDOOR_ALT_BORDER) && !(info->dwFlags & OUTDOOR_FEATURE)) {
    const bool columns = LowStep(level) & 1;
    bool done = false;
    for (i32 a = 0; a < (columns ? w : h) && !done; ++a)
      for (i32 b = 0; b < (columns ? h : w) && !done; ++b)
        done = columns ? WildReplaceBorderCorner(level, a, b) : WildReplaceBorderCorner(level, b, a);
    if (!done) {
      LogPrintf("Outdoor level %d: an alternate border without a corner to replace", level->eLevelId);
      ERROR_HALT(__LINE__);
    }
  }
  if ((info->dwFlags & (OUTDOOR_RIVER_RIGHT | OUTDOOR_RIVER_EDGE | OUTDOOR_RIVER_MIDDLE)) &&
      !(info->dwFlags & OUTDOOR_FEATURE)) {
    // Two bits pick one of four spots inset from the corners. With w = 12, h = 10 and a river on
    // the right, r = 0 gives cell (7, 6) and r = 3 gives (3, 3).
    const u32 r = LowStep(level) & 3;
    i32 x = r & 1 ? 3 : (info->dwFlags & OUTDOOR_RIVER_MIDDLE ? w - 4 : w - 5);
    const i32 y = r & 2 ? 3 : h - 4;
    // On a narrow level the middle river, laid later, would cover the
    // feature's cell: it goes on the bank beside instead.
    if (info->dwFlags & OUTDOOR_RIVER_MIDDLE) {
      if (x == w / 2 - 1) x = w / 2 - 2;
      else if (x == w / 2) x = w / 2 + 1;
    }
    OutdoorPlacePreset(level, x, y, level->eLevelId == 2 ? 52 : 51, -1, 0);
    info->dwFlags |= OUTDOOR_FEATURE;
  }
}

// The new defs 24 and 25 count as road ends later, and the flag keeps a second feature from being
// placed.
u32 WildReplaceBorderCorner(DrlgLevel* level, i32 x, i32 y) {
  const i32 def = DefAt(level, x, y);
  if (def != 16 && def != 17) return 0;
  OutdoorPlacePreset(level, x, y, def == 16 ? 25 : 24, -1, 0);
  Info(level)->dwFlags |= OUTDOOR_FEATURE;
  return 1;
}

void WildPlaceCornerPresets(DrlgLevel* level) {
  if (level->eLevelId == 39) return;
  DrlgOutdoorInfo* info = Info(level);
  const i32 w = W(level), h = H(level);
  if (info->dwFlags & OUTDOOR_RIVER_MIDDLE)
    if (WildRiverColumnsFree(level, w / 2 - 1)) WildPlaceRiver(level, w / 2 - 1);
  if (info->dwFlags & WILD_CORNER_TOP_LEFT) OutdoorPlacePreset(level, 0, 0, 3, 1, 0);
  if (info->dwFlags & WILD_CORNER_TOP_RIGHT) OutdoorPlacePreset(level, w - 7, 0, 3, 2, 0);
  if (info->dwFlags & WILD_CORNER_LEFT) OutdoorPlacePreset(level, 0, 1, 2, 1, 0);
  if (info->dwFlags & WILD_CORNER_LOW_LEFT) OutdoorPlacePreset(level, 0, h - 6, 2, 1, 0);
  if (info->dwFlags & OUTDOOR_FEATURE) return;
  u32 placed = 0;
  if (level->eLevelId == 2) {
    const DrlgRect town = DrlgLevelGetRect(DrlgGetLevel(level->ptDrlg, 1));
    placed = OutdoorPlaceFarthest(level, town, 52, -1, 1, 15);
  } else {
    placed = OutdoorPlaceRandom(level, 51, -1, 1, 15);
  }
  // The level's data leave no room: the level goes without its feature
  // rather than ending the game that builds it.
  if (!placed) {
    LogPrintf("Outdoor level %d: no room for its feature preset; the level has none", level->eLevelId);
    return;
  }
  info->dwFlags |= OUTDOOR_FEATURE;
}

u32 WildRiverColumnsFree(DrlgLevel* level, i32 column) {
  for (i32 y = 0; y < H(level); ++y)
    if ((CellAt(level, column, y) | CellAt(level, column + 1, y)) & OUTDOOR_CELL_ALTEDGE) return 0;
  return 1;
}

void WildPlaceRiver(DrlgLevel* level, i32 column) {
  for (i32 y = 0; y < H(level); ++y) {
    // The file is chosen from the def and flags the cell has before the river preset goes in.
    OutdoorPlacePreset(level, column, y, 26, WildRiverFile(DefAt(level, column, y), CellAt(level, column, y), 0), 0);
    OutdoorPlacePreset(level, column + 1, y, 27,
                       WildRiverFile(DefAt(level, column + 1, y), CellAt(level, column + 1, y), 1), 0);
  }
  if (Info(level)->dwFlags & (OUTDOOR_RIVER_RIGHT | OUTDOOR_RIVER_MIDDLE)) WildPlaceBridge(level, column);
}

void WildPlaceBridge(DrlgLevel* level, i32 column) {
  const i32 n = H(level) - 2;
  if (n < 1) return;
  const bool right = Info(level)->dwFlags & OUTDOOR_RIVER_RIGHT;
  const i32 start = static_cast<i32>(SeedRoll(&level->tSeed, n));
  for (i32 i = 0; i < n; ++i) {
    // Tries the rows 1 to H - 2 once each, from a random one and wrapping: with H = 10 and start 5
    // the order is 6, 7, 8, 1 and so on to 5.
    const i32 y = (start + i) % n + 1;
    if (!OutdoorCellFree(level, column - 1, y)) continue;
    // With a right river the cell beyond is outside the level, so only the left bank has to be
    // free.
    if (!right && !OutdoorCellFree(level, column + 2, y)) continue;
    if (FileAt(level, column, y) != 3 || FileAt(level, column + 1, y) != 3) continue;
    // File 1 marks the left half; WildFindBridgeCell and WildCollectRoadEnds look for it.
    OutdoorPlacePreset(level, column, y, 28, 1, 0);
    OutdoorPlacePreset(level, column + 1, y, 28, right ? 3 : 2, 0);
    return;
  }
}

void WildFindBridgeCell(DrlgLevel* level, i32 column, i32* x, i32* y) {
  *x = *y = -1;
  for (i32 row = 1; row <= H(level) - 2; ++row)
    if (DefAt(level, column, row) == 28 && FileAt(level, column, row) == 1) {
      *x = column;
      *y = row;
      return;
    }
}

// One time in four the preset is tried twice. Otherwise it is tried once, and with extra set def
// 49 joins it half the time, 3 in 8 overall. The second draw happens only with extra set.
void WildPlacePair(DrlgLevel* level, i32 def, i32 extra) {
  if ((LowStep(level) & 3) == 0) {
    NearRoad(level, def);
    NearRoad(level, def);
    return;
  }
  NearRoad(level, def);
  if (extra && (LowStep(level) & 1)) NearRoad(level, 49);
}

void WildPlaceLevelPresets(DrlgLevel* level) {
  switch (level->eLevelId) {
    case 2:
      NearRoad(level, 46);
      WildPlacePair(level, 47, 0);
      Random(level, 29);
      Random(level, 30);
      break;
    case 3:
      WildPlacePair(level, 48, 1);
      Random(level, 44);
      Random(level, 29);
      Random(level, 30);
      break;
    case 4:
      NearRoad(level, 160);
      NearRoad(level, 45);
      Random(level, 162);
      WildPlacePair(level, 47, 1);
      WildPlacePair(level, 42, 0);
      Random(level, 31);
      break;
    case 5:
      for (i32 def : {161, 41, 40}) Random(level, def);
      WildPlacePair(level, 48, 1);
      WildPlacePair(level, 43, 0);
      Random(level, 29);
      Random(level, 30);
      break;
    case 6:
      for (i32 def : {163, 38, 39}) Random(level, def);
      WildPlacePair(level, 47, 1);
      WildPlacePair(level, 42, 0);
      Random(level, 29);
      Random(level, 30);
      break;
    case 7:
      WildPlacePair(level, 48, 1);
      WildPlacePair(level, 43, 0);
      Random(level, 31);
      break;
    case 17:
      OutdoorPlacePreset(level, 1, 1, 108, -1, 0);
      break;
    case 39:
      for (i32 def : {50, 46, 31, 38, 39, 29, 30}) Random(level, def);
      break;
    default:
      break;
  }
}

// ---- roads ------------------------------------------------------------------------------

void WildBuildRoads(DrlgLevel* level) {
  DrlgOutdoorInfo* info = Info(level);
  WildCollectRoadEnds(level);
  WildFindHub(level);
  for (i32 i = 0; i < info->nRoadCount; ++i)
    if (WildFindRoadPath(level, i)) {
      // The chain still holds cell coordinates here; WildRoadToTiles turns them into tiles, so the
      // marking cannot come after it. A road without a path is skipped and the others go on.
      DrlgGridMarkChain(&info->tCellFlagGrid, info->ptRoadChain[i], OUTDOOR_CELL_ROAD);
      WildRoadToTiles(level, i);
    }
}

namespace {

void AddRoadEnd(DrlgLevel* level, i32 x, i32 y, i32 side) {
  DrlgOutdoorInfo* info = Info(level);
  if (info->nRoadCount >= OUTDOOR_MAX_ROADS) {
    LogPrintf("Outdoor level %d: road end at tile (%d, %d) past the %d roads dropped", level->eLevelId, x, y,
              OUTDOOR_MAX_ROADS);
    return;
  }
  info->tRoadEnd[info->nRoadCount++] = DrlgOutdoorPoint{x, y, static_cast<u8>(side)};
}

}  // namespace

void WildCollectRoadEnds(DrlgLevel* level) {
  DrlgOutdoorInfo* info = Info(level);
  info->nRoadCount = 0;
  static constexpr i32 kGate[4][2] = {{59, 19}, {29, 35}, {4, 22}, {29, 3}};
  for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
    const auto* other = static_cast<const DrlgLevel*>(e->ptOther);
    if (!other || e->nKind != DRLGEXIT_LEVEL) continue;
    if (other->eLevelId == 1 && e->nDirection >= 0 && e->nDirection < 4)
      AddRoadEnd(level, other->nTileX + kGate[e->nDirection][0], other->nTileY + kGate[e->nDirection][1],
                 e->nDirection);
    else if (other->eLevelId == 26)
      AddRoadEnd(level, other->nTileX + 27, other->nTileY + 13, 1);
  }
  const i32 w = W(level), h = H(level);
  for (i32 x = 0; x < w; ++x)
    for (i32 y = 0; y < h; ++y) {
      const u32 f = FileAt(level, x, y);
      // 4 stands for no road end; 0 to 3 are the way the road leads from the cell.
      i32 side = 4;
      switch (DefAt(level, x, y)) {
        case 4: side = f == 3 ? 3 : 4; break;
        case 5: side = f == 3 ? 0 : 4; break;
        case 6: side = f == 3 ? 1 : 4; break;
        case 7: side = f == 3 ? 2 : 4; break;
        case 24: side = 1; break;
        case 25: side = 0; break;
        // Only a bridge in the last two columns counts as a road end, and its road leads left.
        case 28: side = f == 1 && x == w - 2 ? 2 : 4; break;
        case 51:
        case 52: side = f != 0 ? 1 : 0; break;
        default: break;
      }
      if (side != 4) AddRoadEnd(level, level->nTileX + 8 * x + 3, level->nTileY + 8 * y + 3, side);
    }
  for (i32 i = 0; i < info->nRoadCount; ++i) info->tRoadStart[i] = WildStepInward(level, info->tRoadEnd[i]);
}

// Moves the point one cell along its side and to tile 3 of that cell: from tile 20, in cell 2,
// side 0 gives 27 and side 2 gives 11. The other axis is kept, and side 4 changes nothing.
DrlgOutdoorPoint WildStepInward(const DrlgLevel* level, DrlgOutdoorPoint p) {
  i32 qx = p.nX - level->nTileX, qy = p.nY - level->nTileY;
  switch (p.bSide) {
    case 0: qx = (qx / 8) * 8 + 11; break;
    case 1: qy = (qy / 8) * 8 + 11; break;
    case 2: qx = (qx / 8) * 8 - 5; break;
    case 3: qy = (qy / 8) * 8 - 5; break;
    default: break;
  }
  return DrlgOutdoorPoint{qx + level->nTileX, qy + level->nTileY, p.bSide};
}

void WildFindHub(DrlgLevel* level) {
  DrlgOutdoorInfo* info = Info(level);
  const i32 n = info->nRoadCount;
  if (n < 1) return;
  i32 bx = -1, by = -1;
  if (info->dwFlags & OUTDOOR_RIVER_MIDDLE) WildFindBridgeCell(level, W(level) / 2 - 1, &bx, &by);
  // With a bridge, each road goes to the half on its own side of the river, so its path need not
  // cross the water. Without one, the roads share a single cell near the average of their ends.
  if (bx != -1) {
    const i32 left = level->nTileX + 8 * bx + 3;
    for (i32 i = 0; i < n; ++i) {
      DrlgOutdoorPoint& e = info->tRoadHubEntry[i];
      e.nY = level->nTileY + 8 * by + 3;
      if (info->tRoadEnd[i].nX > left) {
        e.nX = left + 8;
        e.bSide = 0;
      } else {
        e.nX = left;
        e.bSide = 2;
      }
    }
  } else {
    i32 ax = W(level) / 2, ay = H(level) / 2;
    if (n > 1) {
      i32 sx = 0, sy = 0;
      for (i32 i = 0; i < n; ++i) {
        sx += info->tRoadEnd[i].nX - level->nTileX;
        sy += info->tRoadEnd[i].nY - level->nTileY;
      }
      // Dividing by 8 * n averages and turns tiles into cells at once: ends at tiles 3 and 67 give
      // 70 / 16 = 4.
      ax = sx / (8 * n);
      ay = sy / (8 * n);
    }
    i32 hx = ax + 7, hy = ay;
    bool found = false;
    for (i32 r = 0; r < 8 && !found; ++r) {
      // Searches a cross, not a square: left, down, up, right at distances 0 to 7. Without a free
      // cell the hub stays at (ax + 7, ay).
      const i32 cand[4][2] = {{ax - r, ay}, {ax, ay + r}, {ax, ay - r}, {ax + r, ay}};
      for (const auto& c : cand)
        if (OutdoorCellFree(level, c[0], c[1])) {
          hx = c[0];
          hy = c[1];
          found = true;
          break;
        }
    }
    // Side 4 keeps WildStepInward from moving the hub and WildRoadToTiles from adding an entry
    // vertex.
    const DrlgOutdoorPoint entry{level->nTileX + 8 * hx + 3, level->nTileY + 8 * hy + 3, 4};
    for (i32 i = 0; i < n; ++i) info->tRoadHubEntry[i] = entry;
  }
  for (i32 i = 0; i < n; ++i) info->tRoadHub[i] = WildStepInward(level, info->tRoadHubEntry[i]);
}

u32 WildFindRoadPath(DrlgLevel* level, i32 road) {
  DrlgOutdoorInfo* info = Info(level);
  if (road < 0 || road >= info->nRoadCount) return 0;
  DrlgVerFreeRing(level->ptDrlg->ptMemPool, &info->ptRoadChain[road]);
  const i32 sx = (info->tRoadStart[road].nX - level->nTileX) / 8, sy = (info->tRoadStart[road].nY - level->nTileY) / 8;
  const i32 tx = (info->tRoadHub[road].nX - level->nTileX) / 8, ty = (info->tRoadHub[road].nY - level->nTileY) / 8;
  if (std::abs(sx - tx) + std::abs(sy - ty) < 2) {
    // Hub first, as a searched path runs.
    DrlgVertex* hub = NewVertex(level, tx, ty);
    hub->ptNext = NewVertex(level, sx, sy);
    info->ptRoadChain[road] = hub;
    return 1;
  }
  const i32 h0 = Cost(sx - tx, sy - ty);
  RoadNode* root = &tRoadPool.nodes[0];
  // The first round allows 1.5 times the estimate, later ones 5 more each: for h0 = 20 the
  // thresholds run 30, 35 and so on to 60, seven rounds, before the road is given up.
  i32 threshold = h0 + h0 / 2;
  const i32 limit = threshold + 35;
  RoadNode* goal = nullptr;
  // The search is depth first within the bound: far ends around presets
  // could take it past any wait, so its steps are counted.
  u32 steps = WILD_ROAD_STEPS;
  for (;;) {
    tRoadPool.used = 1;
    *root = RoadNode{h0, h0, 0, sx, sy, -1, 0, 0, static_cast<u8>(BaseDir(sx, sy, tx, ty)), nullptr, nullptr};
    const SearchResult r = Bounded(info, root, tx, ty, threshold, &goal, &steps);
    if (r == POOL_FULL) return 0;
    if (r == OUT_OF_STEPS) {
      LogPrintf("Outdoor level %d: road %d from cell (%d, %d) to its hub (%d, %d) dropped after %u search steps",
                level->eLevelId, road, sx, sy, tx, ty, WILD_ROAD_STEPS);
      return 0;
    }
    threshold += 5;
    if (r == FOUND) break;
    if (threshold >= limit) return 0;
  }
  DrlgVertex* head = nullptr;
  DrlgVertex* tail = nullptr;
  // Following the parents from the goal yields the hub first and the start last, the order
  // WildRoadToTiles expects.
  for (const RoadNode* n = goal; n; n = n->parent) {
    DrlgVertex* v = NewVertex(level, n->x, n->y);
    if (tail)
      tail->ptNext = v;
    else
      head = v;
    tail = v;
  }
  info->ptRoadChain[road] = head;
  return 1;
}

// Rewrites the chain in tiles. It then runs: hub entry if that has a side, hub, the cells between,
// road start, road end.
void WildRoadToTiles(DrlgLevel* level, i32 road) {
  DrlgOutdoorInfo* info = Info(level);
  static constexpr i32 kJx[4] = {1, 0, -1, 0};
  static constexpr i32 kJy[4] = {0, 1, 0, -1};
  i32 phase = static_cast<i32>(LowStep(level) & 3);
  DrlgVertex* first = info->ptRoadChain[road];
  if (!first) return;
  const DrlgOutdoorPoint entry = info->tRoadHubEntry[road];
  if (entry.bSide != 4) {
    DrlgVertex* v = NewVertex(level, entry.nX, entry.nY);
    v->ptNext = first;
    info->ptRoadChain[road] = v;
  }
  first->nX = info->tRoadHub[road].nX;
  first->nY = info->tRoadHub[road].nY;
  DrlgVertex* v = first->ptNext;
  DrlgVertex* last = first;
  for (; v && v->ptNext; v = v->ptNext) {
    // Each offset is -2 to 3 around tile 3, so the vertex stays within tiles 1 to 6 of its cell.
    // The phase pulls it right, down, left and up in turn, which makes the road wind.
    const i32 jx = static_cast<i32>(LowStep(level) & 1) + 2 * kJx[phase];
    const i32 jy = static_cast<i32>(LowStep(level) & 1) + 2 * kJy[phase];
    v->nX = level->nTileX + 8 * v->nX + jx + 3;
    v->nY = level->nTileY + 8 * v->nY + jy + 3;
    phase = (phase + 1) % 4;
    last = v;
  }
  if (v) {
    // The loop stops short of the last vertex, which gets the start's exact tile without a random
    // offset.
    v->nX = info->tRoadStart[road].nX;
    v->nY = info->tRoadStart[road].nY;
    last = v;
  }
  last->ptNext = NewVertex(level, info->tRoadEnd[road].nX, info->tRoadEnd[road].nY);
}

void OutdoorInstallActBuilders() {
  OutdoorSetActBuilder(0, OutdoorBuildWilderness);
  OutdoorSetActBuilder(1, sAddTheExitsAndStuff);
  OutdoorSetActBuilder(2, OutdoorBuildThirdAct);
  OutdoorSetActBuilder(3, OutdoorBuildFourthAct);
  OutdoorSetActBuilder(4, OutdoorBuildFifthAct);
}
