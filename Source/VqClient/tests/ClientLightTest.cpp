// The light map: plain, shadowed and static lights on the grid, colour
// mixing, the quality and its hold, radii, detaching and the edge cells.
#include <gtest/gtest.h>

#include <vector>

#include "VqClient/DRAW/dLightMap.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The grid's square (24, 24) is cell (24, 24); lights stand at its centre.
constexpr i32 kSquare = 24;
constexpr i32 kCentre = kSquare * 8 + 4;

class ClientLight : public ::testing::Test {
 protected:
  void SetUp() override {
    LightMapInit(nullptr);
    LightMapClear();
    LightMapSetOrigin(0, 0);
    LightMapResetQuality();
  }
  void TearDown() override {
    LightFreeAll();
    LightMapClear();
  }
  static u8 At(i32 column, i32 row) { return LightMapCell(column, row)->intensity; }
  static LightRecord* Light(u32 kind, i32 radius, u8 intensity, i32 x = kCentre, i32 y = kCentre) {
    LightRecord* l = LightCreate(nullptr, kind, radius, intensity, 255, 255, 255);
    l->x = x;
    l->y = y;
    return l;
  }
};

}  // namespace

TEST_F(ClientLight, APlainLightAddsEightMinusDistanceTimesItsStep) {
  const LightRecord* l = Light(LIGHT_KIND_PLAIN, 1, 200);
  LightApplyPlain(l, 2);
  // Samples at the square's corner and its neighbours' lie 5 eighths away.
  const struct {
    i32 dx, dy;
    u8 intensity;
  } cells[] = {{0, 0, (8 - 5) * 25}, {1, 0, 75}, {0, 1, 75}, {1, 1, 75}, {-1, 0, 0}, {0, -1, 0}, {2, 0, 0}};
  for (const auto& c : cells) EXPECT_EQ(At(kSquare + c.dx, kSquare + c.dy), c.intensity) << c.dx << "," << c.dy;
  EXPECT_EQ(LightDistance(-4, -4), 5);
  EXPECT_EQ(LightDistance(12, -4), 13);
}

TEST_F(ClientLight, TwoLightsOnACellSaturateAndMixTheirColours) {
  LightMapAddToCell(kCentre, kCentre, 200, 255, 0, 0);
  LightMapAddToCell(kCentre, kCentre, 200, 0, 0, 255);
  const LightCell* c = LightMapCell(kSquare, kSquare);
  EXPECT_EQ(c->intensity, 255);
  EXPECT_NEAR(c->red, c->blue, 2);
  EXPECT_GT(c->red, 180);
  EXPECT_EQ(c->green, 0);
  // Outside the grid nothing happens.
  LightMapAddToCell(-8, kCentre, 200, 255, 0, 0);
  LightMapAddToCell(48 * 8, kCentre, 200, 255, 0, 0);
}

TEST_F(ClientLight, AWallDarkensTheSquareBehindItAndShadesItsNeighbours) {
  const LightRecord* l = Light(LIGHT_KIND_DYNAMIC, 4, 200);
  LightApplyPlain(l, 2);
  std::vector<u8> open;
  for (i32 c = 20; c <= 29; ++c)
    for (i32 r = 20; r <= 29; ++r) open.push_back(At(c, r));
  LightMapClear();
  LightMapCell(kSquare + 2, kSquare)->blocked = 1;
  LightApplyShadowed(l);
  auto openAt = [&](i32 c, i32 r) { return open[(c - 20) * 10 + (r - 20)]; };
  EXPECT_EQ(At(kSquare + 2, kSquare), 0);  // the wall
  EXPECT_EQ(At(kSquare + 3, kSquare), 0);  // behind it, occlusion 16
  EXPECT_GT(openAt(kSquare + 3, kSquare), 0);
  EXPECT_EQ(At(kSquare + 1, kSquare), openAt(kSquare + 1, kSquare));  // before it
  EXPECT_EQ(At(kSquare - 3, kSquare), openAt(kSquare - 3, kSquare));  // the other side
  EXPECT_GT(At(kSquare + 3, kSquare + 1), 0);  // beside the shadow: shaded, not dark
  EXPECT_LT(At(kSquare + 3, kSquare + 1), openAt(kSquare + 3, kSquare + 1));
}

TEST_F(ClientLight, QualityZeroShortensOtherUnitsLights) {
  const struct {
    const char* what;
    u32 type;
    i32 lit;  // cells lit from its own square rightwards (the samples lie on corners)
  } cases[] = {
      {"another player's light of 5 squares", UNIT_PLAYER, 3},  // 2 squares beyond its own
      {"a monster's light", UNIT_MONSTER, 2},
      {"a missile's light", UNIT_MISSILE, 0},
      {"a light without unit", LIGHT_NO_UNIT_TYPE, 6},
  };
  for (const auto& c : cases) {
    LightMapClear();
    LightRecord* l = Light(LIGHT_KIND_PLAIN, 5, 200);
    l->unitType = c.type;
    l->unitId = 99;
    LightApplyPlain(l, 0);
    i32 reach = 0;
    while (reach < 10 && At(kSquare + reach, kSquare) > 0) ++reach;
    EXPECT_EQ(reach, c.lit) << c.what;
    LightFree(l);
  }
}

TEST_F(ClientLight, QualityFollowsTheFrameRateAtMostEvery2000Ms) {
  // 12 and 13 frames a second in turn: down to 1 once, then held.
  std::vector<u32> changes;
  u32 last = 2;
  for (u32 t = 0; t <= 10000; t += 250) {
    const u32 q = LightMapChooseQuality((t / 250) % 2 ? 13 : 12, t);
    if (q != last) changes.push_back(t);
    last = q;
  }
  EXPECT_EQ(last, 1u);
  EXPECT_EQ(changes, (std::vector<u32>{2500}));
  // 9 and 20 in turn: every change at least 2000 ms after the one before.
  LightMapResetQuality();
  changes.clear();
  last = 2;
  for (u32 t = 0; t <= 20000; t += 250) {
    const u32 q = LightMapChooseQuality((t / 250) % 2 ? 20 : 9, t);
    if (q != last) changes.push_back(t);
    last = q;
  }
  ASSERT_GE(changes.size(), 4u);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_GT(changes[i] - changes[i - 1], 2000u);
}

TEST_F(ClientLight, RadiiAreClampedAndADetachedLightFadesOut) {
  EXPECT_EQ(LightCreate(nullptr, LIGHT_KIND_PLAIN, 0, 255, 0, 0, 0), nullptr);
  LightRecord* big = LightCreate(nullptr, LIGHT_KIND_PLAIN, 25, 255, 0, 0, 0);
  EXPECT_EQ(LightGetRadius(big), 18);
  const struct {
    i32 set, radius;
  } radii[] = {{40, 18}, {-5, 0}, {7, 7}};
  for (const auto& r : radii) {
    LightSetRadius(big, r.set);
    EXPECT_EQ(LightGetRadius(big), r.radius) << r.set;
  }
  LightSetTargetRadius(big, 9);
  LightUpdate(big, 1);
  EXPECT_EQ(big->radius, 64);  // one square a step toward the target
  LightFree(big);

  LightRecord* l = Light(LIGHT_KIND_PLAIN, 3, 100);
  LightDetach(l);
  LightUpdate(l, 1);
  LightUpdate(l, 1);
  EXPECT_EQ(LightGetFirst(), l);
  LightUpdate(l, 1);  // the third step brings it to 0 and frees it
  EXPECT_EQ(LightGetFirst(), nullptr);
}

TEST_F(ClientLight, FarReadsTakeTheEdgeCellAndOwnerlessStaticLightsAreSkipped) {
  LightMapSetOrigin(10, 20);
  LightMapCell(0, 0)->intensity = 11;
  LightMapCell(47, 47)->intensity = 22;
  LightMapCell(47, 0)->intensity = 33;
  const struct {
    i32 x, y;
    u8 intensity;
  } reads[] = {{-100000, -100000, 11}, {100000, 100000, 22}, {100000, 0, 33}, {10 * 8, 20 * 8, 11}};
  for (const auto& r : reads) {
    u8 i, red, green, blue;
    LightMapGetAt(r.x, r.y, &i, &red, &green, &blue);
    EXPECT_EQ(i, r.intensity) << r.x << "," << r.y;
  }
  LightMapClear();
  LightMapSetOrigin(0, 0);
  LightRecord* s = Light(LIGHT_KIND_STATIC, 3, 200);
  s->unitType = UNIT_OBJECT;
  s->unitId = 1234;  // no such unit
  LightUpdate(s, 2);
  LightMapOnRoomChange(nullptr);
  EXPECT_EQ(At(kSquare, kSquare), 0);
  EXPECT_DEATH(LightDetach(s), "");
}

TEST_F(ClientLight, BrokenCallsOfTheProgramHalt) {
  LightRecord stray{};
  EXPECT_DEATH(LightFree(&stray), "");
  EXPECT_DEATH(LightSetColor(nullptr, 1, 2, 3), "");
  EXPECT_DEATH(LightGetRadius(nullptr), "");
  LightFree(nullptr);
}
