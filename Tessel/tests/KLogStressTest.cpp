// Threads writing lines, status lines and dumps into shared logs at once:
// every line arrives whole, and each thread's lines keep their order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Tessel/KLog.h"
#include "VqTest.h"

namespace {

TEST(KLogStress, LinesFromManyThreadsNeverInterleave) {
  vqtest::TempDir dir;
  HKLOG logs[2] = {0, 0};
  ASSERT_TRUE(KLogCreate((dir / "one.log").c_str(), 0, &logs[0]));
  ASSERT_TRUE(KLogCreate((dir / "two.log").c_str(), 0, &logs[1]));
  constexpr int kThreads = 4;
  constexpr int kLines = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop changes it while threads run. The rest is
    // borrowed, which holds because the threads are joined before it goes out of scope.
    threads.emplace_back([&, t] {
      HKLOG log = logs[t % 2];
      const std::string body(40 + t * 30, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        KLogWrite(log, "[%d %05d %s]", t, i, body.c_str());
        if (i % 50 == 0) KLogDump(log, body.data(), 12);
        if (i % 200 == 0) KLogFlush(log);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Closing writes out what is still buffered, so it comes after the joins and before the files
  // are read.
  KLogClose(logs[0]);
  KLogClose(logs[1]);

  std::vector<int> next(kThreads, 0);
  for (const char* name : {"one.log", "two.log"}) {
    std::string text = vqtest::ReadText(dir / name);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      std::string line = text.substr(start, end - start);
      start = end + 2;
      std::size_t open = line.find('[');
      // Only dump rows lack a bracket. Twelve bytes at eight a row give the offsets 0000 and 0008.
      if (open == std::string::npos) {
        ASSERT_TRUE(line.find("0000: ") != std::string::npos || line.find("0008: ") != std::string::npos) << line;
        continue;
      }
      int t = line[open + 1] - '0';
      ASSERT_TRUE(t >= 0 && t < kThreads) << line;
      char expect[64];
      // One counter per thread is enough for both files, since a thread writes to just one log. A
      // lost, doubled or swapped line breaks the count.
      std::snprintf(expect, sizeof(expect), "[%d %05d ", t, next[t]++);
      EXPECT_EQ(line.substr(open, std::string(expect).size()), expect);
      EXPECT_EQ(line.substr(line.size() - 1), "]");
      // Measured from the bracket, which leaves out the timestamp. Thread 1 gives 9 + 70 + 1 = 80
      // characters.
      EXPECT_EQ(line.size() - open, std::string(expect).size() + 40 + t * 30 + 1);
    }
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

}  // namespace
