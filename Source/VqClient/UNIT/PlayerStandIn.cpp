// Stand-ins until issue 58 (the client player) builds them: any controlled
// unit counts as placed, and there is no mode update.
#include "VqClient/UNIT/Player.h"

bool PlayerUnitHasRoom(Unit* unit) { return unit != nullptr; }
void ClientUpdatePlayerMode() {}
