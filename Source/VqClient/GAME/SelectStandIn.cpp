// Stand-ins of what picking asks of modules still to come: the unit name of
// the text layer, the client skills' usability check and the items table's
// type bit of the pick-up skill.
#include "VqClient/GAME/Select.h"

void ClientStopShowingUnitName() {}
u32 ClientSkillIsUsable(Unit*, Skill*) { return 1; }
u32 ClientItemPassesTypeBit(Unit*) { return 0; }
