// The client side of the game transport: one connection of a game client to a
// game server over TCP or, when the server runs in this process, without a
// socket. It cuts the server's stream into messages and keeps them in a game
// queue and a system queue for the client core, and sends the client's bytes.
// A transport is an object; the NetClient* functions act on the process's own.
#pragma once

#include <atomic>

#include "Corbel/Src/PacketHuffman.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTypes.h"
#include "net/SRC/VqNet.h"

// Transport modes.
enum : u32 {
  NET_MODE_SOCKETS = 0,
  NET_MODE_LOCAL = 1,          // server in this process
  NET_MODE_LOCAL_DELAYED = 2,  // the same, each message held 500 ms
};
inline constexpr u32 NET_LOCAL_DELAY_MS = 500;

// NetClient::WaitConnected answers.
enum : i32 {
  NET_CONNECT_FAILED = 0,
  NET_CONNECT_PENDING = 1,
  NET_CONNECT_DONE = 2,
};

// Buffers of the receive side: one read, the uncut stream, and the coded
// frames not yet whole (the longest incomplete frame plus one read).
inline constexpr u32 NET_CLIENT_READ_SIZE = 1460;
inline constexpr u32 NET_RECEIVE_RECORD_SIZE = 1976;
inline constexpr u32 NET_CLIENT_FRAME_BUFFER = 2496;
static_assert(NET_CLIENT_FRAME_BUFFER >= NET_MAX_FRAME - 1 + NET_CLIENT_READ_SIZE, "an incomplete frame and one read");

// How long close waits for the receive thread, and one wait for readable data.
inline constexpr u32 NET_CLIENT_CLOSE_WAIT_MS = 6000;
inline constexpr u32 NET_CLIENT_POLL_MS = 100;
inline constexpr u32 NET_CLIENT_SEND_TIMEOUT_MS = 3000;

// One received message.
struct NetMessageNode {
  u8 data[NET_MAX_MESSAGE];
  u32 size;
  u32 receiveTick;  // when it was queued on the in-process path; 0 from a socket
  NetMessageNode* next;
};

// The received stream not yet cut into messages.
struct NetReceiveRecord {
  u8 buffer[NET_RECEIVE_RECORD_SIZE];
  u32 count;
};

// Why a transport gave up its server's stream.
enum class NetClientDrop : u8 {
  kNone,
  kMalformedSize,  // a size of 0, inside its own rule's bytes, or above 516
  kNoSize,         // an id without a size, or a string that never ends
  kFrameTooShort,  // a frame length without a body
  kFrameTooLong,   // a frame longer than a server sends
  kDamagedBody,    // a body that is no whole code
  kBodyTooLarge,   // a body that decodes to more than the record holds
};
const char* NetClientDropText(NetClientDrop drop);

// Cuts the server's stream: plain messages until the switch message, then
// frames of coded bytes. Each whole message goes to the sink. Holds its own
// code table, so a code-length update changes only this stream.
class NetClientStream {
 public:
  // The message lies in the stream's record until the sink returns.
  using Sink = void (*)(void* context, const u8* message, u32 size);
  NetClientStream(Sink sink, void* context);
  NetClientStream(const NetClientStream&) = delete;
  NetClientStream& operator=(const NetClientStream&) = delete;

  // Back to the plain phase, empty, with the fixed table.
  void Reset();
  // Where the next read goes and how much it may take (never 0 before a drop).
  u8* ReadPlace(u32* room);
  // count bytes were read into ReadPlace: decodes and cuts them. False once
  // the stream was given up (see Drop); nothing more is taken then.
  bool Received(u32 count, u32 tick);
  // Received for bytes from elsewhere, in reads of the largest size.
  bool Feed(const u8* bytes, u32 count, u32 tick);

  bool Framed() const { return m_framed; }
  NetClientDrop Drop() const { return m_drop; }
  const HuffmanCodec& Codec() const { return m_codec; }
  u32 HeldFrameBytes() const { return m_held; }
  u32 HeldRecordBytes() const { return m_record.count; }

 private:
  bool Cut(u32 tick, bool* switched);
  bool Fail(NetClientDrop drop);

  Sink m_sink;
  void* m_context;
  NetReceiveRecord m_record;
  u8 m_frames[NET_CLIENT_FRAME_BUFFER];
  u32 m_held;
  bool m_framed;
  NetClientDrop m_drop;
  HuffmanCodec m_codec;
};

// The server side as an in-process client sees it.
class NetLocalServer {
 public:
  virtual ~NetLocalServer() = default;
  // The server's send, as the transport's in-process connection uses it.
  virtual u32 SendToClient(u32 sendMode, u32 clientId, const u8* bytes, u32 length) = 0;
  // Queues one client message in client 0's name; true when it was queued.
  virtual bool InjectLocal(const u8* bytes, u32 length) = 0;
};

// The queues of received messages hold at most this much together; a server
// that sends more than the client takes ends its connection.
inline constexpr u32 NET_CLIENT_QUEUE_MAX_BYTES = 4u << 20;
inline constexpr u32 NET_CLIENT_QUEUE_MAX_MESSAGES = 20000;

class NetClient {
 public:
  // port: where socket mode connects.
  explicit NetClient(u16 port = NET_DEFAULT_PORT);
  ~NetClient();  // closes
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // The in-process server of the local modes (not owned).
  void SetLocalServer(NetLocalServer* server) { m_localServer = server; }
  void SetPort(u16 port) { m_port = port; }
  u16 Port() const { return m_port; }
  // Socket mode: the local address the connection goes out from (as
  // PlatSocketParseDotted gives it); 0 lets the system choose.
  void SetLocalAddress(u32 address) { m_localAddress = address; }

  // Socket mode: 1 once the connect thread runs (0 when it could not start).
  // In-process modes: 2 when the server took the in-process start, else 0.
  // A started transport is closed first.
  i32 Start(u32 mode, const char* address);
  // NET_CONNECT_*; in socket mode waits up to 100 ms for the connect.
  i32 WaitConnected();
  bool IsConnected();
  // The oldest message's size (capacity may cut the copy), or -1 when none.
  i32 PopSystemMessage(u8* buffer, u32 capacity);
  i32 PopGameMessage(u8* buffer, u32 capacity);
  // Socket mode: bytes sent (0 on failure); in-process: 1 when the server
  // queued them; 0 before Start.
  u32 Send(const u8* bytes, u32 length);
  u32 SendRaw(const u8* bytes, u32 length);
  bool SendLocal(const u8* bytes, u32 length);
  // Whole messages from the in-process server into the queues.
  void DeliverLocal(const u8* bytes, u32 length);
  // Stops and joins both threads, then frees the queues and the record.
  // In-process 1; socket mode 0, or the error of closing the socket.
  i32 Close();

  // The socket's local IPv4 address as dotted text (empty without one).
  bool GetLocalAddress(char* text, u32 size);
  void SetConnected(bool connected);
  void MarkDisconnected() { SetConnected(false); }
  void OnSocketError();
  void SetMode(u32 mode) { m_mode = mode; }
  u32 Mode() const { return m_mode; }
  bool IsInProcess() const { return m_mode == NET_MODE_LOCAL || m_mode == NET_MODE_LOCAL_DELAYED; }
  bool IsDelayedInProcess() const { return m_mode == NET_MODE_LOCAL_DELAYED; }
  u32 GetLastError() const { return m_lastError.load(); }
  // Why the server's stream was given up; kNone while it is taken.
  NetClientDrop LastDrop();
  // Whether a message found the queues full (past the bounds above): the
  // connection is then down and nothing more is queued until Close.
  bool QueueOverflowed();
  bool Started() const { return m_started; }

 private:
  struct Queue {
    NetMessageNode* head = nullptr;
    NetMessageNode* tail = nullptr;
  };
  static void ConnectThread(void* self);
  static void ReceiveThread(void* self);
  static void OnMessage(void* self, const u8* message, u32 size);
  void Connect();
  void Receive();
  void Append(const u8* message, u32 size, u32 tick);
  i32 Pop(Queue& queue, u8* buffer, u32 capacity);
  void FreeQueue(Queue& queue);
  void StopThreads();

  u32 m_mode = NET_MODE_SOCKETS;
  u16 m_port;
  u32 m_localAddress = 0;
  bool m_started = false;
  char m_address[64] = {};
  NetLocalServer* m_localServer = nullptr;

  PlatCritSect m_lock;  // the queues, the record, the stream, the flags
  PlatSocketHandle m_socket = PLAT_INVALID_SOCKET;
  PlatThread* m_connectThread = nullptr;
  PlatThread* m_receiveThread = nullptr;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_connected{false};
  std::atomic<u32> m_lastError{0};
  Queue m_game;
  Queue m_system;
  u32 m_queuedBytes = 0, m_queuedMessages = 0;  // both queues together
  bool m_overflowed = false;
  NetClientStream* m_stream = nullptr;  // present between Start and Close
};

// The process's transport and the client core's calls on it.
NetClient& NetClientDefault();
// TCP/IP games: the port the setting "GamePort" names, for the host and the
// joiner alike; 0 when it is unset or names no port.
u16 NetGamePortSetting();
// The address "LocalAddress" names (network order), which a TCP/IP host
// listens at; 0 (every address) when it is unset or not a dotted address.
u32 NetLocalAddressSetting();
i32 NetClientStart(u32 mode, const char* address);
i32 NetClientWaitConnected();
bool NetClientIsConnected();
bool NetClientQueueOverflowed();
i32 NetClientPopSystemMessage(u8* buffer, u32 capacity);
i32 NetClientPopGameMessage(u8* buffer, u32 capacity);
u32 NetClientSend(const u8* bytes, u32 length);
u32 NetClientSendRaw(const u8* bytes, u32 length);
bool NetClientSendLocal(const u8* bytes, u32 length);
void NetClientDeliverLocal(const u8* bytes, u32 length);
i32 NetClientClose();
bool NetClientGetLocalAddress(char* text, u32 size);
void NetClientSetConnected(bool connected);
void NetClientMarkDisconnected();
void NetClientOnSocketError();
void NetSetMode(u32 mode);
bool NetIsInProcess();
bool NetIsDelayedInProcess();
u32 NetGetLastError();
