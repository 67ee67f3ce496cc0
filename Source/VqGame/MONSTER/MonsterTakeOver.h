// A monster's AI taken over for a while by a unit that lures or commands it.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// A living monster without the shielding state whose AI may be switched
// gets the taken-over state for the frames, the source as its target and the
// take-over AI row, thinking again next frame; its own AI comes back when the
// state ends. a and b are the callers' own values, not read. 1 when taken.
BOOL MonsterAiTakeOver(KGAMEDATA* game, Unit* source, Unit* monster, i32 a, i32 b, i32 frames);
