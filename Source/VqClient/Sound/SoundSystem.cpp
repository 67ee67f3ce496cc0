/*
 * Starts and stops the sound parts in a fixed order and advances them from SoundTick, which hands
 * one frame number to the ambience, music, preload and instance updates. That number restarts at 0
 * on init and grows after the updates, so all four see the same value within a tick. An optional
 * sink receives formatted event lines. The remaining functions are helpers: random draws from the
 * controlled unit's seed, a ring distance, float math and a montype lookup.
 */
#include "VqClient/Sound/SoundSystem.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Platform/PlatThread.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {
u32 gFrame = 0;
SoundEventSink gSink = nullptr;
}  // namespace

void SoundSetEventSink(SoundEventSink sink) { gSink = sink; }

// Without a sink nothing is formatted. A line longer than 159 characters is cut to fit the buffer.
void SoundReportEvent(const char* format, ...) {
  if (!gSink) return;
  char line[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  gSink(line);
}

void SoundSystemInit(u32 background) {
  if (!VqSoundIsEnabled()) return;
  SoundTablesLoad();
  SoundCacheReset();
  SoundChannelsInit(background);
  SoundInstancesInit();
  MusicReset();
  UnitSndReset();
  VqSoundSetMasterVolume(255);
  gFrame = 0;
  SoundReportEvent("init rows %d envs %d slots %u mode %u", SoundGetCount(), SoundGetEnvironCount(),
                   SoundChannelsReady() ? SOUND_CHANNEL_SLOTS : 0u, SoundChannelsGetMixerMode());
}

// Channels and instances are stopped and freed before the tables are released.
void SoundSystemShutdown() {
  if (!VqSoundIsEnabled() || !SoundTablesLoaded()) return;
  SoundChannelsStopAll();
  SoundStopAll();
  SoundInstancesFree();
  SoundChannelsDestroy();
  SoundTablesFree();
  SoundReportEvent("shutdown");
}

void SoundStopEverything() {
  SoundChannelsStopAll();
  SoundStopAll();
}

void SoundTick() {
  if (!SoundChannelsReady()) return;
  const u32 now = gFrame;
  AmbienceUpdate(now);
  MusicUpdate(now);
  SoundDataPreload(now);
  SoundUpdateInstances(now);
  SoundChannelsReap();
  ++gFrame;
  PlatSleep(0);
}

u32 SoundGetFrame() { return gFrame; }
void SoundDebugDraw() {}

u32 ClientRandom(i32 n) {
  if (n < 1) return 0;
  Unit* unit = GetPlayerUnit();
  if (!unit) return 0;
  return SeedRoll(&unit->tSeed, n);
}

// With hi below lo, or without a controlled unit, the draw is 0 and the result is lo.
i32 ClientRandomRange(i32 lo, i32 hi) { return static_cast<i32>(ClientRandom(hi - lo + 1)) + lo; }
i32 ClientRandomSpread(i32 d) { return static_cast<i32>(ClientRandom(2 * d + 1)) - d; }

// Both positions are first brought into 0..n-1, negative ones included, then the shortest of the
// direct way and the two ways round wins. For a = 1, b = 9, n = 10 the direct way is 8 and the way
// round is 2, so the result is 2. The 64-bit math keeps the sums from overflowing.
i32 RingDistance(i32 a, i32 b, i32 n) {
  if (n < 1) return 0;
  const i64 ring = n;
  const i64 d = (static_cast<i64>(b) % ring + ring) % ring - (static_cast<i64>(a) % ring + ring) % ring;
  i64 best = d < 0 ? -d : d;
  const i64 up = d - ring < 0 ? ring - d : d - ring, down = d + ring < 0 ? -(d + ring) : d + ring;
  if (up < best) best = up;
  if (down < best) best = down;
  return static_cast<i32>(best);
}

float SoundVectorLength(float x, float y) { return std::sqrt(x * x + y * y); }
float SoundVectorLengthSquared(float x, float y) { return x * x + y * y; }
float SoundFloatMin(float a, float b) { return a < b ? a : b; }
float SoundFloatMax(float a, float b) { return a > b ? a : b; }
float SoundFloatClamp(float v, float lo, float hi) { return SoundFloatMin(SoundFloatMax(v, lo), hi); }

const MonTypeRecord* DataTablesGetMonTypeRecord(i32 index) {
  const DataTables& t = sgtDataTables;
  if (!t.ptMonType || t.nNumMonType <= 0) return nullptr;
  return index >= 0 && index < t.nNumMonType ? &t.ptMonType[index] : &t.ptMonType[0];
}
