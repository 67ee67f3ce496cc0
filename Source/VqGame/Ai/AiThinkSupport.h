// Thinks of monsters that work on other monsters: the healer-raiser that
// heals wounded allies and brings dead ones back, the pack healer that also
// leaps away when hurt, the minion bound to its leader, the corpse eater,
// the master that raises and commands its minions and the guard of its kin.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

void AiThinkHealerRaiser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkPackHealerLeaper(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkBoundMinion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCorpseEater(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkMinionMaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiHandOverClearState12(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkKinGuard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// The wounded kin of families 235 and 238 within the radius at 60 % life or
// below, the lowest first (the first found among equals); null for none.
Unit* AiFindWoundedKin(KGAMEDATA* game, Unit* healer, i32 radius);
// The nearest corpse of a class flagged edible within the radius; null for none.
Unit* AiFindEdibleCorpse(KGAMEDATA* game, Unit* eater, i32 radius);
