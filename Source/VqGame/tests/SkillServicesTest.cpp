// The skill services: the area searches over a unit's room and its
// neighbours and the timed states with their stat lists (curses above all).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "PlayerClientKit.h"
#include "SkillScript.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "Tessel/KBytes.h"
#include "net/SRC/VqNet.h"

namespace {

class ServicesKit : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  // The units the search hands its callback, in order.
  std::vector<Unit*> Found(Unit* source, i32 radius, u32 filter, i32 x = 0, i32 y = 0) {
    std::vector<Unit*> out;
    SkillsForEachUnitInRadius(
        Game(), source, x, y, radius, filter,
        [](SkillsRadiusContext* c, Unit* u) {
          static_cast<std::vector<Unit*>*>(c->pArgument)->push_back(u);
          return 1;
        },
        &out, 0);
    return out;
  }
  static i32 Distance2(Unit* a, Unit* b) {
    const i32 dx = UnitGetX(a) - UnitGetX(b), dy = UnitGetY(a) - UnitGetY(b);
    return dx * dx + dy * dy;
  }
};

using SkillServices = ServicesKit;

TEST_F(SkillServices, ARadiusSearchNeedsARadiusACallbackAndARoom) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0"});
  Unit* p = U("P");
  EXPECT_TRUE(Found(p, 0, 0x2).empty());
  EXPECT_TRUE(Found(p, -3, 0x2).empty());
  SkillsForEachUnitInRadius(Game(), p, 0, 0, 30, 0x2, nullptr, nullptr, 0);  // no callback: nothing
  const std::vector<Unit*> all = Found(p, 60, 0x2);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(std::count(all.begin(), all.end(), p), 0) << "the source is skipped";
  // Only units within the radius count, measured from the point given.
  const i32 near = Distance2(p, U("A"));
  const std::vector<Unit*> close = Found(p, 1, 0x2, UnitGetX(U("A")), UnitGetY(U("A")));
  ASSERT_EQ(close.size(), 1u) << near;
  EXPECT_EQ(close[0], U("A"));
}

TEST_F(SkillServices, TheFilterWordSelectsByTypeModeAndRelation) {
  Lines({"new P player 1", "new Q player 1", "new M monster 0"});
  Unit* p = U("P");
  Unit* q = U("Q");
  Unit* m = U("M");
  const struct {
    Unit* unit;
    u32 filter;
    i32 want;
  } cases[] = {
      {q, 0x1, 1},    {q, 0x2, 0},      {m, 0x2, 1},      {m, 0x1, 0},         {m, 0x10, 0},
      {m, 0x8002, 1},  // a monster is hostile to the player
      {m, 0x10002, 0},  // and no ally
      {q, 0x10001, 0},  // two players of no party are no allies
      {m, 0x1002, 0},   // dead units only: the monster lives
      {m, 0x100002, 1},  // bits with no test here change nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(SkillsAuraFilterMatches(p, c.unit, c.filter), c.want) << std::hex << c.filter;
  m->dwMode = MONMODE_DEAD;
  EXPECT_EQ(SkillsAuraFilterMatches(p, m, 0x2), 0);
  EXPECT_EQ(SkillsAuraFilterMatches(p, m, 0x1002), 1) << "a corpse with the dead-only bit";
  EXPECT_EQ(SkillsAuraFilterMatches(p, nullptr, 0x2), 0);
}

TEST_F(SkillServices, TheNextUnitByIdWrapsToTheLowest) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0", "new C monster 0"});
  Unit* p = U("P");
  std::vector<u32> ids = {U("A")->dwUnitId, U("B")->dwUnitId, U("C")->dwUnitId};
  std::sort(ids.begin(), ids.end());
  i32 count = -1;
  // Monsters only: the counting bits add the hostile, line and town tests.
  const u32 filter = 0x2;
  Unit* next = SkillsFindNextUnitById(Game(), p, 0, 0, 60, filter, ids[1], &count);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dwUnitId, ids[2]);
  EXPECT_EQ(count, 3);
  next = SkillsFindNextUnitById(Game(), p, 0, 0, 60, filter, ids[2], &count);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dwUnitId, ids[0]) << "past the highest: the lowest";
  EXPECT_EQ(SkillsCountUnitsInRadius(Game(), p, 0, 0, 60, filter), 3);
  EXPECT_EQ(SkillsFindNextUnitById(Game(), p, 0, 0, 0, filter, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(SkillServices, TheNearestHostileUnitIsFoundAndATestMayRejectIt) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0"});
  Unit* p = U("P");
  Unit* a = U("A");
  Unit* b = U("B");
  Unit* nearer = Distance2(p, a) <= Distance2(p, b) ? a : b;
  Unit* farther = nearer == a ? b : a;
  EXPECT_EQ(SkillsFindNearestUnit(Game(), p, 60, nullptr), nearer);
  static Unit* s_reject;
  s_reject = nearer;
  EXPECT_EQ(SkillsFindNearestUnit(Game(), p, 60, [](Unit* u) { return u == s_reject ? 0 : 1; }), farther);
  EXPECT_EQ(SkillsFindNearestUnit(Game(), p, 0, nullptr), nullptr);
}

TEST_F(SkillServices, ChoosingASkillTellsTheClientAndMovesTheAura) {
  constexpr i32 kAura = 184, kBolt = 180, kIgnored = 5;
  Lines({"new P player 1", "skill P 184 2", "skill P 180 1"});
  Unit* p = U("P");
  ClientRecord* client = SUnitGetClient(p);
  ASSERT_NE(client, nullptr);
  // The skill choices sent.
  auto sent = [&]() {
    std::vector<std::vector<u8>> out;
    for (auto& m : srvtest::TakeQueuedMessages(client))
      if (m[0] == 0x23) out.push_back(m);
    return out;
  };
  sent();
  Skill* rightBefore = UnitGetRightSkill(p);
  SkillsSetActiveSkill(p, 0, kIgnored, 0xFFFFFFFFu);
  EXPECT_EQ(UnitGetRightSkill(p), rightBefore) << "skill 5 is ignored";
  EXPECT_TRUE(sent().empty());
  SkillsSetActiveSkill(p, 0, kAura, 0xFFFFFFFFu);
  const auto m = sent();
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].size(), 13u);
  EXPECT_EQ(m[0][1], UNIT_PLAYER);
  EXPECT_EQ(KLoad32(m[0].data() + 2), p->dwUnitId);
  EXPECT_EQ(m[0][6], 0) << "the right hand";
  EXPECT_EQ(KLoad16(m[0].data() + 7), kAura);
  EXPECT_EQ(KLoad32(m[0].data() + 9), 0xFFFFFFFFu) << "an own skill";
  const i32 state = DataTablesGetSkillsRecord(kAura)->nAurastate;
  EXPECT_TRUE(UnitHasState(p, state)) << "a right-hand aura starts";
  EXPECT_GT(EventGetNextFrameOfType(p, SKILLS_EVENT_PULSE), 0);
  // A skill the unit lacks changes nothing.
  SkillsSetActiveSkill(p, 0, 3, 0xFFFFFFFFu);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(p)), kAura);
  // A right skill that is no aura ends the aura: its list, state and pulses.
  SkillsSetActiveSkill(p, 0, kBolt, 0xFFFFFFFFu);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(p)), kBolt);
  EXPECT_FALSE(UnitHasState(p, state));
  EXPECT_EQ(StatsGetListWithState(p, state), nullptr);
  EXPECT_EQ(EventGetNextFrameOfType(p, SKILLS_EVENT_PULSE), 0);
  // The left hand is told with side 1.
  sent();
  SkillsSetActiveSkill(p, 1, kBolt, 0xFFFFFFFFu);
  const auto left = sent();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][6], 1);
}

// ---- timed states ----

class SkillStates : public ServicesKit {
 protected:
  // The kit's first states with the curse flag.
  std::vector<i32> Curses() {
    std::vector<i32> out;
    for (i32 s = 1; s < StatesGetNumStates(); ++s)
      if (DataTablesStateHasFlag(s, STATE_FLAG_CURSE)) out.push_back(s);
    return out;
  }
  StatList* Put(Unit* target, i32 state, i32 skill, i32 level, i32 frames, Unit* source = nullptr) {
    TimedStateParams p{source, target, skill, level, frames, -1, 0, state, nullptr};
    return SkillsSetUnitStateStats(&p);
  }
  static i32 Events12(Unit* u) {
    i32 n = 0;
    for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext) n += e->nType == SKILLS_EVENT_TIMED_STATS;
    return n;
  }
};

TEST_F(SkillStates, CurseResistanceShortensOrRefuses) {
  const std::vector<i32> curses = Curses();
  ASSERT_GE(curses.size(), 2u) << "the kit holds two curses";
  const struct {
    i32 resistance, frames;
    bool made;
    i32 length;
  } cases[] = {{0, 100, true, 100}, {50, 100, true, 50}, {99, 100, true, 1}, {100, 100, false, 0}, {150, 100, false, 0}};
  i32 n = 0;
  for (const auto& c : cases) {
    const std::string name = "T" + std::to_string(n++);
    Lines({"new " + name + " player 1"});
    Unit* t = U(name);
    StatsSetUnitStat(t, 109, c.resistance, 0);
    StatList* list = Put(t, curses[0], 7, 1, c.frames);
    EXPECT_EQ(list != nullptr, c.made) << c.resistance;
    if (!list) {
      EXPECT_FALSE(UnitHasState(t, curses[0]));
      continue;
    }
    EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + c.length) << c.resistance;
    EXPECT_TRUE(UnitHasState(t, curses[0]));
  }
}

TEST_F(SkillStates, ACurseIsExtendedReplacedOrKeptAgainstAWeakerOne) {
  const std::vector<i32> curses = Curses();
  ASSERT_GE(curses.size(), 2u);
  Lines({"new T player 1"});
  Unit* t = U("T");
  StatList* first = Put(t, curses[0], 7, 3, 100);
  ASSERT_NE(first, nullptr);
  Lines({"frames 10"});
  EXPECT_EQ(Put(t, curses[0], 7, 3, 100), first) << "the same curse at the same level";
  EXPECT_EQ(StatsListGetExpireFrame(first), Game()->nFrame + 100) << "extended";
  EXPECT_EQ(Put(t, curses[0], 7, 2, 100), nullptr) << "a weaker one is refused";
  EXPECT_TRUE(UnitHasState(t, curses[0]));
  StatList* other = Put(t, curses[1], 8, 1, 100);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(UnitHasState(t, curses[0])) << "one curse at a time";
  EXPECT_TRUE(UnitHasState(t, curses[1]));
  EXPECT_EQ(StatsGetListWithState(t, curses[0]), nullptr);
  // A stronger one of the same skill replaces it too.
  StatList* stronger = Put(t, curses[1], 8, 4, 100);
  ASSERT_NE(stronger, nullptr);
  EXPECT_EQ(StatsGetListWithState(t, curses[1]), stronger);
  // State 57 makes the target immune.
  Lines({"new U player 1"});
  UnitSetState(U("U"), 57, 1);
  EXPECT_EQ(Put(U("U"), curses[0], 7, 1, 100), nullptr);
}

TEST_F(SkillStates, WithoutADurationTheListHasNoExpiryAndNoEvent) {
  Lines({"new T player 1", "new S player 1"});
  Unit* t = U("T");
  const i32 before = Events12(t);
  // A state that is no curse: the kit's "amplify" row set aside, any other.
  i32 plain = -1;
  for (i32 s = 1; s < StatesGetNumStates() && plain < 0; ++s)
    if (!DataTablesStateHasFlag(s, STATE_FLAG_CURSE) && s != SKILLS_STATE_DELAY && !UnitHasState(t, s)) plain = s;
  ASSERT_GT(plain, 0);
  TimedStateParams p{U("S"), t, 9, 2, 0, STATS_STRENGTH, 7, plain, nullptr};
  StatList* list = SkillsSetUnitStateStats(&p);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), 0);
  EXPECT_EQ(Events12(t), before);
  EXPECT_EQ(StatsListGetStat(list, STATS_STRENGTH, 0), 7);
  EXPECT_EQ(StatsListGetOwnerId(list), U("S")->dwUnitId);
  // Bad requests.
  TimedStateParams bad{nullptr, t, 9, 2, 0, -1, 0, StatesGetNumStates(), nullptr};
  EXPECT_EQ(SkillsSetUnitStateStats(&bad), nullptr);
  bad.nState = plain;
  bad.pTarget = nullptr;
  EXPECT_EQ(SkillsSetUnitStateStats(&bad), nullptr);
}

}  // namespace
