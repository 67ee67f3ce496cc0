// COF files as the menu figures read them: their checks, draw order, layer
// records, paths and directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VqWin/Src/VqWinComposite.h"

namespace {

// A COF of the given shape: layer l is component components[l] with weapon
// class code "1hs"; direction d, frame f draws the layers rotated by d + f.
std::vector<u8> Cof(u32 directions, u32 frames, std::vector<u8> components, u32 speed = 128) {
  const u32 layers = static_cast<u32>(components.size());
  // The parts follow each other: header, one record per layer, one byte per frame, then the draw
  // order with one byte per direction, frame and layer. All bytes start at 0, and the per-frame
  // bytes stay so.
  std::vector<u8> image(COF_HEADER_SIZE + COF_LAYER_SIZE * layers + frames + directions * frames * layers, 0);
  image[0] = static_cast<u8>(layers);
  image[1] = static_cast<u8>(frames);
  image[2] = static_cast<u8>(directions);
  image[3] = COF_VERSION;
  std::memcpy(&image[24], &speed, 4);
  for (u32 l = 0; l < layers; ++l) {
    image[COF_HEADER_SIZE + COF_LAYER_SIZE * l] = components[l];
    // The code starts at byte 5 of the record and only its three letters are copied. Layer 0 gets
    // another code than the rest, so that reading the wrong record shows.
    std::memcpy(&image[COF_HEADER_SIZE + COF_LAYER_SIZE * l + 5], l == 0 ? "hth" : "1hs", 3);
  }
  // With 5 layers and 8 frames, direction 1, frame 2 starts at entry (1 * 8 + 2) * 5 = 50 and
  // begins with components[3]. Without layers the innermost loop never runs, so the remainder by
  // zero is never taken.
  const u32 order = COF_HEADER_SIZE + COF_LAYER_SIZE * layers + frames;
  for (u32 d = 0; d < directions; ++d)
    for (u32 f = 0; f < frames; ++f)
      for (u32 i = 0; i < layers; ++i) image[order + (d * frames + f) * layers + i] = components[(i + d + f) % layers];
  return image;
}

TEST(VqWinComposite, ACofIsReadWithItsDrawOrderLayersAndSpeed) {
  // The component numbers have gaps, so a layer's index and its component differ. Speed 300 does
  // not fit in one byte and shows that a wider field is read.
  std::vector<u8> image = Cof(8, 8, {0, 1, 2, 5, 7}, 300);
  CofView view;
  ASSERT_TRUE(VqWinCofRead(image.data(), static_cast<u32>(image.size()), "AMNUhth", &view));
  EXPECT_EQ(view.layers, 5u);
  EXPECT_EQ(view.frames, 8u);
  EXPECT_EQ(view.directions, 8u);
  EXPECT_EQ(view.speed, 300u);
  const u8 components[] = {0, 1, 2, 5, 7};
  for (u32 d = 0; d < 8; ++d)
    for (u32 f = 0; f < 8; ++f)
      for (u32 i = 0; i < 5; ++i) ASSERT_EQ(VqWinCofDrawComponent(view, d, f, i), components[(i + d + f) % 5]);
  // One past the last direction: the answer is the component count, which is no valid component.
  EXPECT_EQ(VqWinCofDrawComponent(view, 8, 0, 0), COMPOSITE_COMPONENTS);
  // Component 5 sits in record 3; component 6 is in no record.
  EXPECT_EQ(VqWinCofLayerOf(view, 5), 3);
  EXPECT_EQ(VqWinCofLayerOf(view, 6), -1);
  char code[4];
  VqWinCofLayerWeaponClass(view, 0, code);
  EXPECT_STREQ(code, "hth");
  VqWinCofLayerWeaponClass(view, 3, code);
  EXPECT_STREQ(code, "1hs");
}

TEST(VqWinComposite, ABrokenCofIsRefusedNotTrusted) {
  struct Case {
    const char* what;
    std::vector<u8> image;
  };
  std::vector<Case> cases;
  // The base for most broken files, each of which changes one thing, so that a refusal has one
  // cause.
  std::vector<u8> good = Cof(8, 8, {0, 1, 2});
  cases.push_back({"header only", std::vector<u8>(good.begin(), good.begin() + COF_HEADER_SIZE)});
  cases.push_back({"draw order cut", std::vector<u8>(good.begin(), good.end() - 1)});
  cases.push_back({"too short for a header", {3, 8, 8, 20}});
  std::vector<u8> v19 = good;
  v19[3] = 19;
  cases.push_back({"version 19", v19});
  for (u8 directions : {0, 3, 64}) {
    std::vector<u8> odd = Cof(1, 8, {0, 1, 2});
    odd[2] = directions;
    // Grown with zeros far enough for even 64 directions, so the length cannot be the reason for
    // the refusal.
    odd.resize(good.size() * 8, 0);
    cases.push_back({"direction count", odd});
  }
  std::vector<u8> order = good;
  // The very last entry is damaged, which a check of only the first entries would miss.
  order.back() = 16;
  cases.push_back({"draw order names component 16", order});
  std::vector<u8> layer = good;
  layer[COF_HEADER_SIZE + COF_LAYER_SIZE] = 200;
  cases.push_back({"layer names component 200", layer});
  cases.push_back({"no layers", Cof(8, 8, {})});
  for (const Case& c : cases) {
    // Starts with ones, so that 0 layers afterwards proves that a failed read clears the view.
    CofView view{1, 1, 1, 1, nullptr, nullptr};
    EXPECT_FALSE(VqWinCofRead(c.image.data(), static_cast<u32>(c.image.size()), "broken", &view)) << c.what;
    EXPECT_EQ(view.layers, 0u) << c.what;
  }
  CofView view;
  EXPECT_FALSE(VqWinCofRead(nullptr, 0, "none", &view));
}

TEST(VqWinComposite, CofPathsNameTheClassModeAndWeaponClass) {
  // Classes 0 to 6 lie under CHARS, higher ones under MONSTERS, and the file name joins unit, mode
  // and weapon class. Class 24, mode 19 and weapon class 14 are accepted; one more of any is
  // refused.
  struct Case {
    u32 unitClass, mode, weaponClass;
    const char* path;  // null: refused
  } cases[] = {
      {0, 1, 4, "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNU1hs.COF"},
      {6, 5, 1, "DATA\\GLOBAL\\CHARS\\AI\\COF\\AITNhth.COF"},
      {7, 5, 1, "DATA\\GLOBAL\\MONSTERS\\RO\\COF\\ROTNhth.COF"},
      {24, 19, 14, "DATA\\GLOBAL\\MONSTERS\\RO\\COF\\ROGHht2.COF"},
      {25, 1, 1, nullptr},
      {0, 20, 1, nullptr},
      {0, 1, 15, nullptr},
  };
  for (const Case& c : cases) {
    char path[128];
    bool made = VqWinCofPath(path, sizeof(path), c.unitClass, c.mode, c.weaponClass);
    EXPECT_EQ(made, c.path != nullptr) << c.unitClass << " " << c.mode << " " << c.weaponClass;
    if (made && c.path) EXPECT_STREQ(path, c.path);
  }
  // Too small for any path: the call must refuse it, not return a shortened name.
  char tiny[8];
  EXPECT_FALSE(VqWinCofPath(tiny, sizeof(tiny), 0, 1, 1));
}

TEST(VqWinComposite, CofDirectionsSpreadOverTheGamesDirections) {
  // The result is direction * 64 / directions, so 15 of 16 gives 60. The last row, 32 of 32, gives
  // 64: the conversion itself does not clamp.
  struct Case {
    u32 direction, directions, game;
  } cases[] = {{0, 1, 0}, {0, 2, 0}, {1, 2, 32}, {3, 8, 24}, {7, 8, 56}, {15, 16, 60}, {31, 32, 62}, {32, 32, 64}};
  for (const Case& c : cases)
    EXPECT_EQ(VqWinCofDirectionToGame(c.direction, c.directions), c.game) << c.direction << "/" << c.directions;
}

}  // namespace
