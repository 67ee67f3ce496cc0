// Text hashes: the seeded hash that keys the heaps and name tables (32- and
// 64-bit forms) and a folded lookup2 hash.
#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KStr.h"

namespace {

// Indexed by half a text byte at a time, hence 16 entries. Hashes kept from before a change to an
// entry would no longer match.
constexpr u32 kTable32[16] = {0x486E26EE, 0xDCAA16B3, 0xE1918EEF, 0x202DAFDB, 0x341C7DC7, 0x1C365303,
                              0x40EF2D37, 0x65FD5E49, 0xD6057177, 0x904ECE93, 0x1C38024F, 0x98FD323B,
                              0xE3061AE7, 0xA39B0FA1, 0x9797F25F, 0xE4444563};

constexpr u64 kTable64[16] = {
    0x486E26EEDCAA16B3, 0xE1918EEF202DAFDB, 0x341C7DC71C365303, 0x40EF2D3765FD5E49,
    0xD6057177904ECE93, 0x1C38024F98FD323B, 0xE3061AE7A39B0FA1, 0x9797F25FE4444563,
    0xCD2EC20C8DC1B898, 0x31759633799A306D, 0x8C2063852E6E9627, 0x79237D9973922C66,
    0x8728628D28628824, 0x8F1F7E9625887795, 0x296E3281389C0D60, 0x6F4893CA61636542};

// Upper-case ASCII letters and '\' for '/'.
inline u32 FoldName(u32 c) {
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  return c == '/' ? '\\' : c;
}

// Bytes past this limit take no part in KStrHashFolded, so names that differ only after it hash
// alike.
constexpr u32 kMaxFolded = 1023;

inline void Mix(u32& a, u32& b, u32& c) {
  a -= b; a -= c; a ^= (c >> 13);
  b -= c; b -= a; b ^= (a << 8);
  c -= a; c -= b; c ^= (b >> 13);
  a -= b; a -= c; a ^= (c >> 12);
  b -= c; b -= a; b ^= (a << 16);
  c -= a; c -= b; c ^= (b >> 5);
  a -= b; a -= c; a ^= (c >> 3);
  b -= c; b -= a; b ^= (a << 10);
  c -= a; c -= b; c ^= (b >> 15);
}

// Builds the word low byte first from single bytes, so the result depends on neither the host's
// byte order nor the alignment of k.
inline u32 Word(const u8* k) {
  return k[0] | (static_cast<u32>(k[1]) << 8) | (static_cast<u32>(k[2]) << 16) | (static_cast<u32>(k[3]) << 24);
}

// Bob Jenkins' lookup2 hash.
u32 Lookup2(const u8* k, u32 length, u32 initval) {
  u32 a = 0x9E3779B9, b = 0x9E3779B9, c = initval;
  u32 len = length;
  while (len >= 12) {
    a += Word(k);
    b += Word(k + 4);
    c += Word(k + 8);
    Mix(a, b, c);
    k += 12;
    len -= 12;
  }
  // len now holds the 0 to 11 bytes left over. For length 14, one block has been mixed and len is
  // 2, so the switch enters at case 2 and adds both bytes to a.
  c += length;
  switch (len) {  // the first byte of c is taken by the length
    case 11: c += static_cast<u32>(k[10]) << 24; [[fallthrough]];
    case 10: c += static_cast<u32>(k[9]) << 16; [[fallthrough]];
    case 9: c += static_cast<u32>(k[8]) << 8; [[fallthrough]];
    case 8: b += static_cast<u32>(k[7]) << 24; [[fallthrough]];
    case 7: b += static_cast<u32>(k[6]) << 16; [[fallthrough]];
    case 6: b += static_cast<u32>(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += static_cast<u32>(k[3]) << 24; [[fallthrough]];
    case 3: a += static_cast<u32>(k[2]) << 16; [[fallthrough]];
    case 2: a += static_cast<u32>(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
  }
  Mix(a, b, c);
  return c;
}

}  // namespace

u32 KStrHash(const char* text, u32 flags, u32 seed) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (seed == 0) seed = 0x7FED7FED;
  u32 s2 = 0xEEEEEEEE;
  // Reading unsigned bytes keeps c at 255 or less and both table indexes below 16; a sign-extended
  // char would index far outside the table.
  for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p) {
    u32 c = (flags & KSTR_HASH_NO_FOLD) ? *p : FoldName(*p);
    // 'a' folds to 0x41, so this takes entry 4 minus entry 1, wrapping if the difference is
    // negative.
    seed = (seed + s2) ^ (kTable32[c >> 4] - kTable32[c & 15]);
    // Uses the seed just updated; swapping the two steps would change the hashes.
    s2 = c + seed + 33 * s2 + 3;
  }
  // A computed 0 becomes 1, which keeps 0 free to mean a null text.
  return seed ? seed : 1;
}

// Same steps as KStrHash on 64-bit state, with its own table and default seed; the two results are
// not interchangeable.
u64 KStrHash64(const char* text, u32 flags, u64 seed) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (seed == 0) seed = 0x7FED7FED7FED7FEDull;
  u64 s2 = 0xEEEEEEEEEEEEEEEEull;
  for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p) {
    u64 c = (flags & KSTR_HASH_NO_FOLD) ? *p : FoldName(*p);
    seed = (seed + s2) ^ (kTable64[c >> 4] - kTable64[c & 15]);
    s2 = c + seed + 33 * s2 + 3;
  }
  return seed ? seed : 1;
}

u32 KStrHashFolded(const char* text) {
  u8 folded[kMaxFolded];
  u32 n = 0;
  for (; n < kMaxFolded && text[n]; ++n) folded[n] = static_cast<u8>(FoldName(static_cast<u8>(text[n])));
  return Lookup2(folded, n, 0);
}
