/*
 * Moves one item at a time between a player's cursor and its hired mercenary, on the client's
 * request. PlrMsgOnMercenaryItem checks the message and both units, then lets the cursor decide
 * the direction: an empty cursor takes a worn item off, a full one hands its item over. An item
 * changes hands as a duplicate made for the receiver, after which the source unit is removed.
 * Equipping takes the old item off first and wears it again if the new one fails, so the order of
 * the steps matters. A change of worn items ends in Refresh.
 */
#include "VqGame/PLAYER/PlrMsgMerc.h"

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Body locations outside 1 to 10 are refused before the inventory is asked, so location 0 or 11
// never reaches a lookup.
constexpr i32 kFirstLocation = 1, kLastLocation = 10;
// Items of these types are used on the mercenary instead of worn, so they skip the class and
// requirement checks.
constexpr i32 kUsedTypes[] = {76, 81, 80};
constexpr i32 kAnyMercTypes[] = {3, 37};
constexpr i32 kTypeWeaponOneHand = 30, kTypeSpearLike = 28, kTypeSecondHand = 2;
constexpr i32 kClassTwoLocations = 359;
constexpr i32 kEventItemTimer = 9, kEventRefresh = 3;

// In a mode a skill runs in (attacks, casts, throws, kicks, sequences).
bool UsingSkill(Unit* player) {
  // The test relies on the numeric order of the modes: ATTACK1 up to KICK without BLOCK, then
  // those strictly between KICK and DEAD, then SEQUENCE. Renumbering the modes changes which ones
  // count.
  const u32 m = player->dwMode;
  return (m >= PLRMODE_ATTACK1 && m <= PLRMODE_KICK && m != PLRMODE_BLOCK) || (m > PLRMODE_KICK && m < PLRMODE_DEAD) ||
         m == PLRMODE_SEQUENCE;
}

bool IsA(Unit* item, i32 type) { return ITEMSIsA(item, type) != 0; }

bool UsedAtOnce(Unit* item) {
  for (i32 t : kUsedTypes)
    if (IsA(item, t)) return true;
  return false;
}

bool Meets(Unit* item, Unit* mercenary) {
  return ITEMSCheckRequirements(item, mercenary, 0, nullptr, nullptr, nullptr) != 0;
}

// Back where it was worn, its effects on the mercenary again.
void PutBack(Unit* mercenary, Unit* item, i32 location) {
  // Undoes a withdrawal made by PlrMsgEquipMercenary. The effects are applied last, when location,
  // page and mode already describe a worn item.
  INVENTORYPlaceItemAtBodyLoc(mercenary->pInventory, item, location);
  INVENTORYStoreItem(mercenary->pInventory, item);
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  ITEMSDataSetPage(item, 0xFF);
  item->dwMode = ITEM_MODE_BODY;
  ItemModeApplyItem(mercenary, item, 0);
}

// A copy of the item the player holds on the cursor, announced.
bool ToPlayersCursor(KGAMEDATA* game, Unit* player, Unit* item) {
  // On failure the duplicate is removed again, so no ownerless unit stays in the game. The source
  // item is left to the caller in both cases.
  Unit* copy = ItemsDuplicateForOwner(game, item, 1);
  if (!copy) return false;
  copy->dwMode = ITEM_MODE_CURSOR;
  if (!ItemModePutOnCursor(game, player, copy)) {
    SUnitRemove(game, copy);
    return false;
  }
  return true;
}

void Refresh(KGAMEDATA* game, Unit* mercenary) {
  ItemModeRefreshItems(game, mercenary, 0);
  // Earlier refresh events go before the new one is queued, so several moves in one frame don't
  // pile up events for the next.
  EventRemoveUnitEventsOfType(game, mercenary, kEventRefresh, 0);
  EventAddToUnit(game, mercenary, kEventRefresh, game->nFrame + 1, 0, 0);
}

}  // namespace

BOOL PlrMsgMercenaryMayWear(i32 monsterClass, Unit* item) {
  if (!item) return 0;
  // These types suit a mercenary of whatever class, so they are tested before the class is looked
  // at.
  for (i32 t : kAnyMercTypes)
    if (IsA(item, t)) return 1;
  const bool oneHanded = !ITEMSIsTwoHanded(item);
  switch (monsterClass) {
    case 271: return IsA(item, 27);
    case 338: return IsA(item, 33) || IsA(item, 34);
    // Handedness limits only the weapon type here. Class 561 below takes the same type two-handed
    // as well.
    case 359: return IsA(item, kTypeSecondHand) || (IsA(item, kTypeWeaponOneHand) && oneHanded);
    case 560: return (IsA(item, kTypeSpearLike) && oneHanded) || IsA(item, 71);
    case 561: return IsA(item, kTypeWeaponOneHand) || IsA(item, 71);
    default: return 0;
  }
}

i32 PlrMsgTakeFromMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, i32 location) {
  if (!game || !game->bExpansion || !mercenary || !mercenary->pInventory) return 3;
  if (location < kFirstLocation || location > kLastLocation) return 3;
  Unit* item = INVENTORYGetItemFromBodyLoc(mercenary->pInventory, location);
  // An empty location and an item that isn't in body mode both give 2.
  if (!item || item->dwMode != ITEM_MODE_BODY) return 2;
  // The copy first: when none can be made the item stays worn.
  Unit* copy = ItemsDuplicateForOwner(game, item, 1);
  if (!copy) return 2;
  copy->dwMode = ITEM_MODE_CURSOR;
  if (!ItemModePutOnCursor(game, player, copy)) {
    SUnitRemove(game, copy);
    return 2;
  }
  // The player holds the copy by now, so the worn unit can go: its effects come off the mercenary
  // first, while the unit still exists.
  ItemModeWithdrawItem(mercenary, item, 0, 0);
  ItemModeRemoveItem(game, mercenary, item, 0);
  Refresh(game, mercenary);
  return 0;
}

// Expects the item to be the one on the player's cursor, since success empties that cursor. A
// result of 0 leaves the cursor item where it was.
i32 PlrMsgEquipMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, Unit* item) {
  if (!game || !game->bExpansion) return 3;
  if (!player || !player->pInventory || !mercenary || !item) return 0;
  if (!mercenary->pInventory) INVENTORYAlloc(game->pMemPool, mercenary);
  u8 first = 0, second = 0;
  ITEMSGetBodyLocs(item, &first, &second);
  // If an item's two locations are 4 and 5, class 359 wears a kTypeSecondHand item at 5, while
  // other classes and other items use 4.
  const i32 location =
      mercenary->dwClassId == kClassTwoLocations && IsA(item, kTypeSecondHand) ? second : first;
  if (location < kFirstLocation || location > kLastLocation) return 0;
  Unit* old = INVENTORYGetItemFromBodyLoc(mercenary->pInventory, location);
  if (old) {
    ItemModeWithdrawItem(mercenary, old, 0, 0);
    if (INVENTORYRemoveItemSafe(mercenary->pInventory, old) != old) {
      // The old item couldn't be taken out, so its withdrawn effects are applied again before
      // giving up.
      ItemModeApplyItem(mercenary, old, 0);
      return 0;
    }
    ItemModeRefreshItems(game, mercenary, 0);
    // The requirements are checked again without the old item, because its bonuses may have been
    // what let the mercenary meet them.
    if (!Meets(item, mercenary)) {
      PutBack(mercenary, old, location);
      return 0;
    }
  }
  Unit* copy = ItemsDuplicateForOwner(game, item, 1);
  bool worn = false;
  if (copy) {
    copy->dwMode = ITEM_MODE_CURSOR;
    // The equip call is given the unit id of a copy that sits on the mercenary's own cursor. If it
    // fails, that cursor is cleared before the copy is removed, so it doesn't point at a dead
    // unit.
    INVENTORYSetCursorItem(mercenary->pInventory, copy);
    BOOL out = 0;
    worn = ItemModeEquipItem(game, mercenary, copy->dwUnitId, location, 1, &out) == 1;
    if (!worn) {
      INVENTORYSetCursorItem(mercenary->pInventory, nullptr);
      SUnitRemove(game, copy);
    }
  }
  if (!worn) {
    // Nothing moved: the old item is worn again, the cursor item kept.
    if (old) PutBack(mercenary, old, location);
    return 0;
  }
  // Events queued under the original item's id are dropped for both units before that item leaves
  // the cursor.
  EventRemoveUnitEventsOfType(game, mercenary, kEventItemTimer, item->dwUnitId);
  EventRemoveUnitEventsOfType(game, player, kEventItemTimer, item->dwUnitId);
  ItemModeDropCursorItem(game, player, item);
  // The cursor is emptied before the old item's copy is put on it.
  INVENTORYSetCursorItem(player->pInventory, nullptr);
  if (old) {
    ToPlayersCursor(game, player, old);
    SUnitRemove(game, old);
  }
  Refresh(game, mercenary);
  return 1;
}

i32 PlrMsgGiveToMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, Unit* item) {
  if (!game || !game->bExpansion) return 3;
  if (!item || !mercenary) return 0;
  const u32 flags = ITEMSDataGetFlags(item);
  // Only identified, unbroken items are accepted, also for the types used at once.
  if (!(flags & ITEMFLAG_IDENTIFIED) || (flags & ITEMFLAG_BROKEN)) return 0;
  if (UsedAtOnce(item)) {
    SkillItemUseItem(game, mercenary, item, nullptr, 0, 0);
    ItemModeDropCursorItem(game, player, item);
    INVENTORYSetCursorItem(player->pInventory, nullptr);
    return 1;
  }
  if (!PlrMsgMercenaryMayWear(mercenary->dwClassId, item) || !Meets(item, mercenary)) {
    // The unit event tells the outcomes apart: refused by class or requirements here, worn or not
    // worn after the equip attempt below.
    SUnitSetEventId(mercenary, MERC_EVENT_REFUSED, player->dwUnitId);
    return 0;
  }
  if (PlrMsgEquipMercenary(game, player, mercenary, item) == 1) {
    SUnitSetEventId(mercenary, MERC_EVENT_WORN, player->dwUnitId);
    return 1;
  }
  SUnitSetEventId(mercenary, MERC_EVENT_NOT_WORN, player->dwUnitId);
  return 0;
}

i32 PlrMsgOnMercenaryItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 3 || !message || !game || !game->bExpansion || !player) return 3;
  if (PlrTradeIsInteractingWithPlayer(game, player, 1)) return 3;
  if (UsingSkill(player) || SUnitIsDead(player)) return 0;
  Unit* mercenary = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0);
  if (!mercenary || SUnitIsDead(mercenary) || !UnitIsInAdjacentRoom(mercenary, player)) return 0;
  if (!player->pInventory) return 3;
  const i32 location = KLoad16(message + 1);
  Unit* cursor = INVENTORYGetCursorItem(player->pInventory);
  // With nothing on the cursor, location 0 asks for nothing and is accepted without effect.
  if (!cursor) return location == 0 ? 0 : PlrMsgTakeFromMercenary(game, player, mercenary, location);
  // Quest items stay on the cursor. The result of the hand-over is not passed on, so a refused
  // item still answers 0.
  if (!ITEMSGetQuest(cursor)) PlrMsgGiveToMercenary(game, player, mercenary, cursor);
  return 0;
}
