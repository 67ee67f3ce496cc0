#include "VqClient/UI/trade.h"

#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Stats/Stats.h"

namespace {

constexpr i32 kGoldStat = 14;
enum : i32 { kNone = 0, kTrading = 3, kPartnerAccepted = 5, kWaiting = 7 };

struct TradeState {
  i32 state = kNone;
  u32 ownGold = 0;
};
TradeState gTrade;

void Send(u16 code, u32 gold) {
  SendCmdWWW(0x4F, code, static_cast<u16>(gold >> 16), static_cast<u16>(gold & 0xFFFF));
}

}  // namespace

i32 TradeGetState() { return gTrade.state; }
u32 TradeGetOwnGold() { return gTrade.ownGold; }
void TradeReset() { gTrade = TradeState{}; }

void TradeOnRequestAccept() {
  gTrade.state = kTrading;
  Send(TRADE_REQ_ACCEPT_REQUEST, 0);
}

void TradeCancel() {
  Send(TRADE_REQ_CANCEL, 0);
  gTrade.state = kWaiting;
}

void TradeSetGold(u32 amount) {
  if (gTrade.state == kPartnerAccepted) {
    TradeWithdraw();
    return;
  }
  Unit* player = GetPlayerUnit();
  const i32 held = player ? StatsGetUnitStat(player, kGoldStat, 0) : 0;
  if (amount > static_cast<u32>(held > 0 ? held : 0)) amount = static_cast<u32>(held > 0 ? held : 0);
  gTrade.ownGold = amount;
  Send(TRADE_REQ_GOLD, amount);
}

void TradeAccept() {
  gTrade.state = kWaiting;
  Send(TRADE_REQ_ACCEPT, gTrade.ownGold);
}
