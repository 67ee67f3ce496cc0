// The online lobby module (start mode 3).
#pragma once

#include "Corbel/Src/Module.h"

ModuleInterface* MultiQueryInterface(void* instance);
void MultiReleaseInterface();
u32 MultiRun(StartOptions* options);
