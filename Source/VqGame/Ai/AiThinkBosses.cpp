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
#include "VqGame/GAME/Targets.h"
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
  if (!u || u->eType != UNIT_MONSTER) return false;
  auto* d = static_cast<MonsterData*>(u->uTypeData);
  const MonStatsRecord* row = d ? d->pMonStatsTxt : nullptr;
  return !row || row->nThreat <= 1;
}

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

i32 Offence(Unit* c) {
  return (Stat(c, kStatDamageMin) + Stat(c, kStatColdMax) + Stat(c, kStatFireMax) + Stat(c, kStatLightMax) +
          Stat(c, kStatMagicMax) + (Stat(c, kStatPoison) >> 8)) /
         2;
}

i32 Marked(Unit* c) { return UnitHasState(c, kStateMarked) ? 100 : 0; }
i32 LowLife(Unit* c) { return AiTaticsGetLifePercent(c) < 20 ? 100 : 0; }

// 100 when the boss has strayed past the radius from home and the candidate stands inside it.
i32 HomeBonus(Unit* m, Unit* c, const AiCommand* home, i32 radius) {
  if (!home) return 0;
  const i32 hx = static_cast<i32>(home->adwParams[0]), hy = static_cast<i32>(home->adwParams[1]);
  return AiTaticsGetDistanceToPoint(m, hx, hy) > radius && AiTaticsGetDistanceToPoint(c, hx, hy) < radius ? 100
                                                                                                           : 0;
}

}  // namespace

i32 AiThreatBossScore(Unit* monster, Unit* candidate, const AiCommand* home) {
  if (!monster || !candidate || Harmless(candidate)) return 0;
  const bool inRange = UnitIsInAttackRange(monster, candidate, 0) != 0;
  const i32 homeBonus = HomeBonus(monster, candidate, home, 85);
  const i32 defence = ((inRange ? Stat(candidate, kStatColdResist) : 0) +
                       4 * (Stat(candidate, kStatDefence) + 2 * Stat(candidate, kStatBlock)) +
                       Stat(candidate, kStatLightResist) + Stat(candidate, kStatFireResist)) /
                      15;
  const i32 reach = inRange ? 100 : (!AiTaticsNotInMeleeReach(monster, candidate) ? 75 : 0);
  const i64 score = (5LL * (homeBonus + reach) + defence +
                     2LL * (SkillTerm(candidate) + 2 * Marked(candidate) + Offence(candidate)) +
                     3 * LowLife(candidate)) /
                    22;
  return score == 0 ? 1 : static_cast<i32>(score);
}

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
i32 Rest(const AiBossFacts& f, i32 d0, i32 other) { return 100 - f.lifePercent + (f.difficulty == 0 ? d0 : other); }
}  // namespace

void AiBossWeightsInRange(const AiBossFacts& f, i32 w[kBossActions]) {
  const i32 t[kBossActions] = {0, Rest(f, 75, 50), 0, 0, 0, 0, 0, 0, 20, 30, f.targetBelow33 ? 200 : 150, 10, 10,
                               f.difficulty == 0 ? 45 : 70, 40, 0};
  std::copy(t, t + kBossActions, w);
  if (f.targetMarked) w[8] = w[11] = w[13] = 0;
  if (!f.approachOpen) w[11] = w[12] = w[13] = 0;
}

void AiBossWeightsOpen(const AiBossFacts& f, i32 w[kBossActions]) {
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
  if (f.count < 2 && f.bonusDifficulty < 2) w[8] = 0;
  if (f.threatSkill && !f.far75) {
    w[6] += 30;
    w[11] += 10;
    w[14] += 15;
  }
  if (f.far75) {
    w[6] += 25;
    w[14] += 35;
    w[2] = 0;
    w[3] = 25;
  }
  if (f.far100) w[5] = 60;
  if (f.nearHome) w[7] = 0;
}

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

i32 AiBossPickAction(const i32 w[kBossActions], i32 (*rollBelow)(void* arg, i32 n), void* arg) {
  // Clamped before the sum so it stays far below 2^31 whatever the tables hold.
  i32 sum = 0;
  for (i32 i = 0; i < kBossActions; ++i) sum += std::clamp(w[i], 0, 0xFFFF);
  if (sum <= 0) return 1;
  const i32 r = rollBelow(arg, sum);
  i32 run = 0;
  for (i32 i = 0; i < kBossActions; ++i) {
    run += std::clamp(w[i], 0, 0xFFFF);
    if (r < run) return i;
  }
  return 1;
}

namespace {
bool AreaSkill(Unit* u, Skill* s) {
  if (!s) return false;
  const i32 id = SkillsGetSkillId(s), level = SkillsGetLevel(u, s, 1);
  return id == 56 || id == 59 || (id == 51 && level > 3) || (id == 27 && level > 7);
}
}  // namespace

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
  w[6] += f.fire > f.lightning ? -10 : (f.fire < f.lightning ? 10 : 0);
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
  if (!path || !target) return true;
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
    if (!filter(monster, player)) continue;
    for (TargetListNode* n = head; n; n = n->pNext) c.Consider(n->pUnit);
  }
  for (TargetListNode* n = TargetsGetList(game, 8); n; n = n->pNext)
    if (n->pUnit && SameAct(monster, n->pUnit)) c.Consider(n->pUnit);
  BossChoice alt{monster, home, scoreFn};
  for (TargetListNode* n = TargetsGetList(game, 9); n; n = n->pNext)
    if (n->pUnit && SameAct(monster, n->pUnit)) alt.Consider(n->pUnit);
  if (alt.best && alt.best != c.best && UnitGetDistance(monster, alt.best) < 5) {
    Unit* ranged = altOutOfRange ? alt.best : c.best;
    const bool outOfRange = !ranged || !UnitIsInAttackRange(monster, ranged, 0);
    if (outOfRange && NoPathTo(monster, c.best)) c.best = alt.best, c.bestScore = alt.bestScore;
  }
  if (score) *score = c.best ? c.bestScore : 0;
  if (count) *count = c.count;
  return c.best;
}

}  // namespace

BOOL AiThreatBossSameActFilter(Unit* monster, Unit* candidate) {
  return monster && candidate && SameAct(monster, candidate) && PointDistance(monster, candidate) <= 1020;
}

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
  return ChooseTarget(game, monster, score, count, home, filter, &AiThreatBossScore, false);
}

Unit* AiBossChooseTarget(KGAMEDATA* game, Unit* boss, i32* score, i32* count, const AiCommand* home,
                         AiBossFilter filter) {
  return ChooseTarget(game, boss, score, count, home, filter, &AiBossScoreTarget, true);
}
