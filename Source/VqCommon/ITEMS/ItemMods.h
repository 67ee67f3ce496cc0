// Property mods turned into item stats: the properties table's functions, the
// legacy path of format-version-0 items, the ethereal bonus, affix fitting,
// charged skills and the packed values these stats hold.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

struct Unit;

using ItemMod = PropertyModifier;

// Every mod of the source whose property is not negative; kinds 3 and 4 read
// their row from the item's file index.
void ITEMMODSApplyQualityMods(i32 kind, Unit* owner, Unit* item, const void* sourceRow, i32 gemApplyType,
                              i32 remove);
// One mod into the holder's list of that state (created with listFlags).
i32 ITEMMODSApplyMod(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags,
                     i32 remove);
i32 ITEMMODSApplyPropertyRow(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags);
void ITEMMODSApplySingleMod(Unit* item, const ItemMod* mod);
void ITEMMODSApplyEthereal(Unit* item);

struct StatList;
struct MagicAffixRecord;
struct RareAffixRecord;
struct QualityItemsRecord;

// ---- fitting (the item generator's eligibility tests) ----
i32 ITEMMODSAffixFitsItem(Unit* item, const MagicAffixRecord* affix);
i32 ITEMMODSRareAffixFitsItem(Unit* item, const RareAffixRecord* rare);
i32 ITEMMODSHiQualityFitsItem(Unit* item, const QualityItemsRecord* row);
// Items of type 11 at creation: their variant as file index with stat 71; 1
// when rolled, 0 for another item.
i32 ITEMSRollType11Variant(Unit* item);

// ---- charged skills (stat 204, layer = skill << shift + level & mask) ----
// Searches the item's property lists, then the items socketed in it (two
// levels deep); 1 with the current charges and the list when found.
i32 ITEMSFindChargedSkill(Unit* item, i32 skill, i32 level, i32* outCharges, StatList** outList);
// The first entry found gets its current charges, clamped to 0..its maximum;
// 0 when none is found or its maximum lies outside 1..255.
i32 ITEMSSetChargedSkillCharges(Unit* item, i32 skill, i32 level, i32 charges);
i32 ITEMSSetChargedSkill(Unit* item, i32 skill, i32 level, i32 charges);  // the same

// ---- packed values ----
void ITEMSUnpackSkillLayer(i32 v, i32* outSkill, i32* outLevel);
void ITEMSUnpackSkillEvent(i32 v, i32* outSkill, i32* outLevel, i32* outA, i32* outB);
void ITEMSUnpackSkillChance(i32 v, i32* outSkill, i32* outLevel, i32* outChance);
void ITEMSUnpackClassTab(i32 v, i32* outClass, i32* outTab, i32* outLevel);  // null outputs fatal
// A time-dependent value at the day's angle (0..359); outputs may be null.
i32 ITEMSGetTimedValue(i32 v, i32 angle, i32* outPeriod, i32* outLow, i32* outHigh);
