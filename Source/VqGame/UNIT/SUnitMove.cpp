#include "VqGame/UNIT/SUnitMove.h"

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"

namespace {

bool HasUnitPath(const Unit* unit) {
  const u32 t = UnitGetType(unit);
  return unit->hPath && (t == UNIT_PLAYER || t == UNIT_MONSTER || t == UNIT_MISSILE);
}

}  // namespace

GameRoom* SUnitGetPreviousRoom(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || !HasUnitPath(unit)) return nullptr;
  auto* path = static_cast<UnitPath*>(unit->hPath);
  GameRoom* previous = PathGetPrevRoom(path);
  GameRoom* here = UnitGetRoom(unit);
  const i32 level = here ? DungeonGetLevelId(here) : 0;
  if (previous && level != 0) {
    const i32 act = DungeonGetActFromLevelId(level);
    WorldAct* record = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
    for (GameRoom* r = record ? ActGetFirstRoom(record) : nullptr; r; r = r->ptNextInAct)
      if (r == previous) return previous;
  }
  PathClearPrevRoom(path);
  return nullptr;
}
