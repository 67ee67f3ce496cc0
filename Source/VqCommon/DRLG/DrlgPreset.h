// Preset map files of the level generator come from the shared cache of
// PresetMap.h: every slot of the data tables that holds a map holds one
// reference to it.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/PresetMap.h"

struct LvlSubRecord;

// Frees the run-time substitution state the generator keeps for a
// substitution row (TileSub.h): its grids and its map reference.
void DrlgTileSubFreeState(LvlSubRecord* record);
