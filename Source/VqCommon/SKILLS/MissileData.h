// A missile unit's own record and the missile numbers of the missiles table:
// parameters, damage and formulas at a level, and the damage record a missile
// takes from its row or skill, its weapon or source and its owner.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

struct Unit;

// Row numbers: missile is null or a missile unit; a missile id below 0 takes
// the missile's row, a level of 0 or less the missile's level.
i32 MissilesGetParamByCode(Unit* missile, Unit* owner, i32 code, i32 missileId, i32 level);
i32 MissilesGetElementalMinDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetElementalMaxDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetElementalLength(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesEvalCalc(Unit* missile, Unit* owner, i32 calc, i32 missileId, i32 level);

// ---- the missile unit's record ----

// Units a missile keeps track of (a stream of hits), owned by the missile.
struct MissileStream {
  Unit** ppUnits;  // from the missile's pool, null for none
  i32 nCount;
};

// One per missile unit, from the unit's pool, in the unit's uTypeData.
struct MissileData {
  i16 nValueA;
  i16 nValueB;
  i16 nValueC;        // stored clamped
  i16 nSkill;         // stored clamped to 0..32767
  i16 nLevel;
  i16 nTotalFrames;   // stored clamped
  i16 nCurrentFrame;  // stored clamped
  u8 reserved14[2];
  u32 dwFlags;        // bits 0 and 1 from the damage record, the rest the server's
  u32 dwTargetType;
  u32 dwTargetId;     // -1 for none
  u32 dwUserValue1;
  u32 dwUserValue2;
  u8 reserved36[4];
  MissileStream* pStream;
};
static_assert(sizeof(MissileData) == 48);
static_assert(offsetof(MissileData, nSkill) == 6 && offsetof(MissileData, nTotalFrames) == 10 &&
              offsetof(MissileData, dwFlags) == 16 && offsetof(MissileData, dwTargetType) == 20 &&
              offsetof(MissileData, dwUserValue1) == 28 && offsetof(MissileData, pStream) == 40);

inline constexpr u32 MISSILEDATA_FLAG_SOURCE_DAMAGE = 0x1;  // from damage flag 0x1
inline constexpr u32 MISSILEDATA_FLAG_SPECIAL = 0x2;        // from damage flag 0x4

// Zeroed with target id -1 when the missile has none; nothing for null or
// another type. Free releases the stream too and clears the field.
void MissileDataAlloc(Unit* unit, const char* file, int line);
void MissileDataFree(Unit* unit, const char* file, int line);
MissileData* MissileGetData(Unit* unit);  // null for null, another type or none

// Accessors: 0 or nothing for a null unit, another type or a missile without
// its record, unless noted.
i32 MissileGetSkill(Unit* unit);
void MissileSetSkill(Unit* unit, i32 skill);
i32 MissileGetLevel(Unit* unit);
void MissileSetLevel(Unit* unit, i32 level);
i32 MissileGetTotalFrames(Unit* unit);
void MissileSetTotalFrames(Unit* unit, i32 frames);
i32 MissileGetCurrentFrame(Unit* unit);
void MissileSetCurrentFrame(Unit* unit, i32 frame);
i32 MissileGetRemainingFrames(Unit* unit);
u32 MissileGetFlags(Unit* unit);
void MissileSetFlags(Unit* unit, u32 flags);
i32 MissileGetValueA(Unit* unit);  // -1 without a record
i32 MissileGetValueB(Unit* unit);
i32 MissileGetValueC(Unit* unit);
void MissileSetValueA(Unit* unit, i32 value);
void MissileSetValueB(Unit* unit, i32 value);
void MissileSetValueC(Unit* unit, i32 value);
u32 MissileGetUserValue1(Unit* unit);
u32 MissileGetUserValue2(Unit* unit);
void MissileSetUserValue1(Unit* unit, u32 value);
void MissileSetUserValue2(Unit* unit, u32 value);
// Only for rows with LastCollide; a null target stores id -1.
void MissileSetTarget(Unit* unit, Unit* target);
i32 MissileIsTarget(Unit* unit, Unit* target);
i32 MissileGetClassId(Unit* unit);
i32 MissileGetHitClass(Unit* unit);
void MissileSetAnimRate(Unit* unit, i32 rate);  // clamped to i16
MissileStream* MissileGetStream(Unit* unit);
void MissileSetStream(Unit* unit, MissileStream* stream);
// Frees the stream's array and the stream record into the missile's pool.
void MisStreamFree(Unit* unit);

// ---- row numbers ----

i32 MissilesGetMinPhysicalDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetMaxPhysicalDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetElementType(i32 missileId);  // 0 for a bad id
// Codes 0..42; 0 above.
inline constexpr i32 MISSILES_NUM_PARAM_CODES = 43;

// ---- damage ----

// What a missile hits with; zeroed by MissilesCalcDamage before it fills it.
struct MissileDamageRecord {
  i32 nFlags;  // MISSILE_DAMAGE_*
  i32 nPhysMin;  // 1/256
  i32 nPhysMax;
  i32 nElem1Min, nElem1Max, nElem1Len;
  i32 nElem2Min, nElem2Max;
  i32 nElem3Min, nElem3Max;
  i32 nElem4Min, nElem4Max, nElem4Len;  // element 12 too
  i32 nElem5Min, nElem5Max, nElem5Len, nElem5Count;
  i32 nElem6Min, nElem6Max;
  i32 nElem7Min, nElem7Max;
  i32 nElem8Min, nElem8Max;
  i32 nElem9Len;
  i32 nElem11Min, nElem11Max, nElem11Len;
  i32 nSpecialA, nSpecialB, nSpecialC;
  i32 nBonusPercent;
};
static_assert(sizeof(MissileDamageRecord) == 31 * 4);

enum : i32 {
  MISSILE_DAMAGE_SOURCE = 0x1,        // the weapon or source missile adds its damage
  MISSILE_DAMAGE_BONUS_CHANCE = 0x2,
  MISSILE_DAMAGE_SPECIAL = 0x4,       // copied to the missile's flag bit 1
  MISSILE_DAMAGE_HOLY_A = 0x100,
  MISSILE_DAMAGE_HOLY_B = 0x200,
  MISSILE_DAMAGE_HOLY_C = 0x400,
};

// Fills the record from the missile's row or skill, the owner's weapon or the
// source missile, and the owner's stats.
void MissilesCalcDamage(MissileDamageRecord* record, Unit* owner, Unit* source, Unit* missile, i32 level);
// Stores the record, the level and the source's stat 180 layers on the missile.
void MissileSetDamageStats(Unit* source, Unit* missile, const MissileDamageRecord* record, i32 level);
void MissileAddUnitDamageStats(Unit* unit, MissileDamageRecord* record, i32 shift);
// Multiplies the element fields by n/128 toward zero.
void MissileScaleDamageRecord(MissileDamageRecord* record, i32 n);
i32 MissileGetElementalPercentBonus(i32 element, Unit* unit, i32 value);
i32 MissileRollBonusChance(Unit* unit, Unit* item);
