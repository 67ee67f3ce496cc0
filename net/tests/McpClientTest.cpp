// The realm client against a scripted realm server on loopback: the peer
// reads each request frame and answers with the bytes a case gives.
#include "net/Mcp/McpConnect.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/Socket.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/tests/LoopbackPeer.h"
#include "Corbel/tests/QSSockPeer.h"

using namespace mcp;

namespace {

// Builds a message behind its id byte. W and D write 2 and 4 bytes with the low byte first, T ends
// its text with a zero and Raw does not. W(300), for example, gives 0x2C 0x01.
struct Bytes {
  std::string s;
  Bytes(u8 id) { s += static_cast<char>(id); }
  Bytes& B(u32 v) { s += static_cast<char>(v & 0xFF); return *this; }
  Bytes& W(u32 v) { return B(v).B(v >> 8); }
  Bytes& D(u32 v) { return W(v).W(v >> 16); }
  Bytes& T(const std::string& t) { s += t; s += '\0'; return *this; }
  Bytes& Raw(const std::string& t) { s += t; return *this; }
  operator std::string() const { return s; }
};

using qssocktest::Frame;

// inet_addr returns the address in network byte order. On a little-endian machine D then writes
// its bytes in dotted order, 127 first.
u32 Ip(const char* dotted) { return inet_addr(dotted); }

// Asks done every 2 ms on a clock that cannot be set back. The last call after the deadline counts
// a condition that came true during the final sleep.
template <class F>
bool Within(int ms, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// The two logon blocks get separate byte ranges, 0xA0 to 0xAF and 1 to 48, so swapped or shifted
// bytes show in the startup frame.
McpConnectParams Params(u16 port) {
  McpConnectParams p{};
  for (u32 i = 0; i < 16; ++i) p.logon1[i] = static_cast<u8>(0xA0 + i);
  for (u32 i = 0; i < 48; ++i) p.logon2[i] = static_cast<u8>(i + 1);
  p.address = Ip("127.0.0.1");
  p.port = port;
  std::strcpy(p.name, "Ana");
  return p;
}

class McpClient : public testing::Test {
 protected:
  looptest::Listener listener;
  int peer = -1;
  // Shared by all tests of the fixture and raised before use, so the first marker is 1001.
  static inline u32 sentinel = 1000;  // never repeats within a run

  void SetUp() override {
    // Writing to a socket whose other end has closed would otherwise end the whole test process.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(SockStartup());
    // A long wait keeps a slow machine from failing the tests that do answer; the test without an
    // answer lowers it to 300 ms.
    mcp::McpSetStartupWaitMs(60000);
  }
  void TearDown() override {
    mcp::McpDisconnect();
    if (peer >= 0) looptest::Close(peer);
    // The table hooks stay set across connections, so they are removed here for all tests.
    mcp::McpSetTableHooks(nullptr, nullptr);
  }
  // The frame length is two bytes, low byte first, and counts itself: a message of 5 bytes has
  // length 7, and n - 2 bytes are read. The length is left out of the result.
  std::string ReadFrame() {
    const std::string head = looptest::Read(peer, 2, 2000);
    if (head.size() != 2) return "<none>";
    const size_t n = static_cast<u8>(head[0]) | static_cast<u8>(head[1]) << 8;
    return looptest::Read(peer, n - 2, 2000);
  }
  // Connects, checks the hello byte and answers the startup with status.
  std::string Start(u32 status, bool answer = true) {
    mcp::McpStartConnect(Params(listener.Port()));
    peer = listener.Accept(5000);
    if (peer < 0) return "<no connection>";
    const std::string hello = looptest::Read(peer, 1, 2000);
    const std::string startup = ReadFrame();
    if (answer) looptest::SendAll(peer, Frame(Bytes(0x01).D(status)));
    EXPECT_TRUE(Within(5000, [] { return mcp::McpConnectThreadHasEnded(); }));
    return hello + "|" + startup;
  }
  // Sends a reply, then a 0x14 marker; once the marker is applied the reply was too.
  void Reply(const std::string& reply) {
    ++sentinel;
    ASSERT_TRUE(looptest::SendAll(peer, Frame(reply) + Frame(Bytes(0x14).D(sentinel))));
    const u32 want = sentinel;
    ASSERT_TRUE(Within(3000, [want] {
      mcp::McpPoll();
      return mcp::McpGetQueueValue() == want;
    }));
  }
};

TEST_F(McpClient, TheHelloByteAndTheLogonGoOutAndTheStartupReplySetsTheStatus) {
  for (u32 status : {0u, 7u}) {
    SCOPED_TRACE(status);
    const std::string seen = Start(status);
    // The first \x01 is the hello byte and the second is the id of the startup message; the "|"
    // comes from Start.
    std::string want = "\x01|\x01";
    for (u32 i = 0; i < 16; ++i) want += static_cast<char>(0xA0 + i);
    for (u32 i = 0; i < 48; ++i) want += static_cast<char>(i + 1);
    // The length is given because a plain literal would end at the zero, which the client does
    // send.
    want += std::string("Ana\0", 4);
    EXPECT_EQ(seen, want);
    u32 ok = 9;
    mcp::McpConnectThreadHasEnded(&ok);
    EXPECT_EQ(ok, status == 0 ? 1u : 0u);
    EXPECT_EQ(mcp::McpGetStatus(), status);
    // A refusing status such as 7 sets ok to 0 but leaves the connection open; only the disconnect
    // ends it.
    EXPECT_EQ(mcp::McpIsConnected(), 1u);
    mcp::McpDisconnect();
    EXPECT_EQ(mcp::McpIsConnected(), 0u);
    EXPECT_EQ(mcp::McpPoll(), 0u);
    looptest::Close(peer);
    // Marks the peer as closed, so TearDown does not close the same descriptor again. The next
    // round accepts a new one.
    peer = -1;
  }
}

TEST_F(McpClient, NoStartupReplyOrNoServerGivesStatus2) {
  mcp::McpSetStartupWaitMs(300);
  Start(0, false);
  // Starts at 9 so that a call that did not write it would show.
  u32 ok = 9;
  mcp::McpConnectThreadHasEnded(&ok);
  EXPECT_EQ(mcp::McpGetStatus(), MCP_STATUS_LOST);
  EXPECT_EQ(ok, 0u);
  mcp::McpDisconnect();

  // Nothing listens on this port, so the connection itself fails. It ends in the same status as
  // the missing reply.
  McpConnectParams p = Params(looptest::UnusedPort());
  mcp::McpStartConnect(p);
  ASSERT_TRUE(Within(5000, [] { return mcp::McpConnectThreadHasEnded(); }));
  EXPECT_EQ(mcp::McpGetStatus(), MCP_STATUS_LOST);
  EXPECT_EQ(mcp::McpPoll(), 0u);
}

TEST_F(McpClient, APeerThatClosesInsteadOfTheStartupReplyGivesStatus2) {
  McpConnectParams p = Params(listener.Port());
  mcp::McpStartConnect(p);
  peer = listener.Accept(5000);
  ASSERT_GE(peer, 0);
  // Both messages are read before the reset, so the client loses the connection while it waits for
  // the reply and not while it sends.
  EXPECT_EQ(looptest::Read(peer, 1, 2000), "\x01");
  EXPECT_EQ(ReadFrame().substr(0, 1), "\x01");
  looptest::ResetClose(peer);
  peer = -1;
  ASSERT_TRUE(Within(5000, [] { return mcp::McpConnectThreadHasEnded(); }));
  EXPECT_EQ(mcp::McpGetStatus(), MCP_STATUS_LOST);
}

std::vector<std::string> gHookCalls;

TEST_F(McpClient, HookRepliesReachTheirHooksAndTheRealmMessageIsKept) {
  Start(0);
  gHookCalls.clear();
  // Hooks 08 and 09 get the whole message with its id. Hook 12 gets only what follows the byte
  // after the id, so 0x12, 3, "hi" arrives as "hi" and 0x12, 4 as an empty text.
  mcp::McpSetHook08([](const u8* m, u32 n) { gHookCalls.push_back("08:" + std::string(reinterpret_cast<const char*>(m), n)); });
  mcp::McpSetHook09([](const u8* m, u32 n) { gHookCalls.push_back("09:" + std::string(reinterpret_cast<const char*>(m), n)); });
  mcp::McpSetHook12([](const u8* m, u32 n) { gHookCalls.push_back("12:" + std::string(reinterpret_cast<const char*>(m), n)); });
  Reply(Bytes(0x08).Raw("ab"));
  Reply(Bytes(0x09));
  Reply(Bytes(0x12).B(3).Raw("hi"));
  Reply(Bytes(0x12).B(4));
  Reply(Bytes(0x0E).T("title").T("body"));
  // The fixture resets only the table hooks, so these three are removed by the test.
  mcp::McpSetHook08(nullptr);
  mcp::McpSetHook09(nullptr);
  mcp::McpSetHook12(nullptr);
  // The literal is split because \x takes all hex digits that follow: in one piece, "a" and "b"
  // would become part of the escape.
  const std::vector<std::string> want = {"08:\x08" "ab", "09:\x09", "12:hi", "12:"};
  EXPECT_EQ(gHookCalls, want);
  char a[256], b[256];
  EXPECT_EQ(mcp::McpGetMessage(a, b), 1u);
  EXPECT_STREQ(a, "title");
  EXPECT_STREQ(b, "body");
}

// One request, its reply and the client state expected afterwards. State carries over from row to
// row, so moving a row changes what the later ones must expect.
struct ReplyCase {
  const char* what;
  bool (*send)();  // the request
  std::string request;
  std::string reply;
  u32 status;
  u32 token;
  u32 hash;
  const char* address;  // null: unchanged
  u8 flag;  // 0: none
};

// The value's bytes all differ, so its byte order shows in the request: 0x01020304 goes out as 4,
// 3, 2, 1.
McpCreateGameRecord Game() {
  McpCreateGameRecord r{};
  std::strcpy(r.name, "G1");
  std::strcpy(r.password, "pw");
  std::strcpy(r.description, "fun");
  r.value = 0x01020304;
  r.bytes[0] = 5, r.bytes[1] = 6, r.bytes[2] = 7;
  return r;
}

TEST_F(McpClient, EachRequestGoesOutWholeAndItsReplySetsTheState) {
  ASSERT_EQ(Start(0).substr(0, 3), "\x01|\x01");
  const std::string create = Bytes(0x03).W(9).D(0x01020304).B(5).B(6).B(7).T("G1").T("pw").T("fun");
  // A join reply holds token, address, hash and status, while a rejoin reply has the hash before
  // the address. An address of 0 with status 0 gives status 40 and leaves the old address. Create
  // sets the token only, so hash 24 is still that of the refused join. A stale create reply leaves
  // token 0, not the earlier 77. The last two rows show counts 0xFFFFFFFF and 0xFFFFFFFE turning
  // into status 50 and 51.
  const ReplyCase cases[] = {
      {"join without address or status", [] { return mcp::McpSendJoinGame(9, "G1", "pw"); },
       Bytes(0x04).W(9).T("G1").T("pw"), Bytes(0x04).W(9).D(11).D(0).D(22).D(0), 40, 11, 22, nullptr, 0},
      {"join with an address", [] { return mcp::McpSendJoinGame(9, "G1", ""); }, Bytes(0x04).W(9).T("G1").T(""),
       Bytes(0x04).W(9).D(12).D(Ip("127.0.0.3")).D(23).D(0), 0, 12, 23, "127.0.0.3", 0},
      {"join refused with its status", [] { return mcp::McpSendJoinGame(9, "G1", ""); }, Bytes(0x04).W(9).T("G1").T(""),
       Bytes(0x04).W(9).D(13).D(0).D(24).D(5), 5, 13, 24, "127.0.0.3", 0},
      {"create", [] { return mcp::McpSendCreateGame(9, Game()); }, create, Bytes(0x03).W(9).D(77).D(3), 3, 77, 24,
       "127.0.0.3", 0},
      {"create with a stale id", [] { return mcp::McpSendCreateGame(9, Game()); }, create, Bytes(0x03).W(8).D(78).D(3), 0,
       0, 24, "127.0.0.3", 0},
      {"rejoin without address", [] { return mcp::McpSendBareRequest(0x10); }, Bytes(0x10),
       Bytes(0x10).D(31).D(32).D(0).D(0), 40, 31, 32, "127.0.0.3", 0x10},
      {"rejoin", [] { return mcp::McpSendBareRequest(0x10); }, Bytes(0x10),
       Bytes(0x10).D(33).D(34).D(Ip("127.0.0.4")).D(0), 0, 33, 34, "127.0.0.4", 0x10},
      {"request 0x0A", [] { return mcp::McpSendRequest0A(4, "abc"); }, Bytes(0x0A).W(4).T("abc"),
       Bytes(0x0A).W(4).D(6), 6, 33, 34, "127.0.0.4", 0x0A},
      {"request 0x0A with a stale id", [] { return mcp::McpSendRequest0A(4, "abc"); }, Bytes(0x0A).W(4).T("abc"),
       Bytes(0x0A).W(3).D(6), 0, 33, 34, "127.0.0.4", 0},
      {"request 0x02", [] { return mcp::McpSendRequest02(7, 8, "x"); }, Bytes(0x02).D(7).W(8).T("x"),
       Bytes(0x02).D(1), 1, 33, 34, "127.0.0.4", 0x02},
      {"request 0x0B", [] { return mcp::McpSendRequest0B("a", "b"); }, Bytes(0x0B).T("a").T("b"), Bytes(0x0B).D(2), 2,
       33, 34, "127.0.0.4", 0x0B},
      {"request 0x0D", [] { return mcp::McpSendBareRequest(0x0D); }, Bytes(0x0D), Bytes(0x0D).D(4), 4, 33, 34,
       "127.0.0.4", 0x0D},
      {"request 0x18", [] { return mcp::McpSendRequest18("who"); }, Bytes(0x18).T("who"), Bytes(0x18).D(8), 8, 33, 34,
       "127.0.0.4", 0x18},
      {"ladder", [] { return mcp::McpSendRequest11(2, 300); }, Bytes(0x11).B(2).W(300), Bytes(0x00), 0, 33, 34,
       "127.0.0.4", 0},
      {"request 0x16", [] { return mcp::McpSendRequest16(1, 2, "n"); }, Bytes(0x16).D(1).D(2).T("n"), Bytes(0x00), 0, 33,
       34, "127.0.0.4", 0},
      {"game list, game gone", [] { return mcp::McpSendGameListRequest(5, 9, "f"); }, Bytes(0x05).W(5).D(9).T("f"),
       Bytes(0x05).W(5).D(1).B(2).D(0xFFFFFFFF), 50, 33, 34, "127.0.0.4", 0},
      {"game info, game full", [] { return mcp::McpSendGameInfoRequest(6, "G1"); }, Bytes(0x06).W(6).T("G1"),
       Bytes(0x06).W(6).D(0xFFFFFFFE).D(1).B(0).B(0).B(0).B(0).Raw(std::string(32, '\0')), 51, 33, 34,
       "127.0.0.4", 0},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before the send so that the flag checked below belongs to this reply.
    if (c.flag) mcp::McpSetReplyFlag(c.flag, 0);
    ASSERT_TRUE(c.send());
    EXPECT_EQ(ReadFrame(), c.request);
    // Sending clears the status: the first row ends with 40, and the second must find 0 before its
    // reply arrives.
    EXPECT_EQ(mcp::McpGetStatus(), 0u);
    // Copied into a string now, for the rows that expect the address to stay as it was.
    const std::string before = mcp::McpGetGameServerAddress();
    Reply(c.reply);
    EXPECT_EQ(mcp::McpGetStatus(), c.status);
    EXPECT_EQ(mcp::McpGetGameToken(), c.token);
    EXPECT_EQ(mcp::McpGetGameHash(), c.hash);
    EXPECT_EQ(std::string(mcp::McpGetGameServerAddress()), c.address ? c.address : before);
    if (c.flag) {
      EXPECT_EQ(mcp::McpGetReplyFlag(c.flag), 1u);
    }
  }
  // The marker that Reply sends has id 0x14, so its flag is set although no row asks for it.
  EXPECT_EQ(mcp::McpGetReplyFlag(0x14), 1u);
}

TEST_F(McpClient, AMalformedReplyIsDroppedAndChangesNothing) {
  Start(0);
  ASSERT_TRUE(mcp::McpSendCharacterListRequest());
  EXPECT_EQ(ReadFrame(), std::string(Bytes(0x19).D(8)));
  // Four 16-bit values form the header and the last is the number of entries, here 2. Each entry
  // is a 32-bit value and two texts.
  const std::string list = Bytes(0x19).W(1).W(2).W(3).W(2).D(1).T("Ana").T("x").D(2).T("Bo").T("");
  Reply(list);
  // The join sets the token and address that must survive, and its id 9 is the one the rows below
  // use, so they are not dropped as stale.
  ASSERT_TRUE(mcp::McpSendJoinGame(9, "G1", ""));
  Reply(Bytes(0x04).W(9).D(11).D(Ip("127.0.0.3")).D(22).D(0));
  // Each row goes just past one bound. The join reply lacks two bytes of its status, the list
  // announces 2 entries but the second has one text, and the table chunk claims 10 bytes while 4
  // follow. The last two rows are whole messages whose ids have nothing to take them.
  const struct {
    const char* what;
    std::string reply;
  } cases[] = {
      {"create cut short", Bytes(0x03).W(9).D(1)},
      {"join cut short", Bytes(0x04).W(9).D(1).D(2).D(3).W(0)},
      {"status cut short", Bytes(0x02).W(1).B(0)},
      {"game list name not ended", Bytes(0x05).W(9).D(1).B(2).D(0).Raw("abc")},
      {"game info player name not ended",
       Bytes(0x06).W(9).D(0).D(1).B(0).B(0).B(0).B(2).Raw(std::string(32, '\1')).T("d").T("p1").Raw("p2")},
      {"realm message not ended", Bytes(0x0E).T("a").Raw("b")},
      {"list header of 256", Bytes(0x19).W(1).W(256).W(3).W(0)},
      {"list header cut short", Bytes(0x17).W(1).W(2).W(3)},
      {"list entries past the end", Bytes(0x19).W(0).W(0).W(0).W(2).D(1).T("A").T("b").D(2).T("C")},
      {"table total over the buffer", Bytes(0x11).B(1).W(27785).W(4).W(0).D(0)},
      {"table chunk past the reply", Bytes(0x11).B(1).W(100).W(10).W(0).D(0)},
      {"table header cut short", Bytes(0x11).B(1).W(100).W(0)},
      {"realm message hook without bytes", Bytes(0x12)},
      {"queue value cut short", Bytes(0x14).W(5)},
      {"unknown id", Bytes(0x1A).D(0)},
      {"id without a handler", Bytes(0x15).D(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A value that no reply here carries, so a status written before the refusal would show.
    mcp::McpSetStatus(123);
    const u32 dropped = mcp::McpGetDroppedReplies();
    Reply(c.reply);
    // Exactly one more, as the marker that follows the bad reply is taken normally.
    EXPECT_EQ(mcp::McpGetDroppedReplies(), dropped + 1);
    EXPECT_EQ(mcp::McpGetStatus(), 123u);
    EXPECT_EQ(mcp::McpGetGameToken(), 11u);
    EXPECT_STREQ(mcp::McpGetGameServerAddress(), "127.0.0.3");
    u32 size = 0;
    const u8* kept = mcp::McpGetCharacterListReply(&size);
    ASSERT_NE(kept, nullptr);
    // The kept copy includes the id byte, so it equals the whole message that was sent.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), size), list);
  }
  EXPECT_EQ(mcp::McpIsConnected(), 1u);
}

TEST_F(McpClient, GameInfoFillsItsPlayersAndLeavesTheOthers) {
  Start(0);
  mcp::McpClearGameInfo();
  // Levels are n * 10 + i, so a level tells which reply wrote it. Slot 2 reads 32 from the reply
  // with 3 players, and slot 3 still reads 43 from the one with 4.
  auto info = [](u8 n, const std::vector<std::string>& names) {
    Bytes b(0x06);
    b.W(6).D(0).D(99).B(1).B(2).B(8).B(n);
    for (u32 i = 0; i < 16; ++i) b.B(10 + i);
    for (u32 i = 0; i < 16; ++i) b.B(n * 10 + i);
    b.T("a description that is longer than thirty-one");
    for (const std::string& s : names) b.T(s);
    return std::string(b);
  };
  ASSERT_TRUE(mcp::McpSendGameInfoRequest(6, "G1"));
  Reply(info(4, {"Ana", "Bo", "Cy", "Dee"}));
  // The request id is still 6, so a second reply to the same request is taken. It writes slots 0
  // to 2 and leaves the fourth player in place, so readers must go by the count in characters.
  Reply(info(3, {"Eve", "Fay", "a name longer than fifteen"}));
  const McpGameInfo& g = mcp::McpGetGameInfo();
  EXPECT_EQ(g.characters, 3u);
  EXPECT_EQ(g.upTime, 99u);
  EXPECT_EQ(g.maximumPlayers, 8);
  // Descriptions keep 31 characters and names 15, each with a zero behind them.
  EXPECT_STREQ(g.description, "a description that is longer th");
  EXPECT_STREQ(g.characterNames[0], "Eve");
  EXPECT_STREQ(g.characterNames[2], "a name longer t");
  EXPECT_EQ(g.levels[2], 32);
  EXPECT_STREQ(g.characterNames[3], "Dee");
  EXPECT_EQ(g.levels[3], 43);
  EXPECT_STREQ(g.characterNames[4], "");
  // Another request's id makes the reply stale.
  ASSERT_TRUE(mcp::McpSendGameInfoRequest(7, "G2"));
  // The reply still carries id 6 while the latest request is 7, so it is ignored and "Eve" stays.
  Reply(info(1, {"Zed"}));
  EXPECT_STREQ(mcp::McpGetGameInfo().characterNames[0], "Eve");
}

TEST_F(McpClient, AGameListNameLosesItsMarkersAndKeepsFifteenCharacters) {
  Start(0);
  StringTableSetTestText(MCP_MARKER_STRING, u"^c");
  ASSERT_TRUE(mcp::McpSendGameListRequest(5, 0, ""));
  // The markers go first and the cut to 15 comes after: "HelloWorld and more" becomes "HelloWorld
  // and ". Cutting first would leave only "HelloWorl". The extra zero byte behind the second text
  // is what sets moreFollows; the next reply lacks it and gets 0.
  Reply(Bytes(0x05).W(5).D(3).B(2).D(0).T("^c1Hello^c2World and more").T("a sixteen+ text!!").B(0));
  const McpGameInfo& g = mcp::McpGetGameInfo();
  EXPECT_STREQ(g.name, "HelloWorld and ");
  EXPECT_STREQ(g.description, "a sixteen+ text");
  EXPECT_EQ(g.moreFollows, 1u);
  EXPECT_EQ(g.characters, 2u);
  Reply(Bytes(0x05).W(5).D(3).B(2).D(0).T("Last").T(""));
  EXPECT_EQ(mcp::McpGetGameInfo().moreFollows, 0u);
  StringTableClearTestTexts();
}

std::vector<std::string> gTableCalls;

TEST_F(McpClient, AThreeChunkTableEndsOnceAtItsLastChunk) {
  Start(0);
  gTableCalls.clear();
  mcp::McpSetTableHooks([](u32 n, u32 kind, const u8* e) {
    gTableCalls.push_back("entry " + std::to_string(n) + " " + std::to_string(kind) + " " +
                          (e ? std::to_string(e[0]) : "-"));
  },
                   [] { gTableCalls.push_back("end"); });
  // The builder needs an id, so a dummy 0 is given here and cut off again by substr(1).
  Bytes table(0);
  table.D(5).D(2).D(1).Raw(std::string(13, '\x41')).Raw(std::string(13, '\x42'));  // 2 entries of 13
  table.D(6).D(1).D(0).Raw(std::string(12, '\x43'));
  table.D(2001).D(1).D(0).Raw(std::string(12, '\x44'));  // past the walk's limits
  const std::string t = table.s.substr(1);
  const u32 total = static_cast<u32>(t.size());
  // The three lists take 38, 24 and 24 bytes, 86 in all. The cuts fall inside the first and the
  // second list, so no chunk can be read without the others.
  const u32 cuts[] = {0, 20, 50, total};
  const size_t after[] = {0, 0, 3};
  for (u32 i = 0; i < 3; ++i) {
    // The chunk header is the kind, the total size, this chunk's size and its offset, in that
    // order.
    Reply(Bytes(0x11).B(4).W(total).W(cuts[i + 1] - cuts[i]).W(cuts[i]).Raw(t.substr(cuts[i], cuts[i + 1] - cuts[i])));
    EXPECT_EQ(gTableCalls.size(), after[i]) << "after chunk " << i;
  }
  // The end hook runs before the entries. Each list gives one call with a pointer to its first
  // entry, 0x41 being 65, and the list numbered 2001 gives none.
  const std::vector<std::string> want = {"end", "entry 1 4 65", "entry 0 4 67"};
  EXPECT_EQ(gTableCalls, want);
  // An empty table still makes one call, with no entry and with kind 0 instead of the 4 that was
  // sent.
  Reply(Bytes(0x11).B(4).W(0).W(0).W(0));
  EXPECT_EQ(gTableCalls.back(), "entry 0 0 -");
}

TEST_F(McpClient, RequestTextsOver1024BytesAreRefusedBeforeSending) {
  Start(0);
  // The limit counts the texts with their zeros: 1000 + 1 + 20 + 1 = 1022 passes and 1020 + 1 + 9
  // + 1 = 1031 does not. For 0x0A, 1023 characters make exactly 1024 bytes and still go out; the
  // 16-bit id is not counted.
  const std::string k1000(1000, 'k'), k1020(1020, 'k'), k1023(1023, 'k'), k1024(1024, 'k');
  const struct {
    const char* what;
    bool (*send)(const std::string&);
    const std::string* text;
    bool sent;
  } cases[] = {
      {"join of 1022 bytes", [](const std::string& s) { return mcp::McpSendJoinGame(3, s.c_str(), "12345678901234567890"); },
       &k1000, true},
      {"join of 1031 bytes", [](const std::string& s) { return mcp::McpSendJoinGame(3, s.c_str(), "123456789"); }, &k1020,
       false},
      {"0x0A of 1023 characters", [](const std::string& s) { return mcp::McpSendRequest0A(3, s.c_str()); }, &k1023, true},
      {"0x0A of 1024 characters", [](const std::string& s) { return mcp::McpSendRequest0A(3, s.c_str()); }, &k1024, false},
      {"0x18 of 1024 characters", [](const std::string& s) { return mcp::McpSendRequest18(s.c_str()); }, &k1024, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.send(*c.text), c.sent);
    // A small request follows each case. If the long one was refused, 0x13 is the first frame the
    // peer reads, which proves that nothing was sent without waiting for a timeout.
    ASSERT_TRUE(mcp::McpSendBareRequest(0x13));
    const std::string first = ReadFrame();
    if (c.sent) {
      EXPECT_EQ(first.substr(0, 1), c.what[0] == 'j' ? "\x04" : "\x0A");
      EXPECT_NE(first.find(*c.text), std::string::npos);
      EXPECT_EQ(ReadFrame(), "\x13");
    } else {
      EXPECT_EQ(first, "\x13");
    }
  }
}

TEST(McpClientStrip, MarkersGoWithTheirCharacterAndLongTextsAreCut) {
  StringTableSetTestText(MCP_MARKER_STRING, u"^c");
  // A marker is removed with the one character behind it. In "^c^c1x" that character is the second
  // "^", so "c1x" is left. A marker at the very end has no such character and stays.
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"plain", u"plain"},
      {u"^c1red", u"red"},
      {u"a^c1b^c2c", u"abc"},
      {u"^c^c1x", u"c1x"},
      {u"end^c", u"end^c"},
      {u"end^c1", u"end"},
      {u"^", u"^"},
  };
  for (const auto& c : cases) {
    std::u16string s = c.in;
    // The call changes the text in place, so it gets a writable buffer with its own zero; c_str()
    // then reads up to the new end.
    s.push_back(0);
    mcp::McpStripMarkers(s.data());
    EXPECT_EQ(std::u16string(s.c_str()), c.out);
  }
  // The text is cut to 499 characters before the markers go. At 499 the marker is whole and 496
  // are left. At 500 the cut takes the "y", so "^c" ends the text and stays: 499. At 700 the
  // marker is cut away with the rest.
  for (size_t len : {499u, 500u, 700u}) {
    std::u16string s(len, u'x');
    s.replace(len - 3, 3, u"^cy");
    s.push_back(0);
    mcp::McpStripMarkers(s.data());
    EXPECT_EQ(std::u16string(s.c_str()).size(), len == 499 ? 496u : 499u) << len;
  }
  // The marker text is global and this test has no fixture to reset it.
  StringTableClearTestTexts();
}

}  // namespace
