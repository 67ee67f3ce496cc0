// Doors keep the collision map in step with their mode, one operation per
// 500 ms; the door refresh of the client's message; portals with their
// owner, party and relation rules, both ends closing; waypoints that light
// and the travel they allow.
#include <gtest/gtest.h>

#include "ObjectKit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kBox = 4;
constexpr i32 kDoor = 2;

class ClockKit : public srvtest::ObjectKit {
 protected:
  void SetUp() override {
    ObjectKit::SetUp();
    SrvTestClockStart(100000);
  }
  void TearDown() override {
    SrvTestClockStop();
    ObjectKit::TearDown();
  }
  static void Later(u32 ms) { SrvTestClockAdvance(ms); }
};

class ObjectDoors : public ClockKit {
 protected:
  Unit* Door(u8 fn, u32 mode) {
    Row(kDoor)->nSizeX = 1;
    Row(kDoor)->nSizeY = 1;
    Unit* d = Object(kDoor, fn, mode);
    if (!d) return nullptr;
    return d;
  }
  u16 Doorway(Unit* d) { return CollisionTestRect(UnitGetRoom(d), UnitGetX(d), UnitGetY(d), 1, 1, 0xFFFF); }
};
class ObjectWaypoints : public ClockKit {};

TEST_F(ObjectDoors, ModesFollowTheDoorway) {
  struct Case {
    const char* name;
    u8 fn;
    u32 mode;
    u16 blocker;  // collision bits put in the doorway
    u32 wantMode;
    u16 wantPlayerEvent;
  };
  const std::vector<Case> cases = {
      {"closed opens", 8, 0, 0, 2, 0},
      {"open, free doorway: closes", 8, 2, 0, 0, 0},
      {"open, a unit in the doorway: blocked", 8, 2, 0x8000, 4, 0},
      {"open, something else there: open with it", 8, 2, 0x0100, 5, 0},
      {"open with it stays so", 8, 5, 0x0100, 5, 0},
      {"open with it, now free: closes", 8, 5, 0, 0, 0},
      {"locked without a key", 8, 6, 0, 6, 22},
      {"mode 1 is left alone", 8, 1, 0, 1, 0},
      {"mode 3 is left alone", 8, 3, 0, 3, 0},
      {"blocked is left alone", 8, 4, 0, 4, 0},
      {"simple door opens in mode 1", 61, 0, 0, 1, 0},
      {"simple door closes from 2", 61, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* d = Door(c.fn, c.mode);
    ASSERT_NE(d, nullptr);
    GameRoom* room = UnitGetRoom(d);
    UnitClearFootprint(d);
    if (c.blocker) CollisionSetFlagsAt(room, UnitGetX(d), UnitGetY(d), c.blocker);
    m_player->wPendingEvent = 0;
    EXPECT_EQ(Operate(d, m_player), 1) << c.name;
    EXPECT_EQ(d->dwMode, c.wantMode) << c.name;
    EXPECT_EQ(m_player->wPendingEvent, c.wantPlayerEvent) << c.name;
    if (c.blocker) CollisionClearFlagsAt(room, UnitGetX(d), UnitGetY(d), c.blocker);
    // A closed door stands in the collision map, an open one does not.
    if (c.wantMode == 0 && c.mode != 0) {
      EXPECT_NE(Doorway(d), 0) << c.name;
    }
    if ((c.wantMode == 2 || c.wantMode == 1) && c.mode == 0) {
      EXPECT_EQ(Doorway(d), 0) << c.name;
    }
    UnitClearFootprint(d);
    SUnitRemove(m_game, d);
  }
}

TEST_F(ObjectDoors, ASecondOperationWithin500msIsIgnored) {
  Unit* d = Door(8, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Operate(d, m_player), 1);
  EXPECT_EQ(d->dwMode, 2u);
  Later(499);
  EXPECT_EQ(Operate(d, m_player), 1);
  EXPECT_EQ(d->dwMode, 2u);
  Later(1);
  EXPECT_EQ(Operate(d, m_player), 1);
  EXPECT_EQ(d->dwMode, 0u);
}

// The kit's simple door: open, it leaves the collision map and ends its
// animation open; a click within 500 ms of the last does nothing; closing
// stands it in the map again. Only the closed and the open modes take a click.
TEST_F(ObjectDoors, TheKitsSimpleDoorOpensThroughItsAnimationAndClosesAgain) {
  constexpr i32 kSimpleDoor = 535;
  const ObjectsRecord* row = DataTablesGetObjectsRecord(kSimpleDoor);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->nOperateFn, 61);
  Unit* d = New(UNIT_OBJECT, kSimpleDoor, SUNIT_CREATE_PLACE, 0);
  ASSERT_NE(d, nullptr);
  GameRoom* room = UnitGetRoom(d);
  const auto standsInTheMap = [&] {
    return CollisionTestRect(room, UnitGetX(d), UnitGetY(d), 1, 1, 0xFFFF) != 0;
  };
  EXPECT_TRUE(standsInTheMap());
  struct Step {
    const char* what;
    u32 laterMs;  // on the clock before the step
    i32 frames;   // run instead of a click
    u32 mode;
    bool blocks;
  };
  const Step steps[] = {
      {"a click opens it", 0, 0, 1, false},
      {"mode 1 takes no click, however late", 600, 0, 1, false},
      {"the animation ends open", 0, (row->nFrameCnt[1] >> 8) + 1, 2, false},
      {"a click closes it", 600, 0, 0, true},
      {"499 ms later a click is ignored", 499, 0, 0, true},
      {"500 ms later a click opens it", 1, 0, 1, false},
  };
  for (const Step& s : steps) {
    Later(s.laterMs);
    if (s.frames) {
      RunFrames(s.frames);
    } else {
      EXPECT_EQ(Operate(d, m_player), 1) << s.what;
    }
    EXPECT_EQ(d->dwMode, s.mode) << s.what;
    EXPECT_EQ(standsInTheMap(), s.blocks) << s.what;
  }
  SUnitRemove(m_game, d);
}

TEST_F(ObjectDoors, TheRefreshFollowsTheDoorway) {
  Unit* d = Door(8, 2);
  ASSERT_NE(d, nullptr);
  GameRoom* room = UnitGetRoom(d);
  UnitClearFootprint(d);
  CollisionSetFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x0100);
  ObjectsRefreshDoor(m_game, d->dwUnitId);
  EXPECT_EQ(d->dwMode, 5u);
  CollisionClearFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x0100);
  ObjectsRefreshDoor(m_game, d->dwUnitId);
  EXPECT_EQ(d->dwMode, 2u);
  d->dwMode = 0;
  CollisionSetFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x0100);
  ObjectsRefreshDoor(m_game, d->dwUnitId);
  EXPECT_EQ(d->dwMode, 0u);
  CollisionClearFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x0100);
  // An id that names no object does nothing.
  ObjectsRefreshDoor(m_game, d->dwUnitId + 1000);
  ObjectsRefreshDoor(m_game, 0xFFFFFFFF);
}

class ObjectPortals : public ClockKit {
 protected:
  // Ann walks into the maze and opens a town portal there; its twin stands in
  // town. The portal in the maze.
  Unit* AnnsPortal() {
    i32 x = 0, y = 0;
    if (m_world->BuildLevel(kMaze, &x, &y) <= 0) return nullptr;
    LevelWarpPlayer(m_game, m_player, kMaze, 0);
    GameRoom* room = UnitGetRoom(m_player);
    if (!room || DungeonGetLevelId(room) != kMaze) return nullptr;
    Unit* portal = nullptr;
    const i32 town = DungeonGetTownLevelId(0);
    if (!SkillsCreatePortalObject(m_game, m_player, room, UnitGetX(m_player) + 3, UnitGetY(m_player) + 3, town,
                                  &portal, 59, 0))
      return nullptr;
    Data(portal)->nObjectCode1 = static_cast<u8>(town);
    ObjectsSetOwnerId(portal, static_cast<i32>(m_player->dwUnitId));
    if (Unit* twin = SUnitGetOwner(m_game, portal)) ObjectsSetOwnerId(twin, static_cast<i32>(m_player->dwUnitId));
    PlayerSetPortalId(m_player, portal->dwUnitId);
    Row(59)->nOperateFn = 15;
    return portal;
  }
  static i32 LevelOf(Unit* u) { return UnitGetRoom(u) ? DungeonGetLevelId(UnitGetRoom(u)) : -1; }
  // Bob in town with a client of his own.
  Unit* Bob() {
    m_bob = New(UNIT_PLAYER, 1, SUNIT_CREATE_PLACE, 1, 0, true);
    if (!m_bob) return nullptr;
    m_bobClient = ClientCreate(m_game, 3, 0, "b", "");
    if (!m_bobClient) return nullptr;
    UnitGetPlayerData(m_bob)->pClient = m_bobClient;
    ClientSetPlayerUnit(m_bobClient, m_bob);
    ClientSetState(m_bobClient, CLIENT_STATE_PLAYING);
    ClientSetViewRoom(m_bobClient, UnitGetRoom(m_bob));
    return m_bobClient ? m_bob : nullptr;
  }
  void TearDown() override {
    if (m_bob) srvtest::DetachClient(m_game, m_bob, m_bobClient);
    ClockKit::TearDown();
  }
  Unit* m_bob = nullptr;
  ClientRecord* m_bobClient = nullptr;
  static constexpr i32 kMaze = 21;
};

TEST_F(ObjectPortals, OwnersPartiesAndTheRelationPauseDecide) {
  Unit* bob = Bob();
  ASSERT_NE(bob, nullptr);
  Unit* portal = AnnsPortal();
  ASSERT_NE(portal, nullptr);
  Unit* twin = SUnitGetOwner(m_game, portal);
  ASSERT_NE(twin, nullptr);
  const i32 town = LevelOf(bob);
  EXPECT_EQ(LevelOf(twin), town);
  // Bob in no party may not use Ann's portal.
  bob->wPendingEvent = 0;
  EXPECT_EQ(Operate(twin, bob), 0);
  EXPECT_EQ(bob->wPendingEvent, 19);
  EXPECT_EQ(LevelOf(bob), town);
  // A relation changed less than 5 s ago stops every portal, even one's own.
  UnitGetPlayerData(m_player)->dwLastValueTick = SrvGetTickCount();
  m_player->wPendingEvent = 0;
  EXPECT_EQ(Operate(portal, m_player), 0);
  EXPECT_EQ(m_player->wPendingEvent, 19);
  EXPECT_EQ(LevelOf(m_player), kMaze);
  Later(5000);
  // Through her own portal to town: both ends stay. The jump is one her own
  // client must be told of, else it goes on showing her in the maze.
  m_player->dwFlagsEx &= ~SUNIT_FLAGEX_JUMPED;
  EXPECT_EQ(Operate(portal, m_player), 0);
  EXPECT_EQ(LevelOf(m_player), town);
  EXPECT_TRUE(m_player->dwFlagsEx & SUNIT_FLAGEX_JUMPED);
  const u32 portalId = portal->dwUnitId, twinId = twin->dwUnitId;
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_OBJECT, portalId), nullptr);
  // And back: going back through her own portal closes both ends.
  Later(1000);
  EXPECT_EQ(Operate(twin, m_player), 0);
  EXPECT_EQ(LevelOf(m_player), kMaze);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, portalId), nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, twinId), nullptr);
}

TEST_F(ObjectPortals, AUsedTownPortalOpensHerPairClosesTheOldOneAndIsRefusedInTown) {
  Row(59)->nOperateFn = 15;
  const i32 town = LevelOf(m_player);
  // In town: refused with event 24, and no portal.
  m_player->wPendingEvent = 0;
  EXPECT_EQ(ItemUseTownPortal(m_game, m_player, nullptr, nullptr, 0, 0, -1), 0);
  EXPECT_EQ(m_player->wPendingEvent, 24);
  i32 x = 0, y = 0;
  ASSERT_GT(m_world->BuildLevel(kMaze, &x, &y), 0);
  LevelWarpPlayer(m_game, m_player, kMaze, 0);
  ASSERT_EQ(LevelOf(m_player), kMaze);
  std::vector<u32> ends;
  for (i32 use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    ASSERT_EQ(ItemUseTownPortal(m_game, m_player, nullptr, nullptr, 0, 0, -1), 1);
    Unit* portal = SUnitFindUnit(m_game, UNIT_OBJECT, PlayerGetPortalId(m_player));
    ASSERT_NE(portal, nullptr);
    Unit* twin = SUnitGetOwner(m_game, portal);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(LevelOf(portal), kMaze);
    EXPECT_EQ(LevelOf(twin), town);
    for (Unit* end : {portal, twin}) EXPECT_EQ(ObjectsGetOwnerId(end), static_cast<i32>(m_player->dwUnitId));
    // A second portal closes both ends of the first.
    for (u32 id : ends) EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, id), nullptr) << id;
    ends = {portal->dwUnitId, twin->dwUnitId};
  }
  // Through it to town and back: both ends close behind her.
  Later(5000);
  Unit* portal = SUnitFindUnit(m_game, UNIT_OBJECT, ends[0]);
  ASSERT_NE(portal, nullptr);
  EXPECT_EQ(Operate(portal, m_player), 0);
  ASSERT_EQ(LevelOf(m_player), town);
  // A portal asked for in town is refused and hers stays open.
  m_player->wPendingEvent = 0;
  EXPECT_EQ(ItemUseTownPortal(m_game, m_player, nullptr, nullptr, 0, 0, -1), 0);
  EXPECT_EQ(m_player->wPendingEvent, 24);
  for (u32 id : ends) EXPECT_NE(SUnitFindUnit(m_game, UNIT_OBJECT, id), nullptr) << id;
  Later(1000);
  EXPECT_EQ(Operate(SUnitFindUnit(m_game, UNIT_OBJECT, ends[1]), m_player), 0);
  EXPECT_EQ(LevelOf(m_player), kMaze);
  for (u32 id : ends) EXPECT_EQ(SUnitFindUnit(m_game, UNIT_OBJECT, id), nullptr) << id;
}

TEST_F(ObjectPortals, APortalWhoseOwnerLeftTakesAnyoneInAParty) {
  Unit* bob = Bob();
  ASSERT_NE(bob, nullptr);
  Unit* portal = AnnsPortal();
  ASSERT_NE(portal, nullptr);
  Unit* twin = SUnitGetOwner(m_game, portal);
  ASSERT_NE(twin, nullptr);
  // The owner has left the game.
  for (Unit* end : {portal, twin}) ObjectsSetOwnerId(end, static_cast<i32>(m_player->dwUnitId + 5000));
  const i32 town = LevelOf(bob);
  bob->wPendingEvent = 0;
  EXPECT_EQ(Operate(twin, bob), 0);
  EXPECT_EQ(bob->wPendingEvent, 19);
  EXPECT_EQ(LevelOf(bob), town);
  const u16 party = PartyCreate(m_game);
  ASSERT_NE(party, 0xFFFF);
  PartyAddMember(m_game, party, bob);
  EXPECT_EQ(Operate(twin, bob), 0);
  EXPECT_EQ(LevelOf(bob), kMaze);
  // Another player's portal stays open behind him.
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_OBJECT, twin->dwUnitId), nullptr);
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_OBJECT, portal->dwUnitId), nullptr);
}

TEST_F(ObjectWaypoints, ALitWaypointOpensItsMenuAndAllowsTravel) {
  Unit* wp = Object(kBox, 23);
  ASSERT_NE(wp, nullptr);
  Row(kBox)->nFrameCnt[1] = 4 * 256;
  Row(kBox)->nMode[2] = 1;
  const i32 town = DungeonGetLevelId(UnitGetRoom(wp));
  u16 field = 0;
  WaypointRecord* record = PlayerGetWaypointFlags(m_game, m_player);
  ASSERT_NE(record, nullptr);
  const bool hasField = WaypointGetIndexFromLevel(town, &field) != 0;
  Messages();
  EXPECT_EQ(Operate(wp, m_player), 1);
  EXPECT_EQ(wp->dwMode, 1u);
  if (hasField) {
    EXPECT_TRUE(WaypointIsActivated(record, field));
  }
  RunFrames(6);
  EXPECT_EQ(wp->dwMode, 2u);
  Messages();
  EXPECT_EQ(Operate(wp, m_player), 1);
  bool menu = false;
  for (const std::vector<u8>& m : Messages())
    if (m[0] == 0x63) {
      menu = true;
      ASSERT_EQ(m.size(), 21u);
      EXPECT_EQ(m[1] | m[2] << 8 | m[3] << 16 | m[4] << 24, static_cast<i32>(wp->dwUnitId));
    }
  EXPECT_TRUE(menu);
  u32 type = 0, id = 0;
  EXPECT_TRUE(SUnitGetInteractTarget(m_player, &type, &id));
  EXPECT_EQ(id, wp->dwUnitId);
  // Travel to a level whose waypoint is unlit only clears the interaction.
  i32 other = -1;
  for (i32 level = 2; level < 137 && other < 0; ++level) {
    u16 f = 0;
    if (level != town && WaypointGetIndexFromLevel(level, &f) && !WaypointIsActivated(record, f)) other = level;
  }
  GameRoom* before = UnitGetRoom(m_player);
  if (other > 0) {
    ObjectsWaypointTravel(m_game, m_player, wp->dwUnitId, other);
    EXPECT_EQ(UnitGetRoom(m_player), before);
  }
  EXPECT_FALSE(SUnitGetInteractTarget(m_player, nullptr, nullptr));
  // An object that is not a waypoint takes nobody anywhere.
  Unit* box = Object(kBox + 1, 14);
  ASSERT_NE(box, nullptr);
  SUnitSetInteractTarget(m_player, UNIT_OBJECT, wp->dwUnitId);
  ObjectsWaypointTravel(m_game, m_player, box->dwUnitId, other > 0 ? other : town);
  EXPECT_TRUE(SUnitGetInteractTarget(m_player, nullptr, nullptr));
}

}  // namespace

namespace {

TEST_F(ObjectDoors, PlayerOnlyObjectsAndBadDestinationsAreRefused) {
  struct Case {
    const char* name;
    i32 cls;
    u8 fn;
    u32 mode;
    u8 param;
    bool byPlayer;
    i32 result;
  };
  const std::vector<Case> cases = {
      {"a portal operated by nobody", kBox, 15, 1, 21, false, 0},
      {"a twin teleport by nobody", kBox, 27, 0, 0, false, 0},
      {"a level warp by nobody", 377, 43, 0, 21, false, 0},
      {"a level warp to a level past the table", 377, 43, 0, 250, true, 0},
      {"a level warp of a class without a destination", kBox, 43, 0, 21, true, 0},
      {"an opened warp by nobody stays open", kBox, 16, 2, 0, false, 1},
  };
  for (const Case& c : cases) {
    Unit* o = Object(c.cls, c.fn, c.mode);
    ASSERT_NE(o, nullptr) << c.name;
    Data(o)->nObjectCode1 = c.param;
    GameRoom* before = UnitGetRoom(m_player);
    const i32 x = UnitGetX(m_player), y = UnitGetY(m_player);
    EXPECT_EQ(Operate(o, c.byPlayer ? m_player : nullptr), c.result) << c.name;
    EXPECT_EQ(UnitGetRoom(m_player), before) << c.name;
    EXPECT_EQ(UnitGetX(m_player), x) << c.name;
    EXPECT_EQ(UnitGetY(m_player), y) << c.name;
    EXPECT_EQ(o->dwMode, c.mode) << c.name;
    SUnitRemove(m_game, o);
  }
}

}  // namespace
