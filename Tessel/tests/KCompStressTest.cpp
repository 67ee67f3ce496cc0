// Several threads decoding chained sectors at once share the scratch buffer
// or get private ones; none may see another's bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KCodecTestInputs.h"
#include "Tessel/KComp.h"

using namespace kcodectest;

TEST(KCompStress, ConcurrentChainedDecodesStayApart) {
  constexpr int kThreads = 4;
  std::vector<Bytes> plain, packed;
  for (int t = 0; t < kThreads; ++t) {
    // Runs of one byte, so that both codecs pay off.
    Bytes text(4096 - 16 * t, static_cast<u8>('a' + t));
    Bytes out(text.size());
    u32 size = static_cast<u32>(out.size()), hint = 0;
    ASSERT_TRUE(KCompCompress(out.data(), &size, text.data(), size, KCOMP_HUFFMAN | KCOMP_ZLIB, &hint, 0));
    ASSERT_EQ(out[0], KCOMP_HUFFMAN | KCOMP_ZLIB);
    out.resize(size);
    plain.push_back(text);
    packed.push_back(out);
  }
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Bytes out(plain[t].size());
      for (int i = 0; i < 150; ++i) {
        u32 size = static_cast<u32>(out.size());
        if (!KCompDecompress(out.data(), &size, packed[t].data(), static_cast<u32>(packed[t].size()), nullptr) ||
            out != plain[t])
          ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}
