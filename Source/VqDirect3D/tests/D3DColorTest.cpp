// The product table and the vertex colours made from a light byte over the
// ambient colour or from a packed light.
#include <gtest/gtest.h>

#include "VqDirect3D/Src/D3DLocal.h"

namespace {

TEST(D3DColor, TheProductTableScalesByTheOtherByteRoundingDown) {
  Direct3DBuildProductTable();
  for (u32 b = 0; b < 256; ++b) {
    EXPECT_EQ(Direct3DProduct(255, b), b);
    EXPECT_EQ(Direct3DProduct(0, b), 0u);
  }
  EXPECT_EQ(Direct3DProduct(128, 128), 64u);  // 16384 / 255 = 64.25
  EXPECT_EQ(Direct3DProduct(254, 254), 253u);
}

TEST(D3DColor, LightsColourTheVertexOverTheAmbientColourOrByTheirOwnChannels) {
  Direct3DBuildProductTable();
  D3DScreenVertex v{};
  Direct3DSetAmbientColor(255, 128, 0);
  struct Case {
    u8 light, alpha;
    u32 colour;
  };
  for (const Case& c : {Case{255, 0xFF, 0xFFFF8000u}, Case{0, 0x80, 0x80000000u}, Case{128, 0x40, 0x40804000u}}) {
    Direct3DLightColor(&v, c.light, c.alpha);
    EXPECT_EQ(v.diffuse, c.colour) << int(c.light);
  }
  // Intensity 128 over red 255, green 128, blue 2; the ambient colour plays no part.
  Direct3DPackedLightColor(&v, 2u << 24 | 128u << 16 | 255u << 8 | 128u, 0xFF);
  EXPECT_EQ(v.diffuse, 0xFF804001u);
  Direct3DSetAmbientColor(255, 255, 255);
}

}  // namespace
