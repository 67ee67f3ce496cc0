// The sound library: start and stop, its state flags, the sound options kept
// in the registry, the names of the device's result codes and the version
// reader of driver files.
#pragma once

#include "Platform/PlatTypes.h"

// Opens the device in the best of three set-ups; the outcome shows in
// VqSoundIsEnabled. Shut-down is safe after a failed start.
void VqSoundInit(u32 expansion, u32 backgroundSound);
void VqSoundShutdown();
// The device while sound runs, else null.
void* VqSoundIsEnabled();
u32 VqSoundGetExpansion();
u32 VqSoundIs3dEnabled();
u32 VqSoundIsEaxEnabled();
u32 VqSoundGetEaxVersion();  // 0 none, 1 or 2
u32 VqSoundIsReverbOff();
u32 VqSoundCanReuseBuffers();
u32 VqSoundIsDriverTooOld();

// The reverb record the client hands to the listener.
struct EaxEnvironment {
  u32 environment;
  float environmentSize;
  float environmentDiffusion;
  i32 room;  // millibels
  i32 roomHF;
  float decayTime;  // seconds
  float decayHFRatio;
  i32 reflections;
  float reflectionsDelay;
  i32 reverb;
  float reverbDelay;
  float roomRolloffFactor;
  float airAbsorptionHF;
};
static_assert(sizeof(EaxEnvironment) == 52);

// Applies the environment to the listener (only with reverb on).
void VqSoundSetEnvironment(const EaxEnvironment* environment);

// The text of a result code, or null for one without a name.
const char* VqSoundGetErrorName(i32 code);

// The six options: defaults first, then each registry value in its range.
void VqSoundLoadOptions();
u32 VqSoundGetMixer();
u32 VqSoundGetMasterVolume();
u32 VqSoundGetMusicVolume();
u32 VqSoundGetPositionalBias();
u32 VqSoundGetNpcSpeech();
u32 VqSoundGetOptionsMusic();
// Each writes the registry, then memory, and returns the value (unchecked).
u32 VqSoundSetMixer(u32 value);
u32 VqSoundSetMasterVolumeOption(u32 value);
u32 VqSoundSetMusicVolumeOption(u32 value);
u32 VqSoundSetPositionalBias(u32 value);
u32 VqSoundSetNpcSpeech(u32 value);
u32 VqSoundSetOptionsMusic(u32 value);

// Driver files: the version resource of a linear executable (game path).
// Last error 11 for a file that is no such executable or whose resource lies
// outside it, 1812 when it has none, 122 when the buffer is too small.
u32 VqSoundReadVxdVersion(const char* path, u32* size, u8* buffer);
u32 VqSoundGetVxdVersionSize(const char* path);
u32 VqSoundGetVxdVersionData(const char* path, u32 size, u8* buffer);
// 1 and the file version's numbers, or 0.
u32 VqSoundGetDriverVersion(const char* path, u32* major, u32* minor, u32* build);
