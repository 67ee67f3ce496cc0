// Names of the codec results.
#include "Tessel/KCodec.h"

// Maps each codec result to a constant string; any value outside the enumeration gives "unknown",
// so callers never receive a null pointer.
const char* KCodecStatusName(u32 status) {
  switch (status) {
    case KCODEC_OK:
      return "ok";
    case KCODEC_INVALID_ARG:
      return "invalid argument";
    case KCODEC_BAD_HEADER:
      return "bad header";
    case KCODEC_BAD_DATA:
      return "bad data";
    case KCODEC_TRUNCATED:
      return "truncated";
    case KCODEC_NO_ROOM:
      return "no room";
    default:
      return "unknown";
  }
}
