#include "PartyScript.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <tuple>

#include "ItemScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "net/SRC/VqNet.h"

namespace vqsrv {

namespace {

constexpr u32 kPlayerMode = 1;

std::string Hex(const u8* bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

bool ParseHex(const std::string& text, std::vector<u8>* out) {
  if (text.empty() || text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    char* end = nullptr;
    const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    if (!end || *end) return false;
    out->push_back(static_cast<u8>(v));
  }
  return true;
}

bool Int(const std::string& text, i64 low, i64 high, i64* v) {
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || n < low || n > high) return false;
  *v = n;
  return true;
}

}  // namespace

Unit* PartyGiveItem(KGAMEDATA* game, Unit* holder, const std::string& code, u32 n) {
  ItemCreateParams params{};
  params.hGame = game;
  char c[5] = {' ', ' ', ' ', ' ', 0};
  for (size_t i = 0; i < 4 && i < code.size(); ++i) c[i] = code[i];
  params.nClassId = DataTablesGetItemsIndexFromCode(ItemCode(c));
  if (params.nClassId < 0) return nullptr;
  params.nMode = ITEM_MODE_CURSOR;
  params.wCreateFlags = SUNIT_CREATE_PLACE;
  params.wItemFormat = ItemsGetGameFormat(game);
  params.nQuality = 2;
  params.nItemLevel = 5;
  params.nUnitSeed = 11 + n;
  params.nItemSeed = 500 + n;
  Unit* item = ItemsCreateItem(game, &params, 1);
  if (!item) return nullptr;
  ITEMSDataSetPage(item, 0);
  if (ItemModeAutoPlaceInPage(game, holder, item, 0, 0, __FILE__, __LINE__)) return item;
  ItemsRemoveItem(game, item);
  return nullptr;
}

PartySession::PartySession(u32 seed, u32 createFlags) : m_world(seed, createFlags) {}

PartySession::~PartySession() {
  for (Seat& s : m_seats) {
    LevelRemoveClientFromRooms(s.client->pViewRoom, s.client);
    ClientQueueFreeAll(s.client);
    if (Unit* p = SUnitFindUnit(m_world.Game(), UNIT_PLAYER, s.id)) UnitGetPlayerData(p)->pClient = nullptr;
    ClientUnlinkAndFree(m_world.Game(), s.client);
  }
}

Unit* PartySession::Find(const std::string& name) {
  for (Seat& s : m_seats)
    if (s.name == name) return SUnitFindUnit(m_world.Game(), UNIT_PLAYER, s.id);
  return nullptr;
}

std::vector<std::string> PartySession::Names() const {
  std::vector<std::string> names;
  for (const Seat& s : m_seats) names.push_back(s.name);
  return names;
}

Unit* PartySession::MakePlayer(const std::string& name, i32 level, i32 gold, bool inTown,
                               const std::vector<std::string>& items, i32 playerClass) {
  KGAMEDATA* game = m_world.Game();
  i32 x = 0, y = 0;
  GameRoom* room = nullptr;
  if (inTown && !m_world.TownSquare(m_square++, &x, &y, &room)) return nullptr;
  Unit* p = SUnitCreate(game, UNIT_PLAYER, playerClass, x, y, room, SUNIT_CREATE_PLACE, kPlayerMode, 0);
  if (!p) return nullptr;
  SUnitInitSeed(p, &game->tSeed);
  PlayerSetName(p, name.c_str());
  StatsSetUnitStat(p, STATS_LEVEL, level, 0);
  if (!p->pInventory) INVENTORYAlloc(game->pMemPool, p);
  PlayerSetGoldStat(p, STATS_GOLD, gold);
  for (const std::string& code : items)
    if (!PartyGiveItem(game, p, code, m_made++)) return nullptr;
  ClientRecord* client = ClientCreate(game, m_nextClient++, 0, name.c_str(), "");
  if (!client) return nullptr;
  UnitGetPlayerData(p)->pClient = client;
  ClientSetPlayerUnit(client, p);
  // A player out of town stands in no room here: his client waits as one
  // between acts, so the frames show it nothing.
  ClientSetState(client, room ? CLIENT_STATE_PLAYING : CLIENT_STATE_ACT_PREPARED);
  if (room) ClientSetViewRoom(client, room);
  m_seats.push_back({name, p->dwUnitId, client});
  PlayerListJoin(game, p);
  return p;
}

i32 PartySession::Send(Unit* player, const std::vector<u8>& message) {
  return PlrMsgDispatch(m_world.Game(), player, message.data(), static_cast<i32>(message.size()));
}

std::vector<std::string> PartySession::Received() {
  std::vector<std::string> lines;
  for (Seat& s : m_seats) {
    std::vector<u8> all;
    for (ClientMessageBlock* b = ClientQueueGetHead(s.client); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(s.client);
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) {
        lines.push_back("s2c " + s.name + " uncut " + Hex(all.data() + at, all.size() - at));
        break;
      }
      lines.push_back("s2c " + s.name + " " + Hex(all.data() + at, size));
      at += size;
    }
  }
  return lines;
}

void PartySession::MoveItem(Unit* p, u8 from, u8 to, u32 pick) {
  KGAMEDATA* game = m_world.Game();
  std::vector<Unit*> found;
  for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
    if (i->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(i) == from) found.push_back(i);
  if (found.empty()) return;
  Unit* item = found[pick % found.size()];
  if (!PlayerItemActionAllowed(game, p, item)) return;
  BOOL out = 0;
  if (!ItemModeTakeStoredItem(game, p, item->dwUnitId, &out, 1, 0, nullptr, 0)) return;
  for (u8 page : {to, from}) {
    ITEMSDataSetPage(item, page);
    if (ItemModePlaceItemInInventory(__FILE__, __LINE__, game, p, item->dwUnitId, 0, 0, 1, 1, nullptr)) return;
  }
}

void PartySession::Frames(i32 n) {
  for (i32 i = 0; i < n; ++i) SrvGameFrame(m_world.Game());
}

bool PartySession::Run(const std::string& line, std::vector<std::string>* out, std::string*) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  const auto error = [&](const std::string& why) {
    out->push_back("error: " + why);
    return true;
  };
  if (w.empty()) return error("an empty line");
  KGAMEDATA* game = m_world.Game();
  const std::string& cmd = w[0];
  if (cmd == "player") {
    if (w.size() < 2) return error("player takes a NAME");
    if (w[1].size() > 15 || Find(w[1])) return error("a new name of up to 15 characters, not " + w[1]);
    i64 level = 1, gold = 0;
    bool inTown = true;
    std::vector<std::string> items;
    for (size_t i = 2; i < w.size(); ++i) {
      const bool more = i + 1 < w.size();
      if (w[i] == "level" && more && Int(w[i + 1], 1, 99, &level)) {
        ++i;
      } else if (w[i] == "gold" && more && Int(w[i + 1], 0, 10000000, &gold)) {
        ++i;
      } else if (w[i] == "out") {
        inTown = false;
      } else if (w[i] == "item" && more) {
        items.push_back(w[++i]);
      } else {
        return error("player NAME [level L] [gold G] [out] [item CODE]..., not " + w[i]);
      }
    }
    Unit* p = MakePlayer(w[1], static_cast<i32>(level), static_cast<i32>(gold), inTown, items);
    if (!p) return error("no player " + w[1] + " could be made");
    Received();
    out->push_back("unit 0 " + std::to_string(p->dwUnitId));
    return true;
  }
  if (cmd == "msg") {
    std::vector<u8> m;
    Unit* p = w.size() == 3 ? Find(w[1]) : nullptr;
    if (!p) return error("msg takes a player's NAME and HEX");
    if (!ParseHex(w[2], &m) || m.size() >= 512) return error("bad hex " + w[2]);
    out->push_back("result " + std::to_string(Send(p, m)));
    for (std::string& s : Received()) out->push_back(s);
    return true;
  }
  if (cmd == "frames" || cmd == "wait") {
    i64 n = 0;
    if (w.size() != 2 || !Int(w[1], 0, 100000, &n)) return error(cmd + " takes a count");
    if (cmd == "frames")
      Frames(static_cast<i32>(n));
    else
      SrvTestClockAdvance(static_cast<u32>(n));
    out->push_back("ok");
    return true;
  }
  if (cmd == "show") {
    Unit* p = w.size() == 2 ? Find(w[1]) : nullptr;
    if (!p) return error("show takes a player's NAME");
    const u16 party = SUnitGetPartyId(p);
    i32 items = 0;
    for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i)) ++items;
    std::ostringstream s;
    s << "player " << w[1] << " party " << party << " gold " << StatsGetUnitStat(p, STATS_GOLD, 0) << " trade "
      << UnitGetPlayerData(p)->dwTradeState << " items " << items;
    out->push_back(s.str());
    return true;
  }
  if (cmd == "relation") {
    Unit* a = w.size() == 3 ? Find(w[1]) : nullptr;
    Unit* b = w.size() == 3 ? Find(w[2]) : nullptr;
    if (!a || !b) return error("relation takes two players' NAMEs");
    out->push_back("flags " + std::to_string(PlayerListGetFlags(a, b)) + " state " +
                   std::to_string(PlayerListGetPartyState(a, b)));
    return true;
  }
  if (cmd == "gold") {
    i64 n = 0;
    Unit* p = w.size() == 3 ? Find(w[1]) : nullptr;
    if (!p || !Int(w[2], 1, 10000000, &n)) return error("gold takes a player's NAME and an amount");
    PartyShareGold(game, p, static_cast<i32>(n));
    for (const Seat& s : m_seats)
      if (Unit* u = SUnitFindUnit(game, UNIT_PLAYER, s.id))
        out->push_back("gold " + s.name + " " + std::to_string(StatsGetUnitStat(u, STATS_GOLD, 0)));
    Received();
    return true;
  }
  if (cmd == "count") {
    i64 items = 0, gold = 0;
    Unit** table = SUnitGetTable(game, UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (!(u->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(u) == 1)) ++items;
    for (const Seat& s : m_seats)
      if (Unit* u = SUnitFindUnit(game, UNIT_PLAYER, s.id))
        gold += StatsGetUnitStat(u, STATS_GOLD, 0) + StatsGetUnitStat(u, STATS_GOLD + 1, 0);
    out->push_back("items " + std::to_string(items) + " gold " + std::to_string(gold));
    return true;
  }
  return error("unknown command " + cmd);
}

// ---------------------------------------------------------------------------
// The trade soak

namespace {

using Key = std::tuple<u32, u32, i32>;

// Every item of the game but the copies a trade shows the partner, and the
// players' gold.
std::pair<std::vector<Key>, i64> Holdings(KGAMEDATA* game) {
  std::vector<Key> keys;
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext)
      if (!(u->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(u) == 1))
        keys.emplace_back(ITEMSGetCode(u), u->dwInitSeed, ITEMSGetQuality(u));
  std::sort(keys.begin(), keys.end());
  i64 gold = 0;
  Unit** players = SUnitGetTable(game, UNIT_PLAYER);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = players[b]; u; u = u->pHashNext) gold += StatsGetUnitStat(u, STATS_GOLD, 0);
  return {keys, gold};
}

std::vector<u8> Action(i32 action, u32 argument) {
  return {0x4F, u8(action), u8(action >> 8), u8(argument >> 16), u8(argument >> 24), u8(argument), u8(argument >> 8)};
}

// The stored items of a player on a page.
std::vector<Unit*> OnPage(Unit* p, u8 page) {
  std::vector<Unit*> out;
  for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
    if (i->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(i) == page) out.push_back(i);
  return out;
}

}  // namespace

std::string PartyHoldings(PartySession& session) {
  const auto h = Holdings(session.World().Game());
  std::ostringstream s;
  for (const Key& k : h.first) s << std::get<0>(k) << ':' << std::get<1>(k) << ':' << std::get<2>(k) << ' ';
  s << "gold " << h.second;
  return s.str();
}

TradeSoakResult PartyTradeSoak(u32 seed, u64 ops) {
  TradeSoakResult r;
  std::mt19937 rng(seed);
  const auto roll = [&](u32 n) { return static_cast<u32>(rng() % n); };
  PartySession session(seed);
  KGAMEDATA* game = session.World().Game();
  const u32 players = 2 + roll(3);
  static const char* const kCodes[] = {"hlm", "cap", "swd", "shd", "glv"};
  for (u32 i = 0; i < players; ++i) {
    std::vector<std::string> items;
    for (u32 k = 0, n = 1 + roll(3); k < n; ++k) items.push_back(kCodes[roll(5)]);
    const std::string name = std::string("P") + std::to_string(i);
    if (!session.MakePlayer(name, 10, static_cast<i32>(roll(6000)), true, items)) {
      r.mismatches = 1;
      r.firstMismatch = "no player " + name;
      return r;
    }
  }
  session.Frames(1);
  session.Received();
  const auto start = Holdings(game);
  const std::vector<std::string> names = session.Names();
  for (; r.ops < ops; ++r.ops) {
    const u32 op = roll(13);
    // Answers go to the players whose state asks for them more often than
    // chance would send them there.
    const u32 wanted = op == 1 ? 2 : op == 5 ? 3 : 0;
    std::vector<Unit*> fits;
    for (const std::string& n : names) {
      Unit* u = session.Find(n);
      if (!u || !wanted || UnitGetPlayerData(u)->dwTradeState != wanted) continue;
      // A player whose partner accepted first.
      u32 type = 0, id = 0;
      Unit* other = SUnitGetInteractTarget(u, &type, &id) && type == UNIT_PLAYER ? SUnitFindUnit(game, type, id) : nullptr;
      if (op == 5 && other && UnitGetPlayerData(other)->dwTradeState == 4) fits.assign(1, u);
      if (fits.size() != 1 || fits[0] != u) fits.push_back(u);
    }
    Unit* p = !fits.empty() && roll(4) ? fits[roll(static_cast<u32>(fits.size()))]
                                       : session.Find(names[roll(static_cast<u32>(names.size()))]);
    Unit* q = session.Find(names[roll(static_cast<u32>(names.size()))]);
    Unit* partner = nullptr;
    {
      u32 type = 0, id = 0;
      if (SUnitGetInteractTarget(p, &type, &id) && type == UNIT_PLAYER) partner = SUnitFindUnit(game, UNIT_PLAYER, id);
    }
    const u32 before = UnitGetPlayerData(p)->dwTradeState;
    const bool hadRecord = PlrTradeHoldsRecord(p);
    std::string what;
    BOOL out = 0;
    switch (op) {
      case 0: what = "request"; if (p != q) PlrTradeRequest(game, p, q); break;
      case 1: what = "accept"; session.Send(p, Action(TRADE_ACTION_ACCEPT_REQUEST, 0)); break;
      case 2: what = "offer"; session.MoveItem(p, 0, hadRecord ? 2 : 0, roll(8)); break;
      case 3: what = "withdraw"; session.MoveItem(p, 2, 0); break;
      case 4: what = "gold"; session.Send(p, Action(TRADE_ACTION_OFFER_GOLD, roll(3000))); break;
      case 5: what = "accept-offers"; session.Send(p, Action(TRADE_ACTION_ACCEPT_OFFERS, 0)); break;
      case 6: what = "cancel"; session.Send(p, Action(TRADE_ACTION_CANCEL, 0)); break;
      case 7: {
        // Only traders drop: what lies on the ground long enough expires.
        what = "drop";
        std::vector<Unit*> grid = OnPage(p, 0);
        if (!hadRecord || grid.empty() || !PlayerItemActionAllowed(game, p, grid[0])) break;
        if (!ItemModeTakeStoredItem(game, p, grid[0]->dwUnitId, &out, 1, 0, nullptr, 0)) break;
        const u32 id = grid[0]->dwUnitId;
        const i32 result = session.Send(p, {0x17, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)});
        if (result && INVENTORYGetCursorItem(p->pInventory)) {
          ITEMSDataSetPage(grid[0], 0);
          ItemModePlaceItemInInventory(__FILE__, __LINE__, game, p, id, 0, 0, 1, 1, nullptr);
        }
        break;
      }
      case 8: {
        what = "drop-gold";
        if (!hadRecord) break;
        const u32 id = p->dwUnitId, n = 1 + roll(200);
        session.Send(p, {0x50, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24), u8(n), u8(n >> 8), 0, 0});
        break;
      }
      case 9: what = "death"; PlrTradeOnPlayerLeaving(game, p); break;
      case 10: {
        what = "save";
        std::vector<u8> image(SAVE_IMAGE_MAX);
        u32 written = 0;
        PlrSaveWriteItemList(p, image.data(), SAVE_IMAGE_MAX, 1, &written);
        const TradeRecord* record = UnitGetPlayerData(p)->pTradeRecord;
        if (record && (written != static_cast<u32>(record->nSnapshotSize) ||
                       std::memcmp(image.data(), record->pSnapshot, written) != 0)) {
          ++r.mismatches;
          if (r.firstMismatch.empty()) r.firstMismatch = "op " + std::to_string(r.ops) + ": a save mid-trade is not its snapshot";
        }
        break;
      }
      default: {
        // The clock goes with the frames, now and then past the pause
        // between two trades.
        what = "frames";
        const i32 n = 1 + static_cast<i32>(roll(10));
        for (i32 i = 0; i < n; ++i) {
          SrvTestClockAdvance(40);
          session.Frames(1);
        }
        if (!roll(4)) SrvTestClockAdvance(5000);
        break;
      }
    }
    const u32 after = UnitGetPlayerData(p)->dwTradeState;
    u32 done = 0;
    for (const std::string& s : session.Received())
      if (s.size() > 4 && s.compare(s.size() - 4, 4, "770D") == 0) ++done;
    r.exchanges += done / 2;
    if ((hadRecord && !PlrTradeHoldsRecord(p) && !done) || (after == 5 && before != 5)) ++r.resets;
    (void)partner;
    const auto now = Holdings(game);
    std::ostringstream line;
    line << r.ops << " " << what << " " << UnitGetPlayerData(p)->szName << " state " << before << "->" << after;
    r.log += line.str() + "\n";
    if (now != start) {
      ++r.mismatches;
      if (r.firstMismatch.empty())
        r.firstMismatch = "op " + std::to_string(r.ops) + " (" + what + "): items " +
                          std::to_string(now.first.size()) + " of " + std::to_string(start.first.size()) + ", gold " +
                          std::to_string(now.second) + " of " + std::to_string(start.second);
    }
  }
  return r;
}

}  // namespace vqsrv
