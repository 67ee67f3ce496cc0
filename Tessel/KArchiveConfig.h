// The archive constants that are ours to choose: the scramble table's
// generator, the name-hash and cipher constants, the fixed names, and the
// strong-signature constants with the built-in public key. The reader and
// every tool that writes or signs archives use these same values.
#pragma once

#include "Platform/PlatTypes.h"

// The scramble table's generator: state = (state * multiplier + addend) mod modulus.
inline constexpr u64 KARCHIVE_SCRAMBLE_SEED = 0x1F3D5B79;
inline constexpr u64 KARCHIVE_SCRAMBLE_MULTIPLIER = 48271;
inline constexpr u64 KARCHIVE_SCRAMBLE_ADDEND = 12345;
inline constexpr u64 KARCHIVE_SCRAMBLE_MODULUS = 2147483647;

// Name hash: a = row[c] ^ (a + b); b = c + a + b * multiplier + addend.
inline constexpr u32 KARCHIVE_HASH_START_A = 0x6A09E667;
inline constexpr u32 KARCHIVE_HASH_START_B = 0xBB67AE85;
inline constexpr u32 KARCHIVE_HASH_MULTIPLIER = 17;
inline constexpr u32 KARCHIVE_HASH_ADDEND = 7;

// Word cipher: seed += keyRow[key & 0xFF]; plain = stored ^ (key + seed);
// seed = plain + seed + seed * multiplier + addend;
// key = ((~key << (32 - shift)) + keyAddend) | (key >> shift).
inline constexpr u32 KARCHIVE_CIPHER_SEED = 0x3C6EF372;
inline constexpr u32 KARCHIVE_CIPHER_SEED_MULTIPLIER = 9;
inline constexpr u32 KARCHIVE_CIPHER_SEED_ADDEND = 0x1B;
inline constexpr u32 KARCHIVE_CIPHER_SHIFT = 13;
inline constexpr u32 KARCHIVE_CIPHER_KEY_ADDEND = 0x2F1B3A5D;

// The names whose key hashes encipher the two tables.
inline constexpr char KARCHIVE_HASH_TABLE_NAME[] = "(name slots)";
inline constexpr char KARCHIVE_BLOCK_TABLE_NAME[] = "(file blocks)";
static_assert(sizeof(KARCHIVE_HASH_TABLE_NAME) == 13 && sizeof(KARCHIVE_BLOCK_TABLE_NAME) == 14);

// Special files.
inline constexpr char KARCHIVE_ATTRIBUTES_NAME[] = "(attributes)";
inline constexpr char KARCHIVE_SIGNATURE_NAME[] = "(signature)";
// The list of names a writer may store; the reader never needs it.
inline constexpr char KARCHIVE_NAMES_NAME[] = "(names)";

// The strong signature block: the tag, then the signature; the block the
// signature opens to holds the SHA-1 digest in its low 20 bytes, the fill
// byte above it and the end byte last.
inline constexpr char KSIGN_TAG[4] = {'N', 'G', 'I', 'S'};
inline constexpr u8 KSIGN_FILL_BYTE = 0xA5;
inline constexpr u8 KSIGN_END_BYTE = 0x3C;

// The weak signature's names: the system library, the key container and
// provider, and the program resource holding the public key.
inline constexpr char KSIGN_WEAK_LIBRARY[] = "advapi32.dll";
inline constexpr char KSIGN_WEAK_CONTAINER[] = "Quarrow_Tessel";
inline constexpr char KSIGN_WEAK_PROVIDER[] = "Microsoft Base Cryptographic Provider v1.0";
inline constexpr char KSIGN_WEAK_RESOURCE_TYPE[] = "#256";
inline constexpr char KSIGN_WEAK_RESOURCE_NAME[] = "QUARROWKEY";

// The built-in public key of the strong signature (little-endian integers).
// Only its public half exists in this program; the private half is kept
// outside it by whoever signs released archives.
inline constexpr u32 KSIGN_BUILTIN_MODULUS_SIZE = 256;
inline constexpr u32 KSIGN_BUILTIN_EXPONENT_SIZE = 4;
extern const u8 kSignBuiltinModulus[KSIGN_BUILTIN_MODULUS_SIZE];
extern const u8 kSignBuiltinExponent[KSIGN_BUILTIN_EXPONENT_SIZE];
