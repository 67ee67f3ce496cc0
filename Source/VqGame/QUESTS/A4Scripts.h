// The fourth act's quest scripts: their record inits, which the quest table
// names, the object functions of the seals, the boss spot and the forge, and
// what the monster AI, the trade code and the inactive rooms ask of them.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct QuestControl;
struct ObjOperateParams;
struct ObjInitParams;

void A4Q0Init(KGAMEDATA* game, QuestControl* quest);
void A4Q1Init(KGAMEDATA* game, QuestControl* quest);
void A4Q2Init(KGAMEDATA* game, QuestControl* quest);
void A4Q3Init(KGAMEDATA* game, QuestControl* quest);
void A4Q4Init(KGAMEDATA* game, QuestControl* quest);

// The first boss's AI saw a player.
void A4Q1OnBossNoticed(KGAMEDATA* game);
// The spirit's AI: 1 when the spirit was talked to and no player stands
// within 5 of it; then every player who took part hears event 74.
BOOL A4Q1NoPlayerNear(KGAMEDATA* game, Unit* unit);
void A4Q1NotifyAll(KGAMEDATA* game);

// The seals (operate 52, 54-56), the way on to the fifth act (73), the boss
// spot, a quiet row and the toggled objects (inits 55, 56, 78).
i32 A4Q2OnOperateSeal(ObjOperateParams* params);
i32 A4Q2OnOperateSealSpawn1(ObjOperateParams* params);
i32 A4Q2OnOperateSealSpawn2(ObjOperateParams* params);
i32 A4Q2OnOperateSealSpawn3(ObjOperateParams* params);
i32 A4Q2OnOperateActFivePortal(ObjOperateParams* params);
void ObjInitA4Q2BossSpot(ObjInitParams* params);
void ObjInitA4Q2None(ObjInitParams* params);
void ObjInitA4Q2Toggle(ObjInitParams* params);
// The seals' pass ran (0 without the quest).
BOOL A4Q2SealsDone(KGAMEDATA* game);
// The act boss died in this game (0 without the quest).
BOOL A4Q2BossDead(KGAMEDATA* game);
// 0 in an expansion game; else 1 when the boss quest is missing or its boss
// is dead.
BOOL A4Q2IsBossDefeated(KGAMEDATA* game);

// The forge: operate 49 and init 48.
i32 A4Q3OnOperateForge(ObjOperateParams* params);
void ObjInitA4Q3Forge(ObjInitParams* params);
// "hfh " items the forge quest counts in the game (0 without it).
i32 A4Q3HammerCount(KGAMEDATA* game);
