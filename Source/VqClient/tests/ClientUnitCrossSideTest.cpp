// Both ends of a player's game: the unit messages the server's builders make
// are read back by the client's dispatcher field for field, and the requests
// the client's clicks send are taken by the server's dispatcher and start the
// server's mode toward the same point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace {

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

// The server's town with its player and client; the client holds the same
// act, the player's room and its own player where the server has it.
class ClientUnitCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    PlayerClickReset();
    ClientSetRoundTripMs(0);
    gSent.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    m_room = UnitGetRoom(m_player);
    ASSERT_NE(m_room, nullptr);
    SCmdSendActInfo(m_client, 0, m_game->dwInitSeed, m_game->dwObjectGroupInfo,
                    static_cast<u16>(DungeonGetTownLevelId(0)));
    // The player's room and those around it, so a walk may leave the room.
    GameRoom** near = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(m_room, &near, &count);
    for (u32 i = 0; i < count; ++i) {
      RoomCoords coords{};
      DungeonGetRoomCoords(near[i], &coords);
      SCmdSendLoadRoom(m_client, static_cast<u8>(DungeonGetLevelId(near[i])), static_cast<u16>(coords.nTileX),
                       static_cast<u16>(coords.nTileY));
    }
    m_x = UnitGetX(m_player);
    m_y = UnitGetY(m_player);
    SCmdSendPlayerAppear(m_client, UnitGetId(m_player), 0, "c", static_cast<u16>(m_x), static_cast<u16>(m_y));
    ClientSendOwnUnit(m_client, m_player);
    Deliver();
    m_own = GetPlayerUnit();
    ASSERT_NE(m_own, nullptr);
    ASSERT_EQ(m_own->dwUnitId, UnitGetId(m_player));
    m_clientRoom = UnitGetRoom(m_own);
    ASSERT_NE(m_clientRoom, nullptr);
    DungeonGetRoomGameRect(m_clientRoom, &m_rect);
    m_cx = (m_rect.nLeft + m_rect.nRight) / 2;
    m_cy = (m_rect.nTop + m_rect.nBottom) / 2;
  }
  void TearDown() override {
    ClientSetTransportSend(nullptr);
    ClientShutdown();
    PlatTestClockEnable(false);
    PlayerClientKit::TearDown();
  }
  // What the server queued for the client since the last call.
  void Deliver() {
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(m_client);
  }
  // A client monster of the server's numbering on a square of the room.
  Unit* ClientMonster(u32 id, i32 x, i32 y) {
    Unit* m = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
    m->eType = UNIT_MONSTER;
    m->dwUnitId = id;
    StatsAllocUnitList(m, 0, nullptr, nullptr, __FILE__, __LINE__);
    PathCreate(nullptr, m_clientRoom, x, y, m, 1);
    m->dwFlags |= UNIT_FLAG_SELECTABLE;
    m->dwMode = MONMODE_NEUTRAL;
    EXPECT_EQ(ClientUnitTableInsert(m), 1);
    return m;
  }
  static UnitPath* PathOf(Unit* u) { return static_cast<UnitPath*>(u->hPath); }
  static void ServerPosition(Unit* u, i32* x, i32* y) { ClientUnitGetServerPosition(u, x, y); }
  // The unit's record of the server's last point (its fourth client word).
  static void ForgetServerPosition(Unit* u) { u->adwReserved2[3] = 0; }
  static void WindowPoint(i32 gx, i32 gy, i32* wx, i32* wy) {
    i32 ox, oy;
    ViewGetOrigin(&ox, &oy);
    DungeonGameToScreenCoords(&gx, &gy);
    *wx = gx - ox;
    *wy = gy - oy;
  }

  GameRoom* m_room = nullptr;
  GameRoom* m_clientRoom = nullptr;
  DungeonRect m_rect{};
  Unit* m_own = nullptr;
  i32 m_x = 0, m_y = 0;
  i32 m_cx = 0, m_cy = 0;  // the middle of the client's room
};

TEST_F(ClientUnitCrossSide, MonsterModeMessagesCarryTheirCommandStepLimitAndPosition) {
  Unit* server = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(server, nullptr);
  const u32 kId = UnitGetId(server);
  PathSetType(PathOf(server), 4);
  PathSetMaxDistance(PathOf(server), 9);
  Unit* m = ClientMonster(kId, m_cx - 3, m_cy - 3);
  const u16 px = static_cast<u16>(m_cx - 2), py = static_cast<u16>(m_cy - 3);
  struct Case {
    const char* name;
    std::function<void()> build;
    u32 mode;
    i32 stepLimit;      // 0: not carried
    i32 pathType;       // 0: not carried
    i32 distance;       // 0: not carried
    bool reportsPoint;  // the server's point of the unit is (px, py)
  };
  const Case cases[] = {
      {"0x0C", [&] { SCmdSendUnitEvent9(m_client, UNIT_MONSTER, kId, 3, 1, 2); }, 3, 0, 0, 0, false},
      {"0x0D", [&] { SCmdSendUnitModeAtPosition(m_client, UNIT_MONSTER, kId, 4, px, py, 7, 50); }, 4, 7, 0, 0, false},
      {"0x0E", [&] { SCmdSendUnitEvent12(m_client, UNIT_MONSTER, kId, 5, 1, 77); }, 5, 0, 0, 0, false},
      {"0x0F", [&] { SCmdSendUnitMoveToLocation(m_client, UNIT_MONSTER, kId, 2, px, py, 11, px, py); }, 2, 11, 0, 0,
       true},
      {"0x10", [&] { SCmdSendUnitMoveToUnit(m_client, UNIT_MONSTER, kId, 3, m_player, px, py); }, 3, 0, 0, 0, true},
      {"0x67", [&] { SCmdSendMonsterMoveToPoint(m_client, server, 2, px, py, 13); }, 2, 13, 4, 9, false},
      {"0x68", [&] { SCmdSendMonsterMoveToUnitEx(m_client, server, 3, UNIT_PLAYER, UnitGetId(m_player), 14, 1, 6); },
       3, 14, 0, 6, false},
      {"0x69", [&] { SCmdSendMonsterAtPoint(m_client, kId, 2, px, py, 15, 0); }, 2, 15, 2, 4, false},
      {"0x6A", [&] { SCmdSendMonsterAtUnit(m_client, kId, 3, UNIT_PLAYER, UnitGetId(m_player), 16); }, 3, 16, 2, 4,
       false},
      {"0x6B", [&] { SCmdSendMonsterAtPointEx(m_client, kId, 2, px, py, 17, 0, px, py); }, 2, 17, 2, 4, true},
      {"0x6C", [&] { SCmdSendMonsterAtUnitEx(m_client, kId, 3, UNIT_PLAYER, UnitGetId(m_player), 18, px, py); }, 3,
       18, 2, 4, true},
      {"0x6D", [&] { SCmdSendMonsterPosition(m_client, kId, px, py, 19); }, 7, 19, 2, 4, true},
  };
  for (const Case& c : cases) {
    m->dwMode = MONMODE_NEUTRAL;
    PathSetStepLimit(PathOf(m), 1);
    PathSetType(PathOf(m), 1);
    PathSetMaxDistance(PathOf(m), 1);
    ForgetServerPosition(m);
    c.build();
    Deliver();
    UnitMessageQueueReplay(m);
    EXPECT_EQ(m->dwMode, c.mode) << c.name;
    if (c.stepLimit) {
      EXPECT_EQ(PathGetStepLimit(PathOf(m)), c.stepLimit) << c.name;
    }
    if (c.pathType) {
      EXPECT_EQ(PathGetType(PathOf(m)), c.pathType) << c.name;
    }
    if (c.distance) {
      EXPECT_EQ(PathGetMaxDistance(PathOf(m)), c.distance) << c.name;
    }
    i32 sx, sy;
    ServerPosition(m, &sx, &sy);
    if (c.reportsPoint) {
      EXPECT_EQ(sx, px) << c.name;
      EXPECT_EQ(sy, py) << c.name;
    }
  }
  // 0x68 reports where the server's path has the monster.
  SCmdSendMonsterMoveToUnit(m_client, server, 3, UNIT_PLAYER, UnitGetId(m_player), 14);
  Deliver();
  UnitMessageQueueReplay(m);
  i32 sx, sy;
  ServerPosition(m, &sx, &sy);
  EXPECT_EQ(sx, UnitGetX(server));
  EXPECT_EQ(sy, UnitGetY(server));
  // Each 0x6D raised stat 328 once more.
  const i32 before = StatsGetUnitBaseStat(m, 328, 0);
  SCmdSendMonsterPosition(m_client, kId, px, py, 19);
  Deliver();
  UnitMessageQueueReplay(m);
  EXPECT_EQ(StatsGetUnitBaseStat(m, 328, 0), before + 1);
}

TEST_F(ClientUnitCrossSide, UnitsAppearMoveAndGoAsTheServerBuiltThem) {
  u16 objectClass = 0;
  while (objectClass < 1000 && !DataTablesGetObjectsRecord(objectClass)) ++objectClass;
  ASSERT_LT(objectClass, 1000) << "the sample objects table is empty";
  const u16 ox = static_cast<u16>(m_cx + 2), oy = static_cast<u16>(m_cy + 2);
  SCmdSendUnitAppear(m_client, UNIT_OBJECT, 601, static_cast<u8>(objectClass), ox, oy);
  // The server sends only objects its game holds.
  Unit* object = New(UNIT_OBJECT, objectClass);
  ASSERT_NE(object, nullptr);
  const u32 objectId = UnitGetId(object);
  SCmdSendObjectAppear(m_client, UNIT_OBJECT, objectId, objectClass, static_cast<u16>(ox + 1), oy, 1, 0);
  SCmdSendPlayerAppear(m_client, 603, 2, "Other", static_cast<u16>(m_cx - 2), oy);
  Deliver();
  Unit* a = FindClientUnit(601, UNIT_OBJECT);
  Unit* b = FindClientUnit(objectId, UNIT_OBJECT);
  Unit* p = FindClientUnit(603, UNIT_PLAYER);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a->dwClassId, objectClass);
  EXPECT_EQ(UnitGetX(a), ox);
  EXPECT_EQ(UnitGetY(a), oy);
  EXPECT_EQ(b->dwClassId, objectClass);
  EXPECT_EQ(UnitGetX(b), ox + 1);
  EXPECT_EQ(p->dwClassId, 2u);
  EXPECT_STREQ(UnitGetPlayerData(p)->szName, "Other");

  Unit* m = ClientMonster(604, m_cx - 3, m_cy);
  SCmdSendUnitSetPosition(m_client, UNIT_MONSTER, 604, static_cast<u16>(m_cx - 4), static_cast<u16>(m_cy + 1), 0);
  SCmdSendUnitWord(m_client, 604, 0x1234);
  Deliver();
  i32 x, y;
  ClientUnitGetSquare(m, &x, &y);
  EXPECT_EQ(x, m_cx - 4);
  EXPECT_EQ(y, m_cy + 1);
  EXPECT_EQ(m->dwClientValue, 0x1234u);
  SCmdSendUnitWord(m_client, 604, 0xFFFF);
  Deliver();
  EXPECT_EQ(m->dwClientValue, 0xFFFFFFFFu);

  SCmdSendRemoveUnit(m_client, UNIT_OBJECT, 601);
  SCmdSendRemoveUnit(m_client, UNIT_MONSTER, 604);
  Deliver();
  EXPECT_EQ(FindClientUnit(601, UNIT_OBJECT), nullptr);
  EXPECT_EQ(FindClientUnit(604, UNIT_MONSTER), nullptr);
  EXPECT_NE(FindClientUnit(objectId, UNIT_OBJECT), nullptr);
}

TEST_F(ClientUnitCrossSide, TheOwnPlayersStatusCarriesItsVitalsAndPosition) {
  const u16 x = static_cast<u16>(m_x), y = static_cast<u16>(m_y);
  struct Case {
    const char* name;
    std::function<void()> build;
    i32 life, mana, stamina, stat74, stat26;  // -1: not carried
  };
  const Case cases[] = {
      {"0x18", [&] { SCmdSendPlayerVitalsFull(m_client, 300, 200, 100, 40, 50, x, y, 1, 0x81); }, 300, 200, 100, 40,
       50},
      {"0x95", [&] { SCmdSendPlayerVitals(m_client, 310, 210, 110, x, y, 0x80, 0); }, 310, 210, 110, -1, -1},
      {"0x96", [&] { SCmdSendPlayerStamina(m_client, 120, x, y, 0, 0); }, -1, -1, 120, -1, -1},
  };
  for (const Case& c : cases) {
    ForgetServerPosition(m_own);
    c.build();
    Deliver();
    if (c.life >= 0) {
      EXPECT_EQ(StatsGetUnitStat(m_own, 6, 0), c.life << 8) << c.name;
    }
    if (c.mana >= 0) {
      EXPECT_EQ(StatsGetUnitStat(m_own, 8, 0), c.mana << 8) << c.name;
    }
    EXPECT_EQ(StatsGetUnitStat(m_own, 10, 0), c.stamina << 8) << c.name;
    if (c.stat74 >= 0) {
      EXPECT_EQ(StatsGetUnitStat(m_own, 74, 0), c.stat74) << c.name;
    }
    if (c.stat26 >= 0) {
      EXPECT_EQ(StatsGetUnitStat(m_own, 26, 0), c.stat26) << c.name;
    }
    i32 sx, sy;
    ClientUnitGetServerPosition(m_own, &sx, &sy);
    EXPECT_EQ(sx, x) << c.name;
    EXPECT_EQ(sy, y) << c.name;
  }
}

TEST_F(ClientUnitCrossSide, TheClicksRequestsStartTheServersModeTowardTheSamePoint) {
  // Stamina on both sides lets a run stand.
  StatsSetUnitStat(m_own, 10, 100 << 8, 0);
  StatsSetUnitStat(m_player, 10, 1000 << 8, 0);
  struct Case {
    i32 dx, dy;
    u32 flags;
    u8 id;
  };
  for (const Case& c : {Case{3, 0, 0, 0x01}, Case{2, 0, CLICK_MOD_RUN, 0x03}, Case{0, 3, 0, 0x01}, Case{0, 2, CLICK_MOD_RUN, 0x03}}) {
    gSent.clear();
    SendResetLastMessage();
    PlayerClickFrameReset();
    m_own->dwMode = PlayerNeutralMode(m_own);
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
    i32 cx, cy;
    ClientUnitGetSquare(m_own, &cx, &cy);
    i32 wx, wy;
    WindowPoint(cx + c.dx, cy + c.dy, &wx, &wy);
    PlayerHandleClick(0, wx, wy, c.flags);
    ASSERT_EQ(gSent.size(), 1u) << c.dx << "," << c.dy;
    const std::vector<u8>& m = gSent[0];
    ASSERT_EQ(m[0], c.id) << c.dx << "," << c.dy;
    EXPECT_EQ(PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size())), 0) << c.dx << "," << c.dy;
    EXPECT_EQ(m_player->dwMode, c.id == 0x03 ? PLRMODE_RUN : PLRMODE_TOWNWALK) << c.dx << "," << c.dy;
    EXPECT_EQ(ClientPlayerModeClass(m_own->dwMode), ClientPlayerModeClass(m_player->dwMode)) << c.dx << "," << c.dy;
    EXPECT_EQ(PathGetTargetX(PathOf(m_player)), KLoad16(m.data() + 1)) << c.dx << "," << c.dy;
    EXPECT_EQ(PathGetTargetY(PathOf(m_player)), KLoad16(m.data() + 3)) << c.dx << "," << c.dy;
    EXPECT_EQ(PathGetTargetX(PathOf(m_own)), KLoad16(m.data() + 1)) << c.dx << "," << c.dy;
    EXPECT_EQ(PathGetTargetY(PathOf(m_own)), KLoad16(m.data() + 3)) << c.dx << "," << c.dy;
  }
}

// ---- the in-process follow (game type 0) ----

using ClientSyncInProcess = ClientUnitCrossSide;

TEST_F(ClientSyncInProcess, TheOwnPlayerTakesTheServersSquarePathAndModeClass) {
  ASSERT_EQ(InProcGetServerUnit(UNIT_PLAYER, UnitGetId(m_player)), m_player) << "the kit's game is not game 1";
  CrossSideSetGameType(0);
  ClientSyncSetServerThread();
  StatsSetUnitStat(m_player, 10, 1000 << 8, 0);
  struct Case {
    u8 id;       // the server's request, 0 for none
    u32 client;  // the client's mode before the follow
    u32 want;    // after it
  };
  // Walk and run on the server: the client walks (or runs); the server's stop
  // ends the client's walk.
  for (const Case& c : {Case{0x01, PLRMODE_TOWNNEUTRAL, PLRMODE_TOWNWALK}, Case{0x03, PLRMODE_TOWNNEUTRAL, PLRMODE_RUN},
                        Case{0, PLRMODE_TOWNWALK, PLRMODE_TOWNNEUTRAL}}) {
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
    if (c.id) {
      const i32 x = UnitGetX(m_player) + 3, y = UnitGetY(m_player);
      const std::vector<u8> m = {c.id, static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y),
                                 static_cast<u8>(y >> 8)};
      ASSERT_EQ(PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size())), 0) << int(c.id);
    }
    m_own->dwMode = c.client;
    ClientUnitSyncWithServer(m_own);
    EXPECT_EQ(m_own->dwMode, c.want) << int(c.id);
    EXPECT_EQ(UnitGetX(m_own), UnitGetX(m_player)) << int(c.id);
    EXPECT_EQ(UnitGetY(m_own), UnitGetY(m_player)) << int(c.id);
    EXPECT_EQ(PathGetType(PathOf(m_own)), PathGetType(PathOf(m_player))) << int(c.id);
    EXPECT_EQ(PathGetTargetX(PathOf(m_own)), PathGetTargetX(PathOf(m_player))) << int(c.id);
  }
}

TEST_F(ClientSyncInProcess, TheFollowOffTheServersThreadHalts) {
  CrossSideSetGameType(0);
  std::thread other([] { ClientSyncSetServerThread(); });
  other.join();
  EXPECT_HALTS(ClientUnitSyncWithServer(m_own));
  ClientSyncSetServerThread();
}

}  // namespace
