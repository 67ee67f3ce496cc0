// The monsters' skill rows: strikes on the pending hits, missiles aimed by
// family, component, sweep, line and rings, the channelled missile and the
// revival of a dead target.
#include "VqGame/SKILLS/SkillMonst.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillBar.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Runs the start and do steps of monster skills. Strike starts fill a DamageRecord and hand it to
// SUnitDmgCheckFatal; do steps then resolve or remove the pending hit on the target. The missile
// functions differ mainly in how they fill MissileCreateParams: at a target, along an offset, as a
// line, a sweep or rings. A channel keeps its end frame in the used skill's first scratch word and
// schedules its own next frame event until that frame comes or its state is lost. Revival restores
// life, flags and footprint before it sets the monster's new mode.
constexpr i32 kStateChannel = 12;
// A bit number in the row's abFlags, read through Flag.
constexpr i32 kSkillFlagLob = 1;
constexpr i32 kModeEvent = 0, kModeEndEvent = 1;
// Frames until the end event for a caster that is not a monster or has no MonStats2 row.
constexpr i32 kDefaultChannelEnd = 11;
constexpr i32 kMaxMissileRange = 255, kMaxWanderFrames = 77, kWanderPath = 10;
constexpr i32 kNoRangedMissile = 31;
constexpr u32 kAliveFlags = 0x2 | 0x4 | 0x8, kMonsterAliveFlags = 0x04020000;
constexpr i32 kSequenceMonAnim = 14;

// Sweep start offsets by direction d = 0..7, then the sweep's steps by d and
// k = 0..8 (k = 4 adds nothing).
struct Offset {
  i8 dx, dy;
};
constexpr Offset kSweepStart[8] = {{3, 3}, {0, 3}, {-3, 3}, {-3, 0}, {-3, -3}, {0, -3}, {3, -3}, {3, 0}};
// For d = 0 the start is (3, 3) and the steps go from (-3, 3) to (3, -3), so the aim moves from
// (0, 6) through (3, 3) to (6, 0) relative to the unit, across its facing.
constexpr Offset kSweep[8][9] = {
    {{-3, 3}, {-2, 2}, {-1, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -1}, {2, -2}, {3, -3}},
    {{-3, 0}, {-2, 0}, {-2, 1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}, {2, 0}, {3, 0}},
    {{-3, -3}, {-2, -2}, {-2, -1}, {-1, -1}, {0, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 3}},
    {{0, -3}, {0, -2}, {-1, -2}, {0, -1}, {0, 0}, {0, 1}, {-1, 2}, {0, 2}, {0, 3}},
    {{3, -3}, {2, -2}, {1, -2}, {1, -1}, {0, 0}, {-1, 1}, {-2, 1}, {-2, 2}, {-3, 3}},
    {{3, 0}, {2, 0}, {1, -1}, {1, 0}, {0, 0}, {-1, 0}, {-1, -1}, {-2, 0}, {-3, 0}},
    {{3, 3}, {2, 2}, {2, 1}, {1, 1}, {0, 0}, {-1, -1}, {-1, -2}, {-2, -2}, {-3, -3}},
    {{0, 3}, {0, 2}, {1, 2}, {0, 1}, {0, 0}, {0, -1}, {1, -2}, {0, -2}, {0, -3}},
};
// A square ring at distance 2. Even entries are the eight main directions, such as (0, 2), (2, 2)
// and (2, 0); odd entries lie between them. SrvDoDoubleRing depends on this order.
constexpr Offset kRing16[16] = {{0, 2},  {1, 2},   {2, 2},   {2, 1},   {2, 0},   {2, -1}, {2, -2}, {1, -2},
                                {0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2}};
// Must stay a power of two, because SkillsGetRing16Offset wraps its index with a mask.
constexpr i32 kRingEntries = 16;

// A range test that also fails while the tables are not loaded. HasMissileRow demands the record
// as well.
bool ValidMissile(i32 missile) { return missile >= 0 && sgptDataTables && missile < sgptDataTables->nNumMissiles; }
bool HasMissileRow(i32 missile) { return ValidMissile(missile) && DataTablesGetMissileRecord(missile); }
bool Flag(const SkillsRecord* row, i32 bit) { return (row->abFlags[bit / 8] >> (bit % 8)) & 1; }

// Null for a null unit or one without skills, so a non-null result also proves the unit.
// SrvDoSweepingMissile and the channel functions rely on that. Target works the same way for game
// and unit.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
Unit* Target(KGAMEDATA* game, Unit* unit) { return game && unit ? SUnitGetTargetUnit(game, unit) : nullptr; }

i32 Later(KGAMEDATA* game, i64 frames) {
  // Added in i64 and held between 0 and INT32_MAX, so a huge calc can't wrap into a past frame.
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + frames, 0, INT32_MAX));
}

// The to-hit roll of a monster strike with the row's result and hit words.
void RollStrike(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level,
                DamageRecord* record) {
  *record = {};
  record->wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  // On a miss the record holds only the roll's result flags; the row's flags, hit flags and hit
  // class are left out.
  if (!(record->wResultFlags & DMG_RESULT_HIT)) return;
  record->wResultFlags |= static_cast<u16>(row->nResultFlags);
  record->dwHitFlags |= static_cast<u32>(row->nHitFlags);
  // A hit class of 0 in the row means none, and bHitClassSet then stays 0.
  if (row->nHitClass != 0) {
    record->dwHitClass = static_cast<u32>(row->nHitClass);
    record->bHitClassSet = 1;
  }
}

Unit* FireToTarget(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 missile, i32 skillId, i32 level) {
  return Flag(row, kSkillFlagLob) ? SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0)
                                  : SkillsFireMissileToTarget(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
}

// A missile from the unit's position (+ start) aimed (ox, oy) away.
Unit* FireOffset(KGAMEDATA* game, Unit* unit, i32 missile, i32 skillId, i32 level, i32 sx, i32 sy, i32 ox, i32 oy) {
  MissileCreateParams m{};
  // With these flags nX and nY are the start and nTargetX and nTargetY count from it, where
  // PointMissile gives its target as map coordinates.
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  m.hOwner = unit;
  m.hOrigin = unit;
  m.nMissile = missile;
  m.nX = UnitGetX(unit) + sx;
  m.nY = UnitGetY(unit) + sy;
  m.nTargetX = ox;
  m.nTargetY = oy;
  m.nSkill = skillId;
  m.nSkillLevel = level;
  return MissilesCreateMissile(game, &m);
}

// A missile of the row from the unit's square toward (x, y).
MissileCreateParams PointMissile(Unit* unit, i32 missile, i32 x, i32 y, i32 level) {
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
  m.hOwner = unit;
  m.nMissile = missile;
  m.nX = UnitGetX(unit);
  m.nY = UnitGetY(unit);
  m.nTargetX = x;
  m.nTargetY = y;
  m.nSkillLevel = level;
  return m;
}

i32 ComponentMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 component) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !Target(game, unit) || !ValidMissile(row->nSrvmissilea)) return 0;
  // Units that are not monsters have no components and fire the row's own missile.
  const u8* parts = unit->eType == UNIT_MONSTER ? MonsterGetComponents(unit) : nullptr;
  // The component's value counts on from the row's missile: missile 200 with a component value of
  // 3 fires 203. The sum is checked again, since it may fall outside the table.
  const i32 missile = row->nSrvmissilea + (parts ? parts[component] : 0);
  if (!HasMissileRow(missile)) return 0;
  // Set after the checks, so a call that fails on its row, target or missile does not mark the
  // unit as having acted.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  FireToTarget(game, unit, row, missile, skillId, level);
  return 1;
}

}  // namespace

// ---- strikes ----

i32 SrvStMonsterStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = Target(game, unit);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!target || !row) return 0;
  // A player using such a skill takes another start function; the roll below is for the other
  // units.
  if (unit->eType == UNIT_PLAYER) return SrvStStrikeWithSelfState(game, unit, skillId, level);
  DamageRecord record;
  // The record goes on after a miss too, with its result flags telling the two cases apart.
  RollStrike(game, unit, target, row, skillId, level, &record);
  SUnitDmgCheckFatal(game, unit, target, &record, 128);
  return 1;
}

i32 SrvStPrepareEmptyHit(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = Target(game, unit);
  if (!target) return 0;
  // No roll is made: the zeroed record lacks DMG_RESULT_HIT, so the prepared hit carries no hit
  // and no damage.
  DamageRecord record{};
  SUnitDmgCheckFatal(game, unit, target, &record, 128);
  return 1;
}

// A start step that prepares nothing and only refuses the skill when there is no target.
i32 SrvStNeedsTarget(KGAMEDATA* game, Unit* unit, i32, i32) { return Target(game, unit) ? 1 : 0; }

i32 SrvStRememberTargetPoint(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = Target(game, unit);
  Skill* used = Used(unit);
  if (!target || !used) return 0;
  // SrvDoSweepingMissile reads these two words, so its sweep stays around the point where the
  // target stood at the start, even if the target moves on.
  SkillsSetSkillVar1(used, UnitGetX(target));
  SkillsSetSkillVar2(used, UnitGetY(target));
  return 1;
}

i32 SrvDoStrikeAndRearm(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = Target(game, unit);
  if (!target) return 0;
  // Resolved before it is removed, since the other order would throw the prepared hit away. Only
  // then is the skill started again, which prepares the next hit.
  SUnitDmgResolvePendingHit(game, unit, target);
  SUnitDmgRemovePendingHit(game, unit, target);
  return SkillsStartSkill(game, unit, skillId, level, 0);
}

// Gives the first non-zero event after the current frame, or 0. A skill sequence, when the unit
// has one, is searched in place of the animation data.
i32 SkillsHasLaterFrameEvent(Unit* unit) {
  if (!unit) return 0;
  if (const SkillSequence* seq = UnitGetSkillSequence(unit)) {
    const i32 frames = UnitGetSkillSequenceFrames(unit);
    // Frames carry 8 fraction bits: 0x350 is frame 3, and the search begins at frame 4, so the
    // event being handled now is not found again.
    for (i32 f = (unit->nSeqFrame >> 8) + 1; f < frames; ++f) {
      i32 event = 0;
      SequenceGetFrameEvent(seq, f << 8, &event);
      if (event) return event;
    }
    return 0;
  }
  const AnimDataRecord* anim = unit->pAnimData;
  const i32 frames = unit->nFrameCount >> 8;
  // A frame count above the record's own or above the size of abEvents gives 0, which keeps the
  // loop below inside the array.
  if (!anim || frames > static_cast<i32>(std::min<u32>(anim->dwFrames, ANIMDATA_EVENT_FRAMES))) return 0;
  // The lower limit of 0 protects the index when the current frame is negative.
  for (i32 f = std::max((unit->nAnimFrame >> 8) + 1, 0); f < frames; ++f)
    if (anim->abEvents[f]) return anim->abEvents[f];
  return 0;
}

i32 SrvDoStrikeSequence(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Skill* used = Used(unit);
  Unit* target = Target(game, unit);
  if (!used || !target) return 0;
  // The hit prepared earlier is dropped without being resolved; SkillsMonsterStrikeTarget below
  // makes a roll of its own.
  SUnitDmgRemovePendingHit(game, unit, target);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // The skill is started again only while the animation still has an event ahead, so the last
  // strike does not begin another.
  if (SkillsHasLaterFrameEvent(unit)) SkillsStartSkill(game, unit, skillId, level, 0);
  SkillsMonsterStrikeTarget(game, unit, target, skillId, level);
  // SkillsMonsterStrikeTarget has just written 1 for a hit or 0 for a miss into this word, so a
  // miss adds no stack.
  if (SkillsGetSkillVar1(used)) SkillsStackStrikeState(game, unit, skillId, level);
  return 1;
}

i32 SrvDoStrikeAndFireMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = Target(game, unit);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!target || !row) return 0;
  // Comes before the missile is looked up, so the strike is settled even when the function then
  // returns 0 for want of a missile.
  SUnitDmgResolvePendingHit(game, unit, target);
  SUnitDmgRemovePendingHit(game, unit, target);
  i32 missile = row->nSrvmissilea;
  // A negative missile in the row makes a monster use the one of its own mode. For other units it
  // fails the test below.
  if (missile < 0 && unit->eType == UNIT_MONSTER) missile = MonsterGetModeMissile(unit, 1);
  if (!ValidMissile(missile)) return 0;
  SkillsFireMissileToTarget(game, missile, unit, skillId, level, 0, 0, 0, 0, 1);
  return 1;
}

i32 SkillsMonsterStrikeTarget(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !target || !row) return 0;
  // Set before the roll, so code that asks for the unit's target finds the one being struck.
  UnitSetTargetUnit(unit, target);
  DamageRecord record;
  RollStrike(game, unit, target, row, skillId, level, &record);
  const bool hit = record.wResultFlags & DMG_RESULT_HIT;
  if (hit) {
    // Damage percent and elemental damage are worked out for a hit only; a miss passes on without
    // them.
    record.nDamPct = SkillsEvalCalc(unit, row->nCalc2, skillId, level);
    SkillsFillElementalDamage(unit, &record, skillId, level);
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 128);
  // The hit prepared on the line before is resolved at once, so this strike needs no separate
  // start step.
  SUnitDmgResolvePendingHit(game, unit, target);
  if (Skill* used = Used(unit)) SkillsSetSkillVar1(used, hit ? 1 : 0);
  return 1;
}

// ---- missiles ----

i32 SkillsFireFamilyMissile(KGAMEDATA* game, Unit* unit, i32 first, i32 skillId, i32 level) {
  i32 size = 0, place = 0;
  // Both values stay 0 for a unit that is not a monster, and it then fires the first missile.
  if (unit->eType == UNIT_MONSTER) DataTablesGetMonStatsPair(static_cast<i32>(unit->dwClassId), &size, &place);
  // The second value of the pair selects the missile: with first = 300 and place = 2 it is 302.
  // The clamp keeps a bad table value from reaching far away, and the row test below catches a
  // number without a record.
  const i32 missile = first + std::clamp(place, 0, 64);
  if (!HasMissileRow(missile)) return 0;
  SkillsFireMissileToTarget(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
  return 1;
}

i32 SrvDoFamilyMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return SkillsFireFamilyMissile(game, unit, row->nSrvmissilea, skillId, level);
}

i32 SrvDoComponentMissileA(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return ComponentMissile(game, unit, skillId, level, 10);
}
i32 SrvDoComponentMissileB(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return ComponentMissile(game, unit, skillId, level, 11);
}

i32 SrvDoRangedOrSkillMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !Target(game, unit)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  i32 value = 0;
  const i32 ranged = UnitGetRangedMissileType(unit, &value);
  // Both 0 and 31 count as having no ranged missile. The row's own missile is then fired and may
  // be lobbed; a ranged missile goes straight through SkillsFireMissileToTarget.
  if (ranged == 0 || ranged == kNoRangedMissile) {
    if (!HasMissileRow(row->nSrvmissilea)) return 0;
    FireToTarget(game, unit, row, row->nSrvmissilea, skillId, level);
    return 1;
  }
  if (!HasMissileRow(ranged)) return 0;
  SkillsFireMissileToTarget(game, ranged, unit, skillId, level, 0, 0, 0, 0, 0);
  return 1;
}

i32 SrvDoSweepingMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used || !ValidMissile(row->nSrvmissilea)) return 0;
  i32 x = SkillsGetSkillVar1(used), y = SkillsGetSkillVar2(used);
  // A 0 in either word counts as nothing remembered, and the current target point is taken. That
  // point is refused only when both of its coordinates are 0.
  if (!x || !y) {
    if (!SkillsGetTargetPoint(game, unit, &x, &y) || (!x && !y)) return 0;
  }
  // The direction is reduced from 64 steps to 8, and the mask keeps it inside the sweep tables.
  const i32 d = DirectionConvert64To8(UnitGetDirectionToPoint(unit, x, y)) & 7;
  i32 px = UnitGetX(unit) + kSweepStart[d].dx, py = UnitGetY(unit) + kSweepStart[d].dy;
  // Animation frames 4 to 12 give steps 0 to 8. Frame 8 gives step 4, straight ahead, and frames
  // outside that span hold at the nearer end.
  const i32 k = std::clamp((unit->nAnimFrame >> 8) - 4, 0, 8);
  px += kSweep[d][k].dx;
  py += kSweep[d][k].dy;
  MissileCreateParams m{};
  // No start point is given here, only a target point, with the unit set as the origin.
  m.dwFlags = MISSILE_CREATE_TARGET_POINT;
  m.hOwner = unit;
  m.hOrigin = unit;
  m.nMissile = row->nSrvmissilea;
  m.nTargetX = px;
  m.nTargetY = py;
  m.nSkillLevel = level;
  MissilesCreateMissile(game, &m);
  return 1;
}

i32 SrvDoMissileNearTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* target = Target(game, unit);
  if (!target) return 0;
  const i64 ux = UnitGetX(unit), uy = UnitGetY(unit), tx = UnitGetX(target), ty = UnitGetY(target);
  auto toward = [](i64 from, i64 to) { return from + std::clamp<i64>(to - from, -4, 4); };
  i64 x = tx, y = ty;
  // The longer axis keeps its full distance and the other is limited to 4, so the shot leaves
  // close to a straight axis. From (0, 0) to a target at (30, 12) the aim is (30, 4). Equal
  // distances keep x.
  if (std::llabs(tx - ux) >= std::llabs(ty - uy)) y = toward(uy, ty);
  else x = toward(ux, tx);
  const i32 dx = static_cast<i32>(std::clamp<i64>(x - ux, INT16_MIN, INT16_MAX));
  const i32 dy = static_cast<i32>(std::clamp<i64>(y - uy, INT16_MIN, INT16_MAX));
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  m.hOwner = unit;
  m.nMissile = row->nSrvmissilea;
  // Starts about a third of the way out: from (0, 0) an aim of (30, 4) starts at (9, 0), since 30
  // / 3 - 1 is 9 and 4 / 3 - 1 is 0.
  m.nX = static_cast<i32>(ux) + dx / 3 - 1;
  m.nY = static_cast<i32>(uy) + dy / 3 - 1;
  m.nTargetX = dx;
  m.nTargetY = dy;
  m.nSkill = skillId;
  m.nSkillLevel = level;
  MissilesCreateMissile(game, &m);
  return 1;
}

BOOL SkillsMissileLineStep(i32 dx, i32 dy, i32* a, i32* b) {
  struct Step {
    i32 sx, sy, a, b;
  };
  // Each entry pairs the signs of a direction with a step at right angles to it: (1, 0) gives (0,
  // 2) and (1, 1) gives (-2, 2).
  static constexpr Step kSteps[] = {{-1, -1, 2, -2}, {1, -1, 2, 2},   {1, 0, 0, 2},  {1, 1, -2, 2},
                                    {-1, 1, -2, -2}, {-1, 0, 0, -2}, {0, -1, 2, 0}, {0, 1, -2, 0}};
  const i32 sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  for (const Step& s : kSteps) {
    if (s.sx != sx || s.sy != sy) continue;
    *a = s.a;
    *b = s.b;
    return 1;
  }
  // Reached only for dx = dy = 0, which has no direction. The outputs are then left untouched, so
  // callers must look at the result.
  return 0;
}

i32 SrvDoMissileLine(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea) || !SkillsGetTargetPoint(game, unit, &x, &y))
    return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 dx = x - UnitGetX(unit), dy = y - UnitGetY(unit);
  i32 a = 0, b = 0;
  if (!SkillsMissileLineStep(dx, dy, &a, &b)) return 0;
  const i32 n = std::min(SkillsEvalCalc(unit, row->nCalc1, skillId, level), SKILLS_SPREAD_MAX);
  // A count below 1 fires nothing but still counts as done.
  if (n < 1) return 1;
  // Centres the line on the target. For n = 5, an aim of (12, 0) and a step of (0, 2), oy runs -4,
  // -2, 0, 2, 4. An even n has one more on the first side: n = 4 gives -4, -2, 0, 2.
  i32 ox = dx - (n / 2) * a, oy = dy - (n / 2) * b;
  for (i32 i = 0; i < n; ++i) {
    MissileCreateParams m{};
    m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    m.hOwner = unit;
    m.nMissile = row->nSrvmissilea;
    // Each missile starts a third of the way along its own offset, so they are already spread out
    // when they appear.
    m.nX = UnitGetX(unit) + ox / 3;
    m.nY = UnitGetY(unit) + oy / 3;
    m.nTargetX = ox;
    m.nTargetY = oy;
    m.nSkillLevel = level;
    MissilesCreateMissile(game, &m);
    ox += a;
    oy += b;
  }
  return 1;
}

i32 SrvDoMissileFacingTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !unit->hPath || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  auto* path = static_cast<UnitPath*>(unit->hPath);
  // The path's own target point is the fallback. With a target unit its position is used instead,
  // and the unit is also turned to face it.
  i32 ax = PathGetTargetX(path), ay = PathGetTargetY(path);
  if (Unit* target = Target(game, unit)) {
    ax = UnitGetX(target);
    ay = UnitGetY(target);
    PathFaceCoords(path, ax, ay, 1);
  }
  FireOffset(game, unit, row->nSrvmissilea, skillId, level, 0, 0, ax - UnitGetX(unit), ay - UnitGetY(unit));
  return 1;
}

i32 SrvDoTargetNova(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // The target is only a condition here: the nova gets the caster for both of its unit arguments.
  if (!Target(game, unit)) return 0;
  SkillsFireNova(game, unit, unit, row->nSrvmissilea, skillId, level,
                 DataTablesGetMissileVelocity(row->nSrvmissilea, level));
  return 1;
}

void SkillsGetRing16Offset(i32 i, i32* dx, i32* dy) {
  // The mask wraps the index, so 17 gives entry 1 again.
  const Offset& o = kRing16[i & (kRingEntries - 1)];
  *dx = o.dx;
  *dy = o.dy;
}

i32 SrvDoDoubleRing(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !HasMissileRow(row->nSrvmissilea)) return 0;
  const MissilesRecord* missile = DataTablesGetMissileRecord(row->nSrvmissilea);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  MissileCreateParams m{};
  // The common parameters are filled once; the lambda below copies them and changes only the speed
  // and the direction of each missile.
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_LOOPS |
              MISSILE_CREATE_RAW_VELOCITY;
  m.hOwner = unit;
  m.hOrigin = unit;
  m.nMissile = row->nSrvmissilea;
  m.nX = UnitGetX(unit);
  m.nY = UnitGetY(unit);
  m.nSkillLevel = level;
  m.nLoops = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  auto fire = [&](i32 entry, i32 param) {
    MissileCreateParams p = m;
    // The product is formed in i64 and saturated, so a large table value can't wrap into a
    // negative speed.
    p.nVelocity = static_cast<i32>(std::clamp<i64>(i64{param} * 64, INT32_MIN, INT32_MAX));
    SkillsGetRing16Offset(entry, &p.nTargetX, &p.nTargetY);
    MissilesCreateMissile(game, &p);
  };
  // The first ring takes the even entries, eight missiles in the main directions, at the speed
  // from nParam1.
  for (i32 e = 0; e < kRingEntries; e += 2) fire(e, missile->nParam1);
  const i32 n = std::max(SkillsEvalCalc(unit, row->nCalc2, skillId, level), 1);
  if (n < 2) return 1;
  // The second calc is the step through the ring: 2 gives entries 1, 3, 5 up to 15, and 4 gives 1,
  // 5, 9 and 13. An odd step such as 3 also lands on even entries. Below 2 there is no second
  // ring.
  for (i32 e = 1; e < kRingEntries; e += n) fire(e, missile->nParam2);
  return 1;
}

void SkillsInitMostlyWanderingMissile(Unit* missile, void* index) {
  if (!missile) return;
  // Missiles with a longer life are cut to the limit, in total and current frames alike. This is
  // done before the path work, because the path's maximum distance is taken from the total.
  if (MissileGetTotalFrames(missile) > kMaxWanderFrames) {
    MissileSetTotalFrames(missile, kMaxWanderFrames);
    MissileSetCurrentFrame(missile, kMaxWanderFrames);
  }
  auto* path = static_cast<UnitPath*>(missile->hPath);
  if (!path) return;
  const auto i = static_cast<u32>(reinterpret_cast<uintptr_t>(index));
  // The index comes in through the pointer value. Adding it gives the missiles of one cast
  // different seeds, while the same target x and index give the same seed again.
  SeedInit(&missile->tSeed, static_cast<u32>(PathGetTargetX(path)) + i);
  // A roll below 20 keeps the path the missile was created with; the others change to the
  // wandering type.
  if (SeedRoll(&missile->tSeed, 100) < 20) return;
  PathSetType(path, kWanderPath);
  // Type and distance are set before the path is computed, so PathFindPath runs with the new
  // values.
  PathSetMaxDistance(path, MissileGetTotalFrames(missile));
  PathFindPath(path, missile, 0);
}

i32 SrvDoScatteredMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 n = std::min(SkillsEvalCalc(unit, row->nCalc1, skillId, level), SKILLS_SPREAD_MAX);
  i32 x = 0, y = 0;
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  MissileCreateParams m = PointMissile(unit, row->nSrvmissilea, x, y, level);
  m.pfnInit = SkillsInitMostlyWanderingMissile;
  for (i32 i = 0; i < n; ++i) {
    MissileCreateParams p = m;
    // The number itself travels in the pointer. It is not an address and must not be dereferenced.
    p.pInitArg = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
    MissilesCreateMissile(game, &p);
  }
  return 1;
}

// ---- the channelled missile ----

i32 SrvStMonsterChannel(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used) return 0;
  // The word holds the frame at which the channel stops: frame 500 with a calc of 50 gives 550. A
  // calc of 0 or less still counts as one frame.
  SkillsSetSkillVar1(used, Later(game, std::max(SkillsEvalCalc(unit, row->nCalc2, skillId, level), 1)));
  // SrvDoMonsterChannelMissile goes on only while this state is present, so clearing it ends the
  // channel early.
  if (!UnitHasState(unit, kStateChannel)) UnitSetState(unit, kStateChannel, 1);
  return 1;
}

i32 SkillsSetMissileRangeFromCalc(i32 skillId, Unit* missile, Unit* caster, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  const MissilesRecord* m = missile ? DataTablesGetMissileRecord(static_cast<i32>(missile->dwClassId)) : nullptr;
  if (!row || !m || !caster) return 0;
  i64 n = SkillsEvalCalc(caster, row->nCalc1, skillId, level);
  // Without a positive calc the range comes from the missile's table: an nParam2 of 20 at level 5
  // gives 24.
  if (n <= 0) n = i64{m->nParam2} + level - 1;
  // The lower limit of 1 also keeps the division below from dividing by zero.
  const i32 range = static_cast<i32>(std::clamp<i64>(n, 1, kMaxMissileRange));
  if (missile->hPath) PathSetMaxDistance(static_cast<UnitPath*>(missile->hPath), range);
  // Fits one run of the animation to the range: 16 frames over a range of 32 give 4096 / 32 = 128,
  // half a frame per game frame with 8 fraction bits.
  UnitSetAnimSpeed(missile, (i32{m->nAnimLen} << 8) / range);
  MissileSetTotalFrames(missile, range);
  MissileSetCurrentFrame(missile, range);
  return 1;
}

void SkillsSetMonsterChannelFrame(const SkillsRecord* row, Unit* unit) {
  if (!row || !unit) return;
  if (unit->eType != UNIT_MONSTER) {
    unit->nSeqFrame = 8 << 8;
    unit->nFrameCount = 5 << 8;
    return;
  }
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(unit->dwClassId);
  if (!m2) return;
  if (row->nMonanim == kSequenceMonAnim) {
    // Puts the sequence one frame before the held frame and its count one past it: with
    // nInfernoAnim 6 the sequence is at frame 5 of 7. Other animations are set straight to frame 6
    // below.
    unit->nSeqFrame = (i32{m2->nInfernoAnim} - 1) << 8;
    unit->nFrameCount = (i32{m2->nInfernoAnim} + 1) << 8;
  } else {
    unit->nAnimFrame = i32{m2->nInfernoAnim} << 8;
  }
}

i32 SkillsEndMonsterChannelMissile(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) return 1;
  i32 t = kDefaultChannelEnd;
  if (unit->eType == UNIT_MONSTER)
    if (const MonStats2Record* m2 = DataTablesGetMonStats2Record(unit->dwClassId)) t = m2->nInfernoLen;
  // The scheduled repeat is removed before the end event is added, so the channel does not fire
  // again while it waits for its end.
  EventRemoveUnitEventsOfType(game, unit, kModeEvent, 0);
  EventAddToUnit(game, unit, kModeEndEvent, Later(game, t), 0, 0);
  return 1;
}

i32 SrvDoMonsterChannelMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used || !HasMissileRow(row->nSrvmissilea)) return 0;
  const MissilesRecord* mr = DataTablesGetMissileRecord(row->nSrvmissilea);
  i32 x = 0, y = 0;
  Unit* missile = nullptr;
  if (SkillsGetTargetPoint(game, unit, &x, &y)) {
    MissileCreateParams m = PointMissile(unit, row->nSrvmissilea, x, y, level);
    m.dwFlags |= MISSILE_CREATE_VELOCITY;
    // The speed grows by an eighth of nVelLev per level: nVel 20, nVelLev 8 and level 4 give 32 /
    // 8 + 20 = 24.
    m.nVelocity = static_cast<i32>(i64{mr->nVelLev} * level / 8 + mr->nVel);
    missile = MissilesCreateMissile(game, &m);
  }
  // Covers both a missing target point and a missile that was not created. The end event is still
  // scheduled, so the caster does not stay in the channel.
  if (!missile) {
    SkillsEndMonsterChannelMissile(game, unit);
    return 0;
  }
  SkillsSetMissileRangeFromCalc(skillId, missile, unit, level);
  SkillsSetMonsterChannelFrame(row, unit);
  // Both must hold for another round: the stored end frame is still ahead and the channel state is
  // still on the unit.
  if (game->nFrame < SkillsGetSkillVar1(used) && UnitHasState(unit, kStateChannel)) {
    // At least one frame, so the next event always lies ahead of the current frame.
    const i32 t = std::max(SkillsEvalCalc(unit, row->nCalc3, skillId, level), 1);
    // Events of both kinds are removed before the next is added, so an end scheduled earlier can't
    // cut the channel short and repeats don't pile up.
    EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
    EventRemoveUnitEventsOfType(game, unit, kModeEvent, 0);
    EventAddToUnit(game, unit, kModeEvent, Later(game, t), 0, 0);
  } else {
    SkillsEndMonsterChannelMissile(game, unit);
  }
  return 1;
}

i32 SrvDoMonsterChannelMissile2(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return SrvDoMonsterChannelMissile(game, unit, skillId, level);
}

// ---- revival ----

i32 SkillsReviveUnit(KGAMEDATA* game, Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !room) return 0;
  // Life, stat 6, takes the value of stat 7 before the alive flags are set.
  StatsSetUnitStat(unit, 6, StatsGetUnitStat(unit, 7, 0), 0);
  unit->dwFlags |= kAliveFlags;
  u16 bit = 0x80;
  if (unit->eType == UNIT_MONSTER) {
    unit->dwFlags |= kMonsterAliveFlags;
    MonsterRescheduleEvents(game, unit);
    // Takes back the kill that was counted for this monster in its region.
    if (game->pMonsterRegions) MonsterRegionUncountKill(game->pMonsterRegions, unit);
    QuestsAttachLevelUnit(game, unit, room, 0);
    bit = 0x100;
  }
  if (auto* path = static_cast<UnitPath*>(unit->hPath)) {
    // The flag is changed before the footprint is recomputed. The same bit goes into the collision
    // map below, 0x100 for a monster and 0x80 for other units, so path and map agree.
    PathChangeFootprintFlag(path, bit);
    PathRecalcUnitFootprint(unit);
  }
  CollisionAddUnitFootprint(room, UnitGetX(unit), UnitGetY(unit), PathGetUnitPattern(unit), bit);
  return 1;
}

i32 SrvDoReviveTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  if (!row || !target) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Only a dead or dying target without a hide state can be revived.
  if (!MonsterIsDeadOrDying(target) || StatsUnitHasHideState(target)) return 0;
  GameRoom* room = UnitGetRoom(target);
  if (!room) return 0;
  const u16 mask = target->eType == UNIT_MONSTER ? 0x3C01 : 0x1C09;
  // Tested before the target is changed in any way: if something now blocks its place, it stays
  // dead and nothing has to be undone.
  if (CollisionTestPattern(room, UnitGetX(target), UnitGetY(target), PathGetUnitPattern(target), mask)) return 0;
  if (unit->hPath) PathSetTargetUnit(static_cast<UnitPath*>(unit->hPath), target);
  // Runs before the mode change, so the mode is set on a unit that already has its life, flags and
  // footprint back.
  SkillsReviveUnit(game, target);
  if (target->eType == UNIT_MONSTER) {
    u32 mode = 1;
    if (const MonStats2Record* m2 = DataTablesGetMonStats2Record(target->dwClassId)) {
      // Mode 1 is the default, and a table value of 16 or more is ignored.
      if (m2->nResurrectMode < 16) mode = m2->nResurrectMode;
      // The resurrect skill is made the used one before the mode is requested, and only if the
      // target really has it.
      if (m2->wResurrectSkill && target->pSkills) {
        if (Skill* s = SkillsGetUnitSkill(target, m2->wResurrectSkill)) UnitSetUsedSkill(target, s);
      }
    }
    MonsterModeRequest request{};
    MonsterModeFillRequest(&request, mode, target, nullptr, UnitGetX(target), UnitGetY(target));
    MonsterModeSet(game, &request, mode != 14);
  }
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  if (row->nSrvoverlay >= 0 && row->nSrvoverlay < overlays) UnitSetOverlay(target, row->nSrvoverlay, 0);
  return 1;
}

// ---- elemental strike ----

i32 SrvDoElementalStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* target = Target(game, unit);
  // A missing target is not a failure here: the action is spent and the result is 1.
  if (!target) return 1;
  DamageRecord record{};
  // There is no to-hit roll; the hit flag is set directly, together with the row's result flags.
  record.wResultFlags = static_cast<u16>(DMG_RESULT_HIT | row->nResultFlags);
  record.dwHitFlags |= static_cast<u32>(row->nHitFlags);
  if (row->nHitClass != 0) {
    record.dwHitClass = static_cast<u32>(row->nHitClass);
    record.bHitClassSet = 1;
  }
  SkillsSetElementalLength(unit, &record, SkillsGetElementalLength(unit, skillId, level, 1), skillId);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  SUnitDmgApplyDamage(game, unit, target, 1, &record);
  // Life is read after the damage is applied, and a target left with none gets this extra result
  // bit before the hit result is processed.
  if (StatsGetUnitStat(target, 6, 0) <= 0) record.wResultFlags |= 0x2;
  SUnitDmgApplyHitResult(game, unit, target, &record);
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  // Overlay 0 counts as none here, while SrvDoReviveTarget accepts it.
  if (row->nSrvoverlay > 0 && row->nSrvoverlay < overlays) UnitSetOverlay(target, row->nSrvoverlay, 0);
  return 1;
}
