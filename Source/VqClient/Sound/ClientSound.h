// The client's sound as the core drives it.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

void SoundSetBackground(u32 flag);
void SoundTick();
void MusicStop();
void SoundReleaseBanks();
// The sound library's fade (180), listener and master volume of a started frame.
void SoundFrameUpdate();
void SoundFadeOut(u32 steps);

// Unit sounds as the view's rumble uses them: a handle (0: did not start),
// its volume 0-255, and its stop. The stand-in keeps one volume per handle
// and plays nothing.
u32 SoundPlayAtUnit(u32 sound, Unit* unit, u32 a, u32 b, u32 c);
u32 SoundGetVolume(u32 handle);
void SoundSetVolume(u32 handle, u32 volume);
void SoundStopById(u32 handle);
// The sound number of the last start, for the stand-in's tests (0: none).
u32 SoundGetLastStarted();
