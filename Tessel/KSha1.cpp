// SHA-1.
#include "Tessel/KSha1.h"

#include <cstring>

namespace {

u32 Rotl(u32 x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(u32 state[5], const u8* block) {
  u32 w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = (static_cast<u32>(block[4 * i]) << 24) | (static_cast<u32>(block[4 * i + 1]) << 16) |
           (static_cast<u32>(block[4 * i + 2]) << 8) | block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  u32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    u32 f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    u32 t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void KSha1PutBigEndian32(u8* out, u32 value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(value >> (24 - 8 * i));
}

void KSha1PutBigEndian64(u8* out, u64 value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<u8>(value >> (56 - 8 * i));
}

void KSha1Init(KSha1Context* ctx) {
  ctx->bitCount = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
}

void KSha1Update(KSha1Context* ctx, const void* data, u32 length) {
  const u8* p = static_cast<const u8*>(data);
  u32 used = static_cast<u32>((ctx->bitCount / 8) % 64);
  ctx->bitCount += static_cast<u64>(length) * 8;
  if (used) {
    u32 fill = 64 - used;
    if (length < fill) {
      std::memcpy(ctx->block + used, p, length);
      return;
    }
    std::memcpy(ctx->block + used, p, fill);
    Transform(ctx->state, ctx->block);
    p += fill;
    length -= fill;
  }
  for (; length >= 64; p += 64, length -= 64) Transform(ctx->state, p);
  if (length) std::memcpy(ctx->block, p, length);
}

void KSha1Final(KSha1Context* ctx, u8 digest[KSHA1_DIGEST_SIZE]) {
  u8 length[8];
  KSha1PutBigEndian64(length, ctx->bitCount);
  static const u8 kPad[64] = {0x80};
  u32 used = static_cast<u32>((ctx->bitCount / 8) % 64);
  KSha1Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
  KSha1Update(ctx, length, 8);
  for (int i = 0; i < 5; ++i) KSha1PutBigEndian32(digest + 4 * i, ctx->state[i]);
}
