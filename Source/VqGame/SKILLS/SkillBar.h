// The weapon-strike class's skill rows: strikes that leave a state on the
// striker, war cries, corpse searches, the weapon throw and the spinning
// run's pace, with the leap's landing choice.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Skill;
struct StatList;

// Start 32: a strike at a target outside town with stat 68 = calc3 on the
// striker, calc2 << 8 more base damage and the "aurastate" kept on it.
i32 SrvStStrikeWithSelfState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 39: a strike and the "aurastate" on the striker for calc2 frames.
i32 SrvStStrikeWithTimedSelfState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 33: a corpse with something to find, not searched yet (state 118).
i32 SrvStRequireValuedCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Start 34: a usable corpse.
i32 SrvStRequireUsableCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// Do 9: two strikes a swing, the stacking state stronger after each hit.
i32 SrvDoAlternateStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 68: a nova of the charge missile and the state on the caster.
i32 SrvDoNovaWithState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 69: a potion out of a valued corpse (calc1 percent).
i32 SrvDoFindPotion(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 70: strikes, turning to the next unit by id on odd frames (another
// class owns the plain name for its own row).
i32 SrvDoStrikeNextTargetOnOddFrames(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 71: the "auratargetstate" curse on a tauntable monster, which then
// leaves its leader and goes for the caster.
i32 SrvDoTaunt(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 72: a treasure drop from a usable corpse (calc1 percent).
i32 SrvDoFindItem(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 74: the skill weapon's missile with the skill's to-hit and calc1.
i32 SrvDoThrowWeaponMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 75: a missile on a valued corpse, sized by its "small" / "large".
i32 SrvDoCorpseMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// The potion code for the unit's act and the game's difficulty: kind 1 below
// "Param3", kind 2 below "Param3" + "Param4", else kind 0; 0 for none.
u32 SkillsPickPotionCode(Unit* unit, KGAMEDATA* game, i32 skillId);
// The code of table row (act + 5 x difficulty) and kind 0..2; 0 outside.
u32 SkillsPotionCodeAt(i32 row, i32 kind);
// The state's list on the target for "auralencalc" frames with the source's
// aura stats, the target's skills refreshed; 0 without a valid "aurastate".
i32 SkillsApplyStateSkill(KGAMEDATA* game, Unit* target, Unit* source, i32 skillId, i32 level);
// A living monster that takes AI override row 12 and whose AI owner is unset
// or named by id.
BOOL SkillsIsTauntable(KGAMEDATA* game, Unit* monster);
// The standard strike resolved at once; the used skill's first word tells
// whether it hit. 1.
i32 SkillsStrikeAndMark(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level);
// After a hit the "aurastate" gains a level (stat 169), at most the skill's.
i32 SkillsStackStrikeState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);

// ---- the spinning run ----
// Start 38: a path to the target point (a target already in reach is struck
// instead), the destination in words 1 and 2, the run's timed state.
i32 SrvStSpinStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 76: the run's hits, each the next unit by id within 5 after word 3;
// the run ends when its path has.
i32 SrvDoSpinStep(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The run's end: flags and state 54 cleared, the footprints put back and
// the state's list freed. 1.
i32 SkillsEndSpin(KGAMEDATA* game, Unit* unit, Skill* skill, i32 skillId, i32 x, i32 y);
// The run state's end: its hooks go, then the default end.
void SkillsEndSpinState(Unit* unit, i32 state, StatList* list);
// Frames between spin hits by the weapon's speed value (no weapon: -1).
i32 SkillsSpinIntervalForSpeed(i32 speed);
// Both hands hold an item of item type 46.
BOOL SkillsHasTwoWeapons(Unit* unit);
// How many hits this spin step deals; word 4 of the record paces a player
// in an expansion game.
i32 SkillsSpinHitCount(Unit* unit, KGAMEDATA* game, Skill* skill);

// ---- the leap ----
// Start 40: the landing point (a monster's past its target, a player's
// clamped within range) stamped, state 54 on, the leap requested (0x80).
i32 SrvStLeapStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 77: the flight's path, then the landing, a player's with a blast of
// calc1 squares.
i32 SrvDoLeap(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// Do 78: the flight, the landing beside the target, then the strike.
i32 SrvDoLeapAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The flight to words 1 and 2 at the run velocity (flags 0x1101); 0
// without a destination.
i32 SkillsLeapSetPath(Unit* unit, Skill* skill);
// 1 once the unit stands at the destination, or when the flight has lasted
// more than 100 frames (it lands where it stands); the footprints put back.
i32 SkillsLeapLand(Unit* unit, KGAMEDATA* game, Skill* skill);
// A leaper's bounce off the unit of words 3 and 4, away past (x, y).
i32 SkillsLeapBounce(Skill* skill, Unit* unit, i32 x, i32 y);
// Start 41: a landing point past the target, which is stunned for 100
// frames unless it carries state 54; without one a target in reach is
// struck at once.
i32 SrvStLeapAttackStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The unit's target in reach, else the one of words 3 and 4, else the next
// unit by id in melee reach; words 3 and 4 name it (type 6: none).
Unit* SkillsLeapAttackTarget(KGAMEDATA* game, Unit* unit, Skill* skill);
// The landing strike at that target, resolved at once; its stun is lifted.
i32 SkillsLeapAttackStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The point lies in a room, outside town unless the skill has "InTown".
BOOL SkillsCanLeapTo(i32 skillId, Unit* unit, i32 x, i32 y);
// The landing point within "aurarangecalc": the point, else one side step,
// else the other, each moved to a free spot and seen from the unit; 0 when
// all three are refused.
BOOL SkillsClampLeapPoint(i32 skillId, Unit* unit, i32 level, i32* x, i32* y);
