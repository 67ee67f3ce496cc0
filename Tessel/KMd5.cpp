/*
 * Computes MD5 digests over data that arrives in pieces of any size. A context must be
 * initialised, then fed, then finished; between calls it carries the running state, the total byte
 * count and up to 63 bytes waiting for a full 64-byte block. Finishing sends its padding through
 * the same update path, so the context must be initialised again before reuse.
 */
#include "Tessel/KMd5.h"

#include <cstring>

namespace {

constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr u32 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                            14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must stay within 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
inline u32 Rotl(u32 v, u32 n) { return (v << n) | (v >> (32 - n)); }

void Transform(u32 state[4], const u8* block) {
  u32 m[16];
  // Assembled low byte first, so neither the host's byte order nor the alignment of block matters.
  for (int i = 0; i < 16; ++i)
    m[i] = static_cast<u32>(block[i * 4]) | (static_cast<u32>(block[i * 4 + 1]) << 8) |
           (static_cast<u32>(block[i * 4 + 2]) << 16) | (static_cast<u32>(block[i * 4 + 3]) << 24);
  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (u32 i = 0; i < 64; ++i) {
    u32 f, g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round reads all 16 words once in its own order; here i = 16, 17, 18 picks words 1, 6,
      // 11.
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    u32 t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void KMd5Init(KMd5Context* ctx) {
  ctx->byteCount = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

void KMd5Update(KMd5Context* ctx, const void* data, u32 length) {
  const u8* p = static_cast<const u8*>(data);
  u32 used = static_cast<u32>(ctx->byteCount & 63);
  ctx->byteCount += length;
  if (used) {
    u32 take = 64 - used < length ? 64 - used : length;
    std::memcpy(ctx->block + used, p, take);
    p += take;
    length -= take;
    if (used + take < 64) return;
    Transform(ctx->state, ctx->block);
  }
  for (; length >= 64; p += 64, length -= 64) Transform(ctx->state, p);
  // Nothing waits in the block by now, so the tail goes to its start: with 60 bytes held, 10 new
  // ones give 4 to the full block and leave 6.
  if (length) std::memcpy(ctx->block, p, length);
}

void KMd5Final(KMd5Context* ctx, u8 digest[KMD5_DIGEST_SIZE]) {
  // Taken before padding, because the updates below advance byteCount too.
  u64 bits = ctx->byteCount * 8;
  static const u8 kPad[64] = {0x80};
  u32 used = static_cast<u32>(ctx->byteCount & 63);
  // Fills up to 56 modulo 64, leaving 8 bytes for the length: 55 used adds 1 byte, 56 used adds
  // 64, all of kPad.
  KMd5Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
  u8 length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<u8>(bits >> (8 * i));
  KMd5Update(ctx, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<u8>(ctx->state[i] >> (8 * j));
}
