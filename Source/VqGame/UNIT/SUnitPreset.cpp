#include "VqGame/UNIT/SUnitPreset.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kFirstObjectGroupClass = 574;
constexpr i32 kNoObjectClass = 573;

// Levels with fixed exceptions.
constexpr i32 kLevelNoMonsters = 136;
constexpr i32 kLevelCountedObjects = 134;
constexpr i32 kLevelsWithout397[] = {133, 135};
constexpr i32 kLeftOutIn136[] = {26, 268, 269};
constexpr i32 kLeftOutIn134 = 402;
constexpr i32 kLeftOutIn133And135 = 397;

bool IsObject(const PresetUnit* p) { return p->nUnitType == static_cast<i32>(UNIT_OBJECT); }
bool IsMonster(const PresetUnit* p) { return p->nUnitType == static_cast<i32>(UNIT_MONSTER); }

// The first pass's rule for a record that is not a monster.
bool SpawnsInFirstPass(KGAMEDATA* game, i32 level, const PresetUnit* p) {
  if (!IsObject(p)) return true;
  const i32 cls = p->nClassId;
  if (level == kLevelNoMonsters) {
    for (i32 c : kLeftOutIn136)
      if (cls == c) return false;
    return true;
  }
  for (i32 l : kLevelsWithout397)
    if (level == l) return cls != kLeftOutIn133And135;
  if (level == kLevelCountedObjects) {
    if (cls == kLeftOutIn134) return false;
    // One of the third to fifth such objects of the game is left out, by
    // the game's seed; the count runs on across the level's rooms.
    game->nPresetObjectCount += 1;
    return game->nPresetObjectCount != game->dwInitSeed % 3 + 3;
  }
  return true;
}

}  // namespace

void SUnitSpawnRoomPresets(KGAMEDATA* game, GameRoom* room) {
  if (!game) return;
  if (!room) ERROR_HALT(__LINE__);
  const i32 level = DungeonGetLevelId(room);
  PresetUnit* list = DungeonGetRoomPresetUnits(room);
  for (PresetUnit* p = list; p; p = p->ptNext) {
    if (IsMonster(p) || (p->dwFlags & SUNIT_PRESET_NOT_SPAWNED)) continue;
    if (SpawnsInFirstPass(game, level, p)) SUnitSpawnPreset(game, room, p);
  }
  if (level == kLevelNoMonsters) return;
  for (PresetUnit* p = list; p; p = p->ptNext)
    if (IsMonster(p) && !(p->dwFlags & SUNIT_PRESET_NOT_SPAWNED)) SUnitSpawnPreset(game, room, p);
}

void SUnitSpawnPreset(KGAMEDATA* game, GameRoom* room, PresetUnit* preset) {
  if (!game || !room || !preset) ERROR_HALT(__LINE__);
  RoomCoords origin{};
  DungeonGetRoomCoords(room, &origin);
  Unit* unit = SUnitCreatePreset(game, room, static_cast<u32>(preset->nUnitType), preset->nClassId,
                                 origin.nGameX + preset->nX, origin.nGameY + preset->nY,
                                 static_cast<u32>(preset->nMode));
  if (!unit) return;
  if (UnitGetType(unit) == UNIT_MONSTER) {
    // The AI control takes the parameter list over; the record keeps none.
    // The copy lives in the game's pool, which frees it with the control.
    void** slot = AiGeneralGetParams(unit);
    if (preset->ptPath && slot && !*slot) {
      *slot = PresetCopyPath(game->pMemPool, static_cast<PresetUnitPath*>(preset->ptPath));
      PresetFreePath(room->ptDrlgRoom ? RoomTilePool(room->ptDrlgRoom) : nullptr,
                     static_cast<PresetUnitPath*>(preset->ptPath));
      preset->ptPath = nullptr;
    }
  } else if (UnitGetType(unit) == UNIT_OBJECT) {
    ObjectsApplyPreset(game, unit, preset->ptPath);
  }
}

Unit* SUnitCreatePreset(KGAMEDATA* game, GameRoom* room, u32 type, i32 classId, i32 x, i32 y, u32 mode) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* unit = nullptr;
  if (type == UNIT_MONSTER) {
    unit = MonsterSpawnPack(game, room, classId, x, y, mode);
  } else if (type == UNIT_OBJECT && classId >= kFirstObjectGroupClass) {
    unit = ObjectsCreateVirtual(game, room, classId, x, y, mode);
  } else if (type == UNIT_OBJECT && classId == kNoObjectClass) {
    return nullptr;
  } else if (type == UNIT_OBJECT && (classId < 0 || classId >= DataTablesGetObjectsCount())) {
    // The class comes from a map file: a row the table lacks drops the record.
    LogPrintf("preset object of class %d at %d %d dropped: no such object row", classId, x, y);
    return nullptr;
  } else if (type == UNIT_ITEM) {
    // A preset item is a normal one of the room's level.
    ItemCreateParams p{};
    p.hGame = game;
    p.nClassId = classId;
    p.nMode = static_cast<i32>(mode);
    p.nX = x;
    p.nY = y;
    p.hRoom = room;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = ItemsGetGameFormat(game);
    p.nQuality = ITEM_QUALITY_NORMAL;
    p.nItemLevel = ItemsGetSourceLevel(nullptr, room ? DungeonGetLevelId(room) : 0);
    unit = ItemsCreateItem(game, &p, 0);
  } else {
    unit = SUnitCreate(game, type, classId, x, y, room, SUNIT_CREATE_PLACE, mode, 0);
  }
  if (unit) unit->dwFlags |= SUNIT_FLAG_FROM_PRESET;
  return unit;
}
