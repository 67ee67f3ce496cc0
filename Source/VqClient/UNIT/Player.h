// The controlled unit as the client core reads it.
#pragma once

#include "VqClient/UNIT/CUnit.h"

// Whether the controlled unit stands in a room (the frame draws only then).
bool PlayerUnitHasRoom(Unit* unit);
// The controlled unit's mode update of a due step.
void ClientUpdatePlayerMode();
