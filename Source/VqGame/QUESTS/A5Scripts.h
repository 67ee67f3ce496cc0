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

struct GameRoom;
struct ObjOperateParams;

void A5Q3Init(KGAMEDATA* game, QuestControl* quest);
void A5Q4Init(KGAMEDATA* game, QuestControl* quest);
void A5Q5Init(KGAMEDATA* game, QuestControl* quest);
void A5Q6Init(KGAMEDATA* game, QuestControl* quest);
void A5SeqInit(KGAMEDATA* game, QuestControl* quest);

// The frozen NPC's quest: +10 to the four resistances for each difficulty
// in which the character read the scroll, when it enters a game; the read
// itself adds the one difficulty's share.
void A5Q3ApplyResistBonus(KGAMEDATA* game, Unit* player);
void A5Q3ApplyScrollBonus(KGAMEDATA* game, Unit* player);
// The thawing object (operate 67) and the quest's spots (inits 67-69, 74).
i32 ObjOperateThawingObject(ObjOperateParams* params);
void ObjInitA5Q3ObjectA(ObjInitParams* params);
void ObjInitA5Q3NpcSpot(ObjInitParams* params);
void ObjInitA5Q3PackSpot(ObjInitParams* params);
void ObjInitA5Q3DoorSpot(ObjInitParams* params);
// What the walking NPCs' AI (31) asks: whether they may go yet, the first
// sight, the door they leave by and its point, and their leaving.
BOOL A5Q3NpcMayGo(KGAMEDATA* game, Unit* npc);
void A5Q3MarkNpcSeen(KGAMEDATA* game, Unit* npc);
BOOL A5Q3NpcDoor(KGAMEDATA* game, Unit* npc);
BOOL A5Q3NpcTarget(KGAMEDATA* game, Unit* npc, i32* x, i32* y);
void A5Q3SetDoorPoint(KGAMEDATA* game, Unit* npc);
void A5Q3NpcFreed(KGAMEDATA* game, Unit* npc);
// 0 frozen, 1 thawed, 2 freed; -1 without the record.
i32 A5Q3RescueStage(KGAMEDATA* game);
// NPC 512's town spot, registered for the frozen NPC's quest (NPC 512 is
// placed there unless it came already).
void A5Q3RegisterNpc512Spot(KGAMEDATA* game, Unit* spot);

// The portal quest: NPC 512's town spot (init 66), its reward service, the
// first think of AI 128 and NPC 512's own think.
void ObjInitNpc512Spot(ObjInitParams* params);
void A5Q4RewardGiven(KGAMEDATA* game, Unit* player);
void A5Q4OnBossThink(KGAMEDATA* game);
void A5Q4OnNpcThink(KGAMEDATA* game, Unit* npc);

// The trial: town portals in its level, a player's death there, what AIs
// 132 and 133 ask, and its objects (inits 63-65, 72, 73, 76; operates 62-66,
// 69, 71).
void A5Q5OnPortalOpened(KGAMEDATA* game, Unit* portal);
void A5Q5OnPlayerDeath(KGAMEDATA* game, Unit* player);
BOOL A5Q5GuardiansIdle(KGAMEDATA* game);
i32 A5Q5GetPortalCount(KGAMEDATA* game);
BOOL A5Q5IsArmed(KGAMEDATA* game);
void ObjInitA5Q5A(ObjInitParams* params);
void ObjInitA5Q5B(ObjInitParams* params);
void ObjInitA5Q5C(ObjInitParams* params);
void ObjInitA5Q5D(ObjInitParams* params);
void ObjInitA5Q5E(ObjInitParams* params);
void ObjInitA5Q5F(ObjInitParams* params);
i32 ObjOperateA5Q5Marker(ObjOperateParams* params);
i32 ObjOperateA5Q5Object1(ObjOperateParams* params);
i32 ObjOperateA5Q5Object2(ObjOperateParams* params);
i32 ObjOperateA5Q5Object3(ObjOperateParams* params);
i32 ObjOperateA5Q5Object4(ObjOperateParams* params);

// The act boss: the watcher (AI 138) opened the way, NPC 521 comes with the
// missile after the kill, and the quest's objects (inits 75, 77, 79;
// operates 70, 72).
void A5Q6OpenWay(KGAMEDATA* game);
void A5Q6SpawnNpc521(KGAMEDATA* game, GameRoom* room, Unit* missile);
void ObjInitA5Q6B(ObjInitParams* params);
void ObjInitA5Q6C(ObjInitParams* params);
void ObjInitA5Q6D(ObjInitParams* params);
i32 ObjOperateA5Q6Object1(ObjOperateParams* params);
i32 ObjOperateA5Q6Object2(ObjOperateParams* params);
