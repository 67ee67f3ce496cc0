// Trade between two players in town: the request and its notices, the
// screen, offers of items and gold, the exchange, and every road back to the
// items and gold each had before; a trading player can take nothing out of
// his inventory but through the offer, and a finished trade is saved for
// both players at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "ItemKit.h"
#include "PartyKit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqTest.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "net/SRC/NetServerMsg.h"

namespace {

using Key = std::tuple<u32, u32, i32>;  // code, seed, quality
// The stat that Give writes for a tome's charges; a quantity of 0 leaves the item's own value
// untouched.
constexpr i32 kStatQuantity = 70;

// The fixture puts two players in one game and drives the trade through PlrTradeRequest and the
// 0x4F message. It then compares their items by key and their gold by value. Ann starts with a
// helm and 100 gold, Bob with a cap and 5000. A test that changes the starting items must take the
// keys again before it calls ExpectAsBefore.
class PlayerTrade : public srvtest::PartyKit {
 protected:
  void SetUp() override {
    PartyKit::SetUp();
    ann = Add("Ann");
    bob = Add("Bob");
    ASSERT_TRUE(ann && bob);
    helm = Give(ann, "hlm");
    ASSERT_NE(helm, nullptr);
    Give(bob, "cap");
    StatsSetUnitStat(bob, STATS_GOLD, 5000, 0);
    StatsSetUnitStat(ann, STATS_GOLD, 100, 0);
    // The keys are taken last, once both players hold their starting items; these lists are what a
    // trade that ends without an exchange must lead back to.
    m_before = Keys(ann);
    m_beforeBob = Keys(bob);
    // The new items' announcements go out, so nothing is pending.
    Frames(1);
    Drain();
  }
  // Creates an item and places it in the player's main grid. It returns null both when creation
  // fails and when the grid has no room, and
  // AnOfferWithoutRoomOnTheOtherSideResetsBeforeAnythingMoves uses the null to tell that the grid
  // is full.
  Unit* Give(Unit* p, const char* code, i32 quantity = 0) {
    ItemCreateParams params = srvtest::ItemParams(m_game, code, 2, 5);
    params.nUnitSeed = 7 + m_made;
    // The count is raised on its second use, so both seeds of an item come from the same count:
    // the first item gets 7 and 100, the next 8 and 101. Two items of one code therefore never
    // share their creation seeds.
    params.nItemSeed = 100 + m_made++;
    Unit* item = ItemsCreateItem(m_game, &params, 1);
    if (!item) return nullptr;
    if (quantity) StatsSetUnitStat(item, kStatQuantity, quantity, 0);
    // The page must be set before the placement. Page 0 is the main grid, page 2 holds a player's
    // own offer and page 1 shows the partner's.
    ITEMSDataSetPage(item, 0);
    return ItemModeAutoPlaceInPage(m_game, p, item, 0, 0, __FILE__, __LINE__) ? item : nullptr;
  }
  // Lists the whole inventory whatever the page, so a leftover copy of the partner's offer would
  // show up as an extra key. The unit id is not part of a key, so an item rebuilt under another id
  // still compares equal. Sorting removes the effect of list order, which changes when items move.
  static std::vector<Key> Keys(Unit* p) {
    std::vector<Key> keys;
    for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
      keys.emplace_back(ITEMSGetCode(i), i->dwInitSeed, ITEMSGetQuality(i));
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // Only stored items count, since an item on the cursor can still carry the number of the page it
  // came from. The result is not sorted, which is enough for the lists of one key or none it is
  // compared with.
  static std::vector<Key> OnPageKeys(Unit* p, u8 page) {
    std::vector<Key> keys;
    for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
      if (i->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(i) == page)
        keys.emplace_back(ITEMSGetCode(i), i->dwInitSeed, ITEMSGetQuality(i));
    return keys;
  }
  // An item on the cursor back into the grid.
  void PutBack(Unit* p, Unit* item) {
    // A withdrawn offer still carries page 2 while it is on the cursor; without this line it would
    // be sent back to the offer page.
    ITEMSDataSetPage(item, 0);
    ASSERT_TRUE(ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, p, item->dwUnitId, 0, 0, 1, 1, nullptr));
  }
  // Returns a reference, so the timer test can force a state as well as read it.
  static u32& StateOf(Unit* p) { return UnitGetPlayerData(p)->dwTradeState; }
  // The act boss of quest 23 dies beside Ann, with nobody as its killer.
  void KillActBoss() {
    // The quests must exist before this is called. The boss takes Ann's position and room, and the
    // null passed with the death event means that no killer is known.
    Unit* boss = SUnitCreate(m_game, UNIT_MONSTER, 243, UnitGetX(ann), UnitGetY(ann), UnitGetRoom(ann),
                             SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(boss, nullptr);
    QuestsNotifySpecialUnit(m_game, boss, 23);
    QuestsTriggerEvent8(m_game, boss, nullptr);
  }
  // Sends the seven-byte trade message. The action is little-endian, but the argument goes as two
  // words with the high word first, each little-endian: 500 (0x1F4) becomes 00 00 F4 01, and 70000
  // (0x11170) becomes 01 00 70 11.
  void Action(Unit* p, i32 action, u32 argument = 0) {
    const u8 m[7] = {0x4F, u8(action), u8(action >> 8), u8(argument >> 16), u8(argument >> 24), u8(argument),
                     u8(argument >> 8)};
    // Zero means that the message was taken, not that the trade goes on: an offer of more gold
    // than one has also returns 0 and ends the trade. Tests that expect a refusal call
    // PlrMsgDispatch themselves and look for 3.
    ASSERT_EQ(PlrMsgDispatch(m_game, p, m, 7), 0);
  }
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) SrvGameFrame(m_game);
  }
  // Ann asks Bob, Bob accepts: the screen is open on both sides.
  void Open() {
    // The asker goes to state 1 and the one asked to 2; the acceptance brings them to 3 and gives
    // each a trade record. A failed assertion here leaves only this helper, so the calling test
    // still runs on.
    PlrTradeRequest(m_game, ann, bob);
    ASSERT_EQ(StateOf(ann), 1u);
    ASSERT_EQ(StateOf(bob), 2u);
    Action(bob, TRADE_ACTION_ACCEPT_REQUEST);
    ASSERT_EQ(StateOf(ann), 3u);
    ASSERT_NE(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
    ASSERT_NE(UnitGetPlayerData(bob)->pTradeRecord, nullptr);
  }
  // The item from the player's grid onto his offer page.
  void Offer(Unit* p, Unit* item) {
    // The item goes from the grid to the cursor and from there to page 2. Its page is changed
    // while it is on the cursor, between the two moves, so the placement already sees the offer
    // page.
    BOOL out = 0;
    ASSERT_TRUE(ItemModeTakeStoredItem(m_game, p, item->dwUnitId, &out, 1, 0, nullptr, 0));
    ITEMSDataSetPage(item, 2);
    ASSERT_TRUE(ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, p, item->dwUnitId, 0, 0, 1, 1, nullptr));
  }
  // Eight frames are enough for the short-lived states to run out, for example 5 to 6 to 3 after a
  // reset, or 9 to 10 to 0 after an ending.
  void Settle() { Frames(8); }
  // The code is the second byte of each 0x77 message. GotOf hands a message over only once, so a
  // second call sees only what came since the first.
  std::vector<u8> Codes(Unit* p) {
    std::vector<u8> codes;
    for (const auto& m : GotOf(p, 0x77)) codes.push_back(m[1]);
    return codes;
  }
  static bool Has(const std::vector<u8>& v, u8 x) { return std::find(v.begin(), v.end(), x) != v.end(); }
  // The gold is compared with the amounts from SetUp, so this holds only where the purses were
  // left at 100 and 5000 or were restored to them.
  void ExpectAsBefore() {
    EXPECT_EQ(Keys(ann), m_before);
    EXPECT_EQ(Keys(bob), m_beforeBob);
    EXPECT_EQ(Gold(ann), 100);
    EXPECT_EQ(Gold(bob), 5000);
  }

  Unit* ann = nullptr;
  Unit* bob = nullptr;
  Unit* helm = nullptr;
  // Counts the items made so far and sets the seeds of the next one.
  u32 m_made = 0;
  std::vector<Key> m_before, m_beforeBob;
};

TEST_F(PlayerTrade, BothAcceptingExchangesTheOffersAndTheGold) {
  Open();
  // The key is built before the helm changes hands; after that the test identifies the helm by key
  // and no longer by pointer.
  const Key helmKey{ITEMSGetCode(helm), helm->dwInitSeed, ITEMSGetQuality(helm)};
  Offer(ann, helm);
  // Bob sees a copy of the helm on his page 1.
  EXPECT_EQ(OnPageKeys(bob, 1), std::vector<Key>{helmKey});
  Action(bob, TRADE_ACTION_OFFER_GOLD, 500);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord->dwOfferedGold, 500u);
  // The acceptances are to start from state 3, so frames run until both sides are back there after
  // the offers.
  Settle();
  ASSERT_EQ(StateOf(ann), 3u);
  ASSERT_EQ(StateOf(bob), 3u);
  // Empties the queues, so the codes checked below can only come from the acceptances.
  Drain();
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_EQ(StateOf(ann), 4u);
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_PARTNER_ACCEPTED));
  // The first acceptance only waits in state 4. The second one carries out the exchange inside its
  // own message: the codes are sent and both records are gone before another frame runs.
  Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_TRUE(Has(Codes(ann), TRADE_CODE_DONE));
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_DONE));
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord, nullptr);
  // Bob's 500 moves across: 100 + 500 = 600 and 5000 - 500 = 4500.
  EXPECT_EQ(Gold(ann), 600);
  EXPECT_EQ(Gold(bob), 4500);
  // Bob's expected list has the helm exactly once, so a copy left behind on page 1 would fail the
  // comparison. It is sorted again because Keys returns a sorted list.
  std::vector<Key> bobNow = m_beforeBob;
  bobNow.push_back(helmKey);
  std::sort(bobNow.begin(), bobNow.end());
  EXPECT_EQ(Keys(bob), bobNow);
  std::vector<Key> annNow = m_before;
  annNow.erase(std::find(annNow.begin(), annNow.end(), helmKey));
  EXPECT_EQ(Keys(ann), annNow);
  EXPECT_FALSE(SUnitGetInteractTarget(ann, nullptr, nullptr));
  Settle();
  EXPECT_EQ(StateOf(ann), 0u);
  EXPECT_EQ(StateOf(bob), 0u);
}

// A tome's charges belong to whoever carries it: after a finished trade the
// receiver has his own and the tome's, the giver none; every road back
// leaves both with what they had, and their clients are told so.
enum class TomeRoad { kExchange, kCancel, kFailedExchange, kWithdrawnThenCancel };
// One road through the trade and the charges each player must have at its end, which are also the
// last charges his client must have been told.
struct TomeCase {
  TomeRoad road;
  i32 ann, bob;  // charges after
};

class PlayerTradeTome : public PlayerTrade, public ::testing::WithParamInterface<TomeCase> {};

TEST_P(PlayerTradeTome, TheTomesChargesFollowItAndARoadBackLeavesThemWhereTheyWere) {
  const TomeCase& c = GetParam();
  Unit* tome = Give(ann, "tbk", 12);
  ASSERT_NE(tome, nullptr);
  ASSERT_NE(Give(bob, "tbk", 3), nullptr);
  // A negative result means that the book has no skill, and the lookups below would then mean
  // nothing.
  const i32 skill = ItemModeGetBookSkill(tome);
  ASSERT_GE(skill, 0);
  // A player without the skill counts as 0 charges, which is what the giver has after the
  // exchange.
  auto charges = [&](Unit* p) {
    Skill* s = SkillsGetSkillByIdAndOwner(p, skill, -1);
    return s ? SkillsGetQuantity(s) : 0;
  };
  ASSERT_EQ(charges(ann), 12);
  ASSERT_EQ(charges(bob), 3);
  Frames(1);
  Open();
  Offer(ann, tome);
  // The copy on Bob's page 1 is Ann's, not his.
  EXPECT_EQ(charges(bob), 3);
  EXPECT_EQ(charges(ann), 12);
  // On the failing road the purse drops to 600 later, so this offer of 700 can no longer be paid.
  Action(bob, TRADE_ACTION_OFFER_GOLD, 700);
  Settle();
  // From here on only messages of the chosen road are seen, so the check of the 0x22 messages
  // proves that the road itself told the client, even where the number did not change.
  Drain();
  switch (c.road) {
    case TomeRoad::kExchange:
      Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
      Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
      break;
    case TomeRoad::kFailedExchange:
      StatsSetUnitStat(bob, STATS_GOLD, 600, 0);
      Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
      Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
      // A failed exchange keeps the trade open: the state is 5 and the record stays, which the
      // check after the switch takes into account.
      ASSERT_EQ(StateOf(ann), 5u);
      break;
    case TomeRoad::kWithdrawnThenCancel: {
      BOOL out = 0;
      Unit* offered = nullptr;
      // Finds the offer by its page; one item was offered, so there is one match.
      for (Unit* i = INVENTORYGetFirstItem(ann->pInventory); i; i = INVENTORYGetNextItem(i))
        if (i->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(i) == 2) offered = i;
      ASSERT_NE(offered, nullptr);
      ASSERT_TRUE(ItemModeTakeStoredItem(m_game, ann, offered->dwUnitId, &out, 1, 0, nullptr, 0));
      // With the tome on Ann's cursor and no longer offered, Bob still has only his own 3 charges.
      EXPECT_EQ(charges(bob), 3);
      PutBack(ann, offered);
      Settle();
      Action(bob, TRADE_ACTION_CANCEL);
      break;
    }
    case TomeRoad::kCancel:
      Action(bob, TRADE_ACTION_CANCEL);
      break;
  }
  Settle();
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord == nullptr, c.road != TomeRoad::kFailedExchange);
  EXPECT_EQ(charges(ann), c.ann);
  EXPECT_EQ(charges(bob), c.bob);
  for (auto [p, want] : {std::pair{ann, c.ann}, std::pair{bob, c.bob}}) {
    // The last message about this skill wins. The start value of -1 cannot come from a single
    // byte, so a client that was told nothing fails the test.
    i32 told = -1;
    for (const auto& m : GotOf(p, 0x22))
      if ((m[NetMsgSkillItemInfo::kWord] | (m[NetMsgSkillItemInfo::kWord + 1] << 8)) == skill)
        told = m[NetMsgSkillItemInfo::kByte];
    EXPECT_EQ(told, want) << UnitGetPlayerData(p)->szName;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, PlayerTradeTome,
                         ::testing::Values(TomeCase{TomeRoad::kExchange, 0, 3 + 12}, TomeCase{TomeRoad::kCancel, 12, 3},
                                           TomeCase{TomeRoad::kFailedExchange, 12, 3},
                                           TomeCase{TomeRoad::kWithdrawnThenCancel, 12, 3}));

// The act boss of quest 23 dead forbids trades in a classic game only; a
// classic game whose quests lack quest 23 is locked too.
TEST_F(PlayerTrade, TheQuestLockForbidsRequestsAndAcceptancesInAClassicGame) {
  struct Case {
    u32 expansion;
    bool dropQuest;
    u8 lockByte;
    bool opens;
  };
  // The first three rows are classic games: open with the boss alive, locked with him dead, locked
  // without the quest. The last two repeat both locks in an expansion game, where neither counts.
  const Case cases[] = {
      {0, false, 0, true}, {0, false, 1, false}, {0, true, 0, false}, {1, false, 1, true}, {1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expansion " << c.expansion << " drop " << c.dropQuest << " lock "
                                    << int(c.lockByte));
    // The quests are built anew for each case and freed at its end, so a boss killed in one case
    // does not lock the next.
    QuestsCreateAll(m_game);
    QuestControl* q = QuestsGetQuest(m_game, 23);
    ASSERT_NE(q, nullptr);
    if (c.lockByte) KillActBoss();
    const u32 keepId = q->dwQuestId;
    // Changing the id hides the quest from a search for 23 without unlinking it. The id is put
    // back before QuestsFreeAll.
    if (c.dropQuest) q->dwQuestId = 0xFFFF;
    const u32 keepExpansion = m_game->bExpansion;
    m_game->bExpansion = c.expansion;
    PlrTradeRequest(m_game, ann, bob);
    EXPECT_EQ(StateOf(bob) == 2u, c.opens);
    if (c.opens) {
      Action(bob, TRADE_ACTION_ACCEPT_REQUEST);
      EXPECT_EQ(StateOf(ann), 3u);
      Action(bob, TRADE_ACTION_CANCEL);
    }
    m_game->bExpansion = keepExpansion;
    q->dwQuestId = keepId;
    QuestsFreeAll(m_game);
    // The frames bring the ended trade back to state 0 and the clock passes the cooldown;
    // otherwise the next case's request would be answered with a notice instead of opening.
    Settle();
    SrvTestClockAdvance(TRADE_COOLDOWN_MS + 1);
    ExpectAsBefore();
  }
}

// Locked after the screen opened: the acceptance ends the trade with nothing moved.
TEST_F(PlayerTrade, ALockThatComesDuringTheTradeEndsItAtTheAcceptance) {
  Open();
  Offer(ann, helm);
  Settle();
  // The quests, the classic setting and the boss's death all come after Open, so the request could
  // not have met this lock and the acceptance has to find it. Ann's acceptance alone is enough to
  // end the trade.
  QuestsCreateAll(m_game);
  QuestControl* q = QuestsGetQuest(m_game, 23);
  ASSERT_NE(q, nullptr);
  const u32 keepExpansion = m_game->bExpansion;
  m_game->bExpansion = 0;
  KillActBoss();
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  EXPECT_EQ(StateOf(ann), 9u);
  QuestsFreeAll(m_game);
  m_game->bExpansion = keepExpansion;
  ExpectAsBefore();
}

TEST_F(PlayerTrade, CancellingAfterTheOffersLeavesBothAsTheyWere) {
  Open();
  Offer(ann, helm);
  Action(bob, TRADE_ACTION_OFFER_GOLD, 700);
  Settle();
  Action(bob, TRADE_ACTION_CANCEL);
  EXPECT_TRUE(Has(Codes(ann), TRADE_CODE_CLOSED));
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  ExpectAsBefore();
  // Keys ignores pages, so a helm stuck on the offer page would still pass ExpectAsBefore; these
  // two checks make sure that the trade pages are empty.
  EXPECT_TRUE(OnPageKeys(ann, 2).empty());
  EXPECT_TRUE(OnPageKeys(bob, 1).empty());
}

TEST_F(PlayerTrade, AFailedExchangeRestoresBothAndReopensTheScreen) {
  Open();
  Offer(ann, helm);
  Action(bob, TRADE_ACTION_OFFER_GOLD, 700);
  Settle();
  // Bob's purse no longer holds his offer when the exchange comes.
  StatsSetUnitStat(bob, STATS_GOLD, 600, 0);
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_EQ(StateOf(ann), 5u);
  EXPECT_EQ(StateOf(bob), 5u);
  EXPECT_EQ(Keys(ann), m_before);
  // The purse returns to the 5000 Bob had when the screen opened, not to the 600 set just before
  // the exchange. His offer is cleared as well, so it must be made again.
  EXPECT_EQ(Gold(bob), 5000);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord->dwOfferedGold, 0u);
  Settle();
  EXPECT_EQ(StateOf(ann), 3u);
}

// An offer that cannot fit the partner's grid is found before anything
// moves: the one who offered hears 10, the partner 9, and both gold offers go.
TEST_F(PlayerTrade, AnOfferWithoutRoomOnTheOtherSideResetsBeforeAnythingMoves) {
  // Fills Bob's grid with helms until Give returns null; the limit of 200 only keeps the loop
  // finite.
  for (i32 i = 0; i < 200 && Give(bob, "hlm"); ++i) {
  }
  // Bob now has more than SetUp gave him, so his list for ExpectAsBefore is taken again.
  m_beforeBob = Keys(bob);
  Frames(1);
  Drain();
  Open();
  Offer(ann, helm);
  Action(bob, TRADE_ACTION_OFFER_GOLD, 300);
  Settle();
  Drain();
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_TRUE(Has(Codes(ann), TRADE_CODE_PARTNER_NO_ROOM));
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_NO_ROOM));
  EXPECT_EQ(StateOf(ann), 5u);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord->dwOfferedGold, 0u);
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord->dwOfferedGold, 0u);
  ExpectAsBefore();
}

TEST_F(PlayerTrade, ASnapshotThatCannotBeReadBackClosesTheTradeForBoth) {
  Open();
  Action(bob, TRADE_ACTION_OFFER_GOLD, 700);
  Settle();
  // Damages the first byte of Ann's snapshot, so her items cannot be read back. The lowered purse
  // on the next line makes the exchange fail, and that failure is what calls for the snapshot.
  UnitGetPlayerData(ann)->pTradeRecord->pSnapshot[0] = 'X';
  StatsSetUnitStat(bob, STATS_GOLD, 600, 0);
  Drain();
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
  EXPECT_TRUE(Has(Codes(ann), TRADE_CODE_CLOSED));
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_CLOSED));
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord, nullptr);
  // The closing must also drop the interaction target, or Bob would go on counting as busy.
  EXPECT_FALSE(SUnitGetInteractTarget(bob, nullptr, nullptr));
}

TEST_F(PlayerTrade, NothingLeavesATradersInventoryButThroughTheOffer) {
  Open();
  BOOL out = 0;
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, ann, helm->dwUnitId, &out, 1, 0, nullptr, 0));
  const u32 id = helm->dwUnitId;
  // The id follows the message number in little-endian order. The answer 3 is the refusal, and the
  // helm must still be on the cursor afterwards.
  const u8 drop[5] = {0x17, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)};
  EXPECT_EQ(PlrMsgDispatch(m_game, ann, drop, 5), 3);
  EXPECT_EQ(INVENTORYGetCursorItem(ann->pInventory), helm);
  const u32 bid = bob->dwUnitId;
  const u8 gold[9] = {0x50, u8(bid), u8(bid >> 8), u8(bid >> 16), u8(bid >> 24), 100, 0, 0, 0};
  EXPECT_EQ(PlrMsgDispatch(m_game, bob, gold, 9), 3);
  EXPECT_EQ(Gold(bob), 5000);
  Frames(1);
  // The trade is cancelled with the helm still on the cursor; Ann must end up with it exactly
  // once.
  Action(ann, TRADE_ACTION_CANCEL);
  ExpectAsBefore();
}

TEST_F(PlayerTrade, ACharacterSavedDuringATradeKeepsItsItemsFromBefore) {
  Open();
  const TradeRecord* r = UnitGetPlayerData(ann)->pTradeRecord;
  // The snapshot is copied before the offer, so the comparison does not depend on what the offer
  // does to the record.
  std::vector<u8> before(r->pSnapshot, r->pSnapshot + r->nSnapshotSize);
  Offer(ann, helm);
  std::vector<u8> out(SAVE_IMAGE_MAX);
  u32 written = 0;
  ASSERT_EQ(PlrSaveWriteItemList(ann, out.data(), SAVE_IMAGE_MAX, 1, &written), 0u);
  // Vectors compare by size too, so the buffer is cut to the bytes written before it is compared
  // with the snapshot.
  out.resize(written);
  EXPECT_EQ(out, before);
  // Two bytes cannot take the snapshot, and the answer is 0 bytes copied.
  EXPECT_EQ(PlrTradeCopySnapshot(ann, out.data(), 2), 0u);
}

TEST_F(PlayerTrade, BusyAndRecentTradersAreAnsweredWithThrottledNotices) {
  // Bob is busy (something on his cursor): one kind-8 notice per second.
  BOOL out = 0;
  Unit* cap = INVENTORYGetFirstItem(bob->pInventory);
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, bob, cap->dwUnitId, &out, 1, 0, nullptr, 0));
  const auto kinds = [&](Unit* p) {
    std::vector<u8> k;
    for (const auto& m : GotOf(p, 0x5A)) k.push_back(m[1]);
    return k;
  };
  PlrTradeRequest(m_game, ann, bob);
  PlrTradeRequest(m_game, ann, bob);
  // Two requests at the same clock time give one notice. The same list is expected again after
  // 1001 ms, because reading the notices removes them.
  EXPECT_EQ(kinds(ann), std::vector<u8>{8});
  SrvTestClockAdvance(1001);
  PlrTradeRequest(m_game, ann, bob);
  EXPECT_EQ(kinds(ann), std::vector<u8>{8});
  // The cap must leave the cursor first, or Bob would still be busy and the next notice would be
  // of kind 8.
  PutBack(bob, cap);

  // A trade that ended 4 s ago: kind 9 with his name; at 5 s he may be asked.
  UnitGetPlayerData(bob)->dwLastTradeEndTick = SrvGetTickCount();
  SrvTestClockAdvance(4000);
  PlrTradeRequest(m_game, ann, bob);
  const auto notices = GotOf(ann, 0x5A);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0][1], 9);
  EXPECT_STREQ(reinterpret_cast<const char*>(notices[0].data() + 8), "Bob");
  EXPECT_EQ(StateOf(ann), 0u);
  // 4000 + 1000 ms is exactly 5 s, so the wait is over at the limit itself and not one tick later.
  SrvTestClockAdvance(1000);
  PlrTradeRequest(m_game, ann, bob);
  EXPECT_EQ(StateOf(ann), 1u);
  EXPECT_EQ(StateOf(bob), 2u);
}

TEST_F(PlayerTrade, PlayersOutsideTownCannotOpenATrade) {
  Unit* far = Add("Far", 1, false);
  // Ann stands in town and Far does not, so one player outside is enough for a refusal. Neither
  // may keep an interaction target, which would leave them busy.
  PlrTradeRequest(m_game, far, ann);
  EXPECT_EQ(StateOf(far), 0u);
  EXPECT_EQ(StateOf(ann), 0u);
  EXPECT_FALSE(SUnitGetInteractTarget(far, nullptr, nullptr));
  EXPECT_FALSE(SUnitGetInteractTarget(ann, nullptr, nullptr));
}

TEST_F(PlayerTrade, TakingAnItemBackLocksAcceptingForTenSeconds) {
  Open();
  Offer(ann, helm);
  Settle();
  Drain();
  BOOL out = 0;
  // The item handlers ask before they move anything.
  ASSERT_TRUE(PlrTradeOnInventoryChange(m_game, ann, helm));
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, ann, helm->dwUnitId, &out, 1, 0, nullptr, 0));
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_LOCKED));
  EXPECT_TRUE(OnPageKeys(bob, 1).empty());
  PutBack(ann, helm);
  Frames(3);
  EXPECT_EQ(StateOf(ann), 11u);
  // The locked state looks again after 125 frames, then every 25.
  SrvTestClockAdvance(9000);
  Frames(130);
  EXPECT_EQ(StateOf(ann), 11u);
  Drain();
  SrvTestClockAdvance(1001);
  Frames(30);
  EXPECT_EQ(StateOf(ann), 3u);
  EXPECT_TRUE(Has(Codes(ann), TRADE_CODE_UNLOCKED));
}

TEST_F(PlayerTrade, GoldBeyondWhatThePartnerCanCarryIsClampedAndMoreThanOneHasEndsTheTrade) {
  Open();
  // Leaves Ann room for 300 more, so Bob's offer of 1000 is cut to 300.
  StatsSetUnitStat(ann, STATS_GOLD, UnitGetGoldLimit(ann) - 300, 0);
  Action(bob, TRADE_ACTION_OFFER_GOLD, 1000);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord->dwOfferedGold, 300u);
  const auto shown = GotOf(bob, 0x79);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back()[1], 1);
  Settle();
  // Bob has 5000. An offer of 6000 would also be cut to 300 by Ann's room, yet the trade ends, so
  // what the player owns is checked before the clamp.
  Action(bob, TRADE_ACTION_OFFER_GOLD, 6000);
  EXPECT_EQ(UnitGetPlayerData(bob)->pTradeRecord, nullptr);
  EXPECT_EQ(StateOf(bob), 9u);
}

// One step of the timer: the state before, the state after, and whether the step must clear the
// 0xC00000 bits in the unit's flags.
struct TimerCase {
  u32 from, to;
  bool clearsBits;
};

TEST_F(PlayerTrade, TheTimerStepsTheTransientStates) {
  // Read as chains, the rows are 5, 6, 3, then 7, 8, 3, then 9, 10, 0, then 12, 13, 0, and 14, 15,
  // 16. States 1 and 4 wait for a player and stay. Ann has no trade record here, so no lock can
  // turn 8 to 11.
  const TimerCase cases[] = {
      {5, 6, false}, {6, 3, true},   {7, 8, false},  {8, 3, false},  {9, 10, false}, {10, 0, true},
      {12, 13, false}, {13, 0, true}, {14, 15, false}, {15, 16, false}, {1, 1, false}, {4, 4, false},
  };
  for (const TimerCase& k : cases) {
    StateOf(ann) = k.from;
    // The bits are set before each step so that their clearing can be seen; rows with clearsBits
    // false make no claim about them.
    ann->dwFlags |= 0xC00000;
    PlrTradeOnTimer(m_game, ann);
    EXPECT_EQ(StateOf(ann), k.to) << k.from;
    if (k.clearsBits) EXPECT_EQ(ann->dwFlags & 0xC00000, 0u) << k.from;
  }
  // Settling with the lock set goes to the locked state, which waits for it.
  StateOf(ann) = 0;
  // The loop leaves a forced state and the bits behind; both are reset so that Open starts from a
  // player at rest.
  ann->dwFlags &= ~0xC00000u;
  Open();
  UnitGetPlayerData(ann)->pTradeRecord->dwLockUntil = SrvGetTickCount() + 10000;
  StateOf(ann) = 8;
  PlrTradeOnTimer(m_game, ann);
  EXPECT_EQ(StateOf(ann), 11u);
  PlrTradeOnTimer(m_game, ann);
  EXPECT_EQ(StateOf(ann), 11u);
  // State 16 ends the trade with 12 once nothing is pending.
  ann->dwFlags &= ~0xC00000u;
  bob->dwFlags &= ~0xC00000u;
  // Nothing may be pending on either side for state 16 to go on, so the flag bits and the delta
  // lists of both players are cleared by hand.
  INVENTORYClearDeltaList(ann->pInventory);
  INVENTORYClearDeltaList(bob->pInventory);
  StateOf(ann) = 16;
  PlrTradeOnTimer(m_game, ann);
  EXPECT_EQ(StateOf(ann), 12u);
  EXPECT_EQ(UnitGetPlayerData(ann)->pTradeRecord, nullptr);
}

TEST_F(PlayerTrade, ALeavingPartnerSendsBothBackToTheirItems) {
  Open();
  Offer(ann, helm);
  Action(bob, TRADE_ACTION_OFFER_GOLD, 700);
  // Ann leaves straight after the offers, with no frames in between, so the way back must also
  // work before the trade has settled.
  PlrTradeOnPlayerLeaving(m_game, ann);
  EXPECT_TRUE(Has(Codes(bob), TRADE_CODE_CLOSED));
  ExpectAsBefore();
  EXPECT_EQ(StateOf(ann), 9u);
  EXPECT_EQ(StateOf(bob), 9u);
}

// ---------------------------------------------------------------------------

class PlayerTradeSaves : public PlayerTrade {
 protected:
  // The folder and the save switch are set without naming a game, so they would outlast the test.
  // The old switch value is read before saving is turned on, and TearDown puts it back.
  void SetUp() override {
    PlayerTrade::SetUp();
    PlrSaveSetFolder(m_dir.Path());
    m_switch = PlrSaveGetSaveSwitch();
    PlrSaveSetSaveSwitch(1);
  }
  void TearDown() override {
    PlrSaveSetSaveSwitch(m_switch);
    PlrSaveSetFolder("");
    PlayerTrade::TearDown();
  }
  // A missing file reads as an empty vector, so a test for non-empty content also proves that the
  // file exists.
  static std::vector<u8> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
  }
  vqtest::TempDir m_dir;
  BOOL m_switch = 0;
};

TEST_F(PlayerTradeSaves, AFinishedTradeSavesBothPlayersAndLeavesNothingBeside) {
  Open();
  Offer(ann, helm);
  Settle();
  Action(ann, TRADE_ACTION_ACCEPT_OFFERS);
  Action(bob, TRADE_ACTION_ACCEPT_OFFERS);
  ASSERT_EQ(Gold(ann), 100);
  const std::string annPath = PlrSaveFilePath("Ann"), bobPath = PlrSaveFilePath("Bob");
  EXPECT_FALSE(Read(annPath).empty());
  EXPECT_FALSE(Read(bobPath).empty());
  // One search covers both kinds of leftover: the new files ending in .pair and the marker
  // trade.pair.
  for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
    EXPECT_EQ(e.path().filename().string().find("pair"), std::string::npos) << e.path();
}

TEST_F(PlayerTradeSaves, APairInterruptedAfterItsMarkerIsFinishedAndOneBeforeItIsDropped) {
  const std::string annPath = PlrSaveFilePath("Ann"), bobPath = PlrSaveFilePath("Bob");
  const std::string dir = m_dir.Path() + "/";
  // The marker decides the outcome: with it the new contents replace the old ones, without it the
  // old files stand.
  struct Case {
    bool marker;
    const char* annAfter;
    const char* bobAfter;
  } cases[] = {{true, "ann-new", "bob-new"}, {false, "ann-old", "bob-old"}};
  for (const Case& k : cases) {
    Write(annPath, "ann-old");
    Write(bobPath, "bob-old");
    Write(annPath + ".pair", "ann-new");
    Write(bobPath + ".pair", "bob-new");
    // The marker names the two save files, one path to a line.
    if (k.marker) Write(dir + "trade.pair", annPath + "\n" + bobPath + "\n");
    u8 buffer[64] = {};
    // Reading Bob's file alone settles the whole pair, Ann's file included. The buffer is zeroed
    // and longer than the seven bytes read, so it can be used as a string.
    EXPECT_EQ(PlrSaveReadFile("Bob", buffer, sizeof(buffer)), std::string(k.bobAfter).size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), k.bobAfter);
    const std::vector<u8> a = Read(annPath);
    EXPECT_EQ(std::string(a.begin(), a.end()), k.annAfter);
    EXPECT_FALSE(std::filesystem::exists(dir + "trade.pair"));
    // Clears what may be left for the next case; removing a file that does not exist is no error
    // here.
    std::filesystem::remove(annPath + ".pair");
    std::filesystem::remove(bobPath + ".pair");
  }
}

}  // namespace
