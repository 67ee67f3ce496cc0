// Interim client module: the game client is not built yet, so it says so and
// ends the program.
#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientModule.h"

namespace {
void* gInstance = nullptr;
ModuleInterface gInterface = {ClientRun};
}  // namespace

ModuleInterface* ClientQueryInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void ClientReleaseInterface() {}

u32 ClientRun(StartOptions*) {
  std::printf("Vharune II: the game client is not built yet; ending.\n");
  LogPrintf("The game client is not built yet; ending.");
  return MODE_END;
}
