// Thinks of the states other code puts a monster in for a while: holding
// back, the skill-induced attack, the flight from a taker's curse, the
// second attack and the delayed self-destruction.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkHoldBack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillInduced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkFlee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSecondAttack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDelayedSuicide(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
