#include "Corbel/Src/Socket.h"

#include <cstring>
#include <mutex>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatError.h"
#include "Platform/PlatTime.h"

namespace {

// The shared address text and the text of SockAddressToText. Callers read them
// from one thread at a time; the lock only keeps two writers from mixing.
std::mutex gTextLock;
char gAddressText[256];
char gAddressToText[32];

void SetAddressText(u32 address) {
  std::lock_guard<std::mutex> lock(gTextLock);
  PlatSocketFormatDotted(address, gAddressText, sizeof(gAddressText));
}

SockRecord* NewRecord(const char* name) {
  void* block = MemAlloc(sizeof(SockRecord), __FILE__, __LINE__);
  std::memset(block, 0, sizeof(SockRecord));
  SockRecord* r = new (block) SockRecord();
  r->socket = PLAT_INVALID_SOCKET;
  r->closeWhenIdle = PLAT_INVALID_SOCKET;
  const char* label = name ? name : "UNKNOWN";
  std::strncpy(r->name, label, sizeof(r->name) - 1);
  r->name[sizeof(r->name) - 1] = 0;
  return r;
}

BOOL FreeRecord(SockRecord* r) {
  r->~SockRecord();
  return MemFree(r, __FILE__, __LINE__);
}

void RecordError(SockRecord* r, u32 kind, u32 code) {
  r->errorKind = kind;
  r->errorCode = code;
}

// Lock held. A socket that a receive or wait is still using is only shut down
// here (which wakes that call); the call closes it when it comes back.
int CloseSocketLocked(SockRecord* r) {
  if (r->socket == PLAT_INVALID_SOCKET) return 0;
  const PlatSocketHandle s = r->socket;
  r->socket = PLAT_INVALID_SOCKET;
  r->connected = 0;
  if (r->busy > 0) {
    PlatSocketShutdown(s);
    r->closeWhenIdle = s;
    return 0;
  }
  return PlatSocketClose(s);
}

// Lock held: a call that ran without the lock is back.
void EndBusy(SockRecord* r) {
  if (--r->busy == 0 && r->closeWhenIdle != PLAT_INVALID_SOCKET) {
    PlatSocketClose(r->closeWhenIdle);
    r->closeWhenIdle = PLAT_INVALID_SOCKET;
  }
}

// Lock held on entry and on return; waits until no call runs without the lock.
void WaitIdle(SockRecord* r) {
  while (r->busy > 0) {
    r->lock.Leave();
    PlatSleep(1);
    r->lock.Enter();
  }
}

// The worker's thread: runs the caller's routine, then either tells SockClose
// it ended or, when SockClose has given up on it, frees the record itself.
void WorkerMain(void* p) {
  SockRecord* r = static_cast<SockRecord*>(p);
  r->workerThreadId = PlatThreadCurrentId();
  r->worker(r->workerArgument);
  r->lock.Enter();
  if (r->abandoned) {
    WaitIdle(r);
    CloseSocketLocked(r);
    r->lock.Leave();
    FreeRecord(r);
    return;
  }
  r->workerEnded = true;
  r->lock.Leave();
}

void FailConnect(SockRecord* r, PlatSocketHandle s) {
  if (s != PLAT_INVALID_SOCKET) PlatSocketClose(s);
  FreeRecord(r);
}

bool IsLoopback(u32 address) { return (reinterpret_cast<const u8*>(&address))[0] == 127; }

// Sends what a partial send left, waiting for room; fails once the socket has
// taken nothing for the send time-out.
bool SendRest(PlatSocketHandle s, const u8* data, i32 size, u32* error) {
  u64 deadline = PlatMonotonicMs() + SOCK_SEND_TIMEOUT_MS;
  while (size > 0) {
    const u64 now = PlatMonotonicMs();
    if (now >= deadline) {
      *error = PLAT_WSAETIMEDOUT;
      return false;
    }
    u32 signalled = 0;
    const int rc = PlatSocketPoll(s, PLAT_POLL_WRITE, static_cast<u32>(deadline - now), &signalled);
    if (rc < 0) {
      *error = PlatGetLastError();
      return false;
    }
    if (rc == 0) continue;
    const int n = PlatSocketSendNoWait(s, data, size);
    if (n < 0) {
      if (PlatGetLastError() == PLAT_WSAEWOULDBLOCK) continue;
      *error = PlatGetLastError();
      return false;
    }
    data += n;
    size -= n;
    if (n > 0) deadline = PlatMonotonicMs() + SOCK_SEND_TIMEOUT_MS;
  }
  return true;
}

}  // namespace

SockRecord* SockConnect(const char* address, u16 port, SockWorkerProc routine, void* argument, const char* name,
                        u32 flags) {
  SockRecord* r = NewRecord(name);
  if (!SockStartup()) {
    RecordError(r, SOCK_ERROR_STARTUP, PlatGetLastError());
    FailConnect(r, PLAT_INVALID_SOCKET);
    return nullptr;
  }
  const PlatSocketHandle s = PlatSocketOpenTcp();
  if (s == PLAT_INVALID_SOCKET) {
    RecordError(r, SOCK_ERROR_SOCKET, PlatGetLastError());
    FailConnect(r, s);
    return nullptr;
  }
  PlatSocketSetNoDelay(s, true);
  PlatSocketSetKeepAlive(s, true);
  PlatSocketSetSendTimeout(s, SOCK_SEND_TIMEOUT_MS);
  const bool nonBlocking = (flags & SOCK_CONNECT_NONBLOCKING) != 0;
  if (nonBlocking) PlatSocketSetNonBlocking(s, true);

  r->connecting = 1;
  u32 ip = 0;
  if (!PlatSocketParseDotted(address, &ip)) {
    RecordError(r, SOCK_ERROR_CONNECT, PLAT_WSAEADDRNOTAVAIL);
    FailConnect(r, s);
    return nullptr;
  }
  const PlatSockAddrIn to = PlatSocketAddress(ip, port);
  if (PlatSocketConnect(s, &to) != 0) {
    const u32 err = PlatGetLastError();
    if (!nonBlocking || (err != PLAT_WSAEWOULDBLOCK && err != PLAT_WSAEINPROGRESS)) {
      RecordError(r, SOCK_ERROR_CONNECT, err);
      FailConnect(r, s);
      return nullptr;
    }
  } else if (!nonBlocking) {
    r->connected = 1;
    r->connecting = 0;
  }
  r->socket = s;

  {
    std::lock_guard<std::mutex> lock(gTextLock);
    u32 shared = 0;
    if (gAddressText[0] == 0 || (PlatSocketParseDotted(gAddressText, &shared) && shared == 0)) {
      PlatSockAddrIn local{};
      if (PlatSocketGetSockName(s, &local))
        PlatSocketFormatDotted(local.address, gAddressText, sizeof(gAddressText));
    }
  }

  if (routine) {
    r->worker = routine;
    r->workerArgument = argument;
    r->workerThread = PlatThreadStart(WorkerMain, r, "sockworker");
    if (!r->workerThread) {
      RecordError(r, SOCK_ERROR_SOCKET, PLAT_WSAENOBUFS);
      r->socket = PLAT_INVALID_SOCKET;
      FailConnect(r, s);
      return nullptr;
    }
  }
  return r;
}

SockRecord* SockConnectBlocking(const char* address, u16 port, SockWorkerProc routine, void* argument,
                                const char* name) {
  return SockConnect(address, port, routine, argument, name, 0);
}

BOOL SockClose(SockRecord* r) {
  if (!r) return 0;
  r->lock.Enter();
  r->closing = 1;
  // Wakes a worker or any other thread blocked on the socket.
  if (r->socket != PLAT_INVALID_SOCKET) PlatSocketShutdown(r->socket);
  r->lock.Leave();

  if (PlatThread* thread = r->workerThread) {
    // The worker closing its own record cannot wait for itself.
    const u32 wait = (r->workerThreadId == PlatThreadCurrentId()) ? 0 : SOCK_WORKER_WAIT_MS;
    if (!PlatThreadJoin(thread, wait)) {
      r->lock.Enter();
      if (!r->workerEnded) {
        // The worker may still use the record: it becomes the worker's to free.
        r->abandoned = true;
        r->lock.Leave();
        PlatThreadDetach(thread);
        return 1;
      }
      r->lock.Leave();
      PlatThreadJoin(thread, PLAT_INFINITE);  // it has just returned
    }
    r->workerThread = nullptr;
  }

  r->lock.Enter();
  WaitIdle(r);
  if (CloseSocketLocked(r) != 0) RecordError(r, SOCK_ERROR_CLOSE, PlatGetLastError());
  r->lock.Leave();
  return FreeRecord(r);
}

i32 SockRecv(SockRecord* r, void* buffer, i32 size) {
  if (!r || r->closing) return 0;
  r->lock.Enter();
  if (r->closing) {
    r->lock.Leave();
    return 0;
  }
  if (r->socket == PLAT_INVALID_SOCKET) {
    RecordError(r, SOCK_ERROR_IO, PLAT_WSAENOTSOCK);
    r->lock.Leave();
    return -1;
  }
  const PlatSocketHandle s = r->socket;
  ++r->busy;
  r->lock.Leave();

  const int n = PlatSocketRecv(s, buffer, size);
  const u32 err = n < 0 ? PlatGetLastError() : 0;

  r->lock.Enter();
  EndBusy(r);
  if (n <= 0) RecordError(r, SOCK_ERROR_IO, err);
  r->lock.Leave();
  return n;
}

i32 SockSend(SockRecord* r, const void* buffer, i32 size) {
  if (!r || r->closing) return 0;
  PlatCritSectLock hold(r->lock);
  if (r->closing) return 0;
  if (r->socket == PLAT_INVALID_SOCKET) {
    RecordError(r, SOCK_ERROR_IO, PLAT_WSAENOTSOCK);
    return -1;
  }
  const int n = PlatSocketSend(r->socket, buffer, size);
  if (n == size) return size;
  if (n < 0) {
    const u32 err = PlatGetLastError();
    r->errorCode = err;
    if (err == PLAT_WSAEWOULDBLOCK) return 0;
    r->errorKind = SOCK_ERROR_IO;
    return -1;
  }
  // Part of the buffer is out: the rest must follow, or the stream is broken.
  // Reporting it as a would-block would have the caller send those bytes again.
  u32 err = 0;
  if (SendRest(r->socket, static_cast<const u8*>(buffer) + n, size - n, &err)) return size;
  RecordError(r, SOCK_ERROR_IO, err);
  return -1;
}

i32 SockSendUnlocked(SockRecord* r, const void* buffer, i32 size) {
  if (!r) return -1;
  const int n = PlatSocketSend(r->socket, buffer, size);
  if (n < 0 && PlatGetLastError() == PLAT_WSAETIMEDOUT) {
    LogAppendTo(nullptr, "ERROR: Disconnecting socket due to WSAETIMEDOUT\n");
    PlatCritSectLock hold(r->lock);
    CloseSocketLocked(r);
  }
  return n;
}

void SockLock(SockRecord* r) {
  if (r) r->lock.Enter();
}

void SockUnlock(SockRecord* r) {
  if (r) r->lock.Leave();
}

i32 SockCloseRecordSocket(SockRecord* r) {
  if (!r) return -1;
  PlatCritSectLock hold(r->lock);
  return CloseSocketLocked(r);
}

bool SockWaitReadable(SockRecord* r) {
  if (!r || r->closing || !r->connected) return false;
  r->lock.Enter();
  if (r->closing || !r->connected || r->socket == PLAT_INVALID_SOCKET) {
    r->lock.Leave();
    return false;
  }
  const PlatSocketHandle s = r->socket;
  ++r->busy;
  r->lock.Leave();

  u32 signalled = 0;
  const int rc = PlatSocketPoll(s, PLAT_POLL_READ | PLAT_POLL_EXCEPT, 100, &signalled);
  const u32 err = rc < 0 ? PlatGetLastError() : 0;

  PlatCritSectLock hold(r->lock);
  EndBusy(r);
  if (r->closing || !r->connected || rc == 0) return false;
  if (rc < 0) {
    RecordError(r, SOCK_ERROR_IO, err);
    return false;
  }
  if (signalled & PLAT_POLL_EXCEPT) return false;
  if (signalled & PLAT_POLL_READ) return true;
  ERROR_HALT(__LINE__);  // the wait reported an event it was not asked for
}

bool SockGetPeerName(SockRecord* r, PlatSockAddrIn* address, i32* length) {
  if (!r || !address || !length || *length < static_cast<i32>(sizeof(PlatSockAddrIn))) return false;
  PlatCritSectLock hold(r->lock);
  if (!PlatSocketGetPeerName(r->socket, address)) return false;
  *length = sizeof(PlatSockAddrIn);
  return true;
}

bool SockGetSockName(SockRecord* r, PlatSockAddrIn* address, i32* length) {
  if (!r || !address || !length || *length < static_cast<i32>(sizeof(PlatSockAddrIn))) return false;
  PlatCritSectLock hold(r->lock);
  if (!PlatSocketGetSockName(r->socket, address)) return false;
  *length = sizeof(PlatSockAddrIn);
  return true;
}

BOOL SockGetError(SockRecord* r, u32* kind, u32* code) {
  if (kind) *kind = r ? r->errorKind.load() : 0;
  if (code) *code = r ? r->errorCode.load() : 0;
  return 1;
}

i32 SockSetNonBlocking(SockRecord* r, BOOL on) {
  if (on)
    SockEnableNonBlocking(r);
  else
    SockDisableNonBlocking(r);
  return 1;
}

i32 SockEnableNonBlocking(SockRecord* r) {
  if (!r) return -1;
  PlatCritSectLock hold(r->lock);
  return PlatSocketSetNonBlocking(r->socket, true);
}

i32 SockDisableNonBlocking(SockRecord* r) {
  if (!r) return -1;
  PlatCritSectLock hold(r->lock);
  return PlatSocketSetNonBlocking(r->socket, false);
}

i32 SockCloseSocket(PlatSocketHandle socket) { return PlatSocketClose(socket); }

bool SockStartup() { return PlatSocketStartup(); }

void SockCleanup() { PlatSocketCleanup(); }

// No start and cleanup of the socket layer here: the last cleanup ends every
// open connection of the process, the online service's among them.
const char* SockGetLocalAddress() {
  u32 address = 0;
  char host[256];
  if (!PlatSocketGetHostName(host, sizeof(host)) || PlatSocketResolve(host, &address) != 0) address = 0;
  // Hosts files often name the machine by a loopback address, which no peer can
  // reach: then the interface that the route out would use serves instead.
  if (address == 0 || IsLoopback(address)) {
    u32 probe = 0;
    const PlatSocketHandle s = PlatSocketOpenUdp();
    if (s != PLAT_INVALID_SOCKET) {
      u32 outside = 0;
      PlatSocketParseDotted(SOCK_ROUTE_PROBE_ADDRESS, &outside);
      const PlatSockAddrIn to = PlatSocketAddress(outside, SOCK_ROUTE_PROBE_PORT);
      PlatSockAddrIn local{};
      if (PlatSocketConnect(s, &to) == 0 && PlatSocketGetSockName(s, &local)) probe = local.address;
      PlatSocketClose(s);
    }
    if (probe != 0) address = probe;
  }
  SetAddressText(address);
  return gAddressText;
}

const char* SockAddressToText(u32 address) {
  std::lock_guard<std::mutex> lock(gTextLock);
  PlatSocketFormatDotted(address, gAddressToText, sizeof(gAddressToText));
  return gAddressToText;
}

const char* SockResolveHostToText(const char* name) {
  if (!name) return nullptr;
  if (PlatSocketParseDotted(name, nullptr)) return name;
  u32 address = 0;
  u32 err = PlatSocketResolve(name, &address);
  if (err == PLAT_WSANOTINITIALISED) {
    SockStartup();
    err = PlatSocketResolve(name, &address);
    SockCleanup();
  }
  if (err != 0) return nullptr;
  SetAddressText(address);
  return gAddressText;
}
