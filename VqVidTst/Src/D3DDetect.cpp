// Direct3D detection: at most two drivers with a hardware 3D device that the
// Direct3D renderer can use (800 x 600 and 640 x 480 at 16 or 32 bits on a flipping
// primary, textures in video memory, no square-only textures, 6 MB of free
// texture memory and the 1-5-5-5 texture format), rated usable or
// recommended; known problem chipsets are refused by their ids.
#include <cstring>

#include "Platform/PlatD3D.h"
#include "Platform/PlatError.h"
#include "VqVidTst/Src/VidTestTool.h"
#include "VqVidTst/VidTestConfig.h"

namespace {

// Also the number of result slots in use: accepted drivers are written to gVidTestCandidates[2]
// and [3].
constexpr i32 kMaxDrivers = 2;
constexpr i32 kMaxModes = 32;
constexpr u32 kMinTextureFree = 0x600000;
// 11 * 1048576 bytes, so 11 MB of free local texture memory.
constexpr u32 kRecommendLocalFree = 11534336;
// 63 * 1048576 bytes. Being 1 MB under 64, it still passes a 64 MB machine that reports slightly
// less than its full size.
constexpr u64 kRecommendPhysical = 66060288;

// What a display mode can serve. The bits combine, since one mode may serve several uses.
enum : u32 {
  kInterface = 1u << 0,
  kGame = 1u << 1,
  kCut32 = 1u << 2,
  kCut24 = 1u << 3,
};

// Facts gathered about a driver in Device::flags and copied to its candidate when it is accepted.
enum : u32 {
  kFlagPrimary = 1u << 0,
  kFlagAgp = 1u << 1,
  kFlagSquare = 1u << 2,
  kFlagMipmap = 1u << 3,
  kFlagGamma = 1u << 4,
  kFlagCalibrate = 1u << 5,
  kFlagCut32 = 1u << 7,
  kFlagCut24 = 1u << 8,
  kFlag1555 = 1u << 9,
  kTriangleCaps = 0x40,
  // Tested against the device's texture capabilities, not against Device::flags, where the same
  // value 0x100 is kFlagCut24.
  kNonPow2Conditional = 0x100,
};

// EnumerateMode fills this by position, so the order of the fields matters.
struct Mode {
  u32 classBits, bits, width, height, refresh;
};

// Working state for one driver while it is examined. EnumerateDevice creates it and releases dd
// and d3d; the members start zeroed so that cleanup can tell which objects were obtained.
struct Device {
  u32 flags = 0;
  u8 guid[16] = {};
  u32 vendorId = 0, deviceId = 0;
  char name[256] = {};
  PlatD3DMemory video, texture, local, agp;
  Mode modes[kMaxModes] = {};
  i32 modeCount = 0;
  PlatD3DDraw* dd = nullptr;
  PlatD3DObject* d3d = nullptr;
  PlatHwnd window = 0;
};

// Context shared by the callbacks of one enumeration. count is both the number of accepted drivers
// and the offset of the next free candidate slot.
struct Run {
  i32 count = 0;
  PlatHwnd window = 0;
};

// line is a printf format that must hold exactly one %s, which receives the driver's name.
struct Refused {
  u32 vendor, device;
  const char* line;
};

constexpr const char* k3dfx = "\t\t%s is based on a 3Dfx chipset and has limited texturing capabilities under Direct3D.";
const Refused kRefused[] = {
    {0x1002, 0x4755,
     "\t\t%s is based on the Ati Rage II+ chipset and has graphic corruption problems running Vharune II under "
     "Direct3D."},
    {0x1013, 0x00D6, "\t\t%s is based on the Cirrus Logic 546X chipset and has problems running Vharune II under Direct3D."},
    {0x1039, 0x6306, "\t\t%s is based on the SiS 530 chipset and has problems running Vharune II under Direct3D."},
    {0x104C, 0x3D07, "\t\t%s is based on the FireGL 1000 Pro chipset and has problems running Vharune II under Direct3D."},
    {0x10D9, 0x8626, k3dfx},
    {0x1142, 0x643D, k3dfx},
    {0x121A, 0x0001, k3dfx},
    {0x121A, 0x0002, k3dfx},
    {0x121A, 0x0003, k3dfx},
    {0x121A, 0x0005, k3dfx},
    {0x8086, 0x7800, "\t\t%s is based on the Intel i740 chipset and has problems running Vharune II under Direct3D."},
};

// The 3D layer draws at 32 bits as well as 16, as the Direct3D renderer runs
// it: either depth serves the interface and game screens.
u32 ClassOf(u32 w, u32 h, u32 bits) {
  // For example, 640 x 480 at 32 bits gives kGame | kCut32, at 24 bits only kCut24, and 800 x 600
  // at 24 bits gives 0, which makes EnumerateMode skip the mode.
  u32 cls = 0;
  if (bits == 16 || bits == 32) {
    if (w == 800 && h == 600) cls |= kInterface;
    if (w == 640 && h == 480) cls |= kGame;
  }
  if (w == 640 && h == 480 && bits == 32) cls |= kCut32;
  if (w == 640 && h == 480 && bits == 24) cls |= kCut24;
  return cls;
}

bool Has(const Device& d, u32 classBit) {
  for (i32 i = 0; i < d.modeCount; ++i)
    if (d.modes[i].classBits & classBit) return true;
  return false;
}

double Mb(u32 bytes) { return bytes / 1048576.0; }

// Creates the primary surface in video memory, with one back buffer and 3D use when flipping.
// Returns null on failure, dropping the error code, so callers log only a plain message. The
// caller releases the surface.
PlatD3DSurface* Primary(PlatD3DDraw* dd, bool flipping) {
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS | (flipping ? DDSD_BACKBUFFERCOUNT : 0);
  desc.caps = flipping ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                       : DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  desc.backBufferCount = flipping ? 1 : 0;
  PlatD3DSurface* s = nullptr;
  return PlatD3DCreateSurface(dd, &desc, &s) == D3D_OK ? s : nullptr;
}

// Tries out one reported mode and records it in the Device only if the objects needed for its use
// can really be created. A mode that fails is logged and passed over with true, so that later
// modes still get their turn; false is kept for a bad descriptor or a full table.
bool EnumerateMode(const PlatD3DSurfaceDesc* desc, void* context) {
  Device* d = static_cast<Device*>(context);
  if (!d) return true;
  // A descriptor of another size may be laid out differently, so its fields are not read.
  if (!desc || desc->size != kPlatD3DSurfaceDescSize) return false;
  if (d->modeCount >= kMaxModes) {
    VidTestLog("***** Exceeded Maximum Display Mode Count (%d >= %d)", d->modeCount, kMaxModes);
    return false;
  }
  const u32 bits = desc->format.bitCount;
  const u32 cls = ClassOf(desc->width, desc->height, bits);
  if (!cls) return true;
  PlatDDResult r = PlatD3DSetCooperativeLevel(d->dd, d->window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  // Examine has already taken the exclusive level before it enumerates, so a reply that exclusive
  // mode is already set counts as success.
  if (r != D3D_OK && r != DDERR_EXCLUSIVEMODEALREADYSET) {
    VidTestLogDDrawError("SetCooperativeLevel (mode enumeration) failed!", r);
    return true;
  }
  // The display is really switched, because the surfaces and the device below are created in the
  // current mode.
  r = PlatD3DSetDisplayMode(d->dd, desc->width, desc->height, bits, desc->refreshRate);
  if (r != D3D_OK) {
    VidTestLogDDrawError("SetDisplayMode (mode enumeration) failed!", r);
    return true;
  }
  bool ok = false;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DDevice* device = nullptr;
  // A 640 x 480 mode at 32 bits also carries kGame and so takes this full test with a back buffer
  // and 3D device. Only 640 x 480 at 24 bits reaches the last branch, where a plain primary
  // surface is enough.
  if (cls & (kInterface | kGame)) {
    primary = Primary(d->dd, true);
    if (!primary) {
      VidTestLog("CreateSurface (primary, mode enumeration) failed!");
    } else if ((r = PlatD3DGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back)) != D3D_OK) {
      VidTestLogDDrawError("GetAttachedSurface (mode enumeration) failed!", r);
    } else if ((r = PlatD3DCreateDevice(d->d3d, back, &device)) != D3D_OK) {
      VidTestLogD3DError("Create 3D HAL Device (mode enumeration) failed!", r);
    } else {
      ok = true;
    }
  } else {
    primary = Primary(d->dd, false);
    if (!primary) VidTestLog("Failed to create primary surface for cutscenes");
    ok = primary != nullptr;
  }
  // The check against kMaxModes above keeps this index in range.
  if (ok) d->modes[d->modeCount++] = {cls, bits, desc->width, desc->height, desc->refreshRate};
  // Released in the reverse order of creation, before the next mode is set and needs a primary
  // surface of its own.
  if (device) PlatD3DReleaseDevice(device);
  if (back) PlatD3DReleaseSurface(back);
  if (primary) PlatD3DReleaseSurface(primary);
  return true;
}

// Looks for 16-bit texels with alpha in bit 15, red in bits 10-14, green in 5-9 and blue in 0-4.
// context points to the driver's flags word, where a match sets kFlag1555; other formats leave it
// unchanged.
bool Check1555(const PlatD3DPixelFormat* f, void* context) {
  if (f && f->flags == (DDPF_RGB | DDPF_ALPHAPIXELS) && f->bitCount == 16 && f->redMask == 0x7C00 &&
      f->greenMask == 0x3E0 && f->blueMask == 0x1F && f->alphaMask == 0x8000)
    *static_cast<u32*>(context) |= kFlag1555;
  return true;
}

// The checks on a driver's objects; false gives the driver up.
bool Examine(Device& d, Run& run, PlatD3DSurface*& primary, PlatD3DSurface*& back, PlatD3DDevice*& device) {
  // primary, back and device are references to the caller's pointers, so every early return below
  // leaves whatever was created for EnumerateDevice to release.
  PlatDDResult r;
  PlatD3DIdentifier id;
  // A missing identifier is not fatal: the name from the enumeration is kept, the ids stay 0 and
  // the table of refused chipsets is not consulted.
  const bool haveId = PlatD3DGetIdentifier(d.dd, &id) == D3D_OK;
  // strncpy fills the rest with zeros, so nothing of a longer earlier name remains, and the last
  // byte stays the terminator.
  if (haveId && id.description[0]) std::strncpy(d.name, id.description, sizeof(d.name) - 1);
  VidTestLog("\tChecking capabilities of %s...", d.name);
  if (haveId) {
    // Both ids must match. This comes before the exclusive level is taken, so a refused chipset
    // never has its display mode changed here.
    for (const Refused& x : kRefused)
      if (x.vendor == id.vendorId && x.device == id.deviceId) {
        VidTestLog(x.line, d.name);
        return false;
      }
    d.vendorId = id.vendorId;
    d.deviceId = id.deviceId;
    VidTestLog("\t\tVendorID = 0x%08x, DeviceID = 0x%08x", d.vendorId, d.deviceId);
  }
  if ((r = PlatD3DQueryDirect3D(d.dd, &d.d3d)) != D3D_OK) {
    VidTestLogD3DError("Failed to get D3D interface", r);
    return false;
  }
  // Must come before the mode enumeration, whose callback switches display modes.
  if ((r = PlatD3DSetCooperativeLevel(d.dd, d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != D3D_OK) {
    VidTestLogDDrawError("SetCooperativeLevel failed", r);
    return false;
  }
  if ((r = PlatD3DEnumDisplayModes(d.dd, &EnumerateMode, &d)) != D3D_OK) {
    VidTestLogDDrawError("IDirectDraw_EnumDisplayModes", r);
    return false;
  }
  if (!d.modeCount) {
    VidTestLog("\t\tCouldn't find any valid display modes.");
    return false;
  }
  // Cutscene modes are optional: their absence neither logs anything nor refuses the driver,
  // unlike the interface and game modes below.
  if (Has(d, kCut32)) {
    d.flags |= kFlagCut32;
    VidTestLog("\t\tSupports 32 bit cutscenes.");
  }
  if (Has(d, kCut24)) {
    d.flags |= kFlagCut24;
    VidTestLog("\t\tSupports 24 bit cutscenes.");
  }
  // Both screen kinds are checked before giving up, so the log names each one that is missing.
  bool modesOk = true;
  if (!Has(d, kInterface)) {
    VidTestLog("\t\tCouldn't find valid display mode for user interface screens.");
    modesOk = false;
  }
  if (!Has(d, kGame)) {
    VidTestLog("\t\tCouldn't find valid display mode for game screens.");
    modesOk = false;
  }
  if (!modesOk) return false;
  // The enumeration leaves the display in the last mode it tried, which may be one that failed.
  // Setting a recorded mode again gives the remaining checks a mode known to work; modeCount is
  // nonzero here, so the index is valid.
  const Mode& last = d.modes[d.modeCount - 1];
  if ((r = PlatD3DSetDisplayMode(d.dd, last.width, last.height, last.bits, last.refresh)) != D3D_OK) {
    VidTestLogDDrawError("IDirectDraw4_SetDisplayMode", r);
    return false;
  }
  if (!(primary = Primary(d.dd, true))) {
    VidTestLog("Failed to create primary surface");
    return false;
  }
  if ((r = PlatD3DGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back)) != D3D_OK) {
    VidTestLogDDrawError("Failed to get backbuffer surface", r);
    return false;
  }
  PlatD3DDDCaps caps;
  if ((r = PlatD3DGetCaps(d.dd, &caps)) != D3D_OK) {
    VidTestLogDDrawError("Failed to get DD4 Caps", r);
    return false;
  }
  if (!(caps.caps & DDCAPS_3D)) {
    VidTestLog("\t\tDoesn't appear to support 3D.");
    return false;
  }
  // Gamma control and calibration are only noted; lacking them does not refuse the driver.
  if (caps.caps2 & DDCAPS2_PRIMARYGAMMA)
    d.flags |= kFlagGamma;
  else
    VidTestLog("\t\tDoesn't support gamma control.");
  if (caps.caps2 & DDCAPS2_CANCALIBRATEGAMMA) {
    d.flags |= kFlagCalibrate;
    VidTestLog("\t\tSupports gamma calibration.");
  }
  if (PlatD3DCreateDevice(d.d3d, back, &device) != D3D_OK || !device) {
    VidTestLog("\t\tDoesn't appear to have hardware 3D support");
    return false;
  }
  PlatD3DDeviceCaps dev;
  if ((r = PlatD3DGetDeviceCaps(device, &dev)) != D3D_OK) {
    VidTestLogD3DError("Failed to get D3D device caps", r);
    return false;
  }
  if (!(dev.devCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY)) {
    VidTestLog("\t\tDoesn't support textures in video memory!");
    return false;
  }
  if (dev.textureCaps & kNonPow2Conditional) VidTestLog("\t\tSupports non-power of two textures.");
  // The layer reports its triangle capabilities as any nonzero word.
  if (!dev.triangleCaps) {
    VidTestLog("\t\tDoes not support triangles!");
    return false;
  }
  if (!(dev.textureCaps & D3DPTEXTURECAPS_PERSPECTIVE)) VidTestLog("\t\tDoes not support perspective correct textures!");
  if (dev.textureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
    d.flags |= kFlagSquare;
    VidTestLog("\t\tRequires square textures!");
    return false;
  }
  if (dev.textureFilterCaps & D3DPTFILTERCAPS_LINEARMIPLINEAR)
    d.flags |= kFlagMipmap;
  else
    VidTestLog("\t\tDoesn't support mipmapping.");
  d.video = {caps.videoMemoryTotal, caps.videoMemoryFree};
  VidTestLog("\t\tVideo Memory Total= %2.3f MB, Free= %2.3f MB", Mb(d.video.total), Mb(d.video.free));
  if ((r = PlatD3DGetAvailableVidMem(d.dd, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &d.texture.total, &d.texture.free)) !=
      D3D_OK) {
    VidTestLogDDrawError("Failed to get available texture memory", r);
    return false;
  }
  VidTestLog("\t\tTexture Memory Total= %2.3f MB, Free= %2.3f MB", Mb(d.texture.total), Mb(d.texture.free));
  // Local memory is the part on the card itself. Its free amount plays no part in acceptance but
  // decides the rating at the end.
  if ((r = PlatD3DGetAvailableVidMem(d.dd, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, &d.local.total,
                                     &d.local.free)) != D3D_OK) {
    VidTestLogDDrawError("Failed to get available local texture memory", r);
    return false;
  }
  VidTestLog("\t\t\tLocal Total= %2.3f MB, Free= %2.3f MB", Mb(d.local.total), Mb(d.local.free));
  // AGP texturing needs both sides: the driver must offer non-local video memory and the 3D device
  // must be able to texture from it.
  if ((caps.caps2 & DDCAPS2_NONLOCALVIDMEM) && (dev.devCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM)) {
    d.flags |= kFlagAgp;
    if ((r = PlatD3DGetAvailableVidMem(d.dd, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM,
                                       &d.agp.total, &d.agp.free)) != D3D_OK) {
      VidTestLogDDrawError("Failed to get available AGP texture memory", r);
      return false;
    }
    VidTestLog("\t\t\tAGP Total= %2.3f MB, Free= %2.3f MB", Mb(d.agp.total), Mb(d.agp.free));
  } else {
    VidTestLog("\t\t\tDoes not support texturing from AGP memory.");
  }
  // Compares all free texture memory, not just the local part; exactly 0x600000 bytes still
  // passes.
  if (d.texture.free < kMinTextureFree) {
    VidTestLog("\t\tDoesn't have enough free texture memory (%.1f MB) to adequately run Vharune II!", 6.0);
    return false;
  }
  // The callback gets the address of the flags word itself, so its result can be read from d.flags
  // straight after the call.
  if ((r = PlatD3DEnumTextureFormats(device, &Check1555, &d.flags)) != D3D_OK) {
    VidTestLogD3DError("EnumTextureFormats() failed", r);
    return false;
  }
  if (!(d.flags & kFlag1555)) {
    VidTestLog("\t\tDoes not support any of the necessary texture formats!");
    return false;
  }
  VidTestLog("\t\tSupports 1555 textures.");
  // The slot is written only once every check has passed, and count rises after that, so a refused
  // driver uses up no slot.
  VidTestCandidate& c = gVidTestCandidates[2 + run.count];
  c.flags = d.flags;
  std::memcpy(c.guid, d.guid, 16);
  c.vendorId = d.vendorId;
  c.deviceId = d.deviceId;
  std::memset(c.name, 0, sizeof(c.name));
  std::strncpy(c.name, d.name, sizeof(c.name) - 1);
  // 2 is recommended, 1 merely usable. With 12 MB of local memory free and 64 MB of physical
  // memory the result is 2; with 8 MB local it is 1, however much physical memory there is.
  c.recommend = d.local.free >= kRecommendLocalFree && VidTestGetOs().physicalBytes >= kRecommendPhysical ? 2 : 1;
  ++run.count;
  VidTestLog("\t\tPassed requirements for Vharune II.");
  return true;
}

// Examines one driver from start to cleanup. Acceptance shows only through run->count, as the
// result of Examine is not used, and a driver that fails still returns true so that the next one
// is tried.
bool EnumerateDevice(const u8* guid, const char* description, const char*, void* context) {
  Run* run = static_cast<Run*>(context);
  // Reached when a further driver is reported after two were accepted; refused drivers do not
  // count towards the limit.
  if (run->count >= kMaxDrivers) {
    VidTestLog("***** Exceeded Maximum Display Count (%d >= %d)", run->count, kMaxDrivers);
    return false;
  }
  Device d;
  d.window = run->window;
  // DirectDraw reports the primary display driver with a null GUID, so the flag records what the
  // zeroed guid field cannot.
  if (guid)
    std::memcpy(d.guid, guid, 16);
  else
    d.flags |= kFlagPrimary;
  std::strncpy(d.name, description ? description : "", sizeof(d.name) - 1);
  // Declared outside the try block so that the cleanup sees whatever had been created when an
  // exception was thrown.
  PlatD3DDraw* first = nullptr;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DDevice* device = nullptr;
  try {
    // first and d.dd are two separately held interfaces, and the cleanup releases both.
    PlatDDResult r = PlatD3DDirectDrawCreate(guid, &first);
    if (r != D3D_OK) {
      VidTestLogDDrawError("Enumeration DirectDrawCreate failed", r);
    } else if ((r = PlatD3DQueryDraw4(first, &d.dd)) != D3D_OK) {
      VidTestLogDDrawError("Enumeration failed to get DirectDraw4 interface", r);
    } else {
      Examine(d, *run, primary, back, device);
    }
  } catch (...) {
    VidTestLog(" ** Caught a failure in sEnumerateD3DDevices ** ");
    gVidTestCandidates[2 + run->count].recommend = 0;
  }
  // Runs after success, refusal and exception alike, releasing the device and surfaces before the
  // objects they were created from. It has its own try block so that an exception here does not
  // end the enumeration.
  try {
    if (device) PlatD3DReleaseDevice(device);
    if (back) PlatD3DReleaseSurface(back);
    if (primary) PlatD3DReleaseSurface(primary);
    if (d.d3d) PlatD3DReleaseObject(d.d3d);
    if (d.dd) PlatD3DReleaseDraw(d.dd);
    if (first) PlatD3DReleaseDraw(first);
  } catch (...) {
    VidTestLog(" ** Couldn't clean up sEnumerateD3DDevices ** ");
  }
  return true;
}

}  // namespace

// Returns 1 if at least one driver was accepted, otherwise 0. The details are left in
// gVidTestCandidates from slot 2 on.
i32 Direct3DDetect() {
  if (VidTestIsOldNt()) {
    VidTestLog("***** Windows NT versions less than 5.0 don't support Direct3D acceleration!");
    return 0;
  }
  VidTestLog("Detecting boards which support Direct3D...");
  Run run;
  // One window serves every driver, as the target of the exclusive cooperative level.
  run.window = VidTestCreateEnumWindow("Direct3D Enumeration", true);
  if (!run.window) {
    VidTestLog("***** Failed to create window for D3D enumeration= %d", static_cast<i32>(PlatGetLastError()));
    return 0;
  }
  // Exceptions stop here so that the window is still destroyed. An enumeration error is only
  // logged: drivers accepted before it still count, since run.count alone decides the result.
  try {
    const PlatDDResult r = PlatD3DEnumerate(&EnumerateDevice, &run);
    if (r != D3D_OK) VidTestLogDDrawError("DirectDrawEnumerate", r);
  } catch (...) {
    VidTestLog(" ** Caught a failure in Direct3DDetect ** ");
  }
  VidTestDestroyEnumWindow(run.window);
  VidTestLog("Destroyed D3D window.");
  if (!run.count) {
    VidTestLog("Found no valid Direct3D devices to use!");
    return 0;
  }
  return 1;
}
