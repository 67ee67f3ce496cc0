/*
 * Moves items between the cursor, the stored page and the body locations 1 to 12 of a unit. A
 * request first checks the unit, the location and the item's mode, and where it uses
 * INVENTORYCanEquipAt it goes on only for the codes it is meant for. Then the old item's effects
 * and place are taken away, the new item is placed, stored and given its effects, and both are
 * flagged and announced. The order matters: requirements are tested after the old item's effects
 * are gone, and the wielded weapon is noted before it leaves. Locations 1 to 10 give effects,
 * while 11 and 12 only keep the second weapon set.
 */
#include "VqGame/ITEMS/ItemEquip.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// Answers of INVENTORYCanEquipAt, one or two per request: 1 for ItemModeEquipItem, 2 for
// ItemModeEquipInHand, 3 and 4 for ItemModeUnequipItem, 5 for ItemModeSwapEquippedItem, 7 for
// ItemModeSwapHandItem. With another code the request moves nothing.
constexpr i32 kCodeFree = 1, kCodeOtherArmOff = 2, kCodeMayComeOff = 3, kCodeTwoHandedOther = 4,
              kCodeReplace = 5, kCodeReplaceOtherToPage = 7;
constexpr i32 kTypeCharm = 13, kTypeNeverAuto = 38;
constexpr i32 kTypeArmAny = 51, kTypeTwinClass = 67;
// kNoLoc fills the second argument of ItemModeTypeWornAt when only one location matters, as for
// the belt.
constexpr u8 kLocRightRing = 6, kLocLeftRing = 7, kLocBelt = 8, kNoLoc = 255;

// A negative type matches nothing, so the result of a type lookup can be passed straight in.
bool IsOfType(Unit* item, i32 type) { return type >= 0 && ITEMSIsA(item, type); }
bool IsBelt(Unit* item) { return IsOfType(item, ItemModeTypeWornAt(kLocBelt, kNoLoc)); }
constexpr u16 kEventRefused = 20;
constexpr i32 kPageInventory = 0;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

// An item at 11 or 12 is on the body, but it has no effects applied and is not taken into account
// for the wielded weapon.
bool IsSwapLocation(i32 l) { return l == 11 || l == 12; }

// Counts whatever effects the unit has at the moment of the call, so callers that replace an item
// withdraw the old one first.
bool Requirements(Unit* unit, Unit* item) {
  return ITEMSCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr) != 0;
}

// The cursor item of the request: null with out as the modes say.
Unit* CursorItemOf(KGAMEDATA* game, Unit* unit, u32 itemId, BOOL* out, bool outWhenWrong = true) {
  // With outWhenWrong false, as the two swaps pass it, both failures leave out at 0 and the
  // request is simply refused.
  BOOL missing = 0;
  Unit* item = ItemModeFindItem(game, itemId, &missing);
  if (!item) {
    SetOut(out, outWhenWrong ? missing : 0);
    return nullptr;
  }
  // Both tests are needed: the mode alone would also fit an item on another unit's cursor.
  if (item->dwMode != ITEM_MODE_CURSOR || !unit->pInventory || INVENTORYGetCursorItem(unit->pInventory) != item) {
    SetOut(out, outWhenWrong ? 1 : 0);
    return nullptr;
  }
  return item;
}

// Must run before the weapon is removed or replaced, since it reads the wielded item from the
// inventory. Units other than players are passed over.
void RememberWield(Unit* unit) {
  if (unit->eType != UNIT_PLAYER) return;
  if (Unit* w = INVENTORYGetWieldItem(unit->pInventory)) PlayerRememberWieldItem(unit, w);
}

// The removal steps: the wielded weapon, the inventory, a belt's size.
void TakeOff(KGAMEDATA* game, Unit* unit, Unit* item, Unit* newBelt) {
  // The wield update comes first, while the inventory still holds the item. Effects are not
  // touched here: callers withdraw them with ItemModeWithdrawItem, before or after. A null newBelt
  // means no belt follows the one taken off.
  INVENTORYUpdateWieldOnRemove(unit->pInventory, item);
  if (INVENTORYRemoveItemSafe(unit->pInventory, item) != item) ERROR_HALT(__LINE__);
  if (IsBelt(item)) ItemModeSetBeltSize(game, unit, newBelt);
}

// The equip steps after the placement.
void PutOn(Unit* unit, Unit* item, i32 location) {
  // Expects the item to be placed and stored in the inventory already. The mode becomes
  // ITEM_MODE_BODY for all locations, but the wield update and the effects are left out for 11 and
  // 12.
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  if (!IsSwapLocation(location)) {
    INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
    ItemModeApplyItem(unit, item, 0);
  }
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  item->dwMode = ITEM_MODE_BODY;
  // 0xFF stands for no page, as an item on the body lies on none. An item that goes to storage
  // gets its page number instead.
  ITEMSDataSetPage(item, 0xFF);
}

// Overwrites whatever the cursor held, so the caller must keep its own pointer to that item and
// place it next.
void OntoCursor(Unit* unit, Unit* item) {
  INVENTORYSetCursorItem(unit->pInventory, item);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  item->dwMode = ITEM_MODE_CURSOR;
  ITEMSDataSetPage(item, 0xFF);
}

// The flags are settled before the announcement, so anything read from the item there is already
// current. The unmet mark is dropped whatever setFlags holds.
void Mark(Unit* unit, Unit* item, u32 cmd, u32 setFlags) {
  ITEMSDataSetFlags(item, setFlags, 1);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
  ItemModeAnnounce(unit, item, cmd);
}

// Belongs at the end of a request, when all items are in their final places, because both calls
// look at the unit as it then stands.
void Finish(KGAMEDATA* game, Unit* unit) {
  ItemModeCheckHandSkills(unit);
  ItemModeRefreshItems(game, unit, 0);
}

// INVENTORYGetOtherArmItem may replace the pointer, which is how a two-handed item is found from
// either arm. The result can be null.
Unit* HeldAt(Unit* unit, i32 location) {
  Unit* t = INVENTORYGetItemFromBodyLoc(unit->pInventory, location);
  INVENTORYGetOtherArmItem(unit, unit->pInventory, &t, location);
  return t;
}

// A null game or unit is an error of the caller and halts, unlike a bad item or location, which
// only makes the request return 0.
void Check(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
}

// Includes the second weapon set. ItemModeSwapEquippedItem has its own, narrower test that stops
// at 10.
bool ValidLocation(i32 location) { return location >= 1 && location <= 12; }

}  // namespace

// The marks by index: 0 shoots arrows, 1 shoots bolts, 2 is arrows, 3 is bolts, 4 is of type 51, 5
// is a weapon, 6 is two-handed, 7 may be one of two weapons, 8 is worn where rings are. A null
// item gives all zeros, which pair with nothing.
ArmProfile ItemModeGetArmProfile(Unit* unit, Unit* item) {
  ArmProfile p{};
  if (!item) return p;
  p.m[0] = IsOfType(item, ItemModeTypeShooting(kTypeArrows));
  p.m[1] = IsOfType(item, ItemModeTypeShooting(kTypeBolts));
  p.m[2] = ITEMSIsA(item, kTypeArrows) != 0;
  p.m[3] = ITEMSIsA(item, kTypeBolts) != 0;
  p.m[4] = ITEMSIsA(item, kTypeArmAny) != 0;
  p.m[5] = ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) != 0;
  p.m[6] = ITEMSIsTwoHanded(item) != 0;
  // Depends on the unit as well as the item: a player of class 4 has it with any item, one of
  // class 6 only with items of type 67, and a unit that is no player never.
  p.m[7] = unit && unit->eType == UNIT_PLAYER &&
           (unit->dwClassId == 4 || (unit->dwClassId == 6 && ITEMSIsA(item, kTypeTwinClass)));
  p.m[8] = IsOfType(item, ItemModeTypeWornAt(kLocRightRing, kLocLeftRing));
  return p;
}

// Gives the same answer with a and b exchanged. Ammunition is tested first because a two-handed
// weapon fails the later arm tests: a two-handed bow with m[0] set still pairs with arrows, which
// have m[2]. A two-handed weapon beside an item of type 51 gets 0.
BOOL ItemModeArmsPairAllowed(const ArmProfile& a, const ArmProfile& b) {
  auto either = [&](i32 x, i32 y) { return (a.m[x] && b.m[y]) || (a.m[y] && b.m[x]); };
  const bool oneA = a.m[5] && !a.m[6], oneB = b.m[5] && !b.m[6];
  if (either(0, 2) || either(1, 3)) return 1;
  if ((oneA && b.m[4]) || (oneB && a.m[4])) return 1;
  if (oneA && oneB && a.m[7] && b.m[7]) return 1;
  return a.m[8] && b.m[8];
}

// Fills an empty location from the cursor. The cursor is cleared only after the item has been
// placed and stored, so an earlier refusal leaves it where it was.
i32 ItemModeEquipItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignore, BOOL* out) {
  Check(game, unit);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(unit);
  Unit* item = CursorItemOf(game, unit, itemId, out);
  if (!item || !ValidLocation(location)) return 0;
  // Unless ignoring, the placement code has checked the requirements with the
  // same call, so a code of 1 means they are met: no second check.
  if (INVENTORYCanEquipAt(unit, item, location, ignore) != kCodeFree) return 0;
  // The second set does not change the wielded weapon, so there is nothing to remember.
  if (!IsSwapLocation(location)) RememberWield(unit);
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) ERROR_HALT(__LINE__);
  if (!INVENTORYStoreItem(unit->pInventory, item)) {
    SetOut(out, 1);
    return 0;
  }
  PutOn(unit, item, location);
  INVENTORYSetCursorItem(unit->pInventory, nullptr);
  Mark(unit, item, ITEM_CMD_EQUIPPED, ITEM_MODE_FLAG_CHANGED);
  Finish(game, unit);
  return 1;
}

// For an arm item that can go in only when the other arm is emptied: the item held there goes to
// the cursor, in exchange for the one that came from it.
i32 ItemModeEquipInHand(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignore, BOOL* out) {
  Check(game, unit);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(unit);
  if (location != 4 && location != 5) {
    SetOut(out, 1);
    return 0;
  }
  Unit* item = CursorItemOf(game, unit, itemId, out);
  if (!item) return 0;
  const i32 other = location == 4 ? 5 : 4;
  Unit* held = HeldAt(unit, other);
  if (!held || INVENTORYCanEquipAt(unit, item, location, ignore) != kCodeOtherArmOff) {
    SetOut(out, 1);
    return 0;
  }
  // The held item's own bonus must not help the new one. With 50 strength, 10 more from the held
  // item and 60 required, the placement code may agree, but the test below then sees 50 and
  // refuses.
  ItemModeWithdrawItem(unit, held, 0, 0);
  if (!ignore && !Requirements(unit, item)) {
    // Nothing has moved yet, so giving the effects back restores the old state. out stays 0, since
    // the items were where the request assumed.
    ItemModeApplyItem(unit, held, 0);
    SUnitSetEventId(unit, kEventRefused, 0);
    return 0;
  }
  RememberWield(unit);
  TakeOff(game, unit, held, nullptr);
  // The cursor now holds the old item, and the new one is known only by the local pointer until it
  // is placed below.
  OntoCursor(unit, held);
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) ERROR_HALT(__LINE__);
  if (!INVENTORYStoreItem(unit->pInventory, item)) {
    SetOut(out, 1);
    return 0;
  }
  PutOn(unit, item, location);
  Mark(unit, item, ITEM_CMD_IN_HAND, ITEM_MODE_FLAG_CHANGED);
  ItemModeAnnounce(unit, held, 0);
  Finish(game, unit);
  UnitSetUpdateFlags(unit, 1);
  return 1;
}

// The cursor must be empty even when notToCursor is set.
i32 ItemModeUnequipItem(KGAMEDATA* game, Unit* unit, i32 location, BOOL notToCursor, BOOL* out) {
  Check(game, unit);
  if (!unit->pInventory) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  if (INVENTORYGetCursorItem(unit->pInventory) || !ValidLocation(location)) return 0;
  Unit* at = INVENTORYGetItemFromBodyLoc(unit->pInventory, location);
  if (!at || at->eType != UNIT_ITEM) return 0;
  ItemModeCancelItemTargeting(unit);
  // A null item asks about taking off rather than putting on. HeldAt then finds the item even when
  // it is a two-handed one asked for by its other arm.
  const i32 code = INVENTORYCanEquipAt(unit, nullptr, location, 0);
  Unit* item = HeldAt(unit, location);
  if ((code != kCodeMayComeOff && code != kCodeTwoHandedOther) || !item) {
    SetOut(out, 1);
    return 0;
  }
  TakeOff(game, unit, item, nullptr);
  // With notToCursor the item leaves the inventory's hold without becoming its cursor item, yet
  // its mode is still set to ITEM_MODE_CURSOR below. The caller has to deal with it from there.
  if (!notToCursor) INVENTORYSetCursorItem(unit->pInventory, item);
  else ITEMSDataSetFlags(item, ITEM_MODE_FLAG_LEAVING, 1);
  ItemModeWithdrawItem(unit, item, 0, 0);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  item->dwMode = ITEM_MODE_CURSOR;
  Mark(unit, item, ITEM_CMD_UNEQUIPPED, ItemModeHasSocketedItems(item) ? ITEM_MODE_FLAG_CHANGED : 0u);
  Finish(game, unit);
  return 1;
}

// Works on locations 1 to 10 only, one old item against one new. The second weapon set is reached
// through ItemModeSwitchWeaponSets.
i32 ItemModeSwapEquippedItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignore, BOOL* out) {
  Check(game, unit);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(unit);
  if (location < 1 || location > 10) return 0;
  Unit* item = CursorItemOf(game, unit, itemId, out, false);
  if (!item) return 0;
  if (INVENTORYCanEquipAt(unit, item, location, ignore) != kCodeReplace) return 0;
  RememberWield(unit);
  Unit* old = HeldAt(unit, location);
  if (!old || old->dwMode != ITEM_MODE_BODY) {
    SetOut(out, 1);
    return 0;
  }
  // Withdrawn before the test for the same reason as in ItemModeEquipInHand, and given back if the
  // test fails.
  ItemModeWithdrawItem(unit, old, 0, 0);
  if (!ignore && !Requirements(unit, item)) {
    ItemModeApplyItem(unit, old, 0);
    SUnitSetEventId(unit, kEventRefused, 0);
    return 0;
  }
  const bool belt = IsBelt(item);
  INVENTORYUpdateWieldOnRemove(unit->pInventory, old);
  if (INVENTORYRemoveItemSafe(unit->pInventory, old) != old) ERROR_HALT(__LINE__);
  // TakeOff is not used here because the size should go straight from the old belt to the new one,
  // without a step with no belt between them.
  if (belt || IsBelt(old)) ItemModeSetBeltSize(game, unit, belt ? item : nullptr);
  // The new item leaves the cursor before the old one takes it.
  INVENTORYSetCursorItem(unit->pInventory, nullptr);
  OntoCursor(unit, old);
  // Both items are announced with the same command. The out-of-arm and into-arm flags tell which
  // one left and which one arrived.
  Mark(unit, old, ITEM_CMD_SWAPPED, ITEM_MODE_FLAG_OUT_OF_ARM | ITEM_MODE_FLAG_CHANGED);
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) ERROR_HALT(__LINE__);
  if (!INVENTORYStoreItem(unit->pInventory, item)) {
    SetOut(out, 1);
    return 0;
  }
  PutOn(unit, item, location);
  Mark(unit, item, ITEM_CMD_SWAPPED, ITEM_MODE_FLAG_INTO_ARM | ITEM_MODE_FLAG_CHANGED);
  Finish(game, unit);
  return 1;
}

// For an item that needs both arms while both are filled: the item of the other arm goes to the
// inventory page, the one at location goes to the cursor, and the cursor item takes the location.
// Requirements cannot be ignored here.
i32 ItemModeSwapHandItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL* out) {
  Check(game, unit);
  SetOut(out, 0);
  if (location != 4 && location != 5) return 0;
  Unit* item = CursorItemOf(game, unit, itemId, out, false);
  if (!item || INVENTORYCanEquipAt(unit, item, location, 0) != kCodeReplaceOtherToPage || !Requirements(unit, item))
    return 0;
  ItemModeCancelItemTargeting(unit);
  const i32 other = location == 5 ? 4 : 5;
  const i32 layout = UnitGetInventoryRecordIndex(unit, kPageInventory, game->bExpansion != 0);
  // Room is tested with the same layout that the automatic placement uses later, before anything
  // moves. Without this a full page would end in the halt there.
  if (!INVENTORYBodyItemFitsPage(unit->pInventory, nullptr, other, layout)) {
    SetOut(out, 1);
    return 0;
  }
  Unit* o = INVENTORYGetItemFromBodyLoc(unit->pInventory, other);
  if (!o) ERROR_HALT(__LINE__);
  if (o->dwMode != ITEM_MODE_BODY) {
    SetOut(out, 1);
    return 0;
  }
  Unit* l = INVENTORYGetItemFromBodyLoc(unit->pInventory, location);
  if (!l) ERROR_HALT(__LINE__);
  if (l->dwMode != ITEM_MODE_BODY) {
    SetOut(out, 1);
    return 0;
  }
  TakeOff(game, unit, o, nullptr);
  ItemModeWithdrawItem(unit, o, 0, 0);
  if (!INVENTORYAutoPlaceInPage(unit->pInventory, o, layout, 0, kPageInventory)) ERROR_HALT(__LINE__);
  if (!INVENTORYStoreItem(unit->pInventory, o)) {
    SetOut(out, 1);
    return 0;
  }
  ITEMSDataSetPage(o, kPageInventory);
  o->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  o->dwMode = ITEM_MODE_STORED;
  Mark(unit, o, ITEM_CMD_HAND_TO_PAGE, ITEM_MODE_FLAG_CHANGED);

  ItemModeWithdrawItem(unit, l, 0, 0);
  // The second test, now without the bonuses of both arm items. A refusal here comes after the
  // other arm's item has gone to the page, where it stays: only the item at location gets its
  // effects back, and the update flag is set although the result is 0.
  if (!Requirements(unit, item)) {
    ItemModeApplyItem(unit, l, 0);
    ItemModePutOnCursor(game, unit, item);
    SUnitSetEventId(unit, kEventRefused, 0);
    UnitSetUpdateFlags(unit, 1);
    return 0;
  }
  TakeOff(game, unit, l, nullptr);
  INVENTORYSetCursorItem(unit->pInventory, nullptr);
  OntoCursor(unit, l);
  Mark(unit, l, ITEM_CMD_UNEQUIPPED, ITEM_MODE_FLAG_CHANGED);
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) ERROR_HALT(__LINE__);
  if (!INVENTORYStoreItem(unit->pInventory, item)) {
    SetOut(out, 1);
    return 0;
  }
  PutOn(unit, item, location);
  Mark(unit, item, ITEM_CMD_EQUIPPED, ITEM_MODE_FLAG_STACK_FULL | ITEM_MODE_FLAG_CHANGED);
  Finish(game, unit);
  return 1;
}

// Exchanges 4 with 11 and 5 with 12. The items are gathered and checked first, then all are
// removed, then all are placed, because each destination may be occupied by another item of the
// exchange. Afterwards the client's switch flag and the two hand skills follow.
i32 ItemModeSwitchWeaponSets(KGAMEDATA* game, Unit* player, BOOL* out) {
  Check(game, player);
  if (!player->pInventory) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  struct Move {
    i32 from, to;
  };
  // The order carries meaning: entries 0 and 1 leave the arms and 2 and 3 come into them, which
  // the tests on i below 2 rely on.
  constexpr Move kMoves[4] = {{4, 11}, {5, 12}, {11, 4}, {12, 5}};
  Unit* items[4] = {};
  for (i32 i = 0; i < 4; ++i) {
    items[i] = HeldAt(player, kMoves[i].from);
    // A two-handed item answers for both arms: it moves once.
    for (i32 j = 0; j < i; ++j)
      if (items[j] == items[i]) items[i] = nullptr;
    if (items[i] && items[i]->dwMode != ITEM_MODE_BODY) {
      SetOut(out, 1);
      return 0;
    }
  }
  i32 leftSkill = 0, rightSkill = 0;
  u32 leftOwner = 0xFFFFFFFFu, rightOwner = 0xFFFFFFFFu;
  if (player->eType == UNIT_PLAYER) {
    // The remembered skills are read out before the current ones are stored, so that the values
    // restored at the end are those of the set coming in.
    PlayerTakeSetLeftSkill(player, &leftSkill, &leftOwner);
    PlayerTakeSetRightSkill(player, &rightSkill, &rightOwner);
    PlayerStoreSetRightSkill(player);
    PlayerStoreSetLeftSkill(player);
  }
  // Only the items in the arms have effects to withdraw, as those at 11 and 12 were never applied.
  for (i32 i = 0; i < 2; ++i)
    if (items[i]) ItemModeWithdrawItem(player, items[i], 0, 0);
  for (i32 i = 0; i < 4; ++i) {
    Unit* it = items[i];
    if (!it) continue;
    if (i < 2) INVENTORYUpdateWieldOnRemove(player->pInventory, it);
    if (INVENTORYRemoveItemSafe(player->pInventory, it) != it) {
      SetOut(out, 1);
      return 0;
    }
    ITEMSDataSetPage(it, 0xFF);
    Mark(player, it, ITEM_CMD_SWITCHED, ITEM_MODE_FLAG_CHANGED);
  }
  for (i32 i = 0; i < 4; ++i) {
    Unit* it = items[i];
    if (!it) continue;
    const i32 to = kMoves[i].to;
    if (!INVENTORYPlaceItemAtBodyLoc(player->pInventory, it, to) || !INVENTORYStoreItem(player->pInventory, it)) {
      SetOut(out, 1);
      return 0;
    }
    ITEMSDataSetBodyLocation(it, static_cast<u8>(to));
    // An item coming into 4 or 5 gets the wield update and its effects now. One going to 11 or 12
    // gets only its place and the out-of-arm flag.
    if (!IsSwapLocation(to)) {
      INVENTORYUpdateWieldOnEquip(player->pInventory, it);
      ItemModeApplyItem(player, it, 0);
      ITEMSDataSetFlags(it, ITEM_MODE_FLAG_INTO_ARM, 1);
    } else {
      ITEMSDataSetFlags(it, ITEM_MODE_FLAG_OUT_OF_ARM, 1);
    }
    it->dwFlags &= ~ITEM_UNIT_ON_GROUND;
    it->dwMode = ITEM_MODE_BODY;
    Mark(player, it, ITEM_CMD_SWITCHED, ITEM_MODE_FLAG_CHANGED);
    if (i < 2) ItemModeCheckHandSkills(player);
  }
  ItemModeRefreshItems(game, player, 0);
  ClientRecord* client = SUnitGetClient(player);
  if (!client) ERROR_HALT(__LINE__);
  // The flag turns between 0 and 1, so two exchanges bring it back.
  ClientSetSwitchFlag(client, ClientGetSwitchFlag(client) ? 0 : 1);
  SCmdSendSwitchFlag(client);
  struct HandPick {
    bool left;
    i32 skill;
    u32 owner;
  } picks[2] = {{true, leftSkill, leftOwner}, {false, rightSkill, rightOwner}};
  for (HandPick& h : picks) {
    // A remembered skill of 0 or less means none was kept. A skill that is no longer found is
    // treated like reason 2.
    Skill* s = h.skill > 0 ? SkillsGetSkillByIdAndOwner(player, h.skill, static_cast<i32>(h.owner)) : nullptr;
    const i32 why = s ? SkillsCanUseSkill(player, s) : 2;
    // Reasons 2 and 7 rule the skill out, while other reasons still let it be selected. When it is
    // ruled out, the skill now active in that hand is reported instead, or skill 0 with owner
    // 0xFFFFFFFF if there is none, so the message matches the unit.
    if (s && why != 2 && why != 7) {
      SkillsSetActiveSkill(player, h.left ? 1 : 0, h.skill, h.owner);
    } else {
      Skill* now = player->pSkills ? (h.left ? SkillsGetLeftSkillOfList(player->pSkills)
                                              : SkillsGetRightSkillOfList(player->pSkills))
                                   : nullptr;
      h.skill = now ? SkillsGetSkillId(now) : 0;
      h.owner = now ? static_cast<u32>(SkillsGetOwnerId(now)) : 0xFFFFFFFFu;
    }
    SUnitMsgQueueSkillSelect(player, h.owner, static_cast<u16>(h.skill), h.left ? 1 : 0);
  }
  return 1;
}

// Goes from the page to the body without passing the cursor, and only into an empty location.
i32 ItemModeEquipStoredItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location) {
  Check(game, unit);
  ItemModeCancelItemTargeting(unit);
  Unit* item = ItemModeFindItem(game, itemId, nullptr);
  if (!item || !unit->pInventory || item->dwMode != ITEM_MODE_STORED || !ValidLocation(location) ||
      !INVENTORYIsItemInInventory(unit->pInventory, item) || !Requirements(unit, item))
    return 0;
  if (INVENTORYGetItemFromBodyLoc(unit->pInventory, location)) return 0;
  if (ITEMSIsA(item, kTypeCharm)) ERROR_HALT(__LINE__);
  ItemModeWithdrawItem(unit, item, 0, 0);
  if (INVENTORYRemoveItemSafe(unit->pInventory, item) != item) ERROR_HALT(__LINE__);
  ITEMSDataSetPage(item, 0xFF);
  // By now the item has left its page, so a failure halts: returning 0 would leave it with no
  // place at all.
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location) || !INVENTORYStoreItem(unit->pInventory, item))
    ERROR_HALT(__LINE__);
  PutOn(unit, item, location);
  Mark(unit, item, ITEM_CMD_EQUIP_STORED, ItemModeHasSocketedItems(item) ? ITEM_MODE_FLAG_CHANGED : 0u);
  ItemModeCheckHandSkills(unit);
  UnitSetUpdateFlags(unit, 1);
  ItemModeRefreshItems(game, unit, 0);
  return 1;
}

// Only looks and changes nothing. location may be null when just the answer matters, and it is
// written only when the result is 1.
BOOL ItemModeFindEquipLocation(Unit* unit, Unit* item, i32* location, BOOL ignore) {
  if (!unit || !item) ERROR_HALT(__LINE__);
  if (!unit->pInventory) return 0;
  if (!ignore && !Requirements(unit, item)) return 0;
  if (!ITEMSCanBeEquipped(item) || !ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) || !ITEMSIsActive(item) ||
      ITEMSIsA(item, kTypeNeverAuto))
    return 0;
  if (ITEMSIsAmmunition(item)) {  // only beside what shoots it
    bool shot = false;
    for (i32 arm : {4, 5}) {
      Unit* a = INVENTORYGetItemFromBodyLoc(unit->pInventory, arm);
      if (a && ITEMSGetShoots(a) > 0 && ITEMSIsA(item, ITEMSGetShoots(a))) shot = true;
    }
    if (!shot) return 0;
  }
  u8 first = 0, second = 0;
  ITEMSGetBodyLocs(item, &first, &second);
  auto give = [&](i32 l) {
    if (location) *location = l;
    return 1;
  };
  // Locations above 10 are turned down, so automatic equipping does not fill the second weapon
  // set.
  if (first == 0 || first > 10) return 0;
  Unit* a = INVENTORYGetItemFromBodyLoc(unit->pInventory, first);
  if (first == second) return a ? 0 : give(first);
  if (second == 0 || second > 10) return a ? 0 : give(first);
  Unit* b = INVENTORYGetItemFromBodyLoc(unit->pInventory, second);
  const ArmProfile p = ItemModeGetArmProfile(unit, item);
  // With two possible places the first is preferred. If one is taken, the other is given only when
  // the two items may be held together: for a ring with places 6 and 7 and a ring already at 6,
  // the answer is 7. With both taken the result is 0, as nothing is replaced.
  if (!a && !b) return give(first);
  if (!a && ItemModeArmsPairAllowed(p, ItemModeGetArmProfile(unit, b))) return give(first);
  if (!b && a && ItemModeArmsPairAllowed(p, ItemModeGetArmProfile(unit, a))) return give(second);
  return 0;
}

// The item need not come from the cursor, which is cleared only if it holds this very item. Once a
// location is found, a failed placement halts.
i32 ItemModeAutoEquip(KGAMEDATA* game, Unit* unit, Unit* item, BOOL ignore) {
  Check(game, unit);
  i32 location = 0;
  if (!ItemModeFindEquipLocation(unit, item, &location, ignore)) return 0;
  if (IsSwapLocation(location)) ERROR_HALT(__LINE__);
  if (!INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location) || !INVENTORYStoreItem(unit->pInventory, item))
    ERROR_HALT(__LINE__);
  if (INVENTORYGetCursorItem(unit->pInventory) == item) INVENTORYSetCursorItem(unit->pInventory, nullptr);
  PutOn(unit, item, location);
  item->dwFlags &= ~ITEM_UNIT_GROUND_LISTED;
  ItemModeAnnounce(unit, item, ITEM_CMD_AUTO_EQUIPPED);
  ItemModeCheckHandSkills(unit);
  return 1;
}
