#include "VqCommon/DUNGEON/PortalLevels.h"

// The level table is not read yet: no level is a portal level.
i32 DungeonPortalLevels(i32*, i32) { return 0; }
