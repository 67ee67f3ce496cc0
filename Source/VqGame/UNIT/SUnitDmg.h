// One hit's damage and the damage code's entries the units call. Until the
// damage code is built its entries are stand-ins that do nothing.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

inline constexpr u32 DAMAGE_KINDS = 8;

struct DamageRecord {
  u32 dwHitFlags;
  u32 dwResultFlags;  // bits 4-7: a result already decided
  i32 anDamage[DAMAGE_KINDS];
  i32 nLifeLeech;
  i32 nManaLeech;
  i32 anSpecial[4];
  u32 dwSourceType;
  u32 dwSourceId;
  DamageRecord* pNext;  // in the unit's damage list
};

void SUnitDmgApplyHitResult(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* damage);
void SUnitDmgKillUnit(KGAMEDATA* game, Unit* unit, Unit* killer);
// Removes the unit's damage records whose source is the unit itself.
void PlayerDamageFree(KGAMEDATA* game, Unit* unit);
