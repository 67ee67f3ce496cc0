// The portal levels of the data tables, up to max of them in id order.
#pragma once

#include "Platform/PlatTypes.h"

i32 DungeonPortalLevels(i32* levels, i32 max);
