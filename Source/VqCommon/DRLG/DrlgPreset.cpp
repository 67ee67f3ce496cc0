/*
 * Defines DrlgTileSubFreeState with an empty body: a call changes nothing.
 */
#include "VqCommon/DRLG/DrlgPreset.h"

void DrlgTileSubFreeState(LvlSubRecord*) {}
