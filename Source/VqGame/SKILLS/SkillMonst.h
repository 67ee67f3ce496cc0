// The monsters' skill rows: strikes on the pending hits, missiles aimed by
// family, component, sweep, line and rings, the channelled missile and the
// revival of a dead target.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct SkillsRecord;
struct StatList;

// Start 42: a monster's to-hit roll stored as the pending hit (a player
// caster takes start 32).
i32 SrvStMonsterStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 46: the target's position in words 1 and 2.
i32 SrvStRememberTargetPoint(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 50: an empty pending hit on the target.
i32 SrvStPrepareEmptyHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 53: the channel's end frame (now + calc2) in word 1, state 12 on.
i32 SrvStMonsterChannel(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 64: a target unit.
i32 SrvStNeedsTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// Do 83: the hit resolved and the skill started again.
i32 SrvDoStrikeAndRearm(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 85: "srvmissilea" + the caster's place in its family.
i32 SkillsFireFamilyMissile(KGAMEDATA* game, Unit* unit, i32 first, i32 skillId, i32 level);
i32 SrvDoFamilyMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 88: the aim sweeps across the side of the caster by animation frame.
i32 SrvDoSweepingMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 92: the hit resolved, then "srvmissilea" or the mode's own missile.
i32 SrvDoStrikeAndFireMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 93: a missile from a third of the way, aimed beside the target.
i32 SrvDoMissileNearTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 95 and 152: one missile of the channel, fired again every calc3
// frames while the channel lasts.
i32 SrvDoMonsterChannelMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoMonsterChannelMissile2(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 97: a dead target stands up where it lies, unless its square is taken.
i32 SrvDoReviveTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 99: eight missiles at "Param1" speed, then every calc2-th of the ring
// at "Param2" speed (none for calc2 below 2).
i32 SrvDoDoubleRing(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 100: the skill's elemental damage applied at once, without a roll.
i32 SrvDoElementalStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 101: the caster turns to its target and fires.
i32 SrvDoMissileFacingTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 102: calc1 missiles at the target point, most of them wandering.
i32 SrvDoScatteredMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 105: calc1 missiles aimed along a line across the target point.
i32 SrvDoMissileLine(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 106: a nova at a target.
i32 SrvDoTargetNova(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 110: the unit's ranged missile, or "srvmissilea" for none.
i32 SrvDoRangedOrSkillMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 148 and 149: "srvmissilea" + the caster's component 10 or 11.
i32 SrvDoComponentMissileA(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoComponentMissileB(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// ---- moving, spawning, healing, draining and cursing ----
// Starts 51 / 52 / 43 / 45: the targetable flags off or on (43 lies as a
// corpse, 45 leaves the burrow mark); 44 surfaces at the nearest free spot.
i32 SrvStClearTargetFlags(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStSetTargetFlags(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStBecomeUntargetable(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStSubmerge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvStResurface(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 48: a short path to the target (type 2, else type 1).
i32 SrvStPathToTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 47 / do 89: the leap past the target, its flight and landing.
i32 SrvStMonsterLeap(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoMonsterLeap(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 54 / do 103: the charge at the remembered target.
i32 SrvStChargeTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoMonsterCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 55 / do 107: calc1..calc2 draining bites.
i32 SrvStRollHitCount(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoDrainBite(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 49 / do 91: the spawn square reserved, then the spawn there.
i32 SrvStReserveSpawnSpot(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSpawnAtReservedSpot(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 84: calc1 of the monster's spawn (at most 64), then the caster dies.
i32 SrvDoSpawnBroodAndDie(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 87: one spawn two squares toward the target.
i32 SrvDoSpawnTowardTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 86 / 96 / 108: healing by calc1 percent of life, the target by a roll
// of calc1..calc2 percent of its most, and by eating a corpse.
i32 SrvDoHealSelfPercent(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoHealTargetRandomPercent(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoEatCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 90 / 94 / 98: a sequence frame from calc1 (calc2 once arrived), the
// animation held at its start, a teleport to the path's target point.
i32 SrvDoSetSequenceFrame(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoFreezeAnimationAtStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoTeleportToPathTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 111: state 25 (stat 68) on the kin classes around the target point
// that are not hostile to the caster.
i32 SrvDoStateOnAlliedKin(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
BOOL SkillsIsAlliedKin(KGAMEDATA* game, Unit* caster, Unit* unit);
// Do 112: one of five curses by a roll of the caster's seed around the
// target point; the skill a roll of the seed picks.
i32 SrvDoRandomCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
struct SeedRecord;
i32 SkillsRandomCurseSkill(SeedRecord* seed);

// ---- more monster rows ----
// The share of a hit that a defender's stat 131 returns: the stat, or
// (stat + 4) / 8 against a player or a special monster; 0 below 1.
i32 SkillsReflectedPercent(Unit* attacker, i32 thorns);
// The first selectable corpse hostile to the unit within the radius.
Unit* SkillsFindHostileCorpse(KGAMEDATA* game, Unit* unit, i32 radius);
// Start 59 / do 126: the channel's end in word 1 and state 12, then one
// missile of calc2 + "Param2" frames every 3 frames while it lasts.
i32 SrvStChannelStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoChannelledVolley(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 129: a holder (family 492) grabs a unit of family 435 or 441, each the
// other's owner; the next use releases it, and a holder below a tenth of its
// life dies then. Without a target it teleports to its path's point.
i32 SrvDoGrabOrRelease(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
BOOL SkillsCanGrab(Unit* holder, Unit* held);
i32 SkillsGrabUnit(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level);
i32 SkillsReleaseUnit(KGAMEDATA* game, Unit* unit, Unit* held);
// A unit dying or leaving while it holds or is held: both owner links and
// the holder's every-frame event go, so no owner names a freed unit.
void SkillsBreakGrab(KGAMEDATA* game, Unit* unit);
// Start 62 / do 135: the monster's own spawn remembered, then spawned there
// (a second try with placement 4), owned by the caster.
i32 SrvStRememberSpawn(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoSpawnRemembered(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 61: a monster restored in place, left untargetable.
i32 SrvStRestoreSelf(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 136: a missile at the target point whose frames follow the distance:
// d x t / 12 from 10 squares on, else d x t / 24 + t / 2.
i32 SrvDoTimedMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SkillsTimedMissileFrames(i32 distance, i32 frames);
// Do 130: calc1 missiles from the target point in the four directions.
i32 SrvDoFourWayBurst(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 132: "srvmissilea" + the caster's place in its family at the target.
i32 SrvDoMonsterOffsetMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 134: the skill's damage to every unit within "aurarangecalc".
i32 SrvDoAreaDamage(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 137: a corpse used up for the caster's own "aurastate".
i32 SrvDoConsumeCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 138: calc1 missiles aimed along a row across the line to the point.
i32 SrvDoMissileRowAcross(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 125 / 139: a missile at the point (the charged one by offset, or
// "srvmissilea" at the target) carrying (-dy, dx) in its data words.
i32 SrvDoPerpendicularMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
i32 SrvDoMissileWithDirection(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 127: the owner heals calc1 percent of the damage the hit deals.
i32 SrvDoHealOwnerFromHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// Start 60: a skill hit prepared with calc1 more damage and calc2 / calc3
// life and mana steal.
i32 SrvStLeechHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 133: state 110 on a living monster (not of families 546, 551 or
// alignment 2); when it dies so marked, the skill's "summon" (551 by
// default) rises near it.
i32 SrvDoMarkForRebirth(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
BOOL SkillsCanMarkForRebirth(KGAMEDATA* game, Unit* unit);
// Start 63: the AI owner's missile out of the target corpse (marked
// searched).
i32 SrvStCorpseMissileFromOwner(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 128: the owner's followers are told to attack the target for calc1
// frames.
i32 SrvDoOrderAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 131: a monster of the changing family becomes the next of its summon
// chain, unless the roll or its state says no; then it is cursed.
i32 SrvDoTransformOrCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The row `steps` links on along "NextInClass" (below 1: its "BaseId"),
// never more links than the table has rows; -1 off the table.
i32 SkillsNextInClass(i32 row, i32 steps);
// Do 140: difficulty + 2..4 of the unit's spawn row around the target,
// owned by it.
i32 SrvDoSpawnGroup(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 141: every corpse around set off as the corpse blast at the level.
i32 SrvDoExplodeCorpsesAround(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
void SkillsRebirthOnDeath(Unit* unit, i32 state, StatList* list);

// Full life and the flags a living unit carries; a monster counts as alive
// to its region and quest again. 0 without a room.
i32 SkillsReviveUnit(KGAMEDATA* game, Unit* unit);
// The missile's range from calc1 (0 or below: "Param2" + level - 1), within
// 1..255: its path distance, animation speed and frames.
i32 SkillsSetMissileRangeFromCalc(i32 skillId, Unit* missile, Unit* caster, i32 level);
// A channelling monster's frame by its "InfernoAnim".
void SkillsSetMonsterChannelFrame(const SkillsRecord* row, Unit* unit);
// The channel's end after "InfernoLen" frames (11 without a row). 1.
i32 SkillsEndMonsterChannelMissile(KGAMEDATA* game, Unit* unit);
// A missile's init: at most 77 frames; four in five wander.
void SkillsInitMostlyWanderingMissile(Unit* missile, void* index);
// The event of the first later frame of the sequence or animation that has
// one; 0 when none (or the frame count runs past the animation's).
i32 SkillsHasLaterFrameEvent(Unit* unit);
// Do 109: one strike per frame event, the next prepared while one follows;
// a hit stacks the strike state.
i32 SrvDoStrikeSequence(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 104: the skill's summon in its fixed formation at the target (or the
// object the path names).
i32 SrvDoSpawnFormation(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The standard monster strike, resolved at once; word 1 says whether it hit.
i32 SkillsMonsterStrikeTarget(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level);
// The cross step of the missile line by the signs of (dx, dy); 0 for (0, 0).
BOOL SkillsMissileLineStep(i32 dx, i32 dy, i32* a, i32* b);
// Entry i (0..15) of the two-square ring.
void SkillsGetRing16Offset(i32 i, i32* dx, i32* dy);
