// The item actions message 0x9C carries (no owner unit): the ground, the
// player's cursor, pages and belt, a re-read in place, the trading NPC's
// stock. Each takes the copied message.
#pragma once

#include "Platform/PlatTypes.h"

void ItemActionAddToGround(const u8* message);     // 0
void ItemActionGroundToCursor(const u8* message);  // 1
void ItemActionDropToGround(const u8* message);    // 2
void ItemActionOnGround(const u8* message);        // 3
void ItemActionPutInPage(const u8* message);       // 4
void ItemActionUpdate(const u8* message);          // 10
void ItemActionShop(const u8* message);            // 11, 12
void ItemActionSwapPage(const u8* message);        // 13
void ItemActionPageToCursor(const u8* message);
void ItemActionCursorToPage(const u8* message);
void ItemActionPutInBelt(const u8* message);       // 14
void ItemActionTakeFromBelt(const u8* message);    // 15
void ItemActionSwapBelt(const u8* message);        // 16
void ItemActionBeltToCursor(const u8* message);
void ItemActionCursorToBelt(const u8* message);
void ItemActionToCursor(const u8* message);        // 18
