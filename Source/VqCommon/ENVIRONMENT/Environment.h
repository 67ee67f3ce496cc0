// The day cycle of an act: time of day as an angle, six phases, the light
// intensity, ambient colour and light direction that follow from it.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct PoolSystem;
struct WorldAct;

inline constexpr i32 NUM_CYCLES = 6;
inline constexpr i32 ENV_LEVEL_TINTED = 120;  // a level of fixed light and colour

struct Environment {
  i32 nCycleIndex;        // current phase 0..5
  i32 eTimeOfDay;         // 0 day, 1 dusk, 2 night, 3 dawn
  i32 nCurrentAngle;      // ticks into the day, 0 .. 360 x nCycleTime
  i32 nIntensity;         // 0..255
  u32 dwCreateTick;
  u8 bRed, bGreen, bBlue;
  float fLightX, fLightY, fLightZ;
  i32 nCycleTime;         // ticks per degree
  i32 nSpeedIndex;        // 0, 1 or 2
  u32 bDarkened;
  i32 nLastReportDegree;  // the server's last reported degree
};

// A phase of a cycle table: its start degree, time-of-day code and colour.
struct EnvPhase {
  i32 nStartDegree;
  i32 eTimeOfDay;
  u8 bRed, bGreen, bBlue;
};

// Phase 2 at angle 0 of the normal cycle, 128 ticks a degree, lit for level 0.
Environment* EnvCreate(PoolSystem* pool);
void EnvFree(PoolSystem* pool, Environment* env);

// Client tick of the act for the room's level: time, intensity, colour. 1 when
// the time of day changed.
i32 EnvUpdate(WorldAct* act, GameRoom* room);
// Server tick: time only. 1 when the phase or time of day changed or the
// degree moved more than 16 from the last report (which then takes it); 0
// without an environment.
i32 EnvServerTick(WorldAct* act, i32 actIndex);
i32 EnvironmentChanged(WorldAct* act, i32 actIndex);  // = EnvServerTick

// Sets phase and angle as a client learns them; a phase outside 0..5 or a
// negative angle is fatal (callers drop such messages first).
void EnvSetTimeOfDay(WorldAct* act, GameRoom* room, i32 phase, i32 angle, u32 darkened);
// The darkened cycle at 4 ticks a degree, and back to the normal one.
void EnvStartDarkCycle(WorldAct* act);
void EnvironmentStartDarkness(WorldAct* act);  // = EnvStartDarkCycle
void EnvResetCycle(WorldAct* act);
void EnvironmentEndDarkness(WorldAct* act);  // = EnvResetCycle
// Jumps to the start of the next phase.
void EnvAdvancePhase(WorldAct* act, GameRoom* room);
// The next speed of the table (128, 4, 8 ticks a degree), at the phase's start.
void EnvCycleSpeed(WorldAct* act, GameRoom* room);

// Getters: without an environment they answer 0 (and leave the colour alone).
void EnvGetAmbientColor(WorldAct* act, u8* red, u8* green, u8* blue);
i32 EnvGetIntensity(WorldAct* act);
// The time-of-day code; *degree (when not null) angle / nCycleTime.
i32 EnvGetTimeOfDay(WorldAct* act, i32* degree);
i32 EnvGetCycleIndex(WorldAct* act);
i32 EnvGetPeriod(WorldAct* act);  // = EnvGetCycleIndex
// Phase, angle and the darkened flag: the values an act's clients are sent.
void EnvGetCycleState(WorldAct* act, u32* phase, u32* angle, u8* darkened);
void EnvironmentGetActValues(WorldAct* act, u32* phase, u32* angle, u8* darkened);  // = EnvGetCycleState
void EnvGetLightDirection(WorldAct* act, float* x, float* y, float* z, float* w);
i32 EnvGetCycleTime(WorldAct* act);
i32 EnvGetSpareValue(WorldAct* act);

// A probe's short day: the normal cycle takes about `frames` ticks, so a
// test sees the day move (0, the default, keeps the speed table's). For the
// whole process, client and server alike.
void EnvSetDayTicks(u32 frames);

// Single steps of the cycle on an environment.
// nCycleTime from the speed table by nSpeedIndex (the short day's for the
// normal speed when one is set).
void EnvApplySpeedIndex(Environment* env);
// The fixed colour of the tinted level when levelId is it.
void EnvApplyLevelTint(Environment* env, i32 levelId);
// Time of day and angle at the current phase's start (darkened or normal).
void EnvResetPhaseStart(Environment* env);
// One tick of time in an act.
void EnvAdvanceTime(Environment* env, i32 actIndex);
void EnvUpdateIntensity(Environment* env, i32 levelId, i32 actIndex);
void EnvUpdateColour(Environment* env, i32 actIndex);
// The phase tables: 0 normal, 1 act index 3, 2 darkened.
const EnvPhase* EnvGetPhaseTable(i32 table);
