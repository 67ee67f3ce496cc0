// NPC talk and quest speech over a town room and kit NPCs: the gossip roll,
// the topics of a row without introduction, the chain of speeches and the
// said list, forced and offered speeches from the interaction's start and
// the news flags, with the player's clicks through the main window's queue.
#include "NpcTownKit.h"
#include "VqClient/UI/npctalk.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

namespace {

class NpcTalk : public NpcKit {
 protected:
  static constexpr u16 kSpeech = kStone;  // a one-line speech the server reports
};

constexpr NpcTalkEntry Any(u16 id) { return {id, 0, 0, 0, NPC_ANY_CLASS}; }
constexpr NpcTalkEntry Quest(u16 id, i32 quest, i32 state) { return {id, 1, state, quest, NPC_ANY_CLASS}; }
constexpr NpcTalkEntry OfClass(u16 id, i32 cls) { return {id, 0, 0, 0, cls}; }

// Ten failed tries speak entry 2; an eligible pick stands.
TEST_F(NpcTalk, GossipPicksAnEligibleEntryOrEntryTwoAfterTenFailures) {
  const i32 cls = static_cast<i32>(m_player->dwClassId);
  const NpcTalkEntry questless[] = {Any(1), Any(2), Quest(3, 5, 1), Quest(4, 5, 1), Quest(5, 5, 1), Quest(6, 5, 1)};
  const NpcTalkEntry otherClass[] = {Any(1), Any(2), OfClass(3, cls + 1), OfClass(4, cls + 1)};
  const NpcTalkEntry eligible[] = {Any(1), Any(2), Quest(3, 5, 0), OfClass(4, cls), Any(5)};
  const struct Case {
    const char* what;
    const NpcTalkEntry* entries;
    i32 count;
    bool onlyTwo;
  } cases[] = {
      {"every gossip needs a quest state the player lacks", questless, 6, true},
      {"every gossip is another class's", otherClass, 4, true},
      {"eligible gossip", eligible, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 0; run < 20; ++run) {
      NpcTalkRow row{999, c.entries, c.count, -1, 0, 0, 0, 1};
      NpcTalkRollGossip(&row);
      EXPECT_GE(row.gossipPick, 2);
      EXPECT_LT(row.gossipPick, c.count);
      if (c.onlyTwo) EXPECT_EQ(row.gossipPick, 2);
    }
  }
}

TEST_F(NpcTalk, RowsAreFoundByClassAndSpeeches123And125Lead126) {
  const struct {
    i32 cls;
    i32 row;
  } rows[] = {{148, 0}, {154, 1}, {257, 29}, {539, 45}, {9999, 0}};
  for (const auto& r : rows) EXPECT_EQ(NpcTalkFindRow(r.cls), r.row) << r.cls;
  EXPECT_EQ(NpcTalkGetNextSpeech(123), 126);
  EXPECT_EQ(NpcTalkGetNextSpeech(125), 126);
  EXPECT_EQ(NpcTalkGetNextSpeech(124), NPC_NO_SPEECH) << "no text list";
}

// A row without introduction lists its first topic right below the title.
TEST_F(NpcTalk, ARowWithoutIntroductionShowsItsTopicBelowTheTitleAndPlaysIt) {
  Unit* npc = Npc(175);
  ASSERT_NE(npc, nullptr);
  TextList(npc->dwUnitId, {{2, kVendorTopic}});
  Interact(UNIT_MONSTER, npc->dwUnitId);
  Frames(6);
  Choose(S(3381));
  const std::string topic = Utf(TextGetSpeechTitle(kVendorTopic));
  EXPECT_EQ(MenuLines(), (std::vector<std::string>{S(3381), topic, S(3400)}));
  Frames(6);
  Choose(topic);
  EXPECT_TRUE(TextIsNpcSpeechShown());
  EXPECT_EQ(TextGetSpeechStringId(), kVendorTopic);
  EXPECT_TRUE(Reported("talk speech 3724"));
}

// A forced speech is reported and chained through the text list's others;
// its end opens the menu, unless a click skipped it.
TEST_F(NpcTalk, ForcedSpeechesChainAreReportedAndOpenTheMenuUnlessClickedAway) {
  const struct Case {
    bool click;
    i32 state;
  } cases[] = {{false, NPC_STATE_MENU}, {true, NPC_STATE_NONE}};
  u32 id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    Unit* npc = Npc(kVendor, id++);
    ASSERT_NE(npc, nullptr);
    // The list holds its entries last first.
    TextList(npc->dwUnitId, {{0, kVendorTopic}, {0, kSpeech}});
    gSent.clear();
    Interact(UNIT_MONSTER, npc->dwUnitId);
    ASSERT_TRUE(TextIsNpcSpeechShown());
    EXPECT_EQ(TextGetSpeechStringId(), kSpeech);
    EXPECT_EQ(NpcMenuGetInteraction()->nextSpeech, kVendorTopic);
    RunSpeech(5000);
    EXPECT_EQ(TextGetSpeechStringId(), kVendorTopic) << "the next forced speech follows";
    const auto reports = SentWith(0x31);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0], Dwords(0x31, {npc->dwUnitId, kSpeech}));
    EXPECT_EQ(reports[1], Dwords(0x31, {npc->dwUnitId, kVendorTopic}));
    if (c.click) {
      Advance(200);
      Post(PLAT_WM_LBUTTONDOWN, 320, 200, PLAT_MK_LBUTTON);
      Post(PLAT_WM_LBUTTONUP, 320, 200);
    } else {
      RunSpeech(6000);
    }
    EXPECT_EQ(NpcMenuGetInteraction()->state, c.state);
    Frames(4);
    NpcMenuClose();
    Frames(4);
  }
}

TEST_F(NpcTalk, AtMostNineSpeechesAreRememberedAsSaid) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  TextList(npc->dwUnitId, {{0, kSpeech}});
  Interact(UNIT_MONSTER, npc->dwUnitId);
  for (u16 s = 1000; s < 1012; ++s) NpcTalkMarkSaid(s);
  EXPECT_EQ(NpcMenuGetInteraction()->saidCount, NPC_TALK_SAID);
  EXPECT_EQ(NpcMenuGetInteraction()->saidList[NPC_TALK_SAID - 1], 1007);
}

// An offered speech asks first: declining reports it and ends the talk,
// accepting plays it and reports it.
TEST_F(NpcTalk, AnOfferedSpeechAsksAndTheAnswerDecidesWhetherItPlays) {
  const struct Case {
    bool accept;
  } cases[] = {{false}, {true}};
  u32 id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    Unit* npc = Npc(kVendor, id++);
    ASSERT_NE(npc, nullptr);
    TextList(npc->dwUnitId, {{1, kSpeech}});
    gSent.clear();
    Interact(UNIT_MONSTER, npc->dwUnitId);
    const auto lines = MenuLines();
    ASSERT_EQ(lines.size(), 3u);
    bool prompt = false;
    for (u16 s = 3386; s <= 3390; ++s) prompt = prompt || lines[1] == S(s);
    EXPECT_TRUE(prompt) << lines[1];
    EXPECT_EQ(lines[2], S(4142));
    EXPECT_FALSE(TextIsNpcSpeechShown());
    Frames(6);
    Choose(c.accept ? lines[1] : S(4142));
    EXPECT_EQ(SentWith(0x31), std::vector<std::vector<u8>>{Dwords(0x31, {npc->dwUnitId, kSpeech})});
    EXPECT_EQ(TextIsNpcSpeechShown() != 0, c.accept);
    if (!c.accept) EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
    RunSpeech(5000);
    NpcMenuClose();
    Frames(4);
  }
}

// 0x91 marks the rows of its classes; the next greeting takes the news.
TEST_F(NpcTalk, NewsOfAClassIsTakenByItsNextGreeting) {
  NpcTalkRow& row = NpcTalkGetTable()[NpcTalkFindRow(kVendor)];
  row.news = 0;
  row.greetingPending = 1;
  std::vector<u8> m = {0x91, 0};
  for (u16 cls : {static_cast<u16>(kVendor), u16{0xFFFF}})
    for (int i = 0; i < 2; ++i) m.push_back(static_cast<u8>(cls >> (8 * i)));
  m.resize(26, 0);
  Dispatch(m);
  EXPECT_EQ(row.news, 1);
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  EXPECT_EQ(row.news, 0);
  EXPECT_EQ(row.greetingPending, 0);
  NpcMenuOnLeaveTown(m_player);
  EXPECT_EQ(row.greetingPending, 1) << "leaving town greets again";
}

}  // namespace
