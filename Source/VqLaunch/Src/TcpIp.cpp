// TcpIp: the TCP/IP screen, hosting, and the join popup with its connect
// test against the host's game server.
#include "VqLaunch/Src/TcpIp.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatSocket.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/Service.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "media/VqSoundFast.h"
#include "net/SRC/Client.h"
#include "net/SRC/VqNet.h"

namespace {

// Runs the TCP/IP screen: it shows this computer's address, starts hosting, or joins a typed
// address after testing that the host answers. Pointers to the live controls sit in gScreen, which
// is reset whenever the screen is left, so a late timer or key finds null and does nothing. A join
// goes from the popup's text through TcpIpJoinAddress to two waits, one for the connection and one
// for the server's answer, whose step functions report through gConnected and gAnswered. Only when
// both succeed does character selection open.
constexpr const char* kProductKey = "Vharune II";
constexpr u16 kHostHelp = 5122, kJoinHelp = 5123;
constexpr u16 kTitle = 5117, kAddressLabel = 5121, kNoNetwork = 5124, kJoinLabel = 11039, kJoinFailed = 5211;
constexpr u32 kGameTypeHost = 8, kGameTypeJoin = 9;
constexpr u8 kServerAnswered = 0xAF, kServerNotAnswered = 0xB0;
constexpr u32 kRememberedSize = 256;

struct Screen {
  ControlRecord *address = nullptr, *label = nullptr, *host = nullptr, *join = nullptr, *timer = nullptr;
  ControlRecord *hostHelp = nullptr, *joinHelp = nullptr;
  ControlRecord* edit = nullptr;
  bool joining = false;  // the refresh rests while the join popup is up
};
Screen gScreen;
char gRemembered[kRememberedSize];
// A wait step's return value only says whether to stop waiting, so the outcome is left here for
// TcpIpJoinAccept, which clears each flag before its wait.
bool gConnected = false, gAnswered = false;

void AddTimer() {
  gScreen.timer = MenuAddControl(267);  // lives with the screen
  VqWinTimerSetRepeating(gScreen.timer);
  VqWinTimerDisableSkipKey(gScreen.timer);
}

// A button's help shows while the pointer is over it.
u32 HelpHover(ControlRecord* button, MSGPARAMS* message) {
  ControlRecord* help = button == gScreen.host ? gScreen.hostHelp : button == gScreen.join ? gScreen.joinHelp : nullptr;
  if (help) VqWinSetControlVisible(help, message->lparam ? 1 : 0);
  return 0;
}

ControlRecord* HelpRow(u32 row, u16 text) {
  ControlRecord* help = MenuAddControl(row);
  MenuTextBoxAddText(help, StringTableGetString(text));
  VqWinSetControlVisible(help, 0);
  return help;
}

// Ends the wait on success, failure or quitting. Quitting leaves gConnected as it was, false, so
// the join is then handled as failed.
bool ConnectStep() {
  const i32 r = NetClientWaitConnected();
  if (r == NET_CONNECT_FAILED) gConnected = false;
  else if (r == NET_CONNECT_DONE) gConnected = true;
  return r == NET_CONNECT_FAILED || r == NET_CONNECT_DONE || LaunchQuitting();
}

// Takes at most one message a call. A "not answered" message does not end the wait; only the
// answer, the player's cancel or quitting does.
bool AnswerStep() {
  u8 message[512];
  const i32 n = NetClientPopSystemMessage(message, sizeof(message));
  if (n > 0 && message[0] == kServerAnswered) gAnswered = true;
  if (n > 0 && message[0] == kServerNotAnswered) gAnswered = false;
  return gAnswered || MenuWaitCancelled() || LaunchQuitting();
}

bool AllDigitsAndDots(const char* t) {
  int a, b, c, d;
  char rest;
  return std::sscanf(t, "%d.%d.%d.%d%c", &a, &b, &c, &d, &rest) >= 4;
}

}  // namespace

void TcpIpThisAddress(char* out, u32 size) {
  char chosen[64] = {};
  // A missing or empty setting falls through to the interface address.
  if (!KRegLoadString(kProductKey, "LocalAddress", 0, chosen, sizeof(chosen)) || !chosen[0]) {
    u32 address = 0;
    if (PlatSocketFirstInterfaceAddress(&address)) PlatSocketFormatDotted(address, chosen, sizeof(chosen));
    else std::snprintf(chosen, sizeof(chosen), "%s", TCPIP_NO_NETWORK);
  }
  std::snprintf(out, size, "%s", chosen);
}

bool TcpIpRememberable(const char* typed) {
  // Bytes are compared unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they would
  // be negative and count as below 0x20.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(typed); *c; ++c)
    if (*c < 0x20 || *c == 0x7F) return false;
  return true;
}

// Writes out only on success. Numeric text is copied as typed, while a host name is replaced by
// its resolved address.
bool TcpIpJoinAddress(const char* typed, char out[OPTION_TEXT_SIZE]) {
  if (!typed || !typed[0]) return false;
  if (AllDigitsAndDots(typed)) {
    u32 address = 0;
    // The length is checked first because the copy below would otherwise cut the text short. A
    // host name needs no such limit, as only its dotted address is stored.
    if (std::strlen(typed) >= static_cast<size_t>(OPTION_TEXT_SIZE) || !PlatSocketParseDotted(typed, &address))
      return false;
    std::snprintf(out, OPTION_TEXT_SIZE, "%s", typed);
    return true;
  }
  u32 address = 0;
  if (PlatSocketResolve(typed, &address) != 0) return false;
  PlatSocketFormatDotted(address, out, OPTION_TEXT_SIZE);
  return true;
}

void TcpIpOpen() {
  LaunchLogScreen("tcpip");
  ServiceDisconnect();
  MenuClearScreen();
  MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
  gScreen = Screen{};
  MenuAddControl(258);
  VqWinTextBoxAddLine(MenuAddControl(259), StringTableGetString(kTitle), 0, 0, 0);
  gScreen.label = MenuAddControl(260);
  VqWinTextBoxAddLine(gScreen.label, StringTableGetString(kAddressLabel), 0, 0, 0);
  gScreen.address = MenuAddControl(261);
  gScreen.host = MenuAddControl(262);
  gScreen.join = MenuAddControl(263);
  gScreen.hostHelp = HelpRow(264, kHostHelp);
  gScreen.joinHelp = HelpRow(265, kJoinHelp);
  // HelpHover finds the help text by comparing the button with gScreen, so one handler serves
  // both. The cast requires that rows 262 and 263 create buttons.
  for (ControlRecord* b : {gScreen.host, gScreen.join}) reinterpret_cast<WinButtonRecord*>(b)->pfHover = HelpHover;
  VqWinSetEscapeButton(MenuAddControl(266));
  AddTimer();
  TcpIpRefreshAddress();
}

// Looks the address up afresh on every call, so Host and Join become usable or greyed as the
// network comes and goes while the screen is open.
void TcpIpRefreshAddress() {
  if (!gScreen.address || gScreen.joining) return;
  char address[64];
  TcpIpThisAddress(address, sizeof(address));
  VqWinTextBoxClear(gScreen.address);
  const bool none = std::strcmp(address, TCPIP_NO_NETWORK) == 0;
  if (none) VqWinTextBoxAddLine(gScreen.address, StringTableGetString(kNoNetwork), 0, 0, 0);
  else VqWinTextBoxAddLineA(gScreen.address, address);
  for (ControlRecord* c : {gScreen.host, gScreen.join, gScreen.label}) VqWinSetControlEnabled(c, none ? 0 : 1);
}

void TcpIpHost() {
  StartOptions* o = LaunchGetOptions();
  char address[64];
  TcpIpThisAddress(address, sizeof(address));
  if (o) {
    o->gameType = kGameTypeHost;
    std::snprintf(o->serverIp, sizeof(o->serverIp), "%s", address);
  }
  LogPrintf("Launcher: tcpip host %s", address);
  LaunchSetPlayPath(LAUNCH_PLAY_TCPIP);
  gScreen = Screen{};
  MenuClearScreen();
  LaunchCharacterScreensOpen();
}

void TcpIpJoinOpen() {
  LaunchLogScreen("tcpip-join");
  MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
  gScreen.joining = true;
  MenuClearPopup();
  MenuAddPopupControl(271);
  MenuAddPopupControl(270);
  VqWinTextBoxAddLine(MenuAddPopupControl(268), StringTableGetString(kJoinLabel), 0, 0, 0);
  gScreen.edit = MenuAddPopupControl(269);
  VqWinEditBoxSetCapacity(gScreen.edit, kRememberedSize - 1);
  VqWinSetEscapeButton(MenuAddPopupControl(272));
  MenuAddPopupControl(273);
  // The stored setting is read only while nothing is remembered in this run; after a join attempt
  // the text typed then is offered again.
  if (!gRemembered[0]) KRegLoadString(kProductKey, "LastTcpIp", 0, gRemembered, sizeof(gRemembered));
  char16_t wide[kRememberedSize];
  Unicode::utf8ToUnicode(wide, gRemembered, kRememberedSize - 1);
  VqWinEditBoxSetText(gScreen.edit, wide);
  VqWinSetFocus(gScreen.edit);
  VqWinEditBoxSelectAll(gScreen.edit);
}

void TcpIpJoinCancel() {
  MenuClearPopup();
  gScreen.edit = nullptr;
  gScreen.joining = false;
  VqWinTimerResetSchedule();
}

// Checks and stores the typed text, then blocks in two waits. Each way out must close the client
// and either clear gScreen.joining or lead to TcpIpOpen, which resets it; otherwise the address
// would stop refreshing.
void TcpIpJoinAccept() {
  if (!gScreen.edit) return;
  char typed[kRememberedSize] = {};
  Unicode::toUtf(typed, VqWinEditBoxGetText(gScreen.edit), kRememberedSize - 1);
  if (!typed[0]) return;
  char address[OPTION_TEXT_SIZE] = {};
  // The control character check comes first, so such text is neither resolved nor saved. A refusal
  // empties the box and leaves the popup up for another try.
  if (!TcpIpRememberable(typed) || !TcpIpJoinAddress(typed, address)) {
    VqWinEditBoxSetText(gScreen.edit, u"");
    return;
  }
  // Remembered before connecting, so an unreachable host is still offered next time. The typed
  // text is kept, not the address, so a host name is resolved anew on each join.
  std::snprintf(gRemembered, sizeof(gRemembered), "%s", typed);
  KRegSaveString(kProductKey, "LastTcpIp", 0, gRemembered);
  StartOptions* o = LaunchGetOptions();
  if (o) std::snprintf(o->serverIp, sizeof(o->serverIp), "%s", address);
  // The wait popup replaces the join popup, and with the pointer null a second Enter or OK during
  // the waits returns at the top.
  gScreen.edit = nullptr;
  MenuWaitPopupOpen();
  gConnected = false;
  const u16 port = NetGamePortSetting();
  NetClientDefault().SetPort(port ? port : NET_DEFAULT_PORT);
  NetClientStart(0, address);
  LaunchWait(ConnectStep);
  if (!gConnected) {
    NetClientClose();
    MenuClearPopup();
    LogPrintf("Launcher: tcpip join %s failed", address);
    LogPrintf("Launcher: notice %u", kJoinFailed);
    // The notice is given TcpIpOpen, which rebuilds the whole screen and with it a fresh gScreen.
    MenuNoticeOpen(StringTableGetString(kJoinFailed), TcpIpOpen, 1);
    return;
  }
  MenuClearPopup();
  MenuWaitPopupOpen();
  // Clears an answer left by an earlier join, which would end this wait at once and pass as
  // success.
  gAnswered = false;
  LaunchWait(AnswerStep);
  const bool answered = gAnswered;
  NetClientClose();
  MenuClearPopup();
  // No answer, a cancel and quitting all end here without a notice; the TCP/IP screen stays and
  // its address refresh resumes.
  if (!answered) {
    LogPrintf("Launcher: tcpip join %s failed", address);
    gScreen.joining = false;
    return;
  }
  LogPrintf("Launcher: tcpip join %s ok", address);
  LaunchSetPlayPath(LAUNCH_PLAY_TCPIP);
  // The game type changes only now, after both waits, so a failed join leaves the earlier one in
  // place.
  if (o) {
    o->gameType = kGameTypeJoin;
    o->joinId = 1;
  }
  VqSoundUiFadeAll();
  gScreen = Screen{};
  MenuClearScreen();
  CharacterSelectOpen();
}

u32 TcpIpHostAction(ControlRecord*, MSGPARAMS*) {
  TcpIpHost();
  return 1;
}
u32 TcpIpJoinAction(ControlRecord*, MSGPARAMS*) {
  TcpIpJoinOpen();
  return 1;
}
u32 TcpIpBackAction(ControlRecord*, MSGPARAMS*) {
  // Cleared before the next menu opens, so a timer action arriving afterwards finds no address
  // control and returns.
  gScreen = Screen{};
  OtherMultiplayerOpen();
  return 1;
}
u32 TcpIpTimerAction(ControlRecord*, MSGPARAMS*) {
  TcpIpRefreshAddress();
  return 1;
}
u32 TcpIpJoinOkAction(ControlRecord*, MSGPARAMS*) {
  TcpIpJoinAccept();
  return 1;
}
u32 TcpIpJoinCancelAction(ControlRecord*, MSGPARAMS*) {
  TcpIpJoinCancel();
  return 1;
}
void TcpIpJoinEnter(const char16_t*) { TcpIpJoinAccept(); }
