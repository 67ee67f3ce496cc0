// A running single-player game whose in-process server a cross-side test
// reaches between two client frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ClientHarness.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqtest {

class CrossSideGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(m_harness.Start({}, &why)) << why;
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    m_playerId = own->dwUnitId;
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    EXPECT_EQ(m_harness.Leave(), 0);
  }

  // f(game, player) on the in-process server, between two client frames.
  template <typename F>
  auto OnServer(F f) {
    KGAMEDATA* game = SrvLockInProcessGame();
    Unit* player = game ? SUnitFindUnit(game, UNIT_PLAYER, m_playerId) : nullptr;
    EXPECT_NE(player, nullptr);
    auto r = f(game, player);
    if (game) SrvUnlockInProcessGame(game);
    return r;
  }

  ClientHarness m_harness;
  u32 m_playerId = 0;
};

}  // namespace vqtest
