// Thinks of monsters that fight from a distance: shooters that keep their
// range, casters that pick among their skill columns, turrets that fire
// along a row or column, a scatter caster and the caster with up to eight
// skills that grows bolder as its life drops.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkCorpseCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRangedSkillUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkScatterSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRangedKeeper(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkKeepDistance(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkElementalCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTwoPhaseCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkAlignedTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkColumnTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRowTurret(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRangedKiter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMultiSkillCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// The four facings an aligned turret may take, from a 64-step direction.
i32 AiTurretFacing(i32 direction64);
// The level's shared turret mode, chosen by the first turret that asks:
// 0 below level 40, else 0..3 on the turret's seed. -1 without a region.
i32 AiTurretMode(KGAMEDATA* game, Unit* turret);
