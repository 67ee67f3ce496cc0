// Every object names its device by index in the list the backend holds; the
// OpenGL backend lists its one device when a 3.3 core context can be made.
#include "Platform/PlatD3D.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/PlatD3DLocal.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatGl.h"

// One DirectDraw object: the listed device it drives, plus what the cooperative-level and mode
// calls leave behind. CreateSurface takes a primary's size and depth from mode and its window from
// window, so both calls have to come before the primary is created.
struct PlatD3DDraw {
  u32 refs = 1;
  std::size_t device = 0;
  PlatHwnd window = 0;
  u32 level = 0;
  PlatD3DMode mode;
};
// Holds only the device index copied from the PlatD3DDraw it was queried from, and no reference to
// that object, so the two can be released in either order.
struct PlatD3DObject {
  u32 refs = 1;
  std::size_t device = 0;
};
// A pixel buffer in system memory, optionally paired with something in OpenGL. For a surface that
// Shows() accepts, the OpenGL colour buffer is the current picture and pixels is a working copy:
// Lock fills it from OpenGL and Unlock writes it back.
struct PlatD3DSurface {
  u32 refs = 1;
  std::size_t device = 0;
  PlatD3DSurfaceDesc desc;
  // The front owns the back buffer's first reference and gives it up in DropSurface.
  // GetAttachedSurface adds further ones for its callers.
  PlatD3DSurface* back = nullptr;  // a flip chain's buffer behind the front
  std::vector<u8> pixels;
  // Bytes per row without padding: a 640-pixel row at 32 bits gives 2560.
  u32 pitch = 0;
  bool locked = false;
  u32 localBytes = 0, agpBytes = 0;  // texture memory it holds
  // Kept from Lock so that Unlock can tell a read-only lock, after which nothing is sent to
  // OpenGL.
  u32 lockFlags = 0;
  // The OpenGL backend: a primary's or back buffer's colour buffer, or a texture.
  platd3d::GlDisplay* gl = nullptr;
  // A primary starts with colour buffer 1 and its back buffer with 0, and Flip swaps the two
  // numbers. The value -1 means no colour buffer, which is what Shows() tests.
  int glBuffer = -1;
  u32 glTexture = 0;
  // Set on the primary whose creation opened the display. Its last release closes the display, so
  // no other surface may carry this flag.
  bool ownsDisplay = false;
  PlatHwnd window = 0;
};
struct PlatD3DGammaControl {
  u32 refs = 1;
  std::size_t device = 0;
};
// A rendering device: a table of states that the draw call reads, the surface it draws to and the
// texture in use. The two surfaces are counted references, while the viewport is a plain pointer
// that the release functions have to clear.
struct PlatD3DDevice {
  u32 refs = 1;
  std::size_t device = 0;
  // Holds the states that were set and no defaults. A state that was not set reads as 0, both in
  // the getter and in the draw call.
  std::map<u32, u32> states;
  // Indexed by stage, so callers must check stage < 8 first. The draw call reads stage 0.
  std::map<u32, u32> stageStates[8];
  PlatD3DSurface* target = nullptr;   // holds a reference
  PlatD3DSurface* texture = nullptr;  // stage 0, holds a reference
  // Not counted. PlatD3DReleaseViewport sets it to null when the viewport goes, as the device
  // would otherwise keep a pointer to freed memory.
  PlatD3DViewport* viewport = nullptr;
  bool inScene = false;
};
// A viewport is of use once AddViewport has given it an owner: setting its rectangle, making it
// current and clearing through it all fail before that.
struct PlatD3DViewport {
  u32 refs = 1;
  std::size_t device = 0;
  PlatD3DDevice* owner = nullptr;  // the device it was added to
  PlatD3DViewportDesc desc;
};

namespace {

// One planned answer for a test: the nth call of an operation, counted from 1, returns result or
// throws. A plan with nth 0 matches no call.
struct Plan {
  u32 nth = 0;
  PlatDDResult result = 0;
  bool throws = false;
};

using Ramp = std::array<std::array<u16, 256>, 3>;

// The state shared by all functions here: the device list, memory in use, gamma, the test
// recording and the open display. Functions take lock before they touch it, and the helpers in
// this namespace rely on their caller for that.
struct Layer {
  // Recursive because some entry points call others while holding it: PlatD3DDrawIndexedPrimitive,
  // for one, ends in PlatD3DDrawPrimitive, which locks again.
  std::recursive_mutex lock;
  std::map<std::size_t, u32> localUsed, agpUsed;  // texture bytes held by surfaces
  std::map<std::size_t, Ramp> ramps;              // the display's gamma, once set
  bool recording = false;
  // Tells "not looked yet" from "looked and found no device". An empty list alone cannot, and the
  // OpenGL check would run again at each call.
  bool defaultListed = false;
  std::vector<PlatD3DDeviceInfo> devices;
  // Calls seen so far, by operation name. The names are the strings passed to Planned, so a plan
  // must use exactly the same spelling.
  std::map<std::string, u32> counts;
  // A multimap, since one operation can have several plans, for example for its 2nd and its 5th
  // call.
  std::multimap<std::string, Plan> plans;
  std::vector<std::string> log;
  std::vector<PlatD3DDrawn> drawn;
  // Objects created and not yet deleted, back buffers included. Code that creates an object must
  // add one here, because Release takes one off at deletion.
  u32 live = 0;
  platd3d::GlDisplay* display = nullptr;  // the OpenGL backend's open display
  PlatD3DSurface* shown = nullptr;        // its primary
};

// Built on the first call, so it is ready even when another file's static initialiser calls in
// early.
Layer& L() {
  static Layer layer;
  return layer;
}

// In recording mode the list is exactly what the test supplied. Otherwise the first call fills it,
// with one OpenGL device or none, and later calls return it unchanged until PlatD3DUseDefault
// resets the flag.
const std::vector<PlatD3DDeviceInfo>& Devices() {
  Layer& l = L();
  if (!l.recording && !l.defaultListed) {
    l.defaultListed = true;
    l.devices.clear();
    if (PlatGlAvailable()) {
      // The probe line reads "Graphics: OpenGL VERSION, RENDERER".
      const std::string& line = PlatGlProbeLine();
      // Splits at the first ", ", so commas inside the renderer name survive: "Graphics: OpenGL
      // 4.6, Foo, Bar" gives "Foo, Bar".
      std::size_t comma = line.find(", ");
      l.devices.push_back(PlatD3DOpenGlDevice(comma == std::string::npos ? "unknown" : line.substr(comma + 2)));
    }
  }
  return l.devices;
}

// Logs only while recording, so the log does not grow during ordinary play.
void Note(const std::string& line) {
  if (L().recording) L().log.push_back(line);
}

// The planned answer for this call of the operation, D3D_OK when none.
PlatDDResult Planned(const char* operation) {
  Layer& l = L();
  // The count rises whether or not a plan exists, and a call turned away before it reaches Planned
  // is not counted. With a plan for call 2, the first counted call finds n = 1 and passes, and the
  // second gets the planned result.
  u32 n = ++l.counts[operation];
  auto range = l.plans.equal_range(operation);
  // Plans with the same name are visited in the order they were added, so of two plans for the
  // same call the earlier one wins. Plans are not removed after use: n has moved on, so they do
  // not match again until the counts are cleared.
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.nth != n) continue;
    if (it->second.throws) {
      Note(std::string(operation) + " throws");
      // Leaves through the calling operation, whose lock_guard frees the layer's lock on the way
      // out.
      throw PlatD3DFault{operation};
    }
    return it->second.result;
  }
  return D3D_OK;
}

// Logs an operation's outcome and hands the result back, so callers can write return Done(...). A
// successful mode change reads "SetDisplayMode 640 480 32 60 = 0x0".
PlatDDResult Done(const char* operation, PlatDDResult result, const std::string& args = {}) {
  char tail[32];
  std::snprintf(tail, sizeof(tail), " = 0x%x", result);
  Note(std::string(operation) + (args.empty() ? "" : " ") + args + tail);
  return result;
}

// Null when the index lies beyond the current list, which happens when an object outlives the list
// it was created from. The pointer refers into that list and must not be kept across a change of
// devices.
const PlatD3DDeviceInfo* Info(std::size_t device) {
  const auto& list = Devices();
  return device < list.size() ? &list[device] : nullptr;
}

// Finds the display's gamma ramp or creates a neutral one. Multiplying by 257 spreads 0..255 over
// the whole 16-bit range: 255 becomes 65535, and 128 becomes 32896, whose upper byte is 128 again,
// so the neutral ramp leaves colours unchanged.
Ramp& DisplayRamp(std::size_t device) {
  auto found = L().ramps.find(device);
  if (found != L().ramps.end()) return found->second;
  Ramp& ramp = L().ramps[device];
  for (auto& channel : ramp)
    for (u32 i = 0; i < 256; ++i) channel[i] = static_cast<u16>(257 * i);
  return ramp;
}

// A new device list starts with no surfaces' memory and neutral ramps.
void ForgetDisplayState() {
  // Live surfaces still remember their own byte counts after this, which is why DropSurface stops
  // at 0 when it gives them back.
  L().localUsed.clear();
  L().agpUsed.clear();
  L().ramps.clear();
}

// A surface whose pixels live in the OpenGL backend's colour buffers.
bool Shows(const PlatD3DSurface* s) { return s->gl && s->glBuffer >= 0 && s->gl == L().display; }

// Reads the current primary in the form the display layer expects for a callback.
// PlatD3DRecordPresented passes this function's address and DropSurface detaches by the same
// address, so both must name the same function.
bool ReadShown(std::vector<u8>* rgb) { return PlatD3DShownPixels(L().shown, rgb, nullptr, nullptr); }

u32 DropSurface(PlatD3DSurface* surface);

// Drops one reference and returns how many are left, with 0 for null. At zero it deletes the
// object itself and nothing it points to, so surfaces, devices and viewports need their own
// clean-up before this call.
template <typename T>
u32 Release(T* object) {
  if (!object) return 0;
  if (--object->refs) return object->refs;
  delete object;
  --L().live;
  return 0;
}

}  // namespace

// Five bits per colour with the top bit as alpha: red in bits 10 to 14, green in 5 to 9, blue in 0
// to 4.
PlatD3DPixelFormat PlatD3DFormat1555() {
  return {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
}

// Green has six bits and there is no alpha. LoadTexture and Unlock recognise this format by its
// red mask, 0xF800 against 0x7C00 for 1555, when they upload, so a new texture format needs a
// change there too.
PlatD3DPixelFormat PlatD3DFormat565() { return {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0}; }

// Describes what the OpenGL backend offers. Both modes are 32-bit, the one depth
// PlatD3DShownPixels can read.
PlatD3DDeviceInfo PlatD3DOpenGlDevice(const std::string& renderer) {
  PlatD3DDeviceInfo d;
  d.description = "OpenGL: " + renderer;
  d.driverName = "display";
  d.identifierDescription = d.description;
  d.modes = {{32, 640, 480, 60}, {32, 800, 600, 60}};
  d.ddCaps.caps = DDCAPS_3D;
  d.ddCaps.caps2 = DDCAPS2_PRIMARYGAMMA;
  // 32 MiB, a fixed budget that CreateSurface enforces rather than a measured size. It holds 256
  // textures of 256x256 at 16 bits, 131072 bytes each.
  constexpr u32 kTextureBytes = 32u << 20;
  d.ddCaps.videoMemoryTotal = d.ddCaps.videoMemoryFree = kTextureBytes;
  d.deviceCaps.devCaps = D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  d.deviceCaps.triangleCaps = 1;
  d.deviceCaps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2;
  d.deviceCaps.textureFilterCaps = 0;  // no mip-maps
  d.textureMemory = d.localTextureMemory = {kTextureBytes, kTextureBytes};
  d.textureFormats = {PlatD3DFormat1555(), PlatD3DFormat565()};
  return d;
}

PlatDDResult PlatD3DEnumerate(PlatD3DEnumDevicesFn fn, void* context) {
  // The callback runs on this copy after the lock is released, so it may call back into this
  // layer, or even change the device list, without upsetting the loop.
  std::vector<PlatD3DDeviceInfo> list;
  {
    std::lock_guard<std::recursive_mutex> hold(L().lock);
    // Comes before the check of fn, so here a call with a null callback is counted as well and can
    // receive a planned answer.
    if (PlatDDResult r = Planned("Enumerate")) return Done("Enumerate", r);
    if (!fn) return Done("Enumerate", DDERR_INVALIDPARAMS);
    list = Devices();
    Done("Enumerate", D3D_OK, std::to_string(list.size()));
  }
  for (const PlatD3DDeviceInfo& d : list) {
    // A device without a GUID is reported with a null pointer, the same value that selects it in
    // PlatD3DDirectDrawCreate. A callback that returns false ends the listing.
    if (!fn(d.hasGuid ? d.guid : nullptr, d.description.c_str(), d.driverName.c_str(), context)) break;
  }
  return D3D_OK;
}

// Creates an object for the device with the given 16-byte GUID, or for the first device without
// one when guid16 is null. *out is cleared before anything else can fail, so the caller finds null
// after an error.
PlatDDResult PlatD3DDirectDrawCreate(const u8* guid16, PlatD3DDraw** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!out) return Done("DirectDrawCreate", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("DirectDrawCreate")) return Done("DirectDrawCreate", r);
  const auto& list = Devices();
  if (list.empty()) return Done("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
  // The list's size serves as "not found", since it is no valid index.
  std::size_t index = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool match = guid16 ? list[i].hasGuid && std::memcmp(list[i].guid, guid16, 16) == 0 : !list[i].hasGuid;
    if (match) {
      index = i;
      break;
    }
  }
  if (index == list.size()) return Done("DirectDrawCreate", DDERR_INVALIDDIRECTDRAWGUID);
  *out = new PlatD3DDraw;
  (*out)->device = index;
  ++L().live;
  return Done("DirectDrawCreate", D3D_OK, guid16 ? "guid" : "primary");
}

// Returns the same object under a second reference, not a new one. Both pointers need their own
// PlatD3DReleaseDraw, and the live count does not change.
PlatDDResult PlatD3DQueryDraw4(PlatD3DDraw* first, PlatD3DDraw** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!first || !out) return Done("QueryDraw4", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("QueryDraw4")) return Done("QueryDraw4", r);
  ++first->refs;
  *out = first;
  return Done("QueryDraw4", D3D_OK);
}

PlatDDResult PlatD3DGetIdentifier(PlatD3DDraw* dd, PlatD3DIdentifier* out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!dd || !out) return Done("GetIdentifier", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetIdentifier")) return Done("GetIdentifier", r);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  // A device can be set up to refuse identification, and an index that no longer matches a device
  // gives the same error.
  if (!d || !d->identifierOk) return Done("GetIdentifier", DDERR_GENERIC);
  *out = PlatD3DIdentifier{};
  // Names longer than the fixed fields are cut short, and the result is still terminated.
  std::snprintf(out->driver, sizeof(out->driver), "%s", d->driverName.c_str());
  std::snprintf(out->description, sizeof(out->description), "%s", d->identifierDescription.c_str());
  out->vendorId = d->vendorId;
  out->deviceId = d->deviceId;
  return Done("GetIdentifier", D3D_OK);
}

PlatDDResult PlatD3DQueryDirect3D(PlatD3DDraw* dd, PlatD3DObject** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!dd || !out) return Done("QueryDirect3D", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("QueryDirect3D")) return Done("QueryDirect3D", r);
  *out = new PlatD3DObject;
  (*out)->device = dd->device;
  ++L().live;
  return Done("QueryDirect3D", D3D_OK);
}

// Remembers the window and flags without acting on them. The window is used later, when
// CreateSurface opens the display for the primary.
PlatDDResult PlatD3DSetCooperativeLevel(PlatD3DDraw* dd, PlatHwnd window, u32 flags) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[48];
  std::snprintf(args, sizeof(args), "0x%x", flags);
  if (!dd) return Done("SetCooperativeLevel", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetCooperativeLevel")) return Done("SetCooperativeLevel", r, args);
  dd->window = window;
  dd->level = flags;
  return Done("SetCooperativeLevel", D3D_OK, args);
}

PlatDDResult PlatD3DEnumDisplayModes(PlatD3DDraw* dd, PlatD3DEnumModesFn fn, void* context) {
  std::vector<PlatD3DMode> modes;
  {
    std::lock_guard<std::recursive_mutex> hold(L().lock);
    if (!dd || !fn) return Done("EnumDisplayModes", DDERR_INVALIDPARAMS);
    if (PlatDDResult r = Planned("EnumDisplayModes")) return Done("EnumDisplayModes", r);
    if (const PlatD3DDeviceInfo* d = Info(dd->device)) modes = d->modes;
    Done("EnumDisplayModes", D3D_OK, std::to_string(modes.size()));
  }
  // Runs outside the lock on a copy of the modes, as device enumeration does. Each mode is dressed
  // up as a surface description, and the callback stops the listing by returning false.
  for (const PlatD3DMode& m : modes) {
    PlatD3DSurfaceDesc desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.width = m.width;
    desc.height = m.height;
    // Whole bytes per pixel times the width: 800 pixels at 32 bits give 3200.
    desc.pitch = static_cast<i32>(m.width * (m.bitsPerPixel / 8));
    desc.refreshRate = m.refreshRate;
    desc.format.flags = DDPF_RGB;
    desc.format.bitCount = m.bitsPerPixel;
    if (!fn(&desc, context)) break;
  }
  return D3D_OK;
}

// Accepts a mode only if the device lists it, and then stores it. No window or display changes
// here; the primary created afterwards takes its size from the stored mode.
PlatDDResult PlatD3DSetDisplayMode(PlatD3DDraw* dd, u32 width, u32 height, u32 bitsPerPixel, u32 refreshRate) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  std::string args = std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bitsPerPixel) +
                     " " + std::to_string(refreshRate);
  if (!dd) return Done("SetDisplayMode", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetDisplayMode")) return Done("SetDisplayMode", r, args);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  bool listed = false;
  // A refresh rate of 0 matches any listed rate and is stored as 0. With 640x480x32 at 60 listed,
  // a request for rate 0 or 60 passes and one for 75 is refused. A device that is no longer listed
  // offers no modes.
  for (const PlatD3DMode& m : d ? d->modes : std::vector<PlatD3DMode>{}) {
    listed = listed || (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel &&
                        (refreshRate == 0 || m.refreshRate == refreshRate));
  }
  if (!listed) return Done("SetDisplayMode", DDERR_INVALIDMODE, args);
  dd->mode = {bitsPerPixel, width, height, refreshRate};
  return Done("SetDisplayMode", D3D_OK, args);
}

PlatDDResult PlatD3DGetCaps(PlatD3DDraw* dd, PlatD3DDDCaps* out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!dd || !out) return Done("GetCaps", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetCaps")) return Done("GetCaps", r);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  *out = d ? d->ddCaps : PlatD3DDDCaps{};
  return Done("GetCaps", D3D_OK);
}

// Reports the texture memory left in the pool that caps names: AGP, local, or both together when
// neither is named. The AGP flag wins if both are set.
PlatDDResult PlatD3DGetAvailableVidMem(PlatD3DDraw* dd, u32 caps, u32* total, u32* free) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[24];
  std::snprintf(args, sizeof(args), "0x%x", caps);
  if (!dd || !total || !free) return Done("GetAvailableVidMem", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("GetAvailableVidMem")) return Done("GetAvailableVidMem", r, args);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  if (!d) return Done("GetAvailableVidMem", DDERR_INVALIDOBJECT, args);
  const PlatD3DMemory& m = (caps & DDSCAPS_NONLOCALVIDMEM) ? d->agpTextureMemory
                           : (caps & DDSCAPS_LOCALVIDMEM)  ? d->localTextureMemory
                                                           : d->textureMemory;
  // Asking for AGP memory on a device without it is an error, not an answer of 0 bytes.
  if ((caps & DDSCAPS_NONLOCALVIDMEM) && !(d->ddCaps.caps2 & DDCAPS2_NONLOCALVIDMEM))
    return Done("GetAvailableVidMem", DDERR_NONONLOCALVIDMEM, args);
  const u32 local = L().localUsed[dd->device], agp = L().agpUsed[dd->device];
  // What surfaces hold is taken off the device's fixed free figure: with 32 MiB free and 5 MiB
  // held, 27 MiB are reported. The result stops at 0, as an unsigned subtraction would wrap to a
  // huge number.
  const u32 held = (caps & DDSCAPS_NONLOCALVIDMEM) ? agp : (caps & DDSCAPS_LOCALVIDMEM) ? local : local + agp;
  *total = m.total;
  *free = m.free > held ? m.free - held : 0;
  return Done("GetAvailableVidMem", D3D_OK, args);
}

// Works out size and format, reserves texture memory, then builds the surface and ties it to
// OpenGL where it has a counterpart there. A primary opens the display; a texture is tied to a
// display that is already open.
PlatDDResult PlatD3DCreateSurface(PlatD3DDraw* dd, const PlatD3DSurfaceDesc* desc, PlatD3DSurface** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!dd || !desc || !out) return Done("CreateSurface", DDERR_INVALIDPARAMS);
  *out = nullptr;
  char args[48];
  std::snprintf(args, sizeof(args), "0x%x %ux%u", desc->caps, desc->width, desc->height);
  if (PlatDDResult r = Planned("CreateSurface")) return Done("CreateSurface", r, args);
  const bool primary = (desc->caps & DDSCAPS_PRIMARYSURFACE) != 0;
  PlatD3DSurfaceDesc made = *desc;
  // A primary ignores the caller's size and format and takes those of the current mode. Other
  // surfaces must give a width and height above zero, and fall back to the mode's depth, or 32
  // bits, when they name no format.
  if (primary) {
    made.width = dd->mode.width;
    made.height = dd->mode.height;
    made.format = {DDPF_RGB, dd->mode.bitsPerPixel, 0xFF0000, 0xFF00, 0xFF, 0};
  } else {
    if (!(desc->flags & DDSD_WIDTH) || !(desc->flags & DDSD_HEIGHT) || !desc->width || !desc->height)
      return Done("CreateSurface", DDERR_INVALIDPARAMS, args);
    if (!(desc->flags & DDSD_PIXELFORMAT) || !made.format.bitCount)
      made.format = {DDPF_RGB, dd->mode.bitsPerPixel ? dd->mode.bitsPerPixel : 32, 0xFF0000, 0xFF00, 0xFF, 0};
  }
  const u32 bits = made.format.bitCount;
  // Depth 0 is let through for a primary alone, the case of no display mode set yet. Such a
  // surface has no pixels, and Lock refuses it.
  if ((bits != 0 || !primary) && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Done("CreateSurface", DDERR_INVALIDPIXELFORMAT, args);
  // Computed in 64 bits so that large sizes do not wrap: 65536x65536 at 32 bits is 16 GiB, which
  // would be 0 in 32 bits and slip past the limit of 256 MiB below.
  const u64 pitch = static_cast<u64>(made.width) * (bits / 8);
  const u64 bytes = pitch * made.height;
  if (bytes > (256u << 20)) return Done("CreateSurface", DDERR_OUTOFMEMORY, args);
  const bool gl = !L().recording;
  // The OpenGL backend has one display, so a second primary fails until the first is released. In
  // recording mode no display is opened, and several primaries may exist.
  if (gl && primary && L().display) return Done("CreateSurface", DDERR_PRIMARYSURFACEALREADYEXISTS, args);
  platd3d::GlDisplay* display = nullptr;
  if (gl && primary) {
    std::string why;
    display = platd3d::GlOpen(dd->window, made.width, made.height, &why);
    if (!display) return Done("CreateSurface", DDERR_GENERIC, args + (" " + why));
  }
  // Textures outside system memory take the device's texture memory.
  u32 localBytes = 0, agpBytes = 0;
  if ((desc->caps & DDSCAPS_TEXTURE) && !(desc->caps & DDSCAPS_SYSTEMMEMORY)) {
    const PlatD3DDeviceInfo* d = Info(dd->device);
    bool agp = (desc->caps & DDSCAPS_NONLOCALVIDMEM) != 0;
    // Video memory of either kind: AGP memory once the local memory is full.
    if (!agp && !(desc->caps & DDSCAPS_LOCALVIDMEM) && d && (d->ddCaps.caps2 & DDCAPS2_NONLOCALVIDMEM) &&
        L().localUsed[dd->device] + bytes > d->localTextureMemory.free)
      agp = true;
    const PlatD3DMemory m = d ? (agp ? d->agpTextureMemory : d->localTextureMemory) : PlatD3DMemory{};
    const u32 used = agp ? L().agpUsed[dd->device] : L().localUsed[dd->device];
    // The sum is 64-bit, as bytes is, so it cannot wrap. The check comes before the counters are
    // raised, so a refused texture leaves them as they were.
    if (used + bytes > m.free) return Done("CreateSurface", DDERR_OUTOFVIDEOMEMORY, args);
    (agp ? agpBytes : localBytes) = static_cast<u32>(bytes);
    (agp ? L().agpUsed : L().localUsed)[dd->device] += static_cast<u32>(bytes);
  }
  auto* s = new PlatD3DSurface;
  s->device = dd->device;
  s->desc = made;
  s->pitch = static_cast<u32>(pitch);
  s->pixels.assign(bytes, 0);
  s->localBytes = localBytes;
  s->agpBytes = agpBytes;
  ++L().live;
  // Only a primary created with DDSCAPS_FLIP and a back buffer count gets a chain, and it has one
  // back buffer however many were asked for.
  if (primary && (desc->caps & DDSCAPS_FLIP) && desc->backBufferCount > 0) {
    s->back = new PlatD3DSurface;
    s->back->device = dd->device;
    s->back->desc = made;
    // The back buffer inherits the other caps, such as DDSCAPS_3DDEVICE, without which
    // CreateDevice would refuse it as a target.
    s->back->desc.caps = (desc->caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
    s->back->pitch = s->pitch;
    s->back->pixels.assign(bytes, 0);
    ++L().live;
  }
  // From here on Shows() is true for the primary and its back buffer, and reads, writes, clears
  // and drawing go to OpenGL.
  if (display) {
    L().display = display;
    L().shown = s;
    s->gl = display;
    s->ownsDisplay = true;
    s->window = dd->window;
    s->glBuffer = 1;
    if (s->back) {
      s->back->gl = display;
      s->back->glBuffer = 0;
    }
  } else if (gl && L().display && (localBytes || agpBytes)) {
    // Reached for textures in video memory, those that took bytes above. A texture in system
    // memory, or one made before the display opened, has no OpenGL counterpart and is drawn as no
    // texture.
    s->gl = L().display;
    s->glTexture = platd3d::GlMakeTexture(s->gl, made.width, made.height);
  }
  *out = s;
  return Done("CreateSurface", D3D_OK, args);
}

PlatDDResult PlatD3DGetAttachedSurface(PlatD3DSurface* surface, u32 caps, PlatD3DSurface** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!surface || !out) return Done("GetAttachedSurface", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("GetAttachedSurface")) return Done("GetAttachedSurface", r);
  // The one attachment a surface can have is its back buffer, so a request without
  // DDSCAPS_BACKBUFFER finds nothing.
  if (!(caps & DDSCAPS_BACKBUFFER) || !surface->back) return Done("GetAttachedSurface", DDERR_NOTFOUND);
  // The caller owns this reference and returns it with PlatD3DReleaseSurface. The front keeps its
  // own, so the buffer survives that.
  ++surface->back->refs;
  *out = surface->back;
  return Done("GetAttachedSurface", D3D_OK);
}

PlatDDResult PlatD3DCreateDevice(PlatD3DObject* d3d, PlatD3DSurface* target, PlatD3DDevice** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!d3d || !target || !out) return Done("CreateDevice", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("CreateDevice")) return Done("CreateDevice", r);
  const PlatD3DDeviceInfo* d = Info(d3d->device);
  if (!d || !d->hal) return Done("CreateDevice", D3DERR_INVALID_DEVICE);
  // The target must have been created for 3D use. A primary passes this on to its back buffer
  // through the caps.
  if (!(target->desc.caps & DDSCAPS_3DDEVICE)) return Done("CreateDevice", DDERR_INVALIDCAPS);
  *out = new PlatD3DDevice;
  (*out)->device = d3d->device;
  (*out)->target = target;
  // Keeps the target alive for the device, even if the caller releases its own reference first.
  // PlatD3DReleaseDevice gives it back.
  ++target->refs;
  ++L().live;
  return Done("CreateDevice", D3D_OK);
}

// Stores the value without checking it. Nothing reaches OpenGL here: the draw call gathers the
// states it needs each time.
PlatDDResult PlatD3DSetRenderState(PlatD3DDevice* device, u32 state, u32 value) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  const std::string args = std::to_string(state) + " " + std::to_string(value);
  if (!device) return Done("SetRenderState", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetRenderState")) return Done("SetRenderState", r, args);
  device->states[state] = value;
  return Done("SetRenderState", D3D_OK, args);
}

PlatDDResult PlatD3DSetTextureStageState(PlatD3DDevice* device, u32 stage, u32 state, u32 value) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  const std::string args = std::to_string(stage) + " " + std::to_string(state) + " " + std::to_string(value);
  // stage indexes an array of eight, so this check must come before the write below.
  if (!device || stage >= 8) return Done("SetTextureStageState", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetTextureStageState")) return Done("SetTextureStageState", r, args);
  device->stageStates[stage][state] = value;
  return Done("SetTextureStageState", D3D_OK, args);
}

PlatDDResult PlatD3DDrawPrimitive(PlatD3DDevice* device, u32 type, const PlatD3DTLVertex* vertices, u32 count,
                                  u32 flags) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  const std::string args = std::to_string(type) + " " + std::to_string(count);
  // Points, separate lines, strips and fans are accepted; other primitive types fail as invalid
  // parameters before the call is counted.
  const bool known = type == D3DPT_POINTLIST || type == D3DPT_LINELIST || type == D3DPT_TRIANGLESTRIP ||
                     type == D3DPT_TRIANGLEFAN;
  if (!device || !vertices || !count || !known) return Done("DrawPrimitive", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("DrawPrimitive")) return Done("DrawPrimitive", r, args);
  (void)flags;
  // Draws for real only if the target belongs to the open display. In other cases, as with test
  // devices, the call still succeeds and is just recorded.
  if (device->target && Shows(device->target)) {
    auto state = [&](u32 st) {
      auto found = device->states.find(st);
      return found == device->states.end() ? 0u : found->second;
    };
    auto stage = [&](u32 st) {
      auto found = device->stageStates[0].find(st);
      return found == device->stageStates[0].end() ? 0u : found->second;
    };
    platd3d::GlDrawState g;
    // Read at each draw because Flip swaps the buffer numbers: the device keeps the same back
    // buffer object, which stands for buffer 0 in one frame and 1 in the next.
    g.target = device->target->glBuffer;
    g.blendEnable = state(D3DRENDERSTATE_ALPHABLENDENABLE);
    g.sourceBlend = state(D3DRENDERSTATE_SRCBLEND);
    g.destBlend = state(D3DRENDERSTATE_DESTBLEND);
    g.alphaTest = state(D3DRENDERSTATE_ALPHATESTENABLE);
    g.alphaFunc = state(D3DRENDERSTATE_ALPHAFUNC);
    g.alphaRef = state(D3DRENDERSTATE_ALPHAREF);
    g.colorOp = stage(D3DTSS_COLOROP);
    PlatD3DSurface* t = device->texture;
    // A texture made for another display, or for none, is replaced by 0, since its number means
    // nothing in the current one.
    g.texture = t && t->gl == L().display ? t->glTexture : 0;
    g.linear = stage(D3DTSS_MAGFILTER) == D3DTFG_LINEAR;
    platd3d::GlDraw(device->target->gl, g, type, vertices, count);
  }
  if (L().recording) {
    PlatD3DDrawn d;
    d.type = type;
    // The vertices are copied because the caller's array may be gone when a test looks at the
    // record. For indexed draws it is a temporary that ends with the call.
    d.vertices.assign(vertices, vertices + count);
    auto state = [&](u32 s) {
      auto found = device->states.find(s);
      return found == device->states.end() ? 0u : found->second;
    };
    d.blendEnable = state(D3DRENDERSTATE_ALPHABLENDENABLE);
    d.sourceBlend = state(D3DRENDERSTATE_SRCBLEND);
    d.destBlend = state(D3DRENDERSTATE_DESTBLEND);
    L().drawn.push_back(std::move(d));
  }
  return Done("DrawPrimitive", D3D_OK, args);
}

// Turns indexed vertices into a plain list and draws that, so tests see it under the name
// "DrawPrimitive" with the index count. Indices 0, 1, 2, 2 become four vertices, the last two
// equal.
PlatDDResult PlatD3DDrawIndexedPrimitive(PlatD3DDevice* device, u32 type, const PlatD3DTLVertex* vertices, u32 count,
                                         const u16* indices, u32 indexCount, u32 flags) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!vertices || !indices || !indexCount) return Done("DrawPrimitive", DDERR_INVALIDPARAMS);
  std::vector<PlatD3DTLVertex> listed(indexCount);
  for (u32 i = 0; i < indexCount; ++i) {
    // Each index is checked before it is used, and one bad index refuses the whole call before
    // anything is drawn.
    if (indices[i] >= count) return Done("DrawPrimitive", DDERR_INVALIDPARAMS);
    listed[i] = vertices[indices[i]];
  }
  return PlatD3DDrawPrimitive(device, type, listed.data(), indexCount, flags);
}

// Copies raw rows from source to texture, then uploads the result if the texture has an OpenGL
// counterpart. No colours are converted, so both surfaces need the same pixel format for the
// picture to come out right.
PlatDDResult PlatD3DLoadTexture(PlatD3DSurface* texture, PlatD3DSurface* source) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!texture || !source || !(texture->desc.caps & DDSCAPS_TEXTURE)) return Done("LoadTexture", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("LoadTexture")) return Done("LoadTexture", r);
  if (texture->locked || source->locked) return Done("LoadTexture", DDERR_SURFACEBUSY);
  // Copies just the part that both surfaces have. A source with 128 rows of 256 bytes, loaded into
  // a texture with 256 rows of 512 bytes, fills the first 128 rows up to byte 256 and leaves the
  // rest alone.
  const u32 rows = texture->desc.height < source->desc.height ? texture->desc.height : source->desc.height;
  const u32 bytes = texture->pitch < source->pitch ? texture->pitch : source->pitch;
  for (u32 y = 0; y < rows; ++y)
    std::memcpy(texture->pixels.data() + static_cast<std::size_t>(y) * texture->pitch,
                source->pixels.data() + static_cast<std::size_t>(y) * source->pitch, bytes);
  if (texture->glTexture && texture->gl == L().display)
    platd3d::GlUploadTexture(texture->gl, texture->glTexture, texture->desc.width, texture->desc.height,
                             texture->desc.format.redMask == 0xF800, texture->pixels.data(), texture->pitch);
  return Done("LoadTexture", D3D_OK);
}

// Returns 0 for a null device and for a state that was not set, so a caller cannot tell either
// from a stored 0.
u32 PlatD3DGetRenderState(PlatD3DDevice* device, u32 state) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device) return 0;
  auto found = device->states.find(state);
  return found == device->states.end() ? 0 : found->second;
}

u32 PlatD3DGetTextureStageState(PlatD3DDevice* device, u32 stage, u32 state) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device || stage >= 8) return 0;
  auto found = device->stageStates[stage].find(state);
  return found == device->stageStates[stage].end() ? 0 : found->second;
}

PlatDDResult PlatD3DGetDeviceCaps(PlatD3DDevice* device, PlatD3DDeviceCaps* out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device || !out) return Done("GetDeviceCaps", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetDeviceCaps")) return Done("GetDeviceCaps", r);
  const PlatD3DDeviceInfo* d = Info(device->device);
  *out = d ? d->deviceCaps : PlatD3DDeviceCaps{};
  return Done("GetDeviceCaps", D3D_OK);
}

PlatDDResult PlatD3DEnumTextureFormats(PlatD3DDevice* device, PlatD3DEnumFormatsFn fn, void* context) {
  std::vector<PlatD3DPixelFormat> formats;
  {
    std::lock_guard<std::recursive_mutex> hold(L().lock);
    if (!device || !fn) return Done("EnumTextureFormats", DDERR_INVALIDPARAMS);
    if (PlatDDResult r = Planned("EnumTextureFormats")) return Done("EnumTextureFormats", r);
    if (const PlatD3DDeviceInfo* d = Info(device->device)) formats = d->textureFormats;
    Done("EnumTextureFormats", D3D_OK, std::to_string(formats.size()));
  }
  // Works on a copy with the lock released, so the callback may create surfaces in a format it has
  // just been offered.
  for (const PlatD3DPixelFormat& f : formats) {
    if (!fn(&f, context)) break;
  }
  return D3D_OK;
}

u32 PlatD3DReleaseDraw(PlatD3DDraw* dd) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return Release(dd);
}
u32 PlatD3DReleaseObject(PlatD3DObject* d3d) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return Release(d3d);
}
u32 PlatD3DReleaseSurface(PlatD3DSurface* surface) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return DropSurface(surface);
}

namespace {

// Gives up one reference to a surface. With the last one go its texture memory, its OpenGL
// counterpart and the chain's hold on the back buffer. Code here that lets go of a surface must
// use this and not plain Release, which would skip all that.
u32 DropSurface(PlatD3DSurface* surface) {
  if (!surface) return 0;
  // Read before Release, which may delete the surface. It stays null while other references
  // remain, so the back buffer is kept as well.
  PlatD3DSurface* back = surface->refs == 1 ? surface->back : nullptr;
  if (surface->refs == 1) {
    // A device list set since its creation has forgotten its bytes.
    u32& local = L().localUsed[surface->device];
    u32& agp = L().agpUsed[surface->device];
    local = local > surface->localBytes ? local - surface->localBytes : 0;
    agp = agp > surface->agpBytes ? agp - surface->agpBytes : 0;
  }
  if (surface->refs == 1 && surface->gl) {
    if (surface->ownsDisplay) {
      // The display layer must let go of the reader before the display it reads from is closed.
      PlatDisplayDetachRgb(&ReadShown);
      platd3d::GlClose(surface->gl);
      L().display = nullptr;
      L().shown = nullptr;
    } else if (surface->glTexture && surface->gl == L().display) {
      platd3d::GlDeleteTexture(surface->gl, surface->glTexture);
    }
  }
  u32 left = Release(surface);
  Release(back);  // the flip chain goes with its front
  return left;
}

}  // namespace

// Hands out a pointer to the surface's pixels, valid for use until Unlock. A second Lock fails
// while the first is held, and Flip, LoadTexture and Clear refuse a locked surface, so the buffer
// stays in place meanwhile.
PlatDDResult PlatD3DLock(PlatD3DSurface* surface, PlatD3DSurfaceDesc* desc, u32 flags) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[16];
  std::snprintf(args, sizeof(args), "0x%x", flags);
  if (!surface || !desc) return Done("Lock", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("Lock")) return Done("Lock", r, args);
  if (surface->locked) return Done("Lock", DDERR_SURFACEBUSY, args);
  if (surface->pixels.empty()) return Done("Lock", DDERR_CANTLOCKSURFACE, args);
  surface->locked = true;
  surface->lockFlags = flags;
  // Brings the current picture from OpenGL into the buffer first. Without it the caller would see
  // old pixels, and Unlock would write them back over newer drawing.
  if (Shows(surface)) platd3d::GlRead(surface->gl, surface->glBuffer, surface->pixels.data(), surface->pitch);
  *desc = surface->desc;
  desc->size = kPlatD3DSurfaceDescSize;
  desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->pitch = static_cast<i32>(surface->pitch);
  desc->surface = surface->pixels.data();
  return Done("Lock", D3D_OK, args);
}

PlatDDResult PlatD3DUnlock(PlatD3DSurface* surface) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!surface) return Done("Unlock", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("Unlock")) return Done("Unlock", r);
  if (!surface->locked) return Done("Unlock", DDERR_NOTLOCKED);
  surface->locked = false;
  // After a read-only lock nothing goes back to OpenGL. Otherwise the whole buffer is sent, even
  // if a single pixel changed.
  if (!(surface->lockFlags & DDLOCK_READONLY)) {
    if (Shows(surface)) {
      platd3d::GlWrite(surface->gl, surface->glBuffer, surface->pixels.data(), surface->pitch);
      // A primary with nothing to flip to (the cutscene display) shows what was written.
      if ((surface->desc.caps & DDSCAPS_PRIMARYSURFACE) && !surface->back) {
        const Ramp& ramp = DisplayRamp(surface->device);
        u16 table[3][256];
        // GlPresent takes a plain two-dimensional array, so the ramp is copied channel by channel.
        for (u32 c = 0; c < 3; ++c) std::memcpy(table[c], ramp[c].data(), sizeof(table[c]));
        platd3d::GlPresent(surface->gl, surface->glBuffer, table, 0);
      }
    } else if (surface->glTexture && surface->gl == L().display)
      platd3d::GlUploadTexture(surface->gl, surface->glTexture, surface->desc.width, surface->desc.height,
                               surface->desc.format.redMask == 0xF800, surface->pixels.data(), surface->pitch);
  }
  return Done("Unlock", D3D_OK);
}

// Swaps the contents of front and back while both objects stay the same, so pointers held by the
// caller and the device remain valid. The old front picture becomes the content of the back
// buffer.
PlatDDResult PlatD3DFlip(PlatD3DSurface* primary, u32 flags) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[16];
  std::snprintf(args, sizeof(args), "0x%x", flags);
  if (!primary) return Done("Flip", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("Flip")) return Done("Flip", r, args);
  if (!(primary->desc.caps & DDSCAPS_PRIMARYSURFACE) || !primary->back) return Done("Flip", DDERR_NOTFLIPPABLE, args);
  if (primary->locked || primary->back->locked) return Done("Flip", DDERR_SURFACEBUSY, args);
  std::swap(primary->pixels, primary->back->pixels);
  if (Shows(primary)) {
    // The numbers must be swapped before the present below, which shows the primary's buffer: 1
    // and 0 become 0 and 1, and buffer 0, just drawn, is shown.
    std::swap(primary->glBuffer, primary->back->glBuffer);
    const Ramp& ramp = DisplayRamp(primary->device);
    u16 table[3][256];
    for (u32 c = 0; c < 3; ++c) std::memcpy(table[c], ramp[c].data(), sizeof(table[c]));
    platd3d::GlPresent(primary->gl, primary->glBuffer, table, (flags & DDFLIP_NOVSYNC) ? 0 : 1);
  }
  return Done("Flip", D3D_OK, args);
}

// Creates a control for the display of a primary surface. It keeps the device index and no
// reference to the primary, so controls of the same device share one ramp.
PlatDDResult PlatD3DQueryGammaControl(PlatD3DSurface* primary, PlatD3DGammaControl** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!primary || !out) return Done("QueryGammaControl", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("QueryGammaControl")) return Done("QueryGammaControl", r);
  const PlatD3DDeviceInfo* d = Info(primary->device);
  if (!(primary->desc.caps & DDSCAPS_PRIMARYSURFACE) || !d || !(d->ddCaps.caps2 & DDCAPS2_PRIMARYGAMMA))
    return Done("QueryGammaControl", DDERR_NOINTERFACE);
  *out = new PlatD3DGammaControl{1, primary->device};
  ++L().live;
  return Done("QueryGammaControl", D3D_OK);
}

PlatDDResult PlatD3DGetGammaRamp(PlatD3DGammaControl* control, u16 ramp[3][256]) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!control || !ramp) return Done("GetGammaRamp", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetGammaRamp")) return Done("GetGammaRamp", r);
  const Ramp& shown = DisplayRamp(control->device);
  for (u32 c = 0; c < 3; ++c) std::memcpy(ramp[c], shown[c].data(), sizeof(u16) * 256);
  return Done("GetGammaRamp", D3D_OK);
}

// Stores the ramp for the device and redraws nothing. The screen picks it up at the next Flip or
// presenting Unlock, while PlatD3DShownPixels applies it at once.
PlatDDResult PlatD3DSetGammaRamp(PlatD3DGammaControl* control, u32 flags, const u16 ramp[3][256]) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[16];
  std::snprintf(args, sizeof(args), "0x%x", flags);
  if (!control || !ramp) return Done("SetGammaRamp", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetGammaRamp")) return Done("SetGammaRamp", r, args);
  Ramp& shown = DisplayRamp(control->device);
  for (u32 c = 0; c < 3; ++c) std::memcpy(shown[c].data(), ramp[c], sizeof(u16) * 256);
  return Done("SetGammaRamp", D3D_OK, args);
}

u32 PlatD3DReleaseGammaControl(PlatD3DGammaControl* control) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return Release(control);
}

// Gives the primary as the viewer sees it, gamma included: three bytes per pixel in the order red,
// green, blue, top row first and without padding. It needs a 32-bit primary, as it steps four
// bytes per pixel; width and height may be null.
bool PlatD3DShownPixels(PlatD3DSurface* primary, std::vector<u8>* rgb, u32* width, u32* height) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!primary || !rgb || !(primary->desc.caps & DDSCAPS_PRIMARYSURFACE) || primary->desc.format.bitCount != 32)
    return false;
  const Ramp& ramp = DisplayRamp(primary->device);
  const u32 w = primary->desc.width, h = primary->desc.height;
  const u8* front = primary->pixels.data();
  std::vector<u8> fresh;
  // Reads into a separate buffer so that the surface's own pixels, which a caller may have locked,
  // are not overwritten.
  if (Shows(primary)) {
    fresh.resize(primary->pixels.size());
    platd3d::GlRead(primary->gl, primary->glBuffer, fresh.data(), primary->pitch);
    front = fresh.data();
  }
  rgb->resize(static_cast<std::size_t>(w) * h * 3);
  u8* to = rgb->data();
  for (u32 y = 0; y < h; ++y) {
    const u8* from = front + static_cast<std::size_t>(y) * primary->pitch;
    for (u32 x = 0; x < w; ++x, from += 4) {
      // X8R8G8B8 in memory order: blue, green, red, unused.
      *to++ = static_cast<u8>(ramp[0][from[2]] >> 8);
      *to++ = static_cast<u8>(ramp[1][from[1]] >> 8);
      *to++ = static_cast<u8>(ramp[2][from[0]] >> 8);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

// With the last reference the device returns its target and texture. That has to come before
// Release, which deletes the device and the pointers with it.
u32 PlatD3DReleaseDevice(PlatD3DDevice* device) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (device && device->refs == 1) {
    DropSurface(device->target);
    DropSurface(device->texture);
    // Cuts the way back from the current viewport, so that later calls on it fail with
    // D3DERR_VIEWPORTHASNODEVICE and do not follow a pointer to the deleted device.
    if (device->viewport && device->viewport->owner == device) device->viewport->owner = nullptr;
  }
  return Release(device);
}

PlatDDResult PlatD3DSetTexture(PlatD3DDevice* device, u32 stage, PlatD3DSurface* texture) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device || stage != 0) return Done("SetTexture", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("SetTexture")) return Done("SetTexture", r);
  if (texture && !(texture->desc.caps & DDSCAPS_TEXTURE)) return Done("SetTexture", DDERR_INVALIDPARAMS);
  // The new texture gains its reference before the old one is dropped. When the same texture is
  // set again and the device holds the last reference, the other order would delete it in between.
  if (texture) ++texture->refs;
  DropSurface(device->texture);
  device->texture = texture;
  return Done("SetTexture", D3D_OK, texture ? "texture" : "none");
}

PlatDDResult PlatD3DCreateViewport(PlatD3DObject* d3d, PlatD3DViewport** out) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!d3d || !out) return Done("CreateViewport", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("CreateViewport")) return Done("CreateViewport", r);
  *out = new PlatD3DViewport;
  (*out)->device = d3d->device;
  ++L().live;
  return Done("CreateViewport", D3D_OK);
}

// Links the viewport to the device without a reference either way. Adding it to another device
// later simply replaces the owner.
PlatDDResult PlatD3DAddViewport(PlatD3DDevice* device, PlatD3DViewport* viewport) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device || !viewport) return Done("AddViewport", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("AddViewport")) return Done("AddViewport", r);
  viewport->owner = device;
  return Done("AddViewport", D3D_OK);
}

PlatDDResult PlatD3DSetViewport(PlatD3DViewport* viewport, const PlatD3DViewportDesc* desc) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!viewport || !desc) return Done("SetViewport", DDERR_INVALIDPARAMS);
  const std::string args = std::to_string(desc->x) + " " + std::to_string(desc->y) + " " +
                           std::to_string(desc->width) + " " + std::to_string(desc->height);
  if (PlatDDResult r = Planned("SetViewport")) return Done("SetViewport", r, args);
  // The rectangle is refused until AddViewport has been called.
  if (!viewport->owner) return Done("SetViewport", D3DERR_VIEWPORTHASNODEVICE, args);
  viewport->desc = *desc;
  return Done("SetViewport", D3D_OK, args);
}

PlatDDResult PlatD3DSetCurrentViewport(PlatD3DDevice* device, PlatD3DViewport* viewport) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device || !viewport) return Done("SetCurrentViewport", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("SetCurrentViewport")) return Done("SetCurrentViewport", r);
  // A viewport can become current only on the device it was added to, which keeps the two pointers
  // in agreement.
  if (viewport->owner != device) return Done("SetCurrentViewport", D3DERR_VIEWPORTHASNODEVICE);
  device->viewport = viewport;
  return Done("SetCurrentViewport", D3D_OK);
}

// Fills the whole target of the viewport's device with one colour. It goes through the owner, so
// the viewport has to be added but need not be current.
PlatDDResult PlatD3DClearViewport(PlatD3DViewport* viewport, u32 argb) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  char args[16];
  std::snprintf(args, sizeof(args), "0x%x", argb);
  if (!viewport) return Done("Clear", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("Clear")) return Done("Clear", r, args);
  if (!viewport->owner || !viewport->owner->target) return Done("Clear", D3DERR_VIEWPORTHASNODEVICE, args);
  PlatD3DSurface* target = viewport->owner->target;
  if (target->locked) return Done("Clear", DDERR_SURFACEBUSY, args);
  if (Shows(target)) {
    platd3d::GlClear(target->gl, target->glBuffer, argb);
  } else if (target->desc.format.bitCount == 32) {
    // Without OpenGL the colour is written to the pixels directly, four bytes at a time, for
    // 32-bit targets. The bound i + 4 keeps the last copy inside the buffer.
    for (std::size_t i = 0; i + 4 <= target->pixels.size(); i += 4) std::memcpy(&target->pixels[i], &argb, 4);
  }
  return Done("Clear", D3D_OK, args);
}

u32 PlatD3DReleaseViewport(PlatD3DViewport* viewport) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  // Clears the device's pointer while the viewport still exists, if it is the current one there.
  if (viewport && viewport->refs == 1 && viewport->owner && viewport->owner->viewport == viewport)
    viewport->owner->viewport = nullptr;
  return Release(viewport);
}

PlatDDResult PlatD3DBeginScene(PlatD3DDevice* device) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device) return Done("BeginScene", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("BeginScene")) return Done("BeginScene", r);
  // Scenes do not nest: a second BeginScene without an EndScene fails and leaves the first open.
  if (device->inScene) return Done("BeginScene", D3DERR_SCENE_IN_SCENE);
  device->inScene = true;
  return Done("BeginScene", D3D_OK);
}

PlatDDResult PlatD3DEndScene(PlatD3DDevice* device) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  if (!device) return Done("EndScene", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("EndScene")) return Done("EndScene", r);
  if (!device->inScene) return Done("EndScene", D3DERR_SCENE_NOT_IN_SCENE);
  device->inScene = false;
  // Run once per scene, and only for a target on the open display.
  if (device->target && Shows(device->target)) platd3d::GlFinish(device->target->gl);
  return Done("EndScene", D3D_OK);
}

// Passes the picture on show to the display layer, giving it the size and ReadShown, with which it
// can fetch the pixels itself. Any surface but the open display's own primary is ignored.
void PlatD3DRecordPresented(PlatD3DSurface* primary) {
  PlatHwnd window = 0;
  u32 width = 0, height = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(L().lock);
    if (!primary || !Shows(primary) || primary != L().shown) return;
    window = primary->window;
    width = primary->desc.width;
    height = primary->desc.height;
  }
  // Called after the lock is released, with values copied under it, so this thread does not hold
  // the layer's lock while it is in the display layer.
  PlatDisplayPresentRgb(window, width, height, &ReadShown);
}

// Switches to recording with the given devices: from now on new surfaces stay in memory, and calls
// and draws are logged. Existing objects keep their index, which now refers to this list.
void PlatD3DUseTestDevices(const std::vector<PlatD3DDeviceInfo>& devices) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().recording = true;
  L().devices = devices;
  L().defaultListed = false;
  ForgetDisplayState();
}

// Returns to the OpenGL backend. The device list is rebuilt when it is next needed, while the log,
// plans and counts stay until they are cleared by their own functions.
void PlatD3DUseDefault() {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().recording = false;
  L().defaultListed = false;
  L().devices.clear();
  ForgetDisplayState();
}

bool PlatD3DIsRecording() {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return L().recording;
}

// Plans a result for the nth call since the counts were last cleared, not from now on: after three
// counted calls of an operation, a plan for its next one needs nth = 4.
void PlatD3DPlanFault(const char* operation, u32 nth, PlatDDResult result) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().plans.emplace(operation, Plan{nth, result, false});
}

void PlatD3DPlanThrow(const char* operation, u32 nth) {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().plans.emplace(operation, Plan{nth, 0, true});
}

// Clears the counts along with the plans, so the next test numbers its calls from 1 again.
void PlatD3DClearFaults() {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().plans.clear();
  L().counts.clear();
}

// Returns the live list, not a copy. Later operations add to it and PlatD3DClearLog empties it, so
// references to its entries should not be kept.
const std::vector<std::string>& PlatD3DLog() { return L().log; }

const std::vector<PlatD3DDrawn>& PlatD3DDrawnPrimitives() { return L().drawn; }

void PlatD3DClearLog() {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  L().log.clear();
  L().drawn.clear();
}

// Lets a test find leaks: 0 means that what was created has been released. A flip chain counts as
// two surfaces.
u32 PlatD3DLiveObjects() {
  std::lock_guard<std::recursive_mutex> hold(L().lock);
  return L().live;
}
