// The necromancer's server rows and the summon machinery every class
// shares: a pet's level, the skill's summon columns, corpse use and the
// area curse.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

i32 SkillsApplySummonColumns(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level, i32 itemLevel);
BOOL SkillsSetPetLevel(KGAMEDATA* game, Unit* owner, Unit* pet, i32 level, i32 skillLevel);
void SkillsInitSummon(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level);
void SkillsGivePetOwnerResists(Unit* owner, Unit* pet);
// The explosion's damage before the caster's level: calc1 % of the base
// life plus a roll up to calc2 %; a span of 0 or below rolls nothing.
i64 SkillsCorpseExplosionDamage(i64 baseLife, i64 calc1, i64 calc2, Unit* corpse);
// Scaled by caster level / corpse level when the caster is lower; a corpse
// level of 0 scales by 1.
i64 SkillsScaleByLevel(i64 value, i32 casterLevel, i32 corpseLevel);

i32 SrvStCorpseTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStUsableCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStAlways(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStTargetNotInTown(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoCorpseExplosion(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummon(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoCorpseMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonFromCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoResolveHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonRing(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
struct DamageRecord;
i32 SrvEventHealOther(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill, i32 level);
i32 SrvEventAbsorbPhysical(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill,
                           i32 level);
i32 SrvEventSlowTarget(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill, i32 level);
// The ring of squares a ring summon fills around its target point.
struct SummonRingOffset {
  i8 nX, nY;
};
inline constexpr i32 SUMMON_RING_ENTRIES = 12;
extern const SummonRingOffset SummonRingOffsets[SUMMON_RING_ENTRIES];
i32 SrvEventOwnerPaysDamage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill,
                            i32 level);
