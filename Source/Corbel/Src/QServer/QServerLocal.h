// The queue server's records and the calls its two layers share.
#pragma once

#include <atomic>
#include <deque>
#include <unordered_map>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "Corbel/Src/QServer/QsCut.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatPoll.h"
#include "Platform/PlatThread.h"

// Operation tags: low bits tell a read (1) from a write (2); bit 4 marks one pending.
enum : u32 {
  QS_TAG_READ = 1,
  QS_TAG_WRITE = 2,
  QS_TAG_PENDING = 0x10,
};

inline constexpr u32 QS_MAX_TRUSTED_NETWORKS = 256;
inline constexpr u32 QS_BAN_SECONDS = 120;
inline constexpr u32 QS_RECONNECT_WINDOW_MS = 15000;
inline constexpr u32 QS_SPAM_LIMIT = 1000;
inline constexpr u32 QS_SPAM_DECAY_MS = 1000;
inline constexpr u32 QS_SPAM_DECAY = 200;
inline constexpr u32 QS_ACCEPT_RETRY_MS = 100;
inline constexpr u32 QS_ACCEPTS_PER_SECOND = 115;
inline constexpr u32 QS_SELECT_BATCH = 64;

u32 QSClockTicks();

// The messages of one client id, a list of them per message list, and its
// places in the lists' rings of senders. The application pops a list's
// messages one sender at a time, in turn, so a client's own messages keep
// their order and a quiet client never waits behind all of a flooder's.
struct QSQueueOwner {
  u32 clientId = 0;
  bool clientAlive = false;  // a client record holds it
  bool hadClient = false;    // it belonged to a client record once
  u32 queued = 0;            // messages in all its lists
  std::vector<QSMessageList> lists;
  std::vector<QSQueueOwner*> next;  // per list: the next sender in that list's ring
  std::vector<u32> linked;          // per list: its messages the ring counts (0: not in the ring)
};

// Per message list: the senders that have messages in it, the next to be
// popped at the head, and the count of all their messages in it.
struct QSRing {
  QSQueueOwner* head = nullptr;
  QSQueueOwner* tail = nullptr;
  u32 count = 0;
};

struct TCLIENT {
  u32 clientID;
  TCLIENT* ptNextClient;
  QSQueueOwner* queue;  // its messages (under the main lock)
  std::atomic<i32> refCount;
  std::atomic<u32> closed;
  PlatSocketHandle hSocket;  // under the client lock
  u32 portIndex;
  u32 address;
  TCLIENT* nextByAddress;
  std::atomic<u32> userValue;
  u32 spamDecayTick;
  u32 spamScore;
  PlatCritSect lock;
  u32 readOverlappedTag;
  u32 writeOverlappedTag;
  // Bytes not yet sent, in send order; the first one sent up to pendingOffset.
  std::deque<std::vector<u8>> pendingWrites;
  u32 pendingOffset;
  std::atomic<u32> pendingBytes;  // changed under the client lock
  PlatSockAddrIn localAddress;
  PlatSockAddrIn peerAddress;
  u32 connectedTime;
  std::atomic<u32> lastReceiveTime;
  std::atomic<u64> receivedBytes{0};  // read from its socket since the accept
  std::atomic<u32> lastSendTime;
  // Messages of this client waiting in the lists (changed under the main lock),
  // and whether its socket rests until the application drains them.
  std::atomic<u32> queuedMessages;
  std::atomic<u32> queuedBytes;
  std::atomic<bool> readPaused;  // changed under the client lock
  u32 nMsgBuffSize;
  // Room past the buffer for the copies of queued messages (QS_COPY_SLACK).
  u8 readBuffer[READ_BUFFER_SIZE + QS_COPY_SLACK];
  u32 acceptTick = QSClockTicks();  // layer clock
};

struct QSBanEntry {
  u32 address;
  u32 probationSeconds;
  u32 refusalSeconds;
  QSBanEntry* next;
};

struct QSAddressCount {
  u32 address;
  u32 count;
  QSAddressCount* next;
};

struct QSReconnectEntry {
  u32 address;
  u32 firstTick;
  u32 count;
  QSReconnectEntry* next;
};

struct QSTrustedNetwork {
  u32 address;
  u32 prefix;
};

struct QSClientBucket {
  TCLIENT* head = nullptr;
  PlatCritSect lock;
};

// One listening port of the epoll layer.
struct QSNTPort {
  PlatSocketHandle listener = PLAT_INVALID_SOCKET;
  PlatPoller* epoll = nullptr;        // stands for the port's completion port
  PlatPoller* acceptPoller = nullptr;  // the accept thread's waits, woken by a stop
  PlatThread* acceptThread = nullptr;
  std::atomic<bool> acceptStop{false};
  PlatThread* readThread = nullptr;
  std::atomic<bool> readStop{false};
};

struct TQSERVER {
  u32 fUseNT = 0;
  u32 lastClientId = 0;
  u32 clientBucketCount = 16;
  u32 clientBucketMask = 15;
  u32 addressCountBucketCount = 17;
  QSClientBucket* clientBuckets = nullptr;
  u32 selectBucketCount = 16;
  TCLIENT** addressBuckets = nullptr;
  u32 addressBucketCount = 16;
  PlatCritSect addressLock;
  QSAddressCount** addressCounts = nullptr;
  QSTrustedNetwork trusted[QS_MAX_TRUSTED_NETWORKS] = {};
  std::atomic<u32> trustedCount{0};
  QSReconnectEntry* reconnectHead = nullptr;
  QSReconnectEntry* reconnectTail = nullptr;
  PlatCritSect mainLock;
  u32 mode = 0;
  QSRing* rings = nullptr;
  u32 nNumMsgLists = 0;
  std::unordered_map<u32, QSQueueOwner*> owners;  // by client id
  std::atomic<u32> clientCount{0};
  // Connections the accept checks let in and turned away.
  std::atomic<u32> admitted{0};
  std::atomic<u32> turnedAway{0};
  std::atomic<i32> maxConnectionsPerAddress{-1};
  i64 lastAgeTick = -1;
  QSBanEntry* freeBans = nullptr;
  u32 banCount = 0;
  PlatCritSect banLock;
  QSBanEntry** banBuckets = nullptr;
  u32 banBucketCount = 1;
  PlatCritSect statsLock;
  QSPortStatistics stats[QS_MAX_PORTS] = {};
  std::atomic<u32> numPorts{0};
  PlatSocketHandle listeners[QS_MAX_PORTS] = {PLAT_INVALID_SOCKET, PLAT_INVALID_SOCKET, PLAT_INVALID_SOCKET,
                                              PLAT_INVALID_SOCKET};
  u16 ports[QS_MAX_PORTS] = {};
  std::atomic<u32> portValues[QS_MAX_PORTS] = {};
  std::atomic<QSBanHook> banHook{nullptr};
  QSValidateHook validate = nullptr;
  std::atomic<QSCutHook> cutHook{nullptr};
  QSConnectHook onConnect = nullptr;
  QSCloseHook onClose = nullptr;
  QSDeliverHook deliver = nullptr;
  std::atomic<u32> banning{1};
  u16 requestedPort = 0;
  u32 listenAddress = 0;
  bool socketsStarted = false;
  bool layerRunning = false;

  // Sockets of closed clients wait here for a thread of their own to close
  // them: the system may take milliseconds to free what a peer that never
  // read left queued, time the thread that closed the client must not lose.
  PlatCritSect closeLock;
  std::vector<PlatSocketHandle> toClose;  // under closeLock
  PlatEvent closeEvent{false, false};
  PlatThread* closer = nullptr;
  bool closerStopping = false;  // under closeLock

  // Poll layer.
  PlatEvent messageEvent{false, false};
  PlatThread* serviceThread = nullptr;
  std::atomic<bool> stopSelect{false};
  PlatPoller* poller = nullptr;
  u32 walkBucket = 0;      // where the next pass goes on
  u32 walkAfterId = 0;     // 0: from the bucket's head
  u32 acceptRetryTick = 0;  // the listener rests until then after a shortage
  bool acceptRetry = false;

  // Epoll layer.
  QSNTPort nt[QS_MAX_PORTS];
  bool readInThread = true;
};

// The layer clock (milliseconds, wrapping) and a wait on it.
u32 QSClockTicks();
bool QSClockIsTest();
// True when time a is at or after time b on the wrapping clock.
inline bool QSTickReached(u32 a, u32 b) { return static_cast<i32>(a - b) >= 0; }

// Log lines of the queue server (name "" for the default log).
void QSLog(const char* logName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Clients by id, with a reference the caller gives back with QSReleaseClient;
// null when the client is gone.
TCLIENT* QSFindClient(TQSERVER* server, u32 clientId);
void QSAddRef(TCLIENT* client);
// Drops a reference; the last one runs the close hook and frees the record.
// Never called under a client lock.
void QSReleaseClient(TQSERVER* server, TCLIENT* client);
// Under the client's lock: marks it closed and closes its socket; true when it
// was open, and the caller then drops the connection's reference (after
// leaving the lock).
bool QSMarkClosedLocked(TQSERVER* server, TCLIENT* client);
// Closes a client the caller holds a reference to.
void QSCloseClientRecord(TQSERVER* server, TCLIENT* client);
// Closes a client's socket on the server's closing thread (at once when it
// has none); the number stays taken until then.
void QSCloseSocketLater(TQSERVER* server, PlatSocketHandle socket);
// A new client for an admitted socket with two references: the connection's
// and the caller's, which the caller drops once done with the record (another
// thread may close the client as soon as it is in the table).
TCLIENT* QSrvAddClient(TQSERVER* server, PlatSocketHandle socket, u32 address, u32 portIndex);
// Cuts and queues what the client's read buffer holds.
void QSrvProcessMsg(TQSERVER* server, TCLIENT* client);
// Under the main lock: the queue of a client id, made when it has none; and
// the rings' share of what its lists gained since the last call.
QSQueueOwner* QSQueueOf(TQSERVER* server, u32 clientId);
void QSQueueLink(TQSERVER* server, QSQueueOwner* owner);
// Whether the client's queue is over its limits (then its socket rests), and
// below half of them again.
bool QSQueueFull(const TCLIENT* client);
bool QSQueueDrained(const TCLIENT* client);

// Refusal checks of an accepted socket, in order.
bool QSIsBanned(TQSERVER* server, u32 address);
bool QSTooManyConnections(TQSERVER* server, u32 address);
bool QSCheckReconnects(TQSERVER* server, u32 address);  // true: admitted
void QSBanAddress(TQSERVER* server, u32 address, int line);
void QSBanClient(TQSERVER* server, TCLIENT* client);
void QSUnbanAddress(TQSERVER* server, u32 address);
void QSClearBans(TQSERVER* server);
void QSAgeBans(TQSERVER* server);
u32 QSBanCount(TQSERVER* server);
// The spam check with a weight: true passes.
bool QSSpamCheck(TQSERVER* server, TCLIENT* client, u32 weight);
// The same with the client's lock held.
bool QSSpamCheckLocked(TQSERVER* server, TCLIENT* client, u32 weight);
// Everything before adding a client: 0 admitted, else the refusal's reason
// text. With stamps, the performance counter after the ban, the limit and the
// reconnect check goes into stamps[0..2] (those not reached are left alone).
const char* QSAdmitCheck(TQSERVER* server, u32 address, bool ntLayer, u64* stamps = nullptr);

// Sends through the client's layer: sends what the socket takes and keeps the
// rest in order. 1, or 0 (the client closed for errors and for too much waiting).
BOOL QSLayerSend(TQSERVER* server, TCLIENT* client, const void* bytes, u32 length);
// Sends what is pending while the socket takes it (under the client lock):
// false on an error.
bool QSFlushPendingLocked(TCLIENT* client);
// Keeps bytes to be sent after those already pending (under the client lock).
void QSPendLocked(TCLIENT* client, const u8* bytes, u32 length);

// Poll layer. A pass waits 100 ms with up to 64 clients, 50 with up to 128, ...
u32 QSSelectTimeoutMs(u32 clientCount);
bool QSStartSelect(TQSERVER* server, u16 port);
void QSStopSelect(TQSERVER* server);
// Epoll layer.
bool QSStartNT(TQSERVER* server, u16 port);
bool QSNTInit(TQSERVER* server, u16 port);
void QSNTStop(TQSERVER* server);
// After the last client is closed: frees the ports' epoll sets.
void QSNTDestroySets(TQSERVER* server);
BOOL QSNTPoll(TQSERVER* server, u32 milliseconds);
// Epoll layer: a client's next read (closes it when its buffer is full) and
// its interest after a change of pending operations (under the client lock).
void QSNTStartRead(TQSERVER* server, TCLIENT* client);
void QSNTArmLocked(TQSERVER* server, TCLIENT* client);
// Opens a listening socket as both layers do; PLAT_INVALID_SOCKET on failure
// (logged with the step's name under the prefix).
PlatSocketHandle QSOpenListener(TQSERVER* server, u16 port, int backlog, const char* logPrefix, u16* boundPort);
