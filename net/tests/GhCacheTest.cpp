/*
 * Checks the file cache through its public calls and through the raw bytes of its file. A fixture
 * gives each test a cache file of its own in a temporary folder and a clock that stands still
 * until the test moves it, so expiry can be tested without waiting. Damage is done by closing the
 * cache, changing the file and opening it again. The last test kills a writing process at odd
 * moments and checks that what it leaves behind can still be read.
 */
#include "net/Gh/CACHE.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatPath.h"
#include "Tessel/KLog.h"
#include "VqTest.h"
#include "net/Gh/GhMessQueue.h"

namespace {

namespace fs = std::filesystem;

// The cache's clock during these tests, in units of 100 nanoseconds. The cache takes a plain
// function pointer, which cannot carry state, so the time is a global.
u64 gNow = 0;
u64 TestNow() { return gNow; }
constexpr u64 kSecond = 10000000ull;

// Repeatable noise: the same size and seed give the same bytes, so a test can rebuild what it
// stored instead of keeping it. The top byte of x is used because the low bits of such a generator
// repeat after a few steps. Bytes(1, 0) turns x from 1 into 1103527590, whose top byte is 65, the
// letter A.
std::string Bytes(size_t n, u32 seed) {
  std::string s(n, 0);
  u32 x = seed * 2654435761u + 1;
  for (char& ch : s) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  return s;
}

class GhCache : public testing::Test {
 protected:
  void SetUp() override {
    gNow = 133000000000000000ull;
    // The clock and the path are set before the open, so that the cache never touches the user's
    // own file. TearDown closes the cache before it takes both away.
    GhCacheSetClock(TestNow);
    GhCacheSetPath(Path().c_str());
    GhLogControl(1, 0);
    GhCacheOpen();
    ASSERT_TRUE(GhCacheIsOpen());
  }
  void TearDown() override {
    GhCacheClose();
    GhCacheSetPath(nullptr);
    GhCacheSetClock(nullptr);
  }
  std::string Path() const { return m_dir.Path() + "/vharune2/ghcache.dat"; }
  // expiry counts seconds from the store. fileTime is the file's own time, which the cache hands
  // back unchanged on a read.
  static bool Store(const std::string& name, const std::string& data, u64 fileTime = 77, u32 expiry = 3600) {
    return GhCacheWrite(name.c_str(), data.data(), static_cast<u32>(data.size()), &fileTime, 60, expiry) == 1;
  }
  // The stored bytes, or "<none>".
  static std::string Load(const std::string& name, u64* fileTime = nullptr) {
    u64 time = 0;
    void* data = nullptr;
    u32 size = 0;
    // A failed read must also leave the pointer null and the size 0, so that there is nothing to
    // free.
    if (!GhCacheRead(name.c_str(), &time, &data, &size)) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
      return "<none>";
    }
    std::string s(static_cast<char*>(data), size);
    // The reader owns the buffer and gives it back with GhCacheFree, so the bytes are copied into
    // the string first.
    EXPECT_EQ(GhCacheFree(data), 1u);
    if (fileTime) *fileTime = time;
    return s;
  }
  std::string File() const { return vqtest::ReadText(Path()); }
  void Flip(u64 offset) {
    std::string bytes = File();
    ASSERT_LT(offset, bytes.size());
    // Flipping one bit is sure to change the byte whatever it held, which writing a fixed value
    // would not be.
    bytes[offset] ^= 0x20;
    vqtest::WriteText(Path(), bytes);
  }
  static std::string Log() {
    KLogFlushAll();
    return vqtest::ReadText(PlatPathToHost(GhLogPath()));
  }
  vqtest::TempDir m_dir;
};

TEST_F(GhCache, FilesComeBackWithTheirOwnTimesAcrossAReopen) {
  const struct {
    const char* name;
    size_t size;
    u64 time;
  } cases[] = {{"news.txt", 1, 5}, {"ad000123.png", 324, 0x01D9000012345678ull}, {"ghserver-VqCL.ini", 100000, 9},
               {"Version.txt", 4096, 1}};
  for (size_t i = 0; i < std::size(cases); ++i) ASSERT_TRUE(Store(cases[i].name, Bytes(cases[i].size, i), cases[i].time));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (size_t i = 0; i < std::size(cases); ++i) {
      u64 time = 0;
      EXPECT_EQ(Load(cases[i].name, &time), Bytes(cases[i].size, i)) << cases[i].name;
      EXPECT_EQ(time, cases[i].time);
    }
    // Opens again with no close in between, so the second round reads what the reopened cache
    // finds in the file.
    GhCacheOpen();
  }
  EXPECT_EQ(Load("NEWS.TXT"), Bytes(1, 0)) << "names are found without regard to case";
  EXPECT_EQ(File().substr(0, 4), std::string("GH3\x1A"));
  // Every file costs one record and its exact length, with no rounding: 1 + 324 + 100000 + 4096 =
  // 104421 bytes of data after the tables and four records.
  EXPECT_EQ(File().size(), GH_CACHE_FIRST_DATA + 4 * GH_CACHE_RECORD_SIZE + 1 + 324 + 100000 + 4096);
}

TEST_F(GhCache, ANameNeverStoredIsNotFoundAndTheFileIsNotTouched) {
  EXPECT_EQ(Load("missing.txt"), "<none>");
  EXPECT_EQ(File(), "") << "nothing is written before the first store";
  ASSERT_TRUE(Store("a.txt", "alpha"));
  const std::string before = File();
  EXPECT_EQ(Load("b.txt"), "<none>");
  EXPECT_EQ(File(), before);
}

// A store under a known name frees the old block before it looks for room. 400 bytes fit where 500
// were, so the file keeps its size; 900 do not fit, so it grows.
TEST_F(GhCache, StoringANameAgainKeepsOneEntryAndReusesItsBlock) {
  ASSERT_TRUE(Store("motd.txt", Bytes(500, 1)));
  const size_t size = File().size();
  ASSERT_TRUE(Store("motd.txt", Bytes(400, 2)));
  EXPECT_EQ(Load("motd.txt"), Bytes(400, 2));
  EXPECT_EQ(File().size(), size) << "the freed block holds the new bytes";
  ASSERT_TRUE(Store("motd.txt", Bytes(900, 3)));
  EXPECT_EQ(Load("motd.txt"), Bytes(900, 3));
  EXPECT_GT(File().size(), size);
}

TEST_F(GhCache, AnExpiredFileIsDeletedOnItsReadAndItsBlockReused) {
  ASSERT_TRUE(Store("old.png", Bytes(2000, 1), 1, 10));
  ASSERT_TRUE(Store("keep.png", Bytes(100, 2), 1, 3600));
  // The file may live 10 seconds. At 9 it is still read; two seconds later, at 11, it is gone.
  gNow += 9 * kSecond;
  EXPECT_EQ(Load("old.png"), Bytes(2000, 1));
  gNow += 2 * kSecond;
  EXPECT_EQ(Load("old.png"), "<none>");
  EXPECT_NE(Log().find("File: 'old.png' in ghcache.dat is corrupt (3) - deleting from cache"), std::string::npos);
  const size_t size = File().size();
  // 1500 bytes go into the block that held 2000. keep.png lies behind that block and has to come
  // through untouched.
  ASSERT_TRUE(Store("new.png", Bytes(1500, 3)));
  EXPECT_EQ(File().size(), size) << "the expired block is taken again";
  EXPECT_EQ(Load("new.png"), Bytes(1500, 3));
  EXPECT_EQ(Load("keep.png"), Bytes(100, 2));
}

// The header and the two tables serve all files, so a bad byte there costs the whole cache. A bad
// byte in a record or in its data costs that one file, and the number in the log tells the two
// apart: 1 for the record, 4 for the data.
TEST_F(GhCache, DamageDropsOneFileOrRebuildsTheCache) {
  // Where the byte is flipped, and whether the other file survives.
  const struct {
    const char* what;
    u64 offset;  // from the start, or (past the end marker) into the first file's data
    bool otherSurvives;
    const char* logLine;
  } cases[] = {
      {"hash table", GH_CACHE_HASH_OFFSET + 100, false, "WARNING- cache file is invalid"},
      {"block table", GH_CACHE_BLOCK_OFFSET + 8, false, "WARNING- cache file is invalid"},
      {"header", 8, false, "WARNING- cache file is invalid"},
      {"first file's data", GH_CACHE_FIRST_DATA + GH_CACHE_RECORD_SIZE + 10, true, "corrupt (4) - deleting"},
      {"first file's record", GH_CACHE_FIRST_DATA + 70, true, "corrupt (1) - deleting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GhCacheClose();
    // Starting from no file puts first.bin at GH_CACHE_FIRST_DATA, its record first and its data
    // right after. The offsets in the table count on that.
    fs::remove(Path());
    GhLogControl(1, 0);
    GhCacheOpen();
    ASSERT_TRUE(Store("first.bin", Bytes(300, 1)));
    ASSERT_TRUE(Store("second.bin", Bytes(300, 2)));
    GhCacheClose();
    Flip(c.offset);
    GhCacheOpen();
    ASSERT_TRUE(GhCacheIsOpen());
    EXPECT_EQ(Load("first.bin"), "<none>");
    EXPECT_EQ(Load("second.bin"), c.otherSurvives ? Bytes(300, 2) : "<none>");
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    ASSERT_TRUE(Store("first.bin", "again")) << "the cache keeps working";
    EXPECT_EQ(Load("first.bin"), "again");
  }
}

TEST_F(GhCache, BadFilesAtOpenAreReplacedWithAnEmptyCache) {
  // Starts with the right four-byte mark and is zero after it, so it gets past the format test and
  // has to be refused by the header's checks.
  const std::string header = [] {
    std::string h(GH_CACHE_HEADER_SIZE, 0);
    std::memcpy(h.data(), "GH3\x1A", 4);
    return h;
  }();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"older format", std::string("GH2\x1A") + std::string(40000, 0)},
      {"short", "GH3"},
      {"header without its checks", header + std::string(40000, 1)},
      {"noise", Bytes(50000, 9)},
      {"too large", std::string("GH3\x1A") + std::string((10u << 20) + 10, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GhCacheClose();
    vqtest::WriteText(Path(), c.bytes);
    GhCacheOpen();
    ASSERT_TRUE(GhCacheIsOpen());
    EXPECT_EQ(Load("x"), "<none>");
    // The bad bytes are gone after the open and a failed read, before any store has been made.
    EXPECT_TRUE(File().empty()) << "replaced, and nothing written before a store";
    ASSERT_TRUE(Store("x", "ok"));
    EXPECT_EQ(Load("x"), "ok");
  }
}

TEST_F(GhCache, RefusedWritesAndReadsAnswerZero) {
  const u64 time = 1;
  const std::string longName(260, 'n');
  // Each write spoils one argument and keeps the others good, so a 0 can be put down to that
  // argument. The name of 260 characters and the data of one byte over 16 MiB are refused for
  // their length.
  EXPECT_EQ(GhCacheWrite("", "a", 1, &time, 1, 1), 0u);
  EXPECT_EQ(GhCacheWrite(nullptr, "a", 1, &time, 1, 1), 0u);
  EXPECT_EQ(GhCacheWrite("a", nullptr, 1, &time, 1, 1), 0u);
  EXPECT_EQ(GhCacheWrite("a", "a", 1, nullptr, 1, 1), 0u);
  EXPECT_EQ(GhCacheWrite("a", "a", 0, &time, 1, 1), 0u);
  EXPECT_EQ(GhCacheWrite("a", "a", 1, &time, 1, 0), 0u) << "no expiry";
  EXPECT_EQ(GhCacheWrite(longName.c_str(), "a", 1, &time, 1, 1), 0u);
  std::vector<u8> huge((16u << 20) + 1);
  EXPECT_EQ(GhCacheWrite("a", huge.data(), static_cast<u32>(huge.size()), &time, 1, 1), 0u);
  u64 t;
  void* data;
  u32 size;
  EXPECT_EQ(GhCacheRead("a", nullptr, &data, &size), 0u);
  EXPECT_EQ(GhCacheRead("", &t, &data, &size), 0u);
  EXPECT_EQ(GhCacheFree(nullptr), 0u);
  EXPECT_EQ(File(), "") << "nothing was stored";
  GhCacheClose();
  EXPECT_EQ(GhCacheWrite("a", "a", 1, &time, 1, 1), 0u) << "closed";
}

TEST_F(GhCache, AFolderThatCannotBeMadeLeavesTheCacheUnavailable) {
  GhCacheClose();
  // A plain file where a folder is needed stops every user, while a folder without write
  // permission would not stop root.
  vqtest::WriteText(m_dir.Path() + "/plain", "a file, not a folder");
  GhCacheSetPath((m_dir.Path() + "/plain/vharune2/ghcache.dat").c_str());
  GhCacheOpen();
  EXPECT_FALSE(GhCacheIsOpen());
  const u64 time = 1;
  EXPECT_EQ(GhCacheWrite("a", "a", 1, &time, 1, 1), 0u);
  EXPECT_EQ(Load("a"), "<none>");
}

TEST_F(GhCache, TheTimeFromNowCountsInHundredsOfNanoseconds) {
  EXPECT_EQ(GhTimeFromNow(0), gNow);
  EXPECT_EQ(GhTimeFromNow(30), gNow + 30 * kSecond);
  // The largest argument gives about 4.3e16 units, far more than 32 bits hold, so the seconds have
  // to be widened before they are multiplied.
  EXPECT_EQ(GhTimeFromNow(0xFFFFFFFFu), gNow + 0xFFFFFFFFull * kSecond);
}

// A writer killed at any moment leaves a cache that opens with every file it
// lists whole: the old file stays until the new one has replaced it.
TEST_F(GhCache, AKilledWriterLeavesTheOldCacheWhole) {
  // Closed before the fork, so that parent and child do not share an open cache. The cache file
  // itself is kept from round to round, and each new writer starts from what the killed one left.
  GhCacheClose();
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      GhCacheOpen();
      for (u32 i = 0;; ++i) {
        const std::string data = Bytes(1000 + (i * 37) % 5000, i);
        // The file time carries i, from which the reader can work out the rest. For i = 310 the
        // name is file10 and the size 1000 + 11470 % 5000 = 2470, filled from seed 310.
        const u64 time = i;
        GhCacheWrite(("file" + std::to_string(i % 300)).c_str(), data.data(), static_cast<u32>(data.size()), &time,
                     60, 3600);
      }
    }
    // Between 20 and 219 milliseconds. The generator has a fixed seed, so the waits are the same
    // in every run, though the point the writer has reached is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 200));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that it cannot write while the parent opens the
    // file.
    waitpid(child, &status, 0);
    GhLogControl(1, 0);
    GhCacheOpen();
    ASSERT_TRUE(GhCacheIsOpen());
    EXPECT_EQ(Log().find("invalid"), std::string::npos) << "not rebuilt";
    u32 found = 0;
    for (u32 n = 0; n < 300; ++n) {
      u64 time = 0;
      const std::string got = Load("file" + std::to_string(n), &time);
      // A name may be missing, since the kill can come before its first store; what is found has
      // to be whole.
      if (got == "<none>") continue;
      ++found;
      ASSERT_EQ(time % 300, n);
      ASSERT_EQ(got, Bytes(1000 + (time * 37) % 5000, static_cast<u32>(time)));
    }
    EXPECT_EQ(Log().find("corrupt"), std::string::npos);
    GhCacheClose();
    // An early kill may leave nothing stored, so files are demanded after the last round only.
    if (round == 5) {
      EXPECT_GT(found, 0u);
    }
  }
}

}  // namespace
