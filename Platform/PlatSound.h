// A small sound-buffer layer shaped like the DirectSound calls the program
// makes: a device creates secondary buffers, which are locked, filled,
// unlocked, played (looping or not), positioned and stopped, with volume and
// pan controls. The null device keeps each buffer's bytes in memory and plays
// nothing: a buffer's play position moves only when PlatSoundNullAdvance moves
// it, so tests decide how far playback has come.
#pragma once

#include "Platform/PlatTypes.h"

// Results with the DirectSound values.
enum : i32 {
  PLAT_DS_OK = 0,
  PLAT_DSERR_GENERIC = static_cast<i32>(0x80004005),
  PLAT_DSERR_INVALIDPARAM = static_cast<i32>(0x80070057),
  PLAT_DSERR_OUTOFMEMORY = static_cast<i32>(0x8007000E),
  PLAT_DSERR_CONTROLUNAVAIL = static_cast<i32>(0x8878001E),
  PLAT_DSERR_BADFORMAT = static_cast<i32>(0x88780064),
};

// Buffer capabilities.
enum : u32 {
  PLAT_DSBCAPS_CTRLFREQUENCY = 0x20,
  PLAT_DSBCAPS_CTRLPAN = 0x40,
  PLAT_DSBCAPS_CTRLVOLUME = 0x80,
  PLAT_DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
};

enum : u32 { PLAT_DSBPLAY_LOOPING = 0x1 };
enum : u32 { PLAT_DSBLOCK_ENTIREBUFFER = 0x2 };
enum : u32 { PLAT_DSBSTATUS_PLAYING = 0x1, PLAT_DSBSTATUS_LOOPING = 0x4 };

// Volume in hundredths of a decibel (-10000 silent .. 0 full), pan from
// -10000 (left) to 10000 (right).
inline constexpr i32 PLAT_DSBVOLUME_MIN = -10000;
inline constexpr i32 PLAT_DSBVOLUME_MAX = 0;
inline constexpr i32 PLAT_DSBPAN_LEFT = -10000;
inline constexpr i32 PLAT_DSBPAN_RIGHT = 10000;

inline constexpr u16 PLAT_WAVE_FORMAT_PCM = 1;

struct PlatWaveFormat {
  u16 formatTag;
  u16 channels;
  u32 samplesPerSec;
  u32 avgBytesPerSec;
  u16 blockAlign;
  u16 bitsPerSample;
};

struct PlatSoundBufferDesc {
  u32 flags;        // PLAT_DSBCAPS_*
  u32 bufferBytes;  // the ring's size
  const PlatWaveFormat* format;
};

class PlatSoundBuffer {
 public:
  // The play and write cursors (either may be null).
  virtual i32 GetCurrentPosition(u32* play, u32* write) = 0;
  // A region of bytes from offset, wrapping at the end: the first part, and
  // the second part from the ring's start (null and 0 when none).
  virtual i32 Lock(u32 offset, u32 bytes, void** part1, u32* size1, void** part2, u32* size2, u32 flags) = 0;
  virtual i32 Unlock(void* part1, u32 size1, void* part2, u32 size2) = 0;
  virtual i32 Play(u32 reserved, u32 priority, u32 flags) = 0;
  virtual i32 SetCurrentPosition(u32 position) = 0;
  virtual i32 Stop() = 0;
  virtual i32 SetVolume(i32 volume) = 0;
  virtual i32 SetPan(i32 pan) = 0;
  virtual i32 GetVolume(i32* volume) = 0;
  virtual i32 GetPan(i32* pan) = 0;
  virtual i32 GetStatus(u32* status) = 0;
  virtual u32 AddRef() = 0;
  // Drops one reference; the last one frees the buffer. Returns what is left.
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSoundBuffer() = default;
};

class PlatSoundDevice {
 public:
  virtual i32 CreateSoundBuffer(const PlatSoundBufferDesc* desc, PlatSoundBuffer** out) = 0;
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSoundDevice() = default;
};

// A device whose buffers play nothing (reference count 1).
PlatSoundDevice* PlatSoundCreateNullDevice();

// Moves a null buffer's play position forward while it plays: a looping
// buffer wraps, any other stops at its end. False for a buffer of another device.
bool PlatSoundNullAdvance(PlatSoundBuffer* buffer, u32 bytes);
// A copy of a null buffer's bytes (for tests): up to size bytes from offset.
bool PlatSoundNullPeek(PlatSoundBuffer* buffer, u32 offset, void* out, u32 size);
// The number of null buffers alive on the device.
u32 PlatSoundNullBufferCount(PlatSoundDevice* device);
