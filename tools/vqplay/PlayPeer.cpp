/*
 * Plays the client's side of a connection with hand-built messages, all of it driven by Poll. Once
 * the transport is up, a Poll call drains both message queues into Take, which records each
 * message and answers the greeting and the act-ready message once each. The name must be set
 * before the greeting is polled, because a greeting met with an empty name is recorded but not
 * answered. The queries read the record from its front, so the earliest match wins.
 */
#include "PlayPeer.h"

#include <cstring>
#include <string>

#include "Platform/PlatSocket.h"
#include "Tessel/KBytes.h"
#include "net/SRC/NetClientMsg.h"
#include "net/SRC/NetServerMsg.h"

namespace playpeer {

namespace {
constexpr u8 kSayId = 0x3F;
constexpr u8 kWalkId = 0x01;
constexpr u8 kActReadyId = 0x02;
constexpr u32 kChunk = NetCMsgSaveChunk::kDataMax;
// A game hosted by its own player, and the game flags a client sends by default.
constexpr u8 kHostedKind = 2;
constexpr u32 kCreateFlags = 0x100004;
}  // namespace

u32 Loopback(u32 last) {
  u32 a = 0;
  PlatSocketParseDotted(("127.0.0." + std::to_string(last)).c_str(), &a);
  return a;
}

Peer::Peer(u16 port, u32 from) : m_net(port) { m_net.SetLocalAddress(from); }

bool Peer::Start() { return m_net.Start(NET_MODE_SOCKETS, "127.0.0.1") != 0; }

// SetJoin never clears m_create, so a SetJoin after this changes the name and image but the peer
// still creates.
void Peer::SetCreate(const std::string& name, const std::vector<u8>& image) {
  SetJoin(name, kLocalVersion, image);
  m_create = true;
}

void Peer::SetJoin(const std::string& name, u32 version, const std::vector<u8>& image) {
  m_name = name;
  m_version = version;
  m_image = image;
}

u32 Peer::Send(const u8* bytes, u32 length) {
  ++m_sent;
  return m_net.Send(bytes, length);
}

// Empty messages are dropped here, so each recorded one has a first byte; First and SawPlayer read
// m[0] on that promise.
void Peer::Take(const u8* bytes, i32 size) {
  if (size <= 0) return;
  m_received.emplace_back(bytes, bytes + size);
  if (bytes[0] == NET_S2C_CONNECTION && !m_joinSent && !m_name.empty()) {
    m_joinSent = true;
    // The message arrays are zero beyond the id, so a name cut to 15 bytes is followed by zeros.
    const size_t nameBytes = m_name.size() < 15 ? m_name.size() : 15;
    if (m_create) {
      u8 create[NetCMsgCreate::kSize] = {NetCMsgCreate::kId};
      create[NetCMsgCreate::kKind] = kHostedKind;
      std::memcpy(create + NetCMsgCreate::kCharName, m_name.data(), nameBytes);
      KStore32(create + NetCMsgCreate::kFlags, kCreateFlags);
      Send(create, sizeof(create));
    } else {
      u8 join[NetCMsgJoin::kSize] = {NetCMsgJoin::kId};
      KStore16(join + NetCMsgJoin::kGameId, 1);
      KStore32(join + NetCMsgJoin::kVersion, m_version);
      std::memcpy(join + NetCMsgJoin::kCharName, m_name.data(), nameBytes);
      Send(join, sizeof(join));
    }
    const u32 total = static_cast<u32>(m_image.size());
    // A chunk shorter than kChunk ends the upload. An empty image therefore sends one empty chunk,
    // and one of exactly 2 * kChunk bytes sends two full chunks and then an empty one.
    for (u32 at = 0;; at += kChunk) {
      const u32 n = total - at < kChunk ? total - at : kChunk;
      u8 chunk[NetCMsgSaveChunk::SizeOf(kChunk)] = {NetCMsgSaveChunk::kId, static_cast<u8>(n)};
      KStore32(chunk + NetCMsgSaveChunk::kTotal, total);
      if (n) std::memcpy(chunk + NetCMsgSaveChunk::kData, m_image.data() + at, n);
      Send(chunk, NetCMsgSaveChunk::SizeOf(n));
      if (n < kChunk) break;
    }
  }
  if (bytes[0] == kActReadyId && m_joinSent && !m_actEntered) {
    m_actEntered = true;
    const u8 enter = NET_CMSG_SHORT_REPLY;
    Send(&enter, 1);
  }
}

// A pending connection also returns true, so callers go on polling.
bool Peer::Poll() {
  if (!m_connected) {
    const i32 state = m_net.WaitConnected();
    if (state == NET_CONNECT_FAILED) return false;
    if (state == NET_CONNECT_PENDING) return true;
    m_connected = true;
  }
  u8 buffer[NET_MAX_MESSAGE];
  for (i32 n; (n = m_net.PopSystemMessage(buffer, sizeof(buffer))) >= 0;) Take(buffer, n);
  for (i32 n; (n = m_net.PopGameMessage(buffer, sizeof(buffer))) >= 0;) Take(buffer, n);
  // Asked after the queues are drained, so messages that came before a disconnect are still
  // recorded.
  return m_net.IsConnected();
}

void Peer::Walk(u16 x, u16 y) {
  u8 m[5] = {kWalkId};
  KStore16(m + 1, x);
  KStore16(m + 3, y);
  Send(m, sizeof(m));
}

void Peer::Say(u16 phrase) {
  u8 m[3] = {kSayId};
  KStore16(m + 1, phrase);
  Send(m, sizeof(m));
}

void Peer::Leave() {
  const u8 m = NET_CMSG_LEAVE;
  Send(&m, 1);
}

// The pointer goes into m_received; a later Poll may grow that vector and leave it dangling.
const std::vector<u8>* Peer::First(u8 id) const {
  for (const std::vector<u8>& m : m_received)
    if (m[0] == id) return &m;
  return nullptr;
}

// A message too short for the id and its 32-bit code also reads as 0.
u32 Peer::JoinFailure() const {
  const std::vector<u8>* m = First(NET_S2C_JOIN_FAILED);
  return m && m->size() >= 5 ? KLoad32(m->data() + 1) : 0;
}

bool Peer::SawPlayer(const std::string& name, u32* id, u16* x, u16* y) const {
  for (const std::vector<u8>& m : m_received) {
    if (m[0] != NetMsgPlayerAppear::kId || m.size() < NetMsgPlayerAppear::kSize) continue;
    const char* text = reinterpret_cast<const char*>(m.data() + NetMsgPlayerAppear::kName);
    // Both lengths must agree, so "Ann" does not match "Anna".
    if (strnlen(text, 16) != name.size() || name.compare(0, name.size(), text, name.size()) != 0) continue;
    if (id) *id = KLoad32(m.data() + NetMsgPlayerAppear::kPlayerId);
    if (x) *x = KLoad16(m.data() + NetMsgPlayerAppear::kX);
    if (y) *y = KLoad16(m.data() + NetMsgPlayerAppear::kY);
    return true;
  }
  return false;
}

}  // namespace playpeer
