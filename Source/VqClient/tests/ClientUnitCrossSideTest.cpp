// Both ends of a player's game: the unit messages the server's builders make
// are read back by the client's dispatcher field for field, and the requests
// the client's clicks send are taken by the server's dispatcher and start the
// server's mode toward the same point.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/MsgStats.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterMsg.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitMsg.h"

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
  EXPECT_EQ(MonsterClientGetOwnerId(m), 0x1234);
  SCmdSendUnitWord(m_client, 604, 0xFFFF);
  Deliver();
  EXPECT_EQ(MonsterClientGetOwnerId(m), -1);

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

// ---- states with their stats: the server's streams, the client's reading ----

namespace {

class ClientStatMsgCrossSide : public ClientUnitCrossSide {
 protected:
  void SetUp() override {
    ClientUnitCrossSide::SetUp();
    if (HasFatalFailure()) return;
    for (i32 s = 1; s < StatesGetNumStates() && m_states.size() < 12; ++s)
      if (!StatesGroupHas(STATE_FLAG_NOSEND, s)) m_states.push_back(s);
    ASSERT_GE(m_states.size(), 3u);
  }
  void TearDown() override {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) *it->first = it->second;
    ClientUnitCrossSide::TearDown();
  }
  static bool StatesGroupHas(i32 group, i32 state) {
    const u32* bits = StatesGetGroup(group);
    return bits && (bits[state >> 5] >> (state & 31) & 1);
  }
  // New send widths for every stat of the pool: some never sent, some with a
  // parameter, signed or not, 1 to 32 bits.
  void DrawWidths() {
    for (i32 stat : kPool) {
      ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
      ASSERT_NE(row, nullptr) << stat;
      m_saved.emplace_back(row, *row);
      const u32 kind = Pick(8);
      row->nSendBits = kind == 0 ? 0 : static_cast<u8>(kind == 1 ? 32 : 1 + Pick(32));
      row->nSendParamBits = Pick(3) == 0 ? static_cast<u8>(1 + Pick(10)) : 0;
      if (Pick(2)) row->dwFlags |= STAT_FLAG_SIGNED;
      else row->dwFlags &= ~STAT_FLAG_SIGNED;
    }
  }
  // A value near a width's edges, or anywhere.
  i32 DrawValue() {
    const i32 b = static_cast<i32>(1 + Pick(32));
    const i64 edge = i64{1} << (b - 1);
    const i64 picks[] = {edge - 1, edge, -edge, -edge - 1, 2 * edge - 1, 2 * edge,
                         static_cast<i64>(static_cast<i32>(m_rng())), static_cast<i64>(Pick(100)) - 50};
    const i64 v = picks[Pick(8)];
    return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
  }
  // A state's list of n stats of the pool, made on the server unit.
  StatList* DrawList(Unit* unit, i32 state, u32 n) {
    StatList* list = StatsAllocList(unit->pMemPool, 0, 0, UnitGetType(unit), UnitGetId(unit), __FILE__, __LINE__);
    StatsListSetState(list, state);
    for (u32 i = 0; i < n; ++i) {
      const i32 stat = kPool[Pick(std::size(kPool))];
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
      // Parameters the width holds as a signed field.
      const i32 layer = row->nSendParamBits > 1 ? static_cast<i32>(Pick(1u << (row->nSendParamBits - 1))) : 0;
      StatsListSetStatValue(list, stat, DrawValue(), layer);
    }
    StatsListLinkToUnit(unit, list, 1);
    UnitSetState(unit, state, 1);
    return list;
  }
  // What the client must read: the first 16 entries that have send bits,
  // each value held to what its bits carry.
  static std::vector<std::string> Expected(StatList* list) {
    StatEntry entries[64];
    const i32 n = std::min(StatsListCopyEntries(list, entries, 64), 16);
    std::vector<std::string> out;
    for (i32 i = 0; i < n; ++i) {
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(entries[i].wStatId);
      if (!row->nSendBits) continue;
      i64 v = entries[i].nValue;
      const i32 b = row->nSendBits;
      if (b < 32) {
        const bool isSigned = row->dwFlags & STAT_FLAG_SIGNED;
        const i64 lo = isSigned ? -(i64{1} << (b - 1)) : 0;
        const i64 hi = isSigned ? (i64{1} << (b - 1)) - 1 : (i64{1} << b) - 1;
        v = std::clamp(v, lo, hi);
      }
      out.push_back(std::to_string(entries[i].wStatId) + " " + std::to_string(static_cast<i32>(v)) + " " +
                    std::to_string(entries[i].wLayer));
    }
    return out;
  }
  u32 Pick(size_t n) { return static_cast<u32>(m_rng() % n); }

  static constexpr i32 kPool[] = {20, 21, 22, 23, 24, 25, 26, 28, 36, 38, 40, 42};
  std::mt19937 m_rng{4242};
  std::vector<i32> m_states;
  std::vector<std::pair<ItemStatCostRecord*, ItemStatCostRecord>> m_saved;
};

void Collect(void* context, i32 stat, i32 value, i32 parameter) {
  static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(stat) + " " + std::to_string(value) + " " +
                                                             std::to_string(parameter));
}

TEST_F(ClientStatMsgCrossSide, AStateStreamReadsBackAsTheServerClampedIt) {
  Unit* u = New(UNIT_MONSTER, MonsterClass());
  ASSERT_NE(u, nullptr);
  for (i32 round = 0; round < 300; ++round) {
    DrawWidths();
    // Up to 24 entries, so the 16-entry limit is met as well.
    StatList* list = DrawList(u, m_states[0], 1 + Pick(24));
    u8 bytes[256] = {};
    BitBuffer w;
    BitBufferInit(&w, bytes, sizeof(bytes));
    ASSERT_TRUE(SUnitMsgWriteStateStats(&w, list));
    BitBuffer r;
    BitBufferInit(&r, bytes, BitBufferGetBytesUsed(&w));
    std::vector<std::string> read;
    ClientReadStatEntries(&r, Collect, &read);
    EXPECT_FALSE(r.bOverflow) << round;
    ASSERT_EQ(read, Expected(list)) << round;
    StatsRemoveListFromUnit(u, list);
    StatsListFree(list);
  }
}

TEST_F(ClientStatMsgCrossSide, StateMessagesBeginFillAndEndTheClientsStates) {
  for (i32 round = 0; round < 60; ++round) {
    DrawWidths();
    Unit* server = New(UNIT_MONSTER, PlainMonsterClass());
    ASSERT_NE(server, nullptr);
    const u32 id = UnitGetId(server);
    ClientMonster(id, m_cx, m_cy);
    const std::string who = std::to_string(UNIT_MONSTER) + ":" + std::to_string(id);
    // One to three states, six entries at most: every state fits 0xAA.
    std::vector<i32> states = m_states;
    std::shuffle(states.begin(), states.end(), m_rng);
    states.resize(1 + Pick(3));
    std::sort(states.begin(), states.end());
    std::vector<std::string> want;
    for (i32 s : states) {
      const u32 n = Pick(7);
      want.push_back("StateClientApply " + who + " " + std::to_string(s));
      if (n) {
        for (const std::string& e : Expected(DrawList(server, s, n)))
          want.push_back("StateClientSetStat " + who + " " + std::to_string(s) + " " + e);
      } else {
        UnitSetState(server, s, 1);
      }
      want.push_back("StateClientSet " + who + " " + std::to_string(s));
    }
    // The changed states (0xA8 or 0xA7 each), then all of them in one 0xAA.
    for (BOOL all : {0, 1}) {
      HandOverClear();
      SUnitMsgSendStates(server, m_client, all);
      Deliver();
      EXPECT_EQ(HandOverLog(), want) << round << " all " << all;
    }
    // A state gone (0xA9).
    UnitClearStateUpdateBits(server);
    UnitSetState(server, states[0], 0);
    HandOverClear();
    SUnitMsgSendChangedStates(server, m_client);
    Deliver();
    const std::string s0 = std::to_string(states[0]);
    EXPECT_EQ(HandOverLog(), (std::vector<std::string>{"StateClientRemove " + who + " " + s0,
                                                        "StateClientUnapply " + who + " " + s0}))
        << round;
  }
}

}  // namespace

// ---- a unit's state, as the server introduces it and as a frame changes it ----

namespace {

class UnitToClientCrossSide : public ClientUnitCrossSide {
 protected:
  void TearDown() override {
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it) *it->first = it->second;
    if (m_monsterRow) *m_monsterRow = m_monsterSaved;
    if (m_statRow) *m_statRow = m_statSaved;
    ClientUnitCrossSide::TearDown();
  }
  // A server unit a few squares off the middle of the player's room.
  Unit* Near(u32 type, i32 classId, i32 dx, i32 dy, u32 mode) {
    Unit* u = SUnitCreate(m_game, type, classId, m_cx + dx, m_cy + dy, m_room, SUNIT_CREATE_PLACE, mode, 0);
    EXPECT_NE(u, nullptr) << type << " at " << dx << "," << dy;
    return u;
  }
  // Another player in the town, with its name, level and class.
  Unit* OtherPlayer(const char* name, u32 classId) {
    Unit* b = Near(UNIT_PLAYER, static_cast<i32>(classId), 2, 0, 1);
    if (!b) return nullptr;
    std::snprintf(UnitGetPlayerData(b)->szName, sizeof(UnitGetPlayerData(b)->szName), "%s", name);
    return b;
  }
  void StateFlag(i32 flag, i32 state) {
    u32* word = &sgtDataTables.pStatesWithFlag[flag][state >> 5];
    m_words.emplace_back(word, *word);
    *word |= 1u << (state & 31);
  }
  // A state with one stat whose send bits hold the value.
  void InState(Unit* unit, i32 state, i32 stat, i32 value) {
    ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    ASSERT_NE(row, nullptr);
    ASSERT_GT(row->nSendBits, 0) << "stat " << stat << " is never sent";
    StatList* list = StatsAllocList(unit->pMemPool, 0, 0, UnitGetType(unit), UnitGetId(unit), __FILE__, __LINE__);
    StatsListSetState(list, state);
    StatsListSetStatValue(list, stat, value, 0);
    StatsListLinkToUnit(unit, list, 1);
    UnitSetState(unit, state, 1);
  }
  static std::string Who(Unit* u) { return std::to_string(UnitGetType(u)) + ":" + std::to_string(UnitGetId(u)); }
  Unit* Corpse(u32 ownerId, u32 flagsEx, i32 dx);
  // The server's unit sent to the client: the client's copy of it.
  Unit* Shown(Unit* server) {
    SUnitSendToClient(m_game, server, m_client);
    Deliver();
    return FindClientUnit(UnitGetId(server), UnitGetType(server));
  }
  Unit* WornHelm(Unit* player, u32 id);
  static bool Logged(const std::string& line) {
    const auto& log = HandOverLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  i32 SentStat() {
    for (i32 s = 20; s < 60; ++s)
      if (const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(s); row && row->nSendBits >= 8) return s;
    return -1;
  }

  std::vector<std::pair<u32*, u32>> m_words;
  MonStatsRecord* m_monsterRow = nullptr;
  MonStatsRecord m_monsterSaved{};
  static constexpr i32 kSignedStat = 36;
  ItemStatCostRecord* m_statRow = nullptr;
  ItemStatCostRecord m_statSaved{};
};

TEST_F(UnitToClientCrossSide, AnotherPlayerArrivesWithItsNameStatsStatesAndMode) {
  Unit* b = OtherPlayer("Other", 1);
  ASSERT_NE(b, nullptr);
  const i32 stat = SentStat();
  ASSERT_GE(stat, 0);
  InState(b, 3, stat, 77);
  for (i32 s : {12, 0, 2}) StatsSetUnitStat(b, s, 5 + s, 0);
  HandOverClear();
  SUnitSendToClient(m_game, b, m_client);
  Deliver();
  Unit* c = FindClientUnit(UnitGetId(b), UNIT_PLAYER);
  ASSERT_NE(c, nullptr);
  UnitMessageQueueReplay(c);
  EXPECT_EQ(c->dwClassId, 1u);
  EXPECT_STREQ(UnitGetPlayerData(c)->szName, "Other");
  EXPECT_EQ(UnitGetX(c), UnitGetX(b));
  EXPECT_EQ(UnitGetY(c), UnitGetY(b));
  for (i32 s : {67, 68, 12, 0, 2}) EXPECT_EQ(StatsGetUnitStat(c, s, 0), StatsGetUnitBaseStat(b, s, 0)) << "stat " << s;
  EXPECT_EQ(ClientPlayerModeClass(c->dwMode), ClientPlayerModeClass(b->dwMode));
  const std::string who = Who(b);
  EXPECT_TRUE(Logged("StateClientSetStat " + who + " 3 " + std::to_string(stat) + " 77 0"));
  EXPECT_TRUE(Logged("StateClientSet " + who + " 3"));
  EXPECT_EQ(c->pOverheadMsg, nullptr) << "no overhead text";
}

// A dead player the server shows as a corpse, owned by the given player id.
Unit* UnitToClientCrossSide::Corpse(u32 ownerId, u32 flagsEx, i32 dx) {
  Unit* corpse = Near(UNIT_PLAYER, 0, dx, 1, 1);
  if (!corpse || !corpse->pInventory) return nullptr;
  std::snprintf(UnitGetPlayerData(corpse)->szName, sizeof(UnitGetPlayerData(corpse)->szName), "Corpse");
  corpse->dwMode = PLRMODE_DEAD;
  UnitSetState(corpse, 7, 1);
  INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(ownerId));
  corpse->dwFlagsEx |= flagsEx;
  return corpse;
}

// A helm the client's player wears, known to the client as a unit.
Unit* UnitToClientCrossSide::WornHelm(Unit* player, u32 id) {
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("hlm "));
  EXPECT_GE(row, 0);
  Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  it->eType = UNIT_ITEM;
  it->dwUnitId = id;
  it->dwClassId = static_cast<u32>(row);
  it->dwMode = 1;
  ITEMSDataInit(nullptr, it);
  StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
  EXPECT_EQ(ClientUnitTableInsert(it), 1);
  ITEMSDataSetBodyLocation(it, 1);
  EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(player->pInventory, it, 1));
  return it;
}

// The corpse link of a dead player reaches the client of the corpse's owner:
// the corpse lies where the owner stands, facing as it does, blocking
// nothing and of the corpses' size, and the owner's worn items leave it; not
// taken, or owned by a player who left, the link changes nothing.
TEST_F(UnitToClientCrossSide, CorpseLinkLaysTheOwnersCorpseWhereTheOwnerStands) {
  const u32 owner = UnitGetId(m_player);
  const struct Case {
    u32 ownerId;
    u32 flagsEx;
    bool placed;
  } cases[] = {
      {owner, 0, false},        // not taken: the flag byte is 0
      {0x7777, 0x1000, false},  // the owner left: the link names nobody
      {owner, 0x1000, true},
  };
  UnitPath* ownPath = static_cast<UnitPath*>(m_own->hPath);
  ASSERT_NE(ownPath, nullptr);
  PathSetDirection(ownPath, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownerId << " " << c.flagsEx);
    Unit* corpse = Corpse(c.ownerId, c.flagsEx, -2);
    ASSERT_NE(corpse, nullptr);
    const u32 corpseId = UnitGetId(corpse);
    const u32 helmId = 900 + corpseId;
    Unit* helm = WornHelm(m_own, helmId);
    const u32 ownMode = m_own->dwMode;
    Unit* cc = Shown(corpse);
    ASSERT_NE(cc, nullptr);
    UnitPath* path = static_cast<UnitPath*>(cc->hPath);
    ASSERT_NE(path, nullptr);
    if (c.placed) {
      EXPECT_EQ(UnitGetX(cc), UnitGetX(m_own));
      EXPECT_EQ(UnitGetY(cc), UnitGetY(m_own));
      EXPECT_EQ(UnitGetRoom(cc), UnitGetRoom(m_own));
      EXPECT_EQ(PathGetBlockMask(path), 0);
      EXPECT_EQ(PathGetUnitSize(cc), 5);
      EXPECT_EQ(PathGetDirection(path), 17);
      EXPECT_EQ(m_own->dwMode, u32{PLRMODE_DEATH}) << "the owner not yet dead falls";
      EXPECT_EQ(FindClientUnit(helmId, UNIT_ITEM), nullptr) << "the worn helm went with the corpse";
      EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_own->pInventory, 1), nullptr);
    } else {
      EXPECT_EQ(UnitGetX(cc), UnitGetX(corpse));
      EXPECT_EQ(UnitGetY(cc), UnitGetY(corpse));
      EXPECT_NE(PathGetUnitSize(cc), 5);
      EXPECT_EQ(PathGetBlockMask(path), PathGetBlockMask(ownPath));
      EXPECT_EQ(m_own->dwMode, ownMode);
      EXPECT_EQ(FindClientUnit(helmId, UNIT_ITEM), helm);
      EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_own->pInventory, 1), helm);
      INVENTORYRemoveItemSafe(m_own->pInventory, helm);
      RemoveClientUnit(helmId, UNIT_ITEM);
    }
    RemoveClientUnit(corpseId, UNIT_PLAYER);
  }
}

// On the client of a player other than the owner the link moves nothing:
// the corpse stays where the server has it, at its own size, and only the
// owner, not yet dead there, falls.
TEST_F(UnitToClientCrossSide, CorpseLinkOnAnotherPlayersClientLeavesTheCorpseWhereItLies) {
  Unit* owner = OtherPlayer("Owner", 1);
  ASSERT_NE(owner, nullptr);
  Unit* co = Shown(owner);
  ASSERT_NE(co, nullptr);
  ASSERT_FALSE(ClientUnitIsDead(co));
  Unit* corpse = Corpse(UnitGetId(owner), 0x1000, -2);
  ASSERT_NE(corpse, nullptr);
  Unit* helm = WornHelm(m_own, 901);
  const u32 ownMode = m_own->dwMode;
  Unit* cc = Shown(corpse);
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(UnitGetX(cc), UnitGetX(corpse));
  EXPECT_EQ(UnitGetY(cc), UnitGetY(corpse));
  EXPECT_NE(PathGetUnitSize(cc), 5);
  EXPECT_EQ(co->dwMode, u32{PLRMODE_DEATH});
  EXPECT_EQ(m_own->dwMode, ownMode);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_own->pInventory, 1), helm);
}

TEST_F(UnitToClientCrossSide, MonstersObjectsAndRoomTilesAreMadeAsTheServerHoldsThem) {
  const i32 cls = PlainMonsterClass();
  // Two skills the row sends: the monster has the first, not the second.
  m_monsterRow = DataTablesGetMonStatsRecord(cls);
  ASSERT_NE(m_monsterRow, nullptr);
  m_monsterSaved = *m_monsterRow;
  m_monsterRow->nSendSkills = 0x3;
  m_monsterRow->wSkill[0] = 3;
  m_monsterRow->wSkill[1] = 0;
  Unit* m = Near(UNIT_MONSTER, cls, -2, 0, 1);
  ASSERT_NE(m, nullptr);
  // The monster code gives monsters their skills; a list of its own here.
  if (!m->pSkills) m->pSkills = SkillsAllocList(m->pMemPool, __FILE__, __LINE__);
  SkillsSetLevel(m, 3, 4, 0, 0, 0);
  ASSERT_EQ(SkillsGetUnitSkillLevel(m, 3), 4);
  ASSERT_EQ(SkillsGetUnitSkill(m, 0), nullptr);
  const i32 stat = SentStat();
  ASSERT_GE(stat, 0);
  InState(m, 5, stat, 12);
  // A signed stat that others see, in the list 0xAC carries.
  ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(kSignedStat);
  ASSERT_NE(row, nullptr);
  m_statSaved = *row;
  m_statRow = row;
  row->nSendBits = 10;
  row->nSendParamBits = 0;
  row->dwFlags |= STAT_FLAG_SEND_OTHER | STAT_FLAG_SIGNED;
  StatList* sent = StatsAllocList(m->pMemPool, 0x40, 0, UNIT_MONSTER, UnitGetId(m), __FILE__, __LINE__);
  StatsListLinkToUnit(m, sent, 1);
  StatsListSetStatValue(sent, kSignedStat, -37, 0);
  HandOverClear();
  SUnitSendToClient(m_game, m, m_client);
  Deliver();
  Unit* cm = FindClientUnit(UnitGetId(m), UNIT_MONSTER);
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->dwClassId, static_cast<u32>(cls));
  EXPECT_EQ(cm->dwMode, m->dwMode);
  EXPECT_EQ(UnitGetX(cm), UnitGetX(m));
  EXPECT_EQ(UnitGetY(cm), UnitGetY(m));
  EXPECT_EQ(StatsGetUnitStat(cm, 328, 0), StatsGetUnitStat(m, 328, 0));
  EXPECT_EQ(SkillsGetUnitSkillLevel(cm, 3), 4);
  EXPECT_EQ(SkillsGetUnitSkill(cm, 0), nullptr);
  EXPECT_EQ(StatsGetUnitStat(cm, kSignedStat, 0), -37);
  EXPECT_TRUE(Logged("StateClientSetStat " + Who(m) + " 5 " + std::to_string(stat) + " 12 0"));

  // Dead and hidden: the client never learns of it.
  constexpr i32 kHide = 12;
  StateFlag(STATE_FLAG_HIDE, kHide);
  Unit* hidden = Near(UNIT_MONSTER, cls, -2, 1, 12);
  ASSERT_NE(hidden, nullptr);
  UnitSetState(hidden, kHide, 1);
  SUnitSendToClient(m_game, hidden, m_client);
  Deliver();
  EXPECT_EQ(FindClientUnit(UnitGetId(hidden), UNIT_MONSTER), nullptr);

  u16 objectClass = 0;
  while (objectClass < 1000 && !DataTablesGetObjectsRecord(objectClass)) ++objectClass;
  ASSERT_LT(objectClass, 1000) << "the sample objects table is empty";
  for (u32 type : {u32{UNIT_OBJECT}, u32{UNIT_ROOMTILE}}) {
    Unit* s = Near(type, type == UNIT_OBJECT ? objectClass : 0, 0, type == UNIT_OBJECT ? 2 : -2, 0);
    ASSERT_NE(s, nullptr);
    SUnitSendToClient(m_game, s, m_client);
    Deliver();
    Unit* c = FindClientUnit(UnitGetId(s), type);
    ASSERT_NE(c, nullptr) << type;
    EXPECT_EQ(c->dwClassId, UnitGetClassId(s)) << type;
    EXPECT_EQ(UnitGetX(c), UnitGetX(s)) << type;
    EXPECT_EQ(UnitGetY(c), UnitGetY(s)) << type;
    if (type == UNIT_OBJECT) {
      EXPECT_EQ(c->dwMode, s->dwMode);
    }
  }
}

TEST_F(UnitToClientCrossSide, APlayersFrameChangesReachTheClientThatSeesIt) {
  Unit* b = OtherPlayer("Other", 1);
  ASSERT_NE(b, nullptr);
  Unit* c = Shown(b);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(SkillsAddSkill(c, 3), nullptr);
  SUnitClearChanges(m_game, b);
  // Moved and resynced, items changed, a hand skill, a state, a new level.
  ASSERT_TRUE(SUnitTeleport(m_game, b, m_room, m_cx + 3, m_cy + 1, 1, 0));
  b->dwFlagsEx |= 0x800 | 0x1;
  SUnitMsgQueueSkillSelect(b, 0xFFFFFFFF, 3, 1);
  const i32 stat = SentStat();
  ASSERT_GE(stat, 0);
  InState(b, 4, stat, 9);
  StatsSetUnitStat(b, 12, 21, 0);
  HandOverClear();
  PlrModesSendPlayerState(m_game, b, m_client, 0);
  Deliver();
  EXPECT_EQ(UnitGetX(c), UnitGetX(b));
  EXPECT_EQ(UnitGetY(c), UnitGetY(b));
  const std::string who = Who(b);
  const auto& log = HandOverLog();
  // 0x47, 0x48 and the new level's own check.
  EXPECT_EQ(std::count(log.begin(), log.end(), "ItemRecheckUnit " + who), 3);
  EXPECT_EQ(SkillsGetSkillId(SkillsGetLeftSkillOfList(c->pSkills)), 3);
  EXPECT_TRUE(Logged("StateClientSetStat " + who + " 4 " + std::to_string(stat) + " 9 0"));
  EXPECT_EQ(StatsGetUnitStat(c, 12, 0), 21);
  SUnitClearChanges(m_game, b);
}

// A created monster's introduction read by the client: the client's monster
// has the server's class, components and life fraction, over classes of the
// sample kit and game seeds picked at random (fixed start).
class MonsterCreateCrossSide : public UnitToClientCrossSide {};

TEST_F(MonsterCreateCrossSide, AnIntroducedMonsterHasTheServersClassComponentsAndLifeFraction) {
  std::vector<i32> classes;
  for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && DataTablesGetMonStats2Record(c)) classes.push_back(c);
  }
  ASSERT_FALSE(classes.empty());
  std::mt19937 rng(82);
  i32 withComponents = 0;
  for (int i = 0; i < 40; ++i) {
    // The kit's melee classes first, with their several pieces.
    const i32 cls = i < 3 ? 690 + i : classes[rng() % classes.size()];
    SCOPED_TRACE("class " + std::to_string(cls) + " case " + std::to_string(i));
    SeedInit(&m_game->tSeed, static_cast<u32>(rng()));
    Unit* m = Near(UNIT_MONSTER, cls, -2, 0, 1);
    ASSERT_NE(m, nullptr);
    const i32 max = StatsGetUnitMaxHitPoints(m);
    if (max > 0) StatsSetUnitStat(m, STATS_HITPOINTS, static_cast<i32>(rng() % static_cast<u32>(max + 1)), 0);
    SUnitSendToClient(m_game, m, m_client);
    Deliver();
    Unit* cm = FindClientUnit(UnitGetId(m), UNIT_MONSTER);
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->dwClassId, static_cast<u32>(cls));
    EXPECT_EQ(StatsGetUnitStat(cm, STATS_HITPOINTS, 0), MonsterGetLifePercent(m) << 8);
    const auto* server = static_cast<MonsterData*>(m->uTypeData);
    const auto* client = static_cast<MonsterData*>(cm->uTypeData);
    for (i32 c = 0; c < NUM_COMPONENTS; ++c) EXPECT_EQ(client->anComponents[c], server->anComponents[c]) << c;
    if (MonsterHasComponents(m)) ++withComponents;
    RemoveClientUnit(UnitGetId(m), UNIT_MONSTER);
    SUnitRemove(m_game, m);
  }
  EXPECT_GT(withComponents, 0);
}

}  // namespace


// ---- a monster as the server introduces it and as its modes reach the client ----

namespace {

// The client's monster is the one the server's introduction made.
class ClientMonsterCrossSide : public UnitToClientCrossSide {
 protected:
  Unit* Introduce(Unit* server) {
    SUnitSendToClient(m_game, server, m_client);
    Deliver();
    return FindClientUnit(UnitGetId(server), UNIT_MONSTER);
  }
  void Forget(Unit* server) {
    RemoveClientUnit(UnitGetId(server), UNIT_MONSTER);
    SUnitRemove(m_game, server);
  }
  static i32 Life(Unit* u) { return StatsGetUnitStat(u, STATS_HITPOINTS, 0) >> 8; }
  // The enabled classes with both table rows.
  static std::vector<i32> KitClasses() {
    std::vector<i32> classes;
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && DataTablesGetMonStats2Record(c))
        classes.push_back(c);
    }
    return classes;
  }
  static void Square(Unit* u, i32* x, i32* y) {
    *x = UnitGetX(u);
    *y = UnitGetY(u);
  }
};

// Each message hands its command and its fields to the monster: the mode the
// command makes, the path type it carries, the knock-back's step limit and
// distance, the life of a hit and the server's point of the unit.
TEST_F(ClientMonsterCrossSide, ModeMessagesHandTheirCommandAndFieldsToTheMonster) {
  Unit* server = Near(UNIT_MONSTER, 690, -3, -3, MONMODE_NEUTRAL);
  ASSERT_NE(server, nullptr);
  const u32 kId = UnitGetId(server);
  PathSetType(PathOf(server), 4);
  PathSetMaxDistance(PathOf(server), 9);
  Unit* m = Introduce(server);
  ASSERT_NE(m, nullptr);
  const u16 px = static_cast<u16>(UnitGetX(m) + 1), py = static_cast<u16>(UnitGetY(m));
  const u32 player = UnitGetId(m_player);
  struct Case {
    const char* name;
    std::function<void()> build;
    u32 mode;
    i32 pathType;       // 0: not carried
    i32 stepLimit;      // 0: not carried
    i32 distance;       // 0: not carried
    i32 life;           // 0: left alone (the knock-back's new life is its distance field)
    bool reportsPoint;  // the server's point of the unit is (px, py)
  };
  const Case cases[] = {
      {"0x0C", [&] { SCmdSendUnitEvent9(m_client, UNIT_MONSTER, kId, 3, 1, 2); }, MONMODE_NEUTRAL, 0, 0, 0, 0, false},
      {"0x0D", [&] { SCmdSendUnitModeAtPosition(m_client, UNIT_MONSTER, kId, 4, px, py, 7, 50); }, MONMODE_CAST, 0, 0,
       0, 0, false},
      {"0x0E", [&] { SCmdSendUnitEvent12(m_client, UNIT_MONSTER, kId, 5, UNIT_PLAYER, player); }, MONMODE_CAST, 0, 0,
       0, 0, false},
      {"0x0F", [&] { SCmdSendUnitMoveToLocation(m_client, UNIT_MONSTER, kId, 2, px, py, 11, px, py); },
       MONMODE_NEUTRAL, 0, 0, 0, 0, true},
      {"0x10", [&] { SCmdSendUnitMoveToUnit(m_client, UNIT_MONSTER, kId, 3, m_player, px, py); }, MONMODE_NEUTRAL, 0,
       0, 0, 0, true},
      {"0x67", [&] { SCmdSendMonsterMoveToPoint(m_client, server, 20, px, py, 13); }, MONMODE_KNOCKBACK, 11, 13, 9,
       9, false},
      {"0x68", [&] { SCmdSendMonsterMoveToUnitEx(m_client, server, 3, UNIT_PLAYER, player, 14, 5, 6); },
       MONMODE_NEUTRAL, 4, 0, 0, 0, false},
      {"0x69", [&] { SCmdSendMonsterAtPoint(m_client, kId, 11, px, py, 15, 0); }, 4, 2, 0, 0, 0, false},
      {"0x6A", [&] { SCmdSendMonsterAtUnit(m_client, kId, 10, UNIT_PLAYER, player, 16); }, 4, 2, 0, 0, 0, false},
      {"0x6B", [&] { SCmdSendMonsterAtPointEx(m_client, kId, 6, px, py, 0x40, 0, px, py); }, MONMODE_GETHIT, 2, 0, 0,
       0x41, true},
      {"0x6C", [&] { SCmdSendMonsterAtUnitEx(m_client, kId, 18, UNIT_PLAYER, player, 18, px, py); }, MONMODE_BLOCK, 2,
       0, 0, 0, true},
      {"0x6D", [&] { SCmdSendMonsterPosition(m_client, kId, px, py, 0); }, MONMODE_NEUTRAL, 2, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    MonsterClientSetMode(m, 2, nullptr);
    ASSERT_EQ(m->dwMode, static_cast<u32>(MONMODE_NEUTRAL)) << c.name;
    PathSetStepLimit(PathOf(m), 1);
    PathSetType(PathOf(m), 1);
    PathSetMaxDistance(PathOf(m), 1);
    ForgetServerPosition(m);
    const i32 life = Life(m);
    c.build();
    Deliver();
    UnitMessageQueueReplay(m);
    EXPECT_EQ(m->dwMode, c.mode) << c.name;
    if (c.pathType) {
      EXPECT_EQ(PathGetType(PathOf(m)), c.pathType) << c.name;
    }
    if (c.stepLimit) {
      EXPECT_EQ(PathGetStepLimit(PathOf(m)), c.stepLimit) << c.name;
    }
    if (c.distance) {
      EXPECT_EQ(PathGetMaxDistance(PathOf(m)), c.distance) << c.name;
    }
    EXPECT_EQ(Life(m), c.life ? c.life : life) << c.name;
    i32 sx, sy;
    ServerPosition(m, &sx, &sy);
    if (c.reportsPoint) {
      EXPECT_EQ(sx, px) << c.name;
      EXPECT_EQ(sy, py) << c.name;
    }
  }
  // 0x68 reports where the server's path has the monster.
  SCmdSendMonsterMoveToUnit(m_client, server, 3, UNIT_PLAYER, player, 14);
  Deliver();
  UnitMessageQueueReplay(m);
  i32 sx, sy;
  ServerPosition(m, &sx, &sy);
  EXPECT_EQ(sx, UnitGetX(server));
  EXPECT_EQ(sy, UnitGetY(server));
  // Each 0x6D raises stat 328 once more.
  const i32 before = StatsGetUnitBaseStat(m, 328, 0);
  SCmdSendMonsterPosition(m_client, kId, px, py, 0);
  Deliver();
  UnitMessageQueueReplay(m);
  EXPECT_EQ(StatsGetUnitBaseStat(m, 328, 0), before + 1);
}

// The server's monster of a random kit class and game seed, introduced and then
// set to each mode row, with and without a unit to aim at: the client's
// monster has the server's class, square, life and mode.
TEST_F(ClientMonsterCrossSide, EveryModeRowOfTheServersMonsterReachesTheClientsMonster) {
  const std::vector<i32> classes = KitClasses();
  ASSERT_FALSE(classes.empty());
  // The fixture's room is a town room: the classes may walk in town.
  struct InTown {
    std::vector<std::pair<MonStatsRecord*, u32>> saved;
    ~InTown() {
      for (auto& [row, flags] : saved) row->dwFlags = flags;
    }
  } inTown;
  for (const i32 c : classes) {
    MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    inTown.saved.emplace_back(row, row->dwFlags);
    row->dwFlags |= 1u << MONSTATS_FLAG_INTOWN;
  }
  i32 checked = 0;
  std::set<u32> modesSeen;
  for (u32 seed : {1u, 7u, 4242u}) {
    std::mt19937 rng(seed);
    // The kit's melee classes, then random ones.
    std::vector<i32> picks = {690, 691, 692};
    for (int i = 0; i < 3; ++i) picks.push_back(classes[rng() % classes.size()]);
    std::vector<u32> modes;
    for (u32 mode = 0; mode < 16; ++mode)
      if (mode != 14) modes.push_back(mode);  // mode 14 speaks through the skill message
    for (const i32 cls : picks) {
      std::shuffle(modes.begin(), modes.end(), rng);
      for (const bool aimed : {false, true}) {
        for (const u32 mode : modes) {
          SCOPED_TRACE(testing::Message() << "seed " << seed << " class " << cls << " mode " << mode
                                          << (aimed ? " aimed" : ""));
          SeedInit(&m_game->tSeed, static_cast<u32>(rng()));
          Unit* server = Near(UNIT_MONSTER, cls, -3, 0, MONMODE_NEUTRAL);
          ASSERT_NE(server, nullptr);
          Unit* m = Introduce(server);
          ASSERT_NE(m, nullptr);
          EXPECT_EQ(m->dwClassId, static_cast<u32>(cls));
          EXPECT_EQ(Life(m), MonsterGetLifePercent(server));
          MonsterModeRequest r;
          MonsterModeFillRequest(&r, mode, server, aimed ? m_player : nullptr, UnitGetX(server) + 3,
                                 UnitGetY(server) + 1);
          if (MonsterModeSet(m_game, &r) && server->dwMode == mode) {
            ClientQueueFreeAll(m_client);
            MonsterSendModeMessage(m_game, server, m_client);
            ASSERT_NE(ClientQueueGetHead(m_client), nullptr);
            Deliver();
            UnitMessageQueueReplay(m);
            const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
            if (mode == MONMODE_DEATH && row->nSplEndDeath == 1 && DataTablesGetMonStats2Record(row->wMinion[0])) {
              // The split death: the unit carries on as the minion while a
              // client-only copy of the class plays the death.
              EXPECT_EQ(m->dwClassId, static_cast<u32>(row->wMinion[0]));
              EXPECT_EQ(m->dwMode, static_cast<u32>(MONMODE_NEUTRAL));
            } else {
              EXPECT_EQ(m->dwMode, server->dwMode);
            }
            i32 cx, cy, sx, sy;
            Square(m, &cx, &cy);
            Square(server, &sx, &sy);
            EXPECT_EQ(cx, sx);
            EXPECT_EQ(cy, sy);
            ++checked;
            modesSeen.insert(mode);
          }
          Forget(server);
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
  for (u32 mode = 0; mode < 16; ++mode) {
    if (mode != 14) {
      EXPECT_TRUE(modesSeen.count(mode)) << "the server took mode " << mode << " for no class";
    }
  }
}

// Monsters of two footprint sizes, one after another on one square: each
// stands on the client's map while it is there, a second introduction keeps
// its one footprint, it walks when the server's walks, and once the server
// takes it away the map is as it was before it came.
TEST_F(ClientMonsterCrossSide, AMonsterThatLeavesTheClientLeavesNoBlockOnItsSquares) {
  struct Step {
    i32 cls;
    bool twice;  // introduced a second time before it walks
  };
  const Step steps[] = {{690, false}, {1, false}, {690, true}, {1, true}, {691, false}};
  struct InTown {
    std::vector<std::pair<MonStatsRecord*, u32>> saved;
    ~InTown() {
      for (auto& [row, flags] : saved) row->dwFlags = flags;
    }
  } inTown;
  for (const Step& s : steps) {
    MonStatsRecord* row = DataTablesGetMonStatsRecord(s.cls);
    ASSERT_NE(row, nullptr) << s.cls;
    inTown.saved.emplace_back(row, row->dwFlags);
    row->dwFlags |= 1u << MONSTATS_FLAG_INTOWN;
  }
  Unit* self = FindClientUnit(UnitGetId(m_player), UNIT_PLAYER);
  ASSERT_NE(self, nullptr);
  GameRoom* room = UnitGetRoom(self);
  ASSERT_NE(room, nullptr);
  auto map = [&](i32 x, i32 y) {
    std::vector<u16> words;
    for (i32 dy = -3; dy <= 3; ++dy)
      for (i32 dx = -3; dx <= 3; ++dx) words.push_back(CollisionGetFlagsAt(room, x + dx, y + dy, 0xFFFF));
    return words;
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "class " << s.cls << (s.twice ? " twice" : ""));
    Unit* server = Near(UNIT_MONSTER, s.cls, -3, 0, MONMODE_NEUTRAL);
    ASSERT_NE(server, nullptr);
    const i32 x = UnitGetX(server), y = UnitGetY(server);
    const std::vector<u16> before = map(x, y);
    Unit* m = Introduce(server);
    ASSERT_NE(m, nullptr);
    const std::vector<u16> standing = map(x, y);
    EXPECT_NE(standing, before);
    if (s.twice) {
      m = Introduce(server);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(map(x, y), standing);
    }
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, MONMODE_WALK, server, nullptr, x + 3, y + 1);
    ASSERT_TRUE(MonsterModeSet(m_game, &r));
    ASSERT_EQ(server->dwMode, static_cast<u32>(MONMODE_WALK));
    ClientQueueFreeAll(m_client);
    MonsterSendModeMessage(m_game, server, m_client);
    Deliver();
    UnitMessageQueueReplay(m);
    EXPECT_EQ(m->dwMode, static_cast<u32>(MONMODE_WALK));
    SCmdSendRemoveUnit(m_client, UNIT_MONSTER, UnitGetId(server));
    Deliver();
    EXPECT_EQ(FindClientUnit(UnitGetId(server), UNIT_MONSTER), nullptr);
    EXPECT_EQ(map(x, y), before);
    SUnitRemove(m_game, server);
  }
}

// A timed mode of the server's monster, aimed at the player, ends on the
// client's monster within one frame of the server's end of it, on the test
// clock's 40 ms frames.
TEST_F(ClientMonsterCrossSide, TimedModesEndOnTheClientWithinAFrameOfTheServersEnd) {
  const std::vector<i32> classes = KitClasses();
  ASSERT_FALSE(classes.empty());
  // A knock-back holds its last frame until the server speaks.
  const u32 timed[] = {MONMODE_GETHIT, 4, 5, MONMODE_BLOCK, MONMODE_CAST, MONMODE_SKILL1, MONMODE_SKILL2};
  std::set<u32> modesSeen;
  for (u32 seed : {1u, 4242u}) {
    std::mt19937 rng(seed);
    std::vector<i32> picks = {690, 691, 692};
    for (int i = 0; i < 2; ++i) picks.push_back(classes[rng() % classes.size()]);
    for (const i32 cls : picks) {
      for (const u32 mode : timed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " class " << cls << " mode " << mode);
        SeedInit(&m_game->tSeed, static_cast<u32>(rng()));
        Unit* server = Near(UNIT_MONSTER, cls, -2, 0, MONMODE_NEUTRAL);
        ASSERT_NE(server, nullptr);
        Unit* m = Introduce(server);
        ASSERT_NE(m, nullptr);
        MonsterModeRequest r;
        MonsterModeFillRequest(&r, mode, server, m_player, UnitGetX(m_player), UnitGetY(m_player));
        const i32 end = MonsterModeSet(m_game, &r) && server->dwMode == mode
                            ? EventGetNextFrameOfType(server, SUNIT_EVENT_MODE_END)
                            : 0;
        if (end > 0) {
          const i32 serverFrames = end - static_cast<i32>(m_game->nFrame);
          ClientQueueFreeAll(m_client);
          MonsterSendModeMessage(m_game, server, m_client);
          Deliver();
          UnitMessageQueueReplay(m);
          ASSERT_EQ(m->dwMode, mode);
          i32 frames = 0;
          while (m->dwMode == mode && frames < serverFrames + 5) {
            PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
            MonsterClientUpdate(m);
            ++frames;
          }
          EXPECT_NE(m->dwMode, mode) << "the client's mode never ended";
          EXPECT_NEAR(frames, serverFrames, 1);
          modesSeen.insert(mode);
        }
        Forget(server);
      }
    }
  }
  const u32 kept[] = {MONMODE_GETHIT, 4, 5};
  for (const u32 mode : kept) {
    EXPECT_TRUE(modesSeen.count(mode)) << "the server timed mode " << mode << " for no class";
  }
}

// A killed thrall stands up as a husk: through the server's whole death, its
// class change and its stand, the client's unit turns into the husk once and
// can be picked again when it stands, also when the client first sees it (or
// sees it again) while it dies.
// The monster message carries the champion, unique, super-unique, minion and
// resistant marks; the server's own mark of a monster made through the
// unique path (0x1) and its working marks stay on the server.
TEST_F(ClientMonsterCrossSide, TheClientMarksTheTypeFlagsTheMonsterMessageCarries) {
  const struct {
    const char* what;
    u32 server;
    u32 client;
  } cases[] = {
      {"a unique", 0x1 | 0x8, 0x8},
      {"a champion", 0x1 | 0x4 | 0x8, 0x4 | 0x8},
      {"a super-unique", 0x1 | 0x2 | 0x8, 0x2 | 0x8},
      {"a minion", 0x10, 0x10},
      {"a resistant champion", 0x1 | 0x4 | 0x8 | 0x40, 0x4 | 0x8 | 0x40},
      {"working marks only", 0x20 | 0x80 | 0x100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* server = Near(UNIT_MONSTER, 690, 2, 1, MONMODE_NEUTRAL);
    ASSERT_NE(server, nullptr);
    static_cast<MonsterData*>(server->uTypeData)->dwTypeFlags = c.server;
    Unit* client = Introduce(server);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(static_cast<const MonsterData*>(client->uTypeData)->dwTypeFlags, c.client);
    Forget(server);
  }
}

TEST_F(ClientMonsterCrossSide, AThrallThatStandsUpAsAHuskIsAHuskThatCanBePicked) {
  const i32 kThrall = 691, kHusk = 690;
  ASSERT_EQ(DataTablesGetMonStatsRecord(kThrall)->nSplEndDeath, 1);
  ASSERT_EQ(DataTablesGetMonStatsRecord(kThrall)->wMinion[0], kHusk);
  struct Case {
    const char* name;
    i32 shownAgainAt;  // server frames after the blow; -1 never
  };
  const Case cases[] = {{"seen throughout", -1}, {"shown again as it falls", 2}, {"shown again late in its death", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* server = Near(UNIT_MONSTER, kThrall, -2, 0, MONMODE_NEUTRAL);
    ASSERT_NE(server, nullptr);
    const u32 id = UnitGetId(server);
    ASSERT_NE(Introduce(server), nullptr);
    SUnitDmgKillUnit(m_game, server, m_player, 0);
    std::vector<i32> classes;
    // Frames of both sides until the server's unit has stood as a husk for a few.
    i32 after = -1;
    for (i32 frame = 0; frame < 200 && after < 5; ++frame) {
      Deliver();
      Unit* m = FindClientUnit(id, UNIT_MONSTER);
      ASSERT_NE(m, nullptr) << "frame " << frame;
      UnitMessageQueueReplay(m);
      if (classes.empty() || classes.back() != static_cast<i32>(m->dwClassId)) classes.push_back(m->dwClassId);
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      MonsterClientUpdate(m);
      if (after >= 0 || (server->dwClassId == static_cast<u32>(kHusk) && server->dwMode == MONMODE_NEUTRAL)) ++after;
      SrvGameFrame(m_game);
      if (frame == c.shownAgainAt) SUnitSendToClient(m_game, server, m_client);
    }
    ASSERT_GE(after, 5) << "the server's thrall never stood up";
    Unit* m = FindClientUnit(id, UNIT_MONSTER);
    ASSERT_NE(m, nullptr);
    // Shown again while it dies, it is the server's thrall until it stands.
    EXPECT_EQ(classes.front(), kThrall);
    EXPECT_EQ(classes.back(), kHusk);
    if (c.shownAgainAt < 0) {
      EXPECT_EQ(classes.size(), 2u);
    }
    EXPECT_FALSE(ClientUnitIsDead(m));
    EXPECT_EQ(m->dwMode, static_cast<u32>(MONMODE_NEUTRAL));
    EXPECT_TRUE(m->dwFlags & UNIT_FLAG_SELECTABLE);
    EXPECT_TRUE(m->dwFlags & UNIT_FLAG_ATTACKABLE);
    // Its life is the server's husk's, in the 128ths the stand carries.
    EXPECT_GT(MonsterGetLifeFraction(server), 0);
    EXPECT_EQ(StatsGetUnitStat(m, 6, 0) >> 8, MonsterGetLifeFraction(server));
    Forget(server);
  }
}

}  // namespace

// ---- object state ----

class ObjectStateCrossSide : public ClientUnitCrossSide {};

TEST_F(ObjectStateCrossSide, TheServersObjectStateGivesTheClientObjectItsModeAndSelection) {
  constexpr i32 kClass = 4;
  ObjectsRecord* row = DataTablesGetObjectsRecord(kClass);
  const ObjectsRecord saved = *row;
  Unit* object = New(UNIT_OBJECT, kClass);
  ASSERT_NE(object, nullptr);
  const u32 id = UnitGetId(object);
  SCmdSendObjectAppear(m_client, UNIT_OBJECT, id, kClass, static_cast<u16>(m_cx + 1), static_cast<u16>(m_cy), 1, 0);
  Deliver();
  Unit* seen = FindClientUnit(id, UNIT_OBJECT);
  ASSERT_NE(seen, nullptr);
  struct Form {
    const char* name;
    u8 subClass;
  };
  for (const Form& f : {Form{"plain", 0}, Form{"interact", 0x4}, Form{"shrine", 0x1}}) {
    row->nSubClass = f.subClass;
    auto* data = static_cast<ObjectData*>(object->uTypeData);
    data->dwUser = UnitGetId(m_player) + 1;
    data->pShrineTxt = DataTablesGetShrinesRecord(1);
    for (u32 mode = 0; mode < 8; ++mode) {
      for (bool selectable : {true, false}) {
        object->dwMode = mode;
        object->dwFlags = (object->dwFlags & ~OBJECT_FLAG_SELECTABLE) | OBJECT_FLAG_STATE_CHANGED |
                          (selectable ? OBJECT_FLAG_SELECTABLE : 0);
        SUnitSetEventId(object, 13, 0);
        ObjectsSendStateToClient(m_game, object, m_client);
        object->dwFlags &= ~(OBJECT_FLAG_STATE_CHANGED | SUNIT_FLAG_PENDING_EVENT);
        Deliver();
        UnitMessageQueueReplay(seen);
        EXPECT_EQ(seen->dwMode, mode) << f.name;
        // Only a door takes the message's flag; other objects take their
        // row's flag of the mode.
        EXPECT_EQ((seen->dwFlags & 0x2) != 0, row->nSelectable[mode] != 0) << f.name << " mode " << mode;
      }
    }
  }
  *row = saved;
}
