// Both ends of the item messages: items of every quality made by the server,
// sent with its builders, cut and dispatched by the client, and their record
// read back in message form into the same item and into the client's own
// copy; and the item stat message of each width reaching the client's copy
// of the item; and the
// item modes' announcements over the item-mode soak's first 2,000
// operations, each cut and dispatched by the client, telling where the item
// is on the server.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CrossSideClient.h"
#include "ItemPlaceExpect.h"
#include "ItemScript.h"
#include "PlayerClientKit.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/UNIT/SUnit.h"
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
    // The client made its own copy of an item on the cursor (action 0); one
    // equipped on a player it does not know (action 6) it leaves alone.
    Unit* held = FindClientUnit(item->dwUnitId, UNIT_ITEM);
    if (owned) {
      EXPECT_EQ(held, nullptr);
    } else {
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(ITEMSGetCode(held), ITEMSGetCode(item));
      EXPECT_EQ(ITEMSGetQuality(held), ITEMSGetQuality(item));
      RemoveClientUnit(item->dwUnitId, UNIT_ITEM);
    }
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
  constexpr i32 kStat = 14;
  struct Case {
    u32 unitId, value, parameter;
  } cases[] = {{7, 200, 3}, {300, 60000, 255}, {70000, 0x12345678u, 256}, {0xFFFFFFFFu, 1, 0xFFFF}};
  for (const Case& c : cases) {
    // The builder reads the unit's id alone; none names id -1.
    Unit named{};
    named.eType = UNIT_ITEM;
    named.dwUnitId = c.unitId;
    Unit* item = c.unitId != 0xFFFFFFFFu ? &named : nullptr;
    // The client's copy of the item takes the stat.
    Unit* held = nullptr;
    if (item) {
      held = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
      held->eType = UNIT_ITEM;
      held->dwUnitId = c.unitId;
      StatsAllocUnitList(held, 0, nullptr, nullptr, __FILE__, __LINE__);
      ASSERT_EQ(ClientUnitTableInsert(held), 1);
    }
    SCmdSendItemStat(m_client, item, 1, kStat, c.value, c.parameter);
    const auto m = Deliver();
    ASSERT_EQ(m.size(), 1u);
    if (held) EXPECT_EQ(static_cast<u32>(StatsGetUnitStat(held, kStat, 0)), c.value) << c.unitId;
    if (held) RemoveClientUnit(c.unitId, UNIT_ITEM);
  }
}

std::vector<u8> Bytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// The item-mode soak's announcements through the client's dispatch, each
// item's last one telling where the server holds it; with `requests` every
// command goes as the client's message through the server's dispatcher.
void CheckSoakAnnouncements(bool requests) {
  u64 messages = 0, actions = 0, placesChecked = 0;
  const auto onSent = [&](KGAMEDATA* game, const std::vector<std::string>& sent) {
    // One step can move an item twice (a smaller belt sends its lost rows to
    // the grid): the item's last announcement tells where it is now.
    std::map<u32, std::size_t> last;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const std::vector<u8> m = Bytes(sent[i].substr(4));
      if (m.size() > NetMsgItemAction::kItemId + 4 && (m[0] == 0x9C || m[0] == 0x9D))
        last[KLoad32(m.data() + NetMsgItemAction::kItemId)] = i;
    }
    for (std::size_t at = 0; at < sent.size(); ++at) {
      const std::string& line = sent[at];
      ASSERT_EQ(line.rfind("s2c ", 0), 0u) << line;
      const std::vector<u8> m = Bytes(line.substr(4));
      ASSERT_FALSE(m.empty());
      u32 size = 0;
      ASSERT_TRUE(NetGetServerMessageSize(m.data(), static_cast<u32>(m.size()), &size)) << line;
      ASSERT_EQ(size, m.size()) << line;
      ++messages;
      HandOverClear();
      DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
      if (m[0] != 0x9C && m[0] != 0x9D) continue;
      ++actions;
      const u32 head = m[0] == 0x9D ? NetMsgItemAction::kOwnedStream : NetMsgItemAction::kStream;
      ItemStreamSummary s{};
      ASSERT_TRUE(ITEMSReadSummary(m.data() + head, static_cast<i32>(m.size() - head), 0, &s, ITEM_RECORD_VERSION))
          << line;
      // An item freed after its message (command flag 0x1) is gone by now;
      // a taken item's action 5 tells the place it left.
      Unit* item = SUnitFindUnit(game, UNIT_ITEM, KLoad32(m.data() + NetMsgItemAction::kItemId));
      if (!item || m[NetMsgItemAction::kAction] == 5 || last[item->dwUnitId] != at) continue;
      ++placesChecked;
      SCOPED_TRACE(line + " " + vqsrv::ItemModeWhere(item));
      ExpectRecordTellsPlace(s, item);
    }
  };
  const vqsrv::ItemModeSoakResult r = vqsrv::ItemModeSoak(5, 2000, nullptr, onSent, requests);
  EXPECT_EQ(r.mismatches, 0u) << r.firstMismatch;
  EXPECT_EQ(r.ops, 2000u);
  EXPECT_GT(actions, 100u) << messages << " messages";
  EXPECT_GT(placesChecked, 100u);
}

// One suite of the file's kit: the item modes' cross-side test by name.
TEST_F(SCmdItemsCrossSide, ItemModesCrossSideAnnouncementsReachTheClientAndTellWhereEachItemIs) {
  CheckSoakAnnouncements(false);
}

TEST_F(SCmdItemsCrossSide, ItemRequestsThroughTheDispatcherAnnounceWhereEachItemIs) {
  CheckSoakAnnouncements(true);
}

}  // namespace
