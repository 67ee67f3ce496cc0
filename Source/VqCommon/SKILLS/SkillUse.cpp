// Whether a unit may use or learn a skill, the kick's damage, the ranged
// missile of a unit, and the geometric and corpse tests the skill code shares.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The group values index StatesGetGroup, the state values go to UnitHasState, kDisguiseFunc is
// matched against a row's nSrvdofunc and kCorpseMode against the unit's mode.
constexpr i32 kGroupRestrict = 17;
constexpr i32 kGroupUndead = 33;
constexpr i32 kGroupMeleeOnly = 38;
constexpr i32 kStateNoMinMana = 12;
constexpr i32 kStateLifeForMana = 114;
constexpr i32 kStateDelayed = 121;
constexpr i32 kDisguiseFunc = 116;
constexpr i32 kCorpseMode = 12;

// A group without a bit mask counts as one the unit is not in.
bool InGroup(Unit* unit, i32 group) {
  const u32* bits = StatesGetGroup(group);
  return bits && StatsUnitHasStateInGroup(unit, bits);
}

// A null unit reads as 0, so an empty hand can be asked for a stat without a test first. Only
// layer 0 is read.
i32 Stat(Unit* unit, i32 stat) { return unit ? StatsGetUnitStat(unit, stat, 0) : 0; }

// An own skill is paid for with mana; one granted by an item is paid for with charges.
bool IsOwn(const Skill* skill) { return skill->nOwnerId == -1; }

// A set of a skill row: item types (list ends at the first empty) and
// excluded types.
struct WeaponSet {
  i16 itype[3];
  i16 etype[2];
};

WeaponSet SetA(const SkillsRecord* r) { return {{r->nItypea1, r->nItypea2, r->nItypea3}, {r->nEtypea1, r->nEtypea2}}; }
WeaponSet SetB(const SkillsRecord* r) { return {{r->nItypeb1, r->nItypeb2, r->nItypeb3}, {r->nEtypeb1, r->nEtypeb2}}; }

// Tests the item in one hand against one set, with the other hand's item as partner because
// ammunition lies there. The order matters: excluded types, then listed types, then the item's
// condition, then ammunition.
bool SetAccepts(const SkillsRecord* r, i32 skillId, const WeaponSet& set, Unit* item, Unit* partner) {
  if (!item) {
    // An empty hand fits a set that names nothing. Otherwise it fits only if the row's first a
    // type is 45, 46 or 67, the row has no b type, and the partner is not of type 45. This looks
    // at set a even when set b is being tested.
    if (set.etype[0] < 0 && set.itype[0] < 0) return true;
    const i32 a1 = r->nItypea1;
    return (a1 == 45 || a1 == 46 || a1 == 67) && r->nItypeb1 < 0 && !(partner && ITEMSIsA(partner, 45));
  }
  // Exclusion wins over the listed types, so an item matching both is refused. A negative entry
  // ends the list.
  for (i16 e : set.etype) {
    if (e < 0) break;
    if (ITEMSIsA(item, e)) return false;
  }
  if (set.itype[0] >= 0) {
    bool found = false;
    for (i16 t : set.itype) {
      if (t < 0) break;
      if (ITEMSIsA(item, t)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  // An inactive or broken item serves skill 0 alone, and this return also skips the ammunition
  // test for it.
  if (ITEMSDataTestFlags(item, ITEMFLAG_INACTIVE | ITEMFLAG_BROKEN)) return skillId == 0;
  // Zero or less means the item needs no ammunition; a positive value is the item type the partner
  // must have.
  const i32 shoots = ITEMSGetShoots(item);
  if (shoots <= 0) return true;
  if (SkillsRowHasFlag(r, SKILL_FLAG_NOAMMO)) return true;
  if (skillId == 0 && Stat(item, 157)) return true;
  // The partner must be of the needed type and also have something left: either it does not stack,
  // or its stat 70 is above 0. Skill 0 is let off the count when the partner has stat 157.
  return partner && ITEMSIsA(partner, shoots) &&
         ((skillId == 0 && Stat(partner, 157)) || ITEMSGetMaxStack(partner) == 0 || Stat(partner, 70) > 0);
}

// The item a throw or a dual swing checks: the wielded primary's other hand,
// else the primary itself (flip for the throw of a two-weapon unit).
Unit* CheckedItem(Unit* unit, bool flip) {
  Unit* primary = nullptr;
  i32 location = 0, wield = 0;
  // Null stands for no primary weapon as well as for an empty other hand, so callers need to
  // handle only one failure.
  if (!INVENTORYGetPrimaryWeapon(unit->pInventory, &primary, &location, &wield) || !primary) return nullptr;
  if (flip) return wield ? primary : SkillsGetOtherHandItem(unit, location);
  return wield ? SkillsGetOtherHandItem(unit, location) : primary;
}

// Takes null, so the result of CheckedItem can be passed straight in.
bool Throwable(Unit* item) { return item && (ITEMSIsThrowable(item) || Stat(item, 125) != 0); }

}  // namespace

// Flags are packed eight to a byte, lowest bit first: flag 13 is bit 5 of byte 1. A null row or a
// flag outside 0 to 63 reads as not set, so a failed table lookup can be passed in directly.
i32 SkillsRowHasFlag(const SkillsRecord* row, i32 flag) {
  if (!row || flag < 0 || flag >= 64) return 0;
  return (row->abFlags[flag / 8] >> (flag % 8)) & 1;
}

Unit* SkillsGetOtherHandItem(Unit* unit, i32 location) {
  if (!unit || !unit->pInventory) return nullptr;
  // Location 4 gives 5, and every other location gives 4.
  return INVENTORYGetItemFromBodyLoc(unit->pInventory, location == 4 ? 5 : 4);
}

// ---- use checks ----

i32 SkillsHasWeaponForSkill(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!unit || !r) return 0;
  // A scroll skill is settled by its quantity alone, before the special ids are looked at.
  if (SkillsRowHasFlag(r, SKILL_FLAG_SCROLL)) return unit->pInventory && SkillsGetQuantity(skill) > 0;
  const i32 id = SkillsGetSkillId(skill);
  if (id == 5) {
    if (!UnitCanDualWield(unit) || !unit->pInventory) return 0;
    // The test falls on the hand that the primary does not fill, so the second weapon decides.
    Unit* item = CheckedItem(unit, false);
    return item && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE);
  }
  if (id == 4) return unit->pInventory && Throwable(CheckedItem(unit, false));
  if (id == 2) {
    if (!unit->pInventory) return 0;
    // A two-weapon unit has its hands chosen with flip, the reverse of the choice for id 4. Other
    // units need a primary that is reported as wielded.
    if (UnitCanDualWield(unit)) return Throwable(CheckedItem(unit, true));
    Unit* primary = nullptr;
    i32 location = 0, wield = 0;
    if (!INVENTORYGetPrimaryWeapon(unit->pInventory, &primary, &location, &wield) || !wield) return 0;
    return Throwable(primary);
  }
  return 1;
}

// Tries to fit the two hands to the two sets of the row, in either arrangement.
// SkillsHasWeaponForSkill covers the special ids, and SkillsCanUseSkill needs both to pass.
i32 SkillsCheckWeapons(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r) return 0;
  // A row that opens set a with neither a type nor an exclusion has no weapon rule, so even a unit
  // without an inventory passes.
  if (r->nItypea1 < 0 && r->nEtypea1 < 0) return 1;
  if (!unit || !unit->pInventory) return 0;
  const i32 id = SkillsGetSkillId(skill);
  Unit* i4 = INVENTORYGetItemFromBodyLoc(unit->pInventory, 4);
  Unit* i5 = INVENTORYGetItemFromBodyLoc(unit->pInventory, 5);
  if (id == 4 || id == 5) {
    // For these two skills the wielded item is taken out of the test and its location is judged as
    // an empty hand.
    Unit* wield = INVENTORYGetWieldItem(unit->pInventory);
    if (i4 == wield) i4 = nullptr;
    if (i5 == wield) i5 = nullptr;
  }
  // The pairing is asymmetric: once set a takes the first hand, only set b
  // may take the second.
  if (SetAccepts(r, id, SetA(r), i4, i5)) return SetAccepts(r, id, SetB(r), i5, i4);
  // Reached only when set a refuses location 4. Now location 4 must fit set b and location 5 must
  // fit set a.
  return SetAccepts(r, id, SetB(r), i4, i5) && SetAccepts(r, id, SetA(r), i5, i4);
}

i32 SkillsHasEnoughMana(Unit* unit, Skill* skill) {
  if (!skill) ERROR_HALT(__LINE__);
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !unit) return 0;
  // A granted skill needs a charge left and never looks at mana.
  if (!IsOwn(skill)) return skill->nCharges > 0;
  // The first level costs nMana alone, so nLvlmana is multiplied by the levels above it. The clamp
  // keeps level 0 from lowering the cost.
  i32 level = SkillsGetLevel(unit, skill, 1) - 1;
  if (level < 0) level = 0;
  // The sum is done unsigned so that large values wrap instead of overflowing, and the shift is
  // kept within 0 to 31. With nMana 4, nLvlmana 2, nManashift 8 and level 3, the cost is (2 x 2 +
  // 4) << 8 = 2048.
  const i32 cost = static_cast<i32>(
      static_cast<u32>(static_cast<i32>(static_cast<u32>(level) * static_cast<u32>(r->nLvlmana) +
                                        static_cast<u32>(r->nMana)))
      << (r->nManashift & 31));
  // In this state hit points stand in for mana, and the mana stat is not consulted at all.
  if (UnitHasState(unit, kStateLifeForMana)) return Stat(unit, STATS_HITPOINTS) >= cost;
  // A unit already disguised passes whatever its mana.
  if (r->nSrvdofunc == kDisguiseFunc && UnitIsDisguised(unit)) return 1;
  return Stat(unit, STATS_MANA) >= cost;
}

i32 SkillsCheckRestrict(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !unit) return 0;
  // A restrict value of 0 bars the skill while the unit is in the restricting group. A value of 2
  // allows it only inside that group and with one of the row's states. Other values set no limit.
  if (r->nRestrict == 0) return !InGroup(unit, kGroupRestrict);
  if (r->nRestrict != 2) return 1;
  if (!InGroup(unit, kGroupRestrict)) return 0;
  for (i16 s : {r->nState1, r->nState2, r->nState3}) {
    // The first negative state ends the list, so a row with none listed is refused.
    if (s < 0) break;
    if (UnitHasState(unit, s)) return 1;
  }
  return 0;
}

i32 SkillsCheckMinMana(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !unit) return 0;
  if (unit->eType != UNIT_PLAYER || r->nMinmana <= 0 || UnitHasState(unit, kStateNoMinMana)) return 1;
  // The stat carries eight fraction bits while nMinmana is in whole points: a minimum of 5 is
  // compared as 1280.
  return Stat(unit, STATS_MANA) >= (r->nMinmana << 8);
}

// Looks up the charges on the granting item itself, whereas SkillsHasEnoughMana reads the count
// kept in the skill. Own skills pass, as do those whose granting item is not found in the
// inventory.
i32 SkillsItemHasCharges(Unit* unit, Skill* skill) {
  if (!skill || !unit) return 0;
  if (IsOwn(skill) || !unit->pInventory) return 1;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
    if (static_cast<i32>(it->dwUnitId) != skill->nOwnerId) continue;
    const i32 level = SkillsGetLevel(unit, skill, 0);
    // The stat's layer joins the skill id with the low six bits of the level, so level 70 is
    // looked up as 6. The level must be the one the item's stat was stored under.
    const i32 layer = (SkillsGetSkillId(skill) << ITEM_SKILL_LEVEL_SHIFT) + (level & 63);
    // Only the low byte is the number of charges left; higher bits must not make an empty item
    // look charged.
    return (StatsGetUnitStat(it, 204, layer) & 0xFF) > 0;
  }
  return 1;
}

i32 SkillsCheckDelay(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !unit) return 0;
  // Only a player in the delayed state is held back. Then the row's delay formula is evaluated at
  // the current level, and a result of 0 or less still lets the skill through.
  if (unit->eType != UNIT_PLAYER || !UnitHasState(unit, kStateDelayed)) return 1;
  return SkillsEvalCalc(unit, r->nDelay, SkillsGetSkillId(skill), SkillsGetLevel(unit, skill, 1)) <= 0;
}

// The first failing check decides the code returned, so reordering the checks changes what the
// caller is told. Facts of the row and the level come before the checks on weapon, mana and state.
i32 SkillsCanUseSkill(Unit* unit, Skill* skill) {
  if (!skill) ERROR_HALT(__LINE__);
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !SkillsRowHasFlag(r, SKILL_FLAG_INGAME)) return SKILL_USE_NOT_IN_GAME;
  if (SkillsGetLevel(unit, skill, 1) == 0) return SKILL_USE_NO_LEVEL;
  if (SkillsRowHasFlag(r, SKILL_FLAG_AURA)) return SKILL_USE_AURA;
  if (SkillsRowHasFlag(r, SKILL_FLAG_PASSIVE)) return SKILL_USE_PASSIVE;
  if (!SkillsHasWeaponForSkill(unit, skill) || !SkillsCheckWeapons(unit, skill)) return SKILL_USE_NO_WEAPON;
  if (!SkillsHasEnoughMana(unit, skill)) return SKILL_USE_NO_MANA;
  if (!SkillsCheckRestrict(unit, skill)) return SKILL_USE_RESTRICTED;
  // A missed minimum gives the same code as a missed cost, and an item out of charges below gives
  // the weapon code.
  if (!SkillsCheckMinMana(unit, skill)) return SKILL_USE_NO_MANA;
  if (!SkillsItemHasCharges(unit, skill)) return SKILL_USE_NO_WEAPON;
  if (!SkillsCheckDelay(unit, skill)) return SKILL_USE_DELAY;
  return SKILL_USE_OK;
}

// ---- requirements ----

i32 SkillsGetRequiredLevel(i32 skillId) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  // An unknown skill asks for the highest possible level, so a comparison with a unit's level
  // fails without a separate error case.
  return r ? r->nReqlevel : 0x7FFFFFFF;
}

i32 SkillsGetNextLevelRequirement(Unit* unit, i32 skillId) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  if (!r) return 0x7FFFFFFF;
  // Each point already held raises the requirement by one: with nReqlevel 6 and 3 points the next
  // needs 9. A null unit gets the requirement for the first point.
  return r->nReqlevel + (unit ? SkillsGetOwnBaseLevel(unit, skillId) : 0);
}

i32 SkillsCanLearn(Unit* unit, i32 skillId) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  if (!r || !unit) return 0;
  if (SkillsGetNextLevelRequirement(unit, skillId) > Stat(unit, 12)) return 0;
  for (i16 req : {r->nReqskill1, r->nReqskill2, r->nReqskill3}) {
    // A negative entry is skipped and does not end the list, so a gap cannot hide a later
    // prerequisite.
    if (req < 0) continue;
    const SkillsRecord* need = DataTablesGetSkillsRecord(req);
    // The unit must hold the needed skill with a base level above 0; a record at level 0 is not
    // enough.
    if (!need || !SkillsUnitHasSkillRow(unit, need) || SkillsGetOwnBaseLevel(unit, req) <= 0) return 0;
  }
  return 1;
}

i32 SkillsMeetsStatRequirements(Unit* unit, i32 skillId) {
  const SkillsRecord* r = DataTablesGetSkillsRecord(skillId);
  if (!r || !SkillsRowHasFlag(r, SKILL_FLAG_INGAME)) return 0;
  // Compares the level and the four attributes only; prerequisite skills are left to
  // SkillsCanLearn.
  return SkillsGetNextLevelRequirement(unit, skillId) <= Stat(unit, 12) && r->nReqstr <= Stat(unit, 0) &&
         r->nReqdex <= Stat(unit, 2) && r->nReqint <= Stat(unit, 1) && r->nReqvit <= Stat(unit, 3);
}

i32 SkillsIsEnhanceable(i32 skillId) {
  return SkillsRowHasFlag(DataTablesGetSkillsRecord(skillId), SKILL_FLAG_ENHANCEABLE);
}

i32 SkillsGetRangeType(Unit* unit, Skill* skill) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!unit || !r) return 0;
  // Range 3 means the answer depends on the unit: 2 for a ranged attack, else 1. A player in the
  // melee-only group gets 1 even with a ranged attack.
  if (r->nRange != 3) return r->nRange;
  if (!COMPOSITIsRangedAttack(unit)) return 1;
  if (unit->eType == UNIT_PLAYER && InGroup(unit, kGroupMeleeOnly)) return 1;
  return 2;
}

// ---- kick and ranged missiles ----

void SkillsGetKickDamage(Unit* unit, i32* min, i32* max, i32* percent) {
  // Results are added to what the caller passes in, so the three values must be set beforehand.
  if (!unit || !min || !max || !percent) return;
  const i32 bonus = Stat(unit, 137);
  *min += bonus;
  *max += bonus;
  if (!unit->pInventory) return;
  Inventory* inv = unit->pInventory;
  Unit* wield = INVENTORYGetWieldItem(inv);
  Unit* held = nullptr;
  // The hands' weapons do not count toward a kick.
  auto hold = [unit](Unit* item) {
    // Anything that is not an active weapon is left alone, so a shield's stats still count.
    if (!item || !ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) || !ITEMSIsActive(item)) return false;
    i32 applied = 0;
    if (!StatsGetUnitParentListOwner(item, &applied)) return false;
    StatsSetItemListActive(unit, item, 0);
    return true;
  };
  if (hold(wield)) held = wield;
  // With no wielded item this is 0, and location 4 is the one examined.
  const i32 at = wield ? INVENTORYGetItemBodyLoc(inv, wield) : 0;
  hold(INVENTORYGetItemFromBodyLoc(inv, at == 4 ? 5 : 4));
  Unit* feet = INVENTORYGetItemFromBodyLoc(inv, 9);
  const ItemsRecord* row = feet ? DataTablesGetItemsRecord(feet->dwClassId) : nullptr;
  if (row) {
    const i32 kmin = row->nMindam + Stat(unit, 137);
    i32 kmax = row->nMaxdam + Stat(unit, 137);
    // Keeps the range in order when the row's maximum lies below its minimum.
    if (kmax < kmin) kmax = kmin;
    i32 b = 0;
    // The item's bonus is a percentage of the attribute: strength 150 with a bonus of 120 adds
    // 180.
    if (const i32 s = ITEMSGetStrengthBonus(feet)) b += Stat(unit, 0) * s / 100;
    if (const i32 d = ITEMSGetDexterityBonus(feet)) b += Stat(unit, 2) * d / 100;
    b += Stat(unit, 25);
    // The floor applies before stat 17 is added, so that stat is not limited by it: b of -100
    // becomes -90, and with stat 17 at 20 the percentage changes by -70.
    if (b < -90) b = -90;
    *percent += Stat(unit, 17) + b;
    *min += kmin;
    *max += kmax;
  }
  // The weapon is switched back on only if it was switched off above; one found inactive stays so.
  if (held) StatsSetItemListActive(unit, held, 1);
}

i32 UnitGetRangedMissileType(Unit* unit, i32* value) {
  if (!unit) return 0;
  // Stat 157 wins over stat 158 when both are positive. The value is written only when one of them
  // applies, so the caller must preset it.
  auto byStats = [unit, value](i32 none) {
    if (const i32 s = Stat(unit, 157); s > 0) {
      if (value) *value = s;
      return 27;
    }
    if (const i32 s = Stat(unit, 158); s > 0) {
      if (value) *value = s;
      return 41;
    }
    return none;
  };
  if (unit->eType != UNIT_PLAYER) return byStats(0);
  const i32 weaponClass = UnitGetWeaponClass(unit);
  if (weaponClass == 1) return byStats(0);
  if (weaponClass == 7) return byStats(31);
  // A player with any other weapon class gets -1, even with those stats; 0 is the answer for a
  // fitting class without them.
  return -1;
}

// ---- geometry ----

i32 UnitLineToPointIsClear(i32 x, i32 y, Unit* unit, u16 mask) {
  if (!unit) return 0;
  return CollisionLineIsClear(x, y, UnitGetX(unit), UnitGetY(unit), UnitGetRoom(unit), mask) ? 1 : 0;
}

i32 SkillsIsPointOutsideTown(Unit* unit, i32 x, i32 y) {
  GameRoom* from = unit ? UnitGetRoom(unit) : nullptr;
  // The search starts at the unit's own room. A point in no room found that way gives 0, the same
  // answer as a point in town.
  GameRoom* room = from ? RoomFindContainingPoint(from, x, y) : nullptr;
  return room && !DungeonIsTownRoom(room);
}

i32 SkillsFindPointBehindTarget(Unit* unit, Unit* target, i32* x, i32* y) {
  if (!unit) ERROR_HALT(__LINE__);
  // A target already within attack range needs no new point.
  if (target && UnitIsInAttackRange(unit, target, 0)) return 0;
  const i32 x0 = UnitGetX(unit), y0 = UnitGetY(unit);
  i32 x1 = 0, y1 = 0;
  if (target) {
    x1 = UnitGetX(target);
    y1 = UnitGetY(target);
  } else if ((unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER || unit->eType == UNIT_MISSILE) &&
             unit->hPath) {
    x1 = PathGetTargetX(static_cast<UnitPath*>(unit->hPath));
    y1 = PathGetTargetY(static_cast<UnitPath*>(unit->hPath));
  }
  const i32 d = UnitGetDistanceToPoint(unit, x1, y1);
  // Guards the divisions below, since the point may be the unit's own position.
  if (d == 0) return 0;
  // Goes about two steps past the target on the line from the unit. From (10,10) to (20,10) at
  // distance 10 this gives x = 20 + 2 x 10 / 10 = 22. Integer division drops fractions, so an
  // offset of 7 at distance 10 adds 1.
  WorldPoint p{x1 + 2 * (x1 - x0) / d, y1 + 2 * (y1 - y0) / d};
  GameRoom* room = UnitGetRoom(unit);
  if (!room) ERROR_HALT(__LINE__);
  // If the unit's pattern does not fit there, p is moved to a free place under the same mask, and
  // every later test must use the moved point.
  if (CollisionTestPattern(room, p.nX, p.nY, PathGetUnitPattern(unit), 0x1C09)) {
    if (!CollisionFindFreeCoord(room, &p, PathGetUnitSize(unit), 0x1C09, 0)) return 0;
  }
  if (!UnitLineToPointIsClear(p.nX, p.nY, unit, 0x804)) return 0;
  // The outputs are written before the town test, so a changed x or y does not mean success; only
  // the return value does.
  if (x) *x = p.nX;
  if (y) *y = p.nY;
  return SkillsIsPointOutsideTown(unit, p.nX, p.nY);
}

// ---- corpses ----

i32 MonsterIsUsableCorpse(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER || UnitGetMode(unit) != kCorpseMode) return 0;
  // A unit in this group is refused although its mode is that of a corpse.
  if (InGroup(unit, kGroupUndead)) return 0;
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(unit->dwClassId);
  return m2 && (m2->dwFlags & MONSTATS2_CORPSESEL) ? 1 : 0;
}
i32 MonsterIsUsableCorpseEx(Unit* unit) { return MonsterIsUsableCorpse(unit); }
i32 MonsterIsUsableCorpseEx2(Unit* unit) { return MonsterIsUsableCorpse(unit); }

i32 MonsterIsUsableSoftCorpse(Unit* unit) {
  if (!MonsterIsUsableCorpse(unit)) return 0;
  // The row is fetched again because the corpse test returns only yes or no.
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(unit->dwClassId);
  return m2 && (m2->dwFlags & MONSTATS2_SOFT) ? 1 : 0;
}
i32 MonsterIsUsableSoftCorpseEx(Unit* unit) { return MonsterIsUsableSoftCorpse(unit); }

i32 MonsterCorpseCanBeTargeted(Unit* unit, i32 allowDying) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  const u32 mode = UnitGetMode(unit);
  // Mode 0 is accepted as well when allowDying is set, which MonsterIsUsableCorpse never does.
  if (mode != kCorpseMode && !(allowDying && mode == 0)) return 0;
  if (InGroup(unit, kGroupUndead)) return 0;
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(unit->dwClassId);
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(unit->dwClassId);
  // Beyond the corpse flag, the monster's row must have a velocity other than 0, so kinds that
  // cannot move are left out.
  return m2 && (m2->dwFlags & MONSTATS2_CORPSESEL) && m && m->nVelocity != 0 ? 1 : 0;
}

i32 SkillsMeetsPrerequisites(Unit* unit, i32 skillId) { return SkillsCanLearn(unit, skillId); }
i32 SkillsMeetsRequirements(Unit* unit, i32 skillId) { return SkillsMeetsStatRequirements(unit, skillId); }
