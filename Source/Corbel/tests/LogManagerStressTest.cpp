// Many producers, one writer: every line arrives whole and in each thread's order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

// Eight threads write numbered lines to three logs while another thread flushes and reads the same
// logs. After the producers are joined and the manager is stopped, the files are parsed and each
// line is checked against the thread and number it carries. A thread keeps to one log for its
// lines, so order within a file shows order within a thread.
std::string Today() {
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char b[16];
  std::snprintf(b, sizeof(b), "%02d%02d%02d", t.year % 100, t.month, t.day);
  return b;
}

TEST(LogManagerStress, ManyProducersOneWriter) {
  vqtest::TempRoot root;
  LogSetPrefix("Vq");
  LogManagerStart();

  constexpr int kThreads = 8;
  constexpr int kLines = 1500;
  const char* const logs[] = {nullptr, "S1", "S2"};
  std::atomic<bool> done{false};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([t, &logs] {
      // Threads 0, 3 and 6 write to the main log, 1, 4 and 7 to S1, and 2 and 5 to S2.
      const char* log = logs[t % 3];
      for (int i = 0; i < kLines; ++i) {
        // LogPrintfTo ends the line itself, while LogAppendTo needs the newline in its format.
        if (i % 2)
          LogPrintfTo(log, "T%d %d payload-%d", t, i, t * 100000 + i);
        else
          LogAppendTo(log, "T%d %d payload-%d\n", t, i, t * 100000 + i);
        if (i % 250 == 0) {
          char bytes[8] = {static_cast<char>(t), 1, 2, 3, 4, 5, 6, 7};
          LogQueueHexDump("DUMPS", "hex ", bytes, sizeof(bytes), 1, 0, 0);
        }
      }
    });
  }
  // Readers and flushers meanwhile.
  std::thread other([&done] {
    while (!done.load()) {
      LogFlush();
      (void)LogGetFileSize("S1");
      // The returned block belongs to the caller; null is expected while the log is still too
      // short.
      if (void* p = LogReadRange(nullptr, 0, 16)) MEM_FREE(p);
      const char* paths[20];
      LogGetFilePaths(paths, 20);
    }
  });
  // The producers must end before the stop, because lines logged to a stopped manager are dropped.
  for (std::thread& p : producers) p.join();
  done = true;
  other.join();
  LogManagerStop();

  std::string folder = root.Path() + "/state/GameLogs/";
  std::map<int, int> next;
  int lines = 0;
  for (const char* name : {"", "S1", "S2"}) {
    std::istringstream in(vqtest::ReadText(folder + "Vq" + name + Today() + ".txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::size_t at = line.find("  T");
      if (at == std::string::npos) continue;  // the headers
      int t = -1, i = -1, payload = -1;
      ASSERT_EQ(std::sscanf(line.c_str() + at + 2, "T%d %d payload-%d", &t, &i, &payload), 3) << line;
      ASSERT_EQ(payload, t * 100000 + i) << line;
      ASSERT_EQ(logs[t % 3] ? std::string(logs[t % 3]) : std::string(), std::string(name)) << line;
      // A new map entry starts at 0, so a lost, repeated or swapped line fails here.
      ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
      next[t] = i + 1;
      ++lines;
    }
  }
  EXPECT_EQ(lines, kThreads * kLines);
  std::string dumps = vqtest::ReadText(folder + "VqDUMPS" + Today() + ".txt");
  std::size_t count = 0;
  for (std::size_t p = dumps.find("hex 0000:"); p != std::string::npos; p = dumps.find("hex 0000:", p + 1)) ++count;
  // Each thread dumps at i = 0, 250, up to 1250, which is 6 dumps and 48 in all. Eight bytes fill
  // a single row, so each dump has one "0000:" offset.
  EXPECT_EQ(count, static_cast<std::size_t>(kThreads * (kLines / 250)));
}

}  // namespace
