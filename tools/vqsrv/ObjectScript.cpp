/*
 * Drives the objects of one game from text commands and turns what happens into answer lines. A
 * command line is split into words, and either advances the game frame by frame or is matched
 * against the one-shot commands, whose answer comes back as a single string that is cut into
 * lines. Coordinates are offsets from the corner of the current level, so building or populating a
 * level changes where later commands act. The last mode seen of each object made or used here is
 * kept, and running frames reports only departures from it. Players are known by name and each has
 * a client record, whose queue is turned into text once a frame.
 */
#include "ObjectScript.h"

#include <sstream>

#include "SrvScript.h"

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"

namespace vqsrv {

namespace {

// The range is checked on the 64-bit value before it is narrowed, so the bounds must fit the
// caller's use of an i32. On failure the output keeps its old value.
bool Int(const std::string& t, i64 low, i64 high, i32* out) {
  i64 v = 0;
  if (!ScriptNumber(t, low, high, &v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

// Takes the lowest byte first and drops the padding spaces: 0x20317068 gives the bytes 'h', 'p',
// '1' and a space, so "hp1".
std::string Code(u32 code) {
  std::string c;
  for (i32 i = 0; i < 4; ++i) c += static_cast<char>((code >> (8 * i)) & 0xFF);
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// The items lying in the room and its neighbours.
std::map<u32, u32> ItemsNear(GameRoom* room) {
  std::map<u32, u32> out;
  if (!room) return out;
  GameRoom** rooms = nullptr;
  u32 n = 0;
  DungeonGetAdjacentRooms(room, &rooms, &n);
  std::vector<GameRoom*> all(rooms, rooms + n);
  // The neighbours are copied into an own list so that the room itself can be added. Should it be
  // among them already, the unit id as key still keeps each item once.
  all.push_back(room);
  for (GameRoom* r : all)
    for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
      if (u->eType == UNIT_ITEM)
        if (const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(u->dwClassId)))
          out[u->dwUnitId] = row->dwCode;
  return out;
}

}  // namespace

// Starts in the town of act 0. Only the corner of the town's rectangle is kept; its width and
// height are dropped.
ObjectsSession::ObjectsSession(u32 seed, u8 difficulty) : m_world(seed) {
  m_world.Game()->bDifficulty = difficulty;
  i32 w = 0, h = 0;
  m_world.TownRect(&m_cornerX, &m_cornerY, &w, &h);
  m_level = DungeonGetTownLevelId(0);
}

// Runs while the world member is still alive. The player's pointer to its client is cleared and
// the queue emptied before the record is freed, so that no player data points at a freed record
// while the world is torn down afterwards.
ObjectsSession::~ObjectsSession() {
  KGAMEDATA* game = m_world.Game();
  for (ClientRecord* c : m_clients) {
    if (Unit* p = ClientGetPlayerUnit(c, 0)) UnitGetPlayerData(p)->pClient = nullptr;
    ClientQueueFreeAll(c);
    ClientUnlinkAndFree(game, c);
  }
}

// Town rooms are looked up through the world, those of another level by a search from its first
// room. Null means that no room was found there, and callers answer with an error.
GameRoom* ObjectsSession::RoomAt(i32 x, i32 y) {
  if (m_level == DungeonGetTownLevelId(0)) return m_world.TownRoomAt(x, y);
  GameRoom* first = m_world.FirstRoomOfLevel(m_level);
  return first ? RoomFindContainingPoint(first, x, y) : nullptr;
}

std::string ObjectsSession::Describe(u32 id) {
  Unit* o = SUnitFindUnit(m_world.Game(), UNIT_OBJECT, id);
  if (!o) return "error: no object " + std::to_string(id);
  const auto* d = static_cast<ObjectData*>(o->uTypeData);
  std::ostringstream s;
  // The object's code is widened to u32 because a stream would print a byte as a character.
  s << "object " << id << " class " << o->dwClassId << " mode " << o->dwMode << " sel "
    << ((o->dwFlags & OBJECT_FLAG_SELECTABLE) ? 1 : 0) << " att " << ((o->dwFlags & OBJECT_FLAG_ATTACKABLE) ? 1 : 0)
    << " param " << static_cast<u32>(d->nObjectCode1);
  return s.str();
}

// Each command is matched by its word, its word count and its number ranges together. A known
// command with a bad number therefore matches nothing and falls through to the empty string at the
// end, which Run reports as an unknown command.
std::string ObjectsSession::Answer(const std::vector<std::string>& w) {
  KGAMEDATA* game = m_world.Game();
  const std::string& c = w[0];
  i32 a = 0, b = 0, n = 0;
  if (c == "level" && w.size() == 2 && Int(w[1], 1, 1023, &a)) {
    const i32 rooms = m_world.BuildLevel(a, &m_cornerX, &m_cornerY);
    if (rooms < 0) return "error: level " + w[1] + " is not one of act 0";
    m_level = a;
    return "level " + w[1] + " rooms " + std::to_string(rooms);
  }
  if (c == "new" && w.size() >= 4 && Int(w[1], -100000, 100000, &n) && Int(w[2], 0, 100000, &a) &&
      Int(w[3], 0, 100000, &b)) {
    u32 mode = 0;
    bool flag80 = false;
    for (std::size_t i = 4; i < w.size(); ++i) {
      i32 m = 0;
      // A "mode" with no number after it, or with one above 255, is not consumed here and ends in
      // the error branch, which names the word "mode". The extra increment skips the number.
      if (w[i] == "mode" && i + 1 < w.size() && Int(w[i + 1], 0, 255, &m)) {
        mode = static_cast<u32>(m);
        ++i;
      } else if (w[i] == "flag80") {
        flag80 = true;
      } else {
        return "error: new takes CLASS X Y [mode M] [flag80], not " + w[i];
      }
    }
    const i32 x = m_cornerX + a, y = m_cornerY + b;
    GameRoom* room = RoomAt(x, y);
    if (!room) return "error: no active room holds " + std::to_string(x) + " " + std::to_string(y);
    Unit* o = SUnitCreate(game, UNIT_OBJECT, n, x, y, room, SUNIT_CREATE_PLACE, mode, 0);
    if (!o) return "refused";
    if (flag80) {
      // The flag holds from before the init: the init runs again with it.
      o->dwFlags |= OBJECT_FLAG_NO_PREOPERATE;
      // Creation has already run once and may have moved the object to another mode, so the
      // requested one is put back before the second init. Modes from 8 up start at 0: "mode 3"
      // stays 3, "mode 9" becomes 0.
      o->dwMode = mode < 8 ? mode : 0;
      ObjectsInit(game, o, o->dwUnitId, room, x, y);
    }
    // Recorded after creation, so the mode the object starts in is not reported as a change by the
    // next frames.
    m_modes[o->dwUnitId] = o->dwMode;
    return Describe(o->dwUnitId);
  }
  if (c == "populate" && w.size() == 2 && Int(w[1], 1, 1023, &a)) {
    const std::vector<GameRoom*> rooms = m_world.PopulateLevel(a);
    if (rooms.empty()) return "error: level " + w[1] + " is not one of act 0";
    i32 x = 0, y = 0;
    // Populating gives the rooms but not the corner, which this call fetches so that later X and Y
    // count from this level.
    m_world.BuildLevel(a, &x, &y);
    m_level = a;
    m_cornerX = x;
    m_cornerY = y;
    // Keyed by unit id, so the lines come out in id order whatever the order of the rooms and
    // their unit lists.
    std::map<u32, std::string> lines;
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext) {
        if (u->eType != UNIT_OBJECT) continue;
        std::ostringstream o;
        o << "object " << u->dwUnitId << " class " << u->dwClassId << " mode " << u->dwMode << " x " << UnitGetX(u)
          << " y " << UnitGetY(u) << " param " << static_cast<u32>(static_cast<ObjectData*>(u->uTypeData)->nObjectCode1);
        lines[u->dwUnitId] = o.str();
        m_modes[u->dwUnitId] = u->dwMode;
      }
    std::string out = "level " + w[1] + " rooms " + std::to_string(rooms.size()) + " objects " +
                      std::to_string(lines.size());
    for (const auto& [id, line] : lines) out += "\n" + line;
    return out;
  }
  if (c == "trap" && w.size() == 2 && Int(w[1], 0, 0x7FFFFFFF, &a)) {
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(a));
    if (!o) return "error: no object " + w[1];
    // The same byte is read differently by command: here the low seven bits are the trap and the
    // top bit the lock, so 133 answers "trap 5 locked 1". The well command prints the whole byte
    // as charges, and the portal command stores a level id in it.
    const u8 p = static_cast<ObjectData*>(o->uTypeData)->nObjectCode1;
    return "trap " + std::to_string(p & 0x7F) + " locked " + std::to_string(p >> 7);
  }
  if (c == "well" && w.size() == 2 && Int(w[1], 0, 0x7FFFFFFF, &a)) {
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(a));
    if (!o) return "error: no object " + w[1];
    return "charges " + std::to_string(static_cast<ObjectData*>(o->uTypeData)->nObjectCode1) + " mode " +
           std::to_string(o->dwMode);
  }
  auto player = [&](const std::string& name) -> Unit* {
    const auto it = m_players.find(name);
    return it == m_players.end() ? nullptr : SUnitFindUnit(game, UNIT_PLAYER, it->second);
  };
  if (c == "party" && w.size() == 3) {
    Unit* pa = player(w[1]);
    Unit* pb = player(w[2]);
    if (!pa || !pb) return "error: no player " + (pa ? w[2] : w[1]);
    u16 id = SUnitGetPartyId(pa);
    // 0xFFFF means that the first player has no party. One is then made with that player as its
    // first member; otherwise the second player joins the existing party.
    if (id == 0xFFFF) {
      id = PartyCreate(game);
      PartyAddMember(game, id, pa);
    }
    PartyAddMember(game, id, pb);
    return "party " + std::to_string(id);
  }
  if (c == "portal" && w.size() == 4 && Int(w[2], 0, 100000, &a) && Int(w[3], 0, 100000, &b)) {
    Unit* p = player(w[1]);
    if (!p) return "error: no player " + w[1];
    const i32 x = m_cornerX + a, y = m_cornerY + b;
    GameRoom* room = RoomAt(x, y);
    if (!room) return "error: no active room holds " + std::to_string(x) + " " + std::to_string(y);
    const i32 town = DungeonGetTownLevelId(0);
    Unit* portal = nullptr;
    if (!SkillsCreatePortalObject(game, p, room, x, y, town, &portal, 59, 0) || !portal) return "refused";
    // The other end of the portal is reached as the owner of the new one. It may be null, and the
    // answer then shows "-" in place of its id.
    Unit* twin = SUnitGetOwner(game, portal);
    // Only this end gets the town's level id in its code byte, while both ends are marked with the
    // player's id.
    static_cast<ObjectData*>(portal->uTypeData)->nObjectCode1 = static_cast<u8>(town);
    ObjectsSetOwnerId(portal, static_cast<i32>(p->dwUnitId));
    if (twin) ObjectsSetOwnerId(twin, static_cast<i32>(p->dwUnitId));
    PlayerSetPortalId(p, portal->dwUnitId);
    m_modes[portal->dwUnitId] = portal->dwMode;
    if (twin) m_modes[twin->dwUnitId] = twin->dwMode;
    return "portal " + std::to_string(portal->dwUnitId) + " " + (twin ? std::to_string(twin->dwUnitId) : "-");
  }
  if (c == "waypoint" && w.size() == 4 && Int(w[2], 0, 0x7FFFFFFF, &a) && Int(w[3], 0, 1023, &b)) {
    Unit* p = player(w[1]);
    if (!p) return "error: no player " + w[1];
    GameRoom* before = UnitGetRoom(p);
    ObjectsWaypointTravel(game, p, static_cast<u32>(a), b);
    GameRoom* after = UnitGetRoom(p);
    // The result is judged by whether the player's room changed, not by a return value of the
    // travel call. A player left in the same room answers 0, and one left without a room answers
    // level 0.
    return "result " + std::to_string(after != before ? 1 : 0) + " level " +
           std::to_string(after ? DungeonGetLevelId(after) : 0);
  }
  if (c == "use" && w.size() == 3 && Int(w[2], 0, 0x7FFFFFFF, &a)) {
    Unit* p = player(w[1]);
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(a));
    if (!p || !o) return !p ? "error: no player " + w[1] : "error: no object " + w[2];
    static constexpr i32 kStats[] = {6, 7, 8, 9, 10};
    i32 stats[5];
    for (i32 i = 0; i < 5; ++i) stats[i] = StatsGetUnitStat(p, kStats[i], 0);
    // Stats and nearby items are noted before operating, because the answer lists only what
    // differs afterwards. An item counts as a drop when its id was not there before, so items
    // already on the ground are left out.
    const std::map<u32, u32> items = ItemsNear(UnitGetRoom(o));
    // Cleared first, so that a nonzero value afterwards comes from this operation and not from an
    // earlier one.
    p->wPendingEvent = 0;
    i32 handled = 0;
    const i32 r = ObjectsOperate(game, p, UNIT_OBJECT, static_cast<u32>(a), &handled);
    // Looked up again because operating may remove the object, which would leave the old pointer
    // dangling. If it is gone, the mode reads "-" and no drops are listed.
    o = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(a));
    std::string out = "operate " + std::to_string(r) + " mode " + (o ? std::to_string(o->dwMode) : std::string("-"));
    if (p->wPendingEvent) out += "\nevent " + w[1] + " " + std::to_string(p->wPendingEvent);
    for (i32 i = 0; i < 5; ++i) {
      const i32 v = StatsGetUnitStat(p, kStats[i], 0);
      if (v != stats[i]) out += "\nstat " + w[1] + " " + std::to_string(kStats[i]) + " " + std::to_string(v);
    }
    if (o)
      for (const auto& [id, code] : ItemsNear(UnitGetRoom(o)))
        if (!items.count(id)) out += "\ndrop " + std::to_string(id) + " " + Code(code);
    if (o) m_modes[o->dwUnitId] = o->dwMode;
    return out;
  }
  // Ids may use all 32 bits: 4294967295 is held as -1 in the i32 and turns back into 4294967295 in
  // the cast.
  if (c == "show" && w.size() == 2 && Int(w[1], 0, 0xFFFFFFFFll, &a)) return Describe(static_cast<u32>(a));
  if (c == "player" && (w.size() == 4 || (w.size() == 5 && w[4] == "cursor")) && Int(w[2], 0, 100000, &a) &&
      Int(w[3], 0, 100000, &b)) {
    const i32 x = m_cornerX + a, y = m_cornerY + b;
    GameRoom* room = RoomAt(x, y);
    if (!room) return "error: no active room holds " + std::to_string(x) + " " + std::to_string(y);
    if (m_clients.size() >= 8) return "error: a game holds 8 players";
    // Client ids start at 2, so the first player gets 2 and the second 3. The client's name is cut
    // to 15 characters, while commands find the player by the full word.
    ClientRecord* client =
        ClientCreate(game, static_cast<u32>(m_clients.size()) + 2, 0, w[1].substr(0, 15).c_str(), "");
    if (!client) return "error: no client record";
    Unit* p = SUnitCreate(game, UNIT_PLAYER, 0, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
    if (!p) {
      ClientUnlinkAndFree(game, client);
      return "error: no player made";
    }
    // The record joins the list only once its unit exists. The failure path above frees it itself,
    // so the destructor must not see it as well.
    m_clients.push_back(client);
    UnitGetPlayerData(p)->pClient = client;
    ClientSetPlayerUnit(client, p);
    ClientSetState(client, CLIENT_STATE_PLAYING);
    ClientSetViewRoom(client, room);
    // The cursor holds the player's own unit as a stand-in item: only its
    // presence counts.
    if (w.size() == 5 && p->pInventory) p->pInventory->cursorItem = p;
    // A name used again refers to the newer player from here on. The older one's client stays in
    // the list, still gets its frame updates and still counts towards the eight.
    m_players[w[1]] = p->dwUnitId;
    return "unit 0 " + std::to_string(p->dwUnitId);
  }
  if (c == "operate" && (w.size() == 2 || (w.size() == 4 && w[2] == "by")) && Int(w[1], 0, 0xFFFFFFFFll, &a)) {
    // Stays null when no player is named, and the object is then operated with no unit behind it.
    Unit* by = nullptr;
    if (w.size() == 4) {
      const auto it = m_players.find(w[3]);
      if (it == m_players.end()) return "error: no player " + w[3];
      by = SUnitFindUnit(game, UNIT_PLAYER, it->second);
    }
    const i32 r = ObjectsOperateFromUnit(game, by, UNIT_OBJECT, static_cast<u32>(a));
    Unit* o = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(a));
    return "operate " + std::to_string(r) + " mode " + (o ? std::to_string(o->dwMode) : std::string("-"));
  }
  if (c == "shrine" && w.size() == 3 && Int(w[1], -1000, 1000, &a) && Int(w[2], 0, 1023, &b))
    return "shrine " + std::to_string(ObjectsPickShrine(a, game, b, nullptr));
  return "";
}

// Bad commands are reported as answer lines, so the return value is true in every case and the
// last parameter is unused. A blank line gives no answer at all.
bool ObjectsSession::Run(const std::string& line, std::vector<std::string>* out, std::string*) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (w.empty()) return true;
  KGAMEDATA* game = m_world.Game();
  i32 n = 0;
  if (w[0] == "frames" && w.size() == 2 && Int(w[1], 1, 100000, &n)) {
    for (i32 i = 0; i < n; ++i) {
      // The counter rises before the events run, so lines carry the number of the frame that
      // caused them. From frame 10, "frames 2" runs 11 and 12 and ends with "frame 12".
      ++game->nFrame;
      EventRunFrame(game);
      for (auto& [id, mode] : m_modes) {
        Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id);
        // Compared once a frame, so an object that changes and returns within one frame prints
        // nothing. One that no longer exists is skipped but keeps its entry.
        if (!o || o->dwMode == mode) continue;
        mode = o->dwMode;
        out->push_back(std::to_string(game->nFrame) + " object " + std::to_string(id) + " mode " +
                       std::to_string(mode));
      }
      // The frame's update to each player's client, as the server sends it.
      for (ClientRecord* client : m_clients) {
        Unit* p = ClientGetPlayerUnit(client, 0);
        if (!p || !UnitGetRoom(p)) continue;
        // Whatever was queued earlier is thrown away, so the lines below show only this frame's
        // room changes.
        ClientQueueFreeAll(client);
        LevelSendRoomChangesToClient(game, UnitGetRoom(p), client);
        for (const std::string& line : ScriptTakeSent(client, std::to_string(game->nFrame) + " s2c "))
          out->push_back(line);
      }
      // Done after the loop over the clients, since clearing inside it would take the changes away
      // from the players still to be served.
      LevelClearChangedUnits(game);
    }
    out->push_back("frame " + std::to_string(game->nFrame));
    return true;
  }
  std::string answer = Answer(w);
  if (answer.empty()) answer = "error: no command \"" + line + "\"";
  // These commands already answer with the resulting mode. Refreshing all the kept modes, not just
  // that of the object named, stops the next frames from reporting side effects on other objects
  // as new.
  if (w[0] == "operate" || w[0] == "new")
    for (auto& [id, mode] : m_modes)
      if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id)) mode = o->dwMode;
  // Cuts the answer at each newline, so "operate 1 mode 1\ndrop 7 hp1" becomes two lines. The last
  // piece has no newline after it and ends the loop.
  for (std::size_t at = 0;;) {
    const std::size_t nl = answer.find('\n', at);
    out->push_back(answer.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return true;
}

}  // namespace vqsrv
