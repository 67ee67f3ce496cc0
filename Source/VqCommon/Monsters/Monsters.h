// Monster accessors of the shared rules.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The family of a monster: its class's "BaseId"; the class itself when the
// class has no row; -1 for a null unit or one that is no monster.
i32 MonsterGetBaseId(const Unit* unit);
