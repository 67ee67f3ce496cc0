// Client unit modes: mode commands by unit type, reconciling a position the
// server reports, direct mode changes with their hit overlay, path helpers
// and the per-frame update of one unit.
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UNIT/UnitMode.h"

#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Object.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Client words of the record (0 and 1 are the unit module's).
constexpr u32 kHitClassWord = 2;
// Holds both coordinates in one word, x in the low 16 bits and y in the high 16.
constexpr u32 kServerPositionWord = 3;
// A path step at the speed the server steps its units with.
constexpr i32 kStepSpeed = 0x400;

bool IsMover(const Unit* unit) {
  return unit && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER || unit->eType == UNIT_MISSILE);
}

// Only players, monsters and missiles have a UnitPath behind hPath; other types must not be cast,
// so they give null here.
UnitPath* PathOf(Unit* unit) { return IsMover(unit) ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

// The allowed drift in squares per axis. The controlled player gets extra room for the delay:
// running with a round trip of 200 ms gives 7 + 1 = 8.
i32 Tolerance(Unit* unit, i32 kind) {
  if (kind == CLIENT_REPORT_HIT) return 10;
  if (kind == CLIENT_REPORT_EXACT) return 0;
  if (unit == GetPlayerUnit()) {
    const i32 base = unit->dwMode == PLRMODE_NEUTRAL ? 3 : unit->dwMode == PLRMODE_RUN ? 7 : 5;
    return base + ClientGetLatencySquares();
  }
  if (unit->eType == UNIT_MONSTER) {
    if (unit->dwMode >= 3 && unit->dwMode <= 5) return 5;
    if (unit->dwMode >= 6 && unit->dwMode <= 11) return 7;
  }
  return 15;
}

// Whether a square shows in the view: the view is centred on the controlled
// unit until the unit drawing tells which units it drew.
bool SquareOnScreen(i32 x, i32 y) {
  Unit* control = GetPlayerUnit();
  if (!control) return false;
  i32 cx, cy;
  ClientUnitGetSquare(control, &cx, &cy);
  i32 sx = x, sy = y, ox = cx, oy = cy;
  DungeonGameToScreenCoords(&sx, &sy);
  DungeonGameToScreenCoords(&ox, &oy);
  // Until the view has a size, the default client size stands in for it.
  const i32 w = ViewGetWidth() > 0 ? ViewGetWidth() : CLIENT_VIEW_WIDTH;
  const i32 h = ViewGetHeight() > 0 ? ViewGetHeight() : CLIENT_VIEW_HEIGHT;
  return std::abs(sx - ox) <= w / 2 && std::abs(sy - oy) <= h / 2;
}

// Puts a unit other than the controlled one on a square of a room.
void PlaceUnit(Unit* unit, GameRoom* room, i32 x, i32 y) {
  if (unit->eType == UNIT_PLAYER) {
    PlayerClientPlaceAt(unit, room, x, y);
    return;
  }
  if (UnitPath* path = PathOf(unit)) {
    PathSetUnitPosition(path, 0, room, x, y);
    return;
  }
  if (!unit->hPath) return;
  // The unit leaves its old room before its position changes and only then joins the new one, so
  // it is not listed in both.
  UnitRemoveFromRoom(unit);
  UnitSetStaticPosition(unit, room, x, y);
  UnitAddToRoom(unit, room);
}

void Relocate(Unit* unit, GameRoom* from, i32 x, i32 y) {
  // The search starts from the unit's present room and falls back to the whole act. If no room
  // holds the point, the unit stays where it is.
  GameRoom* room = from ? RoomFindContainingPoint(from, x, y) : nullptr;
  if (!room && ClientGetCurrentAct()) room = DungeonFindRoomInAct(ClientGetCurrentAct(), x, y);
  if (!room) return;
  if (unit == GetPlayerUnit()) {
    // The server moves back to where the client stands, not the other way.
    i32 cx, cy;
    ClientUnitGetSquare(unit, &cx, &cy);
    SendCmdWW(0x5F, static_cast<u16>(cx), static_cast<u16>(cy));
    return;
  }
  PlaceUnit(unit, room, x, y);
}

i32 gRoundTripMs = 0;

}  // namespace

void ClientSetRoundTripMs(i32 ms) { gRoundTripMs = ms; }
// Rounds a round trip to squares: 77 ms gives 127 / 128 = 0, 78 ms gives 1 and 206 ms gives 2.
i32 ClientGetLatencySquares() { return (gRoundTripMs + 50) / 128; }
i32 ClientUnitReportTolerance(Unit* unit, i32 kind) { return unit ? Tolerance(unit, kind) : 0; }

void ClientUnitSetHitClass(Unit* unit, u32 hitClass) {
  if (unit) unit->adwReserved2[kHitClassWord] = hitClass;
}
u32 ClientUnitGetHitClass(const Unit* unit) { return unit ? unit->adwReserved2[kHitClassWord] : 0; }

void ClientUnitGetServerPosition(const Unit* unit, i32* x, i32* y) {
  const u32 w = unit ? unit->adwReserved2[kServerPositionWord] : 0;
  *x = static_cast<i32>(w & 0xFFFF);
  *y = static_cast<i32>(w >> 16);
}

// Only players report whether the mode really started, which ClientRequestAction relies on before
// it sends. The other types answer 1 once their setter has been called.
i32 ClientUnitModeFromMessage(Unit* unit, u32 command, ClientModeParams* params, i32 flag) {
  if (!unit || !params) return 0;
  switch (unit->eType) {
    case UNIT_PLAYER:
      return PlayerClientModeFromMessage(command, unit, params, flag);
    case UNIT_MONSTER:
      MonsterClientSetMode(unit, command, params);
      return 1;
    case UNIT_OBJECT:
      // The mode message's kind, byte and mode.
      ObjectClientSetModeFromMessage(command, unit, static_cast<u32>(params->p[0]), static_cast<u32>(params->p[1]));
      return 1;
    case UNIT_ITEM:
      ItemClientSetMode(command, unit, params->p);
      return 1;
    default:
      return 1;
  }
}

void ClientUnitSetModeFromServer(Unit* unit, i32 x, i32 y, i32 kind, i32 hx, i32 hy) {
  // A zero coordinate counts as no position. Such reports, and those for dead units, are dropped
  // before the server position is stored.
  if (!unit || x == 0 || y == 0 || ClientUnitIsDead(unit)) return;
  unit->adwReserved2[kServerPositionWord] = (static_cast<u32>(x) & 0xFFFF) | (static_cast<u32>(y) << 16);
  GameRoom* room = UnitGetRoom(unit);
  i32 cx, cy;
  ClientUnitGetSquare(unit, &cx, &cy);
  const i32 t = Tolerance(unit, kind);
  // One axis beyond the tolerance is enough, so a drift along a single axis is also corrected.
  if (std::abs(x - cx) > t || std::abs(y - cy) > t) {
    // 64 bits: a reported point may lie anywhere in the 16-bit plane.
    auto distance = [cx, cy](i32 px, i32 py) {
      const i64 dx = px - cx, dy = py - cy;
      return dx * dx + dy * dy;
    };
    const i64 toReport = distance(x, y);
    // Already closer to where it heads than to where the server has it.
    if (kind == CLIENT_REPORT_TOLERANT && hx > 0 && toReport < 100 && distance(hx, hy) < toReport)
      return;
    Relocate(unit, room, x, y);
    return;
  }
  // A drift within the tolerance is corrected only when neither square is in view, so the jump is
  // not seen. Both axes must differ for it.
  if (x != cx && y != cy && !SquareOnScreen(cx, cy) && !SquareOnScreen(x, y)) Relocate(unit, room, x, y);
}

i32 ClientUnitHitOverlayFor(Unit* unit, u32 mode) {
  if (!unit) return -1;
  const bool hitMode = unit->eType == UNIT_PLAYER ? (mode == 0 || mode == 4 || mode == 19)
                       : unit->eType == UNIT_MONSTER ? (mode == 0 || mode == 3 || mode == 13)
                                                     : false;
  // The low four bits must be nonzero for any overlay, and the next four choose it: 0x21 in mode 0
  // gives 81, while 0x20 gives -1.
  const u32 hit = ClientUnitGetHitClass(unit);
  if (!hitMode || (hit & 0x0F) == 0) return -1;
  switch (hit & 0xF0) {
    case 0x10: return 54;
    case 0x20: return 81;
    case 0x30: return 36;
    case 0x40: return 1;
    case 0x70: return 147;
    case 0x80: return 21;
    case 0x90: return 113;
    default: return -1;
  }
}

void ClientUnitHitOverlay(Unit* unit, u32 mode) {
  const i32 overlay = ClientUnitHitOverlayFor(unit, mode);
  if (overlay >= 0) ClientUnitAddOverlay(unit, overlay, 2);
}

namespace {
// The mode change common to the three setters; 1 when the mode was set.
i32 ChangeMode(Unit* unit, u32 mode) {
  if (!unit) return 0;
  // The pending skill effect is dropped with the client effects.
  unit->dwFlags &= ~0x40u;
  // Read before the change, as the test below compares it. Setting the mode a unit already has
  // counts as done even when UnitSetMode answers 0, so its overlay and sound can play again.
  const u32 before = unit->dwMode;
  const i32 changed = UnitSetMode(unit, mode);
  if (!changed && before != mode) return 0;
  // The mode's graphics come with unit drawing.
  if (unit->eType == UNIT_PLAYER && unit == GetPlayerUnit()) ClientLogEvent("mode %u", mode);
  return 1;
}
}  // namespace

// The overlay and the sound follow only a mode that was set. The quiet setter leaves out both, the
// no-overlay setter just the overlay.
void ClientUnitSetMode(Unit* unit, u32 mode) {
  if (!ChangeMode(unit, mode)) return;
  ClientUnitHitOverlay(unit, mode);
  UnitSndPlayModeSound(unit, mode, 0);
}

void ClientUnitSetModeQuiet(Unit* unit, u32 mode) { ChangeMode(unit, mode); }
i32 ClientUnitSetModeNoOverlay(Unit* unit, u32 mode) {
  if (!ChangeMode(unit, mode)) return 0;
  UnitSndPlayModeSound(unit, mode, 0);
  return 1;
}

i32 ClientUnitPathToPoint(Unit* unit, i32 x, i32 y) {
  UnitPath* path = PathOf(unit);
  if (!path) return 0;
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, x, y);
  return PathFindPath(path, unit, (unit->dwFlags & UNIT_FLAG_LOCAL) ? 1 : 0);
}

i32 ClientUnitPathToUnit(Unit* unit, u32 type, u32 id) {
  UnitPath* path = PathOf(unit);
  if (!path) return 0;
  Unit* target = FindClientUnit(id, type);
  // Set even when the lookup found nothing, so a failed request also removes the earlier target
  // from the path.
  PathSetTargetUnit(path, target);
  if (!target) return 0;
  return PathFindPath(path, unit, (unit->dwFlags & UNIT_FLAG_LOCAL) ? 1 : 0);
}

// Looks the path's target up again by type and id and drops it when the table no longer holds that
// same unit. The old pointer is only compared here, not read through. A unit without a movement
// path is fatal, so callers must pass a mover.
void ClientUnitRefreshPathTarget(Unit* unit) {
  UnitPath* path = PathOf(unit);
  if (!path) ERROR_HALT(__LINE__);
  Unit* target = PathGetTargetUnit(path);
  if (!target) return;
  u32 type, id;
  PathGetTargetTypeAndId(path, &type, &id);
  if (FindClientUnit(id, type) != target) PathSetTargetUnit(path, nullptr);
}

i32 ClientUnitStepPath(Unit* unit) {
  ClientUnitRefreshPathTarget(unit);
  // The result is turned round: 1 means the path has ended, 0 that the step went on. The target is
  // refreshed first so that the step does not follow a unit that has left the table.
  const i32 ended = PathAdvanceStep(unit, kStepSpeed) ? 0 : 1;
  // The movement states' step hooks run once the unit has moved.
  ClientSkillStateTrail(unit);
  ClientSkillStateTrailSkill(unit);
  return ended;
}

void ClientUnitUpdate(Unit* unit) {
  // Copied now because the type's update may remove the unit, and the lookup further down must not
  // read from it.
  const u32 id = unit->dwUnitId, type = unit->eType;
  const bool local = unit->dwFlags & UNIT_FLAG_LOCAL;
  // A unit whose room was released is not updated. With the request flag set it asks the server
  // once through 0x4B, and clearing both flags keeps it from asking again. They are cleared before
  // a local unit is removed, since it may be gone afterwards. The controlled player is exempt.
  if (unit != GetPlayerUnit() && (unit->dwFlags & UNIT_FLAG_ROOM_RELEASED)) {
    if (unit->dwFlagsEx & UNIT_FLAGEX_REQUEST_STATE) {
      SendCmdDD(0x4B, type, id);
      unit->dwFlags &= ~UNIT_FLAG_ROOM_RELEASED;
      unit->dwFlagsEx &= ~UNIT_FLAGEX_REQUEST_STATE;
      if (local) RemoveLocalClientUnit(id, type);
    }
    return;
  }
  StatsUpdateTimedLists(unit, static_cast<i32>(ClientGetGameFrame()));
  ParticleUpdate(unit);
  // Overlays advance with the unit drawing.
  if (type == UNIT_PLAYER) PlayerClientUpdate(unit);
  if (type == UNIT_MONSTER) MonsterClientUpdate(unit);
  if (type == UNIT_MISSILE) MissileCltDoDispatch(unit);
  if (type == UNIT_OBJECT) ObjectClientUpdate(unit);
  // Finds out whether the unit outlived its own update. If the table no longer holds it, the
  // pointer must not be used for the sounds, queued messages and item update below.
  Unit* still = local ? FindLocalClientUnit(id, type) : FindClientUnit(id, type);
  if (still != unit) return;
  if (type == UNIT_PLAYER || type == UNIT_MONSTER) UnitSndUpdateFootsteps(unit);
  if (type == UNIT_MONSTER) UnitSndUpdate(unit);
  UnitMessageQueueReplay(unit);
  if (type == UNIT_ITEM) ItemClientUpdate(unit);
}


void ClientUnitAddOverlay(Unit* unit, i32 overlay, i32 kind) {
  // A unit without a drawing record is skipped, so overlays asked for before
  // ClientUnitSetupGraphics has given it one are lost.
  if (unit && GfxGetRecord(unit)) GfxUnitAddOverlay(unit, static_cast<u32>(overlay), static_cast<u32>(kind), 0, 0, 0, 0, 0);
}
