// Stand-in of the owner monster's missile hook (its unique modifiers) until
// unique and champion monsters are built: it keeps a line of what it was given.
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/UNITS/Units.h"

void MonsterClientOnMissile(Unit* owner, Unit* missile) {
  HandOverRecord("MonsterClientOnMissile %u:%u %d", owner->eType, owner->dwUnitId, missile->dwClassId);
}
