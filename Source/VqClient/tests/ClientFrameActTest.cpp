// The client's act: built from the act start's number and seed over the
// sample world, replaced by the next start, freed with the game.
#include <gtest/gtest.h>

#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldKit.h"

namespace {

class ClientFrameAct : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
  }
};

TEST_F(ClientFrameAct, AnActStartBuildsTheActAndBlocksCatchingUp) {
  const u32 before = static_cast<u32>(PlatTestClockNow());
  ClientStartAct(0, 1234, 77, 0);
  WorldAct* first = ClientGetCurrentAct();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ActGetSeed(first), 1234u);
  u32 seed = 0, second = 0;
  ClientGetActSeeds(&seed, &second);
  EXPECT_EQ(seed, 1234u);
  EXPECT_EQ(second, 77u);
  EXPECT_GE(ClientGetFrameState().catchUpDeadline - before, 10000u);
  // The next start replaces the act; one that names no act is dropped.
  ClientStartAct(1, 99, 5, 0);
  ASSERT_NE(ClientGetCurrentAct(), nullptr);
  EXPECT_EQ(ActGetSeed(ClientGetCurrentAct()), 99u);
  ClientStartAct(5, 7, 7, 0);
  EXPECT_EQ(ActGetSeed(ClientGetCurrentAct()), 99u);
  ClientShutdown();
  EXPECT_EQ(ClientGetCurrentAct(), nullptr);
  ClientGameInit();
}

}  // namespace
