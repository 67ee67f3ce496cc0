// Stand-in of what picking asks of a module still to come: the unit name of
// the text layer.
#include "VqClient/GAME/Select.h"

void ClientStopShowingUnitName() {}
