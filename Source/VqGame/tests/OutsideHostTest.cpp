// What an outside host asks of the running games: counts by kind and age,
// lists, unit names, descriptions and tallies, and texts to one game, where only the
// host's own call can set the crash-test switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/OutsideHost.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

class OutsideHost : public srvtest::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    m_table = *SrvGetDoNothingHost();
    SrvSetOutsideHost(&m_table);
  }
  void TearDown() override {
    SrvSetOutsideHost(nullptr);
    ServerFixture::TearDown();
  }
  u16 Make(const char* name, u32 flags) {
    u16 id = 0;
    EXPECT_TRUE(SrvCreateGameForHost(name, "", "", flags, 0, 0, 0, &id)) << name;
    return id;
  }
  OutsideHostInterface m_table{};
};

TEST_F(OutsideHost, GamesAreCountedByKindAgeAndListedById) {
  const u16 a = Make("Alpha", 0), b = Make("Beta", 0x100000), c = Make("Gamma", 0x100000);
  ASSERT_TRUE(a && b && c);
  // Ages: 0, just under one step and three steps and more.
  for (auto [id, frames] : {std::pair<u16, i32>{b, 7499}, {c, 7500 * 3 + 1}}) {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(id));
    ASSERT_NE(g, nullptr);
    g->nFrame = frames;
    SrvUnlockGame(g);
  }
  u32 expansion = 0;
  for (u16 id : {a, b, c}) {
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(id));
    expansion += g->bExpansion ? 1 : 0;
    SrvUnlockGame(g);
  }
  EXPECT_EQ(SrvCountExpansionGames(), expansion);
  u16 ages[3] = {9, 9, 9};
  SrvGamesByAge(ages, 3);
  EXPECT_EQ((std::vector<u16>(ages, ages + 3)), (std::vector<u16>{2, 0, 1})) << "the last step is open-ended";
  u16 ids[8] = {};
  EXPECT_EQ(SrvListGameIds(ids, 8), 3u);
  EXPECT_EQ(SrvListGameIds(ids, 2), 2u) << "no more than asked";
  u32 all[4] = {7, 7, 7, 7};
  SrvCountAllUnits(all);
  EXPECT_EQ(all[0], 3u);
  EXPECT_EQ(all[2], 0u);
  EXPECT_EQ(SrvGetClientCount(SrvGetGameHandle(a)), 0u);
}

TEST_F(OutsideHost, UnitsAreDescribedAndTalliedByTheNameOfTheirKind) {
  const u16 id = Make("Delta", 0);
  ASSERT_TRUE(id);
  const u32 handle = SrvGetGameHandle(id);
  // A game of the host has no units until players join.
  EXPECT_EQ(SrvCountUnitsOfGame(handle), 0u);
  SrvUnitTally tally[4] = {};
  EXPECT_EQ(SrvTallyUnits(handle, tally, 4, UNIT_MISSILE), 0u);
  EXPECT_EQ(SrvTallyUnits(handle, tally, 4, 9), 0u) << "no such type";
  const u32 types[2] = {UNIT_MISSILE, 9}, which[2] = {1, 1};
  SrvUnitDescription d[2] = {};
  SrvDescribeUnits(handle, 2, types, which, d);
  for (const SrvUnitDescription& x : d) {
    EXPECT_EQ(x.dwClassId, 0xFFFFFFFFu) << "a unit that is gone";
    EXPECT_EQ(x.szName[0], 0);
  }
  const struct {
    u32 type, cls;
    const char* name;
  } names[] = {{UNIT_PLAYER, 0, "Amazon"}, {UNIT_PLAYER, 6, "Assassin"}, {UNIT_PLAYER, 7, "Invalid Class"},
               {UNIT_MISSILE, 12, "Missile 12"}};
  for (const auto& n : names) {
    char out[64];
    SrvUnitHostName(n.type, n.cls, out, sizeof(out));
    EXPECT_STREQ(out, n.name);
  }
  EXPECT_EQ(SrvDescribePlayers(handle, d, 2), 0u);
  EXPECT_EQ(SrvDescribePlayers(0, d, 2), 0u);
}

TEST_F(OutsideHost, OnlyTheHostsTextToAGameSetsItsTestSwitch) {
  const u16 id = Make("Omega", 0);
  ASSERT_TRUE(id);
  const u32 handle = SrvGetGameHandle(id);
  auto switched = [&] {
    KGAMEDATA* g = SrvLockGame(handle);
    const u32 s = g->dwTestSwitch;
    g->dwTestSwitch = 0;
    SrvUnlockGame(g);
    return s;
  };
  const struct {
    const char* text;
    u32 want;
  } cases[] = {{"hello", 0}, {"<ABEND> 3", 3}, {"<ABEND> C", 3}, {"<ABEND>3", 0}, {"<ABEND> ", 0}, {" <ABEND> 2", 0}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SrvTextToGame(handle, c.text));
    EXPECT_EQ(switched(), c.want) << c.text;
  }
  EXPECT_FALSE(SrvTextToGame(0, "<ABEND> 1"));
  // The broadcast to every game carries the text as it is.
  SrvBroadcastText(0, 1, "<ABEND> 2");
  EXPECT_EQ(switched(), 0u);
  // A text past 255 characters is cut, never read past its end.
  EXPECT_TRUE(SrvTextToGame(handle, std::string(600, 'x').c_str()));
}

}  // namespace

// With a host, a silent client is dropped: after 10 s when it plays hardcore
// or answered more than 10 pings, after 45 s in any case; a client whose
// activity still lies ahead (it is joining) never. Without a host nobody is.
TEST_F(OutsideHost, SilentClientsAreDroppedByTheirSilencePingsAndHardcore) {
  const struct {
    const char* what;
    u32 silentMs, pings;
    bool hardcore, host, dropped;
  } kCases[] = {
      {"10 s, many pings", 10001, 11, false, true, true},
      {"10 s, ten pings", 10001, 10, false, true, false},
      {"exactly 10 s, many pings", 10000, 11, false, true, false},
      {"10 s, hardcore", 10001, 0, true, true, true},
      {"45 s", 45001, 0, false, true, true},
      {"exactly 45 s", 45000, 0, false, true, false},
      {"45 s without a host", 45001, 11, true, false, false},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    SrvSetOutsideHost(k.host ? &m_table : nullptr);
    const u16 id = Make("Idle", 0);
    const u32 conn = Connect();
    ClientRecord* c = Join(id, conn, "Sleeper");
    ASSERT_NE(c, nullptr);
    KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(id));
    ASSERT_NE(g, nullptr);
    c->nPings = k.pings;
    if (k.hardcore) ClientSetCharFlags(c, CHAR_FLAG_HARDCORE);
    c->dwLastActivity = SrvGetTickCount() - k.silentMs;
    SrvGameFrame(g);
    EXPECT_EQ(ClientFindById(g, conn) == nullptr, k.dropped);
    // Joining: its activity stamped ahead of now.
    if (ClientRecord* still = ClientFindById(g, conn)) {
      still->dwLastActivity = SrvGetTickCount() + 1000;
      SrvGameFrame(g);
      EXPECT_NE(ClientFindById(g, conn), nullptr);
    }
    SrvUnlockGame(g);
    CloseAll();
  }
}
