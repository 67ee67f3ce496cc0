// The level's ambience over a sound table with two environments: the loop
// of the environment, its cut when the player walks into another one, the
// event sounds' intervals and places, and the floor-material groups of a
// newly entered level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ClientSoundLevelKit.h"
#include "VqClient/Sound/Ambience.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"

namespace {

// Drives the client's ambience by calling AmbienceUpdate with hand-picked frame numbers and
// reading back the live sounds and reference counts. SetUp loads a sound table and an environment
// table built as text, then each test enters a level and ticks. Enter only moves the player, so
// the tests see a change of environment after the next AmbienceUpdate call.
constexpr i32 kDayA = 52, kNightA = 53, kDayB = 54, kEventA = 72;

class ClientAmbience : public vqtest::ClientSoundLevelKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is tested here
    // before the tables are loaded.
    if (HasFatalFailure()) return;
    std::string sounds = "Sound\tFilename\tVolume\tLoop\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t0\t-1\t-1\t-1\r\n";
    // Rows 52 to 71 loop and the others do not, so the day and night rows 52 to 55 are loops while
    // event row 72 plays once. The rows run to 2900 because the material groups reach row 2844.
    for (i32 r = 1; r <= 2900; ++r)
      sounds += "r" + std::to_string(r) + "\tr.wav\t255\t" + (r >= 52 && r <= 71 ? "1" : "0") + "\t-1\t-1\t-1\r\n";
    LoadSounds(sounds,
               "Song\tDay Ambience\tNight Ambience\tDay Event\tNight Event\tEvent Delay\tMaterial 1\tMaterial 2\r\n"
               "0\t0\t0\t0\t0\t0\t0\t0\r\n"
               "0\t52\t53\t72\t72\t300\t2\t0\r\n"
               "0\t54\t55\t0\t0\t0\t1\t3\r\n");
  }
  static i32 Refs(i32 row) { return SoundGetEntry(row)->nRefCount; }
};

TEST_F(ClientAmbience, TheEnvironmentsLoopPlaysAndAnotherEnvironmentCutsIt) {
  Enter(kLevelA);
  AmbienceUpdate(0);
  const i32 a = AmbienceGetRow();
  // The test does not set the time of day, so either row of the environment will do.
  EXPECT_TRUE(a == kDayA || a == kNightA);
  EXPECT_EQ(vqtest::LiveSounds(a).size(), 1u);
  AmbienceUpdate(1);
  EXPECT_EQ(vqtest::LiveSounds(a).size(), 1u) << "one loop, not one a tick";
  Enter(kLevelB);
  AmbienceUpdate(2);
  const i32 b = AmbienceGetRow();
  EXPECT_TRUE(b == kDayB || b == kDayB + 1);
  EXPECT_TRUE(vqtest::LiveSounds(a).empty()) << "the old loop is cut at once";
  EXPECT_EQ(vqtest::LiveSounds(b).size(), 1u);
  // The reset stops the loop and forgets it.
  AmbienceReset();
  EXPECT_TRUE(vqtest::LiveSounds(b).empty());
  EXPECT_EQ(AmbienceGetRow(), 0);
}

TEST_F(ClientAmbience, EventSoundsComeEvery200To400FramesToEitherSide) {
  Enter(kLevelA);
  std::set<u32> seen;
  std::vector<u32> starts;
  i32 left = 0, right = 0;
  for (u32 now = 0; now < 5000; ++now) {
    AmbienceUpdate(now);
    for (const SoundInstance* in : vqtest::LiveSounds(kEventA)) {
      // An event sound can stay live over several ticks; its handle makes it count once, at the
      // frame it was first seen.
      if (!seen.insert(in->handle).second) continue;
      starts.push_back(now);
      EXPECT_GE(std::abs(in->x), 450.0f) << now;
      EXPECT_LE(std::abs(in->x), 750.0f) << now;
      EXPECT_GE(in->y, -100.0f) << now;
      EXPECT_LE(in->y, 100.0f) << now;
      (in->x < 0 ? left : right)++;
    }
  }
  // The first event comes by frame 399 and gaps are at most 400, so 5000 frames hold at least 12
  // starts.
  ASSERT_GE(starts.size(), 10u);
  for (size_t i = 1; i < starts.size(); ++i) {
    // The table's delay is 300, and the accepted gaps run from two thirds of it, 200, to four
    // thirds, 400.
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
  // Material m owns the rows 2720 + 4 * (m - 1) + 24 * k: material 2 gives 2724, 2748 and on to
  // 2844 for k = 5.
  for (i32 row : {2724, 2748, 2772, 2796, 2820, 2844}) EXPECT_EQ(Refs(row), 1) << row;
  EXPECT_EQ(Refs(2720), 0);
  AmbienceUpdate(1);
  EXPECT_EQ(Refs(2724), 1) << "once a level";
  Enter(kLevelB);
  AmbienceUpdate(2);
  EXPECT_EQ(Refs(2724), 0) << "the old level's groups are cleared";
  // Level B's materials are 1 and 3, whose first two rows are 2720, 2744 and 2728, 2752.
  for (i32 row : {2720, 2744, 2728, 2752}) EXPECT_EQ(Refs(row), 1) << row;
}

}  // namespace
