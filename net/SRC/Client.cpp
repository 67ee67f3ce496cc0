/*
 * Turns a game server's byte stream into whole messages, queues them for the client core and
 * carries the client's bytes the other way. On a socket, a connect thread opens the connection,
 * WaitConnected then starts the receive thread, and that thread reads straight into the stream's
 * buffers; the stream cuts out messages and passes them through OnMessage to Append. In process,
 * DeliverLocal cuts the messages itself and calls Append without the stream. m_lock guards the
 * queues and the stream between the receive thread and the callers that pop. The order of calls is
 * Start, WaitConnected until it stops answering pending, then sending and popping, then Close.
 */
#include "net/SRC/Client.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/Socket.h"
#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"

// The texts are literals, so the pointer stays valid. A value outside the enum ends at "unknown".
const char* NetClientDropText(NetClientDrop drop) {
  switch (drop) {
    case NetClientDrop::kNone: return "none";
    case NetClientDrop::kMalformedSize: return "malformed message size";
    case NetClientDrop::kNoSize: return "message without a size";
    case NetClientDrop::kFrameTooShort: return "frame too short";
    case NetClientDrop::kFrameTooLong: return "frame too long";
    case NetClientDrop::kDamagedBody: return "damaged frame body";
    case NetClientDrop::kBodyTooLarge: return "frame body too large";
  }
  return "unknown";
}

// ---------------------------------------------------------------- the cutter

NetClientStream::NetClientStream(Sink sink, void* context) : m_sink(sink), m_context(context) { Reset(); }

// Clearing the drop here is what lets a given-up stream take bytes again.
void NetClientStream::Reset() {
  m_record.count = 0;
  m_held = 0;
  m_framed = false;
  m_drop = NetClientDrop::kNone;
  m_codec.Reset();
}

// Returns false so a caller can record the reason and leave in one statement.
bool NetClientStream::Fail(NetClientDrop drop) {
  m_drop = drop;
  return false;
}

// Plain bytes go behind the uncut message in the record, coded bytes behind the incomplete frame
// in m_frames. Ask again before each read, because Received moves what is held. With 515 plain
// bytes held, 1461 are free and the room is capped at 1460. After a drop the room is 0.
u8* NetClientStream::ReadPlace(u32* room) {
  u32 left;
  u8* place;
  if (m_framed) {
    left = NET_CLIENT_FRAME_BUFFER - m_held;
    place = m_frames + m_held;
  } else {
    left = NET_RECEIVE_RECORD_SIZE - m_record.count;
    place = m_record.buffer + m_record.count;
  }
  if (m_drop != NetClientDrop::kNone) left = 0;
  *room = left < NET_CLIENT_READ_SIZE ? left : NET_CLIENT_READ_SIZE;
  return place;
}

// count must not exceed the room ReadPlace gave, since the bytes already lie in the buffer and are
// only counted here.
bool NetClientStream::Received(u32 count, u32 tick) {
  if (m_drop != NetClientDrop::kNone) return false;
  bool switched = false;
  if (!m_framed) {
    m_record.count += count;
    if (!Cut(tick, &switched)) return false;
    if (!switched) return true;
    // The bytes behind the switch message are the first frames: the server
    // may send them at once, so they can arrive in the same read.
    m_framed = true;
    // Cut has moved the bytes behind the switch message to the front of the record. They are
    // coded, so they move to the frame buffer, and the emptied record now collects decoded bytes.
    count = m_record.count;
    std::memcpy(m_frames, m_record.buffer, count);
    m_record.count = 0;
  }
  m_held += count;
  u32 pos = 0;
  // A single held byte is not enough to look at a frame head, so it waits for the next read.
  while (m_held - pos >= 2) {
    const NetFrameHead head = NetFrameReadHead(m_frames + pos, m_held - pos);
    if (head.kind == NetFrameKind::kTooShort) return Fail(NetClientDrop::kFrameTooShort);
    if (head.kind == NetFrameKind::kTooLong) return Fail(NetClientDrop::kFrameTooLong);
    // The frame is not whole yet; its bytes stay until later reads complete it.
    if (m_held - pos < head.length) break;
    // The decoded body goes behind any partial message in the record, so one message may span
    // several frames.
    const HuffmanDecodeResult r =
        m_codec.Decode(m_record.buffer + m_record.count, NET_RECEIVE_RECORD_SIZE - m_record.count,
                       m_frames + pos + head.prefix, head.length - head.prefix);
    if (r.status == HuffmanDecodeStatus::kDamaged) return Fail(NetClientDrop::kDamagedBody);
    if (r.status == HuffmanDecodeStatus::kOutputFull) return Fail(NetClientDrop::kBodyTooLarge);
    m_record.count += r.bytes;
    // Cutting after each frame frees the record for the next body. It also applies a code-length
    // update before the next frame is decoded, which the following frames depend on.
    if (!Cut(tick, &switched)) return false;
    pos += head.length;
  }
  // Slides the unfinished frame to the front: with 300 bytes held and frames of 120 and 100 used,
  // pos is 220 and 80 bytes stay.
  if (pos > 0) {
    std::memmove(m_frames, m_frames + pos, m_held - pos);
    m_held -= pos;
  }
  return true;
}

// Copies in pieces no larger than the current room and so passes through the same buffers and
// checks as socket reads. A false answer leaves the remaining bytes untaken.
bool NetClientStream::Feed(const u8* bytes, u32 count, u32 tick) {
  while (count > 0) {
    u32 room;
    u8* place = ReadPlace(&room);
    if (room == 0) return false;
    const u32 n = count < room ? count : room;
    std::memcpy(place, bytes, n);
    if (!Received(n, tick)) return false;
    bytes += n;
    count -= n;
  }
  return m_drop == NetClientDrop::kNone;
}

// Passes each whole message in the record to the sink and moves the unfinished tail to the front.
// With messages of 10 and 20 bytes in 35, both are passed on and 5 bytes remain. It stops early at
// the switch message and reports it through switched.
bool NetClientStream::Cut(u32 tick, bool* switched) {
  u8* const buffer = m_record.buffer;
  const u32 count = m_record.count;
  u32 pos = 0;
  bool ok = true;
  while (pos < count) {
    u8* message = buffer + pos;
    const NetSize s = NetServerMessageSize(message, count - pos);
    // Too few bytes to tell the size; wait for more.
    if (s.kind == NetSizeKind::kOpen) break;
    if (s.kind == NetSizeKind::kNone) {
      ok = Fail(NetClientDrop::kNoSize);
      break;
    }
    if (s.kind == NetSizeKind::kMalformed) {
      ok = Fail(NetClientDrop::kMalformedSize);
      break;
    }
    // The size is known but the message has not fully arrived.
    if (s.size > count - pos) break;
    // A connection message with a zero second byte is an ordinary message. With a nonzero one it
    // carries code lengths, and in the plain phase it also starts the frames.
    const bool switching = message[0] == NET_S2C_CONNECTION && message[1] != 0;
    if (switching) {
      u8 lengths[256];
      // A refused table leaves the current one in use.
      if (NetCodeUpdateLengths(message, s.size, lengths)) m_codec.Build(lengths);
    } else if (message[0] == NET_S2C_RECEIVE_TIME) {
      // Writes the arrival tick into the message itself, so the sink already sees it.
      KStore32(message + NET_RECEIVE_TIME_OFFSET, tick);
    }
    m_sink(m_context, message, s.size);
    pos += s.size;
    // What follows the switch message is coded and must not be sized as plain messages. Once
    // frames run, the same message only updates the table and cutting goes on.
    if (switching && !m_framed) {
      *switched = true;
      break;
    }
  }
  // Also runs after a failure, which leaves the offending bytes at the front of the record. The
  // ranges may overlap, hence memmove.
  std::memmove(buffer, buffer + pos, count - pos);
  m_record.count = count - pos;
  return ok;
}

// ------------------------------------------------------------- the transport

NetClient::NetClient(u16 port) : m_port(port) {}

NetClient::~NetClient() { Close(); }

// Called by the stream from Receive, which already holds m_lock.
void NetClient::OnMessage(void* self, const u8* message, u32 size) {
  static_cast<NetClient*>(self)->Append(message, size, 0);
}

// The caller holds m_lock, and size must fit NET_MAX_MESSAGE. The node belongs to its queue until
// Pop or FreeQueue deletes it.
void NetClient::Append(const u8* message, u32 size, u32 tick) {
  if (m_overflowed) return;
  // Both queues count together: the 20000th waiting message is taken, the next one overflows. Once
  // that happens, further messages are ignored until Close.
  if (m_queuedMessages + 1 > NET_CLIENT_QUEUE_MAX_MESSAGES || m_queuedBytes + size > NET_CLIENT_QUEUE_MAX_BYTES) {
    // The server sends faster than the client takes: its connection ends.
    m_overflowed = true;
    m_connected.store(false);
    return;
  }
  ++m_queuedMessages;
  m_queuedBytes += size;
  auto* node = new NetMessageNode;
  std::memcpy(node->data, message, size);
  node->size = size;
  node->receiveTick = tick;
  node->next = nullptr;
  // Order is kept within each queue, not between the two.
  Queue& q = message[0] < NET_S2C_FIRST_SYSTEM ? m_game : m_system;
  if (q.tail) {
    q.tail->next = node;
  } else {
    q.head = node;
  }
  q.tail = node;
}

i32 NetClient::Start(u32 mode, const char* address) {
  if (m_started) Close();
  m_mode = mode;
  // Close leaves the stop flag set; without this reset the new threads would leave at once.
  m_stop.store(false);
  m_connected.store(false);
  m_stream = new NetClientStream(&NetClient::OnMessage, this);
  // Set before the steps that can fail, so Close still frees the stream after a failed start.
  m_started = true;
  if (IsInProcess()) {
    static const u8 kLocalStart[2] = {NET_S2C_CONNECTION, 0x00};
    if (!m_localServer) return 0;
    return m_localServer->SendToClient(0, 0, kLocalStart, sizeof(kLocalStart)) ? NET_CONNECT_DONE : 0;
  }
  // The connect thread works from this copy, so the caller's string need not outlive the call.
  // Text beyond 63 characters is cut.
  std::snprintf(m_address, sizeof(m_address), "%s", address ? address : "");
  m_connectThread = PlatThreadStart(&NetClient::ConnectThread, this, "NetConnect");
  return m_connectThread ? 1 : 0;
}

void NetClient::ConnectThread(void* self) { static_cast<NetClient*>(self)->Connect(); }

// Runs on the connect thread. m_socket is set only at the very end, so after the join an invalid
// socket tells WaitConnected that the connect failed. Each failure after startup calls
// PlatSocketCleanup itself; after success, Close does.
void NetClient::Connect() {
  if (!PlatSocketStartup()) {
    m_lastError.store(PLAT_WSANOTINITIALISED);
    return;
  }
  u32 address = 0;
  // Dotted text is used as it is; anything else goes through name resolution, whose text is then
  // parsed the same way.
  const char* dotted = PlatSocketParseDotted(m_address, &address) ? m_address : SockResolveHostToText(m_address);
  if (!dotted || !PlatSocketParseDotted(dotted, &address)) {
    m_lastError.store(PlatGetLastError());
    PlatSocketCleanup();
    return;
  }
  PlatSocketHandle s = PlatSocketOpenTcp();
  if (s == PLAT_INVALID_SOCKET) {
    m_lastError.store(PlatGetLastError());
    PlatSocketCleanup();
    return;
  }
  if (m_localAddress) {
    // Port 0 lets the system pick the local port.
    const PlatSockAddrIn from = PlatSocketAddress(m_localAddress, 0);
    if (PlatSocketBind(s, &from) != 0) {
      m_lastError.store(PlatGetLastError());
      PlatSocketClose(s);
      PlatSocketCleanup();
      return;
    }
  }
  PlatSocketSetNoDelay(s, true);
  PlatSocketSetKeepAlive(s, true);
  // Connected without blocking, so a close during the connect is seen within
  // one wait.
  PlatSocketSetNonBlocking(s, true);
  const PlatSockAddrIn to = PlatSocketAddress(address, m_port);
  bool connected = PlatSocketConnect(s, &to) == 0;
  if (!connected && PlatGetLastError() == PLAT_WSAEINPROGRESS) {
    while (!m_stop.load()) {
      u32 signalled = 0;
      // A wait that times out goes back to the stop flag, so a close is noticed within about 100
      // ms.
      const int r = PlatSocketPoll(s, PLAT_POLL_WRITE, NET_CLIENT_POLL_MS, &signalled);
      if (r < 0) break;
      if (r == 0) continue;
      PlatSockAddrIn peer;
      // A socket also turns writable when the connect failed; only a connected one has a peer
      // name.
      connected = PlatSocketGetPeerName(s, &peer);
      break;
    }
  }
  if (!connected || m_stop.load()) {
    m_lastError.store(PlatGetLastError());
    PlatSocketClose(s);
    PlatSocketCleanup();
    return;
  }
  // Sends block again from here on, limited by the send timeout.
  PlatSocketSetNonBlocking(s, false);
  PlatSocketSetSendTimeout(s, NET_CLIENT_SEND_TIMEOUT_MS);
  PlatCritSectLock hold(m_lock);
  m_socket = s;
}

// Meant to be called repeatedly while it answers pending. Once the receive thread exists it keeps
// answering done, even if the connection has dropped since; IsConnected tells that.
i32 NetClient::WaitConnected() {
  if (IsInProcess()) return NET_CONNECT_DONE;
  if (!m_started) return NET_CONNECT_FAILED;
  if (m_connectThread) {
    if (!PlatThreadJoin(m_connectThread, NET_CLIENT_POLL_MS)) return NET_CONNECT_PENDING;
    // Cleared so that neither a later call nor StopThreads joins the thread a second time.
    m_connectThread = nullptr;
  }
  if (m_receiveThread) return NET_CONNECT_DONE;
  {
    PlatCritSectLock hold(m_lock);
    if (m_socket == PLAT_INVALID_SOCKET) return NET_CONNECT_FAILED;
    // Set before the receive thread starts, so it cannot overwrite a disconnect that thread
    // reports.
    m_connected.store(true);
  }
  m_receiveThread = PlatThreadStart(&NetClient::ReceiveThread, this, "NetReceive");
  if (!m_receiveThread) {
    SetConnected(false);
    return NET_CONNECT_FAILED;
  }
  return NET_CONNECT_DONE;
}

void NetClient::ReceiveThread(void* self) { static_cast<NetClient*>(self)->Receive(); }

// Polls without the lock, so pops are not held up while nothing arrives, and takes it only to read
// and cut. leaving both ends the loop and names the exit in the debug output.
void NetClient::Receive() {
  const char* leaving = nullptr;
  while (!leaving) {
    if (m_stop.load()) {
      leaving = "Client thread close #2\n";
      break;
    }
    u32 signalled = 0;
    const int waited = PlatSocketPoll(m_socket, PLAT_POLL_READ, NET_CLIENT_POLL_MS, &signalled);
    if (waited == 0) continue;
    if (waited < 0) {
      // The thread keeps polling; the watchdog sees the flag.
      SetConnected(false);
      PlatSleep(NET_CLIENT_POLL_MS);
      continue;
    }
    if (!(signalled & PLAT_POLL_READ)) continue;
    if (m_stop.load()) {
      leaving = "Client thread close #3\n";
      break;
    }
    PlatCritSectLock hold(m_lock);
    // StopThreads sets the flag under this lock, so it may have changed while this thread waited
    // for it.
    if (m_stop.load()) {
      leaving = "Client thread close #3\n";
      break;
    }
    u32 room = 0;
    u8* place = m_stream->ReadPlace(&room);
    const int got = PlatSocketRecv(m_socket, place, static_cast<i32>(room));
    if (got > 0) {
      // The overflow is tested separately because the sink returns nothing: Received can succeed
      // although Append refused a message.
      if (!m_stream->Received(static_cast<u32>(got), PlatGetTickCount()) || m_overflowed) {
        // Bytes no server of ours sends: this connection ends here. The
        // socket is only shut down; Close closes it.
        PlatSocketShutdown(m_socket);
        m_connected.store(false);
        leaving = "Client thread close #4\n";
      }
    } else if (got < 0) {
      // Passing conditions, not a lost connection; continue releases the lock and polls again.
      if (PlatGetLastError() == PLAT_WSAEWOULDBLOCK || PlatGetLastError() == PLAT_WSAEINTR) continue;
      m_lastError.store(PlatGetLastError());
      m_connected.store(false);
      leaving = "Client thread close #5\n";
    } else {
      // A read of 0 bytes means the server closed its side.
      m_connected.store(false);
      leaving = "Client thread close #6\n";
    }
  }
  PlatDebugOutput(leaving);
}

// In process, a started transport counts as connected without a look at m_connected.
bool NetClient::IsConnected() {
  if (!m_started) return false;
  if (IsInProcess()) return true;
  return m_connected.load();
}

NetClientDrop NetClient::LastDrop() {
  PlatCritSectLock hold(m_lock);
  // Without a stream, before Start or after Close, the answer is kNone.
  return m_stream ? m_stream->Drop() : NetClientDrop::kNone;
}

// Removes the oldest message even if the copy was cut: with capacity 100, a message of 300 bytes
// gives 100 bytes and the answer 300. A null buffer discards the message. In delayed mode a head
// younger than 500 ms reads as an empty queue; a receive tick of 0xFFFFFF00 and a current tick of
// 0x100 differ by 512, so that message is due.
i32 NetClient::Pop(Queue& queue, u8* buffer, u32 capacity) {
  PlatCritSectLock hold(m_lock);
  NetMessageNode* node = queue.head;
  if (!node) return -1;
  // Unsigned difference: the tick wraps.
  if (m_mode == NET_MODE_LOCAL_DELAYED && PlatGetTickCount() - node->receiveTick < NET_LOCAL_DELAY_MS) return -1;
  const u32 copy = capacity < NET_MAX_MESSAGE ? capacity : NET_MAX_MESSAGE;
  if (buffer) std::memcpy(buffer, node->data, copy < node->size ? copy : node->size);
  queue.head = node->next;
  // Otherwise Append would link the next message to the deleted node.
  if (!queue.head) queue.tail = nullptr;
  const i32 size = static_cast<i32>(node->size);
  --m_queuedMessages;
  m_queuedBytes -= node->size;
  delete node;
  return size;
}

bool NetClient::QueueOverflowed() {
  PlatCritSectLock hold(m_lock);
  return m_overflowed;
}

i32 NetClient::PopSystemMessage(u8* buffer, u32 capacity) { return Pop(m_system, buffer, capacity); }
i32 NetClient::PopGameMessage(u8* buffer, u32 capacity) { return Pop(m_game, buffer, capacity); }

// Lowers the shared counters node by node, so they are back at 0 once both queues are freed.
void NetClient::FreeQueue(Queue& queue) {
  PlatCritSectLock hold(m_lock);
  while (NetMessageNode* node = queue.head) {
    queue.head = node->next;
    --m_queuedMessages;
    m_queuedBytes -= node->size;
    delete node;
  }
  queue.tail = nullptr;
}

u32 NetClient::Send(const u8* bytes, u32 length) {
  if (!m_started || !bytes || length == 0) return 0;
  if (IsInProcess()) {
    if (length > NET_MAX_MESSAGE) ERROR_HALT(__LINE__);
    return SendLocal(bytes, length) ? 1 : 0;
  }
  return SendRaw(bytes, length);
}

// Needs the receive thread, so it sends nothing until WaitConnected has answered done. It takes no
// lock, so receiving goes on while a send blocks.
u32 NetClient::SendRaw(const u8* bytes, u32 length) {
  if (!m_started || IsInProcess() || m_socket == PLAT_INVALID_SOCKET || !m_receiveThread) return 0;
  u32 sent = 0;
  while (sent < length) {
    // A send may take only part: if 600 of 1000 bytes go out, the next call starts at offset 600
    // with 400 left.
    const int n = PlatSocketSend(m_socket, bytes + sent, static_cast<i32>(length - sent));
    if (n <= 0) {
      // An interrupted send is repeated. Other failures mark the connection as down and answer 0,
      // even if earlier parts were already sent.
      if (n < 0 && PlatGetLastError() == PLAT_WSAEINTR) continue;
      OnSocketError();
      return 0;
    }
    sent += static_cast<u32>(n);
  }
  return sent;
}

bool NetClient::SendLocal(const u8* bytes, u32 length) {
  if (length > NET_MAX_MESSAGE) ERROR_HALT(__LINE__);
  return m_localServer && m_localServer->InjectLocal(bytes, length);
}

void NetClient::DeliverLocal(const u8* bytes, u32 length) {
  if (!bytes) return;
  PlatCritSectLock hold(m_lock);
  // One tick for the whole batch, so delayed mode makes its messages due together.
  const u32 now = PlatGetTickCount();
  u32 pos = 0;
  while (pos < length) {
    const NetSize s = NetServerMessageSize(bytes + pos, length - pos);
    // A rest whose size cannot be told is dropped quietly, while the size errors tested below
    // halt.
    if (s.kind == NetSizeKind::kOpen || s.kind == NetSizeKind::kNone) return;
    // The in-process server hands whole messages of its own making.
    if (s.kind == NetSizeKind::kMalformed || s.size > length - pos || bytes[pos] > NET_S2C_LAST_ID)
      ERROR_HALT(__LINE__);
    Append(bytes + pos, s.size, now);
    pos += s.size;
  }
}

// The flag and the shutdown happen under the lock, the joins outside it: the receive thread takes
// the same lock and could never finish if it were held here.
void NetClient::StopThreads() {
  {
    PlatCritSectLock hold(m_lock);
    m_stop.store(true);
    // Wakes a receive or wait in progress; the socket itself stays until the
    // threads are gone.
    if (m_socket != PLAT_INVALID_SOCKET) PlatSocketShutdown(m_socket);
  }
  // Both threads look at the stop flag at least every 100 ms.
  if (m_connectThread) {
    PlatThreadJoin(m_connectThread);
    m_connectThread = nullptr;
  }
  if (m_receiveThread) {
    PlatThreadJoin(m_receiveThread);
    m_receiveThread = nullptr;
  }
}

// The order matters: the threads use the socket and the stream, so they are joined before either
// is released. Calling it again without a new Start does nothing.
i32 NetClient::Close() {
  if (!m_started) return IsInProcess() ? 1 : 0;
  StopThreads();
  FreeQueue(m_system);
  FreeQueue(m_game);
  {
    PlatCritSectLock hold(m_lock);
    // Cleared only after both queues are empty, so the next connection starts with its full
    // bounds.
    m_overflowed = false;
  }
  i32 result = IsInProcess() ? 1 : 0;
  {
    PlatCritSectLock hold(m_lock);
    delete m_stream;
    m_stream = nullptr;
    m_connected.store(false);
    if (m_socket != PLAT_INVALID_SOCKET) {
      if (PlatSocketClose(m_socket) != 0) {
        result = static_cast<i32>(PlatGetLastError());
        m_lastError.store(PlatGetLastError());
      }
      m_socket = PLAT_INVALID_SOCKET;
      // Pairs with the startup in Connect, which leaves its cleanup to Close once the socket is
      // set.
      PlatSocketCleanup();
    }
  }
  m_started = false;
  return result;
}

bool NetClient::GetLocalAddress(char* text, u32 size) {
  if (!text || size == 0) return false;
  // Gives the caller empty text if the lookup below fails.
  text[0] = 0;
  PlatCritSectLock hold(m_lock);
  PlatSockAddrIn local;
  if (m_socket == PLAT_INVALID_SOCKET || !PlatSocketGetSockName(m_socket, &local)) return false;
  PlatSocketFormatDotted(local.address, text, size);
  return true;
}

// Takes the lock itself; code that already holds it stores to m_connected directly. In-process
// modes ignore the call.
void NetClient::SetConnected(bool connected) {
  if (IsInProcess()) return;
  PlatCritSectLock hold(m_lock);
  m_connected.store(connected);
}

void NetClient::OnSocketError() {
  // Read first, before another platform call can replace the error.
  m_lastError.store(PlatGetLastError());
  SetConnected(false);
}

// ------------------------------------------------------- the process's own

NetClient& NetClientDefault() {
  // Never deleted, so no destructor closes it at exit; a connection ends through NetClientClose.
  static NetClient* client = new NetClient();
  return *client;
}

// These calls share one transport, so a second Start closes the connection an earlier caller
// opened.
i32 NetClientStart(u32 mode, const char* address) { return NetClientDefault().Start(mode, address); }
i32 NetClientWaitConnected() { return NetClientDefault().WaitConnected(); }
bool NetClientIsConnected() { return NetClientDefault().IsConnected(); }
bool NetClientQueueOverflowed() { return NetClientDefault().QueueOverflowed(); }
i32 NetClientPopSystemMessage(u8* buffer, u32 capacity) { return NetClientDefault().PopSystemMessage(buffer, capacity); }
i32 NetClientPopGameMessage(u8* buffer, u32 capacity) { return NetClientDefault().PopGameMessage(buffer, capacity); }
u32 NetClientSend(const u8* bytes, u32 length) { return NetClientDefault().Send(bytes, length); }
u32 NetClientSendRaw(const u8* bytes, u32 length) { return NetClientDefault().SendRaw(bytes, length); }
bool NetClientSendLocal(const u8* bytes, u32 length) { return NetClientDefault().SendLocal(bytes, length); }
void NetClientDeliverLocal(const u8* bytes, u32 length) { NetClientDefault().DeliverLocal(bytes, length); }
i32 NetClientClose() { return NetClientDefault().Close(); }
bool NetClientGetLocalAddress(char* text, u32 size) { return NetClientDefault().GetLocalAddress(text, size); }
void NetClientSetConnected(bool connected) { NetClientDefault().SetConnected(connected); }
void NetClientMarkDisconnected() { NetClientDefault().MarkDisconnected(); }
void NetClientOnSocketError() { NetClientDefault().OnSocketError(); }
void NetSetMode(u32 mode) { NetClientDefault().SetMode(mode); }
bool NetIsInProcess() { return NetClientDefault().IsInProcess(); }
bool NetIsDelayedInProcess() { return NetClientDefault().IsDelayedInProcess(); }
u32 NetGetLastError() { return NetClientDefault().GetLastError(); }

u16 NetGamePortSetting() {
  u32 port = 0;
  // A number past the port range is refused, not cut: 70000 gives 0, where a plain cast would give
  // 4464.
  if (!KRegLoadValue("Vharune II", "GamePort", 0, &port) || port == 0 || port > 0xFFFF) return 0;
  return static_cast<u16>(port);
}

u32 NetLocalAddressSetting() {
  char text[64] = {};
  u32 address = 0;
  // An empty text counts as unset.
  if (!KRegLoadString("Vharune II", "LocalAddress", 0, text, sizeof(text)) || !text[0]) return 0;
  return PlatSocketParseDotted(text, &address) ? address : 0;
}
