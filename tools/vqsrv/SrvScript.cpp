/*
 * Turns text commands into calls on one running game server and writes the results back as answer
 * lines. GamesSession brings up the clocks, the harness transport and the game table; its Run
 * splits a line into words, checks them and calls the server. A malformed line returns false with
 * a reason, while a request the server turns down is still a good command and answers "refused".
 * Commands that work on a client record directly hold the lock of its game meanwhile. What the
 * server sent to a connection is cut into messages by that connection's Peer, which lives on
 * between commands.
 */
#include "SrvScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Corbel/Src/QServer/QServer.h"
#include "Tessel/KStr.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Task.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"
#include "net/SRC/VqNet.h"

namespace vqsrv {

// The high half of each byte comes first, so the byte 10 gives "0a". A count of 0 gives an empty
// string without reading bytes.
std::string ScriptHex(const u8* bytes, u32 count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(count * 2);
  for (u32 i = 0; i < count; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

// A wrong length is refused before out is touched. A bad digit further on returns false with the
// bytes before it already in out, so out has a meaning only when the result is true.
bool ScriptParseHex(const std::string& text, std::size_t max, std::vector<u8>* out) {
  auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  if (text.empty() || text.size() % 2 || text.size() / 2 > max) return false;
  out->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // The even length checked above keeps i + 1 inside the text.
    const int a = nibble(text[i]), b = nibble(text[i + 1]);
    if (a < 0 || b < 0) return false;
    out->push_back(static_cast<u8>(a << 4 | b));
  }
  return true;
}

// The blocks are joined before cutting, so a message may run from one block into the next. The
// queue is freed before the cut, which means the bytes have left it even when the cut fails. A
// null client gives no lines.
std::vector<std::string> ScriptTakeSent(ClientRecord* client, const std::string& prefix) {
  std::vector<u8> all;
  for (ClientMessageBlock* b = client ? ClientQueueGetHead(client) : nullptr; b; b = b->pNext)
    all.insert(all.end(), b->abData, b->abData + b->nUsed);
  if (client) ClientQueueFreeAll(client);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < all.size();) {
    u32 size = 0;
    // A size of 0 has to stop the loop as well, since it would leave the position where it is.
    if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size ||
        size > all.size() - at) {
      lines.push_back("error: uncut bytes " + ScriptHex(all.data() + at, static_cast<u32>(all.size() - at)));
      break;
    }
    lines.push_back(prefix + ScriptHex(all.data() + at, size));
    at += size;
  }
  return lines;
}

bool ScriptNumber(const std::string& text, u64 max, u64* out) {
  // Signs are refused here because strtoull would take "-1" and wrap it to the largest value.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but doesn't clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // The end pointer catches trailing characters such as "12x". On false, out keeps its old value.
  if (*end || errno || v > max) return false;
  *out = v;
  return true;
}

namespace {

// Reverses the four bytes: 0x7F000002 becomes 0x0200007F.
u32 NetOrder(u32 h) { return (h >> 24) | ((h >> 8) & 0xFF00) | ((h << 8) & 0xFF0000) | (h << 24); }

// The record of a connection with its game locked, or null.
std::string& ScriptFolderRef() {
  // One folder for the whole process, shared by the sessions in it, and "." until
  // GamesSetScriptFolder changes it.
  static std::string folder = ".";
  return folder;
}
const std::string& ScriptFolder() { return ScriptFolderRef(); }

// Goes from the connection to its game handle, locks that game and looks the client up inside it.
// After a non-null return the caller holds the lock and must call SrvUnlockGame. After null
// nothing stays locked, though *game may have been set, so test the returned pointer and not the
// game.
ClientRecord* LockRecord(u32 conn, KGAMEDATA** game) {
  const u32 handle = ClientGetGameHandleById(conn);
  if (!handle) return nullptr;
  *game = SrvLockGame(handle);
  if (!*game) return nullptr;
  ClientRecord* c = ClientFindById(*game, conn);
  if (!c) SrvUnlockGame(*game);
  return c;
}

// The flag is tested first, so a client that has it set answers "dropped" whatever is still
// queued. Otherwise the line has one number per block from the head on: 512 and 40 bytes used give
// "blocks 512 40". The caller holds the game's lock.
std::string BlocksLine(ClientRecord* c) {
  if (c->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL) return "dropped";
  std::string s = "blocks";
  for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext) s += " " + std::to_string(b->nUsed);
  return s;
}

}  // namespace

// The far end of a connection: the client transport's cutter over what the
// server sent it.
struct GamesSession::Peer {
  // Messages cut but not yet handed out, as hex. TakeSent swaps them away.
  std::vector<std::string> lines;
  // The stream gets this Peer's own address as its context, so a Peer must stay where it was
  // built. The map holds it by pointer for that reason.
  NetClientStream stream{[](void* context, const u8* m, u32 size) {
                           static_cast<Peer*>(context)->lines.push_back(ScriptHex(m, size));
                         },
                         this};
};

GamesSession::GamesSession() {
  // Both clocks start at the same value, and Run moves them by equal steps, so they stay together.
  QSTestClockStart(kStartMs);
  SrvTestClockStart(kStartMs);
  NetServerInit(NET_SERVER_MODE_HARNESS, 1, 0);
  NetServerSetBanning(0);
  NetServerSetMaxConnectionsPerAddress(-1);
  auto* table = new GameTable;
  // The header keeps the table as a void pointer, so the destructor has to cast it back to
  // GameTable before deleting it.
  m_table = table;
  SrvSetGameTable(table, table);
  SrvInit();
}

// The workers stop before the games close, so that no worker is running a game that is being taken
// down. Empty and reserved slots have nothing to close and are passed over.
void StopWorkersAndCloseGames() {
  TaskStopWorkers();
  TaskDrainAll();
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = SrvPeekGameSlot(id);
    if (slot && slot != GAME_ID_RESERVED) SrvCloseGame(slot);
  }
}

// Takes things down in dependency order: games close while the server and transport are up, the
// table is deleted after the server has stopped, and the clocks go last.
GamesSession::~GamesSession() {
  StopWorkersAndCloseGames();
  SrvStop();
  NetServerStop();
  delete static_cast<GameTable*>(m_table);
  QSTestClockStop();
  SrvTestClockStop();
}

void GamesSetScriptFolder(const std::string& folder) { ScriptFolderRef() = folder; }

// The second argument is the save switch turned round: 0 while it is on, 1 while it is off.
void GamesSession::StartWorkers(u32 n) { SrvApplyStartSettings(n, PlrSaveGetSaveSwitch() ? 0 : 1); }

// Feeds the new bytes to the connection's Peer and returns the messages that are complete. The
// Peer stays in the map, so a message that arrives in two parts can be finished by a later call.
std::vector<std::string> GamesSession::TakeSent(u32 conn) {
  std::vector<u8> bytes;
  QSHarnessTakeSent(NetServerGet(), conn, &bytes);
  // Commands may run on several threads, and the lookup below can insert into the shared map.
  std::lock_guard<std::mutex> lock(m_peersLock);
  std::shared_ptr<Peer>& peer = m_peers[conn];
  // operator[] leaves a null pointer for a connection asked about for the first time.
  if (!peer) peer = std::make_shared<Peer>();
  if (!bytes.empty()) peer->stream.Feed(bytes.data(), static_cast<u32>(bytes.size()), 0);
  std::vector<std::string> lines;
  lines.swap(peer->lines);
  return lines;
}

// Answers are appended to out, which isn't cleared, and why is written just when the result is
// false. An empty line is accepted and answers nothing.
bool GamesSession::Run(const std::string& line, std::vector<std::string>* out, std::string* why) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  auto bad = [&](const std::string& reason) {
    *why = reason;
    return false;
  };
  // The count includes the command word, so need(2) means one argument.
  auto need = [&](std::size_t n) { return w.size() == n; };
  u64 a = 0, b = 0, c = 0;
  auto answer = [&](const std::string& s) {
    out->push_back(s);
    return true;
  };

  if (cmd == "create") {
    const char* usage = "create NAME [type T] [arena FLAGS BYTE]";
    if (w.size() < 2) return bad(usage);
    u32 flags = 0;
    u8 arenaByte = 0, type = 1;
    // The options may come in either order, and a repeated one overrides the earlier. For "create
    // g type 3 arena 6 2", i goes from 2 to 4 to 7 and the loop ends. An option short of its
    // values falls through to the usage error.
    for (std::size_t i = 2; i < w.size();) {
      if (w[i] == "type" && i + 1 < w.size()) {
        if (!ScriptNumber(w[i + 1], 255, &a)) return bad("type T is a number up to 255");
        type = static_cast<u8>(a);
        i += 2;
      } else if (w[i] == "arena" && i + 2 < w.size()) {
        if (!ScriptNumber(w[i + 1], 0xFFFFFFFFu, &a) || !ScriptNumber(w[i + 2], 255, &b)) return bad("arena FLAGS BYTE are numbers");
        flags = static_cast<u32>(a);
        arenaByte = static_cast<u8>(b);
        i += 3;
      } else {
        return bad(usage);
      }
    }
    const u32 handle = SrvCreateGameRecord(w[1].c_str(), type, flags, arenaByte);
    if (!handle) {
      // A zero handle doesn't say why, so the name is cut to its kept length and checked again. If
      // it is free, the name wasn't the obstacle and the answer blames the ids.
      char kept[GAME_NAME_SIZE] = {};
      KStrCopy(kept, w[1].c_str(), GAME_NAME_SIZE);
      return answer(SrvIsGameNameFree(kept) ? "refused ids" : "refused name");
    }
    KGAMEDATA* g = SrvLockGame(handle);
    const u16 id = g ? g->wGameId : 0;
    if (g) SrvUnlockGame(g);
    // Offered to the scheduler as a new game is; without buckets it is refused.
    TaskOfferGame(handle);
    return answer("game " + std::to_string(id));
  }
  if (cmd == "frame") {
    if (!(need(1) || need(2)) || (need(2) && !ScriptNumber(w[1], 1000000, &a))) return bad("frame [N]");
    // N may be 0: no frame runs, and the answer is the session's count so far. That count is a
    // total over the session and not this command's share.
    const u64 n = need(2) ? a : 1;
    // The in-process single-player order: pump, frame pass, and a flush
    // after every frame that ran; one 40 ms step of the clock each.
    for (u64 i = 0; i < n; ++i) {
      QSTestClockAdvance(1000 / SRV_DEFAULT_FRAME_RATE);
      SrvTestClockAdvance(1000 / SRV_DEFAULT_FRAME_RATE);
      // Waits for the workers to go idle before messages are pumped into the games.
      TaskWaitIdle();
      SrvPumpNetMessages();
      if (SrvUpdateAllGames(1)) {
        ++m_frames;
        SrvFlushAndCloseGames(1, 0);
      }
    }
    // The last frame may have left work with the workers, so the answer waits for it.
    TaskWaitIdle();
    return answer("frame " + std::to_string(m_frames));
  }
  if (cmd == "flush") {
    if (!(need(1) || (need(2) && w[1] == "force"))) return bad("flush [force]");
    // Counted before the flush, because the flush may close games and lower the number.
    const u32 games = SrvCountGames();
    return answer("flushed " + std::to_string(SrvFlushAndCloseGames(need(2) ? 1 : 0, 0) ? games : 0));
  }
  if (cmd == "sched") {
    if (!need(2) || !ScriptNumber(w[1], TASK_BUCKETS, &a)) return bad("sched N (0 to 32 worker threads)");
    StartWorkers(static_cast<u32>(a));
    return answer("ok");
  }
  if (cmd == "shutdown") {
    if (!need(1)) return bad("shutdown takes nothing");
    SrvShutdownAllGames();
    SrvFlushAndCloseGames(0, 1);
    return answer("ok");
  }
  if (cmd == "connect") {
    if (!need(1)) return bad("connect takes nothing");
    const u32 id = QSHarnessConnect(NetServerGet(), NetOrder(m_nextPeer.fetch_add(1)));
    return answer(id ? "conn " + std::to_string(id) : "refused");
  }
  if (cmd == "join") {
    if (!(need(4) || (w.size() == 6 && w[4] == "class"))) return bad("join ID CONN NAME [class C]");
    if (!ScriptNumber(w[1], 0xFFFF, &a) || !ScriptNumber(w[2], 0xFFFFFFFFu, &b)) return bad("join: ID and CONN are numbers");
    u8 cls = 0;
    if (w.size() == 6) {
      if (!ScriptNumber(w[5], 255, &c)) return bad("join: class C is a byte");
      cls = static_cast<u8>(c);
    }
    const u32 conn = static_cast<u32>(b);
    const char* name = w[3].c_str();
    // Both name lookups return 0 when they find a client. A hit means the connection already has a
    // record or the name is in use, so the join is refused.
    if (!QSHarnessIsOpen(NetServerGet(), conn) || ClientGetNameById(conn, nullptr) == 0 ||
        ClientGetNameByName(name, nullptr) == 0)
      return answer("refused");
    const u32 handle = SrvGetGameHandle(static_cast<u16>(a));
    KGAMEDATA* g = handle ? SrvLockGame(handle) : nullptr;
    if (!g) return answer("refused");
    ClientRecord* r = ClientCreate(g, conn, cls, name, "");
    // The connection is tied to the game only once its record exists; "leave" sets this back to 0.
    if (r) NetServerSetClientData(conn, handle);
    SrvUnlockGame(g);
    return answer(r ? "ok" : "refused");
  }
  if (cmd == "leave") {
    if (!need(2) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a)) return bad("leave CONN");
    KGAMEDATA* g = nullptr;
    ClientRecord* r = LockRecord(static_cast<u32>(a), &g);
    if (!r) return answer("refused");
    // The record is gone after this call, so the steps below use the connection number and not r.
    ClientUnlinkAndFree(g, r);
    SrvUnlockGame(g);
    NetServerSetClientData(static_cast<u32>(a), 0);
    return answer("ok");
  }
  if (cmd == "close") {
    if (!need(2) || !ScriptNumber(w[1], 0xFFFF, &a)) return bad("close ID");
    const u32 handle = SrvGetGameHandle(static_cast<u16>(a));
    if (!handle) return answer("refused");
    SrvCloseGame(handle);
    return answer("ok");
  }
  if (cmd == "list") {
    if (!need(1)) return bad("list takes nothing");
    for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
      const u32 slot = SrvPeekGameSlot(id);
      // The slot is read without a lock, so the game may be gone by the time it is locked; the
      // null test below covers that.
      if (!slot || slot == GAME_ID_RESERVED) continue;
      KGAMEDATA* g = SrvLockGame(slot);
      if (!g) continue;
      out->push_back("game " + std::to_string(g->wGameId) + " " + g->szGameName + " clients " +
                     std::to_string(g->nClients));
      for (ClientRecord* r = ClientGetFirstInGame(g); r; r = ClientGetNextInGame(r))
        out->push_back("client " + std::to_string(r->nClientId) + " " + r->szName);
      SrvUnlockGame(g);
    }
    return answer("end");
  }
  if (cmd == "append" || cmd == "blocks") {
    const bool append = cmd == "append";
    if (!need(append ? 3 : 2) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a) ||
        (append && !ScriptNumber(w[2], SCMD_BLOCK_BYTES, &b)))
      return bad(append ? "append CONN LEN (LEN at most 512)" : "blocks CONN");
    KGAMEDATA* g = nullptr;
    ClientRecord* r = LockRecord(static_cast<u32>(a), &g);
    if (!r) return answer("refused");
    if (append) {
      u8 m[SCMD_BLOCK_BYTES];
      // A counting pattern 1, 2, 3 that wraps to 0 at index 255.
      for (u32 i = 0; i < b; ++i) m[i] = static_cast<u8>(i + 1);
      SCmdAppendToClient(r, m, static_cast<u32>(b));
    }
    // Read under the same lock as the append, so the line shows the queue as that append left it.
    const std::string s = BlocksLine(r);
    SrvUnlockGame(g);
    return answer(s);
  }
  if (cmd == "upload") {
    if (!need(4) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a) || !ScriptNumber(w[2], 0xFFFFFFFFu, &b) || !ScriptNumber(w[3], 255, &c))
      return bad("upload CONN TOTAL LEN (LEN at most 255)");
    u8 chunk[255];
    for (u32 i = 0; i < c; ++i) chunk[i] = static_cast<u8>(i * 7);
    const u32 conn = static_cast<u32>(a);
    if (ClientGetNameById(conn, nullptr) != 0) return answer("refused");
    // A negative result is a refusal and 1 means the image is whole. With anything else the record
    // is locked to read back how much it holds: chunks of 255, 255 and 90 towards 600 answer
    // "partial 255", "partial 510" and "complete".
    const i32 r = ClientAppendUpload(conn, chunk, static_cast<u32>(c), static_cast<u32>(b), 0);
    if (r < 0) return answer("refused");
    if (r == 1) return answer("complete");
    KGAMEDATA* g = nullptr;
    ClientRecord* rec = LockRecord(conn, &g);
    if (!rec) return answer("refused");
    const u32 held = ClientGetSaveImageSize(rec);
    SrvUnlockGame(g);
    return answer("partial " + std::to_string(held));
  }
  if (cmd == "ping") {
    if (!need(4) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a) || !ScriptNumber(w[2], 0xFFFFFFFFu, &b) ||
        !ScriptNumber(w[3], 0xFFFFFFFFu, &c))
      return bad("ping CONN TICK EXTRA");
    const u32 conn = static_cast<u32>(a);
    if (ClientGetNameById(conn, nullptr) != 0) return answer("refused");
    ClientRecordPing(conn, static_cast<u32>(b), static_cast<u32>(c));
    KGAMEDATA* g = nullptr;
    ClientRecord* r = LockRecord(conn, &g);
    if (!r) return answer("refused");
    const std::string s = "ping " + std::to_string(r->nPings) + " avg " + std::to_string(r->qwPingAverage);
    SrvUnlockGame(g);
    return answer(s);
  }
  if (cmd == "tick") {
    if (!need(2) || !ScriptNumber(w[1], 0x7FFFFFFF, &a)) return bad("tick MS");
    // Moving one clock alone would let the transport and the server disagree about the time.
    QSTestClockAdvance(static_cast<u32>(a));
    SrvTestClockAdvance(static_cast<u32>(a));
    return answer("now " + std::to_string(SrvGetTickCount()));
  }
  if (cmd == "sweep") {
    if (!need(1)) return bad("sweep takes nothing");
    return answer("closed " + std::to_string(SrvCloseUnboundConnections()));
  }
  if (cmd == "peer" || cmd == "disconnect" || cmd == "endgame" || cmd == "sent") {
    if (!need(2) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a)) return bad(cmd + " CONN");
    const u32 conn = static_cast<u32>(a);
    if (cmd == "peer") return answer(QSHarnessIsOpen(NetServerGet(), conn) ? "open" : "closed");
    // The sends aren't checked against the connection's state, so the answer is "ok" for a closed
    // or unknown one too.
    if (cmd == "disconnect") SCmdSendDisconnect(conn);
    if (cmd == "endgame") SCmdSendEndGameNow(conn);
    if (cmd == "sent") {
      for (std::string& s : TakeSent(conn)) out->push_back(s);
      return answer("end");
    }
    return answer("ok");
  }
  if (cmd == "newchar" || cmd == "save" || cmd == "loadchar") {
    const bool load = cmd == "loadchar";
    if (!need(load ? 3 : 2) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a)) return bad(load ? "loadchar CONN FILE" : cmd + " CONN");
    std::vector<u8> image;
    if (load) {
      std::string path = w[2];
      if (!path.empty() && path[0] != '/') path = ScriptFolder() + "/" + path;
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) return bad("loadchar: cannot read " + w[2]);
      // The buffer starts at the largest image size and is then cut to the bytes read. This
      // happens before the game is locked, so the file is not read under the lock.
      image.resize(SAVE_IMAGE_MAX);
      image.resize(std::fread(image.data(), 1, image.size(), f));
      std::fclose(f);
    }
    KGAMEDATA* g = nullptr;
    ClientRecord* r = LockRecord(static_cast<u32>(a), &g);
    if (!r) return answer("refused");
    std::string reply;
    if (cmd == "newchar") {
      Unit* unit = nullptr;
      // A client that already has a player unit gets result 14 without a call to
      // PlrSaveNewCharacter. The reply goes by the unit pointer, so a result is shown only when no
      // unit came back.
      const u32 result = ClientGetPlayerUnit(r, 0) ? 14 : PlrSaveNewCharacter(g, r, &unit);
      reply = unit ? "unit 0 " + std::to_string(unit->dwUnitId) : "result " + std::to_string(result);
    } else if (load) {
      Unit* unit = nullptr;
      const u32 result = ClientGetPlayerUnit(r, 0) ? 14
                                                   : PlrSaveLoadCharacter(g, r, image.data(),
                                                                          static_cast<u32>(image.size()), &unit);
      reply = result == 0 ? "ok" : "result " + std::to_string(result);
    } else {
      Unit* player = ClientGetPlayerUnit(r, 0);
      u32 bytes = 0;
      bool failed = false;
      if (player) {
        failed = PlrSaveSaveCharacter(g, player, r->szName, 0) == 0;
        // For game types 1 and 2 the size comes from the image held in the client record. For
        // others the saved file is read back, and just its length is used.
        if (!failed && (g->bGameType == 1 || g->bGameType == 2)) {
          bytes = ClientGetSaveImageSize(r);
        } else if (!failed && PlrSaveGetSaveSwitch() && !SrvGetOutsideHost()) {
          std::vector<u8> back(SAVE_IMAGE_MAX);
          bytes = PlrSaveReadFile(r->szName, back.data(), SAVE_IMAGE_MAX);
        }
      }
      // "none" covers both a client without a player unit and a save that left no bytes to count.
      reply = failed ? "failed" : bytes ? "saved " + std::to_string(bytes) : "none";
    }
    SrvUnlockGame(g);
    return answer(reply);
  }
  if (cmd == "joinfail") {
    if (!need(3) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a) || !ScriptNumber(w[2], 0xFFFFFFFFu, &b)) return bad("joinfail CONN CODE");
    SCmdSendJoinFailure(static_cast<u32>(a), static_cast<u32>(b));
    return answer("ok");
  }
  if (cmd == "listentry") {
    // The name may be left out, in which case an empty one is sent.
    if (!(need(5) || need(4)) || !ScriptNumber(w[1], 0xFFFFFFFFu, &a) || !ScriptNumber(w[2], 0xFFFF, &b) ||
        !ScriptNumber(w[3], 0xFFFF, &c))
      return bad("listentry CONN CLIENTS NUMBER NAME");
    SCmdSendGameListEntry(static_cast<u32>(a), static_cast<u16>(b), static_cast<u16>(c),
                          w.size() == 5 ? w[4].c_str() : "");
    return answer("ok");
  }
  return bad("unknown command \"" + cmd + "\"");
}

}  // namespace vqsrv
