// The monster AI's group links: an owner (a leader, or the monster itself
// when it leads) and a leader's list of followers.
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
};

struct AiFollowerNode {
  u32 dwUnitId;
  AiFollowerNode* pNext;
};

MonsterAiControl* AiGeneralGetControl(Unit* monster);
// The monster's owner becomes the unit; the leader and keep-group flags are
// set as given (a monster that owns itself leads its group).
void AiGeneralSetOwner(Unit* monster, Unit* owner, BOOL leader, BOOL keepGroup);
// Appends the follower's id to the leader's list.
void AiGeneralAddFollower(KGAMEDATA* game, Unit* leader, Unit* follower);
// The leader's followers' ids in order; returns how many (at most max).
i32 AiGeneralGetFollowers(Unit* leader, u32* ids, i32 max);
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
