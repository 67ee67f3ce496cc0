// The parties of a game, as the unit relations ask for them. Until the
// parties are built: nobody is in a party.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The player's party id, 0xFFFF for none.
u16 PartyGetIdOfUnit(KGAMEDATA* game, Unit* unit);
void PartyLeave(KGAMEDATA* game, Unit* player);
// Calls the callback for every member of the unit's party (the unit alone
// without a party).
using PartyMemberCallback = i32 (*)(KGAMEDATA* game, Unit* member, void* context);
void PartyForEachMember(KGAMEDATA* game, Unit* unit, PartyMemberCallback callback, void* context);
// The player's client learns of every other member of its party.
void PartySendMemberUpdates(KGAMEDATA* game, Unit* player);
// Shares gold a party member picked up among the party; the amount left on
// the ground (stand-in until parties: nobody is in a party, so it is all).
i32 PartyShareGold(KGAMEDATA* game, Unit* player, i32 amount);
