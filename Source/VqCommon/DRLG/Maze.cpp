#include "VqCommon/DRLG/Maze.h"

#include <atomic>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

const DrlgLevelBuilder kBuilder = {MazeLevelInit, MazeLevelGenerate, MazeLevelFree};
std::atomic<bool> gInstalled{false};

constexpr i32 kNoDir = -1;
constexpr i32 kGrowAttemptsPerRoom = 64;

// Masks 0..15 of the level types whose chambers are a short list.
struct CornerTable {
  i32 nLevelType;
  i32 nIds[16];
};
constexpr CornerTable kCornerTables[] = {
    {14, {0, 0, 0, 0, 0, 356, 355, 0, 0, 357, 354, 0, 0, 0, 0, 0}},
    {15, {0, 0, 0, 0, 0, 360, 359, 0, 0, 361, 358, 0, 0, 0, 0, 0}},
    {23, {0, 0, 0, 0, 0, 659, 660, 0, 0, 661, 662, 0, 0, 0, 0, 0}},
    {32, {0, 0, 0, 0, 0, 1045, 1044, 0, 0, 1043, 1042, 0, 0, 0, 0, 0}},
    {35, {0, 1056, 1055, 1057, 1054, 0, 0, 0, 1053, 0, 0, 0, 1058, 0, 0, 0}},
};

struct TypeBase {
  i32 nLevelType;
  i32 nBase;
};
// Chamber ids base + mask.
constexpr TypeBase kChamberBases[] = {{3, 52},   {4, 108},  {7, 167},  {8, 205},  {10, 257}, {13, 301},
                                      {17, 413}, {18, 481}, {19, 509}, {22, 753}, {24, 664}, {25, 704},
                                      {28, 836}, {33, 1002}, {34, 1058}};
// The types whose chambers get second variants (base + 15 + mask).
constexpr TypeBase kVariantBases[] = {{3, 52},   {4, 108},  {7, 167},  {8, 205}, {10, 257}, {13, 301},
                                      {17, 413}, {22, 753}, {24, 664}, {25, 704}};
// The types whose chamber files rotate per level.
constexpr TypeBase kRotationBases[] = {{3, 52},    {4, 108},   {7, 167},   {8, 205},  {10, 257},
                                       {13, 301},  {17, 413},  {18, 481},  {22, 753}, {24, 664},
                                       {25, 704},  {28, 836},  {33, 1002}, {34, 1058}, {35, 1052}};

template <size_t N>
i32 BaseOf(const TypeBase (&table)[N], i32 levelType) {
  for (const TypeBase& entry : table)
    if (entry.nLevelType == levelType) return entry.nBase;
  return -1;
}

PoolSystem* LevelPool(const DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  return level->ptDrlg->ptMemPool;
}

const LvlMazeRecord* RecordOf(const DrlgLevel* level) {
  const LvlMazeRecord* record = MazeGetLevelRecord(level);
  if (!record) ERROR_HALT(__LINE__);
  return record;
}

i32 RoomTarget(const DrlgLevel* level) {
  const u8 d = level->ptDrlg->bDifficulty;
  return RecordOf(level)->nRooms[d < 3 ? d : 2];
}

PresetRoomData* DataOf(const DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data) ERROR_HALT(__LINE__);
  return data;
}

bool IsFixed(const DrlgRoom* room) { return (DataOf(room)->dwFixed & MAZE_ROOM_FIXED) != 0; }

DrlgRoom* NewRoom(DrlgLevel* level) {
  DrlgRoom* room = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  DataOf(room)->nFileIndex = -1;
  MazeRoomSetSize(room);
  return room;
}

bool HasExitIn(const DrlgRoom* room, i32 direction) {
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nDirection == direction) return true;
  return false;
}

bool HasExitTo(const DrlgRoom* room, const DrlgRoom* other) {
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nKind == DRLGEXIT_ROOM && e->ptOther == other) return true;
  return false;
}

void SetChamberPreset(DrlgRoom* room, u32 leaveFree) { sSetChamberPreset(room, leaveFree); }

// A new room beside the parent and linked to it, not yet in the level; null
// when it does not fit.
DrlgRoom* PlaceBeside(i32 direction, DrlgRoom* parent) {
  if (!parent) return nullptr;
  DrlgRoom* room = NewRoom(parent->ptDrlgLevel);
  if (!MazePlaceRoom(direction, parent, room)) {
    DrlgRoomFree(room);
    return nullptr;
  }
  DrlgRoomLink(parent, room, direction);
  return room;
}

// A new room beside the parent, linked and chosen; null when it does not fit.
DrlgRoom* Attach(i32 direction, DrlgRoom* parent, bool merge) {
  DrlgRoom* room = PlaceBeside(direction, parent);
  if (!room) return nullptr;
  if (merge) MazeMergeNeighbours(room);
  DrlgLevelAddRoom(parent->ptDrlgLevel, room);
  SetChamberPreset(parent, 1);
  SetChamberPreset(room, 1);
  return room;
}

DrlgRoom* AttachPlain(i32 direction, DrlgRoom* parent) {
  DrlgRoom* room = PlaceBeside(direction, parent);
  if (room) DrlgLevelAddRoom(parent->ptDrlgLevel, room);
  return room;
}

template <typename Better>
DrlgRoom* FindEdgeRoom(DrlgLevel* level, i32 direction, Better better) {
  DrlgRoom* best = nullptr;
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    if (best && !better(room, best)) continue;
    if (MazeCanAttach(direction, room)) best = room;
  }
  return best;
}

void SetFirstRoom(DrlgLevel* level, i32 defId) {
  if (!level->ptRoomFirst) ERROR_HALT(__LINE__);
  MazeRoomSetChoice(level->ptRoomFirst, defId, -1, 0);
}

void ReplaceOrHalt(DrlgLevel* level, i32 matchId, i32 newId) {
  if (!MazeReplaceChoice(level, matchId, newId, -1, 0)) ERROR_HALT(__LINE__);
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------

void MazeInstall() {
  if (gInstalled.exchange(true)) return;
  DrlgSetLevelBuilder(MAZE_DRLG_TYPE, &kBuilder);
}

// ---- levels ---------------------------------------------------------------------------

void MazeLevelInit(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  const LvlMazeRecord* record = DataTablesGetLvlMazeRecord(level->eLevelId);
  if (!record) {
    LogPrintf("Maze level %d: no lvlmaze row", level->eLevelId);
    ERROR_HALT(__LINE__);
  }
  level->pBuilderData = const_cast<LvlMazeRecord*>(record);
  DrlgPlaceLevel(level->ptDrlg, level);
}

void MazeLevelFree(DrlgLevel* level, u32 keep) {
  // The row belongs to the tables; with keep it stays for the next build.
  if (level && !keep && level->nDrlgType == MAZE_DRLG_TYPE) level->pBuilderData = nullptr;
}

const LvlMazeRecord* MazeGetLevelRecord(const DrlgLevel* level) {
  if (!level || level->nDrlgType != MAZE_DRLG_TYPE) return nullptr;
  return static_cast<const LvlMazeRecord*>(level->pBuilderData);
}

i32 MazeChamberId(const DrlgLevel* level, i32 mask) {
  if (!level || mask < 0 || mask > 15) ERROR_HALT(__LINE__);
  const i32 type = level->nLevelType;
  for (const CornerTable& table : kCornerTables)
    if (table.nLevelType == type) return table.nIds[mask];
  if (type == 33 && MazeHasSingleRoom(level)) return mask;
  const i32 base = BaseOf(kChamberBases, type);
  if (base < 0) {
    LogPrintf("Maze level %d: level type %d has no chambers", level->eLevelId, type);
    ERROR_HALT(__LINE__);
  }
  return base + mask;
}

void MazeLevelGenerate(DrlgLevel* level) {
  const LvlMazeRecord* record = RecordOf(level);
  DrlgRoom* centre = NewRoom(level);
  centre->nTileX = level->nTileX + (level->nTileWidth - record->nSizeX) / 2;
  centre->nTileY = level->nTileY + (level->nTileHeight - record->nSizeY) / 2;
  DrlgLevelAddRoom(level, centre);

  switch (level->nLevelType) {
    case 3:
    case 4:
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 7:
      MazeBuildRing(level, 2);
      MazeGrow(level);
      break;
    case 8:
    case 13:
    case 18:
    case 22:
    case 24:
      MazeBuildRing(level, 2);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 10:
      MazeLayoutType10(level, level->eLevelId == 34 ? 1u : 0u);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 14:
    case 15:
    case 23:
      MazeBuildRing(level, 2);
      break;
    case 17:
      if (level->eLevelId == 61) {
        MazeRoomSetChoice(centre, 480, -1, 0);
        break;
      }
      MazeLayoutTombEntrance(level);
      MazeGrow(level);
      sPlaceTombStuff(level);
      break;
    case 19:
      MazeLayoutArms(level);
      MazeSpecialsByType(level);
      break;
    case 25:
      if (level->eLevelId == 92) {
        MazeBuildRing(level, 5);
        ReplaceOrHalt(level, 709, 735);
        ReplaceOrHalt(level, 710, 736);
        ReplaceOrHalt(level, 713, 737);
        ReplaceOrHalt(level, 714, 738);
      } else {
        MazeBuildRing(level, 2);
      }
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 28:
      MazeGrow(level);
      break;
    case 32:
      MazeBuildRing(level, 2);
      MazeSpecialsByType(level);
      break;
    case 33:
      if (level->eLevelId == 114) {
        SetFirstRoom(level, SeedRoll(&level->tSeed, 2) != 0 ? 1038 : 1039);
      } else if (level->eLevelId == 116) {
        SetFirstRoom(level, 1040);
      } else if (level->eLevelId == 119) {
        SetFirstRoom(level, 1041);
      } else {
        MazeBuildRing(level, 2);
        MazeGrow(level);
        MazeSpecialsByType(level);
      }
      break;
    case 34:
      MazeLayoutTombEntrance(level);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 35:
      MazeLayoutType35(level);
      break;
    default:
      LogPrintf("Maze level %d: level type %d has no maze case", level->eLevelId, level->nLevelType);
      ERROR_HALT(__LINE__);
  }

  if (level->eLevelId == 28)
    MazeLinkLevel28(level);
  else if (level->eLevelId == 107)
    MazeLinkLevel107(level);
  else
    DrlgLevelAlignRooms(level);
  MazePlaceChamberVariants(level);
  for (DrlgRoom* room = level->ptRoomFirst; room;) {
    DrlgRoom* next = room->ptNext;
    MazeRoomToPreset(level, room);
    room = next;
  }
}

// ---- steps ----------------------------------------------------------------------------

u32 MazePlaceRoom(i32 direction, DrlgRoom* parent, DrlgRoom* room) {
  if (!parent || !room) ERROR_HALT(__LINE__);
  static constexpr i32 kDx[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
  static constexpr i32 kDy[8] = {0, -1, 0, 1, -1, -1, 1, 1};
  if (direction >= 0 && direction < 8) {
    room->nTileX = parent->nTileX + kDx[direction] * parent->nTileWidth;
    room->nTileY = parent->nTileY + kDy[direction] * parent->nTileHeight;
  }
  const DrlgRect rect = DrlgRoomGetRect(room);
  for (const DrlgRoomExit* e = parent->ptExits; e; e = e->ptNext) {
    i32 gx = 0, gy = 0;
    DrlgRectGaps(rect, DrlgExitGetOtherRect(e), 0, &gx, &gy);
    if (gx < 0 && gy < 0) return 0;
  }
  return DrlgLevelIsRectFree(parent->ptDrlgLevel, room, parent, 0);
}

u32 MazeCanAttach(i32 direction, DrlgRoom* room) {
  if (!room || IsFixed(room) || HasExitIn(room, direction)) return 0;
  DrlgLevel* level = room->ptDrlgLevel;
  DrlgRoom* trial = NewRoom(level);
  const u32 fits = MazePlaceRoom(direction, room, trial);
  if (fits) {
    DrlgRoomLink(room, trial, direction);
    DrlgLevelAddRoom(level, trial);
    SetChamberPreset(trial, 1);
  }
  DrlgRoomFree(trial);
  return fits;
}

void MazeMergeNeighbours(DrlgRoom* room) {
  if (!room || IsFixed(room)) return;
  DrlgLevel* level = room->ptDrlgLevel;
  const i32 merge = RecordOf(level)->nMerge;
  const DrlgRect rect = DrlgRoomGetRect(room);
  for (DrlgRoom* other = level->ptRoomFirst; other; other = other->ptNext) {
    if (other == room || IsFixed(other)) continue;
    const DrlgRect otherRect = DrlgRoomGetRect(other);
    i32 gx = 0, gy = 0;
    DrlgRectGaps(rect, otherRect, 1, &gx, &gy);
    if (gx >= 1 || gy >= 1 || gx == gy) continue;  // apart, or touching at a corner only
    if (HasExitTo(room, other)) continue;
    SeedStep(&other->tSeed);
    if (static_cast<i32>(SeedGetLow(&other->tSeed) % 1000) >= merge) continue;
    const i32 side = DrlgRectsSharedEdge(otherRect, rect);
    if (side == kNoDir) continue;
    DrlgRoomLink(other, room, side);
    SetChamberPreset(other, 1);
  }
}

DrlgRoom* MazePickRandomRoom(DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 n = level->nRooms;
  u32 steps = 0;
  if (n > 0) {
    SeedStep(&level->tSeed);
    const u32 low = SeedGetLow(&level->tSeed);
    steps = (n & (n - 1)) == 0 ? low & static_cast<u32>(n - 1) : low % static_cast<u32>(n);
  }
  DrlgRoom* room = level->ptRoomFirst;
  for (u32 i = 0; i < steps && room; ++i) room = room->ptNext;
  return room;
}

void MazeGrow(DrlgLevel* level) {
  i32 asked = RoomTarget(level);
  const Drlg* drlg = level->ptDrlg;
  if (level->eLevelId == drlg->eTombLevelId) asked *= 3;
  if (level->eLevelId == drlg->eTombLevelId2) asked *= 2;
  // No more than the level holds; and a bounded number of tries in all, so
  // that data which leave no room to grow end the growth rather than spin.
  const LvlMazeRecord* record = RecordOf(level);
  const i64 holds = record->nSizeX > 0 && record->nSizeY > 0
                        ? static_cast<i64>(level->nTileWidth / record->nSizeX) * (level->nTileHeight / record->nSizeY)
                        : 0;
  i32 target = asked;
  if (target > holds) {
    target = static_cast<i32>(holds);
    LogPrintf("Maze level %d: %d rooms asked, the level holds %lld; growing to %d", level->eLevelId, asked,
              static_cast<long long>(holds), target);
  }
  const i64 limit = static_cast<i64>(kGrowAttemptsPerRoom) * (target > 0 ? target : 0);
  i64 tries = 0;
  while (level->nRooms < target && tries < limit) {
    DrlgRoom* parent = MazePickRandomRoom(level);
    if (!parent) break;
    ++tries;
    SeedStep(&parent->tSeed);
    const i32 direction = static_cast<i32>(SeedGetLow(&parent->tSeed) & 3);
    if (!IsFixed(parent)) Attach(direction, parent, true);
  }
  if (level->nRooms < target)
    LogPrintf("Maze level %d: growth stopped at %d of %d rooms asked after %lld tries", level->eLevelId,
              level->nRooms, target, static_cast<long long>(tries));
}

void MazeBuildRing(DrlgLevel* level, i32 n) {
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  DrlgRoom* centre = level->ptRoomFirst;
  DrlgRoom* last = centre;
  static constexpr i32 kLegs[4] = {1, 0, 3, 2};
  for (i32 leg = 0; leg < 4; ++leg) {
    const i32 count = leg < 3 ? n - 1 : n - 2;
    for (i32 i = 0; i < count; ++i) last = Attach(kLegs[leg], last, true);
  }
  if (!last) return;  // a broken chain; the level's size keeps this from happening
  DrlgRoomLink(last, centre, 2);
  SetChamberPreset(last, 1);
  SetChamberPreset(centre, 1);
}

DrlgRoom* MazeAttachFixedRoom(i32 direction, DrlgRoom* parent, i32 defId, i32 fileIndex, u32 recompute) {
  DrlgRoom* room = AttachPlain(direction, parent);
  if (!room) return nullptr;
  if (recompute) SetChamberPreset(parent, 1);
  MazeRoomSetChoice(room, defId, fileIndex, 0);
  return room;
}

DrlgRoom* MazeAttachFixedToAny(DrlgLevel* level, i32 direction, i32 defId, i32 fileIndex) {
  if (!level) ERROR_HALT(__LINE__);
  for (DrlgRoom* parent = level->ptRoomFirst; parent; parent = parent->ptNext) {
    if (IsFixed(parent)) continue;
    if (DrlgRoom* room = MazeAttachFixedRoom(direction, parent, defId, fileIndex, 1)) return room;
  }
  return nullptr;
}

void MazeSurroundWithFillers(DrlgLevel* level, i32 defId, DrlgRoom* except) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 n = level->nRooms;
  if (n <= 0) return;
  PoolSystem* pool = LevelPool(level);
  auto* rooms = static_cast<DrlgRoom**>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(n) * sizeof(DrlgRoom*)));
  i32 count = 0;
  for (DrlgRoom* room = level->ptRoomFirst; room && count < n; room = room->ptNext) rooms[count++] = room;
  for (i32 i = 0; i < count; ++i) {
    DrlgRoom* parent = rooms[i];
    if (parent == except) continue;
    for (i32 d = 0; d < 8; ++d) {
      DrlgRoom* room = NewRoom(level);
      if (!MazePlaceRoom(d, parent, room)) {
        DrlgRoomFree(room);
        continue;
      }
      DrlgRoomLink(parent, room, d);
      DrlgLevelAddRoom(level, room);
      MazeRoomSetChoice(room, defId, -1, 0);
    }
  }
  MEM_POOL_FREE(pool, rooms);
}

DrlgRoom* MazeFindEdgeRoomUp(DrlgLevel* level) {
  return FindEdgeRoom(level, 1, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileY < b->nTileY; });
}
DrlgRoom* MazeFindEdgeRoomWest(DrlgLevel* level) {
  return FindEdgeRoom(level, 0, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileX < b->nTileX; });
}
DrlgRoom* MazeFindEdgeRoomEast(DrlgLevel* level) {
  return FindEdgeRoom(level, 2, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileX > b->nTileX; });
}
DrlgRoom* MazeFindEdgeRoomDown(DrlgLevel* level) {
  return FindEdgeRoom(level, 3, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileY > b->nTileY; });
}

DrlgRoom* MazeReplaceChoice(DrlgLevel* level, i32 matchId, i32 newId, i32 fileIndex, u32 leaveFree) {
  if (!level) ERROR_HALT(__LINE__);
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    if (IsFixed(room) || DataOf(room)->nDefId != matchId) continue;
    MazeRoomSetChoice(room, newId, fileIndex, leaveFree);
    return room;
  }
  return nullptr;
}

void MazeRoomSetChoice(DrlgRoom* room, i32 defId, i32 fileIndex, u32 leaveFree) {
  PresetRoomData* data = DataOf(room);
  data->nDefId = defId;
  data->nFileIndex = fileIndex;
  if (leaveFree)
    data->dwFixed &= ~MAZE_ROOM_FIXED;
  else
    data->dwFixed |= MAZE_ROOM_FIXED;
}

void MazeRoomSetFile(DrlgRoom* room, i32 fileIndex) { DataOf(room)->nFileIndex = fileIndex; }

u32 MazeRoomIsFree(const DrlgRoom* room) { return IsFixed(room) ? 0u : 1u; }

void MazeRoomSetSize(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  const LvlMazeRecord* record = RecordOf(room->ptDrlgLevel);
  room->nTileWidth = record->nSizeX;
  room->nTileHeight = record->nSizeY;
}

u32 MazeHasSingleRoom(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  return RoomTarget(level) == 1 ? 1u : 0u;
}

void MazePlaceChamberVariants(DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 base = BaseOf(kVariantBases, level->nLevelType);
  if (base < 0 || level->eLevelId == 8) return;
  SeedStep(&level->tSeed);
  i32 k = static_cast<i32>(SeedGetLow(&level->tSeed) % 15);
  i32 order[15];
  for (i32 p = 0; p < 15; ++p) order[p] = p;
  for (i32 n = 0; n < 15; ++n) {
    SeedStep(&level->tSeed);
    const u32 i = SeedGetLow(&level->tSeed) % 15;
    SeedStep(&level->tSeed);
    const u32 j = SeedGetLow(&level->tSeed) % 15;
    const i32 swap = order[i];
    order[i] = order[j];
    order[j] = swap;
  }
  i32 count = level->nRooms / 5 + 1;
  if (count < 2) count = 2;
  // Masks 0..14 only: mask 15's variant id would be the next chamber row.
  for (i32 attempts = 2 * level->nRooms; count > 0 && attempts > 0; --attempts) {
    const i32 id = base + order[k];
    if (MazeReplaceChoice(level, id, id + 15, -1, 0)) --count;
    k = (k + 1) % 15;
  }
}

void MazePickPresetFile(DrlgLevel* level, i32 fileIndex, PresetRegion* region) {
  if (!level || !region) ERROR_HALT(__LINE__);
  if (fileIndex != -1) {
    PresetSetFileIndex(region, fileIndex);
    return;
  }
  const i32 base = BaseOf(kRotationBases, level->nLevelType);
  const i32 id = region->nDefId;
  if (base < 0 || id < base + 1 || id > base + 15) return;
  auto* choice = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
  while (choice && choice->nDef != id) choice = choice->ptNext;
  if (!choice) {
    const i32 files = region->ptLvlPrest ? region->ptLvlPrest->nFiles : 0;
    choice = static_cast<DrlgPresetFileChoice*>(MEM_POOL_ALLOC_ZERO(LevelPool(level), sizeof(DrlgPresetFileChoice)));
    choice->nDef = id;
    choice->nFiles = files;
    choice->nCurrent = files > 0 ? static_cast<i32>(SeedRoll(&level->tSeed, files)) : 0;
    choice->ptNext = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
    level->ptPresetChoices = choice;
  }
  // A chamber row without files takes file 0.
  choice->nCurrent = choice->nFiles > 0 ? (choice->nCurrent + 1) % choice->nFiles : 0;
  PresetSetFileIndex(region, choice->nCurrent);
}

void MazeRoomToPreset(DrlgLevel* level, DrlgRoom* room) {
  if (!level || !room) ERROR_HALT(__LINE__);
  const PresetRoomData* data = DataOf(room);
  const DrlgRect rect = DrlgRoomGetRect(room);
  PresetRegion* region = PresetCreateRegion(level, data->nDefId, rect, SeedGetLow(&level->tSeed));
  MazePickPresetFile(level, data->nFileIndex, region);
  const u32 small = rect.nWidth <= 12 && rect.nHeight <= 12 ? 1u : 0u;
  DrlgRoom* built = PresetBuildRegionRooms(level, region, 0, small);
  if (!built) ERROR_HALT(__LINE__);
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nKind == DRLGEXIT_ROOM) DrlgRoomLink(built, static_cast<DrlgRoom*>(e->ptOther), e->nDirection);
  DrlgRoomFree(room);
}

void sSetChamberPreset(DrlgRoom* room, u32 leaveFree) {
  if (!room) return;
  i32 mask = 0;
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext) switch (e->nDirection) {
      case 0: mask |= 1; break;
      case 1: mask |= 8; break;
      case 2: mask |= 2; break;
      case 3: mask |= 4; break;
      default: break;
    }
  const DrlgLevel* level = room->ptDrlgLevel;
  i32 id = MazeChamberId(level, mask);
  i32 file = -1;
  if (level->eLevelId == 84 && id == 662) id = 664;
  if (level->eLevelId == 85 && id == 661) id = 663;
  if (level->eLevelId == 52 && id == 361) file = 2;
  if (level->eLevelId == 54 && (id == 361 || id == 359)) file = 3;
  if (id == 0) return;
  MazeRoomSetChoice(room, id, file, leaveFree);
}

DrlgRoom* MazeAttachMerged(i32 direction, DrlgRoom* parent) { return Attach(direction, parent, true); }

DrlgRoom* MazeAttachUnchosen(i32 direction, DrlgRoom* parent) { return AttachPlain(direction, parent); }
