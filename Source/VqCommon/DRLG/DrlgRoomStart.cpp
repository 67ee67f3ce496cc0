// The room and tile at which a player enters a level.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"

namespace {

// Entry kind 13 arrives at the level's start object even on levels whose
// builder records entry points.
constexpr i32 kEntryAtStartObject = 13;
// Object class ids from here on are never start objects.
constexpr i32 kObjectClassBound = 573;
constexpr u8 kStartObjectSubClass = 0x40;

struct EntryKind {
  bool group;  // a request of this kind takes any kind of its group
  i32 number;
};
constexpr EntryKind kEntryKinds[] = {{true, 0},  {false, 0}, {false, 0}, {false, 0}, {false, 0},
                                     {true, 1},  {false, 1}, {false, 1}, {false, 1}, {false, 1},
                                     {false, 2}, {false, 3}, {false, 4}, {false, 5}};
constexpr i32 kEntryKindCount = static_cast<i32>(sizeof(kEntryKinds) / sizeof(kEntryKinds[0]));

bool EntryMatches(i32 kind, i32 requested) {
  if (kind == requested) return true;
  if (requested < 0 || requested >= kEntryKindCount || kind < 0 || kind >= kEntryKindCount) return false;
  return kEntryKinds[requested].group && kEntryKinds[kind].number == kEntryKinds[requested].number;
}

bool IsStartObject(const PresetUnit* unit) {
  if (unit->nUnitType != PRESETUNIT_OBJECT || unit->nClassId < 0 || unit->nClassId >= kObjectClassBound)
    return false;
  // Preset maps may name classes the table lacks: those are no start object.
  if (unit->nClassId >= DataTablesGetObjectsCount()) return false;
  return (DataTablesGetObjectsRecord(unit->nClassId)->nSubClass & kStartObjectSubClass) != 0;
}

}  // namespace

DrlgRoom* DrlgFindPresetStartRoom(DrlgLevel* level, i32* tileX, i32* tileY) {
  if (!level || !tileX || !tileY) ERROR_HALT(__LINE__);
  DrlgRoom* room = level->ptRoomFirst;
  while (room && !(room->dwFlags & DRLGROOM_START_CANDIDATE)) room = room->ptNext;
  if (!room) return nullptr;
  // Activation places the room's preset units.
  DrlgActivateRoom(room);
  for (const PresetUnit* unit = room->ptPresetUnits; unit; unit = unit->ptNext) {
    if (!IsStartObject(unit)) continue;
    *tileX = room->nTileX + unit->nX / 5;
    *tileY = room->nTileY + unit->nY / 5;
    break;
  }
  return room;
}

DrlgRoom* DrlgPickEntryPointRoom(DrlgLevel* level, i32 kind, i32* tileX, i32* tileY) {
  if (!level || !tileX || !tileY) ERROR_HALT(__LINE__);
  const i32 entries = level->nEntries < 0 ? 0 : (level->nEntries > 32 ? 32 : level->nEntries);
  // No entry point: nothing to arrive at.
  if (entries == 0) return nullptr;
  i32 matches = 0;
  for (i32 i = 0; i < entries; ++i)
    if (EntryMatches(level->tEntries[i].nKind, kind)) ++matches;
  i32 pick = matches > 0 ? 1 + static_cast<i32>(SeedRoll(&level->tSeed, matches)) : 0;
  const DrlgEntryPoint* chosen = &level->tEntries[0];
  for (i32 i = 0; i < entries && pick > 0; ++i) {
    if (!EntryMatches(level->tEntries[i].nKind, kind)) continue;
    if (--pick == 0) chosen = &level->tEntries[i];
  }
  *tileX = chosen->nX;
  *tileY = chosen->nY;
  return DrlgGetRoomAtTile(chosen->nX, chosen->nY, level->ptDrlg, nullptr, level);
}

DrlgRoom* DrlgFindRoomNearLevelCentre(DrlgLevel* level, i32 dx, i32 dy) {
  if (!level) ERROR_HALT(__LINE__);
  return DrlgLevelFindRoomAtTile(level, level->nTileX + level->nTileWidth / 2 + dx - 2,
                                 level->nTileY + level->nTileHeight / 2 + dy - 2);
}

DrlgRoom* DrlgPickRandomRoom(DrlgLevel* level) {
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  u32 steps = SeedRoll(&level->tSeed, level->nRooms);
  DrlgRoom* room = level->ptRoomFirst;
  while (steps-- > 0 && room->ptNext) room = room->ptNext;
  return room;
}

GameRoom* DrlgGetLevelStartRoom(Drlg* drlg, i32 levelId, i32 kind, i32* tileX, i32* tileY) {
  if (!drlg || !tileX || !tileY) ERROR_HALT(__LINE__);
  *tileX = *tileY = -1;
  DrlgLevel* level = DrlgGetLevel(drlg, levelId);
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  // A level its builder left empty has no room to enter.
  if (!level->ptRoomFirst) return nullptr;

  // A level without a row (tables not loaded) has no recorded entry points.
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(levelId);
  DrlgRoom* room = nullptr;
  if (defs && defs->nPosition != 0) {
    room = kind == kEntryAtStartObject ? DrlgFindPresetStartRoom(level, tileX, tileY)
                                       : DrlgPickEntryPointRoom(level, kind, tileX, tileY);
    return room ? DrlgActivateRoom(room) : nullptr;
  }

  room = DrlgFindPresetStartRoom(level, tileX, tileY);
  if (!room) room = DrlgFindRoomWithWarpExit(level);
  if (!room) room = DrlgFindRoomNearLevelCentre(level, 0, 0);
  if (!room) room = DrlgPickRandomRoom(level);
  if (!room) return nullptr;
  if (*tileX == -1 || *tileY == -1) {
    *tileX = room->nTileX + room->nTileWidth / 2;
    *tileY = room->nTileY + room->nTileHeight / 2;
  }
  return DrlgActivateRoom(room);
}
