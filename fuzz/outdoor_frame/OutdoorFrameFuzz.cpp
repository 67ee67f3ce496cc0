// Bytes make an outdoor record of any grid size on a level of any act and
// border class, with exits of any rectangle, and run placement and border
// calls on it. No call writes outside the grids (the grids' debug checks and
// the sanitizers stop any that does) and every call ends; the level's cells
// then become rooms. Defs come from the kit, resized to 8 x 8 or 16 x 16
// tiles for the run.
//
// Input: byte 0 the level (of a list), bytes 1 and 2 the grid's width and
// height (1..16 cells), byte 3 the number of exits; nine bytes an exit
// (direction, flags, then x, y and width as signed 16-bit tiles from the
// level's corner and the height in 8 tiles as a signed byte); then three
// bytes an operation (what, and two arguments).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct LevelChoice {
  i32 id, levelType;
};
// Every border class and act: the fields, level 17, the later acts, level 117.
constexpr LevelChoice kLevels[] = {{2, 2}, {17, 2}, {41, 16}, {76, 2}, {104, 27}, {117, 31}, {118, 31}, {5, 3}};
// Defs the operations place: border pieces and openings of every class, and
// the sizes the builders use.
constexpr i32 kDefs[] = {0, 4, 9, 15, 16, 19, 23, 53, 54, 364, 372, 375, 799, 810, 881, 892, 957, 968, 24};

std::map<i32, LvlPrestRecord> gSaved;

void Resize(i32 def, i32 size) {
  LvlPrestRecord* r = DataTablesGetLvlPrestRecord(def);
  if (!r) return;
  if (!gSaved.count(def)) gSaved[def] = *r;
  r->nSizeX = r->nSizeY = size;
  if (r->nFiles == 0) r->nFiles = 1;
}

i16 S16(const uint8_t* p) { return static_cast<i16>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("outdoor_frame");
  for (i32 def : kDefs) Resize(def, def == 24 || def == 54 ? 16 : 8);
  std::atexit([] {
    for (const auto& [def, record] : gSaved) *DataTablesGetLvlPrestRecord(def) = record;
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStopWithTables();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4 + 9 * 8 + 3 * 64) return 0;
  const LevelChoice choice = kLevels[data[0] % (sizeof(kLevels) / sizeof(kLevels[0]))];
  const i32 w = 1 + data[1] % 16, h = 1 + data[2] % 16;
  const u8 actNo = static_cast<u8>(DungeonGetActFromLevelId(choice.id));
  WorldAct* act = ActCreate(actNo, 77, 0, nullptr, 0, nullptr, 0, nullptr, nullptr);
  Drlg* drlg = ActGetDrlg(act);
  DrlgLevel* level = DrlgGetLevel(drlg, choice.id);
  if (!OutdoorGetInfo(level)) {
    level->nDrlgType = OUTDOOR_DRLG_TYPE;
    OutdoorAllocInfo(level);
  }
  level->nLevelType = choice.levelType;
  level->nTileX = 400;
  level->nTileY = 400;
  level->nTileWidth = 8 * w;
  level->nTileHeight = 8 * h;
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  info->tRect = DrlgRect{0, 0, w, h};
  for (DrlgGrid* g : {&info->tPresetGrid, &info->tRoomFlagGrid, &info->tCellFlagGrid, &info->tExtraGrid})
    DrlgGridAlloc(drlg->ptMemPool, g, w, h);

  // Exits to neighbouring levels of any rectangle; the level's exit slots
  // name some of them.
  size_t at = 4;
  const i32 exits = data[3] % 9;
  DrlgAddVisInfo(drlg, choice.id);
  for (i32 e = 0; e < exits && at + 9 <= size; ++e, at += 9) {
    DrlgLevel* other = DrlgGetLevel(drlg, 900 + e);
    other->nTileX = 400 + S16(data + at + 2);
    other->nTileY = 400 + S16(data + at + 4);
    other->nTileWidth = S16(data + at + 6);
    other->nTileHeight = static_cast<i8>(data[at + 8]) * 8;
    auto* node = static_cast<DrlgRoomExit*>(MEM_POOL_ALLOC_ZERO(drlg->ptMemPool, sizeof(DrlgRoomExit)));
    node->ptOther = other;
    node->nDirection = data[at] & 3;
    node->nValue = data[at + 1] & 1;
    node->nKind = (data[at + 1] & 2) ? DRLGEXIT_ROOM : DRLGEXIT_LEVEL;
    if (node->nKind == DRLGEXIT_ROOM) node->ptOther = nullptr;  // a room exit of no room has no rectangle
    node->ptNext = info->ptExits;
    info->ptExits = node;
    if (data[at + 1] & 4) DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, choice.id), 900 + e, -1, -1);
  }
  DrlgVerBuildOutline(drlg->ptMemPool, &info->ptOutline, DrlgLevelGetRect(level), 0, info->ptExits);
  OutdoorNormaliseOutline(drlg->ptMemPool, &info->ptOutline);

  for (; at + 3 <= size; at += 3) {
    const u8 op = data[at] % 16, a = data[at + 1], b = data[at + 2];
    const i32 def = kDefs[a % (sizeof(kDefs) / sizeof(kDefs[0]))];
    // Cells of the grid and of the ring around it.
    const i32 x = static_cast<i32>(b % (w + 2)) - 1, y = static_cast<i32>(b / (w + 2) % (h + 2)) - 1;
    switch (op) {
      case 0: OutdoorPlacePreset(level, x, y, def, (a & 0x80) ? -1 : a % 6, a & 1); break;
      case 1: OutdoorCanPlace(level, x, y, def, b % 3, a % 16); break;
      case 2: OutdoorPlaceRandom(level, def, -1, b % 3, a % 16); break;
      case 3: OutdoorPlaceFarthest(level, DrlgRect{400 + x * 8, 400 + y * 8, a, b}, def, 0, b % 2, a % 16); break;
      case 4: OutdoorPlaceNearRoad(level, def, -1); break;
      case 5: OutdoorPlaceWaypoint(level); break;
      case 6: OutdoorPlaceShrines(level, a % 40); break;
      case 7: OutdoorBlockCell(level, x, y); break;
      case 8: OutdoorClearCell(level, x, y); break;
      case 9:
        if (DrlgGridInBounds(&info->tCellFlagGrid, x, y))
          DrlgGridCellOp(&info->tCellFlagGrid, x, y, (a & 1 ? u32{OUTDOOR_CELL_ROAD} : 0u) | (a & 2 ? u32{OUTDOOR_CELL_GATE} : 0u) |
                                                        (a & 4 ? u32{OUTDOOR_CELL_EDGE} : 0u), GRID_OP_OR);
        break;
      case 10: OutdoorMarkExits(level); break;
      case 11: OutdoorPlaceBorderPresets(level); break;
      case 12: OutdoorBlockDeadCorners(level); break;
      case 13: OutdoorTagAltBorder(level); break;
      case 14: OutdoorApplyLvlSub(level, 4 + (a & 1), 100 + b % 8); break;
      case 15: {
        DrlgVertex v{};
        v.nX = x;
        v.nY = y;
        const u32 bit = OutdoorExitBitForCell(level, &v);
        Check((bit & ~0xFF0u) == 0);
        break;
      }
    }
  }
  for (i32 cy = 0; cy < h; ++cy)
    for (i32 cx = 0; cx < w; ++cx) {
      const u32 cell = DrlgGridGet(&info->tCellFlagGrid, cx, cy);
      Check(((cell & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT) < 16);
    }
  // The resized defs' maps are not of their new size: presets stay unbuilt.
  for (i32 cy = 0; cy < h; ++cy)
    for (i32 cx = 0; cx < w; ++cx)
      DrlgGridCellOp(&info->tCellFlagGrid, cx, cy, OUTDOOR_CELL_PRESET, GRID_OP_CLEAR);
  OutdoorCreateRooms(level);
  i32 rooms = 0;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext, ++rooms)
    Check(r->nTileX >= 400 && r->nTileY >= 400 && r->nTileX + r->nTileWidth <= 400 + 8 * w &&
          r->nTileY + r->nTileHeight <= 400 + 8 * h);
  Check(rooms <= w * h);
  ActFree(act);
  return 0;
}
