// Adaptive Huffman codec: a byte code whose tree starts from one of the weight
// tables of KCodecConfig.h (the stream's first byte names it) and grows by
// escapes; type 0 also adapts after every byte. The whole tree lives on the
// stack of the call.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KCodec.h"

// Decodes in into out, which has room for *outSize bytes; *outSize becomes the
// bytes written. Stops at the end symbol or when the room is full. Returns a
// KCodecStatus: a bad type byte, an escape naming a byte already in the tree
// or a stream that runs past its input fail, and nothing is written past the room.
u32 KHuffDecompress(void* out, u32* outSize, const void* in, u32 inSize);

// Encodes in with the weight table of type (0..8) into out, which has room
// for *outSize bytes; *outSize becomes the stream's size. KCODEC_NO_ROOM when
// the stream would not fit.
u32 KHuffCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 type);
