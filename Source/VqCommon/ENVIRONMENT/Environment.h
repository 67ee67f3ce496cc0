// The day cycle of an act. No act exists yet: the time of day reads 0.
#pragma once

#include "Platform/PlatTypes.h"

struct WorldAct;

// The time-of-day code; *degree (when not null) the elapsed part of the cycle.
i32 EnvGetTimeOfDay(WorldAct* act, i32* degree);

struct PoolSystem;
struct Environment;
Environment* EnvCreate(PoolSystem* pool);
void EnvFree(PoolSystem* pool, Environment* env);
// Server tick: 1 when the phase, the time of day or the reported degree moved.
i32 EnvServerTick(WorldAct* act, i32 actIndex);
