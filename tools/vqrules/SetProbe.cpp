/*
 * Dresses one player in random set items, step by step, and checks that the set bonuses follow.
 * SetSoak puts on, swaps, takes off, breaks or mends an item, then EquipCalls makes the library's
 * set updates for the sets touched. With checking on, Check compares the partner states and bonus
 * lists with what is worn, and the stat totals with those of a fresh player given copies of the
 * same items. Holder owns the units of a player, so the long-lived wearer and the short-lived one
 * are built by the same code and freed apart.
 */
#include "SetProbe.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "InventoryProbe.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

// Worn places are 1 to kLastBodyLoc. The two swap slots lie past them, so a comparison with
// kLastBodyLoc tells the two kinds apart.
constexpr i32 kSwapRight = 11, kSwapLeft = 12;
constexpr i32 kLastBodyLoc = 10;

// The units of one player and its items, freed together: inventories first,
// since they unlink the items they hold.
struct Holder {
  std::vector<Unit*> units;
  u32 nextId = 1;
  ~Holder() { FreeProbeUnits(nullptr, &units); }
  // The holder keeps the unit and frees it, so callers must not. Each unit gets a stat list at
  // once, because the stat calls that follow write to it.
  Unit* NewUnit(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    units.push_back(u);
    return u;
  }
  Unit* NewPlayer() {
    Unit* p = NewUnit(UNIT_PLAYER, 0);
    // Fixed values, so any two players made here start with the same totals and Check may compare
    // them.
    StatsSetUnitStat(p, 0, 100, 0);
    StatsSetUnitStat(p, 2, 100, 0);
    StatsSetUnitStat(p, 12, 99, 0);
    INVENTORYAlloc(nullptr, p);
    return p;
  }
  // A set item of the row as creation gives it: its own and partner mods.
  Unit* NewSetItem(i32 setItemRow, u32 seed) {
    const SetItemsRecord* r = DataTablesGetSetItemsRecord(setItemRow);
    const i32 row = DataTablesGetItemsIndexFromCode(r->dwItem);
    Unit* it = NewUnit(UNIT_ITEM, row);
    ITEMSDataInit(nullptr, it);
    UnitAllocStaticPath(it, __FILE__, __LINE__);
    ITEMSSetQuality(it, ITEM_QUALITY_SET);
    ITEMSSetFileIndex(it, setItemRow);
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    ITEMSDataSetVersion(it, 1);
    // The seed goes into the item's generator before the mods are rolled, and is also kept as the
    // start seed. Check reads it back and passes it in here again to get a copy with the same
    // rolls.
    SeedInit(ITEMSDataGetHRand(it), seed);
    ITEMSDataSetStartSeed(it, seed);
    ITEMMODSApplyQualityMods(4, nullptr, it, nullptr, 0, 0);
    return it;
  }
};

// The set's row, or -1 for an item without a set record; callers test for that before they use it
// as a set.
i32 SetOfItem(Unit* item) {
  const SetItemsRecord* r = ITEMSGetSetItemsRecord(item);
  return r ? r->nSet : -1;
}

// Whether the item adds to its set: worn in a body place and neither broken nor inactive. An item
// in a swap slot does not count.
bool Counts(Unit* item) {
  return INVENTORYGetItemPlacement(item) == INV_PLACE_BODY &&
         !ITEMSDataTestFlags(item, ITEMFLAG_BROKEN | ITEMFLAG_INACTIVE);
}

// The location number for worn items and for those in swap slots, and -1 for the rest. A result of
// 0 or more therefore does not mean that the item counts.
i32 BodyLoc(Unit* item) {
  const u8 placement = static_cast<u8>(INVENTORYGetItemPlacement(item));
  return placement == INV_PLACE_BODY || placement == INV_PLACE_SWAP ? INVENTORYItemStaticX(item) : -1;
}

// The body locations an item may take: its type's two, and the weapon-swap
// slots for arm items.
std::vector<i32> Fits(Unit* item) {
  u8 a = 0, b = 0;
  ITEMSGetBodyLocs(item, &a, &b);
  std::vector<i32> out;
  // Drops 0 and a second location equal to the first: 4 and 5 give {4, 5, 11, 12} once the swap
  // slots are added, 1 and 1 give {1}, and 0 and 0 give an empty list.
  for (i32 l : {static_cast<i32>(a), static_cast<i32>(b)})
    if (l >= 1 && l <= kLastBodyLoc && std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  if (std::find(out.begin(), out.end(), 4) != out.end() || std::find(out.begin(), out.end(), 5) != out.end()) {
    out.push_back(kSwapRight);
    out.push_back(kSwapLeft);
  }
  return out;
}

// Links the stats of a worn item that is not broken under its wearer.
void LinkStats(Unit* p, Unit* item) {
  // A swap slot passes the first test but not the second, so its item is unlinked just like a
  // broken one. The call can be repeated after any change of place or flags.
  const i32 loc = BodyLoc(item);
  if (loc >= 0 && loc <= kLastBodyLoc && !ITEMSDataTestFlags(item, ITEMFLAG_BROKEN))
    StatsSetItemListActive(p, item, 1);
  else
    StatsRemoveItemStats(p, item);
}

// A bonus list can sit in any of the SET_STATE_COUNT states, so its set is told by the
// STATS_SET_ID stat and not by the state. Null when the set has no list.
StatList* BonusList(Unit* p, i32 set) {
  for (i32 k = 0; k < SET_STATE_COUNT; ++k) {
    StatList* l = StatsGetListWithState(p, SET_STATE_FIRST + k);
    if (l && StatsListGetBaseStatEx(l, STATS_SET_ID, 0) == set) return l;
  }
  return nullptr;
}

i32 BonusListCount(Unit* p) {
  i32 n = 0;
  for (i32 k = 0; k < SET_STATE_COUNT; ++k) n += StatsGetListWithState(p, SET_STATE_FIRST + k) != nullptr;
  return n;
}

// The equip code's calls after the items of the sets changed: (1, 1) for each
// item of a set that no longer counts (taken off, broken, in a swap slot or a
// page), then (0, 0) for each that counts; and when a bonus list was freed, a
// worn set that had found no free state gets its turn.
void EquipCalls(Unit* p, const std::set<i32>& sets, const std::vector<Unit*>& items) {
  // Taken before the updates, to tell afterwards whether a list was freed.
  const i32 before = BonusListCount(p);
  // The leaving items are handled for all the sets before the first counting one, so states they
  // free are there for the second pass. The items must include those just taken off, or the first
  // pass would miss them.
  for (i32 pass = 0; pass < 2; ++pass)
    for (Unit* e : items) {
      if (!sets.count(SetOfItem(e))) continue;
      // An item that lies in no inventory, or in another one, fails the first half and is treated
      // as not counting.
      const bool counts = INVENTORYGetItemIfInInventory(p->pInventory, e) && Counts(e);
      if (pass == 0 && !counts) ITEMMODSUpdateSetItem(p, e, 1, 1);
      if (pass == 1 && counts) ITEMMODSUpdateSetItem(p, e, 0, 0);
    }
  // If no list was lost overall, there is no free state to hand on.
  if (BonusListCount(p) >= before) return;
  // Goes on until the states are full or the inventory ends. A set served here has a list
  // afterwards, so its further items are passed over by the BonusList test.
  for (Unit* e = INVENTORYGetFirstItem(p->pInventory); e && BonusListCount(p) < SET_STATE_COUNT;
       e = INVENTORYGetNextItem(e)) {
    const i32 set = SetOfItem(e);
    if (set >= 0 && Counts(e) && !BonusList(p, set)) {
      for (Unit* f = INVENTORYGetFirstItem(p->pInventory); f; f = INVENTORYGetNextItem(f))
        if (SetOfItem(f) == set && Counts(f)) ITEMMODSUpdateSetItem(p, f, 0, 0);
    }
  }
}

// Partner states switched on as the item's mask asks.
bool PartnersFollowMask(Unit* p, Unit* item, std::string* why) {
  // Other values of nAddFunc have no partner states to check.
  const SetItemsRecord* r = ITEMSGetSetItemsRecord(item);
  if (!r || (r->nAddFunc != 1 && r->nAddFunc != 2)) return true;
  const bool worn = INVENTORYGetItemIfInInventory(p->pInventory, item) &&
                    INVENTORYGetItemPlacement(item) == INV_PLACE_BODY;
  // Off the body the mask is 0, so every partner state the item has must be off.
  const u32 mask = worn ? ITEMSGetEquippedSetMask(p, item, 1) : 0;
  u32 want = 0;
  if (r->nAddFunc == 1) {
    for (i32 pos = 0; pos < NUM_SET_MEMBERS; ++pos) {
      if (pos == r->wSetPosition) continue;
      // The item's own position has no slot, so later positions move down by one. With position 2,
      // positions 0, 1, 3 and 4 map to slots 0 to 3, and a mask of positions 0, 2 and 3 wants
      // slots 0 and 2.
      const i32 slot = pos < r->wSetPosition ? pos : pos - 1;
      if ((mask >> pos) & 1u) want |= 1u << slot;
    }
  } else {
    // Here the number of members counts and not which they are. One is taken off for the item
    // itself: three bits in the mask give n = 2 and want the two lowest states, and an empty mask
    // stays at 0.
    const i32 n = std::max(0, static_cast<i32>(__builtin_popcount(mask)) - 1);
    want = (1u << n) - 1;
  }
  for (i32 k = 0; k < SET_PARTNER_STATES; ++k) {
    StatList* l = StatsGetListWithState(item, SET_STATE_FIRST + k);
    // A state without a list has no mods to switch, so there is nothing to compare.
    if (!l) continue;
    const bool on = !(StatsListGetFlags(l) & STATLIST_INACTIVE);
    if (on != (((want >> k) & 1u) != 0)) {
      *why = std::string("set item ") + r->szIndex + " (unit " + std::to_string(item->dwUnitId) + "): partner state " +
             std::to_string(SET_STATE_FIRST + k) + (on ? " on" : " off") + " for mask " + std::to_string(mask);
      return false;
    }
  }
  return true;
}

std::vector<StatEntry> Totals(Unit* u) {
  // One entry more than reported, so the buffer is not empty even for a unit without stats. The
  // resize then cuts it to the number really written.
  std::vector<StatEntry> out(static_cast<std::size_t>(StatsGetUnitFullStatCount(u)) + 1);
  out.resize(static_cast<std::size_t>(StatsGetUnitTotals(u, out.data(), static_cast<i32>(out.size()))));
  return out;
}

std::string EntryText(const StatEntry& e) {
  return std::to_string(e.wStatId) + "/" + std::to_string(e.wLayer) + "=" + std::to_string(e.nValue);
}

// Tests the state between steps and leaves the wearer and its items as they are. The first broken
// rule goes to why.
bool Check(Unit* p, const std::vector<Unit*>& items, std::string* why) {
  for (Unit* e : items)
    if (!PartnersFollowMask(p, e, why)) return false;
  // The worn sets: those with an item that counts.
  std::set<i32> worn;
  // Collected from the inventory itself, so items lying on the ground do not enter.
  for (Unit* e = INVENTORYGetFirstItem(p->pInventory); e; e = INVENTORYGetNextItem(e))
    if (SetOfItem(e) >= 0 && Counts(e)) worn.insert(SetOfItem(e));
  std::map<i32, i32> stateOfSet;
  for (i32 k = 0; k < SET_STATE_COUNT; ++k) {
    StatList* l = StatsGetListWithState(p, SET_STATE_FIRST + k);
    if (!l) continue;
    const i32 set = StatsListGetBaseStatEx(l, STATS_SET_ID, 0);
    if (!worn.count(set)) {
      *why = "a bonus list of set " + std::to_string(set) + " without a worn item of it";
      return false;
    }
    // Each set may hold one state; a second list would give its bonus twice.
    if (stateOfSet.count(set)) {
      *why = "two bonus lists of set " + std::to_string(set);
      return false;
    }
    stateOfSet[set] = SET_STATE_FIRST + k;
  }
  // When more sets are worn than there are states, the surplus goes without, so the number of
  // lists is the smaller of the two.
  const std::size_t lists = std::min<std::size_t>(worn.size(), SET_STATE_COUNT);
  if (stateOfSet.size() != lists) {
    *why = std::to_string(stateOfSet.size()) + " bonus lists for " + std::to_string(worn.size()) + " worn sets";
    return false;
  }
  // A fresh player given copies of the worn items at once, the sets with a
  // list first in the order of their states, reaches the same totals.
  Holder fresh;
  // Keeps the copies' ids clear of the originals', which count up from 1.
  fresh.nextId = 1000000;
  Unit* q = fresh.NewPlayer();
  std::vector<Unit*> copies;
  for (Unit* e = INVENTORYGetFirstItem(p->pInventory); e; e = INVENTORYGetNextItem(e)) {
    const i32 loc = BodyLoc(e);
    // Items in the page are left out, while those in swap slots are copied with the worn ones.
    if (loc < 0) continue;
    Unit* c = fresh.NewSetItem(ITEMSGetFileIndex(e), ITEMSDataGetStartSeed(e));
    // Copied before LinkStats, which reads the broken flag to decide whether the stats are linked.
    ITEMSDataSetFlags(c, ITEMSDataGetFlags(e), 1);
    if (!INVENTORYPlaceItemAtBodyLoc(q->pInventory, c, loc)) {
      *why = "a copy does not go to body location " + std::to_string(loc);
      return false;
    }
    LinkStats(q, c);
    copies.push_back(c);
  }
  std::vector<std::pair<i32, i32>> order;  // {state or past the states, set}
  // With too few states, the order of the calls decides which sets get one. Sets with a list sort
  // by state and the others come last, so 1000 must stay above every state number. If sets 3 and 7
  // hold the first and second state and 9 has none, the order is 3, 7, 9.
  for (i32 set : worn) order.push_back({stateOfSet.count(set) ? stateOfSet[set] : 1000, set});
  std::sort(order.begin(), order.end());
  for (const auto& [state, set] : order) EquipCalls(q, {set}, copies);
  const std::vector<StatEntry> a = Totals(p), b = Totals(q);
  // Compared position by position for the stat key and the value, up to the longer list, so a
  // missing or extra entry is also a difference.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && StatEntryKey(a[i]) == StatEntryKey(b[i]) && a[i].nValue == b[i].nValue)
      continue;
    *why = "totals differ from a fresh wearer's: " + (i < a.size() ? EntryText(a[i]) : std::string("none")) +
           " against " + (i < b.size() ? EntryText(b[i]) : std::string("none"));
    return false;
  }
  return true;
}

}  // namespace

// Every choice is drawn from one generator, so the same options and tables repeat the same steps.
// False with the reason when there are no set items, a location refuses an item or a check fails.
bool SetSoak(const SetSoakOptions& o, std::string* why) {
  Holder w;
  Unit* p = w.NewPlayer();
  SeedRecord rng;
  SeedInit(&rng, o.seed);
  // Two of every set item row that belongs to its set.
  std::vector<Unit*> items;
  const DataTables* t = sgptDataTables;
  for (i32 copy = 0; copy < 2; ++copy)
    for (i32 row = 0; row < t->nNumSetItems; ++row) {
      const SetItemsRecord& r = t->ptSetItems[row];
      // Rows outside the set table, or whose base item is unknown, are skipped, since NewSetItem
      // needs a valid item row.
      if (r.nSet < 0 || r.nSet >= t->nNumSets) continue;
      if (DataTablesGetItemsIndexFromCode(r.dwItem) < 0) continue;
      items.push_back(w.NewSetItem(row, SeedRoll(&rng, 0x7FFFFFFF)));
    }
  if (items.empty()) {
    *why = "the tables hold no set items";
    return false;
  }
  // Draws among the items that pass the test, or gives null without a draw when none do.
  auto pick = [&](auto&& wanted) -> Unit* {
    std::vector<Unit*> c;
    for (Unit* e : items)
      if (wanted(e)) c.push_back(e);
    return c.empty() ? nullptr : c[SeedRoll(&rng, static_cast<i32>(c.size()))];
  };
  // The stats are unlinked whatever becomes of the item. The result of the page placement is not
  // looked at, so an item that finds no space stays on the ground.
  auto takeOff = [&](Unit* e) {
    INVENTORYRemoveItem(e);
    StatsRemoveItemStats(p, e);
    // Half go to the page, the rest to the ground.
    if (SeedRoll(&rng, 2)) INVENTORYAutoPlaceItemInPage(p->pInventory, e, 0, 0);
  };
  // The location must be free, so callers take off its old item first. The item leaves its present
  // place before it is put on, as it may be lying in the page.
  auto putOn = [&](Unit* e, i32 loc) {
    INVENTORYRemoveItem(e);
    if (!INVENTORYPlaceItemAtBodyLoc(p->pInventory, e, loc)) return false;
    LinkStats(p, e);
    return true;
  };
  // Counts the swap slots as worn, so their items can also be taken off or broken.
  const auto atBody = [&](Unit* e) { return INVENTORYGetItemIfInInventory(p->pInventory, e) && BodyLoc(e) >= 0; };
  i32 counted[5] = {};
  std::size_t mostSets = 0;
  for (i32 step = 0; step < o.ops; ++step) {
    // The sets whose items change in this step. A swap can touch two, and EquipCalls must hear of
    // both in one call.
    std::set<i32> touched;
    const i32 op = static_cast<i32>(SeedRoll(&rng, 5));
    Unit* e = nullptr;
    if (op == 0 || op == 4) {
      // Put on; onto a taken location it becomes a swap.
      e = pick([&](Unit* u) { return !atBody(u); });
      if (e) {
        const std::vector<i32> fits = Fits(e);
        std::vector<i32> taken;
        for (i32 l : fits)
          if (INVENTORYGetItemFromBodyLoc(p->pInventory, l)) taken.push_back(l);
        // Op 4 prefers a taken location so that swaps come up often, and falls back to any fitting
        // one.
        const std::vector<i32>& from = op == 4 && !taken.empty() ? taken : fits;
        // An item that fits nowhere leaves the step without effect.
        if (from.empty()) continue;
        const i32 loc = from[SeedRoll(&rng, static_cast<i32>(from.size()))];
        if (Unit* old = INVENTORYGetItemFromBodyLoc(p->pInventory, loc)) {
          takeOff(old);
          touched.insert(SetOfItem(old));
        }
        if (!putOn(e, loc)) {
          *why = "step " + std::to_string(step) + ": body location " + std::to_string(loc) + " refused an item";
          return false;
        }
      }
    } else if (op == 1) {
      e = pick(atBody);
      if (e) takeOff(e);
    } else if (op == 2) {
      e = pick([&](Unit* u) { return atBody(u) && !ITEMSDataTestFlags(u, ITEMFLAG_BROKEN); });
      if (e) {
        // The item stays where it is. Setting the flag before LinkStats makes that call unlink its
        // stats, and the item stops counting for its set.
        ITEMSDataSetFlags(e, ITEMFLAG_BROKEN, 1);
        LinkStats(p, e);
      }
    } else {
      e = pick([&](Unit* u) { return ITEMSDataTestFlags(u, ITEMFLAG_BROKEN) != 0; });
      if (e) {
        ITEMSDataSetFlags(e, ITEMFLAG_BROKEN, 0);
        // A mended item that is not worn has no stats to link.
        if (atBody(e)) LinkStats(p, e);
      }
    }
    // No item suited the op, so nothing changed and there is nothing to update or check.
    if (!e) continue;
    ++counted[op];
    touched.insert(SetOfItem(e));
    // Runs after the items, flags and stats have settled, because it works out from them which
    // items count.
    EquipCalls(p, touched, items);
    std::set<i32> worn;
    for (Unit* u = INVENTORYGetFirstItem(p->pInventory); u; u = INVENTORYGetNextItem(u))
      if (SetOfItem(u) >= 0 && Counts(u)) worn.insert(SetOfItem(u));
    // A figure above SET_STATE_COUNT shows that the run reached the case of a worn set without a
    // free state.
    mostSets = std::max(mostSets, worn.size());
    if (o.check && !Check(p, items, why)) {
      *why = "step " + std::to_string(step) + " (op " + std::to_string(op) + "): " + *why;
      return false;
    }
  }
  // Covers a run of 0 steps, where the loop made no check.
  if (o.check && !Check(p, items, why)) return false;
  std::printf("set-soak: %d steps: %d put on, %d swapped, %d taken off, %d broken, %d mended; at most %zu sets worn\n",
              o.ops, counted[0], counted[4], counted[1], counted[2], counted[3], mostSets);
  return true;
}

int SetSoakCommand(const std::string& dir, const std::vector<std::string>& args) {
  SetSoakOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    if (args[i] == "--seed" && i + 1 < args.size()) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &v))
        return toolargs::Fail("vqrules", "set-soak: --seed takes a number (vqrules --help)");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--ops" && i + 1 < args.size()) {
      if (!toolargs::Number(args[++i], 0, 100000000ll, &v))
        return toolargs::Fail("vqrules", "set-soak: --ops takes a number 0-100000000 (vqrules --help)");
      o.ops = static_cast<i32>(v);
    } else if (args[i] == "--check") {
      o.check = true;
    } else {
      return toolargs::Fail("vqrules", "set-soak: unknown option " + args[i] + " (vqrules --help)");
    }
  }
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return toolargs::Fail("vqrules", why);
  // The wearer and its items are freed inside this call, before the tables are stopped.
  const bool ok = SetSoak(o, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) {
    std::fprintf(stderr, "vqrules: set-soak: %s\n", why.c_str());
    return 255;
  }
  return 0;
}

}  // namespace vqrules
