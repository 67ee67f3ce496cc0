// The bit-stream reader over arbitrary bytes and widths: the position never
// passes the end, reads give the bits an independent model finds there, and
// past the end only the bits that remain; writes land where the model puts them.
//
// Input: a script length byte, the script (one byte per operation: the top two
// bits pick read, signed read, align or write, the rest the width), then the
// buffer. Writes take their values from the buffer's own bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Corbel/Src/BitBuffer.h"
#include "fuzz/FuzzRoot.h"

namespace {

u32 ModelBits(const u8* bytes, i64 pos, i32 n) {
  u32 v = 0;
  for (i32 i = 0; i < n; ++i, ++pos)
    if ((bytes[pos >> 3] >> (pos & 7)) & 1) v |= 1u << i;
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t scriptLen = data[0];
  if (scriptLen > size - 1) scriptLen = size - 1;
  const u8* script = data + 1;
  const size_t n = size - 1 - scriptLen;
  std::unique_ptr<u8[]> bytes(new u8[n ? n : 1]);
  if (n) std::memcpy(bytes.get(), script + scriptLen, n);

  BitBuffer b;
  BitBufferInit(&b, n ? bytes.get() : nullptr, static_cast<i32>(n));
  const i64 length = static_cast<i64>(n) * 8;
  u32 valueSource = 0x9E3779B9u;
  for (size_t s = 0; s < scriptLen; ++s) {
    const int op = script[s] >> 6;
    const i32 width = (script[s] & 63) % 33;
    const i64 pos = static_cast<i64>(b.nBytesDone) * 8 + b.nBit;
    const i32 overflowBefore = b.bOverflow;
    const i32 avail = static_cast<i32>(length - pos < width ? length - pos : width);
    if (op == 0 || op == 1) {
      const u32 expect = ModelBits(bytes.get(), pos, avail);
      if (op == 0) {
        FuzzCheck(BitBufferReadBits(&b, width) == expect);
      } else {
        const i32 v = BitBufferReadSigned(&b, width);
        if (avail == width && width > 0 && width < 32) {
          const u32 signBits = (expect >> (width - 1)) & 1 ? ~0u << width : 0;
          FuzzCheck(static_cast<u32>(v) == (expect | signBits));
        }
      }
      FuzzCheck(b.bOverflow == ((avail < width) ? 1 : overflowBefore));
      FuzzCheck(static_cast<i64>(b.nBytesDone) * 8 + b.nBit == pos + avail);
    } else if (op == 2) {
      BitBufferByteAlign(&b);
      FuzzCheck(b.nBit == 0);
    } else {
      valueSource = valueSource * 1664525u + 1013904223u;
      // A write ORs into a byte begun before it and clears every byte it begins.
      const i32 first = (8 - b.nBit < width) ? 8 - b.nBit : width;
      const u32 old = (b.nBit != 0 && pos + width <= length) ? ModelBits(bytes.get(), pos, first) : 0;
      BitBufferWrite(&b, valueSource, width);
      if (pos + width <= length) {
        const u32 mask = width == 32 ? ~0u : (1u << width) - 1;
        const u32 firstMask = (1u << first) - 1;
        FuzzCheck(ModelBits(bytes.get(), pos, first) == (old | (valueSource & firstMask)));
        FuzzCheck(ModelBits(bytes.get(), pos + first, width - first) == ((valueSource & mask) >> first));
        FuzzCheck(static_cast<i64>(b.nBytesDone) * 8 + b.nBit == pos + width);
      } else {
        FuzzCheck(b.bOverflow == 1 && b.nBit == 0 && static_cast<i64>(b.nBytesDone) * 8 == length);
      }
    }
    FuzzCheck(b.nBit >= 0 && b.nBit < 8);
    FuzzCheck(static_cast<i64>(b.nBytesDone) * 8 + b.nBit <= length);
    FuzzCheck(b.pCurrent == bytes.get() + b.nBytesDone || n == 0);
    FuzzCheck(BitBufferGetBytesUsed(&b) <= static_cast<i32>(n));
    FuzzCheck(b.bOverflow >= overflowBefore);
  }
  return 0;
}
