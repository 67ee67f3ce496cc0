// The assassin's skill rows: charge states built up by charging hits and
// spent by finishing moves, the charge damage added to a melee hit, the
// charged missile and formula, and the mana paid with life.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;

inline constexpr i32 SKILLS_MOST_CHARGES = 3;

// One more charge (at most 3) in the unit's list of the state: made with
// stats 350/351 when missing, its end renewed to now + "auralencalc" by
// every call; "aurastat2" grows by "aurastatcalc2" with each new charge.
void SkillsAddCharge(KGAMEDATA* game, i32 skillId, i32 level, i32 state, i32 chargeStat, Unit* unit);
// A charge state's end: the state cleared.
void SkillsEndChargeState(Unit* unit, i32 state, StatList* list);
// "srvmissilea"; for a "progressive" skill whose charge state the unit
// carries, "srvmissileb" at 2 charges and "srvmissilec" at 3.
i32 SkillsGetChargedMissile(Unit* unit, i32 skillId);
// "prgcalc1"; for a "progressive" skill whose charge state the unit carries,
// "prgcalc1".."prgcalc3" by its charges (counted within 1..3).
i32 SkillsGetChargedCalc(Unit* unit, i32 skillId, i32 level);
// On a pending hit that landed on a target in range, every charge state the
// unit carries is spent: its skill's progress rows run once per charge
// ("prgstack") or once for the count, the clients are told, the list freed.
// A list of a skill that is not "progressive" holds no charges and stays.
void SkillsRunFinishingMoves(KGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record);
// The charges' damage on a hit: "prgdam" 1 raises the damage percent by
// charges x calc1; 2 adds life and mana steal; 3 and 4 elemental damage.
void SkillsAddChargeDamagePercent(KGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record);
void SkillsAddChargeDamageEffects(KGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record);
// Mana paid with life under state 114: 1 when life covered the cost (the
// state ends when life falls below the skill's "Param5"), else life is left
// at one point, the state ends and 0 is returned.
i32 SkillsPayCostWithLife(Unit* unit, i32 cost);

// Start 22: a player or monster target, neither side in town. Start 23: the
// target in attack range. Start 25: a target unit.
i32 SrvStHostileTargetOutsideTown(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStTargetInRange(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStTargetUnit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 34: a hit with the skill's to-hit; a landed hit adds a charge of the
// skill's "aurastate"/"aurastat1".
i32 SrvDoChargeUpStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 40: the charged missile made at the target point.
i32 SrvDoMissileAtPoint(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 28: the unit's "aurastate" for "auralencalc" frames with the aura
// stats, other states of its group left; needs the skill, a charged missile
// and a length of at least 1.
i32 SrvStStateBuff(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The rain at the source's target point (none: 0): with n > 1 and a
// radius of at least 2, n missiles aimed at rolled points around it (those
// closer than 2 squares to the source dropped), else one at the point; 1.
i32 SkillsMissileRainAt(KGAMEDATA* game, Unit* source, Unit* owner, i32 missile, i32 n, i32 radius, i32 skillId,
                        i32 level);
