/*
 * Drives a game world by text commands and checks that items survive being re-made. A session
 * splits each line into words, lets the item-mode commands try most lines first, and otherwise
 * makes, shows, drops or messages items, adding its answers as lines of text. The player and its
 * client come from the "player" command; later commands look both up through the session, so those
 * that need a player refuse until then. The text that describes an item serves both halves: it is
 * the answer to commands, and it is what the soak compares between an item and its copies.
 */
#include "ItemScript.h"

#include "SrvScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemQuality.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/VqNet.h"

namespace vqsrv {

namespace {

constexpr u32 kPlayerMode = 1;
// Written by "player", and changed for the length of one roll by "roll".
constexpr i32 kStatMagicFind = 80;
constexpr i32 kStatStrength = 0, kStatEnergy = 1, kStatDexterity = 2, kStatVitality = 3;

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// Two digits to a byte in memory order, so the bytes 0A FF give "0aff". The three-character buffer
// holds the two digits and the terminator that snprintf adds.
std::string Hex(const u8* b, u32 n) {
  std::string s;
  char two[3];
  for (u32 i = 0; i < n; ++i) {
    std::snprintf(two, sizeof(two), "%02x", b[i]);
    s += two;
  }
  return s;
}

// The lowest byte is the first character; spaces and zero bytes are left out. 0x20707061 therefore
// reads "app".
std::string CodeText(u32 code) {
  std::string s;
  for (i32 i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c != ' ' && c) s += c;
  }
  return s;
}

// A code word from its text (up to four characters, padded with spaces).
bool CodeOf(const std::string& t, u32* out) {
  // Refused text leaves *out untouched, so callers must test the result before they use the code.
  if (t.empty() || t.size() > 4) return false;
  u32 code = 0;
  // The first character goes to the lowest byte and missing ones become spaces: "ab" gives
  // 0x20206261. CodeText undoes this.
  for (i32 i = 0; i < 4; ++i) code |= static_cast<u32>(i < static_cast<i32>(t.size()) ? t[i] : ' ') << (8 * i);
  *out = code;
  return true;
}

}  // namespace

std::string ItemCodeText(u32 code) { return CodeText(code); }

// The difficulty is placed from bit 12 up, so difficulty 2 gives 0x2000. The expansion flag is set
// unless the kind is classic.
u32 ItemGameFlags(const ItemGameKind& kind) {
  u32 f = static_cast<u32>(kind.difficulty) << 12;
  if (!kind.classic) f |= GAME_FLAG_EXPANSION;
  if (kind.ladder) f |= GAME_FLAG_LADDER;
  return f;
}

namespace {
// The file index where it means a row (the record carries it there): low,
// superior, set and unique items, and the potions and ears of normal ones.
i32 MeaningfulFileIndex(Unit* item) {
  // An index that names no row is reported as -1, so two items that differ only in such a leftover
  // value still have the same description.
  switch (ITEMSGetQuality(item)) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH:
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE: return ITEMSGetFileIndex(item);
    case ITEM_QUALITY_NORMAL: return ITEMSIsA(item, 40) && !ITEMSIsA(item, 7) ? ITEMSGetFileIndex(item) : -1;
    default: return -1;
  }
}
}  // namespace

// The affixes where they mean a row (as the record carries them): the first
// of each side of a magic item, all of a rare or crafted one, the one affix
// of a charm and the book row of a scroll or tome.
void MeaningfulAffixes(Unit* item, u32 prefix[3], u32 suffix[3]) {
  // Slots that do not count for this item stay 0 and so print as 0, whatever the item itself holds
  // there.
  for (i32 i = 0; i < 3; ++i) prefix[i] = suffix[i] = 0;
  const i32 q = ITEMSGetQuality(item);
  // Other qualities keep 0 slots and skip the loop. A magic item fills only index 0 of each side.
  i32 slots = 0;
  if (q == ITEM_QUALITY_MAGIC) slots = 1;
  if (q == ITEM_QUALITY_RARE || q == ITEM_QUALITY_CRAFTED) slots = 3;
  for (i32 i = 0; i < slots; ++i) {
    prefix[i] = ITEMSGetPrefix(item, i);
    suffix[i] = ITEMSGetSuffix(item, i);
  }
  // Only normal items with a full record go on from here; a compact one reports no affixes.
  if (q != ITEM_QUALITY_NORMAL || ITEMSIsCompactSave(item)) return;
  // At most one side is reported: the suffix is read only when the prefix is 0.
  if (ITEMSIsA(item, 13)) {
    prefix[0] = ITEMSGetPrefix(item, 0);
    if (!prefix[0]) suffix[0] = ITEMSGetSuffix(item, 0);
  } else if (ITEMSIsA(item, 22) || ITEMSIsA(item, 18)) {
    suffix[0] = ITEMSGetSuffix(item, 0);
  }
}

// The unit id is left out on purpose of comparison: two units with the same contents give the same
// text, which the soak relies on. Figures that do not apply to the item, such as the quantity of
// one that does not stack, print as 0 rather than as whatever the stat holds.
std::string ItemLineBody(Unit* item) {
  char b[320];
  u32 pre[3], suf[3];
  MeaningfulAffixes(item, pre, suf);
  const i32 sockets = ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED) ? StatsGetUnitStat(item, STATS_ITEM_NUMSOCKETS, 0) : 0;
  // For these types the current durability is read as the unit's stat but the maximum as its base
  // stat; other items print 0/0.
  const bool durable = ITEMSIsA(item, 50) || ITEMSIsA(item, 45);
  std::snprintf(b, sizeof(b),
                "%s q %d file %d pre %u,%u,%u suf %u,%u,%u auto %u sock %d eth %d ident %d dur %d/%d qty %d gold %d",
                CodeText(ITEMSGetCode(item)).c_str(), ITEMSGetQuality(item), MeaningfulFileIndex(item), pre[0], pre[1],
                pre[2], suf[0], suf[1], suf[2], ITEMSGetAutoAffix(item), sockets, ITEMSIsEthereal(item) ? 1 : 0,
                ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) ? 1 : 0,
                durable ? StatsGetUnitStat(item, STATS_DURABILITY, 0) : 0,
                durable ? StatsGetUnitBaseStat(item, STATS_MAXDURABILITY, 0) : 0,
                ITEMSIsStackable(item) ? StatsGetUnitStat(item, STATS_QUANTITY, 0) : 0,
                ITEMSIsA(item, 4) ? StatsGetUnitStat(item, STATS_GOLD, 0) : 0);
  return b;
}

std::string ItemLine(Unit* item) { return "item " + std::to_string(item->dwUnitId) + " " + ItemLineBody(item); }

// The world starts from a fixed seed, so sessions of the same kind begin alike. No player is made
// here.
ItemsSession::ItemsSession(const ItemGameKind& kind) : m_world(kUnitGameSeed, ItemGameFlags(kind)) {}

ItemsSession::~ItemsSession() {
  // The order matters: the client leaves its rooms and its queue is freed while it still exists,
  // and the player's pointer to it is cleared before it is freed, so the player data never points
  // at freed memory. The world is a member and outlives this body, so the game can still be used
  // here.
  if (m_client) {
    LevelRemoveClientFromRooms(m_client->pViewRoom, m_client);
    ClientQueueFreeAll(m_client);
    if (Unit* p = Player()) UnitGetPlayerData(p)->pClient = nullptr;
    ClientUnlinkAndFree(m_world.Game(), m_client);
  }
}

// The player is looked up by id at each call instead of keeping a pointer, so a unit that has left
// the game comes back as null. Id 0 means that none was made.
Unit* ItemsSession::Player() {
  return m_playerId ? SUnitFindUnit(m_world.Game(), UNIT_PLAYER, m_playerId) : nullptr;
}

// The client's queued messages, each cut by the transport's size rule.
std::vector<std::string> ItemsSession::Sent() { return ScriptTakeSent(m_client); }

// Returns true on every path. A command that cannot be done shows in the answer lines, as "error:
// ..." or "refused", and not in the return value.
bool ItemsSession::Run(const std::string& line, std::vector<std::string>* out, std::string*) {
  std::istringstream in(line);
  std::vector<std::string> t;
  // A word in double quotes may hold spaces (treasure class names).
  for (std::string w; in >> w;) {
    // The pieces are joined with one space each, so a run of spaces inside quotes shrinks to one.
    // For instance, drop "Big Chest" level 5 becomes the four words drop, Big Chest, level and 5.
    // Without a closing quote the word runs to the end of the line and keeps its opening quote.
    if (w.size() > 1 && w.front() == '"' && w.back() != '"') {
      for (std::string more; w.back() != '"' && in >> more;) w += " " + more;
    }
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    t.push_back(w);
  }
  if (t.empty()) return true;
  KGAMEDATA* game = m_world.Game();
  // This refers into the word list, so after this point words may be taken off the end but none
  // may be added.
  const std::string& c = t[0];
  auto bad = [&](const std::string& w) {
    out->push_back("error: " + c + " " + w);
    return true;
  };
  // "key value" options after the fixed words.
  auto options = [&](std::size_t from, const std::vector<std::pair<const char*, i32>>& keys, i64* values,
                     bool* given) {
    // Values lie flat, and a key's slot is the sum of the value counts before it. In "create" the
    // keys quality, level, seeds, file get slots 0, 1, 2 and 4, because seeds takes two. The given
    // flags use the same slot numbers. A key left out keeps the caller's default, a repeated key
    // takes its last value, and an unknown word or a missing value fails the whole list.
    for (std::size_t i = from; i < t.size();) {
      bool found = false;
      std::size_t slot = 0;
      for (const auto& k : keys) {
        const i32 n = k.second;
        // The last value stands at i + n, which must still be a word of the line.
        if (t[i] == k.first && i + n < t.size()) {
          for (i32 j = 0; j < n; ++j)
            if (!Num(t[i + 1 + j], -0x7FFFFFFFll, 0xFFFFFFFFll, &values[slot + j])) return false;
          given[slot] = true;
          i += 1 + n;
          found = true;
          break;
        }
        slot += n;
      }
      if (!found) return false;
    }
    return true;
  };
  // Null both for text that is no number and for an id without an item. This also settles what
  // "drop 12" means: item 12 if there is one, otherwise treasure class number 12.
  auto itemAt = [&](const std::string& id) -> Unit* {
    i64 v = 0;
    return Num(id, 0, 0xFFFFFFFFll, &v) ? SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(v)) : nullptr;
  };

  // "drop ID" of an item is the item mode's; "drop TC" the treasure's.
  if ((c != "drop" || (t.size() == 2 && itemAt(t[1]))) && RunItemMode(t, out)) return true;
  if (c == "player") {
    i64 cls = 0;
    if (t.size() < 2 || !Num(t[1], 0, 6, &cls)) return bad("takes CLASS (0-6) [level L] [mf N]");
    // One player to a session: the later commands know only this one id.
    if (m_playerId) return bad("has made its player already");
    i64 v[2] = {1, 0};
    bool g[2] = {};
    if (!options(2, {{"level", 1}, {"mf", 1}}, v, g) || v[0] < 1 || v[0] > 99) return bad("takes [level 1-99] [mf N]");
    i32 x, y;
    GameRoom* room = nullptr;
    if (!m_world.TownSquare(0, &x, &y, &room)) return bad("finds no town square");
    Unit* p = SUnitCreate(game, UNIT_PLAYER, static_cast<i32>(cls), x, y, room, SUNIT_CREATE_PLACE, kPlayerMode, 0);
    if (!p) return bad("refused");
    SUnitInitSeed(p, &game->tSeed);  // as a joining player is
    StatsSetUnitStat(p, STATS_LEVEL, static_cast<i32>(v[0]), 0);
    StatsSetUnitStat(p, kStatMagicFind, static_cast<i32>(v[1]), 0);
    // The class's attributes and a life of vitality plus the class's
    // addition, as a new character starts.
    if (const CharStatsRecord* row = DataTablesGetCharStatsRecord(static_cast<i32>(cls))) {
      const i32 attributes[][2] = {{kStatStrength, row->nStr}, {kStatEnergy, row->nInt},
                                   {kStatDexterity, row->nDex}, {kStatVitality, row->nVit}};
      for (const auto& a : attributes) StatsSetUnitStat(p, a[0], a[1], 0);
      // Life is stored in 256ths of a point: 20 vitality and an addition of 30 give 50 * 256 =
      // 12800.
      const i32 life = (row->nVit + row->nLifeAdd) * 256;
      StatsSetUnitStat(p, STATS_MAXHP, life, 0);
      StatsSetUnitStat(p, STATS_HITPOINTS, life, 0);
    }
    if (!p->pInventory) INVENTORYAlloc(game->pMemPool, p);
    m_client = ClientCreate(game, 2, static_cast<u8>(cls), "items", "");
    // Player data and client point at each other from here on; the destructor undoes the player's
    // side before it frees the client.
    UnitGetPlayerData(p)->pClient = m_client;
    ClientSetPlayerUnit(m_client, p);
    ClientSetState(m_client, CLIENT_STATE_PLAYING);
    ClientSetViewRoom(m_client, room);
    // Messages queued while joining are thrown away, so they do not turn up in the answer of a
    // later command.
    ClientQueueFreeAll(m_client);
    // Until this is set Player() gives null, so a refusal above leaves the session without a
    // player and "player" can be tried again.
    m_playerId = p->dwUnitId;
    out->push_back("unit 0 " + std::to_string(m_playerId));
    return true;
  }
  if (c == "create") {
    u32 code = 0;
    if (t.size() < 2 || !CodeOf(t[1], &code)) return bad("takes CODE [quality Q] [level L] [seeds U I] [file N] [quantity N] [cflags F]");
    const i32 row = DataTablesGetItemsIndexFromCode(code);
    if (row < 0) return bad("names no item row " + t[1]);
    i64 v[7] = {};
    bool g[7] = {};
    if (!options(2, {{"quality", 1}, {"level", 1}, {"seeds", 2}, {"file", 1}, {"quantity", 1}, {"cflags", 1}}, v, g) ||
        v[0] < 0 || v[0] > 9)
      return bad("takes [quality 0-9] [level L] [seeds U I] [file N] [quantity N] [cflags F]");
    ItemCreateParams p{};
    // This is null when no player was made; "create" does not insist on one.
    p.hSource = Player();
    p.hGame = game;
    p.nClassId = row;
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = ItemsGetGameFormat(game);
    p.nQuality = static_cast<i32>(v[0]);
    // The given flag tells a missing level, which becomes 1, from an explicit "level 0", which is
    // passed on as 0.
    p.nItemLevel = g[1] ? static_cast<i32>(v[1]) : 1;
    p.nUnitSeed = static_cast<u32>(v[2]);
    p.nItemSeed = static_cast<u32>(v[3]);
    p.nFileIndex = static_cast<i32>(v[4]);
    p.nQuantity = static_cast<i32>(v[5]);
    p.dwCreateFlags = static_cast<u32>(v[6]);
    // The last argument is 1 only when the line named its seeds; otherwise the two seed fields are
    // passed as 0 with a 0 here.
    Unit* item = ItemsCreateItem(game, &p, g[2] ? 1 : 0);
    out->push_back(item ? ItemLine(item) : "refused");
    return true;
  }
  if (c == "show" || c == "copy" || c == "recreate" || c == "record") {
    Unit* item = t.size() == 2 ? itemAt(t[1]) : nullptr;
    if (!item) return bad("takes the ID of an item");
    if (c == "show") {
      out->push_back(ItemLine(item));
    } else if (c == "copy") {
      Unit* copy = ItemsDuplicateForOwner(game, item, 1);
      out->push_back(copy ? ItemLine(copy) : "refused");
    } else if (c == "recreate") {
      // Makes a second item from the creation record of the first. Unlike in the soak, the first
      // is not removed here.
      ItemCreateParams p{};
      ItemsFillCreateParamsFromItem(game, &p, item);
      p.bRestore = 1;  // an existing item made again keeps what it has
      Unit* again = ItemsCreateItem(game, &p, 1);
      out->push_back(again ? ItemLine(again) : "refused");
    } else {
      u8 bytes[1024];
      const i32 n = ITEMSWriteToSave(item, bytes, sizeof(bytes), 1, 1, 0);
      if (n <= 0) return bad("cannot write the record");
      out->push_back("record " + Hex(bytes, static_cast<u32>(n)));
    }
    return true;
  }
  // The word count chooses between the two forms of "msg": two words are raw bytes to dispatch,
  // three are an item ID and an action to send.
  if (c == "msg" && t.size() == 2) {
    // A client message through the dispatcher, as the player's client sends it.
    Unit* player = Player();
    if (!player) return bad("needs a player");
    std::vector<u8> m;
    if (!ScriptParseHex(t[1], 512, &m)) return bad("takes HEX: whole bytes, at most 512");
    // Emptied and ignored, so the lines after the result are only what this message caused.
    Sent();
    const i32 r = PlrMsgDispatch(m_world.Game(), player, m.data(), static_cast<i32>(m.size()));
    // The player's item changes are sent before their update marks are cleared, and both happen
    // before the queue is read, so those messages belong to this answer.
    InvModeSendPlayerItems(m_world.Game(), player, m_client, nullptr);
    InvModeClearUnitItemUpdates(player);
    out->push_back("result " + std::to_string(r));
    for (const std::string& line : Sent()) out->push_back(line);
    return true;
  }
  if (c == "msg" || c == "stat") {
    Unit* player = Player();
    if (!player) return bad("needs a player");
    Unit* item = t.size() >= 2 ? itemAt(t[1]) : nullptr;
    if (!item) return bad("takes the ID of an item");
    if (c == "stat") {
      i64 s = 0, value = 0, param = 0;
      if (t.size() != 5 || !Num(t[2], 0, 511, &s) || !Num(t[3], 0, 0xFFFFFFFFll, &value) ||
          !Num(t[4], 0, 0xFFFF, &param))
        return bad("takes ID STAT (0-511) VALUE PARAM (0-65535)");
      SCmdSendItemStat(m_client, item, 0, static_cast<i32>(s), static_cast<u32>(value), static_cast<u32>(param));
    } else {
      i64 a = 0;
      if (t.size() != 3 || !Num(t[2], 0, 23, &a)) return bad("takes ID ACTION (0-23)");
      // The number picks the sending function. Actions 11 and 12 share one and differ in its last
      // argument, 0 or 57, while 19 passes its own number to the general function.
      switch (a) {
        case 0: SCmdSendItemAppear(m_client, player, item, 0); break;
        case 1: SCmdSendItemDropped(m_client, player, item, 0); break;
        case 2: SCmdSendItemAction2(m_client, player, item, 0); break;
        case 3: SCmdSendItemAction3(m_client, player, item, 0); break;
        case 4: SCmdSendItemAction4(m_client, player, item, 0); break;
        case 5: SCmdSendItemUpdate(m_client, player, item, 0); break;
        case 6: SCmdSendOwnedItem6(m_client, player, item, 0); break;
        case 7: SCmdSendOwnedItem7(m_client, player, item, 0); break;
        case 8: SCmdSendOwnedItem8(m_client, player, item, 0); break;
        case 9: SCmdSendOwnedItem9(m_client, player, item, 0); break;
        case 10: SCmdSendItemAction10(m_client, player, item, 0); break;
        case 11: SCmdSendItemByKind(m_client, item, 0); break;
        case 12: SCmdSendItemByKind(m_client, item, 57); break;
        case 13: SCmdSendItemAction13(m_client, player, item, 0); break;
        case 14: SCmdSendItemAction14(m_client, player, item, 0); break;
        case 15: SCmdSendItemAction15(m_client, player, item, 0); break;
        case 16: SCmdSendItemAction16(m_client, player, item, 0); break;
        case 17: SCmdSendOwnedItem17(m_client, player, item, 0); break;
        case 18: SCmdSendItemAction18(m_client, player, item); break;
        case 19: SCmdSendOwnedItem(m_client, player, item, 19, 0x08, 0); break;
        case 20: SCmdSendOwnedItem20(m_client, player, item, 0); break;
        case 21: SCmdSendOwnedItem21(m_client, player, item, 0); break;
        case 22: SCmdSendOwnedItem22(m_client, player, item, 0); break;
        // Only 23 gets here, since the range check above has stopped anything larger.
        default: SCmdSendOwnedItem23(m_client, player, item, 0); break;
      }
    }
    for (const std::string& s : Sent()) out->push_back(s);
    return true;
  }
  if (c == "ground") {
    Unit* item = t.size() >= 2 ? itemAt(t[1]) : nullptr;
    if (!item || item->dwMode == ITEM_MODE_ON_GROUND) return bad("takes the ID of an item not on the ground [X Y]");
    i64 x = 0, y = 0;
    WorldPoint at{};
    GameRoom* room = nullptr;
    // With X and Y the item goes to exactly that square, provided a town room holds it. Without
    // them a free spot is searched for from the player's place, or from town square 0 if there is
    // no player.
    if (t.size() == 4) {
      if (!Num(t[2], 0, 0xFFFF, &x) || !Num(t[3], 0, 0xFFFF, &y)) return bad("takes X Y squares");
      at = {static_cast<i32>(x), static_cast<i32>(y)};
      room = m_world.TownRoomAt(at.nX, at.nY);
    } else if (t.size() == 2) {
      Unit* p = Player();
      i32 sx = 0, sy = 0;
      GameRoom* near = nullptr;
      if (p) {
        sx = UnitGetX(p);
        sy = UnitGetY(p);
        near = UnitGetRoom(p);
      } else if (!m_world.TownSquare(0, &sx, &sy, &near)) {
        return bad("finds no town square");
      }
      at = {sx, sy};
      // The point is both the start of the search and the place for its result.
      room = near ? ItemsFindDropCoord(near, &at, &at, 1, 0) : nullptr;
    } else {
      return bad("takes ID [X Y]");
    }
    if (!room) return bad("finds no room there");
    // An item held on the cursor is let go first; otherwise the inventory would still point at it
    // while it lies on the ground.
    if (Unit* p = Player(); p && p->pInventory && INVENTORYGetCursorItem(p->pInventory) == item)
      INVENTORYSetCursorItem(p->pInventory, nullptr);
    ItemsPlaceOnGround(game, 1, item, room, at.nX, at.nY);
    out->push_back("expires " + std::to_string(ITEMSGetItemData(item)->groundExpiry));
    return true;
  }
  if (c == "frames") {
    i64 n = 0;
    if (t.size() != 2 || !Num(t[1], 1, 1000000, &n)) return bad("takes N (1-1000000)");
    // The watch list is taken once, before the first frame, so items that land later are not
    // reported. It holds ids, not pointers, because a frame may remove the item behind a pointer.
    std::vector<u32> ground;
    Unit** table = SUnitGetTable(game, UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (u->dwMode == ITEM_MODE_ON_GROUND) ground.push_back(u->dwUnitId);
    for (i64 k = 0; k < n; ++k) {
      SrvGameFrame(game);
      // Dropped after each frame, or a run of up to a million frames would pile up messages.
      if (m_client) ClientQueueFreeAll(m_client);
      // Erasing already yields the next entry, so the iterator is advanced only when nothing was
      // erased.
      for (auto it = ground.begin(); it != ground.end();) {
        if (!SUnitFindUnit(game, UNIT_ITEM, *it)) {
          out->push_back("gone " + std::to_string(*it));
          it = ground.erase(it);
        } else {
          ++it;
        }
      }
    }
    out->push_back("frame " + std::to_string(game->nFrame));
    return true;
  }
  if (c == "drop") {
    if (t.size() < 2) return bad("takes TC [level L] [killer ID] [players N] [quality Q] [max N] [sweep]");
    // "sweep": the items go again once listed, so that many drops in a row
    // never find the ground by the player full.
    const bool sweep = t.back() == "sweep";
    if (sweep) t.pop_back();
    Unit* dropper = Player();
    if (!dropper) return bad("needs a player to drop at");
    // The name is tried first and a number only when no class has that name.
    const TreasureClass* tc = DataTablesGetTreasureClassByName(t[1].c_str());
    i64 number = 0;
    if (!tc && Num(t[1], 1, 0xFFFF, &number)) tc = DataTablesGetTreasureClass(static_cast<u16>(number), 0);
    if (!tc) return bad("names no treasure class " + t[1]);
    // Defaults by slot: level 1, no killer, 1 player, quality 0 and at most 64 items.
    i64 v[5] = {1, 0, 1, 0, 64};
    bool g[5] = {};
    if (!options(2, {{"level", 1}, {"killer", 1}, {"players", 1}, {"quality", 1}, {"max", 1}}, v, g) || v[4] < 1 ||
        v[4] > 64 || v[2] < 1 || v[2] > 8)
      return bad("takes [level L] [killer ID] [players 1-8] [quality Q] [max 1-64] [sweep]");
    Unit* killer = g[1] ? SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(v[1])) : nullptr;
    if (g[1] && !killer) return bad("names no player " + std::to_string(v[1]));
    // A game of N players: the missing ones stand in the town while the
    // treasure drops (the player-count setting counts only in some game
    // types), and go again after.
    std::vector<Unit*> extra;
    for (u32 k = 1; PlayerCountForScaling(game) < v[2]; ++k) {
      i32 x, y;
      GameRoom* room = nullptr;
      Unit* p = m_world.TownSquare(k, &x, &y, &room)
                    ? SUnitCreate(game, UNIT_PLAYER, 0, x, y, room, SUNIT_CREATE_PLACE, kPlayerMode, 0)
                    : nullptr;
      if (!p) {
        for (Unit* u : extra) SUnitRemove(game, u);
        return bad("finds no town square for player " + std::to_string(k + 1));
      }
      extra.push_back(p);
    }
    // Its size goes with the limit of 64 checked on "max", which is handed to the drop as its item
    // limit. Raise both together.
    Unit* items[64];
    i32 n = 0;
    ItemsDropTreasureClass(game, dropper, killer, tc, static_cast<i32>(v[3]), static_cast<i32>(v[0]), 0, items, &n,
                           static_cast<i32>(v[4]));
    for (Unit* u : extra) SUnitRemove(game, u);
    out->push_back("drop " + std::to_string(n));
    for (i32 i = 0; i < n; ++i) out->push_back(ItemLine(items[i]));
    // As the ground's expiry takes an item: its room told, its square freed.
    for (i32 i = 0; sweep && i < n; ++i) {
      // The room and the square need the live unit, so both are dealt with before the removal; the
      // item's pointer must not be used after it.
      if (GameRoom* room = UnitGetRoom(items[i])) DungeonAddRoomPendingEntry(room, UNIT_ITEM, items[i]->dwUnitId);
      UnitClearFootprint(items[i]);
      ItemsRemoveItem(game, items[i]);
    }
    return true;
  }
  // Rolls a quality without making an item.
  if (c == "roll") {
    u32 code = 0;
    i64 level = 0;
    if (t.size() < 3 || !CodeOf(t[1], &code) || !Num(t[2], 0, 255, &level))
      return bad("takes CODE LEVEL [mf N] [mods M R S U]");
    const i32 row = DataTablesGetItemsIndexFromCode(code);
    if (row < 0) return bad("names no item row " + t[1]);
    i64 v[5] = {};
    bool g[5] = {};
    if (!options(3, {{"mf", 1}, {"mods", 4}}, v, g)) return bad("takes [mf N] [mods M R S U]");
    Unit* p = Player();
    if (!p) return bad("needs a player");
    // Kept so that the player's own figure can be put back after the roll; without the "mf" option
    // the roll uses that figure as it is.
    const i32 keep = StatsGetUnitStat(p, kStatMagicFind, 0);
    if (g[0]) StatsSetUnitStat(p, kStatMagicFind, static_cast<i32>(v[0]), 0);
    u16 mods[ITEM_DROP_MODIFIERS] = {};
    // The four values follow "mf" in slot 0, hence 1 + i. Modifiers beyond the first four stay 0.
    for (i32 i = 0; i < 4; ++i) mods[i] = static_cast<u16>(v[1 + i]);
    const i32 q = ItemsRollDropQuality(row, static_cast<i32>(level), game, p, p, mods);
    StatsSetUnitStat(p, kStatMagicFind, keep, 0);
    out->push_back("quality " + std::to_string(q));
    return true;
  }
  if (c == "class") {
    i64 level = 0, s = 0;
    if (t.size() != 3 || !Num(t[1], 0, 255, &level) || !Num(t[2], 0, 0xFFFFFFFFll, &s))
      return bad("takes LEVEL SEED");
    SeedRecord seed;
    // The pick is given a seed of its own set from SEED, not the game's.
    SeedInit(&seed, static_cast<u32>(s));
    const i32 row = ItemsPickRandomClass(static_cast<i32>(level), &seed, game, 1);
    const ItemsRecord* r = DataTablesGetItemsRecord(row);
    out->push_back("class " + std::to_string(row) + " " + (r ? CodeText(r->dwCode) : std::string("none")));
    return true;
  }
  // Reached by words that neither the item-mode commands nor the branches above know.
  return bad("is no command");
}

// ---------------------------------------------------------------------------
// The soak

ItemSoakResult ItemSoak(u32 seed, u64 count) {
  ItemSoakResult r;
  ItemsSession session;  // an expansion game: both formats are made in it
  KGAMEDATA* game = session.World().Game();
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  if (!items || items->nSize <= 0) return r;
  // The constant has bits set in its upper half, which a 32-bit seed cannot cancel, so the state
  // is never 0, even for seed 0. The same seed starts the same sequence.
  ItemSoakRandom rng{0x9E3779B97F4A7C15ull ^ seed};
  auto fail = [&](const std::string& what) {
    // Each mismatch is counted, but only the first five are described, which keeps the text short
    // on a long run.
    if (r.mismatches++ < 5) r.firstMismatch += (r.firstMismatch.empty() ? "" : "\n  ") + what;
  };
  // The count is of attempts, not of items: combinations the game refuses are skipped and do not
  // show in r.count.
  for (u64 k = 0; k < count; ++k) {
    ItemCreateParams p{};
    p.hGame = game;
    p.nClassId = static_cast<i32>(rng.Below(static_cast<u32>(items->nSize)));
    p.nMode = ITEM_MODE_CURSOR;
    p.wCreateFlags = SUNIT_CREATE_PLACE;
    p.wItemFormat = rng.Below(2) ? 101 : 2;
    p.nQuality = static_cast<i32>(rng.Below(10));
    p.nItemLevel = 1 + static_cast<i32>(rng.Below(99));
    p.nUnitSeed = rng.Next();
    p.nItemSeed = rng.Next();
    // The mask lets through bits 1 to 6 only. Each draw moves the sequence on, so adding or
    // reordering draws changes which items a given seed makes.
    p.dwCreateFlags = rng.Below(4) == 0 ? (rng.Next() & 0x7E) : 0;
    const bool keep = rng.Below(2) != 0;
    Unit* item = ItemsCreateItem(game, &p, keep ? 1 : 0);
    // Not a mismatch: a random row, quality and level need not make an item.
    if (!item) continue;
    if (rng.Below(8) == 0) {
      // Restored: the item made again from what it holds stands for it.
      ItemCreateParams held{};
      ItemsFillCreateParamsFromItem(game, &held, item);
      held.bRestore = 1;
      Unit* restored = ItemsCreateItem(game, &held, 1);
      // The first item goes before the result is tested, so a failed restoring leaves nothing
      // behind when the round is cut short.
      ItemsRemoveItem(game, item);
      item = restored;
      if (!item) {
        fail("no restored item");
        continue;
      }
    }
    ++r.count;
    const i32 q = ITEMSGetQuality(item);
    if (q >= 0 && q <= 9) ++r.qualities[q];
    // The reference text, taken after any restoring, so a restored item is measured against itself
    // and not against the item it came from.
    const std::string want = ItemLineBody(item);
    u8 bytes[1024];
    const i32 n = ITEMSWriteToSave(item, bytes, sizeof(bytes), 1, 1, 0);
    // A record that could not be written is treated like one that could not be read: both leave
    // null and count as one mismatch.
    Unit* fromSave = n > 0 ? ItemsCreateFromSave(game, nullptr, bytes, n, 1, nullptr) : nullptr;
    if (!fromSave) fail("no re-making from the record of " + want);
    else if (ItemLineBody(fromSave) != want) fail("record: " + want + " / " + ItemLineBody(fromSave));
    // The second way round uses the creation record instead of the saved bytes, and starts again
    // from the item itself, so a fault in one way does not hide the other.
    ItemCreateParams again{};
    ItemsFillCreateParamsFromItem(game, &again, item);
    again.bRestore = 1;
    Unit* fromParams = ItemsCreateItem(game, &again, 1);
    if (!fromParams) fail("no re-making from the creation record of " + want);
    else if (ItemLineBody(fromParams) != want) fail("params: " + want + " / " + ItemLineBody(fromParams));
    // All three go at the end of each round, or the game would fill with items over a long run. A
    // copy that failed is null and is skipped.
    for (Unit* u : {item, fromSave, fromParams})
      if (u) ItemsRemoveItem(game, u);
  }
  return r;
}

}  // namespace vqsrv
