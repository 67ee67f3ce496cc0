// Shared AI effects: the mode a resurrected monster rises in, a random free
// point near a unit, and a trap's damage roll and hit.
#include <gtest/gtest.h>

#include <memory>

#include "AiKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiSkillTargets.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kObjectClass = 2;

// A husk in the maze and an object beside it whose row the test sets.
class AiSkillTargets : public srvtest::AiKit {
 protected:
  void SetUp() override {
    AiKit::SetUp();
    if (HasFatalFailure()) return;
    objectRow = DataTablesGetObjectsRecord(kObjectClass);
    ASSERT_NE(objectRow, nullptr);
    keepObject = std::make_unique<srvtest::Keep<ObjectsRecord>>(objectRow);
    object = SUnitCreate(m_game, UNIT_OBJECT, kObjectClass, x + 1, y, UnitGetRoom(monster), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override {
    keepObject.reset();
    AiKit::TearDown();
  }
  ObjectsRecord* objectRow = nullptr;
  std::unique_ptr<srvtest::Keep<ObjectsRecord>> keepObject;
  Unit* object = nullptr;
};

// The roll is "Damage" percent of min plus a roll below max - min + 256;
// a row of no damage, or min above max, deals none.
TEST_F(AiSkillTargets, TheTrapRollIsTheObjectsPercentOfItsRange) {
  struct Case {
    u8 damage;
    i32 min, max;
    i32 low, high;  // the range the roll falls in
  };
  for (const Case& c : {Case{100, 0, 0, 0, 255}, Case{50, 100, 100, 50, 177}, Case{200, 10, 20, 20, 550},
                        Case{0, 10, 20, 0, 0}, Case{100, 30, 20, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.damage) << " " << c.min << ".." << c.max);
    objectRow->nDamage = c.damage;
    for (i32 i = 0; i < 20; ++i) {
      const i32 d = AiTrapDamageRoll(object, c.min, c.max);
      EXPECT_GE(d, c.low);
      EXPECT_LE(d, c.high);
    }
  }
}

// A trap hits a unit in the field for damage of its kind (the chance is at
// least 65 in 100, so a few tries hit); in town, or with no damage in its
// row, it never does.
TEST_F(AiSkillTargets, ATrapHitsInTheFieldOnlyAndTakesLife) {
  objectRow->nDamage = 100;
  for (i32 kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    StatsSetUnitStat(monster, 6, StatsGetUnitBaseStat(monster, 7, 0), 0);
    const i32 before = StatsGetUnitStat(monster, 6, 0);
    i32 hits = 0;
    for (i32 i = 0; i < 8 && !hits; ++i) hits += AiTrapHit(m_game, object, monster, kind);
    EXPECT_EQ(hits, 1);
    EXPECT_LT(StatsGetUnitStat(monster, 6, 0), before) << "the hit took life";
  }
  EXPECT_FALSE(AiTrapHit(m_game, object, monster, 9)) << "no such kind";
  objectRow->nDamage = 0;
  for (i32 i = 0; i < 8; ++i) EXPECT_FALSE(AiTrapHit(m_game, object, monster, 1));
  Unit* inTown = New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(inTown, nullptr);
  objectRow->nDamage = 100;
  for (i32 i = 0; i < 8; ++i) EXPECT_FALSE(AiTrapHit(m_game, object, inTown, 1));
}

// The class's resurrect mode below 16, else 1; 1 without the flag.
TEST_F(AiSkillTargets, AResurrectedMonsterRisesInItsClasssMode) {
  MonStats2Record* row2 = DataTablesGetMonStats2Record(cls);
  ASSERT_NE(row2, nullptr);
  srvtest::Keep<MonStats2Record> keep2(row2);
  struct Case {
    u8 mode;
    BOOL flag;
    i32 want;
  };
  for (const Case& c : {Case{8, 1, 8}, Case{15, 1, 15}, Case{16, 1, 1}, Case{200, 1, 1}, Case{8, 0, 1}}) {
    row2->nResurrectMode = c.mode;
    EXPECT_EQ(AiGetResurrectMode(monster, c.flag), c.want) << int(c.mode) << " flag " << c.flag;
  }
  EXPECT_EQ(AiGetResurrectMode(nullptr, 1), 1);
}

// The point lies within -20..19 of the unit on each axis.
TEST_F(AiSkillTargets, ARandomNearbyPointIsWithinTwentySquares) {
  for (i32 i = 0; i < 10; ++i) {
    ASSERT_TRUE(AiPickRandomNearbyPoint(m_game, monster));
    const auto* path = static_cast<UnitPath*>(monster->hPath);
    const i32 px = PathGetTargetX(path), py = PathGetTargetY(path);
    EXPECT_GE(px, x - 20);
    EXPECT_LT(px, x + 20);
    EXPECT_GE(py, y - 20);
    EXPECT_LT(py, y + 20);
  }
}

}  // namespace
