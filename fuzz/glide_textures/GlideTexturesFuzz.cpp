// Any bytes as a cel file or a tile file, drawn through every image and tile
// slot of the Glide renderer on the recording board: frames decoded into
// textures of the sprite caches, tile blocks and floors into the subtile and
// floor caches, flat and projected, at places around the screen's edges.
// The sanitizers catch any access outside the file, a buffer or a cache.
#include <cstdint>
#include <vector>

#include "Platform/PlatGlide.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "VqGlide/Src/Glide.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/RendererDraws.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace {

RendererInterface* const r = &gtGlideRenderer;
FrontDisplaySettings gSettings{};
SoftwareBlitCallbacks gCallbacks{};
std::vector<u8> gTables(3 * 65536 + 69 * 256);
const u8* gTable[COLOR_TABLE_COUNT];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  PlatGlideUseRecording(PlatGlideBoard{});
  for (size_t i = 0; i < gTables.size(); ++i) gTables[i] = static_cast<u8>(i * 13 + (i >> 8));
  for (u32 t = 0; t < 3; ++t) gTable[t] = gTables.data() + t * 65536;
  for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) gTable[t] = gTables.data() + 3 * 65536 + (t - 3) * 256;
  gSettings.perspectiveCapable = 1;
  gSettings.blendedShadows = 1;
  if (!r->Initialize(nullptr) || !r->OpenDisplay(&gSettings, &gCallbacks) ||
      !r->CreateDisplay(PlatWindowCreate(PlatDefWindowProc), 0))
    return 1;
  r->SetColorTables(gTable);
  PaletteEntry palette[256] = {};
  r->SetPalette(palette);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  PlatGlideClearLog();
  fuzzdraw::DrawBytes(r, &gSettings, data, size);
  return 0;
}
