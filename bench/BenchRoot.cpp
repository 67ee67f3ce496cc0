// The main of every benchmark program. Run without VHARUNE2_ROOT, a benchmark
// keeps what the game's services write (settings, logs, the crash report of a
// failed run) below a temporary root, as the tools do, never in the user's
// folders.
#include <benchmark/benchmark.h>

#include "tools/ToolRoot.h"

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot(argc > 0 ? std::filesystem::path(argv[0]).filename().c_str() : "bench");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
