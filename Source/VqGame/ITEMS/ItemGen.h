// What an item's quality gives it: magic affixes, rare and crafted names and
// affixes, the set row, superior and low-quality rows, class-skill bonuses
// and book rows. Each routine has a classic form and an expansion form (the
// item's format word not 0); every draw steps the item's own seed.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct BooksRecord;
struct ItemCreateParams;

// An affix id (1-based over the whole affix table), 0 for none. wanted is
// 1-based within its part (0 none); a group searches the automatic affixes.
i32 ItemGenPickMagicAffix(Unit* item, BOOL spawnableOnly, BOOL force, BOOL apply, BOOL prefix, i32 wanted,
                          i32 group);
// Whether one of the item's prefixes or suffixes has the group.
BOOL ItemGenHasAffixGroup(Unit* item, i32 group);
// A rare name id (1-based over the rare name table), 0 for none.
i32 ItemGenPickRareName(Unit* item, BOOL prefix);
BOOL ItemGenMakeRare(Unit* item, ItemCreateParams* params);
BOOL ItemGenMakeCrafted(Unit* item, ItemCreateParams* params);
BOOL ItemGenPickSet(Unit* item, ItemCreateParams* params);
// 1 when a superior row was applied.
BOOL ItemGenMakeSuperior(Unit* item, ItemCreateParams* params);
BOOL ItemGenMakeLowQuality(Unit* item, ItemCreateParams* params);
void ItemGenAddStaffMods(Unit* item, ItemCreateParams* params);
// The books row index; the row count when none matches, -1 without the table.
i32 ItemGenGetBookIndex(Unit* item, BOOL scroll);
i32 ItemGenPercentAtLeast(i32 value, i32 percent, i32 floor);

// ---- the names the quality step calls them by ----
// An affix that suits the item (stored nowhere, its properties not applied).
i32 ItemsPickAffix(Unit* item, KGAMEDATA* game, BOOL must, i32 kind, BOOL prefix, i32 wanted);
i32 ItemsPickAutoAffix(Unit* item, KGAMEDATA* game, BOOL must, i32 kind, i32 group, i32 wanted, BOOL automatic);
// Both rare name parts, stored; 1 when both were found.
BOOL ItemsPickRareNames(Unit* item);
BOOL ItemsSetupLowQuality(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupSuperior(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupRare(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsSetupCrafted(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
BOOL ItemsPickSet(Unit* item, KGAMEDATA* game, ItemCreateParams* params);
void ItemsAddStaffSkills(Unit* item, ItemCreateParams* params);
// The books row of a tome or scroll; null for none.
const BooksRecord* ItemsGetBookRow(Unit* item);
