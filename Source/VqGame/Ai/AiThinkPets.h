// The thinks of monsters a player's skills raise or summon: they keep near
// their owner through the mercenaries' follow moves, take the foes near it
// and some come back to a far owner with a skill or feed on corpses.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// Charges unknown, the first strike after aip3 + 1 frames, a side from the seed.
void AiAssignChargedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// AI value 1 back to 0.
void AiAssignPetReset(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// A one-step walk toward the unit on the path type; 1 when it started.
BOOL AiPetWalkBeside(KGAMEDATA* game, Unit* pet, Unit* unit, i32 distance, i32 pathType);
// The speed bonus of the class's run over its walk, at most 100 (100
// without a walk speed).
i32 AiPetSpeedBonus(const MonsterAiThinkContext* context);

void AiThinkChargedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The recalling pet: class 420 fights, the others feed on corpses.
void AiThinkRecallPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRecallPetFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRecallPetCorpseUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTeleportingPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRangedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCorpseEaterPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleePet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
