/*
 * Builds a game server in-process for each test and tears it down again, with no sockets involved.
 * SetUp starts both test clocks before the harness transport and the server that run on them, and
 * TearDown undoes this in reverse: games first, then server, transport, table and clocks. In
 * between, Connect makes a peer, Create and Join fill a game for it, and Sent turns the bytes the
 * server wrote into hex messages.
 */
#include "ServerFixture.h"

#include <cstdio>

#include "Corbel/Src/QServer/QServer.h"
#include "Platform/PlatSocket.h"
#include "VqGame/GAME/Clients.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"

namespace srvtest {

namespace {
GameTable* gTestTable = nullptr;
}

std::string Hex(const u8* bytes, u32 count) {
  std::string s;
  char b[3];
  for (u32 i = 0; i < count; ++i) {
    std::snprintf(b, sizeof(b), "%02x", bytes[i]);
    s += b;
  }
  return s;
}

void ServerFixture::SetUp() {
  QSTestClockStart(kStartMs);
  SrvTestClockStart(kStartMs);
  ASSERT_NE(NetServerInit(NET_SERVER_MODE_HARNESS, 1, 0), nullptr);
  NetServerSetBanning(0);
  NetServerSetMaxConnectionsPerAddress(-1);
  gTestTable = new GameTable;
  SrvSetGameTable(gTestTable, gTestTable);
  SrvInit();
}

void ServerFixture::TearDown() {
  CloseAll();
  SrvStop();
  NetServerStop();
  delete gTestTable;
  gTestTable = nullptr;
  QSTestClockStop();
  SrvTestClockStop();
}

void ServerFixture::CloseAll() {
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    // Slots that are empty or only reserved hold no game to close.
    const u32 slot = SrvPeekGameSlot(id);
    if (slot && slot != GAME_ID_RESERVED) SrvCloseGame(slot);
  }
}

i32 ServerFixture::FrameOf(u32 handle) {
  KGAMEDATA* g = SrvLockGame(handle);
  if (!g) return -1;
  const i32 f = g->nFrame;
  SrvUnlockGame(g);
  return f;
}

u32 ServerFixture::Connect() {
  const u32 h = m_nextAddress++;
  // Reverses the bytes into network order: 0x7F000002 becomes 0x0200007F.
  const u32 address = (h >> 24) | ((h >> 8) & 0xFF00) | ((h << 8) & 0xFF0000) | (h << 24);
  return QSHarnessConnect(NetServerGet(), address);
}

// The far end of one connection: the client transport's cutter over what
// the server sent it.
struct ServerFixture::Peer {
  std::vector<std::string> lines;
  // The stream keeps this Peer's address as its context, so a Peer must not move; the map
  // therefore holds pointers.
  NetClientStream stream{[](void* context, const u8* m, u32 size) {
                           static_cast<Peer*>(context)->lines.push_back(Hex(m, size));
                         },
                         this};
};

std::vector<std::string> ServerFixture::Sent(u32 conn) {
  std::vector<u8> bytes;
  QSHarnessTakeSent(NetServerGet(), conn, &bytes);
  std::shared_ptr<Peer>& peer = m_peers[conn];
  if (!peer) peer = std::make_shared<Peer>();
  if (!bytes.empty()) peer->stream.Feed(bytes.data(), static_cast<u32>(bytes.size()), 0);
  std::vector<std::string> lines;
  // Swapping empties the peer's list, so the next call returns only newer messages.
  lines.swap(peer->lines);
  return lines;
}

bool ServerFixture::PeerOpen(u32 conn) { return QSHarnessIsOpen(NetServerGet(), conn) != 0; }

void ServerFixture::Advance(u32 ms) {
  QSTestClockAdvance(ms);
  SrvTestClockAdvance(ms);
}

u32 ServerFixture::Create(const char* name, u32 flags, u8 arenaByte) {
  return SrvCreateGameRecord(name, 1, flags, arenaByte);
}

ClientRecord* ServerFixture::Join(u16 gameId, u32 conn, const char* name, u8 nClass) {
  const u32 handle = SrvGetGameHandle(gameId);
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return nullptr;
  ClientRecord* c = ClientCreate(game, conn, nClass, name, "acct");
  if (c) NetServerSetClientData(conn, handle);
  SrvUnlockGame(game);
  return c;
}

}  // namespace srvtest
