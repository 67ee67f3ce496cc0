// The MD5 message digest (RFC 1321), for the weak archive signature and the
// per-file digests of archives.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 KMD5_DIGEST_SIZE = 16;

struct KMd5Context {
  u64 byteCount;
  u32 state[4];
  u8 block[64];
};

void KMd5Init(KMd5Context* ctx);
void KMd5Update(KMd5Context* ctx, const void* data, u32 length);
// Pads, hashes the last block(s) and writes the 16-byte digest.
void KMd5Final(KMd5Context* ctx, u8 digest[KMD5_DIGEST_SIZE]);
