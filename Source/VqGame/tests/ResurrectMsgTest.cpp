// A dead player's request to be raised: back on its feet in its act's town
// with full life, mana and stamina, its client told; a living player's is
// ignored; a hardcore character's ends its client's stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PlayerClientKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace {

const u8 kResurrect[] = {0x41};
constexpr u32 kSelectable = 0x2;
constexpr u16 kHardcore = 0x04;

class ResurrectMsg : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    StatsSetUnitStat(m_player, STATS_MAXHP, 40 << 8, 0);
    StatsSetUnitStat(m_player, STATS_MAXMANA, 30 << 8, 0);
    StatsSetUnitStat(m_player, STATS_MAXSTAMINA, 50 << 8, 0);
    Ids();
  }
  // The player as the death left it, in the dead mode with nothing left.
  void Die() {
    for (i32 stat : {STATS_HITPOINTS, STATS_MANA, STATS_STAMINA}) StatsSetUnitStat(m_player, stat, 0, 0);
    m_player->dwMode = PLRMODE_DEAD;
    m_player->dwFlags &= ~kSelectable;
    Ids();
  }
  i32 Send(const u8* message, i32 length) { return PlrMsgDispatch(m_game, m_player, message, length); }
};

TEST_F(ResurrectMsg, ADeadPlayerStandsAgainInTownWithFullVitalsAndItsClientIsTold) {
  Die();
  ASSERT_EQ(Send(kResurrect, 1), 0);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), 40 << 8);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_MANA, 0), 30 << 8);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_STAMINA, 0), 50 << 8);
  EXPECT_TRUE(m_player->dwMode == PLRMODE_NEUTRAL || m_player->dwMode == PLRMODE_TOWNNEUTRAL) << m_player->dwMode;
  EXPECT_TRUE(m_player->dwFlags & kSelectable);
  EXPECT_FALSE(UnitHasState(m_player, 54));
  const GameRoom* room = UnitGetRoom(m_player);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(DungeonGetLevelId(room), DungeonGetTownLevelId(0));
  // The three vitals reach the client (own-stat messages 0x1D-0x1F: id,
  // stat, value), then the warp's room.
  std::vector<u8> told;
  bool warped = false;
  for (const std::vector<u8>& m : Messages()) {
    if (m[0] == 0x07) warped = true;
    if (!warped && m[0] >= 0x1D && m[0] <= 0x1F && m.size() > 1) told.push_back(m[1]);
  }
  EXPECT_TRUE(warped);
  for (u8 stat : {STATS_HITPOINTS, STATS_MANA, STATS_STAMINA})
    EXPECT_NE(std::find(told.begin(), told.end(), stat), told.end()) << int(stat);
  EXPECT_EQ(PlrModesCanAct(m_game, m_player, 1, 0, 0), 1);
}

TEST_F(ResurrectMsg, ALivingPlayerOrAMalformedRequestChangesNothing) {
  StatsSetUnitStat(m_player, STATS_HITPOINTS, 5 << 8, 0);
  const u32 mode = m_player->dwMode;
  EXPECT_EQ(Send(kResurrect, 1), 0);
  EXPECT_EQ(m_player->dwMode, mode);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), 5 << 8);
  Die();
  const u8 longer[] = {0x41, 0};
  EXPECT_EQ(Send(longer, 2), 3);
  EXPECT_EQ(m_player->dwMode, static_cast<u32>(PLRMODE_DEAD));
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), 0);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(ResurrectMsg, AHardcoreCharactersRequestDropsItsClient) {
  ClientChangeCharFlags(m_client, kHardcore, 1);
  Die();
  const u32 id = m_client->nClientId;
  ASSERT_EQ(Send(kResurrect, 1), 0);
  EXPECT_EQ(ClientFindById(m_game, id), nullptr);
  // The client and its player went with the drop.
  m_client = nullptr;
  m_player = nullptr;
}

}  // namespace
