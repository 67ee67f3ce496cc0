// Sound running on the headless layer for the channel, mixer and menu-sound
// tests, with the mixer thread stopped so each test runs the passes itself,
// and WAVE images of the kit's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "VqTest.h"
#include "kit/WaveWriter.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"

namespace soundtest {

inline const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A WAVE image of 16-bit samples (interleaved when stereo).
inline std::vector<u8> Wave(const std::vector<i16>& samples, u32 channels = 1, const std::string& spoil = "",
                            u32 rate = 22050) {
  vqdata::WaveSound s;
  s.channels = channels;
  s.rate = rate;
  s.samples = samples;
  std::vector<u8> image;
  std::string why;
  EXPECT_TRUE(vqdata::BuildWave(s, spoil, &image, &why)) << why;
  return image;
}

// Samples whose every byte tells its position: sample i is i (mod 32768).
inline std::vector<i16> Ramp(u32 count) {
  std::vector<i16> v(count);
  for (u32 i = 0; i < count; ++i) v[i] = static_cast<i16>(i & 0x7FFF);
  return v;
}

inline std::vector<u8> Peek(PlatSoundBuffer* buffer, u32 offset, u32 size) {
  std::vector<u8> out(size);
  EXPECT_TRUE(PlatSoundNullPeek(buffer, offset, out.data(), size));
  return out;
}

class SoundRun : public ::testing::Test {
 protected:
  void Start(const PlatSoundProfile* profile = nullptr) {
    ASSERT_TRUE(kLogToStderr);
    PlatLayerSetHeadless(true);
    PlatSoundSetProfile(profile);
    VqSoundInit(0, 0);
    ASSERT_NE(VqSoundIsEnabled(), nullptr);
    VqSoundStopMixerThread();
  }
  void SetUp() override { Start(); }
  void TearDown() override {
    VqSoundUiShutdown();
    VqSoundSetMenuMusic(0);
    VqSoundShutdown();
    PlatSoundSetProfile(nullptr);
  }
  vqtest::TempRoot m_root;
};

}  // namespace soundtest
