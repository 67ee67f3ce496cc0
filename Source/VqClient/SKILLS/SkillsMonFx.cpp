#include "VqClient/SKILLS/SkillsMonFx.h"

#include <algorithm>

#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// A monster's mark that this action frame fired.
constexpr u32 kMonsterFired = 0x40;
// The second flag word's mark of a unit waiting to show.
constexpr u32 kFlagExWaiting = 0x40000;
// The state whose stat list names the skill a walker trails.
constexpr i32 kStateTrailSkill = 13, kStatSkill = 350, kStatLevel = 351;

const MissilesRecord* MissileRow(i32 row) {
  return row >= 0 && row < sgtDataTables.nNumMissiles ? DataTablesGetMissileRecord(row) : nullptr;
}
void MarkFired(Unit* unit) {
  if (unit->eType == UNIT_MONSTER) MonsterClientSetClientFlag(unit, kMonsterFired, 1);
}

}  // namespace

i32 SkillCltStart34(Unit* unit, i32, i32) {
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  return 1;
}

i32 SkillCltStart37(Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 0);
  return 1;
}

i32 SkillCltStart38(Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 1);
  return 1;
}

i32 SkillCltStart39(Unit* unit, i32, i32) {
  if (!unit || !ClientUnitGetPathTarget(unit)) return 0;
  unit->dwFlagsEx &= ~kFlagExWaiting;
  return 1;
}

i32 SkillCltStart40(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!r || !used) return 0;
  SkillsSetSkillVar1(used, SkillsEvalCalc(unit, r->nCltcalc1, skill, level));
  return 1;
}

i32 SkillCltStart41(Unit* unit, i32, i32) {
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  SkillsSetFlags(used, 0);
  return 1;
}

i32 SkillCltStart42(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!r || !used) return 0;
  const i32 low = SkillsEvalCalc(unit, r->nCalc1, skill, level), high = SkillsEvalCalc(unit, r->nCalc2, skill, level);
  SkillsSetSkillVar1(used, low + static_cast<i32>(SeedRoll(&unit->tSeed, high - low > 1 ? high - low : 1)));
  Unit* target = ClientUnitGetPathTarget(unit);
  SkillsSetSkillVar2(used, target ? static_cast<i32>(target->dwUnitId) : 0);
  SkillsSetSkillVar3(used, target ? static_cast<i32>(target->eType) : 0);
  return 1;
}

i32 SkillCltStart43(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  if (!r || r->nCltmissilea < 0 || r->nCltmissilea >= sgtDataTables.nNumMissiles) return 0;
  return ClientSkillMissileToTarget(unit, r->nCltmissilea, skill, level) ? 1 : 0;
}

i32 SkillCltDo55(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  const MissilesRecord* row = r ? MissileRow(r->nCltmissilea) : nullptr;
  if (!unit || !row) return 0;
  MarkFired(unit);
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_VELOCITY | CLT_MISSILE_LOOPS |
            CLT_MISSILE_RAW_VELOCITY;
  p.owner = unit;
  p.source = unit;
  p.missile = r->nCltmissilea;
  p.skill = skill;
  p.level = level;
  p.loops = SkillsEvalCalc(unit, r->nCalc1, skill, level);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  auto fire = [&p](i32 index) {
    p.targetX = kMissileRing16[index].x;
    p.targetY = kMissileRing16[index].y;
    ClientCreateMissile(&p);
  };
  p.velocity = row->nParam1 * 64;
  for (i32 i = 0; i < 16; i += 2) fire(i);
  const i32 k = SkillsEvalCalc(unit, r->nCalc2, skill, level);
  if (k < 2) return 1;
  p.velocity = row->nParam2 * 64;
  for (i32 i = 1; i < 16; i += k) fire(i);
  return 1;
}

i32 SkillCltDo61(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  const MissilesRecord* row = r ? MissileRow(r->nCltmissilea) : nullptr;
  if (!unit || !row || !ClientUnitGetPathTarget(unit)) return 0;
  MarkFired(unit);
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_VELOCITY;
  p.owner = unit;
  p.source = unit;
  p.missile = r->nCltmissilea;
  p.skill = skill;
  p.level = level;
  p.velocity = row->nVel + row->nVelLev * level / 8;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  for (i32 i = 0; i < 64; ++i) {
    ClientSkillRingOffset(i, &p.targetX, &p.targetY);
    Unit* made = ClientCreateMissile(&p);
    if (!made || !ParticleCreate(made)) continue;
    // Each one drops from high above, 6 a frame.
    ParticleRestart(made);
    ParticleSetLimitAbove(made, 0);
    ParticleSetVelocity(made, 0, 0, -6, 1);
    ParticleSetLimit(made, 0, 0, 0, 1);
    ParticleSetPosition(made, 0, 0, 120);
  }
  return 1;
}

void ClientSkillStateTrailSkill(Unit* unit) {
  UnitPath* path = unit ? static_cast<UnitPath*>(unit->hPath) : nullptr;
  if (!path || !PathTestMovedFlag(path) || !UnitHasState(unit, kStateTrailSkill)) return;
  StatList* list = StatsGetListWithState(unit, kStateTrailSkill);
  if (!list) return;
  const i32 skill = std::max(StatsListGetStat(list, kStatSkill, 0), 1);
  i32 level = StatsListGetStat(list, kStatLevel, 0);
  if (level < 0) level = 1;
  const SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  if (!r || !MissileRow(r->nCltmissilea) || DungeonIsTownRoom(UnitGetRoom(unit))) return;
  i32 row = r->nCltmissilea;
  const bool b = MissileRow(r->nCltmissileb) != nullptr, c = MissileRow(r->nCltmissilec) != nullptr;
  if (b && c) {
    const u32 roll = SeedRoll(&unit->tSeed, 3);
    row = roll == 0 ? r->nCltmissileb : roll == 1 ? r->nCltmissilec : row;
  } else if (b && SeedRoll(&unit->tSeed, 2) == 0) {
    row = r->nCltmissileb;
  }
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
  p.owner = p.source = unit;
  p.missile = row;
  p.skill = skill;
  p.level = level;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = p.x;
  p.targetY = p.y;
  ClientCreateMissile(&p);
}
