// The fixed prefix codes of the implode format, shared by both directions.
// Codes are canonical (shorter first, then by symbol) with every bit
// inverted, and travel first bit first; the tables below hold them bit
// reversed, ready for an LSB-first bit stream.
#pragma once

#include <array>
#include <cstring>

#include "Platform/PlatTypes.h"

namespace kimplode {

// The buffer forms of both directions read from one buffer and write into
// another through the callback interface.
struct BufferIo {
  const u8* in;
  u32 inSize;
  u32 inPos;
  u8* out;
  u32 room;
  u32 outPos;
  bool overflow;
};

inline u32 BufferRead(char* buffer, u32* size, void* param) {
  auto* io = static_cast<BufferIo*>(param);
  u32 n = io->inSize - io->inPos;
  if (n > *size) n = *size;
  if (n) std::memcpy(buffer, io->in + io->inPos, n);
  io->inPos += n;
  return n;
}

inline void BufferWrite(char* buffer, u32* size, void* param) {
  auto* io = static_cast<BufferIo*>(param);
  u32 n = *size;
  if (n > io->room - io->outPos) {
    n = io->room - io->outPos;
    io->overflow = true;
  }
  if (n) std::memcpy(io->out + io->outPos, buffer, n);
  io->outPos += n;
}

inline constexpr u32 kMaxLength = 518;
inline constexpr u32 kEndLength = 519;
inline constexpr u32 kLiteralPeek = 13;
inline constexpr u32 kLengthPeek = 7;
inline constexpr u32 kDistancePeek = 8;

// Copy lengths: code length, base and extra bits per symbol.
inline constexpr u8 kLengthBits[16] = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr u16 kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr u8 kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// The high six bits of a distance.
inline constexpr u8 kDistanceBits[64] = {2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                         7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                         7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// Literals of the text mode.
inline constexpr u8 kLiteralBits[256] = {
    11, 12, 12, 12, 12, 12, 12, 12, 12,  8,  7, 12, 12,  7, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,
     4, 10,  8, 12, 10, 12, 10,  8,  7,  7,  8,  9,  7,  6,  7,  8,
     7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8, 12, 11,  7,  9, 11,
    12,  6,  7,  6,  6,  5,  7,  8,  8,  6, 11,  9,  6,  7,  6,  6,
     7, 11,  6,  6,  6,  7,  9,  8,  9,  9, 11,  8, 11,  9, 12,  8,
    12,  5,  6,  6,  6,  5,  6,  6,  6,  5, 11,  7,  5,  6,  5,  5,
     6, 10,  5,  5,  5,  5,  8,  7,  8,  8, 10, 11, 11, 12, 12, 12,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
};

// Bit-reversed codes for the given code lengths.
template <std::size_t N>
constexpr std::array<u16, N> MakeCodes(const u8 (&bits)[N]) {
  std::array<u16, N> codes{};
  u32 code = 0;
  for (u32 len = 1; len <= 16; ++len) {
    for (std::size_t s = 0; s < N; ++s) {
      if (bits[s] != len) continue;
      u32 inverted = ~code & ((1u << len) - 1);
      u32 reversed = 0;
      for (u32 i = 0; i < len; ++i) reversed |= ((inverted >> i) & 1u) << (len - 1 - i);
      codes[s] = static_cast<u16>(reversed);
      ++code;
    }
    code <<= 1;
  }
  return codes;
}

// Decode table over the next peekBits bits: symbol in the low byte, code
// length in the high byte.
template <std::size_t N, std::size_t P>
constexpr std::array<u16, (1u << P)> MakeDecoder(const u8 (&bits)[N]) {
  std::array<u16, (1u << P)> table{};
  std::array<u16, N> codes = MakeCodes(bits);
  for (std::size_t s = 0; s < N; ++s)
    for (u32 i = codes[s]; i < (1u << P); i += 1u << bits[s])
      table[i] = static_cast<u16>(s | (static_cast<u32>(bits[s]) << 8));
  return table;
}

inline constexpr std::array<u16, 16> kLengthCodes = MakeCodes(kLengthBits);
inline constexpr std::array<u16, 64> kDistanceCodes = MakeCodes(kDistanceBits);
inline constexpr std::array<u16, 256> kLiteralCodes = MakeCodes(kLiteralBits);

}  // namespace kimplode
