#include "Tessel/KArchiveCrypt.h"

#include <cstring>

#include "Tessel/KArchiveConfig.h"
#include "Tessel/KBytes.h"

namespace {

struct Scramble {
  u32 words[KARCHIVE_SCRAMBLE_WORDS];
  Scramble() {
    u64 state = KARCHIVE_SCRAMBLE_SEED % KARCHIVE_SCRAMBLE_MODULUS;
    auto draw = [&state] {
      state = (state * KARCHIVE_SCRAMBLE_MULTIPLIER + KARCHIVE_SCRAMBLE_ADDEND) % KARCHIVE_SCRAMBLE_MODULUS;
      return static_cast<u32>(state);
    };
    for (u32 column = 0; column < 256; ++column)
      for (u32 row = 0; row < KARCHIVE_SCRAMBLE_ROWS; ++row) {
        u32 high = draw() & 0xFFFF;
        u32 low = draw() & 0xFFFF;
        words[row * 256 + column] = (high << 16) | low;
      }
  }
};

const Scramble& Table() {
  static const Scramble table;
  return table;
}


inline u32 NextKey(u32 key) {
  return ((~key << (32 - KARCHIVE_CIPHER_SHIFT)) + KARCHIVE_CIPHER_KEY_ADDEND) | (key >> KARCHIVE_CIPHER_SHIFT);
}

inline u32 NextSeed(u32 plain, u32 seed) { return plain + seed + seed * KARCHIVE_CIPHER_SEED_MULTIPLIER + KARCHIVE_CIPHER_SEED_ADDEND; }

}  // namespace

const u32* KArchiveScrambleTable() { return Table().words; }

u32 KArchiveHashName(const char* name, u32 role) {
  const u32* row = Table().words + (role & 3) * 256;
  u32 a = KARCHIVE_HASH_START_A, b = KARCHIVE_HASH_START_B;
  for (const u8* p = reinterpret_cast<const u8*>(name); *p; ++p) {
    u32 c = *p;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    a = row[c] ^ (a + b);
    b = c + a + b * KARCHIVE_HASH_MULTIPLIER + KARCHIVE_HASH_ADDEND;
  }
  return a;
}

void KArchiveDecipher(void* data, u32 bytes, u32 key) {
  const u32* keyRow = Table().words + 4 * 256;
  u8* p = static_cast<u8*>(data);
  u32 seed = KARCHIVE_CIPHER_SEED;
  for (u32 n = bytes / 4; n; --n, p += 4) {
    seed += keyRow[key & 0xFF];
    u32 plain = KLoad32(p) ^ (key + seed);
    KStore32(p, plain);
    seed = NextSeed(plain, seed);
    key = NextKey(key);
  }
}

void KArchiveEncipher(void* data, u32 bytes, u32 key) {
  const u32* keyRow = Table().words + 4 * 256;
  u8* p = static_cast<u8*>(data);
  u32 seed = KARCHIVE_CIPHER_SEED;
  for (u32 n = bytes / 4; n; --n, p += 4) {
    seed += keyRow[key & 0xFF];
    u32 plain = KLoad32(p);
    KStore32(p, plain ^ (key + seed));
    seed = NextSeed(plain, seed);
    key = NextKey(key);
  }
}

u32 KArchiveFileKey(const char* name) {
  const char* base = name;
  if (const char* colon = std::strrchr(base, ':')) base = colon + 1;
  if (const char* slash = std::strrchr(base, '\\')) base = slash + 1;
  return KArchiveHashName(base, KARCHIVE_HASH_KEY);
}

u32 KArchiveAdjustKey(u32 key, u32 positionFromStart, u32 fileSize) { return (key + positionFromStart) ^ fileSize; }
