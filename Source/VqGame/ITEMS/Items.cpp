#include "VqGame/ITEMS/Items.h"

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"

// stand-in (item creation): the id only.
void ItemsInitItemUnit(Unit* unit, KGAMEDATA*, u32 id, GameRoom*) { unit->dwUnitId = id; }

void ItemsFreeItemUnit(KGAMEDATA* game, Unit* item) {
  if (item->pInventory) {
    SUnitRemoveInventoryItems(game, item);
    INVENTORYFree(item->pInventory);
    item->pInventory = nullptr;
  }
  EventFreeUnitEvents(game, item);
}
// stand-in (items in the world): nothing expires.
u32 ItemsGetGroundExpiry(KGAMEDATA*, Unit*) { return 0; }

void ItemsSetGroundExpiry(Unit* item, u32 frame) {
  if (ItemData* d = ITEMSGetItemData(item)) d->groundExpiry = frame;
}

void ItemsRemoveAllItems(KGAMEDATA* game) {
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b) {
    for (;;) {
      Unit* u = table[b];
      while (u && u->dwMode == ITEM_MODE_SOCKETED) u = u->pHashNext;
      if (!u) break;
      SUnitRemove(game, u);
    }
  }
}

// stand-in (item set-ups).
i32 ItemsPickAffix(Unit*, KGAMEDATA*, BOOL, i32, BOOL, i32) { return 0; }
i32 ItemsPickAutoAffix(Unit*, KGAMEDATA*, BOOL, i32, i32, i32, BOOL) { return 0; }
void ItemsPickRareNames(Unit*) {}
BOOL ItemsSetupLowQuality(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupSuperior(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupRare(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupCrafted(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsPickSet(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
void ItemsAddStaffSkills(Unit*, ItemCreateParams*) {}
const BooksRecord* ItemsGetBookRow(Unit*) { return nullptr; }
void ItemsClearChangeMarks(KGAMEDATA*, Unit*) {}
void ItemsClearHeldChanges(KGAMEDATA*, Unit*) {}
