// The single-player client's view of the server's game 1: each lookup locks
// the game and leaves it unlocked, and without game 1 nothing is locked.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/PlatLock.h"
#include "ServerFixture.h"
#include "UnitKit.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/InProc.h"

namespace {

class InProcAccess : public srvtest::UnitKit {
 protected:
  // Whether another thread can take the game's lock now.
  static bool FreeForOthers(KGAMEDATA* game) {
    bool free = false;
    std::thread([&] {
      free = game->pLock->TryEnter();
      if (free) game->pLock->Leave();
    }).join();
    return free;
  }
};
class InProcAccessDeathTest : public srvtest::UnitKit {};
class InProcAccessNoGame : public srvtest::ServerFixture {};

TEST_F(InProcAccess, LookupsSeeGameOneAndLeaveItUnlocked) {
  ASSERT_EQ(SrvGetGameHandle(1), SrvGameHandle(m_game));
  Unit* monster = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 0, 0, true);
  ASSERT_NE(monster, nullptr);
  KGAMEDATA* game = m_game;
  // The fixture holds the game while it lives (taken back at the end); the
  // lookups must not.
  SrvUnlockGame(game);
  ASSERT_TRUE(FreeForOthers(game));

  EXPECT_EQ(InProcGetServerUnit(UNIT_MONSTER, monster->dwUnitId), monster);
  EXPECT_TRUE(FreeForOthers(game));
  EXPECT_EQ(InProcGetServerUnit(UNIT_MONSTER, monster->dwUnitId + 1), nullptr);
  EXPECT_EQ(InProcGetServerUnit(UNIT_PLAYER, monster->dwUnitId), nullptr);
  EXPECT_TRUE(FreeForOthers(game));

  EXPECT_EQ(InProcCountMonsters(), 1u);
  EXPECT_EQ(SrvGetInProcessSeed(), game->dwInitSeed);
  EXPECT_EQ(InProcGetAct(0), game->apActs[0]);
  ASSERT_NE(game->apActs[0], nullptr);
  GameRoom* room = UnitGetRoom(monster);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(InProcFindRoom(0, UnitGetX(monster), UnitGetY(monster)), room);
  EXPECT_EQ(InProcFindRoom(1, UnitGetX(monster), UnitGetY(monster)), nullptr);

  KGAMEDATA* locked = SrvLockInProcessGame();
  EXPECT_EQ(locked, game);
  EXPECT_FALSE(FreeForOthers(game));
  SrvUnlockInProcessGame(locked);
  EXPECT_TRUE(FreeForOthers(game));
  EXPECT_EQ(SrvLockGame(SrvGameHandle(game)), game);
}

TEST_F(InProcAccessNoGame, WithoutGameOneEveryLookupIsEmpty) {
  EXPECT_EQ(SrvLockInProcessGame(), nullptr);
  EXPECT_EQ(InProcGetServerUnit(UNIT_PLAYER, 1), nullptr);
  EXPECT_EQ(InProcCountMonsters(), 0u);
  EXPECT_EQ(InProcFindRoom(0, 10, 10), nullptr);
  EXPECT_EQ(SrvGetInProcessSeed(), 0u);
  // Game 2 is not the in-process game.
  ASSERT_NE(Create("first"), 0u);
  ASSERT_NE(Create("second"), 0u);
  SrvCloseGame(SrvGetGameHandle(1));
  EXPECT_EQ(SrvLockInProcessGame(), nullptr);
}

TEST_F(InProcAccessDeathTest, BrokenCallsHalt) {
  EXPECT_HALTS(SrvUnlockInProcessGame(nullptr));
  EXPECT_HALTS(InProcGetAct(5));
  EXPECT_HALTS(InProcFindRoom(5, 0, 0));
}

}  // namespace
