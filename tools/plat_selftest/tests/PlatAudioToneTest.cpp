// The tone tool on SDL's disk driver: the file holds what the mixer gave SDL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "VqTest.h"

namespace {

// What one run leaves behind: the process result and the interleaved stereo samples, two per
// frame. The samples stay empty when the output file cannot be read.
struct ToneRun {
  vqtest::RunResult result;
  std::vector<i16> samples;  // left, right, ...
};

ToneRun Tone(const vqtest::TempDir& dir, const std::vector<std::string>& args, bool headless = false) {
  std::string file = dir / "out.raw";
  std::vector<std::string> argv = {vqtest::BinDir() + "/plat_selftest"};
  argv.insert(argv.end(), args.begin(), args.end());
  ToneRun r;
  // The environment, not an option, selects SDL's disk driver, and a delay of 0 keeps the run from
  // waiting in real time.
  r.result = vqtest::RunProgram(argv, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file, "SDL_DISKAUDIODELAY=0",
                                       "VQ_HEADLESS=" + std::string(headless ? "1" : "0")});
  std::vector<u8> bytes;
  // Two bytes make one sample, low byte first: 0x40 then 0x1F gives 0x1F40, or 8000. An odd last
  // byte is dropped.
  if (PlatFileReadAll(file.c_str(), &bytes))
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      r.samples.push_back(static_cast<i16>(bytes[i] | bytes[i + 1] << 8));
  return r;
}

// Checks that the left channel holds the whole sine, from its first sample.
void ExpectSine(const std::vector<i16>& s, u32 hz, u32 ms, bool rightSilent) {
  // 400 ms at 22050 frames a second gives 8820 frames.
  const u32 frames = ms * 22050 / 1000;
  std::size_t first = 0;
  while (first < s.size() / 2 && s[first * 2] == 0) ++first;
  // The sine's own first sample is 0, so at least one zero frame must precede the first sound. An
  // empty file stops here, an all-silent one at the length check below.
  ASSERT_GT(first, 0u) << "no tone in the file";
  --first;  // the sine starts at 0
  ASSERT_LE((first + frames) * 2, s.size());
  i32 peak = 0;
  for (u32 n = 0; n < frames; ++n) {
    // At 440 Hz frame 1 is 8000 * sin(0.1254), which rounds to 1000.
    i32 want = static_cast<i32>(std::lround(8000.0 * std::sin(2.0 * 3.14159265358979323846 * hz * n / 22050)));
    ASSERT_EQ(s[(first + n) * 2], want) << "frame " << n;
    ASSERT_EQ(s[(first + n) * 2 + 1], rightSilent ? 0 : want) << "frame " << n;
    peak = std::max(peak, static_cast<i32>(s[(first + n) * 2]));
  }
  EXPECT_EQ(peak, 8000);
  // From here on i counts samples, not frames, so both channels must be silent.
  for (std::size_t i = (first + frames) * 2; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "after the tone";
}

TEST(PlatAudioTone, TheDiskDriverHoldsTheSineAndThePanSilencesTheRight) {
  vqtest::TempDir dir;
  ToneRun centre = Tone(dir, {"--tone", "440", "--ms", "400"});
  ASSERT_EQ(centre.result.exitCode, 0) << centre.result.err;
  EXPECT_EQ(centre.result.out, "audio sdl\n");
  ExpectSine(centre.samples, 440, 400, false);

  // Without --ms the tone lasts a second.
  ToneRun left = Tone(dir, {"--tone", "440", "--pan", "-10000"});
  ASSERT_EQ(left.result.exitCode, 0) << left.result.err;
  ExpectSine(left.samples, 440, 1000, true);
}

TEST(PlatAudioTone, HeadlessUsesTheNullDeviceAndBadOptionsAreRefused) {
  vqtest::TempDir dir;
  ToneRun r = Tone(dir, {"--tone", "440", "--ms", "400"}, true);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "audio null\n");
  // The disk driver's variables are set here too, so an empty result shows that the headless run
  // did not go through it.
  EXPECT_TRUE(r.samples.empty());
  // In turn: no tone, a tone that is no number, a pan out of range, an option without its value
  // and an unknown option.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--ms", "5"}, {"--tone", "x", "--ms", "5"}, {"--ms", "5", "--tone", "440", "--pan", "20000"},
           {"--tone", "440", "--ms"}, {"--beep", "1"}}) {
    ToneRun b = Tone(dir, bad);
    EXPECT_EQ(b.result.exitCode, 2) << bad[0];
    EXPECT_NE(b.result.err.find("usage:"), std::string::npos);
  }
  ToneRun help = Tone(dir, {"--help"});
  EXPECT_EQ(help.result.exitCode, 0);
  EXPECT_NE(help.result.out.find("--tone HZ"), std::string::npos);
}

}  // namespace
