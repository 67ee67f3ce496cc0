// The client's movement and interaction messages: walks and runs, the use of
// a unit by distance, the run/walk switches and the position report with its
// teleport, cooldown and resync.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Tessel/KBytes.h"
#include "PlayerClientKit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "net/SRC/VqNet.h"

namespace {

// Sends movement and interaction messages through PlrMsgDispatch as raw bytes and checks the
// result code, the player's mode, position and states, and what the client is sent back. Point and
// Ref lay the bytes out, Send dispatches them for m_player, and MonsterAt and SquareAway look for
// targets at a wanted distance. Both searches measure from where the player stands, so a test that
// moves the player must do so first. Expected event frames are reckoned from the frame number that
// SetUp fixes.
constexpr u32 kPlace = SUNIT_CREATE_PLACE;
constexpr i32 kStamina = 10;

class MoveMessages : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    // With the frame at 100, a cooldown of 125 frames is expected to end at frame 225.
    m_game->nFrame = 100;
    // The player's pending first and periodic events are taken off, so that a test starts with
    // neither of them queued.
    EventRemoveUnitEventsOfType(m_game, m_player, PLAYER_EVENT_FIRST, 0);
    EventRemoveUnitEventsOfType(m_game, m_player, PLAYER_EVENT_PERIODIC, 0);
    // The stat is kept in 1/256 of a point: 1000 points are stored as 256000.
    StatsSetUnitStat(m_player, kStamina, 1000 << 8, 0);
  }
  void TearDown() override {
    // The row belongs to the data tables and outlives the fixture, so a changed one has to go back
    // before the next test. m_row stays null when Talking was not called, and then nothing is
    // written.
    if (m_row) *m_row = m_savedRow;
    PlayerClientKit::TearDown();
  }
  // Takes the message by value, which gives the dispatcher a writable buffer of exactly the
  // message's length. In these tests 0 means the message was accepted, even without effect; 1 and
  // 2 refuse the unit named, and 3 refuses a wrong length or the player naming itself.
  i32 Send(std::vector<u8> m) { return PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size())); }
  // Five bytes: the id, then x and y as 16-bit values with the low byte first. An x of 300 goes
  // out as 0x2C, 0x01; higher bits are cut off.
  static std::vector<u8> Point(u8 id, i32 x, i32 y) {
    return {id, static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y), static_cast<u8>(y >> 8)};
  }
  // Nine bytes: the id, the unit type at offset 1 and the unit id at offset 5. An extra of zero or
  // more adds a third 32-bit value at offset 9, which makes 13 bytes; a negative extra means there
  // is none.
  static std::vector<u8> Ref(u8 id, u32 type, u32 uid, i32 extra = -1) {
    std::vector<u8> m(extra < 0 ? 9 : 13, 0);
    m[0] = id;
    KStore32(m.data() + 1, type);
    KStore32(m.data() + 5, uid);
    if (extra >= 0) KStore32(m.data() + 9, static_cast<u32>(extra));
    return m;
  }
  // A monster placed at edge distance d from the player, along +x or -x (the
  // distance grows by two a square here).
  Unit* MonsterAt(i32 d) {
    Unit* m = New(UNIT_MONSTER, MonsterClass(), kPlace, 1, 0, true);
    if (!m) return nullptr;
    auto* path = static_cast<UnitPath*>(m->hPath);
    for (i32 sign : {1, -1})
      for (i32 k = 1; k < 40; ++k) {
        const i32 x = UnitGetX(m_player) + sign * k, y = UnitGetY(m_player);
        GameRoom* room = RoomFindContainingPoint(UnitGetRoom(m_player), x, y);
        // The distance can only be read once the monster stands on the square, so each try really
        // moves it and the order of these conditions matters. If no square fits, the monster stays
        // where the last successful try put it.
        if (room && PathSetUnitPosition(path, 0, room, x, y) && UnitGetEdgeDistance(m_player, m) == d) return m;
      }
    return nullptr;
  }
  // The monster's class talks (both flags set in its row; put back after).
  void Talking() {
    m_row = DataTablesGetMonStatsRecord(MonsterClass());
    // A failed ASSERT leaves only this helper, not the test that called it. m_row is then null, so
    // TearDown has nothing to put back.
    ASSERT_NE(m_row, nullptr);
    m_savedRow = *m_row;
    m_row->dwFlags |= (1u << MONSTATS_FLAG_NPC) | (1u << MONSTATS_FLAG_INTERACT);
  }
  // A town square at a distance from the player within [lo, hi].
  bool SquareAway(i32 lo, i32 hi, i32* x, i32* y) {
    GameRoom* room = nullptr;
    // Walks the numbered town squares and takes the first that fits; numbers that give no square
    // are skipped. After a false result x and y may hold a square that does not fit.
    for (u32 n = 1; n < 4000; ++n) {
      if (!m_world->TownSquare(n, x, y, &room)) continue;
      const i32 d = UnitGetDistanceToPoint(m_player, *x, *y);
      if (d >= lo && d <= hi) return true;
    }
    return false;
  }

  MonStatsRecord* m_row = nullptr;
  MonStatsRecord m_savedRow{};
};

// Three distances give three outcomes: at 12 the NPC is too far, at 8 the player runs to it with
// the interaction left pending, and at 6 the talk needs no movement. The message returns 0 each
// time.
TEST_F(MoveMessages, ATalkingNpcByDistance) {
  Talking();
  PlayerData* d = UnitGetPlayerData(m_player);
  const struct Case {
    i32 distance;
    bool runs;  // else it stays (talks at once, or is too far)
  } cases[] = {{12, false}, {8, true}, {6, false}};
  for (const Case& k : cases) {
    Unit* npc = MonsterAt(k.distance);
    ASSERT_NE(npc, nullptr) << k.distance;
    // The case at distance 8 leaves the player running with an interaction pending, so both are
    // reset before each message.
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
    d->dwInteractPending = 0;
    EXPECT_EQ(Send(Ref(0x13, UNIT_MONSTER, UnitGetId(npc))), 0) << k.distance;
    // The NPC is stopped for the talk in every case.
    EXPECT_EQ(EventGetNextFrameOfType(npc, 2), m_game->nFrame + 1) << k.distance;
    EXPECT_EQ(m_player->dwMode == PLRMODE_RUN, k.runs) << k.distance;
    EXPECT_EQ(d->dwInteractPending, k.runs ? 1u : 0u) << k.distance;
    if (k.runs) {
      EXPECT_EQ(static_cast<i32>(d->dwInteractKind), PLRMODES_PENDING_INTERACT);
      EXPECT_EQ(d->dwInteractUnitType, static_cast<u32>(UNIT_MONSTER));
      EXPECT_EQ(d->dwInteractUnitId, UnitGetId(npc));
    }
    SUnitRemove(m_game, npc);
  }
}

TEST_F(MoveMessages, InteractionRefusals) {
  // Despite its name this monster is close, at distance 4. Talking is not called here, so its
  // class keeps its own flags and the last case can show a monster that does not talk.
  Unit* far = MonsterAt(4);
  ASSERT_NE(far, nullptr);
  const struct Case {
    const char* name;
    std::vector<u8> message;
    i32 result;
  } cases[] = {
      {"0x13 naming the player itself", Ref(0x13, UNIT_PLAYER, UnitGetId(m_player)), 3},
      {"0x16 naming the player itself", Ref(0x16, UNIT_PLAYER, UnitGetId(m_player), 1), 3},
      {"no such unit", Ref(0x13, UNIT_MONSTER, 0xDEAD), 1},
      {"a type past the table", Ref(0x13, 6, 1), 2},
      {"a missile", Ref(0x13, UNIT_MISSILE, 1), 1},
      {"a short 0x13", std::vector<u8>{0x13, 0, 0, 0, 0}, 3},
      {"a short 0x16", Ref(0x16, UNIT_MONSTER, UnitGetId(far)), 3},
      {"a monster close by that does not talk", Ref(0x13, UNIT_MONSTER, UnitGetId(far)), 0},
  };
  for (const Case& k : cases) EXPECT_EQ(Send(k.message), k.result) << k.name;
  // One check after the loop covers every case, since nothing between the messages resets the
  // mode.
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNNEUTRAL);
}

// Message 0x53 turns a walk into a run if there is stamina, and 0x54 turns a run into a walk.
// Other modes, such as the town walk, stay as they are, and the result is still 0.
TEST_F(MoveMessages, RunAndWalkSwitches) {
  const struct Case {
    u32 mode;
    bool stamina;
    u8 id;
    u32 after;
  } cases[] = {
      {PLRMODE_WALK, true, 0x53, PLRMODE_RUN},
      {PLRMODE_WALK, false, 0x53, PLRMODE_WALK},  // no stamina: nothing
      {PLRMODE_TOWNWALK, true, 0x53, PLRMODE_TOWNWALK},
      {PLRMODE_RUN, true, 0x54, PLRMODE_WALK},
      {PLRMODE_TOWNNEUTRAL, true, 0x54, PLRMODE_TOWNNEUTRAL},
  };
  for (const Case& k : cases) {
    m_player->dwMode = k.mode;
    // A raw value of 100 is less than half a point, yet it is enough for the switch to a run.
    StatsSetUnitStat(m_player, kStamina, k.stamina ? 100 : 0, 0);
    EXPECT_EQ(Send({k.id}), 0);
    EXPECT_EQ(m_player->dwMode, k.after) << k.mode << " " << int(k.id);
  }
  // The length must match exactly: one byte too many is refused just as a missing one is.
  EXPECT_EQ(Send({0x53, 0}), 3);
  EXPECT_EQ(Send({0x54, 0}), 3);
}

TEST_F(MoveMessages, APositionReportFarAwayOrDuringTheCooldownWalks) {
  const struct Case {
    const char* name;
    i32 lo, hi;
    bool cooldown;
    u32 after;
  } cases[] = {
      {"close by: nothing", 2, 4, false, PLRMODE_TOWNNEUTRAL},
      {"beyond 45: a walk", 46, 60, false, PLRMODE_TOWNWALK},
      {"in reach during the cooldown: a walk", 25, 35, true, PLRMODE_TOWNWALK},
  };
  for (const Case& k : cases) {
    i32 x = 0, y = 0;
    ASSERT_TRUE(SquareAway(k.lo, k.hi, &x, &y)) << k.name;
    // A case may leave the player walking, so each starts from neutral. In town this gives
    // PLRMODE_TOWNNEUTRAL, the mode the first case expects to keep.
    PlrModesStartNeutral(m_game, m_player, PLRMODE_NEUTRAL, 0, 0);
    // State 108 marks the cooldown. It is set by hand here, without the event that would end it.
    UnitSetState(m_player, 108, k.cooldown ? 1 : 0);
    const i32 px = UnitGetX(m_player), py = UnitGetY(m_player);
    ASSERT_EQ(Send(Point(0x5F, x, y)), 0) << k.name;
    EXPECT_EQ(m_player->dwMode, k.after) << k.name;
    // A walk has only begun when the dispatch returns, so the position is still the old one; a
    // teleport would have changed it at once.
    EXPECT_EQ(UnitGetX(m_player), px) << k.name;
    EXPECT_EQ(UnitGetY(m_player), py) << k.name;
    EXPECT_EQ(Ids(), std::vector<u8>{}) << k.name;
  }
  EXPECT_EQ(Send({0x5F, 0, 0, 0}), 3);
}

TEST_F(MoveMessages, AReachableReportTeleportsOnceThenWalks) {
  // Away from the town's wall: six rows in, the point 30 squares along.
  auto* path = static_cast<UnitPath*>(m_player->hPath);
  const i32 sx = UnitGetX(m_player) + 2, sy = UnitGetY(m_player) + 6;
  ASSERT_TRUE(PathSetUnitPosition(path, 0, RoomFindContainingPoint(UnitGetRoom(m_player), sx, sy), sx, sy));
  ClientSetViewRoom(m_client, UnitGetRoom(m_player));
  Ids();
  // Thirty squares lie between the close reports that are ignored and the bound of 45 beyond which
  // the player walks.
  const i32 x = sx + 30, y = sy;
  ASSERT_NE(RoomFindContainingPoint(UnitGetRoom(m_player), x, y), nullptr);
  ASSERT_EQ(Send(Point(0x5F, x, y)), 0);
  EXPECT_EQ(UnitGetX(m_player), x);
  EXPECT_EQ(UnitGetY(m_player), y);
  EXPECT_TRUE(UnitHasState(m_player, 108));
  EXPECT_EQ(EventGetNextFrameOfType(m_player, 12), m_game->nFrame + 125);
  EXPECT_EQ(m_client->adwActionFrames[0], static_cast<u32>(m_game->nFrame));
  EXPECT_TRUE(m_player->dwFlagsEx & 0x800);  // a marked jump
  // During the cooldown a report as far makes the player walk there.
  PlrModesStartNeutral(m_game, m_player, PLRMODE_NEUTRAL, 0, 0);
  // The way back is again 30 squares, so the cooldown alone makes the difference: the mode changes
  // while x stays at the point of the teleport.
  ASSERT_EQ(Send(Point(0x5F, sx, sy)), 0);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNWALK);
  EXPECT_EQ(UnitGetX(m_player), x);
}

TEST_F(MoveMessages, AFifthCorrectionInTheWindowDrawsALongCooldown) {
  auto* path = static_cast<UnitPath*>(m_player->hPath);
  const i32 sx = UnitGetX(m_player) + 2, sy = UnitGetY(m_player) + 6;
  ASSERT_TRUE(PathSetUnitPosition(path, 0, RoomFindContainingPoint(UnitGetRoom(m_player), sx, sy), sx, sy));
  // Four stamps at the current frame make the report below the fifth action in the window.
  for (int i = 0; i < 4; ++i) ClientStampAction(m_game, m_player);
  ASSERT_EQ(m_game->bGameType, 0);
  ASSERT_EQ(Send(Point(0x5F, sx + 30, sy)), 0);
  ASSERT_TRUE(UnitHasState(m_player, 108));
  const i32 length = EventGetNextFrameOfType(m_player, 12) - m_game->nFrame;
  // The length is not fixed, so the three possible values are accepted: 12, 24 or 36 times the
  // usual 125 frames.
  EXPECT_TRUE(length == 1500 || length == 3000 || length == 4500) << length;
}

TEST_F(MoveMessages, AnUnreachableReportSendsThePlayersPosition) {
  // 20 squares off the town's rooms: no room holds the point.
  i32 rx = 0, ry = 0, w = 0, h = 0;
  m_world->TownRect(&rx, &ry, &w, &h);
  const i32 x = UnitGetX(m_player), y = ry - 20 + (UnitGetY(m_player) - ry > 0 ? 0 : 0);
  const i32 d = UnitGetDistanceToPoint(m_player, x, y);
  // The distance must be one at which a report is normally answered by a teleport; beyond 45 the
  // player would just walk, and the missing room would not be what decides.
  ASSERT_GE(d, 15);
  ASSERT_LE(d, 45) << "the player stands too far inside the town for this fixture";
  ASSERT_EQ(Send(Point(0x5F, x, y)), 0);
  EXPECT_EQ(Ids(), std::vector<u8>{0x15});
  EXPECT_FALSE(UnitHasState(m_player, 108));
}

TEST_F(MoveMessages, AReportBehindAWallSendsThePlayersPosition) {
  // The town's solid block fills tiles 10-11 on both axes; the point lies
  // three squares inside it, 20 squares south of the player.
  i32 rx = 0, ry = 0, w = 0, h = 0;
  m_world->TownRect(&rx, &ry, &w, &h);
  // At five squares to a tile the block covers squares 50 to 59 from the town's corner. The point
  // lies at 55 across and 33 + 20 = 53 down, thus inside it.
  const i32 sx = rx + 55, sy = ry + 33, x = sx, y = sy + 20;
  auto* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_TRUE(PathSetUnitPosition(path, 0, RoomFindContainingPoint(UnitGetRoom(m_player), sx, sy), sx, sy));
  ClientSetViewRoom(m_client, UnitGetRoom(m_player));
  Ids();
  // The point does have a room, unlike in the test before, so it is the wall that stops the
  // teleport.
  ASSERT_NE(RoomFindContainingPoint(UnitGetRoom(m_player), x, y), nullptr);
  ASSERT_EQ(Send(Point(0x5F, x, y)), 0);
  EXPECT_EQ(Ids(), std::vector<u8>{0x15});
  EXPECT_EQ(UnitGetX(m_player), sx);
  EXPECT_EQ(UnitGetY(m_player), sy);
  EXPECT_FALSE(UnitHasState(m_player, 108));
}

}  // namespace
