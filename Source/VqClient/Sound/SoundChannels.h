// The sixteen channel slots the client plays sounds on: slots 0-3 for stereo
// rows, 4-15 for mono rows (panned in software, or 3D, or 3D with reverb by
// the mixer mode). Starting, ranking, the per-tick volume and position,
// release and reaping, the file check of loaded rows and the listener's
// environment.
#pragma once

#include "Platform/PlatTypes.h"

struct SoundChannel;
struct SoundInstance;

inline constexpr u32 SOUND_CHANNEL_SLOTS = 16;
inline constexpr u32 SOUND_STEREO_SLOTS = 4;

struct SoundChannelSlot {
  SoundChannel* channel;
  u32 kind;  // bit 0 stereo, bit 1 3D, bit 2 reverb
  SoundInstance* instance;
  float lastX, lastY, lastZ;
  i32 lastVolume;  // -1 after a start: the first apply always happens
  float lastObstruction;
};

void SoundChannelsInit(u32 background);
BOOL SoundChannelsCreate(u32 mode);
void SoundChannelsDestroy();
BOOL SoundSetMixerMode(u32 mode);
BOOL SoundToggle3D();
BOOL SoundToggleEax();
SoundChannelSlot* SoundChannelStart(SoundInstance* instance);
void SoundChannelApply(SoundChannelSlot* slot);
void SoundChannelRelease(SoundChannelSlot* slot);
void SoundChannelsStopAll();
void SoundChannelsReap();
SoundChannelSlot* SoundChannelFindById(i32 row);
BOOL SoundChannelIsPlaying(SoundChannelSlot* slot);
u32 SoundChannelGetPosition(SoundChannelSlot* slot);
BOOL SoundChannelsReady();
BOOL SoundChannelsHas3D();
BOOL SoundChannelsHasEax();
BOOL SoundMixerIs3D();
BOOL SoundMixerIsEax();
u32 SoundChannelsGetMixerMode();
void SoundApplyEnvironment(i32 index);
i32 SoundGetCurrentEnvironment();
// Checks a loaded row's file: 16-bit samples at 22050 per second; any other
// marks the row bad.
BOOL SoundWaveParse(i32 row);
SoundChannelSlot* SoundChannelSlots();
