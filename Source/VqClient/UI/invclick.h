// The item panels' clicks as requests to the server: grid and slot clicks,
// right-click use, the weapon-set swap, the request throttle and the
// pending mark. The client never moves an item itself.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;
struct InvGridInfo;

// The spacing of item requests outside single-player games.
inline constexpr u32 INV_THROTTLE_MS = 250;

bool InvActionThrottle();
// Mouse point and key flags (the message's wparam) of the click.
u32 InvGridClick(Unit* owner, Inventory* inventory, i32 x, i32 y, u32 keyFlags, const InvGridInfo& grid, u8 page);
u32 InvBodyLocClick(Unit* player, Inventory* inventory, i32 location);
u32 InvUseItemAt(u8 page, i32 x, i32 y, Unit* unit, Inventory* inventory);
void InvOnLeftButtonDown(void* message);
void InvOnLeftButtonUp(void* message);
void InvOnRightButtonDown(void* message);
void InvSwallowViewClick(void* message, i32 x, i32 y);
void InvOnLeftButtonDownFromItemUse(void* message);
u32 InvCloseButtonDownFromItemUse(void* message);
u32 InvCloseButtonUpFromItemUse(void* message);
void InvRequestWeaponSwap();
void InvOnWeaponSwapKey(void* message);
// With an item being applied (cursor state 6): 0x27 with it twice.
void CancelUseCursor();

u32 InvGetActionDone();
void InvSetActionDone(u32 done);
u32 InvGoldButtonIsPressed();
u32 InvCloseButtonIsPressed();
void InvSetCloseButtonPressed(u32 on);
void InvSetGoldButtonPressed(u32 on);
u32 InvGetCubeFromStash();
void InvSetCubeFromStash(u32 on);
// The throttle time and the buttons' presses back to 0.
void InvClickReset();
