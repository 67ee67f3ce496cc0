// ADPCM codec of 16-bit PCM sound (one or two interleaved channels, left
// first), in the manner of IMA ADPCM with a variable number of magnitude bits
// and control codes. Lossy: a decoded sound has the input's length, not its
// exact samples.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KCodec.h"

// Encodes inSize bytes of samples with a coder of bits bits (2..7) into out,
// which has room for *outSize bytes; *outSize becomes the stream's size.
// KCODEC_NO_ROOM when the stream would not fit; KCODEC_INVALID_ARG for an odd
// byte count or fewer samples than channels, which no stream could give back.
u32 KAdpcmCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 channels, u32 bits);

// Decodes into out, which has room for *outSize bytes; *outSize becomes the
// bytes written (always even). A header shorter than its channels need or a
// shift of 32 or more fails with KCODEC_BAD_HEADER.
u32 KAdpcmDecompress(void* out, u32* outSize, const void* in, u32 inSize, u32 channels);

// The coder's bit count for a dispatch level, and the Huffman type that suits
// the codes it writes.
u32 KAdpcmBitsForLevel(i32 level);
u32 KAdpcmHuffmanTypeForBits(u32 bits);
