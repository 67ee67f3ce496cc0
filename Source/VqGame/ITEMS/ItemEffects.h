// What an item does to its holder while it is in an active place (a body
// location, or the inventory grid for an item that works from there): its
// stats applied and withdrawn, worn items switched off and on as the
// holder's requirements change, the hand skills kept valid as the arms
// change, and the holder's reaction to its own stat changes.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Applies the item's stats to the holder (a second weapon of a dual wielder
// only linked); a disabled item only with force.
void ItemModeApplyItem(Unit* holder, Unit* item, BOOL force);
void ItemModeApplyItemSimple(Unit* holder, Unit* item);
// Unlinks the item's stats from the holder (a disabled item only with force);
// clamp lowers life, mana and stamina to their new maxima.
void ItemModeWithdrawItem(Unit* holder, Unit* item, BOOL force, BOOL clampVitals);
// The wielded weapon updated for an item entering a body location (not 11 or
// 12), and the item applied when it is worn or works from the grid.
void ItemModeWieldItem(Unit* holder, Unit* item);
// The item's requirements for the unit; an item that needs a quiver counts
// only while the other arm holds one of its kind.
BOOL ItemModeRequirementsMet(Unit* unit, Unit* item);
// Re-checks every worn and grid-active item of a player (or a unit with unit
// flag 0x200); send tells the client with message 0x48.
void ItemModeRefreshItems(KGAMEDATA* game, Unit* unit, BOOL send);
void ItemModeRefreshUnitItems(KGAMEDATA* game, Unit* unit, i32 ignored, BOOL send);
void ItemModeRefreshAndMark(KGAMEDATA* game, Unit* unit, BOOL mark);
// Withdraws and links again every linked item list, same applied state.
void ItemModeReapplyAllItems(KGAMEDATA* game, Unit* unit);
// Takes every worn and grid-active item out and frees the grids (trade).
void ItemModeWithdrawWornItems(KGAMEDATA* game, Unit* unit);
// Keeps a player's two hand skills fitting the arms' weapons.
void ItemModeCheckHandSkills(Unit* unit);
// The server's stat-change callback of players' and pets' stat lists: key is
// (stat << 16) | parameter.
void ItemModeOnStatChanged(KGAMEDATA* game, Unit* unit, Unit* source, u32 key, i32 oldValue, i32 newValue);
// The same in the stat list's callback form (context: the game).
void ItemModeStatChangeCallback(void* game, Unit* unit, Unit* source, u32 key, i32 oldValue, i32 newValue);
