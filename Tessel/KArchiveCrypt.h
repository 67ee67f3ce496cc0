// The archive cipher and name hashes: the scramble table, the four name-hash
// roles, and the word cipher of tables and sectors. Shared by the archive
// reader and the tools that write archives; nothing of the layout is here.
#pragma once

#include "Platform/PlatTypes.h"

// Name-hash roles; each uses its own row of the scramble table.
enum : u32 {
  KARCHIVE_HASH_OFFSET = 0,   // the starting slot in the hash table
  KARCHIVE_HASH_CHECK_A = 1,  // the first check hash of a slot
  KARCHIVE_HASH_CHECK_B = 2,  // the second check hash of a slot
  KARCHIVE_HASH_KEY = 3,      // keys of tables and files
};

inline constexpr u32 KARCHIVE_SCRAMBLE_ROWS = 5;
inline constexpr u32 KARCHIVE_SCRAMBLE_WORDS = KARCHIVE_SCRAMBLE_ROWS * 256;

// The table of 1280 words (row r, column c at r * 256 + c), built on first use.
const u32* KArchiveScrambleTable();

// The hash of a name for a role: ASCII letters count as upper case, nothing
// else is folded ("/" and "\" differ).
u32 KArchiveHashName(const char* name, u32 role);

// Deciphers or enciphers the whole little-endian words of a run of bytes in
// place; the last one to three bytes of a length that is not a multiple of 4
// stay as they are.
void KArchiveDecipher(void* data, u32 bytes, u32 key);
void KArchiveEncipher(void* data, u32 bytes, u32 key);

// The key of a file: the key hash of its base name (after the last ":", then
// after the last "\"). With key adjustment it becomes
// (key + position from the archive start) XOR file size.
u32 KArchiveFileKey(const char* name);
u32 KArchiveAdjustKey(u32 key, u32 positionFromStart, u32 fileSize);
