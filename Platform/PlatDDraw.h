// The full-screen drawing layer: a display object, surfaces and palettes
// shaped like the calls the full-screen renderer makes of the Windows display
// interface, every surface in memory. One device exists, the primary display
// driver ("software"); display modes are recorded and change nothing on the
// desktop. The scan-out (the primary surface, or the front of its flip chain)
// is shown in the cooperative window through PlatDisplayPresent with the
// palette entries as they were sent.
//
// The layer produces only the results it implements: DDERR_SURFACEBUSY for a
// colour fill of a locked surface, DDERR_INVALIDMODE for a 0 x 0 mode (or a
// depth other than 8, 16, 24 or 32 bits), DDERR_INVALIDDIRECTDRAWGUID for a
// GUID (none names a device), DDERR_INVALIDPARAMS for a missing object or
// record, and whatever the fault plan injects.
#pragma once

#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

using PlatDDResult = u32;

#define PLAT_DDHRESULT(code) (0x88760000u | static_cast<u32>(code))

// Results, by their published names and values.
inline constexpr PlatDDResult DD_OK = 0;
inline constexpr PlatDDResult DDERR_ALREADYINITIALIZED = PLAT_DDHRESULT(5);
inline constexpr PlatDDResult DDERR_CANNOTATTACHSURFACE = PLAT_DDHRESULT(10);
inline constexpr PlatDDResult DDERR_CANNOTDETACHSURFACE = PLAT_DDHRESULT(20);
inline constexpr PlatDDResult DDERR_CURRENTLYNOTAVAIL = PLAT_DDHRESULT(40);
inline constexpr PlatDDResult DDERR_EXCEPTION = PLAT_DDHRESULT(55);
inline constexpr PlatDDResult DDERR_GENERIC = 0x80004005u;
inline constexpr PlatDDResult DDERR_HEIGHTALIGN = PLAT_DDHRESULT(90);
inline constexpr PlatDDResult DDERR_INCOMPATIBLEPRIMARY = PLAT_DDHRESULT(95);
inline constexpr PlatDDResult DDERR_INVALIDCAPS = PLAT_DDHRESULT(100);
inline constexpr PlatDDResult DDERR_INVALIDCLIPLIST = PLAT_DDHRESULT(110);
inline constexpr PlatDDResult DDERR_INVALIDMODE = PLAT_DDHRESULT(120);
inline constexpr PlatDDResult DDERR_INVALIDOBJECT = PLAT_DDHRESULT(130);
inline constexpr PlatDDResult DDERR_INVALIDPARAMS = 0x80070057u;
inline constexpr PlatDDResult DDERR_INVALIDPIXELFORMAT = PLAT_DDHRESULT(145);
inline constexpr PlatDDResult DDERR_INVALIDRECT = PLAT_DDHRESULT(150);
inline constexpr PlatDDResult DDERR_LOCKEDSURFACES = PLAT_DDHRESULT(160);
inline constexpr PlatDDResult DDERR_NO3D = PLAT_DDHRESULT(170);
inline constexpr PlatDDResult DDERR_NOALPHAHW = PLAT_DDHRESULT(180);
inline constexpr PlatDDResult DDERR_NOCLIPLIST = PLAT_DDHRESULT(205);
inline constexpr PlatDDResult DDERR_NOCOLORCONVHW = PLAT_DDHRESULT(210);
inline constexpr PlatDDResult DDERR_NOCOOPERATIVELEVELSET = PLAT_DDHRESULT(212);
inline constexpr PlatDDResult DDERR_NOCOLORKEY = PLAT_DDHRESULT(215);
inline constexpr PlatDDResult DDERR_NOCOLORKEYHW = PLAT_DDHRESULT(220);
inline constexpr PlatDDResult DDERR_NODIRECTDRAWSUPPORT = PLAT_DDHRESULT(222);
inline constexpr PlatDDResult DDERR_NOEXCLUSIVEMODE = PLAT_DDHRESULT(225);
inline constexpr PlatDDResult DDERR_NOFLIPHW = PLAT_DDHRESULT(230);
inline constexpr PlatDDResult DDERR_NOGDI = PLAT_DDHRESULT(240);
inline constexpr PlatDDResult DDERR_NOMIRRORHW = PLAT_DDHRESULT(250);
inline constexpr PlatDDResult DDERR_NOTFOUND = PLAT_DDHRESULT(255);
inline constexpr PlatDDResult DDERR_NOOVERLAYHW = PLAT_DDHRESULT(260);
inline constexpr PlatDDResult DDERR_NORASTEROPHW = PLAT_DDHRESULT(280);
inline constexpr PlatDDResult DDERR_NOROTATIONHW = PLAT_DDHRESULT(290);
inline constexpr PlatDDResult DDERR_NOSTRETCHHW = PLAT_DDHRESULT(310);
inline constexpr PlatDDResult DDERR_NOT4BITCOLOR = PLAT_DDHRESULT(316);
inline constexpr PlatDDResult DDERR_NOT4BITCOLORINDEX = PLAT_DDHRESULT(317);
inline constexpr PlatDDResult DDERR_NOT8BITCOLOR = PLAT_DDHRESULT(320);
inline constexpr PlatDDResult DDERR_NOTEXTUREHW = PLAT_DDHRESULT(330);
inline constexpr PlatDDResult DDERR_NOVSYNCHW = PLAT_DDHRESULT(335);
inline constexpr PlatDDResult DDERR_NOZBUFFERHW = PLAT_DDHRESULT(340);
inline constexpr PlatDDResult DDERR_NOZOVERLAYHW = PLAT_DDHRESULT(350);
inline constexpr PlatDDResult DDERR_OUTOFCAPS = PLAT_DDHRESULT(360);
inline constexpr PlatDDResult DDERR_OUTOFMEMORY = 0x8007000Eu;
inline constexpr PlatDDResult DDERR_OUTOFVIDEOMEMORY = PLAT_DDHRESULT(380);
inline constexpr PlatDDResult DDERR_OVERLAYCANTCLIP = PLAT_DDHRESULT(382);
inline constexpr PlatDDResult DDERR_OVERLAYCOLORKEYONLYONEACTIVE = PLAT_DDHRESULT(384);
inline constexpr PlatDDResult DDERR_PALETTEBUSY = PLAT_DDHRESULT(387);
inline constexpr PlatDDResult DDERR_COLORKEYNOTSET = PLAT_DDHRESULT(400);
inline constexpr PlatDDResult DDERR_SURFACEALREADYATTACHED = PLAT_DDHRESULT(410);
inline constexpr PlatDDResult DDERR_SURFACEALREADYDEPENDENT = PLAT_DDHRESULT(420);
inline constexpr PlatDDResult DDERR_SURFACEBUSY = PLAT_DDHRESULT(430);
inline constexpr PlatDDResult DDERR_CANTLOCKSURFACE = PLAT_DDHRESULT(435);
inline constexpr PlatDDResult DDERR_SURFACEISOBSCURED = PLAT_DDHRESULT(440);
inline constexpr PlatDDResult DDERR_SURFACELOST = PLAT_DDHRESULT(450);
inline constexpr PlatDDResult DDERR_SURFACENOTATTACHED = PLAT_DDHRESULT(460);
inline constexpr PlatDDResult DDERR_TOOBIGHEIGHT = PLAT_DDHRESULT(470);
inline constexpr PlatDDResult DDERR_TOOBIGSIZE = PLAT_DDHRESULT(480);
inline constexpr PlatDDResult DDERR_TOOBIGWIDTH = PLAT_DDHRESULT(490);
inline constexpr PlatDDResult DDERR_UNSUPPORTED = 0x80004001u;
inline constexpr PlatDDResult DDERR_UNSUPPORTEDFORMAT = PLAT_DDHRESULT(510);
inline constexpr PlatDDResult DDERR_UNSUPPORTEDMASK = PLAT_DDHRESULT(520);
inline constexpr PlatDDResult DDERR_VERTICALBLANKINPROGRESS = PLAT_DDHRESULT(537);
inline constexpr PlatDDResult DDERR_WASSTILLDRAWING = PLAT_DDHRESULT(540);
inline constexpr PlatDDResult DDERR_XALIGN = PLAT_DDHRESULT(560);
inline constexpr PlatDDResult DDERR_INVALIDDIRECTDRAWGUID = PLAT_DDHRESULT(561);
inline constexpr PlatDDResult DDERR_DIRECTDRAWALREADYCREATED = PLAT_DDHRESULT(562);
inline constexpr PlatDDResult DDERR_NODIRECTDRAWHW = PLAT_DDHRESULT(563);
inline constexpr PlatDDResult DDERR_PRIMARYSURFACEALREADYEXISTS = PLAT_DDHRESULT(564);
inline constexpr PlatDDResult DDERR_NOEMULATION = PLAT_DDHRESULT(565);
inline constexpr PlatDDResult DDERR_REGIONTOOSMALL = PLAT_DDHRESULT(566);
inline constexpr PlatDDResult DDERR_CLIPPERISUSINGHWND = PLAT_DDHRESULT(567);
inline constexpr PlatDDResult DDERR_NOCLIPPERATTACHED = PLAT_DDHRESULT(568);
inline constexpr PlatDDResult DDERR_NOHWND = PLAT_DDHRESULT(569);
inline constexpr PlatDDResult DDERR_HWNDSUBCLASSED = PLAT_DDHRESULT(570);
inline constexpr PlatDDResult DDERR_HWNDALREADYSET = PLAT_DDHRESULT(571);
inline constexpr PlatDDResult DDERR_NOPALETTEATTACHED = PLAT_DDHRESULT(572);
inline constexpr PlatDDResult DDERR_NOPALETTEHW = PLAT_DDHRESULT(573);
inline constexpr PlatDDResult DDERR_BLTFASTCANTCLIP = PLAT_DDHRESULT(574);
inline constexpr PlatDDResult DDERR_NOBLTHW = PLAT_DDHRESULT(575);
inline constexpr PlatDDResult DDERR_NODDROPSHW = PLAT_DDHRESULT(576);
inline constexpr PlatDDResult DDERR_OVERLAYNOTVISIBLE = PLAT_DDHRESULT(577);
inline constexpr PlatDDResult DDERR_NOOVERLAYDEST = PLAT_DDHRESULT(578);
inline constexpr PlatDDResult DDERR_INVALIDPOSITION = PLAT_DDHRESULT(579);
inline constexpr PlatDDResult DDERR_NOTAOVERLAYSURFACE = PLAT_DDHRESULT(580);
inline constexpr PlatDDResult DDERR_EXCLUSIVEMODEALREADYSET = PLAT_DDHRESULT(581);
inline constexpr PlatDDResult DDERR_NOTFLIPPABLE = PLAT_DDHRESULT(582);
inline constexpr PlatDDResult DDERR_CANTDUPLICATE = PLAT_DDHRESULT(583);
inline constexpr PlatDDResult DDERR_NOTLOCKED = PLAT_DDHRESULT(584);
inline constexpr PlatDDResult DDERR_CANTCREATEDC = PLAT_DDHRESULT(585);
inline constexpr PlatDDResult DDERR_NODC = PLAT_DDHRESULT(586);
inline constexpr PlatDDResult DDERR_WRONGMODE = PLAT_DDHRESULT(587);
inline constexpr PlatDDResult DDERR_IMPLICITLYCREATED = PLAT_DDHRESULT(588);
inline constexpr PlatDDResult DDERR_NOTPALETTIZED = PLAT_DDHRESULT(589);
inline constexpr PlatDDResult DDERR_UNSUPPORTEDMODE = PLAT_DDHRESULT(590);
inline constexpr PlatDDResult DDERR_NOMIPMAPHW = PLAT_DDHRESULT(591);
inline constexpr PlatDDResult DDERR_INVALIDSURFACETYPE = PLAT_DDHRESULT(592);
inline constexpr PlatDDResult DDERR_NOOPTIMIZEHW = PLAT_DDHRESULT(600);
inline constexpr PlatDDResult DDERR_NOTLOADED = PLAT_DDHRESULT(601);
inline constexpr PlatDDResult DDERR_DCALREADYCREATED = PLAT_DDHRESULT(620);
inline constexpr PlatDDResult DDERR_NONONLOCALVIDMEM = PLAT_DDHRESULT(630);
inline constexpr PlatDDResult DDERR_CANTPAGELOCK = PLAT_DDHRESULT(640);
inline constexpr PlatDDResult DDERR_CANTPAGEUNLOCK = PLAT_DDHRESULT(660);
inline constexpr PlatDDResult DDERR_NOTPAGELOCKED = PLAT_DDHRESULT(680);
inline constexpr PlatDDResult DDERR_MOREDATA = PLAT_DDHRESULT(690);
inline constexpr PlatDDResult DDERR_VIDEONOTACTIVE = PLAT_DDHRESULT(695);
inline constexpr PlatDDResult DDERR_DEVICEDOESNTOWNSURFACE = PLAT_DDHRESULT(699);
inline constexpr PlatDDResult DDERR_NOTINITIALIZED = 0x800401F0u;

// Flags, by their published names and values.
enum : u32 {
  DDSCL_FULLSCREEN = 0x00000001,
  DDSCL_EXCLUSIVE = 0x00000010,

  DDSD_CAPS = 0x00000001,
  DDSD_HEIGHT = 0x00000002,
  DDSD_WIDTH = 0x00000004,
  DDSD_PITCH = 0x00000008,
  DDSD_BACKBUFFERCOUNT = 0x00000020,
  DDSD_PIXELFORMAT = 0x00001000,

  DDSCAPS_BACKBUFFER = 0x00000004,
  DDSCAPS_COMPLEX = 0x00000008,
  DDSCAPS_FLIP = 0x00000010,
  DDSCAPS_FRONTBUFFER = 0x00000020,
  DDSCAPS_OFFSCREENPLAIN = 0x00000040,
  DDSCAPS_PRIMARYSURFACE = 0x00000200,
  DDSCAPS_SYSTEMMEMORY = 0x00000800,
  DDSCAPS_VIDEOMEMORY = 0x00004000,

  DDPCAPS_8BIT = 0x00000004,

  DDLOCK_WAIT = 0x00000001,
  DDLOCK_READONLY = 0x00000010,
  DDLOCK_WRITEONLY = 0x00000020,

  DDBLT_COLORFILL = 0x00000400,
  DDBLT_WAIT = 0x01000000,
  DDBLTFAST_WAIT = 0x00000010,
  DDFLIP_WAIT = 0x00000001,
};

struct PlatDDObject;
struct PlatDDSurface;
struct PlatDDPalette;

// A surface description: what CreateSurface reads (the fields its flags
// name) and GetSurfaceDesc and Lock fill (all of them).
struct PlatDDSurfaceDesc {
  u32 flags;           // DDSD_*
  u32 width, height;   // pixels
  i32 pitch;           // bytes per row: width x bytes per pixel, always
  u32 backBufferCount;
  u32 caps;            // DDSCAPS_*
  u32 bitsPerPixel;    // the pixel format: 8, 16, 24 or 32
  void* surface;       // Lock: the first pixel
};

// The display object: null GUID for the primary driver; any GUID names no device.
PlatDDResult PlatDirectDrawCreate(const u8* guid16, PlatDDObject** out);
// Keeps the window the scan-out is shown in.
PlatDDResult PlatDDSetCooperativeLevel(PlatDDObject* dd, PlatHwnd window, u32 flags);
// Records the mode the primary surfaces are made at.
PlatDDResult PlatDDSetDisplayMode(PlatDDObject* dd, u32 width, u32 height, u32 bitsPerPixel);
// 256 entries; only DDPCAPS_8BIT palettes exist.
PlatDDResult PlatDDCreatePalette(PlatDDObject* dd, u32 caps, const PlatPaletteEntry* entries, PlatDDPalette** out);
// A primary surface (at the display mode, with DDSD_BACKBUFFERCOUNT buffers
// behind it when it has DDSCAPS_FLIP) or an off-screen one (DDSD_WIDTH and
// DDSD_HEIGHT, the mode's depth unless DDSD_PIXELFORMAT gives one). New
// surfaces hold index 0.
PlatDDResult PlatDDCreateSurface(PlatDDObject* dd, const PlatDDSurfaceDesc* desc, PlatDDSurface** out);
// DDSCAPS_BACKBUFFER of a primary with a flip chain: the buffer behind the front.
PlatDDResult PlatDDGetAttachedSurface(PlatDDSurface* surface, u32 caps, PlatDDSurface** out);
PlatDDResult PlatDDGetSurfaceDesc(PlatDDSurface* surface, PlatDDSurfaceDesc* out);
PlatDDResult PlatDDSetPalette(PlatDDSurface* surface, PlatDDPalette* palette);
// DDBLT_COLORFILL of the destination rectangle (null: the whole surface); the
// copying form is not offered.
PlatDDResult PlatDDBlt(PlatDDSurface* dest, const PlatRect* destRect, PlatDDSurface* source, const PlatRect* sourceRect,
                       u32 flags, u32 fillColor);
// Copies the source rectangle (null: the whole source) to (x, y) of the
// destination, clipped to both; the depths must match.
PlatDDResult PlatDDBltFast(PlatDDSurface* dest, u32 x, u32 y, PlatDDSurface* source, const PlatRect* sourceRect,
                           u32 flags);
// The buffer behind the front comes to the front, the front goes to the end of
// the chain; the new front is shown.
PlatDDResult PlatDDFlip(PlatDDSurface* primary, PlatDDSurface* override, u32 flags);
// The whole surface (a rectangle is not offered): desc gets the memory and pitch.
PlatDDResult PlatDDLock(PlatDDSurface* surface, const PlatRect* rect, PlatDDSurfaceDesc* desc, u32 flags);
PlatDDResult PlatDDUnlock(PlatDDSurface* surface, const PlatRect* rect);
// Entries [first, first + count) from entries; a palette on a shown primary is
// shown again at once.
PlatDDResult PlatDDSetEntries(PlatDDPalette* palette, u32 flags, u32 first, u32 count, const PlatPaletteEntry* entries);
// Each returns the references left; the object is gone at 0.
u32 PlatDDRelease(PlatDDObject* dd);
u32 PlatDDReleaseSurface(PlatDDSurface* surface);
u32 PlatDDReleasePalette(PlatDDPalette* palette);

// ---- drivers, modes and capabilities ---------------------------------------------------

// false from a callback stops its enumeration.
using PlatDDEnumDriversFn = bool (*)(const u8* guid16OrNull, const char* description, const char* name,
                                     void* context);
using PlatDDEnumModesFn = bool (*)(const PlatDDSurfaceDesc* desc, u32 refreshRate, void* context);

struct PlatDDMode {
  u32 width, height, bitsPerPixel, refreshRate;
};

struct PlatDDCaps {
  u32 caps = 0, caps2 = 0;
  u32 videoMemoryTotal = 0, videoMemoryFree = 0;
};

// The layer's one driver, the primary ("software"; null GUID).
PlatDDResult PlatDirectDrawEnumerate(PlatDDEnumDriversFn fn, void* context);
// The modes SDL offers on the first display and the layer's own (640 x 480 and
// 800 x 600 at 8, 16, 24 and 32 bits), each once.
PlatDDResult PlatDDEnumDisplayModes(PlatDDObject* dd, PlatDDEnumModesFn fn, void* context);
// The software driver keeps no gamma ramp and no video memory of its own.
PlatDDResult PlatDDGetCaps(PlatDDObject* dd, PlatDDCaps* out);

// ---- tests ----------------------------------------------------------------------------
// The drivers and modes the enumerations list: count drivers (the first the
// primary, driver i > 0 with the GUID of bytes {i, 0, ...}, which the object
// creation accepts), each with the modes; a count of 0 puts the layer's own back.
void PlatDDUseTestDrivers(u32 count, const std::vector<PlatDDMode>& modes, const PlatDDCaps& caps);
// The fault plan: the nth call (from 1, counted from the plan) of the named
// operation ("DirectDrawCreate", "SetCooperativeLevel", "SetDisplayMode",
// "CreatePalette", "CreateSurface", "GetAttachedSurface", "GetSurfaceDesc",
// "SetPalette", "Blt", "BltFast", "Flip", "Lock", "Unlock", "SetEntries")
// fails with the result and does nothing else; also "EnumDisplayModes" and
// "GetCaps".
void PlatDDPlanFault(const char* operation, u32 nth, PlatDDResult result);
// Forgets the plan and its counts.
void PlatDDClearFaults();
// Objects, surfaces and palettes not yet released.
u32 PlatDDLiveObjects();
// The last mode set (0 x 0 x 0 before any).
void PlatDDGetDisplayMode(u32* width, u32* height, u32* bitsPerPixel);
