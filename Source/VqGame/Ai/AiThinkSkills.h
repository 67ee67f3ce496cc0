// Melee thinks that mix the two attack modes with the class's skills: skill
// strikes at short range, charges, self buffs kept up by state, aura
// holders and a phase-driven skill user; and the AI's tests of whether a
// skill may be used toward a unit or point and a class placed at a point.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

void AiThinkSkillPhases(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiHandOverCastOnce(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeStateSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeStateSkillCooldown(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeCloseSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeSkillWalker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRunningSkillUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMeleeTwoSkills(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkAuraMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBuffAndCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBuffSkillThenMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// 1 when the class may be placed at the point (by its family's own square).
BOOL AiCanSpawnAt(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y);
// 1 when the unit may use the skill toward the target or point.
BOOL AiCanUseSkillAt(KGAMEDATA* game, Unit* unit, i32 skill, Unit* target, i32 x, i32 y);
