// The game server's tables driven by text commands, one answer line each (a
// few commands answer several), over harness peers without sockets; and the
// soak that checks random commands against a plain model of the tables.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct ClientRecord;

namespace vqsrv {

inline constexpr u32 kStartMs = 1000000;
inline constexpr u32 kFirstPeer = 0x7F000002;  // 127.0.0.2, host order

// One server: the harness transport (no address limit, bans off), both clocks
// standing at kStartMs, a game table and the client tables. One at a time.
class GamesSession {
 public:
  GamesSession();
  ~GamesSession();
  GamesSession(const GamesSession&) = delete;
  GamesSession& operator=(const GamesSession&) = delete;

  // Runs one command: its answer lines, or false with the reason for a line
  // that is no command. Threads may run commands on disjoint connections and
  // games at once.
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);
  // Scheduler workers for the games created from then on (0: none).
  void StartWorkers(u32 n);

 private:
  struct Peer;
  std::vector<std::string> TakeSent(u32 conn);

  std::mutex m_peersLock;
  std::map<u32, std::shared_ptr<Peer>> m_peers;
  std::atomic<u32> m_nextPeer{kFirstPeer};
  void* m_table = nullptr;
  u64 m_frames = 0;  // frame passes that ran games
};

// Lower-case hex of the bytes, and a number in decimal or 0x hex within
// [0, max] (false for anything else), for the script readers.
std::string ScriptHex(const u8* bytes, u32 count);
// Little-endian fields of the messages the drivers build.
inline void ScriptPut16(std::vector<u8>& m, std::size_t at, u32 v) {
  m[at] = static_cast<u8>(v);
  m[at + 1] = static_cast<u8>(v >> 8);
}
inline void ScriptPut32(std::vector<u8>& m, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) m[at + i] = static_cast<u8>(v >> (8 * i));
}
bool ScriptNumber(const std::string& text, u64 max, u64* out);
// Whole bytes of hex (either case), at most max of them; false for anything
// else.
bool ScriptParseHex(const std::string& text, std::size_t max, std::vector<u8>* out);
// "PREFIX HEX" per message queued for the client, each cut by the transport's
// size rule ("error: uncut bytes HEX" for a rest that is none or runs past
// the bytes); the queue is emptied.
std::vector<std::string> ScriptTakeSent(::ClientRecord* client, const std::string& prefix = "s2c ");

// The folder relative file names of the commands start from (the data host
// moves the working folder).
void GamesSetScriptFolder(const std::string& folder);

// Where the soak's choices come from: a seeded generator, or a fuzzer's bytes.
class Chooser {
 public:
  virtual ~Chooser() = default;
  // 0..n-1 (n >= 1).
  virtual u32 Next(u32 n) = 0;
  virtual bool Done() const { return false; }
};

// The soaks' seeded chooser (xorshift).
class RandomChooser : public Chooser {
 public:
  explicit RandomChooser(u64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  u32 Next(u32 n) override {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return static_cast<u32>(((m_state * 0x2545F4914F6CDD1Dull) >> 32) % n);
  }

 private:
  u64 m_state;
};

// A fuzzer's chooser: two bytes of its input a choice; once the bytes run out
// the run ends.
class ByteChooser : public Chooser {
 public:
  ByteChooser(const u8* data, std::size_t size) : m_data(data), m_size(size) {}
  u32 Next(u32 n) override {
    u32 v = 0;
    for (int i = 0; i < 2; ++i) v = (v << 8) | (m_at < m_size ? m_data[m_at++] : 0);
    if (m_at >= m_size) m_done = true;
    return v % n;
  }
  bool Done() const override { return m_done; }

 private:
  const u8* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  bool m_done = false;
};

struct SoakOptions {
  u32 seed = 1;
  u32 ops = 1000;
  u32 threads = 1;
  bool keepLog = false;  // the command and answer lines, for --dump
};

struct SoakResult {
  u64 ops = 0;
  u64 mismatches = 0;
  std::string firstMismatch;
  std::string log;
};

// Random commands (hostile uploads among them), each answer compared with the
// model's. With threads > 1: that many streams on disjoint names and their own
// connections, beside a walker of the game slots and names; the shared clock
// then stands still and the sweep is left out.
SoakResult RunSoak(const SoakOptions& options);
// One stream driven by the chooser on a session of its own, until it is done
// or maxOps ran; for the fuzz target.
SoakResult RunChosen(Chooser& chooser, u32 maxOps);

// A scripted server's end: the workers stopped, their queues drained and
// every game closed, nothing saved.
void StopWorkersAndCloseGames();

}  // namespace vqsrv
