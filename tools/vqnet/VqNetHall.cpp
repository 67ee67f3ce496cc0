// vqnet hall: the online-service client's own table as a probe, one line
// per result or event.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"
#include "tools/ToolArgs.h"

namespace {

const char kHallHelp[] =
    "usage: vqnet hall HOST:PORT [--realm-password W] COMMAND...\n"
    "Connects to the online service at HOST:PORT (127.0.0.0/8 only) through the\n"
    "game's own client and runs the commands in order. Passwords are read from\n"
    "standard input, one line each, never from the command line.\n"
    "\n"
    "  create A        a new account (one password line)\n"
    "  logon A         logs on (one password line)\n"
    "  passwd A        a new password (two lines: the old, the new)\n"
    "  chat [CHANNEL]  enters chat and joins CHANNEL (the product's own channel)\n"
    "  say TEXT        a line of talk or a command such as \"/w ana hi\"\n"
    "  wait MS         prints events for MS milliseconds\n"
    "  channels        the channel list\n"
    "  realms          the realm list\n"
    "  realm-logon R   a realm ticket for realm R\n"
    "  games           the open games\n"
    "  news            the news items\n"
    "  get FILE        downloads FILE\n"
    "\n"
    "Prints \"status 0xNN\", \"event ID NAME \\\"TEXT\\\"\", \"channel NAME\", \"realm NAME\",\n"
    "\"realm ADDR:PORT ticket HEX\", \"game NAME HOST\", \"news STAMP \\\"TEXT\\\"\",\n"
    "\"file NAME BYTES\". Exits 0 when every command ended well, 2 when one did\n"
    "not, 1 for bad arguments.\n";

constexpr u32 kWaitMs = 50000;

const GhClientInterface* gC = nullptr;

int Fail(const std::string& why) { return toolargs::Fail("vqnet", why); }

std::string ReadPassword() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::string();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Wipe(std::string& s) { s.assign(s.size(), '\0'); }

void PrintEvents() {
  u32 kind = 0;
  u8 buffer[GH_MESSAGE_DATA + 1];
  for (;;) {
    const u32 n = gC->popMessage(&kind, buffer);
    if (!n) return;
    buffer[n < GH_MESSAGE_DATA ? n : GH_MESSAGE_DATA] = 0;
    if (kind != GH_MESSAGE_CHAT || n < GH_CHAT_EVENT_FIXED + 2) continue;
    const char* name = reinterpret_cast<const char*>(buffer + GH_CHAT_EVENT_FIXED);
    const u32 nameLength = static_cast<u32>(strnlen(name, n - GH_CHAT_EVENT_FIXED));
    const char* text = GH_CHAT_EVENT_FIXED + nameLength + 1 < n ? name + nameLength + 1 : "";
    std::printf("event %u %s \"%s\"\n", KLoad32(buffer), name, text);
  }
}

void Pause(u32 ms) {
  const u64 start = PlatMonotonicMs();
  while (PlatMonotonicMs() - start < ms) {
    PrintEvents();
    PlatSleep(10);
  }
  PrintEvents();
}

u32 StatusNow() {
  GhStatusRecord r{};
  GhPeekStatus(&r);
  return r.code;
}

// Polls until done or a status is recorded; the status printed.
bool Until(u32 (*done)(u32*)) {
  const u64 start = PlatMonotonicMs();
  u32 out = 0;
  while (!done(&out) && StatusNow() == 0 && PlatMonotonicMs() - start < kWaitMs) {
    PrintEvents();
    PlatSleep(10);
  }
  const u32 status = StatusNow();
  std::printf("status 0x%02X\n", status);
  return status == 0;
}

u32 LogonDone(u32*) { return gC->pollLogon(); }
u32 CreateDone(u32* r) { return gC->pollCreateAccount(r); }
u32 ChangeDone(u32* r) { return gC->pollChangePassword(r); }

std::string Hex(const u8* b, u32 n) {
  std::string s;
  char t[3];
  for (u32 i = 0; i < n; ++i) {
    std::snprintf(t, sizeof(t), "%02x", b[i]);
    s += t;
  }
  return s;
}

void NewsItem(u32 stamp, const char* text) { std::printf("news %u \"%s\"\n", stamp, text); }

std::string gGot;
u32 gGotSize = 0;
volatile bool gGotDone = false;
void Downloaded(const char* name, u32, u32 size, bool) {
  if (gGot != name) return;
  gGotSize = size;
  gGotDone = true;
}

bool IsCommand(const std::string& word) {
  static const char* const kWords[] = {"create", "logon",  "passwd", "chat",  "say",  "wait",
                                       "channels", "realms", "realm-logon", "games", "news", "get"};
  for (const char* k : kWords)
    if (word == k) return true;
  return false;
}

}  // namespace

int VqNetHall(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kHallHelp);
  if (args.empty()) return Fail("hall: HOST:PORT and commands");
  const size_t colon = args[0].rfind(':');
  long long port = 0;
  u32 address = 0;
  if (colon == std::string::npos || !toolargs::Number(args[0].substr(colon + 1), 1, 65535, &port) ||
      !PlatSocketParseDotted(args[0].substr(0, colon).c_str(), &address) || (address & 0xFF) != 127)
    return Fail("hall: HOST:PORT within 127.0.0.0/8");
  std::vector<std::string> commands(args.begin() + 1, args.end());
  std::string realmPassword = GH_REALM_PASSWORD_DEFAULT;
  if (commands.size() >= 2 && commands[0] == "--realm-password") {
    realmPassword = commands[1];
    commands.erase(commands.begin(), commands.begin() + 2);
  }
  static const char* const kOne[] = {"create", "logon", "passwd", "say", "wait", "realm-logon", "get"};
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string& c = commands[i];
    bool one = false;
    for (const char* k : kOne) one = one || c == k;
    if (one) {
      if (++i >= commands.size()) return Fail("hall: " + c + " needs a value");
    } else if (c == "chat") {
      if (i + 1 < commands.size() && !IsCommand(commands[i + 1])) ++i;
    } else if (c != "channels" && c != "realms" && c != "games" && c != "news") {
      return Fail("hall: unknown command " + c);
    }
  }
  gC = GhClientGetInterface();
  GhSetServiceOverride(args[0].substr(0, colon).c_str(), static_cast<u16>(port));
  GhSetDownloadObserver(Downloaded);
  gC->setOwner(nullptr);
  if (!gC->connect()) return Fail("hall: the client did not start");
  const u64 start = PlatMonotonicMs();
  PlatSleep(20);
  while (GhConnectRunning() && PlatMonotonicMs() - start < kWaitMs) PlatSleep(10);
  if (!gC->isConnected()) {
    std::printf("status 0x%02X\n", StatusNow());
    while (!gC->disconnect()) {
    }
    return 2;
  }
  bool ok = true;
  std::string account;
  for (size_t i = 0; i < commands.size() && ok; ++i) {
    const std::string& c = commands[i];
    if (c == "create" || c == "logon") {
      account = commands[++i];
      std::string password = ReadPassword();
      if (c == "create") {
        gC->createAccount(account.c_str(), password.c_str());
        Wipe(password);
        u32 code = 0;
        ok = Until(CreateDone);
        gC->pollCreateAccount(&code);
        if (code) std::printf("result %u\n", code);
        ok = ok && code == 0;
      } else {
        gC->logon(account.c_str(), password.c_str());
        Wipe(password);
        ok = Until(LogonDone);
      }
    } else if (c == "passwd") {
      account = commands[++i];
      std::string old = ReadPassword(), next = ReadPassword();
      gC->changePassword(account.c_str(), old.c_str(), next.c_str());
      Wipe(old);
      Wipe(next);
      ok = Until(ChangeDone);
    } else if (c == "chat") {
      const char* channel = nullptr;
      if (i + 1 < commands.size() && !IsCommand(commands[i + 1])) channel = commands[++i].c_str();
      gC->enterChat(account.c_str(), "", 0, channel, 2);
      Pause(200);
    } else if (c == "say") {
      ok = gC->sendChatCommand(commands[++i].c_str()) != 0;
      Pause(200);
    } else if (c == "wait") {
      long long ms = 0;
      toolargs::Number(commands[++i], 0, 600000, &ms);
      Pause(static_cast<u32>(ms));
    } else if (c == "channels") {
      const char* list = gC->getChannelList(1);
      for (const char* at = list; at && *at; at += std::strlen(at) + 1) std::printf("channel %s\n", at);
      ok = list != nullptr;
    } else if (c == "realms") {
      const u8* list = gC->getRealmList();
      ok = list != nullptr;
      const u32 count = list ? KLoad32(list + 4) : 0;
      const u8* at = list ? list + 8 : nullptr;
      for (u32 k = 0; k < count; ++k) {
        const char* name = reinterpret_cast<const char*>(at + 4);
        std::printf("realm %s\n", name);
        at = reinterpret_cast<const u8*>(name) + std::strlen(name) + 1;
        at += std::strlen(reinterpret_cast<const char*>(at)) + 1;
      }
    } else if (c == "realm-logon") {
      const u8* reply = gC->realmLogon(commands[++i].c_str(), realmPassword.c_str());
      const u32 length = reply ? KLoad32(reply) : 0;
      if (!reply || length < GH_REALM_LOGON_FIXED) {
        std::printf("status 0x%02X\n", reply && length == GH_REALM_LOGON_REFUSAL ? KLoad32(reply + 8) : StatusNow());
        ok = false;
      } else {
        const u8* p = reply + 4;
        char dotted[20];
        PlatSocketFormatDotted(KLoad32(p + 16), dotted, sizeof(dotted));
        std::printf("realm %s:%u ticket %s%s\n", dotted, KLoad32(p + 20), Hex(p, 16).c_str(), Hex(p + 24, 48).c_str());
      }
    } else if (c == "games") {
      const u8* list = gC->getGameList("", "", 0, 0);
      ok = list != nullptr;
      const u32 count = list ? KLoad32(list) : 0;
      const u8* at = list ? list + 4 : nullptr;
      for (u32 k = 0; k < count; ++k) {
        char dotted[20];
        PlatSocketFormatDotted(KLoad32(at + 12), dotted, sizeof(dotted));
        const char* name = reinterpret_cast<const char*>(at + 32);
        const char* text = name + std::strlen(name) + 1;
        text += std::strlen(text) + 1;
        std::printf("game %s %s flags %u text \"%s\"\n", name, dotted, KLoad32(at), text);
        at = reinterpret_cast<const u8*>(name);
        for (int t = 0; t < 3; ++t) at += std::strlen(reinterpret_cast<const char*>(at)) + 1;
      }
    } else if (c == "news") {
      GhClearReply(0x46);
      gC->beginNews(NewsItem, nullptr);
      ok = GhWaitReply(0x46) != 0;
      gC->endNews();
    } else if (c == "get") {
      gGot = commands[++i];
      gGotDone = false;
      gC->requestFile(gGot.c_str(), 0);
      const u64 begun = PlatMonotonicMs();
      while (!gGotDone && StatusNow() == 0 && PlatMonotonicMs() - begun < kWaitMs) PlatSleep(10);
      ok = gGotDone;
      if (ok) std::printf("file %s %u\n", gGot.c_str(), gGotSize);
      else std::printf("status 0x%02X\n", StatusNow());
    }
    std::fflush(stdout);
  }
  Pause(100);
  GhSetDownloadObserver(nullptr);
  while (!gC->disconnect()) {
  }
  GhStatusShutdown();
  return ok ? 0 : 2;
}
