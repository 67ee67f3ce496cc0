// The SHA-1 message digest (FIPS 180-1).
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 KSHA1_DIGEST_SIZE = 20;

struct KSha1Context {
  u64 bitCount;
  u32 state[5];
  u8 block[64];
};

void KSha1Init(KSha1Context* ctx);
void KSha1Update(KSha1Context* ctx, const void* data, u32 length);
// Pads, hashes the last block(s) and writes the 20-byte digest.
void KSha1Final(KSha1Context* ctx, u8 digest[KSHA1_DIGEST_SIZE]);

// Big-endian stores used by the digest.
void KSha1PutBigEndian32(u8* out, u32 value);
void KSha1PutBigEndian64(u8* out, u64 value);
