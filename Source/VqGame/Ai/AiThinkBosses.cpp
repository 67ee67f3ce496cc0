/*
 * Runs the thinks of two kinds of boss, the first one's spawned copy and a group of three guards,
 * told apart by class id. Each boss think finds or stores its home square, scores the game's
 * target lists to choose a target, and gathers facts about the pair. The facts fill a weight table
 * with one entry per action number, a roll picks an entry, and a switch turns it into a walk,
 * blow, skill or idle. AI value 1 forces an action past the tables, and AI value 2 counts the
 * copies spawned. The guards skip the tables and try a fixed order of rolls, but choose targets
 * through the same scoring.
 */
#include "VqGame/Ai/AiThinkBosses.h"

#include <algorithm>

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "Corbel/Src/LogManager.h"

namespace {

constexpr i32 kStatDamageMin = 22, kStatDefence = 36, kStatBlock = 37, kStatFireResist = 39,
              kStatLightResist = 41, kStatColdResist = 43, kStatColdMax = 49, kStatFireMax = 51,
              kStatLightMax = 53, kStatMagicMax = 55, kStatPoison = 58;
constexpr i32 kStateMarked = 11;

i32 Stat(Unit* u, i32 id) { return StatsGetUnitStat(u, id, 0); }

// A monster whose class is missing or harmless is no threat at all.
bool Harmless(Unit* u) {
  // Null and non-monsters answer false, so players are never harmless and callers test for null
  // themselves. For monsters, a threat of 0 or 1 is still harmless and 2 is the first that counts.
  if (!u || u->eType != UNIT_MONSTER) return false;
  auto* d = static_cast<MonsterData*>(u->uTypeData);
  const MonStatsRecord* row = d ? d->pMonStatsTxt : nullptr;
  return !row || row->nThreat <= 1;
}

// A null skill or one without a table row is worth 0, so SkillTerm can add both hands without
// testing them.
i32 RankTimesLevel(Unit* u, Skill* s) {
  const SkillsRecord* r = s ? SkillsGetSkillsTxt(s) : nullptr;
  return r ? r->nAttackrank * SkillsGetLevel(u, s, 1) : 0;
}

// (left skill's rank x level + right skill's rank x level) / 4.
i32 SkillTerm(Unit* u) {
  if (!u->pSkills) return 0;
  return (RankTimesLevel(u, SkillsGetLeftSkillOfList(u->pSkills)) +
          RankTimesLevel(u, SkillsGetRightSkillOfList(u->pSkills))) /
         4;
}

// Half the sum of the damage stats, with poison shifted down by 8 bits first so its larger scale
// does not swamp the rest. Minimum 10, cold 20, fire 30 and a raw poison of 2560 give (60 + 10) /
// 2 = 35.
i32 Offence(Unit* c) {
  return (Stat(c, kStatDamageMin) + Stat(c, kStatColdMax) + Stat(c, kStatFireMax) + Stat(c, kStatLightMax) +
          Stat(c, kStatMagicMax) + (Stat(c, kStatPoison) >> 8)) /
         2;
}

i32 Marked(Unit* c) { return UnitHasState(c, kStateMarked) ? 100 : 0; }
i32 LowLife(Unit* c) { return AiTaticsGetLifePercent(c) < 20 ? 100 : 0; }

// 100 when the boss has strayed past the radius from home and the candidate stands inside it.
i32 HomeBonus(Unit* m, Unit* c, const AiCommand* home, i32 radius) {
  // Callers without a home pass null and get no bonus. Both tests are strict: with radius 85, a
  // boss 90 away and a candidate 40 from home give 100, but a candidate at exactly 85 gives 0.
  if (!home) return 0;
  const i32 hx = static_cast<i32>(home->adwParams[0]), hy = static_cast<i32>(home->adwParams[1]);
  return AiTaticsGetDistanceToPoint(m, hx, hy) > radius && AiTaticsGetDistanceToPoint(c, hx, hy) < radius ? 100
                                                                                                           : 0;
}

}  // namespace

// A weighted sum over 22 of reach, home bonus, defences, skills, damage and low life. A sum that
// comes to 0 is raised to 1, so a harmless candidate's 0 stays below an ordinary one with nothing
// to its credit.
i32 AiThreatBossScore(Unit* monster, Unit* candidate, const AiCommand* home) {
  if (!monster || !candidate || Harmless(candidate)) return 0;
  const bool inRange = UnitIsInAttackRange(monster, candidate, 0) != 0;
  const i32 homeBonus = HomeBonus(monster, candidate, home, 85);
  // Cold resistance counts only in attack range. Defence 30, block 20, light 10, fire 5 and cold
  // 15 in range give (15 + 4 x 70 + 10 + 5) / 15 = 20.
  const i32 defence = ((inRange ? Stat(candidate, kStatColdResist) : 0) +
                       4 * (Stat(candidate, kStatDefence) + 2 * Stat(candidate, kStatBlock)) +
                       Stat(candidate, kStatLightResist) + Stat(candidate, kStatFireResist)) /
                      15;
  const i32 reach = inRange ? 100 : (!AiTaticsNotInMeleeReach(monster, candidate) ? 75 : 0);
  // The 64-bit factors keep large stats from overflowing the sum. Reach 100, no home bonus,
  // defence 20, skill term 10, marked, offence 35 and ample life give (500 + 20 + 2 x 245) / 22 =
  // 45.
  const i64 score = (5LL * (homeBonus + reach) + defence +
                     2LL * (SkillTerm(candidate) + 2 * Marked(candidate) + Offence(candidate)) +
                     3 * LowLife(candidate)) /
                    22;
  return score == 0 ? 1 : static_cast<i32>(score);
}

// The sibling of AiThreatBossScore with the same divisor, but cold resistance always counts and
// the home radius is 75. Here the floor of 1 also catches negative sums.
i32 AiBossScoreTarget(Unit* boss, Unit* candidate, const AiCommand* home) {
  if (!boss || !candidate || Harmless(candidate)) return 0;
  const i32 a = (4 * Stat(candidate, kStatDefence) + 8 * Stat(candidate, kStatBlock) +
                 Stat(candidate, kStatFireResist) + Stat(candidate, kStatLightResist) +
                 Stat(candidate, kStatColdResist)) /
                15;
  const i32 reach = UnitIsInAttackRange(boss, candidate, 0) ? 100 : (!UnitsAreInMeleeRange(candidate, boss, 4) ? 75 : 0);
  const i64 score = (a + 2LL * (Offence(candidate) + SkillTerm(candidate) + 2 * Marked(candidate)) +
                     5LL * (HomeBonus(boss, candidate, home, 75) + reach) + 3 * LowLife(candidate)) /
                    22;
  return score < 1 ? 1 : static_cast<i32>(score);
}

namespace {
// The weight of idling grows as the boss loses life. At 40 percent with d0 75 on difficulty 0 it
// is 100 - 40 + 75 = 135, and with other 50 on the higher difficulties 110.
i32 Rest(const AiBossFacts& f, i32 d0, i32 other) { return 100 - f.lifePercent + (f.difficulty == 0 ? d0 : other); }
}  // namespace

// Each index is the action number AiBossExecute switches on, so entries cannot be reordered alone.
// At full life on difficulty 0, with an unmarked target of 33 percent life or more and
// approachOpen set, the weights sum to 380 and action 10 holds 150 of them.
void AiBossWeightsInRange(const AiBossFacts& f, i32 w[kBossActions]) {
  const i32 t[kBossActions] = {0, Rest(f, 75, 50), 0, 0, 0, 0, 0, 0, 20, 30, f.targetBelow33 ? 200 : 150, 10, 10,
                               f.difficulty == 0 ? 45 : 70, 40, 0};
  std::copy(t, t + kBossActions, w);
  if (f.targetMarked) w[8] = w[11] = w[13] = 0;
  if (!f.approachOpen) w[11] = w[12] = w[13] = 0;
}

// The adjustments run in order and later ones build on or override earlier ones, so moving a line
// changes the odds. Entries may end below 0, which AiBossPickAction counts as 0.
void AiBossWeightsOpen(const AiBossFacts& f, i32 w[kBossActions]) {
  // The last entry fades with the copies already spawned: 20 with none, 10 after one, 0 from two
  // on.
  const i32 t[kBossActions] = {0,  Rest(f, 125, 100), 5,  5, 5, 0, 5, 0, 40, 40, 0, 70, 80,
                               f.difficulty == 0 ? 40 : 60, 20, std::max(0, 10 * (2 - f.clones))};
  std::copy(t, t + kBossActions, w);
  if (f.distance > 35) {
    w[6] = 15;
    w[13] = 0;
  }
  if (f.distance > 25) {
    w[14] = 30;
    w[11] = 0;
  }
  if (f.count < 2) w[11] -= 10;
  if (f.count > 3) w[13] += 25;
  if (f.score > 60) w[8] = 70;
  // Must follow the score test: one candidate with score 80 on difficulty 0 sets w[8] to 70 and
  // then clears it again.
  if (f.count < 2 && f.bonusDifficulty < 2) w[8] = 0;
  if (f.threatSkill && !f.far75) {
    w[6] += 30;
    w[11] += 10;
    w[14] += 15;
  }
  // Adds to what distance already set: at distance 40 and far from home, w[6] goes from 15 to 40
  // and w[14] from 30 to 65.
  if (f.far75) {
    w[6] += 25;
    w[14] += 35;
    w[2] = 0;
    w[3] = 25;
  }
  if (f.far100) w[5] = 60;
  if (f.nearHome) w[7] = 0;
}

// Actions 10 to 15 start at 0 and come into play only through the conditions below. The threat
// skill and far75 branches exclude each other, so w[13] is either 50 or 25 when one of them holds.
void AiBossWeightsBlocked(const AiBossFacts& f, i32 w[kBossActions]) {
  const i32 rest = Rest(f, 125, 100);
  const i32 t[kBossActions] = {0, rest, 20, 20, 20, 0, 20, 0, 80, 70, 0, 0, 0, 0, 0, 0};
  std::copy(t, t + kBossActions, w);
  if (f.count < 2) {
    w[2] = 45;
    w[10] = 25;
  }
  if (f.threatSkill && !f.far75) w[14] = w[13] = 50;
  if (f.far75) {
    w[2] = w[6] = 0;
    w[3] = 35;
    w[11] = w[13] = 25;
  }
  if (f.far100) w[5] = 60;
}

// A weighted draw. With 75 on action 1, 20 on 8 and 30 on 9 the sum is 125; a roll of 80 passes 75
// and falls below 95, so action 8 is returned. The callback must answer 0 to n - 1. When no weight
// is positive the answer is 1, the idle action, and nothing is rolled.
i32 AiBossPickAction(const i32 w[kBossActions], i32 (*rollBelow)(void* arg, i32 n), void* arg) {
  // Clamped before the sum so it stays far below 2^31 whatever the tables hold.
  i32 sum = 0;
  for (i32 i = 0; i < kBossActions; ++i) sum += std::clamp(w[i], 0, 0xFFFF);
  if (sum <= 0) return 1;
  const i32 r = rollBelow(arg, sum);
  i32 run = 0;
  for (i32 i = 0; i < kBossActions; ++i) {
    // Must clamp exactly as the sum did, or the running total would no longer end at the number
    // rolled against. An entry of 0 leaves the total unchanged and so can never be picked.
    run += std::clamp(w[i], 0, 0xFFFF);
    if (r < run) return i;
  }
  return 1;
}

namespace {
bool AreaSkill(Unit* u, Skill* s) {
  if (!s) return false;
  const i32 id = SkillsGetSkillId(s), level = SkillsGetLevel(u, s, 1);
  // Two ids count at any level, while 51 needs level 4 and 27 needs level 8.
  return id == 56 || id == 59 || (id == 51 && level > 3) || (id == 27 && level > 7);
}
}  // namespace

// One such skill in either hand is enough; a null target or one without a skill list has none.
BOOL AiBossTargetHasThreatSkill(Unit* target) {
  if (!target || !target->pSkills) return 0;
  return AreaSkill(target, SkillsGetRightSkillOfList(target->pSkills)) ||
                 AreaSkill(target, SkillsGetLeftSkillOfList(target->pSkills))
             ? 1
             : 0;
}

namespace {

void InRange(const AiThreatBossFacts& f, i32* w) {
  const i32 t[kThreatBossActions] = {0, 0, 40, 70, 0, 40, 24, 40, 15, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(t, t + kThreatBossActions, w);
  if (f.targetLow) w[2] = 50;
  if (f.targetMarked) w[7] = w[8] = 0;
  // Leans action 6 by the weaker resistance: 24 becomes 14 when fire resistance is the higher, 34
  // when lightning is, and stays 24 when they are equal.
  w[6] += f.fire > f.lightning ? -10 : (f.fire < f.lightning ? 10 : 0);
  // Comes after the lean so that melee reach clears the entry whatever the resistances added.
  if (f.inMelee) w[5] = w[6] = 0;
  if (f.objectUser) w[15] = 10;
}

void NearBy(const AiThreatBossFacts& f, i32* w) {
  const i32 t[kThreatBossActions] = {0, 0, 0, 0, 5, 0, 25, 0, 25, 40, 0, 0, 25, 0, 0, 0, 0};
  std::copy(t, t + kThreatBossActions, w);
  if (f.count < 2) {
    w[8] -= 5;
    w[6] = 0;
    w[1] = 25;
    w[9] = 0;
  }
  if (f.areaUser && !f.far) w[13] = 15;
  if (f.far) {
    w[1] = 0;
    w[12] = 15;
    w[13] = 25;
    // Revives an entry the low count has just cleared. One candidate far from home takes w[9] from
    // 40 to 0, then to 20, then to 15; with two or more it keeps 40.
    if (w[9] == 0) w[9] = 20;
    if (f.count < 2) w[9] -= 5;
  }
  if (f.veryFar) w[14] = 60;
  if (f.objectUser) w[15] = 20;
}

void Away(const AiThreatBossFacts& f, i32* w) {
  const i32 t[kThreatBossActions] = {0, 0, 0, 0, 0, 25, 25, 0, 15, 20, 10, 0, 20, 0, 0, 0, 0};
  std::copy(t, t + kThreatBossActions, w);
  if (f.distance > 25) {
    w[8] -= 5;
    w[10] = 20;
    w[5] = 0;
  }
  // The same lean as in range, but applied to actions 6 and 8 both. A lone target with the higher
  // fire resistance leaves w[6] at 25 - 10 - 10 = 5.
  const i32 lean = f.fire > f.lightning ? -10 : (f.fire < f.lightning ? 10 : 0);
  w[6] += lean;
  w[8] += lean;
  if (f.count < 2) w[6] -= 10;
  if (f.count > 3) w[6] += 5;
  if (f.score > 60) w[9] += 10;
  if (f.count < 2 && f.difficulty <= 1) w[9] = 0;
  if (f.far) {
    w[1] = 0;
    w[12] = 10;
    w[10] = 0;
    w[13] = 15;
    // Runs after the low count test on purpose of order: an entry cleared there comes back as 10
    // when far, and the very far branch then makes it 20.
    if (w[9] == 0) w[9] = 10;
  } else if (f.areaUser) {
    w[6] += 10;
    w[10] = 30;
    w[13] = 15;
  }
  if (f.veryFar) {
    w[9] = 20;
    w[14] = 60;
  }
  if (f.objectUser) w[15] = 15;
}

}  // namespace

// Attack range is tested first, so a target both in range and in melee reach uses the in-range
// table, which handles melee itself. Each helper overwrites the whole array, so w need not be
// initialised.
void AiThreatBossWeights(const AiThreatBossFacts& f, i32 w[kThreatBossActions]) {
  if (f.inRange) {
    InRange(f, w);
  } else if (f.inMelee) {
    NearBy(f, w);
  } else {
    Away(f, w);
  }
}

namespace {

i32 PointDistance(Unit* from, Unit* to) {
  i32 x = 0, y = 0;
  UnitGetCoords(to, &x, &y);
  return UnitGetDistanceToPoint(from, x, y);
}

bool SameAct(Unit* a, Unit* b) { return a->nAct == b->nAct; }

// A trial walk toward the unit; the path's own type and target come back after.
bool NoPathTo(Unit* monster, Unit* target) {
  auto* path = static_cast<UnitPath*>(monster->hPath);
  // Without a path or a target the answer is "unreachable", which lets ChooseTarget fall back on
  // list 9 when nothing else was chosen.
  if (!path || !target) return true;
  // The trial overwrites the type, target point and target unit, so all three are saved first and
  // put back before returning.
  const i32 type = PathGetType(path), tx = PathGetTargetX(path), ty = PathGetTargetY(path);
  Unit* tu = PathGetTargetUnit(path);
  i32 x = 0, y = 0;
  UnitGetCoords(target, &x, &y);
  PathSetType(path, 2);
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, x, y);
  const i32 steps = PathFindPath(path, monster, 0);
  PathSetType(path, type);
  PathSetTargetCoords(path, tx, ty);
  PathSetTargetUnit(path, tu);
  return steps <= 0;
}

// A running maximum over the candidates. The start of -1 lets a candidate worth 0 still be chosen
// when there is nothing better, and the strict comparison keeps the first of equals: scores 12,
// 30, 30 keep the second unit, with a count of 3.
struct BossChoice {
  Unit* monster;
  const AiCommand* home;
  i32 (*score)(Unit*, Unit*, const AiCommand*);
  Unit* best = nullptr;
  i32 bestScore = -1;
  i32 count = 0;

  i32 Score(Unit* u) const {
    // a dead player still counts but is worth nothing
    if (u->eType == UNIT_PLAYER && (u->dwMode == 0 || u->dwMode == 17)) return 0;
    return score(monster, u, home);
  }
  void Consider(Unit* u) {
    // Null entries and the boss itself are left out of the count as well, which matters because
    // the weight tables read it.
    if (!u || u == monster) return;
    const i32 s = Score(u);
    ++count;
    if (s > bestScore) best = u, bestScore = s;
  }
};

// Lists 0-7 by their players, list 8 in the act, then list 9's best in the
// act when it stands close and the chosen one is out of reach and unreachable.
// altOutOfRange: the range test is of list 9's unit rather than of the chosen.
Unit* ChooseTarget(KGAMEDATA* game, Unit* monster, i32* score, i32* count, const AiCommand* home,
                   AiBossFilter filter, i32 (*scoreFn)(Unit*, Unit*, const AiCommand*), bool altOutOfRange) {
  // Both results are cleared before any early return, so callers can read them even when no target
  // comes back.
  if (score) *score = 0;
  if (count) *count = 0;
  if (!game || !monster || !filter) return nullptr;
  BossChoice c{monster, home, scoreFn};
  for (i32 list = 0; list < TARGET_PLAYER_LISTS; ++list) {
    TargetListNode* head = TargetsGetList(game, list);
    if (!head) continue;
    Unit* player = head->pUnit;
    if (!player || player->eType != UNIT_PLAYER) {
      // the lists are ours; a list with no player at its head is skipped, not trusted
      LogPrintf("[AiBossChooseTarget] target list %d is not headed by a player", list);
      continue;
    }
    // Only the player at the head is tested. The units listed behind that player are taken or
    // skipped together with it.
    if (!filter(monster, player)) continue;
    for (TargetListNode* n = head; n; n = n->pNext) c.Consider(n->pUnit);
  }
  // List 8 does not pass through the filter; being in the same act is enough.
  for (TargetListNode* n = TargetsGetList(game, 8); n; n = n->pNext)
    if (n->pUnit && SameAct(monster, n->pUnit)) c.Consider(n->pUnit);
  // Kept as a separate choice so that list 9's units neither compete on score nor raise the count
  // handed to the weights.
  BossChoice alt{monster, home, scoreFn};
  for (TargetListNode* n = TargetsGetList(game, 9); n; n = n->pNext)
    if (n->pUnit && SameAct(monster, n->pUnit)) alt.Consider(n->pUnit);
  if (alt.best && alt.best != c.best && UnitGetDistance(monster, alt.best) < 5) {
    Unit* ranged = altOutOfRange ? alt.best : c.best;
    const bool outOfRange = !ranged || !UnitIsInAttackRange(monster, ranged, 0);
    // The path trial comes last because it is reached only when the cheaper range test has already
    // failed. The replacement carries its own score along, so the score returned belongs to the
    // unit returned.
    if (outOfRange && NoPathTo(monster, c.best)) c.best = alt.best, c.bestScore = alt.bestScore;
  }
  if (score) *score = c.best ? c.bestScore : 0;
  if (count) *count = c.count;
  return c.best;
}

}  // namespace

// The limit of 1020 is included here, while AiBossFilterCandidate stops just short of it.
BOOL AiThreatBossSameActFilter(Unit* monster, Unit* candidate) {
  return monster && candidate && SameAct(monster, candidate) && PointDistance(monster, candidate) <= 1020;
}

// Units without a room fail, since their level cannot be told.
BOOL AiSameLevelFilter(Unit* monster, Unit* candidate) {
  GameRoom* a = monster ? UnitGetRoom(monster) : nullptr;
  GameRoom* b = candidate ? UnitGetRoom(candidate) : nullptr;
  return a && b && DungeonGetLevelId(a) == DungeonGetLevelId(b);
}

BOOL AiBossFilterCandidate(Unit* boss, Unit* candidate) {
  return boss && candidate && SameAct(boss, candidate) && PointDistance(boss, candidate) < 1020;
}

Unit* AiThreatBossChooseTarget(KGAMEDATA* game, Unit* monster, i32* score, i32* count, const AiCommand* home,
                               AiBossFilter filter) {
  // With false, the range test looks at the chosen unit, so list 9 can take over only when that
  // unit is out of attack range and unreachable, or when none was chosen.
  return ChooseTarget(game, monster, score, count, home, filter, &AiThreatBossScore, false);
}

Unit* AiBossChooseTarget(KGAMEDATA* game, Unit* boss, i32* score, i32* count, const AiCommand* home,
                         AiBossFilter filter) {
  return ChooseTarget(game, boss, score, count, home, filter, &AiBossScoreTarget, true);
}

namespace {

constexpr u32 kCommandHome = 10;
constexpr i32 kCloneClass = 570;
constexpr i32 kStatMaxLife = 7, kStatMaxMana = 9;

// Capped at 2 so that sums such as 12 - 4 x difficulty stay positive.
i32 Difficulty(KGAMEDATA* game) { return game->bDifficulty > 2 ? 2 : game->bDifficulty; }

const MonStatsRecord* RowOf(Unit* m) {
  auto* d = m && m->eType == UNIT_MONSTER ? static_cast<MonsterData*>(m->uTypeData) : nullptr;
  return d ? d->pMonStatsTxt : nullptr;
}

// Skill n (1..8) of the class and its mode; -1 without one.
i32 ClassSkill(Unit* m, i32 n, u32* mode = nullptr) {
  const MonStatsRecord* row = RowOf(m);
  if (!row || row->wSkill[n - 1] == 0xFFFF) return -1;
  if (mode) *mode = row->nSkillMode[n - 1];
  return row->wSkill[n - 1];
}

// Answers 0 both for an empty slot and for a refused skill, so callers treat the two alike.
i32 UseClassSkill(KGAMEDATA* game, Unit* m, i32 n, Unit* on, i32 x = 0, i32 y = 0) {
  u32 mode = 0;
  const i32 skill = ClassSkill(m, n, &mode);
  return skill < 0 ? 0 : AiTaticsUseSkill(game, m, mode, skill, on, x, y);
}

// The boss's home, pushed from its square the first time.
const AiCommand* Home(KGAMEDATA* game, Unit* m) {
  if (const AiCommand* h = AiGeneralFindCommand(m, kCommandHome, 0)) return h;
  AiCommand rec{};
  rec.dwId = kCommandHome;
  rec.adwParams[0] = static_cast<u32>(UnitGetX(m));
  rec.adwParams[1] = static_cast<u32>(UnitGetY(m));
  AiGeneralPushCommand(game, m, &rec);
  // The local record ends with this call, so the stored command is looked up again for the caller
  // to keep using.
  return AiGeneralFindCommand(m, kCommandHome, 0);
}

i32 FromHome(Unit* m, const AiCommand* home) {
  return home ? AiTaticsGetDistanceToPoint(m, static_cast<i32>(home->adwParams[0]),
                                           static_cast<i32>(home->adwParams[1]))
              : 0;
}

// Has the callback form AiBossPickAction expects. The void pointer must be a unit, because the
// roll advances that unit's own seed.
i32 RollBelow(void* unit, i32 n) { return static_cast<i32>(SeedRoll(&static_cast<Unit*>(unit)->tSeed, n)); }

// Leaves out the unit whose id is self, since AiBossSpawnClone enters the boss as its own owner
// and it could otherwise count as its own follower.
void CountLiving(Unit* follower, void* arg, i32 self) {
  if (follower && !SUnitIsDead(follower) && static_cast<i32>(follower->dwUnitId) != self) ++*static_cast<i32*>(arg);
}

// Guards the array of five acts; an act number beyond it gives null.
WorldAct* ActOf(KGAMEDATA* game, Unit* m) { return m->nAct < 5 ? game->apActs[m->nAct] : nullptr; }

bool IsClone(Unit* m) { return m && m->dwClassId == static_cast<u32>(kCloneClass); }

}  // namespace

// Returns the action number for AiBossExecute. A non-zero AI value 1 wins over everything, and
// without a target only wandering off an occupied square, action 9 or idling are possible.
i32 AiBossChooseAction(KGAMEDATA* game, Unit* boss, MonsterAiControl* control, Unit* target, i32 score, i32 count,
                       const AiCommand* home) {
  if (!game || !boss) return 0;
  if (const i32 forced = AiGeneralGetValue(boss, 1)) return forced;
  if (!target) {
    if (CollisionTestPattern(UnitGetRoom(boss), UnitGetX(boss), UnitGetY(boss), PathGetUnitSize(boss), 64)) return 4;
    return RollBelow(boss, 100) < 8 ? 9 : 1;
  }
  (void)control;
  AiBossFacts f;
  f.lifePercent = AiTaticsGetLifePercent(boss);
  f.difficulty = Difficulty(game);
  f.bonusDifficulty = f.difficulty;
  f.targetBelow33 = AiTaticsGetLifePercent(target) < 33;
  f.targetMarked = UnitHasState(target, kStateMarked);
  // Holds the answer of AiTaticsNotInMeleeReach, not a collision test. So the open table serves
  // targets beyond melee reach, and the blocked one targets within reach but outside attack range.
  f.approachOpen = AiTaticsNotInMeleeReach(boss, target) != 0;
  f.distance = UnitGetDistance(boss, target);
  f.count = count;
  f.score = score;
  f.threatSkill = AiBossTargetHasThreatSkill(target) != 0;
  // Measures the boss itself from home, whereas AiThreatBossChooseAction measures the target.
  const i32 away = FromHome(boss, home);
  f.far75 = home && away > 75;
  f.far100 = home && away > 100;
  // AiBossSpawnClone raises this value and nothing here lowers it, so it counts copies ever made
  // rather than those alive.
  f.clones = AiGeneralGetValue(boss, 2);
  i32 w[kBossActions];
  if (UnitIsInAttackRange(boss, target, 0))
    AiBossWeightsInRange(f, w);
  else if (f.approachOpen)
    AiBossWeightsOpen(f, w);
  else
    AiBossWeightsBlocked(f, w);
  return AiBossPickAction(w, &RollBelow, boss);
}

// Makes at most one living copy at a time: any living follower blocks it, and a copy cannot make
// another. Returns null when blocked or when no room, free square or unit can be had.
Unit* AiBossSpawnClone(KGAMEDATA* game, Unit* boss, Unit* target) {
  if (!game || !boss) return nullptr;
  i32 living = 0;
  AiGeneralForEachFollower(boss, &living, static_cast<i32>(boss->dwUnitId), &CountLiving);
  if (living > 0 || IsClone(boss)) return nullptr;
  if (!DataTablesGetMonStatsRecord(kCloneClass)) {
    LogPrintf("[AiBossSpawnClone] clone class %d is not in the monster table", kCloneClass);
    return nullptr;
  }
  Unit* at = target ? target : boss;
  // Rolls 0 to 23 less 12, so each axis lands between 12 squares below and 11 above the anchor.
  i32 x = UnitGetX(at) + RollBelow(boss, 24) - 12, y = UnitGetY(at) + RollBelow(boss, 24) - 12;
  GameRoom* room = DungeonFindRoomInAct(ActOf(game, boss), x, y);
  if (!room) room = UnitGetRoom(at), x = UnitGetX(at), y = UnitGetY(at);
  // the rolled square may be a wall: the nearest square the clone fits on
  if (!room || !MonsterFindFreeSquare(game, room, nullptr, kCloneClass, &x, &y, 0)) return nullptr;
  // The free square may lie in a neighbouring room, so the room is looked up again for the final
  // coordinates.
  room = DungeonFindRoomInAct(ActOf(game, boss), x, y);
  Unit* clone = room ? MonsterSpawnAt(game, room, x, y, kCloneClass, 1, -1, 0) : nullptr;
  if (!clone) return nullptr;
  clone->dwFlags |= 0x4020000;
  AiTaticsThinkAfter(game, clone, 15);
  // the boss leads its own group: its followers are found through its owner
  AiGeneralSetOwner(game, boss, boss->dwUnitId, UNIT_MONSTER, 1, 0);
  // Needed for the copy's own think, which looks up its owner and dies without one.
  AiGeneralSetOwner(game, clone, boss->dwUnitId, UNIT_MONSTER, 1, 0);
  AiGeneralAddFollower(game, boss, clone);
  AiGeneralSetValue(boss, 2, AiGeneralGetValue(boss, 2) + 1);
  return clone;
}

void AiBossExecute(KGAMEDATA* game, Unit* boss, Unit* target, i32 action, const AiCommand* home) {
  if (!game || !boss) return;
  const bool needsTarget = action == 2 || action == 3 || action == 6 || (action >= 8 && action <= 14);
  // The cases named above read the target or aim at it, so without one they become action 0, which
  // idles 5 frames.
  if (!target && needsTarget) action = 0;
  switch (action) {
    case 1:
      return AiTaticsIdle(game, boss, Difficulty(game) == 0 ? 35 : Difficulty(game) == 1 ? 15 : 5);
    case 2:
    case 6:
      AiTaticsWalkToUnitSteps(game, boss, target, 12);
      return;
    case 3:
      AiTaticsApproach(game, boss, target, 6, 1);
      return;
    case 4:
      AiTaticsWander(game, boss, 16);
      return;
    case 5:
      if (home)
        AiTaticsWalkToPoint(game, boss, static_cast<i32>(home->adwParams[0]), static_cast<i32>(home->adwParams[1]));
      return;
    case 8: {
      // Slot 6 goes to monsters and to players with more life than mana; players with at least as
      // much mana get slot 7. Life 200 and mana 300 lead to slot 7. A player also gets slot 7 when
      // slot 6 is empty.
      const bool manaRich = target->eType == UNIT_PLAYER &&
                            StatsGetUnitStat(target, kStatMaxMana, 0) >= StatsGetUnitStat(target, kStatMaxLife, 0);
      if (ClassSkill(boss, 6) >= 0 && !manaRich)
        UseClassSkill(game, boss, 6, target);
      else if (target->eType == UNIT_PLAYER)
        UseClassSkill(game, boss, 7, target);
      return;
    }
    case 9:
      AiTaticsUseSkill(game, boss, 9, 315, target, 0, 0);
      return;
    case 10:
      AiTaticsModeOnUnit(game, boss, 5, target);
      return;
    case 11:
      // The boss must own the skill before using it, so it is added at level 1 the first time.
      if (!SkillsGetUnitSkill(boss, 316))
        if (Skill* s = SkillsAddSkill(boss, 316)) s->nSkillLevel = 1;
      AiTaticsUseSkill(game, boss, 10, 316, target, 0, 0);
      return;
    case 12:
      AiTaticsUseSkill(game, boss, 8, 317, target, 0, 0);
      return;
    case 13:
      AiTaticsUseSkill(game, boss, 4, 318, target, 0, 0);
      return;
    case 14: {
      i32 x = UnitGetX(target), y = UnitGetY(target);
      if (boss->dwClassId != 709) {
        // 25 squares straight away from the target
        const i32 dx = UnitGetX(boss) - x, dy = UnitGetY(boss) - y;
        // The floor of 1 prevents a division by zero when the distance is 0. With the boss at x
        // 110, the target at 100 and distance 10, x becomes 110 + 10 x 25 / 10 = 135.
        const i32 d = std::max(1, UnitGetDistance(boss, target));
        x = UnitGetX(boss) + dx * 25 / d;
        y = UnitGetY(boss) + dy * 25 / d;
      }
      i32 fx = x, fy = y;
      GameRoom* room = DungeonFindRoomInAct(ActOf(game, boss), x, y);
      if (!room || !MonsterFindFreeSquare(game, room, nullptr, static_cast<i32>(boss->dwClassId), &fx, &fy, 0))
        return AiTaticsIdle(game, boss, 5);
      // Class 709 aims at the target's own square, so the search above only decides whether the
      // skill is tried, and its result is dropped.
      if (boss->dwClassId == 709) fx = x, fy = y;
      UseClassSkill(game, boss, 5, nullptr, fx, fy);
      return;
    }
    case 15:
      AiBossSpawnClone(game, boss, target);
      return AiTaticsIdle(game, boss, 5);
    default:
      return AiTaticsIdle(game, boss, 5);
  }
}

namespace {
// Home must be known before the choice, because scores and weights both measure from it. A copy
// without a target idles 15 frames and leaves before any action is rolled.
void FinalBossThink(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool clone) {
  if (!game || !m || !ctx || !ctx->pControl) return;
  const AiCommand* home = Home(game, m);
  i32 score = 0, count = 0;
  Unit* target = AiBossChooseTarget(game, m, &score, &count, home, &AiBossFilterCandidate);
  if (clone && !target) return AiTaticsIdle(game, m, 15);
  i32 action = AiBossChooseAction(game, m, ctx->pControl, target, score, count, home);
  // a clone keeps to plain blows and never copies itself
  if (clone && (action == 7 || action == 9 || action == 14 || action == 15)) action = 2;
  AiBossExecute(game, m, target, action, home);
  // Replaces any think the action scheduled, so the next one comes 25 frames on even after the
  // 35-frame idle.
  AiTaticsThinkAfter(game, m, 25);
}
}  // namespace

void AiThinkFinalBoss(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  FinalBossThink(game, monster, ctx, false);
}

void AiThinkFinalBossClone(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster) return;
  Unit* owner = AiGeneralGetOwner(game, monster);
  // Checked before anything else, so a copy whose owner is dead or gone dies at its next think,
  // with no killer named.
  if (!owner || SUnitIsDead(owner)) return SUnitDmgKillUnit(game, monster, nullptr, 0);
  FinalBossThink(game, monster, ctx, true);
}

namespace {
constexpr i32 kStateSkillHeld = 12;
constexpr i32 kEventAi = 2;

i32 HomeX(const AiCommand* h) { return static_cast<i32>(h->adwParams[0]); }
i32 HomeY(const AiCommand* h) { return static_cast<i32>(h->adwParams[1]); }

// Idle 12, 8 or 4 frames by difficulty.
void Rest(KGAMEDATA* game, Unit* m) { AiTaticsIdle(game, m, 12 - 4 * Difficulty(game)); }

// Class skill n on the target; idle 2 without the skill or when it does not start.
void SkillOrWait(KGAMEDATA* game, Unit* m, i32 n, Unit* target) {
  if (!UseClassSkill(game, m, n, target)) AiTaticsIdle(game, m, 2);
}

// The aura of Skill8, when the boss does not carry its state yet.
bool RaiseAura(KGAMEDATA* game, Unit* m, Unit* target) {
  u32 mode = 0;
  const i32 skill = ClassSkill(m, 8, &mode);
  const SkillsRecord* r = skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
  if (!r || r->nAurastate < 0 || UnitHasState(m, r->nAurastate)) return false;
  return AiTaticsUseSkill(game, m, mode, skill, target, 0, 0) != 0;
}

// Tries the whole way, then half of it, then idles 2 frames, clearing pending AI events after each
// refusal. The home must not be null.
void ReturnHome(KGAMEDATA* game, Unit* m, const AiCommand* home) {
  AiTaticsSetMoveParams(m, 0, 50, 100);
  if (AiTaticsWalkToPointHold(game, m, HomeX(home), HomeY(home))) return;
  EventRemoveUnitEventsOfType(game, m, kEventAi, 0);
  // halfway, rounded toward home
  const i32 mx = UnitGetX(m), my = UnitGetY(m);
  // Home 100 and boss 151 give 100 + 25 = 125, and a boss at 49 gives 100 - 25 = 75, since integer
  // division drops the half on home's side.
  const i32 hx = HomeX(home) - (HomeX(home) - mx) / 2, hy = HomeY(home) - (HomeY(home) - my) / 2;
  if (AiTaticsWalkToPointHold(game, m, hx, hy)) return;
  EventRemoveUnitEventsOfType(game, m, kEventAi, 0);
  AiTaticsIdle(game, m, 2);
}
}  // namespace

i32 AiThreatBossChooseAction(KGAMEDATA* game, Unit* monster, Unit* target, i32 score, i32 count,
                             const AiCommand* home) {
  if (!game || !monster) return 11;
  if (const i32 forced = AiGeneralGetValue(monster, 1)) return forced;
  if (!target) {
    if (CollisionTestPattern(UnitGetRoom(monster), UnitGetX(monster), UnitGetY(monster), 2, 64)) return 16;
    return RollBelow(monster, 1000) < 1 ? 4 : 11;
  }
  AiThreatBossFacts f;
  f.inRange = UnitIsInAttackRange(monster, target, 0) != 0;
  f.inMelee = !AiTaticsNotInMeleeReach(monster, target);
  f.targetLow = AiTaticsGetLifePercent(target) < 20;
  f.targetMarked = UnitHasState(target, kStateMarked);
  f.fire = Stat(target, kStatFireResist);
  f.lightning = Stat(target, kStatLightResist);
  f.areaUser = AiBossTargetHasThreatSkill(target) != 0;
  // The target's distance from home, not the boss's, so the far entries answer to where the fight
  // would lead. Very far (over 105) always implies far (over 85).
  const i32 fromHome = home ? AiTaticsGetDistanceToPoint(target, HomeX(home), HomeY(home)) : 0;
  f.far = fromHome > 85;
  f.veryFar = fromHome > 105;
  f.distance = UnitGetDistance(monster, target);
  f.count = count;
  f.score = score;
  f.difficulty = Difficulty(game);
  i32 w[kThreatBossActions];
  AiThreatBossWeights(f, w);
  if (AiCanUseSkillAt(game, monster, 199, target, UnitGetX(target), UnitGetY(target))) w[9] = 0;
  // weights below 0 count as 0, so the sum stays small and positive
  i32 sum = 0;
  // The clamped value is written back, so the loop below adds up the very numbers that were summed
  // here.
  for (i32& v : w) sum += (v = std::clamp(v, 0, 0xFFFF));
  if (sum <= 0) return 11;
  const i32 r = RollBelow(monster, sum);
  for (i32 i = 0, run = 0; i < kThreatBossActions; ++i)
    if (r < (run += w[i])) return i;
  return 11;
}

void AiThinkThreatBoss(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) {
  if (!game || !m || !ctx || !ctx->pControl) return;
  const AiCommand* home = Home(game, m);
  i32 score = 0, count = 0;
  Unit* target = AiThreatBossChooseTarget(game, m, &score, &count, home, &AiThreatBossSameActFilter);
  const i32 action = AiThreatBossChooseAction(game, m, target, score, count, home);
  // The aura goes before any action but 5, which must be able to finish its chain. Raising it also
  // drops a forced action.
  if (action != 5 && RaiseAura(game, m, target)) return AiGeneralSetValue(m, 1, 0);
  // A forced action lasts one think unless its case sets it again, as action 5 does.
  AiGeneralSetValue(m, 1, 0);
  // Actions 14, 15 and 16 use the home or nothing at all, so they pass without a target.
  const bool needsTarget = action >= 1 && action <= 13 && action != 11;
  if (needsTarget && !target) return Rest(game, m);
  switch (action) {
    case 1:
      AiTaticsSetMoveParams(m, 0, 20, 0);
      if (!AiTaticsWalkToPoint(game, m, UnitGetX(target), UnitGetY(target))) Rest(game, m);
      return;
    case 2:
    case 3:
    case 4:
      if (!AiTaticsModeOnUnit(game, m, action == 2 ? 4 : action == 3 ? 5 : 11, target)) Rest(game, m);
      return;
    case 5:
      // Action 5 forces itself through value 1 and repeats at each think until the boss carries
      // state 12. It then clears the state and idles 2 frames; with value 1 already 0, the next
      // think chooses freely.
      if (UnitHasState(m, kStateSkillHeld)) {
        UnitSetState(m, kStateSkillHeld, 0);
        return AiTaticsIdle(game, m, 2);
      }
      AiGeneralSetValue(m, 1, 5);
      return SkillOrWait(game, m, 1, target);
    case 6: return SkillOrWait(game, m, 3, target);
    case 7: return SkillOrWait(game, m, 2, target);
    case 8: return SkillOrWait(game, m, 4, target);
    case 9: return SkillOrWait(game, m, 7, target);
    case 10: return SkillOrWait(game, m, 5, target);
    case 12:
      if (!AiTaticsApproach(game, m, target, 4, 0)) Rest(game, m);
      return;
    case 13: return SkillOrWait(game, m, 6, target);
    case 14:
      return ReturnHome(game, m, home);
    case 15:
      // the operated object is not tracked for players yet
      return AiTaticsIdle(game, m, 3);
    case 16:
      AiTaticsSetMoveParams(m, 0, 20, 0);
      if (!AiTaticsWander(game, m, 5)) Rest(game, m);
      return;
    default:
      return Rest(game, m);
  }
}

namespace {
using aithink::Think;

// The trio's common start: nothing before the fight, then the worst threat
// of the level (the leaper keeps the target it has).
bool TrioTarget(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool keepContext, Think* t) {
  // Fills t only when it returns true. Every false return after this test has scheduled a think 25
  // frames on, so the caller can simply leave.
  if (!game || !m || !ctx || !ctx->pControl) return false;
  if (!QuestsGuardTrioFightBegun(game, m)) return AiTaticsIdle(game, m, 25), false;
  Unit* target = keepContext ? ctx->pTarget : nullptr;
  if (!target) {
    i32 score = 0, count = 0;
    // No home is passed, so scores carry no home bonus, and the score and count are not used
    // further.
    target = AiThreatBossChooseTarget(game, m, &score, &count, nullptr, &AiSameLevelFilter);
  }
  if (!target) return AiTaticsIdle(game, m, 25), false;
  *t = Think{game, m, ctx, target};
  return true;
}

bool InAttackRange(const Think& t) { return UnitIsInAttackRange(t.m, t.target, 0) != 0; }

void StrikeOrIdle(const Think& t) {
  if (t.Roll(t.Aip(3)))
    t.Strike(t.Roll(50) ? aithink::kModeA2 : aithink::kModeA1);
  else
    t.Idle(25);
}
}  // namespace

// Leaps when state 54 is absent, the target is closer than aip1 and the aip2 roll succeeds. A
// failed or refused leap falls through to the step or blow below.
void AiThinkTrioLeaper(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) {
  Think t{};
  if (!TrioTarget(game, m, ctx, true, &t)) return;
  const i32 d = UnitGetDistance(m, t.target);
  const i32 skill = t.Skill1();
  if (!UnitHasState(m, 54) && skill >= 1 && AiTaticsClassHasSkill(m, skill) && d < t.Aip(1) && t.Roll(t.Aip(2))) {
    // land beyond the target, aip4 squares along the line from the leaper
    const i32 dd = std::max(1, d);
    const i32 lx = UnitGetX(t.target) + (UnitGetX(t.target) - UnitGetX(m)) * t.Aip(4) / dd;
    const i32 ly = UnitGetY(t.target) + (UnitGetY(t.target) - UnitGetY(m)) * t.Aip(4) / dd;
    if (AiTaticsUseSkill(game, m, ctx->pMonStats->nSkillMode[0], skill, nullptr, lx, ly)) return;
  }
  if (!InAttackRange(t)) {
    AiTaticsWalkStep(game, m, t.target);
    return AiTaticsThinkAfter(game, m, 10);
  }
  StrikeOrIdle(t);
}

// Tries in order to back off, cast, strike and close in; a step that is refused or fails its roll
// leaves the next its chance, and the last resort is a 10-frame idle.
void AiThinkTrioCaster(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) {
  Think t{};
  if (!TrioTarget(game, m, ctx, false, &t)) return;
  const i32 d = UnitGetDistance(m, t.target);
  if (InAttackRange(t) && t.Roll(t.Aip(4)) && AiTaticsWalkAway(game, m, t.target, t.Aip(5) & 0xFF, 1))
    return AiTaticsThinkAfter(game, m, 25);
  const i32 skill = t.Skill1();
  const SkillsRecord* r = skill > 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
  // The skill counts as active when its state is on the caster or its target state is on the
  // target, so either one holds back a new cast.
  const bool auraOn = r && ((r->nAurastate >= 0 && UnitHasState(m, r->nAurastate)) ||
                            (r->nAuratargetstate >= 0 && UnitHasState(t.target, r->nAuratargetstate)));
  if (r && !auraOn && t.Roll(t.Aip(3)) &&
      AiTaticsUseSkill(game, m, ctx->pMonStats->nSkillMode[0], skill, nullptr, UnitGetX(m), UnitGetY(m)))
    return;
  if (d < t.Aip(1) && t.Roll(t.Aip(2)) && t.Strike(aithink::kModeA1)) return;
  // Walks only the surplus: distance 20 with aip1 of 12 makes 8 steps. The mask keeps the step
  // count within 0 to 255.
  if (d >= t.Aip(1) && AiTaticsWalkToUnitSteps(game, m, t.target, (d - t.Aip(1)) & 0xFF)) return;
  t.Idle(10);
}

// Throws through the sequence mode when its skill belongs to the class and the target is nearer
// than aip1; otherwise it steps closer or strikes.
void AiThinkTrioThrower(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) {
  Think t{};
  if (!TrioTarget(game, m, ctx, false, &t)) return;
  const i32 skill = t.Skill1();
  if (skill > 0 && UnitGetDistance(m, t.target) < t.Aip(1) && t.Roll(t.Aip(2)) && AiTaticsClassHasSkill(m, skill) &&
      AiTaticsSequenceSkill(game, m, skill, t.target, 0, 0))
    return;
  if (!InAttackRange(t)) {
    AiTaticsWalkStep(game, m, t.target);
    return AiTaticsThinkAfter(game, m, 10);
  }
  StrikeOrIdle(t);
}

void AiThinkGuardTrio(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) {
  // The class id is read before any of the three thinks can test for null, so the test is needed
  // here. Other classes return without a think being scheduled.
  if (!m) return;
  switch (m->dwClassId) {
    case 540: return AiThinkTrioLeaper(game, m, ctx);
    case 541: return AiThinkTrioCaster(game, m, ctx);
    case 542: return AiThinkTrioThrower(game, m, ctx);
    default: return;
  }
}
