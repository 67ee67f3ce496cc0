// The first act's quest scripts: their record inits, which the quest table
// and the act-sequence table name, and what the NPC dealings call of them.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct QuestControl;
struct ObjOperateParams;
struct ObjInitParams;

void A1SeqInit(KGAMEDATA* game, QuestControl* quest);
void A1Q0Init(KGAMEDATA* game, QuestControl* quest);
void A1Q1Init(KGAMEDATA* game, QuestControl* quest);
void A1Q2Init(KGAMEDATA* game, QuestControl* quest);
void A1Q3Init(KGAMEDATA* game, QuestControl* quest);
void A1Q5Init(KGAMEDATA* game, QuestControl* quest);
void A1Q6Init(KGAMEDATA* game, QuestControl* quest);
// The quest-table rows that hold no quest of their own.
void QuestPlaceholderInit(KGAMEDATA* game, QuestControl* quest);

// The reset offer quest 1 rewards: granted, then used at the NPC.
void A1Q1GrantRespec(KGAMEDATA* game, Unit* player);
void A1Q1UseRespec(KGAMEDATA* game, Unit* player);
// The quest object's operate row; 0.
i32 ObjOperateA1Q3Object(ObjOperateParams* params);
// Quest 5's object: its init rows 4 and 47 and its operate row; 0.
void ObjInitA1Q5(ObjInitParams* params);
void ObjInitA1Q5B(ObjInitParams* params);
i32 ObjOperateA1Q5Object(ObjOperateParams* params);
// The reward of quest 3 taken at NPC 154.
void A1Q3UseReward(KGAMEDATA* game, Unit* player);

// True when quest 1's record is available and its level is cleared.
BOOL A1Q1IsFinished(QuestControl* quest);
