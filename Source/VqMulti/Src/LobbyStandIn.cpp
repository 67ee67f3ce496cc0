// Stand-ins until the lobby's chat events, channel users, channel pane, game
// creation and game list come: status messages are logged, a kind-0 event's
// text goes raw to the chat pane, the player's own talk is echoed plainly,
// and the panes those parts open show "not built yet" in the right-hand
// message area.
#include <cstdio>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/Unicode.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "net/Gh/GhClient.h"

namespace {

const GhClientInterface* Client() {
  StartOptions* o = MultiGetOptions();
  return o ? o->comInt : nullptr;
}

void NotBuilt(const char* what) {
  LogPrintf("Lobby: %s not built yet", what);
  MultiPaneMessage(u"not built yet", MultiPaneReturn);
}

void PrintUtf8(const char* text, i32 colour) {
  char16_t wide[600];
  Unicode::utf8ToUnicode(wide, text, 600);
  MultiChatPrint(wide, colour);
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
    PrintUtf8(reinterpret_cast<const char*>(buffer), 0);
  }
  return true;
}

static std::string gSelected;
void ChatUserListReset() { gSelected.clear(); }
void ChatSelectUser(const char* name) { gSelected = name ? name : ""; }
const char* ChatSelectedUserName() { return gSelected.empty() ? nullptr : gSelected.c_str(); }
void ChatUserButtonsUpdate() {}
void ChatEchoOwnTalk(const char* line) {
  StartOptions* o = MultiGetOptions();
  std::string text = std::string("<") + (o ? o->name : "") + "> " + (line ? line : "");
  PrintUtf8(text.c_str(), 0);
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
