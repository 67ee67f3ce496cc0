// The pending mark (a panel asked the server about an item and waits for
// its answer) and the small item messages: an item's stat and charges, the
// item-use cursor, flag bits, the cursor item's deletion, withheld stats and
// a unit's equipment stripped.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct StatList;

inline constexpr i32 ITEM_PENDING_STATE = 54;
inline constexpr i32 ITEM_PENDING_UPDATES = 12;

void ItemSetPending(Unit* item);
i32 ItemIsPending(Unit* item);
// Null is a fault of the caller (only the client's own code calls it).
void ItemClearPending(Unit* unit);
// The mark's end callback: the state leaves the unit with its list.
void ItemPendingEnded(Unit* unit, i32 state, StatList* list);

void ItemOnStatMessage(u32 itemId, u32 set, i32 stat, i32 value, i32 parameter);  // 0x3E
// Non-zero when a charge stat of the skill was found (on the item or an
// item inside it).
i32 ItemSetSkillCharges(Unit* item, i32 skill, i32 level, i32 charges);
void ItemOnUseCursorMessage(const u8* message);     // 0x3F
void ItemOnFlagsMessage(const u8* message);         // 0x40
void ItemOnCursorItemGone(const u8* message);       // 0x42
void ItemOnPendingClearMessage(const u8* message);  // 0x7C
void ItemOnSuppressMessage(const u8* message);      // 0x7D
void ItemOnStripMessage(Unit* unit);                // 0x92, the unit present
