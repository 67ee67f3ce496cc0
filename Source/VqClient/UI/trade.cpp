/*
 * Runs one client's half of a trade between two players as a state machine. Server actions come in
 * through TradeOnServerAction, the player's through the dialogs and the mouse and key handlers;
 * both work on gTrade and gFlags and answer with message 0x4F. The asking side goes from state 1
 * to 3 when action 6 arrives, the asked side from 2 to 3 by its own accept. Accepting the trade,
 * cancelling or refusing leads to 7, where TradeIsWaiting has to be called repeatedly for the
 * time-out to fire. TradeSetOpen(1) puts the inventory in panel mode 11, on which most of the
 * mouse handling depends.
 */
#include "VqClient/UI/trade.h"

#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr i32 kGoldStat = 14;
constexpr u32 kNoTimeOut = 0xFFFFFFFFu;
constexpr u32 kTimeOutMs = 30000;
constexpr u16 kSpeechTrade = 23;
constexpr u16 kWaitText = 4043, kRequestText = 4042, kAcceptText = 3401, kBackText = 3400;
constexpr u32 kDialogSound = 2, kAcceptSound = 1, kWithdrawSound = 3;
enum : i32 { kNone = 0, kAsking = 1, kAsked = 2, kTrading = 3, kPartnerAccepted = 5, kWaiting = 7 };

// otherId is the partner's player unit id, looked up when the partner speaks. The two dialog
// pointers may outlive their dialogs, so they are closed through CloseDialog and not directly.
struct TradeState {
  i32 state = kNone;
  u8 panelOpen = 0;
  u32 ownGold = 0;
  u32 otherGold = 0;
  char16_t otherName[16] = {};
  u32 otherId = 0;
  u32 closeTime = kNoTimeOut;
  UIDialog* waitDialog = nullptr;
  UIDialog* requestDialog = nullptr;
};
TradeState gTrade;
// Kept apart from gTrade.state: pressing the accept button sets accepted at once, while the state
// moves to kWaiting only when the button is let go over it.
TradePanelFlags gFlags;

// The session log gets a line each time the state or a gold changes.
struct Logged {
  // No trade state is -1, so the first LogTrade after a reset writes a line even when nothing is
  // under way.
  i32 state = -1;
  u32 own = 0, other = 0;
};
Logged gLogged;
void LogTrade() {
  if (gLogged.state == gTrade.state && gLogged.own == gTrade.ownGold && gLogged.other == gTrade.otherGold) return;
  gLogged = {gTrade.state, gTrade.ownGold, gTrade.otherGold};
  ClientLogEvent("trade state %d own %u other %u", gTrade.state, gTrade.ownGold, gTrade.otherGold);
}

// The gold travels as two 16-bit halves, high first: 70000 goes out as 1 and 4464 (1 * 65536 +
// 4464).
void Send(u16 code, u32 gold) {
  SendCmdWWW(0x4F, code, static_cast<u16>(gold >> 16), static_cast<u16>(gold & 0xFFFF));
}
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }
bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

// Closed only while it is still among the open dialogs: a session's end
// frees them all.
void CloseDialog(UIDialog** slot) {
  if (!*slot) return;
  // The stored pointer is only compared, not followed, so a dialog that was already freed does no
  // harm here; the slot is emptied whether or not it was found.
  for (UIDialog* d = DialogGetCurrent(); d; d = d->previous) {
    if (d != *slot) continue;
    DialogClose(d);
    break;
  }
  *slot = nullptr;
}

i32 OnWaitCancel() {
  Sound(kDialogSound);
  CloseDialog(&gTrade.waitDialog);
  gTrade.state = kWaiting;
  // Starts the time-out that TradeIsWaiting checks.
  gTrade.closeTime = PlatGetTickCount();
  Send(TRADE_REQ_CANCEL, 0);
  return 1;
}

i32 OnRequestAccept() {
  TradeOnRequestAccept();
  return 1;
}

i32 OnRequestRefuse() {
  Sound(kDialogSound);
  CloseDialog(&gTrade.requestDialog);
  Send(TRADE_REQ_CANCEL, 0);
  gTrade.state = kWaiting;
  gTrade.closeTime = PlatGetTickCount();
  return 1;
}

void ShowWaitDialog() {
  // A second wait would leave the first behind: it goes first.
  if (gTrade.waitDialog) {
    LogPrintf("A second trade wait dialog replaces the first.");
    CloseDialog(&gTrade.waitDialog);
  }
  // The same handler is given to the dialog itself and to its second line, so both ways out send
  // the cancel and enter kWaiting.
  gTrade.waitDialog = DialogCreate(320, 100, OnWaitCancel, OnWaitCancel, 0, 0, 1, 0, 0, 0, 1);
  if (!gTrade.waitDialog) return;
  DialogSetSelectStyle(gTrade.waitDialog, 1);
  DialogAddLine(gTrade.waitDialog, StringTableGetString(kWaitText), 15, 0, 0, 1, nullptr, 0);
  DialogAddLine(gTrade.waitDialog, StringTableGetString(kBackText), 15, 0, 0, 1, OnWaitCancel, 1);
  DialogSetSelection(gTrade.waitDialog, -1);
}

// Returns 0 when a request dialog is already up or none could be created; OnAsked then refuses the
// new request.
u32 ShowRequestDialog() {
  if (gTrade.requestDialog) return 0;
  gTrade.requestDialog = DialogCreate(320, 100, OnRequestRefuse, OnRequestRefuse, 0, 0, 1, 0, 0, 0, 1);
  if (!gTrade.requestDialog) return 0;
  DialogSetSelectStyle(gTrade.requestDialog, 1);
  DialogAddLine(gTrade.requestDialog, StringTableGetString(kRequestText), 15, 0, 0, 1, nullptr, 0);
  DialogAddLine(gTrade.requestDialog, StringTableGetString(kAcceptText), 15, 0, 0, 1, OnRequestAccept, 1);
  DialogAddLine(gTrade.requestDialog, StringTableGetString(kBackText), 15, 0, 0, 1, OnRequestRefuse, 1);
  DialogSetSelection(gTrade.requestDialog, -1);
  return 1;
}

// UI state 23 opened unless it is; false when the framework refused.
bool OpenWindow() {
  if (Open(UIStateTrade)) return true;
  return SetUIState(UIStateTrade, 0, 0) != 0 && Open(UIStateTrade);
}

void OnRegistered() {
  // Anything but an idle client cancels. TradeCancel then moves to kWaiting, or only repeats the
  // message when already there.
  if (gTrade.state != kNone) return TradeCancel();
  if (!Open(UIStateTrade)) {
    if (!OpenWindow()) return TradeCancel();
    TradeClearOtherChanged();
    gTrade.closeTime = kNoTimeOut;
  }
  // Set only once the window is open, so a failed opening goes through TradeCancel from state
  // none.
  gTrade.state = kAsking;
  ShowWaitDialog();
  TradeSetOpen(0);
}

void OnAsked() {
  if (gTrade.state != kNone) return TradeCancel();
  // The order matters: the open dialogs are counted before ShowRequestDialog adds its own, which
  // would otherwise be counted and refuse every request. A refusal here leaves the state at none,
  // so no answer is awaited and no time-out starts.
  if (GetCursorItem() || DialogGetOpenCount() || !ShowRequestDialog()) return Send(TRADE_REQ_CANCEL, 0);
  if (Open(UIStateChat)) return Send(TRADE_REQ_CANCEL, 0);
  if (!Open(UIStateTrade)) {
    if (!OpenWindow()) return TradeCancel();
    gTrade.closeTime = kNoTimeOut;
  }
  gTrade.state = kAsked;
  TradeSetOpen(0);
}

void OnPartnerAccepted() {
  if (!Open(UIStateTrade)) return;
  // The server is still answering, so a running time-out is stopped.
  gTrade.closeTime = kNoTimeOut;
  // Clears both acceptance flags, so the partner's has to be set after it, in the cases below.
  TradeSetOpen(1);
  switch (gTrade.state) {
    case kTrading:
      gTrade.state = kPartnerAccepted;
      TradeSetAccepted(0, 1);
      return;
    case kPartnerAccepted:
      TradeSetAccepted(0, 1);
      return;
    case kWaiting:
      return;
    default:
      TradeCancel();
  }
}

// The server's action 6: the trade begins or an offer changed. Both acceptances lapse and the
// state returns to kTrading from asking, partner accepted or waiting.
void OnWindowChanged() {
  if (!Open(UIStateTrade)) return;
  Send(TRADE_REQ_GOLD, gTrade.ownGold);
  gTrade.closeTime = kNoTimeOut;
  TradeSetOpen(1);
  switch (gTrade.state) {
    case kAsking:
      gTrade.otherGold = 0;
      TradeSetAccepted(0, 0);
      gTrade.state = kTrading;
      CloseDialog(&gTrade.waitDialog);
      return;
    // The asked side should already be in kTrading through TradeOnRequestAccept; still being in
    // kAsked means the request was not accepted here, and the trade is cancelled.
    case kAsked:
      TradeCancel();
      return;
    case kTrading:
      // TradeSetOpen(1) has just cleared both flags, playing the withdraw sound if one was set, so
      // this call adds no second sound.
      TradeSetAccepted(0, 0);
      return;
    // Leaving kWaiting also ends the wait: TradeIsWaiting answers 0 again and the player can
    // accept anew.
    case kPartnerAccepted:
    case kWaiting:
      TradeSetAccepted(0, 0);
      gTrade.state = kTrading;
      return;
    default:
      TradeCancel();
  }
}

void PartnerSpeaks() {
  // The partner may have no unit on this client, for instance when out of range; then nothing is
  // played.
  Unit* partner = FindClientUnit(gTrade.otherId, UNIT_PLAYER);
  if (partner) UnitSndPlayerSpeech(partner, kSpeechTrade);
}

}  // namespace

i32 TradeGetState() { return gTrade.state; }
u32 TradeGetOwnGold() { return gTrade.ownGold; }
u32 TradeGetOtherGold() { return gTrade.otherGold; }
const char16_t* TradeGetOtherName() { return gTrade.otherName; }
u32 TradeGetOtherId() { return gTrade.otherId; }
u32 TradeGetCloseTime() { return gTrade.closeTime; }
u32 TradeIsPanelOpen() { return gTrade.panelOpen; }
UIDialog* TradeGetWaitDialog() { return gTrade.waitDialog; }
UIDialog* TradeGetRequestDialog() { return gTrade.requestDialog; }
const TradePanelFlags& TradeGetPanelFlags() { return gFlags; }

// Sends nothing to the server. The gold amounts are left alone, since TradePanelOnOpen zeroes them
// when the window next opens.
void TradeReset() {
  CloseDialog(&gTrade.waitDialog);
  CloseDialog(&gTrade.requestDialog);
  gTrade.state = kNone;
  gTrade.closeTime = kNoTimeOut;
  gLogged = Logged{};
}

void TradePanelOnOpen() {
  gTrade.otherGold = 0;
  gTrade.ownGold = 0;
  gTrade.panelOpen = 1;
}

// A caller that wants the window gone without a message sets the state to none first. In kWaiting
// only the dialogs close and the window stays for the server's answer; in the other active states
// the window closes and a cancel is sent.
void TradePanelClose(u32 reopenInventory) {
  gTrade.panelOpen = 0;
  CloseDialog(&gTrade.waitDialog);
  CloseDialog(&gTrade.requestDialog);
  if (gTrade.state == kWaiting) return;
  if (Open(UIStateTrade)) {
    SetUIState(UIStateTrade, 1, 0);
    TradeClearOtherChanged();
    TradeSetOpen(0);
    InvSetPanelMode(10);
    Unit* player = GetPlayerUnit();
    if (player && !IsPlayerDead() && reopenInventory) SetUIState(UIStateInventory, 2, 0);
    if (Open(UIStateChat)) SetUIState(UIStateChat, 1, 0);
  }
  if (gTrade.state != kNone) {
    Send(TRADE_REQ_CANCEL, 0);
    gTrade.state = kNone;
  }
}

u32 TradeIsRequestPending() { return gTrade.state == kAsking || gTrade.state == kAsked ? 1 : 0; }

// Goes to kTrading without waiting for the server, so the action 6 that follows finds a running
// trade and not a pending request.
void TradeOnRequestAccept() {
  Sound(kDialogSound);
  CloseDialog(&gTrade.requestDialog);
  gTrade.state = kTrading;
  Send(TRADE_REQ_ACCEPT_REQUEST, 0);
  LogTrade();
}

void TradeOnRequestRefuse() { OnRequestRefuse(); }
void TradeOnWaitCancel() { OnWaitCancel(); }

void TradeCancel() {
  Send(TRADE_REQ_CANCEL, 0);
  // A repeated cancel is sent again but does not restart the 30 seconds, so pressing the key over
  // and over cannot put off the time-out.
  if (gTrade.state == kWaiting) return;
  gTrade.closeTime = PlatGetTickCount();
  gTrade.state = kWaiting;
  LogTrade();
}

// Leaves gFlags alone: the mouse handlers clear accepted themselves before calling this.
void TradeWithdraw() {
  Send(TRADE_REQ_WITHDRAW, 0);
  gTrade.state = kTrading;
  LogTrade();
}

void TradeSetGold(u32 amount) {
  // The amount is dropped in this case: ownGold keeps its old value and the player has to enter it
  // again.
  if (gTrade.state == kPartnerAccepted) {
    TradeWithdraw();
    return;
  }
  Unit* player = GetPlayerUnit();
  const i32 held = player ? StatsGetUnitStat(player, kGoldStat, 0) : 0;
  // A negative or missing stat counts as no gold. With 500 held, an offer of 800 becomes 500.
  if (amount > static_cast<u32>(held > 0 ? held : 0)) amount = static_cast<u32>(held > 0 ? held : 0);
  gTrade.ownGold = amount;
  Send(TRADE_REQ_GOLD, amount);
}

void TradeAccept() {
  gTrade.state = kWaiting;
  Send(TRADE_REQ_ACCEPT, gTrade.ownGold);
  // No time-out runs after an accept, since the partner may take any length of time to accept too.
  // Only cancelling or refusing starts one.
  gTrade.closeTime = kNoTimeOut;
  LogTrade();
}

// Not a plain query: the call that finds the time run out also closes the trade and leaves the
// game, and still returns 1.
u32 TradeIsWaiting() {
  if (gTrade.state != kWaiting) return 0;
  // Cancelled at tick 100000, the trade is given up at the first call after tick 130000.
  if (gTrade.closeTime != kNoTimeOut && PlatGetTickCount() > gTrade.closeTime + kTimeOutMs) {
    // The server never confirmed the end of the trade: the game is left.
    InvSetPanelMode(0);
    // Must come before TradePanelClose, which in kWaiting would return with the window still open.
    gTrade.state = kNone;
    TradePanelClose(0);
    LogPrintf("No answer to the trade's end in %u ms: leaving the game.", kTimeOutMs);
    SendLeaveGame();
    ClientSetQuitProgram(0);
    ClientSetLeaveRequested(1);
    ClientSetGameEnding();
  }
  return 1;
}

namespace {

void ServerAction(u32 action) {
  switch (action) {
    case 0: return OnRegistered();
    case 1: return OnAsked();
    case 2:
      // The state is not reset here, so TradePanelClose decides by it: in kWaiting the window
      // stays, in states 1 to 5 it closes and a cancel is sent back.
      TradeSetAccepted(0, 0);
      return TradePanelClose(0);
    case 5: return OnPartnerAccepted();
    case 6: return OnWindowChanged();
    case 9:
      if (Unit* player = GetPlayerUnit()) UnitSndPlayerSpeech(player, kSpeechTrade);
      return;
    case 10: return PartnerSpeaks();
    case 12:
      // With the state at none the window closes and no cancel goes out. Action 13 differs only in
      // asking for the inventory to be shown again.
      gTrade.state = kNone;
      return TradePanelClose(0);
    case 13:
      gTrade.state = kNone;
      return TradePanelClose(1);
    case 14: return TradeSetOtherChanged();
    case 15: return TradeClearOtherChanged();
    case 16: return StashOpenFromServer();
    case 17: return StashCloseFromServer();
    case 21: return CubeOpenFromServer();
    default: return;
  }
}

}  // namespace

void TradeOnServerAction(u32 action) {
  ServerAction(action);
  // Logged after the action, so one line covers all the changes it made; LogTrade stays silent
  // when there were none.
  LogTrade();
}

void TradeOnPartnerInfo(const char* name, u32 id) {
  // The sixteenth byte ends the name whatever it holds.
  u32 i = 0;
  // The cast through u8 keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9,
  // not 0xFFE9.
  for (; i < 15 && name[i]; ++i) gTrade.otherName[i] = static_cast<char16_t>(static_cast<u8>(name[i]));
  for (; i < 16; ++i) gTrade.otherName[i] = 0;
  gTrade.otherId = id;
}

// A non-zero whose means the player's own gold; the server's figure replaces what TradeSetGold
// stored.
void TradeOnGoldMessage(u32 whose, u32 amount) {
  if (whose)
    gTrade.ownGold = amount;
  else
    gTrade.otherGold = amount;
  LogTrade();
}

// ---- the window's flags ----

void TradeSetOpen(u32 open) {
  // Tested before the flags are cleared, so the sound plays only when an acceptance is really
  // lost.
  if (gFlags.accepted || gFlags.otherAccepted) Sound(kWithdrawSound);
  gFlags.accepted = gFlags.otherAccepted = 0;
  InvSetPanelMode(open ? 11 : 10);
  ViewSetShiftMode(open ? 3 : 0);
  gFlags.acceptPressed = gFlags.cancelPressed = gFlags.cancelArmed = 0;
  gFlags.open = open;
}

void TradeSetAccepted(u32 own, u32 other) {
  // The two sounds exclude each other: going from (0, 1) to (0, 0) plays the withdraw sound, from
  // (1, 0) to (1, 1) the accept sound, and setting the same values again plays nothing.
  if ((gFlags.accepted && !own) || (gFlags.otherAccepted && !other)) Sound(kWithdrawSound);
  if (own && other && !(gFlags.accepted && gFlags.otherAccepted)) Sound(kAcceptSound);
  gFlags.accepted = own;
  gFlags.otherAccepted = other;
}

void TradeSetOtherChanged() { gFlags.otherChanged = 1; }
void TradeClearOtherChanged() { gFlags.otherChanged = 0; }

// ---- the window ----

namespace {

constexpr u32 kDrawMode = 5;
constexpr u32 kClickSound = 0;
constexpr u16 kGoldLabel = 2215, kHoverAccept = 4131, kHoverCancel = 4130;
constexpr i32 kNameWidth = 112;

CelFile* gBackground = nullptr;

// The lower edge from which the window's buttons are measured: at height 480 with a panel offset
// of 0 it is 480.
i32 Bottom() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return UIGetPanelOffsetY() + h;
}
i32 Width() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return w;
}
void Consume(void* message) { CtrlPanelConsume(message); }
void DrawFrame(CelFile* cel, u32 frame, i32 x, i32 y) {
  if (cel) VqWinDrawCelFrame(cel, frame, x, y, kDrawMode);
}
bool OnInventoryClose(i32 x, i32 y) {
  const i32 w = Width(), ox = UIGetPanelOffsetX(), b = Bottom();
  // Measured from the right edge, borders included: on a 640 by 480 screen with no offsets, x 338
  // to 370 and y 384 to 416.
  return x >= w - ox - 302 && x <= w - ox - 270 && y >= b - 96 && y <= b - 64;
}
// Open with no trade, request or answer under way.
bool Idle() { return gTrade.state == kNone; }
void ClearButtons() {
  gFlags.acceptPressed = gFlags.cancelPressed = gFlags.cancelArmed = 0;
}
void LoadBackground() {
  if (!gBackground) gBackground = LoadUIImage("Panel\\trade");
}

// A name cut from its end until it fits the name box.
void DrawName(const char16_t* name, i32 x, i32 y) {
  char16_t text[32] = {};
  u32 n = 0;
  // Copies at most 31 characters; the zeroed buffer ends the text, and a null name draws as empty.
  for (; name && name[n] && n + 1 < 32; ++n) text[n] = name[n];
  while (n > 0 && VqWinGetTextWidth(text) > kNameWidth) text[--n] = 0;
  VqWinDrawText(text, x, y, 0, 0);
}

void DrawGoldLine(u32 amount, i32 y) {
  const i32 ox = UIGetPanelOffsetX();
  const char16_t* label = StringTableGetString(kGoldLabel);
  // Both texts are right-aligned by subtracting their width: the label ends at ox + 187, the
  // amount at ox + 292, so a 40 pixel wide number starts at ox + 252.
  VqWinDrawText(label, ox + 187 - VqWinGetTextWidth(label), y, 0, 0);
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", static_cast<i32>(amount));
  char16_t text[16] = {};
  for (u32 i = 0; digits[i] && i + 1 < 16; ++i) text[i] = static_cast<char16_t>(digits[i]);
  VqWinDrawText(text, ox + 292 - VqWinGetTextWidth(text), y, 0, 0);
}

}  // namespace

bool TradePointInAccept(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  // The borders do not count here: with no offsets at height 480 the button takes x 224 to 254 and
  // y 385 to 415.
  return ox + 223 < x && x < ox + 255 && b - 96 < y && y < b - 64;
}
bool TradePointInCancel(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  return ox + 275 < x && x < ox + 307 && b - 96 < y && y < b - 64;
}

void TradeInventoryOpen() { LoadBackground(); }

// Emptying the pointer lets LoadBackground load the picture again at the next opening or draw.
void TradeFreeBackground() {
  if (gBackground) FreeArchiveFile(gBackground);
  gBackground = nullptr;
}

void TradeOnMouseMove(void* message) {
  if (InvGetPanelMode() != 11) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  InvSetMousePos(x, y);
  // The belt hides the inventory panel beneath it but not the two offer grids, which are tested
  // without it.
  if ((!BeltIsPointOverAt(x, y) && InvPointInPanel(x, y)) || InvPointInTradeOwnGrid(x, y) ||
      InvPointInTradeOtherGrid(x, y)) {
    InvOnMouseMove(message);
    return;
  }
  InvResetSelection();
}

void TradeOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  const bool belt = BeltIsPointOverAt(x, y) != 0;
  if (InvGetPanelMode() != 11) {
    // A window with no trade behind it has only its close button.
    if (Idle() && !belt && OnInventoryClose(x, y)) {
      InvSetCloseButtonPressed(1);
      Consume(message);
    }
    return;
  }
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  // Tested before the panel, so a press on the close button is not handed on as an inventory
  // click.
  if (!belt && OnInventoryClose(x, y)) {
    InvSetCloseButtonPressed(1);
    Sound(kClickSound);
    Consume(message);
    return;
  }
  // The partner's grid is left out: it reacts to the mouse passing over it, but presses there are
  // not passed to the inventory.
  if (!belt && (InvPointInPanel(x, y) || InvPointInTradeOwnGrid(x, y))) {
    InvOnLeftButtonDown(message);
    return;
  }
  if (GetCursorItem()) {
    // An item let go outside the own offer changes the offer.
    ClearButtons();
    gFlags.accepted = 0;
    TradeWithdraw();
    Consume(message);
    return;
  }
  if (TradePointInAccept(x, y)) {
    // A press on a given acceptance takes it back at once. Otherwise accepted is only set here,
    // and the server hears of it when TradeOnLeftButtonUp finds both flags still set.
    gFlags.acceptPressed = 1;
    if (gFlags.accepted) {
      gFlags.accepted = 0;
      TradeWithdraw();
    } else {
      gFlags.accepted = 1;
      Sound(kClickSound);
    }
    Consume(message);
    return;
  }
  if (TradePointInCancel(x, y)) {
    gFlags.cancelArmed = gFlags.cancelPressed = 1;
    Sound(kClickSound);
    Consume(message);
    return;
  }
  if (InvPointInGoldButton(x, y)) {
    InvSetGoldButtonPressed(1);
    ClearButtons();
    Sound(kClickSound);
    Consume(message);
    return;
  }
  if (belt) ClearButtons();
}

void TradeOnLeftButtonUp(void* message) {
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (InvGetPanelMode() != 11) {
    if (Idle() && InvCloseButtonIsPressed() && OnInventoryClose(x, y)) {
      InvSetCloseButtonPressed(0);
      Consume(message);
      // The state is none here, so the window closes without a message.
      TradePanelClose(0);
    }
    return;
  }
  // Both are read before the close flag is cleared below, since the later tests need to know where
  // the press began.
  const bool closePressed = InvCloseButtonIsPressed() != 0;
  const bool goldPressed = InvGoldButtonIsPressed() != 0;
  InvSetCloseButtonPressed(0);
  const bool belt = BeltIsPointOverAt(x, y) != 0;
  // With an item on the cursor the close button does not end the trade.
  if (closePressed && !GetCursorItem() && !belt && OnInventoryClose(x, y)) {
    Consume(message);
    TradeCancel();
    return;
  }
  if (InvPointInTradeOwnGrid(x, y) || (!belt && InvPointInPanel(x, y))) {
    InvOnLeftButtonUp(message);
    return;
  }
  if (TradePointInAccept(x, y)) {
    if (gFlags.accepted && gFlags.acceptPressed) TradeAccept();
    gFlags.acceptPressed = 0;
    Consume(message);
    return;
  }
  if (TradePointInCancel(x, y)) {
    // Read before ClearButtons wipes the flags. Only a press that began on the button cancels;
    // letting go over it after pressing elsewhere does nothing.
    const bool armed = gFlags.cancelArmed && gFlags.cancelPressed;
    ClearButtons();
    Consume(message);
    if (armed) TradeCancel();
    return;
  }
  if (belt) {
    ClearButtons();
    return;
  }
  if (goldPressed && InvPointInGoldButton(x, y) && !GoldDialogIsOpen()) {
    InvSetGoldButtonPressed(0);
    Consume(message);
    GoldDialogOpen(GOLD_DIALOG_TRADE);
    return;
  }
  InvSetGoldButtonPressed(0);
  // An accept held and let go elsewhere takes the acceptance back.
  if (gFlags.acceptPressed && gFlags.accepted) {
    gFlags.accepted = 0;
    TradeWithdraw();
  }
  ClearButtons();
}

void TradeOnSwallowRight(void* message) {
  if (InvGetPanelMode() == 11) Consume(message);
}

// While the chat is open the key is consumed but neither the window nor the trade ends. With a
// trade under way outside panel mode 11 the key is passed on.
void TradeOnCancelKey(void* message) {
  if (Idle()) {
    // Nothing to cancel on the server's side: the window simply closes.
    Consume(message);
    if (!Open(UIStateChat)) TradePanelClose(0);
    return;
  }
  if (InvGetPanelMode() != 11) return;
  Consume(message);
  if (!Open(UIStateChat)) TradeCancel();
}

void TradeDrawFrame() {
  Unit* player = GetPlayerUnit();
  if (!player) return;
  LoadBackground();
  const i32 ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY(), b = Bottom();
  DrawFrame(gBackground, 0, ox, b - 224);
  DrawFrame(gBackground, 1, ox + 256, b - 224);
  DrawFrame(gBackground, 2, ox, b - 48);
  DrawFrame(gBackground, 3, ox + 256, b - 48);
  CelFile* buttons = UIGetBuySellButtonCel();
  // The upper button only shows the partner's acceptance; the lower two are the player's. Their y
  // of b - 64 is the lower edge of the rectangle that TradePointInAccept and TradePointInCancel
  // test.
  DrawFrame(buttons, gFlags.otherAccepted ? 17 : 16, ox + 275, b - 278);
  DrawFrame(buttons, gFlags.accepted || gFlags.acceptPressed ? 17 : 16, ox + 223, b - 64);
  DrawFrame(buttons, gFlags.cancelPressed ? 11 : 10, ox + 275, b - 64);
  // The grid page is shared inventory state, so it is put back after both offers are drawn. Both
  // pages are drawn from the player's own unit.
  const u8 page = InvGetGridPage();
  InvSetGridPage(INV_PAGE_TRADE_OTHER);
  InvDrawGridItems(player);
  InvSetGridPage(INV_PAGE_TRADE_OWN);
  InvDrawGridItems(player);
  InvSetGridPage(page);
  const FontId before = VqWinSetFont(1);
  DrawName(TradeGetOtherName(), ox + 16, 27 - oy);
  char16_t own[32] = {};
  if (player->eType == UNIT_PLAYER && player->uTypeData) {
    const char* name = UnitGetPlayerData(player)->szName;
    // Stops at the zero, after 31 characters or at the end of szName, whichever comes first.
    for (u32 i = 0; name[i] && i + 1 < 32 && i < sizeof(PlayerData::szName); ++i)
      own[i] = static_cast<char16_t>(static_cast<u8>(name[i]));
  }
  DrawName(own, ox + 16, 242 - oy);
  DrawGoldLine(gTrade.otherGold, 27 - oy + 168);
  DrawGoldLine(gTrade.ownGold, 242 - oy + 150);
  VqWinSetFont(before);
}

void TradeDraw() {
  const InvHoverState& hv = InvGetHoverState();
  const i32 mx = hv.mouseX, my = hv.mouseY, ox = UIGetPanelOffsetX(), oy = UIGetPanelOffsetY();
  // Only in states 3, 5 and 7, and not while the gold dialog is open.
  if (gTrade.state > kAsked && !GoldDialogIsOpen()) {
    // These rectangles count from the top of the screen, the press rectangles from the bottom.
    // They line up when oy is (480 - height) / 2: at height 600 and oy -60 the accept hover starts
    // at y 443 and its press area at 445.
    if (ox + 273 <= mx && mx <= ox + 307 && 168 - oy <= my && my <= 202 - oy)
      VqWinSetHoverText(StringTableGetString(kHoverAccept), ox + 239, 167 - oy, 0, 0);
    else if (ox + 221 <= mx && mx <= ox + 255 && 383 - oy <= my && my <= 417 - oy)
      VqWinSetHoverText(StringTableGetString(kHoverAccept), ox + 187, 382 - oy, 0, 0);
    else if (ox + 273 <= mx && mx <= ox + 307 && 383 - oy <= my && my <= 417 - oy)
      VqWinSetHoverText(StringTableGetString(kHoverCancel), ox + 263, 382 - oy, 0, 0);
  }
  Unit* player = GetPlayerUnit();
  GameRoom* room = player ? UnitGetRoom(player) : nullptr;
  // A player without a room counts as still in town, so the trade is not ended while the room is
  // unknown.
  if (!player || IsPlayerDead() || (room && !DungeonIsTownLevel(DungeonGetLevelId(room)))) {
    // Dying or leaving town ends the trade.
    if (Open(UIStateTrade)) {
      Send(TRADE_REQ_CANCEL, 0);
      SetUIState(UIStateTrade, 1, 0);
      TradeClearOtherChanged();
      TradeSetOpen(0);
      // Ends at none, not at kWaiting, so no answer is awaited and the time-out cannot make the
      // client leave the game.
      gTrade.state = kNone;
    }
    return;
  }
  // The pointer is tested as well because DialogCreate can fail and leave the state at kAsking
  // with no dialog.
  if (gTrade.state == kAsking && gTrade.waitDialog) DialogDraw(gTrade.waitDialog);
  if (gTrade.state == kAsked && gTrade.requestDialog) DialogDraw(gTrade.requestDialog);
}
