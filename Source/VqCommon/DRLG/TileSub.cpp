/*
 * Replaces patches of a level or room with patterns taken from small preset maps, whose clusters
 * are rectangles of cells with variant copies to their right. Each table row's map is copied once
 * into grids shared by all games, and both passes read these copies. The level pass tries clusters
 * at shuffled grid positions and changes the level through the context's callbacks. The room pass
 * writes into the room's floor, wall and orientation grids and adds roofs and units directly.
 * Random choices come from the level's or room's seed, so the number and order of rolls affect
 * what is generated.
 */
#include "VqCommon/DRLG/TileSub.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgPreset.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomTile.h"

namespace {

// Covers bits 8 to 15 and 20 to 25. ExactMatch applies it to wall words as well.
constexpr u32 kOpenGroundBits = 0x03F0FF00;  // main and sub of a floor word

// A row's loaded state, made once whatever the number of games asking.
struct SubState {
  // Makes the first caller load the file while others asking for the same row wait, without
  // holding gStatesLock during the load.
  std::once_flag once;
  TileSubFile file{};
  // True when the map was obtained by Load itself; only then does TileSubFreeFile release it.
  bool ownReference = false;
};

// Guards the map of states, not the contents of a state.
std::mutex gStatesLock;
std::unordered_map<const LvlSubRecord*, std::unique_ptr<SubState>> gStates;

// The returned pointer survives later insertions, because the table holds each state through a
// unique_ptr. It is valid until TileSubFreeFile removes the row.
SubState* StateOf(const LvlSubRecord* row) {
  std::lock_guard<std::mutex> hold(gStatesLock);
  std::unique_ptr<SubState>& state = gStates[row];
  if (!state) state = std::make_unique<SubState>();
  return state.get();
}

// Other games may OR into a cached map's cells (as a preset region) while
// this one copies them.
u32 ReadShared(const u32* cells, size_t at) {
  // The const_cast is there because atomic_ref needs a non-const object; nothing is written.
  // Relaxed order is enough, as each cell is read on its own and orders no other data.
  return std::atomic_ref<u32>(const_cast<u32*>(cells)[at]).load(std::memory_order_relaxed);
}

// Map layers have one more column and row than the stored size, so the row stride is w + 1: with w
// = 8, cell (2, 1) is at index 11. orValue goes into each copied cell, empty ones included.
void CopyLayer(DrlgGrid* grid, const u32* cells, i32 w, i32 h, u32 orValue) {
  DrlgGridAlloc(nullptr, grid, w + 1, h + 1);
  if (!cells) return;
  for (i32 y = 0; y <= h; ++y)
    for (i32 x = 0; x <= w; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x);
      DrlgGridCellOp(grid, x, y, ReadShared(cells, at) | orValue, GRID_OP_SET);
    }
}

void Load(TileSubFile* out, bool* ownReference, LvlSubRecord* row) {
  i32 count = 0;
  const LvlSubRecord* rows = DataTablesGetLvlSubRows(&count);
  PresetMapFile* map = nullptr;
  PresetMapFile** slots = DataTablesGetLvlSubFiles();
  // The loaded map is looked up by the row's place in the table, so a row from elsewhere, or one
  // whose slot is empty, falls through to loading by file name.
  if (rows && slots && row >= rows && row < rows + count) map = slots[row - rows];
  if (!map) {
    PresetGetMapFile(&map, nullptr, row->szFile);
    *ownReference = true;
  }
  if (map->nClusters <= 0 || !map->pClusters) {
    LogPrintf("Tile substitution of type %d: its map %s holds no clusters", row->nType, row->szFile);
    ERROR_HALT(__LINE__);
  }
  TileSubFileFromMap(map, out);
}

}  // namespace

void TileSubFileFromMap(PresetMapFile* map, TileSubFile* out) {
  if (!map || !out) ERROR_HALT(__LINE__);
  *out = TileSubFile{};
  // The clusters and units are not copied but point into the map, which must outlive this
  // structure. The reset above frees nothing, so grids from an earlier use have to be freed first.
  out->ptFile = map;
  out->nWidth = map->nSizeX;
  out->nHeight = map->nSizeY;
  out->nWallLayers = map->nWallLayers < TILESUB_MAX_LAYERS ? map->nWallLayers : TILESUB_MAX_LAYERS;
  out->bFloors = map->nFloorLayers > 0;
  out->bRoofs = map->pShadowLayer != nullptr;
  out->bOrientations = map->nWallLayers > 0;
  out->nTagType = map->dwTagType;
  out->nClusters = map->nClusters;
  out->pClusters = map->pClusters;
  out->ptUnits = map->ptPresetUnits;
  for (i32 k = 0; k < out->nWallLayers; ++k) {
    CopyLayer(&out->tOrientations[k], map->pOrientationLayers[k], out->nWidth, out->nHeight, 0);
    // Each wall word gets its layer number ORed in, so it still tells its layer once it is stamped
    // into a room.
    CopyLayer(&out->tWalls[k], map->pWallLayers[k], out->nWidth, out->nHeight,
              static_cast<u32>(k) << TILECELL_LAYER_SHIFT);
  }
  CopyLayer(&out->tFloor, out->bFloors ? map->pFloorLayers[0] : nullptr, out->nWidth, out->nHeight, 0);
  CopyLayer(&out->tRoof, map->pShadowLayer, out->nWidth, out->nHeight, 0);
}

// Frees the copied grids only; the map in ptFile is released separately by TileSubFreeFile.
void TileSubFileFreeGrids(TileSubFile* file) {
  if (!file) return;
  for (i32 k = 0; k < TILESUB_MAX_LAYERS; ++k) {
    DrlgGridFree(nullptr, &file->tOrientations[k]);
    DrlgGridFree(nullptr, &file->tWalls[k]);
  }
  DrlgGridFree(nullptr, &file->tFloor);
  DrlgGridFree(nullptr, &file->tRoof);
}

namespace {

// A file cell; 0 outside the map.
u32 FileCell(const DrlgGrid& grid, i32 x, i32 y) {
  // Zero has no floor, wall or roof bit, so a variant that runs past the map's edge reads as empty
  // cells.
  return grid.pCells && DrlgGridInBounds(&grid, x, y) ? DrlgGridGet(&grid, x, y) : 0;
}

// Position and size are in map cells; variants is the number of alternative patterns to the right
// of the cluster.
struct Cluster {
  i32 x, y, w, h, variants;
  bool Usable() const { return w >= 1 && h >= 1; }
};
// A cluster as the map gives it; one that does not lie inside the map is
// empty (it stamps and fits nothing), and its variants read past the map's
// cells at most once.
Cluster ClusterOf(const TileSubFile* file, i32 c) {
  const i32* v = file->pClusters + static_cast<size_t>(c) * PRESETMAP_CLUSTER_VALUES;
  Cluster k{v[0], v[1], v[2], v[3], v[5]};
  const i32 fw = file->nWidth + 1, fh = file->nHeight + 1;
  // The size is compared with the space left rather than added to the position, which cannot
  // overflow: with fw = 21 and x = 15, a width of 6 is accepted and 7 is refused.
  if (k.x < 0 || k.y < 0 || k.w < 1 || k.h < 1 || k.x >= fw || k.y >= fh || k.w > fw - k.x || k.h > fh - k.y)
    return Cluster{0, 0, 0, 0, 0};
  if (k.variants < 0) k.variants = 0;
  if (k.variants > fw) k.variants = fw;
  return k;
}

// An unknown theme gives 0, which for nMax means no attempts at all.
i32 ThemeValue(const i32* values, i32 theme) { return theme >= 0 && theme < NUM_LVLSUB_THEMES ? values[theme] : 0; }

// positions entries, shuffled by as many swaps of two rolled entries.
std::vector<i32> Shuffled(SeedRecord* seed, i32 positions) {
  // Needs at least one position, which the callers check. Each position costs two rolls, so 6
  // positions take 12, and changing that would shift everything rolled afterwards from the same
  // seed. The rolls are separate statements to fix their order.
  std::vector<i32> order(static_cast<size_t>(positions));
  for (i32 p = 0; p < positions; ++p) order[static_cast<size_t>(p)] = p;
  for (i32 k = 0; k < positions; ++k) {
    const u32 a = SeedRoll(seed, positions);
    const u32 b = SeedRoll(seed, positions);
    std::swap(order[a], order[b]);
  }
  return order;
}

// A context value of -1 stands for the default wildcard. Callers compare the result with a wall's
// sub-index minus one.
i32 Wildcard(const TileSubLevelContext* c) { return c->nWildcard == -1 ? TILESUB_WILDCARD : c->nWildcard; }

// Grid cell of cluster cell (j, i) at position (px, py).
void MapCell(i32 g, i32 j, i32 i, i32 px, i32 py, i32* gx, i32* gy) {
  *gx = g * j + px - px % g;
  *gy = g * i + py - py % g;
}

// The cell must lie in both the context's rectangle and the cell grid, so DrlgGridGet may follow a
// true result.
bool InGrid(const TileSubLevelContext* c, i32 x, i32 y) {
  return x >= 0 && y >= 0 && x < c->tRect.nWidth && y < c->tRect.nHeight && c->ptCells &&
         DrlgGridInBounds(c->ptCells, x, y);
}

// Tests the cluster's base pattern at a position without changing the level. One failing cell
// refuses the position, and cells with neither wall nor floor demand nothing. A pfnFit callback
// replaces the whole test.
bool LevelFits(const TileSubLevelContext* c, const TileSubFile* file, const Cluster& k, i32 g, i32 cluster, i32 px,
               i32 py) {
  if (c->pfnFit) return c->pfnFit(c, cluster, px, py) != 0;
  const i32 wildcard = Wildcard(c);
  for (i32 i = 0; i < k.h; ++i)
    for (i32 j = 0; j < k.w; ++j) {
      i32 gx = 0, gy = 0;
      // Positions are rounded down to a multiple of the grid size: with g = 2 and j = 1, px = 4
      // and px = 5 both give gx = 6.
      MapCell(g, j, i, px, py, &gx, &gy);
      const u32 wall = file->nWallLayers > 0 ? FileCell(file->tWalls[0], k.x + j, k.y + i) : 0;
      const u32 floor = file->bFloors ? FileCell(file->tFloor, k.x + j, k.y + i) : 0;
      if (c->pfnCellFit && (wall & TILECELL_WALL)) {
        if (!InGrid(c, gx, gy) ||
            !c->pfnCellFit(c->ptLevel, gx, gy, static_cast<i32>(DrlgGridGet(c->ptCells, gx, gy)),
                           static_cast<i32>(TileCellMain(wall)), static_cast<i32>(TileCellSub(wall))))
          return false;
      } else if (c->pfnCellFit && (floor & TILECELL_FLOOR)) {
        // With a pfnCellFit callback, a floor cell only has to lie inside the grid.
        if (!InGrid(c, gx, gy)) return false;
      } else if (wall & TILECELL_WALL) {
        if (!InGrid(c, gx, gy)) return false;
        const i32 sub = static_cast<i32>(TileCellSub(wall));
        // The level cell must hold the id the pattern asks for: with nBase 10, sub-index 3
        // requires id 12. The wildcard accepts any id, but the cell must still be free.
        const bool id = sub - 1 == wildcard || static_cast<i32>(DrlgGridGet(c->ptCells, gx, gy)) == c->nBase + sub - 1;
        if (!id || !c->pfnCellFree(c->ptLevel, gx, gy)) return false;
      } else if (floor & TILECELL_FLOOR) {
        if (!InGrid(c, gx, gy) || !c->pfnRectFree(c->ptLevel, gx, gy, 0, 0, 0)) return false;
      }
    }
  return true;
}

// Writes a pattern that LevelFits accepted. The offset moves the reading to a variant's columns,
// while the target cells stay the same. Walls are placed, floors cleared and empty cells marked,
// so even an empty pattern cell reaches the level.
void LevelStamp(const TileSubLevelContext* c, const TileSubFile* file, const Cluster& k, i32 g, i32 px, i32 py,
                i32 offset) {
  const i32 wildcard = Wildcard(c);
  for (i32 i = 0; i < k.h; ++i)
    for (i32 j = 0; j < k.w; ++j) {
      i32 gx = 0, gy = 0;
      MapCell(g, j, i, px, py, &gx, &gy);
      // Cells outside the grid are skipped here, because LevelFits does not test the empty ones
      // and a pfnFit callback makes its own decision.
      if (!InGrid(c, gx, gy)) continue;
      const i32 fx = k.x + j + offset, fy = k.y + i;
      const u32 wall = file->nWallLayers > 0 ? FileCell(file->tWalls[0], fx, fy) : 0;
      const u32 floor = file->bFloors ? FileCell(file->tFloor, fx, fy) : 0;
      if (wall & TILECELL_WALL) {
        const i32 m = static_cast<i32>(TileCellMain(wall)), s = static_cast<i32>(TileCellSub(wall));
        const i32 id = c->pfnMapId ? c->pfnMapId(c->ptLevel, m, s) : c->nBase + s - 1;
        // An id of -5 or the wildcard leaves the level cell as it is.
        if (id != -5 && s - 1 != wildcard) c->pfnPlace(c->ptLevel, gx, gy, id, 0, 1);
      } else if (floor & TILECELL_FLOOR) {
        c->pfnClear(c->ptLevel, gx, gy);
      } else {
        c->pfnMark(c->ptLevel, gx, gy);
      }
    }
}

// ---- room passes ----------------------------------------------------------------------

bool RoomCellIn(const DrlgGrid* grid, i32 x, i32 y) { return grid && grid->pCells && DrlgGridInBounds(grid, x, y); }

// True when each cell the pattern draws on is plain floor: the floor bit set, main and sub both
// zero, and no wall on any layer. Stamping a wall, or a floor with a nonzero main or sub,
// therefore closes the cell to later clusters.
bool OpenGround(const TileSubRoomContext* c, const TileSubFile* file, const Cluster& k, i32 a, i32 b) {
  for (i32 i = 0; i < k.h; ++i)
    for (i32 j = 0; j < k.w; ++j) {
      const bool floor = file->bFloors && (FileCell(file->tFloor, k.x + j, k.y + i) & TILECELL_FLOOR);
      const bool wall = file->nWallLayers > 0 && (FileCell(file->tWalls[0], k.x + j, k.y + i) & TILECELL_WALL);
      if (!floor && !wall) continue;
      const i32 x = a + j, y = b + i;
      if (!RoomCellIn(c->ptFloor, x, y)) return false;
      const u32 ground = DrlgGridGet(c->ptFloor, x, y);
      if (!(ground & TILECELL_FLOOR) || (ground & kOpenGroundBits)) return false;
      for (i32 l = 0; l < c->nWallLayers && l < TILESUB_MAX_LAYERS; ++l)
        if (RoomCellIn(c->ptWalls[l], x, y) && (DrlgGridGet(c->ptWalls[l], x, y) & TILECELL_WALL)) return false;
    }
  return true;
}

// Compares layer 0 only. Orientations must be equal in each cell, so a 0 in the pattern demands a
// 0 in the room. Floor and wall words are compared only where the pattern has them, so an extra
// room wall alone does not break the match.
bool ExactMatch(const TileSubRoomContext* c, const TileSubFile* file, const Cluster& k, i32 a, i32 b) {
  for (i32 i = 0; i < k.h; ++i)
    for (i32 j = 0; j < k.w; ++j) {
      const i32 x = a + j, y = b + i, fx = k.x + j, fy = k.y + i;
      const u32 o = file->bOrientations ? FileCell(file->tOrientations[0], fx, fy) : 0;
      const u32 roomO = RoomCellIn(c->ptOrientations[0], x, y) ? DrlgGridGet(c->ptOrientations[0], x, y) : 0;
      if (o != roomO) return false;
      const u32 floor = file->bFloors ? FileCell(file->tFloor, fx, fy) : 0;
      if (floor & TILECELL_FLOOR) {
        const u32 ground = RoomCellIn(c->ptFloor, x, y) ? DrlgGridGet(c->ptFloor, x, y) : 0;
        if (!(ground & TILECELL_FLOOR) || (ground & kOpenGroundBits) != (floor & kOpenGroundBits)) return false;
      }
      const u32 wall = file->nWallLayers > 0 ? FileCell(file->tWalls[0], fx, fy) : 0;
      if (wall & TILECELL_WALL) {
        const u32 there = RoomCellIn(c->ptWalls[0], x, y) ? DrlgGridGet(c->ptWalls[0], x, y) : 0;
        if (!(there & TILECELL_WALL) || (there & kOpenGroundBits) != (wall & kOpenGroundBits)) return false;
      }
    }
  return true;
}

}  // namespace

// ---- rows -----------------------------------------------------------------------------

i32 TileSubRowsOfType(i32 type, LvlSubRecord** first) {
  // Relies on the rows of one type being contiguous in the table. Without any, the result is 0 and
  // *first is null.
  if (first) *first = nullptr;
  i32 types = 0, count = 0;
  const i32* starts = DataTablesGetLvlSubTypeStarts(&types);
  const LvlSubRecord* rows = DataTablesGetLvlSubRows(&count);
  if (type < 0 || !starts || !rows || type >= types) return 0;
  const i32 start = starts[type];
  i32 n = 0;
  while (start + n < count && rows[start + n].nType == type) ++n;
  if (first && n > 0) *first = const_cast<LvlSubRecord*>(&rows[start]);
  return n;
}

u32 TileSubRollRows(DrlgRoom* room, i32 type, i32 theme) {
  if (!room) ERROR_HALT(__LINE__);
  if (type < 0 || theme < 0 || theme >= NUM_LVLSUB_THEMES) return 0;
  LvlSubRecord* rows = nullptr;
  const i32 n = TileSubRowsOfType(type, &rows);
  u32 mask = 0;
  // Bit k of the result stands for the k-th row of the type, which limits the roll to 32 rows.
  // TileSubApplyRoom reads its dwRows by the same numbering.
  for (i32 k = 0; k < n && k < 32; ++k) {
    // The seed steps once per row whether or not the row is chosen. With a probability of 30, the
    // rolls 0 to 29 choose it.
    SeedStep(&room->tSeed);
    if (static_cast<i64>(SeedGetLow(&room->tSeed) % 100) < rows[k].nProb[theme]) {
      room->dwTileFileMask |= static_cast<u32>(rows[k].nZi1Mask);
      mask |= 1u << k;
    }
  }
  return mask;
}

// Later calls for the same row return the same structure, so calling this repeatedly is cheap. The
// pool is unused, since the data is shared between games.
const TileSubFile* TileSubLoadFile(PoolSystem*, LvlSubRecord* row) {
  if (!row) ERROR_HALT(__LINE__);
  SubState* state = StateOf(row);
  std::call_once(state->once, [&] { Load(&state->file, &state->ownReference, row); });
  return &state->file;
}

void TileSubFreeFile(LvlSubRecord* row) {
  std::unique_ptr<SubState> state;
  {
    // The state leaves the table under the lock and is torn down outside it. No caller may still
    // be using the structure from TileSubLoadFile. A second call finds no entry and returns.
    std::lock_guard<std::mutex> hold(gStatesLock);
    auto it = gStates.find(row);
    if (it == gStates.end()) return;
    state = std::move(it->second);
    gStates.erase(it);
  }
  TileSubFile& f = state->file;
  TileSubFileFreeGrids(&f);
  if (state->ownReference) PresetReleaseMapFile(&f.ptFile);
}

void DrlgTileSubFreeState(LvlSubRecord* record) { TileSubFreeFile(record); }

// ---- the level pass -------------------------------------------------------------------

void TileSubApplyLevel(const TileSubLevelContext* context) {
  if (!context || !context->ptLevel) ERROR_HALT(__LINE__);
  LvlSubRecord* rows = nullptr;
  const i32 n = TileSubRowsOfType(context->nType, &rows);
  // Takes all rows of the type in table order; unlike the room pass, no mask selects among them.
  for (i32 k = 0; k < n; ++k) {
    TileSubLoadFile(nullptr, &rows[k]);
    TileSubPlaceClusters(context, &rows[k]);
  }
}

void TileSubPlaceClusters(const TileSubLevelContext* context, LvlSubRecord* row) {
  TileSubPlaceClustersOf(context, row, TileSubLoadFile(nullptr, row));
}

void TileSubPlaceClustersOf(const TileSubLevelContext* context, const LvlSubRecord* row, const TileSubFile* file) {
  const i32 n = file->nClusters;
  if (n <= 0) return;
  // Border type 0 begins at a rolled cluster and stops after the first one placed: with 5 clusters
  // and start 3, the order is 3, 4, 0, 1, 2. Other types try each cluster from 0 and roll nothing
  // here.
  const i32 start = row->nBordType == 0 ? static_cast<i32>(SeedRoll(&context->ptLevel->tSeed, n)) : 0;
  for (i32 i = 0; i < n; ++i)
    if (TileSubTryClusterOf(context, row, file, (start + i) % n) && row->nBordType == 0) return;
}

u32 TileSubTryCluster(const TileSubLevelContext* context, LvlSubRecord* row, i32 cluster) {
  return TileSubTryClusterOf(context, row, TileSubLoadFile(nullptr, row), cluster);
}

// Returns 1 if the cluster was placed at least once, else 0. Each position is tested with the base
// pattern, but a rolled variant is what gets stamped.
u32 TileSubTryClusterOf(const TileSubLevelContext* context, const LvlSubRecord* row, const TileSubFile* file,
                        i32 cluster) {
  if (!context || !row || !file) ERROR_HALT(__LINE__);
  if (cluster < 0 || cluster >= file->nClusters) return 0;
  const Cluster k = ClusterOf(file, cluster);
  const i32 g = row->nGridSize;
  // A grid size below 1 places nothing; so does an empty cluster.
  if (g < 1 || !k.Usable()) return 0;
  DrlgLevel* level = context->ptLevel;
  const u32 flags = OutdoorGetFlags(level);
  // Normally the count includes the last column that fits: a width of 16 with w = 2 and g = 2
  // gives 13. The river flags on type 1 lower it to 11, so the two last columns stay unused.
  const i32 extra = context->nType == 1 && (flags & (OUTDOOR_RIVER_RIGHT | OUTDOOR_RIVER_EDGE)) ? -1 : 1;
  // Computed in 64 bits so that a large cluster or grid size cannot overflow before the range
  // check.
  const i64 columns = static_cast<i64>(context->tRect.nWidth) - static_cast<i64>(k.w) * g + extra;
  const i64 rowsCount = static_cast<i64>(context->tRect.nHeight) - static_cast<i64>(k.h) * g + 1;
  // Below one either way the cluster does not fit (two negatives would
  // multiply to positions outside the grid).
  if (columns < 1 || rowsCount < 1) return 0;
  const i32 positions = static_cast<i32>(columns * rowsCount);
  const bool centre = context->nType == 1 && level->eLevelId >= 2 && level->eLevelId <= 7 && columns < 6 &&
                      rowsCount < 6;
  const std::vector<i32> order = Shuffled(&level->tSeed, positions);
  u32 placed = 0;
  for (i32 p : order) {
    const i32 px = p % static_cast<i32>(columns), py = p / static_cast<i32>(columns);
    // On these levels a small grid leaves out position (2, 2). It is skipped after the shuffle, so
    // the number of shuffle rolls is unaffected.
    if (centre && px == 2 && py == 2) continue;
    if (!LevelFits(context, file, k, g, cluster, px, py)) continue;
    const i32 v = static_cast<i32>(SeedRoll(&level->tSeed, k.variants));
    // Variants lie to the right of the base pattern with one column between them: with w = 3 the
    // base has columns 0 to 2, variant 0 starts at 4 and variant 1 at 8.
    LevelStamp(context, file, k, g, px, py, (k.w + 1) * (v + 1));
    placed = 1;
    // Border types 0 and 1 place the cluster once. Others go on through the remaining positions,
    // each tested against the level as already changed.
    if (row->nBordType == 0 || row->nBordType == 1) return 1;
  }
  return placed;
}

// ---- the room pass --------------------------------------------------------------------

void TileSubApplyRoom(const TileSubRoomContext* context) {
  if (!context || !context->ptRoom) ERROR_HALT(__LINE__);
  LvlSubRecord* rows = nullptr;
  const i32 n = TileSubRowsOfType(context->nType, &rows);
  for (i32 k = 0; k < n && k < 32; ++k) {
    // Rows that were not rolled are skipped. The rest either scan the whole room or try random
    // places, depending on nCheckAll.
    if (!(context->dwRows & (1u << k))) continue;
    TileSubLoadFile(nullptr, &rows[k]);
    if (rows[k].nCheckAll)
      TileSubScanRoom(context, &rows[k]);
    else
      TileSubTryRoom(context, &rows[k]);
  }
}

void TileSubScanRoom(const TileSubRoomContext* context, LvlSubRecord* row) {
  TileSubScanRoomOf(context, row, TileSubLoadFile(nullptr, row));
}

// Tag type 1 stamps the base pattern wherever the ground is open; tag type 2 swaps an exact match
// for a variant. Other tag types do nothing.
void TileSubScanRoomOf(const TileSubRoomContext* context, const LvlSubRecord* row, const TileSubFile* file) {
  if (!context || !context->ptRoom || !row || !file) ERROR_HALT(__LINE__);
  DrlgRoom* room = context->ptRoom;
  const i32 prob = ThemeValue(row->nProb, context->nTheme);
  for (i32 c = 0; c < file->nClusters; ++c) {
    const Cluster k = ClusterOf(file, c);
    if (!k.Usable()) continue;
    // Counts the fitting start columns: a room 8 wide and a cluster 3 wide give 6, starts 0 to 5.
    // Tag type 1 begins at 1 and so leaves the first row and column alone.
    const i32 columns = room->nTileWidth - k.w + 1, rows = room->nTileHeight - k.h + 1;
    if (columns < 1 || rows < 1) continue;
    if (file->nTagType == 1) {
      for (i32 y = 1; y < rows; ++y)
        for (i32 x = 1; x < columns; ++x)
          if (OpenGround(context, file, k, x, y)) TileSubStampRoom(context, file, c, x, y, 0);
    } else if (file->nTagType == 2) {
      for (i32 y = 0; y < rows; ++y)
        for (i32 x = 0; x < columns; ++x) {
          if (!ExactMatch(context, file, k, x, y)) continue;
          SeedStep(&room->tSeed);
          // Only matches use the seed. A roll at or below prob leaves the match unchanged, so with
          // 30 the rolls 31 to 99 replace it.
          if (static_cast<i64>(SeedGetLow(&room->tSeed) % 100) <= prob) continue;
          const i32 v = static_cast<i32>(SeedRoll(&room->tSeed, k.variants));
          TileSubStampRoom(context, file, c, x, y, (k.w + 1) * (v + 1));
        }
    }
  }
}

void TileSubTryRoom(const TileSubRoomContext* context, LvlSubRecord* row) {
  TileSubTryRoomOf(context, row, TileSubLoadFile(nullptr, row));
}

// Each attempt rolls one cluster and stamps it at most once. A cluster that is empty or too large
// still uses up its attempt.
void TileSubTryRoomOf(const TileSubRoomContext* context, const LvlSubRecord* row, const TileSubFile* file) {
  if (!context || !context->ptRoom || !row || !file) ERROR_HALT(__LINE__);
  DrlgRoom* room = context->ptRoom;
  const i32 attempts = ThemeValue(row->nMax, context->nTheme);
  if (file->nClusters <= 0 || attempts < 1) return;
  const i32 trials = ThemeValue(row->nTrials, context->nTheme);
  for (i32 attempt = 0; attempt < attempts; ++attempt) {
    const i32 c = static_cast<i32>(SeedRoll(&room->tSeed, file->nClusters));
    const Cluster k = ClusterOf(file, c);
    if (!k.Usable()) continue;
    // One less than in the scan, because starts begin at 1: a room 8 wide and a cluster 3 wide
    // give starts 1 to 5, the last covering columns 5 to 7.
    const i32 columns = room->nTileWidth - k.w, rows = room->nTileHeight - k.h;
    if (columns < 1 || rows < 1) continue;
    // A trial count of -1 walks through all positions in shuffled order until one is open, so it
    // fails only when none is. Other counts roll that many places, which may repeat.
    if (trials == -1) {
      for (i32 p : Shuffled(&room->tSeed, columns * rows)) {
        const i32 x = p % columns + 1, y = p / columns + 1;
        if (!OpenGround(context, file, k, x, y)) continue;
        TileSubStampRoom(context, file, c, x, y, 0);
        break;
      }
    } else {
      for (i32 t = 0; t < trials; ++t) {
        const i32 x = static_cast<i32>(SeedRoll(&room->tSeed, columns)) + 1;
        const i32 y = static_cast<i32>(SeedRoll(&room->tSeed, rows)) + 1;
        if (!OpenGround(context, file, k, x, y)) continue;
        TileSubStampRoom(context, file, c, x, y, 0);
        break;
      }
    }
  }
}

// a and b are the target corner in tiles relative to the room, and offset selects the variant's
// columns. An empty cluster stamps nothing.
void TileSubStampRoom(const TileSubRoomContext* context, const TileSubFile* file, i32 cluster, i32 a, i32 b,
                      i32 offset) {
  DrlgRoom* room = context->ptRoom;
  if (!room || !file || cluster < 0 || cluster >= file->nClusters) ERROR_HALT(__LINE__);
  const Cluster k = ClusterOf(file, cluster);
  PoolSystem* pool = RoomTilePool(room);
  // Roofs are counted first so that the room's roof storage can grow once before any are added.
  // The count must use the same cells and the same bit as the adding loop below.
  i32 roofs = 0;
  if (file->bRoofs)
    for (i32 i = 0; i < k.h; ++i)
      for (i32 j = 0; j < k.w; ++j)
        if (FileCell(file->tRoof, k.x + j + offset, k.y + i) & TILECELL_ROOF) ++roofs;
  if (roofs > 0) {
    if (!room->ptTiles) ERROR_HALT(__LINE__);
    RoomTileGrowRoofs(pool, room->ptTiles, roofs);
  }
  for (i32 i = 0; i < k.h; ++i)
    for (i32 j = 0; j < k.w; ++j) {
      const i32 fx = k.x + j + offset, fy = k.y + i, x = a + j, y = b + i;
      const u32 floor = file->bFloors ? FileCell(file->tFloor, fx, fy) : 0;
      // Cells without a floor in the pattern keep the room's floor, and those with one are also
      // marked with TILECELL_FLAG_1.
      if ((floor & TILECELL_FLOOR) && RoomCellIn(context->ptFloor, x, y))
        DrlgGridCellOp(context->ptFloor, x, y, floor | TILECELL_FLAG_1, GRID_OP_SET);
      for (i32 l = 0; l < file->nWallLayers; ++l) {
        const u32 wall = FileCell(file->tWalls[l], fx, fy);
        if ((wall & TILECELL_WALL) && l < context->nWallLayers && RoomCellIn(context->ptWalls[l], x, y))
          DrlgGridCellOp(context->ptWalls[l], x, y, wall, GRID_OP_SET);
        // The orientation is written independently of the wall bit, but a 0 never erases what the
        // room has.
        const u32 o = FileCell(file->tOrientations[l], fx, fy);
        if (o && l < context->nWallLayers && RoomCellIn(context->ptOrientations[l], x, y))
          DrlgGridCellOp(context->ptOrientations[l], x, y, o, GRID_OP_SET);
      }
      const u32 roof = file->bRoofs ? FileCell(file->tRoof, fx, fy) : 0;
      if (roof & TILECELL_ROOF) RoomTileAddRoofPicked(room, room->nTileX + x, room->nTileY + y, roof);
    }
  // Units strictly inside the cluster's own rectangle, by their offset from its corner.
  const i32 rx = k.x * 5, ry = k.y * 5, rw = k.w * 5, rh = k.h * 5;
  // Unit positions count five to a tile: a cluster at x = 4 with w = 3 takes units from 21 to 34,
  // and one at 23 stamped at a = 6 lands on 33. The variant offset is not applied, so each variant
  // brings the base pattern's units.
  for (const PresetUnit* u = file->ptUnits; u; u = u->ptNext) {
    if (u->nX <= rx || u->nY <= ry || u->nX >= rx + rw || u->nY >= ry + rh) continue;
    DrlgRoomAddPresetUnit(room, pool, u->nUnitType, u->nClassId, u->nMode, a * 5 + u->nX - rx, b * 5 + u->nY - ry);
  }
}
