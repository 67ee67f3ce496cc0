// ADPCM codec. Bit k (0..5) of a sample code carries step >> k, bit 6 is the
// sign; codes with bit 7 set are controls: 0x80 repeats the previous sample,
// 0x81 and 0x82 move the step index by 8.
#include "Tessel/KAdpcm.h"

#include "Tessel/KCodecConfig.h"

namespace {

// Turns 16-bit samples into one-byte codes and back, taking each channel's last decoded value as
// the prediction and coding the difference in fractions of a step. A stream is a zero byte, a
// shift, one raw sample per channel, then the codes, with the channels taking turns. Both
// directions keep a value and a step index per channel and must update them identically, or the
// decoder drifts from there on.
constexpr i32 kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by a code's low five bits. Without bit 0, the whole step, the index drops by one; with
// it the index holds (code 1) or climbs, by 8 for code 31.
constexpr i32 kIndexAdjust[32] = {-1, 0, -1, 4, -1, 2, -1, 6, -1, 1, -1, 5, -1, 3, -1, 7,
                                  -1, 1, -1, 5, -1, 3, -1, 7, -1, 2, -1, 4, -1, 6, -1, 8};

constexpr i32 kMaxIndex = 88;
constexpr i32 kStartIndex = 44;
constexpr u8 kRepeat = 0x80;
constexpr u8 kStepUp = 0x81;
constexpr u8 kStepDown = 0x82;
constexpr u8 kSignBit = 0x40;

i32 ClampIndex(i32 i) { return i < 0 ? 0 : (i > kMaxIndex ? kMaxIndex : i); }
i32 ClampSample(i32 s) { return s < -32768 ? -32768 : (s > 32767 ? 32767 : s); }

// Low byte first on any host; the 16-bit cast turns the top bit into the sign, so FF FF reads as
// -1.
i16 ReadSample(const u8* p) { return static_cast<i16>(static_cast<u16>(p[0] | (p[1] << 8))); }
void WriteSample(u8* p, i32 s) {
  p[0] = static_cast<u8>(s);
  p[1] = static_cast<u8>(static_cast<u32>(s) >> 8);
}

}  // namespace

u32 KAdpcmBitsForLevel(i32 level) {
  switch (level) {
    case 1:
    case 2:
      return 4;
    case 3:
      return 6;
    default:
      return 5;
  }
}

u32 KAdpcmHuffmanTypeForBits(u32 bits) {
  switch (bits) {
    case 4:
      return KHUFF_TYPE_ADPCM4;
    case 6:
      return KHUFF_TYPE_ADPCM6;
    default:
      return KHUFF_TYPE_ADPCM5;
  }
}

// On KCODEC_NO_ROOM out may be partly written, while *outSize keeps the caller's value.
u32 KAdpcmCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 channels, u32 bits) {
  if (!outSize || (!out && *outSize) || (!in && inSize) || (channels != 1 && channels != 2) || bits < 2 || bits > 7)
    return KCODEC_INVALID_ARG;
  u8* dst = static_cast<u8*>(out);
  const u8* src = static_cast<const u8*>(in);
  u32 samples = inSize / 2;
  if ((inSize & 1) || samples < channels) return KCODEC_INVALID_ARG;
  const u32 outRoom = *outSize;
  if (outRoom < 2) return KCODEC_NO_ROOM;
  dst[0] = 0;
  dst[1] = static_cast<u8>(bits - 1);
  u32 written = 2;
  if (written + 2 * channels > outRoom) return KCODEC_NO_ROOM;

  i32 prev[2] = {0, 0};
  i32 index[2] = {kStartIndex, kStartIndex};
  for (u32 c = 0; c < channels; ++c) {
    prev[c] = ReadSample(src + 2 * c);
    WriteSample(dst + written, prev[c]);
    written += 2;
  }
  // Step raises are rationed so a noisy sound cannot double the stream.
  i32 budget = static_cast<i32>(inSize / 2) - static_cast<i32>(written);
  // A 200-byte mono sound gets 100 - 4 = 96 raises, so its stream is at most 4 + 99 + 96 = 199
  // bytes.
  if (budget < 0) budget = 0;
  const u32 topBit = 1u << (bits - 2);

  // Stereo starts on the right because the loop flips first, giving the first code to the left;
  // mono stays at 0.
  u32 ch = channels - 1;
  for (u32 i = channels; i < samples; ++i) {
    if (channels == 2) ch ^= 1;
    i32 sample = ReadSample(src + 2 * i);
    i32 d = sample - prev[ch];
    if (d < 0) d = -d;
    i32 step = kStepTable[index[ch]];
    // At step 494 with 4 bits, a difference below 30 becomes a repeat; the falling index then lets
    // quiet passages reach finer steps.
    if (d < (step >> bits)) {
      if (written + 2 > outRoom) return KCODEC_NO_ROOM;
      dst[written++] = kRepeat;
      if (index[ch] > 0) --index[ch];
      continue;
    }
    // With 4 bits, a difference of 1000 at step 494 exceeds 988, so one raise makes the step 1060.
    // Bits 1 and 2 then give 530 + 265, and the rounding term 132 makes the delta 927.
    while (d > 2 * step && index[ch] < kMaxIndex && budget > 0) {
      index[ch] = ClampIndex(index[ch] + 8);
      step = kStepTable[index[ch]];
      --budget;
      if (written + 2 > outRoom) return KCODEC_NO_ROOM;
      dst[written++] = kStepUp;
    }
    i32 sum = 0;
    u32 code = 0;
    for (u32 k = 0; (1u << k) <= topBit && k <= 5; ++k) {
      if (sum + (step >> k) <= d) {
        sum += step >> k;
        code |= 1u << k;
      }
    }
    // Half the smallest magnitude bit, rounding the truncated sum; the decoder adds the same
    // amount through the header's shift, bits - 1.
    i32 delta = sum + (step >> (bits - 1));
    if (sample < prev[ch]) {
      // Tracks the decoder's value, not the true sample, so coding errors do not pile up.
      prev[ch] = ClampSample(prev[ch] - delta);
      code |= kSignBit;
    } else {
      prev[ch] = ClampSample(prev[ch] + delta);
    }
    if (written + 2 > outRoom) return KCODEC_NO_ROOM;
    dst[written++] = static_cast<u8>(code);
    index[ch] = ClampIndex(index[ch] + kIndexAdjust[code & 31]);
  }
  *outSize = written;
  return KCODEC_OK;
}

u32 KAdpcmDecompress(void* out, u32* outSize, const void* in, u32 inSize, u32 channels) {
  if (!outSize || (!out && *outSize) || (!in && inSize) || (channels != 1 && channels != 2)) return KCODEC_INVALID_ARG;
  u32 room = *outSize;
  *outSize = 0;
  const u8* src = static_cast<const u8*>(in);
  u8* dst = static_cast<u8*>(out);
  if (inSize < 2 + 2 * channels) return KCODEC_BAD_HEADER;
  u32 shift = src[1];
  // Shifting a 32-bit step by 32 or more is undefined.
  if (shift >= 32) return KCODEC_BAD_HEADER;

  i32 prev[2] = {0, 0};
  i32 index[2] = {kStartIndex, kStartIndex};
  u32 written = 0;
  u32 pos = 2;
  for (u32 c = 0; c < channels; ++c, pos += 2) {
    prev[c] = ReadSample(src + pos);
    // A full output buffer is no error: decoding ends with the samples that fit.
    if (room - written < 2) {
      *outSize = written;
      return KCODEC_OK;
    }
    WriteSample(dst + written, prev[c]);
    written += 2;
  }

  u32 ch = channels - 1;
  while (pos < inSize) {
    u8 code = src[pos++];
    if (channels == 2) ch ^= 1;
    if (code & 0x80) {
      if (code == kRepeat) {
        if (index[ch] > 0) --index[ch];
        if (room - written < 2) break;
        WriteSample(dst + written, prev[ch]);
        written += 2;
      } else if (code == kStepUp || code == kStepDown) {
        index[ch] = ClampIndex(index[ch] + (code == kStepUp ? 8 : -8));
        // A step change does not use up the channel's turn.
        if (channels == 2) ch ^= 1;
      }
      continue;
    }
    i32 step = kStepTable[index[ch]];
    i32 delta = step >> shift;
    // Tests all six bits whatever the coder's width, since narrower coders leave the upper ones
    // clear.
    for (u32 k = 0; k < 6; ++k)
      if (code & (1u << k)) delta += step >> k;
    prev[ch] = ClampSample((code & kSignBit) ? prev[ch] - delta : prev[ch] + delta);
    if (room - written < 2) break;
    WriteSample(dst + written, prev[ch]);
    written += 2;
    index[ch] = ClampIndex(index[ch] + kIndexAdjust[code & 31]);
  }
  *outSize = written;
  return KCODEC_OK;
}
