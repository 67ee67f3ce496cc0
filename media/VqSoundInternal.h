// What the sound library's start-up needs of its channel, mixer and music
// parts (stand-ins until those parts come).
#pragma once

#include <mutex>

#include "Platform/PlatTypes.h"

class PlatSoundBuffer;

// Zero-fills the first bytes of a buffer.
void VqSoundBufferClear(PlatSoundBuffer* buffer, u32 bytes);
// A thread that wakes every 50 ms; stopping joins it. Both may repeat.
void VqSoundStartMixerThread();
void VqSoundStopMixerThread();
bool VqSoundMixerThreadRunning();
// The live master volume, 0-255.
void VqSoundSetMasterVolume(u32 volume);
u32 VqSoundGetLiveMasterVolume();
// The menu-music channel: none yet.
void VqSoundCreateMusicChannel(u32 background);
void VqSoundFreeMusicChannel();
u32 VqSoundUiIsReady();
void VqSoundFadeMenuMusic();
void VqSoundSetMenuMusic(u32 track);
// Millibels (-10000..0) as a linear gain 0..1.
float VqSoundMillibelsToLinear(i32 millibels);
// The library's lock; null while sound is not running.
std::recursive_mutex* VqSoundLockObject();
