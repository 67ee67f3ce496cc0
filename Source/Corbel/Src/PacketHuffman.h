// The packet Huffman code of the game transport: a static canonical prefix code
// over bytes, given by 256 code lengths that both sides share.
#pragma once

#include "Platform/PlatTypes.h"

// Longest code the tables accept.
inline constexpr u32 HUFFMAN_MAX_CODE_LENGTH = 15;

// The length table the process starts with: a complete code of up to 11 bits.
// Row = high nibble of the byte value, column = low nibble.
inline constexpr u8 gHuffmanFixedLengths[256] = {
    1,  4,  6,  7,  7,  6,  7,  7,  7,  8,  7,  8,  8,  7,  9,  8,   // 0x00
    8,  8,  7,  6,  6,  7,  8,  8,  8,  9,  9,  10, 10, 8,  7,  8,   // 0x10
    8,  10, 10, 10, 10, 9,  10, 10, 9,  10, 10, 10, 10, 10, 10, 11,  // 0x20
    9,  9,  10, 10, 10, 10, 10, 10, 10, 10, 10, 9,  10, 10, 10, 10,  // 0x30
    9,  10, 10, 9,  10, 9,  10, 10, 10, 10, 10, 10, 9,  9,  10, 11,  // 0x40
    9,  8,  9,  10, 11, 9,  9,  10, 9,  10, 10, 10, 11, 10, 10, 10,  // 0x50
    10, 10, 9,  9,  9,  10, 10, 7,  7,  7,  10, 9,  8,  7,  10, 10,  // 0x60
    10, 11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 10, 10, 10,  // 0x70
    7,  10, 10, 10, 11, 11, 11, 11, 11, 10, 10, 11, 11, 11, 11, 10,  // 0x80
    9,  11, 11, 10, 11, 9,  9,  9,  10, 11, 11, 11, 11, 11, 11, 11,  // 0x90
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 0xA0
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11,  // 0xB0
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11,  // 0xC0
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 0xD0
    10, 11, 10, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11,  // 0xE0
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 6,   // 0xF0
};

// Builds the tables from the fixed length table.
void HuffmanInit();
// Makes lengths[b] (the code length of byte b) current. Refused, with the
// current tables kept, unless every length is 1..15 and together they form a
// complete prefix code (a length table can come from a peer).
bool HuffmanBuildTables(const u8 lengths[256]);
// Encodes inLength bytes; the encoded byte count, or 0 when the input is empty
// or the result does not fit in outCapacity bytes.
u32 HuffmanEncode(u8* out, u32 outCapacity, const u8* in, u32 inLength);
// Decodes inLength encoded bytes; the decoded byte count, or 0 when the output
// would pass outCapacity or the input does not end in the zero padding of its
// last whole code (a truncated or damaged frame). Never reads past the input.
u32 HuffmanDecode(u8* out, u32 outCapacity, const u8* in, u32 inLength);
