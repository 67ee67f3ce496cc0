// The druid's skill rows: summons, shape-shift forms, the stacking hit buff,
// the pulsing state and the elemental absorb pool.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;

// Summons of the skill's row ("pettype" in the table, "petmax"), the
// caster marked as having acted; 0 when none is made. Do 114: at the target
// point without the owner's target list, unit flag 0x4 cleared, stat 74 0,
// level calc2. Do 115: in spawn mode 8 with the target list, state 150 and
// monster level calc2. Do 119: at the target point (needed) with the list,
// level calc2.
i32 SrvDoSummonWithoutTargetList(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonInMode8(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonAtTargetPoint(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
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
// Do 124: the skill's state for "auralencalc" frames, its pulse (the
// state's "srvactivefunc") every "Param4" frames, a seed in the scratch word.
i32 SrvDoPeriodicState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 145, the pulse: the skill's damage to every unit "aurafilter" passes
// within "aurarangecalc" (0..32; 0 ends the pulses). The state gone, or in
// town for a skill without "InTown", the pulses end (0).
i32 SrvDoPeriodicBlast(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Event 25: the "aurastate" list's pool ("aurastat1", of "aurastat2") takes
// fire, then cold, then lightning damage; an empty pool ends the state.
i32 SrvEventAbsorbElemental(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                            i32 level);
// A form's end: every state of its group gone, the skill back to its mode.
void SkillsEndShapeShift(Unit* unit, i32 state, StatList* list);

// The passive stats of the row (null: the skill's) on the list by their
// calcs for the unit.
struct SkillsRecord;
void SkillsSetPassiveStatsInList(Unit* unit, StatList* list, const SkillsRecord* row, i32 skillId, i32 level);

// ---- the channelled skill (state 12) ----
// A held cast: the state's list renewed for 6 frames and a pulse, else made
// for 20 frames. A monster channels until now + calc2.
i32 SkillsChannelStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile);
// After the first pulse each fires the missile at the target point for
// calc1 frames; a player's cast holds its frame, a monster's ends.
i32 SkillsChannelPulse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile);
// The channel's end: the state cleared, the cast done.
void SkillsEndChannel(Unit* unit, i32 state, StatList* list);

// ---- the target marker ----
// The skill's "auratargetstate" on the target for duration frames, owned by
// the target, filled with the aura stats evaluated for the caster; 0 when
// the target already carried the state's list (nothing changes then).
i32 SkillsPutTimedTargetState(KGAMEDATA* game, Unit* caster, Unit* target, i32 duration, i32 skillId, i32 level);
// A new marker state also gets the caster's charged missile on the target,
// lasting the duration, its data words the caster's unit type and id.
i32 SkillsMarkTargetWithMissile(KGAMEDATA* game, Unit* caster, Unit* target, i32 duration, i32 skillId, i32 level);
