#include "VqGame/SKILLS/SkillServices.h"

#include <algorithm>
#include <cstdio>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

enum : u32 {
  kPlayers = 0x1,
  kMonsters = 0x2,
  kUndeadOnly = 0x4,
  kMissiles = 0x8,
  kObjects = 0x10,
  kItems = 0x20,
  kNeedsFlag4 = 0x80,
  kNotInTown = 0x100,
  kClearLine = 0x200,
  kNeedsFlag8 = 0x400,
  kDeadOnly = 0x1000,
  kSkipTownRooms = 0x2000,
  kNoBoss = 0x4000,
  kHostile = 0x8000,
  kAllied = 0x10000,
  kInAttackRange = 0x20000,
  kNoPrimeEvil = 0x40000,
  kNoState86 = 0x80000,
};
constexpr i32 kStateUntargetable = 86;
constexpr u16 kLineMask = 0x4;
constexpr i32 kStatCurseResistance = 109;
constexpr i32 kStateCurseImmune = 57;
constexpr i32 kStateFlagExp = 30;
constexpr u32 kListCurse = 0x20;
constexpr u32 kListExp = 0x800;
constexpr u32 kListAura = 0x8;
constexpr u32 kNoSourceType = 6;

bool Test(u32 filter, u32 bit) { return (filter & bit) != 0; }

// The source of a relation test: a missile acts for its owner.
Unit* RelationSource(Unit* source) {
  if (source && source->eType == UNIT_MISSILE) return source->pGame ? SUnitGetOwner(source->pGame, source) : nullptr;
  return source;
}

bool PassesType(Unit* unit, u32 filter) {
  const bool dead = Test(filter, kDeadOnly);
  switch (unit->eType) {
    case UNIT_PLAYER:
      if (!Test(filter, kPlayers)) return false;
      if (dead) return unit->dwMode == PLRMODE_DEAD;
      return unit->dwMode != PLRMODE_DEAD && unit->dwMode != PLRMODE_DEATH;
    case UNIT_MONSTER: {
      if (!Test(filter, kMonsters)) return false;
      if (dead ? unit->dwMode != MONMODE_DEAD : unit->dwMode == MONMODE_DEAD || unit->dwMode == MONMODE_DEATH)
        return false;
      if (Test(filter, kUndeadOnly) && !MonsterIsUndead(unit)) return false;
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
      if (Test(filter, kNoBoss) && MonsterIsBoss(row, unit)) return false;
      if (Test(filter, kNoPrimeEvil) && MonsterIsPrimeEvil(unit)) return false;
      return true;
    }
    case UNIT_OBJECT:
      return Test(filter, kObjects);
    case UNIT_MISSILE: {
      if (!Test(filter, kMissiles)) return false;
      const MissilesRecord* row = DataTablesGetMissileRecord(static_cast<i32>(unit->dwClassId));
      return !row || !(row->dwFlags & MISSILE_EXPLOSION);
    }
    case UNIT_ITEM:
      return Test(filter, kItems);
    default:
      return false;
  }
}

bool ClearLine(Unit* source, Unit* unit) {
  GameRoom* room = UnitGetRoom(source);
  if (!room || !UnitGetRoom(unit)) return false;
  const WorldPoint from{UnitGetX(source), UnitGetY(source)};
  WorldPoint to{UnitGetX(unit), UnitGetY(unit)};
  return CollisionTraceLine(room, &from, &to, kLineMask) == 0;
}

i64 Squared(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i64 dx = i64{x1} - x2, dy = i64{y1} - y2;
  return dx * dx + dy * dy;
}

// The source's room and its neighbours that the search square reaches.
template <typename Visit>
void ForEachRoom(Unit* source, i32 x, i32 y, i32 radius, u32 filter, Visit visit) {
  GameRoom* home = UnitGetRoom(source);
  if (!home) return;
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(home, &near, &count);
  auto reached = [&](GameRoom* room) {
    if (!room) return false;
    if (Test(filter, kSkipTownRooms) && DungeonIsTownRoom(room)) return false;
    RoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    const i64 left = i64{x} - radius, right = i64{x} + radius, top = i64{y} - radius, bottom = i64{y} + radius;
    return !(i64{c.nGameX} + c.nSizeGameX <= left || c.nGameX > right || i64{c.nGameY} + c.nSizeGameY <= top ||
             c.nGameY > bottom);
  };
  if (reached(home)) visit(home);
  for (u32 i = 0; i < count; ++i)
    if (near[i] != home && reached(near[i])) visit(near[i]);
}

// Every unit of the searched rooms within the radius that passes the filter.
template <typename Found>
void Search(Unit* source, i32 x, i32 y, i32 radius, u32 filter, bool skipNoAura, bool skipSource, Found found) {
  const i64 r2 = i64{radius} * radius;
  ForEachRoom(source, x, y, radius, filter, [&](GameRoom* room) {
    for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
      if (skipSource && u == source) continue;
      if (Squared(UnitGetX(u), UnitGetY(u), x, y) > r2) continue;
      if (!SkillsAuraFilterMatches(source, u, filter)) continue;
      if (skipNoAura && u->eType == UNIT_MONSTER &&
          DataTablesMonStatsHasFlag(static_cast<i32>(u->dwClassId), MONSTATS_FLAG_NOAURA))
        continue;
      found(u);
    }
  });
}

void AtSource(Unit* source, i32* x, i32* y) {
  if (*x == 0 && *y == 0) {
    *x = UnitGetX(source);
    *y = UnitGetY(source);
  }
}

}  // namespace

i32 SkillsAuraFilterMatches(Unit* source, Unit* unit, u32 filter) {
  if (!unit || !PassesType(unit, filter)) return 0;
  if (Test(filter, kNeedsFlag4) && !(unit->dwFlags & 0x4)) return 0;
  if (Test(filter, kNeedsFlag8) && !(unit->dwFlags & 0x8)) return 0;
  if (Test(filter, kNotInTown) && DungeonIsTownRoom(UnitGetRoom(unit))) return 0;
  if (Test(filter, kAllied | kHostile)) {
    Unit* from = RelationSource(source);
    if (!from) return 0;
    if (Test(filter, kAllied)) {
      if (!SUnitsAreAllies(from, unit)) return 0;
      if (unit->eType == UNIT_MONSTER && DataTablesMonStatsHasFlag(static_cast<i32>(unit->dwClassId), MONSTATS_FLAG_NPC))
        return 0;
    }
    if (Test(filter, kHostile) && !SUnitsAreHostile(from->pGame ? from->pGame : unit->pGame, from, unit)) return 0;
  }
  if (Test(filter, kInAttackRange) && (!source || !UnitIsInAttackRange(source, unit, 0))) return 0;
  if (Test(filter, kNoState86) && UnitHasState(unit, kStateUntargetable)) return 0;
  if (Test(filter, kClearLine) && (!source || !ClearLine(source, unit))) return 0;
  return 1;
}

void SkillsForEachUnitInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter,
                               SkillsRadiusCallback callback, void* argument, i32 skipNoAura) {
  if (!game || !source || !callback || radius <= 0 || !UnitGetRoom(source)) return;
  AtSource(source, &x, &y);
  SkillsRadiusContext context{game, source, 0, static_cast<i32>(std::min<i64>(i64{radius} * radius, INT32_MAX)),
                              argument};
  Search(source, x, y, radius, filter ? filter : SKILLS_FILTER_DEFAULT, skipNoAura != 0, true,
         [&](Unit* u) { context.nCount += callback(&context, u) != 0; });
}

i32 SkillsCountUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter) {
  if (!game || !source || radius <= 0 || !UnitGetRoom(source)) return 0;
  AtSource(source, &x, &y);
  i32 count = 0;
  Search(source, x, y, radius, filter | SKILLS_FILTER_COUNT_BITS, false, true, [&](Unit*) { ++count; });
  return count;
}

Unit* SkillsFindNearestUnit(KGAMEDATA* game, Unit* source, i32 radius, i32 (*test)(Unit* unit)) {
  if (!game || !source || radius <= 0 || !UnitGetRoom(source)) return nullptr;
  const i32 x = UnitGetX(source), y = UnitGetY(source);
  Unit* best = nullptr;
  i64 bestDistance = INT32_MAX;
  Search(source, x, y, radius, SKILLS_FILTER_HOSTILE_IN_SIGHT, false, true, [&](Unit* u) {
    if (test && !test(u)) return;
    const i64 d = Squared(UnitGetX(u), UnitGetY(u), x, y);
    if (d < bestDistance) best = u, bestDistance = d;
  });
  return best;
}

Unit* SkillsFindNextUnitById(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter, u32 lastId,
                             i32* count) {
  if (count) *count = 0;
  if (!game || !source || radius <= 0 || !UnitGetRoom(source)) return nullptr;
  AtSource(source, &x, &y);
  Unit* next = nullptr;
  Unit* lowest = nullptr;
  i32 passed = 0;
  Search(source, x, y, radius, filter | SKILLS_FILTER_COUNT_BITS, false, true, [&](Unit* u) {
    ++passed;
    if (u->dwUnitId > lastId && (!next || u->dwUnitId < next->dwUnitId)) next = u;
    if (!lowest || u->dwUnitId <= lowest->dwUnitId) lowest = u;
  });
  if (count) *count = passed;
  return next ? next : lowest;
}

// ---- timed states ----

StatList* SkillsSetUnitStateStats(TimedStateParams* p) {
  if (!p || !p->pTarget || !p->pTarget->pGame) return nullptr;
  Unit* target = p->pTarget;
  KGAMEDATA* game = target->pGame;
  const i32 state = p->nState;
  if (state <= 0 || state >= StatesGetNumStates() || !DataTablesGetStatesRecord(state)) return nullptr;
  if (target->eType == UNIT_MONSTER) {
    const i32 cls = static_cast<i32>(target->dwClassId);
    const MonStats2Record* ex = DataTablesGetMonStats2Record(cls);
    if (!DataTablesGetMonStatsRecord(cls) || DataTablesMonStatsHasFlag(cls, MONSTATS_FLAG_NPC) || !ex ||
        !(ex->dwFlags & MONSTATS2_ISATT))
      return nullptr;
  }
  i32 duration = std::max(p->nDuration, 0);
  const bool curse = DataTablesStateHasFlag(state, STATE_FLAG_CURSE);
  StatList* old = nullptr;
  if (curse) {
    const i32 resistance = StatsGetUnitStat(target, kStatCurseResistance, 0);
    if (resistance >= 100 || UnitHasState(target, kStateCurseImmune)) return nullptr;
    if (resistance > 0) duration -= MathMulDiv(duration, resistance, 100);
    old = StatsGetListWithFlag(target, kListCurse);
  } else {
    old = StatsGetListWithState(target, state);
  }
  // 64 bits: a duration past the schedule ends at its last frame.
  const i32 expiry = duration ? static_cast<i32>(std::min<i64>(i64{game->nFrame} + duration, INT32_MAX)) : 0;
  if (old) {
    const bool sameState = StatsListGetState(old) == state;
    const bool sameSkill = static_cast<i32>(StatsListGetSourceType(old)) == p->nSkill;
    const i32 oldLevel = static_cast<i32>(StatsListGetSourceId(old));
    if (sameState && sameSkill && oldLevel == p->nLevel) {
      if (duration) {
        StatsListSetExpireFrame(old, expiry);
        EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
      }
      return old;
    }
    if (sameState && sameSkill && p->nLevel < oldLevel) return nullptr;
    const i32 oldState = StatsListGetState(old);
    StatsRemoveListFromUnit(target, old);
    StatsFreeNonUnitList(old);
    if (oldState != state && oldState > 0) UnitSetState(target, oldState, 0);
  }
  UnitSetState(target, state, 1);
  u32 flags = curse ? kListCurse : 0u;
  if (duration) flags |= STATLIST_TIMED;
  if (DataTablesStateHasFlag(state, kStateFlagExp)) flags |= kListExp;
  if (DataTablesStateHasFlag(state, STATE_FLAG_AURA)) flags |= kListAura;
  const u32 ownerType = p->pSource ? p->pSource->eType : kNoSourceType;
  const u32 ownerId = p->pSource ? p->pSource->dwUnitId : SUNIT_NO_ID;
  StatList* list = StatsAllocList(target->pMemPool, flags, expiry, ownerType, ownerId, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  // The list's source fields carry the skill and its level.
  StatsListSetSourceType(list, static_cast<u32>(p->nSkill));
  StatsListSetSourceId(list, static_cast<u32>(p->nLevel));
  if (p->nStat >= 0) StatsListSetStatValue(list, p->nStat, p->nStatValue, 0);
  StatsListLinkToUnit(target, list, 1);
  StatsListSetRemoveCallback(list, p->pfnEnd ? p->pfnEnd : SkillsEndStateDefault);
  if (duration) EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  return list;
}

// ---- missiles ----

namespace {

constexpr i32 kFarthestPoint = 100;
constexpr i32 kStatToHit = 19;

constexpr i8 kNova[SKILLS_NOVA_DIRECTIONS][2] = {
    {30, 0},   {29, 2},   {29, 5},   {28, 8},   {27, 11},  {26, 14},  {24, 16},  {23, 19},  {21, 21},  {19, 23},
    {16, 24},  {14, 26},  {11, 27},  {8, 28},   {5, 29},   {2, 29},   {0, 30},   {-2, 29},  {-5, 29},  {-8, 28},
    {-11, 27}, {-14, 26}, {-16, 24}, {-19, 23}, {-21, 21}, {-23, 19}, {-24, 16}, {-26, 14}, {-27, 11}, {-28, 8},
    {-29, 5},  {-29, 2},  {-30, 0},  {-29, -2}, {-29, -5}, {-28, -8}, {-27, -11}, {-26, -14}, {-24, -16},
    {-23, -19}, {-21, -21}, {-19, -23}, {-16, -24}, {-14, -26}, {-11, -27}, {-8, -28}, {-5, -29}, {-2, -29},
    {0, -30},  {2, -29},  {5, -29},  {8, -28},  {11, -27}, {14, -26}, {16, -24}, {19, -23}, {21, -21}, {23, -19},
    {24, -16}, {26, -14}, {27, -11}, {28, -8},  {29, -5},  {29, -2},
};

constexpr i32 kSpreadSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr i32 kSpreadA[7] = {18, 20, 17, 20, 15, 19, 18};
constexpr i32 kSpreadB[7] = {8, 2, 11, 4, 13, 6, 9};
constexpr i32 kSpreadSingle[7][2] = {{20, 0}, {-20, 0}, {0, 20}, {0, -20}, {14, 14}, {-14, 14}, {-14, -14}};

// The aim: the given point when both are non-zero, else the target point.
bool Aim(KGAMEDATA* game, Unit* unit, i32* ax, i32* ay) {
  if (*ax != 0 && *ay != 0) return true;
  return SkillsGetTargetPoint(game, unit, ax, ay) != 0;
}

bool AmmoTaken(KGAMEDATA* game, Unit* unit, i32 takeAmmo) {
  return !takeAmmo || unit->eType != UNIT_PLAYER || SkillsConsumeQuantity(game, unit) >= 1;
}

Unit* Fire(KGAMEDATA* game, MissileCreateParams* p, i32 dx, i32 dy) {
  p->nTargetX = dx;
  p->nTargetY = dy;
  return MissilesCreateMissile(game, p);
}

}  // namespace

Unit* SkillsFireMissileToTarget(KGAMEDATA* game, i32 missile, Unit* unit, i32 skillId, i32 level, i32 dx, i32 dy,
                                i32 ax, i32 ay, i32 takeAmmo) {
  if (!game || !unit || !Aim(game, unit, &ax, &ay) || !AmmoTaken(game, unit, takeAmmo)) return nullptr;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
  p.hOwner = unit;
  p.nMissile = missile;
  p.nX = static_cast<i32>(std::clamp<i64>(i64{UnitGetX(unit)} + dx, 0, INT32_MAX));
  p.nY = static_cast<i32>(std::clamp<i64>(i64{UnitGetY(unit)} + dy, 0, INT32_MAX));
  p.nTargetX = ax;
  p.nTargetY = ay;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  if (unit->eType == UNIT_MONSTER)
    if (const i32 toHit = StatsGetUnitStat(unit, kStatToHit, 0)) {
      p.dwFlags |= MISSILE_CREATE_TOHIT;
      p.nToHit = toHit;
    }
  return MissilesCreateMissile(game, &p);
}

Unit* SkillsFireLobMissile(KGAMEDATA* game, i32 missile, Unit* unit, i32 skillId, i32 level, i32, i32, i32 ax, i32 ay,
                           i32 takeAmmo) {
  if (!game || !unit || !Aim(game, unit, &ax, &ay) || !AmmoTaken(game, unit, takeAmmo)) return nullptr;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_TIME_TO_TARGET;
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nTargetX = ax;
  p.nTargetY = ay;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  return MissilesCreateMissile(game, &p);
}

Unit* SkillsFireMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile, i32 x, i32 y) {
  if (!game || !unit) return nullptr;
  if (x == 0 && y == 0 && !SkillsGetTargetPoint(game, unit, &x, &y)) return nullptr;
  if (UnitGetDistanceToPoint(unit, x, y) > kFarthestPoint) return nullptr;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT;
  p.hOwner = unit;
  p.nMissile = missile;
  p.nX = x;
  p.nY = y;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  return MissilesCreateMissile(game, &p);
}

void SkillsGetNovaOffset(i32 i, i32* dx, i32* dy) {
  const auto& e = kNova[static_cast<u32>(i) % SKILLS_NOVA_DIRECTIONS];
  if (dx) *dx = e[0];
  if (dy) *dy = e[1];
}

Unit* SkillsFireNova(KGAMEDATA* game, Unit* owner, Unit* origin, i32 missile, i32 skillId, i32 level, i32 velocity) {
  if (!game || !owner || !origin) return nullptr;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  p.hOwner = owner;
  p.nMissile = missile;
  p.nX = UnitGetX(origin);
  p.nY = UnitGetY(origin);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  if (velocity) {
    p.dwFlags |= MISSILE_CREATE_VELOCITY;
    p.nVelocity = velocity;
  }
  Unit* last = nullptr;
  for (const auto& e : kNova)
    if (Unit* m = Fire(game, &p, e[0], e[1])) last = m;
  return last;
}

i32 SkillsSpreadMissiles(KGAMEDATA* game, i32 count, MissileCreateParams* params) {
  if (!game || !params || count <= 0) return 0;
  if (count > SKILLS_SPREAD_MAX) {
    // A table count past the rings is cut to them.
    std::fprintf(stderr, "a spread of %d missiles is cut to %d\n", count, SKILLS_SPREAD_MAX);
    count = SKILLS_SPREAD_MAX;
  }
  i32 fired = 0;
  auto one = [&](i32 dx, i32 dy) {
    Fire(game, params, dx, dy);
    ++fired;
  };
  one(14, -14);
  i32 remaining = count - 1;
  for (i32 k = 0; k < 7 && remaining > 0; ++k) {
    for (const auto& s : kSpreadSigns) {
      if (remaining <= 0) break;
      one(s[0] * kSpreadA[k], s[1] * kSpreadB[k]);
      one(s[0] * kSpreadB[k], s[1] * kSpreadA[k]);
      remaining -= 2;
    }
    one(kSpreadSingle[k][0], kSpreadSingle[k][1]);
    remaining -= 1;
  }
  return fired;
}
