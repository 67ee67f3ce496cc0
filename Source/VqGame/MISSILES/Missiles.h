// The server's missiles as the units and events call them. Until the
// missile capability is built these are stand-ins: the init sets the id, the
// release and the default event handler do nothing (the handler reports its
// calls).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

void MissileInit(KGAMEDATA* game, Unit* unit, u32 id);
void MissileFree(KGAMEDATA* game, Unit* unit);
// The missiles' default timed-event handler.
void MissileModeRunEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
