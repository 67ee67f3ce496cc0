/*
 * Carries out what happens when a unit operates a door, warp, portal, waypoint or item-giving
 * object. The handlers take an ObjOperateParams and treat the object's dwMode as a small state
 * machine: an operation in mode 0 typically opens or spends the object, and a later one sends the
 * player through. Movement goes either through the local Teleport helper, which looks for a free
 * square first, or through the warp calls for room tiles and levels. Waypoints take two steps:
 * operating one sends the player's waypoint data and sets the interact target, then
 * ObjectsWaypointTravel clears that target and makes the journey. Doors also share a
 * last-operation tick on the object, which limits how fast they can be toggled.
 */
#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjLocal.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kDoorPauseMs = 500;
constexpr u32 kPortalPauseMs = 5000;
// The mask contains the 0x8000 bit, so one Doorway result answers two questions: nonzero means
// something is there, and kDoorwayUnit tells whether that bit is among it.
constexpr u16 kDoorwayMask = 0x8180, kDoorwayUnit = 0x8000;
constexpr u16 kFreeMask = 0x1C09;
constexpr u16 kEventMoved = 8, kEventRefused = 19, kEventNoKey = 22;
constexpr i32 kTownPortalClass = 59, kLevelPortalClass = 60;
constexpr i32 kPortalState = 102, kPortalStateFrames = 75;
constexpr u32 kFlagExArrived = 0x10000;
constexpr u32 kPendingObject = 2;
constexpr u16 kNoParty = 0xFFFF;

// The last accepted operation's tick; 0 means never.
bool TooSoon(Unit* o, u32 now) {
  // The unsigned subtraction stays right when the tick counter wraps: last 0xFFFFFF00 and now 0x64
  // give 356, which is still inside the 500 ms pause.
  const u32 last = o->dwLastMessageTick;
  return last != 0 && now - last < kDoorPauseMs;
}
// A tick of 0 is stored as 1, because TooSoon would read 0 as no earlier operation.
void Stamp(Unit* o, u32 now) { o->dwLastMessageTick = now ? now : 1; }

// Returns the kDoorwayMask bits found under the object's rectangle, centred on its position and at
// least 1 by 1 even if the record gives a size of 0. An object without a room yields 0, which
// callers read as a clear doorway.
u16 Doorway(Unit* o) {
  GameRoom* room = UnitGetRoom(o);
  const ObjectsRecord* row = ObjectGetTxt(o);
  if (!room) return 0;
  return CollisionTestRect(room, UnitGetX(o), UnitGetY(o), std::max<i32>(1, row->nSizeX),
                           std::max<i32>(1, row->nSizeY), kDoorwayMask);
}

void StampFootprint(Unit* o) {
  if (GameRoom* room = UnitGetRoom(o)) UnitSetFootprint(o, room, UnitGetX(o), UnitGetY(o));
}

bool IsPlayer(Unit* u) { return u && u->eType == UNIT_PLAYER && u->uTypeData; }

// The player-only objects refuse other operators with a log line.
bool NeedsPlayer(ObjOperateParams* p) {
  if (IsPlayer(p->pPlayer)) return true;
  ObjLogOnce(kObjLogNotPlayer, p->nClass, "operated by a unit that is not a player: refused");
  return false;
}

// Accepts a null room and returns null for it, so callers can pass the result of UnitGetRoom
// directly.
Unit* FirstRoomTile(GameRoom* room) {
  for (Unit* u = room ? *DungeonGetRoomUnitList(room) : nullptr; u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) return u;
  return nullptr;
}

// The first room tile of the room, else of its neighbours in their order.
Unit* NearRoomTile(GameRoom* room) {
  if (Unit* t = FirstRoomTile(room)) return t;
  GameRoom** rooms = nullptr;
  u32 n = 0;
  if (room) DungeonGetAdjacentRooms(room, &rooms, &n);
  // With a null room n stays 0 and the loop does not run. The room itself is skipped if the list
  // holds it, since it was searched first.
  for (u32 i = 0; i < n; ++i)
    if (rooms[i] != room)
      if (Unit* t = FirstRoomTile(rooms[i])) return t;
  return nullptr;
}

// The partner of a portal is kept in its owner link. A missing owner, an owner that is not an
// object and a link to itself all come back as null, so callers have a single test for a portal
// without a partner.
Unit* LinkedPortal(KGAMEDATA* game, Unit* portal) {
  Unit* other = SUnitGetOwner(game, portal);
  return other && other->eType == UNIT_OBJECT && other != portal ? other : nullptr;
}

// Needs a player whose uTypeData is set; IsPlayer checks both and has to come first.
PlayerData* PData(Unit* player) { return static_cast<PlayerData*>(player->uTypeData); }

// True for 5000 ms after the tick in dwLastValueTick; a tick of 0 means there is nothing to wait
// for.
bool InRelationPause(Unit* player) {
  const u32 changed = PData(player)->dwLastValueTick;
  return changed != 0 && SrvGetTickCount() - changed < kPortalPauseMs;
}

// Tells the player about the refusal and returns 0, so a handler can leave with it in one
// statement.
i32 Refuse(Unit* player) {
  SUnitSetEventId(player, kEventRefused, 0);
  return 0;
}

// The room and the unit id are read before SUnitRemove, because the portal must not be touched
// after it. Setting the room's flag back to 1 undoes the 0 that ObjEventOpenLevelPortal sets.
void CloseOne(KGAMEDATA* game, Unit* portal) {
  GameRoom* room = UnitGetRoom(portal);
  if (room) DungeonAddRoomPendingEntry(room, kPendingObject, portal->dwUnitId);
  SUnitRemove(game, portal);
  if (room) DungeonSetRoomUnTileAllowed(room, 1);
}

void PortalState(Unit* player) {
  TimedStateParams t{nullptr, player, 0, 0, kPortalStateFrames, -1, 0, kPortalState, nullptr};
  SkillsSetUnitStateStats(&t);
}

// Moves the player to a free square near x, y. The search may settle on another room than the one
// asked for, so the teleport uses the room it returns. On false the player has not been moved and
// where is left unwritten; on true where holds the square actually used.
bool Teleport(KGAMEDATA* game, Unit* player, GameRoom* room, i32 x, i32 y, i32 size, WorldPoint* where) {
  WorldPoint at{x, y};
  GameRoom* spot = CollisionFindFreeCoord(room, &at, size, kFreeMask, 0);
  if (!spot) return false;
  // Unmarked, so the player's own client is sent the new position too.
  if (!SUnitTeleport(game, player, spot, at.nX, at.nY, 1, 0)) {
    ObjLogOnce(kObjLogTeleport, 0, "a teleport to a free square failed: the player stays");
    return false;
  }
  if (where) *where = at;
  return true;
}

i32 UnitSize(Unit* u) {
  const i32 s = UnitGetSizeX(u);
  return s > 0 ? s : 1;
}

}  // namespace

// ---- doors ----

i32 ObjOperateDoor(ObjOperateParams* p) {
  // Mode 0 is closed and holds a footprint, 2 is open, 5 is open with something in the doorway,
  // and 6 needs a key. Modes 1, 3 and 4 reach the default case and change nothing, not even the
  // tick.
  Unit* o = p->pObject;
  const u32 now = SrvGetTickCount();
  if (TooSoon(o, now) || o->dwMode > 6) return 1;
  u32 next = o->dwMode;
  switch (o->dwMode) {
    case 0:
      UnitClearFootprint(o);
      next = 2;
      break;
    case 2:
    case 5:
      if (const u16 there = Doorway(o)) {
        // A result of 0x8100 has the unit bit and leads to mode 4, 0x0100 leads to mode 5, and 0
        // closes the door. In the first two cases no footprint is laid, so the door does not
        // become solid on top of what stands there.
        if (there & kDoorwayUnit) {
          ObjSetMode(o, 4);
          Stamp(o, now);
          return 1;
        }
        // Mode 5 shares its case with mode 2, so the next accepted operation tries to close the
        // door again.
        next = 5;
      } else {
        StampFootprint(o);
        next = 0;
      }
      break;
    case 6:
      // The short circuit keeps the key call for real players. A failed attempt is not stamped, so
      // it starts no pause and the player can try again at once.
      if (!IsPlayer(p->pPlayer) || !ItemModeUseObjectKey(p->pGame, p->pPlayer)) {
        if (p->pPlayer) SUnitSetEventId(p->pPlayer, kEventNoKey, 0);
        return 1;
      }
      UnitClearFootprint(o);
      next = 2;
      break;
    default:
      return 1;
  }
  ObjSetMode(o, next);
  Stamp(o, now);
  return 1;
}

i32 ObjOperateDoorSimple(ObjOperateParams* p) {
  // Runs 0 to 1 on opening and 2 to 0 on closing. An operation during mode 1 matches neither
  // branch and is ignored.
  Unit* o = p->pObject;
  const u32 now = SrvGetTickCount();
  if (TooSoon(o, now)) return 1;
  if (o->dwMode == 0) {
    UnitClearFootprint(o);
    ObjSetMode(o, 1);
    Stamp(o, now);
    ObjScheduleModeOneEnd(p->pGame, o);
  } else if (o->dwMode == 2) {
    StampFootprint(o);
    ObjSetMode(o, 0);
    Stamp(o, now);
  }
  return 1;
}

void ObjectsRefreshDoor(KGAMEDATA* game, u32 objectId) {
  // Brings an open door's mode in line with its doorway: 5 if any masked bit is found, otherwise
  // 2. The tick is left alone, so a refresh does not delay the next operation, and a door in
  // another mode is not touched.
  Unit* o = game ? SUnitFindUnit(game, UNIT_OBJECT, objectId) : nullptr;
  if (!o || !o->uTypeData || (o->dwMode != 2 && o->dwMode != 5)) return;
  const u32 want = Doorway(o) ? 5 : 2;
  if (o->dwMode != want) ObjSetMode(o, want);
}

// ---- warps ----

i32 ObjOperateWarpThrough(ObjOperateParams* p) {
  // The first operation only opens the object, whoever performs it; going through takes another
  // one in mode 2, by a player.
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    ObjSetMode(o, 2);
  } else if (o->dwMode == 2 && NeedsPlayer(p)) {
    Unit* tile = FirstRoomTile(UnitGetRoom(o));
    if (!tile) {
      ObjLogOnce(kObjLogNoWarpTile, p->nClass, "its room has no warp tile: nobody goes through");
      return 1;
    }
    SUnitWarpPlayer(p->pGame, p->pPlayer, tile);
  }
  return 1;
}

i32 ObjOperateWarpThroughNear(ObjOperateParams* p) {
  // Differs from ObjOperateWarpThrough in passing through mode 1 and in accepting a tile from an
  // adjacent room. With no tile found, nothing happens.
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
  } else if (o->dwMode == 2 && NeedsPlayer(p)) {
    if (Unit* tile = NearRoomTile(UnitGetRoom(o))) SUnitWarpPlayer(p->pGame, p->pPlayer, tile);
  }
  return 1;
}

i32 ObjOperateWarpThroughOpened(ObjOperateParams* p) {
  // In mode 2 the opening branch of ObjOperateWarpThroughNear cannot be reached, so this variant
  // cannot open the object itself.
  if (p->pObject->dwMode != 2) return 0;
  return ObjOperateWarpThroughNear(p);
}

i32 ObjOperateTeleportToTwin(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!NeedsPlayer(p)) return 0;
  GameRoom* home = UnitGetRoom(o);
  if (!home) return 0;
  // The twin is another object of the same class. Comparing with o matters in the home room, where
  // the object would otherwise find itself.
  auto twinIn = [&](GameRoom* room) -> Unit* {
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext)
      if (u != o && u->eType == UNIT_OBJECT && u->dwClassId == o->dwClassId) return u;
    return nullptr;
  };
  Unit* twin = twinIn(home);
  // A twin in the home room wins; neighbours are searched in list order only when there is none.
  if (!twin) {
    GameRoom** rooms = nullptr;
    u32 n = 0;
    DungeonGetAdjacentRooms(home, &rooms, &n);
    for (u32 i = 0; i < n && !twin; ++i)
      if (rooms[i] != home) twin = twinIn(rooms[i]);
  }
  GameRoom* there = twin ? UnitGetRoom(twin) : nullptr;
  if (!there || !Teleport(p->pGame, p->pPlayer, there, UnitGetX(twin), UnitGetY(twin), 3, nullptr)) return 0;
  if (ClientRecord* client = ObjClientOf(p->pPlayer)) {
    // The room is read again after the teleport, since the free square may lie in another room
    // than the twin.
    GameRoom* now = UnitGetRoom(p->pPlayer);
    RoomCoords c{};
    DungeonGetRoomCoords(now, &c);
    SCmdSendLoadRoom(client, static_cast<u8>(DungeonGetLevelId(now)), static_cast<u16>(c.nTileX),
                     static_cast<u16>(c.nTileY));
  }
  UnitMarkChanged(p->pPlayer);
  p->pPlayer->dwFlagsEx |= kFlagExArrived;
  return 0;
}

// ---- portals ----

i32 ObjOperatePortal(ObjOperateParams* p) {
  KGAMEDATA* game = p->pGame;
  Unit* o = p->pObject;
  Unit* player = p->pPlayer;
  if (!IsPlayer(player)) {
    if (player) ObjLogOnce(kObjLogNotPlayer, p->nClass, "operated by a unit that is not a player: refused");
    return 0;
  }
  // A busy player is turned away without the refusal event that the checks below send.
  if (PlayerIsBusy(player)) return 0;
  // An owner of -1 marks a portal that is open without a party check. Hostility is forgiven only
  // for the player's own portal, while the relation pause applies to that one too.
  const i32 owner = ObjectsGetOwnerId(o);
  const bool own = owner == static_cast<i32>(player->dwUnitId);
  if (PlayerAnyHostile(game, player) && !own) return Refuse(player);
  if (InRelationPause(player)) return Refuse(player);
  // Someone else's portal needs a shared party. For owner 7 in party 3, a player in party 2 is
  // refused, and so is one with no party. If the owner's unit cannot be found, belonging to any
  // party is enough.
  if (owner != -1 && !own) {
    const u16 party = SUnitGetPartyId(player);
    if (party == kNoParty) return Refuse(player);
    Unit* ownerUnit = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(owner));
    if (ownerUnit && SUnitGetPartyId(ownerUnit) != party) return Refuse(player);
  }
  const i32 destination = ObjData(o)->nObjectCode1;
  Unit* linked = LinkedPortal(game, o);
  GameRoom* room = UnitGetRoom(o);
  if (room) {
    const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(destination);
    QuestRecord* quests = PlayerGetQuestFlags(game, player);
    if (!defs || !quests) return Refuse(player);
    const u32 ownPortal = PlayerGetPortalId(player);
    // The quest condition concerns linked portals of class 59 where neither end is the player's
    // own. A flag of 0 or less means the destination has no condition.
    if (static_cast<i32>(o->dwClassId) == kTownPortalClass && linked && o->dwUnitId != ownPortal &&
        linked->dwUnitId != ownPortal) {
      const i32 flag = game->bExpansion ? defs->nQuestFlagEx : defs->nQuestFlag;
      if (flag > 0 && !QUESTRECORDGetQuestState(quests, flag, 0)) return Refuse(player);
    }
  }
  GameRoom* target = nullptr;
  i32 tx = 0, ty = 0;
  // A partner that stands in a room gives the exact arrival point; otherwise the destination
  // level's entry is looked up, provided its act is in range and loaded.
  if (linked && UnitGetRoom(linked)) {
    target = UnitGetRoom(linked);
    tx = UnitGetX(linked);
    ty = UnitGetY(linked);
  } else if (DataTablesGetLevelsRecord(destination)) {
    const i32 act = DungeonGetActFromLevelId(destination);
    WorldAct* world = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
    target = world ? DungeonFindLevelEntryPosition(world, destination, 0, &tx, &ty, 3) : nullptr;
  }
  if (!target) return Refuse(player);
  ObjData(o)->nInteractType |= 0x5;
  // Read before the teleport, because afterwards the player's room is the destination.
  GameRoom* from = UnitGetRoom(player);
  if (from && DungeonIsTownRoom(from)) QuestsTriggerEvent3(game, DungeonGetLevelId(from), destination, player);
  WorldPoint at{};
  if (!Teleport(game, player, target, tx, ty, UnitSize(player), &at)) return 0;
  SUnitSetEventId(player, kEventMoved, 0);
  // Starts from the square Teleport really used, not from tx, ty. The client gets the same point,
  // 5 further on both axes: landing at 100, 200 gives 105, 205.
  StartModeXY(game, player, 0, 2, at.nX + 5, at.nY + 5, 0);
  if (ClientRecord* client = ObjClientOf(player))
    SCmdSendUnitModeAtPosition(client, UNIT_PLAYER, player->dwUnitId, 1, static_cast<u16>(at.nX + 5),
                               static_cast<u16>(at.nY + 5), 0, 0);
  // Arriving at the player's own portal from its partner uses up the pair. The quest call gets
  // linked while that unit still exists, so it must stay ahead of the second CloseOne; the stored
  // id is then cleared so that it does not name a removed unit.
  if (linked && static_cast<i32>(o->dwClassId) != kLevelPortalClass &&
      linked->dwUnitId == PlayerGetPortalId(player)) {
    CloseOne(game, o);
    A5Q5OnPortalRemoved(game, linked);
    CloseOne(game, linked);
    PlayerSetPortalId(player, 0);
  } else if ((!linked || static_cast<i32>(o->dwClassId) == kLevelPortalClass) && o->dwMode == 1) {
    // Reached when the pair was not closed: a portal in mode 1 that has no partner, or is of class
    // 60, gets its mode end scheduled on use.
    ObjScheduleModeOneEnd(game, o);
  }
  PortalState(player);
  return 0;
}

i32 ObjOperateLevelPortalPair(ObjOperateParams* p) {
  // After opening, levels 74 and 54 lead to each other. On another level no warp takes place, but
  // the quest objects' modes are still set.
  Unit* o = p->pObject;
  if (o->dwMode == 0) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
    return 0;
  }
  if (!NeedsPlayer(p)) return 0;
  const i32 level = ObjLevelOf(o);
  if (level == 74)
    LevelWarpPlayer(p->pGame, p->pPlayer, 54, 0);
  else if (level == 54)
    LevelWarpPlayer(p->pGame, p->pPlayer, 74, 11);
  A2Q4SetQuestObjectModes(p->pGame, level);
  return 0;
}

i32 ObjOperateActPortal(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode == 0 || !NeedsPlayer(p)) return 0;
  QuestRecord* quests = PlayerGetQuestFlags(p->pGame, p->pPlayer);
  // Either state 13 or state 0 of quest 22 is enough to pass.
  if (!quests || !(QUESTRECORDGetQuestState(quests, 22, 13) || QUESTRECORDGetQuestState(quests, 22, 0))) return 0;
  const i32 level = ObjLevelOf(o);
  QuestsActTravelObject(p->pGame, p->pPlayer, level, o);
  // Only level 102 warps from here. The waypoint of level 103 is activated first, and a missing
  // record skips that step without stopping the warp.
  if (level == 102) {
    u16 field = 0;
    if (WaypointRecord* record = PlayerGetWaypointFlags(p->pGame, p->pPlayer))
      if (WaypointGetIndexFromLevel(103, &field)) WaypointActivate(record, field);
    LevelWarpPlayer(p->pGame, p->pPlayer, 103, 0);
  }
  return 0;
}

i32 ObjOperateLevelWarp(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (!NeedsPlayer(p)) return 0;
  ObjData(o)->nInteractType |= 0x5;
  // Stays -1 for classes other than 100 and 377, which ends the operation before any lookup.
  i32 destination = -1;
  if (o->dwClassId == 100) destination = 73;
  if (o->dwClassId == 377) destination = ObjData(o)->nObjectCode1;
  if (destination < 0) return 0;
  // The level record is checked before the act is asked for; an unknown level becomes act -1 and
  // is refused by the range test, which also guards the apActs index.
  const i32 act = DataTablesGetLevelsRecord(destination) ? DungeonGetActFromLevelId(destination) : -1;
  if (act < 0 || act >= 5 || act >= static_cast<i32>(GAME_ACTS)) {
    ObjLogOnce(kObjLogDestinationAct, p->nClass, "its destination lies in no act below 5: refused");
    return 0;
  }
  i32 x = 0, y = 0;
  WorldAct* world = p->pGame->apActs[act];
  GameRoom* entry = world ? DungeonFindLevelEntryPosition(world, destination, 0, &x, &y, UnitSize(p->pPlayer))
                          : nullptr;
  if (!entry) {
    ObjLogOnce(kObjLogDestinationAct, p->nClass, "its destination has no entry: refused");
    return 0;
  }
  Teleport(p->pGame, p->pPlayer, entry, x, y, UnitSize(p->pPlayer), nullptr);
  return 0;
}

void ObjEventOpenLevelPortal(KGAMEDATA* game, Unit* o) {
  const i32 level = ObjLevelOf(o);
  // Level 111 gives class 125, 112 gives 126, and any other level 127.
  const i32 cls = level == 111 ? 125 : level == 112 ? 126 : 127;
  Unit* far = SkillsCreateDestinationPortal(game, nullptr, o, cls, ObjData(o)->nObjectCode1);
  if (!far) return;
  ObjData(far)->nInteractType |= 0x3;
  // Both ends have their room flag set to 0, and only once the far portal exists; if its creation
  // fails, the near room keeps its flag.
  if (GameRoom* r = UnitGetRoom(far)) DungeonSetRoomUnTileAllowed(r, 0);
  if (GameRoom* r = UnitGetRoom(o)) DungeonSetRoomUnTileAllowed(r, 0);
}

// ---- waypoints ----

i32 ObjOperateWaypoint(ObjOperateParams* p) {
  Unit* o = p->pObject;
  Unit* player = p->pPlayer;
  if (!IsPlayer(player)) return 1;
  WaypointRecord* record = PlayerGetWaypointFlags(p->pGame, player);
  u16 field = 0;
  // Activation comes before the mode test, so even the operation that merely opens the waypoint
  // records it for the player.
  if (record && WaypointGetIndexFromLevel(ObjLevelOf(o), &field)) WaypointActivate(record, field);
  if (o->dwMode == 0) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
  } else if ((o->dwMode == 1 || o->dwMode == 2) && !PlayerIsBusy(player) && record) {
    // The layout is one leading byte, four id bytes and sixteen record bytes, 21 in total. The id
    // goes lowest byte first: 0x01020304 is written as 04 03 02 01.
    u8 m[21] = {0x63};
    const u32 id = o->dwUnitId;
    for (i32 i = 0; i < 4; ++i) m[1 + i] = static_cast<u8>(id >> (8 * i));
    for (i32 i = 0; i < 16; ++i) m[5 + i] = record->abBytes[i];
    // These overwrite the first two bytes copied from the record, so they must follow the loop;
    // the other fourteen go out as stored.
    m[5] = 0x02;
    m[6] = 0x01;
    if (ClientRecord* client = ObjClientOf(player)) SCmdSendPrepared(client, m, sizeof m);
    SUnitSetInteractTarget(player, UNIT_OBJECT, o->dwUnitId);
  }
  return 1;
}

void ObjectsWaypointTravel(KGAMEDATA* game, Unit* player, u32 waypointId, i32 levelId) {
  if (!game || !IsPlayer(player)) return;
  Unit* o = SUnitFindUnit(game, UNIT_OBJECT, waypointId);
  if (!o || !o->uTypeData) return;
  // Checks that the id really names a waypoint by its operate function. The row number is bounded
  // before it indexes the table.
  const ObjectsRecord* row = ObjectGetTxt(o);
  if (!row || row->nOperateFn >= OBJECT_OPERATE_ROWS || ObjectOperateTable[row->nOperateFn] != ObjOperateWaypoint)
    return;
  // Done ahead of the destination checks, so a level of 0 or a refused choice also ends the
  // interaction.
  SUnitClearInteractTarget(player);
  u16 field = 0;
  const WaypointRecord* record = PlayerGetWaypointFlags(game, player);
  // The order matters: WaypointGetIndexFromLevel fills field, and record is tested for null,
  // before WaypointIsActivated uses them.
  if (levelId == 0 || levelId == ObjLevelOf(o) || !WaypointGetIndexFromLevel(levelId, &field) || !record ||
      !WaypointIsActivated(record, field))
    return;
  static constexpr i32 kTownKind[] = {46, 74, 133, 134, 135, 136};
  const bool townKind =
      DungeonIsTownLevel(levelId) || std::find(std::begin(kTownKind), std::end(kTownKind), levelId) != std::end(kTownKind);
  // Towns and the listed levels use kind 13, others 0. The same value goes to the warp and to the
  // start room lookup below, so that both refer to the same arrival place.
  const i32 kind = townKind ? 13 : 0;
  LevelWarpPlayer(game, player, levelId, kind);
  const i32 act = DungeonGetActFromLevelId(levelId);
  WorldAct* world = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
  i32 tx = 0, ty = 0;
  GameRoom* entry = world ? DungeonGetLevelStartRoom(world, levelId, kind, &tx, &ty) : nullptr;
  GameRoom* now = UnitGetRoom(player);
  // The short move is started only if the player ended up in the level's start room. The mode
  // keeps the current position while the client is sent a point 3 further on each axis: 100, 200
  // becomes 103, 203.
  if (entry && now == entry) {
    const i32 x = UnitGetX(player), y = UnitGetY(player);
    StartModeXY(game, player, 0, 2, x, y, 0);
    if (ClientRecord* client = ObjClientOf(player))
      SCmdSendUnitModeAtPosition(client, UNIT_PLAYER, player->dwUnitId, 1, static_cast<u16>(x + 3),
                                 static_cast<u16>(y + 3), 0, 0);
  }
  ObjRgnAddMarkedSpot(game, player, now);
}

// ---- objects that hand out one item ----

namespace {

// One below the level's monster level, except that values under 2 are kept: 30 gives 29, 2 gives
// 1, and 1 stays 1.
i32 ItemLevelOf(KGAMEDATA* game, Unit* o) {
  const i32 m = DataTablesGetLevelMonsterLevel(ObjLevelOf(o), game->bDifficulty, game->bExpansion != 0);
  return m < 2 ? m : m - 1;
}

// Works once, as mode 2 fails the first test from then on. The class is picked with the object's
// own seed; a negative class drops nothing, yet the object is still spent.
i32 DropBase(ObjOperateParams* p, bool armor) {
  Unit* o = p->pObject;
  if (o->dwMode != 0) return 1;
  const i32 level = ItemLevelOf(p->pGame, o);
  SeedRecord* seed = &o->tSeed;
  const i32 cls = armor ? ItemsPickArmorClass(level, seed, p->pGame) : ItemsPickWeaponClass(level, seed, p->pGame);
  if (cls >= 0) ItemsDropItem(cls, o, p->pGame, 0, 0, 0);
  ObjSetMode(o, 2);
  ObjSetSelectable(o, false);
  return 1;
}

}  // namespace

i32 ObjOperateArmorDrop(ObjOperateParams* p) { return DropBase(p, true); }
i32 ObjOperateWeaponDrop(ObjOperateParams* p) { return DropBase(p, false); }

i32 ObjOperateScrollDrop(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode != 0) return 1;
  ObjSetMode(o, 2);
  ObjSetSelectable(o, false);
  // The first roll chooses between the two code pairs and the second picks within the pair: 12
  // then 1 gives "isc ", 13 then 0 gives "tbk ". Both draw on the same seed, so swapping them
  // would change the results.
  const bool scroll = SeedRoll(p->pSeed, 20) < 13;
  const bool odd = (SeedRoll(p->pSeed, 2) & 1) != 0;
  const u32 code = scroll ? (odd ? ItemCode("isc ") : ItemCode("tsc ")) : (odd ? ItemCode("ibk ") : ItemCode("tbk "));
  // The drop call takes its item code from the object, so the field is borrowed for the call and
  // then put back.
  const u32 saved = o->dwDropItemCode;
  o->dwDropItemCode = code;
  ItemsDropItemByCode(p->pGame, o, 0, nullptr, nullptr);
  o->dwDropItemCode = saved;
  return 1;
}

i32 ObjOperateQuestItemDrop(ObjOperateParams* p) {
  Unit* o = p->pObject;
  if (o->dwMode != 0) return 1;
  o->dwDropItemCode = ItemCode("leg ");
  // The mode changes only after a successful drop. If the drop fails, the object stays in mode 0
  // and can be operated again.
  if (ItemsDropItemByCode(p->pGame, o, 0, nullptr, nullptr)) {
    ObjSetMode(o, 1);
    ObjScheduleModeOneEnd(p->pGame, o);
    ObjectsScheduleEvent(p->pGame, o, 7, 10);
  }
  return 1;
}
