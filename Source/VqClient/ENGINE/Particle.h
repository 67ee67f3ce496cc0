// A unit's motion record: a point mass in 11-bit fixed point that flies in a
// timed arc, bounces on a floor, drifts to its limits or rides on a component
// of its owner's image. It moves only the unit's picture: the drawing adds
// its screen offset and height.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

enum : u32 {
  PARTICLE_STOPPED = 0x01,
  PARTICLE_TIMED = 0x02,
  PARTICLE_BOUNCES = 0x04,
  PARTICLE_RESTARTED = 0x08,
  PARTICLE_FOLLOWS = 0x10,
  PARTICLE_LIMIT_ABOVE = 0x20,
};
inline constexpr i32 PARTICLE_FRACTION_BITS = 11;

struct Particle {
  u32 flags;
  i32 x, y, z;
  i32 vx, vy, vz;
  i32 ax, ay, az;
  i32 limitX, limitY, limitZ;
  i32 screenX;
  i32 screenY;
  i32 height;
  i32 bouncesLeft;
  i32 bouncePercent;
  i32 framesLeft;
};

// Null for a unit without a drawing record (nothing to move).
Particle* ParticleCreate(Unit* unit);
void ParticleFree(Unit* unit);
Particle* ParticleGetRecord(Unit* unit);
void ParticleSetPosition(Unit* unit, i32 x, i32 y, i32 z);
void ParticleSetVelocity(Unit* unit, i32 vx, i32 vy, i32 vz, BOOL scale);
void ParticleSetAcceleration(Unit* unit, i32 ax, i32 ay, i32 az, BOOL scale);
void ParticleSetLimit(Unit* unit, i32 x, i32 y, i32 z, BOOL scale);
void ParticleSetBounce(Unit* unit, i32 count, i32 percent);
i32 ParticleGetBouncesLeft(Unit* unit);
void ParticleStartArc(Unit* unit, i32 frames, i32 height);
void ParticleClearTimed(Unit* unit);
void ParticleSetFollowOwner(Unit* unit, BOOL on);
void ParticleSetLimitAbove(Unit* unit, BOOL on);
void ParticleStop(Unit* unit);
void ParticleRestart(Unit* unit);
i32 ParticleIsRunning(Unit* unit);
i32 ParticleGetScreenX(Unit* unit);
i32 ParticleGetScreenY(Unit* unit);
i32 ParticleGetHeight(Unit* unit);
i32 ParticleGetX(Unit* unit);
i32 ParticleGetY(Unit* unit);
i32 ParticleGetZ(Unit* unit);
i32 ParticleGetRawZ(Unit* unit);
void ParticleUpdate(Unit* unit);
