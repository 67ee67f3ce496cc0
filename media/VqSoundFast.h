// The menus' own sounds: eight channels kept for short interface sounds
// played by name (four stereo, four mono), and menu music, a stereo channel
// streaming a cycle of tracks out of the archives.
#pragma once

#include "Platform/PlatTypes.h"

struct SoundChannel;

// Interface sounds; every call does nothing (or gives 0) until VqSoundUiInit
// has run while sound runs.
void VqSoundUiInit();
// Loads and registers a 22050 Hz 16-bit PCM WAVE with samples by its archive
// name; any other file, or a name of 80 characters or more, is refused
// (logged once by name). 1 when registered.
u32 VqSoundUiLoad(const char* name);
// Plays a registered sound (exact name) on the first idle slot of its kind;
// dropped when all four are busy.
void VqSoundUiPlay(const char* name);
u32 VqSoundUiIsPlaying();
void VqSoundUiStopAll();
// Ramps every playing slot to silence over 200 ms.
void VqSoundUiFadeAll();
u32 VqSoundUiIsReady();
void VqSoundUiShutdown();
// A slot's channel (0-3 stereo, 4-7 mono), for tests.
SoundChannel* VqSoundUiSlot(u32 slot);

// Menu music.
struct MenuTrack {
  const char* path;
  u32 played;
};
inline constexpr u32 SOUND_MENU_TRACKS = 8;

void VqSoundCreateMusicChannel(u32 soundInBackground);
void VqSoundFreeMusicChannel();
SoundChannel* VqSoundGetMusicChannel();
void VqSoundSetMenuMusic(u32 on);
u32 VqSoundGetMenuMusic();
u32 VqSoundIsMenuMusicPlaying();
void VqSoundStopMenuMusic();
void VqSoundFadeMenuMusic();
// Starts the next track of the cycle (the mixer's pass calls it); 1 when one
// started.
u32 VqSoundNextMenuTrack();
u32 VqSoundPlayMusicFile(const char* path, u32 loop);
MenuTrack* VqSoundGetMenuTrack(u32 index);
// Seeds the roll that picks the next track.
void VqSoundSeedMenuMusic(u32 seed);
