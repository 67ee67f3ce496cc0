// Creating games: the name rule, the character name rule, the checks of a
// create request (what a remote client may not ask for) and the creation
// with its replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "net/SRC/Server.h"

namespace {

// Builds raw client messages byte by byte and drives the server with them, then checks the games,
// client records and replies that result. Creates go in either straight through CreateFrom, which
// parses a request and makes the game, or through CCmdProcessConnectionMessage, which also applies
// the checks and sends answers. The derived fixture starts with a hosted game number 1 and sends
// joins, uploads, list requests and leaves to it. Replies are read as hex strings and each read
// empties what the peer holds, so tests drain a peer first and flush the games before reading.
// Closing after a reply needs the clock advanced and another flush.
class CreateJoin : public srvtest::ServerFixture {
 protected:
  // A 46-byte create request.
  static std::vector<u8> CreateMsg(const char* game, u8 type, u8 cls, const char* character, u32 flags,
                                   u8 difficulty = 0, u8 language = 0) {
    // The zero fill ends the names: each has a 16-byte field, and a text of 16 characters or more
    // fills it without a terminator.
    std::vector<u8> m(CCMD_CREATE_SIZE, 0);
    m[0] = 0x67;
    std::memcpy(m.data() + 1, game, std::min<size_t>(std::strlen(game), 16));
    m[17] = type;
    m[18] = cls;
    m[20] = difficulty;
    std::memcpy(m.data() + 21, character, std::min<size_t>(std::strlen(character), 16));
    // Flags go in lowest byte first: 0x00100004 becomes 04 00 10 00 at bytes 39 to 42.
    for (int i = 0; i < 4; ++i) m[39 + i] = static_cast<u8>(flags >> (8 * i));
    m[45] = language;
    return m;
  }
  // Returns the new game's handle, or 0 when the message cannot be read or the game is refused.
  // CCmdCheckCreateGame is not called here, so tests of the request checks call it themselves or
  // send the message whole.
  u32 CreateFrom(u32 conn, const std::vector<u8>& m) {
    CCmdCreateRequest r;
    if (!CCmdReadCreate(m.data(), static_cast<u32>(m.size()), &r)) return 0;
    return SrvCreateGame(conn, r);
  }
  static std::string NameOf(u32 handle) {
    KGAMEDATA* g = SrvLockGame(handle);
    if (!g) return "?";
    std::string s(g->szGameName, strnlen(g->szGameName, GAME_NAME_SIZE));
    SrvUnlockGame(g);
    return s;
  }
};

TEST_F(CreateJoin, NamesOfGamesCountUpWhenTaken) {
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(NameOf(CreateFrom(Connect(), CreateMsg("Alpha", 1, 0, ("Ch" + std::string(1, char('a' + i))).c_str(), 4))));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha~1", "Alpha~2"}));
  // Case does not make a name free.
  EXPECT_EQ(NameOf(CreateFrom(Connect(), CreateMsg("ALPHA", 1, 0, "Chd", 4))), "ALPHA~3");

  // A taken name of 14 characters keeps its first 11; one of 12 stays whole.
  ASSERT_NE(Create("Fourteenchars!"), 0u);
  // The suffix needs room: 14 characters are cut to "Fourteencha" before "~1" is added. Twelve
  // characters need no cut, since even "~99" makes just 15.
  EXPECT_EQ(NameOf(CreateFrom(Connect(), CreateMsg("Fourteenchars!", 1, 0, "Che", 4))), "Fourteencha~1");
  ASSERT_NE(Create("Twelve_chars"), 0u);
  EXPECT_EQ(NameOf(CreateFrom(Connect(), CreateMsg("Twelve_chars", 1, 0, "Chf", 4))), "Twelve_chars~1");
}

TEST_F(CreateJoin, AllNinetyNineNumbersTakenRefusesTheGame) {
  ASSERT_NE(Create("Beta"), 0u);
  for (int n = 1; n <= 99; ++n) ASSERT_NE(Create(("Beta~" + std::to_string(n)).c_str()), 0u) << n;
  const u32 before = SrvCountGames();
  char out[GAME_NAME_SIZE];
  // "Beta" and "Beta~1" to "Beta~99" are all taken, so no name can be made and the create leaves
  // the game count as it was. "Beta~100" below is a free name of its own, which shows that the
  // names ran out and not the server's room for games.
  EXPECT_FALSE(SrvMakeGameName("Beta", out));
  EXPECT_EQ(CreateFrom(Connect(), CreateMsg("Beta", 1, 0, "Gamma", 4)), 0u);
  EXPECT_EQ(SrvCountGames(), before);
  EXPECT_NE(CreateFrom(Connect(), CreateMsg("Beta~100", 1, 0, "Gamma", 4)), 0u);
}

TEST_F(CreateJoin, CharacterNames) {
  // The accepted names have 2 to 15 characters: letters, with at most one hyphen, apostrophe or
  // underscore, and that one neither first nor last. "a-b_c" fails for its second mark, "a1" for
  // the digit and the last name for its 16 letters.
  const struct {
    const char* name;
    BOOL valid;
  } kCases[] = {
      {"a-b", 1},  {"ab", 1},   {"O'Neil", 1}, {"Under_score", 1}, {"abcdefghijklmno", 1},
      {"-ab", 0},  {"ab-", 0},  {"a--b", 0},   {"a-b_c", 0},       {"a1", 0},
      {"", 0},     {"-", 0},    {"..\\x", 0},  {"a b", 0},         {"abcdefghijklmnop", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(SrvIsValidCharName(c.name, 16), c.valid) << c.name;
  // Sixteen letters and no end: read no further than the limit.
  char sixteen[16];
  std::memset(sixteen, 'a', sizeof(sixteen));
  EXPECT_EQ(SrvIsValidCharName(sixteen, 16), 0);
  EXPECT_EQ(SrvIsValidCharName(nullptr, 16), 0);
}

TEST_F(CreateJoin, CreateRequestChecks) {
  const u32 remote = Connect();
  // Types 1 and 2 are open to a remote client, while 0 and 3 pass just for NET_LOCAL_CLIENT and 4
  // is refused. Class 6 and language 14 are the highest values taken. The flags must have 0x2 or
  // 0x4 set; the expansion bit 0x00100000 does not replace them.
  const struct {
    u32 client;
    u8 type;
    u8 cls;
    const char* character;
    u32 flags;
    u8 language;
    BOOL pass;
  } kCases[] = {
      {remote, 1, 0, "Hero", 0x00000004, 0, 1},
      {remote, 1, 0, "Hero", 0x00100004, 0, 1},  // expansion
      {remote, 2, 6, "Hero", 0x00000002, 14, 1},
      {remote, 1, 0, "Hero", 0x00100000, 0, 0},  // neither bit 1 nor 2
      {remote, 1, 0, "Hero", 0x00000001, 0, 0},
      {remote, 3, 0, "Hero", 0x00000004, 0, 0},  // the server's own disk, from afar
      {remote, 0, 0, "Hero", 0x00000004, 0, 0},
      {NET_LOCAL_CLIENT, 3, 0, "Hero", 0x00000004, 0, 1},
      {NET_LOCAL_CLIENT, 0, 0, "Hero", 0x00000004, 0, 1},
      {remote, 4, 0, "Hero", 0x00000004, 0, 0},
      {remote, 1, 0, "..\\x", 0x00000004, 0, 0},  // never a file name
      {remote, 1, 0, "a1", 0x00000004, 0, 0},
      {remote, 1, 7, "Hero", 0x00000004, 0, 0},
      {remote, 1, 0, "Hero", 0x00000004, 15, 0},
  };
  for (const auto& c : kCases) {
    const std::vector<u8> m = CreateMsg("Game", c.type, c.cls, c.character, c.flags, 0, c.language);
    EXPECT_EQ(CCmdCheckCreateGame(c.client, m.data(), static_cast<u32>(m.size())), c.pass)
        << c.client << " type " << int(c.type) << " " << c.character << " " << std::hex << c.flags;
  }
  // Wrong length, unterminated names.
  std::vector<u8> m = CreateMsg("Game", 1, 0, "Hero", 4);
  EXPECT_EQ(CCmdCheckCreateGame(remote, m.data(), 45), 0);
  std::memset(m.data() + 1, 'g', 16);
  EXPECT_EQ(CCmdCheckCreateGame(remote, m.data(), 46), 0);
  // The message is built anew so that the character name is the one thing wrong with it; the
  // overfilled game name would already have it refused.
  m = CreateMsg("Game", 1, 0, "Hero", 4);
  std::memset(m.data() + 21, 'h', 16);
  EXPECT_EQ(CCmdCheckCreateGame(remote, m.data(), 46), 0);
  // A client already in a game, or a character name in use, may not create.
  ASSERT_NE(CreateFrom(remote, CreateMsg("First", 1, 0, "Hero", 4)), 0u);
  m = CreateMsg("Second", 1, 0, "Other", 4);
  EXPECT_EQ(CCmdCheckCreateGame(remote, m.data(), 46), 0);
  // A fresh connection asks this time, so the refusal can come just from the name, which matches
  // "Hero" in the first game regardless of case.
  m = CreateMsg("Second", 1, 0, "HERO", 4);
  EXPECT_EQ(CCmdCheckCreateGame(Connect(), m.data(), 46), 0);
}

// A create whose character name no save file may carry is answered with a
// join failure (code 6, as a join with the name would be), not left
// unanswered; other refused creates stay unanswered.
TEST_F(CreateJoin, ACreateRefusedForItsNameIsAnsweredWithTheJoinFailure) {
  const struct {
    const char* character;
    u32 flags;
    const char* answer;
  } kCases[] = {
      {"a/b", 4, "b406000000"},
      {"..\\x", 4, "b406000000"},
      {"Hero", 0, nullptr},  // refused for its flags: no answer
  };
  for (const auto& c : kCases) {
    const u32 conn = Connect();
    Sent(conn);  // the transport's greeting
    const std::vector<u8> m = CreateMsg("Game", 1, 0, c.character, c.flags);
    // The message takes the whole path a peer's bytes take. The answer is the id B4 and then the
    // code, lowest byte first, so code 6 reads b406000000.
    CCmdProcessConnectionMessage(conn, m.data(), static_cast<u32>(m.size()));
    EXPECT_EQ(SrvCountGames(), 0u) << c.character;
    const std::vector<std::string> sent = Sent(conn);
    if (c.answer) {
      EXPECT_EQ(sent, std::vector<std::string>{c.answer}) << c.character;
    } else {
      EXPECT_TRUE(sent.empty()) << c.character;
    }
  }
}

TEST_F(CreateJoin, TheCreatorIsToldTheGameAndHostsItsHostedGame) {
  const u32 conn = Connect();
  Sent(conn);  // the transport's greeting
  const u32 handle = CreateFrom(conn, CreateMsg("Alpha", 1, 2, "Hero", 0x00100004, 2));
  ASSERT_NE(handle, 0u);
  KGAMEDATA* game = SrvLockGame(handle);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->bExpansion, 1u);
  EXPECT_EQ(game->bDifficulty, 2);
  EXPECT_EQ(game->wGameId, 1);
  ClientRecord* c = ClientFindById(game, conn);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ClientGetState(c), CLIENT_STATE_SETTINGS_SENT);
  EXPECT_TRUE(ClientIsHost(c));
  EXPECT_EQ(ClientGetClass(c), 2);
  SrvUnlockGame(game);
  // The flush sends out what the creation queued for the client; the first two hex digits of each
  // message are its id.
  SrvFlushAndCloseGames(1, 0);
  std::vector<std::string> ids;
  for (const std::string& m : Sent(conn)) ids.push_back(m.substr(0, 2));
  EXPECT_EQ(ids, (std::vector<std::string>{"01", "00", "02"}));

  // Only the hosted type marks a host.
  const u32 other = Connect();
  const u32 h2 = CreateFrom(other, CreateMsg("Open", 2, 0, "Guest", 4));
  game = SrvLockGame(h2);
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(ClientIsHost(ClientFindById(game, other)));
  SrvUnlockGame(game);
}

// Builds a join: the game number at bytes 5 and 6 and the version at 8 to 11, both lowest byte
// first, then the language at 20 and the character name from 21. Bytes not set here stay 0.
std::vector<u8> JoinMsg(u16 gameId, u32 version, const char* character, u8 cls = 0, u8 language = 0) {
  std::vector<u8> m(CCMD_JOIN_SIZE, 0);
  m[0] = 0x68;
  m[5] = static_cast<u8>(gameId);
  m[6] = static_cast<u8>(gameId >> 8);
  m[7] = cls;
  for (int i = 0; i < 4; ++i) m[8 + i] = static_cast<u8>(version >> (8 * i));
  m[20] = language;
  std::memcpy(m.data() + 21, character, std::min<size_t>(std::strlen(character), 16));
  return m;
}

// Starts each test with "Host" hosting "Alpha", created by message. As the server's first game it
// has number 1, which the joins and Clients() rely on.
class CreateJoinJoin : public CreateJoin {
 protected:
  void SetUp() override {
    CreateJoin::SetUp();
    m_host = Connect();
    const std::vector<u8> m = CreateMsg("Alpha", 1, 0, "Host", 4);
    CCmdProcessConnectionMessage(m_host, m.data(), static_cast<u32>(m.size()));
    ASSERT_NE(SrvGetGameHandle(1), 0u);
  }
  // A new peer sends the join; what it was sent, as message ids or whole.
  std::vector<std::string> JoinAs(u32 conn, const std::vector<u8>& m) {
    // Old messages, such as the greeting, are thrown away first, so the result holds just what
    // this message caused. The helper takes any message, not just joins, and flushes because
    // replies may wait in a client's queue.
    Sent(conn);
    CCmdProcessConnectionMessage(conn, m.data(), static_cast<u32>(m.size()));
    SrvFlushAndCloseGames(1, 0);
    return Sent(conn);
  }
  u32 Clients() {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(1));
    // A game that can no longer be locked counts as 0 clients.
    const u32 n = g ? g->nClients : 0;
    if (g) SrvUnlockGame(g);
    return n;
  }
  u32 m_host = 0;
};

TEST_F(CreateJoinJoin, AGoodJoinIsToldTheGame) {
  const u32 b = Connect();
  std::vector<std::string> ids;
  for (const std::string& m : JoinAs(b, JoinMsg(1, 14, "Second"))) ids.push_back(m.substr(0, 2));
  EXPECT_EQ(ids, (std::vector<std::string>{"01", "00", "02"}));
  EXPECT_EQ(Clients(), 2u);
  EXPECT_TRUE(PeerOpen(b));
}

TEST_F(CreateJoinJoin, RefusedLocalChecksAnswerB4AndClose) {
  // In order: no game has number 2, version 13 is not the expected 14, "host" is already in the
  // game, and "S" is too short for a name. The version has its own code, 0x10; the others share 6.
  const struct {
    u16 game;
    u32 version;
    const char* name;
    const char* reply;
  } kCases[] = {
      {2, 14, "Second", "b406000000"},
      {1, 13, "Second", "b410000000"},
      {1, 14, "host", "b406000000"},   // a name in the game, any case
      {1, 14, "S", "b406000000"},
  };
  for (const auto& c : kCases) {
    const u32 peer = Connect();
    EXPECT_EQ(JoinAs(peer, JoinMsg(c.game, c.version, c.name)), std::vector<std::string>{c.reply}) << c.name;
    // The reply leaves first; the connection is closed by a later flush.
    EXPECT_TRUE(PeerOpen(peer)) << c.name;
    Advance(CCMD_CLOSE_DELAY_MS);
    SrvFlushAndCloseGames(1, 0);
    EXPECT_FALSE(PeerOpen(peer)) << c.name;
  }
  EXPECT_EQ(Clients(), 1u);
}

TEST_F(CreateJoinJoin, ANinthClientIsAnsweredFifteen) {
  // Seven joins and the host make eight clients. The names end in letters because a digit would
  // get the join ignored.
  for (int i = 0; i < 7; ++i) {
    const u32 peer = Connect();
    ASSERT_EQ(JoinAs(peer, JoinMsg(1, 14, ("Pl" + std::string(1, char('a' + i))).c_str())).size(), 3u) << i;
  }
  ASSERT_EQ(Clients(), 8u);
  const u32 ninth = Connect();
  EXPECT_EQ(JoinAs(ninth, JoinMsg(1, 14, "Ninth")), std::vector<std::string>{"b40f000000"});
  // One millisecond before the delay is up the connection must survive a flush, so that the reply
  // can still reach the peer; at the full delay the next flush closes it.
  Advance(CCMD_CLOSE_DELAY_MS - 1);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_TRUE(PeerOpen(ninth));
  Advance(1);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_FALSE(PeerOpen(ninth));
}

TEST_F(CreateJoinJoin, JoinsThatFailTheirOwnChecksAreIgnored) {
  const struct {
    const char* name;
    u8 cls;
    u8 language;
  } kCases[] = {{"a1", 0, 0}, {"..\\x", 0, 0}, {"Fine", 7, 0}, {"Fine", 0, 14}};
  for (const auto& c : kCases) {
    const u32 peer = Connect();
    EXPECT_TRUE(JoinAs(peer, JoinMsg(1, 14, c.name, c.cls, c.language)).empty()) << c.name;
  }
  EXPECT_EQ(Clients(), 1u);
}

// A create refused for its name alone is answered with its join failure.
TEST_F(CreateJoinJoin, RemoteCreatesOfTheServersOwnTypesGetNoReply) {
  const u32 before = SrvCountGames();
  for (const auto& m : {CreateMsg("Disk", 3, 0, "Remote", 4), CreateMsg("Disk", 0, 0, "Remote", 4),
                        CreateMsg("Disk", 1, 0, "Remote", 0x00100000)}) {
    const u32 peer = Connect();
    EXPECT_TRUE(JoinAs(peer, m).empty());
    // A refused create does not cost the peer its connection, whether it was answered or not.
    EXPECT_TRUE(PeerOpen(peer));
  }
  const u32 peer = Connect();
  EXPECT_EQ(JoinAs(peer, CreateMsg("Disk", 1, 0, "..\\x", 4)), std::vector<std::string>{"b406000000"});
  EXPECT_TRUE(PeerOpen(peer));
  EXPECT_EQ(SrvCountGames(), before);
}

TEST_F(CreateJoinJoin, UploadChunksAreHeldAndARefusedOneDropsTheClient) {
  const u32 b = Connect();
  ASSERT_EQ(JoinAs(b, JoinMsg(1, 14, "Second")).size(), 3u);
  // A chunk message is the id 6C, a length byte, the image's total in four bytes with the lowest
  // first, then the bytes themselves.
  auto chunk = [](u32 total, std::vector<u8> bytes) {
    std::vector<u8> m = {0x6C, static_cast<u8>(bytes.size()), static_cast<u8>(total), static_cast<u8>(total >> 8),
                         static_cast<u8>(total >> 16), static_cast<u8>(total >> 24)};
    m.insert(m.end(), bytes.begin(), bytes.end());
    m.push_back(0);  // the byte the transport's size counts past the chunk
    return m;
  };
  std::vector<u8> m = chunk(6, {1, 2, 3});
  CCmdProcessConnectionMessage(b, m.data(), static_cast<u32>(m.size()));
  m = chunk(6, {4, 5, 6});
  CCmdProcessConnectionMessage(b, m.data(), static_cast<u32>(m.size()));
  {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(1));
    ASSERT_NE(g, nullptr);
    ClientRecord* c = ClientFindById(g, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ClientGetSaveImageSize(c), 6u);
    SrvUnlockGame(g);
  }
  // A length byte that does not match the message is not a chunk at all.
  m = chunk(6, {1, 2});
  // The byte says 3 but two are sent. The image of 6 is already complete, so a chunk that reached
  // the upload would be refused and drop the client; that it stays shows the message was ignored
  // earlier.
  m[1] = 3;
  CCmdProcessConnectionMessage(b, m.data(), static_cast<u32>(m.size()));
  EXPECT_EQ(Clients(), 2u);

  const u32 c = Connect();
  ASSERT_EQ(JoinAs(c, JoinMsg(1, 14, "Third")).size(), 3u);
  // A total equal to the limit is already too much. The client leaves the game and its connection
  // closes at once, with no delay to wait for.
  m = chunk(CLIENT_UPLOAD_LIMIT, {1});
  CCmdProcessConnectionMessage(c, m.data(), static_cast<u32>(m.size()));
  EXPECT_EQ(Clients(), 2u);
  EXPECT_FALSE(PeerOpen(c));
}

TEST_F(CreateJoinJoin, TheGameListNamesEveryGameAndEnds) {
  ASSERT_NE(JoinAs(Connect(), JoinMsg(1, 14, "Second")).size(), 0u);
  const std::vector<u8> m = CreateMsg("Beta", 2, 0, "Third", 4);
  CCmdProcessConnectionMessage(Connect(), m.data(), static_cast<u32>(m.size()));
  // An entry: the name in 48 bytes, u16 clients, u16 game number.
  auto entry = [](const char* name, u16 clients, u16 number) {
    u8 e[53] = {0xB2};
    std::memcpy(e + 1, name, std::strlen(name));
    e[49] = static_cast<u8>(clients);
    e[50] = static_cast<u8>(clients >> 8);
    e[51] = static_cast<u8>(number);
    e[52] = static_cast<u8>(number >> 8);
    return srvtest::Hex(e, sizeof(e));
  };
  const u32 asker = Connect();
  // The asker needs no game of its own. An entry with an empty name, 0 clients and number 0xFFFF
  // ends the list.
  EXPECT_EQ(JoinAs(asker, std::vector<u8>{0x6A}),
            (std::vector<std::string>{entry("Alpha", 2, 1), entry("Beta", 1, 2), entry("", 0, 0xFFFF)}));
}


// Sets a client's state as the join and the frame would.
void SetState(u32 conn, u32 state) {
  KGAMEDATA* g = SrvLockGameOfClient(conn);
  // A failed assertion returns from this helper alone, not from the test that called it.
  ASSERT_NE(g, nullptr);
  ClientSetState(ClientFindById(g, conn), state);
  SrvUnlockGame(g);
}

TEST_F(CreateJoinJoin, EnteringTheActIsTakenOnlyInStateOne) {
  const u32 b = Connect();
  ASSERT_EQ(JoinAs(b, JoinMsg(1, 14, "Second")).size(), 3u);
  // In each of these states the message is ignored without a reply and the client keeps its place;
  // the state is forced each time, since the join left it at settings sent.
  for (u32 state : {CLIENT_STATE_CREATED, CLIENT_STATE_ACT_PREPARED, CLIENT_STATE_PLAYING}) {
    SetState(b, state);
    EXPECT_TRUE(JoinAs(b, std::vector<u8>{0x6B}).empty()) << state;
    EXPECT_EQ(Clients(), 2u) << state;
  }
  // In state 1 without an uploaded character the add fails: the loader's code,
  // the client removed, the connection closed after the reply.
  SetState(b, CLIENT_STATE_SETTINGS_SENT);
  const std::vector<std::string> got = JoinAs(b, std::vector<u8>{0x6B});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].substr(0, 2), "b4");
  // The exact code is left open; it just must not be 0.
  EXPECT_NE(got[0], "b400000000");
  EXPECT_EQ(Clients(), 1u);
  Advance(CCMD_CLOSE_DELAY_MS);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_FALSE(PeerOpen(b));
}

TEST_F(CreateJoinJoin, LeavingIsTakenFromPlayersAndTheHostEmptiesItsGame) {
  const u32 b = Connect(), c = Connect();
  ASSERT_EQ(JoinAs(b, JoinMsg(1, 14, "Second")).size(), 3u);
  ASSERT_EQ(JoinAs(c, JoinMsg(1, 14, "Third")).size(), 3u);
  // Not yet playing: ignored.
  EXPECT_TRUE(JoinAs(b, std::vector<u8>{0x69}).empty());
  EXPECT_EQ(Clients(), 3u);

  // One that is not the host leaves alone: 0x05, 0x06, then 0xB0.
  SetState(b, CLIENT_STATE_PLAYING);
  EXPECT_EQ(JoinAs(b, std::vector<u8>{0x69}), (std::vector<std::string>{"05", "06", "b0"}));
  EXPECT_EQ(Clients(), 2u);
  Advance(CCMD_CLOSE_DELAY_MS);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_FALSE(PeerOpen(b));
  EXPECT_TRUE(PeerOpen(c));

  // The host's leaving takes every other client with it.
  Sent(m_host);
  SetState(m_host, CLIENT_STATE_PLAYING);
  EXPECT_EQ(JoinAs(m_host, std::vector<u8>{0x69}), (std::vector<std::string>{"05", "06", "b0"}));
  // The third client is not playing yet, but it is taken out with the same three messages as a
  // player. It got no word of the second one's leaving, which would show up here as an extra
  // message.
  EXPECT_EQ(Sent(c), (std::vector<std::string>{"05", "06", "b0"}));
  EXPECT_EQ(Clients(), 0u);
  // Then the lost connections' 0x70 find nobody.
  for (u32 conn : {m_host, c}) CCmdProcessConnectionMessage(conn, std::vector<u8>{0x70}.data(), 1);
  Advance(CCMD_CLOSE_DELAY_MS);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_FALSE(PeerOpen(m_host));
  EXPECT_FALSE(PeerOpen(c));
}

// The 40-byte event message in hex: kind, its two 16-byte names.
std::string EventHex(u8 kind, const std::string& name, const std::string& account) {
  u8 m[40] = {0x5A, kind};
  // At most 15 characters are copied, so each 16-byte name keeps a zero at its end.
  std::memcpy(m + 8, name.data(), std::min<size_t>(name.size(), 15));
  std::memcpy(m + 24, account.data(), std::min<size_t>(account.size(), 15));
  return srvtest::Hex(m, 40);
}

TEST_F(CreateJoinJoin, PlayersInTheGameAreToldWhoLeftOrWasDroppedByCharacterAndAccount) {
  const u32 b = Connect(), c = Connect(), d = Connect();
  ASSERT_EQ(JoinAs(b, JoinMsg(1, 14, "Second")).size(), 3u);
  ASSERT_EQ(JoinAs(c, JoinMsg(1, 14, "Third")).size(), 3u);
  ASSERT_EQ(JoinAs(d, JoinMsg(1, 14, "Fourth")).size(), 3u);
  {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(1));
    ASSERT_NE(g, nullptr);
    // An account longer than the event's field is cut to 15 characters.
    std::strcpy(ClientFindById(g, b)->szAccount, "an-account-of-twenty-two");
    SrvUnlockGame(g);
  }
  // The fourth client is left out on purpose, to show that events go to playing clients only.
  for (u32 conn : {m_host, b, c}) SetState(conn, CLIENT_STATE_PLAYING);
  Sent(m_host);
  Sent(c);
  Sent(d);
  EXPECT_EQ(JoinAs(b, std::vector<u8>{0x69}), (std::vector<std::string>{"05", "06", "b0"}));
  const std::string left = EventHex(3, "Second", "an-account-of-twenty-two");
  EXPECT_EQ(Sent(m_host), std::vector<std::string>{left});
  EXPECT_EQ(Sent(c), std::vector<std::string>{left});
  EXPECT_TRUE(Sent(d).empty()) << "a client not yet in the game is told nothing";

  // A dropped client: the event of the drop's kind (0).
  SrvLeaveGame(c, 0);
  // The leave was called directly and not through JoinAs, so the queued event has to be flushed by
  // hand.
  SrvFlushAndCloseGames(1, 0);
  EXPECT_EQ(Sent(m_host), std::vector<std::string>{EventHex(0, "Third", "")});
  EXPECT_EQ(Clients(), 2u);
}

TEST_F(CreateJoinJoin, TheFixedSeedSeedsEveryNewGame) {
  SrvSetFixedSeed(1234);
  const u32 handle = CreateFrom(Connect(), CreateMsg("Seeded", 1, 0, "Seedy", 4));
  // -1 turns the fixed seed off for games made from now on; the first game keeps 1234 and its
  // mark.
  SrvSetFixedSeed(-1);
  const u32 clock = CreateFrom(Connect(), CreateMsg("Clocked", 1, 0, "Clocky", 4));
  KGAMEDATA* g = SrvLockGame(handle);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->bFixedSeed, 1u);
  EXPECT_EQ(g->dwInitSeed, 1234u);
  SrvUnlockGame(g);
  g = SrvLockGame(clock);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->bFixedSeed, 0u);
  SrvUnlockGame(g);
}

}  // namespace
