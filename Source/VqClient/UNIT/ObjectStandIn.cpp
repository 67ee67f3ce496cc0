// Stand-ins of the client critters and quest effects for the client objects.
#include "VqClient/UNIT/ObjectStandIn.h"

#include "VqClient/GAME/HandOver.h"
#include "VqCommon/UNITS/Units.h"

// Answers calls for monster preloads, quest effects and unit mode events without carrying them
// out: the void functions only record the call through HandOverRecord, and the two quest queries
// return 0.
void ClientPreloadMonsterAnimsA() { HandOverRecord("ClientPreloadMonsterAnimsA"); }
void ClientPreloadMonsterAnimsB() { HandOverRecord("ClientPreloadMonsterAnimsB"); }
i32 ClientQuestEffectIsOn() { return 0; }
i32 ClientQuestEffectUnitExists() { return 0; }
void ClientQuestEffectSpawnAt(i32 x, i32 y) { HandOverRecord("ClientQuestEffectSpawnAt %d %d", x, y); }
void ClientUnitModeEvent(u32 kind, Unit* unit, u32 value1, u32 value2, u32 value3) {
  // A null unit is recorded as type 6 with id 0.
  HandOverRecord("ClientUnitModeEvent %u %u:%u %u %u %u", kind, unit ? unit->eType : 6u, unit ? unit->dwUnitId : 0u,
                 value1, value2, value3);
}
