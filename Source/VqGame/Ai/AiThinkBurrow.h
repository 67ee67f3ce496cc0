// Monsters that dive under the ground, travel there untouchable and come up
// beside their prey: the burrower that tunnels toward its target in hops and
// the ambusher that lies in wait and surfaces with a skill.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// Out of reach and out of every collision: no target, no footprint, and a
// path nothing blocks.
void AiSubmerge(KGAMEDATA* game, Unit* monster);
// Back on its own square when that square is free; 1 when it came up.
BOOL AiEmerge(KGAMEDATA* game, Unit* monster);
// 1 while a living monster is under ground.
BOOL AiIsSubmerged(const Unit* monster);

void AiThinkBurrower(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSubmergedAmbusher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiHandOverSubmerge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
