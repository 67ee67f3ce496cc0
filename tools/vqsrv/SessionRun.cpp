/*
 * Runs a scripted session of several peers against a game server in this process and records what
 * each peer receives. RunSession parses the whole script into steps; RunSteps then goes frame by
 * frame, sending that frame's steps, waiting for them to arrive, running the server and collecting
 * the replies. SessionServer carries peers over harness connections or loopback sockets. Steps
 * that depend on the world (warp, operate, attack, a square in a level) are resolved in Send under
 * the game's lock, so they see what earlier frames left.
 */
#include "SessionRun.h"

#include "MonsterScript.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "Corbel/Src/QServer/QServer.h"
#include "VqGame/GAME/CCmd.h"
#include "media/VqCMPTileCache.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/Task.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/Client.h"
#include "net/SRC/NetClientMsg.h"
#include "net/SRC/Server.h"
#include "SessionLevels.h"
#include "SrvScript.h"

namespace vqsrv {

const char kSessionUsage[] =
    "  DATADIR session --script F --trace T [--seed S] [--frames N] [--srvthreads N]\n"
    "                  [--transport harness|tcp] [--level-dump D] [--positions P]\n"
    "                  [--monsters M]\n"
    "      peers 1-8 (each connected at its first line) send what the script\n"
    "      says; lines \"at FRAME peer N MESSAGE\", MESSAGE one of\n"
    "        create NAME TYPE CLASS DIFF CHARNAME FLAGS [ARENA]   (0x67)\n"
    "        join GAMEID CLASS VERSION CHARNAME                   (0x68)\n"
    "        enter (0x6B), leave (0x69), ping TICK (0x6D),\n"
    "        upload FILE (0x6C chunks of the file), lost (the connection closes),\n"
    "        hex BYTES (sent as they stand),\n"
    "        walk X Y (0x01), run X Y (0x03), walkto TYPE ID (0x02),\n"
    "        runto TYPE ID (0x04), interact TYPE ID [MODE] (0x13, with MODE\n"
    "        0x16), report X Y (0x5F), runswitch (0x53), walkswitch (0x54),\n"
    "        walk|run|report X Y in LEVEL (the square X Y from the corner of\n"
    "        the level's rectangle in the peer's game, read when the line runs),\n"
    "        warp LEVEL (the server moves the peer's player to the level's\n"
    "        entry, as a waypoint does),\n"
    "        operate CLASS (0x13 for the object of that class nearest to the\n"
    "        peer's player in its act, found when the line runs)\n"
    "      frames 1..N run on the test clock, 40 ms each (N: the last scripted\n"
    "      frame and 150 more); T gets \"FRAME PEER ID HEX\" for every message a\n"
    "      peer receives, cut by the client transport's cutter (the transport's\n"
    "      own switch message aside); --seed: the games' fixed seed; tcp: real\n"
    "      loopback sockets; --level-dump: D/level-L.txt for every level built,\n"
    "      all its rooms activated; --positions: P gets \"player ID level L x X\n"
    "      y Y mode M\" for each peer's player at the end\n";

namespace {

constexpr u32 kFrameMs = 40;
// Time for replies to the last step: 150 frames of 40 ms are 6000 ms on the test clock.
constexpr u32 kExtraFrames = 150;
// The chunk's length travels in one byte, so 255 is the most a message can carry.
constexpr u32 kUploadChunk = 255;
// Real milliseconds, not test clock time: the bound on waiting for the socket transport.
constexpr u32 kWaitMs = 5000;
constexpr u8 kSwitchId = 0xAF;


// A script word whose message is an id byte and two numbers: 16 bits each for a point (5 bytes in
// all), 32 bits each for a unit (9 bytes).
struct MoveWord {
  const char* word;
  u8 id;
  bool unit;  // TYPE ID (else X Y)
};
constexpr MoveWord kMoveWords[] = {{"walk", 0x01, false},   {"run", 0x03, false}, {"walkto", 0x02, true},
                                   {"runto", 0x04, true},   {"report", 0x5F, false}};

// A name field of 16 bytes; false when the name does not fit with its end.
bool PutName(std::vector<u8>& m, size_t at, const std::string& name) {
  // At most 15 characters, because the sixteenth byte must stay zero as the end. Nothing writes
  // that zero here: callers pass a buffer already filled with zeros.
  if (name.size() > 15) return false;
  std::memcpy(m.data() + at, name.data(), name.size());
  return true;
}

}  // namespace

// A peer's end of the connection and what it received.
struct SessionPeer {
  u32 index = 0;
  u32 conn = 0;  // harness: the connection id
  int socket = -1;
  bool open = false;
  bool used = false;  // connected once: never again
  std::string name;   // the character it created or joined with
  std::vector<u8> held;  // harness: bytes not yet a whole message
  std::vector<std::string> lines;
  // The stream keeps this object's address as its context, so a peer must not be copied or moved
  // once made. The server therefore holds each one through a pointer.
  NetClientStream stream{[](void* context, const u8* m, u32 size) {
                           auto* p = static_cast<SessionPeer*>(context);
                           // The switch message is left out only while the stream is not framed
                           // yet; later a message with the same first byte is recorded like the
                           // others.
                           if (!p->stream.Framed() && size && m[0] == kSwitchId) return;
                           p->lines.push_back(ScriptHex(m, size));
                         },
                         this};
};

// Cuts an image into 0x6C messages that each repeat the total size. An image of 600 bytes gives
// chunks of 255, 255 and 90, so messages of 262, 262 and 97 bytes. An empty image gives none.
std::vector<std::vector<u8>> SessionUploadMessages(const std::vector<u8>& image) {
  std::vector<std::vector<u8>> out;
  for (size_t at = 0; at < image.size(); at += kUploadChunk) {
    const size_t n = std::min<size_t>(kUploadChunk, image.size() - at);
    std::vector<u8> msg(7 + n);  // a byte after the chunk, as the size rule has it
    msg[0] = 0x6C;
    msg[1] = static_cast<u8>(n);
    ScriptPut32(msg, 2, static_cast<u32>(image.size()));
    std::memcpy(msg.data() + 6, image.data() + at, n);
    out.push_back(std::move(msg));
  }
  return out;
}

// Finds the player by its character's name and returns with its game locked; the caller must
// unlock it. On null no lock is held, whichever lookup failed, so callers test the returned unit
// and not the game pointer.
Unit* SessionLockPlayer(const std::string& name, KGAMEDATA** game) {
  const u32 id = name.empty() ? 0 : ClientGetIdByName(name.c_str());
  const u32 handle = id ? ClientGetGameHandleById(id) : 0;
  *game = handle ? SrvLockGame(handle) : nullptr;
  if (!*game) return nullptr;
  ClientRecord* client = ClientFindById(*game, id);
  Unit* player = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  if (!player) SrvUnlockGame(*game);
  return player;
}

// Turns one script line into a step, or returns false with the reason. What needs a running game
// is only noted in the step (operate, attack, warp, a level's square) and worked out when Send
// runs it.
bool SessionParseLine(const std::string& line, const std::string& folder, SessionStep* out, std::string* why) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  auto bad = [&](const std::string& reason) {
    *why = reason;
    return false;
  };
  u64 a = 0, b = 0, c = 0, d = 0;
  // At least five words are needed here, so the count of arguments taken from the size further
  // down cannot wrap below zero.
  if (w.size() < 5 || w[0] != "at" || w[2] != "peer") return bad("a line is \"at FRAME peer N MESSAGE\"");
  if (!ScriptNumber(w[1], 10000000, &a) || a == 0) return bad("FRAME is a number from 1");
  if (!ScriptNumber(w[3], kSessionPeers, &b) || b == 0) return bad("peer N is 1 to 8");
  out->frame = static_cast<u32>(a);
  out->peer = static_cast<u32>(b);
  out->lost = false;
  out->squareLevel = -1;
  out->operateClass = -1;
  out->attackNearest = false;
  out->messages.clear();
  const std::string& m = w[4];
  const size_t args = w.size() - 5;
  // Does not check its index. Each branch tests the number of arguments first and relies on
  // short-circuit evaluation.
  auto arg = [&](size_t i) -> const std::string& { return w[5 + i]; };
  if (m == "create") {
    if (args != 6 && args != 7) return bad("create NAME TYPE CLASS DIFF CHARNAME FLAGS [ARENA]");
    std::vector<u8> msg(CCMD_CREATE_SIZE, 0);
    msg[0] = 0x67;
    if (!PutName(msg, 1, arg(0)) || !PutName(msg, 21, arg(4))) return bad("create: names have at most 15 characters");
    if (!ScriptNumber(arg(1), 255, &a) || !ScriptNumber(arg(2), 255, &b) || !ScriptNumber(arg(3), 255, &c) || !ScriptNumber(arg(5), 0xFFFFFFFFu, &d))
      return bad("create: TYPE CLASS DIFF are bytes, FLAGS a 32-bit number");
    msg[17] = static_cast<u8>(a);
    msg[18] = static_cast<u8>(b);
    msg[20] = static_cast<u8>(c);
    ScriptPut32(msg, 39, static_cast<u32>(d));
    // Byte 19 stays zero when ARENA is left out. "create Alpha 1 0 0 Ann 4" puts 1 at byte 17,
    // zeros at 18 and 20, and 4 at 39.
    if (args == 7) {
      if (!ScriptNumber(arg(6), 255, &a)) return bad("create: ARENA is a byte");
      msg[19] = static_cast<u8>(a);
    }
    out->messages.push_back(msg);
    // Send keeps this name with the peer; it is how later steps find the peer's player.
    out->name = arg(4);
  } else if (m == "join") {
    if (args != 4) return bad("join GAMEID CLASS VERSION CHARNAME");
    std::vector<u8> msg(CCMD_JOIN_SIZE, 0);
    msg[0] = 0x68;
    if (!ScriptNumber(arg(0), 0xFFFF, &a) || !ScriptNumber(arg(1), 255, &b) || !ScriptNumber(arg(2), 0xFFFFFFFFu, &c))
      return bad("join: GAMEID is 16 bits, CLASS a byte, VERSION 32 bits");
    if (!PutName(msg, 21, arg(3))) return bad("join: the name has at most 15 characters");
    // Low byte first: game id 0x0102 is sent as 02, then 01.
    msg[5] = static_cast<u8>(a);
    msg[6] = static_cast<u8>(a >> 8);
    msg[7] = static_cast<u8>(b);
    ScriptPut32(msg, 8, static_cast<u32>(c));
    out->messages.push_back(msg);
    out->name = arg(3);
  } else if (m == "enter" || m == "leave" || m == "lost") {
    if (args != 0) return bad(m + " takes nothing");
    if (m == "lost") out->lost = true;
    else out->messages.push_back({static_cast<u8>(m == "enter" ? 0x6B : 0x69)});
  } else if (m == "ping") {
    if (args != 1 || !ScriptNumber(arg(0), 0xFFFFFFFFu, &a)) return bad("ping TICK");
    std::vector<u8> msg(13, 0);
    msg[0] = 0x6D;
    ScriptPut32(msg, 1, static_cast<u32>(a));
    out->messages.push_back(msg);
  } else if (m == "upload") {
    if (args != 1) return bad("upload FILE");
    std::string path = arg(0);
    // A relative path is taken from the given folder, not from the working directory.
    if (!path.empty() && path[0] != '/') path = folder + "/" + path;
    std::ifstream f(path, std::ios::binary);
    std::vector<u8> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The iterators read the file's buffer directly and set no flags on the stream, so this test
    // tells of a failed open. An empty file passes it and is caught by the next one.
    if (!f.good() && !f.eof()) return bad("upload: cannot read " + arg(0));
    if (image.empty()) return bad("upload: " + arg(0) + " is empty or missing");
    out->messages = SessionUploadMessages(image);
  } else if (m == "hex") {
    if (args != 1 || arg(0).size() % 2) return bad("hex BYTES (an even number of hex digits)");
    std::vector<u8> msg;
    for (size_t i = 0; i < arg(0).size(); i += 2) {
      char* end = nullptr;
      const std::string two = arg(0).substr(i, 2);
      const unsigned long v = std::strtoul(two.c_str(), &end, 16);
      // strtoul stops at the first character it cannot use: for "4g" the end pointer rests on the
      // g, so the pair is refused.
      if (*end) return bad("hex: " + two + " is no hex byte");
      msg.push_back(static_cast<u8>(v));
    }
    out->messages.push_back(msg);
  } else if (m == "interact") {
    if ((args != 2 && args != 3) || !ScriptNumber(arg(0), 0xFFFFFFFFu, &a) || !ScriptNumber(arg(1), 0xFFFFFFFFu, &b) ||
        (args == 3 && !ScriptNumber(arg(2), 0xFFFFFFFFu, &c)))
      return bad("interact TYPE ID [MODE] (32-bit numbers)");
    std::vector<u8> msg(args == 3 ? 13 : 9, 0);
    msg[0] = args == 3 ? 0x16 : 0x13;
    ScriptPut32(msg, 1, static_cast<u32>(a));
    ScriptPut32(msg, 5, static_cast<u32>(b));
    if (args == 3) ScriptPut32(msg, 9, static_cast<u32>(c));
    out->messages.push_back(msg);
  } else if (m == "operate") {
    if (args != 1 || !ScriptNumber(arg(0), 0xFFFF, &a)) return bad("operate CLASS (an objects row)");
    // No message yet: the object's id is known only in the running game, so OperateNearest builds
    // it when the step is sent.
    out->operateClass = static_cast<i32>(a);
  } else if (m == "attack") {
    if (args != 1 || arg(0) != "nearest") return bad("attack nearest");
    out->attackNearest = true;
  } else if (m == "runswitch" || m == "walkswitch") {
    if (args != 0) return bad(m + " takes nothing");
    out->messages.push_back({static_cast<u8>(m == "runswitch" ? 0x53 : 0x54)});
  } else if (m == "warp") {
    if (args != 1 || !ScriptNumber(arg(0), 0x7FFFFFFF, &a)) return bad("warp LEVEL");
    out->warpLevel = static_cast<i32>(a);
  } else {
    const MoveWord* mw = nullptr;
    for (const MoveWord& k : kMoveWords)
      if (m == k.word) mw = &k;
    if (!mw) return bad("unknown message \"" + m + "\"");
    const u64 max = mw->unit ? 0xFFFFFFFFu : 0xFFFF;
    // The form with "in" is recognised before its level is read, so arg(3) is touched only when
    // four arguments exist. "walk 10 20 in 1" stores 10 and 20 as offsets, which PlaceSquare later
    // turns into a position.
    const bool in = !mw->unit && args == 4 && arg(2) == "in";
    if (in && (!ScriptNumber(arg(3), 0x7FFFFFFF, &c) || c == 0)) return bad(m + " X Y in LEVEL: LEVEL is a level id");
    if ((args != 2 && !in) || !ScriptNumber(arg(0), max, &a) || !ScriptNumber(arg(1), max, &b))
      return bad(m + (mw->unit ? " TYPE ID (32-bit numbers)" : " X Y [in LEVEL] (16-bit numbers)"));
    if (in) out->squareLevel = static_cast<i32>(c);
    std::vector<u8> msg(mw->unit ? 9 : 5, 0);
    msg[0] = mw->id;
    if (mw->unit) {
      ScriptPut32(msg, 1, static_cast<u32>(a));
      ScriptPut32(msg, 5, static_cast<u32>(b));
    } else {
      ScriptPut16(msg, 1, static_cast<u32>(a));
      ScriptPut16(msg, 3, static_cast<u32>(b));
    }
    out->messages.push_back(msg);
  }
  return true;
}

namespace {

// Polls the condition about once a millisecond until it holds or the limit passes. It measures
// with the steady clock, since the test clock moves only in Frame.
template <typename F>
bool WaitUntil(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The transport's receive for a harness peer: whole messages are queued as
// its cutter queues them; bytes that are no message close the connection.
u32 HarnessReceive(SessionPeer& p, const std::vector<u8>& bytes) {
  // Appended to what earlier calls left over, so a message split over several script lines is
  // still cut as one.
  p.held.insert(p.held.end(), bytes.begin(), bytes.end());
  u32 queued = 0;
  while (!p.held.empty() && p.open) {
    const u32 count = static_cast<u32>(p.held.size());
    const NetSize size = NetClientMessageSize(p.held.data(), count);
    // Too few bytes to know the size, or fewer than the size asks for: they stay held for the next
    // call.
    if (size.kind == NetSizeKind::kOpen || (size.kind == NetSizeKind::kSize && size.size > count)) break;
    // A size of zero has to be refused here, since erasing nothing would keep the loop on the same
    // bytes for good. A message the server will not queue ends the connection in the same way.
    if (size.kind != NetSizeKind::kSize || size.size == 0 ||
        !NetServerInjectMessage(p.held.data(), size.size, p.conn)) {
      p.open = false;
      p.held.clear();
      NetServerCloseClient(p.conn);
      return queued + 1;  // the connection-lost message
    }
    p.held.erase(p.held.begin(), p.held.begin() + size.size);
    ++queued;
  }
  return queued;
}

// Loopback bytes are there once the server's send returned; a short quiet
// spell ends the read.
void ReadSocket(SessionPeer& p) {
  if (p.socket < 0) return;
  for (;;) {
    pollfd f{p.socket, POLLIN, 0};
    // Zero means 20 ms of quiet and a negative value an error; both end the read. Each open socket
    // thus costs at least that much real time per frame.
    if (::poll(&f, 1, 20) <= 0) return;
    u8 buffer[NET_CLIENT_READ_SIZE];
    const ssize_t n = ::recv(p.socket, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      ::close(p.socket);
      // Keeps the destructor from closing the descriptor again, and makes later reads return at
      // once.
      p.socket = -1;
      p.open = false;
      return;
    }
    p.stream.Feed(buffer, static_cast<u32>(n), 0);
  }
}

}  // namespace

// Starts the clocks, then the transport, then the games over a fresh table. Peers are only made
// here; each connects at its first step. The caller must ask Ok before using the server.
SessionServer::SessionServer(bool tcp, u32 threads, u32 peers, bool realClock) : m_tcp(tcp), m_realClock(realClock) {
  if (!realClock) {
    // Both clocks start at the same value and Frame moves them by the same amount, so they never
    // drift apart.
    QSTestClockStart(kStartMs);
    SrvTestClockStart(kStartMs);
  }
  if (tcp) {
    QSSetListenAddress(htonl(INADDR_LOOPBACK));
    NetServerInit(NET_MODE_SOCKETS, 0, 0);
  } else {
    NetServerInit(NET_SERVER_MODE_HARNESS, 1, 0);
  }
  NetServerSetBanning(0);
  // Socket peers all come from the one loopback address, so a limit per address would count them
  // together.
  NetServerSetMaxConnectionsPerAddress(-1);
  m_table = std::make_unique<GameTable>();
  SrvSetGameTable(m_table.get(), m_table.get());
  SrvInit();
  SrvApplyStartSettings(threads, 0);
  for (u32 i = 0; i < peers; ++i) {
    m_peers.push_back(std::make_unique<SessionPeer>());
    m_peers[i]->index = i + 1;
  }
}

// The sockets close first, then workers and games, then the server and its transport, and the
// clocks stop last. The game table is a member, so it is freed only after this body has finished
// with the server.
SessionServer::~SessionServer() {
  for (auto& p : m_peers)
    if (p->socket >= 0) ::close(p->socket);
  StopWorkersAndCloseGames();
  SrvStop();
  SrvClearPendingCloses();
  NetServerStop();
  QSTestClockStop();
  SrvTestClockStop();
}

// With sockets a running server is not enough: port 0 means nothing is listening.
bool SessionServer::Ok() const { return NetServerGet() && (!m_tcp || NetServerGetPort() != 0); }

bool SessionServer::Connect(SessionPeer& p, std::string* why) {
  if (!m_tcp) {
    // Each harness peer gets a loopback address of its own, the base plus its index.
    p.conn = QSHarnessConnect(NetServerGet(), htonl(0x7F000001u + p.index));
    p.open = p.conn != 0;
    if (!p.open) *why = "peer " + std::to_string(p.index) + " was refused";
    return p.open;
  }
  // Counted before connecting. Taken later, the count could already hold this peer, and the wait
  // for a higher one would run into its limit.
  const u32 before = NetServerGetClientCount();
  p.socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(NetServerGetPort());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (p.socket < 0 || ::connect(p.socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    *why = std::string("peer cannot connect: ") + std::strerror(errno);
    return false;
  }
  // Accepted before it speaks, so connection ids follow the peers' order.
  if (!WaitUntil([&] { return NetServerGetClientCount() > before; })) {
    *why = "the server did not accept peer " + std::to_string(p.index);
    return false;
  }
  p.open = true;
  return true;
}

// Delivers one step at once and returns how many messages the server should find queued, which
// WaitArrived uses. 0 means there is nothing to wait for; ~0u means the step was refused, with the
// reason in why.
u32 SessionServer::Send(const SessionStep& s, std::string* why) {
  if (s.peer == 0 || s.peer > m_peers.size()) {
    *why = "no peer " + std::to_string(s.peer);
    return ~0u;
  }
  SessionPeer& p = *m_peers[s.peer - 1];
  if (!p.used) {
    // Set before the attempt, so a peer that was refused or has been lost is not connected again
    // by a later step.
    p.used = true;
    if (!Connect(p, why)) return ~0u;
  }
  if (!p.open) return 0;  // a closed peer says nothing more
  if (!s.name.empty()) p.name = s.name;
  // A warp acts on the game directly and sends nothing, hence the 0 on success. The lock is
  // released on every path that took it.
  if (s.warpLevel >= 0) {
    KGAMEDATA* game = nullptr;
    Unit* player = SessionLockPlayer(p.name, &game);
    if (!player) {
      *why = "warp: peer " + std::to_string(p.index) + " has no player in a game";
      return ~0u;
    }
    if (!DataTablesGetLevelsRecord(s.warpLevel) || s.warpLevel == 0) {
      SrvUnlockGame(game);
      *why = "warp: level " + std::to_string(s.warpLevel) + " is no level of the tables";
      return ~0u;
    }
    LevelWarpPlayer(game, player, s.warpLevel, 0);
    SrvUnlockGame(game);
    return 0;
  }
  if (s.operateClass >= 0 || s.attackNearest) {
    std::vector<u8> msg;
    if (s.attackNearest ? !AttackNearest(p, &msg, why) : !OperateNearest(p, s.operateClass, &msg, why)) return ~0u;
    return m_tcp ? (::send(p.socket, msg.data(), msg.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(msg.size()) ? 1 : 0)
                 : HarnessReceive(p, msg);
  }
  if (s.lost) {
    p.open = false;
    // Only the sending side is shut, so ReadSocket can still take what the server sends until it
    // closes its own end.
    if (m_tcp) ::shutdown(p.socket, SHUT_WR);
    else NetServerCloseClient(p.conn);
    return 1;
  }
  std::vector<std::vector<u8>> placed;
  if (s.squareLevel > 0 && !PlaceSquare(p, s, &placed, why)) return ~0u;
  u32 n = 0;
  // Moves given as squares are sent from the converted copies; the step itself keeps its offsets.
  for (const auto& m : s.squareLevel > 0 ? placed : s.messages) {
    if (!m_tcp) {
      n += HarnessReceive(p, m);
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
    // would end the process. A short or failed send stops the step, and only whole messages are
    // counted.
    if (::send(p.socket, m.data(), m.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(m.size())) break;
    ++n;
  }
  return n;
}

namespace {

// The id of the unit nearest to the player among the act's units that `take`
// accepts; 0 when there is none.
template <typename F>
u32 NearestInAct(Unit* player, F take) {
  // A player without a room gives no act to search, so the result is 0. The player itself stands
  // in these lists too; the callers' tests leave it out by its type.
  GameRoom* room = UnitGetRoom(player);
  Unit* best = nullptr;
  i64 bestDistance = 0;
  for (GameRoom* r = room ? ActGetFirstRoom(room->ptOwnerAct) : nullptr; r; r = r->ptNextInAct)
    for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext) {
      if (!take(r, u)) continue;
      // The larger of the two axis distances counts: from (100, 100) a unit at (103, 110) is 10
      // away, one at (108, 108) only 8. The 64-bit type keeps the subtraction from overflowing.
      const i64 d = std::max(std::abs(static_cast<i64>(UnitGetX(u)) - UnitGetX(player)),
                             std::abs(static_cast<i64>(UnitGetY(u)) - UnitGetY(player)));
      // The strict comparison keeps the first unit found when two are equally near.
      if (!best || d < bestDistance) best = u, bestDistance = d;
    }
  return best ? best->dwUnitId : 0;
}

// The client's click on a unit: id, the unit's type, its id.
std::vector<u8> UnitMessage(u8 id, u32 type, u32 unit) {
  std::vector<u8> m(NetCMsgDD::kSize, 0);
  m[0] = id;
  ScriptPut32(m, NetCMsgDD::kA, type);
  ScriptPut32(m, NetCMsgDD::kB, unit);
  return m;
}

constexpr u8 kLeftSkillAtUnit = 0x06;
constexpr u8 kInteract = 0x13;

}  // namespace

// Finds the object under the game's lock but keeps only its id, so nothing points into the game
// after the unlock. The message then goes the same way as a scripted one.
bool SessionServer::OperateNearest(const SessionPeer& p, i32 objectClass, std::vector<u8>* out, std::string* why) {
  KGAMEDATA* game = nullptr;
  Unit* player = SessionLockPlayer(p.name, &game);
  if (!player) {
    *why = "operate: peer " + std::to_string(p.index) + " has no player in a game";
    return false;
  }
  const u32 id = NearestInAct(player, [&](GameRoom*, Unit* u) {
    return u->eType == UNIT_OBJECT && u->dwClassId == objectClass;
  });
  SrvUnlockGame(game);
  if (!id) {
    *why = "operate: no object of class " + std::to_string(objectClass) + " in peer " + std::to_string(p.index) +
           "'s act";
    return false;
  }
  *out = UnitMessage(kInteract, UNIT_OBJECT, id);
  return true;
}

bool SessionServer::AttackNearest(const SessionPeer& p, std::vector<u8>* out, std::string* why) {
  KGAMEDATA* game = nullptr;
  Unit* player = SessionLockPlayer(p.name, &game);
  if (!player) {
    *why = "attack: peer " + std::to_string(p.index) + " has no player in a game";
    return false;
  }
  GameRoom* room = UnitGetRoom(player);
  // Hostile monsters elsewhere in the act do not count, however near: a target must share the
  // player's level.
  const i32 level = room ? DungeonGetLevelId(room) : -1;
  const u32 id = NearestInAct(player, [&](GameRoom* r, Unit* u) {
    return u->eType == UNIT_MONSTER && DungeonGetLevelId(r) == level && !SUnitIsDead(u) &&
           SUnitsAreHostile(game, player, u);
  });
  SrvUnlockGame(game);
  if (!id) {
    *why = "attack: no hostile monster in peer " + std::to_string(p.index) + "'s level " + std::to_string(level);
    return false;
  }
  *out = UnitMessage(kLeftSkillAtUnit, UNIT_MONSTER, id);
  return true;
}

// Adds the corner of the level's rectangle to each message's two offsets. If the corner converts
// to x 5000, an offset of 10 is sent as 5010. Each message must have at least five bytes, which
// holds because the parser sets a square level only for the point moves.
bool SessionServer::PlaceSquare(const SessionPeer& p, const SessionStep& s, std::vector<std::vector<u8>>* out,
                                std::string* why) {
  const std::string where = "peer " + std::to_string(p.index) + ": level " + std::to_string(s.squareLevel);
  KGAMEDATA* game = nullptr;
  Unit* player = SessionLockPlayer(p.name, &game);
  if (!player) {
    *why = where + ": the peer has no player in a game";
    return false;
  }
  const i32 actNo = DungeonGetActFromLevelId(s.squareLevel);
  // The act number indexes the game's acts just below, so it is checked against both ends first.
  const bool known = DataTablesGetLevelsRecord(s.squareLevel) && actNo >= 0 && actNo < static_cast<i32>(GAME_ACTS);
  WorldAct* act = known ? game->apActs[actNo] : nullptr;
  const DrlgLevel* level = act ? DrlgFindLevel(ActGetDrlg(act), s.squareLevel) : nullptr;
  i32 x = level ? level->nTileX : 0, y = level ? level->nTileY : 0;
  const bool placed = level && level->nTileWidth > 0;
  // The corner has been copied by now; the level pointer must not be followed after this.
  SrvUnlockGame(game);
  if (!placed) {
    *why = where + " is not placed in the peer's game";
    return false;
  }
  DungeonTileToGameCoords(&x, &y);
  for (std::vector<u8> m : s.messages) {
    const i32 sx = x + (m[1] | m[2] << 8), sy = y + (m[3] | m[4] << 8);
    // The message has 16 bits for each axis, so a sum outside them is refused rather than cut.
    if (sx < 0 || sy < 0 || sx > 0xFFFF || sy > 0xFFFF) {
      *why = where + ": the square lies outside 16 bits";
      return false;
    }
    ScriptPut16(m, 1, static_cast<u32>(sx));
    ScriptPut16(m, 3, static_cast<u32>(sy));
    out->push_back(std::move(m));
  }
  return true;
}

// Gives the harness connection id of a peer, connecting it if it has not been used yet. 0 stands
// for sockets, an unknown peer, a refused connection or a closed one.
u32 SessionServer::Connection(u32 peer, std::string* why) {
  if (m_tcp || peer == 0 || peer > m_peers.size()) return 0;
  SessionPeer& p = *m_peers[peer - 1];
  if (!p.used) {
    p.used = true;
    if (!Connect(p, why)) return 0;
  }
  return p.open ? p.conn : 0;
}

void SessionServer::WaitArrived(u32 expected) {
  // Harness messages are queued by the time Send returns, so only sockets wait. The result is not
  // looked at: after the limit the frame runs with what has arrived.
  if (m_tcp && expected)
    WaitUntil([&] { return QSCountAllMessages(NetServerGet()) >= static_cast<i32>(expected); });
}

namespace {
// Counts the calling thread alone, so neither sleep nor the work of other threads is part of the
// server's time.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
}  // namespace

// Runs one server step: messages are taken in first, then the test clock moves, then the games are
// updated and their replies flushed. With the real clock there is no advance and no waiting for
// workers.
void SessionServer::Frame() {
  double t = ThreadCpuSeconds();
  SrvPumpNetMessages();
  if (m_realClock) {
    SrvUpdateAllGames(1);
    SrvFlushAndCloseGames(0, 0);
    m_serverCpu += ThreadCpuSeconds() - t;
    return;
  }
  // The sum is taken before waiting and the timer restarted after it, which leaves the wait out of
  // the measured time.
  m_serverCpu += ThreadCpuSeconds() - t;
  QSTestClockAdvance(kFrameMs);
  SrvTestClockAdvance(kFrameMs);
  TaskWaitIdle();
  // Every step ends with a flush, as a worker's turn does, so replies leave
  // in the same frame with or without workers.
  t = ThreadCpuSeconds();
  SrvUpdateAllGames(1);
  SrvFlushAndCloseGames(1, 0);
  m_serverCpu += ThreadCpuSeconds() - t;
  // Collect comes next, so workers must have finished with this frame's replies.
  TaskWaitIdle();
}

void SessionServer::Collect(u32 frame, std::string* trace) {
  for (auto& pp : m_peers) {
    SessionPeer& p = *pp;
    if (m_tcp) {
      ReadSocket(p);
    } else if (p.conn) {
      std::vector<u8> bytes;
      if (QSHarnessTakeSent(NetServerGet(), p.conn, &bytes) && !bytes.empty())
        p.stream.Feed(bytes.data(), static_cast<u32>(bytes.size()), 0);
    }
    // The first two hex digits are repeated as the message's id: in frame 3, peer 2 receiving 0102
    // gives "3 2 01 0102".
    if (trace)
      for (const std::string& l : p.lines)
        *trace += std::to_string(frame) + " " + std::to_string(p.index) + " " + l.substr(0, 2) + " " + l + "\n";
    p.lines.clear();
  }
}

// Peers without a player in a game are left out; a player without a room is listed with level -1.
std::string SessionServer::Positions() const {
  std::string out;
  for (const auto& p : m_peers) {
    KGAMEDATA* game = nullptr;
    Unit* player = p->name.empty() ? nullptr : SessionLockPlayer(p->name, &game);
    if (!player) continue;
    GameRoom* room = UnitGetRoom(player);
    out += "player " + std::to_string(UnitGetId(player)) + " level " +
           std::to_string(room ? DungeonGetLevelId(room) : -1) + " x " + std::to_string(UnitGetX(player)) + " y " +
           std::to_string(UnitGetY(player)) + " mode " + std::to_string(player->dwMode) + "\n";
    SrvUnlockGame(game);
  }
  return out;
}

// True when no peer's stream has dropped its connection or still holds part of a frame or record.
bool SessionServer::StreamsWhole() const {
  for (const auto& p : m_peers)
    if (p->stream.Drop() != NetClientDrop::kNone || p->stream.HeldFrameBytes() || p->stream.HeldRecordBytes())
      return false;
  return true;
}

namespace {
// "game N" and the monsters lines of each game.
bool WriteMonsters(const std::string& path, std::string* why) {
  // Gathered under each game's lock and written afterwards, so no game stays locked during file
  // work.
  std::string text;
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = SrvPeekGameSlot(id);
    if (!slot || slot == GAME_ID_RESERVED) continue;
    KGAMEDATA* game = SrvLockGame(slot);
    if (!game) continue;
    text += "game " + std::to_string(id) + "\n";
    for (const std::string& l : MonsterListLines(game)) text += l + "\n";
    SrvUnlockGame(game);
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) return *why = "cannot write " + path, false;
  return true;
}

// Returns 0, or 1 with the reason. The server lives until the return, so the dumps that read its
// games must be made in here.
int RunSteps(const SessionOptions& o, const std::vector<SessionStep>& steps, u32 frames, std::string* why) {
  SessionServer host(o.tcp, o.srvThreads);
  if (!host.Ok()) {
    *why = "the server's transport did not start";
    return 1;
  }
  std::string trace;
  for (u32 frame = 1; frame <= frames; ++frame) {
    u32 expected = 0;
    for (const SessionStep& s : steps) {
      // All steps are scanned for every frame, so the script need not be sorted; steps of one
      // frame go out in script order. A step past the last frame is never sent.
      if (s.frame != frame) continue;
      const u32 n = host.Send(s, why);
      // A refused step ends the run at once, and no trace is written.
      if (n == ~0u) return 1;
      expected += n;
    }
    host.WaitArrived(expected);
    host.Frame();
    host.Collect(frame, &trace);
  }
  // The dump activates rooms, so the positions and monsters written after it describe the games as
  // it left them.
  if (!o.levelDump.empty() && !SessionDumpLevels(o.levelDump, why)) return 1;
  if (!o.positions.empty()) {
    std::ofstream pos(o.positions, std::ios::binary);
    pos << host.Positions();
    pos.close();
    if (!pos) {
      *why = "cannot write " + o.positions;
      return 1;
    }
  }
  if (!o.monsters.empty() && !WriteMonsters(o.monsters, why)) return 1;
  std::ofstream out(o.trace, std::ios::binary);
  out << trace;
  out.close();
  if (!out) {
    *why = "cannot write " + o.trace;
    return 1;
  }
  return 0;
}
}  // namespace

int RunSession(const SessionOptions& o, const std::string& folder, std::string* why) {
  std::ifstream in(o.script);
  if (!in) {
    *why = "cannot read " + o.script;
    return 1;
  }
  std::vector<SessionStep> steps;
  std::string line;
  u32 last = 0;
  // Counts blank and comment lines too, so an error names the line as an editor shows it.
  for (u32 n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    SessionStep s;
    std::string reason;
    // The whole script is parsed, uploads read included, before any server starts.
    if (!SessionParseLine(line, folder, &s, &reason)) {
      *why = o.script + ": line " + std::to_string(n) + ": " + reason;
      return 1;
    }
    last = std::max(last, s.frame);
    steps.push_back(std::move(s));
  }
  // Without a frame count, a last step at frame 40 gives 190 frames.
  const u32 frames = o.frames ? o.frames : last + kExtraFrames;
  // Set before the server exists and taken back after it is gone, so no later session inherits the
  // seed.
  SrvSetFixedSeed(o.seed);
  const int rc = RunSteps(o, steps, frames, why);
  SrvSetFixedSeed(-1);
  // The acts' tile files stay cached after their games.
  VqCMPTileProjectFreeAll();
  return rc;
}

}  // namespace vqsrv
