/*
 * Keeps the stats of a unit's items in step with whether the unit may use them. Recheck is the
 * centre: it saves the selected skills, applies page items that became usable, takes off body
 * items that no longer are, enables others in repeated passes, applies set items anew and puts the
 * skills back. Two item flags, unmet and withheld, record why an item does not count, and the
 * owner of its stat list shows whether it does. Flags must be right before stats are applied,
 * because the apply function reads them.
 */
#include "VqClient/UNIT/ItemEquip.h"

#include "Corbel/Src/LogManager.h"
#include "Tessel/KMem.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kWithheld = 0x100;  // the server keeps the item's stats back
// Set by Recheck when an item stops being usable. It has to be cleared before
// ItemApplyStatsToOwner, which links nothing while it is set.
constexpr u32 kUnmet = ITEMFLAG_INACTIVE;
constexpr u32 kRefreshesItems = 0x200;  // a unit flag: a monster carrying equipment
constexpr i32 kTypeGem = 20, kTypeRune = 74, kTypeOffHandWeapon = 45;
constexpr i32 kBodyFirst = 0, kBodyLast = 10;
constexpr i32 kEnablePasses = 100;
constexpr u32 kStandCommand = 7;

bool Has(Unit* item, u32 flag) { return ITEMSDataTestFlags(item, flag) != 0; }
bool Applied(Unit* item) { return StatsGetUnitParentListOwner(item, nullptr) != nullptr; }
// Locations 11 and 12 lie beyond kBodyLast, so the body loops of Recheck do not reach them, and
// both enabling functions turn such items away.
bool SecondSet(Unit* item) {
  const i32 location = ITEMSDataGetBodyLocation(item);
  return location == 11 || location == 12;
}

// An inserted item's gems row is applied to the item it sits in; false when
// nothing can be (a table byte never halts the client).
bool ApplyInserted(Unit* item, Unit* owner, i32 kind) {
  const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId));
  const GemsRecord* gem = row ? DataTablesGetGemsRecord(row->nGemoffset) : nullptr;
  if (owner->eType != UNIT_ITEM || !gem) {
    LogPrintf("inserted item %u: %s, nothing applied", item->dwUnitId,
              owner->eType != UNIT_ITEM ? "its holder is not an item" : "no gems row");
    return false;
  }
  ITEMMODSApplyQualityMods(kind, kind == 5 ? owner : nullptr, owner, gem, ITEMSGemApplyType(owner), 0);
  return true;
}

// The component goes unused, since a reset covers them all. A unit without a graphics record is
// left alone.
void DropComponentGfx(Unit* unit, i32) {
  // The composites cache every component's frames together.
  if (GfxGetRecord(unit)) GfxResetAllComposites(unit);
}

// The enabling step's work on one item the unit may use again.
void Reenable(Unit* unit, Unit* item) {
  if (!unit->pInventory || SecondSet(item)) return;
  INVENTORYUpdateWieldOnRemove(unit->pInventory, item);
  DropComponentGfx(unit, UnitGetItemComponent(unit, item));
  // Applied guards against linking the same stats twice. In any mode but 1 the wield state is
  // still renewed, but no stats are applied.
  if (item->dwMode == 1 && !Applied(item)) ItemApplyStatsToOwner(item, unit, 1);
  INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
}

// Puts one saved skill back. Id 0 means that nothing was selected when the snapshot was taken, and
// a skill the unit no longer has is passed over.
void RestoreHand(Unit* unit, i32 id, i32 owner, bool left) {
  if (id == 0) return;
  Skill* skill = SkillsGetSkillByIdAndOwner(unit, id, owner);
  if (!skill || skill == (left ? UnitGetLeftSkill(unit) : UnitGetRightSkill(unit))) return;
  const i32 reason = ClientSkillCheckUsable(unit, skill);
  // Just these two reasons keep the saved skill from being selected; one that is unusable for
  // another reason is still put back.
  if (reason == SKILL_USE_NO_WEAPON || reason == SKILL_USE_NO_LEVEL) return;
  if (left)
    SkillsSetLeftSkill(unit, id, owner);
  else
    SkillsSetRightSkill(unit, id, owner);
}

}  // namespace

void ItemApplyStatsToOwner(Unit* item, Unit* owner, i32 force) {
  if (!owner || !item) return;
  if (ITEMSIsA(item, kTypeGem)) {
    if (!ApplyInserted(item, owner, 2)) return;
  } else if (ITEMSIsA(item, kTypeRune)) {
    if (!ApplyInserted(item, owner, 5)) return;
  } else {
    ITEMMODSUpdateSetItem(owner, item, 0, 0);
  }
  // Tested after the set update above, so that update runs even for an unmet item. force overrides
  // the withheld flag further down, but not this one.
  if (Has(item, kUnmet)) return;
  i32 apply = 1;
  if (owner->eType == UNIT_PLAYER && UnitCanDualWield(owner) && owner->pInventory) {
    // With two such weapons on a player who can dual wield, the wielded one is linked with 1 and
    // the other with 0.
    Unit* wield = INVENTORYGetWieldItem(owner->pInventory);
    if (wield && wield != item && ITEMSIsA(item, kTypeOffHandWeapon)) apply = 0;
  }
  if (Has(item, kWithheld) && !force) return;
  StatsSetItemListActive(owner, item, apply);
}

void ItemRemoveStatsFromOwner(Unit* item, Unit* owner, i32 force, i32 clamp) {
  if (!owner || !item) return;
  // The stats leave the holder that the list is really linked to, which need not be the owner
  // passed in. The clamp below runs even when nothing was removed.
  if (!Has(item, kWithheld) || force)
    if (Unit* holder = StatsGetUnitParentListOwner(item, nullptr)) StatsRemoveItemStats(holder, item);
  if (clamp) StatsClampVitals(owner);
}

i32 ItemIsUsableBy(Unit* unit, Unit* item) {
  if (!unit || !item) return 0;
  if (!ITEMSCheckRequirements(item, unit, 1, nullptr, nullptr, nullptr)) return 0;
  const i32 quiver = ITEMSGetQuiver(item);
  if (quiver <= 0) return 1;  // the table writes "none" as -1
  if (!unit->pInventory) return 0;
  // The partner is looked for at locations 4 and 5. An item at 4 finds itself first, so 5 is read;
  // an item at 5 is checked against 4.
  Unit* other = INVENTORYGetItemFromBodyLoc(unit->pInventory, 4);
  if (other == item) other = INVENTORYGetItemFromBodyLoc(unit->pInventory, 5);
  return other && ITEMSIsA(other, quiver) ? 1 : 0;
}

void ItemSaveSelectedSkills(Unit* unit, ItemSkillSnapshot* s) {
  Skill* left = UnitGetLeftSkill(unit);
  Skill* right = UnitGetRightSkill(unit);
  s->leftSkill = left ? SkillsGetSkillId(left) : 0;
  s->leftOwner = left ? SkillsGetOwnerId(left) : -1;
  s->rightSkill = right ? SkillsGetSkillId(right) : 0;
  s->rightOwner = right ? SkillsGetOwnerId(right) : -1;
}

void ItemRestoreSelectedSkills(Unit* unit, const ItemSkillSnapshot* s) {
  RestoreHand(unit, s->leftSkill, s->leftOwner, true);
  RestoreHand(unit, s->rightSkill, s->rightOwner, false);
}

// The item stays in its body location and its flags are not touched, so the caller sets those.
// Unlike ItemRemoveStatsFromOwner, this takes the stats off a withheld item too.
void ItemDisableEquipped(Unit* unit, Unit* item, i32 component) {
  if (!unit || !item || !unit->pInventory) return;
  INVENTORYUpdateWieldOnRemove(unit->pInventory, item);
  StatsRemoveItemStats(unit, item);
  DropComponentGfx(unit, component);
}

void ItemReenableEquipped(Unit* unit, Unit* item, u32 mode, i32 component) {
  if (!unit || !item || !unit->pInventory || SecondSet(item)) return;
  INVENTORYUpdateWieldOnRemove(unit->pInventory, item);
  DropComponentGfx(unit, component);
  if (mode == 1 && !Applied(item)) ItemApplyStatsToOwner(item, unit, 1);
  INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
}

namespace {

// One re-check; true when it applied, enabled or disabled an item. The set
// items' re-application and the skills' restoring give the same state each
// time, so a re-check after one that wrote nothing finds nothing to do.
bool Recheck(Unit* unit) {
  if (!unit || !unit->pInventory) return false;
  if (unit->eType != UNIT_PLAYER && !(unit->dwFlags & kRefreshesItems)) return false;
  Inventory* inv = unit->pInventory;
  bool changed = false, applied = false;
  ItemSkillSnapshot snapshot;
  // Must come before the first stat change, as the restore at the end can only put back what was
  // selected here.
  ItemSaveSelectedSkills(unit, &snapshot);
  // Page 1 items that pass the type 13 check count without being worn. This loop only switches
  // items on; the disabling below looks at body locations alone.
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it)) {
    if (INVENTORYGetItemNodePage(it) != 1 || !ITEMSCheckType13Use(it, unit) || Applied(it) || !ItemIsUsableBy(unit, it))
      continue;
    ITEMSDataSetFlags(it, kUnmet, 0);
    ItemApplyStatsToOwner(it, unit, 0);
    applied = true;
  }
  // Nothing below moves an item between body locations: they are read once.
  Unit* body[kBodyLast + 1];
  for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) body[loc] = INVENTORYGetItemFromBodyLoc(inv, loc);
  for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
    Unit* it = body[loc];
    if (!it) continue;
    const bool counts = Applied(it);
    // An item that is flagged and already without effect needs no disabling. One that is unflagged
    // but unusable gets the flag even if its stats were not applied.
    if ((Has(it, kWithheld) && !counts) || (Has(it, kUnmet) && !counts) || ItemIsUsableBy(unit, it)) continue;
    ITEMSDataSetFlags(it, kUnmet, 1);
    ItemDisableEquipped(unit, it, UnitGetItemComponent(unit, it));
    changed = true;
  }
  // One item's stats can meet another's needs, so passes repeat until one enables nothing. If the
  // item at location 3 needs strength from the one at 8, the first pass enables 8, the second 3,
  // and the third ends the loop. The count bounds it at 101 passes.
  for (i32 passes = kEnablePasses; passes >= 0; --passes) {
    bool pass = false;
    for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
      Unit* it = body[loc];
      if (!it || Has(it, kWithheld) || (!Has(it, kUnmet) && Applied(it)) || !ItemIsUsableBy(unit, it)) continue;
      ITEMSDataSetFlags(it, kUnmet, 0);
      Reenable(unit, it);
      pass = true;
    }
    if (!pass) break;
    changed = true;
  }
  for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
    Unit* it = body[loc];
    if (!it || ITEMSGetQuality(it) != ITEM_QUALITY_SET || Has(it, kWithheld | kUnmet)) continue;
    // Taken off and applied again, because the loops above may have changed how many pieces of the
    // set count.
    StatsRemoveItemStats(unit, it);
    ItemApplyStatsToOwner(it, unit, 0);
  }
  ItemRestoreSelectedSkills(unit, &snapshot);
  // Page items alone do not restart the animation, yet the result is still true, so
  // ItemRecheckEquipmentTwice runs its second check.
  if (!changed) return applied;
  if (unit->eType == UNIT_PLAYER) {
    GfxRestartPlayerAnim(unit);
    DropComponentGfx(unit, 0);
  } else {
    ClientModeParams none{};
    MonsterClientSetMode(unit, kStandCommand, &none);
  }
  return true;
}

}  // namespace

void ItemRecheckEquipment(Unit* unit) { Recheck(unit); }

void ItemRecheckEquipmentTwice(Unit* unit) {
  if (Recheck(unit)) Recheck(unit);
}

void ItemRecheckUnit(Unit* unit) {
  // The message handlers' log keeps which unit each handed over.
  if (unit)
    HandOverRecord("ItemRecheckUnit %u:%u", unit->eType, unit->dwUnitId);
  else
    HandOverRecord("ItemRecheckUnit -");
  ItemRecheckEquipment(unit);
}

void ItemRecheckUnitFromMessage(const u8* record) {
  if (!record) return;
  // The id is stored low byte first: bytes 34 12 00 00 in hex give 0x1234.
  const u32 id = static_cast<u32>(record[3]) | static_cast<u32>(record[4]) << 8 | static_cast<u32>(record[5]) << 16 |
                 static_cast<u32>(record[6]) << 24;
  if (Unit* unit = FindClientUnit(id, record[1])) ItemRecheckEquipment(unit);
}
