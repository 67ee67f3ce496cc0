// The client's unit tables (buckets, chain order, the two tables side by
// side, replacement) and the unit lifecycle over a sample act: rooms, seeds,
// local ids, names and freeing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClientTownRoom.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "TownSquares.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// A unit with no pool and just the fields the tables go by. Once a table accepts it, the table's
// freeing covers it; a unit that is refused or never inserted has to be freed by the test.
Unit* Bare(u32 type, u32 id, u32 flags = 0) {
  Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
  u->eType = type;
  u->dwUnitId = id;
  u->dwFlags = flags;
  return u;
}

// Lists the ids of one bucket from its head, in the table of server units; local units have rows
// of their own.
std::vector<u32> Chain(u32 type, u32 bucket) {
  std::vector<u32> ids;
  for (Unit* u = ClientUnitTableRow(type)[bucket]; u; u = u->pHashNext) ids.push_back(u->dwUnitId);
  return ids;
}

class ClientUnitTables : public testing::Test {
 protected:
  void SetUp() override { ClientUnitTablesClear(); }
  void TearDown() override { ClientUnitsFreeAll(); }
};

TEST_F(ClientUnitTables, ABucketChainsItsIdsInDescendingOrder) {
  // The ids lie 128 apart and meet in bucket 5. The insert order covers each place: 133 enters an
  // empty chain, 5 goes behind it and 261 in front.
  for (u32 id : {133u, 5u, 261u}) ASSERT_EQ(ClientUnitTableInsert(Bare(UNIT_MONSTER, id)), 1);
  EXPECT_EQ(Chain(UNIT_MONSTER, 5), (std::vector<u32>{261, 133, 5}));
  for (u32 id : {5u, 133u, 261u}) EXPECT_EQ(FindClientUnit(id, UNIT_MONSTER)->dwUnitId, id);
  // 389 is 261 + 128, so it continues the same series of ids but was never inserted.
  EXPECT_EQ(FindClientUnit(389, UNIT_MONSTER), nullptr);
  EXPECT_EQ(FindClientUnit(5, UNIT_OBJECT), nullptr);
  EXPECT_EQ(FindClientUnit(5, 6), nullptr);
  // A second insert of (id, type) is refused; removal unlinks from the middle.
  Unit* again = Bare(UNIT_MONSTER, 133);
  EXPECT_EQ(ClientUnitTableInsert(again), 0);
  // The refused insert left the unit with the caller, so it is freed here.
  ClientUnitFree(again);
  RemoveClientUnit(133, UNIT_MONSTER);
  // Removing an id that is already gone must leave the rest of the chain alone.
  RemoveClientUnit(133, UNIT_MONSTER);
  EXPECT_EQ(Chain(UNIT_MONSTER, 5), (std::vector<u32>{261, 5}));
}

TEST_F(ClientUnitTables, ServerAndLocalUnitsShareIdsWithoutMeetingEachOther) {
  Unit* server = Bare(UNIT_MISSILE, 40);
  // The local flag sends a unit to the second table, which is why both units can hold type and id
  // 40.
  Unit* local = Bare(UNIT_MISSILE, 40, UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY);
  ASSERT_EQ(ClientUnitInsertOrReplace(server), server);
  ASSERT_EQ(ClientUnitInsertOrReplace(local), local);
  EXPECT_EQ(FindClientUnit(40, UNIT_MISSILE), server);
  EXPECT_EQ(FindLocalClientUnit(40, UNIT_MISSILE), local);

  // An owner that is a missile is one of the client's own.
  Unit* spark = Bare(UNIT_OBJECT, 41);
  spark->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
  spark->dwOwnerType = UNIT_MISSILE;
  spark->dwOwnerId = 40;
  // Both tables hold a missile 40 at this point, so the result shows which of them the owner
  // lookup reads.
  EXPECT_EQ(UnitGetOwnerUnit(spark), local);
  spark->dwFlagsEx &= ~UNIT_FLAGEX_HAS_OWNER;
  EXPECT_EQ(UnitGetOwnerUnit(spark), nullptr);
  // The spark was never put in a table, so TearDown would not reach it.
  ClientUnitFree(spark);

  // A local id that is taken: the new unit goes, both old units stay.
  Unit* clash = Bare(UNIT_MISSILE, 40, UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY);
  // Unlike the plain insert, this call disposes of the unit it turns down, so clash must not be
  // used or freed afterwards.
  EXPECT_EQ(ClientUnitInsertOrReplace(clash), nullptr);
  EXPECT_EQ(FindClientUnit(40, UNIT_MISSILE), server);
  EXPECT_EQ(FindLocalClientUnit(40, UNIT_MISSILE), local);

  // A server unit announced again replaces the old one.
  Unit* fresh = Bare(UNIT_MISSILE, 40);
  EXPECT_EQ(ClientUnitInsertOrReplace(fresh), fresh);
  EXPECT_EQ(FindClientUnit(40, UNIT_MISSILE), fresh);
  EXPECT_EQ(FindLocalClientUnit(40, UNIT_MISSILE), local);
}

TEST_F(ClientUnitTables, AUnitOfAnotherTypeInARowIsAMiss) {
  // A broken record: the unit's type changed after it went into its row. The
  // chain's first four are found without reading them; the walk behind
  // them reads each unit.
  for (u32 id : {3u, 131u, 259u, 387u, 515u, 643u}) ClientUnitTableInsert(Bare(UNIT_MONSTER, id));
  // The chain runs 643, 515, 387, 259, 131, 3. The last two stand behind the first four, where the
  // walk reads each unit and can notice the changed type.
  for (u32 id : {3u, 131u}) {
    Unit* u = FindClientUnit(id, UNIT_MONSTER);
    ASSERT_NE(u, nullptr);
    u->eType = UNIT_OBJECT;
    EXPECT_EQ(FindClientUnit(id, UNIT_MONSTER), nullptr) << id;
    // Put back so that the next pass and the freeing in TearDown meet units whose type fits their
    // row again.
    u->eType = UNIT_MONSTER;
  }
}

TEST_F(ClientUnitTables, FreeingAllEmptiesBothTablesAndTheRowWalkMayFreeItsUnit) {
  // Freeing must also work on tables that are empty.
  ClientUnitsFreeAll();
  for (u32 id = 1; id <= 300; id += 7) {
    ClientUnitTableInsert(Bare(UNIT_PLAYER, id));
    ClientUnitTableInsert(Bare(UNIT_PLAYER, id, UNIT_FLAG_LOCAL));
  }
  static u32 visited;
  // The callback captures nothing, so the count has to be static. It is reset by hand because a
  // static keeps its value when the test is repeated in one process.
  visited = 0;
  ClientForEachPlayerUnit([](Unit* u) {
    ++visited;
    // The callback takes away the very unit the walk stands on, so the walk must have its next
    // unit before it makes the call.
    RemoveClientUnit(u->dwUnitId, u->eType);
  });
  // Ids 1, 8, 15 up to 295 make 42 steps of 7 and so 43 units. The 43 local players with the same
  // ids are not visited.
  EXPECT_EQ(visited, 43u);
  EXPECT_EQ(FindClientUnit(1, UNIT_PLAYER), nullptr);
  EXPECT_NE(FindLocalClientUnit(1, UNIT_PLAYER), nullptr);
  ClientUnitsFreeAll();
  for (u32 b = 0; b < CLIENT_UNIT_BUCKETS; ++b) EXPECT_EQ(LocalClientUnitTableRow(UNIT_PLAYER)[b], nullptr);
}

// The lifecycle over the sample act 0 of seed 7, its entry room activated.
class ClientUnits : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    // Two steps in from the room's corner, so that the unit and a neighbour at m_x + 1 both stand
    // inside the room.
    m_x = r.nLeft + 2;
    m_y = r.nTop + 2;
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
  }
  GameRoom* m_room = nullptr;
  i32 m_x = 0, m_y = 0;
};

// Position 0, 0 stands for no position: the unit is made and entered in its table, but takes no
// room, no pool and no seed from a room.
TEST_F(ClientUnits, AUnitAtZeroZeroHasNoRoomAndTheDefaultSeed) {
  Unit* u = ClientCreateUnit(12, 3, 0, 0, UNIT_OBJECT, 0);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(UnitGetRoom(u), nullptr);
  EXPECT_EQ(u->nAct, 0);
  EXPECT_EQ(u->tSeed.dwLow, 1u);
  EXPECT_EQ(u->tSeed.dwHigh, 666u);
  EXPECT_EQ(u->pMemPool, nullptr);
  EXPECT_EQ(FindClientUnit(12, UNIT_OBJECT), u);
}

TEST_F(ClientUnits, UnitsOfOneRoomTakeTheRoomSeedsInTurn) {
  // A copy taken before any unit is made, because each creation steps the room's own seed.
  // Stepping the copy alongside predicts what each unit receives.
  SeedRecord expect = m_room->tSeed;
  Unit* a = ClientCreateUnit(20, 3, m_x, m_y, UNIT_OBJECT, 0);
  Unit* b = ClientCreateUnit(21, 3, m_x + 1, m_y, UNIT_OBJECT, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SeedStep(&expect);
  EXPECT_EQ(a->dwInitSeed, expect.dwLow);
  EXPECT_EQ(a->tSeed.dwLow, expect.dwLow);
  // Only the low half comes from the room; the high half stays at the default 666.
  EXPECT_EQ(a->tSeed.dwHigh, 666u);
  SeedStep(&expect);
  EXPECT_EQ(b->dwInitSeed, expect.dwLow);
  EXPECT_NE(a->dwInitSeed, b->dwInitSeed);
  EXPECT_EQ(UnitGetRoom(a), m_room);
  EXPECT_EQ(a->pAct, ClientGetCurrentAct());
  EXPECT_EQ(a->nAct, 0);
}

TEST_F(ClientUnits, APositionNoRoomHoldsMakesNoUnit) {
  // A position other than 0, 0 must lie in a room. When none holds it the creation fails and
  // leaves nothing behind in the table, for players too.
  EXPECT_EQ(ClientCreateUnit(30, 3, 60000, 60000, UNIT_OBJECT, 0), nullptr);
  EXPECT_EQ(FindClientUnit(30, UNIT_OBJECT), nullptr);
  EXPECT_EQ(ClientCreatePlayer(31, 0, 60000, 60000, "Nowhere"), nullptr);
  EXPECT_EQ(FindClientUnit(31, UNIT_PLAYER), nullptr);
}

TEST_F(ClientUnits, LocalIdsCountOnAndSkipTheLastId) {
  ClientSetLocalUnitIdCounter(1);
  Unit* first = ClientCreateLocalUnit(3, 0, 0, UNIT_OBJECT, 0);
  ASSERT_NE(first, nullptr);
  // The counter is stepped before it is used, so a counter of 1 gives id 2.
  EXPECT_EQ(first->dwUnitId, 2u);
  EXPECT_EQ(first->dwFlags & (UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY), UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY);
  EXPECT_EQ(FindLocalClientUnit(2, UNIT_OBJECT), first);
  EXPECT_EQ(FindClientUnit(2, UNIT_OBJECT), nullptr);
  ClientSetLocalUnitIdCounter(0xFFFFFFFDu);
  // 0xFFFFFFFD steps to 0xFFFFFFFE. The next step would give 0xFFFFFFFF, which is passed over, so
  // the unit after this one gets 0.
  EXPECT_EQ(ClientCreateLocalUnit(3, 0, 0, UNIT_OBJECT, 0)->dwUnitId, 0xFFFFFFFEu);
  EXPECT_EQ(ClientCreateLocalUnit(3, 0, 0, UNIT_OBJECT, 0)->dwUnitId, 0u);
  // The counter came round to a live local unit: the new one is not made.
  ClientSetLocalUnitIdCounter(1);
  EXPECT_EQ(ClientCreateLocalUnit(3, 0, 0, UNIT_OBJECT, 0), nullptr);
  EXPECT_EQ(FindLocalClientUnit(2, UNIT_OBJECT), first);
  // A local monster takes the next local id as well.
  Unit* monster = ClientCreateLocalUnit(3, 0, 0, UNIT_MONSTER, 0);
  ASSERT_NE(monster, nullptr);
  // The refused attempt above still used up id 2, so the counter goes on to 3, although no local
  // monster holds 2.
  EXPECT_EQ(monster->dwUnitId, 3u);
  EXPECT_EQ(FindLocalClientUnit(3, UNIT_MONSTER), monster);
}

TEST_F(ClientUnits, APlayerAnnouncedAgainIsReplacedAndNamed) {
  // The message holds its code at byte 0, the id at 1, the class at 5, sixteen bytes of name at 6,
  // and x and y as 16-bit values at 22 and 24: 26 bytes in all.
  std::vector<u8> m(26, 0);
  m[0] = 0x59;
  KStore32(m.data() + 1, 77);
  m[5] = 4;
  std::memcpy(m.data() + 6, "Sixteen-letters!", 16);  // no terminator in the field
  KStore16(m.data() + 22, static_cast<u16>(m_x));
  KStore16(m.data() + 24, static_cast<u16>(m_y));
  DispatchServerMessages(m.data(), 26);
  Unit* first = FindClientUnit(77, UNIT_PLAYER);
  ASSERT_NE(first, nullptr);
  // The sixteen bytes fill the field, so the last one, the exclamation mark, gives way to the
  // terminator and fifteen characters remain.
  EXPECT_STREQ(UnitGetPlayerData(first)->szName, "Sixteen-letters");
  EXPECT_EQ(UnitGetX(first), m_x);
  EXPECT_EQ(UnitGetY(first), m_y);
  EXPECT_EQ(first->dwClassId, 4);

  // All sixteen bytes are written, so that nothing of the longer first name stays behind the new
  // one.
  std::memcpy(m.data() + 6, "Second\0\0\0\0\0\0\0\0\0\0", 16);
  DispatchServerMessages(m.data(), 26);
  Unit* second = FindClientUnit(77, UNIT_PLAYER);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(UnitGetPlayerData(second)->szName, "Second");

  // 0x0B makes it the controlled unit; freeing it leaves none.
  const std::vector<u8> own = {0x0B, 0, 77, 0, 0, 0};
  DispatchServerMessages(own.data(), 6);
  EXPECT_EQ(GetPlayerUnit(), second);
  EXPECT_EQ(GetPlayerRoom(), m_room);
  const std::vector<u8> gone = {0x0A, 0, 77, 0, 0, 0};
  DispatchServerMessages(gone.data(), 6);
  EXPECT_EQ(FindClientUnit(77, UNIT_PLAYER), nullptr);
  // The controlled unit must be forgotten along with the freed one, or this would return a pointer
  // to freed memory.
  EXPECT_EQ(GetPlayerUnit(), nullptr);
}

}  // namespace

namespace {

TEST_F(ClientUnits, AnEnvironmentMessageOutsideTheCycleIsDropped) {
  Unit* p = ClientCreatePlayer(8, 0, m_x, m_y, "Clock");
  ASSERT_NE(p, nullptr);
  SetPlayerUnit(p);
  WorldAct* act = ClientGetCurrentAct();
  i32 degree = 0;
  const i32 before = EnvGetTimeOfDay(act, &degree);
  // The first message has 6 in bytes 1 to 4, where 5 is the value used further down. The second
  // has 0xFFFFFFFF, which is -1 when signed, in bytes 5 to 8. Each must leave both the time of day
  // and the degree as they were.
  for (const std::vector<u8>& m : {std::vector<u8>{0x53, 6, 0, 0, 0, 10, 0, 0, 0, 0},
                                   std::vector<u8>{0x53, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}}) {
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    i32 now = 0;
    EXPECT_EQ(EnvGetTimeOfDay(act, &now), before);
    EXPECT_EQ(now, degree);
  }
  const std::vector<u8> night = {0x53, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  DispatchServerMessages(night.data(), static_cast<i32>(night.size()));
  i32 now = 0;
  EnvGetTimeOfDay(act, &now);
  EXPECT_EQ(now, 0);
}

}  // namespace

namespace {

TEST_F(ClientUnits, ARoomMessageForALevelTheActLacksIsDropped) {
  u32 before = 0;
  for (const GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct()); r; r = r->ptNextInAct) ++before;
  // No level 0, none beyond the table, and level 40 lies in the next act.
  for (u8 level : {0, 40, 200, 255}) {
    // Two 16-bit coordinates of 0x30 and then the level in byte 5. The release message below has
    // the same layout.
    const std::vector<u8> m = {0x07, 0x30, 0, 0x30, 0, level};
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    const std::vector<u8> release = {0x08, 0x30, 0, 0x30, 0, level};
    DispatchServerMessages(release.data(), static_cast<i32>(release.size()));
  }
  u32 after = 0;
  for (const GameRoom* r = ActGetFirstRoom(ClientGetCurrentAct()); r; r = r->ptNextInAct) ++after;
  EXPECT_EQ(after, before);
  // A unit type the generic creator cannot make is not made.
  for (u32 type : {static_cast<u32>(UNIT_MONSTER), 6u, 200u}) {
    // The type sits in byte 1 and the id, 9 each time, in bytes 2 to 5.
    const std::vector<u8> m = {0x09, static_cast<u8>(type), 9, 0, 0, 0, 1, 0, 0, 0, 0};
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  }
  EXPECT_EQ(FindClientUnit(9, UNIT_MONSTER), nullptr);
}

}  // namespace
