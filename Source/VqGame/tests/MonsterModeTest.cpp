// Monster modes: the row a class takes for a mode, the neutral start's think,
// the walk's path retry and refusal, and a melee attack that lands on its
// attack frame and returns to neutral.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"
#include "TableKeep.h"

namespace {

class MonsterModes : public srvtest::DamageKit {
 protected:
  // Every AI row thinks without a search through a function that counts.
  void SetUp() override {
    DamageKit::SetUp();
    s_self = this;
    for (i32 n = 0; n < AI_TABLE_ROWS; ++n) {
      m_rows[n] = *MonsterAITableRow(n);
      *MonsterAITableRow(n) = {0, nullptr, &MonsterModes::Seen, nullptr};
    }
  }
  void TearDown() override {
    for (i32 n = 0; n < AI_TABLE_ROWS; ++n) *MonsterAITableRow(n) = m_rows[n];
    s_self = nullptr;
    DamageKit::TearDown();
  }
  static void Seen(KGAMEDATA*, Unit*, MonsterAiThinkContext*) {
    if (s_self) ++s_self->m_thinks;
  }
  static inline MonsterModes* s_self = nullptr;
  MonsterAiRow m_rows[AI_TABLE_ROWS];
  // A kit class with the walk, get-hit and A1 animations and an A1 attack frame.
  static i32 MeleeClass() {
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (!row || !(row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) || row->nAlign != 0 || row->nSplGetModeChart) continue;
      if (row->awMissiles[MONSTATS_MISS_A1] != 0xFFFF && row->awMissiles[MONSTATS_MISS_A1] < sgtDataTables.nNumMissiles)
        continue;
      if (DataTablesMonsterHasMode(c, 2) && DataTablesMonsterHasMode(c, 3) && DataTablesMonsterHasMode(c, 4)) return c;
    }
    return -1;
  }
  i32 Request(Unit* m, u32 mode, Unit* target, i32 x = 0, i32 y = 0, u8 kind = 0) {
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, mode, m, target, x, y);
    if (kind) r.nPathKind = kind;
    return MonsterModeSet(Game(), &r);
  }
  // The archer's A1 has 10 frames with the attack at frame 3; without its
  // arrow (restored when the test ends) it strikes in melee. -1 without it.
  i32 ArcherInMelee() {
    constexpr i32 cls = 620;
    MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
    if (!row) return -1;
    m_missile.emplace(&row->awMissiles[MONSTATS_MISS_A1]);
    row->awMissiles[MONSTATS_MISS_A1] = 0xFFFF;
    return cls;
  }
  i32 m_thinks = 0;
  std::optional<srvtest::Keep<u16>> m_missile;
};

TEST_F(MonsterModes, TheClassesOfTheSpecialChartTakeTheirRows) {
  Unit* m = Monster("M", MeleeClass());
  ASSERT_NE(m, nullptr);
  auto* d = static_cast<MonsterData*>(m->uTypeData);
  const u32 ownClass = m->dwClassId;
  const MonStatsRecord* ownRow = d->pMonStatsTxt;
  auto standard = [&](u32 mode) { return MonsterModeTableLookup(m, mode); };
  std::vector<const MonsterModeRow*> std16;
  for (u32 mode = 0; mode < 16; ++mode) std16.push_back(standard(mode));
  EXPECT_EQ(MonsterModeTableLookup(m, 16), nullptr);
  EXPECT_EQ(MonsterModeTableLookup(Player("P"), 1), nullptr);
  // class, mode, the standard mode whose row it takes (-1: a special row).
  struct Case {
    u32 cls, mode;
    i32 sameAs;
  } cases[] = {{243, 11, -1}, {243, 10, -1}, {333, 11, -1}, {705, 10, -1}, {403, 4, -1}, {403, 5, -1},
               {403, 8, -1},  {403, 9, -1},  {417, 11, -1}, {418, 11, -1}, {543, 10, 7},  {570, 10, 7},
               {709, 10, 7},  {243, 4, 4},   {403, 1, 1},   {417, 10, 10}, {100, 11, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + " mode " + std::to_string(c.mode));
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(c.cls));
    if (!row) continue;
    srvtest::Keep<u8> chart(&row->nSplGetModeChart);
    m->dwClassId = c.cls;
    d->pMonStatsTxt = row;
    row->nSplGetModeChart = 0;
    EXPECT_EQ(MonsterModeTableLookup(m, c.mode), std16[c.mode]);
    row->nSplGetModeChart = 1;
    const MonsterModeRow* got = MonsterModeTableLookup(m, c.mode);
    ASSERT_NE(got, nullptr);
    if (c.sameAs >= 0) EXPECT_EQ(got, std16[static_cast<u32>(c.sameAs)]);
    else {
      EXPECT_NE(got, std16[c.mode]);
      EXPECT_EQ(got->bAnimated, 1u);
    }
  }
  m->dwClassId = ownClass;
  d->pMonStatsTxt = ownRow;
}

TEST_F(MonsterModes, GoingNeutralSchedulesOneThink) {
  const i32 cls = MeleeClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u8> aidel(&row->nAiDel[0]);
  struct Case {
    const char* what;
    u8 aidel;
    bool slow;
    i32 after;
  } cases[] = {{"aidel 0 thinks after 15 frames", 0, false, 15},
               {"aidel 7 after 7", 7, false, 7},
               {"state 21 after 45", 7, true, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    row->nAiDel[0] = c.aidel;
    Unit* m = Monster(std::string("M") + c.what[6], cls);
    ASSERT_NE(m, nullptr);
    if (c.slow) UnitSetState(m, 21, 1);
    EventRemoveUnitEventsOfType(Game(), m, 2, 0);
    const i32 now = Game()->nFrame;
    EXPECT_EQ(Request(m, 1, nullptr), 1);
    EXPECT_EQ(EventGetNextFrameOfType(m, 2), now + c.after);
    // A second neutral request while the think is due adds none.
    EXPECT_EQ(Request(m, 1, nullptr), 1);
    // The state only sets the delay: in it the think itself would idle.
    if (c.slow) UnitSetState(m, 21, 0);
    m_thinks = 0;
    m_session->World().Frames(static_cast<u32>(c.after) + 1);
    EXPECT_EQ(m_thinks, 1);
  }
}

TEST_F(MonsterModes, AWalkWithoutStepsRetriesOrGoesNeutral) {
  Unit* m = Monster("M", MeleeClass());
  ASSERT_NE(m, nullptr);
  auto* path = static_cast<UnitPath*>(m->hPath);
  const i32 x = UnitGetX(m), y = UnitGetY(m);
  const u32 retried = Game()->adwPathSearches[PATH_TYPE_WALL_FOLLOW], none = Game()->adwPathSearches[0];
  const u32 total = Game()->dwPathSearchTotal;
  // Toward its own square: no steps. Type 2 retries with type 15.
  Request(m, 2, nullptr, x, y, PATH_TYPE_TOWARD);
  EXPECT_EQ(PathGetType(path), PATH_TYPE_WALL_FOLLOW);
  EXPECT_EQ(PathGetStepCount(path), 0);
  EXPECT_EQ(Game()->adwPathSearches[PATH_TYPE_WALL_FOLLOW], retried + 1);
  EXPECT_EQ(Game()->dwPathSearchTotal, total + 1);
  // A type without the retry (A*) keeps no path: the walk is refused and the
  // monster goes neutral. (Type 4 draws its straight line even to its own
  // square here, so it always has steps.)
  EXPECT_EQ(Request(m, 2, nullptr, x, y, PATH_TYPE_ASTAR), 0);
  EXPECT_EQ(m->dwMode, 1u);
  EXPECT_GT(EventGetNextFrameOfType(m, 2), 0);
  // That search kept no path type: counted under 0, not in the total.
  EXPECT_EQ(Game()->adwPathSearches[0], none + 1);
  EXPECT_EQ(Game()->dwPathSearchTotal, total + 1);
}

TEST_F(MonsterModes, AModeAbove15FromDataLeavesTheMonsterNeutral) {
  const i32 cls = MeleeClass();
  Unit* p = Player("P");
  Unit* m = Monster("M", cls);
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  MonsterModeRequest r;
  ASSERT_EQ(MonsterModeFillDataRequest(&r, 4, m, p, 0, 0), 1);
  EXPECT_EQ(r.dwMode, 4u);
  ASSERT_EQ(MonsterModeSet(Game(), &r), 1);
  EXPECT_EQ(m->dwMode, 4u);
  for (u32 mode : {16u, 255u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(MonsterModeFillDataRequest(&r, mode, m, p, 0, 0), 0);
    EXPECT_EQ(r.dwMode, 1u);
    MonsterModeSet(Game(), &r);
    EXPECT_EQ(m->dwMode, 1u);
  }
  // A spawn mode above 15 starts the monster neutral.
  Unit* made = SUnitCreate(Game(), UNIT_MONSTER, cls, UnitGetX(p) - 1, UnitGetY(p), UnitGetRoom(p),
                           SUNIT_CREATE_PLACE, 20, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->dwMode, 1u);
}

// A class whose graphics row is missing comes out bare, without its base
// statistics: every request, attacks too, is answered and none halts.
TEST_F(MonsterModes, AMonsterWithoutItsGraphicsRowTakesEveryRequest) {
  i32 bare = -1;
  for (i32 c = 0; c < sgtDataTables.nNumMonStats && bare < 0; ++c) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && !DataTablesGetMonStats2Record(c)) bare = c;
  }
  ASSERT_GE(bare, 0) << "the kit has an enabled class without a graphics row";
  Unit* p = Player("P");
  Unit* m = Monster("M", bare);
  ASSERT_NE(m, nullptr);
  for (u32 mode = 0; mode < 16; ++mode) {
    SCOPED_TRACE(mode);
    Request(m, mode, p);
    EXPECT_LT(m->dwMode, 16u);
  }
}

TEST_F(MonsterModes, Family78PlaysItsDyingAnimationOutOthersLieDeadAtOnce) {
  constexpr i32 cls = 690;  // the husk: its dying animation has 20 frames
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u16> family(&row->wBaseId);
  struct Case {
    u16 family;
    bool playsOut;
  } cases[] = {{78, true}, {79, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    row->wBaseId = c.family;
    Unit* m = Monster("M" + std::to_string(c.family), cls);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(Request(m, 0, nullptr, UnitGetX(m), UnitGetY(m)), 1);
    ASSERT_EQ(m->dwMode, 0u);
    // Family 78's animation runs its frames out first.
    const i32 animation = m->nAnimRate > 0 ? m->nFrameCount / m->nAnimRate : 0;
    if (c.playsOut) {
      ASSERT_GT(animation, 1);
    }
    i32 frames = 0;
    while (m->dwMode == 0 && frames < 10000) {
      MonsterEventDispatch(Game(), m, 0, 0, 0);
      ++frames;
    }
    EXPECT_EQ(m->dwMode, 12u);
    if (c.playsOut) EXPECT_GE(frames, animation - 1);
    else EXPECT_EQ(frames, 1);
  }
}

TEST_F(MonsterModes, AnOwnedMonsterTakesItsOwnersSkillDamage) {
  const i32 cls = MeleeClass();
  MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  srvtest::Keep<u16> skillDamage(&row->wSkillDamage);
  Unit* p = Player("P");
  Unit* m = Monster("M", cls);
  constexpr i32 kLevel = 5;
  i32 skill = -1;
  for (i32 s = 1; s < sgtDataTables.nNumSkills && skill < 0; ++s)
    if (SkillsGetMinDamage(p, s, kLevel, 0) >> 8 > 0) skill = s;
  ASSERT_GT(skill, 0);
  SkillsSetLevel(p, skill, kLevel, 0, 0, 0);
  auto attack = [&] {
    MonsterSetAttackStats(m, 4);
    return std::vector<i32>{Stat(m, 21), Stat(m, 22), Stat(m, 19)};
  };
  const std::vector<i32> plain = attack();
  row->wSkillDamage = static_cast<u16>(skill);
  EXPECT_EQ(attack(), plain) << "no owner, no bonus";
  UnitSetOwner(m, p);
  const std::vector<i32> owned = attack();
  EXPECT_EQ(owned[0], plain[0] + (SkillsGetMinDamage(p, skill, kLevel, 0) >> 8));
  EXPECT_EQ(owned[1], plain[1] + (SkillsGetMaxDamage(p, skill, kLevel, 0) >> 8));
  EXPECT_EQ(owned[2], plain[2] + SkillsGetToHit(p, skill, kLevel));
}

TEST_F(MonsterModes, AMeleeAttackLandsOnItsFrameAndEndsNeutral) {
  const i32 cls = ArcherInMelee();
  ASSERT_GE(cls, 0);
  Unit* p = Player("P");
  Unit* m = Monster("M", cls);
  ASSERT_TRUE(m_session->World().MoveTo(m, UnitGetX(p) + 1, UnitGetY(p)));
  Set(p, STATS_HITPOINTS, 100000 << 8);
  Set(p, STATS_MAXHP, 100000 << 8);
  const i32 before = Stat(p, STATS_HITPOINTS);
  MonsterSetAttackStats(m, 4);
  const i32 lo = StatsGetUnitStat(m, 21, 0), hi = StatsGetUnitStat(m, 22, 0);
  ASSERT_EQ(Request(m, 4, p), 1);
  EXPECT_EQ(m->dwMode, 4u);
  std::vector<u32> modes{m->dwMode};
  for (int f = 0; f < 40; ++f) {
    m_session->World().Frames(1);
    if (m->dwMode != modes.back()) modes.push_back(m->dwMode);
  }
  EXPECT_EQ(modes, (std::vector<u32>{4, 1}));
  const i32 lost = (before - Stat(p, STATS_HITPOINTS)) >> 8;
  EXPECT_TRUE(lost == 0 || (lost >= lo && lost <= hi)) << lost << " of " << lo << ".." << hi;
}

// The target leaves the game while the attack runs: the attack frame finds no
// target and strikes nothing.
TEST_F(MonsterModes, AnAttackWhoseTargetIsRemovedStrikesNothing) {
  const i32 cls = ArcherInMelee();
  ASSERT_GE(cls, 0);
  Unit* m = Monster("M", cls);
  Unit* t = Monster("T", cls);
  ASSERT_TRUE(m_session->World().MoveTo(t, UnitGetX(m) + 1, UnitGetY(m)));
  ASSERT_EQ(Request(m, 4, t), 1);
  SUnitRemove(Game(), t);
  for (int f = 0; f < 40 && m->dwMode == 4; ++f) m_session->World().Frames(1);
  EXPECT_EQ(m->dwMode, 1u);
}

}  // namespace
