// A monster's three AI parameters, as code outside the thinks reads and sets
// them (the room store, the talk stop).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Parameter 1-3 of the monster's AI record; 0 for any other number or a
// monster without an AI record.
i32 AiGeneralGetParam(Unit* monster, i32 parameter);
// Sets parameter 1-3; nothing for any other number or without an AI record.
void AiGeneralSetParam(Unit* monster, i32 parameter, i32 value);
