// Melee thinks built around a phase in AI value 1: hit-and-run fighters,
// skirmishers that retreat wounded and come back healed, bursts of skill
// strikes, a shape-changer's cycle of special modes, a minion master's
// fighter, a monster that flees quest heroes, and a wary fighter.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkHitAndRun(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkirmisher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBurstSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkStatPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiHandOverStatPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkHitAndBackOff(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkQuestFearRunner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkWaryMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
