// What a used potion, scroll or tome does: the row its books or items row
// names in the item-use table, and the town portal a scroll or tome opens.
#include "VqGame/SKILLS/SkillItem.h"

#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrStash.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kTypeTome = 18, kTypeScroll = 22;
constexpr u16 kEventPortalRefused = 24, kEventPortalOpened = 7;
constexpr i32 kLevelWithoutPortals = 136;
constexpr i32 kTownPortalClass = 59;
constexpr u8 kMsgUseEnded = 0x7C;
constexpr u8 kTradeCodeScreenClosed = 17, kTradeCodeItemScreen = 21;

void TellUseEnded(Unit* unit, Unit* item) {
  if (ClientRecord* client = unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr)
    if (item) SCmdSendUnitRef(client, kMsgUseEnded, item);
}

// stand-in (skills): identify and the potions, stamina, antidote, thawing
// and rejuvenation rows are still to come; their items count as used.
i32 ItemUseNotYetBuilt(KGAMEDATA*, Unit*, Unit*, Unit*, i32, i32, i32) { return 1; }

}  // namespace

i32 ItemUseTownPortal(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  if (!game || !unit || unit->eType != UNIT_PLAYER) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return 0;
  const i32 level = DungeonGetLevelId(room);
  const i32 act = DungeonGetActFromLevelId(level);
  if (DungeonIsTownRoom(room) || level == kLevelWithoutPortals || act < 0 || act > 4) {
    SUnitSetEventId(unit, kEventPortalRefused, unit->dwUnitId);
    return 0;
  }
  const i32 town = DungeonGetTownLevelId(act);
  PlayerClosePortal(game, unit);
  Unit* portal = nullptr;
  const i32 made = SkillsCreatePortalObject(game, unit, room, UnitGetX(unit), UnitGetY(unit), town, &portal,
                                            kTownPortalClass, 0);
  SUnitSetEventId(unit, kEventPortalOpened, 0);
  if (made) {
    PlayerSetPortalId(unit, portal ? portal->dwUnitId : 0xFFFFFFFFu);
    if (portal) {
      // The field end leads to the act's town; its twin back to the field.
      if (auto* data = static_cast<ObjectData*>(portal->uTypeData)) data->nObjectCode1 = static_cast<u8>(town);
      ObjectsSetOwnerId(portal, static_cast<i32>(unit->dwUnitId));
      if (Unit* twin = SUnitGetOwner(game, portal)) ObjectsSetOwnerId(twin, static_cast<i32>(unit->dwUnitId));
    }
  }
  TellUseEnded(unit, item);
  return made;
}

i32 ItemUseOpenItemScreen(KGAMEDATA* game, Unit* unit, Unit* item, Unit*, i32, i32, i32) {
  if (!game || !unit || unit->eType != UNIT_PLAYER || !item) return 0;
  ClientRecord* client = SUnitGetClient(unit);
  if (PlayerIsBusy(unit)) {
    // Only the open stash gives way to the item's screen.
    Unit* other = SUnitGetInteractUnit(game, unit);
    if (!other || other->eType != UNIT_OBJECT || other->dwClassId != static_cast<u32>(STASH_OBJECT_CLASS)) return 0;
    SUnitClearInteractTarget(unit);
    ItemModeRefreshItems(game, unit, 0);
    if (client) SCmdSendTradeAction(client, kTradeCodeScreenClosed);
  }
  SUnitSetInteractTarget(unit, UNIT_ITEM, item->dwUnitId);
  if (client) SCmdSendTradeAction(client, kTradeCodeItemScreen);
  ItemModeRefreshItems(game, unit, 0);
  // Never "used": the caller ends the use while the screen stays open.
  return 0;
}

constexpr ItemUseRow ItemUseTable[ITEM_USE_ROWS] = {
    {nullptr, nullptr},             // 0
    {nullptr, ItemUseNotYetBuilt},  // 1 identify
    {nullptr, ItemUseTownPortal},   // 2
    {nullptr, ItemUseNotYetBuilt},  // 3 potions
    {nullptr, ItemUseNotYetBuilt},  // 4
    {nullptr, ItemUseNotYetBuilt},  // 5
    {nullptr, ItemUseNotYetBuilt},  // 6 stamina
    {nullptr, ItemUseOpenItemScreen},  // 7
    {nullptr, ItemUseNotYetBuilt},  // 8 thawing
    {nullptr, ItemUseNotYetBuilt},  // 9 rejuvenation
    {nullptr, ItemUseNotYetBuilt},  // 10
    {nullptr, ItemUseNotYetBuilt},  // 11
};

i32 SkillItemGetUseRow(Unit* item, i32* param) {
  if (param) *param = -1;
  if (!item || item->eType != UNIT_ITEM) return 0;
  const i32 type = ITEMSGetType(item);
  if (type == kTypeTome || type == kTypeScroll)
    if (const BooksRecord* book = DataTablesGetBooksRecord(ITEMSGetSuffix(item, 0)); book && book->nPSpell > 0) {
      if (param) *param = book->nBookSkill;
      return book->nPSpell;
    }
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return row ? row->nPSpell : 0;
}

i32 SkillItemRunUseRow(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y) {
  if (!game || !unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) return 0;
  if (!item || item->eType != UNIT_ITEM) return 0;
  i32 param = -1;
  const i32 row = SkillItemGetUseRow(item, &param);
  if (row < 1 || row >= ITEM_USE_ROWS) return 0;
  const ItemUseRow& use = ItemUseTable[row];
  if (!use.pfnUse) return 0;
  if (use.pfnUse(game, unit, item, target, x, y, param)) return 1;
  TellUseEnded(unit, item);
  return 0;
}

BOOL SkillItemUseItem(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y) {
  return SkillItemRunUseRow(game, unit, item, target, x, y) ? 1 : 0;
}
