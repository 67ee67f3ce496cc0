// The client's requests to move and to use a unit: walks and runs to a point
// or a unit, interaction with every unit type, the walk/run switch and the
// client's report of where it believes its player stands.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Distances in PlrMsgInteract are measured edge to edge. Past kReach a request gets 1; the smaller
// limits separate acting now from moving closer first.
constexpr i32 kReach = 50;
constexpr i32 kPlayerNear = 8;
constexpr i32 kNpcTalk = 6;
constexpr i32 kNpcApproach = 8;
constexpr i32 kPickUp = 4;
constexpr i32 kWarpReach = 4;
constexpr u16 kReachMask = 0x804;
constexpr u32 kObjectModeGone = 8;
constexpr u32 kItemOnGround = 3;
constexpr i32 kNpcTalkParam = 40;
constexpr i32 kEventAi = 2;
constexpr i32 kStateFrozenAlive = 54;
constexpr i32 kStateCooldown = 108;
constexpr i32 kEventTimedStats = 12;
// A reported point closer than kReportNear is ignored; from kReportJumpMin to kReportJumpMax it
// may move the player there at once.
constexpr i32 kReportNear = 5;
constexpr i32 kReportJumpMin = 15;
constexpr i32 kReportJumpMax = 45;
constexpr u16 kReportMask = 0x409;
constexpr i32 kReportPathType = 15;
constexpr i32 kReportMaxDistance = 77;
constexpr i32 kCooldownShort = 125;
struct CooldownRow {
  u32 chance;
  i32 frames;
};
// The chances add up to 100, the range of the roll in StartCooldown.
constexpr CooldownRow kCooldowns[] = {{50, 1500}, {25, 3000}, {25, 4500}};

// Sizes count the leading message byte: 1 + 2 + 2 for a point, 1 + 4 + 4 for a unit, and 4 more
// for the mode word.
constexpr i32 kSizeLocation = 5;
constexpr i32 kSizeUnit = 9;
constexpr i32 kSizeUnitEx = 13;

// Built byte by byte, lowest first, so neither alignment nor host byte order matters: 01 02 00 00
// reads as 0x0201.
u32 U32At(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
u16 U16At(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

i32 MoveToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length, u32 mode) {
  if (length != kSizeLocation) return 3;
  i32 x = 0, y = 0;
  // The parser makes the checks on the point, and a nonzero result is returned as is, with no mode
  // started.
  const i32 r = PlrMsgParseMoveToLocation(game, player, message, length, &x, &y);
  if (r) return r;
  StartModeXY(game, player, 0, mode, x, y, 0);
  return 0;
}

i32 MoveToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length, u32 mode) {
  if (length != kSizeUnit) return 3;
  u32 type = 0, id = 0;
  const i32 r = PlrMsgParseMoveToUnit(game, player, message, length, &type, &id);
  if (r) return r;
  StartModeID(game, player, 0, mode, type, id, 0);
  return 0;
}

bool MonsterTalks(Unit* monster) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(UnitGetClassId(monster));
  // Both flags are needed; a monster with only one of them is not stopped for a talk.
  const u32 both = (1u << MONSTATS_FLAG_NPC) | (1u << MONSTATS_FLAG_INTERACT);
  return row && (row->dwFlags & both) == both;
}

void ClearSteps(Unit* unit) {
  if (unit->hPath) PathClearSteps(static_cast<UnitPath*>(unit->hPath));
}

// The report's reachability test: a path from the player that ends exactly
// on the point, with the player's path put back as it was.
bool ReportReachable(Unit* player, i32 x, i32 y) {
  // The cheap refusals come before any path setting is touched, so these returns have nothing to
  // restore.
  if (!RoomFindContainingPoint(UnitGetRoom(player), x, y)) return false;
  if (UnitHasState(player, kStateFrozenAlive) || UnitHasState(player, kStateCooldown)) return false;
  auto* path = static_cast<UnitPath*>(player->hPath);
  if (!path) return false;
  // The search runs on the player's own path object, so each setting changed for it is saved here
  // first. A setting added to the search needs its own save and restore.
  const i32 mask = PathGetBlockMask(path);
  const i32 type = PathGetType(path);
  const i32 maxDistance = PathGetMaxDistance(path);
  Unit* targetUnit = PathGetTargetUnit(path);
  const i32 tx = PathGetTargetX(path), ty = PathGetTargetY(path);
  PathSetBlockMask(path, kReportMask);
  PathSetType(path, kReportPathType);
  PathSetMaxDistance(path, kReportMaxDistance);
  PathSetTargetCoords(path, x, y);
  PathFindPath(path, player, 0);
  // Having steps is not enough: a search may stop short of the target, so the last step must be
  // the reported point itself.
  const bool ok = PathGetStepCount(path) > 0 && PathGetLastStepX(path) == x && PathGetLastStepY(path) == y;
  PathSetBlockMask(path, mask);
  PathSetType(path, type);
  PathSetMaxDistance(path, maxDistance);
  // A path aims at a unit or at a point. Restoring the unit when there was one keeps a chase
  // following it instead of a fixed spot.
  if (targetUnit) PathSetTargetUnit(path, targetUnit);
  else PathSetTargetCoords(path, tx, ty);
  return ok;
}

// Runs when the timed stat list ends and clears the state that StartCooldown set, which lets the
// next jump through.
void CooldownOver(Unit* linked, i32, StatList*) {
  if (linked) UnitSetState(linked, kStateCooldown, 0);
}

void StartCooldown(KGAMEDATA* game, Unit* player) {
  ClientStampAction(game, player);
  // The short length holds unless the client is action limited and the game type is 0; then the
  // table decides.
  i32 length = kCooldownShort;
  if (ClientIsActionLimited(game, player) && game->bGameType == 0) {
    u32 roll = SeedRoll(&player->tSeed, 100);
    // Each row takes its share off the roll. A roll of 60 fails the first row and becomes 10,
    // which is under 25, so the length is 3000; a roll of 80 becomes 30, then 5, and gives 4500.
    for (const CooldownRow& row : kCooldowns) {
      length = row.frames;
      if (roll < row.chance) break;
      roll -= row.chance;
    }
  }
  const i32 end = game->nFrame + length;
  StatList* list = StatsAllocList(game->pMemPool, STATLIST_TIMED, end, UNIT_PLAYER, UnitGetId(player), __FILE__,
                                  __LINE__);
  StatsListSetState(list, kStateCooldown);
  // The list's expiry and the event queued below share the same end frame, so the event comes due
  // when the list has run out.
  StatsListSetExpireFrame(list, end);
  StatsListSetRemoveCallback(list, CooldownOver);
  StatsListLinkToUnit(player, list, 1);
  UnitSetState(player, kStateCooldown, 1);
  EventAddToUnit(game, player, kEventTimedStats, end, 0, 0);
}

}  // namespace

void PlrMsgMoveToInteract(KGAMEDATA* game, Unit* player, u32 type, u32 id, i32 marker) {
  StartModeID(game, player, 0, PLRMODE_RUN, type, id, 0);
  // The target is remembered by type and id, not by pointer, because it may be gone before the
  // player arrives. The marker tells what to do there: one of the two interact markers, or a skill
  // id when PlrMsgUseSkillAtUnit calls.
  PlayerSetPendingInteraction(player, 1, static_cast<u32>(marker), type, id);
}

// Shared by both interact messages. It gives 0 when handled, 1 when the target is missing, too far
// away or not usable, 2 for a bad type, and 3 when an object is gone or can't be operated.
i32 PlrMsgInteract(KGAMEDATA* game, Unit* player, u32 type, u32 id, u32 modeWord) {
  if (type >= UNIT_NONE) return 2;
  Unit* target = SUnitFindUnit(game, type, id);
  if (!target || !player) return 1;
  // The marker keeps whether a mode word was sent, not its value, for an interaction finished
  // after a run.
  const i32 marker = modeWord ? PLRMODES_PENDING_INTERACT_EX : PLRMODES_PENDING_INTERACT;
  const i32 d = UnitGetEdgeDistance(player, target);
  switch (type) {
    case UNIT_PLAYER:
      if (d > kReach) return 1;
      if (d > kPlayerNear) {
        PlrMsgMoveToInteract(game, player, type, id, marker);
      } else if (target->dwMode == PLRMODE_DEAD && !PlrTradeIsInteractingWithPlayer(game, player, 1) &&
                 !PlrTradeIsInteractingWithPlayer(game, target, 1)) {
        PlrModesTakeCorpse(game, player, target);
      } else {
        PlrTradeRequest(game, player, target);
      }
      return 0;
    case UNIT_MONSTER:
      if (d > kReach) return 1;
      if (MonsterTalks(target)) {
        // The talker is halted already at up to 50, before the player is close enough to talk. Its
        // AI event is moved to the next frame, when it sees the value just set.
        ClearSteps(target);
        AiGeneralSetValue(target, 1, kNpcTalkParam);
        EventRemoveUnitEventsOfType(game, target, kEventAi, 0);
        EventAddToUnit(game, target, kEventAi, game->nFrame + 1, 0, 0);
      }
      if (d <= kNpcTalk) {
        if (!PlayerIsBusy(player)) {
          ClearSteps(player);
          MonsterAIStartNpcInteractionHandler(game, target, NpcProxyFindForUnit(game, target, nullptr), player);
        }
      } else if (d <= kNpcApproach) {
        // At 7 or 8 the player runs up. From 9 to 50 nothing more happens than the stop above, and
        // the answer is still 0.
        PlrMsgMoveToInteract(game, player, type, id, marker);
      }
      return 0;
    case UNIT_OBJECT:
      if (!ObjectGetTxt(target)) ERROR_HALT(__LINE__);
      if (target->dwMode >= kObjectModeGone) return 3;
      if (d > kReach) return 1;
      // Being adjacent is not enough: a result of 0 from UnitsCanReach is needed too, otherwise
      // the player runs up first.
      if (UnitIsAdjacentToObject(player, target) && UnitsCanReach(player, target, kReachMask) == 0) {
        ClearSteps(player);
        return ObjectsOperateFromUnit(game, player, type, id) ? 0 : 3;
      }
      PlrMsgMoveToInteract(game, player, type, id, marker);
      return 0;
    case UNIT_MISSILE:
      return 1;
    case UNIT_ITEM:
      // An item that has left the ground, for instance because another player was quicker, gives
      // 1.
      if (target->dwMode != kItemOnGround || d > kReach) return 1;
      if (d <= kPickUp && UnitsCanReach(player, target, kReachMask) == 0) {
        // Mode word 0 takes the item into possession, any other onto the cursor.
        BOOL out = 0;
        if (modeWord == 0) ItemModeAutoPickUp(game, player, id, &out);
        else ItemModePickUpToCursor(game, player, id, &out);
        return 0;
      }
      PlrMsgMoveToInteract(game, player, type, id, marker);
      return 0;
    default:  // a room tile: a warp
      if (d > kReach) return 1;
      if (d <= kWarpReach) SUnitWarpPlayer(game, player, target);
      else PlrMsgMoveToInteract(game, player, type, id, marker);
      return 0;
  }
}

i32 PlrMsgOnWalkToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  return MoveToLocation(game, player, message, length, PLRMODE_WALK);
}
i32 PlrMsgOnRunToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  return MoveToLocation(game, player, message, length, PLRMODE_RUN);
}
i32 PlrMsgOnWalkToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  return MoveToUnit(game, player, message, length, PLRMODE_WALK);
}
i32 PlrMsgOnRunToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  return MoveToUnit(game, player, message, length, PLRMODE_RUN);
}

i32 PlrMsgOnInteract(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kSizeUnit || !message) return 3;
  const u32 type = U32At(message + 1), id = U32At(message + 5);
  // The type is checked before the lookup, as the value comes straight from the client.
  if (type >= UNIT_NONE) return 2;
  // The player itself is no target, as for 0x16.
  if (type == UNIT_PLAYER && player && id == UnitGetId(player)) return 3;
  return PlrMsgInteract(game, player, type, id, 0);
}

i32 PlrMsgOnInteractEx(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kSizeUnitEx || !message) return 3;
  const u32 type = U32At(message + 1), id = U32At(message + 5);
  if (type >= UNIT_NONE) return 2;
  if (type == UNIT_PLAYER && player && id == UnitGetId(player)) return 3;
  // The word at offset 9 is what sets this message apart; it picks the marker and, for items, the
  // cursor over the inventory.
  return PlrMsgInteract(game, player, type, id, U32At(message + 9));
}

i32 PlrMsgOnRunSwitch(KGAMEDATA*, Unit* player, const u8*, i32 length) {
  if (length != 1) return 3;
  // Only a walking player with stamina left changes over. A request in another mode changes
  // nothing and still answers 0.
  if (player && player->dwMode == PLRMODE_WALK && StatsGetUnitStat(player, STATS_STAMINA, 0) != 0)
    UnitSetMode(player, PLRMODE_RUN);
  return 0;
}

i32 PlrMsgOnWalkSwitch(KGAMEDATA*, Unit* player, const u8*, i32 length) {
  if (length != 1) return 3;
  if (player && player->dwMode == PLRMODE_RUN) UnitSetMode(player, PLRMODE_WALK);
  return 0;
}

i32 PlrMsgOnReportPosition(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != kSizeLocation || !message) return 3;
  if (!game || !player || UnitGetType(player) != UNIT_PLAYER) return 2;
  ClientRecord* client = SUnitGetClient(player);
  if (!client) ERROR_HALT(__LINE__);
  // A report during a skill or after death is dropped without an answer, so it can't break off the
  // skill.
  if ((player->pSkills && UnitGetUsedSkill(player)) || SUnitIsDead(player)) return 0;
  const i32 x = U16At(message + 1), y = U16At(message + 3);
  const i32 d = UnitGetDistanceToPoint(player, x, y);
  if (d < kReportNear) return 0;
  // Three outcomes follow. At 20 without a cooldown the player jumps or the client is corrected.
  // At 10, at 60 or during a cooldown the player walks towards the point instead.
  if (!UnitHasState(player, kStateCooldown) && d >= kReportJumpMin && d <= kReportJumpMax) {
    // The path test comes first, so a point behind a wall never gets as far as the teleport.
    if (ReportReachable(player, x, y) && SUnitTeleport(game, player, nullptr, x, y, 0, 1)) {
      StartCooldown(game, player);
      return 0;
    }
    // No jump was made, so the client is sent the server's position to fall back in line with it.
    PlrMsgSendPosition(player, client, 1);
    return 0;
  }
  // A player already heading for a unit keeps that target; a report would otherwise replace it
  // with a bare point.
  if (!PathGetTargetUnit(static_cast<UnitPath*>(player->hPath)))
    StartModeXY(game, player, 0, player->dwMode == PLRMODE_RUN ? PLRMODE_RUN : PLRMODE_WALK, x, y, 0);
  return 0;
}

// Sends the server's own coordinates, cut to 16 bits each, never the ones the client reported.
void PlrMsgSendPosition(Unit* player, ClientRecord* client, u8 flag) {
  if (!player) return;
  SCmdSendUnitSetPosition(client, static_cast<u8>(UnitGetType(player)), UnitGetId(player),
                          static_cast<u16>(UnitGetX(player)), static_cast<u16>(UnitGetY(player)), flag);
}
