// The hit roll: whether an attack lands, and how the defender blocks or
// avoids it.
#include <algorithm>

#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitDmgLocal.h"
#include "VqGame/UNIT/SUnitTarget.h"

using namespace dmg;

namespace {

// Decides in two stages whether a blow lands. SUnitDmgRollHit checks hostility and range, then
// rolls to hit on the attacker's seed. A blow that passes goes to SUnitDmgRollBlock, which tries
// the shield first and hands over to SUnitDmgRollAvoid, both on the defender's seed. The avoid
// code that comes back is turned into result flags. Since each roll steps a seed, a change in the
// order or number of rolls changes the outcomes that follow.
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kStatePreventHeal = 52;
constexpr i32 kPreventHealFrames = 120000;
constexpr i32 kPreventHealFirstExempt = 704;
constexpr i32 kPreventHealLastExempt = 709;
constexpr u32 kTypeFlagUniques = 10;  // super-unique or unique
constexpr u32 kTypeFlagSuperUnique = 2;
constexpr i32 kWeaponClassTypeBlock = 13;
constexpr i32 kItemTypeBlockEntries = 32;
constexpr i32 kChanceLow = 5;
constexpr i32 kChanceHigh = 95;
constexpr u32 kMonsterWalk = 2;
constexpr u32 kMonsterRun = 15;

// Works in place on the raw attack rating and defence, and only for player attackers. Ignoring
// defence reaches ordinary monsters alone; piercing reaches everyone, at half strength against the
// tougher kinds.
void AdjustToHit(Unit* attacker, Unit* defender, i64* ar, i64* defense) {
  if (Stat(attacker, STATS_IGNORE_DEFENSE) && IsMonster(defender) && !MonsterTestTypeFlag(defender, kTypeFlagUniques) &&
      !MonsterIsBoss(nullptr, defender) && !IsHirelingClass(defender))
    *defense = 0;
  if (i64 cut = Stat(attacker, STATS_DEFENSE_PIERCE); cut > 0) {
    if (IsPlayer(defender) || MonsterIsBoss(nullptr, defender) || MonsterTestTypeFlag(defender, kTypeFlagSuperUnique) ||
        IsHirelingClass(defender))
      cut /= 2;
    // The cap comes after the halving, so 250 against a player is halved to 125 and still cuts the
    // full 100 percent, while 150 becomes 75 and leaves 100 of 400 defence.
    cut = std::min<i64>(cut, 100);
    *defense -= MulDiv(*defense, cut, 100);
  }
  if (MonsterIsDemon(defender)) *ar += Stat(attacker, STATS_DEMON_TOHIT);
  if (MonsterIsUndead(defender)) *ar += Stat(attacker, STATS_UNDEAD_TOHIT);
}

// Runs as soon as the to-hit roll succeeds, before any block roll, so a blow that is then blocked
// can still leave the state.
void OnHitState(Unit* attacker, Unit* defender) {
  if (!IsPlayer(attacker) || !IsMonster(defender) || !Stat(attacker, STATS_PREVENT_HEAL)) return;
  if (defender->dwClassId >= kPreventHealFirstExempt && defender->dwClassId <= kPreventHealLastExempt) return;
  TimedStateParams p{attacker, defender, 0, 0, kPreventHealFrames, -1, 0, kStatePreventHeal, nullptr};
  SkillsSetUnitStateStats(&p);
}

bool IsMover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }

}  // namespace

u16 SUnitDmgRollHit(KGAMEDATA* game, Unit* attacker, Unit* defender, i32 bonus, i32 reach) {
  if (!IsMover(attacker) || !IsMover(defender) || !SUnitsAreHostile(game, attacker, defender)) return 0;
  const bool running = IsPlayer(defender) && defender->dwMode == PLRMODE_RUN;
  i32 k = IsMonster(attacker) ? 3 : 1;
  if (reach != 0) k -= UnitGetMeleeRange(attacker) + reach;
  if (!UnitIsInAttackRange(attacker, defender, k)) return 0;
  u16 result = 0;
  // A running player is hit without a roll, so the attacker's seed does not step. No state is lost
  // by that, as OnHitState needs a monster defender.
  if (running || SUnitDmgRollToHit(attacker, defender, bonus, 0)) result |= DMG_RESULT_HIT;
  if (result & DMG_RESULT_HIT) {
    switch (SUnitDmgRollBlock(game, attacker, defender, 0, 1)) {
      case DMG_AVOID_MISSILE:
        result |= DMG_RESULT_AVOID;
        result &= ~DMG_RESULT_HIT;
        break;
      case DMG_AVOID_DODGE:
        result |= DMG_RESULT_DODGE;
        result &= ~DMG_RESULT_HIT;
        break;
      case DMG_AVOID_TYPE_BLOCK:
        result |= DMG_RESULT_TYPE_BLOCK;
        result &= ~DMG_RESULT_HIT;
        break;
      case DMG_AVOID_SHIELD:
        result |= DMG_RESULT_BLOCK;
        result &= ~DMG_RESULT_HIT;
        break;
      case DMG_AVOID_NONE:
        break;
      default:  // an evade is a plain miss
        result &= ~DMG_RESULT_HIT;
        break;
    }
  }
  if (result & DMG_RESULT_BLOCK) result &= ~DMG_RESULT_HIT;
  // Get hit is only asked for here; SUnitDmgSkipGetHit may still turn it down once the damage is
  // known.
  if ((result & DMG_RESULT_HIT) && !UnitHasState(defender, kStateNoGetHit)) result |= DMG_RESULT_GETHIT;
  return result;
}

i32 SUnitDmgGetToHitChance(Unit* attacker, Unit* defender, i32 bonus, BOOL missile) {
  if (!attacker || !defender) return 0;
  // Summed in 64 bits, as are the rating and percent below, so large stats cannot overflow before
  // the final clamp.
  i64 defense = static_cast<i64>(UnitCalcDefense(defender)) +
                Stat(defender, missile ? STATS_ARMOR_VS_MISSILE : STATS_ARMOR_VS_MELEE);
  i64 ar, percent;
  if (IsPlayer(attacker)) {
    ar = PlayerCalcAttackRating(attacker);
    // Must come before the percent is applied, so the flat demon and undead bonuses are scaled
    // too: 100 extra rating at 50 percent counts as 150.
    AdjustToHit(attacker, defender, &ar, &defense);
    percent = missile ? 0 : SkillsGetItemTypeBonus(attacker, SkillWeapon(attacker), nullptr, 0);
    // For a player the bonus is a percentage; for any other attacker it is flat rating, as in the
    // branch below.
    percent += static_cast<i64>(Stat(attacker, STATS_TOHIT_PERCENT)) + bonus;
    percent += MonsterTypeBonus(attacker, defender, STATS_TOHIT_VS_MONTYPE);
  } else {
    ar = static_cast<i64>(Stat(attacker, STATS_TOHIT)) + 5 * static_cast<i64>(Stat(attacker, STATS_DEXTERITY)) + bonus;
    percent = Stat(attacker, STATS_TOHIT_PERCENT);
  }
  ar += MulDiv(ar, percent, 100);
  // A negative side is moved to the other one, which keeps both at 0 or more and the quotient
  // within 0-100. Rating 200 against defence -100 becomes 300 against 0.
  if (defense < 0) {
    ar -= defense;
    defense = 0;
  }
  if (ar < 0) {
    defense -= ar;
    ar = 0;
  }
  // Rating 1000 against defence 300 gives 76; with attacker level 20 and defender level 30 that
  // becomes 76 * 2 * 20 / 50 = 60.
  i64 chance = ar + defense == 0 ? 100 : MulDiv(ar, 100, ar + defense);
  const i64 la = Stat(attacker, STATS_LEVEL), ld = Stat(defender, STATS_LEVEL);
  // Levels summing to 0 would divide by zero: the chance takes its low end.
  chance = la + ld == 0 ? kChanceLow : MulDiv(chance * 2, la, la + ld);
  return static_cast<i32>(std::clamp<i64>(chance, kChanceLow, kChanceHigh));
}

i32 SUnitDmgRollToHit(Unit* attacker, Unit* defender, i32 bonus, BOOL missile) {
  if (!attacker || !defender) return 0;
  const i32 chance = SUnitDmgGetToHitChance(attacker, defender, bonus, missile);
  // The roll is 0-99, so a chance of 60 lands on 0-59.
  if (Roll100(attacker) >= chance) return 0;
  OnHitState(attacker, defender);
  return 1;
}

i32 SUnitDmgRollBlock(KGAMEDATA* game, Unit* attacker, Unit* defender, BOOL missile, BOOL shield) {
  if (!defender) return DMG_AVOID_NONE;
  // With no shield check asked for, the chance stays 0 and only the avoid rolls are made.
  i32 chance = shield ? UnitGetBlockChance(defender, game && game->bExpansion ? 1 : 0) : 0;
  if (!shield || chance <= 0) return SUnitDmgRollAvoid(game, attacker, defender, missile);
  // The integer division drops the rest: 50 becomes 16, and a chance of 2 becomes 0.
  if (IsPlayer(defender) && (defender->dwMode == PLRMODE_RUN || defender->dwMode == PLRMODE_TOWNWALK)) chance /= 3;
  if (Roll100(defender) < chance) return DMG_AVOID_SHIELD;
  return SUnitDmgRollAvoid(game, attacker, defender, missile);
}

i32 SUnitDmgRollAvoid(KGAMEDATA*, Unit*, Unit* defender, BOOL missile) {
  if (!defender) return DMG_AVOID_NONE;
  const u32 mode = defender->dwMode;
  const bool moving = (IsPlayer(defender) && (mode == PLRMODE_WALK || mode == PLRMODE_RUN)) ||
                      (IsMonster(defender) && (mode == kMonsterWalk || mode == kMonsterRun));
  // A moving defender can only evade; the item type block, dodge and avoid rolls below are for the
  // other modes. A stat of 0 or less makes no roll and leaves the seed alone.
  if (moving) {
    const i32 evade = Stat(defender, STATS_EVADE);
    return evade > 0 && Roll100(defender) < evade ? DMG_AVOID_EVADE : DMG_AVOID_NONE;
  }
  const i32 block = SUnitDmgGetItemTypeBlock(defender);
  if (block > 0) {
    i32 number = -1;
    COMPOSITGetWeaponClass(defender, defender->pInventory, &number, -1, 0);
    // The weapon class is tested first, so the seed steps only for a unit that can block this way.
    // If the roll fails, dodge or avoid still gets its own.
    if (number == kWeaponClassTypeBlock && Roll100(defender) < block) return DMG_AVOID_TYPE_BLOCK;
  }
  if (!missile) {
    const i32 dodge = Stat(defender, STATS_DODGE);
    if (dodge > 0 && Roll100(defender) < dodge) return DMG_AVOID_DODGE;
  } else {
    const i32 avoid = Stat(defender, STATS_AVOID);
    if (avoid > 0 && Roll100(defender) < avoid) return DMG_AVOID_MISSILE;
  }
  return DMG_AVOID_NONE;
}

i32 SUnitDmgGetItemTypeBlock(Unit* unit) {
  if (!unit || !unit->pInventory) return 0;
  // Body location 5 wins over 4; the item in 4 counts only when 5 is empty.
  Unit* item = INVENTORYGetItemFromBodyLoc(unit->pInventory, 5);
  if (!item) item = INVENTORYGetItemFromBodyLoc(unit->pInventory, 4);
  if (!item) return 0;
  StatEntry entries[kItemTypeBlockEntries];
  const i32 n = StatsGetUnitStatEntries(unit, STATS_ITEMTYPE_BLOCK, entries, kItemTypeBlockEntries);
  // Each entry's layer is the item type it applies to. The highest match counts and matches are
  // not added up: 20 and 35 give 35.
  i32 best = 0;
  for (i32 i = 0; i < n; ++i)
    if (ITEMSIsA(item, entries[i].wLayer)) best = std::max(best, entries[i].nValue);
  return best;
}
