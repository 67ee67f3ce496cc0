// The server frame: the message pump, the frame schedule, one game's frame,
// the flush with its drop rule and the closing of empty games.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"
#include "Tessel/KBytes.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/Server.h"

namespace {

// Adds two things to the server fixture: a way to place a game at a chosen frame, and a teardown
// that takes out the pump handlers a test has set. Frame-dependent rules can then be tested at
// their limits without running thousands of frames.
class SrvFrame : public srvtest::ServerFixture {
 protected:
  void TearDown() override {
    // Runs even when a failed ASSERT has left the test early. gReceived may then still point at a
    // vector of the ended test, so the recorders must go before anything else can pump a message.
    SrvSetPumpHandlers(nullptr);
    srvtest::ServerFixture::TearDown();
  }
  // Writes the counter under the game lock, as the server's own code expects. A failed lock ends
  // only this helper, not the test that called it.
  void SetFrame(u32 handle, i32 frame) {
    KGAMEDATA* g = SrvLockGame(handle);
    ASSERT_NE(g, nullptr);
    g->nFrame = frame;
    SrvUnlockGame(g);
  }
};

struct Received {
  char list;
  u32 clientId;
  std::vector<u8> bytes;
};
// The pump handlers are plain functions and carry no state of their own, so the running test lends
// them its vector here.
std::vector<Received>* gReceived = nullptr;
// The tag is a template argument, so each instance is a separate function that fits a handler slot
// and still tells which of the three lists its message came from.
template <char List>
void Record(u32 clientId, const u8* m, u32 length) {
  // Copies the bytes with the length the pump reported, so the test can compare them after the
  // pump has returned. A message cut short but passed on with its old length shows up as a
  // difference.
  gReceived->push_back({List, clientId, std::vector<u8>(m, m + length)});
}
const SrvPumpHandlers kRecorders = {Record<'c'>, Record<'g'>, Record<'x'>};

// A chat message of the given total size: two strings and a counted tail.
std::vector<u8> Chat(u32 total) {
  // Six bytes are fixed: three at the head, two string ends and the tail count. The tail takes up
  // to 127 bytes and the strings share the rest: 516 gives a tail of 127 and strings of 191 and
  // 192, while 40 gives a tail of 34 and two empty strings. A total below 6 would wrap the
  // unsigned subtraction.
  const u32 tail = total >= 6 + 127 ? 127 : total - 6;
  const u32 strings = total - 6 - tail;
  const u32 l1 = strings / 2, l2 = strings - l1;
  std::vector<u8> m;
  m.push_back(0x15);
  m.push_back(1);
  m.push_back(0);
  for (u32 i = 0; i < l1; ++i) m.push_back(static_cast<u8>('a' + i % 26));
  m.push_back(0);
  for (u32 i = 0; i < l2; ++i) m.push_back(static_cast<u8>('A' + i % 26));
  m.push_back(0);
  m.push_back(static_cast<u8>(tail));
  for (u32 i = 0; i < tail; ++i) m.push_back(static_cast<u8>(i * 7));
  return m;
}

TEST_F(SrvFrame, PumpHandsEveryMessageWholeConnectionListFirst) {
  std::vector<Received> got;
  gReceived = &got;
  SrvSetPumpHandlers(&kRecorders);
  const u32 conn = Connect();
  // Near and at the transport's longest message: a shorter pump buffer cut
  // these and passed them on with their true length.
  const std::vector<std::vector<u8>> chats = {Chat(516), Chat(509), Chat(508), Chat(40)};
  // The chats go in before the connection message, so finding that one first in the results proves
  // the order comes from the lists and not from arrival. Within the game list the order of arrival
  // is kept.
  for (const auto& m : chats) ASSERT_TRUE(NetServerInjectMessage(m.data(), static_cast<u32>(m.size()), conn));
  const std::vector<u8> connection = {0x6C, 2, 0, 0, 0, 0, 9, 8, 7};
  ASSERT_TRUE(NetServerInjectMessage(connection.data(), static_cast<u32>(connection.size()), conn));
  SrvPumpNetMessages();
  ASSERT_EQ(got.size(), chats.size() + 1);
  EXPECT_EQ(got[0].list, 'c');
  EXPECT_EQ(got[0].bytes, connection);
  for (std::size_t i = 0; i < chats.size(); ++i) {
    EXPECT_EQ(got[i + 1].list, 'g');
    EXPECT_EQ(got[i + 1].clientId, conn);
    EXPECT_EQ(got[i + 1].bytes, chats[i]) << "chat of " << chats[i].size() << " bytes";
  }
  got.clear();
  // A second pump with nothing new must call no handler, which shows that the first one took the
  // messages off their lists.
  SrvPumpNetMessages();
  EXPECT_TRUE(got.empty());
  gReceived = nullptr;
}

TEST_F(SrvFrame, ScheduleRunsOneFrameAndCarriesAtMostOnePeriodOfDebt) {
  // One call of the frame pass: how far the clock moves before it, and whether that call must run
  // a frame. The advances add up within a case.
  struct Step {
    u32 advance;
    bool ran;
  };
  const struct Case {
    const char* what;
    u32 start;
    std::vector<Step> steps;
  } cases[] = {
      {"20 ms late: the next frame 20 ms after the call", srvtest::kStartMs, {{0, false}, {60, true}, {19, false}, {1, true}}},
      {"100 ms late: the debt capped at one period, the next frame at once",
       srvtest::kStartMs,
       {{0, false}, {140, true}, {0, true}, {0, false}, {39, false}, {1, true}}},
      {"on time", srvtest::kStartMs, {{0, false}, {39, false}, {1, true}, {40, true}, {40, true}}},
      // The 31-bit clock wraps: frames go on across it.
      {"across the 31-bit wrap", 0xFFFFFFC0u, {{0, false}, {40, true}, {40, true}, {40, true}, {39, false}, {1, true}}},
      {"across the 31-bit wrap from below", 0x7FFFFFE0u, {{0, false}, {40, true}, {40, true}, {20, false}, {20, true}}},
  };
  const u32 h = Create("sched");
  ASSERT_NE(h, 0u);
  for (const Case& k : cases) {
    // All cases share one game, so clock, schedule and frame counter are set back together. The
    // schedule is reset after the clock moves, or it would hold a due time from the case before.
    SrvTestClockStart(k.start);
    SrvResetFrameSchedule();
    SetFrame(h, 0);
    i32 frames = 0;
    for (std::size_t i = 0; i < k.steps.size(); ++i) {
      SrvTestClockAdvance(k.steps[i].advance);
      const u64 r = SrvUpdateAllGames(1);
      if (k.steps[i].ran) ++frames;
      EXPECT_EQ(r != 0, k.steps[i].ran) << k.what << ", step " << i;
      // Comparing the counter as well as the return value shows that a pass runs one frame and no
      // more, however late it is.
      EXPECT_EQ(FrameOf(h), frames) << k.what << ", step " << i;
    }
  }
}

TEST_F(SrvFrame, WithoutGamesNothingRunsButTheScheduleMovesOn) {
  EXPECT_EQ(SrvUpdateAllGames(1), 0u);
  Advance(40);
  // This pass is on time but has no game to run, so it returns 0 and still moves the due time on
  // by one period.
  EXPECT_EQ(SrvUpdateAllGames(1), 0u);
  const u32 h = Create("late");
  // The frame that was due has been taken by the empty pass.
  EXPECT_EQ(SrvUpdateAllGames(1), 0u);
  EXPECT_EQ(FrameOf(h), 0);
  Advance(40);
  EXPECT_NE(SrvUpdateAllGames(1), 0u);
  EXPECT_EQ(FrameOf(h), 1);
}

TEST_F(SrvFrame, EmptyGamesCloseByTheirFrameOrAfterFiveMinutes) {
  // Frames 1501 to 7499 close at once, with both 1500 and 7500 outside. At 40 ms a frame these are
  // one minute and five minutes of play. Outside that range the empty game gets the full waiting
  // time.
  const struct Case {
    i32 frame;
    bool closedAtOnce;
  } cases[] = {{1000, false}, {1500, false}, {1501, true}, {2000, true}, {7499, true}, {7500, false}, {8000, false}};
  for (const Case& k : cases) {
    const std::string name = "e" + std::to_string(k.frame);
    const u32 h = Create(name.c_str());
    ASSERT_NE(h, 0u);
    SetFrame(h, k.frame);
    // Forced, so the flush period cannot skip the pass. For a game that is kept, this call is also
    // the first to see it empty, and the waiting time checked below runs from here.
    SrvFlushAndCloseGames(1, 0);
    EXPECT_EQ(FrameOf(h) < 0, k.closedAtOnce) << "frame " << k.frame;
    if (k.closedAtOnce) continue;
    Advance(SRV_EMPTY_GAME_MS);
    SrvFlushAndCloseGames(1, 0);
    EXPECT_EQ(FrameOf(h), k.frame) << "frame " << k.frame << " kept for 300000 ms";
    // The limit itself still counts as kept: after exactly 300000 ms the game stands, and one more
    // millisecond closes it.
    Advance(1);
    SrvFlushAndCloseGames(1, 0);
    EXPECT_LT(FrameOf(h), 0) << "frame " << k.frame << " closed after 300000 ms";
  }
  // A client joining restarts the count.
  const u32 h = Create("rejoin");
  const u32 conn = Connect();
  SrvFlushAndCloseGames(1, 0);
  Advance(200000);
  KGAMEDATA* g = SrvLockGame(h);
  ASSERT_NE(g, nullptr);
  const u16 id = g->wGameId;
  SrvUnlockGame(g);
  ASSERT_NE(Join(id, conn, "c"), nullptr);
  // The pass has to see the game while the client is in it. The two waits make 400000 ms, over the
  // limit, so the game survives only if the time before the join no longer counts.
  SrvFlushAndCloseGames(1, 0);
  g = SrvLockGame(h);
  ASSERT_NE(g, nullptr);
  ClientUnlinkAndFree(g, g->pClientList);
  SrvUnlockGame(g);
  Advance(200000);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_EQ(FrameOf(h), 0) << "emptied 200000 ms ago, not 400000";
}

TEST_F(SrvFrame, FlushRunsEvery40MsUnlessForced) {
  Create("f");
  EXPECT_NE(SrvFlushAndCloseGames(0, 0), 0u);
  Advance(39);
  EXPECT_EQ(SrvFlushAndCloseGames(0, 0), 0u);
  EXPECT_NE(SrvFlushAndCloseGames(1, 0), 0u);
  EXPECT_NE(SrvFlushAndCloseGames(0, 1), 0u);
  // Now 40 ms after the first flush. It runs although two forced flushes came 1 ms ago, so a
  // forced flush does not put off the regular one.
  Advance(1);
  EXPECT_NE(SrvFlushAndCloseGames(0, 0), 0u);
  CloseAll();
  Advance(40);
  // The period is over, so the zero here comes from having no game to handle: the return value
  // tells whether a game was locked, not whether the flush was due.
  EXPECT_EQ(SrvFlushAndCloseGames(0, 0), 0u) << "no game locked";
}

TEST_F(SrvFrame, ThreeFailedSendsInARowDropTheClient) {
  const u32 h = Create("d");
  const u32 live = Connect();
  ClientRecord* ok = Join(1, live, "live");
  const u32 dead = Connect();
  ClientRecord* gone = Join(1, dead, "dead");
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(gone, nullptr);
  // Closes the connection underneath the client record, which stays in the game, so that sends to
  // this client fail.
  NetServerCloseClient(dead);
  KGAMEDATA* g = SrvLockGame(h);
  const u8 pong[1] = {0x8F};
  // A send that goes through clears the count of failures before it.
  ok->nFailedSends = 2;
  SCmdSendPong(ok);
  SrvSendClientBlocks(ok, g, 0);
  EXPECT_EQ(ok->nFailedSends, 0u);
  EXPECT_EQ(ClientQueueGetHead(ok), nullptr);
  for (u32 attempt = 1; attempt <= 2; ++attempt) {
    // The failed block is kept and goes on taking bytes: it holds 1 byte after the first attempt
    // and 2 after the second, so nothing is lost while the connection may recover.
    SCmdAppendToClient(gone, pong, 1);
    SrvSendClientBlocks(gone, g, 0);
    ASSERT_EQ(ClientFindById(g, dead), gone) << attempt;
    EXPECT_EQ(gone->nFailedSends, attempt);
    // The block stays first in the queue.
    ASSERT_NE(ClientQueueGetHead(gone), nullptr);
    EXPECT_EQ(ClientQueueGetHead(gone)->nUsed, attempt == 1 ? 1u : 2u);
  }
  // The third failure frees the record even though nothing was appended this time, as the old
  // block is still queued. The pointer must not be used after this call, so the check goes by
  // client id.
  SrvSendClientBlocks(gone, g, 0);
  EXPECT_EQ(ClientFindById(g, dead), nullptr);
  EXPECT_EQ(g->nClients, 1u);
  SrvUnlockGame(g);
  // The framing starts (0xAF 0x01), then the one block.
  EXPECT_EQ(Sent(live), (std::vector<std::string>{"af01", "8f" + std::string(2 * (SCMD_PONG_SIZE - 1), '0')}));
}

TEST_F(SrvFrame, HostedGamesSendAtMostThreeBlocksAFlush) {
  struct Case {
    u8 type;
    u32 perFlush;
  } cases[] = {{0, 5}, {1, 3}, {2, 3}, {3, 5}};
  // Types 1 and 2 stop after three blocks, which leaves two of the five queued. The other types
  // send the whole queue in one call.
  for (const Case& k : cases) {
    const std::string name = "t" + std::to_string(k.type);
    const u32 h = SrvCreateGameRecord(name.c_str(), k.type, 0, 0);
    KGAMEDATA* g = SrvLockGame(h);
    const u32 conn = Connect();
    ClientRecord* c = ClientCreate(g, conn, 0, name.c_str(), "a");
    std::vector<u8> m(512, 0x8F);
    // Each round appends 1 + 511 = 512 bytes, which the count below takes as one full block, so
    // five rounds queue five blocks.
    for (int i = 0; i < 5; ++i) SCmdAppendToClient(c, m.data(), 1), SCmdAppendToClient(c, m.data(), 511);
    SrvSendClientBlocks(c, g, 0);
    u32 left = 0;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext) ++left;
    EXPECT_EQ(5 - left, k.perFlush) << "game type " << int(k.type);
    SrvUnlockGame(g);
    SrvCloseGame(h);
  }
}

TEST_F(SrvFrame, SaveImageGoesBackInChunksEverySixthCall) {
  const u32 h = SrvCreateGameRecord("hosted", 1, 0, 0);
  KGAMEDATA* g = SrvLockGame(h);
  const u32 conn = Connect();
  ClientRecord* c = ClientCreate(g, conn, 0, "owner", "a");
  std::vector<u8> image(600);
  // The values repeat after 256, so a chunk that is lost, doubled or out of place changes the
  // bytes put together below.
  for (u32 i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i);
  ClientSetSaveImage(c, image.data(), static_cast<u32>(image.size()));
  ClientMarkSavePending(c);
  std::vector<u8> back;
  u32 calls = 0, chunks = 0;
  // The limit on calls keeps the test from hanging if the pending mark is never cleared. It clears
  // with the last chunk.
  while (ClientIsSavePending(c) && calls < 100) {
    SrvSendClientBlocks(c, g, 1);
    ++calls;
    for (const std::string& line : Sent(conn)) {
      if (line == "af01") continue;
      ASSERT_GE(line.size(), 14u);
      // The lines are hex text, two digits a byte. A chunk has a 7-byte head: id, data length, a
      // mark set on the first chunk, and the size of the whole image, low byte first, where 58 02
      // 00 00 is 0x258 = 600. The data starts at digit 14.
      const u32 n = std::stoul(line.substr(2, 2), nullptr, 16);
      EXPECT_EQ(line.substr(0, 2), "b3");
      EXPECT_EQ(line.substr(4, 2), chunks == 0 ? "01" : "00");
      EXPECT_EQ(line.substr(6, 8), "58020000");
      ASSERT_EQ(line.size(), 14u + 2 * n);
      for (u32 i = 0; i < n; ++i) back.push_back(static_cast<u8>(std::stoul(line.substr(14 + 2 * i, 2), nullptr, 16)));
      ++chunks;
    }
  }
  EXPECT_EQ(back, image);
  EXPECT_EQ(chunks, 3u);
  EXPECT_EQ(calls, 6u + 6u + 6u) << "one chunk per six calls, the first after five waits";
  // The image is given up once its last byte has gone out, so a later call has nothing to send
  // again.
  EXPECT_EQ(ClientGetSaveImage(c), nullptr);
  SrvUnlockGame(g);
}

// A game whose act 0 is a row of grid rooms built for the frame.
class SrvFrameRooms : public SrvFrame {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(false); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    SrvFrame::SetUp();
    vqworld::GridSpec spec;
    spec.width = 3;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
    m_handle = Create("rooms");
    m_conn = Connect();
    m_client = Join(1, m_conn, "c");
    ASSERT_NE(m_client, nullptr);
    // The lock is held from here to TearDown, so the tests can call the frame and read rooms and
    // clients directly.
    m_game = SrvLockGame(m_handle);
    m_game->apActs[0] = m_grid->act;
  }
  void TearDown() override {
    m_game->apActs[0] = nullptr;  // the grid frees its act
    SrvUnlockGame(m_game);
    CloseAll();
    // The rooms go last, after the game that used them has been closed.
    vqworld::GridFree(m_grid);
    SrvFrame::TearDown();
  }
  GameRoom* Room(int x) const { return vqworld::GridRoom(m_grid, x, 0); }
  // A player standing in room x; the client's view update needs it there.
  Unit* PlayerInRoom(int x) {
    const RoomCoords& c = Room(x)->tRoomCoords;
    return SUnitCreate(m_game, UNIT_PLAYER, 0, c.nGameX + c.nSizeGameX / 2, c.nGameY + c.nSizeGameY / 2, Room(x),
                       SUNIT_CREATE_PLACE, 0, 0);
  }
  vqworld::Grid* m_grid = nullptr;
  u32 m_handle = 0, m_conn = 0;
  ClientRecord* m_client = nullptr;
  KGAMEDATA* m_game = nullptr;
};

// What a started client was sent: 0x04, then its own player's information
// (0x5B), then the game's 40-byte event that it joined (0x5A kind 2 with its
// character name) and nothing else; the bytes, or 0 when that is not what it
// holds.
u32 StartSent(ClientRecord* client, const Unit* player) {
  constexpr u32 kEvent = 40;
  const ClientMessageBlock* b = ClientQueueGetHead(client);
  // Exactly one block is accepted, as the offsets below count from its start. The size is checked
  // before the information is read.
  if (!b || b->pNext || b->nUsed < 1 + NetMsgPlayerInfo::kBaseSize || b->abData[0] != SCMD_STARTACT) return 0;
  const u8* info = b->abData + 1;
  if (info[0] != NetMsgPlayerInfo::kId || KLoad32(info + NetMsgPlayerInfo::kPlayerId) != player->dwUnitId) return 0;
  // The player information carries its own length, so the event's place is worked out: one byte
  // for 0x04 plus that length. The event must then end exactly where the used bytes end, which
  // rules out anything after it.
  const u32 joined = 1u + KLoad16(info + NetMsgPlayerInfo::kLength);
  if (joined + kEvent != b->nUsed) return 0;
  const u8* event = b->abData + joined;
  if (event[0] != 0x5A || event[1] != 2 || std::string(reinterpret_cast<const char*>(event + 8)) != client->szName)
    return 0;
  return b->nUsed;
}

TEST_F(SrvFrameRooms, NewRoomsAreActivatedOnceAndAPlacedClientStartsWhenItsRoomIsReady) {
  for (int x = 0; x < 3; ++x) Room(x)->dwRoomFlags &= ~(ROOM_FLAG_POPULATED | ROOM_FLAG_ACTIVE);
  // The frame looks for rooms to activate when this mark is set, and clears it afterwards.
  m_grid->act->bRoomsAdded = 1;
  Unit* player = PlayerInRoom(1);
  ASSERT_NE(player, nullptr);
  ClientSetState(m_client, CLIENT_STATE_PLACED);
  // No player yet: no start.
  SrvGameFrame(m_game);
  EXPECT_EQ(ClientGetState(m_client), CLIENT_STATE_PLACED);
  EXPECT_EQ(ClientQueueGetHead(m_client), nullptr);
  for (int x = 0; x < 3; ++x) {
    EXPECT_TRUE(Room(x)->dwRoomFlags & ROOM_FLAG_POPULATED) << x;
    EXPECT_EQ(RoomGetStatus(Room(x)), 1u) << x;
  }
  EXPECT_EQ(m_grid->act->bRoomsAdded, 0u);
  // A room let go keeps its population and gets its status back.
  RoomSetStatus(Room(1), 0);
  m_grid->act->bRoomsAdded = 1;
  ClientSetPlayerUnit(m_client, player);
  m_client->pViewRoom = Room(1);
  // One frame does both: the room becomes active again and the client waiting in it starts.
  SrvGameFrame(m_game);
  EXPECT_EQ(RoomGetStatus(Room(1)), 1u);
  EXPECT_EQ(ClientGetState(m_client), CLIENT_STATE_PLAYING);
  const u32 sent = StartSent(m_client, player);
  EXPECT_NE(sent, 0u);
  SrvGameFrame(m_game);
  // The frame itself does not send the queue, so a second start would show up here as more bytes.
  EXPECT_EQ(StartSent(m_client, player), sent) << "0x04 is sent once";
  EXPECT_EQ(m_game->nFrame, 3);
}

TEST_F(SrvFrameRooms, APlacedClientWaitsForItsRoomsAndAChangingOneGoesBackToPlay) {
  Unit* player = PlayerInRoom(1);
  ClientSetPlayerUnit(m_client, player);
  const struct Case {
    u32 state;
    bool ready;
    bool player;
    u32 after;
    u32 sent;  // 0 nothing, 1 0x04 alone, 2 0x04 and the own information (a join)
  } cases[] = {
      {CLIENT_STATE_PLACED, false, true, CLIENT_STATE_PLACED, 0},
      {CLIENT_STATE_PLACED, true, false, CLIENT_STATE_PLACED, 0},
      {CLIENT_STATE_PLACED, true, true, CLIENT_STATE_PLAYING, 2},
      {CLIENT_STATE_CHANGING_ACT, false, true, CLIENT_STATE_CHANGING_ACT, 0},
      {CLIENT_STATE_CHANGING_ACT, true, true, CLIENT_STATE_PLAYING, 1},
      {CLIENT_STATE_PLAYING, true, true, CLIENT_STATE_PLAYING, 0},
      {CLIENT_STATE_ACT_PREPARED, true, true, CLIENT_STATE_ACT_PREPARED, 0},
  };
  for (const Case& k : cases) {
    // Empties the queue so that the bytes counted below come from this case alone.
    ClientQueueFreeAll(m_client);
    for (int x = 0; x < 3; ++x) {
      if (k.ready) Room(x)->dwRoomFlags |= ROOM_FLAG_POPULATED;
      else Room(x)->dwRoomFlags &= ~ROOM_FLAG_POPULATED;
    }
    // With the mark set, the frame would populate the rooms itself and the cases that are not
    // ready would become ready before the client is looked at.
    m_grid->act->bRoomsAdded = 0;
    m_client->pViewRoom = Room(1);
    ClientSetPlayerUnit(m_client, k.player ? player : nullptr);
    ClientSetState(m_client, k.state);
    SrvGameFrame(m_game);
    EXPECT_EQ(ClientGetState(m_client), k.after) << k.state << " ready " << k.ready << " player " << k.player;
    const ClientMessageBlock* b = ClientQueueGetHead(m_client);
    if (k.sent == 2) {
      EXPECT_NE(StartSent(m_client, player), 0u) << k.state;
    } else {
      // An act change queues the single byte 0x04, so the expected value 1 is also the number of
      // bytes used. An empty queue counts as 0.
      EXPECT_EQ(b ? b->nUsed : 0u, k.sent) << k.state << " ready " << k.ready << " player " << k.player;
      if (k.sent) {
        EXPECT_EQ(b->abData[0], SCMD_STARTACT) << k.state;
      }
    }
  }
}

}  // namespace
