// The server's start hands the item rules the codec's item palettes as their
// source of colour maps: items carry their colours once the palettes are in.
#include <gtest/gtest.h>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "media/VqCMPItemPal.h"

namespace {

class ColorMapSource : public srvtest::UnitKit {};

TEST_F(ColorMapSource, TheServersStartDrawsItemsWithTheCodecsPalettes) {
  // The world's start ran the server's; a magic sword whose suffix has the
  // kit's colour 5 is drawn through body table 5.
  Unit* sword = New(UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode("swd ")));
  ASSERT_NE(sword, nullptr);
  ITEMSSetQuality(sword, ITEM_QUALITY_MAGIC);
  ITEMSSetSuffix(sword, 1, 0);
  u8 byte = 0;
  // No palettes read yet: uncoloured, the choice still made.
  EXPECT_EQ(ITEMSGetColorMap(nullptr, sword, &byte, 0), nullptr);
  EXPECT_EQ(byte, 5 * 32 + 5);
  VqCMPLoadItemPalettes();
  byte = 0;
  const u8* body = ITEMSGetColorMap(nullptr, sword, &byte, 0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, GfxGetColorMap(5, 5));
  EXPECT_EQ(byte, 5 * 32 + 5);
  EXPECT_EQ(ITEMSGetColorMap(nullptr, sword, &byte, 1), GfxGetColorMap(6, 5)) << "the inventory's table";
  // A table the palettes have no map for still draws uncoloured.
  EXPECT_EQ(VqCMPGetItemColorMap(3, 5), nullptr);
  EXPECT_EQ(VqCMPGetItemColorMap(5, 21), nullptr);
}

}  // namespace
