// One outgoing IPv4 TCP connection in a record with a lock, an error state and
// an optional worker thread of the caller's, and the address texts.
#pragma once

#include <atomic>

#include "Platform/PlatLock.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTypes.h"

// Error kinds of a record.
enum : u32 {
  SOCK_ERROR_NONE = 0,
  SOCK_ERROR_STARTUP = 1,  // the socket layer did not start
  SOCK_ERROR_SOCKET = 2,   // no socket could be made
  SOCK_ERROR_CONNECT = 3,
  SOCK_ERROR_IO = 4,       // receive, send or wait
  SOCK_ERROR_CLOSE = 5,
};

// SockConnect flags.
enum : u32 {
  SOCK_CONNECT_NONBLOCKING = 1,  // return while the connect is under way
};

// Send time-out of every connection.
inline constexpr u32 SOCK_SEND_TIMEOUT_MS = 3000;
// How long SockClose waits for the worker thread.
inline constexpr u32 SOCK_WORKER_WAIT_MS = 5000;
// Where SockGetLocalAddress points a datagram socket to learn the outgoing
// interface's address when the host name gives none; no data is ever sent.
inline constexpr char SOCK_ROUTE_PROBE_ADDRESS[] = "203.0.113.1";
inline constexpr u16 SOCK_ROUTE_PROBE_PORT = 7;

// The caller's worker: runs on a thread of its own from SockConnect on and must
// end once it sees the record's closing flag.
using SockWorkerProc = u32 (*)(void* argument);

struct SockRecord {
  std::atomic<u32> connected;   // 1 after a blocking connect, or once the caller marks it
  std::atomic<u32> connecting;  // 1 while a connect is under way
  PlatSocketHandle socket;      // PLAT_INVALID_SOCKET once closed
  PlatCritSect lock;            // serialises the socket calls and the closing flag
  PlatThread* workerThread;
  std::atomic<u32> workerThreadId;
  std::atomic<u32> closing;     // 1 once SockClose began: the worker must end
  std::atomic<u32> errorKind;
  std::atomic<u32> errorCode;   // the socket layer's error number of that failure
  char name[64];                // the caller's label, "UNKNOWN" when none was given

  // Calls inside the socket layer without the lock (receives and waits), so a
  // close never pulls the socket from under them: a socket closed meanwhile is
  // only shut down, and the last of them closes it.
  u32 busy;
  PlatSocketHandle closeWhenIdle;
  SockWorkerProc worker;
  void* workerArgument;
  bool workerEnded;   // the worker routine returned
  bool abandoned;     // SockClose gave up waiting: the worker frees the record
};

// Connects to a dotted IPv4 address; starts routine(argument) on a thread of
// its own when a routine is given. Null when the socket layer, the socket or
// the connect fails (the record with the error is freed).
SockRecord* SockConnect(const char* address, u16 port, SockWorkerProc routine, void* argument, const char* name,
                        u32 flags);
SockRecord* SockConnectBlocking(const char* address, u16 port, SockWorkerProc routine, void* argument,
                                const char* name);
// Sets the closing flag, waits up to 5000 ms for the worker, closes the socket
// and frees the record. A worker still running keeps the record, and frees it
// when it ends.
BOOL SockClose(SockRecord* record);

// One receive: bytes received (> 0); 0 at an orderly close, -1 on an error
// (both record kind 4); 0 at once for a null or closing record. It does not
// hold the record's lock while it waits for data.
i32 SockRecv(SockRecord* record, void* buffer, i32 size);
// Sends the whole buffer: size when all went out; 0 when the socket would
// block and nothing was sent; -1 on an error (kind 4 recorded), also when a
// send went out in part and the socket then took nothing more for the send
// time-out; 0 at once for a null or closing record.
i32 SockSend(SockRecord* record, const void* buffer, i32 size);
// One send without taking the lock (the caller holds it through SockLock):
// the socket layer's result. A send time-out closes the connection.
i32 SockSendUnlocked(SockRecord* record, const void* buffer, i32 size);
void SockLock(SockRecord* record);
void SockUnlock(SockRecord* record);
// Closes the record's socket under its lock, marks it invalid and not
// connected; a receive or wait in progress returns first. 0, or -1 when
// closing failed.
i32 SockCloseRecordSocket(SockRecord* record);

// Waits up to 100 ms: true when data (or an orderly close or error to collect)
// can be read; false on time-out, for urgent data, once closing began or for a
// record not marked connected.
bool SockWaitReadable(SockRecord* record);

// The socket layer's peer and local address calls, under the record's lock;
// length is in/out as the socket layer has it.
bool SockGetPeerName(SockRecord* record, PlatSockAddrIn* address, i32* length);
bool SockGetSockName(SockRecord* record, PlatSockAddrIn* address, i32* length);
// The error kind and code of the last failure. Always succeeds.
BOOL SockGetError(SockRecord* record, u32* kind, u32* code);
// Switches non-blocking mode; always 1.
i32 SockSetNonBlocking(SockRecord* record, BOOL on);
// Switch non-blocking mode on or off: 0, or -1 from the socket layer.
i32 SockEnableNonBlocking(SockRecord* record);
i32 SockDisableNonBlocking(SockRecord* record);

// Thin calls of the socket layer. The fatal-error road calls SockCleanup first,
// so that open connections end before anything is reported.
i32 SockCloseSocket(PlatSocketHandle socket);
bool SockStartup();
void SockCleanup();

// The computer's own IPv4 address in dotted form, in the shared address text.
const char* SockGetLocalAddress();
// The dotted form of a network-order IPv4 address, in a text of its own.
const char* SockAddressToText(u32 address);
// A dotted address text is returned as given; a host name gives its first
// address in the shared address text; null when it cannot be resolved.
// Returned texts stay valid until the next call that writes the same text.
const char* SockResolveHostToText(const char* name);
