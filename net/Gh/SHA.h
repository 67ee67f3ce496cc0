// SHA-1 under the account proof's names, on the core library's digest.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KSha1.h"

inline constexpr u32 SHA_DIGEST_SIZE = 20;

using ShaState = KSha1Context;

inline void ShaInit(ShaState* state) { KSha1Init(state); }
inline void ShaUpdate(ShaState* state, const void* bytes, u32 length) { KSha1Update(state, bytes, length); }
inline void ShaFinal(u8 out[SHA_DIGEST_SIZE], ShaState* state) { KSha1Final(state, out); }

// The digest of several byte strings one after another.
struct ShaPiece {
  const void* bytes;
  u32 length;
};
void ShaOf(u8 out[SHA_DIGEST_SIZE], const ShaPiece* pieces, u32 count);
