// The third act's quest scripts: their record inits, which the quest table
// and the act-sequence table name, and the object functions the object
// tables name.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct QuestControl;
struct ObjInitParams;
struct ObjOperateParams;
struct Unit;

void A3SeqInit(KGAMEDATA* game, QuestControl* quest);
void A3Q0Init(KGAMEDATA* game, QuestControl* quest);
void A3Q1Init(KGAMEDATA* game, QuestControl* quest);
void A3Q2Init(KGAMEDATA* game, QuestControl* quest);
void A3Q3Init(KGAMEDATA* game, QuestControl* quest);
void A3Q4Init(KGAMEDATA* game, QuestControl* quest);

// The two spots of NPC 253: inits 49 and 50.
void ObjInitIntroNpcFirstSpot(ObjInitParams* params);
void ObjInitIntroNpcSecondSpot(ObjInitParams* params);
// The tome's container: operate row 28 (0).
i32 ObjOperateTomeContainer(ObjOperateParams* params);

// The arrival NPC's placement, as the spots left it (all 0 without its
// record).
struct A3Q0Placement {
  u8 bFirstSpot;
  u8 bSecondSpot;
  u8 bSecondKnown;
  u8 bFoundExisting;
  u32 dwNpcId;
};
A3Q0Placement A3Q0GetPlacement(KGAMEDATA* game);
// Tomes the tome quest knows in the game (0 without its record).
i32 A3Q1GetTomeCount(KGAMEDATA* game);

// The parts quest's gate: inits 41 (the gate) and 42 (open once the quest is
// closed), the lever (operate row 45) and the three part chests (operate rows
// 57 heart, 58 eye, 59 brain); each answers 0.
void ObjInitGate(ObjInitParams* params);
void ObjInitGateOpenWhenDone(ObjInitParams* params);
i32 ObjOperateGateLever(ObjOperateParams* params);
i32 ObjOperatePartChestHeart(ObjOperateParams* params);
i32 ObjOperatePartChestEye(ObjOperateParams* params);
i32 ObjOperatePartChestBrain(ObjOperateParams* params);
// The opened gate takes its operator through its room's warp tile: operate
// row 44 (0).
i32 ObjOperateGateWarp(ObjOperateParams* params);
// The four parts were joined into one item.
void A3Q2OnCombinedItemMade(KGAMEDATA* game, Unit* player);
// The parts quest's counts of the parts and joined items in the game (all 0
// without its record).
struct A3Q2Counts {
  i32 nEye;
  i32 nBrain;
  i32 nHeart;
  i32 nFourth;
  i32 nJoined;
};
A3Q2Counts A3Q2GetCounts(KGAMEDATA* game);

// The altar quest: the altar (operate row 31), the boss's spot (init 25)
// and the gate NPC 255 opens (init 39). NPC 255's walk asks where the gate
// stands (1 while he is sent there) and opens it on arrival.
i32 ObjOperateBossAltar(ObjOperateParams* params);
void ObjInitBossSpot(ObjInitParams* params);
void ObjInitA3Q3Gate(ObjInitParams* params);
i32 A3Q3GetGateTarget(KGAMEDATA* game, i32* x, i32* y);
void A3Q3OpenGate(KGAMEDATA* game);
// The altar quest's progress (all 0 without its record).
struct A3Q3Progress {
  u8 bBossSpawned;
  u8 bItemDropped;
  u8 bWalkRequested;
  u32 dwBossId;
  i32 nItemCount;
  i32 nGateMode;
};
A3Q3Progress A3Q3GetProgress(KGAMEDATA* game);
// Whether the altar quest is making its boss right now.
BOOL A3Q3Spawning(KGAMEDATA* game);

// NPC 254's gesture after the exchanged item is handed in: asked and
// cleared by its AI.
BOOL A3Q4NpcWantsGesture(KGAMEDATA* game);
void A3Q4ClearGesture(KGAMEDATA* game);
// The carried-item quest's carrier (all 0 without its record).
struct A3Q4Carrier {
  u8 bPending;
  u8 bChosen;
  u8 bWanted;
  u32 dwCarrierId;
  i32 nItemCount;
};
A3Q4Carrier A3Q4GetCarrier(KGAMEDATA* game);

void A3Q5Init(KGAMEDATA* game, QuestControl* quest);
void A3Q6Init(KGAMEDATA* game, QuestControl* quest);
void A3Q7Init(KGAMEDATA* game, QuestControl* quest);

// The parts quest hears how many of the fourth part a guardian dropped.
void A3Q2OnFourthPartsDropped(KGAMEDATA* game, i32 count);

// The way's quest: the way object (init and operate row 53), the object
// whose init places the striker (init 60), the guardians registering, and
// the warp into level 100 (nonzero refuses).
void ObjInitWayObject(ObjInitParams* params);
void ObjInitWayGuardian(ObjInitParams* params);
i32 ObjOperateWayObject(ObjOperateParams* params);
void A3Q5OnGuardianCreated(KGAMEDATA* game, Unit* monster);
i32 A3Q5WayAllows(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered);
// True without the way's record or while the way is closed.
BOOL A3Q5IsWayClosed(KGAMEDATA* game);
// The way quest's progress (all 0 without its record).
struct A3Q5Progress {
  u8 bWayOpen;
  u8 bFourthDropped;
  u8 bBoxDropped;
  i32 nGuardians;
  i32 nRemaining;
  i32 nWayUses;
  u32 dwStrikerId;
};
A3Q5Progress A3Q5GetProgress(KGAMEDATA* game);

// The act boss's quest: the two exit objects (inits 44 and 45, the second
// polling through its class's timed event), NPC 297's spot (init 52) and
// the act's exit taken.
void ObjInitA3Q6First(ObjInitParams* params);
void ObjInitA3Q6Second(ObjInitParams* params);
void ObjInitNpc297Spot(ObjInitParams* params);
void A3Q6OnExitObjectEvent(QuestControl* quest, Unit* object);
void A3Q6OnActTravel(KGAMEDATA* game, Unit* object);
// The act boss quest's objects and credits (all 0 without its record).
struct A3Q6Progress {
  u32 dwFirstMode;
  u32 dwSecondMode;
  u32 dwItemsDropped;
  u32 dwCredits;
  u32 dwNpcId;
};
A3Q6Progress A3Q6GetProgress(KGAMEDATA* game);

// The walking monster's event: its spot (init 43), and what its AI asks
// (1 and the point once the spot is known) and tells on arrival.
void ObjInitWalkerSpot(ObjInitParams* params);
BOOL A3Q7GetWalkTarget(KGAMEDATA* game, Unit* monster, i32* x, i32* y);
void A3Q7OnArrival(KGAMEDATA* game, Unit* monster);
struct A3Q7Progress {
  u8 bSpotKnown;
  u8 bMonsterPending;
  u8 bDone;
  i32 nTargetX, nTargetY;
};
A3Q7Progress A3Q7GetProgress(KGAMEDATA* game);
