/*
 * Runs client skill slots in two steps: start functions accept or refuse a skill and leave counts,
 * target ids or squares in the used skill's variables, and do functions read them at the action
 * frame to make missiles, sounds and overlays. Those variables are bare numbers, so a start and
 * the do function that reads them must agree on what each one holds. Missiles are made by filling
 * a ClientMissileParams whose flags tell which coordinate fields count, and creation may give
 * null. The pattern helpers draw from a seed passed in, so equal inputs lay out equal patterns,
 * and path callbacks then shape the way a missile travels.
 */
#include "VqClient/SKILLS/SkillsClassFx.h"

#include <algorithm>

#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Set in dwFlags by MarkDone. SkillCltDo6 clears it again because it has to run more than once in
// one mode.
constexpr u32 kDoneThisMode = 0x40;
// The first value that is no unit type: Stored looks up types 0 to 5 and refuses the rest.
constexpr u32 kTypeNone = 6;
// The volley pair (start 13, do 20) and the strike pair (starts 14 and 53, do 21) each keep to one
// filter, so the units counted at the start are of the same sort as those found later.
constexpr u32 kVolleyFilter = 3, kStrikeFilter = 0x20003;
// A bit index into abFlags, not a mask: 8 means byte 1, bit 0.
constexpr i32 kFlagInTown = 8;
constexpr i32 kRandomWalkPathType = 10, kMaxPathFrames = 77;
constexpr i32 kItemModeOnFloor = 3;
constexpr u32 kItemFlagOnGround = 16;
// Also a bit index; it is shifted before the test against the MonStats2 flags.
constexpr u32 kMonsterFlagConvertible = 8;
constexpr i32 kRedLitMissile = 191;
constexpr i32 kStateChannel = 12;
// Frames the channel lasts when it starts and when it is held again; the
// length of its repeated stretch of animation.
constexpr i32 kChannelFirstFrames = 20, kChannelHeldFrames = 7, kChannelLoopFrames = 8;
constexpr i32 kChannelHeight = 15;

// A negative skill gives null without a table lookup, so callers test the row before they use it.
const SkillsRecord* Row(i32 skill) { return skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr; }
// Row 0 passes. Where 0 in a skill row stands for no missile, the caller also tests for more than
// 0.
bool ValidMissile(i32 row) { return row >= 0 && row < sgtDataTables.nNumMissiles; }
bool Mover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
// Null for a null unit too, so a caller that has tested the result needs no further test of the
// unit.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
i32 Calc(Unit* unit, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(unit, calc, skill, level); }
void MarkDone(Unit* unit) { unit->dwFlags |= kDoneThisMode; }
void Square(const Unit* unit, i32* x, i32* y) { ClientUnitGetSquare(unit, x, y); }
bool InTownRoom(Unit* unit) { return DungeonIsTownRoom(UnitGetRoom(unit)) != 0; }
void Play(i32 sound, Unit* unit, i32 delay = 0) {
  if (sound > 0 && unit) SoundPlayAtUnit(sound, unit, static_cast<u32>(std::max(delay, 0)), 0, 0);
}
// A zero on either axis counts as no point. Both outputs are written even when the result is
// false.
bool HasTargetPoint(Unit* unit, i32* x, i32* y) {
  UnitGetTargetPoint(unit, x, y);
  return *x != 0 && *y != 0;
}
// Finds the unit again from the type and id kept in skill variables, so no pointer has to stay
// valid between the start and a later action frame.
Unit* Stored(i32 type, i32 id) {
  if (type < 0 || static_cast<u32>(type) >= kTypeNone) return nullptr;
  return FindClientUnit(static_cast<u32>(id), static_cast<u32>(type));
}
// Does nothing for a unit without a path. The target is not tested here, so callers pass one they
// know is not null.
void Face(Unit* unit, Unit* target) {
  if (UnitPath* path = unit ? static_cast<UnitPath*>(unit->hPath) : nullptr) {
    i32 x, y;
    Square(target, &x, &y);
    PathFaceCoords(path, x, y, 1);
  }
}
ClientMissileParams Record(Unit* unit, i32 missile, i32 skill, i32 level, u32 flags) {
  return ClientSkillMissileRecord(unit, missile, skill, level, flags);
}

// Shared by start 5 and do 3, so a target that was allowed at the start is checked again at the
// action frame. Both sides must be outside town, and the target must be a player or monster.
bool TargetCheck(Unit* unit) {
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!unit || !Mover(target) || InTownRoom(unit) || InTownRoom(target)) return false;
  return ClientUnitCanTarget(unit, target) != 0;
}

}  // namespace

// ---- patterns ----

i32 ClientSkillMissileDiscFill(Unit* unit, u32 seed, i32 missile, i32 cx, i32 cy, i32 r, i32 skill, i32 level) {
  // Fills a disc by trial: r * r tries, each at a rolled offset inside the square around the
  // centre. A spot outside the circle or in no room uses up its try, so the result can be well
  // below the cap.
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  if (!home || r < 1 || !ValidMissile(missile)) return 0;
  SeedRecord local{};
  SeedInit(&local, seed);
  const i64 tries = static_cast<i64>(r) * r;
  // The cap limits the missiles made, not the tries. With r = 5 there are 25 tries and the cap is
  // asked about 25 missiles. The product is formed in 64 bits and held to 1 << 20 before it is
  // narrowed.
  const i32 most = ClientSkillCapCount(skill, static_cast<i32>(std::min<i64>(tries, 1 << 20)));
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT);
  i32 made = 0;
  for (i64 i = 0; i < tries && made < most; ++i) {
    // Both rolls come before the tests, so a rejected spot takes as many numbers from the seed as
    // an accepted one.
    const i32 dx = r - static_cast<i32>(SeedRoll(&local, 2 * r));
    const i32 dy = r - static_cast<i32>(SeedRoll(&local, 2 * r));
    if (dx * dx + dy * dy > r * r || !RoomFindContainingPoint(home, cx + dx, cy + dy)) continue;
    p.x = cx + dx;
    p.y = cy + dy;
    if (ClientCreateMissile(&p)) ++made;
  }
  return made;
}

i32 ClientSkillMissileSeededSpread(i32 count, u32 seed, Unit* unit, i32 x, i32 y, i32 skill, i32 level,
                                   i32 missile) {
  // All missiles start at (x, y) and differ only in where they head. The target fields hold an
  // offset, not a square, as the flag below says.
  if (!unit || count < 1 || !ValidMissile(missile)) return 0;
  count = ClientSkillCapCount(skill, count);
  SeedRecord local{};
  SeedInit(&local, seed);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  p.x = x;
  p.y = y;
  i32 made = 0;
  for (i32 i = 0; i < count; ++i) {
    // Subtracting 20 centres the roll of 40 around zero. dx is rolled before dy, and swapping them
    // would change the pattern a seed gives.
    i32 dx = static_cast<i32>(SeedRoll(&local, 40)) - 20, dy = static_cast<i32>(SeedRoll(&local, 40)) - 20;
    // Never at its own start.
    if (dx == 0 && dy == 0) dx = 20;
    p.targetX = dx;
    p.targetY = dy;
    Unit* m = ClientCreateMissile(&p);
    // A missile that could not be made is left out of the count, but its rolls are spent, so the
    // later offsets stay the same.
    if (!m) continue;
    ++made;
    MissileSetScratchA(m, static_cast<i32>(SeedGetLow(&local) & 0xFFFF));
    // Packs dy into the high half and dx into the low half. The mask keeps a negative dx from
    // spilling into dy: dx = -3 and dy = 5 give 0x0005FFFD.
    MissileSetScratchB(m, static_cast<i32>((static_cast<u32>(dy) << 16) | (static_cast<u32>(dx) & 0xFFFF)));
  }
  return made;
}

// Missile callback that swaps the path for a random walk. The life of the missile is cut to 77
// frames at most, and the current frame is pulled back with it so that it does not lie past the
// new end.
void ClientSkillRandomWalkPath(Unit* missile, u32 argument) {
  UnitPath* path = missile ? static_cast<UnitPath*>(missile->hPath) : nullptr;
  if (!path) return;
  const i32 frames = std::min(MissileGetTotalFrames(missile), kMaxPathFrames);
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, std::min(MissileGetCurrentFrame(missile), frames));
  // Seed, type and distance are set first because PathFindPath gets nothing but the path and the
  // missile.
  SeedInit(&missile->tSeed, argument);
  PathSetType(path, kRandomWalkPathType);
  PathSetMaxDistance(path, frames);
  PathFindPath(path, missile, 0);
}

void ClientSkillRandomWalkFromTarget(Unit* missile, u32 argument) {
  UnitPath* path = missile ? static_cast<UnitPath*>(missile->hPath) : nullptr;
  if (!path) return;
  // Seeded by where it aims and its place in the pattern, so each missile
  // of one cast walks its own way and both sides walk the same.
  ClientSkillRandomWalkPath(missile, static_cast<u32>(PathGetTargetX(path)) + argument);
}

namespace {
// The square step of each eighth of the 64 directions.
constexpr i32 kZigzagX[8] = {0, 2, 2, 2, 0, -2, -2, -2};
// Read together with kZigzagX by direction / 8: direction 20 gives entry 2, a step of (2, 0), and
// direction 0 gives (0, 2).
constexpr i32 kZigzagY[8] = {2, 2, 0, -2, -2, -2, 0, 2};
// A new turn is rolled every 15 steps and is added to the direction on each step until the next
// roll. The smallest turn keeps the path from running straight.
constexpr i32 kZigzagTurnEvery = 15, kZigzagSmallestTurn = 2;

// Sends one missile towards every step-th of 64 ring offsets: step 16 makes offsets 0, 16, 32 and
// 48, and a step of 64 or more makes just one. A step below 1 is refused, as the loop would not
// move forward. The path function is run as the missile's callback.
i32 MissileRing(u32 seed, Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level, i32 step,
                void (*path)(Unit*, u32)) {
  const SkillsRecord* row = Row(skill);
  if (!owner || !row || step < 1 || !ValidMissile(missile)) return 0;
  SeedRecord local{};
  SeedInit(&local, seed);
  ClientMissileParams p = Record(owner, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  p.x = x;
  p.y = y;
  p.callback = path;
  i32 made = 0;
  for (i32 i = 0; i < 64; i += step) {
    ClientSkillRingOffset(i, &p.targetX, &p.targetY);
    // Stepped before each creation, whether or not it works, so a missile's path seed depends on
    // its place in the ring and not on how many others were made.
    SeedStep(&local);
    p.callbackArgument = SeedGetLow(&local);
    Unit* m = ClientCreateMissile(&p);
    if (!m) continue;
    ++made;
    MissileSetScratchA(m, row->nParam2 + 1);
  }
  return made;
}
}  // namespace

i32 ClientSkillMissileRingRandomWalk(u32 seed, Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level,
                                     i32 step) {
  return MissileRing(seed, owner, missile, x, y, skill, level, step, ClientSkillRandomWalkPath);
}

i32 ClientSkillMissileRingZigzag(u32 seed, Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level,
                                 i32 step) {
  return MissileRing(seed, owner, missile, x, y, skill, level, step, ClientSkillZigzagPath);
}

// Writes the path points itself instead of calling the path finder: the missile heads for its
// target and swerves to one side and the other in turn. The seed argument fixes the whole path.
void ClientSkillZigzagPath(Unit* missile, u32 argument) {
  UnitPath* path = missile ? static_cast<UnitPath*>(missile->hPath) : nullptr;
  if (!path) return;
  // Each frame fills one entry of atPoints, hence the second limit, MAXPATHLEN. A negative frame
  // count becomes 0 and gives a path with no steps.
  const i32 frames = std::clamp(MissileGetTotalFrames(missile), 0, std::min(kMaxPathFrames, MAXPATHLEN));
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, std::min(MissileGetCurrentFrame(missile), frames));
  SeedInit(&missile->tSeed, argument);
  PathSetType(path, kRandomWalkPathType);
  PathSetMaxDistance(path, frames);
  i32 x, y;
  Square(missile, &x, &y);
  i32 direction = PathDirectionBetweenSquares(x, y, PathGetTargetX(path), PathGetTargetY(path));
  // Only the first side is random. The loop flips the sign before its first use, at i = 0, so the
  // first turn goes the other way from the one chosen here.
  i32 sign = (SeedRoll(&missile->tSeed, 0x7FFFFFFF) & 1) ? 1 : -1;
  i32 turn = 0;
  for (i32 i = 0; i < frames; ++i) {
    if (i % kZigzagTurnEvery == 0) {
      turn = static_cast<i32>(SeedRoll(&missile->tSeed, 3)) + kZigzagSmallestTurn;
      sign = -sign;
    }
    // The mask wraps the direction both ways around 64. From direction 1, a turn of 3 with sign -1
    // gives -2, which becomes 62, entry 7 of the step tables.
    direction = (direction + turn * sign) & 63;
    x += kZigzagX[direction / 8];
    y += kZigzagY[direction / 8];
    path->atPoints[i].wX = static_cast<u16>(x);
    path->atPoints[i].wY = static_cast<u16>(y);
  }
  // The points count as the path only up to this number, so it is set to exactly the entries
  // written above.
  PathSetStepCount(path, frames);
}

// ---- starts ----

i32 SkillCltStart5(Unit* unit, i32, i32) { return TargetCheck(unit) ? 1 : 0; }

// Keeps the row's first calc as the count in variable 1, or 0 when there is no path target. A
// missing target does not refuse the start.
i32 SkillCltStart6(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used) return 0;
  SkillsSetSkillVar1(used, ClientUnitGetPathTarget(unit) ? Calc(unit, row->nCalc1, skill, level) : 0);
  return 1;
}

// Refused while the unit already has the row's aura state. A state number outside the table means
// there is nothing to check, so the start goes ahead.
i32 SkillCltStart7(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  if (!row || !unit) return 0;
  return row->nAurastate >= 0 && row->nAurastate < sgtDataTables.nNumStates && UnitHasState(unit, row->nAurastate) ? 0
                                                                                                                   : 1;
}

i32 SkillCltStart9(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  if (!unit) return 0;
  ClientSkillSetAttackRate(unit, row ? row->nParam4 : 0);
  return 1;
}

// Asks only for a player or monster as target, without the town and can-target checks of start 5.
i32 SkillCltStart10(Unit* unit, i32, i32) { return Mover(ClientUnitGetPathTarget(unit)) ? 1 : 0; }
i32 SkillCltStart11(Unit* unit, i32, i32) { return ClientSkillHasAmmo(unit); }

// The variables live on the skill, not on one use of it, so a count left from an earlier use is
// cleared here.
i32 SkillCltStart12(Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  if (!used) return 0;
  SkillsSetSkillVar1(used, 0);
  return 1;
}

// Prepares a volley for a do function such as SkillCltDo20: variable 1 holds the shots, variables
// 2 and 3 the type and id of the first target. It starts even when no target is found, but not
// without ammunition.
i32 SkillCltStart13(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used || !ClientSkillHasAmmo(unit)) return 0;
  const i32 r = Calc(unit, row->nAurarangecalc, skill, level);
  Unit* target = ClientUnitGetPathTarget(unit);
  i32 count = 0;
  // The search both picks a target and reports the number of units in range, so the separate count
  // is needed only when a target was already set.
  if (!target) {
    target = ClientSkillFindNextUnitInRadius(unit, 0, 0, r, kVolleyFilter, 0, &count);
    if (target)
      if (UnitPath* path = static_cast<UnitPath*>(unit->hPath)) PathSetTargetUnit(path, target);
  } else {
    count = ClientSkillCountUnitsInRadius(unit, 0, 0, r, kVolleyFilter);
  }
  const i32 high = Calc(unit, row->nCalc1, skill, level);
  // The lower bound is held to the upper one, so the clamp gets a valid range even if calc 3 is
  // larger. With calc 1 = 6 and calc 3 = 4, 2 units in range give 4 shots and 9 units give 6.
  const i32 low = std::min(Calc(unit, row->nCalc3, skill, level), high);
  SkillsSetSkillVar1(used, std::clamp(count, low, std::max(low, high)));
  // Id -1 stands for no unit. SkillCltDo20 passes it on to its own search when the lookup finds
  // nobody.
  if (!target) {
    SkillsSetSkillVar2(used, 1);
    SkillsSetSkillVar3(used, -1);
  } else {
    SkillsSetSkillVar2(used, static_cast<i32>(target->eType));
    SkillsSetSkillVar3(used, static_cast<i32>(target->dwUnitId));
    Face(unit, target);
  }
  return 1;
}

namespace {
// Sets up a run of melee strikes. When counted, the units in reach limit the number: 3 units with
// calc 1 = 5 give 3 strikes, while the uncounted form gives 5. With nobody in reach the start
// still succeeds, with a count of 0.
i32 CountedStrikes(Unit* unit, i32 skill, i32 level, bool counted) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used) return 0;
  const i32 reach = ClientSkillGetMeleeReach(unit);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!target) target = ClientSkillFindNextUnitInRadius(unit, 0, 0, reach, kStrikeFilter, 0, nullptr);
  if (!target) {
    SkillsSetSkillVar1(used, 0);
    return 1;
  }
  const i32 most = Calc(unit, row->nCalc1, skill, level);
  SkillsSetSkillVar1(used, counted ? std::min(ClientSkillCountUnitsInRadius(unit, 0, 0, reach, kStrikeFilter), most)
                                   : most);
  Face(unit, target);
  SkillsSetSkillVar2(used, static_cast<i32>(target->eType));
  SkillsSetSkillVar3(used, static_cast<i32>(target->dwUnitId));
  return 1;
}
}  // namespace

i32 SkillCltStart14(Unit* unit, i32 skill, i32 level) { return CountedStrikes(unit, skill, level, true); }
i32 SkillCltStart53(Unit* unit, i32 skill, i32 level) { return CountedStrikes(unit, skill, level, false); }

// The missile is only an extra: whether it was made or the row names none, the start succeeds.
i32 SkillCltStart18(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  if (row && ValidMissile(row->nCltmissilec)) ClientSkillMissileToTarget(unit, row->nCltmissilec, skill, level);
  return 1;
}

i32 SkillCltStart19(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  i32 tx, ty;
  if (!row || !unit || !ValidMissile(row->nCltmissilec) || !HasTargetPoint(unit, &tx, &ty)) return 0;
  i32 ux, uy;
  Square(unit, &ux, &uy);
  const i32 dx = tx - ux, dy = ty - uy;
  // At least 1, because the distance is the divisor below when the target point is the unit's own
  // square.
  const i32 d = std::max(1, UnitGetDistanceToPoint(unit, tx, ty));
  ClientMissileParams p = Record(unit, row->nCltmissilec, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  // Starts the missile about two squares from the unit towards the target. With dx = 6, dy = 8 and
  // d = 10 the integer divisions give 1 and 1, rounding towards zero.
  p.x = ux + 2 * dx / d;
  p.y = uy + 2 * dy / d;
  // Five times the way to the target, so the missile aims beyond the point rather than at it.
  p.targetX = 5 * dx;
  p.targetY = 5 * dy;
  Unit* m = ClientCreateMissile(&p);
  if (!m) return 0;
  // The facing is taken from the unit to the target point, not from the missile's own start, which
  // the rounding above may have moved off that line.
  if (UnitPath* path = static_cast<UnitPath*>(m->hPath)) PathSetDirection(path, UnitGetDirectionToPoint(unit, tx, ty));
  return 1;
}

// Keeps the corpse's square in variables 1 and 2. SkillCltDo31 works from that square alone, so it
// does not need the corpse to be there still.
i32 SkillCltStart20(Unit* unit, i32, i32) {
  Unit* corpse = ClientUnitGetPathTarget(unit);
  Skill* used = Used(unit);
  if (!used || !corpse || !MonsterCorpseCanBeTargeted(corpse, 0)) return 0;
  i32 x, y;
  Square(corpse, &x, &y);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  return 1;
}

// Keeps the square and class of the corpse in the order CorpseSpot reads them.
i32 SkillCltStart21(Unit* unit, i32, i32) {
  Unit* corpse = ClientUnitGetPathTarget(unit);
  Skill* used = Used(unit);
  if (!used) return 0;
  // Only the player's own unit is held to a usable corpse. Another unit may start without one, and
  // its variables then stay as they were.
  if (unit == GetControlUnit() && (!corpse || !MonsterIsUsableCorpseEx(corpse))) return 0;
  if (!corpse) return 1;
  i32 x, y;
  Square(corpse, &x, &y);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  SkillsSetSkillVar3(used, corpse->dwClassId);
  return 1;
}

i32 SkillCltStart22(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  i32 x, y;
  if (!row || !home || !HasTargetPoint(unit, &x, &y)) return 0;
  GameRoom* room = RoomFindContainingPoint(home, x, y);
  if (!room) return 0;
  // A point in a town room is allowed only if the skill row has the in-town bit.
  return ((row->abFlags[kFlagInTown / 8] >> (kFlagInTown % 8)) & 1) || !DungeonIsTownRoom(room) ? 1 : 0;
}

// Accepts an item of a fitting type that has a room, is in floor mode and has the on-ground flag.
// An item whose stat list has an owner is refused.
i32 SkillCltStart23(Unit* unit, i32, i32) {
  Unit* item = ClientUnitGetPathTarget(unit);
  if (!item || item->eType != UNIT_ITEM || !UnitGetRoom(item)) return 0;
  if (!ITEMSTestBitfield1Bit2ByIndex(ITEMSGetTypeByIndex(item->dwClassId))) return 0;
  if (item->dwMode != kItemModeOnFloor || !ITEMSDataTestFlags(item, kItemFlagOnGround)) return 0;
  i32 applied = 0;
  return StatsGetUnitParentListOwner(item, &applied) ? 0 : 1;
}

// Shows a missile on the corpse to be converted, and refuses the start when that missile cannot be
// made.
i32 SkillCltStart24(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Unit* corpse = ClientUnitGetPathTarget(unit);
  if (!row || !corpse || corpse->eType != UNIT_MONSTER) return 0;
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(corpse->dwClassId);
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(corpse->dwClassId);
  if (!m || !m2 || !(m2->dwFlags & (1u << kMonsterFlagConvertible))) return 0;
  if (!MonsterCorpseCanBeTargeted(corpse, 0) || !MonsterClientCanConvert(corpse)) return 0;
  // The top byte of the flags picks the missile: flags of 0x03000100 have the convertible bit and
  // kind 3, which takes missile c. Kind 1 takes b and other kinds take a.
  const u8 kind = static_cast<u8>(m2->dwFlags >> 24);
  const i32 missile = kind == 1 ? row->nCltmissileb : kind == 3 ? row->nCltmissilec : row->nCltmissilea;
  if (!ValidMissile(missile)) return 0;
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_RANDOM_FACING);
  // The missile comes from the corpse, while the record was filled for the unit that uses the
  // skill.
  p.source = corpse;
  return ClientCreateMissile(&p) ? 1 : 0;
}

namespace {
// Sets the animation back to the start of the repeated stretch. Frames are kept in 256ths: a row
// value of 5 gives frame 4, stored as 1024, and the length of 8 is stored as 2048.
void ChannelLoop(Unit* unit, const SkillsRecord* row) {
  unit->nSeqFrame = std::max(static_cast<i32>(row->nSeqinput) - 1, 0) << 8;
  unit->nFrameCount = kChannelLoopFrames << 8;
}
// Called when the timed stat list is removed, so the state on the unit ends together with the
// list.
void ChannelEnded(Unit* unit, i32 state, StatList*) {
  if (unit && state >= 0) UnitSetState(unit, state, 0);
}
}  // namespace

// The first call opens the channel with overlay, sound, state and a timed stat list. A call while
// the state is on only keeps the channel going.
i32 ClientSkillChannelStart(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used) return 0;
  if (!UnitHasState(unit, kStateChannel)) {
    if (row->nPrgoverlay >= 0 && row->nPrgoverlay < sgtDataTables.nNumOverlay)
      ClientUnitAddOverlay(unit, row->nPrgoverlay, 2);
    if (row->nPrgsound > 0) SoundPlayAtUnit(row->nPrgsound, nullptr, 0, 0, 0);
  }
  const i32 now = static_cast<i32>(ClientGetGameFrame());
  // Holding replaces the end frame instead of adding a second list: a channel opened at frame 100
  // ends at 120, and holding it at frame 118 moves the end to 125.
  if (StatList* held = StatsGetListWithState(unit, kStateChannel)) {
    ChannelLoop(unit, row);
    StatsListSetExpireFrame(held, now + kChannelHeldFrames);
    return 1;
  }
  StatList* list =
      StatsAllocList(nullptr, STATLIST_TIMED, now + kChannelFirstFrames, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return 0;
  // Zero makes the first action frame in SkillCltDo6 load the missile count instead of firing.
  SkillsSetSkillVar1(used, 0);
  StatsListLinkToUnit(unit, list, 1);
  StatsListSetRemoveCallback(list, ChannelEnded);
  StatsListSetState(list, kStateChannel);
  UnitSetState(unit, kStateChannel, 1);
  return 1;
}

i32 SkillCltStart8(Unit* unit, i32 skill, i32 level) { return ClientSkillChannelStart(unit, skill, level); }

// Fires one missile for each action frame until variable 1 runs out, then spends one action frame
// reloading it. With a count of 3 the frames go load, fire, fire, fire, load and so on.
i32 SkillCltDo6(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!row || !used || !ValidMissile(missile)) return 0;
  const i32 count = ClientSkillGetChargeCalc(unit, skill, level);
  if (count < 1) return 0;
  // Every action frame runs the do phase while the channel lasts.
  unit->dwFlags &= ~kDoneThisMode;
  if (SkillsGetSkillVar1(used) > 0) {
    ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT);
    p.source = unit;
    UnitGetTargetPoint(unit, &p.targetX, &p.targetY);
    if (Unit* m = ClientCreateMissile(&p)) ParticleSetPosition(m, 0, 0, kChannelHeight);
    SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) - 1);
  } else {
    SkillsSetSkillVar1(used, count);
  }
  // The animation is set back only while the state lasts. Once the timed list has gone, it is left
  // to run on.
  if (UnitHasState(unit, kStateChannel)) ChannelLoop(unit, row);
  return 1;
}

// ---- do phases ----

i32 SkillCltDo3(Unit* unit, i32, i32) {
  if (!TargetCheck(unit)) return 0;
  MarkDone(unit);
  return 1;
}

// Counts variable 1 down to 1 and adjusts the animation frame for each step. From 3, the first two
// calls adjust it and the third changes nothing.
i32 SkillCltDo4(Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  if (!used) return 0;
  if (SkillsGetSkillVar1(used) - 1 >= 1) {
    SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) - 1);
    ClientSkillScaleAnimFrame(unit, 100);
  }
  return 1;
}

// Marked done before anything is made, so a scatter that makes no missile is not tried again in
// this mode.
i32 SkillCltDo5(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  if (!row || !unit) return 0;
  MarkDone(unit);
  const i32 count = ClientSkillCapCount(skill, ClientSkillGetChargeCalc(unit, skill, level));
  return ClientSkillLobScatter(unit, ClientSkillGetChargeMissile(unit, skill), count,
                               Calc(unit, row->nAurarangecalc, skill, level), skill, level);
}

// Needs a target unit, and marks the mode done whether or not the missile was made.
i32 SkillCltDo7(Unit* unit, i32 skill, i32 level) {
  if (!unit || !ClientUnitGetPathTarget(unit)) return 0;
  Unit* m = ClientSkillMissileAtTargetInReach(unit, ClientSkillGetChargeMissile(unit, skill), skill, level);
  MarkDone(unit);
  return m ? 1 : 0;
}

i32 SkillCltDo8(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  i32 x, y;
  if (!row || !unit || !ValidMissile(row->nCltmissilea) || !HasTargetPoint(unit, &x, &y)) return 0;
  ClientMissileParams p = Record(unit, row->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT);
  p.x = x;
  p.y = y;
  Unit* m = ClientCreateMissile(&p);
  if (!m) return 0;
  // Missile b and the range are handed to the missile that was just made; nothing else is created
  // here.
  MissileSetSubMissile(m, row->nCltmissileb);
  MissileSetRadius(m, Calc(unit, row->nAurarangecalc, skill, level));
  return 1;
}

// Prefers the square of the target unit to the target point. The x coordinate is the seed, so the
// same square gives the same rolls. The result is 1 even if no missile found a place.
i32 SkillCltDo9(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  if (!row || !unit) return 0;
  i32 x, y;
  if (Unit* target = ClientUnitGetPathTarget(unit))
    Square(target, &x, &y);
  else if (!HasTargetPoint(unit, &x, &y))
    return 0;
  // The charge gives the radius, and the row's range calc stands in when the charge gives less
  // than 1.
  i32 r = ClientSkillGetChargeCalc(unit, skill, level);
  if (r < 1) r = Calc(unit, row->nAurarangecalc, skill, level);
  ClientSkillMissileDiscFill(unit, static_cast<u32>(x), ClientSkillGetChargeMissile(unit, skill), x, y, r, skill,
                             level);
  return 1;
}

i32 SkillCltDo10(Unit* unit, i32 skill, i32 level) {
  Unit* target = ClientUnitGetPathTarget(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!target || !ValidMissile(missile)) return 0;
  const MissilesRecord* m = DataTablesGetMissileRecord(missile);
  // The speed grows with level in eighths, multiplied before dividing: 16 base, 3 per level and
  // level 5 give 16 + 15 / 8 = 17.
  ClientSkillMissileNova(unit, target, missile, -1, skill, level, m->nVel + m->nVelLev * level / 8);
  return 1;
}

namespace {
using RingFunc = i32 (*)(u32, Unit*, i32, i32, i32, i32, i32, i32);
// A ring at the target's square, every charge-calc'th offset (the range
// when the charge gives none), seeded by the skill's parameter.
i32 RingAtTarget(Unit* unit, i32 skill, i32 level, RingFunc ring) {
  const SkillsRecord* row = Row(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  Skill* used = Used(unit);
  if (!row || !target) return 0;
  i32 step = ClientSkillGetChargeCalc(unit, skill, level);
  // If the range is below 1 as well, the ring function refuses the step and the result is 0.
  if (step < 1) step = Calc(unit, row->nAurarangecalc, skill, level);
  i32 x, y;
  Square(target, &x, &y);
  const u32 seed = used ? static_cast<u32>(SkillsGetSkillParamX(used)) : 0;
  return ring(seed, unit, ClientSkillGetChargeMissile(unit, skill), x, y, skill, level, step) > 0 ? 1 : 0;
}
}  // namespace

i32 SkillCltDo11(Unit* unit, i32 skill, i32 level) {
  return RingAtTarget(unit, skill, level, ClientSkillMissileRingRandomWalk);
}

namespace {
// Overlays and sounds for successive charges must be neighbours in their tables: charge 3 shows
// the row's overlay + 2. A charge of 0 or 1 uses the row's own entry.
i32 ProgressOverlay(Unit* unit, i32 skill, bool onTarget) {
  const SkillsRecord* row = Row(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!row || !target) return 0;
  const i32 step = std::max(ClientSkillGetCharge(unit, skill), 1) - 1;
  if (row->nPrgoverlay > 0) ClientUnitAddOverlay(onTarget ? target : unit, row->nPrgoverlay + step, 2);
  if (row->nPrgsound > 0) Play(row->nPrgsound + step, unit);
  return 1;
}
}  // namespace

i32 SkillCltDo12(Unit* unit, i32 skill, i32) { return ProgressOverlay(unit, skill, true); }
i32 SkillCltDo13(Unit* unit, i32 skill, i32) { return ProgressOverlay(unit, skill, false); }

// Takes a bare target point, where do 7 wants a unit, and leaves the done flag alone.
i32 SkillCltDo14(Unit* unit, i32 skill, i32 level) {
  i32 x, y;
  if (!unit || !HasTargetPoint(unit, &x, &y)) return 0;
  return ClientSkillMissileAtTargetInReach(unit, ClientSkillGetChargeMissile(unit, skill), skill, level) ? 1 : 0;
}

// Seeded by the target's x, so casts at the same x and count roll the same offsets.
i32 SkillCltDo15(Unit* unit, i32 skill, i32 level) {
  i32 x, y;
  if (!unit || !HasTargetPoint(unit, &x, &y)) return 0;
  const i32 count = ClientSkillGetChargeCalc(unit, skill, level);
  if (count < 1) return 0;
  ClientSkillMissileSeededSpread(count, static_cast<u32>(x), unit, x, y, skill, level,
                                 ClientSkillGetChargeMissile(unit, skill));
  return 1;
}

// Only animation event 3 makes the sound. Players take the first do sound and other units the
// second.
i32 SkillCltDo16(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  if (!row || !unit || unit->nAnimEvent != 3) return 0;
  Play(unit->eType == UNIT_PLAYER ? row->nDosoundA : row->nDosoundB, unit);
  return 1;
}

namespace {
// Weapon class 1 uses missile a. Other classes use missile b, or a when the row gives a negative
// b.
i32 WeaponMissile(Unit* unit, const SkillsRecord* row) {
  return UnitGetWeaponClass(unit) != 1 && row->nCltmissileb >= 0 ? row->nCltmissileb : row->nCltmissilea;
}
}  // namespace

// Aims n missiles at a row of points around the target point. The offset from unit to target is
// grown and turned to become the step between those points.
i32 SkillCltDo17(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  i32 tx, ty;
  if (!row || !unit || !HasTargetPoint(unit, &tx, &ty)) return 0;
  MarkDone(unit);
  const i32 missile = WeaponMissile(unit, row);
  if (!ValidMissile(missile)) return 0;
  const i32 n = ClientSkillCapCount(skill, Calc(unit, row->nCalc1, skill, level));
  i32 ux, uy;
  Square(unit, &ux, &uy);
  i32 sx = tx - ux, sy = ty - uy;
  ClientSkillGrowOffset(&sx, &sy);
  ClientSkillTurnOffset(&sx, &sy);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT | CLT_MISSILE_ACTIVATE);
  p.activateOffset = Calc(unit, row->nCalc2, skill, level);
  // Puts the row's middle near the target. With tx = 100, sx = 2 and n = 5 the first x is 95 and
  // the targets are 95, 97, 99, 101 and 103; the halving makes it one short of centre.
  const i32 fx = tx - sx * n / 2, fy = ty - sy * n / 2;
  for (i32 i = 0; i < n; ++i) {
    p.targetX = fx + i * sx;
    p.targetY = fy + i * sy;
    ClientCreateMissile(&p);
  }
  return 1;
}

// Fires at a unit or at a point. Only the shot at a point has its distance fitted, and the first
// scratch value records which it was: 1 for a unit, 2 for a point.
i32 SkillCltDo18(Unit* unit, i32 skill, i32 level) {
  i32 tx, ty;
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!unit || !ValidMissile(missile) || !HasTargetPoint(unit, &tx, &ty)) return 0;
  MarkDone(unit);
  Unit* target = ClientUnitGetPathTarget(unit);
  ClientMissileParams p =
      Record(unit, missile, skill, level,
             target ? CLT_MISSILE_TARGET_POINT : CLT_MISSILE_TARGET_POINT | CLT_MISSILE_FIT_DISTANCE);
  p.target = target;
  p.targetX = tx;
  p.targetY = ty;
  Unit* m = ClientCreateMissile(&p);
  if (!m) return 0;
  i32 ux, uy;
  Square(unit, &ux, &uy);
  MissileSetScratchA(m, target ? 1 : 2);
  // The way from unit to target in one value, y in the high half: -4 in x and 7 in y give
  // 0x0007FFFC.
  MissileSetScratchB(m, static_cast<i32>((static_cast<u32>(ty - uy) << 16) + (static_cast<u32>(tx - ux) & 0xFFFF)));
  return 1;
}

// Fires one shot of a volley for each call, using variable 1 as the shots left and variables 2 and
// 3 as the current target. Once the count is used up it returns 0.
i32 SkillCltDo20(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used || SkillsGetSkillVar1(used) < 1) return 0;
  const i32 r = Calc(unit, row->nAurarangecalc, skill, level);
  UnitPath* path = static_cast<UnitPath*>(unit->hPath);
  Unit* target = Stored(SkillsGetSkillVar2(used), SkillsGetSkillVar3(used));
  // If the stored target cannot be found, another is looked for and set on the path before the
  // target point is read for the missile.
  if (!target) {
    target = ClientSkillFindNextUnitInRadius(unit, 0, 0, r, kVolleyFilter, static_cast<u32>(SkillsGetSkillVar3(used)),
                                             nullptr);
    if (target && path) PathSetTargetUnit(path, target);
  }
  const i32 missile = WeaponMissile(unit, row);
  if (ValidMissile(missile)) {
    ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
    Square(unit, &p.x, &p.y);
    UnitGetTargetPoint(unit, &p.targetX, &p.targetY);
    ClientCreateMissile(&p);
  }
  // Counted even when no missile was made, so the volley still comes to an end.
  SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) - 1);
  if (SkillsGetSkillVar1(used) > 0) {
    Unit* next = ClientSkillFindNextUnitInRadius(unit, 0, 0, r, kVolleyFilter,
                                                 target ? target->dwUnitId : static_cast<u32>(SkillsGetSkillVar3(used)),
                                                 nullptr);
    // With no further unit in range the stored target stays, and the next shot goes to it again.
    if (next) {
      if (path) PathSetTargetUnit(path, next);
      Face(unit, next);
      SkillsSetSkillVar2(used, static_cast<i32>(next->eType));
      SkillsSetSkillVar3(used, static_cast<i32>(next->dwUnitId));
    }
    // Adjusted only while shots remain: from 3 shots the first two calls do it, and the last lets
    // the animation finish.
    ClientSkillScaleAnimFrame(unit, row->nParam6);
  }
  return 1;
}

// Carries out one strike for each call, from the same variables as a volley but without a missile.
// It returns 0 when nobody is in reach.
i32 SkillCltDo21(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  if (!row || !used) return 0;
  const i32 reach = ClientSkillGetMeleeReach(unit);
  Unit* target = Stored(SkillsGetSkillVar2(used), SkillsGetSkillVar3(used));
  // A stored target that has moved out of reach is replaced by another unit within it.
  if (!target || !UnitIsInAttackRange(unit, target, 0))
    target = ClientSkillFindNextUnitInRadius(unit, 0, 0, reach, kStrikeFilter,
                                             static_cast<u32>(SkillsGetSkillVar3(used)), nullptr);
  if (!target) return 0;
  SkillsSetSkillVar1(used, SkillsGetSkillVar1(used) - 1);
  // More strikes follow, so the unit is turned to the next target and the animation frame and hit
  // sound are renewed. The last strike skips this.
  if (SkillsGetSkillVar1(used) > 0) {
    Unit* next = ClientSkillFindNextUnitInRadius(unit, 0, 0, reach, kStrikeFilter, target->dwUnitId, nullptr);
    if (next) {
      Face(unit, next);
      SkillsSetSkillVar2(used, static_cast<i32>(next->eType));
      SkillsSetSkillVar3(used, static_cast<i32>(next->dwUnitId));
    }
    ClientSkillScaleAnimFrame(unit, row->nParam2);
    Play(UnitSndGetHitClassSound(unit, ClientUnitGetHitClass(unit)), unit);
  }
  return 1;
}

// Sends a missile from the target on to another unit within calc 1 of it.
i32 SkillCltDo22(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!row || !target || !ValidMissile(missile)) return 0;
  i32 x, y;
  Square(target, &x, &y);
  Unit* next = ClientSkillFindNextUnitInRadius(unit, x, y, Calc(unit, row->nCalc1, skill, level), kVolleyFilter,
                                               target->dwUnitId, nullptr);
  // The search may come back to the target itself, which would leave the missile no way to travel.
  if (!next || next == target) return 0;
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT);
  p.source = target;
  Square(next, &p.targetX, &p.targetY);
  Unit* m = ClientCreateMissile(&p);
  if (!m) return 0;
  MissileSetScratchA(m, Calc(unit, row->nCalc2, skill, level));
  return 1;
}

// Uses the square that start 20 keeps in variables 1 and 2.
i32 SkillCltDo31(Unit* unit, i32 skill, i32 level) {
  Skill* used = Used(unit);
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!used || !ValidMissile(missile)) return 0;
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING);
  p.x = SkillsGetSkillVar1(used);
  p.y = SkillsGetSkillVar2(used);
  // Cleared as soon as they are read, so one start serves one effect: a second call finds 0 and
  // makes nothing.
  SkillsSetSkillVar1(used, 0);
  SkillsSetSkillVar2(used, 0);
  if (p.x == 0 || p.y == 0) return 0;
  return ClientCreateMissile(&p) ? 1 : 0;
}

i32 SkillCltDo30(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  i32 x, y;
  if (!row || !unit || !ValidMissile(row->nCltmissilea) || !ValidMissile(kRedLitMissile)) return 0;
  MarkDone(unit);
  if (!HasTargetPoint(unit, &x, &y)) return 0;
  // Three less than the range, but at least 2: a range of 10 gives 7 and a range of 4 gives 2. The
  // light and the missile's radius share this value.
  const i32 r = std::max(2, Calc(unit, row->nAurarangecalc, skill, level) - 3);
  ClientMissileParams p = Record(unit, kRedLitMissile, skill, level, CLT_MISSILE_AT_POINT);
  p.x = x;
  p.y = y;
  Unit* m = ClientCreateMissile(&p);
  if (!m) return 0;
  MissileCltReplaceLight(m, r, 255, 255, 0, 0);
  // The visible missile a is only named as sub-missile here; the lit one at the target point
  // carries it.
  MissileSetSubMissile(m, row->nCltmissilea);
  MissileSetRadius(m, r);
  return 1;
}

namespace {
// Reads x, y and monster class as start 21 stored them, and does not clear them.
bool CorpseSpot(Unit* unit, i32* x, i32* y, i32* kind) {
  Skill* used = Used(unit);
  if (!used) return false;
  *x = SkillsGetSkillVar1(used);
  *y = SkillsGetSkillVar2(used);
  *kind = SkillsGetSkillVar3(used);
  return true;
}
// Plays the target sound at the missile only when the unit has no path target.
void TargetSoundAt(Unit* unit, const SkillsRecord* row, Unit* missile) {
  if (missile && !ClientUnitGetPathTarget(unit)) Play(row->nTgtsound, missile);
}
}  // namespace

// Bursts a corpse known only by square and class, so the corpse unit itself is not needed. The
// class must have a MonStats2 row.
i32 ClientSkillCorpseBurst(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 corpseClass) {
  const SkillsRecord* row = Row(skill);
  const MonStats2Record* m2 = corpseClass >= 0 ? DataTablesGetMonStats2Record(corpseClass) : nullptr;
  if (!unit || !row || !m2 || !ValidMissile(row->nCltmissilea)) return 0;
  MarkDone(unit);
  ClientMissileParams p =
      Record(unit, row->nCltmissilea, skill, level,
             CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_RANDOM_FACING);
  p.x = x;
  p.y = y;
  // The roll of 3 less 1 aims within one square of the corpse on each axis. It is drawn from the
  // unit's own seed and so moves that seed on.
  p.targetX = x - 1 + static_cast<i32>(SeedRollAlt(&unit->tSeed, 3));
  p.targetY = y - 1 + static_cast<i32>(SeedRollAlt(&unit->tSeed, 3));
  // An unchanged copy, so the missiles below start from the same record whatever was set for the
  // one before.
  const ClientMissileParams base = p;
  // The corpse's size in the second flag byte: small, large, or the rest.
  const u8 kind = static_cast<u8>(m2->dwFlags >> 8);
  const MissilesRecord* burst = DataTablesGetMissileRecord(row->nCltmissilea);
  auto scatter = [&](i32 missile, i32 range, i32 count) {
    ClientMissileParams q = base;
    q.missile = missile;
    ClientSkillMissileScatter(unit, &q, range, count);
  };
  // The first bit wins if both are set. A small corpse asks for 1 missile, a large one for 3 plus
  // 4 of the first sub-missile, and the rest for 2 plus 3 of the second.
  if (kind & 0x4) {
    scatter(row->nCltmissilea, 0, 1);
  } else if (kind & 0x8) {
    scatter(row->nCltmissilea, 3, 3);
    if (burst && ValidMissile(burst->wSubMissile1)) scatter(burst->wSubMissile1, 2, 4);
  } else {
    scatter(row->nCltmissilea, 2, 2);
    if (burst && ValidMissile(burst->wSubMissile2)) scatter(burst->wSubMissile2, 1, 3);
  }
  Unit* second = nullptr;
  // The test for more than 0 is needed beside ValidMissile, which would take row 0 as a missile.
  if (row->nCltmissileb > 0 && ValidMissile(row->nCltmissileb)) {
    p = base;
    p.missile = row->nCltmissileb;
    second = ClientCreateMissile(&p);
  }
  if (row->nCltmissilec > 0 && ValidMissile(row->nCltmissilec)) {
    p = base;
    p.missile = row->nCltmissilec;
    // A fixed level of 2, whatever the level of the skill.
    p.level = 2;
    ClientCreateMissile(&p);
  }
  // Bound to missile b: when that was not made, there is no target sound.
  TargetSoundAt(unit, row, second);
  return 1;
}

// Like the burst, but with one missile a whatever the corpse's size, and a square with a zero
// coordinate is refused.
i32 ClientSkillCorpseNova(Unit* unit, i32 skill, i32 level, i32 x, i32 y, i32 corpseClass) {
  const SkillsRecord* row = Row(skill);
  const MonStats2Record* m2 = corpseClass >= 0 ? DataTablesGetMonStats2Record(corpseClass) : nullptr;
  if (!unit || !row || !m2 || !ValidMissile(row->nCltmissilea) || x == 0 || y == 0) return 0;
  MarkDone(unit);
  ClientMissileParams p = Record(unit, row->nCltmissilea, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING);
  p.x = x;
  p.y = y;
  Unit* first = ClientCreateMissile(&p);
  if (row->nCltmissilec > 0 && ValidMissile(row->nCltmissilec)) {
    ClientMissileParams q = p;
    q.missile = row->nCltmissilec;
    q.level = 2;
    ClientCreateMissile(&q);
  }
  // The ring of missiles spreads from the first missile, so it is left out when that one was not
  // made.
  if (first && row->nCltmissileb > 0 && ValidMissile(row->nCltmissileb))
    ClientMissileNova16(first, row->nCltmissileb, 0, 1, 0);
  TargetSoundAt(unit, row, first);
  return 1;
}

i32 SkillCltDo32(Unit* unit, i32 skill, i32 level) {
  i32 x, y, kind;
  if (!CorpseSpot(unit, &x, &y, &kind)) return 0;
  return ClientSkillCorpseBurst(unit, skill, level, x, y, kind);
}

i32 SkillCltDo33(Unit* unit, i32 skill, i32 level) {
  i32 x, y, kind;
  if (!CorpseSpot(unit, &x, &y, &kind)) return 0;
  return ClientSkillCorpseNova(unit, skill, level, x, y, kind);
}

i32 SkillCltDo83(Unit* unit, i32 skill, i32 level) {
  return RingAtTarget(unit, skill, level, ClientSkillMissileRingZigzag);
}

// Starts n missiles at the target, which walk on away from the unit.
i32 SkillCltDo19(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  const i32 missile = row ? row->nCltmissilea : -1;
  if (!row || !unit || !target || !ValidMissile(missile)) return 0;
  const i32 n = ClientSkillCapCount(skill, Calc(unit, row->nCalc1, skill, level));
  i32 ux, uy, tx, ty;
  Square(unit, &ux, &uy);
  Square(target, &tx, &ty);
  ClientMissileParams p = Record(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  p.x = tx;
  p.y = ty;
  // The target mirrored away from the unit: with the unit at x 100 and the target at 110, the
  // missiles aim for 120.
  p.targetX = 2 * tx - ux;
  p.targetY = 2 * ty - uy;
  p.callback = ClientSkillRandomWalkFromTarget;
  i32 made = 0;
  for (i32 i = 0; i < n; ++i) {
    // The only thing that differs between the missiles. It goes into the walk's seed; without it
    // they would all take the same path.
    p.callbackArgument = static_cast<u32>(i);
    if (ClientCreateMissile(&p)) ++made;
  }
  return made > 0 ? 1 : 0;
}
