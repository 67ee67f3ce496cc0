// Both ends of the item messages: items of every quality made by the server,
// sent with its builders, cut and dispatched by the client, and their record
// read back in message form into the same item; and the item stat message
// of each width reaching the client's handler with its five values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CrossSideClient.h"
#include "ItemScript.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace {

class SCmdItemsCrossSide : public srvtest::PlayerClientKit {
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
  // The queued messages, handed to the client's receive step in order.
  std::vector<std::vector<u8>> Deliver() {
    std::vector<std::vector<u8>> m = Messages();
    std::vector<u8> all;
    for (const std::vector<u8>& one : m) all.insert(all.end(), one.begin(), one.end());
    DispatchServerMessages(all.data(), static_cast<i32>(all.size()));
    return m;
  }
  // An item unit of the rules alone, read from the record in message form.
  struct Read {
    Unit* unit = nullptr;
    ~Read() {
      if (!unit) return;
      ITEMSDataRelease(nullptr, unit);
      UnitFreeStaticPath(unit, __FILE__, __LINE__);
      UnitFree(unit, __FILE__, __LINE__);
    }
  };
  static void ReadRecord(const u8* bytes, i32 size, Read* r) {
    r->unit = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    StatsAllocUnitList(r->unit, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, r->unit);
    UnitAllocStaticPath(r->unit, __FILE__, __LINE__);
    i32 error = -1;
    ITEMSReadFromSave(r->unit, bytes, size, 0, nullptr, ITEM_RECORD_VERSION, &error);
    EXPECT_EQ(error, 0);
  }
};

TEST_F(SCmdItemsCrossSide, ItemsOfEveryQualityReadBackAlike) {
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  ASSERT_NE(items, nullptr);
  i32 made = 0, byQuality[10] = {};
  for (i32 tries = 0; made < 300 && tries < 5000; ++tries) {
    ItemCreateParams p{};
    p.hGame = m_game;
    p.hSource = m_player;
    p.nClassId = tries % items->nSize;
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = tries % 2 ? 101 : 2;
    p.nQuality = 1 + tries % 9;
    p.nItemLevel = 1 + (tries * 7) % 90;
    p.nUnitSeed = static_cast<u32>(tries) * 2654435761u;
    p.nItemSeed = static_cast<u32>(tries) + 99;
    Unit* item = ItemsCreateItem(m_game, &p, 1);
    if (!item) continue;
    ++made;
    ++byQuality[ITEMSGetQuality(item)];
    // Half are identified: the message form carries an unidentified item's
    // code, quality and flags, and an identified one's properties too.
    if (made % 4 < 2) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    const bool owned = made % 2 == 0;
    if (owned) SCmdSendOwnedItem6(m_client, m_player, item, 0);
    else SCmdSendItemAppear(m_client, m_player, item, 0);
    const auto m = Deliver();
    ASSERT_GE(m.size(), 1u);
    const std::vector<u8>& msg = m[0];
    const u32 head = owned ? NetMsgItemAction::kOwnedStream : NetMsgItemAction::kStream;
    char want[80];
    std::snprintf(want, sizeof(want), "ItemClientApplyAction 0x%02x action %u length %zu", owned ? 0x9d : 0x9c,
                  owned ? 6u : 0u, msg.size());
    ASSERT_FALSE(HandOverLog().empty());
    EXPECT_EQ(HandOverLog().front(), want);
    HandOverClear();
    EXPECT_EQ(KLoad32(msg.data() + NetMsgItemAction::kItemId), item->dwUnitId);
    Read r;
    ReadRecord(msg.data() + head, static_cast<i32>(msg.size() - head), &r);
    Unit* c = r.unit;
    SCOPED_TRACE(vqsrv::ItemLine(item));
    EXPECT_EQ(ITEMSGetCode(c), ITEMSGetCode(item));
    EXPECT_EQ(ITEMSGetQuality(c), ITEMSGetQuality(item));
    EXPECT_EQ(ITEMSDataGetVersion(c), ITEMSDataGetVersion(item));
    const bool identified = ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED);
    EXPECT_EQ(ITEMSDataTestFlags(c, ITEMFLAG_IDENTIFIED) != 0, identified);
    EXPECT_EQ(ITEMSIsEthereal(c) != 0, ITEMSIsEthereal(item) != 0);
    if (identified) {
      if (ITEMSGetQuality(item) != ITEM_QUALITY_MAGIC && ITEMSGetQuality(item) != ITEM_QUALITY_RARE &&
          ITEMSGetQuality(item) != ITEM_QUALITY_CRAFTED && ITEMSGetQuality(item) != ITEM_QUALITY_TEMPERED &&
          ITEMSGetQuality(item) != ITEM_QUALITY_NORMAL)
        EXPECT_EQ(ITEMSGetFileIndex(c), ITEMSGetFileIndex(item));
      const i32 slots = ITEMSGetQuality(item) == ITEM_QUALITY_MAGIC ? 1
                        : ITEMSGetQuality(item) == ITEM_QUALITY_RARE || ITEMSGetQuality(item) == ITEM_QUALITY_CRAFTED
                            ? 3
                            : 0;
      for (i32 s = 0; s < slots; ++s) {
        EXPECT_EQ(ITEMSGetPrefix(c, s), ITEMSGetPrefix(item, s));
        EXPECT_EQ(ITEMSGetSuffix(c, s), ITEMSGetSuffix(item, s));
      }
      if (ITEMSGetQuality(item) >= ITEM_QUALITY_RARE && ITEMSGetQuality(item) != ITEM_QUALITY_UNIQUE) {
        EXPECT_EQ(ITEMSGetRarePrefix(c), ITEMSGetRarePrefix(item));
        EXPECT_EQ(ITEMSGetRareSuffix(c), ITEMSGetRareSuffix(item));
      }
      // Sockets, too, travel with an identified item only.
      EXPECT_EQ(ITEMSDataTestFlags(c, ITEMFLAG_SOCKETED) != 0, ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED) != 0);
      EXPECT_EQ(StatsGetUnitBaseStat(c, STATS_ITEM_NUMSOCKETS, 0), StatsGetUnitBaseStat(item, STATS_ITEM_NUMSOCKETS, 0));
    }
    EXPECT_EQ(ITEMSGetAutoAffix(c), ITEMSGetAutoAffix(item));
    SUnitRemove(m_game, item);
  }
  EXPECT_EQ(made, 300);
  for (i32 q = 1; q <= 7; ++q) EXPECT_GT(byQuality[q], 0) << "quality " << q;
}

TEST_F(SCmdItemsCrossSide, TheItemStatOfEachWidthReachesTheClient) {
  struct Case {
    u32 unitId, value, parameter;
  } cases[] = {{7, 200, 3}, {300, 60000, 255}, {70000, 0x12345678u, 256}, {0xFFFFFFFFu, 1, 0xFFFF}};
  for (const Case& c : cases) {
    // The builder reads the unit's id alone; none names id -1.
    Unit named{};
    named.eType = UNIT_ITEM;
    named.dwUnitId = c.unitId;
    Unit* item = c.unitId != 0xFFFFFFFFu ? &named : nullptr;
    SCmdSendItemStat(m_client, item, 1, 300, c.value, c.parameter);
    const auto m = Deliver();
    ASSERT_EQ(m.size(), 1u);
    char want[96];
    std::snprintf(want, sizeof(want), "ItemClientSetStat %u 1 300 %d %u", c.unitId, static_cast<i32>(c.value),
                  c.parameter);
    ASSERT_FALSE(HandOverLog().empty());
    EXPECT_EQ(HandOverLog().back(), want);
    HandOverClear();
  }
}

}  // namespace
