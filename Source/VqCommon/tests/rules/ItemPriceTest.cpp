// Item prices over the sample data: the kit's npc 154 sells at 1024, buys at
// 256 and repairs at 1024, with quest 9 lowering all three; rows are adjusted
// in memory only where a case needs a value the kit does not hold.
#include <climits>
#include <cstring>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

namespace {

constexpr i32 kNpc = 154;
constexpr i32 kPlainNpc = 178;
constexpr i32 kNone = 0x7FFFFFFF;

class ItemPrice : public itemtest::ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    m_trader = NewPlayer();
    StatsSetUnitStat(m_trader, 12, 1, 0);
  }
  void TearDown() override {
    QUESTRECORDFree(nullptr, m_quest, __FILE__, __LINE__);
    ItemKit::TearDown();
  }
  i32 Price(Unit* item, i32 mode, i32 npc = kNpc, i32 difficulty = 0, QuestRecord* quest = nullptr) {
    return ITEMSGetTransactionCost(m_trader, item, difficulty, quest, npc, mode);
  }
  // An identified item of the quality with durability d of m (m 0: none).
  Unit* Item(const char* code, i32 quality = ITEM_QUALITY_NORMAL, i32 d = 0, i32 m = 0) {
    Unit* it = NewItem(code);
    ITEMSSetQuality(it, quality);
    if (m) {
      StatsSetUnitStat(it, 73, m, 0);
      StatsSetUnitStat(it, 72, d, 0);
    }
    return it;
  }
  // A modifier list on the item, as item properties give one.
  void Bonus(Unit* item, i32 stat, i32 value, i32 layer = 0) {
    StatList* l = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(item, l, 1);
    StatsListSetStat(l, stat, value, layer);
  }
  // The number of the magic affix of that name.
  u16 Affix(const char* name) {
    for (u16 n = 1;; ++n) {
      const MagicAffixRecord* r = DataTablesGetMagicAffixRecord(n);
      if (!r) {
        ADD_FAILURE() << name;
        return 0;
      }
      if (std::strcmp(r->szName, name) == 0) return n;
    }
  }
  QuestRecord* Quest() {
    if (!m_quest) m_quest = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
    return m_quest;
  }

  Unit* m_trader = nullptr;
  QuestRecord* m_quest = nullptr;
};

// clw: cost 16000, a class-specific type (sell quartered), durability 20.
TEST_F(ItemPrice, EachModeOfAClassClaw) {
  struct Case {
    const char* what;
    i32 mode, d;
    bool ethereal;
    i32 price;
  };
  for (const Case& c : {
           Case{"buy", 0, 20, false, 16000},
           Case{"sell: class quarter, then 256/1024", 1, 20, false, 1000},
           Case{"sell ethereal: a sixteenth", 1, 20, true, 250},
           Case{"sell ethereal without durability left", 1, 0, true, 1},
           Case{"repair of a whole item is at least 1", 3, 20, false, 1},
           Case{"repair 10 of 20", 3, 10, false, 8000},
           Case{"an ethereal item is never repaired", 3, 10, true, 0},
           Case{"any other mode buys", 7, 20, false, 16000},
           Case{"gamble of version 0: its row's gamble cost 0 is raised to 1", 2, 20, false, 1},
       }) {
    Unit* it = Item("clw", ITEM_QUALITY_NORMAL, c.d, 20);
    if (c.ethereal) ITEMSDataSetFlags(it, ITEMFLAG_ETHEREAL, 1);
    EXPECT_EQ(Price(it, c.mode), c.price) << c.what;
  }
  // Flag 0x20000: 1 in every mode, in mode 3 only when it can be repaired.
  for (i32 mode : {0, 1, 2, 3}) {
    Unit* worn = Item("clw", ITEM_QUALITY_NORMAL, 10, 20);
    ITEMSDataSetFlags(worn, ITEMFLAG_COSTS_ONE, 1);
    EXPECT_EQ(Price(worn, mode), 1) << mode;
  }
  Unit* ring = Item("rin");
  ITEMSDataSetFlags(ring, ITEMFLAG_COSTS_ONE, 1);
  EXPECT_EQ(Price(ring, 3), 0);
}

TEST_F(ItemPrice, NullArgumentsAndMissingNpcRows) {
  Unit* it = Item("clw", ITEM_QUALITY_NORMAL, 10, 20);
  EXPECT_EQ(ITEMSGetTransactionCost(nullptr, it, 0, nullptr, kNpc, 0), kNone);
  EXPECT_EQ(ITEMSGetTransactionCost(m_trader, nullptr, 0, nullptr, kNpc, 0), kNone);
  EXPECT_EQ(ITEMSGetTransactionCost(m_trader, NewUnit(UNIT_MONSTER), 0, nullptr, kNpc, 0), kNone);
  // No npc row (class 0, or -1 from a client without an NPC): no price to
  // pay, nothing paid out; twice, so the log line comes once.
  for (i32 npc : {0, -1, 0, 99999}) {
    EXPECT_EQ(Price(it, 0, npc), kNone) << npc;
    EXPECT_EQ(Price(it, 1, npc), 1) << npc;
    EXPECT_EQ(Price(it, 3, npc), kNone) << npc;
    EXPECT_EQ(Price(it, 7, npc), kNone) << npc;
  }
}

TEST_F(ItemPrice, StartCases) {
  struct Case {
    const char* what;
    Unit* item;
    i32 mode, difficulty, price;
  };
  Row("ear")->nCost = 300;
  Unit* ear = Item("ear");
  ITEMSDataSetFlags(ear, ITEMFLAG_EAR, 1);
  ITEMSDataSetNameLevel(ear, 7);
  // No kit item is of type 40: rvs takes that type for the run, and its file
  // index names a monster (levels 1, 30, 60).
  Row("rvs")->nType = 40;
  Unit* potion = Item("rvs");
  ITEMSGetItemData(potion)->fileIndex = 5;
  Unit* stray = Item("rvs");
  ITEMSGetItemData(stray)->fileIndex = 99999;
  // Tomes: books row 1 costs 20 a charge.
  Unit* tome = Item("ibk");
  ITEMSSetSuffix(tome, 1, 0);
  StatsSetUnitStat(tome, 70, 10, 0);
  Unit* strayTome = Item("ibk");
  ITEMSSetSuffix(strayTome, 99, 0);
  StatsSetUnitStat(strayTome, 70, 10, 0);
  // A quiver of 300 of 500 at 100 a full quiver.
  Unit* quiver = Item("aqv");
  StatsSetUnitStat(quiver, 70, 300, 0);
  // Armour: cost 800 x base defence 5 / maxac 6; the belt is of type 19.
  Unit* shield = Item("shd");
  StatsSetUnitStat(shield, 31, 5, 0);
  Unit* belt = Item("blt");
  StatsSetUnitStat(belt, 31, 2, 0);
  for (const Case& c : {
           Case{"ear: name level x cost", ear, 0, 0, 2100},
           Case{"ear is not repaired", ear, 3, 0, 0},
           Case{"type 40, normal", potion, 0, 0, 508},
           Case{"type 40, nightmare", potion, 0, 1, 740},
           Case{"type 40, hell", potion, 0, 2, 980},
           Case{"type 40, difficulty 9 counts as hell", potion, 0, 9, 980},
           Case{"type 40, difficulty -1 counts as normal", potion, 0, -1, 508},
           Case{"type 40 without a monster row", stray, 0, 0, 500},
           Case{"tome: 20 x 10 + 200, not times its quantity", tome, 0, 0, 400},
           Case{"tome sold", tome, 1, 0, 100},
           Case{"tome without a books row: charges cost 0", strayTome, 0, 0, 200},
           Case{"quiver: 100 x 300 / 1024", quiver, 0, 0, 29},
           Case{"quiver sold", quiver, 1, 0, 7},
           Case{"shield by defence", shield, 0, 0, 666},
           Case{"belt by defence", belt, 0, 0, 300},
       })
    EXPECT_EQ(Price(c.item, c.mode, kNpc, c.difficulty), c.price) << c.what;
}

// Arrows and bolts are priced by the arrow; a bow whole, the long bow too,
// though its type names the quiver it needs (both bows cost 1800).
TEST_F(ItemPrice, AmmunitionIsPricedByTheArrowAndABowWhole) {
  const struct {
    const char* code;
    bool ammunition;
    i32 buy;
  } cases[] = {{"bow", false, 1800}, {"lbw", false, 1800}, {"aqv", true, 29}, {"cqv", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Unit* it = Item(c.code);
    if (c.ammunition) StatsSetUnitStat(it, 70, 300, 0);
    EXPECT_EQ(ITEMSIsAmmunition(it) != 0, c.ammunition);
    EXPECT_EQ(Price(it, 0), c.buy);
  }
}

// tax: cost 400, stackable to 60 (20 with stat 254 at -40), throwable and
// replenished.
TEST_F(ItemPrice, QuantityRulesOfStacks) {
  struct Case {
    const char* what;
    i32 quantity, replenish, mode, price;
  };
  for (const Case& c : {
           Case{"buy 10", 10, 0, 0, 4000},
           Case{"repair 10 of 20: P x 10", 10, 0, 3, 4000},
           Case{"sell 10 of 20: 20 x S - P, at least 1", 10, 0, 1, 1},
           Case{"stat 253: no repair, 20 x S", 10, 1, 1, 2000},
           Case{"stat 253 repair is at least 1", 10, 1, 3, 1},
           Case{"a full stack: no repair", 20, 0, 1, 2000},
       }) {
    Unit* it = Item("tax");
    StatsSetUnitStat(it, 254, -40, 0);
    StatsSetUnitStat(it, 70, c.quantity, 0);
    if (c.replenish) StatsSetUnitStat(it, 253, 1, 0);
    EXPECT_EQ(Price(it, c.mode), c.price) << c.what;
  }
  // ovr: cost 100000000 stacks to 500; not repairable, so sell is S x Q.
  struct Big {
    i32 quantity, mode, npc, difficulty, price;
  };
  for (const Big& c : {
           Big{500, 0, kNpc, 0, kNone},  // 5e10 saturates, never wraps
           Big{1, 0, kNpc, 0, 99999744},  // large: 1e8 / 1024 x 1024
           Big{1, 1, kNpc, 0, 50000},
           Big{1, 1, kNpc, 1, 100000},
           Big{1, 1, kNpc, 2, 150000},
           Big{1, 1, kNpc, 5, 150000},
           Big{1, 1, kPlainNpc, 0, 8000},
           Big{1, 3, kNpc, 0, 0},
       }) {
    Unit* it = Item("ovr");
    StatsSetUnitStat(it, 70, c.quantity, 0);
    EXPECT_EQ(Price(it, c.mode, c.npc, c.difficulty), c.price) << c.quantity << " " << c.mode << " " << c.difficulty;
  }
}

// swd: cost 2500, no class, no staffmods.
TEST_F(ItemPrice, QualitiesAndAffixes) {
  const u16 sharp = Affix("pfxSharp"), sturdy = Affix("pfxSturdy"), speed = Affix("sfxSpeed");
  const u16 charm = Affix("amgCharm");
  struct Case {
    const char* what;
    i32 quality, fileIndex;
    u16 autoAffix, prefix[3], suffix[3];
    bool identified;
    i32 price;
  };
  for (const Case& c : {
           Case{"normal", 2, 0, 0, {}, {}, true, 2500},
           Case{"automatic affix 1024 + 1000", 2, 0, charm, {}, {}, true, 6000},
           Case{"unidentified: no affixes", 2, 0, charm, {}, {}, false, 2500},
           Case{"low quality halves and ignores its automatic affix", 1, 0, charm, {}, {}, true, 1250},
           Case{"high quality without stats", 3, 0, 0, {}, {}, true, 2500},
           Case{"magic: prefix 2048 + 500, suffix 1280 + 400", 4, 0, 0, {sharp}, {speed}, true, 11525},
           Case{"set row 0: 1536 + 2000", 5, 0, 0, {}, {}, true, 8250},
           Case{"set without a row", 5, 99, 0, {}, {}, true, 2500},
           Case{"rare: every slot", 6, 0, 0, {sharp, sturdy}, {speed}, true, 15525},
           Case{"crafted as rare", 8, 0, 0, {sharp, sturdy}, {speed}, true, 15525},
           Case{"unique row 2: 2048 + 8000", 7, 2, 0, {sharp}, {}, true, 15500},
           Case{"unique without a row: as magic", 7, -1, 0, {sharp}, {}, true, 8000},
           Case{"quality 10: nothing", 10, 0, 0, {sharp}, {}, true, 2500},
       }) {
    Unit* it = Item("swd", c.quality);
    ItemData* d = ITEMSGetItemData(it);
    d->fileIndex = c.fileIndex;
    d->autoAffix = c.autoAffix;
    for (i32 i = 0; i < 3; ++i) d->prefix[i] = c.prefix[i], d->suffix[i] = c.suffix[i];
    if (!c.identified) ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(Price(it, 0), c.price) << c.what;
  }
}

TEST_F(ItemPrice, StatCostsByEncode) {
  struct Case {
    const char* what;
    i32 stat, value, layer, buy, sell;
  };
  for (const Case& c : {
           Case{"encode 0: strength 10 at 55 + 125", 0, 10, 0, 3967, 991},
           Case{"valshift: maxhp 20 stored << 8, 30 + 100", 7, 20 << 8, 0, 4064, 1016},
           Case{"encode 1: Fire Bolt 2 (1536 + 300, sell / 4096)", 107, 2, 3, 10300, 1168},
           Case{"encode 1 naming no skill", 107, 2, 500, 2500, 625},
           Case{"encode 2: skill 4 level 5 (2048 + 500)", 201, 10, (4 << 6) | 5, 28000, 2312},
           Case{"encode 3: Portal level 3 (512 + 100)", 204, 0x0A0A, (35 << 6) | 3, 6350, 884},
           Case{"encode 4: (300 + 400) / 2, large: divided first", 305, (556 << 2) | (656 << 12), 0, 11070, 2767},
           Case{"a negative value adds nothing", 0, -10, 0, 2500, 625},
       }) {
    Unit* it = Item("swd", ITEM_QUALITY_HIGH);
    Bonus(it, c.stat, c.value, c.layer);
    EXPECT_EQ(Price(it, 0), c.buy) << c.what;
    EXPECT_EQ(Price(it, 1), c.sell) << c.what;
  }
  // A stack divides the stat sums by its maximum: 339 / 60.
  Unit* stack = Item("tax", ITEM_QUALITY_HIGH);
  Bonus(stack, 0, 10);
  EXPECT_EQ(Price(stack, 0), 405);
  // A negative stat adds nothing: its sum divided as unsigned would be huge.
  Unit* cursed = Item("tax", ITEM_QUALITY_HIGH);
  Bonus(cursed, 0, -10);
  EXPECT_EQ(Price(cursed, 0), 400);
  // Base stats are not bonuses.
  Unit* base = Item("swd", ITEM_QUALITY_HIGH);
  StatsSetUnitStat(base, 0, 10, 0);
  EXPECT_EQ(Price(base, 0), 2500);
}

// stf: cost 3000, its type has staffmods.
TEST_F(ItemPrice, SkillBonusCosts) {
  Unit* staff = Item("stf");
  Bonus(staff, 107, 2, 4);  // Raise Skeleton 2 (2048 + 500), weight 3
  EXPECT_EQ(Price(staff, 0), 22500);
  EXPECT_EQ(Price(staff, 1), 2250);
  Unit* sword = Item("swd");
  Bonus(sword, 107, 2, 4);
  EXPECT_EQ(Price(sword, 0), 2500);
  Unit* unknown = Item("stf");
  Bonus(unknown, 107, 2, 500);
  EXPECT_EQ(Price(unknown, 0), 3000);
  // Above 0xFFFF the multiplier is divided first: 2048/1024 x total, 2048/4096 = 0.
  Row("stf")->nCost = 100000;
  // 100000 + 3 x 200500, then the npc's 1024 divided first as well.
  EXPECT_EQ(Price(staff, 0), 701500 / 1024 * 1024);
  EXPECT_EQ(Price(staff, 1), (100000 + 1500) / 1024 * 256);
}

TEST_F(ItemPrice, SocketedItemsAddHalfTheirCost) {
  Row("gmr")->nCost = 600;
  Row("gms")->nCost = 1000;
  Unit* sword = Item("swd");
  INVENTORYAlloc(nullptr, sword);
  INVENTORYStoreItem(sword->pInventory, NewItem("gmr"));
  INVENTORYStoreItem(sword->pInventory, NewItem("gms"));
  EXPECT_EQ(Price(sword, 0), 3300);
  EXPECT_EQ(Price(sword, 1), 825);
}

// swd with durability of 40.
TEST_F(ItemPrice, RepairByDurability) {
  struct Case {
    const char* what;
    i32 d, replenish, reduce, price;
  };
  for (const Case& c : {
           Case{"10 of 40: P x 30 / 40", 10, 0, 0, 1875},
           Case{"with R 10", 10, 0, 10, 1688},
           Case{"R 150 counts as 99", 10, 0, 150, 19},
           Case{"stat 252: (M - 1) x P / M", 10, 1, 0, 2437},
           Case{"stat 252 at 39 of 40: nothing", 39, 1, 0, 1},
           Case{"whole", 40, 0, 0, 1},
       }) {
    Unit* it = Item("swd", ITEM_QUALITY_NORMAL, c.d, 40);
    if (c.replenish) StatsSetUnitStat(it, 252, 1, 0);
    StatsSetUnitStat(m_trader, 87, c.reduce, 0);
    EXPECT_EQ(Price(it, 3), c.price) << c.what;
  }
  // The reduction lowers buying too.
  StatsSetUnitStat(m_trader, 87, 150, 0);
  EXPECT_EQ(Price(Item("clw"), 0), 160);
  StatsSetUnitStat(m_trader, 87, 0, 0);
  EXPECT_EQ(Price(Item("clw"), 0), 16000);
}

TEST_F(ItemPrice, QuestMultipliers) {
  struct Case {
    i32 bit, mode, price;
  };
  for (const Case& c : {
           Case{-1, 0, 16000},
           Case{0, 0, 12500},  // 800 / 1024
           Case{1, 0, 12500},
           Case{2, 0, 16000},  // only bits 0 and 1 count
           Case{0, 1, 375},    // 1000 x 384 / 1024
           Case{0, 3, 4000},   // 8000 x 512 / 1024
       }) {
    QUESTRECORDCopyFromBuffer(Quest(), std::vector<u8>(96).data(), 96, 0);
    if (c.bit >= 0) QUESTRECORDSetQuestState(Quest(), 9, c.bit);
    EXPECT_EQ(Price(Item("clw", ITEM_QUALITY_NORMAL, 10, 20), c.mode, kNpc, 0, Quest()), c.price) << c.bit;
  }
  // npc 178 has no quest flags and buys at 300.
  QUESTRECORDSetQuestState(Quest(), 9, 0);
  EXPECT_EQ(Price(Item("clw"), 1, kPlainNpc, 0, Quest()), 1171);
}

TEST_F(ItemPrice, Gambles) {
  struct Case {
    const char* what;
    const char* code;
    u16 version;
    i32 level, reduce, price;
  };
  for (const Case& c : {
           Case{"ring: its gamble cost", "rin", 100, 1, 0, 30000},
           Case{"ring less R", "rin", 100, 1, 10, 27000},
           Case{"amulet of version 0", "amu", 0, 1, 0, 45000},
           Case{"level 3 counts as 5", "swd", 100, 3, 0, 4343},
           Case{"level 1 counts as 5", "swd", 100, 1, 0, 4343},
           Case{"level 5", "swd", 100, 5, 0, 4343},
           Case{"level 40: exceptional share", "swd", 100, 40, 0, 18837},
           Case{"a \"0   \" ubercode: elite share only", "zub", 100, 50, 0, 17405},
       }) {
    Unit* it = Item(c.code);
    ITEMSDataSetVersion(it, c.version);
    StatsSetUnitStat(m_trader, 12, c.level, 0);
    StatsSetUnitStat(m_trader, 87, c.reduce, 0);
    EXPECT_EQ(Price(it, 2), c.price) << c.what;
  }
  // A normcode naming no row prices the item's own row.
  Row("sw2")->dwNormcode = ItemCode("zzz ");
  EXPECT_EQ(ITEMSGetGambleCost(Item("sw2"), 1), 8306);
  Unit* lost = Item("rin");
  lost->dwClassId = 9999;
  EXPECT_EQ(ITEMSGetGambleCost(lost, 1), kNone);
  EXPECT_EQ(Price(lost, 0), kNone);
}

TEST_F(ItemPrice, ChargeRecharge) {
  struct Case {
    const char* what;
    i32 layer, value, base, cost;
  };
  for (const Case& c : {
           Case{"Fire Bolt 4, 5 of 20: 15 x (90000 + 300) / 20", (3 << 6) | 4, 5 + (20 << 8), 10000, 67725},
           Case{"full", (3 << 6) | 4, 20 + (20 << 8), 10000, 0},
           Case{"no skill row", (500 << 6) | 4, 5 + (20 << 8), 10000, 0},
           Case{"large base: divided first", (3 << 6) | 4, 5 + (20 << 8), 20000, 135009},
       }) {
    Unit* it = Item("rin");
    Bonus(it, 204, c.value, c.layer);
    EXPECT_EQ(ITEMSGetChargeRechargeCost(it, c.base), c.cost) << c.what;
  }
  // A ring with spent charges is repaired: its cost and the recharge.
  Unit* ring = Item("rin");
  Bonus(ring, 204, 5 + (20 << 8), (3 << 6) | 4);
  EXPECT_EQ(Price(ring, 3), 2000 + 67725);
  ITEMSDataSetFlags(ring, ITEMFLAG_ETHEREAL, 1);
  EXPECT_EQ(Price(ring, 3), 0);
}

TEST_F(ItemPrice, RepairOfEverythingWorn) {
  struct Seen {
    i32 calls = 0;
    Unit* unit = nullptr;
  } seen;
  auto count = [](void* context, Unit*, Unit* unit) {
    auto* s = static_cast<Seen*>(context);
    ++s->calls;
    s->unit = unit;
  };
  Unit* p = NewPlayer();
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, Item("swd", 2, 10, 40), 4), 1);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, Item("clw", 2, 10, 20), 5), 1);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, Item("shd", 2, 30, 30), 3), 1);
  EXPECT_EQ(ITEMSGetRepairCost(&seen, p, kNpc, 0, nullptr, count), 1875 + 8000);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.unit, p);
  EXPECT_EQ(ITEMSGetRepairCost(nullptr, p, kNpc, 0, nullptr, nullptr), 9875);
  // The sum saturates.
  Row("swd")->nCost = 2000000000;
  Row("clw")->nCost = 2000000000;
  EXPECT_EQ(ITEMSGetRepairCost(nullptr, p, kNpc, 0, nullptr, nullptr), kNone);
  EXPECT_EQ(ITEMSGetRepairCost(nullptr, nullptr, kNpc, 0, nullptr, nullptr), 0);
  EXPECT_EQ(ITEMSGetRepairCost(nullptr, NewUnit(UNIT_MONSTER), kNpc, 0, nullptr, nullptr), 0);
}

}  // namespace
