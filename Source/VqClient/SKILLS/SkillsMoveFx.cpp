/*
 * Plays the client side of the skills that carry their user across the map (leaps, a whirl, a
 * charge), along with some melee and corpse effects and two drawing helpers. A movement start
 * checks the unit, picks a destination or target, keeps it in the used skill's four variables,
 * sets the SKILL_MOVE flags and arms the watchdog. The do functions then read those flags to tell
 * take-off, travel and end apart, and the finish functions mark or clean up a movement that stops.
 * Leaps and the whirl also reserve their end square in gHeld, so whatever ends them must release
 * it.
 */
#include "VqClient/SKILLS/SkillsMoveFx.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// MarkDone sets this bit once a do phase has had its effect; the charge clears it again to get
// another do call while running.
constexpr u32 kDoneThisMode = 0x40;
constexpr i32 kPlayerPathType = 7, kMonsterPathType = 2, kFlightPathType = 9, kJumpBackPathType = 11;
// The whirl plans its path with the search mask and travels with the run mask, which is the same
// less bit 0x0800.
constexpr u16 kLandingLineMask = 0x0804, kWhirlSearchMask = 0x0C01, kWhirlRunMask = 0x0401;
constexpr i32 kStateNoMovement = 54, kStatChargeSpeed = 67, kStatThrowCount = 125;
constexpr i32 kSoundLanding = 2517, kSoundSpin = 2531, kOverlayLanding = 80, kSpeechNoWay = 19;
constexpr i32 kOverlayKindOnce = 2;
// Written as the type of a missing target: StoredTarget accepts types 0 to 5 and turns this one
// back into null.
constexpr u32 kTypeNone = 6;
constexpr i32 kSearchRadius = 3;
constexpr i32 kMissileCorpseItems = 115;
constexpr i32 kItemTypeArcThrown = 38;
constexpr i32 kFlagInTown = 8;
// Monster base classes with their own leap and charge frames.
constexpr i32 kLeaperJumpsBack = 78, kLeaperLongFrames = 540, kChargerLong = 211;
// A charge of these base classes that ends with nobody in reach keeps its frame count instead of
// being cut to one frame.
constexpr i32 kChargerKeepsFrames[2] = {436, 441};

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
// Null for a unit without a skill list, so callers need one test for both no unit and no skill.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
const SkillsRecord* Row(i32 skill) { return skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr; }
bool ValidMissile(i32 row) { return row >= 0 && row < sgtDataTables.nNumMissiles; }
bool IsMonster(const Unit* unit) { return unit && unit->eType == UNIT_MONSTER; }
bool IsPlayer(const Unit* unit) { return unit && unit->eType == UNIT_PLAYER; }
bool Mover(const Unit* unit) { return IsPlayer(unit) || IsMonster(unit); }
u16 Footprint(const Unit* unit) { return IsMonster(unit) ? kMonsterFootprint : kPlayerFootprint; }
u16 BlockMask(const Unit* unit) { return IsMonster(unit) ? kMonsterBlockMask : kPlayerBlockMask; }
i32 Calc(Unit* unit, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(unit, calc, skill, level); }
// A sound id of zero or less means silence, and a negative delay counts as none.
void Play(i32 sound, Unit* unit, i32 delay = 0) {
  if (sound > 0 && unit) SoundPlayAtUnit(sound, unit, static_cast<u32>(std::max(delay, 0)), 0, 0);
}
void MarkDone(Unit* unit) { unit->dwFlags |= kDoneThisMode; }
// Units that are not monsters give -1, which matches none of the class constants.
i32 BaseClass(const Unit* unit) { return IsMonster(unit) ? MonsterGetBaseId(unit) : -1; }
void Square(const Unit* unit, i32* x, i32* y) { ClientUnitGetSquare(unit, x, y); }

// Velocities of the class tables, times 256.
i32 RunVelocity(Unit* unit) {
  if (IsMonster(unit)) {
    const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
    // Speeds are fixed point with 8 fraction bits, so a table value of 6 becomes 1536. A class
    // without a row gives 0, and the leap then starts no arc.
    return r ? r->nRun * 256 : 0;
  }
  const CharStatsRecord* c = DataTablesGetCharStatsRecord(unit->dwClassId);
  return c ? c->nRunVelocity * 256 : 0;
}
i32 WalkVelocity(Unit* unit) {
  if (IsMonster(unit)) {
    const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
    return r ? r->nVelocity * 256 : 0;
  }
  const CharStatsRecord* c = DataTablesGetCharStatsRecord(unit->dwClassId);
  return c ? c->nWalkVelocity * 256 : 0;
}

// The shared refusals of the movement starts: the controlled unit's own
// movement still running, and for the leaps and the whirl state 54.
bool MovementRefused(Unit* unit, i32 skill, bool byState) {
  Skill* used = Used(unit);
  if (unit == GetControlUnit() && used && SkillsGetSkillId(used) == skill &&
      (SkillsGetFlags(used) & SKILL_MOVE_MOVING))
    return true;
  // The charge passes false here, so state 54 holds back the leaps and the whirl but not the
  // charge.
  return byState && UnitHasState(unit, kStateNoMovement);
}

bool InReach(Unit* unit, Unit* target) { return target && UnitIsInAttackRange(unit, target, 0); }

// The charge keeps its target in variables 1 and 2. The leaps need those for the landing square
// and use 3 and 4 instead.
void StoreTarget(Skill* used, Unit* target, bool inFirstPair) {
  const i32 type = target ? static_cast<i32>(target->eType) : static_cast<i32>(kTypeNone);
  const i32 id = target ? static_cast<i32>(target->dwUnitId) : 0;
  if (inFirstPair) {
    SkillsSetSkillVar1(used, type);
    SkillsSetSkillVar2(used, id);
  } else {
    SkillsSetSkillVar3(used, type);
    SkillsSetSkillVar4(used, id);
  }
}
// The unit is looked up again by type and id at every use, so no pointer has to outlive the frame
// it was taken in.
Unit* StoredTarget(i32 type, i32 id) {
  if (type < 0 || static_cast<u32>(type) >= kTypeNone) return nullptr;
  return FindClientUnit(static_cast<u32>(id), static_cast<u32>(type));
}

// The landing or destination square a movement holds for its unit, one a
// unit, so that every road that ends the movement gives back what it took.
struct HeldSquare {
  u32 type, id;
  // Pattern and bit are copied when the square is taken, since the unit's own footprint flag
  // changes during a leap and the release must remove exactly what was added.
  i32 x, y, pattern;
  u16 bit;
};
std::vector<HeldSquare> gHeld;

// An earlier square of the same unit is given back first, which keeps the list to one entry a
// unit. Where neither the point nor the unit has a room, nothing is held.
void Hold(Unit* unit, i32 x, i32 y) {
  ClientSkillReleaseHeldSquare(unit);
  GameRoom* room = ClientFindRoomForPoint(x, y);
  if (!room) room = UnitGetRoom(unit);
  if (!room) return;
  const HeldSquare h{unit->eType, unit->dwUnitId, x, y, PathGetUnitPattern(unit), Footprint(unit)};
  CollisionAddUnitFootprint(room, x, y, h.pattern, h.bit);
  gHeld.push_back(h);
}

// Refuses a point with a zero coordinate or without a room reachable from the unit's own, and a
// point in town unless the skill row permits it.
bool PointAllowed(Unit* unit, const SkillsRecord* row, i32 x, i32 y) {
  GameRoom* home = UnitGetRoom(unit);
  GameRoom* room = home && x && y ? RoomFindContainingPoint(home, x, y) : nullptr;
  if (!room) return false;
  // Flag 8 is bit 0 of the second flag byte: 8 / 8 = 1 and 8 % 8 = 0.
  return ((row->abFlags[kFlagInTown / 8] >> (kFlagInTown % 8)) & 1) || !DungeonIsTownRoom(room);
}

i32 Clamp2(i32 v) { return v < -1 ? -2 : v >= 2 ? 2 : v; }

// The facing call takes no target of its own, so the path is given the target first.
void FaceStoredOrNearest(Unit* unit, Unit* target) {
  UnitPath* path = PathOf(unit);
  if (!path || !target) return;
  PathSetTargetUnit(path, target);
  ClientUnitFaceTarget(unit, 1);
}

i32 HitClassSound(Unit* unit) { return UnitSndGetHitClassSound(unit, ClientUnitGetHitClass(unit)); }

// The one remembered frame of the self-bleed, kept with the client game;
// -1 before the first bleed of a game.
i64 gBleedFrame = -1;

}  // namespace

void ClientSkillMoveFxReset() {
  // With -1 even frame 0 passes the later test, and a high frame number left from a long game
  // cannot silence the bleeding in the next one.
  gBleedFrame = -1;
  // The rooms went with the last game.
  gHeld.clear();
}

// Does nothing when the unit holds no square, so every way out of a movement may call it, even
// more than once.
void ClientSkillReleaseHeldSquare(Unit* unit) {
  if (!unit) return;
  const auto it = std::find_if(gHeld.begin(), gHeld.end(),
                               [unit](const HeldSquare& h) { return h.type == unit->eType && h.id == unit->dwUnitId; });
  if (it == gHeld.end()) return;
  // Copied before the erase, which invalidates the iterator.
  const HeldSquare h = *it;
  gHeld.erase(it);
  if (GameRoom* room = ClientFindRoomForPoint(h.x, h.y)) CollisionRemoveUnitFootprint(room, h.x, h.y, h.pattern, h.bit);
  // A unit standing there with its own footprint keeps it.
  UnitPath* path = PathOf(unit);
  GameRoom* home = UnitGetRoom(unit);
  // Removing the held pattern may clear squares the unit itself covers, so its own footprint is
  // stamped again. During a leap's flight the flag is 0, does not match, and nothing is stamped.
  if (path && home && PathGetFootprintFlag(path) == h.bit) {
    i32 ux, uy;
    Square(unit, &ux, &uy);
    CollisionAddUnitFootprint(home, ux, uy, PathGetUnitPattern(unit), h.bit);
  }
}

i32 ClientLeapGravity(i32 d) {
  // Short leaps fall faster: d = 10 gives 5762 and d = 26 gives 1442, while d = 30 comes out
  // negative and is raised to the floor of 500.
  const i32 g = d < 27 ? -270 * d + 8462 : -72 * d + 1224;
  return std::max(g, 500);
}

// ---- leap ----

i32 ClientLeapFindLanding(Unit* unit, i32 skill, i32 level, i32 px, i32 py, WorldPoint* landing) {
  const SkillsRecord* row = Row(skill);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!row || !room || !landing) return 0;
  const i32 range = Calc(unit, row->nAurarangecalc, skill, level);
  i32 ux, uy;
  Square(unit, &ux, &uy);
  // At least 1, because the shortening below divides by it.
  const i32 d = std::max(1, UnitGetDistanceToPoint(unit, px, py));
  if (d > range) {
    // Pulls an aim beyond the range back along the same line: from ux = 100 to px = 130 with d =
    // 30 and range 20, px becomes 100 + 30 * 20 / 30 = 120.
    px = ux + (px - ux) * range / d;
    py = uy + (py - uy) * range / d;
  }
  // A sidestep at right angles to the leap, at most two squares on each axis. An aim 20 squares
  // along x gives (0, -2), so the spare candidates lie two squares to either side of the landing.
  const i32 sx = Clamp2(py - uy), sy = Clamp2(ux - px);
  const WorldPoint candidates[3] = {{px, py}, {px + sx, py + sy}, {px - sx, py - sy}};
  const i32 size = UnitGetSizeX(unit), pattern = PathGetUnitPattern(unit);
  for (const WorldPoint& c : candidates) {
    WorldPoint p = c;
    // The search may move the point it is given, so it works on a copy and the other candidates
    // stay as computed.
    GameRoom* at = CollisionFindFreeCoord(room, &p, size, kPlayerBlockMask, 0);
    if (!at || CollisionTestPattern(at, p.nX, p.nY, pattern, kPlayerBlockMask)) continue;
    if (!CollisionLineIsClear(ux, uy, p.nX, p.nY, room, kLandingLineMask)) continue;
    // Measured again because the free spot found can lie farther out than the candidate did.
    if (UnitGetDistanceToPoint(unit, p.nX, p.nY) > range) continue;
    *landing = p;
    return 1;
  }
  if (IsPlayer(unit)) UnitSndPlayerSpeech(unit, kSpeechNoWay);
  return 0;
}

// Chooses and reserves the landing but does not take off: the pending flag makes the first do call
// start the flight. Variables 1 and 2 hold the landing, 3 and 4 the target. Nothing is held or
// stored until all checks have passed, so a refusal leaves no trace to undo.
i32 SkillCltStart29(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!row || !used || !room || !PathOf(unit) || !Mover(unit) || MovementRefused(unit, skill, true)) return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  WorldPoint p{};
  if (IsMonster(unit)) {
    i32 ux, uy;
    Square(unit, &ux, &uy);
    if (target) {
      i32 tx, ty;
      Square(target, &tx, &ty);
      // A monster aims past its target, as far behind it as it now stands in front: from (10, 10)
      // over (13, 12) to (16, 14).
      p = {2 * tx - ux, 2 * ty - uy};
    } else {
      UnitGetTargetPoint(unit, &p.nX, &p.nY);
    }
    if (!CollisionFindFreeCoord(room, &p, UnitGetSizeX(unit), kMonsterBlockMask, 0)) return 0;
  } else {
    i32 tx, ty;
    UnitGetTargetPoint(unit, &tx, &ty);
    if (!PointAllowed(unit, row, tx, ty) || !ClientLeapFindLanding(unit, skill, level, tx, ty, &p)) return 0;
    // A player's leap keeps no target, so the strike after landing looks for one near the landing
    // place.
    target = nullptr;
  }
  Hold(unit, p.nX, p.nY);
  SkillsSetSkillVar1(used, p.nX);
  SkillsSetSkillVar2(used, p.nY);
  StoreTarget(used, target, false);
  if (IsMonster(unit) && !target) SkillsSetSkillVar4(used, -1);
  SkillsSetFlags(used, SKILL_MOVE_STARTED | SKILL_MOVE_LEAP_PENDING);
  ClientSkillArmWatchdog(unit);
  return 1;
}

namespace {

void LeapStartFlight(Unit* unit, Skill* used) {
  UnitPath* path = PathOf(unit);
  if (!path) return;
  // Replaces the pending flag, so the next do call checks for the landing instead of taking off
  // again.
  SkillsSetFlags(used, SKILL_MOVE_STARTED | SKILL_MOVE_AIRBORNE | SKILL_MOVE_MOVING);
  // The unit passes through everything while it flies.
  PathSetBlockMask(path, 0);
  // The zero footprint flag is also how ClientLeapFinish later recognises a leap that did leave
  // the ground.
  PathChangeFootprintFlag(path, 0);
  // The target unit is dropped before the coordinates are set, so the flight heads for the
  // reserved square.
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, SkillsGetSkillVar1(used), SkillsGetSkillVar2(used));
  PathSetType(path, kFlightPathType);
  PathSetVelocity(path, RunVelocity(unit));
  PathFindPath(path, unit, 0);
}

void LeapStartArc(Unit* unit, Skill* used) {
  UnitPath* path = PathOf(unit);
  // Reads the speed that LeapStartFlight has just given the path, so the flight must be started
  // first. Without a speed there is no arc, which also keeps the division below from dividing by
  // zero.
  const i32 v = path ? PathGetVelocity(path) >> 8 : 0;
  if (v <= 0) return;
  const i32 d = std::max(1, UnitGetDistanceToPoint(unit, SkillsGetSkillVar1(used), SkillsGetSkillVar2(used)));
  // This comes to d * 16 / v: 10 squares at speed 20 give 655360 / 81920 = 8 frames, less one.
  i32 frames = (d * 65536) / (v * 4096);
  if (frames > 1) --frames;
  if (!ParticleCreate(unit)) return;
  ParticleSetAcceleration(unit, 0, 0, -ClientLeapGravity(d), 0);
  ParticleStartArc(unit, frames, 0);
}

void LeapJumpBack(Unit* unit, Skill* used) {
  UnitPath* path = PathOf(unit);
  Unit* target = StoredTarget(SkillsGetSkillVar3(used), SkillsGetSkillVar4(used));
  if (!path || !target) return;
  // Set before the checks below, so it stays set even when no path back is found.
  SkillsSetFlags(used, SKILL_MOVE_MOVING);
  unit->nSeqFrame = 12 << 8;
  unit->nFrameCount += 1 << 8;
  PathSetMaxDistance(path, 5);
  PathSetStepLimit(path, 1);
  PathSetTargetUnit(path, nullptr);
  i32 tx, ty;
  Square(target, &tx, &ty);
  // Equals the landing plus twice the step from target to landing, so it points away from the
  // target: landing (16, 14) and target (13, 12) give (22, 18). The path's distance limit of 5
  // cuts the run short.
  const i32 x = 3 * SkillsGetSkillVar1(used) - 2 * tx, y = 3 * SkillsGetSkillVar2(used) - 2 * ty;
  GameRoom* home = UnitGetRoom(unit);
  GameRoom* room = home ? RoomFindContainingPoint(home, x, y) : nullptr;
  if (!room || DungeonIsTownRoom(room)) return;
  PathSetTargetCoords(path, x, y);
  PathSetType(path, kJumpBackPathType);
  PathSetDistance(path, 5);
  PathFindPath(path, unit, 0);
}

// The leap attack's strike once down: the stored target or the next one near.
void LeapStrike(Unit* unit, Skill* used) {
  Unit* target = StoredTarget(SkillsGetSkillVar3(used), SkillsGetSkillVar4(used));
  if (!target) {
    i32 ux, uy;
    Square(unit, &ux, &uy);
    target = ClientSkillFindNextUnitInRadius(unit, ux, uy, kSearchRadius, 0, 0, nullptr);
  }
  if (!target) {
    // With nobody to hit, the frame count is set to four frames and no hit sound plays.
    unit->nFrameCount = 4 << 8;
    return;
  }
  FaceStoredOrNearest(unit, target);
  Play(HitClassSound(unit), unit);
}

// Runs once per do call and moves the leap through its stages: pending takes off, airborne returns
// 0 until the landing check succeeds or the done flag is set, and done gives the collision back
// and clears the flags. With attack set, the strike follows in the same call that ends the leap.
i32 LeapDo(Unit* unit, bool attack) {
  Skill* used = Used(unit);
  if (!used || !Mover(unit)) return 0;
  bool landed = false;
  if (SkillsGetFlags(used) & SKILL_MOVE_AIRBORNE) {
    landed = ClientLeapCheckLanding(unit, used, 1) != 0;
    if (!landed && !(SkillsGetFlags(used) & SKILL_MOVE_DONE)) return 0;
  }
  // Read again, because the landing check can change the flags when a monster jumps back.
  const u32 flags = SkillsGetFlags(used);
  if (!(flags & SKILL_MOVE_DONE)) {
    if (flags & SKILL_MOVE_LEAP_PENDING) {
      LeapStartFlight(unit, used);
      LeapStartArc(unit, used);
      return 1;
    }
    // Limited to players, since a monster that jumps back has just had its moving flag set and
    // must keep it.
    if (IsPlayer(unit)) SkillsSetFlags(used, SKILL_MOVE_STARTED);
  } else {
    ClientLeapRestoreCollision(unit, SkillsGetSkillVar1(used), SkillsGetSkillVar2(used));
    SkillsSetFlags(used, 0);
  }
  if (attack && (landed || (flags & SKILL_MOVE_DONE))) LeapStrike(unit, used);
  return 1;
}

}  // namespace

i32 ClientLeapCheckLanding(Unit* unit, Skill* used, BOOL overlay) {
  if (!unit || !used) return 0;
  i32 ux, uy;
  Square(unit, &ux, &uy);
  const i32 lx = SkillsGetSkillVar1(used), ly = SkillsGetSkillVar2(used);
  // Either sign is enough: the arc has come down to height 0, or the unit has reached the reserved
  // square.
  const bool landed = ParticleGetHeight(unit) == 0 || (ux == lx && uy == ly);
  if (!landed) {
    i32 frame = 0;
    if (IsPlayer(unit)) {
      frame = 10;
    } else if (BaseClass(unit) == kLeaperJumpsBack) {
      frame = 8;
    } else if (BaseClass(unit) == kLeaperLongFrames) {
      // This class changes from frame 10 to 12 once it is within two squares of the landing on
      // both axes.
      frame = std::abs(ux - lx) <= 2 && std::abs(uy - ly) <= 2 ? 12 : 10;
    }
    unit->nSeqFrame = frame << 8;
    // The sequence frame is pinned while in the air, so the count is pushed on to the next whole
    // frame at each check: 3200 (12.5 frames) becomes 3328 (13).
    if (IsPlayer(unit)) unit->nFrameCount = ((unit->nFrameCount >> 8) + 1) << 8;
    return 0;
  }
  ClientLeapRestoreCollision(unit, lx, ly);
  if (ParticleGetRecord(unit)) ParticleSetPosition(unit, 0, 0, 0);
  if (overlay) ClientUnitAddOverlay(unit, kOverlayLanding, kOverlayKindOnce);
  Play(UnitSndGetFootstep(unit, 0), unit);
  if (IsPlayer(unit)) Play(kSoundLanding, unit);
  // Comes after the collision is restored, because the restore sets the ordinary path type and
  // would overwrite the one for jumping back.
  if (BaseClass(unit) == kLeaperJumpsBack) LeapJumpBack(unit, used);
  return 1;
}

// Puts back the footprint, block mask and path type the unit has on the ground. The coordinates
// act as a switch: a non-zero pair also releases the held square, while 0, 0 is for callers that
// have already done so.
void ClientLeapRestoreCollision(Unit* unit, i32 x, i32 y) {
  UnitPath* path = PathOf(unit);
  if (!path || !UnitGetRoom(unit)) return;
  if (x && y) ClientSkillReleaseHeldSquare(unit);
  if (PathGetFootprintFlag(path) != Footprint(unit)) PathChangeFootprintFlag(path, Footprint(unit));
  PathSetBlockMask(path, BlockMask(unit));
  PathSetType(path, IsMonster(unit) ? kMonsterPathType : kPlayerPathType);
  // Comes last, so that a unit that died on the way ends with a corpse's collision and not a
  // living unit's.
  if (ClientUnitIsDead(unit)) PathSetUnitCorpseCollision(unit, 0);
}

void ClientLeapFinish(Unit* unit, i32) {
  UnitPath* path = PathOf(unit);
  // A leap that never took off gives its landing back and stays.
  ClientSkillReleaseHeldSquare(unit);
  // A footprint equal to the ordinary one means the unit never took off or has already landed, so
  // there is nothing to put right.
  if (!path || PathGetFootprintFlag(path) == Footprint(unit)) return;
  Skill* used = Used(unit);
  i32 x, y;
  Square(unit, &x, &y);
  if (used) {
    x = SkillsGetSkillVar1(used);
    y = SkillsGetSkillVar2(used);
  }
  // The unit is moved before its footprint returns, so that the footprint is laid at the landing.
  // Without a used skill it stays on its present square.
  ClientUnitSetPosition(unit, x, y, 0);
  PathChangeFootprintFlag(path, Footprint(unit));
  ClientLeapRestoreCollision(unit, 0, 0);
  if (used) SkillsSetFlags(used, 0);
  if (ParticleGetRecord(unit)) ParticleSetPosition(unit, 0, 0, 0);
}

i32 SkillCltDo43(Unit* unit, i32, i32) { return LeapDo(unit, false); }
i32 SkillCltDo44(Unit* unit, i32, i32) { return LeapDo(unit, true); }

// A leap to a point behind the target. It fills the same variables and flags as the other leap
// start, so the same do code can fly it. If no such point exists, a target in reach gets a plain
// attack and otherwise the start fails.
i32 SkillCltStart30(Unit* unit, i32 skill, i32) {
  Skill* used = Used(unit);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!Row(skill) || !used || !room || !PathOf(unit) || !Mover(unit) || MovementRefused(unit, skill, true)) return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  i32 x = 0, y = 0;
  if (!SkillsFindPointBehindTarget(unit, target, &x, &y)) {
    if (InReach(unit, target)) return ClientSkillStartPlainAttack(unit, target);
    if (IsPlayer(unit)) UnitSndPlayerSpeech(unit, kSpeechNoWay);
    return 0;
  }
  Hold(unit, x, y);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  StoreTarget(used, target, false);
  SkillsSetFlags(used, SKILL_MOVE_STARTED | SKILL_MOVE_LEAP_PENDING);
  ClientSkillArmWatchdog(unit);
  return 1;
}

// ---- whirl ----

i32 SkillCltStart31(Unit* unit, i32 skill, i32) {
  Skill* used = Used(unit);
  UnitPath* path = PathOf(unit);
  if (!Row(skill) || !used || !path || !Mover(unit) || !UnitGetRoom(unit) || MovementRefused(unit, skill, true))
    return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  i32 tx, ty;
  UnitGetTargetPoint(unit, &tx, &ty);
  if (tx == 0 || ty == 0) return 0;
  if (InReach(unit, target)) return ClientSkillStartPlainAttack(unit, target);
  PathSetBlockMask(path, kWhirlSearchMask);
  PathSetType(path, kPlayerPathType);
  if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) < 1) {
    // The search mask was already on the path, so a failed search has to put the ordinary one
    // back.
    PathSetBlockMask(path, BlockMask(unit));
    return 0;
  }
  // Set after the search, which applies a speed of its own.
  PathSetVelocity(path, WalkVelocity(unit));
  PathSetBlockMask(path, kWhirlRunMask);
  // The path may end short of the aim, so the square held and stored is the one its last step
  // reaches.
  const i32 x = PathGetLastStepX(path), y = PathGetLastStepY(path);
  Hold(unit, x, y);
  SkillsSetFlags(used, SKILL_MOVE_MOVING);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  ClientSkillArmWatchdog(unit);
  return 1;
}

namespace {
void StopSpinSound(Unit* unit) {
  if (const u32 handle = UnitSndFindPlaying(unit, kSoundSpin)) SoundStopById(handle);
}
}  // namespace

i32 SkillCltDo45(Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  if (!used) return 0;
  const u32 flags = SkillsGetFlags(used);
  // Both flags together mean the path has ended: the square, the collision and the sound are given
  // back here. Moving alone means the spin is still under way.
  if ((flags & (SKILL_MOVE_MOVING | SKILL_MOVE_DONE)) == (SKILL_MOVE_MOVING | SKILL_MOVE_DONE)) {
    ClientSkillReleaseHeldSquare(unit);
    // Called with 0, 0 because the held square has just been released.
    ClientLeapRestoreCollision(unit, 0, 0);
    SkillsSetFlags(used, 0);
    StopSpinSound(unit);
  } else if (flags & SKILL_MOVE_MOVING) {
    // The spin repeats until the path ends.
    unit->nSeqFrame = 3 << 8;
    unit->nFrameCount = 5 << 8;
  }
  return 1;
}

// Only marks the movement as done and stops the sound; the collision is restored by the next do
// call. A whirl that is not moving keeps its flags.
void ClientWhirlFinish(Unit* unit, i32) {
  Skill* used = Used(unit);
  if (used && (SkillsGetFlags(used) & SKILL_MOVE_MOVING))
    SkillsSetFlags(used, SkillsGetFlags(used) | SKILL_MOVE_DONE);
  if (unit) StopSpinSound(unit);
}

// ---- charge ----

i32 ClientMonsterGetSkillSound(Unit* unit, i32 skill) {
  if (!IsMonster(unit)) return 0;
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
  const MonSoundsRecord* s = DataTablesGetMonSoundsRecordForClass(unit->dwClassId);
  if (!r || !s) return 0;
  // A skill's slot in the monster row is also its slot in the sound row, which is read for the
  // first four. The first match wins, and a negative sound becomes 0.
  for (i32 i = 0; i < NUM_MONSTAT_SKILLS && i < 4; ++i)
    if (r->wSkill[i] == skill) return std::max(s->nSkill[i], 0);
  return 0;
}

i32 SkillCltStart25(Unit* unit, i32 skill, i32) {
  const SkillsRecord* row = Row(skill);
  Skill* used = Used(unit);
  UnitPath* path = PathOf(unit);
  if (!row || !used || !path || !Mover(unit) || MovementRefused(unit, skill, false)) return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  // Monsters skip this and start the charge even against a target already in reach.
  if (IsPlayer(unit) && InReach(unit, target)) return ClientSkillStartPlainAttack(unit, target);
  Play(IsPlayer(unit) ? row->nDosound : ClientMonsterGetSkillSound(unit, skill), unit);
  StoreTarget(used, target && !UnitHasState(target, kStateNoMovement) ? target : nullptr, true);
  SkillsSetSkillVar4(used, IsMonster(unit) && BaseClass(unit) == kChargerLong ? 15 : 7);
  const i32 base = RunVelocity(unit);
  if (IsMonster(unit)) PathSetMaxDistance(path, 30);
  // The floor of 50 keeps a heavily slowed charge at half the run speed. With a parameter of 150
  // and a stat of 20, a base of 5120 becomes 5120 * 170 / 100 = 8704.
  const i32 percent = std::max(row->nParam1 + StatsGetUnitStat(unit, kStatChargeSpeed, 0), 50);
  const i32 velocity = MathMulDiv(base, percent, 100);
  PathSetVelocity(path, velocity);
  PathFindPath(path, unit, 0);
  // The search sets the mode's own speed; the run keeps the charge's.
  PathSetVelocity(path, velocity);
  if (target) ClientUnitFaceTarget(unit, 1);
  SkillsSetFlags(used, SKILL_MOVE_STARTED | SKILL_MOVE_MOVING);
  // Counts the do calls of the run; the afterimages take their number from it.
  SkillsSetSkillVar3(used, 0);
  ClientSkillArmWatchdog(unit);
  return 1;
}

i32 ClientChargeGetLoopFrame(Unit* unit) {
  const SkillSequence* seq = unit ? UnitGetSkillSequence(unit) : nullptr;
  if (!seq || !seq->pFirst) return 7;
  for (i32 i = 0; i < seq->nFrames; ++i)
    if (seq->pFirst[i].nEvent == 0) return i;  // the counter (i + 1) less one
  return 7;
}

// While the charge is moving, a call either stops it at a target in reach, loops the run
// animation, or handles a path that has ended. Once the moving flag is gone, the next call is the
// strike: it clears the stored target, then faces that target or another one nearby.
i32 SkillCltDo37(Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  if (!used || !Mover(unit)) return 0;
  const i32 frames = UnitGetSkillSequence(unit) ? UnitGetSkillSequenceFrames(unit) : 15;
  const i32 loop = ClientChargeGetLoopFrame(unit);
  if (unit->nAnimEvent == 3) {
    UnitSndPlayAttack(unit, unit->dwMode, 1);
    return 0;
  }
  Unit* target = StoredTarget(SkillsGetSkillVar1(used), SkillsGetSkillVar2(used));
  i32 ux, uy;
  Square(unit, &ux, &uy);
  const u32 flags = SkillsGetFlags(used);
  if (flags & SKILL_MOVE_MOVING) {
    if (InReach(unit, target)) {
      SkillsSetFlags(used, 0);
      // Jumps past the looped run frames into the rest of the sequence. With the flags cleared,
      // the next do call takes the strike part below.
      unit->nSeqFrame = (loop + 1) << 8;
      unit->nFrameCount = frames << 8;
    } else if (!(flags & SKILL_MOVE_DONE)) {
      // The run frames repeat: with a loop frame of 7, reaching frame 7 goes back to frame 0.
      if ((unit->nSeqFrame >> 8) >= loop) {
        unit->nSeqFrame = 0;
        unit->nFrameCount = frames << 8;
        SkillsSetFlags(used, SKILL_MOVE_MOVING);
      }
      // The run goes on: the do phase comes again next action frame.
      unit->dwFlags &= ~kDoneThisMode;
      // Climbs 0, 1, 2 and stays there, so the trail grows to two afterimages.
      SkillsSetSkillVar3(used, std::min(SkillsGetSkillVar3(used) + 1, 2));
      return 1;
    } else {
      // The path ended without contact, so one more search is made around the unit. A find counts
      // only if it is in reach, and the strike then uses it.
      Unit* next = ClientSkillFindNextUnitInRadius(unit, ux, uy, kSearchRadius, 3,
                                                   static_cast<u32>(SkillsGetSkillVar2(used)), nullptr);
      SkillsSetFlags(used, 0);
      if (InReach(unit, next)) {
        StoreTarget(used, next, true);
      } else if (!(IsMonster(unit) &&
                   std::find(std::begin(kChargerKeepsFrames), std::end(kChargerKeepsFrames), BaseClass(unit)) !=
                       std::end(kChargerKeepsFrames))) {
        unit->nFrameCount = 1 << 8;
      }
    }
    return 1;
  }
  SkillsSetFlags(used, 0);
  SkillsSetSkillVar1(used, 0);
  SkillsSetSkillVar2(used, 0);
  // Leaves just the rest of the sequence to play: 15 frames in all with frame 8 reached gives 3840
  // - 2048 = 1792, or 7 frames.
  unit->nFrameCount = (frames << 8) - unit->nSeqFrame;
  if (!target) target = ClientSkillFindNextUnitInRadius(unit, ux, uy, kSearchRadius, 3, 0, nullptr);
  if (!target) return 0;
  FaceStoredOrNearest(unit, target);
  return 1;
}

// Leaves the moving flag set beside the done flag; that pair sends the next do call into the
// search for a last target.
void ClientChargeFinish(Unit* unit, i32) {
  Skill* used = Used(unit);
  if (!used || !(SkillsGetFlags(used) & SKILL_MOVE_MOVING)) return;
  SkillsSetFlags(used, SkillsGetFlags(used) | SKILL_MOVE_DONE);
  UnitSetState(unit, kStateNoMovement, 0);
}

// ---- corpse checks and the attack rate ----

i32 SkillCltStart26(Unit* unit, i32, i32) {
  Unit* target = ClientUnitGetPathTarget(unit);
  // Both corpse tests must pass here, while SkillCltStart28 asks for the first alone.
  return target && MonsterIsUsableCorpse(target) && MonsterIsUsableSoftCorpse(target) ? 1 : 0;
}

i32 SkillCltStart27(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row) return 0;
  ClientSkillSetAttackRate(unit, Calc(unit, row->nCltcalc1, skill, level));
  return 1;
}

i32 SkillCltStart28(Unit* unit, i32, i32) {
  Unit* target = ClientUnitGetPathTarget(unit);
  return target && MonsterIsUsableCorpse(target) ? 1 : 0;
}

// ---- melee and corpse effects ----

i32 SkillCltDo34(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  UnitPath* path = PathOf(unit);
  if (!row || !ValidMissile(row->nCltmissilea) || !path) return 0;
  // Marked before the target test, so a call without a target also uses up this animation's
  // effect.
  MarkDone(unit);
  if (!ClientUnitGetPathTarget(unit)) return 0;
  // A moving unit uses its own direction, with 64 steps reduced to 8 sectors; a standing one gets
  // a random sector, which takes one more roll from its seed.
  const i32 facing = PathGetVelocity(path) > 0 ? (UnitGetDirection(unit) & 63) / 8
                                               : static_cast<i32>(SeedRoll(&unit->tSeed, 8));
  const i32 roll = static_cast<i32>(SeedRoll(&unit->tSeed, 3));
  // Picks the sector opposite the facing or one of its neighbours: facing 2 gives 5, 6 or 7 for
  // rolls 0, 1 and 2.
  const i32 sector = (((facing + 4) % 8) + roll - 1 + 8) % 8;
  static constexpr i32 kDx[8] = {0, -1, -2, -1, 0, 1, 2, 1};
  static constexpr i32 kDy[8] = {2, 1, 0, -1, -2, -1, 0, 1};
  i32 ux, uy;
  Square(unit, &ux, &uy);
  i32 missile = row->nCltmissilea;
  const i32 variants = Calc(unit, row->nCltcalc1, skill, level);
  // Picks among consecutive missile rows: 3 variants give the base row or one of the two after it.
  // The result is checked again because it can run past the table.
  if (variants > 0) missile += static_cast<i32>(SeedRoll(&unit->tSeed, variants));
  if (!ValidMissile(missile)) return 0;
  ClientCreateMissileFromUnit(unit, missile, ux + kDx[sector], uy + kDy[sector], skill, level);
  return 1;
}

i32 SkillCltDo35(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!unit || !ValidMissile(missile)) return 0;
  MarkDone(unit);
  ClientMissileParams p = ClientSkillMissileRecord(unit, missile, skill, level, CLT_MISSILE_TARGET_POINT);
  UnitGetTargetPoint(unit, &p.targetX, &p.targetY);
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  if (UnitPath* path = PathOf(made)) {
    PathSetType(path, 14);
    // The missile already exists when its path type changes, so its path has to be found again.
    PathFindPath(path, made, 0);
  }
  return 1;
}

i32 SkillCltDo36(Unit* unit, i32 skill, i32 level) {
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!unit || !target || !ValidMissile(missile)) return 0;
  MarkDone(unit);
  ClientMissileParams p = ClientSkillMissileRecord(unit, missile, skill, level, CLT_MISSILE_AT_POINT);
  Square(target, &p.x, &p.y);
  Unit* made = ClientCreateMissile(&p);
  if (!made) return 0;
  // Type and id together name the target, so the missile keeps a way to find it without holding a
  // pointer.
  MissileSetScratchA(made, static_cast<i32>(target->eType));
  MissileSetScratchB(made, static_cast<i32>(target->dwUnitId));
  return 1;
}

namespace {
// With softOnly, the target must be a monster whose row carries the soft flag. A refusal leaves
// the unit unmarked, so a later do call may still bleed.
i32 Bleed(Unit* unit, bool softOnly) {
  Unit* target = ClientUnitGetPathTarget(unit);
  if (!target) return 0;
  if (softOnly) {
    const MonStats2Record* m2 = IsMonster(target) ? DataTablesGetMonStats2Record(target->dwClassId) : nullptr;
    if (!m2 || !(m2->dwFlags & MONSTATS2_SOFT)) return 0;
  }
  MonsterClientSpawnBlood(target, 5, 0);
  MarkDone(unit);
  return 1;
}
}  // namespace

i32 SkillCltDo38(Unit* unit, i32, i32) { return unit ? Bleed(unit, false) : 0; }
i32 SkillCltDo40(Unit* unit, i32, i32) { return unit ? Bleed(unit, true) : 0; }

i32 SkillCltDo39(Unit* unit, i32, i32) {
  if (!unit || !PathOf(unit)) return 0;
  Unit* target = ClientUnitGetPathTarget(unit);
  // From frame 6 on, the unit turns to another one nearby; before that it plays its hit sound,
  // delayed by 4, and faces its target.
  if ((unit->nSeqFrame >> 8) >= 6) {
    i32 ux, uy;
    Square(unit, &ux, &uy);
    Unit* next = ClientSkillFindNextUnitInRadius(unit, ux, uy, kSearchRadius, 0,
                                                 target ? target->dwUnitId : 0, nullptr);
    FaceStoredOrNearest(unit, next);
  } else {
    Play(HitClassSound(unit), unit, 4);
    if (target) ClientUnitFaceTarget(unit, 1);
  }
  return 1;
}

i32 SkillCltDo41(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  Unit* corpse = ClientUnitGetPathTarget(unit);
  const MonStats2Record* m2 = IsMonster(corpse) ? DataTablesGetMonStats2Record(corpse->dwClassId) : nullptr;
  GameRoom* room = corpse ? UnitGetRoom(corpse) : nullptr;
  if (!row || !m2 || !room || !(m2->dwFlags & MONSTATS2_SOFT)) return 0;
  WorldPoint p{};
  Square(corpse, &p.nX, &p.nY);
  if (!CollisionFindFreeCoord(room, &p, 2, 0x1000, 1)) return 0;
  MarkDone(unit);
  // The second flag byte: bit 0x4 a small corpse, 0x8 a large one.
  const u8 kind = static_cast<u8>(m2->dwFlags >> 8);
  // The large bit is tested first and wins if both are set; with neither, the first missile is
  // used.
  const i32 first = (kind & 0x8) ? row->nCltmissilec : (kind & 0x4) ? row->nCltmissileb : row->nCltmissilea;
  // Two missiles start on the same free spot, the one chosen by size and then the fixed one. An
  // invalid row is skipped without stopping the other.
  for (const i32 missile : {first, kMissileCorpseItems}) {
    if (!ValidMissile(missile)) continue;
    ClientMissileParams q =
        ClientSkillMissileRecord(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING);
    q.x = p.nX;
    q.y = p.nY;
    ClientCreateMissile(&q);
  }
  return 1;
}

i32 SkillCltDo42(Unit* unit, i32 skill, i32 level) {
  Unit* weapon = unit ? UnitGetWeaponForSkill(unit, 1) : nullptr;
  if (!weapon) return 0;
  // Marked only from frame 9 on, so earlier do calls in the same animation leave room for further
  // throws.
  if ((unit->nSeqFrame >> 8) >= 9) MarkDone(unit);
  if (!ITEMSIsThrowable(weapon) && StatsGetUnitStat(weapon, kStatThrowCount, 0)) return 0;
  const i32 missile = ITEMSGetMissileType(weapon);
  if (!ValidMissile(missile)) return 0;
  if (ITEMSIsA(weapon, kItemTypeArcThrown)) {
    i32 x, y;
    UnitGetTargetPoint(unit, &x, &y);
    return ClientCreateMissileArc(unit, missile, 0, 0, x, y, skill, level, 0) ? 1 : 0;
  }
  return ClientSkillMissileToTarget(unit, missile, skill, level) ? 1 : 0;
}

i32 SkillCltDo85(Unit* unit, i32, i32) {
  if (!unit) return 0;
  const i64 now = ClientGetGameFrame();
  // One frame number serves all units, so together they bleed at most every sixth frame: after
  // frame 100 the next is 106.
  if (now > gBleedFrame) {
    gBleedFrame = now + 5;
    MonsterClientSpawnBlood(unit, 1, 0);
  }
  return 1;
}

i32 SkillCltDo86(Unit* unit, i32 skill, i32 level) {
  const SkillsRecord* row = Row(skill);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  const i32 missile = ClientSkillGetChargeMissile(unit, skill);
  if (!row || !room || DungeonIsTownRoom(room) || !ValidMissile(missile)) return 0;
  const i32 r = Calc(unit, row->nAurarangecalc, skill, level), r1 = Calc(unit, row->nAurarangecalc, skill, 1);
  if (r < 1 || r1 < 1) return 0;
  // The count grows with the area, then a random divisor from 1 to 18 thins it. With r = 12 and r1
  // = 4 the ratio is 9, so a divisor of 1 gives 9, 3 gives 3, and 10 or more gives none, before
  // the cap.
  const i32 count =
      ClientSkillCapCount(skill, (r * r / (r1 * r1)) / (static_cast<i32>(SeedRoll(&unit->tSeed, 18)) + 1));
  i32 ux, uy;
  Square(unit, &ux, &uy);
  for (i32 i = 0; i < count; ++i) {
    const i32 dx = static_cast<i32>(SeedRoll(&unit->tSeed, 2 * r + 1)) - r;
    const i32 dy = static_cast<i32>(SeedRoll(&unit->tSeed, 2 * r + 1)) - r;
    // Points outside the circle are dropped and not rolled again, so fewer missiles than the count
    // may appear.
    if (dx * dx + dy * dy >= r * r) continue;
    ClientMissileParams p =
        ClientSkillMissileRecord(unit, missile, skill, level, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING);
    p.x = ux + dx + 2;
    p.y = uy + dy + 2;
    p.callback = ClientSkillSetMissileDirection;
    p.callbackArgument = SeedRoll(&unit->tSeed, 64);
    ClientCreateMissile(&p);
  }
  return 1;
}

// ---- drawing ----

void ClientSkillDrawTurnedImage(Unit* unit, BOOL side) {
  UnitPath* path = PathOf(unit);
  if (!path || !GfxGetRecord(unit)) return;
  const i32 d = PathGetDirection(path);
  // Turns the image by about a third or two thirds of the 64 directions, wrapping round: 50 + 21
  // becomes 7. The direction is put back after drawing, so the unit itself does not turn.
  PathSetDirection(path, (d + (side ? 21 : 42)) % 64);
  GfxDrawUnit(unit, 0xFF, UnitGetPixelX(unit), UnitGetPixelY(unit), 0, 0);
  PathSetDirection(path, d);
}

void ClientSkillDrawAfterimages(Unit* unit, Skill* skill, BOOL side) {
  (void)skill;
  Skill* used = Used(unit);
  if (!used || !GfxGetRecord(unit)) return;
  const i32 n = SkillsGetSkillVar3(used);
  i32 dx = 0, dy = 0;
  PathGetPixelVelocity(unit, &dx, &dy);
  // Exactly one value of side draws for a given motion: true when dy is zero or more, false when
  // it is negative. Calling once with each value therefore draws the trail once.
  if (side ? dy < 0 : dy >= 0) return;
  const i32 ax = std::abs(dx), ay = std::abs(dy);
  // Estimates the length without a square root as the larger part plus half the smaller: (30, 40)
  // gives 55. The images then lie 15 * 30 / 55 = 8 and 15 * 40 / 55 = 10 pixels apart. The minimum
  // of 1 covers a unit at rest.
  const i32 length = std::max(1, (2 * std::max(ax, ay) + std::min(ax, ay)) / 2);
  const i32 sx = 15 * dx / length, sy = 15 * dy / length;
  const i32 kept = unit->nAnimFrame, x = UnitGetPixelX(unit), y = UnitGetPixelY(unit);
  for (i32 i = 1; i <= n; ++i) {
    i32 frame = (unit->nAnimFrame >> 8) - 1;
    // Each image shows the frame before the last one drawn, wrapping from 0 to 7.
    if (frame < 0) frame += 8;
    unit->nAnimFrame = frame << 8;
    // With side set the farthest image is drawn first and the nearest last; otherwise the order is
    // reversed.
    const i32 k = side ? n - i + 1 : i;
    GfxDrawUnit(unit, 0xFF, x - k * sx, y - k * sy, 0, 0);
  }
  // The loop changed the unit's own animation frame, so it is restored for whatever reads it next.
  unit->nAnimFrame = kept;
}
