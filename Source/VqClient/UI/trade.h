// The client's side of the trade between players: the requests it sends
// (each a message 0x4F), the state they leave, the server's trade actions
// (0x77, which also open the stash and the cube), the partner's name (0x78)
// and gold (0x79), the request and wait dialogs and the time-out that leaves
// the game when the server never confirms a trade's end.
#pragma once

#include "Platform/PlatTypes.h"

// Codes of message 0x4F that the client sends.
enum : u16 {
  TRADE_REQ_CANCEL = 2,
  TRADE_REQ_ACCEPT_REQUEST = 3,
  TRADE_REQ_ACCEPT = 4,
  TRADE_REQ_WITHDRAW = 7,
  TRADE_REQ_GOLD = 8,
};

// The client's trade states: 0 none, 1 asked, 2 asked by another, 3
// trading, 5 the partner accepted, 7 waiting for the server's answer.
i32 TradeGetState();
u32 TradeGetOwnGold();
u32 TradeGetOtherGold();
const char16_t* TradeGetOtherName();
u32 TradeGetOtherId();
// When the player cancelled or refused; all bits set while no time-out runs.
u32 TradeGetCloseTime();
u32 TradeIsPanelOpen();
struct UIDialog;
UIDialog* TradeGetWaitDialog();
UIDialog* TradeGetRequestDialog();
// At a game's start: no trade.
void TradeReset();
// UI state 23's hooks: opened (no gold offered either side) and closed.
void TradePanelOnOpen();
void TradePanelClose(u32 reopenInventory);
// 1 while a request waits (states 1 and 2).
u32 TradeIsRequestPending();
// 1 in state 7; there it also runs the 30 s time-out.
u32 TradeIsWaiting();
// The request dialog's lines and the wait dialog's.
void TradeOnRequestAccept();
void TradeOnRequestRefuse();
void TradeOnWaitCancel();
// 0x4F (2, 0, 0); the server's answer is waited for.
void TradeCancel();
// 0x4F (7, 0, 0): back to trading.
void TradeWithdraw();
// The gold offer, cut to the player's gold: 0x4F (8, high, low); once the
// partner accepted, the acceptance is withdrawn instead.
void TradeSetGold(u32 amount);
// 0x4F (4, high, low of the gold offered); the server's answer is waited for.
void TradeAccept();

// The server's messages.
void TradeOnServerAction(u32 action);
// The name is cut at 15 characters.
void TradeOnPartnerInfo(const char* name, u32 id);
void TradeOnGoldMessage(u32 whose, u32 amount);

// The trade window's acceptance flags.
struct TradePanelFlags {
  u32 open, acceptPressed, accepted, cancelPressed, cancelArmed, otherAccepted, otherChanged;
};
const TradePanelFlags& TradeGetPanelFlags();
// The window in its open (1) or closed composition; the acceptances cleared.
void TradeSetOpen(u32 open);
void TradeSetAccepted(u32 own, u32 other);
void TradeSetOtherChanged();
void TradeClearOtherChanged();

// The trade window beside the inventory (panel mode 11): its accept and
// cancel buttons, the two offers' grids, names and gold.
bool TradePointInAccept(i32 x, i32 y);
bool TradePointInCancel(i32 x, i32 y);
void TradeInventoryOpen();
void TradeFreeBackground();
void TradeOnMouseMove(void* message);
void TradeOnLeftButtonDown(void* message);
void TradeOnLeftButtonUp(void* message);
// Right presses and releases are kept from the world while the window shows.
void TradeOnSwallowRight(void* message);
void TradeOnCancelKey(void* message);
// The left half, drawn before the inventory.
void TradeDrawFrame();
// Each frame while UI state 23 is open: the buttons' hover texts, the end of
// a trade when the player dies or leaves town, the request's dialogs.
void TradeDraw();
