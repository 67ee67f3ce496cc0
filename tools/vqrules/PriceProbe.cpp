/*
 * Prices items through ITEMSGetTransactionCost, either one item built from command-line options or
 * a run of generated ones, and prints a line of results. PriceCommand picks the parser, which
 * fills an options struct, starts the data host, runs PriceLine or PriceSoak and stops the host
 * before printing. Traders, quest records and client copies belong to a Units object, which frees
 * them on leaving scope, before the host stops. In a checked soak the server's prices are kept and
 * compared mode by mode with those of a copy that went through the item's message form.
 */
#include "PriceProbe.h"

#include <cstdio>
#include <cstdlib>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "InventoryProbe.h"
#include "ItemGenProbe.h"
#include "tools/ToolArgs.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace vqrules {

namespace {

// The soak prices modes 0 to 3; the price subcommand takes any 32-bit mode and is not bound by
// this.
constexpr i32 kModes = 4;

// The units of one probe step, freed together (inventories first: they
// unlink the items they hold), with the quest records made for them.
struct Units {
  std::vector<Unit*> units;
  std::vector<QuestRecord*> quests;
  // Ids start at 1 and Clear does not set them back, so units made by one object keep distinct
  // ids.
  u32 nextId = 1;
  Units() = default;
  // A copy would hold the same raw pointers and free them a second time.
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;
  ~Units() { Clear(); }
  void Clear() {
    FreeProbeUnits(nullptr, &units);
    for (QuestRecord* q : quests) QUESTRECORDFree(nullptr, q, __FILE__, __LINE__);
    // The pointers are dead by now; dropping them keeps a later Clear, the destructor's included,
    // from freeing them again.
    units.clear();
    quests.clear();
  }
  // The stat list has to exist before a caller such as Trader writes stats, so it is made here,
  // and the unit is recorded for Clear.
  Unit* New(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    units.push_back(u);
    return u;
  }
  // A bare item of the row on the null pool, as the client reads one.
  Unit* Item(i32 row) {
    Unit* it = New(UNIT_ITEM, row);
    ITEMSDataInit(nullptr, it);
    UnitAllocStaticPath(it, __FILE__, __LINE__);
    return it;
  }
  // The soak makes both its server and its client trader here, so the two carry the same stats and
  // differ only in id.
  Unit* Trader(i32 level, i32 reduce) {
    Unit* p = New(UNIT_PLAYER, 0);
    StatsSetUnitStat(p, 12, level, 0);
    StatsSetUnitStat(p, 87, reduce, 0);
    return p;
  }
  QuestRecord* Quest() {
    quests.push_back(QUESTRECORDAlloc(nullptr, __FILE__, __LINE__));
    return quests.back();
  }
};

// The lookup takes four characters padded with spaces, so "ab" goes in as "ab" and two spaces. An
// empty or longer code gives -1 without a lookup, and PriceLine takes a negative row as unknown.
i32 RowOfCode(const std::string& code) {
  if (code.empty() || code.size() > 4) return -1;
  char c[5] = "    ";
  for (std::size_t i = 0; i < code.size(); ++i) c[i] = code[i];
  return DataTablesGetItemsIndexFromCode(ItemCode(c));
}

// A small generator of its own, so that the soak does not depend on the
// game's roll.
struct Rng {
  u64 state;
  explicit Rng(u32 seed) : state(0xD1B54A32D192ED03ull ^ seed) {}
  u32 Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The high half is returned because the low bits of a generator modulo a power of two repeat
    // after short periods.
    return static_cast<u32>(state >> 32);
  }
  // Gives 0 to n - 1; an n of 0 gives 0 without a division by zero and without moving the state.
  u32 Below(u32 n) { return n ? Next() % n : 0; }
  template <typename T, std::size_t N>
  T Pick(const T (&a)[N]) {
    // Repeated entries weigh more: two of the eight in kNpcs are 154, so it comes up in about one
    // pick of four.
    return a[Below(N)];
  }
};

std::vector<u8> MessageOf(Unit* item) {
  std::vector<u8> out(ITEM_MESSAGE_RECORD_SIZE);
  // The buffer starts at the full record size and is cut to the length the writer returns. A
  // length of 0 leaves an empty message, which ClientCopy treats as a failure.
  out.resize(static_cast<std::size_t>(ITEMSWriteToSave(item, out.data(), ITEM_MESSAGE_RECORD_SIZE, 0, 0, 0)));
  return out;
}

// The client's copy: the item and each socketed item read from its own
// message on the null pool.
Unit* ClientCopy(Units& units, Unit* item, std::string* why) {
  auto read = [&](Unit* from) -> Unit* {
    const std::vector<u8> m = MessageOf(from);
    // Row 0 is only a starting point for the read. The item belongs to units as soon as it is
    // made, so a failed read needs no cleanup here.
    Unit* c = units.Item(0);
    i32 error = 0;
    ITEMSReadFromSave(c, m.data(), static_cast<i32>(m.size()), 0, nullptr, ITEM_RECORD_VERSION, &error);
    return m.empty() || error ? nullptr : c;
  };
  Unit* copy = read(item);
  if (!copy) {
    *why = "the client could not read the item's message";
    return nullptr;
  }
  // The walk follows the server item's inventory while the copies go into another one, so storing
  // a copy does not disturb the next step.
  for (Unit* s = item->pInventory ? INVENTORYGetFirstItem(item->pInventory) : nullptr; s; s = INVENTORYGetNextItem(s)) {
    Unit* c = read(s);
    if (!c) {
      *why = "the client could not read a socketed item's message";
      return nullptr;
    }
    // Made only once there is a socketed item to hold; later items find the inventory in place.
    if (!copy->pInventory) INVENTORYAlloc(nullptr, copy);
    INVENTORYStoreItem(copy->pInventory, c);
  }
  return copy;
}

std::string Describe(Unit* item, i32 npc, i32 difficulty, i32 level, i32 reduce) {
  const ItemData* d = ITEMSGetItemData(item);
  char t[160];
  std::snprintf(t, sizeof(t), "item row %u quality %d flags 0x%08x npc %d difficulty %d level %d reduce %d",
                item->dwClassId, d ? d->quality : -1, d ? d->flags : 0, npc, difficulty, level, reduce);
  return t;
}

// A price must be at least 1, except that repairing an item that cannot be repaired must cost
// exactly 0. So a repair price of 0 fails for a repairable item, and a repair price of 1 fails for
// one that is not.
bool CheckRange(Unit* item, i32 mode, i32 price, std::string* why) {
  const bool repairable = ITEMSCanBeRepaired(item) != 0;
  if (mode == ITEM_PRICE_REPAIR && !repairable) {
    if (price == 0) return true;
    *why = "a repair of an item that cannot be repaired costs " + std::to_string(price);
    return false;
  }
  if (price >= 1) return true;
  *why = "mode " + std::to_string(mode) + " priced " + std::to_string(price);
  return false;
}

}  // namespace

// The tables must be loaded, as the row comes from them. The price is printed as returned, with no
// range check, so a 0 still counts as success.
bool PriceLine(const PriceOptions& o, std::string* out, std::string* why) {
  const i32 row = RowOfCode(o.code);
  if (row < 0) {
    *why = "no item of code " + o.code;
    return false;
  }
  Units units;
  Unit* it = units.Item(row);
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  ITEMSSetQuality(it, o.quality);
  ITEMSDataSetVersion(it, 100);
  ITEMSDataSetLevelId(it, 1);
  // The switches can only add bits to o.flags: leaving out --identified does not clear an
  // identified bit given through --flag.
  u32 flags = o.flags;
  if (o.identified) flags |= ITEMFLAG_IDENTIFIED;
  if (o.ethereal) flags |= ITEMFLAG_ETHEREAL;
  ITEMSDataSetFlags(it, flags, 1);
  // A new item: whole durability, the defence its row allows at most.
  if (r->nDurability && !r->nNodurability) {
    StatsSetUnitStat(it, 73, r->nDurability, 0);
    StatsSetUnitStat(it, 72, r->nDurability, 0);
  }
  if (ITEMSIsA(it, 50)) StatsSetUnitStat(it, 31, r->nMaxac, 0);
  StatsSetUnitStat(it, 70, o.quantity, 0);
  Unit* trader = units.Trader(o.level, o.reduce);
  QuestRecord* quest = units.Quest();
  // The default quest of -1 leaves the record as allocated.
  if (o.quest >= 0) QUESTRECORDSetQuestState(quest, o.quest, o.questBit);
  *out = std::to_string(ITEMSGetTransactionCost(trader, it, o.difficulty, quest, o.npc, o.mode)) + "\n";
  return true;
}

bool PriceSoak(const PriceSoakOptions& o, std::string* out, std::string* why) {
  // This generator and gen start from the same seed, so a run can be repeated from o.seed. Adding
  // or reordering a draw changes what that generator gives from there on.
  Rng r(o.seed);
  i32 copies = 0, ones = 0, none = 0, zero = 0;
  // Mostly traders with a row; some without (0, the client's -1, others).
  static const i32 kNpcs[] = {154, 154, 178, 178, 150, 198, 0, -1};
  static const i32 kLevels[] = {0, 1, 3, 5, 30, 45, 99, 120};
  static const i32 kReduce[] = {0, 0, 0, 10, 50, 99, 150, -20};
  GenRng gen(o.seed);
  const ItemGenOptions made;
  for (i32 n = 0; n < o.count; ++n) {
    // Made anew each round, so the units and records of one item are freed before the next and do
    // not pile up with count.
    Units units;
    GenItems generated(nullptr);
    Unit* item = ItemGenMake(generated, gen, made);
    // Worn and partly used: durability and quantity below their maximum, as
    // the record carries them; some unidentified, some costing 1.
    const i32 most = StatsGetUnitMaxDurability(item);
    // The + 1 makes both ends reachable: a maximum of 20 draws 0 to 20. The other half of the
    // items keep the durability they were generated with.
    if (most > 0 && r.Below(2) == 0) StatsSetUnitStat(item, 72, static_cast<i32>(r.Below(static_cast<u32>(most) + 1)), 0);
    if (ITEMSIsStackable(item)) {
      // A maximum stack of 30 draws 1 to 30; a maximum of 0 or less falls back to 1.
      const i32 stack = ITEMSGetMaxStack(item);
      StatsSetUnitStat(item, 70, stack > 0 ? 1 + static_cast<i32>(r.Below(static_cast<u32>(stack))) : 1, 0);
    }
    if (r.Below(40) == 0) ITEMSDataSetFlags(item, ITEMFLAG_COSTS_ONE, 1);
    if (r.Below(5) == 0) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
    const i32 npc = r.Below(8) == 0 ? static_cast<i32>(r.Below(1000)) : r.Pick(kNpcs);
    const i32 difficulty = static_cast<i32>(r.Below(5)) - 1;
    const i32 level = r.Below(3) == 0 ? 1 + static_cast<i32>(r.Below(99)) : r.Pick(kLevels);
    const i32 reduce = r.Pick(kReduce);
    Unit* trader = units.Trader(level, reduce);
    QuestRecord* quest = units.Quest();
    // Starts from zeros and redraws about one byte in four, so most quest bits stay unset.
    u8 bytes[QUEST_RECORD_BYTES] = {};
    for (u8& b : bytes)
      if (r.Below(4) == 0) b = static_cast<u8>(r.Next());
    QUESTRECORDCopyFromBuffer(quest, bytes, QUEST_RECORD_BYTES, 0);
    i32 prices[kModes];
    for (i32 mode = 0; mode < kModes; ++mode) {
      prices[mode] = ITEMSGetTransactionCost(trader, item, difficulty, quest, npc, mode);
      // These count prices, not items: 1000 items give 4000 prices over the four modes.
      ones += prices[mode] == 1, none += prices[mode] == ITEM_PRICE_NONE, zero += prices[mode] == 0;
      if (o.check && !CheckRange(item, mode, prices[mode], why)) {
        *why = Describe(item, npc, difficulty, level, reduce) + ": " + *why;
        return false;
      }
    }
    // Unidentified items have had their range checked but are not compared with a client copy.
    if (!o.check || !(ITEMSDataGetFlags(item) & ITEMFLAG_IDENTIFIED)) continue;
    // The client prices its own copies: the item from its messages, the
    // quest record through its 96 bytes, its player with the same stats.
    Unit* copy = ClientCopy(units, item, why);
    if (!copy) return false;
    u8 wire[QUEST_RECORD_BYTES];
    QUESTRECORDCopyToBuffer(quest, wire, QUEST_RECORD_BYTES);
    QuestRecord* clientQuest = units.Quest();
    QUESTRECORDCopyFromBuffer(clientQuest, wire, QUEST_RECORD_BYTES, 0);
    Unit* clientTrader = units.Trader(level, reduce);
    ++copies;
    for (i32 mode = 0; mode < kModes; ++mode) {
      const i32 client = ITEMSGetTransactionCost(clientTrader, copy, difficulty, clientQuest, npc, mode);
      if (client != prices[mode]) {
        *why = Describe(item, npc, difficulty, level, reduce) + ": mode " + std::to_string(mode) + " server " +
               std::to_string(prices[mode]) + ", client " + std::to_string(client);
        return false;
      }
    }
  }
  *out = "priced " + std::to_string(o.count) + " items in " + std::to_string(kModes) + " modes: " +
         std::to_string(zero) + " at 0, " + std::to_string(ones) + " at 1, " + std::to_string(none) + " without a price";
  if (o.check) *out += ", " + std::to_string(copies) + " client copies alike";
  *out += "\n";
  return true;
}

namespace {

// Base 0 lets the text be decimal, hex or octal: "0x10" is 16 and "010" is 8. Trailing characters
// are refused, and a number too big for long long is clamped by strtoll to a limit that lies
// outside the ranges passed here.
bool Whole(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

int Fail(const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); }

int Price(const std::string& dir, const std::vector<std::string>& args) {
  PriceOptions o;
  bool moded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    // Takes the argument after the option and moves i past it. When the option is last, more is
    // false and args is not read beyond its end.
    auto number = [&](long long low, long long high, i32* field) {
      if (!more || !Whole(args[++i], low, high, &v)) return false;
      *field = static_cast<i32>(v);
      return true;
    };
    if (a == "--item" && more) {
      o.code = args[++i];
    } else if (a == "--identified") {
      o.identified = true;
    } else if (a == "--ethereal") {
      o.ethereal = true;
    } else if (a == "--quality") {
      if (!number(1, 9, &o.quality)) return Fail("price: --quality takes 1-9");
    } else if (a == "--quantity") {
      if (!number(0, 100000, &o.quantity)) return Fail("price: --quantity takes 0-100000");
    } else if (a == "--flag") {
      if (!more || !Whole(args[++i], 0, 0xFFFFFFFFll, &v)) return Fail("price: --flag takes a 32-bit number");
      // Repeated --flag options add up: 0x1 and then 0x10 give 0x11.
      o.flags |= static_cast<u32>(v);
    } else if (a == "--npc") {
      // The ll suffix keeps the lower bound negative. A plain 0x80000000 is unsigned, and negating
      // it gives 2147483648 again, above the upper bound.
      if (!number(-0x80000000ll, 0x7FFFFFFFll, &o.npc)) return Fail("price: --npc takes a monster class");
    } else if (a == "--difficulty") {
      if (!number(-1000, 1000, &o.difficulty)) return Fail("price: --difficulty takes a number");
    } else if (a == "--level") {
      if (!number(0, 1000000, &o.level)) return Fail("price: --level takes 0-1000000");
    } else if (a == "--reduce") {
      if (!number(-1000, 1000, &o.reduce)) return Fail("price: --reduce takes -1000 to 1000");
    } else if (a == "--mode") {
      if (!number(-0x80000000ll, 0x7FFFFFFFll, &o.mode)) return Fail("price: --mode takes a number");
      // Zero is both the default and a mode one can ask for, so the value alone cannot tell
      // whether --mode was given.
      moded = true;
    } else if (a == "--quest" && more) {
      const std::string q = args[++i];
      const std::size_t dot = q.find('.');
      long long quest = 0, bit = 0;
      // "3.12" splits at the first dot into quest 3 and bit 12; text without a dot is refused
      // before substr uses the position.
      if (dot == std::string::npos || !toolargs::Number(q.substr(0, dot), 0, NUM_QUEST_WORDS - 1, &quest) ||
          !toolargs::Number(q.substr(dot + 1), 0, 15, &bit))
        return Fail("price: --quest takes Q.B (quest 0-47, bit 0-15)");
      o.quest = static_cast<i32>(quest), o.questBit = static_cast<i32>(bit);
    } else {
      return Fail("price: unknown option " + a);
    }
  }
  if (o.code.empty()) return Fail("price needs --item CODE");
  if (!moded) return Fail("price needs --mode M");
  LogSetPrefix("VqRules");
  std::string why, out;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  // PriceLine frees its units before it returns, so they are gone when the host stops; the text
  // outlives both in out.
  const bool ok = PriceLine(o, &out, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) return toolargs::Fail("vqrules", "refused: " + why);
  std::fputs(out.c_str(), stdout);
  return 0;
}

int Soak(const std::string& dir, const std::vector<std::string>& args) {
  PriceSoakOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &v)) return Fail("price-soak: --seed takes a number");
      o.seed = static_cast<u32>(v);
    } else if (args[i] == "--count" && more) {
      if (!toolargs::Number(args[++i], 0, 10000000, &v)) return Fail("price-soak: --count takes 0-10000000");
      o.count = static_cast<i32>(v);
    } else if (args[i] == "--check") {
      o.check = true;
    } else {
      return Fail("price-soak: unknown option " + args[i]);
    }
  }
  LogSetPrefix("VqRules");
  std::string why, out;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  const bool ok = PriceSoak(o, &out, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) {
    std::fprintf(stderr, "vqrules: price-soak: %s\n", why.c_str());
    // A failed soak has its own exit status, and its reason goes to stderr without the hint about
    // --help that Fail adds.
    return 255;
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

}  // namespace

int PriceCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args) {
  // Any name other than "price" runs the soak, so the caller has to sort out unknown commands
  // first.
  return command == "price" ? Price(dir, args) : Soak(dir, args);
}

}  // namespace vqrules
