// The launcher module (start mode 4): front-end menus and character selection.
#pragma once

#include "Corbel/Src/Module.h"

ModuleInterface* LaunchQueryInterface(void* instance);
void LaunchReleaseInterface();
u32 LaunchRun(StartOptions* options);
