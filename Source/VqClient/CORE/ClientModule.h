// The game client module (start modes 1 and 5).
#pragma once

#include "Corbel/Src/Module.h"

ModuleInterface* ClientQueryInterface(void* instance);
void ClientReleaseInterface();
u32 ClientRun(StartOptions* options);
