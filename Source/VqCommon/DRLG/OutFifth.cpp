// The fifth act's outdoor levels: border pieces of 2 x 2 cells, the chain of
// twins along the right and bottom sides, exit and fixed presets, one level
// substitution with its own def map, and the table of level presets.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutBuild.h"
#include "VqCommon/DRLG/TileSub.h"

namespace {

// Builds a fifth-act level by laying 2 x 2 border pieces along its outline and then reworking them
// in steps that read what earlier steps wrote. Two grids carry the state: the preset grid tells
// which def sits at a cell, and the cell flags mark edges and gates. Gates set by the border pass
// steer the exit presets and hold back the substitution, so the order in OutdoorBuildFifthAct
// matters. Level 110 skips all this and gets a single row of pieces.
DrlgOutdoorInfo* Info(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

bool InGrid(const DrlgLevel* level, i32 x, i32 y) {
  const DrlgRect& r = Info(level)->tRect;
  return x >= 0 && y >= 0 && x < r.nWidth && y < r.nHeight;
}

// Off the grid reads as no flags, so the exit scan can probe w - 2 and h - 2 without checking
// them.
u32 Cell(const DrlgLevel* level, i32 x, i32 y) {
  return InGrid(level, x, y) ? DrlgGridGet(&Info(level)->tCellFlagGrid, x, y) : 0;
}

void OrCell(DrlgLevel* level, i32 x, i32 y, u32 value) {
  if (InGrid(level, x, y)) DrlgGridCellOp(&Info(level)->tCellFlagGrid, x, y, value, GRID_OP_OR);
}

// Checks only the piece's first cell, not the space it covers.
void PlaceIn(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file) {
  if (InGrid(level, x, y)) OutdoorPlacePreset(level, x, y, def, file, 0);
}

i32 EdgeIndex(i32 dx, i32 dy) {
  if (dx == -1 && dy == 0) return 0;
  if (dx == 0 && dy == -1) return 1;
  if (dx == 1 && dy == 0) return 2;
  if (dx == 0 && dy == 1) return 3;
  return -1;
}

void Direction(const DrlgVertex* v, i32* dx, i32* dy) {
  const i32 ddx = v->ptNext->nX - v->nX, ddy = v->ptNext->nY - v->nY;
  *dx = (ddx > 0) - (ddx < 0);
  *dy = (ddy > 0) - (ddy < 0);
}

// The way to the next piece, counted in pieces of two cells and indexed by a border def's offset
// from its base.
constexpr i32 kChainStep[12][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {0, -1}, {1, 0},
                                   {0, 1},  {-1, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};

struct SubDefRow {
  i32 kind, lo, hi, base, base117;
};
// A row maps offsets lo to hi of a kind to consecutive defs: kind 49, offset 33 gives 915 - 31 +
// 33 = 917. Offsets 5 to 8 of kind 48 give the twins of offsets 1 to 4, such as 895 for 883, so
// patterns using them can only match once the chain has been replaced.
constexpr SubDefRow kSubDefs[] = {
    {49, 1, 16, 915, 987}, {49, 31, 46, 915, 987}, {48, 1, 1, 883, 959},  {48, 2, 3, 881, 957},
    {48, 4, 4, 884, 960},  {48, 5, 5, 895, 971},   {48, 6, 7, 893, 969},  {48, 8, 8, 896, 972},
    {48, 30, 30, 0, 0},    {48, 31, 31, -5, -5},
};

struct FixedRow {
  i32 level, file;
  bool far;
  i32 tall, wide;
};
constexpr FixedRow kFixed[] = {{112, 0, false, 913, 914}, {117, 0, true, 983, 984}, {117, 0, false, 985, 986}};

struct TableRow {
  i32 level, taller, other, file, count;
  bool required;
};
// Within a level the required rows stand first, so they get their try before optional ones use up
// room.
constexpr TableRow kLevelTable[] = {
    {111, 955, 956, 0, 1, true},   {112, 955, 956, 0, 1, true},   {117, 955, 956, 1, 1, true},
    {112, 953, 953, -1, 1, true},  {117, 954, 954, -1, 1, true},  {111, 944, 947, -1, 1, false},
    {111, 942, 945, -1, 4, false}, {111, 943, 946, -1, 4, false}, {112, 941, 941, -1, 1, false},
    {112, 939, 939, -1, 1, false}, {112, 940, 940, -1, 5, false}, {117, 948, 948, -1, 4, false},
    {117, 949, 949, -1, 4, false}, {117, 950, 950, -1, 4, false}, {117, 951, 951, -1, 3, false},
};

// Neither of these two rejects anything, which leaves FifthSubCellTest as the callback here that
// turns cells down.
u32 AlwaysFree(DrlgLevel*, i32, i32) { return 1; }
u32 AlwaysRectFree(DrlgLevel*, i32, i32, i32, i32, i32) { return 1; }
i32 MapId(DrlgLevel* level, i32 main, i32 sub) { return FifthSubDefMap(level, main, sub); }
void Place(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file, i32 edge) { OutdoorPlacePreset(level, x, y, def, file, edge); }

[[noreturn]] void Fatal(const DrlgLevel* level, const char* what) {
  LogPrintf("Outdoor level %d: %s", level->eLevelId, what);
  ERROR_HALT(__LINE__);
}

}  // namespace

void FifthPlaceBorderPresets(DrlgLevel* level) {
  DrlgOutdoorInfo* info = Info(level);
  const i32 cls = level->eLevelId == 117 ? 5 : 4;
  DrlgVertex* head = info->ptOutline;
  if (head) {
    DrlgVertex* cur = head;
    do {
      const DrlgVertex* nxt = cur->ptNext;
      if (!nxt) break;
      i32 dx = 0, dy = 0;
      Direction(cur, &dx, &dy);
      // Pieces are two cells wide, so both ends snap down to even cells: 31 becomes 30.
      const i32 sx = cur->nX & ~1, sy = cur->nY & ~1, ex = nxt->nX & ~1, ey = nxt->nY & ~1;
      const i32 edgeDef = OutdoorBorderDef(EdgeIndex(dx, dy), cls);
      if (!(cur->dwFlags & 2)) {
        const i32 steps = (std::abs(ex - sx) + std::abs(ey - sy)) / 2;
        // Starts past the first vertex, whose piece belongs to the edge before, and runs onto the
        // last one, where the corner below may replace it.
        for (i32 k = 1; k <= steps; ++k) {
          const i32 x = sx + 2 * k * dx, y = sy + 2 * k * dy;
          if (edgeDef && InGrid(level, x, y)) {
            OutdoorPlacePreset(level, x, y, edgeDef, -1, 0);
            OrCell(level, x, y, OUTDOOR_CELL_EDGE);
          }
        }
      }
      if (cur->dwFlags & 1) {
        // Marks two neighbouring pieces near the higher end, whichever way the edge runs: between
        // x = 0 and 31 they are at 26 and 28.
        const i32 gx = ((cur->nX > nxt->nX ? cur->nX : nxt->nX) - 4 * std::abs(dx)) & ~1;
        const i32 gy = ((cur->nY > nxt->nY ? cur->nY : nxt->nY) - 4 * std::abs(dy)) & ~1;
        OrCell(level, gx, gy, OUTDOOR_CELL_GATE);
        OrCell(level, gx + 2 * std::abs(dx), gy + 2 * std::abs(dy), OUTDOOR_CELL_GATE);
      }
      if (nxt->ptNext) {
        i32 ndx = 0, ndy = 0;
        Direction(nxt, &ndx, &ndy);
        // 4 * dx + 2 * dy gives each straight direction its own number: right 4, left -4, down 2,
        // up -2. Entries count from 1, and anything lower means no corner piece.
        const i32 entry = OutdoorCornerEntry(4 * ndx + 2 * ndy, 4 * dx + 2 * dy);
        const i32 def = entry >= 1 ? OutdoorBorderDef(entry - 1, cls) : 0;
        if (def != 0 && InGrid(level, ex, ey)) {
          OutdoorPlacePreset(level, ex, ey, def, -1, 0);
          OrCell(level, ex, ey, OUTDOOR_CELL_EDGE);
        }
      }
      cur = cur->ptNext;
    } while (cur && cur != head);
  }
  if (level->eLevelId == 111) {
    OrCell(level, info->tRect.nWidth - 2, info->tRect.nHeight - 4, OUTDOOR_CELL_GATE);
    OrCell(level, info->tRect.nWidth - 2, info->tRect.nHeight - 3, OUTDOOR_CELL_GATE);
  }
}

// Walks from the top right piece to the bottom left one, each old def telling where to go next:
// 884 has offset 3, becomes 896 and leads two cells down.
void FifthReplaceBorderChain(DrlgLevel* level) {
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  const bool own = level->eLevelId == 117;
  const i32 base = own ? 957 : 881, twin = base + 12;
  i32 x = w - 2, y = 0;
  // The guard ends a walk that goes round in circles.
  for (i32 guard = w * h + 1; !(x == 0 && y == h - 2); --guard) {
    if (!InGrid(level, x, y) || guard <= 0) {
      LogPrintf("Outdoor level %d: the border chain leaves the grid at (%d, %d)", level->eLevelId, x, y);
      break;
    }
    const i32 e = OutdoorPresetAt(level, x, y) - base;
    if (e < 0 || e > 11) {
      LogPrintf("Outdoor level %d: no border piece on the chain at (%d, %d)", level->eLevelId, x, y);
      break;
    }
    OutdoorPlacePreset(level, x, y, twin + e, -1, 0);
    x += 2 * kChainStep[e][0];
    y += 2 * kChainStep[e][1];
  }
  // The starting piece can change only after the walk: 906 is 25 past its base, so the loop would
  // have stopped on it at once.
  PlaceIn(level, w - 2, 0, own ? 982 : 906, -1);
  PlaceIn(level, 0, h - 2, own ? 981 : 905, -1);
}

void FifthPlaceExitPresets(DrlgLevel* level) {
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  auto gate = [&](i32 x, i32 y) { return (Cell(level, x, y) & OUTDOOR_CELL_GATE) != 0; };
  // The border pass marks a gate on two pieces, so each side stops at its first hit and gets one
  // preset.
  for (i32 x = 0; x < w; ++x)
    if (gate(x, 0)) {
      PlaceIn(level, x, 0, 909, -1);
      break;
    }
  for (i32 x = 0; x < w; ++x)
    if (gate(x, h - 2)) {
      PlaceIn(level, x, h - 2, 908, -1);
      break;
    }
  for (i32 y = 0; y < h; ++y)
    if (gate(0, y)) {
      PlaceIn(level, 0, y, 910, -1);
      break;
    }
  for (i32 y = 0; y < h; ++y)
    if (gate(w - 2, y)) {
      PlaceIn(level, w - 2, y, 907, -1);
      break;
    }
}

void FifthPlaceFixed(DrlgLevel* level) {
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  const bool wide = level->nTileWidth > level->nTileHeight;
  for (const FixedRow& r : kFixed) {
    if (r.level != level->eLevelId) continue;
    if (wide)
      PlaceIn(level, r.far ? w - 2 : 0, 2, r.wide, r.file);
    else
      PlaceIn(level, 2, r.far ? h - 2 : 0, r.tall, r.file);
  }
}

void FifthPlaceLevel111(DrlgLevel* level) {
  const LvlPrestRecord* r = DataTablesGetLvlPrestRecord(880);
  if (!r) Fatal(level, "no lvlprest row 880");
  const i32 sx = r->nSizeX / 8, sy = r->nSizeY / 8;
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  // The record's size, turned into cells, anchors 880 to the bottom right corner; 896 goes two
  // cells above its left column.
  PlaceIn(level, w - sx, h - sy, 880, -1);
  PlaceIn(level, w - sx, h - sy - 2, 896, -1);
}

i32 FifthSubDefMap(DrlgLevel* level, i32 kind, i32 offset) {
  for (const SubDefRow& r : kSubDefs)
    if (r.kind == kind && offset >= r.lo && offset <= r.hi)
      return (level->eLevelId == 117 ? r.base117 : r.base) - r.lo + offset;
  // A pattern cell the map does not know: it fits nowhere and stamps nothing.
  LogPrintf("Outdoor level %d: substitution cell of kind %d offset %d has no def", level->eLevelId, kind, offset);
  return -6;
}

u32 FifthSubCellTest(DrlgLevel* level, i32 x, i32 y, i32 current, i32 kind, i32 offset) {
  const i32 mapped = FifthSubDefMap(level, kind, offset);
  // A -5 passes even on a gate cell, while a matching def is still refused there.
  if (mapped == -5) return 1;
  if (mapped != current) return 0;
  return OutdoorCellNotGate(level, x, y);
}

void FifthApplyLvlSub(DrlgLevel* level) {
  if (level->eLevelId == 110) return;
  DrlgOutdoorInfo* info = Info(level);
  TileSubLevelContext c{};
  c.ptLevel = level;
  c.tRect = info->tRect;
  c.ptCells = &info->tPresetGrid;
  c.ptFlags = &info->tCellFlagGrid;
  c.nBase = 0;
  c.nWildcard = -1;
  c.nType = 12;
  c.pfnCellFree = AlwaysFree;
  c.pfnRectFree = AlwaysRectFree;
  c.pfnCellFit = FifthSubCellTest;
  c.pfnMapId = MapId;
  c.pfnClear = OutdoorClearCell;
  c.pfnMark = OutdoorBlockCell;
  c.pfnPlace = Place;
  TileSubApplyLevel(&c);
}

// Turns three pieces of 915 to 922 into 931 to 938. The shift takes a def out of the tested range,
// so no cell counts twice. The substitution's map yields defs in that range, hence the call after
// FifthApplyLvlSub.
void FifthReplaceLevel111(DrlgLevel* level) {
  if (level->eLevelId != 111) return;
  const i32 w = Info(level)->tRect.nWidth, h = Info(level)->tRect.nHeight;
  i32 done = 0;
  auto tryAt = [&](i32 x, i32 y) {
    const i32 def = OutdoorPresetAt(level, x, y);
    if (def >= 915 && def <= 922) {
      OutdoorPlacePreset(level, x, y, def + 16, -1, 0);
      ++done;
    }
  };
  for (i32 t = 0; t < 90 && done < 3; ++t) {
    const i32 x = 2 * static_cast<i32>(SeedRoll(&level->tSeed, w / 2));
    const i32 y = 2 * static_cast<i32>(SeedRoll(&level->tSeed, h / 2));
    tryAt(x, y);
  }
  // Sweeps every cell from a rolled start with wraparound, for when the 90 tries found too few: w
  // = 16 and sx = 3 visits 6 to 15, then 0 to 5. Both rolls are drawn even when three are done, so
  // making them conditional would shift later random choices.
  const i32 sx = static_cast<i32>(SeedRoll(&level->tSeed, w / 2)), sy = static_cast<i32>(SeedRoll(&level->tSeed, h / 2));
  for (i32 j = 0; j < h && done < 3; ++j)
    for (i32 i = 0; i < w && done < 3; ++i) tryAt((i + 2 * sx) % w, (j + 2 * sy) % h);
  if (done < 3) Fatal(level, "fewer than three border pieces to replace");
}

void FifthPlaceLevelTable(DrlgLevel* level) {
  const bool taller = level->nTileHeight > level->nTileWidth;
  for (const TableRow& r : kLevelTable) {
    if (r.level != level->eLevelId) continue;
    const i32 def = taller ? r.taller : r.other;
    u32 last = 0;
    // Only the last try's result is kept, which is enough for required rows because their count is
    // 1.
    for (i32 k = 0; k < r.count; ++k) last = OutdoorPlaceRandom(level, def, r.file, 0, 15);
    if (!last && r.required) Fatal(level, "a required preset finds no room");
  }
}

void FifthPlaceRow110(DrlgLevel* level) {
  const LvlPrestRecord* r = DataTablesGetLvlPrestRecord(865);
  if (!r) Fatal(level, "no lvlprest row 865");
  const i32 s = r->nSizeX / 8;
  // Lays 865 to 879 from the right edge leftward, all spaced by the width of 865; with s = 2 the
  // grid must be at least 30 cells wide.
  i32 x = Info(level)->tRect.nWidth - s;
  for (i32 i = 0; i < 15; ++i) {
    if (x < 0) Fatal(level, "its row of fifteen pieces does not fit");
    OutdoorPlacePreset(level, x, 0, 865 + i, 0, 0);
    x -= s;
  }
}

void OutdoorBuildFifthAct(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  if (id == 110) {
    FifthPlaceRow110(level);
    return;
  }
  OutdoorMarkExits(level);
  FifthPlaceBorderPresets(level);
  // Has to come before the exit presets: 907 on the right side is no border offset and would end
  // the walk there.
  FifthReplaceBorderChain(level);
  FifthPlaceExitPresets(level);
  FifthPlaceFixed(level);
  if (id == 111) FifthPlaceLevel111(level);
  FifthApplyLvlSub(level);
  FifthReplaceLevel111(level);
  FifthPlaceLevelTable(level);
}
