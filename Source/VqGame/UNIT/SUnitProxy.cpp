#include "VqGame/UNIT/SUnitProxy.h"

// stand-in (NPC-class proxies).
void NpcProxyEndPlayer(KGAMEDATA*, i32, Unit*) {}
