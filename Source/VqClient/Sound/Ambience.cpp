// The sound of the level around the listener: the day or night ambience
// loop (crossfaded at dusk and dawn), the rain loop, the environment's event
// sounds to the left or right at random intervals, the listener environment
// and the floor-material groups of a newly entered level.
#include "VqClient/Sound/Ambience.h"
#include "VqClient/Sound/ClientSound.h"

#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqCommon/ENVIRONMENT/Environment.h"

namespace {

constexpr i32 kRainRow = 64;
// Length given to both fades of a dusk or dawn swap, so the old loop sinks while the new one rises
// over the same stretch.
constexpr u32 kCrossfadeFrames = 250;
constexpr i32 kRainStep = 6;
// The groups cleared run in steps of 4 from 2720 to 2720 + 4 * 39 = 2876.
constexpr i32 kFirstMaterialGroup = 2720, kMaterialGroups = 40;

struct AmbienceState {
  i32 row = 0;
  SoundHandle handle = 0;
  SoundHandle rain = 0;
  i32 rainRow = 0;
  i32 eventRow = 0;
  i32 interval = 0;
  // Signed and 64-bit because a new event row is back-dated by a random amount, which can fall
  // below zero when the frame count is still small.
  i64 lastEvent = 0;
  i32 materialLevel = 0;
};
AmbienceState gAmbience;

// The wait before the next event sound: the environment's delay varied by a spread of a third of
// it, so a delay of 300 asks for a spread of 100. The floor of 1 keeps the result usable as the
// bound of a random draw.
i32 Interval(const SoundEnvironEntry* env) {
  const i32 delay = env ? env->nEventDelay : 0;
  const i32 interval = delay + ClientRandomSpread(delay / 3);
  return interval > 0 ? interval : 1;
}

// Without an act the period counts as 1, so the day rows are used.
bool IsDay() {
  WorldAct* act = ClientGetCurrentAct();
  const i32 period = act ? EnvGetPeriod(act) : 1;
  return period >= 1 && period <= 3;
}

}  // namespace

// The loops are stopped before the state is overwritten, since their handles are lost with it. The
// zeroed rows and level make the next update start the ambience and add the material groups
// afresh.
void AmbienceReset() {
  if (gAmbience.handle) SoundStopById(gAmbience.handle);
  if (gAmbience.rain) SoundStopById(gAmbience.rain);
  gAmbience = AmbienceState{};
}

i32 AmbienceGetRow() { return gAmbience.row; }
SoundHandle AmbienceGetRainHandle() { return gAmbience.rain; }

void SoundClearMaterialRefs() {
  for (i32 k = 0; k < kMaterialGroups; ++k) SoundGroupClearRef(kFirstMaterialGroup + 4 * k);
}
// Material m takes the groups 2716 + 4m, then five more 24 apart: material 1 gives 2720, 2744 and
// so on up to 2840. Materials 1 to 10 stay within the range that the clear covers.
void SoundAddMaterialRefs(i32 material) {
  for (i32 j = 0; j < 6; ++j) SoundGroupAddRef(2716 + 4 * material + 24 * j, 1);
}

void AmbienceUpdate(u32 now) {
  const i32 level = SoundGetPlayerLevelId();
  if (level == 0) return;
  const i32 index = SoundGetPlayerEnvironIndex();
  const SoundEnvironEntry* env = SoundGetEnvironEntry(index);
  const bool day = IsDay();
  // Without an environment entry both rows are 0, which ends the current ambience and plays no
  // events.
  const i32 ambience = env ? (day ? env->nDayAmbience : env->nNightAmbience) : 0;
  const i32 event = env ? (day ? env->nDayEvent : env->nNightEvent) : 0;
  const bool raining = EnvIsRainingHere() != 0;
  const i32 rainRow = raining ? kRainRow : 0;
  const float intensity = EnvGetWeatherIntensity();
  // Scales the intensity to a volume, dropping the fraction: 0.5 gives 127.
  const i32 rainVolume = raining && intensity != 0.0f ? static_cast<i32>(intensity * 255.0f) : 0;

  if (ambience != gAmbience.row) {
    // Dusk and dawn swap the two loops of one environment.
    const bool crossfade = env && gAmbience.row != 0 &&
                           ((ambience == env->nDayAmbience && gAmbience.row == env->nNightAmbience) ||
                            (ambience == env->nNightAmbience && gAmbience.row == env->nDayAmbience));
    if (crossfade) {
      // The fading loop's handle is replaced below, so from here on the state follows only the new
      // loop.
      if (gAmbience.handle) SoundFade(gAmbience.handle, 0, 0, kCrossfadeFrames);
    } else {
      // Any other change is a hard cut. The rain row is passed as well so that a change of
      // ambience does not end the rain.
      SoundStopAmbienceExcept(SoundGetGroupBase(ambience), SoundGetGroupBase(rainRow));
      SoundStopEventsExcept(SoundGetGroupBase(event), SoundGetGroupBase(event));
    }
    gAmbience.handle = ambience ? SoundPlayAtUnit(ambience, nullptr, 0, 0, 0) : 0;
    if (crossfade && gAmbience.handle) {
      // Silenced before the fade, so that the new loop rises from nothing.
      SoundSetVolume(gAmbience.handle, 0);
      SoundFade(gAmbience.handle, 255, 0, kCrossfadeFrames);
    }
    gAmbience.row = ambience;
    SoundReportEvent("ambience %d", ambience);
  }

  if (rainRow) {
    if (rainVolume > 0 && !gAmbience.rain) {
      // The loop starts one tick after the rain.
      gAmbience.rain = gAmbience.rainRow ? SoundPlayAtUnit(gAmbience.rainRow, nullptr, 0, 0, 0) : 0;
      if (gAmbience.rain) SoundSetVolume(gAmbience.rain, static_cast<u32>(rainVolume));
    } else if (gAmbience.rain) {
      // The volume moves by at most kRainStep an update and never overshoots: from 100 towards 110
      // it goes to 106, then 110. Reaching 0 stops the loop, and it starts again once the rain has
      // a volume.
      const i32 volume = static_cast<i32>(SoundGetVolume(gAmbience.rain));
      i32 next = volume;
      if (volume < rainVolume) next = volume + kRainStep < rainVolume ? volume + kRainStep : rainVolume;
      if (volume > rainVolume) next = volume - kRainStep > rainVolume ? volume - kRainStep : rainVolume;
      if (next <= 0) {
        SoundStopById(gAmbience.rain);
        gAmbience.rain = 0;
      } else {
        SoundSetVolume(gAmbience.rain, static_cast<u32>(next));
      }
    }
  } else if (gAmbience.rain) {
    SoundStopById(gAmbience.rain);
    gAmbience.rain = 0;
  }
  // Stored only after the rain step, which needs the row of the previous update.
  gAmbience.rainRow = rainRow;

  SoundApplyEnvironment(index);

  if (event) {
    if (event != gAmbience.eventRow) {
      gAmbience.eventRow = event;
      gAmbience.interval = Interval(env);
      // Back-dating makes the first event come sooner than a full interval: with an interval of
      // 300 and a draw of 120 it is due 180 frames from now.
      gAmbience.lastEvent = static_cast<i64>(now) - ClientRandom(gAmbience.interval);
    }
    if (static_cast<i64>(now) - gAmbience.lastEvent >= gAmbience.interval) {
      // The clock restarts only when a sound did start; otherwise the event stays due and is tried
      // again at the next update.
      if (const SoundHandle h = SoundPlayAtUnit(event, nullptr, 0, 0, 0)) {
        const i32 side = ClientRandom(2) ? 1 : -1;
        // Places the sound 450 to 750 to one side, and up to 100 above or below.
        const i32 x = side * (450 + static_cast<i32>(ClientRandom(301)));
        const i32 y = static_cast<i32>(ClientRandom(201)) - 100;
        SoundSetPosition(h, x, y, 0);
        gAmbience.lastEvent = now;
        gAmbience.interval = Interval(env);
      }
    }
  }

  // References are added, not set, so the old level's are cleared first, and this runs once per
  // level.
  if (level != gAmbience.materialLevel) {
    SoundClearMaterialRefs();
    if (env && env->nMaterial1) SoundAddMaterialRefs(env->nMaterial1);
    if (env && env->nMaterial2) SoundAddMaterialRefs(env->nMaterial2);
    gAmbience.materialLevel = level;
  }
}
