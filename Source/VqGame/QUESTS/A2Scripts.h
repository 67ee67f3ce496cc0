// The second act's quest scripts: their record inits, which the quest table
// and the act-sequence table name, and what the objects, the monster AI and
// the cube call of them.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct QuestControl;
struct ObjOperateParams;
struct ObjInitParams;

void A2SeqInit(KGAMEDATA* game, QuestControl* quest);
void A2Q0Init(KGAMEDATA* game, QuestControl* quest);
void A2Q1Init(KGAMEDATA* game, QuestControl* quest);
void A2Q2Init(KGAMEDATA* game, QuestControl* quest);
void A2Q3Init(KGAMEDATA* game, QuestControl* quest);
void A2Q5Init(KGAMEDATA* game, QuestControl* quest);
void A2Q4Init(KGAMEDATA* game, QuestControl* quest);
void A2Q6Init(KGAMEDATA* game, QuestControl* quest);
void A2Q7Init(KGAMEDATA* game, QuestControl* quest);
void A2Q8Init(KGAMEDATA* game, QuestControl* quest);

// The lair boss's think (AI 22) reports where it stands.
void A2Q1OnBossAiTick(KGAMEDATA* game, Unit* monster);
// The sanctuary boss's think (AI 53) has acted.
void A2Q5OnBossAiTick(KGAMEDATA* game);

// The three quest chests: inits 31-33 (nothing) and operates 39-41 (1 when
// opened now, 0 when already open).
void ObjInitQuestChestA(ObjInitParams* params);
void ObjInitQuestChestB(ObjInitParams* params);
void ObjInitQuestChestC(ObjInitParams* params);
i32 ObjOperateQuestBoxChest(ObjOperateParams* params);
i32 ObjOperateQuestScrollChest(ObjOperateParams* params);
i32 ObjOperateQuestStaffChest(ObjOperateParams* params);

// The darkness quest's object: operate row 24 (0). An act record made, or
// a player entering the act's town, starts a darkness that was waiting for
// it; whether the act is dark now.
i32 ObjOperateAmuletQuestObject(ObjOperateParams* params);
void A2Q3OnActCreated(KGAMEDATA* game, i32 act);
void A2Q3OnTownEntered(KGAMEDATA* game, i32 act);
BOOL A2Q3IsDark(KGAMEDATA* game);

// The player made the joined staff.
void A2Q2OnStaffJoined(KGAMEDATA* game, Unit* player);
// The staff quest's counts of the items in the game (all 0 without its
// record): the staff, the joined staff, the container and the amulet.
struct A2Q2Counts {
  i32 nStaff;
  i32 nJoined;
  i32 nContainer;
  i32 nAmulet;
};
A2Q2Counts A2Q2GetCounts(KGAMEDATA* game);
// Amulets the darkness quest's object made join the count.
void A2Q2AddAmulets(KGAMEDATA* game, i32 count);

// The hidden way: its object's init (row 30), the quest objects of the
// hidden level and its neighbour (init row 29), the speaking object (operate
// row 42, 1).
void ObjInitHiddenWay(ObjInitParams* params);
void ObjInitQuestLevelObject(ObjInitParams* params);
i32 ObjOperateHiddenLevelSpeaker(ObjOperateParams* params);
// What the thinks of NPC 331 (AI 81) and NPC 201 (AI 32) ask of the way:
// whether it is open, whether 331 may wander or has a point to go to, the
// guide's one-time arrival, whether the guide is free of the quest, and the
// guide's walk step (normal: let the think act; hold: stand still).
BOOL A2Q4WayIsOpen(KGAMEDATA* game);
BOOL A2Q4SecondMayWander(KGAMEDATA* game);
BOOL A2Q4SecondTarget(KGAMEDATA* game, i32* x, i32* y);
BOOL A2Q4GuideArrived(KGAMEDATA* game);
BOOL A2Q4GuideFree(KGAMEDATA* game);
void A2Q4GuideStep(KGAMEDATA* game, Unit* guide, BOOL* normal, BOOL* hold);

// The act boss's quest: the receptacle (operate row 25: 0 when it acted, 1
// refused), the chamber's objects (init rows 21, 37 and 38), the warp
// through an object room's tiles, and what the chamber figure's think
// (AI 54) asks.
i32 ObjOperateStaffReceptacle(ObjOperateParams* params);
void ObjInitChamberObjectA(ObjInitParams* params);
void ObjInitChamberObjectB(ObjInitParams* params);
void ObjInitChamberDoor(ObjInitParams* params);
i32 ObjectWarpPlayerThroughRoomTiles(ObjOperateParams* params);
BOOL A2Q6BossAiNoPlayerNear(KGAMEDATA* game, Unit* monster);
void A2Q6TellBossAlive(KGAMEDATA* game);
// The final quest's progress as the hidden way asks it (true without the
// quest or when it is not available, except the second).
BOOL A2Q6PastStart(KGAMEDATA* game);
BOOL A2Q6InState1(KGAMEDATA* game);
BOOL A2Q6PastState3(KGAMEDATA* game);
