// Stand-ins until the ladder and profile panes come: their buttons show "not built yet" in the
// right-hand message area.
#include "Corbel/Src/LogManager.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"

void MultiLadderOpen() {
  LogPrintf("Lobby: ladder not built yet");
  MultiPaneMessage(u"not built yet", MultiPaneReturn);
}
void MultiProfileOpen(const char* account) {
  LogPrintf("Lobby: profile of %s not built yet", account ? account : "");
  MultiPaneMessage(u"not built yet", MultiPaneReturn);
}
