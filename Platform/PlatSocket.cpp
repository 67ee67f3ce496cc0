#include "Platform/PlatSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Platform/PlatError.h"

static_assert(sizeof(PlatSockAddrIn) == sizeof(sockaddr_in), "the address record mirrors sockaddr_in");

namespace {

// Sockets opened through the layer, so that the last end of the layer can shut them down.
std::mutex gOpenLock;
// Never destroyed: a detached thread may still close a socket while the process exits.
std::unordered_set<int>& OpenSockets() {
  static auto* open = new std::unordered_set<int>;
  return *open;
}
int gStartCount = 0;

std::atomic<u32> gFailNextAccept{0};
std::atomic<i32> gSendLimit{0};

u32 FromErrno(int err, bool wouldBlockIsTimeout) {
  switch (err) {
    case EINTR: return PLAT_WSAEINTR;
    case EBADF: return PLAT_WSAEBADF;
    case EACCES:
    case EPERM: return PLAT_WSAEACCES;
    case EFAULT: return PLAT_WSAEFAULT;
    case EINVAL: return PLAT_WSAEINVAL;
    case EMFILE:
    case ENFILE: return PLAT_WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
    case EAGAIN: return wouldBlockIsTimeout ? PLAT_WSAETIMEDOUT : PLAT_WSAEWOULDBLOCK;
    case EINPROGRESS: return PLAT_WSAEINPROGRESS;
    case EALREADY: return PLAT_WSAEALREADY;
    case ENOTSOCK: return PLAT_WSAENOTSOCK;
    case EDESTADDRREQ: return PLAT_WSAEDESTADDRREQ;
    case EMSGSIZE: return PLAT_WSAEMSGSIZE;
    case EPROTOTYPE: return PLAT_WSAEPROTOTYPE;
    case ENOPROTOOPT: return PLAT_WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return PLAT_WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return PLAT_WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return PLAT_WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return PLAT_WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return PLAT_WSAEAFNOSUPPORT;
    case EADDRINUSE: return PLAT_WSAEADDRINUSE;
    case EADDRNOTAVAIL: return PLAT_WSAEADDRNOTAVAIL;
    case ENETDOWN: return PLAT_WSAENETDOWN;
    case ENETUNREACH: return PLAT_WSAENETUNREACH;
    case ENETRESET: return PLAT_WSAENETRESET;
    case ECONNABORTED:
    case EPIPE: return PLAT_WSAECONNABORTED;  // the connection is gone on our side
    case ECONNRESET: return PLAT_WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return PLAT_WSAENOBUFS;
    case EISCONN: return PLAT_WSAEISCONN;
    case ENOTCONN: return PLAT_WSAENOTCONN;
    case ESHUTDOWN: return PLAT_WSAESHUTDOWN;
    case ETIMEDOUT: return PLAT_WSAETIMEDOUT;
    case ECONNREFUSED: return PLAT_WSAECONNREFUSED;
    case EHOSTDOWN: return PLAT_WSAEHOSTDOWN;
    case EHOSTUNREACH: return PLAT_WSAEHOSTUNREACH;
    default: return PLAT_WSAEINVAL;
  }
}

bool IsNonBlocking(int s) {
  const int flags = fcntl(s, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK);
}

int Fail(int err, bool wouldBlockIsTimeout = false) {
  PlatSetLastError(FromErrno(err, wouldBlockIsTimeout));
  return -1;
}

PlatSocketHandle Open(int type) {
  const int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) {
    Fail(errno);
    return PLAT_INVALID_SOCKET;
  }
  std::lock_guard<std::mutex> lock(gOpenLock);
  OpenSockets().insert(s);
  return s;
}

int SetInt(int s, int level, int name, int value) {
  if (setsockopt(s, level, name, &value, sizeof(value)) != 0) return Fail(errno);
  return 0;
}

int SendWith(PlatSocketHandle s, const void* data, i32 size, int flags) {
  if (size < 0) return Fail(EINVAL);
  const i32 limit = gSendLimit.load(std::memory_order_relaxed);
  if (limit > 0 && size > limit) size = limit;
  for (;;) {
    const ssize_t n = send(s, data, static_cast<size_t>(size), flags | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    const int err = errno;
    // A blocking socket only runs out of room once its send time-out has passed.
    return Fail(err, (err == EAGAIN || err == EWOULDBLOCK) && !(flags & MSG_DONTWAIT) && !IsNonBlocking(s));
  }
}

}  // namespace

PlatSockAddrIn PlatSocketAddress(u32 address, u16 port) {
  PlatSockAddrIn a{};
  a.family = PLAT_AF_INET;
  a.port = htons(port);
  a.address = address;
  return a;
}

u16 PlatSocketAddressPort(const PlatSockAddrIn* address) { return ntohs(address->port); }

bool PlatSocketStartup() {
  std::lock_guard<std::mutex> lock(gOpenLock);
  ++gStartCount;
  return true;
}

void PlatSocketCleanup() {
  std::lock_guard<std::mutex> lock(gOpenLock);
  if (gStartCount == 0) return;
  if (--gStartCount > 0) return;
  // The handles stay valid (their owners still close them); only the connections end.
  for (int s : OpenSockets()) shutdown(s, SHUT_RDWR);
}

PlatSocketHandle PlatSocketOpenTcp() { return Open(SOCK_STREAM); }

PlatSocketHandle PlatSocketOpenUdp() { return Open(SOCK_DGRAM); }

int PlatSocketClose(PlatSocketHandle s) {
  if (s < 0) return Fail(ENOTSOCK);
  {
    std::lock_guard<std::mutex> lock(gOpenLock);
    OpenSockets().erase(s);
  }
  // Linux frees the descriptor even when close reports EINTR: never retry.
  if (close(s) != 0 && errno != EINTR) return Fail(errno);
  return 0;
}

int PlatSocketShutdown(PlatSocketHandle s) {
  if (shutdown(s, SHUT_RDWR) != 0) return Fail(errno);
  return 0;
}

int PlatSocketSetNoDelay(PlatSocketHandle s, bool on) { return SetInt(s, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

int PlatSocketSetKeepAlive(PlatSocketHandle s, bool on) { return SetInt(s, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0); }

int PlatSocketSetReceiveBuffer(PlatSocketHandle s, u32 bytes) {
  return SetInt(s, SOL_SOCKET, SO_RCVBUF, bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(bytes));
}

int PlatSocketSetSendBuffer(PlatSocketHandle s, u32 bytes) {
  return SetInt(s, SOL_SOCKET, SO_SNDBUF, bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(bytes));
}

int PlatSocketSetSendTimeout(PlatSocketHandle s, u32 ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) != 0) return Fail(errno);
  return 0;
}

int PlatSocketSetNonBlocking(PlatSocketHandle s, bool on) {
  const int flags = fcntl(s, F_GETFL);
  if (flags < 0) return Fail(errno);
  if (fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) != 0) return Fail(errno);
  return 0;
}

int PlatSocketConnect(PlatSocketHandle s, const PlatSockAddrIn* address) {
  sockaddr_in sa{};
  std::memcpy(&sa, address, sizeof(sa));
  sa.sin_family = AF_INET;
  if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0) return 0;
  // An interrupted connect goes on in the background, as a non-blocking one does.
  return Fail(errno == EINTR ? EINPROGRESS : errno);
}

int PlatSocketSend(PlatSocketHandle s, const void* data, i32 size) { return SendWith(s, data, size, 0); }

int PlatSocketSendNoWait(PlatSocketHandle s, const void* data, i32 size) {
  return SendWith(s, data, size, MSG_DONTWAIT);
}

int PlatSocketRecv(PlatSocketHandle s, void* buffer, i32 size) {
  if (size < 0) return Fail(EINVAL);
  for (;;) {
    const ssize_t n = recv(s, buffer, static_cast<size_t>(size), 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    return Fail(errno);
  }
}

int PlatSocketPoll(PlatSocketHandle s, u32 events, u32 timeoutMs, u32* signalled) {
  pollfd p{};
  p.fd = s;
  if (events & PLAT_POLL_READ) p.events |= POLLIN;
  if (events & PLAT_POLL_WRITE) p.events |= POLLOUT;
  if (events & PLAT_POLL_EXCEPT) p.events |= POLLPRI;
  const int timeout = timeoutMs > 0x7FFFFFFF ? -1 : static_cast<int>(timeoutMs);
  const int n = poll(&p, 1, timeout);
  if (n < 0) return Fail(errno);
  if (n == 0) return 0;
  if (p.revents & POLLNVAL) return Fail(ENOTSOCK);
  u32 out = 0;
  // An error or hang-up shows as readable (and writable): the next call reports it.
  if ((events & PLAT_POLL_READ) && (p.revents & (POLLIN | POLLERR | POLLHUP))) out |= PLAT_POLL_READ;
  if ((events & PLAT_POLL_WRITE) && (p.revents & (POLLOUT | POLLERR | POLLHUP))) out |= PLAT_POLL_WRITE;
  if ((events & PLAT_POLL_EXCEPT) && (p.revents & POLLPRI)) out |= PLAT_POLL_EXCEPT;
  if (signalled) *signalled = out;
  return 1;
}

int PlatSocketBind(PlatSocketHandle s, const PlatSockAddrIn* address) {
  sockaddr_in sa{};
  std::memcpy(&sa, address, sizeof(sa));
  sa.sin_family = AF_INET;
  if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0) return Fail(errno);
  return 0;
}

int PlatSocketListen(PlatSocketHandle s, int backlog) {
  if (listen(s, backlog) != 0) return Fail(errno);
  return 0;
}

int PlatSocketSetReuseAddr(PlatSocketHandle s, bool on) { return SetInt(s, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }

PlatSocketHandle PlatSocketAccept(PlatSocketHandle listener, PlatSockAddrIn* peer, bool nonBlocking) {
  const u32 forced = gFailNextAccept.exchange(0);
  if (forced != 0) {
    PlatSetLastError(forced);
    return PLAT_INVALID_SOCKET;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  const int s = accept4(listener, reinterpret_cast<sockaddr*>(&sa), &len,
                        SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
  if (s < 0) {
    // accept4 never waits here: the listening sockets of the servers are non-blocking.
    Fail(errno);
    return PLAT_INVALID_SOCKET;
  }
  {
    std::lock_guard<std::mutex> lock(gOpenLock);
    OpenSockets().insert(s);
  }
  if (peer) std::memcpy(peer, &sa, sizeof(sa));
  return s;
}

void PlatSocketTestFailNextAccept(u32 error) { gFailNextAccept.store(error); }

void PlatSocketTestLimitSend(i32 k) { gSendLimit.store(k < 0 ? 0 : k); }

bool PlatSocketGetPeerName(PlatSocketHandle s, PlatSockAddrIn* address) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  if (getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) {
    Fail(errno ? errno : EAFNOSUPPORT);
    return false;
  }
  std::memcpy(address, &sa, sizeof(sa));
  return true;
}

bool PlatSocketGetSockName(PlatSocketHandle s, PlatSockAddrIn* address) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) {
    Fail(errno ? errno : EAFNOSUPPORT);
    return false;
  }
  std::memcpy(address, &sa, sizeof(sa));
  return true;
}

bool PlatSocketParseDotted(const char* text, u32* address) {
  if (!text) return false;
  u8 parts[4];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    if (*p < '0' || *p > '9') return false;
    u32 v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + static_cast<u32>(*p++ - '0');
      if (++digits > 3 || v > 255) return false;
    }
    parts[i] = static_cast<u8>(v);
    if (i < 3 && *p++ != '.') return false;
  }
  if (*p != 0) return false;
  u32 a;
  std::memcpy(&a, parts, 4);
  if (address) *address = a;
  return true;
}

void PlatSocketFormatDotted(u32 address, char* out, u32 size) {
  u8 b[4];
  std::memcpy(b, &address, 4);
  std::snprintf(out, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

bool PlatSocketGetHostName(char* out, u32 size) {
  if (!out || size == 0) return false;
  if (gethostname(out, size) != 0) {
    Fail(errno);
    return false;
  }
  out[size - 1] = 0;
  return true;
}

bool PlatSocketFirstInterfaceAddress(u32* address) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* a = list; a && !found; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    sockaddr_in sa;
    std::memcpy(&sa, a->ifa_addr, sizeof(sa));
    if (address) *address = sa.sin_addr.s_addr;
    found = true;
  }
  freeifaddrs(list);
  return found;
}

u32 PlatSocketResolve(const char* name, u32* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(name, nullptr, &hints, &list);
  u32 err = 0;
  switch (rc) {
    case 0: break;
    case EAI_AGAIN: err = PLAT_WSATRY_AGAIN; break;
    case EAI_FAIL: err = PLAT_WSANO_RECOVERY; break;
    case EAI_NODATA: err = PLAT_WSANO_DATA; break;
    default: err = PLAT_WSAHOST_NOT_FOUND; break;
  }
  if (err == 0) {
    err = PLAT_WSANO_DATA;
    for (const addrinfo* a = list; a; a = a->ai_next) {
      if (a->ai_family == AF_INET && a->ai_addr) {
        sockaddr_in sa;
        std::memcpy(&sa, a->ai_addr, sizeof(sa));
        if (address) *address = sa.sin_addr.s_addr;
        err = 0;
        break;
      }
    }
  }
  if (list) freeaddrinfo(list);
  if (err) PlatSetLastError(err);
  return err;
}
