// Busy games: 64 games of 4 players who walk or run to random reachable
// squares every 10 frames, ping and report their positions, on the test clock.
// Run by 8 scheduler workers against the same games run one after another by
// the frame pass; the figure is game frames per CPU second of the server's
// threads (frames_per_cpu_s), the driver's own work left out.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchKit.h"
#include "BusyGames.h"

namespace {

constexpr u32 kGames = 64;
constexpr u32 kPlayers = 4;
constexpr u32 kFrames = 250;

void BM_BusyGames(benchmark::State& state) {
  if (!benchkit::StartKit("bench_server")) {
    state.SkipWithError("no sample data");
    return;
  }
  vqsrv::BusyOptions o;
  o.games = kGames;
  o.players = kPlayers;
  o.threads = static_cast<u32>(state.range(0));
  o.frames = kFrames;
  u64 frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    vqsrv::BusyResult r;
    std::string why;
    if (!vqsrv::RunBusyGames(o, &r, &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    frames += r.frames;
    cpu += r.serverCpuSeconds;
    state.SetIterationTime(r.wallSeconds);
  }
  state.counters["frames_per_cpu_s"] = cpu > 0 ? static_cast<double>(frames) / cpu : 0;
  state.counters["game_frames"] = static_cast<double>(frames);
}

}  // namespace

BENCHMARK(BM_BusyGames)->ArgName("workers")->Arg(0)->Arg(8)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
