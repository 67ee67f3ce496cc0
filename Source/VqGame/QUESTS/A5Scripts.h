// The fifth act's first quest scripts: their record inits, which the quest
// table names, the object inits that place their NPC and camps, and what
// the monster AI and the NPC dealings ask of them.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct QuestControl;
struct ObjInitParams;

void A5Q1Init(KGAMEDATA* game, QuestControl* quest);
void A5Q2Init(KGAMEDATA* game, QuestControl* quest);

// NPC 511's second copy (init 71) and the quiet row beside it (init 70).
void ObjInitQuestNpcSpot(ObjInitParams* params);
void ObjInitQuestNpcSpotEmpty(ObjInitParams* params);
// The think of AI 120 ran for the monster.
void A5Q1OnBossAiTick(KGAMEDATA* game, Unit* monster);
// NPC 511 dropped the quest's reward for the player.
void A5Q1OnRewardGiven(KGAMEDATA* game, Unit* player);
// The super-unique row of a fixed number 0..65 (65535 when none); -1 for any
// other number.
i32 DataTablesGetSuperUniqueByHcIdx(i32 hcIdx);

// A prisoner camp (init 62).
void ObjInitPrisonerCamp(ObjInitParams* params);
// The prisoners' AI (131) asks these.
BOOL A5Q2PrisonerHasLeft(KGAMEDATA* game, Unit* prisoner);
void A5Q2CountPrisonerGone(KGAMEDATA* game, Unit* prisoner);
void A5Q2RequestDoor(KGAMEDATA* game, Unit* prisoner, Unit* player);
BOOL A5Q2FindDoor(KGAMEDATA* game, Unit* prisoner, Unit** outDoor);
void A5Q2MarkFirstSight(KGAMEDATA* game, Unit* prisoner);
BOOL A5Q2GuardDeadNear(KGAMEDATA* game, Unit* player, Unit* monster);
