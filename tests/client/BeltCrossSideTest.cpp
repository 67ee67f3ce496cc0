// The belt's requests in a running single-player game, over the potions a new
// character starts with in his belt: each is built by the belt panel's own
// click and key handlers, the server's use-items code answers it, and once the
// answer reached the client its belt (item, slot, ready flag) and cursor are
// the server's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ItemCrossSide.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/Panel.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "media/VqGfx.h"

namespace vqtest {
namespace {

constexpr i32 kBeltLocation = 8;

class BeltCrossSide : public ItemCrossSideGame {
 protected:
  // The server's belt, an id (0: empty) for each of its positions.
  std::vector<u32> ServerBelt() {
    return OnServer([&](KGAMEDATA*, Unit* player) {
      std::vector<u32> ids;
      if (!player) return ids;
      Inventory* inventory = player->pInventory;
      const i32 boxes = ItemModeBeltBoxes(INVENTORYGetItemFromBodyLoc(inventory, kBeltLocation));
      for (i32 p = 0; p < boxes; ++p) {
        Unit* held = INVENTORYGetBeltItem(inventory, p);
        ids.push_back(held ? held->dwUnitId : 0);
      }
      return ids;
    });
  }
  static Inventory* OwnInventory() {
    Unit* own = GetControlUnit();
    return own ? own->pInventory : nullptr;
  }
  // A left click in the slot's box, as the panel's click handler takes it.
  static void Click(i32 slot) {
    BeltBox box{};
    DataTablesGetBeltSlotBox(BeltGetType(), VqGfxGetResolution() == 2 ? 1 : 0, &box, slot);
    BeltOnClick((box.nLeft + box.nRight) / 2, (box.nTop + box.nBottom) / 2, OwnInventory());
  }
  u32 ServerCursor() {
    return OnServer([&](KGAMEDATA*, Unit* player) {
      Unit* item = player ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
      return item ? item->dwUnitId : 0;
    });
  }
  // The client's belt and cursor against the server's.
  void ExpectBeltAgrees() {
    const std::vector<u32> server = ServerBelt();
    Inventory* own = OwnInventory();
    ASSERT_NE(own, nullptr);
    for (i32 p = 0; p < NUM_BELT_BOXES; ++p) {
      SCOPED_TRACE("slot " + std::to_string(p));
      const u32 id = p < static_cast<i32>(server.size()) ? server[p] : 0;
      Unit* held = INVENTORYGetBeltItem(own, p);
      EXPECT_EQ(held ? held->dwUnitId : 0, id);
      if (held) {
        EXPECT_EQ(held->dwMode, u32{ITEM_MODE_BELT});
        EXPECT_EQ(INVENTORYItemStaticX(held), p);
      }
      if (p < 4) {
        EXPECT_EQ(BeltGetSlotFlag(p), id ? 1u : 0u) << "ready flag";
      }
    }
    Unit* held = GetCursorItem();
    EXPECT_EQ(held ? held->dwUnitId : 0, ServerCursor()) << "cursor item";
  }
};

TEST_F(BeltCrossSide, EveryBeltRequestLeavesTheClientsBeltAsTheServers) {
  // Two of the first row's slots the new character's potions filled.
  const std::vector<u32> belt = ServerBelt();
  std::vector<i32> filled;
  for (i32 p = 0; p < 4 && p < static_cast<i32>(belt.size()); ++p)
    if (belt[p]) filled.push_back(p);
  ASSERT_GE(filled.size(), 2u) << "a new character's belt";
  const i32 a = filled[0], b = filled[1];
  {
    SCOPED_TRACE("the belt the game began with");
    ExpectBeltAgrees();
  }

  // The server moves a potion down its column when one leaves the first row;
  // each request's slot and item are read off the belt as it stands.
  enum Kind { kTake, kSwap, kPut, kKey, kRightClick };
  struct Case {
    const char* what;
    Kind kind;
    i32 slot;  // -1: the first empty slot of the first row
    u8 request;
  };
  const Case cases[] = {
      {"a potion taken to the cursor", kTake, a, 0x24},
      {"the held potion swapped with another", kSwap, b, 0x25},
      {"the swapped-out potion into an empty slot", kPut, -1, 0x23},
      {"a potion used by its key", kKey, b, 0x26},
      {"a potion used by a right click", kRightClick, a, 0x26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<u32> before = ServerBelt();
    i32 slot = c.slot;
    for (i32 p = 0; slot < 0 && p < 4; ++p)
      if (!before[p]) slot = p;
    ASSERT_GE(slot, 0);
    const u32 item = c.kind == kSwap || c.kind == kPut ? ServerCursor() : before[slot];
    ASSERT_NE(item, 0u);
    EXPECT_EQ(Ask([&] {
                if (c.kind == kKey) BeltUseSlotKey(static_cast<u32>(slot));
                else if (c.kind == kRightClick) BeltUseSlot(OwnInventory(), GetControlUnit(), 0, slot);
                else Click(slot);
              }),
              0);
    ASSERT_FALSE(gItemCrossSideCaught.empty());
    EXPECT_EQ(gItemCrossSideCaught[0], c.request);
    const std::vector<std::vector<u8>> got = Arrived();
    bool told = false;
    for (const std::vector<u8>& m : got)
      told |= m.size() > NetMsgItemAction::kStream && (m[0] == 0x9C || m[0] == 0x9D) &&
              KLoad32(m.data() + NetMsgItemAction::kItemId) == item;
    EXPECT_TRUE(told) << "no answer told of item " << item;
    if (c.request == 0x26) {
      EXPECT_TRUE(Gone(item));
    }
    ExpectBeltAgrees();
    ExpectEveryItemAgrees();
  }
  // An empty slot's key asks nothing.
  const std::vector<u32> now = ServerBelt();
  for (i32 p = 0; p < 4; ++p) {
    if (now[p]) continue;
    SCOPED_TRACE("empty slot " + std::to_string(p));
    gItemCrossSideCaught.clear();
    ClientSetTransportSend(ItemCrossSideCatch);
    BeltUseSlotKey(static_cast<u32>(p));
    ClientSetTransportSend(nullptr);
    EXPECT_TRUE(gItemCrossSideCaught.empty());
  }
}

}  // namespace
}  // namespace vqtest
