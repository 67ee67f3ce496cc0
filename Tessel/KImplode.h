// Implode and explode: the dictionary compression of packed archive sectors.
// A stream starts with two bytes, the literal mode and the dictionary size as
// log2(size) - 6 (4, 5 or 6), followed by an LSB-first bit stream of tokens:
// a 0 bit and a literal (8 raw bits, or a fixed Huffman code in text mode),
// or a 1 bit, a length code and a distance code. The length code of 519 ends
// the stream.
//
// Both directions read their input through a read callback and hand their
// output to a write callback, and keep all their state in a work area the
// caller provides (KEXPLODE_WORK_SIZE / KIMPLODE_WORK_SIZE bytes of
// KCodecConfig.h, aligned as any heap block is).
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KCodec.h"

// Literal modes.
enum : u32 {
  KIMPLODE_BINARY = 0,  // literals as 8 raw bits
  KIMPLODE_TEXT = 1,    // literals in a fixed code that favours text
};

// Fills buffer with up to *size bytes; returns the count given, 0 at the end.
using KImplodeReadFn = u32 (*)(char* buffer, u32* size, void* param);
// Takes *size bytes of output.
using KImplodeWriteFn = void (*)(char* buffer, u32* size, void* param);

// Compresses everything read with the literal mode and a dictionary of 1024,
// 2048 or 4096 bytes. A KCodecStatus.
u32 KImplode(KImplodeReadFn read, KImplodeWriteFn write, void* work, void* param, u32 mode, u32 dictSize);

// Decompresses one stream. KCODEC_BAD_HEADER for an unknown mode or
// dictionary, KCODEC_BAD_DATA for a distance before the start of the output,
// KCODEC_TRUNCATED when the input ends before the end code. Output already
// handed to the write callback stays written.
u32 KExplode(KImplodeReadFn read, KImplodeWriteFn write, void* work, void* param);

// Buffer forms with a work area of their own. The output has room for
// *outSize bytes and *outSize becomes the bytes produced; output that does
// not fit is dropped and the result is KCODEC_NO_ROOM.
u32 KImplodeBuffer(void* out, u32* outSize, const void* in, u32 inSize, u32 mode, u32 dictSize);
u32 KExplodeBuffer(void* out, u32* outSize, const void* in, u32 inSize);
