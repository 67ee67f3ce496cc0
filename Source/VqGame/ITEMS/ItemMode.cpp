#include "VqGame/ITEMS/ItemMode.h"

#include "VqGame/GAME/Event.h"

// stand-in (item modes).
void ItemModeRunItemEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}
void ItemModeWithdrawItem(Unit*, Unit*, BOOL, BOOL) {}
