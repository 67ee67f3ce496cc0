// Faults reaching the crash thread with their registers and frames, snapshots
// of other threads, safe memory reads, stack bounds, the mapped images and the
// symbols of code addresses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatCrash.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSymbols.h"
#include "Platform/PlatThread.h"
#include "VqTest.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// A page that can be read, followed by one that cannot.
struct PageEdge {
  // Maps both pages together so that they are neighbours, then takes all access from the second. A
  // read that crosses the edge must fail there, whatever else the process has mapped.
  PageEdge() {
    page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    mem = static_cast<u8*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(mem + page, page, PROT_NONE);
  }
  ~PageEdge() { munmap(mem, 2 * page); }
  u8* mem;
  std::size_t page;
};

TEST(PlatSafeRead, CopiesReadableMemoryAndRefusesTheRest) {
  PageEdge edge;
  std::memset(edge.mem, 0x5A, edge.page);
  // The last readable address: one byte from here succeeds, while a second byte would lie in the
  // protected page.
  const u64 lastByte = reinterpret_cast<u64>(edge.mem + edge.page - 1);
  struct Case {
    u64 address;
    std::size_t size;
    bool ok;
  } cases[] = {
      {reinterpret_cast<u64>(edge.mem), 16, true},
      {lastByte, 1, true},
      {lastByte, 2, false},  // runs into the unreadable page
      {lastByte + 1, 1, false},
      {0, 1, false},
      {16, 8, false},
      {~0ull - 2, 8, false},  // wraps around
  };
  for (const Case& c : cases) {
    // Holds the largest size in the table; a case with a bigger size needs a bigger buffer.
    u8 out[16] = {0};
    EXPECT_EQ(PlatSafeRead(c.address, out, c.size), c.ok) << std::hex << c.address << " +" << c.size;
    if (c.ok) {
      EXPECT_EQ(out[0], 0x5A);
    }
  }
}

TEST(PlatStackBounds, HoldTheStackPointerOfThisAndOfAnotherThread) {
  PlatCpuContext own;
  // Records the registers at this point, so rsp lies within the stack in use. Stacks grow
  // downwards: base is the low end and top the high end.
  PlatCaptureContext(&own);
  const u64 sp = own.rsp;
  u64 top = 0, base = 0;
  ASSERT_TRUE(PlatGetStackBounds(sp, &top, &base));
  EXPECT_LT(base, sp);
  EXPECT_GT(top, sp);

  // A thread with a stack of a known size: the reservation covers it.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  struct Result {
    bool ok;
    u64 top, base, sp;
  } r{};
  pthread_t t;
  // The thread measures its own stack while it is running and leaves the answer in r, which must
  // outlive it. The join below makes the results visible before they are read.
  ASSERT_EQ(pthread_create(
                &t, &attr,
                [](void* arg) -> void* {
                  auto* res = static_cast<Result*>(arg);
                  PlatCpuContext here;
                  PlatCaptureContext(&here);
                  res->sp = here.rsp;
                  res->ok = PlatGetStackBounds(res->sp, &res->top, &res->base);
                  return nullptr;
                },
                &r),
            0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_TRUE(r.ok);
  // At least the 1 MiB asked for, yet under 2 MiB: the bounds must cover this thread's reservation
  // without running on into other memory.
  EXPECT_GE(r.top - r.base, 1u << 20);
  EXPECT_LT(r.top - r.base, 2u << 20);
  EXPECT_GT(r.sp, r.base);
  EXPECT_LT(r.sp, r.top);

  // Code is no stack.
  EXPECT_FALSE(PlatGetStackBounds(reinterpret_cast<u64>(&PlatGetStackBounds), &top, &base));
}

// The handshake of the blocked worker: it stores its id once it runs, then sleeps in short steps
// until released. Tests that start it reset both values first, so a repeated run does not see old
// ones.
std::atomic<bool> gRelease{false};
std::atomic<u32> gBlockedId{0};

// Kept out of line so that it has a frame and a symbol of its own for the tests to find by name.
__attribute__((noinline)) void BlockedInKnownFunction() {
  // Published from inside the function, so whoever sees the id knows that the thread is already in
  // here.
  gBlockedId.store(PlatThreadCurrentId());
  while (!gRelease.load()) PlatSleep(1);
  __asm__ volatile("" ::: "memory");
}

// An address without a symbol gives an empty name, in which no search finds anything, so callers
// need no separate check.
std::string SymbolAt(PlatSymbolSession* s, u64 address) {
  std::string name;
  u64 disp = 0;
  return PlatSymbolsSymbol(s, address, &name, &disp) ? name : std::string();
}

TEST(PlatCaptureThread, AnotherThreadRecordsItsOwnRegistersAndFrames) {
  gRelease.store(false);
  gBlockedId.store(0);
  std::thread worker(BlockedInKnownFunction);
  while (gBlockedId.load() == 0) PlatSleep(1);

  PlatThreadSnapshot snap;
  ASSERT_TRUE(PlatCaptureThread(gBlockedId.load(), &snap, 2000));
  EXPECT_EQ(snap.threadId, gBlockedId.load());
  EXPECT_EQ(snap.context.flags & (PLAT_CONTEXT_CONTROL | PLAT_CONTEXT_INTEGER | PLAT_CONTEXT_FLOATING),
            PLAT_CONTEXT_CONTROL | PLAT_CONTEXT_INTEGER | PLAT_CONTEXT_FLOATING);
  // More than one frame shows that the walk went past the place where the thread was stopped to
  // its callers.
  ASSERT_GT(snap.frameCount, 1u);
  EXPECT_EQ(snap.frames[0], snap.context.rip);
  u64 top = 0, base = 0;
  EXPECT_TRUE(PlatGetStackBounds(snap.context.rsp, &top, &base));

  PlatSymbolSession* s = PlatSymbolsOpen(nullptr);
  ASSERT_NE(s, nullptr);
  bool found = false;
  // The worker is most likely stopped somewhere inside its sleep, so the known function is a
  // caller further up and every frame has to be searched.
  for (u32 i = 0; i < snap.frameCount; ++i) found |= SymbolAt(s, snap.frames[i]).find("BlockedInKnownFunction") != std::string::npos;
  EXPECT_TRUE(found);
  PlatSymbolsClose(s);

  // The worker is released only now, because the stack bounds and frames above were examined while
  // it was still blocked.
  gRelease.store(true);
  worker.join();

  // No such thread, and the calling thread itself, give no snapshot.
  EXPECT_FALSE(PlatCaptureThread(0x7FFFFFF0u, &snap, 200));
  EXPECT_FALSE(PlatCaptureThread(PlatThreadCurrentId(), &snap, 200));
}

TEST(PlatMappedImages, ListTheProgramAndItsLibrariesOnceInAscendingOrder) {
  // A file mapped for reading only holds no code and is no image.
  vqtest::TempDir dir;
  vqtest::WriteText(dir / "data.bin", std::string(8192, 'x'));
  FILE* f = std::fopen((dir / "data.bin").c_str(), "r");
  void* mapped = mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fileno(f), 0);
  ASSERT_NE(mapped, MAP_FAILED);

  // Listed while the data file is still mapped; otherwise its absence from the list would prove
  // nothing.
  const std::vector<PlatMappedImage> images = PlatListMappedImages();
  const std::string exe = PlatGetExecutablePath();
  int exeCount = 0;
  bool libc = false;
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (i) {
      // Strictly ascending bases give the order and also rule out an image listed twice at the
      // same base.
      EXPECT_LT(images[i - 1].base, images[i].base);
    }
    EXPECT_LT(images[i].base, images[i].end);
    // A program is loaded as several mappings with different protection. They must be joined into
    // one entry, so the count is exactly 1.
    exeCount += images[i].path == exe;
    libc |= images[i].path.find("libc.so") != std::string::npos;
    EXPECT_EQ(images[i].path.find("data.bin"), std::string::npos);
  }
  EXPECT_EQ(exeCount, 1);
  EXPECT_TRUE(libc);
  // This function lies inside the program's image.
  const u64 here = reinterpret_cast<u64>(&BlockedInKnownFunction);
  bool inside = false;
  // The end is exclusive: an address equal to it belongs to whatever follows the image.
  for (const PlatMappedImage& img : images) inside |= img.path == exe && here >= img.base && here < img.end;
  EXPECT_TRUE(inside);
  munmap(mapped, 8192);
  std::fclose(f);
}

TEST(PlatSymbols, NameTheFunctionLineAndModuleOfAnAddress) {
  PlatSymbolSession* s = PlatSymbolsOpen(nullptr);
  ASSERT_NE(s, nullptr);
  const u64 fn = reinterpret_cast<u64>(&BlockedInKnownFunction);
  std::string name, file, module;
  // Starts at 99 so that the 4 expected below has to be written by the lookup.
  u64 disp = 99, base = 0;
  u32 line = 0;
  // Four bytes into the function, as a return address would be: the name must still be the
  // function's, with 4 as the distance from its start.
  ASSERT_TRUE(PlatSymbolsSymbol(s, fn + 4, &name, &disp));
  // Only a part of the name is compared, since the function sits in an unnamed namespace and the
  // full name holds more than this.
  EXPECT_THAT(name, HasSubstr("BlockedInKnownFunction"));
  EXPECT_EQ(disp, 4u);
  ASSERT_TRUE(PlatSymbolsLine(s, fn + 4, &file, &line));
  EXPECT_THAT(file, HasSubstr("PlatCrashTest.cpp"));
  EXPECT_GT(line, 0u);
  ASSERT_TRUE(PlatSymbolsModule(s, fn, &module, &base));
  EXPECT_EQ(module, PlatGetExecutablePath());
  EXPECT_LE(base, fn);
  // This and the line lookup need the test program to be built with debug information.
  EXPECT_TRUE(PlatSymbolsHasFullSymbols(s, fn));
  // Nothing is mapped at the bottom of the address space.
  EXPECT_FALSE(PlatSymbolsSymbol(s, 0x10, &name, &disp));
  EXPECT_FALSE(PlatSymbolsModule(s, 0x10, &module, &base));
  PlatSymbolsClose(s);
}

TEST(PlatCrashSignalText, NamesSignalCodesOnly) {
  char text[64];
  ASSERT_TRUE(PlatCrashSignalText(PLAT_EXC_SIGNAL_BASE + SIGABRT, text, sizeof(text)));
  EXPECT_STREQ(text, "Aborted");
  EXPECT_FALSE(PlatCrashSignalText(PLAT_EXC_ACCESS_VIOLATION, text, sizeof(text)));
  // The base alone would be signal 0, which is no signal, so it gets no text.
  EXPECT_FALSE(PlatCrashSignalText(PLAT_EXC_SIGNAL_BASE, text, sizeof(text)));
}

// ---- faults, each in a child process ----

volatile int* volatile gNull = nullptr;
// Volatile, so the compiler cannot see the zero and fold or drop the division.
volatile int gZero = 0;
// Recursion starts at depth 0 and counts up, so -1 is not met before the stack runs out. Volatile
// keeps the compiler from proving that the recursion has no end.
volatile int gNever = -1;

// With the undefined-behaviour sanitizer on, its own check would report the null write before the
// processor faults; the attribute leaves the fault to happen. The division below has it for the
// same reason.
__attribute__((noinline, no_sanitize("undefined"))) void WriteNull() { *gNull = 7; }
__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero() { return 5 / gZero; }
// Not instrumented: the sanitizer's frame allocator would otherwise be where
// the stack runs out.
__attribute__((noinline, no_sanitize("address"))) int Recurse(int depth) {
  // Each call uses at least 512 bytes, so a 1 MiB stack lasts for fewer than 2048 calls. Reading
  // pad after the inner call keeps the frame alive and stops the recursion from becoming a loop.
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (depth == gNever) return 0;
  return Recurse(depth + 1) + pad[0];
}

// Set by the thread that is about to fault, just before it does; the report compares it with the
// thread id in the fault.
u32 gFaultingThread = 0;

// Reports what reached the crash thread and ends the process with status 3.
void ReportFault(const PlatFault* f) {
  PlatSymbolSession* s = PlatSymbolsOpen(nullptr);
  bool recursing = false;
  for (u32 i = 0; i < f->frameCount; ++i) recursing |= SymbolAt(s, f->frames[i]).find("Recurse") != std::string::npos;
  // The closing semicolon bounds the last field: the patterns below use [^;]* to stay within the
  // name of frame 0.
  std::fprintf(stderr, "code=0x%08x same-thread=%d on-crash-thread=%d rip-first=%d recursing=%d frame0=%s;\n",
               f->code, f->threadId == gFaultingThread, PlatThreadCurrentId() == PlatCrashThreadId(),
               f->frameCount > 0 && f->frames[0] == f->context.rip, recursing,
               f->frameCount ? SymbolAt(s, f->frames[0]).c_str() : "");
  std::fflush(stderr);
  // Ends the process without exit handlers or destructors, which could wait for something the
  // stopped thread holds. The output is flushed first because _exit does not do it.
  _exit(3);
}

template <typename Fn>
void FaultWith(Fn fn) {
  // The id and the handler must be in place before fn runs, since fn is not expected to return. If
  // it did, the child would not exit with status 3 and the test would fail.
  gFaultingThread = PlatThreadCurrentId();
  PlatCrashInstall(ReportFault);
  fn();
}

TEST(PlatCrashLists, TheReportsOwnListsAgreeWithTheOrdinaryOnes) {
  // The crash thread lists threads and images into fixed records; it must see
  // what the ordinary lists see.
  std::atomic<bool> stop{false};
  // Gives the lists a second thread to agree on. It stays alive until both have been taken, so
  // they describe the same state.
  std::thread other([&] {
    while (!stop.load()) PlatSleep(1);
  });
  u32 ids[512];
  const u32 n = PlatCrashListThreads(ids, 512);
  EXPECT_EQ(std::vector<u32>(ids, ids + n), PlatListThreads());
  // With room for one id, one is written and 1 is returned: the result is what was stored, not how
  // many threads there are.
  EXPECT_EQ(PlatCrashListThreads(ids, 1), 1u);
  stop.store(true);
  other.join();

  // Static because 256 records with their path text are a lot to put on a stack.
  static PlatCrashImage images[256];
  const u32 count = PlatCrashListImages(images, 256);
  const std::vector<PlatMappedImage> expected = PlatListMappedImages();
  ASSERT_EQ(count, expected.size());
  for (u32 i = 0; i < count; ++i) {
    EXPECT_EQ(images[i].base, expected[i].base);
    EXPECT_EQ(images[i].end, expected[i].end);
    // The fixed record keeps at most 255 characters of a path, so the ordinary path is cut to that
    // length before comparing.
    EXPECT_EQ(std::string(images[i].path), expected[i].path.substr(0, 255));
  }
}

TEST(PlatCrashFiles, MakeFoldersWriteAndCopyWithoutReplacing) {
  vqtest::TempDir dir;
  const std::string folder = dir / "a/b c/d";
  // Creates the missing parents too, unlike PlatCrashMakeFolder, which fails below when the parent
  // is absent.
  ASSERT_TRUE(PlatCrashMakeFolders(folder.c_str()));
  bool existed = true;
  EXPECT_TRUE(PlatCrashMakeFolder((dir / "x").c_str(), &existed));
  EXPECT_FALSE(existed);
  // False alone does not say why: existed is true when the folder was already there and false when
  // it could not be made. Each call sets it anew.
  EXPECT_FALSE(PlatCrashMakeFolder((dir / "x").c_str(), &existed));
  EXPECT_TRUE(existed);
  EXPECT_FALSE(PlatCrashMakeFolder((dir / "none/y").c_str(), &existed));
  EXPECT_FALSE(existed);

  const std::string file = folder + "/f.txt";
  int fd = PlatCrashOpenFile(file.c_str(), false);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(PlatCrashWriteFile(fd, "one\n", 4));
  PlatCrashCloseFile(fd);
  EXPECT_LT(PlatCrashOpenFile(file.c_str(), false), 0);  // a new file never replaces one
  // With true the existing file is opened and writing goes on at its end, as the joined text below
  // shows.
  fd = PlatCrashOpenFile(file.c_str(), true);
  EXPECT_TRUE(PlatCrashWriteFile(fd, "two\n", 4));
  PlatCrashCloseFile(fd);
  EXPECT_EQ(vqtest::ReadText(file), "one\ntwo\n");

  const std::string big(100000, 'q');
  vqtest::WriteText(dir / "big", big);
  EXPECT_TRUE(PlatCrashCopyFile((dir / "big").c_str(), (dir / "copy").c_str()));
  EXPECT_EQ(vqtest::ReadText(dir / "copy"), big);
  // The target exists, so the copy is refused and its 100000 bytes must be untouched afterwards.
  EXPECT_FALSE(PlatCrashCopyFile(file.c_str(), (dir / "copy").c_str()));
  EXPECT_EQ(vqtest::ReadText(dir / "copy"), big);
  EXPECT_FALSE(PlatCrashCopyFile((dir / "missing").c_str(), (dir / "copy2").c_str()));

  char path[4096];
  // Process id 0 stands for the calling process.
  ASSERT_TRUE(PlatCrashProcessPath(0, path, sizeof(path)));
  EXPECT_EQ(std::string(path), PlatGetExecutablePath());
  EXPECT_EQ(PlatCrashParentProcessId(PlatGetProcessId()), static_cast<u32>(getppid()));
}

TEST(PlatCrashDeathTest, ABoundedStepThatDoesNotComeBackIsGivenUp) {
  // The steps run in a child process, since giving up the helper cannot be undone. Expected are 1
  // for the first step, 0 for the stuck one, 0 for the third because no helper is left, and a
  // count of 1 because only the first step ran.
  EXPECT_EXIT(
      {
        PlatCrashInstall([](const PlatFault*) {});
        static std::atomic<int> ran{0};
        auto count = [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
        const bool first = PlatCrashRunBounded(count, &ran, 5000);
        // A step that waits far longer than it is given (as one waiting for a
        // lock the faulting thread holds): given up, and the helper with it.
        const bool stuck = PlatCrashRunBounded([](void*) { PlatSleep(60000); }, nullptr, 100);
        const bool after = PlatCrashRunBounded(count, &ran, 5000);
        std::fprintf(stderr, "%d %d %d %d\n", first, stuck, after, ran.load());
        std::_Exit(0);
      },
      ExitedWithCode(0), "1 0 0 1\n");
}

TEST(PlatCrashDeathTest, FaultsReachTheCrashThreadWithTheirCodeAndFrames) {
  // Status 3 comes from ReportFault, so it proves that the handler ran to its end. The codes are
  // the Windows ones: access violation, integer division by zero and stack overflow.
  EXPECT_EXIT(FaultWith(WriteNull), ExitedWithCode(3),
              "code=0xc0000005 same-thread=1 on-crash-thread=1 rip-first=1 recursing=0 frame0=[^;]*WriteNull");
  EXPECT_EXIT(FaultWith(DivideByZero), ExitedWithCode(3), "code=0xc0000094 .*rip-first=1 recursing=0 frame0=[^;]*DivideByZero");
  EXPECT_EXIT(FaultWith([] { Recurse(0); }), ExitedWithCode(3), "code=0xc00000fd same-thread=1 .*recursing=1");
  // Signals without a Windows code get the signal base plus their number; SIGABRT is 6, hence
  // 0xe0ff0006. The top frame lies in the C library here, so no function name is checked.
  EXPECT_EXIT(FaultWith([] { std::abort(); }), ExitedWithCode(3), "code=0xe0ff0006 same-thread=1");
}

TEST(PlatCrashDeathTest, AStackOverflowInAThreadOfTheLayerIsReportedToo) {
  // A handler cannot run on a stack that is used up, so a thread started by the layer must be able
  // to report from elsewhere. The join does not return, as the report ends the process first.
  EXPECT_EXIT(
      {
        PlatCrashInstall(ReportFault);
        PlatThread* t = PlatThreadStart(
            [](void*) {
              // Stored inside the new thread; FaultWith would note the thread that calls it, and
              // same-thread would come out 0.
              gFaultingThread = PlatThreadCurrentId();
              Recurse(0);
            },
            nullptr, "deep");
        PlatThreadJoin(t);
      },
      ExitedWithCode(3), "code=0xc00000fd same-thread=1 on-crash-thread=1");
}

TEST(PlatCrashDeathTest, TheTranslatorRunsFirstForItsOwnThreadOnly) {
  auto translator = [](const PlatFault*) { std::fprintf(stderr, "translated\n"); };
  // The translator returns after printing, so the ordinary report must still follow it, in that
  // order.
  EXPECT_EXIT(
      {
        PlatCrashSetTranslator(translator);
        FaultWith(WriteNull);
      },
      ExitedWithCode(3), "translated\ncode=0xc0000005");
  // Here the translator belongs to the main thread and another thread faults: the report still
  // ends the child with 3, but the translator's line must not appear.
  EXPECT_EXIT(
      {
        PlatCrashSetTranslator(translator);
        PlatCrashInstall(ReportFault);
        std::thread([] {
          gFaultingThread = PlatThreadCurrentId();
          WriteNull();
        }).join();
      },
      ExitedWithCode(3), ::testing::Not(HasSubstr("translated")));
}

}  // namespace
