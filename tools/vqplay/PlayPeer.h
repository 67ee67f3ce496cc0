// A scripted peer of a hosted game: the client transport alone, speaking the
// connection messages and a few game requests by their bytes, so that tests
// and benchmarks can put several players beside one real game client.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "net/SRC/Client.h"

namespace playpeer {

// The join's client version that a host without an online service takes.
inline constexpr u32 kLocalVersion = 14;

// 127.0.0.last as the transport takes a local address.
u32 Loopback(u32 last);

class Peer {
 public:
  // from: the local address to connect from (PlatSocketParseDotted's), 0 for any.
  Peer(u16 port, u32 from);
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Starts the connection; Poll then takes it up.
  bool Start();
  // Takes what arrived; on the server's greeting joins game 1 as name with the
  // version and uploads the character image, and on the server's 0x02 enters
  // the act (the client's own order). False once the connection is given up.
  bool Poll();
  void SetJoin(const std::string& name, u32 version, const std::vector<u8>& image);
  // Creates the game instead (0x67 of a hosted game's own player, kind 2).
  void SetCreate(const std::string& name, const std::vector<u8>& image);

  void Walk(u16 x, u16 y);  // 0x01 to a point
  void Say(u16 phrase);     // 0x3F
  void Leave();             // 0x69
  u32 Send(const u8* bytes, u32 length);

  // Every message received so far, in order.
  const std::vector<std::vector<u8>>& Received() const { return m_received; }
  // The first message of the id (its bytes), or null.
  const std::vector<u8>* First(u8 id) const;
  // The code of the server's join failure (0xB4), 0 without one.
  u32 JoinFailure() const;
  // The player of that name appeared to this peer (0x59), with its id and square.
  bool SawPlayer(const std::string& name, u32* id = nullptr, u16* x = nullptr, u16* y = nullptr) const;
  bool Joined() const { return m_joinSent; }
  u32 Sent() const { return m_sent; }
  NetClient& Net() { return m_net; }

 private:
  void Take(const u8* bytes, i32 size);

  NetClient m_net;
  bool m_connected = false;
  bool m_joinSent = false;
  bool m_actEntered = false;
  bool m_create = false;
  std::string m_name;
  u32 m_version = kLocalVersion;
  std::vector<u8> m_image;
  u32 m_sent = 0;
  std::vector<std::vector<u8>> m_received;
};

}  // namespace playpeer
