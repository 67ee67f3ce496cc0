// The leashed fighter: it fights near its home point, runs back there when
// its target draws it or stands too far from home, closes in, strikes, casts
// its first skill around the target a few times in its life, and now and
// then backs off.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// On assignment: not returning (AI value 3 = 0).
void AiAssignClearValue3(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Value 1 is the growing cast chance, value 2 the casts made, value 3 set
// while the fighter runs home.
void AiThinkLeashedFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// Its home (the square of the first think, kept as command 10); false
// without one yet.
bool AiLeashedFighterHome(Unit* monster, i32* x, i32* y);
