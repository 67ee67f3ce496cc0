#include "VqGame/UNIT/Party.h"

#include "VqGame/UNIT/SUnitTarget.h"

// stand-in (parties).
u16 PartyGetIdOfUnit(KGAMEDATA*, Unit*) { return SUNIT_NO_PARTY; }
void PartyLeave(KGAMEDATA*, Unit*) {}
void PartyForEachMember(KGAMEDATA* game, Unit* unit, PartyMemberCallback callback, void* context) {
  if (unit && callback) callback(game, unit, context);
}
void PartySendMemberUpdates(KGAMEDATA*, Unit*) {}

// stand-in (parties).
i32 PartyShareGold(KGAMEDATA*, Unit*, i32 amount) { return amount; }
