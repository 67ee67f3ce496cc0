#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "QsTest.h"

namespace qstest {

u32 Validate(TQSERVER*, const u8* bytes, u32 count, u32* end, u32* start, u32* list, u32* weight, u32, u32, u32) {
  if (count == 0) return QS_VERDICT_WAIT;
  const u8 size = bytes[0];
  if (size == 0) return QS_VERDICT_INVALID;
  if (size == 0xFF) return QS_VERDICT_WAIT;
  if (size == 0xFC) {
    *end = 0;
    *start = 0;
    *list = 0;
    return QS_VERDICT_QUEUE;
  }
  if (size == 0xFB) {
    if (count < 3) return QS_VERDICT_WAIT;
    const u32 n = bytes[1] | (bytes[2] << 8);
    if (n < 3 || n > QS_MESSAGE_DATA_SIZE) return QS_VERDICT_INVALID;
    if (count < n) return QS_VERDICT_WAIT;
    *end = n;
    *start = 0;
    *list = 1;
    return QS_VERDICT_QUEUE;
  }
  if (count < size) return QS_VERDICT_WAIT;
  *end = size;
  *start = 0;
  if (size == 0xFD) return QS_VERDICT_DROP;
  const u8 second = size >= 2 ? bytes[1] : 0;
  *list = second % kLists;
  *weight = 100;
  return second == 0xEE ? QS_VERDICT_QUEUE_SPAM : QS_VERDICT_QUEUE;
}

std::string Message(u8 size, u8 second, u8 fill) {
  std::string m(size, static_cast<char>(fill));
  if (size >= 1) m[0] = static_cast<char>(size);
  if (size >= 2) m[1] = static_cast<char>(second);
  for (size_t i = 2; i < m.size(); ++i) m[i] = static_cast<char>(fill + i);
  return m;
}

std::string LongMessage(u16 size) {
  std::string m(size, 'L');
  m[0] = static_cast<char>(0xFB);
  m[1] = static_cast<char>(size & 0xFF);
  m[2] = static_cast<char>(size >> 8);
  for (size_t i = 3; i < m.size(); ++i) m[i] = static_cast<char>(i * 7);
  return m;
}

namespace {
std::mutex gLogLock;
std::vector<std::string> gLog;
void Sink(const char* name, const char* line) {
  std::lock_guard<std::mutex> lock(gLogLock);
  gLog.push_back(std::string(name) + "|" + line);
}
}  // namespace

LogCapture::LogCapture() {
  Reset();
  QSSetLogSink(Sink);
}
LogCapture::~LogCapture() { QSSetLogSink(nullptr); }
std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(gLogLock);
  return gLog;
}
bool LogCapture::Has(const std::string& part) const {
  std::lock_guard<std::mutex> lock(gLogLock);
  for (const std::string& l : gLog)
    if (l.find(part) != std::string::npos) return true;
  return false;
}
void LogCapture::Reset() {
  std::lock_guard<std::mutex> lock(gLogLock);
  gLog.clear();
}

u32 LoopbackAddress(u8 last) { return htonl((127u << 24) | last); }

Peer::Peer(u16 port, u8 from) {
  m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_addr.s_addr = LoopbackAddress(from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = LoopbackAddress(1);
  if (bind(m_socket, reinterpret_cast<sockaddr*>(&me), sizeof(me)) != 0 ||
      connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    close(m_socket);
    m_socket = -1;
  }
}

Peer::~Peer() { Close(); }

void Peer::Close() {
  if (m_socket >= 0) close(m_socket);
  m_socket = -1;
}

bool Peer::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(m_socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Peer::Read(size_t n, u32 timeoutMs) {
  std::string out;
  char buf[65536];
  while (out.size() < n) {
    pollfd p{m_socket, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeoutMs)) <= 0) break;
    const size_t want = n - out.size() < sizeof(buf) ? n - out.size() : sizeof(buf);
    const ssize_t got = recv(m_socket, buf, want, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

bool Peer::WaitClosed(u32 timeoutMs) {
  char buf[4096];
  for (;;) {
    pollfd p{m_socket, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeoutMs)) <= 0) return false;
    const ssize_t got = recv(m_socket, buf, sizeof(buf), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
  }
}

void Peer::SetReceiveBuffer(int bytes) { setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)); }

void Peer::Abort() {
  if (m_socket < 0) return;
  const linger now{1, 0};
  setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
  Close();
}

}  // namespace qstest
