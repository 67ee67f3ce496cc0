// A click on an item lying at the player's feet: the request's mode word
// says whether the inventory is open, and the server puts the item where
// that word asks (the grid when closed, the cursor when open).
#include <gtest/gtest.h>

#include "ItemCrossSide.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/Player.h"

namespace vqtest {
namespace {

class GroundPickWord : public ItemCrossSideGame {};

TEST_F(GroundPickWord, TheInventoryStateChoosesTheGridOrTheCursor) {
  struct Case {
    bool inventoryOpen;
    u32 word;
    u32 lands;
  } const cases[] = {{false, 0, ITEM_MODE_STORED}, {true, 1, ITEM_MODE_CURSOR}};
  // A worn cap, so that a picked one has no empty head to go to.
  const u32 worn = Give("cap ", kCursor);
  ASSERT_EQ(Ask([&] { SendCmdDD(0x1A, worn, 1); }), 0);
  ExpectToldWhere(Arrived(), worn, ITEM_MODE_BODY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inventoryOpen ? "inventory open" : "inventory closed");
    const u32 cap = Give("cap ", kCursor);
    ASSERT_NE(cap, 0u);
    ASSERT_EQ(Ask([&] { SendCmdD(0x17, cap); }), 0);
    ExpectToldWhere(Arrived(), cap, ITEM_MODE_ON_GROUND);
    m_harness.Step(20);  // the drop has landed
    if (c.inventoryOpen) {
      ASSERT_NE(SetUIState(UIStateInventory, 0, 0), 0u);
    }
    ASSERT_EQ(GetUIState(UIStateInventory) != 0, c.inventoryOpen);

    Unit* lying = FindClientUnit(cap, UNIT_ITEM);
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(Ask([&] { ClientUnitInteract(UNIT_ITEM, cap); }), 0);
    ASSERT_EQ(gItemCrossSideCaught.size(), 13u);
    EXPECT_EQ(gItemCrossSideCaught[0], 0x16);
    EXPECT_EQ(KLoad32(gItemCrossSideCaught.data() + 1), 4u);
    EXPECT_EQ(KLoad32(gItemCrossSideCaught.data() + 5), cap);
    EXPECT_EQ(KLoad32(gItemCrossSideCaught.data() + 9), c.word);
    EXPECT_NE(ItemIsPending(lying), 0) << "the item waits for the server's answer";
    ExpectToldWhere(Arrived(), cap, c.lands);

    if (c.inventoryOpen) {
      // Put away again so the next case starts with an empty cursor.
      SetUIState(UIStateInventory, 1, 0);
      EXPECT_EQ(Ask([&] { SendCmdDDDD(0x18, cap, 6, 0, 0); }), 0);
      Arrived();
    }
  }
}

}  // namespace
}  // namespace vqtest
