// Stand-ins until issues 57 (the controlled unit) and 58 (player requests)
// build them: no controlled unit, no mode update.
#include "VqClient/UNIT/Player.h"

namespace {
Unit* gPlayer = nullptr;
}

Unit* GetPlayerUnit() { return gPlayer; }
void SetPlayerUnit(Unit* unit) { gPlayer = unit; }
bool PlayerUnitHasRoom(Unit* unit) { return unit != nullptr; }
void ClientUpdatePlayerMode() {}
