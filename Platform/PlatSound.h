// A small sound-buffer layer shaped like the DirectSound calls the program
// makes: a device creates secondary buffers, which are locked, filled,
// unlocked, played (looping or not), positioned and stopped, with volume, pan
// and frequency controls, and one primary buffer whose format is set. The
// null device keeps each buffer's bytes in memory and plays nothing: a
// buffer's play position moves only when PlatSoundNullAdvance moves it, so
// tests decide how far playback has come. The SDL2 device is a software mixer:
// SDL's audio opens at the primary format (22050 Hz, 16-bit stereo), the mixer
// sums the playing buffers with their volume, pan and frequency, and their
// cursors follow what SDL has taken. It has no hardware 3D buffers and no
// property sets.
#pragma once

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

// Results with the DirectSound values.
enum : i32 {
  PLAT_DS_OK = 0,
  PLAT_DSERR_GENERIC = static_cast<i32>(0x80004005),
  PLAT_DSERR_INVALIDPARAM = static_cast<i32>(0x80070057),
  PLAT_DSERR_OUTOFMEMORY = static_cast<i32>(0x8007000E),
  PLAT_DSERR_CONTROLUNAVAIL = static_cast<i32>(0x8878001E),
  PLAT_DSERR_BADFORMAT = static_cast<i32>(0x88780064),
  PLAT_DSERR_INVALIDCALL = static_cast<i32>(0x88780032),
  PLAT_DSERR_NODRIVER = static_cast<i32>(0x88780078),
  PLAT_DSERR_UNSUPPORTED = static_cast<i32>(0x80004001),
  PLAT_DSERR_NOINTERFACE = static_cast<i32>(0x80004002),
  PLAT_DSERR_BUFFERLOST = static_cast<i32>(0x88780096),
};

// Buffer capabilities.
enum : u32 {
  PLAT_DSBCAPS_PRIMARYBUFFER = 0x1,
  PLAT_DSBCAPS_STATIC = 0x2,
  PLAT_DSBCAPS_LOCHARDWARE = 0x4,
  PLAT_DSBCAPS_CTRL3D = 0x10,
  PLAT_DSBCAPS_CTRLFREQUENCY = 0x20,
  PLAT_DSBCAPS_CTRLPAN = 0x40,
  PLAT_DSBCAPS_CTRLVOLUME = 0x80,
  PLAT_DSBCAPS_GLOBALFOCUS = 0x8000,
  PLAT_DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
};

enum : u32 { PLAT_DSBPLAY_LOOPING = 0x1 };
enum : u32 { PLAT_DSBLOCK_ENTIREBUFFER = 0x2 };
enum : u32 { PLAT_DSBSTATUS_PLAYING = 0x1, PLAT_DSBSTATUS_BUFFERLOST = 0x2, PLAT_DSBSTATUS_LOOPING = 0x4 };

// Volume in hundredths of a decibel (-10000 silent .. 0 full), pan from
// -10000 (left) to 10000 (right).
inline constexpr i32 PLAT_DSBVOLUME_MIN = -10000;
inline constexpr i32 PLAT_DSBVOLUME_MAX = 0;
inline constexpr i32 PLAT_DSBPAN_LEFT = -10000;
inline constexpr i32 PLAT_DSBPAN_RIGHT = 10000;

inline constexpr u16 PLAT_WAVE_FORMAT_PCM = 1;

// Cooperative levels.
enum : u32 { PLAT_DSSCL_NORMAL = 1, PLAT_DSSCL_PRIORITY = 2, PLAT_DSSCL_EXCLUSIVE = 3, PLAT_DSSCL_WRITEPRIMARY = 4 };
// Device capability flags.
enum : u32 {
  PLAT_DSCAPS_PRIMARYMONO = 0x1,
  PLAT_DSCAPS_PRIMARYSTEREO = 0x2,
  PLAT_DSCAPS_PRIMARY8BIT = 0x4,
  PLAT_DSCAPS_PRIMARY16BIT = 0x8,
  PLAT_DSCAPS_EMULDRIVER = 0x20,
  PLAT_DSCAPS_SECONDARYMONO = 0x100,
  PLAT_DSCAPS_SECONDARYSTEREO = 0x200,
  PLAT_DSCAPS_SECONDARY8BIT = 0x400,
  PLAT_DSCAPS_SECONDARY16BIT = 0x800,
};
inline constexpr u32 PLAT_DSBFREQUENCY_MIN = 100;
inline constexpr u32 PLAT_DSBFREQUENCY_MAX = 100000;
inline constexpr u32 PLAT_DSBFREQUENCY_ORIGINAL = 0;

// The device's capabilities (size must be set to 96 before the query).
struct PlatSoundCaps {
  u32 size, flags, minSecondarySampleRate, maxSecondarySampleRate, primaryBuffers;
  u32 maxHwMixingAllBuffers, maxHwMixingStaticBuffers, maxHwMixingStreamingBuffers;
  u32 freeHwMixingAllBuffers, freeHwMixingStaticBuffers, freeHwMixingStreamingBuffers;
  u32 maxHw3DAllBuffers, maxHw3DStaticBuffers, maxHw3DStreamingBuffers;
  u32 freeHw3DAllBuffers, freeHw3DStaticBuffers, freeHw3DStreamingBuffers;
  u32 totalHwMemBytes, freeHwMemBytes, maxContigFreeHwMemBytes;
  u32 unlockTransferRateHwBuffers, playCpuOverheadSwBuffers, reserved1, reserved2;
};
static_assert(sizeof(PlatSoundCaps) == 96);

// A buffer's capabilities (size must be set to 20).
struct PlatSoundBufferCaps {
  u32 size, flags, bufferBytes, unlockTransferRate, playCpuOverhead;
};
static_assert(sizeof(PlatSoundBufferCaps) == 20);

// Interfaces a buffer may be asked for.
enum PlatSoundInterface : u32 { PLAT_SOUND_IID_3DBUFFER = 1, PLAT_SOUND_IID_PROPERTYSET = 2 };

// Driver property sets (only test profiles have any) and the support bits:
// the listener's sets and the per-buffer ones.
enum : u32 {
  PLAT_SOUND_SET_EAX1_REVERB = 1,
  PLAT_SOUND_SET_EAX2_LISTENER = 2,
  PLAT_SOUND_SET_EAX1_BUFFER = 3,
  PLAT_SOUND_SET_EAX2_BUFFER = 4,
};
enum : u32 { PLAT_KSPROPERTY_SUPPORT_GET = 1, PLAT_KSPROPERTY_SUPPORT_SET = 2 };

class PlatSoundPropertySet {
 public:
  virtual i32 QuerySupport(u32 set, u32 id, u32* support) = 0;
  virtual i32 Set(u32 set, u32 id, const void* data, u32 size) = 0;
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSoundPropertySet() = default;
};

enum : u32 { PLAT_DS3D_IMMEDIATE = 0, PLAT_DS3D_DEFERRED = 1 };

// A buffer's 3D interface: its position and distances (stored; the layer
// plays 3D buffers centred) and the way to its property sets.
class PlatSound3DBuffer {
 public:
  virtual i32 QueryInterface(PlatSoundInterface which, void** out) = 0;
  virtual i32 SetPosition(float x, float y, float z, u32 apply) = 0;
  virtual i32 GetPosition(float* x, float* y, float* z) = 0;
  virtual i32 SetMinDistance(float distance, u32 apply) = 0;
  virtual i32 SetMaxDistance(float distance, u32 apply) = 0;
  virtual i32 GetMinDistance(float* distance) = 0;
  virtual i32 GetMaxDistance(float* distance) = 0;
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSound3DBuffer() = default;
};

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
  // the second part from the ring's start (null and 0 when none). The parts
  // are a copy, which Unlock (with the same parts) writes into the buffer.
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
  // Gives a lost buffer its memory back (its bytes are then undefined);
  // DSERR_BUFFERLOST while the device cannot yet.
  virtual i32 Restore() = 0;
  // The buffer's flags and size.
  virtual i32 GetCaps(PlatSoundBufferCaps* caps) = 0;
  // The primary buffer's format (DSERR_INVALIDCALL on a secondary buffer).
  virtual i32 SetFormat(const PlatWaveFormat* format) = 0;
  virtual i32 GetFormat(PlatWaveFormat* format) = 0;
  // The playback rate in samples a second; PLAT_DSBFREQUENCY_ORIGINAL restores
  // the format's. Needs PLAT_DSBCAPS_CTRLFREQUENCY.
  virtual i32 SetFrequency(u32 frequency) = 0;
  virtual i32 GetFrequency(u32* frequency) = 0;
  // Neither 3D buffers nor property sets exist: DSERR_NOINTERFACE.
  virtual i32 QueryInterface(PlatSoundInterface which, void** out) = 0;
  virtual u32 AddRef() = 0;
  // Drops one reference; the last one frees the buffer. Returns what is left.
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSoundBuffer() = default;
};

class PlatSoundDevice {
 public:
  // A desc with PLAT_DSBCAPS_PRIMARYBUFFER (no size, no format) gives the
  // device's one primary buffer, with another reference.
  virtual i32 CreateSoundBuffer(const PlatSoundBufferDesc* desc, PlatSoundBuffer** out) = 0;
  virtual i32 SetCooperativeLevel(PlatHwnd window, u32 level) = 0;
  virtual i32 GetCaps(PlatSoundCaps* caps) = 0;
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;

 protected:
  virtual ~PlatSoundDevice() = default;
};

// A device whose buffers play nothing (reference count 1).
PlatSoundDevice* PlatSoundCreateNullDevice();

// The device of the layer's backend: the null device when headless, else the
// SDL2 mixer on SDL's default output. DSERR_NODRIVER when SDL has no audio
// device, so sound stays off.
i32 PlatSoundCreateDevice(PlatSoundDevice** out);
// "sdl" or "null".
const char* PlatSoundDeviceKind(PlatSoundDevice* device);
// The audio driver SDL chose for the SDL2 device ("alsa", "pulseaudio",
// "dummy", ...); empty before SDL's audio started or when it could not.
const char* PlatSoundDriverName();

// The sound devices: one, "Software mixer". The callback gets its identifier
// (16 bytes), description and module name; false stops the enumeration.
using PlatSoundEnumCallback = bool (*)(const u8* guid, const char* description, const char* module, void* context);
i32 PlatSoundEnumerate(PlatSoundEnumCallback callback, void* context);

// The SDL2 device's mixer without SDL output (tests, benchmarks): what the
// device would hand SDL for frames stereo frames, pulled on demand.
PlatSoundDevice* PlatSoundCreateMixerDevice();
bool PlatSoundMixerRender(PlatSoundDevice* device, i16* stereo, u32 frames);

// Moves a null buffer's play position forward while it plays: a looping
// buffer wraps, any other stops at its end. False for a buffer of another device.
bool PlatSoundNullAdvance(PlatSoundBuffer* buffer, u32 bytes);
// A copy of a null buffer's bytes (for tests): up to size bytes from offset.
bool PlatSoundNullPeek(PlatSoundBuffer* buffer, u32 offset, void* out, u32 size);
// Test hook: the null buffer is lost (its status shows it, play and lock
// fail with DSERR_BUFFERLOST) and its next restoreFailures Restore calls fail
// with failure before one succeeds.
bool PlatSoundNullLose(PlatSoundBuffer* buffer, u32 restoreFailures, i32 failure = PLAT_DSERR_BUFFERLOST);
// The number of null buffers alive on the device.
u32 PlatSoundNullBufferCount(PlatSoundDevice* device);

// Test hook: device profiles. No device makes PlatSoundCreateDevice fail with
// DSERR_NODRIVER; the caps report the hardware 3D buffers; 3D buffers answer
// the property sets of EAX 1 (version 1) or of EAX 1 and 2 (version 2); the
// enumeration gives the module and description. Null restores the plain layer.
struct PlatSoundProfile {
  bool noDevice = false;
  u32 hw3DBuffers = 0;
  u32 eaxVersion = 0;
  const char* description = "Software mixer";
  const char* module = "";
  const char* windowsFolder = nullptr;  // game path of a Windows folder for driver files
  bool mixerDevice = false;             // headless: the mixer device in place of the null one
  u32 failBuffers = 0;                  // the next N secondary buffers fail with DSERR_OUTOFMEMORY
};
void PlatSoundSetProfile(const PlatSoundProfile* profile);
// The property writes the profile's sets took, as (set, id) pairs, since the
// profile was set.
struct PlatSoundPropertyWrite {
  u32 set, id, value;
};
u32 PlatSoundProfileWriteCount();
// The Windows folder that holds driver files: none but a profile's.
const char* PlatSoundWindowsFolder();
PlatSoundPropertyWrite PlatSoundProfileWrite(u32 index);
