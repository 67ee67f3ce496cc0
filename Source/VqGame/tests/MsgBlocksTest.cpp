// Outgoing message blocks, the direct sends and the position filler.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "Tessel/KBytes.h"
#include "VqTest.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/Server.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"
#include "net/SRC/VqNet.h"


namespace {

// Checks how messages are packed into a client's queue of 512-byte blocks, how blocks are reused
// and capped, what the direct sends put on a connection, and how the position filler uses the head
// block's free tail. The fixture joins one client and holds the game's lock until TearDown. Append
// puts messages into the queue and Used reads back how full each block is, while Sent shows what
// went straight to the connection. The later fixture adds a grid of rooms with units for the
// filler to choose from.
class MsgBlocks : public srvtest::ServerFixture {
 protected:
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    m_handle = Create("g");
    m_conn = Connect();
    m_client = Join(1, m_conn, "c");
    ASSERT_NE(m_client, nullptr);
    m_game = SrvLockGame(m_handle);
  }
  void TearDown() override {
    SrvUnlockGame(m_game);
    srvtest::ServerFixture::TearDown();
  }
  // Follows pNext from the head and gives one number per block, so the list shows both the count
  // of blocks and their order. An empty queue gives an empty list.
  std::vector<u32> Used() const {
    std::vector<u32> u;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext) u.push_back(b->nUsed);
    return u;
  }
  // The result is ignored and the length is passed on unchecked, so that the tests can also try a
  // length no block can hold.
  void Append(u32 length, u8 fill = 0x42) {
    std::vector<u8> m(length, fill);
    SCmdAppendToClient(m_client, m.data(), length);
  }

  u32 m_handle = 0, m_conn = 0;
  ClientRecord* m_client = nullptr;
  KGAMEDATA* m_game = nullptr;
};

// A message goes into the tail block only if it fits whole: 500 + 12 fills the 512 bytes exactly,
// while 500 + 13 opens a second block. Three messages of 300 need three blocks, as each leaves
// only 212 bytes free. An empty message takes no space and no block of its own.
TEST_F(MsgBlocks, MessagesNeverStraddleBlocks) {
  const struct Case {
    std::vector<u32> lengths;
    std::vector<u32> used;
  } cases[] = {
      {{512, 1}, {512, 1}},
      {{500, 13}, {500, 13}},
      {{500, 12}, {512}},
      {{1, 511, 1}, {512, 1}},
      {{300, 300, 300}, {300, 300, 300}},
      {{0, 5}, {5}},
  };
  for (const Case& k : cases) {
    ClientQueueFreeAll(m_client);
    for (u32 l : k.lengths) Append(l);
    EXPECT_EQ(Used(), k.used) << k.lengths.size() << " messages from " << k.lengths[0];
  }
  // Every byte past nUsed is zero.
  ClientQueueFreeAll(m_client);
  Append(100, 0xFF);
  const ClientMessageBlock* b = ClientQueueGetHead(m_client);
  for (u32 i = 100; i < SCMD_BLOCK_BYTES; ++i) ASSERT_EQ(b->abData[i], 0) << i;
  // Without a client the append does nothing and returns 0.
  EXPECT_EQ(SCmdAppendToClient(nullptr, b->abData, 1), 0);
  // A message longer than a block halts the process with exit code 255, so the call runs in a
  // child process.
  EXPECT_EXIT(Append(513), testing::ExitedWithCode(255), "");
}

TEST_F(MsgBlocks, SentBlocksAreReusedZeroedAndAFailedOneGoesBackFirst) {
  // Two messages of 400 bytes cannot share a block, and their different fill bytes tell the two
  // blocks apart.
  Append(400, 0xAA);
  Append(400, 0xBB);
  // A popped block is out of the queue but keeps its contents. It must then be either pushed back,
  // as after a failed send, or released to the client's spares.
  ClientMessageBlock* first = ClientQueuePopBlock(m_client);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->abData[0], 0xAA);
  // A failed send: back at the front, ahead of the rest.
  ClientQueuePushBackBlock(m_client, first);
  EXPECT_EQ(ClientQueueGetHead(m_client), first);
  EXPECT_EQ(Used(), (std::vector<u32>{400, 400}));
  first = ClientQueuePopBlock(m_client);
  ClientQueueReleaseBlock(m_client, first);
  ClientMessageBlock* second = ClientQueuePopBlock(m_client);
  // An emptied queue pops null, and its tail must be null too, or a later append would write into
  // a block already given away.
  EXPECT_EQ(ClientQueuePopBlock(m_client), nullptr);
  EXPECT_EQ(ClientQueueGetTail(m_client), nullptr);
  ClientQueueReleaseBlock(m_client, second);
  // The newest spare is taken first, zeroed.
  Append(10, 0xCC);
  EXPECT_EQ(ClientQueueGetHead(m_client), second);
  // The block held 400 bytes of 0xBB before its release, so zeros here show that it was cleared
  // for reuse.
  for (u32 i = 10; i < SCMD_BLOCK_BYTES; ++i) ASSERT_EQ(second->abData[i], 0) << i;
  // The head has 502 bytes left, so 510 need another block, and the remaining spare becomes the
  // tail.
  Append(510, 0xDD);
  EXPECT_EQ(ClientQueueGetTail(m_client), first);
  // A block pushed back into an empty queue is its head and tail.
  ClientQueueFreeAll(m_client);
  Append(1);
  ClientMessageBlock* only = ClientQueuePopBlock(m_client);
  ClientQueuePushBackBlock(m_client, only);
  EXPECT_EQ(ClientQueueGetTail(m_client), only);
}

TEST_F(MsgBlocks, PastTheCapTheMessageIsDroppedAndTheConnectionClosed) {
  // Messages of full block size take one block each, so the queue holds exactly the cap and the
  // connection is still open.
  for (u32 i = 0; i < SCMD_MAX_QUEUED_BLOCKS; ++i) Append(SCMD_BLOCK_BYTES);
  EXPECT_TRUE(PeerOpen(m_conn));
  EXPECT_EQ(m_client->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL, 0u);
  // Every block is full, so even one byte needs a block beyond the cap.
  Append(1);
  EXPECT_NE(m_client->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL, 0u);
  EXPECT_FALSE(PeerOpen(m_conn));
  EXPECT_EQ(Used().size(), SCMD_MAX_QUEUED_BLOCKS);
  // Nothing more is queued, even what would fit.
  ClientQueueReleaseBlock(m_client, ClientQueuePopBlock(m_client));
  Append(1);
  EXPECT_EQ(Used().size(), SCMD_MAX_QUEUED_BLOCKS - 1);

  // The in-process client is only marked.
  ClientRecord* local = ClientCreate(m_game, NET_LOCAL_CLIENT, 0, "local", "");
  ASSERT_NE(local, nullptr);
  std::vector<u8> m(SCMD_BLOCK_BYTES, 1);
  // The loop runs one time more than the cap allows; the last message is the one that sets the
  // flag.
  for (u32 i = 0; i <= SCMD_MAX_QUEUED_BLOCKS; ++i) SCmdAppendToClient(local, m.data(), SCMD_BLOCK_BYTES);
  EXPECT_NE(local->dwClientFlags & CLIENT_FLAG_OUTGOING_FULL, 0u);
}

// Turns pairs of hex digits into bytes, so "af01" becomes 0xAF, 0x01. A single digit left at the
// end is dropped.
std::vector<u8> Bytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// Gives the size the message table states for these bytes, or 0 when it gives none, so that a
// comparison with the real length fails.
u32 ServerSize(const u8* bytes, u32 count) {
  u32 size = 0;
  return NetGetServerMessageSize(bytes, count, &size) ? size : 0;
}

TEST_F(MsgBlocks, BuildersMakeMessagesOfTheirTableSize) {
  // The pong goes through the client's queue; the builders further down write to the connection
  // and are read with Sent.
  SCmdSendPong(m_client);
  const ClientMessageBlock* b = ClientQueueGetHead(m_client);
  ASSERT_EQ(b->nUsed, SCMD_PONG_SIZE);
  EXPECT_EQ(b->abData[0], 0x8F);
  EXPECT_EQ(ServerSize(b->abData, b->nUsed), SCMD_PONG_SIZE);

  // Reads the line already waiting on the connection, so that the next reading holds just the five
  // messages sent below.
  EXPECT_EQ(Sent(m_conn), (std::vector<std::string>{"af01"}));
  SCmdSendDisconnect(m_conn);
  SCmdSendJoinFailure(m_conn, 15);
  SCmdSendEndGameNow(m_conn);
  SCmdSendGameListEntry(m_conn, 3, 0x1234, "NameLongerThanFifteen");
  SCmdSendGameListEntry(m_conn, 0, 0xFFFF, "");
  const std::vector<std::string> lines = Sent(m_conn);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "b0");
  // The reason 15 follows the id as a 32-bit value, low byte first.
  EXPECT_EQ(lines[1], "b40f000000");
  EXPECT_EQ(lines[2], "06");
  for (const std::string& l : lines) {
    const std::vector<u8> m = Bytes(l);
    EXPECT_EQ(ServerSize(m.data(), static_cast<u32>(m.size())), m.size()) << l;
  }
  const std::vector<u8> entry = Bytes(lines[3]);
  ASSERT_EQ(entry.size(), SCMD_GAME_LIST_ENTRY_SIZE);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&entry[1])), "NameLongerThanF");
  // The name is cut to 15 characters, in bytes 1 to 15. Everything up to the two 16-bit numbers at
  // 49 and 51 must be zero, so no stray memory is sent.
  for (u32 i = 16; i < 49; ++i) EXPECT_EQ(entry[i], 0) << i;
  EXPECT_EQ(KLoad16(&entry[49]), 3);
  EXPECT_EQ(KLoad16(&entry[51]), 0x1234);
  EXPECT_EQ(Bytes(lines[4]), (std::vector<u8>{0xB2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
}

// Three rooms of the world test grid in a row: room A sees itself and B; C,
// two rooms off, lies outside A's view.
class NearPlayers : public MsgBlocks {
 protected:
  // The kit is opened once for all tests of this fixture; the grid and the units are made anew for
  // each.
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(false); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    MsgBlocks::SetUp();
    vqworld::GridSpec spec;
    spec.width = 3;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
    m_own = Place(UNIT_PLAYER, 1, 0, 238, 210);
    Place(UNIT_PLAYER, 2, 1, 241, 210);   // distance 3
    Place(UNIT_PLAYER, 3, 0, 239, 211);   // distance 2
    Place(UNIT_PLAYER, 4, 2, 281, 210);   // out of view
    Place(UNIT_MONSTER, 5, 0, 238, 210);  // not a player
    Place(UNIT_PLAYER, 6, 1, 250, 228);   // distance 30
    m_client->pViewRoom = Room(0);
    ClientSetPlayerUnit(m_client, m_own);
    // The unit tables are not built yet: the record trusts its pointer.
    ClientSetUnitHeld(m_client);
  }
  void TearDown() override {
    // Units leave their rooms before the grid is freed. Each path is owned by m_paths, so the
    // unit's handle to it is cleared before the unit itself is freed.
    for (size_t i = 0; i < m_units.size(); ++i) {
      UnitRemoveFromRoom(m_units[i]);
      m_units[i]->hPath = nullptr;
      UnitFree(m_units[i], __FILE__, __LINE__);
    }
    vqworld::GridFree(m_grid);
    MsgBlocks::TearDown();
  }
  GameRoom* Room(int x) const { return vqworld::GridRoom(m_grid, x, 0); }
  Unit* Place(u32 type, u32 id, int room, i32 x, i32 y) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = id;
    auto path = std::make_unique<UnitPath>();
    path->hUnit = u;
    // Coordinates are 16.16 fixed point, and 0x8000 adds half a square: x = 238 is stored as
    // 238.5, the middle of its square.
    path->tGameCoord = {(static_cast<u32>(x) << 16) | 0x8000, (static_cast<u32>(y) << 16) | 0x8000};
    path->hRoom = Room(room);
    u->hPath = path.get();
    EXPECT_EQ(UnitAddToRoom(u, Room(room)), 1);
    // Moving the pointer into the vector does not move the path itself, so the address stored in
    // hPath stays valid as the vector grows.
    m_paths.push_back(std::move(path));
    m_units.push_back(u);
    return u;
  }
  // Ids of the filler's message behind the head's first used bytes.
  std::vector<u32> FillerIds(u32 at) const {
    const ClientMessageBlock* b = ClientQueueGetHead(m_client);
    std::vector<u32> ids;
    if (b->nUsed <= at) return ids;
    const u8* m = b->abData + at;
    EXPECT_EQ(m[0], 0x16);
    // Four bytes of header (id, 16-bit length, count), nine bytes per player and nine closing zero
    // bytes make 13 + 9n; four players take 49 bytes.
    EXPECT_EQ(KLoad16(m + 1), 13u + 9u * m[3]);
    EXPECT_EQ(ServerSize(m, b->nUsed - at), 13u + 9u * m[3]);
    EXPECT_EQ(b->nUsed - at, 13u + 9u * m[3]);
    for (u32 i = 0; i < m[3]; ++i) ids.push_back(KLoad32(m + 4 + 9 * i + 1));
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(m[4 + 9 * m[3] + i], 0);
    return ids;
  }

  vqworld::Grid* m_grid = nullptr;
  std::vector<std::unique_ptr<UnitPath>> m_paths;
  std::vector<Unit*> m_units;
  Unit* m_own = nullptr;
};

// The limit of 499 is the block's 512 bytes less the 13 that a filler needs besides its entries.
// At 481 used bytes 18 are left for two entries, at 491 only 8 and thus for none. The order is by
// distance: 0, 2, 3, 30; the monster and the player in the far room are left out.
TEST_F(NearPlayers, TheHeadBlocksFreeTailTakesTheNearestInOrder) {
  const struct Case {
    u32 headUsed;
    std::vector<u32> ids;
  } cases[] = {
      {1, {1, 3, 2, 6}},
      {490, {1}},  // (499 - 490) / 9 = 1: the own player is the nearest
      {481, {1, 3}},
      {491, {}},
      {499, {}},
      {512, {}},  // past 499: no filler, no halt
  };
  for (const Case& k : cases) {
    ClientQueueFreeAll(m_client);
    Append(k.headUsed);
    // A full-size message cannot join the head, so it opens a second block, and the free tail of
    // the head stays as the case set it.
    Append(SCMD_BLOCK_BYTES);  // a second block: the filler writes into the head only
    SrvAppendPlayerPositions(m_client);
    EXPECT_EQ(FillerIds(k.headUsed), k.ids) << k.headUsed;
    EXPECT_EQ(Used().size(), 2u);
  }
  const u8* e = m_client->aNearPlayers;
  // The client's list has the same nine-byte entries as the message: the type, the id at 1, and x
  // and y as 16-bit values at 5 and 7.
  EXPECT_EQ(e[0], UNIT_PLAYER);
  EXPECT_EQ(KLoad32(e + 1), 1u);
  EXPECT_EQ(KLoad16(e + 5), 238);
  EXPECT_EQ(KLoad16(e + 7), 210);
}

TEST_F(NearPlayers, NoQueueNoFillerAndMissingRoomsHalt) {
  // With nothing queued there is no head block to fill, and the list of near players is not built
  // either.
  SrvAppendPlayerPositions(m_client);
  EXPECT_EQ(ClientQueueGetHead(m_client), nullptr);
  EXPECT_EQ(m_client->nNearPlayers, 0u);
  Append(10);
  // The archives' reader thread does not live on in a forked child: the
  // halting child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();  // the halt leaves nothing open behind
        m_client->pViewRoom = nullptr;
        SrvAppendPlayerPositions(m_client);
      },
      testing::ExitedWithCode(255), "");
  // The child process has its own memory, so the cleared room count, like the cleared view room
  // above, does not reach the rest of the test.
  EXPECT_EXIT(
      {
        vqworld::GridCloseArchives();  // the halt leaves nothing open behind
        Room(0)->nAdjacentRooms = 0;
        SrvAppendPlayerPositions(m_client);
      },
      testing::ExitedWithCode(255), "");
  // Without a player unit the previous list stays and is sent again.
  SrvAppendPlayerPositions(m_client);
  ClientSetPlayerUnit(m_client, nullptr);
  ClientQueueFreeAll(m_client);
  Append(10);
  SrvAppendPlayerPositions(m_client);
  EXPECT_EQ(FillerIds(10), (std::vector<u32>{1, 3, 2, 6}));
}

}  // namespace
