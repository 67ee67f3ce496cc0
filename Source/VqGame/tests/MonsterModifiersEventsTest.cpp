// A monster's modifier events: the dispatcher's kinds, the charged bolts that
// fire at most once in ten frames, the timed life that ends a monster, the
// events armed when a mode starts, and the critical strike.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace srvtest {
namespace {

constexpr i32 kModifierEvent = 7;

class MonsterModifiersEvents : public MonsterKit {
 protected:
  Unit* WithList(std::vector<u8> mods, bool unique, i32 dx = 0) {
    Unit* m = Spawn("husk", dx, 0);
    if (!m) return nullptr;
    u8* l = MonsterGetUniqueModifiers(m);
    std::fill(l, l + MONSTER_MODIFIER_SLOTS, 0);
    std::copy(mods.begin(), mods.end(), l);
    MonsterSetTypeFlags(m, MONSTER_TYPE_UNIQUE, unique);
    return m;
  }
  void Mode(Unit* m, u32 mode) {
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, mode, m, nullptr, 0, 0);
    MonsterModeSet(Game(), &r);
  }
};

TEST_F(MonsterModifiersEvents, ChargedBoltsFireOnceInTenFrames) {
  Unit* m = WithList({17}, true);
  ASSERT_NE(m, nullptr);
  struct Step {
    i32 frame;
    bool fires;
  } steps[] = {{100, true}, {101, false}, {109, false}, {110, true}, {125, true}, {126, false}};
  for (const Step& s : steps) {
    Game()->nFrame = s.frame;
    MonsterHitEvent hit{nullptr, nullptr};
    MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_HIT_RESOLVED, &hit);
    EXPECT_EQ(MonsterTestTypeFlag(m, MONSTER_TYPE_CHARGED_BOLT_FIRED), s.fires ? 1 : 0) << "frame " << s.frame;
  }
  // Without the unique flag (a minion's copy) nothing fires.
  Unit* minion = WithList({17}, false, 3);
  ASSERT_NE(minion, nullptr);
  Game()->nFrame = 500;
  MonsterModifierEvent(Game(), minion, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_EQ(MonsterTestTypeFlag(minion, MONSTER_TYPE_CHARGED_BOLT_FIRED), 0);
}

TEST_F(MonsterModifiersEvents, ModesArmThePeriodicEventOfTheirModifiers) {
  struct Case {
    const char* what;
    std::vector<u8> mods;
    bool unique;
    u32 mode;
    i32 after;  // frames until the event, -1 none
  } cases[] = {
      {"17 when hit", {17}, true, 3, 2},
      {"17 of a minion", {17}, false, 3, -1},
      {"20 when hit", {20}, false, 3, 2},
      {"20 walking", {20}, false, 2, -1},
      {"no modifiers", {}, true, 3, -1},
  };
  i32 dx = 0;
  for (const Case& c : cases) {
    Unit* m = WithList(c.mods, c.unique, dx);
    dx += 3;
    ASSERT_NE(m, nullptr) << c.what;
    EventRemoveUnitEventsOfType(Game(), m, kModifierEvent, 0);
    Mode(m, c.mode);
    const i32 next = EventGetNextFrameOfType(m, kModifierEvent);
    if (c.after < 0) EXPECT_EQ(next, 0) << c.what;
    else EXPECT_EQ(next, Game()->nFrame + c.after) << c.what;
  }
}

TEST_F(MonsterModifiersEvents, ATimedLifeEndsWhenItFallsDueButWaitsOutAHold) {
  Unit* m = WithList({21}, false);
  ASSERT_NE(m, nullptr);
  UnitSetState(m, 54, 1);
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_NE(m->dwMode, 0u);
  EXPECT_EQ(EventGetNextFrameOfType(m, kModifierEvent), Game()->nFrame + 3);
  UnitSetState(m, 54, 0);
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_EQ(m->dwMode, 0u) << "it dies";
}

TEST_F(MonsterModifiersEvents, UnknownNumbersInTheListDoNothing) {
  Unit* m = WithList({200, 43, 60}, true);
  ASSERT_NE(m, nullptr);
  for (i32 kind = 0; kind < 6; ++kind) MonsterModifierEvent(Game(), m, kind, nullptr);
  EXPECT_NE(m->dwMode, 0u);
}

TEST_F(MonsterModifiersEvents, ACriticalStrikeDoublesEveryDamageKind) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  Keep<u8> keep(&row->nCrit);
  for (u8 crit : {u8{0}, u8{100}}) {
    row->nCrit = crit;
    DamageRecord r{};
    r.nDam = 10, r.nFire = 3, r.nLigt = 4, r.nMagc = 5, r.nCold = 6, r.nPois = 7, r.nMana = 9;
    MonsterRollCritical(m, &r, nullptr);
    const i32 k = crit ? 2 : 1;
    EXPECT_EQ(std::vector<i32>({r.nDam, r.nFire, r.nLigt, r.nMagc, r.nCold, r.nPois, r.nMana}),
              std::vector<i32>({10 * k, 3 * k, 4 * k, 5 * k, 6 * k, 7 * k, 9}))
        << int(crit);
  }
}

}  // namespace
}  // namespace srvtest
