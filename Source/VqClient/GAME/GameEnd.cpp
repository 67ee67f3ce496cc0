// Stand-in of the end screens until the end-of-game issue (62) builds them:
// the end code and the end timer only.
#include "VqClient/GAME/GameEnd.h"

#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/UIStandIn.h"

namespace {
u32 gEndCode = 0;
BOOL gTimerRunning = 0;
u32 gTimerStart = 0;
}  // namespace

void ClientEndGameWithCode(u32 code) {
  gEndCode = code;
  ClientLogEvent("end code %u", code);
  ClientSetQuitProgram(0);
  UICloseAllPanels(1, 0);
  ClientSetGameEnding();
  gTimerRunning = 1;
  gTimerStart = PlatGetTickCount();
}

u32 ClientGetEndCode() { return gEndCode; }
BOOL ClientIsEndTimerRunning() { return gTimerRunning; }

void ClientClearEndTimer() {
  gTimerRunning = 0;
  gEndCode = 0;
}

u32 ClientEndWait(u32) {
  if (!gTimerRunning) return 1;
  if (PlatGetTickCount() - gTimerStart >= CLIENT_END_WAIT_MS) {
    gTimerRunning = 0;
    return 1;
  }
  PlatSleep(10);
  return 0;
}
