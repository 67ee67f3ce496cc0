// Two threads drawing unit graphics through the sprite cache while its
// background decodes land on the reader's thread and evict under a small
// limit: every frame handed out stays whole while its thread draws it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SpriteFixture.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"

namespace {

using spritetest::kDirectionMark;

TEST(SpriteCacheThreads, DrawsWhileBackgroundDecodesLandAndEvict) {
  spritetest::SpriteRoot root(96 * 1024);
  constexpr u32 kGraphics = 12, kFrames = 4, kRounds = 600;
  std::vector<std::string> units;
  for (u32 g = 0; g < kGraphics; ++g) {
    units.push_back("M" + std::to_string(g));
    root.Put("DATA\\GLOBAL\\MONSTERS\\" + units.back() + "\\TR\\" + units.back() + "TRlitnuhth.vcc",
             spritetest::VccFile(8, kFrames, 24, 24));
  }
  std::atomic<u32> drawn{0}, wrong{0};
  auto draw = [&](u32 seed) {
    std::mt19937 rng(seed);
    std::vector<u8> buffer(64 * 64);
    for (u32 r = 0; r < kRounds; ++r) {
      CelContext c = spritetest::Monster(units[rng() % kGraphics].c_str(), 5, 3, rng() % 64);
      c.nFrame = rng() % kFrames;
      const u32 op = rng() % 10;
      if (op == 0) {
        VqCMPRequestCelContext(&c);
      } else if (op == 1) {
        VqCMPLoadCelContext(&c, 1, 0);
      } else if (VqCMPLoadCelContext(&c, 0, 1)) {
        const i32 d = VqCMPCelGetOffsetX(c.pFrame) - kDirectionMark;
        if (d < 0 || d >= 8 || VqCMPCelGetWidth(c.pFrame) != 24 || VqCMPCelGetOffsetY(c.pFrame) != static_cast<i32>(c.nFrame))
          ++wrong;
        VqCMPCelDrawFrame(&c, 20 - kDirectionMark - d, 40, 0, 64, buffer.data(), 64, 64, nullptr, nullptr, nullptr);
        ++drawn;
      }
    }
  };
  std::thread a(draw, 1), b(draw, 2);
  a.join();
  b.join();
  for (u32 i = 0; i < 500 && VqCMPCountPendingLoads(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(VqCMPCountPendingLoads(), 0u);
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_GT(drawn.load(), kRounds / 4);  // a fair share of the draws find their frame
}

}  // namespace
