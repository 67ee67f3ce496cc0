// The monster AI's general services: the control record's values, its
// circular command list, and the group links of leaders and followers.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterAiControl;

enum : u32 {
  AI_FLAG_LEADER = 0x1,
  AI_FLAG_KEEP_GROUP = 0x2,  // a new leader is promoted when the leader dies
  AI_FLAG_HAD_TARGET = 0x8,
  AI_FLAG_ALERTED = 0x10,
  AI_FLAG_REPOSITION = 0x20,
  AI_FLAG_WALK_REFUSED = 0x40,
  AI_FLAG_SUBMERGED = 0x10000,  // under ground, out of reach (the burrowing thinks)
};

struct AiFollowerNode {
  u32 dwUnitId;  // -1: none
  AiFollowerNode* pNext;
};

// One node of a monster's circular command list; a command record handed to
// the push and broadcast steps uses the same fields.
struct AiCommand {
  AiCommand* pNext;
  AiCommand* pPrev;
  u32 dwId;
  u32 adwParams[4];
};

MonsterAiControl* AiGeneralGetControl(Unit* monster);

// ---- AI values (slots 1-3; others: set does nothing, get answers 0) ----
void AiGeneralSetValue(Unit* monster, i32 slot, i32 value);
i32 AiGeneralGetValue(Unit* monster, i32 slot);
u32 AiGeneralGetSpawnClass(Unit* monster);

// ---- the command circle; a monster without a control does nothing and finds nothing ----
// A zeroed node before the current one (the first when the current was).
AiCommand* AiGeneralAddCommand(KGAMEDATA* game, Unit* monster);
// A copy of the record's id and parameters as the new current node.
AiCommand* AiGeneralPushCommand(KGAMEDATA* game, Unit* monster, const AiCommand* record);
// The first node of the id from the one after the current round to the
// current one; null when none.
AiCommand* AiGeneralFindCommand(Unit* monster, u32 id, BOOL makeCurrent);
AiCommand* AiGeneralFindOrAddCommand(KGAMEDATA* game, Unit* monster, u32 id, BOOL makeCurrent);
AiCommand* AiGeneralGetCurrentCommand(Unit* monster);
AiCommand* AiGeneralGetFirstCommand(Unit* monster);
void AiGeneralRemoveCurrentCommand(KGAMEDATA* game, Unit* monster);
void AiGeneralRemoveAllCommands(KGAMEDATA* game, Unit* monster);
// With a node it becomes current, else the current moves by steps.
void AiGeneralMoveCurrent(Unit* monster, i32 steps, AiCommand* node);

// ---- groups: an owner (a leader, or the monster itself when it leads) and
// a leader's list of followers ----
// Stores the owner reference; the leader and keep-group flags are only set.
void AiGeneralSetOwner(KGAMEDATA* game, Unit* monster, u32 ownerId, u32 ownerType, BOOL leader, BOOL keepGroup);
// The owner's id and type; id -1 without one.
void AiGeneralGetOwnerRef(Unit* monster, u32* ownerId, u32* ownerType);
// The owner unit in the owner's game; null when none or gone.
Unit* AiGeneralGetOwner(KGAMEDATA* game, Unit* monster);
// Prepends the follower's id (-1 for none) to the leader's list.
void AiGeneralAddFollower(KGAMEDATA* game, Unit* leader, Unit* follower);
// The leader's followers' ids in list order; returns how many (at most max).
i32 AiGeneralGetFollowers(Unit* leader, u32* ids, i32 max);
void AiGeneralLeaveLeader(Unit* monster);
void AiGeneralDisband(Unit* monster);
using AiFollowerCallback = void (*)(Unit* follower, void* argument, i32 extra);
// For each existing follower of the monster's leader; a null callback is fatal.
void AiGeneralForEachFollower(Unit* monster, void* argument, i32 extra, AiFollowerCallback callback);
void AiGeneralBroadcastCommand(KGAMEDATA* game, Unit* monster, const AiCommand* record);
// A dying leader's group: a new leader with the keep-group flag, else every
// follower released.
void AiGeneralOnLeaderDeath(Unit* monster);
void AiGeneralPromoteLeader(MonsterAiControl* control, Unit* oldLeader);
// The group links of a monster whose room goes inactive (only for a monster
// owner: the list is handed over and the owner cleared), and back.
void AiGeneralTakeGroupState(Unit* monster, u32* ownerId, u32* ownerType, BOOL* leader, BOOL* keepGroup,
                             AiFollowerNode** followers);
void AiGeneralRestoreGroupState(KGAMEDATA* game, Unit* monster, u32 ownerId, u32 ownerType, BOOL leader,
                                BOOL keepGroup, AiFollowerNode* followers);
void AiGeneralFreeFollowerList(KGAMEDATA* game, AiFollowerNode* list);
void AiGeneralFreeFollowers(KGAMEDATA* game, MonsterAiControl* control);

// ---- the AI core: rows, assignment and the think cycle ----
struct MonStatsRecord;
struct MonStats2Record;

inline constexpr i32 AI_STATES = 18;
inline constexpr i32 AI_TABLE_ROWS = 148;

struct MonsterAiThinkContext {
  MonsterAiControl* pControl;
  Unit* pTarget;
  i32 nDistance;  // to the target, or to the nearest player seen without one
  u8 bInRange;
  const MonStatsRecord* pMonStats;
  const MonStats2Record* pMonStats2;
};

using AiThinkFn = void (*)(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
struct MonsterAiRow {
  u32 nSearchMode;  // 0-5
  AiThinkFn pfnOnAssign;
  AiThinkFn pfnThink;     // null: AiThinkDefault
  AiThinkFn pfnHandOver;
};

// A new record: tracked and owner ids -1 of type 1, spawn class unset.
void AiGeneralInitControl(MonsterAiControl* control);
void AiGeneralFreeHandedOver(KGAMEDATA* game, MonsterAiControl* control);
// The table rows (Ai/AiTables; writable so tests can give a row its functions).
MonsterAiRow* MonsterAITableRow(i32 aiNumber);
MonsterAiRow* MonsterAIOverrideRow(i32 state);
const MonsterAiRow* MonsterAIGetRow(Unit* monster, i32 state);
BOOL MonsterCanSwitchAI(Unit* monster);
BOOL MonsterAICanSwitchState(Unit* monster, i32 state, BOOL strict);
void MonsterAISetVars(MonsterAiControl* control, i32 v1, i32 v2, i32 v3);

// What one think did: it ran the think function, or stopped at a step.
enum AiThinkOutcome : i32 {
  AI_THINK_RAN,
  AI_THINK_SKIPPED_PRE,
  AI_THINK_SKIPPED_SEARCH,
  AI_THINK_SKIPPED_POST,
  AI_THINK_NO_ROWS,
};
// MonsterAIThink with what happened, and the context it built.
AiThinkOutcome MonsterAIThinkTraced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// How long search mode 1 idles without a target, by the nearest player seen.
inline i32 AiSearchIdleFrames(i32 nearestPlayer) {
  return nearestPlayer < 25 ? 10 : nearestPlayer < 35 ? nearestPlayer - 10 : 25;
}
// An "opendoors" monster on a door square operates the nearest closed door
// monsters may open and idles 5 frames; 1 then.
BOOL MonsterAIOpenDoor(KGAMEDATA* game, Unit* monster);
BOOL MonsterAIPreThink(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
BOOL MonsterAISearchTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
BOOL MonsterAIPostSearch(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The nearest target; the distance and the in-range flag as the think
// context takes them.
Unit* AiTaticsFindTarget(KGAMEDATA* game, Unit* monster, MonsterAiControl* control, i32* distance, u8* inRange);

void AiThinkNone(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
void AiThinkDefault(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
i64 MonsterAIGetDistanceSquared(Unit* a, Unit* b);
i32 MonsterAIGetFirstField(const void* record);
