// DirectDraw detection over the display layer: its own driver as it stands,
// then test drivers with chosen modes for the cutscene, interface and game
// mode rules, the two-driver limit, old NT and the layer's failures.
#include <vector>

#include "DetectKit.h"
#include "Platform/PlatDDraw.h"

namespace {

// The tests run detection through Run, which also checks after every run, failed ones included,
// that no DirectDraw object is left alive.
class DDrawDetect : public detecttest::DetectKit {
 protected:
  void TearDown() override {
    // Planned faults and test drivers are set through free functions and would outlast the test,
    // so they are taken back before the kit restores the rest.
    PlatDDClearFaults();
    PlatDDUseTestDrivers(0, {}, {});
    DetectKit::TearDown();
  }
  i32 Run() {
    // Inside this fixture the bare name DDrawDetect means the class, so the leading :: is needed
    // to reach the function.
    const i32 r = ::DDrawDetect();
    EXPECT_EQ(PlatDDLiveObjects(), 0u);
    return r;
  }
  // The base list satisfies the interface rule (800 x 600 at 8 bits) and the game rule (640 x 480
  // at 8 bits), while its 1024 x 768 mode serves neither. Only the 640 x 480 modes added for the
  // given depths decide about cutscenes.
  static std::vector<PlatDDMode> Modes(std::initializer_list<u32> cutscenes) {
    std::vector<PlatDDMode> m = {{800, 600, 8, 60}, {640, 480, 8, 60}, {1024, 768, 32, 60}};
    for (u32 bits : cutscenes) m.push_back({640, 480, bits, 60});
    return m;
  }
};

TEST_F(DDrawDetect, TheLayersOwnDriverPassesAsThePrimary) {
  ASSERT_EQ(Run(), 1) << Log();
  const VidTestCandidate& c = gVidTestCandidates[0];
  EXPECT_STREQ(c.name, "software");
  EXPECT_EQ(c.recommend, 2);
  EXPECT_EQ(c.flags, (1u << 0) | (1u << 1));  // primary, 32-bit cutscenes
  for (u8 b : c.guid) EXPECT_EQ(b, 0);
  EXPECT_EQ(gVidTestCandidates[1].recommend, 0);
  EXPECT_TRUE(Logged("DDrawDetect") || Logged("Detecting boards which support DirectDraw..."));
  EXPECT_TRUE(Logged("\tChecking capabilities of software..."));
  EXPECT_TRUE(Logged("\t\tPassed requirements for Vharune II."));
}

TEST_F(DDrawDetect, CutsceneInterfaceAndGameModesDecide) {
  struct Case {
    const char* what;
    std::vector<PlatDDMode> modes;
    i32 passes;
    u32 flags;
    const char* line;
  };
  // Flag bit 0 is the primary driver, bit 1 stands for 32-bit cutscenes and bit 2 for 24-bit ones.
  // 16-bit cutscenes pass without a bit of their own. With both 24 and 32 present the answer is 3,
  // not 7, even though 24 is listed first.
  const Case cases[] = {
      {"only 16-bit cutscenes", Modes({16}), 1, 1u << 0, "Passed requirements"},
      {"32 and 24", Modes({24, 32}), 1, (1u << 0) | (1u << 1), "Supports 32 bit cutscenes."},
      {"24 alone", Modes({24}), 1, (1u << 0) | (1u << 2), "Supports 24 bit cutscenes."},
      {"no cutscene mode", Modes({}), 0, 0, "Couldn't find valid display mode for cutscenes."},
      {"no interface mode", {{640, 480, 8, 60}, {640, 480, 32, 60}}, 0, 0,
       "Couldn't find valid display mode for user interface screens."},
      {"no game mode", {{800, 600, 8, 60}, {640, 480, 32, 60}}, 0, 0, "Couldn't find valid display mode for game screens."},
      {"no listed mode at all", {{1024, 768, 8, 60}}, 0, 0, "Couldn't find any valid display modes."},
  };
  for (const Case& c : cases) {
    // Slots and log are emptied for each case, or an earlier pass could satisfy a later
    // expectation.
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    VidTestClearLogLines();
    PlatDDUseTestDrivers(1, c.modes, {});
    EXPECT_EQ(Run(), c.passes) << c.what;
    EXPECT_EQ(gVidTestCandidates[0].recommend, c.passes ? 2 : 0) << c.what;
    // Flags are compared for passing cases only; a refused driver is judged by its recommendation
    // and its log line.
    if (c.passes) EXPECT_EQ(gVidTestCandidates[0].flags, c.flags) << c.what;
    EXPECT_TRUE(Logged(c.line)) << c.what << "\n" << Log();
  }
}

TEST_F(DDrawDetect, TwoDriversFillBothSlotsAndAThirdIsNeverExamined) {
  PlatDDCaps caps;
  // These two capability bits lead to flag bits 3 and 4 below; the old NT test sets the same two
  // and expects the flags to stay at 3.
  caps.caps2 = 0x20000 | 0x100000;
  caps.videoMemoryTotal = 8u << 20;
  caps.videoMemoryFree = 4u << 20;
  PlatDDUseTestDrivers(3, Modes({32}), caps);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(gVidTestCandidates[0].recommend, 2);
  EXPECT_EQ(gVidTestCandidates[1].recommend, 2);
  // The second driver's GUID starts with its index, which shows that slot 1 was not filled from
  // the first driver again.
  EXPECT_EQ(gVidTestCandidates[1].guid[0], 1);
  // Not the primary; gamma control and calibration.
  EXPECT_EQ(gVidTestCandidates[1].flags, (1u << 1) | (1u << 3) | (1u << 4));
  EXPECT_TRUE(Logged("***** Exceeded Maximum Display Count (2 >= 2)"));
  EXPECT_FALSE(Logged("software 2"));
  EXPECT_TRUE(Logged("\t\tVideo Memory Total= 8.000 MB, Free= 4.000 MB"));
}

TEST_F(DDrawDetect, OldNtKeepsTheGammaBitsClear) {
  // Version 4.0 is below the limit of 5 for kind 4, and replaces the 10.0 that the kit's SetUp
  // gave.
  SetOs(4, 4.0f, u64{64} << 20);
  PlatDDCaps caps;
  caps.caps2 = 0x20000 | 0x100000;
  PlatDDUseTestDrivers(1, Modes({32}), caps);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(gVidTestCandidates[0].flags, (1u << 0) | (1u << 1));
  EXPECT_TRUE(Logged("Restricted to DirectX 3 support."));
}

TEST_F(DDrawDetect, LayerFailuresCostOnlyTheirModeOrDriver) {
  PlatDDUseTestDrivers(1, Modes({32}), {});
  // The mode enumeration's second cooperative-level call answers "already
  // set": the mode is still recorded.
  PlatDDPlanFault("SetCooperativeLevel", 2, DDERR_EXCLUSIVEMODEALREADYSET);
  // The first flipping primary with two buffers fails, then one buffer does.
  PlatDDPlanFault("CreateSurface", 1, DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(Run(), 1) << Log();
  EXPECT_TRUE(Logged("Failed to open window for triple buffering.  Trying double buffered..."));
  // Without clearing, faults not yet used up would reach the next run, and old log lines could
  // answer for it.
  PlatDDClearFaults();
  VidTestClearLogLines();
  // With a single driver, losing that driver means the whole detection answers 0.
  PlatDDPlanFault("GetCaps", 1, DDERR_GENERIC);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Logged("***** DirectDraw error: Failed to get DD Caps - DDERR_GENERIC (0x80004005)")) << Log();
  EXPECT_TRUE(Logged("Found no valid DirectDraw devices to use!"));
  PlatDDClearFaults();
  PlatDDPlanFault("DirectDrawCreate", 1, DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Logged("Enumeration DirectDrawCreate failed - DDERR_NODIRECTDRAWHW"));
  // An unknown DirectDraw code gets a printable text rather than null, unlike VidTestD3DErrorName,
  // so the name can go straight into a log line.
  EXPECT_STREQ(VidTestDDrawErrorName(0x12345), "< unknown >");
  EXPECT_STREQ(VidTestDDrawErrorName(DD_OK), "DD_OK");
}

}  // namespace
