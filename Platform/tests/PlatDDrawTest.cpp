// The full-screen drawing layer: its one device and the modes it takes,
// surfaces in memory with their pitch, colour fills of locked surfaces, the
// flip chain's rotation, the scan-out with the palette as sent, the fault plan
// and the references.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/PlatDDraw.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatWindow.h"

namespace {

// Runs the layer without a visible screen and reads results back in two ways: by locking a surface
// for its raw bytes, and by asking the display for the last picture it presented. The fixture owns
// one device and one window, and its helpers create surfaces that the calling test must release. A
// surface description leaves out the depth, and for a primary also the size, so both follow the
// display mode in force. The final check expects no live objects at all, so an unreleased surface
// fails the test that made it.
class PlatDDraw : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatDisplayReset();
    PlatDDClearFaults();
    m_window = PlatWindowCreateEx("PlatDDrawTest", "PlatDDrawTest", 0, 0, 0, 0, 320, 240, PlatDefWindowProc);
    ASSERT_EQ(PlatDirectDrawCreate(nullptr, &m_dd), DD_OK);
    ASSERT_EQ(PlatDDSetCooperativeLevel(m_dd, m_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  }
  void TearDown() override {
    PlatDDRelease(m_dd);
    PlatDDClearFaults();
    PlatWindowDestroy(m_window);
    EXPECT_EQ(PlatDDLiveObjects(), 0u);
  }
  // With a count of 0 the back-buffer flag and the flip caps are left out as well, giving a single
  // primary that has no buffer to attach.
  PlatDDSurface* Primary(u32 backBuffers) {
    PlatDDSurfaceDesc d{};
    d.flags = DDSD_CAPS | (backBuffers ? static_cast<u32>(DDSD_BACKBUFFERCOUNT) : 0u);
    d.caps = DDSCAPS_PRIMARYSURFACE | (backBuffers ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0u);
    d.backBufferCount = backBuffers;
    PlatDDSurface* s = nullptr;
    EXPECT_EQ(PlatDDCreateSurface(m_dd, &d, &s), DD_OK);
    return s;
  }
  PlatDDSurface* Offscreen(u32 w, u32 h) {
    PlatDDSurfaceDesc d{};
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.width = w;
    d.height = h;
    PlatDDSurface* s = nullptr;
    EXPECT_EQ(PlatDDCreateSurface(m_dd, &d, &s), DD_OK);
    return s;
  }
  // The first pixel of the surface.
  static u8 First(PlatDDSurface* s) {
    PlatDDSurfaceDesc d{};
    EXPECT_EQ(PlatDDLock(s, nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY), DD_OK);
    const u8 v = static_cast<u8*>(d.surface)[0];
    PlatDDUnlock(s, nullptr);
    return v;
  }
  // The null rectangle means the whole surface. A failed check leaves this helper but not the test
  // that called it.
  static void Fill(PlatDDSurface* s, u8 color) {
    ASSERT_EQ(PlatDDBlt(s, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, color), DD_OK);
  }
  // Gives the red channel of the top left pixel. 0 also stands for nothing presented yet, so a
  // test expecting black needs further proof that a picture arrived.
  static u8 Shown() {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    return PlatDisplayLastPresented(&rgb, &w, &h) ? rgb[0] : 0;
  }
  PlatDDObject* m_dd = nullptr;
  PlatHwnd m_window = 0;
};

TEST_F(PlatDDraw, OneDeviceAndTheModesItTakes) {
  const u8 guid[16] = {9};
  // Starts as a non-null dummy that is never followed, so the null check proves that the failing
  // call wrote its output.
  PlatDDObject* other = reinterpret_cast<PlatDDObject*>(1);
  EXPECT_EQ(PlatDirectDrawCreate(guid, &other), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(other, nullptr);
  struct Case {
    u32 width, height, bits;
    PlatDDResult result;
  } cases[] = {{640, 480, 8, DD_OK},           {800, 600, 8, DD_OK},           {640, 480, 32, DD_OK},
               {0, 0, 8, DDERR_INVALIDMODE},   {640, 0, 8, DDERR_INVALIDMODE}, {640, 480, 12, DDERR_INVALIDMODE},
               {9000, 480, 8, DDERR_INVALIDMODE}};
  for (const Case& c : cases) {
    u32 w = 1, h = 1, b = 1;
    PlatDDGetDisplayMode(&w, &h, &b);
    EXPECT_EQ(PlatDDSetDisplayMode(m_dd, c.width, c.height, c.bits), c.result) << c.width << "x" << c.height;
    u32 w2 = 0, h2 = 0, b2 = 0;
    PlatDDGetDisplayMode(&w2, &h2, &b2);
    if (c.result == DD_OK) {
      // Packs the mode into one number: 640 x 480 x 8 gives 6,400,000 + 4,800 + 1 = 6,404,801. The
      // accepted heights stay below 1000 and the depth in bytes below 10, so the parts do not
      // overlap.
      EXPECT_EQ(w2 * 10000 + h2 * 10 + b2 / 8, c.width * 10000 + c.height * 10 + c.bits / 8);
    } else {
      // The refused cases follow 640 x 480 x 32, so the mode must still read 6,404,804 after them.
      EXPECT_EQ(w2 * 10000 + h2 * 10 + b2 / 8, w * 10000 + h * 10 + b / 8) << "a refused mode changes nothing";
    }
  }
}

TEST_F(PlatDDraw, SurfacesInMemoryAndFillsOfLockedOnes) {
  struct Case {
    u32 bits;
    // Width times bytes a pixel, without padding: 800 * 3 = 2400 at 24 bits.
    i32 pitch;  // of a primary 800 wide
  } cases[] = {{8, 800}, {16, 1600}, {24, 2400}, {32, 3200}};
  for (const Case& c : cases) {
    ASSERT_EQ(PlatDDSetDisplayMode(m_dd, 800, 600, c.bits), DD_OK);
    PlatDDSurface* p = Primary(0);
    PlatDDSurfaceDesc d{};
    ASSERT_EQ(PlatDDGetSurfaceDesc(p, &d), DD_OK);
    EXPECT_EQ(d.width, 800u);
    EXPECT_EQ(d.height, 600u);
    EXPECT_EQ(d.pitch, c.pitch) << c.bits;
    EXPECT_EQ(d.bitsPerPixel, c.bits);
    PlatDDReleaseSurface(p);
  }
  ASSERT_EQ(PlatDDSetDisplayMode(m_dd, 640, 480, 8), DD_OK);
  PlatDDSurface* s = Offscreen(64, 32);
  PlatDDSurfaceDesc d{};
  ASSERT_EQ(PlatDDLock(s, nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY), DD_OK);
  EXPECT_EQ(d.pitch, 64);
  u8* px = static_cast<u8*>(d.surface);
  // Index 64 * 32 - 1 = 2047 is the last pixel, so the clearing has reached the end of the
  // surface.
  EXPECT_EQ(px[64 * 32 - 1], 0) << "a new surface holds index 0";
  px[5] = 9;
  EXPECT_EQ(PlatDDBlt(s, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 3), DDERR_SURFACEBUSY);
  EXPECT_EQ(px[5], 9) << "a refused fill changes nothing";
  ASSERT_EQ(PlatDDUnlock(s, nullptr), DD_OK);
  // Reaches past the 64 x 32 surface on two sides, leaving columns 60 to 63 of rows 30 and 31. The
  // checks below take both corners of that area and the pixel in row 29 just above it.
  const PlatRect part{60, 30, 100, 100};
  ASSERT_EQ(PlatDDBlt(s, &part, nullptr, nullptr, DDBLT_COLORFILL, 3), DD_OK);
  ASSERT_EQ(PlatDDLock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
  // The pointer is taken afresh from the new lock, since the earlier one ended with its unlock.
  px = static_cast<u8*>(d.surface);
  EXPECT_EQ(px[5], 9);
  EXPECT_EQ(px[30 * 64 + 60], 3) << "the rectangle, clipped to the surface";
  EXPECT_EQ(px[31 * 64 + 63], 3);
  EXPECT_EQ(px[29 * 64 + 63], 0);
  PlatDDUnlock(s, nullptr);
  PlatDDReleaseSurface(s);
}

TEST_F(PlatDDraw, AFlipBringsTheBackBufferForward) {
  ASSERT_EQ(PlatDDSetDisplayMode(m_dd, 320, 240, 8), DD_OK);
  PlatDDPalette* palette = nullptr;
  PlatPaletteEntry grey[256];
  // With this ramp index f shows as grey level f, so the presented colour names the frame
  // directly.
  for (u32 i = 0; i < 256; ++i) grey[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
  ASSERT_EQ(PlatDDCreatePalette(m_dd, DDPCAPS_8BIT, grey, &palette), DD_OK);
  for (u32 chain : {1u, 2u}) {
    PlatDDSurface* p = Primary(chain);
    ASSERT_EQ(PlatDDSetPalette(p, palette), DD_OK);
    PlatDDSurface* back = nullptr;
    // Fetched once before the loop: the object keeps meaning the next back buffer while the
    // contents rotate underneath it.
    ASSERT_EQ(PlatDDGetAttachedSurface(p, DDSCAPS_BACKBUFFER, &back), DD_OK);
    PlatDDSurface* render = Offscreen(320, 240);
    // Frames 1, 2, 3 copied to the back buffer and flipped.
    for (u8 f = 1; f <= 3; ++f) {
      Fill(render, f);
      ASSERT_EQ(PlatDDBltFast(back, 0, 0, render, nullptr, DDBLTFAST_WAIT), DD_OK);
      ASSERT_EQ(PlatDDFlip(p, nullptr, DDFLIP_WAIT), DD_OK);
      EXPECT_EQ(Shown(), f) << chain << ": the flip shows the frame";
    }
    EXPECT_EQ(First(p), 3);
    // With one back buffer the contents (front, back) go 1,0 then 2,1 then 3,2, leaving 2 behind.
    // With two they go 1,0,0 then 2,0,1 then 3,1,2, so the next buffer to draw holds 1.
    EXPECT_EQ(First(back), chain == 1 ? 2 : 1) << "the buffer behind is as many frames late as the chain is long";
    PlatDDReleaseSurface(render);
    PlatDDReleaseSurface(back);
    PlatDDReleaseSurface(p);
  }
  // A result of 0 means no references remain, so the released primaries have given up their hold
  // on the palette.
  EXPECT_EQ(PlatDDReleasePalette(palette), 0u);
  PlatDDSurface* single = Primary(0);
  PlatDDSurface* none = nullptr;
  EXPECT_EQ(PlatDDGetAttachedSurface(single, DDSCAPS_BACKBUFFER, &none), DDERR_INVALIDPARAMS);
  PlatDDReleaseSurface(single);
}

TEST_F(PlatDDraw, TheScanOutShowsThePaletteAsSent) {
  ASSERT_EQ(PlatDDSetDisplayMode(m_dd, 320, 240, 8), DD_OK);
  PlatPaletteEntry black[256] = {};
  PlatDDPalette* palette = nullptr;
  ASSERT_EQ(PlatDDCreatePalette(m_dd, DDPCAPS_8BIT, black, &palette), DD_OK);
  PlatDDSurface* p = Primary(0);
  ASSERT_EQ(PlatDDSetPalette(p, palette), DD_OK);
  // The result is the number of references left. The surface's reference keeps the palette pointer
  // usable for the entry changes further down.
  EXPECT_EQ(PlatDDReleasePalette(palette), 1u) << "the surface holds it";
  PlatDDSurface* render = Offscreen(320, 240);
  Fill(render, 7);
  const u32 before = PlatDisplayFrameCount();
  ASSERT_EQ(PlatDDBltFast(p, 0, 0, render, nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(PlatDisplayFrameCount(), before + 1) << "a copy to a single primary shows";
  // Index 7 is still black in the palette. The frame count above rules out that 0 merely means
  // nothing was presented.
  EXPECT_EQ(Shown(), 0);
  const PlatPaletteEntry seven{70, 71, 72, 0};
  ASSERT_EQ(PlatDDSetEntries(palette, 0, 7, 1, &seven), DD_OK);
  EXPECT_EQ(Shown(), 70) << "new entries show at once";
  // Two entries from 255 would end at 257, beyond the 256 the palette has.
  EXPECT_EQ(PlatDDSetEntries(palette, 0, 255, 2, &seven), DDERR_INVALIDPARAMS);
  PlatDDReleaseSurface(render);
  PlatDDReleaseSurface(p);
}

TEST_F(PlatDDraw, TheFaultPlanFailsTheNthCall) {
  PlatDDSurface* s = Offscreen(8, 8);
  PlatDDPlanFault("Lock", 2, DDERR_SURFACELOST);
  PlatDDPlanFault("Blt", 1, DDERR_GENERIC);
  PlatDDSurfaceDesc d{};
  EXPECT_EQ(PlatDDLock(s, nullptr, &d, 0), DD_OK);
  EXPECT_EQ(PlatDDUnlock(s, nullptr), DD_OK);
  // Clears the pointer left by the first lock; otherwise the null check after the planned failure
  // would see the old address.
  d = PlatDDSurfaceDesc{};
  EXPECT_EQ(PlatDDLock(s, nullptr, &d, 0), DDERR_SURFACELOST);
  EXPECT_EQ(d.surface, nullptr) << "a planned failure does nothing";
  EXPECT_EQ(PlatDDBlt(s, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 4), DDERR_GENERIC);
  // The surface still holds its initial 0 instead of 4, so the failed fill wrote nothing. Reading
  // it is the third Lock, already past the planned second.
  EXPECT_EQ(First(s), 0);
  EXPECT_EQ(PlatDDLock(s, nullptr, &d, 0), DD_OK) << "only the nth";
  PlatDDUnlock(s, nullptr);
  PlatDDPlanFault("CreateSurface", 1, DDERR_OUTOFMEMORY);
  PlatDDSurfaceDesc desc{DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4, 0, 0, DDSCAPS_OFFSCREENPLAIN, 0, nullptr};
  PlatDDSurface* none = reinterpret_cast<PlatDDSurface*>(1);
  EXPECT_EQ(PlatDDCreateSurface(m_dd, &desc, &none), DDERR_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
  PlatDDClearFaults();
  ASSERT_EQ(PlatDDCreateSurface(m_dd, &desc, &none), DD_OK);
  PlatDDReleaseSurface(none);
  PlatDDReleaseSurface(s);
}

TEST_F(PlatDDraw, ReferencesAndWhatIsLeft) {
  const u32 start = PlatDDLiveObjects();
  PlatDDSurface* p = Primary(2);
  PlatDDSurface* back = nullptr;
  ASSERT_EQ(PlatDDGetAttachedSurface(p, DDSCAPS_BACKBUFFER, &back), DD_OK);
  // The chain has three buffers, but the count rises by two, matching the two surface objects held
  // here.
  EXPECT_EQ(PlatDDLiveObjects(), start + 2);
  EXPECT_EQ(PlatDDReleaseSurface(p), 0u);
  // Reading through back after the primary's last reference has gone shows that its memory does
  // not depend on the primary's object.
  EXPECT_EQ(First(back), 0) << "the back buffer outlives the primary's object";
  EXPECT_EQ(PlatDDReleaseSurface(back), 0u);
  EXPECT_EQ(PlatDDLiveObjects(), start);
  EXPECT_EQ(PlatDDReleaseSurface(nullptr), 0u);
  // The flags announce no width or height and the width is 0, so an offscreen surface has no size
  // to take.
  PlatDDSurfaceDesc bad{DDSD_CAPS, 0, 4, 0, 0, DDSCAPS_OFFSCREENPLAIN, 0, nullptr};
  PlatDDSurface* s = nullptr;
  EXPECT_EQ(PlatDDCreateSurface(m_dd, &bad, &s), DDERR_INVALIDPARAMS) << "no size";
  EXPECT_EQ(PlatDDLock(nullptr, nullptr, &bad, 0), DDERR_INVALIDPARAMS);
}

}  // namespace
