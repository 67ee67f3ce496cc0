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
fuzzdraw::Setup* gSetup = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  PlatGlideUseRecording(PlatGlideBoard{});
  gSetup = new fuzzdraw::Setup;
  if (!r->Initialize(nullptr) || !r->OpenDisplay(&gSetup->settings, &gSetup->callbacks) ||
      !r->CreateDisplay(PlatWindowCreate(PlatDefWindowProc), 0))
    return 1;
  r->SetColorTables(gSetup->tables);
  PaletteEntry palette[256] = {};
  r->SetPalette(palette);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  PlatGlideClearLog();
  fuzzdraw::DrawBytes(r, &gSetup->settings, data, size);
  return 0;
}
