// The epoll layer: per listening port an accept thread paced to 115 accepts a
// second, and an epoll set standing for the port's completion port. A client
// keeps one registration keyed by its id; a pending read or write is a one-shot
// interest, and its completion is the readiness followed by one non-blocking
// read or write, done by the port's reader thread (or QSPollMessages).
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatError.h"
#include "Platform/PlatTime.h"

namespace {

struct PortArg {
  TQSERVER* server;
  u32 port;
};

void AddStats(TQSERVER* server, u32 port, const u64* stamps, u32 steps, bool admitted, bool refused, bool failed,
              bool firstReadFailed) {
  PlatCritSectLock lock(server->statsLock);
  QSPortStatistics& st = server->stats[port];
  ++st.acceptsTried;
  if (failed) ++st.acceptsFailed;
  if (refused) ++st.refused;
  if (firstReadFailed) ++st.firstReadsFailed;
  if (admitted) ++st.admitted;
  if (steps > 1) st.totalAcceptTime += stamps[steps - 1] - stamps[0];
  for (u32 i = 0; i < steps && i < 9; ++i) st.stepStamps[i] = stamps[i];
  for (u32 i = 1; i < steps && i < 9; ++i) st.stepDurations[i - 1] += stamps[i] - stamps[i - 1];
}

enum AcceptResult { ACCEPT_DONE, ACCEPT_NONE, ACCEPT_RETRY_LATER, ACCEPT_LISTENER_GONE };

AcceptResult NTAccept(TQSERVER* server, u32 port) {
  QSNTPort& p = server->nt[port];
  u64 stamps[9];
  u32 step = 0;
  stamps[step++] = PlatQueryPerformanceCounter();
  PlatSockAddrIn peer{};
  PlatSocketHandle s;
  for (;;) {
    s = PlatSocketAccept(p.listener, &peer, true);
    if (s != PLAT_INVALID_SOCKET || PlatGetLastError() != PLAT_WSAEINTR) break;
  }
  stamps[step++] = PlatQueryPerformanceCounter();
  if (s == PLAT_INVALID_SOCKET) {
    const u32 err = PlatGetLastError();
    if (err == PLAT_WSAEWOULDBLOCK) return ACCEPT_NONE;
    AddStats(server, port, stamps, step, false, false, true, false);
    if (err == PLAT_WSAEMFILE || err == PLAT_WSAENOBUFS || err == PLAT_WSAECONNABORTED) {
      QSLog("", "[sQSNTAccept] accept() err = %d, retrying", static_cast<int>(err));
      return ACCEPT_RETRY_LATER;
    }
    QSLog("", "[sQSNTAccept] accept() err = %d, no more connections taken", static_cast<int>(err));
    return ACCEPT_LISTENER_GONE;
  }
  const u32 address = peer.address;
  const u64 before = PlatQueryPerformanceCounter();
  stamps[2] = stamps[3] = stamps[4] = before;
  const char* reason = QSAdmitCheck(server, address, true, stamps + 2);
  step += 3;
  if (reason) {
    char text[32];
    PlatSocketFormatDotted(address, text, sizeof(text));
    QSLog("HACK", "[sQSNTAccept]               *** Deleted socket %d (%s) - %s ***", s, text, reason);
    PlatSocketClose(s);
    AddStats(server, port, stamps, step, false, true, false, false);
    return ACCEPT_DONE;
  }
  PlatSocketSetNoDelay(s, true);
  PlatSocketSetSendBuffer(s, QS_SOCKET_SEND_BUFFER);
  TCLIENT* c = QSrvAddClient(server, s, address, port);
  stamps[step++] = PlatQueryPerformanceCounter();
  bool bound = false;
  {
    // Another port's accept thread may have closed the client already (a
    // second connection from its address); then its socket is gone and its
    // number may be another's.
    PlatCritSectLock lock(c->lock);
    if (!c->closed.load()) {
      if (c->hSocket != s) ERROR_HALT(__LINE__);
      c->peerAddress = peer;
      PlatSocketGetSockName(s, &c->localAddress);
      bound = PlatPollAdd(p.epoll, s, c->clientID, 0) == 0;
    }
  }
  stamps[step++] = PlatQueryPerformanceCounter();
  // The connect hook runs before the first read starts: what it sends is the
  // first thing on the wire, ahead of any answer to the client's own bytes,
  // which a reader thread could otherwise read, cut and have answered first.
  if (bound && server->onConnect) server->onConnect(server, c->clientID);
  stamps[step++] = PlatQueryPerformanceCounter();
  if (bound) QSNTStartRead(server, c);
  else QSCloseClientRecord(server, c);
  const bool firstReadFailed = !bound || c->closed.load();
  stamps[step++] = PlatQueryPerformanceCounter();
  AddStats(server, port, stamps, step, !firstReadFailed, false, false, firstReadFailed);
  QSReleaseClient(server, c);
  return ACCEPT_DONE;
}

// Waits on nothing but the stop's wake-up.
void Nap(QSNTPort& p, u32 ms) {
  bool woken;
  PlatPollSockets(p.acceptPoller, nullptr, 0, ms, &woken);
}

void AcceptThread(void* arg) {
  const PortArg a = *static_cast<PortArg*>(arg);
  delete static_cast<PortArg*>(arg);
  TQSERVER* server = a.server;
  QSNTPort& p = server->nt[a.port];
  // The next accept time in 32.32 fixed-point milliseconds on the layer clock.
  const u64 stepFixed = (u64{1000} << 32) / QS_ACCEPTS_PER_SECOND;
  u64 next = u64{QSClockTicks()} << 32;
  bool retry = false;
  u32 retryAt = 0;
  while (!p.acceptStop.load()) {
    const u32 now = QSClockTicks();
    const u32 t = static_cast<u32>(next >> 32);
    const i32 ahead = static_cast<i32>(t - now);
    if (ahead > 2000 || ahead < -2000) next = u64{now} << 32;
    else if (ahead > 0) {
      Nap(p, 10);
      continue;
    }
    QSAgeBans(server);
    if (retry) {
      if (!QSTickReached(now, retryAt)) {
        Nap(p, 10);
        continue;
      }
      retry = false;
    }
    PlatPollItem item{p.listener, PLAT_POLL_READ, 0, 0};
    bool woken = false;
    const int n = PlatPollSockets(p.acceptPoller, &item, 1, 20, &woken);
    if (n < 0 || (item.revents & PLAT_POLL_ERROR)) break;
    if (n == 0) {
      // Time not used for accepts is not saved up: a burst after a quiet spell
      // is paced like any other.
      if (static_cast<i32>(static_cast<u32>(next >> 32) - QSClockTicks()) < 0) next = u64{QSClockTicks()} << 32;
      continue;
    }
    const AcceptResult r = NTAccept(server, a.port);
    if (r == ACCEPT_LISTENER_GONE) break;
    if (r == ACCEPT_RETRY_LATER) {
      retry = true;
      retryAt = QSClockTicks() + QS_ACCEPT_RETRY_MS;
      continue;
    }
    if (r == ACCEPT_DONE) next += stepFixed;
  }
}

// One completion of a client: the readiness it reported and the operations it had pending.
void Complete(TQSERVER* server, u32 clientId, u32 revents) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return;  // belongs to no known operation
  bool didRead = false;
  bool release = false;
  {
    PlatCritSectLock lock(c->lock);
    bool closeIt = false;
    if (c->closed.load()) revents = 0;
    // A hang-up or error with nothing pending (a resting reader): the connection is gone.
    if ((revents & PLAT_POLL_ERROR) && !(c->readOverlappedTag & QS_TAG_PENDING) &&
        !(c->writeOverlappedTag & QS_TAG_PENDING))
      closeIt = true;
    if ((revents & (PLAT_POLL_READ | PLAT_POLL_ERROR)) && (c->readOverlappedTag & QS_TAG_PENDING)) {
      c->readOverlappedTag &= ~QS_TAG_PENDING;
      const u32 room = READ_BUFFER_SIZE - c->nMsgBuffSize;
      const int n = PlatSocketRecv(c->hSocket, c->readBuffer + c->nMsgBuffSize, static_cast<i32>(room));
      if (n > 0) {
        c->nMsgBuffSize += static_cast<u32>(n);
        c->lastReceiveTime.store(SysGetTimeSeconds());
        c->receivedBytes.fetch_add(static_cast<u64>(n));
        didRead = true;
      } else if (n < 0 && PlatGetLastError() == PLAT_WSAEWOULDBLOCK) {
        c->readOverlappedTag |= QS_TAG_PENDING;  // not ready after all: still waiting
      } else {
        closeIt = true;  // an error, or the peer closed (0 bytes)
      }
    }
    if (!closeIt && (revents & (PLAT_POLL_WRITE | PLAT_POLL_ERROR)) && (c->writeOverlappedTag & QS_TAG_PENDING)) {
      if (!QSFlushPendingLocked(c)) closeIt = true;
      else if (c->pendingWrites.empty()) c->writeOverlappedTag &= ~QS_TAG_PENDING;
    }
    if (closeIt) release = QSMarkClosedLocked(server, c);
    else if (revents) QSNTArmLocked(server, c);
  }
  if (release) QSReleaseClient(server, c);
  if (didRead) {
    QSrvProcessMsg(server, c);
    QSNTStartRead(server, c);
  }
  QSReleaseClient(server, c);
}

// Takes the completions of one port: the first wait uses the time given.
bool ReadQueue(TQSERVER* server, u32 port, u32 milliseconds) {
  QSNTPort& p = server->nt[port];
  PlatPollItem items[64];
  bool woken = false;
  const int n = PlatPollReady(p.epoll, items, 64, milliseconds, &woken);
  if (n < 0) ERROR_HALT(__LINE__);
  for (int i = 0; i < n; ++i) Complete(server, static_cast<u32>(items[i].key), items[i].revents);
  return n > 0;
}

void ReadThread(void* arg) {
  const PortArg a = *static_cast<PortArg*>(arg);
  delete static_cast<PortArg*>(arg);
  TQSERVER* server = a.server;
  if (!server->readInThread) ERROR_HALT(__LINE__);
  QSNTPort& p = server->nt[a.port];
  while (!p.readStop.load()) ReadQueue(server, a.port, 50);
}

}  // namespace

void QSNTArmLocked(TQSERVER* server, TCLIENT* client) {
  if (client->closed.load() || client->hSocket == PLAT_INVALID_SOCKET) return;
  if (client->portIndex >= QS_MAX_PORTS || !server->nt[client->portIndex].epoll) return;
  u32 events = 0;
  if (client->readOverlappedTag & QS_TAG_PENDING) events |= PLAT_POLL_READ;
  if (client->writeOverlappedTag & QS_TAG_PENDING) events |= PLAT_POLL_WRITE;
  PlatPollArm(server->nt[client->portIndex].epoll, client->hSocket, client->clientID, events);
}

void QSNTStartRead(TQSERVER* server, TCLIENT* client) {
  bool release = false;
  {
    PlatCritSectLock lock(client->lock);
    if (client->closed.load()) return;
    if (client->readOverlappedTag & QS_TAG_PENDING) return;
    if (client->nMsgBuffSize >= READ_BUFFER_SIZE) {
      release = QSMarkClosedLocked(server, client);  // full without a whole message
    } else if (QSQueueFull(client)) {
      client->readPaused = true;  // the application's next pops start it again
      return;
    } else {
      client->readOverlappedTag |= QS_TAG_PENDING;
      QSNTArmLocked(server, client);
    }
  }
  if (release) QSReleaseClient(server, client);
}

bool QSStartNT(TQSERVER* server, u16 port) {
  server->maxConnectionsPerAddress.store(1);
  return QSNTInit(server, port);
}

bool QSNTInit(TQSERVER* server, u16 port) {
  const u32 slot = server->numPorts.load();
  if (slot >= QS_MAX_PORTS) return false;
  QSNTPort& p = server->nt[slot];
  // A restarted port keeps the set its older clients are registered in.
  if (!p.epoll) p.epoll = PlatPollCreate(PLAT_POLL_ENGINE_EPOLL);
  p.acceptPoller = PlatPollCreate(PLAT_POLL_ENGINE_POLL);
  if (!p.epoll || !p.acceptPoller) ERROR_HALT(__LINE__);
  u16 bound = 0;
  const PlatSocketHandle s = QSOpenListener(server, port, 250, "[SERVER]  QSNTInit", &bound);
  if (s == PLAT_INVALID_SOCKET) {
    PlatPollDestroy(p.acceptPoller);
    p.acceptPoller = nullptr;
    return false;
  }
  p.listener = s;
  server->listeners[slot] = s;
  server->ports[slot] = bound;
  server->portValues[slot].store(1);
  p.acceptStop.store(false);
  p.readStop.store(false);
  server->numPorts.store(slot + 1);
  p.acceptThread = PlatThreadStart(AcceptThread, new PortArg{server, slot}, "QSAccept");
  if (!p.acceptThread) ERROR_HALT(__LINE__);
  if (server->readInThread) {
    p.readThread = PlatThreadStart(ReadThread, new PortArg{server, slot}, "QSRead");
    if (!p.readThread) ERROR_HALT(__LINE__);
  }
  server->layerRunning = true;
  return true;
}

void QSNTStop(TQSERVER* server) {
  const u32 ports = server->numPorts.load();
  {
    PlatCritSectLock lock(server->mainLock);
    for (u32 i = 0; i < ports; ++i) {
      server->nt[i].acceptStop.store(true);
      server->nt[i].readStop.store(true);
    }
  }
  for (u32 i = 0; i < ports; ++i) {
    QSNTPort& p = server->nt[i];
    PlatPollWake(p.acceptPoller);
    PlatPollWake(p.epoll);
  }
  for (u32 i = 0; i < ports; ++i) {
    QSNTPort& p = server->nt[i];
    if (p.acceptThread) PlatThreadJoin(p.acceptThread, PLAT_INFINITE);
    if (p.readThread) PlatThreadJoin(p.readThread, PLAT_INFINITE);
    p.acceptThread = p.readThread = nullptr;
    p.acceptStop.store(false);
    p.readStop.store(false);
  }
  // Clients keep their registrations until closed: the sets go with the server.
  for (u32 i = 0; i < ports; ++i) {
    QSNTPort& p = server->nt[i];
    if (p.listener != PLAT_INVALID_SOCKET) PlatSocketClose(p.listener);
    p.listener = PLAT_INVALID_SOCKET;
    server->listeners[i] = PLAT_INVALID_SOCKET;
    PlatPollDestroy(p.acceptPoller);
    p.acceptPoller = nullptr;
  }
  server->numPorts.store(0);
  server->layerRunning = false;
}

void QSNTDestroySets(TQSERVER* server) {
  for (QSNTPort& p : server->nt) {
    PlatPollDestroy(p.epoll);
    p.epoll = nullptr;
  }
}

BOOL QSNTPoll(TQSERVER* server, u32 milliseconds) {
  if (server->readInThread) return 1;
  const u32 ports = server->numPorts.load();
  for (u32 i = 0; i < ports; ++i) {
    if (server->nt[i].epoll) ReadQueue(server, i, milliseconds);
  }
  return 1;
}
