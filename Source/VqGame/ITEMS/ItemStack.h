// Stacks, scrolls and tomes: one stack put onto another of its kind, scrolls
// put into tomes, and the charges every carried tome or scroll gives its
// holder's skill of that kind.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The first item onto the second (message 0x21); 1 when handled.
i32 ItemModeStackItems(KGAMEDATA* game, Unit* player, u32 itemId, u32 targetId, BOOL* out);
void ItemModeMergeStacks(KGAMEDATA* game, Unit* player, Unit* item, Unit* target);
// A ground or cursor scroll into a stored tome of its kind (message 0x29).
i32 ItemModeStoreScrollInTome(KGAMEDATA* game, Unit* player, u32 scrollId, u32 tomeId, BOOL* out);

// Whether the item is a tome or scroll whose kind names a books row.
BOOL ItemModeHasBooksRow(Unit* item);
// The skill of a tome or scroll; -1 for another item or a kind without a row.
i32 ItemModeGetBookSkill(Unit* item);
// The same, tome first; a kind without a row is logged and gives -1.
i32 ItemModeGetBookSkillStrict(Unit* item);
// The holder's charges of the item's skill moved by what the item counts.
i32 ItemModeUpdateBookSkill(Unit* holder, Unit* item, BOOL gain);
void ItemModeGainBookCharges(Unit* holder, Unit* item);
void ItemModeLoseBookCharges(Unit* holder, Unit* item);
void ItemModeAddBookCharges(Unit* holder, Unit* item, i32 n);
void ItemModeClearBookCharges(Unit* holder, Unit* item);
// Whether a stored item's charges are its holder's: not in the stash, and
// not a copy of a trading partner's offer.
BOOL ItemModeGrantsBookCharges(Unit* holder, Unit* item);
// Just before a stored item leaves its holder: the charges it gave go with
// it and the client hears the holder's new count.
void ItemModeRefreshItemCharges(Unit* holder, Unit* item);
// One charge of the player's own skill used; a missing skill is skipped.
void ItemModeUseSkillCharge(Unit* player, i32 skill);
// Every tome and scroll skill's charges counted again from the stored items.
void ItemModeRecountBookCharges(KGAMEDATA* game, Unit* unit);
BOOL ItemModeSameAffixes(Unit* a, Unit* b);
// The first tome of page 0 of the scroll's kind with room, room = what it takes.
Unit* ItemModeFindTomeForScroll(Unit* player, Unit* scroll, i32* room);
void ItemModeAddToTome(KGAMEDATA* game, Unit* player, Unit* tome, i32 n);
