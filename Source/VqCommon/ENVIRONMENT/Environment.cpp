/*
 * Runs an act's cycle of day and night and derives light intensity, direction and colour from it.
 * The angle is kept in ticks, and nCycleTime is the number of ticks per degree, so the two must
 * change together. Each update first advances the angle and perhaps the phase, then recomputes
 * intensity and colour, and last applies the fixed colour of the tinted level. The server tick
 * only advances time and reports changes. Act index 3 and the darkened state follow rules of their
 * own.
 */
#include "VqCommon/ENVIRONMENT/Environment.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// Chosen by nSpeedIndex. At index 0 a full turn is 360 * 128 = 46080 ticks.
constexpr i32 kSpeed[3] = {128, 4, 8};  // ticks per degree
// Read only when EnvApplySpeedIndex runs, so a new value does not touch an environment until then.
std::atomic<u32> gDayTicks{0};           // a probe's short day, 0 for none

// Each row is one phase: start degree, time-of-day code, then the colour at its start. The rows
// are in cycle order, and index 5 is followed by index 0.
constexpr EnvPhase kTables[3][NUM_CYCLES] = {
    // normal
    {{320, 3, 125, 144, 243},
     {340, 3, 208, 184, 131},
     {0, 0, 255, 255, 255},
     {160, 1, 255, 255, 255},
     {180, 1, 194, 152, 193},
     {200, 2, 125, 144, 243}},
    // act index 3
    {{340, 3, 243, 70, 243},
     {350, 3, 208, 184, 131},
     {0, 0, 255, 20, 20},
     {180, 1, 255, 255, 30},
     {190, 1, 20, 152, 193},
     {200, 2, 125, 144, 243}},
    // darkened
    {{300, 3, 0, 30, 243},
     {0, 0, 0, 30, 244},
     {60, 1, 0, 30, 243},
     {120, 2, 0, 30, 243},
     {180, 2, 0, 30, 244},
     {240, 2, 0, 30, 243}},
};
const EnvPhase* const kNormal = kTables[0];
const EnvPhase* const kAct3 = kTables[1];
const EnvPhase* const kDark = kTables[2];

// Decides when phases change. Act index 3 uses its own times only while darkened; otherwise every
// act follows the normal table.
const EnvPhase* TimingTable(const Environment* env, i32 actIndex) {
  if (env->bDarkened) return actIndex == 3 ? kAct3 : kDark;
  return kNormal;
}

// Decides the colours, where act index 3 has its own table whether darkened or not.
const EnvPhase* ColourTable(const Environment* env, i32 actIndex) {
  if (actIndex == 3) return kAct3;
  return env->bDarkened ? kDark : kNormal;
}

// The phase index is kept in 0..5 by every writer; a record that broke it is
// the program's own fault.
i32 Phase(const Environment* env) {
  if (env->nCycleIndex < 0 || env->nCycleIndex >= NUM_CYCLES) ERROR_HALT(__LINE__);
  return env->nCycleIndex;
}

// A null act is fatal, but an act without an environment gives null, which callers must handle.
Environment* Env(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptEnvironment;
}

i32 LevelOf(GameRoom* room) { return room ? DungeonGetLevelId(room) : 0; }

i32 ActIndexOf(i32 levelId) { return DungeonGetActFromLevelId(levelId); }

// Intensity, colour and the tinted level's colour for a level.
void FullUpdate(Environment* env, i32 levelId) {
  // The tint comes last because it overwrites the colour that EnvUpdateColour has just blended.
  const i32 actIndex = ActIndexOf(levelId);
  EnvUpdateIntensity(env, levelId, actIndex);
  EnvUpdateColour(env, actIndex);
  EnvApplyLevelTint(env, levelId);
}

// Brightness that act index 3 moves toward, by level. No target is 0, so EnvUpdateIntensity can
// take 0 to mean that nothing is set yet.
i32 Act3Target(i32 levelId) {
  switch (levelId) {
    case 103: return 128;
    case 104: return 64;
    case 105: return 56;
    case 106: return 48;
    default: return 16;
  }
}

}  // namespace

const EnvPhase* EnvGetPhaseTable(i32 table) {
  if (table < 0 || table > 2) ERROR_HALT(__LINE__);
  return kTables[table];
}

Environment* EnvCreate(PoolSystem* pool) {
  auto* env = static_cast<Environment*>(MEM_POOL_ALLOC(pool, sizeof(Environment)));
  std::memset(env, 0, sizeof(*env));
  env->nCycleIndex = 2;
  env->nSpeedIndex = 0;
  // The ticks per degree must be known before the angle and the light are worked out from them.
  EnvApplySpeedIndex(env);
  env->eTimeOfDay = kNormal[2].eTimeOfDay;
  env->nCurrentAngle = kNormal[2].nStartDegree * env->nCycleTime;
  EnvUpdateIntensity(env, 0, 0);
  EnvUpdateColour(env, 0);
  env->dwCreateTick = PlatGetTickCount();
  return env;
}

void EnvFree(PoolSystem* pool, Environment* env) {
  if (env) MEM_POOL_FREE(pool, env);
}

void EnvSetDayTicks(u32 frames) { gDayTicks.store(frames); }

void EnvApplySpeedIndex(Environment* env) {
  if (!env || env->nSpeedIndex < 0 || env->nSpeedIndex > 2) ERROR_HALT(__LINE__);
  env->nCycleTime = kSpeed[env->nSpeedIndex];
  const u32 day = gDayTicks.load();
  // The short day replaces only speed 0, with at least 1 tick per degree: 720 ticks give 2, and
  // 100 give 1.
  if (day && env->nSpeedIndex == 0) env->nCycleTime = day / 360 > 0 ? static_cast<i32>(day / 360) : 1;
}

void EnvApplyLevelTint(Environment* env, i32 levelId) {
  if (!env) ERROR_HALT(__LINE__);
  if (levelId != ENV_LEVEL_TINTED) return;
  env->bRed = 245;
  env->bGreen = 240;
  env->bBlue = 255;
}

// Moves the angle to the start of the current phase without changing the phase. Needed whenever
// the phase or the ticks per degree have been changed by hand.
void EnvResetPhaseStart(Environment* env) {
  if (!env) ERROR_HALT(__LINE__);
  const EnvPhase& p = (env->bDarkened ? kDark : kNormal)[Phase(env)];
  env->eTimeOfDay = p.eTimeOfDay;
  env->nCurrentAngle = p.nStartDegree * env->nCycleTime;
}

void EnvAdvanceTime(Environment* env, i32 actIndex) {
  if (!env) ERROR_HALT(__LINE__);
  // A darkened act moves 1 tick per call. Otherwise act index 3 moves 16, and a phase with time
  // code 2 moves 10 in act index 2 and 2 elsewhere.
  i32 step = 1;
  if (!env->bDarkened) {
    if (actIndex == 3)
      step = 16;
    else if (kNormal[Phase(env)].eTimeOfDay == 2)
      step = actIndex == 2 ? 10 : 2;  // nights pass faster
  }
  env->nCurrentAngle += step;
  if (env->nCurrentAngle >= 360 * env->nCycleTime) env->nCurrentAngle = 0;
  const i32 next = (Phase(env) + 1) % NUM_CYCLES;
  const EnvPhase& p = TimingTable(env, actIndex)[next];
  // At most one phase is passed per call, and the overshoot is dropped. At 128 ticks per degree
  // phase 3 starts at 160 * 128 = 20480: reaching 20481 from phase 2 enters it and sets the angle
  // back to 20480.
  if (env->nCurrentAngle > p.nStartDegree * env->nCycleTime) {
    env->nCycleIndex = next;
    env->eTimeOfDay = p.eTimeOfDay;
    env->nCurrentAngle = p.nStartDegree * env->nCycleTime;
  }
}

void EnvUpdateIntensity(Environment* env, i32 levelId, i32 actIndex) {
  if (!env) ERROR_HALT(__LINE__);
  if (actIndex == 3) {
    const i32 target = Act3Target(levelId);
    // The first value is taken at once; later ones move by 1 per call, so going from level 103 to
    // 104 fades from 128 to 64 in 64 calls.
    if (env->nIntensity == 0)
      env->nIntensity = target;
    else if (env->nIntensity < target)
      ++env->nIntensity;
    else if (env->nIntensity > target)
      --env->nIntensity;
    return;
  }
  if (env->bDarkened) {
    // Falls by 8 per call and settles at 32, even after passing it: 45, 37, 29, 32.
    if (env->nIntensity > 32)
      env->nIntensity -= 8;
    else if (env->nIntensity < 32)
      env->nIntensity = 32;
    return;
  }
  // A fixed brightness. Like the two branches above, it returns early and leaves the light
  // direction as it was.
  if (levelId == ENV_LEVEL_TINTED) {
    env->nIntensity = 200;
    return;
  }
  // Whole degrees only, so the light moves in steps of one degree.
  const i32 degree = env->nCycleTime ? env->nCurrentAngle / env->nCycleTime : 0;
  const float a = static_cast<float>(degree) * std::numbers::pi_v<float> / 180.0f;
  env->fLightX = -std::cos(a);
  env->fLightY = 0.0f;
  // In the second half of the turn the sine is negative, and halving it keeps that half from
  // getting too dark.
  env->fLightZ = env->nCurrentAngle < 180 * env->nCycleTime ? std::sin(a) : std::sin(a) * 0.5f;
  // Degree 0 gives 128, degree 270 gives 64, and degree 90 gives 256, which is cut to 255, or to
  // 170 in act index 4.
  i32 intensity = static_cast<i32>(env->fLightZ * 128.0f + 128.0f + 0.5f);
  const i32 top = actIndex == 4 ? 170 : 255;
  if (intensity < 0) intensity = 0;
  if (intensity > top) intensity = top;
  env->nIntensity = intensity;
}

void EnvUpdateColour(Environment* env, i32 actIndex) {
  if (!env) ERROR_HALT(__LINE__);
  // Blends from the current phase's colour to the next one's by the share of the span covered. In
  // the normal table at 170 degrees, halfway from 160 to 180, red goes from 255 toward 194 and
  // comes out as 225.
  const EnvPhase* table = ColourTable(env, actIndex);
  const EnvPhase& a = table[Phase(env)];
  const EnvPhase& b = table[(Phase(env) + 1) % NUM_CYCLES];
  const i32 from = a.nStartDegree * env->nCycleTime, to = b.nStartDegree * env->nCycleTime;
  // No two neighbouring phases start together, but a zero span must not divide.
  const double f = to != from ? static_cast<double>(env->nCurrentAngle - from) / static_cast<double>(to - from) : 0.0;
  auto channel = [f](u8 c, u8 d) {
    return static_cast<u8>(c + static_cast<i32>(f * (static_cast<i32>(d) - static_cast<i32>(c)) + 0.5));
  };
  env->bRed = channel(a.bRed, b.bRed);
  env->bGreen = channel(a.bGreen, b.bGreen);
  env->bBlue = channel(a.bBlue, b.bBlue);
}

// The client's step. Returns 1 only when the time-of-day code changes; a new phase with the same
// code gives 0.
i32 EnvUpdate(WorldAct* act, GameRoom* room) {
  Environment* env = Env(act);
  if (!env) return 0;
  const i32 levelId = LevelOf(room);
  const i32 before = env->eTimeOfDay;
  EnvAdvanceTime(env, ActIndexOf(levelId));
  FullUpdate(env, levelId);
  return env->eTimeOfDay != before;
}

// Advances time without touching intensity or colour. Returns 1 on a new phase or time code, or
// when the angle has drifted far enough since the last report.
i32 EnvServerTick(WorldAct* act, i32 actIndex) {
  Environment* env = Env(act);
  if (!env) return 0;
  const i32 phase = env->nCycleIndex, code = env->eTimeOfDay;
  EnvAdvanceTime(env, actIndex);
  i32 changed = env->nCycleIndex != phase || env->eTimeOfDay != code;
  const i32 degree = env->nCycleTime ? env->nCurrentAngle / env->nCycleTime : 0;
  const i32 moved = degree - env->nLastReportDegree;
  // The reference degree is renewed only here, not on a phase change. From a reference of 0,
  // degree 16 is still quiet and degree 17 reports; a jump back past 0 counts through the negative
  // test.
  if (moved > 16 || moved < -16) {
    env->nLastReportDegree = degree;
    changed = 1;
  }
  return changed;
}

i32 EnvironmentChanged(WorldAct* act, i32 actIndex) { return EnvServerTick(act, actIndex); }

void EnvSetTimeOfDay(WorldAct* act, GameRoom* room, i32 phase, i32 angle, u32 darkened) {
  Environment* env = Env(act);
  // The arguments are checked before the environment, so bad values halt even on an act that has
  // none.
  if (phase < 0 || phase >= NUM_CYCLES || angle < 0) ERROR_HALT(__LINE__);
  if (!env) return;
  const i32 levelId = LevelOf(room), actIndex = ActIndexOf(levelId);
  // Only an angle beyond a full turn is reset; one of exactly 360 degrees is kept.
  if (angle > 360 * env->nCycleTime) angle = 0;
  env->nCycleIndex = phase;
  env->nCurrentAngle = angle;
  env->eTimeOfDay = (darkened ? kDark : kNormal)[phase].eTimeOfDay;
  EnvUpdateIntensity(env, levelId, actIndex);  // with the darkened flag as it was
  env->bDarkened = darkened;
  // Going dark replaces the given angle with the start of the phase in the dark table, then works
  // out the light again under the new flag.
  if (darkened) {
    EnvResetPhaseStart(env);
    EnvUpdateIntensity(env, levelId, actIndex);
    EnvUpdateColour(env, actIndex);
  }
  EnvApplyLevelTint(env, levelId);
}

void EnvStartDarkCycle(WorldAct* act) {
  Environment* env = Env(act);
  if (!env) return;
  // The speed is set first, since EnvResetPhaseStart multiplies by the new ticks per degree: dark
  // phase 0 starts at 300 * 4 = 1200.
  env->nSpeedIndex = 1;
  EnvApplySpeedIndex(env);
  env->nCycleIndex = 0;
  env->nCurrentAngle = 0;
  env->eTimeOfDay = kDark[0].eTimeOfDay;
  EnvUpdateIntensity(env, 0, 0);
  env->bDarkened = 1;
  EnvResetPhaseStart(env);
  EnvUpdateIntensity(env, 0, 0);
  EnvUpdateColour(env, 0);
}

void EnvironmentStartDarkness(WorldAct* act) { EnvStartDarkCycle(act); }

// Returns to speed 0 and phase 2 at angle 0. The flag is cleared last, so the intensity call still
// takes the dark branch if the act was darkened; colour is left to the next EnvUpdate.
void EnvResetCycle(WorldAct* act) {
  Environment* env = Env(act);
  if (!env) return;
  env->nSpeedIndex = 0;
  EnvApplySpeedIndex(env);
  env->nCycleIndex = 2;
  env->nCurrentAngle = 0;
  env->eTimeOfDay = kNormal[2].eTimeOfDay;
  EnvUpdateIntensity(env, 0, 0);
  env->bDarkened = 0;
}

void EnvironmentEndDarkness(WorldAct* act) { EnvResetCycle(act); }

void EnvAdvancePhase(WorldAct* act, GameRoom* room) {
  Environment* env = Env(act);
  if (!env) return;
  // The index moves first, because EnvResetPhaseStart reads it to find the new angle.
  env->nCycleIndex = (Phase(env) + 1) % NUM_CYCLES;
  EnvResetPhaseStart(env);
  FullUpdate(env, LevelOf(room));
}

void EnvCycleSpeed(WorldAct* act, GameRoom* room) {
  Environment* env = Env(act);
  if (!env) return;
  env->nSpeedIndex = (env->nSpeedIndex + 1) % 3;
  EnvApplySpeedIndex(env);
  // The old angle was counted in the old ticks per degree: 20480 is degree 160 at 128 ticks but
  // degree 5120 at 4, so it is set anew from the phase.
  EnvResetPhaseStart(env);
  FullUpdate(env, LevelOf(room));
}

// Without an environment the outputs are left untouched, so callers should set them beforehand;
// EnvGetCycleState writes zeros instead.
void EnvGetAmbientColor(WorldAct* act, u8* red, u8* green, u8* blue) {
  const Environment* env = Env(act);
  if (!env) return;
  if (red) *red = env->bRed;
  if (green) *green = env->bGreen;
  if (blue) *blue = env->bBlue;
}

i32 EnvGetIntensity(WorldAct* act) {
  const Environment* env = Env(act);
  return env ? env->nIntensity : 0;
}

// The degree is optional and is converted from ticks; a zero cycle time gives 0 rather than a
// division by zero.
i32 EnvGetTimeOfDay(WorldAct* act, i32* degree) {
  const Environment* env = Env(act);
  if (degree) *degree = env && env->nCycleTime ? env->nCurrentAngle / env->nCycleTime : 0;
  return env ? env->eTimeOfDay : 0;
}

i32 EnvGetCycleIndex(WorldAct* act) {
  const Environment* env = Env(act);
  return env ? env->nCycleIndex : 0;
}

i32 EnvGetPeriod(WorldAct* act) { return EnvGetCycleIndex(act); }

// The angle is handed out in ticks, the same unit EnvSetTimeOfDay takes, so it has meaning only
// together with the cycle time.
void EnvGetCycleState(WorldAct* act, u32* phase, u32* angle, u8* darkened) {
  const Environment* env = Env(act);
  if (phase) *phase = env ? static_cast<u32>(env->nCycleIndex) : 0;
  if (angle) *angle = env ? static_cast<u32>(env->nCurrentAngle) : 0;
  if (darkened) *darkened = env && env->bDarkened ? 1 : 0;
}

void EnvironmentGetActValues(WorldAct* act, u32* phase, u32* angle, u8* darkened) {
  EnvGetCycleState(act, phase, angle, darkened);
}

// The direction is renewed only by the ordinary branch of EnvUpdateIntensity; in act index 3, in
// the dark or on the tinted level it is the last one computed. The fourth value is always 0.
void EnvGetLightDirection(WorldAct* act, float* x, float* y, float* z, float* w) {
  const Environment* env = Env(act);
  if (x) *x = env ? env->fLightX : 0.0f;
  if (y) *y = env ? env->fLightY : 0.0f;
  if (z) *z = env ? env->fLightZ : 0.0f;
  if (w) *w = 0.0f;
}

i32 EnvGetCycleTime(WorldAct* act) {
  const Environment* env = Env(act);
  return env ? env->nCycleTime : 0;
}

// The call to Env is kept for its check: a null act halts here as in the other getters.
i32 EnvGetSpareValue(WorldAct* act) {
  Env(act);
  return 0;
}
