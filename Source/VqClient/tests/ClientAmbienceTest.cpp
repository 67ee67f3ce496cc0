// The level's ambience over a sound table with two environments: the loop
// of the environment, its cut when the player walks into another one, the
// event sounds' intervals and places, and the floor-material groups of a
// newly entered level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ClientFxKit.h"
#include "SoundRequests.h"
#include "VqClient/Sound/Ambience.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"

namespace {

constexpr i32 kLevelA = 2, kLevelB = 3;
constexpr i32 kDayA = 52, kNightA = 53, kDayB = 54, kEventA = 72;

std::vector<const SoundInstance*> LiveOf(i32 row) {
  std::vector<const SoundInstance*> out;
  const SoundInstance* pool = SoundInstancePool();
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
    if (pool[i].inUse && pool[i].sound == row && !pool[i].stopping) out.push_back(&pool[i]);
  return out;
}

class ClientAmbience : public vqtest::ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    if (HasFatalFailure()) return;
    std::string sounds = "Sound\tFilename\tVolume\tLoop\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t0\t-1\t-1\t-1\r\n";
    for (i32 r = 1; r <= 2900; ++r)
      sounds += "r" + std::to_string(r) + "\tr.wav\t255\t" + (r >= 52 && r <= 71 ? "1" : "0") + "\t-1\t-1\t-1\r\n";
    const std::string environs =
        "Song\tDay Ambience\tNight Ambience\tDay Event\tNight Event\tEvent Delay\tMaterial 1\tMaterial 2\r\n"
        "0\t0\t0\t0\t0\t0\t0\t0\r\n"
        "0\t52\t53\t72\t72\t300\t2\t0\r\n"
        "0\t54\t55\t0\t0\t0\t1\t3\r\n";
    SoundTablesLoadFrom(soundrequests::Block(sounds), static_cast<u32>(sounds.size()), soundrequests::Block(environs),
                        static_cast<u32>(environs.size()));
    SoundInstancesInit();
    for (i32 level : {kLevelA, kLevelB}) m_kept.push_back(DataTablesGetLevelsRecord(level)->nSoundEnv);
    DataTablesGetLevelsRecord(kLevelA)->nSoundEnv = 1;
    DataTablesGetLevelsRecord(kLevelB)->nSoundEnv = 2;
  }
  void TearDown() override {
    if (m_kept.size() == 2) {
      DataTablesGetLevelsRecord(kLevelA)->nSoundEnv = m_kept[0];
      DataTablesGetLevelsRecord(kLevelB)->nSoundEnv = m_kept[1];
    }
    soundrequests::Stop();
    ClientFxKit::TearDown();
  }
  void Enter(i32 level) { m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = level; }
  static i32 Refs(i32 row) { return SoundGetEntry(row)->nRefCount; }
  std::vector<u8> m_kept;
};

TEST_F(ClientAmbience, TheEnvironmentsLoopPlaysAndAnotherEnvironmentCutsIt) {
  Enter(kLevelA);
  AmbienceUpdate(0);
  const i32 a = AmbienceGetRow();
  EXPECT_TRUE(a == kDayA || a == kNightA);
  EXPECT_EQ(LiveOf(a).size(), 1u);
  AmbienceUpdate(1);
  EXPECT_EQ(LiveOf(a).size(), 1u) << "one loop, not one a tick";
  Enter(kLevelB);
  AmbienceUpdate(2);
  const i32 b = AmbienceGetRow();
  EXPECT_TRUE(b == kDayB || b == kDayB + 1);
  EXPECT_TRUE(LiveOf(a).empty()) << "the old loop is cut at once";
  EXPECT_EQ(LiveOf(b).size(), 1u);
  // The reset stops the loop and forgets it.
  AmbienceReset();
  EXPECT_TRUE(LiveOf(b).empty());
  EXPECT_EQ(AmbienceGetRow(), 0);
}

TEST_F(ClientAmbience, EventSoundsComeEvery200To400FramesToEitherSide) {
  Enter(kLevelA);
  std::set<u32> seen;
  std::vector<u32> starts;
  i32 left = 0, right = 0;
  for (u32 now = 0; now < 5000; ++now) {
    AmbienceUpdate(now);
    for (const SoundInstance* in : LiveOf(kEventA)) {
      if (!seen.insert(in->handle).second) continue;
      starts.push_back(now);
      EXPECT_GE(std::abs(in->x), 450.0f) << now;
      EXPECT_LE(std::abs(in->x), 750.0f) << now;
      EXPECT_GE(in->y, -100.0f) << now;
      EXPECT_LE(in->y, 100.0f) << now;
      (in->x < 0 ? left : right)++;
    }
  }
  ASSERT_GE(starts.size(), 10u);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 200u) << i;
    EXPECT_LE(starts[i] - starts[i - 1], 400u) << i;
  }
  EXPECT_LT(starts[0], 400u) << "the first comes at a random phase";
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(ClientAmbience, ANewLevelReferencesItsFloorMaterials) {
  Enter(kLevelA);
  AmbienceUpdate(0);
  for (i32 row : {2724, 2748, 2772, 2796, 2820, 2844}) EXPECT_EQ(Refs(row), 1) << row;
  EXPECT_EQ(Refs(2720), 0);
  AmbienceUpdate(1);
  EXPECT_EQ(Refs(2724), 1) << "once a level";
  Enter(kLevelB);
  AmbienceUpdate(2);
  EXPECT_EQ(Refs(2724), 0) << "the old level's groups are cleared";
  for (i32 row : {2720, 2744, 2728, 2752}) EXPECT_EQ(Refs(row), 1) << row;
}

}  // namespace
