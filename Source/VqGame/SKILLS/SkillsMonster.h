// The skill and missile services the monster layer calls: the damage an
// owned monster takes from its owner's skill, its missiles, the trail of
// state 22, and the stand-in (marked) for monster skill levels.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Damage and to-hit a monster gets from its owner's SkillDamage skill.
struct SkillOwnerDamage {
  i32 nMinDamage;
  i32 nMaxDamage;
  i32 nToHit;
};
// For a monster with an owner whose row names a SkillDamage skill (1 to below
// the skill count): that skill's damage (whole points) and to-hit at the
// owner's level of it, computed for the owner; 1 then, else 0 and all 0.
BOOL SkillsGetOwnerSkillDamage(KGAMEDATA* game, Unit* monster, SkillOwnerDamage* out);

// A missile of the monster's toward (x, y) at the level; 1 when one was made.
BOOL SkillsFireMonsterMissile(KGAMEDATA* game, Unit* monster, i32 missile, i32 level, i32 x, i32 y);
// stand-in (monster skills): the levels the skills were given stay.
void SkillsSetMonsterSkillLevels(Unit* monster, i32 skill, i32 level, i32 levelAgain, i32 flag);
// A walking monster in state 22 that moved to a new square this frame leaves
// a missile two squares ahead of it (skill 173); the missile or null.
Unit* SkillsDropMoveTrailMissile(KGAMEDATA* game, Unit* unit);
