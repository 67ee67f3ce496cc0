// Clicks of the controlled player become request actions; a request starts
// its mode on the client first and goes to the server only when that start
// succeeded. A request that needs a walk first waits as the pending
// interaction until the walk ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Turns pointer input for the controlled player into local mode changes and server messages.
// PlayerHandleClick builds a Click from the view position, the hovered unit and the modifier
// flags, and after the hold gate ClickSkill chooses between walking, interacting and using a
// skill. Most of these choices end in ClientRequestAction, which clears the pending interaction
// once its mode has started, while ClientUpdatePlayerMode takes up a pending one when the walk is
// over. The lock, the gate and the time stamps are shared between calls, so PlayerClickFrameReset
// has to run before another click at a nonzero view position is accepted.
constexpr i32 kSkillFlagInTown = 8;
constexpr i32 kSkillFlagTargetCorpse = 24;
constexpr i32 kSkillFlagInterrupt = 31;
constexpr u32 kInteract = 19;
constexpr u32 kHeldGapFrames = 7;
constexpr u32 kActionStampMs = 500;
constexpr u32 kMonsterRequestGapMs = 200;

struct Click {
  u32 flags;
  Unit* player;
  Unit* target;
  i32 x, y;
  // The request action that walks to a point: 1 at a walk, 3 at a run. ClickSkill and the release
  // branch fill it in before WalkToPoint uses it.
  u32 pointWalk;
  // The request action that walks to a unit: 2 at a walk, 4 at a run.
  u32 unitWalk;
  Skill* skill;
};

// Set by the first click accepted and held until PlayerClickFrameReset or PlayerClickReset.
bool gClickLock = false;
// 0 means no press is being held, 1 a press on open ground, 2 a press on a unit. Held clicks pass
// only while it is nonzero.
u32 gHoldGate = 0;
u32 gLastHeldFrame = 0;
// The frame time before which a further click on a room tile is ignored.
u32 gActionStamp = 0;

// Flags are numbered across the byte array, low bit first: flag 31 is bit 7 of byte 3, flag 24 is
// bit 0 of the same byte. A null row has no flags.
bool SkillRowHas(const SkillsRecord* row, i32 flag) { return row && ((row->abFlags[flag / 8] >> (flag % 8)) & 1); }
const SkillsRecord* RowOf(Skill* skill) { return skill ? DataTablesGetSkillsRecord(SkillsGetSkillId(skill)) : nullptr; }

PlayerData* DataOf(Unit* unit) {
  return unit && unit->eType == UNIT_PLAYER && unit->uTypeData ? UnitGetPlayerData(unit) : nullptr;
}

// A skill in use blocks new requests unless its row carries the interrupt flag or the player is
// back in a neutral mode. ClientRequestAction and ApproachAgain both ask this before they touch
// the mode.
bool MayStartAction(Unit* player) {
  Skill* used = player->pSkills ? UnitGetUsedSkill(player) : nullptr;
  return !used || SkillRowHas(RowOf(used), kSkillFlagInterrupt) || player->dwMode == PLRMODE_NEUTRAL ||
         player->dwMode == PLRMODE_TOWNNEUTRAL;
}

// The local command of a request action; -1 for none.
i32 LocalCommand(u32 action) {
  // Several request actions share one local command: every skill aimed at a point starts 21 and
  // every skill aimed at a unit starts 22, whichever button was used. Codes without a case, such
  // as 11 and 18, give -1 and the request is dropped.
  switch (action) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 23;
    case 4: return 24;
    case 5: case 8: case 12: case 15: return 21;
    case 6: case 7: case 9: case 10: case 13: case 14: case 16: case 17: return 22;
    case 19: return 2;
    default: return -1;
  }
}

bool AtPoint(u32 action) { return action == 1 || action == 3 || action == 5 || action == 8 || action == 12 || action == 15; }
bool SkillAction(u32 action) { return action >= 5 && action <= 17; }
bool RightSkillAction(u32 action) { return action >= 12 && action <= 17; }

bool HeldMoving(const Click& c) {
  const u32 m = c.player->dwMode;
  return (c.flags & CLICK_HELD) && (m == PLRMODE_WALK || m == PLRMODE_RUN || m == PLRMODE_TOWNWALK);
}

// Keeps a held button tied to the press that began it. A held click without an earlier press is
// refused, over open ground it passes, and over a player, monster or room tile it passes only
// while the player is not walking or running. Over other units it is refused, so holding does not
// repeat the click there.
bool HoldGate(const Click& c) {
  if (c.flags & CLICK_RELEASE) {
    gHoldGate = 0;
    return false;
  }
  if (c.flags & CLICK_PRESS) {
    gHoldGate = c.target ? 2 : 1;
    return true;
  }
  if (c.flags & CLICK_HELD) {
    if (gHoldGate == 0) return false;
    if (!c.target) return true;
    const u32 t = c.target->eType;
    if (t == UNIT_PLAYER || t == UNIT_MONSTER || t == UNIT_ROOMTILE) {
      const u32 m = c.player->dwMode;
      return !(m == PLRMODE_WALK || m == PLRMODE_RUN || m == PLRMODE_TOWNWALK);
    }
    return false;
  }
  return true;
}

// The request carries the last step of the path found, not the point clicked, so client and server
// head for a square the path search reached. The result is 0 only when no path was found; 1 does
// not tell whether the request itself was accepted.
i32 WalkToPoint(Unit* player, i32 x, i32 y, u32 action) {
  UnitPath* path = static_cast<UnitPath*>(player->hPath);
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, x, y);
  if (!PathFindPath(path, player, 0)) return 0;
  ClientRequestAction(action, player, PathGetLastStepX(path), PathGetLastStepY(path));
  return 1;
}

// The least walk of a click and the held-click gap.
bool WalkDistance(Click& c) {
  i32 px, py;
  ClientUnitGetSquare(c.player, &px, &py);
  i32 dx = c.x - px, dy = c.y - py;
  // Clicks 256 or more squares away on either axis, or on the player's own square, start no walk.
  // With the zero case gone, d below is at least 1 and can divide.
  if (std::abs(dx) >= 256 || std::abs(dy) >= 256 || (dx == 0 && dy == 0)) return false;
  const i32 d = std::max({1, std::abs(dx), std::abs(dy)});
  const bool run = c.flags & CLICK_RUN;
  const i32 m = (c.flags & CLICK_PRESS) ? (run ? 5 : 3) : (c.flags & CLICK_HELD) ? (run ? 5 : 4) : (c.flags & CLICK_RELEASE) ? 0 : 3;
  // Short clicks are stretched along their direction to the least distance. Held while running, m
  // is 5: an offset of (2, -1) has d = 2 and becomes (5, -2), since the cast cuts -2.5 towards
  // zero.
  if (d < m) {
    dx = static_cast<i32>(static_cast<double>(dx) * m / d);
    dy = static_cast<i32>(static_cast<double>(dy) * m / d);
  }
  c.x = px + dx;
  c.y = py + dy;
  // While the player is already moving, a held click gives a new walk at most once in seven
  // frames: after one at frame 100, frames up to 106 are refused and 107 passes. A press is not
  // held back by this.
  if (HeldMoving(c)) {
    const u32 frame = ClientGetGameFrame();
    if (frame - gLastHeldFrame < kHeldGapFrames) return false;
    gLastHeldFrame = frame;
  }
  return true;
}

// Picks the action code from button, hold and stand-still. Each right-button code is the left one
// plus 7: a held stand-still click on a unit is 10 on the left and 17 on the right. On a unit the
// two arguments are type and id, on the ground they are the square.
void SendSkillRequest(const Click& c, bool onUnit) {
  const bool left = c.flags & CLICK_LEFT, held = c.flags & CLICK_HELD, still = c.flags & CLICK_STAND_STILL;
  u32 action;
  if (onUnit) {
    if (left) action = still ? (held ? 10 : 7) : (held ? 9 : 6);
    else action = still ? (held ? 17 : 14) : (held ? 16 : 13);
    const u32 type = c.target ? c.target->eType : 6;
    const u32 id = c.target ? c.target->dwUnitId : 0xFFFFFFFFu;
    ClientRequestAction(action, c.player, static_cast<i32>(type), static_cast<i32>(id));
    return;
  }
  action = left ? (held ? 8 : 5) : (held ? 15 : 12);
  ClientRequestAction(action, c.player, c.x, c.y);
}

bool InReach(Unit* player, Unit* target, i32 reach) {
  // Despite its name, UnitsCanReach counts here as a clear way only when it returns zero, so the
  // negation has to stay.
  return UnitGetEdgeDistance(player, target) <= reach && !UnitsCanReach(player, target, 0x804);
}

// The same for a player or an item: the two figures' own footprints are no
// wall between them, or a player beside another could never reach him.
bool InReachPastFootprints(Unit* player, Unit* target, i32 reach) {
  return UnitGetEdgeDistance(player, target) <= reach && !UnitsTestLineIgnoringFootprints(player, target, 0x804);
}

// Each unit type has its own reach: 1 for objects, 4 for items, players and room tiles, 5 for the
// rest. Only objects, items and players also need a clear line. Within reach the request goes out
// at once; beyond it the player walks and the interaction is left pending.
void Interact(Click& c, u32 t, u32 i) {
  Unit* target = c.target;
  if (!target) return;
  const bool held = c.flags & CLICK_HELD;
  PlayerData* d = DataOf(c.player);
  const bool pendingWith = d && d->dwInteractKind == kInteract && d->dwInteractUnitType == t && d->dwInteractUnitId == i;
  switch (t) {
    case UNIT_OBJECT: {
      if (held) return;
      // For this class and state the player still walks up to the object, but no interaction is
      // requested and none is left pending.
      const bool usable = !(target->dwClassId == 59 && UnitHasState(c.player, 102));
      if (InReach(c.player, target, 1)) {
        if (usable) ClientRequestAction(kInteract, c.player, static_cast<i32>(t), static_cast<i32>(i));
        return;
      }
      if (pendingWith) return;
      i32 ox, oy;
      ClientUnitGetSquare(target, &ox, &oy);
      WalkToPoint(c.player, ox, oy, c.pointWalk);
      // Stored after the walk request, because a request that gets through clears the pending
      // interaction and would wipe this one.
      if (usable) PlayerSetPendingInteraction(kInteract, c.player, t, i);
      return;
    }
    case UNIT_ITEM:
    case UNIT_PLAYER:
      if (t == UNIT_ITEM && held) return;
      if (InReachPastFootprints(c.player, target, 4)) {
        ClientRequestAction(kInteract, c.player, static_cast<i32>(t), static_cast<i32>(i));
        return;
      }
      if (t == UNIT_ITEM && pendingWith) return;
      ClientRequestAction(c.unitWalk, c.player, static_cast<i32>(t), static_cast<i32>(i));
      PlayerSetPendingInteraction(kInteract, c.player, t, i);
      return;
    case UNIT_ROOMTILE:
      // The signed difference keeps the comparison right when the frame time wraps round. A click
      // handled at 1000 sets the stamp to 1500; clicks before that are ignored and one at 1500
      // passes.
      if (static_cast<i32>(ClientGetFrameTime() - gActionStamp) < 0) return;
      if (UnitGetEdgeDistance(c.player, target) <= 4) {
        ClientRequestAction(kInteract, c.player, static_cast<i32>(t), static_cast<i32>(i));
      } else {
        ClientRequestAction(c.unitWalk, c.player, static_cast<i32>(t), static_cast<i32>(i));
        PlayerSetPendingInteraction(kInteract, c.player, t, i);
      }
      gActionStamp = ClientGetFrameTime() + kActionStampMs;
      return;
    default: {
      // NPC talk comes with the NPC menus.
      if (UnitGetEdgeDistance(c.player, target) <= 5) {
        ClientRequestAction(kInteract, c.player, static_cast<i32>(t), static_cast<i32>(i));
      } else {
        ClientRequestAction(c.unitWalk, c.player, static_cast<i32>(t), static_cast<i32>(i));
        PlayerSetPendingInteraction(kInteract, c.player, t, i);
      }
      return;
    }
  }
}

bool InTownRoom(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room);
}

// Another player clicked in town is asked to trade, not struck: beside him
// the interaction goes out, farther the player walks to him first.
void PlayerInTown(Click& c, u32 i) {
  Unit* target = c.target;
  // The reach is 2 here, against 4 for a player in Interact, so the player comes closer before the
  // interaction goes out.
  if (InReachPastFootprints(c.player, target, 2)) {
    ClientRequestAction(kInteract, c.player, UNIT_PLAYER, static_cast<i32>(i));
    return;
  }
  ClientRequestAction(c.unitWalk, c.player, UNIT_PLAYER, static_cast<i32>(i));
  PlayerSetPendingInteraction(kInteract, c.player, UNIT_PLAYER, i);
}

// Tries the nearest case first: a target within attack range gets the skill at once. Otherwise the
// skill decides whether to walk up to its own range, walk right up to the target, or be used from
// where the player stands.
void SkillOnUnit(Click& c, u32 t, u32 i) {
  Unit* target = FindClientUnit(i, t);
  if (!target) return;
  const bool left = c.flags & CLICK_LEFT;
  if (UnitIsInAttackRange(c.player, target, UnitIsInMovingMode(target))) {
    SendSkillRequest(c, true);
    return;
  }
  const SkillsRecord* row = RowOf(c.skill);
  if (row && row->nSrvdofunc == 19) {
    if (c.flags & CLICK_STAND_STILL) {
      SendSkillRequest(c, true);
      return;
    }
    const i32 r = PlayerSkillRange(c.player, c.skill);
    const i32 d = UnitGetDistance(c.player, target);
    if (d <= r) {
      SendSkillRequest(c, true);
      return;
    }
    PlayerSetPendingInteraction(left ? 6 : 13, c.player, t, i);
    i32 px, py, tx, ty;
    ClientUnitGetSquare(c.player, &px, &py);
    ClientUnitGetSquare(target, &tx, &ty);
    // The goal lies on the line to the target, d - r of the way along, where d > r holds. With the
    // player at 100, the target at 120, d = 20 and r = 8, it is 100 + 20 * 12 / 20 = 112, which
    // leaves 8 squares to the target.
    WalkToPoint(c.player, px + (tx - px) * (d - r) / d, py + (ty - py) * (d - r) / d, c.pointWalk);
    return;
  }
  const i32 range = SkillsGetRangeType(c.player, c.skill);
  // These range types need the player next to the target. Standing still, the skill goes to the
  // clicked point instead of the unit; otherwise the player walks to the unit and the skill waits
  // as 6 or 13.
  if (range == 1 || range == 4) {
    if (c.flags & CLICK_STAND_STILL) {
      SendSkillRequest(c, false);
      return;
    }
    ClientRequestAction(c.unitWalk, c.player, static_cast<i32>(t), static_cast<i32>(i));
    PlayerSetPendingInteraction(left ? 6 : 13, c.player, t, i);
    return;
  }
  SendSkillRequest(c, true);
}

void ClickSkill(Click& c) {
  const bool right = c.flags & CLICK_RIGHT;
  const bool still = c.flags & CLICK_STAND_STILL;
  if (!c.skill) return;
  const i32 range = SkillsGetRangeType(c.player, c.skill);
  const SkillsRecord* row = RowOf(c.skill);
  // A right skill of range type 1 skips these tests and is handled like a left click, walking
  // included. Other right skills need a table row, must be allowed in town when used there, and
  // must not be passive.
  if (right && range != 1) {
    if (!row) return;
    if (!SkillRowHas(row, kSkillFlagInTown) && UnitGetRoom(c.player) && DungeonIsTownRoom(UnitGetRoom(c.player))) return;
    if (SkillRowHas(row, SKILL_FLAG_PASSIVE)) return;
  }
  const bool run = c.flags & CLICK_RUN;
  c.pointWalk = run ? 3 : 1;
  c.unitWalk = run ? 4 : 2;
  // A new click replaces whatever an earlier one left waiting, so this comes before any branch
  // that stores a new pending interaction.
  PlayerClearPendingInteraction(c.player);
  // The skill's own target search comes with the skill targeting.
  bool ground = !c.target;
  // A dead monster counts as bare ground unless the skill's row says that it targets corpses.
  if (c.target && c.target->eType == UNIT_MONSTER && ClientUnitIsDead(c.target) && !SkillRowHas(row, kSkillFlagTargetCorpse))
    ground = true;
  if (right && range != 1 && c.target && c.target->eType == UNIT_ROOMTILE) ground = true;
  if (ground) {
    // On open ground a plain click walks. Only stand-still, or a right skill whose range type is
    // not 1, tries to use the skill on the point.
    bool walk = !(still || (right && range != 1));
    if (!walk) {
      // The check gets the address of this copy, and the id test below reads the copy after the
      // call, so c.skill itself keeps the clicked skill.
      Skill* s = c.skill;
      const i32 reason = PlayerSkillUsableReason(c.player, &s);
      // The basic attack without mana walks there instead.
      walk = !still && reason == SKILL_USE_NO_MANA && SkillsGetSkillId(s) == 0;
      if (!walk) {
        if (reason != SKILL_USE_OK && reason != SKILL_USE_PASSIVE) return;
        SendSkillRequest(c, false);
        SetHoverUnit(nullptr);
        return;
      }
    }
    if (!WalkDistance(c)) return;
    WalkToPoint(c.player, c.x, c.y, c.pointWalk);
    SetHoverUnit(nullptr);
    return;
  }
  const u32 t = c.target->eType, i = c.target->dwUnitId;
  if (right && range != 1 && (t == UNIT_OBJECT || t == UNIT_ITEM || t == UNIT_ROOMTILE)) return;
  // Skills with a mode of their own act on attackable units. Attackable objects are still
  // interacted with, and two players who are both in town get the trade request instead of a
  // strike.
  if (SkillsGetSkillMode(c.player, c.skill) && (c.target->dwFlags & UNIT_FLAG_ATTACKABLE)) {
    if (t == UNIT_OBJECT) {
      if (!still) Interact(c, t, i);
      return;
    }
    if (t == UNIT_PLAYER && InTownRoom(c.player) && InTownRoom(c.target)) {
      PlayerInTown(c, i);
      return;
    }
    SkillOnUnit(c, t, i);
    return;
  }
  if (still) return;
  if (t != UNIT_MONSTER) {
    Interact(c, t, i);
  } else if (c.flags & CLICK_PRESS) {
    if (DataTablesMonStatsHasFlag(c.target->dwClassId, MONSTATS_FLAG_INTERACT))
      Interact(c, t, i);
    else
      ClientRequestAction(c.unitWalk, c.player, 1, static_cast<i32>(i));
  }
}

// Decides whether the target has moved out of range since the request was stored. It uses the same
// skill range as SkillOnUnit for the row function 19; without that, a skill already in its own
// range would be sent walking up to attack range.
bool TargetNeedsApproach(u32 action, Unit* player, Unit* target) {
  if (action == 6 || action == 13) {
    Skill* s = action == 6 ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
    const SkillsRecord* row = RowOf(s);
    // Within the range the skill is used at once.
    if (row && row->nSrvdofunc == 19) return UnitGetDistance(player, target) > PlayerSkillRange(player, s);
  }
  if (target->eType == UNIT_OBJECT) return !InReach(player, target, 1);
  return !UnitIsInAttackRange(player, target, UnitIsInMovingMode(target));
}

void ApproachAgain(Unit* player, u32 action, u32 type, u32 id, bool run) {
  // Starts the walk without ClientRequestAction, pairing message 0x02 with local command 0 and
  // 0x04 with 24, as LocalCommand does. The message goes out only when the local walk has started.
  if (MayStartAction(player)) {
    ClientModeParams p{};
    p.p[0] = static_cast<i32>(type);
    p.p[1] = static_cast<i32>(id);
    if (ClientUnitModeFromMessage(player, run ? 24 : 0, &p, 0)) SendCmdDD(run ? 0x04 : 0x02, type, id);
  }
  // Stored even when no walk could start, so ClientUpdatePlayerMode tries again on a later call,
  // for example after a skill that may not be interrupted.
  PlayerSetPendingInteraction(action, player, type, id);
}

}  // namespace


void PlayerClickFrameReset() { gClickLock = false; }

void PlayerClickReset() {
  gClickLock = false;
  gHoldGate = 0;
  gLastHeldFrame = 0;
  gActionStamp = 0;
}

namespace {
PlayerClickHook gClickHook = nullptr;
}  // namespace

// While a hook is set it answers every click by itself, before the player is looked up and without
// touching the lock.
void PlayerSetClickHookForTest(PlayerClickHook hook) { gClickHook = hook; }

// Kinds 0, 1 and 2 are press, hold and release of the left button, 3, 4 and 5 the same for the
// right. The result is 0 for a release, a missing player or a locked click; other clicks give 1
// even when nothing came of them.
i32 PlayerHandleClick(u32 kind, i32 x, i32 y, u32 flags) {
  if (gClickHook) return gClickHook(kind, x, y, flags);
  Unit* player = GetPlayerUnit();
  if (!player || player->eType != UNIT_PLAYER || !player->hPath) return 0;
  // The lock is tested on the view position, before it is converted to the world. A click at view
  // position (0, 0) passes even while the lock is set.
  if (gClickLock && (x || y)) return 0;
  gClickLock = true;
  ViewScreenToWorld(&x, &y);
  Click c{};
  c.player = player;
  c.target = GetHoverUnit();
  c.x = x;
  c.y = y;
  // Objects and items are aimed at by their own square, wherever on their picture the pointer was.
  if (c.target && (c.target->eType == UNIT_OBJECT || c.target->eType == UNIT_ITEM)) ClientUnitGetSquare(c.target, &c.x, &c.y);
  // Without stamina the run modifier is ignored, and the click walks with the walking distances
  // and actions.
  if ((flags & CLICK_MOD_RUN) && StatsGetUnitStat(player, STATS_STAMINA, 0) != 0) c.flags |= CLICK_RUN;
  if (flags & CLICK_MOD_STAND_STILL) c.flags |= CLICK_STAND_STILL;
  const bool left = kind <= 2;
  c.flags |= left ? CLICK_LEFT : CLICK_RIGHT;
  switch (kind) {
    case 0:
    case 3:
      // A press without a target clears the hover; locking it to none would
      // keep every unit unhovered until the next press.
      if (c.target)
        SetHoverUnit(c.target);
      else
        ClearHoverUnit();
      c.flags |= CLICK_PRESS;
      if (!HoldGate(c)) return left ? 1 : 1;
      c.skill = left ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
      if (ClientPlayerMayAct(player)) ClickSkill(c);
      return 1;
    case 1:
    case 4: {
      c.flags |= CLICK_HELD;
      if (!HoldGate(c)) return 1;
      c.skill = left ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
      if (!ClientPlayerMayAct(player)) return 1;
      // Holding the left button over open ground must not break off a walk with something waiting
      // at its end: ClickSkill would clear the pending interaction.
      if (left && !c.target && !(c.flags & CLICK_STAND_STILL)) {
        PlayerData* d = DataOf(player);
        if (d && d->dwInteractKind) return 1;
      }
      if (c.target) {
        // Holding over a different unit moves the path target over to it before the click is
        // handled.
        UnitPath* path = static_cast<UnitPath*>(player->hPath);
        if (ClientUnitGetPathTarget(player) != c.target) PathSetTargetUnit(path, c.target);
      }
      ClickSkill(c);
      return 1;
    }
    case 2:
    case 5: {
      ClearHoverUnit();
      c.flags |= CLICK_RELEASE;
      HoldGate(c);
      // The hireling's roster state comes with the roster panel.
      const u32 m = player->dwMode;
      // Letting go while walking freely ends the walk at the released point. WalkDistance is not
      // used, so a short last step is not stretched. A path that follows a unit is left alone.
      if (left && !ClientUnitGetPathTarget(player) && (m == PLRMODE_WALK || m == PLRMODE_TOWNWALK || m == PLRMODE_RUN)) {
        c.pointWalk = (c.flags & CLICK_RUN) ? 3 : 1;
        WalkToPoint(player, c.x, c.y, c.pointWalk);
      }
      return 0;
    }
    default:
      return 1;
  }
}

// Tests come first, then the local mode, then the message; a refused start leaves the server
// untold. The two arguments are a square for point actions and a type and id for unit actions.
void ClientRequestAction(u32 action, Unit* player, i32 a, i32 b) {
  if (!player || !MayStartAction(player)) return;
  const i32 command = LocalCommand(action);
  if (command < 0) return;
  PlayerData* d = DataOf(player);
  // A point walk may not displace a waiting interaction. A far object is approached by a point
  // walk, so letting the button go on the way would otherwise send the player elsewhere and clear
  // the interaction.
  if ((action == 1 || action == 3) && d && d->dwInteractKind == kInteract) return;
  ClientModeParams p{};
  p.p[0] = a;
  p.p[1] = b;
  // Skill commands take the skill id and its owner first and move the arguments to slots 2 and 3.
  // Action 6 on unit id 42 fills {skill, owner, type, 42}, while the message below carries only
  // the action, type and id.
  if (SkillAction(action)) {
    Skill* s = RightSkillAction(action) ? UnitGetRightSkill(player) : UnitGetLeftSkill(player);
    p.p[0] = s ? SkillsGetSkillId(s) : 0;
    p.p[1] = s ? SkillsGetOwnerId(s) : -1;
    p.p[2] = a;
    p.p[3] = b;
  }
  if (action == kInteract && static_cast<u32>(a) == UNIT_ITEM) {
    Unit* item = FindClientUnit(static_cast<u32>(b), UNIT_ITEM);
    // An item that can no longer be selected ends the request here, before the mode changes and
    // with the pending interaction left as it was.
    if (item && !(item->dwFlags & UNIT_FLAG_SELECTABLE)) return;
  }
  if (!ClientUnitModeFromMessage(player, static_cast<u32>(command), &p, 0)) {
    PlayerClearPendingInteraction(player);
    return;
  }
  // The seed moves on only after the mode has started, so refused skill requests leave it alone.
  if (SkillAction(action))
    StatsSetUnitStat(player, STATS_ACTION_SEED, StatsGetUnitBaseStat(player, STATS_ACTION_SEED, 0) + 1, 0);
  // Interactions send nothing here; ClientUnitInteract holds their messages.
  if (action != kInteract) {
    if (AtPoint(action)) {
      SendCmdWW(static_cast<u8>(action), static_cast<u16>(a), static_cast<u16>(b));
      ClientLogEvent("send 0x%02x %d %d", action, a & 0xFFFF, b & 0xFFFF);
    } else {
      SendCmdDD(static_cast<u8>(action), static_cast<u32>(a), static_cast<u32>(b));
      ClientLogEvent("send 0x%02x %u %u", action, static_cast<u32>(a), static_cast<u32>(b));
    }
  }
  PlayerClearPendingInteraction(player);
}

void ClientUnitInteract(u32 type, u32 id) {
  Unit* player = GetPlayerUnit();
  Unit* target = FindClientUnit(id, type);
  if (!player || !target) return;
  i32 tx, ty;
  ClientUnitGetSquare(target, &tx, &ty);
  switch (type) {
    case UNIT_PLAYER:
      UnitFaceTowards(player, tx, ty);
      SendCmdDD(0x13, type, id);
      return;
    case UNIT_MONSTER: {
      const u32 now = PlatGetTickCount();
      // The gap is kept per target, and a refused request does not renew the stamp: after one at
      // 1000, the next passes from 1200 on, however often it was tried in between.
      if (now - target->dwLastMessageTick < kMonsterRequestGapMs) return;
      target->dwLastMessageTick = now;
      SendCmdDD(0x13, type, id);
      return;
    }
    case UNIT_OBJECT:
      // Using a skill on an operable object comes with the client skills.
      PathSetTargetUnit(static_cast<UnitPath*>(player->hPath), nullptr);
      if (target->dwFlags & UNIT_FLAG_ATTACKABLE) UnitFaceTowards(player, tx, ty);
      SendCmdDD(0x13, type, id);
      return;
    case UNIT_ITEM:
      // With the inventory open the server hands the item to the cursor, else
      // to the grid; the item stays marked until the answer.
      SendCmdDDD(0x16, 4, id, GetUIState(UIStateInventory) ? 1 : 0);
      ItemSetPending(target);
      return;
    default:
      SendCmdDD(0x13, type, id);
      return;
  }
}

void ClientUpdatePlayerMode() {
  Unit* player = GetPlayerUnit();
  PlayerData* d = DataOf(player);
  if (!d || !d->dwInteractPending) return;
  // A request waits for the end of the walk that carries the player to it.
  const u32 m = player->dwMode;
  if ((m == PLRMODE_WALK || m == PLRMODE_RUN || m == PLRMODE_TOWNWALK) && UnitPathHasStepsLeft(player)) return;
  // Copied out before the clear below. Clearing first also lets ApproachAgain store the request
  // anew.
  const u32 action = d->dwInteractKind, type = d->dwInteractUnitType, id = d->dwInteractUnitId;
  Unit* target = FindClientUnit(id, type);
  PlayerClearPendingInteraction(player);
  // The wait for room tiles starts here too, even if the tile is gone. The request below does not
  // pass through Interact, so this stamp does not block it.
  if (action == kInteract && type == UNIT_ROOMTILE) gActionStamp = ClientGetFrameTime() + kActionStampMs;
  if (!target || !action) return;
  bool ok;
  switch (type) {
    case UNIT_PLAYER:
      // The roster's corpse rule comes with the roster panel.
      ok = ClientUnitIsDead(target) ? false : (target->dwFlags & UNIT_FLAG_SELECTABLE) != 0;
      break;
    case UNIT_MONSTER:
      if (ClientUnitIsDead(target)) {
        // On a dead monster only a skill whose row targets corpses may go on; an interaction finds
        // no skill here and is dropped.
        const bool leftSkill = action >= 5 && action <= 11, rightSkill = action >= 12 && action <= 18;
        Skill* s = leftSkill ? UnitGetLeftSkill(player) : rightSkill ? UnitGetRightSkill(player) : nullptr;
        ok = s && SkillRowHas(RowOf(s), kSkillFlagTargetCorpse);
      } else {
        ok = (target->dwFlags & UNIT_FLAG_SELECTABLE) != 0;
      }
      break;
    default:
      ok = (target->dwFlags & UNIT_FLAG_SELECTABLE) != 0;
      break;
  }
  if (!ok) {
    SetHoverUnit(nullptr);
    return;
  }
  // The target may have moved during the walk. If it is out of range again the player walks after
  // it and the request stays pending.
  if ((type == UNIT_PLAYER || type == UNIT_MONSTER || type == UNIT_OBJECT) && TargetNeedsApproach(action, player, target)) {
    ApproachAgain(player, action, type, id, false);
    return;
  }
  ClientRequestAction(action, player, static_cast<i32>(type), static_cast<i32>(id));
}
