// Unit modes: which modes move, attack, die, get hit, block, get knocked
// back or cast; changing a unit's mode and starting its animation; and the
// animation and movement rates a mode gets from the unit's speed stats.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 NUM_PLAYER_MODES = 20;
inline constexpr u32 NUM_MONSTER_MODES_TABLE = 16;
inline constexpr u32 NUM_OBJECT_MODES_ANIM = 8;

enum : u32 {
  PLRMODE_DEATH = 0,
  PLRMODE_NEUTRAL = 1,
  PLRMODE_WALK = 2,
  PLRMODE_RUN = 3,
  PLRMODE_GETHIT = 4,
  PLRMODE_TOWNNEUTRAL = 5,
  PLRMODE_TOWNWALK = 6,
  PLRMODE_ATTACK1 = 7,
  PLRMODE_ATTACK2 = 8,
  PLRMODE_BLOCK = 9,
  PLRMODE_CAST = 10,
  PLRMODE_THROW = 11,
  PLRMODE_KICK = 12,
  PLRMODE_DEAD = 17,
  PLRMODE_SEQUENCE = 18,
  PLRMODE_KNOCKBACK = 19,
};

enum : u32 {
  MONMODE_DEATH = 0,
  MONMODE_NEUTRAL = 1,
  MONMODE_GETHIT = 3,
  MONMODE_BLOCK = 6,
  MONMODE_CAST = 7,
  MONMODE_SKILL1 = 8,
  MONMODE_SKILL2 = 9,
  MONMODE_DEAD = 12,
  MONMODE_KNOCKBACK = 13,
};

// Columns of the mode property tables.
enum : i32 {
  UNITMODE_SKILL_MOVE = 0,
  UNITMODE_MOVE = 1,
  UNITMODE_SKILL_ATTACK = 2,
  UNITMODE_ATTACK = 3,
  UNITMODE_DEATH = 4,
};

// The column of a player's (type 0) or monster's (type 1) mode; 0 for a mode
// beyond its table and for other types.
i32 UnitModeTableGet(u32 type, i32 classId, u32 mode, i32 column);

// The mode tests on the unit's (possibly shape-shifted) type, class and mode.
// Moving and attack rate are fatal for types other than players and monsters;
// the others answer 0 for them.
i32 UnitModeIsMoving(Unit* unit);
i32 UnitModeUsesAttackRate(Unit* unit);
i32 UnitModeIsDeath(Unit* unit);
i32 UnitModeIsGetHit(Unit* unit);
i32 UnitModeIsBlock(Unit* unit);
i32 UnitModeIsKnockback(Unit* unit);
i32 UnitModeIsCast(Unit* unit);

// 0 for a null unit or a room tile; 1 when the mode changed (the animation
// restarts); the same mode marks the unit changed again (except a monster in
// mode 1) and answers 0.
i32 UnitSetMode(Unit* unit, u32 mode);
// Starts the current mode's animation; 0 for a missile without a missiles
// row, else 1. A null unit and an object mode of 8 or more are fatal
// (message handlers check object modes first).
i32 UnitStartModeAnimation(Unit* unit);
// Recomputes the animation record and rate of the current mode (players and
// monsters; nothing for null units, items and room tiles).
void UnitSetAnimData(Unit* unit, const char* file, int line);
// A stat list ending with the next mode change that lifts the walk speed to
// the class's run speed.
void UnitAddRunSpeedStats(Unit* unit, i32 charClass);
// The frame (whole frames) a player's looping attack restarts at.
i32 UnitGetLoopStartFrame(Unit* unit);
// The first animation frame of the unit's mode: the same frame.
i32 UnitGetModeStartFrame(Unit* unit);
// An object's mode's HasCollision; 1 for every other unit.
i32 UnitModeHasCollision(Unit* unit);
// 0 for null, objects, items and room tiles; fatal for missiles.
i32 UnitIsInMovingMode(Unit* unit);
BOOL UnitIsInMovingModeBool(Unit* unit);
// The class row's WalkVelocity and RunVelocity (0 without a row).
void PlayerGetClassVelocities(i32 unused, i32 charClass, i32* walk, i32* run);
// The effective bonus of speed stat index 0..4 (attack, get hit, cast, block,
// move), with its diminishing returns.
i32 UnitGetSpeedBonus(Unit* unit, i32 index);
