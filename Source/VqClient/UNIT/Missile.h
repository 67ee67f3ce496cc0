// The client's own missiles: look-alikes of the server's, made from a
// creation record (when a monster attacks, when the server says a missile was
// fired, when a missile bursts), then stepped each frame, tested against the
// units they may hit, and ended on a hit, a wall, a landing or their range.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct LightRecord;

enum : u32 {
  CLT_MISSILE_AT_POINT = 0x0001,
  CLT_MISSILE_TARGET_OFFSET = 0x0002,
  CLT_MISSILE_VELOCITY = 0x0004,
  CLT_MISSILE_LOOPS = 0x0008,
  CLT_MISSILE_RAW_VELOCITY = 0x0010,
  CLT_MISSILE_TARGET_POINT = 0x0020,
  CLT_MISSILE_ARC = 0x0100,
  CLT_MISSILE_ELAPSED = 0x0200,
  CLT_MISSILE_FIT_DISTANCE = 0x0400,
  CLT_MISSILE_ACTIVATE = 0x0800,
  CLT_MISSILE_RANDOM_FACING = 0x2000,
  CLT_MISSILE_NO_LIGHT = 0x4000,
  CLT_MISSILE_RANGE = 0x8000,
  CLT_MISSILE_FROM_SERVER = 0x40000000,  // no effect on the client
};

// Zero-filled by every caller.
struct ClientMissileParams {
  u32 flags;
  Unit* owner;
  Unit* source;
  Unit* target;
  i32 missile;
  i32 x, y;
  i32 targetX, targetY;
  i32 height;
  i32 velocity;
  i32 skill;
  i32 level;
  i32 loops;
  i32 unusedA, unusedB;
  i32 elapsed;
  i32 activateOffset;
  i32 unusedC;
  i32 range;
  u8 forceLight;
  void (*callback)(Unit* missile, u32 argument);
  u32 callbackArgument;
};

// The most missiles the client holds at once; creation beyond makes nothing.
inline constexpr i32 CLT_MISSILE_CAP = 2048;
i32 MissileCltCount();

inline constexpr i32 CLT_MISSILE_DO_SLOTS = 91;
inline constexpr i32 CLT_MISSILE_HIT_SLOTS = 81;
using MissileCltDoFunc = void (*)(Unit* missile);
using MissileCltHitFunc = i32 (*)(Unit* missile, Unit* target);
extern const MissileCltDoFunc (&MissileCltDoFuncTable)[CLT_MISSILE_DO_SLOTS];
extern const MissileCltHitFunc (&MissileCltHitFuncTable)[CLT_MISSILE_HIT_SLOTS];

Unit* ClientCreateMissile(ClientMissileParams* params);
Unit* ClientCreateMissileAtPoint(Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level);
Unit* ClientCreateMissileFromUnit(Unit* source, i32 missile, i32 targetX, i32 targetY, i32 skill, i32 level);
Unit* ClientCreateMissileArc(Unit* unit, i32 missile, i32 dx, i32 dy, i32 targetX, i32 targetY, i32 skill, i32 level,
                             i32 height);
Unit* ClientCreateMissileToOwnerTarget(Unit* unit, i32 missile, i32 skill, i32 level);
// Server message 0x73 (32 bytes): the missile it names, or null (a class the
// table lacks is dropped with a log line).
Unit* ClientCreateMissileFromMessage(const u8* message);

void MissileClientInit(Unit* missile, GameRoom* room, i32 x, i32 y);
void MissileClientFree(Unit* missile);
void MissileCltDoDispatch(Unit* missile);
void MissileCltDo1(Unit* missile);
void MissileCltDo43(Unit* missile);
i32 MissileCltHit40(Unit* missile, Unit* target);
Unit* MissileCltHitDispatch(Unit* missile, Unit* target, BOOL wall);
BOOL MissileCltPierceCheck(Unit* missile);
void MissileClientRemove(Unit* missile);
void MissileCltFlicker(Unit* missile);
i32 MissileGetActivateFrame(Unit* missile);
void MissileSetActivateFrame(Unit* missile, i32 frame);
// The missile's own light, or null; removing it frees it at once.
LightRecord* MissileCltGetLight(Unit* missile);
void MissileCltRemoveLight(Unit* missile);
// A new light of the missile's own in place of the one it had (none while
// lights are off); it goes with the missile.
LightRecord* MissileCltReplaceLight(Unit* missile, i32 radius, u8 intensity, u8 red, u8 green, u8 blue);
BOOL MissileLightsEnabled();
void MissileLightsSetEnabled(BOOL on);
// The owner monster's modifier hook for a missile it made.
void MonsterClientOnMissile(Unit* owner, Unit* missile);
