// The per-frame behaviour of client missiles, one slot per "pCltDoFunc":
// trails, homing, showers, wobbling paths, screen shakes and the scripted
// sequences of single cinematic missiles. Nearly every slot ends with the
// default step, so countdown, animation, movement, collision and range apply.
#include <cstdlib>

#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using Row = const MissilesRecord;

// Null both for a null unit and for one that has no path, so callers only need to test the result.
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
// False without a path, so slots that drop a piece per move leave none behind for a missile that
// has no path.
bool Moved(Unit* m) { return PathOf(m) && PathTestMovedFlag(PathOf(m)); }
i32 Roll(Unit* m, i32 n) { return MissileCltRoll(m, n); }
// Mostly guards table columns used as a period: a column of 0 becomes 1 instead of a modulo by
// zero.
i32 AtLeast(i32 v, i32 least) { return v < least ? least : v; }
i32 Elapsed(Unit* m) { return MissileCltElapsed(m); }
i32 Cur(Unit* m) { return MissileGetCurrentFrame(m); }
void Default(Unit* m) { MissileCltDo1(m); }
void Remove(Unit* m) { MissileClientRemove(m); }
// A negative result means the column names no missile. Slots differ on row 0: those testing >= 0
// accept it, those testing > 0 treat it as none.
i32 Sub1(Row* r) { return MissileCltSub(r->wCltSubMissile1); }
i32 Sub2(Row* r) { return MissileCltSub(r->wCltSubMissile2); }
i32 Sub3(Row* r) { return MissileCltSub(r->wCltSubMissile3); }
void Square(Unit* u, i32* x, i32* y) { ClientUnitGetSquare(u, x, y); }
// Every period-th elapsed frame (a period below 1 reads as 1).
bool Every(Unit* m, i32 period) { return Elapsed(m) % AtLeast(period, 1) == 0; }

// A skill column's formula with the owner, the missile's skill and level.
enum class Calc { One, Two, Four, AuraRange };
// Gives 0 when the skill has no record or the owner is gone. Callers rely on that: Do13 removes
// the missile on a 0, while Do9 and Do48 raise the result to a usable minimum.
i32 SkillFormula(Unit* m, Calc which) {
  const i32 skill = MissileGetSkill(m);
  const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
  Unit* owner = MissileCltOwner(m);
  if (!s || !owner) return 0;
  const i32 calc = which == Calc::One ? s->nCalc1 : which == Calc::Two ? s->nCalc2 : which == Calc::Four ? s->nCalc4
                                                                                                         : s->nAurarangecalc;
  return SkillsEvalCalc(owner, calc, skill, MissileGetLevel(m));
}

// A shake P seconds long: a third up, a third down, the rest held.
void ShakeFor(i32 amplitude, i32 seconds) {
  // Integer thirds, with the remainder going to the held part: 8 seconds gives 2000 up, 4000 held,
  // 2000 down, and 2 seconds gives 0, 2000, 0.
  const i32 third = seconds / 3;
  ViewStartShake(static_cast<u32>(amplitude), static_cast<u32>(third * 1000),
                 static_cast<u32>((seconds - 2 * third) * 1000), static_cast<u32>(third * 1000));
}

// Starts at the missile's own square. What tx and ty mean depends on the flags: a square with
// CLT_MISSILE_TARGET_POINT, an offset with CLT_MISSILE_TARGET_OFFSET.
Unit* SpawnFrom(Unit* m, i32 missile, u32 flags, i32 tx = 0, i32 ty = 0) {
  i32 x, y;
  Square(m, &x, &y);
  return MissileCltSpawn(m, missile, flags, x, y, tx, ty);
}
// Setting the coordinates does not compute the way, so the path is found again straight after.
// Does nothing for a missile without a path.
void ReAim(Unit* m, i32 x, i32 y) {
  if (UnitPath* path = PathOf(m)) {
    PathSetTargetCoords(path, x, y);
    PathFindPath(path, m, 0);
  }
}
// The path re-aimed at the missile's square plus (x, y), the pair stored.
void Turn(Unit* m, i32 x, i32 y) {
  // The stored pair is the offset last aimed for, not a position. Do20 and Do27 read it back on
  // their next turn and rotate it, which is how the course bends step by step.
  i32 mx, my;
  Square(m, &mx, &my);
  ReAim(m, mx + x, my + y);
  MissileSetScratchA(m, x);
  MissileSetScratchB(m, y);
}
// A slot that needs its first sub-missile ends the missile without it.
bool Lacks(Unit* m, i32 row) {
  // On true the missile has already been removed, so the caller must return at once and leave out
  // the default step. Row 0 counts as present.
  if (row >= 0) return false;
  Remove(m);
  return true;
}

// The speed is given as a positive number and negated here, so a piece made at height 150 with
// speed 10 comes down. A null piece, or one whose particle can't be made, is left as it was.
void Fall(Unit* made, i32 height, i32 speed) {
  if (!made || !ParticleCreate(made)) return;
  ParticleSetPosition(made, 0, 0, height);
  ParticleSetVelocity(made, 0, 0, -speed, 1);
}
void Height(Unit* made, i32 h) {
  if (made && ParticleCreate(made)) ParticleSetPosition(made, 0, 0, h);
}

// The first row whose threshold the current frame exceeds, else the last.
struct FrameRow {
  // The threshold is exclusive, and the last row is the fallback, so its threshold is never read.
  i32 threshold, a, b;
};
// The first match wins, so the order of the rows decides. With kTable32 a count of 120 fails 300
// and 250 and takes {100, 8, 4}; a count of exactly 30 fails the 30 row and falls to the last.
template <size_t N>
const FrameRow& FramePick(const FrameRow (&rows)[N], i32 cur) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (cur > rows[i].threshold) return rows[i];
  return rows[N - 1];
}
// period, value
constexpr FrameRow kTable32[] = {{300, 25, 1}, {250, 10, 3}, {100, 8, 4}, {75, 6, 4}, {30, 4, 3}, {0, 100, 0}};
// period, count
constexpr FrameRow kTable33[] = {{350, 10, 1}, {300, 5, 1}, {200, 4, 1}, {175, 3, 1}, {0, 100, 0}};
// first period, second period
constexpr FrameRow kTable36[] = {{350, 3, 5}, {300, 2, 3}, {200, 3, 2}, {175, 5, 1}, {0, 100, 5}};
// period, on
constexpr FrameRow kTable64[] = {{420, 64, 0}, {435, 20, 1}, {470, 8, 1}, {270, 5, 1}, {0, 64, 0}};
// Slot 31's pieces at cur 325, 300, ..., 175: offset and facing.
struct Piece {
  i32 dx, dy, facing;
};
// Indexed by (325 - cur) / 25, so count 300 uses entry 1 and count 175 entry 6. The size must
// match the window tested in Do31.
constexpr Piece kPieces31[7] = {{3, -2, 4}, {1, -3, 58}, {3, 1, 13}, {-2, -3, 49}, {1, 3, 22}, {-3, 0, 40}, {-2, 2, 31}};

// ---- slots ----

void Do2(Unit* m) {
  // A finished animation does not end the missile here: it is flagged dead and stopped, and goes
  // on lying there for as long as it is in view.
  if (UnitIsAnimFinished(m)) {
    m->dwFlags |= UNIT_FLAG_DEAD;
    if (UnitPath* path = PathOf(m)) PathSetVelocity(path, 0);
  }
  i32 ox = 0, oy = 0;
  ViewGetOrigin(&ox, &oy);
  const i32 px = UnitGetPixelX(m) - ox, py = UnitGetPixelY(m) - oy;
  // On screen, with 64 pixels of slack at the bottom, the countdown is put back to 128 each frame
  // so it can't run out while the player sees the missile. Once out of view the missile goes to
  // the hit dispatch without a target.
  if (px >= 0 && px <= ViewGetWidth() && py >= 0 && py <= ViewGetHeight() + 64) {
    MissileSetCurrentFrame(m, 128);
    Default(m);
  } else {
    MissileCltHitDispatch(m, nullptr, 0);
  }
}

void Do3(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Moved(m) && Sub1(r) >= 0)
    ClientMissileDropAtUnit(m, Sub1(r), 0,
                            MissilesEvalCalc(m, MissileCltOwner(m), r->nCltCalc1, m->dwClassId, MissileGetLevel(m)));
  Default(m);
}

void Do4(Unit* m) {
  Row* r = MissileCltRowOf(m);
  ClientMissileRandomBurst(m, r->nCltParam1, r->nCltParam2, r->nCltParam3, Sub1(r));
  Default(m);
}

// nAnimFrame keeps the whole frame above an 8-bit fraction, hence the shifts. The slot holds the
// animation inside the sub-loop while the countdown is high, then plays it back as the countdown
// reaches nSubStart.
void Do5(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 f = m->nAnimFrame >> 8;
  // One frame before the loop the animation jumps to a random place in it. With nSubStart 6 and
  // nSubStop 12, frame 5 becomes 5 to 10, so missiles made together don't animate in step.
  if (f == r->nSubStart - 1) {
    m->nAnimFrame = (f + Roll(m, r->nSubStop - r->nSubStart)) << 8;
  } else if (Cur(m) == r->nSubStart) {
    m->nAnimFrame = AtLeast(r->nSubStart - 3, 0) << 8;
  } else if (Cur(m) < r->nSubStart) {
    // Going back two frames before the default step advances the animation makes it run backwards
    // overall at ordinary rates. AtLeast stops it at frame 0.
    m->nAnimFrame = AtLeast(f - 2, 0) << 8;
  }
  Default(m);
}

// Leaves a trail piece on each frame the missile moved. A missing first sub-missile row removes
// the missile, but only on such a frame, because a still missile has returned before that test.
void Do6(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (!Moved(m)) {
    Default(m);
    return;
  }
  Row* piece = MissileCltRow(Sub1(r));
  if (!piece) {
    Remove(m);
    return;
  }
  // The third sub-missile counts only if the second is there. Two give even odds; with three, a
  // roll of 0 takes the second, 1 the third and 2 the first.
  i32 row = Sub1(r);
  if (Sub2(r) >= 0) {
    if (Sub3(r) < 0) {
      row = Roll(m, 2) == 0 ? Sub2(r) : Sub1(r);
    } else {
      const i32 pick = Roll(m, 3);
      row = pick == 0 ? Sub2(r) : pick == 1 ? Sub3(r) : Sub1(r);
    }
  }
  // The range is always the first sub-missile's.
  u32 flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT;
  ClientMissileParams p;
  MissileCltParams(&p, m, row, flags);
  // Start and target are the same square, so the piece is not sent anywhere.
  p.targetX = p.x;
  p.targetY = p.y;
  if (piece->nRange != 0) {
    p.flags |= CLT_MISSILE_RANGE;
    p.range = piece->nRange;
  }
  // A piece keeps its light only if nCltParam1 is set and a roll over it gives 0: a value of 4
  // lights about one piece in four, a value of 0 lights none.
  if (!(r->nCltParam1 != 0 && Roll(m, r->nCltParam1) == 0)) p.flags |= CLT_MISSILE_NO_LIGHT;
  // Creation works in whole squares. Copying the precise position afterwards puts the piece where
  // the missile really is and not at the square it was made on.
  if (Unit* made = ClientCreateMissile(&p))
    if (UnitPath* path = PathOf(made)) PathSetPosition(path, UnitGetPreciseX(m), UnitGetPreciseY(m), UnitGetRoom(m));
  Default(m);
}

// Homing slot, which also removes the missile as soon as it is in a town room. Bit 0 of scratch A
// switches the homing on; without it the missile flies straight under the default step.
void Do7(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (DungeonIsTownRoom(UnitGetRoom(m))) {
    Remove(m);
    return;
  }
  UnitPath* path = PathOf(m);
  if (path && (MissileGetScratchA(m) & 0x1)) {
    Unit* target = PathGetTargetUnit(path);
    Unit* owner = MissileCltOwner(m);
    // Without an owner there is nobody to judge hostility for, so any living target is followed.
    const bool usable = target && !ClientUnitIsDead(target) && (!owner || ClientUnitCanTarget(owner, target));
    const i32 period = r->nCltParam1 < 1 ? 5 : r->nCltParam1;
    if (usable && Every(m, period)) {
      const i32 d = UnitGetDistance(m, target);
      // Between 4 and 24 squares the path is found again towards the target unit it already holds.
      // Nearer or farther the missile keeps its present course.
      if (d >= 4 && d <= 24) PathFindPath(path, m, 0);
    }
  }
  Default(m);
}

// Trail pieces wait for nInitSteps frames, which leaves a gap behind the launch point. The setup
// callback gets the missile's unit id, not a pointer to it.
void Do8(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  if (Elapsed(m) >= r->nInitSteps && Moved(m)) {
    ClientMissileParams p;
    MissileCltParams(&p, m, Sub1(r), CLT_MISSILE_AT_POINT);
    p.callback = MissileCltTrailPieceSetup;
    p.callbackArgument = m->dwUnitId;
    ClientCreateMissile(&p);
  }
  Default(m);
}

// Grows the missile's light to a size taken from the skill and flies one or two pieces in, timed
// to arrive with a sound. Without a sub-missile or skill record it is an ordinary missile.
void Do9(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) < 0 || !DataTablesGetSkillsRecord(MissileGetSkill(m))) {
    Default(m);
    return;
  }
  const i32 a = AtLeast(r->nCltParam1, 1), b = AtLeast(r->nCltParam2, 1), c = AtLeast(r->nCltParam3, 1);
  i32 n = SkillFormula(m, Calc::One);
  n = n < 1 ? 1 : n > 60 ? 60 : n;
  // Spreads the growth over about 60 frames. For n = 12 the period is 5, so the radius gains 1 at
  // elapsed 4, 9, 14 and so on until it is 12. The clamp to 60 keeps the period from becoming 0.
  const i32 period = 60 / n;
  if ((Elapsed(m) + 1) % AtLeast(period, 1) == 0)
    if (LightRecord* light = MissileCltGetLight(m); light && LightGetRadius(light) < n)
      LightSetRadius(light, LightGetRadius(light) + 1);
  if (Elapsed(m) == 0) {
    for (const i32 row : {Sub1(r), Sub2(r) > 0 ? Sub2(r) : -1}) {
      if (row < 0) continue;
      Unit* made = SpawnFrom(m, row, CLT_MISSILE_AT_POINT);
      if (made && ParticleCreate(made)) {
        // Start and velocity are chosen to cancel after a steps. With a = 20, b = 3, c = 2 the
        // piece starts at -40 and height 60 and moves by 2 and -3, reaching 0 and 0 after 20
        // steps.
        ParticleSetPosition(made, -c * a, 0, a * b);
        ParticleSetVelocity(made, c, 0, -b, 1);
      }
    }
  }
  // Two frames before the pieces arrive, the sound still playing on the missile is released and
  // the progress sound takes over.
  if (Elapsed(m) == a - 2) {
    if (const u32 h = UnitSndFirstPlaying(m)) SoundReleaseUnit(h, m, 1);
    if (MissileCltSub(r->wProgSound) > 0) SoundPlayAtUnit(r->wProgSound, m, 0, 0, 0);
  }
  Default(m);
}

// Level widens the area and shortens the period. With nCltParam1 6, nCltParam2 12 and nCltParam3
// 4, level 20 gives d = 5, so radius 11 and period 7; level 1 gives d = 0, so radius 8 and period
// 12.
void Do10(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  const i32 row = Sub2(r) > Sub1(r) ? SeedRollBetween(m, Sub1(r), Sub2(r)) : Sub1(r);
  const i32 d = MissileGetLevel(m) / AtLeast(r->nCltParam3, 1);
  if (Unit* made = ClientMissileSpawnPeriodic(m, r->nCltParam1 + AtLeast(d, 2), AtLeast(r->nCltParam2 - d, 3), row))
    ClientMissileFallFromParams(made);
  Default(m);
}

void Do11(Unit* m) {
  // Once the animation has finished the default step is skipped, so from then on this slot neither
  // moves the missile nor runs its countdown. It stays as a dead, unlit unit.
  if (UnitIsAnimFinished(m)) {
    m->dwFlags |= UNIT_FLAG_DEAD;
    MissileCltRemoveLight(m);
    return;
  }
  Default(m);
}

void Do12(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (r->nCltParam1 < 1 || r->nCltParam2 < 1) {
    Remove(m);
    return;
  }
  // The shake starts on the first frame only, so the missile's later life does not restart it.
  if (Elapsed(m) == 0) ShakeFor(r->nCltParam1, r->nCltParam2);
  Default(m);
}

void Do13(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 row = Sub2(r) > Sub1(r) ? SeedRollBetween(m, Sub1(r), Sub2(r)) : Sub1(r);
  const i32 radius = SkillFormula(m, Calc::One), period = SkillFormula(m, Calc::Two);
  // SkillFormula gives 0 for a lost owner or unknown skill, so this test ends the missile in those
  // cases too, not just for a bad column.
  if (period == 0 || radius < 1 || row < 0) {
    Remove(m);
    return;
  }
  if (Unit* made = ClientMissileSpawnPeriodic(m, radius, period, row)) ClientMissileFallFromParams(made);
  Default(m);
}

// The missile's path target, else its owner's; null for none.
Unit* SeekTarget(Unit* m, Unit* owner) {
  Unit* t = PathOf(m) ? PathGetTargetUnit(PathOf(m)) : nullptr;
  if (!t && owner && PathOf(owner)) t = PathGetTargetUnit(PathOf(owner));
  return t;
}
i32 Sign(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
// Aims a fixed step along each axis and not at the target itself. From (10, 10) with step 3, a
// target at (30, 8) gives (13, 7); a target at (11, 10) gives (13, 10), so a near one is overshot.
void StepToward(Unit* m, Unit* target, i32 step) {
  i32 x, y, tx, ty;
  Square(m, &x, &y);
  Square(target, &tx, &ty);
  ReAim(m, x + Sign(tx - x) * step, y + Sign(ty - y) * step);
}

// Re-aims only every nCltParam3 frames (5 if unset) and only within nCltParam4 of the target, so
// between corrections the missile flies straight on.
void Do14(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Remove(m);
    return;
  }
  Unit* target = SeekTarget(m, owner);
  if (target && Every(m, r->nCltParam3 < 1 ? 5 : r->nCltParam3) && UnitGetDistance(m, target) <= r->nCltParam4)
    StepToward(m, target, AtLeast(r->nCltParam5, 1));
  Default(m);
}

// Scratch A is both switch and timer. Above 0 the missile homes and drops pieces; from 0 down it
// loses 1 each frame until -nCltParam2, where the missile is removed. With nCltParam2 = 10, a
// start at 0 lasts ten frames.
void Do15(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Remove(m);
    return;
  }
  const i32 d = MissileGetScratchA(m);
  if (d <= -r->nCltParam2) {
    Remove(m);
    return;
  }
  if (d < 1) MissileSetScratchA(m, d - 1);
  if (!PathOf(m) || PathGetVelocity(PathOf(m)) == 0) {
    Default(m);
    return;
  }
  Unit* target = SeekTarget(m, owner);
  if (target && Cur(m) % (r->nCltParam3 < 1 ? 5 : r->nCltParam3) == 0 && d > 0 &&
      UnitGetDistance(m, target) < r->nCltParam4)
    StepToward(m, target, AtLeast(r->nCltParam5, 1));
  const i32 period = r->nCltParam1 < 2 ? 1 : r->nCltParam1;
  // The piece gets scratch A = 0. If it runs this same slot it starts its final count at once and
  // neither homes nor spawns, which stops the pieces from multiplying.
  if (Sub1(r) > 0 && Cur(m) % period == 0 && d > 0)
    if (Unit* made = SpawnFrom(m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY)) MissileSetScratchA(made, 0);
  Default(m);
}

void Do16(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) < 0 || !MissileCltOwner(m)) {
    Remove(m);
    return;
  }
  if (Moved(m)) {
    // CLT_MISSILE_NO_LIGHT is set on three rolls out of four, so about a quarter of the trail
    // pieces carry a light.
    const u32 flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | (Roll(m, 4) != 0 ? static_cast<u32>(CLT_MISSILE_NO_LIGHT) : 0u);
    i32 x, y;
    Square(m, &x, &y);
    MissileCltSpawn(m, Sub1(r), flags, x, y, x, y);
  }
  Default(m);
}

// A sub-missile stored on the missile replaces the one in its row; a stored 0 means none was set,
// so the row's first is used.
void Do17(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 stored = MissileGetSubMissile(m);
  const i32 row = stored == 0 ? Sub1(r) : stored;
  const i32 radius = MissileGetRadius(m);
  if (row < 0 || radius < 1) {
    Remove(m);
    return;
  }
  const i32 e = Elapsed(m);
  // A ring every third frame until nCltParam1. A radius above 4 is halved and paired with a 2:
  // radius 9 passes 4 and 2, radius 4 passes 4 and 1.
  if (e < r->nCltParam1 && e % 3 == 0)
    ClientMissileCircleSpawn(m, radius, row, MissileGetSkill(m), MissileGetLevel(m), radius > 4 ? radius / 2 : radius,
                             radius > 4 ? 2 : 1);
  Default(m);
}

// A trail whose pieces copy facing, precise position and height, so those left by a missile in the
// air hang where it passed instead of lying on the ground below.
void Do18(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) >= 0 && Elapsed(m) >= r->nInitSteps && Moved(m)) {
    if (Unit* made = SpawnFrom(m, Sub1(r), CLT_MISSILE_AT_POINT)) {
      MissileCltFace(made, UnitGetDirection(m));
      if (UnitPath* path = PathOf(made)) PathSetPosition(path, UnitGetPreciseX(m), UnitGetPreciseY(m), UnitGetRoom(m));
      Height(made, ParticleGetZ(m));
    }
  }
  Default(m);
}

// Scratch A is an index into 64 directions. Each shot goes out along the current one and the index
// then moves on by nCltParam2, so the shots fan round the missile.
void Do19(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  if (Every(m, r->nCltParam1)) {
    const i32 i = std::abs(MissileGetScratchA(m)) % 64;
    const MissileCltOffset o = MissileCltCircle64(i);
    SpawnFrom(m, Sub1(r), CLT_MISSILE_TARGET_OFFSET, o.x, o.y);
    // The second modulo brings a negative sum back into range: index 3 with a step of -5 gives -2,
    // stored as 62.
    MissileSetScratchA(m, ((r->nCltParam2 + i) % 64 + 64) % 64);
  }
  Default(m);
}

void Do20(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Elapsed(m) < r->nCltParam1 && Every(m, r->nCltParam2)) {
    const i32 a = MissileGetScratchA(m), b = MissileGetScratchB(m);
    // Turns the stored offset by an eighth of a circle and shortens it: (8, 0) becomes (4, 4),
    // then (0, 4), then (-2, 2). The course curls inwards, and rounding brings the offset to (0,
    // 0) in the end.
    const i32 x = (a - b) / 2, y = (a + b) / 2;
    Turn(m, x, y);
  }
  Default(m);
}

// Scratch A counts down to the next spawn. At 0 a piece leaves from the owner, not the missile,
// and MissileCltCountdownA picks the next wait from the elapsed time.
void Do21(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  i32 count = MissileGetScratchA(m);
  if (Unit* owner = MissileCltOwner(m); owner && count == 0) {
    const i32 s = r->nCltParam1;
    ClientMissileParams p;
    MissileCltParams(&p, owner, Sub1(r), CLT_MISSILE_TARGET_OFFSET);
    p.owner = owner;
    // The record was built from the owner, so skill and level are set again from the missile.
    p.skill = MissileGetSkill(m);
    p.level = MissileGetLevel(m);
    p.targetX = Roll(m, 2 * s + 1) - s;
    p.targetY = Roll(m, 2 * s + 1) - s;
    // An offset of (0, 0) would give the piece no direction, so x becomes 1 to s instead.
    if (p.targetX == 0 && p.targetY == 0) p.targetX = Roll(m, s) + 1;
    if (Unit* made = ClientCreateMissile(&p)) {
      // The piece is told its own offset, as slots that bend their course read it from scratch A
      // and B.
      MissileSetScratchA(made, p.targetX);
      MissileSetScratchB(made, p.targetY);
    }
    count = MissileCltCountdownA(Elapsed(m));
  }
  MissileSetScratchA(m, count - 1);
  Default(m);
}

// Drops a trail piece at the missile's height and, every nCltParam1 frames, swerves left or right
// on a coin toss. Unlike Do27 it has no chance of going straight on.
void Do22(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (!MissileCltOwner(m)) {
    Default(m);
    return;
  }
  if (Sub1(r) >= 0 && Moved(m)) {
    ClientMissileParams p;
    MissileCltParams(&p, m, Sub1(r), 0);
    p.callback = MissileCltTrailPieceSetup;
    p.callbackArgument = m->dwUnitId;
    if (Unit* made = ClientCreateMissile(&p)) Height(made, ParticleGetZ(m));
  }
  if (Every(m, r->nCltParam1)) {
    const i32 a = MissileGetScratchA(m), b = MissileGetScratchB(m);
    i32 x, y;
    if (Roll(m, 0x7FFFFFFF) & 1) {
      // An eighth of a turn that nearly keeps the length: (8, 0) becomes (6, 6), or (6, -6) in the
      // other branch.
      x = ((a - b) * 3) / 4;
      y = ((b + a) * 3) / 4;
    } else {
      x = ((b + a) * 3) / 4;
      y = ((b - a) * 3) / 4;
    }
    // Rounding can bring a tiny offset to nothing, as (1, 0) does. The missile then keeps its old
    // aim, since aiming at its own square would halt it.
    if (x != 0 || y != 0) {
      i32 mx, my;
      Square(m, &mx, &my);
      ReAim(m, mx + x, my + y);
    }
    MissileSetScratchA(m, x);
    MissileSetScratchB(m, y);
  }
  Default(m);
}

void Do23(Unit* m) {
  // Refilling the countdown at 100 means it doesn't run out by itself; the missile stays until
  // something else ends it.
  if (Cur(m) < 100) MissileSetCurrentFrame(m, 500);
  Default(m);
}

// Pieces fall round the missile through the middle of its life, and for a stretch of 124 counts
// above nCltParam1 the objects of classes 17 to 21 in its own room are struck as well. Rooms next
// to it are not searched.
void Do24(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 p1 = r->nCltParam1, cur = Cur(m);
  if (p1 < cur && cur < r->nRange - p1 && Sub1(r) > 0)
    if (Unit* made = ClientMissileSpawnPeriodic(m, r->nCltParam3, r->nCltParam2, Sub1(r))) ClientMissileFall(made);
  GameRoom* room = UnitGetRoom(m);
  if (room && p1 < cur && cur < p1 + 125) {
    for (Unit* o = room->ptUnitFirst; o; o = o->ptRoomNext) {
      if (o->eType != UNIT_OBJECT || o->dwClassId < 17 || o->dwClassId > 21) continue;
      i32 ox, oy;
      Square(o, &ox, &oy);
      if (Sub1(r) > 0)
        if (Unit* made = ClientCreateMissileAtPoint(MissileCltOwner(m), Sub1(r), ox, oy, MissileGetSkill(m),
                                                    MissileGetLevel(m)))
          ClientMissileFall(made);
      if (Sub2(r) > 0 && cur % 8 == 0) {
        // Scratch A remembers the unit id of one object. Every eighth count a missile runs from
        // the object at hand to the remembered one, and one time in four the object at hand takes
        // its place.
        Unit* other = FindClientUnit(static_cast<u32>(MissileGetScratchA(m)), UNIT_OBJECT);
        if (other) {
          i32 tx, ty;
          Square(other, &tx, &ty);
          MissileCltSpawn(m, Sub2(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_FIT_DISTANCE, ox, oy, tx, ty);
          if (SeedRoll(&other->tSeed, 4) == 0) MissileSetScratchA(m, static_cast<i32>(o->dwUnitId));
        }
        // With nothing remembered yet, or the remembered object gone, the object at hand becomes
        // the next end point.
        if (MissileGetScratchA(m) == 0 || !other) MissileSetScratchA(m, static_cast<i32>(o->dwUnitId));
      }
    }
  }
  Default(m);
}

void Do25(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Every(m, r->nCltParam3)) {
    const i32 p1 = r->nCltParam1, p2 = r->nCltParam2;
    i32 x, y;
    Square(m, &x, &y);
    // The start is scattered within nCltParam2 of the missile, and the target within nCltParam1 of
    // that start, not of the missile.
    const i32 sx = x + Roll(m, 2 * p2 + 1) - p2, sy = y + Roll(m, 2 * p2 + 1) - p2;
    const i32 tx = sx + Roll(m, 2 * p1 + 1) - p1, ty = sy + Roll(m, 2 * p1 + 1) - p1;
    MissileCltSpawn(m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, sx, sy, tx, ty);
  }
  Default(m);
}

// Two independent timers, scratch A for the first sub-missile and scratch B for the second. Both
// fire on the first frame if they begin at 0. A timer reloaded with 5 then fires again five frames
// later.
void Do26(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Default(m);
    return;
  }
  const i32 s = r->nCltParam3;
  if (Sub1(r) > 0) {
    const i32 a = MissileGetScratchA(m) - 1;
    if (a < 1) {
      ClientMissileOffsetSpawn(m, owner, Sub1(r), s);
      MissileSetScratchA(m, r->nCltParam1);
    } else {
      MissileSetScratchA(m, a);
    }
  }
  if (Sub2(r) > 0) {
    const i32 b = MissileGetScratchB(m) - 1;
    if (b < 1) {
      ClientMissileParams p;
      MissileCltParams(&p, m, Sub2(r), CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_ARC);
      // The piece's level is a roll from 1 to 5 and has nothing to do with the missile's own
      // level.
      p.level = Roll(m, 5) + 1;
      p.targetX = Roll(m, 2 * s + 1) - s;
      p.targetY = Roll(m, 2 * s + 1) - s;
      if (p.targetX == 0 && p.targetY == 0) p.targetX = Roll(m, s - 1) + 1;
      if (Unit* made = ClientCreateMissile(&p)) MissileSetScratchA(made, Roll(m, 5));
      MissileSetScratchB(m, r->nCltParam2);
    } else {
      MissileSetScratchB(m, b);
    }
  }
  Default(m);
}

void Do27(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (MissileCltOwner(m)) {
    if (Sub1(r) > 0 && Moved(m)) SpawnFrom(m, Sub1(r), 0);
    if (Every(m, r->nCltParam1)) {
      // Of four equal picks one turns left, one turns right and two keep the course, so the
      // missile wanders less than in Do22.
      const i32 pick = Roll(m, 0x7FFFFFFF) & 3;
      const i32 a = MissileGetScratchA(m), b = MissileGetScratchB(m);
      i32 x = a, y = b;
      if (pick == 0) {
        x = (a - b) * 3 / 4;
        y = (b + a) * 3 / 4;
      } else if (pick == 2) {
        x = (b + a) * 3 / 4;
        y = (b - a) * 3 / 4;
      }
      Turn(m, x, y);
    }
  }
  Default(m);
}

void Do28(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  if (Unit* owner = MissileCltOwner(m); owner && Elapsed(m) == r->nCltParam1) {
    i32 x, y;
    Square(owner, &x, &y);
    // The cross is laid round the owner's present square, not the missile's, and only on the one
    // frame nCltParam1 names.
    for (const MissileCltOffset& o : kMissileOwnerCross)
      MissileCltSpawn(m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING, x + o.x, y + o.y);
  }
  Default(m);
}

// A timed sequence: quake steps from frame 11 on, offset pieces every nCltParam1 frames
// throughout, one shake at frame 90 and falling rocks from 116 to 314. Each part drops out if its
// column is unset.
void Do29(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Default(m);
    return;
  }
  const i32 e = Elapsed(m);
  if (Sub1(r) >= 1 && e >= 11) ClientMissileQuakeStep(owner, m, Sub1(r), e, MissileCltQuakeIntensity(e, r));
  if (Sub2(r) > 0 && Every(m, r->nCltParam1)) ClientMissileOffsetSpawn(m, owner, Sub2(r), 20);
  if (r->nCltParam2 >= 1 && e == 90) ShakeFor(8, r->nCltParam2);
  if (Sub3(r) > 0 && e >= 116 && e < 315) ClientMissileRockDropStep(owner, m, Sub3(r), e);
  Default(m);
}

void Do30(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  // Scratch B is a latch: set at nCltParam1 and not cleared here, so the spawning goes on for the
  // rest of the missile's life. A missile made with it already set starts at once.
  if (Elapsed(m) == r->nCltParam1) MissileSetScratchB(m, 1);
  if (MissileGetScratchB(m) && Every(m, r->nCltParam2)) {
    const i32 s = r->nCltParam3;
    i32 x, y;
    Square(m, &x, &y);
    MissileCltSpawn(m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x, y, x + Roll(m, 2 * s + 1) - s,
          y + Roll(m, 2 * s + 1) - s);
  }
  Default(m);
}

// Timed by the current frame, which counts down, so events happen from the highest number to the
// lowest: the seven pieces from 325 to 175, the lesser showers below 165 and 150, and the shake at
// 150.
void Do31(Unit* m) {
  const i32 cur = Cur(m);
  i32 x, y;
  Square(m, &x, &y);
  if (cur == 150) ViewStartShake(25, 0, 4000, 0);
  if (cur <= 325 && cur >= 175 && (325 - cur) % 25 == 0 && MissileCltOwner(m)) {
    const Piece& piece = kPieces31[(325 - cur) / 25];
    if (Unit* made = MissileCltSpawn(m, 340, CLT_MISSILE_AT_POINT, x + piece.dx, y + piece.dy)) {
      MissileCltFace(made, piece.facing);
      // Each piece gets the count this missile has left, so the one made at 325 and the one made
      // at 175 both run out together with it.
      MissileSetTotalFrames(made, cur);
      MissileSetCurrentFrame(made, cur);
    }
  }
  if (cur < 165 && cur % 2 == 0)
    if (Unit* made = MissileCltSpawn(m, 339, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x, y, x - 13, y + 3)) {
      Fall(made, 70, 1);
      MissileCltFace(made, 21, true);
    }
  if (cur < 150)
    if (Unit* made = MissileCltSpawn(m, 150, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, x - 13, y + 3,
                           x - 13 + Roll(m, 5) + 1, y + 3 + Roll(m, 10) - 5))
      MissileSetAnimRate(made, 64);
  Default(m);
}

void Do32(Unit* m) {
  const FrameRow& row = FramePick(kTable32, Cur(m));
  if (Cur(m) % AtLeast(row.a, 1) == 0 && MissileCltOwner(m))
    if (Unit* made = SpawnFrom(m, 348, CLT_MISSILE_AT_POINT)) {
      // The piece carries the value for this stage and the count it was made at. At count 120 the
      // period is 8, so a piece is made with 4 and 120.
      MissileSetScratchA(made, row.b);
      MissileSetScratchB(made, Cur(m));
    }
  Default(m);
}

// Makes pieces and leads them: each keeps this missile's unit id in scratch A, and a follower such
// as one running Do34 looks up the leader by it and reads the leader's scratch A as an order.
void Do33(Unit* m) {
  const i32 cur = Cur(m);
  const FrameRow& row = FramePick(kTable33, cur);
  if (cur % AtLeast(row.a, 1) == 0) {
    i32 x, y;
    Square(m, &x, &y);
    for (i32 i = 0; i < row.b; ++i) {
      auto off = [m]() {
        const i32 v = Roll(m, 10) - 5;
        // Rolls of -1, 0 and 1 become 5, so after doubling a piece starts at least 4 and at most
        // 10 squares away on each axis and not on top of the leader.
        return std::abs(v) < 2 ? 5 : v;
      };
      const i32 a = off(), b = off();
      if (Unit* made = MissileCltSpawn(m, 351, CLT_MISSILE_AT_POINT, x + 2 * a, y + 2 * b))
        MissileSetScratchA(made, static_cast<i32>(m->dwUnitId));
    }
  }
  // The order changes to 2 below count 75 and to 3 below 25.
  if (cur < 25) MissileSetScratchA(m, 3);
  else if (cur < 75) MissileSetScratchA(m, 2);
  if (cur < 2)
    if (Unit* object = FindClientUnit(static_cast<u32>(MissileGetScratchB(m)), UNIT_OBJECT)) {
      if (GfxGetRecord(object) && GfxGetOverlayRecord(182)) GfxUnitAddOverlay(object, 182, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
    }
  Default(m);
}

// Aims the follower at (x, y) with the velocity and computes the way.
void AimAt(Unit* m, UnitPath* path, i32 x, i32 y, i32 velocity) {
  PathSetVelocity(path, velocity);
  PathSetTargetCoords(path, x, y);
  PathFindPath(path, m, 0);
}

// A follower with its own phase in scratch B and the leader's id in scratch A. Phase 0 waits to
// come near, 1 circles, and from 2 on the phase is taken from the leader. Once the leader is gone
// it is an ordinary missile.
void Do34(Unit* m) {
  UnitPath* path = PathOf(m);
  Unit* leader = FindLocalClientUnit(static_cast<u32>(MissileGetScratchA(m)), UNIT_MISSILE);
  if (!path || !leader) {
    Default(m);
    return;
  }
  const i32 l = MissileGetScratchA(leader), phase = MissileGetScratchB(m);
  i32 x, y, lx, ly;
  Square(m, &x, &y);
  Square(leader, &lx, &ly);
  if (phase != l && l >= 2) {
    // Storing the order first makes the changes below run once per order; phase 3 then goes on in
    // its own branch.
    MissileSetScratchB(m, l);
    if (l == 2) {
      PathSetVelocity(path, 0);
      ParticleRestart(m);
      ParticleSetVelocity(m, 0, 0, 6, 1);
      // Limits from 170 to 209 keep the followers from all stopping at one height. The last
      // argument of ParticleSetLimitAbove goes with the direction: 1 for the rising orders, 0 for
      // the sinking one.
      ParticleSetLimit(m, 0, 0, Roll(m, 40) + 170, 1);
      ParticleSetLimitAbove(m, 1);
      AimAt(m, path, lx, ly, 768);
    } else if (l == 3) {
      ParticleSetVelocity(m, 0, 0, -6, 1);
      ParticleSetLimit(m, 0, 0, Roll(m, 40), 1);
      ParticleSetLimitAbove(m, 0);
      PathFindPath(path, m, 0);
    } else if (l == 4) {
      ParticleSetVelocity(m, 0, 0, 20, 1);
      ParticleSetLimit(m, 0, 0, 400, 1);
      ParticleSetLimitAbove(m, 1);
      PathFindPath(path, m, 0);
    }
  } else if (phase == 0) {
    // The distance asked for is rolled anew each frame, so followers join the circle at different
    // moments. A 0 from the second roll can't be met and just puts it off a frame.
    const i32 t = Roll(m, 5) >= 2 ? Roll(m, 5) : 1;
    if (UnitGetDistance(m, leader) < t) {
      MissileSetScratchB(m, 1);
      ParticleRestart(m);
      ParticleSetVelocity(m, 0, 0, 1, 1);
    }
  } else if (phase == 1) {
    // Aims at right angles to the line from the leader, anew each frame, which makes the path a
    // circle. With the leader at (10, 10) and the follower at (14, 10) the aim is (14, 14).
    AimAt(m, path, x - (y - ly), y + (x - lx), 2560);
  } else if (phase == 3) {
    AimAt(m, path, lx, ly, 512);
  }
  Default(m);
}

void Do35(Unit* m) {
  if (Cur(m) % 4 == 0) {
    i32 x, y;
    Square(m, &x, &y);
    MissileCltSpawn(m, 354,
          CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_ARC | CLT_MISSILE_FIT_DISTANCE |
              CLT_MISSILE_RANDOM_FACING,
          x, y, x - Roll(m, 12), y + Roll(m, 13) - 6);
  }
  Default(m);
}

void Do36(Unit* m) {
  const i32 cur = Cur(m);
  const FrameRow& row = FramePick(kTable36, cur);
  if (cur == 325) ViewStartShake(20, 0, 6000, 0);
  i32 x, y;
  Square(m, &x, &y);
  if (cur % AtLeast(row.a, 1) == 0)
    MissileCltSpawn(m, 42, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING, x + Roll(m, 40) - 20, y + Roll(m, 40) - 20);
  if (cur % AtLeast(row.b, 1) == 0)
    if (Unit* made =
            MissileCltSpawn(m, 364, CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING, x + Roll(m, 40) - 20, y + Roll(m, 40) - 20)) {
      Fall(made, 150, 10);
      // A fall from 150 at speed 10 takes 15 steps, and the piece gets just that many frames, so
      // it ends as it lands. Change the three numbers together.
      MissileSetTotalFrames(made, 15);
      MissileSetCurrentFrame(made, 15);
      MissileSetAnimRate(made, 128);
    }
  Default(m);
}

void Do37(Unit* m) {
  // The count runs down, so the shake comes 100 frames before the sound.
  if (Cur(m) == 150) ViewStartShake(25, 0, 4000, 0);
  if (Cur(m) == 50) SoundPlayAtUnit(4638, nullptr, 0, 0, 0);
  Default(m);
}

void Do38(Unit* m) {
  // Scratch A holds an object's unit id. The shards and the shake come once, at frame 10, and not
  // at all if the object has gone by then.
  if (FindClientUnit(static_cast<u32>(MissileGetScratchA(m)), UNIT_OBJECT) && Elapsed(m) == 10) {
    ClientMissileShards(MissileGetScratchA(m), m);
    ViewStartShake(4, 80, 80, 400);
  }
  Default(m);
}

void Do39(Unit* m) {
  // While the owner exists the animation is set back to its start each frame; it can play on only
  // after the owner is gone.
  if (MissileCltOwner(m)) m->nAnimFrame = 0;
  Default(m);
}

void Do40(Unit* m) {
  if (Unit* owner = MissileCltOwner(m)) {
    const i32 b = MissileGetScratchB(m) - 1;
    if (b <= 0) {
      ClientMissileFromObject(static_cast<u32>(MissileGetScratchA(m)), m, owner);
      // The next wait is 10 to 44 frames. A scratch B that starts at 0 or 1 fires on the first
      // frame.
      MissileSetScratchB(m, Roll(m, 35) + 10);
    } else {
      MissileSetScratchB(m, b);
    }
  }
  Default(m);
}

void Do41(Unit* m) {
  if (Elapsed(m) == 8) {
    ParticleSetAcceleration(m, 0, 0, 256, 0);
    // Both changes work from the rate at that moment, so the doubling at frame 35 undoes the
    // halving at frame 8, less 1 for an odd rate.
    UnitSetAnimSpeed(m, m->nAnimRate / 2);
  } else if (Elapsed(m) == 35) {
    UnitSetAnimSpeed(m, m->nAnimRate * 2);
  }
  Default(m);
}

void Do42(Unit* m) {
  ClientMissileScatterFrom(10, 380, m);
  Row* r379 = MissileCltRow(379);
  Unit* owner = MissileCltOwner(m);
  const i32 cur = Cur(m);
  // The window is measured from the end of row 379's range. With range 200, nParam1 20 and nParam2
  // 120 it covers counts 81 to 179.
  if (r379 && owner && r379->nRange - r379->nParam2 < cur && cur < r379->nRange - r379->nParam1) {
    i32 ox, oy;
    Square(owner, &ox, &oy);
    if (Unit* made = SpawnFrom(m, 382, CLT_MISSILE_TARGET_POINT, ox + Roll(m, 10) - 5, oy + Roll(m, 10) - 5)) {
      if (ParticleCreate(made)) {
        ParticleSetAcceleration(made, 0, 0, -(Roll(m, 3) + 3), 1);
        ParticleStartArc(made, 15, 0);
        ParticleClearTimed(made);
      }
    }
  }
  Default(m);
}

// Lives only while the owner's skill in use is the one that made it, and ends on the first frame
// that differs.
void Do44(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  Skill* used = owner ? UnitGetUsedSkill(owner) : nullptr;
  if (!used || SkillsGetSkillId(used) != MissileGetSkill(m) || Sub1(r) < 0) {
    RemoveLocalClientUnit(m->dwUnitId, UNIT_MISSILE);
    return;
  }
  if (Moved(m)) ClientCreateMissileFromUnit(m, Sub1(r), 0, 0, MissileGetSkill(m), MissileGetLevel(m));
  // The trail piece is dropped first, so it stays at the place the missile is leaving when it
  // jumps to the owner.
  PathCopyPosition(m, owner);
  Default(m);
}

// Same burst as Do4, but a missing first sub-missile ends the missile here, while Do4 passes the
// row on untested.
void Do45(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  ClientMissileRandomBurst(m, r->nCltParam1, r->nCltParam2, r->nCltParam3, Sub1(r));
  Default(m);
}

void Do46(Unit* m) {
  Row* r = MissileCltRowOf(m);
  UnitPath* path = PathOf(m);
  if (Sub1(r) < 0 || !path) {
    RemoveLocalClientUnit(m->dwUnitId, UNIT_MISSILE);
    return;
  }
  i32 x, y;
  Square(m, &x, &y);
  if (Elapsed(m) < 2) {
    // Stores the flight direction turned by a right angle: from (10, 10) to (16, 12) the direction
    // is (6, 2) and the pair is (-2, 6). It is taken in the first two frames, before the missile
    // nears its target and the difference shrinks.
    MissileSetScratchA(m, y - PathGetTargetY(path));
    MissileSetScratchB(m, PathGetTargetX(path) - x);
  }
  if (Moved(m)) {
    const i32 a = MissileGetScratchA(m), b = MissileGetScratchB(m);
    // One piece to each side of the path, as the second sign mirrors the offset.
    for (const i32 sign : {1, -1}) {
      ClientMissileParams p;
      MissileCltParams(&p, m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_LOOPS);
      p.loops = r->nCltParam1;
      p.targetX = sign * a;
      p.targetY = sign * b;
      ClientCreateMissile(&p);
    }
  }
  Default(m);
}

void Do47(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (MissileCltSub(r->wProgSound) > 0) {
    const i32 v = ParticleGetBouncesLeft(m);
    const i32 a = MissileGetScratchA(m);
    // A change in the bounces left means one just happened: 3 to 2 sounds, and so does 1 to 0. A
    // stored 0 is silent, which covers the first frame, before a count is known. Do6 comes last
    // because it may remove the missile.
    if (a != 0 && a != v) SoundPlayAtUnit(r->wProgSound, m, 0, 0, 0);
    MissileSetScratchA(m, v);
  }
  Do6(m);
}

void Do48(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) < 0 || !MissileCltOwner(m) || !UnitGetRoom(m) || !DataTablesGetSkillsRecord(MissileGetSkill(m))) {
    Remove(m);
    return;
  }
  const i32 radius = SkillFormula(m, Calc::One), period = AtLeast(SkillFormula(m, Calc::Two), 1);
  if (Every(m, period)) {
    i32 x, y;
    Square(m, &x, &y);
    // Seeding from position and elapsed time makes the rolls below depend on those alone, whatever
    // was rolled on the missile before.
    SeedInit(&m->tSeed, static_cast<u32>(x + Elapsed(m)));
    // Radius 5 gives k = 4 and offsets from -4 to 3. The square found must lie in a room and have
    // none of the tested collision flags, or this turn passes without a piece.
    const i32 k = radius - 1;
    const i32 px = x + Roll(m, 2 * k) - k, py = y + Roll(m, 2 * k) - k;
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(m), px, py);
    if (room && !CollisionGetFlagsAt(room, px, py, 0x45)) {
      if (Unit* made = MissileCltSpawn(m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING, px, py))
        made->dwFlags |= UNIT_FLAG_DEAD;
      if (Sub2(r) >= 0) MissileCltSpawn(m, Sub2(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING, px, py);
    }
  }
  Default(m);
}

void Do49(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  if (Every(m, r->nCltParam1)) ClientMissileFromUnitFacing(m, Sub1(r));
  Default(m);
}

void Do50(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) < 0 || !DataTablesGetSkillsRecord(MissileGetSkill(m))) {
    Default(m);
    return;
  }
  // A positive column overrides the skill: radius and period fall back to its formulas only when
  // nCltParam2 or nCltParam1 is below 1.
  const i32 radius = r->nCltParam2 >= 1 ? r->nCltParam2 : AtLeast(SkillFormula(m, Calc::AuraRange), 1);
  const i32 period = r->nCltParam1 >= 1 ? r->nCltParam1 : AtLeast(SkillFormula(m, Calc::Four), 1);
  const i32 e = Elapsed(m);
  if (r->nCltParam3 < e && e < r->nCltParam4 && e % period == 0) {
    SeedRecord seed;
    // A random sequence of its own, kept in scratch A and written back after use, so other rolls
    // on the missile don't alter where the arcs land.
    SeedInit(&seed, static_cast<u32>(MissileGetScratchA(m)));
    i32 x, y;
    Square(m, &x, &y);
    const i32 px = x + static_cast<i32>(SeedRoll(&seed, 2 * radius + 1)) - radius;
    const i32 py = y + static_cast<i32>(SeedRoll(&seed, 2 * radius + 1)) - radius;
    MissileSetScratchA(m, static_cast<i32>(SeedGetLow(&seed)));
    ClientCreateMissileArc(m, Sub1(r), 0, 0, px, py, MissileGetSkill(m), MissileGetLevel(m), r->nCltParam5);
  }
  Default(m);
}

// Two timed bursts: at nCltParam1 a centre piece and nCltParam3 more within nCltParam4 of it, at
// nCltParam2 the second sub-missile with its sound. The second also needs a living link to the
// owner, whose flags it changes.
void Do51(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 e = Elapsed(m);
  if (e == r->nCltParam1 && Sub1(r) >= 0) {
    i32 x, y;
    Square(m, &x, &y);
    const u32 flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING;
    MissileCltSpawn(m, Sub1(r), flags, x, y);
    const i32 k = r->nCltParam4;
    for (i32 i = 0; i < r->nCltParam3; ++i)
      MissileCltSpawn(m, Sub1(r), flags, x - k + Roll(m, 2 * k + 1), y - k + Roll(m, 2 * k + 1));
  }
  if (Unit* owner = MissileCltOwner(m); owner && e == r->nCltParam2 && Sub2(r) >= 0) {
    owner->dwFlagsEx |= 0x40000;
    SpawnFrom(m, Sub2(r), CLT_MISSILE_RANDOM_FACING);
    if (MissileCltSub(r->wProgSound) > 0) SoundPlayAtUnit(r->wProgSound, m, 0, 0, 0);
  }
  Default(m);
}

void Do52(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Sub1(r) < 0 || !MissileCltOwner(m)) {
    Remove(m);
    return;
  }
  if (Moved(m)) {
    const i32 a = MissileGetScratchA(m), b = MissileGetScratchB(m);
    // A mirrored pair as in Do46, except that this slot only reads the offset: whoever makes the
    // missile must have filled scratch A and B.
    SpawnFrom(m, Sub1(r), CLT_MISSILE_TARGET_OFFSET, a, b);
    SpawnFrom(m, Sub1(r), CLT_MISSILE_TARGET_OFFSET, -a, -b);
  }
  Default(m);
}

void Do53(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Lacks(m, Sub1(r))) return;
  // The trail piece goes first, because Do7 may remove the missile in town and otherwise runs the
  // default step itself.
  if (Moved(m)) SpawnFrom(m, Sub1(r), 0);
  Do7(m);
}

void Do54(Unit* m) {
  const i32 e = Elapsed(m);
  Unit* owner = MissileCltOwner(m);
  i32 x, y;
  Square(m, &x, &y);
  if (e < 110) {
    if (e == 0) ClientCreateMissileAtPoint(owner, 532, x, y, MissileGetSkill(m), MissileGetLevel(m));
    // The column thins out: 8 pieces a frame before frame 50, 5 before 80, then 1 until 109.
    // Without an owner the loop makes none.
    const i32 pieces = e == 0 ? 8 : e < 50 ? 8 : e < 80 ? 5 : 1;
    for (i32 i = 0; i < pieces && owner; ++i)
      if (Unit* made = MissileCltSpawn(m, 597, CLT_MISSILE_AT_POINT, x + 2, y + 2); made && ParticleCreate(made)) {
        ParticleSetPosition(made, 50 - Roll(m, 100), 50 - Roll(m, 100), 0);
        ParticleSetVelocity(made, 0, 0, (Roll(m, 0x7FFFFFFF) & 7) + 2, 1);
      }
  }
  if (e == 5) ViewStartShake(3, 600, 4000, 3000);
  if (e < 200 && e % 7 == 0) ClientMissilePairAt(owner, x, y, m);
  Default(m);
}

void Do55(Unit* m) {
  if (Elapsed(m) % 3 == 0) {
    i32 x, y;
    Square(m, &x, &y);
    const i32 sx = x - 1 + (Roll(m, 0x7FFFFFFF) & 1), sy = y - 1 + (Roll(m, 0x7FFFFFFF) & 1);
    MissileCltSpawn(m, 542, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT, sx, sy, sx + Roll(m, 20) - 10, sy + Roll(m, 20) - 10);
  }
  Default(m);
}

void Do56(Unit* m) {
  Row* r = MissileCltRowOf(m);
  struct Pair {
    i32 row, period;
  } pairs[3];
  i32 n = 0;
  const Pair all[3] = {{Sub1(r), r->nCltParam2}, {Sub2(r), r->nCltParam3}, {Sub3(r), r->nCltParam4}};
  for (const Pair& p : all) {
    // The list stops at the first unusable pair, so a missing second sub-missile hides the third
    // as well.
    if (p.row < 0 || p.period < 1) break;
    pairs[n++] = p;
  }
  if (n == 0) {
    MissileCltHitDispatch(m, nullptr, 0);
    return;
  }
  if (Elapsed(m) >= r->nCltParam1) {
    i32 x, y;
    Square(m, &x, &y);
    // Seeded from x alone, so the pick depends on the column the missile is in: standing still it
    // picks the same pair each frame, and moving across x it varies.
    SeedInit(&m->tSeed, static_cast<u32>(x));
    const Pair& p = pairs[Roll(m, n)];
    if (Elapsed(m) % p.period == 0)
      if (Unit* made = SpawnFrom(m, p.row, 0)) MissileCltHitDispatch(made, nullptr, 1);
  }
  Default(m);
}

void Do57(Unit* m) {
  Row* r = MissileCltRowOf(m);
  Unit* owner = MissileCltOwner(m);
  if (Sub1(r) < 0 || !owner) {
    Remove(m);
    return;
  }
  MissileCltDo43(m);
  if (!FindLocalClientUnit(m->dwUnitId, UNIT_MISSILE) && !FindClientUnit(m->dwUnitId, UNIT_MISSILE)) return;
  i32 tx = 0, ty = 0;
  UnitGetTargetPoint(owner, &tx, &ty);
  ClientMissileParams p;
  MissileCltParams(&p, m, Sub1(r), CLT_MISSILE_TARGET_POINT);
  p.source = owner;
  p.targetX = tx;
  p.targetY = ty;
  if (Unit* made = ClientCreateMissile(&p))
    if (UnitPath* path = PathOf(made)) {
      // The piece was created with its row's path type, so after the change the path has to be
      // found again.
      PathSetType(path, 14);
      PathFindPath(path, made, 0);
    }
  Default(m);
}

// A gentle random weave. Scratch A holds its own seed and scratch B the direction as two signed
// 16-bit halves, x low and y high. The period is nParam1, not the nCltParam1 other slots use.
void Do58(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (Every(m, r->nParam1)) {
    SeedRecord seed;
    SeedInit(&seed, static_cast<u32>(MissileGetScratchA(m)));
    const u32 b = static_cast<u32>(MissileGetScratchB(m));
    const i32 dx = static_cast<i16>(b & 0xFFFF), dy = static_cast<i16>(b >> 16);
    i32 nx, ny;
    if (SeedRoll(&seed, 0x7FFFFFFF) & 1) {
      // A turn of about 14 degrees either way: (4, 8) becomes (2, 9) here or (6, 7) in the other
      // branch.
      nx = (4 * dx - dy) / 4;
      ny = (4 * dy + dx) / 4;
    } else {
      nx = (4 * dx + dy) / 4;
      ny = (4 * dy - dx) / 4;
    }
    // A zero part becomes 1, so the aim can't fall on the missile's own square.
    if (nx == 0) nx = 1;
    if (ny == 0) ny = 1;
    i32 x, y;
    Square(m, &x, &y);
    ReAim(m, x + nx, y + ny);
    MissileSetScratchA(m, static_cast<i32>(SeedGetLow(&seed)));
    // The mask keeps a negative x from spilling into the y half, and unsigned arithmetic lets a
    // negative y wrap. Both parts have to fit in 16 bits to come back unchanged.
    MissileSetScratchB(m, static_cast<i32>(static_cast<u32>(ny) * 65536u + (static_cast<u32>(nx) & 0xFFFF)));
  }
  Default(m);
}

void Do59(Unit* m) {
  const i32 h = ParticleGetZ(m);
  // Scratch A is the depth allowed below 0, given as a positive number, and scratch B the greatest
  // height. Both limits are still inside.
  if (h < -MissileGetScratchA(m) || h > MissileGetScratchB(m)) {
    Remove(m);
    return;
  }
  Default(m);
}

// Scratch A and B are the centre of the circle. The aim is at right angles to the line from it:
// with centre (10, 10) and the missile at (14, 10) it is (14, 6), the opposite sense to Do34. Do63
// corrects each frame, Do60 every second one.
void Circle(Unit* m) {
  i32 x, y;
  Square(m, &x, &y);
  ReAim(m, x + (y - MissileGetScratchB(m)), y - (x - MissileGetScratchA(m)));
}
void Do60(Unit* m) {
  if (Elapsed(m) % 2 == 0) Circle(m);
  Default(m);
}
void Do63(Unit* m) {
  Circle(m);
  Default(m);
}

// Scratch A counts down to the next strike, a coin toss picks between two rows, and
// MissileCltCountdownB sets the following wait from the elapsed time.
void Do61(Unit* m) {
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Default(m);
    return;
  }
  i32 count = MissileGetScratchA(m);
  if (count <= 0) {
    ClientMissileFallingStrike(owner, m, (Roll(m, 0x7FFFFFFF) & 1) ? 416 : 422);
    count = MissileCltCountdownB(Elapsed(m));
  }
  MissileSetScratchA(m, count - 1);
  Default(m);
}

void Do62(Unit* m) {
  if (Unit* owner = MissileCltOwner(m)) {
    ClientMissileSwirl(m, owner);
    ClientMissileSwirl(m, owner);
    const i32 e = Elapsed(m);
    // The first drop comes at frame 80, as 60 itself is left out.
    if (e > 60 && e % 20 == 0) ClientMissileDropNear(m, owner);
    if (e == 25) {
      i32 x, y;
      Square(m, &x, &y);
      ClientCreateMissileAtPoint(owner, 618, x + 2, y + 2, MissileGetSkill(m), MissileGetLevel(m));
      ClientCreateMissileAtPoint(owner, 617, x + 2, y + 2, MissileGetSkill(m), MissileGetLevel(m));
    }
  }
  Default(m);
}

// A monster of the class in the unit's room or the rooms next to it.
Unit* FindClassNear(Unit* unit, i32 classId) {
  // The neighbouring rooms are searched before the unit's own, so a match there wins even over a
  // nearer one at home. Null if the unit has no room.
  GameRoom* home = UnitGetRoom(unit);
  if (!home) return nullptr;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(home, &rooms, &count);
  for (u32 i = 0; i < count && rooms; ++i)
    for (Unit* u = rooms[i] ? rooms[i]->ptUnitFirst : nullptr; u; u = u->ptRoomNext)
      if (u->eType == UNIT_MONSTER && u->dwClassId == classId) return u;
  for (Unit* u = home->ptUnitFirst; u; u = u->ptRoomNext)
    if (u->eType == UNIT_MONSTER && u->dwClassId == classId) return u;
  return nullptr;
}

void Do64(Unit* m) {
  Unit* owner = MissileCltOwner(m);
  if (!owner) {
    Default(m);
    return;
  }
  const i32 cur = Cur(m);
  const FrameRow& row = FramePick(kTable64, cur);
  if (cur % AtLeast(row.a, 1) == 0 && row.b) {
    SeedStep(&m->tSeed);
    if (Unit* made = SpawnFrom(m, 626, CLT_MISSILE_TARGET_OFFSET, Roll(m, 40) - 20, Roll(m, 40) - 20))
      MissileSetScratchA(made, static_cast<i32>(m->dwUnitId));
  }
  // The order its followers read through the id they were given: 1 until the count falls below
  // 210, then 2.
  MissileSetScratchA(m, cur < 210 ? 2 : 1);
  i32 x, y;
  Square(m, &x, &y);
  const i32 skill = MissileGetSkill(m), level = MissileGetLevel(m);
  // The count runs down, so these four come in the order 450, 425, 375, 325.
  if (cur == 325) ClientCreateMissileAtPoint(owner, 634, x, y, skill, level);
  if (cur == 375) ClientCreateMissileAtPoint(owner, 633, x, y, skill, level);
  if (cur == 425) ClientCreateMissileAtPoint(owner, 632, x, y, skill, level);
  if (cur == 450) ClientCreateMissileAtPoint(owner, 631, x + 1, y + 1, skill, level);
  if (MissileGetScratchB(m))
    if (Unit* near = FindClassNear(m, 521)) {
      i32 nx, ny;
      Square(near, &nx, &ny);
      ClientMissileBoulder(m, nx + Roll(m, 10) - 5, ny + Roll(m, 10) - 5);
    }
  Default(m);
}

// A follower like Do34's, but each change of phase waits for a lucky roll, so a group reacts
// raggedly. Until the roll comes off it goes on with the phase it has.
void Do65(Unit* m) {
  Unit* leader = FindLocalClientUnit(static_cast<u32>(MissileGetScratchA(m)), UNIT_MISSILE);
  UnitPath* path = PathOf(m);
  if (!leader || !path) {
    Default(m);
    return;
  }
  const i32 l = MissileGetScratchA(leader), phase = MissileGetScratchB(m);
  if (phase != l && l >= 2 && Roll(m, 25) == 0) {
    MissileSetScratchB(m, l);
    if (l == 2) {
      PathSetVelocity(path, 3840);
      // The aim is a fixed square of the world, so the slot only suits the one place it was
      // written for.
      ReAim(m, 15135, 5900);
    }
  } else if (phase == 0) {
    if (Roll(m, 10) == 0) {
      MissileSetScratchB(m, 1);
      ParticleRestart(m);
      PathSetVelocity(path, 3840);
      if (Roll(m, 2) != 0) ParticleSetVelocity(m, 0, 0, 1, 1);
    }
  } else if (phase == 1) {
    i32 x, y, lx, ly;
    Square(m, &x, &y);
    Square(leader, &lx, &ly);
    i32 vx = x - lx, vy = y - ly;
    // Bit 1 of the unit id reverses the circling, so ids 4 and 5 go one way round and 6 and 7 the
    // other.
    if (m->dwUnitId & 0x2) {
      vx = -vx;
      vy = -vy;
    }
    if (vx != 0 || vy != 0) ReAim(m, x - vy, y + vx);
  }
  Default(m);
}

// Bound to its owner and to levels 131 and 132. It leaves out the default step, so it advances its
// animation itself and does not count down; losing the owner or the level is what ends it here.
void Do66(Unit* m) {
  Unit* owner = MissileCltOwner(m);
  GameRoom* room = owner ? UnitGetRoom(owner) : nullptr;
  const i32 level = room ? DungeonGetLevelId(room) : -1;
  if (level != 131 && level != 132) {
    Remove(m);
    return;
  }
  PathCopyPosition(m, owner);
  m->nAnimFrame += m->nAnimRate;
  if (m->nFrameCount > 0) m->nAnimFrame %= m->nFrameCount;
  // Shakes on the first frame, while scratch A is still 0, and after that with a chance of 1 in 64
  // per frame.
  if (MissileGetScratchA(m) == 0 || (Roll(m, 0x7FFFFFFF) & 63) == 0) {
    ViewStartShake(6, 2000, 3000, 2000);
    MissileSetScratchA(m, 1);
  }
  if (Roll(m, 10) == 0) {
    i32 x, y;
    Square(m, &x, &y);
    ClientMissileBoulder(m, x + Roll(m, 60) - 30, y + Roll(m, 60) - 30);
  }
}

void Do67(Unit* m) {
  Row* r = MissileCltRowOf(m);
  const i32 subs[3] = {Sub1(r), Sub2(r), Sub3(r)};
  const i32 at[3] = {r->nCltParam1, r->nCltParam2, r->nCltParam3};
  i32 x, y;
  Square(m, &x, &y);
  for (i32 k = 0; k < 3; ++k)
    if (subs[k] > 0 && Elapsed(m) == at[k])
      ClientCreateMissileAtPoint(MissileCltOwner(m), subs[k], x, y, MissileGetSkill(m), MissileGetLevel(m));
  Default(m);
}

void Do68(Unit* m) {
  Row* r = MissileCltRowOf(m);
  if (r->wCltSubMissile1 == 0) {
    Remove(m);
    return;
  }
  if (Moved(m) && Sub1(r) >= 0) {
    ClientMissileParams p;
    MissileCltParams(&p, m, Sub1(r), CLT_MISSILE_AT_POINT | CLT_MISSILE_LOOPS);
    p.loops = r->nCltParam1;
    ClientCreateMissile(&p);
  }
  Default(m);
}

// Every slot reads its row: a missile whose row went missing is removed.
template <void (*F)(Unit*)>
void Guarded(Unit* m) {
  // Lets the slots use the row without a null test of their own. Slots 1 and 43 are entered in the
  // table without this wrapper.
  if (!MissileCltRowOf(m)) {
    MissileClientRemove(m);
    return;
  }
  F(m);
}

// Slots not filled stay null, here 0 and 69 to 90, so code calling through the table must test the
// entry first.
struct DoTable {
  MissileCltDoFunc slot[CLT_MISSILE_DO_SLOTS] = {};
};
// Evaluated while compiling, so an index beyond the array fails the build and the table is ready
// before any code runs. A new slot function takes effect only once it is entered here.
constexpr DoTable MakeDoTable() {
  DoTable t;
  t.slot[1] = MissileCltDo1;
  t.slot[2] = Guarded<Do2>;
  t.slot[3] = Guarded<Do3>;
  t.slot[4] = Guarded<Do4>;
  t.slot[5] = Guarded<Do5>;
  t.slot[6] = Guarded<Do6>;
  t.slot[7] = Guarded<Do7>;
  t.slot[8] = Guarded<Do8>;
  t.slot[9] = Guarded<Do9>;
  t.slot[10] = Guarded<Do10>;
  t.slot[11] = Guarded<Do11>;
  t.slot[12] = Guarded<Do12>;
  t.slot[13] = Guarded<Do13>;
  t.slot[14] = Guarded<Do14>;
  t.slot[15] = Guarded<Do15>;
  t.slot[16] = Guarded<Do16>;
  t.slot[17] = Guarded<Do17>;
  t.slot[18] = Guarded<Do18>;
  t.slot[19] = Guarded<Do19>;
  t.slot[20] = Guarded<Do20>;
  t.slot[21] = Guarded<Do21>;
  t.slot[22] = Guarded<Do22>;
  t.slot[23] = Guarded<Do23>;
  t.slot[24] = Guarded<Do24>;
  t.slot[25] = Guarded<Do25>;
  t.slot[26] = Guarded<Do26>;
  t.slot[27] = Guarded<Do27>;
  t.slot[28] = Guarded<Do28>;
  t.slot[29] = Guarded<Do29>;
  t.slot[30] = Guarded<Do30>;
  t.slot[31] = Guarded<Do31>;
  t.slot[32] = Guarded<Do32>;
  t.slot[33] = Guarded<Do33>;
  t.slot[34] = Guarded<Do34>;
  t.slot[35] = Guarded<Do35>;
  t.slot[36] = Guarded<Do36>;
  t.slot[37] = Guarded<Do37>;
  t.slot[38] = Guarded<Do38>;
  t.slot[39] = Guarded<Do39>;
  t.slot[40] = Guarded<Do40>;
  t.slot[41] = Guarded<Do41>;
  t.slot[42] = Guarded<Do42>;
  t.slot[43] = MissileCltDo43;
  t.slot[44] = Guarded<Do44>;
  t.slot[45] = Guarded<Do45>;
  t.slot[46] = Guarded<Do46>;
  t.slot[47] = Guarded<Do47>;
  t.slot[48] = Guarded<Do48>;
  t.slot[49] = Guarded<Do49>;
  t.slot[50] = Guarded<Do50>;
  t.slot[51] = Guarded<Do51>;
  t.slot[52] = Guarded<Do52>;
  t.slot[53] = Guarded<Do53>;
  t.slot[54] = Guarded<Do54>;
  t.slot[55] = Guarded<Do55>;
  t.slot[56] = Guarded<Do56>;
  t.slot[57] = Guarded<Do57>;
  t.slot[58] = Guarded<Do58>;
  t.slot[59] = Guarded<Do59>;
  t.slot[60] = Guarded<Do60>;
  t.slot[61] = Guarded<Do61>;
  t.slot[62] = Guarded<Do62>;
  t.slot[63] = Guarded<Do63>;
  t.slot[64] = Guarded<Do64>;
  t.slot[65] = Guarded<Do65>;
  t.slot[66] = Guarded<Do66>;
  t.slot[67] = Guarded<Do67>;
  t.slot[68] = Guarded<Do68>;
  return t;
}
constexpr DoTable kDoTable = MakeDoTable();

}  // namespace

// The table itself is private to this file; the reference exports it with its size still part of
// the type.
const MissileCltDoFunc (&MissileCltDoFuncTable)[CLT_MISSILE_DO_SLOTS] = kDoTable.slot;
