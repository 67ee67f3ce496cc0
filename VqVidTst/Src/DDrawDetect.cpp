// DirectDraw detection: at most two drivers on which the 8-bit software
// renderer runs (800 x 600 and 640 x 480 at 8 bits on a flipping or plain
// primary, and a 640 x 480 mode of 32, 24 or 16 bits for cutscenes).
#include <cstring>

#include "Platform/PlatDDraw.h"
#include "Platform/PlatError.h"
#include "VqVidTst/Src/VidTestTool.h"
#include "VqVidTst/VidTestConfig.h"

namespace {

// Passing drivers fill candidate slots 0 and 1 by their index; a third would land in slot 2, which
// the final dialog lists as Direct3D.
constexpr i32 kMaxDrivers = 2;
constexpr i32 kMaxModes = 32;

enum : u32 {
  kCut32 = 1u << 0,
  kCut24 = 1u << 1,
  kCut16 = 1u << 2,
  kInterface = 1u << 3,
  kGame = 1u << 4,
};

// The kFlag bits are copied into the candidate's flags; the two kCaps values are masks for the
// driver's caps2 and are not stored.
enum : u32 {
  kFlagPrimary = 1u << 0,
  kFlagCut32 = 1u << 1,
  kFlagCut24 = 1u << 2,
  kFlagGamma = 1u << 3,
  kFlagCalibrate = 1u << 4,
  kCapsPrimaryGamma = 0x20000,
  kCapsCalibrateGamma = 0x100000,
};

struct Mode {
  u32 classBits;
  i32 bits, width, height, refresh;
};

// Must stay plain data, because EnumerateDevice clears it with memset. dd is held only while its
// driver is being examined.
struct Device {
  u32 flags;
  u8 guid[16];
  char name[256];
  u32 videoTotal, videoFree;
  Mode modes[kMaxModes];
  i32 modeCount;
  PlatDDObject* dd;
  PlatHwnd window;
};

// count is both the number of drivers passed and the index of the next free entry, so a failed
// driver's entry is overwritten by the next one.
struct Run {
  i32 count = 0;
  PlatHwnd window = 0;
  Device devices[kMaxDrivers] = {};
};

// Must be set before the enumeration starts, since EnumerateDevice reads it to decide whether
// gamma flags may be given.
bool gRestrictedToDx3 = false;

// Only exact matches count: 640 x 480 at 16 bits gives kCut16, while 1024 x 768 at 32 bits gives 0
// and is passed over.
u32 ClassOf(u32 w, u32 h, u32 bits) {
  if (w == 640 && h == 480 && bits == 32) return kCut32;
  if (w == 640 && h == 480 && bits == 24) return kCut24;
  if (w == 640 && h == 480 && bits == 16) return kCut16;
  if (w == 800 && h == 600 && bits == 8) return kInterface;
  if (w == 640 && h == 480 && bits == 8) return kGame;
  return 0;
}

bool Has(const Device& d, u32 classBit) {
  for (i32 i = 0; i < d.modeCount; ++i)
    if (d.modes[i].classBits & classBit) return true;
  return false;
}

// Null stands for failure, which lets the caller step down to fewer back buffers. With 0 the flip
// and complex caps and the count flag are left out, as a plain primary has no chain. The caller
// releases the surface.
PlatDDSurface* Primary(PlatDDObject* dd, u32 backBuffers) {
  PlatDDSurfaceDesc desc{};
  desc.flags = DDSD_CAPS | (backBuffers ? DDSD_BACKBUFFERCOUNT : 0);
  desc.caps = backBuffers ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY
                          : DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  desc.backBufferCount = backBuffers;
  PlatDDSurface* s = nullptr;
  return PlatDDCreateSurface(dd, &desc, &s) == DD_OK ? s : nullptr;
}

// A mode is proved by setting it and creating its surfaces, not by trusting the list. True means
// go on to the next mode, so a mode that fails is merely not recorded.
bool EnumerateMode(const PlatDDSurfaceDesc* desc, u32 refresh, void* context) {
  Device* d = static_cast<Device*>(context);
  if (!d) return true;
  if (!desc) return false;
  if (d->modeCount >= kMaxModes) {
    VidTestLog("***** Exceeded Maximum Display Mode Count (%d >= %d)", d->modeCount, kMaxModes);
    return false;
  }
  const u32 cls = ClassOf(desc->width, desc->height, desc->bitsPerPixel);
  if (!cls) return true;
  PlatDDResult r = PlatDDSetCooperativeLevel(d->dd, d->window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  // EnumerateDevice already took the exclusive level on the same object, so being told it is set
  // counts as success.
  if (r != DD_OK && r != DDERR_EXCLUSIVEMODEALREADYSET) {
    VidTestLogDDrawError("SetCooperativeLevel (mode enumeration) failed!", r);
    return true;
  }
  r = PlatDDSetDisplayMode(d->dd, desc->width, desc->height, desc->bitsPerPixel);
  if (r != DD_OK) {
    VidTestLogDDrawError("SetDisplayMode (mode enumeration) failed!", r);
    return true;
  }
  PlatDDSurface* primary = nullptr;
  PlatDDSurface* back = nullptr;
  bool ok = false;
  if (cls & (kInterface | kGame)) {
    u32 buffers = 2;
    primary = Primary(d->dd, 2);
    if (!primary) {
      VidTestLog("Failed to open window for triple buffering.  Trying double buffered...");
      buffers = 1;
      primary = Primary(d->dd, 1);
    }
    if (!primary) {
      VidTestLog("Failed to open window for double buffering.  Trying single buffered...");
      buffers = 0;
      primary = Primary(d->dd, 0);
      if (!primary) VidTestLog("CreateSurface (primary single buffered) failed!");
    }
    // A flipping primary must also hand over its back buffer; one without buffers has nothing
    // attached to ask for.
    if (primary && buffers) {
      r = PlatDDGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back);
      if (r != DD_OK) VidTestLogDDrawError("Failed to get back buffer (mode enumeration)!", r);
      ok = r == DD_OK;
    } else {
      ok = primary != nullptr;
    }
  } else {
    primary = Primary(d->dd, 0);
    if (!primary) VidTestLog("Failed to create primary surface for cutscenes");
    ok = primary != nullptr;
  }
  if (ok)
    d->modes[d->modeCount++] = {cls, static_cast<i32>(desc->bitsPerPixel), static_cast<i32>(desc->width),
                                static_cast<i32>(desc->height), static_cast<i32>(refresh)};
  // Both surfaces go before the next mode is tried, the back buffer before the primary it hangs
  // on.
  if (back) PlatDDReleaseSurface(back);
  if (primary) PlatDDReleaseSurface(primary);
  return true;
}

// One driver: never stops the enumeration before the second has passed.
bool EnumerateDevice(const u8* guid, const char* description, const char*, void* context) {
  Run* run = static_cast<Run*>(context);
  if (run->count >= kMaxDrivers) {
    VidTestLog("***** Exceeded Maximum Display Count (%d >= %d)", run->count, kMaxDrivers);
    return false;
  }
  Device& d = run->devices[run->count];
  std::memset(&d, 0, sizeof(d));
  d.window = run->window;
  // A null guid is the primary display driver; its stored guid stays all zero and the flag marks
  // it instead.
  if (guid) {
    std::memcpy(d.guid, guid, 16);
  } else {
    d.flags |= kFlagPrimary;
  }
  try {
    PlatDDResult r = PlatDirectDrawCreate(guid, &d.dd);
    if (r != DD_OK) {
      VidTestLogDDrawError("Enumeration DirectDrawCreate failed", r);
      return true;
    }
    // The layer has no separate device identifier: both roads name the driver
    // by its enumeration's description.
    std::strncpy(d.name, description ? description : "", sizeof(d.name) - 1);
    VidTestLog("\tChecking capabilities of %s...", d.name);
    bool passed = false;
    // Runs once; each break leaves passed false and falls through to the release of the DirectDraw
    // object below.
    do {
      r = PlatDDSetCooperativeLevel(d.dd, d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
      if (r != DD_OK) {
        VidTestLogDDrawError("SetCooperativeLevel failed", r);
        break;
      }
      r = PlatDDEnumDisplayModes(d.dd, &EnumerateMode, &d);
      if (r != DD_OK) {
        VidTestLogDDrawError("EnumDisplayModes", r);
        break;
      }
      if (!d.modeCount) {
        VidTestLog("\t\tCouldn't find any valid display modes.");
        break;
      }
      // Only the deepest cutscene mode is flagged: 32 and 16 bits together set kFlagCut32 alone,
      // and 16 bits by itself passes with no flag.
      if (Has(d, kCut32)) {
        d.flags |= kFlagCut32;
        VidTestLog("\t\tSupports 32 bit cutscenes.");
      } else if (Has(d, kCut24)) {
        d.flags |= kFlagCut24;
        VidTestLog("\t\tSupports 24 bit cutscenes.");
      } else if (!Has(d, kCut16)) {
        VidTestLog("\t\tCouldn't find valid display mode for cutscenes.");
        break;
      }
      if (!Has(d, kInterface)) {
        VidTestLog("\t\tCouldn't find valid display mode for user interface screens.");
        break;
      }
      if (!Has(d, kGame)) {
        VidTestLog("\t\tCouldn't find valid display mode for game screens.");
        break;
      }
      PlatDDCaps caps;
      r = PlatDDGetCaps(d.dd, &caps);
      if (r != DD_OK) {
        VidTestLogDDrawError("Failed to get DD Caps", r);
        break;
      }
      if (!gRestrictedToDx3) {
        if (caps.caps2 & kCapsPrimaryGamma) d.flags |= kFlagGamma;
        if (caps.caps2 & kCapsCalibrateGamma) d.flags |= kFlagCalibrate;
      }
      d.videoTotal = caps.videoMemoryTotal;
      d.videoFree = caps.videoMemoryFree;
      VidTestLog("\t\tVideo Memory Total= %2.3f MB, Free= %2.3f MB", d.videoTotal / 1048576.0,
                 d.videoFree / 1048576.0);
      passed = true;
    } while (false);
    if (passed) {
      // Read before count goes up, so the first pass fills slot 0 and the second slot 1.
      VidTestCandidate& c = gVidTestCandidates[run->count];
      c.flags = d.flags;
      std::memcpy(c.guid, d.guid, 16);
      std::memset(c.name, 0, sizeof(c.name));
      std::strncpy(c.name, d.name, sizeof(c.name) - 1);
      c.recommend = 2;
      ++run->count;
      VidTestLog("\t\tPassed requirements for Vharune II.");
    }
  } catch (...) {
    VidTestLog(" ** Caught a failure in sEnumerateDDrawDevices ** ");
    // Clears only the slot of the driver in hand; those passed earlier keep theirs.
    gVidTestCandidates[run->count].recommend = 0;
  }
  if (d.dd) PlatDDRelease(d.dd);
  d.dd = nullptr;
  return true;
}

}  // namespace

// Returns 1 if a driver passed, else 0; the details reach the caller through gVidTestCandidates.
i32 DDrawDetect() {
  if (VidTestIsOldNt()) gRestrictedToDx3 = true;
  if (gRestrictedToDx3) VidTestLog("Restricted to DirectX 3 support.");
  VidTestLog("Detecting boards which support DirectDraw...");
  Run run;
  PlatSetLastError(0);
  run.window = VidTestCreateEnumWindow("DirectDraw Enumeration", false);
  if (!run.window) {
    VidTestLog("***** Failed to create window for DirectDraw enumeration= %d", static_cast<i32>(PlatGetLastError()));
    return 0;
  }
  try {
    const PlatDDResult r = PlatDirectDrawEnumerate(&EnumerateDevice, &run);
    if (r != DD_OK) VidTestLogDDrawError("DirectDrawEnumerate", r);
  } catch (...) {
    VidTestLog(" ** Caught a failure in DDrawDetect ** ");
  }
  // The cooperative levels were taken on this window, so it goes only after the enumeration has
  // returned.
  VidTestDestroyEnumWindow(run.window);
  VidTestLog("Destroyed DDraw window.");
  if (run.count > 0) return 1;
  VidTestLog("Found no valid DirectDraw devices to use!");
  return 0;
}
