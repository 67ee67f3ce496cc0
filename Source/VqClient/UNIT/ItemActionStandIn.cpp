// Stand-ins of the panels the item actions tell (see the header).
#include "VqClient/UNIT/ItemActionStandIn.h"

#include "VqClient/GAME/HandOver.h"
#include "VqCommon/UNITS/Units.h"

void NpcTradeOnItemAnswer(u32 kind, u32 itemId) {
  HandOverRecord("NpcTradeOnItemAnswer %u %d", kind, static_cast<i32>(itemId));
}
void NpcTradeForgetItem(u32 itemId) { HandOverRecord("NpcTradeForgetItem %u", itemId); }
void NpcTradeMarkChanged() { HandOverRecord("NpcTradeMarkChanged"); }
u32 NpcTradeIsOpen() { return 0; }
void InvOnQuestItemStored(Unit* item) { HandOverRecord("InvOnQuestItemStored %u", item ? item->dwUnitId : 0); }
