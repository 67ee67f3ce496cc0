// Stand-ins of what picking asks of modules still to come: the unit name of
// the text layer and the items table's type bit of the pick-up skill.
#include "VqClient/GAME/Select.h"

void ClientStopShowingUnitName() {}
u32 ClientItemPassesTypeBit(Unit*) { return 0; }
