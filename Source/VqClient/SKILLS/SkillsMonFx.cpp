#include "VqClient/SKILLS/SkillsMonFx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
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
#include "VqCommon/SKILLS/MissileData.h"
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
// The do phase's own mark on the unit, so the mode's next action frames
// leave the pattern alone.
void MarkFired(Unit* unit) { unit->dwFlags |= kMonsterFired; }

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

// ---- the rest of the monsters' effects ----

namespace {

constexpr i32 kStateHeld = 12, kStateStepTrail = 22;
constexpr i32 kTrailSkill = 173, kTrailMissile = 143, kTrailSound = 1830, kTrailLoops = 3;
constexpr i32 kLitCarrier = 191;
constexpr i32 kStatVelocityPercent = 67;
constexpr i32 kSkillFlagLob = 1, kSkillFlagInTown = 8;
constexpr i32 kAnimLooped = 14;
constexpr i32 kMaxFrames = 77, kRandomWalkType = 10;
constexpr i32 kModeDeath = 12;
constexpr u16 kEmergeBit = 0x1000, kMonsterBlock = 0x3C01;
// The emerge footprint's size; the burrow lifts the same.
constexpr i32 kEmergeSize = 1;
constexpr u32 kTypeNone = 6;

const SkillsRecord* Skill_(i32 skill) { return skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr; }
bool Valid(i32 row) { return MissileRow(row) != nullptr; }
i32 Calc(Unit* unit, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(unit, calc, skill, level); }
Skill* UsedOf(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
bool Flag(const SkillsRecord* r, i32 flag) { return (r->abFlags[flag / 8] >> (flag % 8)) & 1; }
bool TargetPoint(Unit* unit, i32* x, i32* y) {
  UnitGetTargetPoint(unit, x, y);
  return *x != 0 && *y != 0;
}
void FaceTo(Unit* unit, i32 x, i32 y) {
  if (UnitPath* path = PathOf(unit)) PathFaceCoords(path, x, y, 1);
}
Unit* StoredUnit(i32 type, i32 id) {
  if (type < 0 || static_cast<u32>(type) >= kTypeNone) return nullptr;
  return FindClientUnit(static_cast<u32>(id), static_cast<u32>(type));
}
ClientMissileParams Record(Unit* unit, i32 missile, i32 skill, i32 level, u32 flags) {
  return ClientSkillMissileRecord(unit, missile, skill, level, flags);
}
i32 Velocity(const MissilesRecord* row, i32 level) { return row->nVel + row->nVelLev * level / 8; }
// Frame numbers from a row stay within what an animation can hold.
constexpr i32 kMostFrames = 0x7FFF;
void SetSeqFrame(Unit* unit, i32 frame) { unit->nSeqFrame = std::clamp(frame, 0, kMostFrames) << 8; }
void SetFrameCount(Unit* unit, i32 frames) { unit->nFrameCount = std::clamp(frames, 0, kMostFrames) << 8; }
i32 Clamp(i64 v, i32 lo, i32 hi) { return static_cast<i32>(std::clamp<i64>(v, lo, hi)); }
// A stored count moved on by one, never past the word.
i32 Next(i32 v) { return Clamp(i64{v} + 1, INT32_MIN, INT32_MAX); }
void ArcOrShot(Unit* unit, const SkillsRecord* r, i32 missile, i32 skill, i32 level) {
  if (Flag(r, kSkillFlagLob)) {
    i32 x, y;
    UnitGetTargetPoint(unit, &x, &y);
    ClientCreateMissileArc(unit, missile, 0, 0, x, y, skill, level, 0);
  } else {
    ClientSkillMissileToTarget(unit, missile, skill, level);
  }
}
// The missile's animation played once over `range` frames.
void AnimFit(Unit* missile, i32 range) {
  const MissilesRecord* row = MissileRow(missile->dwClassId);
  if (row && range > 0) UnitSetAnimSpeed(missile, row->nAnimLen * 256 / range);
}

// The sweep's base step by sector, then its step per frame (99 none).
constexpr i32 kSweepBase[8] = {29, 28, 27, 26, 25, 24, 31, 30};
constexpr i32 kSweepFrame[8][9] = {
    {27, 14, 15, 3, 99, 7, 21, 22, 31}, {26, 12, 13, 2, 99, 6, 19, 20, 30}, {25, 10, 11, 1, 99, 5, 17, 18, 29},
    {24, 8, 9, 0, 99, 4, 15, 16, 28},   {31, 22, 23, 7, 99, 3, 13, 14, 27}, {30, 20, 7, 6, 99, 2, 1, 12, 26},
    {29, 18, 19, 5, 99, 1, 9, 10, 25},  {28, 16, 17, 4, 99, 0, 23, 8, 24},
};
constexpr i32 kSweepNone = 99;
// Speed offsets of the two quick missiles and of the looped shot.
constexpr i32 kFastVelocity[5] = {-2, -1, 0, 1, 2};
constexpr i32 kLoopVelocity[5] = {-1, -3, -2, -1, 0};
// The direction whose step the walking trail takes, by the walk's sector.
constexpr i32 kStepTrailDirection[8] = {10, 8, 22, 20, 18, 16, 14, 12};

i32 SnapFacing(i32 direction) {
  direction &= 63;
  if (direction <= 8 || direction >= 57) return 49;
  if (direction <= 24) return 31;
  if (direction <= 40) return 17;
  return 0;
}

// The hold of state 12 on a monster: begun once, renewed by each repeat.
void HeldEnded(Unit* unit, i32 state, StatList*) {
  if (unit && state >= 0) UnitSetState(unit, state, 0);
}

}  // namespace

i32 SkillCltStart15(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Skill_(skill);
  if (!r || !UsedOf(unit)) return 0;
  if (!UnitHasState(unit, kStateHeld)) {
    if (r->nPrgoverlay >= 0 && r->nPrgoverlay < sgtDataTables.nNumOverlay) ClientUnitAddOverlay(unit, r->nPrgoverlay, 2);
    if (r->nPrgsound > 0) SoundPlayAtUnit(r->nPrgsound, nullptr, 0, 0, 0);
  }
  const i32 now = static_cast<i32>(ClientGetGameFrame());
  if (StatList* held = StatsGetListWithState(unit, kStateHeld)) {
    SetSeqFrame(unit, 8);
    SetFrameCount(unit, 5);
    StatsListSetExpireFrame(held, now + 7);
    return 1;
  }
  StatList* list = StatsAllocList(nullptr, STATLIST_TIMED, now + 21, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return 0;
  StatsListLinkToUnit(unit, list, 1);
  StatsListSetRemoveCallback(list, HeldEnded);
  StatsListSetState(list, kStateHeld);
  UnitSetState(unit, kStateHeld, 1);
  return 1;
}

i32 SkillCltStart16(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!r || !unit || !target) return 0;
  i32 ux, uy, tx, ty;
  ClientUnitGetSquare(unit, &ux, &uy);
  ClientUnitGetSquare(target, &tx, &ty);
  const i64 reach = Calc(unit, r->nAurarangecalc, skill, level);
  const i64 dx = tx - ux, dy = ty - uy;
  if (reach < 1 || dx * dx + dy * dy > reach * reach) return 0;
  if (DungeonIsTownRoom(UnitGetRoom(unit)) || DungeonIsTownRoom(UnitGetRoom(target))) return 0;
  if (target->eType == UNIT_OBJECT || target->eType == UNIT_ITEM) return 1;
  return ClientUnitCanTarget(unit, target) ? 1 : 0;
}

i32 SkillCltStart17(Unit* unit, i32 skill, i32 level) { return SkillCltStart22(unit, skill, level); }

i32 SkillCltStart32(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!r || !room || unit->eType != UNIT_MONSTER) return 0;
  unit->nAnimFrame = 0;
  unit->nSeqFrame = 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 1);
  // The second act's ground throws its own dust.
  const i32 dust = unit->nAct == 1 && Valid(r->nCltmissileb) ? r->nCltmissileb : r->nCltmissilea;
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  if (Valid(dust)) ClientCreateMissileAtPoint(unit, dust, x, y, skill, level);
  WorldPoint p{x, y};
  if (GameRoom* at = CollisionFindFreeCoord(room, &p, UnitGetSizeX(unit), kMonsterBlock, 0)) {
    if (p.nX != x || p.nY != y) ClientUnitSetPosition(unit, p.nX, p.nY, 0);
    CollisionAddSmallFootprint(at, p.nX, p.nY, kEmergeSize, kEmergeBit);
  }
  return 1;
}

i32 SkillCltStart33(Unit* unit, i32, i32) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room || unit->eType != UNIT_MONSTER) return 0;
  MonsterClientSetClientFlag(unit, kMonsterUnderFlags, 0);
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  CollisionRemoveSmallFootprint(room, x, y, kEmergeSize, kEmergeBit);
  return 1;
}

i32 SkillCltStart35(Unit* unit, i32, i32) {
  UnitPath* path = PathOf(unit);
  Skill* used = UsedOf(unit);
  if (!path || !used || !ClientUnitGetPathTarget(unit)) return 0;
  PathSetMaxDistance(path, 5);
  PathSetType(path, 2);
  if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) < 1) {
    PathSetType(path, 1);
    if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) < 1) return 0;
  }
  SkillsSetFlags(used, 0x1);
  return 1;
}

i32 SkillCltStart44(Unit* unit, i32 skill, i32 level) {
  if (!unit) return 0;
  for (const i32 row : {333, 334, 335, 336, 337})
    if (!Valid(row)) return 0;
  auto fall = [](Unit* m) {
    if (!m || !ParticleCreate(m)) return;
    ParticleSetPosition(m, 0, 0, 5625);
    ParticleSetVelocity(m, 0, 0, -25, 1);
  };
  auto rise = [](Unit* m) {
    if (!m || !ParticleCreate(m)) return;
    ParticleSetVelocity(m, 0, 0, 15, 1);
  };
  fall(ClientSkillMissileAtTargetInReach(unit, 336, skill, level));
  fall(ClientSkillMissileAtTargetInReach(unit, 337, skill, level));
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  rise(ClientCreateMissileAtPoint(unit, 335, x, y, skill, level));
  rise(ClientCreateMissileAtPoint(unit, 337, x, y, skill, level));
  for (const i32 row : {334, 333})
    if (Unit* m = ClientCreateMissileAtPoint(unit, row, x, y, skill, level)) UnitSetAnimSpeed(m, 128);
  return 1;
}

void ClientSkillFallingRandomWalk(Unit* missile, u32 argument) {
  UnitPath* path = PathOf(missile);
  if (!path) return;
  const i32 frames = std::clamp(MissileGetTotalFrames(missile), 0, kMaxFrames);
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, std::min(MissileGetCurrentFrame(missile), frames));
  SeedInit(&missile->tSeed, static_cast<u32>(PathGetTargetX(path)) + argument);
  // One in five falls straight.
  if (SeedRoll(&missile->tSeed, 100) < 20) return;
  PathSetType(path, kRandomWalkType);
  PathSetMaxDistance(path, frames);
  PathFindPath(path, missile, 0);
}

Unit* ClientSkillMonsterMissile(Unit* unit, i32 row, const i32* offsets, i32 x, i32 y, i32 skill, i32 level) {
  const MissilesRecord* m = MissileRow(row);
  if (!unit || !m) return nullptr;
  const u32 roll = SeedRoll(&unit->tSeed, 0x7FFFFFFF);
  ClientMissileParams p =
      Record(unit, row, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_TARGET_POINT);
  // One in four carries a light.
  if (roll & 3) p.flags |= CLT_MISSILE_NO_LIGHT;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = x;
  p.targetY = y;
  p.velocity = m->nVel + offsets[roll % 5];
  Unit* made = ClientCreateMissile(&p);
  if (made) ClientSkillMonsterMissileFit(made, skill, level);
  return made;
}

void ClientSkillMonsterMissileFit(Unit* missile, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  const MissilesRecord* m = missile ? MissileRow(missile->dwClassId) : nullptr;
  if (!r || !m) return;
  i32 n = Calc(missile, r->nCalc1, skill, level);
  if (n < 1) n = m->nRange + level - 1;
  n = std::clamp(n, 1, 255);
  if (UnitPath* path = PathOf(missile)) PathSetMaxDistance(path, n);
  AnimFit(missile, n);
  MissileSetTotalFrames(missile, n);
  MissileSetCurrentFrame(missile, n);
}

void ClientSkillMonsterLoopFrames(const SkillsRecord* r, Unit* unit) {
  if (!r || !unit) return;
  if (unit->eType == UNIT_PLAYER) {
    SetSeqFrame(unit, 8);
    SetFrameCount(unit, 5);
    return;
  }
  const MonStats2Record* m2 = unit->eType == UNIT_MONSTER ? DataTablesGetMonStats2Record(unit->dwClassId) : nullptr;
  if (!m2) return;
  const i32 loop = m2->nInfernoAnim;
  if (r->nAnim == kAnimLooped) {
    SetSeqFrame(unit, loop - 1);
    SetFrameCount(unit, loop + 1);
  } else {
    unit->nAnimFrame = std::max(loop - 1, 0) << 8;
  }
}

i32 SkillCltDo23(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  const i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCalc1, skill, level));
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = tx;
  p.targetY = ty;
  p.callback = ClientSkillRandomWalkFromTarget;
  for (i32 i = 0; i < n; ++i) {
    p.callbackArgument = static_cast<u32>(i);
    ClientCreateMissile(&p);
  }
  return n > 0 ? 1 : 0;
}

i32 SkillCltDo24(Unit* unit, i32 skill, i32 level) { return ClientSkillRangedShot(unit, skill, level) ? 1 : 0; }

Unit* ClientSkillRangedShot(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(r->nCltmissilea) || !TargetPoint(unit, &tx, &ty)) return nullptr;
  i32 missile = r->nCltmissilea;
  if (Valid(r->nCltmissileb) && (SeedRoll(&unit->tSeed, 2) & 1)) missile = r->nCltmissileb;
  const i32 range = std::max(Calc(unit, r->nCalc1, skill, level), 1);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT | CLT_MISSILE_RANGE);
  p.targetX = tx;
  p.targetY = ty;
  p.range = range;
  Unit* made = ClientCreateMissile(&p);
  if (made) AnimFit(made, range);
  if (UnitHasState(unit, kStateHeld)) {
    if (unit->dwSeqMode) {
      SetSeqFrame(unit, 8);
      SetFrameCount(unit, 5);
    } else {
      unit->nAnimFrame = std::max(unit->nAnimFrame - (2 << 8), 0);
    }
  }
  return made;
}

i32 SkillCltDo25(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!r || !unit || !Valid(missile)) return 0;
  MarkFired(unit);
  ClientSkillMissileNova(unit, unit, missile, -1, skill, level,
                         Clamp(i64{Velocity(MissileRow(missile), level)} + Calc(unit, r->nCltcalc1, skill, level),
                               INT16_MIN, INT16_MAX));
  return 1;
}

i32 SkillCltDo26(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  const MissilesRecord* first = r ? MissileRow(r->nCltmissilea) : nullptr;
  i32 tx, ty;
  if (!first || !unit || !Valid(first->wSubMissile1) || !TargetPoint(unit, &tx, &ty)) return 0;
  if (!ClientSkillMissileFitsAtTarget(unit, r->nCltmissilea)) return 0;
  GameRoom* home = UnitGetRoom(unit);
  GameRoom* room = home ? RoomFindContainingPoint(home, tx, ty) : nullptr;
  if (!room || (!Flag(r, kSkillFlagInTown) && DungeonIsTownRoom(room))) return 0;
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  const i32 dx = ux - tx, dy = uy - ty;
  ClientMissileParams p = Record(unit, r->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  p.x = tx;
  p.y = ty;
  p.targetX = tx - dy;
  p.targetY = ty + dx;
  ClientCreateMissile(&p);
  p.targetX = tx + dy;
  p.targetY = ty - dx;
  ClientCreateMissile(&p);
  ClientMissileParams q = Record(unit, first->wSubMissile1, skill, level, CLT_MISSILE_AT_POINT);
  q.x = tx;
  q.y = ty;
  ClientCreateMissile(&q);
  return 1;
}

i32 SkillCltDo27(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!r || !unit || !Valid(missile)) return 0;
  Unit* made = ClientSkillMissileToTarget(unit, missile, skill, level);
  if (!made) return 0;
  MissileSetScratchA(made, Calc(unit, r->nCalc1, skill, level));
  return 1;
}

i32 SkillCltDo28(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!unit || !Valid(missile) || !ClientSkillMissileFitsAtTarget(unit, missile)) return 0;
  return ClientSkillMissileAtTargetInReach(unit, missile, skill, level) ? 1 : 0;
}

i32 SkillCltDo29(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!unit || !Valid(missile)) return 0;
  return ClientSkillMissileToTarget(unit, missile, skill, level) ? 1 : 0;
}

i32 SkillCltDo46(Unit* unit, i32, i32) {
  if (!unit) return 0;
  unit->dwSeqMode = 0;
  return 1;
}

i32 SkillCltDo47(Unit* unit, i32, i32) {
  if (!unit) return 0;
  unit->nAnimEvent = 0;
  if ((unit->nAnimFrame >> 8) == 0) unit->dwSeqMode = 0;
  return 1;
}

i32 SkillCltDo52(Unit* unit, i32 skill, i32 level) { return SkillCltDo47(unit, skill, level); }

i32 SkillCltDo48(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  if (!r || !unit || !Valid(r->nCltmissilea)) return 0;
  i32 x = used ? SkillsGetSkillVar1(used) : 0, y = used ? SkillsGetSkillVar2(used) : 0;
  if ((x == 0 || y == 0) && !TargetPoint(unit, &x, &y)) return 0;
  const i32 s = (UnitGetDirectionToPoint(unit, x, y) & 63) / 8;
  i32 ux, uy, dx, dy;
  ClientUnitGetSquare(unit, &ux, &uy);
  DirectionGetOffsets(kSweepBase[s], &dx, &dy);
  i32 ax = ux + dx, ay = uy + dy;
  const i32 f = std::clamp((unit->nAnimFrame >> 8) - 4, 0, 8);
  if (kSweepFrame[s][f] != kSweepNone) {
    DirectionGetOffsets(kSweepFrame[s][f], &dx, &dy);
    ax += dx;
    ay += dy;
  }
  return ClientCreateMissileFromUnit(unit, r->nCltmissilea, ax, ay, skill, level) ? 1 : 0;
}

i32 SkillCltDo49(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  if (!r || !used) return 0;
  if (SkillsGetFlags(used) & 0x2) {
    SetSeqFrame(unit, Calc(unit, r->nCalc2, skill, level));
    SkillsSetFlags(used, 0);
  } else {
    SetSeqFrame(unit, Calc(unit, r->nCalc1, skill, level));
  }
  return 1;
}

i32 SkillCltDo51(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!r || !unit || !target || !Valid(r->nCltmissilea)) return 0;
  MarkFired(unit);
  i32 ux, uy, px, py;
  ClientUnitGetSquare(unit, &ux, &uy);
  ClientUnitGetSquare(target, &px, &py);
  // The shorter axis is pulled up to 4 squares toward the unit's line.
  i32* shorter = std::abs(px - ux) >= std::abs(py - uy) ? &py : &px;
  const i32 own = shorter == &py ? uy : ux;
  for (i32 i = 0; i < 4 && *shorter != own; ++i) *shorter += *shorter < own ? 1 : -1;
  const i32 dx = px - ux, dy = py - uy;
  ClientMissileParams p =
      Record(unit, r->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  p.x = ux + dx / 6 - 1;
  p.y = uy + dy / 6 - 1;
  p.targetX = dx;
  p.targetY = dy;
  Unit* made = ClientCreateMissile(&p);
  if (UnitPath* path = PathOf(unit)) PathSetDirection(path, SnapFacing(UnitGetDirectionToPoint(unit, px, py)));
  return made ? 1 : 0;
}

i32 SkillCltDo53(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(r->nCltmissilea) || !TargetPoint(unit, &tx, &ty)) return 0;
  MarkFired(unit);
  const i32 radius = Clamp(i64{Calc(unit, r->nAurarangecalc, skill, level)} - 6, 1, 255);
  ClientMissileCircleSpawnAt(unit, tx, ty, radius, r->nCltmissilea, skill, level,
                             Calc(unit, r->nCltcalc1, skill, level), 1);
  return 1;
}

i32 SkillCltDo54(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(r->nCltmissilea) || !TargetPoint(unit, &tx, &ty)) return 0;
  FaceTo(unit, tx, ty);
  for (i32 i = 0; i < 2; ++i) {
    const i32 row = r->nCltmissileb > 0 && Valid(r->nCltmissileb) && (SeedRoll(&unit->tSeed, 2) & 1)
                        ? r->nCltmissileb
                        : r->nCltmissilea;
    ClientSkillMonsterMissile(unit, row, kFastVelocity, tx, ty, skill, level);
  }
  return 1;
}

i32 SkillCltDo56(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  i32 tx, ty;
  if (!r || !used || !Valid(r->nCltmissilea)) return 0;
  const i32 calls = Next(SkillsGetSkillVar1(used));
  if (calls < Calc(unit, r->nCltcalc1, skill, level)) {
    SkillsSetSkillVar1(used, calls);
    return 0;
  }
  SkillsSetSkillVar1(used, 0);
  if (!TargetPoint(unit, &tx, &ty)) return 0;
  FaceTo(unit, tx, ty);
  ClientSkillMonsterMissile(unit, r->nCltmissilea, kLoopVelocity, tx, ty, skill, level);
  ClientSkillMonsterLoopFrames(r, unit);
  return 1;
}

i32 SkillCltDo57(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  if (!r || !unit || !Valid(r->nCltmissilea)) return 0;
  MarkFired(unit);
  i32 tx, ty;
  if (Unit* target = ClientUnitGetPathTarget(unit))
    ClientUnitGetSquare(target, &tx, &ty);
  else if (!TargetPoint(unit, &tx, &ty))
    return 0;
  ClientMissileParams p =
      Record(unit, r->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = tx - p.x;
  p.targetY = ty - p.y;
  FaceTo(unit, tx, ty);
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  MissileSetScratchA(made, level);
  return 1;
}

i32 SkillCltDo58(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(r->nCltmissilea) || !TargetPoint(unit, &tx, &ty)) return 0;
  MarkFired(unit);
  const i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCalc1, skill, level));
  ClientMissileParams p = Record(unit, r->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = tx;
  p.targetY = ty;
  p.callback = ClientSkillFallingRandomWalk;
  for (i32 i = 0; i < n; ++i) {
    p.callbackArgument = static_cast<u32>(i);
    ClientCreateMissile(&p);
  }
  return 1;
}

i32 SkillCltDo59(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  UnitPath* path = PathOf(unit);
  if (!r || !used || !path) return 0;
  const i32 frame = unit->nAnimFrame >> 8;
  if (frame > r->nParam4) return 0;
  auto finish = [&] {
    SkillsSetFlags(used, 0);
    SetFrameCount(unit, r->nParam1);
    SetSeqFrame(unit, r->nParam2);
  };
  Unit* target = ClientUnitGetPathTarget(unit);
  if ((target && UnitGetEdgeDistance(unit, target) < 2) || (SkillsGetFlags(used) & 0x2)) {
    finish();
    return 1;
  }
  if (frame == r->nParam3) {
    const i64 speed = std::max<i64>(i64{Calc(unit, r->nCalc1, skill, level)} * 256, 256);
    PathSetVelocity(path, Clamp(speed * StatsGetUnitStat(unit, kStatVelocityPercent, 0) / 100, 0, INT32_MAX));
    PathSetType(path, 1);
    PathFindPath(path, unit, 0);
    SkillsSetFlags(used, 0x1);
  }
  if (frame == r->nParam4) {
    SetFrameCount(unit, r->nParam5);
    SetSeqFrame(unit, r->nParam6);
  }
  return 1;
}

i32 SkillCltDo60(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(r->nCltmissilea) || !TargetPoint(unit, &tx, &ty)) return 0;
  MarkFired(unit);
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  i32 dx = tx - ux, dy = ty - uy;
  if (dx == 0 && dy == 0) return 0;
  const i32 gx = (dx > 0) - (dx < 0), gy = (dy > 0) - (dy < 0);
  // Across the line of fire, by the signs of the offset.
  i32 sx = 0, sy = 0;
  if (gx < 0 && gy < 0) sx = 2, sy = -2;
  else if (gx > 0 && gy < 0) sx = 2, sy = 2;
  else if (gx > 0 && gy == 0) sx = 0, sy = 2;
  else if (gx > 0 && gy > 0) sx = -2, sy = 2;
  else if (gx < 0 && gy > 0) sx = -2, sy = -2;
  else if (gx < 0 && gy == 0) sx = 0, sy = -2;
  else if (gx == 0 && gy < 0) sx = 2, sy = 0;
  else sx = -2, sy = 0;
  const i32 n = ClientSkillCapCount(skill, Calc(unit, r->nCalc1, skill, level));
  dx -= (n / 2) * sx;
  dy -= (n / 2) * sy;
  ClientMissileParams p =
      Record(unit, r->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  for (i32 i = 0; i < n; ++i, dx += sx, dy += sy) {
    p.x = ux + dx / 3;
    p.y = uy + dy / 3;
    p.targetX = dx;
    p.targetY = dy;
    ClientCreateMissile(&p);
  }
  return 1;
}

i32 SkillCltDo62(Unit* unit, i32 skill, i32) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  if (!r || !used) return 0;
  Unit* target = StoredUnit(SkillsGetSkillVar3(used), SkillsGetSkillVar2(used));
  if (!target) {
    SkillsSetSkillVar1(used, 0);
    return 0;
  }
  if (!UnitIsInAttackRange(unit, target, 0) || SkillsGetSkillVar1(used) <= 1) return 0;
  SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) - 1);
  SetSeqFrame(unit, r->nParam1);
  unit->nFrameCount += 1 << 8;
  return 1;
}

i32 SkillCltDo63(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  if (!r || !unit || !Valid(r->nCltmissilea)) return 0;
  MarkFired(unit);
  ClientMissileParams p = Record(unit, r->nCltmissilea, skill, level,
                                 CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_RANDOM_FACING);
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.targetX = p.x;
  p.targetY = p.y;
  ClientSkillMissileScatter(unit, &p, 2, 1);
  if (Valid(r->nCltmissileb)) {
    ClientMissileParams q = Record(unit, r->nCltmissileb, skill, level,
                                   CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_RANDOM_FACING);
    ClientUnitGetSquare(unit, &q.x, &q.y);
    q.targetX = q.x;
    q.targetY = q.y;
    ClientSkillMissileScatter(unit, &q, 4, 5);
  }
  return 1;
}

i32 SkillCltDo64(Unit* unit, i32, i32) {
  Skill* used = UsedOf(unit);
  if (!unit) return 0;
  switch (unit->nAnimFrame >> 8) {
    case 6:
      SetSeqFrame(unit, 7);
      SetFrameCount(unit, 50);
      break;
    case 22:
      if (used && SkillsGetSkillVar1(used) < 4) {
        SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) + 1);
      } else {
        SetSeqFrame(unit, 40);
        SetFrameCount(unit, 17);
      }
      break;
    case 30:
      ClientUnitSetMode(unit, kModeDeath);
      unit->dwFlags |= UNIT_FLAG_DEAD;
      break;
    default:
      break;
  }
  return 1;
}

i32 SkillCltDo65(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  i32 tx, ty;
  if (!r || !unit || !Valid(kLitCarrier) || !TargetPoint(unit, &tx, &ty)) return 0;
  MarkFired(unit);
  Unit* made = ClientCreateMissileAtPoint(unit, kLitCarrier, tx, ty, skill, level);
  if (!made) return 0;
  MissileSetSubMissile(made, r->nCltmissileb);
  MissileSetRadius(made, Calc(unit, r->nAurarangecalc, skill, level));
  return 1;
}

i32 SkillCltDo66(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  if (!r || !unit) return 0;
  i32 value = 0;
  i32 missile = UnitGetRangedMissileType(unit, &value);
  if (!Valid(missile)) missile = r->nCltmissilea;
  if (!Valid(missile)) return 0;
  ArcOrShot(unit, r, missile, skill, level);
  return 1;
}

i32 SkillCltDo84(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!r || !unit || !target || !Valid(r->nCltmissilea)) return 0;
  i32 x, y;
  ClientUnitGetSquare(target, &x, &y);
  Unit* made = ClientCreateMissileAtPoint(unit, r->nCltmissilea, x, y, skill, level);
  if (made && ParticleCreate(made)) {
    ParticleSetPosition(made, 0, 0, 280);
    ParticleSetVelocity(made, 0, 0, -40, 1);
  }
  if (r->nPrgoverlay > 0 && r->nPrgoverlay < sgtDataTables.nNumOverlay) ClientUnitAddOverlay(target, r->nPrgoverlay, 2);
  return made ? 1 : 0;
}

i32 SkillCltDo87(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Skill* used = UsedOf(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!r || !used || !Valid(missile)) return 0;
  const i32 every = Calc(unit, r->nCltcalc1, skill, level), spread = Calc(unit, r->nCltcalc2, skill, level),
            high = Calc(unit, r->nCltcalc3, skill, level);
  if (every < 1 || spread < 1 || high < 1) return 0;
  const i32 calls = Next(SkillsGetSkillVar1(used));
  SkillsSetSkillVar1(used, calls % every);
  if (calls % every != 0) return 1;
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  // A spread past the level's width lands nowhere new.
  const i32 wide = std::min(spread, 0x7FFF);
  const i32 tx = ux + static_cast<i32>(SeedRoll(&unit->tSeed, 2 * wide + 1)) - wide;
  const i32 ty = uy + static_cast<i32>(SeedRoll(&unit->tSeed, 2 * wide + 1)) - wide;
  i32 h = static_cast<i32>(SeedRoll(&unit->tSeed, high));
  if (h == 0) h = 30;
  ClientCreateMissileArc(unit, missile, 0, 0, tx, ty, skill, level, h);
  return 1;
}

namespace {
i32 FirstMissile(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  if (!r || !unit || !Valid(r->nCltmissilea)) return 0;
  ArcOrShot(unit, r, r->nCltmissilea, skill, level);
  return 1;
}
}  // namespace

i32 SkillCltDo94(Unit* unit, i32 skill, i32 level) { return FirstMissile(unit, skill, level); }
i32 SkillCltDo95(Unit* unit, i32 skill, i32 level) { return FirstMissile(unit, skill, level); }

i32 SkillCltDo96(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* r = Skill_(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  i32 tx, ty;
  if (!r || !target || !Valid(missile) || !TargetPoint(unit, &tx, &ty)) return 0;
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT);
  p.source = target;
  p.targetX = tx;
  p.targetY = ty;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  MissileSetScratchA(made, Calc(unit, r->nCalc1, skill, level));
  return 1;
}

void ClientSkillStateTrail(Unit* unit) {
  UnitPath* path = PathOf(unit);
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  if (!path || !home || !PathTestMovedFlag(path) || !UnitHasState(unit, kStateStepTrail) || !Valid(kTrailMissile))
    return;
  Skill* own = SkillsGetSkillByIdAndOwner(unit, kTrailSkill, -1);
  const i32 level = own ? SkillsGetLevel(unit, own, 1) : 0;
  i32 dx, dy, x, y;
  DirectionGetOffsets(kStepTrailDirection[(PathGetNewDirection(path) & 63) / 8], &dx, &dy);
  ClientUnitGetSquare(unit, &x, &y);
  x += dx;
  y += dy;
  GameRoom* room = RoomFindContainingPoint(home, x, y);
  if (!room || DungeonIsTownRoom(room)) return;
  ClientMissileParams p = Record(unit, kTrailMissile, kTrailSkill, level,
                                 CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_TARGET_POINT |
                                     CLT_MISSILE_LOOPS);
  p.x = x;
  p.y = y;
  p.targetX = x + 2 * dx;
  p.targetY = y + 2 * dy;
  p.velocity = Velocity(MissileRow(kTrailMissile), level);
  p.loops = kTrailLoops;
  ClientCreateMissile(&p);
  SoundPlayAtUnit(kTrailSound, unit, 0, 0, 0);
}
