// 200 monsters pulsing an aura for 1,000 frames through their timed events,
// against the same do steps called from a plain loop on the same frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "SkillScript.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/SKILLS/Skills.h"

namespace {

constexpr i32 kUnits = 200;
constexpr i32 kFrames = 1000;
constexpr i32 kAura = 184;  // the kit's "Srv Aura": perdelay 25
constexpr i32 kPeriod = 25;
constexpr i32 kThinkEvent = 2;

struct AuraFixture {
  std::unique_ptr<vqsrv::SkillSession> session;
  std::vector<Unit*> units;
  bool ready = false;

  AuraFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::SkillSession>();
    for (i32 i = 0; i < kUnits; ++i) {
      const std::string n = "M" + std::to_string(i);
      // Monsters: a player's every-frame upkeep would be timed with the
      // pulses. The first room holds 150, the rest stand in the town.
      const std::string kind = i < 150 ? " monster 0" : " monster 0 town";
      for (const std::string& line : {"new " + n + kind, "skill " + n + " 184 1", "hand " + n + " right 184",
                                      "aura " + n + " 184"}) {
        const std::string answer = session->Run(line);
        if (answer.rfind("error", 0) == 0) {
          std::fprintf(stderr, "bench_server: %s: %s\n", line.c_str(), answer.c_str());
          return;
        }
      }
      Unit* u = session->World().Find(n);
      // The monsters' thinks are no pulse work: only the pulses stay timed.
      EventRemoveUnitEventsOfType(session->World().Game(), u, kThinkEvent, 0);
      if (EventGetNextFrameOfType(u, SKILLS_EVENT_PULSE) <= 0) {
        std::fprintf(stderr, "bench_server: %s has no pulse\n", n.c_str());
        return;
      }
      units.push_back(u);
    }
    ready = true;
  }
};

AuraFixture& Fixture() {
  static AuraFixture* f = new AuraFixture;  // lives to the end of the run
  return *f;
}

void BM_AuraPulse(benchmark::State& state) {
  AuraFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no aura units");
    return;
  }
  KGAMEDATA* game = f.session->World().Game();
  for (auto _ : state) {
    for (i32 i = 0; i < kFrames; ++i) {
      game->nFrame += 1;
      EventRunFrame(game);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits * (kFrames / kPeriod));
}
BENCHMARK(BM_AuraPulse)->Unit(benchmark::kMillisecond);

// The game's frame is put back after each pass, so the timed events of the
// units still fall on the frames they were scheduled for.
void BM_AuraPulseLoop(benchmark::State& state) {
  AuraFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no aura units");
    return;
  }
  KGAMEDATA* game = f.session->World().Game();
  const i32 start = game->nFrame;
  i32 done = 0;
  for (auto _ : state) {
    game->nFrame = start;
    for (i32 i = 0; i < kFrames; ++i) {
      game->nFrame += 1;
      if (game->nFrame % kPeriod != 1) continue;
      for (Unit* u : f.units) done += SkillsDoSkill(game, u, kAura, 1, 1, 0, 0);
    }
  }
  game->nFrame = start;
  benchmark::DoNotOptimize(done);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits * (kFrames / kPeriod));
}
BENCHMARK(BM_AuraPulseLoop)->Unit(benchmark::kMillisecond);

}  // namespace
