// The lobby's own chat commands (reply, notifications, the ignore and filter
// lists, the home channel); every other command goes to the online service
// as typed. Also the channel join, the channel pane and the waiting room's
// Enter Chat.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "VqMulti/Chat/ChatEvents.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// Handles slash commands, channel joins and the move from the waiting room into chat.
// MultiChatCommand records a line in the history, tries the lobby's own commands in turn and sends
// the line to the service when none matches. The channel pane keeps its controls in gPane, which
// must be checked against the open pane before use because closing a pane leaves those pointers
// stale. The pane, the home command and Enter Chat all join through MultiJoinChannel, and the last
// two read the same stored default channel.
constexpr const char* kProductKey = "Vharune II";
constexpr const char* kDefaultChannel = "Default Channel";
constexpr u16 kServiceLost = 5351;
// The home channel is cut to 31 characters so that it fits, with its terminator, the 32 bytes it
// is later loaded into.
constexpr u32 kChannelBytes = 32, kNameArgument = 16, kFilterArgument = 259, kHomeArgument = 31, kResultChars = 520;

constexpr u32 kChannelNameChars = 32, kDoublePressMs = 501;
constexpr u16 kPaneTitle = 5261, kNameLabel = 5262, kListLabel = 5263;

// Kept for the whole run of the program.
u32 gNotify = 0;
// Held without a star; Reply puts one in front. Empty means that there is nobody to reply to.
std::string gLastWhisperer;

// The channel pane's name field and list while it is open.
struct ChannelPane {
  ControlRecord* name = nullptr;
  ControlRecord* list = nullptr;
  ControlRecord* ok = nullptr;
  // These three fields remember the last press in the list, so that a second one soon after on the
  // same line can count as a double press.
  bool pressed = false;
  u32 pressTime = 0;
  i32 pressLine = -1;
};
ChannelPane gPane;

// The pane's controls go when any pane closes: forget them then.
void PaneCheck() {
  // The OK button stands for the whole pane: once it is gone, the pointers and the remembered
  // press are dropped together.
  if (!MultiPaneHolds(gPane.ok)) gPane = ChannelPane{};
}

std::string NameField() {
  std::string out;
  const char16_t* text = gPane.name ? VqWinEditBoxGetText(gPane.name) : nullptr;
  for (u32 i = 0; text && text[i] && out.size() < 255; ++i) out += static_cast<char>(text[i] & 0xFF);
  return out;
}
void OkRule() {
  if (!MultiPaneHolds(gPane.ok)) return;
  const std::string name = NameField();
  // An empty name disables OK, and MultiChannelJoinPressed relies on that state to refuse the
  // join.
  VqWinSetControlEnabled(gPane.ok, name.substr(0, 31).empty() ? 0 : 1);
}
u32 NameFilter(ControlRecord*, i32, u8*) {
  // Typing a name drops the list's selection, as the two may no longer agree. Returning 1 lets the
  // key through to the field.
  if (MultiPaneHolds(gPane.list)) VqWinTextBoxSetSelection(gPane.list, -1);
  return 1;
}

void Send(const char* line) {
  if (!MultiLoggedOn()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  if (MultiClient()->sendChatCommand) MultiClient()->sendChatCommand(line);
}

void Print(const char* text, i32 colour) {
  char16_t wide[kResultChars];
  Unicode::win2Unicode(wide, text, kResultChars);
  MultiChatPrint(wide, colour);
}
// A result string formatted with the argument.
void PrintResult(u16 id, const char* argument) {
  char16_t wide[kResultChars], result[kResultChars];
  Unicode::win2Unicode(wide, argument, kResultChars);
  // The table's string serves as the format and the widened argument as its one value.
  Unicode::sprintf(kResultChars, result, StringTableGetString(id), wide);
  MultiChatPrint(result, 3);
}

// The text after the line's first space, cut to most characters.
std::string Argument(const char* line, u32 most) {
  const char* space = std::strchr(line, ' ');
  // Just the first space is skipped: "/ignore *bob" gives "*bob", and a second space would stay in
  // the result. A line without a space gives an empty argument.
  std::string a = space ? space + 1 : "";
  if (a.size() > most) a.resize(most);
  return a;
}

// The command followed by a space or the end of the line.
bool Exactly(const char* line, const char* command) {
  if (!MultiChatMatchCommand(command, line)) return false;
  // The match above proves that the line is at least as long as the command, so this index is at
  // worst the terminator. For "/reply hi" the command "/r" is refused here, as the next character
  // is an e, and "/reply" gets its turn.
  const char next = line[std::strlen(command)];
  return next == ' ' || next == 0;
}

// Returns true whenever the command was recognised, even if it could just print an error, so that
// the caller doesn't pass the line on to the service.
bool Reply(const char* line, const char* command) {
  if (!Exactly(line, command)) return false;
  if (gLastWhisperer.empty()) {
    Print("Nobody to reply to!", 1);
    return true;
  }
  const char* rest = line + std::strlen(command);
  while (*rest == ' ') ++rest;
  if (*rest) {
    char out[MULTI_CHAT_LINE_BYTES];
    // With "bob" as the last whisperer, "/r hi" goes out as "/w *bob hi".
    std::snprintf(out, sizeof(out), "/w *%s %s", gLastWhisperer.c_str(), rest);
    Send(out);
  } else {
    char usage[128];
    std::snprintf(usage, sizeof(usage), "Correct usage is: %s (message)", command);
    Print(usage, 1);
  }
  return true;
}

bool NotifyToggle(const char* line, const char* command) {
  if (!Exactly(line, command)) return false;
  gNotify = gNotify ? 0 : 1;
  Print(gNotify ? "Player entering/leaving notifications are enabled."
                : "Player entering/leaving notifications are disabled.",
        3);
  return true;
}

// Matches prefixes only. Callers end a command with a space where it needs an argument, so a bare
// "/ignore" falls through to the service.
bool Any(const char* line, std::initializer_list<const char*> commands) {
  for (const char* c : commands)
    if (MultiChatMatchCommand(c, line)) return true;
  return false;
}

// Success is reported apart from the value, so a stored empty name can be told from no stored
// name.
std::string StoredDefaultChannel(bool* found) {
  char value[kChannelBytes] = {};
  *found = KRegLoadString(kProductKey, kDefaultChannel, 0, value, sizeof(value)) != 0;
  value[kChannelBytes - 1] = 0;
  return value;
}

}  // namespace

bool MultiChatMatchCommand(const char* command, const char* line) {
  const std::size_t n = std::strlen(command);
  return std::strlen(line) >= n && strncasecmp(command, line, n) == 0;
}

void MultiChatCommand(const char* line) {
  // Recording comes first, so commands that fail or do nothing can be recalled with Tab too.
  MultiChatHistoryAdd(line);
  ChatIgnoreList* list = ChatGetIgnoreList();
  if (Reply(line, "/r") || Reply(line, "/reply") || NotifyToggle(line, "/vqnotify")) return;
  if (MultiChatMatchCommand("/ignorepersist", line)) {
    if (!list) return;
    list->SetPersistent(list->IsPersistent() ? 0 : 1);
    // The state is read back after the change, so the message reports what the list now holds.
    MultiChatPrint(StringTableGetString(list->IsPersistent() ? 11169 : 11170), 3);
  } else if (Any(line, {"/ignore ", "/squelch "})) {
    const std::string name = Argument(line, kNameArgument);
    StartOptions* o = MultiGetOptions();
    // The comparison skips the argument's first character, so "*bob" is checked as "bob". The
    // player's own account is refused without a message. Testing for an empty name first keeps the
    // + 1 inside the string.
    if (!name.empty() && o && strcasecmp(name.c_str() + 1, launchfields::Account(o)) == 0) return;
    // Without an ignore list the failure message is printed; the other list commands below do the
    // same.
    PrintResult(list && list->AddIgnore(name.c_str()) ? 11171 : 11172, name.c_str());
  } else if (Any(line, {"/unignore ", "/unsquelch "})) {
    const std::string name = Argument(line, kNameArgument);
    PrintResult(list && list->RemoveIgnore(name.c_str()) ? 11173 : 11174, name.c_str());
  } else if (MultiChatMatchCommand("/filtermsg ", line)) {
    const std::string word = Argument(line, kFilterArgument);
    MultiChatPrint(StringTableGetString(list && list->AddFilter(word.c_str()) ? 11175 : 11176), 3);
  } else if (MultiChatMatchCommand("/unfiltermsg ", line)) {
    const std::string word = Argument(line, kFilterArgument);
    MultiChatPrint(StringTableGetString(list && list->RemoveFilter(word.c_str()) ? 11177 : 11178), 3);
  } else if (Any(line, {"/homechannel ", "/defaultchannel ", "/home "})) {
    // Must be tested before the bare "/home", which is a prefix of these commands: "/home Trade"
    // stores a channel, "/home" joins the stored one.
    KRegSaveString(kProductKey, kDefaultChannel, 0, Argument(line, kHomeArgument).c_str());
  } else if (MultiChatMatchCommand("/home", line)) {
    bool found = false;
    const std::string channel = StoredDefaultChannel(&found);
    // With nothing stored the command ends silently and isn't sent on.
    if (found) MultiJoinChannel(channel.c_str());
  } else {
    Send(line);
  }
}

void MultiJoinChannel(const char* name) {
  const GhClientInterface* c = MultiClient();
  if (c && c->joinChannel) c->joinChannel(name ? name : "", 0, 0);
  // The panes close even when there is no client to ask for the join. Control pointers a caller
  // still holds from a pane must not be used after this.
  MultiPaneCloseAll();
}

u32 MultiChatNotifications() { return gNotify; }
const char* ChatLastWhisperer() { return gLastWhisperer.c_str(); }
void ChatSetLastWhisperer(const char* account) { gLastWhisperer = account ? account : ""; }

void MultiEnterChatPressed() {
  const GhClientInterface* c = MultiClient();
  if (!MultiLoggedOn()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  // The news is ended before the clear is queued. The queue keeps its order, so items already
  // waiting are printed first and then wiped by the clear at the next drain.
  if (c->endNews) c->endNews();
  MultiNewsClear();
  MultiEnterChat();
  bool found = false;
  const std::string channel = StoredDefaultChannel(&found);
  // Without a stored channel the join goes out with an empty name.
  MultiJoinChannel(found ? channel.c_str() : "");
  LogPrintf("Lobby: enter chat channel %s", found ? channel.c_str() : "");
}

void MultiRightButtonsRestore() {
  MultiButtonsRelease();
  // A dead hardcore character keeps the channel button, subject to its own rule below, but loses
  // Create and Join.
  const bool dead = MultiIsHardcoreDead();
  MultiButtonEnable(MULTI_BUTTON_CREATE, !dead);
  MultiButtonEnable(MULTI_BUTTON_JOIN, !dead);
  StartOptions* o = MultiGetOptions();
  // Channel stays off while the player is in the waiting room with no current channel.
  MultiButtonEnable(MULTI_BUTTON_CHANNEL, (o && launchfields::CurrentChannel(o)[0]) || !MultiInWaitingRoom());
  MultiButtonEnable(MULTI_BUTTON_LADDER, MultiIsOpenCharacter() == 0);
}

void MultiChannelPaneOpen() {
  MultiButtonsRelease();
  MultiPaneClose();
  // Starts from null pointers and no remembered press, so nothing carries over from a pane opened
  // earlier.
  gPane = ChannelPane{};
  MultiPaneAddControl(56);
  VqWinTextBoxAddLine(MultiPaneAddControl(57), StringTableGetString(kPaneTitle), 0, 0, 0);
  VqWinTextBoxAddLine(MultiPaneAddControl(58), StringTableGetString(kNameLabel), 0, 0, 0);
  VqWinTextBoxAddLine(MultiPaneAddControl(59), StringTableGetString(kListLabel), 0, 0, 0);
  gPane.ok = MultiPaneAddControl(63);
  if (ControlRecord* cancel = MultiPaneAddControl(100)) VqWinSetEscapeButton(cancel);
  gPane.name = MultiPaneAddControl(60);
  gPane.list = MultiPaneAddControl(62);
  if (gPane.name) {
    VqWinEditBoxSetCapacity(gPane.name, kChannelNameChars + 1);
    VqWinEditBoxSetFilter(gPane.name, NameFilter);
    VqWinEditBoxSetChangeCallback(gPane.name, [](void*) { OkRule(); });
  }
  StartOptions* o = MultiGetOptions();
  const GhClientInterface* c = MultiClient();
  const char* current = o ? launchfields::CurrentChannel(o) : "";
  const char* back = o ? launchfields::ReturnChannel(o) : "";
  auto add = [](const char* name) {
    char16_t wide[kChannelNameChars + 1];
    Unicode::win2Unicode(wide, name, kChannelNameChars + 1);
    if (gPane.list) VqWinTextBoxAddLine(gPane.list, wide, 4, 0, 0);
  };
  if (back[0]) add(back);
  // The return channel heads the list and the current one follows, unless both are the same.
  if (current[0] && std::strcmp(current, back) != 0) add(current);
  // Bit 5 of the character's flags picks which channel list is asked for: flags of 0x20 ask for 1,
  // and no options ask for 0.
  const u32 expansion = o && (o->charFlags & (1u << 5)) ? 1 : 0;
  const char* names = c && c->getChannelList ? c->getChannelList(expansion) : nullptr;
  // The names lie one after another, each with its terminator, and an empty name ends the run. The
  // current channel is skipped because it was added above.
  for (const char* n = names; n && *n; n += std::strlen(n) + 1) {
    if (!current[0] || std::strcmp(n, current) != 0) add(n);
  }
  if (gPane.list) VqWinTextBoxScrollTo(gPane.list, 0);
  if (gPane.name) {
    VqWinEditBoxSetTextA(gPane.name, ChatCurrentChannel());
    VqWinEditBoxSelectAll(gPane.name);
    VqWinSetFocus(gPane.name);
  }
  // Run once here so that OK fits the starting name before the player has typed anything.
  OkRule();
  LogPrintf("Lobby: channel pane");
}

void MultiChannelJoinPressed() {
  PaneCheck();
  // Enter in the name field also leads here, so the button's state has to be checked rather than
  // assumed.
  if (!gPane.ok || !VqWinIsControlEnabled(gPane.ok)) return;
  // The name is copied first, because NameField reads through gPane, which is reset before the
  // join closes the pane.
  const std::string name = NameField();
  gPane = ChannelPane{};
  MultiJoinChannel(name.c_str());
}

u32 MultiChannelListClick(ControlRecord* list, MSGPARAMS* message) {
  PaneCheck();
  const i32 line = list ? VqWinTextBoxGetSelection(list) : -1;
  if (line < 0) return 1;
  const u32 now = PlatGetTickCount();
  const bool left = message && message->message == PLAT_WM_LBUTTONDOWN;
  // The second press must be a left one on the same line less than 501 ms after the first: presses
  // at 1000 and 1500 join, while one at 1501 counts as a new first press. The unsigned difference
  // survives a wrap of the tick counter.
  if (left && gPane.pressed && gPane.pressLine == line && now - gPane.pressTime < kDoublePressMs) {
    // Joins by the name field, which the first press filled from this line.
    MultiChannelJoinPressed();
    return 1;
  }
  gPane.pressed = true;
  gPane.pressTime = now;
  gPane.pressLine = line;
  const char16_t* text = VqWinTextBoxGetCellText(list, line, 0);
  if (gPane.name && text) VqWinEditBoxSetText(gPane.name, text);
  // Takes the focus off the name field once the list has filled it.
  VqWinSetFocus(nullptr);
  return 1;
}

ControlRecord* MultiChannelList() {
  // Checking first makes this return null, not a stale pointer, after the pane has closed.
  PaneCheck();
  return gPane.list;
}
