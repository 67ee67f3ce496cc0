// Every object names its device by index in the list the backend holds; the
// OpenGL backend lists its one device when a 3.3 core context can be made.
#include "Platform/PlatD3D.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "Platform/PlatGl.h"

struct PlatD3DDraw {
  u32 refs = 1;
  std::size_t device = 0;
  PlatHwnd window = 0;
  u32 level = 0;
  PlatD3DMode mode;
};
struct PlatD3DObject {
  u32 refs = 1;
  std::size_t device = 0;
};
struct PlatD3DSurface {
  u32 refs = 1;
  std::size_t device = 0;
  PlatD3DSurfaceDesc desc;
  PlatD3DSurface* back = nullptr;  // a flip chain's buffer behind the front
};
struct PlatD3DDevice {
  u32 refs = 1;
  std::size_t device = 0;
};

namespace {

struct Plan {
  u32 nth = 0;
  PlatDDResult result = 0;
  bool throws = false;
};

struct Layer {
  std::mutex lock;
  bool recording = false;
  bool defaultListed = false;
  std::vector<PlatD3DDeviceInfo> devices;
  std::map<std::string, u32> counts;
  std::multimap<std::string, Plan> plans;
  std::vector<std::string> log;
  u32 live = 0;
};

Layer& L() {
  static Layer layer;
  return layer;
}

const std::vector<PlatD3DDeviceInfo>& Devices() {
  Layer& l = L();
  if (!l.recording && !l.defaultListed) {
    l.defaultListed = true;
    l.devices.clear();
    if (PlatGlAvailable()) {
      // The probe line reads "Graphics: OpenGL VERSION, RENDERER".
      const std::string& line = PlatGlProbeLine();
      std::size_t comma = line.find(", ");
      l.devices.push_back(PlatD3DOpenGlDevice(comma == std::string::npos ? "unknown" : line.substr(comma + 2)));
    }
  }
  return l.devices;
}

void Note(const std::string& line) {
  if (L().recording) L().log.push_back(line);
}

// The planned answer for this call of the operation, D3D_OK when none.
PlatDDResult Planned(const char* operation) {
  Layer& l = L();
  u32 n = ++l.counts[operation];
  auto range = l.plans.equal_range(operation);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.nth != n) continue;
    if (it->second.throws) {
      Note(std::string(operation) + " throws");
      throw PlatD3DFault{operation};
    }
    return it->second.result;
  }
  return D3D_OK;
}

PlatDDResult Done(const char* operation, PlatDDResult result, const std::string& args = {}) {
  char tail[32];
  std::snprintf(tail, sizeof(tail), " = 0x%x", result);
  Note(std::string(operation) + (args.empty() ? "" : " ") + args + tail);
  return result;
}

const PlatD3DDeviceInfo* Info(std::size_t device) {
  const auto& list = Devices();
  return device < list.size() ? &list[device] : nullptr;
}

template <typename T>
u32 Release(T* object) {
  if (!object) return 0;
  if (--object->refs) return object->refs;
  delete object;
  --L().live;
  return 0;
}

}  // namespace

PlatD3DPixelFormat PlatD3DFormat1555() {
  return {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
}

PlatD3DPixelFormat PlatD3DFormat565() { return {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0}; }

PlatD3DDeviceInfo PlatD3DOpenGlDevice(const std::string& renderer) {
  PlatD3DDeviceInfo d;
  d.description = "OpenGL: " + renderer;
  d.driverName = "display";
  d.identifierDescription = d.description;
  d.modes = {{32, 640, 480, 60}, {32, 800, 600, 60}};
  d.ddCaps.caps = DDCAPS_3D;
  d.ddCaps.caps2 = DDCAPS2_PRIMARYGAMMA;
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
  std::vector<PlatD3DDeviceInfo> list;
  {
    std::lock_guard<std::mutex> hold(L().lock);
    if (PlatDDResult r = Planned("Enumerate")) return Done("Enumerate", r);
    if (!fn) return Done("Enumerate", DDERR_INVALIDPARAMS);
    list = Devices();
    Done("Enumerate", D3D_OK, std::to_string(list.size()));
  }
  for (const PlatD3DDeviceInfo& d : list) {
    if (!fn(d.hasGuid ? d.guid : nullptr, d.description.c_str(), d.driverName.c_str(), context)) break;
  }
  return D3D_OK;
}

PlatDDResult PlatD3DDirectDrawCreate(const u8* guid16, PlatD3DDraw** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!out) return Done("DirectDrawCreate", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("DirectDrawCreate")) return Done("DirectDrawCreate", r);
  const auto& list = Devices();
  if (list.empty()) return Done("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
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

PlatDDResult PlatD3DQueryDraw4(PlatD3DDraw* first, PlatD3DDraw** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!first || !out) return Done("QueryDraw4", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("QueryDraw4")) return Done("QueryDraw4", r);
  ++first->refs;
  *out = first;
  return Done("QueryDraw4", D3D_OK);
}

PlatDDResult PlatD3DGetIdentifier(PlatD3DDraw* dd, PlatD3DIdentifier* out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!dd || !out) return Done("GetIdentifier", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetIdentifier")) return Done("GetIdentifier", r);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  if (!d || !d->identifierOk) return Done("GetIdentifier", DDERR_GENERIC);
  *out = PlatD3DIdentifier{};
  std::snprintf(out->driver, sizeof(out->driver), "%s", d->driverName.c_str());
  std::snprintf(out->description, sizeof(out->description), "%s", d->identifierDescription.c_str());
  out->vendorId = d->vendorId;
  out->deviceId = d->deviceId;
  return Done("GetIdentifier", D3D_OK);
}

PlatDDResult PlatD3DQueryDirect3D(PlatD3DDraw* dd, PlatD3DObject** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!dd || !out) return Done("QueryDirect3D", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("QueryDirect3D")) return Done("QueryDirect3D", r);
  *out = new PlatD3DObject;
  (*out)->device = dd->device;
  ++L().live;
  return Done("QueryDirect3D", D3D_OK);
}

PlatDDResult PlatD3DSetCooperativeLevel(PlatD3DDraw* dd, PlatHwnd window, u32 flags) {
  std::lock_guard<std::mutex> hold(L().lock);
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
    std::lock_guard<std::mutex> hold(L().lock);
    if (!dd || !fn) return Done("EnumDisplayModes", DDERR_INVALIDPARAMS);
    if (PlatDDResult r = Planned("EnumDisplayModes")) return Done("EnumDisplayModes", r);
    if (const PlatD3DDeviceInfo* d = Info(dd->device)) modes = d->modes;
    Done("EnumDisplayModes", D3D_OK, std::to_string(modes.size()));
  }
  for (const PlatD3DMode& m : modes) {
    PlatD3DSurfaceDesc desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.width = m.width;
    desc.height = m.height;
    desc.pitch = static_cast<i32>(m.width * (m.bitsPerPixel / 8));
    desc.refreshRate = m.refreshRate;
    desc.format.flags = DDPF_RGB;
    desc.format.bitCount = m.bitsPerPixel;
    if (!fn(&desc, context)) break;
  }
  return D3D_OK;
}

PlatDDResult PlatD3DSetDisplayMode(PlatD3DDraw* dd, u32 width, u32 height, u32 bitsPerPixel, u32 refreshRate) {
  std::lock_guard<std::mutex> hold(L().lock);
  std::string args = std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bitsPerPixel) +
                     " " + std::to_string(refreshRate);
  if (!dd) return Done("SetDisplayMode", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("SetDisplayMode")) return Done("SetDisplayMode", r, args);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  bool listed = false;
  for (const PlatD3DMode& m : d ? d->modes : std::vector<PlatD3DMode>{}) {
    listed = listed || (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel &&
                        (refreshRate == 0 || m.refreshRate == refreshRate));
  }
  if (!listed) return Done("SetDisplayMode", DDERR_INVALIDMODE, args);
  dd->mode = {bitsPerPixel, width, height, refreshRate};
  return Done("SetDisplayMode", D3D_OK, args);
}

PlatDDResult PlatD3DGetCaps(PlatD3DDraw* dd, PlatD3DDDCaps* out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!dd || !out) return Done("GetCaps", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetCaps")) return Done("GetCaps", r);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  *out = d ? d->ddCaps : PlatD3DDDCaps{};
  return Done("GetCaps", D3D_OK);
}

PlatDDResult PlatD3DGetAvailableVidMem(PlatD3DDraw* dd, u32 caps, u32* total, u32* free) {
  std::lock_guard<std::mutex> hold(L().lock);
  char args[24];
  std::snprintf(args, sizeof(args), "0x%x", caps);
  if (!dd || !total || !free) return Done("GetAvailableVidMem", DDERR_INVALIDPARAMS, args);
  if (PlatDDResult r = Planned("GetAvailableVidMem")) return Done("GetAvailableVidMem", r, args);
  const PlatD3DDeviceInfo* d = Info(dd->device);
  if (!d) return Done("GetAvailableVidMem", DDERR_INVALIDOBJECT, args);
  const PlatD3DMemory& m = (caps & DDSCAPS_NONLOCALVIDMEM) ? d->agpTextureMemory
                           : (caps & DDSCAPS_LOCALVIDMEM)  ? d->localTextureMemory
                                                           : d->textureMemory;
  if ((caps & DDSCAPS_NONLOCALVIDMEM) && !(d->ddCaps.caps2 & DDCAPS2_NONLOCALVIDMEM))
    return Done("GetAvailableVidMem", DDERR_NONONLOCALVIDMEM, args);
  *total = m.total;
  *free = m.free;
  return Done("GetAvailableVidMem", D3D_OK, args);
}

PlatDDResult PlatD3DCreateSurface(PlatD3DDraw* dd, const PlatD3DSurfaceDesc* desc, PlatD3DSurface** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!dd || !desc || !out) return Done("CreateSurface", DDERR_INVALIDPARAMS);
  *out = nullptr;
  char args[48];
  std::snprintf(args, sizeof(args), "0x%x %ux%u", desc->caps, desc->width, desc->height);
  if (PlatDDResult r = Planned("CreateSurface")) return Done("CreateSurface", r, args);
  auto* s = new PlatD3DSurface{1, dd->device, *desc};
  ++L().live;
  if (desc->caps & DDSCAPS_PRIMARYSURFACE) {
    s->desc.width = dd->mode.width;
    s->desc.height = dd->mode.height;
    s->desc.format.bitCount = dd->mode.bitsPerPixel;
    if ((desc->caps & DDSCAPS_FLIP) && desc->backBufferCount > 0) {
      s->back = new PlatD3DSurface{1, dd->device, s->desc};
      s->back->desc.caps = (desc->caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
      ++L().live;
    }
  }
  *out = s;
  return Done("CreateSurface", D3D_OK, args);
}

PlatDDResult PlatD3DGetAttachedSurface(PlatD3DSurface* surface, u32 caps, PlatD3DSurface** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!surface || !out) return Done("GetAttachedSurface", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("GetAttachedSurface")) return Done("GetAttachedSurface", r);
  if (!(caps & DDSCAPS_BACKBUFFER) || !surface->back) return Done("GetAttachedSurface", DDERR_NOTFOUND);
  ++surface->back->refs;
  *out = surface->back;
  return Done("GetAttachedSurface", D3D_OK);
}

PlatDDResult PlatD3DCreateDevice(PlatD3DObject* d3d, PlatD3DSurface* target, PlatD3DDevice** out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!d3d || !target || !out) return Done("CreateDevice", DDERR_INVALIDPARAMS);
  *out = nullptr;
  if (PlatDDResult r = Planned("CreateDevice")) return Done("CreateDevice", r);
  const PlatD3DDeviceInfo* d = Info(d3d->device);
  if (!d || !d->hal) return Done("CreateDevice", D3DERR_INVALID_DEVICE);
  if (!(target->desc.caps & DDSCAPS_3DDEVICE)) return Done("CreateDevice", DDERR_INVALIDCAPS);
  *out = new PlatD3DDevice;
  (*out)->device = d3d->device;
  ++L().live;
  return Done("CreateDevice", D3D_OK);
}

PlatDDResult PlatD3DGetDeviceCaps(PlatD3DDevice* device, PlatD3DDeviceCaps* out) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!device || !out) return Done("GetDeviceCaps", DDERR_INVALIDPARAMS);
  if (PlatDDResult r = Planned("GetDeviceCaps")) return Done("GetDeviceCaps", r);
  const PlatD3DDeviceInfo* d = Info(device->device);
  *out = d ? d->deviceCaps : PlatD3DDeviceCaps{};
  return Done("GetDeviceCaps", D3D_OK);
}

PlatDDResult PlatD3DEnumTextureFormats(PlatD3DDevice* device, PlatD3DEnumFormatsFn fn, void* context) {
  std::vector<PlatD3DPixelFormat> formats;
  {
    std::lock_guard<std::mutex> hold(L().lock);
    if (!device || !fn) return Done("EnumTextureFormats", DDERR_INVALIDPARAMS);
    if (PlatDDResult r = Planned("EnumTextureFormats")) return Done("EnumTextureFormats", r);
    if (const PlatD3DDeviceInfo* d = Info(device->device)) formats = d->textureFormats;
    Done("EnumTextureFormats", D3D_OK, std::to_string(formats.size()));
  }
  for (const PlatD3DPixelFormat& f : formats) {
    if (!fn(&f, context)) break;
  }
  return D3D_OK;
}

u32 PlatD3DReleaseDraw(PlatD3DDraw* dd) {
  std::lock_guard<std::mutex> hold(L().lock);
  return Release(dd);
}
u32 PlatD3DReleaseObject(PlatD3DObject* d3d) {
  std::lock_guard<std::mutex> hold(L().lock);
  return Release(d3d);
}
u32 PlatD3DReleaseSurface(PlatD3DSurface* surface) {
  std::lock_guard<std::mutex> hold(L().lock);
  if (!surface) return 0;
  PlatD3DSurface* back = surface->refs == 1 ? surface->back : nullptr;
  u32 left = Release(surface);
  Release(back);  // the flip chain goes with its front
  return left;
}
u32 PlatD3DReleaseDevice(PlatD3DDevice* device) {
  std::lock_guard<std::mutex> hold(L().lock);
  return Release(device);
}

void PlatD3DUseTestDevices(const std::vector<PlatD3DDeviceInfo>& devices) {
  std::lock_guard<std::mutex> hold(L().lock);
  L().recording = true;
  L().devices = devices;
  L().defaultListed = false;
}

void PlatD3DUseDefault() {
  std::lock_guard<std::mutex> hold(L().lock);
  L().recording = false;
  L().defaultListed = false;
  L().devices.clear();
}

bool PlatD3DIsRecording() {
  std::lock_guard<std::mutex> hold(L().lock);
  return L().recording;
}

void PlatD3DPlanFault(const char* operation, u32 nth, PlatDDResult result) {
  std::lock_guard<std::mutex> hold(L().lock);
  L().plans.emplace(operation, Plan{nth, result, false});
}

void PlatD3DPlanThrow(const char* operation, u32 nth) {
  std::lock_guard<std::mutex> hold(L().lock);
  L().plans.emplace(operation, Plan{nth, 0, true});
}

void PlatD3DClearFaults() {
  std::lock_guard<std::mutex> hold(L().lock);
  L().plans.clear();
  L().counts.clear();
}

const std::vector<std::string>& PlatD3DLog() { return L().log; }

void PlatD3DClearLog() {
  std::lock_guard<std::mutex> hold(L().lock);
  L().log.clear();
}

u32 PlatD3DLiveObjects() {
  std::lock_guard<std::mutex> hold(L().lock);
  return L().live;
}
