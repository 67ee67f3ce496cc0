// Interim lobby: the online lobby is not built yet, so it says so and ends the
// program. The ignore list is an empty object until the lobby exists.
#include <cstdio>
#include <new>

#include "Corbel/Src/LogManager.h"
#include "VqMulti/Src/ChatIgnoreList.h"
#include "VqMulti/Src/MultiModule.h"

namespace {
void* gInstance = nullptr;
ModuleInterface gInterface = {MultiRun};
IgnoreList* gIgnoreList = nullptr;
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

void ChatIgnoreListCreate() {
  ChatIgnoreListDestroy();  // a second load of the options must not leak the first list
  gIgnoreList = new (std::nothrow) IgnoreList;
}

void ChatIgnoreListDestroy() {
  if (!gIgnoreList) return;
  delete gIgnoreList;
  gIgnoreList = nullptr;
}

IgnoreList* ChatIgnoreListGet() { return gIgnoreList; }
