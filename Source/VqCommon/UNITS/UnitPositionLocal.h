// The position record behind a unit, for the position and room code only:
// objects, items and room tiles hold a StaticPath, every other type a
// UnitPath (either may be missing).
#pragma once

#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"

namespace unitpos {

inline bool IsStatic(const Unit* unit) {
  return unit->eType == UNIT_OBJECT || unit->eType == UNIT_ITEM || unit->eType == UNIT_ROOMTILE;
}

// Null for a mover or when the unit has none.
inline StaticPath* StaticOf(const Unit* unit) {
  return IsStatic(unit) ? static_cast<StaticPath*>(unit->hPath) : nullptr;
}

// Null for a static unit or when the unit has none.
inline UnitPath* PathOf(const Unit* unit) { return IsStatic(unit) ? nullptr : static_cast<UnitPath*>(unit->hPath); }

}  // namespace unitpos
