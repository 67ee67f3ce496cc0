// The gold amount dialog: a prompt, a number field bounded by the gold at
// hand, up and down arrows, OK and Cancel. OK sends what the kind asks:
// a drop, a trade offer, a deposit into or a withdrawal from the stash.
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  GOLD_DIALOG_CHARACTER_DROP = 0,
  GOLD_DIALOG_DROP = 1,
  GOLD_DIALOG_TRADE = 2,
  GOLD_DIALOG_DEPOSIT = 3,
  GOLD_DIALOG_WITHDRAW = 4,
};
// Client-to-server: drop gold (u32 the player's unit id, u32 amount).
inline constexpr u8 GOLD_DIALOG_MSG_DROP = 0x50;

// Builds and shows the dialog of the kind; nothing while one is open.
void GoldDialogOpen(u32 kind);
// Tears it down, keeping the amount last typed.
void GoldDialogClose();
u32 GoldDialogIsOpen();
// The panels' load: forgets every slot.
void GoldDialogClearSlots();
// From the panels' draw while one is open.
void GoldDialogDraw();
// The amount the field holds (the last one read after a close).
u32 GoldDialogGetValue();
