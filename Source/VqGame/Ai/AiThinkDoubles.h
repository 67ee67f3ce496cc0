// Doubles a player calls up of itself: the mimic uses its owner's own left
// and right skills at a level drawn from the owner's, spaced by each skill's
// delay and a strain that its mana costs raise; the skilful double picks
// among skills of its own by a score from each skill's kind and what stands
// around it.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"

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

// The skilful double's look around it (squared distances): the hostile
// nearest to it and to its owner, how many are close to each, how many
// within 32 squares, its allies of the double families and the last
// priority target within 32 squares.
struct AiDoubleScan {
  AiSearchRecord base;
  Unit* pOwner = nullptr;
  Unit* pNear = nullptr;
  i64 nNear = 0x7FFFFFFF;
  i32 nClose = 0;
  i32 nCount32 = 0;
  Unit* pOwnerNear = nullptr;
  i64 nOwnerNear = 0x7FFFFFFF;
  i32 nOwnerClose = 0;
  i32 nAllies = 0;
  Unit* pPriority = nullptr;
};
i32 AiDoubleScanCallback(KGAMEDATA* game, Unit* twin, Unit* unit, AiSearchRecord* record);
// A living, killable monster other than self that is no NPC and is a boss,
// a prime evil, or a super-unique, champion or unique.
BOOL AiIsPriorityTarget(Unit* self, Unit* unit);
// Whether the skill's kind allows it now (in reach or not, with a target or
// not, its states carried or not).
BOOL AiDoubleSkillAllowed(KGAMEDATA* game, Unit* owner, Unit* twin, i32 skill, MonsterAiThinkContext* context);
// The double's own skill on the unit or point: a melee one out of reach runs
// to the unit. 0 for the double or its owner as the unit, a skill it lacks,
// an untargetable unit or a double in town; else whether a mode started.
BOOL AiDoubleUseSkill(KGAMEDATA* game, Unit* owner, Unit* twin, i32 skill, BOOL inReach, Unit* unit, i32 x, i32 y,
                      MonsterAiThinkContext* context);
// The score of the double's skill against the target (0 or less: not a
// candidate) and the unit it is aimed at; charges counts the progressive
// charges met so far in the think.
i32 AiDoubleScoreSkill(KGAMEDATA* game, Unit* twin, i32 skill, Unit* target, const AiDoubleScan& scan,
                       MonsterAiThinkContext* context, i32* charges, Unit** unit);

// Values cleared, summon level from the owner's aip8 skill, skill 0 on both
// sides and the owner's class skills at the double's levels.
void AiAssignDoubleWithSkills(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The same without clearing values 1 and 2 or copying class skills.
void AiAssignDouble(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillfulDouble(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
