// The server's own state messages (its changed-state sender) reach the
// client's copy of the player, which then holds each state's world effect
// while it is on and none after: the following particle, the state's
// missile at the unit, and the cast charge's overlays by level.
#include <gtest/gtest.h>

#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "CrossSideClient.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// The state and missile rows that the fixture patches, then the two stats that hold the charge's
// current value and its maximum.
constexpr i32 kState = 8, kSpark = 1, kNow = 132, kMost = 133;

// Holds both sides in one process. Server calls on m_player queue messages for m_client, Deliver
// hands them to the client's dispatcher, and the tests look at the result on m_own. The fixture
// patches shared table rows, so each change made in SetUp has its undoing in TearDown.
class ClientStateEffectsCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before its members are used.
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    GameRoom* room = UnitGetRoom(m_player);
    ASSERT_NE(room, nullptr);
    // Joins the client in order: the act, the room the player stands in, the player, then its
    // own-unit message. They only wait in the queue until Deliver runs, so GetPlayerUnit is asked
    // after it.
    SCmdSendActInfo(m_client, 0, m_game->dwInitSeed, m_game->dwObjectGroupInfo,
                    static_cast<u16>(DungeonGetTownLevelId(0)));
    RoomCoords coords{};
    DungeonGetRoomCoords(room, &coords);
    SCmdSendLoadRoom(m_client, static_cast<u8>(DungeonGetLevelId(room)), static_cast<u16>(coords.nTileX),
                     static_cast<u16>(coords.nTileY));
    SCmdSendPlayerAppear(m_client, UnitGetId(m_player), 0, "c", static_cast<u16>(UnitGetX(m_player)),
                         static_cast<u16>(UnitGetY(m_player)));
    ClientSendOwnUnit(m_client, m_player);
    Deliver();
    m_own = GetPlayerUnit();
    ASSERT_NE(m_own, nullptr);
    // Whole rows are copied before any field is changed; the tests then patch further fields
    // without saving them.
    m_row = sgtDataTables.ptStates[kState];
    m_spark = sgtDataTables.ptMissiles[kSpark];
    for (const i32 stat : {kNow, kMost}) {
      ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(stat);
      ASSERT_NE(r, nullptr);
      // Keeps the row's address with a copy of its contents, taken before the changes below.
      m_stats.emplace_back(r, *r);
      // The two stats are made sendable with 8 value bits and no parameter, ample for the values 0
      // to 3 used here.
      r->dwFlags |= STAT_FLAG_SEND_OTHER;
      r->nSendBits = 8;
      r->nSendParamBits = 0;
    }
    // The flag table packs 32 states to a word: state 8 is bit 8 of word 0. That bit is cleared so
    // the server does send the state.
    m_noSend = &sgtDataTables.pStatesWithFlag[STATE_FLAG_NOSEND][kState >> 5];
    m_noSendWord = *m_noSend;
    *m_noSend &= ~(1u << (kState & 31));
    StatesRecord* s = &sgtDataTables.ptStates[kState];
    s->wCastOverlay = 0;
    // Every slot gets a different overlay, so a check on one number identifies one slot.
    s->wOverlay[0] = 1;
    s->wOverlay[1] = 2;
    s->wOverlay[2] = 3;
    s->wOverlay[3] = 4;
    // 0xFFFF stands for none, which keeps other effects of the row out of the results.
    s->wRemOverlay = s->wPgsvOverlay = s->wCltEvent = 0xFFFF;
    s->wMissile = kSpark;
    s->wSkill = 0xFFFF;
    s->nColorShift = 0;
    MissilesRecord* spark = &sgtDataTables.ptMissiles[kSpark];
    spark->dwFlags |= MISSILE_TOWN;
    spark->nCltDoFunc = 1;
    spark->nCltHitFunc = 0;
    // Without speed the missile stays where it was made.
    spark->nVel = spark->nVelLev = 0;
  }
  // Takes things down in layers: the table rows, the client, the clock, and last the server kit
  // underneath.
  void TearDown() override {
    sgtDataTables.ptStates[kState] = m_row;
    sgtDataTables.ptMissiles[kSpark] = m_spark;
    for (auto& [row, kept] : m_stats) *row = kept;
    if (m_noSend) *m_noSend = m_noSendWord;
    ClientShutdown();
    PlatTestClockEnable(false);
    PlayerClientKit::TearDown();
  }
  // Dispatches each queued block in order and frees them after the walk, because the loop still
  // needs pNext once a block has been dispatched. Emptying the queue keeps the next call from
  // delivering the same messages again.
  void Deliver() {
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(m_client);
  }
  // The server's state on its player with the stats; its changes sent.
  void ServerOn(std::initializer_list<std::pair<i32, i32>> stats, i32 state = kState) {
    // A list the state already has is used again, so repeated calls change its stats instead of
    // stacking a second list.
    StatList* list = StatsGetListWithState(m_player, state);
    if (!list) {
      list = StatsAllocList(m_player->pMemPool, 0, 0, UNIT_PLAYER, UnitGetId(m_player), __FILE__, __LINE__);
      StatsListSetState(list, state);
      StatsListLinkToUnit(m_player, list, 1);
    }
    for (const auto& [stat, value] : stats) StatsListSetStatValue(list, stat, value, 0);
    // Switched off and on again so that the state counts as changed even when it was already on;
    // the sender passes on changed states.
    UnitSetState(m_player, state, 0);
    UnitSetState(m_player, state, 1);
    SUnitMsgSendStates(m_player, m_client, 0);
    Deliver();
  }
  // Drops the state's stats, then the state itself, and sends the change. The list is taken off
  // the unit before it is freed, so the unit never points to freed memory. A state without a list
  // is still switched off and sent.
  void ServerOff(i32 state = kState) {
    if (StatList* list = StatsGetListWithState(m_player, state)) {
      StatsRemoveListFromUnit(m_player, list);
      StatsFreeNonUnitList(list);
    }
    UnitSetState(m_player, state, 0);
    SUnitMsgSendStates(m_player, m_client, 0);
    Deliver();
  }
  // Counts the client's missiles of one row by walking every hash chain of the missile table. The
  // server's missiles are not included.
  i32 Sparks(u32 row = kSpark) {
    i32 n = 0;
    for (Unit* head : LocalClientUnitTableRow(UNIT_MISSILE))
      for (Unit* u = head; u; u = u->pHashNext) n += u->dwClassId == row ? 1 : 0;
    return n;
  }
  // A unit without a particle record counts as not following.
  bool Follows() {
    const Particle* p = ParticleGetRecord(m_own);
    return p && (p->flags & PARTICLE_FOLLOWS);
  }
  // The client's copy of the player, a separate unit from the server's m_player.
  Unit* m_own = nullptr;
  StatesRecord m_row{};
  MissilesRecord m_spark{};
  std::vector<std::pair<ItemStatCostRecord*, ItemStatCostRecord>> m_stats;
  u32* m_noSend = nullptr;
  u32 m_noSendWord = 0;
};

TEST_F(ClientStateEffectsCrossSide, EachSlotsEffectHoldsWhileTheStateIsOn) {
  StatesRecord* s = &sgtDataTables.ptStates[kState];
  struct Case {
    const char* what;
    // Numbers of the effect slots run when the state is set and removed.
    i16 set, rem;
    bool follows;
    i32 sparks;
  } cases[] = {
      {"the following particle", 13, 9, true, 0},
      {"the state's missile at the unit", 17, 0, false, 1},
      {"blood first, then the missile", 18, 0, false, 1},
  };
  for (const Case& c : cases) {
    s->nSetFunc = c.set;
    s->nRemFunc = c.rem;
    // The missile cases have remove slot 0, so an earlier missile may still be there; only the
    // difference is compared.
    const i32 before = Sparks();
    ServerOn({});
    ASSERT_TRUE(UnitHasState(m_own, kState)) << c.what;
    EXPECT_EQ(Follows(), c.follows) << c.what;
    EXPECT_EQ(Sparks() - before, c.sparks) << c.what;
    ServerOff();
    EXPECT_FALSE(UnitHasState(m_own, kState)) << c.what;
    EXPECT_FALSE(Follows()) << c.what << ": none after";
  }
}

// A current value of 0, 1 or 2 must give level 1, 2 or 3. Overlay 4 appears from level 2 and
// overlay 3 only at level 3, while the maximum stays at 3 throughout.
TEST_F(ClientStateEffectsCrossSide, TheChargesOverlaysFollowItsLevel) {
  StatesRecord* s = &sgtDataTables.ptStates[kState];
  s->nSetFunc = 6;
  s->nRemFunc = 3;
  // Seeded orders of the charge's current value against a maximum of 3.
  u32 seed = 4242;
  // Round 0 runs the plain order 0, 1, 2, 0. Later rounds draw their values from a fixed seed, so
  // a failing order comes back on every run.
  for (i32 round = 0; round < 4; ++round) {
    std::vector<i32> nows = {0, 1, 2, 0};
    if (round > 0)
      for (i32& v : nows) {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped before the remainder, which keeps the value within 0 to 2.
        v = static_cast<i32>((seed >> 8) % 3);
      }
    for (const i32 now : nows) {
      ServerOn({{kMost, 3}, {kNow, now}});
      const i32 level = now < 1 ? 1 : now < 2 ? 2 : 3;
      StatList* list = StatsGetListWithState(m_own, kState);
      ASSERT_NE(list, nullptr);
      // The server never set stat 355 on its list; the client works the level out from the two
      // stats it received.
      EXPECT_EQ(StatsListGetStat(list, 355, 0), level) << "round " << round << " at " << now;
      // Each message starts the state's stats afresh (a stat at 0 is not
      // sent), so every level shows its own overlays.
      EXPECT_EQ(GfxUnitHasOverlay(m_own, 3) != 0, level >= 3) << "round " << round << " at " << now;
      EXPECT_EQ(GfxUnitHasOverlay(m_own, 4) != 0, level >= 2) << "round " << round << " at " << now;
    }
    ServerOff();
    for (u32 o = 0; o < 5; ++o) EXPECT_FALSE(GfxUnitHasOverlay(m_own, o)) << "none after, " << o;
  }
}

i32 Named(ExcelIndex* index, const char* name) { return ExcelIndexGetIndexFromStr(index, name, 0); }

// The kit's own state rows, unpatched: each one's effect while it is on and
// none after. The charge names the kit's flare (a skill row above 255) as its
// skill, which reaches the client whole.
TEST_F(ClientStateEffectsCrossSide, TheKitStatesShowTheirEffects) {
  const i32 spark = Named(sgtDataTables.pMissilesIndex, "kit_spark");
  const i32 flare = Named(sgtDataTables.pSkillsIndex, "kit_flare");
  ASSERT_GT(spark, 0);
  // A skill number above 255 does not fit one byte, so a shortened one would show: 300 would
  // arrive as 44.
  ASSERT_GT(flare, 255);
  struct Case {
    const char* state;
    bool follows;
    i32 sparks;
  } cases[] = {
      {"kit_ember", true, 0},
      {"kit_brand", false, 1},
      {"kit_bleed", false, 0},
      {"kit_hum", false, 0},
  };
  for (const Case& c : cases) {
    const i32 state = Named(sgtDataTables.pStatesIndex, c.state);
    ASSERT_GT(state, 0) << c.state;
    ASSERT_LT(state, 256) << c.state << ": the state message carries one byte";
    // Counted by the row of the kit's own missile, not by the patched kSpark.
    const i32 before = Sparks(static_cast<u32>(spark));
    ServerOn({{350, flare}}, state);
    ASSERT_TRUE(UnitHasState(m_own, state)) << c.state;
    StatList* list = StatsGetListWithState(m_own, state);
    ASSERT_NE(list, nullptr) << c.state;
    EXPECT_EQ(StatsListGetStat(list, 350, 0), flare) << c.state << ": the skill arrives whole";
    EXPECT_EQ(Follows(), c.follows) << c.state;
    EXPECT_EQ(Sparks(static_cast<u32>(spark)) - before, c.sparks) << c.state;
    ServerOff(state);
    EXPECT_FALSE(UnitHasState(m_own, state)) << c.state;
    EXPECT_FALSE(Follows()) << c.state << ": none after";
  }

  const i32 charge = Named(sgtDataTables.pStatesIndex, "kit_charge");
  ASSERT_GT(charge, 0);
  ASSERT_LT(charge, 256);
  const StatesRecord& row = sgtDataTables.ptStates[charge];
  // The overlay numbers are read from the unpatched row, so the checks follow the kit's data.
  const u32 cast = row.wCastOverlay, third = row.wOverlay[2], fourth = row.wOverlay[3];
  ASSERT_NE(cast, 0xFFFFu);
  for (const i32 now : {0, 1, 2, 0}) {
    ServerOn({{350, flare}, {kMost, 3}, {kNow, now}}, charge);
    // The values stop at 2, so adding one gives levels 1 to 3 without a limit.
    const i32 level = now + 1;
    EXPECT_NE(GfxUnitHasOverlay(m_own, cast), 0u) << "at " << now;
    EXPECT_EQ(GfxUnitHasOverlay(m_own, third) != 0, level >= 3) << "at " << now;
    EXPECT_EQ(GfxUnitHasOverlay(m_own, fourth) != 0, level >= 2) << "at " << now;
  }
  ServerOff(charge);
  for (const u32 o : {cast, third, fourth}) EXPECT_FALSE(GfxUnitHasOverlay(m_own, o)) << "none after, " << o;
}

}  // namespace
