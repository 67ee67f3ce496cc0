// A server monster's death: the dying and dead modes' slot functions, the
// clean-up that leaves a corpse, the death effects of some families, the
// transformation at the end of dying, the treasure drop, and the life
// regeneration tick that can also kill.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonsterModeRequest;

// The start of mode 0: clean-up, drop, counts and the class's death damage.
i32 MonsterDeathStart(KGAMEDATA* game, MonsterModeRequest* request);
// The end of mode 0: dead, or standing up as the class's minion.
void MonsterDeathEnd(KGAMEDATA* game, Unit* unit);
// The start of mode 12 (the clean-up first when the monster was not dying).
i32 MonsterDeadStart(KGAMEDATA* game, MonsterModeRequest* request);
void MonsterDeathCleanUp(KGAMEDATA* game, Unit* unit, u8 direction);

// The dying monster's drop: none with the no-drop flag or on a square whose
// collision flags hold 0x1 or 0x800.
void MonsterDeathDrop(KGAMEDATA* game, Unit* unit, MonsterModeRequest* request);
// The drop of the class's treasure class for the killer (the request's
// target; none without a request); force drops past the class's no-drop.
void MonsterDropTreasure(KGAMEDATA* game, Unit* unit, BOOL force, MonsterModeRequest* request);
// The treasure class the monster drops for the killer; -1 for none.
i32 MonsterPickTreasureClass(KGAMEDATA* game, Unit* unit, Unit* killer);

// The handler of a monster's regeneration event (timed event type 3).
void MonsterRegenTick(KGAMEDATA* game, Unit* unit);
// The family-212 death blast before its damage percent: the monster's
// maximum life v times the difficulty's percent / 100, then v × 60 / 100 plus
// a roll below the rest, times 128 (64-bit, saturated to 32 bits).
i64 MonsterDeathBlastBase(i64 maxLife, i32 percent);
i32 MonsterDeathBlastDamage(i64 base, u32 roll);
