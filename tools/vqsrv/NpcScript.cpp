/*
 * Plays trade with town NPCs, from text commands or from a random soak. A trade command becomes
 * the bytes of a client message, which Send dispatches for the current player; Announce then
 * pushes item updates to the clients, and Take turns the queued bytes into results and a list of
 * announced store items. Each seat ties a player id to its client record, and the last seat is the
 * current player. A player and an NPC must exist before a talk, and the soak opens a store before
 * it buys there. After its trades the soak compares gold and item ownership with the answers.
 */
#include "NpcScript.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "ItemScript.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace vqsrv {

namespace {

constexpr u32 kPlayerMode = 1;
constexpr i32 kStatGold = 14, kStatStash = 15;
constexpr i32 kStatStrength = 0, kStatEnergy = 1, kStatDexterity = 2, kStatVitality = 3;
// Take counts an item message with this action as a store item being announced.
constexpr u8 kStoreAction = 11;
// The largest edge distance at which Talk leaves the player where he stands.
constexpr i32 kTalkReach = 4;

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// Packs the id byte and then 32-bit fields with no padding, so fields start at offsets 1, 5, 9 and
// so on; three fields make 13 bytes.
std::vector<u8> Msg(u8 id, std::initializer_list<u32> fields) {
  std::vector<u8> m(1 + 4 * fields.size());
  m[0] = id;
  size_t at = 1;
  for (u32 f : fields) {
    KStore32(m.data() + at, f);
    at += 4;
  }
  return m;
}

}  // namespace

NpcSession::NpcSession(const NpcGameKind& kind)
    : m_world(kUnitGameSeed, ItemGameFlags(ItemGameKind{kind.difficulty, kind.classic, false})) {}

// Runs while m_world is still alive, since members are destroyed after this body. Each player's
// pClient is cleared before the record is freed, so tearing down the game's units later does not
// meet a dangling client.
NpcSession::~NpcSession() {
  for (Seat& s : m_seats) {
    LevelRemoveClientFromRooms(s.client->pViewRoom, s.client);
    ClientQueueFreeAll(s.client);
    if (Unit* p = SUnitFindUnit(m_world.Game(), UNIT_PLAYER, s.id)) UnitGetPlayerData(p)->pClient = nullptr;
    ClientUnlinkAndFree(m_world.Game(), s.client);
  }
}

// The pointer goes stale when m_seats grows, shrinks or is rotated, so fetch it again after such a
// call.
NpcSession::Seat* NpcSession::Current() { return m_seats.empty() ? nullptr : &m_seats.back(); }

Unit* NpcSession::Player() {
  Seat* s = Current();
  return s ? SUnitFindUnit(m_world.Game(), UNIT_PLAYER, s->id) : nullptr;
}

std::vector<u32> NpcSession::Players() const {
  std::vector<u32> ids;
  for (const Seat& s : m_seats) ids.push_back(s.id);
  return ids;
}

// Makes the player current by moving its seat to the end while the others keep their order: with
// seats A B C, using A gives B C A. An unknown id changes nothing.
void NpcSession::UsePlayer(u32 id) {
  auto it = std::find_if(m_seats.begin(), m_seats.end(), [id](const Seat& s) { return s.id == id; });
  if (it == m_seats.end()) return;
  std::rotate(it, it + 1, m_seats.end());
}

// Returns the new unit's id, or 0 when no square is left for it or the unit is refused. On success
// the new player becomes the current one.
u32 NpcSession::MakePlayer(i32 cls, i32 level, i32 gold, i32 stash) {
  KGAMEDATA* game = m_world.Game();
  i32 x, y;
  GameRoom* room = nullptr;
  // The square counter moves on even when creation fails, and players and NPCs share it, so two
  // units are not given the same square number.
  if (!m_world.TownSquare(m_square++, &x, &y, &room)) return 0;
  Unit* p = SUnitCreate(game, UNIT_PLAYER, cls, x, y, room, SUNIT_CREATE_PLACE, kPlayerMode, 0);
  if (!p) return 0;
  SUnitInitSeed(p, &game->tSeed);
  StatsSetUnitStat(p, STATS_LEVEL, level, 0);
  if (const CharStatsRecord* row = DataTablesGetCharStatsRecord(cls)) {
    const i32 attributes[][2] = {{kStatStrength, row->nStr}, {kStatEnergy, row->nInt}, {kStatDexterity, row->nDex},
                                 {kStatVitality, row->nVit}};
    for (const auto& a : attributes) StatsSetUnitStat(p, a[0], a[1], 0);
    // Life is kept in 1/256 points: vitality 20 with an addition of 30 gives 50 * 256 = 12800.
    const i32 life = (row->nVit + row->nLifeAdd) * 256;
    StatsSetUnitStat(p, STATS_MAXHP, life, 0);
    StatsSetUnitStat(p, STATS_HITPOINTS, life, 0);
  }
  // Trade needs an inventory to put goods in, so one is allocated if creation left none.
  if (!p->pInventory) INVENTORYAlloc(game->pMemPool, p);
  PlayerSetGoldStat(p, kStatGold, gold);
  PlayerSetGoldStat(p, kStatStash, stash);
  ClientRecord* c = ClientCreate(game, m_nextClient++, static_cast<u8>(cls), "npc", "");
  UnitGetPlayerData(p)->pClient = c;
  ClientSetPlayerUnit(c, p);
  ClientSetState(c, CLIENT_STATE_PLAYING);
  ClientSetViewRoom(c, room);
  // Messages queued while the client was being set up are dropped, so the first Take does not see
  // them.
  ClientQueueFreeAll(c);
  m_seats.push_back({p->dwUnitId, c});
  return p->dwUnitId;
}

// Returns 0 for a class that cannot trade here as well as for a failed creation.
u32 NpcSession::MakeNpc(i32 cls) {
  KGAMEDATA* game = m_world.Game();
  i32 x, y;
  GameRoom* room = nullptr;
  if (!m_world.TownSquare(m_square++, &x, &y, &room)) return 0;
  Unit* npc = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
  if (!npc) return 0;
  // The NPC must have a proxy and must carry the proxy's own store as its inventory. Otherwise the
  // unit just made is removed again, so a refused class leaves nothing behind.
  if (!NpcProxyFindForUnit(game, npc, nullptr) || npc->pInventory != NpcProxyGetStore(game, cls)) {
    SUnitRemove(game, npc);
    return 0;
  }
  m_npcs.push_back(npc->dwUnitId);
  return npc->dwUnitId;
}

// Returns true at once if the two already interact. An older interaction is ended first, and
// success is judged by whom the player interacts with afterwards, not by the dispatch code.
bool NpcSession::Talk(u32 npcId) {
  KGAMEDATA* game = m_world.Game();
  Unit* p = Player();
  Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
  if (!p || !npc) return false;
  if (SUnitGetInteractUnit(game, p) == npc) return true;
  PlayerEndInteraction(game, p);
  SUnitClearInteractTarget(p);
  // The player is stood beside the NPC, as after walking up to it; the talk
  // then starts the way the client asks for it.
  if (UnitGetEdgeDistance(p, npc) > kTalkReach)
    SUnitTeleport(game, p, UnitGetRoom(npc), UnitGetX(npc) + 2, UnitGetY(npc), 0, 1);
  i32 r = 0;
  Send(Msg(0x13, {UNIT_MONSTER, npcId}), &r);
  return SUnitGetInteractUnit(game, p) == npc;
}

// The player keeps his seat, his client and his place on the map; what ends is the interaction,
// and the proxies are told of the departure.
void NpcSession::LeaveTown() {
  KGAMEDATA* game = m_world.Game();
  Unit* p = Player();
  if (!p) return;
  PlayerEndInteraction(game, p);
  SUnitClearInteractTarget(p);
  // The act's vendors decide as when the player walks out: the town is
  // empty when no other player stands in it.
  bool others = false;
  for (const Seat& s : m_seats)
    if (s.id != p->dwUnitId && SUnitFindUnit(game, UNIT_PLAYER, s.id)) others = true;
  for (i32 act = 0; act < 2; ++act) NpcProxyRestockAct(game, act, others ? 0 : 1);
}

// The order matters: the interaction and the proxy's part need the living player, the client must
// leave its rooms before it is freed, and pClient is cleared before the unit is removed. The seat
// before this one, if there is one, becomes current.
void NpcSession::LeaveGame() {
  KGAMEDATA* game = m_world.Game();
  Unit* p = Player();
  Seat* s = Current();
  if (!p || !s) return;
  PlayerEndInteraction(game, p);
  SUnitClearInteractTarget(p);
  NpcProxyPlayerLeftGame(game, p);
  LevelRemoveClientFromRooms(s->client->pViewRoom, s->client);
  ClientQueueFreeAll(s->client);
  UnitGetPlayerData(p)->pClient = nullptr;
  ClientUnlinkAndFree(game, s->client);
  // Ends the use of s, which points into m_seats; p is a unit of the game and stays valid until
  // the next line.
  m_seats.pop_back();
  SUnitRemove(game, p);
}

void NpcSession::Announce() {
  KGAMEDATA* game = m_world.Game();
  // The view update's part for the NPCs and players: every client served,
  // then the marks cleared.
  for (u32 id : m_npcs)
    if (Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, id); npc && npc->pInventory) {
      // The marks are shared by all viewers, so they are cleared after the loop over the seats;
      // clearing them inside it would leave later clients without the update.
      for (Seat& s : m_seats) InvModeSendPlayerItems(game, npc, s.client, nullptr);
      InvModeClearUnitItemUpdates(npc);
    }
  for (Seat& s : m_seats)
    if (Unit* p = SUnitFindUnit(game, UNIT_PLAYER, s.id)) {
      InvModeSendPlayerItems(game, p, s.client, nullptr);
      InvModeClearUnitItemUpdates(p);
    }
}

// Empties the queue of every seat but reads just the current player's, so what others were sent
// cannot show up in a later answer. m_announced is replaced on each call and holds ids from the
// latest message alone.
std::vector<NpcResult> NpcSession::Take() {
  std::vector<NpcResult> results;
  m_announced.clear();
  for (Seat& s : m_seats) {
    std::vector<u8> all;
    // The blocks are joined before parsing, so a message need not lie within a single block.
    for (ClientMessageBlock* b = ClientQueueGetHead(s.client); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(s.client);
    if (&s != Current()) continue;
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      // A message whose size cannot be told, or is 0, ends the parse: there is no way to find the
      // next one, and a size of 0 would loop forever.
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) break;
      const u8* m = all.data() + at;
      if (m[0] == NetMsgNpcResult::kId)
        results.push_back({m[NetMsgNpcResult::kKind], m[NetMsgNpcResult::kResult], KLoad32(m + NetMsgNpcResult::kUnitId),
                           KLoad32(m + NetMsgNpcResult::kGold)});
      if (m[0] == NetMsgItemAction::kId && m[NetMsgItemAction::kAction] == kStoreAction)
        m_announced.push_back(KLoad32(m + NetMsgItemAction::kItemId));
      at += size;
    }
  }
  return results;
}

// Without a current player nothing is dispatched and the code is 3, yet updates are still pushed
// and the queues emptied. The dispatched pointer may be null.
std::vector<NpcResult> NpcSession::Send(const std::vector<u8>& message, i32* dispatched) {
  Unit* p = Player();
  const i32 r = p ? PlrMsgDispatch(m_world.Game(), p, message.data(), static_cast<i32>(message.size())) : 3;
  if (dispatched) *dispatched = r;
  Announce();
  return Take();
}

// Returns true for every line, errors included, and reports through out; a blank line adds
// nothing.
bool NpcSession::Run(const std::string& line, std::vector<std::string>* out, std::string*) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return true;
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  auto bad = [&](const std::string& why) {
    out->push_back("error: " + c + " " + why);
    return true;
  };
  // Reads word i as a 32-bit id; a missing word fails like a malformed one, so callers need no
  // separate bounds check.
  auto id = [&](size_t i, u32* v) {
    i64 n = 0;
    if (i >= t.size() || !Num(t[i], 0, 0xFFFFFFFFll, &n)) return false;
    *v = static_cast<u32>(n);
    return true;
  };
  auto answer = [&](const std::vector<NpcResult>& rs) {
    if (rs.empty()) out->push_back("none");
    for (const NpcResult& r : rs)
      out->push_back("result " + std::to_string(r.kind) + " " + std::to_string(r.result) + " " +
                     std::to_string(static_cast<i32>(r.id)) + " " + std::to_string(r.gold));
    return true;
  };
  if (c == "player") {
    // The slots of v match the order of names below: "player 2 gold 500" leaves level at 1, sets
    // gold to 500 and leaves stash at 0.
    i64 cls = 0, v[3] = {1, 0, 0};
    if (t.size() < 2 || !Num(t[1], 0, 6, &cls)) return bad("takes CLASS (0-6) [level L] [gold G] [stash S]");
    const char* names[] = {"level", "gold", "stash"};
    for (size_t i = 2; i < t.size(); i += 2) {
      const auto* n = std::find_if(std::begin(names), std::end(names), [&](const char* s) { return t[i] == s; });
      if (n == std::end(names) || i + 1 >= t.size() || !Num(t[i + 1], 0, 2500000, &v[n - names]))
        return bad("takes CLASS [level 1-99] [gold G] [stash S]");
    }
    // The loop above accepts 0 to 2500000 for all three options, so the level's narrower range is
    // tested here.
    if (v[0] < 1 || v[0] > 99) return bad("takes [level 1-99]");
    const u32 pid = MakePlayer(static_cast<i32>(cls), static_cast<i32>(v[0]), static_cast<i32>(v[1]), static_cast<i32>(v[2]));
    if (!pid) return bad("refused");
    out->push_back("unit 0 " + std::to_string(pid));
    return true;
  }
  if (c == "npc") {
    i64 cls = 0;
    if (t.size() != 2 || !Num(t[1], 1, 0xFFFF, &cls)) return bad("takes CLASS");
    const u32 nid = MakeNpc(static_cast<i32>(cls));
    if (!nid) return bad("class " + t[1] + " is no NPC of the kit");
    out->push_back("unit 1 " + std::to_string(nid));
    return true;
  }
  if (c == "gold") {
    Unit* p = Player();
    if (!p) return bad("needs a player");
    out->push_back("gold " + std::to_string(StatsGetUnitStat(p, kStatGold, 0)) + " stash " +
                   std::to_string(StatsGetUnitStat(p, kStatStash, 0)));
    return true;
  }
  if (c == "wait") {
    i64 ms = 0;
    if (t.size() != 2 || !Num(t[1], 0, 100000000, &ms)) return bad("takes MS");
    // Moves the test clock instead of sleeping, so a long wait costs no real time.
    SrvTestClockAdvance(static_cast<u32>(ms));
    out->push_back("ok");
    return true;
  }
  if (c == "proxy") {
    i64 cls = 0;
    if (t.size() != 2 || !Num(t[1], 1, 0xFFFF, &cls)) return bad("takes CLASS");
    NpcProxy* e = NpcProxyFind(game, static_cast<i32>(cls), nullptr);
    if (!e) return bad("class " + t[1] + " has no proxy");
    out->push_back("proxy " + t[1] + " built " + std::to_string(e->bStockBuilt) + " pending " +
                   std::to_string(e->bRestockPending) + " tick " + std::to_string(e->nRestockTick) + " stock " +
                   std::to_string(e->pStore ? INVENTORYGetItemCount(e->pStore) : 0));
    return true;
  }
  // Commands from here on act for the current player. The ones above work without one, apart from
  // gold, which makes its own test. An unknown word also gets this answer while there is no
  // player.
  if (!Player()) return bad("needs a player");
  if (c == "talk") {
    u32 npc = 0;
    if (t.size() != 2 || !id(1, &npc)) return bad("takes NPC");
    if (!Talk(npc)) return bad("did not start");
    out->push_back("ok");
    return true;
  }
  if (c == "leave") {
    if (t.size() != 2 || (t[1] != "town" && t[1] != "game")) return bad("takes town|game");
    if (t[1] == "town") LeaveTown();
    else LeaveGame();
    out->push_back("ok");
    return true;
  }
  if (c == "open") {
    u32 npcId = 0;
    const bool gamble = t.size() == 3 && t[2] == "gamble";
    if ((t.size() != 2 && !gamble) || !id(1, &npcId)) return bad("takes NPC [gamble]");
    i32 r = 0;
    // The results are not used; what counts is the item list that Take left in m_announced during
    // this call.
    Send(Msg(0x38, {gamble ? 2u : 1u, npcId, 0}), &r);
    Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
    std::vector<std::string> lines;
    for (u32 itemId : m_announced) {
      Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
      if (!item || !npc) continue;
      // The price is worked out here for the listing, with the same buffer choice as the request;
      // the store messages give only the item ids.
      const i32 price = ITEMSGetTransactionCost(Player(), item, game->bDifficulty, nullptr,
                                                static_cast<i32>(npc->dwClassId), gamble ? ITEM_PRICE_GAMBLE : ITEM_PRICE_BUY);
      char b[160];
      std::snprintf(b, sizeof(b), "item %u %s q %d page %u x %d y %d price %d lvl %d", itemId,
                    ItemCodeText(ITEMSGetCode(item)).c_str(), ITEMSGetQuality(item), ITEMSDataGetPage(item),
                    INVENTORYItemStaticX(item), INVENTORYItemStaticY(item), price, ITEMSDataGetLevelId(item));
      lines.push_back(b);
    }
    out->push_back("store " + std::to_string(lines.size()));
    out->insert(out->end(), lines.begin(), lines.end());
    return true;
  }
  if (c == "buy") {
    u32 npc = 0, item = 0;
    if (t.size() < 3 || !id(1, &npc) || !id(2, &item)) return bad("takes NPC ITEM [fill] [gamble]");
    u32 word = 0;
    for (size_t i = 3; i < t.size(); ++i) {
      // Fill is the top bit of the same word that carries the gamble buffer, so both options can
      // be given together.
      if (t[i] == "fill") word |= 0x80000000u;
      else if (t[i] == "gamble") word |= NPC_BUFFER_GAMBLE;
      else return bad("takes NPC ITEM [fill] [gamble]");
    }
    return answer(Send(Msg(0x32, {npc, item, word, 0}), nullptr));
  }
  if (c == "sell") {
    u32 npc = 0, item = 0;
    if (t.size() != 3 || !id(1, &npc) || !id(2, &item)) return bad("takes NPC ITEM");
    Unit* u = SUnitFindUnit(game, UNIT_ITEM, item);
    // An unknown item is still sent, with mode 0, so the answer comes from the message handler and
    // not from this parser.
    return answer(Send(Msg(0x33, {npc, item, u ? u->dwMode : 0, 0}), nullptr));
  }
  if (c == "repair") {
    u32 npc = 0, item = 0;
    // The word all is tested first because it is no number and id would reject it. It sends item 0
    // with the top bit of the last field set; a single item sends its id and 0 there.
    const bool all = t.size() == 3 && t[2] == "all";
    if (t.size() != 3 || !id(1, &npc) || (!all && !id(2, &item))) return bad("takes NPC ITEM|all");
    return answer(Send(Msg(0x35, {npc, item, 0, all ? 0x80000000u : 0}), nullptr));
  }
  if (c == "identify") {
    u32 npc = 0;
    if (t.size() != 2 || !id(1, &npc)) return bad("takes NPC");
    return answer(Send(Msg(0x34, {npc}), nullptr));
  }
  if (c == "identbought") {
    u32 item = 0;
    if (t.size() != 2 || !id(1, &item)) return bad("takes ITEM");
    return answer(Send(Msg(0x37, {item}), nullptr));
  }
  if (c == "hire") {
    u32 npc = 0, name = 0;
    if (t.size() != 3 || !id(1, &npc) || !id(2, &name)) return bad("takes NPC NAME");
    return answer(Send(Msg(0x36, {npc, name}), nullptr));
  }
  if (c == "resurrect") {
    u32 npc = 0;
    if (t.size() != 2 || !id(1, &npc)) return bad("takes NPC");
    return answer(Send(Msg(0x62, {npc}), nullptr));
  }
  if (c == "action") {
    u32 npc = 0, a = 0, arg = 0;
    if (t.size() != 4 || !id(1, &npc) || !id(2, &a) || !id(3, &arg)) return bad("takes NPC A ARG");
    return answer(Send(Msg(0x38, {a, npc, arg}), nullptr));
  }
  return bad("is no command");
}

// ---------------------------------------------------------------------------
// The soak

std::string NpcCheckStores(NpcSession& session) {
  KGAMEDATA* game = session.World().Game();
  // Holds the items of the shared stores and of the per-player stores together, so an item found
  // twice anywhere among them is reported. It must be full before the players' inventories are
  // compared with it. An empty answer means that no rule was broken.
  std::set<Unit*> seen;
  NpcProxyTable* table = NpcProxyGetTable(game);
  for (u32 i = 0; table && i < table->nEntries; ++i) {
    NpcProxy& e = table->pEntries[i];
    std::vector<Inventory*> stores{e.pStore};
    for (NpcPlayerStore* n = e.pPlayerStores; n; n = n->pNext) stores.push_back(n->pStore);
    for (Inventory* inv : stores)
      for (Unit* item = inv ? INVENTORYGetFirstItem(inv) : nullptr; item; item = INVENTORYGetNextItem(item))
        if (!seen.insert(item).second) return "item " + std::to_string(item->dwUnitId) + " in two stores";
  }
  for (u32 pid : session.Players()) {
    Unit* p = SUnitFindUnit(game, UNIT_PLAYER, pid);
    if (!p) return "player " + std::to_string(pid) + " gone";
    for (Unit* item = INVENTORYGetFirstItem(p->pInventory); item; item = INVENTORYGetNextItem(item))
      if (seen.count(item)) return "store item " + std::to_string(item->dwUnitId) + " held by a player";
    if (StatsGetUnitStat(p, kStatGold, 0) < 0 || StatsGetUnitStat(p, kStatStash, 0) < 0) return "negative gold";
  }
  return "";
}

namespace {

// Random trading by up to two players, with a record of its own kept beside the game's. The maps
// are keyed by player id, while announced and gambleOpen describe the last store opening and are
// useless once the current player changes.
struct Soak {
  NpcSession s;
  ItemSoakRandom rnd;
  NpcSoakResult r;
  std::map<u32, std::set<u32>> bought;  // player id -> items bought and not sold
  std::vector<u32> npcs;
  std::map<u32, u32> talkingTo;  // player id -> NPC id
  std::vector<u32> announced;    // of the current player's last opening
  bool gambleOpen = false;

  // The product is 64 bits wide and cannot wrap for a 32-bit seed, so the added 1 keeps the state
  // from being zero; seed 0 starts at 1.
  explicit Soak(u32 seed) : rnd{seed * 2654435761ull + 1} {}

  // Counts each mismatch but keeps the text of the first, as later ones may just follow from it.
  // The soak goes on.
  void Fail(const std::string& why) {
    ++r.mismatches;
    if (r.firstMismatch.empty()) r.firstMismatch = "op " + std::to_string(r.ops) + ": " + why;
  }
  KGAMEDATA* Game() { return s.World().Game(); }
  i64 Total(Unit* p) { return StatsGetUnitStat(p, kStatGold, 0) + static_cast<i64>(StatsGetUnitStat(p, kStatStash, 0)); }

  void CheckStores() {
    if (const std::string why = NpcCheckStores(s); !why.empty()) Fail(why);
  }
  // An item stays on the list until it is sold or its buyer leaves the game, and until then it
  // must be in that buyer's inventory.
  void CheckBought() {
    for (auto& [pid, items] : bought) {
      Unit* p = SUnitFindUnit(Game(), UNIT_PLAYER, pid);
      for (u32 id : items) {
        Unit* item = SUnitFindUnit(Game(), UNIT_ITEM, id);
        if (!p || !item || !INVENTORYIsItemInInventory(p->pInventory, item))
          Fail("bought item " + std::to_string(id) + " not with its buyer");
      }
    }
  }

  Unit* Npc(u32 id) { return SUnitFindUnit(Game(), UNIT_MONSTER, id); }

  // One operation, counted even when it ends early. The first calls make the two players; after
  // that a call picks a player, a vendor and a trade, then checks the outcome.
  void Step() {
    ++r.ops;
    std::vector<u32> players = s.Players();
    if (players.size() < 2 || rnd.Below(200) == 0) {
      // With two players present the current one leaves before a new one comes, so there are never
      // more than two. Players() follows the seats, so back() is the one LeaveGame removes.
      if (players.size() >= 2) {
        bought.erase(players.back());
        talkingTo.erase(players.back());
        s.LeaveGame();
      }
      const u32 id = s.MakePlayer(static_cast<i32>(rnd.Below(7)), 1 + static_cast<i32>(rnd.Below(60)),
                                  static_cast<i32>(rnd.Below(300000)), static_cast<i32>(rnd.Below(300000)));
      if (!id) return Fail("no player made");
      announced.clear();
      return;
    }
    if (rnd.Below(4) == 0) {
      s.UsePlayer(players[rnd.Below(static_cast<u32>(players.size()))]);
      announced.clear();
    }
    Unit* p = s.Player();
    const u32 pid = p->dwUnitId;
    const u32 npcId = npcs[rnd.Below(static_cast<u32>(npcs.size()))];
    Unit* npc = Npc(npcId);
    if (!npc) return Fail("vendor gone");
    // Shares out of 100: below 3 leaves town, up to 24 opens a store, up to 59 buys, up to 79
    // sells, up to 91 repairs, and the rest identify. With nothing announced, everything but
    // leaving town opens a store.
    const u32 op = rnd.Below(100);
    if (op < 3) {
      s.LeaveTown();
      talkingTo.erase(pid);
      announced.clear();
      return;
    }
    // The soak's own record can be out of date, so the game's interact unit is compared too.
    if (talkingTo[pid] != npcId || SUnitGetInteractUnit(Game(), p) != npc) {
      if (!s.Talk(npcId)) return Fail("talk to " + std::to_string(npcId) + " did not start");
      talkingTo[pid] = npcId;
      announced.clear();
    }
    // Carried and stashed gold are added up, so a payment is seen whichever of the two it comes
    // from.
    const i64 before = Total(p);
    std::vector<NpcResult> rs;
    i64 expected = 0;  // the gold change the answers call for
    // While this stays true the gold must change by exactly expected. Opening a store and
    // identifying leave expected at 0, so they must cost nothing.
    bool exact = true;
    if (op < 25 || announced.empty()) {
      gambleOpen = npc->dwClassId == 147 && rnd.Below(2);
      s.Send(Msg(0x38, {gambleOpen ? 2u : 1u, npcId, 0}), nullptr);
      announced = s.Announced();
    } else if (op < 60) {
      const u32 itemId = announced[rnd.Below(static_cast<u32>(announced.size()))];
      Unit* item = SUnitFindUnit(Game(), UNIT_ITEM, itemId);
      const bool fill = rnd.Below(3) == 0;
      const u32 buffer = gambleOpen ? NPC_BUFFER_GAMBLE : NPC_BUFFER_STORE;
      // Asked before the message goes out, because the purchase can change or remove the item.
      const i64 price = item ? ITEMSGetTransactionCost(p, item, Game()->bDifficulty, UnitGetPlayerData(p)->pQuestData[Game()->bDifficulty],
                                                       static_cast<i32>(npc->dwClassId), static_cast<i32>(buffer))
                             : 0;
      // Filling up on a stacking item may buy more than one, so the single price does not foretell
      // the total.
      exact = !(fill && item && ITEMSAutoStacks(item));
      rs = s.Send(Msg(0x32, {npcId, itemId, buffer | (fill ? 0x80000000u : 0), 0}), nullptr);
      for (const NpcResult& x : rs)
        if (x.result == NPC_RESULT_BOUGHT) {
          expected -= price;
          if (x.kind == NPC_KIND_NEW_ITEM) bought[pid].insert(x.id);
        }
    } else if (op < 80) {
      std::vector<Unit*> mine;
      for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
        if (i->dwMode == ITEM_MODE_STORED || i->dwMode == ITEM_MODE_BELT) mine.push_back(i);
      if (mine.empty()) return;
      Unit* item = mine[rnd.Below(static_cast<u32>(mine.size()))];
      const u32 itemId = item->dwUnitId;
      // An upper limit, not the exact pay: a sale may bring anything from 0 to this, and a refused
      // one must bring 0.
      const i64 most = ITEMSGetTransactionCost(p, item, Game()->bDifficulty, UnitGetPlayerData(p)->pQuestData[Game()->bDifficulty],
                                               static_cast<i32>(npc->dwClassId), ITEM_PRICE_SELL);
      rs = s.Send(Msg(0x33, {npcId, itemId, item->dwMode, 0}), nullptr);
      exact = false;
      const i64 change = Total(s.Player()) - before;
      bool sold = false;
      for (const NpcResult& x : rs) sold |= x.result == NPC_RESULT_SOLD;
      if (sold) {
        bought[pid].erase(itemId);
        if (change < 0 || change > most) Fail("sale paid " + std::to_string(change) + " of at most " + std::to_string(most));
      } else if (change != 0) {
        Fail("refused sale changed gold by " + std::to_string(change));
      }
    } else if (op < 92) {
      std::vector<Unit*> mine;
      for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i)) mine.push_back(i);
      const bool all = mine.empty() || rnd.Below(3) == 0;
      Unit* item = all ? nullptr : mine[rnd.Below(static_cast<u32>(mine.size()))];
      // Half of the single-item tries set stat 72 to 0 before the cost is asked, so the limit
      // below fits the changed item.
      if (item && rnd.Below(2)) StatsSetUnitStat(item, 72, 0, 0);
      const i64 cost = item ? ITEMSGetTransactionCost(p, item, Game()->bDifficulty, UnitGetPlayerData(p)->pQuestData[Game()->bDifficulty],
                                                      static_cast<i32>(npc->dwClassId), ITEM_PRICE_REPAIR)
                            : 0;
      rs = s.Send(Msg(0x35, {npcId, item ? item->dwUnitId : 0, 0, all ? 0x80000000u : 0}), nullptr);
      exact = false;
      const i64 change = Total(s.Player()) - before;
      bool repaired = false;
      for (const NpcResult& x : rs) repaired |= x.result == NPC_RESULT_REPAIRED;
      if (!repaired && change != 0) Fail("refused repair changed gold by " + std::to_string(change));
      // A repair may never add gold. The cost limit applies to a single item; for all items no
      // cost was worked out, so just the sign is checked.
      if (repaired && (change > 0 || (item && -change > cost)))
        Fail("repair took " + std::to_string(-change) + " of at most " + std::to_string(cost));
    } else {
      rs = s.Send(Msg(0x34, {npcId}), nullptr);
    }
    // Counts as refused when there are answers and none of them is below NPC_RESULT_NO_ITEM; a mix
    // of success and refusal does not count.
    bool refused = !rs.empty();
    for (const NpcResult& x : rs) {
      refused &= x.result >= NPC_RESULT_NO_ITEM;
      r.bought += x.result == NPC_RESULT_BOUGHT;
      r.sold += x.result == NPC_RESULT_SOLD;
      r.repaired += x.result == NPC_RESULT_REPAIRED;
    }
    if (refused) ++r.refused;
    Unit* now = s.Player();
    if (!now) return Fail("the player is gone");
    if (exact && Total(now) - before != expected)
      Fail("gold changed by " + std::to_string(Total(now) - before) + ", the answers call for " + std::to_string(expected));
    // The last answer is compared, since a message can bring several and the gold may move between
    // them. It reports carried gold without the stash.
    if (!rs.empty() && rs.back().gold != static_cast<u32>(StatsGetUnitStat(now, kStatGold, 0)))
      Fail("answer's gold " + std::to_string(rs.back().gold) + " is not the carried gold");
    CheckStores();
    CheckBought();
  }
};

}  // namespace

// Makes the four vendors first and stops with a mismatch if one is refused, as Step picks from the
// full list. Class 147 is the one Step also gambles with. The same seed repeats the same choices.
NpcSoakResult NpcStoreSoak(u32 seed, u64 ops) {
  Soak soak(seed);
  for (i32 cls : {148, 147, 154, 178}) {
    const u32 id = soak.s.MakeNpc(cls);
    if (!id) {
      soak.Fail("no vendor of class " + std::to_string(cls));
      return soak.r;
    }
    soak.npcs.push_back(id);
  }
  while (soak.r.ops < ops) soak.Step();
  return soak.r;
}

}  // namespace vqsrv
