// Direct3D detection over the 3D layer's recording backend: devices that
// pass and how they are rated, the refused chipsets by their ids, the
// requirements that give a device up, the two-device limit and caught faults.
#include <vector>

#include "DetectKit.h"
#include "Platform/PlatD3D.h"

namespace {

// Builds a device that meets every requirement, so a test can spoil one thing and know what caused
// the refusal. The default 12 MB of free local texture memory is enough for a recommendation of 2;
// 8 MB gives 1.
PlatD3DDeviceInfo Good(const char* name, u32 localFree = 12u << 20) {
  PlatD3DDeviceInfo d;
  d.description = name;
  d.driverName = "display";
  d.identifierDescription = name;
  d.vendorId = 0x10DE;
  d.deviceId = 0x0020;
  // One mode per rule: 800 x 600 for the interface, 640 x 480 at 16 bits for the game and 640 x
  // 480 at 32 bits for cutscenes.
  d.modes = {{16, 800, 600, 60}, {16, 640, 480, 60}, {32, 640, 480, 60}};
  d.ddCaps.caps = DDCAPS_3D;
  d.ddCaps.caps2 = DDCAPS2_PRIMARYGAMMA;
  d.ddCaps.videoMemoryTotal = d.ddCaps.videoMemoryFree = 16u << 20;
  d.deviceCaps.devCaps = D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  d.deviceCaps.triangleCaps = 1;
  d.deviceCaps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE;
  d.deviceCaps.textureFilterCaps = D3DPTFILTERCAPS_LINEARMIPLINEAR;
  d.textureMemory = {16u << 20, 16u << 20};
  d.localTextureMemory = {16u << 20, localFree};
  // The 1-5-5-5 format is the one that counts here: a device with 5-6-5 alone is refused further
  // down.
  d.textureFormats = {PlatD3DFormat565(), PlatD3DFormat1555()};
  return d;
}

// Each run replaces the device list and then checks that no Direct3D object outlived the
// detection, which also covers the runs that fail or throw.
class D3DDetectTool : public detecttest::DetectKit {
 protected:
  void TearDown() override {
    PlatD3DClearFaults();
    PlatD3DUseDefault();
    DetectKit::TearDown();
  }
  i32 Run(const std::vector<PlatD3DDeviceInfo>& devices) {
    PlatD3DUseTestDevices(devices);
    const i32 r = Direct3DDetect();
    EXPECT_EQ(PlatD3DLiveObjects(), 0u) << Log();
    return r;
  }
};

TEST_F(D3DDetectTool, APassingDeviceFillsSlotTwoWithItsIdsAndBits) {
  ASSERT_EQ(Run({Good("Board A")}), 1) << Log();
  const VidTestCandidate& c = gVidTestCandidates[2];
  EXPECT_STREQ(c.name, "Board A");
  EXPECT_EQ(c.recommend, 2);
  EXPECT_EQ(c.vendorId, 0x10DEu);
  EXPECT_EQ(c.deviceId, 0x0020u);
  // Primary driver, mipmaps, gamma, 32-bit cutscenes, 1-5-5-5 textures.
  EXPECT_EQ(c.flags, (1u << 0) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 9));
  EXPECT_EQ(gVidTestCandidates[3].recommend, 0);
  EXPECT_TRUE(Logged("\t\tPassed requirements for Vharune II."));
  EXPECT_TRUE(Logged("\t\tVendorID = 0x000010de, DeviceID = 0x00000020"));
}

TEST_F(D3DDetectTool, TheLayersOpenGlDevicePassesAtItsOwnDepth) {
  ASSERT_EQ(Run({PlatD3DOpenGlDevice("llvmpipe")}), 1) << Log();
  EXPECT_STREQ(gVidTestCandidates[2].name, "OpenGL: llvmpipe");
  // Lacking mipmaps is logged but does not lower the rating of this device.
  EXPECT_EQ(gVidTestCandidates[2].recommend, 2);  // 32 MB of local texture memory
  // Vendor and device ids of 0 match no entry of the refused list, so the device is judged by its
  // capabilities alone.
  EXPECT_EQ(gVidTestCandidates[2].vendorId, 0u);
  EXPECT_EQ(gVidTestCandidates[2].deviceId, 0u);
  EXPECT_TRUE(Logged("\t\tDoesn't support mipmapping."));
}

TEST_F(D3DDetectTool, RefusedChipsetsAreGivenUpByTheirIds) {
  struct Case {
    u32 vendor, device;
    const char* words;
  };
  // Vendor and device must both match. 0x121A is listed with 1, 2, 3 and 5, and the check after
  // the loop shows that 9 of the same vendor passes.
  const Case cases[] = {
      {0x1002, 0x4755, "Ati Rage II+"},     {0x1013, 0x00D6, "Cirrus Logic 546X"}, {0x1039, 0x6306, "SiS 530"},
      {0x104C, 0x3D07, "FireGL 1000 Pro"},  {0x10D9, 0x8626, "3Dfx chipset"},      {0x1142, 0x643D, "3Dfx chipset"},
      {0x121A, 0x0001, "3Dfx chipset"},     {0x121A, 0x0002, "3Dfx chipset"},      {0x121A, 0x0003, "3Dfx chipset"},
      {0x121A, 0x0005, "3Dfx chipset"},     {0x8086, 0x7800, "Intel i740"},
  };
  for (const Case& c : cases) {
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    VidTestClearLogLines();
    PlatD3DDeviceInfo d = Good("Old Board");
    d.vendorId = c.vendor;
    d.deviceId = c.device;
    EXPECT_EQ(Run({d}), 0) << c.words;
    EXPECT_EQ(gVidTestCandidates[2].recommend, 0) << c.words;
    // The log line says "a 3Dfx chipset" but "the" before every other name; the leading 3 picks
    // the article.
    EXPECT_TRUE(Logged(std::string("\t\tOld Board is based on ") + (c.words[0] == '3' ? "a " : "the ") + c.words))
        << Log();
  }
  // A neighbouring id of a refused vendor passes.
  std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  PlatD3DDeviceInfo d = Good("New Board");
  d.vendorId = 0x121A;
  d.deviceId = 0x0009;
  EXPECT_EQ(Run({d}), 1);
}

TEST_F(D3DDetectTool, EachRequirementGivesTheDeviceUpWithItsLine) {
  struct Case {
    const char* line;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*change)(PlatD3DDeviceInfo&);
  };
  // Each entry breaks one requirement. The first leaves 0x600000 - 0x19999 = 6186599 bytes, about
  // 5.9 MB, so the 6.0 in its line is not the free amount. The three mode entries leave the
  // interface out, then the game, then both, and the last of these gets a line of its own.
  const Case cases[] = {
      {"Doesn't have enough free texture memory (6.0 MB)",
       [](PlatD3DDeviceInfo& d) { d.textureMemory.free = 0x600000 - 0x19999; }},
      {"Requires square textures!", [](PlatD3DDeviceInfo& d) { d.deviceCaps.textureCaps |= D3DPTEXTURECAPS_SQUAREONLY; }},
      {"Does not support any of the necessary texture formats!",
       [](PlatD3DDeviceInfo& d) { d.textureFormats = {PlatD3DFormat565()}; }},
      {"Couldn't find valid display mode for user interface screens.",
       [](PlatD3DDeviceInfo& d) { d.modes = {{16, 640, 480, 60}}; }},
      {"Couldn't find valid display mode for game screens.", [](PlatD3DDeviceInfo& d) { d.modes = {{16, 800, 600, 60}}; }},
      {"Couldn't find any valid display modes.", [](PlatD3DDeviceInfo& d) { d.modes = {{16, 1024, 768, 60}}; }},
      {"Doesn't appear to support 3D.", [](PlatD3DDeviceInfo& d) { d.ddCaps.caps = 0; }},
      {"Doesn't support textures in video memory!", [](PlatD3DDeviceInfo& d) { d.deviceCaps.devCaps = 0; }},
      {"Does not support triangles!", [](PlatD3DDeviceInfo& d) { d.deviceCaps.triangleCaps = 0; }},
  };
  for (const Case& c : cases) {
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    VidTestClearLogLines();
    // Built anew for each case, so the changes do not add up.
    PlatD3DDeviceInfo d = Good("Board B");
    c.change(d);
    EXPECT_EQ(Run({d}), 0) << c.line;
    EXPECT_EQ(gVidTestCandidates[2].recommend, 0) << c.line;
    EXPECT_TRUE(Logged(c.line)) << c.line << "\n" << Log();
    EXPECT_TRUE(Logged("Found no valid Direct3D devices to use!"));
  }
}

TEST_F(D3DDetectTool, TwoDevicesAreRatedByTheirOwnLocalMemoryAndAThirdIsNeverExamined) {
  // Free local memory of 8 MB is the difference that matters for the rating: this device gets 1,
  // while the first, with 12 MB, gets 2.
  PlatD3DDeviceInfo b = Good("Board Two", 8u << 20);
  // A device with a GUID of its own is not the primary one, so bit 0 of its flags is expected to
  // be clear.
  b.hasGuid = true;
  b.guid[0] = 7;
  PlatD3DDeviceInfo c = Good("Board Three");
  c.hasGuid = true;
  c.guid[0] = 9;
  ASSERT_EQ(Run({Good("Board One"), b, c}), 1) << Log();
  EXPECT_EQ(gVidTestCandidates[2].recommend, 2);
  EXPECT_EQ(gVidTestCandidates[3].recommend, 1);
  EXPECT_STREQ(gVidTestCandidates[3].name, "Board Two");
  EXPECT_EQ(gVidTestCandidates[3].guid[0], 7);
  EXPECT_EQ(gVidTestCandidates[3].flags & 1u, 0u);
  EXPECT_TRUE(Logged("***** Exceeded Maximum Display Count (2 >= 2)"));
  EXPECT_FALSE(Logged("Board Three"));
  // Below 63 MB of memory nothing is recommended.
  std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  // The same device got 2 with 64 MB in the system; here 62 MB alone lowers it to 1, and the
  // detection still answers 1.
  SetOs(4, 10.0f, u64{62} << 20);
  ASSERT_EQ(Run({Good("Board One")}), 1);
  EXPECT_EQ(gVidTestCandidates[2].recommend, 1);
}

TEST_F(D3DDetectTool, OldNtAnswersAtOnceAndFaultsAreCaught) {
  // The device itself would pass, so the 0 comes from the system version.
  SetOs(4, 4.0f, u64{64} << 20);
  EXPECT_EQ(Run({Good("Board A")}), 0);
  EXPECT_TRUE(Logged("Windows NT versions less than 5.0 don't support Direct3D acceleration!"));
  // Back to a newer system, or the runs below would end at the version check and never reach their
  // faults.
  SetOs(4, 10.0f, u64{64} << 20);
  // An exception out of the layer must end as an answer of 0, and Run still expects every object
  // to be released.
  PlatD3DPlanThrow("GetCaps", 1);
  EXPECT_EQ(Run({Good("Board A")}), 0);
  EXPECT_TRUE(Logged(" ** Caught a failure in sEnumerateD3DDevices ** "));
  // The log is not cleared between these runs; each check looks for a line that the earlier runs
  // had no cause to write.
  PlatD3DClearFaults();
  PlatD3DPlanFault("QueryDirect3D", 1, DDERR_GENERIC);
  EXPECT_EQ(Run({Good("Board A")}), 0);
  // A display result goes to the display error line, a 3D one to its own.
  EXPECT_TRUE(Logged("***** DirectDraw error: Failed to get D3D interface - DDERR_GENERIC (0x80004005)")) << Log();
  PlatD3DClearFaults();
  // The 800 x 600 mode is lost with its device, and with it the driver.
  PlatD3DPlanFault("CreateDevice", 1, D3DERR_INVALID_DEVICE);
  EXPECT_EQ(Run({Good("Board A")}), 0);
  EXPECT_TRUE(Logged("***** Direct3D error: Create 3D HAL Device (mode enumeration) failed! - D3DERR_INVALID_DEVICE"))
      << Log();
}

}  // namespace
