// The connection, framing and reply flags of the online-service client.
#include "net/Gh/GhSend.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/PlatError.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KReg.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GatherhallGW.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhGateways.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhMessages.h"
#include "net/Gh/SRP.h"

namespace {

constexpr u32 kAttempts = 32;
constexpr u32 kAttemptGapMs = 5000;
// Counts search rounds of about a second in which no socket reported anything, so a silent search
// ends after roughly a minute.
constexpr u32 kSearchTimeouts = 62;

// The one live connection, or -1. It is set and taken back by compare-and-exchange, so that only
// the thread which wins the exchange closes the socket.
std::atomic<int> gSocket{-1};
// Raised by GhDisconnect and lowered by GhConnect; the loops of both threads watch it.
std::atomic<u32> gStop{0};
// Holds a started receive thread back until FastestConnect has finished starting it.
std::atomic<u32> gReady{0};
// Lets a second receiver see that one is running, and tells GhDisconnect when the last has gone.
// gConnectThreads does the same for the connect thread.
std::atomic<u32> gReceiveThreads{0};
std::atomic<u32> gConnectThreads{0};
std::atomic<u32> gPhase{GH_PHASE_IDLE};
std::atomic<u32> gReceived[GH_MESSAGE_IDS];
std::atomic<u32> gValue[GH_MESSAGE_IDS];
std::atomic<u32> gLogonResult{0xFF};
// Stays set until GhResetReplies, so once the connection is lost each later wait without its reply
// fails at once.
std::atomic<u32> gAbort{0};
std::atomic<GhSendHook> gSendHook{nullptr};
// The receive thread sends keepalives while other threads send messages; without the lock the
// bytes of two frames could mix.
std::mutex gSendLock;

void Pause(u32 ms) { PlatSleep(ms); }

// Accepts -1, so callers can pass an empty slot.
void CloseSocket(int s) {
  if (s < 0) return;
  PlatSocketShutdown(s);
  PlatSocketClose(s);
}

void ReceiveThread(void*) {
  if (gReceiveThreads.fetch_add(1) != 0) {
    gReceiveThreads.fetch_sub(1);
    return;
  }
  while (!gStop && !gReady) Pause(10);
  u32 lastKeepAlive = PlatGetTickCount();
  // Static is enough because the count above lets only one receiver past.
  static u8 buffer[GH_FRAME_MAX];
  u32 buffered = 0;
  for (;;) {
    const int s = gSocket.load();
    if (s < 0 || gStop) break;
    u32 signalled = 0;
    // The short poll bounds how long GhDisconnect waits for this thread to notice gStop.
    const int ready = PlatSocketPoll(s, PLAT_POLL_READ, 100, &signalled);
    if (gSocket.load() != s || gStop) break;
    if (ready > 0 && (signalled & PLAT_POLL_READ)) {
      // What GhSplitFrames leaves is always shorter than a whole frame, at most 8191 bytes, so
      // there is room for at least one more. A read into no room would look like a closed
      // connection.
      const int got = PlatSocketRecv(s, buffer + buffered, static_cast<i32>(GH_FRAME_MAX - buffered));
      if (got <= 0) {
        // Releases a thread in GhWaitReply. The socket itself stays in gSocket for its owner to
        // close.
        GhSetAbort();
        break;
      }
      buffered = GhSplitFrames(buffer, buffered + static_cast<u32>(got));
    }
    // The unsigned difference stays right when the tick counter wraps. The keepalive goes out
    // every three minutes whatever else was sent.
    if (PlatGetTickCount() - lastKeepAlive >= GH_KEEPALIVE_MS) {
      GhSendMessage(0x00, nullptr, 0);
      lastKeepAlive = PlatGetTickCount();
    }
  }
  gReceiveThreads.fetch_sub(1);
}

struct Attempt {
  char address[256];
  int socket;
};

// Opens up to 32 connects 5 s apart and keeps the first that completes.
u32 FastestConnect(char* list) {
  // Cuts the list in place, races the connects, then runs the opening exchange on the winner:
  // selector byte, authentication, version check. ConnectThread ignores the result and looks at
  // the socket and status instead.
  GhDebugTrace("sFastestConnect()");
  Attempt attempts[kAttempts];
  std::memset(attempts, 0, sizeof(attempts));
  // Zero is a valid descriptor, so the cleared slots need -1 or the cleanup would close a socket
  // that is not ours.
  for (Attempt& a : attempts) a.socket = -1;
  GhDownloadsReset();
  if (!list) return 1;
  gReady = 0;
  gPhase = GH_PHASE_SEARCHING;
  Pause(10);
  GhLogPrintf("searching for the fastest server");
  char* save = nullptr;
  char* token = strtok_r(list, " ,;", &save);
  u32 made = 0, timeouts = 0;
  // Backdated by one gap so the first connect starts at once.
  u32 lastAttempt = PlatGetTickCount() - kAttemptGapMs;
  const u16 port = GhServicePort();
  while (gSocket.load() < 0 && !gStop) {
    if (token && made < kAttempts && PlatGetTickCount() - lastAttempt >= kAttemptGapMs) {
      GhDebugTrace("  Try to connect to %s", token);
      Attempt& a = attempts[made++];
      std::snprintf(a.address, sizeof(a.address), "%s", token);
      u32 address = 0;
      // A token that is not a dotted address still uses up a slot and its 5 s gap, but opens no
      // socket.
      if (PlatSocketParseDotted(token, &address)) {
        a.socket = PlatSocketOpenTcp();
        if (a.socket >= 0) {
          PlatSocketSetNonBlocking(a.socket, true);
          const PlatSockAddrIn to = PlatSocketAddress(address, port);
          // A non-blocking connect normally reports that it is in progress; only other errors free
          // the slot.
          if (PlatSocketConnect(a.socket, &to) != 0 && PlatGetLastError() != PLAT_WSAEINPROGRESS &&
              PlatGetLastError() != PLAT_WSAEWOULDBLOCK) {
            CloseSocket(a.socket);
            a.socket = -1;
          }
        }
      }
      lastAttempt = PlatGetTickCount();
      token = strtok_r(nullptr, " ,;", &save);
    }
    bool open = false;
    for (u32 i = 0; i < made; ++i) open = open || attempts[i].socket >= 0;
    if (!open) {
      if (!token) break;
      Pause(10);
      continue;
    }
    // One second in all, shared among the open attempts.
    bool any = false;
    for (u32 i = 0; i < made && gSocket.load() < 0; ++i) {
      Attempt& a = attempts[i];
      if (a.socket < 0) continue;
      u32 signalled = 0;
      // With three attempts made, each poll waits up to 334 ms. made cannot be 0 here, since at
      // least one slot is open.
      const int r = PlatSocketPoll(a.socket, PLAT_POLL_WRITE, 1000 / made + 1, &signalled);
      if (r <= 0) continue;
      any = true;
      PlatSockAddrIn peer{};
      // A failed connect also polls as writable. Only a connected socket has a peer, so this tells
      // the two apart.
      if (!PlatSocketGetPeerName(a.socket, &peer)) {
        CloseSocket(a.socket);
        a.socket = -1;
        continue;
      }
      int none = -1;
      // The winner moves into gSocket and its slot is emptied, so the cleanup below closes only
      // the losers.
      if (gSocket.compare_exchange_strong(none, a.socket)) a.socket = -1;
    }
    if (!any && ++timeouts >= kSearchTimeouts) break;
  }
  for (Attempt& a : attempts) CloseSocket(a.socket);
  const int s = gSocket.load();
  if (s < 0) {
    GhLogPrintf("no servers found");
    return 0;
  }
  // Back to blocking, so that a send waits for room instead of failing partway through a frame.
  PlatSocketSetNonBlocking(s, false);
  PlatThread* receiver = PlatThreadStart(ReceiveThread, nullptr, "Client->Gatherhall");
  if (!receiver) return 0;
  PlatThreadDetach(receiver);
  gReady = 1;
  GhStatusRecord status{};
  GhPeekStatus(&status);
  if (gAbort || status.code != GH_STATUS_NONE || gSocket.load() < 0) {
    GhDebugTrace("  Error, not connected.");
    return 0;
  }
  PlatSockAddrIn peer{};
  if (PlatSocketGetPeerName(s, &peer)) {
    char dotted[20];
    PlatSocketFormatDotted(peer.address, dotted, sizeof(dotted));
    GhLogPrintf("Connected to server %s", dotted);
  }
  gPhase = GH_PHASE_ACCOUNTS;
  Pause(10);
  GhLogPrintf("accessing accounts");
  // The first byte on the connection selects messages rather than downloads; it goes out bare,
  // before any frame.
  const u8 selector = GH_SELECTOR_MESSAGES;
  if (PlatSocketSend(s, &selector, 1) != 1) {
    GhDebugTrace("  Failed send.");
    return 0;
  }
  // Cleared before the send. Done afterwards, it could wipe the flag of a quick reply, and without
  // it an old flag would end the wait too soon.
  GhClearReply(0x50);
  GhSendAuthInfo();
  if (!GhWaitReply(0x50)) {
    GhPeekStatus(&status);
    if (gAbort || status.code != GH_STATUS_NONE || gSocket.load() < 0) {
      int held = s;
      // GhDisconnect may be taking the same socket; whoever wins the exchange closes it.
      if (gSocket.compare_exchange_strong(held, -1)) CloseSocket(s);
      return 0;
    }
  }
  if (gAbort) {
    GhSetStatus(GH_STATUS_STOPPED);
    return 1;
  }
  gPhase = GH_PHASE_VERSION;
  Pause(10);
  GhLogPrintf("Checking for the latest version");
  GhDownloadsReset();
  GhClearReply(0x51);
  // A failed send skips the 45 s wait for a reply that cannot come.
  if (!GhSendVersionCheck() || !GhWaitReply(0x51)) return 0;
  GhPeekStatus(&status);
  if (status.code == GH_STATUS_NONE && GhGetReplyValue(0x51)) {
    GhRequestFile(GH_GATEWAY_FILE, GH_DOWNLOAD_GATEWAYS);
    GhLogPrintf("Connected to Gatherhall");
  }
  return 1;
}

// A connect that did not end connected is back at rest: the launcher's wait
// reads phase 0 as the end of the sequence.
void EndConnect() {
  // The phase is settled before the count drops. The other way round, a new GhConnect could start
  // and have its phase overwritten with idle.
  if (!GhIsConnected()) gPhase = GH_PHASE_IDLE;
  gConnectThreads.fetch_sub(1);
}

// Resolves the gateway into a server list, then connects. With an empty list it records the
// failure and ends without touching the socket.
void ConnectThread(void*) {
  GhDebugTrace("GatherhallConnectFastest()");
  if (gConnectThreads.fetch_add(1) != 0) {
    gConnectThreads.fetch_sub(1);
    return;
  }
  GhDownloadsReset();
  char gateway[256];
  GhGetGatewayAddress(gateway, sizeof(gateway));
  GhDebugTrace("   connect to: %s", gateway);
  GhLogControl(2, 4);
  GhLogPrintf("querying gateway %s", gateway);
  char list[512] = {};
  if (PlatSocketStartup()) {
    gPhase = GH_PHASE_RESOLVING;
    Pause(10);
    GhGetServersList(list, sizeof(list), gateway);
    PlatSocketCleanup();
  }
  if (!list[0]) {
    GhSetStatusIfNone(GH_STATUS_NO_SERVER);
    GhDebugTrace("   failed to get server list");
    GhLogControl(2, static_cast<u32>(-4));
    EndConnect();
    return;
  }
  // FastestConnect and GhIsConnected take any status as a failure, so an old one must go first.
  GhSetStatus(GH_STATUS_NONE);
  FastestConnect(list);
  GhLogControl(2, static_cast<u32>(-4));
  // An empty socket after a requested stop is not reported as a missing server.
  if (gSocket.load() < 0 && !gStop) GhSetStatusIfNone(GH_STATUS_NO_SERVER);
  EndConnect();
}

}  // namespace

// Indexed by message id. A null entry is allowed: the reply is then only flagged as received.
GhReplyHandler GhReplyHandlers[GH_MESSAGE_IDS];

namespace {
std::mutex gOverrideLock;
char gOverrideAddress[256];
u16 gOverridePort = 0;
}  // namespace

// A null address or a port of 0 removes that half of the override.
void GhSetServiceOverride(const char* address, u16 port) {
  std::lock_guard<std::mutex> hold(gOverrideLock);
  std::snprintf(gOverrideAddress, sizeof(gOverrideAddress), "%s", address ? address : "");
  gOverridePort = port;
}

u32 GhConnectRunning() { return gConnectThreads.load() != 0; }

u16 GhServicePort() {
  {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    if (gOverridePort) return gOverridePort;
  }
  u32 port = 0;
  // A stored port outside 1 to 65535, such as 0 or 70000, falls through to the default 6112.
  if (KRegLoadValue(GH_PRODUCT_KEY, "GATHERHALLPORT", 0, &port) && port > 0 && port <= 0xFFFF)
    return static_cast<u16>(port);
  return GH_DEFAULT_PORT;
}

// Each later source overwrites the earlier: current gateway, then the GATHERHALLIP setting, then
// the process's override. The text is cut to 255 characters at most, and size must be at least 1.
void GhGetGatewayAddress(char* out, u32 size) {
  out[0] = 0;
  GHGatewayAccess* gateways = GhGateways();
  gateways->Load();
  std::snprintf(out, size < 256 ? size : 256, "%s", gateways->DNS(gateways->CurGateway()));
  char forced[256];
  if (KRegLoadString(GH_PRODUCT_KEY, "GATHERHALLIP", 0, forced, sizeof(forced)) && forced[0])
    std::snprintf(out, size < 256 ? size : 256, "%s", forced);
  std::lock_guard<std::mutex> hold(gOverrideLock);
  if (gOverrideAddress[0]) std::snprintf(out, size < 256 ? size : 256, "%s", gOverrideAddress);
}

bool GhGetServersList(char* out, u32 size, const char* gateway) {
  out[0] = 0;
  u32 addresses[64];
  u32 n = 0;
  // A leading digit means a dotted address, so a host name that begins with a digit is refused,
  // not looked up.
  if (std::isdigit(static_cast<unsigned char>(gateway[0]))) {
    if (!PlatSocketParseDotted(gateway, &addresses[0])) {
      GhLogPrintf("ERROR GetServersList: inet_addr failed to convert IP (%d)", PLAT_WSAEINVAL);
      return false;
    }
    n = 1;
  } else {
    const u32 error = gateway[0] ? PlatSocketResolve(gateway, &addresses[0]) : PLAT_WSAHOST_NOT_FOUND;
    if (error != 0) {
      GhLogPrintf("ERROR GetServersList: gethostbyname failed to get server list (%u)", error);
      return false;
    }
    n = 1;
  }
  std::srand(PlatGetTickCount());
  for (u32 i = 0; i + 1 < n; ++i) {
    const u32 r = static_cast<u32>(std::rand()) & 0x7FFF;
    const u32 j = i + (r * (n - 1 - i)) / 32768;
    const u32 t = addresses[i];
    addresses[i] = addresses[j];
    addresses[j] = t;
  }
  u32 used = 0;
  for (u32 i = 0; i < n; ++i) {
    char dotted[20];
    PlatSocketFormatDotted(addresses[i], dotted, sizeof(dotted));
    const u32 need = static_cast<u32>(std::strlen(dotted)) + (used ? 1 : 0);
    // Counts the separator and the terminator, so an address is written whole or left out.
    if (used + need + 1 > size) continue;
    used += static_cast<u32>(std::snprintf(out + used, size - used, "%s%s", used ? ";" : "", dotted));
  }
  return used > 0;
}

// Answers 1 once the connect thread has started, not once connected; callers follow the phase and
// GhIsConnected for the outcome.
u32 GhConnect() {
  GhLogPrintf("Connecting to Gatherhall...");
  if (gSocket.load() >= 0) {
    GhDebugTrace("   already connected");
    return 0;
  }
  // Also fails while an earlier connect thread is still running. Since it raises gStop, the flag
  // is lowered only afterwards.
  if (!GhDisconnect()) return 0;
  gStop = 0;
  gPhase = GH_PHASE_IDLE;
  Pause(10);
  GhCacheOpen();
  GhResetReplies();
  SrpCreate();
  // Must follow SrpCreate, which marks the group as not ready and forgets the seed.
  SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS));
  SrpSeed(PlatGetTickCount());
  GhMessagesOnConnect();
  // Busy from here, so a caller that looks at once does not read "at rest".
  gPhase = GH_PHASE_RESOLVING;
  PlatThread* thread = PlatThreadStart(ConnectThread, nullptr, "GatherhallConnect");
  if (!thread) {
    gPhase = GH_PHASE_IDLE;
    return 0;
  }
  PlatThreadDetach(thread);
  return 1;
}

// Answers 0 when no socket is held but a connect thread still runs; the caller then has to try
// again.
u32 GhDisconnect() {
  GhMessagesOnDisconnect();
  GhCacheClose();
  GhClearMessages();
  SrpClearGroup();
  GhAccountsWipe();
  gStop = 1;
  while (gReceiveThreads.load() != 0) Pause(10);
  int s = gSocket.load();
  if (s >= 0) {
    // Ends a GhWaitReply in the connect thread early, so the loop below need not sit out the 45 s.
    GhSetAbort();
    while (gConnectThreads.load() != 0) Pause(10);
    // Read again, because the connect thread may have closed the socket itself on its way out.
    s = gSocket.load();
    if (s >= 0 && gSocket.compare_exchange_strong(s, -1)) CloseSocket(s);
  }
  GhDownloadsStop();
  if (gConnectThreads.load() == 0) return 1;
  Pause(10);
  return 0;
}

u32 GhIsConnected() {
  GhStatusRecord status{};
  GhPeekStatus(&status);
  return !gAbort && status.code == GH_STATUS_NONE && gSocket.load() >= 0;
}

u32 GhGetConnectPhase(u32* phase) {
  if (!phase) return 0;
  *phase = gPhase;
  return *phase;
}

u32 GhPeerAddress() {
  const int s = gSocket.load();
  PlatSockAddrIn peer{};
  return s >= 0 && PlatSocketGetPeerName(s, &peer) ? peer.address : 0;
}

u32 GhLocalAddress() {
  const int s = gSocket.load();
  PlatSockAddrIn local{};
  return s >= 0 && PlatSocketGetSockName(s, &local) ? local.address : 0;
}

void GhSetSendHook(GhSendHook hook) { gSendHook = hook; }

// The length field counts the header and is low byte first: a 4-byte payload with id 0x46 goes out
// as FF 46 08 00 and the payload. The largest payload is 8187 bytes, as 8188 plus 4 reaches the
// limit.
i32 GhSendMessage(u32 id, const void* payload, u32 length) {
  if (!payload) length = 0;
  const u32 total = length + GH_FRAME_HEADER;
  if (total >= GH_FRAME_MAX) return 0;
  u8 frame[GH_FRAME_MAX];
  frame[0] = 0xFF;
  frame[1] = static_cast<u8>(id);
  frame[2] = static_cast<u8>(total);
  frame[3] = static_cast<u8>(total >> 8);
  if (length) std::memcpy(frame + GH_FRAME_HEADER, payload, length);
  // The hook replaces the socket, yet a stopped client still aborts as it would with one.
  if (GhSendHook hook = gSendHook.load()) return gStop ? (GhSetAbort(), 0) : hook(frame, total);
  std::lock_guard<std::mutex> hold(gSendLock);
  const int s = gSocket.load();
  if (s < 0 || gStop) {
    GhSetAbort();
    return 0;
  }
  u32 sent = 0;
  while (sent < total) {
    const int n = PlatSocketSend(s, frame + sent, static_cast<i32>(total - sent));
    // 0 means nothing left, so the stream is intact. After a partial send the answer is -1,
    // because the peer already holds a cut frame.
    if (n < 0) return PlatGetLastError() == PLAT_WSAEWOULDBLOCK && sent == 0 ? 0 : -1;
    if (n == 0) return 0;
    sent += static_cast<u32>(n);
  }
  return static_cast<i32>(total);
}

void GhClearReply(u32 id) {
  if (id < GH_MESSAGE_IDS) gReceived[id] = 0;
}

// The caller clears the flag before sending, then waits here. An id out of range can only end in
// an abort or a timeout.
u32 GhWaitReply(u32 id) {
  const u32 start = PlatGetTickCount();
  for (;;) {
    // Tested before the abort, so a reply that came just before the connection closed still
    // counts.
    if (id < GH_MESSAGE_IDS && gReceived[id]) return 1;
    if (gAbort) {
      GhSetStatusIfNone(GH_STATUS_ABORTED);
      return 0;
    }
    if (PlatGetTickCount() - start > GH_REPLY_WAIT_MS) {
      GhSetStatusIfNone(GH_STATUS_TIMED_OUT);
      return 0;
    }
    Pause(10);
  }
}

// Tells only that the message came, even when its handler refused it; the outcome is in the reply
// value.
u32 GhReplyReceived(u32 id) { return id < GH_MESSAGE_IDS ? gReceived[id].load() : 0; }
u32 GhGetReplyValue(u32 id) { return id < GH_MESSAGE_IDS ? gValue[id].load() : 0; }
void GhSetReplyValue(u32 id, u32 value) {
  if (id < GH_MESSAGE_IDS) gValue[id] = value;
}
u32 GhGetLogonResult() { return gLogonResult; }
void GhSetLogonResult(u32 value) { gLogonResult = value; }

void GhResetReplies() {
  for (u32 i = 0; i < GH_MESSAGE_IDS; ++i) {
    gReceived[i] = 0;
    gValue[i] = 0;
  }
  gLogonResult = 0xFF;
  gAbort = 0;
  GhSetStatus(GH_STATUS_NONE);
}

void GhSetAbort() { gAbort = 1; }
u32 GhIsAborted() { return gAbort; }

// Given FF 00 04 00 FF 46 08, the first four bytes are dispatched as an empty message 0; the other
// three are too short for a header, move to the front and give the result 3.
u32 GhSplitFrames(u8* buffer, u32 n) {
  u32 at = 0;
  for (;;) {
    while (at < n && buffer[at] != 0xFF) ++at;
    if (n - at < GH_FRAME_HEADER) break;
    const u32 total = buffer[at + 2] | (buffer[at + 3] << 8);
    if (total < GH_FRAME_HEADER || total > GH_FRAME_MAX) {
      // No frame could have such a length: step past its marker.
      GhLogPrintf("dropped a frame header of length %u", total);
      // The scan resumes at the next 0xFF, so one bad header does not block the stream.
      ++at;
      continue;
    }
    if (n - at < total) break;
    // The payload points into the receive buffer, which is shifted and refilled afterwards, so a
    // handler must copy what it keeps.
    GhDispatchMessage(buffer[at + 1], buffer + at + GH_FRAME_HEADER, total - GH_FRAME_HEADER);
    at += total;
  }
  std::memmove(buffer, buffer + at, n - at);
  return n - at;
}

void GhDispatchMessage(u32 id, const u8* payload, u32 length) {
  if (id >= GH_MESSAGE_IDS) return;
  if (GhReplyHandler handler = GhReplyHandlers[id]) handler(payload, length);
  // Raised after the handler, so a thread that wakes on the flag finds the reply's values already
  // stored.
  gReceived[id] = 1;
}
