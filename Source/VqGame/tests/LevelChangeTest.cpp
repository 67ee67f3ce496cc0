// Warps to a level's entry: a teleport inside the act, an act change across
// acts in its order, and an act change that finds no entry and sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayerClientKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "net/SRC/VqNet.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;
constexpr i32 kOtherActTown = 40;
constexpr i32 kRoomlessLevel = 84;  // the third act's: the sample data gives it no rooms

class LevelChange : public srvtest::PlayerClientKit {};

TEST_F(LevelChange, AWarpInsideTheActIsATeleport) {
  const i32 town = DungeonGetLevelId(UnitGetRoom(m_player));
  // Away from the entry first, then back to it.
  LevelWarpPlayer(m_game, m_player, town, 0);
  const i32 ex = UnitGetX(m_player), ey = UnitGetY(m_player);
  const std::vector<u8> ids = Ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids[0], 0x07);  // the destination room, before anything else
  for (u8 id : ids) {
    EXPECT_NE(id, 0x05);
    EXPECT_NE(id, 0x03);
    EXPECT_NE(id, 0x04);
  }
  EXPECT_EQ(ClientGetState(m_client), static_cast<u32>(CLIENT_STATE_PLAYING));
  EXPECT_EQ(ClientGetAct(m_client), 0);
  EXPECT_EQ(DungeonGetLevelId(UnitGetRoom(m_player)), town);
  EXPECT_TRUE(m_player->dwFlagsEx & 0x10000);
  // The same warp again lands on the same free square.
  LevelWarpPlayer(m_game, m_player, town, 0);
  EXPECT_LE(std::abs(UnitGetX(m_player) - ex) + std::abs(UnitGetY(m_player) - ey), 4);
}

TEST_F(LevelChange, AnActChangeLeavesTheOldActAndTellsTheNewOne) {
  LevelWarpPlayer(m_game, m_player, kOtherActTown, 0);
  ASSERT_NE(m_game->apActs[1], nullptr);
  EXPECT_EQ(ClientGetAct(m_client), 1);
  EXPECT_EQ(DungeonGetLevelId(UnitGetRoom(m_player)), kOtherActTown);
  EXPECT_NE(ClientGetState(m_client), static_cast<u32>(CLIENT_STATE_PLAYING));  // the frame starts the act
  // The old rooms go (0x0A, 0x08; the player's own changed states with them),
  // then the act is left, the new one told and its entry room sent; no start
  // yet.
  const std::vector<u8> ids = Ids();
  auto at = [&](u8 id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  ASSERT_LT(at(0x05), static_cast<long>(ids.size()));
  for (long i = 0; i < at(0x05); ++i) EXPECT_TRUE(ids[i] == 0x0A || ids[i] == 0x08 || ids[i] == 0xA8) << i;
  EXPECT_EQ(at(0x03), at(0x05) + 1);
  EXPECT_EQ(at(0x53), at(0x05) + 2);
  EXPECT_EQ(at(0x07), at(0x05) + 3);
  EXPECT_EQ(at(0x04), static_cast<long>(ids.size()));
}

TEST_F(LevelChange, AnActWithoutAnEntryKeepsTheClientWhereItWas) {
  // The level's act record is built, its entry is not found.
  const i32 x = UnitGetX(m_player), y = UnitGetY(m_player);
  GameRoom* room = UnitGetRoom(m_player);
  ASSERT_EQ(m_game->apActs[2], nullptr);
  LevelWarpPlayer(m_game, m_player, kRoomlessLevel, 0);
  EXPECT_NE(m_game->apActs[2], nullptr);
  EXPECT_EQ(ClientGetState(m_client), static_cast<u32>(CLIENT_STATE_PLAYING));
  EXPECT_EQ(ClientGetAct(m_client), 0);
  EXPECT_EQ(UnitGetRoom(m_player), room);
  EXPECT_EQ(UnitGetX(m_player), x);
  EXPECT_EQ(UnitGetY(m_player), y);
  EXPECT_EQ(m_client->pViewRoom, room);
  EXPECT_EQ(Ids(), std::vector<u8>{});
}

TEST_F(LevelChange, AnArenaGameNeverChangesAct) {
  m_game->pArena->dwFlags |= 0x2;
  LevelChangeAct(m_game, m_client, kOtherActTown, 0);
  EXPECT_EQ(m_game->apActs[1], nullptr);
  EXPECT_EQ(ClientGetState(m_client), static_cast<u32>(CLIENT_STATE_PLAYING));
  EXPECT_EQ(Ids(), std::vector<u8>{});
  m_game->pArena->dwFlags &= ~0x2u;
}

TEST_F(LevelChange, BrokenInvariantsHalt) {
  Unit* alone = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  ASSERT_NE(alone, nullptr);
  EXPECT_HALTS(LevelWarpPlayer(m_game, alone, 1, 0));  // no client
  EXPECT_HALTS(LevelChangeAct(m_game, m_client, 1, 0));  // its own act
}

}  // namespace
