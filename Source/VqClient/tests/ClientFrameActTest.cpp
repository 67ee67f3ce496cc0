// The client's act: built from the act start's number and seed over the
// sample world, replaced by the next start, freed with the game; and the
// act's steps of each game step (its new rooms, its environment, the rooms
// built ahead around the ones the server asked for).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "TownSquares.h"
#include "media/VqCMPTileCache.h"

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

// An act start queues every tile file of the act's level types and the two
// every act shows; the next game step loads them all, before anything draws.
TEST_F(ClientFrameAct, ActTilePreloadQueuesTheActsFilesAndTheFrameLoadsThem) {
  for (const u32 act : {0u, 2u}) {
    SCOPED_TRACE(act);
    VqCMPTileProjectFreeAll();
    i32 count = 0;
    const LvlTypesRecord* rows = DataTablesGetLvlTypesRows(&count);
    std::vector<std::string> want;
    for (i32 t = 0; t < count; ++t)
      for (const auto& f : rows[t].szFile)
        if (rows[t].nAct == act && f[0] && std::string(f) != "0") want.emplace_back(f);
    ASSERT_FALSE(want.empty());
    want.emplace_back("data\\global\\tiles\\act1\\barracks\\warp.zi1");
    want.emplace_back("data\\global\\tiles\\act1\\outdoors\\blank.zi1");
    ClientStartAct(act, 11, 0, 0);
    std::vector<std::string> queued;
    for (u32 i = 0; i < ClientGetQueuedTileCount(); ++i) queued.emplace_back(ClientGetQueuedTile(i));
    EXPECT_EQ(queued, want);
    EXPECT_EQ(VqCMPTileProjectFind(want.back().c_str()), nullptr) << "queued, not loaded yet";
    ClientGameFrame();
    EXPECT_EQ(ClientGetQueuedTileCount(), 0u);
    for (const std::string& path : want) EXPECT_NE(VqCMPTileProjectFind(path.c_str()), nullptr) << path;
  }
}

// A client skill timer fires on its frame and not before, once; one whose
// unit has gone fires nothing, and a new game drops those still waiting.
TEST_F(ClientFrameAct, ClientSkillTimersFireOnTheirFrame) {
  static std::vector<std::pair<u32, i32>> fired;  // (game frame, value)
  fired.clear();
  Unit* player = ClientCreatePlayer(1, 0, 0, 0, "Hero");
  ASSERT_NE(player, nullptr);
  auto note = [](Unit*, i32, i32 value) { fired.emplace_back(ClientGetGameFrame(), value); };
  const u32 now = ClientGetGameFrame();
  ClientSkillTimerAdd(UNIT_PLAYER, 1, 7, 30, now + 3, note);
  ClientSkillTimerAdd(UNIT_PLAYER, 1, 7, 10, now + 1, note);
  ClientSkillTimerAdd(UNIT_PLAYER, 99, 7, 99, now + 1, note);  // no such unit
  for (int i = 0; i < 5; ++i) ClientGameFrame();
  const std::vector<std::pair<u32, i32>> want = {{now + 1, 10}, {now + 3, 30}};
  EXPECT_EQ(fired, want);
  EXPECT_EQ(ClientSkillTimerCount(), 0u);
  ClientSkillTimerAdd(UNIT_PLAYER, 1, 7, 50, ClientGetGameFrame() + 1, note);
  ClientShutdown();
  ClientGameInit();
  EXPECT_EQ(ClientSkillTimerCount(), 0u);
}

// The act of seed 7 with one town room asked for and a controlled player in it.
class ClientActSteps : public ClientFrameAct {
 protected:
  void SetUp() override {
    ClientFrameAct::SetUp();
    std::vector<u8> act = {0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    DispatchServerMessages(act.data(), static_cast<i32>(act.size()));
    std::vector<u8> room = vqtest::TownRoomMessage(ClientGetCurrentAct(), 0x07);
    DispatchServerMessages(room.data(), static_cast<i32>(room.size()));
    m_act = ClientGetCurrentAct();
    ASSERT_NE(m_act, nullptr);
    GameRoom* first = ActGetFirstRoom(m_act);
    ASSERT_NE(first, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(first, &r);
    Unit* player = ClientCreatePlayer(1, 0, (r.nLeft + r.nRight) / 2, (r.nTop + r.nBottom) / 2, "Hero");
    ASSERT_NE(player, nullptr);
    SetPlayerUnit(player);
  }
  u32 Rooms() {
    u32 n = 0;
    for (GameRoom* r = ActGetFirstRoom(m_act); r; r = r->ptNextInAct) ++n;
    return n;
  }
  WorldAct* m_act = nullptr;
};

TEST_F(ClientActSteps, TheEnvironmentMovesOnEveryStepWithoutADayMessage) {
  const Environment* env = ActGetEnvironment(m_act);
  ASSERT_NE(env, nullptr);
  const i32 angle = env->nCurrentAngle;
  for (u32 i = 0; i < 10; ++i) ClientGameFrame();
  EXPECT_GT(env->nCurrentAngle, angle) << "the day goes on with the client's own steps";
  EXPECT_EQ(ClientGetGameFrame(), 10u);
}

TEST_F(ClientActSteps, EveryRoomIsMetOnceAndTheRoomsAroundAreBuiltAhead) {
  const u32 asked = Rooms();
  ASSERT_GE(asked, 1u);
  ClientGameFrame();
  for (GameRoom* r = ActGetFirstRoom(m_act); r; r = r->ptNextInAct)
    EXPECT_TRUE(r->dwRoomFlags & ROOM_FLAG_POPULATED) << "a room the client has not met";
  // The pre-build runs every fifth step and builds one room of the ring
  // around the rooms the server asked for each time.
  i32 before = 0, released = 0, server = 0, serverReleased = 0;
  DrlgGetRoomCounts(&before, &released, &server, &serverReleased);
  for (u32 i = 0; i < 20; ++i) ClientGameFrame();
  i32 after = 0;
  DrlgGetRoomCounts(&after, &released, &server, &serverReleased);
  EXPECT_GT(Rooms(), asked);
  EXPECT_GE(after, before + 2);
  EXPECT_LE(after, before + 4);
  for (GameRoom* r = ActGetFirstRoom(m_act); r; r = r->ptNextInAct)
    EXPECT_TRUE(r->dwRoomFlags & ROOM_FLAG_POPULATED) << "a room built ahead, not yet met";
}

}  // namespace
