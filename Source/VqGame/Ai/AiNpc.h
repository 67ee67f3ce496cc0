// Town NPCs: the list of players talking to an NPC with the stages of their
// conversations, the messages that open one, and the think functions that
// keep NPCs at home, greet passing players and walk their routes.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterAiThinkContext;

// One talking player: stage 0 talking, 1 in a transaction, 2 transaction done.
struct NpcInteractionNode {
  u32 dwPlayerId;  // by id, so that a player gone from the game leaves no dangling pointer
  i32 nStage;
  NpcInteractionNode* pNext;
};
struct NpcInteractionList {
  NpcInteractionNode* pFirst;
};

// ---- conversations ----
NpcInteractionList* MonsterAICreateInteractionList(KGAMEDATA* game);
void MonsterAIFreeInteractionList(KGAMEDATA* game, NpcInteractionList* list);
// The NPC's list; null for a unit that is no monster or has none.
NpcInteractionList* MonsterAIGetInteractionList(Unit* npc);
// 1 when the caller has nothing to do, 0 when the conversation started (its
// 0x27 and 0x28 went to the player's client). proxy: the NPC's class record.
i32 MonsterAIStartNpcInteraction(KGAMEDATA* game, Unit* player, Unit* npc, void* proxy);
// The same in the message handlers' order.
i32 MonsterAIStartNpcInteractionHandler(KGAMEDATA* game, Unit* npc, void* proxy, Unit* player);
void MonsterAIEndNpcInteraction(KGAMEDATA* game, Unit* player, Unit* npc, NpcInteractionList* list);
// Stage 0 to 1, and the trade code's transaction starts.
void MonsterAIMarkInteractionActive(KGAMEDATA* game, Unit* player, Unit* npc, NpcInteractionList* list);
void MonsterAIAdvanceInteraction(Unit* npc, Unit* player);  // stage 1 to 2
BOOL MonsterAIIsInteractionDone(Unit* npc, Unit* player);   // stage 2
// 1 without a list, for a player not listed or at stage 1 or more.
BOOL MonsterAIIsInteractionActive(Unit* npc, Unit* player);
i32 MonsterAICountInteractingPlayers(NpcInteractionList* list);
BOOL MonsterAIHasInteractingPlayer(NpcInteractionList* list);
BOOL MonsterAIIsInteractingWith(NpcInteractionList* list, Unit* player);
void MonsterAIRemoveInteraction(KGAMEDATA* game, Unit* player, NpcInteractionList* list);
using NpcReleaseCallback = void (*)(KGAMEDATA* game, Unit* player);
// Every listed player gets 0x62 (kind 1, the NPC's id), loses its interaction
// target (all of them, or with onlyMine only one naming this NPC) and is
// handed to the callback (may be null); the list ends empty.
void MonsterAIReleaseAllInteractions(KGAMEDATA* game, Unit* npc, NpcReleaseCallback callback, BOOL onlyMine);

// ---- NPC steps; each answers 1 when it acted (a mode or a think is due) ----
BOOL AiNpcInitHome(KGAMEDATA* game, Unit* npc);
BOOL AiNpcReturnHome(KGAMEDATA* game, Unit* npc, i32 maxDistance);
BOOL AiNpcGreetPlayer(KGAMEDATA* game, Unit* npc);
BOOL AiNpcRunScript(KGAMEDATA* game, Unit* npc);
// 66 thinks in 100, with a route: one entry drawn; its kind's row runs. 1
// when it started a walk.
BOOL AiRunRandomCommand(KGAMEDATA* game, Unit* npc);
BOOL AiNpcRemoveWhenFree(KGAMEDATA* game, Unit* npc);
BOOL AiNpcQuestDeathStep(KGAMEDATA* game, Unit* npc);
// Class 265's walk to its quest's point: 1 when it walked or waited.
BOOL AiNpcQuestPointWalk(KGAMEDATA* game, Unit* npc);
// 1 for a unit without a room or in a town room.
BOOL AiIsInTown(Unit* unit);

// A route entry's kind 1-5; the table has seven rows, 0 and 6 empty.
using AiRandomCommandFn = BOOL (*)(KGAMEDATA* game, Unit* npc, i32 x, i32 y);
inline constexpr i32 AI_RANDOM_COMMANDS = 7;
extern const AiRandomCommandFn AiRandomCommandTable[AI_RANDOM_COMMANDS];

// ---- the NPCs' think functions (rows 31, 32, 41, 54, 58, 62 and 81) ----
void AiThinkTownNpc(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkNpcWanderer(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkNpcGreeter(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkTownGuardGreeter(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkGuardStrike(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkNpcQuestStation(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
void AiThinkNpcQuestWalker(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context);
