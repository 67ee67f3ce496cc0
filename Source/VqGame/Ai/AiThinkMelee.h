// The plain melee thinks: monsters that walk up to their target and strike
// it with their two attack modes, driven by the chances of their class's
// aip columns and rolls of their own seed, one seed step per decision taken.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// The aip value (1..8) of the game's difficulty; 0 without a row.
i32 AiThinkParam(KGAMEDATA* game, const MonsterAiThinkContext* context, i32 index);
// A roll out of 100 on the monster's own seed.
i32 AiThinkRoll(Unit* monster);

void AiThinkMeleeOrIdle(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRunAtTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkWoundedApproach(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkStepInMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkPackRunner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBasicMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCommandedMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkFollowKin(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTerritorialMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkAlternateStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSidestepMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkWakeThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDirectMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkAlarmMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeWhenClose(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
