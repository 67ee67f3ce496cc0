// Arena scores: kills weighted by the arena row, the changed scores each
// client is sent, and the clamped stat change used for gold.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"

namespace {

// Plays kills between kit units and checks the scores they leave, the messages queued for clients
// and the clamped stat change behind gold. A score is read through its player's unit, while the
// arena's flags and type belong to the game, so a test may free either one alone. A kill marks the
// score and the arena as changed, sending reads those marks, and they stay until cleared
// explicitly.
class ArenaScore : public srvtest::UnitKit {
 protected:
  Unit* Player() { return New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1); }
  // Returns a reference, so a test can plant a starting score directly, without going through a
  // kill.
  static i32& Score(Unit* p) { return ArenaGetScore(p)->nScore; }
  // The arena values (unit id, score's low 16 bits) queued for the client.
  static std::vector<std::pair<u32, u16>> Sent(ClientRecord* c) {
    // Each message is the byte 0x65, the unit id at offset 1 and the low half of the score at
    // offset 5. Freeing the queue at the end means a call returns only what was queued since the
    // previous one.
    std::vector<std::pair<u32, u16>> out;
    for (ClientMessageBlock* b = ClientQueueGetHead(c); b; b = b->pNext)
      for (u32 at = 0; at + SCMD_ARENA_VALUE_SIZE <= b->nUsed; at += SCMD_ARENA_VALUE_SIZE) {
        EXPECT_EQ(b->abData[at], 0x65);
        out.emplace_back(KLoad32(b->abData + at + 1), KLoad16(b->abData + at + 5));
      }
    ClientQueueFreeAll(c);
    return out;
  }
  ClientRecord* Client(u32 id, Unit* player, u32 state) {
    ClientRecord* c = ClientCreate(m_game, id, 0, ("c" + std::to_string(id)).c_str(), "");
    ClientSetPlayerUnit(c, player);
    ClientSetState(c, state);
    return c;
  }
};

// GoogleTest runs suites whose names end in DeathTest before the others, so the halting checks get
// a suite of their own.
class ArenaScoreDeathTest : public ArenaScore {};

// The killer's score moves first, and the victim's share is taken from the killer's new score, not
// the old one. Division truncates: a 10 percent share of -15 would be -1, not -2. At INT32_MIN a
// percent product no longer fits 32 bits, and a wrapped one could push the score off its bound.
TEST_F(ArenaScore, KillsMoveScoresByTheArenaRow) {
  const ArenaRecord row = *DataTablesGetArenaRecord(0);
  struct Case {
    const char* name;
    i32 killer0, victim0;  // scores before
    bool suicide;
    i32 killer1, victim1;  // after
  } cases[] = {
      {"a player kills a player", 0, 0, false, row.nPlayerKill,
       row.nPlayerDeath + row.nPlayerDeathPercent * row.nPlayerKill / 100},
      {"the killer takes a share of the victim's score", 0, 200, false,
       row.nPlayerKill + row.nPlayerKillPercent * 200 / 100,
       200 + row.nPlayerDeath + row.nPlayerDeathPercent * (row.nPlayerKill + row.nPlayerKillPercent * 200 / 100) / 100},
      {"shares round toward zero", 0, -15, false, row.nPlayerKill + row.nPlayerKillPercent * -15 / 100,
       -15 + row.nPlayerDeath + row.nPlayerDeathPercent * (row.nPlayerKill + row.nPlayerKillPercent * -15 / 100) / 100},
      {"a player kills itself", 7, 7, true, 7 + row.nSuicide, 7 + row.nSuicide},
      {"scores stay within 32 bits", INT32_MAX - 1, INT32_MAX, false, INT32_MAX, INT32_MAX},
      {"and their shares are taken in 64 bits", INT32_MIN, INT32_MIN, false, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    Unit* killer = Player();
    // In a suicide both names point to one unit, so nSuicide must be applied once: 7 becomes 7 +
    // nSuicide.
    Unit* victim = c.suicide ? killer : Player();
    Score(killer) = c.killer0;
    Score(victim) = c.victim0;
    ArenaScoreKill(m_game, killer, victim);
    EXPECT_EQ(Score(killer), c.killer1) << c.name;
    EXPECT_EQ(Score(victim), c.victim1) << c.name;
    EXPECT_EQ(ArenaGetScore(victim)->dwChanged, 1u) << c.name;
    EXPECT_TRUE(ArenaGetFlags(m_game) & ARENA_FLAG_SCORE_CHANGED) << c.name;
  }
}

// The player's score moves by nMonsterKill when the monster kills it and by nMonsterDeath when it
// kills the monster. The last three kills, with no player, no killer or an object as killer, must
// leave it alone.
TEST_F(ArenaScore, MonstersCountOnlyAgainstPlayers) {
  const ArenaRecord row = *DataTablesGetArenaRecord(0);
  Unit* p = Player();
  Unit* m = New(UNIT_MONSTER, MonsterClass());
  ArenaScoreKill(m_game, m, p);
  EXPECT_EQ(Score(p), row.nMonsterKill);
  ArenaScoreKill(m_game, p, m);
  EXPECT_EQ(Score(p), row.nMonsterKill + row.nMonsterDeath);
  ArenaScoreKill(m_game, m, New(UNIT_MONSTER, MonsterClass()));
  ArenaScoreKill(m_game, nullptr, p);
  ArenaScoreKill(m_game, New(UNIT_OBJECT, 0), p);
  EXPECT_EQ(Score(p), row.nMonsterKill + row.nMonsterDeath);
}

// The scores stay readable after the arena is freed, and the kill returns quietly instead of
// halting.
TEST_F(ArenaScore, AGameWithoutAnArenaRecordScoresNothing) {
  Unit* a = Player();
  Unit* b = Player();
  ArenaFree(m_game);
  ArenaScoreKill(m_game, a, b);
  EXPECT_EQ(Score(a), 0);
  EXPECT_EQ(Score(b), 0);
}

// Of 0x40A only 0x2 is kept.
TEST_F(ArenaScore, TheCreationFlagsDropTheScoreFlag) {
  ArenaFree(m_game);
  ArenaCreate(m_game, 0x400 | 0x2 | 0x8, 3);
  EXPECT_EQ(ArenaGetFlags(m_game), 0x2u);
  EXPECT_EQ(ArenaGetType(m_game), 3);
}

TEST_F(ArenaScore, ClientsWithTheArenaFlagHearEveryChangedScore) {
  Unit* a = Player();
  Unit* b = Player();
  Unit* c = Player();
  ClientRecord* ca = Client(1, a, CLIENT_STATE_PLAYING);
  ClientRecord* cb = Client(2, b, CLIENT_STATE_PLAYING);
  ClientRecord* cc = Client(3, c, CLIENT_STATE_PLACED);
  // Setting the arena flag sends every playing player's score.
  ClientSetArenaFlag(ca, 1);
  // Order matters in these comparisons: the full list comes as b, a, the changed scores below as
  // a, b. The third player is only placed, so it is absent.
  EXPECT_EQ(Sent(ca), (std::vector<std::pair<u32, u16>>{{b->dwUnitId, 0}, {a->dwUnitId, 0}}));
  ArenaScoreKill(m_game, a, b);
  ArenaSendChangedScores(m_game, ca);
  ArenaSendChangedScores(m_game, cb);
  ArenaSendChangedScores(m_game, cc);
  const auto low = [](Unit* p) { return static_cast<u16>(Score(p) & 0xFFFF); };
  EXPECT_EQ(Sent(ca), (std::vector<std::pair<u32, u16>>{{a->dwUnitId, low(a)}, {b->dwUnitId, low(b)}}));
  // Without the arena flag a client hears only its own change. It still arrives after the first
  // client was served, because sending does not clear the marks.
  EXPECT_EQ(Sent(cb), (std::vector<std::pair<u32, u16>>{{b->dwUnitId, low(b)}}));
  EXPECT_TRUE(Sent(cc).empty());
  // Once the view update passed nothing is changed any more.
  ArenaClearScoreChanged(a);
  ArenaClearScoreChanged(b);
  ArenaClearChanged(m_game);
  ArenaSendChangedScores(m_game, ca);
  EXPECT_TRUE(Sent(ca).empty());
  // All scores: the playing players', and its own for one not yet playing.
  ArenaSendAllScores(m_game, cc);
  const auto all = Sent(cc);
  // Two playing players plus the client's own score, which comes last.
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(all.back().first, c->dwUnitId);
  ArenaSendAllScores(m_game, ca);
  EXPECT_EQ(Sent(ca).size(), 2u);
}

// Passing a gold limit empties the stat rather than capping it: 100 + 29900 gives 30000, but 100 +
// 29901 gives 0. Stat 0 instead saturates at INT32_MAX.
TEST_F(ArenaScore, ClampedAddsStopAtZeroAndAtTheGoldLimits) {
  Unit* p = Player();
  StatsSetUnitStat(p, 12, 3, 0);  // level 3: 30000 gold at most
  Unit* m = New(UNIT_MONSTER, MonsterClass());
  struct Case {
    const char* name;
    Unit* unit;
    i32 stat, before, amount, after;
  } cases[] = {
      {"a fall below zero stops at zero", p, 14, 30, -50, 0},
      {"gold within the limit is added", p, 14, 100, 29900, 30000},
      {"gold past the limit sets zero", p, 14, 100, 29901, 0},
      {"stash gold past 2,500,000 sets zero", p, 15, 2500000, 1, 0},
      {"a monster has no gold limit", m, 14, 0, 40000, 40000},
      {"another stat past 32 bits stays at the top", p, 0, INT32_MAX - 5, 10, INT32_MAX},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(c.unit, c.stat, c.before, 0);
    UnitAddStatClamped(c.unit, c.stat, c.amount);
    EXPECT_EQ(StatsGetUnitStat(c.unit, c.stat, 0), c.after) << c.name;
  }
  // A null unit must be accepted without a crash.
  UnitAddStatClamped(nullptr, 14, 5);
}

// The second halt has a valid killer, but the victim's score was freed. Reading the flags without
// an arena halts too, unlike scoring a kill.
TEST_F(ArenaScoreDeathTest, AScoreNeedsAPlayerWithItsData) {
  Unit* item = New(UNIT_ITEM, 0);
  Unit* p = Player();
  ArenaFreeScore(m_game, p);
  EXPECT_HALTS(ArenaCreateScore(m_game, item));
  EXPECT_HALTS(ArenaScoreKill(m_game, Player(), p));
  ArenaFree(m_game);
  EXPECT_HALTS(ArenaGetFlags(m_game));
}

}  // namespace
