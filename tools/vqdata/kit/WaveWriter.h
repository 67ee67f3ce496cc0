// WAVE files of the kit: PCM images built from small sound sources (tones,
// clicks, silence), spoiled on request for the parsers' tests, and the
// measurements "wav info" prints.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct WaveSound {
  u32 channels = 1;
  u32 rate = 22050;
  u32 bits = 16;
  std::vector<i16> samples;  // interleaved frames
};

// A source text: "format CHANNELS [RATE [BITS]]", then any of "tone HZ LEN
// AMP" (a sine), "click LEN AMP" (a decaying burst) and "silence LEN"; a
// length is milliseconds, or sample frames with an "f" after it. '#' starts
// a comment. False with the line and the reason.
bool ParseWaveSource(const std::string& text, WaveSound* out, std::string* why);

// The spoilings: "" none, "fmt14" a format chunk of 14 bytes, "datafirst"
// the data chunk before the format, "rate44100" and "bits8" other formats,
// "empty" no samples, "cut" the file ends inside its data.
extern const char* const kWaveBreaks[];
// The RIFF WAVE image; false for an unknown spoiling.
bool BuildWave(const WaveSound& sound, const std::string& spoil, std::vector<u8>* image, std::string* why);

// Interleaved 16-bit sine frames (both channels alike).
std::vector<i16> WaveTone(u32 channels, u32 rate, double hz, u32 frames, double amplitude);

// The sounds of data/sfx (data\global\sfx\PATH.wav in vqsfx.yaq) and the
// menu tracks (vqmusic.yaq, and vqXmusic.yaq with the expansion).
bool AddSounds(Kit& kit, const std::string& dataDir, bool expansion, std::string* error);

}  // namespace vqdata
