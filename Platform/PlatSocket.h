// IPv4 TCP and UDP sockets over POSIX, reporting Windows Sockets error numbers
// through the per-thread last error (the socket wrapper branches on them).
// Sends never raise SIGPIPE: a reset peer is an error result, not a signal.
#pragma once

#include "Platform/PlatTypes.h"

using PlatSocketHandle = int;
inline constexpr PlatSocketHandle PLAT_INVALID_SOCKET = -1;

// Windows Sockets error numbers, with their Windows values.
enum : u32 {
  PLAT_WSAEINTR = 10004,
  PLAT_WSAEBADF = 10009,
  PLAT_WSAEACCES = 10013,
  PLAT_WSAEFAULT = 10014,
  PLAT_WSAEINVAL = 10022,
  PLAT_WSAEMFILE = 10024,
  PLAT_WSAEWOULDBLOCK = 10035,
  PLAT_WSAEINPROGRESS = 10036,
  PLAT_WSAEALREADY = 10037,
  PLAT_WSAENOTSOCK = 10038,
  PLAT_WSAEDESTADDRREQ = 10039,
  PLAT_WSAEMSGSIZE = 10040,
  PLAT_WSAEPROTOTYPE = 10041,
  PLAT_WSAENOPROTOOPT = 10042,
  PLAT_WSAEPROTONOSUPPORT = 10043,
  PLAT_WSAESOCKTNOSUPPORT = 10044,
  PLAT_WSAEOPNOTSUPP = 10045,
  PLAT_WSAEPFNOSUPPORT = 10046,
  PLAT_WSAEAFNOSUPPORT = 10047,
  PLAT_WSAEADDRINUSE = 10048,
  PLAT_WSAEADDRNOTAVAIL = 10049,
  PLAT_WSAENETDOWN = 10050,
  PLAT_WSAENETUNREACH = 10051,
  PLAT_WSAENETRESET = 10052,
  PLAT_WSAECONNABORTED = 10053,
  PLAT_WSAECONNRESET = 10054,
  PLAT_WSAENOBUFS = 10055,
  PLAT_WSAEISCONN = 10056,
  PLAT_WSAENOTCONN = 10057,
  PLAT_WSAESHUTDOWN = 10058,
  PLAT_WSAETIMEDOUT = 10060,
  PLAT_WSAECONNREFUSED = 10061,
  PLAT_WSAEHOSTDOWN = 10064,
  PLAT_WSAEHOSTUNREACH = 10065,
  PLAT_WSANOTINITIALISED = 10093,
  PLAT_WSAHOST_NOT_FOUND = 11001,
  PLAT_WSATRY_AGAIN = 11002,
  PLAT_WSANO_RECOVERY = 11003,
  PLAT_WSANO_DATA = 11004,
};

inline constexpr u16 PLAT_AF_INET = 2;

// An IPv4 socket address laid out as the socket layer keeps it: port and
// address in network byte order.
struct PlatSockAddrIn {
  u16 family;
  u16 port;
  u32 address;
  u8 zero[8];
};
static_assert(sizeof(PlatSockAddrIn) == 16, "an IPv4 socket address is 16 bytes");

// An address record for a network-order address and a host-order port.
PlatSockAddrIn PlatSocketAddress(u32 address, u16 port);
// The host-order port of an address record.
u16 PlatSocketAddressPort(const PlatSockAddrIn* address);

// Counted start and end of the socket layer. The end that brings the count to
// 0 shuts every socket still open down, so their connections end.
bool PlatSocketStartup();
void PlatSocketCleanup();

// New sockets, blocking; PLAT_INVALID_SOCKET on failure.
PlatSocketHandle PlatSocketOpenTcp();
PlatSocketHandle PlatSocketOpenUdp();
// Closes a socket: 0, or -1 with the last error set.
int PlatSocketClose(PlatSocketHandle s);
// Ends both directions; a call blocked on the socket in another thread returns.
int PlatSocketShutdown(PlatSocketHandle s);

// Options: 0, or -1 with the last error set.
int PlatSocketSetNoDelay(PlatSocketHandle s, bool on);
int PlatSocketSetKeepAlive(PlatSocketHandle s, bool on);
int PlatSocketSetSendTimeout(PlatSocketHandle s, u32 ms);
// The receive buffer's size in bytes (the system may round it); set before
// connecting, it bounds the window the peer may fill.
int PlatSocketSetReceiveBuffer(PlatSocketHandle s, u32 bytes);
// The send buffer's size in bytes (the system may round it): what the system
// holds for a peer that does not read.
int PlatSocketSetSendBuffer(PlatSocketHandle s, u32 bytes);
int PlatSocketSetNonBlocking(PlatSocketHandle s, bool on);

// 0 connected; -1 with the last error (10036 for a non-blocking connect under way).
int PlatSocketConnect(PlatSocketHandle s, const PlatSockAddrIn* address);
// Bytes sent, or -1 with the last error: 10035 when a non-blocking socket
// would block, 10060 when a blocking one ran out of its send time-out.
int PlatSocketSend(PlatSocketHandle s, const void* data, i32 size);
// As PlatSocketSend, but never waits, whatever the socket's mode.
int PlatSocketSendNoWait(PlatSocketHandle s, const void* data, i32 size);
// Bytes received, 0 when the peer closed in order, -1 with the last error.
int PlatSocketRecv(PlatSocketHandle s, void* buffer, i32 size);

// What PlatSocketPoll waits for and reports.
enum : u32 {
  PLAT_POLL_READ = 1,    // data, an orderly close or a pending error
  PLAT_POLL_WRITE = 2,
  PLAT_POLL_EXCEPT = 4,  // urgent data
};
// Waits up to timeoutMs for any of the events: 1 with *signalled set, 0 on
// time-out, -1 with the last error.
int PlatSocketPoll(PlatSocketHandle s, u32 events, u32 timeoutMs, u32* signalled);

// Servers. Bind: 0, or -1 with the last error; port 0 picks a free port, which
// PlatSocketGetSockName reads back.
int PlatSocketBind(PlatSocketHandle s, const PlatSockAddrIn* address);
int PlatSocketListen(PlatSocketHandle s, int backlog);
int PlatSocketSetReuseAddr(PlatSocketHandle s, bool on);
// Takes one waiting connection without ever waiting: the new socket (its mode
// set as asked) and the peer's address, or PLAT_INVALID_SOCKET with the last
// error (10035 when none is waiting; 10024 out of descriptors, 10055 out of
// buffers, 10053 a connection that ended while it waited, 10004 interrupted).
PlatSocketHandle PlatSocketAccept(PlatSocketHandle listener, PlatSockAddrIn* peer, bool nonBlocking);

// Test hooks. The next accept fails once with the given error (0: none armed).
void PlatSocketTestFailNextAccept(u32 error);
// Every send takes at most k bytes (0: no limit).
void PlatSocketTestLimitSend(i32 k);

bool PlatSocketGetPeerName(PlatSocketHandle s, PlatSockAddrIn* address);
bool PlatSocketGetSockName(PlatSocketHandle s, PlatSockAddrIn* address);

// Four dot-separated decimal numbers of 0..255 into a network-order address.
bool PlatSocketParseDotted(const char* text, u32* address);
// The dotted form of a network-order address (at least 16 bytes of room).
void PlatSocketFormatDotted(u32 address, char* out, u32 size);
// The computer's own host name.
bool PlatSocketGetHostName(char* out, u32 size);
// The first IPv4 address (network order) of an interface that is up and not
// loopback; false when there is none.
bool PlatSocketFirstInterfaceAddress(u32* address);
// The first IPv4 address of a host name (network order): 0, or a Windows
// Sockets error number (11001 unknown host, 11002 try again, ...).
u32 PlatSocketResolve(const char* name, u32* address);
