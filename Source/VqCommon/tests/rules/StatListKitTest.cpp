// Stat lists over the sample data's own tables: the kit's op rows, and an op
// cycle made by rewiring two kit rows, which the tables accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "ItemKit.h"
#include "kit/Kit.h"

namespace {

// The op depth line is read from standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

class StatListKit : public itemtest::ItemKit {
 protected:
  // Each test makes its kit with Load.
  void SetUp() override {}
  // The kit's archives; rows names a rewiring of itemstatcost (empty: none),
  // laid as a loose text over the archived one.
  void Load(const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& rewire) {
    std::string error;
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", m_root / "s", &error)) << error;
    if (!rewire.empty()) {
      vqdata::ExcelTableSource table;
      ASSERT_TRUE(vqdata::ParseExcelTableSource(vqtest::ReadText(vqtest::SourceDir() + "/data/excel/itemstatcost.txt"),
                                                &table, &error))
          << error;
      for (const auto& [stat, cells] : rewire) {
        bool found = false;
        for (auto& row : table.rows) {
          if (row[0] != stat) continue;
          found = true;
          for (const auto& [column, value] : cells)
            for (std::size_t c = 0; c < table.header.size(); ++c)
              if (table.header[c] == column) row[c] = value;
        }
        ASSERT_TRUE(found) << stat;
      }
      std::filesystem::create_directories(m_root / "s/DATA/GLOBAL/EXCEL");
      vqtest::WriteText(m_root / "s/DATA/GLOBAL/EXCEL/itemstatcost.txt", vqdata::BuildExcelTable(table));
    }
    OpenTables();
  }
  Unit* NewUnit(u32 type, u32 id = 1) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = id;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    m_units.push_back(u);
    return u;
  }
};

TEST_F(StatListKit, KitRowsCoverEveryOpAndStateGroup) {
  Load({});
  bool ops[14] = {};
  for (i32 s = 0; s < sgtDataTables.nNumItemStatCost; ++s) {
    const ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(s);
    if (r->nOp > 0 && r->nOp < 14 && r->nOpStat[0] >= 0) ops[r->nOp] = true;
  }
  for (i32 op = 1; op <= 13; ++op) EXPECT_TRUE(ops[op]) << op;
  for (i32 s = 6; s <= 11; ++s) EXPECT_EQ(DataTablesGetItemStatCostRecord(s)->nValShift, 8) << s;
  for (i32 s : {172, 178, 353, 354}) EXPECT_NE(DataTablesGetItemStatCostRecord(s), nullptr) << s;
  EXPECT_EQ(sgtDataTables.nNumItemStatCost, 367);
  ASSERT_EQ(StatesGetNumStates(), 209);  // the kit's last rows are its own states 200-208
  for (i32 g = 0; g < STATE_GROUP_COUNT; ++g) {
    bool any = false;
    for (i32 w = 0; w < StatesGetBlockCount(); ++w) any = any || StatesGetGroup(g)[w] != 0;
    EXPECT_TRUE(any) << g;
  }
  EXPECT_EQ(sgtDataTables.nNumDisguiseStates, 2);
  EXPECT_GE(sgtDataTables.nNumOverlay, 2);

  // The kit's op 2 row: max hp + (source * level) >> 3 on a player.
  Unit* p = NewUnit(UNIT_PLAYER);
  StatsSetUnitStat(p, STATS_MAXHP, 1000, 0);
  StatsSetUnitStat(p, 12, 10, 0);
  StatsSetUnitStat(p, 216, 8, 0);  // item_hp_perlevel
  EXPECT_EQ(StatsGetUnitStat(p, STATS_MAXHP, 0), 1010);

  // Ops 8 and 9: the class's points per energy and vitality point, for what
  // child lists add (the kit's second class: 8 mana, 8 life, 4 stamina).
  Unit* sorceress = NewUnit(UNIT_PLAYER, 2);
  sorceress->dwClassId = 1;
  for (i32 s : {STATS_MAXHP, STATS_MAXMANA, STATS_MAXSTAMINA}) StatsSetUnitStat(sorceress, s, 100 << 8, 0);
  StatsSetUnitStat(sorceress, 3, 20, 0);  // its own points count nothing
  ::StatList* charm = StatsAllocList(nullptr, 0, 0, UNIT_ITEM, 9, __FILE__, __LINE__);
  StatsListSetStatValue(charm, 1, 3, 0);  // energy
  StatsListSetStatValue(charm, 3, 5, 0);  // vitality
  StatsListLinkToUnit(sorceress, charm, 1);
  EXPECT_EQ(StatsGetUnitStat(sorceress, STATS_MAXMANA, 0), (100 << 8) + 8 * 3 * 64);
  EXPECT_EQ(StatsGetUnitStat(sorceress, STATS_MAXHP, 0), (100 << 8) + 8 * 5 * 64);
  EXPECT_EQ(StatsGetUnitStat(sorceress, STATS_MAXSTAMINA, 0), (100 << 8) + 4 * 5 * 64);
  // A monster has no class: nothing is added.
  Unit* m = NewUnit(UNIT_MONSTER, 3);
  StatsSetUnitStat(m, STATS_MAXHP, 50, 0);
  ::StatList* aura = StatsAllocList(nullptr, 0, 0, UNIT_MONSTER, 3, __FILE__, __LINE__);
  StatsListSetStatValue(aura, 3, 5, 0);
  StatsListLinkToUnit(m, aura, 1);
  EXPECT_EQ(StatsGetUnitStat(m, STATS_MAXHP, 0), 50);
}

TEST_F(StatListKit, KitOpCycleLogsOnceWithoutOverflow) {
  // Two kit rows whose ops name each other: the tables accept the loop.
  Load({{"item_tohit_percent", {{"op", "1"}, {"op stat1", "tohit"}}},
        {"tohit", {{"op", "1"}, {"op stat1", "item_tohit_percent"}}}});
  const i32 tohit = 19, percent = 26;
  ASSERT_EQ(DataTablesGetItemStatCostRecord(tohit)->nOp, 1);
  Unit* p = NewUnit(UNIT_PLAYER);
  testing::internal::CaptureStderr();
  StatsSetUnitStat(p, tohit, 0x7FFFFFFF, 0);
  std::string err = testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  for (std::size_t at = err.find("nest deeper"); at != std::string::npos; at = err.find("nest deeper", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << err;
  testing::internal::CaptureStderr();
  StatsSetUnitStat(p, percent, 0x7FFFFFFF, 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("stats"), std::string::npos);
  // Reads go on; the sanitizers see no signed overflow on the way.
  (void)StatsGetUnitStat(p, tohit, 0);
  (void)StatsGetUnitCalcStat(p, percent);
  StatsSetUnitStat(p, tohit, 0, 0);
  StatsSetUnitStat(p, percent, 0, 0);
}

}  // namespace
