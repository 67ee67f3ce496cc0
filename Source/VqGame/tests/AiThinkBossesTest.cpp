// The bosses' threat scores against sums worked by hand: one candidate with
// fixed stats beside the boss, a few squares off, marked and nearly dead,
// inside a home the boss has strayed from, harmless, and scoring nothing.
#include <gtest/gtest.h>

#include <array>

#include "AiKit.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkBosses.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

class AiThinkBosses : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    row->nThreat = 5;
  }
  // Damage 10, defence 30, block 15, resists fire 20 / lightning 40 / cold
  // 50, elemental maxima 4, 6, 8, 2 and poison 1000 (3 once shifted).
  static void Armed(Unit* u) {
    const i32 stats[][2] = {{22, 10}, {36, 30}, {37, 15}, {39, 20}, {41, 40}, {43, 50},
                            {49, 4},  {51, 6},  {53, 8},  {55, 2},  {58, 1000}};
    for (const auto& s : stats) StatsSetUnitStat(u, s[0], s[1], 0);
  }
  static void Bare(Unit* u) {
    for (i32 id : {22, 36, 37, 39, 41, 43, 49, 51, 53, 55, 58}) StatsSetUnitStat(u, id, 0, 0);
  }
};

TEST_F(AiThinkBosses, ScoresMatchTheSumsWorkedByHand) {
  ASSERT_TRUE(UnitIsInAttackRange(monster, near, 0));
  ASSERT_FALSE(UnitsAreInMeleeRange(monster, far, 4));
  struct Case {
    const char* what;
    bool beside;
    bool armed;
    bool markedAndLow;
    i32 homeDx;  // 0: no home; else home this many squares along the row
    i32 threat;
    i32 boss;
  } cases[] = {
      // threat: (5 x 100 + 350/15 + 2 x 33/2) / 22; last boss: (23 + 2 x 16 + 5 x 100) / 22
      {"armed, in reach", true, true, false, 0, 25, 25},
      // out of reach cold resist no longer counts for the threat boss; the
      // last boss adds 75 for a candidate that is out of melee reach
      {"armed, a few squares off", false, true, false, 0, 2, 19},
      // + 2 x 2 x 100 marked + 3 x 100 nearly dead
      {"armed, marked and nearly dead", true, true, true, 0, 57, 57},
      // 90 squares off, the boss is past the threat boss's 85 and the
      // candidate inside it, but not inside the last boss's 75
      {"strayed past the threat boss's home", false, true, false, 90, 25, 19},
      // 80 off: past the last boss's 75 only, the candidate inside it
      {"strayed past the last boss's home", false, true, false, 80, 2, 42},
      // bare: the threat boss floors 0 at 1; the last boss still adds 5 x 75
      {"bare, a few squares off", false, false, false, 0, 1, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* cand = c.beside ? near : far;
    c.armed ? Armed(cand) : Bare(cand);
    LifePercent(cand, c.markedAndLow ? 10 : 100);
    UnitSetState(cand, 11, c.markedAndLow ? 1 : 0);
    AiCommand home{};
    home.dwId = 10;
    home.adwParams[0] = static_cast<u32>(x + c.homeDx);
    home.adwParams[1] = static_cast<u32>(y);
    const AiCommand* h = c.homeDx ? &home : nullptr;
    EXPECT_EQ(AiThreatBossScore(monster, cand, h), c.threat);
    EXPECT_EQ(AiBossScoreTarget(monster, cand, h), c.boss);
  }
}

TEST_F(AiThinkBosses, HarmlessMonstersScoreNothing) {
  Armed(near);
  for (i32 threat : {0, 1}) {
    row->nThreat = static_cast<u8>(threat);
    EXPECT_EQ(AiThreatBossScore(monster, near, nullptr), 0) << threat;
    EXPECT_EQ(AiBossScoreTarget(monster, near, nullptr), 0) << threat;
  }
  row->nThreat = 2;
  EXPECT_EQ(AiThreatBossScore(monster, near, nullptr), 25);
  EXPECT_EQ(AiBossScoreTarget(monster, near, nullptr), 25);
}

// Each hand's skill adds its attack rank times its level, a quarter of the sum.
TEST_F(AiThinkBosses, TheCandidatesSkillsAddTheirRankTimesLevel) {
  Armed(near);
  if (!near->pSkills) GTEST_SKIP() << "the kit's monster has no skill list";
  const i32 skill = KitSkill();
  ASSERT_GE(skill, 0);
  SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  ASSERT_NE(rec, nullptr);
  srvtest::Keep<SkillsRecord> keepRec(rec);
  rec->nAttackrank = 40;
  Skill* own = SkillsAddSkill(near, skill);
  ASSERT_NE(own, nullptr);
  // the level alone: the kit skill is an aura whose passive stats would
  // change the sums the score reads
  own->nSkillLevel = 3;
  SkillsSetLeftSkill(near, skill, -1);
  SkillsSetRightSkill(near, skill, -1);
  // (40 x 3 + 40 x 3) / 4 = 60: (5 x 100 + 23 + 2 x (60 + 16)) / 22 for the
  // threat boss, (23 + 2 x (16 + 60) + 5 x 100) / 22 for the last boss
  EXPECT_EQ(AiThreatBossScore(monster, near, nullptr), 30);
  EXPECT_EQ(AiBossScoreTarget(monster, near, nullptr), 30);
}

using Weights = std::array<i32, kBossActions>;

// The default facts with a case's changes.
template <typename F, typename Set>
F With(Set&& set) {
  F f;
  set(f);
  return f;
}

TEST_F(AiThinkBosses, TheLastBossWeighsEachSituationByItsTable) {
  using Table = void (*)(const AiBossFacts&, i32*);
  struct Case {
    const char* what;
    Table table;
    AiBossFacts f;
    Weights w;
  } cases[] = {
      {"in range, hard enough, wounded", &AiBossWeightsInRange, With<AiBossFacts>([](AiBossFacts& f) {
         f.difficulty = 1;
         f.lifePercent = 60;
       }),
       {0, 90, 0, 0, 0, 0, 0, 0, 20, 30, 150, 10, 10, 70, 40, 0}},
      {"in range: a nearly dead, marked target behind a blocked approach", &AiBossWeightsInRange,
       With<AiBossFacts>([](AiBossFacts& f) {
         f.targetBelow33 = f.targetMarked = true;
         f.approachOpen = false;
       }),
       {0, 75, 0, 0, 0, 0, 0, 0, 0, 30, 200, 0, 0, 0, 40, 0}},
      {"open, nothing special", &AiBossWeightsOpen, With<AiBossFacts>([](AiBossFacts& f) {
         f.difficulty = 1;
         f.lifePercent = 50;
         f.distance = 10;
         f.count = 2;
       }),
       {0, 150, 5, 5, 5, 0, 5, 0, 40, 40, 0, 70, 80, 60, 20, 20}},
      // past 100 from home: the walk home weighs 60; the clone call drops to
      // 10 after one clone and the lone target's close skill to -10
      {"open, far from home, one target far off", &AiBossWeightsOpen, With<AiBossFacts>([](AiBossFacts& f) {
         f.distance = 40;
         f.count = 1;
         f.far75 = f.far100 = true;
         f.clones = 1;
       }),
       {0, 125, 0, 25, 5, 60, 40, 0, 0, 40, 0, -10, 80, 0, 65, 10}},
      {"open: many targets, a strong one with a threat skill", &AiBossWeightsOpen, With<AiBossFacts>([](AiBossFacts& f) {
         f.difficulty = 2;
         f.bonusDifficulty = 2;
         f.distance = 30;
         f.count = 5;
         f.score = 70;
         f.threatSkill = true;
         f.clones = 2;
       }),
       {0, 100, 5, 5, 5, 0, 35, 0, 70, 40, 0, 10, 80, 85, 45, 0}},
      {"blocked, one target with a threat skill", &AiBossWeightsBlocked, With<AiBossFacts>([](AiBossFacts& f) {
         f.difficulty = 1;
         f.lifePercent = 80;
         f.count = 1;
         f.threatSkill = true;
       }),
       {0, 120, 45, 20, 20, 0, 20, 0, 80, 70, 25, 0, 0, 50, 50, 0}},
      {"blocked, far from home", &AiBossWeightsBlocked, With<AiBossFacts>([](AiBossFacts& f) {
         f.count = 3;
         f.threatSkill = true;
         f.far75 = f.far100 = true;
       }),
       {0, 125, 0, 35, 20, 60, 0, 0, 80, 70, 0, 25, 0, 25, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Weights w{};
    c.table(c.f, w.data());
    EXPECT_EQ(w, c.w);
  }
}

TEST_F(AiThinkBosses, TheActionIsTheFirstWhoseRunningSumPassesTheRoll) {
  struct Roll {
    i32 value, asked;
    static i32 Below(void* arg, i32 n) {
      auto* r = static_cast<Roll*>(arg);
      r->asked = n;
      return r->value;
    }
  };
  // a negative weight counts as 0: the sum is 450, not 440
  const Weights w = {0, 125, 0, 25, 5, 60, 40, 0, 0, 40, 0, -10, 80, 0, 65, 10};
  const i32 rolls[][2] = {{0, 1}, {124, 1}, {125, 3}, {150, 4}, {155, 5}, {295, 12}, {370, 12}, {375, 14}, {449, 15}};
  for (const auto& r : rolls) {
    Roll roll{r[0], 0};
    EXPECT_EQ(AiBossPickAction(w.data(), &Roll::Below, &roll), r[1]) << r[0];
    EXPECT_EQ(roll.asked, 450);
  }
  const Weights none{};
  Roll roll{0, 0};
  EXPECT_EQ(AiBossPickAction(none.data(), &Roll::Below, &roll), 1);
  EXPECT_EQ(roll.asked, 0) << "nothing to draw from";
}

TEST_F(AiThinkBosses, AreaSkillsInEitherHandAreThreats) {
  ASSERT_NE(near->pSkills, nullptr);
  struct Case {
    i32 skill, level;
    bool left;
    BOOL threat;
  } cases[] = {
      {56, 1, true, 1}, {59, 1, false, 1}, {51, 3, true, 0}, {51, 4, false, 1},
      {27, 7, false, 0}, {27, 8, true, 1}, {55, 20, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skill << " at " << c.level);
    Unit* u = At(2, 1 + static_cast<i32>(&c - cases));
    ASSERT_NE(u, nullptr);
    ASSERT_NE(DataTablesGetSkillsRecord(c.skill), nullptr);
    Skill* own = SkillsAddSkill(u, c.skill);
    ASSERT_NE(own, nullptr);
    own->nSkillLevel = c.level;
    c.left ? SkillsSetLeftSkill(u, c.skill, -1) : SkillsSetRightSkill(u, c.skill, -1);
    EXPECT_EQ(AiBossTargetHasThreatSkill(u), c.threat);
  }
}

TEST_F(AiThinkBosses, TheThreatBossWeighsEachSituationByItsTable) {
  using W = std::array<i32, kThreatBossActions>;
  struct Case {
    const char* what;
    AiThreatBossFacts f;
    W w;
  } cases[] = {
      {"in range", With<AiThreatBossFacts>([](AiThreatBossFacts& f) { f.inRange = true; }),
       {0, 0, 40, 70, 0, 40, 24, 40, 15, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"in range: a nearly dead, marked, fire-proof target working an object", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.inRange = f.targetLow = f.targetMarked = f.objectUser = true;
         f.fire = 50;
         f.lightning = 10;
       }),
       {0, 0, 50, 70, 0, 40, 14, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}},
      {"in range and in melee reach", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.inRange = f.inMelee = true;
         f.lightning = 10;
       }),
       {0, 0, 40, 70, 0, 0, 0, 40, 15, 0, 0, 0, 0, 0, 0, 0, 0}},
      // lured past 105 from home: W14 = 60
      {"near, a lone target, very far from home", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.inMelee = f.far = f.veryFar = f.objectUser = true;
         f.count = 1;
       }),
       {0, 0, 0, 0, 5, 0, 0, 0, 20, 15, 0, 0, 15, 25, 60, 20, 0}},
      {"near, an area skill user at home", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.inMelee = f.areaUser = true;
         f.count = 3;
       }),
       {0, 0, 0, 0, 5, 0, 25, 0, 25, 40, 0, 0, 25, 15, 0, 0, 0}},
      {"away: a lone strong area user far off on an easy game", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.areaUser = true;
         f.distance = 30;
         f.fire = 20;
         f.count = 1;
         f.score = 70;
       }),
       {0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 30, 0, 20, 15, 0, 0, 0}},
      {"away, very far from home, many targets", With<AiThreatBossFacts>([](AiThreatBossFacts& f) {
         f.far = f.veryFar = f.objectUser = true;
         f.count = 5;
         f.difficulty = 2;
         f.distance = 10;
         f.lightning = 30;
       }),
       {0, 0, 0, 0, 0, 25, 40, 0, 25, 20, 0, 0, 10, 15, 60, 15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W w{};
    AiThreatBossWeights(c.f, w.data());
    EXPECT_EQ(w, c.w);
  }
}

}  // namespace

namespace {

// Both bosses read the game's target lists: a player heads one with its pets
// behind it, list 8 holds other foes, list 9 a close stand-by. Candidates:
// the player 8 squares down the column, the husk beside the boss (in reach)
// and the husk 8 squares along the row; hand-worked scores as above.
class AiThinkBossesLists : public AiThinkBosses {
 protected:
  void SetUp() override {
    AiThinkBosses::SetUp();
    if (HasFatalFailure()) return;
    GameRoom* room = DungeonFindRoomInAct(m_game->apActs[0], x, y + 8);
    ASSERT_NE(room, nullptr);
    player = SUnitCreate(m_game, UNIT_PLAYER, 0, x, y + 8, room, SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(player, nullptr);
    if (player->dwTargetList >= TARGET_PLAYER_LISTS) TargetsStartPlayerList(m_game, player, 0);
    ASSERT_LT(player->dwTargetList, static_cast<u32>(TARGET_PLAYER_LISTS));
    StatsSetUnitStat(player, 7, 100 << 8, 0);
    StatsSetUnitStat(player, 6, 100 << 8, 0);
    for (Unit* u : {near, far}) LifePercent(u, 100);
  }
  void Place(Unit* u, i32 list) {
    TargetsRemoveUnit(m_game, u);
    if (list < 0) return;
    if (list < TARGET_PLAYER_LISTS)
      TargetsAddUnitToList(m_game, u, 0, static_cast<i32>(player->dwTargetList));
    else
      TargetsAddUnit(m_game, u, 0, list);
  }
  Unit* player = nullptr;
};

BOOL RejectAll(Unit*, Unit*) { return 0; }
BOOL AcceptAll(Unit*, Unit*) { return 1; }

TEST_F(AiThinkBossesLists, TheMostThreateningCandidateOfTheListsIsChosen) {
  ASSERT_FALSE(UnitsAreInMeleeRange(monster, player, 4));
  // list: -1 none, 0 the player's, 8 or 9; who: 0 none, 1 player, 2 near, 3 far
  struct Case {
    const char* what;
    bool playerArmed, playerDead, nearArmed;
    i32 nearList, farList;
    AiBossFilter filter;
    i32 who, count, threat, boss;
  } cases[] = {
      {"the pet out-scores its player", false, false, true, 0, -1, &AcceptAll, 2, 2, 25, 25},
      {"the armed player out-scores a bare pet", true, false, false, -1, 0, &AcceptAll, 1, 2, 2, 19},
      {"a dead player counts but scores nothing", true, true, false, -1, 0, &AcceptAll, 3, 2, 1, 17},
      {"a tie keeps the player, scored first", false, false, false, -1, 0, &AcceptAll, 1, 2, 1, 17},
      {"list 8 competes with the players", false, false, true, 8, -1, &AcceptAll, 2, 2, 25, 25},
      {"a rejected player takes its pets along", true, false, true, 0, 8, &RejectAll, 3, 1, 1, 17},
      // the player can be walked to, so the close stand-by is neither taken nor counted
      {"list 9 stands by while the chosen is reachable", false, false, true, 9, -1, &AcceptAll, 1, 1, 1, 17},
      {"nothing to score", false, false, false, -1, -1, &RejectAll, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.playerArmed ? Armed(player) : Bare(player);
    player->dwMode = c.playerDead ? 17 : 1;
    c.nearArmed ? Armed(near) : Bare(near);
    Bare(far);
    Place(near, c.nearList);
    Place(far, c.farList);
    Unit* const who[] = {nullptr, player, near, far};
    i32 score = -1, count = -1;
    EXPECT_EQ(AiThreatBossChooseTarget(m_game, monster, &score, &count, nullptr, c.filter), who[c.who]);
    EXPECT_EQ(score, c.threat);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(AiBossChooseTarget(m_game, monster, &score, &count, nullptr, c.filter), who[c.who]);
    EXPECT_EQ(score, c.boss);
    EXPECT_EQ(count, c.count);
  }
  player->dwMode = 1;
  EXPECT_EQ(AiBossChooseTarget(m_game, monster, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "no filter, no choice";
}

TEST_F(AiThinkBossesLists, FiltersKeepToTheBossesGround) {
  using Filter = BOOL (*)(Unit*, Unit*);
  struct Case {
    const char* what;
    Filter filter;
    bool otherAct, town;
    BOOL passes;
  } cases[] = {
      {"threat boss: same act, near", &AiThreatBossSameActFilter, false, false, 1},
      {"threat boss: another act", &AiThreatBossSameActFilter, true, false, 0},
      {"last boss: same act, near", &AiBossFilterCandidate, false, false, 1},
      {"last boss: another act", &AiBossFilterCandidate, true, false, 0},
      {"trio: the same level", &AiSameLevelFilter, false, false, 1},
      {"trio: the act's town is another level", &AiSameLevelFilter, false, true, 0},
  };
  Unit* inTown = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(inTown, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* u = c.town ? inTown : player;
    const u8 act = u->nAct;
    if (c.otherAct) u->nAct = static_cast<u8>(act + 1);
    EXPECT_EQ(c.filter(monster, u), c.passes);
    u->nAct = act;
  }
}

TEST_F(AiThinkBossesLists, TheLastBossRepeatsAForcedActionAndWaitsWithoutATarget) {
  struct Case {
    i32 forced;
    bool withTarget;
    i32 action;  // -1: 1 or 9
  } cases[] = {{9, true, 9}, {9, false, 9}, {15, true, 15}, {0, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "forced " << c.forced << (c.withTarget ? " with" : " without") << " a target");
    AiGeneralSetValue(monster, 1, c.forced);
    for (i32 think = 0; think < 3; ++think) {
      const i32 a = AiBossChooseAction(m_game, monster, control, c.withTarget ? player : nullptr, 1, 1, nullptr);
      if (c.action < 0)
        EXPECT_TRUE(a == 1 || a == 9) << a;
      else
        EXPECT_EQ(a, c.action);
    }
  }
  AiGeneralSetValue(monster, 1, 0);
}

TEST_F(AiThinkBossesLists, TheFirstThinkMakesHomeWhereTheBossStands) {
  ASSERT_EQ(AiGeneralFindCommand(monster, 10, 0), nullptr);
  MonsterAiThinkContext c = Context(nullptr, 0, false);
  AiThinkFinalBoss(m_game, monster, &c);
  const AiCommand* home = AiGeneralFindCommand(monster, 10, 0);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(static_cast<i32>(home->adwParams[0]), x);
  EXPECT_EQ(static_cast<i32>(home->adwParams[1]), y);
  EXPECT_EQ(NextThink(monster), 25);
}

TEST_F(AiThinkBossesLists, OneCloneFollowsTheBossAndDiesWithIt) {
  // the kit's clone class is a bare filler row: it borrows the husk's for
  // its figure, keeping its own id
  MonStatsRecord* cloneRow = DataTablesGetMonStatsRecord(570);
  ASSERT_NE(cloneRow, nullptr);
  srvtest::Keep<MonStatsRecord> keepClone(cloneRow);
  const u16 id = cloneRow->wId, base = cloneRow->wBaseId;
  *cloneRow = *row;
  cloneRow->wId = id;
  cloneRow->wBaseId = base;
  Unit* clone = AiBossSpawnClone(m_game, monster, player);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->dwClassId, 570u);
  EXPECT_EQ(AiGeneralGetOwner(m_game, clone), monster);
  EXPECT_EQ(AiGeneralGetValue(monster, 2), 1);
  EXPECT_EQ(NextThink(clone), 15);
  EXPECT_EQ(AiBossSpawnClone(m_game, monster, player), nullptr) << "one clone at a time";
  EXPECT_EQ(AiBossSpawnClone(m_game, clone, player), nullptr) << "a clone makes none";
  MonsterAiThinkContext c = Context(player, 8, false);
  c.pControl = AiGeneralGetControl(clone);
  ASSERT_NE(c.pControl, nullptr);
  AiThinkFinalBossClone(m_game, clone, &c);
  EXPECT_FALSE(SUnitIsDead(clone)) << "its boss lives";
  SUnitDmgKillUnit(m_game, monster, nullptr, 0);
  AiThinkFinalBossClone(m_game, clone, &c);
  EXPECT_TRUE(SUnitIsDead(clone)) << "its boss is gone";
}

// The first skill repeats at every think until the boss carries the held
// state, which ends the series.
TEST_F(AiThinkBossesLists, TheThreatBossRepeatsItsFirstSkillUntilHeld) {
  struct Case {
    const char* what;
    bool held;
    i32 valueAfter;
    bool stillHeld;
  } cases[] = {{"not held: the series goes on", false, 5, false}, {"held: the series ends", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AiGeneralSetValue(monster, 1, 5);
    UnitSetState(monster, 12, c.held ? 1 : 0);
    ClearThinks(monster);
    MonsterAiThinkContext ctx = Context(player, 8, false);
    AiThinkThreatBoss(m_game, monster, &ctx);
    EXPECT_EQ(AiGeneralGetValue(monster, 1), c.valueAfter);
    EXPECT_EQ(UnitHasState(monster, 12) != 0, c.stillHeld);
    // the class has no first skill here: the boss waits 2 frames either way
    EXPECT_EQ(NextThink(monster), 2);
  }
  const AiCommand* home = AiGeneralFindCommand(monster, 10, 0);
  ASSERT_NE(home, nullptr) << "home made at the first think";
  EXPECT_EQ(static_cast<i32>(home->adwParams[0]), x);
  EXPECT_EQ(static_cast<i32>(home->adwParams[1]), y);
  AiGeneralSetValue(monster, 1, 0);
  for (i32 think = 0; think < 5; ++think) {
    const i32 a = AiThreatBossChooseAction(m_game, monster, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(a == 11 || a == 4 || a == 16) << "without a target: " << a;
  }
}

// The trio takes the worst threat of its level: the player 8 squares off,
// out of reach, or the leader's own target beside it.
TEST_F(AiThinkBossesLists, TheTrioMembersCloseInOrStrike) {
  struct Case {
    const char* what;
    u32 classId;
    bool besideTarget;  // the context's target is the husk beside it
    i32 aip1, aip3;
    i32 next;           // frames to the next think, -1 none
    bool strikes;
  } cases[] = {
      {"another class does nothing", 0, false, 0, 0, -1, false},
      {"the leaper steps toward a target out of reach", 540, false, 0, 0, 10, false},
      {"the leaper strikes the target it has beside it", 540, true, 0, 100, -1, true},
      {"the thrower steps toward a target out of reach", 542, false, 0, 0, 10, false},
      {"the caster waits 10 when nothing starts", 541, false, 100, 0, 10, false},
  };
  const u32 own = monster->dwClassId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Neutral(monster);
    monster->dwClassId = c.classId ? c.classId : own;
    Aip(1, c.aip1);
    Aip(3, c.aip3);
    MonsterAiThinkContext ctx = Context(c.besideTarget ? near : nullptr, 2, c.besideTarget);
    AiThinkGuardTrio(m_game, monster, &ctx);
    monster->dwClassId = own;
    if (c.next >= 0) EXPECT_EQ(NextThink(monster), c.next);
    const bool struck = monster->dwMode == 4 || monster->dwMode == 5;
    EXPECT_EQ(struck, c.strikes) << "mode " << monster->dwMode;
    if (!c.strikes && c.next < 0) EXPECT_EQ(NextThink(monster), -1);
  }
}

}  // namespace
