#include "VqClient/SKILLS/SkillsEMonFx.h"

#include <algorithm>

#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kStateRepeatHold = 12;
constexpr u32 kFlagExWaiting = 0x40000;
// A shake's times come in frames of 40 ms.
constexpr i32 kFrameMs = 1000 / 25;

const SkillsRecord* Row(i32 skill) { return DataTablesGetSkillsRecord(skill); }
bool HasMissile(i32 row) { return row >= 0 && row < sgtDataTables.nNumMissiles && DataTablesGetMissileRecord(row); }
i32 Calc(Unit* unit, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(unit, calc, skill, level); }

// A missile standing at a square, owned by the unit.
Unit* StandAt(Unit* unit, i32 missile, i32 x, i32 y, i32 skill, i32 level) {
  if (!HasMissile(missile)) return nullptr;
  return ClientCreateMissileAtPoint(unit, missile, x, y, skill, level);
}
Unit* StandAtUnit(Unit* unit, i32 missile, i32 skill, i32 level) {
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  return StandAt(unit, missile, x, y, skill, level);
}
// Frame total and current frame raised together.
void Lengthen(Unit* missile, i32 by) {
  MissileSetTotalFrames(missile, MissileGetTotalFrames(missile) + by);
  MissileSetCurrentFrame(missile, MissileGetCurrentFrame(missile) + by);
}

// The point the used skill remembered at its start; false for none.
bool Remembered(Unit* unit, i32* x, i32* y) {
  Skill* used = UnitGetUsedSkill(unit);
  if (!used) return false;
  *x = SkillsGetSkillVar1(used);
  *y = SkillsGetSkillVar2(used);
  return *x != 0 && *y != 0;
}

}  // namespace

i32 SkillCltStart48(Unit* unit, i32 skill, i32 level) {
  if (const SkillsRecord* r = Row(skill)) StandAtUnit(unit, r->nCltmissilea, skill, level);
  return 1;
}

// The target point remembered, as the older monsters' start 34 does.
i32 SkillCltStart50(Unit* unit, i32 skill, i32 level) { return SkillCltStart34(unit, skill, level); }

i32 SkillCltStart52(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  Skill* used = UnitGetUsedSkill(unit);
  if (!r || !used) return 0;
  const i32 hold = std::max(Calc(unit, r->nCalc2, skill, level), 1);
  SkillsSetSkillVar1(used, static_cast<i32>(ClientGetGameFrame()) + hold);
  if (!UnitHasState(unit, kStateRepeatHold)) UnitSetState(unit, kStateRepeatHold, 1);
  return 1;
}

i32 SkillCltDo73(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  return r && StandAtUnit(unit, r->nCltmissileb, skill, 1) ? 1 : 0;
}

i32 SkillCltDo75(Unit*, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  if (!r) return 0;
  auto ms = [](i32 frames) { return static_cast<u32>(std::max(frames, 0) * kFrameMs); };
  ViewStartShake(static_cast<u32>(std::max(r->nParam1, 0)), ms(r->nParam2), ms(r->nParam3), ms(r->nParam4));
  return 1;
}

i32 SkillCltDo76(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r || !HasMissile(r->nCltmissileb)) return 0;
  const MissilesRecord* piece = DataTablesGetMissileRecord(r->nCltmissileb);
  i32 tx, ty, ux, uy;
  UnitGetTargetPoint(unit, &tx, &ty);
  if (tx == 0 || ty == 0) return 0;
  ClientUnitGetSquare(unit, &ux, &uy);
  const i32 d = std::max(UnitGetDistanceToPoint(unit, tx, ty), 1);
  const i32 step = std::max(piece->nParam1, 1), increment = std::max(piece->nParam2, 1);
  i32 count = 0;
  for (i32 k = step; k < d; k += step, ++count) {
    Unit* made = StandAt(unit, r->nCltmissileb, ux + k * (tx - ux) / d, uy + k * (ty - uy) / d, skill, level);
    if (!made) continue;
    ClientSkillSetMissileDirection(made, UnitGetDirection(unit));
    const i32 total = MissileGetTotalFrames(made);
    Lengthen(made, count * increment);
    MissileSetActivateFrame(made, total - count * increment);
    made->dwFlagsEx |= kFlagExWaiting;
  }
  // The last one stands at the target, outlasting the trail.
  if (Unit* end = ClientSkillMissileAtTargetInReach(unit, r->nCltmissilea, skill, level)) {
    const i32 speed = Calc(unit, r->nCalc1, skill, level);
    if (speed > 0) UnitSetAnimSpeed(end, speed);
    Lengthen(end, count * increment);
  }
  return 1;
}

i32 SkillCltDo78(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  i32 x, y;
  if (!r || !Remembered(unit, &x, &y)) return 0;
  if (Unit* made = StandAt(unit, r->nCltmissilea, x, y, skill, level))
    if (r->nPrgsound > 0) SoundPlayAtUnit(r->nPrgsound, made, 0, 0, 0);
  StandAt(unit, r->nCltmissileb, x, y, skill, level);
  return 1;
}

i32 SkillCltDo79(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  i32 x, y;
  if (!r || !Remembered(unit, &x, &y)) return 0;
  if (UnitPath* path = static_cast<UnitPath*>(unit->hPath)) PathSetTargetCoords(path, x, y);
  StandAt(unit, r->nCltmissilea, x, y, skill, level);
  return 1;
}

i32 SkillCltDo88(Unit* unit, i32, i32) {
  Unit* owner = unit ? UnitGetOwnerUnit(unit) : nullptr;
  if (!owner || !unit->hPath || !owner->hPath) return 0;
  PathCopyPosition(unit, owner);
  return 1;
}

i32 SkillCltDo92(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r) return 0;
  const i32 reach = Calc(unit, r->nAurarangecalc, skill, level), n = Calc(unit, r->nCltcalc1, skill, level);
  const i32 h = Calc(unit, r->nCltcalc2, skill, level), w = Calc(unit, r->nCltcalc3, skill, level);
  if (reach < 1 || n < 1 || h < 1 || w < 1) return 0;
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  for (const i32 missile : {static_cast<i32>(r->nCltmissilea), static_cast<i32>(r->nCltmissileb)}) {
    Unit* made = StandAt(unit, missile, x, y, skill, level);
    if (!made || !ParticleCreate(made)) continue;
    // It lands on the point after n frames.
    ParticleSetPosition(made, w * n, 0, h * n);
    ParticleSetVelocity(made, -w, 0, -h, 1);
  }
  return 1;
}
