/*
 * Carries out the use of items: a stored or belt item used by itself, one item used on another, a
 * key spent on an object, an item identified or transmogrified. The request handlers turn an id
 * into a unit, check its mode, its carrier and trading, and then run SkillItemUseItem; payment, as
 * a lowered quantity or a consumed item, normally follows its success. A stored item whose skill
 * call fails is tried as a quest item by its code. The return value and the out flag are separate
 * answers, and a refusal may set either.
 */
#include "VqGame/ITEMS/ItemUse.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

constexpr i32 kTypeTome = 18, kTypeScroll = 22, kTypeKey = 41;
constexpr i32 kStatQuantity = 70, kStatNewSkills = 5;
constexpr u16 kEventRefused = 19, kEventReset = 2, kEventIdentified = 6;
constexpr u8 kIdUnitRef = 0x7C;
constexpr u32 kCmdNewCursor = ITEM_CMD_ON_CURSOR;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

ClientRecord* ClientOf(Unit* unit) { return unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr; }

bool IsType(Unit* item, i32 type) { return item && item->eType == UNIT_ITEM && ITEMSGetType(item) == type; }

i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }

void SetQuantity(Unit* holder, Unit* item, i32 value) {
  StatsSetUnitStat(item, kStatQuantity, value, 0);
  if (ClientRecord* client = ClientOf(holder)) SCmdSendItemStat(client, item, 1, kStatQuantity, static_cast<u32>(value), 0);
}

void SendUnitRef(Unit* holder, Unit* item) {
  if (ClientRecord* client = ClientOf(holder)) SCmdSendUnitRef(client, kIdUnitRef, item);
}

bool Trading(KGAMEDATA* game, Unit* player) {
  return player->eType == UNIT_PLAYER && PlrTradeIsInteractingWithPlayer(game, player, 1);
}

bool Carried(Unit* unit, Unit* item) {
  return unit->pInventory && INVENTORYIsItemInInventory(unit->pInventory, item);
}

// A tome or scroll of a kind without a books row cannot be used: a value
// from a save file must not halt the game.
bool BooksRowMissing(Unit* item) {
  if ((IsType(item, kTypeTome) || IsType(item, kTypeScroll)) && !ItemModeHasBooksRow(item)) {
    LogPrintf("Item %u is a tome or scroll without a books row: not used", item->dwUnitId);
    return true;
  }
  return false;
}

// The quest items without a use function; 1 when the code is one of them.
i32 UseQuestItem(KGAMEDATA* game, Unit* player, Unit* item) {
  const u32 code = ITEMSGetCode(item);
  // q stays null for a unit that is no player or has no player data, and state() then answers
  // false for each quest. The remainder keeps the record index below 3.
  QuestRecord* q = player->eType == UNIT_PLAYER && player->uTypeData
                       ? UnitGetPlayerData(player)->pQuestData[game->bDifficulty % 3]
                       : nullptr;
  auto state = [&](i32 quest, i32 bit) { return q && QUESTRECORDGetQuestState(q, quest, bit) != 0; };
  bool used = false;
  if (code == ItemCode("ass ")) {
    // The assignment inside the condition is meant: used remembers whether the quest bit was set.
    // Clearing the bit pays the reward once; a second such item finds it clear and is refused.
    if ((used = state(9, 5))) {
      QUESTRECORDClearQuestState(q, 9, 5);
      StatsSetUnitStat(player, kStatNewSkills, StatsGetUnitStat(player, kStatNewSkills, 0) + 1, 0);
      QuestsSendSpecialEffect(player, 8);
    }
  } else if (code == ItemCode("xyz ")) {
    if ((used = state(20, 5))) {
      QUESTRECORDClearQuestState(q, 20, 5);
      StatsSetUnitStat(player, STATS_MAXHP, StatsGetUnitStat(player, STATS_MAXHP, 0) + 5120, 0);
      QuestsSendSpecialEffect(player, 18);
    }
  } else if (code == ItemCode("tr2 ")) {
    // This reward leaves bit 8 alone and marks bit 7 instead: it is paid while 8 is set and 7
    // still clear, so a second item is refused.
    if ((used = state(37, 8) && !state(37, 7))) {
      QUESTRECORDSetQuestState(q, 37, 7);
      A5Q3ApplyScrollBonus(game, player);
      QuestsSendSpecialEffect(player, 33);
    }
  } else if (code == ItemCode("toa ")) {
    SkillsResetAllSkills(game, player);
    PlrResetStatPoints(game, player);
    used = true;
  } else {
    return 0;
  }
  // A refused quest item is kept, yet the answer is 1, because its code was recognised and the
  // request is handled.
  if (!used) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 1;
  }
  ItemModeCancelItemTargeting(player);
  ItemModeConsumeItem(game, player, item);
  // code was read at the top, so this test does not touch the item that has just been consumed.
  if (code == ItemCode("toa ")) SUnitSetEventId(player, kEventReset, 0);
  return 1;
}

}  // namespace

// An item in another mode, not carried by the player or not useable sets out to 1. A held cursor
// item, a missing books row, an empty tome or an open trade returns 0 and leaves out as the lookup
// set it.
i32 ItemModeUseStoredItem(KGAMEDATA* game, Unit* player, u32 itemId, i32 x, i32 y, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  if (player->pInventory && INVENTORYGetCursorItem(player->pInventory)) return 0;
  if (item->dwMode != ITEM_MODE_STORED || !Carried(player, item) || !ITEMSIsUseable(item)) {
    SetOut(out, 1);
    return 0;
  }
  if (BooksRowMissing(item)) return 0;
  const bool tome = IsType(item, kTypeTome);
  if (tome && Quantity(item) < 1) return 0;
  if (Trading(game, player)) return 0;
  // The item is passed both as the used item and as the target. When the call fails nothing has
  // been charged here, and UseQuestItem does its own consuming.
  if (!SkillItemUseItem(game, player, item, item, x, y)) return UseQuestItem(game, player, item);
  if (tome) {
    const i32 skill = ItemModeGetBookSkillStrict(item);
    // The quantity is read again because the skill has run since the first test, and the
    // subtraction must not go below 0. A tome with 1 left drops to 0 and stays in the inventory;
    // its next use is refused above.
    if (skill >= 0 && Quantity(item) > 0) {
      SetQuantity(player, item, Quantity(item) - 1);
      SendUnitRef(player, item);
      ItemModeUseSkillCharge(player, skill);
    }
    return 1;
  }
  // The book skill is read from the scroll, so this has to come before the scroll is consumed.
  if (IsType(item, kTypeScroll)) ItemModeUseSkillCharge(player, ItemModeGetBookSkillStrict(item));
  ItemModeCancelItemTargeting(player);
  ItemModeConsumeItem(game, player, item);
  return 1;
}

// Unlike the stored form this has no quest item fallback and no tome quantity: success discards
// the belt item. Skill charge, discard and compaction concern unit even when the hireling is the
// target.
i32 ItemModeUseBeltItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 x, i32 y, BOOL* out, BOOL onHireling) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(unit);
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  if (unit->pInventory && INVENTORYGetCursorItem(unit->pInventory)) return 0;
  if (item->dwMode != ITEM_MODE_BELT || !Carried(unit, item) || !ITEMSIsUseable(item)) {
    SetOut(out, 1);
    return 0;
  }
  if (BooksRowMissing(item)) return 0;
  if (Trading(game, unit)) return 0;
  Unit* target = unit;
  // The hireling flag counts only for a player in an expansion game; otherwise unit itself is the
  // target. Types other than 76, 80 and 81 are refused before the skill runs, so nothing is spent.
  if (onHireling && unit->eType == UNIT_PLAYER && game->bExpansion) {
    if (!IsType(item, 76) && !IsType(item, 81) && !IsType(item, 80)) return 0;
    if (Unit* merc = PlayerPetsGetMercenary(game, unit, PET_KIND_MERCENARY, 0)) target = merc;
  }
  if (!SkillItemUseItem(game, target, item, item, x, y)) return 0;
  // Read while the item still lies in the belt: the discard takes it out, and the compaction needs
  // to know which place it left.
  const i32 position = INVENTORYItemStaticX(item);
  if (IsType(item, kTypeScroll)) ItemModeUseSkillCharge(unit, ItemModeGetBookSkillStrict(item));
  ItemModeCancelItemTargeting(unit);
  ItemModeDiscardBeltItem(game, unit, item);
  ItemModeCompactBeltColumn(unit, position);
  return 1;
}

i32 ItemModeUseItemOnItem(KGAMEDATA* game, Unit* player, u32 targetId, u32 usedId, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  BOOL missing = 0;
  Unit* used = ItemModeFindItem(game, usedId, &missing);
  if (missing) {
    SetOut(out, 1);
    return 0;
  }
  BOOL targetMissing = 0;
  Unit* target = ItemModeFindItem(game, targetId, &targetMissing);
  if (targetMissing || targetId == usedId) {
    ItemModeCancelItemTargeting(player);
    return 0;
  }
  if (used && used->dwMode == ITEM_MODE_BELT && !IsType(used, kTypeScroll)) {
    SetOut(out, 1);
    return 0;
  }
  if (Trading(game, player)) return 0;
  if (!target || !used || (player->pInventory && INVENTORYGetCursorItem(player->pInventory))) return 0;
  // Both items must be the player's: a request never reaches another's.
  if (!Carried(player, used) || !Carried(player, target)) {
    SetOut(out, 1);
    return 0;
  }
  if (BooksRowMissing(used)) return 0;
  const bool tome = IsType(used, kTypeTome);
  if (target->dwMode != ITEM_MODE_STORED && target->dwMode != ITEM_MODE_BODY) {
    if (used->dwMode == ITEM_MODE_BELT) {
      ItemModeCancelItemTargeting(player);
      ItemModeDiscardBeltItem(game, player, used);
      return 0;
    }
    if (used->dwMode == ITEM_MODE_STORED) {
      // The test for an empty tome comes further down, so the floor is needed here: 1 becomes 0
      // and 0 stays 0.
      if (tome) SetQuantity(player, used, std::max(Quantity(used) - 1, 0));
      return 0;
    }
    SetOut(out, 1);
    return 0;
  }
  if (tome && Quantity(used) < 1) {
    ItemModeCancelItemTargeting(player);
    SendUnitRef(player, used);
    return 0;
  }
  // A refused skill still counts as handled: 1 is returned, nothing is charged and the targeting
  // is not cancelled here.
  if (!SkillItemUseItem(game, player, used, target, 0, 0)) return 1;
  const i32 skill = ItemModeGetBookSkillStrict(used);
  if (used->dwMode == ITEM_MODE_BELT) {
    if (skill < 0) {
      SendUnitRef(player, used);
    } else {
      ItemModeUseSkillCharge(player, skill);
      ItemModeDiscardBeltItem(game, player, used);
    }
    ItemModeCancelItemTargeting(player);
    return 1;
  }
  if (used->dwMode != ITEM_MODE_STORED) {
    SetOut(out, 1);
    return 0;
  }
  if (tome && skill >= 0) {
    SetQuantity(player, used, Quantity(used) - 1);
    ItemModeUseSkillCharge(player, skill);
    SendUnitRef(player, used);
  } else {
    if (skill >= 0) ItemModeUseSkillCharge(player, skill);
    ItemModeConsumeItem(game, player, used);
  }
  ItemModeCancelItemTargeting(player);
  return 1;
}

// The flags are changed before ItemModeAnnounce, so the announcement goes out with the new state
// in place. An identified item returns early, which keeps its effects from being applied a second
// time.
void ItemModeIdentifyItem(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!player || !item || !player->pInventory || ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) return;
  if (ITEMSDataGetCmdFlags(item) & kCmdNewCursor) ERROR_HALT(__LINE__);
  ItemModeSetIdentified(game, player, item);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_CHANGED, 1);
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
  ItemModeAnnounce(player, item, 0);
  if (player->eType == UNIT_PLAYER) SUnitSetEventId(player, kEventIdentified, 0);
}

void ItemModeSetIdentified(KGAMEDATA* game, Unit* unit, Unit* item) {
  if (!unit || !item) return;
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  // A stored item that passes this check works from where it lies, so identifying it applies it at
  // once and refreshes the unit's items. In other modes only the flag changes.
  if (item->dwMode == ITEM_MODE_STORED && ITEMSCheckType13Use(item, unit)) {
    ItemModeApplyItem(unit, item, 0);
    ItemModeRefreshItems(game, unit, 0);
    UnitSetUpdateFlags(unit, 1);
  }
}

i32 ItemModeUseObjectKey(KGAMEDATA* game, Unit* player) {
  if (!game || !player) ERROR_HALT(__LINE__);
  ItemModeCancelItemTargeting(player);
  if (!player->pInventory) return 0;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it)) {
    if (!IsType(it, kTypeKey) || it->dwMode != ITEM_MODE_STORED || ITEMSDataGetPage(it) != 0) continue;
    // A stack of 3 becomes 2; a stack of 1, or a key without a quantity, is consumed whole. The
    // return follows at once, since the walk could not go on from a consumed item.
    if (Quantity(it) >= 2) SetQuantity(player, it, Quantity(it) - 1);
    else ItemModeConsumeItem(game, player, it);
    return 1;
  }
  return 0;
}

// Level and item seed come from the old item, place and unit seed from the unit; the quality is 2
// whatever the old item had. pSeedSource points into the unit, so the unit must outlive the
// params. ItemsCreateItem applies the two seed values only under keepSeeds or bRestore, and
// ItemModeTransmogrify passes 0 for keepSeeds.
void ItemModeFillCreateParams(ItemCreateParams* p, KGAMEDATA* game, Unit* unit, i32 newRow, Unit* oldItem) {
  if (!p || !unit || !oldItem) ERROR_HALT(__LINE__);
  *p = ItemCreateParams{};
  p->hGame = game;
  p->nItemLevel = ITEMSDataGetLevelId(oldItem);
  p->wItemFormat = ItemsGetGameFormat(game);
  p->nClassId = newRow;
  p->nMode = ITEM_MODE_CURSOR;
  p->nX = UnitGetX(unit);
  p->nY = UnitGetY(unit);
  p->pSeedSource = &unit->tSeed;
  p->wCreateFlags = SUNIT_CREATE_PLACE;
  p->nQuality = 2;
  p->nFileIndex = 2;
  p->nUnitSeed = unit->dwInitSeed;
  p->nItemSeed = ITEMSDataGetStartSeed(oldItem);
}

namespace {

// The new item to the ground near the player. A cursor item he holds stays
// on his cursor: the new one is dropped beside it, never in its place.
void DropNewItem(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!INVENTORYGetCursorItem(player->pInventory)) {
    ItemModePutOnCursor(game, player, item);
    ItemModeDropToGround(game, player, item->dwUnitId);
    return;
  }
  WorldPoint at{UnitGetX(player), UnitGetY(player)};
  if (GameRoom* room = ItemsFindDropCoord(UnitGetRoom(player), &at, &at, 1, 0)) {
    ItemsPlaceOnGround(game, 1, item, room, at.nX, at.nY);
    return;
  }
  LogPrintf("Transmogrified item %u has no place near player %u: removed", item->dwUnitId, player->dwUnitId);
  ItemsRemoveItem(game, item);
}

}  // namespace

// The checks and the params come before ItemModeConsumeItem: a refusal must leave the old item in
// place, and the params read its level and seed.
void ItemModeTransmogrify(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!game || !player || !item || item->eType != UNIT_ITEM) ERROR_HALT(__LINE__);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) ERROR_HALT(__LINE__);
  if (!row->nTransmogrify || item->dwMode != ITEM_MODE_STORED || !Carried(player, item)) return;
  const i32 newRow = DataTablesGetItemsIndexFromCode(row->dwTMogType);
  // A table naming no item leaves the old one as it is.
  if (newRow < 0 || !DataTablesGetItemsRecord(newRow)) {
    LogPrintf("Item %u transmogrifies into an unknown item: left as it is", item->dwUnitId);
    return;
  }
  ItemCreateParams params;
  ItemModeFillCreateParams(&params, game, player, newRow, item);
  const i32 low = row->nTMogMin, high = row->nTMogMax;
  // The old item goes first, so that its squares are free when the new one looks for a place.
  ItemModeConsumeItem(game, player, item);
  Unit* made = ItemsCreateItem(game, &params, 0);
  if (!made) {
    LogPrintf("Transmogrified item of row %d could not be made", newRow);
    return;
  }
  i32 quantity = 0;
  // With bounds 5 and 10, a roll over a range of 5 is added to 5. If either bound is 0 the
  // quantity stays 0, and that too replaces what creation rolled.
  if (low && high) quantity = low + static_cast<i32>(SeedRoll(&player->tSeed, high - low));
  StatsSetUnitStat(made, kStatQuantity, quantity, 0);
  // Creation leaves the page at 0xFF, so page 0 has to be named before the item is placed.
  ITEMSDataSetPage(made, 0);
  if (ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, made->dwUnitId, params.nX, params.nY, 0, 1,
                                   nullptr) ||
      ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, made->dwUnitId, 0, 0, 1, 1, nullptr))
    return;
  DropNewItem(game, player, made);
}
