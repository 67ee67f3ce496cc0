// Monsters that serve a quest or a scripted scene: walkers that reach a point
// and vanish, a captive that can be freed and leaves at its goal, a summoner
// that calls five super-uniques in turn and then changes class, a tribe
// chief, a bombarding caster, a patroller, a companion that follows the
// nearest player and fighters with one rule of their own.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;

// Does nothing: the rows that use it keep their AI values as they are.
void AiAssignNone(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);

// The bits of AI value 2 under the mask.
BOOL AiTestValue2Bits(const MonsterAiControl* control, i32 mask);
void AiSetValue2Bits(MonsterAiControl* control, i32 mask, BOOL set);

// No treasure, then the dying mode where it stands.
void AiQuestVanish(KGAMEDATA* game, Unit* monster);
// Out of the world at once: its thinks and path dropped, its room told, the
// unit removed. The caller must not touch the monster afterwards.
void AiQuestLeaveWorld(KGAMEDATA* game, Unit* monster);

// 1 when a monster of the class 19 rows above its own stands (or is stored)
// in one of the three rooms beyond its own in its class's direction.
BOOL AiFindClassAlongRooms(KGAMEDATA* game, Unit* monster);

// The quest walker with its quest's goal point (the think asks the quest for it).
void AiQuestWalkerStep(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, i32 goalX, i32 goalY);
// The freed captive with its goal object; 1 when it left the world.
BOOL AiCaptiveFreedStep(KGAMEDATA* game, Unit* monster, Unit* goal);
// The summoner's next call: the class goes into its own record of skill 286,
// used at the square 13 below it. 0 (logged) without that record.
BOOL AiSummonNextSuperUnique(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, i32 classCode);

void AiThinkStrikeThenDie(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkQuestWalker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCornerFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkRandomSkillBombard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkPatroller(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkTribeChief(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillOrMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCaptive(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkQuestRoomCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSuperUniqueSummoner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkCompanion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkSkillGuard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkExitSeeker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
