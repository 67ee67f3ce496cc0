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
