// The item data record's accessors. Only the body location exists so far,
// and no item is placed yet: it reads 0.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

i32 ITEMSDataGetBodyLocation(Unit* item);
