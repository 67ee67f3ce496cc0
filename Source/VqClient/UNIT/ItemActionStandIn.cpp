// Stand-ins of the panels the item actions tell (see the header).
#include "VqClient/UNIT/ItemActionStandIn.h"

#include "VqClient/GAME/HandOver.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqCommon/UNITS/Units.h"

void NpcTradeOnItemAnswer(u32 kind, u32 itemId) {
  // The record prints the id signed, so 0xFFFFFFFF reads as -1 there, while the shop gets it
  // unsigned.
  HandOverRecord("NpcTradeOnItemAnswer %u %d", kind, static_cast<i32>(itemId));
  NpcShopCompleteOnItem(kind, itemId);
}
void NpcTradeForgetItem(u32 itemId) {
  HandOverRecord("NpcTradeForgetItem %u", itemId);
  NpcShopOnItemRemoved(itemId);
}
void NpcTradeMarkChanged() {
  HandOverRecord("NpcTradeMarkChanged");
  NpcShopStockChanged(nullptr);
}
// Both are needed: an NPC being talked to and the shop state. Talk without the shop gives 0.
u32 NpcTradeIsOpen() { return NpcMenuGetNpc() && GetUIStateUnchecked(UIStateShop) ? 1 : 0; }
