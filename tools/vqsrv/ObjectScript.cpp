#include "ObjectScript.h"

#include <sstream>

#include "SrvScript.h"

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

bool Int(const std::string& t, i64 low, i64 high, i32* out) {
  i64 v = 0;
  if (!ScriptNumber(t, low, high, &v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

}  // namespace

ObjectsSession::ObjectsSession(u32 seed, u8 difficulty) : m_world(seed) {
  m_world.Game()->bDifficulty = difficulty;
  i32 w = 0, h = 0;
  m_world.TownRect(&m_cornerX, &m_cornerY, &w, &h);
  m_level = DungeonGetTownLevelId(0);
}

ObjectsSession::~ObjectsSession() {
  KGAMEDATA* game = m_world.Game();
  for (ClientRecord* c : m_clients) {
    if (Unit* p = ClientGetPlayerUnit(c, 0)) UnitGetPlayerData(p)->pClient = nullptr;
    ClientQueueFreeAll(c);
    ClientUnlinkAndFree(game, c);
  }
}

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
  s << "object " << id << " class " << o->dwClassId << " mode " << o->dwMode << " sel "
    << ((o->dwFlags & OBJECT_FLAG_SELECTABLE) ? 1 : 0) << " att " << ((o->dwFlags & OBJECT_FLAG_ATTACKABLE) ? 1 : 0)
    << " param " << static_cast<u32>(d->nObjectCode1);
  return s.str();
}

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
      o->dwMode = mode < 8 ? mode : 0;
      ObjectsInit(game, o, o->dwUnitId, room, x, y);
    }
    m_modes[o->dwUnitId] = o->dwMode;
    return Describe(o->dwUnitId);
  }
  if (c == "show" && w.size() == 2 && Int(w[1], 0, 0xFFFFFFFFll, &a)) return Describe(static_cast<u32>(a));
  if (c == "player" && (w.size() == 4 || (w.size() == 5 && w[4] == "cursor")) && Int(w[2], 0, 100000, &a) &&
      Int(w[3], 0, 100000, &b)) {
    const i32 x = m_cornerX + a, y = m_cornerY + b;
    GameRoom* room = RoomAt(x, y);
    if (!room) return "error: no active room holds " + std::to_string(x) + " " + std::to_string(y);
    if (m_clients.size() >= 8) return "error: a game holds 8 players";
    ClientRecord* client =
        ClientCreate(game, static_cast<u32>(m_clients.size()) + 2, 0, w[1].substr(0, 15).c_str(), "");
    if (!client) return "error: no client record";
    Unit* p = SUnitCreate(game, UNIT_PLAYER, 0, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
    if (!p) {
      ClientUnlinkAndFree(game, client);
      return "error: no player made";
    }
    m_clients.push_back(client);
    UnitGetPlayerData(p)->pClient = client;
    ClientSetPlayerUnit(client, p);
    ClientSetState(client, CLIENT_STATE_PLAYING);
    ClientSetViewRoom(client, room);
    // The cursor holds the player's own unit as a stand-in item: only its
    // presence counts.
    if (w.size() == 5 && p->pInventory) p->pInventory->cursorItem = p;
    m_players[w[1]] = p->dwUnitId;
    return "unit 0 " + std::to_string(p->dwUnitId);
  }
  if (c == "operate" && (w.size() == 2 || (w.size() == 4 && w[2] == "by")) && Int(w[1], 0, 0xFFFFFFFFll, &a)) {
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

bool ObjectsSession::Run(const std::string& line, std::vector<std::string>* out, std::string*) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (w.empty()) return true;
  KGAMEDATA* game = m_world.Game();
  i32 n = 0;
  if (w[0] == "frames" && w.size() == 2 && Int(w[1], 1, 100000, &n)) {
    for (i32 i = 0; i < n; ++i) {
      ++game->nFrame;
      EventRunFrame(game);
      for (auto& [id, mode] : m_modes) {
        Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id);
        if (!o || o->dwMode == mode) continue;
        mode = o->dwMode;
        out->push_back(std::to_string(game->nFrame) + " object " + std::to_string(id) + " mode " +
                       std::to_string(mode));
      }
      // The frame's update to each player's client, as the server sends it.
      for (ClientRecord* client : m_clients) {
        Unit* p = ClientGetPlayerUnit(client, 0);
        if (!p || !UnitGetRoom(p)) continue;
        ClientQueueFreeAll(client);
        LevelSendRoomChangesToClient(game, UnitGetRoom(p), client);
        for (const std::string& line : ScriptTakeSent(client, std::to_string(game->nFrame) + " s2c "))
          out->push_back(line);
      }
      LevelClearChangedUnits(game);
    }
    out->push_back("frame " + std::to_string(game->nFrame));
    return true;
  }
  std::string answer = Answer(w);
  if (answer.empty()) answer = "error: no command \"" + line + "\"";
  if (w[0] == "operate" || w[0] == "new")
    for (auto& [id, mode] : m_modes)
      if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, id)) mode = o->dwMode;
  out->push_back(answer);
  return true;
}

}  // namespace vqsrv
