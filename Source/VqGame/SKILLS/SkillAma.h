// The amazon's skill rows: bow and javelin missiles in fans, bursts and
// chains, strikes that walk from one unit to the next, a state laid on the
// units around, and the decoy and fighter summons.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct SkillsRadiusContext;

// ---- start rows ----
i32 SrvStAmaRequireAmmo(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 4
i32 SrvStRequireTargetUnit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);   // 5
// 6: the strike without to-hit; a "SrcDam" of 0 brings no weapon damage.
i32 SrvStStrikeNoToHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 7: a hostile target struck; the weapon may wear ("calc2" %, "calc3").
i32 SrvStWeaponStrikeWear(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 8 and 9: strikes counted from the units around ("calc3".."calc1" ranged,
// at most "calc1" in melee); the first target kept in the scratch words.
i32 SrvStCountRangedTargets(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStCountMeleeTargets(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 10: the strike without to-hit, its lightning rolled from the skill's range.
i32 SrvStElementStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// 37: "calc1" strikes at the target or the next unit by id.
i32 SrvStPickMeleeTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// ---- do rows ----
i32 SrvDoStateInRadius(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 6
i32 SrvDoStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);                   // 7
i32 SrvDoMissileFan(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);               // 8
i32 SrvDoWeaponMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 10
i32 SrvDoMissileBurstPastTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);   // 11
i32 SrvDoChainMissileStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);      // 12
i32 SrvDoChainMeleeStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);        // 13
i32 SrvDoMissileFromTargetToNext(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);  // 14
i32 SrvDoSummonDecoy(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);              // 15
i32 SrvDoSummonFighter(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);            // 16

// The most missiles one fan fires.
inline constexpr i32 SKILLS_FAN_MOST = 64;

// ---- shared ----
// A weapon (item type 45) wears: with durability it loses amount when the
// roll is below chance (breaking at 0); a stack loses one.
void SkillsWearWeaponOrQuantity(Unit* unit, Unit* weapon, i32 chance, i32 amount);
// The per-unit step of do 6: the request's timed state on the unit found.
i32 SkillsStateInRadiusCallback(SkillsRadiusContext* context, Unit* unit);
// A missile creation callback: the missile's stat 25 raised by the percent.
void SkillsMissileAddDamagePercent(Unit* missile, void* percent);
