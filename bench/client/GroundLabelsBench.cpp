// The ground item labels with 32 kit items lying round the player in the
// town, placed and drawn each frame, against the open inventory's draw in
// the same session (InventoryDraw); both through the session harness.
#include <benchmark/benchmark.h>

#include "ClientHarness.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/showitems.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kItems = 32;

void BenchGroundLabelsDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  std::string why;
  if (!h.Start(options, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  h.Step(25);
  Unit* player = GetPlayerUnit();
  KGAMEDATA* game = SrvLockInProcessGame();
  Unit* server = game && player ? SUnitFindUnit(game, UNIT_PLAYER, player->dwUnitId) : nullptr;
  u32 dropped = 0;
  constexpr u32 kCodes[] = {ItemCode("hp1 "), ItemCode("rin "), ItemCode("cap "), ItemCode("axe ")};
  for (u32 i = 0; server && i < kItems; ++i)
    dropped += ObjectDropItemByCode(game, server, kCodes[i % 4], 0) ? 1 : 0;
  if (game) SrvUnlockInProcessGame(game);
  h.Step(10);
  SetUIState(UIStateShowItems, 0, 0);
  ClientSetMousePos(4, 4);
  // The labels' boxes are filled into the frame: only inside a scene.
  BeginScene(0, 0, 0, 0);
  ::GroundLabelsDraw();
  gpGfxRenderer->EndScene();
  u32 labels = 0;
  GroundLabelsGet(&labels);
  if (labels < kItems) {
    state.SkipWithError("fewer than 32 ground items are labelled in view");
    h.Leave();
    return;
  }
  for (auto _ : state) {
    BeginScene(0, 0, 0, 0);
    ::GroundLabelsDraw();
    gpGfxRenderer->EndScene();
  }
  state.counters["dropped"] = dropped;
  state.counters["labels"] = labels;
  SetUIState(UIStateShowItems, 1, 0);
  h.Leave();
}

}  // namespace

BENCHMARK(BenchGroundLabelsDraw)->Name("GroundLabelsDraw")->Unit(benchmark::kMicrosecond)->UseRealTime();
