// What an item message's record, read by the rules' reader, must tell of the
// server's item: its mode, and its body location, grid page and cell, or
// ground square as the mode has them.
#pragma once

#include <gtest/gtest.h>

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/ITEMS/ItemMode.h"

inline void ExpectRecordTellsPlace(const ItemStreamSummary& s, Unit* item) {
  EXPECT_EQ(s.nMode, item->dwMode);
  if (item->dwMode == ITEM_MODE_BODY) {
    EXPECT_EQ(s.nBodyLocation, ITEMSDataGetBodyLocation(item));
  } else if (item->dwMode == ITEM_MODE_STORED) {
    EXPECT_EQ(s.nPage, ITEMSDataGetPage(item));
    EXPECT_EQ(s.wX, INVENTORYItemStaticX(item));
    EXPECT_EQ(s.wY, INVENTORYItemStaticY(item));
  } else if (item->dwMode == ITEM_MODE_ON_GROUND) {
    EXPECT_EQ(s.wX, UnitGetX(item));
    EXPECT_EQ(s.wY, UnitGetY(item));
  }
}
