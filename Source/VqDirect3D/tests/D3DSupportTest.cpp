// The palette tables with their rounding, row conversion, the contrast
// option and the gamma ramp, and the division of texture memory.
#include <gtest/gtest.h>

#include <cstring>

#include "VqDirect3D/Src/D3DLocal.h"

namespace {

TEST(D3DSupport, PaletteRoundsToNearestWithoutOverflowAndBlackIsTransparent) {
  struct C {
    u8 value;
    u32 five;
  };
  PaletteEntry p[256] = {};
  // Eight bits become five by rounding value / 8: 3 gives 0, 4 gives 1 and 12 (1.5) gives 2. 252
  // would round up to 32, which does not fit five bits, so it is held at 31.
  const C cases[] = {{1, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 1}, {12, 2}, {251, 31}, {252, 31}, {255, 31}, {247, 31}};
  for (u32 i = 0; i < std::size(cases); ++i) p[i + 1] = {cases[i].value, 0, 0, 0};
  // Each channel rounds by itself: 0x12 is 18 and gives 2, 0x34 is 52 (6.5) and gives 7, 0x56 is
  // 86 (10.75) and gives 11. The 32-bit colour keeps the bytes unrounded.
  p[20] = {0x12, 0x34, 0x56, 0};
  Direct3DSetPalette(p);
  EXPECT_EQ(Direct3DPaletteTexel(0), 0u);
  EXPECT_EQ(Direct3DPaletteColor(0), 0u);
  for (u32 i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Direct3DPaletteTexel(i + 1), 0x8000u | cases[i].five << 10) << int(cases[i].value);
  EXPECT_EQ(Direct3DPaletteColor(20), 0xFF123456u);
  EXPECT_EQ(Direct3DPaletteTexel(20), 0x8000u | 2u << 10 | 7u << 5 | 11u);
  const u8 rows[2][3] = {{20, 0, 1}, {1, 20, 0}};
  u16 out[2][4];
  // The output is one texel wider than the three converted, and the fill pattern reveals a write
  // into that spare column.
  std::memset(out, 0xAB, sizeof(out));
  Direct3DConvertRows(&rows[0][0], &out[0][0], 3, 2, 4);
  EXPECT_EQ(out[0][0], Direct3DPaletteTexel(20));
  EXPECT_EQ(out[1][1], Direct3DPaletteTexel(20));
  EXPECT_EQ(out[0][3], 0xABABu) << "the pitch's spare texels stay";
}

TEST(D3DSupport, GammaAndContrastOf100IsTheStraightLineAndContrastIsClamped) {
  u16 ramp[3][256];
  ASSERT_EQ(Direct3DSetOption(11, 100), 1u);
  EXPECT_EQ(Direct3DSetOption(12, 5), 0u);
  Direct3DBuildGammaRamp(100, ramp);
  for (u32 i = 0; i < 256; ++i) {
    // 257 * i stretches a byte over the full 16 bits: 0 stays 0 and 255 becomes 65535.
    EXPECT_EQ(ramp[0][i], 257 * i);
    EXPECT_EQ(ramp[2][i], 257 * i);
  }
  u16 clamped[3][256];
  // The option is state that the ramp builder reads later. Storing 250 must give the same ramp as
  // 100, so the limit shows in the result of the build.
  Direct3DSetOption(11, 250);  // above the builder's range
  Direct3DBuildGammaRamp(155, clamped);
  Direct3DSetOption(11, 100);
  Direct3DBuildGammaRamp(155, ramp);
  EXPECT_EQ(std::memcmp(clamped, ramp, sizeof(ramp)), 0);
}

TEST(D3DSupport, TextureMemoryIsDividedByBudgetAndScreen) {
  constexpr u32 MB = 1u << 20;
  // With 10 MB of local memory the plan turns to AGP and caps its 64 MB at 32; with 14 MB it stays
  // local. The 32 MB cap holds for local memory too, as the 48 MB case shows.
  D3DMemoryPlan agp = Direct3DPlanTextureMemory(D3D_FLAG_AGP, 10 * MB, 64 * MB, true, 24576);
  EXPECT_TRUE(agp.agpInUse);
  EXPECT_EQ(agp.budget, 32 * MB);
  EXPECT_EQ(agp.agpFree, 32 * MB);
  D3DMemoryPlan local = Direct3DPlanTextureMemory(D3D_FLAG_AGP, 14 * MB, 64 * MB, true, 24576);
  EXPECT_FALSE(local.agpInUse);
  EXPECT_EQ(local.budget, 14 * MB);
  EXPECT_EQ(Direct3DPlanTextureMemory(0, 48 * MB, 0, true, 0).budget, 32 * MB);
  D3DMemoryPlan game = Direct3DPlanTextureMemory(0, 32 * MB, 0, true, 24576);
  EXPECT_EQ(game.floorBytes, 6 * MB);
  EXPECT_EQ(game.subtileBytes, 3 * MB);
  EXPECT_EQ(game.floor.begin, 24576u);
  EXPECT_EQ(game.subtile.begin, game.floor.end);
  // The pools share what remains after the fixed bytes and the tile pools. With p = 9461760, R is
  // 24092672, so the big pool takes 20 percent, or 4818534 bytes, and the medium one ends at 75
  // percent.
  const u32 p = game.subtile.end, R = 32 * MB - p;
  EXPECT_EQ(game.big.begin, p);
  EXPECT_EQ(game.big.end, p + static_cast<u32>(u64{R} * 20 / 100));
  EXPECT_EQ(game.medium.end, p + static_cast<u32>(u64{R} * 75 / 100));
  EXPECT_EQ(game.small.end, 32 * MB);
  D3DMemoryPlan menu = Direct3DPlanTextureMemory(0, 32 * MB, 0, false, 65536);
  EXPECT_EQ(menu.floorBytes + menu.subtileBytes, 0u);
  EXPECT_EQ(menu.big.begin, 65536u);
  EXPECT_EQ(menu.big.end, 65536u + static_cast<u32>(u64{32 * MB - 65536} * 70 / 100));
  // 1000 minus 65536 would wrap to a huge value in unsigned arithmetic, so the plan has to treat
  // this budget as a case of its own.
  D3DMemoryPlan none = Direct3DPlanTextureMemory(0, 1000, 0, false, 65536);
  EXPECT_EQ(none.small.begin, none.small.end) << "a budget below the fixed textures leaves the pools empty";
}

}  // namespace
