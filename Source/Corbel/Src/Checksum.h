// Checksums and hashes of save files and names.
#pragma once

#include "Platform/PlatTypes.h"

// h = rotate-left(h, 1) + byte over the bytes, from 0: the character save file's checksum.
u32 HashBytes(const void* data, u32 n);
// The number of set bits in n bytes.
u32 CountSetBits(const void* data, u32 n);
// 16-bit hash of a zero-terminated name, the same for any mix of letter case.
u16 NameHash16(const char* text);
// The CRC-32 of zlib and IEEE 802.3; a length of 0 is fatal.
u32 Crc32(const void* data, u32 n);
// Bytes before the terminating zero.
u32 StringLength(const char* text);
