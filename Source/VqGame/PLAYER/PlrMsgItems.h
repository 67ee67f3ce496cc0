// The client's item requests (0x17-0x2A, 0x60, 0x63): each message checked
// (its length, the items it names, the player's situation) and passed to one
// item mode. A mode that failed reporting a malformed request gives 3.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The item checks: 0 when the test passes.
i32 PlrMsgCheckCursorItem(KGAMEDATA* game, Unit* player, u32 itemId);
i32 PlrMsgCheckStoredItem(KGAMEDATA* game, Unit* player, u32 itemId);
i32 PlrMsgCheckOwnedItem(KGAMEDATA* game, Unit* player, u32 itemId);
i32 PlrMsgCheckCarriedItem(KGAMEDATA* game, Unit* player, u32 itemId);
i32 PlrMsgCheckBeltItem(KGAMEDATA* game, Unit* player, u32 itemId);
// A carried item, or a ground item of the player's act within 10 squares
// (2: another act).
i32 PlrMsgCheckReachableItem(KGAMEDATA* game, Unit* player, u32 itemId);
// 0x5A kind 14 to the player's client.
void PlrMsgSendCannotUse(Unit* player);

i32 PlrMsgOnDropCursorItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPlaceCursorItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPickStoredItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnEquipCursorItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnEquipCursorItemInHand(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnUnequipItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSwapEquippedItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSwapHandItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSwapStoredItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnUseStoredItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnStackItems(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnCheckCarriedItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPutInBelt(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnTakeFromBelt(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSwapBeltItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnUseBeltItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnUseItemOnItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnInsertIntoItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPutIntoItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPutIntoContainer(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSwitchWeapons(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnBeltFromInventory(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
