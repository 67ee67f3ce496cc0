// A normal item unit of the kit's row with its own stat list, for tests
// that hold, wear or draw one; the caller frees it.
#pragma once

#include <gtest/gtest.h>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {

// code: up to four characters of a kit row.
inline Unit* NewKitItem(const char* code, u32 id, u32 mode) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(c));
  EXPECT_GE(row, 0) << code;
  Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  it->eType = UNIT_ITEM;
  it->dwUnitId = id;
  it->dwClassId = static_cast<u32>(row);
  it->dwMode = mode;
  ITEMSDataInit(nullptr, it);
  ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
  StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
  return it;
}

}  // namespace vqtest
