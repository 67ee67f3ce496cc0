// Buying, selling, repairing and identifying at an NPC: the price lines,
// what a click on an item means for the active NPC, the confirmation, the
// request, the server's verdict and the item message that completes it.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 NPC_SHOP_BUY_GAP_MS = 500;
inline constexpr u32 NPC_SHOP_REPAIR_ALL_GAP_MS = 2000;

// 1 when a price line was produced (text may stay empty); *price the price.
u32 NpcShopGetPriceText(Unit* item, u32 isPlayerItem, i32* price, char16_t* text, u32 maxChars);
u32 NpcShopItemNeedsRepair(Unit* item);
// 1 when the click was taken.
u32 NpcShopTransaction(Unit* owner, Unit* item, u32 isPlayerItem, i32 x, i32 y, u32 flags, u32 immediate,
                       u32 repairAll);
void NpcShopSendTransaction(u32 immediate, u32 flags);
u32 NpcShopIsGamble();
void NpcShopCloseWaitDialog();
// Server message 0x2A, 15 bytes.
void NpcShopOnTransactionMessage(const u8* message);
void NpcShopOnTransactionReply();
// The item-message hooks: result 1 completes a sale, result 0 a purchase.
void NpcShopCompleteOnItem(u32 result, u32 itemId);
void NpcShopStockChanged(const u8* message);
void NpcShopOnItemRemoved(u32 itemId);
// The confirmation of pendingKind 1-5 at (x, y).
void NpcShopShowConfirmDialog(i32 x, i32 y);
i32 NpcShopOnConfirmYes();
i32 NpcShopOnConfirmNo();
