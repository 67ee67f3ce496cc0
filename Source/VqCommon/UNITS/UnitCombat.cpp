/*
 * Works out a unit's combat figures, such as defense, block chance and reach, and picks the weapon
 * a skill swings. UnitGetWeaponForSkill is the shared core: hit class and weapon class are read
 * from its choice, and UnitActivateWeaponStats uses it to decide which arm's item counts.
 * UnitGetMeleeRange likewise feeds the attack range test. Hit points and mana are 8.8 values here,
 * so they are shifted down by 8 before they become percentages or costs.
 */
#include "VqCommon/UNITS/UnitCombat.h"

#include <algorithm>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kStateShieldStance = 101;
constexpr i32 kShieldItemType = 2;
constexpr i32 kComponentRightArm = 5;
constexpr i32 kComponentLeftArm = 6;
constexpr i32 kComponentShield = 7;
constexpr i32 kMaxBlock = 75;
constexpr u32 kSkillFlagRightWeaponFirst = 0x2000;
constexpr u16 kAttackLineMask = 0x804;

// Stat sums and products wrap as 32-bit words: stats may hold any value.
i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 Mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }

// Used where a result is computed in 64 bits and must be held at the 32-bit limits instead of
// wrapping.
i32 Clamp32(i64 v) {
  return static_cast<i32>(
      std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

i32 Stat(Unit* unit, i32 stat) { return StatsGetUnitStat(unit, stat, 0); }

bool IsWeapon(Unit* item) { return item && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE); }

Unit* PrimaryWeapon(Unit* unit) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = nullptr;
  // The item counts only when the inventory reports success.
  return INVENTORYGetPrimaryWeapon(unit->pInventory, &item, nullptr, nullptr) ? item : nullptr;
}

// An active arm item of the shield arm type (51), which the inventory finds.
bool HasShieldArmItem(Unit* unit) {
  return unit->pInventory && INVENTORYGetSecondaryArmItem(unit->pInventory, nullptr);
}

// Applies or holds back an item's damage stats under the unit wearing it;
// an item whose list hangs under no unit is left alone.
void SetItemApplied(Unit* item, i32 apply) {
  // Callers may pass an arm slot's item without checking that there is one.
  if (!item) return;
  if (Unit* owner = StatsGetUnitParentListOwner(item, nullptr)) StatsSetItemListActive(owner, item, apply);
}

// Weapon choice for a weapsel of 3: the first frame swings the right arm,
// later frames alternate (server units by odd frames, others after frame 5).
Unit* Alternate(Unit* unit, Unit* right, Unit* left, i32 alternate) {
  const i32 f = unit->nSeqFrame >> 8;
  if (f == 0) return right;
  // With alternate at 0, every frame after the first takes the left arm.
  if (alternate == 0) return left;
  // Frame 3 gives a server unit the left arm and others the right; frame 6 gives the reverse.
  const bool test = (unit->dwFlagsEx & UNIT_FLAGEX_SERVER_UNIT) ? (f & 1) != 0 : f > 5;
  return test ? left : right;
}

}  // namespace

// Adds a quarter of dexterity to the armor class, raises that by the summed percentages, then adds
// the share of the result.
i32 UnitCalcDefense(Unit* unit) {
  i32 base = Add(Stat(unit, STATS_ARMORCLASS), Stat(unit, STATS_DEXTERITY) / 4);
  i32 percent = Add(StatsGetUnitStatFast(unit, STATS_ARMOR_PERCENT_B, 0),
                    StatsGetUnitStatFast(unit, STATS_ARMOR_PERCENT, 0));
  if (unit && UnitHasState(unit, kStateShieldStance)) {
    if (StatList* list = StatsGetListWithState(unit, kStateShieldStance)) {
      // Skill and level come from the stat list that carries the state, so the bonus follows the
      // level stored there. It counts only while a shield arm item is found.
      const i32 skill = StatsListGetBaseStatEx(list, STATS_PASSIVE_SKILL, 0);
      const i32 level = StatsListGetBaseStatEx(list, STATS_PASSIVE_LEVEL, 0);
      const SkillsRecord* row = skill > 0 && level > 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
      if (row && HasShieldArmItem(unit)) percent = Add(percent, SkillsEvalCalc(unit, row->nCalc1, skill, level));
    }
  }
  // A positive percentage raises a negative defense toward zero by what it
  // would add to the positive one.
  const i32 product = Mul(percent, base);
  // At 50 percent, 200 becomes 300, while -200 gives a product of -10000, divided by -100 to 100,
  // and becomes -100.
  base = Add(base, base > 0 ? product / 100 : product / -100);
  // Taken from the defense already raised by the percentage, so the two compound.
  if (const i32 share = Stat(unit, STATS_ARMOR_SHARE)) base = Add(base, MathMulDiv(base, share, 100));
  return base;
}

// Only the upper end is limited, to 75; dexterity below 15 can make a player's chance negative.
// useDexterity has no effect on monsters.
i32 UnitGetBlockChance(Unit* unit, i32 useDexterity) {
  if (!unit) return 0;
  i64 v = 0;
  if (unit->eType == UNIT_PLAYER) {
    if (!HasShieldArmItem(unit)) return 0;
    const CharStatsRecord* row = DataTablesGetCharStatsRecord(unit->dwClassId);
    v = static_cast<i64>(Stat(unit, STATS_TOBLOCK)) + (row ? row->nBlockFactor : 0);
    if (useDexterity) {
      // A level of 0 counts as 1.
      const i64 level = std::max(Stat(unit, STATS_LEVEL), 1);
      // A block of 50 with dexterity 75 at level 30 gives 60 * 50 / 60 = 50; dexterity 95 at level
      // 20 gives 80 * 50 / 40 = 100, cut to 75.
      v = (static_cast<i64>(Stat(unit, STATS_DEXTERITY)) - 15) * v / (2 * level);
    }
  } else if (unit->eType == UNIT_MONSTER) {
    if (DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_NOSHLDBLOCK) || MonsterHasShield(unit))
      v = Stat(unit, STATS_TOBLOCK);
  }
  return Clamp32(std::min<i64>(v, kMaxBlock));
}

i32 MonsterHasShield(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  // These classes are settled before any component is looked at, so 359 answers 0 whatever it
  // carries.
  switch (unit->dwClassId) {
    case 243:
    case 310:
    case 333: return 1;
    case 359: return 0;
    default: break;
  }
  const MonsterData* data = static_cast<const MonsterData*>(unit->uTypeData);
  if (!data) return 0;
  const u32 token = DataTablesGetMonsterComponentCode(unit, kComponentShield, data->anComponents[kComponentShield]);
  // The torch is carried in the shield's place but blocks nothing.
  static constexpr u32 kExcluded[] = {ExcelMakeCode('t', 'c', 'h', ' ')};
  if (token == 0 || std::find(std::begin(kExcluded), std::end(kExcluded), token) != std::end(kExcluded)) return 0;
  const ItemsRecord* row = DataTablesGetItemsRecordFromCode(token, nullptr);
  // A code with no items row counts as no shield.
  return row && row->nType == kShieldItemType ? 1 : 0;
}

Unit* MonsterGetPrimaryWeapon(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return nullptr;
  return PrimaryWeapon(unit);
}

i32 UnitGetMeleeRange(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  if (unit->eType == UNIT_PLAYER) {
    Unit* weapon = PrimaryWeapon(unit);
    return weapon ? ITEMSGetRangeAdder(weapon) : 0;
  }
  if (unit->eType != UNIT_MONSTER) return 0;
  const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
  if (!row) return 0;
  // 255 in the row means the range is taken from the weapon class instead, where only number 6
  // adds any.
  if (row->nMeleeRng != 255) return row->nMeleeRng;
  i32 number = 0;
  COMPOSITGetWeaponClass(unit, unit->pInventory, &number, -1, 0);
  return number == 6 ? 2 : 0;
}

// Every distance is measured edge to edge. A range of 2 with no extra reaches distance 3.
i32 UnitIsInAttackRange(Unit* attacker, Unit* target, i32 extra) {
  if (!attacker || !target) return 0;
  if (target->eType == UNIT_MONSTER) {
    const i32 family = MonsterGetBaseId(target);
    // These two base ids are hit from further off, without extra or a line test: a range of 2
    // reaches distance 9. Beyond that the ordinary test still applies.
    if ((family == 258 || family == 261) &&
        UnitGetEdgeDistance(attacker, target) < Add(UnitGetMeleeRange(attacker), 8))
      return 1;
  }
  const i32 reach = Add(Add(UnitGetMeleeRange(attacker), extra), 1);
  const i32 d = UnitGetEdgeDistance(attacker, target);
  // Touching or overlapping units hit without a line test.
  if (d <= 0) return 1;
  if (d > reach) return 0;
  // A nonzero line test means the way is blocked.
  return UnitsTestLine(attacker, target, kAttackLineMask) ? 0 : 1;
}

i32 UnitIsAdjacentToObject(Unit* unit, Unit* object) {
  if (!unit || !object || object->eType != UNIT_OBJECT) return 0;
  if (UnitGetEdgeDistance(unit, object) == 0) return 1;
  const i32 sx = UnitGetSizeX(object), sy = UnitGetSizeY(object);
  // The low corner of the object's box, from its middle.
  const i32 cx = UnitGetX(object) - sx / 2, cy = UnitGetY(object) - sy / 2;
  const i32 ux = UnitGetX(unit), uy = UnitGetY(unit);
  // An object without a size accepts the 3 by 3 square around its position.
  if (sx < 1 || sy < 1) return cx - 1 <= ux && ux <= cx + 1 && cy - 1 <= uy && uy <= cy + 1;
  if (ux < cx - 2 || ux > cx + sx + 2 || uy < cy - 2 || uy > cy + sy + 2) return 0;
  // Units wider than 2 may stand anywhere in the outer ring, its corners included; smaller ones
  // must pass the tests below. For a 4 by 4 object at (10, 10) the corner is (8, 8), so a small
  // unit at (7, 6) is adjacent and one at (6, 6) is not.
  if (UnitGetSizeX(unit) > 2) return 1;
  if (cy - 1 <= uy && uy <= cy + sy + 1) return 1;
  // The outer rows count only beside the object's own columns.
  return cx - 1 <= ux && ux <= cx + sx + 1;
}

i32 UnitCanDualWield(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) return unit->dwClassId == 4 || unit->dwClassId == 6;
  if (unit->eType == UNIT_MONSTER)
    return (unit->dwClassId == 417 || unit->dwClassId == 418) && unit->dwClassId < sgtDataTables.nNumMonStats;
  return 0;
}

// Units that cannot dual wield, or have no used skill with a row, get the primary weapon. For the
// others nWeapsel picks an arm.
Unit* UnitGetWeaponForSkill(Unit* unit, i32 alternate) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* primary = PrimaryWeapon(unit);
  if (!UnitCanDualWield(unit)) return primary;
  Skill* skill = UnitGetUsedSkill(unit);
  const SkillsRecord* row = skill ? SkillsGetSkillsTxt(skill) : nullptr;
  if (!row) return primary;
  Inventory* inventory = unit->pInventory;
  Unit* right = INVENTORYFindBodyItemByComponent(inventory, kComponentRightArm);
  Unit* left = INVENTORYFindBodyItemByComponent(inventory, kComponentLeftArm);
  Unit* chosen = nullptr;
  switch (row->nWeapsel) {
    case 1: chosen = left; break;
    case 2: {
      const bool both = IsWeapon(right) && IsWeapon(left);
      // Left when the right arm holds no weapon, or when both do and the skill has flag 0x2000;
      // otherwise right.
      chosen = !IsWeapon(right) || (both && (SkillsGetFlags(skill) & kSkillFlagRightWeaponFirst)) ? left : right;
      break;
    }
    case 3: chosen = Alternate(unit, right, left, alternate); break;
    // The one choice that does not fall back to the primary weapon; a player's hit class is then
    // 1.
    case 4: return nullptr;
    default: chosen = IsWeapon(right) ? right : left; break;
  }
  // An empty arm, an item that is no weapon or an inactive one falls back to the primary weapon.
  return IsWeapon(chosen) && ITEMSIsActive(chosen) ? chosen : primary;
}

// Switches the swinging weapon's stats on and the other arm's off, so that both do not count in
// one swing.
void UnitActivateWeaponStats(Unit* unit, i32 alternate) {
  if (!UnitCanDualWield(unit) || !unit->pInventory) return;
  Unit* weapon = UnitGetWeaponForSkill(unit, alternate);
  Unit* wield = INVENTORYGetWieldItem(unit->pInventory);
  if (!weapon) {
    // With no weapon to swing, the wielded item gets its stats back, in case an earlier swing held
    // them off.
    SetItemApplied(wield, 1);
  } else if (weapon == wield) {
    SetItemApplied(wield, 1);
    SetItemApplied(INVENTORYGetNonWieldArmItem(unit->pInventory), 0);
  } else {
    SetItemApplied(weapon, 1);
    SetItemApplied(wield, 0);
  }
}

i32 UnitGetHitClass(Unit* unit) {
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) {
    Unit* weapon = UnitGetWeaponForSkill(unit, 0);
    // Asks with alternate 0, so a weapsel of 3 gives the left arm after the first frame, where
    // UnitGetWeaponClass follows the alternation. A player without a weapon has class 1.
    return weapon ? ITEMSGetHitClass(weapon) : 1;
  }
  if (unit->eType == UNIT_MONSTER) {
    const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
    return row ? row->nHitClass : 0;
  }
  return 0;
}

i32 UnitGetWeaponClass(Unit* unit) {
  Unit* weapon = UnitGetWeaponForSkill(unit, 1);
  return weapon ? ITEMSGetWeaponClassNumber(weapon) : 0;
}

i32 UnitGetItemBeltType(Unit* item) {
  if (!item || item->eType != UNIT_ITEM) ERROR_HALT(__LINE__);
  const ItemsRecord* row = DataTablesGetItemsRecord(item->dwClassId);
  if (!row) ERROR_HALT(__LINE__);
  return row->nBelt;
}

i32 UnitsAreSameAlignment(Unit* u1, Unit* u2) {
  if (!u1 || !u2) return 0;
  // Comes before the alignments, so a neutral unit still matches when passed as both arguments.
  if (u1 == u2) return 1;
  const i32 a1 = UnitGetAlignment(u1), a2 = UnitGetAlignment(u2);
  // Alignment 1 (neutral) never matches, not even itself.
  return (a1 == 0 && a2 == 0) || (a1 == 2 && a2 == 2) ? 1 : 0;
}

i32 UnitGetHitPointPercent(Unit* unit) {
  const i32 max = StatsGetUnitMaxHitPoints(unit);
  // A maximum under one whole point would shift down to 0 and divide by zero.
  if (max < 256) return 0;
  // 0x3200 of 0x6400 is 50 of 100 points, so 50; hit points above the maximum give more than 100.
  return Clamp32((static_cast<i64>(Stat(unit, STATS_HITPOINTS)) >> 8) * 100 / (max >> 8));
}

i32 UnitGetGoldLimit(Unit* unit) { return Mul(Stat(unit, STATS_LEVEL), 10000); }

// The same for every unit and level.
i32 UnitGetStashGoldLimit(Unit*) { return 2500000; }

u32 UnitGetHealCost(Unit* unit) {
  // The comparison keeps a current value above the maximum from wrapping into a huge unsigned
  // amount.
  auto missing = [](u32 max, u32 now) { return max > now ? (max - now) >> 8 : 0u; };
  const u32 life =
      missing(static_cast<u32>(StatsGetUnitMaxHitPoints(unit)), static_cast<u32>(Stat(unit, STATS_HITPOINTS)));
  const u32 mana = missing(static_cast<u32>(StatsGetUnitMaxMana(unit)), static_cast<u32>(Stat(unit, STATS_MANA)));
  if (life == 0 && mana == 0) return 0;
  // 100 life and 20 mana missing at level 8 cost 120 * 8 / 4 = 240. The division rounds down, so
  // one point at level 3 costs nothing.
  return ((life + mana) * static_cast<u32>(Stat(unit, STATS_LEVEL))) >> 2;
}
