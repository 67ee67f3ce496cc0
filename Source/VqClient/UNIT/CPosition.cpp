// Moves of client units outside their path steps: corrections and
// teleports, the room count of a monster whose alignment changes, and the
// in-process follow of the server's units in game type 0.
#include <cstdio>
#include <thread>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/GAME/Select.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Host.h"
#include "VqWin/Src/VqWinPalette.h"

namespace {

// The blocked test and the search for a free square use the same mask, so both agree on what
// counts as free.
constexpr u16 kFreeSquareMask = 0x1C09;
// The one path flag CopyMovement takes from the server; the rest of dwFlags stays the client's.
constexpr u32 kPathFlagHasSteps = 0x20;
// Path types, not unit modes. CopyMovement does not take over either of them.
constexpr i32 kKnockbackClient = 8;
constexpr i32 kKnockbackServer = 11;
constexpr u32 kSkillRecordDone = 0x2;
constexpr u32 kSkillRecordStarted = 0x1;

// Starts as the thread that runs the static initialisers. ClientSyncSetServerThread replaces it
// with its caller, and ClientUnitSyncWithServer halts on any other thread.
std::thread::id gServerThread = std::this_thread::get_id();

// Counts the dying mode as well as the dead one, so a unit that is still falling is not moved
// either.
bool LiesDead(const Unit* unit) {
  if (unit->dwFlags & UNIT_FLAG_DEAD) return true;
  if (unit->eType == UNIT_PLAYER) return unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD;
  if (unit->eType == UNIT_MONSTER) return unit->dwMode == MONMODE_DEATH || unit->dwMode == MONMODE_DEAD;
  return false;
}

i32 LevelPal(GameRoom* room) {
  const LevelsRecord* row = room ? DataTablesGetLevelsRecord(DungeonGetLevelId(room)) : nullptr;
  // Minus one stands for an unknown palette: no room, or a level without a row.
  return row ? row->nPal : -1;
}

// The movement part of a path: everything but what ties it to its own unit,
// room, facing, footprint and search.
void CopyMovement(UnitPath* to, const UnitPath* from) {
  to->tGameCoord = from->tGameCoord;
  to->nPixelX = from->nPixelX;
  to->nPixelY = from->nPixelY;
  to->tTargetCoord = from->tTargetCoord;
  to->tRememberedTarget = from->tRememberedTarget;
  to->tSearchTarget = from->tSearchTarget;
  to->nStepIndex = from->nStepIndex;
  to->nPointCount = from->nPointCount;
  // The whole array is copied whatever nPointCount says, so no old client points remain behind the
  // server's.
  for (i32 i = 0; i < MAXPATHLEN; ++i) to->atPoints[i] = from->atPoints[i];
  to->nSavedStepCount = from->nSavedStepCount;
  for (i32 i = 0; i < PATH_SAVED_STEPS; ++i) to->atSavedSteps[i] = from->atSavedSteps[i];
  to->nRefreshCounter = from->nRefreshCounter;
  to->ePrevType = from->ePrevType;
  // While the server's path is a knockback, the client keeps its own path type, though the rest of
  // the movement is still copied.
  if (from->eType != kKnockbackClient && from->eType != kKnockbackServer) to->eType = from->eType;
  to->dwTargetType = from->dwTargetType;
  to->dwTargetId = from->dwTargetId;
  to->nTurnStep = from->nTurnStep;
  to->nPredictionMode = from->nPredictionMode;
  to->nPredictionLead = from->nPredictionLead;
  to->nUnitVectorX = from->nUnitVectorX;
  to->nUnitVectorY = from->nUnitVectorY;
  to->nStepVectorX = from->nStepVectorX;
  to->nStepVectorY = from->nStepVectorY;
  to->nVelocity = from->nVelocity;
  to->nSavedVelocity = from->nSavedVelocity;
  to->nMaxVelocity = from->nMaxVelocity;
  to->nAcceleration = from->nAcceleration;
  to->nAccelerationCounter = from->nAccelerationCounter;
  to->bDistMax = from->bDistMax;
  to->nSearchParam = from->nSearchParam;
  to->nStepLimit = from->nStepLimit;
  to->nDist = from->nDist;
  to->nTypeValue = from->nTypeValue;
  // Clears the client's bit before taking the server's. Client flags 0x41 with server flags 0x22
  // give 0x61: 0x20 comes over, 0x02 does not.
  to->dwFlags = (to->dwFlags & ~kPathFlagHasSteps) | (from->dwFlags & kPathFlagHasSteps);
}

// The client mode that follows the server's, or the client's own.
u32 FollowMode(Unit* client, Unit* server) {
  // Most differences are left alone. Only the listed pairs change the client's mode; every path
  // that finds none returns c, and the caller then sets nothing.
  const u32 s = server->dwMode, c = client->dwMode;
  if (client->eType == UNIT_MONSTER) {
    // For monsters a pair must match exactly: server 1 with client 15 gives 1, but server 15 with
    // client 2 keeps 2.
    if (s == 1 && (c == 2 || c == 15)) return 1;
    if (s == 2 && c == 1) return 2;
    if (s == 15 && c == 1) return 15;
    return c;
  }
  // The client's own room decides between the town and field forms. Server mode 1 with client mode
  // 6 gives 5 in town and 1 outside, even though the server said 1.
  const bool town = UnitGetRoom(client) && DungeonIsTownRoom(UnitGetRoom(client));
  if ((s == 1 || s == 5) && (c == 2 || c == 3 || c == 6)) return town ? 5 : 1;
  if ((s == 2 || s == 6) && (c == 1 || c == 5)) return town ? 6 : 2;
  if (s == 3 && (c == 1 || c == 5)) return 3;
  // Mode 18 is not taken over from the server. The test stands before the one for client mode 19,
  // which would otherwise return it.
  if (s == 18) return c;
  if (c == 19) return s;
  Skill* mine = client->pSkills ? UnitGetUsedSkill(client) : nullptr;
  Skill* theirs = server->pSkills ? UnitGetUsedSkill(server) : nullptr;
  if (mine && (SkillsGetFlags(mine) & kSkillRecordStarted)) {
    const u32 f = theirs ? SkillsGetFlags(theirs) : 0;
    // A skill the client has started is marked done unless the server's is started and not done.
    // Server flags 1 leave it running, while 0, 3 or no skill at all finish it. The mode does not
    // change here.
    if (!((f & kSkillRecordStarted) && !(f & kSkillRecordDone))) SkillsSetFlags(mine, SkillsGetFlags(mine) | kSkillRecordDone);
  }
  return c;
}

}  // namespace

void ClientUnitSetPosition(Unit* unit, i32 x, i32 y, i32 flag) {
  if (!unit) return;
  const bool control = unit == GetPlayerUnit();
  // The hover was chosen from the old place, so it is dropped even if the move itself is refused
  // further down.
  if (control && GetHoverUnit()) SetHoverUnit(nullptr);
  GameRoom* room = ClientFindRoomForPoint(x, y);
  // The cast comes before the type check, but the path is not used until the check has ruled out
  // types with a static path.
  UnitPath* path = static_cast<UnitPath*>(unit->hPath);
  if (!path || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER && unit->eType != UNIT_MISSILE)) {
    LogPrintf("A unit of type %u without a moving path was to be put at %d, %d; it stays.", unit->eType, x, y);
    return;
  }
  if (LiesDead(unit)) return;
  if (!room) return;
  if (control) {
    // Read before the move, since afterwards the unit's room is the new one and the two levels
    // could not be compared.
    GameRoom* old = UnitGetRoom(unit);
    if (old) {
      Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
      const SkillsRecord* row = used ? DataTablesGetSkillsRecord(SkillsGetSkillId(used)) : nullptr;
      // The skill flags are packed eight to a byte: the quotient picks the byte and the remainder
      // the bit. Flag number 13, for example, would be bit 5 of byte 1.
      const bool warp = row && ((row->abFlags[SKILL_FLAG_WARP / 8] >> (SKILL_FLAG_WARP % 8)) & 1);
      // The flag does not affect the move; its one use is the EnvOnPlayerMoved call below.
      if (warp) flag = 0;
      // The fade of a teleport comes with the client effects.
    }
    // The act's active room follows with the act's room passes.
    if (old && LevelPal(old) != LevelPal(room)) {
      VqWinLoadActPalette(static_cast<u8>(LevelPal(room)));
      ClientLogEvent("palette %d", LevelPal(room));
    }
  }
  // A walker is not put on a square its footprint does not fit.
  const bool blocked = unit->eType != UNIT_MISSILE &&
                       CollisionTestUnitSquares(room, x, y, PathGetUnitPattern(unit), kFreeSquareMask) != 0;
  // A blocked square skips the normal placing altogether, and a placing that fails ends in the
  // same search.
  if (blocked || !PathSetUnitPosition(path, 0, room, x, y)) {
    // The search takes the wanted square in p and leaves the free one there, so the forced placing
    // uses p and the returned room, not x, y and room.
    WorldPoint p{x, y};
    GameRoom* free = CollisionFindFreeCoord(room, &p, UnitGetSizeX(unit), kFreeSquareMask, 0);
    if (!free || !PathForceUnitPosition(path, 0, free, p.nX, p.nY)) {
      LogPrintf("No free square near %d, %d for unit %u; the move is dropped.", x, y, unit->dwUnitId);
      return;
    }
  }
  // The automap redraw comes with its module.
  if (unit == GetPlayerUnit()) EnvOnPlayerMoved(flag);
  ClientUnitRestartStand(unit);
}

void ClientUnitRestartStand(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER || !UnitGetRoom(unit)) return;
  // A player in any other mode is busy and goes on with it; restarting the stand would cut the
  // action off.
  if (unit->dwMode != PLRMODE_NEUTRAL && unit->dwMode != PLRMODE_TOWNNEUTRAL) return;
  ClientModeParams p{};
  // Command 7 without parameters: the neutral mode of the room.
  PlayerClientModeFromMessage(7, unit, &p, 1);
}

void ClientUnitSetAlignment(Unit* monster, u8 oldValue, u8 newValue) {
  if (!monster || monster->eType != UNIT_MONSTER || oldValue == newValue) return;
  GameRoom* room = UnitGetRoom(monster);
  if (!room) return;
  // The room counts monsters with alignment 2 among its player units. A change between two other
  // values leaves the count alone.
  if (newValue == 2) {
    DungeonIncRoomPlayerUnits(room);
  } else if (oldValue == 2) {
    // The count is tested first so that it cannot drop below zero.
    if (DungeonGetRoomPlayerUnits(room) > 0)
      DungeonDecRoomPlayerUnits(room);
    else
      LogPrintf("A monster left the players' side in a room that counted none; the count stays 0.");
  }
  PathRecalcUnitFootprint(monster);
}

void ClientSyncSetServerThread() { gServerThread = std::this_thread::get_id(); }

// True also when there is nothing to compare: no controlled unit or path, another game type, or no
// server unit. Modes are compared by class, so a town walk agrees with a field walk. The detail
// text is written on disagreement alone.
bool ClientSyncAgrees(char* detail, u32 size) {
  Unit* u = GetPlayerUnit();
  if (!u || !u->hPath || ClientGetGameType() != 0) return true;
  Unit* s = InProcGetServerUnit(u->eType, u->dwUnitId);
  if (!s || !s->hPath) return true;
  const auto* mine = static_cast<const UnitPath*>(u->hPath);
  const auto* theirs = static_cast<const UnitPath*>(s->hPath);
  if (PathGetX(mine) == PathGetX(theirs) && PathGetY(mine) == PathGetY(theirs) &&
      PathGetType(mine) == PathGetType(theirs) && ClientPlayerModeClass(u->dwMode) == ClientPlayerModeClass(s->dwMode))
    return true;
  // The text may be left out with a null buffer or size 0. One that is too long is cut but still
  // terminated.
  if (detail && size)
    std::snprintf(detail, size, "client %d %d type %d mode %u server %d %d type %d mode %u", PathGetX(mine),
                  PathGetY(mine), PathGetType(mine), u->dwMode, PathGetX(theirs), PathGetY(theirs),
                  PathGetType(theirs), s->dwMode);
  return false;
}

// Places the client unit on the server's square, copies the movement, then adjusts the mode. It
// reads the server's unit directly, which is why the game type and the thread are checked with a
// halt.
void ClientUnitSyncWithServer(Unit* unit) {
  if (ClientGetGameType() != 0) ERROR_HALT(__LINE__);
  if (std::this_thread::get_id() != gServerThread) ERROR_HALT(__LINE__);
  if (!unit) return;
  Unit* server = InProcGetServerUnit(unit->eType, unit->dwUnitId);
  GameRoom* room = UnitGetRoom(unit);
  if (!server || !room || !server->hPath || !unit->hPath) return;
  auto* mine = static_cast<UnitPath*>(unit->hPath);
  const auto* theirs = static_cast<const UnitPath*>(server->hPath);
  const i32 sx = PathGetX(theirs), sy = PathGetY(theirs);
  if (sx != PathGetX(mine) || sy != PathGetY(mine)) {
    GameRoom* to = RoomFindContainingPoint(room, sx, sy);
    // Leaves before anything is copied, so the client's path does not get server coordinates while
    // it still belongs to another room.
    if (!to) return;
    // CopyMovement writes the coordinates but not the room, so the room has to be put right here
    // first.
    PathForceUnitPosition(mine, 0, to, sx, sy);
  }
  CopyMovement(mine, theirs);
  if (server->dwMode != unit->dwMode) {
    // Asked after the move, because FollowMode picks the town or field mode from the room the
    // client unit is in now.
    const u32 mode = FollowMode(unit, server);
    if (mode != unit->dwMode) UnitSetMode(unit, mode);
  }
  // The step state restarts with the next step, which clears its moved flag.
}

// Groups the town and field forms: 0 standing, 1 walking, 2 running, 3 everything else. Any two
// modes in group 3 count as equal for ClientSyncAgrees.
i32 ClientPlayerModeClass(u32 mode) {
  if (mode == PLRMODE_NEUTRAL || mode == PLRMODE_TOWNNEUTRAL) return 0;
  if (mode == PLRMODE_WALK || mode == PLRMODE_TOWNWALK) return 1;
  if (mode == PLRMODE_RUN) return 2;
  return 3;
}
