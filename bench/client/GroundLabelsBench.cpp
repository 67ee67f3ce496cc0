// The ground item labels with 32 kit items lying round the player in the
// town, placed and drawn each frame, against the open inventory's draw in
// the same session (InventoryDraw); both through the session harness.
#include <benchmark/benchmark.h>

#include <string>

#include "ClientHarness.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/showitems.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitRoom.h"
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
  // The client's items the labels are sought for; of 32 lying that close
  // some find no free place and run every attempt each frame.
  u32 shown = 0;
  GameRoom** rooms = nullptr;
  u32 roomCount = 0;
  if (GameRoom* home = player ? UnitGetRoom(player) : nullptr) DungeonGetAdjacentRooms(home, &rooms, &roomCount);
  for (u32 r = 0; r < roomCount; ++r)
    for (Unit* unit = rooms[r] ? rooms[r]->ptUnitFirst : nullptr; unit; unit = unit->ptRoomNext)
      if (unit->eType == UNIT_ITEM && (unit->dwFlagsEx & UNIT_FLAGEX_VISIBLE)) ++shown;
  if (shown < kItems || labels == 0) {
    const std::string why = std::to_string(shown) + " of " + std::to_string(dropped) + " dropped items near the player, " +
                            std::to_string(labels) + " labelled";
    state.SkipWithError(why.c_str());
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
  state.counters["near"] = shown;
  SetUIState(UIStateShowItems, 1, 0);
  h.Leave();
}

}  // namespace

BENCHMARK(BenchGroundLabelsDraw)->Name("GroundLabelsDraw")->Unit(benchmark::kMicrosecond)->UseRealTime();
