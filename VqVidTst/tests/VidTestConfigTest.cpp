// The video configuration in the two registry hives: the chosen device under
// both (or the user's alone when the machine's store cannot be written), the
// candidate slots, and their reading back with its early stop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/PlatRegistry.h"
#include "VqTest.h"
#include "VqVidTst/VidTestConfig.h"

namespace {

// Must stay equal to the path in VidTestConfig.cpp, whose own constant is local to that file;
// otherwise the reads here look at another key.
constexpr const char* kKey = "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig";

// size goes in as the room at data and comes back as the stored length, so callers set it again
// before each read. A hive without the key answers false, as a missing value does.
bool Read(PlatHive hive, const char* name, void* data, u32* size) {
  PlatRegKey* key = nullptr;
  if (PlatRegOpenKey(hive, kKey, PLAT_KEY_READ, &key) != 0) return false;
  u32 type = 0;
  bool ok = PlatRegQueryValue(key, name, &type, data, size) == 0;
  PlatRegCloseKey(key);
  return ok;
}

class VidTestConfig : public testing::Test {
 protected:
  void SetUp() override {
    // m_root is a member and so already exists here; the registry cache is dropped after the root
    // has changed, not before.
    PlatRegResetCache();
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  }
  void TearDown() override { PlatRegResetCache(); }
  void Candidate(u32 slot, const char* name, u32 flags, i32 recommend) {
    VidTestCandidate& c = gVidTestCandidates[slot];
    std::snprintf(c.name, sizeof(c.name), "%s", name);
    c.flags = flags;
    c.recommend = recommend;
    // Gives each slot its own bytes, 32 to 47 for slot 2, so GUIDs of different slots cannot be
    // taken for one another.
    for (u8 i = 0; i < 16; ++i) c.guid[i] = static_cast<u8>(slot * 16 + i);
  }
  vqtest::TempRoot m_root;
};

TEST_F(VidTestConfig, TheChoiceGoesToBothHivesOrTheUsersAlone) {
  Candidate(2, "OpenGL: test", 0x291, 2);
  VidTestWriteRenderChoice(1, 2);
  for (PlatHive hive : {PLAT_HKEY_CURRENT_USER, PLAT_HKEY_LOCAL_MACHINE}) {
    u32 render = 0, size = 4;
    ASSERT_TRUE(Read(hive, "Render", &render, &size)) << hive;
    EXPECT_EQ(render, 1u);
    char name[64] = {};
    size = sizeof(name);
    ASSERT_TRUE(Read(hive, "DeviceName", name, &size));
    EXPECT_EQ(size, 13u) << "the name with its terminating zero";
    // Larger than a GUID, so the 16 checked below is the stored length and not the limit of the
    // buffer.
    u8 guid[32];
    size = sizeof(guid);
    ASSERT_TRUE(Read(hive, "GUID", guid, &size));
    EXPECT_EQ(size, 16u);
  }
  // A machine store that cannot be written: the user's values alone.
  vqtest::TempRoot fresh;
  // The order counts: the new root first, then the reset, and then the store path, which has to
  // lie under the new root.
  PlatRegResetCache();
  const std::string machine = PlatRegGetStorePath(PLAT_HKEY_LOCAL_MACHINE);
  std::filesystem::remove(machine);
  // create_directories answers true only when it made a folder, which is why whatever stood at the
  // path is removed first.
  ASSERT_TRUE(std::filesystem::create_directories(machine)) << machine;  // a folder where its file would be
  VidTestWriteRenderChoice(1, 2);
  u32 render = 0, size = 4;
  EXPECT_TRUE(Read(PLAT_HKEY_CURRENT_USER, "Render", &render, &size));
  size = 4;
  EXPECT_FALSE(Read(PLAT_HKEY_LOCAL_MACHINE, "Render", &render, &size));
  std::filesystem::remove_all(machine);
}

TEST_F(VidTestConfig, AUserRecommendationStopsTheMachinesReadingForLaterSlots) {
  // The machine recommends slots 1 and 3; the user recommends slot 2 only.
  Candidate(1, "machine one", 1, 2);
  Candidate(3, "machine three", 1, 2);
  // Each store writes both hives, so the user's copies of the names and recommendations are
  // deleted again below.
  VidTestStoreRecommendation(1);
  VidTestStoreRecommendation(3);
  PlatRegKey* key = nullptr;
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey, &key), 0u);
  const u32 two = 2;
  PlatRegSetValue(key, "Recommend2", PLAT_REG_DWORD, &two, 4);
  PlatRegSetValue(key, "DeviceName2", PLAT_REG_SZ, "user two", 9);
  PlatRegDeleteValue(key, "Recommend1");
  PlatRegDeleteValue(key, "Recommend3");
  PlatRegDeleteValue(key, "DeviceName1");
  PlatRegDeleteValue(key, "DeviceName3");
  PlatRegCloseKey(key);
  // Emptied so that whatever the slots hold after the load came from the registry.
  std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  // Slot 0 has nothing, and slot 1 has no recommendation under the user but a 2 under the machine,
  // which already counts as found. Slots 2 and 3 are then read from the user alone, where slot 3
  // has neither name nor recommendation left.
  EXPECT_EQ(VidTestLoadRecommendations(), 1u);
  EXPECT_STREQ(gVidTestCandidates[1].name, "machine one") << "read from the machine before anything was found";
  EXPECT_STREQ(gVidTestCandidates[2].name, "user two");
  EXPECT_STREQ(gVidTestCandidates[3].name, "") << "the machine is not read once a slot is recommended";
  EXPECT_EQ(gVidTestCandidates[3].recommend, 0);
}

TEST_F(VidTestConfig, NothingRecommendedAnswersZeroAndAFullNameStaysTerminated) {
  EXPECT_EQ(VidTestLoadRecommendations(), 0u);
  PlatRegKey* key = nullptr;
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey, &key), 0u);
  // Fills all 256 bytes of the name field with no zero among them. The load turns the last byte
  // into the terminator, so 255 characters come back.
  std::string longName(256, 'x');
  PlatRegSetValue(key, "DeviceName0", PLAT_REG_BINARY, longName.data(), 256);
  // Its first byte is 9, so the zero expected in guid[0] below shows that nothing of the short
  // value was copied.
  const u8 shortGuid[12] = {9};
  PlatRegSetValue(key, "GUID0", PLAT_REG_BINARY, shortGuid, 12);
  PlatRegCloseKey(key);
  EXPECT_EQ(VidTestLoadRecommendations(), 0u);
  EXPECT_EQ(std::string(gVidTestCandidates[0].name), longName.substr(0, 255));
  EXPECT_EQ(gVidTestCandidates[0].guid[0], 0) << "a GUID of another size is left out";
}

}  // namespace
