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
void A1Q4Init(KGAMEDATA* game, QuestControl* quest);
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
// Quest 4's object rows: the stones, the scroll source, the marker, the
// town spot and the timed object; the stones, release and scroll operates.
void A1Q4InitStone(ObjInitParams* params);
void A1Q4InitScrollSource(ObjInitParams* params);
void A1Q4InitMarker(ObjInitParams* params);
void A1Q4InitSpot(ObjInitParams* params);
void A1Q4InitTimed(ObjInitParams* params);
i32 ObjOperateA1Q4Stone(ObjOperateParams* params);
i32 ObjOperateA1Q4Release(ObjOperateParams* params);
i32 ObjOperateA1Q4ScrollSource(ObjOperateParams* params);
// The cube's portal rows: the secret level's portal (1 when opened, else 0
// with unit event 20), and two rows that open nothing.
i32 A1Q4OpenSecretPortal(KGAMEDATA* game, Unit* player);
i32 A1Q4CubeStub1(KGAMEDATA* game, Unit* player);
i32 A1Q4CubeStub2(KGAMEDATA* game, Unit* player);
// What the walking NPCs of quest 4 ask: the walk target (1 when there is
// one), the saved start, the marker at the target (1 when the target moved),
// the marker's point, the arrival and the stop; whether the captive talked.
BOOL A1Q4AiGetWalkTarget(KGAMEDATA* game, i32* x, i32* y);
void A1Q4AiSaveStart(KGAMEDATA* game, Unit* npc);
i32 A1Q4AiPlaceMarker(KGAMEDATA* game, Unit* npc);
void A1Q4AiGetMarker(KGAMEDATA* game, Unit* npc, i32* x, i32* y);
void A1Q4AiArrived(KGAMEDATA* game);
void A1Q4AiStop(KGAMEDATA* game);
BOOL A1Q4IsCaptiveTalked(KGAMEDATA* game);
// The next act's sequence takes the player off the list that hears NPC 265;
// 1 when it was listed.
i32 A1Q4RemoveHeard(KGAMEDATA* game, Unit* player);

// The reward of quest 3 taken at NPC 154.
void A1Q3UseReward(KGAMEDATA* game, Unit* player);

// True when quest 1's record is available and its level is cleared.
BOOL A1Q1IsFinished(QuestControl* quest);
