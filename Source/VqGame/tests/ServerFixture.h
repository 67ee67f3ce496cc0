// The game server's tables over a harness transport (clients without
// sockets), with both clocks standing at 1,000,000 ms.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqGame/GAME/Game.h"

struct ClientRecord;

namespace srvtest {

inline constexpr u32 kStartMs = 1000000;

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A harness peer from 127.0.0.2 upward; its id.
  u32 Connect();
  // The peer's new messages as the client transport cuts them, in hex.
  std::vector<std::string> Sent(u32 conn);
  bool PeerOpen(u32 conn);
  void Advance(u32 ms);
  // A client record in the game with the id (the connection bound to it), or null.
  ClientRecord* Join(u16 gameId, u32 conn, const char* name, u8 nClass = 0);
  u32 Create(const char* name, u32 flags = 0, u8 arenaByte = 0);
  void CloseAll();
  // The game's frame counter, or -1 when no game has the handle.
  i32 FrameOf(u32 handle);

  u32 m_nextAddress = 0x7F000002;  // host order
  struct Peer;
  std::map<u32, std::shared_ptr<Peer>> m_peers;
};

std::string Hex(const u8* bytes, u32 count);

}  // namespace srvtest
