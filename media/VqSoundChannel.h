// Sound channels: one voice each, a secondary buffer used as a ring that the
// mixer thread feeds by halves from a WAVE image in memory, or that the core
// library's audio streams feed from a file. Also the WAVE parser, the level
// mappings, the master volume and its fade-out, the channel list and the
// small list of 32-bit values it is made of.
#pragma once

#include <cstdint>

#include "Platform/PlatSound.h"
#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Channel flags.
enum : u32 { SOUND_CHANNEL_STEREO = 0x1, SOUND_CHANNEL_3D = 0x2, SOUND_CHANNEL_EAX = 0x4 };

inline constexpr u32 SOUND_RING_MONO = 0x20000;
inline constexpr u32 SOUND_RING_STEREO = 0x40000;

struct SoundChannel {
  PlatSoundBuffer* buffer;
  u32 ringSize;
  u32 halfSize;
  PlatSound3DBuffer* buffer3D;
  PlatSoundPropertySet* eax;
  const u8* data;  // inside the caller's image, not owned
  u32 length;
  u32 playing;
  u32 played;   // counted across ring wraps; compared as a wrapping difference
  u32 written;  // counted across loops
  u32 newestHalf;
  u32 finished;
  i32 endOffset;  // -1: none
  u32 flags;
  u32 volume;
  float occlusion;
  u32 looping;
  u32 loopStart;
  HKFILE stream;
  u32 fading;
  u32 fadeFrom, fadeTo;
  u32 fadeStart, fadeEnd;
  u32 lostLogged;  // the failed re-creation at reset was logged
};

// A singly linked list of values; a value is as wide as a pointer, since the
// channel list keeps channels in it.
struct VqSoundListNode {
  std::uintptr_t value;
  VqSoundListNode* next;
};
using VqSoundList = VqSoundListNode*;
VqSoundListNode* VqSoundListPush(VqSoundList* list, std::uintptr_t value);
VqSoundListNode* VqSoundListAppend(VqSoundList* list, std::uintptr_t value);
void VqSoundListRemove(VqSoundList* list, std::uintptr_t value);
u32 VqSoundListContains(VqSoundList list, std::uintptr_t value);
u32 VqSoundListCount(VqSoundList list);
void VqSoundListClear(VqSoundList* list);

// The PCM format of a ring: 22050 Hz, 16-bit, 1 or 2 channels.
PlatWaveFormat VqSoundMakeFormat(u32 channels);
// The data of a RIFF WAVE image and its length, the format into *format;
// null when the image is no such WAVE.
const u8* VqSoundParseWave(const void* image, u32* size, PlatWaveFormat* format);

// Null while sound is not running, for a 3D channel while 3D is off or a
// stereo one, or when the buffer cannot be made.
SoundChannel* VqSoundChannelCreate(u32 flags, u32 globalFocus);
void VqSoundChannelFree(SoundChannel* channel);
void VqSoundChannelReset(SoundChannel* channel);
// 1, or 0 with "sound sample refused: REASON" logged and the channel idle.
u32 VqSoundChannelSetSample(SoundChannel* channel, const void* image, u32 imageSize);
void VqSoundChannelSetLoop(SoundChannel* channel, u32 loop);
void VqSoundChannelSetLoopStart(SoundChannel* channel, u32 byteOffset);
u32 VqSoundChannelPlay(SoundChannel* channel);
void VqSoundChannelStop(SoundChannel* channel);
u32 VqSoundChannelIsPlaying(SoundChannel* channel);
u32 VqSoundChannelIsBufferPlaying(SoundChannel* channel);
u32 VqSoundChannelHasStream(SoundChannel* channel);
u32 VqSoundChannelGetVolume(SoundChannel* channel);
void VqSoundChannelApplyVolume(SoundChannel* channel, u32 volume);
void VqSoundChannelSetPan(SoundChannel* channel, u32 pan);
void VqSoundChannelSetPosition(SoundChannel* channel, float x, float y, float z);
void VqSoundChannelSetOcclusion(SoundChannel* channel, float occlusion);
void VqSoundChannelSetReverbMix(SoundChannel* channel, float mix);
void VqSoundChannelFade(SoundChannel* channel, u32 targetVolume, u32 durationMs);
// Fills count bytes of the ring at ringOffset from the sample at source.
u32 VqSoundChannelFill(SoundChannel* channel, u32 source, u32 ringOffset, u32 count);
u32 VqSoundChannelStream(SoundChannel* channel, const char* path, u32 startFrame, u32 loop);
void VqSoundChannelStopStream(SoundChannel* channel);
u32 VqSoundChannelGetStreamPosition(SoundChannel* channel);

// The number of channels in the list.
u32 VqSoundChannelCount();

u32 VqSoundGetLiveMasterVolume();
void VqSoundSetMasterVolume(u32 volume);
// Blocks while the master volume falls to 0 in 20 ms steps.
void VqSoundFadeOut(u32 durationMs);

struct VqSoundVolumePan {
  u32 volume, pan;
};
VqSoundVolumePan VqSoundPositionToVolumePan(float x, float y, float z);
float VqSoundLinearToMillibels(float max, float x);
float VqSoundMillibelsToLinear(float millibels);

// Zero-fills bytes of the buffer from offset: 1, or 0 when it cannot be locked.
u32 VqSoundBufferClear(PlatSoundBuffer* buffer, u32 offset, u32 bytes);

// One pass of the mixer thread (tests call it with no thread running).
void VqSoundMixerPass();
void VqSoundStartMixerThread();
void VqSoundStopMixerThread();
bool VqSoundMixerThreadRunning();
