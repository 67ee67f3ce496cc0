/*
 * Keeps each client's picture of the world in step with the rooms around its player, moves players
 * between levels and acts, builds act records and frees a game's units. A client sees the rooms
 * adjacent to its view room. An update first sends removals and changes for the rooms the client
 * already has, and then moves the view, which loads rooms that became adjacent and unloads those
 * left behind. The lists of changed and removed units hang on the rooms and are shared by the
 * clients, so they must be cleared after the last client was served. An act change drops the view
 * to none, switches the act and sets the new room through the same view code.
 */
#include "VqGame/GAME/Level.h"
#include "VqGame/ITEMS/ItemMode.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonLevels.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterMsg.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// A borrowed array: it is filled in by the dungeon code and not freed here. The defaults make an
// empty list that loops zero times.
struct RoomList {
  GameRoom** rooms = nullptr;
  u32 count = 0;
};

// A null room gives an empty list. ClientChangeView relies on this: with no new room it finds each
// old room gone, and with no old room it finds each new one fresh, without a special case for
// either.
RoomList Adjacent(GameRoom* room) {
  RoomList list;
  if (room) DungeonGetAdjacentRooms(room, &list.rooms, &list.count);
  return list;
}

bool Holds(const RoomList& list, const GameRoom* room) {
  for (u32 i = 0; i < list.count; ++i)
    if (list.rooms[i] == room) return true;
  return false;
}

// Compares type and id, not pointers. A client without a player owns no unit, so the answer is
// then false.
bool IsOwnPlayer(const Unit* unit, ClientRecord* client) {
  Unit* own = ClientGetPlayerUnit(client, 0);
  return own && UnitGetType(own) == UnitGetType(unit) && UnitGetId(own) == UnitGetId(unit);
}

// The client knows a room by level id and tile corner, cut to 8 and 16 bits. Load and unload take
// them from the same source, so the unload names exactly the room that was loaded.
void RoomSendLoad(ClientRecord* client, GameRoom* room, bool load) {
  RoomCoords coords{};
  DungeonGetRoomCoords(room, &coords);
  const u8 level = static_cast<u8>(DungeonGetLevelId(room));
  const u16 x = static_cast<u16>(coords.nTileX), y = static_cast<u16>(coords.nTileY);
  if (load) SCmdSendLoadRoom(client, level, x, y);
  else SCmdSendUnloadRoom(client, level, x, y);
}

void ForEachRoomMonster(KGAMEDATA* game, GameRoom* room, void (*step)(KGAMEDATA*, Unit*)) {
  for (Unit* u = *DungeonGetRoomUnitList(room); u;) {
    // The link is read before step runs, so step may take the unit out of the room's list. The
    // list also holds players, objects and items, hence the type test.
    Unit* next = u->ptRoomNext;
    if (UnitGetType(u) == UNIT_MONSTER) step(game, u);
    u = next;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The per-frame update

void LevelSendRemovedUnits(GameRoom* viewRoom, ClientRecord* client) {
  Unit* own = ClientGetPlayerUnit(client, 0);
  // An updated client needs both a player and a view room. A missing one is fatal, so the view
  // must have been set before the first update.
  if (!viewRoom || !own) ERROR_HALT(__LINE__);
  // The act knows whether any of its rooms holds a removal this frame.
  if (viewRoom->ptOwnerAct && !viewRoom->ptOwnerAct->bPendingEntries) return;
  const RoomList around = Adjacent(viewRoom);
  for (u32 r = 0; r < around.count; ++r) {
    for (RoomPendingEntry* e = DungeonGetRoomPendingRemovals(around.rooms[r]); e; e = e->ptNext) {
      // The client keeps its own player when that unit leaves a room, so this removal is not told
      // to it. Other clients around the room still get it.
      if (e->dwUnitType == UnitGetType(own) && e->dwUnitId == UnitGetId(own)) continue;
      SCmdSendRemoveUnit(client, e->dwUnitType, e->dwUnitId);  // skips missiles
    }
  }
}

// Sends what changed about one unit. A unit flagged for reintroduction first goes out whole, and
// full tells the player and monster senders so. The client's own player skips that step and sends
// its state alone. Missiles send nothing here: a flagged one returns early, an unflagged one falls
// to the default case.
void LevelSendUnitToClient(Unit* unit, ClientRecord* client, KGAMEDATA* game) {
  if (!unit) ERROR_HALT(__LINE__);
  BOOL full = 0;
  if ((unit->dwFlags & LEVEL_UNIT_FLAG_REINTRODUCE) && !IsOwnPlayer(unit, client)) {
    if (UnitGetType(unit) == UNIT_MISSILE) return;
    SUnitSendToClient(game, unit, client);
    full = 1;
  }
  switch (unit->eType) {  // read directly: this runs for every changed unit and client
    case UNIT_PLAYER:
      PlrModesSendPlayerState(game, unit, client, full);
      break;
    case UNIT_MONSTER:
      MonsterSendUpdates(game, unit, client, full);
      break;
    case UNIT_OBJECT:
      ObjectsSendStateToClient(game, unit, client);
      break;
    case UNIT_ITEM:
      ItemModeSendGroundItemIfChanged(unit, client);
      break;
    default:
      break;
  }
}

void LevelSendRoomUnitsToClient(GameRoom* room, ClientRecord* client, KGAMEDATA* game) {
  // The link is read after the send, so the senders must leave the changed list as it is.
  // LevelClearChangedUnits unlinks it later, once the other clients have walked it too.
  for (Unit* u = *DungeonGetRoomChangedList(room, 0); u; u = u->ptChangedNext) LevelSendUnitToClient(u, client, game);
}

void LevelSendRoomChangesToClient(KGAMEDATA* game, GameRoom* viewRoom, ClientRecord* client) {
  const u8 act = ClientGetAct(client);
  WorldAct* record = act < GAME_ACTS ? game->apActs[act] : nullptr;
  // One flag stands for the whole act, so a quiet act costs a single test instead of a walk over
  // the adjacent rooms. A client whose act has no record gets nothing.
  if (!record || !record->bUnitsChanged) return;
  if (!viewRoom) ERROR_HALT(__LINE__);
  const RoomList around = Adjacent(viewRoom);
  for (u32 r = 0; r < around.count; ++r) LevelSendRoomUnitsToClient(around.rooms[r], client, game);
}

void ClientUpdateView(KGAMEDATA* game, ClientRecord* client) {
  if (!game || !client) return;
  Unit* unit = ClientGetPlayerUnit(client, 0);
  if (!unit) return;
  GameRoom* view = client->pViewRoom;
  GameRoom* here = UnitGetRoom(unit);
  // Removals and changes go out against the old view, since those are the rooms the client has
  // loaded. The new room's units follow in full when the view moves below.
  LevelSendRemovedUnits(view, client);
  LevelSendRoomChangesToClient(game, view, client);
  StatsForEachChanged(unit, unit, PlrMsgSendStat);
  if (unit->dwFlagsEx & LEVEL_UNIT_FLAGEX_ITEM_STATES) {
    // stand-in (item modes): the item states are sent by them; the pending
    // events they replace go now.
    EventRemoveUnitEventsOfType(game, unit, 2, 0);
    EventRemoveUnitEventsOfType(game, unit, 3, 0);
  }
  client->nFramesSinceRefresh += 1;
  if (here != view) {
    // A player without a room counts as being in level 0, so leaving level 3 for no room is
    // reported as 3 to 0. A step between two rooms of one level reports nothing but still moves
    // the view.
    const i32 oldLevel = view ? DungeonGetLevelId(view) : 0;
    const i32 newLevel = here ? DungeonGetLevelId(here) : 0;
    if (oldLevel != newLevel) {
      QuestsTriggerEvent3(game, oldLevel, newLevel, unit);
      NpcProxyTownLeft(game, unit, oldLevel, newLevel);
    }
    ClientChangeView(client, here);
  }
  ArenaSendChangedScores(game, client);
  if (UnitGetRoom(unit)) UnitMarkChanged(unit);
}

// ---------------------------------------------------------------------------
// The view

void RoomEnterClientView(KGAMEDATA* game, GameRoom* room, ClientRecord* client) {
  if (!room) ERROR_HALT(__LINE__);
  // The load message goes first, so the client has the room before units arrive in it. The client
  // is added before the count is tested: a count of 1 then means it is the first viewer, and the
  // monsters' events are scheduled again.
  RoomSendLoad(client, room, true);
  RoomAddClient(room, ClientRoomHandle(client));
  if (room->nNumClients <= 1) ForEachRoomMonster(game, room, MonsterRescheduleEvents);
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
    if (!IsOwnPlayer(u, client)) SUnitSendToClient(game, u, client);
}

// The mirror of entering: units are taken away while the client still has the room, then its
// handle is dropped, and the unload goes last. A count of 0 after the drop means that nobody
// watches the room any longer, which is when the monsters' events are removed.
void RoomLeaveClientView(KGAMEDATA* game, GameRoom* room, ClientRecord* client) {
  if (!room) ERROR_HALT(__LINE__);
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) SUnitRemoveFromClient(u, client);
  RoomRemoveClient(room, ClientRoomHandle(client));
  if (room->nNumClients == 0) ForEachRoomMonster(game, room, HirelingRemoveEvents);
  RoomSendLoad(client, room, false);
}

// Works on the difference of two adjacency lists. With old rooms A, B, C and new rooms B, C, D,
// room D is entered and then A is left, while B and C cause no traffic. A client without a game is
// fatal; the same room again does nothing.
void ClientChangeView(ClientRecord* client, GameRoom* newRoom) {
  KGAMEDATA* game = client ? client->pGame : nullptr;
  if (!game) ERROR_HALT(__LINE__);
  GameRoom* old = client->pViewRoom;
  if (newRoom == old) return;
  DungeonMovePlayerRoom(old, newRoom);
  DungeonMovePlayerLevel(old, newRoom);
  const RoomList newRooms = Adjacent(newRoom), oldRooms = Adjacent(old);
  for (u32 i = 0; i < newRooms.count; ++i)
    if (!Holds(oldRooms, newRooms.rooms[i])) RoomEnterClientView(game, newRooms.rooms[i], client);
  for (u32 i = 0; i < oldRooms.count; ++i) {
    GameRoom* room = oldRooms.rooms[i];
    if (Holds(newRooms, room)) continue;
    RoomLeaveClientView(game, room, client);
    // The old centre went: the player's own state goes out again.
    if (room == client->pViewRoom) PlrModesSendPlayerState(game, ClientGetPlayerUnit(client, 0), client, 0);
  }
  // Set after the loops because the test for the old centre above still needs the former view
  // room.
  client->pViewRoom = newRoom;
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (newRoom && player) {
    const i32 bit = DungeonGetListedLevelBit(DungeonGetLevelId(newRoom));
    // Adds the new level's bit to the player's mask; bits from levels visited before stay set.
    PlayerSetLevelListMask(player, PlayerGetLevelListMask(player) | static_cast<u32>(bit));
  }
}

void ClientSetViewRoom(ClientRecord* client, GameRoom* room) {
  if (!client) ERROR_HALT(__LINE__);
  if (room != client->pViewRoom) ClientChangeView(client, room);
  client->pViewRoom = room;
}

void LevelClearChangedUnits(KGAMEDATA* game) {
  for (WorldAct* act : game->apActs) {
    if (!act || !act->bUnitsChanged) continue;
    for (GameRoom* room = ActGetFirstRoom(act); room; room = room->ptNextInAct) {
      for (Unit* u = room->ptChangedUnits; u;) {
        Unit* next = u->ptChangedNext;
        // The unit's list flag, its link and the room's list head are reset together, so the unit
        // can be put on a list again in the next frame. The next link is saved first because it is
        // nulled here.
        SUnitClearChanges(game, u);
        u->dwFlags &= ~UNIT_FLAG_IN_CHANGED_LIST;
        u->ptChangedNext = nullptr;
        u = next;
      }
      room->ptChangedUnits = nullptr;
    }
    act->bUnitsChanged = 0;
  }
  ArenaClearChanged(game);
}

void LevelClearPendingRemovals(KGAMEDATA* game) {
  for (WorldAct* act : game->apActs) {
    if (!act || !act->bPendingEntries) continue;
    for (GameRoom* room = ActGetFirstRoom(act); room; room = room->ptNextInAct) RoomClearPendingRemovals(room);
    act->bPendingEntries = 0;
  }
}

void LevelRemoveClientFromRooms(GameRoom* viewRoom, ClientRecord* client) {
  if (!client) ERROR_HALT(__LINE__);
  const RoomList around = Adjacent(viewRoom);
  // Drops the client's handle without sending anything, unlike RoomLeaveClientView. A null view
  // room gives an empty list and changes nothing.
  for (u32 i = 0; i < around.count; ++i) RoomRemoveClient(around.rooms[i], ClientRoomHandle(client));
}

// Looks for the handle that RoomEnterClientView put on the unit's room, so the answer follows the
// view as last set, not the player's present room.
BOOL ClientSeesUnit(Unit* unit, ClientRecord* client) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room || !client) return 0;
  for (u32 i = 0; i < room->nNumClients; ++i)
    if (room->phClients[i] == ClientRoomHandle(client)) return 1;
  return 0;
}

void ClientSendUnitIfOutOfView(ClientRecord* client, Unit* unit) {
  if (!client || !unit || !client->pViewRoom) ERROR_HALT(__LINE__);
  if (IsOwnPlayer(unit, client)) return;
  GameRoom* room = SUnitGetPreviousRoom(client->pGame, unit);
  if (!room || Holds(Adjacent(client->pViewRoom), room)) return;
  SUnitSendToClient(client->pGame, unit, client);
}

// ---------------------------------------------------------------------------
// Act records

void LevelCreateAct(KGAMEDATA* game, u8 act) {
  if (!game || act >= GAME_ACTS) ERROR_HALT(__LINE__);
  // A game with arena flag 2 takes the arena's level in place of the act's town.
  const i32 town = ArenaTestFlag2(game) ? static_cast<i32>(ArenaGetLevel(game)) : DungeonGetTownLevelId(act);
  game->apActs[act] =
      ActCreate(act, game->dwInitSeed, 0, game, game->bDifficulty, game->pMemPool, town, nullptr, nullptr);
  // Runs after the record is stored, so the quest code can already reach the act through the game.
  QuestsActCreated(game, act);
}

void LevelEnsureAct(KGAMEDATA* game, u8 act) {
  if (!game || act >= GAME_ACTS) ERROR_HALT(__LINE__);
  if (!game->apActs[act]) LevelCreateAct(game, act);
}

void LevelSendActInfo(KGAMEDATA* game, ClientRecord* client) {
  const u8 act = ClientGetAct(client);
  WorldAct* record = act < GAME_ACTS ? game->apActs[act] : nullptr;
  if (!record) ERROR_HALT(__LINE__);
  // The seed sent is the one LevelCreateAct gave to ActCreate, so client and server build the act
  // from the same number.
  SCmdSendActInfo(client, act, game->dwInitSeed, game->dwObjectGroupInfo,
                  static_cast<u16>(ActGetTownLevelId(record)));
  u32 a = 0, b = 0;
  u8 c = 0;
  EnvironmentGetActValues(record, &a, &b, &c);
  SCmdSendEnvironment(client, a, b, c);
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Warps and act changes

namespace {
constexpr u16 kEntryFreeMask = 0x1C89;
constexpr i32 kEntryRingStep = 5;
constexpr u8 kDropAct = 0x05;
}  // namespace

GameRoom* LevelFindEntrySquare(WorldAct* act, i32 levelId, i32 entryKind, Unit* unit, i32* x, i32* y) {
  if (!act || !unit || !x || !y) ERROR_HALT(__LINE__);
  GameRoom* room = DungeonFindLevelEntryPosition(act, levelId, entryKind, x, y, UnitGetSizeX(unit));
  if (!room) return nullptr;
  WorldPoint p{*x, *y};
  // The search starts at the entry position and may end in another room, so room and point are
  // replaced together. If it fails, *x and *y still hold the entry position and not a free square:
  // callers must test the returned room first.
  room = CollisionFindFreeCoordEx(room, &p, UnitGetSizeX(unit), kEntryFreeMask, kEntryRingStep);
  if (!room) return nullptr;
  *x = p.nX;
  *y = p.nY;
  return room;
}

void LevelWarpPlayer(KGAMEDATA* game, Unit* unit, i32 levelId, i32 entryKind) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  const i32 act = DungeonGetActFromLevelId(levelId);
  ClientRecord* client = SUnitGetClient(unit);
  if (!client) ERROR_HALT(__LINE__);
  // Across acts the whole job goes to LevelChangeAct. Inside the act the entry position is passed
  // to SUnitTeleport as found, without the free-square search that an act change makes.
  if (act != ClientGetAct(client)) {
    // Room and level are read before the move, as the unit stands elsewhere afterwards. An
    // unchanged room means that the act change did not happen, and no level change is reported.
    GameRoom* before = UnitGetRoom(unit);
    const i32 oldLevel = before ? DungeonGetLevelId(before) : 0;
    LevelChangeAct(game, client, levelId, entryKind);
    // The act change sets the view itself, so the view update sees no level change.
    if (GameRoom* after = UnitGetRoom(unit); after && after != before)
      NpcProxyTownLeft(game, unit, oldLevel, DungeonGetLevelId(after));
    return;
  }
  WorldAct* record = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
  if (!record) ERROR_HALT(__LINE__);
  i32 x = 0, y = 0;
  GameRoom* room = DungeonFindLevelEntryPosition(record, levelId, entryKind, &x, &y, UnitGetSizeX(unit));
  if (room) SUnitTeleport(game, unit, room, x, y, 0, 0);
}

void LevelChangeAct(KGAMEDATA* game, ClientRecord* client, i32 levelId, i32 entryKind) {
  if (!game || !client) ERROR_HALT(__LINE__);
  if (ArenaTestFlag2(game)) return;
  const i32 act = DungeonGetActFromLevelId(levelId);
  if (act < 0 || act >= static_cast<i32>(GAME_ACTS) || act == ClientGetAct(client)) ERROR_HALT(__LINE__);
  // The record must exist before the entry search, which needs the act's rooms. It stays built
  // even if the search finds nothing.
  LevelEnsureAct(game, static_cast<u8>(act));
  ClientSetState(client, CLIENT_STATE_CHANGING_ACT);
  Unit* unit = ClientGetPlayerUnit(client, 0);
  if (!unit) ERROR_HALT(__LINE__);
  StatesRemoveListed(unit);
  WorldAct* record = game->apActs[act];
  WorldPoint p{};
  GameRoom* room = LevelFindEntrySquare(record, levelId, entryKind, unit, &p.nX, &p.nY);
  if (!room) {
    // Nothing went out yet: the client plays on in the act it never left.
    ClientSetState(client, CLIENT_STATE_PLAYING);
    return;
  }
  auto* path = static_cast<UnitPath*>(unit->hPath);
  // Kept now, because the unit has no room once its path is cleared in the next step. The
  // visibility update between the two placements needs the old room handed to it.
  GameRoom* oldRoom = UnitGetRoom(unit);
  if (!PathSetUnitPosition(path, 0, nullptr, 0, 0)) ERROR_HALT(__LINE__);
  SUnitUpdateVisibility(game, unit, oldRoom);
  if (!PathSetUnitPosition(path, 0, room, p.nX, p.nY)) ERROR_HALT(__LINE__);
  // The old rooms must be unloaded while client and unit still carry the old act, and before the
  // client is told to drop it.
  ClientSetViewRoom(client, nullptr);
  SCmdSendByte(client, kDropAct);
  // The act is held in three places, the client, the unit's number and the unit's record pointer,
  // and they must change together. LevelSendActInfo reads the client's, so this comes before it.
  ClientSetAct(client, static_cast<u8>(act));
  unit->nAct = static_cast<u8>(act);
  unit->pAct = record;
  LevelSendActInfo(game, client);
  // The room loads follow the act information, since they only make sense to the client within the
  // new act.
  ClientSetViewRoom(client, room);
  UnitMarkChanged(unit);
  unit->dwFlagsEx |= SUNIT_FLAGEX_JUMPED;
  SUnitUpdateVisibility(game, unit, nullptr);
  UnitMarkChanged(unit);
  PlayerPetsOnOwnerMoved(game, unit, p.nX, p.nY);
}

// ---------------------------------------------------------------------------

void LevelFreeGameUnits(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  MonsterRemoveAll(game);
  SUnitRemoveAllOfType(game, UNIT_OBJECT);
  PlayerRemoveAll(game);
  ItemsRemoveAllItems(game);
  SUnitRemoveAllOfType(game, UNIT_MISSILE);
  // The store itself: what the passes above stepped over (items held by an
  // item that went first), then the room tiles.
  for (u32 type = UNIT_PLAYER; type < UNIT_ROOMTILE; ++type) SUnitRemoveAllOfType(game, type);
  SUnitRemoveAllRoomTiles(game);
}
