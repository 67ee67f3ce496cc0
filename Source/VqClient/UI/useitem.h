// The item-use panel (UI state 14): one slot for an item from the cursor and
// accept and cancel buttons, opened by a world object that asks for an item
// (mode 0) or by an NPC's service (mode 1).
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 { ITEM_USE_CLOSED, ITEM_USE_OPEN, ITEM_USE_FILLED, ITEM_USE_WAITING };
enum : u32 { ITEM_USE_MODE_OBJECT, ITEM_USE_MODE_NPC };

// The NPC menu's item-use entry: the panel serves the active NPC.
void ItemUseOpenForNpc();
// Server message 0x58: object id, sub-code, flag.
void ItemUseOnServerMessage(u32 objectId, u32 subCode, u32 flag);
// Closes as a cancel; 0 while the request is with the server, else 1.
u32 ItemUsePanelClose();
// The panel framework's load-all, free-all and draw (state 14 open).
void ItemUseLoad();
void ItemUseFree();
void ItemUseDraw();

// Views for tests.
u32 ItemUseGetState();
u32 ItemUseGetMode();
u32 ItemUseGetSlotItemId();
