// The "items" commands that move the player's items through the item modes,
// and the check of where every item of the player is.
#include <cstdio>
#include <map>
#include <tuple>

#include "ItemScript.h"
#include "SrvScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemCorpse.h"
#include "VqGame/ITEMS/ItemDurability.h"
#include "VqGame/ITEMS/ItemSocket.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

// Highest page a stored item may lie on. The place and autoplace commands refuse a higher one
// before the game sees it, and the soak draws pages 0 to 5 so that 5 takes that path.
constexpr u8 kLastPage = 4;
// Worn locations run from 1 to 12; 0 means not worn. 11 and 12 are the swap locations, which have
// a node page of their own.
constexpr i32 kLastBodyLocation = 12;

std::string Hex8(u32 v) {
  char b[16];
  std::snprintf(b, sizeof(b), "0x%X", v);
  return b;
}

// Checks one item of the inventory list: the mode chooses which node page, item page and location
// have to go with it. The first disagreement is written to why and ends the check; on success why
// is left alone. The player must have an inventory.
bool OwnPlace(Unit* player, Unit* item, std::string* why) {
  Inventory* inv = player->pInventory;
  const u32 id = item->dwUnitId;
  auto bad = [&](const std::string& w) {
    *why = "item " + std::to_string(id) + " " + w;
    return false;
  };
  // The place is recorded twice, in the inventory's node and in the item's own data, and a move
  // has to change both. That is why the two are read separately and compared.
  const i8 node = INVENTORYGetItemNodePage(item);
  switch (item->dwMode) {
    case ITEM_MODE_STORED:
      // A worn item has page 0xFF, which is above 4, so an item that left the body for the grid
      // without getting a page is caught here.
      if (ITEMSDataGetPage(item) > kLastPage) return bad("stored on page " + std::to_string(ITEMSDataGetPage(item)));
      if (node != INV_PLACE_PAGE) return bad("stored with node page " + std::to_string(node));
      return true;
    case ITEM_MODE_BODY: {
      const i32 loc = ITEMSDataGetBodyLocation(item);
      // The range is tested before the location is used for the lookup below.
      if (loc < 1 || loc > kLastBodyLocation) return bad("worn at location " + std::to_string(loc));
      // The slot has to point back at the item. If two items claim location 4, the slot can match
      // only one and the other fails here.
      if (INVENTORYGetItemFromBodyLoc(inv, loc) != item) return bad("not at its location " + std::to_string(loc));
      // Location 4 needs INV_PLACE_BODY, location 11 or 12 needs INV_PLACE_SWAP.
      if (node != (loc >= 11 ? INV_PLACE_SWAP : INV_PLACE_BODY))
        return bad("worn with node page " + std::to_string(node));
      if (ITEMSDataGetPage(item) != 0xFF) return bad("worn on page " + std::to_string(ITEMSDataGetPage(item)));
      return true;
    }
    case ITEM_MODE_BELT:
      if (node != INV_PLACE_BELT) return bad("belted with node page " + std::to_string(node));
      return true;
    // Only stored, worn and belted items may be met in the list, so one in cursor or ground mode
    // ends up here.
    default:
      return bad("in the inventory in mode " + std::to_string(item->dwMode));
  }
}

}  // namespace

// Returns the first broken rule in words, or an empty string when all hold; it changes nothing. It
// goes from the items to their places, then from the cursor, body and belt slots back to the
// items, and last over the game's item table, since a fault may show from one side only.
std::string ItemModeCheckHolder(KGAMEDATA* game, Unit* player) {
  if (!game || !player || !player->pInventory) return "no player";
  Inventory* inv = player->pInventory;
  std::string why;
  i32 count = 0;
  for (Unit* it = INVENTORYGetFirstItem(inv); it; it = INVENTORYGetNextItem(it)) {
    // A list linked into a ring would keep this walk going for good, so the 4097th item ends it.
    if (++count > 4096) return "the item list does not end";
    // The id must lead back to this same unit, not merely to some item; that catches a unit
    // dropped from the game's table and a second unit under the same id.
    if (SUnitFindUnit(game, UNIT_ITEM, it->dwUnitId) != it) return "item " + std::to_string(it->dwUnitId) + " held but not in the game";
    if (UnitGetRoom(it)) return "item " + std::to_string(it->dwUnitId) + " held and in a room";
    if (!OwnPlace(player, it, &why)) return why;
  }
  if (Unit* cursor = INVENTORYGetCursorItem(inv)) {
    if (cursor->dwMode != ITEM_MODE_CURSOR) return "the cursor item is in mode " + std::to_string(cursor->dwMode);
    // Being in the inventory is allowed for the cursor item as long as its node page is
    // INV_PLACE_NONE; only a real place together with the cursor is an error.
    if (INVENTORYIsItemInInventory(inv, cursor) && INVENTORYGetItemNodePage(cursor) != INV_PLACE_NONE)
      return "the cursor item is placed too";
    if (UnitGetRoom(cursor)) return "the cursor item is in a room";
  }
  // The reverse of the worn check in OwnPlace: a slot may still point at an item that has moved
  // on, which the walk over the items would not show. Empty slots pass.
  for (i32 loc = 1; loc <= kLastBodyLocation; ++loc) {
    Unit* worn = INVENTORYGetItemFromBodyLoc(inv, loc);
    if (worn && (worn->dwMode != ITEM_MODE_BODY || ITEMSDataGetBodyLocation(worn) != loc))
      return "location " + std::to_string(loc) + " holds item " + std::to_string(worn->dwUnitId) + " in mode " +
             std::to_string(worn->dwMode);
  }
  // A belt item's static X is its position: a use and a take pack that column.
  for (i32 pos = 0; pos < 16; ++pos) {
    Unit* belted = INVENTORYGetBeltItem(inv, pos);
    // Position 5, for example, must hold a belted item whose static X is 5.
    if (belted && (belted->dwMode != ITEM_MODE_BELT || INVENTORYItemStaticX(belted) != pos))
      return "belt position " + std::to_string(pos) + " holds item " + std::to_string(belted->dwUnitId) + " in mode " +
             std::to_string(belted->dwMode) + " x " + std::to_string(INVENTORYItemStaticX(belted));
  }
  // An item of the game in the player's modes must be held by him.
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) {
      // For an item in ground mode two things must hold: it is neither in this inventory nor on
      // its cursor, and it has a room. Items in other modes are passed over here.
      const bool held = INVENTORYIsItemInInventory(inv, u) || INVENTORYGetCursorItem(inv) == u;
      if (u->dwMode == ITEM_MODE_ON_GROUND && held) return "item " + std::to_string(u->dwUnitId) + " on the ground and held";
      if (u->dwMode == ITEM_MODE_ON_GROUND && !UnitGetRoom(u))
        return "item " + std::to_string(u->dwUnitId) + " on the ground in no room";
    }
  return "";
}

// Gives the item's place on one line, for the where command and for the soak's reports. On the
// ground x and y are the unit's world position, in other modes its static grid place, so the mode
// is needed to read them. The item must not be null.
std::string ItemModeWhere(Unit* item) {
  return "at " + std::to_string(item->dwMode) + " page " + std::to_string(ITEMSDataGetPage(item)) + " x " +
         std::to_string(item->dwMode == ITEM_MODE_ON_GROUND ? UnitGetX(item) : INVENTORYItemStaticX(item)) + " y " +
         std::to_string(item->dwMode == ITEM_MODE_ON_GROUND ? UnitGetY(item) : INVENTORYItemStaticY(item)) + " loc " +
         std::to_string(ITEMSDataGetBodyLocation(item)) + " flags " + Hex8(ITEMSDataGetFlags(item)) + " cmd " +
         Hex8(ITEMSDataGetCmdFlags(item));
}

// The result tells whether the word belongs to this family, not whether the move worked: errors
// and refusals are written to out and still return true. With false, out is untouched and the
// caller may try the word elsewhere. t must hold at least the command word.
bool ItemsSession::RunItemMode(const std::vector<std::string>& t, std::vector<std::string>* out) {
  static const char* const kWords[] = {"pick", "drop", "place", "autoplace", "take", "swap", "cube", "equip",
                                       "inhand", "unequip", "swapeq", "swaphand", "switch", "where", "vital",
                                       "sent", "check", "belt", "unbelt", "swapbelt", "beltfrom", "stack", "tome",
                                       "use", "usebelt", "useon", "identify", "transmog", "socket", "wear", "break",
                                       "restore", "recharge", "skill", "corpse", "takeback"};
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
    // The trailing word is left out of n but stays in t. So "pick 12 cursor" has one number and
    // three words, and the size of t tells the two forms apart later.
    if (t[i] == "cursor" && c == "pick" && i == 2) continue;
    if (t[i] == "merc" && c == "usebelt" && i == 2) continue;
    i64 v = 0;
    // The range covers both signed and unsigned 32-bit values: -1 and 4294967295 both end as
    // 0xFFFFFFFF in n.
    if (!ScriptNumber(t[i], -0x80000000ll, 0xFFFFFFFFll, &v)) return bad("takes numbers, not " + t[i]);
    n.push_back(static_cast<u32>(v));
  }
  // Writes the usage itself when the count is wrong, so callers just return true: the word was
  // known and has been answered.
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
    // The send comes before the clear, so the pending updates are still marked when it runs. The
    // packets gathered by then are listed last.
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

  // flag is the out value the mode functions fill and done is whether the move counts as made;
  // both go into the answer at the end. A command stopped before its call leaves both 0 and so
  // answers "refused out 0".
  BOOL flag = 0;
  i32 done = 0;
  const auto id = [&](std::size_t k) { return n[k]; };
  // Turns the number back to signed, so 0xFFFFFFFF reaches the game as -1. Coordinates go through
  // it as well as locations.
  const auto loc = [&](std::size_t k) { return static_cast<i32>(n[k]); };
  if (c == "pick") {
    if (!need(1, "ID [cursor]")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    // Taken before the call, because afterwards the item may have moved or be gone. Without it an
    // id that never existed would look like gold that was picked up.
    const bool onGround = item && item->dwMode == ITEM_MODE_ON_GROUND;
    // One number and three words can only mean that "cursor" followed the id.
    if (t.size() == 3) {
      ItemModePickUpToCursor(game, player, id(0), &flag);
      // Gold goes into the player's gold and the item away.
      Unit* after = SUnitFindUnit(game, UNIT_ITEM, id(0));
      done = onGround && (after ? INVENTORYGetCursorItem(player->pInventory) == after : true);
    } else {
      done = ItemModeAutoPickUp(game, player, id(0), &flag);
      // A merge into what he holds answers 0 but took the item.
      Unit* after = SUnitFindUnit(game, UNIT_ITEM, id(0));
      done |= onGround && (!after || after->dwMode != ITEM_MODE_ON_GROUND);
    }
  } else if (c == "drop") {
    if (!need(1, "ID")) return true;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id(0));
    // The result of a drop is read from the state: the item must have been on this player's cursor
    // before and lie on the ground after. An item that was on the ground already therefore answers
    // refused.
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
      // Kept for a refusal. The soak compares pages before and after a refused move, so the page
      // set for the attempt must not stay on the item.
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
  } else if (c == "switch") {
    if (!need(0, "nothing")) return true;
    done = ItemModeSwitchWeaponSets(game, player, &flag);
  } else if (!RunItemUse(t, n, &done, &flag, out)) {
    // False means the handler has written its whole answer, be it an error or a result of its own,
    // so no ok or refusal may follow.
    return true;
  }
  out->push_back(done ? "ok" : std::string("refused out ") + (flag ? "1" : "0"));
  return true;
}

// Handles the words RunItemMode leaves over, after it has checked the player and his inventory.
// True means done and flag are to be turned into the answer; false means out already has it. The
// word must be one from kWords, since the last branch takes what remains as recharge.
bool ItemsSession::RunItemUse(const std::vector<std::string>& t, const std::vector<u32>& n, i32* done, BOOL* flag,
                              std::vector<std::string>* out) {
  KGAMEDATA* game = m_world.Game();
  Unit* player = Player();
  const std::string& c = t[0];
  auto need = [&](std::size_t low, std::size_t high, const char* usage) {
    if (n.size() >= low && n.size() <= high) return true;
    out->push_back(std::string("error: ") + c + " takes " + usage);
    return false;
  };
  // Looks the id up afresh at each call. After a move that may destroy the item this is the way to
  // ask for it, as an older pointer may no longer be valid.
  auto item = [&](std::size_t k) { return SUnitFindUnit(game, UNIT_ITEM, n[k]); };
  // The modes of two item ids.
  static const struct {
    // These four modes share one signature, so a row is enough for each. The ids are passed in the
    // order the usage text names them.
    const char* word;
    const char* usage;
    i32 (*mode)(KGAMEDATA*, Unit*, u32, u32, BOOL*);
  } kPairs[] = {{"swapbelt", "CURSOR BELT", ItemModeSwapBeltItem},
                {"stack", "ID TARGET", ItemModeStackItems},
                {"tome", "SCROLL TOME", ItemModeStoreScrollInTome},
                {"useon", "TARGET USED", ItemModeUseItemOnItem}};
  for (const auto& pair : kPairs) {
    if (c != pair.word) continue;
    if (!need(2, 2, pair.usage)) return false;
    *done = pair.mode(game, player, n[0], n[1], flag);
    return true;
  }
  if (c == "belt") {
    if (!need(2, 2, "ID POS")) return false;
    *done = ItemModePutInBelt(game, player, n[0], static_cast<i32>(n[1]), 0, flag);
  } else if (c == "unbelt") {
    if (!need(1, 1, "ID")) return false;
    *done = ItemModeTakeFromBelt(game, player, n[0], flag);
  } else if (c == "beltfrom") {
    // The client's request 0x63: its answer is a result, so ok means belted.
    if (!need(1, 1, "ID")) return false;
    // The request number, then the id with its low byte first: item 0x1234 gives 63 34 12 00 00.
    u8 m[5] = {0x63, static_cast<u8>(n[0]), static_cast<u8>(n[0] >> 8), static_cast<u8>(n[0] >> 16),
               static_cast<u8>(n[0] >> 24)};
    PlrMsgDispatch(game, player, m, sizeof m);
    Unit* it = item(0);
    *done = it && it->dwMode == ITEM_MODE_BELT;
  } else if (c == "use") {
    // One or three numbers are taken. Any other count makes need(1, 1) fail, which writes the
    // usage and returns the false wanted here.
    if (n.size() != 1 && n.size() != 3) return need(1, 1, "ID [X Y]");
    // Without a target the item is used where the player stands.
    const i32 x = n.size() == 3 ? static_cast<i32>(n[1]) : UnitGetX(player);
    const i32 y = n.size() == 3 ? static_cast<i32>(n[2]) : UnitGetY(player);
    *done = ItemModeUseStoredItem(game, player, n[0], x, y, flag);
  } else if (c == "usebelt") {
    // "merc" is not counted as a number; a third word in t is what passes it on to the use.
    if (!need(1, 1, "ID [merc]")) return false;
    *done = ItemModeUseBeltItem(game, player, n[0], UnitGetX(player), UnitGetY(player), flag, t.size() == 3);
  } else if (c == "socket") {
    if (!need(2, 2, "FILLER HOST")) return false;
    *done = ItemModeInsertIntoSocket(game, player, n[0], n[1], flag, 1, 1, 1, 1);
  } else if (c == "corpse") {
    // The player's corpse takes his items, as his death does.
    if (!need(0, 0, "nothing")) return false;
    Unit* corpse = PlrModesCreateCorpse(game, player, UnitGetX(player), UnitGetY(player), UnitGetRoom(player));
    // The id is kept instead of the pointer, so takeback finds nothing, not a stale unit, if the
    // corpse has gone in the meantime. 0 stands for no corpse.
    m_corpseId = corpse ? corpse->dwUnitId : 0;
    *done = corpse != nullptr;
  } else if (c == "takeback") {
    if (!need(0, 0, "nothing")) return false;
    Unit* corpse = m_corpseId ? SUnitFindUnit(game, UNIT_PLAYER, m_corpseId) : nullptr;
    // Shows the game's own result number, hence the false: an added ok or refusal would claim more
    // than the number says.
    out->push_back(corpse ? "result " + std::to_string(ItemModeTakeItemsFromCorpse(game, player, corpse))
                          : std::string("error: takeback needs a corpse"));
    return false;
  } else if (c == "skill") {
    if (!need(1, 1, "ID")) return false;
    Skill* skill = SkillsGetSkillByIdAndOwner(player, static_cast<i32>(n[0]), -1);
    // "none" for a skill he lacks keeps it apart from one with 0 charges.
    out->push_back("skill " + std::to_string(n[0]) + " charges " +
                   (skill ? std::to_string(SkillsGetQuantity(skill)) : std::string("none")));
    return false;
  } else {
    // The rest name an item the player holds.
    if (!need(1, 1, "ID")) return false;
    Unit* it = item(0);
    // For an item he does not hold the game is not called, and flag 1 makes the answer "refused
    // out 1".
    if (!it || !(INVENTORYIsItemInInventory(player->pInventory, it) || INVENTORYGetCursorItem(player->pInventory) == it)) {
      *flag = 1;
      return true;
    }
    if (c == "identify") {
      // Only a change counts: an item identified before the call answers refused.
      const bool had = ITEMSDataTestFlags(it, ITEMFLAG_IDENTIFIED) != 0;
      ItemModeIdentifyItem(game, player, it);
      *done = !had && ITEMSDataTestFlags(it, ITEMFLAG_IDENTIFIED);
    } else if (c == "transmog") {
      // Success is read from the id no longer being found. After this call the pointer must not be
      // used.
      ItemModeTransmogrify(game, player, it);
      *done = item(0) == nullptr;
    } else if (c == "wear") {
      // ok means the durability changed; a call that leaves it as it was answers refused.
      const i32 before = StatsGetUnitStat(it, STATS_DURABILITY, 0);
      ItemsWearDurability(game, player, it);
      *done = StatsGetUnitStat(it, STATS_DURABILITY, 0) != before;
    } else if (c == "break") {
      // Break and restore look at the state after the call, not at a change, so breaking an item
      // that is already disabled answers ok.
      ItemModeBreakItem(game, player, it);
      *done = ITEMSDataTestFlags(it, ITEM_MODE_FLAG_DISABLED) != 0;
    } else if (c == "restore") {
      ItemModeRestoreItem(game, player, it);
      *done = !ITEMSDataTestFlags(it, ITEM_MODE_FLAG_DISABLED);
    } else {  // recharge
      *done = ItemModeRechargeItem(game, player, it);
    }
  }
  return true;
}

namespace {

// The stats compared around each operation. The soak's array of old values and its loops are
// written for exactly three entries.
constexpr i32 kSoakStats[] = {0, 2, STATS_MAXHP};
// Used as the unit id of the player that "player 0" makes, and as an id of the wrong kind to offer
// to the item moves.
constexpr i32 kPlayerItemsStart = 1;

// Where each of the items is, as the soak compares it.
using Places = std::map<u32, std::tuple<u32, u8, i32, i32, i32>>;

// An id that is no longer found gets no entry, so a destroyed item makes two maps differ just as a
// moved one does.
Places PlacesOf(KGAMEDATA* game, const std::vector<u32>& ids) {
  Places p;
  for (u32 id : ids)
    if (Unit* u = SUnitFindUnit(game, UNIT_ITEM, id)) {
      // The mode is part of the entry, so world coordinates and grid coordinates that happen to be
      // equal still compare as different places.
      const bool ground = u->dwMode == ITEM_MODE_ON_GROUND;
      p[id] = {u->dwMode, ITEMSDataGetPage(u), ground ? UnitGetX(u) : INVENTORYItemStaticX(u),
               ground ? UnitGetY(u) : INVENTORYItemStaticY(u), ITEMSDataGetBodyLocation(u)};
    }
  return p;
}

// The player's stat as his base value and the items applied to him give it,
// counted from nothing: worn items at 1-10 that are switched on, and the
// items that work from the grid.
i32 StatFromNothing(Unit* player, i32 stat) {
  // Starts from the value without items and adds each item once. With a base of 60, a worn item of
  // 3 and another of 4 at location 11, the result is 63: swap locations do not count. An item
  // applied twice, or not taken off again, shows as a difference from the full stat.
  i64 v = StatsGetUnitBaseStat(player, stat, 0);
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it)) {
    const bool worn = it->dwMode == ITEM_MODE_BODY && ITEMSDataGetBodyLocation(it) >= 1 &&
                      ITEMSDataGetBodyLocation(it) <= 10 && !ITEMSDataTestFlags(it, ITEM_MODE_FLAG_UNMET);
    // Both the item's page and its node page are asked, so an item stored on another page adds
    // nothing.
    const bool fromGrid = it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == 0 &&
                          INVENTORYGetItemNodePage(it) == INV_PLACE_PAGE && ITEMSCheckType13Use(it, player);
    if (worn || fromGrid) v += StatsGetUnitBaseStat(it, stat, 0);
  }
  return static_cast<i32>(v);
}

}  // namespace

// Builds the client message for a command and returns it as hex. An empty string means the word
// has no message, as with autoplace, and the soak then runs the command directly. x and y are used
// only by rows with a p field.
std::string ItemModeCommandMessage(const std::vector<std::string>& t, i32 x, i32 y) {
  struct Row {
    const char* word;
    u8 id;
    const char* fields;  // one letter a field: u32 from the words (w), byte (b) and three zeros, u16 (h),
                         // the player's x and y (p), zero (z), 1 when the word "cursor" or "merc" follows (c)
  };
  static const Row kRows[] = {
      {"pick", 0x16, "4wc"}, {"drop", 0x17, "w"},     {"place", 0x18, "wwww"},  {"take", 0x19, "w"},
      {"equip", 0x1A, "wb"}, {"inhand", 0x1B, "wb"},  {"unequip", 0x1C, "h"},   {"swapeq", 0x1D, "wb"},
      {"swaphand", 0x1E, "wb"}, {"swap", 0x1F, "wwww"}, {"use", 0x20, "wp"},   {"stack", 0x21, "ww"},
      {"belt", 0x23, "ww"},  {"unbelt", 0x24, "w"},   {"swapbelt", 0x25, "ww"}, {"usebelt", 0x26, "wzz"},
      {"useon", 0x27, "ww"}, {"socket", 0x28, "ww"},  {"tome", 0x29, "ww"},     {"cube", 0x2A, "ww"},
      {"switch", 0x60, ""},  {"beltfrom", 0x63, "w"},
  };
  const Row* row = nullptr;
  for (const Row& r : kRows)
    if (t[0] == r.word) row = &r;
  if (!row) return "";
  std::vector<u8> m{row->id};
  // Writes the low byte first: "drop 258" becomes 17 02 01 00 00.
  auto put = [&](u32 v, i32 bytes) {
    for (i32 i = 0; i < bytes; ++i) m.push_back(static_cast<u8>(v >> (8 * i)));
  };
  std::size_t next = 1;
  auto word = [&]() -> u32 {
    i64 v = 0;
    // Only a word that parses is used up, so another word, such as "cursor", stays for the c
    // field. A missing word gives 0 and the message keeps its full length.
    if (next < t.size() && ScriptNumber(t[next], -0x80000000ll, 0xFFFFFFFFll, &v)) ++next;
    return static_cast<u32>(v);
  };
  for (const char* f = row->fields; *f; ++f) {
    switch (*f) {
      case '4': put(UNIT_ITEM, 4); break;
      case 'w': put(word(), 4); break;
      // Only the low byte of the number survives: 300 is sent as 2C 00 00 00.
      case 'b': put(word() & 0xFF, 4); break;
      // Two bytes, so the upper half of the number is lost: 65537 is sent as 01 00.
      case 'h': put(word(), 2); break;
      case 'p': put(static_cast<u32>(x), 4); put(static_cast<u32>(y), 4); break;
      case 'z': put(0, 4); break;
      // By now the id has been read, so any word left over sets this field to 1.
      default: put(next < t.size() ? 1 : 0, 4); break;  // 'c'
    }
  }
  return ScriptHex(m.data(), static_cast<u32>(m.size()));
}

// Runs ops operations on a fresh session, the first ones from lead if given and the rest drawn
// from the seed. Each is judged by comparing places and stats before and after, by
// ItemModeCheckHolder and by StatFromNothing. With messages set, commands that have a client
// message go through it instead of the direct call. onSent gets the game and the packets of each
// operation that was answered.
ItemModeSoakResult ItemModeSoak(u32 seed, u64 ops, const std::vector<std::string>* lead,
                                const ItemModeSoakSent& onSent, bool messages) {
  ItemModeSoakResult r;
  ItemsSession session;
  std::vector<std::string> out;
  std::string why;
  auto fail = [&](const std::string& what) {
    // Every mismatch is counted, but only the first five are described.
    if (r.mismatches++ < 5) r.firstMismatch += (r.firstMismatch.empty() ? "" : "\n  ") + what;
  };
  session.Run("player 0", &out, &why);
  KGAMEDATA* game = session.World().Game();
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, kPlayerItemsStart);
  if (!player) {
    fail("no player");
    return r;
  }
  // The seed changes only the lower 32 bits, so the state is not zero for any seed, 0 included.
  ItemSoakRandom rng{0x2545F4914F6CDD1Dull ^ seed};
  // Strong enough for most rows, so that moves mostly succeed.
  for (i32 stat : {0, 2}) StatsSetUnitStat(player, stat, 60, 0);
  // One item of every row on the ground by him, each with some strength,
  // dexterity and life of its own.
  std::vector<u32> ids;
  const ItemStatsDataTblDesc* rows = DataTablesGetItemStatsTblDesc();
  // Without a table nothing is made, and the empty id list is reported below.
  for (i32 row = 0; rows && row < rows->nSize; ++row) {
    const ItemsRecord* rec = DataTablesGetItemsRecord(row);
    // Quest items move through their scripts, not the item modes alone.
    if (!rec || rec->nQuest) continue;
    out.clear();
    std::string code;
    // The code is packed with its first character in the low byte and padded to four: 'a', 'b',
    // 'c', ' ' gives "abc".
    for (i32 i = 0; i < 4; ++i) {
      const char ch = static_cast<char>((rec->dwCode >> (8 * i)) & 0xFF);
      if (ch != ' ' && ch) code += ch;
    }
    if (code.empty()) continue;
    session.Run("create " + code + " quality 2", &out, &why);
    // A row counts only if create answered "item " and a number; the number after those five
    // characters is the new id.
    if (out.empty() || out[0].rfind("item ", 0) != 0) continue;
    const u32 id = static_cast<u32>(std::stoul(out[0].substr(5)));
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, id);
    if (!item) continue;
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
    // Values differ between items (0 to 4, and life as 0 to 7 times 256, so a draw of 3 is 768),
    // so that leaving one item applied in place of another is likely to show in the stats.
    StatsSetUnitStat(item, 0, static_cast<i32>(rng.Below(5)), 0);
    StatsSetUnitStat(item, 2, static_cast<i32>(rng.Below(5)), 0);
    StatsSetUnitStat(item, STATS_MAXHP, static_cast<i32>(rng.Below(8)) * 256, 0);
    out.clear();
    session.Run("ground " + std::to_string(id), &out, &why);
    // The lookup comes first, so the pointer is read only if the unit is still in the game. Items
    // that did not reach the ground are not used in the soak.
    if (SUnitFindUnit(game, UNIT_ITEM, id) && item->dwMode == ITEM_MODE_ON_GROUND) ids.push_back(id);
  }
  if (ids.empty()) {
    fail("no kit item could be made");
    return r;
  }
  // pick and equip are listed twice and so come up twice as often as the others.
  static const char* const kOps[] = {"pick",  "pick",   "drop",     "place",    "autoplace", "take",    "swap",
                                     "cube",  "equip",  "equip",    "inhand",   "unequip",   "swapeq",  "swaphand",
                                     "switch", "belt",  "unbelt",   "swapbelt", "beltfrom",  "stack",   "tome",
                                     "use",   "usebelt", "useon"};
  auto anId = [&]() -> std::string {
    // Rolls 0-5 give a missing id, 6-8 the player's, 9-10 any number, and the other 89 in 100 a
    // real item.
    const u32 roll = rng.Below(100);
    if (roll < 6) return std::to_string(0x7FFFFF00u + rng.Below(16));  // missing
    if (roll < 9) return std::to_string(kPlayerItemsStart);               // the player's own id
    if (roll < 11) return std::to_string(rng.Next());                     // anything a client could send
    return std::to_string(ids[rng.Below(static_cast<u32>(ids.size()))]);
  };
  // The item a move most likely works on: the cursor item.
  auto likely = [&]() -> std::string {
    Unit* c = INVENTORYGetCursorItem(player->pInventory);
    // With an item on the cursor four draws in five name it. With none no number is drawn here, so
    // the random sequence depends on the state of the game.
    return c && rng.Below(5) ? std::to_string(c->dwUnitId) : anId();
  };
  // Both ends are included: num(-1, 10) draws from 12 values.
  auto num = [&](i32 low, i32 high) { return std::to_string(low + static_cast<i32>(rng.Below(static_cast<u32>(high - low + 1)))); };
  // Mostly a location the cursor item is worn at.
  auto fitting = [&]() -> std::string {
    Unit* c = INVENTORYGetCursorItem(player->pInventory);
    u8 a = 0, b = 0;
    // One time in four the item is not asked, a stays 0 and the location comes from 0-13, whose
    // ends are outside the worn range.
    if (c && rng.Below(4)) ITEMSGetBodyLocs(c, &a, &b);
    // The second location is used on half the draws, and only if it is neither 0 nor 255;
    // otherwise the first one stands.
    if (a && a != 255) return std::to_string(rng.Below(2) || !b || b == 255 ? a : b);
    return num(0, 13);
  };
  for (u64 k = 0; k < ops; ++k) {
    std::string line;
    // A lead longer than ops is cut off, as it does not add operations.
    if (lead && k < lead->size()) {
      line = (*lead)[k];
    } else {
      // The ranges below reach past the valid ones on purpose of the draw: coordinate -1, page 5,
      // location 13 and belt position 16 all occur and should lead to refusals.
      const std::string op = kOps[rng.Below(sizeof(kOps) / sizeof(kOps[0]))];
      if (op == "pick") line = op + " " + anId() + (rng.Below(2) ? " cursor" : "");
      else if (op == "drop") line = op + " " + likely();
      else if (op == "place") line = op + " " + likely() + " " + num(-1, 10) + " " + num(-1, 8) + " " + num(0, 5);
      else if (op == "autoplace") line = op + " " + likely() + " " + num(0, 5);
      else if (op == "take") line = op + " " + anId();
      else if (op == "swap") line = op + " " + likely() + " " + anId() + " " + num(-1, 10) + " " + num(-1, 8);
      else if (op == "cube") line = op + " " + likely() + " " + anId();
      else if (op == "equip" || op == "inhand" || op == "swapeq" || op == "swaphand")
        line = op + " " + likely() + " " + fitting();
      else if (op == "unequip") line = op + " " + num(0, 13);
      else if (op == "belt") line = op + " " + likely() + " " + num(-1, 16);
      else if (op == "unbelt" || op == "beltfrom" || op == "use" || op == "usebelt") line = op + " " + anId();
      else if (op == "swapbelt" || op == "stack" || op == "tome") line = op + " " + likely() + " " + anId();
      else if (op == "useon") line = op + " " + anId() + " " + anId();
      else line = op;
    }
    // Must be taken before the command runs, as must the stats; a refusal is held against both.
    const Places before = PlacesOf(game, ids);
    i32 stats[3];
    for (i32 i = 0; i < 3; ++i) stats[i] = StatsGetUnitStat(player, kSoakStats[i], 0);
    out.clear();
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = line.find(' ', at);
      words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? line.size() : end + 1;
    }
    const std::string asked = messages ? ItemModeCommandMessage(words, UnitGetX(player), UnitGetY(player)) : "";
    if (!asked.empty()) {
      // A nonzero result is a refusal; 0 may be either, as a client sees it.
      session.Run("msg " + asked, &out, &why);
      // Brings a message's answer into the form of a direct command: "result 3" becomes "refused
      // out 3". The checks below then serve both ways of running.
      if (!out.empty() && out[0].rfind("result ", 0) == 0)
        out[0] = out[0] == "result 0" ? "ok" : "refused out " + out[0].substr(7);
    } else if (!session.RunItemMode(words, &out)) {
      out.push_back("error: not an item mode");
    }
    ++r.ops;
    // The messages a request's answer brought, before the frame's update.
    std::vector<std::string> replies;
    // The first line is the answer, the rest are packets. They are set aside because out is used
    // again for the update.
    if (!asked.empty() && out.size() > 1) replies.assign(out.begin() + 1, out.end());
    const std::string answer = out.empty() ? "" : out[0];
    const std::string at = "op " + std::to_string(k) + " \"" + line + "\" (" + answer + "): ";
    // An error line means the command was not carried out as an item mode, so the remaining checks
    // and onSent are skipped for it.
    if (answer != "ok" && answer.rfind("refused out ", 0) != 0) {
      fail(at + "no answer");
      continue;
    }
    if (answer != "ok") {
      ++r.refused;
      if (const Places now = PlacesOf(game, ids); now != before) {
        std::string which;
        // Walks the old places, so a destroyed item is named as gone. ItemModeWhere gets a unit
        // that exists, since the id was just found in the new places.
        for (const auto& [id, place] : before) {
          auto it = now.find(id);
          if (it == now.end()) which += " " + std::to_string(id) + " gone";
          else if (it->second != place)
            which += " " + std::to_string(id) + " from mode " + std::to_string(std::get<0>(place)) + " to " +
                     ItemModeWhere(SUnitFindUnit(game, UNIT_ITEM, id));
        }
        fail(at + "a refusal moved an item:" + which);
      }
      for (i32 i = 0; i < 3; ++i)
        if (StatsGetUnitStat(player, kSoakStats[i], 0) != stats[i])
          fail(at + "a refusal changed stat " + std::to_string(kSoakStats[i]));
    }
    // Runs after refusals too: a refused move may leave slots or rooms in disorder though no
    // compared place changed.
    const std::string bad = ItemModeCheckHolder(game, player);
    if (!bad.empty()) fail(at + bad);
    for (i32 stat : kSoakStats) {
      const i32 want = StatFromNothing(player, stat), got = StatsGetUnitStat(player, stat, 0);
      if (got != want)
        fail(at + "stat " + std::to_string(stat) + " is " + std::to_string(got) + ", its items give " +
             std::to_string(want));
    }
    // The announcements go out as a frame's update would send them.
    out = replies;
    // out already holds the replies, so the update's packets come after them, in the order a
    // client would get them.
    session.Run("sent", &out, &why);
    // Each line left must be a packet to the client; anything else, such as an error from "sent",
    // counts as a mismatch.
    for (const std::string& s : out)
      if (s.rfind("s2c ", 0) != 0) fail(at + s);
    if (onSent) onSent(game, out);
  }
  return r;
}

}  // namespace vqsrv
