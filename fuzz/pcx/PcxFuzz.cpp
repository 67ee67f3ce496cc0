// PCX decoding of arbitrary files: the numbers alone, then the pixels into a
// buffer of exactly the image's size and into one cut short, with the palette.
// The sanitizers catch any write past a buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tessel/KBmp.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  u32 n = static_cast<u32>(size);
  u32 w = 0, h = 0, bpp = 0;
  KBMPPALENTRY palette[256];
  if (!KBmpLoadImage(KBMP_TYPE_PCX, data, n, palette, nullptr, 0, &w, &h, &bpp)) return 0;
  if (w == 0 || h == 0 || bpp == 0 || bpp % 8 != 0 || bpp > 32) std::abort();
  u64 image = static_cast<u64>(bpp / 8) * w * h;
  if (image > (1u << 18)) image = 1u << 18;  // the decoder stops at the buffer either way
  // A decode that fills a buffer also fills any shorter one with the same bytes.
  std::vector<u8> full(image), part(image / 3 + 1);
  u32 w2 = 0, h2 = 0, bpp2 = 0;
  bool fullOk = KBmpLoadImage(KBMP_TYPE_PCX, data, n, palette, full.data(), static_cast<u32>(full.size()), &w2, &h2,
                              &bpp2);
  if (w2 != w || h2 != h || bpp2 != bpp) std::abort();
  bool partOk = KBmpLoadImage(KBMP_TYPE_PCX, data, n, nullptr, part.data(), static_cast<u32>(part.size()), nullptr,
                              nullptr, nullptr);
  if (fullOk && (!partOk || std::memcmp(full.data(), part.data(), part.size()) != 0)) std::abort();
  return 0;
}
