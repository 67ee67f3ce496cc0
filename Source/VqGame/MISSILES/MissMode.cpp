/*
 * Runs missiles on the server from the frame event to the damage on a unit. Each frame the
 * dispatcher picks a do function by row number; the standard step moves the missile, counts its
 * frames down and sweeps the squares it crossed. A contact goes to the collide function, which
 * weighs target, hostility, pierce and to-hit, runs the row's hit function, then builds a damage
 * record, lets the row's damage function alter it and delivers it. An end is reported by result
 * code, and the dispatcher does the removal. Rolls step the missile's own seed, so their order
 * matters.
 */
#include "VqGame/MISSILES/MissMode.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissDo.h"
#include "VqGame/MISSILES/MissHit.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// State laid on a struck unit when the row has nNextHit; while it lasts, missiles whose rows have
// nNextHit pass the unit by, whoever fired them.
constexpr i32 kStateNextHit = 86;
constexpr i32 kStateNoGetHit = 54;
constexpr i32 kFootprintCollision = 0x40;
// Either bit under the missile ends its step; the sweep over the crossed squares looks at the wall
// bit alone.
constexpr u16 kTerrain = 0x1 | 0x4;
constexpr u16 kMissileWall = 0x4;
constexpr i32 kCollideTypeNone = 0;
constexpr i32 kCollideTypeTerrain = 6;
constexpr i32 kMaxBonusEntries = 128;
constexpr u32 kOwnerNoMark = 0x200;
constexpr u32 kUnitMarked = 0x20000;
constexpr u8 kHitClassHigh = 0x60;

enum : i32 {
  kStatMinDamage = 21, kStatMaxDamage = 22, kStatDamagePercent = 25, kStatMonsterMana = 31,
  kStatFireMin = 48, kStatFireMax = 49, kStatLightMin = 50, kStatLightMax = 51,
  kStatMagicMin = 52, kStatMagicMax = 53, kStatColdMin = 54, kStatColdMax = 55, kStatColdLength = 56,
  kStatPoisonMin = 57, kStatPoisonMax = 58, kStatPoisonLength = 59, kStatLife = 60, kStatMana = 62,
  kStatStamina = 64, kStatStun = 66, kStatToHit = 19, kStatIgnoreUndead = 103, kStatIgnoreDemon = 104,
  kStatIgnoreOther = 106, kStatManaOnHit = 120, kStatDemonBonus = 121, kStatUndeadBonus = 122,
  kStatDouble = 141, kStatPierceA = 156, kStatPierceB = 166, kStatTypeBonus = 180,
  kStatBurnLength = 315, kStatBurnMin = 316, kStatBurnMax = 317, kStatPoisonDivide = 326,
  kStatDamageRate = 327, kStatPierceCount = 328, kStatFirePct = 329, kStatLightPct = 330,
  kStatColdPct = 331, kStatPoisonPct = 332, kStatMagicPct = 357,
};

// Damage sums are worked out in 64 bits and pinned to the 32-bit range here, so a huge bonus
// saturates instead of wrapping to a negative number.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The class id is read as a missiles row whatever the unit's type, so a caller with an arbitrary
// unit must test eType first, as CheckMissile does.
const MissilesRecord* RowOf(Unit* missile) {
  return missile ? DataTablesGetMissileRecord(static_cast<i32>(missile->dwClassId)) : nullptr;
}

i32 CollideTypeOf(Unit* missile, const MissilesRecord* row) {
  // The unit's mode holds the row's collide type; the loader keeps it in 0..8.
  const i32 type = row ? row->nCollideType : static_cast<i32>(missile->dwMode);
  // The type indexes MissileCollisionTable, so a value outside the table becomes type 0, which
  // meets nothing.
  return type >= 0 && type < MISSILE_COLLIDE_ROWS ? type : kCollideTypeNone;
}

bool IsMover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }

// The common test of the unit checks.
i32 CanHitUnit(Unit* unit, const MissileCollideContext* c) {
  if (!unit || !c || !c->pRow) return 0;
  if ((unit->dwFlags & (UNIT_FLAG_CLASS_A | UNIT_FLAG_CLASS_B)) != (UNIT_FLAG_CLASS_A | UNIT_FLAG_CLASS_B)) return 0;
  if (c->pRow->nNextHit && UnitHasState(unit, kStateNextHit)) return 0;
  // MissileSrvCollide stores the last unit met as the target, so a missile that overlaps a unit
  // for several frames doesn't strike it again on each one.
  if (MissileIsTarget(c->pMissile, unit)) return 0;
  // With no owner there is no side to compare, so the hostility test is skipped and the unit
  // counts as a valid hit.
  if (c->pOwner && !c->pRow->nCollideFriend && !SUnitsAreHostile(c->pGame, c->pOwner, unit)) return 0;
  return 1;
}

i32 CheckPlayerOrAlly(Unit* unit, void* context) {
  if (!unit) return 0;
  const bool ally = unit->eType == UNIT_MONSTER && UnitGetAlignment(unit) == 2;
  if (unit->eType != UNIT_PLAYER && !ally) return 0;
  return CanHitUnit(unit, static_cast<MissileCollideContext*>(context));
}
i32 CheckMonster(Unit* unit, void* context) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  return CanHitUnit(unit, static_cast<MissileCollideContext*>(context));
}
i32 CheckPlayerOrMonster(Unit* unit, void* context) {
  if (!IsMover(unit)) return 0;
  return CanHitUnit(unit, static_cast<MissileCollideContext*>(context));
}
// Lets one missile strike another when the struck one's row allows it. The context isn't used, so
// neither owner nor hostility is weighed here.
i32 CheckMissile(Unit* unit, void*) {
  if (!unit || unit->eType != UNIT_MISSILE) return 0;
  const MissilesRecord* row = RowOf(unit);
  return row && (row->dwFlags & MISSILE_CAN_DESTROY) ? 1 : 0;
}

}  // namespace

// ---- the tables ----

constexpr MissileCollisionRow MissileCollisionTable[MISSILE_COLLIDE_ROWS] = {
    {nullptr, 0},
    {CheckPlayerOrAlly, 0x84},
    {CheckMonster, 0x104},
    {CheckPlayerOrMonster, 0x184},
    {nullptr, 0},
    {CheckMonster, 0x104},
    {nullptr, 0x4},
    {CheckMissile, 0x40},
    {CheckPlayerOrMonster, 0x185},
};

// An empty do slot takes the standard step (logged once per missiles row);
// an empty hit slot runs nothing.
constexpr MissileSrvDoFunc MissileSrvDoFuncTable[MISSILE_DO_ROWS] = {
    nullptr,  // 0
    MissSrvDoStep,  // 1
    MissSrvDoTrailCalc,  // 2
    MissSrvDoMarkSquare,  // 3
    nullptr,  // 4
    MissSrvDoLoopAnim,  // 5
    MissSrvDoTrail,  // 6
    MissSrvDoHoming,  // 7
    MissSrvDoRandomSpawn,  // 8
    MissSrvDoTrailPoint,  // 9
    MissSrvDoSkillRandomSpawn,  // 10
    MissSrvDoGuided,  // 11
    MissSrvDoTrailSquare,  // 12
    MissSrvDoSummon,  // 13
    MissSrvDoRunSkill,  // 14
    MissSrvDoRotatingEmitter,  // 15
    MissSrvDoSpiral,  // 16
    MissSrvDoSpawnAndPortal,  // 17
    MissSrvDoTreasure,  // 18
    MissSrvDoRestorePulse,  // 19
    MissSrvDoFollowOwner,  // 20
    MissSrvDoFollowOwnerTrail,  // 21
    MissSrvDoSideEmitter,  // 22
    MissSrvDoTrailLoops,  // 23
    MissSrvDoTrailLoops,  // 24
    MissSrvDoSkillRandomSpawnClear,  // 25
    MissSrvDoPeriodicPointMissile,  // 26
    MissSrvDoAreaDamage,  // 27
    MissSrvDoRandomLob,  // 28
    MissSrvDoHealOwner,  // 29
    MissSrvDoTrackedSpray,  // 30
    MissSrvDoMirrorPair,  // 31
    MissSrvDoHomingTrail,  // 32
    MissSrvDoRestoreOwnerMana,  // 33
    MissSrvDoRandomBurst,  // 34
    MissSrvDoWander,  // 35
    MissSrvDoQuestTrigger,  // 36
    MissSrvDoTimedSubMissiles,  // 37
    nullptr,  // 38
    nullptr,  // 39
    nullptr,  // 40
    nullptr,  // 41
    nullptr,  // 42
    nullptr,  // 43
    nullptr,  // 44
    nullptr,  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
    nullptr,  // 50
    nullptr,  // 51
    nullptr,  // 52
};

// A row's nSrvHitFunc is an index into this table, so the order of entries is data: an inserted or
// moved entry would change what existing rows do. A new function can take an empty slot without
// shifting the rest.
constexpr MissileSrvHitFunc MissileSrvHitFuncTable[MISSILE_HIT_ROWS] = {
    nullptr,  // 0
    MissSrvHitExplodeElement,  // 1
    MissSrvHitNova,  // 2
    MissSrvHitExplodeAtEnd,  // 3
    MissSrvHitSubMissilesDamage,  // 4
    MissSrvHitCircleSpray,  // 5
    MissSrvHitSpawnMonsters,  // 6
    MissSrvHitHealOrHurt,  // 7
    MissSrvHitPassOwner,  // 8
    MissSrvHitDiscFill,  // 9
    MissSrvHitBounce,  // 10
    MissSrvHitSubMissiles,  // 11
    MissSrvHitChain,  // 12
    MissSrvHitExplodeLength,  // 13
    MissSrvHitExplodeScatter,  // 14
    MissSrvHitDropSubMissile,  // 15
    MissSrvHitTargetState,  // 16
    MissSrvHitMonsterEffect,  // 17
    MissSrvHitStateSkill,  // 18
    MissSrvHitTargetStateEnd,  // 19
    MissSrvHitSeekers,  // 20
    MissSrvHitStateStats,  // 21
    MissSrvHitDamageAndSeekers,  // 22
    MissSrvHitRunSkill,  // 23
    MissSrvHitExplode,  // 24
    MissSrvHitRing,  // 25
    MissSrvHitDropTimed,  // 26
    MissSrvHitEnd,  // 27
    MissSrvHitControlledEffect,  // 28
    MissSrvHitCircleSprayAtEnd,  // 29
    nullptr,  // 30
    MissSrvHitStealLife,  // 31
    MissSrvHitPortal,  // 32
    MissSrvHitUntileRoom,  // 33
    nullptr,  // 34
    MissSrvHitActivateObject,  // 35
    MissSrvHitDropAtEnd,  // 36
    MissSrvHitDamageOnly,  // 37
    MissSrvHitSpreadWander,  // 38
    MissSrvHitSpawnAt,  // 39
    MissSrvHitSkillSpread,  // 40
    nullptr,  // 41
    nullptr,  // 42
    MissSrvHitHealUnit,  // 43
    MissSrvHitExplodeOrHit,  // 44
    MissSrvHitSpread,  // 45
    nullptr,  // 46
    MissSrvHitExplodeScatterLarge,  // 47
    MissSrvHitToTargetPoint,  // 48
    nullptr,  // 49
    MissSrvHitEarlyDamage,  // 50
    MissSrvHitThreeSubMissiles,  // 51
    MissSrvHitRingWide,  // 52
    MissSrvHitTimedEffect,  // 53
    MissSrvHitSpawnSkillMonster,  // 54
    MissSrvHitDrainMana,  // 55
    MissSrvHitExplodeAndDrop,  // 56
    MissSrvHitQuestTrigger,  // 57
    MissSrvHitRandomDrop,  // 58
    MissSrvHitNovaAtMissile,  // 59
    nullptr,  // 60
    nullptr,  // 61
    nullptr,  // 62
    nullptr,  // 63
    nullptr,  // 64
    nullptr,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    nullptr,  // 70
};

constexpr MissileSrvDmgFunc MissileSrvDmgFuncTable[MISSILE_DMG_ROWS] = {
    nullptr,  // 0
    MissSrvDmgConvertElement,  // 1
    MissSrvDmgScaleLength,  // 2
    MissSrvDmgSoftHitChance,  // 3
    MissSrvDmgMoveLength,  // 4
    MissSrvDmgUndeadDemonBonus,  // 5
    MissSrvDmgMarkUnit,  // 6
    MissSrvDmgSetElement9,  // 7
    MissSrvDmgOverlay,  // 8
    MissSrvDmgSetElement9Param,  // 9
    MissSrvDmgCopyLength,  // 10
    MissSrvDmgPoisonLength,  // 11
    MissSrvDmgAllElement,  // 12
    MissSrvDmgMonsterBonus,  // 13
    MissSrvDmgKnockbackChance,  // 14
    nullptr,  // 15
    nullptr,  // 16
    nullptr,  // 17
    nullptr,  // 18
    nullptr,  // 19
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    nullptr,  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    nullptr,  // 28
    nullptr,  // 29
    nullptr,  // 30
};

namespace {

// One watcher per thread, borrowed and not owned: it must stay alive until MissileSrvSetWatcher
// replaces it or sets null.
thread_local MissileWatcher* tWatcher = nullptr;

bool HasHitSlot(const MissilesRecord* row) { return row->nSrvHitFunc >= 1 && row->nSrvHitFunc < MISSILE_HIT_ROWS; }

// The row's hit function when "pSrvHitFunc" selects a slot; *ran false when
// nothing ran.
i32 RunHitFunc(KGAMEDATA* game, Unit* missile, Unit* unit, const MissilesRecord* row, bool* ran) {
  *ran = false;
  if (!HasHitSlot(row)) return 0;
  MissileSrvHitFunc hit = MissileSrvHitFuncTable[row->nSrvHitFunc];
  i32 r = 0;
  if (hit) {
    // The previous source is put back rather than cleared, so a call nested inside another
    // missile's function leaves the outer source intact.
    Unit* was = MissSrvSetSpawnSource(missile);
    r = hit(game, missile, unit);
    MissSrvSetSpawnSource(was);
    *ran = true;
  }
  // The watcher is asked even when the slot is null, and its answer replaces the function's
  // result; the caller then treats it as a function that ran.
  if (tWatcher && tWatcher->pfnHitFunc) {
    r = tWatcher->pfnHitFunc(tWatcher->pContext, missile, unit, row->nSrvHitFunc, r);
    *ran = true;
  }
  return r;
}
MissileSrvDmgFunc DmgFuncOf(const MissilesRecord* row) {
  const i32 n = row->nSrvDmgFunc;
  return n >= 1 && n < MISSILE_DMG_ROWS ? MissileSrvDmgFuncTable[n] : nullptr;
}

bool InTown(GameRoom* room) { return room && DungeonIsTownRoom(room); }

// Reports a missiles row once per thread, with one bit for each of 2048 rows: row 70 uses bit 6 of
// word 2. Row numbers wrap, so row 2048 shares the mark of row 0.
void LogEmptyDoSlot(i32 missileRow, i32 slot) {
  static thread_local u32 logged[64] = {};
  const u32 bit = static_cast<u32>(missileRow) & 2047u;
  if (logged[bit >> 5] & (1u << (bit & 31))) return;
  logged[bit >> 5] |= 1u << (bit & 31);
  std::fprintf(stderr, "missiles row %d: do function %d is none, takes the standard step\n", missileRow, slot);
}

}  // namespace

// ---- the frame ----

void MissileSrvDoFuncDispatchEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  if (type != MISSILE_FRAME_EVENT || !unit || unit->eType != UNIT_MISSILE) {
    EventReportStandInCall(game, unit, type, arg1, arg2);
    return;
  }
  MissileSrvDoDispatch(game, unit);
}

// Runs one frame of one missile. A do function reports the end by its result, and the removal
// comes last, after the spawn source is restored, so nothing here touches the missile once it is
// gone.
void MissileSrvDoDispatch(KGAMEDATA* game, Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  if (!game || !row) return;
  // A do number outside the table or an empty slot takes the standard step,
  // so no missile stays in the game for ever.
  const i32 n = row->nSrvDoFunc;
  MissileSrvDoFunc fn = n >= 1 && n < MISSILE_DO_ROWS ? MissileSrvDoFuncTable[n] : nullptr;
  if (!fn) {
    LogEmptyDoSlot(static_cast<i32>(missile->dwClassId), n);
    fn = MissSrvDoStep;
  }
  Unit* owner = SUnitGetOwner(game, missile);
  GameRoom* ownerRoom = owner ? UnitGetRoom(owner) : nullptr;
  const bool ownerInTown = InTown(ownerRoom);
  // An owner in town ends the missile wherever it is, but only for a player's missile or a row
  // with MISSILE_SRC_TOWN; a monster's missile without that flag is judged by its own room.
  bool inTown = ((row->dwFlags & MISSILE_SRC_TOWN) || (owner && owner->eType == UNIT_PLAYER)) && ownerInTown;
  // MISSILE_TOWN lets the missile itself be in a town room; it doesn't lift the owner test above.
  if (!inTown && !(row->dwFlags & MISSILE_TOWN)) {
    // Most missiles are still in their owner's room: its answer is known.
    GameRoom* room = UnitGetRoom(missile);
    inTown = room == ownerRoom ? ownerInTown : InTown(room);
  }
  if (inTown) {
    SUnitRemove(game, missile);
    return;
  }
  Unit* was = MissSrvSetSpawnSource(missile);
  const i32 result = fn(game, missile);
  MissSrvSetSpawnSource(was);
  if (result == MISSILE_ENDED) SUnitRemove(game, missile);
}

namespace {

i32 MoveAndCollide(KGAMEDATA* game, Unit* missile, const MissilesRecord* row) {
  auto* path = static_cast<UnitPath*>(missile->hPath);
  // Any result but 1 from the advance counts as running into something, with no unit. A forced
  // collision without a unit ends the missile unless the hit function returns the ignore bit, and
  // then the step carries on below.
  if (path && path->nVelocity != 0 && SUnitAdvancePath(game, missile) != 1 &&
      MissileSrvCollide(game, missile, nullptr, 1) == MISSILE_ENDED)
    return MISSILE_ENDED;
  // The frame counters are read in place: this runs for every missile on
  // every frame.
  MissileData* data = MissileGetData(missile);
  // Missing data reads as frame 0, so such a missile expires at once. A count of 1 becomes 0 and
  // collides on this same frame, not the next.
  const i32 left = (data ? data->nCurrentFrame : 0) - 1;
  // Stored first, so that hit functions and the nValueC test below see the lowered count.
  MissileSetCurrentFrame(missile, left);
  if (left <= 0 && MissileSrvCollide(game, missile, nullptr, 1) == MISSILE_ENDED) return MISSILE_ENDED;
  const i32 type = CollideTypeOf(missile, row);
  if (type == kCollideTypeNone) return MISSILE_GO_ON;
  GameRoom* room = path ? path->hRoom : nullptr;
  if (!room) return MISSILE_ENDED;
  const u16 under = PathGetCollisionUnderUnit(path);
  if (under & kTerrain) return MISSILE_ENDED;
  // The unit sweep is skipped for terrain missiles, when no collision bit lies under the missile,
  // and while the frames left are above nValueC: with nValueC 40, a missile with 45 frames left
  // passes through units and can strike from 40 on.
  if (type == kCollideTypeTerrain || under == 0 || (data ? data->nCurrentFrame : 0) > (data ? data->nValueC : 0))
    return MISSILE_GO_ON;
  const MissileCollisionRow& c = MissileCollisionTable[type];
  // Types 0 and 6 have returned by now, so this catches type 4, whose row has no check function.
  if (!c.pfnCheck) return MISSILE_ENDED;
  MissileCollideContext context{game, missile, SUnitGetOwner(game, missile), row};
  PathPoint squares[PATH_SAVED_STEPS];
  // The squares crossed in this step are tested in their saved order, so a fast missile doesn't
  // jump over a unit that stands between its old and new place.
  const i32 count = PathGetSavedSteps(path, squares);
  const i32 size = UnitGetSizeX(missile);
  for (i32 i = 0; i < count; ++i) {
    const i32 x = squares[i].wX, y = squares[i].wY;
    // A cheap filter: the search for units runs only where the collision map shows a bit of this
    // type's mask.
    const u16 word = CollisionTestBySize(room, x, y, size, static_cast<u16>(c.nMask));
    if (!word) continue;
    // Units come before walls on the same square, and the first find ends the sweep, so one sweep
    // strikes at most one unit. The search size is raised to 1 for a missile of size 0.
    if (Unit* unit = UnitFindTouchingUnit(room, x, y, c.pfnCheck, &context, std::max(size, 1)))
      return MissileSrvCollide(game, missile, unit, 0);
    // Reached when the square holds the wall bit but no unit passed the check; forced, so that the
    // missile ends even if its row has no nCollideKill.
    if (word & kMissileWall) return MissileSrvCollide(game, missile, nullptr, 1);
  }
  return MISSILE_GO_ON;
}

}  // namespace

i32 MissSrvDoStep(KGAMEDATA* game, Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  return row ? MoveAndCollide(game, missile, row) : MISSILE_ENDED;
}

i32 MissileSrvMoveAndCollide(KGAMEDATA* game, Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  return row ? MoveAndCollide(game, missile, row) : MissileSrvCollide(game, missile, nullptr, 1);
}

// A second filter on the unit's kind, since MissileSrvCollide can be called with a unit that no
// check function has seen. Types above 2 accept any unit.
BOOL MissileSrvCanDamageType(i32 collideType, const Unit* unit) {
  if (!unit || collideType <= 0) return 0;
  if (collideType == 1) return unit->eType == UNIT_PLAYER;
  if (collideType == 2) return unit->eType == UNIT_MONSTER;
  return 1;
}

void MissileSrvSetWatcher(MissileWatcher* watcher) { tWatcher = watcher; }

// The delay sits on the unit, not on the missile, and lasts nNextDelay. Rows without nNextHit
// neither start the delay nor respect it.
void MissileSrvSetNextHitDelay(KGAMEDATA*, Unit* missile, Unit* unit) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !row->nNextHit || !unit) return;
  TimedStateParams p{};
  p.pSource = missile;
  p.pTarget = unit;
  p.nSkill = MissileGetSkill(missile);
  p.nLevel = MissileGetLevel(missile);
  p.nDuration = row->nNextDelay;
  p.nStat = -1;
  p.nState = kStateNextHit;
  SkillsSetUnitStateStats(&p);
}

namespace {

// Steps 7 and 8 of a collision: the delay, the hooks, the hit function, and
// the damage; false when the hit function asked to ignore the collision.
bool HitAndDamage(KGAMEDATA* game, Unit* missile, Unit* owner, Unit* unit, const MissilesRecord* row, i32* r) {
  // The delay and the event come first and therefore stand even when the hit function asks for the
  // collision to be ignored.
  MissileSrvSetNextHitDelay(game, missile, unit);
  if (unit) SUnitEventTrigger(game, 0, unit, missile, nullptr);
  bool ran = false;
  const i32 result = RunHitFunc(game, missile, unit, row, &ran);
  // A function that ran replaces the whole default result: if the row gave end and damage and the
  // function returns 0, an unforced hit does neither. When nothing ran, the defaults stay.
  if (ran) {
    *r = result;
    if (*r & MISSILE_HIT_IGNORE) return false;
  }
  if (unit && tWatcher && tWatcher->pfnHit) tWatcher->pfnHit(tWatcher->pContext, missile, unit, *r);
  if (unit && (*r & MISSILE_HIT_DAMAGE)) {
    // The record is fully rolled before the row's damage function sees it, and delivery comes
    // last, so that function can move or scale finished amounts.
    DamageRecord record{};
    MissileSrvBuildDamage(game, owner, missile, unit, &record);
    if (MissileSrvDmgFunc dmg = DmgFuncOf(row)) dmg(game, missile, unit, &record);
    MissileSrvApplyDamage(game, missile, unit, &record);
  }
  return true;
}

}  // namespace

// Settles one contact, with a unit or, when unit is null, with a wall or the end of the frames. r
// holds what the hit wants to do and p whether the missile may end; past the early returns it ends
// when p allows it and either r asks for it or the call is forced. Nothing is removed here, so the
// caller has to act on MISSILE_ENDED.
i32 MissileSrvCollide(KGAMEDATA* game, Unit* missile, Unit* unit, BOOL forced) {
  const MissilesRecord* row = RowOf(missile);
  if (!game || !row) return MISSILE_ENDED;
  // Explosion rows start with no direct damage; their hit function has to return the damage bit
  // for the struck unit to take any from here.
  i32 r = (row->dwFlags & MISSILE_EXPLOSION) ? 0 : MISSILE_HIT_DAMAGE;
  i32 p = MISSILE_HIT_END | MISSILE_HIT_DAMAGE;
  Unit* owner = SUnitGetOwner(game, missile);
  if (unit) {
    if (row->nNextHit && UnitHasState(unit, kStateNextHit)) return MISSILE_GO_ON;
    if (MissileIsTarget(missile, unit)) return MISSILE_GO_ON;
    // Recorded before the type and hostility tests, so a refused unit is dropped early by the
    // target test the next time.
    MissileSetTarget(missile, unit);
    if (!MissileSrvCanDamageType(CollideTypeOf(missile, row), unit)) return MISSILE_GO_ON;
    if (owner && !row->nCollideFriend && !SUnitsAreHostile(game, owner, unit)) return MISSILE_GO_ON;
  }
  // Pierce needs the row flag, one of two stats on the owner and a count left on the missile. With
  // a count of 2 the first two units lower it to 1 and 0 and can't end the missile; the third can.
  if (owner && unit && (row->dwFlags & MISSILE_PIERCE) &&
      (StatsGetUnitStat(owner, kStatPierceB, 0) != 0 || StatsGetUnitStat(owner, kStatPierceA, 0) != 0)) {
    const i32 left = StatsGetUnitStat(missile, kStatPierceCount, 0);
    if (left > 0) {
      StatsSetUnitStat(missile, kStatPierceCount, left - 1, 0);
      p = MISSILE_HIT_DAMAGE;
    }
  }
  if (row->nCollideKill) r |= MISSILE_HIT_END;
  // A failed to-hit roll deals no damage and ends the missile, pierce count or not. The hit
  // function runs in this case only for nAlwaysExplode rows, and its ignore bit is the one way to
  // fly on.
  if (unit && row->nToHit && owner &&
      !SUnitDmgRollToHit(owner, unit, StatsGetUnitStat(missile, kStatToHit, 0), 1)) {
    MissileSrvSetNextHitDelay(game, missile, unit);
    SUnitEventTrigger(game, 0, unit, missile, nullptr);
    bool ran = false;
    if (row->nAlwaysExplode && (RunHitFunc(game, missile, unit, row, &ran) & MISSILE_HIT_IGNORE) && ran)
      return MISSILE_GO_ON;
    return MISSILE_ENDED;
  }
  // A call with neither unit nor force is skipped unless the row has nAlwaysExplode; r then keeps
  // its defaults, so nCollideKill alone decides the end.
  const bool skip = !unit && !forced && !row->nAlwaysExplode;
  if (!skip && !HitAndDamage(game, missile, owner, unit, row, &r)) return MISSILE_GO_ON;
  if (!(r & MISSILE_HIT_END) && !forced) return MISSILE_GO_ON;
  if (!(p & MISSILE_HIT_END)) return MISSILE_GO_ON;
  // The footprint is cleared while the missile still has its room and position; a bit left behind
  // would mark an empty spot on the collision map.
  if (row->nCollision)
    if (GameRoom* room = UnitGetRoom(missile))
      CollisionRemoveSmallFootprint(room, UnitGetX(missile), UnitGetY(missile), UnitGetSizeX(missile),
                                    kFootprintCollision);
  return MISSILE_ENDED;
}

// ---- the damage record ----

i32 MissileSrvRollStatRange(Unit* missile, i32 minStat, i32 maxStat, i32 percentStat) {
  // Reads both bounds from the missile's stats and rolls between them. With 10, 20 and a percent
  // stat of 50 the bounds become 15 and 30, and the result is 15 plus a roll over a width of 15.
  if (!missile) return 0;
  i64 lo = StatsGetUnitStat(missile, minStat, 0), hi = StatsGetUnitStat(missile, maxStat, 0);
  // A bound at or below zero means the element is absent; returning here also leaves the seed
  // unstepped, so an absent element doesn't shift the later rolls.
  if (lo <= 0 || hi <= 0) return 0;
  if (lo > hi) std::swap(lo, hi);
  if (percentStat >= 0) {
    const i64 pct = StatsGetUnitStat(missile, percentStat, 0);
    // The lower clamp matters for percents under -100: 10 at -150 would give -5 and is taken as 0.
    lo = std::clamp<i64>(lo + lo * pct / 100, 0, INT32_MAX);
    hi = std::clamp<i64>(hi + hi * pct / 100, 0, INT32_MAX);
  }
  return Clamp32(lo + SeedRoll(&missile->tSeed, Clamp32(hi - lo)));
}

namespace {

// Ties an element to the stats it is rolled from and the record fields it fills, so that building
// and adding need few cases of their own. The row for type 10 has a null damage pointer, and rows
// without a length have a null length pointer; both must be tested before use.
struct ElementRow {
  i32 minStat, maxStat, pctStat;  // minStat < 0: a single stat in maxStat, or nothing
  i32 DamageRecord::*damage;
  i32 lengthStat;
  i32 DamageRecord::*length;
  i32 scale;  // of the returned value
};
// By EType 0..12.
constexpr ElementRow kElements[13] = {
    {kStatMinDamage, kStatMaxDamage, -1, &DamageRecord::nDam, -1, nullptr, 1},
    {kStatFireMin, kStatFireMax, kStatFirePct, &DamageRecord::nFire, -1, nullptr, 1},
    {kStatLightMin, kStatLightMax, kStatLightPct, &DamageRecord::nLigt, -1, nullptr, 1},
    {kStatMagicMin, kStatMagicMax, kStatMagicPct, &DamageRecord::nMagc, -1, nullptr, 1},
    {kStatColdMin, kStatColdMax, kStatColdPct, &DamageRecord::nCold, kStatColdLength, &DamageRecord::nCLen, 1},
    {kStatPoisonMin, kStatPoisonMax, kStatPoisonPct, &DamageRecord::nPois, kStatPoisonLength, &DamageRecord::nPLen,
     25},
    {-1, kStatLife, -1, &DamageRecord::nLife, -1, nullptr, 0},
    {-1, kStatMana, -1, &DamageRecord::nMana, -1, nullptr, 0},
    {-1, kStatStamina, -1, &DamageRecord::nStam, -1, nullptr, 0},
    {-1, kStatStun, -1, &DamageRecord::nSLen, -1, nullptr, 0},
    {-1, -1, -1, nullptr, -1, nullptr, 0},
    {kStatBurnMin, kStatBurnMax, kStatFirePct, &DamageRecord::nBurnDam, kStatBurnLength, &DamageRecord::nBLen, 25},
    {kStatColdMin, kStatColdMax, kStatColdPct, &DamageRecord::nCold, kStatColdLength, &DamageRecord::nFLen, 1},
};

// Types above 12 and missiles without a row become 10, the empty row, so the result can index
// kElements.
i32 ETypeOf(Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  return row && row->nEType <= 12 ? row->nEType : 10;
}

i32 PoisonLength(Unit* missile) {
  i32 len = StatsGetUnitStat(missile, kStatPoisonLength, 0);
  // A divisor of 0 or 1 leaves the length alone, which also keeps out a division by zero; a length
  // of 100 with 4 gives 25.
  const i32 divide = StatsGetUnitStat(missile, kStatPoisonDivide, 0);
  return divide > 1 ? len / divide : len;
}

// The base damage's bonus against the unit, at least -90.
i64 TargetBonus(Unit* missile, Unit* unit) {
  // The percents add up instead of multiplying: 20 in general and 50 against demons make 70, not
  // 80.
  i64 bonus = StatsGetUnitStat(missile, kStatDamagePercent, 0);
  if (MonsterIsDemon(unit)) bonus += StatsGetUnitStat(missile, kStatDemonBonus, 0);
  if (MonsterIsUndead(unit)) bonus += StatsGetUnitStat(missile, kStatUndeadBonus, 0);
  if (unit->eType == UNIT_MONSTER) {
    const MonStatsRecord* mon = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
    const i32 monType = mon ? static_cast<i16>(mon->wMonType) : 0;
    if (monType > 0) {
      StatEntry entries[kMaxBonusEntries];
      // An entry's layer names a monster type, and several entries can match the same monster and
      // add up. The loop is bounded by the array as well as by the returned count.
      const i32 n = StatsGetUnitStatEntries(missile, kStatTypeBonus, entries, kMaxBonusEntries);
      for (i32 i = 0; i < n && i < kMaxBonusEntries; ++i)
        if (DataTablesMonTypeIsA(monType, entries[i].wLayer)) bonus += entries[i].nValue;
    }
  }
  return std::max<i64>(bonus, -90);
}

void ApplyTargetBonus(Unit* missile, Unit* unit, DamageRecord* record) {
  if (!unit) return;
  const i64 base = record->nDam;
  // A base of 200 with a bonus of 70 becomes 340; at the floor of -90 it becomes 20, so penalties
  // can't turn the damage negative.
  record->nDam = Clamp32(base + base * TargetBonus(missile, unit) / 100);
}

}  // namespace

// Fills the whole record from the missile's stats; the owner parameter is unused. The record is
// reset first, so nothing from an earlier hit carries over, and a null missile leaves it zeroed.
void MissileSrvBuildDamage(KGAMEDATA*, Unit*, Unit* missile, Unit* unit, DamageRecord* record) {
  if (!record) return;
  *record = DamageRecord{};
  if (!missile) return;
  // Each roll that finds both bounds set steps the missile's seed, so changing the order of these
  // rolls changes the amounts.
  record->nDam = MissileSrvRollStatRange(missile, kStatMinDamage, kStatMaxDamage, -1);
  record->nFire = MissileSrvRollStatRange(missile, kStatFireMin, kStatFireMax, kStatFirePct);
  record->nMagc = MissileSrvRollStatRange(missile, kStatMagicMin, kStatMagicMax, kStatMagicPct);
  record->nLigt = MissileSrvRollStatRange(missile, kStatLightMin, kStatLightMax, kStatLightPct);
  record->nCold = MissileSrvRollStatRange(missile, kStatColdMin, kStatColdMax, kStatColdPct);
  record->nCLen = StatsGetUnitStat(missile, kStatColdLength, 0);
  record->nPois = MissileSrvRollStatRange(missile, kStatPoisonMin, kStatPoisonMax, kStatPoisonPct);
  record->nPLen = PoisonLength(missile);
  record->nMana = StatsGetUnitStat(missile, kStatMana, 0);
  record->nLife = StatsGetUnitStat(missile, kStatLife, 0);
  record->nStam = StatsGetUnitStat(missile, kStatStamina, 0);
  record->nBurnDam = MissileSrvRollStatRange(missile, kStatBurnMin, kStatBurnMax, kStatFirePct);
  record->nBLen = StatsGetUnitStat(missile, kStatBurnLength, 0);
  record->nSLen = StatsGetUnitStat(missile, kStatStun, 0);
  // The bonus comes before the doubling: 50 with 20 percent is 60, then 120. The elemental amounts
  // get neither.
  ApplyTargetBonus(missile, unit, record);
  if (StatsGetUnitStat(missile, kStatDouble, 0)) {
    record->nDam = Clamp32(i64{record->nDam} * 2);
    record->wResultFlags |= DMG_RESULT_CRITICAL;
  }
  if (StatsGetUnitStat(missile, kStatIgnoreUndead, 0)) record->dwHitFlags |= DMG_HIT_IGNORE_UNDEAD;
  if (StatsGetUnitStat(missile, kStatIgnoreDemon, 0)) record->dwHitFlags |= DMG_HIT_IGNORE_DEMON;
  if (StatsGetUnitStat(missile, kStatIgnoreOther, 0)) record->dwHitFlags |= DMG_HIT_IGNORE_OTHER;
}

// Builds the damage of the row's single element and returns its scaled amount, for damage
// functions that want an extra share. It writes that element's fields and resets nothing, so
// callers pass a fresh record.
i32 MissileSrvBuildElementDamage(KGAMEDATA*, Unit* missile, Unit* unit, DamageRecord* record) {
  if (!missile || !record) return 0;
  const i32 type = ETypeOf(missile);
  const ElementRow& e = kElements[type];
  if (!e.damage) return 0;
  // Life, mana, stamina and stun are plain stats without a range; they go into the record but
  // count as 0 in the returned amount.
  if (e.minStat < 0) {
    record->*e.damage = StatsGetUnitStat(missile, e.maxStat, 0);
    return 0;
  }
  record->*e.damage = MissileSrvRollStatRange(missile, e.minStat, e.maxStat, e.pctStat);
  if (e.length)
    record->*e.length = type == 5 ? PoisonLength(missile) : StatsGetUnitStat(missile, e.lengthStat, 0);
  if (type == 0) {
    ApplyTargetBonus(missile, unit, record);
    if (StatsGetUnitStat(missile, kStatDouble, 0)) {
      record->nDam = Clamp32(i64{record->nDam} * 2);
      record->wResultFlags |= DMG_RESULT_CRITICAL;
    }
  }
  // The scale affects the returned number alone: a poison roll of 4 stays 4 in the record and
  // comes back as 100.
  return Clamp32(i64{record->*e.damage} * e.scale);
}

void MissileSrvSetElementLength(i32 eType, DamageRecord* record, i32 value) {
  if (!record) return;
  switch (eType) {
    case 4: record->nCLen = value; break;
    case 5: record->nPLen = value; break;
    case 9: record->nSLen = value; break;
    case 11: record->nBLen = value; break;
    case 12: record->nFLen = value; break;
    default: break;
  }
}

void MissileSrvAddElementDamage(i32 eType, DamageRecord* record, i32 value) {
  // Type 10 has to be turned away here, because its damage pointer in kElements is null and the
  // code below writes through it.
  if (!record || eType < 0 || eType > 12 || eType == 10) return;
  const ElementRow& e = kElements[eType];
  if (eType == 12) record->nCold = value;
  else record->*e.damage = Clamp32(i64{record->*e.damage} + value);
}

// Empties amounts, lengths and the three ignore flags so that one element can be put back alone.
// The copy taken first restores that element's length, since MissileSrvAddElementDamage sets only
// an amount for it. Result flags and hit class are left as they are.
void MissileSrvClearOtherDamage(i32 eType, DamageRecord* record) {
  if (!record) return;
  const DamageRecord keep = *record;
  record->dwHitFlags &= ~(DMG_HIT_IGNORE_UNDEAD | DMG_HIT_IGNORE_DEMON | DMG_HIT_IGNORE_OTHER);
  for (i32 DamageRecord::*f : {&DamageRecord::nDam, &DamageRecord::nFire, &DamageRecord::nBurnDam, &DamageRecord::nBLen,
                               &DamageRecord::nLigt, &DamageRecord::nMagc, &DamageRecord::nCold, &DamageRecord::nPois,
                               &DamageRecord::nPLen, &DamageRecord::nCLen, &DamageRecord::nFLen, &DamageRecord::nLife,
                               &DamageRecord::nMana, &DamageRecord::nStam, &DamageRecord::nSLen})
    record->*f = 0;
  if (eType == 4 || eType == 12) {
    record->nCLen = keep.nCLen;
    record->nFLen = keep.nFLen;
  } else if (eType == 5) {
    record->nPLen = keep.nPLen;
  } else if (eType == 11) {
    record->nBLen = keep.nBLen;
  }
}

void MissileSrvDeliverDamage(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  Unit* owner = SUnitGetOwner(game, missile);
  // The owner is the attacker in everything below, so a missile without one deals no damage.
  if (!row || !owner || !unit || !record) return;
  // A hit is assumed first and taken back when the block roll below reports an avoided one.
  record->wResultFlags |= DMG_RESULT_HIT;
  if (!UnitHasState(unit, kStateNoGetHit)) {
    if (row->dwFlags & MISSILE_GET_HIT) record->wResultFlags |= DMG_RESULT_GETHIT;
    else if (row->dwFlags & MISSILE_SOFT_HIT) record->wResultFlags |= DMG_RESULT_SOFT;
    if (row->nKnockBack > 0 && SeedRollAlt(&missile->tSeed, 100) < row->nKnockBack)
      record->wResultFlags |= DMG_RESULT_KNOCKBACK;
  }
  const i32 d = SUnitDmgRollBlock(game, owner, unit, 1, record->nDam != 0);
  // A row with neither get-hit nor knockback turns an avoided hit into a soft result and doesn't
  // say how it was avoided; other rows get the evade, avoid or block flag. Both paths remove the
  // hit bit, so the damage call below is skipped.
  if ((d & 0x1F) && !(row->dwFlags & MISSILE_GET_HIT) && row->nKnockBack == 0) {
    record->wResultFlags &= ~DMG_RESULT_HIT;
    record->wResultFlags |= DMG_RESULT_SOFT;
  } else if (d) {
    if (d & DMG_AVOID_EVADE) record->wResultFlags |= DMG_RESULT_EVADE;
    if (d & DMG_AVOID_MISSILE) record->wResultFlags |= DMG_RESULT_AVOID;
    if (d & (DMG_AVOID_SHIELD | DMG_AVOID_TYPE_BLOCK)) record->wResultFlags |= DMG_RESULT_BLOCK;
    record->wResultFlags &= ~DMG_RESULT_HIT;
  }
  // The lower half comes from the row and the upper from the damage function: row class 3 with a
  // record of 0x60 gives 0x63 and marks the class as set.
  record->dwHitClass = (row->nHitClass & 0xFu) | (record->dwHitClass & 0xF0u);
  record->bHitClassSet = (record->dwHitClass & 0xF0u) ? 1 : 0;
  MonsterModifiersOnHit(game, owner, unit, record);
  // Row flags are added after the monster modifiers have run, so they hold whatever those did to
  // the record.
  record->dwHitFlags |= static_cast<u32>(row->nHitFlags);
  record->wResultFlags |= static_cast<u16>(row->nResultFlags);
  const u32 flags = MissileGetFlags(missile);
  if (flags & MISSILEDATA_FLAG_SOURCE_DAMAGE) record->dwHitFlags |= DMG_HIT_ROLLED;
  if (flags & MISSILEDATA_FLAG_SPECIAL) record->dwHitFlags |= DMG_HIT_SKIP_HOOKS_6;
  record->nReduceScale = StatsGetUnitStat(missile, kStatDamageRate, 0);
  // The missile is published just for the next two calls and cleared afterwards, so later damage
  // from another source isn't tied to it. The second call runs for avoided hits too, with the
  // flags gathered above.
  SUnitDmgSetHitMissile(missile);
  if (record->wResultFlags & DMG_RESULT_HIT) SUnitDmgApplyDamage(game, owner, unit, 1, record);
  SUnitDmgApplyHitResult(game, owner, unit, record);
  SUnitDmgSetHitMissile(nullptr);
}

void MissileSrvApplyDamage(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  MissileSrvDeliverDamage(game, missile, unit, record);
  // Done after delivery, whether or not the hit landed, and only for monsters of special class 0.
  // The mana can't fall below 0: 10 with a change of -30 gives 0.
  if (unit && unit->eType == UNIT_MONSTER && MonsterGetSpecialClass(unit) == 0) {
    const i32 add = StatsGetUnitStat(missile, kStatManaOnHit, 0);
    if (add != 0)
      StatsSetUnitStat(unit, kStatMonsterMana,
                       Clamp32(std::max<i64>(i64{StatsGetUnitStat(unit, kStatMonsterMana, 0)} + add, 0)), 0);
  }
}

// ---- damage functions ----

namespace {

i32 ConvertPercent(Unit* missile, const MissilesRecord* row) {
  // Capped at 100 so that no more than the whole is converted; a result of 0 or less is left for
  // the caller to judge.
  const i32 p = MissilesEvalCalc(missile, nullptr, row->nDmgCalc1, -1, 0);
  return std::min(p, 100);
}

i64 Share(i64 value, i64 percent) { return value * percent / 100; }

}  // namespace

// Moves part of the physical damage to the row's element: 80 at 25 percent leaves 60 and hands 20
// to the element.
void MissSrvDmgConvertElement(KGAMEDATA*, Unit* missile, Unit*, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  const i32 p = ConvertPercent(missile, row);
  if (p <= 0) return;
  const i32 m = Clamp32(std::min<i64>(Share(record->nDam, p), record->nDam));
  record->nDam -= m;
  MissileSrvAddElementDamage(row->nEType, record, m);
}

void MissSrvDmgScaleLength(KGAMEDATA*, Unit* missile, Unit*, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  // Scales the length stat by nDParam1 percent, so 100 at 150 gives 150, and a negative percent
  // counts as 0. nCLen is then dropped, which leaves nFLen as the one cold length.
  record->nFLen = Clamp32(Share(StatsGetUnitStat(missile, kStatColdLength, 0), std::max(row->nDParam1, 0)));
  record->nCLen = 0;
}

void MissSrvDmgSoftHitChance(KGAMEDATA*, Unit* missile, Unit*, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  // The seed is stepped by hand and its low seven bits are the roll, so nDParam1 is a chance out
  // of 128: 64 is one in two, and 128 or more always succeeds.
  SeedStep(&missile->tSeed);
  if (static_cast<i32>(missile->tSeed.dwLow & 127u) < row->nDParam1) record->wResultFlags |= DMG_RESULT_SOFT;
}

void MissSrvDmgMoveLength(KGAMEDATA*, Unit*, Unit*, DamageRecord* record) {
  if (!record) return;
  // Copied before it is cleared; the other order would lose the length.
  record->nFLen = record->nCLen;
  record->nCLen = 0;
}

void MissSrvDmgUndeadDemonBonus(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record || !unit) return;
  // A scratch record keeps the second roll out of the real one. The share comes from this fresh
  // roll, not from the amount already in the record: 40 rolled at 50 percent adds 20. A unit that
  // is both undead and demon gets both shares.
  DamageRecord rebuilt{};
  const i64 v = MissileSrvBuildElementDamage(game, missile, unit, &rebuilt);
  if (MonsterIsUndead(unit) && row->nDParam1 > 0)
    MissileSrvAddElementDamage(row->nEType, record, Clamp32(Share(v, row->nDParam1)));
  if (MonsterIsDemon(unit) && row->nDParam2 > 0)
    MissileSrvAddElementDamage(row->nEType, record, Clamp32(Share(v, row->nDParam2)));
}

void MissSrvDmgMarkUnit(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord*) {
  // Leaves the record alone and sets a flag on the unit, unless the owner carries kOwnerNoMark;
  // without an owner nothing is marked.
  Unit* owner = SUnitGetOwner(game, missile);
  if (owner && unit && !(owner->dwFlags & kOwnerNoMark)) unit->dwFlags |= kUnitMarked;
}

void MissSrvDmgSetElement9(KGAMEDATA*, Unit* missile, Unit*, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  i64 v = row->nDParam1;
  // A row value of 1 or more wins; otherwise the length grows with the skill level: 10 with 5 per
  // level is 20 at level 3. No skill row gives 0.
  if (v < 1) {
    const SkillsRecord* skill = DataTablesGetSkillsRecord(MissileGetSkill(missile));
    v = skill ? i64{skill->nParam1} + i64{MissileGetLevel(missile) - 1} * skill->nParam2 : 0;
  }
  record->nSLen = Clamp32(v);
  record->dwHitClass = (record->dwHitClass & 0xFu) | kHitClassHigh;
}

void MissSrvDmgOverlay(KGAMEDATA*, Unit* missile, Unit* unit, DamageRecord*) {
  const MissilesRecord* row = RowOf(missile);
  if (row && unit && row->wProgOverlay != 0xFFFF && row->wProgOverlay > 0) UnitSetOverlay(unit, row->wProgOverlay, 0);
}

void MissSrvDmgSetElement9Param(KGAMEDATA*, Unit* missile, Unit*, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  i32 v = row->nDParam1;
  // Unlike MissSrvDmgSetElement9, the fallback here is nParam2 as it stands, with no growth by
  // level.
  if (v < 1) {
    const SkillsRecord* skill = DataTablesGetSkillsRecord(MissileGetSkill(missile));
    v = skill ? skill->nParam2 : 0;
  }
  record->nSLen = v;
  record->dwHitClass = (record->dwHitClass & 0xFu) | kHitClassHigh;
}

void MissSrvDmgCopyLength(KGAMEDATA*, Unit*, Unit*, DamageRecord* record) {
  if (record) record->nFLen = record->nCLen;
}

void MissSrvDmgPoisonLength(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  if (!record) return;
  Unit* owner = SUnitGetOwner(game, missile);
  if (owner && unit && game) {
    // The user value is read as an end frame, so the difference is the time left: 500 at frame 450
    // gives 50.
    const i64 t = i64{static_cast<i32>(MissileGetUserValue1(missile))} - game->nFrame;
    const i64 most = SkillsGetElementalLength(owner, MissileGetSkill(missile), MissileGetLevel(missile), 0);
    // Less than 10 frames, or more than the skill gives at this level, isn't accepted; the poison
    // is then dropped entirely, amount and length.
    if (t >= 10 && t <= most) {
      record->nPLen = static_cast<i32>(t);
      return;
    }
  }
  record->nPois = 0;
  record->nPLen = 0;
}

void MissSrvDmgAllElement(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record) return;
  const i32 p = ConvertPercent(missile, row);
  // The physical share has to be taken before the record is cleared. 60 at 50 percent gives 30,
  // and a fresh element roll of 12 makes 42, which goes to the row's element.
  const i64 c = std::min<i64>(Share(record->nDam, p), record->nDam);
  DamageRecord rebuilt{};
  const i64 v = c + MissileSrvBuildElementDamage(game, missile, unit, &rebuilt);
  MissileSrvClearOtherDamage(row->nEType, record);
  MissileSrvAddElementDamage(row->nEType, record, Clamp32(v));
}

void MissSrvDmgMonsterBonus(KGAMEDATA* game, Unit* missile, Unit* unit, DamageRecord* record) {
  if (!unit || unit->eType != UNIT_MONSTER || !record) return;
  Unit* owner = SUnitGetOwner(game, missile);
  // Uses the owner's damage percent, on top of the missile's own percent that was applied when the
  // record was built.
  if (owner) record->nDam = Clamp32(record->nDam + Share(record->nDam, StatsGetUnitStat(owner, kStatDamagePercent, 0)));
  MissSrvDmgUndeadDemonBonus(game, missile, unit, record);
}

void MissSrvDmgKnockbackChance(KGAMEDATA*, Unit* missile, Unit* unit, DamageRecord* record) {
  const MissilesRecord* row = RowOf(missile);
  if (!row || !record || !unit) return;
  // nDParam1 picks the size rule and nDParam2 is the base chance. With a base of 10, rule 0 gives
  // small monsters 10 and the rest 0; rule 1 gives small 20, large 0 and others 10; rule 2 and up
  // gives 30, 10 and 20. Players get the plain base from rule 1 on.
  const i64 kind = row->nDParam1, base = row->nDParam2;
  i64 chance = 0;
  if (unit->eType == UNIT_PLAYER) {
    chance = kind >= 1 ? base : 0;
  } else if (unit->eType == UNIT_MONSTER) {
    const MonStats2Record* m2 = DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId));
    const bool small = m2 && (m2->dwFlags & MONSTATS2_SMALL), large = m2 && (m2->dwFlags & MONSTATS2_LARGE);
    if (kind < 1) chance = small ? base : 0;
    else if (kind == 1) chance = small ? 2 * base : large ? 0 : base;
    else chance = small ? 3 * base : large ? base : 2 * base;
  }
  // A zero chance stops the test before the roll, so the seed isn't stepped.
  if (chance > 0 && SeedRollAlt(&missile->tSeed, 100) < chance) record->wResultFlags |= DMG_RESULT_KNOCKBACK;
}
