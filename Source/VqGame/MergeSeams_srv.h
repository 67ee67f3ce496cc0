// Declarations of world calls this branch uses before their homes are merged
// (their definitions are in MergeSeams_srv.cpp). At the merge this header goes
// and its includers take the real homes' headers.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DUNGEON/Dungeon.h"

struct Unit;

// seam: built by wpos (unit position)
i32 UnitGetX(Unit* unit);
// seam: built by wpos (unit position)
i32 UnitGetY(Unit* unit);
