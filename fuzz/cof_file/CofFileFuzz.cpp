// Any bytes as a COF: the read, then every draw order entry, the layer of
// every component and every layer's weapon class, so the sanitizers catch a
// read outside the image the checks let through.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "VqWin/Src/VqWinComposite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so a read past the end is outside the allocation.
  std::vector<u8> image(data, data + size);
  CofView view;
  if (!VqWinCofRead(image.data(), static_cast<u32>(size), "fuzz", &view)) return 0;
  for (u32 d = 0; d < view.directions; ++d) {
    const u32 game = VqWinCofDirectionToGame(d, view.directions);
    if (game >= 64) std::abort();
    for (u32 f = 0; f < view.frames; ++f)
      for (u32 i = 0; i < view.layers; ++i)
        if (VqWinCofDrawComponent(view, d, f, i) >= COMPOSITE_COMPONENTS) std::abort();
  }
  for (u32 c = 0; c < COMPOSITE_COMPONENTS; ++c) {
    i32 layer = VqWinCofLayerOf(view, c);
    if (layer < 0) continue;
    char code[4];
    VqWinCofLayerWeaponClass(view, static_cast<u32>(layer), code);
  }
  return 0;
}
