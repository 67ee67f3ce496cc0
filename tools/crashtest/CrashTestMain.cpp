// crashtest: ends in a chosen fault or fatal error with the crash reporter
// installed, as the game's start-up installs it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/CrashReport.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatThread.h"

namespace {

void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: crashtest KIND\n"
               "Installs the crash reporter, starts a worker thread and ends in the chosen way:\n"
               "  null      writes through a null pointer\n"
               "  overflow  recurses until the stack runs out\n"
               "  abort     aborts\n"
               "  divide    divides an integer by zero\n"
               "  fatal     reports a fatal error (line 77) and exits with status 255\n");
}

volatile int* volatile gNull = nullptr;
volatile int gZero = 0;
volatile int gNever = -1;

__attribute__((noinline, no_sanitize("undefined"))) void WriteNull() { *gNull = 1; }

__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  if (depth == gNever) return 0;
  return Recurse(depth + 1) + pad[0];
}

__attribute__((noinline, no_sanitize("undefined"))) int Divide(int a) { return a / gZero; }

void Worker(void*) {
  for (;;) PlatSleep(100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    Usage(argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 1;
  }
  const char* kind = argv[1];
  CrashSetHandler(CrashHandleException, nullptr);
  char folder[1024];
  if (SysGetProgramFolder(folder, sizeof(folder))) CrashSetReporterFolder(folder);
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
  } else if (std::strcmp(kind, "fatal") == 0) {
    CrashReportFatalError("[Halt] (Unrecoverable internal error 12ab34cd) failed at (77)", nullptr, 0, 77, false);
    std::exit(-1);
  }
  std::fprintf(stderr, "crashtest: unknown kind \"%s\"\n", kind);
  return 1;
}
