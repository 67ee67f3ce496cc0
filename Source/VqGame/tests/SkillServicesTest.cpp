// The skill services: the area searches over a unit's room and its
// neighbours and the timed states with their stat lists (curses above all).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "PlayerClientKit.h"
#include "SkillScript.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "Tessel/KBytes.h"
#include "net/SRC/VqNet.h"

namespace {

// Runs the skill services directly on units made by short script lines and compares states, stat
// lists, events, messages and stats with values worked out by hand. Lines creates and changes
// named units, U looks them up by name, and the test then calls the service and reads the unit
// back. This kit adds a radius search that collects its hits, and the fixtures for timed states,
// pets and learning build on it. Some tests rewrite rows of the shared data tables, which have to
// be put back before the next test reads them.
class ServicesKit : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  // The units the search hands its callback, in order.
  std::vector<Unit*> Found(Unit* source, i32 radius, u32 filter, i32 x = 0, i32 y = 0) {
    std::vector<Unit*> out;
    // The callback captures nothing, so the output vector travels through the context's pArgument.
    SkillsForEachUnitInRadius(
        Game(), source, x, y, radius, filter,
        [](SkillsRadiusContext* c, Unit* u) {
          static_cast<std::vector<Unit*>*>(c->pArgument)->push_back(u);
          return 1;
        },
        &out, 0);
    return out;
  }
  // The squared distance orders units just as the distance does and stays in whole numbers.
  static i32 Distance2(Unit* a, Unit* b) {
    const i32 dx = UnitGetX(a) - UnitGetX(b), dy = UnitGetY(a) - UnitGetY(b);
    return dx * dx + dy * dy;
  }
};

using SkillServices = ServicesKit;

TEST_F(SkillServices, ARadiusSearchNeedsARadiusACallbackAndARoom) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0"});
  Unit* p = U("P");
  // A zero and a negative radius both find nothing, even with monsters close by.
  EXPECT_TRUE(Found(p, 0, 0x2).empty());
  EXPECT_TRUE(Found(p, -3, 0x2).empty());
  SkillsForEachUnitInRadius(Game(), p, 0, 0, 30, 0x2, nullptr, nullptr, 0);  // no callback: nothing
  const std::vector<Unit*> all = Found(p, 60, 0x2);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(std::count(all.begin(), all.end(), p), 0) << "the source is skipped";
  // Only units within the radius count, measured from the point given.
  const i32 near = Distance2(p, U("A"));
  // The search is centred on A, so A is at distance 0 and radius 1 takes it, while B has to stand
  // farther off.
  const std::vector<Unit*> close = Found(p, 1, 0x2, UnitGetX(U("A")), UnitGetY(U("A")));
  ASSERT_EQ(close.size(), 1u) << near;
  EXPECT_EQ(close[0], U("A"));
}

TEST_F(SkillServices, TheFilterWordSelectsByTypeModeAndRelation) {
  Lines({"new P player 1", "new Q player 1", "new M monster 0"});
  Unit* p = U("P");
  Unit* q = U("Q");
  Unit* m = U("M");
  // The low bits choose the unit type, 0x1 for players and 0x2 for monsters, and the higher bits
  // add conditions to it. 0x8002 asks for a hostile monster, 0x10002 for an allied one and 0x1002
  // for a dead one.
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
  // Writing the mode makes a corpse for the filter without running a death. The same monster then
  // drops out of 0x2 and enters 0x1002.
  m->dwMode = MONMODE_DEAD;
  EXPECT_EQ(SkillsAuraFilterMatches(p, m, 0x2), 0);
  EXPECT_EQ(SkillsAuraFilterMatches(p, m, 0x1002), 1) << "a corpse with the dead-only bit";
  EXPECT_EQ(SkillsAuraFilterMatches(p, nullptr, 0x2), 0);
}

TEST_F(SkillServices, TheNextUnitByIdWrapsToTheLowest) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0", "new C monster 0"});
  Unit* p = U("P");
  std::vector<u32> ids = {U("A")->dwUnitId, U("B")->dwUnitId, U("C")->dwUnitId};
  // Sorted, because the test relies on the order of the ids and not on the order of creation.
  std::sort(ids.begin(), ids.end());
  i32 count = -1;
  // Monsters only: the counting bits add the hostile, line and town tests.
  const u32 filter = 0x2;
  // Starting from the middle id gives the next higher one. The count covers all the matches in the
  // radius, so it is 3 whichever unit is returned.
  Unit* next = SkillsFindNextUnitById(Game(), p, 0, 0, 60, filter, ids[1], &count);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dwUnitId, ids[2]);
  EXPECT_EQ(count, 3);
  next = SkillsFindNextUnitById(Game(), p, 0, 0, 60, filter, ids[2], &count);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dwUnitId, ids[0]) << "past the highest: the lowest";
  EXPECT_EQ(SkillsCountUnitsInRadius(Game(), p, 0, 0, 60, filter), 3);
  // A radius of 0 still writes the count, which takes it from 3 back to 0.
  EXPECT_EQ(SkillsFindNextUnitById(Game(), p, 0, 0, 0, filter, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(SkillServices, TheNearestHostileUnitIsFoundAndATestMayRejectIt) {
  Lines({"new P player 1", "new A monster 0", "new B monster 0"});
  Unit* p = U("P");
  Unit* a = U("A");
  Unit* b = U("B");
  // On equal distances the test expects A, the unit created first.
  Unit* nearer = Distance2(p, a) <= Distance2(p, b) ? a : b;
  Unit* farther = nearer == a ? b : a;
  EXPECT_EQ(SkillsFindNearestUnit(Game(), p, 60, nullptr), nearer);
  // Static, so that the lambda can name it without a capture.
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
    // The whole queue is taken and just the 0x23 messages are kept, so other traffic from a skill
    // change does not disturb the counts.
    std::vector<std::vector<u8>> out;
    for (auto& m : srvtest::TakeQueuedMessages(client))
      if (m[0] == 0x23) out.push_back(m);
    return out;
  };
  // Drops the choices that the setup lines queued.
  sent();
  Skill* rightBefore = UnitGetRightSkill(p);
  SkillsSetActiveSkill(p, 0, kIgnored, 0xFFFFFFFFu);
  EXPECT_EQ(UnitGetRightSkill(p), rightBefore) << "skill 5 is ignored";
  EXPECT_TRUE(sent().empty());
  SkillsSetActiveSkill(p, 0, kAura, 0xFFFFFFFFu);
  const auto m = sent();
  ASSERT_EQ(m.size(), 1u);
  // The 13 bytes are the id, the unit type, the unit id in bytes 2 to 5, the hand in byte 6, the
  // skill in bytes 7 and 8, and the owner in bytes 9 to 12.
  ASSERT_EQ(m[0].size(), 13u);
  EXPECT_EQ(m[0][1], UNIT_PLAYER);
  EXPECT_EQ(KLoad32(m[0].data() + 2), p->dwUnitId);
  EXPECT_EQ(m[0][6], 0) << "the right hand";
  EXPECT_EQ(KLoad16(m[0].data() + 7), kAura);
  EXPECT_EQ(KLoad32(m[0].data() + 9), 0xFFFFFFFFu) << "an own skill";
  // The state comes from the skill's own row, so the checks follow the kit's table.
  const i32 state = DataTablesGetSkillsRecord(kAura)->nAurastate;
  EXPECT_TRUE(UnitHasState(p, state)) << "a right-hand aura starts";
  // A frame above 0 means that a pulse is waiting. Once the aura has ended the same call gives 0.
  EXPECT_GT(EventGetNextFrameOfType(p, SKILLS_EVENT_PULSE), 0);
  // A skill the unit lacks changes nothing.
  SkillsSetActiveSkill(p, 0, 3, 0xFFFFFFFFu);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(p)), kAura);
  // A right skill that is no aura ends the aura: its list, state and pulses.
  SkillsSetActiveSkill(p, 0, kBolt, 0xFFFFFFFFu);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(p)), kBolt);
  EXPECT_FALSE(UnitHasState(p, state));
  // The list has to go along with the state, or its stats would stay on the unit after the aura.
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
    // State 0 is passed over, so a curse found here is always above 0.
    for (i32 s = 1; s < StatesGetNumStates(); ++s)
      if (DataTablesStateHasFlag(s, STATE_FLAG_CURSE)) out.push_back(s);
    return out;
  }
  // Lays a state that carries no stat (-1) with value 0 and returns its list, or null when the
  // service refuses. Tests compare the returned pointer to tell an extended list from a new one.
  StatList* Put(Unit* target, i32 state, i32 skill, i32 level, i32 frames, Unit* source = nullptr) {
    TimedStateParams p{source, target, skill, level, frames, -1, 0, state, nullptr};
    return SkillsSetUnitStateStats(&p);
  }
  static i32 Events12(Unit* u) {
    i32 n = 0;
    // Walks the unit's own chain of timed events and counts those that end a timed stat list.
    for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext) n += e->nType == SKILLS_EVENT_TIMED_STATS;
    return n;
  }
};

TEST_F(SkillStates, CurseResistanceShortensOrRefuses) {
  const std::vector<i32> curses = Curses();
  ASSERT_GE(curses.size(), 2u) << "the kit holds two curses";
  // The length is the frames times (100 - resistance) / 100. Resistance 50 leaves 50 of 100 frames
  // and 99 leaves a single frame, while from 100 upward nothing would be left and the curse is
  // refused.
  const struct {
    i32 resistance, frames;
    bool made;
    i32 length;
  } cases[] = {{0, 100, true, 100}, {50, 100, true, 50}, {99, 100, true, 1}, {100, 100, false, 0}, {150, 100, false, 0}};
  i32 n = 0;
  for (const auto& c : cases) {
    // Each row gets a player of its own, since a curse left from the row before would change the
    // outcome.
    const std::string name = "T" + std::to_string(n++);
    Lines({"new " + name + " player 1"});
    Unit* t = U(name);
    // Stat 109 is the curse resistance the service reads.
    StatsSetUnitStat(t, 109, c.resistance, 0);
    StatList* list = Put(t, curses[0], 7, 1, c.frames);
    EXPECT_EQ(list != nullptr, c.made) << c.resistance;
    if (!list) {
      EXPECT_FALSE(UnitHasState(t, curses[0]));
      // A refused curse leaves no list whose expiry could be checked.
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
  // Ten frames go by, so the first curse has 90 left and an extension to 100 shows.
  Lines({"frames 10"});
  EXPECT_EQ(Put(t, curses[0], 7, 3, 100), first) << "the same curse at the same level";
  EXPECT_EQ(StatsListGetExpireFrame(first), Game()->nFrame + 100) << "extended";
  // Level 2 against the level 3 in place: the call gives null and the older curse stays.
  EXPECT_EQ(Put(t, curses[0], 7, 2, 100), nullptr) << "a weaker one is refused";
  EXPECT_TRUE(UnitHasState(t, curses[0]));
  // A different curse takes over although its level 1 is below the 3 of the one in place.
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
  // The immunity is tested on a fresh player, so no earlier curse can be the reason for the
  // refusal.
  UnitSetState(U("U"), 57, 1);
  EXPECT_EQ(Put(U("U"), curses[0], 7, 1, 100), nullptr);
}

TEST_F(SkillStates, WithoutADurationTheListHasNoExpiryAndNoEvent) {
  Lines({"new T player 1", "new S player 1"});
  Unit* t = U("T");
  const i32 before = Events12(t);
  // A state that is no curse: the kit's "amplify" row set aside, any other.
  i32 plain = -1;
  // Takes the first state that is no curse, is not the delay state and is not already on the
  // target. If there is none, plain stays -1 and the assertion stops the test.
  for (i32 s = 1; s < StatesGetNumStates() && plain < 0; ++s)
    if (!DataTablesStateHasFlag(s, STATE_FLAG_CURSE) && s != SKILLS_STATE_DELAY && !UnitHasState(t, s)) plain = s;
  ASSERT_GT(plain, 0);
  // A duration of 0 frames with a real stat, strength +7, and a separate source, so the list's
  // owner can be told from its target.
  TimedStateParams p{U("S"), t, 9, 2, 0, STATS_STRENGTH, 7, plain, nullptr};
  StatList* list = SkillsSetUnitStateStats(&p);
  ASSERT_NE(list, nullptr);
  // An expiry frame of 0 stands for no expiry, which is why no event is counted below.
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

class SkillPets : public ServicesKit {
 protected:
  // The skeleton pet type lists the wolf summon beside its own for these
  // tests, and the skeleton's "petmax" (Param1 + (level - 1) x Param2, + 1)
  // reads Param1 4 and Param2 1; both are put back after.
  void SetUp() override {
    ServicesKit::SetUp();
    ASSERT_GT(sgtDataTables.nNumPetType, kSkeletons);
    PetTypeRecord& pets = sgtDataTables.ptPetType[kSkeletons];
    // The whole record is kept before the wolf is added, so one assignment in TearDown restores
    // both the list and its count.
    m_kept = pets;
    // With exactly one skill listed for each type, index 0 is sure to be that type's own summon.
    ASSERT_EQ(pets.nNumPetSkills, 1);
    ASSERT_EQ(sgtDataTables.ptPetType[kSingle].nNumPetSkills, 1);
    m_skeleton = pets.awPetSkills[0];
    m_wolf = sgtDataTables.ptPetType[kSingle].awPetSkills[0];
    // Writes to the first free place and then raises the count from 1 to 2.
    pets.awPetSkills[pets.nNumPetSkills++] = static_cast<u16>(m_wolf);
    SkillsRecord* row = const_cast<SkillsRecord*>(DataTablesGetSkillsRecord(m_skeleton));
    ASSERT_NE(row, nullptr);
    // Kept before the two parameters are overwritten, since the row is shared with later tests.
    m_params = {row->nParam1, row->nParam2};
    row->nParam1 = 4;
    row->nParam2 = 1;
  }
  void TearDown() override {
    // The test framework runs TearDown even after a failed assertion in SetUp. A value of -1 means
    // that SetUp stopped before it changed a table, so there is nothing to put back.
    if (m_skeleton >= 0) {
      sgtDataTables.ptPetType[kSkeletons] = m_kept;
      auto* row = const_cast<SkillsRecord*>(DataTablesGetSkillsRecord(m_skeleton));
      row->nParam1 = m_params.first;
      row->nParam2 = m_params.second;
    }
    ServicesKit::TearDown();
  }
  static void Hold(Unit* p, i32 skill, i32 level) {
    // Adds the skill if it is missing and then sets its level. Level 0 therefore leaves a skill
    // that is held but worth nothing, which is a different case from not holding it.
    if (!SkillsGetUnitSkill(p, skill)) SkillsAddSkill(p, skill);
    SkillsSetLevel(p, skill, level, 0, 0, 0);
  }
  static constexpr i32 kSingle = 1, kSkeletons = 2;
  PetTypeRecord m_kept{};
  std::pair<i32, i32> m_params;
  i32 m_skeleton = -1, m_wolf = -1;
};

TEST_F(SkillPets, TheMostPetsComeFromTheLargestListedSkillAndNoneFromLevelZero) {
  struct Case {
    const char* name;
    i32 skeleton, wolf;  // levels held, -1 not at all
    i32 most;
  };
  // With Param1 4 and Param2 1 the skeleton gives 4 + 0 + 1 = 5 at level 1 and 4 + 3 + 1 = 8 at
  // level 4. At level 0 the bare formula would give 4 - 1 + 1 = 4 and beat the wolf's 3, so the
  // row that expects 3 shows that level 0 is left out.
  const Case cases[] = {
      {"neither held", -1, -1, 0},
      {"the skeleton's formula at level 1", 1, -1, 5},
      {"its formula at level 4", 4, -1, 8},
      {"the wolf's plain 3", -1, 2, 3},
      {"the larger of the two", 1, 1, 5},
      {"a skill at level 0 gives 0", 0, 1, 3},
      {"both at level 0", 0, 0, 0},
  };
  i32 n = 0;
  for (const Case& c : cases) {
    // A new player for each row, because Hold never takes a skill away again.
    const std::string name = "P" + std::to_string(n++);
    Lines({"new " + name + " player 1"});
    Unit* p = U(name);
    if (c.skeleton >= 0) Hold(p, m_skeleton, c.skeleton);
    if (c.wolf >= 0) Hold(p, m_wolf, c.wolf);
    // The limit starts at 99, a value no row expects, so the refresh has to write it even when the
    // answer is 0.
    PlayerPetsSetMax(Game(), p, kSkeletons, 99);
    SkillsRefreshPetMax(Game(), p, m_skeleton);
    EXPECT_EQ(PlayerPetsGetMax(p, kSkeletons), c.most) << c.name;
  }
}

TEST_F(SkillPets, OnlyAPlayersPetTypeChangesAndALimitOfNoneEndsThePet) {
  Lines({"new P player 1", "new Q player 1", "new M monster 0", "new N monster 0"});
  Unit* p = U("P");
  // The wolf's own type is the single pet, whose most stays 1.
  Hold(p, m_wolf, 3);
  PlayerPetsSetMax(Game(), p, kSingle, 1);
  SkillsRefreshPetMax(Game(), p, m_wolf);
  EXPECT_EQ(PlayerPetsGetMax(p, kSingle), 1) << "the single pet type takes only 1";
  // A skill without a pet type, and a monster, change nothing.
  PlayerPetsSetMax(Game(), p, kSkeletons, 7);
  // The limit of 7 is one that neither skill would give here, so a refresh by mistake would show.
  SkillsRefreshPetMax(Game(), p, 0);
  EXPECT_EQ(PlayerPetsGetMax(p, kSkeletons), 7);
  // These two calls only have to return: a monster holds no pet limit and null is no unit.
  SkillsRefreshPetMax(Game(), U("M"), m_skeleton);
  SkillsRefreshPetMax(Game(), nullptr, m_skeleton);
  // With no skill of the type held the pet goes.
  Unit* q = U("Q");
  Unit* n = U("N");
  // The id is kept because the refresh may remove the unit, after which the pointer must not be
  // used.
  const u32 id = n->dwUnitId;
  PlayerPetsAddPet(Game(), q, n, kSkeletons, 1);
  ASSERT_EQ(PlayerPetsGetPetType(q, n), kSkeletons);
  // Q holds neither listed skill, so the limit falls to 0 and the one pet is over it.
  SkillsRefreshPetMax(Game(), q, m_skeleton);
  EXPECT_EQ(PlayerPetsGetMax(q, kSkeletons), 0);
  // Ended: out of the player's pets and killed.
  Unit* ended = SUnitFindUnit(Game(), UNIT_MONSTER, id);
  // Both endings are accepted, the unit gone from the game or still there as a corpse.
  EXPECT_TRUE(!ended || SUnitIsDead(ended));
  EXPECT_EQ(PlayerPetsFindByType(q, id), 0);
}

TEST_F(SkillPets, ALinkedSummonTakesThePlaceOfTheOneBeforeForPlayersAndMonsters) {
  constexpr i32 kWolfClass = 1;
  constexpr u32 kEnded = 0x4000000, kRemoveAtOnce = 0x100;
  // Spawn collision 3 lets every square take the pet.
  auto* look = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(kWolfClass));
  ASSERT_NE(look, nullptr);
  // A failed assertion returns from the test at once, so a destructor puts the shared row back on
  // every way out.
  struct PutBack {
    MonStats2Record* row;
    u8 spawnCol;
    ~PutBack() { row->nSpawnCol = spawnCol; }
  } putBack{look, look->nSpawnCol};
  look->nSpawnCol = 3;
  const struct {
    const char* name;
    bool player;
    bool removeAtOnce;
  } cases[] = {
      {"a player's summon is killed", true, false},
      {"a player's summon marked for removal goes at once", true, true},
      {"a monster's summon is killed", false, false},
      {"a monster's summon marked for removal goes at once", false, true},
  };
  for (const auto& c : cases) {
    // Each row opens the kit anew, so the owner can carry the same name every time and no earlier
    // link is left.
    Open({});
    Unit* owner = c.player ? Player("O") : Monster("O");
    // The link is kept in a different place for a player than for a monster, but both getters give
    // the summon's unit id.
    auto linked = [&] { return c.player ? PlayerPetsGetLinkedSummon(owner) : SUnitGetLinkedMonsterId(owner); };
    // One parameter block serves all three summons. Just the position and, for the last, the flags
    // change between the calls.
    PetCreateParams params{PET_CREATE_AT_POINT | PET_CREATE_REPLACE_LINKED,
                           owner,
                           kWolfClass,
                           0,
                           static_cast<i32>(MONMODE_NEUTRAL),
                           UnitGetX(owner) + 3,
                           UnitGetY(owner),
                           kSingle,
                           1};
    Unit* first = SkillsCreatePet(Game(), &params);
    ASSERT_NE(first, nullptr) << c.name;
    // The second summon may remove the first one, so its id is kept for the lookup.
    const u32 firstId = first->dwUnitId;
    EXPECT_EQ(linked(), firstId) << c.name;
    // This mark on the old summon decides how it leaves: with it the unit is removed outright,
    // without it the unit is killed and its corpse stays.
    if (c.removeAtOnce) first->dwFlagsEx |= kRemoveAtOnce;
    params.nX = UnitGetX(owner) - 3;
    Unit* second = SkillsCreatePet(Game(), &params);
    ASSERT_NE(second, nullptr) << c.name;
    const u32 secondId = second->dwUnitId;
    EXPECT_EQ(linked(), secondId) << c.name;
    // Looked up by id, as the first pointer may no longer lead to a unit.
    Unit* old = SUnitFindUnit(Game(), UNIT_MONSTER, firstId);
    if (c.removeAtOnce) {
      EXPECT_EQ(old, nullptr) << c.name;
    } else {
      ASSERT_NE(old, nullptr) << c.name << ": killed, not removed";
      EXPECT_TRUE(old->dwFlags & kEnded) << c.name;
      EXPECT_TRUE(old->dwMode == MONMODE_DEATH || old->dwMode == MONMODE_DEAD) << c.name << ": " << old->dwMode;
    }
    // Pet types are kept for players alone, so a monster's summon has none to check.
    if (c.player) EXPECT_EQ(PlayerPetsGetPetType(owner, second), kSingle) << c.name;
    // A summon that does not ask for the link leaves it alone.
    params.dwFlags = PET_CREATE_AT_POINT;
    params.nY = UnitGetY(owner) + 3;
    ASSERT_NE(SkillsCreatePet(Game(), &params), nullptr) << c.name;
    EXPECT_EQ(linked(), secondId) << c.name;
  }
}

// ---- curses laid on one unit ----

// A skill row set aside for a test and put back after it.
struct RowKept {
  // A skill outside the table leaves row null and the destructor then writes nothing, so a test
  // has to check row before using it.
  explicit RowKept(i32 skill) : row(const_cast<SkillsRecord*>(DataTablesGetSkillsRecord(skill))) {
    if (row) kept = *row;
  }
  ~RowKept() {
    if (row) *row = kept;
  }
  SkillsRecord* row;
  SkillsRecord kept{};
};

TEST_F(SkillStates, AnItemsCurseTakesAMonstersAiForItsLengthAndGivesItBack) {
  // The skill whose row is borrowed, the state that lets a curse take the AI, the AI row expected
  // while it lasts, and a state that takes no AI.
  constexpr i32 kItemCurse = 71, kTakeOver = 23, kOverrideRow = 10, kOtherState = 24;
  RowKept curse(kItemCurse);
  const SkillsRecord* timed = DataTablesGetSkillsRecord(8);  // its "auralencalc" is 1000
  ASSERT_NE(curse.row, nullptr);
  ASSERT_NE(timed, nullptr);
  // The field refers to a formula and holds no length itself, so the row borrows the formula of
  // skill 8, which gives 1000.
  curse.row->nAuralencalc = timed->nAuralencalc;
  // With -1 for the stat and the event, the curse brings nothing but its state and the change of
  // AI.
  curse.row->nAurastat1 = -1;
  curse.row->nAuraevent1 = -1;
  // The kit's classes keep their own AI; the test's class lets a curse take it.
  auto* monster = const_cast<MonStatsRecord*>(DataTablesGetMonStatsRecord(0));
  ASSERT_NE(monster, nullptr);
  // Puts the monster row's flags back on every way out, including a failed assertion.
  struct FlagKept {
    MonStatsRecord* row;
    u32 flags;
    ~FlagKept() { row->dwFlags = flags; }
  } flagKept{monster, monster->dwFlags};
  monster->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;
  const DifficultyLevelsRecord* difficulty = DataTablesGetDifficultyLevelsRecord(Game()->bDifficulty);
  ASSERT_NE(difficulty, nullptr);
  // A divisor of 0 means no division. With a divisor of 2, for example, the 1000 frames would
  // become 500.
  const i32 frames = difficulty->nAiCurseDivisor ? 1000 / difficulty->nAiCurseDivisor : 1000;
  const struct {
    const char* name;
    const char* target;  // "monster", "player" or "friend" (a monster on the player's side)
    i32 state;
    bool laid;
  } cases[] = {
      {"a hostile monster", "monster", kTakeOver, true},
      {"a player has no AI to take", "player", kTakeOver, false},
      {"a monster on the caster's side", "friend", kTakeOver, false},
      {"a state that takes no AI", "monster", kOtherState, false},
  };
  for (const auto& c : cases) {
    Open({});
    // The state is set for each row before the curse is laid, since the service reads it from the
    // skill row.
    curse.row->nAuratargetstate = static_cast<i16>(c.state);
    Unit* p = Player("P");
    Unit* t = std::string(c.target) == "player" ? Player("T") : Monster("T");
    // Alignment 1 puts the monster on the player's side, so it is no longer a hostile target.
    if (std::string(c.target) == "friend") SUnitSetAlignment(t, 1, 0);
    EXPECT_EQ(SkillsCurseUnitFromItem(Game(), p, t, kItemCurse, 3), c.laid ? 1 : 0) << c.name;
    EXPECT_EQ(UnitHasState(t, c.state) != 0, c.laid) << c.name;
    if (!c.laid) continue;
    StatList* list = StatsGetListWithState(t, c.state);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + frames) << "the length over the difficulty's divisor";
    // The list's source id holds the level here, so it is the 3 passed to the call.
    EXPECT_EQ(StatsListGetSourceId(list), 3u) << "at the level asked";
    auto* control = static_cast<MonsterAiControl*>(static_cast<MonsterData*>(t->uTypeData)->pAiControl);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->nState, kOverrideRow) << "the curse's AI row";
    // The curse is ended by hand instead of waiting for its expiry. The control's state then goes
    // from the override row back to 0.
    SkillsEndAiCurse(t, c.state, list);
    EXPECT_EQ(control->nState, 0) << "its own AI back";
    EXPECT_FALSE(UnitHasState(t, c.state));
  }
}

TEST_F(SkillStates, OnlyAStrongMonsterCountsAFifthOfAResistanceCut) {
  Unit* strong = Monster("S");
  Unit* weak = Monster("W");
  Unit* player = Player("P");
  // At 100 the monster resists fully and takes a fifth of a cut, while 99 is just below that
  // bound. The player also has 100, which shows that the rule is for monsters.
  for (Unit* u : {strong, player}) Set(u, 39, 100);
  Set(weak, 39, 99);
  // The fifth is a whole-number division that drops the remainder: -20 / 5 is -4 and -7 / 5 is -1,
  // not -2. Gains and stats that are no resistance pass unchanged.
  const struct {
    const char* name;
    Unit* victim;
    i32 stat, value, want;
  } cases[] = {
      {"a monster resisting fully", strong, 39, -20, -4},
      {"toward zero", strong, 39, -7, -1},
      {"a monster resisting less", weak, 39, -20, -20},
      {"a player", player, 39, -20, -20},
      {"a gain", strong, 39, 20, 20},
      {"no resistance stat", strong, 7, -20, -20},
  };
  for (const auto& c : cases) EXPECT_EQ(SkillsAdjustCurseResist(c.victim, c.stat, c.value), c.want) << c.name;
}

}  // namespace

// ---- learning and resetting ----

class SkillLearning : public ServicesKit {
 protected:
  // The 0x21 messages queued for the player's client: (skill, base level).
  std::vector<std::pair<i32, i32>> LevelsSent(Unit* p) {
    std::vector<std::pair<i32, i32>> out;
    // Takes the whole queue and keeps the level messages, with the skill in bytes 7 and 8 and the
    // base level in byte 9. A call whose result is ignored just empties the queue.
    for (auto& m : srvtest::TakeQueuedMessages(SUnitGetClient(p)))
      if (m[0] == 0x21) out.emplace_back(KLoad16(m.data() + 7), m[9]);
    return out;
  }
  // Stat 5 holds the skill points still to be spent.
  static i32 Points(Unit* p) { return StatsGetUnitStat(p, 5, 0); }
  // A class skill of the player's class whose point cost is the default.
  static i32 ClassSkill(Unit* p, i32 index) { return SkillsGetClassSkillByIndex(static_cast<i32>(p->dwClassId), index); }
};

TEST_F(SkillLearning, ALevelCostsAPointAndTheClientIsToldItsBaseLevel) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const i32 skill = ClassSkill(p, 0);
  ASSERT_GE(skill, 0);
  // The player may start with levels in this skill, so the checks count from what is there.
  const i32 before = SkillsGetOwnBaseLevel(p, skill);
  LevelsSent(p);
  StatsSetUnitStat(p, 5, 0, 0);
  // Without a point the call has to leave the level alone and send nothing.
  EXPECT_EQ(SkillsLearnSkill(p, skill), 0) << "no point to spend";
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, skill), before);
  EXPECT_TRUE(LevelsSent(p).empty());
  StatsSetUnitStat(p, 5, 2, 0);
  // With two points, step 1 leaves 1 point and step 2 leaves 0, each with a single message naming
  // the new level.
  for (i32 step = 1; step <= 2; ++step) {
    EXPECT_EQ(SkillsLearnSkill(p, skill), 1);
    EXPECT_EQ(SkillsGetOwnBaseLevel(p, skill), before + step);
    EXPECT_EQ(Points(p), 2 - step);
    const auto sent = LevelsSent(p);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(skill, before + step));
  }
  // Both points are spent, so a third try changes nothing.
  EXPECT_EQ(SkillsLearnSkill(p, skill), 0);
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, skill), before + 2);
  EXPECT_EQ(SkillsLearnSkill(p, 0xFFFF), 0) << "no such skill";
  EXPECT_EQ(SkillsLearnSkill(nullptr, skill), 0);
}

TEST_F(SkillLearning, AResetReturnsTheLevelsOfTheOwnClassSkills) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const i32 a = ClassSkill(p, 1), b = ClassSkill(p, 2);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // A skill of another class is no class skill and keeps its level.
  i32 other = -1;
  // The player is of class 1, so a skill of class 0 is sure to be another class's.
  for (i32 i = 0; other < 0 && i < SkillsGetCountByClass(0); ++i) other = SkillsGetClassSkillByIndex(0, i);
  ASSERT_GE(other, 0);
  Lines({"skill P " + std::to_string(a) + " 3", "skill P " + std::to_string(b) + " 2",
         "skill P " + std::to_string(other) + " 4", "stat P 5 1"});
  i32 held = 0;  // levels of the class skills the player started with
  // Has to run before the reset, which clears these levels. The two skills set above are passed
  // over because the sum below adds their 3 and 2 by hand.
  for (i32 i = 0; i < SkillsGetCountByClass(1); ++i) {
    const i32 s = ClassSkill(p, i);
    if (s != a && s != b && SkillsGetSkillByIdAndOwner(p, s, -1)) held += SkillsGetOwnBaseLevel(p, s);
  }
  LevelsSent(p);
  SkillsResetAllSkills(Game(), p);
  // The 1 point already there plus the 3 and 2 levels, so 6 and whatever the class skills held at
  // the start. The other class's 4 levels are not paid back.
  EXPECT_EQ(Points(p), 1 + 3 + 2 + held);
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, a), 0);
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, b), 0);
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, other), 4);
  const auto sent = LevelsSent(p);
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(a, 0)), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(b, 0)), sent.end());
  // A skill that keeps its level must not be reported to the client.
  for (const auto& [s, level] : sent) EXPECT_NE(s, other);
  // A class skill is one of the player's own class only.
  EXPECT_EQ(SkillsIsClassSkill(p, a), 1);
  EXPECT_EQ(SkillsIsClassSkill(p, other), 0);
  Lines({"new M monster 0"});
  EXPECT_EQ(SkillsIsClassSkill(U("M"), a), 0);
}

// ---- damage ----

TEST(SkillDamage, EachElementTypeFillsItsFieldLengthHitClassAndResistance) {
  // Pointers to members let one loop check a different field in each row. Type 9 is the odd one,
  // since its field is itself a length and gains 10 + 3 = 13. Types 0, 13 and -4 have no element
  // of their own and add to the base damage.
  const struct {
    i32 type;
    i32 DamageRecord::*field;
    i32 DamageRecord::*length;  // null: none set
    u32 hitClass;               // 7: unchanged
    i32 resist;
    i32 added;  // what the field gains for amount 10, length 3
  } cases[] = {
      {1, &DamageRecord::nFire, nullptr, 32, 39, 10},
      {2, &DamageRecord::nLigt, nullptr, 64, 41, 10},
      {3, &DamageRecord::nMagc, nullptr, 7, 37, 10},
      {4, &DamageRecord::nCold, &DamageRecord::nCLen, 48, 43, 10},
      {5, &DamageRecord::nPois, &DamageRecord::nPLen, 80, 45, 10},
      {6, &DamageRecord::nLife, nullptr, 7, -1, 10},
      {7, &DamageRecord::nMana, nullptr, 7, -1, 10},
      {8, &DamageRecord::nStam, nullptr, 7, -1, 10},
      {9, &DamageRecord::nSLen, nullptr, 96, -1, 13},
      {11, &DamageRecord::nBurnDam, &DamageRecord::nBLen, 7, -1, 10},
      {12, &DamageRecord::nCold, &DamageRecord::nFLen, 48, 43, 10},
      {0, &DamageRecord::nDam, nullptr, 7, -1, 10},
      {13, &DamageRecord::nDam, nullptr, 7, -1, 10},
      {-4, &DamageRecord::nDam, nullptr, 7, -1, 10},
  };
  for (const auto& c : cases) {
    DamageRecord r{};
    // The hit class starts at 7 and the field at 100, so an untouched hit class and an addition in
    // place of an overwrite both show.
    r.dwHitClass = 7;
    r.*c.field = 100;
    i32 resist = 0, chosen = -99;
    // No unit is needed, because these types are fixed and nothing is drawn at random.
    SkillsAddElementalDamage(nullptr, &r, c.type, 10, 3, &resist, &chosen);
    EXPECT_EQ(r.*c.field, 100 + c.added) << c.type;
    if (c.length) {
      EXPECT_EQ(r.*c.length, 3) << c.type;
    }
    EXPECT_EQ(r.dwHitClass, c.hitClass) << c.type;
    EXPECT_EQ(resist, c.resist) << c.type;
    EXPECT_EQ(chosen, c.type);
  }
  // A full record's base damage saturates rather than wrapping.
  DamageRecord full{};
  // One below the largest value, so adding 10 would overflow if the sum were not held at the
  // maximum.
  full.nDam = INT32_MAX - 1;
  // Both result pointers may be null when the caller doesn't need them.
  SkillsAddElementalDamage(nullptr, &full, 0, 10, 0, nullptr, nullptr);
  EXPECT_EQ(full.nDam, INT32_MAX);
}

TEST_F(SkillServices, ARandomElementIsOneOfFourWithADefaultLength) {
  Lines({"new P player 1"});
  // A fixed seed makes the 64 draws the same on every run, so the set of elements seen can be
  // compared exactly.
  SeedSet(&U("P")->tSeed, 1, 666);
  std::set<i32> seen;
  for (i32 i = 0; i < 64; ++i) {
    DamageRecord r{};
    i32 chosen = 0, resist = 0;
    // Type 10 asks for a random element, and the length of 0 calls for the default.
    SkillsAddElementalDamage(U("P"), &r, 10, 5, 0, &resist, &chosen);
    seen.insert(chosen);
    // Just cold (4) and poison (5) of the four carry a length.
    const bool timed = chosen == 4 || chosen == 5;
    if (timed) {
      EXPECT_EQ(chosen == 4 ? r.nCLen : r.nPLen, 50) << "a length below 1 becomes 50";
    }
  }
  // Type 3, magic, is never drawn.
  EXPECT_EQ(seen, (std::set<i32>{1, 2, 4, 5}));
}

TEST_F(SkillStates, AGroupIsRemovedWithOrWithoutTheStateAsked) {
  const std::vector<i32> curses = Curses();
  ASSERT_GE(curses.size(), 2u);
  const i32 a = curses[0], b = curses[1];
  ASSERT_NE(DataTablesGetStatesRecord(a)->nGroup, 0) << "the kit's curses share a group";
  ASSERT_EQ(DataTablesGetStatesRecord(a)->nGroup, DataTablesGetStatesRecord(b)->nGroup);
  Lines({"new T monster 0"});
  Unit* t = U("T");
  ASSERT_NE(Put(t, a, 7, 1, 100), nullptr);
  // The second state is set directly, since laying it as a curse would push out the first and the
  // two could not stand together.
  UnitSetState(t, b, 1);
  // With 0 as the last argument the state asked about stays and the others of its group go. The 1
  // returned says that something was removed.
  EXPECT_EQ(SkillsRemoveStateGroup(t, a, 0), 1);
  EXPECT_FALSE(UnitHasState(t, b));
  EXPECT_TRUE(UnitHasState(t, a)) << "not itself";
  EXPECT_EQ(SkillsRemoveStateGroup(t, a, 1), 1);
  EXPECT_FALSE(UnitHasState(t, a));
  EXPECT_EQ(StatsGetListWithState(t, a), nullptr) << "its list went with it";
  EXPECT_EQ(SkillsRemoveStateGroup(t, a, 1), 0) << "nothing left";
  i32 ungrouped = -1;
  // Looks for a state of group 0, the mark for no group. If it counted as a group, removing one
  // such state would clear every ungrouped state on the unit.
  for (i32 s = 1; s < StatesGetNumStates() && ungrouped < 0; ++s)
    if (DataTablesGetStatesRecord(s) && DataTablesGetStatesRecord(s)->nGroup == 0) ungrouped = s;
  ASSERT_GT(ungrouped, 0);
  UnitSetState(t, ungrouped, 1);
  EXPECT_EQ(SkillsRemoveStateGroup(t, ungrouped, 1), 0) << "group 0 removes nothing";
  EXPECT_TRUE(UnitHasState(t, ungrouped));
}

TEST_F(SkillStates, AStunExtendsItsListAndSparesTheUnstunnable) {
  constexpr i32 kStun = 21, kNoStun = 54;
  Lines({"new M monster 0", "new N monster 0", "frames 10"});
  Unit* m = U("M");
  SkillsStunMonster(Game(), m, 30);
  ASSERT_TRUE(UnitHasState(m, kStun));
  StatList* list = StatsGetListWithState(m, kStun);
  ASSERT_NE(list, nullptr);
  // The stun starts at frame 10 and lasts 30 frames, so it expires at 40.
  EXPECT_EQ(StatsListGetExpireFrame(list), 40);
  EXPECT_EQ(m->dwMode, 1u);
  // Still at frame 10, so the longer stun moves the expiry of the same list to 10 + 50 = 60.
  SkillsStunMonster(Game(), m, 50);
  EXPECT_EQ(StatsGetListWithState(m, kStun), list) << "the same list";
  EXPECT_EQ(StatsListGetExpireFrame(list), 60);
  // 51 more frames bring the game to 61, just past the expiry at 60.
  Lines({"frames 51"});
  EXPECT_FALSE(UnitHasState(m, kStun)) << "it ends at its expiry";
  Unit* n = U("N");
  // State 54 protects a monster from being stunned.
  UnitSetState(n, kNoStun, 1);
  SkillsStunMonster(Game(), n, 30);
  EXPECT_FALSE(UnitHasState(n, kStun));
  Lines({"new P player 1"});
  SkillsStunMonster(Game(), U("P"), 30);
  EXPECT_FALSE(UnitHasState(U("P"), kStun)) << "monsters only";
}

TEST_F(SkillStates, AStateFromTheParamsLastsParam2PerLevelAndAVelocityListAddsItsStat) {
  constexpr i32 kSkill = 180, kLevel = 3, kStat = 0;
  Lines({"new P player 1", "frames 5"});
  Unit* p = U("P");
  i32 state = -1;  // a state that is no curse
  for (i32 s = 1; s < StatesGetNumStates() && state < 0; ++s)
    if (DataTablesGetStatesRecord(s) && !DataTablesStateHasFlag(s, STATE_FLAG_CURSE)) state = s;
  ASSERT_GT(state, 0);
  // The duration is Param2 times the level. A Param2 of 0 gives no duration, and the list then has
  // an expiry frame of 0.
  const i32 duration = SkillsGetParam2(kSkill) * kLevel;
  StatList* list = SkillsSetStateFromParams(nullptr, p, kSkill, kLevel, kStat, state, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), duration ? 5 + duration : 0);
  // The value grows by Param3 for each level after the first, so level 3 adds it twice to Param1.
  EXPECT_EQ(StatsListGetStatLayer0(list, kStat), SkillsGetParam1(kSkill) + (kLevel - 1) * SkillsGetParam3(kSkill));
  // Stat 68 is read first, because the velocity list adds its 25 to what the player already has.
  const i32 before = StatsGetUnitStat(p, 68, 0);
  SkillsSetVelocityList(p, 25);
  EXPECT_EQ(StatsGetUnitStat(p, 68, 0), before + 25);
}

// ---- direction steps and vitals ----

TEST(SkillDirections, ShortDirectionsGrowAndPerpendicularStepsShrink) {
  // Hand-worked: below 4 times 4, then below 16 doubled.
  const struct {
    i32 dx, dy, x, y;
  } scaled[] = {{1, 0, 4, 0}, {1, 1, 4, 4}, {0, 0, 0, 0}, {3, 0, 6, 0}, {2, 1, 4, 2}, {10, -20, 10, -20}};
  for (const auto& s : scaled) {
    i32 x = s.dx, y = s.dy;
    SkillsScaleUpDirection(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(s.x, s.y)) << s.dx << "," << s.dy;
  }
  // Hand-worked perpendicular steps.
  const struct {
    i32 dx, dy, x, y;
  } steps[] = {{1, 0, 0, -1}, {0, 3, 1, 0}, {10, -20, -1, 0}, {1, 1, 1, -1}, {-8, 0, 0, 1}};
  for (const auto& s : steps) {
    i32 x = s.dx, y = s.dy;
    SkillsPerpendicularStep(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(s.x, s.y)) << s.dx << "," << s.dy;
  }
}

TEST_F(SkillServices, VitalsAreClampedToTheirMaximaAndAurasPayMana) {
  Lines({"new P player 1", "new M monster 0"});
  Unit* p = U("P");
  // Each of these stats has its maximum at the next number, so all three start 512 above it.
  for (i32 stat : {6, 8, 10}) StatsSetUnitStat(p, stat, StatsGetUnitStat(p, stat + 1, 0) + 512, 0);
  SkillsClampVitals(p);
  for (i32 stat : {6, 8, 10}) EXPECT_EQ(StatsGetUnitStat(p, stat, 0), StatsGetUnitStat(p, stat + 1, 0)) << stat;
  StatsSetUnitStat(p, 8, 300, 0);
  // A cost of 301 against 300 is refused and takes nothing. The 200 that follows is paid in full
  // and leaves 100.
  EXPECT_EQ(SkillsPayAuraMana(p, 301), 0);
  EXPECT_EQ(StatsGetUnitStat(p, 8, 0), 300);
  EXPECT_EQ(SkillsPayAuraMana(p, 200), 1);
  EXPECT_EQ(StatsGetUnitStat(p, 8, 0), 100);
  EXPECT_EQ(SkillsPayAuraMana(U("M"), 1 << 30), 1) << "monsters pay nothing";
  // Null gives the fallback of 1536, which is 6 x 256. A player's velocity is a whole multiple of
  // 256 too.
  EXPECT_EQ(SkillsGetBaseWalkVelocity(nullptr), 1536);
  EXPECT_GT(SkillsGetBaseWalkVelocity(p), 0);
  EXPECT_EQ(SkillsGetBaseWalkVelocity(p) % 256, 0);
}

TEST_F(SkillServices, AreaDamageHitsOnlyHostileUnitsEachWithItsOwnCopy) {
  Lines({"new P player 1", "new Q player 1", "new A monster 0", "new B monster 0"});
  Unit* p = U("P");
  // The player comes first, so index 0 is the unit that must be spared and the loop below starts
  // at 1.
  std::vector<Unit*> units = {U("Q"), U("A"), U("B")};
  std::vector<i32> before;
  for (Unit* u : units) before.push_back(StatsGetUnitStat(u, STATS_HITPOINTS, 0));
  DamageRecord record{};
  // A record without result flags is ignored, as the last step shows, so the hit flag is needed
  // for any damage to land.
  record.wResultFlags = DMG_RESULT_HIT;
  record.nDam = 3 << 8;
  EXPECT_EQ(SkillsDamageUnitsInRadius(Game(), p, 0, 0, 60, &record, 0), 1);
  EXPECT_EQ(StatsGetUnitStat(units[0], STATS_HITPOINTS, 0), before[0]) << "another player is no foe";
  for (size_t i = 1; i < units.size(); ++i)
    EXPECT_LT(StatsGetUnitStat(units[i], STATS_HITPOINTS, 0), before[i]) << "monster " << i;
  // The damage runs on a copy for each unit. If the caller's record were changed by the first hit,
  // the next unit would be struck with altered values.
  EXPECT_EQ(record.wResultFlags, DMG_RESULT_HIT) << "the caller's record is not the one applied";
  EXPECT_EQ(record.nDam, 3 << 8);
  // A record with no result flags does nothing.
  DamageRecord none{};
  none.nDam = 50 << 8;
  const i32 life = StatsGetUnitStat(units[1], STATS_HITPOINTS, 0);
  SkillsApplyDamageToUnit(Game(), p, units[1], &none);
  EXPECT_EQ(StatsGetUnitStat(units[1], STATS_HITPOINTS, 0), life);
}

TEST_F(SkillServices, AHitRollWithTheLandingFlagKeepsItsFlagsWithoutARoll) {
  Lines({"new P player 1", "new A monster 0"});
  Unit* p = U("P");
  Unit* a = U("A");
  // A copy taken before the call, to be compared with the seed afterwards. A roll would have moved
  // its low word on.
  const SeedRecord seed = p->tSeed;
  DamageRecord result{};
  EXPECT_EQ(SkillsRollHitWithFlags(Game(), p, a, 0x5, 0, &result, 0), 0x5);
  EXPECT_EQ(result.wResultFlags, 0x5);
  EXPECT_EQ(p->tSeed.dwLow, seed.dwLow) << "no roll was made";
  // The source as its own target gives 0, whatever flags are passed in.
  EXPECT_EQ(SkillsRollHitWithFlags(Game(), p, p, 0x4, 0, &result, 0), 0) << "oneself cannot be hit";
}
