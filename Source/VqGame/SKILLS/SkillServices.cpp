/*
 * Gathers services that skill code shares: searching for units around a point, giving them timed
 * states, firing missiles, teaching and resetting skills, adding damage to a record and opening
 * linked portals. A search walks rooms, then units, then the filter, and hands each hit to a
 * lambda that counts it, picks it or calls back. A timed state is a stat list linked to the unit,
 * a state bit on the unit and an expiry event for the same frame, so code that changes one has to
 * keep the others in step. Damage rolls draw on the unit's own seed, so an added or dropped roll
 * shifts the later ones.
 */
#include "VqGame/SKILLS/SkillServices.h"

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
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
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// The bits for players, monsters, missiles, objects and items admit a unit type, and the rest
// narrow what was admitted. A filter without a type bit therefore matches nothing. kSkipTownRooms
// is read in ForEachRoom, not in the per-unit test, so calling SkillsAuraFilterMatches directly
// does not apply it.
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
// Serves both as a flag on new curse lists and as the key that finds the curse already on a unit,
// whichever state that curse has.
constexpr u32 kListCurse = 0x20;
constexpr u32 kListExp = 0x800;
constexpr u32 kListAura = 0x8;
constexpr u32 kNoSourceType = 6;

bool Test(u32 filter, u32 bit) { return (filter & bit) != 0; }

// The source of a relation test: a missile acts for its owner.
Unit* RelationSource(Unit* source) {
  // A missile with no game has no owner to look up and yields null, which makes the allied and
  // hostile tests fail.
  if (source && source->eType == UNIT_MISSILE) return source->pGame ? SUnitGetOwner(source->pGame, source) : nullptr;
  return source;
}

bool PassesType(Unit* unit, u32 filter) {
  // kDeadOnly reverses the mode test for players and monsters. With it, only the finished dead
  // mode passes; without it, both the dying and the dead mode are refused. A unit still in its
  // dying mode thus matches neither way.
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
      // A missile without a table row passes; one whose row has the explosion flag does not.
      return !row || !(row->dwFlags & MISSILE_EXPLOSION);
    }
    case UNIT_ITEM:
      return Test(filter, kItems);
    default:
      return false;
  }
}

// Both units need a room, and a trace result of 0 means that nothing in kLineMask lies between
// them. The end point is a non-const local because the trace takes it through a writable pointer.
bool ClearLine(Unit* source, Unit* unit) {
  GameRoom* room = UnitGetRoom(source);
  if (!room || !UnitGetRoom(unit)) return false;
  const WorldPoint from{UnitGetX(source), UnitGetY(source)};
  WorldPoint to{UnitGetX(unit), UnitGetY(unit)};
  return CollisionTraceLine(room, &from, &to, kLineMask) == 0;
}

// The differences are widened before squaring, since a distance of 50000 already gives
// 2,500,000,000, which is past the 32-bit range.
i64 Squared(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i64 dx = i64{x1} - x2, dy = i64{y1} - y2;
  return dx * dx + dy * dy;
}

// The source's room and its neighbours that the search square reaches.
template <typename Visit>
void ForEachRoom(Unit* source, i32 x, i32 y, i32 radius, u32 filter, Visit visit) {
  // Only the source's room and its direct neighbours are visited, however large the radius is.
  // Rooms are chosen around the source even when x and y lie elsewhere, so a distant centre finds
  // only what these rooms hold.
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
    // A room's far edge is exclusive and its near edge inclusive. With x = 100 and radius 10 the
    // square is 90 to 110: a room from 50 with size 40 ends at 90 and is dropped, as its last
    // column is 89, while a room that starts at 110 is kept, because a unit at 110 is exactly 10
    // away.
    return !(i64{c.nGameX} + c.nSizeGameX <= left || c.nGameX > right || i64{c.nGameY} + c.nSizeGameY <= top ||
             c.nGameY > bottom);
  };
  if (reached(home)) visit(home);
  // The home room was visited above, so it is skipped if the neighbour list names it too.
  // Otherwise its units would be reported twice.
  for (u32 i = 0; i < count; ++i)
    if (near[i] != home && reached(near[i])) visit(near[i]);
}

// Every unit of the searched rooms within the radius that passes the filter.
template <typename Found>
void Search(Unit* source, i32 x, i32 y, i32 radius, u32 filter, bool skipNoAura, bool skipSource, Found found) {
  // The radius is inclusive: with radius 5, an offset of (3, 4) gives 25 and passes, while (4, 4)
  // gives 32 and does not.
  const i64 r2 = i64{radius} * radius;
  ForEachRoom(source, x, y, radius, filter, [&](GameRoom* room) {
    // The link to the next unit is read after found returns, so a visitor has to leave u alive and
    // in its room list.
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
  // The pair (0, 0) stands for "at the source". A single zero is kept as a real coordinate.
  if (*x == 0 && *y == 0) {
    *x = UnitGetX(source);
    *y = UnitGetY(source);
  }
}

}  // namespace

// Tests are joined by "and", so the first one that fails decides. A null source is allowed as long
// as the filter asks for no relation, attack range or clear line; with one of those bits it gives
// 0.
i32 SkillsAuraFilterMatches(Unit* source, Unit* unit, u32 filter) {
  if (!unit || !PassesType(unit, filter)) return 0;
  if (Test(filter, kNeedsFlag4) && !(unit->dwFlags & 0x4)) return 0;
  if (Test(filter, kNeedsFlag8) && !(unit->dwFlags & 0x8)) return 0;
  if (Test(filter, kNotInTown) && DungeonIsTownRoom(UnitGetRoom(unit))) return 0;
  if (Test(filter, kAllied | kHostile)) {
    // Only the relation is judged through a missile's owner. The range and line tests further down
    // still measure from the missile itself.
    Unit* from = RelationSource(source);
    if (!from) return 0;
    if (Test(filter, kAllied)) {
      if (!SUnitsAreAllies(from, unit)) return 0;
      // Monsters flagged as NPC are refused even when they count as allies, so an allied filter
      // does not reach them.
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
  // The source itself is not visited, and a filter of 0 becomes the default one. While the
  // callback runs, nCount holds how many earlier units it answered with non-zero, which lets it
  // stop acting after a set number of targets.
  if (!game || !source || !callback || radius <= 0 || !UnitGetRoom(source)) return;
  AtSource(source, &x, &y);
  // Only the squared radius shown to the callback is capped. A radius of 46341 squares to
  // 2,147,488,281, just over the 32-bit limit, while Search works out its own square in 64 bits.
  SkillsRadiusContext context{game, source, 0, static_cast<i32>(std::min<i64>(i64{radius} * radius, INT32_MAX)),
                              argument};
  Search(source, x, y, radius, filter ? filter : SKILLS_FILTER_DEFAULT, skipNoAura != 0, true,
         [&](Unit* u) { context.nCount += callback(&context, u) != 0; });
}

i32 SkillsCountUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter) {
  if (!game || !source || radius <= 0 || !UnitGetRoom(source)) return 0;
  AtSource(source, &x, &y);
  i32 count = 0;
  // The count bits are added to the caller's filter. A filter of 0 is thus not replaced by the
  // default, as it is in SkillsForEachUnitInRadius.
  Search(source, x, y, radius, filter | SKILLS_FILTER_COUNT_BITS, false, true, [&](Unit*) { ++count; });
  return count;
}

Unit* SkillsFindNearestUnit(KGAMEDATA* game, Unit* source, i32 radius, i32 (*test)(Unit* unit)) {
  if (!game || !source || radius <= 0 || !UnitGetRoom(source)) return nullptr;
  const i32 x = UnitGetX(source), y = UnitGetY(source);
  Unit* best = nullptr;
  // Distances are compared as squares. The strict comparison below keeps the first unit met when
  // two are equally near, so room and list order settle ties.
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
  // Steps through the matching units in order of id, so that repeated calls take turns among them.
  // With ids 3, 7 and 9, a lastId of 7 returns 9, and a lastId of 9 finds nothing higher and wraps
  // to 3. The caller passes the returned id back in as the next lastId. The count covers all
  // matches, not just those above lastId.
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
  // Gives the target one list for the state, or refreshes or replaces the list that is there. Null
  // means the state was not applied: bad input, a target that cannot take it, curse resistance, or
  // a stronger list from the same skill.
  if (!p || !p->pTarget || !p->pTarget->pGame) return nullptr;
  Unit* target = p->pTarget;
  KGAMEDATA* game = target->pGame;
  const i32 state = p->nState;
  if (state <= 0 || state >= StatesGetNumStates() || !DataTablesGetStatesRecord(state)) return nullptr;
  // A monster needs rows in both monster tables, must not be an NPC and must carry the attackable
  // flag. Other unit types skip this test.
  if (target->eType == UNIT_MONSTER) {
    const i32 cls = static_cast<i32>(target->dwClassId);
    const MonStats2Record* ex = DataTablesGetMonStats2Record(cls);
    if (!DataTablesGetMonStatsRecord(cls) || DataTablesMonStatsHasFlag(cls, MONSTATS_FLAG_NPC) || !ex ||
        !(ex->dwFlags & MONSTATS2_ISATT))
      return nullptr;
  }
  // Negative durations become 0, and 0 means without end: expiry stays 0, the timed flag is left
  // off and no event is scheduled.
  i32 duration = std::max(p->nDuration, 0);
  const bool curse = DataTablesStateHasFlag(state, STATE_FLAG_CURSE);
  StatList* old = nullptr;
  if (curse) {
    // Resistance shortens a curse and blocks it from 100 up. At 40, a duration of 200 becomes 200
    // - 80 = 120. Zero or negative resistance leaves the duration as it is.
    const i32 resistance = StatsGetUnitStat(target, kStatCurseResistance, 0);
    if (resistance >= 100 || UnitHasState(target, kStateCurseImmune)) return nullptr;
    if (resistance > 0) duration -= MathMulDiv(duration, resistance, 100);
    // Looking up by flag finds a curse of any state, so a new curse displaces the old one. Other
    // states are looked up by their own number and exist side by side.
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
    // A repeat with the same state, skill and level only moves the expiry, even to an earlier
    // frame. The list keeps its stat value and end callback, and with duration 0 its old expiry
    // stands too.
    if (sameState && sameSkill && oldLevel == p->nLevel) {
      if (duration) {
        StatsListSetExpireFrame(old, expiry);
        EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
      }
      return old;
    }
    // A lower level of the same skill does not weaken the state: with level 5 present, level 3 is
    // refused and level 8 replaces it. A different skill or a different curse replaces the list
    // whatever its level.
    if (sameState && sameSkill && p->nLevel < oldLevel) return nullptr;
    // The old state is read before its list is freed. Its bit is cleared only when it differs from
    // the new one, which is set right below.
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
  // A negative stat number makes a list that carries the state and no stat.
  if (p->nStat >= 0) StatsListSetStatValue(list, p->nStat, p->nStatValue, 0);
  StatsListLinkToUnit(target, list, 1);
  StatsListSetRemoveCallback(list, p->pfnEnd ? p->pfnEnd : SkillsEndStateDefault);
  if (duration) EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  return list;
}

namespace {

constexpr i32 kStateStun = 21;
constexpr i32 kStateNoStun = 54;
constexpr u32 kTypeFlagNoStun = 0x8;
constexpr i32 kStatVelocity = 68;
constexpr u32 kListNoPool = 0x4;

i32 Later(KGAMEDATA* game, i64 frames) {
  // Negative lengths count as 0, so the result is not before the current frame, and a sum past the
  // 32-bit range stops at its top.
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + std::max<i64>(frames, 0), 0, INT32_MAX));
}

// A timed list (flags 2) of the state with the default end, linked and set,
// with its expiry event.
StatList* LinkTimedState(KGAMEDATA* game, Unit* target, Unit* owner, i32 state, i32 expiry) {
  // Allocation comes first, so a failure returns null with the unit untouched. The source fields
  // keep the owner's type and id here, while SkillsSetUnitStateStats stores the skill and level in
  // them.
  StatList* list = StatsAllocList(target->pMemPool, STATLIST_TIMED, expiry, owner ? owner->eType : kNoSourceType,
                                  owner ? owner->dwUnitId : SUNIT_NO_ID, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  StatsListSetRemoveCallback(list, SkillsEndStateDefault);
  StatsListLinkToUnit(target, list, 1);
  UnitSetState(target, state, 1);
  EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  return list;
}

}  // namespace

StatList* SkillsSetStateFromParams(Unit* source, Unit* target, i32 skillId, i32 level, i32 stat, i32 state,
                                   void (*endCallback)(Unit* unit, i32 state, StatList* list)) {
  if (!DataTablesGetSkillsRecord(skillId)) return nullptr;
  // Duration grows in proportion to the level, the value by a step from the second level on. With
  // parameters 10, 50 and 5 at level 3, the state lasts 50 * 3 = 150 frames and its value is 10 +
  // 2 * 5 = 20. Both are computed in 64 bits and clamped; a negative duration becomes 0, which
  // means without end.
  const i64 duration = i64{SkillsGetParam2(skillId)} * level;
  const i64 value = SkillsGetParam1(skillId) + i64{level - 1} * SkillsGetParam3(skillId);
  TimedStateParams p{source,
                     target,
                     skillId,
                     level,
                     static_cast<i32>(std::clamp<i64>(duration, 0, INT32_MAX)),
                     stat,
                     static_cast<i32>(std::clamp<i64>(value, INT32_MIN, INT32_MAX)),
                     state,
                     endCallback};
  return SkillsSetUnitStateStats(&p);
}

StatList* SkillsSetAuraLengthState(KGAMEDATA* game, Unit* source, Unit* target, i32 state, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !target || !row || state <= 0 || state >= StatesGetNumStates()) return nullptr;
  // With no source, the target stands in for it in the length formula and in the stats. No older
  // list of this state is looked up, so each successful call links one more.
  const i32 length = SkillsEvalCalc(source ? source : target, row->nAuralencalc, skillId, level);
  StatList* list = LinkTimedState(game, target, source, state, Later(game, length));
  if (list) SkillsSetAuraStatsInList(list, source ? source : target, skillId, level);
  return list;
}

// Clears the states that share a non-zero group number with the given one, which itself goes only
// when includeSelf is set. Group 0 means no group. The result says whether a state was cleared,
// not how many.
i32 SkillsRemoveStateGroup(Unit* unit, i32 state, i32 includeSelf) {
  const StatesRecord* row = DataTablesGetStatesRecord(state);
  if (!unit || !row || row->nGroup == 0) return 0;
  i32 removed = 0;
  for (i32 s = 1; s < StatesGetNumStates(); ++s) {
    const StatesRecord* other = DataTablesGetStatesRecord(s);
    if (!other || other->nGroup != row->nGroup || (s == state && !includeSelf) || !UnitHasState(unit, s)) continue;
    UnitSetState(unit, s, 0);
    if (StatList* list = StatsGetListWithState(unit, s)) {
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    removed = 1;
  }
  return removed;
}

void SkillsStunMonster(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster || monster->eType != UNIT_MONSTER || UnitHasState(monster, kStateNoStun) ||
      MonsterTestTypeFlag(monster, kTypeFlagNoStun) ||
      MonsterIsBoss(DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId)), monster))
    return;
  // A monster that is already stunned keeps its list, and the new expiry replaces the old one even
  // when it is earlier. Otherwise a new list is linked with the monster as its own owner.
  const i32 expiry = Later(game, frames);
  if (StatList* list = StatsGetListWithState(monster, kStateStun)) {
    StatsListSetExpireFrame(list, expiry);
    EventAddToUnit(game, monster, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  } else {
    LinkTimedState(game, monster, monster, kStateStun, expiry);
  }
  MonsterModeRequest r{};
  MonsterModeFillRequest(&r, 1, monster, nullptr, 0, 0);
  MonsterModeSet(game, &r, 0);
  monster->dwFlags &= ~1u;
}

void SkillsSetVelocityList(Unit* unit, i32 value) {
  if (!unit) return;
  // The list comes from no pool and has no expiry, and each call links another one. Nothing is
  // returned, so code that wants to remove it has to find it on the unit.
  StatList* list = StatsAllocList(nullptr, kListNoPool, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  StatsListSetStatValue(list, kStatVelocity, value, 0);
  StatsListLinkToUnit(unit, list, 1);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

// The common end of a timed state: its state-bound event hooks go too.
void SkillsEndStateDefault(Unit* unit, i32 state, StatList*) {
  if (!unit) return;
  // Hooks go before the test for death, so a corpse that keeps its state still loses them. The
  // state bit is cleared before the animation and the skills are refreshed, so both are worked out
  // without it. The list itself is not touched here.
  SUnitEventRemoveHooks(unit->pGame, unit, UNIT_EVENT_KEY_STATE, state);
  if (SUnitIsDead(unit) && StatesStaysOnDeath(unit, state)) return;
  UnitSetState(unit, state, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
  SkillsRefreshUnitSkills(unit);
}

// ---- missiles ----

namespace {

constexpr i32 kFarthestPoint = 100;
constexpr i32 kStatToHit = 19;

// These offsets go once round a circle of about 30 units, a quarter turn every 16 entries; entry
// 32 is the opposite of entry 0. Their order matters, because SkillsGetNovaOffset hands them out
// by index.
constexpr i8 kNova[SKILLS_NOVA_DIRECTIONS][2] = {
    {30, 0},   {29, 2},   {29, 5},   {28, 8},   {27, 11},  {26, 14},  {24, 16},  {23, 19},  {21, 21},  {19, 23},
    {16, 24},  {14, 26},  {11, 27},  {8, 28},   {5, 29},   {2, 29},   {0, 30},   {-2, 29},  {-5, 29},  {-8, 28},
    {-11, 27}, {-14, 26}, {-16, 24}, {-19, 23}, {-21, 21}, {-23, 19}, {-24, 16}, {-26, 14}, {-27, 11}, {-28, 8},
    {-29, 5},  {-29, 2},  {-30, 0},  {-29, -2}, {-29, -5}, {-28, -8}, {-27, -11}, {-26, -14}, {-24, -16},
    {-23, -19}, {-21, -21}, {-19, -23}, {-16, -24}, {-14, -26}, {-11, -27}, {-8, -28}, {-5, -29}, {-2, -29},
    {0, -30},  {2, -29},  {5, -29},  {8, -28},  {11, -27}, {14, -26}, {16, -24}, {19, -23}, {21, -21}, {23, -19},
    {24, -16}, {26, -14}, {27, -11}, {28, -8},  {29, -5},  {29, -2},
};

// Each ring k takes the four sign pairs with (A, B) and with (B, A), which makes eight shots, and
// then one entry of kSpreadSingle. Seven rings of nine and the first shot make 64.
constexpr i32 kSpreadSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr i32 kSpreadA[7] = {18, 20, 17, 20, 15, 19, 18};
constexpr i32 kSpreadB[7] = {8, 2, 11, 4, 13, 6, 9};
constexpr i32 kSpreadSingle[7][2] = {{20, 0}, {-20, 0}, {0, 20}, {0, -20}, {14, 14}, {-14, 14}, {-14, -14}};

// The aim: the given point when both are non-zero, else the target point.
bool Aim(KGAMEDATA* game, Unit* unit, i32* ax, i32* ay) {
  // One zero coordinate is enough to have both replaced by the unit's target point.
  if (*ax != 0 && *ay != 0) return true;
  return SkillsGetTargetPoint(game, unit, ax, ay) != 0;
}

// Success here has a side effect, as a player's quantity is consumed. Callers therefore test it
// last, after the aim has been found, so a shot without a target costs nothing.
bool AmmoTaken(KGAMEDATA* game, Unit* unit, i32 takeAmmo) {
  return !takeAmmo || unit->eType != UNIT_PLAYER || SkillsConsumeQuantity(game, unit) >= 1;
}

// Only the target fields of the shared parameters change from shot to shot. After a series, the
// caller's struct holds the offsets of the last one.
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
  // dx and dy move the starting point away from the unit, not the aim. The sum is held at 0 or
  // above.
  p.nX = static_cast<i32>(std::clamp<i64>(i64{UnitGetX(unit)} + dx, 0, INT32_MAX));
  p.nY = static_cast<i32>(std::clamp<i64>(i64{UnitGetY(unit)} + dy, 0, INT32_MAX));
  p.nTargetX = ax;
  p.nTargetY = ay;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // Only a monster with a non-zero to-hit stat passes it on. In other cases the flag stays off and
  // nToHit is left at 0.
  if (unit->eType == UNIT_MONSTER)
    if (const i32 toHit = StatsGetUnitStat(unit, kStatToHit, 0)) {
      p.dwFlags |= MISSILE_CREATE_TOHIT;
      p.nToHit = toHit;
    }
  return MissilesCreateMissile(game, &p);
}

Unit* SkillsFireLobMissile(KGAMEDATA* game, i32 missile, Unit* unit, i32 skillId, i32 level, i32, i32, i32 ax, i32 ay,
                           i32 takeAmmo) {
  // The two unnamed offsets are ignored: the missile gets the unit as its origin instead of a
  // starting point. The time-to-target flag sets this shot apart from the straight one above.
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
  // Here x and y say where the missile appears, not where it flies to. The target point is used
  // only when both are 0, and a place more than kFarthestPoint from the unit is refused.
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
  // The unsigned cast lets any index wrap, including negative ones: -1 becomes 4294967295, which
  // leaves 63 after division by the 64 directions.
  const auto& e = kNova[static_cast<u32>(i) % SKILLS_NOVA_DIRECTIONS];
  if (dx) *dx = e[0];
  if (dy) *dy = e[1];
}

Unit* SkillsFireNova(KGAMEDATA* game, Unit* owner, Unit* origin, i32 missile, i32 skillId, i32 level, i32 velocity) {
  if (!game || !owner || !origin) return nullptr;
  MissileCreateParams p{};
  // Owner and origin may differ: the missiles belong to one unit and start where the other stands.
  // Targets are offsets from that start, so the table entries serve directly as directions.
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  p.hOwner = owner;
  p.nMissile = missile;
  p.nX = UnitGetX(origin);
  p.nY = UnitGetY(origin);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // A velocity of 0 leaves the flag off, so no speed is passed.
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
  // The first shot stands outside the rings. For a count of 10, nine remain: ring 0 fires four
  // pairs, which leaves one, and its single shot brings the rest to 0. The caller has to set flags
  // that make the target fields count as offsets.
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

// ---- learning and refreshing ----

namespace {

constexpr i32 kStatUnspentSkills = 5;

ClientRecord* ClientOf(Unit* unit) { return unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr; }

void ApplyPassive(Unit* unit, i32 skillId) {
  // A skill without a valid passive state still has its passive list refreshed.
  const i32 passive = SkillsGetPassiveState(skillId);
  if (passive > 0 && passive < StatesGetNumStates()) UnitSetState(unit, passive, 1);
  SkillsRefreshPassiveList(unit, skillId);
}

}  // namespace

void SkillsRefreshUnitSkills(Unit* unit) {
  if (!unit || !unit->pSkills) return;
  SkillsRefreshPassives(unit);
}

void SkillsAddSkillToUnit(Unit* unit, i32 skillId, i32 level, i32) {
  if (!unit || !unit->pSkills || skillId < 0 || skillId >= sgtDataTables.nNumSkills) return;
  // The level is set, not added to the present one.
  SkillsSetLevel(unit, skillId, level, 0, 0, 0);
  SkillsRefreshUnitSkills(unit);
}

void SkillsApplyAllPassiveStates(Unit* unit) {
  if (!unit || !unit->pSkills) return;
  for (Skill* s = SkillsGetFirstSkill(unit->pSkills); s; s = s->pNextSkill) ApplyPassive(unit, SkillsGetSkillId(s));
}

BOOL SkillsIsClassSkill(Unit* unit, i32 skillId) {
  return unit && unit->eType == UNIT_PLAYER && DataTablesGetSkillsRecord(skillId) &&
                 SkillsGetClass(skillId) == static_cast<i32>(unit->dwClassId)
             ? 1
             : 0;
}

BOOL SkillsLearnSkill(Unit* player, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!player || !player->pSkills || !row) return 0;
  const i32 current = SkillsGetOwnBaseLevel(player, skillId);
  i32 length = 0;
  // The cost comes from the skill's formula at the current level, or is 1 when the row has none. A
  // negative cost is refused because subtracting it would hand out points.
  const bool formula = DataTablesGetSkillCode(row->nSkpoints, &length) && length > 0;
  const i32 cost = formula ? SkillsEvalCalc(player, row->nSkpoints, skillId, current) : 1;
  const i32 points = StatsGetUnitStat(player, kStatUnspentSkills, 0);
  if (cost < 0 || points < cost) return 0;
  StatsSetUnitStat(player, kStatUnspentSkills, points - cost, 0);
  SkillsSetLevel(player, skillId, current + 1, 0, 0, 0);
  SkillsRefreshUnitSkills(player);
  Skill* skill = SkillsGetSkillByIdAndOwner(player, skillId, -1);
  // Points are taken before the level is raised, so the result is read back. If the skill is
  // missing or its base level did not go up by one, the full earlier amount is restored.
  if (!skill || SkillsGetOwnBaseLevel(player, skillId) != current + 1) {
    StatsSetUnitStat(player, kStatUnspentSkills, points, 0);
    return 0;
  }
  // The client is sent the result of SkillsGetLevel after the refresh, not the base level that was
  // written.
  if (ClientRecord* client = ClientOf(player))
    SCmdSendSkillLevel(client, player, skillId, SkillsGetLevel(player, skill, 0), 0);
  ApplyPassive(player, skillId);
  return 1;
}

void SkillsResetAllSkills(KGAMEDATA* game, Unit* player) {
  if (!player || player->eType != UNIT_PLAYER || !player->pSkills) return;
  const i32 cls = static_cast<i32>(player->dwClassId);
  i64 total = 0;
  for (i32 i = 0, n = SkillsGetCountByClass(cls); i < n; ++i) {
    const i32 skillId = SkillsGetClassSkillByIndex(cls, i);
    Skill* own = SkillsGetSkillByIdAndOwner(player, skillId, -1);
    if (!own) continue;
    // The level has to be read before it is set to 0 below. With levels 3 and 5 and 2 unspent
    // points, the player ends up with 10.
    total += SkillsGetLevel(player, own, 0);
    SkillsSetLevel(player, skillId, 0, 0, 0, 0);
    if (ClientRecord* client = ClientOf(player)) SCmdSendSkillLevel(client, player, skillId, 0, 0);
  }
  const i64 points = i64{StatsGetUnitStat(player, kStatUnspentSkills, 0)} + total;
  StatsSetUnitStat(player, kStatUnspentSkills, static_cast<i32>(std::min<i64>(points, INT32_MAX)), 0);
  if (game) ItemModeRefreshItems(game, player, 1);
}

// ---- damage ----

namespace {

constexpr i32 kRandomElements[4] = {1, 2, 4, 5};
constexpr i32 kElementRandom = 10;
constexpr i32 kRandomLength = 50;

i32 Add32(i32 a, i64 b) { return static_cast<i32>(std::clamp<i64>(i64{a} + b, INT32_MIN, INT32_MAX)); }

// amount + SeedRoll(max - min) in 64 bits.
i64 RollBetween(Unit* unit, i64 lo, i64 hi) {
  // An empty or reversed range returns the low end without a roll, so the seed does not move.
  if (hi <= lo) return lo;
  return lo + SeedRoll(&unit->tSeed, static_cast<i32>(std::min<i64>(hi - lo, INT32_MAX)));
}

}  // namespace

void SkillsAddElementalDamage(Unit* unit, DamageRecord* record, i32 type, i32 amount, i32 length, i32* resist,
                              i32* chosen) {
  if (resist) *resist = -1;
  if (!record) return;
  if (type == kElementRandom) {
    // Draws type 1, 2, 4 or 5, which are fire, lightning, cold and poison in the table below;
    // without a unit the choice is fixed to the first. A random element also needs a length, as it
    // may turn out to be cold or poison. The chosen type is reported after this step.
    type = unit ? kRandomElements[SeedRandomMask(&unit->tSeed, 4) & 3] : kRandomElements[0];
    if (length < 1) length = kRandomLength;
  }
  if (chosen) *chosen = type;
  struct Row {
    i32 DamageRecord::*damage;
    i32 DamageRecord::*length;
    u32 hitClass;  // 0: unchanged
    i32 resistStat;
  };
  static const Row kRows[13] = {
      {&DamageRecord::nDam, nullptr, 0, -1},              // 0 and unknown: base damage
      {&DamageRecord::nFire, nullptr, 32, 39},            // 1
      {&DamageRecord::nLigt, nullptr, 64, 41},            // 2
      {&DamageRecord::nMagc, nullptr, 0, 37},             // 3
      {&DamageRecord::nCold, &DamageRecord::nCLen, 48, 43},  // 4
      {&DamageRecord::nPois, &DamageRecord::nPLen, 80, 45},  // 5
      {&DamageRecord::nLife, nullptr, 0, -1},             // 6
      {&DamageRecord::nMana, nullptr, 0, -1},             // 7
      {&DamageRecord::nStam, nullptr, 0, -1},             // 8
      {&DamageRecord::nSLen, nullptr, 96, -1},            // 9: amount + length
      {&DamageRecord::nDam, nullptr, 0, -1},              // 10 is chosen above
      {&DamageRecord::nBurnDam, &DamageRecord::nBLen, 0, -1},  // 11
      {&DamageRecord::nCold, &DamageRecord::nFLen, 48, 43},    // 12
  };
  // Types outside 1 to 12 fall back to row 0, so their amount counts as base damage and is not
  // lost.
  const Row& row = kRows[type >= 1 && type <= 12 && type != kElementRandom ? type : 0];
  // Damage adds up over calls, while a length replaces the earlier one. Type 9 has no damage and
  // puts both numbers into its length: with 5 present, amount 10 and length 25 give 40.
  record->*row.damage = Add32(record->*row.damage, type == 9 ? i64{amount} + length : amount);
  if (row.length) record->*row.length = length;
  if (row.hitClass) record->dwHitClass = row.hitClass;
  if (resist) *resist = row.resistStat;
}

i32 SkillsFillElementalDamage(Unit* unit, DamageRecord* record, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !record || !row) return 0;
  const i32 length = SkillsGetElementalLength(unit, skillId, level, 0);
  const i64 lo = SkillsGetElementalMinDamage(unit, skillId, level, 1);
  const i64 hi = SkillsGetElementalMaxDamage(unit, skillId, level, 1);
  const i32 amount = static_cast<i32>(std::clamp<i64>(RollBetween(unit, lo, hi), INT32_MIN, INT32_MAX));
  SkillsAddElementalDamage(unit, record, row->nEType, amount, length, nullptr, nullptr);
  // The return value is this roll alone, not the record's total.
  return amount;
}

void SkillsFillPhysicalDamage(Unit* unit, DamageRecord* record, i32 skillId, i32 level) {
  if (!unit || !record || !DataTablesGetSkillsRecord(skillId)) return;
  record->nDam = Add32(record->nDam, RollBetween(unit, SkillsGetMinDamage(unit, skillId, level, 0),
                                                 SkillsGetMaxDamage(unit, skillId, level, 0)));
}

void SkillsSetElementalLength(Unit*, DamageRecord* record, i32 length, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!record || !row) return;
  // Overwrites the length that belongs to the skill's element. Type 9 is replaced here too,
  // although SkillsAddElementalDamage adds to it. Type 10 changes nothing, since the row does not
  // tell which element was drawn.
  switch (row->nEType) {
    case 4: record->nCLen = length; break;
    case 5: record->nPLen = length; break;
    case 9: record->nSLen = length; break;
    case 11: record->nBLen = length; break;
    case 12: record->nFLen = length; break;
    default: break;
  }
}

// ---- portals ----

namespace {

constexpr u16 kEventPortalRefused = 24;
constexpr i32 kTownPortalClass = 60;
constexpr i32 kTownPortalLevels[] = {39, 133, 134, 135, 136};
constexpr i32 kPortalSize = 3;
constexpr u16 kPortalMask = 0x3E01;
constexpr u16 kPortalFieldMask = 0xC01;
constexpr u16 kDestinationMask = 0xBE11;
constexpr u32 kDestinationKeep = 5;
constexpr i32 kEntryKind = 11;
constexpr u32 kPendingObject = 2;
constexpr u8 kPortalInteract = 0x3;
constexpr i32 kMaxLevelByte = 255;

// Returns 0 so that callers can refuse in one statement. A null reason prints nothing, and a null
// caster gets no event.
i32 Refuse(Unit* caster, const char* why, i32 destination) {
  if (why) std::fprintf(stderr, "a portal toward level %d is refused: %s\n", destination, why);
  if (caster) SUnitSetEventId(caster, kEventPortalRefused, 0);
  return 0;
}

// The portal at the destination level's entry, or null.
Unit* CreateDestinationPortal(KGAMEDATA* game, Unit* portal, GameRoom* room, i32 destination, i32 objectClass) {
  // An act without a world is treated like a level without an entry: the portal's id is noted on
  // its room as pending and null is returned.
  const i32 act = DungeonGetActFromLevelId(destination);
  WorldAct* world = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
  i32 x = 0, y = 0;
  GameRoom* entry = world ? DungeonFindLevelEntryPosition(world, destination, kEntryKind, &x, &y, kPortalSize) : nullptr;
  if (!entry) {
    DungeonAddRoomPendingEntry(room, kPendingObject, portal->dwUnitId);
    return nullptr;
  }
  SrvActivateRoom(game, entry);
  // The quest code works on copies, so the entry point moves only when it answers with non-zero.
  // The room changes only if it names one.
  i32 qx = x, qy = y;
  GameRoom* moved = nullptr;
  if (QuestsPortalTarget(game, &qx, &qy, destination, &moved)) {
    x = qx, y = qy;
    if (moved) entry = moved;
  }
  WorldPoint at{x, y};
  GameRoom* spot = CollisionFindFreeCoord(entry, &at, kPortalSize, kDestinationMask, kDestinationKeep);
  // The search may have altered the point, so it is set back. The portal then stands on the entry
  // itself, even if that place is not free.
  if (!spot) {
    at = {x, y};
    spot = entry;
  }
  Unit* other = SUnitCreate(game, UNIT_OBJECT, objectClass, at.nX, at.nY, spot, SUNIT_CREATE_PLACE, 2, 0);
  if (!other) return nullptr;
  auto* data = static_cast<ObjectData*>(other->uTypeData);
  if (data) {
    data->nObjectCode1 = static_cast<u8>(DungeonGetLevelId(room));
    data->nInteractType |= kPortalInteract;
  }
  SUnitSetMode(game, other, 2);
  // Each portal owns the other, so either one leads to its partner.
  UnitSetOwner(other, portal);
  UnitSetOwner(portal, other);
  DungeonSetRoomUnTileAllowed(spot, 0);
  return other;
}

}  // namespace

i32 SkillsCreatePortalObject(KGAMEDATA* game, Unit* caster, GameRoom* room, i32 x, i32 y, i32 destination,
                             Unit** portal, i32 objectClass, i32 exactSpot) {
  if (portal) *portal = nullptr;
  if (!game || !room) ERROR_HALT(__LINE__);
  GameRoom* casterRoom = caster ? UnitGetRoom(caster) : nullptr;
  // A caster in town may open only the town portal class, and only toward the listed levels. This
  // looks at the caster's room, not at the room given for the portal, and refuses without a
  // printed reason.
  if (casterRoom && DungeonIsTownRoom(casterRoom)) {
    const bool allowed = objectClass == kTownPortalClass &&
                         std::find(std::begin(kTownPortalLevels), std::end(kTownPortalLevels), destination) !=
                             std::end(kTownPortalLevels);
    if (!allowed) return Refuse(caster, nullptr, destination);
  }
  // Refused rather than fatal: the destination comes from tables and items.
  if (!DataTablesGetLevelsRecord(destination) || DungeonGetActFromLevelId(destination) !=
                                                     DungeonGetActFromLevelId(DungeonGetLevelId(room)))
    return Refuse(caster, "it lies in another act", destination);
  // The source level is stored in one byte on the far portal as its way back. A level of 300 would
  // be cut to 44 and lead to the wrong place.
  if (DungeonGetLevelId(room) > kMaxLevelByte) return Refuse(caster, "the source level is above 255", destination);
  if (objectClass < 0 || objectClass >= sgtObjectDataTable.nObjectCount)
    return Refuse(nullptr, "no such portal object", destination);
  WorldPoint at{x, y};
  GameRoom* spot = room;
  // With exactSpot, the given room and point are used without a search. Otherwise both may move to
  // a free place nearby, and from then on spot, not room, is where the portal stands.
  if (!exactSpot) {
    spot = CollisionFindFreeCoordWithCallback(room, &at, nullptr, kPortalSize, kPortalMask, kPortalFieldMask, 0);
    if (!spot) return 0;
  }
  Unit* first = SUnitCreate(game, UNIT_OBJECT, objectClass, at.nX, at.nY, spot, SUNIT_CREATE_PLACE, 1, 0);
  if (!first) return 0;
  SUnitSetMode(game, first, 1);
  // Portals exist in pairs: when the far one cannot be made, the near one is removed, so 1 is
  // returned only for a complete pair.
  if (!CreateDestinationPortal(game, first, spot, destination, objectClass)) {
    std::fprintf(stderr, "a portal toward level %d has no destination spot and is removed\n", destination);
    SUnitRemove(game, first);
    return 0;
  }
  DungeonSetRoomUnTileAllowed(spot, 0);
  if (portal) *portal = first;
  return 1;
}

Unit* SkillsCreateDestinationPortal(KGAMEDATA* game, Unit*, Unit* object, i32 objectClass, i32 destination) {
  GameRoom* room = object ? UnitGetRoom(object) : nullptr;
  if (!game || !room || !DataTablesGetLevelsRecord(destination)) return nullptr;
  // Makes just the far half for an object that already stands, and leaves that object in place on
  // failure. Comparing acts and checking the object class are up to the caller.
  return CreateDestinationPortal(game, object, room, destination, objectClass);
}

// ---- small services of the skill rows ----

namespace {
constexpr i32 kDefaultWalkVelocity = 1536;
constexpr u16 kPlaceMask = 5;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatManaNow = 8, kStatMaxMana = 9, kStatStamina = 10,
              kStatMaxStamina = 11;
}  // namespace

void SkillsApplyToSelf(KGAMEDATA* game, Unit* source, SkillsRadiusCallback callback, void* argument) {
  if (!game || !source || !callback) return;
  // Lets a radius callback run on the source alone, with radius and count at 0. Its result is
  // dropped.
  SkillsRadiusContext context{game, source, 0, 0, argument};
  callback(&context, source);
}

i32 SkillsGetBaseWalkVelocity(Unit* unit) {
  // Table velocities are scaled by 256, so a row value of 6 gives 1536, the same as the default
  // used when no row applies.
  if (unit && unit->eType == UNIT_PLAYER)
    if (const CharStatsRecord* row = DataTablesGetCharStatsRecord(static_cast<i32>(unit->dwClassId)))
      return i32{row->nWalkVelocity} << 8;
  if (unit && unit->eType == UNIT_MONSTER)
    if (const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId)))
      return i32{row->nVelocity} * 256;
  return kDefaultWalkVelocity;
}

i32 SkillsGetRunVelocity(Unit* unit) {
  if (unit && unit->eType == UNIT_MONSTER) {
    const MonStatsRecord* m = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
    // Run velocity is the plain table value without the factor of 256 used for walking, so the two
    // cannot be compared directly. A missing row gives 0.
    return m ? m->nRun : 0;
  }
  const CharStatsRecord* c = unit ? DataTablesGetCharStatsRecord(static_cast<i32>(unit->dwClassId)) : nullptr;
  return c ? c->nRunVelocity : 0;
}

i32 SkillsCanPlaceMissile(KGAMEDATA* game, Unit* unit, i32 missile) {
  const MissilesRecord* row = DataTablesGetMissileRecord(missile);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!row || !room) return 0;
  i32 x = 0, y = 0;
  // A zero in either coordinate counts as having no target.
  if (!SkillsGetTargetPoint(game, unit, &x, &y) || x == 0 || y == 0) return 0;
  const i32 size = row->nSize;
  // The square is centred on the target with the half size rounded down: size 3 at x = 10 covers 9
  // to 11, and size 4 covers 8 to 11.
  return CollisionTestRect(room, x - size / 2, y - size / 2, size, size, kPlaceMask) ? 0 : 1;
}

void SkillsClampVitals(Unit* unit) {
  if (!unit) return;
  const i32 pairs[3][2] = {{kStatLife, kStatMaxLife}, {kStatManaNow, kStatMaxMana}, {kStatStamina, kStatMaxStamina}};
  for (const auto& p : pairs) {
    // Values above their maximum are lowered to it; lower ones are not raised.
    const i32 most = StatsGetUnitStat(unit, p[1], 0);
    if (StatsGetUnitStat(unit, p[0], 0) > most) StatsSetUnitStat(unit, p[0], most, 0);
  }
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

void SkillsScaleUpDirection(i32* dx, i32* dy) {
  if (!dx || !dy) return;
  auto length2 = [&] { return i64{*dx} * *dx + i64{*dy} * *dy; };
  // The length is measured again between the two steps. (1, 0) becomes (4, 0) and stops there, as
  // 16 is not below 16, while (2, 1) skips the first step and becomes (4, 2). A non-zero direction
  // ends at least 4 long, and (0, 0) stays as it is.
  if (length2() < 4) *dx *= 4, *dy *= 4;
  if (length2() < 16) *dx *= 2, *dy *= 2;
}

void SkillsPerpendicularStep(i32* dx, i32* dy) {
  if (!dx || !dy) return;
  // Turns the direction by a right angle and halves it until each part is -1, 0 or 1. (10, 4)
  // turns into (4, -10), then (2, -5), (1, -2) and (0, -1). The loop halves only while one part is
  // at least 2 in size, so a non-zero direction does not shrink to nothing.
  i64 x = *dy, y = -i64{*dx};
  while (x * x + y * y > 3) x /= 2, y /= 2;
  *dx = static_cast<i32>(x);
  *dy = static_cast<i32>(y);
}

i32 SkillsPayAuraMana(Unit* unit, i32 cost) {
  // Units other than players pay nothing and count as having paid.
  if (!unit || unit->eType != UNIT_PLAYER) return 1;
  if (UnitHasState(unit, SKILLS_STATE_BLOOD_MANA)) return SkillsPayCostWithLife(unit, cost);
  const i32 mana = StatsGetUnitStat(unit, kStatManaNow, 0);
  if (mana < cost) return 0;
  // A negative cost is taken as 0, so paying cannot add mana. With 100 mana, a cost of 30 leaves
  // 70, while a cost of 120 was refused above with nothing taken.
  StatsSetUnitStat(unit, kStatManaNow, mana - std::max(cost, 0), 0);
  return 1;
}
