// The item actions message 0x9D carries (with an owner unit): pages to the
// cursor, equipping, arm swaps, unequipping, inserting into an item or a
// store, a player's item rebuilt at its place, a copy on the cursor, a body
// item replaced. Each takes the copied message.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

void ItemActionTakeFromOwner(const u8* message);  // 5
void ItemActionEquip(const u8* message);          // 6
void ItemActionSwapArm(const u8* message);        // 7
void ItemActionUnequip(const u8* message);        // 8
void ItemActionSwapBody(const u8* message);       // 9
void ItemActionEquipFromCursor(const u8* message);
void ItemActionBodyToCursor(const u8* message);
void ItemActionUnequipToPage(const u8* message);  // 17
void ItemActionInsert(const u8* message);         // 19
void ItemActionEquipFromPage(const u8* message);  // 20
// 21: the item it built, or null.
Unit* ItemActionRestore(const u8* message);
void ItemActionRestoreMessage(const u8* message);
void ItemActionCopyToCursor(const u8* message);   // 22
void ItemActionReplaceBody(const u8* message);    // 23
