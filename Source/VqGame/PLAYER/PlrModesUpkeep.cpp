/*
 * Moves a unit's life, stamina and mana one step per event, ages its timed stats and overhead
 * message, and replaces or breaks weapons after an attack. Regeneration, the periodic update and
 * an unexpired message each queue their own next event, so a chain that is not queued again stops.
 * The sums are done in 64 bits and held to the unit's maximum before they return to 32-bit stats.
 * The item functions work on the live inventory, which removing, equipping and breaking can
 * change, so they look slots up again after such calls. Hand skills are saved before that work and
 * reselected after it.
 */
#include "VqGame/PLAYER/PlrModesUpkeep.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStateHealing = 100;
constexpr i32 kStateManaHealing = 106;
constexpr i32 kStateNoManaRegen = 85;
// One whole point: life is stored in 256ths, which is why it is shifted by 8 before it is shown as
// a percentage.
constexpr i32 kLifeFloor = 256;
constexpr i32 kPercentStep = 4;
constexpr i32 kRunRecoveryThreshold = 1000;
// Maximum mana is divided by this, or by the class row's value times 25; the default equals a row
// value of 300.
constexpr i32 kManaRegenDefault = 7500;
constexpr i32 kManaRegenFactor = 25;
constexpr u32 kFlagOverheadChanged = 0x100;
constexpr i32 kItemTypeBreakable = 45;
constexpr i32 kBodyLocRightArm = 4;
constexpr i32 kBodyLocLeftArm = 5;

i64 Stat(Unit* unit, i32 stat) { return StatsGetUnitStat(unit, stat, 0); }

// Unlinks the list before freeing it, so the unit never points at freed memory. A state without a
// list is left alone.
void DropStateList(Unit* unit, i32 state) {
  if (StatList* list = StatsGetListWithState(unit, state)) {
    StatsRemoveListFromUnit(unit, list);
    StatsFreeNonUnitList(list);
  }
}

bool IsBroken(Unit* item) { return ITEMSDataTestFlags(item, ITEMFLAG_BROKEN) != 0; }

Unit* InventoryItemById(Unit* player, u32 id) {
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it))
    if (it->dwUnitId == id) return it;
  return nullptr;
}

// The skills of both hands before an attack's weapons changed.
struct ActiveSkills {
  // An empty hand keeps id 0 and the no-owner id.
  i32 right = 0, left = 0;
  u32 rightOwner = SUNIT_NO_ID, leftOwner = SUNIT_NO_ID;
};

// Keeps ids rather than Skill pointers, because the skills are looked up again after the weapons
// have changed.
ActiveSkills SaveActiveSkills(Unit* player) {
  ActiveSkills s;
  if (!player->pSkills) return s;
  if (Skill* r = UnitGetRightSkill(player)) {
    s.right = SkillsGetSkillId(r, __FILE__, __LINE__);
    s.rightOwner = static_cast<u32>(SkillsGetOwnerId(r));
  }
  if (Skill* l = UnitGetLeftSkill(player)) {
    s.left = SkillsGetSkillId(l, __FILE__, __LINE__);
    s.leftOwner = static_cast<u32>(SkillsGetOwnerId(l));
  }
  return s;
}

// Leaves the hand as it is when the skill can no longer be found, is still selected, or its
// refresh answers 2 or 7.
void Reselect(Unit* player, BOOL left, i32 id, u32 owner) {
  Skill* skill = SkillsGetSkillByIdAndOwner(player, id, static_cast<i32>(owner));
  if (!skill) return;
  Skill* current = left ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
  if (skill == current) return;
  const i32 refresh = SkillsRefreshInGameSkill(player, skill);
  if (refresh == 2 || refresh == 7) return;
  SkillsSetActiveSkill(player, left, id, owner);
}

void RestoreActiveSkills(Unit* player, const ActiveSkills& s) {
  if (!player->pSkills) return;
  Reselect(player, 1, s.left, s.leftOwner);
  Reselect(player, 0, s.right, s.rightOwner);
}

void ReequipFromInventory(KGAMEDATA* game, Unit* player) {
  const u32 id = PlayerGetItemReference(player);
  // Cleared before any test, so the reference is tried once even when the item turns out to be
  // gone or unfit.
  PlayerSetItemReference(player, nullptr);
  Unit* item = id ? InventoryItemById(player, id) : nullptr;
  i32 location = -1;
  if (!item || INVENTORYGetItemPlacement(item) != INV_PLACE_PAGE || ITEMSDataGetPage(item) != 0 ||
      !ItemModeFindEquipLocation(player, item, &location, 0))
    return;
  // The location just found must be empty; an occupied one halts instead of being overwritten.
  if (INVENTORYGetItemFromBodyLoc(player->pInventory, location)) ERROR_HALT(__LINE__);
  ItemModeEquipStoredItem(game, player, item->dwUnitId, location);
}

// A used-up throwing weapon goes; one of its kind from the inventory takes
// its place when its type reloads.
void UseUpWeapon(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!item) return;
  const bool replenishes = Stat(item, STATS_REPLENISHES) != 0;
  // Other items have no quantity to run out of, so a zero there means nothing.
  if (!ITEMSIsStackable(item) && !ITEMSIsThrowable(item) && !replenishes) return;
  if (Stat(item, STATS_QUANTITY) > 0) return;
  // A replenishing item stays in its slot; a count below zero is brought back to 0.
  if (replenishes) {
    StatsSetUnitStat(item, STATS_QUANTITY, 0, 0);
    return;
  }
  if (ITEMSIsA(item, kItemTypeBreakable) && ITEMSIsMagicOrBetter(item)) {
    if (!IsBroken(item)) ItemModeBreakItem(game, player, item);
    return;
  }
  UnitSetMode(player, PLRMODE_NEUTRAL);
  // Location, type and class are read now because the item must not be relied on after its
  // removal.
  const i32 location = ITEMSDataGetBodyLocation(item);
  const i32 type = ITEMSGetType(item);
  const i32 cls = item->dwClassId;
  // Its removal is announced with the player's update, which frees it.
  ItemModeRemoveAnyItem(game, player, item);
  if (INVENTORYGetItemFromBodyLoc(player->pInventory, location)) return;
  const ItemTypesRecord* row = DataTablesGetItemTypeStatsByIndex(type);
  if (row && row->nReload) {
    // Candidates share the type, but must also be of the same class, unbroken and not already
    // worn. A failed equip moves on to the next candidate; the loop ends once the slot is filled.
    for (Unit* other = INVENTORYFindItemOfType(player->pInventory, type, nullptr);
         other && !INVENTORYGetItemFromBodyLoc(player->pInventory, location);
         other = INVENTORYFindItemOfType(player->pInventory, type, other)) {
      if (other->dwClassId != cls || IsBroken(other) || INVENTORYGetItemPlacement(other) == INV_PLACE_BODY) continue;
      if (ItemModeEquipStoredItem(game, player, other->dwUnitId, location)) return;
    }
  }
  // Reached when the type does not reload or no spare could be equipped.
  if (row && row->nReEquip) ReequipFromInventory(game, player);
}

}  // namespace

// Works in whole points: 75 of 100 gives 75 * 128 / 100 = 96, and less than one point gives 0.
i32 PlrModesGetLifePercent(Unit* unit) {
  if (!unit) return 128;
  const i64 max = StatsGetUnitMaxHitPoints(unit) >> 8;
  const i64 life = Stat(unit, STATS_HITPOINTS);
  // Compared in 256ths, so only truly full life reads 128; 99.5 of 100 points gives 126.
  if (max <= 0 || life >= static_cast<i64>(StatsGetUnitMaxHitPoints(unit))) return 128;
  return static_cast<i32>(std::clamp<i64>((life >> 8) * 128 / max, 0, 128));
}

void PlrModesRegenLife(Unit* unit) {
  // The rate may be negative: life 300 with a rate of -100 comes to 200, which the floor below
  // raises to 256.
  const i64 change = Stat(unit, STATS_HEAL_RATE);
  if (change == 0) return;
  // A maximum below one point (items and curses can take it there) is the
  // most life there is.
  const i64 max = std::max<i64>(StatsGetUnitMaxHitPoints(unit), 0);
  i64 life = Stat(unit, STATS_HITPOINTS) + change;
  // Healing ends only when a step overshoots; landing exactly on the maximum keeps the list for
  // another step.
  if (life > max) {
    life = max;
    DropStateList(unit, kStateHealing);
  }
  // Poison and burning never take the last point.
  life = std::max<i64>(life, std::min<i64>(kLifeFloor, max));
  StatsSetUnitStat(unit, STATS_HITPOINTS, static_cast<i32>(std::min<i64>(life, INT32_MAX)), 0);
  const i32 percent = PlrModesGetLifePercent(unit);
  // Measured against the last value sent, so slow changes add up: from 128, 124 stays quiet and
  // 123 is sent.
  if (std::abs(percent - Stat(unit, STATS_LIFE_PERCENT_SENT)) > kPercentStep) {
    SUnitMsgQueueUpdate(unit, static_cast<u8>(unit->eType), unit->dwUnitId, static_cast<u8>(percent));
    StatsSetUnitStat(unit, STATS_LIFE_PERCENT_SENT, percent, 0);
  }
}

void PlrModesRegenStamina(Unit* unit) {
  const i64 recovery = Stat(unit, STATS_STAMINA_RECOVERY);
  const i64 stamina = Stat(unit, STATS_STAMINA), max = StatsGetUnitMaxStamina(unit);
  // Stays -1 when the mode allows no recovery in this step.
  i32 shift = -1;
  switch (unit->dwMode) {
    case PLRMODE_NEUTRAL:
    case PLRMODE_TOWNNEUTRAL:
      shift = 8;
      break;
    case PLRMODE_TOWNWALK:
      shift = 9;
      break;
    case PLRMODE_WALK:
      // A walker with less than one whole point of stamina regains nothing.
      if (stamina >= 256) shift = 9;
      break;
    default:
      // Modes not listed above recover only with a recovery stat of 1000 or more.
      if (recovery >= kRunRecoveryThreshold) shift = 8;
      break;
  }
  // Stamina already above the maximum is left there, not cut.
  if (shift < 0 || stamina >= max || max <= 0) return;
  // With a maximum of 25600, standing gives 100 a step and walking 50; a recovery of 50 turns the
  // 100 into 150.
  i64 regen = max >> shift;
  if (recovery != 0) regen += regen * recovery / 100;
  StatsSetUnitStat(unit, STATS_STAMINA, static_cast<i32>(std::min(stamina + regen, max)), 0);
}

void PlrModesRegenMana(Unit* unit) {
  const i64 mana = Stat(unit, STATS_MANA), max = StatsGetUnitMaxMana(unit);
  i64 amount = 0;
  // The state stops only natural regeneration; the mana rate added below still applies.
  if (!UnitHasState(unit, kStateNoManaRegen)) {
    const CharStatsRecord* row = DataTablesGetCharStatsRecord(unit->dwClassId);
    const i64 divisor = row && row->nManaRegen ? static_cast<i64>(row->nManaRegen) * kManaRegenFactor : kManaRegenDefault;
    // At least 1, so a small maximum does not round regeneration down to nothing.
    i64 base = std::max<i64>(max / divisor, 1);
    amount = base * (100 + Stat(unit, STATS_MANA_BONUS)) / 100;
  }
  amount += Stat(unit, STATS_MANA_RATE);
  if (mana >= max && amount > 0) DropStateList(unit, kStateManaHealing);
  // The result stays between 0 and the maximum: mana 990 of 1000 with 30 to add gains 10. Mana
  // above the maximum is cut even when the amount is positive, 1200 of 1000 losing 200. The inner
  // max keeps the upper bound from falling under the lower one, which std::clamp requires.
  amount = std::clamp(amount, -mana, std::max<i64>(max - mana, -mana));
  if (amount != 0) StatsSetUnitStat(unit, STATS_MANA, static_cast<i32>(mana + amount), 0);
}

void PlrModesRegenerate(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) {
  if (!game || !unit) return;
  // Queued before the death test, so the chain outlives a death and recovery resumes once the unit
  // lives again.
  EventAddToUnit(game, unit, PLRMODES_EVENT_REGENERATE, game->nFrame + 1, arg1, arg2);
  // Without this, a nonzero heal rate would lift a dead unit's life to the floor of one point.
  if (SUnitIsDead(unit)) return;
  PlrModesRegenLife(unit);
  PlrModesRegenStamina(unit);
  PlrModesRegenMana(unit);
}

void PlrModesExpireTimedStats(KGAMEDATA* game, Unit* unit) {
  if (game && unit) StatsUpdateTimedLists(unit, game->nFrame);
}

void PlrModesExpireOverheadMessage(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || !unit->pOverheadMsg) return;
  const u32 end = ChatGetEndFrame(unit->pOverheadMsg);
  // The message may end later than this event, so the event waits for the end frame: at frame 480
  // with an end of 500 it is queued for 500.
  if (static_cast<i64>(end) > game->nFrame) {
    EventAddToUnit(game, unit, PLRMODES_EVENT_OVERHEAD, static_cast<i32>(end), 0, 0);
    return;
  }
  ChatFreeMessage(unit->pMemPool, unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
  UnitMarkChanged(unit);
  unit->dwFlags |= kFlagOverheadChanged;
}

void PlrModesPeriodicUpdate(KGAMEDATA* game, Unit* player) {
  if (!game || !player) return;
  PartyUpdateMembers(game, player);
  PlayerPetsSendPartyUpdates(game, player);
  EventAddToUnit(game, player, PLRMODES_EVENT_PERIODIC, game->nFrame + PLRMODES_PERIODIC_FRAMES, 0, 0);
}

void PlrModesAfterAttackItems(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->pInventory) return;
  const ActiveSkills skills = SaveActiveSkills(player);
  // Each slot is read when its turn comes, since handling the first hand can move items.
  for (i32 location : {kBodyLocRightArm, kBodyLocLeftArm})
    UseUpWeapon(game, player, INVENTORYGetItemFromBodyLoc(player->pInventory, location));
  RestoreActiveSkills(player, skills);
}

void PlrModesBreakWornOutItems(KGAMEDATA* game, Unit* player) {
  if (!game || !player || !player->pInventory) return;
  // Each item is tried once: an item a break leaves whole is not met again.
  std::vector<Unit*> tried;
  // The player is put into neutral mode once, before the first break.
  bool first = true;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it;) {
    const bool worn = INVENTORYGetItemPlacement(it) == INV_PLACE_BODY && ITEMSIsA(it, kItemTypeBreakable) &&
                      ITEMSHasDurability(it) && Stat(it, STATS_DURABILITY) <= 0 && !IsBroken(it) &&
                      std::find(tried.begin(), tried.end(), it) == tried.end();
    if (!worn) {
      it = INVENTORYGetNextItem(it);
      continue;
    }
    if (first) UnitSetMode(player, PLRMODE_NEUTRAL);
    first = false;
    tried.push_back(it);
    ItemModeBreakItem(game, player, it);
    // Breaking may change the list, so the walk starts over. The tried list, whose pointers are
    // only compared, guarantees that it ends.
    it = INVENTORYGetFirstItem(player->pInventory);
  }
}
