// Inputs shared by the codec tests: the shapes of data archives hold.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kcodectest {

using Bytes = std::vector<std::uint8_t>;

struct NamedInput {
  std::string name;
  Bytes data;
};

inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

inline Bytes TextBytes(std::size_t n) {
  static const char* kWords[] = {"the",   "sword",  "of",     "ancient", "kings", "lies",  "beneath", "a",
                                 "tower", "where",  "shadow", "walks",   "and",   "fire",  "burns",   "cold",
                                 "light", "ending", "path",   "stone",   "river", "north", "gate",    "ward"};
  std::mt19937 rng(7);
  Bytes s;
  auto add = [&s](const char* w) { s.insert(s.end(), w, w + std::strlen(w)); };
  while (s.size() < n) {
    add(kWords[rng() % 24]);
    std::uint32_t r = rng() % 16;
    add(r == 0 ? ".\r\n" : r == 1 ? ",\t" : " ");
  }
  s.resize(n);
  return s;
}

inline Bytes RepetitiveBytes(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>("ABABABAC"[i % 8]);
  return b;
}

// 16-bit little-endian samples of a sound with some noise (interleaved when
// read as two channels).
inline Bytes SoundBytes(std::size_t samples, std::uint32_t seed = 3) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 200);
  Bytes b(samples * 2);
  for (std::size_t i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / 22050.0;
    double v = 9000 * std::sin(2 * M_PI * 330 * t) + 2500 * std::sin(2 * M_PI * 1870 * t) + noise(rng);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    auto s = static_cast<std::int16_t>(v);
    b[2 * i] = static_cast<std::uint8_t>(s);
    b[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8);
  }
  return b;
}

// The table the round trips run over. One sector is 4096 bytes.
inline std::vector<NamedInput> StandardInputs() {
  return {
      {"empty", {}},
      {"one_byte", {0x5A}},
      {"sector_text", TextBytes(4096)},
      {"sector_incompressible", RandomBytes(4096, 11)},
      {"sector_repetitive", RepetitiveBytes(4096)},
      {"sector_zeros", Bytes(4096, 0)},
      {"sector_sound", SoundBytes(2048)},
      {"odd_sized_text", TextBytes(1533)},
      {"all_byte_values", [] {
         Bytes b(512);
         for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
         return b;
       }()},
  };
}

// A heap copy of exactly the given size, so that AddressSanitizer catches any
// write past it.
struct ExactBuffer {
  explicit ExactBuffer(std::size_t n) : data(new std::uint8_t[n ? n : 1]), size(n) { std::memset(data, 0xCD, n ? n : 1); }
  ~ExactBuffer() { delete[] data; }
  ExactBuffer(const ExactBuffer&) = delete;
  ExactBuffer& operator=(const ExactBuffer&) = delete;
  Bytes Take(std::size_t n) const { return Bytes(data, data + n); }
  std::uint8_t* data;
  std::size_t size;
};

}  // namespace kcodectest
