/*
 * Opens, serves and closes the remote side of a TCP conversation. A test takes the port from a
 * Listener, connects to it, and passes the descriptor from Accept to the read, send and close
 * functions. The caller owns that descriptor, as the Listener's destructor closes just the
 * listening socket.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace looptest {

namespace {
sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}
}  // namespace

Listener::Listener() {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  listen(m_fd, 16);
  // Binding to port 0 let the kernel choose, so the real number has to be read back.
  socklen_t len = sizeof(a);
  getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
}

Listener::~Listener() {
  if (m_fd >= 0) close(m_fd);
}

int Listener::Accept(int timeoutMs) {
  if (!WaitReadable(m_fd, timeoutMs)) return -1;
  return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

uint16_t UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);  // bound but never listening: connects are refused
  return ntohs(a.sin_port);
}

void SetReceiveBuffer(int fd, int bytes) { setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)); }

std::string Read(int fd, size_t n, int timeoutMs) {
  std::string out;
  char buf[65536];
  while (out.size() < n) {
    if (!WaitReadable(fd, timeoutMs)) break;
    // Capped at what is still missing, so bytes beyond n stay in the socket for the next Read.
    const ssize_t got = recv(fd, buf, std::min(sizeof(buf), n - out.size()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // With MSG_NOSIGNAL a closed connection gives an error here instead of a SIGPIPE that would
    // end the test process.
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ResetClose(int fd) {
  // Lingering for zero seconds makes close drop unsent data and send a reset.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  close(fd);
}

void Close(int fd) { close(fd); }

}  // namespace looptest
