// Stand-ins until the lobby's chat, channel users, game creation and game
// list come: status messages are logged, a kind-0 event's text goes raw to
// the chat pane (and the log), and the panes those
// parts open show "not built yet" in the right-hand message area.
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr u16 kServiceLost = 5351;

const GhClientInterface* Client() {
  StartOptions* o = MultiGetOptions();
  return o ? o->comInt : nullptr;
}

void NotBuilt(const char* what) {
  LogPrintf("Lobby: %s not built yet", what);
  MultiPaneMessage(u"not built yet", MultiPaneReturn);
}

}  // namespace

bool ChatStatusPoll() {
  const GhClientInterface* client = Client();
  if (!client || !client->popMessage) return false;
  u32 kind = 0;
  u8 buffer[288] = {};
  if (!client->popMessage(&kind, buffer)) return false;
  LogPrintf("Lobby: status message kind %u", kind);
  if (kind == 0) {
    buffer[sizeof(buffer) - 1] = 0;
    MultiChatPrint(reinterpret_cast<const char*>(buffer));
  }
  return true;
}
void MultiChatPrint(const char* text) {
  LogPrintf("Lobby: chat %s", text ? text : "");
  MultiChatPaneAdd(text, 0);
}
void MultiChatQueueDrain() {}
void MultiChatHistoryClear() {}
void MultiNewsItem(u32, const char*) {}
void MultiNewsClear() {}
void ChatUserListReset() {}

void MultiEnterChatPressed() {
  const GhClientInterface* client = Client();
  if (!client || !client->isConnected || !client->isConnected()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  if (client->endNews) client->endNews();
  MultiEnterChat();
  if (client->joinChannel) client->joinChannel("", 0, 0);
  LogPrintf("Lobby: enter chat channel %s", "");
}

void GameCreateOpen() { NotBuilt("game creation"); }
void GameListOpen() { NotBuilt("game list"); }
void MultiChannelPaneOpen() { NotBuilt("channel pane"); }
void GameListShow() { NotBuilt("game list"); }
void GameListAdd(const void*) { NotBuilt("game list"); }
void GameListRefresh() { NotBuilt("game list"); }
void GameInfoShow(const void*) { NotBuilt("game information"); }
void GameInfoTick() {}
void GameListClose() { MultiPaneClose(); }
