// The server frame sends an act's day cycle to the clients playing in it
// whenever the act's values change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PlayerClientKit.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"

namespace {

class EnvMessages : public srvtest::PlayerClientKit {
 protected:
  void TearDown() override {
    EnvSetDayTicks(0);
    srvtest::PlayerClientKit::TearDown();
  }
  // The 0x53 messages of n frames.
  u32 Frames(u32 n) {
    u32 sent = 0;
    for (u32 i = 0; i < n; ++i) {
      SrvGameFrame(m_game);
      const std::vector<u8> ids = Ids();
      sent += static_cast<u32>(std::count(ids.begin(), ids.end(), u8{0x53}));
    }
    return sent;
  }
};

TEST_F(EnvMessages, APlayingClientOfTheActHearsTheDayMoveAndOthersDoNot) {
  // A day of 3600 frames: ten frames a degree, a report every 17 degrees.
  EnvSetDayTicks(3600);
  EnvApplySpeedIndex(m_game->apActs[0]->ptEnvironment);
  const u32 playing = Frames(1200);
  EXPECT_GE(playing, 5u);
  EXPECT_LE(playing, 30u);
  // Not yet playing: nothing; nor in another act.
  ClientSetState(m_client, CLIENT_STATE_ACT_PREPARED);
  EXPECT_EQ(Frames(400), 0u);
  ClientSetState(m_client, CLIENT_STATE_PLAYING);
  ClientSetAct(m_client, 1);
  EXPECT_EQ(Frames(400), 0u);
  ClientSetAct(m_client, 0);
  EXPECT_GT(Frames(400), 0u);
}

}  // namespace
