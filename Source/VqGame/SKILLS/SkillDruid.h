// The druid's skill rows: shape-shift forms, the stacking hit buff and the
// elemental absorb pool.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;

// Start 56: a hit roll with the skill's to-hit prepares the hit (damage
// percent calc1, calc4 of "EType"); the skill's first scratch word records
// the hit (1) or the miss (0).
i32 SrvStHitAndRemember(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 116: leaves a form of the "aurastate"'s group the unit wears (the
// skill's delay starts, 0), else enters the form for "auralencalc" frames.
i32 SrvDoShapeShift(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 120: the remembered hit resolved; on a hit the buff state refreshed
// with one more stack, at most calc2, its aura stats at the stack count.
i32 SrvDoStackingHitBuff(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Event 25: the "aurastate" list's pool ("aurastat1", of "aurastat2") takes
// fire, then cold, then lightning damage; an empty pool ends the state.
i32 SrvEventAbsorbElemental(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                            i32 level);
// A form's end: every state of its group gone, the skill back to its mode.
void SkillsEndShapeShift(Unit* unit, i32 state, StatList* list);
