// Bit streams over byte buffers, bit operations on byte arrays and the shared
// bit-mask tables. The item and message codes read and write packed fields
// through BitBuffer.
#pragma once

#include "Platform/PlatTypes.h"

// Bits are numbered from the least significant bit of each byte, and a field's
// least significant bit comes first.
struct BitBuffer {
  u8* pCurrent;     // the byte holding the current bit position
  i32 nLength;      // the buffer's size in bits
  i32 nBytesDone;   // whole bytes before the current one
  i32 nBit;         // bit position inside the current byte, 0..7
  i32 bOverflow;    // 1 once any access passed the end; only BitBufferInit clears it
};

// gdwBitMasks[i] is 1 << i; gdwInvBitMasks[i] its complement. Start-up checks them.
extern const u32 gdwBitMasks[32];
extern const u32 gdwInvBitMasks[32];

// Binds the stream to n bytes at bytes; a null stream is fatal.
void BitBufferInit(BitBuffer* buffer, u8* bytes, i32 n);
// Whole bytes done, plus one for a partly used current byte.
i32 BitBufferGetBytesUsed(const BitBuffer* buffer);
// Writes the low n bits of value (n 0..32). A write that does not fit writes
// nothing, sets the overflow flag and moves the position to the end.
void BitBufferWrite(BitBuffer* buffer, u32 value, i32 n);
// Reads n bits (0..32). Past the end only the remaining bits are read (the
// missing high bits are 0) and the overflow flag is set.
u32 BitBufferReadBits(BitBuffer* buffer, i32 n);
u32 BitBufferReadUnsigned(BitBuffer* buffer, i32 n);
// Reads n bits and extends bit n - 1 as the sign (widths below 32).
i32 BitBufferReadSigned(BitBuffer* buffer, i32 n);
// Moves to the next byte boundary and clears the byte begun there (writers align).
void BitBufferByteAlign(BitBuffer* buffer);

// Bit i of a byte array is bit (i & 7) of byte i >> 3.
void BitArraySet(u8* array, u32 i);
u32 BitArrayTest(const u8* array, u32 i);
void BitArrayClear(u8* array, u32 i);

// Index of the lowest set bit; -1 for 0.
i32 BitGetLowestSet(u32 value);
