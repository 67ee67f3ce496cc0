// Stand-in for the lobby's screens and main loop until they come with the
// chat: a logged-on entry says the lobby is not built and ends the program.
#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "VqMulti/Src/Multi.h"

u32 MultiMainLoopStandIn() {
  std::printf("Vharune II: the online lobby is not built yet; ending.\n");
  LogPrintf("The online lobby is not built yet; ending.");
  return MODE_END;
}
