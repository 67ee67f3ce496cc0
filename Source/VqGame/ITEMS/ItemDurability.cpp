/*
 * Moves items along between worn out and full, one stat at a time. The regeneration handler adds a
 * single point, tells the owning player's client and schedules itself again, so the chain of
 * events runs until the maximum is found reached. Breaking and restoring are mirror steps around
 * the disabled flag, which decides whether the item's stats may act on the holder, and both
 * re-check the holder's other items afterwards. Recharging rewrites packed charge values in place.
 */
#include "VqGame/ITEMS/ItemDurability.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kRegenEvent = 3;
constexpr i32 kStatQuantity = 70, kStatDurability = 72, kStatDurabilityRate = 252, kStatQuantityRate = 253;
constexpr i32 kStatCharged = 204;
constexpr i32 kMaxEntries = 64;
constexpr i64 kMinDelay = 125;
constexpr u16 kEventBroken = 9;

ClientRecord* ClientOf(Unit* unit) { return unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr; }

// Does nothing when the holder is null or not a player, so callers need no test of their own.
void SendStat(Unit* holder, Unit* item, i32 stat, u32 value, u32 param = 0) {
  if (ClientRecord* client = ClientOf(holder)) SCmdSendItemStat(client, item, 1, stat, value, param);
}

}  // namespace

// Rate 10 gives 2500 / 10 + 1 = 251 frames; rate 30 gives 84, which is raised to 125. The early
// return also keeps a zero rate out of the division.
i64 ItemModeRegenerationDelay(i64 rate) {
  if (rate <= 0) return 0;
  const i64 delay = 2500 / rate + 1;
  return delay < kMinDelay ? kMinDelay : delay;
}

void ItemModeRegenerateItem(KGAMEDATA* game, Unit* item) {
  if (!game || !item || item->eType != UNIT_ITEM) return;
  // A nonzero result means the item has a durability rate, even if nothing was added, and quantity
  // is then left alone for this event.
  if (!ITEMSDataTestFlags(item, ITEM_MODE_FLAG_DISABLED) && ITEMSHasDurability(item) &&
      ItemModeRegenerateStat(game, item, kStatDurabilityRate, kStatDurability, StatsGetUnitMaxDurability(item)))
    return;
  if (ITEMSIsStackable(item))
    ItemModeRegenerateStat(game, item, kStatQuantityRate, kStatQuantity, ITEMSGetMaxStack(item));
}

i32 ItemModeRegenerateStat(KGAMEDATA* game, Unit* item, i32 rateStat, i32 stat, i32 maximum) {
  const i64 rate = StatsGetUnitStat(item, rateStat, 0);
  // A negative rate counts as none.
  if (rate <= 0) return 0;
  // The sum is taken in 64 bits so that a stat at the top of the int range cannot wrap.
  const i64 v = static_cast<i64>(StatsGetUnitStat(item, stat, 0)) + 1;
  // At the maximum no new event is scheduled, which ends the chain; the result is still 1 because
  // the rate exists.
  if (v > maximum) return 1;
  StatsSetUnitStat(item, stat, static_cast<i32>(v), 0);
  const i32 ownerId = ITEMSGetOwnerId(item);
  Unit* owner = ownerId != -1 ? SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(ownerId)) : nullptr;
  if (owner && ClientOf(owner)) {
    SendStat(owner, item, stat, static_cast<u32>(v));
    if (v >= 1 && ITEMSDataTestFlags(item, ITEM_MODE_FLAG_DISABLED)) ItemModeRestoreItem(game, owner, item);
  }
  EventAddToUnit(game, item, kRegenEvent, static_cast<i32>(game->nFrame + ItemModeRegenerationDelay(rate)), 0, 0);
  return 1;
}

// Without a holder or inventory only the flag is set.
void ItemModeBreakItem(KGAMEDATA* game, Unit* holder, Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_DISABLED, 1);
  if (!holder || !holder->pInventory) return;
  INVENTORYUpdateWieldOnRemove(holder->pInventory, item);
  // The flag set above would make an unforced withdrawal keep the stats linked, hence the force
  // argument.
  if (item->dwMode == ITEM_MODE_BODY) ItemModeWithdrawItem(holder, item, 1, 1);
  // Other items may have met their requirements through the stats just lost.
  ItemModeRefreshItems(game, holder, 0);
  ItemModeAnnounce(holder, item, 0);
  StatsSetUnitStat(item, kStatDurability, 0, 0);
  SendStat(holder, item, kStatDurability, 0);
  // A broken set piece stops counting: its partner mods off, its set's list gone.
  ITEMMODSUpdateSetItem(holder, item, 1, 1);
  SUnitSetEventId(holder, kEventBroken, 0);
}

void ItemModeRestoreItem(KGAMEDATA* game, Unit* holder, Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_RESTORED, 1);
  // Must come before the item is wielded, since a disabled item's stats are not applied.
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_DISABLED, 0);
  const bool holds = holder && holder->pInventory;
  if (holds) {
    ItemModeWieldItem(holder, item);
    ItemModeRefreshItems(game, holder, 0);
    ItemModeAnnounce(holder, item, 0);
  }
  const i32 maximum = StatsGetUnitMaxDurability(item);
  if (maximum > 0) {
    StatsSetUnitStat(item, kStatDurability, maximum, 0);
    SendStat(holder, item, kStatDurability, static_cast<u32>(maximum));
  }
  ITEMMODSUpdateSetItem(holder, item, 0, 0);
  if (holds) ItemModeCheckHandSkills(holder);
}

i32 ItemModeRechargeItem(KGAMEDATA* game, Unit* holder, Unit* item) {
  if (!game || !item || item->eType != UNIT_ITEM) return 0;
  StatEntry entries[kMaxEntries];
  const i32 n = StatsGetUnitStatEntries(item, kStatCharged, entries, kMaxEntries);
  const i32 levelBits = sgptDataTables ? sgptDataTables->nStatParamLevelBits : 0;
  const i32 levelMask = sgptDataTables ? sgptDataTables->nStatParamLevelMask : 0;
  i32 filled = 0;
  for (i32 i = 0; i < n && i < kMaxEntries; ++i) {
    // The low byte holds the charges left and the next byte the most: 0x0A03 is 3 of 10, and
    // filling it writes 10 + 10 * 256 = 0x0A0A.
    const i32 charges = entries[i].nValue & 0xFF, most = (entries[i].nValue >> 8) & 0xFF;
    if (charges >= most) continue;
    // The layer packs the skill above the level: with six level bits, 3205 is skill 50 at level 5.
    const i32 layer = entries[i].wLayer;
    // An entry outside the item's modifier lists is its own stat.
    if (!ITEMSSetChargedSkill(item, layer >> levelBits, layer & levelMask, most))
      StatsSetUnitStat(item, kStatCharged, most + most * 256, layer);
    SendStat(holder, item, kStatCharged, static_cast<u32>(most + most * 256), static_cast<u32>(layer));
    filled = 1;
  }
  return filled;
}
