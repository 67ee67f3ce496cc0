// The far end of a loopback TCP connection for the socket tests: a listener on
// 127.0.0.1 and the plain socket calls a peer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace looptest {

class Listener {
 public:
  Listener();  // an ephemeral port on 127.0.0.1
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  uint16_t Port() const { return m_port; }
  // The next connection (blocking), or -1 after timeoutMs.
  int Accept(int timeoutMs = 5000);

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on.
uint16_t UnusedPort();
// Shrinks the peer's receive buffer so that a sender fills it quickly.
void SetReceiveBuffer(int fd, int bytes);
// Reads until n bytes arrived, the peer closed, or timeoutMs passed without data.
std::string Read(int fd, size_t n, int timeoutMs = 5000);
bool SendAll(int fd, const std::string& data);
// Closes with a reset instead of an orderly close.
void ResetClose(int fd);
void Close(int fd);

}  // namespace looptest
