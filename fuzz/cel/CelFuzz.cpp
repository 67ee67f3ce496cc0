// Any bytes as a cel file: validation, then every frame of a file it passes
// drawn into a 256 x 256 buffer at places taken from the input, through the
// specialised blitters and the generic path (equal outputs), with tables and
// bounds, as a band and as a shadow, then remapped. The sanitizers catch any
// access outside the file or the buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/FastCmp.h"
#include "media/VqCMPCel.h"
#include "fuzz/FuzzRoot.h"

namespace {

std::string gDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDir = FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> image(data, data + size);
  const u32 n = static_cast<u32>(size);
  if (!VqCMPCelFileValidate(image.data(), n, "fuzz")) return 0;
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image.data(), n, &cel, __FILE__, __LINE__, -1);
  FuzzCheck(cel != nullptr);
  if (cel->flags & CEL_FLAG_RAW24) {
    VqCMPCelFileFree(cel);
    return 0;
  }
  static u8 blend[65536], mapA[256], mapC[256];
  for (u32 i = 0; i < 65536; ++i) blend[i] = static_cast<u8>(i * 31 + (i >> 8));
  for (u32 i = 0; i < 256; ++i) mapA[i] = static_cast<u8>(255 - i), mapC[i] = static_cast<u8>(i * 7);
  const u32 count = cel->directions * cel->framesPerDir;
  std::vector<u8> a(256 * 256), b(256 * 256);
  for (u32 i = 0; i < count; ++i) {
    CelContext ctx{};
    ctx.hCel = cel;
    ctx.pFrame = cel->frames[i];
    if (VqCMPCelGetWidth(ctx.pFrame) > 256) continue;
    const u8 seed = data[i % size];
    const i32 x = static_cast<i32>(seed) - 64, y = static_cast<i32>(data[(i * 7 + 3) % size]);
    const i32 left = seed & 1 ? seed / 4 : 0, right = 256 - (seed & 2 ? seed / 8 : 0);
    const u8* A = seed & 4 ? mapA : nullptr;
    const u8* B = seed & 8 ? blend : nullptr;
    const u8* C = seed & 16 ? mapC : nullptr;
    for (u32 generic = 0; generic < 2; ++generic) {
      std::vector<u8>& buf = generic ? b : a;
      std::memset(buf.data(), 0x11, buf.size());
      if (generic) FastCmpToggleGenericPath();
      VqCMPCelDrawFrame(&ctx, x, y, left, right, buf.data(), 256, 256, A, B, C);
      VqCMPCelDrawFrameRows(&ctx, x + 10, y + 20, left, right, buf.data(), 256, 256, seed % 7, seed % 13 + 1, A, B, C);
      if (generic) FastCmpToggleGenericPath();
    }
    FuzzCheck(a == b);
    VqCMPCelDrawShadow(&ctx, x, y, 0, 256, a.data(), 256, 256, seed & 32 ? blend : nullptr, seed);
  }
  VqCMPCelRemapColors(cel, mapA);
  VqCMPCelFileFree(cel);
  return 0;
}
