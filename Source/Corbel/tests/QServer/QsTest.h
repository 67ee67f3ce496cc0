// Helpers of the queue-server tests: a small message format for the
// validation hook, a capture of the queue server's log lines, and a loopback
// peer made of plain blocking socket calls.
#pragma once

#include <string>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"

namespace qstest {

// Test messages: byte 0 is the whole size (1..254); byte 1 picks the list
// (modulo the count) and, when 0xEE, asks for the spam check with weight 100.
// Size 0 is invalid; 0xFF has no size (waits for ever); 0xFD is dropped.
// An id 0xFC answers "queue" with an end of 0, a broken hook. An id 0xFB
// gives the size in the 16-bit value at offset 1 (list 1).
u32 Validate(TQSERVER* server, const u8* bytes, u32 count, u32* end, u32* start, u32* list, u32* weight,
             u32 clientId, u32 userValue, u32 address);
inline constexpr u32 kLists = 3;
// A message of the format with a fill pattern.
std::string Message(u8 size, u8 second, u8 fill);
std::string LongMessage(u16 size);

// Lines written to the logs since the last Reset, as "name|line".
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> Lines() const;
  bool Has(const std::string& part) const;
  void Reset();
};

u32 LoopbackAddress(u8 last = 1);  // 127.0.0.last, network order

// A blocking peer socket, bound to 127.0.0.<from> before connecting.
class Peer {
 public:
  Peer(u16 port, u8 from = 1);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool Connected() const { return m_socket >= 0; }
  bool Send(const std::string& bytes);
  // Reads until n bytes came, the peer closed or timeoutMs passed without data.
  std::string Read(size_t n, u32 timeoutMs = 5000);
  // True once the server closed the connection (an orderly close or a reset), within timeoutMs.
  bool WaitClosed(u32 timeoutMs = 5000);
  void SetReceiveBuffer(int bytes);
  void Close();
  // Closes with a reset: no time-wait state holds the peer's port afterwards.
  void Abort();

 private:
  int m_socket = -1;
};

// Waits (bounded) for a condition that a server thread makes true.
template <typename F>
bool WaitFor(F condition, u32 timeoutMs = 10000);

}  // namespace qstest

#include "QsTestWait.h"
