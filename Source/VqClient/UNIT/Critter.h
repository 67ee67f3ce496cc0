// Critters: small monsters only the client knows, placed when a room becomes
// active and steered by a timer of their own through the same mode commands
// as the server's monsters. Also the table of players they react to and the
// walk over the units of a room and its neighbours.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

inline constexpr i32 CRITTER_PLAYER_SLOTS = 8;
inline constexpr i32 CRITTER_TIMER_MAX = 200;

// (unit, other, a, b): a non-zero answer ends the walk.
using ClientUnitNearFn = i32 (*)(Unit* unit, Unit* other, void* a, void* b);
// Every unit of the unit's room and the rooms next to it; the first non-zero
// answer, or 0.
i32 ClientUnitsForEachNear(Unit* unit, void* a, void* b, ClientUnitNearFn callback);

void CritterSpawnRoom(GameRoom* room);
Unit* CritterSpawnOne(GameRoom* room, i32 classId);
// Up to count critters of the class within 2 squares of the unit; how many.
i32 ClientSpawnMonstersNear(Unit* unit, i32 classId, i32 count);

void CritterPlayerAdd(Unit* unit);
void CritterPlayerRemove(Unit* unit);
void CritterPlayerReset();
// The player in slot, or null.
Unit* CritterPlayerAt(i32 slot);

// Once a frame for every client-only monster.
void CritterTimerStep(Unit* critter);
void CritterSetTimer(i32 frames, Unit* critter);
