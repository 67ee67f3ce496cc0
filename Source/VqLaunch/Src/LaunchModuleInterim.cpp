// Interim launcher: the front-end menus are not built yet, so it says so and
// ends the program.
#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "VqLaunch/Src/LaunchModule.h"

namespace {
void* gInstance = nullptr;
ModuleInterface gInterface = {LaunchRun};
}  // namespace

ModuleInterface* LaunchQueryInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void LaunchReleaseInterface() {}

u32 LaunchRun(StartOptions*) {
  std::printf("Vharune II: start-up and shut-down ran; the front-end menus are not built yet.\n");
  LogPrintf("The front-end menus are not built yet; ending.");
  return MODE_END;
}
