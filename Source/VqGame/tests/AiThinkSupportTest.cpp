// The monsters that work on other monsters: the healer that heals a wounded
// ally of its kind and leaves every other alone, the pack healer's choice of
// the most wounded kin, the corpse eater that only eats what its class table
// marks edible, the minion master's choice of corpses by its kind, and the
// bound minion that dies without its leader.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/Ai/AiThinkSupport.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace {

// kS2 is given to the heal alone, so it stands for a heal cast; kDying and kDead are both accepted
// as an end.
constexpr u32 kNeutral = 1, kWalk = 2, kS2 = 9, kDying = 0, kDead = 12;
// The bit of the class's MonStats2 flags that the corpse eater asks for.
constexpr u32 kEdible = 1u << 12;

class AiThinkSupport : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    // The table hands out const rows, but the tests switch a flag in this one. keep2 is therefore
    // taken before any test changes the row.
    row2 = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(cls));
    ASSERT_NE(row2, nullptr);
    keep2 = std::make_unique<srvtest::Keep<MonStats2Record>>(row2);
  }
  void TearDown() override {
    // Dropped before the base TearDown, in the reverse order of SetUp.
    keep2.reset();
    AiThinkKit::TearDown();
  }
  static void Life(Unit* u, i32 percent) { LifePercent(u, percent); }
  // Makes a monster, kills it and puts it straight into the dead mode, so it counts as a corpse at
  // once without waiting for its death to play out. May return null; callers check.
  Unit* Corpse(i32 dx, i32 dy) {
    Unit* u = At(dx, dy);
    if (!u) return nullptr;
    SUnitDmgKillUnit(m_game, u, nullptr, 0);
    u->dwMode = kDead;
    return u;
  }
  MonStats2Record* row2 = nullptr;
  std::unique_ptr<srvtest::Keep<MonStats2Record>> keep2;
};

TEST_F(AiThinkSupport, TheHealerHealsAWoundedAllyOfItsKind) {
  const i32 heal = KitSkill();
  ASSERT_GE(heal, 0);
  // The heal goes into the second slot with a mode of its own, so that mode can only mean that the
  // heal was used.
  row->wSkill[1] = static_cast<u16>(heal);
  row->nSkillMode[1] = static_cast<u8>(kS2);
  Aip(3, 100);
  Aip(5, 10);
  Unit* ally = At(3, 0);
  ASSERT_NE(ally, nullptr);
  struct Case {
    // The second row differs from the first only in life and the third only in kind, so each
    // refusal has one cause.
    const char* what;
    bool undeadKind;
    i32 life;
    bool heals;
  } cases[] = {
      {"a wounded ally of its kind", true, 40, true},
      {"an ally at full life", true, 100, false},
      {"an ally of another kind", false, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag sits on the class row, not on a unit, so it must be set or cleared before every
    // think.
    if (c.undeadKind) row->dwFlags |= 1u << MONSTATS_FLAG_LUNDEAD;
    else row->dwFlags &= ~(1u << MONSTATS_FLAG_LUNDEAD);
    Life(ally, c.life);
    Think(&AiThinkHealerRaiser, false, 8);
    EXPECT_EQ(monster->dwMode == kS2, c.heals) << "mode " << monster->dwMode;
    if (c.heals) {
      // The healer is given a foe as its target, so the mode alone would not show whom it heals;
      // the path holds the unit the skill was aimed at.
      const auto* path = static_cast<const UnitPath*>(monster->hPath);
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(PathGetTargetUnit(path), ally) << "the heal goes to the ally, not the foe";
    }
  }
}

TEST_F(AiThinkSupport, ThePackHealerChoosesItsMostWoundedKin) {
  // The base id is on the class row, so this one write puts all the kin in a healing family.
  row->wBaseId = 235;
  Unit* half = At(2, 1);
  Unit* worst = At(1, 2);
  Unit* hale = At(2, 2);
  ASSERT_TRUE(half && worst && hale);
  // Lives of 50, 20 and 70 make the one at 20 the choice. Healed to 100 it drops out and the one
  // at 50 follows; at 62 that one is over the limit too, and the one at 70 never was below it.
  Life(half, 50);
  Life(worst, 20);
  Life(hale, 70);
  EXPECT_EQ(AiFindWoundedKin(m_game, monster, 10), worst);
  Life(worst, 100);
  EXPECT_EQ(AiFindWoundedKin(m_game, monster, 10), half);
  Life(half, 62);
  EXPECT_EQ(AiFindWoundedKin(m_game, monster, 10), nullptr) << "above 60 % is no patient";
  // With the class's own base id back, even an ally at 10 % is passed over, so the family is
  // checked as well as the life.
  row->wBaseId = static_cast<u16>(cls);
  Unit* stranger = At(3, 1);
  ASSERT_NE(stranger, nullptr);
  Life(stranger, 10);
  EXPECT_EQ(AiFindWoundedKin(m_game, monster, 10), nullptr) << "not of the healing families";
}

TEST_F(AiThinkSupport, TheCorpseEaterEatsOnlyWhatItsTableMarksEdible) {
  Unit* corpse = Corpse(2, 1);
  ASSERT_NE(corpse, nullptr);
  row2->dwFlags &= ~kEdible;
  EXPECT_EQ(AiFindEdibleCorpse(m_game, monster, 10), nullptr);
  // Both thinks below run with these same parameters and start values, so only the edible flag can
  // change the result.
  Aip(5, 100);
  Aip(6, 10);
  Values(0, 0, 0);
  Think(&AiThinkCorpseEater, false, 8);
  EXPECT_EQ(control->anValues[0], 0) << "nothing to go for";
  row2->dwFlags |= kEdible;
  EXPECT_EQ(AiFindEdibleCorpse(m_game, monster, 10), corpse);
  // The corpse lies two squares off on one axis, beyond a radius of 1.
  EXPECT_EQ(AiFindEdibleCorpse(m_game, monster, 1), nullptr) << "out of its radius";
  Values(0, 0, 0);
  Think(&AiThinkCorpseEater, false, 8);
  EXPECT_EQ(control->anValues[0], 2) << "walking to the corpse";
  // The corpse is remembered by its unit id, not by a pointer.
  EXPECT_EQ(control->anValues[1], static_cast<i32>(corpse->dwUnitId));
}

// A corpse the master may raise sends it toward the corpse (aip3 0: too far
// to cast); none leaves it idle.
TEST_F(AiThinkSupport, TheMinionMasterRaisesOnlyTheMinionsItsKindAllows) {
  const i32 raise = KitSkill();
  ASSERT_GE(raise, 0);
  // The raising skill goes into the third slot.
  row->wSkill[2] = static_cast<u16>(raise);
  Aip(1, 100);
  Aip(5, 10);
  struct Case {
    const char* what;
    // Goes into aip2. Kind 0 takes only its own followers of family 141, while kind 1 takes a
    // stranger of family 396.
    i32 kind;
    u16 family;
    bool follower;
    bool raises;
  } cases[] = {
      {"its own follower of its minion family", 0, 141, true, true},
      {"a stranger of that family, kind 0", 0, 141, false, false},
      {"a stranger of the second family, kind 1", 1, 396, false, true},
      {"the second family under kind 0", 0, 396, true, false},
      {"another family", 1, 7, true, false},
  };
  i32 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aip(2, c.kind);
    row->wBaseId = c.family;
    // Spreads the corpses over five different squares: (2,1), (3,1), (2,2), (3,2) and (2,3).
    Unit* corpse = Corpse(2 + n % 2, 1 + n / 2);
    ++n;
    ASSERT_NE(corpse, nullptr);
    // Makes the corpse a follower of this master; without it the corpse is a stranger to it.
    if (c.follower) AiGeneralSetOwner(m_game, corpse, monster->dwUnitId, monster->eType, 0, 0);
    Think(&AiThinkMinionMaster, false, 8);
    EXPECT_EQ(monster->dwMode == kWalk, c.raises) << "mode " << monster->dwMode;
    // A master with nothing to raise idles for aip5's 10 frames.
    if (!c.raises) EXPECT_EQ(NextThink(monster), 10);
    // The corpse stays on the ground while the next rows run. Were it still fit for raising, the
    // first row's follower of family 141 would send the master walking in the second row, which
    // expects it to idle.
    corpse->dwFlags &= ~0x2u;
  }
  row->wBaseId = static_cast<u16>(cls);
}

TEST_F(AiThinkSupport, ABoundMinionWithoutItsLeaderDies) {
  Values(0, 0, 0);
  // No owner has been set for this monster, so its first think ends it.
  Think(&AiThinkBoundMinion, false, 8);
  EXPECT_TRUE(monster->dwMode == kDying || monster->dwMode == kDead) << "mode " << monster->dwMode;
  Unit* minion = At(1, 1);
  ASSERT_NE(minion, nullptr);
  // The first minion is dead, so the fixture's monster and control are moved to the new one, which
  // Think and Values then work on.
  monster = minion;
  control = AiGeneralGetControl(minion);
  // The leader must be set before the think, or this minion would end like the first. With a
  // living one it idles for aip5's 7 frames.
  AiGeneralSetOwner(m_game, minion, near->dwUnitId, near->eType, 0, 0);
  Aip(5, 7);
  Values(0, 0, 0);
  Think(&AiThinkBoundMinion, false, 8);
  EXPECT_EQ(minion->dwMode, kNeutral) << "a living leader keeps it";
  EXPECT_EQ(NextThink(minion), 7);
}

}  // namespace
