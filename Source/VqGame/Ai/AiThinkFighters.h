// Thinks of ordinary hostile monsters whose numbers come from their class's
// aip values: plain and wounded fighters, strikers that alternate skill and
// blow, the kiter that keeps near its kin, the caster that circles its
// target, and the monster that lives for a while.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"

struct KGAMEDATA;
struct Unit;

void AiThinkPlainMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSingleStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkWoundedCharger(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRandomStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillLevelRange(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkStepStrike(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkLevelledSkillMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillAttackPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkApproachCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkKiterWithKin(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCircleCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The circle caster's next direction (0-7) from the one toward its target and its last.
i32 AiCircleNextDirection(i32 towardTarget, i32 previous);
// Places the level's member of a fixed family near itself until its aip1
// spawns are spent, then dies once a target comes within aip2.
void AiThinkSpawnerLimited(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Casts its first skill while a test class could stand at its square, and
// dies without treasure once more than aip1 casts are made.
void AiThinkSpawnerSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// A class of the room's monster region that may be spawned generically.
i32 AiChooseRegionSpawnClass(KGAMEDATA* game, Unit* monster);
void AiAssignSpawnClass(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRegionSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The most wounded friend on side 0 within 50 squares at 75 % life or less
// (its life percent kept in nBestDistance).
i32 AiFindWoundedAllyCallback(KGAMEDATA* game, Unit* healer, Unit* candidate, AiSearchRecord* record);
void AiThinkHealerCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Casters that curse, weaken or drain a target before they fight.
void AiThinkSupportCasterA(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSupportCasterB(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Value 1 = the frame the monster's time ends.
void AiAssignLifetime(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTimedExpire(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
