/*
 * Ties the queue server to the game's message format and keeps the process's single server
 * instance. Incoming bytes are cut into messages by NetServerCutClientMessages or judged one at a
 * time by NetServerValidateClientMessage, sorted onto the game, connection and control lists, and
 * taken off by the three receive functions. Outgoing messages pass through Send, which taps,
 * frames and counts them, or hands them straight to the client transport when the server is
 * in-process. The state is a set of atomics that NetServerInit resets and NetServerStop closes
 * out; a second NetServerInit returns null until the stop.
 */
#include "net/SRC/Server.h"

#include <atomic>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/PacketHuffman.h"
#include "Corbel/Src/QServer/QsCut.h"
#include "net/SRC/Client.h"

namespace {

// Null before NetServerInit and again once NetServerStop begins. Most functions here load it once
// per call and hand the result to the queue server.
std::atomic<TQSERVER*> gServer{nullptr};
std::atomic<u32> gMode{0};
// The local client's value lives here, not in the queue server, so it can be set and read with no
// server running.
std::atomic<u32> gLocalClientData{0};
std::atomic<NetServerSendTap> gSendTap{nullptr};

// Each counter is atomic on its own, so a reading taken during traffic may combine slightly
// different moments. The totals outlive NetServerStop and are cleared by the next NetServerInit.
struct Counts {
  std::atomic<u32> accepted{0}, refused{0};
  std::atomic<u64> msgsIn{0}, msgsOut{0}, bytesIn{0}, bytesOut{0};
  void Reset() {
    accepted = 0;
    refused = 0;
    msgsIn = 0;
    msgsOut = 0;
    bytesIn = 0;
    bytesOut = 0;
  }
  // Takes the bytes used on the wire, which for a framed message differ from its own length. Zero
  // means nothing went, so the message is not counted either.
  void Sent(u32 bytes) {
    if (bytes == 0) return;
    msgsOut.fetch_add(1, std::memory_order_relaxed);
    bytesOut.fetch_add(bytes, std::memory_order_relaxed);
  }
};
Counts gCounts;

// The queue server's admit counts, read while it still exists.
void KeepAdmitCounts(TQSERVER* server) {
  u32 accepted = 0, refused = 0;
  QSGetAdmitCounts(server, &accepted, &refused);
  // Stored, not added: the queue server hands over totals, so repeated calls do not count a
  // connection twice.
  gCounts.accepted = accepted;
  gCounts.refused = refused;
}

// A negative size means no message was delivered; it passes through uncounted for the caller to
// see.
i32 Received(i32 size) {
  if (size >= 0) {
    gCounts.msgsIn.fetch_add(1, std::memory_order_relaxed);
    gCounts.bytesIn.fetch_add(static_cast<u32>(size), std::memory_order_relaxed);
  }
  return size;
}

void Tap(u32 clientId, const u8* bytes, u32 length) {
  // The pointer is loaded once into a local, so clearing the tap on another thread cannot turn it
  // null between the test and the call.
  if (NetServerSendTap tap = gSendTap.load(std::memory_order_relaxed)) tap(clientId, bytes, length);
}

// The process's client transport reaches the in-process server through this.
class LocalLink : public NetLocalServer {
 public:
  u32 SendToClient(u32 sendMode, u32 clientId, const u8* bytes, u32 length) override {
    return NetServerSendToClient(sendMode, clientId, bytes, length);
  }
  bool InjectLocal(const u8* bytes, u32 length) override { return NetServerInjectLocal(bytes, length) != 0; }
};
LocalLink gLocalLink;

bool InProcess(u32 mode) { return mode == NET_MODE_LOCAL || mode == NET_MODE_LOCAL_DELAYED; }

u32 PlainSend(TQSERVER* server, u32 clientId, const u8* bytes, u32 length) {
  return QSSendToClient(server, clientId, bytes, length) ? length : 0;
}

// Sends one message in its framing; the bytes it took on the wire, 0 when
// nothing went.
u32 SendOnWire(TQSERVER* server, u32 sendMode, u32 clientId, const u8* bytes, u32 length) {
  // Checked before anything else, so an oversized message halts even when there is no server. The
  // frame buffer below relies on this limit.
  if (length > NET_MAX_MESSAGE) ERROR_HALT(__LINE__);
  if (!server || !bytes || length == 0) return 0;
  // The tap sees the message unframed, in every mode, and before it is known whether the send
  // succeeds.
  Tap(clientId, bytes, length);
  if (QSIsInProcess(server)) {
    NetClientDeliverLocal(bytes, length);
    return length;
  }
  // Connection messages go out uncoded in normal mode and stay out of the Huffman statistics.
  // NetServerOnClientConnected's two-byte hello takes this path and counts as 2 bytes out.
  if (sendMode == NET_SEND_NORMAL && bytes[0] == NET_S2C_CONNECTION) return PlainSend(server, clientId, bytes, length);
  HuffmanCountStatistics(bytes, length);
  if (sendMode == NET_SEND_PLAIN) return PlainSend(server, clientId, bytes, length);
  u8 frame[NET_FRAME_BUILD_ROOM];
  u32 start = 0;
  const u32 n = NetFrameBuild(frame, bytes, length, &start);
  // 516 bytes always code into 1032.
  if (n == 0) ERROR_HALT(__LINE__);
  // The finished frame need not begin at frame[0]; NetFrameBuild reports its offset in start and
  // its length in n.
  return QSSendToClient(server, clientId, frame + start, n) ? n : 0;
}

u32 Send(TQSERVER* server, u32 sendMode, u32 clientId, const u8* bytes, u32 length) {
  const u32 sent = SendOnWire(server, sendMode, clientId, bytes, length);
  gCounts.Sent(sent);
  return sent;
}

}  // namespace

TQSERVER* NetServerInit(u32 mode, BOOL forceSelect, u16 port) {
  if (gServer.load()) return nullptr;
  gMode.store(mode);
  gLocalClientData.store(0);
  gCounts.Reset();
  // The client transport keeps a pointer to this static link, which NetServerStop takes away again
  // in the same modes.
  if (InProcess(mode)) NetClientDefault().SetLocalServer(&gLocalLink);
  TQSERVER* server = QSInit(mode, NET_LIST_COUNT, port, forceSelect, &NetServerValidateClientMessage,
                            &NetServerOnClientConnected, &NetServerOnClientClosed, &NetServerDeliverLocal);
  QSSetCutHook(server, &NetServerCutClientMessages);
  // Published only after QSInit returns, so the connect and close callbacks use the server passed
  // to them instead of gServer.
  gServer.store(server);
  return server;
}

BOOL NetServerStop() {
  // The exchange lets just one caller shut the server down; a repeated or early stop finds null
  // and still returns 1.
  TQSERVER* server = gServer.exchange(nullptr);
  if (!server) return 1;
  static const u8 kStopping[1] = {NET_S2C_DISCONNECTED};
  // Must come before QSShutdown, as the admit counts can be read only while the queue server
  // exists.
  KeepAdmitCounts(server);
  QSShutdown(server, kStopping, sizeof(kStopping));
  if (InProcess(gMode.load())) NetClientDefault().SetLocalServer(nullptr);
  return 1;
}

TQSERVER* NetServerGet() { return gServer.load(); }

u16 NetServerGetPort() { return QSGetPortNumber(gServer.load(), 0); }

NetServerCounters NetServerGetCounters() {
  // Refreshes the admit counts from a running server; after a stop the values kept by
  // NetServerStop are reported. With 5 accepted and 2 refused, connections is 7.
  if (TQSERVER* server = gServer.load()) KeepAdmitCounts(server);
  NetServerCounters c{};
  c.accepted = gCounts.accepted;
  c.refused = gCounts.refused;
  c.connections = c.accepted + c.refused;
  c.msgsIn = gCounts.msgsIn;
  c.msgsOut = gCounts.msgsOut;
  c.bytesIn = gCounts.bytesIn;
  c.bytesOut = gCounts.bytesOut;
  return c;
}

namespace {

// The offsets count from the message's first byte, not from the start of the buffer; Put adds the
// message's position.
struct Answer {
  u32 end, start, list, weight;
};

// The transport's verdict on the message at the front of the bytes held.
inline u32 ValidateOne(TQSERVER* server, const u8* bytes, u32 count, Answer* a, u32 address) {
  if (count == 0) return QS_VERDICT_WAIT;
  const NetSize s = NetClientMessageSize(bytes, count);
  switch (s.kind) {
    case NetSizeKind::kOpen:
      return QS_VERDICT_WAIT;
    case NetSizeKind::kMalformed:
      return QS_VERDICT_INVALID;
    case NetSizeKind::kNone:
      // No message can ever be cut here: the connection ends now, without a
      // ban (the queue server closes a client whose hook consumes nothing).
      a->end = 0;
      return QS_VERDICT_DROP;
    case NetSizeKind::kSize:
      break;
  }
  // The size is known but the rest has not arrived: a 7-byte message with 5 bytes held waits, and
  // the answer is left untouched.
  if (s.size > count) return QS_VERDICT_WAIT;
  a->end = s.size;
  a->start = 0;
  // Set for every list, though Put passes it on only for the spam-checked verdict.
  a->weight = NET_CONNECTION_SPAM_WEIGHT;
  const u8 id = bytes[0];
  if (id < NET_C2S_FIRST_CONNECTION) {
    a->list = NET_LIST_GAME;
    return QS_VERDICT_QUEUE;
  }
  if (id <= NET_C2S_LAST_ID) {
    a->list = NET_LIST_CONNECTION;
    return QS_VERDICT_QUEUE_SPAM;
  }
  // Control messages come from trusted networks only.
  if (!QSIsTrustedAddress(server, address)) return QS_VERDICT_INVALID;
  a->list = NET_LIST_CONTROL;
  return QS_VERDICT_QUEUE;
}

}  // namespace

u32 NetServerValidateClientMessage(TQSERVER* server, const u8* bytes, u32 count, u32* end, u32* start, u32* list,
                                   u32* weight, u32, u32, u32 address) {
  // Seeded with the caller's values, so a wait or invalid verdict writes back what was already
  // there.
  Answer a{*end, *start, *list, *weight};
  const u32 verdict = ValidateOne(server, bytes, count, &a, address);
  *end = a.end;
  *start = a.start;
  *list = a.list;
  *weight = a.weight;
  return verdict;
}

namespace {

// What a message's id tells at once, in one load: its size when it is fixed
// (0 where a rule decides or there is none) in the low byte, and above it how
// it is queued.
enum : u32 { ID_GAME = 0, ID_CONNECTION = 1u << 8, ID_CONTROL = 2u << 8 };
struct IdSorting {
  u16 entry[256];
};
IdSorting MakeIdSorting() {
  IdSorting t{};
  for (u32 id = 0; id < 256; ++id) {
    const i32 size = NetClientSizeEntry(static_cast<u8>(id));
    const u32 kind = id < NET_C2S_FIRST_CONNECTION ? ID_GAME : id <= NET_C2S_LAST_ID ? ID_CONNECTION : ID_CONTROL;
    // The packing needs every fixed size to fit in 8 bits, or it would spill into the kind. A
    // 37-byte message of the connection kind packs as 0x0125; a variable or absent size leaves the
    // low byte 0.
    t.entry[id] = static_cast<u16>((size > 0 ? static_cast<u32>(size) : 0) | kind);
  }
  return t;
}
const IdSorting& Sorting() {
  // Built on the first call; C++ guarantees that threads arriving together see one finished table.
  static const IdSorting t = MakeIdSorting();
  return t;
}

// The sink's call for ValidateOne's answer at pos; false stops the cut.
[[gnu::always_inline]] inline bool Put(QSCutSink* sink, u32 verdict, const Answer& a, u32 pos) {
  switch (verdict) {
    case QS_VERDICT_QUEUE:
      // An answer of 0 to 7 for a message at position 10 queues bytes 10 to 17, the end being
      // exclusive.
      return sink->Queue(a.list, pos + a.start, pos + a.end);
    case QS_VERDICT_QUEUE_SPAM:
      return sink->QueueChecked(a.list, pos + a.start, pos + a.end, a.weight);
    case QS_VERDICT_DROP:
      return sink->Drop(pos + a.end);
    default:
      return false;
  }
}

[[gnu::always_inline]] inline u32 CutInto(TQSERVER* server, const u8* bytes, u32 count, QSCutSink* sink,
                                          u32 address) {
  // ValidateOne's answers message after message: a fixed size at hand is
  // queued by its id alone; the rest (rules, sizes not at hand, ids without
  // one) gets ValidateOne's own answer.
  const IdSorting& sorting = Sorting();
  // -1 means not asked yet, then 0 or 1, so a run of control messages looks the address up once
  // per cut.
  i32 trusted = -1;
  // The loop never advances pos itself: the sink's calls move Used() forward, and both the
  // continue below and the fast path depend on that.
  for (u32 pos; (pos = sink->Used()) < count;) {
    const u32 entry = sorting.entry[bytes[pos]];
    const u32 size = entry & 0xFF;
    // The subtraction cannot wrap, because pos is below count here. A 7-byte message with 5 bytes
    // left comes this way and gets the wait verdict.
    if (size == 0 || size > count - pos) [[unlikely]] {
      Answer a{};
      const u32 verdict = ValidateOne(server, bytes + pos, count - pos, &a, address);
      if (verdict == QS_VERDICT_WAIT || verdict == QS_VERDICT_INVALID) return verdict;
      if (!Put(sink, verdict, a, pos)) return verdict;
      continue;
    }
    bool going;
    // The kind sits above the size byte, so plain comparisons sort the entry: below 0x100 is game,
    // below 0x200 connection, the rest control.
    if (entry < ID_CONNECTION) [[likely]] {
      going = sink->QueueNext(NET_LIST_GAME, size);
    } else if (entry < ID_CONTROL) {
      going = sink->QueueChecked(NET_LIST_CONNECTION, pos, pos + size, NET_CONNECTION_SPAM_WEIGHT);
    } else {
      // Control messages come from trusted networks only.
      if (trusted < 0) trusted = QSIsTrustedAddress(server, address) ? 1 : 0;
      if (!trusted) return QS_VERDICT_INVALID;
      going = sink->QueueNext(NET_LIST_CONTROL, size);
    }
    // The sink asked to stop. The queue verdict tells this apart from running out of bytes, which
    // ends in wait.
    if (!going) return QS_VERDICT_QUEUE;
  }
  return QS_VERDICT_WAIT;
}

}  // namespace

u32 NetServerCutClientMessages(TQSERVER* server, const u8* bytes, u32 count, QSCutSink* sink, u32, u32,
                               u32 address) {
  QSCutSink local = *sink;  // in this frame, so its counters stay in registers
  // Whatever the verdict, the copy is written back afterwards, so messages queued ahead of an
  // incomplete or invalid one stay recorded in the caller's sink.
  const u32 verdict = CutInto(server, bytes, count, &local, address);
  *sink = local;
  return verdict;
}

i32 NetServerReceiveSystemMessage(void* buffer, u32 capacity) {
  // Incoming messages are counted when they are taken off a list here, not when they are cut or
  // queued.
  return Received(QSReceiveMessage(gServer.load(), NET_LIST_CONNECTION, buffer, capacity));
}
i32 NetServerReceiveGameMessage(void* buffer, u32 capacity) {
  return Received(QSReceiveMessage(gServer.load(), NET_LIST_GAME, buffer, capacity));
}
i32 NetServerReceiveControlMessage(void* buffer, u32 capacity) {
  return Received(QSReceiveMessage(gServer.load(), NET_LIST_CONTROL, buffer, capacity));
}

void NetServerSetSendTap(NetServerSendTap tap) { gSendTap.store(tap); }

u32 NetServerSendToClient(u32 sendMode, u32 clientId, const u8* bytes, u32 length) {
  return Send(gServer.load(), sendMode, clientId, bytes, length);
}

BOOL NetServerInjectMessage(const u8* bytes, u32 length, u32 clientId) {
  if (length > NET_MAX_MESSAGE) ERROR_HALT(__LINE__);
  return QSInjectMessage(gServer.load(), bytes, length, clientId);
}

BOOL NetServerInjectLocal(const u8* bytes, u32 length) { return NetServerInjectMessage(bytes, length, NET_LOCAL_CLIENT); }

void NetServerCloseClient(u32 clientId) { QSrvCloseRemoteConnection(gServer.load(), clientId); }

void NetServerSetClientData(u32 clientId, u32 value) {
  // Handled before gServer is touched, as the queue server does not hold this client's value.
  if (clientId == NET_LOCAL_CLIENT) {
    gLocalClientData.store(value);
    return;
  }
  QSSetClientData(gServer.load(), clientId, value);
}

u32 NetServerGetClientData(u32 clientId) {
  if (clientId == NET_LOCAL_CLIENT) return gLocalClientData.load();
  TQSERVER* server = gServer.load();
  return server ? QSGetClientData(server, clientId) : 0;
}

void NetServerBanClient(u32 clientId, const char* file, int line) { QSHackList(gServer.load(), clientId, file, line); }
void NetServerBanAddress(u32 address, const char* file, int line) { QSHackListIP(gServer.load(), address, file, line); }
void NetServerUnbanAddress(u32 address, const char* file, int line) {
  QSHackUnlistIP(gServer.load(), address, file, line);
}
void NetServerDisconnectAddress(u32 address, const char* file, int line) {
  QSDisconnectIP(gServer.load(), address, file, line);
}

void NetServerSetMaxConnectionsPerAddress(i32 n) { QSSetMaxConnectionsPerAddress(gServer.load(), n); }
void NetServerSetBanning(BOOL on) { QSSetBanning(gServer.load(), on); }
// Sets the per-address connection limit with a floor of one: 0 and -5 both become 1, while
// NetServerSetMaxConnectionsPerAddress passes its value unchanged.
void NetServerSetBanThreshold(i32 n) { NetServerSetMaxConnectionsPerAddress(n < 1 ? 1 : n); }
void NetServerSetHackListEnabled(BOOL on) { NetServerSetBanning(on); }
void NetServerAddTrustedNetwork(u32 address, u32 prefix) { QSAddTrustedNetwork(gServer.load(), address, prefix); }
void NetServerSetBanHook(QSBanHook hook) { QSSetBanHook(gServer.load(), hook); }
u32 NetServerGetClientCount() { return QSGetClientCount(gServer.load()); }
u32 NetServerGetClientAddress(u32 clientId) { return QSGetClientAddress(gServer.load(), clientId); }
void NetServerGetClientAddressText(u32 clientId, char* buffer, u32 size) {
  QSGetClientAddressText(gServer.load(), clientId, buffer, size);
}
PlatSocketHandle NetServerGetClientSocket(u32 clientId) { return QSGetClientSocket(gServer.load(), clientId); }
u64 NetServerGetClientReceivedBytes(u32 clientId) { return QSGetClientReceivedBytes(gServer.load(), clientId); }
// gMode keeps its last value after a stop, so the server pointer has to be tested as well.
BOOL NetServerServesSockets() { return gServer.load() && gMode.load() == NET_MODE_SOCKETS ? 1 : 0; }
u32 NetServerSwapPortValue(u32 port, u32 value) { return QSSwapPortValue(gServer.load(), port, value); }
BOOL NetServerWaitForMessages(u32 milliseconds) { return QSWaitForMessageEvent(gServer.load(), milliseconds); }
BOOL NetServerPollMessages(u32 milliseconds) { return QSPollMessages(gServer.load(), milliseconds); }

u32 NetServerOnClientConnected(TQSERVER* server, u32 clientId) {
  static const u8 kHello[2] = {NET_S2C_CONNECTION, 0x01};
  Send(server, NET_SEND_NORMAL, clientId, kHello, sizeof(kHello));
  return 1;
}

u32 NetServerOnClientClosed(TQSERVER* server, u32 clientId) {
  static const u8 kClosed[1] = {NET_C2S_CLIENT_CLOSED};
  // The closing is fed back as a one-byte message under the client's id, so the game learns of it
  // by reading messages, not inside this callback.
  QSInjectMessage(server, kClosed, sizeof(kClosed), clientId);
  return 1;
}

u32 NetServerDeliverLocal(TQSERVER*, const u8* bytes, u32 length) {
  // Empty deliveries skip the tap but are still handed to the client transport. Unlike Send, this
  // path adds nothing to the outgoing counters.
  if (bytes && length) Tap(NET_LOCAL_CLIENT, bytes, length);
  NetClientDeliverLocal(bytes, length);
  return 1;
}

void NetServerForEachClient(NetClientVisitor visit, void* context) { QSForEachClient(gServer.load(), visit, context); }
