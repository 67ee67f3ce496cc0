// Thinks of monsters that bring out other monsters (by a skill or directly)
// and of those that end their own lives: nests and birth-givers with a
// limited count, an egg layer, a spawner that places its young toward the
// target, suicide casters, kamikaze runners and monsters that strike or
// shoot a set number of times and then vanish.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiAssignSpawnTimer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSpawnerA(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSpawnerB(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkEggLayer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBirthSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDirectionalSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSuicideSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkKamikaze(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLimitedStrikes(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLimitedShots(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// Dies where it stands without dropping treasure.
void AiVanish(KGAMEDATA* game, Unit* monster);
// Skill1 aimed 3 squares off in the first free direction toward the target.
BOOL AiSpawnInDirection(KGAMEDATA* game, Unit* monster, Unit* target, MonsterAiThinkContext* context);
