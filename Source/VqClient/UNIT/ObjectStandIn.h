// Services the client objects call that other client modules answer later;
// each stand-in keeps one hand-over line naming what it was given.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Until the client critters: the once-a-game preloads of the monsters the
// ClientFn 8 and 12 objects release (nothing loaded).
void ClientPreloadMonsterAnimsA();
void ClientPreloadMonsterAnimsB();
// Until the client quest effects: the effect's flag (off), whether its unit
// exists (no), its units spawned at a square (none).
i32 ClientQuestEffectIsOn();
i32 ClientQuestEffectUnitExists();
void ClientQuestEffectSpawnAt(i32 x, i32 y);
// A client unit event of the kind started on the unit with three values. What
// kind 19 (with 2 and an object id) starts is not settled: no client hook is
// filed under it, the hooks' trigger takes a unit and one argument, and mode
// command 19 would read the values as a square and a hit class. Until it is,
// the call is kept and nothing runs.
void ClientUnitModeEvent(u32 kind, Unit* unit, u32 value1, u32 value2, u32 value3);
