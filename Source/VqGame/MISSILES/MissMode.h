// A missile's life after creation: the per-frame dispatch with its town
// rules, the standard step along the path with the collision table, the
// resolution of one collision (hit function, damage record, damage function,
// delivery) and the three tables of missile functions.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct DamageRecord;
struct MissilesRecord;

// Results of a do function and of the step: go on, or ended (removed).
inline constexpr i32 MISSILE_GO_ON = 1;
inline constexpr i32 MISSILE_ENDED = 2;
// Result bits of a hit function.
enum : i32 {
  MISSILE_HIT_END = 0x1,
  MISSILE_HIT_DAMAGE = 0x2,
  MISSILE_HIT_IGNORE = 0x4,
};

using MissileSrvDoFunc = i32 (*)(KGAMEDATA* game, Unit* missile);
using MissileSrvHitFunc = i32 (*)(KGAMEDATA* game, Unit* missile, Unit* unit);
using MissileSrvDmgFunc = void (*)(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);

// What a check function sees of the missile.
struct MissileCollideContext {
  KGAMEDATA* pGame;
  Unit* pMissile;
  Unit* pOwner;
  const MissilesRecord* pRow;
};
using MissileSrvCheckFunc = i32 (*)(Unit* unit, void* context);
struct MissileCollisionRow {
  MissileSrvCheckFunc pfnCheck;
  i32 nMask;
};

inline constexpr i32 MISSILE_DO_ROWS = 53;
inline constexpr i32 MISSILE_HIT_ROWS = 71;
inline constexpr i32 MISSILE_DMG_ROWS = 31;
inline constexpr i32 MISSILE_COLLIDE_ROWS = 9;
extern const MissileSrvDoFunc MissileSrvDoFuncTable[MISSILE_DO_ROWS];
extern const MissileSrvHitFunc MissileSrvHitFuncTable[MISSILE_HIT_ROWS];
extern const MissileSrvDmgFunc MissileSrvDmgFuncTable[MISSILE_DMG_ROWS];
extern const MissileCollisionRow MissileCollisionTable[MISSILE_COLLIDE_ROWS];

// The missile's per-frame event; other event types are reported.
void MissileSrvDoFuncDispatchEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void MissileSrvDoDispatch(KGAMEDATA* game, Unit* missile);
i32 MissileSrvMoveAndCollide(KGAMEDATA* game, Unit* missile);
// forced: the missile ran out of frames, path or room, or struck terrain.
i32 MissileSrvCollide(KGAMEDATA* game, Unit* missile, Unit* unit, BOOL forced);
// Whether the collide type may damage the unit's type.
BOOL MissileSrvCanDamageType(i32 collideType, const Unit* unit);

// What a tool or test sees of the collisions, on this thread: each
// collision with a unit that gets past the checks, with its result bits r,
// and each call of a hit slot (row, result), which it may replace; an empty
// slot is reported with result 0. Null stops watching.
struct MissileWatcher {
  void (*pfnHit)(void* context, Unit* missile, Unit* unit, i32 result);
  i32 (*pfnHitFunc)(void* context, Unit* missile, Unit* unit, i32 row, i32 result);
  void* pContext;
};
void MissileSrvSetWatcher(MissileWatcher* watcher);

// ---- the damage record ----
// min + roll(max - min) of the missile's two stats, bounds grown by the
// percent stat (-1 none); 0 when a bound is 0 or below.
i32 MissileSrvRollStatRange(Unit* missile, i32 minStat, i32 maxStat, i32 percentStat);
void MissileSrvBuildDamage(KGAMEDATA* game, Unit* owner, Unit* missile, Unit* unit, DamageRecord* record);
i32 MissileSrvBuildElementDamage(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissileSrvDeliverDamage(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissileSrvApplyDamage(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissileSrvSetElementLength(i32 eType, DamageRecord* record, i32 value);
void MissileSrvAddElementDamage(i32 eType, DamageRecord* record, i32 value);
void MissileSrvClearOtherDamage(i32 eType, DamageRecord* record);
// State 86 for the row's "NextDelay" frames when the row has "NextHit".
void MissileSrvSetNextHitDelay(KGAMEDATA* game, Unit* missile, Unit* unit);

// ---- rows ----
i32 MissSrvDoStep(KGAMEDATA* game, Unit* missile);
void MissSrvDmgConvertElement(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgScaleLength(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgSoftHitChance(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgMoveLength(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgUndeadDemonBonus(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgMarkUnit(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgSetElement9(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgOverlay(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgSetElement9Param(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgCopyLength(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgPoisonLength(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgAllElement(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgMonsterBonus(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
void MissSrvDmgKnockbackChance(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record);
