// The hooks other monster code reaches through the AI rows: a hand-over that
// keeps the home command across an AI switch, the pack commands of the
// commanded and the alarmed fighter, and the rows that now name their own
// thinks.
#include <gtest/gtest.h>

#include <utility>

#include "AiKit.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace {

class MonsterHooks : public srvtest::AiKit {
 protected:
  // The monster's command 10 parameters, or -1 -1 without one.
  std::pair<i64, i64> Home() {
    AiCommand* c = AiGeneralFindCommand(monster, 10, 0);
    return c ? std::pair<i64, i64>{c->adwParams[0], c->adwParams[1]} : std::pair<i64, i64>{-1, -1};
  }
};

TEST_F(MonsterHooks, TheHomeCommandOutlivesTheHandOver) {
  struct Case {
    bool hadHome;
    std::pair<i64, i64> after;
  } cases[] = {{true, {5, 7}}, {false, {-1, -1}}};
  for (const Case& c : cases) {
    // The cases share one monster, so the home left by the first has to go before the case without
    // one.
    AiGeneralRemoveAllCommands(m_game, monster);
    if (c.hadHome) {
      AiCommand home{};
      home.dwId = 10;
      home.adwParams[0] = 5;
      home.adwParams[1] = 7;
      AiGeneralPushCommand(m_game, monster, &home);
    }
    // A full assignment clears the commands; the hand-over puts the home back.
    MonsterAiThinkContext ctx = Context(nullptr, 0, false);
    AiHandOverKeepHome(m_game, monster, &ctx);
    EXPECT_EQ(Home(), c.after) << c.hadHome;
  }
}

TEST_F(MonsterHooks, ACommandedFighterStrikesForACommandNamingAUnit) {
  Unit* near = At(2, 0);
  ASSERT_NE(near, nullptr);
  // Command 3 names its unit by type and id. If the unit is found, the strike uses mode 5. With an
  // id that no unit has, the fighter makes its ordinary mode 4 strike at the near target.
  struct Case {
    const char* what;
    u32 id;
    u32 mode;
  } cases[] = {{"the unit exists", near->dwUnitId, 5}, {"the unit is gone", 99999, 4}};
  for (const Case& c : cases) {
    AiGeneralRemoveAllCommands(m_game, monster);
    AiCommand cmd{};
    cmd.dwId = 3;
    cmd.adwParams[0] = UNIT_MONSTER;
    cmd.adwParams[1] = c.id;
    AiGeneralPushCommand(m_game, monster, &cmd);
    // The strike of the case before left the monster in an attack mode; it must stand neutral for
    // the next think to act.
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(near, 0, true);
    AiThinkCommandedMelee(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.mode) << c.what;
    EXPECT_EQ(AiGeneralGetCurrentCommand(monster), nullptr) << c.what << ": the command is used up";
  }
}

TEST_F(MonsterHooks, AnAlarmedFighterCallsItsPackOnItsTarget) {
  Unit* near = At(2, 0);
  Unit* follower = At(4, 0);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(follower, nullptr);
  // The monster becomes its own owner and so leads the group; the follower then names it as owner
  // and joins its list. The pack call needs these links to reach the follower.
  AiGeneralSetOwner(m_game, monster, monster->dwUnitId, monster->eType, 1, 1);
  AiGeneralSetOwner(m_game, follower, monster->dwUnitId, monster->eType, 0, 0);
  AiGeneralAddFollower(m_game, monster, follower);
  Neutral(monster);
  MonsterSetLastMode(monster, 3);
  MonsterAiThinkContext ctx = Context(near, 0, true);
  AiThinkAlarmMelee(m_game, monster, &ctx);
  AiCommand* got = AiGeneralGetCurrentCommand(follower);
  ASSERT_NE(got, nullptr);
  // The follower gets command 1 with the target's type and id, and the caller still strikes in the
  // same think, which mode 4 shows.
  EXPECT_EQ(got->dwId, 1u);
  EXPECT_EQ(got->adwParams[0], near->eType);
  EXPECT_EQ(got->adwParams[1], near->dwUnitId);
  EXPECT_EQ(monster->dwMode, 4u);
}

TEST_F(MonsterHooks, TheMeleeFamiliesNameTheirOwnThinks) {
  // These rows must await no function and must not fall back on the default think. Looking the
  // pointer's name up again catches a row whose text and function have drifted apart.
  for (i32 row : {4, 5, 6, 8, 11, 15, 16, 17, 20, 24, 26, 27, 29, 30, 34, 36, 39, 44, 48, 55, 70, 73, 142}) {
    const MonsterAiTableEntry& e = MonsterAiTable[row];
    EXPECT_EQ(e.pszAwaits, nullptr) << row;
    EXPECT_NE(e.pfnThink, &AiThinkDefault) << row;
    EXPECT_STREQ(AiFunctionName(reinterpret_cast<const void*>(e.pfnThink)), e.pszThink) << row;
  }
}

// A class of a family that the level lists becomes the listed member; one
// the level knows nothing of stays itself.
TEST_F(MonsterHooks, TheLevelsMemberOfAFamilyStandsInForItsKin) {
  const i32 kin = ExcelIndexGetIndexFromStr(sgptDataTables->pMonStatsIndex, "wolf", 0);
  ASSERT_GE(kin, 0);
  MonStatsRecord* kinRow = DataTablesGetMonStatsRecord(kin);
  srvtest::Keep<MonStatsRecord> keepKin(kinRow);
  GameRoom* room = UnitGetRoom(monster);
  // Asked before the family is shared, so the class comes back unchanged. A null room gives the
  // same answer.
  EXPECT_EQ(MonsterGetLevelVariant(room, kin), kin) << "its family is not on the level's list";
  EXPECT_EQ(MonsterGetLevelVariant(nullptr, kin), kin);
  // Sharing the base id is all that makes the two classes kin; the lookup then gives the class
  // that the level lists.
  kinRow->wBaseId = row->wBaseId;
  EXPECT_EQ(MonsterGetLevelVariant(room, kin), cls) << "the level lists the husk of its family";
  srvtest::Keep<u32> keepFlags(&room->ptDrlgRoom->dwFlags);
  // The flag is set one way or the other in each pass, so the result does not depend on what the
  // room had. The spawn asks for the wolf and gets the listed class, or null where the room is
  // closed to spawns.
  for (bool unpopulated : {false, true}) {
    if (unpopulated) room->ptDrlgRoom->dwFlags |= DRLGROOM_UNPOPULATED;
    else room->ptDrlgRoom->dwFlags &= ~u32{DRLGROOM_UNPOPULATED};
    Unit* made = MonsterSpawnLevelVariantNearUnit(m_game, monster, kin, 1, 3, 0);
    if (unpopulated) {
      EXPECT_EQ(made, nullptr) << "a room where nothing spawns";
    } else {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(static_cast<i32>(made->dwClassId), cls);
    }
  }
  EXPECT_EQ(MonsterSpawnLevelVariantNearUnit(m_game, nullptr, kin, 1, 3, 0), nullptr);
}

// Lists 8 and 9 hold units of no player that monsters hunt too; list 9's is
// taken only when nothing better stands.
TEST_F(MonsterHooks, TheTargetSearchReadsTheGamesOtherLists) {
  struct Case {
    const char* what;
    i32 list;
    i32 dx;
  } cases[] = {{"a unit of list 8", 8, 8}, {"a unit of list 9", 9, 10}};
  for (const Case& c : cases) {
    Unit* other = At(c.dx, 0);
    ASSERT_NE(other, nullptr) << c.what;
    // Adds the unit only to the list under test, and it leaves again at the end of the case, so
    // the second search cannot find the first unit.
    TargetsAddUnit(m_game, other, 0, c.list);
    i32 d = 0;
    u8 inRange = 0;
    EXPECT_EQ(AiTaticsFindTarget(m_game, monster, control, &d, &inRange), other) << c.what;
    EXPECT_LT(d, 0x7FFFFFFF) << c.what;
    TargetsRemoveUnit(m_game, other);
  }
  Unit* dead = At(9, 0);
  ASSERT_NE(dead, nullptr);
  TargetsAddUnit(m_game, dead, 0, 8);
  // The unit is put on the list alive and dies there, so the search itself has to pass over it.
  dead->dwMode = 12;
  i32 d = 0;
  u8 inRange = 0;
  EXPECT_EQ(AiTaticsFindTarget(m_game, monster, control, &d, &inRange), nullptr) << "the dead are no targets";
  // The dead unit is still on the list, so this search has to pass over both and again ends with
  // nothing.
  TargetsAddUnit(m_game, monster, 0, 8);
  EXPECT_EQ(AiTaticsFindTarget(m_game, monster, control, &d, &inRange), nullptr) << "nor the searcher itself";
}

// A group's searches take turns: the leader's byte flips with each find
// while the clear-line rule reads it, and stays set where it is not read.
TEST_F(MonsterHooks, AGroupsSearchesTakeTurnsThroughTheLeadersByte) {
  Unit* follower = At(1, 1);
  Unit* prey = At(10, 0);
  ASSERT_NE(follower, nullptr);
  ASSERT_NE(prey, nullptr);
  AiGeneralSetOwner(m_game, monster, monster->dwUnitId, UNIT_MONSTER, 1, 0);
  AiGeneralSetOwner(m_game, follower, monster->dwUnitId, UNIT_MONSTER, 0, 0);
  AiGeneralAddFollower(m_game, monster, follower);
  TargetsAddUnit(m_game, prey, 0, 8);
  MonsterAiControl* fc = AiGeneralGetControl(follower);
  // The clear-line rule reads the byte only where this room test is false. The byte then goes 1,
  // 0, 1 over the three finds; elsewhere it is set by the first find and stays 1.
  const bool read = !DungeonRoomLevelTest(UnitGetRoom(follower));
  const u8 want[] = {1, static_cast<u8>(read ? 0 : 1), 1};
  for (u8 w : want) {
    i32 d = 0;
    u8 inRange = 0;
    ASSERT_EQ(AiTaticsFindTarget(m_game, follower, fc, &d, &inRange), prey);
    // The follower searches, but the byte that changes is in the leader's control. That is how
    // members of a group share the turns.
    EXPECT_EQ(control->bGroupAlternation, w);
  }
  // A monster of no group has no byte to flip.
  Unit* alone = At(3, 3);
  ASSERT_NE(alone, nullptr);
  i32 d = 0;
  u8 inRange = 0;
  // The loop left the byte at 1. It is set to 0 so that a search by the lone monster that touched
  // the leader's byte would show.
  control->bGroupAlternation = 0;
  EXPECT_EQ(AiTaticsFindTarget(m_game, alone, AiGeneralGetControl(alone), &d, &inRange), prey);
  EXPECT_EQ(control->bGroupAlternation, 0);
}

// A door-opening class standing on a door square works the nearest closed
// door monsters may open, then waits five frames.
TEST_F(MonsterHooks, AMonsterThatOpensDoorsWorksTheNearestClosedOne) {
  GameRoom* room = UnitGetRoom(monster);
  Unit* door = SUnitCreate(m_game, UNIT_OBJECT, 2, x + 1, y, room, SUNIT_CREATE_PLACE, 0, 0);
  ASSERT_NE(door, nullptr);
  ObjectsRecord* doorRow = DataTablesGetObjectsRecord(2);
  ASSERT_NE(doorRow, nullptr);
  ASSERT_TRUE(doorRow->nIsDoor);
  srvtest::Keep<u8> keepOk(&doorRow->nMonsterOK);
  // Remembers whether the square had the bit before the cases change it, so the clean-up takes it
  // away only if it was not there.
  const u16 had = CollisionGetFlagsAt(room, x, y, 0x800);
  struct Case {
    const char* what;
    bool opens;
    bool onDoorSquare;
    u8 monsterOk;
    bool acts;
  } cases[] = {{"a door opener on a door square", true, true, 1, true},
               {"a door monsters may not open", true, true, 0, false},
               {"off the door square", true, false, 1, false},
               {"a class that opens none", false, true, 1, false}};
  for (const Case& c : cases) {
    // Sets or clears the flag in every case, since the row keeps what the case before left in it.
    if (c.opens) row->dwFlags |= 1u << MONSTATS_FLAG_OPENDOORS;
    else row->dwFlags &= ~(1u << MONSTATS_FLAG_OPENDOORS);
    if (c.onDoorSquare) CollisionSetFlagsAt(room, x, y, 0x800);
    else CollisionClearFlagsAt(room, x, y, 0x800);
    doorRow->nMonsterOK = c.monsterOk;
    // With no think waiting, NextThink shows only what the call scheduled: 5 frames when a door
    // was worked, -1 when nothing was done.
    ClearThinks(monster);
    EXPECT_EQ(MonsterAIOpenDoor(m_game, monster), c.acts ? 1 : 0) << c.what;
    EXPECT_EQ(NextThink(monster), c.acts ? 5 : -1) << c.what;
  }
  if (!had) CollisionClearFlagsAt(room, x, y, 0x800);
}

// A spawned monster remembers the generator room it came from: the one the
// spawn named, or else the one under the spot it took.
TEST_F(MonsterHooks, ASpawnedMonsterKeepsItsHomeGeneratorRoom) {
  GameRoom* room = UnitGetRoom(monster);
  ASSERT_NE(room->ptDrlgRoom->ptLogic, nullptr) << "the maze builds its generator rooms";
  Unit* free = MonsterSpawnAt(m_game, room, x, y, cls, 1, 4, MONSTER_SPAWN_NO_MINIONS);
  ASSERT_NE(free, nullptr);
  // The spawn can also return this marker, which is no unit and must not be read as one, so a
  // check for null is not enough.
  ASSERT_NE(free, MONSTER_SPAWN_FITS);
  i32 fx = 0, fy = 0;
  UnitGetCoords(free, &fx, &fy);
  // The monster may have been placed away from the asked square, even in a neighbouring room. The
  // area is therefore looked up from the spot it really took.
  GameRoom* holder = RoomFindContainingPoint(room, fx, fy);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(MonsterGetHomeRoom(free), LogicGetAreaAtGame(holder->ptDrlgRoom, fx, fy)) << "the area under its spot";
  EXPECT_NE(MonsterGetHomeRoom(free), nullptr);

  RoomLogicArea* named = LogicGetAreaAtGame(room->ptDrlgRoom, x, y);
  ASSERT_NE(named, nullptr);
  // Here the area is passed in, and it is kept whatever square within reach the monster ends on.
  Unit* kept = MonsterSpawnInGeneratorRoom(m_game, room, named, x, y, cls, 1, 4, MONSTER_SPAWN_NO_MINIONS);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept, MONSTER_SPAWN_FITS);
  EXPECT_EQ(MonsterGetHomeRoom(kept), named) << "the generator room the spawn named";

  MonsterSetHomeRoom(kept, nullptr);
  EXPECT_EQ(MonsterGetHomeRoom(kept), nullptr);
  Unit* door = SUnitCreate(m_game, UNIT_OBJECT, 2, x + 1, y, room, SUNIT_CREATE_PLACE, 0, 0);
  ASSERT_NE(door, nullptr);
  // Setting a home on an object has no effect, and reading it gives null.
  MonsterSetHomeRoom(door, named);
  EXPECT_EQ(MonsterGetHomeRoom(door), nullptr) << "only monsters keep a home";
  // A null unit is accepted as well; there is nothing to read back, so it is enough that the call
  // returns.
  MonsterSetHomeRoom(nullptr, named);
}

}  // namespace
