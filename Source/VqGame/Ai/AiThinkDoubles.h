// Doubles a player calls up of itself: the mimic uses its owner's own left
// and right skills at a level drawn from the owner's, spaced by each skill's
// delay and a strain that its mana costs raise.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// (the owner's own level in the skill, bonus levels left out, or 1 without
// it) / 2 + summon level / 2, within 1..24.
i32 AiDoubleSkillLevel(Unit* owner, i32 summonLevel, i32 skill);
// Whether the double may be given the skill: not a summon of its own class
// nor of the pet type the owner lists it under.
BOOL AiDoubleCanHaveSkill(Unit* owner, Unit* twin, i32 skill);
// The summon level / 3 + the owner's level in the skill / 2, at least 1.
i32 AiMimicSkillLevel(Unit* twin, Unit* owner, i32 skill, MonsterAiThinkContext* context);
// 1 when the state has a group and the unit carries another state of it.
BOOL AiHasStateOfSameGroup(Unit* unit, i32 state);
// 1 when the mimic may use the skill now (its owner's class, its mana cost,
// its delay and its strain); the strain grows by the cost when it may.
BOOL AiMimicSkillChance(KGAMEDATA* game, Unit* twin, Unit* owner, i32 skill, BOOL inReach,
                        MonsterAiThinkContext* context);

// Summon level 1, or the owner's level in the class's aip8 skill.
void AiAssignMimicLevel(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkOwnerMimic(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
