// The sample data's tables for the rules benchmarks that run on them: loaded
// once into a scratch folder and kept aside, swapped in only while such a
// benchmark runs, so that the binary's other benchmarks keep their own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "kit/Kit.h"

namespace rulesbench {

struct KitTables {
  DataTables tables{};
  ItemStatsDataTblDesc items{};
  bool ok = false;
  // Loads the kit, runs build (true when the fixture is ready) with its
  // tables in place, and puts the binary's tables back.
  template <typename Build>
  void Load(const char* name, Build build) {
    const DataTables before = sgtDataTables;
    const ItemStatsDataTblDesc itemsBefore = *DataTablesGetItemStatsTblDesc();
    const char* root = std::getenv("VHARUNE2_ROOT");
    const std::string dir = std::string(root ? root : "/tmp") + "/" + name + "-data";
    std::string error, why;
    if (vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) && vqdata::DataHostStartWithTables(dir, "bench", &why)) {
      tables = sgtDataTables;
      items = *DataTablesGetItemStatsTblDesc();
      ok = build();
    } else {
      std::fprintf(stderr, "%s: no sample data: %s%s\n", name, error.c_str(), why.c_str());
    }
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }
};

// The kit's tables in place for one scope.
class UseKitTables {
 public:
  explicit UseKitTables(const KitTables& kit) : m_before(sgtDataTables), m_itemsBefore(*DataTablesGetItemStatsTblDesc()) {
    sgtDataTables = kit.tables;
    *DataTablesGetItemStatsTblDesc() = kit.items;
  }
  ~UseKitTables() {
    sgtDataTables = m_before;
    *DataTablesGetItemStatsTblDesc() = m_itemsBefore;
  }
  UseKitTables(const UseKitTables&) = delete;
  UseKitTables& operator=(const UseKitTables&) = delete;

 private:
  DataTables m_before;
  ItemStatsDataTblDesc m_itemsBefore;
};

}  // namespace rulesbench
