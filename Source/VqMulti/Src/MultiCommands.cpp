// The lobby's own chat commands (reply, notifications, the ignore and filter
// lists, the home channel); every other command goes to the online service
// as typed. Also the channel join and the waiting room's Enter Chat.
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
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kDefaultChannel = "Default Channel";
constexpr u16 kServiceLost = 5351;
constexpr u32 kChannelBytes = 32, kNameArgument = 16, kFilterArgument = 259, kHomeArgument = 31, kResultChars = 520;

// Kept for the whole run of the program.
u32 gNotify = 0;
std::string gLastWhisperer;

const GhClientInterface* Client() {
  StartOptions* o = MultiGetOptions();
  return o ? o->comInt : nullptr;
}
bool LoggedOn() {
  const GhClientInterface* c = Client();
  return c && c->isConnected && c->isConnected();
}
void Send(const char* line) {
  if (!LoggedOn()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  if (Client()->sendChatCommand) Client()->sendChatCommand(line);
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
  Unicode::sprintf(kResultChars, result, StringTableGetString(id), wide);
  MultiChatPrint(result, 3);
}

// The text after the line's first space, cut to most characters.
std::string Argument(const char* line, u32 most) {
  const char* space = std::strchr(line, ' ');
  std::string a = space ? space + 1 : "";
  if (a.size() > most) a.resize(most);
  return a;
}

// The command followed by a space or the end of the line.
bool Exactly(const char* line, const char* command) {
  if (!MultiChatMatchCommand(command, line)) return false;
  const char next = line[std::strlen(command)];
  return next == ' ' || next == 0;
}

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

bool Any(const char* line, std::initializer_list<const char*> commands) {
  for (const char* c : commands)
    if (MultiChatMatchCommand(c, line)) return true;
  return false;
}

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
  MultiChatHistoryAdd(line);
  ChatIgnoreList* list = ChatGetIgnoreList();
  if (Reply(line, "/r") || Reply(line, "/reply") || NotifyToggle(line, "/vqnotify")) return;
  if (MultiChatMatchCommand("/ignorepersist", line)) {
    if (!list) return;
    list->SetPersistent(list->IsPersistent() ? 0 : 1);
    MultiChatPrint(StringTableGetString(list->IsPersistent() ? 11169 : 11170), 3);
  } else if (Any(line, {"/ignore ", "/squelch "})) {
    const std::string name = Argument(line, kNameArgument);
    StartOptions* o = MultiGetOptions();
    if (!name.empty() && o && strcasecmp(name.c_str() + 1, launchfields::Account(o)) == 0) return;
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
    KRegSaveString(kProductKey, kDefaultChannel, 0, Argument(line, kHomeArgument).c_str());
  } else if (MultiChatMatchCommand("/home", line)) {
    bool found = false;
    const std::string channel = StoredDefaultChannel(&found);
    if (found) MultiJoinChannel(channel.c_str());
  } else {
    Send(line);
  }
}

void MultiJoinChannel(const char* name) {
  const GhClientInterface* c = Client();
  if (c && c->joinChannel) c->joinChannel(name ? name : "", 0, 0);
  MultiPaneCloseAll();
}

u32 MultiChatNotifications() { return gNotify; }
const char* ChatLastWhisperer() { return gLastWhisperer.c_str(); }
void ChatSetLastWhisperer(const char* account) { gLastWhisperer = account ? account : ""; }

void MultiEnterChatPressed() {
  const GhClientInterface* c = Client();
  if (!LoggedOn()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  if (c->endNews) c->endNews();
  MultiNewsClear();
  MultiEnterChat();
  bool found = false;
  const std::string channel = StoredDefaultChannel(&found);
  MultiJoinChannel(found ? channel.c_str() : "");
  LogPrintf("Lobby: enter chat channel %s", found ? channel.c_str() : "");
}
