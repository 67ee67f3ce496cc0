// A player's dealings with a town NPC: the rules of a vendor's store that the
// item announcements and the store's filling share.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct SeedRecord;

// The store's item level: in difficulty 0 capped by the NPC's act (12, 20,
// 28, 36, 45 for acts 0 to 4), else the level itself.
i32 NpcCapStoreLevel(KGAMEDATA* game, Unit* npc, i32 level);
// One step of the store seed: 1 (low), 2 (normal) or 3 (superior).
i32 NpcRollStoreQuality(SeedRecord* seed, i32 itemLevel);
// Whether the vendor keeps the item in its store when bought.
BOOL NpcIsPermanentStoreItem(KGAMEDATA* game, Unit* npc, Unit* item);
// Whether a store item may be shown to the player: in the store when it is
// identified; while gambling a withdrawn item always, another one only from
// the player's own gamble stock.
BOOL NpcCanSeeStoreItem(KGAMEDATA* game, Unit* player, Unit* npc, Unit* item, i32 withdrawn);
