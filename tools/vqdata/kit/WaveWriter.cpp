/*
 * Turns sound descriptions into WAVE images and adds them to a kit. ParseWaveSource or WaveTone
 * fills a WaveSound with interleaved 16-bit samples, and BuildWave alone decides the stored
 * format, the chunk order and any spoiling. AddSounds runs the source files through both steps,
 * then has AddTracks make the menu tracks straight from WaveTone. Failures travel up as false with
 * a text.
 */
#include "kit/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kit/Kit.h"
#include "kit/KitText.h"

namespace fs = std::filesystem;

namespace vqdata {

// The null at the end stops the search in BuildWave, so new names go before it.
const char* const kWaveBreaks[] = {"fmt14", "datafirst", "rate44100", "bits8", "empty", "cut", nullptr};

namespace {

constexpr double kPi = 3.14159265358979323846;

// Returns false so that callers can return it directly; why may be null.
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

void Add32(std::vector<u8>& w, u32 v) {
  for (int i = 0; i < 4; ++i) w.push_back(static_cast<u8>(v >> (8 * i)));
}
void Add16(std::vector<u8>& w, u32 v) {
  w.push_back(static_cast<u8>(v));
  w.push_back(static_cast<u8>(v >> 8));
}
// Takes exactly four characters, which is why the format code is written "fmt " with a space.
void AddCode(std::vector<u8>& w, const char* code) {
  for (int i = 0; i < 4; ++i) w.push_back(static_cast<u8>(code[i]));
}

// Milliseconds, or frames with an "f" after the number.
bool Length(const std::string& word, u32 rate, u32* frames) {
  if (word.empty()) return false;
  // At 22050 Hz "250" is 5512.5 frames and rounds to 5513, while "64f" is 64 frames whatever the
  // rate.
  const bool inFrames = word.back() == 'f';
  const std::string number = inFrames ? word.substr(0, word.size() - 1) : word;
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  // Written as !(v >= 0) to refuse NaN as well as negative numbers. The limit of 600000 applies to
  // the number as typed, in either unit.
  if (number.empty() || *end || !(v >= 0) || v > 600000) return false;
  *frames = inFrames ? static_cast<u32>(v) : static_cast<u32>(std::lround(v * rate / 1000.0));
  return true;
}

i16 Clamp(double v) {
  v = std::nearbyint(v);
  return static_cast<i16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// The menu tracks: a note each, of the C major scale.
const char* const kClassicTracks[] = {
    "data\\global\\music\\common\\options.wav", "data\\global\\music\\act1\\caves.wav",
    "data\\global\\music\\act1\\monastery.wav", "data\\global\\music\\act1\\crypt.wav",
    "data\\global\\music\\act2\\harem.wav",     "data\\global\\music\\act2\\tombs.wav",
    "data\\global\\music\\act3\\spider.wav",    "data\\global\\music\\act3\\kurastsewer.wav",
};
// One path is in both lists but at different places, so its note differs: 523 Hz in the classic
// archive, 494 Hz in the expansion's.
const char* const kExpansionTracks[] = {
    "data\\global\\music\\introedit.wav",     "data\\global\\music\\act5\\icecaves.wav",
    "data\\global\\music\\act5\\xtemple.wav", "data\\global\\music\\act2\\desert.wav",
    "data\\global\\music\\act2\\sewer.wav",   "data\\global\\music\\act3\\vazavi.wav",
    "data\\global\\music\\act3\\kurastsewer.wav", "data\\global\\music\\act4\\vharune.wav",
};
const double kNotes[] = {262, 294, 330, 349, 392, 440, 494, 523};

bool AddTracks(Kit& kit, const char* archive, const char* const* paths, std::string* error) {
  // The 8 must match the length of both path lists and of kNotes.
  for (int i = 0; i < 8; ++i) {
    WaveSound s;
    s.channels = 2;
    // 22050 * 6 / 10 = 13230 frames, which is 0.6 seconds. The channel count here must equal
    // s.channels, because BuildWave takes the interleaving on trust from that field.
    s.samples = WaveTone(2, s.rate, kNotes[i], s.rate * 6 / 10, 8000);
    std::vector<u8> image;
    if (!BuildWave(s, "", &image, error)) return false;
    kit.Add(archive, paths[i], std::move(image));
  }
  return true;
}

}  // namespace

std::vector<i16> WaveTone(u32 channels, u32 rate, double hz, u32 frames, double amplitude) {
  std::vector<i16> out;
  out.reserve(static_cast<std::size_t>(frames) * channels);
  for (u32 i = 0; i < frames; ++i) {
    // The phase starts at zero on each call, so two tones in a row don't join smoothly unless the
    // first ends on a whole period.
    const i16 v = Clamp(amplitude * std::sin(2 * kPi * hz * i / rate));
    for (u32 c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

bool ParseWaveSource(const std::string& text, WaveSound* out, std::string* why) {
  // Collected in a local and moved out only at the end, so *out keeps its old value when a line is
  // refused.
  WaveSound s;
  bool formatSeen = false;
  SourceLineReader lines(text, why);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    auto num = [](const std::string& x, double* v) {
      char* end = nullptr;
      *v = std::strtod(x.c_str(), &end);
      // The whole word must be a number; trailing letters, infinity and NaN are refused.
      return !x.empty() && !*end && std::isfinite(*v);
    };
    if (w[0] == "format") {
      double c = 0, r = 22050, b = 16;
      if (w.size() < 2 || w.size() > 4 || !num(w[1], &c) || (w.size() > 2 && !num(w[2], &r)) ||
          (w.size() > 3 && !num(w[3], &b)))
        return lines.Fail("format CHANNELS [RATE [BITS]]");
      if ((c != 1 && c != 2) || r < 100 || r > 100000 || (b != 8 && b != 16))
        return lines.Fail("a format of 1 or 2 channels, 100-100000 Hz, 8 or 16 bits");
      // Earlier samples were counted and interleaved by the old rate and channels, so a format
      // after them would misdescribe them.
      if (formatSeen || !s.samples.empty()) return lines.Fail("the format comes once, first");
      s.channels = static_cast<u32>(c);
      s.rate = static_cast<u32>(r);
      s.bits = static_cast<u32>(b);
      formatSeen = true;
    } else if (w[0] == "tone") {
      double hz = 0, amp = 0;
      u32 frames = 0;
      if (w.size() != 4 || !num(w[1], &hz) || !Length(w[2], s.rate, &frames) || !num(w[3], &amp) || hz <= 0 ||
          amp < 0 || amp > 32767)
        return lines.Fail("tone HZ LEN AMP (AMP up to 32767)");
      const std::vector<i16> t = WaveTone(s.channels, s.rate, hz, frames, amp);
      s.samples.insert(s.samples.end(), t.begin(), t.end());
    } else if (w[0] == "click") {
      double amp = 0;
      u32 frames = 0;
      if (w.size() != 3 || !Length(w[1], s.rate, &frames) || !num(w[2], &amp) || amp < 0 || amp > 32767)
        return lines.Fail("click LEN AMP");
      // A square wave of 2 kHz falling away quickly.
      for (u32 i = 0; i < frames; ++i) {
        // Falls from 1 to about e^-6, or 0.0025, over the length of the click.
        const double fall = std::exp(-6.0 * i / (frames ? frames : 1));
        // Counts half periods: at 22050 Hz, i = 5 gives 0 and i = 6 gives 1, so the sign flips
        // every 5 or 6 samples.
        const double square = (i * 4000 / s.rate) % 2 ? -1.0 : 1.0;
        const i16 v = Clamp(amp * fall * square);
        for (u32 c = 0; c < s.channels; ++c) s.samples.push_back(v);
      }
    } else if (w[0] == "silence") {
      u32 frames = 0;
      if (w.size() != 2 || !Length(w[1], s.rate, &frames)) return lines.Fail("silence LEN");
      s.samples.insert(s.samples.end(), static_cast<std::size_t>(frames) * s.channels, 0);
    } else {
      return lines.Fail("unknown word " + w[0]);
    }
  }
  *out = std::move(s);
  return true;
}

bool BuildWave(const WaveSound& sound, const std::string& spoil, std::vector<u8>* image, std::string* why) {
  bool known = spoil.empty();
  for (const char* const* b = kWaveBreaks; *b && !known; ++b) known = spoil == *b;
  if (!known) return Fail(why, "unknown spoiling " + spoil);
  // Only the stated rate changes; the samples are not resampled and would play at another speed.
  // "bits8" does convert the samples.
  const u32 rate = spoil == "rate44100" ? 44100 : sound.rate;
  const u32 bits = spoil == "bits8" ? 8 : sound.bits;
  std::vector<u8> pcm;
  if (spoil != "empty") {
    for (i16 v : sound.samples) {
      if (bits == 8) {
        // 8-bit WAVE samples are unsigned around 128: -32768 becomes 0, 0 becomes 128, 32767
        // becomes 255.
        pcm.push_back(static_cast<u8>((v >> 8) + 128));
      } else {
        pcm.push_back(static_cast<u8>(v));
        pcm.push_back(static_cast<u8>(static_cast<u16>(v) >> 8));
      }
    }
  }
  const u32 block = sound.channels * bits / 8;
  std::vector<u8> fmt;
  Add16(fmt, 1);
  Add16(fmt, sound.channels);
  Add32(fmt, rate);
  Add32(fmt, rate * block);
  Add16(fmt, block);
  Add16(fmt, bits);
  // Drops the last two bytes, which are the bits per sample.
  if (spoil == "fmt14") fmt.resize(14);
  std::vector<u8> w;
  AddCode(w, "RIFF");
  // A placeholder, overwritten once the final length is known.
  Add32(w, 0);
  AddCode(w, "WAVE");
  auto chunk = [&](const char* code, const std::vector<u8>& data, u32 stated) {
    AddCode(w, code);
    Add32(w, stated);
    w.insert(w.end(), data.begin(), data.end());
  };
  const u32 pcmSize = static_cast<u32>(pcm.size());
  if (spoil == "datafirst") {
    chunk("data", pcm, pcmSize);
    chunk("fmt ", fmt, static_cast<u32>(fmt.size()));
  } else {
    chunk("fmt ", fmt, static_cast<u32>(fmt.size()));
    chunk("data", pcm, pcmSize);
  }
  // Half the sample bytes go, while the data chunk still states them all: 1000 bytes make an image
  // of 1044, cut to 544. The 44 bytes of headers stay whole.
  if (spoil == "cut") w.resize(w.size() - std::min<std::size_t>(pcm.size() / 2, w.size() - 44));
  // Taken after the cut, so the outer size agrees with the shortened file (536 in that example).
  const u32 riff = static_cast<u32>(w.size() - 8);
  for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<u8>(riff >> (8 * i));
  *image = std::move(w);
  return true;
}

bool AddSounds(Kit& kit, const std::string& dataDir, bool expansion, std::string* error) {
  const fs::path root = fs::path(dataDir) / "sfx";
  std::error_code ec;
  std::vector<fs::path> sources;
  // Without the folder there are no sources, and the menu tracks are still added.
  if (fs::is_directory(root, ec))
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
      if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
  // Directory order is unspecified; sorting makes the kit receive the sounds in the same order on
  // each run.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveSound sound;
    std::vector<u8> image;
    std::string why;
    if (!in || !ParseWaveSource(text, &sound, &why) || !BuildWave(sound, "", &image, &why))
      return Fail(error, source.string() + ": " + (why.empty() ? "cannot be read" : why));
    std::string name = fs::relative(source, root).replace_extension(".wav").string();
    // The expansion's own sounds come with it alone.
    const std::string expansionFolder = "expansion/";
    // Compared while the separators are still '/', so this has to come before the replacement
    // below. "expansion/ui/a.wav" ends up as "ui\a.wav".
    if (name.rfind(expansionFolder, 0) == 0) {
      // The source has already been parsed and built here, so a bad expansion source is an error
      // even without the expansion.
      if (!expansion) continue;
      name = name.substr(expansionFolder.size());
    }
    std::replace(name.begin(), name.end(), '/', '\\');
    kit.Add("vqsfx.yaq", "data\\global\\sfx\\" + name, std::move(image));
  }
  if (!AddTracks(kit, "vqmusic.yaq", kClassicTracks, error)) return false;
  return !expansion || AddTracks(kit, "vqXmusic.yaq", kExpansionTracks, error);
}

}  // namespace vqdata
