/*
 * Keeps the connected clients of a game server, cuts their received bytes into per-client message
 * lists, hands those messages out in turn, and sends, closes and bans. QSAdmitCheck judges an
 * address, QSrvAddClient creates its record, QSrvProcessMsg turns buffered bytes into queued
 * messages and QSReceiveMessage takes them out. Records are reference counted: lookups return a
 * reference that must go back through QSReleaseClient, and the last release runs the close hook
 * and frees the record. mainLock guards queues, rings, address counts and reconnect entries. Where
 * locks nest, mainLock comes before a client's lock, a bucket lock or addressLock.
 */
#include "Corbel/Src/QServer/QServer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Corbel/Src/SysInfo.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatError.h"
#include "Platform/PlatTime.h"

namespace {

// Bucket counts and options for servers created later.
std::atomic<u32> gClientBuckets{16};
// The address-count and ban buckets are picked by remainder, so these counts may be any number
// except zero; QSSetHashSizes turns a zero into 1.
std::atomic<u32> gAddressCountBuckets{17};
std::atomic<u32> gBanBuckets{1};
std::atomic<bool> gReadInThread{true};
std::atomic<u32> gListenAddress{0};

// While set, QSClockTicks returns gTestTicks instead of the platform's tick count, so spam decay,
// ban ageing and the reconnect window can be stepped by hand.
std::atomic<bool> gTestClock{false};
std::atomic<u32> gTestTicks{0};
std::atomic<QSLogSink> gLogSink{nullptr};
// One time stamp for the whole process: the ban count is logged at most every 2000 ms.
std::atomic<u32> gLastBanCountLog{0};
// Tells "nothing logged yet" apart from a stamp of 0, so the first ban count is logged whatever
// the clock reads.
std::atomic<bool> gBanCountLogged{false};

// A client's message list's first block, the largest it may grow to, and the
// size above which an emptied list gives its block back (a client's queue
// stays within its limits, so a few reads fill it).
constexpr u32 kListFirstCapacity = 1024;
// Capacities double from 1024 and so stay powers of two. 2^31 is the last one that fits the u32
// capacity field; the next doubling would store 0.
constexpr u64 kListMaxCapacity = u64{1} << 31;
constexpr u32 kListKeepCapacity = 4 * 1024;

void Dotted(u32 address, char* out, u32 size) { PlatSocketFormatDotted(address, out, size); }

// mask(n): n leading one bits in network byte order.
u32 PrefixMask(u32 prefix) {
  if (prefix == 0) return 0;
  if (prefix >= 32) return 0xFFFFFFFFu;
  const u32 host = 0xFFFFFFFFu << (32 - prefix);
  // Network order on a little-endian machine: the first octet in the low byte.
  return ((host >> 24) & 0xFF) | ((host >> 8) & 0xFF00) | ((host << 8) & 0xFF0000) | ((host << 24) & 0xFF000000u);
}

// Writes byte by byte, low byte first, so the client id in front of a received message has the
// same layout on every machine.
void PutU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// A count that falls inside the 2000 ms pause is dropped, not kept for later. The stamp belongs to
// the process, so one server's line also holds back another's.
void LogBanCount(TQSERVER* server, u32 count) {
  (void)server;
  const u32 now = QSClockTicks();
  if (gBanCountLogged.load() && !QSTickReached(now, gLastBanCountLog.load() + 2000)) return;
  gBanCountLogged.store(true);
  gLastBanCountLog.store(now);
  QSLog("HACK", "[HACKLIST]  Hacklist size is %d", static_cast<int>(count));
}

// A queue goes once it holds nothing and its client record is gone; the
// queue of an id that never had a record (the in-process client) stays.
void DropQueueIfDone(TQSERVER* server, QSQueueOwner* q) {
  // The caller holds mainLock and must not touch q afterwards, since it may be freed here.
  // Whichever event comes second frees the queue: RemoveClient clearing clientAlive, or
  // QSReceiveMessage taking the last message.
  if (q->queued != 0 || q->clientAlive || !q->hadClient) return;
  server->owners.erase(q->clientId);
  for (QSMessageList& l : q->lists) delete[] l.bytes;
  delete q;
}

// Each message list has its own ring of senders, chained through next[list], so one owner can wait
// in several rings at once. It must not already be in this ring: a second append would overwrite
// its next pointer and cut off the senders behind it.
void RingAppend(QSRing& ring, QSQueueOwner* q, u32 list) {
  q->next[list] = nullptr;
  if (ring.tail)
    ring.tail->next[list] = q;
  else
    ring.head = q;
  ring.tail = q;
}

// Removes a client from both hashes and its address count.
void RemoveClient(TQSERVER* server, TCLIENT* client) {
  // Reached from QSReleaseClient once the reference count is 0. The locks are taken one after
  // another, not nested, and the record must be out of both hashes before it is deleted, because
  // walkers read refCount of whatever they find in a chain.
  bool found = false;
  {
    QSClientBucket& b = server->clientBuckets[client->clientID & server->clientBucketMask];
    PlatCritSectLock lock(b.lock);
    for (TCLIENT** p = &b.head; *p; p = &(*p)->ptNextClient) {
      if (*p == client) {
        *p = client->ptNextClient;
        found = true;
        break;
      }
    }
  }
  {
    PlatCritSectLock lock(server->addressLock);
    TCLIENT** head = &server->addressBuckets[client->address & (server->addressBucketCount - 1)];
    for (TCLIENT** p = head; *p; p = &(*p)->nextByAddress) {
      if (*p == client) {
        *p = client->nextByAddress;
        break;
      }
    }
  }
  {
    PlatCritSectLock lock(server->mainLock);
    // Messages the client left behind stay deliverable: the queue outlives the record if it still
    // holds any, and QSReceiveMessage frees it with the last one.
    if (QSQueueOwner* q = client->queue) {
      q->clientAlive = false;
      DropQueueIfDone(server, q);
      client->queue = nullptr;
    }
    // Holding a pointer to the link rather than to the entry lets the first and a middle entry be
    // unlinked the same way. The entry goes when its last connection does, so an address without
    // connections takes no space.
    QSAddressCount** p = &server->addressCounts[client->address % server->addressCountBucketCount];
    for (; *p; p = &(*p)->next) {
      if ((*p)->address == client->address) {
        if (--(*p)->count == 0) {
          QSAddressCount* dead = *p;
          *p = dead->next;
          delete dead;
        }
        break;
      }
    }
    server->clientCount.fetch_sub(1);
  }
  if (!found) QSLog("", "[sRemoveClient] client %u was not in its bucket", client->clientID);
}

// The first client of an address, with a reference.
TCLIENT* FindByAddress(TQSERVER* server, u32 address) {
  PlatCritSectLock lock(server->addressLock);
  for (TCLIENT* c = server->addressBuckets[address & (server->addressBucketCount - 1)]; c; c = c->nextByAddress) {
    if (c->address != address) continue;
    // The count is raised only from a positive value. A record at 0 is already being removed, and
    // adding to it would hand out memory about to be freed. Such a record is skipped and the walk
    // goes on, since another client may share the address.
    i32 r = c->refCount.load();
    while (r > 0 && !c->refCount.compare_exchange_weak(r, r + 1)) {
    }
    if (r > 0) return c;
  }
  return nullptr;
}

void CloseSocketNow(PlatSocketHandle socket) {
  if (PlatSocketClose(socket) != 0)
    QSLog("", "[QSrvCloseRemoteConnection] *** closesocket() err = %d ***", static_cast<int>(PlatGetLastError()));
}

void CloserThread(void* arg) {
  auto* server = static_cast<TQSERVER*>(arg);
  std::vector<PlatSocketHandle> batch;
  // The stop flag is read under the same lock as the swap, so the round that sees it still closes
  // the sockets it took before the loop ends.
  for (bool stopping = false; !stopping;) {
    server->closeEvent.Wait(PLAT_INFINITE);
    {
      PlatCritSectLock lock(server->closeLock);
      // Swapping takes the whole backlog at once, so one wake-up is enough for several sockets.
      // The closing itself runs outside closeLock, so threads handing over sockets do not wait for
      // it.
      batch.swap(server->toClose);
      stopping = server->closerStopping;
    }
    for (PlatSocketHandle socket : batch) CloseSocketNow(socket);
    batch.clear();
  }
}

// Ends the closing thread once it has closed what it was given; later
// sockets are closed where they are handed over.
void StopCloser(TQSERVER* server) {
  // QSShutdown calls this after the last clients are closed, since their sockets go through the
  // closer. A server not in socket mode has no closer and returns early.
  PlatThread* closer;
  {
    PlatCritSectLock lock(server->closeLock);
    closer = server->closer;
    server->closerStopping = true;
  }
  if (!closer) return;
  server->closeEvent.Set();
  // Joined without closeLock held: the thread needs that lock for its last swap, and waiting for
  // it with the lock held would deadlock.
  PlatThreadJoin(closer, PLAT_INFINITE);
  std::vector<PlatSocketHandle> rest;
  {
    PlatCritSectLock lock(server->closeLock);
    server->closer = nullptr;
    rest.swap(server->toClose);
  }
  for (PlatSocketHandle socket : rest) CloseSocketNow(socket);
}

// Copies an injected message into the tail of its client's list.
void AppendLocked(TQSERVER* server, u32 list, u32 clientId, u32 tick, const u8* data, u32 size) {
  // The caller holds mainLock and has already checked list and size. The queue is created on
  // demand, so a message can be injected for an id that has no client record.
  QSQueueOwner* q = QSQueueOf(server, clientId);
  QSMessageList& l = q->lists[list];
  const u32 bytes = QSRecordBytes(size);
  // Comparing the free space, not tail + bytes, keeps the sum from overflowing u32. A list without
  // a block has capacity and tail 0 and falls through to QSListReserve.
  u8* at = l.capacity - l.tail >= bytes ? l.bytes + l.tail : QSListReserve(l, bytes);
  // The zeros leave the message uncounted, so QSReceiveMessage will not subtract it from the
  // client's queue totals, to which it was never added.
  const QSMessageHead head{clientId, tick, static_cast<u16>(size), 0, 0};
  std::memcpy(at, &head, sizeof(head));
  if (size) std::memcpy(at + sizeof(head), data, size);
  l.tail += bytes;
  ++l.count;
  QSQueueLink(server, q);
}

}  // namespace

// Hands a socket to the closing thread, or closes it here when there is none.
void QSCloseSocketLater(TQSERVER* server, PlatSocketHandle socket) {
  {
    PlatCritSectLock lock(server->closeLock);
    // Checked and pushed under the lock that also guards closerStopping, so no socket can slip in
    // after the closer has taken its final batch; from then on callers close their own.
    if (server->closer && !server->closerStopping) {
      server->toClose.push_back(socket);
      server->closeEvent.Set();
      return;
    }
  }
  CloseSocketNow(socket);
}

// Room for `need` more bytes at a list's tail. The live messages move to the
// front once the spent bytes before them are at least as many; otherwise the
// block doubles.
u8* QSListReserve(QSMessageList& l, u32 need) {
  // The returned pointer lasts only until the next reserve on this list, which may move or replace
  // the block. Neither tail nor count moves for the new bytes; the writer advances both after
  // filling the space.
  if (l.capacity - l.tail >= need) return l.bytes + l.tail;
  const u32 live = l.tail - l.head;
  // Take capacity 1024, tail 1000 and need 100. With head 600 the 400 live bytes move to the
  // front, leaving 624 free. With head 300 the 700 live bytes outnumber the spent ones, so the
  // block grows to 2048. Moving no more bytes than were already spent keeps the copying in
  // proportion to the traffic.
  if (l.head >= live && l.capacity - live >= need) {
    std::memmove(l.bytes, l.bytes + l.head, live);
  } else {
    // At least double, so the copies stay in proportion to what is queued.
    u64 capacity = l.capacity ? u64{l.capacity} * 2 : kListFirstCapacity;
    while (capacity - live < need) capacity *= 2;
    if (capacity > kListMaxCapacity) ERROR_HALT(__LINE__);
    auto* bytes = new u8[capacity];
    if (live) std::memcpy(bytes, l.bytes + l.head, live);
    delete[] l.bytes;
    l.bytes = bytes;
    l.capacity = static_cast<u32>(capacity);
  }
  l.head = 0;
  l.tail = live;
  return l.bytes + l.tail;
}

// The caller holds mainLock. The per-list arrays get their size here once, so nNumMsgLists must be
// set before the first message or client and must not change later.
QSQueueOwner* QSQueueOf(TQSERVER* server, u32 clientId) {
  auto [slot, fresh] = server->owners.try_emplace(clientId, nullptr);
  if (fresh) {
    auto* q = new QSQueueOwner;
    q->clientId = clientId;
    q->lists.resize(server->nNumMsgLists);
    q->next.assign(server->nNumMsgLists, nullptr);
    q->linked.assign(server->nNumMsgLists, 0);
    slot->second = q;
  }
  return slot->second;
}

// Brings the rings up to date after messages were written straight into the lists. count is what a
// list holds and linked is what its ring already knows. With count 5 and linked 2, the ring gains
// 3 and the sender keeps its place; with linked 0 it joins at the back. Without this call new
// messages would stay invisible to QSReceiveMessage. Needs mainLock.
void QSQueueLink(TQSERVER* server, QSQueueOwner* q) {
  for (u32 list = 0; list < server->nNumMsgLists; ++list) {
    const u32 count = q->lists[list].count;
    const u32 added = count - q->linked[list];
    if (added == 0) continue;
    if (q->linked[list] == 0) RingAppend(server->rings[list], q, list);
    server->rings[list].count += added;
    q->queued += added;
    q->linked[list] = count;
  }
}

// ---------------------------------------------------------------------------
// Clock and log

u32 QSClockTicks() { return gTestClock.load() ? gTestTicks.load() : PlatGetTickCount(); }

bool QSClockIsTest() { return gTestClock.load(); }

// The start value is stored before the switch, so a reader that sees the test clock on does not
// get an older tick.
void QSTestClockStart(u32 startMs) {
  gTestTicks.store(startMs);
  gTestClock.store(true);
}

void QSTestClockAdvance(u32 ms) { gTestTicks.fetch_add(ms); }

void QSTestClockStop() { gTestClock.store(false); }

void QSSetLogSink(QSLogSink sink) { gLogSink.store(sink); }

// Text beyond 511 characters is cut off. The finished line is passed on as an argument to "%s", so
// percent signs in it are not read as format codes. A null or empty logName selects the default
// log, and the sink then receives an empty name.
void QSLog(const char* logName, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (logName && *logName) LogPrintfTo(logName, "%s", line);
  else LogPrintf("%s", line);
  if (QSLogSink sink = gLogSink.load()) sink(logName ? logName : "", line);
}

// ---------------------------------------------------------------------------
// Creation and shutdown

void QSSetHashSizes(u32 clientBuckets, u32 addressCountBuckets, u32 banBuckets, BOOL readInThread) {
  // Client buckets are found by a mask: keep the count a power of two.
  u32 c = 1;
  while (c < clientBuckets && c < (1u << 16)) c <<= 1;
  // A request for 100 buckets stores 128, 0 stores 1, and the doubling ends at 65536.
  gClientBuckets.store(c);
  gAddressCountBuckets.store(addressCountBuckets ? addressCountBuckets : 1);
  gBanBuckets.store(banBuckets ? banBuckets : 1);
  gReadInThread.store(readInThread != 0);
}

void QSSetListenAddress(u32 address) { gListenAddress.store(address); }

// The process-wide settings are copied into the server here, so later changes to them do not reach
// it. A server is returned even when the socket layer could not start; layerRunning then stays
// false and QSRestartSockets can try again.
TQSERVER* QSInit(u32 mode, u32 numLists, u16 port, BOOL forceSelect, QSValidateHook validate, QSConnectHook onConnect,
                 QSCloseHook onClose, QSDeliverHook deliver) {
  auto* s = new TQSERVER;
  s->clientBucketCount = gClientBuckets.load();
  s->clientBucketMask = s->clientBucketCount - 1;
  s->selectBucketCount = s->clientBucketCount;
  s->clientBuckets = new QSClientBucket[s->clientBucketCount];
  s->addressBucketCount = s->clientBucketCount;
  s->addressBuckets = new TCLIENT*[s->addressBucketCount]();
  s->addressCountBucketCount = gAddressCountBuckets.load();
  s->addressCounts = new QSAddressCount*[s->addressCountBucketCount]();
  s->banBucketCount = gBanBuckets.load();
  s->banBuckets = new QSBanEntry*[s->banBucketCount]();
  s->readInThread = gReadInThread.load();
  s->listenAddress = gListenAddress.load();
  s->mode = mode;
  s->nNumMsgLists = numLists;
  s->rings = new QSRing[numLists ? numLists : 1];
  s->validate = validate;
  s->onConnect = onConnect;
  s->onClose = onClose;
  s->deliver = deliver;
  s->fUseNT = (SysIsWindowsNT() && !forceSelect) ? 1 : 0;
  s->requestedPort = port;
  // Only socket mode gets a closing thread, platform sockets and a network layer. The closer
  // starts first so that it exists before the layer has anything to close.
  if (mode == QS_MODE_SOCKETS) {
    s->closer = PlatThreadStart(CloserThread, s, "QSCloser");
    s->socketsStarted = PlatSocketStartup();
    s->layerRunning = s->fUseNT ? QSStartNT(s, port) : QSStartSelect(s, port);
  }
  return s;
}

// A second try at what QSInit attempted, with the port asked for then. Returns 0 without touching
// anything if the layer already runs, so it cannot open a second set of listeners.
BOOL QSRestartSockets(TQSERVER* server) {
  if (!server || server->mode != QS_MODE_SOCKETS || server->layerRunning) return 0;
  if (!server->socketsStarted) server->socketsStarted = PlatSocketStartup();
  server->layerRunning = server->fUseNT ? QSStartNT(server, server->requestedPort)
                                        : QSStartSelect(server, server->requestedPort);
  return server->layerRunning ? 1 : 0;
}

void QSSetCutHook(TQSERVER* server, QSCutHook hook) {
  if (server) server->cutHook.store(hook);
}

BOOL QSAddPort(TQSERVER* server, u16 port) {
  if (!server) return 0;
  // Extra ports exist only in the epoll layer; asking the select layer for one is a programming
  // error and halts.
  if (!server->fUseNT) ERROR_HALT(__LINE__);
  return QSNTInit(server, port) ? 1 : 0;
}

u32 QSGetPortCount(TQSERVER* server) { return server ? server->numPorts.load() : 0; }

u16 QSGetPortNumber(TQSERVER* server, u32 index) {
  if (!server || index >= QS_MAX_PORTS || index >= server->numPorts.load()) return 0;
  return server->ports[index];
}

// The order matters: last message, layer threads, clients, poll sets, closer, then the memory they
// all used. Each step relies on the later ones still being in place. No other thread may use the
// server once this begins, as it is deleted at the end.
BOOL QSShutdown(TQSERVER* server, const void* bytes, u32 length) {
  if (!server) return 1;
  if (bytes && length) QSSendToAll(server, bytes, length);
  if (server->mode == QS_MODE_SOCKETS) {
    if (server->fUseNT) QSNTStop(server);
    else QSStopSelect(server);
  }
  // The layer's threads have ended: every client left is closed and released
  // here, so its close hook runs while the lists still exist.
  for (;;) {
    // One client is picked per pass and closed after the bucket lock is let go, because its
    // release runs the close hook and takes that same lock to unlink the record. Closed records
    // are skipped, so each pass leaves one fewer and the loop ends.
    TCLIENT* c = nullptr;
    for (u32 b = 0; b < server->clientBucketCount && !c; ++b) {
      PlatCritSectLock lock(server->clientBuckets[b].lock);
      for (TCLIENT* p = server->clientBuckets[b].head; p; p = p->ptNextClient) {
        if (!p->closed.load() && p->refCount.load() > 0) {
          c = p;
          QSAddRef(c);
          break;
        }
      }
    }
    if (!c) break;
    QSCloseClientRecord(server, c);
    QSReleaseClient(server, c);
  }
  // Must follow the client loop: QSMarkClosedLocked still takes each socket out of its port's
  // epoll set.
  QSNTDestroySets(server);
  StopCloser(server);
  {
    PlatCritSectLock lock(server->mainLock);
    for (QSReconnectEntry* e = server->reconnectHead; e;) {
      QSReconnectEntry* n = e->next;
      delete e;
      e = n;
    }
    server->reconnectHead = server->reconnectTail = nullptr;
    // Queues that still hold messages, or belong to ids that never had a record, are freed here;
    // DropQueueIfDone leaves those alone.
    for (auto& [id, q] : server->owners) {
      for (QSMessageList& l : q->lists) delete[] l.bytes;
      delete q;
    }
    server->owners.clear();
    for (u32 i = 0; i < server->nNumMsgLists; ++i) server->rings[i] = QSRing{};
    for (u32 i = 0; i < server->addressCountBucketCount; ++i) {
      for (QSAddressCount* a = server->addressCounts[i]; a;) {
        QSAddressCount* next = a->next;
        delete a;
        a = next;
      }
    }
  }
  QSClearBans(server);
  // QSClearBans frees only the entries in the buckets. Recycled entries sit on this separate list
  // and would leak without the second loop.
  for (QSBanEntry* e = server->freeBans; e;) {
    QSBanEntry* n = e->next;
    delete e;
    e = n;
  }
  // Clients that someone still held when the threads ended (none in order) stay
  // out of reach: they were closed above and are freed by their last release.
  if (server->socketsStarted) PlatSocketCleanup();
  delete[] server->rings;
  delete[] server->clientBuckets;
  delete[] server->addressBuckets;
  delete[] server->addressCounts;
  delete[] server->banBuckets;
  delete server;
  return 1;
}

// ---------------------------------------------------------------------------
// Client records

void QSAddRef(TCLIENT* client) { client->refCount.fetch_add(1); }

// The result carries a reference that the caller must give back with QSReleaseClient. Null means
// the id is unknown, its record is on the way out, or it is not fully set up yet. A closed client
// can still be returned, so callers that care check closed as well.
TCLIENT* QSFindClient(TQSERVER* server, u32 clientId) {
  if (!server || !server->clientBuckets) return nullptr;
  QSClientBucket& b = server->clientBuckets[clientId & server->clientBucketMask];
  PlatCritSectLock lock(b.lock);
  for (TCLIENT* c = b.head; c; c = c->ptNextClient) {
    if (c->clientID != clientId) continue;
    // A record whose last reference is gone is on its way out.
    i32 r = c->refCount.load();
    while (r > 0 && !c->refCount.compare_exchange_weak(r, r + 1)) {
    }
    // Ids in use are unique, so a match without references ends the search, unlike the search by
    // address.
    return r > 0 ? c : nullptr;
  }
  return nullptr;
}

// The thread that drops the last reference runs the close hook, so callers should hold no client
// or bucket lock here. The hook comes before RemoveClient, but looking the id up from it already
// fails because the count is 0. The pointer is dead to the caller afterwards.
void QSReleaseClient(TQSERVER* server, TCLIENT* client) {
  if (client->refCount.fetch_sub(1) != 1) return;
  if (server->onClose) server->onClose(server, client->clientID);
  RemoveClient(server, client);
  delete client;
}

// The caller holds the client's lock. True comes back once per client, and whoever gets it must
// drop the connection's own reference with QSReleaseClient after leaving the lock, since that
// release may delete the client and the lock with it.
bool QSMarkClosedLocked(TQSERVER* server, TCLIENT* client) {
  if (client->closed.load()) return false;
  client->closed.store(1);
  // The socket leaves the epoll set before it is handed over for closing: once closed, its number
  // may be reused by a new connection. Clearing hSocket keeps later senders from writing to that
  // one.
  if (client->hSocket != PLAT_INVALID_SOCKET) {
    if (server->fUseNT && client->portIndex < QS_MAX_PORTS && server->nt[client->portIndex].epoll)
      PlatPollRemove(server->nt[client->portIndex].epoll, client->hSocket);
    QSCloseSocketLater(server, client->hSocket);
    client->hSocket = PLAT_INVALID_SOCKET;
  }
  // Bytes not yet sent are discarded; closing does not flush.
  client->pendingWrites.clear();
  client->pendingBytes = 0;
  client->pendingOffset = 0;
  client->readOverlappedTag &= ~QS_TAG_PENDING;
  client->writeOverlappedTag &= ~QS_TAG_PENDING;
  return true;
}

// May be called repeatedly or from several threads, as only the first call drops the connection's
// reference. The caller needs a reference of its own, or the record could vanish between unlocking
// and the release.
void QSCloseClientRecord(TQSERVER* server, TCLIENT* client) {
  bool release;
  {
    PlatCritSectLock lock(client->lock);
    release = QSMarkClosedLocked(server, client);
  }
  if (release) QSReleaseClient(server, client);
}

void QSrvCloseRemoteConnection(TQSERVER* server, u32 clientId) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return;
  QSCloseClientRecord(server, c);
  QSReleaseClient(server, c);
}

void QSCloseClient(TQSERVER* server, u32 clientId) { QSrvCloseRemoteConnection(server, clientId); }

// Returns the record with two references: one for the open connection, given up when it is closed,
// and one for the caller, who must release it. The socket may be invalid, as in harness mode.
TCLIENT* QSrvAddClient(TQSERVER* server, PlatSocketHandle socket, u32 address, u32 portIndex) {
  auto* c = new TCLIENT;
  c->ptNextClient = nullptr;
  c->queue = nullptr;
  // Stays 0 until the record is complete. It becomes reachable through the hashes before its queue
  // is set, and lookups turn away a record with no references.
  c->refCount.store(0);
  c->closed.store(0);
  c->hSocket = socket;
  c->portIndex = portIndex;
  c->address = address;
  c->nextByAddress = nullptr;
  c->userValue.store(0);
  c->spamDecayTick = QSClockTicks();
  c->spamScore = 0;
  c->readOverlappedTag = QS_TAG_READ;
  c->writeOverlappedTag = QS_TAG_WRITE;
  c->pendingOffset = 0;
  c->pendingBytes = 0;
  std::memset(&c->localAddress, 0, sizeof(c->localAddress));
  std::memset(&c->peerAddress, 0, sizeof(c->peerAddress));
  const u32 now = SysGetTimeSeconds();
  c->connectedTime = now;
  c->lastReceiveTime.store(now);
  c->receivedBytes.store(0);
  c->lastSendTime.store(now);
  c->queuedMessages.store(0);
  c->queuedBytes.store(0);
  c->readPaused = false;
  c->nMsgBuffSize = 0;
  std::memset(c->readBuffer + READ_BUFFER_SIZE, 0, QS_COPY_SLACK);
  {
    PlatCritSectLock lock(server->mainLock);
    // Ids are never 0 (the in-process client) and, once the counter wraps,
    // never one still in use.
    u32 id = server->lastClientId;
    // After 0xFFFFFFFF the counter becomes 0, which is skipped, and 1 is tried next. mainLock is
    // held from here until the record is in its bucket, so two connections cannot pick the same
    // id.
    for (;;) {
      ++id;
      if (id == 0) continue;
      TCLIENT* other = QSFindClient(server, id);
      if (!other) break;
      QSReleaseClient(server, other);
    }
    server->lastClientId = id;
    c->clientID = id;
    {
      QSClientBucket& b = server->clientBuckets[id & server->clientBucketMask];
      PlatCritSectLock bl(b.lock);
      c->ptNextClient = b.head;
      b.head = c;
    }
    {
      PlatCritSectLock al(server->addressLock);
      TCLIENT*& head = server->addressBuckets[address & (server->addressBucketCount - 1)];
      c->nextByAddress = head;
      head = c;
    }
    QSAddressCount*& head = server->addressCounts[address % server->addressCountBucketCount];
    QSAddressCount* a = head;
    while (a && a->address != address) a = a->next;
    if (!a) {
      a = new QSAddressCount{address, 0, head};
      head = a;
    }
    ++a->count;
    // An id may already own a queue, for example from injected messages. It is taken over with its
    // contents, and setting hadClient makes it removable once it is empty and the client is gone.
    c->queue = QSQueueOf(server, id);
    c->queue->clientAlive = true;
    c->queue->hadClient = true;
    // This publishes the client: from here on QSFindClient and FindByAddress can return it.
    c->refCount.store(2);
    server->clientCount.fetch_add(1);
  }
  return c;
}

// Full when either limit is reached, but drained only when both totals are below half. The gap
// keeps reading from switching on and off with every message: with a limit of 100 messages, a
// client paused at 100 would resume at 49.
bool QSQueueFull(const TCLIENT* client) {
  return client->queuedMessages.load() >= QS_MAX_QUEUED_MESSAGES || client->queuedBytes.load() >= QS_MAX_QUEUED_BYTES;
}

bool QSQueueDrained(const TCLIENT* client) {
  return client->queuedMessages.load() < QS_MAX_QUEUED_MESSAGES / 2 &&
         client->queuedBytes.load() < QS_MAX_QUEUED_BYTES / 2;
}

// ---------------------------------------------------------------------------
// Messages

void QSCutSink::BadList() { ERROR_HALT(__LINE__); }

// For use during a cut, when QSrvProcessMsg already holds the client's lock; hence the variant
// that does not take it.
bool QSCutSink::SpamCheck(TQSERVER* server, TCLIENT* client, u32 weight) {
  return QSSpamCheckLocked(server, client, weight);
}

namespace {

// The cut of a server without a cutting hook: the validation hook asked
// message after message.
u32 CutByValidation(TQSERVER* server, const u8* bytes, u32 count, QSCutSink* sink, u32 clientId, u32 userValue,
                    u32 address) {
  // The hook reports offsets relative to the bytes it was given, so pos is added before they reach
  // the sink. If the first message ends at 12 and the second call answers start 2 and end 8, the
  // second message is bytes 14 to 20 of the buffer.
  for (;;) {
    const u32 pos = sink->Used();
    // Everything was used up, which the caller treats like an incomplete message: keep the
    // connection and wait for more bytes.
    if (pos == count) return QS_VERDICT_WAIT;
    u32 end = 0, start = 0, list = 0, weight = 0;
    const u32 verdict =
        server->validate(server, bytes + pos, count - pos, &end, &start, &list, &weight, clientId, userValue, address);
    bool going;
    switch (verdict) {
      case QS_VERDICT_QUEUE:
        going = sink->Queue(list, pos + start, pos + end);
        break;
      case QS_VERDICT_QUEUE_SPAM:
        going = sink->QueueChecked(list, pos + start, pos + end, weight);
        break;
      case QS_VERDICT_DROP:
        going = sink->Drop(pos + end);
        break;
      case QS_VERDICT_WAIT:
      case QS_VERDICT_INVALID:
        return verdict;
      default:
        going = sink->Refuse(verdict, end);
        break;
    }
    // The sink has refused or stopped and keeps the reason itself. QSrvProcessMsg reads sink.stop
    // before it looks at this verdict.
    if (!going) return verdict;
  }
}

}  // namespace

// The caller holds a reference but neither lock. What the cut decided is only recorded while the
// locks are held; closing, banning and logging follow after both are released, since a final
// release calls out to the close hook.
void QSrvProcessMsg(TQSERVER* server, TCLIENT* client) {
  if (!server->validate) return;
  // The hook cuts the whole buffer into the lists under the main lock and the
  // client's (in that order), so each message is copied once, from the read
  // buffer into its list.
  enum Outcome { STOP, INVALID, REFUSED, SPAM };
  Outcome outcome = STOP;
  u32 verdict = 0, end = 0;
  {
    PlatCritSectLock main(server->mainLock);
    PlatCritSectLock lock(client->lock);
    if (client->closed.load() || client->nMsgBuffSize == 0) return;
    const u32 held = client->nMsgBuffSize;
    // A fill count above the buffer size means memory was already overrun, so the process halts
    // instead of cutting from it.
    if (held > READ_BUFFER_SIZE) ERROR_HALT(__LINE__);
    QSCutSink sink;
    sink.bytes = client->readBuffer;
    sink.limit = held;
    sink.lists = client->queue->lists.data();
    sink.numLists = server->nNumMsgLists;
    sink.banning = server->banning.load() != 0;
    sink.server = server;
    sink.client = client;
    // Client id in the low half and tick in the high half: on a little-endian machine these eight
    // bytes equal the first two fields of a QSMessageHead.
    sink.stamp = client->clientID | (u64{QSClockTicks()} << 32);
    sink.flags = 1u << 16;  // counted
    const QSCutHook cut = server->cutHook.load();
    verdict = (cut ? cut : CutByValidation)(server, client->readBuffer, held, &sink, client->clientID,
                                            client->userValue.load(), client->address);
    // A stop noted by the sink outranks the returned verdict. The verdict decides only when the
    // sink had no objection, and then anything but WAIT ends the connection.
    if (sink.stop == QSCutSink::REFUSED) {
      outcome = REFUSED;
      verdict = sink.stopVerdict;
      end = sink.stopEnd;
    } else if (sink.stop == QSCutSink::SPAM) {
      outcome = SPAM;
    } else if (verdict == QS_VERDICT_INVALID) {
      outcome = INVALID;
    } else if (verdict != QS_VERDICT_WAIT) {
      outcome = REFUSED;  // a cut that stops without a reason
    }
    // The start of an unfinished message moves to the front, where the next read continues it:
    // with 100 bytes held and 80 used, 20 remain. This also happens when the cut stopped on a bad
    // message, so the good ones before it are neither lost nor cut twice.
    if (const u32 used = sink.Used()) {
      client->nMsgBuffSize = held - used;
      std::memmove(client->readBuffer, client->readBuffer + used, client->nMsgBuffSize);
    }
    // The sink wrote directly into the lists, so the rings learn of the messages here, once per
    // cut. The totals are what QSQueueFull and QSQueueDrained test.
    if (sink.queued) {
      QSQueueLink(server, client->queue);
      // Changed only under the main lock: no locked instruction is needed.
      client->queuedMessages.store(client->queuedMessages.load(std::memory_order_relaxed) + sink.queued,
                                   std::memory_order_release);
      client->queuedBytes.store(client->queuedBytes.load(std::memory_order_relaxed) + sink.queuedBytes,
                                std::memory_order_release);
    }
  }
  if (outcome == STOP) return;
  char text[32];
  Dotted(client->address, text, sizeof(text));
  if (outcome == REFUSED) {
    QSLog("HACK", "[HACKLIST]  User at %s closed: validation answer %u with end %u refused in QSrvProcessMsg", text,
          verdict, end);
    QSCloseClientRecord(server, client);
  } else if (outcome == SPAM) {
    QSLog("HACK", "[HACKLIST]  User at %s banned due to sQSSpamCheck in QSrvProcessMsg", text);
    QSBanClient(server, client);
  } else if (server->banning.load()) {
    QSLog("HACK", "[HACKLIST]  User at %s banned due to PACKET_INVALID in QSrvProcessMsg", text);
    QSBanClient(server, client);
  } else {
    // Without bans an invalid stream still ends its connection: its bytes
    // would otherwise sit in the buffer until it filled.
    QSLog("HACK", "[HACKLIST]  User at %s closed due to PACKET_INVALID in QSrvProcessMsg", text);
    QSCloseClientRecord(server, client);
  }
}

// Returns the full data size even when the buffer was too small, -1 when there is nothing or the
// list is invalid, and 0 for an empty message. The buffer gets a 4-byte client id and then the
// data: with capacity 100 and a 200-byte message, 96 data bytes are copied, 200 is returned and
// the rest is lost. A null buffer discards the message.
i32 QSReceiveMessage(TQSERVER* server, u32 list, void* buffer, u32 capacity) {
  if (!server || list >= server->nNumMsgLists) return -1;
  if (capacity > READ_BUFFER_SIZE) capacity = READ_BUFFER_SIZE;
  u32 size, clientId;
  bool counted;
  {
    PlatCritSectLock lock(server->mainLock);
    QSRing& ring = server->rings[list];
    if (ring.count == 0) return -1;
    // The sender whose turn it is gives its oldest message and goes to the
    // back of the ring while it has more.
    QSQueueOwner* q = ring.head;
    // Senders take turns so that one busy client cannot hold up the rest: if A has three messages
    // and B has one, they come out as A, B, A, A.
    ring.head = q->next[list];
    if (!ring.head) ring.tail = nullptr;
    QSMessageList& l = q->lists[list];
    QSMessageHead head;
    std::memcpy(&head, l.bytes + l.head, sizeof(head));
    const u8* data = l.bytes + l.head + sizeof(head);
    size = head.size;
    clientId = head.clientId;
    counted = head.counted != 0;
    if (buffer) {
      u8 id[4];
      PutU32(id, clientId);
      u8* out = static_cast<u8*>(buffer);
      std::memcpy(out, id, capacity < 4 ? capacity : 4);
      if (capacity > 4) std::memcpy(out + 4, data, capacity - 4 < size ? capacity - 4 : size);
    }
    // Must step by the same record size that was used when writing, or the next head would be read
    // from the middle of a message.
    l.head += QSRecordBytes(size);
    --ring.count;
    --q->queued;
    // linked follows count down, so a sender whose list runs empty has linked 0 and QSQueueLink
    // puts it back in the ring with its next message.
    --q->linked[list];
    // An empty list starts again at the front of its block, which avoids moving bytes later; a
    // block grown beyond 4096 bytes is given back. The owner is already out of the ring here, so
    // DropQueueIfDone may free it.
    if (--l.count == 0) {
      l.head = l.tail = 0;
      if (l.capacity > kListKeepCapacity) {
        delete[] l.bytes;
        l.bytes = nullptr;
        l.capacity = 0;
      }
      DropQueueIfDone(server, q);
    } else {
      RingAppend(ring, q, list);
    }
  }
  // Lowers the totals that QSrvProcessMsg raised. If the client has gone meanwhile there is
  // nothing to correct. mainLock is taken anew because these plain load-and-store updates rely on
  // it.
  if (counted) {
    if (TCLIENT* c = QSFindClient(server, clientId)) {
      {
        PlatCritSectLock lock(server->mainLock);
        c->queuedMessages.store(c->queuedMessages.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        c->queuedBytes.store(c->queuedBytes.load(std::memory_order_relaxed) - size, std::memory_order_release);
      }
      bool resume = false;
      {
        PlatCritSectLock lock(c->lock);
        // Clearing readPaused under the client's lock lets just one thread restart the reading.
        // The restart itself comes after the lock is released.
        if (c->readPaused && QSQueueDrained(c) && !c->closed.load()) {
          c->readPaused = false;
          resume = true;
        }
      }
      if (resume) {
        if (server->fUseNT) QSNTStartRead(server, c);
        else if (server->poller) PlatPollWake(server->poller);
      }
      QSReleaseClient(server, c);
    }
  }
  return static_cast<i32>(size);
}

i32 QSCountMessages(TQSERVER* server, u32 list) {
  if (!server || list >= server->nNumMsgLists) return -1;
  PlatCritSectLock lock(server->mainLock);
  return static_cast<i32>(server->rings[list].count);
}

i32 QSCountAllMessages(TQSERVER* server) {
  if (!server) return 0;
  PlatCritSectLock lock(server->mainLock);
  i32 total = 0;
  for (u32 i = 0; i < server->nNumMsgLists; ++i) total += static_cast<i32>(server->rings[i].count);
  return total;
}

// Puts one message into the lists as if the client had sent it. It is asked about with user value
// 0 and address 0, and a spam weight is ignored. The data runs from start to the end of the input,
// not to end, so each call should carry a single message.
BOOL QSInjectMessage(TQSERVER* server, const void* bytes, u32 length, u32 clientId) {
  if (!server || !server->validate || !bytes) return 0;
  const u8* b = static_cast<const u8*>(bytes);
  u32 end = 0, start = 0, list = 0, weight = 0;
  const u32 v = server->validate(server, b, length, &end, &start, &list, &weight, clientId, 0, 0);
  if (v != QS_VERDICT_QUEUE && v != QS_VERDICT_QUEUE_SPAM) return 0;
  // start is compared with length first, because length - start would otherwise wrap to a huge
  // size.
  if (end == 0 || start > length || length - start > QS_MESSAGE_DATA_SIZE) return 0;
  if (list >= server->nNumMsgLists) return 0;
  const u32 tick = QSClockTicks();
  PlatCritSectLock lock(server->mainLock);
  AppendLocked(server, list, clientId, tick, b + start, length - start);
  return 1;
}

// Serves the select layer only. With the epoll layer it returns 0 at once without waiting;
// QSPollMessages handles both.
BOOL QSWaitForMessageEvent(TQSERVER* server, u32 milliseconds) {
  if (!server || server->fUseNT || server->mode != QS_MODE_SOCKETS) return 0;
  return server->messageEvent.Wait(milliseconds) ? 1 : 0;
}

BOOL QSPollMessages(TQSERVER* server, u32 milliseconds) {
  if (!server || server->mode != QS_MODE_SOCKETS) return 0;
  if (server->fUseNT) return QSNTPoll(server, milliseconds);
  return server->messageEvent.Wait(milliseconds) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Sending

BOOL QSSendToClient(TQSERVER* server, u32 clientId, const void* bytes, u32 length) {
  if (!server) return 0;
  if (server->mode == QS_MODE_HARNESS) return QSHarnessSend(server, clientId, bytes, length);
  // Without sockets there is a single receiver, so the bytes go straight to the deliver hook and
  // clientId plays no part.
  if (server->mode != QS_MODE_SOCKETS) {
    return server->deliver ? (server->deliver(server, static_cast<const u8*>(bytes), length) ? 1 : 0) : 0;
  }
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  // This look at closed only saves work; QSLayerSend checks again under the client's lock, where
  // the answer is reliable.
  const BOOL ok = c->closed.load() ? 0 : QSLayerSend(server, c, bytes, length);
  QSReleaseClient(server, c);
  return ok;
}

BOOL QSSendToClientId(TQSERVER* server, u32 clientId, const void* bytes, u32 length) {
  return QSSendToClient(server, clientId, bytes, length);
}

void QSSendToAll(TQSERVER* server, const void* bytes, u32 length) {
  if (!server || server->mode != QS_MODE_SOCKETS) return;
  for (u32 b = 0; b < server->clientBucketCount; ++b) {
    // References are collected under the bucket lock and the sending is done without it. A failed
    // send closes its client, and a final release takes the bucket lock to unlink the record. One
    // client's failure does not stop the others.
    std::vector<TCLIENT*> held;
    {
      PlatCritSectLock lock(server->clientBuckets[b].lock);
      for (TCLIENT* c = server->clientBuckets[b].head; c; c = c->ptNextClient) {
        if (c->closed.load()) continue;
        i32 r = c->refCount.load();
        while (r > 0 && !c->refCount.compare_exchange_weak(r, r + 1)) {
        }
        if (r > 0) held.push_back(c);
      }
    }
    for (TCLIENT* c : held) {
      QSLayerSend(server, c, bytes, length);
      QSReleaseClient(server, c);
    }
  }
}

// Callers hold the client's lock and add to pendingBytes themselves. With 16000 bytes in the last
// piece, 300 more join it (16300 is within 16384), while 500 more start a new piece. Growing the
// front piece is fine even when part of it is sent, since pendingOffset counts from its start.
void QSPendLocked(TCLIENT* client, const u8* bytes, u32 length) {
  // Small sends share a piece: a client that does not read holds a few
  // pieces, not one per message, and its close frees them at once.
  constexpr std::size_t kPiece = 16 * 1024;
  auto& w = client->pendingWrites;
  if (!w.empty() && w.back().size() + length <= kPiece)
    w.back().insert(w.back().end(), bytes, bytes + length);
  else
    w.emplace_back(bytes, bytes + length);
}

// False means the connection failed and the caller has to close it. True means either that
// everything went out or that the socket takes no more for now, so the caller checks pendingWrites
// to tell the two apart. Needs the client's lock.
bool QSFlushPendingLocked(TCLIENT* client) {
  while (!client->pendingWrites.empty()) {
    std::vector<u8>& first = client->pendingWrites.front();
    const u32 left = static_cast<u32>(first.size()) - client->pendingOffset;
    const int n = PlatSocketSendNoWait(client->hSocket, first.data() + client->pendingOffset, static_cast<i32>(left));
    if (n < 0) return PlatGetLastError() == PLAT_WSAEWOULDBLOCK;
    client->pendingBytes -= static_cast<u32>(n);
    // Of a 1000-byte piece with offset 200, 800 bytes are left; if 300 go out, the offset becomes
    // 500 and pendingBytes drops by 300. A short send means the socket's buffer is full, so trying
    // again at once would gain nothing.
    if (static_cast<u32>(n) < left) {
      client->pendingOffset += static_cast<u32>(n);
      return true;
    }
    client->pendingWrites.pop_front();
    client->pendingOffset = 0;
  }
  return true;
}

// Returns 1 when the bytes were sent or stored, which does not mean they arrived. On failure the
// client is closed as well. The caller must hold a reference and must not hold the client's lock.
BOOL QSLayerSend(TQSERVER* server, TCLIENT* client, const void* bytes, u32 length) {
  const u8* b = static_cast<const u8*>(bytes);
  bool release = false;
  BOOL ok = 1;
  bool wake = false;
  {
    PlatCritSectLock lock(client->lock);
    client->lastSendTime.store(SysGetTimeSeconds());
    if (client->closed.load() || client->hSocket == PLAT_INVALID_SOCKET) return 0;
    u32 sent = 0;
    // Sent directly only when nothing is waiting. Otherwise these bytes would overtake earlier
    // ones and garble the stream.
    if (client->pendingWrites.empty() && length > 0) {
      const int n = PlatSocketSendNoWait(client->hSocket, b, static_cast<i32>(length));
      if (n >= 0) {
        sent = static_cast<u32>(n);
      } else if (PlatGetLastError() != PLAT_WSAEWOULDBLOCK) {
        ok = 0;
      }
    }
    if (ok && sent < length) {
      // A receiver that falls too far behind is disconnected rather than sent a stream with a gap.
      if (client->pendingBytes + (length - sent) > QS_MAX_PENDING_WRITE_BYTES) {
        QSLog("", "[QSSendToClient] client %u closed: more than %u bytes waiting to be sent", client->clientID,
              QS_MAX_PENDING_WRITE_BYTES);
        ok = 0;
      } else {
        const bool wasEmpty = client->pendingWrites.empty();
        QSPendLocked(client, b + sent, length - sent);
        client->pendingBytes += length - sent;
        // If bytes were already waiting, the layer has been told to watch for a writable socket.
        // Only the change from empty to waiting needs to arm epoll or wake the select poller.
        if (wasEmpty) {
          if (server->fUseNT) {
            client->writeOverlappedTag |= QS_TAG_PENDING;
            QSNTArmLocked(server, client);
          } else {
            wake = true;
          }
        }
      }
    }
    if (!ok) release = QSMarkClosedLocked(server, client);
  }
  if (release) QSReleaseClient(server, client);
  if (wake && server->poller) PlatPollWake(server->poller);
  return ok;
}

// ---------------------------------------------------------------------------
// Spam check and bans

bool QSSpamCheck(TQSERVER* server, TCLIENT* client, u32 weight) {
  PlatCritSectLock lock(client->lock);
  return QSSpamCheckLocked(server, client, weight);
}

// False means the client should be banned. The weight is added before the test, so a single heavy
// message can cross the limit; a trusted address passes even then. Needs the client's lock.
bool QSSpamCheckLocked(TQSERVER* server, TCLIENT* client, u32 weight) {
  client->spamScore += weight;
  if (client->spamScore > QS_SPAM_LIMIT) return QSIsTrustedAddress(server, client->address) != 0;
  const u32 now = QSClockTicks();
  // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms. One
  // call takes off at most one QS_SPAM_DECAY, however long the client was quiet, and the score
  // does not fall below 0.
  if (static_cast<u32>(now - client->spamDecayTick) > QS_SPAM_DECAY_MS) {
    client->spamDecayTick = now;
    client->spamScore = client->spamScore < QS_SPAM_DECAY ? 0 : client->spamScore - QS_SPAM_DECAY;
  }
  return true;
}

// Bans work in two steps. The first offence creates an entry on probation with refusalSeconds 0,
// and the address may still connect. A second offence while that entry exists starts the refusal
// that QSIsBanned reports. Trusted addresses are exempt, and with banning off nothing happens.
void QSBanAddress(TQSERVER* server, u32 address, int line) {
  if (!server->banning.load() || QSIsTrustedAddress(server, address)) return;
  if (QSBanHook hook = server->banHook.load()) hook(server, address, line);
  u32 count = 0;
  bool added = false;
  {
    PlatCritSectLock lock(server->banLock);
    QSBanEntry*& head = server->banBuckets[address % server->banBucketCount];
    for (QSBanEntry* e = head; e; e = e->next) {
      if (e->address == address) {
        e->refusalSeconds = QS_BAN_SECONDS;
        return;
      }
    }
    // Expired entries are reused before new ones are allocated, so all fields are set again below.
    QSBanEntry* e = server->freeBans;
    if (e) server->freeBans = e->next;
    else e = new QSBanEntry;
    e->address = address;
    e->probationSeconds = QS_BAN_SECONDS;
    e->refusalSeconds = 0;
    e->next = head;
    head = e;
    count = ++server->banCount;
    added = true;
  }
  if (added) LogBanCount(server, count);
}

// Asking is not neutral: an attempt during the refusal sets it back to the full QS_BAN_SECONDS, so
// an address that keeps trying stays refused. An entry that is only on probation answers false.
bool QSIsBanned(TQSERVER* server, u32 address) {
  PlatCritSectLock lock(server->banLock);
  for (QSBanEntry* e = server->banBuckets[address % server->banBucketCount]; e; e = e->next) {
    if (e->address != address) continue;
    if (e->refusalSeconds > 0) {
      e->refusalSeconds = QS_BAN_SECONDS;
      return true;
    }
    return false;
  }
  return false;
}

void QSAgeBans(TQSERVER* server) {
  const u32 now = QSClockTicks();
  bool removed = false;
  u32 count = 0;
  {
    PlatCritSectLock lock(server->banLock);
    // A negative value marks that no ageing has happened yet; the first call only sets the
    // starting point.
    if (server->lastAgeTick < 0) {
      server->lastAgeTick = now;
      return;
    }
    const u32 elapsed = now - static_cast<u32>(server->lastAgeTick);
    if (elapsed < 1000) return;
    const u32 s = elapsed / 1000;
    server->lastAgeTick = now;
    for (u32 b = 0; b < server->banBucketCount; ++b) {
      for (QSBanEntry** p = &server->banBuckets[b]; *p;) {
        QSBanEntry* e = *p;
        if (e->refusalSeconds > 0) {
          // After a refusal ends, probation starts and is aged in the same pass. If QS_BAN_SECONDS
          // were 600, a pass of 5 seconds would leave 595 seconds of probation. After a gap of 700
          // seconds probation is set to 700 and runs out at once, so the entry does not linger.
          if (e->refusalSeconds <= s) {
            e->refusalSeconds = 0;
            e->probationSeconds = s >= QS_BAN_SECONDS ? s : QS_BAN_SECONDS;
          } else {
            // Probation waits while the address is refused: a refusal renewed
            // by attempts outlives the first probation.
            e->refusalSeconds -= s;
            p = &e->next;
            continue;
          }
        }
        if (e->probationSeconds > 0) {
          if (e->probationSeconds <= s) {
            *p = e->next;
            // Unlinking has already put the next entry into *p, so p must not advance here or that
            // entry would be skipped.
            e->next = server->freeBans;
            server->freeBans = e;
            --server->banCount;
            removed = true;
            continue;
          }
          e->probationSeconds -= s;
        }
        p = &e->next;
      }
    }
    count = server->banCount;
  }
  if (removed) LogBanCount(server, count);
}

// Lifts probation and refusal together, so the next offence counts as a first one again. The count
// goes to the log function even if the address was not listed.
void QSUnbanAddress(TQSERVER* server, u32 address) {
  u32 count;
  {
    PlatCritSectLock lock(server->banLock);
    for (u32 b = 0; b < server->banBucketCount; ++b) {
      for (QSBanEntry** p = &server->banBuckets[b]; *p;) {
        QSBanEntry* e = *p;
        if (e->address == address) {
          *p = e->next;
          e->next = server->freeBans;
          server->freeBans = e;
          --server->banCount;
          continue;
        }
        p = &e->next;
      }
    }
    count = server->banCount;
  }
  LogBanCount(server, count);
}

// Deletes the listed entries instead of recycling them; the free list stays as it is.
void QSClearBans(TQSERVER* server) {
  PlatCritSectLock lock(server->banLock);
  for (u32 b = 0; b < server->banBucketCount; ++b) {
    for (QSBanEntry* e = server->banBuckets[b]; e;) {
      QSBanEntry* n = e->next;
      delete e;
      e = n;
    }
    server->banBuckets[b] = nullptr;
  }
  server->banCount = 0;
}

u32 QSBanCount(TQSERVER* server) {
  PlatCritSectLock lock(server->banLock);
  return server->banCount;
}

// With banning off this returns without closing, so callers that need the connection gone must
// close it themselves. The caller's reference keeps the record readable for the address after the
// close.
void QSBanClient(TQSERVER* server, TCLIENT* client) {
  if (!server->banning.load()) return;
  QSCloseClientRecord(server, client);
  QSBanAddress(server, client->address, __LINE__);
}

void QSHackList(TQSERVER* server, u32 clientId, const char* file, int line) {
  if (!server || !server->banning.load()) return;
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c || c->closed.load()) {
    QSLog("HACK", "[HACKLIST]  Couldn't hacklist client %d (closed) from FILE:%s  LINE:%d", static_cast<int>(clientId),
          file ? file : "", line);
    if (c) QSReleaseClient(server, c);
    return;
  }
  char text[32];
  Dotted(c->address, text, sizeof(text));
  QSLog("HACK", "[HACKLIST]  IP:%s  QSHackList() from FILE:%s  LINE:%d", text, file ? file : "", line);
  QSCloseClientRecord(server, c);
  QSBanAddress(server, c->address, line);
  QSReleaseClient(server, c);
}

namespace {

// Closes the first client of an address, or says it is already closed.
void CloseFirstOfAddress(TQSERVER* server, u32 address) {
  TCLIENT* c = FindByAddress(server, address);
  char text[32];
  Dotted(address, text, sizeof(text));
  if (c && !c->closed.load()) QSCloseClientRecord(server, c);
  else QSLog("HACK", "[HACKLIST]  Client %s is already closed", text);
  if (c) QSReleaseClient(server, c);
}

}  // namespace

// The address is listed even when no client is connected from it. For a trusted address the client
// is still closed, but QSBanAddress ignores the ban.
void QSHackListIP(TQSERVER* server, u32 address, const char* file, int line) {
  if (!server || !server->banning.load()) return;
  CloseFirstOfAddress(server, address);
  char text[32];
  Dotted(address, text, sizeof(text));
  QSLog("HACK", "[HACKLIST]  IP:%s  QSHackListIP() from FILE:%s  LINE:%d", text, file ? file : "", line);
  QSBanAddress(server, address, line);
}

// Closes without banning, and so works with banning switched off too.
void QSDisconnectIP(TQSERVER* server, u32 address, const char* file, int line) {
  if (!server) return;
  CloseFirstOfAddress(server, address);
  char text[32];
  Dotted(address, text, sizeof(text));
  QSLog("HACK", "[HACKLIST]  IP:%s  QSDisconnectIP() from FILE:%s  LINE:%d", text, file ? file : "", line);
}

void QSHackUnlistIP(TQSERVER* server, u32 address, const char* file, int line) {
  if (!server || !server->banning.load()) return;
  char text[32];
  Dotted(address, text, sizeof(text));
  QSLog("HACK", "[HACKLIST]  IP:%s  QSHackUnlistIP() from FILE:%s  LINE:%d", text, file ? file : "", line);
  QSUnbanAddress(server, address);
}

void QSHackListSize(TQSERVER* server) {
  if (!server || !server->banning.load()) return;
  QSLog("HACK", "[HACKLIST]  Hacklist size is %d", static_cast<int>(QSBanCount(server)));
}

// Acts only if a client from the address is present. The result is 1 in every case and does not
// tell whether anyone was banned.
BOOL QSBanByAddr(TQSERVER* server, u32 address) {
  if (!server) return 1;
  TCLIENT* c = FindByAddress(server, address);
  if (c && !QSIsTrustedAddress(server, address)) {
    char text[32];
    Dotted(address, text, sizeof(text));
    QSLog("HACK", "[HACKLIST]  Client %d at %s banned via QSBanByAddr()", static_cast<int>(c->clientID), text);
    QSBanClient(server, c);
  }
  if (c) QSReleaseClient(server, c);
  return 1;
}

bool QSTooManyConnections(TQSERVER* server, u32 address) {
  bool over = false;
  {
    PlatCritSectLock lock(server->mainLock);
    // A negative limit turns the check off. The address being judged has no record yet, so with
    // limit 2 two existing connections already make a third one too many. A closed client counts
    // until its last reference is released.
    const i32 limit = server->maxConnectionsPerAddress.load();
    if (limit < 0) return false;
    for (QSAddressCount* a = server->addressCounts[address % server->addressCountBucketCount]; a; a = a->next) {
      if (a->address == address) {
        over = a->count >= static_cast<u32>(limit);
        break;
      }
    }
  }
  // Done after mainLock is released, since closing a client may end in RemoveClient and the close
  // hook. Going over the limit thus also costs the address its first connection.
  if (over) QSBanByAddr(server, address);
  return over;
}

// Each accepted attempt adds an entry that counts itself and later attempts from its address, so
// the entries together form a sliding window. With limit 1 the bound is 2 * 1 + 3 = 5: the sixth
// attempt raises the oldest entry to 6 and is refused. A limit of 0 or less switches the check
// off.
bool QSCheckReconnects(TQSERVER* server, u32 address) {
  PlatCritSectLock lock(server->mainLock);
  const i32 limit = server->maxConnectionsPerAddress.load();
  if (limit <= 0) return true;
  const u32 now = QSClockTicks();
  QSReconnectEntry* prev = nullptr;
  // Expired entries of all addresses are dropped on every call, which keeps the list short without
  // a timer. Removing the last one must also move the tail, or the next append would write to
  // freed memory.
  for (QSReconnectEntry* e = server->reconnectHead; e;) {
    QSReconnectEntry* next = e->next;
    if (static_cast<u32>(now - e->firstTick) >= QS_RECONNECT_WINDOW_MS) {
      if (prev) prev->next = next;
      else server->reconnectHead = next;
      if (server->reconnectTail == e) server->reconnectTail = prev;
      delete e;
    } else {
      prev = e;
    }
    e = next;
  }
  bool refused = false;
  for (QSReconnectEntry* e = server->reconnectHead; e; e = e->next) {
    if (e->address != address) continue;
    if (static_cast<u32>(now - e->firstTick) < QS_RECONNECT_WINDOW_MS) {
      if (++e->count > static_cast<u32>(2 * limit + 3)) refused = true;
    } else {
      e->firstTick = now;
      e->count = 1;
    }
  }
  if (refused) return false;
  auto* e = new QSReconnectEntry{address, now, 1, nullptr};
  if (server->reconnectTail) server->reconnectTail->next = e;
  else server->reconnectHead = e;
  server->reconnectTail = e;
  return true;
}

namespace {
// Returns null to admit, or a fixed text with the reason. The checks have effects of their own:
// asking about a ban renews it, and too many connections or reconnects may ban the address. stamps
// is null or has room for three times; entries after the deciding check are left unset.
const char* AdmitCheck(TQSERVER* server, u32 address, bool ntLayer, u64* stamps) {
  if (server->clientCount.load() >= QS_MAX_CONNECTIONS) return "too many connections";
  const bool banned = QSIsBanned(server, address);
  if (stamps) stamps[0] = PlatQueryPerformanceCounter();
  if (banned) return "user on hack list";
  const bool over = QSTooManyConnections(server, address);
  if (stamps) stamps[1] = PlatQueryPerformanceCounter();
  if (over) return "user logged on twice";
  const bool fresh = QSCheckReconnects(server, address);
  if (stamps) stamps[2] = PlatQueryPerformanceCounter();
  if (!fresh) {
    // The epoll layer admits a trusted address however often it reconnects.
    if (ntLayer && QSIsTrustedAddress(server, address)) return nullptr;
    if (!ntLayer) QSLog("HACK", "[HACKLIST] sServerThread(spamming server with reconnects)");
    QSBanAddress(server, address, __LINE__);
    return "user spamming with reconnects";
  }
  return nullptr;
}
}  // namespace

const char* QSAdmitCheck(TQSERVER* server, u32 address, bool ntLayer, u64* stamps) {
  const char* why = AdmitCheck(server, address, ntLayer, stamps);
  // Every call adds to exactly one of the two totals, so their sum is the number of addresses
  // judged.
  ++(why ? server->turnedAway : server->admitted);
  return why;
}

void QSGetAdmitCounts(TQSERVER* server, u32* admitted, u32* refused) {
  *admitted = server ? server->admitted.load() : 0;
  *refused = server ? server->turnedAway.load() : 0;
}

// ---------------------------------------------------------------------------
// Settings and queries

void QSSetBanning(TQSERVER* server, BOOL on) {
  if (server) server->banning.store(on ? 1 : 0);
}

void QSSetBanHook(TQSERVER* server, QSBanHook hook) {
  if (!server) ERROR_HALT(__LINE__);
  server->banHook.store(hook);
}

void QSSetMaxConnectionsPerAddress(TQSERVER* server, i32 n) {
  if (!server) return;
  PlatCritSectLock lock(server->mainLock);
  // 0 would refuse every connection, so it is stored as 1; a negative number means no limit.
  server->maxConnectionsPerAddress.store(n == 0 ? 1 : n);
}

void QSAddTrustedNetwork(TQSERVER* server, u32 address, u32 prefix) {
  if (!server) return;
  PlatCritSectLock lock(server->mainLock);
  const u32 count = server->trustedCount.load();
  if (count >= QS_MAX_TRUSTED_NETWORKS) return;
  for (u32 i = 0; i < count; ++i) {
    // Entries are told apart by address alone, so adding a known address with another prefix
    // changes nothing. A full table also ignores the addition without a report.
    if (server->trusted[i].address == address) return;
  }
  server->trusted[count] = {address, prefix > 32 ? 32 : prefix};
  // Readers take no lock: the entry is whole before the count shows it.
  server->trustedCount.store(count + 1, std::memory_order_release);
}

BOOL QSIsTrustedAddress(TQSERVER* server, u32 address) {
  if (!server) return 0;
  const u32 count = server->trustedCount.load(std::memory_order_acquire);
  for (u32 i = 0; i < count; ++i) {
    if ((address & PrefixMask(server->trusted[i].prefix)) == server->trusted[i].address) return 1;
  }
  return 0;
}

void QSSetClientData(TQSERVER* server, u32 clientId, u32 value) {
  if (TCLIENT* c = QSFindClient(server, clientId)) {
    c->userValue.store(value);
    QSReleaseClient(server, c);
  }
}

namespace {
// What read takes from the client with the id, held meanwhile; 0 without one.
template <typename T, typename Read>
T ReadClient(TQSERVER* server, u32 clientId, Read read) {
  // Takes no client lock, so it suits atomic fields and those fixed at creation, such as the
  // address. Fields that need the lock go through WithClient.
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  const T v = read(c);
  QSReleaseClient(server, c);
  return v;
}
}  // namespace

u32 QSGetClientData(TQSERVER* server, u32 clientId) {
  return ReadClient<u32>(server, clientId, [](TCLIENT* c) { return c->userValue.load(); });
}

u64 QSGetClientReceivedBytes(TQSERVER* server, u32 clientId) {
  return ReadClient<u64>(server, clientId, [](TCLIENT* c) { return c->receivedBytes.load(); });
}

u32 QSGetClientAddress(TQSERVER* server, u32 clientId) {
  return ReadClient<u32>(server, clientId, [](TCLIENT* c) { return c->address; });
}

void QSGetClientAddressText(TQSERVER* server, u32 clientId, char* buffer, u32 size) {
  if (!buffer || size == 0) return;
  // Set first, so the caller gets an empty string and not old contents when the client is unknown.
  buffer[0] = 0;
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return;
  Dotted(c->address, buffer, size);
  QSReleaseClient(server, c);
}

PlatSocketHandle QSGetClientSocket(TQSERVER* server, u32 clientId) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return PLAT_INVALID_SOCKET;
  PlatSocketHandle s;
  {
    PlatCritSectLock lock(c->lock);
    // The lock makes the read consistent with a close, but the handle is only a snapshot: the
    // client may be closed as soon as it is released.
    s = c->hSocket;
  }
  QSReleaseClient(server, c);
  return s;
}

namespace {

// Like ReadClient, but f runs under the client's lock, so it must be short and must not call
// anything that takes that lock again. Unknown ids give 0.
template <typename F>
auto WithClient(TQSERVER* server, u32 clientId, F f) -> decltype(f(static_cast<TCLIENT*>(nullptr))) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  decltype(f(c)) v;
  {
    PlatCritSectLock lock(c->lock);
    v = f(c);
  }
  QSReleaseClient(server, c);
  return v;
}

}  // namespace

u32 QSGetClientLocalAddress(TQSERVER* server, u32 clientId) {
  return WithClient(server, clientId, [](TCLIENT* c) { return c->localAddress.address; });
}

u16 QSGetClientLocalPort(TQSERVER* server, u32 clientId) {
  return WithClient(server, clientId, [](TCLIENT* c) { return PlatSocketAddressPort(&c->localAddress); });
}

u32 QSGetClientPeerAddress(TQSERVER* server, u32 clientId) {
  return WithClient(server, clientId, [](TCLIENT* c) { return c->peerAddress.address; });
}

u16 QSGetClientPeerPort(TQSERVER* server, u32 clientId) {
  return WithClient(server, clientId, [](TCLIENT* c) { return PlatSocketAddressPort(&c->peerAddress); });
}

u32 QSGetClientCount(TQSERVER* server) { return server ? server->clientCount.load() : 0; }

BOOL QSIsInProcess(TQSERVER* server) {
  return server && (server->mode == QS_MODE_IN_PROCESS || server->mode == QS_MODE_IN_PROCESS_DELAYED) ? 1 : 0;
}

u32 QSSwapPortValue(TQSERVER* server, u32 port, u32 value) {
  if (!server || port >= QS_MAX_PORTS) return 0;
  // 0 means "read only", so this function cannot set a port's value to 0. Any other value is
  // stored and the previous one returned in one atomic step.
  if (value == 0) return server->portValues[port].load();
  return server->portValues[port].exchange(value);
}

BOOL QSGetPortStatistics(TQSERVER* server, u32 port, QSPortStatistics* out) {
  if (!server || port >= QS_MAX_PORTS || !out) return 0;
  PlatCritSectLock lock(server->statsLock);
  *out = server->stats[port];
  // The port value lives outside the statistics block, so the copied field is replaced with the
  // current one.
  out->portValue = server->portValues[port].load();
  return 1;
}

// ---------------------------------------------------------------------------
// Listening sockets

PlatSocketHandle QSOpenListener(TQSERVER* server, u16 port, int backlog, const char* logPrefix, u16* boundPort) {
  const PlatSocketHandle s = PlatSocketOpenTcp();
  if (s == PLAT_INVALID_SOCKET) {
    QSLog("", "%s failed on socket() - err=%d", logPrefix, static_cast<int>(PlatGetLastError()));
    return s;
  }
  PlatSocketSetNoDelay(s, true);
  PlatSocketSetKeepAlive(s, true);
  // Address reuse has to be set before the bind to have an effect on it.
  PlatSocketSetReuseAddr(s, true);
  PlatSocketSetNonBlocking(s, true);
  const PlatSockAddrIn at = PlatSocketAddress(server->listenAddress, port);
  if (PlatSocketBind(s, &at) != 0) {
    // The error is read before the socket is closed, as the close could replace it. Each failure
    // after opening closes the socket, so the caller gets either a listening socket or nothing to
    // clean up.
    QSLog("", "%s failed on bind() - err=%d", logPrefix, static_cast<int>(PlatGetLastError()));
    PlatSocketClose(s);
    return PLAT_INVALID_SOCKET;
  }
  if (PlatSocketListen(s, backlog) != 0) {
    QSLog("", "%s failed on listen() - err=%d", logPrefix, static_cast<int>(PlatGetLastError()));
    PlatSocketClose(s);
    return PLAT_INVALID_SOCKET;
  }
  // With port 0 the system picks a free port, and only the socket's own name tells which. If the
  // name cannot be read, the requested number is reported.
  PlatSockAddrIn local{};
  *boundPort = PlatSocketGetSockName(s, &local) ? PlatSocketAddressPort(&local) : port;
  return s;
}

// ---------------------------------------------------------------------------
// Harness mode

u32 QSHarnessConnect(TQSERVER* server, u32 address) {
  if (!server || server->mode != QS_MODE_HARNESS) return 0;
  if (const char* why = QSAdmitCheck(server, address, false)) {
    char dotted[32];
    Dotted(address, dotted, sizeof(dotted));
    QSLog("", "[QSHarnessConnect] %s refused: %s", dotted, why);
    return 0;
  }
  TCLIENT* c = QSrvAddClient(server, PLAT_INVALID_SOCKET, address, 0);
  // Copied before the hook and the release: the hook may close the client, and the record can then
  // be gone by the time the id is returned.
  const u32 id = c->clientID;
  if (server->onConnect) server->onConnect(server, id);
  QSReleaseClient(server, c);
  return id;
}

// No socket is involved: the bytes stay in pendingWrites until QSHarnessTakeSent collects them.
// The same waiting limit as in QSLayerSend applies, so a harness client that is not emptied is
// closed too.
BOOL QSHarnessSend(TQSERVER* server, u32 clientId, const void* bytes, u32 length) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  BOOL ok = 1;
  bool release = false;
  {
    PlatCritSectLock lock(c->lock);
    if (c->closed.load()) {
      ok = 0;
    } else if (c->pendingBytes + length > QS_MAX_PENDING_WRITE_BYTES) {
      QSLog("", "[QSSendToClient] client %u closed: more than %u bytes waiting to be sent", clientId,
            QS_MAX_PENDING_WRITE_BYTES);
      ok = 0;
      release = QSMarkClosedLocked(server, c);
    } else if (length > 0) {
      const u8* b = static_cast<const u8*>(bytes);
      QSPendLocked(c, b, length);
      c->pendingBytes += length;
      c->lastSendTime.store(SysGetTimeSeconds());
    }
  }
  // Two different references: the connection's, only if this call closed the client, and the one
  // from QSFindClient.
  if (release) QSReleaseClient(server, c);
  QSReleaseClient(server, c);
  return ok;
}

BOOL QSHarnessTakeSent(TQSERVER* server, u32 clientId, std::vector<u8>* out) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  {
    PlatCritSectLock lock(c->lock);
    // The pieces are joined in sending order and appended to what out already holds; message
    // borders are not kept. A close clears pendingWrites, so output must be taken before it.
    for (const std::vector<u8>& w : c->pendingWrites) out->insert(out->end(), w.begin(), w.end());
    c->pendingWrites.clear();
    c->pendingBytes = 0;
    c->pendingOffset = 0;
  }
  QSReleaseClient(server, c);
  return 1;
}

BOOL QSHarnessIsOpen(TQSERVER* server, u32 clientId) {
  TCLIENT* c = QSFindClient(server, clientId);
  if (!c) return 0;
  const BOOL open = c->closed.load() ? 0 : 1;
  QSReleaseClient(server, c);
  return open;
}

void QSForEachClient(TQSERVER* server, QSClientVisitor visit, void* context) {
  if (!server || !visit) return;
  // Ids are gathered first and visited with no lock held, so the visitor may call back into the
  // server, even to close clients. A client may have gone by the time its id is visited.
  std::vector<std::pair<u32, u32>> open;
  for (u32 b = 0; b < server->clientBucketCount; ++b) {
    PlatCritSectLock lock(server->clientBuckets[b].lock);
    for (TCLIENT* c = server->clientBuckets[b].head; c; c = c->ptNextClient)
      if (!c->closed.load() && c->refCount.load() > 0) open.emplace_back(c->clientID, c->acceptTick);
  }
  for (const auto& [id, tick] : open) visit(context, id, tick);
}
