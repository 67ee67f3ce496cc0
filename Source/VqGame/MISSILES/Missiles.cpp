#include "VqGame/MISSILES/Missiles.h"

#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"

// stand-in (missiles).
void MissileInit(KGAMEDATA*, Unit* unit, u32 id) { unit->dwUnitId = id; }
void MissileFree(KGAMEDATA*, Unit*) {}
void MissileModeRunEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}
