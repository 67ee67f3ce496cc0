/*
 * Keeps two counts in step: the quantity stat on a tome or scroll and the charges of its holder's
 * matching skill. Merging stacks or storing a scroll changes the quantity first, then adds the
 * same amount to the skill. An item gained or lost moves its whole quantity at once, and a recount
 * rebuilds the charges from the stored items of page 0. Changes go to the client of a player
 * holder as they are made.
 */
#include "VqGame/ITEMS/ItemStack.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u8 kPagePartnerOffer = 1, kPageTrade = 2, kPageStash = 4;
constexpr i32 kTypeTome = 18, kTypeScroll = 22;
constexpr i32 kStatQuantity = 70, kStatDurability = 72;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

// Null for a missing or non-player unit, so callers still make their change and just send nothing.
ClientRecord* ClientOf(Unit* unit) { return unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr; }

bool IsType(Unit* item, i32 type) { return item && item->eType == UNIT_ITEM && ITEMSGetType(item) == type; }

// Suffix 0 of a tome or scroll holds its books row, which is why equal suffixes mean the same
// kind.
const BooksRecord* BooksRow(Unit* item) { return DataTablesGetBooksRecord(ITEMSGetSuffix(item, 0)); }

i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }

void SetItemStat(Unit* holder, Unit* item, i32 stat, i32 value) {
  StatsSetUnitStat(item, stat, value, 0);
  if (ClientRecord* client = ClientOf(holder)) SCmdSendItemStat(client, item, 1, stat, static_cast<u32>(value), 0);
}

// A player its client does not have yet learns its books with its placing.
void TellCharges(Unit* holder, i32 skill, i32 charges) {
  ClientRecord* client = ClientOf(holder);
  // The message carries one byte, so 300 charges are sent as 255 while the skill itself keeps 300.
  if (client && !ClientIsUnitHeld(client))
    SCmdSendSkillItemInfo(client, static_cast<u8>(holder->eType), holder->dwUnitId, static_cast<u16>(skill),
                          static_cast<u8>(std::clamp(charges, 0, 255)), 0);
}

// A hand holding the skill gets none, left first.
void ClearHands(Unit* holder, Skill* skill) {
  if (!holder->pSkills) return;
  if (holder->pSkills->pLeftSkill == skill) SkillsSetActiveSkill(holder, 1, 0, 0xFFFFFFFFu);
  if (holder->pSkills->pRightSkill == skill) SkillsSetActiveSkill(holder, 0, 0, 0xFFFFFFFFu);
}

// A negative id gives null, so the -1 of an item without a book skill can be passed straight in.
Skill* OwnSkill(Unit* unit, i32 skill) { return skill < 0 ? nullptr : SkillsGetSkillByIdAndOwner(unit, skill, -1); }

}  // namespace

BOOL ItemModeHasBooksRow(Unit* item) {
  return (IsType(item, kTypeTome) || IsType(item, kTypeScroll)) && BooksRow(item) != nullptr;
}

i32 ItemModeGetBookSkill(Unit* item) {
  const BooksRecord* row = nullptr;
  if (IsType(item, kTypeScroll)) {
    row = BooksRow(item);
    return row ? row->nScrollSkill : -1;
  }
  if (IsType(item, kTypeTome)) {
    row = BooksRow(item);
    return row ? row->nBookSkill : -1;
  }
  return -1;
}

i32 ItemModeGetBookSkillStrict(Unit* item) {
  const bool tome = IsType(item, kTypeTome);
  if (!tome && !IsType(item, kTypeScroll)) return -1;
  const BooksRecord* row = BooksRow(item);
  if (!row) {
    // A kind from a save file may name no row: the item has no skill.
    LogPrintf("Item %u names books row %u, which does not exist", item->dwUnitId, ITEMSGetSuffix(item, 0));
    return -1;
  }
  return tome ? row->nBookSkill : row->nScrollSkill;
}

// Gaining adds the item's count to the skill, learning the skill first if the holder lacks it;
// losing subtracts the count. Returns 0 when nothing was changed.
i32 ItemModeUpdateBookSkill(Unit* holder, Unit* item, BOOL gain) {
  const i32 skillId = ItemModeGetBookSkill(item);
  if (skillId < 0) return 0;
  i32 count = Quantity(item);
  // An empty tome gives nothing, but a scroll with no quantity still counts as one.
  if (count == 0) {
    if (IsType(item, kTypeTome)) return 0;
    count = 1;
  }
  count = std::max(count, 0);
  Skill* s = OwnSkill(holder, skillId);
  i32 now = 0;
  if (gain && !s) {
    StatsSetUnitStat(holder, 5, StatsGetUnitStat(holder, 5, 0) + count, 0);
    SkillsLearnSkill(holder, skillId);
    s = OwnSkill(holder, skillId);
    if (!s) ERROR_HALT(__LINE__);
    now = count;
  } else if (gain) {
    now = SkillsGetQuantity(s) + count;
  } else {
    // A holder that never gained the charges (an item straight from the
    // stash) keeps his charges as they are.
    if (!s) return 0;
    // Stops at zero: 5 charges less an item of 8 leaves 0, not -3.
    now = std::max(SkillsGetQuantity(s) - count, 0);
  }
  SkillsSetQuantity(s, now);
  TellCharges(holder, skillId, now);
  // A skill without charges must not stay selected in either hand.
  if (now == 0) ClearHands(holder, s);
  return 1;
}

void ItemModeGainBookCharges(Unit* holder, Unit* item) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  if (holder->eType == UNIT_PLAYER) ItemModeUpdateBookSkill(holder, item, 1);
}

void ItemModeLoseBookCharges(Unit* holder, Unit* item) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  if (holder->eType == UNIT_PLAYER) ItemModeUpdateBookSkill(holder, item, 0);
}

// Unlike a gain, this does not learn a missing skill; it only raises one the holder already has.
void ItemModeAddBookCharges(Unit* holder, Unit* item, i32 n) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  const i32 skillId = ItemModeGetBookSkill(item);
  Skill* s = OwnSkill(holder, skillId);
  if (!s) return;
  const i32 now = SkillsGetQuantity(s) + n;
  SkillsSetQuantity(s, now);
  TellCharges(holder, skillId, now);
}

// Zeroes the whole skill, whatever this item counts. The hands are left alone, so a recount that
// refills the skill does not unselect it.
void ItemModeClearBookCharges(Unit* holder, Unit* item) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  const i32 skillId = ItemModeGetBookSkill(item);
  Skill* s = OwnSkill(holder, skillId);
  if (!s) return;  // never gained: nothing to clear
  SkillsSetQuantity(s, 0);
  TellCharges(holder, skillId, 0);
}

BOOL ItemModeGrantsBookCharges(Unit* holder, Unit* item) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  const u8 page = ITEMSDataGetPage(item);
  // Page 1 bars a player only; for another kind of holder just the stash is excluded.
  return page != kPageStash && !(holder->eType == UNIT_PLAYER && page == kPagePartnerOffer);
}

void ItemModeRefreshItemCharges(Unit* holder, Unit* item) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  // Must run while the item is still in stored mode; once the mode has changed, this returns and
  // the charges stay.
  if (item->dwMode != ITEM_MODE_STORED || !ItemModeGrantsBookCharges(holder, item)) return;
  ItemModeLoseBookCharges(holder, item);
}

// Only the skill's count moves here, not the quantity of a tome or scroll. The last charge also
// takes the skill out of the right hand.
void ItemModeUseSkillCharge(Unit* player, i32 skill) {
  if (!player) ERROR_HALT(__LINE__);
  Skill* s = OwnSkill(player, skill);
  if (!s) return;
  i32 now = SkillsGetQuantity(s) - 1;
  if (now <= 0) {
    now = 0;
    if (player->pSkills && player->pSkills->pRightSkill == s) SkillsSetActiveSkill(player, 0, 0, 0xFFFFFFFFu);
  }
  SkillsSetQuantity(s, now);
  TellCharges(player, skill, now);
}

// Clearing and adding need separate passes because several items can feed one skill. Tomes of 10
// and 5 give 0, then 10, then 15; in a single pass the second tome would wipe the first and leave
// 5.
void ItemModeRecountBookCharges(KGAMEDATA*, Unit* unit) {
  if (!unit || !unit->pInventory) return;
  i32 onPage0 = 0;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
    if (it->dwMode != ITEM_MODE_STORED) continue;
    // Stored items of every page are cleared, but only those of page 0 are added back below. An
    // item without a book skill passes through both steps unchanged.
    ItemModeClearBookCharges(unit, it);
    if (ITEMSDataGetPage(it) == 0) ++onPage0;
  }
  // onPage0 ends the walk once the last page 0 item has been handled.
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it && onPage0 > 0; it = INVENTORYGetNextItem(it)) {
    if (it->dwMode != ITEM_MODE_STORED || ITEMSDataGetPage(it) != 0) continue;
    ItemModeUpdateBookSkill(unit, it, 1);
    --onPage0;
  }
}

BOOL ItemModeSameAffixes(Unit* a, Unit* b) {
  for (i32 i = 0; i < 3; ++i)
    if (ITEMSGetPrefix(a, i) != ITEMSGetPrefix(b, i) || ITEMSGetSuffix(a, i) != ITEMSGetSuffix(b, i)) return 0;
  return ITEMSGetAffixWord(a) == ITEMSGetAffixWord(b);
}

Unit* ItemModeFindTomeForScroll(Unit* player, Unit* scroll, i32* room) {
  if (!player || !player->pInventory || !IsType(scroll, kTypeScroll)) return nullptr;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it)) {
    if (!IsType(it, kTypeTome) || it->dwMode != ITEM_MODE_STORED || ITEMSDataGetPage(it) != 0) continue;
    if (!ItemModeSameAffixes(it, scroll)) continue;
    const i32 have = std::max(Quantity(it), 0), most = ITEMSGetMaxStack(it);
    if (have >= most) continue;
    // A tome holding 17 of 20 gives a room of 3. When no tome fits, room is not written.
    if (room) *room = most - have;
    return it;
  }
  return nullptr;
}

// n is not checked against the stack limit, so the caller must keep it within the room that
// ItemModeFindTomeForScroll reported.
void ItemModeAddToTome(KGAMEDATA*, Unit* player, Unit* tome, i32 n) {
  if (!player || !tome) ERROR_HALT(__LINE__);
  SetItemStat(player, tome, kStatQuantity, Quantity(tome) + n);
  ItemModeAddBookCharges(player, tome, n);
}

i32 ItemModeStackItems(KGAMEDATA* game, Unit* player, u32 itemId, u32 targetId, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  // Caught before the lookups, since an item merged with itself would double its count and then be
  // removed.
  if (itemId == targetId) {
    SetOut(out, 1);
    return 0;
  }
  // Both lookups share one flag, so a single test below covers either id.
  BOOL missing = 0;
  Unit* item = ItemModeFindItem(game, itemId, &missing);
  Unit* target = ItemModeFindItem(game, targetId, &missing);
  if (missing) {
    SetOut(out, 1);
    return 0;
  }
  if (!item || !target) return 0;
  // A stack on the trade page is refused as a target, so its count cannot change there.
  if (ITEMSDataGetPage(target) == kPageTrade) {
    SetOut(out, 1);
    return 0;
  }
  // Both must be the player's: the moved stack on his cursor, the target held.
  Inventory* inv = player->pInventory;
  if (!inv || INVENTORYGetCursorItem(inv) != item || !INVENTORYIsItemInInventory(inv, target)) {
    SetOut(out, 1);
    return 0;
  }
  if (!ITEMSCanStackTogether(item, target)) return 0;
  if (item->dwClassId == target->dwClassId) {
    ItemModeMergeStacks(game, player, item, target);
    ItemModeAnnounce(player, target, ITEM_CMD_STACKED);
  }
  return 1;
}

// Moves as much of item into target as fits. With a limit of 20 and a target of 15, an item of 3
// is used up and the target reads 18; an item of 8 fills the target to 20 and keeps 3.
void ItemModeMergeStacks(KGAMEDATA* game, Unit* player, Unit* item, Unit* target) {
  if (!ITEMSCanStackTogether(item, target)) return;
  const i32 c = Quantity(item), t = Quantity(target), m = ITEMSGetMaxStack(target);
  if (c < 0 || t < 0 || m < 0) ERROR_HALT(__LINE__);
  const bool tomes = IsType(item, kTypeTome) && IsType(target, kTypeTome);
  // The sum is taken in 64 bits so that two large counts cannot overflow and pass the test.
  if (static_cast<i64>(c) + t <= m) {
    // A full merge keeps the lower durability of the two, so stacking cannot repair the worn one.
    if (ITEMSHasDurability(item) &&
        StatsGetUnitStat(item, kStatDurability, 0) < StatsGetUnitStat(target, kStatDurability, 0))
      SetItemStat(player, target, kStatDurability, StatsGetUnitStat(item, kStatDurability, 0));
    SetItemStat(player, target, kStatQuantity, c + t);
    if (tomes) ItemModeAddBookCharges(player, target, c);
    // The cursor lets go of the item before it is removed, or the inventory would still point at
    // it.
    if (player->pInventory && INVENTORYGetCursorItem(player->pInventory) == item) {
      INVENTORYSetCursorItem(player->pInventory, nullptr);
      if (ClientRecord* client = ClientOf(player)) SCmdSendCursorUnit(client, player);
    }
    ItemsRemoveItem(game, item);
    return;
  }
  SetItemStat(player, target, kStatQuantity, m);
  // m - t is what moved: 20 - 15 = 5, so 8 becomes 3, and a tome's skill gains the same 5.
  SetItemStat(player, item, kStatQuantity, c - (m - t));
  if (tomes) ItemModeAddBookCharges(player, target, m - t);
  ITEMSDataSetFlags(target, ITEM_MODE_FLAG_STACK_FULL, 1);
}

// Checks everything before touching the scroll, so a refusal leaves it on the ground or cursor and
// the tome unchanged.
i32 ItemModeStoreScrollInTome(KGAMEDATA* game, Unit* player, u32 scrollId, u32 tomeId, BOOL* out) {
  if (!game || !player || !player->pInventory) ERROR_HALT(__LINE__);
  ItemModeCancelItemTargeting(player);
  SetOut(out, 0);
  Inventory* inv = player->pInventory;
  Unit* scroll = ItemModeFindItem(game, scrollId, out);
  if (!scroll) return 0;
  const bool onCursor = INVENTORYGetCursorItem(inv) == scroll;
  const bool onGround = scroll->dwMode == ITEM_MODE_ON_GROUND;
  // Cursor mode alone is not enough: the scroll must be on this player's own cursor, not
  // another's.
  if ((!onGround && !(scroll->dwMode == ITEM_MODE_CURSOR && onCursor)) || !IsType(scroll, kTypeScroll)) {
    SetOut(out, 1);
    return 0;
  }
  // A ground scroll while another item is held: refused, the held one kept.
  if (onGround && INVENTORYGetCursorItem(inv)) return 0;
  Unit* tome = ItemModeFindItem(game, tomeId, out);
  if (!tome) return 0;
  if (tome->dwMode != ITEM_MODE_STORED || !IsType(tome, kTypeTome) || !INVENTORYIsItemInInventory(inv, tome)) {
    SetOut(out, 1);
    return 0;
  }
  if (ITEMSGetSuffix(scroll, 0) != ITEMSGetSuffix(tome, 0)) {
    SetOut(out, 1);
    return 0;
  }
  // A full tome is refused before the scroll is used up.
  if (Quantity(tome) >= ITEMSGetMaxStack(tome)) return 0;
  if (onCursor) {
    ItemModeDropCursorItem(game, player, scroll);
  } else {
    // A ground scroll is taken off the ground and loses its ground flag before the unit is
    // removed.
    ItemModeTakeOffGround(scroll);
    scroll->dwFlags &= ~ITEM_UNIT_ON_GROUND;
    ItemsRemoveItem(game, scroll);
  }
  // The tome's quantity and the skill's charges both rise by one, keeping the two counts level.
  SetItemStat(player, tome, kStatQuantity, Quantity(tome) + 1);
  ItemModeAddBookCharges(player, tome, 1);
  return 1;
}
