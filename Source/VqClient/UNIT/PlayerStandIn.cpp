// Stand-ins until issue 58 (the client player) builds them: any controlled
// unit counts as placed, there is no mode update, a click is noted and
// answered with the test's result, and a mode change is the shared record's.
#include <utility>

#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/UnitMode.h"

namespace {
std::vector<PlayerClickRecord> gClicks;
u32 gClickResult = 1;
}  // namespace

bool PlayerUnitHasRoom(Unit* unit) { return unit != nullptr; }
void ClientUpdatePlayerMode() {}
u32 PlayerHandleClick(u32 kind, i32 x, i32 y, u32 flags) {
  gClicks.push_back({kind, x, y, flags});
  return gClickResult;
}
void ClientUnitSetMode(Unit* unit, u32 mode) { UnitSetMode(unit, mode); }
std::vector<PlayerClickRecord> PlayerTakeClicksForTest() { return std::exchange(gClicks, {}); }
void PlayerSetClickResultForTest(u32 result) { gClickResult = result; }
