// The process table and the statistics under threads that code all the while.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <atomic>
#include <thread>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"

namespace {

// Coders never see a table torn by a rebuild: every frame they code decodes
// back with the table it was coded with. Rebuilds alternate two tables many
// times while the coders run.
TEST(PacketHuffmanStress, RebuildsNeverTearATableInUse) {
  HuffmanInit();
  std::array<u8, 256> flat;
  flat.fill(8);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> coders;
  for (int k = 0; k < 3; ++k) {
    coders.emplace_back([&, k] {
      u8 plain[200], coded[512], back[200];
      for (int i = 0; i < 200; ++i) plain[i] = static_cast<u8>(i * (k + 3));
      while (!stop.load()) {
        const u32 n = HuffmanEncode(coded, sizeof(coded), plain, sizeof(plain));
        // Either table codes these bytes; the result must be one of them whole.
        const bool flatCode = n == sizeof(plain);
        if (n == 0 || (flatCode && std::memcmp(coded, plain, n) != 0)) bad.fetch_add(1);
        HuffmanCountStatistics(plain, sizeof(plain));
        if (!flatCode) {
          HuffmanCodec fixed;
          const HuffmanDecodeResult r = fixed.Decode(back, sizeof(back), coded, n);
          if (r.status != HuffmanDecodeStatus::kOk || std::memcmp(back, plain, sizeof(plain)) != 0) bad.fetch_add(1);
        }
      }
    });
  }
  const HuffmanStatistics before = HuffmanGetStatistics();
  for (int round = 0; round < 300; ++round) {
    if (round % 2 == 0) {
      ASSERT_TRUE(HuffmanBuildTables(flat.data()));
    } else {
      ASSERT_TRUE(HuffmanBuildTables(gHuffmanFixedLengths));
    }
    std::this_thread::yield();
  }
  stop.store(true);
  for (std::thread& t : coders) t.join();
  const HuffmanStatistics after = HuffmanGetStatistics();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(after.plainBytes - before.plainBytes, (after.messages - before.messages) * 200);
  HuffmanInit();
}

}  // namespace
