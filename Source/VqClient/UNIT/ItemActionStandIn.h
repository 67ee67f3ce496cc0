// Stand-ins of the panels the item actions tell, each until its panel lands;
// each keeps one hand-over line naming what it was given.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Until NPC talk and the shop.
void NpcTradeOnItemAnswer(u32 kind, u32 itemId);
void NpcTradeForgetItem(u32 itemId);
void NpcTradeMarkChanged();
u32 NpcTradeIsOpen();  // 0: no trade panel
