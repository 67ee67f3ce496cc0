// The 3D full-screen layer: display devices, display objects, surfaces and
// hardware 3D devices shaped like the calls the Direct3D renderer makes,
// with the published result numbers. Two backends share the calls: the
// OpenGL one (one device, the primary driver, listed only when an OpenGL 3.3
// core context can be made) and the recording one, which keeps a call log
// and takes its device list from the test seam below.
//
// Surfaces hold their pixels in memory: locks hand them out, a flip swaps
// the front and the buffer behind it, and texture surfaces in video memory
// are counted against the device's local texture memory. The primary's
// gamma control keeps the display's ramp, applied only to what is shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatDDraw.h"
#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

// Results share the display layer's numbers; the 3D ones by their published names.
inline constexpr PlatDDResult D3D_OK = 0;
inline constexpr PlatDDResult D3DERR_BADMAJORVERSION = PLAT_DDHRESULT(700);
inline constexpr PlatDDResult D3DERR_BADMINORVERSION = PLAT_DDHRESULT(701);
inline constexpr PlatDDResult D3DERR_INVALID_DEVICE = PLAT_DDHRESULT(705);
inline constexpr PlatDDResult D3DERR_INITFAILED = PLAT_DDHRESULT(706);
inline constexpr PlatDDResult D3DERR_SCENE_IN_SCENE = PLAT_DDHRESULT(760);
inline constexpr PlatDDResult D3DERR_SCENE_NOT_IN_SCENE = PLAT_DDHRESULT(761);
inline constexpr PlatDDResult D3DERR_SCENE_BEGIN_FAILED = PLAT_DDHRESULT(762);
inline constexpr PlatDDResult D3DERR_SCENE_END_FAILED = PLAT_DDHRESULT(763);
inline constexpr PlatDDResult D3DERR_VIEWPORTHASNODEVICE = PLAT_DDHRESULT(774);
inline constexpr PlatDDResult DDERR_NOINTERFACE = 0x80004002u;  // the published E_NOINTERFACE

// Capability bits, by their published names and values (only those asked).
enum : u32 {
  DDCAPS_3D = 0x00000001,
  DDCAPS2_NONLOCALVIDMEM = 0x00080000,
  DDCAPS2_PRIMARYGAMMA = 0x00020000,
  DDCAPS2_CANCALIBRATEGAMMA = 0x00100000,

  D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x00000200,
  D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x00001000,

  D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001,
  D3DPTEXTURECAPS_POW2 = 0x00000002,
  D3DPTEXTURECAPS_SQUAREONLY = 0x00000020,

  D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x00000020,

  DDSCAPS_3DDEVICE = 0x00002000,
  DDSCAPS_TEXTURE = 0x00001000,
  DDSCAPS_LOCALVIDMEM = 0x10000000,
  DDSCAPS_NONLOCALVIDMEM = 0x20000000,
  DDSCAPS_OPAQUE = 0x00800000,

  DDSCL_MULTITHREADED = 0x00000400,
  DDSGR_CALIBRATE = 0x00000001,
  DDFLIP_NOVSYNC = 0x00000008,
  DDPF_RGB = 0x00000040,
  DDPF_ALPHAPIXELS = 0x00000001,
};

// Render states, texture-stage states and their values (published numbers).
enum : u32 {
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ALPHAREF = 24,
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_SPECULARENABLE = 29,

  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,

  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_ADDRESS = 12,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,

  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTFG_POINT = 1,
  D3DTFG_LINEAR = 2,
  D3DTFN_POINT = 1,
  D3DTFN_LINEAR = 2,
};

// A transformed and lit vertex in screen pixels, colours A8R8G8B8.
struct PlatD3DTLVertex {
  float x, y, z, rhw;
  u32 diffuse, specular;
  float u, v;
};
enum : u32 { D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_TRIANGLEFAN = 6 };

// A draw as the device took it, with the blend states it was drawn under.
struct PlatD3DDrawn {
  u32 type = 0;
  std::vector<PlatD3DTLVertex> vertices;
  u32 blendEnable = 0, sourceBlend = 0, destBlend = 0;
};

// The size field a display-mode description carries (the published record's size).
inline constexpr u32 kPlatD3DSurfaceDescSize = 124;

struct PlatD3DPixelFormat {
  u32 flags = 0;  // DDPF_*
  u32 bitCount = 0;
  u32 redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// What a display-mode enumeration and a surface creation pass.
struct PlatD3DSurfaceDesc {
  u32 size = kPlatD3DSurfaceDescSize;
  u32 flags = 0;  // DDSD_*
  u32 width = 0, height = 0;
  i32 pitch = 0;
  u32 backBufferCount = 0;
  u32 refreshRate = 0;
  u32 caps = 0;  // DDSCAPS_*
  PlatD3DPixelFormat format;
  void* surface = nullptr;  // a lock's memory
};

struct PlatD3DIdentifier {
  char driver[512] = {};
  char description[512] = {};
  u32 vendorId = 0, deviceId = 0;
};

struct PlatD3DDDCaps {
  u32 caps = 0, caps2 = 0;
  u32 videoMemoryTotal = 0, videoMemoryFree = 0;
};

struct PlatD3DDeviceCaps {
  u32 devCaps = 0;
  u32 triangleCaps = 0;  // 0: no triangle capabilities
  u32 textureCaps = 0;
  u32 textureFilterCaps = 0;
};

struct PlatD3DMode {
  u32 bitsPerPixel = 0, width = 0, height = 0, refreshRate = 0;
};

struct PlatD3DMemory {
  u32 total = 0, free = 0;
};

// One display device as the enumeration and its objects report it.
struct PlatD3DDeviceInfo {
  bool hasGuid = false;
  u8 guid[16] = {};
  std::string description;  // as enumerated
  std::string driverName;
  bool identifierOk = true;
  std::string identifierDescription;
  u32 vendorId = 0, deviceId = 0;
  std::vector<PlatD3DMode> modes;
  PlatD3DDDCaps ddCaps;
  bool hal = true;  // a hardware 3D device can be made
  PlatD3DDeviceCaps deviceCaps;
  PlatD3DMemory textureMemory, localTextureMemory, agpTextureMemory;
  std::vector<PlatD3DPixelFormat> textureFormats;
};

// The formats the OpenGL device offers: A1R5G5B5 and R5G6B5.
PlatD3DPixelFormat PlatD3DFormat1555();
PlatD3DPixelFormat PlatD3DFormat565();
// The OpenGL device as listed ("OpenGL: RENDERER").
PlatD3DDeviceInfo PlatD3DOpenGlDevice(const std::string& renderer);

struct PlatD3DDraw;      // a display object with its 4th interface
struct PlatD3DObject;    // the 3D interface of a display object
struct PlatD3DSurface;
struct PlatD3DDevice;    // a hardware 3D device on a surface
struct PlatD3DViewport;

// A viewport's rectangle in pixels, its clip rectangle and depth range.
struct PlatD3DViewportDesc {
  u32 x = 0, y = 0, width = 0, height = 0;
  float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  float minZ = 0, maxZ = 1;
};

// false from the callback stops the enumeration.
using PlatD3DEnumDevicesFn = bool (*)(const u8* guid16OrNull, const char* description, const char* driverName,
                                      void* context);
using PlatD3DEnumModesFn = bool (*)(const PlatD3DSurfaceDesc* desc, void* context);
using PlatD3DEnumFormatsFn = bool (*)(const PlatD3DPixelFormat* format, void* context);

PlatDDResult PlatD3DEnumerate(PlatD3DEnumDevicesFn fn, void* context);
// The first object: null GUID for the primary driver; DDERR_INVALIDDIRECTDRAWGUID
// for a GUID no device has, DDERR_NODIRECTDRAWHW when no device is listed.
PlatDDResult PlatD3DDirectDrawCreate(const u8* guid16OrNull, PlatD3DDraw** out);
// The first object's 4th interface (a new reference).
PlatDDResult PlatD3DQueryDraw4(PlatD3DDraw* first, PlatD3DDraw** out);
PlatDDResult PlatD3DGetIdentifier(PlatD3DDraw* dd, PlatD3DIdentifier* out);
PlatDDResult PlatD3DQueryDirect3D(PlatD3DDraw* dd, PlatD3DObject** out);
PlatDDResult PlatD3DSetCooperativeLevel(PlatD3DDraw* dd, PlatHwnd window, u32 flags);
PlatDDResult PlatD3DEnumDisplayModes(PlatD3DDraw* dd, PlatD3DEnumModesFn fn, void* context);
// Refresh 0 is the default rate; the mode must be one the device lists.
PlatDDResult PlatD3DSetDisplayMode(PlatD3DDraw* dd, u32 width, u32 height, u32 bitsPerPixel, u32 refreshRate);
PlatDDResult PlatD3DGetCaps(PlatD3DDraw* dd, PlatD3DDDCaps* out);
// caps: DDSCAPS_TEXTURE with DDSCAPS_VIDEOMEMORY, DDSCAPS_LOCALVIDMEM or DDSCAPS_NONLOCALVIDMEM.
PlatDDResult PlatD3DGetAvailableVidMem(PlatD3DDraw* dd, u32 caps, u32* total, u32* free);
// A primary (at the mode set, with a flip chain when DDSCAPS_FLIP) or an
// off-screen/texture surface of DDSD_WIDTH x DDSD_HEIGHT.
PlatDDResult PlatD3DCreateSurface(PlatD3DDraw* dd, const PlatD3DSurfaceDesc* desc, PlatD3DSurface** out);
PlatDDResult PlatD3DGetAttachedSurface(PlatD3DSurface* surface, u32 caps, PlatD3DSurface** out);
// The hardware device on a 3D-capable surface.
PlatDDResult PlatD3DCreateDevice(PlatD3DObject* d3d, PlatD3DSurface* target, PlatD3DDevice** out);
// A device's render states and stage states (stages 0-7); a state never set reads 0.
PlatDDResult PlatD3DSetRenderState(PlatD3DDevice* device, u32 state, u32 value);
PlatDDResult PlatD3DSetTextureStageState(PlatD3DDevice* device, u32 stage, u32 state, u32 value);
u32 PlatD3DGetRenderState(PlatD3DDevice* device, u32 state);
u32 PlatD3DGetTextureStageState(PlatD3DDevice* device, u32 stage, u32 state);
// Untextured and textured draws of transformed vertices. The recording
// backend keeps every draw (PlatD3DDrawnPrimitives); the OpenGL backend
// draws into the device's render target.
PlatDDResult PlatD3DDrawPrimitive(PlatD3DDevice* device, u32 type, const PlatD3DTLVertex* vertices, u32 count,
                                  u32 flags);
// Stage 0's texture (a texture surface, or null for none); the device keeps a reference.
PlatDDResult PlatD3DSetTexture(PlatD3DDevice* device, u32 stage, PlatD3DSurface* texture);
// A scene brackets the draws (D3DERR_SCENE_IN_SCENE, D3DERR_SCENE_NOT_IN_SCENE).
PlatDDResult PlatD3DBeginScene(PlatD3DDevice* device);
PlatDDResult PlatD3DEndScene(PlatD3DDevice* device);
// Viewports: made on the 3D object, added to a device, set, made current; a
// clear fills the device's whole render target with an A8R8G8B8 colour.
PlatDDResult PlatD3DCreateViewport(PlatD3DObject* d3d, PlatD3DViewport** out);
PlatDDResult PlatD3DAddViewport(PlatD3DDevice* device, PlatD3DViewport* viewport);
PlatDDResult PlatD3DSetViewport(PlatD3DViewport* viewport, const PlatD3DViewportDesc* desc);
PlatDDResult PlatD3DSetCurrentViewport(PlatD3DDevice* device, PlatD3DViewport* viewport);
PlatDDResult PlatD3DClearViewport(PlatD3DViewport* viewport, u32 argb);
u32 PlatD3DReleaseViewport(PlatD3DViewport* viewport);
// Hardware description of the device.
PlatDDResult PlatD3DGetDeviceCaps(PlatD3DDevice* device, PlatD3DDeviceCaps* out);
PlatDDResult PlatD3DEnumTextureFormats(PlatD3DDevice* device, PlatD3DEnumFormatsFn fn, void* context);
// DDSD_* flags of a lock's description (the whole surface; rect unused).
// A second lock before the unlock gives DDERR_SURFACEBUSY, an unlock
// without a lock DDERR_NOTLOCKED.
PlatDDResult PlatD3DLock(PlatD3DSurface* surface, PlatD3DSurfaceDesc* desc, u32 flags);
PlatDDResult PlatD3DUnlock(PlatD3DSurface* surface);
// Swaps a flipping primary with the buffer behind it (DDERR_NOTFLIPPABLE
// without a chain, DDERR_SURFACEBUSY while either is locked).
PlatDDResult PlatD3DFlip(PlatD3DSurface* primary, u32 flags);

struct PlatD3DGammaControl;
// The primary's gamma control, on a device with DDCAPS2_PRIMARYGAMMA only
// (DDERR_NOINTERFACE otherwise). Ramps are 3 x 256 16-bit entries, red,
// green, blue; the display starts with the identity 257 x i.
PlatDDResult PlatD3DQueryGammaControl(PlatD3DSurface* primary, PlatD3DGammaControl** out);
PlatDDResult PlatD3DGetGammaRamp(PlatD3DGammaControl* control, u16 ramp[3][256]);
// flags: DDSGR_CALIBRATE is ignored on devices that cannot calibrate.
PlatDDResult PlatD3DSetGammaRamp(PlatD3DGammaControl* control, u32 flags, const u16 ramp[3][256]);
u32 PlatD3DReleaseGammaControl(PlatD3DGammaControl* control);
// The front of a 32-bit primary as the display shows it: RGB bytes, top row
// first, each channel through the display's gamma ramp. False for any other
// surface.
bool PlatD3DShownPixels(PlatD3DSurface* primary, std::vector<u8>* rgb, u32* width, u32* height);
// Hands the frame the last flip showed to the display recorder (OpenGL backend).
void PlatD3DRecordPresented(PlatD3DSurface* primary);

// Each returns the references left (null: 0).
u32 PlatD3DReleaseDraw(PlatD3DDraw* dd);
u32 PlatD3DReleaseObject(PlatD3DObject* d3d);
u32 PlatD3DReleaseSurface(PlatD3DSurface* surface);
u32 PlatD3DReleaseDevice(PlatD3DDevice* device);

// ---- tests ----------------------------------------------------------------------------
// The layer's own fault: thrown by a planned fault, caught by the renderer's guards.
struct PlatD3DFault {
  std::string operation;
};

// The recording backend with these devices (call log on), or back to the default.
void PlatD3DUseTestDevices(const std::vector<PlatD3DDeviceInfo>& devices);
void PlatD3DUseDefault();
bool PlatD3DIsRecording();
// The nth call (from 1, counted from the plan) of the named operation (the
// function's name without "PlatD3D": "Enumerate", "DirectDrawCreate",
// "QueryDraw4", "GetIdentifier", "QueryDirect3D", "SetCooperativeLevel",
// "EnumDisplayModes", "SetDisplayMode", "GetCaps", "GetAvailableVidMem",
// "CreateSurface", "GetAttachedSurface", "CreateDevice", "GetDeviceCaps",
// "EnumTextureFormats", "Lock", "Unlock", "Flip", "QueryGammaControl",
// "GetGammaRamp", "SetGammaRamp", "SetRenderState", "SetTextureStageState",
// "DrawPrimitive", "SetTexture", "BeginScene", "EndScene", "CreateViewport",
// "AddViewport", "SetViewport", "SetCurrentViewport", "Clear") fails with the result and does nothing else, or
// (PlanThrow) throws PlatD3DFault.
void PlatD3DPlanFault(const char* operation, u32 nth, PlatDDResult result);
void PlatD3DPlanThrow(const char* operation, u32 nth);
void PlatD3DClearFaults();
// The recording backend's log: one line a call ("SetDisplayMode 640 480 32 60 = 0").
const std::vector<std::string>& PlatD3DLog();
void PlatD3DClearLog();
// The draws since the last clear of the log.
const std::vector<PlatD3DDrawn>& PlatD3DDrawnPrimitives();
// Objects not yet released.
u32 PlatD3DLiveObjects();
