// The 3D full-screen layer on its recording backend: devices from the test
// seam, objects counted until released, and the fault plan's answers and
// thrown faults at the nth call of an operation.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/PlatD3D.h"

namespace {

// Drives the layer through create, query, lock, flip, load and draw calls and compares the results
// with fixed figures, using two devices that the fixture installs beforehand. Tests that need
// surfaces build on a helper that sets a display mode, holds a primary with one back buffer and
// releases them when it goes out of scope. The fixture notes the live object count at the end of
// its set-up and compares it after the test body, so a forgotten release fails that test. Faults,
// log and device list outlive a single test, so faults and log are cleared before the body, and
// faults and devices are put back after it.
class PlatD3DLayer : public testing::Test {
 protected:
  void SetUp() override {
    PlatD3DDeviceInfo primary = PlatD3DOpenGlDevice("test");
    PlatD3DDeviceInfo second = PlatD3DOpenGlDevice("second");
    second.hasGuid = true;
    for (u8 i = 0; i < 16; ++i) second.guid[i] = static_cast<u8>(i + 1);
    // Entries run bits, width, height, refresh rate. 640 x 480 is listed at 24 bits and not at 32,
    // which a later test relies on to get a refused mode.
    second.modes = {{32, 800, 600, 75}, {24, 640, 480, 60}};
    second.identifierOk = false;
    PlatD3DUseTestDevices({primary, second});
    PlatD3DClearFaults();
    PlatD3DClearLog();
    m_live = PlatD3DLiveObjects();
  }
  void TearDown() override {
    // Objects local to the test body have already been destroyed here, so what their destructors
    // release no longer counts.
    EXPECT_EQ(PlatD3DLiveObjects(), m_live);
    PlatD3DClearFaults();
    PlatD3DUseDefault();
  }
  u32 m_live = 0;
};

// The primary driver at 640 x 480 x 32 with its flipping primary.
struct Display {
  PlatD3DDraw* dd = nullptr;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  // The checks are non-fatal: after a failed step the constructor carries on, and the test may
  // then run with null members. The mode has to be set before the primary is created, because the
  // description below gives no width or height.
  Display() {
    PlatD3DDraw* first = nullptr;
    EXPECT_EQ(PlatD3DDirectDrawCreate(nullptr, &first), D3D_OK);
    EXPECT_EQ(PlatD3DQueryDraw4(first, &dd), D3D_OK);
    // The queried interface in dd holds its own reference, so the first one can go at once; the
    // destructor then has just dd to release.
    PlatD3DReleaseDraw(first);
    EXPECT_EQ(PlatD3DSetDisplayMode(dd, 640, 480, 32, 60), D3D_OK);
    PlatD3DSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    desc.backBufferCount = 1;
    EXPECT_EQ(PlatD3DCreateSurface(dd, &desc, &primary), D3D_OK);
    // The back buffer comes with a reference of its own, which is why the destructor releases it
    // separately from the primary.
    EXPECT_EQ(PlatD3DGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back), D3D_OK);
  }
  ~Display() {
    PlatD3DReleaseSurface(back);
    PlatD3DReleaseSurface(primary);
    PlatD3DReleaseDraw(dd);
  }
  // Asks for a square 1555 surface, 2 bytes a texel, with the caller's caps deciding its kind and
  // memory. On success the caller owns the surface in out and must release it before the fixture
  // counts.
  PlatDDResult Texture(u32 caps, u32 side, PlatD3DSurface** out) const {
    PlatD3DSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.caps = caps;
    desc.width = desc.height = side;
    desc.format = PlatD3DFormat1555();
    return PlatD3DCreateSurface(dd, &desc, out);
  }
};

struct Seen {
  std::vector<bool> guid;
  std::vector<std::string> names;
  // Larger than the number of installed devices, so by default the enumeration runs to its end.
  u32 stopAfter = 99;
};

// The return value tells the enumeration whether to go on. With stopAfter at 1, the first call
// stores one name, 1 < 1 is false, and the second device is not visited.
bool Collect(const u8* guid, const char* description, const char*, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->guid.push_back(guid != nullptr);
  seen->names.push_back(description);
  return seen->names.size() < seen->stopAfter;
}

TEST_F(PlatD3DLayer, EnumeratesTheListedDevicesAndStopsWhenAsked) {
  Seen all;
  ASSERT_EQ(PlatD3DEnumerate(Collect, &all), D3D_OK);
  EXPECT_EQ(all.names, (std::vector<std::string>{"OpenGL: test", "OpenGL: second"}));
  // The first device is reported with a null guid, the same value that selects it on creation; the
  // second brings its sixteen bytes.
  EXPECT_EQ(all.guid, (std::vector<bool>{false, true}));
  Seen first;
  first.stopAfter = 1;
  PlatD3DEnumerate(Collect, &first);
  EXPECT_EQ(first.names.size(), 1u);
}

TEST_F(PlatD3DLayer, CreatesByGuidAndAnswersTheDevicesOwnFigures) {
  u8 guid[16];
  for (u8 i = 0; i < 16; ++i) guid[i] = static_cast<u8>(i + 1);
  PlatD3DDraw* dd = nullptr;
  ASSERT_EQ(PlatD3DDirectDrawCreate(guid, &dd), D3D_OK);
  PlatD3DIdentifier id;
  EXPECT_NE(PlatD3DGetIdentifier(dd, &id), D3D_OK);  // this device's identifier fails
  // The size and the depth both occur in this device's list but not together: 640 x 480 is there
  // at 24 bits, 32 bits at 800 x 600.
  EXPECT_EQ(PlatD3DSetDisplayMode(dd, 640, 480, 32, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(PlatD3DSetDisplayMode(dd, 800, 600, 32, 75), D3D_OK);
  u32 total = 0, free = 0;
  EXPECT_EQ(PlatD3DGetAvailableVidMem(dd, DDSCAPS_TEXTURE | DDSCAPS_NONLOCALVIDMEM, &total, &free),
            DDERR_NONONLOCALVIDMEM);
  EXPECT_EQ(PlatD3DGetAvailableVidMem(dd, DDSCAPS_TEXTURE | DDSCAPS_LOCALVIDMEM, &total, &free), D3D_OK);
  // 32 shifted left by 20 is 33,554,432 bytes, or 32 MB.
  EXPECT_EQ(total, 32u << 20);
  PlatD3DReleaseDraw(dd);
  // The last byte goes from 16 to 99, so the guid matches neither device. dd still holds the
  // released pointer, so finding null afterwards shows that a failed creation overwrites its
  // output.
  guid[15] = 99;
  EXPECT_EQ(PlatD3DDirectDrawCreate(guid, &dd), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(dd, nullptr);
}

TEST_F(PlatD3DLayer, AFlippingPrimaryTakesTheModeAndCarriesAHardwareDevice) {
  Display d;
  PlatD3DObject* d3d = nullptr;
  ASSERT_EQ(PlatD3DQueryDirect3D(d.dd, &d3d), D3D_OK);
  PlatD3DDevice* device = nullptr;
  ASSERT_EQ(PlatD3DCreateDevice(d3d, d.back, &device), D3D_OK);
  PlatD3DDeviceCaps caps;
  ASSERT_EQ(PlatD3DGetDeviceCaps(device, &caps), D3D_OK);
  EXPECT_TRUE(caps.devCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY);
  std::vector<u32> alphaMasks;
  // The callback is a lambda without captures, as a plain function pointer requires, so the list
  // travels through the context pointer. The order matters in the check: first the format with a
  // one-bit alpha mask, then one without alpha.
  PlatD3DEnumTextureFormats(
      device,
      [](const PlatD3DPixelFormat* f, void* context) {
        static_cast<std::vector<u32>*>(context)->push_back(f->alphaMask);
        return true;
      },
      &alphaMasks);
  EXPECT_EQ(alphaMasks, (std::vector<u32>{0x8000, 0}));
  PlatD3DReleaseDevice(device);
  PlatD3DReleaseObject(d3d);
}

TEST_F(PlatD3DLayer, ThePlanFailsOrThrowsAtTheNthCallOnly) {
  // Calls are counted per operation: the first creation passes and the second fails, while the
  // throw waits for the first mode change whatever the creations did.
  PlatD3DPlanFault("DirectDrawCreate", 2, DDERR_OUTOFMEMORY);
  PlatD3DPlanThrow("SetDisplayMode", 1);
  PlatD3DDraw* a = nullptr;
  PlatD3DDraw* b = nullptr;
  EXPECT_EQ(PlatD3DDirectDrawCreate(nullptr, &a), D3D_OK);
  EXPECT_EQ(PlatD3DDirectDrawCreate(nullptr, &b), DDERR_OUTOFMEMORY);
  EXPECT_EQ(b, nullptr);
  try {
    PlatD3DSetDisplayMode(a, 640, 480, 32, 0);
    ADD_FAILURE() << "no fault";
  } catch (const PlatD3DFault& fault) {
    EXPECT_EQ(fault.operation, "SetDisplayMode");
  }
  // The same arguments now succeed, because the planned throw was for call 1 and this is call 2.
  // The log line ends in the result as hex, where 0x0 is D3D_OK.
  EXPECT_EQ(PlatD3DSetDisplayMode(a, 640, 480, 32, 0), D3D_OK);
  EXPECT_EQ(PlatD3DLog().back(), "SetDisplayMode 640 480 32 0 = 0x0");
  PlatD3DReleaseDraw(a);
}

TEST_F(PlatD3DLayer, ModesArriveWithThePublishedDescriptionSize) {
  PlatD3DDraw* dd = nullptr;
  ASSERT_EQ(PlatD3DDirectDrawCreate(nullptr, &dd), D3D_OK);
  std::vector<u32> sizes;
  PlatD3DEnumDisplayModes(
      dd,
      [](const PlatD3DSurfaceDesc* d, void* context) {
        // Packs two figures into one number so that a single list checks both: a size of 124 and a
        // width of 640 give 124 * 1000 + 6 = 124006, and a width of 800 gives 124008.
        static_cast<std::vector<u32>*>(context)->push_back(d->size * 1000 + d->width / 100);
        return true;
      },
      &sizes);
  EXPECT_EQ(sizes, (std::vector<u32>{124006, 124008}));
  PlatD3DReleaseDraw(dd);
}

TEST_F(PlatD3DLayer, LocksHandOutThePixelsAndAFlipShowsTheBackBuffer) {
  Display d;
  PlatD3DSurfaceDesc locked;
  ASSERT_EQ(PlatD3DLock(d.back, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY), D3D_OK);
  EXPECT_EQ(locked.width, 640u);
  // 640 pixels at 4 bytes each make 2560 bytes a row.
  EXPECT_EQ(locked.pitch, 2560);
  EXPECT_EQ(locked.format.bitCount, 32u);
  EXPECT_EQ(locked.format.redMask, 0xFF0000u);
  PlatD3DSurfaceDesc again;
  EXPECT_EQ(PlatD3DLock(d.back, &again, DDLOCK_WAIT), DDERR_SURFACEBUSY);
  // The flip is asked of the primary, yet the lock on its back buffer is enough to refuse it.
  EXPECT_EQ(PlatD3DFlip(d.primary, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  // One pixel of X8R8G8B8 at (2, 1): red 200, green 100, blue 50.
  u8* pixel = static_cast<u8*>(locked.surface) + locked.pitch + 2 * 4;
  // Bytes run blue, green, red in memory, since the red mask 0xFF0000 is the third byte of a
  // little-endian pixel. The address is 2560 + 8 = 2568 bytes into the surface.
  pixel[0] = 50, pixel[1] = 100, pixel[2] = 200;
  ASSERT_EQ(PlatD3DUnlock(d.back), D3D_OK);
  EXPECT_EQ(PlatD3DUnlock(d.back), DDERR_NOTLOCKED);
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatD3DShownPixels(d.primary, &rgb, &w, &h));
  // The shown picture is packed at 3 bytes a pixel without a pitch, so pixel (2, 1) starts at (640
  // + 2) * 3 = 1926. Its channels come out in the order red, green, blue.
  EXPECT_EQ(rgb[(640 + 2) * 3], 0) << "not shown before the flip";
  ASSERT_EQ(PlatD3DFlip(d.primary, DDFLIP_WAIT), D3D_OK);
  ASSERT_TRUE(PlatD3DShownPixels(d.primary, &rgb, &w, &h));
  EXPECT_EQ(w * h, 640u * 480u);
  EXPECT_EQ(std::vector<u8>(rgb.begin() + (640 + 2) * 3, rgb.begin() + (640 + 3) * 3), (std::vector<u8>{200, 100, 50}));
  EXPECT_EQ(PlatD3DFlip(d.back, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  EXPECT_FALSE(PlatD3DShownPixels(d.back, &rgb, &w, &h));
}

TEST_F(PlatD3DLayer, TexturesInVideoMemoryAreCountedAgainstTheLocalTextureMemory) {
  Display d;
  constexpr u32 kVideo = u32{DDSCAPS_TEXTURE} | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  u32 total = 0, free = 0;
  // 32 MB hold 256 textures of 256 x 256 at 2 bytes; system-memory ones take none.
  std::vector<PlatD3DSurface*> textures(256, nullptr);
  // One texture takes 256 * 256 * 2 = 131,072 bytes, and 256 of them make exactly 33,554,432. The
  // next request must therefore fail, with nothing left over to hide a rounding error.
  for (PlatD3DSurface*& t : textures) ASSERT_EQ(d.Texture(kVideo, 256, &t), D3D_OK);
  PlatD3DSurface* more = nullptr;
  EXPECT_EQ(d.Texture(kVideo, 256, &more), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(more, nullptr);
  ASSERT_EQ(d.Texture(u32{DDSCAPS_TEXTURE} | DDSCAPS_SYSTEMMEMORY, 256, &more), D3D_OK);
  PlatD3DReleaseSurface(more);
  ASSERT_EQ(PlatD3DGetAvailableVidMem(d.dd, DDSCAPS_TEXTURE | DDSCAPS_LOCALVIDMEM, &total, &free), D3D_OK);
  EXPECT_EQ(free, 0u);
  PlatD3DReleaseSurface(textures.back());
  textures.pop_back();
  // Asks with the general video memory flag instead of the local one and still gets the local
  // figure: the one texture just released.
  ASSERT_EQ(PlatD3DGetAvailableVidMem(d.dd, u32{DDSCAPS_TEXTURE} | DDSCAPS_VIDEOMEMORY, &total, &free), D3D_OK);
  EXPECT_EQ(free, 131072u);
  ASSERT_EQ(d.Texture(kVideo, 256, &more), D3D_OK);
  PlatD3DSurfaceDesc locked;
  ASSERT_EQ(PlatD3DLock(more, &locked, DDLOCK_WAIT), D3D_OK);
  EXPECT_EQ(locked.pitch, 512);
  EXPECT_EQ(locked.format.alphaMask, 0x8000u);
  PlatD3DUnlock(more);
  PlatD3DReleaseSurface(more);
  for (PlatD3DSurface* t : textures) PlatD3DReleaseSurface(t);
  ASSERT_EQ(PlatD3DGetAvailableVidMem(d.dd, DDSCAPS_TEXTURE | DDSCAPS_LOCALVIDMEM, &total, &free), D3D_OK);
  // The full 32 MB are free again although the display's primary and back buffer still exist, so
  // those two are not charged to the texture figure.
  EXPECT_EQ(free, 32u << 20);
  PlatD3DSurface* none = nullptr;
  EXPECT_EQ(d.Texture(kVideo, 0, &none), DDERR_INVALIDPARAMS);
}

TEST_F(PlatD3DLayer, ATexturesLoadTakesTheStagingTexelsAndIndexedDrawsTheirVertices) {
  Display d;
  PlatD3DSurface* staging = nullptr;
  PlatD3DSurface* texture = nullptr;
  ASSERT_EQ(d.Texture(u32{DDSCAPS_OFFSCREENPLAIN} | DDSCAPS_SYSTEMMEMORY, 32, &staging), D3D_OK);
  ASSERT_EQ(d.Texture(u32{DDSCAPS_TEXTURE} | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 32, &texture), D3D_OK);
  PlatD3DSurfaceDesc l;
  ASSERT_EQ(PlatD3DLock(staging, &l, DDLOCK_WAIT), D3D_OK);
  // The pitch is in bytes and is halved to step in 16-bit texels. With 64 bytes a row this is
  // element 31 * 32 + 5 = 997, in the last row, so a load that stopped early would miss it.
  static_cast<u16*>(l.surface)[31 * (l.pitch / 2) + 5] = 0x8123;
  PlatD3DUnlock(staging);
  // The destination comes first and the source second; here the plain staging surface stands as
  // the destination and is refused.
  EXPECT_EQ(PlatD3DLoadTexture(staging, texture), DDERR_INVALIDPARAMS) << "only a texture loads";
  ASSERT_EQ(PlatD3DLoadTexture(texture, staging), D3D_OK);
  ASSERT_EQ(PlatD3DLock(texture, &l, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const u16*>(l.surface)[31 * (l.pitch / 2) + 5], 0x8123);
  EXPECT_EQ(PlatD3DLoadTexture(texture, staging), DDERR_SURFACEBUSY) << "not while locked";
  PlatD3DUnlock(texture);
  PlatD3DObject* d3d = nullptr;
  PlatD3DDevice* device = nullptr;
  ASSERT_EQ(PlatD3DQueryDirect3D(d.dd, &d3d), D3D_OK);
  ASSERT_EQ(PlatD3DCreateDevice(d3d, d.back, &device), D3D_OK);
  PlatD3DTLVertex v[3] = {};
  for (int k = 0; k < 3; ++k) v[k].x = static_cast<float>(k);
  // Vertex x equals its number, so the recorded x values reveal the index order. Four indices over
  // three vertices give four recorded vertices, with vertex 2 both first and last.
  const u16 strip[4] = {2, 0, 1, 2};
  PlatD3DClearLog();
  ASSERT_EQ(PlatD3DDrawIndexedPrimitive(device, D3DPT_TRIANGLESTRIP, v, 3, strip, 4, 0), D3D_OK);
  ASSERT_EQ(PlatD3DDrawnPrimitives().size(), 1u);
  EXPECT_EQ(PlatD3DDrawnPrimitives()[0].vertices[0].x, 2.0f);
  EXPECT_EQ(PlatD3DDrawnPrimitives()[0].vertices[3].x, 2.0f);
  // Three vertices allow indices 0 to 2, so index 3 refuses the whole draw and the recorded count
  // stays at 1.
  const u16 past[3] = {0, 1, 3};
  EXPECT_EQ(PlatD3DDrawIndexedPrimitive(device, D3DPT_TRIANGLESTRIP, v, 3, past, 3, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(PlatD3DDrawnPrimitives().size(), 1u);
  PlatD3DReleaseDevice(device);
  PlatD3DReleaseObject(d3d);
  PlatD3DReleaseSurface(texture);
  PlatD3DReleaseSurface(staging);
}

TEST_F(PlatD3DLayer, TheGammaRampStartsNeutralAndShapesOnlyWhatIsShown) {
  Display d;
  PlatD3DGammaControl* gamma = nullptr;
  EXPECT_EQ(PlatD3DQueryGammaControl(d.back, &gamma), DDERR_NOINTERFACE);
  ASSERT_EQ(PlatD3DQueryGammaControl(d.primary, &gamma), D3D_OK);
  u16 ramp[3][256];
  ASSERT_EQ(PlatD3DGetGammaRamp(gamma, ramp), D3D_OK);
  // A neutral ramp maps i to 257 * i, spreading 0 to 255 over the full 16 bits: 128 gives 0x8080
  // and 255 gives 0xFFFF. The high byte is then i itself.
  for (u32 i : {0u, 1u, 128u, 255u}) EXPECT_EQ(ramp[1][i], 257 * i) << i;
  PlatD3DSurfaceDesc locked;
  ASSERT_EQ(PlatD3DLock(d.back, &locked, DDLOCK_WAIT), D3D_OK);
  static_cast<u8*>(locked.surface)[0] = 100;  // blue of the first pixel
  PlatD3DUnlock(d.back);
  ASSERT_EQ(PlatD3DFlip(d.primary, DDFLIP_WAIT), D3D_OK);
  // Row 2 is blue. The pixel's blue of 100 selects this entry, and the high byte of 0x3412 is what
  // appears, so 0x34 is expected instead of 100. No second flip is needed for the ramp to take
  // effect.
  ramp[2][100] = 0x3412;
  ASSERT_EQ(PlatD3DSetGammaRamp(gamma, 0, ramp), D3D_OK);
  std::vector<u8> rgb;
  ASSERT_TRUE(PlatD3DShownPixels(d.primary, &rgb, nullptr, nullptr));
  EXPECT_EQ(rgb[2], 0x34);
  ASSERT_EQ(PlatD3DLock(d.primary, &locked, DDLOCK_WAIT), D3D_OK);
  EXPECT_EQ(static_cast<u8*>(locked.surface)[0], 100) << "the surface itself keeps its value";
  PlatD3DUnlock(d.primary);
  EXPECT_EQ(PlatD3DReleaseGammaControl(gamma), 0u);
  // A device without primary gamma offers no control.
  PlatD3DDeviceInfo plain = PlatD3DOpenGlDevice("plain");
  plain.ddCaps.caps2 = 0;
  // The device list is replaced while d still holds objects from the earlier device; d releases
  // them at the end of the test, after other has gone.
  PlatD3DUseTestDevices({plain});
  Display other;
  EXPECT_EQ(PlatD3DQueryGammaControl(other.primary, &gamma), DDERR_NOINTERFACE);
  // gamma still held the released control, so null here shows that the refused query cleared it.
  EXPECT_EQ(gamma, nullptr);
}

}  // namespace
