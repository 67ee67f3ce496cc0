#include "VqGame/Ai/AiThinkBosses.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/MONSTER/Monster.h"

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
