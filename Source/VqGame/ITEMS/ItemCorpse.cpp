/*
 * Hands a corpse's items over to a receiver in two stages. Worn items go first, to the same body
 * location, its pair, or page 0; whatever remains is then tried as equipment, in the belt and
 * finally on the page. An item is unlinked from the corpse before a placement is tried and put
 * back when nothing takes it, so it is not left without a holder. Passes repeat while something
 * moves, because one item's move can change what the receiver is able to take next.
 */
#include "VqGame/ITEMS/ItemCorpse.h"

#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

constexpr i32 kTypeTwinClass = 67;
constexpr u32 kClassTwoArms = 4, kClassTwins = 6;
constexpr u8 kNodeWorn = 3, kNodeSwap = 4;

bool IsItem(Unit* u) { return u && u->eType == UNIT_ITEM; }
bool IsWeapon(Unit* u) { return u && ITEMSIsA(u, ITEMTYPE_WEAPON_TYPE); }
// Locations 4 and 5 are the arms in use, 11 and 12 the swap set; items in these have to suit what
// the other arm holds.
bool IsArm(i32 location) { return location == 4 || location == 5 || location == 11 || location == 12; }

bool ArmPairFits(Unit* receiver, Unit* item, Unit* pair, bool free) {
  // Shooters and quivers are settled before the two-handed test below, which would otherwise
  // refuse a two-handed shooter beside its own ammunition.
  if (const i32 shoots = ITEMSGetShoots(item); shoots > 0) return !pair || ITEMSIsA(pair, shoots);
  if (const i32 quiver = ITEMSGetQuiver(item); quiver > 0) {
    if (!pair) return true;
    const i32 pairShoots = ITEMSGetShoots(pair);
    return pairShoots > 0 && ITEMSIsA(item, pairShoots);
  }
  if (pair) {
    if (const i32 pairShoots = ITEMSGetShoots(pair); pairShoots > 0) return ITEMSIsA(item, pairShoots);
    if (const i32 pairQuiver = ITEMSGetQuiver(pair); pairQuiver > 0) return ITEMSIsA(item, pairQuiver);
  }
  // One item that needs both hands, on either side, rules out the pairing unless the receiver can
  // hold it in one.
  if ((ITEMSIsTwoHanded(item) && !ITEMSCanHoldInOneHand(receiver, item)) ||
      (pair && ITEMSIsTwoHanded(pair) && !ITEMSCanHoldInOneHand(receiver, pair)))
    return false;
  if (!pair) return free;
  // A weapon beside a non-weapon is accepted for any receiver; two weapons depend on who holds
  // them, and two non-weapons are refused at the end.
  if (IsWeapon(item) != IsWeapon(pair)) return free;
  if (IsWeapon(item) && IsWeapon(pair)) {
    if (receiver->eType == UNIT_MONSTER) return true;
    if (receiver->eType == UNIT_PLAYER && receiver->dwClassId == kClassTwoArms) return true;
    // This class may hold two weapons only when both are of the twin type.
    return receiver->eType == UNIT_PLAYER && receiver->dwClassId == kClassTwins && ITEMSIsA(item, kTypeTwinClass) &&
           ITEMSIsA(pair, kTypeTwinClass);
  }
  return false;
}

// A worn corpse item to the receiver's location.
bool Wear(KGAMEDATA* game, Unit* receiver, Unit* corpse, Unit* item, i32 location) {
  Inventory* inv = receiver->pInventory;
  // The caller has checked that the location is empty, so an occupant here is a broken invariant.
  if (INVENTORYGetItemFromBodyLoc(inv, location)) ERROR_HALT(__LINE__);
  if (!INVENTORYPlaceItemAtBodyLoc(inv, item, location) || !INVENTORYStoreItem(inv, item)) return false;
  const u8 node = location == 11 || location == 12 ? kNodeSwap : kNodeWorn;
  ITEMSDataSetNodePos(item, node);
  if (INVENTORYGetCursorItem(inv) == item) INVENTORYSetCursorItem(inv, nullptr);
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  item->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
  item->dwMode = ITEM_MODE_BODY;
  ItemModeAnnounce(receiver, item, ITEM_CMD_EQUIPPED);
  ITEMSDataSetPage(item, 0xFF);
  // Items at locations 11 and 12 are carried but not in use, so they change neither the wield
  // state, the receiver's effects nor the hand skills.
  if (node == kNodeWorn) {
    INVENTORYUpdateWieldOnEquip(inv, item);
    ItemModeApplyItem(receiver, item, 0);
    ItemModeCheckHandSkills(receiver);
  }
  if (receiver->eType == UNIT_PLAYER) QuestsTriggerEvent4(game, receiver, item);
  ItemsStartRegenTimers(game, item);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_CHANGED, 1);
  (void)corpse;
  return true;
}

// The item out of the corpse's inventory before a placement takes it.
bool TakeOut(Unit* corpse, Unit* item) {
  // After a true result the item is in no inventory, and the caller must place it or call PutBack.
  return INVENTORYIsItemInInventory(corpse->pInventory, item) && INVENTORYRemoveItemSafe(corpse->pInventory, item) == item;
}

// Puts a taken-out item back where it lay on the corpse.
void PutBack(KGAMEDATA* game, Unit* corpse, Unit* item, i32 location) {
  // Location 0 means the item was not worn; it returns to whatever page cell is found, which need
  // not be its old one. A failure halts, as the item would have no holder.
  const bool back = location > 0 ? INVENTORYPlaceItemAtBodyLoc(corpse->pInventory, item, location) != 0
                                 : ItemModeAutoPlaceInPage(game, corpse, item, 0, 0, __FILE__, __LINE__) != 0;
  if (!back) ERROR_HALT(__LINE__);
  // The callers set the cursor mode before trying to place the item, so the body mode has to be
  // restored.
  if (location > 0) item->dwMode = ITEM_MODE_BODY;
}

}  // namespace

i32 ItemModeFitsBodyLocation(Unit* receiver, Unit* item, Unit* occupant, Unit** pairOccupant, i32* location) {
  if (!receiver || !IsItem(item) || !location || !pairOccupant) return 0;
  // The location and its pair are both taken, so there is nowhere to go. With both empty the item
  // fits without further tests; with only the location taken, the pair becomes the target and the
  // occupant becomes the item to match.
  if (occupant && *pairOccupant) return 0;
  if (!occupant && !*pairOccupant) return 1;
  bool free = !occupant;
  if (occupant) {
    *location = ItemModeGetPairedLocation(*location);
    *pairOccupant = occupant;
    free = true;
  }
  if (!IsArm(*location)) return free ? 1 : 0;
  return ArmPairFits(receiver, item, *pairOccupant, free) ? 1 : 0;
}

i32 ItemModeTakeItemsFromCorpse(KGAMEDATA* game, Unit* receiver, Unit* corpse) {
  if (!game || !receiver || !corpse || !receiver->pInventory || !corpse->pInventory) return 0;
  Inventory* inv = receiver->pInventory;
  Inventory* from = corpse->pInventory;
  // Worn items first, while a pass moves one.
  for (bool moved = true; moved;) {
    // A move takes an item off the corpse for good, so the passes run out once the remaining worn
    // items cannot go anywhere.
    moved = false;
    for (i32 location = 1; location <= 12; ++location) {
      Unit* x = INVENTORYGetItemFromBodyLoc(from, location);
      // An item whose requirements are not met stays on the corpse; a later pass or the second
      // stage tries it again.
      if (!IsItem(x) || !ITEMSCheckRequirements(x, receiver, 0, nullptr, nullptr, nullptr)) continue;
      i32 at = location;
      const i32 pair = ItemModeGetPairedLocation(location);
      Unit* occupant = INVENTORYGetItemFromBodyLoc(inv, location);
      // A location without a pair reports its occupant twice, which ItemModeFitsBodyLocation
      // refuses as both places taken.
      Unit* pairOccupant = pair ? INVENTORYGetItemFromBodyLoc(inv, pair) : occupant;
      if (!pair && occupant) pairOccupant = occupant;
      const bool fits = ItemModeFitsBodyLocation(receiver, x, occupant, &pairOccupant, &at) != 0;
      if (!TakeOut(corpse, x)) continue;
      x->dwMode = ITEM_MODE_CURSOR;
      // The target is at, not location, since the fit test may have switched it to the paired
      // location.
      if (fits && !INVENTORYGetItemFromBodyLoc(inv, at) && Wear(game, receiver, corpse, x, at)) {
        moved = true;
        continue;
      }
      ITEMSDataSetPage(x, 0);
      if (ItemModeAutoPlaceInPage(game, receiver, x, 0, 0, __FILE__, __LINE__)) {
        ItemsStartRegenTimers(game, x);
        ITEMSDataSetFlags(x, ITEM_MODE_FLAG_CHANGED, 1);
        moved = true;
        continue;
      }
      PutBack(game, corpse, x, location);
    }
  }
  // The other items: passes without the grid, then grid passes.
  i32 result = 1;
  // Equipment and belt are exhausted before the page is used, so page space goes only to items
  // that found no better place.
  for (bool grid = false;;) {
    // Reset for each pass, so the last one, a grid pass that moved nothing, decides: 0 when an
    // item may not be taken or found no room.
    result = 1;
    bool moved = false;
    std::vector<Unit*> items;
    // The list is copied first because taking an item out would break the walk along its links.
    for (Unit* it = INVENTORYGetFirstItem(from); it; it = INVENTORYGetNextItem(it)) items.push_back(it);
    for (Unit* it : items) {
      if (!INVENTORYIsItemInInventory(from, it)) continue;
      if (receiver->eType == UNIT_PLAYER && !ItemModeMayTakeItem(game, receiver, it)) {
        result = 0;
        continue;
      }
      // Read before the item is taken out and its mode overwritten, as PutBack needs to know where
      // it was worn.
      const i32 location = it->dwMode == ITEM_MODE_BODY ? ITEMSDataGetBodyLocation(it) : 0;
      if (!TakeOut(corpse, it)) continue;
      it->dwMode = ITEM_MODE_CURSOR;
      bool placed = ItemModeAutoEquip(game, receiver, it, 0) != 0;
      if (!placed && ITEMSIsBeltable(it) && INVENTORYAutoPlaceInBelt(inv, it)) {
        if (INVENTORYStoreItem(inv, it)) {
          if (INVENTORYGetCursorItem(inv) == it) INVENTORYSetCursorItem(inv, nullptr);
          if (receiver->eType == UNIT_PLAYER) ItemModeGainBookCharges(receiver, it);
          if (ITEMSCheckType13Use(it, receiver)) ItemModeApplyItem(receiver, it, 0);
          it->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
          it->dwMode = ITEM_MODE_BELT;
          ITEMSDataSetPage(it, 0xFF);
          ItemModeAnnounce(receiver, it, ITEM_CMD_AUTO_BELTED);
          placed = true;
        } else {
          // Releases the belt cell again, so the page attempt or PutBack starts with an item no
          // inventory holds.
          INVENTORYRemoveItemSafe(inv, it);
        }
      }
      if (!placed && grid) {
        ITEMSDataSetPage(it, 0);
        placed = ItemModeAutoPlaceInPage(game, receiver, it, 0, 0, __FILE__, __LINE__) != 0;
        if (!placed) result = 0;
      }
      if (!placed) {
        PutBack(game, corpse, it, location);
        continue;
      }
      ITEMSDataSetFlags(it, ITEM_MODE_FLAG_CHANGED, 1);
      moved = true;
    }
    // A pass that moved something is repeated in the same mode; an idle one switches the grid on,
    // or ends the loop if it already is.
    if (moved) continue;
    if (grid) break;
    grid = true;
  }
  ItemModeRefreshItems(game, receiver, 0);
  return result;
}
