// The client's requests about its own player's state in the world: the
// resurrection after death, waypoints, objects that react to what stands in
// them or to an item, the quest flags, greeted NPCs, the end of a video and a
// unit sent again.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsgItems.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

constexpr u16 kCharFlagHardcore = 0x04;
constexpr u32 kKickReasonHardcoreDeath = 3;
constexpr u32 kFlagSelectable = 0x2;
constexpr i32 kStateFrozen = 54;

// Copies the maximum as it stands, fraction included, and tells the player's own client.
void Refill(Unit* player, i32 stat, i32 maxStat) {
  const i32 value = StatsGetUnitStat(player, maxStat, 0);
  StatsSetUnitStat(player, stat, value, 0);
  PlrMsgSendStat(player, stat, value, 0);
}

// The hand's skill chosen again, so that the client is told it.
void Reselect(Unit* player, i32 left) {
  Skill* skill = left ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
  if (!skill) return;
  SkillsSetActiveSkill(player, left, SkillsGetSkillId(skill, __FILE__, __LINE__),
                       static_cast<u32>(SkillsGetOwnerId(skill)));
}

}  // namespace

// A player who is not dead gets 0 and no change, so a repeated request does nothing.
i32 PlrMsgOnResurrect(KGAMEDATA* game, Unit* player, const u8*, i32 length) {
  if (length != 1) return 3;
  if (!player || player->eType != UNIT_PLAYER || player->dwMode != PLRMODE_DEAD) return 0;
  ClientRecord* client = SUnitGetClient(player);
  // Comes before any restoring: a hardcore character is kicked and stays dead.
  if (client && ClientTestCharFlags(client, kCharFlagHardcore)) {
    SrvKickClient(game, client, kKickReasonHardcoreDeath);
    return 0;
  }
  // Applied before the refills, so whatever the passive states add to the maxima is in the values
  // read there.
  SkillsApplyAllPassiveStates(player);
  Refill(player, STATS_HITPOINTS, STATS_MAXHP);
  Refill(player, STATS_MANA, STATS_MAXMANA);
  Refill(player, STATS_STAMINA, STATS_MAXSTAMINA);
  player->dwFlags |= kFlagSelectable;
  // Set and then cleared, so the state is off afterwards whether or not the player had it at
  // death.
  UnitSetState(player, kStateFrozen, 1);
  UnitSetState(player, kStateFrozen, 0);
  // The act comes from the room the player died in, so it is read before the warp. Without a room,
  // act 0 is used.
  const GameRoom* room = UnitGetRoom(player);
  const i32 act = room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : 0;
  LevelWarpPlayer(game, player, DungeonGetTownLevelId(act >= 0 ? act : 0), 0);
  StartModeXY(game, player, 0, PLRMODE_NEUTRAL, 0, 0, 1);
  Reselect(player, 1);
  Reselect(player, 0);
  return 0;
}

// ---- world, quest and player-state requests ----

namespace {

constexpr u16 kEventRefused = 19;
// Ten seconds, measured from dwLastValueTick, during which PlrMsgOnWaypoint refuses.
constexpr u32 kRelationPauseMs = 10000;
constexpr i32 kObjectRange = 10;
constexpr i32 kWaypointRange = 10, kWaypointRangeWide = 22;
constexpr u32 kWideWaypointClass = 1;
constexpr i32 kQuestFlagCount = 42, kQuestFlagBit = 12;
constexpr u32 kFlagExResend = 0x10000;

// The waypoint's checks: 0 to travel, else the dispatcher's code.
i32 CheckWaypoint(KGAMEDATA* game, Unit* player, u32 waypointId, i32 levelId) {
  Unit* waypoint = SUnitFindUnit(game, UNIT_OBJECT, waypointId);
  if (!waypoint) return 1;
  if (const i32 r = PlrMsgCheckSameAct(player, waypoint)) return r;
  // Players of class 1 may use a waypoint from 22 away, the others from 10.
  const i32 range = player->dwClassId == kWideWaypointClass ? kWaypointRangeWide : kWaypointRange;
  if (PlrMsgCheckPointRange(player, UnitGetX(waypoint), UnitGetY(waypoint), range)) return 1;
  // Level 0 names no destination, so being in range is enough and no activation is looked up.
  if (levelId == 0) return 0;
  u16 field = 0;
  // A level without a waypoint counts as a malformed request; one whose waypoint the player has
  // not activated is refused with 2.
  if (!WaypointGetIndexFromLevel(levelId, &field)) return 3;
  // The remainder keeps the index inside the array for any difficulty value.
  const WaypointRecord* record = UnitGetPlayerData(player)->pWaypointData[game->bDifficulty % NUM_DIFFICULTIES];
  return record && WaypointIsActivated(record, field) ? 0 : 2;
}

}  // namespace

// Five bytes: the command and the object's id. The range check comes before the door is touched.
i32 PlrMsgOnObjectUpdate(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 5) return 3;
  const u32 id = KLoad32(message + 1);
  if (const i32 r = PlrMsgCheckUnitTarget(game, player, UNIT_OBJECT, id, kObjectRange)) return r;
  ObjectsRefreshDoor(game, id);
  return 0;
}

i32 PlrMsgOnOperateObjectWithItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 17) return 3;
  // A player busy trading with another player may not put items into objects.
  if (PlayerIsBusy(player) && PlrTradeIsInteractingWithPlayer(game, player, 1)) return 3;
  const u32 objectId = KLoad32(message + 5), itemId = KLoad32(message + 9);
  if (const i32 r = PlrMsgCheckUnitTarget(game, player, UNIT_OBJECT, objectId, PLRMSG_MOVE_RANGE)) return r;
  const u16 kind = KLoad16(message + 13);
  // Kind 3 requires the named item to be on the player's cursor; kind 2 goes through without that
  // check, and other kinds are refused.
  if (kind == 3) {
    if (PlrMsgCheckCursorItem(game, player, itemId)) return 1;
  } else if (kind != 2) {
    return 2;
  }
  ObjectsItemPanelAction(game, player->dwUnitId, objectId, itemId, kind);
  return 0;
}

i32 PlrMsgOnVideoEnded(KGAMEDATA*, Unit* player, const u8*, i32 length) {
  if (!player || length != 1) return 3;
  // Only a busy player can have a video to end; otherwise the message is refused.
  if (!UnitGetPlayerData(player)->nBusy) return 2;
  PlayerClearBusy(player);
  return 0;
}

i32 PlrMsgOnWaypoint(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 9) return 3;
  const u32 changed = UnitGetPlayerData(player)->dwLastValueTick;
  // A tick of 0 means no pause. The unsigned subtraction also holds when the tick counter wraps:
  // from 0xFFFFFF00 to 0x100 is 512 ms.
  if (changed && SrvGetTickCount() - changed < kRelationPauseMs) {
    SUnitSetEventId(player, kEventRefused, 0);
    SUnitClearInteractTarget(player);
    return 1;
  }
  const u32 waypointId = KLoad32(message + 1);
  const i32 levelId = KLoad16(message + 5);
  if (const i32 r = CheckWaypoint(game, player, waypointId, levelId)) {
    u32 type = 0, id = 0;
    // A failed request ends the interaction only if it is with this very waypoint; one with
    // another unit goes on.
    if (SUnitGetInteractTarget(player, &type, &id) && type == UNIT_OBJECT && id == waypointId)
      SUnitClearInteractTarget(player);
    return r;
  }
  ObjectsWaypointTravel(game, player, waypointId, levelId);
  return 0;
}

i32 PlrMsgOnResendUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 9) return 3;
  const u32 type = KLoad32(message + 1), id = KLoad32(message + 5);
  if (type >= UNIT_NONE) return 2;
  // A client may ask for its own player again, but not for another one.
  if (type == UNIT_PLAYER && id != player->dwUnitId) return 3;
  Unit* unit = SUnitFindUnit(game, type, id);
  // Limited to units in rooms next to the player's, so that a client can't ask about distant ones.
  if (!unit || !UnitIsInAdjacentRoom(unit, player)) return 1;
  UnitMarkChanged(unit);
  unit->dwFlagsEx |= kFlagExResend;
  return 0;
}

i32 PlrMsgOnNpcGreeted(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 3) return 3;
  const i32 monsterClass = KLoad16(message + 1);
  // The class is read as 16 unsigned bits, so only the upper bound needs a check.
  if (monsterClass >= DataTablesGetMonStatsCount()) return 2;
  PlrIntroClearNews(game, player, monsterClass);
  return 0;
}

i32 PlrMsgOnSetQuestFlag(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (!game || !player || length != 3) return 3;
  const i32 quest = KLoad16(message + 1);
  // Quests 0 to 41 are accepted. A player without a quest record still gets 0, with nothing set.
  if (quest >= kQuestFlagCount) return 2;
  if (QuestRecord* record = PlayerGetQuestFlags(game, player))
    QUESTRECORDSetQuestState(record, quest, kQuestFlagBit);
  return 0;
}

// ---- operations for the NPC menus and the objects ----

namespace {
constexpr i32 kTravelPortalClass = 59;
constexpr i32 kTravelPortalWest = 5;
}  // namespace

// Picks the record by the same index as CheckWaypoint, so a waypoint set through it counts for
// travel in this difficulty.
WaypointRecord* PlayerGetWaypointFlags(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER) return nullptr;
  return UnitGetPlayerData(player)->pWaypointData[game->bDifficulty % NUM_DIFFICULTIES];
}

// Travels in one of three ways: level 0 warps to the town of the current act, a level in the same
// act opens a portal beside the player, and a level in another act warps there directly. The entry
// is used only by the warps.
void PlrMsgTravelToLevel(KGAMEDATA* game, Unit* player, i32 levelId, i32 entry) {
  if (!game || !player) return;
  GameRoom* room = UnitGetRoom(player);
  const i32 act = room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : 0;
  if (levelId == 0) {
    LevelWarpPlayer(game, player, DungeonGetTownLevelId(act >= 0 ? act : 0), entry);
  } else if (room && DungeonGetActFromLevelId(levelId) == act) {
    SkillsCreatePortalObject(game, player, room, UnitGetX(player) - kTravelPortalWest, UnitGetY(player), levelId,
                             nullptr, kTravelPortalClass, 1);
  } else {
    LevelWarpPlayer(game, player, levelId, entry);
  }
}
