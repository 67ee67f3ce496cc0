// The necromancer's server rows and the summon machinery every class
// shares: a pet's level, the skill's summon columns, corpse use and the
// area curse.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct SkillsRecord;
struct StatList;

i32 SkillsApplySummonColumns(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level, i32 itemLevel);
BOOL SkillsSetPetLevel(KGAMEDATA* game, Unit* owner, Unit* pet, i32 level, i32 skillLevel);
void SkillsInitSummon(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level);
void SkillsGivePetOwnerResists(Unit* owner, Unit* pet);
// The skill's monequip rows from the first not above the level: one place of
// each row, picked by the pet's seed, filled when empty (four blanks copy
// what the owner wears there).
void SkillsEquipPet(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level, i32 itemLevel, BOOL onInitOnly);
// A summon joins its owner's target list (a monster owner's: the monsters'),
// the owner's client told of it when asked.
void SkillsListOwnersPet(KGAMEDATA* game, Unit* owner, Unit* pet, BOOL tellClient);
// The corpse explosion of the skill on the unit's current target.
void SkillsExplodeCorpse(KGAMEDATA* game, Unit* unit, i32 skill, i32 level);
// What a corpse explodes from: a monster's class life at its level, else
// its own base maximum life.
i64 SkillsCorpseBaseLife(KGAMEDATA* game, Unit* corpse);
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
// What is left of an absorb pool (the skill's "aurastat1" in its
// "aurastate" list, of size size): none ends the state and frees the list;
// else stored, its percent (stat 84) sent when it moved by 5 or more.
void SkillsStoreAbsorbPool(Unit* unit, const SkillsRecord* skill, StatList* list, i64 left, i64 size);
// The ring of squares a ring summon fills around its target point.
struct SummonRingOffset {
  i8 nX, nY;
};
inline constexpr i32 SUMMON_RING_ENTRIES = 12;
extern const SummonRingOffset SummonRingOffsets[SUMMON_RING_ENTRIES];
i32 SrvEventOwnerPaysDamage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill,
                            i32 level);

// A pet of the skill's summon row through the pet creator, its type and
// most from the skill; null when it cannot be made.
Unit* SkillsMakeSkillPet(KGAMEDATA* game, Unit* owner, i32 skillId, i32 level, u32 flags, i32 x, i32 y);
// A raise costs a player of class 3 an eighth of its most life.
void SkillsRaiseDeadPenalty(KGAMEDATA* game, Unit* caster);
// A summoned skeleton's look: one of the table's rows of component values
// (numbers past the last row take the last).
inline constexpr i32 PET_LOOK_ROWS = 11;
inline constexpr u32 PET_LOOK_ARMED_CLASS = 363, PET_LOOK_RANDOM_CLASS = 364;
extern const u8 PetLookTable[PET_LOOK_ROWS][9];
void SkillsSetPetLook(Unit* pet, i32 look, BOOL withSeven, BOOL randomLook);
void SkillsDressPet(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skillId, i32 level);
// A dead monster whose class may rise, whose corpse can be targeted and
// whose AI may be taken over.
BOOL SkillsIsRevivableCorpse(Unit* corpse);
// A revived monster's life, cut by caster level / monster level when the
// caster is lower (at least 1).
i64 SkillsRevivedLife(i64 life, i32 casterLevel, i32 monsterLevel);
// Param1 rising toward Param2 with the level, never past Param2.
i64 SkillsLifeStealPercent(i64 low, i64 high, i32 level);
// The player's hireling of the draining class takes its share of a heal;
// what is left for the player (0 fills the hireling's life).
i32 SkillsShareHealWithMercenary(KGAMEDATA* game, Unit* player, i32 amount);

i32 SrvStPrepareSkillHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// An item lying on the ground, of a kind a golem may be made of, identified
// and owned by nobody.
BOOL SkillsIsGolemItem(Unit* item);
i32 SrvStItemOnGround(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonFromItem(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStRevivableCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoReviveCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoAttractCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSummonWithFlankMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoConvertCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvEventReflectDamage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill,
                          i32 level);
i32 SrvEventLifeSteal(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 skill, i32 level);
