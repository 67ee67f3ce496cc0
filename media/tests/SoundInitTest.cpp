// Sound start-up's pieces that stand without a device: the options kept in
// the registry, the names of result codes and the version reader of driver
// files over fixture files (sound, without a resource, with offsets outside).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundInternal.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "kit/VxdWriter.h"
#include "media/VqSound.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The initialiser runs before main, so the variable is set ahead of the first sound start. The
// comma drops setenv's result and leaves true, which the ASSERT_TRUE below reads.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// The search resumes one character after the start of a hit, not after its end, so overlapping
// hits count too: "aa" occurs twice in "aaa".
u32 Count(const std::string& text, const std::string& what) {
  u32 n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One start of the sound code: the device it meets and what must hold after VqSoundInit. threeD
// and eax are compared as given when enabled is true, otherwise 0 is expected; eaxVersion and the
// three counts of log lines hold in either case.
struct Profile {
  const char* what;
  PlatSoundProfile profile;
  std::vector<u8> driver;  // the driver file in the Windows folder, if any
  bool enabled;
  u32 threeD, eax, eaxVersion;
  u32 bufferLines, eaxLines, createLines;
};

// Each start runs in a child: the driver flags last the whole run.
TEST(SoundInitStart, AttemptsOverDeviceProfiles) {
  ASSERT_TRUE(kLogToStderr);
  PlatLayerSetHeadless(true);
  vqtest::TempDir windows;
  const std::string folder = PlatHostToGamePath(windows.Path());
  auto with = [&](u32 buffers, u32 eax, const char* module = "") {
    PlatSoundProfile p;
    p.hw3DBuffers = buffers;
    p.eaxVersion = eax;
    p.module = module;
    p.windowsFolder = folder.c_str();
    return p;
  };
  PlatSoundProfile none;
  none.noDevice = true;
  const std::vector<Profile> rows = {
      {"no device", none, {}, false, 0, 0, 0, 0, 0, 3},
      {"the plain layer", with(0, 0), {}, true, 0, 0, 0, 2, 0, 0},
      {"8 3D buffers", with(8, 0), {}, true, 0, 0, 0, 2, 0, 0},
      {"16 buffers, EAX 2", with(16, 2), {}, true, 1, 1, 2, 0, 0, 0},
      {"16 buffers, EAX 1", with(16, 1), {}, true, 1, 1, 1, 0, 0, 0},
      {"16 buffers, no EAX", with(16, 0), {}, true, 1, 0, 0, 0, 1, 0},
      {"EMU10K1 4.6.0.650", with(16, 2, "EMU10K1.VXD"), vqdata::BuildVxd(4, 6, 650), true, 0, 0, 0, 0, 0, 0},
      {"EMU10K1 4.6.0.711", with(16, 2, "EMU10K1.VXD"), vqdata::BuildVxd(4, 6, 711), true, 1, 1, 2, 0, 0, 0},
      {"EMU10K1 4.11.0.630", with(16, 2, "EMU10K1.VXD"), vqdata::BuildVxd(4, 11, 630), true, 1, 1, 2, 0, 0, 0},
      {"EMU10K1 without a version", with(16, 2, "EMU10K1.VXD"), vqdata::BuildVxd(4, 6, 650, "norsrc"), true, 1, 1,
       2, 0, 0, 0},
      {"Crystal 4.12.0.1034", with(16, 2, "es197x.vxd"), vqdata::BuildVxd(4, 12, 1034), true, 0, 0, 0, 0, 0, 0},
      {"Crystal 4.12.0.1035", with(16, 2, "es197x.vxd"), vqdata::BuildVxd(4, 12, 1035), true, 1, 1, 2, 0, 0, 0},
  };
  for (const Profile& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::create_directories(windows / "SYSTEM");
    // The module named by the device and the file whose version is read can differ: es197x.vxd is
    // judged by CRLDS3D.VXD.
    const std::string file = std::string(r.profile.module) == "es197x.vxd" ? "CRLDS3D.VXD" : "EMU10K1.VXD";
    // The folder is shared by the rows, so a driver left by an earlier row must go before a row
    // that brings none.
    std::filesystem::remove(windows / ("SYSTEM/" + file));
    if (!r.driver.empty()) vqtest::WriteText(windows / ("SYSTEM/" + file), std::string(r.driver.begin(), r.driver.end()));
    // Runs in the child that EXPECT_EXIT starts. A failed EXPECT there would not reach the parent,
    // so the checks are gathered in ok and passed on as the exit status.
    auto run = [&] {
      vqtest::TempRoot root;
      PlatSoundSetProfile(&r.profile);
      // The death test holds standard error: the child sends it to a file.
      const std::string logPath = root / "stderr.txt";
      // Flushing before each switch of descriptor 2 keeps buffered text on the side it was written
      // for. saved keeps the death test's own stream, so the log printed on failure lands there
      // and not in the file.
      std::fflush(stderr);
      int saved = dup(2);
      int fd = open(logPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
      dup2(fd, 2);
      VqSoundInit(0, 0);
      std::fflush(stderr);
      dup2(saved, 2);
      const std::string log = vqtest::ReadText(logPath);
      bool ok = (VqSoundIsEnabled() != nullptr) == r.enabled && VqSoundIs3dEnabled() == (r.enabled ? r.threeD : 0) &&
                VqSoundIsEaxEnabled() == (r.enabled ? r.eax : 0) && VqSoundGetEaxVersion() == r.eaxVersion &&
                Count(log, "buffers available is less than min needed 16 buffers for 3d sound") == r.bufferLines &&
                Count(log, "........DirectSound progress: Unsupported EAX or EAX emulation") == r.eaxLines &&
                Count(log, "DirectSound error: DSERR_NODRIVER returned on DirectSoundCreate") == r.createLines &&
                Count(log, "\tCouldn't initialize DirectSound") == (r.enabled ? 0u : 1u);
      if (r.enabled)
        ok = ok && VqSoundMixerThreadRunning() && VqSoundGetLiveMasterVolume() == 255 && VqSoundLockObject();
      // With EAX 2 the start leaves reverb off until an environment turns it on.
      if (r.eaxVersion == 2) ok = ok && VqSoundIsReverbOff() == 1;
      VqSoundShutdown();
      // Shutdown has to undo the whole of the start, and the same state must be reached after a
      // start that failed.
      ok = ok && !VqSoundIsEnabled() && !VqSoundMixerThreadRunning() && VqSoundGetLiveMasterVolume() == 0 &&
           !VqSoundLockObject();
      if (!ok) std::fprintf(stderr, "%s", log.c_str());
      // _Exit ends the child at once, so it neither returns into the parent's loop nor runs exit
      // handlers.
      std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  }
}

TEST(SoundInitStart, ProbeAndEnvironmentWrites) {
  PlatLayerSetHeadless(true);
  vqtest::TempRoot root;
  PlatSoundProfile p;
  p.hw3DBuffers = 32;
  p.eaxVersion = 2;
  PlatSoundSetProfile(&p);
  VqSoundInit(0, 0);
  ASSERT_NE(VqSoundIsEnabled(), nullptr);
  // The start itself makes two writes, so an environment's writes begin at index 2. The second of
  // the two carries -10000, the same room value that counts as reverb off further down.
  ASSERT_EQ(PlatSoundProfileWriteCount(), 2u);
  EXPECT_EQ(PlatSoundProfileWrite(0).id, 2u);
  EXPECT_EQ(static_cast<i32>(PlatSoundProfileWrite(1).value), -10000);
  EaxEnvironment e{};
  e.environment = 7;
  e.room = -1000;
  VqSoundSetEnvironment(&e);
  EXPECT_EQ(VqSoundIsReverbOff(), 0u);
  // Ids in the order in which the environment is written: 15 writes, with 11 sent twice. Index 3
  // is therefore order[1], id 15, and index 7 is order[5], id 2, which carries the room of -1000.
  const std::vector<u32> order = {11, 15, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 4, 14};
  ASSERT_EQ(PlatSoundProfileWriteCount(), 2u + order.size());
  for (u32 i = 0; i < order.size(); ++i) EXPECT_EQ(PlatSoundProfileWrite(2 + i).id, order[i]) << i;
  EXPECT_EQ(PlatSoundProfileWrite(3).value, 0x20u);
  EXPECT_EQ(static_cast<i32>(PlatSoundProfileWrite(7).value), -1000);
  e.room = -10000;
  VqSoundSetEnvironment(&e);
  EXPECT_EQ(VqSoundIsReverbOff(), 1u);
  VqSoundShutdown();
  VqSoundShutdown();  // twice is harmless
  PlatSoundSetProfile(nullptr);
  // Without reverb the environment is not applied.
  VqSoundInit(0, 0);
  ASSERT_NE(VqSoundIsEnabled(), nullptr);
  EXPECT_EQ(VqSoundIs3dEnabled(), 0u);
  VqSoundSetEnvironment(&e);
  EXPECT_EQ(PlatSoundProfileWriteCount(), 0u);
  VqSoundShutdown();
}

TEST(SoundInitOptions, DefaultsThenRegistryValuesInRange) {
  vqtest::TempRoot root;
  VqSoundLoadOptions();
  EXPECT_EQ(VqSoundGetMixer(), 0u);
  EXPECT_EQ(VqSoundGetMasterVolume(), 100u);
  EXPECT_EQ(VqSoundGetMusicVolume(), 50u);
  EXPECT_EQ(VqSoundGetPositionalBias(), 50u);
  EXPECT_EQ(VqSoundGetNpcSpeech(), 2u);
  EXPECT_EQ(VqSoundGetOptionsMusic(), 1u);
  struct Row {
    const char* name;
    u32 stored;
    u32 (*get)();
    u32 loaded;
  };
  // A value out of range falls back to the default and is not clamped: a Sound Mixer of 3 loads as
  // 0, although 2 is accepted. For the master volume 0 is kept, while 101 gives 100.
  const std::vector<Row> rows = {
      {"Master Volume", 101, VqSoundGetMasterVolume, 100}, {"Master Volume", 0xFFFFFFFF, VqSoundGetMasterVolume, 100},
      {"Master Volume", 0, VqSoundGetMasterVolume, 0},     {"Sound Mixer", 2, VqSoundGetMixer, 2},
      {"Sound Mixer", 3, VqSoundGetMixer, 0},              {"NPC Speech", 3, VqSoundGetNpcSpeech, 2},
      {"Options Music", 0, VqSoundGetOptionsMusic, 0},     {"Options Music", 2, VqSoundGetOptionsMusic, 1},
      {"Music Volume", 100, VqSoundGetMusicVolume, 100},   {"Positional Bias", 7, VqSoundGetPositionalBias, 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.stored));
    ASSERT_TRUE(KRegSaveValue("Vharune II", r.name, 0, r.stored));
    VqSoundLoadOptions();
    EXPECT_EQ(r.get(), r.loaded);
  }
  // Setters store without a range check, registry first.
  EXPECT_EQ(VqSoundSetMasterVolumeOption(250), 250u);
  EXPECT_EQ(VqSoundGetMasterVolume(), 250u);
  u32 stored = 0;
  ASSERT_TRUE(KRegLoadValue("Vharune II", "Master Volume", 0, &stored));
  EXPECT_EQ(stored, 250u);
  // Reloading replaces the values in memory, so the 0 that comes back must have reached the
  // registry.
  VqSoundSetOptionsMusic(0);
  VqSoundLoadOptions();
  EXPECT_EQ(VqSoundGetMasterVolume(), 100u);  // 250 is out of range on load
  EXPECT_EQ(VqSoundGetOptionsMusic(), 0u);
}

TEST(SoundInitNames, ResultCodes) {
  EXPECT_STREQ(VqSoundGetErrorName(0), "DS_OK");
  EXPECT_STREQ(VqSoundGetErrorName(static_cast<i32>(0x88780078)), "DSERR_NODRIVER");
  EXPECT_STREQ(VqSoundGetErrorName(static_cast<i32>(0x80004005)), "DSERR_GENERIC");
  EXPECT_STREQ(VqSoundGetErrorName(static_cast<i32>(0x80040110)), "DSERR_NOAGGREGATION");
  // Codes outside the table give null, even 0x88780079, the neighbour of a known one, so a caller
  // has to check before printing the name.
  EXPECT_EQ(VqSoundGetErrorName(1), nullptr);
  EXPECT_EQ(VqSoundGetErrorName(static_cast<i32>(0x88780079)), nullptr);
}

TEST(SoundInitVxd, VersionsOfDriverFiles) {
  vqtest::TempDir dir;
  struct Row {
    const char* what;
    std::vector<u8> file;
    u32 ok, major, minor, build;
    u32 error;  // last error of the size query
  };
  std::vector<u8> notMz = vqdata::BuildVxd(4, 6, 650);
  notMz[0] = 'N';
  std::vector<u8> notLe = vqdata::BuildVxd(4, 6, 650);
  notLe[0x81] = 'X';
  std::vector<u8> cut = vqdata::BuildVxd(4, 6, 650);
  cut.resize(cut.size() - 10);  // the resource runs past the end
  std::vector<u8> bigData = vqdata::BuildVxd(4, 6, 650);
  bigData[0x140 + 8] = 0xFF;  // data larger than its resource
  std::vector<u8> noSignature = vqdata::BuildVxd(4, 6, 650);
  // One zeroed byte spoils the signature but no size, so the size query succeeds with error 0
  // while the version lookup fails.
  noSignature[0x140 + 12 + 20] = 0;
  // Error 1812 stands for a file that has no version resource; a broken structure gives 11.
  const std::vector<Row> rows = {
      {"4.6.0.650", vqdata::BuildVxd(4, 6, 650), 1, 4, 6, 650, 0},
      {"4.12.0.1035", vqdata::BuildVxd(4, 12, 1035), 1, 4, 12, 1035, 0},
      {"no version resource", vqdata::BuildVxd(4, 6, 650, "norsrc"), 0, 0, 0, 0, 1812},
      {"LE offset past the end", vqdata::BuildVxd(4, 6, 650, "lepast"), 0, 0, 0, 0, 11},
      {"not MZ", notMz, 0, 0, 0, 0, 11},
      {"not LE", notLe, 0, 0, 0, 0, 11},
      {"resource past the end", cut, 0, 0, 0, 0, 11},
      {"data past its resource", bigData, 0, 0, 0, 0, 11},
      {"no fixed information", noSignature, 0, 0, 0, 0, 0},
      {"ten bytes", std::vector<u8>(10, 'M'), 0, 0, 0, 0, 11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string host = dir / "DRIVER.VXD";
    vqtest::WriteText(host, std::string(r.file.begin(), r.file.end()));
    const std::string path = PlatHostToGamePath(host);
    const u32 size = VqSoundGetVxdVersionSize(path.c_str());
    // Read at once, since a later call may set the last error anew.
    EXPECT_EQ(PlatGetLastError(), r.error);
    EXPECT_EQ(size != 0, r.ok || r.error == 0);
    u32 major = 0, minor = 0, build = 0;
    EXPECT_EQ(VqSoundGetDriverVersion(path.c_str(), &major, &minor, &build), r.ok);
    EXPECT_EQ(major, r.major);
    EXPECT_EQ(minor, r.minor);
    EXPECT_EQ(build, r.build);
  }
  // A buffer too small: 122 and the size wanted; one large enough is zeroed past the data.
  const std::string host = dir / "DRIVER.VXD";
  // The last row left ten bytes in DRIVER.VXD, so a good file is written again.
  std::vector<u8> good = vqdata::BuildVxd(4, 6, 650);
  vqtest::WriteText(host, std::string(good.begin(), good.end()));
  const std::string path = PlatHostToGamePath(host);
  u8 buffer[100];
  // The fill makes the zero found at buffer[99] proof of a write, since the data ends at 72.
  std::memset(buffer, 0xAA, sizeof(buffer));
  // size goes in as the room offered and comes out as the room wanted: 10 in, 72 out, even though
  // the call fails. For that reason it is set to 100 before the second call.
  u32 size = 10;
  EXPECT_EQ(VqSoundReadVxdVersion(path.c_str(), &size, buffer), 0u);
  EXPECT_EQ(PlatGetLastError(), 122u);
  EXPECT_EQ(size, 72u);
  size = 100;
  EXPECT_EQ(VqSoundReadVxdVersion(path.c_str(), &size, buffer), 1u);
  EXPECT_EQ(size, 72u);
  EXPECT_EQ(buffer[99], 0);
  EXPECT_EQ(VqSoundGetDriverVersion((path + ".missing").c_str(), nullptr, nullptr, nullptr), 0u);
}

}  // namespace
