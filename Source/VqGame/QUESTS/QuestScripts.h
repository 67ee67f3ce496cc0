// The quest scripts' own hooks that the services and the framework hand
// over to. Each is a stand-in until its script lands: it does nothing or
// answers 0.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct QuestControl;
struct ObjInitParams;

// Tests and tools watch which stand-in was reached (null: nobody watches).
using QuestScriptWatch = void (*)(const char* hook);
void QuestsSetScriptWatch(QuestScriptWatch watch);

// A special unit of the quest layer, by its kind, and the quest timer hook of one.
void QuestsSpecialUnitHook(KGAMEDATA* game, Unit* unit, i32 kind);
void QuestsTimerHook(KGAMEDATA* game, Unit* unit);

// Object inits.
void A1Q4OnCaptiveObjectInit(QuestControl* quest, ObjInitParams* params);
void A1Q3OnObjectInit(QuestControl* quest, ObjInitParams* params);
void A2Q4OnGuideMarker(QuestControl* quest, ObjInitParams* params);
void A2Q4OnSecondMarker(QuestControl* quest, ObjInitParams* params);
void A2Q3OnQuestObjectInit(QuestControl* quest, ObjInitParams* params);
void A3Q1InitTomeContainer(QuestControl* quest, ObjInitParams* params);

// Object timed events.
void A1Q4OnCaptiveObjectEvent(KGAMEDATA* game, Unit* object);
void A2Q4OnMarkerObject(QuestControl* quest, Unit* object);
void A4Q2OnGuardianObjectEvent(KGAMEDATA* game, Unit* object);
void A1Q4OnVisitEvent(QuestControl* quest, Unit* object);
void A5Q3DoorEvent(QuestControl* quest, Unit* object);
void A5Q2OnDoorEvent(QuestControl* quest, Unit* object);
void A1Q4OnGoldEvent(QuestControl* quest, Unit* object);
void A3Q2OnLeverEvent(QuestControl* quest);
void A1Q5OnObjectEvent(QuestControl* quest, Unit* object);
void A4Q3ForgeReward(QuestControl* quest, Unit* object);
void A5Q4OnPortalSpotEvent(KGAMEDATA* game, Unit* object);
void A5Q3SpotEvent(KGAMEDATA* game, Unit* object);
void A5Q3ReleaseSecondNpc(KGAMEDATA* game, Unit* object);
void A5Q5OnGuardianObjectEvent(QuestControl* quest, Unit* object);

// Preset objects.
void A5Q3OnPresetListA(KGAMEDATA* game, Unit* object, i32 value);
void A5Q3OnPresetListB(KGAMEDATA* game, Unit* object, i32 value);
void A5Q1OnPresetList(KGAMEDATA* game, Unit* object, i32 value);

// Monsters.
void A3Q4OnCarrierCreated(QuestControl* quest, Unit* monster);
void A3Q4OnCarrierRemoved(QuestControl* quest, Unit* monster);

// Warps (nonzero refuses) and portals (1: the point moved).
i32 A2Q6MayWarpToLevel73(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered);
i32 A5Q5RefusesWarp(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered);
i32 A5Q6RefusesWarp(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered);
i32 A2Q6TownPortalSpot(KGAMEDATA* game, i32* x, i32* y, GameRoom** outRoom);

// Quest items and travel.
void A1Q4OnUseScroll(KGAMEDATA* game, Unit* player);
void A2Q6OnScrollRead(KGAMEDATA* game, Unit* player);
void A1Q4OnTravel(KGAMEDATA* game, Unit* player);

// Units bound to quests 4, 8 and 12.
void A1Q4OnSpecialObject(KGAMEDATA* game, QuestControl* quest, Unit* unit);
void A2Q1OnSpecialMonster(KGAMEDATA* game, QuestControl* quest, Unit* unit);
void A2Q5OnSpecialMonster(KGAMEDATA* game, QuestControl* quest, Unit* unit);

// The counts the status messages carry.
u16 A1Q1GetRemaining(QuestControl* quest);
u16 A5Q2GetRemaining(QuestControl* quest);

// The cube: the hooks of the quest items it makes ("hst", "qf2").
void QuestsOnCubeMadeQuestItem9(KGAMEDATA* game, Unit* player);
void QuestsOnCubeMadeQuestItem16(KGAMEDATA* game, Unit* player);
// The fight with the guard trio has begun (its quest answers it).
BOOL QuestsGuardTrioFightBegun(KGAMEDATA* game, Unit* monster);

// The quest monsters' hooks, each answering "no goal" or "not set" and doing
// nothing until its quest lands: the captive (freed by a player standing
// near a fallen guard of its own, then led to its goal), the walker's goal
// point, the tribe chief's and the exit seeker's steps, the room caster's
// two tests.
BOOL QuestsCaptiveGetGoal(KGAMEDATA* game, Unit* monster, Unit** object);
BOOL QuestsCaptiveCanBeFreed(KGAMEDATA* game, Unit* player, Unit* monster);
void QuestsCaptiveFree(KGAMEDATA* game, Unit* player, Unit* monster);
void QuestsCaptiveNotify(KGAMEDATA* game, Unit* monster);
BOOL QuestsCaptiveHasLeft(KGAMEDATA* game, Unit* monster);
void QuestsCaptiveCountLeave(KGAMEDATA* game, Unit* monster);
void QuestsAdvanceQuest34(KGAMEDATA* game);
void QuestsAdvanceQuest36(KGAMEDATA* game);
BOOL QuestsQuest35TestFlag17(KGAMEDATA* game);
i32 QuestsQuest35TestWord3(KGAMEDATA* game);

// The act-2 staff quest's questions to the act's later quests: whether the
// amulet quest handed out its amulet; the last quest's joined-staff and
// completion marks, and its items-gone mark with the rescue kind; the hidden
// way's hook once the staff is joined.
BOOL A2Q3AmuletGiven(KGAMEDATA* game);
BOOL A2Q6StaffJoinedMark(KGAMEDATA* game);
BOOL A2Q6Completed(KGAMEDATA* game);
void A2Q6SetItemsGone(KGAMEDATA* game, BOOL gone, i32 rescueKind);
void A2Q4OnStaffJoined(KGAMEDATA* game, Unit* player);
