#include "VqGame/UNIT/PlayerList.h"

// stand-in (player list).
u32 PlayerListGetRelation(Unit*, Unit*, u32) { return 0; }
u32 PlayerListTestRelationFlags(Unit*, u32, u32) { return 0; }
void PlayerListFree(KGAMEDATA*, Unit*) {}
