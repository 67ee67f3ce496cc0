// Temporary definitions of what the combat rules call before its owner lands.
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by search
i32 UnitGetEdgeDistance(Unit* u1, Unit* u2) {
  return UnitGetEdgeDistance(static_cast<const Unit*>(u1), static_cast<const Unit*>(u2));
}

// seam: built by search
i32 UnitsTestLine(Unit*, Unit*, u16) { return 0; }
