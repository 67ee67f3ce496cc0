// The sample data's tables loaded for the item and inventory tests, with
// players, monsters and items made as the unit code makes them; each test
// runs in a fresh working folder and frees what it made.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace itemtest {

class ItemKit : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", m_root / "s", &error, Broken())) << error;
    OpenTables();
  }
  // Enters the kit's folder made in m_root / "s" and loads its archives, the
  // English strings and the data tables.
  void OpenTables() {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder((m_root / "s").c_str()));
    FileSystemStart(1, 0);
    m_data = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
    m_patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    ASSERT_NE(m_data, nullptr);
    StringTableForgetLanguage();
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
    DataTablesLoadAll(nullptr, 0, 0);
  }
  // A broken set of the kit to pack in place of the sample tables.
  virtual std::string Broken() const { return ""; }
  void TearDown() override {
    // Inventories first: they unlink the items they hold.
    for (Unit* u : m_units)
      if (u->pInventory) INVENTORYFree(u->pInventory);
    for (Unit* u : m_units) {
      if (u->eType == UNIT_ITEM) {
        ITEMSDataRelease(nullptr, u);
        UnitFreeStaticPath(u, __FILE__, __LINE__);
      }
      UnitFree(u, __FILE__, __LINE__);
    }
    DataTablesFreeAll();
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    ArchiveClose(m_patch);
    ArchiveClose(m_data);
    KFileDestroy();
    if (!m_old.empty()) PlatSetCurrentFolder(m_old.c_str());
  }
  Unit* NewUnit(u32 type, i32 classId = 0) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = ++m_nextId;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    m_units.push_back(u);
    return u;
  }
  // A player with an inventory, strength and dexterity 100 at level 99.
  Unit* NewPlayer(i32 classId = 0) {
    Unit* p = NewUnit(UNIT_PLAYER, classId);
    StatsSetUnitStat(p, 0, 100, 0);
    StatsSetUnitStat(p, 2, 100, 0);
    StatsSetUnitStat(p, 12, 99, 0);
    INVENTORYAlloc(nullptr, p);
    return p;
  }
  Unit* NewOwner(u32 type, i32 classId) {
    Unit* u = NewUnit(type, classId);
    INVENTORYAlloc(nullptr, u);
    return u;
  }
  // An identified item of the code (three letters, space-padded), level 1.
  Unit* NewItem(const char* code) {
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(c));
    EXPECT_GE(row, 0) << code;
    Unit* it = NewUnit(UNIT_ITEM, row);
    ITEMSDataInit(nullptr, it);
    UnitAllocStaticPath(it, __FILE__, __LINE__);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    return it;
  }
  ItemsRecord* Row(const char* code) {
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    return DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode(c)));
  }

  vqtest::TempRoot m_root;
  std::string m_old;
  ArchiveRecord* m_data = nullptr;
  ArchiveRecord* m_patch = nullptr;
  std::vector<Unit*> m_units;
  u32 m_nextId = 100;
};

}  // namespace itemtest
