// The inventory's requests in a running single-player game: random clicks
// on grid cells and body slots (pick, place, swap, stack, equip, socket,
// tome, cube, belt and use), each built by the panel's own click routines
// over kit items and answered by the server's item code. Once the answers
// reached the client, every item's mode, page, cell and body location and
// the cursor item are the server's, and no request named an item whose
// earlier request was still under way.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ItemCrossSide.h"
#include "Platform/PlatInput.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "net/SRC/VqNet.h"

namespace vqtest {
namespace {

class InventoryCrossSide : public ItemCrossSideGame {
 protected:
  static Inventory* Own() {
    Unit* own = GetPlayerUnit();
    return own ? own->pInventory : nullptr;
  }
  u32 ServerCursor() {
    return OnServer([&](KGAMEDATA*, Unit* player) {
      Unit* item = player ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
      return item ? item->dwUnitId : 0;
    });
  }
  // The item ids a request names (by its layout), for the pending check.
  static std::vector<u32> Named(const std::vector<u8>& m) {
    auto d = [&](std::size_t at) { return at + 4 <= m.size() ? KLoad32(m.data() + at) : 0xFFFFFFFFu; };
    switch (m[0]) {
      case 0x19: case 0x4C: case 0x63: case 0x20: return {d(1)};
      case 0x18: case 0x1A: case 0x1B: case 0x1D: case 0x1E: return {d(1)};
      case 0x1F: case 0x21: case 0x27: case 0x28: case 0x29: case 0x2A: return {d(1), d(5)};
      default: return {};
    }
  }
  // One click of the panel: its request (if any) is dispatched on the
  // server and the game runs until the answer arrived.
  void Run(const std::function<void()>& click) {
    std::set<u32> pending;
    ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) {
      if (ItemIsPending(u)) gPendingNow.insert(u->dwUnitId);
    });
    pending.swap(gPendingNow);
    gItemCrossSideCaught.clear();
    gAll.clear();
    ClientSetTransportSend(CatchAll);
    click();
    ClientSetTransportSend(nullptr);
    for (const std::vector<u8>& m : gAll) {
      EXPECT_EQ(NetGetClientMessageSize(m.data(), static_cast<u32>(m.size())), m.size()) << "request " << +m[0];
      for (u32 id : Named(m)) EXPECT_FALSE(pending.count(id)) << "request " << +m[0] << " names pending item " << id;
      ++m_sent[m[0]];
      OnServer([&](KGAMEDATA* game, Unit* player) {
        return PlrMsgDispatch(game, player, m.data(), static_cast<i32>(m.size()));
      });
    }
    Arrived();
  }
  void ExpectAgrees() {
    ExpectEveryItemAgrees();
    static std::vector<Unit*> held;
    held.clear();
    ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { held.push_back(u); });
    OnServer([&](KGAMEDATA* game, Unit*) {
      for (Unit* c : held) {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, c->dwUnitId);
        if (item && item->dwMode == ITEM_MODE_STORED) {
          EXPECT_EQ(ITEMSDataGetPage(c), ITEMSDataGetPage(item)) << "item " << c->dwUnitId;
        }
      }
      return 0;
    });
    Unit* cursor = GetCursorItem();
    EXPECT_EQ(cursor ? cursor->dwUnitId : 0, ServerCursor()) << "cursor item";
  }
  static u32 CatchAll(const u8* bytes, u32 length) {
    gAll.emplace_back(bytes, bytes + length);
    return length;
  }
  static inline std::vector<std::vector<u8>> gAll;
  static inline std::set<u32> gPendingNow;
  std::map<u8, u32> m_sent;
};

TEST_F(InventoryCrossSide, RandomClicksLeaveEveryItemWhereTheServerHoldsIt) {
  // Kit items of the kinds the clicks reach, leaving the grid room to move
  // the start weapon: a cube, a tome with its scrolls, beltable potions,
  // rings and an amulet for the slots.
  static constexpr char kCodes[][5] = {"box ", "tbk ", "tsc ", "tsc ", "hp1 ", "hp1 ", "mp1 ", "rin ", "rin ", "amu "};
  for (const auto& code : kCodes) Give(code, kStored);
  ExpectAgrees();
  std::mt19937 random(99);
  auto pick = [&](u32 n) { return static_cast<i32>(random() % n); };
  for (u32 sequence = 0; sequence < 200; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    Unit* player = GetPlayerUnit();
    Inventory* own = Own();
    ASSERT_NE(own, nullptr);
    InvLayoutRefresh();
    const InvGridInfo& g = InvGetLayout(INV_LAYOUT_PLAYER).grid;
    const i32 cx = pick(g.gridX), cy = pick(g.gridY);
    const i32 x = g.left + cx * g.boxWidth + g.boxWidth / 2, y = g.top + cy * g.boxHeight + g.boxHeight / 2;
    const i32 what = pick(10);
    Run([&] {
      if (what < 6) {
        // A grid cell, the cursor item's target cell found as a move finds it.
        InvResetSelection();
        InvSetMousePos(x, y);
        InvHoverGrid(g, player, own, GetCursorItem(), x, y, INV_PAGE_INVENTORY);
        InvGridClick(player, own, x, y, what == 5 ? u32{PLAT_MK_SHIFT} : 0u, g, INV_PAGE_INVENTORY);
      } else if (what < 9) {
        // Mostly a slot that holds something (no cursor item) or that the
        // cursor item may go to.
        Unit* held = GetCursorItem();
        std::vector<i32> likely;
        for (i32 loc = 1; loc <= 10; ++loc)
          if (held ? ITEMSCheckBodyLocation(held, loc) != 0 : INVENTORYGetItemFromBodyLoc(own, loc) != nullptr)
            likely.push_back(loc);
        const bool aimed = !likely.empty() && pick(4) != 0;
        InvBodyLocClick(player, own, aimed ? likely[pick(static_cast<u32>(likely.size()))] : 1 + pick(10));
      } else if (!GetCursorItem()) {
        InvUseItemAt(INV_PAGE_INVENTORY, x, y, player, own);
      }
    });
    ExpectAgrees();
    if (HasFatalFailure()) return;
  }
  // The sequences reached the main requests.
  for (u8 id : {0x18, 0x19, 0x1A, 0x1C, 0x1F, 0x2A}) EXPECT_GT(m_sent[id], 0u) << "request " << +id;
}

}  // namespace
}  // namespace vqtest
