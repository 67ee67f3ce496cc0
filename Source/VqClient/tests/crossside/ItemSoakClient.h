// A client told the item-mode soak's town and player as a joining client
// would be, and the soak's messages handed to its cutter and dispatch; for
// the cross-side soak and the item actions' benchmark.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "SrvScript.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace itemsoak {

// The soak's player.
inline constexpr u32 kPlayer = 1;

// The stats the client was sent of its own player (0x1D-0x1F) since it was
// started.
inline std::set<i32>& SentOwnStats() {
  static std::set<i32> stats;
  return stats;
}

inline std::vector<u8> Bytes(const std::string& hex) {
  std::vector<u8> b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// Each "s2c HEX" line cut by the client's size rule, then dispatched; false
// when a line is not one whole message.
inline bool Dispatch(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("s2c ", 0) != 0) return false;
    const std::vector<u8> m = Bytes(line.substr(4));
    u32 size = 0;
    if (m.empty() || !NetGetServerMessageSize(m.data(), static_cast<u32>(m.size()), &size) || size != m.size())
      return false;
    if (m[0] == NetMsgOwnStat::kByteId || m[0] == NetMsgOwnStat::kWordId || m[0] == NetMsgOwnStat::kDwordId)
      SentOwnStats().insert(m[NetMsgOwnStat::kStat]);
    DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
  }
  return true;
}

// The soak's town as its client would be told it on joining: the act, the
// player's room and its neighbours, the player, the items lying there, his
// changed stats as a join sends them; the messages also into kept when
// given.
inline bool Join(KGAMEDATA* game, Unit* player, std::vector<std::vector<u8>>* kept = nullptr) {
  ClientRecord* client = SUnitGetClient(player);
  GameRoom* room = UnitGetRoom(player);
  if (!client || !room) return false;
  SCmdSendActInfo(client, 0, game->dwInitSeed, game->dwObjectGroupInfo, static_cast<u16>(DungeonGetTownLevelId(0)));
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  std::vector<GameRoom*> rooms{room};
  for (u32 i = 0; i < count; ++i)
    if (near[i] != room) rooms.push_back(near[i]);
  for (GameRoom* r : rooms) {
    RoomCoords coords{};
    DungeonGetRoomCoords(r, &coords);
    SCmdSendLoadRoom(client, static_cast<u8>(DungeonGetLevelId(r)), static_cast<u16>(coords.nTileX),
                     static_cast<u16>(coords.nTileY));
  }
  SCmdSendPlayerAppear(client, player->dwUnitId, static_cast<u8>(player->dwClassId), "Hero",
                       static_cast<u16>(UnitGetX(player)), static_cast<u16>(UnitGetY(player)));
  ClientSendOwnUnit(client, player);
  // The items lying about, as a client entering their rooms is shown them.
  for (GameRoom* r : rooms)
    for (Unit* u = r->ptUnitFirst; u; u = u->ptRoomNext)
      if (u->eType == UNIT_ITEM) SUnitSendToClient(game, u, client);
  StatsForEachChanged(player, player, PlrMsgSendStat);
  StatsClearModifiedStats(player);
  const std::vector<std::string> sent = vqsrv::ScriptTakeSent(client);
  if (kept)
    for (const std::string& line : sent) kept->push_back(Bytes(line.substr(4)));
  return Dispatch(sent) && GetPlayerUnit();
}

// The rest of a frame's update for the player's client around the soak's
// item announcements (sent): the units gone from its rooms first, then
// sent, then the ground items that changed and the player's changed stats;
// the frame's marks then cleared.
inline std::vector<std::string> FrameAround(KGAMEDATA* game, Unit* player, const std::vector<std::string>& sent) {
  ClientRecord* client = SUnitGetClient(player);
  // The soak's player never walks: his room is his client's view.
  GameRoom* view = UnitGetRoom(player);
  if (!client || !view) return sent;
  LevelSendRemovedUnits(view, client);
  std::vector<std::string> all = vqsrv::ScriptTakeSent(client);
  all.insert(all.end(), sent.begin(), sent.end());
  LevelSendRoomChangesToClient(game, view, client);
  StatsForEachChanged(player, player, PlrMsgSendStat);
  StatsClearModifiedStats(player);
  for (const std::string& s : vqsrv::ScriptTakeSent(client)) all.push_back(s);
  LevelClearChangedUnits(game);
  LevelClearPendingRemovals(game);
  return all;
}

}  // namespace itemsoak
