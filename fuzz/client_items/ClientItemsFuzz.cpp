// Bytes as the client's item set-ups over the kit's item rows, in a session
// that holds an act, its entry room and a controlled player: new items at
// squares about the player with a quality and a file index, mode changes and
// replayed mode messages, wearing and taking off, with unit updates and the
// equipment re-check between: nothing halts or leaks, and every item keeps
// a client mode below 7.
//
// Input: records of a control byte (bits 0-2 pick the step, bit 3: a client
// frame after it) and four argument bytes (zero past the input's end).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

constexpr u32 kFirstId = 300, kItems = 8;

u32 Drop(const u8*, u32 length) { return length; }

Unit* Item(u8 b) { return FindClientUnit(kFirstId + (b % kItems), UNIT_ITEM); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("client_items");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  u16 x = 0, y = 0;
  GameRoom* room = FuzzClientSessionStart(Drop, &x, &y);
  FuzzClientDispatch({0x0B, UNIT_PLAYER, 1, 0, 0, 0});
  Unit* player = FindClientUnit(1, UNIT_PLAYER);
  if (player) SetPlayerUnit(player);
  for (size_t at = 0; at < size; at += 5) {
    u8 a[5] = {};
    std::copy(data + at, data + std::min(size, at + 5), a);
    const u8 step = a[0] & 7;
    const i32 px = x + (a[2] & 15) - 8, py = y + (a[3] & 15) - 8;
    switch (step) {
      case 0: {  // a new item of a row the table has
        const u32 row = a[1];
        if (!DataTablesGetItemsRecord(static_cast<i32>(row)) || Item(a[4])) break;
        Unit* it = ClientCreateUnit(kFirstId + (a[4] % kItems), row, (a[4] & 0x80) ? 0 : px, py, UNIT_ITEM, 0);
        if (!it) break;
        ITEMSSetQuality(it, 1 + (a[2] >> 5));
        if (ITEMSGetItemData(it)) ITEMSSetFileIndex(it, a[3] >> 4);
        break;
      }
      case 1:  // a mode and a square
        if (Unit* it = Item(a[4])) ItemClientSetModeAndPage(it, px, py, a[1] % 10, a[1] & 0x10, a[2]);
        break;
      case 2: {  // a replayed mode message
        const i32 record[2] = {a[2] & 1, static_cast<i32>(a[3] % 10)};
        if (Unit* it = Item(a[4])) ItemClientSetMode(a[1] % 4, it, record);
        break;
      }
      case 3:  // worn at a body location
        if (Unit* it = Item(a[4]); it && player && player->pInventory && !INVENTORYGetItemFromBodyLoc(player->pInventory, a[1] % 13))
          if (it->dwMode != ITEM_CLIENT_GROUND && it->dwMode != ITEM_CLIENT_DROPPING && ITEMSGetItemData(it) &&
              INVENTORYPlaceItemAtBodyLoc(player->pInventory, it, a[1] % 13))
            ItemApplyStatsToOwner(it, player, 0);
        break;
      case 4:  // taken off
        if (Unit* it = Item(a[4]); it && player && player->pInventory && INVENTORYGetItemFromBodyLoc(player->pInventory, a[1] % 13) == it)
          INVENTORYRemoveItem(it);
        break;
      case 5:  // a stat of the player changes, then the re-check
        if (player) {
          StatsSetUnitStat(player, a[1] % 3 == 0 ? 0 : a[1] % 3 == 1 ? 2 : 12, a[2], 0);
          ItemRecheckUnit(player);
        }
        break;
      case 6:  // the equipment re-check twice
        if (player) {
          ItemRecheckEquipment(player);
          ItemRecheckEquipment(player);
        }
        break;
      default:  // the item's own update
        if (Unit* it = Item(a[4])) ClientUnitUpdate(it);
        break;
    }
    if (a[0] & 0x08) {
      PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
      ClientGameFrame();
    }
    for (u32 i = 0; i < kItems; ++i)
      if (Unit* it = FindClientUnit(kFirstId + i, UNIT_ITEM)) FuzzCheck(it->dwMode < 7);
  }
  (void)room;
  for (int frame = 0; frame < 20; ++frame) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + 40);
    ClientGameFrame();
  }
  ClientSetTransportSend(nullptr);
  ClientShutdown();
  return 0;
}
