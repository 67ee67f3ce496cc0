// Joins into the games of an outside host: its join check decides, the
// record takes the account and token it answers, the character comes from
// the host (never from the client's upload), and whatever the host or the
// client sends out of turn drops that client alone.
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

struct Asked {
  std::string name, account;
  u32 token = 0, beside0 = 0, beside1 = 0;
  u16 gameId = 0;
};

struct HostLog {
  std::vector<Asked> checks;
  std::vector<Asked> wanted;  // name, account, token = client id
  std::vector<std::string> full;
  u32 accept = 1;
};
HostLog gHost;

u32 Check(const char* name, u32 token, u16 gameId, char* account, u32* clientToken, u32* v1, u32* v2, u32*, u32*) {
  gHost.checks.push_back({name, "", token, *v1, *v2, gameId});
  if (!gHost.accept) return 0;
  std::snprintf(account, 50, "acct-%s", name);
  *clientToken = token ^ 0x5A5A5A5Au;
  return 1;
}
void Wanted(const ClientRecord*, const char* name, u32 clientId, const char* account) {
  gHost.wanted.push_back({name, account, clientId, 0, 0, 0});
}
void Full(u32, const char* name, const char* account) { gHost.full.push_back(std::string(name) + "/" + account); }

std::vector<u8> JoinMsg(u16 gameId, u32 token, const char* character, u32 beside0 = 0, u32 beside1 = 0) {
  std::vector<u8> m(CCMD_JOIN_SIZE, 0);
  m[0] = 0x68;
  for (int i = 0; i < 4; ++i) {
    m[1 + i] = static_cast<u8>(token >> (8 * i));
    m[12 + i] = static_cast<u8>(beside0 >> (8 * i));
    m[16 + i] = static_cast<u8>(beside1 >> (8 * i));
  }
  m[5] = static_cast<u8>(gameId);
  m[6] = static_cast<u8>(gameId >> 8);
  // A version other than the local one: the host's games do not check it.
  m[8] = 99;
  std::memcpy(m.data() + 21, character, std::min<size_t>(std::strlen(character), 16));
  return m;
}

class HostJoin : public srvtest::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    gHost = HostLog{};
    m_table = *SrvGetDoNothingHost();
    m_table.pfnJoinCheck = Check;
    m_table.pfnCharacterWanted = Wanted;
    m_table.pfnGameFull = Full;
    SrvSetOutsideHost(&m_table);
    ASSERT_TRUE(SrvCreateGameForHost("Realm", "pw", "a realm game", 0x4 | (1u << 12), 0, 0, 0, &m_gameId));
  }
  void TearDown() override {
    SrvSetOutsideHost(nullptr);
    ServerFixture::TearDown();
  }
  // What the peer was sent for the message, as two-digit ids.
  std::vector<std::string> Ids(u32 conn, const std::vector<u8>& m) {
    Sent(conn);
    CCmdProcessConnectionMessage(conn, m.data(), static_cast<u32>(m.size()));
    SrvFlushAndCloseGames(1, 0);
    std::vector<std::string> ids;
    for (const std::string& s : Sent(conn)) ids.push_back(s.substr(0, 2));
    return ids;
  }
  ClientRecord* Record(u32 conn) {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(m_gameId));
    ClientRecord* c = g ? ClientFindById(g, conn) : nullptr;
    if (g) SrvUnlockGame(g);
    return c;
  }
  bool Closes(u32 conn) {
    Advance(CCMD_CLOSE_DELAY_MS);
    SrvFlushAndCloseGames(1, 0);
    return !PeerOpen(conn);
  }
  OutsideHostInterface m_table{};
  u16 m_gameId = 0;
};

TEST_F(HostJoin, TheHostMakesItsGameWithoutAClientAndRemoteCreatesAreRefused) {
  KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(m_gameId));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nClients, 0u);
  EXPECT_EQ(g->bGameType, 0);
  EXPECT_EQ(g->bDifficulty, 1);
  EXPECT_STREQ(g->szGamePassword, "pw");
  EXPECT_STREQ(g->szGameDescription, "a realm game");
  SrvUnlockGame(g);
  // A taken name gets the game's numbered name, as a client's creation does.
  u16 second = 0;
  ASSERT_TRUE(SrvCreateGameForHost("Realm", "", "", 0x4, 0, 0, 0, &second));
  EXPECT_NE(second, m_gameId);
  // A host keeping the characters makes every game itself.
  std::vector<u8> create(CCMD_CREATE_SIZE, 0);
  create[0] = 0x67;
  std::memcpy(create.data() + 1, "Mine", 4);
  std::memcpy(create.data() + 21, "Maker", 5);
  create[39] = 4;
  const u32 before = SrvCountGames();
  for (u32 conn : {Connect(), NET_LOCAL_CLIENT}) {
    CCmdProcessConnectionMessage(conn, create.data(), static_cast<u32>(create.size()));
    EXPECT_EQ(SrvCountGames(), before) << conn;
  }
}

TEST_F(HostJoin, AnAcceptedJoinWaitsForItsCharacterFromTheHost) {
  const u32 conn = Connect();
  EXPECT_EQ(Ids(conn, JoinMsg(m_gameId, 0x1234, "Ana", 0xAABBCCDD, 0x11223344)),
            (std::vector<std::string>{"01", "00"}));
  ASSERT_EQ(gHost.checks.size(), 1u);
  EXPECT_EQ(gHost.checks[0].name, "Ana");
  EXPECT_EQ(gHost.checks[0].token, 0x1234u);
  EXPECT_EQ(gHost.checks[0].gameId, m_gameId);
  EXPECT_EQ(gHost.checks[0].beside0, 0xAABBCCDDu);
  EXPECT_EQ(gHost.checks[0].beside1, 0x11223344u);
  ASSERT_EQ(gHost.wanted.size(), 1u);
  EXPECT_EQ(gHost.wanted[0].name, "Ana");
  EXPECT_EQ(gHost.wanted[0].account, "acct-Ana");
  EXPECT_EQ(gHost.wanted[0].token, conn);
  ClientRecord* c = Record(conn);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->szAccount, "acct-Ana");
  const u32 token = 0x1234u ^ 0x5A5A5A5Au;
  EXPECT_EQ(c->dwHostToken, token);
  // Entering the act before the character came is not taken.
  EXPECT_TRUE(Ids(conn, {0x6B}).empty());
  ASSERT_EQ(Record(conn), c);
  // The character in two chunks: the first awaits the rest, the last tells
  // the client it may enter.
  const std::vector<u8> image(300, 0x42);
  EXPECT_EQ(SrvRecvDatabaseCharacter(conn, image.data(), 0, 200, 300, SRV_CSDATA_SUCCESS, 7, 8, token), 1u);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_TRUE(Sent(conn).empty());
  EXPECT_EQ(SrvRecvDatabaseCharacter(conn, image.data() + 200, 200, 100, 300, SRV_CSDATA_SUCCESS, 7, 8, token), 100u);
  SrvFlushAndCloseGames(1, 0);
  std::vector<std::string> ids;
  for (const std::string& s : Sent(conn)) ids.push_back(s.substr(0, 2));
  EXPECT_EQ(ids, std::vector<std::string>{"02"});
  EXPECT_EQ(c->nSaveImageSize, 300u);
  EXPECT_EQ(c->adwHostValues[0], 7u);
  EXPECT_EQ(c->adwHostValues[1], 8u);
  EXPECT_EQ(c->dwClientFlags & CLIENT_FLAG_CHAR_REQUESTED, 0u);
  EXPECT_TRUE(PeerOpen(conn));
}

TEST_F(HostJoin, ARefusedJoinIsToldSoAndClosedAndNeverReachesTheGame) {
  gHost.accept = 0;
  const u32 conn = Connect();
  EXPECT_EQ(Ids(conn, JoinMsg(m_gameId, 9, "Ana")), std::vector<std::string>{"b4"});
  EXPECT_EQ(gHost.checks.size(), 1u);
  EXPECT_TRUE(gHost.wanted.empty());
  EXPECT_EQ(Record(conn), nullptr);
  EXPECT_TRUE(Closes(conn));
  // A host without a join check admits nobody.
  gHost.accept = 1;
  m_table.pfnJoinCheck = nullptr;
  const u32 other = Connect();
  EXPECT_EQ(Ids(other, JoinMsg(m_gameId, 9, "Ana")), std::vector<std::string>{"b4"});
  EXPECT_EQ(Record(other), nullptr);
}

TEST_F(HostJoin, ACharacterOutOfTurnOrAnUploadDropsTheClientAndBansIt) {
  const std::vector<u8> image(64, 1);
  const u32 ok = 0x77u ^ 0x5A5A5A5Au;
  const struct {
    const char* what;
    u32 result, offset, length, total, token;
    bool upload;
  } kCases[] = {
      {"a failed result", 3, 0, 64, 64, ok, false},
      {"another token", 0, 0, 64, 64, ok + 1, false},
      {"no bytes", 0, 0, 0, 64, ok, false},
      {"a chunk out of order", 0, 10, 54, 64, ok, false},
      {"a total over the limit", 0, 0, 64, CLIENT_UPLOAD_LIMIT, ok, false},
      {"an upload from the client", 0, 0, 0, 0, ok, true},
  };
  for (const auto& k : kCases) {
    const std::string name = std::string("Pl") + char('a' + (&k - kCases));
    const u32 conn = Connect();
    ASSERT_EQ(Ids(conn, JoinMsg(m_gameId, 0x77, name.c_str())).size(), 2u) << k.what;
    ASSERT_NE(Record(conn), nullptr) << k.what;
    if (k.upload) {
      std::vector<u8> chunk = {0x6C, 4, 4, 0, 0, 0, 1, 2, 3, 4, 0};
      CCmdProcessConnectionMessage(conn, chunk.data(), static_cast<u32>(chunk.size()));
    } else {
      EXPECT_EQ(SrvRecvDatabaseCharacter(conn, k.length ? image.data() : nullptr, k.offset, k.length, k.total, k.result,
                                         0, 0, k.token),
                0u)
          << k.what;
    }
    EXPECT_EQ(Record(conn), nullptr) << k.what;
    // A character the host could not give is told as a join failure.
    const std::vector<std::string> told = Sent(conn);
    if (k.result) EXPECT_EQ(told.empty() ? "" : told[0], "b40e000000") << k.what;
    EXPECT_TRUE(Closes(conn)) << k.what;
  }
  // A character for a client that is in no game changes nothing.
  EXPECT_EQ(SrvRecvDatabaseCharacter(999, image.data(), 0, 64, 64, 0, 0, 0, ok), 0u);
}

TEST_F(HostJoin, AFullGameTellsTheHostWhoWasTurnedAway) {
  for (u32 i = 0; i < GAME_MAX_CLIENTS; ++i) {
    const std::string name = std::string("Pl") + char('a' + i);
    ASSERT_EQ(Ids(Connect(), JoinMsg(m_gameId, i, name.c_str())).size(), 2u) << i;
  }
  const u32 ninth = Connect();
  Ids(ninth, JoinMsg(m_gameId, 50, "Ninth"));
  EXPECT_EQ(gHost.full, std::vector<std::string>{"Ninth/acct-Ninth"});
  EXPECT_FALSE(PeerOpen(ninth));
}

}  // namespace
