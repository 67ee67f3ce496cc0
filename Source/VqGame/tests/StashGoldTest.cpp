// The town stash: operating it opens it for the player (0x77 code 16), and
// while it is open the trade actions move gold between the character and
// the stash within both limits; every other request moves nothing.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrStash.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Plays stash requests as a client would send them and checks the two gold stats, the interact
// target and the messages sent back. Operating the stash object makes it the player's interact
// target and announces it; a trade action then works on that open stash until the close action
// clears the target. Carried and stashed gold are neighbouring stats of the player, so each test
// can set both sides directly. A row has to open the stash before its action, or nothing would
// move.
class StashGold : public srvtest::ObjectKit {
 protected:
  void SetUp() override {
    srvtest::ObjectKit::SetUp();
    m_stash = Object(STASH_OBJECT_CLASS, 32);
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use m_stash
    // unchecked.
    ASSERT_NE(m_stash, nullptr);
  }
  // Message 0x4F with the action and the 32-bit amount in two halves.
  void Action(u16 action, u32 amount) {
    // The high half goes first: 100000 is 0x186A0, sent as 1 and then 0x86A0. Swapping the halves
    // would ask for a different amount.
    u8 m[7] = {0x4F};
    KStore16(m + 1, action);
    KStore16(m + 3, static_cast<u16>(amount >> 16));
    KStore16(m + 5, static_cast<u16>(amount & 0xFFFF));
    PlrMsgDispatch(m_game, m_player, m, 7);
  }
  // Looks through the messages that arrived since the last read, so a second call does not find
  // the same opening again.
  bool Opened() {
    for (const std::vector<u8>& m : Messages())
      if (m[0] == 0x77 && m[1] == 16) return true;
    return false;
  }
  i32 Carried() { return StatsGetUnitStat(m_player, STATS_GOLD, 0); }
  i32 Stashed() { return StatsGetUnitStat(m_player, STATS_GOLD + 1, 0); }

  Unit* m_stash = nullptr;
};

TEST_F(StashGold, OperatingTheStashOpensItAndOnlyTheStashClassOpens) {
  // Drops what entering the world sent, so Opened sees just what the operate call causes.
  Messages();
  Operate(m_stash, m_player);
  u32 type = 0, id = 0;
  ASSERT_TRUE(SUnitGetInteractTarget(m_player, &type, &id));
  EXPECT_EQ(type, u32{UNIT_OBJECT});
  EXPECT_EQ(id, m_stash->dwUnitId);
  EXPECT_TRUE(Opened());
  Action(STASH_ACTION_CLOSE, 0);
  EXPECT_FALSE(SUnitGetInteractTarget(m_player, &type, &id)) << "closing clears the target";
  // Another class on the same operate row is no stash.
  Unit* other = Object(STASH_OBJECT_CLASS + 1, 32);
  ASSERT_NE(other, nullptr);
  Operate(other, m_player);
  // The target cleared by the close stays cleared, so operating the other object set none.
  EXPECT_FALSE(SUnitGetInteractTarget(m_player, &type, &id));
  EXPECT_FALSE(Opened());
}

TEST_F(StashGold, GoldMovesBothWaysWithinTheCharactersAndTheStashsLimits) {
  struct Case {
    const char* what;
    i32 level, carried, stashed;
    u16 action;
    // Unsigned as on the wire, but judged as signed: 0xFFFFFFFB is -5 and is refused like 0.
    u32 amount;
    i32 carriedAfter, stashedAfter;
    // Set just for a withdrawal that would overfill the character; the other refusals raise no
    // event.
    bool tooMuch;
  };
  // Deposits are cut to the room left: with 2450000 stashed and a limit of 2500000 at level 15, a
  // deposit of 100000 moves 50000. Withdrawals are refused whole: at level 1 the character holds
  // 10000, so 9800 + 200 passes, while 9900 + 200 moves nothing. Asking for more than the source
  // holds also moves nothing, even though part of it is there.
  const Case cases[] = {
      {"deposit", 10, 1000, 500, STASH_ACTION_DEPOSIT, 500, 500, 1000, false},
      {"deposit up to the stash's limit", 15, 150000, 2450000, STASH_ACTION_DEPOSIT, 100000, 100000, 2500000, false},
      {"deposit into a full stash", 15, 1000, 2500000, STASH_ACTION_DEPOSIT, 10, 1000, 2500000, false},
      {"deposit past the purse", 10, 1000, 0, STASH_ACTION_DEPOSIT, 1001, 1000, 0, false},
      {"deposit nothing", 10, 1000, 0, STASH_ACTION_DEPOSIT, 0, 1000, 0, false},
      {"deposit a negative amount", 10, 1000, 0, STASH_ACTION_DEPOSIT, 0xFFFFFFFBu, 1000, 0, false},
      {"withdraw", 10, 500, 500, STASH_ACTION_WITHDRAW, 200, 700, 300, false},
      {"withdraw to the limit", 1, 9800, 500, STASH_ACTION_WITHDRAW, 200, 10000, 300, false},
      {"withdraw past the limit", 1, 9900, 500, STASH_ACTION_WITHDRAW, 200, 9900, 500, true},
      {"withdraw past the stash", 10, 0, 500, STASH_ACTION_WITHDRAW, 501, 0, 500, false},
      {"withdraw a negative amount", 10, 0, 500, STASH_ACTION_WITHDRAW, 0x80000000u, 0, 500, false},
  };
  for (const Case& c : cases) {
    // Stat 12 is the level, on which both limits depend.
    StatsSetUnitStat(m_player, 12, c.level, 0);
    StatsSetUnitStat(m_player, STATS_GOLD, c.carried, 0);
    StatsSetUnitStat(m_player, STATS_GOLD + 1, c.stashed, 0);
    // Cleared for each row, or the event raised by the row past the limit would still be seen in
    // the rows after it.
    m_player->wPendingEvent = 0;
    Operate(m_stash, m_player);
    Action(c.action, c.amount);
    EXPECT_EQ(Carried(), c.carriedAfter) << c.what;
    EXPECT_EQ(Stashed(), c.stashedAfter) << c.what;
    EXPECT_EQ(m_player->wPendingEvent == STASH_EVENT_TOO_MUCH_GOLD, c.tooMuch) << c.what;
    // Closing ends the row's session, so the next row starts from its own opening.
    Action(STASH_ACTION_CLOSE, 0);
  }
}

TEST_F(StashGold, GoldWaitsForAnOpenStash) {
  StatsSetUnitStat(m_player, 12, 10, 0);
  StatsSetUnitStat(m_player, STATS_GOLD, 1000, 0);
  StatsSetUnitStat(m_player, STATS_GOLD + 1, 0, 0);
  // The amount fits the purse and an empty stash, so the closed stash is the sole reason for a
  // refusal.
  Action(STASH_ACTION_DEPOSIT, 100);
  EXPECT_EQ(Carried(), 1000) << "never opened";
  Operate(m_stash, m_player);
  Action(STASH_ACTION_CLOSE, 0);
  Action(STASH_ACTION_DEPOSIT, 100);
  EXPECT_EQ(Carried(), 1000) << "closed again";
  // Checks the other side as well: gold that stayed with the player must not also turn up in the
  // stash.
  EXPECT_EQ(Stashed(), 0);
}

}  // namespace
