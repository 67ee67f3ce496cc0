#include "OutsideHostScript.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "Corbel/Src/QServer/QServer.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/OutsideHost.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "media/VqCMPTileCache.h"
#include "net/SRC/Server.h"

namespace vqsrv {

const char kOutsideHostUsage[] =
    "  DATADIR outside-host --saves DIR\n"
    "                    an outside host over the games script's peers (its other\n"
    "                    commands work too); DIR holds the host's characters NAME.vqs:\n"
    "      install                          ok (the host's table, until the end)\n"
    "      allow NAME                       ok (the join check admits NAME)\n"
    "      create NAME FLAGS                game ID | refused (a game of the host's)\n"
    "      join CONN NAME                   the join into the last game made, the\n"
    "                                       character from DIR, the act entered:\n"
    "                                       character NAME N bytes | character NAME\n"
    "                                       missing, then joined | refused\n"
    "      idle CONN MS PINGS               PINGS pings, MS of silence, a frame:\n"
    "                                       kept | dropped saved K (host saves)\n"
    "      text KIND \"TEXT\"                 ok (to every game)\n"
    "      control CONN SUB                 reply N bytes | no reply\n"
    "      summary ID                       one line of the game's summary\n"
    "      describe ID                      player TYPE ID CLASS NAME per player, end\n"
    "      tally ID TYPE                    class C alive A dead D NAME per class, end\n"
    "      calls                            slot N calls K for each of the 25 slots\n";

namespace {

constexpr u32 kSlots = 25;
constexpr u32 kChunk = 255;
constexpr u32 kSlotJoinCheck = 6, kSlotWanted = 2, kSlotSave = 16;

struct Wanted {
  u32 clientId;
  std::string name;
  u32 token;
};

// The one host of the run: its callbacks are plain functions.
struct HostState {
  std::string folder;
  std::set<std::string> allowed;
  std::array<std::atomic<u32>, kSlots> calls{};
  std::mutex lock;
  std::vector<Wanted> wanted;
  std::map<std::string, u32> saves;  // by character: written or found unchanged
};
HostState* gState = nullptr;

void Count(u32 slot) { gState->calls[slot].fetch_add(1); }
template <u32 N>
void Slot() {
  Count(N);
}

std::string SavePath(const std::string& name) { return gState->folder + "/" + name + ".vqs"; }

void NoteSave(const ClientRecord* client) {
  if (!client) return;
  std::lock_guard<std::mutex> hold(gState->lock);
  ++gState->saves[client->szName];
}

// Only plain names become file names in the host's folder.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 15) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

void GameClosed(u16, u32, u32, u32) { Count(0); }
void CharacterWanted(const ClientRecord* client, const char* name, u32 clientId, const char*) {
  Count(kSlotWanted);
  std::lock_guard<std::mutex> hold(gState->lock);
  gState->wanted.push_back({clientId, name ? name : "", client ? client->dwHostToken : 0});
}
u32 ControlGate() {
  Count(4);
  return 1;
}
void PlayerEntered(u16, const char*, u8, i32) { Count(5); }
u32 JoinCheck(const char* name, u32 token, u16, char* account, u32* clientToken, u32*, u32*, u32*, u32*) {
  Count(kSlotJoinCheck);
  std::lock_guard<std::mutex> hold(gState->lock);
  if (!name || !gState->allowed.count(name)) return 0;
  std::snprintf(account, 50, "host-%s", name);
  *clientToken = token;
  return 1;
}
void GameFull(u32, const char*, const char*) { Count(8); }
void LadderReport(const char*, u8, i32, i32, const ClientRecord*) { Count(10); }
void ControlMessage(const u8*, u32) { Count(12); }
u32 ClientListSetUp() {
  Count(13);
  return 0;
}
const void* GetRecord() {
  Count(15);
  return nullptr;
}
// The image comes behind a 16-bit size that counts itself.
void SaveCharacter(const ClientRecord* client, const char*, u32, u32, const u8* prefixed, u32 length) {
  Count(kSlotSave);
  NoteSave(client);
  if (!client || !prefixed || length < 2 || !PlainName(client->szName)) return;
  std::ofstream f(SavePath(client->szName), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(prefixed + 2), length - 2);
}
void CharacterUnchanged(const ClientRecord* client, const char*) {
  Count(17);
  NoteSave(client);
}
u32 SavesOf(const std::string& name) {
  std::lock_guard<std::mutex> hold(gState->lock);
  auto it = gState->saves.find(name);
  return it == gState->saves.end() ? 0 : it->second;
}

const OutsideHostInterface kHost = {GameClosed,     Slot<1>,      CharacterWanted, Slot<3>,
                                    ControlGate,    PlayerEntered, JoinCheck,      Slot<7>,
                                    GameFull,       Slot<9>,      LadderReport,    Slot<11>,
                                    ControlMessage, ClientListSetUp, Slot<14>,     GetRecord,
                                    SaveCharacter,  CharacterUnchanged,
                                    {Slot<18>, Slot<19>, Slot<20>, Slot<21>, Slot<22>, Slot<23>, Slot<24>}};

bool Num(const std::string& s, u64 max, u64* out) { return ScriptNumber(s, max, out); }

std::vector<u8> JoinMessage(u16 gameId, const std::string& name) {
  std::vector<u8> m(CCMD_JOIN_SIZE, 0);
  m[0] = 0x68;
  ScriptPut32(m, 1, 0x5EED0000u | gameId);  // the token the host hands back
  ScriptPut16(m, 5, gameId);
  std::memcpy(m.data() + 21, name.data(), name.size() < 16 ? name.size() : 15);
  return m;
}

u32 ClientsGame(u32 conn) { return ClientGetGameHandleById(conn); }

}  // namespace

OutsideHostSession::OutsideHostSession(std::string saves) {
  gState = new HostState;
  gState->folder = std::move(saves);
  PlrSaveSetSaveSwitch(1);
}

OutsideHostSession::~OutsideHostSession() {
  StopWorkersAndCloseGames();
  SrvSetOutsideHost(nullptr);
  // The acts' tile files stay cached past the games that made them.
  VqCMPTileProjectFreeAll();
  delete gState;
  gState = nullptr;
}

void OutsideHostSession::AnswerWanted(std::vector<std::string>* out) {
  std::vector<Wanted> wanted;
  {
    std::lock_guard<std::mutex> hold(gState->lock);
    wanted.swap(gState->wanted);
  }
  for (const Wanted& w : wanted) {
    std::vector<u8> image;
    if (PlainName(w.name)) {
      std::ifstream f(SavePath(w.name), std::ios::binary);
      image.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (image.empty()) {
      // No such character in the database: the server refuses the client.
      SrvRecvDatabaseCharacter(w.clientId, nullptr, 0, 0, 0, 1, 0, 0, w.token);
      out->push_back("character " + w.name + " missing");
      continue;
    }
    const u32 total = static_cast<u32>(image.size());
    for (u32 at = 0; at < total; at += kChunk) {
      const u32 n = total - at < kChunk ? total - at : kChunk;
      if (SrvRecvDatabaseCharacter(w.clientId, image.data() + at, at, n, total, SRV_CSDATA_SUCCESS, 0, 0, w.token) == 0)
        break;
    }
    out->push_back("character " + w.name + " " + std::to_string(total) + " bytes");
  }
}

bool OutsideHostSession::Run(const std::string& line, std::vector<std::string>* out, std::string* why) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  auto bad = [&](const std::string& reason) {
    *why = reason;
    return false;
  };
  auto answer = [&](const std::string& s) {
    out->push_back(s);
    return true;
  };
  u64 a = 0, b = 0, c = 0;

  if (cmd == "install") {
    if (w.size() != 1) return bad("install takes nothing");
    SrvSetOutsideHost(&kHost);
    return answer("ok");
  }
  if (cmd == "allow") {
    if (w.size() != 2) return bad("allow NAME");
    std::lock_guard<std::mutex> hold(gState->lock);
    gState->allowed.insert(w[1]);
    return answer("ok");
  }
  if (cmd == "create") {
    if (w.size() != 3 || !Num(w[2], 0xFFFFFFFFu, &a)) return bad("create NAME FLAGS");
    u16 id = 0;
    if (!SrvCreateGameForHost(w[1].c_str(), "", "", static_cast<u32>(a), 0, 0, 0, &id)) return answer("refused");
    m_lastGame = id;
    return answer("game " + std::to_string(id));
  }
  if (cmd == "join") {
    if (w.size() != 3 || !Num(w[1], 0xFFFFFFFFu, &a)) return bad("join CONN NAME");
    if (!m_lastGame) return bad("join: no game made by create yet");
    const u32 conn = static_cast<u32>(a);
    const std::vector<u8> join = JoinMessage(m_lastGame, w[2]);
    if (!NetServerInjectMessage(join.data(), static_cast<u32>(join.size()), conn)) return answer("refused");
    SrvPumpNetMessages();
    AnswerWanted(out);
    const u8 enter = 0x6B;
    NetServerInjectMessage(&enter, 1, conn);
    SrvPumpNetMessages();
    if (!ClientsGame(conn)) return answer("refused");
    m_names[conn] = w[2];
    return answer("joined");
  }
  if (cmd == "idle") {
    if (w.size() != 4 || !Num(w[1], 0xFFFFFFFFu, &a) || !Num(w[2], 0x7FFFFFFF, &b) || !Num(w[3], 1000, &c))
      return bad("idle CONN MS PINGS");
    const u32 conn = static_cast<u32>(a);
    const auto joined = m_names.find(conn);
    if (!ClientsGame(conn) || joined == m_names.end()) return answer("refused");
    for (u64 i = 0; i < c; ++i) ClientRecordPing(conn, SrvGetTickCount(), 0);
    const u32 before = SavesOf(joined->second);
    std::vector<std::string> ignored;
    m_games.Run("tick " + std::to_string(b), &ignored, why);
    m_games.Run("frame", &ignored, why);
    if (ClientsGame(conn)) return answer("kept");
    return answer("dropped saved " + std::to_string(SavesOf(joined->second) - before));
  }
  if (cmd == "text") {
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (w.size() < 3 || !Num(w[1], 0xFFFFFFFFu, &a) || open == std::string::npos || close == open)
      return bad("text KIND \"TEXT\"");
    SrvBroadcastText(static_cast<u32>(a), 0, line.substr(open + 1, close - open - 1).c_str());
    return answer("ok");
  }
  if (cmd == "control") {
    if (w.size() != 3 || !Num(w[1], 0xFFFFFFFFu, &a) || !Num(w[2], 255, &b)) return bad("control CONN SUB");
    const u32 conn = static_cast<u32>(a);
    std::vector<u8> before;
    QSHarnessTakeSent(NetServerGet(), conn, &before);
    // Control messages are 16 bytes: the id, the subcode, the rest the host's.
    // The transport queues them only from trusted networks, which injected
    // bytes never come from, so they go to their handler as the pump would.
    const u8 message[16] = {0xFF, static_cast<u8>(b)};
    if (!QSHarnessIsOpen(NetServerGet(), conn)) return answer("refused");
    SrvProcessControlMessage(conn, message, sizeof(message));
    std::vector<u8> reply;
    QSHarnessTakeSent(NetServerGet(), conn, &reply);
    return answer(reply.empty() ? "no reply" : "reply " + std::to_string(reply.size()) + " bytes");
  }
  if (cmd == "summary" || cmd == "describe" || cmd == "tally") {
    const bool tally = cmd == "tally";
    if (w.size() != (tally ? 3u : 2u) || !Num(w[1], 0xFFFF, &a) || (tally && !Num(w[2], 4, &b)))
      return bad(tally ? "tally ID TYPE (0 to 4)" : cmd + " ID");
    const u32 handle = SrvGetGameHandle(static_cast<u16>(a));
    if (!handle) return answer("no game");
    if (cmd == "summary") {
      SrvGameSummary s{};
      if (!SrvGetGameSummary(handle, &s)) return answer("no game");
      std::string l = "game " + std::to_string(s.wGameId) + " seed " + std::to_string(s.dwInitSeed) + " clients " +
                      std::to_string(s.nClients) + " units";
      for (u32 n : s.anUnits) l += " " + std::to_string(n);
      l += " frames " + std::to_string(s.nFrameHundreds) + " fps " + std::to_string(s.nFramesPerSecond) + " name " +
           s.szName + " arena " + std::to_string(s.bArenaByte) + " flags " + std::to_string(s.dwArenaFlags);
      return answer(l);
    }
    if (cmd == "describe") {
      SrvUnitDescription d[8]{};
      const u32 n = SrvDescribePlayers(handle, d, 8);
      for (u32 i = 0; i < n; ++i)
        out->push_back("player " + std::to_string(d[i].dwType) + " " + std::to_string(d[i].dwUnitId) + " " +
                       std::to_string(d[i].dwClassId) + " " + d[i].szName);
      return answer("end");
    }
    std::vector<SrvUnitTally> list(1024);
    const u32 n = SrvTallyUnits(handle, list.data(), static_cast<u32>(list.size()), static_cast<u32>(b));
    for (u32 i = 0; i < n; ++i)
      out->push_back("class " + std::to_string(list[i].dwClassId) + " alive " + std::to_string(list[i].nAlive) +
                     " dead " + std::to_string(list[i].nDead) + " " + list[i].szName);
    return answer("end");
  }
  if (cmd == "calls") {
    if (w.size() != 1) return bad("calls takes nothing");
    for (u32 i = 0; i < kSlots; ++i)
      out->push_back("slot " + std::to_string(i) + " calls " + std::to_string(gState->calls[i].load()));
    return true;
  }
  // Everything else is the games script's: connect, frame, tick, sent, ping…
  if (!m_games.Run(line, out, why)) return false;
  AnswerWanted(out);
  return true;
}

}  // namespace vqsrv
