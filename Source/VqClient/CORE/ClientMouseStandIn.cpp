// Stand-in until the mouse buttons are built (issue 60): no button is kept.
#include "VqClient/CORE/ClientMouse.h"

void ClientClearMouseHeld() {}
