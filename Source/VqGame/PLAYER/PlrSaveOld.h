// Steps of the reader of character saves written by older versions.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The step between the old skills section and the active skills: it reads
// nothing and changes nothing. Always 0.
i32 PlrSaveReadOldNoOp(KGAMEDATA* game, Unit* player);
