// Room membership of units. Only the changed mark exists so far: no unit has
// a room yet, so marking one changed records nothing.
#pragma once

struct Unit;

// A null unit is fatal.
void UnitMarkChanged(Unit* unit);
