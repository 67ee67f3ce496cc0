// The services the skill rows share: the area searches over the source's
// room and its neighbours, and the timed states with their stat lists.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MissileCreateParams;

// Filter words of the area searches.
inline constexpr u32 SKILLS_FILTER_DEFAULT = 0x583;
inline constexpr u32 SKILLS_FILTER_HOSTILE = 0x8583;
inline constexpr u32 SKILLS_FILTER_HOSTILE_IN_SIGHT = 0x8783;
inline constexpr u32 SKILLS_FILTER_COUNT_BITS = 0xA783;

struct SkillsRadiusContext {
  KGAMEDATA* pGame;
  Unit* pSource;
  i32 nCount;
  i32 nRadiusSquared;
  void* pArgument;
};
using SkillsRadiusCallback = i32 (*)(SkillsRadiusContext* context, Unit* unit);

// 1 when the unit passes every test of the filter's set bits.
i32 SkillsAuraFilterMatches(Unit* source, Unit* unit, u32 filter);
// Each unit within the radius of (x, y) (0, 0: the source's position) that
// passes the filter (0: the default), in room then unit-list order.
void SkillsForEachUnitInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter,
                               SkillsRadiusCallback callback, void* argument, i32 skipNoAura);
i32 SkillsCountUnitsInRadius(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter);
// The nearest hostile unit in sight that the test (may be null) accepts.
Unit* SkillsFindNearestUnit(KGAMEDATA* game, Unit* source, i32 radius, i32 (*test)(Unit* unit));
// The passing unit of the lowest id above lastId, else of the lowest id;
// count gets how many passed.
Unit* SkillsFindNextUnitById(KGAMEDATA* game, Unit* source, i32 x, i32 y, i32 radius, u32 filter, u32 lastId,
                             i32* count);

// ---- missiles ----
// A missile standing at (x, y), or the unit's target point when both are 0;
// none more than 100 squares from the unit.
Unit* SkillsFireMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile, i32 x, i32 y);
// 64 missiles from the origin's position along the nova table; the last.
Unit* SkillsFireNova(KGAMEDATA* game, Unit* owner, Unit* origin, i32 missile, i32 skillId, i32 level, i32 velocity);
inline constexpr i32 SKILLS_NOVA_DIRECTIONS = 64;
inline constexpr i32 SKILLS_SPREAD_MAX = 40;
// Entry i of the nova table: (trunc 30 cos, trunc 30 sin) of i * 2 pi / 64.
void SkillsGetNovaOffset(i32 i, i32* dx, i32* dy);
// The caller's record fired count times with the spread's aim offsets; a
// count above 40 is cut to 40 with a log line. The number fired.
i32 SkillsSpreadMissiles(KGAMEDATA* game, i32 count, MissileCreateParams* params);
