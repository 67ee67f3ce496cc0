// Monsters that last a counted number of uses or a time: sentries that fire
// their skill a formula's number of times, a decoy that paces between two
// points, an area caster around its owner, short-lived minions and timed
// shooters. One whose uses or time run out goes into its dying mode.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// AI value 1 the frame of the assignment, value 2 charges not yet known.
void AiAssignTrapTimer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Lifetime not yet known, walking toward the second point, no start missile.
void AiAssignDecoy(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// 1 when the sentry was sent into its dying mode (no owner, an owner in town,
// no skill or no charges left); else 0, one charge used when consume is set.
BOOL AiTrapUseCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, BOOL consume);

void AiThinkIdleSkillBurst(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTimedShooter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkChargedSentry(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDecoyPatrol(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkOwnerAreaCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The point a cast lands: the owner's square plus a roll out of 2 x reach
// less reach on each axis (x first); -reach without a roll when 2 x reach is
// not positive.
void AiOwnerAreaPoint(Unit* monster, i32 ownerX, i32 ownerY, i32 reach, i32* x, i32* y);
void AiThinkSkillTargetSentry(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkShortLivedMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkPacedMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
