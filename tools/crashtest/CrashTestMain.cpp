// crashtest: starts the base services as the game does, then ends in a chosen
// fault or fatal error, so that tests can look at the crash report it leaves.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatThread.h"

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
               "  halt      halts on a broken invariant (code location 12ab34cd, line 77)\n");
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

}  // namespace

int main(int argc, char** argv) {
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
  } else if (std::strcmp(kind, "halt") == 0) {
    ErrorHalt("", reinterpret_cast<const void*>(0x12AB34CDu), 77);
  }
  std::fprintf(stderr, "crashtest: unknown kind \"%s\"\n", kind);
  return 1;
}
