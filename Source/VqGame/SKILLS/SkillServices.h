// The services the skill rows share: the area searches over the source's
// room and its neighbours, and the timed states with their stat lists.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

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
