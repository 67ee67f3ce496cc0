// An item record in message form, as the server's item messages carry it,
// written from an item unit of the rules alone over the kit's item rows:
// for the client's item action tests, fuzz target and benchmark.
#pragma once

#include <vector>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {

// code: up to four characters of a kit row; x, y: the square on the ground
// or the cell. Empty for a code no row has or a record that does not fit.
inline std::vector<u8> ItemRecord(const char* code, u32 mode, u8 page, u8 body, i32 x, i32 y, u32 flags) {
  char c[5] = "    ";
  for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
  const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(c));
  if (row < 0) return {};
  Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  it->eType = UNIT_ITEM;
  it->dwClassId = row;
  it->dwMode = mode & 7;
  ITEMSDataInit(nullptr, it);
  ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
  ITEMSDataSetFlags(it, flags, 1);
  ITEMSDataSetPage(it, page);
  ITEMSDataSetBodyLocation(it, static_cast<u8>(body & 15));
  StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
  UnitAllocStaticPath(it, __FILE__, __LINE__);
  UnitSetStaticX(it, x);
  UnitSetStaticY(it, y);
  std::vector<u8> out(ITEM_MESSAGE_RECORD_SIZE);
  const i32 n = ITEMSWriteToSave(it, out.data(), static_cast<i32>(out.size()), 0, 0, 0);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  ITEMSDataRelease(nullptr, it);
  UnitFreeStaticPath(it, __FILE__, __LINE__);
  UnitFree(it, __FILE__, __LINE__);
  return out;
}

// The whole 0x9C (owner type 0xFF: none) or 0x9D message around a record.
inline std::vector<u8> ItemActionMessage(u8 action, u32 id, u32 ownerType, u32 ownerId, const std::vector<u8>& record,
                                         u8 component = 0) {
  const bool owned = ownerType != 0xFF;
  std::vector<u8> m = {static_cast<u8>(owned ? 0x9D : 0x9C), action, 0, component, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<u8>(id >> (8 * i));
  if (owned) {
    m.push_back(static_cast<u8>(ownerType));
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<u8>(ownerId >> (8 * i)));
  }
  m.insert(m.end(), record.begin(), record.end());
  if (m.size() > 252) m.resize(252);
  m[2] = static_cast<u8>(m.size());
  return m;
}

}  // namespace vqtest
