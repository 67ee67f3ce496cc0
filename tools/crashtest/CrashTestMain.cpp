// crashtest: starts the base services as the game does, then ends in a chosen
// fault or fatal error, so that tests can look at the crash report it leaves.
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatCrash.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"
#include "tools/ToolRoot.h"

namespace {

void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: crashtest KIND\n"
               "Starts the base services and a worker thread, then ends in the chosen way:\n"
               "  null      writes through a null pointer\n"
               "  overflow  recurses until the stack runs out\n"
               "  abort     aborts\n"
               "  divide    divides an integer by zero\n"
               "  worker    writes through a null pointer in the worker thread\n"
               "  halt      halts on a broken invariant (code location 12ab34cd, line 77)\n"
               "  storelock is sent a segmentation fault while it holds the settings store's lock\n"
               "  loglock   is sent a segmentation fault while it holds the log files' lock\n"
               "  killreport sends a segmentation fault to the thread that writes crash reports\n"
               "  heap      faults inside the heap, holding the lock of one of operator new's heaps\n"
               "  logheap   faults inside the heap, holding the lock of the log messages' heap\n"
               "  callback  writes through a null pointer with a pre-crash callback installed,\n"
               "            which says \"crashtest: callback ran\" on standard error\n"
               "A fault ends it with status 255 and a crash report; 3 means the heap kept no\n"
               "free block where this program looks for one.\n");
}

volatile int* volatile gNull = nullptr;
volatile int gZero = 0;
volatile int gNever = -1;
volatile bool gWorkerFaults = false;

__attribute__((noinline, no_sanitize("undefined"))) void WriteNull() { *gNull = 1; }

// Not instrumented, so the stack runs out here rather than in the sanitizer.
__attribute__((noinline, no_sanitize("address"))) int Recurse(int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  if (depth == gNever) return 0;
  return Recurse(depth + 1) + pad[0];
}

__attribute__((noinline, no_sanitize("undefined"))) int Divide(int a) { return a / gZero; }

void Worker(void*) {
  for (;;) {
    if (gWorkerFaults) WriteNull();
    PlatSleep(10);
  }
}

// The main thread is sent a segmentation fault, as "kill -SEGV" would send it,
// once it has been inside the call for a while.
u32 gMainThread = 0;

// When the fault comes (the monotonic clock, which tests read too), so that
// the time the report takes can be told from the program's start-up.
void TellFaultTime() {
  std::fprintf(stderr, "crashtest: fault at %llu ms\n", static_cast<unsigned long long>(PlatMonotonicMs()));
}

void SendFault(void*) {
  PlatSleep(300);
  TellFaultTime();
  syscall(SYS_tgkill, getpid(), gMainThread, SIGSEGV);
}

// A file that blocks whoever opens it for reading: a pipe with no writer.
void MakeBlockingFile(const std::string& path) {
  PlatMakeDirs(path.substr(0, path.rfind('/')).c_str());
  unlink(path.c_str());
  if (mkfifo(path.c_str(), 0644) != 0) {
    std::perror("crashtest: mkfifo");
    std::exit(1);
  }
}

void FaultHoldingTheStoreLock() {
  MakeBlockingFile(PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER));
  PlatRegResetCache();
  PlatThreadDetach(PlatThreadStart(SendFault, nullptr, "fault sender"));
  u32 value = 0;
  KRegLoadValue("Vharune II", "Gamma", 0, &value);  // reads the store under its lock: waits for ever
}

void FaultHoldingTheLogLock() {
  char folder[PLAT_MAX_PATH];
  LogGetFolder(folder, sizeof(folder));
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char name[64];
  std::snprintf(name, sizeof(name), "VqHOLD%02d%02d%02d.txt", t.year % 100, t.month, t.day);
  std::string host = PlatPathToHost(folder);
  if (host.empty() || host.back() != '/') host += '/';
  MakeBlockingFile(host + name);
  PlatThreadDetach(PlatThreadStart(SendFault, nullptr, "fault sender"));
  LogReadRange("HOLD", 0, 1);  // opens the log's file under the file lock: waits for ever
}

// A heap gets a free block whose link leads past the heap to memory that
// cannot be read; the next allocation that follows it faults with the heap's
// lock held. It reads and writes the heap's own bytes, which a sanitizer build
// keeps poisoned, so it goes unchecked.
__attribute__((no_sanitize("address"))) int FaultInsideTheHeap(const char* kName, i32 kClass) {
  const u32 kFlags = KMEM_FLAG_KEEP | KMEM_FLAG_NO_LEAK;
  void* first = KMemAlloc(3000, kName, kClass, kFlags);
  void* freed = KMemAlloc(3000, kName, kClass, kFlags);
  void* last = KMemAlloc(3000, kName, kClass, kFlags);
  KMemFree(freed, kName, kClass, 0);
  u8* header = static_cast<u8*>(freed) - 8;
  if (!(header[3] & 0x02)) {
    std::fprintf(stderr, "crashtest: the heap kept no free block in place\n");
    return 3;
  }
  // The heap's record starts its reserve, on a 64 KB boundary; links count from it.
  const u64 record = reinterpret_cast<u64>(freed) & ~0xFFFFull;
  u32 link = 0;
  for (u32 candidate : {0xFFFFFF00u, 0xF0000000u, 0xC0000000u, 0x80000000u, 0x40000000u}) {
    u8 probe;
    if (!PlatSafeRead(record + candidate, &probe, 1)) {
      link = candidate;
      break;
    }
  }
  if (link == 0) return 3;
  // A free block keeps its list's link at the start of its data.
  volatile u8* data = static_cast<volatile u8*>(freed);
  for (u32 i = 0; i < sizeof(link); ++i) data[i] = static_cast<u8>(link >> (8 * i));
  void* again = KMemAlloc(3000, kName, kClass, kFlags);  // takes the freed block; its link becomes the list
  TellFaultTime();
  void* faults = KMemAlloc(3000, kName, kClass, kFlags);
  std::fprintf(stderr, "crashtest: the heap did not fault (%p %p %p %p)\n", first, last, again, faults);
  return 3;
}

void SayCallbackRan() {
  static const char kLine[] = "crashtest: callback ran\n";
  ssize_t ignored = write(2, kLine, sizeof(kLine) - 1);
  (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("crashtest");
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    Usage(argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 1;
  }
  const char* kind = argv[1];
  LogSetPrefix("Vq");
  ErrorManagerInit("Vharune II", "v1.14", 0);
  PlatThreadDetach(PlatThreadStart(Worker, nullptr, "worker"));
  PlatSleep(20);

  if (std::strcmp(kind, "null") == 0) {
    WriteNull();
  } else if (std::strcmp(kind, "overflow") == 0) {
    return Recurse(0);
  } else if (std::strcmp(kind, "abort") == 0) {
    std::abort();
  } else if (std::strcmp(kind, "divide") == 0) {
    return Divide(7);
  } else if (std::strcmp(kind, "worker") == 0) {
    gWorkerFaults = true;
    for (;;) PlatSleep(100);
  } else if (std::strcmp(kind, "storelock") == 0) {
    gMainThread = PlatThreadCurrentId();
    FaultHoldingTheStoreLock();
  } else if (std::strcmp(kind, "loglock") == 0) {
    gMainThread = PlatThreadCurrentId();
    FaultHoldingTheLogLock();
  } else if (std::strcmp(kind, "killreport") == 0) {
    // As "kill -SEGV" may: the signal lands on the thread that writes reports.
    TellFaultTime();
    syscall(SYS_tgkill, getpid(), PlatCrashThreadId(), SIGSEGV);
    for (;;) PlatSleep(100);
  } else if (std::strcmp(kind, "heap") == 0) {
    return FaultInsideTheHeap("operator new", 12);  // the heap of blocks of 2048 to 4095 bytes
  } else if (std::strcmp(kind, "logheap") == 0) {
    return FaultInsideTheHeap("LogManager::Message", KERR_LINE_OBJECT);
  } else if (std::strcmp(kind, "callback") == 0) {
    if (SetCrashCallback(SayCallbackRan) != nullptr) return 1;
    WriteNull();
  } else if (std::strcmp(kind, "halt") == 0) {
    ErrorHalt("", reinterpret_cast<const void*>(0x12AB34CDu), 77);
  }
  std::fprintf(stderr, "crashtest: unknown kind \"%s\"\n", kind);
  return 1;
}
