// Start-up settings, the end of all games, control messages, the silent log
// and what an outside host is told and may ask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "ServerFixture.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Task.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "net/SRC/Server.h"

namespace {

// Runs the server's start, stop, control message, log and settings calls against a harness network
// and checks the bytes each connection was sent and the state left behind. Tests make games and
// clients through the fixture, call one server function, then read the connection's messages,
// either as hex lines or as raw bytes. The outside host and the log sink are settings that outlive
// a call, so the teardown takes both away again. Host and log callbacks carry no context pointer;
// they append to file-level vectors, which each test using them clears first.
class SrvStart : public srvtest::ServerFixture {
 protected:
  void TearDown() override {
    // Both hooks go before the base teardown runs, because a host set by a test is a local of a
    // test body that has already returned.
    SrvSetOutsideHost(nullptr);
    SrvSetLogSink(nullptr);
    srvtest::ServerFixture::TearDown();
  }
  // Takes the bytes out of the harness, so a second call returns just what was sent since the
  // first; tests also call it to throw away the connect's message.
  std::vector<u8> Raw(u32 conn) {
    std::vector<u8> bytes;
    QSHarnessTakeSent(NetServerGet(), conn, &bytes);
    return bytes;
  }
  // Reads the id under the game's lock and returns 0 for a handle that does not lock.
  u16 IdOf(u32 handle) {
    KGAMEDATA* g = SrvLockGame(handle);
    const u16 id = g ? g->wGameId : 0;
    if (g) SrvUnlockGame(g);
    return id;
  }
};

TEST_F(SrvStart, ShutdownTellsSavesAndRemovesEveryClientAndClosesEveryGame) {
  // The second argument separates the two kinds of game: clients of the 0 game are told just b0
  // and 06, while the client of the 1 game also gets its save image back.
  const u32 local = SrvCreateGameRecord("local", 0, 0, 0);
  const u32 hosted = SrvCreateGameRecord("hosted", 1, 0, 0);
  const u32 a = Connect(), b = Connect(), c = Connect();
  ASSERT_NE(Join(IdOf(local), a, "a"), nullptr);
  ASSERT_NE(Join(IdOf(local), b, "b"), nullptr);
  ClientRecord* owner = Join(IdOf(hosted), c, "c");
  ASSERT_NE(owner, nullptr);
  // A hosted game's pending image goes back whole before the end.
  std::vector<u8> image(300);
  // Bytes step by 3 and wrap at 256, so byte 100 is 300 - 256 = 44. Neighbours always differ, and
  // a lost, shifted or swapped chunk cannot compare equal.
  for (u32 i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 3);
  {
    KGAMEDATA* g = SrvLockGame(hosted);
    ClientSetSaveImage(owner, image.data(), static_cast<u32>(image.size()));
    ClientMarkSavePending(owner);
    SrvUnlockGame(g);
  }
  // A slot whose handle no longer resolves (its game closed meanwhile) is
  // passed over.
  const u16 stale = SrvAllocGameId();
  // Gives a fresh id slot a handle that no game was created under, so the shutdown meets an
  // occupied slot it cannot lock.
  SrvRegisterGameHandle(0x7FFF0001u, stale);
  SrvShutdownAllGames();
  EXPECT_EQ(SrvLockGame(local), nullptr);
  EXPECT_EQ(SrvLockGame(hosted), nullptr);
  for (u32 conn : {a, b}) {
    const std::vector<std::string> lines = Sent(conn);
    ASSERT_EQ(lines.size(), 3u) << conn;
    EXPECT_EQ(lines[0], "af01");  // from the connect
    EXPECT_EQ(lines[1], "b0");
    EXPECT_EQ(lines[2], "06");
    // A non-zero result is the failure return, so it shows that the client's record no longer
    // exists.
    EXPECT_NE(ClientGetNameById(conn, nullptr), 0u) << "record gone";
  }
  const std::vector<std::string> lines = Sent(c);
  // Five messages: the connect's own, b0, two save chunks and the closing 06.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "b0");
  // Seven header bytes: b3, the chunk length ff = 255, a byte that is 1 on the first chunk and 0
  // on the next, then the whole size 2c010000, which is 300 in little-endian order. The second
  // chunk's 2d is 45, and 255 + 45 = 300.
  EXPECT_EQ(lines[2].substr(0, 14), "b3ff012c010000");
  EXPECT_EQ(lines[3].substr(0, 14), "b32d002c010000");
  EXPECT_EQ(lines[4], "06");
  std::vector<u8> back;
  // The payload starts after the header's 7 bytes, which is hex character 14, and each further
  // pair of characters is one byte.
  for (const std::string* l : {&lines[2], &lines[3]})
    for (std::size_t i = 14; i + 1 < l->size(); i += 2) back.push_back(static_cast<u8>(std::stoul(l->substr(i, 2), nullptr, 16)));
  EXPECT_EQ(back, image);
  // The shutdown passed this slot over, so the test frees the id itself.
  SrvReleaseGameIdsOfHandle(0x7FFF0001u);
}

TEST_F(SrvStart, ControlMessagesAreIgnoredWithoutAHostAndAnsweredWithOne) {
  const u32 conn = Connect();
  Raw(conn);  // the connect's own message
  // The same rows run twice, first with no host and then with one. The closing subcode has to stay
  // last, since the connection is gone after it.
  const struct Case {
    u8 subcode;
    u32 replyBytes;  // with the host
    // A running count over the whole table, not a count per row: the one connection is counted
    // once however many messages it sends, and 251 brings the count back to 0.
    i32 countAfter;
    bool closes;
  } cases[] = {
      {250, 2 + SRV_ADDRESS_TEXT, 1, false},
      {252, 2 + SRV_ADDRESS_TEXT, 1, false},
      {1, SRV_STATS_REPLY_1, 1, false},
      {253, SRV_STATS_REPLY_253, 1, false},
      {7, 0, 1, false},
      // The harness drops what a closed connection had not taken yet.
      {251, 0, 0, true},
  };
  for (const Case& k : cases) {
    const u8 m[16] = {0xFF, k.subcode};
    SrvProcessControlMessage(conn, m, sizeof(m));
    EXPECT_TRUE(Raw(conn).empty()) << "no host: subcode " << int(k.subcode);
  }
  // Messages handled without a host do not make the connection a control connection.
  EXPECT_EQ(SrvGetControlConnectionCount(), 0);
  SrvSetOutsideHost(SrvGetDoNothingHost());
  for (const Case& k : cases) {
    const u8 m[16] = {0xFF, k.subcode};
    SrvProcessControlMessage(conn, m, sizeof(m));
    const std::vector<u8> reply = Raw(conn);
    ASSERT_EQ(reply.size(), k.replyBytes) << "subcode " << int(k.subcode);
    if (!reply.empty()) {
      EXPECT_EQ(reply[0], 0xFF);
      EXPECT_EQ(reply[1], k.subcode);
    }
    // The address is text in a field of fixed width behind the two header bytes. The string is
    // built up to the first zero, so padding in the field does not matter.
    if (k.replyBytes == 2 + SRV_ADDRESS_TEXT)
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 2)), "127.0.0.2") << int(k.subcode);
    EXPECT_EQ(SrvGetControlConnectionCount(), k.countAfter) << "subcode " << int(k.subcode);
    EXPECT_EQ(PeerOpen(conn), !k.closes) << "subcode " << int(k.subcode);
  }
  // Without the gate slot the statistics are not asked for.
  OutsideHostInterface gateless = *SrvGetDoNothingHost();
  // Changes a copy, so the shared do-nothing host keeps its gate slot for other tests.
  gateless.pfnControlGate = nullptr;
  SrvSetOutsideHost(&gateless);
  // Subcode 251 closed the first connection, so this case needs a new one.
  const u32 other = Connect();
  Raw(other);
  const u8 m[16] = {0xFF, 1};
  SrvProcessControlMessage(other, m, sizeof(m));
  EXPECT_TRUE(Raw(other).empty());
}

struct Closed {
  u16 id;
  u32 product, counter, seconds;
};
std::vector<Closed> gClosed;
void OnClosed(u16 id, u32 product, u32 counter, u32 seconds) { gClosed.push_back({id, product, counter, seconds}); }

TEST_F(SrvStart, AHostIsToldOfEveryClosedGame) {
  gClosed.clear();
  OutsideHostInterface host = *SrvGetDoNothingHost();
  host.pfnGameClosed = OnClosed;
  const u32 classic = Create("classic");
  const u32 expansion = Create("expansion", GAME_FLAG_EXPANSION);
  KGAMEDATA* g = SrvLockGame(expansion);
  // 25 * 61 + 3 = 1528 frames. At 25 frames a second that is 61 whole seconds, and the 3 frames
  // left over are dropped from the report.
  g->nFrame = 25 * 61 + 3;
  g->nUnitIdCounter[0] = 7;
  // Read before the close, because the handle no longer locks afterwards.
  const u16 id = g->wGameId;
  SrvUnlockGame(g);
  // Closed while no host is set, so the single entry expected below must come from the second
  // game.
  SrvCloseGame(classic);  // no host yet
  SrvSetOutsideHost(&host);
  SrvCloseGame(expansion);
  ASSERT_EQ(gClosed.size(), 1u);
  EXPECT_EQ(gClosed[0].id, id);
  u8 code[4];
  // The product is a four-character code; copying its bytes lets it be compared as text in memory
  // order.
  std::memcpy(code, &gClosed[0].product, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(code), 4), "VqEX");
  EXPECT_EQ(gClosed[0].counter, 7u);
  EXPECT_EQ(gClosed[0].seconds, 61u);
}

std::vector<std::string> gLines;
void OnLog(u32 level, const char* line) { gLines.push_back(std::to_string(level) + " " + line); }

TEST_F(SrvStart, TheServerLogIsSilentUnlessASinkListens) {
  gLines.clear();
  SrvLog(6, "[JOIN 6] %d clientid, sUpdateClients: SCMD_STARTACT - Player(%s)", 5, "x");
  EXPECT_TRUE(gLines.empty());
  SrvSetLogSink(OnLog);
  // Level 9 with a text that says 6 shows that the sink gets the argument, not something read from
  // the line.
  SrvLog(9, "[JOIN 6] %d clientid, sUpdateClients: SCMD_STARTACT - Player(%s)", 5, "x");
  EXPECT_EQ(gLines, (std::vector<std::string>{"9 [JOIN 6] 5 clientid, sUpdateClients: SCMD_STARTACT - Player(x)"}));
  // A line longer than the buffer is cut, never overrun.
  const std::string longText(2000, 'z');
  SrvLog(6, "%s", longText.c_str());
  ASSERT_EQ(gLines.size(), 2u);
  // Two characters are the "6 " that OnLog puts in front; 511 characters of text are what a
  // 512-byte buffer holds beside its terminating zero.
  EXPECT_EQ(gLines[1].size(), 2u + 511u);
}

TEST_F(SrvStart, GamesAreCountedByClientsAndSummarised) {
  const u32 clients[] = {0, 1, 2, 3, 3, 0};
  std::vector<u32> handles;
  for (u32 i = 0; i < 6; ++i) {
    const std::string name = "g" + std::to_string(i);
    const u32 h = Create(name.c_str(), 0x3000, static_cast<u8>(i));
    handles.push_back(h);
    for (u32 k = 0; k < clients[i]; ++k) {
      const std::string who = name + "c" + std::to_string(k);
      ASSERT_NE(Join(IdOf(h), Connect(), who.c_str()), nullptr);
    }
  }
  // Entry i counts the games with i clients, and the last entry takes n or more. With n = 2 the
  // games of 2, 3 and 3 clients share entry 2, giving {2, 1, 3}; with n = 0 all six games land in
  // one entry.
  const struct {
    u32 n;
    std::vector<u16> counts;
  } cases[] = {{2, {2, 1, 3}}, {3, {2, 1, 1, 2}}, {5, {2, 1, 1, 2, 0, 0}}, {0, {6}}};
  for (const auto& k : cases) {
    // The call fills n + 1 entries. The 0xEEEE filler makes an entry it failed to write show up,
    // even where 0 is expected.
    std::vector<u16> counts(k.n + 1, 0xEEEE);
    SrvGamesByClientCount(counts.data(), k.n);
    EXPECT_EQ(counts, k.counts) << "n " << k.n;
  }
  SrvGameSummary s;
  ASSERT_TRUE(SrvGetGameSummary(handles[3], &s));
  EXPECT_EQ(s.wGameId, IdOf(handles[3]));
  EXPECT_EQ(s.nClients, 3u);
  EXPECT_STREQ(s.szName, "g3");
  // The summary hands back the third creation argument, which was the loop index, 3 for this game.
  EXPECT_EQ(s.bArenaByte, 3);
  EXPECT_EQ(s.anUnits[0], 0u);
  EXPECT_FALSE(SrvGetGameSummary(0x7FFF0002u, &s));
}

TEST_F(SrvStart, StopForgetsTheStartActAndTheSettingsHoldUntilThen) {
  EXPECT_EQ(SrvGetFixedSeed(), -1);
  SrvSetFixedSeed(1234);
  SrvSetStartAct(3);
  EXPECT_EQ(SrvGetFixedSeed(), 1234);
  EXPECT_EQ(SrvGetStartAct(), 3);
  SrvStop();
  EXPECT_EQ(SrvGetStartAct(), 0);
  // The seed is put back to -1 by hand, the unset value that the first check of this test relies
  // on.
  SrvSetFixedSeed(-1);
  GameTable table;
  SrvSetGameTable(&table, &table);
  SrvInit();
  SrvStop();
  SrvSetGameTable(SrvGetGameTable() ? SrvGetGameTable() : &table, &table);
}

}  // namespace

namespace {

TEST_F(SrvStart, StartSettingsGiveTheSchedulerItsWorkersAndTheSaveSwitchItsState) {
  struct Case {
    u32 threads;
    BOOL noSave;
  };
  // Going from 3 workers to none and on to 2 covers both taking the workers away and starting them
  // again.
  for (const Case& c : {Case{3, 1}, Case{0, 0}, Case{2, 0}}) {
    SrvApplyStartSettings(c.threads, c.noSave);
    EXPECT_EQ(TaskCountBuckets(), c.threads);
    // The two switches are opposite: asking for no saves turns the save switch to 0.
    EXPECT_EQ(PlrSaveGetSaveSwitch(), c.noSave ? 0 : 1);
    // With buckets a new game is a bucket's; without, it stays on the frame.
    const u32 handle = SrvCreateGameRecord("sched", 1, 0, 0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(TaskOfferGame(handle), c.threads ? 1 : 0);
    // A worker may have run the empty game and closed it already.
    EXPECT_LE(TaskCountTasks(), c.threads ? 1u : 0u);
    SrvShutdownAllGames();
    // Waits until no worker is busy before the next row changes how many there are.
    TaskWaitIdle();
  }
  // Leaves the process without workers and with saving on for the tests that follow.
  SrvApplyStartSettings(0, 0);
}

}  // namespace
