// Sound start-up's pieces that stand without a device: the options kept in
// the registry, the names of result codes and the version reader of driver
// files over fixture files (sound, without a resource, with offsets outside).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatPath.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "kit/VxdWriter.h"
#include "media/VqSound.h"

namespace {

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
  noSignature[0x140 + 12 + 20] = 0;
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
  std::vector<u8> good = vqdata::BuildVxd(4, 6, 650);
  vqtest::WriteText(host, std::string(good.begin(), good.end()));
  const std::string path = PlatHostToGamePath(host);
  u8 buffer[100];
  std::memset(buffer, 0xAA, sizeof(buffer));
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
