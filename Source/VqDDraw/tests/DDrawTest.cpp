// The full-screen renderer over the display layer, with its fault plan: the
// device choice, the modes, the flip chain and its fallbacks, failed opens
// that leave nothing behind, frames and clears, the palette with its gamma
// ramp, the lag of the back buffer, the frame section, minimising, the
// cutscene display, shut-down and the names of the results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatDDraw.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatWindow.h"
#include "RasterSupport.h"
#include "Tessel/KReg.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDDraw/Src/Raster.h"
#include "VqTest.h"
#include "media/VqGfxBlit.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The log goes to standard error as well, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
// Registry key that the device-choice and cutscene tests write DeviceName, dwFlags and GUID under;
// the escaped backslash is a single separator.
constexpr const char* kConfig = "Vharune II\\VideoConfig";

// Every test drives the one global renderer through its function table, so state would carry over
// between tests: SetUp resets the display layer and its fault plan, TearDown shuts the renderer
// down and checks that no object is left. The registry root is a member, so it exists before SetUp
// and outlasts TearDown.
class DDraw : public testing::Test {
 protected:
  void SetUp() override {
    // Cannot fail: the constant's initialiser sets the environment variable before the tests run
    // and then yields true.
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatDisplayReset();
    SysFillSystemInfo();
    PlatDDClearFaults();
    VqGfxBlitInit(&m_callbacks);
    // A window of a class: the scan-out shows in it.
    m_window = PlatWindowCreateEx("DDrawTest", "DDrawTest", 0, 0, 0, 0, 800, 600, PlatDefWindowProc);
    m_settings.blendedShadows = 1;
  }
  void TearDown() override {
    // Shut down while the window still exists, and before the objects are counted. A test that has
    // already shut the renderer down may still end here, because a repeated Shutdown succeeds.
    r->Shutdown();
    PlatDDClearFaults();
    PlatWindowDestroy(m_window);
    EXPECT_EQ(PlatDDLiveObjects(), 0u) << "everything the renderer made is released";
  }
  // Returns the result of OpenDisplay instead of asserting it, since one device-choice case
  // expects the driver to be refused.
  u32 Start() {
    EXPECT_EQ(r->Initialize(nullptr), 1u);
    return r->OpenDisplay(&m_settings, &m_callbacks);
  }
  // Started and the display made at the id.
  u32 Open(u32 id) {
    if (!Start()) return 0;
    return r->CreateDisplay(m_window, id);
  }
  // The log of a call.
  std::string Logged(const std::function<void()>& call) {
    // Calls must not be nested: Google Test allows one capture of standard error at a time.
    // Assertions inside the call still count for the test.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  // One frame of one colour all over, presented.
  void Frame(u8 color) {
    // BeginScene fills in gpFrameBuffer and EndScene sets it to null, so pixels can be written
    // only between the two. A failed ASSERT here leaves this helper but not the test that called
    // it.
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    std::memset(gpFrameBuffer, color, static_cast<size_t>(gnBufferWidth) * gnBufferHeight);
    ASSERT_EQ(r->EndScene(), 1u);
    ASSERT_EQ(r->PresentFrame(), 1u);
  }
  std::vector<u8> Read() {
    i32 w = 0, h = 0;
    r->GetScreenSize(&w, &h);
    // Three bytes per pixel, so 640 x 480 needs 921600. An empty result tells the caller that the
    // read was refused.
    std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
    if (!r->ReadFrameBuffer(rgb.data())) rgb.clear();
    return rgb;
  }
  static PaletteEntry* Grey() {
    // Static, so the returned pointer stays valid after the call; callers share the one array.
    static PaletteEntry p[256];
    for (u32 i = 0; i < 256; ++i) p[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    return p;
  }

  RendererInterface* r = &gtDDrawRenderer;
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  PlatHwnd m_window = 0;
  vqtest::TempRoot m_root;  // the registry the device choice is read from
};

// Flag bit 1 selects the primary driver without a GUID. Without that bit the stored choice counts
// only if dwFlags exists and the GUID has its full 16 bytes; otherwise flags and name are both
// replaced by the fallback, even though "Card" is stored.
TEST_F(DDraw, TheDeviceChoiceOfTheVideoConfig) {
  const u8 guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* what;
    bool name;
    int flags;  // -1: none stored
    u32 guidBytes;
    u32 expectedFlags;
    const char* expectedName;
    u32 opens;
  } cases[] = {
      {"nothing stored: the primary driver", false, -1, 0, 1, "Fallback DirectDraw Device", 1},
      {"flags 1: the stored GUID is not used", true, 1, 16, 1, "Card", 1},
      {"a GUID of 12 bytes: the fallback", true, 0, 12, 1, "Fallback DirectDraw Device", 1},
      {"no flags: the fallback", true, -1, 16, 1, "Fallback DirectDraw Device", 1},
      {"a GUID of 16 bytes names a driver there is not", true, 0, 16, 0, "Card", 0},
  };
  for (const Case& c : cases) {
    // The registry outlives a pass of the loop, so values of the previous case have to go first.
    KRegDeleteValue(kConfig, "DeviceName", 0);
    KRegDeleteValue(kConfig, "dwFlags", 0);
    KRegDeleteValue(kConfig, "GUID", 0);
    if (c.name) KRegSaveString(kConfig, "DeviceName", 0, "Card");
    // A missing dwFlags is not the same as a stored 0: with the same 16-byte GUID, the first falls
    // back and opens while the second tries the GUID and fails.
    if (c.flags >= 0) KRegSaveValue(kConfig, "dwFlags", 0, static_cast<u32>(c.flags));
    if (c.guidBytes) KRegSaveData(kConfig, "GUID", 0, guid, c.guidBytes);
    std::string log = Logged([&] { EXPECT_EQ(Start(), c.opens) << c.what; });
    EXPECT_EQ(DDrawDeviceFlags(), c.expectedFlags) << c.what;
    EXPECT_STREQ(DDrawDeviceName(), c.expectedName) << c.what;
    if (!c.opens) {
      EXPECT_THAT(log, HasSubstr("***** DirectDraw error: DirectDrawCreate failed! - DDERR_INVALIDDIRECTDRAWGUID "
                                 "(0x88760231)"));
    }
    r->Shutdown();
  }
}

// Ids 1 and 2 give the same 800 x 600 mode. Id 3 has no valid mode, so the open fails at
// SetDisplayMode, yet the screen size is already set by then.
TEST_F(DDraw, ModesOfTheResolutionIds) {
  struct Case {
    u32 id;
    u32 opens;
    i32 width, height;
    u32 modeWidth, modeHeight;
  } cases[] = {{0, 1, 640, 480, 640, 480}, {1, 1, 800, 600, 800, 600}, {2, 1, 800, 600, 800, 600}};
  for (const Case& c : cases) {
    ASSERT_EQ(Open(c.id), c.opens) << c.id;
    i32 w = 0, h = 0;
    r->GetScreenSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.id;
    EXPECT_EQ(h, c.height) << c.id;
    u32 mw = 0, mh = 0, bits = 0;
    PlatDDGetDisplayMode(&mw, &mh, &bits);
    EXPECT_EQ(mw, c.modeWidth) << c.id;
    EXPECT_EQ(mh, c.modeHeight) << c.id;
    EXPECT_EQ(bits, 8u) << c.id;
    r->Shutdown();
  }
  ASSERT_EQ(Start(), 1u);
  std::string log = Logged([&] { EXPECT_EQ(r->CreateDisplay(m_window, 3), 0u); });
  EXPECT_THAT(log, HasSubstr("***** DirectDraw error: SetDisplayMode failed! - DDERR_INVALIDMODE (0x88760078)\n"));
  // The failing step is logged first, then the general message of the open that gave up.
  EXPECT_LT(log.find("SetDisplayMode failed!"), log.find("Opening DirectDraw window failed!"));
  i32 w = 0, h = 0;
  r->GetScreenSize(&w, &h);
  EXPECT_EQ(w * h, 800 * 600) << "id 3 keeps the buffer of the others";
}

// The primary surface is tried with two back buffers, then one, then none. Each refusal moves one
// step down and is not logged; only the refusal of the last attempt is an error.
TEST_F(DDraw, TheFlipChainFallsBackWithoutAWord) {
  struct Case {
    u32 refused;  // primary surfaces refused before one is made
    u32 opens;
    u32 backBuffers;
    bool readable;
  } cases[] = {{0, 1, 2, true}, {1, 1, 1, true}, {2, 1, 0, false}, {3, 0, 0, false}};
  for (const Case& c : cases) {
    // With 2 refused, calls 1 and 2 fail and call 3 makes a primary without a back buffer: frames
    // still present, but there is nothing to read back.
    for (u32 n = 1; n <= c.refused; ++n) PlatDDPlanFault("CreateSurface", n, DDERR_OUTOFVIDEOMEMORY);
    std::string log = Logged([&] { EXPECT_EQ(Open(0), c.opens) << c.refused; });
    EXPECT_EQ(DDrawBackBufferCount(), c.backBuffers) << c.refused;
    if (c.opens) {
      EXPECT_THAT(log, Not(HasSubstr("DirectDraw error"))) << c.refused;
      Frame(5);
      EXPECT_EQ(Read().empty(), !c.readable) << c.refused;
    } else {
      EXPECT_THAT(log, HasSubstr("CreateSurface (primary single buffered) failed! - DDERR_OUTOFVIDEOMEMORY"));
    }
    r->Shutdown();
    PlatDDClearFaults();
  }
}

// Whichever step fails, the surfaces made before it are released and the palette is kept for the
// next attempt.
TEST_F(DDraw, AFailedOpenLeavesNoSurfaceBehind) {
  struct Case {
    const char* operation;
    u32 nth;
    const char* message;
  } cases[] = {
      {"SetDisplayMode", 1, "SetDisplayMode failed!"},
      {"GetAttachedSurface", 1, "GetAttachedSurface (backbuffer) failed!"},
      {"GetSurfaceDesc", 1, "GetSurfaceDesc (primary) failed!"},
      {"CreateSurface", 2, "CreateSurface (render) failed!"},
      {"SetPalette", 1, "SetPalette failed!"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Start(), 1u);
    // Taken after Start, so the objects of the opened driver are part of the base and only those
    // of CreateDisplay show up as a difference.
    const u32 before = PlatDDLiveObjects();
    PlatDDPlanFault(c.operation, c.nth, DDERR_GENERIC);
    std::string log = Logged([&] { EXPECT_EQ(r->CreateDisplay(m_window, 1), 0u) << c.operation; });
    EXPECT_THAT(log, HasSubstr(std::string(c.message) + " - DDERR_GENERIC (0x80004005)\n")) << c.operation;
    EXPECT_THAT(log, HasSubstr("Opening DirectDraw window failed!")) << c.operation;
    EXPECT_EQ(PlatDDLiveObjects(), before + 1) << c.operation << ": only the palette is left";
    PlatDDClearFaults();
    // The kept palette is used again: the count rises by the three surfaces alone, not by four.
    EXPECT_EQ(r->SetResolution(m_window, 1), 1u) << c.operation << ": the next open succeeds";
    EXPECT_EQ(PlatDDLiveObjects(), before + 1 + 3) << c.operation << ": primary, back buffer and render surface";
    r->Shutdown();
  }
  // The cutscene display the same.
  ASSERT_EQ(Open(0), 1u);
  const u32 open = PlatDDLiveObjects();
  // Calls are counted from the plan on: Open has already created surfaces, and this fault still
  // hits the next CreateSurface.
  PlatDDPlanFault("CreateSurface", 1, DDERR_OUTOFMEMORY);
  std::string log = Logged([&] { EXPECT_EQ(r->SetCutsceneMode(), 0u); });
  EXPECT_THAT(log, HasSubstr("Failed to create primary surface for cutscenes - DDERR_OUTOFMEMORY"));
  EXPECT_THAT(log, HasSubstr("Opening DirectDraw window for cutscenes failed!"));
  // The game's three surfaces are released before the cutscene primary is tried, so its failure
  // leaves neither display open.
  EXPECT_EQ(PlatDDLiveObjects(), open - 3);
}

TEST_F(DDraw, FramesClearAndClearScreenKeepsThePanel) {
  ASSERT_EQ(Open(0), 1u);
  // Leaves a non-zero frame behind, so that the zeros found in the next one must come from
  // clearing.
  Frame(7);
  ASSERT_EQ(r->BeginScene(1, 2, 3, 4), 1u);
  ASSERT_NE(gpFrameBuffer, nullptr);
  EXPECT_EQ(gnBufferWidth, 640) << "the pitch";
  size_t nonzero = 0;
  for (i32 i = 0; i < 640 * 480; ++i) nonzero += gpFrameBuffer[i] != 0;
  EXPECT_EQ(nonzero, 0u) << "the whole surface is cleared before it is locked";
  std::memset(gpFrameBuffer, 7, 640 * 480);
  r->ClearScreen(1);
  // 480 - 47 = 433 rows are cleared, 0 to 432: the last pixel of row 432 is zero and the first of
  // row 433 is untouched.
  EXPECT_EQ(gpFrameBuffer[640 * 432 + 639], 0);
  EXPECT_EQ(gpFrameBuffer[640 * 433], 7) << "the bottom 47 rows stay";
  EXPECT_EQ(gpFrameBuffer[640 * 480 - 1], 7);
  r->ClearScreen(0);
  EXPECT_EQ(gpFrameBuffer[640 * 480 - 1], 0);
  EXPECT_EQ(r->EndScene(), 1u);
  EXPECT_EQ(gpFrameBuffer, nullptr);
}

// Contrast 100 scales linearly and clamps: 164 x 1.55 = 254.2 gives 254, 165 x 1.55 = 255.75 gives
// 255. Contrast 0 follows a power curve with exponent 100 / gamma: at gamma 200, 255 x sqrt(64 /
// 255) = 127.7 gives 127. Fractions are cut off.
TEST_F(DDraw, GammaAndContrastRampThePalette) {
  ASSERT_EQ(Open(0), 1u);
  for (u32 i = 0; i < 256; ++i) EXPECT_EQ(DDrawDisplayEntries()[i].red, 0) << "black when made";
  EXPECT_EQ(r->SetOption(8, 1), 0u);
  EXPECT_EQ(r->IsGammaSupported(), 1u);
  struct Case {
    const char* what;
    u32 contrast, gamma;
    std::vector<std::pair<u8, u8>> map;  // entry -> shown
  } cases[] = {
      {"contrast 100, gamma 100: identity", 100, 100, {{0, 0}, {1, 1}, {100, 100}, {255, 255}}},
      {"gamma 155: 100 -> 155, 165 and up -> 255", 100, 155, {{100, 155}, {164, 254}, {165, 255}, {255, 255}}},
      {"contrast 0, gamma 100: identity", 0, 100, {{0, 0}, {128, 128}, {255, 255}}},
      {"contrast 0, gamma 200: the square root curve", 0, 200, {{64, 127}, {255, 255}}},
      {"a contrast past 100 counts as 100", 250, 155, {{100, 155}, {200, 255}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r->SetOption(11, c.contrast), 1u);
    r->SetPalette(Grey());
    // Set after the palette: a change of gamma alone must ramp the stored entries again, without
    // another SetPalette.
    r->SetGamma(c.gamma);
    for (auto [entry, shown] : c.map) {
      EXPECT_EQ(DDrawDisplayEntries()[entry].red, shown) << c.what << ": " << int(entry);
      EXPECT_EQ(DDrawDisplayEntries()[entry].blue, shown) << c.what << ": " << int(entry);
    }
  }
}

// Setting palette or gamma only marks the palette for sending; PresentFrame sends it once and then
// not again until it changes.
TEST_F(DDraw, ThePaletteGoesOutOncePerPresentWithoutEntryZero) {
  ASSERT_EQ(Open(0), 1u);
  r->SetOption(11, 100);
  // The second SetEntries fails: presents that send nothing never reach it.
  PlatDDPlanFault("SetEntries", 2, DDERR_GENERIC);
  PaletteEntry first[256], second[256];
  for (u32 i = 0; i < 256; ++i) {
    first[i] = {static_cast<u8>(i), 0, 0, 0};
    second[i] = {0, static_cast<u8>(i), 0, 0};
  }
  // White in both palettes, so a black pixel of index 0 proves that this entry was held back.
  first[0] = second[0] = {255, 255, 255, 0};
  r->SetGamma(100);
  r->SetPalette(first);
  // Replaces the first palette before any present, so both calls together cost one send, made by
  // the next Frame.
  r->SetPalette(second);
  Frame(0);
  std::vector<u8> shown;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatDisplayLastPresented(&shown, &w, &h));
  EXPECT_EQ(shown[0] + shown[1] + shown[2], 0) << "entry 0 is never sent";
  // Nothing has changed since the last present, so no send happens. Index 200 shows green 200 and
  // red 0, which only the second palette gives.
  Frame(200);
  ASSERT_TRUE(PlatDisplayLastPresented(&shown, &w, &h));
  EXPECT_EQ(shown[1], 200) << "the second palette is shown";
  EXPECT_EQ(shown[0], 0);
  Frame(3);
  r->SetPalette(first);
  // The frame is spelled out because Frame asserts that presenting succeeds, and here the planned
  // fault makes it fail.
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  ASSERT_EQ(r->EndScene(), 1u);
  std::string log = Logged([&] { EXPECT_EQ(r->PresentFrame(), 0u) << "the second send"; });
  EXPECT_THAT(log, HasSubstr("SetEntries failed!"));
}

// Flipping rotates the surfaces, so the back buffer holds an old frame. With two back buffers,
// three surfaces take turns and after frames 1, 2, 3 the next to be written still holds 1; with
// one back buffer, two take turns and it holds 2.
TEST_F(DDraw, TheBackBufferLagsBehindTheScreen) {
  struct Case {
    u32 refused;
    u8 read;  // after frames 1, 2, 3
  } cases[] = {{0, 1}, {1, 2}};
  for (const Case& c : cases) {
    if (c.refused) PlatDDPlanFault("CreateSurface", 1, DDERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(Open(0), 1u);
    r->SetOption(11, 100);
    r->SetGamma(100);
    r->SetPalette(Grey());
    for (u8 f : {1, 2, 3}) Frame(f);
    std::vector<u8> rgb = Read();
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], c.read) << c.refused;
    EXPECT_EQ(rgb[rgb.size() - 1], c.read) << c.refused;
    std::vector<u8> shown;
    u32 w = 0, h = 0;
    ASSERT_TRUE(PlatDisplayLastPresented(&shown, &w, &h));
    EXPECT_EQ(shown[0], 3) << "the screen shows the last frame";
    r->Shutdown();
    PlatDDClearFaults();
  }
}

TEST_F(DDraw, TheFrameSectionIsFreeAfterAFailedLockOrUnlock) {
  ASSERT_EQ(Open(0), 1u);
  // Has to ask from another thread: the section is recursive, so the thread that holds it would
  // get in again and see it as free. The get() waits for the answer.
  auto freeElsewhere = [] {
    return std::async(std::launch::async, [] {
             PlatCritSect* s = DDrawPauseSection();
             if (!s->TryEnter()) return false;
             s->Leave();
             return true;
           })
        .get();
  };
  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  EXPECT_FALSE(freeElsewhere()) << "a frame holds the section";
  ASSERT_TRUE(DDrawPauseSection()->TryEnter()) << "the section is recursive";
  // Balances the extra entry; otherwise EndScene would leave the section still held once.
  DDrawPauseSection()->Leave();
  ASSERT_EQ(r->EndScene(), 1u);
  EXPECT_TRUE(freeElsewhere());

  PlatDDPlanFault("Lock", 1, DDERR_GENERIC);
  std::string log = Logged([&] { EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 0u); });
  EXPECT_THAT(log, HasSubstr("Lock failed! - DDERR_GENERIC"));
  // A caller whose BeginScene failed does not call EndScene, so BeginScene itself has to leave the
  // section or other threads would stay shut out.
  EXPECT_TRUE(freeElsewhere()) << "a failed lock leaves the section";
  PlatDDClearFaults();

  ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  // Planned once the frame is open. EndScene reports the failure but leaves the section all the
  // same.
  PlatDDPlanFault("Unlock", 1, DDERR_GENERIC);
  log = Logged([&] { EXPECT_EQ(r->EndScene(), 0u); });
  EXPECT_THAT(log, HasSubstr("Unlock failed!"));
  EXPECT_TRUE(freeElsewhere());
}

// While minimised, BeginScene and SetCutsceneMode return 0 and SetResolution returns 1, but none
// of them creates an object. Restoring makes the three surfaces and the palette again; the
// palette's colours are lost, so the caller must set them anew.
TEST_F(DDraw, MinimisedNothingHappensUntilRestored) {
  ASSERT_EQ(Open(1), 1u);
  const u32 open = PlatDDLiveObjects();
  r->SetPalette(Grey());
  r->SetMinimized(m_window, 1, 1);
  EXPECT_EQ(PlatDDLiveObjects(), open - 4) << "surfaces and palette released";
  EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 0u);
  EXPECT_EQ(r->SetResolution(m_window, 0), 1u);
  EXPECT_EQ(r->SetCutsceneMode(), 0u);
  EXPECT_EQ(PlatDDLiveObjects(), open - 4);
  r->SetMinimized(m_window, 1, 0);
  EXPECT_EQ(PlatDDLiveObjects(), open);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(DDrawDisplayEntries()[i].green, 0) << "black until set again";
  EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  EXPECT_EQ(r->EndScene(), 1u);
}

// Flag 2 asks for 32 bits and wins over flag 4, which asks for 24; with neither, the depth is 16.
// Bit 1 is set in each case so that the primary driver opens without a stored GUID.
TEST_F(DDraw, TheCutsceneDisplayByTheDeviceFlags) {
  struct Case {
    u32 flags;
    u32 bits;
  } cases[] = {{1, 16}, {1 | 2, 32}, {1 | 4, 24}, {1 | 2 | 4, 32}};
  for (const Case& c : cases) {
    KRegSaveString(kConfig, "DeviceName", 0, "Card");
    KRegSaveValue(kConfig, "dwFlags", 0, c.flags);
    ASSERT_EQ(Open(1), 1u);
    EXPECT_EQ(r->SetCutsceneMode(), 1u) << c.flags;
    u32 w = 0, h = 0, bits = 0;
    PlatDDGetDisplayMode(&w, &h, &bits);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(bits, c.bits) << c.flags;
    EXPECT_TRUE(Read().empty()) << "no back buffer on the cutscene display";
    EXPECT_EQ(r->SetResolution(m_window, 1), 1u) << "back to the game's display";
    r->Shutdown();
  }
}

TEST_F(DDraw, ShutdownTwiceAndTheResultNames) {
  ASSERT_EQ(Open(0), 1u);
  EXPECT_EQ(r->Shutdown(), 1u);
  EXPECT_EQ(PlatDDLiveObjects(), 0u);
  // The section exists only until Shutdown, so its pointer must not be kept across one.
  EXPECT_EQ(DDrawPauseSection(), nullptr);
  EXPECT_EQ(r->Shutdown(), 1u);
  struct Case {
    PlatDDResult result;
    const char* name;
  } cases[] = {
      {DD_OK, "DD_OK"},
      {DDERR_GENERIC, "DDERR_GENERIC"},
      {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
      {DDERR_NOTINITIALIZED, "DDERR_NOTINITIALIZED"},
      {DDERR_XALIGN, "DDERR_XALIGN"},
      {0x88760001u, "< unknown >"},
  };
  for (const Case& c : cases) EXPECT_STREQ(DDrawResultName(c.result), c.name);
  // A busy or a lost surface is dropped without a log line; other failures are logged, even when
  // the result has no known name.
  EXPECT_EQ(Logged([] { DDrawLogError("Busy", DDERR_SURFACEBUSY); }), "");
  EXPECT_EQ(Logged([] { DDrawLogError("Lost", DDERR_SURFACELOST); }), "");
  EXPECT_THAT(Logged([] { DDrawLogError("Lock failed!", 0x12345678u); }),
              HasSubstr("***** DirectDraw error: Lock failed! - < unknown > (0x12345678)"));
}

}  // namespace
