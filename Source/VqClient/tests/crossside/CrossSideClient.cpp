/*
 * Forwards the test's two calls to the client's settings.
 */
#include "CrossSideClient.h"

#include "VqClient/CORE/ClientModule.h"

void CrossSideResetClientSettings() { ClientResetSettings(); }
void CrossSideSetGameType(u32 type) { ClientGetSettings().gameType = type; }
