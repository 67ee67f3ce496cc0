// The online-service client wired to one in-process service session without
// a socket: every frame the client sends is queued, and Pump hands the queue
// to the session and the session's answers to the client's frame cutter
// until both sides are quiet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "net/Hall/HallOnline.h"
#include "VqTest.h"

class GhWire {
 public:
  GhWire();
  ~GhWire();
  GhWire(const GhWire&) = delete;
  GhWire& operator=(const GhWire&) = delete;

  // Runs the queue dry.
  void Pump();
  // The 0x50 exchange, so the client knows the logon kind and token.
  void Greet();
  // A new session of the same service (as after a reconnect), greeted.
  void Reconnect();
  u32 TakeStatus() const;

  vqtest::TempRoot root;
  vqtest::TempDir state;
  HallStore store;
  HallOnlineShared shared;
  std::unique_ptr<HallOnlineSession> session;
  std::vector<u8> sentIds;         // ids the client sent, in order
  std::vector<std::string> logs;   // the service's log lines
  // Rewrites or drops a reply before the client sees it (false drops it).
  std::function<bool(u8 id, std::vector<u8>* payload)> rewrite;

 private:
  std::vector<std::vector<u8>> m_queue;
  static i32 Hook(const u8* frame, u32 length);
};
