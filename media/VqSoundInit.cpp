// Opening the sound device: the driver checks, three attempts of falling
// ambition (3D with reverb, 3D, plain stereo), the reverb probe and the
// listener's environment.
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatSound.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"
#include "media/VqSoundInternal.h"

namespace {

// Opens and closes the sound device and reports what it was opened with. VqSoundInit looks at the
// installed driver, then has OpenDevice try up to three settings in turn; a try that fails part
// way runs VqSoundShutdown, which clears the ground for the next. A successful one leaves the
// mixer thread running, the music channel requested and, with EAX, a listener property set that
// VqSoundSetEnvironment writes to. gLock lives from the start of a try until shutdown, and other
// code reaches it through VqSoundLockObject.
constexpr u32 kMin3DBuffers = 16;
constexpr u32 kPathSize = 260;

struct State {
  PlatSoundDevice* device;
  PlatSoundBuffer* primary;
  PlatSoundCaps caps;
  // This buffer is not played. It carries the 3D interface from which the listener's property set
  // is obtained, and is kept as long as that is.
  PlatSoundBuffer* probe;
  PlatSound3DBuffer* probe3D;
  PlatSoundPropertySet* listener;
  u32 initialised, want3D, wantEax, eaxVersion, reverbOff;
  u32 seenEmu, seenCrystal, enumerated, driverTooOld;
  u32 reuseBuffers = 1;
  u32 expansion, background;
};
State gState;
std::optional<std::recursive_mutex> gLock;

const char* Name(i32 code) {
  const char* name = VqSoundGetErrorName(code);
  return name ? name : "(unknown result)";
}

// Examines the first device that has a GUID and lets the others pass. Returning true keeps the
// enumeration going, so it is the enumerated flag that makes later devices count for nothing.
bool EnumCallback(const u8* guid, const char* description, const char* module, void*) {
  if (!guid || gState.enumerated) return true;
  const std::string m = module ? module : "", d = description ? description : "";
  if (m == "EMU10K1.VXD") gState.seenEmu = 1;
  if (m == "es197x.vxd" || d == "Crystal SoundFusion(tm)") gState.seenCrystal = 1;
  if (m == "YDSXG.VXD" || m == "RIPTIDE.VXD") gState.reuseBuffers = 0;
  gState.enumerated = 1;
  return true;
}

// The version of a driver in the Windows folder; false when it cannot be read.
bool DriverVersion(const char* file, u32* major, u32* minor, u32* build) {
  const char* windows = PlatSoundWindowsFolder();
  if (!windows) return false;
  const std::string path = std::string(windows) + file;
  // The path and its terminator must fit in 260 characters. A longer one counts as unreadable, and
  // the driver is then not judged too old.
  if (path.size() + 1 > kPathSize) return false;
  return VqSoundGetDriverVersion(path.c_str(), major, minor, build) != 0;
}

// Copes with a half-finished probe, where some of the three are still null. Clearing them lets
// another ProbeEax or a repeated shutdown start afresh.
void ReleaseProbe() {
  if (gState.listener) gState.listener->Release();
  if (gState.probe3D) gState.probe3D->Release();
  if (gState.probe) gState.probe->Release();
  gState.listener = nullptr;
  gState.probe3D = nullptr;
  gState.probe = nullptr;
}

// Gets the buffer, its 3D interface and the property set in a chain that stops at the first
// failure, then proves the set usable by writing silence to it. On failure all is released, so
// version 1 can be tried after version 2.
bool ProbeEax(u32 version) {
  static const PlatWaveFormat kMono{PLAT_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRL3D | PLAT_DSBCAPS_STATIC, 1024, &kMono};
  const u32 set = version == 2 ? PLAT_SOUND_SET_EAX2_LISTENER : PLAT_SOUND_SET_EAX1_REVERB;
  const u32 all = version == 2 ? 1 : 0;
  u32 support = 0;
  bool ok = gState.device->CreateSoundBuffer(&desc, &gState.probe) == PLAT_DS_OK &&
            gState.probe->QueryInterface(PLAT_SOUND_IID_3DBUFFER, reinterpret_cast<void**>(&gState.probe3D)) ==
                PLAT_DS_OK &&
            gState.probe3D->QueryInterface(PLAT_SOUND_IID_PROPERTYSET, reinterpret_cast<void**>(&gState.listener)) ==
                PLAT_DS_OK &&
            gState.listener->QuerySupport(set, all, &support) == PLAT_DS_OK &&
            (support & 3) == 3;
  if (ok) {
    if (version == 2) {
      // Properties 2 and 3 are the room levels that VqSoundSetEnvironment also writes. At -10000
      // the reverb starts silent, which reverbOff records below.
      const i32 off = -10000;
      ok = gState.listener->Set(set, 2, &off, 4) == PLAT_DS_OK && gState.listener->Set(set, 3, &off, 4) == PLAT_DS_OK;
    } else {
      // Version 1 takes a linear volume where version 2 takes millibels, so silence is 0.0 here.
      const float silent = 0.0f;
      ok = gState.listener->Set(set, 2, &silent, 4) == PLAT_DS_OK;
    }
  }
  if (!ok) {
    ReleaseProbe();
    return false;
  }
  gState.reverbOff = 1;
  gState.eaxVersion = version;
  return true;
}

// After this the device, the primary buffer and the lock are gone, so OpenDevice has to return at
// once.
void Fail(const char* format, const char* name) {
  LogPrintf(format, name);
  VqSoundShutdown();
}

void OpenDevice() {
  // Leaves before the lock is made, so there is nothing to undo. With such a driver just the
  // third, plain attempt gets further.
  if (gState.want3D && gState.driverTooOld) return;
  if (gLock) ERROR_HALT(__LINE__);
  gLock.emplace();
  i32 rc = PlatSoundCreateDevice(&gState.device);
  if (rc != PLAT_DS_OK) {
    // Cleared so that shutdown does not release whatever the failed call left in the pointer.
    gState.device = nullptr;
    return Fail("DirectSound error: %s returned on DirectSoundCreate", Name(rc));
  }
  if (const char* driver = PlatSoundDriverName(); *driver) LogPrintf("Sound: SDL audio driver %s", driver);
  // DirectSound lets the primary buffer's format be changed from the priority level upwards, so
  // this has to come before SetFormat.
  rc = gState.device->SetCooperativeLevel(VqGfxGetWindow(), PLAT_DSSCL_PRIORITY);
  if (rc != PLAT_DS_OK) return Fail("DirectSound error: %s returned on SetCooperativeLevel", Name(rc));
  // DirectSound wants a size of 0 and no format for a primary buffer; the format follows through
  // SetFormat.
  PlatSoundBufferDesc primary{PLAT_DSBCAPS_PRIMARYBUFFER | (gState.want3D ? PLAT_DSBCAPS_CTRL3D : 0u), 0, nullptr};
  rc = gState.device->CreateSoundBuffer(&primary, &gState.primary);
  if (rc != PLAT_DS_OK) {
    gState.primary = nullptr;
    return Fail("........DirectSound progress: %s returned on failed CreateSoundBuffer", Name(rc));
  }
  std::memset(&gState.caps, 0, sizeof(gState.caps));
  // DirectSound expects the caller to fill in the structure's size before GetCaps.
  gState.caps.size = sizeof(PlatSoundCaps);
  rc = gState.device->GetCaps(&gState.caps);
  if (rc != PLAT_DS_OK) return Fail("........DirectSound progress: %s returned on failed GetCaps", Name(rc));
  // With 15 buffers both 3D attempts end here, while the third skips the test because it does not
  // ask for 3D.
  if (gState.want3D && gState.caps.maxHw3DAllBuffers < kMin3DBuffers) {
    LogPrintf("........DirectSound progress: %d buffers available is less than min needed %d buffers for 3d sound",
              static_cast<int>(gState.caps.maxHw3DAllBuffers), static_cast<int>(kMin3DBuffers));
    VqSoundShutdown();
    return;
  }
  static const PlatWaveFormat kStereo{PLAT_WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16};
  rc = gState.primary->SetFormat(&kStereo);
  if (rc != PLAT_DS_OK) return Fail("........DirectSound progress: %s returned on failed SetFormat", Name(rc));
  if (gState.wantEax) {
    gState.eaxVersion = 0;
    if (!ProbeEax(2) && !ProbeEax(1)) {
      LogPrintf("........DirectSound progress: Unsupported EAX or EAX emulation");
      VqSoundShutdown();
      return;
    }
  }
  PlatSoundBufferCaps bufferCaps{sizeof(PlatSoundBufferCaps), 0, 0, 0, 0};
  // Cleared because the buffer loops from here on and would repeat what it held. If its size
  // cannot be read, the clearing is skipped and the open goes on.
  if (gState.primary->GetCaps(&bufferCaps) == PLAT_DS_OK) VqSoundBufferClear(gState.primary, 0, bufferCaps.bufferBytes);
  gState.primary->Play(0, 0, PLAT_DSBPLAY_LOOPING);
  VqSoundStartMixerThread();
  VqSoundCreateMusicChannel(gState.background);
  VqSoundLoadOptions();
  VqSoundSetMasterVolume(255);
  // Set last, so VqSoundIsEnabled gives null until all the steps above are done.
  gState.initialised = 1;
}

}  // namespace

void VqSoundInit(u32 expansion, u32 backgroundSound) {
  // A call while sound is running changes nothing, not even the expansion and background settings.
  if (gState.initialised) return;
  gState.expansion = expansion;
  gState.background = backgroundSound;
  gState.enumerated = 0;
  PlatSoundEnumerate(EnumCallback, nullptr);
  u32 major = 0, minor = 0, build = 0;
  // Too old are 4.6 builds 622 to 710 and 4.11 builds 628 and 629: 4.6.710 is caught, 4.6.711 is
  // not.
  if (gState.seenEmu && DriverVersion("\\SYSTEM\\EMU10K1.VXD", &major, &minor, &build) && major == 4 &&
      ((minor == 6 && build >= 622 && build <= 710) || (minor == 11 && build >= 628 && build <= 629)))
    gState.driverTooOld = 1;
  // Anything below 4.12.1035 is too old, so 4.12.1034 is caught and 4.12.1035 passes.
  if (gState.seenCrystal && DriverVersion("\\SYSTEM\\CRLDS3D.VXD", &major, &minor, &build) &&
      (major < 4 || (major == 4 && minor < 12) || (major == 4 && minor == 12 && build < 1035)))
    gState.driverTooOld = 1;
  const u32 attempts[3][2] = {{1, 1}, {1, 0}, {0, 0}};
  for (const auto& a : attempts) {
    if (gState.initialised) break;
    gState.want3D = a[0];
    gState.wantEax = a[1];
    OpenDevice();
  }
  if (!gState.initialised) LogPrintf("\tCouldn't initialize DirectSound");
}

// Also clears up after a half-finished open, hence the null tests. The master volume drops to 0
// early, which keeps VqSoundNextMenuTrack from starting a track. The mixer thread is stopped
// before the device is released, and the lock goes last because freeing the music channel takes
// it.
void VqSoundShutdown() {
  gState.initialised = 0;
  VqSoundSetMasterVolume(0);
  VqSoundFreeMusicChannel();
  VqSoundStopMixerThread();
  ReleaseProbe();
  if (gState.primary) gState.primary->Release();
  gState.primary = nullptr;
  if (gState.device) gState.device->Release();
  gState.device = nullptr;
  gLock.reset();
}

void* VqSoundIsEnabled() { return gState.initialised ? gState.device : nullptr; }
u32 VqSoundGetExpansion() { return gState.expansion; }
u32 VqSoundIs3dEnabled() { return gState.want3D; }
u32 VqSoundIsEaxEnabled() { return gState.wantEax; }
u32 VqSoundGetEaxVersion() { return gState.eaxVersion; }
u32 VqSoundIsReverbOff() { return gState.reverbOff; }
u32 VqSoundCanReuseBuffers() { return gState.reuseBuffers; }
u32 VqSoundIsDriverTooOld() { return gState.driverTooOld; }

void VqSoundSetEnvironment(const EaxEnvironment* e) {
  if (!e || !gState.wantEax || !gState.listener) return;
  auto put = [](u32 set, u32 id, const void* value) { gState.listener->Set(set, id, value, 4); };
  if (gState.eaxVersion == 1) {
    const u32 set = PLAT_SOUND_SET_EAX1_REVERB;
    const float volume = VqSoundMillibelsToLinear(static_cast<float>(e->room));
    put(set, 1, &e->environment);
    put(set, 2, &volume);
    put(set, 3, &e->decayTime);
  } else {
    const u32 set = PLAT_SOUND_SET_EAX2_LISTENER;
    const u32 flags = 0x20;
    // In EAX, writing the environment loads its preset over the other properties, so the
    // individual values must follow it.
    put(set, 11, &e->environment);
    put(set, 15, &flags);
    put(set, 11, &e->environment);
    put(set, 12, &e->environmentSize);
    put(set, 13, &e->environmentDiffusion);
    put(set, 2, &e->room);
    put(set, 3, &e->roomHF);
    put(set, 5, &e->decayTime);
    put(set, 6, &e->decayHFRatio);
    put(set, 7, &e->reflections);
    put(set, 8, &e->reflectionsDelay);
    put(set, 9, &e->reverb);
    put(set, 10, &e->reverbDelay);
    put(set, 4, &e->roomRolloffFactor);
    put(set, 14, &e->airAbsorptionHF);
  }
  // A room level of -10000 is silence, the same state ProbeEax leaves behind.
  gState.reverbOff = e->room == -10000 ? 1 : 0;
}

std::recursive_mutex* VqSoundLockObject() { return gLock ? &*gLock : nullptr; }
// Tests the lock and not initialised, so the device can already be had during the open, when
// VqSoundCreateMusicChannel asks for it.
PlatSoundDevice* VqSoundDeviceObject() { return gLock ? gState.device : nullptr; }
