// Any bytes as a COF: the read, every draw order entry, the layer of every
// component and every layer's weapon class; then the same bytes as a loose
// figure file through a figure's creation and one draw of every direction,
// so the sanitizers catch a read outside the image the checks let through.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinComposite.h"
#include "media/VqGfx.h"

namespace {

u32 DrawNothing(CelContext*, i32, i32, u32, u32, const u8*) { return 1; }

RendererInterface gRenderer{};
std::string gFigureFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(FuzzRoot() + "/DATA/GLOBAL/CHARS/AM/COF");
  gFigureFile = FuzzRoot() + "/DATA/GLOBAL/CHARS/AM/COF/AMNUhth.COF";
  FileSystemStart(1, 0);  // loose files stand in for the archives
  KFileSetBasePath((PlatHostToGamePath(FuzzRoot()) + "\\").c_str());
  gRenderer.DrawImage = DrawNothing;
  gpGfxRenderer = &gRenderer;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so a read past the end is outside the allocation.
  std::vector<u8> image(data, data + size);
  CofView view;
  if (VqWinCofRead(image.data(), static_cast<u32>(size), "fuzz", &view)) {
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
  }
  {
    std::ofstream out(gFigureFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  u8 look[16], colours[16];
  std::memset(look, 0, sizeof(look));
  std::memset(colours, 255, sizeof(colours));
  VqWinComposite* unit = VqWinCompositeCreate(0, 1, look, colours);
  if (!unit) return 0;
  for (u32 d = 0; d < VqWinCompositeGetDirections(unit); ++d) {
    VqWinCompositeSetDirection(unit, d);
    VqWinCompositeDraw(unit, 0xFFFFFFFFu);
  }
  VqWinCompositeFree(unit);
  return 0;
}
