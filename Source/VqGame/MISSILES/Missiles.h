// The server's missiles: creation from a record the caller fills, the
// missile branches of the unit creator and remover, the pierce roll and the
// removal of every missile of a game. A missile's per-frame event is run by
// MissileSrvDoFuncDispatchEvent (MissMode.h).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

inline constexpr u8 MISSILES_INTRO_ID = 0x73;
inline constexpr u32 MISSILES_INTRO_SIZE = 32;

enum : u32 {
  MISSILE_CREATE_AT_POINT = 0x1,
  MISSILE_CREATE_TARGET_OFFSET = 0x2,
  MISSILE_CREATE_VELOCITY = 0x4,
  MISSILE_CREATE_LOOPS = 0x8,
  MISSILE_CREATE_RAW_VELOCITY = 0x10,
  MISSILE_CREATE_TARGET_POINT = 0x20,
  MISSILE_CREATE_SKIP_FRAMES = 0x200,
  MISSILE_CREATE_TIME_TO_TARGET = 0x400,
  MISSILE_CREATE_ACTIVATE = 0x800,
  MISSILE_CREATE_TOHIT = 0x1000,
  MISSILE_CREATE_RANGE = 0x8000,
  MISSILE_CREATE_FLAG_2 = 0x10000,
};

struct MissileCreateParams {
  u32 dwFlags;
  Unit* hOwner;
  Unit* hOrigin;
  Unit* hTarget;
  i32 nMissile;
  i32 nX;
  i32 nY;
  i32 nTargetX;
  i32 nTargetY;
  i32 nVelocity;
  i32 nSkill;
  i32 nSkillLevel;
  i32 nLoops;
  i32 nSkipFrames;
  i32 nActivateFrames;
  i32 nToHit;
  i32 nRange;
  void (*pfnInit)(Unit* missile, void* argument);
  void* pInitArg;
};

// The missile, or null when nothing was made.
Unit* MissilesCreateMissile(KGAMEDATA* game, MissileCreateParams* params);
void MissilesInitUnit(KGAMEDATA* game, Unit* unit, u32 id);
void MissilesFreeUnit(KGAMEDATA* game, Unit* unit);
void MissilesRemoveAll(KGAMEDATA* game);
void MissilesRollPierce(Unit* owner, Unit* missile);
void MissilesSetDamageFromOwner(Unit* owner, Unit* origin, Unit* missile, i32 level);
// The blocking mask of a collide type; a type outside 0..8 counts as 0.
i32 MissilesGetCollisionMask(i32 collideType);
// The introduction of a "ClientSend" missile with an owner; the path target
// only withTarget.
void MissilesSendMissileToClient(ClientRecord* client, KGAMEDATA* game, Unit* missile, i32 withTarget);
// The event type of a missile's own frame.
inline constexpr i32 MISSILE_FRAME_EVENT = 0;
