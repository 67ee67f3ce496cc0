// The lobby module (start mode 3): its entry, the checks of its run and the
// realm request counter.
#include "VqMulti/Src/Multi.h"

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "net/Gh/GhClient.h"

namespace {

struct Lobby {
  void* instance = nullptr;
  StartOptions* options = nullptr;
  const GhClientInterface* client = nullptr;
  u32 nextMode = MODE_END;
  u16 nextRequestId = 1;
};
Lobby gLobby;
ModuleInterface gInterface = {MultiRun};

u32 End(u32 mode) {
  gLobby.nextMode = mode;
  StringTableUnload();
  LogPrintf("Lobby: ends with mode %u", mode);
  return mode;
}

}  // namespace

ModuleInterface* MultiQueryInterface(void* instance) {
  gLobby.instance = instance;
  return &gInterface;
}

void MultiReleaseInterface() {}

u32 MultiRun(StartOptions* options) {
  gLobby.options = options;
  // Without its strings the lobby cannot show a thing: the mode of the last
  // run stands.
  if (!StringTableLoad(nullptr, SysIsExpansionInstalled() ? 1 : 0)) return gLobby.nextMode;
  gLobby.nextMode = MODE_END;
  gLobby.client = options ? options->comInt : nullptr;
  if (!gLobby.client) {
    LogPrintf("Lobby: no online client at entry; back to the launcher");
    return End(MODE_LAUNCHER);
  }
  if (!gLobby.client->isConnected || !gLobby.client->isConnected()) return End(MODE_LAUNCHER);
  return End(MultiMainLoopStandIn());
}

u16 MultiNextRequest() {
  if (++gLobby.nextRequestId == 0) gLobby.nextRequestId = 1;
  return gLobby.nextRequestId;
}

u32 MultiGetNextMode() { return gLobby.nextMode; }
void MultiResetForTest() { gLobby = Lobby{}; }
