// One second of 32 channels (16 mono, 16 stereo, mixed volumes and pans)
// through the mixer's passes and the layer's software mixer, beside the same
// sources summed with fixed gains in a plain loop: the goal is at most twice
// the plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "kit/WaveWriter.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

// Runs the same 32 tones through two mixers. Sources makes each tone both as raw samples and as a
// wave image; BM_SoundMix32 hands the images to channels and drives the mixer itself, while
// BM_SoundMixPlain reads the raw samples. Both produce twenty blocks of 1102 stereo frames per
// iteration, so their times compare directly.
constexpr u32 kRate = 22050;
constexpr u32 kPasses = 20;  // 50 ms each
constexpr u32 kChannels = 32;

struct Source {
  u32 channels;
  std::vector<i16> samples;  // interleaved, one second
  std::vector<u8> image;
  // In the plain loop volume 255 is full gain and pan 128 the centre; a lower pan turns the right
  // side down, a higher one the left.
  u32 volume, pan;
};

std::vector<Source> Sources() {
  std::vector<Source> out;
  for (u32 i = 0; i < kChannels; ++i) {
    Source s;
    s.channels = i < 16 ? 1 : 2;
    s.samples = vqdata::WaveTone(s.channels, kRate, 200 + 37 * i, kRate, 2000);
    vqdata::WaveSound w;
    w.channels = s.channels;
    w.samples = s.samples;
    std::string why;
    vqdata::BuildWave(w, "", &s.image, &why);
    // Volumes stay within 80 to 255, so no source is silent: source 4 gets 80 + 212 % 176 = 116,
    // and pan 388 % 256 = 132.
    s.volume = 80 + (i * 53) % 176;
    s.pan = (i * 97) % 256;
    out.push_back(std::move(s));
  }
  return out;
}

void BM_SoundMix32(benchmark::State& state) {
  PlatLayerSetHeadless(true);
  PlatSoundProfile profile;
  profile.mixerDevice = true;
  PlatSoundSetProfile(&profile);
  VqSoundInit(0, 0);
  auto* device = static_cast<PlatSoundDevice*>(VqSoundIsEnabled());
  if (!device) {
    state.SkipWithError("sound did not start");
    return;
  }
  // With the thread stopped, passes run where the timed loop calls them, one before each rendered
  // block.
  VqSoundStopMixerThread();
  std::vector<Source> sources = Sources();
  std::vector<SoundChannel*> channels;
  for (Source& s : sources) {
    SoundChannel* c = VqSoundChannelCreate(s.channels == 2 ? u32{SOUND_CHANNEL_STEREO} : 0u, 0);
    VqSoundChannelReset(c);
    // Iterations follow on from each other, so a one-second sound that did not loop would run out
    // and leave later ones less to mix.
    VqSoundChannelSetLoop(c, 1);
    VqSoundChannelSetSample(c, s.image.data(), static_cast<u32>(s.image.size()));
    VqSoundChannelApplyVolume(c, s.volume);
    VqSoundChannelSetPan(c, s.pan);
    VqSoundChannelPlay(c);
    channels.push_back(c);
  }
  std::vector<i16> out(static_cast<std::size_t>(kRate / kPasses + 1) * 2);
  for (auto _ : state) {
    for (u32 p = 0; p < kPasses; ++p) {
      VqSoundMixerPass();
      PlatSoundMixerRender(device, out.data(), kRate / kPasses);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // The channels were given pointers into the sources' images, so they are freed while that vector
  // still lives.
  for (SoundChannel* c : channels) VqSoundChannelFree(c);
  VqSoundShutdown();
  PlatSoundSetProfile(nullptr);
}
BENCHMARK(BM_SoundMix32)->Name("SoundMix32")->Unit(benchmark::kMillisecond);

void BM_SoundMixPlain(benchmark::State& state) {
  const std::vector<Source> sources = Sources();
  std::vector<float> left(sources.size()), right(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const float g = sources[i].volume / 255.0f;
    // Source 1 has volume 133 and pan 97: g is 0.52 and pan -0.24, so left stays 0.52 and right
    // drops to 0.40.
    const float pan = (static_cast<float>(sources[i].pan) - 128.0f) / 128.0f;
    left[i] = g * (pan > 0 ? 1 - pan : 1);
    right[i] = g * (pan < 0 ? 1 + pan : 1);
  }
  // 22050 / 20 truncates to 1102, so the last block ends at frame 22040, inside the one second of
  // samples.
  const u32 block = kRate / kPasses;
  std::vector<float> sums(static_cast<std::size_t>(block) * 2);
  std::vector<i16> out(sums.size());
  for (auto _ : state) {
    for (u32 p = 0; p < kPasses; ++p) {
      std::fill(sums.begin(), sums.end(), 0.0f);
      for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        const i16* x = s.samples.data() + static_cast<std::size_t>(p) * block * s.channels;
        for (u32 f = 0; f < block; ++f) {
          // For mono both indexes are the same, so one sample feeds both sides; for stereo the
          // second is the right sample.
          const float l = x[f * s.channels], r = x[f * s.channels + s.channels - 1];
          sums[f * 2] += l * left[i];
          sums[f * 2 + 1] += r * right[i];
        }
      }
      for (std::size_t k = 0; k < sums.size(); ++k) {
        const float v = std::nearbyint(sums[k]);
        // Clamped before the cast, since converting a float outside the i16 range is undefined.
        out[k] = static_cast<i16>(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_SoundMixPlain)->Name("SoundMixPlain")->Unit(benchmark::kMillisecond);

}  // namespace
