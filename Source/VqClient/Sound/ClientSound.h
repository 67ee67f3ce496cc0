// The client's sound parts still to come, as the built ones call them.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

void MusicStop();

// Unit sounds as the view's rumble uses them: a handle (0: did not start),
// its volume 0-255, and its stop. The stand-in keeps one volume per handle
// and plays nothing.
u32 SoundPlayAtUnit(u32 sound, Unit* unit, u32 a, u32 b, u32 c);
u32 SoundGetVolume(u32 handle);
void SoundSetVolume(u32 handle, u32 volume);
void SoundStopById(u32 handle);
// The sound number of the last start, for the stand-in's tests (0: none).
u32 SoundGetLastStarted();

// The instances' playback (stand-ins: no instance is ever made).
void SoundInstancesInit();
void SoundInstancesFree();
void SoundUpdateInstances(u32 now);
void SoundStopAll();
// The pause and solo ducking levels, 0-100 (100 while nothing ducks).
u32 SoundGetPauseLevel();
u32 SoundGetSoloLevel();
// Unit sounds, music and ambience (stand-ins: nothing plays).
void UnitSndReset();
void MusicReset();
void MusicUpdate();
void AmbienceUpdate();
