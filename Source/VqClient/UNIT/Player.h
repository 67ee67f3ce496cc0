// The controlled unit as the client core reads it.
#pragma once

#include <vector>

#include "VqClient/UNIT/CUnit.h"

// Whether the controlled unit stands in a room (the frame draws only then).
bool PlayerUnitHasRoom(Unit* unit);
// The controlled unit's mode update of a due step.
void ClientUpdatePlayerMode();
// The controlled player's click: kind 0-5 (ClientMouse.h), the point in
// window client pixels and the modifier flags; 0 refuses it (no repeats follow).
u32 PlayerHandleClick(u32 kind, i32 x, i32 y, u32 flags);
// A client unit's mode change as the client predicts it.
void ClientUnitSetMode(Unit* unit, u32 mode);

// Stand-in hooks of tests until the click handling is built: the clicks seen
// and what the next ones answer.
struct PlayerClickRecord {
  u32 kind;
  i32 x, y;
  u32 flags;
};
std::vector<PlayerClickRecord> PlayerTakeClicksForTest();
void PlayerSetClickResultForTest(u32 result);
