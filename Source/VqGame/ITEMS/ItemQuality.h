// An item's quality: the drop roll (ratio table, treasure-class modifiers,
// the killer's magic find), the creation roll that replays the same seed
// rolls, the quality step with its fall-backs, sockets and ethereal, and the
// game's memory of the unique rows already dropped.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ItemCreateParams;

// The treasure-class modifiers a drop roll reads (per 1024), in this order.
enum : i32 { ITEM_MOD_MAGIC, ITEM_MOD_RARE, ITEM_MOD_SET, ITEM_MOD_UNIQUE, ITEM_MOD_ETHEREAL, ITEM_MOD_SOCKET };
inline constexpr i32 ITEM_DROP_MODIFIERS = 6;

// Quality 1-7 for an item of the class dropping from the unit; 0 for an
// unknown class or item type. modifiers may be null (all 0).
i32 ItemsRollDropQuality(i32 classId, i32 itemLevel, KGAMEDATA* game, Unit* dropper, Unit* killer,
                         const u16* modifiers);
i32 ItemsRollQuality(Unit* item, ItemCreateParams* params);
// 1 when the item got its quality; 0 for a non-item or a missing row.
i32 ItemsInitQuality(KGAMEDATA* game, Unit* item, ItemCreateParams* params);
i32 ItemsGetMagicFind(Unit* unit);
i32 ItemsDiminish(i32 x, i32 k);
BOOL ItemsIsUniqueDropped(KGAMEDATA* game, i32 row);
// 1 when the item's unique row may drop (marked now unless it has no limit).
BOOL ItemsMarkUniqueDropped(KGAMEDATA* game, Unit* item);
