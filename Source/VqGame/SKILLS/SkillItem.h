// The item-use table: what a potion, scroll or tome does when used, by the
// "pSpell" of its books row (tomes and scrolls) or of its items row.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// (game, unit, item, target or null, x, y, the books "bookskill" or -1):
// non-zero when the item did its work.
using ItemUseFunc = i32 (*)(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
struct ItemUseRow {
  ItemUseFunc pfnStart;
  ItemUseFunc pfnUse;
};
inline constexpr i32 ITEM_USE_ROWS = 31;
extern const ItemUseRow ItemUseTable[ITEM_USE_ROWS];

// The row the item's books or items row names (0 for none), its books
// "bookskill" into *param (-1 for other items).
i32 SkillItemGetUseRow(Unit* item, i32* param);
// A player's town portal from where it stands to its act's town, the old
// pair closed first; refused (unit event 24) in a town and where portals are
// not opened.
i32 ItemUseTownPortal(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Opens the item's own screen (the cube): the item becomes the player's
// interaction target and the client is told (0x77 code 21); an open stash
// is closed first (code 17), any other interaction refuses. Always 0.
i32 ItemUseOpenItemScreen(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Row 1: the start marks the item in use and puts the client's spell cursor
// up; the use identifies the target, an unidentified item of the player's
// inventory, unless the player trades.
i32 ItemUseIdentifyStart(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
i32 ItemUseIdentify(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Rows 3-5: up to three of the item's stats raised by its calcs, at once
// (never past the "maxstat" stat) or with a "len" as a rate over a timed
// state; healing is scaled by class and may double, restoring is flat,
// percent potions give a percent of each maximum.
i32 ItemUseHealingPotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
i32 ItemUseRestorePotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
i32 ItemUsePercentPotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Row 6: "cstate1" and "cstate2" ended, then row 9.
i32 ItemUseCurePotion(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Row 8: the item's stat 71 added to the unit's stat of the item's file index.
i32 ItemUseAddStatByIndex(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Row 9: the item's state for "len" frames (lengthened by what is left of
// it) with its stats; its state group cleared first.
i32 ItemUseTimedState(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// Rows 10 and 11: skill 47 at level 1 on the path's target unit or point, or
// at (x, y).
i32 ItemUseCastAtTarget(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
i32 ItemUseCastAtPoint(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y, i32 param);
// 1 when the item is one of the player's inventory.
i32 SkillItemIsInInventory(Unit* player, Unit* item);
// Every in-use mark of the player's items cleared, the client's cursor reset.
void SkillItemCancelUse(Unit* player);
// The item's row run on the unit: 1 when it did its work; 0 for an item
// without a row, for a row's start step (the use waits for a second request)
// and for a refusal (in-use marks cleared, the client told the use ended).
i32 SkillItemRunUseRow(KGAMEDATA* game, Unit* unit, Unit* item, Unit* target, i32 x, i32 y);

// Do row 113: the first tome of the skill with a scroll left, or scroll of
// it, in the unit's inventory used from its grid or belt; 1 when one was.
i32 SrvDoUseBookOrScroll(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level);
// The end of a cursor an item use put up (the client's 0x4C): an item of the
// player's own is transmogrified (unit event 4 when it was); the client's
// cursor reset. An item she does not hold is refused with a log line.
void SkillsCancelItemCursor(KGAMEDATA* game, Unit* player, Unit* item);
// An item's aura skill (stat 151; key the granting item's id, 0 without
// one): its pulse scheduled, an "immediate" one cast at once; stopped, its
// state and list gone with the pulse.
void SkillsStartItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId, i32 level);
void SkillsStopItemAura(KGAMEDATA* game, Unit* unit, u32 key, i32 skillId);
