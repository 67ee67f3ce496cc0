// The 3D layer's OpenGL device exists only where a 3.3 core context can be
// made: SDL's offscreen driver has one, its dummy driver none. SDL picks its
// driver once a process, so each driver runs in a child. On the offscreen
// driver the flip chain's buffers take clears, blended and textured draws
// and locks, and a flip shows the front through the gamma ramp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatD3D.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatWindow.h"

namespace {

// Enumeration callback. The entry without a guid is the primary driver, and its description is
// stored in the string behind the context. Returning true asks for the next entry, so the string
// stays empty if no primary driver is listed.
bool Named(const u8* guid, const char* description, const char*, void* context) {
  if (!guid) *static_cast<std::string*>(context) = description;
  return true;
}

// Body of a death-test child. The driver variable has to be set before SDL first starts video. The
// result goes to stderr, because that is the stream EXPECT_EXIT matches, and the exit code is 0
// for a created device and 3 otherwise.
void ListAndExit(const char* driver) {
  setenv("SDL_VIDEODRIVER", driver, 1);
  PlatLayerSetHeadless(false);
  PlatD3DUseDefault();
  std::string name;
  PlatD3DEnumerate(Named, &name);
  PlatD3DDraw* dd = nullptr;
  PlatDDResult r = PlatD3DDirectDrawCreate(nullptr, &dd);
  std::fprintf(stderr, "device [%s] create 0x%x\n", name.c_str(), r);
  PlatD3DReleaseDraw(dd);
  std::exit(r == D3D_OK ? 0 : 3);
}

TEST(PlatD3DGl, OffscreenListsTheOpenGlPrimaryDriver) {
  // The threadsafe style starts the test program afresh for the child, so it does not inherit an
  // SDL that has already chosen its driver.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ListAndExit("offscreen"), testing::ExitedWithCode(0), "device \\[OpenGL: .+\\] create 0x0");
}

TEST(PlatD3DGl, DummyListsNoDeviceAndCreationFails) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Empty brackets mean the callback never met a primary driver, and 3 is the failure code of
  // ListAndExit.
  EXPECT_EXIT(ListAndExit("dummy"), testing::ExitedWithCode(3), "device \\[\\] create 0x88760233");
}

// Builds the whole chain for each case: window, draw object, exclusive display mode, a primary
// surface with one back buffer, a device drawing into that back buffer, and a viewport over all of
// it. Each step needs the object made before it, hence the asserts.
class PlatD3DGlDisplay : public testing::Test {
 protected:
  void SetUp() override {
    // Set in the test process itself; the death tests above change the variable only in their
    // children.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatLayerSetHeadless(false);
    PlatD3DUseDefault();
    PlatDisplayReset();
    m_window = PlatWindowCreateEx("PlatD3DGlTest", "PlatD3DGlTest", 0, PLAT_WS_EX_OPENGL, 0, 0, 640, 480,
                                  PlatDefWindowProc);
    ASSERT_NE(m_window, 0u);
    ASSERT_EQ(PlatD3DDirectDrawCreate(nullptr, &m_dd), D3D_OK);
    ASSERT_EQ(PlatD3DQueryDirect3D(m_dd, &m_d3d), D3D_OK);
    // Exclusive fullscreen comes first, as DirectDraw expects it before a change of display mode.
    ASSERT_EQ(PlatD3DSetCooperativeLevel(m_dd, m_window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), D3D_OK);
    ASSERT_EQ(PlatD3DSetDisplayMode(m_dd, 640, 480, 32, 0), D3D_OK);
    PlatD3DSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    // One back buffer makes a chain of two surfaces, so a flip exchanges m_primary and m_back.
    desc.backBufferCount = 1;
    ASSERT_EQ(PlatD3DCreateSurface(m_dd, &desc, &m_primary), D3D_OK);
    ASSERT_EQ(PlatD3DGetAttachedSurface(m_primary, DDSCAPS_BACKBUFFER, &m_back), D3D_OK);
    ASSERT_EQ(PlatD3DCreateDevice(m_d3d, m_back, &m_device), D3D_OK);
    ASSERT_EQ(PlatD3DCreateViewport(m_d3d, &m_viewport), D3D_OK);
    ASSERT_EQ(PlatD3DAddViewport(m_device, m_viewport), D3D_OK);
    PlatD3DViewportDesc vp;
    vp.width = 640;
    vp.height = 480;
    ASSERT_EQ(PlatD3DSetViewport(m_viewport, &vp), D3D_OK);
    ASSERT_EQ(PlatD3DSetCurrentViewport(m_device, m_viewport), D3D_OK);
  }
  // Releases run from the last object made back to the first. The count at the end must be 0, so a
  // case also has to release whatever it created itself, such as a texture or gamma control.
  void TearDown() override {
    PlatD3DReleaseViewport(m_viewport);
    PlatD3DReleaseDevice(m_device);
    PlatD3DReleaseSurface(m_back);
    PlatD3DReleaseSurface(m_primary);
    PlatD3DReleaseObject(m_d3d);
    PlatD3DReleaseDraw(m_dd);
    PlatWindowDestroy(m_window);
    EXPECT_EQ(PlatD3DLiveObjects(), 0u);
  }
  // One pixel of a locked render surface, 0xXXRRGGBB.
  static u32 Pixel(PlatD3DSurface* s, u32 x, u32 y) {
    PlatD3DSurfaceDesc d;
    // The failure value has bits above 0xFFFFFF, so it can never equal a masked pixel.
    if (PlatD3DLock(s, &d, DDLOCK_WAIT | DDLOCK_READONLY) != D3D_OK) return 0xDEADBEEF;
    u32 v = 0;
    // Rows are pitch bytes apart, which may be more than 640 * 4.
    std::memcpy(&v, static_cast<u8*>(d.surface) + y * static_cast<u32>(d.pitch) + x * 4, 4);
    PlatD3DUnlock(s);
    return v & 0xFFFFFF;
  }
  // Draws a square as two triangles: top left, bottom left, bottom right, top right. The vertices
  // are already in screen pixels, and the texture coordinates run from 0 to 1 across the square.
  void Fan(float x, float y, float size, u32 argb) {
    const PlatD3DTLVertex v[4] = {{x, y, 0.5f, 1, argb, 0, 0, 0},
                                  {x, y + size, 0.5f, 1, argb, 0, 0, 1},
                                  {x + size, y + size, 0.5f, 1, argb, 0, 1, 1},
                                  {x + size, y, 0.5f, 1, argb, 0, 1, 0}};
    ASSERT_EQ(PlatD3DDrawPrimitive(m_device, D3DPT_TRIANGLEFAN, v, 4, 0), D3D_OK);
  }
  PlatHwnd m_window = 0;
  PlatD3DDraw* m_dd = nullptr;
  PlatD3DObject* m_d3d = nullptr;
  PlatD3DSurface* m_primary = nullptr;
  PlatD3DSurface* m_back = nullptr;
  PlatD3DDevice* m_device = nullptr;
  PlatD3DViewport* m_viewport = nullptr;
};

TEST_F(PlatD3DGlDisplay, ClearsBlendsFlipsAndShowsThroughTheRamp) {
  ASSERT_EQ(PlatD3DClearViewport(m_viewport, 0xFF00FF00u), D3D_OK);
  ASSERT_EQ(PlatD3DBeginScene(m_device), D3D_OK);
  // The refused second begin leaves the first scene open, since the draws and EndScene below
  // succeed.
  EXPECT_EQ(PlatD3DBeginScene(m_device), D3DERR_SCENE_IN_SCENE);
  // The second argument at stage 0 is the vertex colour by default, so no texture is needed.
  PlatD3DSetTextureStageState(m_device, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Alpha 0x80 is about 0.502: red becomes 255 * 0.502 = 128 and the green behind keeps 255 *
  // 0.498 = 127. The checks allow 2 either way for rounding.
  Fan(10, 20, 32, 0x80FF0000u);
  // Both end points are drawn, so this line covers the four pixels 100 to 103.
  const PlatD3DTLVertex line[2] = {{100, 5, 0.5f, 1, 0xFF0000FFu, 0, 0, 0}, {103, 5, 0.5f, 1, 0xFF0000FFu, 0, 0, 0}};
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  ASSERT_EQ(PlatD3DDrawPrimitive(m_device, D3DPT_LINELIST, line, 2, 0), D3D_OK);
  ASSERT_EQ(PlatD3DEndScene(m_device), D3D_OK);
  const u32 blended = Pixel(m_back, 10, 20);
  EXPECT_NEAR(static_cast<int>(blended >> 16), 128, 2);
  EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(blended & 0xFF, 0u);
  // The square starts at (10, 20) and is 32 wide, so its last pixel is (41, 51).
  EXPECT_EQ(Pixel(m_back, 41, 51), blended) << "the fan's last pixel";
  EXPECT_EQ(Pixel(m_back, 42, 52), 0x00FF00u) << "and no more";
  EXPECT_EQ(Pixel(m_back, 9, 20), 0x00FF00u);
  for (u32 x = 100; x <= 103; ++x) EXPECT_EQ(Pixel(m_back, x, 5), 0x0000FFu) << "line pixel " << x;
  EXPECT_EQ(Pixel(m_back, 104, 5), 0x00FF00u);

  // The display's ramp halves what is shown, never the buffers.
  PlatD3DGammaControl* gamma = nullptr;
  ASSERT_EQ(PlatD3DQueryGammaControl(m_primary, &gamma), D3D_OK);
  // Ramp entries are 16 bits wide, so i * 128 is half of the straight ramp i * 256. Full green,
  // 255, becomes 32640, whose high byte is 127.
  u16 ramp[3][256];
  for (u32 c = 0; c < 3; ++c)
    for (u32 i = 0; i < 256; ++i) ramp[c][i] = static_cast<u16>(i * 128);
  ASSERT_EQ(PlatD3DSetGammaRamp(gamma, 0, ramp), D3D_OK);
  ASSERT_EQ(PlatD3DFlip(m_primary, DDFLIP_WAIT), D3D_OK);
  PlatD3DRecordPresented(m_primary);
  std::vector<u8> shown;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatD3DShownPixels(m_primary, &shown, &w, &h));
  // The shown picture is packed without row padding, three bytes a pixel in the order red, green,
  // blue.
  ASSERT_EQ(w * h * 3, shown.size());
  // With red at 128 this is 128 * 128 >> 8 = 64.
  EXPECT_EQ(shown[(20 * 640 + 10) * 3], static_cast<u8>((blended >> 16) * 128 >> 8));
  EXPECT_EQ(shown[(0 * 640 + 0) * 3 + 1], 127);
  std::vector<u8> recorded;
  ASSERT_TRUE(PlatDisplayLastPresented(&recorded, &w, &h));
  // The recorded frame is the one after the ramp, the same bytes as the shown picture.
  EXPECT_EQ(recorded, shown);
  EXPECT_EQ(Pixel(m_primary, 10, 20), blended) << "the front holds the frame unramped";
  PlatD3DReleaseGammaControl(gamma);
}

TEST_F(PlatD3DGlDisplay, TexturesUploadAtUnlockAndTheAlphaTestDropsClearTexels) {
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  desc.width = desc.height = 2;
  desc.format = PlatD3DFormat1555();
  PlatD3DSurface* texture = nullptr;
  ASSERT_EQ(PlatD3DCreateSurface(m_dd, &desc, &texture), D3D_OK);
  PlatD3DSurfaceDesc locked;
  ASSERT_EQ(PlatD3DLock(texture, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY), D3D_OK);
  // The top bit is alpha, followed by five bits each of red, green and blue: 0xFC00 is opaque with
  // red 31, which widens to 255.
  const u16 texels[2][2] = {{0xFC00, 0x0000}, {0x83E0, 0x801F}};  // red, clear / green, blue
  // Copied row by row, since the pitch may be larger than the 4 bytes of a row.
  for (u32 y = 0; y < 2; ++y)
    std::memcpy(static_cast<u8*>(locked.surface) + y * static_cast<u32>(locked.pitch), texels[y], 4);
  ASSERT_EQ(PlatD3DUnlock(texture), D3D_OK);
  ASSERT_EQ(PlatD3DClearViewport(m_viewport, 0xFF808080u), D3D_OK);
  ASSERT_EQ(PlatD3DSetTexture(m_device, 0, texture), D3D_OK);
  // The square is drawn in white, so multiplying leaves the texel colours unchanged.
  PlatD3DSetTextureStageState(m_device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_ALPHATESTENABLE, 1);
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_ALPHAFUNC, 6);  // not equal
  // With this reference a texel of alpha 0 fails the test and leaves the grey of the clear.
  PlatD3DSetRenderState(m_device, D3DRENDERSTATE_ALPHAREF, 0);
  // Two texels across 64 pixels make each one 32 wide, so x or y of 5 falls in the first and 40 in
  // the second.
  Fan(0, 0, 64, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(m_back, 5, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(m_back, 40, 5), 0x808080u) << "a clear texel is not drawn";
  EXPECT_EQ(Pixel(m_back, 5, 40), 0x00FF00u);
  EXPECT_EQ(Pixel(m_back, 40, 40), 0x0000FFu);
  // A write through a lock of the render target is kept.
  PlatD3DSurfaceDesc back;
  // Locked without the read-only flag, so the unlock has to bring the change back while keeping
  // what was drawn before.
  ASSERT_EQ(PlatD3DLock(m_back, &back, DDLOCK_WAIT), D3D_OK);
  const u32 white = 0xFFFFFF;
  std::memcpy(static_cast<u8*>(back.surface) + 100 * static_cast<u32>(back.pitch) + 200 * 4, &white, 4);
  ASSERT_EQ(PlatD3DUnlock(m_back), D3D_OK);
  EXPECT_EQ(Pixel(m_back, 200, 100), 0xFFFFFFu);
  EXPECT_EQ(Pixel(m_back, 5, 5), 0xFF0000u);
  // Taken off the device first, so that the release below drops the last reference and returns 0.
  PlatD3DSetTexture(m_device, 0, nullptr);
  EXPECT_EQ(PlatD3DReleaseSurface(texture), 0u);
}

}  // namespace
