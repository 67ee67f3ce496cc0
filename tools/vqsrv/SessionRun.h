// A whole server session driven by a script of timed peer messages: peers
// create and join games, upload characters, enter their acts and leave, and
// every message a peer receives is written to a trace.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqsrv {

inline constexpr u32 kSessionPeers = 8;

struct SessionOptions {
  std::string script;     // script lines, see SessionUsage
  std::string trace;      // the trace file
  std::string levelDump;  // empty: none
  i32 seed = -1;          // the fixed game seed (-1: from the clock)
  u32 frames = 0;         // 0: the last scripted frame and 150 more
  u32 srvThreads = 0;
  bool tcp = false;
};

// One script message, already in bytes (several for an upload).
struct SessionStep {
  u32 frame = 0;
  u32 peer = 0;                     // 1..8
  bool lost = false;                // the peer's connection closes
  std::vector<std::vector<u8>> messages;
};

// Parses one script line (folder: where relative upload files are read).
// False with the reason for a line that is none.
bool SessionParseLine(const std::string& line, const std::string& folder, SessionStep* out, std::string* why);

// Runs the session; 0 done, 1 refused input (why says what).
int RunSession(const SessionOptions& options, const std::string& folder, std::string* why);

extern const char kSessionUsage[];

}  // namespace vqsrv
