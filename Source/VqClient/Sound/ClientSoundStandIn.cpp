// Stand-ins of the client's sound playback, unit sounds, music and ambience
// until their issues build them: nothing plays.
#include "VqClient/Sound/ClientSound.h"

void MusicStop() {}
void SoundInstancesInit() {}
void SoundInstancesFree() {}
void SoundUpdateInstances(u32) {}
void SoundStopAll() {}
u32 SoundGetPauseLevel() { return 100; }
u32 SoundGetSoloLevel() { return 100; }
void UnitSndReset() {}
void MusicReset() {}
void MusicUpdate() {}
void AmbienceUpdate() {}

namespace {
constexpr u32 kHandles = 16;
u32 gVolumes[kHandles];
bool gPlaying[kHandles];
u32 gLastStarted = 0;
}  // namespace

u32 SoundPlayAtUnit(u32 sound, Unit*, u32, u32, u32) {
  for (u32 h = 1; h < kHandles; ++h)
    if (!gPlaying[h]) {
      gPlaying[h] = true;
      gVolumes[h] = 255;
      gLastStarted = sound;
      return h;
    }
  return 0;
}
u32 SoundGetVolume(u32 handle) { return handle < kHandles && gPlaying[handle] ? gVolumes[handle] : 0; }
void SoundSetVolume(u32 handle, u32 volume) {
  if (handle < kHandles && gPlaying[handle]) gVolumes[handle] = volume > 255 ? 255 : volume;
}
void SoundStopById(u32 handle) {
  if (handle < kHandles) gPlaying[handle] = false;
}
u32 SoundGetLastStarted() { return gLastStarted; }
