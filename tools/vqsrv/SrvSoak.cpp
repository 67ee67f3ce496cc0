// The soak: random commands on a GamesSession, each answer compared with a
// plain model of the tables (games and their ids, client lists in order,
// queued block sizes, uploads, pings, peers and the unbound sweep).
#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "SrvScript.h"
#include "Tessel/KStr.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"

namespace vqsrv {

namespace {

// The model carries its own copies of these limits, so a change on the server's side shows up as
// mismatches until they are changed here too.
constexpr u32 kBlock = 512;
constexpr u32 kMaxBlocks = 512;
// Bytes that one ping adds to the connection's queue.
constexpr u32 kPong = 33;
// How long an open connection may go without a client record before a sweep closes it.
constexpr u32 kUnboundMs = 30000;
// The bits of the create flags that the model keeps for a game.
constexpr u32 kArenaMask = 0x3179C7;

// Changes ASCII letters only. The model compares names through it, so "G7" and "g7" are the same
// name.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Low byte first, the order in which the expected messages hold their numbers: 18 gives
// "12000000".
std::string Hex32(u32 v) {
  char b[9];
  std::snprintf(b, sizeof(b), "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  return b;
}
std::string Hex16(u32 v) {
  char b[5];
  std::snprintf(b, sizeof(b), "%02x%02x", v & 0xFF, (v >> 8) & 0xFF);
  return b;
}

// The model of one connection and of the client record on it while rec is set. An entry stays in
// the map after the connection closes, because the record can outlive the connection and later
// commands may still name it.
struct MConn {
  u32 id = 0;
  bool open = true;
  // Clock at connect, from which the unbound wait runs until a sweep has noted the connection.
  u32 accept = 0;
  bool rec = false;
  u16 game = 0;
  std::string name;
  // Bytes used in each queued block, oldest first.
  std::vector<u32> blocks;
  bool dropped = false;
  // image says an upload has begun, done that it has reached its total.
  bool image = false, done = false;
  u32 held = 0, total = 0;
  u32 pings = 0;
  // The last 16 samples; ping number n, counted from 0, goes to slot n & 15.
  u32 ring[16] = {};
  u64 avg = 0;
  // What the last sweep noted: that it saw the connection, whether a record was on it, and the
  // time its wait counts from.
  bool swept = false, sweptBound = false;
  u32 since = 0;
  // Messages the peer should have received and that no "sent" has read yet, as hex.
  std::vector<std::string> pending;
};

struct MGame {
  std::string name;  // as kept (15 characters at most)
  u32 flags = 0;
  u8 type = 0;
  std::vector<u32> clients;  // newest first
};

// Each Op draws one command, runs it on the session, works out the expected answer from the model
// and compares the two. A shared stream puts its tag into its names and keeps to its own
// connections and games, since its model knows nothing of the other streams. The session and the
// chooser are held by reference and must outlive it.
class Stream {
 public:
  Stream(GamesSession& session, Chooser& chooser, bool shared, u32 tag, bool keepLog)
      : m_s(session), m_c(chooser), m_shared(shared), m_tag(tag), m_keepLog(keepLog) {}

  void Op();
  SoakResult result;

 private:
  u32 R(u32 n) { return m_c.Next(n); }
  std::vector<std::string> Do(const std::string& line);
  void Expect(const std::string& line, const std::vector<std::string>& got, const std::vector<std::string>& want);
  std::string GameName();
  std::string ClientName();
  u32 PickConn();
  // The first open connection, which gets extra appends and is spared most leaves and closes so
  // that its queue can grow long. With none open it is an id outside the model.
  u32 Favoured() const { return m_open.empty() ? 900000 : m_open[0]; }
  u16 PickGame();
  std::string BlocksLine(const MConn& c) const;
  void Append(MConn& c, u32 length);
  void Close(MConn& c);
  void DropRecord(MConn& c);
  bool NameTaken(const std::string& kept) const;

  GamesSession& m_s;
  Chooser& m_c;
  bool m_shared;
  u32 m_tag;
  bool m_keepLog;
  std::map<u32, MConn> m_conns;
  // In no fixed order, as Close fills a gap with the last entry.
  std::vector<u32> m_open;  // ids of the open connections
  std::map<u16, MGame> m_games;
  // The id the next create tries first; used when the stream has the session to itself.
  u16 m_cursor = 1;
  u32 m_lastConn = 0;
  u32 m_now = kStartMs;
};

// A line that Run rejects comes back as an "error" line. No expected answer starts that way, so a
// badly built command counts as a mismatch.
std::vector<std::string> Stream::Do(const std::string& line) {
  std::vector<std::string> out;
  std::string why;
  if (!m_s.Run(line, &out, &why)) out = {"error " + why};
  return out;
}

void Stream::Expect(const std::string& line, const std::vector<std::string>& got,
                    const std::vector<std::string>& want) {
  // Each Op gets here exactly once, which is what lets the loops that count operations end.
  ++result.ops;
  if (m_keepLog) {
    result.log += "> " + line + "\n";
    for (const std::string& g : got) result.log += g + "\n";
  }
  if (got == want) return;
  // The text of the first mismatch alone is kept, with the first line of each side, since later
  // ones may just follow from a model that has gone astray.
  if (!result.mismatches) {
    result.firstMismatch = line + " -> " + (got.empty() ? "(nothing)" : got[0]) + " (model: " +
                           (want.empty() ? "(nothing)" : want[0]) + ")";
  }
  ++result.mismatches;
}

// Few base names and random capitals make clashes likely. The long ending tests the cut:
// "g7-longer-than-fifteen" is kept as "g7-longer-than-".
std::string Stream::GameName() {
  std::string base = (m_shared ? "t" + std::to_string(m_tag) : std::string()) + "g" + std::to_string(R(30));
  if (R(10) == 0) base += "-longer-than-fifteen";
  for (char& ch : base)
    if (ch >= 'a' && ch <= 'z' && R(4) == 0) ch = static_cast<char>(ch - 32);
  return base;
}

// Drawn from fifty names, so that joins meet a name already held, often in other capitals.
std::string Stream::ClientName() {
  std::string base = (m_shared ? "t" + std::to_string(m_tag) : std::string()) + "p" + std::to_string(R(50));
  for (char& ch : base)
    if (ch >= 'a' && ch <= 'z' && R(3) == 0) ch = static_cast<char>(ch - 32);
  return base;
}

u32 Stream::PickConn() {
  // One pick in forty is an id the model doesn't hold, to draw refusals.
  if (m_conns.empty() || R(40) == 0) return 900000 + R(10);
  // Mostly an open one; now and then any, closed ones among them.
  if (!m_open.empty() && R(8) != 0) return m_open[R(static_cast<u32>(m_open.size()))];
  // Takes the next known id above a random number and wraps to the first. With ids 1, 2 and 5, a
  // draw of 3 gives 5 and a draw of 5 gives 1.
  auto it = m_conns.upper_bound(R(m_conns.rbegin()->first + 1));
  return it == m_conns.end() ? m_conns.begin()->first : it->first;
}

u16 Stream::PickGame() {
  // A low id could be another stream's game, and closing that would break the other model, so a
  // shared stream takes its odd ids from 2000 up.
  if (m_games.empty() || R(20) == 0) return static_cast<u16>(m_shared ? 2000 + R(10) : 1 + R(1030));
  auto it = m_games.begin();
  std::advance(it, R(static_cast<u32>(m_games.size())));
  return it->first;
}

std::string Stream::BlocksLine(const MConn& c) const {
  if (c.dropped) return "dropped";
  std::string s = "blocks";
  for (u32 u : c.blocks) s += " " + std::to_string(u);
  return s;
}

// Closes the peer but leaves the client record, which stays until a leave or the close of its
// game. Messages not yet read are lost with the connection.
void Stream::Close(MConn& c) {
  auto it = std::find(m_open.begin(), m_open.end(), c.id);
  if (it != m_open.end()) {
    *it = m_open.back();
    m_open.pop_back();
  }
  c.open = false;
  c.pending.clear();
  c.swept = false;
}

// A message isn't split between blocks. After a block of 400, a message of 112 fills it to 512,
// while one of 113 opens a second block. On an empty queue even a length of 0 opens a block.
void Stream::Append(MConn& c, u32 length) {
  if (c.dropped) return;
  if (c.blocks.empty() || c.blocks.back() + length > kBlock) {
    // The message that would need one block too many isn't stored. It marks the queue dropped and
    // closes the connection, and later appends change nothing.
    if (c.blocks.size() >= kMaxBlocks) {
      c.dropped = true;
      Close(c);
      return;
    }
    c.blocks.push_back(length);
  } else {
    c.blocks.back() += length;
  }
}

// Resets the record's fields and carries over those that belong to the connection: its state,
// sweep notes and unread messages. The game's client list isn't touched, so the caller has to keep
// it in step.
void Stream::DropRecord(MConn& c) {
  const bool open = c.open;
  const u32 id = c.id;
  const u32 accept = c.accept;
  const bool swept = c.swept, sweptBound = c.sweptBound;
  const u32 since = c.since;
  std::vector<std::string> pending = std::move(c.pending);
  c = MConn{};
  c.id = id;
  c.open = open;
  c.accept = accept;
  c.swept = swept;
  c.sweptBound = sweptBound;
  c.since = since;
  c.pending = std::move(pending);
}

// Expects the name already cut to 15 characters, the form in which the games hold theirs.
bool Stream::NameTaken(const std::string& kept) const {
  for (const auto& [id, g] : m_games)
    if (Lower(g.name) == Lower(kept)) return true;
  return false;
}

// One draw of 0 to 99 selects the command by range. The real command runs first and the model
// follows, so both see the same state before it. In a shared stream the ranges for tick and sweep
// fall through to the peer command.
void Stream::Op() {
  u32 pick = R(100);
  if (pick < 8 && m_open.size() >= 48) pick = 95;  // enough peers: read one instead
  if (pick < 8) {  // connect
    const std::vector<std::string> got = Do("connect");
    u32 id = 0;
    if (m_shared) {
      // With other threads connecting, the id can't be foretold. One that is new to this stream is
      // accepted, and the answer is compared with itself just to count the operation.
      if (got.size() == 1 && std::sscanf(got[0].c_str(), "conn %u", &id) == 1 && !m_conns.count(id)) {
        Expect("connect", got, got);
      } else {
        Expect("connect", got, {"conn (new)"});
        return;
      }
    } else {
      id = ++m_lastConn;
      Expect("connect", got, {"conn " + std::to_string(id)});
    }
    MConn& c = m_conns[id];
    c.id = id;
    c.accept = m_now;
    // The model expects this message first on each new connection.
    c.pending.push_back("af01");
    m_open.push_back(id);
    return;
  }
  if (pick < 15) {  // create
    const std::string name = GameName();
    u32 flags = 0;
    u8 type = 0;
    std::string line = "create " + name;
    if (R(3) == 0) {
      static const u32 kFlags[] = {0x100, 0x6, 0x300006, 0xFFFFFFFF, 0x104};
      flags = kFlags[R(5)];
      type = static_cast<u8>(R(4));
      line += " arena " + std::to_string(flags) + " " + std::to_string(type);
    }
    const std::vector<std::string> got = Do(line);
    const std::string kept = name.substr(0, 15);
    // The name is judged before the ids, so a create that fails on both counts expects "refused
    // name".
    if (NameTaken(kept)) return Expect(line, got, {"refused name"});
    u16 id = 0;
    if (m_shared) {
      unsigned v = 0;
      if (got.size() != 1 || std::sscanf(got[0].c_str(), "game %u", &v) != 1 || v == 0 || v > GAME_MAX_ID ||
          m_games.count(static_cast<u16>(v)))
        return Expect(line, got, {"game (new)"});
      id = static_cast<u16>(v);
      Expect(line, got, got);
    } else {
      // Looks for a free id from the cursor on, at most once round. The cursor moves past each id
      // tried: with the cursor at 5 and 5 in use, the game gets 6 and the cursor stops at 7. A
      // closed game's id is therefore not handed out again at once.
      const u16 first = m_cursor;
      u16 candidate = first;
      for (;;) {
        m_cursor = static_cast<u16>(m_cursor >= GAME_MAX_ID ? 1 : m_cursor + 1);
        if (!m_games.count(candidate)) {
          id = candidate;
          break;
        }
        candidate = m_cursor;
        if (candidate == first) break;
      }
      if (!id) return Expect(line, got, {"refused ids"});
      Expect(line, got, {"game " + std::to_string(id)});
    }
    MGame& g = m_games[id];
    g.name = kept;
    g.flags = flags & kArenaMask;
    g.type = type;
    return;
  }
  if (pick < 30) {  // join
    const u16 id = PickGame();
    const u32 conn = PickConn();
    const std::string name = ClientName();
    u32 cls = 0;
    std::string line = "join " + std::to_string(id) + " " + std::to_string(conn) + " " + name;
    if (R(4) == 0) {
      cls = R(8);
      line += " class " + std::to_string(cls);
    }
    const std::vector<std::string> got = Do(line);
    auto ci = m_conns.find(conn);
    // Records on closed connections count as well, since they still hold their names.
    bool nameHeld = false;
    for (const auto& [cid, c] : m_conns)
      if (c.rec && Lower(c.name) == Lower(name)) nameHeld = true;
    auto gi = m_games.find(id);
    bool ok = ci != m_conns.end() && ci->second.open && !ci->second.rec && !nameHeld && gi != m_games.end() &&
              gi->second.clients.size() < GAME_MAX_CLIENTS;
    // With this flag set, the class must also have a character template for the game's type.
    if (ok && (gi->second.flags & 0x100))
      ok = DataTablesCharTemplateExists(static_cast<i32>(cls), gi->second.type);
    Expect(line, got, {ok ? "ok" : "refused"});
    if (!ok) return;
    MConn& c = ci->second;
    DropRecord(c);
    c.rec = true;
    c.game = id;
    c.name = name;
    gi->second.clients.insert(gi->second.clients.begin(), conn);
    return;
  }
  if (pick < 34) {  // leave
    u32 conn = PickConn();
    // Draws again 19 times in 20 when the favoured connection comes up, so that its queue has time
    // to reach the cap.
    if (conn == Favoured() && R(20) != 0) conn = PickConn();
    const std::string line = "leave " + std::to_string(conn);
    const std::vector<std::string> got = Do(line);
    auto ci = m_conns.find(conn);
    const bool ok = ci != m_conns.end() && ci->second.rec;
    Expect(line, got, {ok ? "ok" : "refused"});
    if (!ok) return;
    // Found before DropRecord, which clears the game number that leads to the list.
    auto& list = m_games[ci->second.game].clients;
    list.erase(std::find(list.begin(), list.end(), conn));
    DropRecord(ci->second);
    return;
  }
  if (pick < 37) {  // close
    u16 id = PickGame();
    auto fi = m_conns.find(Favoured());
    if (fi != m_conns.end() && fi->second.rec && fi->second.game == id && R(20) != 0) id = PickGame();
    const std::string line = "close " + std::to_string(id);
    const std::vector<std::string> got = Do(line);
    auto gi = m_games.find(id);
    Expect(line, got, {gi != m_games.end() ? "ok" : "refused"});
    if (gi == m_games.end()) return;
    // Closing a game removes its clients' records but leaves their connections as they were.
    for (u32 conn : gi->second.clients) DropRecord(m_conns[conn]);
    m_games.erase(gi);
    return;
  }
  if (pick < 57) {  // append and blocks
    // A quarter goes to one connection in big messages, so that its queue
    // reaches the cap now and then.
    const bool heavy = R(4) == 0;
    const u32 conn = heavy ? Favoured() : PickConn();
    const bool append = R(6) != 0;
    u32 length = R(40) + 1;
    // Two messages of 400 bytes or more can't share a block, so these use up the block count
    // quickly. The next line adds the edge lengths 0 and a full block.
    if (heavy || R(8) == 0) length = 400 + R(113);
    if (R(50) == 0) length = R(2) ? 0 : kBlock;
    const std::string line =
        append ? "append " + std::to_string(conn) + " " + std::to_string(length) : "blocks " + std::to_string(conn);
    const std::vector<std::string> got = Do(line);
    auto ci = m_conns.find(conn);
    // The record decides here and not the connection: a closed peer with a record can still be
    // appended to.
    if (ci == m_conns.end() || !ci->second.rec) return Expect(line, got, {"refused"});
    if (append) Append(ci->second, length);
    return Expect(line, got, {BlocksLine(ci->second)});
  }
  if (pick < 69) {  // hostile and honest uploads
    const u32 conn = PickConn();
    auto ci = m_conns.find(conn);
    u32 total;
    switch (R(6)) {
      case 0: total = 0; break;
      // Gives 8191, 8192 or 8193, on both sides of the limit tested below.
      case 1: total = 8191 + R(3); break;
      case 2: total = R(0xFFFFFFFFu); break;
      default:
        total = (ci != m_conns.end() && ci->second.image && R(4)) ? ci->second.total : 1 + R(600);
    }
    u32 length = R(256);
    if (ci != m_conns.end() && ci->second.image && R(2) && total == ci->second.total && total > ci->second.held)
      length = std::min<u32>(255, total - ci->second.held - (R(3) == 0 ? 0 : R(total - ci->second.held)));
    const std::string line = "upload " + std::to_string(conn) + " " + std::to_string(total) + " " + std::to_string(length);
    const std::vector<std::string> got = Do(line);
    if (ci == m_conns.end() || !ci->second.rec) return Expect(line, got, {"refused"});
    MConn& c = ci->second;
    const bool first = !c.image;
    // Refused are a chunk after the upload is complete, a total of 0 or from 8192 up, a total that
    // differs from the first chunk's, and a chunk longer than the rest. With 510 of 600 held, 90
    // completes the image and 91 is refused.
    if (c.done || total == 0 || total >= 8192 || (!first && total != c.total) ||
        length > total - (first ? 0 : c.held)) {
      // A refusal throws away an unfinished upload, so the next chunk starts a new one. A finished
      // image is kept.
      if (c.image && !c.done) {
        c.image = false;
        c.held = 0;
        c.total = 0;
      }
      return Expect(line, got, {"refused"});
    }
    // A first chunk of length 0 still begins the upload and answers "partial 0".
    if (first) {
      c.image = true;
      c.held = 0;
      c.total = total;
    }
    c.held += length;
    if (c.held == total) {
      c.done = true;
      return Expect(line, got, {"complete"});
    }
    return Expect(line, got, {"partial " + std::to_string(c.held)});
  }
  if (pick < 75) {  // ping
    const u32 conn = PickConn();
    const u32 tick = R(10) == 0 ? R(0xFFFFFFFFu) : m_now - R(500);
    const u32 extra = R(100);
    const std::string line = "ping " + std::to_string(conn) + " " + std::to_string(tick) + " " + std::to_string(extra);
    const std::vector<std::string> got = Do(line);
    auto ci = m_conns.find(conn);
    if (ci == m_conns.end() || !ci->second.rec) return Expect(line, got, {"refused"});
    MConn& c = ci->second;
    // Unsigned, so a tick later than the clock wraps to a large sample. At clock 1000000, tick
    // 999800 with extra 50 gives 150.
    const u32 sample = m_now - tick - extra;
    if (c.open) {
      c.ring[c.pings & 15] = sample;
      ++c.pings;
      // The mean covers the samples held, 16 at most, and drops the remainder.
      const u32 n = std::min<u32>(c.pings, 16);
      u64 sum = 0;
      for (u32 i = 0; i < n; ++i) sum += c.ring[i];
      c.avg = sum / n;
    } else {
      // A closed connection has lost its binding: the count before the game.
      if (c.pings < 10) c.avg = (c.avg * c.pings + sample) / (c.pings + 1);
      ++c.pings;
    }
    // The ping's reply is queued like other messages, so it can be the one that overflows the
    // queue and closes the connection.
    Append(c, kPong);
    return Expect(line, got, {"ping " + std::to_string(c.pings) + " avg " + std::to_string(c.avg)});
  }
  if (pick < 79 && !m_shared) {  // tick
    // One tick in eight is 29998 to 30000 ms, right at the sweep's limit.
    const u32 ms = R(8) == 0 ? 30000 - R(3) : R(3000);
    const std::string line = "tick " + std::to_string(ms);
    const std::vector<std::string> got = Do(line);
    m_now += ms;
    return Expect(line, got, {"now " + std::to_string(m_now)});
  }
  if (pick < 81 && !m_shared) {  // sweep
    const std::vector<std::string> got = Do("sweep");
    u32 closed = 0;
    for (auto& [id, c] : m_conns) {
      if (!c.open) continue;
      // Before a sweep has noted the connection, its wait runs from the connect.
      u32 since = c.swept ? c.since : c.accept;
      bool bound = c.swept && c.sweptBound;
      if (c.rec) {
        c.swept = true;
        c.sweptBound = true;
        c.since = m_now;
        continue;
      }
      // A connection that had a record at the last sweep and has none now starts its wait at this
      // sweep, not when the record went. If this sweep is at 20000, it can be closed from 50000
      // on.
      if (bound) {
        since = m_now;
        bound = false;
      }
      if (m_now - since >= kUnboundMs) {
        // Close alters m_open but not m_conns, so the loop over m_conns goes on undisturbed.
        Close(c);
        ++closed;
        continue;
      }
      c.swept = true;
      c.sweptBound = bound;
      c.since = since;
    }
    return Expect("sweep", got, {"closed " + std::to_string(closed)});
  }
  if (pick < 85) {  // peer
    const u32 conn = PickConn();
    const std::string line = "peer " + std::to_string(conn);
    auto ci = m_conns.find(conn);
    return Expect(line, Do(line), {ci != m_conns.end() && ci->second.open ? "open" : "closed"});
  }
  if (pick < 92) {  // direct sends
    const u32 conn = PickConn();
    std::string line, hex;
    switch (R(4)) {
      case 0:
        line = "disconnect " + std::to_string(conn);
        hex = "b0";
        break;
      case 1: {
        const u32 code = R(30);
        line = "joinfail " + std::to_string(conn) + " " + std::to_string(code);
        hex = "b4" + Hex32(code);
        break;
      }
      case 2:
        line = "endgame " + std::to_string(conn);
        hex = "06";
        break;
      default: {
        const u32 clients = R(9), number = R(0x10000);
        const std::string name = GameName();
        line = "listentry " + std::to_string(conn) + " " + std::to_string(clients) + " " + std::to_string(number) + " " +
               name;
        hex = "b2";
        char b[3];
        // The name field has a fixed 48 bytes: at most 15 characters of the name, then zeros.
        for (u32 i = 0; i < 48; ++i) {
          std::snprintf(b, sizeof(b), "%02x", i < 15 && i < name.size() ? static_cast<u8>(name[i]) : 0);
          hex += b;
        }
        hex += Hex16(clients) + Hex16(number);
      }
    }
    const std::vector<std::string> got = Do(line);
    auto ci = m_conns.find(conn);
    // The command answers "ok" either way, but just an open connection receives the message.
    if (ci != m_conns.end() && ci->second.open) ci->second.pending.push_back(hex);
    return Expect(line, got, {"ok"});
  }
  // A shared stream comes here instead of listing, because the list would show the other streams'
  // games.
  if (pick < 98 || m_shared) {  // sent
    const u32 conn = PickConn();
    const std::string line = "sent " + std::to_string(conn);
    const std::vector<std::string> got = Do(line);
    std::vector<std::string> want;
    auto ci = m_conns.find(conn);
    // The swap empties the model's queue, as reading does on the server's side. A closed
    // connection has nothing pending.
    if (ci != m_conns.end()) want.swap(ci->second.pending);
    want.push_back("end");
    return Expect(line, got, want);
  }
  // list
  const std::vector<std::string> got = Do("list");
  // The map runs in id order, the same order in which the command walks the slots.
  std::vector<std::string> want;
  for (const auto& [id, g] : m_games) {
    want.push_back("game " + std::to_string(id) + " " + g.name + " clients " + std::to_string(g.clients.size()));
    for (u32 conn : g.clients) want.push_back("client " + std::to_string(conn) + " " + m_conns[conn].name);
  }
  want.push_back("end");
  Expect("list", got, want);
}

// Walks the game slots and names beside the streams; counts broken invariants.
void Walk(const std::atomic<bool>& stop, std::atomic<u64>& broken, u32 threads) {
  u32 round = 0;
  while (!stop.load()) {
    for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
      const u32 slot = SrvPeekGameSlot(id);
      if (!slot || slot == GAME_ID_RESERVED) continue;
      KGAMEDATA* g = SrvLockGame(slot);
      if (!g) continue;
      u32 n = 0;
      // Under the game's lock, each client must point back to this game and have a state within
      // range, and the length of the list must match the game's own count.
      for (ClientRecord* r = ClientGetFirstInGame(g); r; r = ClientGetNextInGame(r), ++n)
        if (r->pGame != g || ClientGetState(r) > CLIENT_STATE_CHANGING_ACT) broken.fetch_add(1);
      if (n != g->nClients || n > GAME_MAX_CLIENTS || g->wGameId != id) broken.fetch_add(1);
      SrvUnlockGame(g);
    }
    const std::string name = "t" + std::to_string(round % threads) + "g" + std::to_string(round % 30);
    // The results aren't judged, since a stream may create or close that game at any moment. The
    // calls are there to run beside the streams' changes.
    const u32 found = SrvFindGameByName(name.c_str());
    const BOOL isFree = SrvIsGameNameFree(name.c_str());
    (void)found;
    (void)isFree;
    if (SrvCountGames() > GAME_MAX_ID) broken.fetch_add(1);
    ClientCountExpansionCharacters();
    ++round;
  }
}

}  // namespace

SoakResult RunSoak(const SoakOptions& options) {
  // Declared before the streams, so it is destroyed after them.
  GamesSession session;
  SoakResult total;
  if (options.threads <= 1) {
    RandomChooser chooser(options.seed);
    Stream stream(session, chooser, false, 0, options.keepLog);
    while (stream.result.ops < options.ops) stream.Op();
    return stream.result;
  }
  const u32 n = options.threads;
  std::vector<std::unique_ptr<RandomChooser>> choosers;
  std::vector<std::unique_ptr<Stream>> streams;
  for (u32 t = 0; t < n; ++t) {
    // Held by pointer because each stream keeps a reference to its chooser, which a growing vector
    // of plain objects would move. The stream number is added to the seed, so the streams make
    // different choices.
    choosers.push_back(std::make_unique<RandomChooser>(static_cast<u64>(options.seed) * 1000 + t));
    streams.push_back(std::make_unique<Stream>(session, *choosers.back(), true, t, options.keepLog));
  }
  // Rounded up, so slightly more may run than asked: 1000 operations on 3 threads make 334 each,
  // 1002 in total.
  const u32 each = (options.ops + n - 1) / n;
  std::atomic<bool> stop{false};
  std::atomic<u64> broken{0};
  std::thread walker(Walk, std::cref(stop), std::ref(broken), n);
  std::vector<std::thread> workers;
  for (u32 t = 0; t < n; ++t)
    workers.emplace_back([&, t] {
      while (streams[t]->result.ops < each) streams[t]->Op();
    });
  for (std::thread& w : workers) w.join();
  // Set after the workers have joined, so the walker runs beside them to the end. It must join
  // before the session goes out of scope.
  stop.store(true);
  walker.join();
  // The threads are done, so the results can be read without a lock. The logs follow one another
  // stream by stream, not in the order of time.
  for (auto& s : streams) {
    total.ops += s->result.ops;
    total.mismatches += s->result.mismatches;
    if (total.firstMismatch.empty()) total.firstMismatch = s->result.firstMismatch;
    total.log += s->result.log;
  }
  if (broken.load()) {
    total.mismatches += broken.load();
    if (total.firstMismatch.empty()) total.firstMismatch = "the slot walker found a broken game record";
  }
  return total;
}

SoakResult RunChosen(Chooser& chooser, u32 maxOps) {
  GamesSession session;
  // Runs unshared, so the model can foretell exact ids and the clock and sweep commands take part.
  Stream stream(session, chooser, false, 0, false);
  while (!chooser.Done() && stream.result.ops < maxOps) stream.Op();
  return stream.result;
}

}  // namespace vqsrv
