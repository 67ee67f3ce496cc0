// The "items" commands that move the player's items through the item modes,
// and the check of where every item of the player is.
#include <cstdio>

#include "ItemScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

constexpr u8 kLastPage = 4;
constexpr i32 kLastBodyLocation = 12;

std::string Hex8(u32 v) {
  char b[16];
  std::snprintf(b, sizeof(b), "0x%X", v);
  return b;
}

bool OwnPlace(Unit* player, Unit* item, std::string* why) {
  Inventory* inv = player->pInventory;
  const u32 id = item->dwUnitId;
  auto bad = [&](const std::string& w) {
    *why = "item " + std::to_string(id) + " " + w;
    return false;
  };
  const i8 node = INVENTORYGetItemNodePage(item);
  switch (item->dwMode) {
    case ITEM_MODE_STORED:
      if (ITEMSDataGetPage(item) > kLastPage) return bad("stored on page " + std::to_string(ITEMSDataGetPage(item)));
      if (node != INV_PLACE_PAGE) return bad("stored with node page " + std::to_string(node));
      return true;
    case ITEM_MODE_BODY: {
      const i32 loc = ITEMSDataGetBodyLocation(item);
      if (loc < 1 || loc > kLastBodyLocation) return bad("worn at location " + std::to_string(loc));
      if (INVENTORYGetItemFromBodyLoc(inv, loc) != item) return bad("not at its location " + std::to_string(loc));
      if (node != (loc >= 11 ? INV_PLACE_SWAP : INV_PLACE_BODY))
        return bad("worn with node page " + std::to_string(node));
      if (ITEMSDataGetPage(item) != 0xFF) return bad("worn on page " + std::to_string(ITEMSDataGetPage(item)));
      return true;
    }
    case ITEM_MODE_BELT:
      if (node != INV_PLACE_BELT) return bad("belted with node page " + std::to_string(node));
      return true;
    default:
      return bad("in the inventory in mode " + std::to_string(item->dwMode));
  }
}

}  // namespace

std::string ItemModeCheckHolder(KGAMEDATA* game, Unit* player) {
  if (!game || !player || !player->pInventory) return "no player";
  Inventory* inv = player->pInventory;
  std::string why;
  i32 count = 0;
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it)) {
    if (++count > 4096) return "the item list does not end";
    if (SUnitFindUnit(game, UNIT_ITEM, it->dwUnitId) != it) return "item " + std::to_string(it->dwUnitId) + " held but not in the game";
    if (UnitGetRoom(it)) return "item " + std::to_string(it->dwUnitId) + " held and in a room";
    if (!OwnPlace(player, it, &why)) return why;
  }
  if (Unit* cursor = INVENTORYGetCursorItem(inv)) {
    if (cursor->dwMode != ITEM_MODE_CURSOR) return "the cursor item is in mode " + std::to_string(cursor->dwMode);
    if (INVENTORYIsItemInInventory(inv, cursor) && INVENTORYGetItemNodePage(cursor) != INV_PLACE_NONE)
      return "the cursor item is placed too";
    if (UnitGetRoom(cursor)) return "the cursor item is in a room";
  }
  for (i32 loc = 1; loc <= kLastBodyLocation; ++loc) {
    Unit* worn = INVENTORYGetItemFromBodyLoc(inv, loc);
    if (worn && (worn->dwMode != ITEM_MODE_BODY || ITEMSDataGetBodyLocation(worn) != loc))
      return "location " + std::to_string(loc) + " holds item " + std::to_string(worn->dwUnitId) + " in mode " +
             std::to_string(worn->dwMode);
  }
  // An item of the game in the player's modes must be held by him.
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) {
      const bool held = INVENTORYIsItemInInventory(inv, u) || INVENTORYGetCursorItem(inv) == u;
      if (u->dwMode == ITEM_MODE_ON_GROUND && held) return "item " + std::to_string(u->dwUnitId) + " on the ground and held";
      if (u->dwMode == ITEM_MODE_ON_GROUND && !UnitGetRoom(u))
        return "item " + std::to_string(u->dwUnitId) + " on the ground in no room";
    }
  return "";
}

std::string ItemModeWhere(Unit* item) {
  return "at " + std::to_string(item->dwMode) + " page " + std::to_string(ITEMSDataGetPage(item)) + " x " +
         std::to_string(item->dwMode == ITEM_MODE_ON_GROUND ? UnitGetX(item) : INVENTORYItemStaticX(item)) + " y " +
         std::to_string(item->dwMode == ITEM_MODE_ON_GROUND ? UnitGetY(item) : INVENTORYItemStaticY(item)) + " loc " +
         std::to_string(ITEMSDataGetBodyLocation(item)) + " flags " + Hex8(ITEMSDataGetFlags(item)) + " cmd " +
         Hex8(ITEMSDataGetCmdFlags(item));
}

bool ItemsSession::RunItemMode(const std::vector<std::string>& t, std::vector<std::string>* out) {
  static const char* const kWords[] = {"pick", "drop", "place", "autoplace", "take", "swap", "cube", "equip",
                                       "inhand", "unequip", "swapeq", "swaphand", "switch", "where", "vital",
                                       "sent", "check"};
  const std::string& c = t[0];
  bool known = false;
  for (const char* w : kWords) known |= c == w;
  if (!known) return false;
  KGAMEDATA* game = m_world.Game();
  auto bad = [&](const std::string& w) {
    out->push_back("error: " + c + " " + w);
    return true;
  };
  Unit* player = Player();
  if (!player || !player->pInventory) return bad("needs a player");
  // Numbers as a client would send them: any 32-bit value.
  std::vector<u32> n;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] == "cursor" && c == "pick" && i == 2) continue;
    i64 v = 0;
    if (!ScriptNumber(t[i], -0x80000000ll, 0xFFFFFFFFll, &v)) return bad("takes numbers, not " + t[i]);
    n.push_back(static_cast<u32>(v));
  }
  auto need = [&](std::size_t k, const char* usage) {
    if (n.size() == k) return true;
    out->push_back(std::string("error: ") + c + " takes " + usage);
    return false;
  };
  if (c == "where") {
    if (!need(1, "ID")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, n[0]);
    out->push_back(item ? ItemModeWhere(item) : "none");
    return true;
  }
  if (c == "vital") {
    if (!need(1, "STAT")) return true;
    if (n[0] > 511) return bad("takes a stat 0-511");
    out->push_back("stat " + std::to_string(n[0]) + " " +
                   std::to_string(StatsGetUnitStat(player, static_cast<i32>(n[0]), 0)));
    return true;
  }
  if (c == "sent") {
    if (!need(0, "nothing")) return true;
    InvModeSendPlayerItems(game, player, m_client, nullptr);
    InvModeClearUnitItemUpdates(player);
    for (const std::string& s : Sent()) out->push_back(s);
    return true;
  }
  if (c == "check") {
    if (!need(0, "nothing")) return true;
    const std::string why = ItemModeCheckHolder(game, player);
    out->push_back(why.empty() ? "ok" : "bad " + why);
    return true;
  }

  BOOL flag = 0;
  i32 done = 0;
  const auto id = [&](std::size_t k) { return n[k]; };
  const auto loc = [&](std::size_t k) { return static_cast<i32>(n[k]); };
  if (c == "pick") {
    if (!need(1, "ID [cursor]")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    const bool onGround = item && item->dwMode == ITEM_MODE_ON_GROUND;
    if (t.size() == 3) {
      ItemModePickUpToCursor(game, player, id(0), &flag);
      // Gold goes into the player's gold and the item away.
      Unit* after = SUnitFindUnit(game, UNIT_ITEM, id(0));
      done = onGround && (after ? INVENTORYGetCursorItem(player->pInventory) == after : true);
    } else {
      done = ItemModeAutoPickUp(game, player, id(0), &flag);
    }
  } else if (c == "drop") {
    if (!need(1, "ID")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    const bool held = item && INVENTORYGetCursorItem(player->pInventory) == item;
    ItemModeDropToGround(game, player, id(0));
    Unit* after = SUnitFindUnit(game, UNIT_ITEM, id(0));
    done = held && after && after->dwMode == ITEM_MODE_ON_GROUND;
  } else if (c == "place") {
    if (!need(4, "ID X Y PAGE")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    // The page a client names is the cursor item's until the placement.
    if (item && item->dwMode == ITEM_MODE_CURSOR && INVENTORYGetCursorItem(player->pInventory) == item &&
        n[3] <= kLastPage) {
      const u8 had = ITEMSDataGetPage(item);
      ITEMSDataSetPage(item, static_cast<u8>(n[3]));
      done = ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, id(0), loc(1), loc(2), 0, 1, nullptr);
      if (!done) ITEMSDataSetPage(item, had);
    }
  } else if (c == "autoplace") {
    if (!need(2, "ID PAGE")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    if (item && item->dwMode == ITEM_MODE_CURSOR && INVENTORYGetCursorItem(player->pInventory) == item &&
        n[1] <= kLastPage)
      done = ItemModeAutoPlaceInPage(game, player, item, 0, static_cast<u8>(n[1]), __FILE__, __LINE__);
  } else if (c == "take") {
    if (!need(1, "ID")) return true;
    done = ItemModeTakeStoredItem(game, player, id(0), &flag, 1, 0, nullptr, 0);
  } else if (c == "swap") {
    if (!need(4, "CURSOR STORED X Y")) return true;
    done = ItemModeSwapStoredItem(game, player, id(0), id(1), loc(2), loc(3), &flag);
  } else if (c == "cube") {
    if (!need(2, "ID BOX")) return true;
    done = ItemModePutIntoContainer(game, player, id(0), id(1), &flag);
  } else if (c == "equip") {
    if (!need(2, "ID LOC")) return true;
    done = ItemModeEquipItem(game, player, id(0), loc(1), 0, &flag);
  } else if (c == "inhand") {
    if (!need(2, "ID LOC")) return true;
    done = ItemModeEquipInHand(game, player, id(0), loc(1), 0, &flag);
  } else if (c == "unequip") {
    if (!need(1, "LOC")) return true;
    done = ItemModeUnequipItem(game, player, loc(0), 0, &flag);
  } else if (c == "swapeq") {
    if (!need(2, "ID LOC")) return true;
    done = ItemModeSwapEquippedItem(game, player, id(0), loc(1), 0, &flag);
  } else if (c == "swaphand") {
    if (!need(2, "ID LOC")) return true;
    done = ItemModeSwapHandItem(game, player, id(0), loc(1), &flag);
  } else {  // switch
    if (!need(0, "nothing")) return true;
    done = ItemModeSwitchWeaponSets(game, player, &flag);
  }
  out->push_back(done ? "ok" : std::string("refused out ") + (flag ? "1" : "0"));
  return true;
}

}  // namespace vqsrv
