// Which of a unit's items count: an item's stats are applied to its holder
// only while its requirements are met, and the whole equipment is checked
// again whenever something they depend on changes.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The selected skills kept across a re-check (owner -1: the unit's own).
struct ItemSkillSnapshot {
  i32 leftSkill;
  i32 rightSkill;
  i32 leftOwner;
  i32 rightOwner;
};

// owner may be a unit, or an item for inserted items.
void ItemApplyStatsToOwner(Unit* item, Unit* owner, i32 force);
// clamp lowers hit points, mana and stamina to their maxima afterwards.
void ItemRemoveStatsFromOwner(Unit* item, Unit* owner, i32 force, i32 clamp);
// Non-zero when the unit meets the item's needs (and holds its quiver).
i32 ItemIsUsableBy(Unit* unit, Unit* item);
void ItemSaveSelectedSkills(Unit* unit, ItemSkillSnapshot* snapshot);
void ItemRestoreSelectedSkills(Unit* unit, const ItemSkillSnapshot* snapshot);
void ItemDisableEquipped(Unit* unit, Unit* item, i32 component);
void ItemReenableEquipped(Unit* unit, Unit* item, u32 mode, i32 component);
// Players and units carrying flag 0x200 with an inventory; others unchanged.
void ItemRecheckEquipment(Unit* unit);
// Two re-checks in a row, as an equipment change asks; the second is left out
// when the first changed nothing, since it would find the same.
void ItemRecheckEquipmentTwice(Unit* unit);
// The entry other modules use.
void ItemRecheckUnit(Unit* unit);
// A message record: unit type at byte 1, id at bytes 3-6; absent: nothing.
void ItemRecheckUnitFromMessage(const u8* record);
