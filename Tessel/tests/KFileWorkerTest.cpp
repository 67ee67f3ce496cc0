// The read worker: synchronous and overlapped reads through it, completion
// records, the order it serves paced reads in, urgency, pacing and cancels;
// small synchronous reads served at once while the worker is idle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "KArchiveFixture.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KFileInternal.h"

using namespace karchivetest;

namespace {

constexpr u32 kUndecodable = 0x85100083;

// A completion record that notes each call.
struct Noted {
  KFILECOMPLETION base;
  void* tag = nullptr;
  u32 bytes = 0;
  u32 thread = 0;
  u32 tick = 0;
  std::atomic<int> calls{0};
  static std::mutex orderLock;
  static std::vector<int> order;
  int id = 0;
  Noted() { base.function = &Noted::Call; }
  static void Call(void* tag, u32 bytes, KFILECOMPLETION* record) {
    auto* n = reinterpret_cast<Noted*>(record);
    n->tag = tag;
    n->bytes = bytes;
    n->thread = PlatThreadCurrentId();
    n->tick = PlatGetTickCount();
    std::lock_guard<std::mutex> hold(orderLock);
    order.push_back(n->id);
    ++n->calls;
  }
};
std::mutex Noted::orderLock;
std::vector<int> Noted::order;

class Worker : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    std::lock_guard<std::mutex> hold(Noted::orderLock);
    Noted::order.clear();
  }
  HKARCHIVE OpenWorkerArchive(const std::vector<yaq::SourceFile>& files, yaq::PackOptions options = {}) {
    std::string path = Pack(m_dir, "w.yaq", files, options);
    HKARCHIVE a = nullptr;
    EXPECT_TRUE(KFileOpenArchive(path.c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &a));
    return a;
  }
  HKFILE Open(HKARCHIVE a, const char* name) {
    HKFILE f = nullptr;
    EXPECT_EQ(KFileOpenFileEx(a, name, 0, &f), KFILE_IN_ARCHIVE);
    return f;
  }
  static std::vector<int> Order() {
    std::lock_guard<std::mutex> hold(Noted::orderLock);
    return Noted::order;
  }
};

TEST_F(Worker, SynchronousReadInPiecesCallsTheCompletionOnceOnTheWorker) {
  Bytes data = Pattern(40000, 1);
  HKARCHIVE a = OpenWorkerArchive({File("f.bin", data)});
  HKFILE f = Open(a, "f.bin");
  KFileSetDataChunkSize(16384);  // 16384 + 16384 + 7232
  Noted done;
  Bytes buf(40000);
  u32 got = 0;
  EXPECT_TRUE(KFileReadFileWithCallback(f, buf.data(), 40000, &got, nullptr, &done.base));
  EXPECT_EQ(got, 40000u);
  EXPECT_EQ(buf, data);
  EXPECT_EQ(done.calls.load(), 1);
  EXPECT_EQ(done.tag, buf.data());
  EXPECT_EQ(done.bytes, 40000u);
  EXPECT_NE(done.thread, PlatThreadCurrentId());
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(Worker, OverlappedReadReturnsAtOnceAndSetsItsEvent) {
  Bytes data = Pattern(70000, 2);
  HKARCHIVE a = OpenWorkerArchive({File("f.bin", data)});
  HKFILE f = Open(a, "f.bin");
  PlatEvent event(true, false);
  KFILEOVERLAPPED ov{};
  ov.offset = 5000;
  ov.event = &event;
  Noted done;
  Bytes buf(60000, 0);
  u32 got = 123;
  EXPECT_TRUE(KFileReadFileWithCallback(f, buf.data(), 60000, &got, &ov, &done.base));
  EXPECT_EQ(got, 0u);
  KFileCloseFile(f);  // the queued read keeps the file
  ASSERT_TRUE(event.Wait(10000));
  EXPECT_EQ(ov.internalHigh, 60000u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 5000));
  EXPECT_EQ(done.bytes, 60000u);
  KFileCloseArchive(a);

  // A whole-file load with the record hands the buffer out while the read runs.
  a = OpenWorkerArchive({File("f.bin", data)});
  event.Reset();
  ov = KFILEOVERLAPPED{};
  ov.event = &event;
  void* loaded = nullptr;
  u32 size = 0;
  ASSERT_TRUE(KFileLoadFileEx(a, "f.bin", &loaded, &size, 16, 0, &ov));
  ASSERT_TRUE(event.Wait(10000));
  EXPECT_EQ(size, 70000u);
  EXPECT_EQ(std::memcmp(loaded, data.data(), 70000), 0);
  KFileFreeFile(loaded);
  KFileCloseArchive(a);
}

// With pacing, the first read is served at once and the rest one per interval.
class PacedWorker : public Worker {
 protected:
  void Pace(u32 intervalMs) {
    KFileSetDataChunkSize(4096);
    KFileSetReadRate(4096 * 1000 / intervalMs);
  }
  void Queue(HKFILE f, u32 position, Bytes* buf, Noted* done, PlatEvent* event, KFILEOVERLAPPED* ov, int id) {
    done->id = id;
    *ov = KFILEOVERLAPPED{};
    ov->offset = position;
    ov->event = event;
    buf->assign(4096, 0);
    EXPECT_TRUE(KFileReadFileWithCallback(f, buf->data(), 4096, nullptr, ov, &done->base));
  }
  // A synchronous read: urgent, so served at once whatever the pacing; it
  // sets the place and the time the paced reads are measured from.
  void ReadNow(HKFILE f, u32 position, Bytes* buf, Noted* done, int id) {
    done->id = id;
    buf->assign(4096, 0);
    KFileSetFilePointer(f, static_cast<i32>(position), nullptr, 0);
    u32 got = 0;
    EXPECT_TRUE(KFileReadFileWithCallback(f, buf->data(), 4096, &got, nullptr, &done->base));
  }
};

TEST_F(PacedWorker, SeekOrderSweepsForwardFromTheLastPlaceServed) {
  // One stored file; the sort key of a read is its data position plus half its position.
  yaq::PackOptions plain;
  plain.compression = yaq::Compression::None;
  Bytes data = Pattern(12 * 1024 * 1024, 3);
  HKARCHIVE a = OpenWorkerArchive({File("big.bin", data)}, plain);
  HKFILE f = Open(a, "big.bin");
  Pace(150);
  Bytes b0, b1, b2;
  Noted d0, d1, d2;
  PlatEvent e1(true, false), e2(true, false);
  KFILEOVERLAPPED o1, o2;
  ReadNow(f, 2 * 2000000, &b0, &d0, 0);  // the last place served is now about 2000000
  Queue(f, 2 * 1000000, &b1, &d1, &e1, &o1, 1);  // behind the last place
  Queue(f, 2 * 5000000, &b2, &d2, &e2, &o2, 2);  // ahead of it
  ASSERT_TRUE(e1.Wait(5000));
  ASSERT_TRUE(e2.Wait(5000));
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1}));
  EXPECT_TRUE(std::equal(b1.begin(), b1.end(), data.begin() + 2 * 1000000));
  EXPECT_TRUE(std::equal(b2.begin(), b2.end(), data.begin() + 2 * 5000000));
  // Consecutive paced reads are at least one interval apart.
  EXPECT_GE(static_cast<i32>(d2.tick - d0.tick), 140);
  EXPECT_GE(static_cast<i32>(d1.tick - d2.tick), 140);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(PacedWorker, WithoutSeekOrderTheLatestQueuedComesFirst) {
  Bytes data = Pattern(64 * 1024, 4);
  HKARCHIVE a = OpenWorkerArchive({File("f.bin", data)});
  HKFILE f = Open(a, "f.bin");
  KFileSetSeekOrder(0);
  Pace(120);
  Bytes b0, b1, b2;
  Noted d0, d1, d2;
  PlatEvent e1(true, false), e2(true, false);
  KFILEOVERLAPPED o1, o2;
  ReadNow(f, 0, &b0, &d0, 0);
  Queue(f, 8192, &b1, &d1, &e1, &o1, 1);
  Queue(f, 16384, &b2, &d2, &e2, &o2, 2);
  ASSERT_TRUE(e1.Wait(5000));
  EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1}));
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(PacedWorker, UrgentReadsJumpThePacingAndCancelledOnesOnlySetTheirEvent) {
  Bytes data = Pattern(64 * 1024, 5);
  HKARCHIVE a = OpenWorkerArchive({File("f.bin", data)});
  HKFILE f = Open(a, "f.bin");
  Pace(2000);
  Bytes b0, b1, b2, b3;
  Noted d0, d1, d2, d3;
  PlatEvent e1(true, false), e2(true, false), e3(true, false);
  KFILEOVERLAPPED o1, o2, o3;
  ReadNow(f, 0, &b0, &d0, 0);
  Queue(f, 4096, &b1, &d1, &e1, &o1, 1);
  Queue(f, 8192, &b2, &d2, &e2, &o2, 2);
  Queue(f, 12288, &b3, &d3, &e3, &o3, 3);
  u32 before = PlatGetTickCount();
  KFileSetRequestPriority(b2.data(), 1);
  ASSERT_TRUE(e2.Wait(1500));  // long before the next paced turn
  EXPECT_LT(PlatGetTickCount() - before, 1500u);
  EXPECT_TRUE(std::equal(b2.begin(), b2.end(), data.begin() + 8192));

  EXPECT_TRUE(KFileCancelRequestsEx(b3.data()));
  EXPECT_FALSE(KFileCancelRequestsEx(b3.data()));  // nothing left to remove
  ASSERT_TRUE(e3.Wait(1500));                      // set by the worker's next cycle
  EXPECT_EQ(d3.calls.load(), 0);
  EXPECT_EQ(b3, Bytes(4096, 0));
  KFileCancelRequests(b1.data());
  ASSERT_TRUE(e1.Wait(1500));
  EXPECT_EQ(d1.calls.load(), 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 2}));

  KFileCancelRequests(nullptr);
  EXPECT_EQ(KErrGetLastError(), 87u);
  KFileSetDataChunkSize(3000);
  EXPECT_EQ(KErrGetLastError(), 87u);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

// A plain synchronous read while nothing else is queued is served at once in
// the caller's thread; it still sets the place and time the paced reads go
// from, and a held worker still keeps it waiting for the holder's step.
// Stopping the audio streams waits for the streams' own reads only: a paced
// read of a picture or a sound loading in the background stays queued.
TEST_F(PacedWorker, StoppingTheAudioStreamsLeavesOtherQueuedReadsQueued) {
  yaq::PackOptions plain;
  plain.compression = yaq::Compression::None;
  Bytes data = Pattern(1024 * 1024, 5);
  HKARCHIVE a = OpenWorkerArchive({File("big.bin", data)}, plain);
  HKFILE f = Open(a, "big.bin");
  Pace(600000);  // one read every ten minutes: the queued one waits
  Bytes b0, b1;
  Noted d0, d1;
  PlatEvent e1(true, false);
  KFILEOVERLAPPED o1;
  ReadNow(f, 4096, &b0, &d0, 0);
  Queue(f, 65536, &b1, &d1, &e1, &o1, 1);
  EXPECT_TRUE(KFileStopAudioStreams());
  EXPECT_EQ(d1.calls.load(), 0) << "the stop waited for a read that is no stream's";
  KFileSetReadRate(0);  // unpaced: the worker serves it now
  KFileWakeWorker();
  ASSERT_TRUE(e1.Wait(5000));
  EXPECT_TRUE(std::equal(b1.begin(), b1.end(), data.begin() + 65536));
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(PacedWorker, AnIdleWorkersSynchronousReadIsServedAtOnceAsTheWorkerWould) {
  yaq::PackOptions plain;
  plain.compression = yaq::Compression::None;
  Bytes data = Pattern(12 * 1024 * 1024, 9);
  HKARCHIVE a = OpenWorkerArchive({File("big.bin", data)}, plain);
  HKFILE f = Open(a, "big.bin");
  Pace(150);
  Bytes b0(4096, 0), b1, b2;
  Noted d1, d2;
  PlatEvent e1(true, false), e2(true, false);
  KFILEOVERLAPPED o1, o2;
  KFileSetFilePointer(f, 2 * 2000000, nullptr, 0);
  u32 got = 0;
  const u32 served = PlatGetTickCount();
  ASSERT_TRUE(KFileReadFile(f, b0.data(), 4096, &got, nullptr));
  EXPECT_EQ(got, 4096u);
  EXPECT_TRUE(std::equal(b0.begin(), b0.end(), data.begin() + 2 * 2000000));
  Queue(f, 2 * 1000000, &b1, &d1, &e1, &o1, 1);  // behind the place just read
  Queue(f, 2 * 5000000, &b2, &d2, &e2, &o2, 2);  // ahead of it
  ASSERT_TRUE(e1.Wait(5000));
  ASSERT_TRUE(e2.Wait(5000));
  EXPECT_EQ(Order(), (std::vector<int>{2, 1}));
  EXPECT_GE(static_cast<i32>(d2.tick - served), 140);  // paced from the read served at once

  KFileHoldWorker(true);
  std::atomic<bool> done{false};
  Bytes b3(4096, 0);
  std::thread reader([&] {
    u32 n = 0;
    KFileSetFilePointer(f, 8192, nullptr, 0);
    EXPECT_TRUE(KFileReadFile(f, b3.data(), 4096, &n, nullptr));
    done = true;
  });
  PlatSleep(100);
  EXPECT_FALSE(done.load());
  while (!done.load()) {
    KFileWorkerStep();
    PlatSleep(1);
  }
  reader.join();
  KFileHoldWorker(false);
  EXPECT_TRUE(std::equal(b3.begin(), b3.end(), data.begin() + 8192));
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(Worker, ASynchronousReadOnTheWorkerThreadDoesNotWaitOnItself) {
  Bytes first = Pattern(5000, 6), second = Pattern(9000, 7);
  HKARCHIVE a = OpenWorkerArchive({File("first.bin", first), File("second.bin", second)});
  HKFILE f = Open(a, "first.bin");
  struct Nested {
    KFILECOMPLETION base;
    HKFILE other;
    Bytes got;
    BOOL ok = 0;
    PlatEvent done{true, false};
  } nested;
  nested.other = Open(a, "second.bin");
  nested.base.function = [](void*, u32, KFILECOMPLETION* record) {
    auto* n = reinterpret_cast<Nested*>(record);
    n->got.assign(9000, 0);
    u32 read = 0;
    n->ok = KFileReadFile(n->other, n->got.data(), 9000, &read, nullptr);
    n->done.Set();
  };
  PlatEvent event(true, false);
  KFILEOVERLAPPED ov{};
  ov.event = &event;
  Bytes buf(5000);
  ASSERT_TRUE(KFileReadFileWithCallback(f, buf.data(), 5000, nullptr, &ov, &nested.base));
  if (!nested.done.Wait(10000)) {
    ADD_FAILURE() << "the nested read never finished";
    std::abort();  // the worker is stuck: nothing after this could end
  }
  EXPECT_TRUE(nested.ok);
  EXPECT_EQ(nested.got, second);
  ASSERT_TRUE(event.Wait(10000));
  KFileCloseFile(nested.other);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(Worker, AShortEarlierPieceEndsTheCountThere) {
  // Three zlib sectors, the middle one damaged; each piece is one sector.
  std::vector<u32> off;
  Bytes data = Pattern(3 * 4096, 8);
  RawEntry e;
  e.name = "f.bin";
  e.stored = PackedSectors(data, 4096, KCOMP_ZLIB, &off);
  for (u32 i = off[1] + 2; i < off[2]; i += 5) e.stored[i] ^= 0x33;
  e.fileSize = 3 * 4096;
  e.flags = kExists | kCompressed;
  RawArchive raw;
  raw.entries = {e};
  std::string path = WriteFile(m_dir, "d.yaq", raw.Build());
  HKARCHIVE a = nullptr;
  ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &a));
  HKFILE f = Open(a, "f.bin");
  KFileSetDataChunkSize(4096);
  Bytes buf(3 * 4096);
  u32 got = 0;
  Noted done;
  EXPECT_FALSE(KFileReadFileWithCallback(f, buf.data(), 3 * 4096, &got, nullptr, &done.base));
  EXPECT_EQ(KErrGetLastError(), kUndecodable);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(done.bytes, 4096u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 4096, data.begin()));

  PlatEvent event(true, false);
  KFILEOVERLAPPED ov{};
  ov.event = &event;
  Noted later;
  EXPECT_TRUE(KFileReadFileWithCallback(f, buf.data(), 3 * 4096, nullptr, &ov, &later.base));
  ASSERT_TRUE(event.Wait(10000));
  EXPECT_EQ(ov.internalHigh, 4096u);
  EXPECT_EQ(later.bytes, 4096u);
  KFileCloseFile(f);
  KFileCloseArchive(a);
}

TEST_F(Worker, LooseFilesWithAnOverlappedRecordGoThroughTheWorker) {
  vqtest::WriteText(m_dir / "loose.txt", "0123456789abcdef");
  HKFILE f = nullptr;
  ASSERT_EQ(KFileOpenFileEx(nullptr, (m_dir / "loose.txt").c_str(), KFILE_SEARCH_PATH, &f), KFILE_ON_DISK);
  PlatEvent event(true, false);
  KFILEOVERLAPPED ov{};
  ov.offset = 10;
  ov.event = &event;
  char buf[6] = {};
  Noted done;
  EXPECT_TRUE(KFileReadFileWithCallback(f, buf, 6, nullptr, &ov, &done.base));
  ASSERT_TRUE(event.Wait(10000));
  EXPECT_EQ(std::string(buf, 6), "abcdef");
  EXPECT_NE(done.thread, PlatThreadCurrentId());
  // Without the record: one system read at the file's own position.
  u32 got = 0;
  EXPECT_TRUE(KFileReadFile(f, buf, 4, &got, nullptr));
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(KFileGetFileSize(f, nullptr), 16u);
  KFileCloseFile(f);
}

}  // namespace
