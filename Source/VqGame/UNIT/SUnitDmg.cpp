/*
 * Rolls, resists and applies the damage one unit does to another, working on a DamageRecord whose
 * amounts are mostly in 256ths of a point. SUnitDmgCheckFatal rolls and resists a landing hit,
 * predicts a kill and queues a copy on the attacker; SUnitDmgResolvePendingHit later takes that
 * copy, applies it and fires the event hooks. SUnitDmgApplyDamage is the shared end point, and
 * with its compute argument set it resists first. The order matters throughout, because rolls step
 * the units' seeds and hooks may change the record between stages. Pending hits form a list owned
 * by the attacker.
 */
#include "VqGame/UNIT/SUnitDmg.h"

#include <algorithm>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmgLocal.h"
#include "VqGame/UNIT/SUnitTarget.h"

// Each row: field, resist, max resist, pierce, absorb %, absorb flat,
// reduction, drain, percent, name, byte.
const DamageTypeRow DamageTypeTable[DAMAGE_TYPE_ROWS] = {
    // physical: resisted by stat 36, cut by the flat reduction of stat 34
    {&DamageRecord::nDam, 36, -1, -1, -1, -1, 1, 0, 1, "Dam", 8},
    // fire
    {&DamageRecord::nFire, 39, 40, 333, 142, 143, 2, 0, 1, "Fire", 8},
    // lightning
    {&DamageRecord::nLigt, 41, 42, 334, 144, 145, 2, 0, 1, "Ligt", 8},
    // cold
    {&DamageRecord::nCold, 43, 44, 335, 148, 149, 2, 0, 1, "Cold", 8},
    // magic: no pierce
    {&DamageRecord::nMagc, 37, 38, -1, 146, 147, 2, 0, 1, "Magc", 8},
    // cold length: shortened by cold resistance
    {&DamageRecord::nCLen, 43, 44, 335, -1, -1, 0, 0, 0, "CLen", 0},
    // freeze length: shortened by cold resistance
    {&DamageRecord::nFLen, 43, 44, 335, -1, -1, 0, 0, 0, "FLen", 0},
    // poison length: its own resistance, no cap stat
    {&DamageRecord::nPLen, 110, -1, 336, -1, -1, 0, 0, 0, "PLen", 0},
    // poison damage
    {&DamageRecord::nPois, 45, 46, 336, -1, -1, 0, 0, 1, "Pois", 0},
    // life drained (only an ordinary monster attacker's record reaches it)
    {&DamageRecord::nLife, -1, -1, -1, -1, -1, 0, 1, 1, "Life", 8},
    // mana drained
    {&DamageRecord::nMana, -1, -1, -1, -1, -1, 0, 1, 1, "Mana", 8},
    // stamina drained
    {&DamageRecord::nStam, -1, -1, -1, -1, -1, 0, 1, 1, "Stam", 8},
};

std::atomic<u8> gHitEffectCounter{0};

namespace dmg {

// Saturates instead of wrapping, so sums made in 64 bits can be stored back in the record's 32-bit
// fields.
i32 Clamp32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// Computes a * b / c, truncating towards zero; c must not be 0.
i64 MulDiv(i64 a, i64 b, i64 c) {
  // Most factors are stat values: their product fits 64 bits.
  constexpr i64 kSmall = i64{1} << 31;
  if (a > -kSmall && a < kSmall && b > -kSmall && b < kSmall) return a * b / c;
  // Held within 2^62, so the sums the rolls make of two of them fit.
  constexpr __int128 kHold = __int128{1} << 62;
  // The 128-bit product keeps two large factors from overflowing before the division brings the
  // value down again.
  const __int128 v = static_cast<__int128>(a) * b / c;
  return static_cast<i64>(std::clamp<__int128>(v, -kHold, kHold));
}

// A null unit reads as 0, which lets the formulas below run without their own null checks.
i32 Stat(Unit* unit, i32 stat) { return unit ? StatsGetUnitStat(unit, stat, 0) : 0; }

bool IsPlayer(const Unit* u) { return u && u->eType == UNIT_PLAYER; }
bool IsMonster(const Unit* u) { return u && u->eType == UNIT_MONSTER; }
// Monsters fall into two disjoint groups by special class: nonzero here, zero in
// IsOrdinaryMonster. The split decides how leech fields are read, whether resistances are capped
// and which damage percentage applies.
bool IsHirelingClass(const Unit* u) { return IsMonster(u) && MonsterGetSpecialClass(u) != 0; }
bool IsOrdinaryMonster(const Unit* u) { return IsMonster(u) && MonsterGetSpecialClass(u) == 0; }

// Prefers the row held by the unit's own monster data and falls back to a lookup by class id. Null
// comes back for anything that is not a monster, so callers must test the result.
const MonStatsRecord* MonsterRow(Unit* u) {
  if (!IsMonster(u)) return nullptr;
  const auto* d = static_cast<const MonsterData*>(u->uTypeData);
  if (d && d->pMonStatsTxt) return d->pMonStatsTxt;
  return DataTablesGetMonStatsRecord(u->dwClassId);
}

bool MonsterFlag(Unit* u, i32 bit) { return IsMonster(u) && DataTablesMonStatsHasFlag(u->dwClassId, bit) != 0; }

// A null game or an out-of-range value counts as difficulty 0, so the result can index the
// per-difficulty arrays directly.
i32 Difficulty(KGAMEDATA* game) { return game && game->bDifficulty < NUM_DIFFICULTY_LEVELS ? game->bDifficulty : 0; }

const DifficultyLevelsRecord* DifficultyRow(KGAMEDATA* game) {
  return DataTablesGetDifficultyLevelsRecord(Difficulty(game));
}

bool InTownRoom(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room);
}

// Lets the damage of monsters with this flag through the town check in SUnitDmgApplyDamage.
bool HurtsInTown(Unit* attacker) { return MonsterFlag(attacker, MONSTATS_FLAG_INTOWN); }

// A monster type the monster row names, -1 for none.
i32 MonsterTypeOf(Unit* u) {
  const MonStatsRecord* row = MonsterRow(u);
  return row && row->wMonType != 0xFFFF ? row->wMonType : -1;
}

// The sum of the attacker's entries of the stat whose layer is a monster type
// the defender's type belongs to.
i64 MonsterTypeBonus(Unit* attacker, Unit* defender, i32 stat) {
  // A defender without a monster type ends here, before the attacker's stat list is read.
  const i32 type = MonsterTypeOf(defender);
  if (type < 0) return 0;
  StatEntry entries[kMaxStatEntries];
  const i32 n = StatsGetUnitStatEntries(attacker, stat, entries, kMaxStatEntries);
  i64 sum = 0;
  for (i32 i = 0; i < n; ++i)
    if (MonTypeIsA(type, entries[i].wLayer)) sum += entries[i].nValue;
  return sum;
}

// Null for monsters too, which sends them down the weaponless branch of SUnitDmgRollPhysical.
Unit* SkillWeapon(Unit* unit) { return IsPlayer(unit) ? PlayerGetSkillWeapon(unit) : nullptr; }

// Gives a value from 0 up to but not including span. An empty or negative span returns 0 without
// stepping the seed, so whether a roll happens affects later rolls of the same unit.
i32 Roll(Unit* unit, i64 span) {
  if (!unit || span <= 0) return 0;
  return static_cast<i32>(SeedRoll(&unit->tSeed, static_cast<i32>(std::min<i64>(span, INT32_MAX))));
}

// Unlike Roll, this has no null check; the unit must exist.
i32 Roll100(Unit* unit) { return static_cast<i32>(SeedRoll(&unit->tSeed, 100)); }

}  // namespace dmg

using namespace dmg;

namespace {

constexpr i32 kStateSmite = 47;
constexpr i32 kObjectClassNoHit1 = 7;
constexpr i32 kObjectClassNoHit2 = 11;
constexpr i32 kItemTypeUndeadBonus = 57;
constexpr i32 kUndeadBonus = 50;
constexpr i32 kItemTypeArmour = 50;
constexpr i32 kEventRegenerate = 3;
constexpr i32 kOverlayLifeLeech = 151;
constexpr i32 kOverlayManaLeech = 152;
constexpr i32 kAbsorbPercentCap = 40;
constexpr i32 kDefaultAreaFlags = 0x583;
constexpr u16 kAreaLineMask = 0x805;
constexpr u32 kFlagNpcLike = 0x80000000;
// The roll scale is a fraction of 128: 128 leaves a value unchanged and 64 halves it.
constexpr i32 kScaleFull = 128;
// Denominator of the record's nReduceScale: 512 halves the defender's flat reductions.
constexpr i32 kReduceFull = 1024;
// Extra fixed-point factor for leech percentages, so that dividing them by a difficulty divisor
// keeps a fraction.
constexpr i32 kLeechShift = 64;

// ---- pending hits ----

bool HitOf(const PendingHit* h, const Unit* attacker, const Unit* defender) {
  return h->dwAttackerType == attacker->eType && h->dwAttackerId == attacker->dwUnitId &&
         h->dwDefenderType == defender->eType && h->dwDefenderId == defender->dwUnitId;
}

// Walks from the head, where AddPendingHit inserts, so with several hits queued for one pair the
// newest is found first.
PendingHit* FindHit(Unit* attacker, Unit* defender) {
  if (!attacker || !defender) return nullptr;
  for (PendingHit* h = attacker->ptPendingHits; h; h = h->pNext)
    if (HitOf(h, attacker, defender)) return h;
  return nullptr;
}

// The game stored in the hit takes precedence over the argument, because the memory must go back
// to the pool it was allocated from.
void FreeHit(KGAMEDATA* game, PendingHit* h) {
  KGAMEDATA* owner = h->pGame ? h->pGame : game;
  MEM_POOL_FREE(owner ? owner->pMemPool : nullptr, h);
}

// Unlinks that very record when the attacker still holds it (a hook or a
// mode change may have freed it meanwhile).
void RemoveExact(KGAMEDATA* game, Unit* attacker, PendingHit* hit) {
  // The hit pointer is compared with the list entries before anything is read through it, so a
  // pointer to a record already freed simply finds no match.
  for (PendingHit** at = &attacker->ptPendingHits; *at; at = &(*at)->pNext) {
    if (*at != hit) continue;
    *at = hit->pNext;
    FreeHit(game, hit);
    return;
  }
}

// Queues a copy of the record, so the caller's own can go out of scope. Defenders other than
// players and monsters are dropped silently, and a failed allocation halts.
void AddPendingHit(KGAMEDATA* game, Unit* attacker, Unit* defender, const DamageRecord* record) {
  if (!game || (!IsPlayer(defender) && !IsMonster(defender))) return;
  auto* h = static_cast<PendingHit*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(PendingHit)));
  if (!h) ERROR_HALT(__LINE__);
  h->pGame = game;
  h->dwAttackerType = attacker->eType;
  h->dwAttackerId = attacker->dwUnitId;
  h->dwDefenderType = defender->eType;
  h->dwDefenderId = defender->dwUnitId;
  h->tRecord = *record;
  h->pNext = attacker->ptPendingHits;
  attacker->ptPendingHits = h;
}

// ---- rolling ----

i64 Scaled(i64 v, i32 s) { return s == kScaleFull ? v : MulDiv(v, s, kScaleFull); }

// A doubling chance won: a roll below it on the attacker's seed.
bool Doubles(Unit* attacker, i32 chance) { return chance > 0 && Roll100(attacker) < chance; }

// Moves nConvPct percent of the physical damage into another kind. With nDam 2560 and 25 percent,
// 640 moves and 1920 stays physical. Above 100 percent nDam stops at 0, but the full converted
// amount is still added to the other kind.
void Convert(Unit* attacker, DamageRecord* r) {
  i32 element = r->bConvElem;
  if (element == 0) return;
  const i64 converted = MulDiv(r->nDam, r->nConvPct, 100);
  r->nDam = Clamp32(std::max<i64>(0, r->nDam - converted));
  // Element 10 picks one of the kinds 1 to 5 at random, and this has to happen before the switch.
  if (element == 10) element = Roll(attacker, 5) + 1;
  auto add = [&](i32& field, i64 v) { field = Clamp32(field + v); };
  switch (element) {
    case 1:
      add(r->nFire, converted);
      break;
    case 2:
      add(r->nLigt, converted);
      break;
    case 3:
      add(r->nMagc, converted);
      break;
    case 4:
      add(r->nCold, converted);
      // A minimum length is set because cold damage converted into a record without a length would
      // otherwise bring no chill. The poison, burning and freeze cases do the same.
      r->nCLen = std::max(r->nCLen, 50);
      break;
    case 5:
      // Poison gets an eighth of the converted amount: 640 adds 80.
      add(r->nPois, converted / 8);
      r->nPLen = std::max(r->nPLen, 50);
      break;
    case 11:
      add(r->nFire, converted);
      r->nBLen = std::max(r->nBLen, 50);
      break;
    case 12:
      add(r->nCold, converted);
      r->nFLen = std::max(r->nFLen, 50);
      break;
    // The converted share has already left nDam, so for these elements it is lost.
    default:  // 6-9 convert into nothing
      break;
  }
}

// ---- resisting ----

bool IgnoresDefences(Unit* defender, u32 hitFlags) {
  if (!IsMonster(defender)) return hitFlags & DMG_HIT_IGNORE_OTHER;
  const bool undead = MonsterIsUndead(defender), demon = MonsterIsDemon(defender);
  if (undead) return hitFlags & DMG_HIT_IGNORE_UNDEAD;
  if (demon) return hitFlags & DMG_HIT_IGNORE_DEMON;
  return hitFlags & DMG_HIT_IGNORE_OTHER;
}

// Runs before the resistance rows, so a halved chill or freeze is then shortened further by cold
// resistance. Full immunity to freezing takes precedence over the halving.
void AdjustLengths(Unit* defender, DamageRecord* r) {
  if (r->nCLen > 0 || r->nFLen > 0) {
    if (Stat(defender, STATS_CANNOT_BE_FROZEN) != 0) {
      r->nCLen = r->nFLen = 0;
    } else if (Stat(defender, STATS_HALF_FREEZE) != 0) {
      r->nCLen /= 2;
      r->nFLen /= 2;
    }
  }
  if (UnitHasState(defender, 133)) r->nPLen = 0;
  if (UnitHasState(defender, 131)) r->nBLen = 0;
}

// Reduces one field in a fixed order: flat reduction, resistance percent, percent absorb, flat
// absorb. Fire of 2560 against a reduction of 256, resistance 50, absorb 20 percent and flat
// absorb 1 goes to 2304, 1152, 922 and 666, and 230 + 256 = 486 is added to nAbsorbLife. The order
// changes the result, so keep it.
void ResistOne(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r, const DamageTypeRow& row,
               bool ignore, i64 r1, i64 r2) {
  i32& field = r->*row.pField;
  if (field <= 0) {
    field = 0;
    return;
  }
  i64 v = field;
  i32 resist = SUnitDmgGetResistance(game, attacker, defender, row);
  if (ignore) {
    // Ignoring defences drops a positive resistance but keeps a negative one, which still raises
    // the damage. Reductions and absorbs are skipped as well.
    if (resist > 0) resist = 0;
  } else if (row.nReduction == 1) {
    v -= r1;
  } else if (row.nReduction == 2) {
    v -= r2;
  }
  // A negative resistance raises the damage, with -100 doubling it; 100 or more brings it to 0.
  if (v > 0 && resist != 0) v = MulDiv(v, 100 - std::min(resist, 100), 100);
  if (!ignore) {
    // Starts from the sum so far, because several damage rows add to the same nAbsorbLife.
    i64 absorbed = r->nAbsorbLife;
    if (row.nAbsorbPctStat >= 0) {
      const i64 moved = MulDiv(v, std::min(Stat(defender, row.nAbsorbPctStat), kAbsorbPercentCap), 100);
      v -= moved;
      absorbed += moved;
    }
    if (row.nAbsorbFlatStat >= 0) {
      const i64 flat = static_cast<i64>(Stat(defender, row.nAbsorbFlatStat)) * 256;
      if (flat != 0) {
        const i64 moved = std::min(flat, v);
        v -= moved;
        absorbed += moved;
      }
    }
    r->nAbsorbLife = Clamp32(absorbed);
  }
  field = Clamp32(v);
}

// Summed in 64 bits, since six or seven 32-bit fields together could overflow. The life field is
// counted when withLife is set, as it holds an amount for ordinary monsters but a percentage for
// players.
i64 LifeDamageSum(const DamageRecord* r, bool withLife) {
  i64 sum = static_cast<i64>(r->nDam) + r->nFire + r->nLigt + r->nMagc + r->nCold + r->nPois;
  if (withLife) sum += r->nLife;
  return sum;
}

// ---- applying ----

void Leech(KGAMEDATA* game, DamageRecord* r, Unit* defender, Unit* attacker) {
  if (r->nLife == 0 && r->nMana == 0) return;
  i64 drain = 100;
  if (IsMonster(defender)) {
    const MonStatsRecord* row = MonsterRow(defender);
    if (!row) return;
    // The defender's row gives a leech percentage per difficulty; at 0 or less nothing is leeched
    // and the record stays as it was.
    drain = row->nDrain[Difficulty(game)];
    if (drain <= 0) return;
  }
  i64 life = static_cast<i64>(r->nLife) * kLeechShift, mana = static_cast<i64>(r->nMana) * kLeechShift;
  i32 formIsMonster = -1;
  if (IsMonster(attacker)) UnitGetTransformForm(attacker, &formIsMonster, nullptr, nullptr, 0, 0);
  const bool playerForm = IsMonster(attacker) && formIsMonster == 0;
  if (IsPlayer(attacker) || IsHirelingClass(attacker) || playerForm) {
    if (IsPlayer(attacker)) {
      if (const DifficultyLevelsRecord* d = DifficultyRow(game)) {
        // A divisor of 0 in the difficulty row means no division.
        if (d->nLifeStealDivisor != 0) life /= d->nLifeStealDivisor;
        if (d->nManaStealDivisor != 0) mana /= d->nManaStealDivisor;
      }
    }
    if (r->nDam > 0) {
      auto gain = [&](i64 percent) {
        // With nDam 2560 and 5 percent life leech, percent is 5 * 64 = 320, so g is 8192, and
        // dividing by 64 gives 128, which is 5 percent of 2560.
        i64 g = MulDiv(r->nDam, percent, 100);
        if (drain != 100) g = MulDiv(g, drain, 100);
        return g / kLeechShift;
      };
      const i64 manaGain = gain(mana), lifeGain = gain(life);
      if (manaGain) SUnitDmgAddMana(attacker, Clamp32(manaGain));
      if (lifeGain) SUnitDmgAddLife(attacker, Clamp32(lifeGain));
      // The unit gets one overlay here, so when both gains happen a coin flip picks which is
      // shown.
      if (lifeGain && manaGain) UnitSetOverlay(attacker, Roll(attacker, 2) ? kOverlayManaLeech : kOverlayLifeLeech, 0);
      else if (lifeGain) UnitSetOverlay(attacker, kOverlayLifeLeech, 0);
      else if (manaGain) UnitSetOverlay(attacker, kOverlayManaLeech, 0);
    }
  } else {
    // Takes the factor of 64 out again, since the fields are plain amounts in this branch.
    life /= kLeechShift;
    mana /= kLeechShift;
    // Each part is capped by what there is to take: life by the physical damage dealt, mana and
    // stamina by what the defender still has.
    i64 g = std::min<i64>(life, r->nDam) + std::min<i64>(mana, Stat(defender, STATS_MANA)) +
            std::min<i64>(r->nStam, Stat(defender, STATS_STAMINA));
    if (drain != 100) g = MulDiv(g, drain, 100);
    const i64 missing = static_cast<i64>(StatsGetUnitMaxHitPoints(attacker)) - Stat(attacker, STATS_HITPOINTS);
    // Caps the gain at the attacker's missing life, so a full attacker gains nothing and shows no
    // overlay.
    g = std::min(g, missing);
    if (g > 0) {
      SUnitDmgAddLife(attacker, Clamp32(g));
      UnitSetOverlay(attacker, kOverlayLifeLeech, 0);
    }
  }
  r->nLife = Clamp32(life);
  r->nMana = Clamp32(mana);
}

// One wear of a worn armour piece of a player defender, chosen by weight.
void WearDefenderArmour(KGAMEDATA* game, Unit* defender) {
  static constexpr struct {
    i32 location, weight;
  } kSlots[] = {{1, 3}, {3, 5}, {4, 4}, {5, 4}, {8, 2}, {9, 2}, {10, 2}};
  constexpr i32 kCount = static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0]));
  Unit* items[kCount] = {};
  i32 total = 0;
  for (i32 i = 0; i < kCount; ++i) {
    Unit* it = defender->pInventory ? INVENTORYGetItemFromBodyLoc(defender->pInventory, kSlots[i].location) : nullptr;
    if (it && ITEMSIsA(it, kItemTypeArmour)) {
      items[i] = it;
      total += kSlots[i].weight;
    }
  }
  // Nothing worn means no rolls, so the defender's seed stays where it was.
  if (total == 0) return;
  const i32 start = Roll(defender, kCount);
  i32 value = Roll(defender, total);
  // One lap is enough: value starts below the sum of the weights of the filled slots, so it falls
  // below some slot's weight before the lap ends.
  for (i32 k = 0; k < kCount; ++k) {
    const i32 i = (start + k) % kCount;
    if (!items[i]) continue;
    if (value < kSlots[i].weight) {
      ItemsWearDurability(game, defender, items[i]);
      return;
    }
    value -= kSlots[i].weight;
  }
}

void WearItems(Unit* attacker, KGAMEDATA* game, Unit* defender) {
  if (IsPlayer(attacker))
    if (Unit* weapon = PlayerGetSkillWeapon(attacker)) ItemsWearDurability(game, attacker, weapon);
  if (IsPlayer(defender)) WearDefenderArmour(game, defender);
}

// The unit argument is the one whose hooks fire, and other is its counterpart, so attacker and
// defender swap places between calls. The record goes by pointer, and later stages read it again
// after the hooks ran.
void Trigger(KGAMEDATA* game, Unit* unit, i32 kind, Unit* other, DamageRecord* record) {
  SUnitEventTrigger(game, kind, unit, other, record);
}

}  // namespace

// ---------------------------------------------------------------------------
// Preparing

void SUnitDmgCheckFatal(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record, BOOL weaponless) {
  if (!attacker || !defender || !record) return;
  constexpr u16 kAvoided = DMG_RESULT_DODGE | DMG_RESULT_AVOID | DMG_RESULT_EVADE | DMG_RESULT_TYPE_BLOCK;
  if (!(record->wResultFlags & kAvoided) && (record->wResultFlags & DMG_RESULT_HIT)) {
    // A record already marked as computed keeps its amounts and goes straight to the resistances.
    if (!(record->dwHitFlags & DMG_HIT_COMPUTED)) SUnitDmgRollDamage(game, attacker, defender, record, weaponless, 0);
    SUnitDmgApplyResistances(game, attacker, defender, record);
    const i64 total = LifeDamageSum(record, IsMonster(attacker));
    // Compares whole points and needs strictly more than the defender's life: 2815 against 2560 is
    // 10 against 10 and sets no kill flag. This is a forecast; SUnitDmgApplyDamage settles the
    // flag from the life that remains.
    if ((total >> 8) > (static_cast<i64>(Stat(defender, STATS_HITPOINTS)) >> 8))
      record->wResultFlags |= DMG_RESULT_KILL;
  }
  if (defender->eType == UNIT_OBJECT &&
      (defender->dwClassId == kObjectClassNoHit1 || defender->dwClassId == kObjectClassNoHit2))
    return;
  AddPendingHit(game, attacker, defender, record);
}

// Fills the record with the attacker's rolled damage before defences. The fields it receives act
// as base values that the rolls add to. The sequence of rolls on the attacker's seed is part of
// the result, so moving a step changes the outcome of those after it.
void SUnitDmgRollDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record, BOOL weaponless,
                        u8 scale) {
  if (!attacker || !defender || !record) return;
  // A scale of 0 stands for full scale, the same as 128.
  const i32 s = scale ? scale : kScaleFull;
  DamageRecord* r = record;
  const bool player = IsPlayer(attacker);
  // Switches the player's stats to the weapon in use, and PlayerRestoreWeaponStats undoes it on
  // the last line. A return added between the two would leave the stats switched.
  if (player) PlayerSelectSkillWeaponStats(attacker, weaponless);
  Unit* weapon = weaponless ? nullptr : SkillWeapon(attacker);
  // SUnitDmgApplyDamage looks for this flag when it computes, and fires its hooks for rolled
  // damage on the strength of it.
  r->dwHitFlags |= DMG_HIT_ROLLED;

  if ((player || UnitGetAlignment(attacker) == 2) && IsMonster(defender)) {
    if (const i32 cut = Stat(attacker, STATS_SPECIAL_C)) {
      const i64 before = Stat(defender, STATS_ARMORCLASS);
      // Adds a difference rather than setting the value, so that armour class stops at 0: from 30
      // with a cut of -50 the change is -30. The change stays on the defender after this hit.
      StatsAddUnitStat(defender, STATS_ARMORCLASS, Clamp32(std::max<i64>(0, before + cut) - before), 0);
    }
    // Collects the bonuses against this kind of monster and stores them in nDamPct, which the
    // physical roll below takes as its bonus percentage.
    i64 percent = r->nDamPct;
    if (MonsterIsDemon(defender) && Stat(attacker, STATS_SPECIAL_A) > 0) percent += Stat(attacker, STATS_SPECIAL_A);
    if (MonsterIsUndead(defender)) {
      const i64 undead = (weapon && ITEMSIsA(weapon, kItemTypeUndeadBonus) ? kUndeadBonus : 0) +
                         Stat(attacker, STATS_SPECIAL_B);
      if (undead > 0) percent += undead;
    }
    percent += MonsterTypeBonus(attacker, defender, STATS_SOURCE_LAYERS);
    r->nDamPct = Clamp32(percent);
  }

  if (!(r->dwHitFlags & DMG_HIT_NO_PHYSICAL)) {
    r->nDam = SUnitDmgRollPhysical(attacker, 1, nullptr, 0, 0, r->nDamPct, r->nDam, s);
    // The chances are tried in turn until one succeeds, so the damage is doubled at most once. A
    // failed chance has still used a roll of the seed.
    const bool doubled = (!weaponless && weapon && Doubles(attacker, SkillsGetItemTypeBonus(attacker, weapon, nullptr, 2))) ||
                         Doubles(attacker, Stat(attacker, STATS_BONUS_CHANCE_FIRST)) ||
                         Doubles(attacker, Stat(attacker, STATS_BONUS_CHANCE));
    if (doubled) {
      r->nDam = Clamp32(static_cast<i64>(r->nDam) * 2);
      r->wResultFlags |= DMG_RESULT_CRITICAL;
    }
  }

  // The record's base damage goes into the roll and is scaled along with it.
  r->nFire = Clamp32(Scaled(SUnitDmgRollStatRange(attacker, STATS_FIRE_MINDAM, STATS_FIRE_MAXDAM, STATS_FIRE_PERCENT,
                                                  0, 0, r->nFire), s));
  r->nLigt = Clamp32(Scaled(SUnitDmgRollStatRange(attacker, STATS_LIGHT_MINDAM, STATS_LIGHT_MAXDAM,
                                                  STATS_LIGHT_PERCENT, 0, 0, r->nLigt), s));
  r->nCold = Clamp32(Scaled(SUnitDmgRollStatRange(attacker, STATS_COLD_MINDAM, STATS_COLD_MAXDAM, STATS_COLD_PERCENT,
                                                  0, 0, r->nCold), s));
  r->nMagc = Clamp32(Scaled(SUnitDmgRollStatRange(attacker, STATS_MAGIC_MINDAM, STATS_MAGIC_MAXDAM,
                                                  STATS_MAGIC_PERCENT, 0, 0, r->nMagc), s));

  if (IsOrdinaryMonster(attacker)) {
    auto drain = [&](i32& field, i32 minStat, i32 maxStat) {
      field = Clamp32(field + Scaled(SUnitDmgRollStatRange(attacker, minStat, maxStat, -1, 0, 0, field), s));
    };
    if (!(r->dwHitFlags & DMG_HIT_NO_LIFE_LEECH)) drain(r->nLife, STATS_LIFE_DRAIN_MIN, STATS_LIFE_DRAIN_MAX);
    if (!(r->dwHitFlags & DMG_HIT_NO_MANA_LEECH)) drain(r->nMana, STATS_MANA_DRAIN_MIN, STATS_MANA_DRAIN_MAX);
    if (!(r->dwHitFlags & DMG_HIT_NO_STAMINA_DRAIN)) drain(r->nStam, STATS_STAMINA_DRAIN_MIN, STATS_STAMINA_DRAIN_MAX);
  } else if (player || IsHirelingClass(attacker)) {
    // For players and hirelings the minimum stat is added as a leech percentage without a roll,
    // which is how Leech reads it for them.
    if (!(r->dwHitFlags & DMG_HIT_NO_LIFE_LEECH)) r->nLife = Clamp32(static_cast<i64>(r->nLife) + Stat(attacker, STATS_LIFE_DRAIN_MIN));
    if (!(r->dwHitFlags & DMG_HIT_NO_MANA_LEECH)) r->nMana = Clamp32(static_cast<i64>(r->nMana) + Stat(attacker, STATS_MANA_DRAIN_MIN));
    // These three stats set the flags that IgnoresDefences later matches against the kind of
    // defender.
    if (Stat(attacker, STATS_HOLY_A)) r->dwHitFlags |= DMG_HIT_IGNORE_UNDEAD;
    if (Stat(attacker, STATS_HOLY_B)) r->dwHitFlags |= DMG_HIT_IGNORE_DEMON;
    if (Stat(attacker, STATS_HOLY_C)) r->dwHitFlags |= DMG_HIT_IGNORE_OTHER;
  }

  {
    const i32 maxPoison = Stat(attacker, STATS_POISONMAXDAM);
    // The poison percentage counts only with poison damage of the attacker's own, and it raises
    // both ends of the range.
    const i32 p = maxPoison > 0 ? Stat(attacker, STATS_POISON_PERCENT) : 0;
    r->nPois = Clamp32(Scaled(SUnitDmgRollRange(attacker, r->nPois, Stat(attacker, STATS_POISON_MINDAM), maxPoison, p, p), s));
    if (r->nPois != 0) {
      const i32 fixed = Stat(attacker, STATS_POISON_LENGTH_ALT);
      // A fixed length takes the place of the regular length stat and is not divided by the number
      // of poison sources.
      if (fixed > 0) {
        r->nPLen = Clamp32(static_cast<i64>(r->nPLen) + fixed);
      } else {
        r->nPLen = Clamp32(static_cast<i64>(r->nPLen) + Stat(attacker, STATS_POISON_LENGTH));
        const i32 count = Stat(attacker, STATS_ITEM_POISON_COUNT);
        // The length stat is spread over several sources, so it is averaged: 300 from 3 sources
        // gives 100. The length the record came with is divided too.
        if (count > 1) r->nPLen /= count;
      }
    }
  }
  // Without cold damage the attacker's chill length is not added.
  if (r->nCold > 0) r->nCLen = Clamp32(r->nCLen + Scaled(Stat(attacker, STATS_COLD_LENGTH), s));
  // A stun length already in the record wins over the attacker's stat.
  if (r->nSLen == 0) r->nSLen = Clamp32(Scaled(Stat(attacker, STATS_STUN_LENGTH), s));

  // The burning roll only steps the seed; the addend doubles the damage and
  // adds 2 at the full scale.
  const i64 burnRoll = SeedRoll(&attacker->tSeed, 1);
  const i64 addend = (static_cast<i64>(r->nBurnDam) * s + 316 + burnRoll) / kScaleFull;  // fits: 2^31 x 255
  if (addend > 0) r->nBurnDam = Clamp32(static_cast<i64>(r->nBurnDam) + addend);
  // Extends a burn that the record already has and does not start one.
  if (r->nBLen != 0) r->nBLen = Clamp32(r->nBLen + Scaled(Stat(attacker, STATS_ELEM11_LENGTH), s));

  // The hook runs before Convert, so it sees the physical damage as it was before a share moves to
  // another kind.
  if ((player || IsHirelingClass(attacker)) && !(r->wResultFlags & DMG_RESULT_NO_HOOKS))
    Trigger(game, defender, 3, attacker, r);
  Convert(attacker, r);
  // Runs after the conversion, so a monster's critical roll sees the converted record.
  if (IsMonster(attacker)) MonsterRollCritical(attacker, r, defender);
  if (player) PlayerRestoreWeaponStats(attacker, weaponless);
}

// Turns whole-point stats into 256ths and rolls between them. Stats 4 and 10 with 50 percent give
// a range from 1536 up to but not including 3840, plus base. A percentStat of -1 means no
// percentage stat.
i32 SUnitDmgRollStatRange(Unit* attacker, i32 minStat, i32 maxStat, i32 percentStat, i32 pmin, i32 pmax, i32 base) {
  const i64 max = static_cast<i64>(Stat(attacker, maxStat)) * 256;
  // A maximum stat of 0 or less leaves just the base, held at 0 or above, without rolling.
  if (max < 8) return std::max(base, 0);
  const i64 min = static_cast<i64>(Stat(attacker, minStat)) * 256;
  i64 lo = pmin, hi = pmax;
  if (percentStat >= 0) {
    lo += Stat(attacker, percentStat);
    hi += Stat(attacker, percentStat);
  }
  return SUnitDmgRollRange(attacker, base, Clamp32(min), Clamp32(max), Clamp32(lo), Clamp32(hi));
}

// Returns base plus a value from the raised minimum up to, but not including, the raised maximum.
// When the two ends meet or cross, the minimum is used and no seed step is taken.
i32 SUnitDmgRollRange(Unit* unit, i32 base, i32 min, i32 max, i32 pmin, i32 pmax) {
  if (max <= 0) return base;
  const i64 lo = static_cast<i64>(min) + MulDiv(min, pmin, 100);
  const i64 hi = static_cast<i64>(max) + MulDiv(max, pmax, 100);
  i64 v = static_cast<i64>(base) + lo;
  if (hi > lo) v += Roll(unit, hi - lo);
  return Clamp32(std::max<i64>(v, 0));
}

// Rolls physical damage in 256ths. With withWeapon the range comes from the attacker's stats and
// min and max are disregarded; without it they are used as given and must already be in 256ths.
// Flat damage and the percentage stats apply in both cases.
i32 SUnitDmgRollPhysical(Unit* attacker, BOOL withWeapon, Unit* weapon, i32 min, i32 max, i32 bonus, i32 base,
                         i32 scale) {
  if (!attacker) return 0;
  i64 lo = min, hi = max;
  if (withWeapon) {
    if (!weapon) weapon = SkillWeapon(attacker);
    if (weapon) {
      const bool two = INVENTORYGetTwoHandedState(attacker, attacker->pInventory) == 2;
      lo = Stat(attacker, two ? STATS_SECONDARY_MINDAMAGE : STATS_MINDAMAGE);
      hi = Stat(attacker, two ? STATS_SECONDARY_MAXDAMAGE : STATS_MAXDAMAGE);
    } else {
      // Without a weapon the range is at least 1 to 2 points.
      lo = std::max(Stat(attacker, STATS_MINDAMAGE), 1);
      hi = std::max(Stat(attacker, STATS_MAXDAMAGE), 2);
    }
    lo *= 256;
    hi *= 256;
  }
  const i64 flat = static_cast<i64>(Stat(attacker, STATS_DAMAGE_FLAT)) * 256;
  lo += flat;
  hi += flat;
  // Keeps the range usable after a negative flat bonus: the minimum becomes one point, and the
  // next line makes the range at least one point wide.
  if (lo < 1) lo = 256;
  if (hi <= lo) hi = lo + 256;
  i64 b = static_cast<i64>(bonus) + Stat(attacker, STATS_DAMAGEPERCENT);
  if (weapon) {
    if (const ItemsRecord* row = ITEMSGetItemsRecord(weapon)) {
      // The item row says how much of the attribute counts: a bonus of 100 with 60 strength adds
      // 60 percent.
      b += static_cast<i64>(row->nStrbonus) * Stat(attacker, STATS_STRENGTH) / 100;
      b += static_cast<i64>(row->nDexbonus) * Stat(attacker, STATS_DEXTERITY) / 100;
    }
    b += SkillsGetItemTypeBonus(attacker, weapon, nullptr, 1);
  } else if (withWeapon) {
    // Bare hands get one percent per point of strength.
    b += Stat(attacker, STATS_STRENGTH);
  }
  // The collected bonus cannot take away more than 90 percent. The separate minimum and maximum
  // percentages are added after this floor.
  b = std::max<i64>(b, -90);
  i64 v = base;
  if (hi > 0) {
    // With a range of 1024 to 2560 and a bonus of 50, the ends become 1536 and 3840.
    const i64 lo2 = lo + MulDiv(lo, Stat(attacker, STATS_MINDAMAGE_PERCENT) + b, 100);
    const i64 hi2 = hi + MulDiv(hi, Stat(attacker, STATS_MAXDAMAGE_PERCENT) + b, 100);
    v += lo2;
    if (hi2 > lo2) v += Roll(attacker, hi2 - lo2);
  }
  v = std::max<i64>(v, 0);
  return Clamp32(Scaled(v, scale ? scale : kScaleFull));
}

// ---------------------------------------------------------------------------
// Resisting

i32 SUnitDmgGetDamagePercent(KGAMEDATA* game, Unit* attacker, Unit* defender) {
  if (!attacker || !defender) return 100;
  const bool hirelingAttacker = IsHirelingClass(attacker);
  if (IsPlayer(defender))
    return IsPlayer(attacker) || hirelingAttacker || (attacker->dwFlags & kFlagNpcLike) ? 17 : 100;
  if (IsHirelingClass(defender) && hirelingAttacker) return 25;
  if (hirelingAttacker && MonsterIsBoss(nullptr, defender)) {
    const DifficultyLevelsRecord* d = DifficultyRow(game);
    return d ? d->nHireableBossDamagePercent : 100;
  }
  // A prime evil does more than full damage to a defender with the flag, less so when that
  // defender is a hireling.
  if ((defender->dwFlags & kFlagNpcLike) && IsMonster(attacker) && MonsterIsPrimeEvil(attacker))
    return IsHirelingClass(defender) ? 200 : 400;
  return 100;
}

// Gives the resistance percentage after pierce, difficulty penalty and caps, with -100 as the
// floor. Players and hirelings take the penalty and the caps; ordinary monsters take neither, so
// they can reach 100 and be immune.
i32 SUnitDmgGetResistance(KGAMEDATA* game, Unit* attacker, Unit* defender, const DamageTypeRow& row) {
  if (row.nResistStat == 36 && UnitHasState(attacker, kStateSmite) && MonsterIsUndead(defender)) return 0;
  i64 r = row.nResistStat >= 0 ? Stat(defender, row.nResistStat) : 0;
  const bool ordinary = IsOrdinaryMonster(defender);
  // Pierce has no effect on an ordinary monster at 100 or more, so it cannot break an immunity.
  if (row.nPierceStat >= 0 && !(r >= 100 && ordinary)) r -= Stat(attacker, row.nPierceStat);
  if (!ordinary && row.nResistStat != 36 && row.nResistStat != 37) {
    // The expansion reads the penalty from the difficulty row and adds it as it stands; otherwise
    // fixed penalties of 20 and 50 apply on difficulties 1 and 2.
    if (game && game->bExpansion) {
      if (const DifficultyLevelsRecord* d = DifficultyRow(game)) r += d->nResistPenalty;
    } else if (Difficulty(game) == 1) {
      r -= 20;
    } else if (Difficulty(game) == 2) {
      r -= 50;
    }
  }
  if (r <= 0) return static_cast<i32>(std::max<i64>(r, -100));
  if (!ordinary) {
    i64 cap = row.nResistStat == 36 ? 50 : 75;
    // The maximum-resistance stat moves the cap from 75 up to 95 at most. With 90 resistance and a
    // stat of 10 the cap is 85, and so is the result.
    if (row.nMaxResistStat >= 0) cap = std::min<i64>(75 + Stat(defender, row.nMaxResistStat), 95);
    r = std::min(r, cap);
  }
  return Clamp32(r);
}

// Takes the record from rolled to resisted damage, in place, and sums it into nLifeDam. Running it
// twice on one record would reduce the damage twice, so callers compute either when queueing or
// when applying.
void SUnitDmgApplyResistances(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  if (!attacker || !defender || !record) return;
  DamageRecord* r = record;
  i64 r1 = static_cast<i64>(Stat(defender, STATS_DAMAGE_REDUCTION)) * 256;
  i64 r2 = static_cast<i64>(Stat(defender, STATS_MAGIC_DAMAGE_REDUCTION)) * 256;
  if (r->nReduceScale > 0) {
    r1 = MulDiv(r1, r->nReduceScale, kReduceFull);
    r2 = MulDiv(r2, r->nReduceScale, kReduceFull);
  }
  const i32 percent = SUnitDmgGetDamagePercent(game, attacker, defender);
  if (percent != 100)
    for (const DamageTypeRow& row : DamageTypeTable) {
      // Rows without the percent mark hold durations, and those keep their length.
      i32& field = r->*row.pField;
      if (row.bPercent && field > 0) field = Clamp32(MulDiv(field, percent, 100));
    }
  // The hook sits after the percentage and before the defences, so whatever it changes in the
  // record is still resisted.
  Trigger(game, defender, 11, attacker, r);
  AdjustLengths(defender, r);
  const bool ignore = IgnoresDefences(defender, r->dwHitFlags);
  const bool ordinaryAttacker = IsOrdinaryMonster(attacker);
  for (const DamageTypeRow& row : DamageTypeTable) {
    // Leaving the loop works because the drain rows stand last in the table; a row added behind
    // them would be skipped for other attackers. For players nLife and nMana are percentages and
    // must not be resisted like damage.
    if (row.bDrain && !ordinaryAttacker) break;
    ResistOne(game, attacker, defender, r, row, ignore, r1, r2);
  }
  // SUnitDmgApplyDamage takes this sum from the defender's life, so later changes to the single
  // fields do not alter the life lost.
  r->nLifeDam = Clamp32(LifeDamageSum(r, ordinaryAttacker));
}

// ---------------------------------------------------------------------------
// Resolving and applying

void SUnitDmgResolvePendingHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* resolved) {
  PendingHit* hit = FindHit(attacker, defender);
  if (!hit) return;
  // Works on a copy, since the hooks below may free the queued record.
  DamageRecord record = hit->tRecord;
  if (!UnitIsInAttackRange(attacker, defender, IsMonster(attacker) ? 3 : 1)) {
    RemoveExact(game, attacker, hit);
    return;
  }
  const bool lands = record.wResultFlags & DMG_RESULT_HIT;
  // A dying attacker keeps its hit until its next mode change.
  if (lands && (IsPlayer(attacker) || IsMonster(attacker)) && attacker->dwMode == 0) return;
  if (lands) {
    // Replaces the flags set when the hit was queued, so a not-hostile exemption is gone and the
    // units must still be hostile now.
    record.dwHitFlags = DMG_HIT_ROLLED;
    MonsterModifiersOnHit(game, attacker, defender, &record);
    // Compute is 0 because the defences were already applied when the hit was queued.
    SUnitDmgApplyDamage(game, attacker, defender, 0, &record);
    // The hit flag is tested again because SUnitDmgApplyDamage clears it when the units are no
    // longer hostile or the defender has no room.
    if (game && IsMonster(attacker) && IsPlayer(defender) && (record.wResultFlags & DMG_RESULT_HIT)) ++game->dwMonsterHits;
    if (record.nHitOverlay > 0) UnitSetOverlay(defender, record.nHitOverlay, 0);
    if (!record.bHitClassSet) record.dwHitClass |= static_cast<u32>(UnitGetHitClass(attacker));
    WearItems(attacker, game, defender);
  }
  // These two hooks and the result step below run for misses as well.
  Trigger(game, attacker, 7, defender, &record);
  Trigger(game, defender, 3, attacker, &record);
  if (lands) SkillsReflectMeleeDamage(game, attacker, defender, &record);
  SUnitDmgApplyHitResult(game, attacker, defender, &record);
  if (resolved) *resolved = record;
  RemoveExact(game, attacker, hit);
}

// Applies a record to the defender: checks, hooks, leech, absorbed life, life loss, drains, then
// timed effects. With compute set it resists the damage first; without it nLifeDam must already be
// filled in.
void SUnitDmgApplyDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, BOOL compute, DamageRecord* record) {
  if (!attacker || !defender || !record) return;
  DamageRecord* r = record;
  if ((!SUnitsAreHostile(game, attacker, defender) && !(r->dwHitFlags & DMG_HIT_NOT_HOSTILE)) ||
      !UnitGetRoom(defender)) {
    r->wResultFlags &= ~(DMG_RESULT_HIT | DMG_RESULT_KILL);
    return;
  }
  if (InTownRoom(defender) && !HurtsInTown(attacker)) {
    // In town the hit flag stays set, so the blow still counts as landed but does no damage.
    r->wResultFlags &= ~DMG_RESULT_KILL;
    return;
  }
  if ((IsMonster(defender) && !MonsterFlag(defender, MONSTATS_FLAG_KILLABLE)) || SUnitIsDead(defender)) return;
  UnitSetLastAttacker(defender, attacker);
  if (compute) SUnitDmgApplyResistances(game, attacker, defender, r);
  if (!(r->wResultFlags & DMG_RESULT_NO_HOOKS) && (r->wResultFlags & DMG_RESULT_HIT)) {
    // Computed and rolled damage fires hooks 6 and 2, a queued hit fires 5 and 1, and computed
    // damage that was not rolled fires none of these.
    if (compute && (r->dwHitFlags & DMG_HIT_ROLLED)) {
      if (!(r->dwHitFlags & DMG_HIT_SKIP_HOOKS_6)) Trigger(game, attacker, 6, defender, r);
      Trigger(game, defender, 2, attacker, r);
    } else if (!compute) {
      Trigger(game, attacker, 5, defender, r);
      Trigger(game, defender, 1, attacker, r);
    }
  }
  // Must come before Leech, so that leech is based on no more than the life the defender has left.
  r->nDam = std::min(r->nDam, Stat(defender, STATS_HITPOINTS));
  Leech(game, r, defender, attacker);
  // A negative share (a kind cut below 0 by a flat reduction) never gives life.
  if (r->nAbsorbLife > 0) SUnitDmgAddLife(defender, r->nAbsorbLife);
  if (r->nLifeDam > 0) {
    i64 life = static_cast<i64>(Stat(defender, STATS_HITPOINTS)) - r->nLifeDam;
    // Less than one whole point left counts as dead: 2560 - 2400 leaves 160, which becomes 0.
    if (life < 256) life = 0;
    StatsSetUnitStat(defender, STATS_HITPOINTS, Clamp32(life), 0);
  }
  SUnitDmgDrainMana(defender, r->nMana);
  SUnitDmgDrainStamina(defender, r->nStam);
  SUnitDmgApplyStun(attacker, r->nSLen, defender);
  SUnitDmgApplyCold(attacker, r->nCLen, defender);
  SUnitDmgApplyFreeze(attacker, r->nFLen, defender);
  SUnitDmgApplyPoison(attacker, r->nPois, r->nPLen, defender);
  SUnitDmgApplyBurning(attacker, r->nBurnDam, r->nBLen, defender);
  if (Stat(defender, STATS_HITPOINTS) > 0) {
    // Corrects a kill forecast made when the hit was queued, as the defender's life may have
    // changed since then.
    r->wResultFlags &= ~DMG_RESULT_KILL;
    if (r->nLifeDam != 0 && IsMonster(defender) && game) {
      if (Stat(defender, STATS_HEAL_RATE) != 0) {
        // Removing the old event first keeps a single regeneration event, now due on the next
        // frame.
        EventRemoveUnitEventsOfType(game, defender, kEventRegenerate, 0);
        EventAddToUnit(game, defender, kEventRegenerate, game->nFrame + 1, 0, 0);
      }
    }
  } else {
    r->wResultFlags |= DMG_RESULT_KILL;
  }
  if (!(r->wResultFlags & DMG_RESULT_NO_HOOKS) && (r->wResultFlags & DMG_RESULT_KILL)) {
    // The death hooks run with the defender first and the attacker second.
    Trigger(game, defender, 10, attacker, r);
    Trigger(game, attacker, 9, defender, r);
  }
}

// Points into the attacker's list, so a change made through it alters the queued hit, and the
// pointer goes stale once the hit is removed.
DamageRecord* SUnitDmgGetPendingHit(Unit* attacker, Unit* defender) {
  PendingHit* h = FindHit(attacker, defender);
  return h ? &h->tRecord : nullptr;
}

// Frees the hits in which the unit is named as attacker and keeps the others, while
// SUnitDmgFreePending empties the whole list.
void SUnitDmgClearPendingHits(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  for (PendingHit** at = &unit->ptPendingHits; *at;) {
    PendingHit* h = *at;
    if (h->dwAttackerType == unit->eType && h->dwAttackerId == unit->dwUnitId) {
      *at = h->pNext;
      FreeHit(game, h);
    } else {
      at = &h->pNext;
    }
  }
}

void SUnitDmgFreePending(KGAMEDATA* game, Unit* unit) {
  if (!unit) return;
  while (PendingHit* h = unit->ptPendingHits) {
    // The head moves on before the record is freed, so its next pointer is not read afterwards.
    unit->ptPendingHits = h->pNext;
    FreeHit(game, h);
  }
}

// Removes all hits queued for the pair, while RemoveExact takes out one given record.
void SUnitDmgRemovePendingHit(KGAMEDATA* game, Unit* attacker, Unit* defender) {
  if (!attacker || !defender) return;
  for (PendingHit** at = &attacker->ptPendingHits; *at;) {
    PendingHit* h = *at;
    if (HitOf(h, attacker, defender)) {
      *at = h->pNext;
      FreeHit(game, h);
    } else {
      at = &h->pNext;
    }
  }
}

// Hits hostile units around a point and returns 1 if at least one was hit, otherwise 0; it is not
// a count. Hostility is judged from the owner, and damage is dealt in the owner's name.
i32 SUnitDmgDamageArea(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, const DamageRecord* record,
                       BOOL hitOwner, BOOL hitOwnerOwner, SUnitDmgAreaFilter filter, u32 flags) {
  if (!game || !source || !record) return 0;
  // A missile hits for its owner; a monster's own blast is its own.
  Unit* owner = SUnitGetOwner(game, source);
  if (!owner) owner = source;
  GameRoom* room = UnitGetRoom(source);
  if (!room) return 0;
  Unit* ownerOwner = SUnitGetOwner(game, owner);
  UnitFindFilter f{};
  // Flags of 0 select the default search.
  f.dwFlags = flags ? flags : kDefaultAreaFlags;
  f.nX = x;
  f.nY = y;
  f.nRadius = radius;
  UnitFindData data{};
  UnitFindAllocData(game->pMemPool, &data, room, x, y, radius, nullptr, &f);
  UnitFindCullRange(&data);
  i32 hit = 0;
  for (i32 i = 0; i < data.nCount; ++i) {
    Unit* u = data.phUnitsArray[i];
    if (!u || (u == owner && !hitOwner) || (ownerOwner && u == ownerOwner && !hitOwnerOwner)) continue;
    // Units whose line to the centre is reported as blocked are skipped.
    if (!SUnitsAreHostile(game, owner, u) || UnitTestLineToPoint(u, x, y, kAreaLineMask)) continue;
    // The source itself is skipped even when hitOwner is set, which covers a source that is its
    // own owner.
    if (u == source || (filter && !filter(game, source, u))) continue;
    // Each target gets a fresh copy, so changes made for one do not carry over to the next.
    DamageRecord copy = *record;
    MonsterDamageUnit(game, owner, u, &copy);
    hit = 1;
  }
  // Pairs with UnitFindAllocData; a return added inside the loop would have to free the data too.
  UnitFindFreeData(&data);
  return hit;
}

// The result is held between 0 and the unit's maximum, and a negative amount lowers life. Life
// already above the maximum is brought down to it.
void SUnitDmgAddLife(Unit* unit, i32 amount) {
  if (!unit || amount == 0) return;
  const i64 max = StatsGetUnitMaxHitPoints(unit);
  const i64 life = std::clamp<i64>(static_cast<i64>(Stat(unit, STATS_HITPOINTS)) + amount, 0, std::max<i64>(max, 0));
  StatsSetUnitStat(unit, STATS_HITPOINTS, Clamp32(life), 0);
}

void SUnitDmgAddMana(Unit* unit, i32 amount) {
  if (!unit || amount == 0) return;
  const i64 max = StatsGetUnitMaxMana(unit);
  const i64 mana = std::clamp<i64>(static_cast<i64>(Stat(unit, STATS_MANA)) + amount, 0, std::max<i64>(max, 0));
  StatsSetUnitStat(unit, STATS_MANA, Clamp32(mana), 0);
}

namespace {
// Ignores amounts of 0 or less. A rest below one whole point becomes 0, as with life: 1000 - 800
// leaves 200, which is stored as 0.
void Drain(Unit* unit, i32 stat, i32 amount) {
  if (!unit || amount <= 0) return;
  i64 left = static_cast<i64>(Stat(unit, stat)) - amount;
  if (left < 256) left = 0;
  StatsSetUnitStat(unit, stat, Clamp32(left), 0);
}
}  // namespace

void SUnitDmgDrainMana(Unit* unit, i32 amount) { Drain(unit, STATS_MANA, amount); }
void SUnitDmgDrainStamina(Unit* unit, i32 amount) { Drain(unit, STATS_STAMINA, amount); }

// Adds the skill's damage to what the record holds, rolled between its minimum and maximum without
// the attacker's damage bonuses.
void SUnitDmgAddSkillDamage(KGAMEDATA*, Unit* unit, i32 skill, i32 level, DamageRecord* record) {
  if (!unit || !record) return;
  const i64 lo = SkillsGetMinDamage(unit, skill, level, 0), hi = SkillsGetMaxDamage(unit, skill, level, 0);
  i64 add = lo;
  if (hi > lo) add += Roll(unit, hi - lo);
  record->nDam = Clamp32(record->nDam + add);
  SkillsFillElementalDamage(unit, record, skill, level);
}

// Replaces nDam instead of adding to it, and goes through the physical roll without a weapon, so
// flat damage and damage percentages count but strength does not. An unknown skill leaves the
// record unchanged.
void SUnitDmgSetSkillDamage(KGAMEDATA*, Unit* unit, i32 skill, i32 level, DamageRecord* record) {
  if (!unit || !record || !DataTablesGetSkillsRecord(skill)) return;
  record->nDam = SUnitDmgRollPhysical(unit, 0, nullptr, SkillsGetMinDamage(unit, skill, level, 0),
                                      SkillsGetMaxDamage(unit, skill, level, 0), 0, 0, kScaleFull);
  SkillsFillElementalDamage(unit, record, skill, level);
}
