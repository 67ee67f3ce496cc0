/*
 * Runs one amount dialog at a time, with its whole state in gSlots. GoldDialogOpen turns the key
 * commands off and builds the dialog and its widgets, whose callbacks come back into this code.
 * The arrows rewrite the number field, while OK closes first, which copies the field into the
 * stored value, then limits that value and passes it on by kind. GoldDialogClose also serves as
 * the way out of a half-finished open, so it copes with slots that are still null.
 */
#include "VqClient/UI/golddialog.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

constexpr i32 kGoldStat = 14, kStashGoldStat = 15;
constexpr u16 kDepositCode = 20, kWithdrawCode = 19;
constexpr i32 kGoldSound = 221;
// Indexed by kind, so it needs one entry for each GOLD_DIALOG value; both drop kinds share a
// prompt.
constexpr u16 kPrompts[] = {4033, 4033, 4046, 4049, 4050};

// The spinner, edit box and buttons are created and deleted here, while the dialog comes from
// DialogCreate and ends through DialogClose. The value outlives a close.
struct GoldDialogSlots {
  UIDialog* dialog;
  SpinnerWrapper* spinner;
  EditBoxWrapper* editBox;
  ButtonWrapper* ok;
  ButtonWrapper* cancel;
  u32 kind;
  u32 value;
  u32 keysTurnedOff;
};
GoldDialogSlots gSlots{};

// A withdrawal is bounded by the stash's gold, the other kinds by the gold carried. Negative stats
// become 0, because callers cast the result to u32, where -1 would turn into a huge limit.
i32 MaximumFor(Unit* player, u32 kind) {
  const i32 gold = StatsGetUnitStat(player, kind == GOLD_DIALOG_WITHDRAW ? kStashGoldStat : kGoldStat, 0);
  return gold > 0 ? gold : 0;
}

template <class T>
void Delete(T** widget) {
  delete *widget;
  *widget = nullptr;
}

i32 OnCloseRequest() {
  GoldDialogClose();
  return 0;
}
void OnEdit() {}

i32 OnSpin() {
  Unit* player = GetControlUnit();
  if (!gSlots.spinner || !player) return 0;
  const i32 direction = gSlots.spinner->GetValue();
  const u32 steps = gSlots.spinner->Tick(0);
  u32 value = gSlots.editBox ? static_cast<u32>(gSlots.editBox->GetValue()) : gSlots.value;
  const u32 maximum = static_cast<u32>(MaximumFor(player, gSlots.kind));
  // Comparing the steps with the room left avoids overflow, and the inner min keeps that room from
  // wrapping when the field is already above the maximum. With maximum 100, value 95 and 10 steps
  // the room is 5, so the result is 100. Downwards, 5 less 10 steps gives 0.
  if (direction == 1) value = steps > maximum - std::min(value, maximum) ? maximum : value + steps;
  else if (direction == 2) value = steps > value ? 0 : value - steps;
  gSlots.value = value;
  if (gSlots.editBox) gSlots.editBox->SetNumber(value);
  return 0;
}

i32 OnOk() {
  const u32 kind = gSlots.kind;
  // Must come before the amount is used: closing reads the edit box into gSlots.value and then
  // deletes the box.
  GoldDialogClose();
  Unit* player = GetControlUnit();
  // What was typed never exceeds the gold at hand when it is sent.
  const u32 maximum = player ? static_cast<u32>(MaximumFor(player, kind)) : 0;
  const u32 amount = std::min(gSlots.value, maximum);
  gSlots.value = amount;
  if (amount == 0) {
    // A zero still reaches the trade, whereas the other kinds send nothing for it.
    if (kind == GOLD_DIALOG_TRADE) TradeSetGold(0);
    return 1;
  }
  switch (kind) {
    case GOLD_DIALOG_CHARACTER_DROP:
    case GOLD_DIALOG_DROP:
      // Drops return here and so skip the coin sound shared by the remaining kinds.
      if (player) SendCmdDD(GOLD_DIALOG_MSG_DROP, player->dwUnitId, amount);
      return 1;
    case GOLD_DIALOG_TRADE:
      TradeSetGold(amount);
      break;
    case GOLD_DIALOG_DEPOSIT:
    case GOLD_DIALOG_WITHDRAW:
      // The amount travels as two 16-bit halves, high one first: 70000 goes out as 1 and 4464.
      SendCmdWWW(0x4F, kind == GOLD_DIALOG_DEPOSIT ? kDepositCode : kWithdrawCode, static_cast<u16>(amount >> 16),
                 static_cast<u16>(amount));
      break;
    default:
      return 1;
  }
  SoundPlayAtUnit(kGoldSound, nullptr, 0, 0, 0);
  return 1;
}

i32 OnCancel() {
  GoldDialogClose();
  return 1;
}

}  // namespace

void GoldDialogOpen(u32 kind) {
  Unit* player = GetControlUnit();
  if (!player || (player->pInventory && INVENTORYGetCursorItem(player->pInventory))) {
    GoldDialogClose();
    return;
  }
  if (gSlots.dialog) return;
  // Dialogs open one at a time: a trade request or an NPC menu keeps the screen.
  if (DialogGetOpenCount() != 0) {
    LogPrintf("No gold dialog while another dialog is open.");
    return;
  }
  if (!gSlots.keysTurnedOff) {
    KeyCommandsSetMode(KEY_MODE_OFF, 1);
    gSlots.keysTurnedOff = 1;
  }
  gSlots.value = 0;
  // Keeps the kind inside kPrompts. The keys are already off by now, so leaving has to go through
  // GoldDialogClose to turn them on again.
  if (kind > GOLD_DIALOG_WITHDRAW) {
    GoldDialogClose();
    return;
  }
  if (kind != GOLD_DIALOG_CHARACTER_DROP) StashGoldDialogOpened();
  const i32 maximum = MaximumFor(player, kind);
  gSlots.kind = kind;
  gSlots.dialog = DialogCreate(215, 140, OnCloseRequest, nullptr, 0, 1, 0, 210, 170, 0, 0);
  if (!gSlots.dialog) {
    GoldDialogClose();
    return;
  }
  DialogSetSelectStyle(gSlots.dialog, 1);
  const FontId before = VqWinSetFont(1);
  u32 count = 0;
  TextLine* lines = VqWinWrapText(StringTableGetString(kPrompts[kind]), &count, 200);
  for (TextLine* l = lines; l; l = l->next) DialogAddLine(gSlots.dialog, l->text, 24, 0, 4, 1, nullptr, 0);
  VqWinFreeTextLines(lines);
  VqWinSetFont(before);
  gSlots.spinner = new SpinnerWrapper(223, 219, 0, OnSpin);
  DialogAddWidget(gSlots.dialog, gSlots.spinner, 223, 219);
  gSlots.editBox = new EditBoxWrapper(258, 228, 100, 1, static_cast<u32>(maximum), 10, OnEdit, 1);
  DialogAddWidget(gSlots.dialog, gSlots.editBox, 258, 228);
  gSlots.ok = new ButtonWrapper(250, 287, 0, OnOk);
  gSlots.ok->SetEnterActivates(1);
  DialogAddWidget(gSlots.dialog, gSlots.ok, 250, 287);
  gSlots.cancel = new ButtonWrapper(355, 287, 1, OnCancel);
  DialogAddWidget(gSlots.dialog, gSlots.cancel, 355, 287);
  if (kind == GOLD_DIALOG_DEPOSIT) gSlots.editBox->SetNumber(static_cast<u32>(maximum));
}

void GoldDialogClose() {
  if (gSlots.keysTurnedOff) {
    KeyCommandsSetMode(KEY_MODE_ON, 1);
    gSlots.keysTurnedOff = 0;
  }
  // A negative or unreadable field reads as no gold.
  if (gSlots.editBox) gSlots.value = static_cast<u32>(std::max(gSlots.editBox->GetValue(), 0));
  // Noted before the pointer is cleared, since the stash is told only about a dialog that really
  // was up.
  const bool open = gSlots.dialog != nullptr;
  if (gSlots.dialog && DialogGetCurrent() == gSlots.dialog) DialogClose(gSlots.dialog);
  gSlots.dialog = nullptr;
  Delete(&gSlots.spinner);
  Delete(&gSlots.editBox);
  Delete(&gSlots.ok);
  Delete(&gSlots.cancel);
  if (open && gSlots.kind != GOLD_DIALOG_CHARACTER_DROP) StashGoldDialogClosed();
}

u32 GoldDialogIsOpen() { return gSlots.dialog ? 1 : 0; }

void GoldDialogClearSlots() {
  // The dialogs' free-all has dropped the dialog itself already.
  gSlots.dialog = nullptr;
  // With the dialog pointer null this restores the keys and deletes the widgets, but neither
  // closes a dialog nor notifies the stash.
  GoldDialogClose();
  gSlots = GoldDialogSlots{};
}

void GoldDialogDraw() {
  if (gSlots.dialog) DialogDraw(gSlots.dialog);
}

u32 GoldDialogGetValue() { return gSlots.value; }
