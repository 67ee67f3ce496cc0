// Both ends of the item popup: kit items of every quality made by the
// server's item creation (random seeds, levels, sockets filled with the
// kit's gems by the server's socket code) and sent by its item messages,
// each filler behind its host, are read by the client; the popup built from the client's
// copy equals the one built from the server's own item for the same viewer.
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
#include "VqClient/UI/invpopup.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemSocket.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

class ItemPopupCrossSide : public srvtest::PlayerClientKit {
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
  std::u16string Popup(Unit* item) {
    ItemPopupHover hover;
    hover.item = item;
    hover.onGrid = true;
    hover.centreX = 320;
    hover.top = 300;
    hover.bottom = 330;
    ItemPopup popup{};
    if (!ItemPopupCompose(m_player, m_player, hover, &popup)) return u"(none)";
    return popup.text;
  }
  // Fills the host's sockets with the kit's gems (the last one left empty on
  // every third host) the way a loaded item is filled; the number filled.
  i32 Fill(Unit* host, u32 seed) {
    if (!ITEMSDataTestFlags(host, ITEMFLAG_SOCKETED)) return 0;
    const i32 sockets = ITEMSGetSocketCount(host) & 0xFF;
    const i32 want = seed % 3 == 0 ? sockets - 1 : sockets;
    i32 filled = 0;
    for (i32 i = 0; i < want; ++i) {
      ItemCreateParams p{};
      p.hGame = m_game;
      p.hSource = m_player;
      p.nClassId = DataTablesGetItemsIndexFromCode(DataTablesMakeCode((seed + i) % 2 ? "gms" : "gmr"));
      p.nMode = ITEM_MODE_CURSOR;
      p.wCreateFlags = SUNIT_CREATE_PLACE;
      p.wItemFormat = 101;
      p.nQuality = 2;
      p.nItemLevel = 1;
      p.nUnitSeed = seed + 101 * static_cast<u32>(i);
      p.nItemSeed = seed + 307 * static_cast<u32>(i);
      Unit* gem = ItemsCreateItem(m_game, &p, 1);
      if (!gem) continue;
      ITEMSDataSetFlags(gem, ITEMFLAG_IDENTIFIED, 1);
      BOOL out = 0;
      if (ItemModeInsertIntoSocket(m_game, nullptr, gem->dwUnitId, host->dwUnitId, &out, 0, 0, 0, 0)) {
        ++filled;
      } else {
        SUnitRemove(m_game, gem);
      }
    }
    return filled;
  }
};

TEST_F(ItemPopupCrossSide, TheClientsCopyShowsTheServersPopup) {
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  ASSERT_NE(items, nullptr);
  i32 made = 0, compared = 0, filledHosts = 0, partlyFilled = 0, words = 0, byQuality[10] = {}, byType[58] = {};
  // Every row at every quality (levels and seeds vary), so that what the
  // sample holds does not hang on the number of the kit's rows.
  const i32 rows = items->nSize;
  for (i32 tries = 0; tries < 9 * rows; ++tries) {
    // Level, format and seeds follow the row and quality alone, so rows added
    // at the table's end leave the others' items as they were.
    const i32 row = tries % rows, quality = 1 + tries / rows;
    const u32 key = static_cast<u32>(row) * 13u + static_cast<u32>(quality);
    ItemCreateParams p{};
    p.hGame = m_game;
    p.hSource = m_player;
    p.nClassId = row;
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = key % 2 ? 101 : 2;
    p.nQuality = quality;
    p.nItemLevel = 1 + static_cast<i32>((key * 7) % 90);
    p.nUnitSeed = key * 2654435761u + 3;
    p.nItemSeed = key * 2246822519u + 11;
    Unit* item = ItemsCreateItem(m_game, &p, 1);
    if (!item) continue;
    ++made;
    ++byQuality[ITEMSGetQuality(item)];
    if (made % 5 != 0) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    // Only an identified host takes fillers.
    if (const i32 filled = Fill(item, key); filled > 0) {
      ++filledHosts;
      partlyFilled += filled < (ITEMSGetSocketCount(item) & 0xFF);
      words += ITEMSDataTestFlags(item, ITEMFLAG_RUNEWORD) != 0;
    }
    SCmdSendItemAppear(m_client, m_player, item, 0);
    Deliver();
    Unit* held = FindClientUnit(item->dwUnitId, UNIT_ITEM);
    SCOPED_TRACE(vqsrv::ItemLine(item));
    ASSERT_NE(held, nullptr);
    // An unidentified item's message carries no properties, so the damage
    // they raise is the server's alone.
    if (ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) {
      ItemAsItsRecordCarriesIt(item);
      EXPECT_EQ(Popup(held), Popup(item));
      ++compared;
      for (const i32 type : {11, 18, 22, 57}) byType[type] += ITEMSIsA(item, type);
    }
    RemoveClientUnit(item->dwUnitId, UNIT_ITEM);
    SUnitRemove(m_game, item);
  }
  EXPECT_GE(made, 300);
  EXPECT_GT(compared, 150);
  EXPECT_GT(filledHosts, 10);
  EXPECT_GT(partlyFilled, 0);
  EXPECT_GT(words, 0);
  for (i32 q = 1; q <= 7; ++q) EXPECT_GT(byQuality[q], 0) << "quality " << q;
  for (const i32 type : {11, 18, 22, 57}) EXPECT_GT(byType[type], 0) << "item type " << type;
}

}  // namespace
