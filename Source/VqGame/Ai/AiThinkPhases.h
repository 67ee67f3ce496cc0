// Melee thinks that remember a phase in their AI values or answer their
// pack: the cautious and the lunging fighter, the pack member that scatters
// and answers a war cry, the fighter that charges itself up, the sprinter
// and the leader that sends its pack in.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"

struct KGAMEDATA;
struct Unit;

void AiThinkCautiousMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLungeMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkScatterOnAllyDeath(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkChargeUpMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSprintMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLeaderCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The nearest other monster of alignment 0, by squared distance.
i32 AiFindNearestAllyCallback(KGAMEDATA* game, Unit* monster, Unit* candidate, AiSearchRecord* record);
