// A missile unit's own record and the missile numbers of the missiles table:
// parameters, damage and formulas at a level, and the damage record a missile
// takes from its row or skill, its weapon or source and its owner.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Row numbers: missile is null or a missile unit; a missile id below 0 takes
// the missile's row, a level of 0 or less the missile's level.
i32 MissilesGetParamByCode(Unit* missile, Unit* owner, i32 code, i32 missileId, i32 level);
i32 MissilesGetElementalMinDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetElementalMaxDamage(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesGetElementalLength(Unit* missile, Unit* owner, i32 missileId, i32 level);
i32 MissilesEvalCalc(Unit* missile, Unit* owner, i32 calc, i32 missileId, i32 level);
