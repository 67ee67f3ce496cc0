// Results shared by the byte codecs (Huffman, ADPCM, implode/explode) and the
// compression dispatch. A decoder that returns anything but KCODEC_OK has
// produced no data the caller may use.
#pragma once

#include "Platform/PlatTypes.h"

enum KCodecStatus : u32 {
  KCODEC_OK = 0,
  KCODEC_INVALID_ARG = 1,  // missing buffer, impossible size or unknown option
  KCODEC_BAD_HEADER = 2,   // the stream's header names a type, mode or shift we cannot decode
  KCODEC_BAD_DATA = 3,     // the stream's body is inconsistent
  KCODEC_TRUNCATED = 4,    // the input ended before the stream did
  KCODEC_NO_ROOM = 5,      // the output does not fit in the room given
};

// A short name of a status for messages and test output.
const char* KCodecStatusName(u32 status);
