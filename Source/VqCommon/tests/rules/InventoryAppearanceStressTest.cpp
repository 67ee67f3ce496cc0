// The appearance table's first use from many threads at once, as server
// worker threads and the client meet it: one table, the same looks. Small
// tables of its own keep the run short under the thread sanitizer.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "RulesTablesSupport.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryAppearance.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kTypes = 76;
constexpr i32 kWords = (kTypes + 31) / 32;

// Three item rows: a weapon (type 45), a helm (type 37) and a body armour
// (type 3); every type is itself, and the helm and body types are armour (50).
class ItemRows {
 public:
  ItemRows() : m_before(*DataTablesGetItemStatsTblDesc()) {
    m_matrix.assign(static_cast<std::size_t>(kTypes * kWords), 0);
    for (i32 t = 0; t < kTypes; ++t) {
      m_matrix[static_cast<std::size_t>(t * kWords)] |= 1u;  // type 0 is every type
      m_matrix[static_cast<std::size_t>(t * kWords + t / 32)] |= 1u << (t % 32);
    }
    for (i32 t : {3, 37}) m_matrix[static_cast<std::size_t>(t * kWords + 50 / 32)] |= 1u << (50 % 32);
    const struct {
      const char* code;
      i16 type;
      u8 component;
    } rows[] = {{"axe ", 45, 5}, {"hlm ", 37, 0}, {"bdy ", 3, 0}};
    for (const auto& r : rows) {
      ItemsRecord row;
      std::memset(&row, 0, sizeof(row));
      char code[5];
      std::memcpy(code, r.code, 5);
      row.dwCode = ItemCode(code);
      row.nType = r.type;
      row.nComponent = r.component;
      row.nInvwidth = row.nInvheight = 1;
      m_rows.push_back(row);
    }
    // One class, unarmed by default.
    CharStatsRecord player;
    std::memset(&player, 0, sizeof(player));
    player.dwBaseWClass = ItemCode("hth ");
    m_classes.push_back(player);
    m_typesBefore = {sgtDataTables.pdwItemTypesIsA, sgtDataTables.nNumItemTypes, sgtDataTables.nItemTypesIsAWords,
                     sgtDataTables.ptCharStats, sgtDataTables.nNumCharStats};
    sgtDataTables.ptCharStats = m_classes.data();
    sgtDataTables.nNumCharStats = 1;
    sgtDataTables.pdwItemTypesIsA = m_matrix.data();
    sgtDataTables.nNumItemTypes = kTypes;
    sgtDataTables.nItemTypesIsAWords = kWords;
    ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
    d->ptItemStats = m_rows.data();
    d->nSize = static_cast<i32>(m_rows.size());
  }
  ~ItemRows() {
    *DataTablesGetItemStatsTblDesc() = m_before;
    sgtDataTables.pdwItemTypesIsA = m_typesBefore.matrix;
    sgtDataTables.nNumItemTypes = m_typesBefore.types;
    sgtDataTables.nItemTypesIsAWords = m_typesBefore.words;
    sgtDataTables.ptCharStats = m_typesBefore.classes;
    sgtDataTables.nNumCharStats = m_typesBefore.classCount;
  }
  ItemRows(const ItemRows&) = delete;
  ItemRows& operator=(const ItemRows&) = delete;

 private:
  struct {
    u32* matrix;
    i32 types;
    i32 words;
    CharStatsRecord* classes;
    i32 classCount;
  } m_typesBefore{};
  std::vector<CharStatsRecord> m_classes;
  ItemStatsDataTblDesc m_before;
  std::vector<u32> m_matrix;
  std::vector<ItemsRecord> m_rows;
};

TEST(InventoryAppearanceStress, FirstUseFromManyThreadsBuildsOneTable) {
  rulestest::RulesTables stats;
  ItemRows rows;
  constexpr int kThreads = 8;
  // A player per thread, dressed alike; nothing is shared but the tables.
  std::vector<Unit*> units;
  u32 id = 1;
  auto newUnit = [&](u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = id++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    units.push_back(u);
    return u;
  };
  std::vector<Unit*> players;
  for (int t = 0; t < kThreads; ++t) {
    Unit* p = newUnit(UNIT_PLAYER, 0);
    p->dwMode = 1;
    INVENTORYAlloc(nullptr, p);
    for (auto [row, location] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{0, 4}}) {
      Unit* item = newUnit(UNIT_ITEM, row);
      ITEMSDataInit(nullptr, item);
      UnitAllocStaticPath(item, __FILE__, __LINE__);
      ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, location));
      ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
      item->dwMode = 1;
    }
    players.push_back(p);
  }
  using Look = std::array<u8, 2 * APPEARANCE_COMPONENTS>;
  std::vector<Look> looks(kThreads);
  std::vector<const AppearanceTable*> tables(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int round = 0; round < 50; ++round) {
        looks[t].fill(APPEARANCE_NONE);
        INVENTORYBuildAppearance(players[t], looks[t].data(), looks[t].data() + APPEARANCE_COMPONENTS);
      }
      tables[t] = INVENTORYGetAppearanceTable();
    });
  for (std::thread& th : threads) th.join();
  ASSERT_NE(tables[0], nullptr);
  for (int t = 1; t < kThreads; ++t) {
    EXPECT_EQ(tables[t], tables[0]);
    EXPECT_EQ(looks[t], looks[0]);
  }
  // The weapon takes the first free slot; the helm steps over the armour
  // indexes up to the first that is not.
  EXPECT_EQ(looks[0][5], 4);
  EXPECT_EQ(looks[0][0], 27);
  EXPECT_EQ(INVENTORYGetGraphicIndex(ItemCode("bdy "), 0), 28);
  for (Unit* u : units)
    if (u->pInventory) INVENTORYFree(u->pInventory);
  for (Unit* u : units) {
    if (u->eType == UNIT_ITEM) {
      ITEMSDataRelease(nullptr, u);
      UnitFreeStaticPath(u, __FILE__, __LINE__);
    }
    UnitFree(u, __FILE__, __LINE__);
  }
}

}  // namespace
