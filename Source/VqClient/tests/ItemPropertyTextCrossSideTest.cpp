// Both ends of an item's description: kit items of every quality made by the
// server's item creation (random seeds and levels) and sent by its item
// messages are read by the client; the name lines, the stat lines and the
// property block built from the client's copy equal those built from the
// server's own item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrossSideClient.h"
#include "ItemAsCarried.h"
#include "ItemScript.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/itemdesc.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

class ItemPropertyTextCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    if (HasFatalFailure()) return;
    PlatTestClockEnable(true);
    CrossSideResetClientSettings();
    ClientGameInit();
    HandOverClear();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
    HandOverClear();
    PlayerClientKit::TearDown();
  }
  void Deliver() {
    std::vector<u8> all;
    for (const std::vector<u8>& one : Messages()) all.insert(all.end(), one.begin(), one.end());
    DispatchServerMessages(all.data(), static_cast<i32>(all.size()));
  }
  static std::u16string Text(Unit* item, u32 lineMode) {
    char16_t out[1024] = {};
    ItemDescAppendProperties(item, out, 1024, lineMode, nullptr);
    return out;
  }
  static std::u16string Stats(Unit* item) {
    char16_t out[1024] = {};
    ItemDescAppendStatLines(item, out, 1024, 0, 0, 0, ITEM_PROPERTY_LIST_FLAGS, 1);
    return out;
  }
  static std::u16string Name(Unit* item) {
    char16_t out[256] = {};
    ItemPopupBuildName(item, out, 256);
    return out;
  }
};

TEST_F(ItemPropertyTextCrossSide, TheClientsCopyDescribesItselfAsTheServersItem) {
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  ASSERT_NE(items, nullptr);
  i32 made = 0, described = 0, byQuality[10] = {};
  // Every row at every quality (levels and seeds vary), so that what the
  // sample holds does not hang on the number of the kit's rows.
  const i32 rows = items->nSize;
  for (i32 tries = 0; tries < 9 * rows; ++tries) {
    ItemCreateParams p{};
    p.hGame = m_game;
    p.hSource = m_player;
    p.nClassId = tries % rows;
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = tries % 2 ? 101 : 2;
    p.nQuality = 1 + tries / rows;
    p.nItemLevel = 1 + (tries * 11) % 90;
    p.nUnitSeed = static_cast<u32>(tries) * 2246822519u + 7;
    p.nItemSeed = static_cast<u32>(tries) * 3266489917u + 1;
    Unit* item = ItemsCreateItem(m_game, &p, 1);
    if (!item) continue;
    ++made;
    ++byQuality[ITEMSGetQuality(item)];
    if (made % 5 != 0) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    SCmdSendItemAppear(m_client, m_player, item, 0);
    Deliver();
    Unit* held = FindClientUnit(item->dwUnitId, UNIT_ITEM);
    SCOPED_TRACE(vqsrv::ItemLine(item));
    ASSERT_NE(held, nullptr);
    // An unidentified item's message carries no properties (its popup shows
    // none).
    if (ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) {
      ItemAsItsRecordCarriesIt(item);
      EXPECT_EQ(Name(held), Name(item));
      EXPECT_EQ(Stats(held), Stats(item));
      EXPECT_EQ(Text(held, 1), Text(item, 1));
      EXPECT_EQ(Text(held, 0), Text(item, 0));
      if (!Text(item, 1).empty()) ++described;
    }
    RemoveClientUnit(item->dwUnitId, UNIT_ITEM);
    SUnitRemove(m_game, item);
  }
  EXPECT_GE(made, 300);
  EXPECT_GT(described, 30) << "enough items carry properties to compare";
  for (i32 q = 1; q <= 7; ++q) EXPECT_GT(byQuality[q], 0) << "quality " << q;
}

}  // namespace
