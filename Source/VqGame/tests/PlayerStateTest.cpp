// What clients are told of a player: a stat to its own client or another's,
// the public stats, and the message of each player mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "UnitKit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;

class PlayerState : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    for (u32 i = 0; i < 2; ++i) {
      m_players[i] = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
      ASSERT_NE(m_players[i], nullptr);
      m_clients[i] = ClientCreate(m_game, 2 + i, 0, i ? "b" : "a", "");
      ASSERT_NE(m_clients[i], nullptr);
      UnitGetPlayerData(m_players[i])->pClient = m_clients[i];
      ClientSetPlayerUnit(m_clients[i], m_players[i]);
    }
  }
  void TearDown() override {
    for (u32 i = 0; i < 2; ++i) {
      UnitGetPlayerData(m_players[i])->pClient = nullptr;
      ClientQueueFreeAll(m_clients[i]);
      ClientUnlinkAndFree(m_game, m_clients[i]);
    }
    UnitKit::TearDown();
  }
  // The messages queued for client i, each as its bytes.
  std::vector<std::vector<u8>> Sent(u32 i) {
    std::vector<u8> all;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_clients[i]); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(m_clients[i]);
    std::vector<std::vector<u8>> out;
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) {
        ADD_FAILURE() << "uncut bytes";
        break;
      }
      out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
      at += size;
    }
    return out;
  }

  Unit* m_players[2] = {};
  ClientRecord* m_clients[2] = {};
};

TEST_F(PlayerState, AStatGoesAsOwnOrAsAnotherUnits) {
  Unit* a = m_players[0];
  Unit* b = m_players[1];
  const struct Case {
    Unit* unit;
    Unit* receiver;
    u32 client;
    i32 value;
    u8 id;
    size_t size;
  } cases[] = {
      {a, a, 0, 0x12, 0x1D, 3}, {a, a, 0, 0x1234, 0x1E, 4}, {a, a, 0, 0x123456, 0x1F, 6},
      {a, a, 0, -1, 0x1F, 6},   {a, b, 1, 5, 0x20, 10},
  };
  for (const Case& k : cases) {
    PlrMsgSendStatTo(k.unit, 12, k.value, k.receiver);
    const auto got = Sent(k.client);
    ASSERT_EQ(got.size(), 1u) << k.value;
    EXPECT_EQ(got[0][0], k.id) << k.value;
    EXPECT_EQ(got[0].size(), k.size) << k.value;
    if (k.id == 0x20) {
      EXPECT_EQ(KLoad32(got[0].data() + 1), UnitGetId(a));
      EXPECT_EQ(got[0][5], 12);
      EXPECT_EQ(KLoad32(got[0].data() + 6), 5u);
    } else {
      EXPECT_EQ(got[0][1], 12);
    }
  }
  Unit* alone = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  EXPECT_HALTS(PlrMsgSendStatTo(a, 12, 1, alone));
}

TEST_F(PlayerState, PublicStatsGoToOtherPlayersClientsOnly) {
  Unit* a = m_players[0];
  const i32 stats[] = {67, 68, 12, 0, 2};
  for (i32 i = 0; i < 5; ++i) StatsSetUnitStat(a, stats[i], 10 + i, 0);
  PlrMsgSendPublicStats(a, m_clients[1]);
  const auto got = Sent(1);
  ASSERT_EQ(got.size(), 5u);
  for (i32 i = 0; i < 5; ++i) {
    EXPECT_EQ(got[i][0], 0x20);
    EXPECT_EQ(KLoad32(got[i].data() + 1), UnitGetId(a));
    EXPECT_EQ(got[i][5], stats[i]);
    EXPECT_EQ(KLoad32(got[i].data() + 6), static_cast<u32>(10 + i));
  }
  PlrMsgSendPublicStats(a, m_clients[0]);
  EXPECT_TRUE(Sent(0).empty());
}

TEST_F(PlayerState, EachModeHasItsMessage) {
  Unit* a = m_players[0];
  const struct Case {
    u32 mode;
    i32 toOther[2];  // id and kind byte (offset 6) to B's client; -1 none
    i32 toOwn[2];
  } cases[] = {
      {1, {0x0D, 7}, {-1, 0}},  {5, {0x0D, 7}, {-1, 0}},   {2, {0x0F, 1}, {-1, 0}},  {3, {0x0F, 23}, {-1, 0}},
      {6, {0x0F, 1}, {-1, 0}},  {4, {0x0D, 6}, {0x0D, 6}}, {9, {0x0D, 18}, {0x0D, 18}},
      {17, {0x0D, 9}, {0x0D, 9}}, {19, {0x0F, 20}, {0x0F, 20}}, {0, {0x0D, 8}, {0x0D, 8}},
      {7, {-1, 0}, {-1, 0}},  // no skill in use: nothing
  };
  for (const Case& k : cases) {
    a->dwMode = k.mode;
    if (a->pSkills) UnitSetUsedSkill(a, nullptr);
    PlrMsgSendModeMessage(m_game, a, m_clients[1]);
    PlrMsgSendModeMessage(m_game, a, m_clients[0]);
    for (u32 c = 0; c < 2; ++c) {
      const i32* want = c ? k.toOther : k.toOwn;
      const auto got = Sent(c);
      if (want[0] < 0) {
        EXPECT_TRUE(got.empty()) << k.mode << " client " << c;
        continue;
      }
      ASSERT_FALSE(got.empty()) << k.mode << " client " << c;
      EXPECT_EQ(got[0][0], want[0]) << k.mode << " client " << c;
      EXPECT_EQ(got[0][6], want[1]) << k.mode << " client " << c;
      EXPECT_EQ(KLoad32(got[0].data() + 2), UnitGetId(a)) << k.mode;
      // Death also tells the own client stat 175.
      EXPECT_EQ(got.size(), k.mode == 0 && c == 0 ? 2u : 1u) << k.mode << " client " << c;
    }
  }
  // The introduction's mode message: 0x0D with mode byte 19.
  a->dwMode = 1;
  PlrMsgSendPlayerMode(m_game, a, m_clients[1]);
  const auto got = Sent(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 0x0D);
  EXPECT_EQ(got[0][6], 19);
}

// A changed mode goes with the player's state of the frame, and an
// introduction ends with the mode; an unchanged player sends nothing.
TEST_F(PlayerState, TheModeGoesWithAChangeAndWithTheIntroduction) {
  Unit* a = m_players[0];
  SUnitClearChanges(m_game, a);  // its stats as made are no change of this frame
  a->dwMode = 2;  // walking: B's client hears of it, A's own does not
  a->dwFlags &= ~UNIT_FLAG_CHANGED;
  PlrModesSendPlayerState(m_game, a, m_clients[1], 0);
  EXPECT_TRUE(Sent(1).empty());
  a->dwFlags |= UNIT_FLAG_CHANGED;
  PlrModesSendPlayerState(m_game, a, m_clients[1], 0);
  PlrModesSendPlayerState(m_game, a, m_clients[0], 0);
  auto got = Sent(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 0x0F);
  EXPECT_TRUE(Sent(0).empty());

  a->dwMode = 4;  // get hit: the own client too
  PlrModesSendPlayerState(m_game, a, m_clients[0], 0);
  got = Sent(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 0x0D);

  a->dwMode = 1;
  SUnitSendToClient(m_game, a, m_clients[1]);
  got = Sent(1);
  ASSERT_EQ(got.size(), 10u);  // 0x59, its party record, five stats, its states, the mode, no overhead text
  EXPECT_EQ(got.front()[0], 0x59);
  EXPECT_EQ(got[1][0], 0x75);
  EXPECT_EQ(got[7][0], 0xAA);
  EXPECT_EQ(got[8][0], 0x0D);
  EXPECT_EQ(got[8][6], 7);
  EXPECT_EQ(got.back()[0], 0x76);
  SUnitSendToClient(m_game, a, m_clients[0]);
  EXPECT_TRUE(Sent(0).empty());
}

// The own status: quiet unless life moved by a tenth, forced updates wait
// four quiet turns and two squares of movement; gold and experience follow.
TEST_F(PlayerState, TheStatusStaysQuietUntilLifeOrThePositionMoves) {
  Unit* a = m_players[0];
  StatsSetUnitStat(a, 7, 100 * 256, 0);
  StatsSetUnitStat(a, 6, 100 * 256, 0);
  auto ids = [&] {
    std::string s;
    for (const auto& m : Sent(0)) s += (s.empty() ? "" : " ") + std::to_string(m[0]);
    return s;
  };
  // The first, forced: life differs from the empty block.
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 1);
  EXPECT_EQ(ids(), "149");  // 0x95
  const struct Case {
    const char* what;
    i32 life;
    BOOL forced;
    i32 result;
    const char* sent;
  } cases[] = {
      {"5 % lost, unforced", 95, 0, 0, ""},
      {"10 % lost, unforced", 90, 0, 1, "149"},
      {"unchanged, unforced", 90, 0, 0, ""},
      {"unchanged, forced 1", 90, 1, 1, ""},
      {"unchanged, forced 2", 90, 1, 1, ""},
      {"unchanged, forced 3", 90, 1, 1, ""},
      {"unchanged, forced 4", 90, 1, 1, ""},
      {"unchanged, forced 5, not moved", 90, 1, 1, ""},
  };
  for (const Case& k : cases) {
    StatsSetUnitStat(a, 6, k.life * 256, 0);
    EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, k.forced), k.result) << k.what;
    EXPECT_EQ(ids(), k.sent) << k.what;
  }
  // Two squares on: the next forced update sends the stamina message.
  auto* path = static_cast<UnitPath*>(a->hPath);
  const i32 x = UnitGetX(a) + 2, y = UnitGetY(a);
  ASSERT_TRUE(PathSetUnitPosition(path, 0, UnitGetRoom(a), x, y));
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 1);
  EXPECT_EQ(ids(), "150");  // 0x96
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 1);
  EXPECT_EQ(ids(), "");  // the counter starts again
  // Gold and experience changes go with any handled update.
  StatsSetUnitStat(a, 14, 200, 0);
  StatsSetUnitStat(a, 13, 70000, 0);
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 1);
  EXPECT_EQ(ids(), "25 28");  // 0x19 gain, 0x1C total
  // No receiver client, no life maximum: nothing handled.
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, nullptr, 1), 0);
  StatsSetUnitStat(a, 7, 255, 0);
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 0);
}

// A healing effect's percentage: a big rate over a long effect is computed
// without overflow and capped at 100; it goes with 0x18.
TEST_F(PlayerState, AHealingEffectsPercentIsCappedAt100) {
  Unit* a = m_players[0];
  StatsSetUnitStat(a, 7, 100 * 256, 0);
  StatsSetUnitStat(a, 6, 10 * 256, 0);
  EXPECT_EQ(PlrMsgLifePercent(m_game, a), 0);  // no effect
  const i32 end = m_game->nFrame + 100000;
  StatList* list = StatsAllocList(m_game->pMemPool, STATLIST_TIMED, end, UNIT_PLAYER, UnitGetId(a), __FILE__, __LINE__);
  StatsListSetState(list, 100);
  StatsListSetExpireFrame(list, end);
  StatsListSetStat(list, 74, 0x7FFF, 0);
  StatsListLinkToUnit(a, list, 1);
  EXPECT_EQ(PlrMsgLifePercent(m_game, a), 100);
  StatsListSetStat(list, 74, 0, 0);
  EXPECT_EQ(PlrMsgLifePercent(m_game, a), 10);  // the life alone: 10 of 100
  StatsListSetStat(list, 74, 0x7FFF, 0);
  EXPECT_EQ(PlrMsgUpdatePlayerStatus(a, a, 1), 1);
  const auto got = Sent(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 0x18);
}

}  // namespace
