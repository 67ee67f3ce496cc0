// The client's trade states over a town room: the server's trade actions,
// partner and gold messages as they arrive, the request and wait dialogs,
// the messages the client answers with, and the time-out on the test clock.
#include "ItemPanelKit.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/trade.h"

namespace {

// Feeds the server's trade messages to the client and compares three things: the trade state, the
// codes the client sent back, and whether the window is open. The trade state is global, so it is
// reset before and after each test.
class TradeStates : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so without this check
    // the lines below would run on a room that was not set up.
    if (HasFatalFailure()) return;
    StatsSetUnitStat(m_player, 14, 500, 0);
    TradeReset();
  }
  void TearDown() override {
    TradeReset();
    ItemPanelKit::TearDown();
  }
};

TEST_F(TradeStates, TheServersActionsMoveTheStateAndTheAnswersFollow) {
  const struct Case {
    const char* what;
    std::vector<u8> actions;
    i32 state;
    std::vector<u16> sent;
    bool window;
  } cases[] = {
      {"asked by another", {1}, 2, {}, true},
      {"the own request registered", {0}, 1, {}, true},
      {"the window opens on the own request", {0, 6}, 3, {TRADE_REQ_GOLD}, true},
      {"an opening before the request was taken cancels", {1, 6}, 7, {TRADE_REQ_GOLD, TRADE_REQ_CANCEL}, true},
      {"the partner accepted", {0, 6, 5}, 5, {TRADE_REQ_GOLD}, true},
      // The same offer again within the send layer's repeat window stays home.
      {"a changed offer clears the partner's acceptance", {0, 6, 5, 6}, 3, {TRADE_REQ_GOLD}, true},
      {"a second request while trading cancels", {0, 6, 1}, 7, {TRADE_REQ_GOLD, TRADE_REQ_CANCEL}, true},
      {"closed", {0, 6, 12}, 0, {TRADE_REQ_GOLD}, false},
      {"closed with the inventory back", {0, 6, 13}, 0, {TRADE_REQ_GOLD}, false},
      {"closed by both acceptances cleared", {0, 6, 2}, 0, {TRADE_REQ_GOLD, TRADE_REQ_CANCEL}, false},
      {"an acceptance without a window", {5}, 0, {}, false},
      {"ignored codes", {3, 4, 7, 8, 11, 18, 19, 20, 22, 255}, 0, {}, false},
  };
  // Each case plays its actions in order from rest. For {0, 6, 5, 6} the state goes 1, 3, 5 and
  // back to 3, as the shorter cases in the table show step by step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the codes sent so far, so Codes() holds only this case's answers, in the order they
    // were sent.
    Clear();
    for (u8 a : c.actions) Action(a);
    EXPECT_EQ(TradeGetState(), c.state);
    EXPECT_EQ(Codes(), c.sent);
    EXPECT_EQ(GetUIState(UIStateTrade) != 0, c.window);
    // Back to rest for the next case.
    Action(12);
    TradeReset();
    // A window that is still up is shut by hand. The second argument of SetUIState is 1 to close
    // and 0 to open, which is easy to read the wrong way round.
    if (GetUIState(UIStateTrade)) SetUIState(UIStateTrade, 1, 0);
    Frames(1);
  }
}

TEST_F(TradeStates, TheDialogsLinesAnswerTheRequest) {
  Action(1);
  ASSERT_NE(TradeGetRequestDialog(), nullptr);
  EXPECT_EQ(TradeIsRequestPending(), 1u);
  Clear();
  // Accepting goes straight to state 3, the trading state, and drops the request dialog.
  // Cancelling the wait further down goes to 7 instead, where the client waits for the server to
  // end the trade.
  TradeOnRequestAccept();
  EXPECT_EQ(TradeGetRequestDialog(), nullptr);
  EXPECT_EQ(TradeGetState(), 3);
  EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_ACCEPT_REQUEST});
  EXPECT_EQ(TradeIsRequestPending(), 0u);

  // Closes the first trade so that the following 0 starts the player's own request from rest.
  Action(12);
  Action(0);
  ASSERT_NE(TradeGetWaitDialog(), nullptr);
  Clear();
  TradeOnWaitCancel();
  EXPECT_EQ(TradeGetWaitDialog(), nullptr);
  EXPECT_EQ(TradeGetState(), 7);
  EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_CANCEL});
}

TEST_F(TradeStates, ARequestMetWithAnItemInHandOrTheChatLineIsRefused) {
  const struct Case {
    const char* what;
    bool cursor, chat;
  } cases[] = {{"an item in hand", true, false}, {"the chat line open", false, true}};
  u32 id = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cursor)
      Dispatch(vqtest::ItemActionMessage(18, id++, 0xFF, 0,
                                         vqtest::ItemRecord("hp1", ITEM_CLIENT_CURSOR, 0xFF, 0, 0, 0, 0)));
    if (c.chat) SetUIState(UIStateChat, 0, 0);
    Clear();
    // The client refuses by itself: it sends the cancel at once and stays in state 0, without
    // showing the window or passing through state 7 as a refusal by the player does.
    Action(1);
    EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_CANCEL});
    EXPECT_EQ(TradeGetState(), 0);
    EXPECT_FALSE(GetUIState(UIStateTrade));
    SetCursorItem(nullptr);
    if (c.chat) SetUIState(UIStateChat, 1, 0);
    // If the dialog is up it is refused first, which can leave the state at 7, so the reset comes
    // after it.
    if (TradeGetRequestDialog()) TradeOnRequestRefuse();
    TradeReset();
  }
}

TEST_F(TradeStates, AcceptingWaitsForTheServerAndWithdrawingReturnsToTrading) {
  Action(0);
  Action(6);
  Clear();
  TradeAccept();
  EXPECT_EQ(TradeGetState(), 7);
  EXPECT_EQ(TradeIsWaiting(), 1u);
  // 0xFFFFFFFF means that no close time is set. Waiting on the partner may take as long as it
  // likes, while a refused request, also state 7, does get a time.
  EXPECT_EQ(TradeGetCloseTime(), 0xFFFFFFFFu) << "no time-out for an acceptance";
  Action(5);
  EXPECT_EQ(TradeGetState(), 7) << "the partner's acceptance changes nothing while waiting";
  TradeWithdraw();
  EXPECT_EQ(TradeGetState(), 3);
  EXPECT_EQ(Codes(), (std::vector<u16>{TRADE_REQ_ACCEPT, TRADE_REQ_WITHDRAW}));
  // Gold offered once the partner accepted withdraws instead.
  Action(5);
  ASSERT_EQ(TradeGetState(), 5);
  Clear();
  // With the partner's acceptance standing at state 5, the first call only sends the withdrawal
  // and leaves the gold at 0. The amount has to be set a second time to be taken.
  TradeSetGold(100);
  EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_WITHDRAW});
  EXPECT_EQ(TradeGetOwnGold(), 0u);
  TradeSetGold(100);
  EXPECT_EQ(TradeGetOwnGold(), 100u);
}

TEST_F(TradeStates, WithNoAnswerFor30SecondsTheGameIsLeft) {
  Action(1);
  TradeOnRequestRefuse();
  ASSERT_EQ(TradeGetState(), 7);
  ASSERT_NE(TradeGetCloseTime(), 0xFFFFFFFFu);
  // The limit is strict: at exactly 30000 ms the client still waits, and one millisecond later the
  // state falls to 0 and the game is ending.
  Advance(30000);
  EXPECT_EQ(TradeIsWaiting(), 1u);
  EXPECT_EQ(TradeGetState(), 7) << "30 s is not past";
  EXPECT_FALSE(ClientIsGameEnding());
  Advance(1);
  EXPECT_EQ(TradeIsWaiting(), 1u) << "state 7 answers 1 to the end";
  EXPECT_EQ(TradeGetState(), 0);
  EXPECT_TRUE(ClientIsGameEnding());
}

TEST_F(TradeStates, ThePartnersNameAndBothGoldsComeFromTheirMessages) {
  const struct Case {
    const char* what;
    std::string name;
    std::u16string want;
  } cases[] = {
      {"a short name", "Bob", u"Bob"},
      {"sixteen bytes keep fifteen", "Sixteen-chars-xx", u"Sixteen-chars-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is 1 + 16 + 4 = 21 bytes: the code, the name from byte 1 and the partner's id
    // from byte 17.
    std::vector<u8> m(21, 0);
    m[0] = 0x78;
    // A 16-byte name fills its field with no terminator, and the id's 7 comes right after it, so
    // the client must cut the name at 15 itself.
    std::memcpy(&m[1], c.name.data(), std::min<size_t>(16, c.name.size()));
    m[17] = 7;
    Dispatch(m);
    EXPECT_EQ(std::u16string(TradeGetOtherName()), c.want);
    EXPECT_EQ(TradeGetOtherId(), 7u);
  }
  const struct Gold {
    u8 whose;
    u32 amount;
    u32 own, other;
  } golds[] = {{1, 5000, 5000, 0}, {0, 77, 5000, 77}, {9, 1, 1, 77}};
  // The rows build on each other: an amount for one side leaves the other as it was, and a first
  // byte of 9 counts as the player's own, like 1. Amounts go low byte first, so 5000, 0x1388, is
  // sent as 0x88, 0x13, 0, 0.
  for (const Gold& g : golds) {
    Dispatch({0x79, g.whose, static_cast<u8>(g.amount), static_cast<u8>(g.amount >> 8), static_cast<u8>(g.amount >> 16),
              static_cast<u8>(g.amount >> 24)});
    EXPECT_EQ(TradeGetOwnGold(), g.own) << int(g.whose);
    EXPECT_EQ(TradeGetOtherGold(), g.other) << int(g.whose);
  }
}

// ---- the window ----

class TradePanel : public TradeStates {
 protected:
  // A trade under way: the window open on both offers.
  void Trading() {
    Action(0);
    Action(6);
    ASSERT_EQ(TradeGetState(), 3);
    ASSERT_EQ(InvGetPanelMode(), 11);
    // Opening the window makes the client send TRADE_REQ_GOLD; it is forgotten here so that a test
    // sees only the codes of its own clicks.
    Clear();
  }
  // Both buttons are found from the panel's left offset and the bottom edge, so the clicks follow
  // the panel when the screen size changes.
  void ClickAccept() { Click(UIGetPanelOffsetX() + 239, Bottom() - 80); }
  void ClickCancel() { Click(UIGetPanelOffsetX() + 291, Bottom() - 80); }
};

TEST_F(TradePanel, TheAcceptButtonAcceptsAndASecondPressWithdraws) {
  Trading();
  ClickAccept();
  EXPECT_EQ(TradeGetState(), 7);
  EXPECT_EQ(TradeGetPanelFlags().accepted, 1u);
  // The server has the acceptance and the partner's is still to come.
  Action(6);
  Clear();
  // After the second 6 the click sends an acceptance again, not a withdrawal, and that is the one
  // the press below takes back.
  ClickAccept();
  EXPECT_EQ(Codes(), (std::vector<u16>{TRADE_REQ_ACCEPT}));
  Clear();
  // Pressed again before the partner accepts: withdrawn.
  Post(PLAT_WM_LBUTTONDOWN, UIGetPanelOffsetX() + 239, Bottom() - 80, PLAT_MK_LBUTTON);
  EXPECT_EQ(Codes(), (std::vector<u16>{TRADE_REQ_WITHDRAW}));
  EXPECT_EQ(TradeGetPanelFlags().accepted, 0u);
  EXPECT_EQ(TradeGetState(), 3);
}

TEST_F(TradePanel, AnItemLetGoOutsideTheOwnOfferWithdrawsTheAcceptance) {
  Trading();
  // The ring is put in the player's hand by a server item message, and what that sends is
  // forgotten before the click that counts.
  Dispatch(vqtest::ItemActionMessage(18, 500, 0xFF, 0, vqtest::ItemRecord("rin", ITEM_CLIENT_CURSOR, 0xFF, 0, 0, 0, 0)));
  ASSERT_NE(GetCursorItem(), nullptr);
  Clear();
  // Above the partner's offer: not a place for the player's items.
  Click(UIGetPanelOffsetX() + 100, Bottom() - 300);
  EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_WITHDRAW});
  EXPECT_EQ(TradeGetState(), 3);
}

TEST_F(TradePanel, CancelButtonAndCancelKeysEndTheTradeAndTheServerClosesIt) {
  const struct Case {
    const char* what;
    u32 key;  // 0: the cancel button
  } cases[] = {{"the cancel button", 0}, {"Escape", PLAT_VK_ESCAPE}, {"Space", PLAT_VK_SPACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trading();
    if (c.key)
      Key(c.key);
    else
      ClickCancel();
    EXPECT_EQ(Codes(), std::vector<u16>{TRADE_REQ_CANCEL});
    EXPECT_EQ(TradeGetState(), 7);
    EXPECT_TRUE(GetUIState(UIStateTrade)) << "open until the server answers";
    // The window and the state wait for the server's 12. It also brings the trade back to rest,
    // which Trading() needs at the start of the next pass.
    Action(12);
    EXPECT_EQ(TradeGetState(), 0);
    EXPECT_FALSE(GetUIState(UIStateTrade));
    Frames(1);
  }
}

TEST_F(TradePanel, AWindowWithNoTradeBehindItClosesAndAsksNothing) {
  i32 w = 640, h = 480;
  // The close button belongs to the inventory on the right, so its x is counted back from the
  // screen's width instead of from the left.
  ClientGetScreenSize(&w, &h);
  const struct Case {
    const char* what;
    u32 key;  // 0: the inventory's close button
  } cases[] = {{"Escape", PLAT_VK_ESCAPE}, {"the close button", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window is opened directly, with no action from the server, so the state stays 0. Closing
    // it then takes effect at once and sends no cancel, unlike in the test above.
    ASSERT_NE(SetUIState(UIStateTrade, 0, 0), 0u);
    Clear();
    if (c.key)
      Key(c.key);
    else
      Click(w - UIGetPanelOffsetX() - 286, Bottom() - 80);
    EXPECT_FALSE(GetUIState(UIStateTrade));
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(TradeGetState(), 0);
  }
}

}  // namespace
