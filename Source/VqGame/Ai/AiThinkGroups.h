// Thinks of the states other code puts a monster in for a while: holding
// back, marching in formation behind its leader, leaving its group, the skill-induced attack, the flight from a taker's curse, the
// second attack, the delayed self-destruction, the chase of the path's
// target, the guard post and the summoned tribe caster; and the striker that
// takes its target from a timed order.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkHoldBack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The follower's offset from its leader (values 1 and 2); a leader takes its
// patrol's starting point (value 3).
void AiAssignFormationOffset(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkFormation(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLeaveGroup(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Raises the flag (a BOOL) for a follower that is dying or dead.
void AiFindDeadFollowerCallback(Unit* follower, void* flag, i32 extra);
void AiThinkSkillInduced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkFlee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSecondAttack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCommandedStriker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDelayedSuicide(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The path's target becomes the one a switching class keeps to.
void AiAssignRememberPathTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkChasePathTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// One skill cast along a handed-over route; 1 when it cast.
i32 AiPathSkillStep(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkGuardPost(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Value 2 = the first of skill slots 3 and 5 (in a seeded order) the class fills.
void AiAssignPickSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSummonedTribeCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
