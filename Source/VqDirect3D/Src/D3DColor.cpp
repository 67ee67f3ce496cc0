// The colour arithmetic every lit draw of the renderer shares: the product
// table, the ambient colour and the vertex colours made from light values.
#include "VqDirect3D/Src/D3DLocal.h"

namespace {

u8 sProduct[256][256];
u8 sAmbient[3] = {255, 255, 255};

u32 Colour(u8 alpha, u8 intensity, u8 red, u8 green, u8 blue) {
  return static_cast<u32>(alpha) << 24 | static_cast<u32>(sProduct[intensity][red]) << 16 |
         static_cast<u32>(sProduct[intensity][green]) << 8 | sProduct[intensity][blue];
}

}  // namespace

void Direct3DBuildProductTable() {
  for (u32 a = 0; a < 256; ++a)
    for (u32 b = 0; b < 256; ++b) sProduct[a][b] = static_cast<u8>(a * b / 255);
}

u8 Direct3DProduct(u32 a, u32 b) { return sProduct[a & 0xFF][b & 0xFF]; }

void Direct3DSetAmbientColor(u8 red, u8 green, u8 blue) {
  sAmbient[0] = red;
  sAmbient[1] = green;
  sAmbient[2] = blue;
}

void Direct3DLightColor(D3DScreenVertex* vertex, u8 light, u8 alpha) {
  vertex->diffuse = Colour(alpha, light, sAmbient[0], sAmbient[1], sAmbient[2]);
}

void Direct3DPackedLightColor(D3DScreenVertex* vertex, u32 packed, u8 alpha) {
  vertex->diffuse = Colour(alpha, static_cast<u8>(packed), static_cast<u8>(packed >> 8), static_cast<u8>(packed >> 16),
                           static_cast<u8>(packed >> 24));
}
