// Device detection: the video configuration names the device; without one,
// every listed device is tested against the renderer's needs and the first
// that passes is written to the configuration.
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatError.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqDirect3D/Src/D3DLocal.h"

// Settles which device the renderer uses and keeps that choice in the registry. Direct3DInitialize
// reads the stored name and flags, and if they are missing runs Direct3DDetect and reads again.
// Detection opens a window, tests each listed device through sEnumerateD3DDevices and TestDevice,
// and copies those that pass into gD3DCandidates; the first of them is written out by
// Direct3DWriteVideoConfig. sPassed is both the count of passes and the slot being filled, so a
// failed device's slot is used again by the next one.
D3DSelected gD3DDevice;
VideoCandidate gD3DCandidates[5];

namespace {

// The KReg reads use this key while Direct3DWriteVideoConfig writes to the full path below. Both
// must lead to the same place, or Direct3DInitialize would not find what a detection has just
// stored.
constexpr const char* kVideoConfigKey = "Vharune II\\VideoConfig";
constexpr const char* kVideoConfigPath = "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig";
constexpr const char* kEnumClass = "Enumeration Class";
// Devices that pass fill candidates 2 and 3, the two slots Direct3DDetect looks through at its
// end; a change here has to be matched there and in the size of gD3DCandidates.
constexpr u32 kMaxDevices = 2;
constexpr u32 kMaxModes = 32;
constexpr u32 kWsMinimize = 0x20000000;
constexpr u32 kOsNtBefore5 = 1;
// The first pair is the game screens' size, mode flag 2; the second is the user interface's, mode
// flag 1.
constexpr u32 kResolutions[2][2] = {{640, 480}, {800, 600}};
constexpr u32 kPrimaryCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                             DDSCAPS_VIDEOMEMORY;

D3DDeviceRecord sRecords[kMaxDevices + 1];
u32 sPassed = 0;
bool sInitializeCalled = false;
bool sDetectionRan = false;
// Set only while Direct3DDetect runs; the device and mode callbacks need it for their
// cooperative-level calls.
PlatHwnd sEnumWindow = 0;

double Mb(u32 bytes) { return bytes * (1.0 / 1048576.0); }

// Copies at most 255 characters and always terminates; a null source gives an empty name.
void CopyName(char (&to)[256], const char* from) {
  const std::size_t n = from ? strnlen(from, sizeof(to) - 1) : 0;
  std::memcpy(to, from ? from : "", n);
  to[n] = 0;
}

struct ModeContext {
  D3DDeviceRecord* record;
  PlatD3DDraw* dd;
};

// Both the mode trial and the device test build their surfaces from this description, so a mode is
// tried with the same one back buffer that the device test asks for.
PlatD3DSurfaceDesc FlippingPrimary() {
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps = kPrimaryCaps;
  desc.backBufferCount = 1;
  return desc;
}

// Tries a listed mode for real and records it only if its surfaces, and for screen modes a 3D
// device, can be made. A mode that fails is skipped by returning true; false is kept for a full
// record or a description of the wrong size.
bool sEnumerateDisplayModes(const PlatD3DSurfaceDesc* desc, void* context) {
  auto* c = static_cast<ModeContext*>(context);
  if (!c || !c->record) return true;
  if (!desc || desc->size != kPlatD3DSurfaceDescSize) return false;
  D3DDeviceRecord& r = *c->record;
  if (r.modeCount >= kMaxModes) {
    LogPrintf("***** Exceeded Maximum Display Mode Count (%d >= %d)", r.modeCount, kMaxModes);
    return false;
  }
  const u32 bits = desc->format.bitCount, w = desc->width, h = desc->height;
  u32 flags = 0;
  // The flags add up: 640 x 480 at 32 bits gets 4 and then 2, so 6; at 24 bits it gets 8; 800 x
  // 600 at 32 bits gets 1. At 16 bits none applies and the mode is passed over.
  if (w == 640 && h == 480) flags |= bits == 32 ? 4 : bits == 24 ? 8 : 0;
  if (bits == 32 && w == kResolutions[0][0] && h == kResolutions[0][1]) flags |= 2;
  if (bits == 32 && w == kResolutions[1][0] && h == kResolutions[1][1]) flags |= 1;
  if (!flags) return true;
  PlatDDResult res = PlatD3DSetCooperativeLevel(c->dd, sEnumWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  // TestDevice has already taken exclusive mode for this window, so being told that it is set
  // counts as success.
  if (res != DD_OK && res != DDERR_EXCLUSIVEMODEALREADYSET) {
    Direct3DLogDDrawError("SetCooperativeLevel (mode enumeration) failed!", res);
    return true;
  }
  if ((res = PlatD3DSetDisplayMode(c->dd, w, h, bits, desc->refreshRate)) != DD_OK) {
    Direct3DLogDDrawError("SetDisplayMode (mode enumeration) failed!", res);
    return true;
  }
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DObject* d3d = nullptr;
  PlatD3DDevice* device = nullptr;
  bool usable = false;
  // Only the 24-bit cutscene mode comes here, since flag 4 is always joined by 2. Cutscenes are
  // tried with a plain primary surface, without a back buffer or 3D device.
  if (!(flags & 3)) {
    PlatD3DSurfaceDesc plain;
    plain.flags = DDSD_CAPS;
    plain.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    if ((res = PlatD3DCreateSurface(c->dd, &plain, &primary)) != DD_OK)
      Direct3DLogDDrawError("Failed to create primary surface for cutscenes", res);
    else
      usable = true;
  } else {
    PlatD3DSurfaceDesc flip = FlippingPrimary();
    if ((res = PlatD3DCreateSurface(c->dd, &flip, &primary)) != DD_OK)
      Direct3DLogDDrawError("CreateSurface (primary, mode enumeration) failed!", res);
    else if ((res = PlatD3DGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back)) != DD_OK)
      Direct3DLogDDrawError("GetAttachedSurface (mode enumeration) failed!", res);
    else if ((res = PlatD3DQueryDirect3D(c->dd, &d3d)) != DD_OK)
      Direct3DLogDDrawError("Failed to get D3D interface", res);
    else if ((res = PlatD3DCreateDevice(d3d, back, &device)) != DD_OK)
      Direct3DLogError("Create 3D HAL Device (mode enumeration) failed!", res);
    else
      usable = true;
  }
  if (usable) r.modes[r.modeCount++] = {flags, bits, w, h, desc->refreshRate};
  // Everything made for the trial goes in the reverse order of its making, whether or not the mode
  // was usable, so that the next mode starts afresh.
  PlatD3DReleaseDevice(device);
  PlatD3DReleaseObject(d3d);
  PlatD3DReleaseSurface(back);
  PlatD3DReleaseSurface(primary);
  return true;
}

// Everything one device test makes, released in every case.
struct DeviceTest {
  PlatD3DDraw* first = nullptr;
  PlatD3DDraw* dd = nullptr;
  PlatD3DObject* d3d = nullptr;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DDevice* device = nullptr;
  // Releases in the reverse order of creation; members whose step was not reached are still null.
  // The reset afterwards leaves no old pointers behind.
  void Release() {
    PlatD3DReleaseDevice(device);
    PlatD3DReleaseSurface(back);
    PlatD3DReleaseSurface(primary);
    PlatD3DReleaseObject(d3d);
    PlatD3DReleaseDraw(dd);
    PlatD3DReleaseDraw(first);
    *this = DeviceTest{};
  }
};

// Steps 3-14 of one device's test: true when it passed.
bool TestDevice(DeviceTest& t, D3DDeviceRecord& r, const u8* guid, const char* description, const char* driver) {
  // Each failing step just returns false and leaves what it made in t, which the caller releases.
  // Missing extras are only logged or left out of r.flags.
  PlatDDResult res;
  if ((res = PlatD3DDirectDrawCreate(guid, &t.first)) != DD_OK) {
    Direct3DLogDDrawError("Enumeration DirectDrawCreate failed", res);
    return false;
  }
  res = PlatD3DQueryDraw4(t.first, &t.dd);
  // The first interface serves only to obtain the DirectDraw4 one. Its pointer is cleared so that
  // DeviceTest::Release does not release it a second time.
  PlatD3DReleaseDraw(t.first);
  t.first = nullptr;
  if (res != DD_OK) {
    Direct3DLogDDrawError("Enumeration failed to get DirectDraw4 interface", res);
    return false;
  }
  PlatD3DIdentifier id;
  const bool identified = PlatD3DGetIdentifier(t.dd, &id) == DD_OK;
  // Without an identifier the driver string stands in as the name, and the vendor and device
  // numbers stay zero.
  CopyName(r.name, identified ? id.description : driver);
  (void)description;
  LogPrintf("\tChecking capabilities of %s...", r.name);
  if (identified) {
    r.vendorId = id.vendorId;
    r.deviceId = id.deviceId;
    LogPrintf("\t\tVendorID = 0x%08x, DeviceID = 0x%08x", r.vendorId, r.deviceId);
  }
  if ((res = PlatD3DQueryDirect3D(t.dd, &t.d3d)) != DD_OK) {
    Direct3DLogDDrawError("Failed to get D3D interface", res);
    return false;
  }
  // Exclusive full-screen control has to be held before display modes can be changed, which the
  // mode enumeration below does.
  if ((res = PlatD3DSetCooperativeLevel(t.dd, sEnumWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) != DD_OK) {
    Direct3DLogDDrawError("SetCooperativeLevel failed", res);
    return false;
  }
  ModeContext modes{&r, t.dd};
  if ((res = PlatD3DEnumDisplayModes(t.dd, sEnumerateDisplayModes, &modes)) != DD_OK) {
    Direct3DLogDDrawError("IDirectDraw_EnumDisplayModes", res);
    return false;
  }
  if (r.modeCount == 0) {
    LogPrintf("\t\tCouldn't find any valid display modes.");
    return false;
  }
  // The needs may be met by different modes, so their flags are joined: a 640 x 480 mode with 6
  // and an 800 x 600 mode with 1 give 7.
  u32 all = 0;
  for (u32 i = 0; i < r.modeCount; ++i) all |= r.modes[i].flags;
  if (all & 4) {
    r.flags |= D3D_FLAG_CUTSCENE32;
    LogPrintf("\t\tSupports 32 bit cutscenes.");
  }
  if (all & 8) {
    r.flags |= D3D_FLAG_CUTSCENE24;
    LogPrintf("\t\tSupports 24 bit cutscenes.");
  }
  if (!(all & 1)) LogPrintf("\t\tCouldn't find valid display mode for user interface screens.");
  if (!(all & 2)) LogPrintf("\t\tCouldn't find valid display mode for game screens.");
  // Both screen sizes are required, while the cutscene modes are optional. With only the 640 x 480
  // mode, 6 & 3 is 2 and the device fails.
  if ((all & 3) != 3) return false;
  // The enumeration leaves the display in whichever mode it tried last, perhaps one that failed,
  // so the test goes on in a mode known to have worked.
  const D3DDisplayMode& last = r.modes[r.modeCount - 1];
  if ((res = PlatD3DSetDisplayMode(t.dd, last.width, last.height, last.bitsPerPixel, last.refreshRate)) != DD_OK) {
    Direct3DLogDDrawError("IDirectDraw4_SetDisplayMode", res);
    return false;
  }
  PlatD3DSurfaceDesc flip = FlippingPrimary();
  if ((res = PlatD3DCreateSurface(t.dd, &flip, &t.primary)) != DD_OK) {
    Direct3DLogDDrawError("Failed to create primary surface", res);
    return false;
  }
  if ((res = PlatD3DGetAttachedSurface(t.primary, DDSCAPS_BACKBUFFER, &t.back)) != DD_OK) {
    Direct3DLogDDrawError("Failed to get backbuffer surface", res);
    return false;
  }
  PlatD3DDDCaps caps;
  if ((res = PlatD3DGetCaps(t.dd, &caps)) != DD_OK) {
    Direct3DLogDDrawError("Failed to get DD4 Caps", res);
    return false;
  }
  if (!(caps.caps & DDCAPS_3D)) {
    LogPrintf("\t\tDoesn't appear to support 3D.");
    return false;
  }
  // Gamma control and its calibration are noted in the flags but not required.
  if (caps.caps2 & DDCAPS2_PRIMARYGAMMA)
    r.flags |= D3D_FLAG_GAMMA;
  else
    LogPrintf("\t\tDoesn't support gamma control.");
  if (caps.caps2 & DDCAPS2_CANCALIBRATEGAMMA) {
    r.flags |= D3D_FLAG_CALIBRATE;
    LogPrintf("\t\tSupports gamma calibration.");
  }
  if (PlatD3DCreateDevice(t.d3d, t.back, &t.device) != DD_OK) {
    LogPrintf("\t\tDoesn't appear to have hardware 3D support");
    return false;
  }
  PlatD3DDeviceCaps dev;
  if ((res = PlatD3DGetDeviceCaps(t.device, &dev)) != DD_OK) {
    Direct3DLogError("Failed to get D3D device caps", res);
    return false;
  }
  if (!(dev.devCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY)) {
    LogPrintf("\t\tDoesn't support textures in video memory!");
    return false;
  }
  if (!(dev.textureCaps & D3DPTEXTURECAPS_POW2)) LogPrintf("\t\tSupports non-power of two textures.");
  if (!dev.triangleCaps) {
    LogPrintf("\t\tDoes not support triangles!");
    return false;
  }
  if (!(dev.textureCaps & D3DPTEXTURECAPS_PERSPECTIVE)) LogPrintf("\t\tDoes not support perspective correct textures!");
  // The floor textures are wider than they are high, 256 x 128 or 160 x 80, so a device limited to
  // square textures is turned down.
  if (dev.textureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
    LogPrintf("\t\tRequires square textures!");
    r.flags |= D3D_FLAG_SQUARE;
    return false;
  }
  if (dev.textureFilterCaps & D3DPTFILTERCAPS_LINEARMIPLINEAR)
    r.flags |= D3D_FLAG_TRILINEAR;
  else
    LogPrintf("\t\tDoesn't support mipmapping.");
  r.videoTotal = caps.videoMemoryTotal;
  r.videoFree = caps.videoMemoryFree;
  LogPrintf("\t\tVideo Memory Total= %2.3f MB, Free= %2.3f MB", Mb(r.videoTotal), Mb(r.videoFree));
  // This total covers all texture memory; the two queries below split it into local and AGP
  // memory. The first two must succeed, while a failed AGP query is only logged.
  if ((res = PlatD3DGetAvailableVidMem(t.dd, u32{DDSCAPS_TEXTURE} | DDSCAPS_VIDEOMEMORY, &r.textureTotal,
                                       &r.textureFree)) != DD_OK) {
    Direct3DLogDDrawError("Failed to get available texture memory", res);
    return false;
  }
  LogPrintf("\t\tTexture Memory Total= %2.3f MB, Free= %2.3f MB", Mb(r.textureTotal), Mb(r.textureFree));
  if ((res = PlatD3DGetAvailableVidMem(t.dd, u32{DDSCAPS_TEXTURE} | DDSCAPS_LOCALVIDMEM, &r.localTotal, &r.localFree)) !=
      DD_OK) {
    Direct3DLogDDrawError("Failed to get available local texture memory", res);
    return false;
  }
  LogPrintf("\t\t\tLocal Total= %2.3f MB, Free= %2.3f MB", Mb(r.localTotal), Mb(r.localFree));
  // Texturing from AGP needs both halves: DirectDraw must offer non-local memory and the 3D device
  // must be able to read textures from it.
  if ((caps.caps2 & DDCAPS2_NONLOCALVIDMEM) && (dev.devCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM)) {
    r.flags |= D3D_FLAG_AGP;
    if ((res = PlatD3DGetAvailableVidMem(t.dd, u32{DDSCAPS_TEXTURE} | DDSCAPS_NONLOCALVIDMEM, &r.agpTotal,
                                         &r.agpFree)) != DD_OK)
      Direct3DLogDDrawError("Failed to get available AGP texture memory", res);
    else
      LogPrintf("\t\t\tAGP Total= %2.3f MB, Free= %2.3f MB", Mb(r.agpTotal), Mb(r.agpFree));
  } else {
    LogPrintf("\t\t\tDoes not support texturing from AGP memory.");
  }
  // The callback receives a pointer to r.flags and sets D3D_FLAG_1555 there when it meets the
  // format, which the check after this reads.
  if ((res = PlatD3DEnumTextureFormats(t.device, Direct3DEnumTextureFormat, &r.flags)) != DD_OK) {
    Direct3DLogError("EnumTextureFormats() failed", res);
    return false;
  }
  if (!(r.flags & D3D_FLAG_1555)) {
    LogPrintf("\t\tDoes not support any of the necessary texture formats!");
    return false;
  }
  return true;
}

bool sEnumerateD3DDevices(const u8* guid, const char* description, const char* driver, void*) {
  if (sPassed >= kMaxDevices) {
    LogPrintf("***** Exceeded Maximum Display Count (%d >= %d)", sPassed, kMaxDevices);
    return false;
  }
  D3DDeviceRecord& r = sRecords[sPassed];
  // Clears what a failed device may have left in this slot. The modes array is not wiped, because
  // only its first modeCount entries are read.
  std::memset(&r, 0, offsetof(D3DDeviceRecord, modes));
  r.modeCount = 0;
  // A null GUID stands for the primary display device; the flag records that, and
  // Direct3DInitialize then needs no stored GUID.
  if (guid)
    std::memcpy(r.guid, guid, sizeof(r.guid));
  else
    r.flags |= D3D_FLAG_PRIMARY;
  VideoCandidate& c = gD3DCandidates[2 + sPassed];
  DeviceTest t;
  try {
    if (TestDevice(t, r, guid, description, driver)) {
      LogPrintf("\t\tSupports 1555 textures.");
      c.flags = r.flags;
      std::memcpy(c.guid, r.guid, sizeof(c.guid));
      c.vendorId = r.vendorId;
      c.deviceId = r.deviceId;
      CopyName(c.name, r.name);
      // The value 2 marks a candidate that passed, and Direct3DDetect accepts no other.
      c.recommend = 2;
      // Moving on only after a pass keeps the passing devices together from candidate 2 upwards.
      ++sPassed;
      LogPrintf("\t\tPassed requirements for Vharune II.");
    }
  } catch (const PlatD3DFault&) {
    LogPrintf(" ** Caught a failure in sEnumerateD3DDevices ** ");
    c.recommend = 0;
  }
  // Releasing can fault as well, so it has its own handler; the enumeration then still goes on to
  // the next device.
  try {
    t.Release();
  } catch (const PlatD3DFault&) {
    LogPrintf(" ** Couldn't clean up sEnumerateD3DDevices ** ");
  }
  return true;
}

// Reads the configuration into the selected device: 1 read, 0 missing.
bool ReadConfigName() {
  bool ok = KRegLoadString(kVideoConfigKey, "DeviceName", 0, gD3DDevice.name, sizeof(gD3DDevice.name)) != 0;
  gD3DDevice.name[sizeof(gD3DDevice.name) - 1] = 0;  // a value of any type stays a terminated name
  return ok;
}

}  // namespace

// Adds D3D_FLAG_1555 to the u32 behind flags when bit count, format flags and all four masks
// agree. It returns true even after a match, so the listing runs to its end.
bool Direct3DEnumTextureFormat(const PlatD3DPixelFormat* f, void* flags) {
  const PlatD3DPixelFormat want = PlatD3DFormat1555();
  if (f && flags && f->flags == want.flags && f->bitCount == 16 && f->redMask == want.redMask &&
      f->greenMask == want.greenMask && f->blueMask == want.blueMask && f->alphaMask == want.alphaMask)
    *static_cast<u32*>(flags) |= D3D_FLAG_1555;
  return true;
}

// An index of 5 or more, or a key that cannot be opened, writes nothing and reports nothing;
// Direct3DInitialize learns of it when its next read fails.
void Direct3DWriteVideoConfig(u32 render, u32 index) {
  if (index >= 5) return;
  const VideoCandidate& c = gD3DCandidates[index];
  PlatRegKey* key = nullptr;
  if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kVideoConfigPath, &key) != 0 || !key) return;
  PlatRegSetValue(key, "Render", PLAT_REG_DWORD, &render, sizeof(render));
  // The length includes the terminating zero, as a registry string's size should.
  PlatRegSetValue(key, "DeviceName", PLAT_REG_SZ, c.name, static_cast<u32>(std::strlen(c.name) + 1));
  PlatRegSetValue(key, "dwFlags", PLAT_REG_DWORD, &c.flags, sizeof(c.flags));
  PlatRegSetValue(key, "GUID", PLAT_REG_BINARY, c.guid, sizeof(c.guid));
  PlatRegCloseKey(key);
}

// Returns 2 when a device was found and handed to Direct3DWriteVideoConfig, otherwise 0. Each run
// starts counting from the first slot again.
u32 Direct3DDetect(void* instance) {
  LogPrintf("Detecting boards which support Direct3D...");
  sPassed = 0;
  PlatWndClass wc{0, PlatDefWindowProc, instance, 0, kEnumClass};
  if (!PlatRegisterClass(&wc)) {
    ShowFaultMessage(PlatGetLastError(), "-");
    return 0;
  }
  // The OpenGL device tries its displays in the window: it must be an OpenGL one.
  const u32 gl = !PlatD3DIsRecording() && PlatGlAvailable() ? u32{PLAT_WS_EX_OPENGL} : 0u;
  sEnumWindow = PlatWindowCreateEx(kEnumClass, "Direct3D Enumeration", u32{PLAT_WS_POPUP} | kWsMinimize,
                                   PLAT_WS_EX_APPWINDOW | gl, 0, 0, 640, 480, PlatDefWindowProc);
  if (!sEnumWindow) {
    LogPrintf("***** Failed to create window for D3D enumeration= %d", PlatGetLastError());
    return 0;
  }
  // Faults are caught here so that the window is still destroyed and devices that had already
  // passed can still be chosen.
  try {
    PlatDDResult res = PlatD3DEnumerate(sEnumerateD3DDevices, nullptr);
    if (res != DD_OK) Direct3DLogDDrawError("DirectDrawEnumerate", res);
  } catch (const PlatD3DFault&) {
    LogPrintf(" ** Caught a failure in Direct3DDetect ** ");
  }
  PlatWindowDestroy(sEnumWindow);
  sEnumWindow = 0;
  LogPrintf("Destroyed D3D window.");
  if (sPassed == 0) {
    LogPrintf("Found no valid Direct3D devices to use!");
    return 0;
  }
  PlatUnregisterClass(kEnumClass);
  // The lower slot was filled first, so the earliest device in the listing that passed wins.
  for (u32 index : {2u, 3u}) {
    if (gD3DCandidates[index].recommend == 2) {
      Direct3DWriteVideoConfig(1, index);
      return 2;
    }
  }
  return 0;
}

// Returns 1 once gD3DDevice holds a name, flags and, for a device other than the primary, its
// GUID; returns 0 when no device can be used.
u32 Direct3DInitialize(void* instance) {
  const SysInfoRecord* info = SysGetSystemInfo();
  if (!info) ERROR_HALT(__LINE__);
  if (info->osKind == kOsNtBefore5) return 0;
  // The first call trusts a stored configuration. A second call, if no detection has run yet,
  // tests the devices even though a configuration exists.
  if (sInitializeCalled && !sDetectionRan) {
    Direct3DDetect(instance);
    sDetectionRan = true;
  }
  sInitializeCalled = true;
  // Goes round at most twice: a failed read leads to one detection, and if the read after it fails
  // too, sDetectionRan ends the search.
  for (;;) {
    bool ok = ReadConfigName() && KRegLoadValue(kVideoConfigKey, "dwFlags", 0, &gD3DDevice.flags) != 0;
    if (ok) break;
    if (sDetectionRan) return 0;
    sDetectionRan = true;
    if (Direct3DDetect(instance) != 2) return 0;
  }
  if (gD3DDevice.flags & D3D_FLAG_PRIMARY) return 1;
  u32 type = 0, read = 0;
  // A stored GUID of any other length is refused, so a partly filled one is not used.
  if (!KRegLoadData(kVideoConfigKey, "GUID", 0, &type, gD3DDevice.guid, sizeof(gD3DDevice.guid), &read) ||
      read != sizeof(gD3DDevice.guid))
    return 0;
  return 1;
}

u32 Direct3DDeviceFlags() { return gD3DDevice.flags; }
const char* Direct3DDeviceName() { return gD3DDevice.name; }
const u8* Direct3DDeviceGuid() { return gD3DDevice.guid; }
const VideoCandidate* Direct3DCandidates() { return gD3DCandidates; }

// Forgets the call history as well as the results, so the next Direct3DInitialize acts as a first
// call. The registry is left as it is, and a stored configuration will be read again.
void Direct3DResetDetection() {
  sInitializeCalled = sDetectionRan = false;
  sPassed = 0;
  gD3DDevice = D3DSelected{};
  std::memset(gD3DCandidates, 0, sizeof(gD3DCandidates));
  std::memset(sRecords, 0, sizeof(sRecords));
  PlatUnregisterClass(kEnumClass);  // a detection that found nothing keeps it
}
