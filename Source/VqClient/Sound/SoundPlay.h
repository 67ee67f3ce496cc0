// Sound requests in the world: a request names a row of the sound table and
// optionally the unit that makes it, and gives a handle to stop, fade, move
// or query the sound by. Once per sound tick the instances are ordered,
// stopped, faded, tracked and handed to the channel slots.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct SoundInstance;

using SoundHandle = u32;

// The falloff class's distances: an instance is in range while its distance
// squared is at most the maximum's square.
inline constexpr i32 SOUND_PROJECTED_ROW = 2599;
inline constexpr i32 SOUND_FIRST_AMBIENCE = 52;
inline constexpr i32 SOUND_LAST_AMBIENCE = 71;
inline constexpr i32 SOUND_FIRST_EVENT = 72;
inline constexpr i32 SOUND_LAST_EVENT = 201;

// 0 when the system is not active, for row <= 0, a row with volume 0 or a
// full pool. A request of a "Compound" row may join an earlier instance.
SoundHandle SoundPlayAtUnit(i32 row, Unit* unit, u32 delay, u32 flags, i32 startOffset);
void SoundStopById(SoundHandle handle);
void SoundFade(SoundHandle handle, i32 target, u32 delay, u32 duration);
u32 SoundGetVolume(SoundHandle handle);
void SoundSetVolume(SoundHandle handle, u32 volume);
// The row actually playing (the chosen variant); 0 for no instance.
i32 SoundGetId(SoundHandle handle);
BOOL SoundIsPlaying(SoundHandle handle);
BOOL SoundIsChannelPlaying(SoundHandle handle);
SoundHandle SoundFindById(i32 row);
void SoundSetPosition(SoundHandle handle, i32 x, i32 y, i32 z);
BOOL SoundIsShared(SoundHandle handle);
// The unit lets go; a 0 handle or a null unit is fatal.
void SoundReleaseUnit(SoundHandle handle, Unit* unit, BOOL force);
void SoundStopAllWithId(i32 row);
void SoundStopAllMusic();
void SoundStopAmbienceExcept(i32 groupA, i32 groupB);
void SoundStopEventsExcept(i32 groupA, i32 groupB);
void SoundStopAllSpeech();
void SoundStopAll();
BOOL SoundAnySpeechActive();
BOOL SoundAnyMusicActive();
BOOL SoundUnitSpeechActive(Unit* unit);
BOOL SoundUnitInHearingRange(Unit* unit);
// Fatal for an instance without a channel.
u32 SoundGetStreamPosition(SoundHandle handle);
void SoundToggleSpeechTest();
void SoundInstancesInit();
// Frees every instance; the system stays active.
void SoundInstancesFree();
void SoundUpdateInstances(u32 now);
// The pause and solo ducking levels, 0-100 (100 while nothing ducks).
u32 SoundGetPauseLevel();
u32 SoundGetSoloLevel();
// The instance of the handle (null for none), for the sound parts' tests.
SoundInstance* SoundFindInstance(SoundHandle handle);
// The next handle's counter; tests set it to see the wrap.
void SoundSetHandleCounter(u32 value);
