// A whole server session driven by a script of timed peer messages: peers
// create and join games, upload characters, enter their acts and leave, and
// every message a peer receives is written to a trace.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqGame/GAME/Game.h"

namespace vqsrv {

inline constexpr u32 kSessionPeers = 8;

struct SessionOptions {
  std::string script;     // script lines, see SessionUsage
  std::string trace;      // the trace file
  std::string levelDump;  // empty: none
  std::string positions;  // empty: none
  std::string monsters;   // empty: none
  i32 seed = -1;          // the fixed game seed (-1: from the clock)
  u32 frames = 0;         // 0: the last scripted frame and 150 more
  u32 srvThreads = 0;
  bool tcp = false;
};

// One script message, already in bytes (several for an upload).
struct SessionStep {
  u32 frame = 0;
  u32 peer = 0;                     // 1..8 (a driver's server: 1..its peers)
  bool lost = false;                // the peer's connection closes
  i32 warpLevel = -1;               // >= 0: the server warps the peer's player there
  i32 squareLevel = -1;             // > 0: the message's X Y count from that level's corner
  i32 operateClass = -1;            // >= 0: 0x13 for the peer's nearest object of that class
  bool attackNearest = false;       // 0x06 (the left skill) on the peer's nearest hostile monster
  std::string name;                 // create and join: the character's name
  std::vector<std::vector<u8>> messages;
};

// Parses one script line (folder: where relative upload files are read).
// False with the reason for a line that is none.
bool SessionParseLine(const std::string& line, const std::string& folder, SessionStep* out, std::string* why);

struct SessionPeer;

// The server (test clocks, bans off, no address limit) and peers 1-8 over the
// harness or loopback sockets. One at a time.
class SessionServer {
 public:
  // peers: how many (the scripts' 8 unless a driver needs more); realClock:
  // the machine's clock drives the games (Frame then only pumps and flushes).
  SessionServer(bool tcp, u32 srvThreads, u32 peers = kSessionPeers, bool realClock = false);
  ~SessionServer();
  SessionServer(const SessionServer&) = delete;
  SessionServer& operator=(const SessionServer&) = delete;

  bool Ok() const;
  // Sends a step (the peer connects at its first); the number of messages the
  // server will queue for it, ~0u when the peer cannot connect.
  u32 Send(const SessionStep& step, std::string* why);
  // The harness connection of a peer (connected at the first ask), 0 when it
  // cannot connect or the server runs on sockets.
  u32 Connection(u32 peer, std::string* why);
  // tcp: waits until the server holds that many messages.
  void WaitArrived(u32 expected);
  // One 40 ms step: the pump, the frame pass and a flush.
  void Frame();
  // This thread's CPU seconds inside the steps' pumps, frame passes and
  // flushes (the waits for the workers left out).
  double DriverServerCpu() const { return m_serverCpu; }
  // Every peer's received messages as "FRAME PEER ID HEX" lines.
  void Collect(u32 frame, std::string* trace);
  // False when a peer's stream was given up or holds part of a message.
  bool StreamsWhole() const;
  // "player ID level L x X y Y mode M" for each peer's player, in peer order.
  std::string Positions() const;

 private:
  bool Connect(SessionPeer& p, std::string* why);
  // The step's X Y messages with the level's corner in the peer's game added.
  bool PlaceSquare(const SessionPeer& p, const SessionStep& s, std::vector<std::vector<u8>>* out, std::string* why);
  // 0x13 for the object of the class nearest to the peer's player; false with the reason.
  bool OperateNearest(const SessionPeer& p, i32 objectClass, std::vector<u8>* out, std::string* why);
  // 0x06 on the living hostile monster nearest to the peer's player in its level.
  bool AttackNearest(const SessionPeer& p, std::vector<u8>* out, std::string* why);
  bool m_tcp;
  bool m_realClock;
  double m_serverCpu = 0;
  std::unique_ptr<GameTable> m_table;
  std::vector<std::unique_ptr<SessionPeer>> m_peers;
};

// The 0x6C chunks that upload a character image.
std::vector<std::vector<u8>> SessionUploadMessages(const std::vector<u8>& image);
// The player of the client of that character name with its game locked (the
// caller unlocks it), or null with nothing locked.
Unit* SessionLockPlayer(const std::string& name, KGAMEDATA** game);

// Runs the session; 0 done, 1 refused input (why says what).
int RunSession(const SessionOptions& options, const std::string& folder, std::string* why);

extern const char kSessionUsage[];

}  // namespace vqsrv
