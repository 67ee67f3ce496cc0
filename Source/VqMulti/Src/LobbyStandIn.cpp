// Stand-ins until the lobby's game list comes: a banner is logged, and the panes those parts open show "not
// built yet" in the right-hand message area.
#include "Corbel/Src/LogManager.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"

namespace {

void NotBuilt(const char* what) {
  LogPrintf("Lobby: %s not built yet", what);
  MultiPaneMessage(u"not built yet", MultiPaneReturn);
}

}  // namespace

void GameListOpen() { NotBuilt("game list"); }
void GameListShow() { NotBuilt("game list"); }
void GameListAdd(const void*) { NotBuilt("game list"); }
void GameListRefresh() { NotBuilt("game list"); }
void GameInfoShow(const void*) { NotBuilt("game information"); }
void GameInfoTick() {}
void GameListClose() { MultiPaneClose(); }
