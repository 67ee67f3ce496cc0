#include "VqGame/OBJECTS/Objects.h"

#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"

// stand-in (objects).
u32 ObjectGroupsInit(KGAMEDATA*) { return 0; }
void ObjectGroupsFree(KGAMEDATA*) {}
void ObjectsPopulateRoom(KGAMEDATA*, GameRoom*) {}
void ObjectsInit(KGAMEDATA*, Unit* unit, u32 id, GameRoom*, i32, i32) { unit->dwUnitId = id; }
void ObjectFree(KGAMEDATA*, Unit*) {}
Unit* ObjectsSpawnGroup(KGAMEDATA*, GameRoom*, i32, i32, i32, u32) { return nullptr; }
void ObjectsApplyPreset(KGAMEDATA*, Unit*, void*) {}
i32 ObjectsOperateFromPlayer(KGAMEDATA*, Unit*, u32, u32) { return 0; }
i32 ObjectsOperateWithItem(KGAMEDATA*, u32, u32, u32, i32) { return 0; }
void ObjectEndOperate(KGAMEDATA*, Unit*) {}
void ObjectEndPlayerInteraction(KGAMEDATA*, Unit*, Unit*) {}
void ObjectsEndInteraction(KGAMEDATA*, Unit*) {}
void ObjectsPortalClosed(KGAMEDATA*, Unit*) {}
void ObjectsTownEntered(KGAMEDATA*, Unit*) {}
void ObjectsWaypointTravel(KGAMEDATA*, Unit*, u32, i32) {}
void ObjectModeRunEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}
void ObjectModeSendState(KGAMEDATA*, Unit*, ClientRecord*) {}
