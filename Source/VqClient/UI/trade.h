// The trade protocol's requests of the client: the answer to another
// player's request, the cancel, the gold offer and the acceptance, each a
// message 0x4F, with the trade state they leave. The trade window's buttons
// and dialogs call them.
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
// At a game's start: no trade, no gold offered.
void TradeReset();
// Another player's request taken: 0x4F (3, 0, 0), trading.
void TradeOnRequestAccept();
// 0x4F (2, 0, 0); the server's answer is waited for.
void TradeCancel();
// The gold offer, cut to the player's gold: 0x4F (8, high, low); once the
// partner accepted, the acceptance is withdrawn instead.
void TradeSetGold(u32 amount);
// 0x4F (4, high, low of the gold offered); the server's answer is waited for.
void TradeAccept();
