/*
 * Runs the client's show of later monster skills: start functions check the cast and may keep a
 * point or an end frame in the used skill's variables, and do functions turn the skill row's
 * columns and calcs into client missiles, sounds and a view shake. Data goes from the row through
 * SkillsEvalCalc into missile records, and many missiles then get frames, a height and a fall
 * speed. Some do functions read variables written earlier, so a start that fills them must have
 * run on the same used skill. Random choices draw on the unit's own seed, so the order of rolls
 * matters.
 */
#include "VqClient/SKILLS/SkillsEMonFx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/UNITS/UnitRoom.h"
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

// Has the same value as kStateHeldRepeat further down: SkillCltStart52 sets the state through this
// name and SkillCltDo77 clears it through the other, so the two must change together.
constexpr i32 kStateRepeatHold = 12;
constexpr u32 kFlagExWaiting = 0x40000;
// A shake's times come in frames of 40 ms.
constexpr i32 kFrameMs = 1000 / 25;

const SkillsRecord* Row(i32 skill) { return DataTablesGetSkillsRecord(skill); }
// The range test comes first, so a negative or too large row from a column never reaches the table
// lookup.
bool HasMissile(i32 row) { return row >= 0 && row < sgtDataTables.nNumMissiles && DataTablesGetMissileRecord(row); }
i32 Calc(Unit* unit, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(unit, calc, skill, level); }

// A missile standing at a square, owned by the unit.
Unit* StandAt(Unit* unit, i32 missile, i32 x, i32 y, i32 skill, i32 level) {
  // Callers pass optional missile columns straight in; a row that does not exist just gives
  // nullptr here.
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
  // Raising both by the same amount keeps the distance between them: total 20 and current 20
  // lengthened by 6 become 26 and 26.
  MissileSetTotalFrames(missile, MissileGetTotalFrames(missile) + by);
  MissileSetCurrentFrame(missile, MissileGetCurrentFrame(missile) + by);
}

// The point the used skill remembered at its start; false for none.
bool Remembered(Unit* unit, i32* x, i32* y) {
  // Zero in either coordinate means no point. Without a used skill x and y stay unwritten, so
  // callers must test the result before they read them.
  Skill* used = UnitGetUsedSkill(unit);
  if (!used) return false;
  *x = SkillsGetSkillVar1(used);
  *y = SkillsGetSkillVar2(used);
  return *x != 0 && *y != 0;
}

}  // namespace

i32 SkillCltStart47(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  // A null unit gets row -1, which makes HasMissile fail in the next test before unit->eType is
  // read.
  const i32 missile = unit ? ClientSkillGetChargeMissile(unit, skill) : -1;
  if (!r || !HasMissile(missile) || unit->eType != UNIT_MONSTER) return 0;
  i32 fx = 0, fy = 0;
  MonsterGetMissileDirection(unit, &fx, &fy);
  if (fx == 0 && fy == 0) return 0;
  Unit* made = ClientSkillMissileAtTargetInReach(unit, missile, skill, level);
  // A missile or particle that could not be made still counts as a started skill; only the fall is
  // left out.
  if (!made || !ParticleCreate(made)) return 1;
  // The piece arrives in k frames: it starts k steps back along the fall and k steps high.
  const i32 k = std::max<i32>(DataTablesGetMissileRecord(missile)->nRange, 1);
  // The height lost per frame. With k = 10, h = 5 and direction (1, 0), the piece starts ten steps
  // back at height 50 and sinks 5 a frame, so it reaches 0 after 10 frames.
  const i32 h = Calc(unit, r->nCltcalc1, skill, level);
  // DungeonGameToScreenCoords converts in place, so offset and velocity need separate pairs, and
  // each must be complete in game squares before its call.
  i32 sx = -k * fx, sy = -k * fy;
  DungeonGameToScreenCoords(&sx, &sy);
  i32 vx = fx, vy = fy;
  DungeonGameToScreenCoords(&vx, &vy);
  // The product is formed in 64 bits and clamped before the cast, so a large calc or range cannot
  // overflow the height.
  ParticleSetPosition(made, sx, sy, static_cast<i32>(std::clamp<i64>(i64{h} * k, -(1 << 20), 1 << 20)));
  ParticleSetVelocity(made, vx, vy, -h, 1);
  return 1;
}

// The missile is optional: a missing skill row or missile row still returns 1.
i32 SkillCltStart48(Unit* unit, i32 skill, i32 level) {
  if (const SkillsRecord* r = Row(skill)) StandAtUnit(unit, r->nCltmissilea, skill, level);
  return 1;
}

// The target point remembered, as the older monsters' start 34 does.
i32 SkillCltStart50(Unit* unit, i32 skill, i32 level) { return SkillCltStart34(unit, skill, level); }

// Opens or renews the hold that SkillCltDo77 checks. Started at frame 1000 with a calc of 25 it
// stores 1025: shots go on through frame 1025 and the state is dropped at the first call after it.
// A new start overwrites the end frame, while the state is set only if it is not there yet.
i32 SkillCltStart52(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  Skill* used = UnitGetUsedSkill(unit);
  if (!r || !used) return 0;
  const i32 hold = std::max(Calc(unit, r->nCalc2, skill, level), 1);
  SkillsSetSkillVar1(used, static_cast<i32>(ClientGetGameFrame()) + hold);
  if (!UnitHasState(unit, kStateRepeatHold)) UnitSetState(unit, kStateRepeatHold, 1);
  return 1;
}

// Passes level 1 whatever level it is called with, and reports success only if the missile was
// really made.
i32 SkillCltDo73(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  return r && StandAtUnit(unit, r->nCltmissileb, skill, 1) ? 1 : 0;
}

i32 SkillCltDo75(Unit*, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  if (!r) return 0;
  auto ms = [](i32 frames) { return static_cast<u32>(std::max(frames, 0) * kFrameMs); };
  // The first parameter goes in as it is, the other three are frame counts: 5 frames become 200
  // ms. Negative values become 0 before the cast to unsigned, which would otherwise turn them into
  // huge times.
  ViewStartShake(static_cast<u32>(std::max(r->nParam1, 0)), ms(r->nParam2), ms(r->nParam3), ms(r->nParam4));
  return 1;
}

// Lays a trail of missiles from the unit to its target point, each piece timed later than the one
// before, and then one missile at the target itself. Needs a target point and a valid second
// missile; the end missile may fail without failing the skill.
i32 SkillCltDo76(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r || !HasMissile(r->nCltmissileb)) return 0;
  const MissilesRecord* piece = DataTablesGetMissileRecord(r->nCltmissileb);
  i32 tx, ty, ux, uy;
  UnitGetTargetPoint(unit, &tx, &ty);
  if (tx == 0 || ty == 0) return 0;
  ClientUnitGetSquare(unit, &ux, &uy);
  // The distance is a divisor below, so it is kept at 1 or more; at 1 the loop makes no piece.
  const i32 d = std::max(UnitGetDistanceToPoint(unit, tx, ty), 1);
  // A step of 0 would keep the loop from ever ending, hence the lower bound.
  const i32 step = std::max(piece->nParam1, 1), increment = std::max(piece->nParam2, 1);
  i32 count = 0;
  // With step 3 and distance 10 the pieces stand at 3, 6 and 9. The count also rises when a piece
  // fails, so the timing of a later piece depends on its place and not on how many were made.
  for (i32 k = step; k < d; k += step, ++count) {
    Unit* made = StandAt(unit, r->nCltmissileb, ux + k * (tx - ux) / d, uy + k * (ty - uy) / d, skill, level);
    if (!made) continue;
    ClientSkillSetMissileDirection(made, UnitGetDirection(unit));
    // Read before Lengthen changes it, as the activate frame is worked out from the original
    // total. For count 2, increment 2 and total 20 the piece gets 24 frames and activate frame 16.
    const i32 total = MissileGetTotalFrames(made);
    Lengthen(made, count * increment);
    MissileSetActivateFrame(made, total - count * increment);
    made->dwFlagsEx |= kFlagExWaiting;
  }
  // The last one stands at the target, outlasting the trail.
  if (Unit* end = ClientSkillMissileAtTargetInReach(unit, r->nCltmissilea, skill, level)) {
    // A calc of 0 or less leaves the missile's own animation speed.
    const i32 speed = Calc(unit, r->nCalc1, skill, level);
    if (speed > 0) UnitSetAnimSpeed(end, speed);
    // The count is now one past the last piece's index: three pieces at increment 2 were
    // lengthened by 0, 2 and 4, this one by 6.
    Lengthen(end, count * increment);
  }
  return 1;
}

// Works at the point stored in the used skill, not at the unit's present target, and gives 0 if
// none was stored. The sound is tied to the first missile, so it is skipped when that one is not
// made.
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
  // The unit's path target is set back to the stored point, so path and missile agree on the
  // place.
  if (UnitPath* path = static_cast<UnitPath*>(unit->hPath)) PathSetTargetCoords(path, x, y);
  StandAt(unit, r->nCltmissilea, x, y, skill, level);
  return 1;
}

// Moves the unit onto its owner's position; both need a path, since the position is copied from
// one to the other.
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
  // All four calcs must be positive; the reach serves only as a condition and does not enter the
  // placing.
  if (reach < 1 || n < 1 || h < 1 || w < 1) return 0;
  i32 x, y;
  UnitGetTargetPoint(unit, &x, &y);
  // Both missiles get the same slanting fall, and a missing one is skipped. With w = 4, h = 6 and
  // n = 10 they start 40 across and 60 up and come to 0, 0 after 10 frames.
  for (const i32 missile : {static_cast<i32>(r->nCltmissilea), static_cast<i32>(r->nCltmissileb)}) {
    Unit* made = StandAt(unit, missile, x, y, skill, level);
    if (!made || !ParticleCreate(made)) continue;
    // It lands on the point after n frames.
    ParticleSetPosition(made, w * n, 0, h * n);
    ParticleSetVelocity(made, -w, 0, -h, 1);
  }
  return 1;
}

// ---- the rest of the later monsters' effects ----

namespace {

// Set through Fired when a skill has shot and cleared again by SkillCltDo77, whose shots repeat
// during one hold.
constexpr u32 kFiredThisMode = 0x40;
constexpr i32 kStandAtPoint = 546, kAreaMissile = 587, kTrailStamp = 468;
constexpr i32 kAreaSkill = 285, kTrailSkill = 294;
constexpr i32 kStateHeldRepeat = 12;
constexpr u16 kFreeSpotMask = 0x3C01;
constexpr i32 kModeWalk = 2, kModeStand = 1;
// The eight neighbours the spray aims at, and the octagon of the rounds.
constexpr i32 kNeighbourX[8] = {0, 0, 1, -1, 1, -1, -1, 1};
// Paired with kNeighbourX by index, so the two tables must keep the same order and length.
constexpr i32 kNeighbourY[8] = {1, -1, 0, 0, 1, -1, 1, -1};
// Eight points about 7 squares from the centre: (7, 0) lies at 7 and (5, 5) at about 7.07. The X
// and Y tables are read with one index.
constexpr i32 kOctagonX[8] = {7, 5, 0, -5, -7, -5, 0, 5};
constexpr i32 kOctagonY[8] = {0, 5, 7, 5, 0, -5, -7, -5};
// Picked with a roll of 5; the roll's bound must follow the table's length.
constexpr i32 kLobVelocity[5] = {-2, -1, 0, 1, 2};
// The highest a falling piece starts, and the widest the area reaches.
constexpr i64 kMostHeight = 1 << 20;
constexpr i64 kMostReach = 64;
// Takes 64 bits so that a sum of calc and unit height is clamped before it is narrowed. The bound
// also leaves room for the doubling in SkillCltDo71.
i32 Height(i64 h) { return static_cast<i32>(std::clamp<i64>(h, -kMostHeight, kMostHeight)); }

bool Missile(i32 row) { return HasMissile(row); }
void Fired(Unit* unit) { unit->dwFlags |= kFiredThisMode; }
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
// Zero in either coordinate counts as no target. Both are written even when this returns false.
bool TargetPoint(Unit* unit, i32* x, i32* y) {
  UnitGetTargetPoint(unit, x, y);
  return *x != 0 && *y != 0;
}
ClientMissileParams Record(Unit* unit, i32 missile, i32 skill, i32 level, u32 flags) {
  return ClientSkillMissileRecord(unit, missile, skill, level, flags);
}
// Sets the speed so that the animation runs once over the given frames: a length of 16 over 32
// frames gives 128, half of the 256 that equal lengths give. Zero frames would divide by zero and
// are skipped.
void FitAnimation(Unit* missile, i32 frames) {
  const MissilesRecord* row = HasMissile(missile->dwClassId) ? DataTablesGetMissileRecord(missile->dwClassId) : nullptr;
  if (row && frames > 0) UnitSetAnimSpeed(missile, row->nAnimLen * 256 / frames);
}
void Freeze(Unit* missile) {
  if (UnitPath* path = PathOf(missile)) PathSetTurnEnabled(path, 0);
}

// Options of the monster volley.
enum : u32 { kVolleyAimedFirst = 0x1, kVolleyRandomFacing = 0x2, kVolleyFrozen = 0x4 };

// Shared body of SkillCltDo67, SkillCltDo68 and SkillCltDo69: up to calc1 missiles, capped, from
// the unit's square toward one target point. They share a single record and differ only in the
// callback argument. Gives 0 without a target or with a count below 1, otherwise 1 even if single
// missiles fail.
i32 ClientSkillMonsterVolley(Unit* unit, i32 skill, i32 level, u32 options, i32 animSpeed) {
  const SkillsRecord* r = Row(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty;
  if (!r || !unit || !Missile(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCalc1, skill, level));
  if (n < 1) return 0;
  auto dress = [&](Unit* m) {
    if (!m) return;
    if (options & kVolleyFrozen) Freeze(m);
    UnitSetAnimSpeed(m, animSpeed);
  };
  // The first missile flies without the random walk and is always frozen, whatever kVolleyFrozen
  // says. It comes off the count even if it could not be made: a count of 5 means one straight and
  // four wandering.
  if (options & kVolleyAimedFirst) {
    Unit* first = ClientSkillMissileToTarget(unit, missile, skill, level);
    if (first) {
      Freeze(first);
      UnitSetAnimSpeed(first, animSpeed);
    }
    --n;
  }
  ClientMissileParams p = Record(unit, missile, skill, level,
                                 CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT |
                                     ((options & kVolleyRandomFacing) ? CLT_MISSILE_RANDOM_FACING : 0u));
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = tx;
  p.targetY = ty;
  p.callback = ClientSkillRandomWalkFromTarget;
  for (i32 i = 0; i < n; ++i) {
    // The walk is seeded by the aim and this index; as the aim is the same for the whole volley,
    // equal indexes would give equal paths.
    p.callbackArgument = static_cast<u32>(i);
    dress(ClientCreateMissile(&p));
  }
  return 1;
}

// The offset to the target point told to the missile turned a quarter.
void TellTurnedOffset(Unit* missile, i32 dx, i32 dy) {
  // An offset of (3, 1) is stored as (-1, 3).
  MissileSetScratchA(missile, -dy);
  MissileSetScratchB(missile, dx);
}

}  // namespace

i32 SkillCltStart45(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  if (!r || !unit) return 0;
  auto valid = [](i32 o) { return o >= 0 && o < sgtDataTables.nNumOverlay; };
  // Both overlays must exist although only one is shown, so the skill does not work in one state
  // and fail in the other.
  if (!valid(r->nCltoverlaya) || !valid(r->nCltoverlayb)) return 0;
  // The state number is checked against the table first, so a row without an aura state falls to
  // the first overlay.
  const bool held = r->nAurastate >= 0 && r->nAurastate < sgtDataTables.nNumStates && UnitHasState(unit, r->nAurastate);
  ClientUnitAddOverlay(unit, held ? r->nCltoverlayb : r->nCltoverlaya, 2);
  return 1;
}

i32 SkillCltStart46(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  // The charge missile is only a condition here; the missile shown is the fixed row kStandAtPoint,
  // and the start succeeds without it.
  if (!r || !unit || !Missile(ClientSkillGetChargeMissile(unit, skill))) return 0;
  if (r->nPrgsound > 0) SoundPlayAtUnit(r->nPrgsound, nullptr, 0, 0, 0);
  if (Missile(kStandAtPoint)) ClientSkillMissileAtTargetInReach(unit, kStandAtPoint, skill, level);
  return 1;
}

// Two parts: a missile at the unit's own square, then a burst from the target point outward. The
// first part needs no target, so a missing target or second missile ends the function with 1.
i32 SkillCltStart49(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r || !unit) return 0;
  Fired(unit);
  if (Unit* own = StandAtUnit(unit, r->nCltmissilea, skill, level))
    ClientSkillSetMissileDirection(own, UnitGetDirection(unit));
  i32 tx, ty;
  if (!Missile(r->nCltmissileb) || !TargetPoint(unit, &tx, &ty)) return 1;
  const i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCltcalc1, skill, level));
  ClientMissileParams p = Record(unit, r->nCltmissileb, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  p.x = tx;
  p.y = ty;
  p.callback = ClientSkillRandomWalkFromTarget;
  for (i32 i = 0; i < n; ++i) {
    // The missiles start on the target and aim at its neighbours. Past eight the directions
    // repeat: numbers 0 and 8 share an aim but differ in the callback argument, and so in their
    // walk.
    p.targetX = tx + kNeighbourX[i % 8];
    p.targetY = ty + kNeighbourY[i % 8];
    p.callbackArgument = static_cast<u32>(i);
    ClientCreateMissile(&p);
  }
  return 1;
}

i32 SkillCltStart51(Unit* unit, i32, i32) {
  Unit* corpse = ClientUnitGetPathTarget(unit);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!used || !corpse || !MonsterIsUsableCorpse(corpse) || !MonsterIsUsableSoftCorpse(corpse)) return 0;
  i32 x, y;
  ClientUnitGetSquare(corpse, &x, &y);
  // Square and class are copied, so a later phase need not find the corpse again. The first two
  // variables are the ones Remembered reads.
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  SkillsSetSkillVar3(used, corpse->dwClassId);
  return 1;
}

i32 SkillCltDo67(Unit* unit, i32 skill, i32 level) {
  return ClientSkillMonsterVolley(unit, skill, level, kVolleyAimedFirst | kVolleyFrozen, 512);
}
i32 SkillCltDo68(Unit* unit, i32 skill, i32 level) { return ClientSkillMonsterVolley(unit, skill, level, 0, 256); }
i32 SkillCltDo69(Unit* unit, i32 skill, i32 level) {
  return ClientSkillMonsterVolley(unit, skill, level, kVolleyRandomFacing, 512);
}

i32 SkillCltDo70(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty, ux, uy;
  if (!unit || !Missile(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  ClientUnitGetSquare(unit, &ux, &uy);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_OFFSET);
  // The flag in the record makes the target an offset from the unit, so the difference is passed
  // and not the point. The same difference then goes, turned, into the scratch values.
  p.targetX = tx - ux;
  p.targetY = ty - uy;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  TellTurnedOffset(made, p.targetX, p.targetY);
  return 1;
}

i32 SkillCltDo71(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r || !unit || !Missile(r->nCltmissilea)) return 0;
  i32 row = r->nCltmissilea;
  // The roll happens only if the second missile exists, so rows with one missile use one roll less
  // of the unit's seed.
  if (Missile(r->nCltmissileb) && (SeedRoll(&unit->tSeed, 2) & 1)) row = r->nCltmissileb;
  const MissilesRecord* m = DataTablesGetMissileRecord(row);
  UnitPath* path = PathOf(unit);
  i32 tx, ty;
  // A target unit's present square wins over the stored target point and is written back to the
  // path; only without a unit must the point itself be valid.
  if (Unit* target = ClientUnitGetPathTarget(unit)) {
    ClientUnitGetSquare(target, &tx, &ty);
    if (path) PathSetTargetCoords(path, tx, ty);
  } else if (!TargetPoint(unit, &tx, &ty)) {
    return 0;
  }
  if (path) PathFaceCoords(path, tx, ty, 1);
  const i32 h = Height(i64{Calc(unit, r->nCltcalc1, skill, level)} + ParticleGetZ(unit));
  // Flight time in frames: a range of 30 plus a calc of 300 gives 330, held to 255. The lower
  // bound of 1 keeps the division by n below valid.
  const i32 n = static_cast<i32>(std::clamp<i64>(i64{Calc(unit, r->nCltcalc2, skill, level)} + m->nRange, 1, 255));
  ClientMissileParams p =
      Record(unit, row, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_TARGET_POINT);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = tx;
  p.targetY = ty;
  p.velocity = m->nVel + kLobVelocity[SeedRoll(&unit->tSeed, 5)];
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  // Path length, total and current frames are all set to n, so that flight, lifetime and animation
  // end together.
  if (UnitPath* mp = PathOf(made)) PathSetMaxDistance(mp, n);
  MissileSetTotalFrames(made, n);
  MissileSetCurrentFrame(made, n);
  FitAnimation(made, n);
  if (ParticleCreate(made)) {
    ParticleSetPosition(made, 0, 0, h);
    // Height 100 over 20 frames gives -10 a frame, twice the rate SkillCltDo72 would use for the
    // same numbers.
    ParticleSetVelocity(made, 0, 0, -2 * h / n, 1);
  }
  return 1;
}

i32 SkillCltDo72(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!r || !unit || !Missile(missile)) return 0;
  Unit* made = ClientCreateMissileToOwnerTarget(unit, missile, skill, level);
  if (!made) return 0;
  const i32 h = Height(i64{Calc(unit, r->nCltcalc2, skill, level)} + ParticleGetZ(unit));
  // At least 1, because the fall speed divides by it: height 90 over 30 frames sinks 3 a frame.
  const i32 frames = std::max(MissileGetTotalFrames(made), 1);
  if (ParticleCreate(made)) {
    ParticleSetPosition(made, 0, 0, h);
    ParticleSetVelocity(made, 0, 0, -h / frames, 1);
  }
  return 1;
}

i32 SkillCltDo74(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Row(skill);
  if (!r || !unit || !Missile(r->nCltmissileb)) return 0;
  Unit* made = ClientSkillMissileAtTargetInReach(unit, r->nCltmissileb, skill, 1);
  if (!made) return 0;
  // Drawn on the target's body part rather than at its feet.
  i32 ox = 0, oy = 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  // The particle is made only once an offset is known; otherwise the missile stays as placed. The
  // y offset changes sign because it becomes a height.
  if (target && GfxGetUnitCelOffset(target, 14, &ox, &oy) && ParticleCreate(made)) ParticleSetPosition(made, ox, 0, -oy);
  return 1;
}

// One shot of the hold opened by SkillCltStart52, which must have put the end frame into the first
// variable. Past that frame it clears the state and returns 0 without firing.
i32 SkillCltDo77(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  if (!r || !used) return 0;
  if (static_cast<i32>(ClientGetGameFrame()) > SkillsGetSkillVar1(used)) {
    UnitSetState(unit, kStateHeldRepeat, 0);
    return 0;
  }
  // The shot flies at the barrage's height.
  if (Unit* m = ClientSkillRangedShot(unit, skill, level); m && ParticleCreate(m)) {
    ParticleSetPosition(m, 0, 0, Calc(unit, r->nCltcalc1, skill, level));
    ParticleSetLimitAbove(m, 1);
  }
  // Cleared even if no shot came out, so the next repeat in the same mode is not held back by this
  // one.
  unit->dwFlags &= ~kFiredThisMode;
  return 1;
}

// Aims a row of missiles at points along a line through the target. The offset from unit to
// target, grown and turned, is the step between neighbouring aims.
i32 SkillCltDo80(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty, ux, uy;
  if (!r || !unit || !Missile(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  Fired(unit);
  const i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCalc1, skill, level));
  ClientUnitGetSquare(unit, &ux, &uy);
  i32 sx = tx - ux, sy = ty - uy;
  ClientSkillGrowOffset(&sx, &sy);
  ClientSkillTurnOffset(&sx, &sy);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT);
  // Starts half the row before the target: target y 50, step 2 and n = 4 give the aims 46, 48, 50
  // and 52.
  const i32 fx = tx - sx * n / 2, fy = ty - sy * n / 2;
  for (i32 i = 0; i < n; ++i) {
    p.targetX = fx + i * sx;
    p.targetY = fy + i * sy;
    if (Unit* m = ClientCreateMissile(&p)) FitAnimation(m, MissileGetTotalFrames(m));
  }
  // The animation position is changed only while the held repeat state is on; a single cast plays
  // on undisturbed.
  if (UnitHasState(unit, kStateHeldRepeat)) {
    unit->nSeqFrame = 8 << 8;
    unit->nFrameCount = 6 << 8;
  }
  return 1;
}

i32 SkillCltDo81(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty, ux, uy;
  if (!unit || !Missile(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  Unit* made = ClientSkillMissileToTarget(unit, missile, skill, level);
  if (!made) return 0;
  ClientUnitGetSquare(unit, &ux, &uy);
  // The offset is measured from the unit's square and not the missile's, as in SkillCltDo70.
  TellTurnedOffset(made, tx - ux, ty - uy);
  return 1;
}

// Puts a missile on each unit found around the caster, up to the cap. Reach, cap and missile come
// from the fixed kAreaSkill, not from the skill passed in; only the level is the caller's.
i32 SkillCltDo82(Unit* unit, i32, i32 level) {
  const SkillsRecord* area = Row(kAreaSkill);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!area || !room || !Missile(kAreaMissile)) return 0;
  // A reach past the rooms around finds no more.
  const i64 reach = area->nParam5 + i64{level - 1} * area->nParam6;
  if (reach < 1) return 0;
  const i32 r = static_cast<i32>(std::min<i64>(reach, kMostReach));
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  UnitFindFilter filter{};
  filter.dwFlags = 0x3002;
  filter.pSource = unit;
  filter.nX = x;
  filter.nY = y;
  filter.nRadius = r;
  UnitFindData find{};
  UnitFindAllocData(nullptr, &find, room, x, y, r, nullptr, &filter);
  // Must come before the count is read, since it drops units from the result.
  UnitFindCullRange(&find);
  const i32 found = ClientSkillCapCount(kAreaSkill, find.nCount);
  for (i32 i = 0; i < found; ++i) {
    i32 ux, uy;
    ClientUnitGetSquare(find.phUnitsArray[i], &ux, &uy);
    Unit* m = ClientCreateMissileAtPoint(unit, kAreaMissile, ux, uy, kAreaSkill, level);
    if (!m) continue;
    // A roll of 0 to 9 less 10 shortens by 1 to 10 frames, so the missiles do not end all at once.
    // Both frame values take the same change and stay at 1 or more.
    const i32 change = static_cast<i32>(SeedRoll(&unit->tSeed, 10)) - 10;
    MissileSetTotalFrames(m, std::max(MissileGetTotalFrames(m) + change, 1));
    MissileSetCurrentFrame(m, std::max(MissileGetCurrentFrame(m) + change, 1));
  }
  // The search data is released here only, so the loop above skips with continue and must not
  // return.
  UnitFindFreeData(&find);
  return 1;
}

// Leaves pieces behind a monster, by the data of kTrailSkill whatever skill is called. In the used
// skill's variables it keeps the calls since the last piece and the square of that piece. Walking
// and standing use different missiles; other modes only count the call.
i32 SkillCltDo89(Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER || !unit->pSkills) return 0;
  Skill* used = UnitGetUsedSkill(unit);
  const SkillsRecord* r = Row(kTrailSkill);
  if (!used || !r) return 0;
  // The skill is added if the monster lacks it, so that a level can be read; if that fails too,
  // level 1 is used.
  Skill* own = SkillsGetSkillByIdAndOwner(unit, kTrailSkill, -1);
  if (!own) own = SkillsAddSkill(unit, kTrailSkill);
  const i32 level = own ? std::max(SkillsGetLevel(unit, own, 1), 1) : 1;
  const i32 calls = SkillsGetSkillVar1(used);
  SkillsSetSkillVar1(used, calls < INT32_MAX ? calls + 1 : calls);
  const i32 every = Calc(unit, r->nCltcalc2, kTrailSkill, level);
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  const i64 far = std::max(std::abs(i64{x} - SkillsGetSkillVar2(used)), std::abs(i64{y} - SkillsGetSkillVar3(used)));
  // One threshold serves calls and squares. With 5, the sixth call after a reset reads 5 and is
  // due, or an earlier one if the unit is 5 squares away on either axis.
  const bool due = calls >= every || far >= every;
  i32 row = -1;
  if (unit->dwMode == kModeWalk) {
    // Picks the column's row or the one right after it, so the two walking pieces must be
    // neighbours in the missile table.
    row = r->nCltmissilec + static_cast<i32>(SeedRoll(&unit->tSeed, 2));
    if (due && Missile(kTrailStamp)) {
      WorldPoint p{x, y};
      // The search may move p to a free square nearby, and the stamp is made there; without a free
      // square there is none. Its hit is run at once, with no unit struck.
      if (GameRoom* at = CollisionFindFreeCoord(UnitGetRoom(unit), &p, 1, kFreeSpotMask, 0)) {
        (void)at;
        if (Unit* stamp = ClientCreateMissileAtPoint(unit, kTrailStamp, p.nX, p.nY, kTrailSkill, level))
          MissileCltHitDispatch(stamp, nullptr, 0);
      }
    }
  } else if (unit->dwMode == kModeStand) {
    row = r->nCltmissiled;
  } else {
    return 1;
  }
  // Row 0 counts as none, which also covers a column of -1 raised by the roll. The counter is not
  // reset on this way out, so the piece stays due.
  if (!due || row < 1 || !Missile(row)) return 1;
  // Reset before the missile is made, so a failed creation waits a full interval again.
  SkillsSetSkillVar1(used, 0);
  SkillsSetSkillVar2(used, x);
  SkillsSetSkillVar3(used, y);
  if (Unit* m = ClientCreateMissileAtPoint(unit, row, x, y, kTrailSkill, level)) {
    ClientSkillSetMissileDirection(m, UnitGetDirection(unit));
    Freeze(m);
    m->dwFlags |= UNIT_FLAG_DEAD;
  }
  return 1;
}

i32 SkillCltDo90(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  if (!r || !unit) return 0;
  if (r->nPrgsound > 0) {
    // This runs repeatedly, so the sound is started only if it is not already playing on the unit,
    // and it is released in town.
    if (DungeonIsTownRoom(UnitGetRoom(unit))) {
      if (const u32 playing = UnitSndFindPlaying(unit, r->nPrgsound)) SoundReleaseUnit(playing, unit, 1);
    } else if (!UnitSndFindPlaying(unit, r->nPrgsound)) {
      SoundPlayAtUnit(r->nPrgsound, unit, 0, 0, 0);
    }
  }
  if (!Missile(r->nCltmissilea)) return 1;
  const bool b = Missile(r->nCltmissileb), c = Missile(r->nCltmissilec);
  const i32 asked = Calc(unit, r->nCltcalc1, skill, level);
  // The cap applies to missiles, not rounds: 4 rounds ask for 12, and if 10 are allowed 3 full
  // rounds remain. Large requests are replaced before the multiplication, which could otherwise
  // overflow.
  const i32 rounds = ClientSkillCapCount(skill, asked > SKILL_FX_MAX_MISSILES ? SKILL_FX_MAX_MISSILES : asked * 3) / 3;
  const i32 high = Calc(unit, r->nCltcalc2, skill, level);
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  for (i32 round = 0; round < rounds; ++round)
    for (i32 k = 0; k < 3; ++k) {
      const i32 s = static_cast<i32>(SeedRoll(&unit->tSeed, 8));
      i32 row = r->nCltmissilea;
      // With both extra missiles each of the three has an equal chance; with only the second it is
      // one in two. The third without the second is never used.
      if (b && c) {
        const u32 pick = SeedRoll(&unit->tSeed, 3);
        row = pick == 0 ? r->nCltmissileb : pick == 1 ? r->nCltmissilec : r->nCltmissilea;
      } else if (b && (SeedRoll(&unit->tSeed, 2) & 1)) {
        row = r->nCltmissileb;
      }
      ClientMissileParams p = Record(unit, row, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
      p.x = ux + kOctagonX[s];
      p.y = uy + kOctagonY[s];
      // The negated start offset sends the missile to the unit's square: from (7, 0) it flies by
      // (-7, 0).
      p.targetX = -kOctagonX[s];
      p.targetY = -kOctagonY[s];
      Unit* m = ClientCreateMissile(&p);
      if (!m) continue;
      // A roll needs a bound above 0, so without a height the missile flies at ground level.
      if (ParticleCreate(m)) ParticleSetPosition(m, 0, 0, high > 0 ? static_cast<i32>(SeedRoll(&unit->tSeed, high)) : 0);
      // The missile keeps the centre as it was at creation; a unit that moves on does not change
      // it.
      MissileSetScratchA(m, ux);
      MissileSetScratchB(m, uy);
    }
  return 1;
}

i32 SkillCltDo91(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  Skill* used = unit ? UnitGetUsedSkill(unit) : nullptr;
  i32 tx, ty;
  if (!r || !unit || !TargetPoint(unit, &tx, &ty)) return 0;
  StandAt(unit, r->nCltmissilea, tx, ty, skill, level);
  // Only the second missile carries the used skill's parameter, or 0 if no skill is in use.
  if (Unit* m = StandAt(unit, r->nCltmissileb, tx, ty, skill, level))
    MissileSetScratchA(m, used ? SkillsGetSkillParamX(used) : 0);
  return 1;
}

i32 SkillCltDo93(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Row(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!r || !target) return 0;
  if (target->eType == UNIT_MONSTER) MonsterClientSpawnBlood(target, 3, 0);
  if (!Missile(r->nCltmissileb)) return 1;
  // The record is built on the target, so the missile belongs to the struck unit and starts from
  // it, not from the caster.
  ClientMissileParams p = Record(target, r->nCltmissileb, skill, level, 0);
  ClientCreateMissile(&p);
  return 1;
}
