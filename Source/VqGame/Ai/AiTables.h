// The two tables that bind AI numbers and AI states to a target-search mode
// and the on-assign, think and hand-over functions. A row whose functions are
// not built yet thinks as AiThinkDefault, with no on-assign or hand-over of
// its own, and names the capability that brings them.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct MonsterAiTableEntry {
  u32 nSearchMode;  // 0-5
  AiThinkFn pfnOnAssign;
  AiThinkFn pfnThink;  // null: AiThinkDefault
  AiThinkFn pfnHandOver;
  const char* pszThink;   // the row's own think function's name
  const char* pszAwaits;  // null when the row's functions are built
};

// Indexed by the class's AI number (0-147).
extern const MonsterAiTableEntry MonsterAiTable[AI_TABLE_ROWS];
// Indexed by the AI state (0-17; row 0 is not used).
extern const MonsterAiTableEntry MonsterAiOverrideTable[AI_STATES];

// The name of a think, on-assign or hand-over function the tables or the core
// hold; "?" for any other.
const char* AiFunctionName(const void* function);

// Row 145's think: nothing; the monster acts only when its AI state changes.
void AiThinkFinalBossIdle(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The switch to the stored state at the next think, then a frame's idle.
void AiHandOverReassign(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
// The same, keeping the home-point command across the switch.
void AiHandOverKeepHome(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context);
