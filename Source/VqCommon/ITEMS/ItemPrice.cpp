/*
 * Prices one item by carrying three running totals (buy, sell and repair) through a fixed series
 * of steps. The base row and item kind give the start totals. Quality, stat, skill and socket
 * costs are added next, then wear, NPC and quest multipliers and the quantity are applied, and the
 * mode picks the total to answer with. Gambling leaves this path early for its own formula. The
 * repair sum over worn items calls the same routine once for each item in need. The only state
 * kept between calls is the set of atomic flags that limits logging.
 */
#include "VqCommon/ITEMS/ItemPrice.h"

#include <atomic>
#include <climits>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kTypeBook = 18;
constexpr i32 kTypeBodyPart = 40;
constexpr i32 kTypeArmour = 50;
// Class number of an item type bound to no class; the sell total is quartered for numbers below
// it.
constexpr i32 kNoClass = 7;
constexpr i32 kMaxTotals = 511;
constexpr i32 kMaxSkillEntries = 64;
constexpr i32 kLastBodyLocation = 12;
// Above this a value is divided by 1024 before it is multiplied, which loses the remainder: 70000
// at 512/1024 gives 68 * 512 = 34816, not 35000.
constexpr i64 kLargeValue = 0xFFFF;

// Intermediates are exact 64-bit values (saturating at the 64-bit limits);
// every total is kept in the signed 32-bit range as it is stored.
i64 Clamp(i64 v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v; }
// On overflow the operand signs pick the limit; a zero operand cannot overflow, so it needs no
// case.
i64 Mul(i64 a, i64 b) {
  i64 r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
  return r;
}
// A sum overflows only when both operands have the same sign, so the sign of a alone picks the
// limit.
i64 Add(i64 a, i64 b) {
  i64 r = 0;
  if (__builtin_add_overflow(a, b, &r)) return a < 0 ? LLONG_MIN : LLONG_MAX;
  return r;
}
i32 Narrow(i64 v) { return static_cast<i32>(Clamp(v)); }

// x scaled by m (a fraction of 1024): divided first when x is large.
i64 Scale(i64 x, i64 m) { return Clamp(x > kLargeValue && m != 0 ? Mul(x / 1024, m) : Mul(x, m) / 1024); }

// The result is used as an index into the monster level and NPC buy limit arrays, so it must stay
// within 0..2.
i32 Difficulty(i32 d) { return d < 0 ? 0 : d > 2 ? 2 : d; }

// Classes without an npc row, each logged once: one bit a class in 0..65535,
// one flag for any other number (the client passes -1 without an NPC).
std::atomic<u32> g_loggedClasses[65536 / 32];
std::atomic<bool> g_loggedOther{false};

void LogMissingNpc(i32 npcClass) {
  bool first = false;
  if (npcClass >= 0 && npcClass < 65536) {
    const u32 bit = 1u << (npcClass & 31);
    // fetch_or returns the old word, so of several threads that meet a class at once only one sees
    // its bit clear and logs.
    first = !(g_loggedClasses[npcClass >> 5].fetch_or(bit) & bit);
  } else {
    first = !g_loggedOther.exchange(true);
  }
  if (first) LogPrintf("Item price: monster class %d has no npc row; no trade price\n", npcClass);
}

// The totals a price is worked in.
struct Totals {
  i64 b, s, p;
};

// Each total scaled by m plus a, the large-value choice made on the buy total.
Totals Contribution(const Totals& t, i64 m, i64 a) {
  // The buy total decides for all three, so a small sell or repair total is also divided first
  // when the buy total is large.
  const bool large = t.b > kLargeValue && m != 0;
  auto one = [&](i64 x) { return Clamp(Add(large ? Mul(x / 1024, m) : Mul(x, m) / 1024, a)); };
  return {one(t.b), one(t.s), one(t.p)};
}
void AddTo(Totals& t, const Totals& c) {
  t.b = Clamp(Add(t.b, c.b));
  t.s = Clamp(Add(t.s, c.s));
  t.p = Clamp(Add(t.p, c.p));
}

// A sum of cost terms divided by the divisor and added to the total. The sum
// divides as a signed number: a negative one lowers the total instead of
// turning into a huge cost.
void AddSum(i32* total, i64 sum, i32 divisor) {
  // A divisor below 1 counts as 1, which keeps the division valid.
  const i64 d = divisor > 0 ? divisor : 1;
  *total = Narrow(Add(*total, Clamp(sum) / d));
}

const ItemsRecord* RowOfCode(u32 code) { return code ? DataTablesGetItemsRecordFromCode(code, nullptr) : nullptr; }

// The row a gamble prices: the normcode's (or the code's), else the item's own.
const ItemsRecord* GambleRow(Unit* item) {
  // Null comes back only when the item itself has no row; a code that names none falls back to
  // that row.
  const ItemsRecord* own = ITEMSGetItemsRecord(item);
  if (!own) return nullptr;
  const ItemsRecord* norm = RowOfCode(own->dwNormcode ? own->dwNormcode : own->dwCode);
  return norm ? norm : own;
}

// Both a zero code and the text "0   " mean that there is no upgrade.
bool IsRealUberCode(u32 code) { return code != 0 && code != ItemCode("0   "); }

// The share (in 1/10000) and cost of an upgraded base the player's level
// reaches; nothing when the code names no row.
void UpgradeShare(u32 code, i64 level, i64 halving, i64* share, i64* cost) {
  *share = 0, *cost = 0;
  if (!IsRealUberCode(code)) return;
  const ItemsRecord* r = RowOfCode(code);
  if (!r) return;
  // With level 50, row level 30 and halving 2 the share is 20 * 100 / 2 + 1 = 1001, about 10%. At
  // the row's own level it is 1, and below that it goes negative and is set to 0.
  const i64 s = Add(Mul(level - r->nLevel, 100) / halving, 1);
  *share = s < 0 ? 0 : s;
  *cost = r->nCost;
}

// The first case of the start table that applies; the divisor comes back.
Totals StartTotals(Unit* item, const ItemsRecord* row, ItemData* d, i64 q, i32 difficulty, bool book, bool quiver,
                   bool stackable, i32* divisor) {
  // The order of the tests matters, since the first match returns. Only the plain stackable case
  // changes the divisor.
  const i64 cost = row->nCost;
  *divisor = 1;
  if (d->flags & ITEMFLAG_EAR) {
    const i64 v = Clamp(Mul(d->nameLevel, cost));
    return {v, v, 0};
  }
  if (ITEMSIsA(item, kTypeBodyPart)) {
    const MonStatsRecord* mon = DataTablesGetMonStatsRecord(d->fileIndex);
    // A body part costs 8 more for each level its monster has at this difficulty; without a
    // monster row the base cost stands alone.
    const i64 v = Clamp(mon ? Add(cost, Mul(8, mon->nLevel[difficulty])) : cost);
    return {v, v, 0};
  }
  if (book) {
    // A tome whose book number came from outside may name no row: its
    // charges then cost nothing.
    const BooksRecord* book = DataTablesGetBooksRecord(d->suffix[0]);
    // With cost 200, 10 a charge and 20 charges this gives 400. The quantity is now included, so
    // the caller must not multiply by it again.
    const i64 v = Clamp(Add(book ? Mul(book->nCostPerCharge, q) : 0, cost));
    return {v, v, 0};
  }
  if (quiver) {
    // The row's cost stands for 1024 pieces: cost 300 and 350 pieces give 105000 / 1024 = 102. The
    // repair total uses the full stack instead of the present quantity.
    const i64 v = Clamp(Mul(cost, q) / 1024);
    return {v, v, Clamp(Mul(ITEMSGetMaxStack(item), cost) / 1024)};
  }
  if (stackable) {
    // The caller later multiplies the totals by a quantity, so the added costs are spread over a
    // full stack here.
    const i32 most = ITEMSGetMaxStack(item);
    if (most > 1) *divisor = most;
  }
  return {cost, cost, cost};
}

// The contribution of the row's multiplier and addend, when the row exists.
template <typename Row>
void AddRow(Totals& c, const Totals& t, const Row* r) {
  if (r) AddTo(c, Contribution(t, r->nCostMult, r->nCostAdd));
}
void AddAffix(Totals& c, const Totals& t, i32 affix) {
  const MagicAffixRecord* r = affix ? DataTablesGetMagicAffixRecord(affix) : nullptr;
  if (r) AddTo(c, Contribution(t, r->nMultiply, r->nAdd));
}

// The stat costs of an identified item, by quality, added to the totals.
void AddQualityCosts(Unit* item, ItemData* d, Totals& t, i32 divisor) {
  // Affix and row costs gather in c while t stays unchanged, so each is scaled from the same
  // totals and none compounds on another.
  Totals c = {0, 0, 0};
  AddAffix(c, t, d->autoAffix);
  bool stats = false;
  switch (d->quality) {
    // Takes off half: 101 becomes 101 - 50 = 51 when the divisor is 1.
    case ITEM_QUALITY_LOW: c = {-(t.b / 2), -(t.s / 2), -(t.p / 2)}; break;
    case ITEM_QUALITY_HIGH:
    case ITEM_QUALITY_TEMPERED: stats = true; break;
    case ITEM_QUALITY_MAGIC:
      AddAffix(c, t, d->prefix[0]);
      AddAffix(c, t, d->suffix[0]);
      stats = true;
      break;
    // A set item is priced by its row's multiplier and addend, without separate stat costs.
    case ITEM_QUALITY_SET: AddRow(c, t, DataTablesGetSetItemsRecord(d->fileIndex)); break;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        AddAffix(c, t, d->prefix[i]);
        AddAffix(c, t, d->suffix[i]);
      }
      stats = true;
      break;
    case ITEM_QUALITY_UNIQUE:
      if (const UniqueItemsRecord* u = DataTablesGetUniqueItemsRecord(d->fileIndex)) {
        AddRow(c, t, u);
      } else {
        // A unique item whose index names no row is priced like a magic one, by first prefix,
        // first suffix and stats.
        AddAffix(c, t, d->prefix[0]);
        AddAffix(c, t, d->suffix[0]);
        stats = true;
      }
      break;
    default: break;
  }
  // Stat costs are worked out before c is added, so affix costs do not raise the base that the
  // stats are scaled from.
  if (stats) {
    i32 b = Narrow(t.b), s = Narrow(t.s), p = Narrow(t.p);
    ITEMSAddStatCosts(item, &b, &s, &p, divisor);
    t = {b, s, p};
  }
  t.b = Clamp(Add(t.b, c.b / divisor));
  t.s = Clamp(Add(t.s, c.s / divisor));
  t.p = Clamp(Add(t.p, c.p / divisor));
}

// Width of the level part of a skill layer, 6 when the tables are absent or give a width outside
// 1..8. With 6, layer 3459 splits into skill 54 and level 3.
i32 ChargedShift() {
  const i32 s = sgptDataTables ? sgptDataTables->nStatParamLevelBits : 0;
  return s >= 1 && s <= 8 ? s : 6;
}

}  // namespace

i32 ITEMSGetTransactionCost(Unit* unit, Unit* item, i32 difficulty, QuestRecord* questRecord, i32 npcClass,
                            i32 mode) {
  return ITEMSCalcTransactionCost(unit, item, difficulty, questRecord, npcClass, mode);
}

i32 ITEMSCalcTransactionCost(Unit* unit, Unit* item, i32 difficulty, QuestRecord* questRecord, i32 npcClass,
                             i32 mode) {
  ItemData* d = ITEMSGetItemData(item);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  // These exits are ordered: an item that cannot be repaired answers 0 in repair mode even when
  // its flag makes it cost 1 otherwise.
  if (!unit || !d || !row) return ITEM_PRICE_NONE;
  if (mode == ITEM_PRICE_REPAIR && !ITEMSCanBeRepaired(item)) return 0;
  if (d->flags & ITEMFLAG_COSTS_ONE) return 1;
  difficulty = Difficulty(difficulty);
  const i64 level = StatsGetUnitStat(unit, STATS_LEVEL, 0);
  i64 reduce = StatsGetUnitStat(unit, STATS_PRICE_REDUCTION, 0);
  // The cap leaves at least one percent of the price. There is no lower bound, so a negative stat
  // raises the price.
  if (reduce > 99) reduce = 99;
  const i32 quantityStat = StatsGetUnitStat(item, STATS_QUANTITY, 0);
  // Items without a quantity count as one, so the later multiplications leave their totals alone.
  const i64 q = quantityStat < 1 ? 1 : quantityStat;

  // Gambling returns before the NPC lookup and so needs no npc row.
  if (mode == ITEM_PRICE_GAMBLE) {
    i64 price = 0;
    if (d->version >= 1) {
      price = ITEMSGetGambleCost(item, Narrow(level));
      if (reduce != 0) price = Add(price, -MathMulDiv(Narrow(price), static_cast<i32>(reduce), 100));
    } else {
      // GambleRow cannot give null here, because the item's own row was found above. The price
      // reduction does not apply to these items.
      price = GambleRow(item)->nGambleCost;
    }
    // No gamble pays the player.
    return price < 1 ? 1 : Narrow(price);
  }

  const bool book = ITEMSIsA(item, kTypeBook) != 0, quiver = ITEMSIsAmmunition(item) != 0, stackable = row->nStackable != 0;
  i32 divisor = 1;
  Totals t = StartTotals(item, row, d, q, difficulty, book, quiver, stackable, &divisor);
  // Armour is priced by its defence: cost 1000 with 45 of at most 50 gives 900. The test for a
  // zero maximum guards the division, and the result replaces all three start totals.
  if (ITEMSIsA(item, kTypeArmour) && row->nMaxac - row->nMinac + 1 != 0 && row->nMaxac != 0) {
    const i64 v = Clamp(Mul(row->nCost, StatsGetUnitBaseStat(item, STATS_ARMORCLASS, 0)) / row->nMaxac);
    t = {v, v, v};
  }
  auto skillBonus = [&] {
    i32 b = Narrow(t.b), s = Narrow(t.s), p = Narrow(t.p);
    ITEMSAddSkillBonusCosts(item, &b, &s, &p, divisor);
    t = {b, s, p};
  };
  const bool magic = ITEMSIsMagicOrBetter(item) != 0;
  // Plain items get skill costs first, so their quality costs are scaled from the raised totals;
  // magic or better items get them last. An unidentified magic item gets none, so its price does
  // not give the bonus away.
  if (!magic) skillBonus();
  if (d->flags & ITEMFLAG_IDENTIFIED) {
    AddQualityCosts(item, d, t, divisor);
    if (magic) skillBonus();
  }
  {
    // Socketed items come after the stat costs, so their value is neither scaled by stats nor
    // split by the divisor.
    i32 b = Narrow(t.b), s = Narrow(t.s), p = Narrow(t.p);
    ITEMSAddSocketedCosts(item, &b, &s, &p);
    t = {b, s, p};
  }
  const bool ethereal = ITEMSIsEthereal(item) != 0;
  // This cut and the class one below multiply: an ethereal class item with sell total 1600 drops
  // to 100.
  if (ethereal) t.s /= 4;
  if (ITEMSGetTypeClass(item) < kNoClass) t.s /= 4;

  if (mode == ITEM_PRICE_SELL) {
    // An ethereal item with no durability left is worth nothing, which the last line turns into a
    // price of 1.
    if (ethereal && ITEMSHasDurability(item) && StatsGetUnitMaxDurability(item) != 0 &&
        StatsGetUnitStat(item, STATS_DURABILITY, 0) <= 0)
      t.s = 0;
  } else if (mode == ITEM_PRICE_REPAIR && !quiver && !ITEMSIsThrowable(item) && ITEMSHasDurability(item)) {
    const i64 dur = StatsGetUnitStat(item, STATS_DURABILITY, 0);
    const i64 most = StatsGetUnitMaxDurability(item);
    if (most == 0 || dur >= most) {
      t.p = 0;
    } else if (StatsGetUnitStat(item, STATS_ITEM_REPLENISH_DURABILITY, 0) != 0) {
      // A self-repairing item pays for all but one point however worn it is: maximum 40 and total
      // 800 give 39 * 800 / 40 = 780. One point short of full costs nothing.
      t.p = Clamp(dur < most - 1 ? Mul(most - 1, t.p) / most : 0);
    } else {
      // Otherwise the missing share is charged: durability 10 of 40 with total 800 costs 30 * 800
      // / 40 = 600.
      t.p = Clamp(Mul(most - dur, t.p) / most);
    }
  }

  const NpcRecord* npc = DataTablesGetNpcRecord(npcClass);
  if (!npc) {
    LogMissingNpc(npcClass);
    return mode == ITEM_PRICE_SELL ? 1 : ITEM_PRICE_NONE;
  }
  // The record's names take the NPC's side, so its sell multiplier scales what the player pays and
  // its buy multiplier what the player gets.
  t.b = Scale(t.b, npc->nSellMult);
  t.s = Scale(t.s, npc->nBuyMult);
  t.p = Scale(t.p, npc->nRepMult);
  // A flag of 0 marks an unused slot. The multipliers of several matching quests compound, since
  // each scales the result of the one before.
  for (i32 k = 0; k < 3; ++k) {
    const i32 flag = npc->nQuestFlag[k];
    if (flag == 0 || !questRecord) continue;
    if (QUESTRECORDGetQuestState(questRecord, flag, 0) == 1 || QUESTRECORDGetQuestState(questRecord, flag, 1) == 1) {
      t.b = Scale(t.b, npc->nQuestSellMult[k]);
      t.s = Scale(t.s, npc->nQuestBuyMult[k]);
      t.p = Scale(t.p, npc->nQuestRepMult[k]);
    }
  }

  // Books and ammunition had their quantity counted in the start totals.
  if (!book && !quiver) {
    t.b = Clamp(Mul(t.b, q));
    if (stackable && ITEMSCanBeRepaired(item)) {
      const i64 most = ITEMSGetMaxStack(item);
      if (q < most && StatsGetUnitStat(item, STATS_ITEM_REPLENISH_QUANTITY, 0) == 0) {
        // The repair total must be multiplied first, because the sell total subtracts it. With 60
        // of 100, sell 5 and repair 4 each, repair is 40 * 4 = 160 and sell 500 - 160 = 340.
        t.p = Clamp(Mul(t.p, most - q));
        t.s = Clamp(Add(Mul(most, t.s), -t.p));
      } else {
        // A full or self-refilling stack sells as a full one and has no quantity to pay for.
        t.s = Clamp(Mul(most, t.s));
        t.p = 0;
      }
    } else {
      t.s = Clamp(Mul(t.s, q));
    }
  }
  // Recharging is added after the NPC and quest scaling, so those multipliers do not touch it; the
  // price reduction below still does.
  if (mode == ITEM_PRICE_REPAIR && !ethereal) t.p = Clamp(Add(t.p, ITEMSGetChargeRechargeCost(item, 10000)));

  i64 price = 0;
  if (mode == ITEM_PRICE_SELL) {
    // The NPC's limit for the difficulty caps what the player gets, and the price reduction plays
    // no part in selling.
    const i64 most = npc->nMaxBuy[difficulty];
    price = t.s < most ? t.s : most;
  } else {
    price = mode == ITEM_PRICE_REPAIR ? t.p : t.b;
    if (reduce != 0) price = Add(price, -MathMulDiv(Narrow(price), static_cast<i32>(reduce), 100));
  }
  // The floor of 1 also holds for repairs: an undamaged but repairable item answers 1, not 0, so
  // callers must test the need first.
  return price < 1 ? 1 : Narrow(price);
}

i32 ITEMSGetRepairCost(void* context, Unit* unit, i32 npcClass, i32 difficulty, QuestRecord* questRecord,
                       ItemRepairCallback callback) {
  if (!unit || !unit->pInventory) return 0;
  i64 sum = 0;
  for (i32 loc = 0; loc <= kLastBodyLocation; ++loc) {
    Unit* item = INVENTORYGetItemFromBodyLoc(unit->pInventory, loc);
    if (!item) continue;
    i32 full = 1;
    const bool worn = ITEMSCanBeRepaired(item) && ITEMSHasDurability(item) && StatsGetUnitMaxDurability(item) != 0 &&
                      StatsGetUnitStat(item, STATS_DURABILITY, 0) != StatsGetUnitMaxDurability(item);
    const bool used = ITEMSCanReplenishQuantity(item) &&
                      StatsGetUnitStat(item, STATS_QUANTITY, 0) < ITEMSGetMaxStack(item);
    const bool charges = ITEMSHasChargedSkills(item, &full) && !full;
    if (!worn && !used && !charges) continue;
    // One call covers durability, quantity and charges together. If the NPC has no row, the
    // answers of ITEM_PRICE_NONE add up in 64 bits and narrow back to ITEM_PRICE_NONE.
    sum = Add(sum, ITEMSGetTransactionCost(unit, item, difficulty, questRecord, npcClass, ITEM_PRICE_REPAIR));
    if (callback) callback(context, item, unit);
  }
  return Narrow(sum);
}

i32 ITEMSGetGambleCost(Unit* item, i32 level) {
  const ItemsRecord* row = GambleRow(item);
  if (!row) return ITEM_PRICE_NONE;
  if (row->dwCode == ItemCode("rin ") || row->dwCode == ItemCode("amu ")) return row->nGambleCost;
  // Stackable bases are priced at their average stack: 20 to 80 gives 50. A row without stack
  // sizes counts as 1.
  i64 stack = (static_cast<i64>(row->nMaxstack) + row->nMinstack) / 2;
  if (stack < 1) stack = 1;
  const i64 base = Mul(row->nCost, stack);
  const i64 q = row->nLevel;
  i64 uber = 0, uberCost = 0, ultra = 0, ultraCost = 0;
  UpgradeShare(row->dwUbercode, level, 2, &uber, &uberCost);
  UpgradeShare(row->dwUltracode, level, 4, &ultra, &ultraCost);
  // A mean weighted by the shares: base 1000, an upgrade of cost 5000 at share 1001 and no second
  // upgrade give (8999 * 1000 + 5000 * 1001) / 10000 = 1400.
  const i64 avg = Add(Add(Mul(Add(Add(10000, -ultra), -uber), base), Mul(ultraCost, ultra)), Mul(uberCost, uber)) / 10000;
  const i64 lv = level < 5 ? 5 : level;
  // Here q is the row's level, not a quantity. With q 20, player level 30 and avg 1400, t is 20
  // and the result (1666 + 1400) * 40 / 15 = 8176. It can go negative for a high base and a low
  // player level; the transaction path raises that to 1.
  const i64 t = Add((q >= 45 ? q - 45 : 0) - q / 2, lv);
  return Narrow(Mul(Add(Mul(t, 250) / 3, avg), Add(Add(Mul(2, lv), 1) / 3, 20)) / 15);
}

void ITEMSAddStatCosts(Unit* item, i32* buy, i32* sell, i32* repair, i32 divisor) {
  StatEntry entries[kMaxTotals];
  const i32 n = StatsGetUnitTotals(item, entries, kMaxTotals);
  const i32 shift = ChargedShift();
  const i32 mask = (1 << shift) - 1;
  // Each term is worked from these copies, so the order of the entries does not affect the sum.
  const i64 b = *buy, s = *sell, p = *repair;
  i64 sb = 0, ss = 0, sp = 0;
  for (i32 i = 0; i < n; ++i) {
    const i32 stat = entries[i].wStatId, layer = entries[i].wLayer;
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    i64 v = StatsGetUnitBonusStat(item, stat, layer);
    // A negative value (a curse, a bad roll) would price as a huge cost.
    if (v <= 0 || !row) continue;
    // Brings a fixed-point stat back to whole units: with shift 8, 2560 becomes 10.
    if (row->nValShift) v >>= (row->nValShift & 31);
    i64 f = v, m = row->nMultiply, a = row->nAdd;
    const i32 encode = row->nEncode;
    if (encode >= 1 && encode <= 3) {
      // Encoding 1 keeps the skill in the layer and is priced by value. Encodings 2 and 3 pack
      // skill and level there and are priced by level. In each case the skill's cost fields
      // replace the stat's.
      const i32 skill = encode == 1 ? layer : layer >> shift;
      if (encode != 1) f = layer & mask;
      const SkillsRecord* sk = DataTablesGetSkillsRecord(skill);
      if (!sk) continue;
      m = sk->nCostMult, a = sk->nCostAdd;
    } else if (encode == 4) {
      // Two 10-bit fields, each stored with 256 added, are averaged: 266 and 296 stand for 10 and
      // 40 and give 25.
      const i64 x = ((v >> 2) & 0x3FF) - 256, y = ((v >> 12) & 0x3FF) - 256;
      f = (x + y) / 2;
    }
    // Skill entries count a quarter as much towards the sell total.
    const i64 sellDiv = encode >= 1 && encode <= 3 ? 4096 : 1024;
    // The test includes the factor, unlike the other cost steps: total 1000 with factor 100
    // already counts as large.
    const bool large = Mul(b, f) > kLargeValue && m != 0;
    auto term = [&](i64 total, i64 div) {
      return Add(large ? Mul(Mul(total, f) / div, m) : Mul(Mul(m, total), f) / div, a);
    };
    sb = Add(sb, term(b, 1024));
    ss = Add(ss, term(s, sellDiv));
    sp = Add(sp, term(p, 1024));
  }
  AddSum(buy, sb, divisor);
  AddSum(sell, ss, divisor);
  AddSum(repair, sp, divisor);
}

void ITEMSAddSkillBonusCosts(Unit* item, i32* buy, i32* sell, i32* repair, i32 divisor) {
  if (ITEMSGetStaffMods(item) == kNoClass) return;
  StatEntry entries[kMaxSkillEntries];
  const i32 n = StatsGetUnitStatEntries(item, STATS_ITEM_SINGLESKILL, entries, kMaxSkillEntries);
  const i64 b = *buy, s = *sell, p = *repair;
  i64 sb = 0, ss = 0, sp = 0;
  for (i32 i = 0; i < n; ++i) {
    const SkillsRecord* sk = DataTablesGetSkillsRecord(entries[i].wLayer);
    const i64 k = entries[i].nValue;
    if (!sk || k <= 0) continue;
    // The weight grows by two for each skill point: 1 point counts once, 3 points five times. It
    // multiplies the addend as well.
    const i64 m = sk->nCostMult, a = sk->nCostAdd, w = 2 * k - 1;
    const bool large = b > kLargeValue && m != 0;
    auto term = [&](i64 total, i64 div) { return Mul(Add(large ? Mul(m / div, total) : Mul(m, total) / div, a), w); };
    sb = Add(sb, term(b, 1024));
    ss = Add(ss, term(s, 4096));
    sp = Add(sp, term(p, 1024));
  }
  AddSum(buy, sb, divisor);
  AddSum(sell, ss, divisor);
  AddSum(repair, sp, divisor);
}

void ITEMSAddSocketedCosts(Unit* item, i32* buy, i32* sell, i32* repair) {
  if (!item || !item->pInventory) return;
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s)) {
    const ItemsRecord* r = ITEMSGetItemsRecord(s);
    if (!r) continue;
    // Only half the base cost counts; the socketed item's own quality and stats add nothing here.
    const i64 half = r->nCost / 2;
    *buy = Narrow(Add(*buy, half));
    *sell = Narrow(Add(*sell, half));
    *repair = Narrow(Add(*repair, half));
  }
}

i32 ITEMSGetChargeRechargeCost(Unit* item, i32 base) {
  StatEntry entries[kMaxSkillEntries];
  const i32 n = item ? StatsGetUnitStatEntries(item, STATS_CHARGED_SKILL, entries, kMaxSkillEntries) : 0;
  const i32 shift = ChargedShift();
  const i32 mask = (1 << shift) - 1;
  i64 sum = 0;
  for (i32 i = 0; i < n; ++i) {
    const i32 layer = entries[i].wLayer;
    // The low byte holds the charges left and the rest the maximum: 5125 is 20 * 256 + 5, so 5 of
    // 20.
    const i64 v = entries[i].nValue, c = v & 0xFF, most = v >> 8;
    const SkillsRecord* sk = DataTablesGetSkillsRecord(layer >> shift);
    // This also skips a maximum of 0, which would otherwise divide by zero below.
    if (c >= most || !sk) continue;
    // Level 3 and required level 12 give k = 3 + 2 + 4 = 9. With base 10000, multiplier 512 and
    // addend 0 the full cost is 87 * 512 = 44544, and 15 of 20 charges missing cost 33408.
    const i64 k = (layer & mask) + 2 + 2 * (sk->nReqlevel / 6);
    const i64 cost = Scale(Mul(k, base), sk->nCostMult);
    sum = Add(sum, Mul(most - c, Add(cost, sk->nCostAdd)) / most);
  }
  return Narrow(sum);
}
