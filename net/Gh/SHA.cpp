/*
 * Hashes several byte strings as one, without joining them in memory.
 */
#include "net/Gh/SHA.h"

void ShaOf(u8 out[SHA_DIGEST_SIZE], const ShaPiece* pieces, u32 count) {
  ShaState state;
  ShaInit(&state);
  for (u32 i = 0; i < count; ++i) ShaUpdate(&state, pieces[i].bytes, pieces[i].length);
  ShaFinal(out, &state);
}
