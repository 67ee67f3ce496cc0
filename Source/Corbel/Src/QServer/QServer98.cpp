// The poll layer: one service thread accepts, reads and writes for every
// client with poll passes of at most 64 clients and the listening socket.
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"

// About 100 ms for a round over all clients, never a busy loop.
u32 QSSelectTimeoutMs(u32 clientCount) {
  const u32 passes = clientCount == 0 ? 1 : (clientCount - 1) / QS_SELECT_BATCH + 1;
  const u32 ms = 100 / passes;
  return ms ? ms : 1;
}

namespace {

// Accepts waiting connections (a bounded number per pass) and admits or refuses each.
void SelectAccept(TQSERVER* server) {
  const PlatSocketHandle listener = server->listeners[0];
  for (int taken = 0; taken < 64; ++taken) {
    PlatSockAddrIn peer{};
    const PlatSocketHandle s = PlatSocketAccept(listener, &peer, true);
    if (s == PLAT_INVALID_SOCKET) {
      const u32 err = PlatGetLastError();
      if (err == PLAT_WSAEINTR) continue;
      if (err == PLAT_WSAEWOULDBLOCK) return;
      if (err == PLAT_WSAEMFILE || err == PLAT_WSAENOBUFS || err == PLAT_WSAECONNABORTED) {
        // A shortage passes: the listener rests a moment instead of spinning.
        QSLog("", "[sServerThread] accept() err = %d, retrying", static_cast<int>(err));
        server->acceptRetry = true;
        server->acceptRetryTick = QSClockTicks() + QS_ACCEPT_RETRY_MS;
        return;
      }
      // The listening socket is gone: clients already in are still served.
      QSLog("", "[sServerThread] accept() err = %d, no more connections taken", static_cast<int>(err));
      PlatDebugOutput("Server thread close #2\n");
      PlatSocketClose(server->listeners[0]);
      server->listeners[0] = PLAT_INVALID_SOCKET;
      return;
    }
    PlatSocketSetNoDelay(s, true);
    PlatSocketSetSendBuffer(s, QS_SOCKET_SEND_BUFFER);
    const u32 address = peer.address;
    PlatCritSectLock lock(server->mainLock);
    if (QSAdmitCheck(server, address, false)) {
      PlatSocketClose(s);
      continue;
    }
    TCLIENT* c = QSrvAddClient(server, s, address, 0);
    {
      PlatCritSectLock cl(c->lock);
      c->peerAddress = peer;
      PlatSocketGetSockName(s, &c->localAddress);
    }
    if (server->onConnect) server->onConnect(server, c->clientID);
    QSReleaseClient(server, c);
  }
}

// One read into the client's buffer, then the cut. The caller holds a reference.
void SelectRead(TQSERVER* server, TCLIENT* c) {
  bool closeIt = false;
  bool added = false;
  {
    PlatCritSectLock lock(c->lock);
    if (c->closed.load() || c->hSocket == PLAT_INVALID_SOCKET) return;
    const u32 room = READ_BUFFER_SIZE - c->nMsgBuffSize;
    if (room == 0) {
      closeIt = true;  // full without a whole message
    } else {
      const int n = PlatSocketRecv(c->hSocket, c->readBuffer + c->nMsgBuffSize, static_cast<i32>(room));
      if (n > 0) {
        c->nMsgBuffSize += static_cast<u32>(n);
        c->lastReceiveTime.store(SysGetTimeSeconds());
        c->receivedBytes.fetch_add(static_cast<u64>(n));
        added = true;
      } else if (n == 0 || PlatGetLastError() != PLAT_WSAEWOULDBLOCK) {
        closeIt = true;
      }
    }
  }
  if (closeIt) {
    QSCloseClientRecord(server, c);
    return;
  }
  if (added) {
    QSrvProcessMsg(server, c);
    server->messageEvent.Set();
  }
}

void SelectWrite(TQSERVER* server, TCLIENT* c) {
  bool release = false;
  {
    PlatCritSectLock lock(c->lock);
    if (c->closed.load()) return;
    if (!QSFlushPendingLocked(c)) release = QSMarkClosedLocked(server, c);
  }
  if (release) QSReleaseClient(server, c);
}

void ServerThread(void* arg) {
  auto* server = static_cast<TQSERVER*>(arg);
  std::vector<TCLIENT*> chosen;
  PlatPollItem items[PLAT_POLL_MAX_SOCKETS];
  while (!server->stopSelect.load()) {
    QSAgeBans(server);
    chosen.clear();
    int count = 0;
    {
      // Take up to 64 clients, going on where the last pass stopped.
      PlatCritSectLock lock(server->mainLock);
      const u32 total = server->clientCount.load();
      const u32 want = total < QS_SELECT_BATCH ? total : QS_SELECT_BATCH;
      const u32 startBucket = server->walkBucket % server->selectBucketCount;
      const u32 startAfter = server->walkAfterId;
      u32 bucket = startBucket;
      u32 after = startAfter;
      for (u32 visited = 0; visited <= server->selectBucketCount && chosen.size() < want; ++visited) {
        // Back at the first bucket: only the clients the first visit skipped.
        const bool wrapped = visited == server->selectBucketCount;
        if (wrapped && startAfter == 0) break;
        QSClientBucket& b = server->clientBuckets[bucket];
        bool stoppedInside = false;
        {
          PlatCritSectLock bl(b.lock);
          // A bucket holds the newest client first: ids fall along it.
          for (TCLIENT* c = b.head; c; c = c->ptNextClient) {
            if (wrapped ? c->clientID < startAfter : (after != 0 && c->clientID >= after)) continue;
            if (c->closed.load() || c->refCount.load() <= 0) continue;
            // A client resting until the application drains its queue, with
            // nothing to send, takes no place: a pass is for clients with
            // something to do, and a quiet one is not left for passes later.
            if (c->readPaused.load() && !QSQueueDrained(c) && c->pendingBytes.load() == 0) continue;
            QSAddRef(c);
            chosen.push_back(c);
            if (chosen.size() >= want) {
              server->walkBucket = bucket;
              server->walkAfterId = c->clientID;
              stoppedInside = true;
              break;
            }
          }
        }
        if (stoppedInside) break;
        bucket = (bucket + 1) % server->selectBucketCount;
        after = 0;
        server->walkBucket = bucket;
        server->walkAfterId = 0;
      }
    }
    // Wait on what each wants, without holding its lock.
    std::vector<TCLIENT*> waited;
    for (TCLIENT* c : chosen) {
      PlatCritSectLock lock(c->lock);
      if (c->closed.load() || c->hSocket == PLAT_INVALID_SOCKET) continue;
      if (c->readPaused && QSQueueDrained(c)) c->readPaused = false;
      if (!c->readPaused && QSQueueFull(c)) c->readPaused = true;
      u32 events = c->readPaused ? 0u : u32{PLAT_POLL_READ};
      if (!c->pendingWrites.empty()) events |= PLAT_POLL_WRITE;
      if (!events) continue;
      items[count++] = PlatPollItem{c->hSocket, events, 0, 0};
      waited.push_back(c);
    }
    bool listening = false;
    if (server->listeners[0] != PLAT_INVALID_SOCKET) {
      if (server->acceptRetry && QSTickReached(QSClockTicks(), server->acceptRetryTick)) server->acceptRetry = false;
      if (!server->acceptRetry) {
        items[count++] = PlatPollItem{server->listeners[0], PLAT_POLL_READ, 0, 0};
        listening = true;
      }
    }
    const u32 timeoutMs = QSSelectTimeoutMs(server->clientCount.load());
    bool woken = false;
    const int n = PlatPollSockets(server->poller, items, count, timeoutMs, &woken);
    if (n > 0 && !server->stopSelect.load()) {
      if (listening && (items[count - 1].revents & PLAT_POLL_READ)) SelectAccept(server);
      for (size_t i = 0; i < waited.size(); ++i) {
        TCLIENT* c = waited[i];
        const u32 r = items[i].revents;
        // Closed meanwhile: its socket number may already be someone else's.
        if (!r || c->closed.load()) continue;
        if (r & PLAT_POLL_WRITE) SelectWrite(server, c);
        if (r & PLAT_POLL_READ) SelectRead(server, c);
      }
    }
    for (TCLIENT* c : chosen) QSReleaseClient(server, c);
  }
  PlatDebugOutput("Server thread close #1\n");
}

}  // namespace

bool QSStartSelect(TQSERVER* server, u16 port) {
  server->maxConnectionsPerAddress.store(1);
  u16 bound = 0;
  const PlatSocketHandle s = QSOpenListener(server, port, 25, "[SERVER]  QSStartSelect", &bound);
  if (s == PLAT_INVALID_SOCKET) return false;
  server->listeners[0] = s;
  server->ports[0] = bound;
  server->portValues[0].store(1);
  server->numPorts.store(1);
  server->poller = PlatPollCreate(PLAT_POLL_ENGINE_POLL);
  if (!server->poller) {
    PlatSocketClose(s);
    server->listeners[0] = PLAT_INVALID_SOCKET;
    server->numPorts.store(0);
    return false;
  }
  server->stopSelect.store(false);
  server->serviceThread = PlatThreadStart(ServerThread, server, "QSServer");
  if (!server->serviceThread) ERROR_HALT(__LINE__);
  return true;
}

void QSStopSelect(TQSERVER* server) {
  if (!server->serviceThread) return;
  {
    PlatCritSectLock lock(server->mainLock);
    server->stopSelect.store(true);
  }
  PlatPollWake(server->poller);
  PlatThreadJoin(server->serviceThread, PLAT_INFINITE);
  server->serviceThread = nullptr;
  PlatPollDestroy(server->poller);
  server->poller = nullptr;
  if (server->listeners[0] != PLAT_INVALID_SOCKET) PlatSocketClose(server->listeners[0]);
  server->listeners[0] = PLAT_INVALID_SOCKET;
  server->numPorts.store(0);
  server->layerRunning = false;
}
