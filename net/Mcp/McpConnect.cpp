/*
 * Runs the realm connection from startup to teardown and turns its traffic into state that callers
 * poll. A connect thread opens the socket, publishes it in the shared state and sends the startup
 * request, then waits until the socket's dispatcher hears reply 0x01. After that each poll pops
 * one message and the dispatcher switch applies it by its first byte, mostly by storing a status
 * and raising a flag. Requests are built byte by byte and clear the status as they go out. Where a
 * reply's handler compares its request id, only the id sent last is accepted.
 */
#include "net/Mcp/McpConnect.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/VqQSSocket.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"

namespace mcp {
namespace {

// The position of an id here is its index in State::flags, so 0x0A lives in slot 2. An id added
// here also lengthens that array.
constexpr u8 kFlagIds[] = {0x02, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0F, 0x10, 0x14, 0x18};
constexpr u32 kFlagCount = sizeof(kFlagIds);

// One instance serves the connect thread, the socket's dispatcher and the callers. The atomics are
// what those threads share while running; the plain reply fields are written without the lock, so
// they belong to the polling thread.
struct State {
  std::mutex lock;  // the connection pointer and the thread handle
  std::atomic<QSSocket*> sock{nullptr};
  PlatThread* thread = nullptr;
  // Made by the first McpStartConnect and deleted by McpDisconnect; signalled when reply 0x01 has
  // stored its status.
  PlatEvent* startup = nullptr;
  std::atomic<u32> stopping{0};
  std::atomic<u32> startupOk{0};
  McpConnectParams params{};
  std::atomic<u32> status{0};
  std::atomic<u32> waitMs{60000};
  // Changes only when a request with a non-zero id passes the text check in Request::Send.
  u16 pendingId = 0;
  u16 replyId = 0;
  u32 gameToken = 0;
  u32 gameHash = 0;
  char address[18] = {};
  u32 flags[kFlagCount] = {};
  u32 queueValue = 0;
  McpGameInfo info{};
  u32 messageKind = 0;
  char message[2][256] = {};
  std::vector<u8> characterList;
  McpHook hook08 = nullptr, hook09 = nullptr, hook12 = nullptr;
  u8 messageIndex = 0;  // the index byte of the realm message the 0x12 hook hears
  McpTableEntryHook tableEntry = nullptr;
  u32 tableRecordFirst = 0, tableRecordCount = 0;  // the record the entry hook is given
  McpTableEndHook tableEnd = nullptr;
  // Pieces of a 0x11 reply are put together here at their own offsets, so its size bounds the
  // total a reply may announce.
  std::vector<u8> table = std::vector<u8>(MCP_TABLE_BUFFER);
  u32 tableTotal = 0;
  u32 tableFilled = 0;
  std::atomic<u32> dropped{0};
};
State g;

// An id without a flag gives kFlagCount, one past the array, which the caller has to test before
// indexing.
u32 FlagSlot(u8 id) {
  for (u32 i = 0; i < kFlagCount; ++i)
    if (kFlagIds[i] == id) return i;
  return kFlagCount;
}
// Does not test the slot, so it may be called only with ids listed in kFlagIds.
void RaiseFlag(u8 id) { g.flags[FlagSlot(id)] = 1; }

// Reads the fields of one reply without ever passing its end.
struct Reader {
  const u8* p;
  u32 n;
  // Starts behind the id byte, which the dispatcher has already read.
  u32 at = 1;
  // Stays false after the first failure, and later reads then give 0 or an empty text. A handler
  // can therefore read all its fields and test once before it stores anything.
  bool ok = true;
  bool textBroken = false;
  // Numbers come low byte first: 0x34 0x12 read with size 2 gives 0x1234. Skip has already moved
  // the position, hence the index back from it.
  u32 Take(u32 size) {
    if (!Skip(size)) return 0;
    u32 v = 0;
    for (u32 i = 0; i < size; ++i) v |= static_cast<u32>(p[at - size + i]) << (8 * i);
    return v;
  }
  bool Skip(u32 size) {
    // Testing at > n first keeps the unsigned n - at from wrapping, and comparing the remainder
    // avoids an overflow in at + size.
    if (!ok || at > n || n - at < size) return ok = false;
    at += size;
    return true;
  }
  u8 U8() { return static_cast<u8>(Take(1)); }
  u16 U16() { return static_cast<u16>(Take(2)); }
  u32 U32() { return Take(4); }
  // Returns a pointer into the message itself, so the text must be copied before the message
  // buffer goes away. The terminator has to lie inside the message.
  const char* Text() {
    if (!ok) return "";
    const void* end = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
    if (!end) {
      ok = false;
      textBroken = true;
      return "";
    }
    const char* t = reinterpret_cast<const char*>(p + at);
    at = static_cast<u32>(static_cast<const u8*>(end) - p) + 1;
    return t;
  }
};

// Returns false so that a handler can log, count and leave in one statement. An empty message is
// logged as id 0 because it has no first byte to read.
bool Drop(const u8* message, u32 length, const char* why) {
  LogPrintf("Mcp: reply 0x%02X of %u bytes %s, dropped", length ? message[0] : 0, length, why);
  g.dropped.fetch_add(1);
  return false;
}
bool DropShort(const Reader& r) {
  return Drop(r.p, r.n, r.textBroken ? "holds a text not ended inside it" : "is shorter than its fields");
}

// Cuts to capacity - 1 characters and ends the text; the source must itself be terminated.
void CopyText(char* out, u32 capacity, const char* text) {
  std::snprintf(out, capacity, "%s", text);
}

// Prints the bytes in memory order, which for an address in network order is already the dotted
// order. The longest result is 15 characters and a terminator, within the 18 bytes callers
// provide.
void AddressText(u32 address, char* out) {
  const u8* b = reinterpret_cast<const u8*>(&address);
  std::snprintf(out, 18, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// The two highest values become statuses of the client's own. Any other value gives 0, which the
// list and information replies take to mean that texts follow.
u32 GameStatusCode(u32 gameStatus) {
  if (gameStatus == 0xFFFFFFFFu) return MCP_STATUS_GAME_MINUS1;
  if (gameStatus == 0xFFFFFFFEu) return MCP_STATUS_GAME_MINUS2;
  return 0;
}

bool GameListReply(Reader& r) {
  const u16 id = r.U16();
  const u32 valueA = r.U32();
  const u8 count = r.U8();
  const u32 gameStatus = r.U32();
  if (!r.ok) return DropShort(r);
  const u32 code = GameStatusCode(gameStatus);
  const char* name = code ? "" : r.Text();
  const char* text = code ? "" : r.Text();
  if (!r.ok) return DropShort(r);
  // Tested after the whole reply was read, so a malformed one is counted even when its id is
  // stale. A stale but well-formed reply is ignored and still reported as handled.
  if (id != g.pendingId) return true;
  g.info.requestId = id;
  g.info.gameToken = valueA;
  g.info.characters = count;
  g.info.gameStatus = gameStatus;
  // Name, description and moreFollows keep their earlier values here, since such a reply is not
  // read for texts.
  if (code) {
    g.status = code;
    return true;
  }
  // Widened because the marker removal works on 16-bit characters. At most 500 are taken, and the
  // extra element holds the terminator.
  char16_t wide[MCP_STRIP_LIMIT + 1];
  u32 k = 0;
  for (; name[k] && k < MCP_STRIP_LIMIT; ++k) wide[k] = static_cast<u8>(name[k]);
  wide[k] = 0;
  McpStripMarkers(wide);
  std::memset(g.info.name, 0, sizeof(g.info.name));
  for (u32 i = 0; i < 15 && wide[i]; ++i) g.info.name[i] = static_cast<char>(wide[i] & 0xFF);
  std::memset(g.info.description, 0, sizeof(g.info.description));
  CopyText(g.info.description, 16, text);
  // Bytes left behind the second text are what marks that more follows.
  g.info.moreFollows = r.at < r.n ? 1 : 0;
  return true;
}

bool GameInfoReply(Reader& r) {
  const u16 id = r.U16();
  const u32 gameStatus = r.U32();
  const u32 valueB = r.U32();
  u8 bytes[3];
  for (u8& b : bytes) b = r.U8();
  const u8 n = r.U8();
  // The fields before this take 14 bytes after the id, so perA is 15: the first 16 bytes run from
  // 15 to 30, the second 16 from 31 to 46, and the texts begin at 47.
  const u32 perA = r.at;
  r.Skip(32);
  if (!r.ok) return DropShort(r);
  const u32 code = GameStatusCode(gameStatus);
  const char* text = "";
  const char* names[16] = {};
  // The record has 16 player slots, so a larger count is cut for the loops while info.characters
  // keeps the number received. Slots past the count are not rewritten, so readers must go by the
  // count.
  const u32 players = n < 16 ? n : 16;
  if (!code) {
    text = r.Text();
    for (u32 i = 0; i < players; ++i) names[i] = r.Text();
    if (!r.ok) return DropShort(r);
  }
  if (id != g.pendingId) return true;
  g.info.requestId = id;
  g.info.gameStatus = gameStatus;
  g.info.upTime = valueB;
  g.info.level = bytes[0];
  g.info.levelDifference = bytes[1];
  g.info.maximumPlayers = bytes[2];
  g.info.characters = n;
  if (code) {
    g.status = code;
    return true;
  }
  std::memset(g.info.description, 0, sizeof(g.info.description));
  CopyText(g.info.description, 32, text);
  for (u32 i = 0; i < players; ++i) {
    g.info.classes[i] = r.p[perA + i];
    g.info.levels[i] = r.p[perA + 16 + i];
    std::memset(g.info.characterNames[i], 0, 16);
    CopyText(g.info.characterNames[i], 16, names[i]);
  }
  return true;
}

// Each record is a 12-byte header and count entries of n + 12 bytes. With count 2 and n 16 the
// entries take 56 bytes and the next record starts 68 bytes further on.
void WalkTable(u32 kind) {
  const u8* t = g.table.data();
  u32 at = 0;
  while (g.tableTotal - at >= 12) {
    u32 x, count, n;
    std::memcpy(&x, t + at, 4);
    std::memcpy(&count, t + at + 4, 4);
    std::memcpy(&n, t + at + 8, 4);
    // These limits keep the product below at 256 * 28 = 7168 or less, so it cannot overflow. The
    // first record that breaks one ends the walk, after the earlier ones were already delivered.
    if (x > 2000 || count > 256 || n > 16) break;
    const u32 size = count * (n + 12);
    if (size > g.tableTotal - at - 12) break;
    // Stored before the call because the hook's signature has no place for them; the hook fetches
    // them with McpGetTableRecord.
    g.tableRecordFirst = x;
    g.tableRecordCount = count;
    if (g.tableEntry) g.tableEntry(n, kind, t + at + 12);
    at += 12 + size;
  }
}

bool TableReply(Reader& r) {
  const u8 kind = r.U8();
  const u16 total = r.U16();
  const u16 length = r.U16();
  const u16 offset = r.U16();
  if (!r.ok) return DropShort(r);
  // Three zeros are the empty reply: the entry hook hears it once with null entries, and the end
  // hook is not called.
  if (!total && !length && !offset) {
    g.tableRecordFirst = g.tableRecordCount = 0;
    if (g.tableEntry) g.tableEntry(0, 0, nullptr);
    g.tableTotal = g.tableFilled = 0;
    return true;
  }
  if (total > MCP_TABLE_BUFFER) return Drop(r.p, r.n, "has a table total over its buffer");
  // The header is 8 bytes including the id, and r.ok has proved they are there, so the subtraction
  // cannot wrap.
  if (length > r.n - 8) return DropShort(r);
  // A total of 11 or less cannot hold one record header, and a piece reaching past the total would
  // not fit the table; both are passed over without counting as dropped.
  if (total <= 11 || static_cast<u32>(offset) + length > total) return true;
  std::memcpy(g.table.data() + offset, r.p + 8, length);
  g.tableTotal = total;
  g.tableFilled = offset + length;
  // Completion is judged by where this piece ends, not by counting pieces, so it relies on them
  // coming in order. For a total of 3000 in pieces of 1000, the one at offset 2000 completes it.
  if (g.tableFilled == total) {
    // The end hook runs before the walk, so its owner hears it ahead of this table's entries.
    if (g.tableEnd) g.tableEnd();
    WalkTable(kind);
    g.tableFilled = 0;
  }
  return true;
}

bool StatusReply(Reader& r, u8 id) {
  const u32 status = r.U32();
  if (!r.ok) return DropShort(r);
  // Stored before the flag is raised, so whoever sees the flag finds the status that belongs to
  // it.
  g.status = status;
  RaiseFlag(id);
  return true;
}

bool SendFrame(const std::vector<u8>& bytes) {
  // Cleared even when nothing can be sent, so a failed send shows in the return value and not in
  // the status.
  g.status = 0;
  QSSocket* sock = g.sock;
  if (!sock) return false;
  return QSSockSend(sock, bytes.data(), static_cast<u32>(bytes.size())) > 0;
}

// Builds one request: fixed fields, then its texts within their budget.
struct Request {
  std::vector<u8> bytes;
  u32 textBytes = 0;
  bool tooLong = false;
  explicit Request(u8 id) { bytes.push_back(id); }
  // Appends the low byte first, the order Reader::Take expects: Put(0x1234, 2) adds 0x34, 0x12.
  Request& Put(u32 v, u32 size) {
    for (u32 i = 0; i < size; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  // A null text goes out as an empty one. The budget counts terminators, so a single text may have
  // 1023 bytes; one that is too long marks the whole request, and Send then refuses it.
  Request& Text(const char* t, u32 limit = MCP_TEXT_BYTES) {
    const size_t len = t ? ::strnlen(t, limit) : 0;
    textBytes += static_cast<u32>(len) + 1;
    if (len >= limit || textBytes > MCP_TEXT_BYTES) tooLong = true;
    if (!tooLong) bytes.insert(bytes.end(), t, t + len);
    bytes.push_back(0);
    return *this;
  }
  bool Send(u16 requestId = 0) {
    if (tooLong) {
      LogPrintf("Mcp: request 0x%02X texts over %u bytes, not sent", bytes[0], MCP_TEXT_BYTES);
      return false;
    }
    // An id of 0 leaves the pending id alone, so requests without an id do not disturb an answer
    // still awaited.
    if (requestId) g.pendingId = requestId;
    return SendFrame(bytes);
  }
};

// Sends the two logon blocks back to back without the address and port that lie between them in
// the params. The frame is 1 + 16 + 48 bytes and the name with its terminator, 321 bytes at most.
bool SendStartup() {
  Request r(0x01);
  r.bytes.insert(r.bytes.end(), g.params.logon1, g.params.logon1 + 16);
  r.bytes.insert(r.bytes.end(), g.params.logon2, g.params.logon2 + 48);
  char name[256];
  CopyText(name, sizeof(name), g.params.name);
  return r.Text(name).Send();
}

// Takes the connection as up when the system can still name its peer.
bool PeerReadable(QSSocket* sock) {
  SockRecord* base = QSSockGetSocket(sock);
  if (!base) return false;
  PlatSockAddrIn address{};
  i32 length = sizeof(address);
  return SockGetPeerName(base, &address, &length);
}

// Leaves its result in g.status: the realm's own code once the event is set, otherwise one of the
// client's codes.
void WaitConnected(QSSocket* sock) {
  if (!SendStartup()) {
    g.status = MCP_STATUS_SEND_FAILED;
    return;
  }
  const u64 start = PlatMonotonicMs();
  for (;;) {
    // Short waits let the loop notice a stop, a lost peer or the time limit soon after it happens.
    if (g.startup->Wait(10)) return;
    if (g.stopping || !PeerReadable(sock) || PlatMonotonicMs() - start >= g.waitMs) {
      g.status = MCP_STATUS_LOST;
      return;
    }
  }
}

void ConnectThread(void*) {
  g.status = 0;
  g.startupOk = 0;
  char host[18];
  AddressText(g.params.address, host);
  QSSocket* sock = QSSockCreate(host, g.params.port, "clt->mcp");
  // Set before connecting, so the dispatcher is in place before the realm can answer the startup
  // request.
  QSSockSetDispatcher(sock, McpDispatchReplyNow, nullptr);
  QSSockConnect(sock);
  SockRecord* base = QSSockGetSocket(sock);
  // The socket is not yet published at this point, so McpDisconnect could not find it and the
  // thread has to destroy it itself.
  if (!base || base->errorKind || g.stopping) {
    QSSockDestroy(sock);
    g.status = MCP_STATUS_LOST;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g.lock);
    // Must come before WaitConnected, whose startup request goes out through g.sock. From here on
    // McpDisconnect destroys the socket, also when the startup fails.
    g.sock = sock;
  }
  const u8 hello = 0x01;
  QSSockSendRaw(sock, &hello, 1);
  WaitConnected(sock);
  g.startupOk = g.status == 0 ? 1 : 0;
}

}  // namespace

void McpStartConnect(const McpConnectParams& params) {
  std::lock_guard<std::mutex> hold(g.lock);
  // A call during a running connect changes nothing, not even the params. A thread that has ended
  // is joined first, so its handle can be replaced.
  if (g.thread && !PlatThreadHasEnded(g.thread)) return;
  if (g.thread) PlatThreadJoin(g.thread);
  g.params = params;
  g.params.name[sizeof(g.params.name) - 1] = 0;
  if (!g.startup) g.startup = new PlatEvent(false, false);
  // A signal left from an earlier connection would otherwise end the new wait before any answer
  // came.
  g.startup->Reset();
  g.stopping = 0;
  // A reply of an earlier connection answers no request of this one.
  g.replyId = 0;
  g.thread = PlatThreadStart(ConnectThread, nullptr, "McpConnect");
}

// Writes *startupOk only when the thread has ended. With no thread it still gives the last
// attempt's result, so callers who need a live answer ask McpConnectStarted first.
bool McpConnectThreadHasEnded(u32* startupOk) {
  std::lock_guard<std::mutex> hold(g.lock);
  const bool ended = !g.thread || PlatThreadHasEnded(g.thread);
  if (ended && startupOk) *startupOk = g.startupOk;
  return ended;
}

bool McpConnectStarted() {
  std::lock_guard<std::mutex> hold(g.lock);
  return g.thread != nullptr;
}

void McpDisconnect() {
  // Set before joining so that the connect thread's wait loop gives up at its next step.
  g.stopping = 1;
  PlatThread* thread;
  {
    // The lock is released before the join because the connect thread takes it to publish its
    // socket; holding it across the join could block both.
    std::lock_guard<std::mutex> hold(g.lock);
    thread = g.thread;
    g.thread = nullptr;
  }
  // The connect thread still uses the connection until it ends.
  if (thread) PlatThreadJoin(thread);
  QSSocket* sock;
  {
    std::lock_guard<std::mutex> hold(g.lock);
    sock = g.sock.exchange(nullptr);
  }
  if (sock) QSSockDestroy(sock);
  // Goes last, since the connect thread waits on it and the socket's dispatcher signals it.
  delete g.startup;
  g.startup = nullptr;
}

u32 McpIsConnected() {
  QSSocket* sock = g.sock;
  return sock && PeerReadable(sock) ? 1 : 0;
}

// Handles at most one message a call and returns 1 for a connection even when none was waiting;
// *dispatched tells the two apart.
u32 McpPoll(u32* dispatched) {
  if (dispatched) *dispatched = 0;
  QSSocket* sock = g.sock;
  if (!sock) return 0;
  u8 buffer[MCP_POLL_BUFFER];
  const u32 n = QSSockPopMessage(sock, buffer, sizeof(buffer));
  if (n) McpDispatchReply(buffer, n);
  if (dispatched) *dispatched = n ? 1 : 0;
  return 1;
}

u32 McpDispatchReplyNow(const u8* message, u32 length, void*) {
  // Returning 0 declines the message, which leaves the other replies to McpPoll.
  if (!length || message[0] != 0x01) return 0;
  Reader r{message, length};
  const u32 status = r.U32();
  if (!r.ok) {
    DropShort(r);
    return 1;
  }
  // The status is stored before the event is set, because the woken connect thread reads it at
  // once. A short reply sets neither, so the wait goes on.
  g.status = status;
  if (g.startup) g.startup->Set();
  return 1;
}

// True also covers well-formed replies that were ignored, such as one with a stale request id;
// false means it was logged and counted as dropped.
bool McpDispatchReply(const u8* message, u32 length) {
  if (!length) return Drop(message, length, "is empty");
  Reader r{message, length};
  const u8 id = message[0];
  switch (id) {
    case 0x00:
      return true;
    case 0x01:
      McpDispatchReplyNow(message, length, nullptr);
      return true;
    case 0x02: case 0x07: case 0x0B: case 0x0C: case 0x0D: case 0x0F: case 0x18:
      return StatusReply(r, id);
    case 0x03: {
      const u16 rid = r.U16();
      const u32 token = r.U32();
      const u32 status = r.U32();
      if (!r.ok) return DropShort(r);
      if (rid != g.pendingId) return true;
      g.status = status;
      g.replyId = rid;
      g.gameToken = token;
      return true;
    }
    case 0x04: {
      const u16 rid = r.U16();
      const u32 token = r.U32();
      const u32 address = r.U32();
      const u32 hash = r.U32();
      const u32 status = r.U32();
      if (!r.ok) return DropShort(r);
      if (rid != g.pendingId) return true;
      g.replyId = rid;
      g.gameHash = hash;
      g.gameToken = token;
      // With an address the status stays as it is, 0 since the request was sent unless changed
      // meanwhile. Without one it must show a failure, so a status of 0 becomes
      // MCP_STATUS_NO_ADDRESS.
      if (address)
        AddressText(address, g.address);
      else
        g.status = status ? status : MCP_STATUS_NO_ADDRESS;
      return true;
    }
    case 0x05:
      return GameListReply(r);
    case 0x06:
      return GameInfoReply(r);
    case 0x08:
      if (g.hook08) g.hook08(message, length);
      return true;
    case 0x09:
      if (g.hook09) g.hook09(message, length);
      return true;
    case 0x0A: {
      const u16 rid = r.U16();
      const u32 status = r.U32();
      if (!r.ok) return DropShort(r);
      if (rid != g.pendingId) return true;
      g.status = status;
      RaiseFlag(0x0A);
      return true;
    }
    case 0x0E: {
      const char* a = r.Text();
      const char* b = r.Text();
      if (!r.ok) return DropShort(r);
      g.messageKind = 1;
      CopyText(g.message[0], 256, a);
      CopyText(g.message[1], 256, b);
      return true;
    }
    // Unlike 0x04 this reply has no request id, carries the hash before the address, and stores
    // its status even when an address came.
    case 0x10: {
      const u32 token = r.U32();
      const u32 hash = r.U32();
      const u32 address = r.U32();
      const u32 status = r.U32();
      if (!r.ok) return DropShort(r);
      g.status = status;
      g.gameToken = token;
      g.gameHash = hash;
      if (address)
        AddressText(address, g.address);
      else if (!status)
        g.status = MCP_STATUS_NO_ADDRESS;
      RaiseFlag(0x10);
      return true;
    }
    case 0x11:
      return TableReply(r);
    case 0x12:
      if (length < 2) return DropShort(r);
      // Kept in the state because the hook receives only the bytes after it; it has to be set
      // before the call.
      g.messageIndex = message[1];
      if (g.hook12) g.hook12(message + 2, length - 2);
      return true;
    case 0x14: {
      const u32 value = r.U32();
      if (!r.ok) return DropShort(r);
      g.queueValue = value;
      RaiseFlag(0x14);
      return true;
    }
    case 0x17: case 0x19:
      return McpParseCharacterList(message, length);
    default:
      return Drop(message, length, "has no handler");
  }
}

bool McpParseCharacterList(const u8* message, u32 length) {
  if (!length || (message[0] != 0x17 && message[0] != 0x19)) return Drop(message, length, "is not a character list");
  Reader r{message, length};
  u16 header[4];
  for (u16& h : header) h = r.U16();
  if (!r.ok) return DropShort(r);
  for (u16 h : header)
    if (h >= 256) return Drop(message, length, "has a list header of 256 or more");
  if (message[0] == 0x19) {
    // Reads each entry only to prove that its number and two texts end inside the message. The
    // sticky ok lets the loop run on harmlessly after a failure.
    for (u32 i = 0; i < header[3]; ++i) {
      r.U32();
      r.Text();
      r.Text();
    }
    if (!r.ok) return DropShort(r);
  }
  // Keeps the whole message with its id byte, so the four header words start at byte 1. A rejected
  // reply leaves the former list in place.
  g.characterList.assign(message, message + length);
  return true;
}

void McpStripMarkers(char16_t* text) {
  size_t len = 0;
  while (text[len]) ++len;
  if (len >= MCP_STRIP_LIMIT) {
    LogPrintf("Mcp: a game name of %zu characters is cut to %u", len, MCP_STRIP_LIMIT - 1);
    len = MCP_STRIP_LIMIT - 1;
    text[len] = 0;
  }
  const char16_t* marker = StringTableGetString(MCP_MARKER_STRING);
  size_t m = 0;
  while (marker[m]) ++m;
  // An empty marker would match at every position and eat the text.
  if (!m) return;
  for (size_t at = 0; at + m <= len;) {
    if (std::memcmp(text + at, marker, m * sizeof(char16_t)) != 0) {
      ++at;
      continue;
    }
    if (at + m >= len) break;  // a marker at the end has nothing to take
    // Moves the rest and its terminator over the marker and the character after it. With marker
    // XY, "abXYcde" has len 7 and at 2, so 3 units move and "abde" remains. The position stays
    // put, so a marker that slides into it is found too.
    std::memmove(text + at, text + at + m + 1, (len - at - m) * sizeof(char16_t));
    len -= m + 1;
  }
}

bool McpSendRequest02(u32 value, u16 word, const char* text) {
  // Cleared here so that a raised flag belongs to this request; the other senders leave their
  // flags to the caller.
  g.flags[FlagSlot(0x02)] = 0;
  return Request(0x02).Put(value, 4).Put(word, 2).Text(text).Send();
}

bool McpSendCreateGame(u16 requestId, const McpCreateGameRecord& rec) {
  char name[17], password[17], description[33];
  // The record's texts may fill their fields without a terminator, so the precision stops the read
  // at the field's end.
  std::snprintf(name, sizeof(name), "%.16s", rec.name);
  std::snprintf(password, sizeof(password), "%.16s", rec.password);
  std::snprintf(description, sizeof(description), "%.32s", rec.description);
  // Zeroed so that a token seen later came from a reply and not from an earlier game.
  g.gameToken = 0;
  Request r(0x03);
  r.Put(requestId, 2).Put(rec.value, 4).Put(rec.bytes[0], 1).Put(rec.bytes[1], 1).Put(rec.bytes[2], 1);
  return r.Text(name).Text(password).Text(description).Send(requestId);
}

bool McpSendJoinGame(u16 requestId, const char* name, const char* password) {
  return Request(0x04).Put(requestId, 2).Text(name).Text(password).Send(requestId);
}
bool McpSendGameListRequest(u16 requestId, u32 value, const char* text) {
  return Request(0x05).Put(requestId, 2).Put(value, 4).Text(text).Send(requestId);
}
bool McpSendGameInfoRequest(u16 requestId, const char* name) {
  return Request(0x06).Put(requestId, 2).Text(name).Send(requestId);
}
bool McpSendRequest07(const char* text) { return Request(0x07).Text(text).Send(); }
bool McpSendRequest08(u16 requestId, const char* text) {
  return Request(0x08).Put(requestId, 2).Text(text).Send(requestId);
}
bool McpSendRequest09(u16 requestId, const char* text) {
  return Request(0x09).Put(requestId, 2).Text(text).Send(requestId);
}
bool McpSendRequest0A(u16 requestId, const char* text) {
  return Request(0x0A).Put(requestId, 2).Text(text).Send(requestId);
}
bool McpSendRequest0B(const char* first, const char* second) {
  return Request(0x0B).Text(first).Text(second).Send();
}
bool McpSendRequest0C(const char* text) { return Request(0x0C).Text(text).Send(); }
bool McpSendBareRequest(u8 id) { return Request(id).Send(); }
bool McpSendRequest11(u8 kind, u16 start) { return Request(0x11).Put(kind, 1).Put(start, 2).Send(); }
bool McpSendRequest16(u32 first, u32 second, const char* text) {
  return Request(0x16).Put(first, 4).Put(second, 4).Text(text).Send();
}
bool McpSendRequest18(const char* text) { return Request(0x18).Text(text).Send(); }
bool McpSendCharacterListRequest() { return Request(0x19).Put(8, 4).Send(); }
bool McpSendRawFrame(const u8* bytes, u32 length) {
  if (!length || length > 8289) return false;
  return SendFrame(std::vector<u8>(bytes, bytes + length));
}

u32 McpGetStatus() { return g.status; }
void McpSetStatus(u32 status) { g.status = status; }
u32 McpGetReplyFlag(u8 id) {
  const u32 slot = FlagSlot(id);
  return slot < kFlagCount ? g.flags[slot] : 0;
}
void McpSetReplyFlag(u8 id, u32 value) {
  const u32 slot = FlagSlot(id);
  if (slot < kFlagCount) g.flags[slot] = value;
}
u32 McpGetQueueValue() { return g.queueValue; }
u16 McpGetPendingRequestId() { return g.pendingId; }
u16 McpGetReplyRequestId() { return g.replyId; }
u32 McpGetGameToken() { return g.gameToken; }
u32 McpGetGameHash() { return g.gameHash; }
const char* McpGetGameServerAddress() { return g.address; }
const McpGameInfo& McpGetGameInfo() { return g.info; }
void McpClearGameInfo() { g.info = McpGameInfo{}; }
// Each buffer given must hold 256 bytes, and either may be null. Reading does not reset the kind.
u32 McpGetMessage(char* first, char* second) {
  if (first) CopyText(first, 256, g.message[0]);
  if (second) CopyText(second, 256, g.message[1]);
  return g.messageKind;
}
// Points into the kept copy, so the next list or a clear makes it invalid.
const u8* McpGetCharacterListReply(u32* length) {
  if (length) *length = static_cast<u32>(g.characterList.size());
  return g.characterList.empty() ? nullptr : g.characterList.data();
}
void McpClearCharacterList() { g.characterList.clear(); }
u32 McpGetDroppedReplies() { return g.dropped; }
void McpSetHook08(McpHook hook) { g.hook08 = hook; }
void McpSetHook09(McpHook hook) { g.hook09 = hook; }
void McpGetTableRecord(u32* first, u32* count) {
  if (first) *first = g.tableRecordFirst;
  if (count) *count = g.tableRecordCount;
}
void McpSetTableHooks(McpTableEntryHook entry, McpTableEndHook end) {
  g.tableEntry = entry;
  g.tableEnd = end;
}
void McpSetHook12(McpHook hook) { g.hook12 = hook; }
u8 McpGetMessageIndex() { return g.messageIndex; }
// The wait loop reads the limit at every step, so a change also affects a wait in progress.
void McpSetStartupWaitMs(u32 ms) { g.waitMs = ms; }

}  // namespace mcp
