/*
 * Waits for socket readiness through poll or epoll, as chosen when the poller is created, and
 * turns failures into Winsock-style last errors. The poll call takes a fresh list each time, while
 * the epoll calls work on registrations that are added once and armed again after a report. Both
 * engines watch the poller's eventfd next to the sockets, which lets PlatPollWake end a wait; the
 * wait that sees it drains it. A wait or registration call meant for the other engine fails.
 */
#include "Platform/PlatPoll.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "Platform/PlatError.h"

// Owns both descriptors; the sockets stay the caller's and are not closed by PlatPollDestroy.
struct PlatPoller {
  PlatPollEngine engine;
  int wake;   // eventfd
  int epoll;  // -1 for the poll engine
};

namespace {

// Answers -1 so that callers can return it directly. ENOENT comes from arming or removing a socket
// that was not registered; adding one twice gives EEXIST, which falls to the default.
int Fail(int err) {
  u32 code = PLAT_WSAEINVAL;
  switch (err) {
    case EBADF: code = PLAT_WSAENOTSOCK; break;
    case EMFILE:
    case ENFILE: code = PLAT_WSAEMFILE; break;
    case ENOMEM:
    case ENOSPC: code = PLAT_WSAENOBUFS; break;
    case ENOENT: code = PLAT_WSAENOTSOCK; break;
    default: break;
  }
  PlatSetLastError(code);
  return -1;
}

// Values above 0x7FFFFFFF, such as 0xFFFFFFFF, become -1, an endless wait; 0 returns at once and
// 5000 stays 5000.
int TimeoutOf(u32 ms) { return ms > 0x7FFFFFFF ? -1 : static_cast<int>(ms); }

// A read takes the whole counter and resets it, so several wake-ups merge into one. The loop ends
// when the next read fails with EAGAIN, which needs the eventfd to be non-blocking.
void Drain(int fd) {
  u64 v;
  while (read(fd, &v, sizeof(v)) > 0) {
  }
}

u32 EpollEventsOf(u32 events) {
  u32 e = EPOLLONESHOT;
  if (events & PLAT_POLL_READ) e |= EPOLLIN | EPOLLRDHUP;
  if (events & PLAT_POLL_WRITE) e |= EPOLLOUT;
  return e;
}

// Errors and hang-ups show as whatever was asked for too, so that the next
// read or write reports them.
u32 Reported(u32 asked, bool in, bool out, bool err) {
  u32 r = 0;
  if (in || err) r |= asked & PLAT_POLL_READ;
  if (out || err) r |= asked & PLAT_POLL_WRITE;
  if (err) r |= PLAT_POLL_ERROR;
  return r;
}

}  // namespace

PlatPoller* PlatPollCreate(PlatPollEngine engine) {
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    Fail(errno);
    return nullptr;
  }
  int ep = -1;
  if (engine == PLAT_POLL_ENGINE_EPOLL) {
    ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) {
      Fail(errno);
      close(wake);
      return nullptr;
    }
    epoll_event ev{};
    // Not one-shot, unlike the sockets, so the wake-up works again without being re-armed.
    ev.events = EPOLLIN;
    ev.data.u64 = UINT64_MAX;  // the wake-up's own key
    if (epoll_ctl(ep, EPOLL_CTL_ADD, wake, &ev) != 0) {
      Fail(errno);
      close(ep);
      close(wake);
      return nullptr;
    }
  }
  return new PlatPoller{engine, wake, ep};
}

void PlatPollDestroy(PlatPoller* poller) {
  if (!poller) return;
  if (poller->epoll >= 0) close(poller->epoll);
  close(poller->wake);
  delete poller;
}

PlatPollEngine PlatPollGetEngine(const PlatPoller* poller) { return poller->engine; }

void PlatPollWake(PlatPoller* poller) {
  const u64 one = 1;
  // A full counter still wakes: the write failing with EAGAIN leaves it readable.
  [[maybe_unused]] const ssize_t n = write(poller->wake, &one, sizeof(one));
}

int PlatPollSockets(PlatPoller* poller, PlatPollItem* items, int count, u32 timeoutMs, bool* woken) {
  if (woken) *woken = false;
  if (poller->engine != PLAT_POLL_ENGINE_POLL || count < 0 || count > PLAT_POLL_MAX_SOCKETS) return Fail(EINVAL);
  pollfd fds[PLAT_POLL_MAX_SOCKETS + 1];
  for (int i = 0; i < count; ++i) {
    fds[i].fd = items[i].socket;
    fds[i].events = 0;
    if (items[i].events & PLAT_POLL_READ) fds[i].events |= POLLIN;
    if (items[i].events & PLAT_POLL_WRITE) fds[i].events |= POLLOUT;
    fds[i].revents = 0;
    items[i].revents = 0;
  }
  // The wake-up takes the slot after the last item; with 65 items that is index 65, the last of
  // the 66.
  fds[count].fd = poller->wake;
  fds[count].events = POLLIN;
  fds[count].revents = 0;
  int n;
  do {
    n = poll(fds, static_cast<nfds_t>(count + 1), TimeoutOf(timeoutMs));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(errno);
  if (fds[count].revents & POLLIN) {
    Drain(poller->wake);
    if (woken) *woken = true;
  }
  int ready = 0;
  for (int i = 0; i < count; ++i) {
    const short r = fds[i].revents;
    if (!r) continue;
    // A closed descriptor shows as POLLNVAL on its own item and does not fail the call.
    items[i].revents = Reported(items[i].events, r & POLLIN, r & POLLOUT, r & (POLLERR | POLLHUP | POLLNVAL));
    if (items[i].revents) ++ready;
  }
  return ready;
}

int PlatPollAdd(PlatPoller* poller, PlatSocketHandle s, u64 key, u32 events) {
  if (poller->engine != PLAT_POLL_ENGINE_EPOLL || key == UINT64_MAX) return Fail(EINVAL);
  epoll_event ev{};
  ev.events = EpollEventsOf(events);
  ev.data.u64 = key;
  if (epoll_ctl(poller->epoll, EPOLL_CTL_ADD, s, &ev) != 0) return Fail(errno);
  return 0;
}

int PlatPollArm(PlatPoller* poller, PlatSocketHandle s, u64 key, u32 events) {
  if (poller->engine != PLAT_POLL_ENGINE_EPOLL || key == UINT64_MAX) return Fail(EINVAL);
  epoll_event ev{};
  ev.events = EpollEventsOf(events);
  ev.data.u64 = key;
  // After a report the one-shot registration stays in the set but is silent; EPOLL_CTL_MOD enables
  // it again, and a socket that is already ready is reported by the next wait.
  if (epoll_ctl(poller->epoll, EPOLL_CTL_MOD, s, &ev) != 0) return Fail(errno);
  return 0;
}

int PlatPollRemove(PlatPoller* poller, PlatSocketHandle s) {
  if (poller->engine != PLAT_POLL_ENGINE_EPOLL) return Fail(EINVAL);
  epoll_event ev{};
  if (epoll_ctl(poller->epoll, EPOLL_CTL_DEL, s, &ev) != 0) return Fail(errno);
  return 0;
}

int PlatPollReady(PlatPoller* poller, PlatPollItem* out, int capacity, u32 timeoutMs, bool* woken) {
  if (woken) *woken = false;
  if (poller->engine != PLAT_POLL_ENGINE_EPOLL || capacity <= 0) return Fail(EINVAL);
  epoll_event evs[64];
  // A capacity of 200 still gives at most 64 a call; the rest stay ready for the next one.
  const int want = capacity < 64 ? capacity : 64;
  int n;
  do {
    n = epoll_wait(poller->epoll, evs, want, TimeoutOf(timeoutMs));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(errno);
  int got = 0;
  for (int i = 0; i < n; ++i) {
    if (evs[i].data.u64 == UINT64_MAX) {
      Drain(poller->wake);
      if (woken) *woken = true;
      continue;
    }
    const u32 e = evs[i].events;
    // got advances only for sockets, so a wake-up leaves no gap in out.
    PlatPollItem& item = out[got++];
    item.socket = PLAT_INVALID_SOCKET;
    item.key = evs[i].data.u64;
    item.events = 0;
    item.revents = Reported(PLAT_POLL_READ | PLAT_POLL_WRITE, e & (EPOLLIN | EPOLLRDHUP), e & EPOLLOUT,
                            e & (EPOLLERR | EPOLLHUP));
    // Only what the registration asked for is known here: the caller's own
    // record of pending reads and writes tells which of them to act on.
  }
  return got;
}
