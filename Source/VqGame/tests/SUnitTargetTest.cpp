// Interaction targets, owners, life, hostility, allies, alignment and state 54.
#include <gtest/gtest.h>

#include <vector>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Tests here run on units in the game's store, because owners, targets and attackers are looked up
// there by type and id. The helpers start units in mode 1, which counts as alive.
class SUnitTarget : public srvtest::UnitKit {
 protected:
  // Alignment 0 is a real value, so -1 stands for making no alignment call at all.
  Unit* Monster(i32 alignment = -1) {
    Unit* m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1);
    if (alignment >= 0) SUnitSetAlignment(m, alignment, 0);
    return m;
  }
  Unit* Player() { return New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1); }
  static void Own(Unit* unit, Unit* owner) { UnitSetOwnerTypeAndId(unit, owner->eType, owner->dwUnitId); }
};

// GoogleTest runs suites whose names end in DeathTest before the others.
class SUnitTargetDeathTest : public SUnitTarget {};

TEST_F(SUnitTarget, AnInteractionKeepsItsFirstTarget) {
  Unit* p = Player();
  Unit* npc = Monster();
  u32 type = 0, id = 0;
  EXPECT_EQ(SUnitGetInteractUnit(m_game, p), nullptr);
  SUnitSetInteractTarget(p, UNIT_MONSTER, npc->dwUnitId);
  // The target is already taken, so this call changes nothing and the monster stays the target.
  SUnitSetInteractTarget(p, UNIT_OBJECT, 9);
  EXPECT_EQ(SUnitGetInteractTarget(p, &type, &id), 1);
  EXPECT_EQ(type, UNIT_MONSTER);
  EXPECT_EQ(SUnitGetInteractUnit(m_game, p), npc);
  SUnitEndInteraction(m_game, p);
  EXPECT_EQ(SUnitGetInteractTarget(p, &type, &id), 0);
  EXPECT_EQ(type, UNIT_NONE);
  EXPECT_EQ(id, SUNIT_NO_ID);
  // A target that is gone leaves the fields as they are.
  SUnitSetInteractTarget(p, UNIT_OBJECT, 99);
  // The set above took hold only because the earlier end had cleared the fields. No object 99
  // exists, so this end finds no unit and clears nothing.
  SUnitEndInteraction(m_game, p);
  EXPECT_EQ(SUnitGetInteractTarget(p, &type, &id), 1);
  EXPECT_EQ(id, 99u);
}

TEST_F(SUnitTarget, DeadMeansNoUnitADeadFlagADeathModeOrAnotherType) {
  Unit* p = Player();
  Unit* m = Monster();
  Unit* item = New(UNIT_ITEM, 0);
  struct Case {
    Unit* unit;
    u32 mode;
    u32 flags;
    BOOL dead;
  } cases[] = {
      {p, 1, 0, 0},        {p, PLRMODE_DEATH, 0, 1}, {p, PLRMODE_DEAD, 0, 1}, {p, 1, SUNIT_FLAG_DEAD, 1},
      {m, 1, 0, 0},        {m, MONMODE_DEATH, 0, 1}, {m, MONMODE_DEAD, 0, 1}, {m, 3, 0, 0},
      {item, 3, 0, 1},     {nullptr, 0, 0, 1},
  };
  for (const Case& c : cases) {
    if (c.unit) {
      c.unit->dwMode = c.mode;
      // The same units serve several rows, so the dead flag is cleared first to keep one row from
      // deciding the next. The other flags stay.
      c.unit->dwFlags = (c.unit->dwFlags & ~SUNIT_FLAG_DEAD) | c.flags;
    }
    EXPECT_EQ(SUnitIsDead(c.unit), c.dead) << UnitGetType(c.unit) << " mode " << c.mode;
  }
}

TEST_F(SUnitTarget, HostilityFollowsOwnersRelationsAndAlignment) {
  // Players stand at alignment 2; monsters without one count 0.
  Unit* a = Player();
  Unit* b = Player();
  Unit* wild = Monster(0);
  Unit* tame = Monster(2);
  Unit* petOfA = Monster(0);
  Unit* petOfB = Monster(0);
  Unit* petOfPet = Monster(0);
  Unit* missile = New(UNIT_MISSILE, 0);
  Unit* goneOwner = New(UNIT_MISSILE, 0);
  // The pet has alignment 0 and its owner 2, so comparing the two directly would make them
  // hostile. They are not, because both resolve to the player.
  Own(petOfA, a);
  Own(petOfB, b);
  // Two steps up: petOfPet to petOfA to a. Against b this is then player against player, which is
  // not hostile without relation flags.
  Own(petOfPet, petOfA);
  Own(missile, a);
  // No player 999 was made, so the owner lookup fails and the missile is judged by itself.
  UnitSetOwnerTypeAndId(goneOwner, UNIT_PLAYER, 999);
  struct Case {
    const char* name;
    Unit *attacker, *defender;
    BOOL hostile;
  } cases[] = {
      {"a unit and itself", wild, wild, 0},
      {"two players without relation flags", a, b, 0},
      {"a player and a monster of another alignment", a, wild, 1},
      {"a player and a monster of its alignment", a, tame, 0},
      {"a player's missile and a player", missile, b, 0},
      {"a player's missile and a wild monster", missile, wild, 1},
      {"a missile whose owner is gone stands for itself: no creature, alignment 2", goneOwner, wild, 1},
      {"two players' pets", petOfA, petOfB, 0},
      {"a pet of a pet resolves to the top owner", b, petOfPet, 0},
      {"a pet and its owner", petOfA, a, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SUnitsAreHostile(m_game, c.attacker, c.defender), c.hostile) << c.name;
}

TEST_F(SUnitTarget, OwnersNamingEachOtherEndTheWalk) {
  Unit* a = Monster(0);
  Unit* b = Monster(0);
  Own(a, b);
  // Both monsters have alignment 0 and the player 2, so the answer is hostile whichever of the two
  // the walk ends on.
  Own(b, a);
  // The walk stops at the unit it reached after 16 steps.
  EXPECT_EQ(SUnitsAreHostile(m_game, Player(), a), 1);
  Own(a, a);  // an owner that is the unit itself ends the walk at once
  // b still names a as its owner, so both sides resolve to a.
  EXPECT_EQ(SUnitsAreHostile(m_game, b, a), 0);
}

TEST_F(SUnitTarget, AlliesShareAPartyOrAnAlignment) {
  Unit* a = Player();
  Unit* b = Player();
  Unit* pet = Monster(0);
  // Alignment 0 against the owner's 2 gives no match, so this pair can be allied only through the
  // owner.
  Own(pet, a);
  struct Case {
    const char* name;
    Unit *x, *y;
    BOOL allies;
  } cases[] = {
      {"a unit and itself", a, a, 1},
      {"two players in no party", a, b, 0},
      {"a pet and its owner", pet, a, 1},
      {"two monsters of alignment 0", Monster(0), Monster(0), 1},
      {"alignment 1 matches nothing", Monster(1), Monster(1), 0},
      {"a player and a monster of alignment 2", a, Monster(2), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SUnitsAreAllies(c.x, c.y), c.allies) << c.name;
  // Having no party is not a shared party: a and b both lack one, and both stand at alignment 2,
  // yet they are not allies.
  EXPECT_EQ(SUnitGetPartyId(a), SUNIT_NO_PARTY);
  EXPECT_EQ(SUnitGetPartyId(pet), SUNIT_NO_PARTY);
}

TEST_F(SUnitTarget, SkillTargetsNeedTheRowFlagAndTheOwner) {
  i32 petSkill = -1, allySkill = -1;
  for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    // The first skill with each flag is taken from the loaded table. An index stays -1 when no row
    // has the flag.
    if (petSkill < 0 && SkillsRowHasFlag(row, 25)) petSkill = s;
    if (allySkill < 0 && SkillsRowHasFlag(row, 26)) allySkill = s;
  }
  Unit* a = Player();
  Unit* pet = Monster(0);
  Own(pet, a);
  EXPECT_EQ(SUnitIsOwnPetForSkill(a, pet, -1), 0);
  // The roles are swapped: the pet does not own the player. The answer is 0 even if petSkill is
  // -1, so this needs no guard, unlike the checks that expect 1.
  EXPECT_EQ(SUnitIsOwnPetForSkill(pet, a, petSkill), 0);
  if (petSkill >= 0) {
    EXPECT_EQ(SUnitIsOwnPetForSkill(a, pet, petSkill), 1);
    EXPECT_EQ(SUnitIsOwnPetForSkill(Player(), pet, petSkill), 0);
  }
  // No player is in a party yet: no ally for any skill.
  EXPECT_EQ(SUnitIsPartyAllyForSkill(m_game, a, pet, allySkill), 0);
}

TEST_F(SUnitTarget, AlignmentMovesTheRoomsPlayerCount) {
  Unit* m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  GameRoom* room = UnitGetRoom(m);
  // Later counts are compared with this one, taken before any alignment is set: base, then base +
  // 1 at alignment 2, and base again at 0.
  const i32 base = DungeonGetRoomPlayerUnits(room);
  SUnitSetAlignment(m, 2, 0);  // the first alignment counts from "none"
  EXPECT_EQ(DungeonGetRoomPlayerUnits(room), base + 1);
  EXPECT_EQ(UnitGetAlignment(m), 2);
  EXPECT_TRUE(UnitHasState(m, UNIT_ALIGNMENT_STATE));
  EXPECT_TRUE(UnitTestStateUpdateBit(m, UNIT_ALIGNMENT_STATE));
  // Setting the same alignment again must not count the unit twice.
  SUnitSetAlignment(m, 2, 0);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(room), base + 1);
  SUnitSetAlignment(m, 0, 0);
  EXPECT_EQ(DungeonGetRoomPlayerUnits(room), base);
  EXPECT_EQ(UnitGetAlignment(m), 0);
  SUnitSetAlignment(nullptr, 1, 0);
}

TEST_F(SUnitTarget, AlignmentZeroIsRefusedForNpcLikeUnitsOutsideThreeClasses) {
  for (i32 cls : {MonsterClass(), 351, 352, 353}) {
    Unit* m = New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1);
    if (!m) continue;  // a class the sample data does not enable
    // Starting from 1 makes a refusal visible: a refused change to 0 leaves 1, while classes 351
    // to 353 end at 0.
    SUnitSetAlignment(m, 1, 0);
    m->dwFlags |= UNIT_FLAG_NPC_LIKE;
    SUnitSetAlignment(m, 0, 0);
    EXPECT_EQ(UnitGetAlignment(m), cls >= 351 && cls <= 353 ? 0 : 1) << cls;
  }
}

TEST_F(SUnitTarget, ClearingState54WhileState92IsSetEndsTheUnit) {
  // In a room: a dying monster without one is a broken invariant.
  Unit* m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(m, nullptr);
  SUnitSetAlignment(m, 0, 0);
  EventAddToUnit(m_game, m, 2, 10, 0, 0);
  // The type 3 event is the control: it must keep its frame 10 while the type 2 event goes.
  EventAddToUnit(m_game, m, 3, 10, 0, 0);
  // Despite the name, a second argument of 1 sets state 54; 0 clears it.
  SUnitClearStateAndMaybeKill(m, 1);
  EXPECT_TRUE(UnitHasState(m, 54));
  // A change of state 54 on a monster takes its AI events.
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), 0);
  EXPECT_EQ(EventGetNextFrameOfType(m, 3), 10);
  // With state 92 set as well, clearing 54 takes the ending path, which removes both states.
  UnitSetState(m, 92, 1);
  SUnitClearStateAndMaybeKill(m, 0);
  EXPECT_FALSE(UnitHasState(m, 54));
  EXPECT_FALSE(UnitHasState(m, 92));
}

TEST_F(SUnitTarget, AHitResultIsDecidedOnce) {
  struct Case {
    u32 before, bits;
    BOOL set;
    u32 after;
  } cases[] = {{0, 0x10, 1, 0x10}, {0x1, 0x20, 1, 0x21}, {0x40, 0x10, 0, 0x40}, {0x80, 0x1, 0, 0x80}};
  for (const Case& c : cases) {
    DamageRecord d{};
    d.wResultFlags = static_cast<u16>(c.before);
    // Bits are added until 0x40 or 0x80 is present: 0x1 with 0x20 gives 0x21, but 0x40 with 0x10
    // stays 0x40 and returns 0.
    EXPECT_EQ(SUnitDmgSetHitFlag(&d, c.bits), c.set) << c.before;
    EXPECT_EQ(d.wResultFlags, c.after) << c.before;
  }
}

TEST_F(SUnitTarget, OwnerAndLastAttackerNeedTheirFlags) {
  Unit* p = Player();
  Unit* m = Monster();
  EXPECT_EQ(SUnitGetOwner(m_game, m), nullptr);
  Own(m, p);
  EXPECT_EQ(SUnitGetOwner(m_game, m), p);
  // An owner is not taken for an attacker; that link is set separately.
  EXPECT_EQ(SUnitGetLastAttacker(m_game, m), nullptr);
  UnitSetLastAttacker(m, p);
  EXPECT_EQ(SUnitGetLastAttacker(m_game, m), p);
  EXPECT_EQ(SUnitGetOwner(m_game, nullptr), nullptr);
}

TEST_F(SUnitTargetDeathTest, RequiredUnitsAndAlignmentsAboveTwoHalt) {
  Unit* m = Monster();
  // 3 is the first value above the accepted range of 0 to 2.
  EXPECT_HALTS(SUnitSetAlignment(m, 3, 0));
  // The owner lookup answers null for a null unit, but this one requires a unit.
  EXPECT_HALTS(SUnitGetLastAttacker(m_game, nullptr));
  EXPECT_HALTS(SUnitClearStateAndMaybeKill(nullptr, 0));
}

}  // namespace
