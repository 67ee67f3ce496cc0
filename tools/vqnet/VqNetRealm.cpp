// vqnet realm: the realm client as a probe, one line per reply.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqNetPeers.h"
#include "net/Mcp/McpConnect.h"
#include "tools/ToolArgs.h"

namespace {

const char kRealmHelp[] =
    "usage: vqnet realm HOST:PORT --ticket HEX [--realm NAME] COMMAND...\n"
    "       vqnet realm HOST:PORT --ticket HEX --raw [N] [--seed S]\n"
    "Logs on to the realm server at HOST:PORT (127.0.0.0/8 only) with the\n"
    "ticket's two logon blocks (128 hex digits) for the realm NAME (Local), then\n"
    "runs the commands in order, printing one line per reply:\n"
    "  \"status S\", \"char NAME class C\", \"game NAME players N\", \"queued N\",\n"
    "  \"joined ADDR token T hash H\".\n"
    "\n"
    "  chars                   the account's characters\n"
    "  create NAME CLASS       a new character of class 0 to 6\n"
    "  logon NAME              plays the character\n"
    "  delete NAME             deletes the character\n"
    "  games                   the open games\n"
    "  create-game NAME [PASS] opens a game (PASS \"-\" or none: no password)\n"
    "  join NAME [PASS]        asks to join a game\n"
    "\n"
    "--raw sends N (20) random frames after the logon instead, connecting anew\n"
    "whenever the server closes, and prints \"sent N closed K\".\n"
    "Exits 0 when every reply came within 5 s, 2 when the logon failed or a\n"
    "reply did not come, 1 for bad arguments.\n";

constexpr u32 kReplyWaitMs = 5000;

int Fail(const std::string& why) { return toolargs::Fail("vqnet", why); }

bool ParseEndpoint(const std::string& text, u32* address, u32* port) {
  const size_t colon = text.rfind(':');
  long long p = 0;
  if (colon == std::string::npos || !toolargs::Number(text.substr(colon + 1), 1, 65535, &p)) return false;
  if (!PlatSocketParseDotted(text.substr(0, colon).c_str(), address) || (*address & 0xFF) != 127) return false;
  *port = static_cast<u32>(p);
  return true;
}

bool ParseTicket(const std::string& hex, McpConnectParams* params) {
  if (hex.size() != 2 * (sizeof(params->logon1) + sizeof(params->logon2))) return false;
  u8 bytes[64];
  for (size_t i = 0; i < 64; ++i) {
    char two[3] = {hex[2 * i], hex[2 * i + 1], 0};
    char* end = nullptr;
    bytes[i] = static_cast<u8>(std::strtoul(two, &end, 16));
    if (*end || !std::isxdigit(static_cast<unsigned char>(two[0]))) return false;
  }
  std::memcpy(params->logon1, bytes, 16);
  std::memcpy(params->logon2, bytes + 16, 48);
  return true;
}

// Polls the replies until done() holds or the wait ends.
template <typename Done>
bool Await(Done done) {
  const u64 start = PlatMonotonicMs();
  while (PlatMonotonicMs() - start < kReplyWaitMs) {
    mcp::McpPoll();
    if (done()) return true;
    if (!mcp::McpIsConnected()) {
      mcp::McpPoll();
      return done();
    }
    PlatSleep(1);
  }
  return false;
}

bool Connect(const McpConnectParams& params) {
  mcp::McpSetStartupWaitMs(kReplyWaitMs);
  mcp::McpStartConnect(params);
  while (!mcp::McpConnectThreadHasEnded()) PlatSleep(1);
  const u32 status = mcp::McpGetStatus();
  if (status) std::printf("status %u\n", status);
  return status == 0 && mcp::McpIsConnected();
}

u16 gRequestId = 0;
u16 NextId() {
  if (++gRequestId == 0) ++gRequestId;
  return gRequestId;
}

bool Flagged(u8 id) {
  if (!Await([&] { return mcp::McpGetReplyFlag(id) != 0; })) return false;
  std::printf("status %u\n", mcp::McpGetStatus());
  return true;
}

bool Characters() {
  mcp::McpClearCharacterList();
  if (!mcp::McpSendCharacterListRequest()) return false;
  if (!Await([] { return mcp::McpGetCharacterListReply(nullptr) != nullptr; })) return false;
  u32 length = 0;
  const u8* list = mcp::McpGetCharacterListReply(&length);
  if (list[0] != 0x17 && list[0] != 0x19) return false;
  const u32 count = length >= 9 ? static_cast<u32>(list[7] | list[8] << 8) : 0;
  u32 at = 9;
  for (u32 i = 0; i < count; ++i) {
    if (list[0] == 0x19) at += 4;
    const void* nameEnd = at < length ? std::memchr(list + at, 0, length - at) : nullptr;
    if (!nameEnd) return false;
    const std::string name(reinterpret_cast<const char*>(list + at));
    at += static_cast<u32>(name.size()) + 1;
    const void* portraitEnd = at < length ? std::memchr(list + at, 0, length - at) : nullptr;
    if (!portraitEnd) return false;
    const u32 portrait = at;
    at = static_cast<u32>(static_cast<const u8*>(portraitEnd) - list) + 1;
    const u32 nClass = at - portrait > 14 ? list[portrait + 13] - 1u : 0u;
    std::printf("char %s class %u\n", name.c_str(), nClass);
  }
  return true;
}

bool Games() {
  const u16 id = NextId();
  mcp::McpClearGameInfo();
  if (!mcp::McpSendGameListRequest(id, 0, "")) return false;
  for (;;) {
    if (!Await([&] { return mcp::McpGetGameInfo().requestId == id || mcp::McpGetStatus() != 0; })) return false;
    if (mcp::McpGetStatus() != 0) return false;
    const McpGameInfo info = mcp::McpGetGameInfo();
    // The list ends with a record that has bytes behind its texts.
    if (info.moreFollows) return true;
    std::printf("game %s players %u\n", info.name, info.characters);
    mcp::McpClearGameInfo();
  }
}

bool CreateGame(const std::string& name, const std::string& password) {
  mcp::McpCreateGameRecord record{};
  std::snprintf(record.name, sizeof(record.name), "%s", name.c_str());
  std::snprintf(record.password, sizeof(record.password), "%s", password.c_str());
  record.bytes[0] = 1;
  record.bytes[2] = 8;
  const u16 id = NextId();
  mcp::McpSetReplyFlag(0x14, 0);
  if (!mcp::McpSendCreateGame(id, record)) return false;
  bool queued = false;
  for (;;) {
    if (!Await([&] { return mcp::McpGetReplyRequestId() == id || (!queued && mcp::McpGetReplyFlag(0x14)); }))
      return false;
    if (mcp::McpGetReplyRequestId() == id) break;
    queued = true;
    std::printf("queued %u\n", mcp::McpGetQueueValue());
  }
  std::printf("status %u\n", mcp::McpGetStatus());
  return true;
}

bool Join(const std::string& name, const std::string& password) {
  const u16 id = NextId();
  if (!mcp::McpSendJoinGame(id, name.c_str(), password.c_str())) return false;
  if (!Await([&] { return mcp::McpGetReplyRequestId() == id; })) return false;
  if (mcp::McpGetStatus() == 0) {
    std::printf("joined %s token %u hash %u\n", mcp::McpGetGameServerAddress(), mcp::McpGetGameToken(),
                mcp::McpGetGameHash());
  } else {
    std::printf("status %u\n", mcp::McpGetStatus());
  }
  return true;
}

// Random frames, each a whole frame of random bytes; the server may close
// the connection after enough of them, and is asked again.
int Raw(const McpConnectParams& params, u32 count, u32 seed) {
  std::mt19937 random(seed);
  u32 sent = 0, closed = 0;
  while (sent < count) {
    if (!Connect(params)) return 2;
    while (sent < count && mcp::McpIsConnected()) {
      const u32 length = 1 + random() % 64;
      std::vector<u8> frame(length);
      for (u8& b : frame) b = static_cast<u8>(random());
      // Ids the client never sends, and texts that never end.
      frame[0] = static_cast<u8>(0x1A + random() % 0xE6);
      if (!mcp::McpSendRawFrame(frame.data(), length)) break;
      ++sent;
      PlatSleep(30);
    }
    PlatSleep(50);
    if (!mcp::McpIsConnected()) ++closed;
    mcp::McpDisconnect();
  }
  std::printf("sent %u closed %u\n", sent, closed);
  return 0;
}

}  // namespace

int VqNetRealm(const std::vector<std::string>& args) {
  if (toolargs::WantsHelp(args)) return toolargs::Help(kRealmHelp);
  if (args.empty()) return Fail("realm: HOST:PORT first");
  McpConnectParams params{};
  if (!ParseEndpoint(args[0], &params.address, &params.port))
    return Fail("realm: HOST:PORT with a host in 127.0.0.0/8, not " + args[0]);
  std::snprintf(params.name, sizeof(params.name), "Local");
  bool ticket = false, raw = false;
  long long rawCount = 20, seed = 1;
  std::vector<std::string> commands;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--ticket" && i + 1 < args.size()) {
      if (!ParseTicket(args[++i], &params)) return Fail("realm: --ticket takes 128 hex digits");
      ticket = true;
    } else if (a == "--realm" && i + 1 < args.size()) {
      std::snprintf(params.name, sizeof(params.name), "%s", args[++i].c_str());
    } else if (a == "--raw") {
      raw = true;
      if (i + 1 < args.size() && toolargs::Number(args[i + 1], 1, 100000, &rawCount)) ++i;
    } else if (a == "--seed" && i + 1 < args.size()) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &seed)) return Fail("realm: --seed takes a number");
    } else {
      commands.push_back(a);
    }
  }
  if (!ticket) return Fail("realm: --ticket HEX is needed");
  StringTableSetTestText(mcp::MCP_MARKER_STRING, u"^c");
  if (raw) {
    if (!commands.empty()) return Fail("realm: --raw takes no commands");
    return Raw(params, static_cast<u32>(rawCount), static_cast<u32>(seed));
  }
  // Check every command before anything is sent.
  struct Step {
    std::string what, a, b;
  };
  std::vector<Step> steps;
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string& c = commands[i];
    auto arg = [&](bool optional) -> std::string {
      static const char* kCommands[] = {"chars", "create", "logon", "delete", "games", "create-game", "join"};
      if (i + 1 >= commands.size()) return {};
      for (const char* k : kCommands)
        if (optional && commands[i + 1] == k) return {};
      const std::string& next = commands[++i];
      return optional && next == "-" ? std::string() : next;
    };
    Step s{c, {}, {}};
    if (c == "chars" || c == "games") {
    } else if (c == "create") {
      s.a = arg(false);
      s.b = arg(false);
      long long n = 0;
      if (s.a.empty() || !toolargs::Number(s.b, 0, 6, &n)) return Fail("realm: create NAME CLASS (0 to 6)");
    } else if (c == "logon" || c == "delete") {
      s.a = arg(false);
      if (s.a.empty()) return Fail("realm: " + c + " NAME");
    } else if (c == "create-game" || c == "join") {
      s.a = arg(false);
      if (s.a.empty()) return Fail("realm: " + c + " NAME [PASS]");
      s.b = arg(true);
    } else {
      return Fail("realm: unknown command " + c);
    }
    steps.push_back(s);
  }
  if (!Connect(params)) {
    mcp::McpDisconnect();
    return 2;
  }
  int result = 0;
  for (const Step& s : steps) {
    bool ok = false;
    if (s.what == "chars") {
      ok = Characters();
    } else if (s.what == "games") {
      ok = Games();
    } else if (s.what == "create") {
      ok = mcp::McpSendRequest02(static_cast<u32>(std::stoul(s.b)), 0, s.a.c_str()) && Flagged(0x02);
    } else if (s.what == "logon") {
      mcp::McpSetReplyFlag(0x07, 0);
      ok = mcp::McpSendRequest07(s.a.c_str()) && Flagged(0x07);
    } else if (s.what == "delete") {
      mcp::McpSetReplyFlag(0x0A, 0);
      ok = mcp::McpSendRequest0A(NextId(), s.a.c_str()) && Flagged(0x0A);
    } else if (s.what == "create-game") {
      ok = CreateGame(s.a, s.b);
    } else {
      ok = Join(s.a, s.b);
    }
    if (!ok) {
      std::printf("no reply to %s\n", s.what.c_str());
      result = 2;
      break;
    }
    std::fflush(stdout);
  }
  mcp::McpDisconnect();
  return result;
}
