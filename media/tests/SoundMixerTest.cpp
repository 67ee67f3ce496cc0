// Channels heard through the layer's software mixer: levels and pans as the
// output's sides carry them, and the mixer thread's passes on the layer clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "SoundFixture.h"

namespace {

using soundtest::Wave;

class SoundMixerRun : public soundtest::SoundRun {
 protected:
  void SetUp() override {
    PlatSoundProfile p;
    p.mixerDevice = true;
    Start(&p);
    m_device = static_cast<PlatSoundDevice*>(VqSoundIsEnabled());
    ASSERT_STREQ(PlatSoundDeviceKind(m_device), "mixer");
  }
  // RMS of each side over frames of output.
  std::pair<double, double> Render(u32 frames) {
    std::vector<i16> out(static_cast<std::size_t>(frames) * 2);
    EXPECT_TRUE(PlatSoundMixerRender(m_device, out.data(), frames));
    double l = 0, r = 0;
    for (u32 i = 0; i < frames; ++i) {
      l += static_cast<double>(out[i * 2]) * out[i * 2];
      r += static_cast<double>(out[i * 2 + 1]) * out[i * 2 + 1];
    }
    return {std::sqrt(l / frames), std::sqrt(r / frames)};
  }
  PlatSoundDevice* m_device = nullptr;
};

TEST_F(SoundMixerRun, LevelsAndPansOnBothSides) {
  const std::vector<u8> tone = Wave(vqdata::WaveTone(1, 22050, 441, 6615, 8000));
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  auto play = [&](u32 volume, u32 pan) {
    VqSoundChannelReset(c);
    EXPECT_EQ(VqSoundChannelSetSample(c, tone.data(), static_cast<u32>(tone.size())), 1u);
    VqSoundChannelApplyVolume(c, volume);
    VqSoundChannelSetPan(c, pan);
    VqSoundChannelPlay(c);
    auto sides = Render(4410);  // whole periods of 441 Hz
    VqSoundChannelStop(c);
    return sides;
  };
  const auto full = play(255, 128);
  ASSERT_NEAR(full.first, 8000 / std::sqrt(2.0), 40);
  EXPECT_NEAR(full.second, full.first, 1);
  struct Case {
    u32 volume, pan;
    double left, right;  // against full volume in the centre
  };
  const Case cases[] = {{128, 128, 0.502, 0.502}, {255, 0, 1.0, 0.0},     {255, 255, 0.0, 1.0},
                        {255, 64, 1.0, 0.504},    {255, 192, 0.497, 1.0}, {0, 128, 0.0, 0.0}};
  for (const Case& k : cases) {
    const auto s = play(k.volume, k.pan);
    EXPECT_NEAR(s.first / full.first, k.left, 0.01) << k.volume << " " << k.pan;
    EXPECT_NEAR(s.second / full.second, k.right, 0.01) << k.volume << " " << k.pan;
  }
  VqSoundChannelFree(c);
}

TEST_F(SoundMixerRun, ThreadPassesFollowTheLayerClock) {
  const std::vector<u8> shortSound = Wave(vqdata::WaveTone(1, 22050, 441, 1000, 8000));
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  VqSoundChannelReset(c);
  ASSERT_EQ(VqSoundChannelSetSample(c, shortSound.data(), static_cast<u32>(shortSound.size())), 1u);
  VqSoundChannelPlay(c);
  Render(1500);  // past its end
  PlatTestClockEnable(true);
  VqSoundStartMixerThread();
  ASSERT_TRUE(VqSoundMixerThreadRunning());
  // Real time passes, the layer clock does not: no pass yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 1u);
  PlatSleep(60);  // moves the layer clock past one pass
  for (int i = 0; i < 400 && VqSoundChannelIsPlaying(c); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);
  VqSoundStopMixerThread();
  EXPECT_FALSE(VqSoundMixerThreadRunning());
  PlatTestClockEnable(false);
  VqSoundChannelFree(c);
}

}  // namespace
