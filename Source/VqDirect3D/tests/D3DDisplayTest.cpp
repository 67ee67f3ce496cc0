// The display's life on the layer's recording backend: the resolutions and
// which pools each makes, the division of texture memory, minimising and the
// scene bracket, the open's failures and their lines, the pools' reuse order
// and owners, the cutscene display, gamma and the frame read-back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/D3DLocal.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The comma expression runs setenv while statics are initialised and yields true whatever setenv
// returns. SetUp asserts the value. Logged reads the renderer's lines from stderr, so it depends
// on this having run first.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
constexpr u32 kMb = 1u << 20;

// Starts from the stock OpenGL device. Both memory records get the same pair of numbers, so with
// the default the local and the total figures are each 32 MB. The added 24-bit 640 x 480 mode is
// the one the D3D_FLAG_CUTSCENE24 case switches to.
PlatD3DDeviceInfo Device(u32 localMb = 32) {
  PlatD3DDeviceInfo d = PlatD3DOpenGlDevice("test");
  d.localTextureMemory = d.textureMemory = {localMb * kMb, localMb * kMb};
  d.modes.push_back({24, 640, 480, 60});
  return d;
}

class D3DDisplay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_GAMMA | D3D_FLAG_CUTSCENE32 | D3D_FLAG_1555);
  }
  // Shutdown must come before the object count, because a display that a test left open still
  // holds its objects. A test that takes an object from the layer itself, as the gamma test does,
  // has to release it before getting here.
  void TearDown() override {
    gtDirect3DRenderer.Shutdown();
    PlatD3DClearFaults();
    PlatD3DUseDefault();
    EXPECT_EQ(PlatD3DLiveObjects(), 0u) << "every object the renderer made is released";
  }
  // Tests call this again in mid-course to change the device or its flags, so it first shuts down
  // whatever is open. The flags go into a zeroed gD3DDevice before OpenDisplay runs. Clearing the
  // log last means a test sees only the calls made after the open. A failed ASSERT leaves only
  // this function, and the calling test goes on.
  void Start(const std::vector<PlatD3DDeviceInfo>& devices, u32 flags) {
    gtDirect3DRenderer.Shutdown();
    PlatD3DClearFaults();
    PlatD3DUseTestDevices(devices);
    gD3DDevice = {};
    gD3DDevice.flags = flags;
    ASSERT_EQ(gtDirect3DRenderer.OpenDisplay(&m_settings, &m_callbacks), 1u);
    PlatD3DClearLog();
  }
  // Runs the call with stderr captured and returns what was written. Google Test allows one stderr
  // capture at a time, so these calls must not be nested.
  std::string Logged(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  // Matches the beginning of a log entry, so the length of the argument decides how strict the
  // check is. "Clear" matches an entry with any arguments, while "Flip 0x1 = 0x0" also fixes the
  // flags and the result and so cannot match "Flip 0x9".
  bool Called(const std::string& start) {
    const auto& log = PlatD3DLog();
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  // OpenDisplay gets the address of this member. The vsync test changes it after Start and expects
  // CreateDisplay to see the new value, so the settings must live as long as the renderer is open.
  FrontDisplaySettings m_settings = {0, 1, 0, 155, 1, 1};
  SoftwareBlitCallbacks m_callbacks = {};
};

TEST_F(D3DDisplay, EachResolutionOpensItsSizeAndItsPools) {
  struct C {
    u32 id;
    i32 width, height;
    bool game;
  };
  // The ids follow one another without a shutdown, so each step also checks the change from the
  // one before. After id 0 filled the floor and subtile pools, id 1 has to bring both back to
  // zero. Ids 1 and 2 have the same size and differ only in being a game screen.
  for (const C& c : {C{0, 640, 480, true}, C{1, 800, 600, false}, C{2, 800, 600, true}, C{7, 800, 600, false}}) {
    ASSERT_EQ(gtDirect3DRenderer.SetResolution(0, c.id), 1u) << c.id;
    i32 w = 0, h = 0;
    gtDirect3DRenderer.GetScreenSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.id;
    EXPECT_EQ(h, c.height) << c.id;
    EXPECT_EQ(Direct3DIsGameScreen(), c.game ? 1u : 0u) << c.id;
    EXPECT_EQ(gtD3DFloorCache.nMaxNumItems > 0, c.game) << c.id;
    EXPECT_EQ(gtD3DSubtileCache.nMaxNumItems > 0, c.game) << c.id;
    EXPECT_EQ(gtD3DCacheStats.floorBytes, c.game ? 6 * kMb : 0u) << "a 32 MB budget gives the floors 6 MB";
    EXPECT_EQ(gtD3DCacheStats.subtileBytes, c.game ? 3 * kMb : 0u) << "and the subtiles 3 MB";
    for (const D3DTextureCache& pool : gtD3DSpriteCaches) EXPECT_GT(pool.nMaxNumItems, 0) << c.id;
    // An item of the third sprite pool is a 32 x 32 texture at two bytes a texel: 32 * 32 * 2 =
    // 2048.
    EXPECT_EQ(gtD3DCacheStats.spriteBytes[2], static_cast<u32>(gtD3DSpriteCaches[2].nMaxNumItems) * 2048u);
  }
  // Menus: the video panel's 64 KB first, then 70 %, 10 % and the rest.
  ASSERT_EQ(gtDirect3DRenderer.SetResolution(0, 1), 1u);
  // R is 33554432 - 65536 = 33488896 bytes. Seventy percent of that is 23442227, and dividing by
  // 131072, the size of a 256 x 256 texture at two bytes a texel, gives 178 whole items.
  const u32 R = 32 * kMb - 65536;
  EXPECT_EQ(gtD3DSpriteCaches[0].start, 65536u);
  EXPECT_EQ(gtD3DSpriteCaches[0].nMaxNumItems, static_cast<i32>(R * 70ull / 100 / 131072));
  EXPECT_EQ(gtD3DSpriteCaches[2].end, 32 * kMb);
}

TEST_F(D3DDisplay, TheBudgetTakesAgpOnlyBelowThirteenMegabytesLocal) {
  struct C {
    u32 localMb, agpMb;
    bool agp;
    u32 floorBytes, subtileBytes;
  };
  // The two cases lie on either side of the limit. With 10 MB local the AGP memory is used and the
  // subtiles get their full 3 MB. With 14 MB it is left alone and the subtiles get an eighth of
  // the local memory, 14680064 / 8 = 1835008 bytes, while the floors keep 6 MB.
  for (const C& c : {C{10, 64, true, 6 * kMb, 3 * kMb}, C{14, 64, false, 6 * kMb, 14 * kMb / 8}}) {
    PlatD3DDeviceInfo d = Device(c.localMb);
    // The device has to offer AGP in its caps as well as in its memory figures, and Start has to
    // pass D3D_FLAG_AGP.
    d.ddCaps.caps2 |= DDCAPS2_NONLOCALVIDMEM;
    d.agpTextureMemory = {c.agpMb * kMb, c.agpMb * kMb};
    Start({d}, D3D_FLAG_PRIMARY | D3D_FLAG_AGP | D3D_FLAG_1555);
    ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
    EXPECT_EQ(Direct3DAgpInUse(), c.agp) << c.localMb;
    EXPECT_EQ(gtD3DCacheStats.floorBytes, c.floorBytes) << c.localMb;
    EXPECT_EQ(gtD3DCacheStats.subtileBytes, c.subtileBytes) << c.localMb;
    // This holds for both cases: the query is made even where the answer is then not used.
    EXPECT_TRUE(Called("GetAvailableVidMem 0x20001000")) << "the AGP query with device bit 1";
  }
}

TEST_F(D3DDisplay, CreateWhileOpenChangesNothingAndMinimiseWaitsForRestore) {
  m_settings.vsync = 0;
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  EXPECT_TRUE(Called("Flip 0x9")) << "the first frame is shown at once, without the retrace wait at vsync 0";
  PlatD3DClearLog();
  // The second call asks for another id yet still answers 1, so a result of 1 does not prove that
  // the requested size is open. The empty log and the width of 640 show that the first display
  // stayed.
  EXPECT_EQ(gtDirect3DRenderer.CreateDisplay(0, 1), 1u);
  EXPECT_TRUE(PlatD3DLog().empty());
  i32 w = 0, h = 0;
  gtDirect3DRenderer.GetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);

  gtDirect3DRenderer.SetMinimized(0, 2, 1);
  EXPECT_EQ(Direct3DIsDisplayOpen(), 0u);
  // The answer is 1 although nothing opens, so callers cannot tell from it that the change was
  // ignored.
  EXPECT_EQ(gtDirect3DRenderer.SetResolution(0, 1), 1u);
  EXPECT_EQ(Direct3DIsDisplayOpen(), 0u) << "a resolution change while minimised does nothing";
  // BeginScene while minimised answers 0 without taking the section.
  EXPECT_EQ(gtDirect3DRenderer.BeginScene(1, 0, 0, 0), 0u);
  // The probe runs on a second thread because a section may let its own holder in again, which
  // would hide that it is held. The join makes it certain that the result is written before it is
  // read.
  bool free = false;
  std::thread([&] {
    free = Direct3DPauseSection()->TryEnter();
    if (free) Direct3DPauseSection()->Leave();
  }).join();
  EXPECT_TRUE(free);
  gtDirect3DRenderer.SetMinimized(0, 2, 0);
  gtDirect3DRenderer.GetScreenSize(&w, &h);
  EXPECT_EQ(w, 800) << "the restore opens the id SetMinimized was given";
  // Ids 1 and 2 are both 800 wide, so the width alone would not show which one was opened. The
  // game screen flag does: it rules out id 1, which was asked for while minimised.
  EXPECT_EQ(Direct3DIsGameScreen(), 1u);
}

TEST_F(D3DDisplay, TheSceneHoldsTheSectionClearsAndStartsEachFrameUnset) {
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  // The blend mode and the ambient colour are set before the scene so that the checks below can
  // tell a reset from a value that was never changed.
  Direct3DSetBlendMode(2);
  gtDirect3DRenderer.SetAmbientColor(10, 20, 30);
  PlatD3DClearLog();
  ASSERT_EQ(gtDirect3DRenderer.BeginScene(1, 9, 9, 9), 1u);
  EXPECT_TRUE(Called("Clear 0xff000000")) << "the viewport clears to black whatever the colour";
  EXPECT_TRUE(Called("BeginScene = 0x0"));
  // Starts as true and is set to false only if the second thread gets in. That thread leaves the
  // section again at once, so a failure here does not block the EndScene below.
  bool taken = true;
  std::thread([&] {
    taken = !Direct3DPauseSection()->TryEnter();
    if (!taken) Direct3DPauseSection()->Leave();
  }).join();
  EXPECT_TRUE(taken);
  PlatD3DClearLog();
  // This is the mode set before BeginScene. If the cache had survived, the call would be left out
  // and the log would stay empty.
  Direct3DSetBlendMode(2);
  EXPECT_TRUE(Called("SetRenderState 27 1")) << "the remembered blend was forgotten";
  D3DScreenVertex v{};
  // With the ambient colour of 10, 20, 30 still in force, full light would not come out as white.
  Direct3DLightColor(&v, 255, 255);
  EXPECT_EQ(v.diffuse, 0xFFFFFFFFu) << "the ambient colour is white again";
  std::string log = Logged([&] { PlatD3DPlanFault("EndScene", 1, D3DERR_SCENE_END_FAILED); gtDirect3DRenderer.EndScene(); });
  EXPECT_THAT(log, HasSubstr("***** Direct3D error: EndScene failed! - D3DERR_SCENE_END_FAILED"));
  PlatD3DClearLog();
  // The failed EndScene before this was only logged; the frame is still presented and the call
  // answers 1.
  EXPECT_EQ(gtDirect3DRenderer.PresentFrame(), 1u);
  EXPECT_TRUE(Called("Flip 0x1 = 0x0")) << "waiting for the retrace at vsync 1";
  // With device bit 10 the clear goes through a lock of the render target.
  Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_1555 | D3D_FLAG_LOCKS);
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  PlatD3DClearLog();
  ASSERT_EQ(gtDirect3DRenderer.BeginScene(1, 0, 0, 0), 1u);
  EXPECT_TRUE(Called("Lock 0x21"));
  // The prefix is just the word, so no clear call with any arguments may appear in the log.
  EXPECT_FALSE(Called("Clear"));
  gtDirect3DRenderer.EndScene();
}

TEST_F(D3DDisplay, EachFailedOpenStepLogsItsLineAndLeavesNoDisplay) {
  struct C {
    const char* operation;
    u32 nth;
    const char* line;
    bool closes;
  };
  // Each row fails the first call of one operation while the display opens and names the line it
  // must log. All rows except SetDisplayMode and the primary surface steps concern later stages,
  // so the release check covers displays built to different depths.
  const C cases[] = {
      {"SetCooperativeLevel", 1, "***** DirectDraw error: SetCooperativeLevel failed!", true},
      {"SetDisplayMode", 1, "***** DirectDraw error: SetDisplayMode failed!", false},
      {"CreateSurface", 1, "***** DirectDraw error: CreateSurface failed!", true},
      {"GetAttachedSurface", 1, "***** DirectDraw error: GetAttachedSurface failed!", true},
      {"QueryGammaControl", 1, "***** DirectDraw error: Failed to get gamma control interface!", true},
      {"GetGammaRamp", 1, "***** DirectDraw error: Failed to get original gamma ramp", true},
      {"CreateDevice", 1, "***** Direct3D error: Failed to create D3D device!", true},
      {"CreateViewport", 1, "***** Direct3D error: Failed to create viewport!", true},
      {"AddViewport", 1, "***** Direct3D error: Failed to add viewport to device!", true},
      {"SetViewport", 1, "***** Direct3D error: SetViewport failed!", true},
      {"SetCurrentViewport", 1, "***** Direct3D error: SetCurrentViewport failed!", true},
  };
  for (const C& c : cases) {
    Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_GAMMA | D3D_FLAG_1555);
    // Counted after OpenDisplay, so the objects it made are included. The failed CreateDisplay
    // must return to this number, not to zero.
    const u32 before = PlatD3DLiveObjects();
    PlatD3DPlanFault(c.operation, c.nth, D3DERR_INVALID_DEVICE);
    // Starts at 1 so that the expected 0 can only come from the call.
    u32 result = 1;
    std::string log = Logged([&] { result = gtDirect3DRenderer.CreateDisplay(0, 0); });
    EXPECT_EQ(result, 0u) << c.operation;
    EXPECT_THAT(log, HasSubstr(c.line)) << c.operation;
    EXPECT_EQ(Direct3DIsDisplayOpen(), 0u) << c.operation;
    EXPECT_EQ(PlatD3DLiveObjects(), before) << c.operation << ": what the failed open made is released";
    // With no display open BeginScene still answers 1, unlike the minimised case, which answers 0.
    // The EndScene is therefore needed here too.
    EXPECT_EQ(gtDirect3DRenderer.BeginScene(0, 0, 0, 0), 1u);
    gtDirect3DRenderer.EndScene();
  }
  // A failed memory query only logs; the division goes on with the old counts.
  Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_1555);
  PlatD3DPlanFault("GetAvailableVidMem", 2, DDERR_GENERIC);
  u32 result = 0;
  std::string log = Logged([&] { result = gtDirect3DRenderer.CreateDisplay(0, 0); });
  EXPECT_EQ(result, 1u);
  EXPECT_THAT(log, HasSubstr("Failed to get available local texture memory"));
}

TEST_F(D3DDisplay, PoolsCapTheirItemsAndShrinkWhenVideoMemoryRunsOut) {
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 1), 1u);
  gtDirect3DRenderer.FlushTextureCaches();
  D3DTextureCache pool{};
  // The range has room for 2000 items but the pool stops at 1024. The return value is the end of
  // what was really taken, 1000 + 1024 * 2048 = 2098152, not the end of the range offered.
  EXPECT_EQ(TextureCacheCreate(&pool, D3D_CACHE_SPRITE, 1000, 1000 + 2000 * 2048, 32, 32), 1000u + 1024 * 2048);
  EXPECT_EQ(pool.nMaxNumItems, 1024);
  TextureCacheDestroy(&pool, 1);
  TextureCacheDestroy(&pool, 1);  // destroyed twice: nothing
  EXPECT_EQ(pool.tItems, nullptr);
  // Past the device's texture memory the pool keeps what it could make.
  for (D3DTextureCache& c : gtD3DSpriteCaches) TextureCacheDestroy(&c, 1);
  // Asks for 128 MB on a device with 32 MB. The display's own sprite pools were destroyed just
  // before, because their textures would take part of the 256 this expects: 33554432 / 131072 =
  // 256.
  EXPECT_EQ(TextureCacheCreate(&pool, D3D_CACHE_SPRITE, 0, 1024 * 131072u, 256, 256), 256u * 131072);
  EXPECT_EQ(pool.nMaxNumItems, 256) << "32 MB holds 256 textures of 256 x 256";
  TextureCacheDestroy(&pool, 0);
}

TEST_F(D3DDisplay, PoolsReuseTheLeastRecentlyUsedItemAndTellItsOwner) {
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 1), 1u);
  D3DTextureCache pool{};
  TextureCacheCreate(&pool, D3D_CACHE_SPRITE, 0, 3 * 2048, 32, 32);
  ASSERT_EQ(pool.nMaxNumItems, 3);
  // Each row stands for one owner's record. Its second word holds the item index, counted from 1,
  // and eviction sets both words to 0.
  u32 owners[3][2] = {};
  for (u32 i = 0; i < 3; ++i) {
    const i32 index = TextureCacheAlloc(&pool);
    ASSERT_EQ(index, static_cast<i32>(i + 1));
    owners[i][0] = 3;
    owners[i][1] = static_cast<u32>(index);
    // The item stores the start of the array and, separately, the row number. The pool finds the
    // record to clear from the two together, so the array must outlive the pool's use of it.
    pool.tItems[index - 1].owner = owners;
    pool.tItems[index - 1].ownerSlot = static_cast<i32>(i);
  }
  EXPECT_EQ(TextureCacheAlloc(&pool), 0) << "all in use";
  TextureCacheTouch(&pool, 1);
  // The items were taken in the order 1, 2, 3. Touching 1 makes it the newest, so 2 is now the
  // oldest and is given out again. Only its owner is cleared; owner 1 keeps its index.
  EXPECT_EQ(TextureCacheAllocOrEvict(&pool), 2) << "item 2 was touched least recently";
  EXPECT_EQ(owners[1][0], 0u);
  EXPECT_EQ(owners[1][1], 0u);
  EXPECT_EQ(owners[0][1], 1u);
  TextureCacheDestroy(&pool, 0);
  EXPECT_EQ(owners[0][1], 1u) << "destroy without clearing leaves the owners";

  TextureCacheCreate(&pool, D3D_CACHE_SPRITE, 0, 3 * 2048, 32, 32);
  const i32 only = TextureCacheAlloc(&pool);
  D3DCacheItem* head = pool.usedHead;
  TextureCacheTouch(&pool, 3);  // one in use: any index changes nothing
  EXPECT_EQ(pool.usedHead, head);
  // Row 2 still holds index 3 from the first pool, because that one was destroyed without
  // clearing. The zero expected below must therefore come from the second destroy.
  pool.tItems[only - 1].owner = owners;
  pool.tItems[only - 1].ownerSlot = 2;
  TextureCacheDestroy(&pool, 1);
  EXPECT_EQ(owners[2][1], 0u) << "destroy with clearing tells every owner";
}

TEST_F(D3DDisplay, FlushEmptiesThePoolsAndMakesThemAgainAtOnce) {
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  const i32 capacity = gtD3DSpriteCaches[1].nMaxNumItems;
  u32 owner[2] = {2, 0};
  // The owner takes the index first and the item is then linked back to it. Items are stored from
  // 0 and indices count from 1, hence the subtraction.
  owner[1] = static_cast<u32>(TextureCacheAllocOrEvict(&gtD3DSpriteCaches[1]));
  gtD3DSpriteCaches[1].tItems[owner[1] - 1].owner = owner;
  gtDirect3DRenderer.FlushTextureCaches();
  EXPECT_EQ(owner[1], 0u) << "no owner keeps an index into an emptied pool";
  EXPECT_EQ(gtD3DSpriteCaches[1].nMaxNumItems, capacity);
  EXPECT_EQ(gtD3DSpriteCaches[1].nNumItems, 0);
  EXPECT_EQ(TextureCacheAllocOrEvict(&gtD3DSpriteCaches[1]), 1) << "the pool is usable again";
  D3DTextureCache none{};
  // 0 is the answer for no item, so a caller has to test for it before using index - 1.
  EXPECT_EQ(TextureCacheAllocOrEvict(&none), 0) << "a pool of capacity 0 gives nothing";
}

TEST_F(D3DDisplay, CutsceneDisplayTakesTheDepthTheDeviceHas) {
  struct C {
    u32 flags;
    const char* mode;  // empty: the normal display stays
  };
  // The third device flag set has neither cutscene depth. SetCutsceneMode still answers 1 there,
  // but the 800 x 600 display and its back buffer remain.
  for (const C& c : {C{D3D_FLAG_CUTSCENE32, "SetDisplayMode 640 480 32 0 = 0x0"},
                     C{D3D_FLAG_CUTSCENE24, "SetDisplayMode 640 480 24 0 = 0x0"}, C{0, ""}}) {
    Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_1555 | c.flags);
    ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 1), 1u);
    PlatD3DClearLog();
    EXPECT_EQ(gtDirect3DRenderer.SetCutsceneMode(), 1u);
    EXPECT_EQ(Direct3DIsCutsceneDisplay(), *c.mode ? 1u : 0u) << c.flags;
    if (*c.mode) EXPECT_TRUE(Called(c.mode)) << c.mode;
    EXPECT_EQ(Direct3DBackBuffer() == nullptr, *c.mode != 0);
    // Sized for the 800 x 600 display of id 1, since in the last case the read succeeds and fills
    // 1440000 bytes.
    std::vector<u8> rgb(800 * 600 * 3);
    EXPECT_EQ(gtDirect3DRenderer.ReadFrameBuffer(rgb.data()), *c.mode ? 0u : 1u) << "no back buffer to read";
    gtDirect3DRenderer.PlayCutscene("intro.bik", 0, nullptr);
    EXPECT_EQ(gtDirect3DRenderer.IsCutscenePlaying(), 0u);
    ASSERT_EQ(gtDirect3DRenderer.SetResolution(0, 0), 1u);
    EXPECT_EQ(Direct3DIsCutsceneDisplay(), 0u);
  }
  gtDirect3DRenderer.SetMinimized(0, 0, 1);
  // Unlike SetResolution, which answers 1 while minimised, this answers 0. The display stays
  // closed in both cases.
  EXPECT_EQ(gtDirect3DRenderer.SetCutsceneMode(), 0u);
  EXPECT_EQ(Direct3DIsDisplayOpen(), 0u);
}

TEST_F(D3DDisplay, GammaRampsTheDisplayAndEveryCloseRestoresIt) {
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  EXPECT_EQ(gtDirect3DRenderer.IsGammaSupported(), 1u);
  gtDirect3DRenderer.SetOption(11, 100);
  gtDirect3DRenderer.SetGamma(100);
  PlatD3DGammaControl* gamma = nullptr;
  ASSERT_EQ(PlatD3DQueryGammaControl(Direct3DPrimary(), &gamma), D3D_OK);
  u16 ramp[3][256];
  ASSERT_EQ(PlatD3DGetGammaRamp(gamma, ramp), D3D_OK);
  // With these settings the ramp is a straight line over the full 16 bits: 257 * 255 = 65535 at
  // the top and 257 * 128 = 32896 in the middle.
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(ramp[2][i], 257 * i) << i;
  gtDirect3DRenderer.SetGamma(155);
  ASSERT_EQ(PlatD3DGetGammaRamp(gamma, ramp), D3D_OK);
  EXPECT_GT(ramp[0][128], 257 * 128);
  PlatD3DReleaseGammaControl(gamma);
  gtDirect3DRenderer.ReleaseDisplay();
  PlatD3DClearLog();
  gtDirect3DRenderer.SetGamma(155);  // no display: built and dropped
  EXPECT_FALSE(Called("SetGammaRamp"));
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  ASSERT_EQ(PlatD3DQueryGammaControl(Direct3DPrimary(), &gamma), D3D_OK);
  ASSERT_EQ(PlatD3DGetGammaRamp(gamma, ramp), D3D_OK);
  // The ramp was raised above 32896 before the close, so finding that value on the new display
  // shows the restore. It also shows that opening does not apply the last gamma by itself.
  EXPECT_EQ(ramp[0][128], 257 * 128) << "the close put the saved ramp back";
  PlatD3DReleaseGammaControl(gamma);
  Start({Device()}, D3D_FLAG_PRIMARY | D3D_FLAG_1555);
  EXPECT_EQ(gtDirect3DRenderer.IsGammaSupported(), 0u);
}

TEST_F(D3DDisplay, ReadBackGivesTheBackBufferAsRgbRows) {
  // Three bytes are enough only because the call must answer 0 without copying a frame.
  u8 rgb[3] = {1, 2, 3};
  EXPECT_EQ(gtDirect3DRenderer.ReadFrameBuffer(rgb), 0u) << "no display";
  ASSERT_EQ(gtDirect3DRenderer.CreateDisplay(0, 0), 1u);
  PlatD3DSurfaceDesc d;
  ASSERT_EQ(PlatD3DLock(Direct3DBackBuffer(), &d, DDLOCK_WAIT), D3D_OK);
  const u32 pixel = 0x00A1B2C3;
  // Writes the last pixel of the last row. The row offset uses the pitch from the lock, which may
  // be larger than 640 * 4.
  std::memcpy(static_cast<u8*>(d.surface) + 479 * d.pitch + 639 * 4, &pixel, 4);
  ASSERT_EQ(PlatD3DUnlock(Direct3DBackBuffer()), D3D_OK);
  // The fill value is not zero, so the later check that the first byte is 0 proves the read wrote
  // it. The pixel written last must come back as the final three bytes, red first, which fixes the
  // row order as well as the channel order.
  std::vector<u8> frame(640 * 480 * 3, 0xEE);
  ASSERT_EQ(gtDirect3DRenderer.ReadFrameBuffer(frame.data()), 1u);
  EXPECT_EQ(frame[frame.size() - 3], 0xA1);
  EXPECT_EQ(frame[frame.size() - 2], 0xB2);
  EXPECT_EQ(frame[frame.size() - 1], 0xC3);
  EXPECT_EQ(frame[0], 0);
  PlatD3DClearFaults();
  PlatD3DPlanFault("Lock", 1, DDERR_SURFACELOST);
  std::string log = Logged([&] { EXPECT_EQ(gtDirect3DRenderer.ReadFrameBuffer(frame.data()), 0u); });
  EXPECT_THAT(log, HasSubstr("***** DirectDraw error: Lock failed! - DDERR_SURFACELOST"));
}

}  // namespace
