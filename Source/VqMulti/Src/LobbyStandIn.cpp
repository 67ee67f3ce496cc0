// Stand-ins until the lobby's own screens, chat and game list come: the
// screens are the front end's one-button notice, whose Escape button quits
// to the launcher; popups are the front end's notices and wait; the panes
// keep what they were asked to show and write it to the log.
#include <cstdio>
#include <map>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinMain.h"
#include "net/Gh/GhClient.h"

namespace {

struct Screens {
  bool art = false;
  bool screen = false;
  bool chat = false;
  bool buttons[MULTI_BUTTON_COUNT] = {true, true, true, true, true};
  std::u16string pane, popup;
  MultiAction paneNext = nullptr;
  std::map<u32, std::string> info;
  std::string infoText;
  bool infoShown = false;
};
Screens gScreens;

const char16_t kNotBuilt[] = u"not built yet";

std::string Narrow(const char16_t* text) {
  char buffer[512];
  Unicode::unicode2Win(buffer, text ? text : u"", sizeof(buffer));
  return buffer;
}

// The screen's stand-in: a notice whose one button is Quit.
void ShowScreen() {
  std::u16string text = gScreens.chat ? u"Chat" : u"Waiting room";
  if (!gScreens.pane.empty()) text += u"\n" + gScreens.pane;
  MenuNoticeOpen(text.c_str(), MultiLeaveToLauncher, 0);
}

void NotBuilt(const char* what) {
  LogPrintf("Lobby: %s not built yet", what);
  MultiPaneMessage(kNotBuilt, MultiPaneReturn);
}

}  // namespace

void MultiLoadArt() {
  MenuResourcesLoad();
  gScreens = Screens{};
  gScreens.art = true;
}
void MultiFreeArt() {
  if (!gScreens.art) return;
  MenuClearScreen();
  MenuResourcesFree();
  gScreens.art = false;
}
void MultiCursorSet(bool) { VqWinSetCursorCel(gMenuImages.cursor); }
void MultiScreenOpen(bool chat) {
  gScreens.screen = true;
  gScreens.chat = chat;
  LogPrintf("Lobby: screen %s", chat ? "chat" : "waiting-room");
  ShowScreen();
}
void MultiScreensDestroy() {
  gScreens.screen = false;
  MenuClearPopup();
}

void MultiButtonEnable(MultiButton button, bool on) {
  if (button < MULTI_BUTTON_COUNT) gScreens.buttons[button] = on;
}
bool MultiButtonEnabled(MultiButton button) { return button < MULTI_BUTTON_COUNT && gScreens.buttons[button]; }
void MultiButtonsRelease() {}

void MultiPaneMessage(const char16_t* text, MultiAction next) {
  gScreens.pane = text ? text : u"";
  gScreens.paneNext = next;
  LogPrintf("Lobby: message %s", Narrow(text).c_str());
  if (gScreens.screen && gScreens.popup.empty()) ShowScreen();
}
void MultiPaneReturn() { MultiPaneClose(); }
void MultiPaneClose() {
  gScreens.pane.clear();
  gScreens.paneNext = nullptr;
  if (MultiGetRequestState() == MULTI_REQUEST_LIST) MultiSetRequestState(MULTI_REQUEST_IDLE);
}
bool MultiPaneInUse() { return !gScreens.pane.empty(); }
const char16_t* MultiPaneText() { return gScreens.pane.c_str(); }

void MultiPopupMessage(const char16_t* text, MultiAction ok) {
  gScreens.popup = text ? text : u"";
  LogPrintf("Lobby: popup %s", Narrow(text).c_str());
  MenuNoticeOpen(text, ok, 1);
}
void MultiPopupWait(const char16_t* text, MultiAction cancel) {
  gScreens.popup = text ? text : u"";
  MultiSetJoinStartTime(PlatGetTickCount());
  MenuNoticeOpen(text, cancel, 0);
}
void MultiPopupClose() {
  if (gScreens.popup.empty()) return;
  gScreens.popup.clear();
  MenuClearPopup();
  if (gScreens.screen) ShowScreen();
}
const char16_t* MultiPopupText() { return gScreens.popup.c_str(); }

void MultiInfoSet(u32 index, const char* text) {
  gScreens.info[index] = text ? text : "";
  gScreens.infoText.clear();
  for (const auto& [i, line] : gScreens.info) gScreens.infoText += line + "\n";
  LogPrintf("Lobby: realm message %u %s", index, text ? text : "");
}
void MultiInfoShow() { gScreens.infoShown = true; }
void MultiInfoHide() { gScreens.infoShown = false; }
bool MultiInfoShown() { return gScreens.infoShown; }
void MultiInfoFree() {
  gScreens.info.clear();
  gScreens.infoText.clear();
  gScreens.infoShown = false;
}
const char* MultiInfoText() { return gScreens.infoText.c_str(); }

// ---- chat, news and the game list ---------------------------------------------------------

bool ChatStatusPoll() {
  StartOptions* o = MultiGetOptions();
  const GhClientInterface* client = o ? o->comInt : nullptr;
  if (!client || !client->popMessage) return false;
  u32 kind = 0;
  u8 buffer[288] = {};
  const u32 n = client->popMessage(&kind, buffer);
  if (!n) return false;
  LogPrintf("Lobby: status message kind %u", kind);
  if (kind == 0) {
    buffer[sizeof(buffer) - 1] = 0;
    MultiChatPrint(reinterpret_cast<const char*>(buffer));
  }
  return true;
}
void MultiChatPrint(const char* text) { LogPrintf("Lobby: chat %s", text ? text : ""); }
void MultiChatQueueDrain() {}
void MultiChatHistoryClear() {}
void MultiNewsItem(u32, const char*) {}
void MultiNewsClear() {}
void ChatUserListReset() {}

void GameListShow() { NotBuilt("game list"); }
void GameListAdd(const void*) { NotBuilt("game list"); }
void GameListRefresh() { NotBuilt("game list"); }
void GameInfoShow(const void*) { NotBuilt("game information"); }
void GameInfoTick() {}
void GameListClose() { MultiPaneClose(); }
