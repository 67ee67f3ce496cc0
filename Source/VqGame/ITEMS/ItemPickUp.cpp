/*
 * Moves items between the ground and a player, with gold, stacks, books and quest limits handled
 * on the way. Both pick-ups begin with GroundItem, then check for a trade and ask
 * ItemModeMayTakeItem. The cursor pick-up puts the item in the player's hand, while the automatic
 * one tries gold, merging, equipping, the belt and a grid page in that order and otherwise leaves
 * the item lying. Gold and fully merged items are freed on the way, so their pointers are dead
 * afterwards. Dropping runs the other way and also empties the cube, whose contents sit in the
 * player's own inventory.
 */
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/PLAYER/PlrTrade.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Outcomes reported on the player through SUnitSetEventId; kEventNoRoom also covers gold above the
// carry limit.
constexpr u16 kEventTaken = 1, kEventQuestRefused = 19, kEventNoRoom = 23;
constexpr i32 kTypeGold = 4, kTypeTome = 18, kTypeScroll = 22;
constexpr i32 kQualityUnique = 7;
constexpr i32 kStatQuantity = 70, kStatDurability = 72;
// Items on page 1 do not count in the search for a quest item the player already has.
constexpr u8 kPageKeepsCursor = 1, kPageCube = 3;
constexpr u32 kCube = ItemCode("box ");

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

QuestRecord* QuestsOf(KGAMEDATA* game, Unit* player) {
  if (!player->uTypeData) return nullptr;
  // One quest record per difficulty; the remainder keeps the index within 0 to 2.
  return UnitGetPlayerData(player)->pQuestData[game->bDifficulty % 3];
}

// Without a quest record each state reads as clear, so a rule that needs a state set refuses the
// item and a rule that needs it clear lets it pass.
bool State(QuestRecord* q, i32 quest, i32 bit) { return q && QUESTRECORDGetQuestState(q, quest, bit) != 0; }

u32 CodeOfRow(const ItemsRecord* row) { return row ? row->dwCode : 0; }

// Different codes that count as the same quest item, in either order. The relation does not chain:
// "hst " pairs with "msf " and with "vip ", but those two do not pair with each other.
bool Pair(u32 a, u32 b) {
  static constexpr u32 kPairs[][2] = {
      {ItemCode("j34 "), ItemCode("g34 ")}, {ItemCode("bks "), ItemCode("bkd ")},
      {ItemCode("d33 "), ItemCode("g33 ")}, {ItemCode("hst "), ItemCode("msf ")},
      {ItemCode("hst "), ItemCode("vip ")}, {ItemCode("qf2 "), ItemCode("qf1 ")},
      {ItemCode("qf2 "), ItemCode("qhr ")}, {ItemCode("qf2 "), ItemCode("qey ")},
      {ItemCode("qf2 "), ItemCode("qbr ")},
  };
  for (const auto& p : kPairs)
    if ((a == p[0] && b == p[1]) || (a == p[1] && b == p[0])) return true;
  return false;
}

const UniqueItemsRecord* UniqueRowOf(Unit* item) {
  if (ITEMSGetQuality(item) != kQualityUnique || !sgptDataTables) return nullptr;
  const i32 index = ITEMSGetFileIndex(item);
  // The file index comes from the item, so it is checked against the row count before it indexes
  // the table.
  if (index < 0 || index >= sgptDataTables->nNumUniqueItems) return nullptr;
  return &sgptDataTables->ptUniqueItems[index];
}

bool IsCarry1(Unit* item) {
  const UniqueItemsRecord* u = UniqueRowOf(item);
  return u && (u->dwFlags & UNIQUE_CARRY1);
}

ClientRecord* ClientOf(Unit* player) { return SUnitGetClient(player); }

void TellStat(Unit* player, Unit* item, i32 stat, i32 value) {
  if (ClientRecord* c = ClientOf(player)) SCmdSendItemStat(c, item, 1, stat, static_cast<u32>(value), 0);
}

// The picked item merged fully: off the ground and freed.
void FreePicked(KGAMEDATA* game, Unit* player, Unit* picked) {
  if (picked->dwMode == ITEM_MODE_ON_GROUND) ItemModeTakeOffGround(picked);
  picked->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  // Clears a cursor slot that still points at the item, which would otherwise dangle once it is
  // freed.
  if (player->pInventory && INVENTORYGetCursorItem(player->pInventory) == picked)
    INVENTORYSetCursorItem(player->pInventory, nullptr);
  ItemsRemoveItem(game, picked);
}

// Returns 1 when the picked stack was used up and freed. A 0 may follow a partial merge: the item
// is then still valid, with a smaller quantity, and has yet to be placed. With a maximum of 500, a
// target of 300 and a picked 250, the target becomes 500 and 50 go on to the next target.
BOOL MergeStack(KGAMEDATA* game, Unit* player, Unit* picked) {
  if (!ITEMSAutoStacks(picked)) return 0;
  Inventory* inv = player->pInventory;
  const bool quiver = ITEMSGetQuiver(picked) > 0;
  // Quivers try the stacks worn on the body first; other stacks start with the grid.
  bool body = quiver;
  Unit* previous = nullptr;
  // Each target is visited at most once: a pass over the body stacks, then
  // the grid's.
  for (i32 guard = 0; guard < 1024 && StatsGetUnitStat(picked, kStatQuantity, 0) > 0; ++guard) {
    Unit* target = body ? INVENTORYFindBodyStackTarget(inv, picked, previous)
                        : INVENTORYFindStackTarget(inv, picked, previous);
    if (!target && body) {
      body = false;
      // The search position belongs to the body pass, so the grid pass has to start from the
      // beginning.
      previous = nullptr;
      continue;
    }
    if (!target) return 0;
    // Remembered before the checks below, so a skipped target is not offered again.
    previous = target;
    if (target == picked || !ITEMSCanStackTogether(picked, target)) continue;
    // Held in 64 bits so that the sum of two quantities cannot overflow.
    const i64 t = StatsGetUnitStat(target, kStatQuantity, 0), p = StatsGetUnitStat(picked, kStatQuantity, 0);
    const i64 m = ITEMSGetMaxStack(target);
    if (t >= m) continue;
    if (t + p <= m) {
      // The joined stack keeps the lower durability, so merging never repairs the worn part.
      if (ITEMSHasDurability(picked) &&
          StatsGetUnitStat(picked, kStatDurability, 0) < StatsGetUnitStat(target, kStatDurability, 0)) {
        const i32 d = StatsGetUnitStat(picked, kStatDurability, 0);
        StatsSetUnitStat(target, kStatDurability, d, 0);
        TellStat(player, target, kStatDurability, d);
      }
      StatsSetUnitStat(target, kStatQuantity, static_cast<i32>(t + p), 0);
      TellStat(player, target, kStatQuantity, static_cast<i32>(t + p));
      StatsSetUnitStat(picked, kStatQuantity, 0, 0);
      FreePicked(game, player, picked);
      return 1;
    }
    StatsSetUnitStat(target, kStatQuantity, static_cast<i32>(m), 0);
    TellStat(player, target, kStatQuantity, static_cast<i32>(m));
    StatsSetUnitStat(picked, kStatQuantity, static_cast<i32>(p - (m - t)), 0);
  }
  return 0;
}

// Fills one tome and returns 1 even if charges are left over. With a maximum of 20, a target of 15
// and a picked tome of 10, the target gets 5 and the picked tome keeps 5 and stays where it is.
BOOL MergeTome(KGAMEDATA* game, Unit* player, Unit* tome) {
  Unit* target = INVENTORYFindTomeWithRoom(player->pInventory, tome, nullptr);
  if (!target || target == tome) return 0;
  const i64 t = StatsGetUnitStat(target, kStatQuantity, 0), p = StatsGetUnitStat(tome, kStatQuantity, 0);
  const i64 m = ITEMSGetMaxStack(target);
  if (t < 0 || p < 0 || m < 0) ERROR_HALT(__LINE__);
  if (t + p <= m) {
    StatsSetUnitStat(target, kStatQuantity, static_cast<i32>(t + p), 0);
    TellStat(player, target, kStatQuantity, static_cast<i32>(t + p));
    // Passes on the number of charges moved, not the new total; the other branch does the same
    // with m - t.
    ItemModeAddBookCharges(player, target, static_cast<i32>(p));
    FreePicked(game, player, tome);
  } else {
    StatsSetUnitStat(target, kStatQuantity, static_cast<i32>(m), 0);
    TellStat(player, target, kStatQuantity, static_cast<i32>(m));
    StatsSetUnitStat(tome, kStatQuantity, static_cast<i32>(p - (m - t)), 0);
    ItemModeAddBookCharges(player, target, static_cast<i32>(m - t));
  }
  return 1;
}

// Steps 1-3 shared by both pick-ups: the ground item, or null.
Unit* GroundItem(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out, bool outWhenMissing) {
  if (!game || !player || !player->pInventory) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  // A filled cursor or a busy player ends the attempt before any state is touched, with out left
  // at 0.
  if (INVENTORYGetCursorItem(player->pInventory) || PlayerIsBusy(player)) return nullptr;
  ItemModeCancelItemTargeting(player);
  BOOL missing = 0;
  Unit* item = ItemModeFindItem(game, itemId, &missing);
  if (!item) {
    // The automatic pick-up asks to hear of a missing item; the cursor pick-up does not, and its
    // out stays 0.
    if (outWhenMissing) SetOut(out, missing);
    return nullptr;
  }
  // The item exists but lies elsewhere, for instance because it was already taken; both pick-ups
  // report this through out.
  if (item->dwMode != ITEM_MODE_ON_GROUND) {
    SetOut(out, 1);
    return nullptr;
  }
  return item;
}

}  // namespace

// Does nothing for an item without a room, so a second call is harmless. Mode and unit flags are
// left to the caller.
void ItemModeTakeOffGround(Unit* item) {
  if (!item) return;
  if (GameRoom* room = UnitGetRoom(item)) {
    DungeonAddRoomPendingEntry(room, UNIT_ITEM, item->dwUnitId);
    UnitClearFootprint(item);
    UnitRemoveFromRoom(item);
  }
}

// The item keeps its room and is entered in the room's pending list again. The dropped flag makes
// ItemModeSendGroundItem choose the action for a dropped item.
void ItemModeLeaveOnGround(KGAMEDATA*, Unit* item, Unit* player, u16 event) {
  if (GameRoom* room = UnitGetRoom(item)) DungeonAddRoomPendingEntry(room, UNIT_ITEM, item->dwUnitId);
  ITEMSDataSetPage(item, 0xFF);
  item->dwFlags |= ITEM_UNIT_DROPPED;
  item->dwMode = ITEM_MODE_ON_GROUND;
  SUnitSetEventId(player, event, player->dwUnitId);
}

void ItemModePickUpToCursor(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out) {
  Unit* item = GroundItem(game, player, itemId, out, false);
  if (!item || PlrTradeHoldsRecord(player)) return;
  if (!ItemModeMayTakeItem(game, player, item)) {
    ItemModeLeaveOnGround(game, item, player, kEventQuestRefused);
    return;
  }
  // Gold never reaches the cursor: its amount goes to the player's stat and the pile is freed.
  if (ITEMSGetType(item) == kTypeGold) {
    ItemModePickUpGold(game, item, player);
  } else {
    ItemModeTakeOffGround(item);
    item->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
    INVENTORYSetCursorItem(player->pInventory, item);
    item->dwMode = ITEM_MODE_CURSOR;
    ITEMSDataSetPage(item, 0xFF);
    // Mode and page are final by now, so the holder's update finds the item in its new place.
    ItemModeAnnounce(player, item, ITEM_CMD_PICKED_UP);
    QuestsTriggerEvent4(game, player, item);
  }
  SUnitSetEventId(player, kEventTaken, player->dwUnitId);
}

// Returns 1 when gold was taken or the item was equipped, belted or put on a page. A merge returns
// 0, as a refusal does, so 0 does not mean the item still exists.
i32 ItemModeAutoPickUp(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out) {
  Unit* item = GroundItem(game, player, itemId, out, true);
  // A trade's snapshot stands for a trading player's items: what he took now
  // would be lost when it is restored.
  if (!item || PlrTradeHoldsRecord(player)) return 0;
  if (!ItemModeMayTakeItem(game, player, item)) {
    ItemModeLeaveOnGround(game, item, player, kEventQuestRefused);
    return 0;
  }
  // Set before the item is placed, so a no-room event from the gold or from a failed placement
  // comes after it.
  SUnitSetEventId(player, kEventTaken, player->dwUnitId);
  if (ITEMSGetType(item) == kTypeGold) {
    ItemModePickUpGold(game, item, player);
    return 1;
  }
  // Must return at once on success, since the item may be freed. After a 0 the rest of a partly
  // merged stack goes on to the placements below.
  if (ItemModeMergeOnPickUp(game, player, item)) return 0;
  Inventory* inv = player->pInventory;
  i32 location = 0;
  // Once a body location is found the belt and grid are not tried: a failed equip leaves the item
  // where it is.
  if (ItemModeFindEquipLocation(player, item, &location, 0)) {
    if (INVENTORYCanEquipAt(player, item, location, 0) != 1) {
      SetOut(out, 1);
      return 0;
    }
    if (!ItemModeAutoEquip(game, player, item, 0)) return 0;
    QuestsTriggerEvent4(game, player, item);
    return 1;
  }
  // The placements take a ground item out of its room themselves.
  if (ITEMSIsBeltable(item) && ITEMSMayAutoBelt(inv, item) && INVENTORYAutoPlaceInBelt(inv, item)) {
    // The belt has already accepted the item, so a failed store is a broken invariant and not a
    // lack of room.
    if (!INVENTORYStoreItem(inv, item)) ERROR_HALT(__LINE__);
    if (INVENTORYGetCursorItem(inv) == item) INVENTORYSetCursorItem(inv, nullptr);
    ItemModeGainBookCharges(player, item);
    // Asked before the mode changes to belt; the answer is kept because the refresh must wait
    // until the item is announced.
    const bool fromGrid = ITEMSCheckType13Use(item, player) != 0;
    if (fromGrid) ItemModeApplyItem(player, item, 0);
    item->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
    item->dwMode = ITEM_MODE_BELT;
    ITEMSDataSetPage(item, 0xFF);
    ItemModeAnnounce(player, item, ITEM_CMD_AUTO_BELTED);
    if (fromGrid) {
      ItemModeRefreshItems(game, player, 0);
      UnitSetUpdateFlags(player, 1);
    }
    return 1;
  }
  if (ItemModeAutoPlaceInPage(game, player, item, 1, 0, __FILE__, __LINE__)) return 1;
  ItemModeLeaveOnGround(game, item, player, kEventNoRoom);
  return 0;
}

void ItemModePickUpGold(KGAMEDATA* game, Unit* pile, Unit* player) {
  if (!game || !pile || !player) ERROR_HALT(__LINE__);
  if (PlrTradeHoldsRecord(player)) return;
  // Summed in 64 bits: a carried amount near the limit plus a large pile
  // never wraps.
  const i64 limit = UnitGetGoldLimit(player);
  const i64 carried = StatsGetUnitStat(player, STATS_GOLD, 0);
  const i64 amount = StatsGetUnitStat(pile, STATS_GOLD, 0);
  // With a limit of 10000, 9000 carried and a pile of 3000, taken is 1000 and excess 2000. If the
  // player already carries more than the limit, taken is 0 and the whole pile is excess.
  i64 taken = amount, excess = 0;
  if (carried + amount > limit) {
    taken = limit - carried;
    if (taken < 0) taken = 0;
    excess = amount - taken;
  }
  // A pile owned by a player goes to the one who picks it up, without sharing. Otherwise a party
  // member (party id not 0xFFFF) shares the full amount, and what PartyShareGold returns replaces
  // the excess worked out above.
  Unit* owner = SUnitGetOwner(game, pile);
  if (owner && owner->eType == UNIT_PLAYER) {
    UnitAddStatClamped(player, STATS_GOLD, static_cast<i32>(taken));
  } else if (SUnitGetPartyId(player) != 0xFFFF) {
    excess = PartyShareGold(game, player, static_cast<i32>(amount));
  } else {
    const i64 now = carried + taken;
    StatsSetUnitStat(player, STATS_GOLD, now < 0 ? 0 : static_cast<i32>(now), 0);
  }
  if (pile->dwMode == ITEM_MODE_ON_GROUND) ItemModeTakeOffGround(pile);
  pile->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  ItemsRemoveItem(game, pile);
  // The old pile is gone by now; the excess goes down as a new pile, so gold that could not be
  // carried is not lost.
  if (excess > 0) {
    ItemsDropGoldPile(game, player, static_cast<i32>(excess));
    SUnitSetEventId(player, kEventNoRoom, player->dwUnitId);
  }
}

// Compares item, whose base row is row, with the list starting at first. The scan ends if it meets
// item itself, so an item is not taken for its own duplicate.
BOOL ItemModeHasSameQuestItem(Unit* item, Unit* first, i32 row) {
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  const bool carry1 = IsCarry1(item);
  const UniqueItemsRecord* unique = carry1 ? UniqueRowOf(item) : nullptr;
  for (Unit* it = first; it && it != item; it = INVENTORYGetNextItem(it)) {
    if (it->eType != UNIT_ITEM || ITEMSDataGetPage(it) == kPageKeepsCursor) continue;
    // A carry-one unique matches by its unique row, whatever its quest number.
    if (unique && UniqueRowOf(it) == unique) return 1;
    const ItemsRecord* o = ITEMSGetItemsRecord(it);
    // Codes are compared within one quest number, and a row with quest number 0 never matches
    // here.
    if (!r || !o || !o->nQuest || o->nQuest != r->nQuest) continue;
    if (o->dwCode == r->dwCode || Pair(o->dwCode, r->dwCode)) return 1;
  }
  return 0;
}

BOOL ItemModeMayTakeItem(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!player || !player->pInventory || !item) return 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return 0;
  const i32 rowIndex = static_cast<i32>(item->dwClassId);
  Unit* first = INVENTORYGetFirstItem(player->pInventory);
  // Comes before the quest test because a carry-one unique need not be a quest item.
  if (IsCarry1(item) && ItemModeHasSameQuestItem(item, first, rowIndex)) return 0;
  if (!row->nQuest) return 1;
  QuestRecord* q = QuestsOf(game, player);
  const u32 code = CodeOfRow(row);
  // Rules tied to single codes. "tr2 ", for one, needs state 8 of quest 37 set and state 7 still
  // clear.
  if (code == ItemCode("ass ") && !State(q, 9, 5)) return 0;
  if (code == ItemCode("j34 ") && State(q, 20, 0)) return 0;
  if (code == ItemCode("xyz ") && !State(q, 20, 5)) return 0;
  if (code == ItemCode("g33 ") && (State(q, 19, 7) || State(q, 19, 8))) return 0;
  if (code == ItemCode("tr2 ") && (!State(q, 37, 8) || State(q, 37, 7))) return 0;
  // The row's quest number is not always the quest record's index: 4 reads quest 3, 17 reads 18
  // and 25 reads 27. State 0 of that quest, once set, bars the item.
  switch (row->nQuest) {
    case 10:
      // The cube stays obtainable after its quest, as "leg " does in the next case.
      if (State(q, 10, 0) && code != kCube) return 0;
      break;
    case 5:
      if (State(q, 4, 0) && code != ItemCode("leg ")) return 0;
      break;
    case 4:
      if (State(q, 3, 0)) return 0;
      break;
    case 17:
      if (State(q, 18, 0)) return 0;
      break;
    case 18:
      if (State(q, 19, 0)) return 0;
      break;
    case 25:
      if (State(q, 27, 0)) return 0;
      break;
    default:
      break;
  }
  if (ItemModeHasSameQuestItem(item, first, rowIndex)) return 0;
  // The linked units' inventories count as the player's own, so a duplicate cannot be held there.
  // A link gives just an id, which is tried as a player and then as a monster.
  for (InvLinkNode* n = INVENTORYGetLinkedUnitList(player->pInventory); n; n = INVENTORYGetLinkNext(n)) {
    Unit* linked = SUnitFindUnit(game, UNIT_PLAYER, INVENTORYGetLinkUnitId(n));
    if (!linked) linked = SUnitFindUnit(game, UNIT_MONSTER, INVENTORYGetLinkUnitId(n));
    if (linked && linked->pInventory &&
        ItemModeHasSameQuestItem(item, INVENTORYGetFirstItem(linked->pInventory), rowIndex))
      return 0;
  }
  return 1;
}

// A nonzero result ends the pick-up. A scroll without a tome that has room gives 0 and is then
// placed like any other item.
BOOL ItemModeMergeOnPickUp(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!player->pInventory) return 0;
  if (ITEMSIsA(item, kTypeScroll)) {
    Unit* tome = INVENTORYFindTomeWithRoom(player->pInventory, item, nullptr);
    return tome ? ItemModeStoreScrollInTome(game, player, item->dwUnitId, tome->dwUnitId, nullptr) : 0;
  }
  if (ITEMSIsA(item, kTypeTome)) return MergeTome(game, player, item);
  if (ITEMSIsStackable(item) && ITEMSAutoStacks(item)) return MergeStack(game, player, item);
  return 0;
}

void ItemModeDropToGround(KGAMEDATA* game, Unit* player, u32 itemId) {
  if (!game || !player) ERROR_HALT(__LINE__);
  ItemModeCancelItemTargeting(player);
  Unit* item = ItemModeFindItem(game, itemId, nullptr);
  // The item has to be in cursor mode and in this player's cursor slot, so an id naming someone
  // else's item is ignored.
  if (!item || item->dwMode != ITEM_MODE_CURSOR || !player->pInventory ||
      INVENTORYGetCursorItem(player->pInventory) != item)
    return;
  WorldPoint at{UnitGetX(player), UnitGetY(player)};
  // The square is found before the cursor is cleared; if there is none, the item simply stays in
  // hand.
  GameRoom* room = ItemsFindDropCoord(UnitGetRoom(player), &at, &at, 1, 0);
  if (!room) return;
  INVENTORYSetCursorItem(player->pInventory, nullptr);
  ItemsPlaceOnGround(game, 1, item, room, at.nX, at.nY);
  if (ItemModeHasSocketedItems(item)) ITEMSDataSetFlags(item, ITEM_MODE_FLAG_CHANGED, 1);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
  // Runs last, when the cube is already on the ground, and returns at once for other items.
  ItemModeEmptyDroppedContainer(game, player, item);
}

// Cube contents are items of the player's inventory on page 3, so they do not travel with the
// cube. They move to page 0 or, failing that, to the ground.
void ItemModeEmptyDroppedContainer(KGAMEDATA* game, Unit* player, Unit* item) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) ERROR_HALT(__LINE__);
  if (row->dwCode != kCube || !player->pInventory) return;
  Inventory* inv = player->pInventory;
  Unit* next = nullptr;
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = next) {
    // Taken first, because the item may be unlinked from this list below.
    next = INVENTORYGetNextItem(it);
    if (it->dwMode != ITEM_MODE_STORED || ITEMSDataGetPage(it) != kPageCube) continue;
    const i32 layout = UnitGetInventoryRecordIndex(player, 0, game->bExpansion != 0);
    i32 x = 0, y = 0;
    // Both destinations are looked up before the item is touched, so skipping it leaves nothing
    // half moved.
    const bool room0 = INVENTORYFindPageSpace(inv, it, layout, &x, &y, 0) != 0;
    WorldPoint at{UnitGetX(player), UnitGetY(player)};
    GameRoom* ground = room0 ? nullptr : ItemsFindDropCoord(UnitGetRoom(player), &at, &at, 1, 0);
    // With neither page 0 nor a free square the item stays in the cube.
    if (!room0 && !ground) continue;
    // Records the cube page as the place being left, for the message below, before the page is
    // rewritten.
    ITEMSDataSetNodePos(it, kPageCube);
    if (ClientRecord* c = ClientOf(player)) SCmdSendItemUpdate(c, player, it, ITEM_MODE_FLAG_LEAVING);
    ItemModeWithdrawItem(player, it, 0, 0);
    if (INVENTORYRemoveItemSafe(inv, it) != it) ERROR_HALT(__LINE__);
    // A passing state between the two places: the item is in no inventory until one of the
    // placements below takes it.
    it->dwMode = ITEM_MODE_CURSOR;
    if (room0) {
      ITEMSDataSetPage(it, 0);
      // The space was found for this very item, so a refusal now is a broken invariant.
      if (!ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, it->dwUnitId, x, y, 0, 1, inv))
        ERROR_HALT(__LINE__);
      continue;
    }
    ITEMSDataSetPage(it, 0xFF);
    ItemsPlaceOnGround(game, 1, it, ground, at.nX, at.nY);
  }
}
