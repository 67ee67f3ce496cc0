// Many threads at once on archives read in the caller's thread and through the
// read worker: synchronous reads, overlapped reads with cancels and urgency,
// and archives opened and closed under them. Every byte read must be right.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "KArchiveFixture.h"
#include "Platform/PlatEvent.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"

using namespace karchivetest;

namespace {

constexpr int kFiles = 6;

std::string Name(int i) { return "Data\\file" + std::to_string(i) + ".bin"; }
Bytes Content(int i) { return Pattern(3000 + i * 7001, 100 + i); }

TEST(FileStress, ThreadsReadArchivesWhileOthersQueueCancelAndReopen) {
  vqtest::TempRoot root;
  vqtest::TempDir dir;
  KFileDestroy();
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  KFileSetDataChunkSize(4096);
  std::vector<yaq::SourceFile> files;
  for (int i = 0; i < kFiles; ++i) files.push_back(File(Name(i), Content(i)));
  yaq::PackOptions enc;
  enc.encrypt = true;
  std::string workerPath = Pack(dir, "worker.yaq", files, enc);
  std::string directPath = Pack(dir, "direct.yaq", {File("Direct\\d.bin", Content(9))});
  HKARCHIVE worker = nullptr, direct = nullptr;
  ASSERT_TRUE(KFileOpenArchive(workerPath.c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &worker));
  ASSERT_TRUE(KFileOpenArchive(directPath.c_str(), 0, 0, &direct));

  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int n = 0; n < 40; ++n) {
        int i = static_cast<int>(rng() % (kFiles + 1));
        std::string name = i == kFiles ? std::string("Direct\\d.bin") : Name(i);
        Bytes want = Content(i == kFiles ? 9 : i);
        HKFILE f = nullptr;
        if (KFileOpenFile(name.c_str(), &f) != KFILE_IN_ARCHIVE) {
          ++bad;
          continue;
        }
        Bytes got;
        if (!ReadAll(f, &got, 1 + rng() % 9000) || got != want) ++bad;
        KFileCloseFile(f);
      }
    });
  // Overlapped reads, some cancelled, some made urgent.
  threads.emplace_back([&] {
    std::mt19937 rng(77);
    HKFILE f = nullptr;
    if (KFileOpenFileEx(worker, Name(5).c_str(), 0, &f) != KFILE_IN_ARCHIVE) {
      ++bad;
      return;
    }
    Bytes want = Content(5);
    for (int n = 0; n < 30; ++n) {
      Bytes buf(want.size(), 0);
      PlatEvent event(true, false);
      KFILEOVERLAPPED ov{};
      ov.event = &event;
      if (!KFileReadFile(f, buf.data(), static_cast<u32>(buf.size()), nullptr, &ov)) ++bad;
      u32 roll = rng() % 3;
      if (roll == 0) KFileCancelRequests(buf.data());
      if (roll == 1) KFileSetRequestPriority(buf.data(), 1);
      if (!event.Wait(20000)) {
        ++bad;
        std::abort();  // the buffer would be written after it is gone
      }
      if (ov.internalHigh == want.size() && buf != want) ++bad;
      if (roll != 0 && ov.internalHigh != want.size()) ++bad;
    }
    KFileCloseFile(f);
  });
  // An archive opened and closed under the readers, its files read in between.
  threads.emplace_back([&] {
    for (int n = 0; n < 25; ++n) {
      HKARCHIVE extra = nullptr;
      if (!KFileOpenArchive(directPath.c_str(), 10, n % 2 ? u32{KFILE_ARCHIVE_WORKER_READS} : 0u, &extra)) {
        ++bad;
        continue;
      }
      void* data = nullptr;
      u32 size = 0;
      if (!KFileLoadFileEx(extra, "Direct\\d.bin", &data, &size, 0, 0, nullptr) || Bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size) != Content(9))
        ++bad;
      if (data) KFileFreeFile(data);
      KFileCloseArchive(extra);
    }
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  KFileCloseArchive(worker);
  KFileCloseArchive(direct);
  KFileDestroy();
}

}  // namespace
