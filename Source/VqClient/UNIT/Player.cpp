// Client player units: set-up, release, stat callback, mode commands, the
// per-frame update by the mode table and the placement after a correction.
#include "VqClient/UNIT/Player.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonLevels.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

// Drives a client player unit from creation to release. Commands enter through
// PlayerClientModeFromMessage, which ends the used skill, sets up a path or skill and picks a
// mode; PlayerClientUpdate then reads that mode's row here each frame to step the path, advance
// the animation and decide when the mode ends, normally back to neutral. Stamina loss and position
// corrections feed new commands into the same entry. The table is indexed by mode number, so rows
// must keep their order: row 19 is {1, 3, 1}, moving every frame on a held frame until the path
// ends.
const PlayerModeRow PlayerClientModeTable[20] = {
    {0, 2, 0}, {0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {0, 1, 2}, {0, 0, 0}, {1, 0, 1},
    {2, 1, 3}, {2, 1, 3}, {0, 1, 2}, {2, 1, 3}, {2, 1, 3}, {2, 1, 3}, {0, 1, 2},
    {2, 1, 3}, {2, 1, 3}, {2, 1, 3}, {0, 2, 0}, {2, 1, 3}, {1, 3, 1},
};

namespace {

constexpr i32 kPlayerLightRadius = 13;
// Skill flag 1: the skill moves; flag 2: its client action has run.
constexpr u32 kSkillMoving = 0x1;
constexpr u32 kSkillDone = 0x2;
constexpr i32 kSkillFlagAttackNoMana = 28;
// The unit's flag: the do phase of the current mode has run.
constexpr u32 kDoneThisMode = 0x40;
constexpr u32 kPathFlagHasSteps = 0x20;
constexpr i32 kKnockbackPathType = 11;

// Written by PlayerClientInit and RoomChanged, and read outside through PlayerClientInTown.
i32 gInTown = 0;

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

// Null for a null unit, a unit that is no player, or a player without its data, so callers need
// only this one test.
PlayerData* DataOf(Unit* unit) {
  return unit && unit->eType == UNIT_PLAYER && unit->uTypeData ? UnitGetPlayerData(unit) : nullptr;
}

// Flags are packed eight to a byte, lowest bit first: flag 28 is bit 4 of abFlags[3]. A null row
// has no flags.
bool SkillRowHas(const SkillsRecord* row, i32 flag) { return row && ((row->abFlags[flag / 8] >> (flag % 8)) & 1); }

// Only the low 16 bits of each coordinate are passed on.
void Report(Unit* unit, i32 x, i32 y, i32 kind) {
  ClientUnitSetModeFromServer(unit, x & 0xFFFF, y & 0xFFFF, kind, 0, 0);
}

// The skill's cast light goes and the used skill is done.
void EndUsedSkill(Unit* unit) {
  ClientSkillFreeCastLight(unit);
  // Must run before the used skill is cleared below, because it looks that skill up on the unit
  // and may still run its action.
  PlayerCompleteUsedSkill(unit, unit == GetPlayerUnit());
  UnitSetUsedSkill(unit, nullptr);
}

void DeathCleanup(Unit* unit) {
  // The pending item interactions come with the item messages.
  PathSetUnitCorpseCollision(unit, 0);
  ClientUnitSetDead(unit);
  unit->dwFlags &= ~UNIT_FLAG_ATTACKABLE;
  // A dead unit stays selectable only while it has state 7.
  if (!UnitHasState(unit, 7)) unit->dwFlags &= ~UNIT_FLAG_SELECTABLE;
  // The composites are freed with unit drawing.
  StatsSetUnitStat(unit, STATS_HITPOINTS, 0, 0);
}

// Brings a revived unit to the square the server gave. One square off on either axis is tolerated:
// from (100, 100), a report of (101, 99) starts no move, while (102, 100) does. The controlled
// unit walks there, another player who was dead is put there by an exact report, and one who was
// alive runs.
void WalkToReported(Unit* unit, i32 x, i32 y, i32 wasDead) {
  i32 cx, cy;
  ClientUnitGetSquare(unit, &cx, &cy);
  if (std::abs(x - cx) > 1 || std::abs(y - cy) > 1) {
    ClientModeParams p{};
    p.p[0] = x;
    p.p[1] = y;
    p.p[4] = 100;
    p.p[5] = 15;
    if (unit == GetPlayerUnit()) {
      ClientUnitModeFromMessage(unit, 1, &p, 0);
    } else if (wasDead) {
      Report(unit, x, y, CLIENT_REPORT_EXACT);
    } else {
      ClientUnitModeFromMessage(unit, 23, &p, 0);
    }
    return;
  }
  // Close enough: the unit stays where it is, and the flag for remaining steps is dropped from its
  // path.
  if (UnitPath* path = PathOf(unit)) path->dwFlags &= ~kPathFlagHasSteps;
}

// Command numbers the server may send a player.
bool AcceptedCommand(u32 c) { return c <= 2 || (c >= 6 && c <= 9) || (c >= 18 && c <= 25); }

// Fits PlayerClientStatCallback to the signature the stat list calls; only the owner, the key and
// the last value are passed on.
void StatChanged(void*, Unit* owner, Unit*, u32 key, i32, i32 value) { PlayerClientStatCallback(owner, key, value); }

// Without a room both the visited levels and the town flag keep their last values.
void RoomChanged(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return;
  PlayerData* d = DataOf(unit);
  if (d) d->dwVisitedLevels |= DungeonGetListedLevelBit(DungeonGetLevelId(room));
  // The act's active room, the NPC menus and the level-entry effects come
  // with the act's room passes and the client effects.
  gInTown = DungeonIsTownRoom(room) ? 1 : 0;
}

// The event byte (1 to 4) of the frames an animation step reached, 0 for
// none; a later frame wins.
u8 ActionEvent(const Unit* unit, i32 from, i32 to) {
  const AnimDataRecord* data = unit->pAnimData;
  if (!data) return 0;
  u8 event = 0;
  // At a rate of 256 or more the starting frame is skipped, since the previous step reached it:
  // 0x180 to 0x300 checks frames 2 and 3. A slower step includes it: 0x180 to 0x200 checks frames
  // 1 and 2, so an event can be seen on several updates and the caller needs kDoneThisMode to act
  // once.
  const i32 first = std::max(0, (from >> 8) + (unit->nAnimRate >= 0x100 ? 1 : 0));
  // The end is not wrapped yet when a loop passes its last frame, so it is capped to keep the
  // index inside abEvents.
  const i32 last = std::min(to >> 8, UNIT_ANIM_EVENT_FRAMES - 1);
  for (i32 f = first; f <= last; ++f)
    if (data->abEvents[f] >= 1 && data->abEvents[f] <= 4) event = data->abEvents[f];
  return event;
}

// Turns a run into a walk to the same goal when stamina is gone. A target unit is followed again
// through command 0; otherwise the walk goes to the path's target point, and if no path is found
// the unit stands still and reports its square.
void StaminaFallback(Unit* unit) {
  UnitPath* path = PathOf(unit);
  if (Unit* target = PathGetTargetUnit(path)) {
    ClientModeParams p{};
    p.p[0] = static_cast<i32>(target->eType);
    p.p[1] = static_cast<i32>(target->dwUnitId);
    PlayerClientModeFromMessage(0, unit, &p, 0);
    return;
  }
  // The goal is read before the skill is ended and the path type restored, as both work on state
  // that belongs to the current move.
  const i32 tx = PathGetTargetX(path), ty = PathGetTargetY(path);
  EndUsedSkill(unit);
  if (unit->dwMode == PLRMODE_KNOCKBACK) return;
  PathRestorePreviousType(path);
  if (ClientUnitPathToPoint(unit, tx, ty))
    ClientUnitSetMode(unit, PlayerWalkMode(unit));
  else
    PlayerClientRestoreMode(unit, PlayerNeutralMode(unit), 1);
}

}  // namespace

bool PlayerUnitHasRoom(Unit* unit) { return unit && UnitGetRoom(unit); }
i32 PlayerClientInTown() { return gInTown; }

// A unit without a room counts as outside town.
u32 PlayerNeutralMode(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room) ? PLRMODE_TOWNNEUTRAL : PLRMODE_NEUTRAL;
}

u32 PlayerWalkMode(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room) ? PLRMODE_TOWNWALK : PLRMODE_WALK;
}

// The path is created first, as the later footprint, size and direction calls work on it.
// Inventory, stat list, skills and player data are allocated only where the unit has none yet.
void PlayerClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 mode) {
  if (!unit) ERROR_HALT(__LINE__);
  // The list of up to eight player units comes with the client effects.
  PathCreate(nullptr, room, x, y, unit, 1);
  if (!unit->pInventory) INVENTORYAlloc(nullptr, unit);
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, StatChanged, nullptr, __FILE__, __LINE__);
  if (!unit->pSkills) unit->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  if (DataTablesGetCharStatsTable()) SkillsGiveClassSkills(unit);
  for (i32 stat : {67, 68, 69}) StatsSetUnitStat(unit, stat, 100, 0);
  gInTown = room && DungeonIsTownRoom(room) ? 1 : 0;
  // The unit starts in this mode whatever the mode argument says; the argument only decides below
  // whether its footprint and size become those of a corpse.
  UnitSetMode(unit, PLRMODE_TOWNNEUTRAL);
  unit->dwFlags = (unit->dwFlags & ~0x20u) | 0xEu;
  if (mode == PLRMODE_DEAD || mode == PLRMODE_DEATH) {
    PathRemoveUnitFootprint(unit, 1);
    PathSetUnitSize(unit, 5);
    PathChangeFootprintFlag(PathOf(unit), 0x8000);
  }
  // The controlled figure's light casts shadows; other players' lights do not.
  const u32 kind = unit == GetPlayerUnit() || !GetPlayerUnit() ? LIGHT_KIND_DYNAMIC : LIGHT_KIND_PLAIN;
  ClientUnitFreeLight(unit);
  LightRecord* light = LightCreate(unit, kind, kPlayerLightRadius, 255, 255, 255, 255);
  ClientUnitSetLight(unit, light);
  ClientUnitSetLightRadius(unit, light ? static_cast<u32>(LightGetRadius(light)) : 0);
  if (!unit->uTypeData) PlayerDataAlloc(unit, __FILE__, __LINE__);
  if (unit != GetPlayerUnit() && GetPlayerUnit()) {
    // Advances the unit's seed: the low word is multiplied and the high word added, then the
    // 64-bit result is split back into both. The low six bits give one of 64 directions. With low
    // 1 and high 666 the new low word is 0x6AC6935F, and the direction is 0x1F, or 31.
    const u64 next = static_cast<u64>(unit->tSeed.dwLow) * 0x6AC690C5ull + unit->tSeed.dwHigh;
    unit->tSeed.dwLow = static_cast<u32>(next);
    unit->tSeed.dwHigh = static_cast<u32>(next >> 32);
    PathSetDirection(PathOf(unit), static_cast<i32>(unit->tSeed.dwLow & 0x3F));
  }
  // Nearby monsters' graphics are set up again with unit drawing.
}

// Releases what the unit owns, not the unit record itself. The order matters: footprint and room
// are left while the path still exists, and the items go before the inventory that holds them.
void PlayerClientFree(Unit* unit) {
  if (!unit) return;
  if (ClientGetCurrentAct() && unit->hPath) {
    PathRemoveFootprintIfAny(unit);
    UnitRemoveFromRoom(unit);
  }
  if (unit->hPath) {
    PathFree(nullptr, static_cast<UnitPath*>(unit->hPath));
    unit->hPath = nullptr;
  }
  ClientUnitFreeItems(unit, 0);
  if (unit->pInventory) {
    INVENTORYFree(unit->pInventory);
    unit->pInventory = nullptr;
  }
  ClientSkillFreeCastLight(unit);
  ClientUnitFreeLight(unit);
  // Clears the global pointer, so that GetPlayerUnit does not keep naming a released unit.
  if (unit == GetPlayerUnit()) SetPlayerUnit(nullptr);
  if (unit->uTypeData) PlayerDataFree(nullptr, unit, __FILE__, __LINE__);
}

void PlayerClientStatCallback(Unit* unit, u32 statWord, i32 value) {
  if (!unit) return;
  // The key packs the stat in its high 16 bits and the stat's parameter, such as a skill id, in
  // the low 16.
  const i32 stat = static_cast<i32>(statWord >> 16);
  const i32 param = static_cast<i32>(statWord & 0xFFFF);
  switch (stat) {
    case STATS_LIGHT_RADIUS:
      // Monsters' light comes with the client monsters.
      if (LightRecord* light = ClientUnitGetLight(unit); light && unit->eType == UNIT_PLAYER) {
        // The value is added to the base of 13 and stops at zero: 2 gives 15, and -20 gives 0. The
        // radius is then read back from the light, so the unit stores what the light really holds.
        LightSetRadius(light, std::max(0, kPlayerLightRadius + value));
        ClientUnitSetLightRadius(unit, static_cast<u32>(LightGetRadius(light)));
      }
      return;
    case STATS_LIGHT_COLOUR:
      if (LightRecord* light = ClientUnitGetLight(unit)) {
        // Zero stands for white; other values are read as 0xRRGGBB.
        const u32 c = value ? static_cast<u32>(value) : 0xFFFFFFu;
        LightSetColor(light, static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c));
      }
      return;
    case STATS_ITEM_SKILL:
    case STATS_ITEM_SINGLESKILL: {
      if (unit->eType != UNIT_PLAYER) return;
      // Owner -1 asks for the unit's own skill rather than one tied to an item. If it exists, a
      // nonzero value changes nothing.
      Skill* own = SkillsGetSkillByIdAndOwner(unit, param, -1);
      if (value != 0) {
        if (own) return;
        // A single-skill bonus counts only for a skill of the unit's own class; the other stat has
        // no such limit.
        if (stat == STATS_ITEM_SINGLESKILL) {
          const SkillsRecord* row = DataTablesGetSkillsRecord(param);
          if (!row || static_cast<i8>(row->nCharclass) != unit->dwClassId) return;
        }
        SkillsSetLevel(unit, param, 0, 0, 0, 0);
      } else if (own && SkillsGetLevel(unit, own, 0) <= 0) {
        // The passive's effect follows with the skill effects.
      }
      return;
    }
    case STATS_CHARGED_SKILL:
      // Charged skills come with the item messages.
      return;
    default:
      return;
  }
}

// A moving skill is marked done and its action run at once, whoever controls the unit. For other
// skills only units that are not controlled here catch up on an action whose frame was never
// reached.
void PlayerCompleteUsedSkill(Unit* unit, i32 controlled) {
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return;
  if (SkillsGetFlags(used) & kSkillMoving) {
    SkillsSetFlags(used, SkillsGetFlags(used) | kSkillDone);
    ClientSkillDoUsedSkill(unit);
    return;
  }
  // The controlled unit's own pending do phase is not forced.
  if (!controlled && !(unit->dwFlags & kDoneThisMode)) ClientSkillDoUsedSkill(unit);
}

// The skill pointer is both input and output: on a fallback it is replaced and the reason
// describes the replacement. Callers must compare it with what they passed. A unit without skill 0
// keeps the first reason, and a null skill counts as usable.
i32 PlayerSkillUsableReason(Unit* unit, Skill** skill) {
  if (!skill || !*skill) return SKILL_USE_OK;
  i32 reason = ClientSkillCheckUsable(unit, *skill);
  if ((reason == SKILL_USE_NO_MANA || reason == SKILL_USE_NO_WEAPON || reason == SKILL_USE_RESTRICTED) &&
      SkillRowHas(SkillsGetSkillsTxt(*skill), kSkillFlagAttackNoMana)) {
    if (Skill* basic = SkillsGetUnitSkill(unit, 0)) {
      *skill = basic;
      reason = ClientSkillCheckUsable(unit, basic);
    }
  }
  return reason;
}

i32 PlayerCheckSkillUsable(Unit* unit, ClientModeParams* params) {
  Skill* skill = SkillsGetSkillByIdAndOwner(unit, params->p[0], params->p[1]);
  // Only the controlled unit is checked; commands for other players, or for a skill not found,
  // pass unchanged.
  if (!skill || unit != GetPlayerUnit()) return 1;
  Skill* asked = skill;
  const i32 reason = PlayerSkillUsableReason(unit, &skill);
  if (reason != SKILL_USE_OK && reason != SKILL_USE_PASSIVE) return 0;  // the speech comes with the sounds
  if (skill && skill != asked) {
    const i32 id = SkillsGetSkillId(skill);
    // After a fallback the parameters must name the new skill. Its owner becomes -1, since the old
    // owner belonged to the replaced skill.
    if (id != params->p[0]) params->p[1] = -1;
    params->p[0] = id;
  }
  return 1;
}

i32 PlayerSkillRange(Unit* unit, Skill* skill) {
  if (!skill) return 0;
  const i32 id = SkillsGetSkillId(skill);
  const SkillsRecord* row = DataTablesGetSkillsRecord(id);
  // The range comes from the skill row's formula at the unit's current level in it; a missing row
  // gives 0.
  return row ? SkillsEvalCalc(unit, row->nAurarangecalc, id, SkillsGetLevel(unit, skill, 1)) : 0;
}

void PlayerClientRestoreMode(Unit* unit, u32 mode, i32 report) {
  ClientUnitSetMode(unit, mode);
  if (report && unit == GetPlayerUnit()) {
    i32 x, y;
    ClientUnitGetSquare(unit, &x, &y);
    // A square with a zero coordinate is taken as no position and is not reported.
    if (x && y) ClientUnitSetModeFromServer(unit, x, y, CLIENT_REPORT_TOLERANT, 0, 0);
  }
}

// Returns 1 when the command was taken and 0 when it was refused. The cast light, the used skill
// and the path type are reset before the command is examined, so even a refused command interrupts
// what the unit was doing.
i32 PlayerClientModeFromMessage(u32 command, Unit* unit, ClientModeParams* params, i32 flag) {
  if (!unit || !params || unit->eType != UNIT_PLAYER) return 0;
  UnitPath* path = PathOf(unit);
  if (!path) return 0;
  ClientSkillFreeCastLight(unit);
  // Command 19 only shows a hit overlay and reports, without changing the mode, so the used skill
  // goes on.
  if (command != 19) EndUsedSkill(unit);
  if (unit->dwMode == PLRMODE_KNOCKBACK) {
    // With flag 0 a knockback is not interrupted: the command is dropped, yet 1 is returned. A
    // nonzero flag cuts the knockback short on its current square.
    if (flag == 0) return 1;
    PathCenterOnSquare(path);
  }
  PathRestorePreviousType(path);
  const u32 neutral = PlayerNeutralMode(unit), walk = PlayerWalkMode(unit);
  // P points into params and is no copy, so a skill replaced by PlayerCheckSkillUsable is the one
  // the start record below receives.
  const i32* P = params->p;
  auto refuse = [&] {
    PlayerClientRestoreMode(unit, neutral, 1);
    return 0;
  };
  if (!AcceptedCommand(command)) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      LogPrintf("A player was given mode command %u, which players do not take; it is refused.", command);
    }
    return refuse();
  }
  switch (command) {
    case 0:
    case 24:
      if (!ClientUnitPathToUnit(unit, static_cast<u32>(P[0]), static_cast<u32>(P[1]))) return refuse();
      ClientUnitSetMode(unit, command == 0 ? walk : PLRMODE_RUN);
      return 1;
    case 1:
    case 23:
      if (!ClientUnitPathToPoint(unit, P[0], P[1])) return refuse();
      ClientUnitSetMode(unit, command == 1 ? walk : PLRMODE_RUN);
      return 1;
    case 2:
      ClientUnitInteract(static_cast<u32>(P[0]), static_cast<u32>(P[1]));
      return 1;
    case 6:
      ClientUnitSetHitClass(unit, static_cast<u32>(P[2]));
      ClientUnitSetMode(unit, PLRMODE_GETHIT);
      Report(unit, P[0], P[1], CLIENT_REPORT_HIT);
      return 1;
    case 7: {
      // Read before the death flags are reset, because WalkToReported chooses between placing and
      // running by it.
      const i32 wasDead = ClientUnitIsDead(unit);
      ClientUnitResetDeathFlags(unit);
      unit->dwFlags |= UNIT_FLAG_SELECTABLE;
      ClientUnitSetMode(unit, neutral);
      // Coordinates of (0, 0) mean no position was given, and the unit revives where it lies.
      if (P[0] || P[1]) WalkToReported(unit, P[0] & 0xFFFF, P[1] & 0xFFFF, wasDead);
      return 1;
    }
    case 8:
      // The panels and the cursor's unit come with the interface and hover code.
      ClientUnitSetHitClass(unit, static_cast<u32>(P[2]));
      if (GetHoverUnit() == unit) SetHoverUnit(nullptr);
      Report(unit, P[0], P[1], CLIENT_REPORT_TOLERANT);
      ClientUnitSetMode(unit, PLRMODE_DEATH);
      DeathCleanup(unit);
      PlayerClearPendingInteraction(unit);
      return 1;
    case 9:
      ClientUnitSetMode(unit, PLRMODE_DEAD);
      DeathCleanup(unit);
      return 1;
    case 18: {
      ClientUnitSetHitClass(unit, static_cast<u32>(P[2]));
      i32 number = 0;
      // Shields come with the item messages; a weapon class 13 blocks.
      if (unit->pInventory) COMPOSITGetWeaponClass(unit, unit->pInventory, &number, -1, 0);
      // Any other weapon class, or no inventory, leaves the mode alone, and only the report
      // follows.
      if (number == 13) ClientUnitSetMode(unit, PLRMODE_BLOCK);
      Report(unit, P[0], P[1], CLIENT_REPORT_HIT);
      return 1;
    }
    case 19:
      ClientUnitSetHitClass(unit, static_cast<u32>(P[2]));
      ClientUnitHitOverlay(unit, 19);
      Report(unit, P[0], P[1], CLIENT_REPORT_HIT);
      return 1;
    case 20:
      ClientUnitSetHitClass(unit, static_cast<u32>(P[2]));
      PathCenterOnSquare(path);
      // Type, distance and target must be set before the path is searched. PlayerClientUpdate
      // restores the earlier type when the knockback ends.
      PathSetType(path, kKnockbackPathType);
      PathSetDistance(path, 5);
      PathSetTargetCoords(path, P[0], P[1]);
      PathFindPath(path, unit, 0);
      ClientUnitSetMode(unit, PLRMODE_KNOCKBACK);
      return 1;
    case 21:
    case 22: {
      if (!PlayerCheckSkillUsable(unit, params)) return refuse();
      SkillStartRecord r{P[0], P[1], P[2], P[3], P[4]};
      const i32 started = command == 21 ? ClientSkillStartAtPoint(unit, &r) : StartsStartSkillID(unit, &r);
      return started ? 1 : refuse();
    }
    case 25:
      // Row 13 plays its animation once without moving, after which the update returns the unit to
      // neutral.
      ClientUnitSetMode(unit, 13);
      Report(unit, P[0], P[1], CLIENT_REPORT_TOLERANT);
      return 1;
    default:
      return refuse();
  }
}

void PlayerClientUpdate(Unit* unit) {
  // The mode check also keeps the table index below within its 20 rows.
  if (!unit || unit->dwMode >= 20 || !unit->hPath) return;
  UnitPath* path = PathOf(unit);
  const PlayerModeRow& row = PlayerClientModeTable[unit->dwMode];
  bool pathEnded = false, didAction = false;
  if (row.move == 1) {
    pathEnded = ClientUnitStepPath(unit) != 0;
    // The world around the controlled unit and the move sound follow with
    // the act's room passes and the sounds.
  } else if (row.move == 2) {
    Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
    // The path is stepped only while the used skill has its moving flag; when the path ends, the
    // skill's action runs now and the action frame is not used in this update.
    if (used && (SkillsGetFlags(used) & kSkillMoving) && ClientUnitStepPath(unit)) {
      SkillsSetFlags(used, SkillsGetFlags(used) | kSkillDone);
      ClientSkillDoUsedSkill(unit);
      didAction = true;
    }
  }
  // The animation column: loops advance; the others stop at the end.
  bool animEnded = false;
  u8 event = 0;
  if (row.animation == 3) {
    unit->nAnimFrame = 256;
    // Frames count in 256ths. With 16 frames (4096), position 4000 and rate 256, the step reaches
    // 4256: a loop goes on at 160, and a holding row stops at 3840, the last frame. The zero check
    // also guards the modulo.
    unit->nAnimRate = 0;
  } else if (unit->nFrameCount > 0) {
    const i32 old = unit->nAnimFrame;
    unit->nAnimFrame += unit->nAnimRate;
    // Must come before the wrap below, or events near the end of a loop would be looked up in the
    // wrong range.
    event = ActionEvent(unit, old, unit->nAnimFrame);
    if (unit->nAnimFrame >= unit->nFrameCount) {
      if (row.animation == 0) {
        unit->nAnimFrame %= unit->nFrameCount;
      } else {
        animEnded = true;
        if (row.animation == 2) {
          unit->nAnimFrame = unit->nFrameCount - 256;
          unit->nAnimRate = 0;
        }
      }
    }
  }
  // The action frame of a skill mode shows the skill's effect once.
  if (row.move == 2 && !didAction && !(unit->dwFlags & kDoneThisMode) && event >= 1 && event <= 3 && unit->pSkills &&
      UnitGetUsedSkill(unit))
    ClientSkillDoUsedSkill(unit);
  // Uses the row chosen at the top of the update, so the ending is judged by the mode this frame
  // began in.
  const bool ended = (row.end == 1 && pathEnded) || ((row.end == 2 || row.end == 3) && animEnded);
  if (ended) {
    PlayerData* d = DataOf(unit);
    if (unit->dwMode == PLRMODE_KNOCKBACK) {
      // The square is taken before centring and reported once the unit has gone over to its hit
      // mode, so a knockback ends in a hit reaction and not in neutral.
      i32 x, y;
      ClientUnitGetSquare(unit, &x, &y);
      PathCenterOnSquare(path);
      PathRestorePreviousType(path);
      EndUsedSkill(unit);
      ClientUnitSetHitClass(unit, 0);
      ClientUnitSetMode(unit, PLRMODE_GETHIT);
      Report(unit, x, y, CLIENT_REPORT_HIT);
    } else if (d && d->dwInteractKind) {
      // The unit has arrived with an interaction waiting: it is only marked ready here, and the
      // mode is left for ClientUpdatePlayerMode to deal with.
      d->dwInteractPending = 1;
    } else {
      EndUsedSkill(unit);
      PathRestorePreviousType(path);
      ClientUnitResetDeathFlags(unit);
      unit->dwFlags |= UNIT_FLAG_SELECTABLE;
      ClientUnitSetMode(unit, PlayerNeutralMode(unit));
    }
  }
  if (UnitGetCollisionFlag(unit)) {
    // The flag is cleared as it is read, so one change is handled once, and for other players it
    // is simply consumed.
    UnitSetCollisionFlag(unit, 0);
    if (unit == GetPlayerUnit()) RoomChanged(unit);
  }
  PathTurnStep(path);
  if (StatsUnitHasActiveState(unit)) ClientSkillRunActiveStates(unit);
  if (unit == GetPlayerUnit() && unit->dwMode == PLRMODE_RUN && StatsGetUnitStat(unit, STATS_STAMINA, 0) == 0)
    StaminaFallback(unit);
  // The mode is read again, as the steps above may just have brought the unit to rest. A standing
  // unit whose squares are blocked is moved to a free spot if one is found; moving units are left
  // alone.
  if ((unit->dwMode == PLRMODE_NEUTRAL || unit->dwMode == PLRMODE_TOWNNEUTRAL) && UnitGetRoom(unit)) {
    i32 x, y;
    ClientUnitGetSquare(unit, &x, &y);
    GameRoom* room = UnitGetRoom(unit);
    if (CollisionTestUnitSquares(room, x, y, PathGetUnitPattern(unit), 0xC01)) {
      WorldPoint p{x, y};
      if (CollisionFindFreeCoord(room, &p, UnitGetSizeX(unit), 0xC01, 1)) ClientUnitSetPosition(unit, p.nX, p.nY, 0);
    }
  }
}

void PlayerClientPlaceAt(Unit* unit, GameRoom* room, i32 x, i32 y) {
  UnitPath* path = PathOf(unit);
  if (!path || !room) return;
  const u32 mode = unit->dwMode;
  const bool moving = mode == PLRMODE_WALK || mode == PLRMODE_RUN || mode == PLRMODE_TOWNWALK;
  // Target unit and target point are saved before the position is set, so that the move can be
  // issued again from the new place: 24 or 0 towards a unit, 23 or 1 towards a point, running or
  // walking as before.
  Unit* target = moving ? ClientUnitGetPathTarget(unit) : nullptr;
  const i32 tx = PathGetTargetX(path), ty = PathGetTargetY(path);
  PathSetUnitPosition(path, 0, room, x, y);
  if (!moving) return;
  ClientModeParams p{};
  if (target) {
    p.p[0] = static_cast<i32>(target->eType);
    p.p[1] = static_cast<i32>(target->dwUnitId);
    PlayerClientModeFromMessage(mode == PLRMODE_RUN ? 24 : 0, unit, &p, 0);
  } else {
    p.p[0] = tx;
    p.p[1] = ty;
    PlayerClientModeFromMessage(mode == PLRMODE_RUN ? 23 : 1, unit, &p, 0);
  }
}

namespace {

// The worn items leave the player: they lie in the corpse now.
void ReleaseWornItems(Unit* player) {
  Inventory* inventory = player->pInventory;
  if (!inventory) return;
  for (Unit* item = INVENTORYGetFirstItem(inventory); item;) {
    // Fetched first, because removing the item takes it out of the list being walked.
    Unit* next = INVENTORYGetNextItem(item);
    if (INVENTORYGetItemNodePage(item) == INV_PLACE_BODY) {
      INVENTORYUpdateWieldOnRemove(inventory, item);
      // A row the tables lack has no component to rebuild.
      const bool drawn = GfxGetRecord(player) && ITEMSGetItemsRecord(item);
      // The component is worked out while the item is still in the inventory; the graphics are set
      // up again only after it has left.
      if (drawn) GfxClearUnitModes(player, static_cast<u32>(UnitGetItemComponent(player, item)));
      if (Unit* removed = INVENTORYRemoveItemSafe(inventory, item)) {
        ItemActionWithdrawStats(player, removed);
      } else {
        LogPrintf("corpse: item %u of player %u would not leave the inventory; it stays", item->dwUnitId,
                  player->dwUnitId);
        item = next;
        continue;
      }
      if (drawn) GfxSetupCurrentMode(player);
      // Goes last, since the item's id and pointer are needed up to here; the loop continues from
      // the saved next item.
      ItemActionRemoveUnit(item->dwUnitId);
    }
    item = next;
  }
}

}  // namespace

void PlayerClientTakeCorpse(u32 playerId, u32 corpseId) {
  Unit* player = FindClientUnit(playerId, UNIT_PLAYER);
  if (!player) return;
  if (!ClientUnitIsDead(player)) ClientUnitSetMode(player, PLRMODE_DEATH);
  // For other players only the fall is shown; placing the corpse and releasing the items concern
  // the controlled player alone.
  if (player != GetPlayerUnit()) return;
  Unit* corpse = FindClientUnit(corpseId, UNIT_PLAYER);
  if (!corpse) return;
  UnitPath* path = PathOf(corpse);
  i32 x = 0, y = 0;
  ClientUnitGetSquare(player, &x, &y);
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
  if (corpse == player || !path || !room) {
    LogPrintf("corpse %u of player %u: %s; it is not placed", corpseId, playerId,
              corpse == player ? "it is the player itself" : !path ? "it has no path" : "the player stands in no room");
    return;
  }
  // Block mask and size are changed before the move, so the corpse is placed on the player's
  // square with its new values.
  PathSetBlockMask(path, 0);
  PathSetUnitSize(corpse, 5);
  PathSetUnitPosition(path, 0, room, x, y);
  PathSetDirection(path, PathGetDirection(PathOf(player)));
  // Reached only when the corpse was placed; after any early return the worn items stay on the
  // player.
  ReleaseWornItems(player);
}

// PlayerClientUpdate tests the kind to see whether something is waiting, so an action of 0 would
// count as none.
void PlayerSetPendingInteraction(u32 action, Unit* unit, u32 type, u32 id) {
  PlayerData* d = DataOf(unit);
  if (!d) return;
  d->dwInteractPending = 1;
  d->dwInteractKind = action;
  d->dwInteractUnitType = type;
  d->dwInteractUnitId = id;
}

void PlayerClearPendingInteraction(Unit* unit) {
  PlayerData* d = DataOf(unit);
  if (!d) return;
  // With the kind at zero, the end of a walk or animation leads back to neutral again.
  d->dwInteractPending = d->dwInteractKind = d->dwInteractUnitType = d->dwInteractUnitId = 0;
}
