// Sockets: the requests a host or filler refuses leave the filler on the
// cursor and the host empty.
#include "ItemModeKit.h"
#include "VqCommon/INVENTORY/Inventory.h"

namespace srvtest {
namespace {

class ItemSocket : public ItemModeKit {};

TEST_F(ItemSocket, RefusedInsertionsKeepTheFillerOnTheCursor) {
  Unit* host = OnCursor("cap");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, host, 0, 0, __FILE__, __LINE__));
  ITEMSDataSetFlags(host, ITEMFLAG_SOCKETED, 1);
  Unit* ring = OnCursor("rin");
  ASSERT_NE(ring, nullptr);
  struct Case {
    const char* what;
    u32 filler, host;
    bool hostIdentified;
    BOOL out;
  } cases[] = {
      {"a filler that is none", ring->dwUnitId, host->dwUnitId, true, 0},
      {"an unidentified host", ring->dwUnitId, host->dwUnitId, false, 0},
      {"a missing host", ring->dwUnitId, 0xFFFF0, true, 1},
      {"a missing filler", 0xFFFF0, host->dwUnitId, true, 1},
      {"the host into itself", host->dwUnitId, host->dwUnitId, true, 1},
  };
  for (const Case& c : cases) {
    ITEMSDataSetFlags(host, ITEMFLAG_IDENTIFIED, c.hostIdentified ? 1 : 0);
    BOOL out = 7;
    EXPECT_EQ(ItemModeInsertIntoSocket(m_game, m_player, c.filler, c.host, &out, 1, 1, 1, 1), 0) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), ring) << c.what;
    EXPECT_TRUE(!host->pInventory || INVENTORYGetItemCount(host->pInventory) == 0) << c.what;
  }
}

}  // namespace
}  // namespace srvtest
