// The text layer's frame over the town: 18 message lines, 2 event lines and
// 16 monsters' overhead boxes laid out, placed and drawn each frame, against
// clearing and presenting one frame of the same renderer (ClearPresent).
// budget_ratio is the share of the 40 ms frame one such frame takes, clear
// and present included; boxes is the mean count placed and drawn a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/UNIT/SUnit.h"
#include "media/VqGfx.h"

namespace {

constexpr double kFrameSeconds = 0.040;
constexpr u32 kLines = 18;
constexpr u32 kEvents = 2;
constexpr u32 kBoxes = 16;
constexpr i32 kHusk = 690;
// Event and message texts the kit's string table holds, shown by number
// above a monster.
constexpr u16 kFirstString = 3639;

std::vector<Unit*> gMonsters;
void Collect(Unit* unit) {
  if (unit->dwClassId == kHusk) gMonsters.push_back(unit);
}

// kBoxes kit monsters on a grid around the player on the server; false when
// the town has no room for them.
bool SpawnAround(u32 playerId) {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return false;
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, playerId);
  u32 made = 0;
  for (i32 i = 0; player && i < 16 && made < kBoxes; ++i) {
    const i32 x = UnitGetX(player) + (i % 4) * 4 - 6, y = UnitGetY(player) + (i / 4) * 4 - 6;
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
    if (room && SUnitCreate(game, UNIT_MONSTER, kHusk, x, y, room, SUNIT_CREATE_PLACE, 1, 0)) ++made;
  }
  SrvUnlockInProcessGame(game);
  return made == kBoxes;
}

void Refill(const std::vector<Unit*>& monsters) {
  static const char16_t* const kLine = u"BotA (account) joined the game.";
  while (TextGetMessageCount() < kLines) TextAddMessage(kLine, 0);
  while (TextGetEventCount() < kEvents) TextAddEventMessage(u"A relation changed: the player is now hostile", 4);
  u16 id = kFirstString;
  for (Unit* m : monsters) {
    if (!m->pOverheadMsg) TextOnMonsterOverheadString(m, id);
    ++id;
  }
}

void TextLayerDraw(benchmark::State& state) {
  vqtest::ClientHarness h;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  std::string why;
  if (!h.Start(options, &why) || h.Step(25) != 25) {
    state.SkipWithError(why.empty() ? "the town did not settle" : why.c_str());
    return;
  }
  Unit* own = GetPlayerUnit();
  if (!own || !SpawnAround(own->dwUnitId) || h.Step(5) != 5) {
    state.SkipWithError("the town holds no 16 monsters around the player");
    return;
  }
  gMonsters.clear();
  ClientForEachMonsterUnit(Collect);
  const std::vector<Unit*> monsters = gMonsters;
  if (monsters.size() != kBoxes) {
    state.SkipWithError("the client sees other than 16 of the monsters");
    return;
  }
  Refill(monsters);
  u64 boxes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Refill(monsters);
    BeginScene(1, 0, 0, 0);
    TextDrawAll();
    boxes += TextGetPlacedCount();
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0) {
    const double n = static_cast<double>(state.iterations());
    state.counters["budget_ratio"] = spent.count() / n / kFrameSeconds;
    state.counters["boxes"] = static_cast<double>(boxes) / n;
  }
  h.Leave();
}

}  // namespace

BENCHMARK(TextLayerDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
