/*
 * Moves the picture of a unit by a small physics record hung on the unit's drawing record. Callers
 * create the record, set speeds, limits or a mode, and then call ParticleUpdate once per step.
 * Each update integrates position and speed in 11-bit fixed point, applies the timer, then takes
 * one of three paths (bounce, follow the owner, or run to the limits) and leaves screen offsets
 * for the drawing to read. Without a record the setters do nothing and the getters answer a
 * default.
 */
#include "VqClient/ENGINE/Particle.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kDefaultGravity = -4096;
constexpr u32 kOwnerComponent = 14;
constexpr u32 kPlayerComponent = 8;
constexpr i32 kMissileLift = 10;

// The arithmetic shift rounds down, not towards zero: 2047 gives 0, but -1 gives -1.
i32 Whole(i32 fixed) { return fixed >> PARTICLE_FRACTION_BITS; }
// Shifts as unsigned so that a negative value or an overflow just wraps. 10 becomes 20480.
i32 Fixed(i32 whole) { return static_cast<i32>(static_cast<u32>(whole) << PARTICLE_FRACTION_BITS); }
i32 Scaled(i32 v, BOOL scale) { return scale ? Fixed(v) : v; }
// Integration wraps as the 32-bit fixed point does.
i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

void SetFlag(Unit* unit, u32 flag, BOOL on) {
  if (Particle* p = ParticleGetRecord(unit)) p->flags = on ? p->flags | flag : p->flags & ~flag;
}

// Rides on the owner's image; its results are final for the frame.
void Follow(Unit* unit, Particle* p) {
  // Places the unit by the owner's component offset plus the owner's own displacement. When it
  // returns early, the offsets of the previous update stay in place.
  Unit* owner = UnitGetOwnerUnit(unit);
  if (!owner) return;
  const bool missile = unit->eType == UNIT_MISSILE;
  if (missile && owner->eType != UNIT_MONSTER) {
    static bool logged = false;
    if (!logged) LogPrintf("A following missile's owner is no monster; it follows nothing.");
    logged = true;
    return;
  }
  if (missile && (owner->dwMode == 0 || owner->dwMode == 12)) return;
  const u32 component = unit->eType == UNIT_MONSTER || missile ? kOwnerComponent : kPlayerComponent;
  i32 x = 0, y = 0;
  GfxGetUnitCelOffset(owner, component, &x, &y);
  p->screenX = x;
  p->height = y;
  if (missile) p->height += kMissileLift;
  if (const Particle* own = ParticleGetRecord(owner)) {
    p->screenX += own->screenX;
    p->height += own->height;
  }
  // Keeps z in step with the height, which has the opposite sign, so the z getters agree with the
  // picture.
  p->z = Fixed(-p->height);
}

}  // namespace

Particle* ParticleGetRecord(Unit* unit) { return unit ? static_cast<Particle*>(GfxGetDisplacement(unit)) : nullptr; }

Particle* ParticleCreate(Unit* unit) {
  if (!unit || !GfxGetRecord(unit)) return nullptr;
  Particle* p = ParticleGetRecord(unit);
  if (!p) {
    p = static_cast<Particle*>(MEM_ALLOC(sizeof(Particle)));
    if (!p) ERROR_HALT(__LINE__);
  }
  // An existing record is reused and wiped, so flags, limits and the restarted mark of an earlier
  // motion don't carry over.
  std::memset(p, 0, sizeof(Particle));
  GfxSetDisplacement(unit, p);
  return p;
}

void ParticleFree(Unit* unit) {
  Particle* p = ParticleGetRecord(unit);
  if (!p) return;
  MEM_FREE(p);
  // Clears the unit's pointer so that later calls find no record instead of freed memory.
  GfxSetDisplacement(unit, nullptr);
}

void ParticleSetPosition(Unit* unit, i32 x, i32 y, i32 z) {
  if (Particle* p = ParticleGetRecord(unit)) {
    p->x = Fixed(x);
    p->y = Fixed(y);
    p->z = Fixed(z);
  }
}

// With scale the values are whole units per update; without it they are already fixed point, which
// allows speeds below one unit (1024 is half a unit).
void ParticleSetVelocity(Unit* unit, i32 vx, i32 vy, i32 vz, BOOL scale) {
  if (Particle* p = ParticleGetRecord(unit)) {
    p->vx = Scaled(vx, scale);
    p->vy = Scaled(vy, scale);
    p->vz = Scaled(vz, scale);
  }
}

void ParticleSetAcceleration(Unit* unit, i32 ax, i32 ay, i32 az, BOOL scale) {
  if (Particle* p = ParticleGetRecord(unit)) {
    p->ax = Scaled(ax, scale);
    p->ay = Scaled(ay, scale);
    p->az = Scaled(az, scale);
  }
}

void ParticleSetLimit(Unit* unit, i32 x, i32 y, i32 z, BOOL scale) {
  if (Particle* p = ParticleGetRecord(unit)) {
    p->limitX = Scaled(x, scale);
    p->limitY = Scaled(y, scale);
    p->limitZ = Scaled(z, scale);
  }
}

void ParticleSetBounce(Unit* unit, i32 count, i32 percent) {
  if (Particle* p = ParticleGetRecord(unit)) {
    p->flags |= PARTICLE_BOUNCES;
    p->bouncesLeft = count;
    p->bouncePercent = percent;
  }
}

i32 ParticleGetBouncesLeft(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? p->bouncesLeft : 0;
}

// Solves for the upward speed that brings z back to about 0 when the timer runs out. Set a custom
// gravity before this call, since the speed is derived from az, and any sideways speed after it,
// since vx and vy are cleared. Frames below 1 count as 1, which also avoids dividing by zero.
void ParticleStartArc(Unit* unit, i32 frames, i32 height) {
  Particle* p = ParticleGetRecord(unit);
  if (!p) return;
  p->flags |= PARTICLE_TIMED;
  const i64 n = frames < 1 ? 1 : frames;
  p->framesLeft = static_cast<i32>(n);
  p->x = p->y = 0;
  p->z = Fixed(height);
  p->vx = p->vy = 0;
  if (p->az == 0) p->az = kDefaultGravity;
  // In 64 bits: the product overflows 32 for long arcs; one past 64 bits
  // (a gravity and length no arc reaches) is as fast as a speed can be.
  i64 fall = 0;
  if (__builtin_mul_overflow(static_cast<i64>(p->az), n * n, &fall)) {
    p->vz = p->az > 0 ? INT32_MIN : INT32_MAX;
    return;
  }
  // For 10 frames, height 0 and gravity -4096, fall is -409600 and the speed 204800 / 10 = 20480,
  // ten units per update. The z coordinate is back at 0 on the eleventh update, the one that finds
  // framesLeft at 0.
  const i64 speed = (-static_cast<i64>(height) * 2048 - fall / 2) / n;
  p->vz = speed > INT32_MAX ? INT32_MAX : speed < INT32_MIN ? INT32_MIN : static_cast<i32>(speed);
}

void ParticleClearTimed(Unit* unit) { SetFlag(unit, PARTICLE_TIMED, 0); }
void ParticleSetFollowOwner(Unit* unit, BOOL on) { SetFlag(unit, PARTICLE_FOLLOWS, on); }
void ParticleSetLimitAbove(Unit* unit, BOOL on) { SetFlag(unit, PARTICLE_LIMIT_ABOVE, on); }
void ParticleStop(Unit* unit) { SetFlag(unit, PARTICLE_STOPPED, 1); }

// Leaves framesLeft and bouncesLeft alone, so a timed motion that had run out stops again on its
// next update.
void ParticleRestart(Unit* unit) {
  if (Particle* p = ParticleGetRecord(unit)) p->flags = (p->flags & ~PARTICLE_STOPPED) | PARTICLE_RESTARTED;
}

i32 ParticleIsRunning(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  if (!p) return 1;
  // A restarted record counts as running even after it stops again; ParticleUpdate itself looks
  // only at the stopped flag.
  return (p->flags & PARTICLE_STOPPED) && !(p->flags & PARTICLE_RESTARTED) ? 0 : 1;
}

i32 ParticleGetScreenX(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? p->screenX : 0;
}
i32 ParticleGetScreenY(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? p->screenY : 0;
}
i32 ParticleGetHeight(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? p->height : 0;
}
i32 ParticleGetX(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? Whole(p->x) : 0;
}
i32 ParticleGetY(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? Whole(p->y) : 0;
}
i32 ParticleGetZ(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? Whole(p->z) : 0;
}
i32 ParticleGetRawZ(Unit* unit) {
  const Particle* p = ParticleGetRecord(unit);
  return p ? p->z : 0;
}

void ParticleUpdate(Unit* unit) {
  Particle* p = ParticleGetRecord(unit);
  if (!p || (p->flags & PARTICLE_STOPPED)) return;
  // Position moves by the old speed before the speed changes. ParticleStartArc relies on this
  // order for its landing time.
  p->x = Add(p->x, p->vx);
  p->vx = Add(p->vx, p->ax);
  p->y = Add(p->y, p->vy);
  p->vy = Add(p->vy, p->ay);
  p->z = Add(p->z, p->vz);
  p->vz = Add(p->vz, p->az);
  if (p->flags & PARTICLE_TIMED) {
    if (p->framesLeft == 0) {
      p->flags |= PARTICLE_STOPPED;
      p->x = p->y = 0;
    } else {
      --p->framesLeft;
    }
  }
  // Bouncing wins over following when both flags are set, and either one skips the limit test.
  if (p->flags & PARTICLE_BOUNCES) {
    if (Whole(p->z) <= p->limitZ) {
      // Reverses the speed and keeps a percentage of it: -6144 at 50 percent becomes 3072. The
      // product is taken in 64 bits so it can't overflow.
      p->vz = static_cast<i32>(-(static_cast<i64>(p->bouncePercent) * p->vz) / 100);
      p->z = Fixed(p->limitZ);
      // The count is tested before it drops, so a count of 2 allows two rebounds and the third
      // touch stops the motion.
      if (p->bouncesLeft == 0)
        p->flags |= PARTICLE_STOPPED;
      else
        --p->bouncesLeft;
    }
  } else if (p->flags & PARTICLE_FOLLOWS) {
    Follow(unit, p);
    return;
  } else {
    const i32 x = Whole(p->x), y = Whole(p->y), z = Whole(p->z);
    // All three axes must be at or past their limits together. Limits start at zero, so a fresh
    // record with no speed stops on its first update.
    const bool reached = (p->flags & PARTICLE_LIMIT_ABOVE)
                             ? x >= p->limitX && y >= p->limitY && z >= p->limitZ
                             : x <= p->limitX && y <= p->limitY && z <= p->limitZ;
    if (reached) {
      p->x = Fixed(p->limitX);
      p->y = Fixed(p->limitY);
      p->z = Fixed(p->limitZ);
      p->flags |= PARTICLE_STOPPED;
    }
  }
  // Also runs on the update that stops the motion, so the final resting offsets are stored. Ground
  // x 10 and y 2 give screen offsets 4 and 3; a positive z gives a negative height.
  const i32 x = Whole(p->x), y = Whole(p->y);
  p->screenX = (x - y) >> 1;
  p->screenY = (x + y) >> 2;
  p->height = -Whole(p->z);
}
