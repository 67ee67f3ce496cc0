// One headless game step in the town (the in-process server's step, the flush
// of its messages, the client's dispatch and step, the frame drawn 640 x 480
// into the windowed renderer) against clearing and presenting one frame of
// the same renderer; and the panel draw pass with every UI state that can be
// open together and the death screen up. budget_ratio is the share of the
// 40 ms a step lasts in play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ClientHarness.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

constexpr double kStepSeconds = 0.040;
// Steps run before timing, so the town's first loads are behind.
constexpr u32 kSettleSteps = 25;

// A town session without the harness's taps: only the game's own work.
bool StartTown(vqtest::ClientHarness* h, benchmark::State& state) {
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  std::string why;
  if (!h->Start(options, &why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  if (h->Step(kSettleSteps) != kSettleSteps) {
    state.SkipWithError("the session ended before the town settled");
    return false;
  }
  const vqtest::HarnessFrame frame = h->Frame();
  if (frame.width != 640 || frame.height != 480) {
    state.SkipWithError("the session draws no 640 x 480 frame");
    return false;
  }
  return true;
}

template <typename Body>
void TimeSteps(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!body()) break;
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["budget_ratio"] = spent.count() / static_cast<double>(state.iterations()) / kStepSeconds;
}

void GameStep(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  const u32 framesBefore = h.Frames();
  TimeSteps(state, [&] {
    if (h.Step(1) == 1) return true;
    state.SkipWithError("the session ended");
    return false;
  });
  // Each step drew its frame.
  if (state.iterations() > 0)
    state.counters["frames_per_step"] =
        static_cast<double>(h.Frames() - framesBefore) / static_cast<double>(state.iterations());
  h.Leave();
}

// The session's renderer, driven while the game waits between its steps.
void ClearPresent(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  TimeSteps(state, [&] {
    BeginScene(1, 0, 0, 0);
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
    return true;
  });
  h.Leave();
}

// Opens the states in order, each where the conflict table lets it open
// beside those already open; the controlled player then dies in the view.
void DrawUIAllOpen(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartTown(&h, state)) return;
  for (u32 s = 0; s < UI_STATE_COUNT; ++s) {
    u32 before[UI_STATE_COUNT];
    for (u32 k = 0; k < UI_STATE_COUNT; ++k) before[k] = GetUIState(k);
    if (before[s] || !SetUIState(s, 0, 0)) continue;
    bool closedOne = false;
    for (u32 k = 0; k < UI_STATE_COUNT; ++k) closedOne = closedOne || (before[k] && !GetUIState(k));
    if (closedOne) {
      SetUIState(s, 1, 0);
      for (u32 k = 0; k < UI_STATE_COUNT; ++k)
        if (before[k] && !GetUIState(k)) SetUIState(k, 0, 0);
    }
  }
  Unit* player = GetPlayerUnit();
  const u32 mode = player ? player->dwMode : 0;
  if (player) player->dwMode = 0;
  u32 open = 0;
  for (u32 k = 0; k < UI_STATE_COUNT; ++k) open += GetUIState(k);
  TimeSteps(state, [&] {
    BeginScene(0, 0, 0, 0);
    DrawUI(ViewGetClientView());
    gpGfxRenderer->EndScene();
    return true;
  });
  state.counters["open_states"] = open;
  if (player) player->dwMode = mode;
  UICloseAllPanels(1, 0);
  h.Leave();
}

}  // namespace

BENCHMARK(GameStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ClearPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DrawUIAllOpen)->Unit(benchmark::kMicrosecond)->UseRealTime();
