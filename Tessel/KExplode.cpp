// Explode: decodes an implode stream through the caller's callbacks, keeping
// the last 4096 bytes of output as the dictionary in the work area.
#include <cstdint>
#include <cstring>
#include <new>

#include "Tessel/KCodecConfig.h"
#include "Tessel/KImplode.h"
#include "Tessel/KImplodeCodes.h"
#include "Tessel/KMem.h"

using namespace kimplode;

namespace {

constexpr auto kLengthDecoder = MakeDecoder<16, kLengthPeek>(kLengthBits);
constexpr auto kDistanceDecoder = MakeDecoder<64, kDistancePeek>(kDistanceBits);
constexpr auto kLiteralDecoder = MakeDecoder<256, kLiteralPeek>(kLiteralBits);

constexpr u32 kDictionary = 4096;
// The window slides at 8192 bytes and keeps the last 4096, so at least 4096 new bytes are decoded
// between two slides.
constexpr u32 kFlushAt = 2 * kDictionary;
constexpr u32 kInputSize = 2048;

struct ExplodeState {
  KImplodeReadFn read;
  KImplodeWriteFn write;
  void* param;
  u64 bits;
  u32 count;
  u32 inPos;
  u32 inEnd;
  bool eof;
  u32 outPos;
  u32 flushFrom;
  u8 in[kInputSize];
  // The copy of a token may run past the flush mark by one longest copy.
  u8 window[kFlushAt + kMaxLength + 8];

  // A read that yields nothing, or claims more than the buffer holds, ends the input for good:
  // once eof is set the callback is not asked again.
  bool NextInput() {
    if (eof) return false;
    u32 size = kInputSize;
    u32 got = read(reinterpret_cast<char*>(in), &size, param);
    if (got == 0 || got > kInputSize) {
      eof = true;
      return false;
    }
    inPos = 0;
    inEnd = got;
    return true;
  }
  // Tops the bit buffer up to at least 57 bits while input lasts.
  void Fill() {
    // A byte is added at up to 56 buffered bits: 56 + 8 = 64 just fills the word, and the shift by
    // count stays below 64.
    while (count <= 56) {
      if (inPos == inEnd && !NextInput()) return;
      bits |= static_cast<u64>(in[inPos++]) << count;
      count += 8;
    }
  }
  // Takes n bits that Fill already buffered; false past the end of the input.
  bool Take(u32 n, u32* value) {
    if (n > count) return false;
    *value = static_cast<u32>(bits & ((1ull << n) - 1));
    bits >>= n;
    count -= n;
    return true;
  }
  // The next peek bits index the table, whose entries hold the code length in the high byte and
  // the symbol in the low one: 0x0305 takes 3 bits and yields symbol 5. Bits above count are zero,
  // so the length test alone rejects a code that runs past the input.
  bool TakeCode(const u16* table, u32 peek, u32* symbol) {
    u16 entry = table[bits & ((1u << peek) - 1)];
    u32 len = entry >> 8;
    if (len > count) return false;
    *symbol = entry & 0xFF;
    bits >>= len;
    count -= len;
    return true;
  }
  void Flush() {
    u32 n = outPos - flushFrom;
    if (n) write(reinterpret_cast<char*>(window + flushFrom), &n, param);
    flushFrom = outPos;
  }
};
static_assert(sizeof(ExplodeState) <= KEXPLODE_WORK_SIZE, "explode state fits its work area");

}  // namespace

u32 KExplode(KImplodeReadFn read, KImplodeWriteFn write, void* work, void* param) {
  if (!read || !write || !work || reinterpret_cast<std::uintptr_t>(work) % alignof(ExplodeState))
    return KCODEC_INVALID_ARG;
  auto* s = new (work) ExplodeState;
  s->read = read;
  s->write = write;
  s->param = param;
  s->bits = 0;
  s->count = 0;
  s->inPos = s->inEnd = 0;
  s->eof = false;
  s->outPos = s->flushFrom = 0;

  s->Fill();
  u32 mode, dictBits;
  if (!s->Take(8, &mode) || !s->Take(8, &dictBits)) return KCODEC_TRUNCATED;
  // With 6 low bits the largest distance is ((63 << 6) | 63) + 1 = 4096, exactly the dictionary
  // kept across a slide.
  if (mode > KIMPLODE_TEXT || dictBits < 4 || dictBits > 6) return KCODEC_BAD_HEADER;

  u32 status = KCODEC_OK;
  while (true) {
    // The takes below do not refill, so the whole token must come from what is buffered here.
    if (s->count < 32) s->Fill();
    u32 flag;
    if (!s->Take(1, &flag)) {
      status = KCODEC_TRUNCATED;
      break;
    }
    if (!flag) {
      u32 literal;
      bool ok = mode == KIMPLODE_BINARY ? s->Take(8, &literal) : s->TakeCode(kLiteralDecoder.data(), kLiteralPeek, &literal);
      if (!ok) {
        status = KCODEC_TRUNCATED;
        break;
      }
      s->window[s->outPos++] = static_cast<u8>(literal);
    } else {
      u32 symbol, extra, high, low;
      if (!s->TakeCode(kLengthDecoder.data(), kLengthPeek, &symbol) || !s->Take(kLengthExtra[symbol], &extra)) {
        status = KCODEC_TRUNCATED;
        break;
      }
      u32 length = kLengthBase[symbol] + extra;
      if (length == kEndLength) break;
      u32 lowBits = length == 2 ? 2 : dictBits;
      if (!s->TakeCode(kDistanceDecoder.data(), kDistancePeek, &high) || !s->Take(lowBits, &low)) {
        status = KCODEC_TRUNCATED;
        break;
      }
      // With 6 low bits, high 1 and low 5 give (64 | 5) + 1 = 70; the added 1 rules out distance
      // 0.
      u32 distance = ((high << lowBits) | low) + 1;
      // Before the first slide this keeps src inside the window; afterwards outPos is at least
      // 4096, which no distance exceeds.
      if (distance > s->outPos) {
        status = KCODEC_BAD_DATA;
        break;
      }
      u8* dst = s->window + s->outPos;
      const u8* src = dst - distance;
      if (distance >= length) {
        std::memcpy(dst, src, length);
      } else {
        // The source overlaps the bytes being written, so they go one at a time: distance 1 with
        // length 5 repeats the last byte five times.
        for (u32 i = 0; i < length; ++i) dst[i] = src[i];
      }
      s->outPos += length;
    }
    if (s->outPos >= kFlushAt) {
      s->Flush();
      std::memmove(s->window, s->window + s->outPos - kDictionary, kDictionary);
      // The kept bytes were already written out, so the next flush must start after them.
      s->outPos = s->flushFrom = kDictionary;
    }
  }
  // Runs after an error too, so the caller gets the bytes decoded before it.
  s->Flush();
  return status;
}

u32 KExplodeBuffer(void* out, u32* outSize, const void* in, u32 inSize) {
  if (!outSize || (!out && *outSize) || (!in && inSize)) return KCODEC_INVALID_ARG;
  BufferIo io{static_cast<const u8*>(in), inSize, 0, static_cast<u8*>(out), *outSize, 0, false};
  void* work = KMemAlloc(KEXPLODE_WORK_SIZE, __FILE__, __LINE__, 0);
  u32 status = KExplode(BufferRead, BufferWrite, work, &io);
  KMemFree(work, __FILE__, __LINE__, 0);
  *outSize = io.outPos;
  if (status == KCODEC_OK && io.overflow) status = KCODEC_NO_ROOM;
  return status;
}
