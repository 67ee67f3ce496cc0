// The third act's outdoor levels: the jungle's blocks as the act layout drew
// them, the walled city levels with their gates and scatter, level 83.
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutBuild.h"
#include "VqCommon/DRLG/OutPlace.h"

namespace {

// The rows are the orders of files 0, 1 and 2. The first two both end in 2, so a roll of 2 only
// swaps files 0 and 1, which suits a level with fewer than three pocket blocks; a roll of 6
// reaches the rest.
constexpr i32 kSpecialFiles[6][3] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Halts on a level without outdoor data, so callers use the result unchecked.
DrlgOutdoorInfo* Info(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

void Random(DrlgLevel* level, i32 def, i32 file) { OutdoorPlaceRandom(level, def, file, 0, 15); }

// Preset ids for one city level's border. Corners run top left, top right, bottom left, bottom
// right, the order in which CityPlaceWalls reads them.
struct CityWalls {
  i32 top, topGate, bottom, bottomGate, right, left, corners[4];
};

}  // namespace

void JunglePlaceBlocks(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  if (id < 76 || id > 78) return;
  // The grid size comes from level 76 for all three jungle levels, so the block list must have
  // been drawn with that size.
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(76);
  if (!defs || !level->pnJungleDefs) {
    LogPrintf("Jungle level %d: no block defs from the act's layout", id);
    ERROR_HALT(__LINE__);
  }
  const i32 d = level->ptDrlg->bDifficulty < 3 ? level->ptDrlg->bDifficulty : 2;
  const i32 cols = defs->nSizeX[d] / JUNGLE_BLOCK, rows = defs->nSizeY[d] / JUNGLE_BLOCK;
  // Rolled before any block is read, so the level's seed moves on once whether or not a pocket
  // block turns up.
  const i32 r = static_cast<i32>(SeedRoll(&level->tSeed, level->nJungleSpecials == 3 ? 6 : 2));
  const i32* blocks = level->pnJungleDefs;
  const i32 count = rows * cols;
  const i32 offset = (id - 76) * 10;
  i32 i = 0, k = 0;
  for (i32 y = 0; y < rows; ++y) {
    if (id == 76 && y == rows - 1) {
      // One preset stands for the whole bottom row here. Its file depends on whether the last
      // block of the layout is empty, and the row uses up two list entries.
      OutdoorPlacePreset(level, 0, 4 * y, 573, count > 0 && blocks[count - 1] == 0 ? 1 : 0, 0);
      i += 2;
      continue;
    }
    if (id == 78 && y == 0) {
      OutdoorPlacePreset(level, 0, 0, 574, count > 1 && blocks[1] == 0 ? 1 : 0, 0);
      // Skips the two entries the top row stood for, so the next row starts at blocks[2].
      i += 2;
      continue;
    }
    for (i32 x = 0; x < cols; ++x) {
      i32 def = i < count ? blocks[i] : 0;
      ++i;
      i32 file = -1;
      if (def > JUNGLE_SPECIAL_DEF) {
        if (k >= 3) {
          LogPrintf("Jungle level %d: a fourth pocket block", id);
          ERROR_HALT(__LINE__);
        }
        // Pocket ids are stored as for level 76 and shifted by ten per level: level 78 adds 20.
        // Only ids above JUNGLE_SPECIAL_DEF shift; the others are shared by the three levels.
        def += offset;
        file = kSpecialFiles[r][k++];
      }
      if (def != 0) OutdoorPlacePreset(level, 4 * x, 4 * y, def, file, 0);
    }
  }
}

// Tries each cell once in shuffled order and puts a random preset from first to last where
// OutdoorCanPlace allows. A max of 0 means no limit. An empty grid returns before any seed draw or
// allocation.
void JungleFillRandom(DrlgLevel* level, i32 first, i32 last, i32 max) {
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  const i32 n = w * h;
  if (n < 1) return;
  PoolSystem* pool = level->ptDrlg->ptMemPool;
  auto* cells = static_cast<i32*>(MEM_POOL_ALLOC(pool, static_cast<u32>(n) * 4u));
  for (i32 c = 0; c < n; ++c) cells[c] = c;
  // Swaps n random pairs, two seed draws a pass. Swapping keeps every cell number in the array
  // exactly once, so no cell is tried twice.
  for (i32 s = 0; s < n; ++s) {
    const u32 a = SeedRoll(&level->tSeed, n), b = SeedRoll(&level->tSeed, n);
    const i32 t = cells[a];
    cells[a] = cells[b];
    cells[b] = t;
  }
  i32 placed = 0;
  for (i32 c = 0; c < n; ++c) {
    // A cell number is y * w + x: with w = 10, cell 23 is x 3, y 2.
    const i32 x = cells[c] % w, y = cells[c] / w;
    // Drawn before the placement test, so refused cells use up the seed too. Moving it below the
    // test would change every later draw.
    const i32 def = first + static_cast<i32>(SeedRoll(&level->tSeed, last - first + 1));
    if (!OutdoorCanPlace(level, x, y, def, 0, 15)) continue;
    OutdoorPlacePreset(level, x, y, def, -1, 0);
    if (max > 0 && ++placed >= max) break;
  }
  MEM_POOL_FREE(pool, cells);
}

void CityPlaceWalls(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  if (id < 79 || id > 81) return;
  // These are the last column and row, not the sizes: a grid 16 wide gives w = 15.
  const i32 w = Info(level)->tRect.nWidth - 1, h = Info(level)->tRect.nHeight - 1;
  const bool coin = level->ptDrlg->dwCoinFlip == 1;
  static constexpr CityWalls kWalls[3] = {
      {605, 613, 606, 614, 607, 608, {610, 609, 612, 611}},
      {619, 627, 620, 628, 621, 622, {624, 623, 626, 625}},
      {636, 644, 637, 645, 638, 639, {641, 640, 643, 642}},
  };
  const CityWalls& c = kWalls[id - 79];
  // Gates by level: the top gate's x, the bottom gate's x, and which gate is two cells wide.
  i32 topGate = 0, bottomGate = 0;
  bool skipTop = false, skipBottom = false;
  // The coin is the act's, so neighbouring levels agree. OutPlaceStackCity puts 80 above 79 and 81
  // above 80; with the coin set, 79's top gate and 80's bottom gate are both at x = 1, and 80's
  // top and 81's bottom both at w - 1. Change them in pairs.
  switch (id) {
    case 79: topGate = coin ? 1 : w - 1; bottomGate = w / 2; skipBottom = true; break;
    case 80: topGate = coin ? w - 1 : 1; bottomGate = coin ? 1 : w - 1; break;
    default: topGate = w / 2; bottomGate = coin ? w - 1 : 1; skipTop = true; break;
  }
  for (i32 x = 1; x <= w - 1; ++x) {
    // A two-cell gate covers the cell to its right as well, so no wall goes there. For level 81
    // with w = 15 the gate is at 7 and x = 8 is skipped.
    if (!(skipTop && x == topGate + 1)) OutdoorPlacePreset(level, x, 0, x == topGate ? c.topGate : c.top, -1, 0);
    if (!(skipBottom && x == bottomGate + 1))
      OutdoorPlacePreset(level, x, h, x == bottomGate ? c.bottomGate : c.bottom, -1, 0);
  }
  for (i32 y = 1; y <= h - 1; ++y) {
    OutdoorPlacePreset(level, w, y, c.right, -1, 0);
    OutdoorPlacePreset(level, 0, y, c.left, -1, 0);
  }
  OutdoorPlacePreset(level, 0, 0, c.corners[0], -1, 0);
  OutdoorPlacePreset(level, w, 0, c.corners[1], -1, 0);
  OutdoorPlacePreset(level, 0, h, c.corners[2], -1, 0);
  OutdoorPlacePreset(level, w, h, c.corners[3], -1, 0);
}

// The order matters: walls and fixed presets first, then single random ones, then the filler,
// which takes only cells that still pass OutdoorCanPlace. The limited fill of four comes before
// the unlimited ones, which would otherwise use up its room.
void CityPlaceLevel(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  if (id >= 79 && id <= 81) CityPlaceWalls(level);
  // Mirrors column 3 from the right edge: in a grid 16 wide the pair stands at 3 and 12.
  const i32 c = Info(level)->tRect.nWidth - 4;
  switch (id) {
    case 79:
      Random(level, 631, 0);
      JungleFillRandom(level, 618, 618, 4);
      JungleFillRandom(level, 616, 617, 0);
      JungleFillRandom(level, 615, 615, 0);
      break;
    case 80:
      OutdoorPlacePreset(level, 3, 3, 629, 0, 0);
      OutdoorPlacePreset(level, c, 3, 629, 1, 0);
      Random(level, 630, 0);
      Random(level, 630, 1);
      Random(level, 631, 0);
      JungleFillRandom(level, 635, 635, 4);
      JungleFillRandom(level, 633, 634, 0);
      JungleFillRandom(level, 632, 632, 0);
      break;
    case 81: {
      const i32 y = Info(level)->tRect.nHeight - 4;
      OutdoorPlacePreset(level, 3, y, 646, 0, 0);
      OutdoorPlacePreset(level, c, y, 646, 1, 0);
      Random(level, 647, 0);
      Random(level, 647, 1);
      Random(level, 631, 0);
      JungleFillRandom(level, 651, 651, 4);
      JungleFillRandom(level, 649, 650, 0);
      JungleFillRandom(level, 648, 648, 0);
      break;
    }
    case 82:
      OutdoorPlacePreset(level, 0, 0, 652, 0, 0);
      break;
    default:
      break;
  }
}

void ThirdActPlaceLevel83(DrlgLevel* level) {
  if (level->eLevelId != 83) return;
  // Each row is preset id, x, y.
  static constexpr i32 kPieces[6][3] = {{653, 0, 0}, {654, 2, 0}, {655, 6, 0}, {656, 0, 4}, {657, 2, 4}, {658, 6, 4}};
  for (const auto& p : kPieces) OutdoorPlacePreset(level, p[1], p[2], p[0], -1, 0);
}

// The steps test the level id themselves, so one call serves each outdoor level of the act.
// CityPlaceLevel still reads the outdoor data first and halts without it.
void OutdoorBuildThirdAct(DrlgLevel* level) {
  OutdoorMarkExits(level);
  JunglePlaceBlocks(level);
  CityPlaceLevel(level);
  ThirdActPlaceLevel83(level);
}
