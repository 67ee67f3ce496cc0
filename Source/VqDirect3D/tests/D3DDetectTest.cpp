// Device detection over test devices on the layer's recording backend: what
// passes and why others are rejected, the log lines, the candidates and the
// video configuration written, and Initialize's reading of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatD3D.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs during static initialisation, before any test starts, so the log goes to stderr where
// Logged can capture it. The comma discards setenv's result; SetUp's check makes use of the
// constant.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);
constexpr const char* kConfig = "Vharune II\\VideoConfig";

// A device that passes detection, for a test to spoil in one respect. Both names are set so that
// the log and the candidate show exactly the given one.
PlatD3DDeviceInfo Good(const char* name) {
  PlatD3DDeviceInfo d = PlatD3DOpenGlDevice(name);
  d.description = d.identifierDescription = name;
  return d;
}

// Bytes count up from the seed, so different seeds give different identifiers. The device is taken
// by value, leaving the caller's unchanged.
PlatD3DDeviceInfo WithGuid(PlatD3DDeviceInfo d, u8 seed) {
  d.hasGuid = true;
  for (u8 i = 0; i < 16; ++i) d.guid[i] = static_cast<u8>(seed + i);
  return d;
}

class D3DDetect : public testing::Test {
 protected:
  // Detection state and planned faults belong to the process, not the fixture, so each test starts
  // by clearing both.
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    SysFillSystemInfo();
    PlatD3DClearFaults();
    Direct3DResetDetection();
  }
  void TearDown() override {
    PlatD3DClearFaults();
    PlatD3DUseDefault();
    // Checked after every test, including those where a planned fault interrupts detection, so a
    // path that forgets to release its objects fails here.
    EXPECT_EQ(PlatD3DLiveObjects(), 0u) << "every object a test made is released";
  }
  // Returns what the call wrote to stderr. Google Test allows one stderr capture at a time, so
  // calls to this must not be nested.
  std::string Logged(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
  // Replaces the device list but does not forget an earlier detection; a test that detects
  // repeatedly resets that itself.
  std::string Detect(const std::vector<PlatD3DDeviceInfo>& devices, u32* result) {
    PlatD3DUseTestDevices(devices);
    return Logged([&] { *result = Direct3DDetect(nullptr); });
  }
  vqtest::TempRoot m_root;
};

TEST_F(D3DDetect, TheOpenGlDevicePassesWithItsFlags) {
  u32 result = 0;
  std::string log = Detect({PlatD3DOpenGlDevice("llvmpipe")}, &result);
  EXPECT_EQ(result, 2u);
  EXPECT_THAT(log, HasSubstr("Detecting boards which support Direct3D..."));
  EXPECT_THAT(log, HasSubstr("\tChecking capabilities of OpenGL: llvmpipe..."));
  EXPECT_THAT(log, HasSubstr("\t\tSupports 32 bit cutscenes."));
  EXPECT_THAT(log, HasSubstr("\t\tDoesn't support mipmapping."));
  EXPECT_THAT(log, HasSubstr("\t\tVideo Memory Total= 32.000 MB, Free= 32.000 MB"));
  EXPECT_THAT(log, HasSubstr("\t\t\tDoes not support texturing from AGP memory."));
  EXPECT_THAT(log, HasSubstr("\t\tSupports 1555 textures."));
  EXPECT_THAT(log, HasSubstr("\t\tPassed requirements for Vharune II."));
  EXPECT_THAT(log, HasSubstr("Destroyed D3D window."));
  u32 render = 0, flags = 0;
  char name[256] = {};
  ASSERT_TRUE(KRegLoadValue(kConfig, "Render", 0, &render));
  ASSERT_TRUE(KRegLoadValue(kConfig, "dwFlags", 0, &flags));
  ASSERT_TRUE(KRegLoadString(kConfig, "DeviceName", 0, name, sizeof(name)));
  EXPECT_EQ(render, 1u);
  // Compared as a whole, so an unexpected extra bit such as AGP or trilinear fails as well as a
  // missing one.
  EXPECT_EQ(flags, D3D_FLAG_PRIMARY | D3D_FLAG_GAMMA | D3D_FLAG_CUTSCENE32 | D3D_FLAG_1555);
  EXPECT_STREQ(name, "OpenGL: llvmpipe");
  u8 guid[16];
  u32 type = 0, read = 0;
  ASSERT_TRUE(KRegLoadData(kConfig, "GUID", 0, &type, guid, sizeof(guid), &read));
  EXPECT_EQ(read, 16u);
  // Opening the key has to fail: the configuration belongs to the current user, and a nonzero
  // result means the machine-wide key does not exist.
  PlatRegKey* machine = nullptr;
  EXPECT_NE(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig",
                           PLAT_KEY_READ, &machine),
            0u)
      << "the machine's key is never written";
}

// One device changed from a passing one: whether it passes, the line it logs,
// and the flag bits it leaves in the candidate when it passes.
struct Case {
  // Also serves as a key: the loop compares it with "trilinear", "AGP" and "no gamma" to choose
  // the extra flag checks, so renaming one of those cases silently drops its check.
  const char* what;
  std::function<void(PlatD3DDeviceInfo&)> change;
  bool passes;
  // Text expected somewhere in the log. It need not be the reason for a rejection: the 24-bit case
  // fails, yet looks for the line saying those cutscenes are supported.
  const char* line;
};

TEST_F(D3DDetect, EachNeedDecidesAlone) {
  const Case cases[] = {
      {"640 only", [](auto& d) { d.modes = {{32, 640, 480, 60}}; }, false,
       "\t\tCouldn't find valid display mode for user interface screens."},
      {"800 only", [](auto& d) { d.modes = {{32, 800, 600, 60}}; }, false,
       "\t\tCouldn't find valid display mode for game screens."},
      {"24-bit alone", [](auto& d) { d.modes = {{24, 640, 480, 60}}; }, false,
       "\t\tSupports 24 bit cutscenes."},
      {"no modes", [](auto& d) { d.modes = {{16, 640, 480, 60}}; }, false, "\t\tCouldn't find any valid display modes."},
      {"square", [](auto& d) { d.deviceCaps.textureCaps |= D3DPTEXTURECAPS_SQUAREONLY; }, false,
       "\t\tRequires square textures!"},
      {"no perspective", [](auto& d) { d.deviceCaps.textureCaps &= ~D3DPTEXTURECAPS_PERSPECTIVE; }, true,
       "\t\tDoes not support perspective correct textures!"},
      {"trilinear", [](auto& d) { d.deviceCaps.textureFilterCaps = D3DPTFILTERCAPS_LINEARMIPLINEAR; }, true,
       "\t\tPassed requirements"},
      {"no 3D", [](auto& d) { d.ddCaps.caps = 0; }, false, "\t\tDoesn't appear to support 3D."},
      {"no HAL: no mode carries a device", [](auto& d) { d.hal = false; }, false,
       "\t\tCouldn't find any valid display modes."},
      {"no 1555", [](auto& d) { d.textureFormats = {PlatD3DFormat565()}; }, false,
       "\t\tDoes not support any of the necessary texture formats!"},
      {"no triangles", [](auto& d) { d.deviceCaps.triangleCaps = 0; }, false, "\t\tDoes not support triangles!"},
      {"no gamma", [](auto& d) { d.ddCaps.caps2 = 0; }, true, "\t\tDoesn't support gamma control."},
      {"AGP", [](auto& d) {
         // Detection is given the whole set here: non-local video memory, texturing from it, and
         // an amount of it. The pair is total then free in bytes, so 64u << 20 is logged as 64.000
         // MB.
         d.ddCaps.caps2 |= DDCAPS2_NONLOCALVIDMEM;
         d.deviceCaps.devCaps |= D3DDEVCAPS_TEXTURENONLOCALVIDMEM;
         d.agpTextureMemory = {64u << 20, 48u << 20};
       },
       true, "\t\t\tAGP Total= 64.000 MB, Free= 48.000 MB"},
      {"no identifier", [](auto& d) {
         // With no identifier to read, the driver's name has to appear in the log instead.
         d.identifierOk = false;
         d.driverName = "drv";
       },
       true, "\tChecking capabilities of drv..."},
  };
  for (const Case& c : cases) {
    // Without the reset, candidates and flags from the previous case would carry over into this
    // one.
    Direct3DResetDetection();
    PlatD3DDeviceInfo d = Good("dev");
    c.change(d);
    u32 result = 0;
    std::string log = Detect({d}, &result);
    EXPECT_EQ(result, c.passes ? 2u : 0u) << c.what;
    EXPECT_THAT(log, HasSubstr(c.line)) << c.what;
    if (!c.passes) {
      EXPECT_THAT(log, HasSubstr("Found no valid Direct3D devices to use!")) << c.what;
    }
    // The first device found goes into slot 2 and the second into slot 3, so a single device is
    // read from 2.
    const u32 flags = Direct3DCandidates()[2].flags;
    if (std::string(c.what) == "trilinear") {
      EXPECT_TRUE(flags & D3D_FLAG_TRILINEAR);
    }
    if (std::string(c.what) == "AGP") {
      EXPECT_TRUE(flags & D3D_FLAG_AGP);
    }
    if (std::string(c.what) == "no gamma") {
      EXPECT_FALSE(flags & D3D_FLAG_GAMMA);
    }
  }
}

TEST_F(D3DDetect, TwoPassTheFirstIsWrittenAThirdStopsTheEnumeration) {
  u32 result = 0;
  std::string log =
      Detect({WithGuid(Good("first"), 1), WithGuid(Good("second"), 2), WithGuid(Good("third"), 3)}, &result);
  EXPECT_EQ(result, 2u);
  EXPECT_THAT(log, HasSubstr("***** Exceeded Maximum Display Count (2 >= 2)"));
  // The third device's name must be absent altogether, which shows the enumeration stopped before
  // its capabilities were checked.
  EXPECT_THAT(log, Not(HasSubstr("third")));
  EXPECT_STREQ(Direct3DCandidates()[2].name, "first");
  EXPECT_STREQ(Direct3DCandidates()[3].name, "second");
  EXPECT_EQ(Direct3DCandidates()[3].recommend, 2u);
  // Devices made by WithGuid are not the primary one; they are told apart by their GUID, where a
  // device without one has D3D_FLAG_PRIMARY.
  EXPECT_EQ(Direct3DCandidates()[2].flags & D3D_FLAG_PRIMARY, 0u);
  char name[256] = {};
  ASSERT_TRUE(KRegLoadString(kConfig, "DeviceName", 0, name, sizeof(name)));
  EXPECT_STREQ(name, "first");
}

TEST_F(D3DDetect, The33rdModeStopsTheModeEnumeration) {
  PlatD3DDeviceInfo d = Good("many");
  d.modes.clear();
  // Even entries are 640 x 480 and odd ones 800 x 600, with refresh rates rising from 60, so each
  // mode can be recognised in the log.
  for (u32 i = 0; i < 40; ++i) d.modes.push_back({32, i % 2 ? 800u : 640u, i % 2 ? 600u : 480u, 60 + i});
  u32 result = 0;
  std::string log = Detect({d}, &result);
  EXPECT_EQ(result, 2u);
  EXPECT_THAT(log, HasSubstr("***** Exceeded Maximum Display Mode Count (32 >= 32)"));
  // Entries 0 to 31 fit. The last of them, 31, is odd, so it is 800 x 600 at 60 + 31 = 91; a
  // higher rate would mean that a mode past the limit was kept.
  EXPECT_THAT(PlatD3DLog(), testing::Contains("SetDisplayMode 800 600 32 91 = 0x0")) << "the last recorded mode";
}

TEST_F(D3DDetect, ALongNameKeepsItsFirst255Characters) {
  std::string longName(300, 'n');
  u32 result = 0;
  Detect({Good(longName.c_str())}, &result);
  ASSERT_EQ(result, 2u);
  // The candidate's name field holds 256 bytes, which leaves 255 for text and one for the
  // terminator.
  EXPECT_EQ(std::string(Direct3DCandidates()[2].name), longName.substr(0, 255));
}

TEST_F(D3DDetect, AFaultInOneDeviceIsCaughtAndTheNextIsTested) {
  PlatD3DUseTestDevices({WithGuid(Good("faulty"), 1), WithGuid(Good("fine"), 2)});
  PlatD3DPlanThrow("GetCaps", 1);
  u32 result = 0;
  std::string log = Logged([&] { result = Direct3DDetect(nullptr); });
  EXPECT_EQ(result, 2u);
  EXPECT_THAT(log, HasSubstr(" ** Caught a failure in sEnumerateD3DDevices ** "));
  // The device that follows the fault takes slot 2, so the failed one leaves no gap among the
  // candidates.
  EXPECT_STREQ(Direct3DCandidates()[2].name, "fine");
}

TEST_F(D3DDetect, AFaultInTheEnumerationItselfIsCaught) {
  PlatD3DUseTestDevices({Good("dev")});
  PlatD3DPlanThrow("Enumerate", 1);
  // Starts at a value detection does not return, so the 0 below must have come from the call.
  u32 result = 9;
  std::string log = Logged([&] { result = Direct3DDetect(nullptr); });
  EXPECT_EQ(result, 0u);
  EXPECT_THAT(log, HasSubstr(" ** Caught a failure in Direct3DDetect ** "));
  // The window is taken down even though the exception cut the enumeration short.
  EXPECT_THAT(log, HasSubstr("Destroyed D3D window."));
}

// Four calls over two simulated processes. The registry outlives the reset, so the configuration
// written by the first call is what the second one reads.
TEST_F(D3DDetect, InitializeReadsTheConfigurationAndDetectsOnlyWhenItIsMissingOrOnTheSecondCall) {
  PlatD3DUseTestDevices({Good("dev")});
  std::string log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), 1u); });
  EXPECT_THAT(log, HasSubstr("Detecting boards which support Direct3D..."));
  EXPECT_STREQ(Direct3DDeviceName(), "dev");
  EXPECT_TRUE(Direct3DDeviceFlags() & D3D_FLAG_PRIMARY);
  // A new process: the configuration is read without a detection...
  Direct3DResetDetection();
  log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), 1u); });
  EXPECT_THAT(log, Not(HasSubstr("Detecting")));
  // ...and the second Initialize detects first.
  log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), 1u); });
  EXPECT_THAT(log, HasSubstr("Detecting"));
  log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), 1u); });
  EXPECT_THAT(log, Not(HasSubstr("Detecting"))) << "a detection runs at most once a process";
}

TEST_F(D3DDetect, AGuidIsUsedOnlyAtSixteenBytesWithBitZeroClear) {
  struct G {
    u32 flags;
    u32 guidBytes;  // 0: no value
    u32 result;
  };
  // Flags of 1 mark the primary device, which needs no GUID. With bit 0 clear a full 16 bytes are
  // required: 12 bytes or no value at all makes Initialize return 0.
  for (const G& g : {G{1, 0, 1}, G{0, 16, 1}, G{0, 12, 0}, G{0, 0, 0}}) {
    Direct3DResetDetection();
    PlatRegKey* key = nullptr;
    // The key is deleted for each row so that no value lingers; the last row sets no GUID and
    // would otherwise still find the 12 bytes of the row before.
    PlatRegDeleteKey(PLAT_HKEY_CURRENT_USER, "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig");
    ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig",
                               &key),
              0u);
    // The size of 4 counts the terminator after "dev".
    PlatRegSetValue(key, "DeviceName", PLAT_REG_SZ, "dev", 4);
    PlatRegSetValue(key, "dwFlags", PLAT_REG_DWORD, &g.flags, 4);
    const u8 guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (g.guidBytes) PlatRegSetValue(key, "GUID", PLAT_REG_BINARY, guid, g.guidBytes);
    PlatRegCloseKey(key);
    PlatD3DUseTestDevices({Good("dev")});
    std::string log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), g.result) << g.flags << g.guidBytes; });
    EXPECT_THAT(log, Not(HasSubstr("Detecting"))) << "a present configuration never detects";
    // Just the row with clear flags and a usable GUID goes on to compare the bytes Initialize
    // kept.
    if (g.result && !g.flags) {
      EXPECT_EQ(std::memcmp(Direct3DDeviceGuid(), guid, 16), 0);
    }
  }
}

TEST_F(D3DDetect, NothingFoundLeavesInitializeWithoutADevice) {
  PlatD3DUseTestDevices({});
  // With no configuration Initialize runs the detection itself; finding no device, it returns 0
  // and the renderer cannot be used.
  std::string log = Logged([&] { EXPECT_EQ(Direct3DInitialize(nullptr), 0u); });
  EXPECT_THAT(log, HasSubstr("Found no valid Direct3D devices to use!"));
}

}  // namespace
