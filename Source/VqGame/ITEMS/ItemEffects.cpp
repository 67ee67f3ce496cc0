/*
 * Links item stat lists to a holder and unlinks them, and answers the stat changes that follow.
 * Applying and withdrawing are the two basic steps; the refresh repeats them over the inventory
 * until the worn items agree with their requirements. Changing a list can add or remove skills,
 * states and auras through the stat-change handler, so the refresh and reapply passes record the
 * hand skills first and put them back last. The disabled and unmet flags on each item, together
 * with the link to the holder, carry the state between calls.
 */
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemStack.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStateNoItemEffects = 7;
constexpr i32 kTypeWeapon = 45;
constexpr i32 kTypeSocketFiller = 20, kTypeSocketFillerAlt = 74;
constexpr i32 kQualitySet = 5;
constexpr i32 kEventItemTimed = 9;
constexpr i32 kSkillLeftDefault = 2, kSkillRightDefault = 4;
constexpr i32 kTypeThrown = 48, kTypeMelee = 46;
constexpr i32 kBodyFirst = 1, kBodyLast = 10;
constexpr u32 kUnitRefreshesItems = 0x200;

bool IsItem(Unit* u) { return u && u->eType == UNIT_ITEM && ITEMSGetItemData(u); }

// While this holds for a player, applying and withdrawing both return at once, so item lists stay
// exactly as they were.
bool EffectsFrozen(Unit* holder) {
  return holder->eType == UNIT_PLAYER && UnitHasState(holder, kStateNoItemEffects);
}

// Whether the item's stat list hangs under this holder, and applied.
bool LinkedTo(Unit* holder, Unit* item, i32* applied = nullptr) {
  i32 a = 0;
  Unit* owner = StatsGetUnitParentListOwner(item, &a);
  if (applied) *applied = a;
  return owner && owner == holder;
}

Unit* WieldedItem(Unit* holder) {
  return holder->eType == UNIT_PLAYER && holder->pInventory ? INVENTORYGetWieldItem(holder->pInventory) : nullptr;
}

// Results 2 and 7 of the use check rule a skill out for a hand; other results leave it in place.
bool Usable(Unit* unit, Skill* skill) {
  if (!skill) return false;
  const i32 r = SkillsCanUseSkill(unit, skill);
  return r != 2 && r != 7;
}

// Holds ids and not a Skill pointer, because the skill may be removed and added again while items
// are switched; RestoreHandSkill looks it up afresh.
struct Hand {
  i32 skill = 0;
  i32 owner = -1;
};

Hand HandOf(Unit* unit, bool left) {
  Hand h;
  if (!unit->pSkills) return h;
  Skill* s = left ? SkillsGetLeftSkillOfList(unit->pSkills) : SkillsGetRightSkillOfList(unit->pSkills);
  if (s) {
    h.skill = SkillsGetSkillId(s);
    h.owner = SkillsGetOwnerId(s);
  }
  return h;
}

Skill* CurrentHandSkill(Unit* unit, bool left) {
  if (!unit->pSkills) return nullptr;
  return left ? SkillsGetLeftSkillOfList(unit->pSkills) : SkillsGetRightSkillOfList(unit->pSkills);
}

// A recorded hand skill back on its hand when it still exists, is not the
// current one and stays usable.
void RestoreHandSkill(Unit* unit, bool left, const Hand& h) {
  if (h.skill <= 0) return;
  Skill* s = SkillsGetSkillByIdAndOwner(unit, h.skill, h.owner);
  if (!s || s == CurrentHandSkill(unit, left) || !Usable(unit, s)) return;
  SkillsSetActiveSkill(unit, left ? 1 : 0, h.skill, static_cast<u32>(h.owner));
}

bool SkillFitsWeapon(Unit* unit, Skill* skill) {
  // A fitting skill names a thrown type as its first item type, has range 2 and can be used now. A
  // skill with no item type does not fit.
  const SkillsRecord* row = SkillsGetSkillsTxt(skill);
  if (!row || row->nItypea1 <= 0) return false;
  return ITEMSTypeIsA(row->nItypea1, kTypeThrown) && row->nRange == 2 && Usable(unit, skill);
}

// One hand of ItemModeCheckHandSkills.
void CheckHand(Unit* unit, Unit* weapon, bool left) {
  // Only a weapon that is thrown and not also swung trades the hand's skill
  // for the throw.
  if (weapon && ITEMSIsA(weapon, kTypeThrown) && !ITEMSIsA(weapon, kTypeMelee)) {
    Skill* s = CurrentHandSkill(unit, left);
    if (s && !SkillFitsWeapon(unit, s)) {
      // The replaced skill is remembered before the default takes its place, so that a later check
      // can bring it back.
      if (left) PlayerRememberLeftSkill(unit);
      else PlayerRememberRightSkill(unit);
      SkillsSetActiveSkill(unit, left ? 1 : 0, left ? kSkillLeftDefault : kSkillRightDefault, 0xFFFFFFFFu);
    }
  }
  Skill* now = CurrentHandSkill(unit, left);
  // A usable skill ends the check here; the remembered one returns only when the hand is empty or
  // its skill cannot be used.
  if (now && Usable(unit, now)) return;
  Hand remembered;
  u32 owner = 0;
  if (left) PlayerGetRememberedLeftSkill(unit, &remembered.skill, &owner);
  else PlayerGetRememberedRightSkill(unit, &remembered.skill, &owner);
  remembered.owner = static_cast<i32>(owner);
  RestoreHandSkill(unit, left, remembered);
}

bool WorksFromGrid(Unit* unit, Unit* item) {
  return INVENTORYGetItemNodePage(item) == 1 && ITEMSCheckType13Use(item, unit);
}

}  // namespace

// The holder may be a unit wearing the item or, for a socket filler, the host item. The link is
// made last, after the item's own modifiers are settled.
void ItemModeApplyItem(Unit* holder, Unit* item, BOOL force) {
  if (!holder || !IsItem(item) || EffectsFrozen(holder)) return;
  // A filler in a host gets its gems row's modifiers for the host's kind;
  // a row naming no gems row adds nothing (the table is data).
  const bool gem = ITEMSIsA(item, kTypeSocketFiller) != 0, rune = !gem && ITEMSIsA(item, kTypeSocketFillerAlt) != 0;
  if (gem || rune) {
    const ItemsRecord* row = holder->eType == UNIT_ITEM ? ITEMSGetItemsRecord(item) : nullptr;
    if (const GemsRecord* g = row ? DataTablesGetGemsRecord(row->nGemoffset) : nullptr)
      ITEMMODSApplyQualityMods(gem ? 2 : 5, gem ? nullptr : holder, item, g, ITEMSGemApplyType(holder), 0);
  } else if (ITEMSGetQuality(item) == kQualitySet) {
    // A set item switches its partner mods and the set's bonus list on the
    // holder by the other pieces worn.
    ITEMMODSUpdateSetItem(holder, item, 0, 0);
  }
  if (holder->eType == UNIT_PLAYER) ItemModeGainBookCharges(holder, item);
  i32 applied = 1;
  // A dual wielder's weapon that is not the wielded one is linked with applied 0: its list hangs
  // under the holder but does not count until the weapon becomes the wielded one.
  if (UnitCanDualWield(holder) && ITEMSIsA(item, kTypeWeapon) && WieldedItem(holder) != item) applied = 0;
  if (!ITEMSDataTestFlags(item, ITEM_MODE_FLAG_DISABLED) || force) StatsSetItemListActive(holder, item, applied);
  if (holder->hPath) UnitSetAnimData(holder, __FILE__, __LINE__);
}

void ItemModeApplyItemSimple(Unit* holder, Unit* item) { ItemModeApplyItem(holder, item, 0); }

// Callers that take a weapon off update the wielded weapon first, because the dual-wield step
// below reads it to find the weapon that takes over.
void ItemModeWithdrawItem(Unit* holder, Unit* item, BOOL force, BOOL clampVitals) {
  if (!holder || !IsItem(item) || EffectsFrozen(holder)) return;
  // Timed events of this item go even when its list is not linked, so this stands before the link
  // test.
  EventRemoveUnitEventsOfType(holder->pGame, holder, kEventItemTimed, item->dwUnitId);
  if (!LinkedTo(holder, item)) return;
  if (ITEMSGetQuality(item) == kQualitySet) ITEMMODSUpdateSetItem(holder, item, 1, 0);
  const bool enabled = !ITEMSDataTestFlags(item, ITEM_MODE_FLAG_DISABLED) || force;
  if (enabled) StatsRemoveItemStats(holder, item);
  // With one of two weapons leaving, the remaining one may have been linked with applied 0; it is
  // now switched to applied so that its stats count.
  if (UnitCanDualWield(holder) && ITEMSIsA(item, kTypeWeapon) && holder->eType == UNIT_PLAYER) {
    Unit* wielded = WieldedItem(holder);
    if (wielded && wielded != item && LinkedTo(holder, wielded) &&
        (!ITEMSDataTestFlags(wielded, ITEM_MODE_FLAG_DISABLED) || force))
      StatsSetItemListActive(holder, wielded, 1);
  }
  ItemModeLoseBookCharges(holder, item);
  // Runs after the removal, when the maxima no longer include this item.
  if (clampVitals) StatsClampVitals(holder);
}

void ItemModeWieldItem(Unit* holder, Unit* item) {
  if (!holder || !IsItem(item)) return;
  const i32 location = ITEMSDataGetBodyLocation(item);
  if (holder->pInventory && location != 11 && location != 12) INVENTORYUpdateWieldOnEquip(holder->pInventory, item);
  // A stored item is applied only if it passes the use check; other stored items change nothing on
  // the holder.
  if (item->dwMode == ITEM_MODE_BODY || (item->dwMode == ITEM_MODE_STORED && ITEMSCheckType13Use(item, holder)))
    ItemModeApplyItem(holder, item, 0);
}

BOOL ItemModeRequirementsMet(Unit* unit, Unit* item) {
  if (!unit || !IsItem(item)) return 0;
  if (!ITEMSCheckRequirements(item, unit, 1, nullptr, nullptr, nullptr)) return 0;
  const i32 quiver = ITEMSGetQuiver(item);
  if (quiver <= 0) return 1;
  if (!unit->pInventory) return 0;
  // The arms are locations 4 and 5, so an item at 4 looks at 5 and an item anywhere else looks at
  // 4.
  const i32 other = ITEMSDataGetBodyLocation(item) == 4 ? 5 : 4;
  Unit* arm = INVENTORYGetItemFromBodyLoc(unit->pInventory, other);
  return arm && ITEMSIsA(arm, quiver) ? 1 : 0;
}

// Works in passes: grid items are switched on, worn items that fail are switched off, worn items
// that now pass are switched on until nothing changes, and set pieces are applied anew. It relies
// on the withdraw and wield functions for the actual linking.
void ItemModeRefreshItems(KGAMEDATA* game, Unit* unit, BOOL send) {
  if (!unit || !unit->pInventory) return;
  if (unit->eType != UNIT_PLAYER && !(unit->dwFlags & kUnitRefreshesItems)) return;
  Inventory* inv = unit->pInventory;
  // Recorded before any list changes, since withdrawing an item can take a skill it granted off
  // the hand.
  const Hand left = HandOf(unit, true), right = HandOf(unit, false);
  // Read in place at each step, as a lookup would: the passes look at every
  // place several times.
  Unit* const* cells = INVENTORYGetBodyCells(inv);
  // Without body cells each location reads as empty, so the worn passes do nothing while grid
  // items are still handled.
  auto worn = [cells](i32 loc) { return cells ? cells[loc] : nullptr; };

  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it)) {
    if (!WorksFromGrid(unit, it) || LinkedTo(unit, it) || !ItemModeRequirementsMet(unit, it)) continue;
    ITEMSDataSetFlags(it, ITEM_MODE_FLAG_UNMET, 0);
    ItemModeWieldItem(unit, it);
  }
  for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
    Unit* it = worn(loc);
    if (!it) continue;
    const bool linked = LinkedTo(unit, it);
    // An item that is already off and unlinked needs no withdrawal. One that is flagged but still
    // linked goes on, so that its list cannot stay behind.
    if (ITEMSDataTestFlags(it, ITEM_MODE_FLAG_DISABLED) && !linked) continue;
    if (ITEMSDataTestFlags(it, ITEM_MODE_FLAG_UNMET) && !linked) continue;
    if (ItemModeRequirementsMet(unit, it)) continue;
    ITEMSDataSetFlags(it, ITEM_MODE_FLAG_UNMET, 1);
    INVENTORYUpdateWieldOnRemove(inv, it);
    // Forced, because the item may carry the disabled flag while its list is still linked.
    if (it->dwMode == ITEM_MODE_BODY) ItemModeWithdrawItem(unit, it, 1, 1);
  }
  // Repeats because one item can supply what another requires. If the item at location 2 needs
  // strength given by the one at 9, the first round applies 9, the second applies 2 and the third
  // finds nothing to do.
  for (bool changed = true; changed;) {
    changed = false;
    for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
      Unit* it = worn(loc);
      if (!it || ITEMSDataTestFlags(it, ITEM_MODE_FLAG_DISABLED)) continue;
      if (!ITEMSDataTestFlags(it, ITEM_MODE_FLAG_UNMET) && LinkedTo(unit, it)) continue;
      if (!ItemModeRequirementsMet(unit, it)) continue;
      // A pass changed something when a flag cleared or a list got linked;
      // an item that cannot link (state 7) must not loop forever.
      const bool wasUnmet = ITEMSDataTestFlags(it, ITEM_MODE_FLAG_UNMET) != 0;
      ITEMSDataSetFlags(it, ITEM_MODE_FLAG_UNMET, 0);
      ItemModeWieldItem(unit, it);
      if (wasUnmet || LinkedTo(unit, it)) changed = true;
    }
  }
  // Set bonuses depend on which other pieces are worn, and the passes above may have changed that,
  // so each active set piece is withdrawn and applied again against the final state.
  for (i32 loc = kBodyFirst; loc <= kBodyLast; ++loc) {
    Unit* it = worn(loc);
    if (!it || ITEMSGetQuality(it) != kQualitySet ||
        ITEMSDataTestFlags(it, ITEM_MODE_FLAG_DISABLED | ITEM_MODE_FLAG_UNMET))
      continue;
    ItemModeWithdrawItem(unit, it, 1, 1);
    ItemModeApplyItem(unit, it, 0);
  }
  RestoreHandSkill(unit, true, left);
  RestoreHandSkill(unit, false, right);
  UnitSetUpdateFlags(unit, 1);
  if (!send) return;
  // For a unit that is not a player, its owner's client is told, and the message still names the
  // unit itself.
  Unit* to = unit->eType == UNIT_PLAYER ? unit : SUnitGetOwner(game, unit);
  if (to && to->eType == UNIT_PLAYER)
    if (ClientRecord* client = SUnitGetClient(to)) SCmdSendUnitFlag48(client, unit, 0);
}

void ItemModeRefreshUnitItems(KGAMEDATA* game, Unit* unit, i32, BOOL send) { ItemModeRefreshItems(game, unit, send); }

void ItemModeRefreshAndMark(KGAMEDATA* game, Unit* unit, BOOL mark) {
  ItemModeRefreshItems(game, unit, 0);
  // The flag is set even where the refresh returned early, such as for a unit without an
  // inventory.
  if (mark && unit) UnitSetUpdateFlags(unit, 1);
}

void ItemModeReapplyAllItems(KGAMEDATA*, Unit* unit) {
  if (!unit || !unit->pInventory) return;
  const Hand left = HandOf(unit, true), right = HandOf(unit, false);
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
    i32 applied = 0;
    // The applied state is read before the removal because unlinking loses it; a second weapon
    // linked with 0 must come back with 0.
    if (!LinkedTo(unit, it, &applied)) continue;
    StatsRemoveItemStats(unit, it);
    StatsSetItemListActive(unit, it, applied);
  }
  RestoreHandSkill(unit, true, left);
  RestoreHandSkill(unit, false, right);
}

void ItemModeWithdrawWornItems(KGAMEDATA* game, Unit* unit) {
  if (!unit || !unit->pInventory) return;
  Inventory* inv = unit->pInventory;
  for (Unit* it = INVENTORYGetFirstItem(inv); it;) {
    // Taken before the item is removed, as its links to the next item do not outlast the removal.
    Unit* next = INVENTORYGetNextItem(it);
    if (INVENTORYGetItemNodePage(it) == 3 || WorksFromGrid(unit, it)) {
      INVENTORYUpdateWieldOnRemove(inv, it);
      if (INVENTORYRemoveItemSafe(inv, it) != it) ERROR_HALT(__LINE__);
      ItemModeWithdrawItem(unit, it, 0, 1);
      // Each removal can leave the remaining items short of a requirement, so they are checked
      // before the next one is taken.
      ItemModeRefreshItems(game, unit, 0);
    }
    it = next;
  }
  INVENTORYFreeGrids(inv);
}

void ItemModeCheckHandSkills(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER || !unit->pInventory) return;
  Unit* wielded = INVENTORYGetWieldItem(unit->pInventory);
  if (!wielded) return;
  Unit* other = INVENTORYGetNonWieldArmItem(unit->pInventory);
  if (other && !ITEMSIsA(other, kTypeWeapon)) other = nullptr;
  // The left skill is judged by the wielded weapon and the right skill by the weapon in the other
  // arm. With no second weapon the right hand keeps its skill, unless that skill is unusable.
  CheckHand(unit, wielded, true);
  CheckHand(unit, other, false);
}

namespace {

// Life, mana or stamina kept in proportion to a changed maximum.
void KeepInProportion(Unit* unit, i32 stat, i32 oldMax, i32 newMax) {
  const i32 current = StatsGetUnitStat(unit, stat - 1, 0);
  // A current value of zero stays zero, so a dead unit is not raised by a larger maximum.
  if (oldMax <= 0 || current <= 0) return;
  // An old maximum below one whole point counts as one point, which limits how far the ratio can
  // grow.
  const float d = static_cast<float>(oldMax <= 256 ? 256 : oldMax);
  const float f = static_cast<float>(newMax) / d * static_cast<float>(current);
  // A product beyond the int range is not converted: it lies above newMax anyway.
  i32 v = f < 1.0f ? 1 : f >= 2147483648.0f ? newMax : static_cast<i32>(f);
  // Rounding or a current value above the old maximum could exceed the new one.
  if (v > newMax) v = newMax;
  StatsSetUnitStat(unit, stat - 1, v, 0);
  if (stat != STATS_MAXHP || unit->eType != UNIT_MONSTER) return;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
  // The rate follows the maximum in whole points: 25600 is 100 points, and with nDamageRegen 2
  // this gives 200 >> 4 = 12.
  if (row && row->nDamageRegen) StatsSetUnitStat(unit, 74, ((newMax >> 8) * row->nDamageRegen) >> 4, 0);
}

void GrantItemSkill(KGAMEDATA* game, Unit* unit, i32 skillId, i32 value) {
  if (skillId <= 0 || !unit->pSkills || !DataTablesGetSkillsRecord(skillId)) return;
  // Owner -1 asks for the unit's own entry, not one granted by an item's charges. A missing entry
  // is added at level 0, and the bonus then counts on top of it.
  if (!SkillsGetSkillByIdAndOwner(unit, skillId, -1)) {
    SkillsAddSkill(unit, skillId);
    SkillsSetLevel(unit, skillId, 0, 0, 0, 0);
    if (unit->eType == UNIT_PLAYER)
      if (ClientRecord* client = SUnitGetClient(unit)) SCmdSendSkillLevel(client, unit, skillId, 0, 0);
  }
  SkillsRefreshSkill(game, unit, skillId);
  if (value > 0) return;
  const i32 base = SkillsGetOwnBaseLevel(unit, skillId);
  // The bonus is gone, but a skill the unit has learned itself and that still has a level may stay
  // on the hand.
  if (base != 0 && SkillsGetTotalLevel(unit, skillId) != 0) return;
  for (bool left : {true, false}) {
    Skill* s = CurrentHandSkill(unit, left);
    if (s && SkillsGetSkillId(s) == skillId) SkillsSetActiveSkill(unit, left ? 1 : 0, 0, 0xFFFFFFFFu);
  }
  if (base == 0) SkillsSetLevel(unit, skillId, 0, 0, 0, 0);
}

}  // namespace

void ItemModeOnStatChanged(KGAMEDATA* game, Unit* unit, Unit* source, u32 key, i32 oldValue, i32 newValue) {
  if (!game || !unit || !sgptDataTables) return;
  // The key 0x6B0036 splits into stat 107 and parameter 54.
  const i32 stat = static_cast<i32>(key >> 16), param = static_cast<i32>(key & 0xFFFF);
  if (stat >= sgptDataTables->nNumItemStatCost) return;
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
  if (!row) return;
  // Stands before the equality test, so the event is raised for unchanged values too.
  SUnitEventOnItemStat(game, unit, key, newValue);
  if (newValue == oldValue) return;
  switch (stat) {
    case STATS_MAXHP:
    case 9:
    case 11:
      KeepInProportion(unit, stat, oldValue, newValue);
      break;
    case 83:
    case 188: {
      // Stat 83 carries the class as its whole parameter, stat 188 above the low three bits:
      // parameter 10 is class 1.
      const i32 cls = stat == 83 ? param : param >> 3;
      if ((unit->eType == UNIT_PLAYER && static_cast<i32>(unit->dwClassId) == cls) ||
          MonsterGetSpecialClass(unit) != 0)
        SkillsApplyAllPassiveStates(unit);
      break;
    }
    case 126:
    case 127:
      SkillsApplyAllPassiveStates(unit);
      break;
    case 97:
    case 107: {
      if (stat == 107) {
        const SkillsRecord* s = DataTablesGetSkillsRecord(param);
        // Stat 107 works only for a player of the skill's own class, while stat 97 grants its
        // skill to any unit that has a skill list.
        if (unit->eType != UNIT_PLAYER || !s || static_cast<i32>(s->nCharclass) != unit->dwClassId) break;
      }
      GrantItemSkill(game, unit, param, newValue);
      break;
    }
    case 98:
      if (param < 0 || param >= sgptDataTables->nNumStates) break;
      // Acts only when the state switches on or off; a change from 1 to 2 leaves a state that is
      // already set untouched. The hook runs before the state itself changes.
      if (newValue != 0 && !UnitHasState(unit, param)) {
        SkillsStateHook(unit, param, 0);
        UnitSetState(unit, param, 1);
        UnitSetStateUpdateBit(unit, param, 1);
      } else if (newValue == 0 && UnitHasState(unit, param)) {
        SkillsStateHook(unit, param, 1);
        UnitSetState(unit, param, 0);
        UnitSetStateUpdateBit(unit, param, 1);
      }
      break;
    case 151:
      // Auras are started and stopped by the id of the item giving them, so a change with no
      // source item cannot be handled.
      if (!source) break;
      if (newValue != 0) SkillsStartItemAura(game, unit, source->dwUnitId, param, newValue);
      else SkillsStopItemAura(game, unit, source->dwUnitId, param);
      break;
    case 204: {
      if (!source) break;
      const i32 skillId = param >> sgptDataTables->nStatParamLevelBits;
      const i32 level = param & sgptDataTables->nStatParamLevelMask;
      // The charges are read from the item and not from newValue, since what matters is what this
      // one item still holds.
      const i32 charges = StatsGetUnitStat(source, 204, param) & 0xFF;
      if (charges > 0 && LinkedTo(unit, source)) {
        SkillsSetChargedSkill(unit, static_cast<i32>(source->dwUnitId), skillId, level, charges, 0);
      } else {
        Skill* granted = SkillsGetSkillByIdAndOwner(unit, skillId, static_cast<i32>(source->dwUnitId));
        // Hands holding this item's skill are emptied before the charged skill is switched off
        // below. The lookup includes the item's id, so the same skill from another source stays on
        // the hand.
        for (bool left : {true, false})
          if (granted && CurrentHandSkill(unit, left) == granted)
            SkillsSetActiveSkill(unit, left ? 1 : 0, 0, 0xFFFFFFFFu);
        SkillsSetChargedSkill(unit, static_cast<i32>(source->dwUnitId), skillId, level, 0, 1);
        SkillsRefreshSkill(game, unit, skillId);
      }
      break;
    }
    default:
      break;
  }
}

// The context is cast unchecked, so a list using this callback must carry a KGAMEDATA pointer;
// null is ignored by the handler.
void ItemModeStatChangeCallback(void* game, Unit* unit, Unit* source, u32 key, i32 oldValue, i32 newValue) {
  ItemModeOnStatChanged(static_cast<KGAMEDATA*>(game), unit, source, key, oldValue, newValue);
}
