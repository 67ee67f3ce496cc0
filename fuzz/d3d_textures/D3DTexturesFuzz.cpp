// Any bytes as a cel file or a tile file, drawn through every image and tile
// slot of the Direct3D renderer on the 3D layer's recording backend: frames
// decoded into textures of the sprite pools, tile blocks and floors into the
// subtile and floor pools, flat and projected, at places around the screen's
// edges. The sanitizers catch any access outside the file, a buffer or a pool.
#include <cstdint>
#include <vector>

#include "Platform/PlatD3D.h"
#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/RendererDraws.h"
#include "media/VqCMPColor.h"

namespace {

RendererInterface* const r = &gtDirect3DRenderer;
fuzzdraw::Setup* gSetup = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  PlatD3DDeviceInfo device = PlatD3DOpenGlDevice("fuzz");
  device.localTextureMemory = device.textureMemory = {8u << 20, 8u << 20};
  PlatD3DUseTestDevices({device});
  gD3DDevice = {};
  gD3DDevice.flags = D3D_FLAG_PRIMARY | D3D_FLAG_1555;
  gSetup = new fuzzdraw::Setup;
  if (!r->OpenDisplay(&gSetup->settings, &gSetup->callbacks) || !r->CreateDisplay(0, 0)) return 1;
  r->SetColorTables(gSetup->tables);
  PaletteEntry palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(i), 0, 0};
  r->SetPalette(palette);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  PlatD3DClearLog();
  fuzzdraw::DrawBytes(r, &gSetup->settings, data, size);
  return 0;
}
