/*
 * Builds WAVE files from text descriptions and measures WAVE files or headerless samples.
 * WavCommand picks one of two independent paths by the first word. Make turns the source text into
 * a sound and then into a file image in memory, and opens the output only once that image exists.
 * Info locates the sample data in the bytes it read, narrows it to a stretch of frames and walks
 * that stretch for each channel, and again for each requested tone. Errors go through Fail to
 * stderr and give status 1.
 */
#include "SoundCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/WaveWriter.h"
#include "media/VqSoundChannel.h"
#include "tools/ToolArgs.h"

namespace vqdata {

namespace {

const char kWavHelp[] =
    "usage: vqdata wav make SRC --out FILE [--break fmt14|datafirst|rate44100|bits8|empty|cut]\n"
    "       vqdata wav info FILE [--raw] [--from MS] [--ms MS] [--tone HZ]...\n"
    "\n"
    "make    writes the WAVE file of a sound source (data/sfx/NAME.txt: \"format\n"
    "        CHANNELS [RATE [BITS]]\", then \"tone HZ LEN AMP\", \"click LEN AMP\"\n"
    "        and \"silence LEN\" lines; LEN in milliseconds, or frames with an\n"
    "        \"f\"). --break spoils it: a format chunk of 14 bytes, the data chunk\n"
    "        before the format, 44100 Hz, 8 bits, no samples, or the file cut\n"
    "        inside its data.\n"
    "info    prints the format, the data bytes, and per channel the peak, the\n"
    "        RMS and the largest step between neighbouring samples; --tone HZ\n"
    "        adds the amplitude of that frequency. --raw reads 16-bit stereo\n"
    "        22050 Hz samples without a header (what SDL's disk driver writes);\n"
    "        --from and --ms measure a stretch only.\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "vqdata: wav: %s\n", why.c_str());
  return 1;
}

// An empty file is a success and leaves out empty, so Info has to test for that before it parses.
bool ReadAll(const std::string& path, std::vector<u8>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

int Make(const std::vector<std::string>& args) {
  std::string source, out, spoil;
  for (size_t i = 1; i < args.size(); ++i) {
    // An option that needs a value but stands last fails this test and ends in the unknown option
    // branch: "make a.txt --out" reports --out.
    const bool more = i + 1 < args.size();
    if (args[i] == "--out" && more) {
      out = args[++i];
    } else if (args[i] == "--break" && more) {
      spoil = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail("unknown option " + args[i]);
    } else if (source.empty()) {
      source = args[i];
    } else {
      return Fail("one source only");
    }
  }
  if (source.empty() || out.empty()) return Fail("make needs SRC and --out FILE (vqdata wav --help)");
  std::vector<u8> text;
  if (!ReadAll(source, &text)) return Fail("cannot read " + source);
  WaveSound sound;
  std::vector<u8> image;
  std::string why;
  if (!ParseWaveSource(std::string(text.begin(), text.end()), &sound, &why)) return Fail(source + ": " + why);
  // The word after --break is not checked here; BuildWave gets it as typed, and an empty one when
  // the option is absent.
  if (!BuildWave(sound, spoil, &image, &why)) return Fail(why);
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so a write that fails only then still shows in the test of
  // f below.
  f.close();
  if (!f) return Fail("cannot write " + out);
  return 0;
}

int Info(const std::vector<std::string>& args) {
  std::string path;
  bool raw = false;
  // A length of -1 stands for no --ms. The option refuses negative numbers, so it cannot be typed,
  // and --ms 0 stays a real, empty stretch.
  double from = 0, length = -1;
  std::vector<double> tones;
  for (size_t i = 1; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == "--raw") {
      raw = true;
    } else if ((args[i] == "--from" || args[i] == "--ms" || args[i] == "--tone") && more) {
      char* end = nullptr;
      const double v = std::strtod(args[i + 1].c_str(), &end);
      // Written as !(v >= 0) so that "nan", which strtod accepts, is refused along with negatives;
      // *end catches trailing text as in "10x". In the assignment below emplace_back runs only for
      // --tone, so repeated tones add up while a repeated --from or --ms replaces.
      if (*end || !(v >= 0)) return Fail(args[i] + " needs a number");
      (args[i] == "--from" ? from : args[i] == "--ms" ? length : tones.emplace_back()) = v;
      ++i;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail("unknown option " + args[i]);
    } else if (path.empty()) {
      path = args[i];
    } else {
      return Fail("one file only");
    }
  }
  if (path.empty()) return Fail("info needs a FILE (vqdata wav --help)");
  std::vector<u8> bytes;
  if (!ReadAll(path, &bytes)) return Fail("cannot read " + path);
  // The format assumed for --raw: 4 bytes a frame at 22050 Hz make 88200 bytes a second. Without
  // --raw the parser gets it to fill in.
  PlatWaveFormat format{PLAT_WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16};
  const u8* data = bytes.data();
  u32 size = static_cast<u32>(bytes.size());
  if (!raw) {
    data = bytes.empty() ? nullptr : VqSoundParseWave(bytes.data(), &size, &format);
    if (!data) return Fail(path + ": no RIFF WAVE with a format and a data chunk");
  }
  std::printf("format %u channels %u Hz %u bits (tag %u)\n", format.channels, format.samplesPerSec,
              format.bitsPerSample, format.formatTag);
  std::printf("bytes %u\n", size);
  // Other formats end here with status 0 after their header is printed. The zero tests also
  // protect the divisions by channels and rate below.
  if (format.formatTag != PLAT_WAVE_FORMAT_PCM || format.bitsPerSample != 16 || format.channels == 0 ||
      format.samplesPerSec == 0)
    return 0;
  const u32 channels = format.channels, rate = format.samplesPerSec;
  // Division drops an incomplete last frame: 10 bytes of 16-bit stereo are 2 frames.
  const u64 frames = size / (2ull * channels);
  u64 first = static_cast<u64>(from * rate / 1000.0);
  // The end is taken from first before first is clamped, so clamping both keeps first <= last. At
  // 22050 Hz, --from 500 --ms 100 gives frames 11025 to 13230.
  u64 last = length < 0 ? frames : first + static_cast<u64>(length * rate / 1000.0);
  if (first > frames) first = frames;
  if (last > frames) last = frames;
  std::printf("frames %llu (measured %llu-%llu)\n", static_cast<unsigned long long>(frames),
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(last));
  // Samples are little-endian and interleaved by channel; the cast to i16 restores the sign, so
  // bytes FF FF read as -1.
  auto sample = [&](u64 frame, u32 c) {
    const u8* p = data + (frame * channels + c) * 2;
    return static_cast<double>(static_cast<i16>(p[0] | p[1] << 8));
  };
  const double kPi = 3.14159265358979323846;
  for (u32 c = 0; c < channels; ++c) {
    double peak = 0, sum = 0, step = 0;
    for (u64 f = first; f < last; ++f) {
      const double v = sample(f, c);
      peak = std::fmax(peak, std::fabs(v));
      sum += v * v;
      if (f > first) step = std::fmax(step, std::fabs(v - sample(f - 1, c)));
    }
    const double n = static_cast<double>(last - first);
    std::printf("channel %u peak %.0f rms %.2f step %.0f\n", c, peak, n > 0 ? std::sqrt(sum / n) : 0.0, step);
    for (double hz : tones) {
      // The amplitude of the frequency over the stretch (a single DFT bin).
      double re = 0, im = 0;
      for (u64 f = first; f < last; ++f) {
        const double a = 2 * kPi * hz * static_cast<double>(f - first) / rate;
        // A sine of amplitude A over whole periods sums to a length of A * n / 2, hence the factor
        // 2 / n when printing.
        re += sample(f, c) * std::cos(a);
        im -= sample(f, c) * std::sin(a);
      }
      std::printf("channel %u tone %.0f amplitude %.1f\n", c, hz, n > 0 ? 2 * std::hypot(re, im) / n : 0.0);
    }
  }
  return 0;
}

}  // namespace

int WavCommand(const std::vector<std::string>& args) {
  if (args.empty() || toolargs::WantsHelp(args)) {
    std::fputs(kWavHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "make") return Make(args);
  if (args[0] == "info") return Info(args);
  return Fail("unknown command " + args[0] + " (vqdata wav --help)");
}

}  // namespace vqdata
