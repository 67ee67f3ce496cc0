// The client's sound system for a game: start, stop, the per-frame tick that
// drives the other sound parts in a fixed order, the sound frame counter and
// the client random numbers drawn from the controlled unit's seed.
#pragma once

#include "Platform/PlatTypes.h"

struct MonTypeRecord;

void SoundSystemInit(u32 background);
void SoundSystemShutdown();
void SoundStopEverything();
void SoundTick();
u32 SoundGetFrame();
void SoundDebugDraw();

// Draws from the controlled unit's seed; 0 (nothing drawn) for n < 1 or
// without a controlled unit.
u32 ClientRandom(i32 n);
i32 ClientRandomRange(i32 lo, i32 hi);
i32 ClientRandomSpread(i32 d);
// The distance of a and b on a ring of n (0 for n < 1).
i32 RingDistance(i32 a, i32 b, i32 n);
float SoundVectorLength(float x, float y);
float SoundVectorLengthSquared(float x, float y);
float SoundFloatMin(float a, float b);
float SoundFloatMax(float a, float b);
float SoundFloatClamp(float v, float lo, float hi);
// The montype record of the index, the first one for an index outside the
// table (null for an empty table).
const MonTypeRecord* DataTablesGetMonTypeRecord(i32 index);

// The sound system's events as one line each ("init rows N envs E slots S
// mode M", "load ROW BYTES wait|async", "unload ROW", "bad ROW WHY",
// "shutdown"), for a tool that records them; null stops it.
using SoundEventSink = void (*)(const char* line);
void SoundSetEventSink(SoundEventSink sink);
void SoundReportEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
