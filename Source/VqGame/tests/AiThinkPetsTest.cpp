// A player's pets: the charged pet's strikes and death, its follow moves by
// the owner's distance, the speed bonus of a class's run, and the pets that
// remember their owner when it is gone for a moment.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkPets.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// A player at the maze's entry and its pet, a husk three squares off.
class AiThinkPets : public srvtest::AiKit {
 protected:
  void SetUp() override {
    srvtest::AiKit::SetUp();
    if (HasFatalFailure()) return;
    owner = PlayerAt(0, 0);
    ASSERT_NE(owner, nullptr);
    pet = At(3, 0);
    ASSERT_NE(pet, nullptr);
    AiGeneralSetOwner(m_game, pet, owner->dwUnitId, UNIT_PLAYER, 0, 0);
    for (u16& s : row->wSkill) s = 0xFFFF;
  }
  MonsterAiThinkContext PetContext() {
    MonsterAiThinkContext c = Context(nullptr, 0, false);
    c.pControl = AiGeneralGetControl(pet);
    return c;
  }
  i32& Value(i32 slot) { return AiGeneralGetControl(pet)->anValues[slot - 1]; }

  Unit* owner = nullptr;
  Unit* pet = nullptr;
};

// Without a first skill the charged pet has three strikes; with none left it
// dies at its next think before it looks at its owner.
TEST_F(AiThinkPets, AChargedPetWithoutSkillHasThreeStrikesThenDies) {
  MonsterAiThinkContext c = PetContext();
  AiAssignChargedPet(m_game, pet, &c);
  EXPECT_EQ(Value(1), -1);
  EXPECT_TRUE(Value(3) == 0 || Value(3) == 1);
  AiThinkChargedPet(m_game, pet, &c);
  EXPECT_EQ(Value(1), 3);
  EXPECT_FALSE(SUnitIsDead(pet));

  Value(1) = 0;
  AiThinkChargedPet(m_game, pet, &c);
  EXPECT_TRUE(SUnitIsDead(pet));
}

// An owner 50 squares off is followed ahead; from 51 the pet is put beside
// it. The melee pet does the same.
TEST_F(AiThinkPets, AFarOwnerIsJoinedByTeleportFromFiftyOneSquares) {
  struct Case {
    AiThinkFn think;
    i32 distance;
    bool teleports;
  };
  for (const Case& k : {Case{&AiThinkChargedPet, 50, false}, Case{&AiThinkChargedPet, 51, true},
                        Case{&AiThinkMeleePet, 50, false}, Case{&AiThinkMeleePet, 51, true}}) {
    SCOPED_TRACE(testing::Message() << AiFunctionName(reinterpret_cast<const void*>(k.think)) << " " << k.distance);
    Neutral(pet);
    pet->dwFlags &= ~0x10000u;
    Value(1) = 3;
    ASSERT_TRUE(PlaceAtDistance(pet, owner, k.distance));
    MonsterAiThinkContext c = PetContext();
    k.think(m_game, pet, &c);
    EXPECT_EQ((pet->dwFlags & 0x10000u) != 0, k.teleports);
    if (k.teleports) {
      EXPECT_LT(AiTaticsGetUnitDistance(pet, owner), 6);
    }
  }
}

// The melee pet whose owner cannot be found goes to the player it last
// followed; with nobody remembered it waits.
TEST_F(AiThinkPets, AMeleePetRemembersItsOwner) {
  MonsterAiThinkContext c = PetContext();
  AiThinkMeleePet(m_game, pet, &c);
  EXPECT_EQ(Value(3), static_cast<i32>(owner->dwUnitId));
  ASSERT_TRUE(PlaceAtDistance(pet, owner, 40));
  AiGeneralSetOwner(m_game, pet, 0xFFFFFFFFu, UNIT_MONSTER, 0, 0);
  pet->dwFlags &= ~0x10000u;
  AiThinkMeleePet(m_game, pet, &c);
  EXPECT_NE(pet->dwFlags & 0x10000u, 0u);
  EXPECT_LT(AiTaticsGetUnitDistance(pet, owner), 6);

  Value(3) = -1;
  ClearThinks(pet);
  AiThinkMeleePet(m_game, pet, &c);
  EXPECT_EQ(NextThink(pet), 10);
}

// Run over walk in percent less 100, at most 100; 100 without a walk speed.
TEST_F(AiThinkPets, TheSpeedBonusIsTheRunOverTheWalk) {
  struct Case {
    i16 velocity, run;
    i32 bonus;
  };
  for (const Case& k : {Case{0, 9, 100}, Case{-3, 9, 100}, Case{4, 6, 50}, Case{4, 4, 0}, Case{5, 10, 100},
                        Case{2, 9, 100}, Case{6, 3, -50}}) {
    row->nVelocity = k.velocity;
    row->nRun = k.run;
    MonsterAiThinkContext c = PetContext();
    EXPECT_EQ(AiPetSpeedBonus(&c), k.bonus) << k.velocity << " " << k.run;
  }
}

}  // namespace
