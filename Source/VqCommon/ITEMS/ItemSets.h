// Set bonuses and rune words kept in step with what a wearer has on: the
// partner lists of a set item switched on and off by the set items worn with
// it, the wearer's one bonus list per set, and the mods a rune word adds to
// the item whose sockets spell it. The equip and socket code calls these.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct SetItemsRecord;

// The six set states; partner pair k + 1 of a set item lives in state 165 + k.
inline constexpr i32 SET_STATE_FIRST = 165;
inline constexpr i32 SET_STATE_COUNT = 6;
inline constexpr i32 SET_PARTNER_STATES = 5;
inline constexpr i32 RUNEWORD_STATE = 171;
// On a set bonus list: the id of its set.
inline constexpr i32 STATS_SET_ID = 71;
// Partner lists of an item whose add func is not 0 start switched off.
inline constexpr u32 SET_PARTNER_LIST_FLAGS = 0x2040;
inline constexpr u32 ITEM_PROPERTY_LIST_FLAGS = 0x40;

// Null unless an item of quality 5 whose file index names a set item row.
SetItemsRecord* ITEMSGetSetItemsRecord(Unit* item);
// Bit p for each item of the item's set at position p worn by the owner at
// body locations 0..10, neither broken nor inactive; the item itself only
// with includeSelf. 0 for bad input.
u32 ITEMSGetEquippedSetMask(Unit* owner, Unit* item, i32 includeSelf);
// Switches the item's partner lists for the mask; 1 when done, 0 for bad
// input or add func 0.
i32 ITEMMODSUpdateSetPartnerStates(Unit* item, u32 mask);
// Mode 0 adds or refills the owner's bonus list of the item's set, mode 1
// removes and frees it; 1 on success, 0 otherwise (also when a seventh set
// finds no free set state, or a removed set has no list).
i32 ITEMMODSUpdateSetBonusList(Unit* owner, Unit* item, i32 mode);
// Fills the owner's bonus list of that state with what the worn items earn.
void ITEMMODSApplySetBonuses(Unit* owner, Unit* item, i32 state);
// The equip code's entry: (0, 0) on putting on, (1, 0) on taking off, (1, 1)
// refreshing the item's partners before removing the set's bonus list. 1 when
// it ran; 0 for a null owner or item, a non-item or an owner without an
// inventory.
i32 ITEMMODSUpdateSetItem(Unit* owner, Unit* item, i32 removing, i32 refreshPartners);
// Adds the mods of the rune word the item's sockets spell into its list of
// state 171, rolled on the last filler's seed; 1 when added, 0 when it spells
// none or already has the list.
i32 ITEMMODSApplyRuneWord(Unit* item, Unit* lastFiller);
i32 ITEMSApplyRuneWord(Unit* item, Unit* lastFiller, i32 zero);  // the same
