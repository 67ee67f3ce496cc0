// Both ends of a join: every message the server's builders make for it is
// built by the server's own code and taken by the client's dispatcher; what
// the client keeps equals what the builder was given.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/PlatTime.h"
#include "CrossSideClient.h"
#include "ServerFixture.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "TownSquares.h"
#include "WorldKit.h"

namespace {

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class ClientDispatchCrossSide : public srvtest::ServerFixture {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(true); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    m_handle = Create("g");
    m_client = Join(1, Connect(), "c");
    ASSERT_NE(m_client, nullptr);
    m_game = SrvLockGame(m_handle);
    ClientQueueFreeAll(m_client);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    CrossSideResetClientSettings();
    ClientGameInit();
  }
  void TearDown() override {
    ClientShutdown();
    ClientSetTransportSend(nullptr);
    SrvUnlockGame(m_game);
    srvtest::ServerFixture::TearDown();
  }
  // What the server queued for the client since the last call, dispatched
  // block by block as the transport hands the blocks over.
  void Deliver() {
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext) {
      ASSERT_GT(b->nUsed, 0u);
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    }
    ClientQueueFreeAll(m_client);
  }
  u32 CountRooms() const {
    u32 n = 0;
    for (const GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct()); r; r = r->ptNextInAct) ++n;
    return n;
  }

  u32 m_handle = 0;
  ClientRecord* m_client = nullptr;
  KGAMEDATA* m_game = nullptr;
};

TEST_F(ClientDispatchCrossSide, AJoinsMessagesFromTheServersBuildersReachTheClient) {
  m_game->bDifficulty = 2;
  m_game->bExpansion = 1;
  m_game->bLadder = 1;
  SCmdSendGameInfo(m_client, m_game);
  SCmdSendByte(m_client, 0x02);
  Deliver();
  EXPECT_EQ(ClientGetDifficulty(), 2);
  EXPECT_EQ(ClientIsExpansionGame(), 1);
  CrossSideSetGameType(2);
  EXPECT_EQ(ClientGetGameRulesFlag(), 1);
  CrossSideSetGameType(0);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::vector<u8>{0x6B});

  SCmdSendActInfo(m_client, 0, 7, 0x12345678, 1);
  Deliver();
  ASSERT_NE(ClientGetCurrentAct(), nullptr);
  // The town room past its corner room, where the act's layout put the town.
  const DrlgRect town = vqtest::TownRect(ClientGetCurrentAct());
  SCmdSendLoadRoom(m_client, 1, town.nX + 8, town.nY + 8);
  Deliver();
  ASSERT_NE(ClientGetCurrentAct(), nullptr);
  EXPECT_EQ(ClientGetActNumber(), 0u);
  u32 seed = 0, second = 0;
  ClientGetActSeeds(&seed, &second);
  EXPECT_EQ(seed, 7u);
  EXPECT_EQ(second, 0x12345678u);
  GameRoom* room = DungeonFindRoomInActByTile(ClientGetCurrentAct(), town.nX + 8, town.nY + 8);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(DungeonGetLevelId(room), 1);
  const u32 rooms = CountRooms();
  EXPECT_GE(rooms, 1u);

  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  const u16 x = static_cast<u16>(r.nLeft + 3), y = static_cast<u16>(r.nTop + 4);
  SCmdSendPlayerAppear(m_client, 5, 4, "Hero", x, y);
  Unit own{};
  own.eType = UNIT_PLAYER;
  own.dwUnitId = 5;
  ClientSendOwnUnit(m_client, &own);
  SCmdSendByte(m_client, SCMD_STARTACT);
  Deliver();
  Unit* player = FindClientUnit(5, UNIT_PLAYER);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->dwClassId, 4);
  EXPECT_STREQ(UnitGetPlayerData(player)->szName, "Hero");
  EXPECT_EQ(UnitGetX(player), x);
  EXPECT_EQ(UnitGetY(player), y);
  EXPECT_EQ(GetPlayerUnit(), player);
  EXPECT_EQ(GetPlayerRoom(), room);
  EXPECT_TRUE(ClientIsStarted());
  EXPECT_FALSE(ClientIsLoading());

  SCmdSendByte(m_client, 0x05);
  Deliver();
  EXPECT_FALSE(ClientIsStarted());
  EXPECT_TRUE(ClientIsLoading());
  // The release drops the room's hold; the act still holds its rooms.
  SCmdSendUnloadRoom(m_client, 1, town.nX + 8, town.nY + 8);
  Deliver();
  EXPECT_LE(CountRooms(), rooms);
  SCmdSendByte(m_client, 0x06);
  Deliver();
  EXPECT_TRUE(ClientIsGameEnding());
}

}  // namespace
