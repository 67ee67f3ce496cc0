// Is-a tests of item kinds over the item type matrix, for the rules and the
// item tables.
#pragma once

#include "Platform/PlatTypes.h"

// The type every weapon belongs to.
inline constexpr i32 ITEMTYPE_WEAPON_TYPE = 45;

// 0 when either type lies outside the item types, else the matrix bit.
i32 ITEMSTypeIsA(i32 typeA, i32 typeB);
// Whether the item row (its "type", else its "type2" when that is 1 or more)
// is the type; 0 for a type outside the item types or a row that does not
// exist.
i32 ITEMSIsAByIndex(i32 item, i32 type);
// 1 when the item's type is class-specific (its "class" below 7); 0 for
// another or a type outside the table. An item row that does not exist is the
// caller's broken invariant.
i32 ITEMSIsClassSpecificByIndex(i32 item);
// 1 for an exceptional or elite form: an armour (type 50) or weapon (45)
// whose code is its ubercode or ultracode, not of type 38 and not a quest
// item; else 0.
i32 ITEMSIsUberByIndex(i32 item);
// The number of item types.
i32 ITEMSGetNumTypes();

// The names the item rules call these by; one definition each.
inline i32 ITEMSTypeHasClassByIndex(i32 item) { return ITEMSIsClassSpecificByIndex(item); }
inline i32 ITEMSIsUpgradedBaseByIndex(i32 item) { return ITEMSIsUberByIndex(item); }
