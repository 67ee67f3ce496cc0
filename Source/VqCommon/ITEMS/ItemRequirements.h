// Whether a unit may use an item: strength, dexterity and level needs, the
// identified bit and the class, with the level need gathered from the base
// row, quality row, affixes, socketed items and granted skills.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct MagicAffixRecord;

// 1 when the unit may use the item; each out (may be null) gets 1 or 0.
i32 ITEMSCheckRequirements(Unit* item, Unit* unit, i32 alreadyEquipped, i32* strengthOk, i32* dexterityOk,
                           i32* levelOk);
i32 ITEMSGetLevelRequirement(Unit* item, Unit* unit);
// Socketed items count to depth 2 (saves fill those inventories).
i32 ITEMSCalcLevelRequirement(Unit* item, Unit* unit);
i32 ITEMSMaxAffixLevelRequirement(i32 current, const MagicAffixRecord* affix, Unit* unit);
void ITEMSSumSocketedStat(Unit* item, i32 statId, i32* total);
i32 ITEMSCheckType13Use(Unit* item, Unit* unit);
