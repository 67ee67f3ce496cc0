// The compression dispatch: up to five codecs chained over one buffer. A
// packed buffer is one mask byte naming the codecs applied, then the output
// of the last one; a buffer as long as its decoded size is stored plainly.
#pragma once

#include "Platform/PlatTypes.h"

// Codec bits of the mask byte, in the order encoding applies them.
enum : u32 {
  KCOMP_ADPCM_MONO = 0x40,    // ADPCM, one channel
  KCOMP_ADPCM_STEREO = 0x80,  // ADPCM, two channels
  KCOMP_HUFFMAN = 0x01,       // adaptive Huffman
  KCOMP_ZLIB = 0x02,          // zlib deflate / inflate
  KCOMP_IMPLODE = 0x08,       // implode / explode
  KCOMP_ALL = KCOMP_ADPCM_MONO | KCOMP_ADPCM_STEREO | KCOMP_HUFFMAN | KCOMP_ZLIB | KCOMP_IMPLODE,
};

// Decodes a packed buffer into out; *outSize holds the expected decoded size
// and becomes the size produced. Fails with last error 87 for a missing
// buffer, an empty input or an input longer than the output; fails without an
// error code for a mask naming an unknown codec; fails with last error 13
// when any codec fails or the result is not exactly the expected size. After
// a failure past the parameter checks *outSize is 0 and out holds nothing of
// use. Never writes past *outSize bytes. Input and output may overlap. The
// name (the archive's) is not used.
BOOL KCompDecompress(void* out, u32* outSize, const void* in, u32 inSize, const char* name);
BOOL KCompDecompressSimple(void* out, u32* outSize, const void* in, u32 inSize);

// Encodes in with the codecs of mask into out, which has room for *outSize
// bytes (at least inSize); *outSize becomes the size written. A codec that
// does not shrink its input is left out of the mask; when none is kept the
// output is the input, stored plainly. The hint picks the Huffman table and,
// as KCOMP_HINT_TEXT, the text literal mode of implode; ADPCM sets it for the
// Huffman stage after it and implode clears it. The level picks the ADPCM bit
// count and the zlib level. Both ADPCM bits at once are refused (error 87):
// the second coder would damage the first one's stream.
BOOL KCompCompress(void* out, u32* outSize, const void* in, u32 inSize, u32 mask, u32* hint, i32 level);
