// Interim lobby: the online lobby is not built yet, so it says so and ends the
// program.
#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "VqMulti/Src/MultiModule.h"

namespace {
void* gInstance = nullptr;
ModuleInterface gInterface = {MultiRun};
}  // namespace

ModuleInterface* MultiQueryInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void MultiReleaseInterface() {}

u32 MultiRun(StartOptions*) {
  std::printf("Vharune II: the online lobby is not built yet; ending.\n");
  LogPrintf("The online lobby is not built yet; ending.");
  return MODE_END;
}
