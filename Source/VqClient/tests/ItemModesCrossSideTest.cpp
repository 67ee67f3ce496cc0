// Both ends of the item modes' announcements: every message the item-mode
// soak's player is sent over its first 2,000 operations is cut and
// dispatched by the client, and the item record of each item action, read
// by the rules' reader, tells where the item is on the server.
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
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace {

// Runs the server's item soak and takes each line it sends through the client's size check and
// dispatch. For item actions it then compares three views of one event: the client's hand-over
// log, the record inside the message and the server's item after the operation. The log is shared
// state, emptied before each dispatch so that its first entry belongs to the message at hand.
class ItemModesCrossSide : public srvtest::PlayerClientKit {
 protected:
  void SetUp() override {
    PlayerClientKit::SetUp();
    // A fatal failure in the base set-up only leaves that function, so it has to be asked for here
    // before the client is started on a half-built world.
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
};

// Two hex digits make a byte, so "9c0a" gives 0x9C, 0x0A. A single digit left at the end is
// dropped, and text that is not hex makes std::stoul throw.
std::vector<u8> Bytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

TEST_F(ItemModesCrossSide, EveryAnnouncementReachesTheClientAndTellsWhereTheItemIs) {
  u64 messages = 0, actions = 0, placesChecked = 0;
  // A failed ASSERT only leaves this callback: the rest of the operation's lines are skipped and
  // the soak goes on.
  const auto onSent = [&](KGAMEDATA* game, const std::vector<std::string>& sent) {
    for (const std::string& line : sent) {
      ASSERT_EQ(line.rfind("s2c ", 0), 0u) << line;
      const std::vector<u8> m = Bytes(line.substr(4));
      ASSERT_FALSE(m.empty());
      u32 size = 0;
      ASSERT_TRUE(NetGetServerMessageSize(m.data(), static_cast<u32>(m.size()), &size)) << line;
      // Each line must be exactly one message, with no bytes left over and none missing.
      ASSERT_EQ(size, m.size()) << line;
      ++messages;
      HandOverClear();
      DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
      if (m[0] != 0x9C && m[0] != 0x9D) continue;
      ++actions;
      char want[80];
      std::snprintf(want, sizeof(want), "ItemClientApplyAction 0x%02x action %u length %zu", m[0],
                    m[NetMsgItemAction::kAction], m.size());
      ASSERT_FALSE(HandOverLog().empty()) << line;
      EXPECT_EQ(HandOverLog().front(), want);
      // The owned form, 0x9D, has its item record at a different offset, and reading from the
      // wrong one would garble every field.
      const u32 head = m[0] == 0x9D ? NetMsgItemAction::kOwnedStream : NetMsgItemAction::kStream;
      ItemStreamSummary s{};
      ASSERT_TRUE(ITEMSReadSummary(m.data() + head, static_cast<i32>(m.size() - head), 0, &s, ITEM_RECORD_VERSION))
          << line;
      // An item freed after its message (command flag 0x1) is gone by now.
      Unit* item = SUnitFindUnit(game, UNIT_ITEM, KLoad32(m.data() + NetMsgItemAction::kItemId));
      if (!item) continue;
      ++placesChecked;
      SCOPED_TRACE(line + " " + vqsrv::ItemModeWhere(item));
      EXPECT_EQ(s.nMode, item->dwMode);
      // Only a worn item is really compared; in other modes the value is compared with itself and
      // passes.
      EXPECT_EQ(s.nBodyLocation, item->dwMode == ITEM_MODE_BODY ? ITEMSDataGetBodyLocation(item) : s.nBodyLocation);
      // The record's x and y mean a grid cell for a stored item and a world position for one on
      // the ground. In the remaining modes they are not compared.
      if (item->dwMode == ITEM_MODE_STORED) {
        EXPECT_EQ(s.nPage, ITEMSDataGetPage(item));
        EXPECT_EQ(s.wX, INVENTORYItemStaticX(item));
        EXPECT_EQ(s.wY, INVENTORYItemStaticY(item));
      } else if (item->dwMode == ITEM_MODE_ON_GROUND) {
        EXPECT_EQ(s.wX, UnitGetX(item));
        EXPECT_EQ(s.wY, UnitGetY(item));
      }
    }
  };
  const vqsrv::ItemModeSoakResult r = vqsrv::ItemModeSoak(5, 2000, nullptr, onSent);
  EXPECT_EQ(r.mismatches, 0u) << r.firstMismatch;
  EXPECT_EQ(r.ops, 2000u);
  // Without these lower bounds the test would also pass if the soak sent no item actions or each
  // item were gone before its check.
  EXPECT_GT(actions, 100u) << messages << " messages";
  EXPECT_GT(placesChecked, 100u);
}

}  // namespace
