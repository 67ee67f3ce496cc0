// Unique, champion, super-unique and minion monsters on the client: the name
// built from the server's seed, and the effects each modifier number selects
// (one set-up function and five event hooks per modifier).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr i32 MON_UNIQUE_MOD_FX_SLOTS = 44;
inline constexpr i32 MON_UNIQUE_MOD_EVENT_ROWS = 43;

enum : i32 {
  MON_UNIQUE_EVENT_MODE_START = 0,
  MON_UNIQUE_EVENT_AFTER_MODE = 1,
  MON_UNIQUE_EVENT_FRAME = 2,
  MON_UNIQUE_EVENT_GET_HIT = 3,
  MON_UNIQUE_EVENT_MISSILE = 4,
  NUM_MON_UNIQUE_EVENTS = 5,
};

// (unit, modifier, unique flag); the missile event gets the new missile.
using MonUniqueModFunc = void (*)(Unit* unit, i32 modifier, BOOL unique);
extern const MonUniqueModFunc MonUniqueModFxTable[MON_UNIQUE_MOD_FX_SLOTS];
extern const MonUniqueModFunc MonUniqueModEventTable[MON_UNIQUE_MOD_EVENT_ROWS][NUM_MON_UNIQUE_EVENTS];
// The shown name of a modifier, 0 for none.
extern const u16 MonUniqueModNameTable[MON_UNIQUE_MOD_FX_SLOTS];

// The set-up of the monster's modifiers (nothing when its first is 0).
void MonUniqueModsInit(Unit* unit);
void MonUniqueModEvent(Unit* unit, Unit* other, i32 event);
void MonUniqueModEventModeStart(Unit* unit);
void MonUniqueModEventAfterMode(Unit* unit);
void MonUniqueModEventFrame(Unit* unit);
void MonUniqueModEventGetHit(Unit* unit);
// The pulse of fire and sound on the unit's square (also a state's).
void MonUniqueModEvPulseBurst(Unit* unit);
