// Waiting on many sockets at once, with two engines:
// - poll: the caller hands the sockets of one pass (at most PLAT_POLL_MAX_SOCKETS);
// - epoll: sockets stay registered with a key and a one-shot interest, and a
//   wait hands out the ready ones; a readiness fires once until re-armed.
// Each poller has its own wake-up (an eventfd): PlatPollWake makes a wait in
// progress, or the next one, return at once, so stop flags act without delay.
#pragma once

#include "Platform/PlatSocket.h"
#include "Platform/PlatTypes.h"

enum PlatPollEngine : u32 {
  PLAT_POLL_ENGINE_POLL = 0,
  PLAT_POLL_ENGINE_EPOLL = 1,
};

// A select set of 64 client sockets and the listening socket.
inline constexpr int PLAT_POLL_MAX_SOCKETS = 65;

// What an item waits for and what happened (PLAT_POLL_READ / PLAT_POLL_WRITE
// of PlatSocket.h; an error or hang-up also reports PLAT_POLL_ERROR).
inline constexpr u32 PLAT_POLL_ERROR = 8;

struct PlatPollItem {
  PlatSocketHandle socket;
  u32 events;   // asked for
  u32 revents;  // reported
  u64 key;      // the epoll engine's key of the socket; free for the caller in the poll engine
};

struct PlatPoller;

// Null with the last error when the system refuses.
PlatPoller* PlatPollCreate(PlatPollEngine engine);
void PlatPollDestroy(PlatPoller* poller);
PlatPollEngine PlatPollGetEngine(const PlatPoller* poller);
// Wakes the next or current wait; safe from any thread.
void PlatPollWake(PlatPoller* poller);

// Poll engine: waits up to timeoutMs for any of the items (count at most
// PLAT_POLL_MAX_SOCKETS; -1 with 10022 beyond). Answers the number of items
// with revents set, 0 on time-out or wake-up, -1 with the last error. EINTR is
// waited through. *woken is set when the wake-up was seen (and consumed).
int PlatPollSockets(PlatPoller* poller, PlatPollItem* items, int count, u32 timeoutMs, bool* woken);

// Epoll engine: registers a socket with its key and a one-shot interest (0 for
// none yet: only an error or hang-up is told, once); Arm replaces the interest
// and re-enables it; Remove forgets it.
// 0, or -1 with the last error.
int PlatPollAdd(PlatPoller* poller, PlatSocketHandle s, u64 key, u32 events);
int PlatPollArm(PlatPoller* poller, PlatSocketHandle s, u64 key, u32 events);
int PlatPollRemove(PlatPoller* poller, PlatSocketHandle s);
// Epoll engine: up to capacity ready registrations (socket unknown: -1; key
// and revents set), 0 on time-out or wake-up, -1 with the last error.
int PlatPollReady(PlatPoller* poller, PlatPollItem* out, int capacity, u32 timeoutMs, bool* woken);
