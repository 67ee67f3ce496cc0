// Missiles: every arrow, spell and explosion of the game, with the numbers of
// its client and server functions, its formulas (compiled into the missile
// code buffer, twin "misscode"), damage by level, speed and collision.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Collision types are 0-8; larger values load as 8.
inline constexpr u8 MISSILES_MAX_COLLIDE_TYPE = 8;
inline constexpr i32 NUM_MISSILE_FORMULAS = 7;

// Flag bits of a missile.
enum : u32 {
  MISSILE_LAST_COLLIDE = 1u << 0,
  MISSILE_EXPLOSION = 1u << 1,
  MISSILE_PIERCE = 1u << 2,
  MISSILE_CAN_SLOW = 1u << 3,
  MISSILE_CAN_DESTROY = 1u << 4,
  MISSILE_CLIENT_SEND = 1u << 5,
  MISSILE_GET_HIT = 1u << 6,
  MISSILE_SOFT_HIT = 1u << 7,
  MISSILE_APPLY_MASTERY = 1u << 8,
  MISSILE_RETURN_FIRE = 1u << 9,
  MISSILE_TOWN = 1u << 10,
  MISSILE_SRC_TOWN = 1u << 11,
  MISSILE_NO_MULTI_SHOT = 1u << 12,
  MISSILE_NO_UNIQUE_MOD = 1u << 13,
  MISSILE_HALF_2H_SRC = 1u << 14,
  MISSILE_MISSILE_SKILL = 1u << 15,
};

// missiles, 420 bytes a record. Missile, sound, overlay and skill links hold
// a row, 0xFFFF none; formulas an offset into the missile code, -1 none.
struct MissilesRecord {
  u16 wMissile;
  u8 reserved2[2];
  u32 dwFlags;
  i16 nCltDoFunc;
  i16 nCltHitFunc;
  i16 nSrvDoFunc;
  i16 nSrvHitFunc;
  i16 nSrvDmgFunc;
  u16 wTravelSound;
  u16 wHitSound;
  u16 wExplosionMissile;
  u16 wSubMissile1;
  u16 wSubMissile2;
  u16 wSubMissile3;
  u16 wCltSubMissile1;
  u16 wCltSubMissile2;
  u16 wCltSubMissile3;
  u16 wHitSubMissile1;
  u16 wHitSubMissile2;
  u16 wHitSubMissile3;
  u16 wHitSubMissile4;
  u16 wCltHitSubMissile1;
  u16 wCltHitSubMissile2;
  u16 wCltHitSubMissile3;
  u16 wCltHitSubMissile4;
  u16 wProgSound;
  u16 wProgOverlay;
  i32 nParam1;
  i32 nParam2;
  i32 nParam3;
  i32 nParam4;
  i32 nParam5;
  i32 nSHitPar1;
  i32 nSHitPar2;
  i32 nSHitPar3;
  i32 nCltParam1;
  i32 nCltParam2;
  i32 nCltParam3;
  i32 nCltParam4;
  i32 nCltParam5;
  i32 nCHitPar1;
  i32 nCHitPar2;
  i32 nCHitPar3;
  i32 nDParam1;
  i32 nDParam2;
  i32 nSrvCalc1;
  i32 nCltCalc1;
  i32 nSHitCalc1;
  i32 nCHitCalc1;
  i32 nDmgCalc1;
  u8 nHitClass;
  u8 reserved149[1];
  i16 nRange;
  i16 nLevRange;
  u8 nVel;
  u8 nVelLev;
  u8 nMaxVel;
  u8 reserved157[1];
  i16 nAccel;
  i16 nAnimRate;
  i16 nXOffset;
  i16 nYOffset;
  i16 nZOffset;
  i32 nHitFlags;
  i16 nResultFlags;
  u8 nKnockBack;
  u8 reserved175[1];
  i32 nMinDamage;
  i32 nMaxDamage;
  i32 nMinLevDam1;
  i32 nMinLevDam2;
  i32 nMinLevDam3;
  i32 nMinLevDam4;
  i32 nMinLevDam5;
  i32 nMaxLevDam1;
  i32 nMaxLevDam2;
  i32 nMaxLevDam3;
  i32 nMaxLevDam4;
  i32 nMaxLevDam5;
  i32 nDmgSymPerCalc;
  u8 nEType;
  u8 reserved229[3];
  i32 nEMin;
  i32 nEMax;
  i32 nMinELev1;
  i32 nMinELev2;
  i32 nMinELev3;
  i32 nMinELev4;
  i32 nMinELev5;
  i32 nMaxELev1;
  i32 nMaxELev2;
  i32 nMaxELev3;
  i32 nMaxELev4;
  i32 nMaxELev5;
  i32 nEDmgSymPerCalc;
  i32 nELen;
  i32 nELevLen1;
  i32 nELevLen2;
  i32 nELevLen3;
  u8 nCltSrcTown;
  u8 nSrcDamage;
  u8 nSrcMissDmg;
  u8 nHoly;
  u8 nLight;
  u8 nFlicker;
  u8 nRed;
  u8 nGreen;
  u8 nBlue;
  u8 nInitSteps;
  u8 nActivate;
  u8 nLoopAnim;
  char szCelFile[64];
  u8 nAnimLen;
  u8 reserved377[3];
  i32 nRandStart;
  u8 nSubLoop;
  u8 nSubStart;
  u8 nSubStop;
  u8 nCollideType;
  u8 nCollision;
  u8 nClientCol;
  u8 nCollideKill;
  u8 nCollideFriend;
  u8 nNextHit;
  u8 nNextDelay;
  u8 nSize;
  u8 nToHit;
  u8 nAlwaysExplode;
  u8 nTrans;
  u8 nQty;
  u8 reserved399[1];
  i32 nSpecialSetup;
  u16 wSkill;
  u8 nHitShift;
  u8 reserved407[5];
  i32 nDamageRate;
  u8 nNumDirections;
  u8 nAnimSpeed;
  u8 nLocalBlood;
  u8 reserved419[1];
};
static_assert(sizeof(MissilesRecord) == 420);
static_assert(offsetof(MissilesRecord, dwFlags) == 4 &&
              offsetof(MissilesRecord, wTravelSound) == 18 &&
              offsetof(MissilesRecord, wProgOverlay) == 54 &&
              offsetof(MissilesRecord, nParam1) == 56 &&
              offsetof(MissilesRecord, nSrvCalc1) == 128 &&
              offsetof(MissilesRecord, nDmgCalc1) == 144 &&
              offsetof(MissilesRecord, nHitClass) == 148 &&
              offsetof(MissilesRecord, nVel) == 154 &&
              offsetof(MissilesRecord, nHitFlags) == 168 &&
              offsetof(MissilesRecord, nMinDamage) == 176 &&
              offsetof(MissilesRecord, nDmgSymPerCalc) == 224 &&
              offsetof(MissilesRecord, nEType) == 228 &&
              offsetof(MissilesRecord, nEDmgSymPerCalc) == 280 &&
              offsetof(MissilesRecord, nCltSrcTown) == 300 &&
              offsetof(MissilesRecord, szCelFile) == 312 &&
              offsetof(MissilesRecord, nAnimLen) == 376 &&
              offsetof(MissilesRecord, nRandStart) == 380 &&
              offsetof(MissilesRecord, nCollideType) == 387 &&
              offsetof(MissilesRecord, nSpecialSetup) == 400 &&
              offsetof(MissilesRecord, wSkill) == 404 &&
              offsetof(MissilesRecord, nDamageRate) == 412 &&
              offsetof(MissilesRecord, nLocalBlood) == 418);

// The offsets of the formula fields in a record.
extern const u32 kMissileFormulaOffsets[NUM_MISSILE_FORMULAS];

// Creates the name index, loads missiles, clamps the collision types, loads
// the code twin "misscode" and checks every formula offset against it.
void DataTablesLoadMissiles(HKARCHIVE archive);
void DataTablesFreeMissiles();
// The record, null outside the table.
MissilesRecord* DataTablesGetMissileRecord(i32 missile);
// "Vel" + "VelLev" x level / 8 (toward zero); 0 outside the table.
i32 DataTablesGetMissileVelocity(i32 missile, i32 level);
// The column callback of the formula columns: compiles the cell into the
// missile code and stores the offset (-1 for an absent, empty or failing cell).
i32 DataTablesCompileMissileFormula(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// Formula vocabulary: "min" 0, "max" 1, "rand" 2, "skill" 3, "miss" 4, else -1.
i32 DataTablesMissileFormulaFunction(const char* name);
i32 DataTablesMissileFormulaSymbol(const char* name, i32* constant, i32 op, i32 function);
// The code of a formula offset of the loaded table and the bytes from there
// to the buffer's end; null for -1 or an offset outside the buffer.
const u8* DataTablesGetMissileCode(i32 offset, i32* length);

// The loader's post-load step on the loaded rows and code: clamps the
// collision types and checks the formula offsets; false with the row and
// reason for an offset at or past the code's end.
bool DataTablesFixMissiles(char* why, u32 whySize, i32* badRow);
