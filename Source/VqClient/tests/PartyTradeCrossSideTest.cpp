// Parties, relations, chat and trade across both sides: the client's own
// senders (the party roster's buttons, the trade requests, the chat record,
// the phrase key) reach the server's handlers, and what the server answers
// passes the client's cutter into its roster, its relation records and the
// modules the trade and text messages hand over to, so that the client's
// picture equals the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CrossSideClient.h"
#include "PartyKit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/PLAYER/PartyScreen.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kGoldStat = 14;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

std::vector<std::string> gTexts;
void KeepText(const char* line) { gTexts.emplace_back(line); }

class PartyTradeCrossSide : public srvtest::PartyKit {
 protected:
  void SetUp() override {
    PartyKit::SetUp();
    if (HasFatalFailure()) return;
    ann = Add("Ann", 12);
    bob = Add("Bob", 9);
    ASSERT_TRUE(ann && bob);
    StatsSetUnitStat(ann, STATS_GOLD, 200, 0);
    StatsSetUnitStat(bob, STATS_GOLD, 900, 0);
    gSent.clear();
    gTexts.clear();
    ClientSetTransportSend(Catch);
    SendResetLastMessage();
    CrossSideResetClientSettings();
    ClientGameInit();
    TradeReset();
    HandOverClear();
    TextSetReportHook(KeepText);
    // Ann's client as its join left it: her own unit with her id and gold.
    m_own = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    m_own->dwUnitId = ann->dwUnitId;
    m_own->dwMode = PLRMODE_TOWNNEUTRAL;  // alive: the trade window may open
    StatsAllocUnitList(m_own, 0, nullptr, nullptr, __FILE__, __LINE__);
    StatsSetUnitStat(m_own, kGoldStat, 200, 0);
    SetPlayerUnit(m_own);
    PlayerListJoin(m_game, ann);
    PlayerListJoin(m_game, bob);
    // The roster's entries as the join introduces the players (0x5B).
    SCmdSendPlayerInfo(ClientOf(ann), bob, ClientOf(bob));
    SCmdSendPlayerInfo(ClientOf(ann), ann, ClientOf(ann));
    Deliver();
    ASSERT_NE(RosterFind(bob->dwUnitId), nullptr) << "the join's roster messages";
    ASSERT_NE(RosterGetOwnEntry(), nullptr);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    if (m_own) UnitFree(m_own, __FILE__, __LINE__);
    TextSetReportHook(nullptr);
    ClientShutdown();
    ClientSetTransportSend(nullptr);
    PartyKit::TearDown();
  }
  // Every block the server queued for Ann's client, cut by the client (a
  // rebuild, 0x92, of a unit the client does not hold only passes the cutter).
  void Deliver() {
    ClientRecord* own = ClientOf(ann);
    for (ClientMessageBlock* b = ClientQueueGetHead(own); b; b = b->pNext)
      DispatchServerMessages(b->abData, static_cast<i32>(b->nUsed));
    ClientQueueFreeAll(own);
  }
  // What Ann's client sent since the last call, handed to the server as hers;
  // the handlers' results.
  std::vector<i32> Forward() {
    std::vector<i32> results;
    for (const std::vector<u8>& m : gSent)
      results.push_back(PlrMsgDispatch(m_game, ann, m.data(), static_cast<u32>(m.size())));
    gSent.clear();
    return results;
  }
  // One request of Ann's client, handled: its first byte and the result.
  void Request(u8 id) {
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0][0], id);
    EXPECT_EQ(Forward(), std::vector<i32>{0});
  }
  bool Shown(const std::string& part) {
    return std::any_of(gTexts.begin(), gTexts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  static std::string Texts() {
    std::string all;
    for (const std::string& t : gTexts) all += t + "\n";
    return all;
  }
  std::vector<u8> ChatKinds(Unit* p) {
    std::vector<u8> kinds;
    for (const auto& m : GotOf(p, 0x26)) kinds.push_back(m[1]);
    return kinds;
  }
  static u32 ServerState(Unit* p) { return UnitGetPlayerData(p)->dwTradeState; }
  void SendChat(u8 id, u8 kind, const char* text, const char* name) {
    ChatCommand c{};
    c.id = id;
    c.first = kind;
    std::snprintf(c.text, sizeof(c.text), "%s", text);
    std::snprintf(c.name, sizeof(c.name), "%s", name);
    SendChatCmd(&c);
  }

  Unit* ann = nullptr;
  Unit* bob = nullptr;
  Unit* m_own = nullptr;
};

TEST_F(PartyTradeCrossSide, TheRostersPartyButtonsFormAndLeaveThePartyTheServerKeeps) {
  RosterEntry* toBob = RosterFind(bob->dwUnitId);
  ASSERT_EQ(RosterGetPartyState(toBob), 0u);
  RosterPartyButton(toBob);  // the invite
  Request(0x5E);
  EXPECT_EQ(PlayerListGetPartyState(ann, bob), 4u);
  Deliver();
  EXPECT_EQ(RosterGetPartyState(RosterFind(bob->dwUnitId)), 4u) << "0x8B";

  const u32 id = ann->dwUnitId;
  const u8 accept[7] = {0x5D, PARTYSCREEN_ACCEPT, 0, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)};
  ASSERT_EQ(PlrMsgDispatch(m_game, bob, accept, 7), 0);
  const u16 party = SUnitGetPartyId(ann);
  ASSERT_EQ(party, 3);
  ASSERT_EQ(SUnitGetPartyId(bob), party);
  Deliver();
  EXPECT_EQ(RosterGetOwnEntry()->partyId, party) << "0x8D of Ann";
  EXPECT_EQ(RosterFind(bob->dwUnitId)->partyId, party) << "0x8D of Bob";
  EXPECT_TRUE(RosterAreInSameParty(ann->dwUnitId, bob->dwUnitId));
  EXPECT_EQ(RosterGetPartyState(RosterFind(bob->dwUnitId)), PlayerListGetPartyState(ann, bob)) << "0x8B";

  RosterLeavePartyAndNotify();
  Request(0x5E);
  EXPECT_EQ(SUnitGetPartyId(ann), 0xFFFF);
  Deliver();
  EXPECT_EQ(RosterGetOwnEntry()->partyId, ROSTER_NO_PARTY);
  EXPECT_EQ(RosterFind(bob->dwUnitId)->partyId, SUnitGetPartyId(bob) == 0xFFFF ? ROSTER_NO_PARTY : SUnitGetPartyId(bob));
}

TEST_F(PartyTradeCrossSide, HostilityTheRosterDeclaresIsTheServersRelationOnBothSides) {
  RosterToggleHostile(RosterFind(bob->dwUnitId));
  Request(0x5D);
  EXPECT_NE(PlayerListTestRelationFlags(ann, bob->dwUnitId, PLAYERLIST_HOSTILE), 0u);
  Deliver();
  RosterEntry* toBob = RosterFind(bob->dwUnitId);
  EXPECT_NE(RosterOwnIsHostileTo(toBob), 0u);
  // The server's word of Bob toward Ann reached her relation records too.
  EXPECT_EQ(RosterIsHostileToOwn(toBob) != 0, PlayerListTestRelationFlags(bob, ann->dwUnitId, PLAYERLIST_HOSTILE) != 0);
  EXPECT_TRUE(RosterPlayersAreHostile(ann->dwUnitId, bob->dwUnitId));
}

TEST_F(PartyTradeCrossSide, TheTradeRequestsMoveTheServersTradeAndItsAnswersReachTheClient) {
  PlrTradeRequest(m_game, bob, ann);
  ASSERT_EQ(ServerState(ann), 2u);
  Deliver();
  EXPECT_EQ(TradeGetState(), 2) << "0x77: asked by another";
  EXPECT_NE(TradeGetRequestDialog(), nullptr);
  EXPECT_TRUE(GetUIStateUnchecked(UIStateTrade));

  TradeOnRequestAccept();
  Request(0x4F);
  EXPECT_EQ(ServerState(ann), 3u);
  EXPECT_EQ(ServerState(bob), 3u);
  Deliver();
  EXPECT_EQ(TradeGetState(), 3) << "0x77: the window opens";
  EXPECT_EQ(TradeGetRequestDialog(), nullptr);
  EXPECT_EQ(std::u16string(TradeGetOtherName()), u"Bob") << "0x78";
  EXPECT_EQ(TradeGetOtherId(), bob->dwUnitId) << "0x78";
  // The opened window states the offer it holds.
  Request(0x4F);

  // More gold than she holds is offered as what she holds.
  TradeSetGold(5000);
  ASSERT_EQ(gSent.size(), 1u);
  const std::vector<u8> gold = gSent[0];
  EXPECT_EQ(gold, (std::vector<u8>{0x4F, 8, 0, 0, 0, 200, 0}));
  EXPECT_EQ(Forward(), std::vector<i32>{0});
  ASSERT_NE(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord->dwOfferedGold, 200u);
  Deliver();
  EXPECT_EQ(TradeGetOwnGold(), 200u) << "0x79 of her own offer";

  TradeAccept();
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], (std::vector<u8>{0x4F, 4, 0, 0, 0, 200, 0}));
  Forward();
  EXPECT_EQ(TradeGetState(), 7);

  TradeCancel();
  Request(0x4F);
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord, nullptr);
  EXPECT_EQ(StatsGetUnitStat(ann, STATS_GOLD, 0), 200);
  Deliver();
  EXPECT_EQ(TradeGetState(), 0) << "0x77: closed";
  EXPECT_FALSE(GetUIStateUnchecked(UIStateTrade));
}

TEST_F(PartyTradeCrossSide, ChatRecordsAndThePhraseKeyReachTheRelayAndItsAnswersTheTextModule) {
  SendChat(0x14, 0, "over her head", "");
  Request(0x14);
  EXPECT_NE(ann->pOverheadMsg, nullptr);

  Drain();
  SendChat(0x15, 1, "hello all", "");
  Request(0x15);
  EXPECT_EQ(ChatKinds(bob), std::vector<u8>{1});
  Deliver();
  EXPECT_TRUE(Shown("hello all")) << "0x26 kind 1 reached the text module";

  SendChat(0x15, 2, "just you", "bob");
  Request(0x15);
  EXPECT_EQ(ChatKinds(bob), std::vector<u8>{2});
  // The echo, 0x26 kind 6, goes to Ann alone.
  EXPECT_EQ(ChatKinds(ann), std::vector<u8>{6});

  // Ann sees her whisper with its target's name.
  gTexts.clear();
  SendChat(0x15, 2, "only you", "Bob");
  Request(0x15);
  Deliver();
  EXPECT_TRUE(std::any_of(gTexts.begin(), gTexts.end(),
                          [](const std::string& t) { return t.find("Bob") < t.find("only you") && t.find("only you") != std::string::npos; }))
      << "the echo, 0x26 kind 6:\n" << Texts();
  // So does the server's own text, which has no speaker either.
  PlrMsgBroadcastSystemText(m_game, 0, "the gates open");
  Deliver();
  EXPECT_TRUE(Shown("the gates open")) << "0x26 kind 4:\n" << Texts();

  gTexts.clear();
  SendChat(0x15, 2, "anyone?", "Nobody");
  Request(0x15);
  Deliver();
  EXPECT_TRUE(Shown("Nobody")) << "0x5A kind 4 names the absent player:\n" << Texts();

  KeyCommandGet(CmdSay1).down();
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0][0], 0x3F);
  const u16 phrase = static_cast<u16>(gSent[0][1] | gSent[0][2] << 8);
  EXPECT_EQ(Forward(), std::vector<i32>{0});
  EXPECT_EQ(UnitGetPlayerData(ann) != nullptr, true);
  EXPECT_GE(phrase, 25);
  EXPECT_LE(phrase, 32);
  EXPECT_EQ(ann->dwFlags & 0x400u, 0x400u) << "the phrase waits to be sent as the player's event";
}

}  // namespace
