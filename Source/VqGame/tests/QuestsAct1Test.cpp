// The first act's scripts on a real game: greetings, the intro speech, the
// level-clearing quest, the quest monster, the quest object and its hammer,
// and the act's last monster, driven by the events the server raises and
// the speech-ended message a client sends.
#include "QuestKit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

using namespace questtest;

// Base fixture for the act's tests. Its helpers wrap the calls the tests repeat, and the two
// object fixtures further down derive from it. The tests mostly set up a state, raise one server
// event or end one speech, and then read the quest control and the player's bits.
class QuestsAct1 : public QuestKit {
 protected:
  // The running number keeps unit names distinct, so several NPCs of one class can be made in one
  // test: a first Npc(148) is named npc148_1 and a second one npc148_2. The counter is not reset
  // by Fresh.
  Unit* Npc(i32 cls) { return Monster("npc" + std::to_string(cls) + "_" + std::to_string(++m_npcs), cls); }
  bool Bit(Unit* p, i32 index, i32 bit) { return QUESTRECORDGetQuestState(Flags(p), index, bit) != 0; }
  void SetBit(Unit* p, i32 index, i32 bit) { QUESTRECORDSetQuestState(Flags(p), index, bit); }
  // The shown states of quest 1 each 0x5D told the player.
  std::vector<u8> Shown(Unit* p, u8 quest) {
    std::vector<u8> out;
    // Byte 1 is matched against the quest and byte 3 is collected. Messages under four bytes are
    // passed over so that index 3 stays in range. For quest 1 the message {0x5D, 1, 0, 12, 0, 0}
    // would add 12.
    for (const auto& m : Sent(p))
      if (m.size() >= 4 && m[0] == 0x5D && m[1] == quest) out.push_back(m[3]);
    return out;
  }
  // Looks the level up in the region table of the current game. The tests assert the pointer
  // before they write the region's counters by hand.
  MonsterRegion* Region(i32 level) { return MonsterRegionGetByIndex(MonsterRegionsOf(Game()), level); }
  // One QuestsUpdate call per step, so delays in the tests are counted in updates. Updates(8)
  // followed by Updates(1) pins an effect to the ninth update from both sides.
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
  // A new game for the next case of a table.
  void Fresh() {
    // The game has to be opened first, because the quests are created for whatever Game() then
    // returns. Units and quest controls obtained before this call belong to the earlier game, so
    // each table case fetches its own again.
    Open({});
    QuestsCreateAll(Game());
  }
  i32 m_npcs = 0;
};

// A row names the NPC, the player's class and the greeting expected. The four NPCs that greet
// appear twice, with different classes, to show that the text depends on the class: NPC 148 gives
// 12 to class 1 and 11 to class 0. Rows with an empty list end after the first check.
TEST_F(QuestsAct1, FourTownspeopleGreetOncePerDifficultyOneClassHearingItsOwn) {
  const struct {
    i32 npc;
    i32 characterClass;
    std::vector<u16> heard;
  } cases[] = {
      {148, 1, {12}}, {148, 0, {11}}, {147, 2, {46}}, {147, 1, {45}}, {150, 0, {25}},
      {150, 4, {24}}, {154, 4, {37}}, {154, 3, {36}}, {149, 1, {}},   {151, 0, {}},
      {152, 0, {}},   {153, 0, {}},
  };
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P", c.characterClass);
    QuestsPlayerLoaded(Game(), p, 1);
    Unit* npc = Npc(c.npc);
    ASSERT_NE(npc, nullptr) << c.npc;
    std::vector<u16> got = Talk(p, npc);
    // Greeting numbers in the table all lie below 59, so this filter leaves just the greeting. A
    // talk that offered 12 and 64 would compare as {12}.
    std::erase_if(got, [](u16 t) { return t >= 59; });  // the quests' own texts
    EXPECT_EQ(got, c.heard) << "NPC " << c.npc << " class " << c.characterClass;
    if (c.heard.empty()) continue;
    // The speech is ended with the very text that was offered. After that a second talk must bring
    // no greeting, and the intro flag of this NPC must be set for the player.
    SpeechEnded(p, npc, c.heard[0]);
    got = Talk(p, npc);
    std::erase_if(got, [](u16 t) { return t >= 59; });
    EXPECT_TRUE(got.empty()) << "NPC " << c.npc << " greets once";
    EXPECT_TRUE(PlrIntroIsIntroduced(p, Game(), c.npc)) << "kept in the record the save carries";
  }
}

// Two ways to miss: text 45 comes with the wrong NPC, and text 12 is the right one for class 1 but
// comes with no NPC at all. Neither may count as having heard NPC 148, so the next talk still ends
// with 12.
TEST_F(QuestsAct1, AGreetingHeardWithAnotherNpcsTextMarksNothing) {
  Unit* p = Player("P", 1);
  QuestsPlayerLoaded(Game(), p, 1);
  Unit* npc148 = Npc(148);
  SpeechEnded(p, npc148, 45);  // NPC 147's greeting
  SpeechEnded(p, nullptr, 12);
  EXPECT_EQ(Talk(p, npc148).back(), 12) << "still greets";
}

TEST_F(QuestsAct1, NewsAtTheFirstGreeterEndsWithTheGreetingOrTheFirstQuest) {
  Unit* p = Player("P", 0);
  QuestsPlayerLoaded(Game(), p, 1);
  Unit* npc148 = Npc(148);
  QuestControl* seq = Q(QUESTS_TABLE_ROWS);
  // Checks that this is the control the test means before its callback is used. A different flag
  // index stops the test here.
  ASSERT_EQ(seq->nFlagIndex, 42);
  // The flags are fetched inside the lambda, so each call judges the player's record as it stands
  // after the changes made between the calls.
  auto news = [&] { return seq->pfnNpcNews(seq, 148, p, Flags(p), npc148); };
  EXPECT_TRUE(news());
  EXPECT_FALSE(seq->pfnNpcNews(seq, 147, p, Flags(p), npc148)) << "only NPC 148 has news";
  SetBit(p, 1, QUEST_FLAG_COMPLETED);
  EXPECT_FALSE(news()) << "a player who completed quest 1 never sees the marker";
  // Completion is taken back so that the last check rests on the greeting alone. Once text 11 has
  // ended, the news is gone although quest 1 is still not completed.
  QUESTRECORDClearQuestState(Flags(p), 1, QUEST_FLAG_COMPLETED);
  SpeechEnded(p, npc148, 11);
  EXPECT_FALSE(news());
}

// Class 3 is offered text 1 and the other classes listed are offered 0, but either text ends the
// speech for anyone: the row {3, 1, 0, true} ends it with the one that was not offered. Texts 2
// and 64 leave quest 0 uncompleted.
TEST_F(QuestsAct1, TheOpeningSpeechEndsWithEitherTextAndOnlyThose) {
  const struct {
    i32 characterClass;
    u16 offered;
    u16 ended;
    bool heard;
  } cases[] = {{0, 0, 0, true}, {3, 1, 1, true}, {3, 1, 0, true}, {5, 0, 2, false}, {1, 0, 64, false}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P", c.characterClass);
    QuestsPlayerLoaded(Game(), p, 1);
    Unit* npc = Npc(155);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(Talk(p, npc).back(), c.offered) << c.characterClass;
    EXPECT_TRUE(Q(0)->pfnNpcNews(Q(0), 155, p, Flags(p), npc));
    SpeechEnded(p, npc, c.ended);
    EXPECT_EQ(Bit(p, 0, QUEST_FLAG_COMPLETED), c.heard) << "text " << c.ended;
    if (!c.heard) continue;
    const std::vector<u16> again = Talk(p, npc);
    // The NPC may still have other things to say on a later talk, so an empty list is not
    // required. Only the two versions of the speech, 0 and 1, must no longer be the last text.
    EXPECT_TRUE(again.empty() || (again.back() != 0 && again.back() != 1)) << "the speech plays once";
    EXPECT_FALSE(Q(0)->pfnNpcNews(Q(0), 155, p, Flags(p), npc));
  }
}

// Walks quest 1 through its states: 1 open, 2 told, 3 clearing, 4 cleared, 5 rewarded. The shown
// state sent to clients is a separate number that moves at its own times. Each block starts from
// what the block before left behind, so their order cannot be changed.
TEST_F(QuestsAct1, TheFirstQuestRunsFromTheTaskToTheReward) {
  Unit* hero = Player("Hero", 0);
  Unit* idle = Player("Idle", 1);
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), idle, 0);
  QuestControl* q = Q(1);
  ASSERT_EQ(q->nState, 1);
  Unit* giver = Npc(148);
  EXPECT_TRUE(q->pfnNpcNews(q, 148, hero, Flags(hero), giver));
  std::vector<u16> texts = Talk(hero, giver);
  EXPECT_NE(std::find(texts.begin(), texts.end(), 64), texts.end());
  // Ending text 64 moves the quest from state 1 to 2. The mark, bit 2, is also set for the second
  // player, who never spoke to the NPC.
  SpeechEnded(hero, giver, 64);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(hero, 1, 2));
  EXPECT_TRUE(Bit(idle, 1, 2)) << "every player in the game keeps the mark";
  Sent(hero);
  QuestsTriggerEvent2(Game(), hero, giver);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_EQ(Shown(hero, 1), (std::vector<u8>{1}));
  // The slot for this event is empty once the shown state has moved to 1, so a later event of the
  // same kind no longer reaches this quest through it.
  EXPECT_EQ(q->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE], nullptr);

  // Entering level 8 from level 7 starts the clearing phase. Level 8 is also the level whose
  // region counters are driven by hand below.
  QuestsTriggerEvent3(Game(), 7, 8, hero);
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(q->nShownState, 2);
  EXPECT_TRUE(Bit(hero, 1, 4));

  MonsterRegion* region = Region(8);
  ASSERT_NE(region, nullptr);
  const i32 rooms = DungeonCountLevelRooms(Game()->apActs[0], 8);
  // The remaining count is living less killed. Seven monsters are counted as living while eight
  // are registered with the quest, because the eighth stands for the room that is populated only
  // later.
  region->nLiving = 7;
  region->nKilled = 0;
  std::vector<Unit*> pack;
  for (i32 i = 0; i < 8; ++i) {
    pack.push_back(Monster("M" + std::to_string(i)));
    QuestsNotifySpecialUnit(Game(), pack.back(), 1);
  }
  // The test keeps the killed counter itself and raises it before the event, since the quest works
  // out what remains while handling the death. After kill(0) that is 7 - 1 = 6.
  auto kill = [&](i32 i) {
    region->nKilled += 1;
    QuestsTriggerEvent8(Game(), pack[static_cast<std::size_t>(i)], hero);
  };
  region->nPopulatedRooms = rooms - 1;  // one room still waits for its monsters
  kill(0);
  EXPECT_EQ(A1Q1GetRemaining(q), 6);
  Sent(hero);
  // These five kills bring the killed count to six of seven. With few monsters left the shown
  // state would be expected to move, but it holds at 2 as long as one room is unpopulated.
  for (i32 i = 1; i < 6; ++i) kill(i);
  EXPECT_EQ(q->nShownState, 2) << "no count while a room is unpopulated";
  kill(6);
  EXPECT_EQ(A1Q1GetRemaining(q), 0);
  EXPECT_EQ(q->nState, 3) << "not finished before every room is populated";
  // Now every room is populated and the living count becomes 8 against 7 killed, so one monster
  // remains again. The eighth kill brings the remainder to zero with no room outstanding, and that
  // finishes the quest.
  region->nPopulatedRooms = rooms;
  region->nLiving += 1;  // the last room's monster
  kill(7);
  EXPECT_EQ(q->nState, 4);
  EXPECT_TRUE(Bit(hero, 1, QUEST_FLAG_CHANGED));
  EXPECT_TRUE(Bit(hero, 1, QUEST_FLAG_REWARD_PENDING));
  EXPECT_TRUE(Bit(idle, 1, QUEST_FLAG_MISSED)) << "a player who killed nothing missed it";
  EXPECT_FALSE(Bit(idle, 1, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(QuestsGetGameFlag(Game(), 1, QUEST_FLAG_CHANGED), 1);
  // The messages are captured once because two checks read them. In the notice, index 1 is the
  // quest and index 3 the shown state, so a player who missed the quest is told 12.
  const auto idleMessages = Sent(idle);
  EXPECT_NE(std::find(idleMessages.begin(), idleMessages.end(), std::vector<u8>{0x5D, 1, 0, 12, 0, 0}),
            idleMessages.end())
      << "the closed notice";
  EXPECT_NE(Find(idleMessages, 0x28), nullptr);

  // The shown state moves on from 4 nine updates after the finish.
  q->nShownState = 4;
  Updates(8);
  EXPECT_EQ(q->nShownState, 4);
  Updates(1);
  EXPECT_EQ(q->nShownState, 5);

  // The value is read before the reward so that the checks measure a gain of one and do not depend
  // on what the player starts with.
  const i32 stat = Stat(hero, 5);
  texts = Talk(hero, giver);
  EXPECT_NE(std::find(texts.begin(), texts.end(), 76), texts.end());
  // Text 76 collects the reward and has effects beyond quest 1: quest 2 opens, and flag index 41
  // receives the pending and changed bits of the reset offer, which has its own test below.
  SpeechEnded(hero, giver, 76);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(Q(2)->nState, 1) << "quest 2 opens";
  EXPECT_TRUE(Bit(hero, 1, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(hero, 1, QUEST_FLAG_REWARD_PENDING));
  EXPECT_FALSE(Bit(hero, 1, 4)) << "the progress marks go";
  EXPECT_TRUE(Bit(hero, 41, QUEST_FLAG_CHANGED));
  EXPECT_TRUE(Bit(hero, 41, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(Stat(hero, 5), stat + 1);
  // A second collection: bit 1 is clear, the NPC offers the closing words.
  SpeechEnded(hero, giver, 76);
  EXPECT_EQ(Stat(hero, 5), stat + 1);
  texts = Talk(hero, giver);
  EXPECT_EQ(std::find(texts.begin(), texts.end(), 76), texts.end());
}

TEST_F(QuestsAct1, APartyMemberInTheActSharesTheClearingCredit) {
  Unit* hero = Player("Hero");
  Unit* friendly = Player("Friend");
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), friendly, 0);
  // The friend kills nothing and gets the credit through the party alone. The idle player of the
  // test above, who has no party, is marked as having missed the quest in the same situation.
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, hero);
  PartyAddMember(Game(), party, friendly);
  MonsterRegion* region = Region(8);
  ASSERT_NE(region, nullptr);
  region->nPopulatedRooms = DungeonCountLevelRooms(Game()->apActs[0], 8);
  // One living and one killed leaves nothing remaining, and the populated count equals the level's
  // rooms, so a single death event clears the level. The task was never told in this test, which
  // shows that the credit does not depend on it.
  region->nLiving = region->nKilled = 1;
  Unit* last = Monster("Last");
  QuestsNotifySpecialUnit(Game(), last, 1);
  QuestsTriggerEvent8(Game(), last, hero);
  EXPECT_TRUE(Bit(friendly, 1, QUEST_FLAG_REWARD_PENDING));
  EXPECT_FALSE(Bit(friendly, 1, QUEST_FLAG_MISSED));
}

// Each row gives the player's saved bits for quest 1 and the state and shown state that loading
// derives from them. Bit 4 gives 3 and 2, bit 3 gives 3 and 1, bit 2 gives 2 and 1. Bit 15 beside
// bit 3 cancels the restore, and that row starts like one without marks.
TEST_F(QuestsAct1, TheFirstPlayersMarksRestoreTheClearingQuest) {
  const struct {
    std::vector<i32> bits;
    u8 state;
    u8 shown;
  } cases[] = {{{4}, 3, 2}, {{3}, 3, 1}, {{2}, 2, 1}, {{3, 15}, 1, 0}, {{}, 1, 0}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    // The bits have to be in the record before the player is loaded, because the quest's state is
    // derived from them during the load.
    for (i32 b : c.bits) SetBit(p, 1, b);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(1)->nState, c.state) << c.bits.size();
    EXPECT_EQ(Q(1)->nShownState, c.shown) << c.bits.size();
  }
}

TEST_F(QuestsAct1, TheResetOfferIsUsedAtTheNpcOnceGranted) {
  const struct {
    bool closed;  // bit 15 of the offer: a closed offer leaves its record alone
    u8 active;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    Unit* npc = Npc(148);
    // The same service call is made twice. Before the grant it must leave no trace, and after it
    // the pending bit is exchanged for the completed bit.
    QuestsNotifyNpcService(Game(), p, npc);
    EXPECT_FALSE(Bit(p, 41, QUEST_FLAG_COMPLETED)) << "nothing to use before the grant";
    A1Q1GrantRespec(Game(), p);
    EXPECT_TRUE(Bit(p, 41, QUEST_FLAG_REWARD_PENDING));
    EXPECT_TRUE(Bit(p, 41, QUEST_FLAG_CHANGED));
    // The closed bit changes only the outcome for the control. The offer is used in both rows, but
    // bActive stays 1 when the offer is closed and falls to 0 when it is not.
    if (c.closed) SetBit(p, 41, QUEST_FLAG_CLOSED);
    ASSERT_EQ(Q(30)->bActive, 1);
    QuestsNotifyNpcService(Game(), p, npc);
    EXPECT_TRUE(Bit(p, 41, QUEST_FLAG_COMPLETED));
    EXPECT_FALSE(Bit(p, 41, QUEST_FLAG_REWARD_PENDING));
    EXPECT_EQ(Q(30)->bActive, c.active);
  }
}

TEST_F(QuestsAct1, TheQuestMonstersDeathCreditsTheRoomAndItsNeighbours) {
  Unit* near = Player("Near");
  Lines({"new Far player 0 town"});  // rooms away from the boss
  Unit* far = U("Far");
  QuestsPlayerLoaded(Game(), near, 1);
  QuestsPlayerLoaded(Game(), far, 0);
  QuestControl* q = Q(2);
  // Set by hand, because quest 2 otherwise opens through quest 1, which nobody has completed in
  // this test.
  q->nState = 1;
  Unit* giver = Npc(150);
  SpeechEnded(near, giver, 81);
  EXPECT_EQ(q->nState, 2);
  // Level 17 does for quest 2 what level 8 does for quest 1: entering it brings state 3 and shown
  // state 2.
  QuestsTriggerEvent3(Game(), 16, 17, near);
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(q->nShownState, 2);
  Unit* boss = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), boss, 2);
  QuestsTriggerEvent8(Game(), boss, near);
  EXPECT_EQ(q->nState, 4);
  EXPECT_TRUE(Bit(near, 2, QUEST_FLAG_REWARD_PENDING));
  EXPECT_TRUE(Bit(far, 2, QUEST_FLAG_MISSED));
  Sent(near);
  Updates(15);
  EXPECT_NE(q->nShownState, 3);
  Updates(1);
  EXPECT_EQ(q->nShownState, 3) << "sixteen updates after the kill";
  // Text 81 gave the task and text 92 collects the reward. The quest ends in state 5, yet the NPC
  // must still have something to say afterwards.
  SpeechEnded(near, giver, 92);
  EXPECT_EQ(q->nState, 5);
  EXPECT_TRUE(Bit(near, 2, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(Talk(near, giver).empty(), false) << "the closing words";
}

TEST_F(QuestsAct1, TheSecondQuestOpensOnlyThroughTheFirst) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  EXPECT_EQ(Q(2)->nState, 0) << "a new game's first quest is still open";
  Fresh();
  Unit* done = Player("Done");
  // Completion of quest 1 is written before the load, and the load then opens quest 2. Without
  // that bit, as in the first half, quest 2 stays in state 0.
  SetBit(done, 1, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), done, 0);
  EXPECT_EQ(Q(2)->nState, 1);
}

TEST_F(QuestsAct1, TheTownsmansIdleWordsFollowTheFirstQuest) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  Unit* talker = Npc(266);
  ASSERT_NE(talker, nullptr);
  QuestControl* q = Q(30);
  EXPECT_EQ(q->nFlagIndex, 29);
  // The text may differ from talk to talk, so eight talks are each checked against the allowed
  // set: 59 or 60 before quest 1 is completed, 61 to 63 after it.
  for (i32 i = 0; i < 8; ++i) {
    const std::vector<u16> t = Talk(p, talker);
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(t.back() == 59 || t.back() == 60) << t.back();
  }
  EXPECT_TRUE(q->pfnNpcNews(q, 266, p, Flags(p), talker));
  // Completing quest 1 removes the news marker and switches the set of texts. The NPC goes on
  // talking, so the marker and the talk have to be checked separately.
  SetBit(p, 1, QUEST_FLAG_COMPLETED);
  EXPECT_FALSE(q->pfnNpcNews(q, 266, p, Flags(p), talker));
  for (i32 i = 0; i < 8; ++i) {
    const std::vector<u16> t = Talk(p, talker);
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(t.back() >= 61 && t.back() <= 63) << t.back();
  }
}

TEST_F(QuestsAct1, SpeechEndsAndSavedRecordsOfAnyBitsNeverHalt) {
  Unit* p = Player("P");
  u8 all[QUEST_RECORD_BYTES];
  // Sets every bit of the record, so states that exclude each other, such as pending and
  // completed, hold together. The test asks only that the calls return and that messages are
  // answered with 0; it checks no quest state.
  std::memset(all, 0xFF, sizeof all);
  QUESTRECORDCopyFromBuffer(Flags(p), all, QUEST_RECORD_BYTES, 0);
  QuestsPlayerLoaded(Game(), p, 0);
  Unit* npc = Npc(148);
  // Pairs a unit id with a text. The ids are the NPC's, two extreme values, the player's own and
  // zero; the texts include real ones for this act as well as 0xFFFF.
  const struct {
    u32 unit;
    u16 text;
  } cases[] = {{npc->dwUnitId, 0xFFFF}, {0xFFFFFFFFu, 64}, {0x7FFFFFFF, 76}, {npc->dwUnitId, 76},
               {npc->dwUnitId, 64},     {p->dwUnitId, 11}, {0, 0}};
  for (const auto& c : cases) {
    // Byte 0 is the message number, bytes 1 to 4 the unit id and bytes 5 and 6 the text. The
    // initialiser leaves the last two bytes zero, and memcpy writes the fields without needing
    // alignment.
    u8 m[9] = {0x31};
    std::memcpy(m + 1, &c.unit, 4);
    std::memcpy(m + 5, &c.text, 2);
    EXPECT_EQ(QuestsOnNpcMessage(Game(), p, m, 9), 0);
  }
  // Each value is a step to the next level, so 7 means going from 7 to 8. The list mixes entries
  // into quest levels with 0 and 1000, which no other test here uses as a level.
  for (i32 from : {1, 7, 8, 16, 17, 0, 1000}) QuestsTriggerEvent3(Game(), from, from + 1, p);
  QuestsTriggerEvent10(Game(), p);
}

// The hook returns true in both rows, but the state moves only from 0. In the row {0, 1} twenty
// updates leave 0 and the next one gives 1; in {2, 2} the state is already past opening and the
// timer must not turn it back.
TEST_F(QuestsAct1, TheLastQuestOpensTwentyOneUpdatesAfterItsHookInStateZeroOnly) {
  const struct {
    u8 state;
    u8 after;
  } cases[] = {{0, 1}, {2, 2}};
  for (const auto& c : cases) {
    Fresh();
    QuestsPlayerLoaded(Game(), Player("P"), 1);
    QuestControl* q = Q(6);
    q->nState = c.state;
    EXPECT_TRUE(q->pfnOpen(q));
    Updates(20);
    EXPECT_EQ(q->nState, c.state);
    Updates(1);
    EXPECT_EQ(q->nState, c.after);
  }
}

// Three players give three outcomes from one kill: the killer and the party member get the pending
// reward, the outsider is marked as having missed it. State 1 is set by hand, so neither the
// earlier quests nor the opening timer is needed.
TEST_F(QuestsAct1, TheLastMonstersDeathCreditsTheKillerAndThePartyAndOpensTheNextAct) {
  Unit* hero = Player("Hero");
  Unit* friendly = Player("Friend");
  Unit* idle = Player("Idle");
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), friendly, 0);
  QuestsPlayerLoaded(Game(), idle, 0);
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, hero);
  PartyAddMember(Game(), party, friendly);
  QuestControl* q = Q(6);
  q->nState = 1;
  Unit* giver = Npc(265);
  Unit* rewarder = Npc(155);
  Unit* seller = Npc(148);
  EXPECT_EQ(Talk(hero, giver).back(), 166);
  EXPECT_TRUE(q->pfnNpcNews(q, 265, hero, Flags(hero), giver));
  SpeechEnded(hero, giver, 166);
  EXPECT_EQ(q->nState, 2);
  QuestsTriggerEvent2(Game(), hero, giver);
  EXPECT_EQ(q->nShownState, 1);
  // Two levels matter separately here. Arriving at 35 moves the state to 3, and arriving at 37
  // moves the shown state to 2.
  QuestsTriggerEvent3(Game(), 34, 35, hero);
  EXPECT_EQ(q->nState, 3);
  QuestsTriggerEvent3(Game(), 36, 37, hero);
  EXPECT_EQ(q->nShownState, 2);

  Unit* last = Monster("Last");
  QuestsNotifySpecialUnit(Game(), last, 6);
  const u32 seedBefore = QuestsGetSeed(Game())->dwLow;
  // Takes a copy of the seed record before the kill and steps the copy three times, which leaves
  // the game's own seed alone. If the game's seed equals the copy after the kill, the quest drew
  // exactly three times.
  SeedRecord expected = *QuestsGetSeed(Game());
  for (i32 i = 0; i < 3; ++i) SeedStep(&expected);
  QuestsTriggerEvent8(Game(), last, hero);
  EXPECT_NE(QuestsGetSeed(Game())->dwLow, seedBefore);
  EXPECT_EQ(QuestsGetSeed(Game())->dwLow, expected.dwLow) << "three gem draws from the quest seed";
  EXPECT_EQ(last->dwDropItemCode, 0u);
  EXPECT_EQ(q->nState, 4);
  EXPECT_TRUE(Bit(hero, 6, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(hero->wPendingEvent, 33);
  // The field counts acts across difficulties, five for each difficulty with the expansion flag
  // and four without. At difficulty 0 both give 1; at difficulty 1 they would give 6 and 5.
  EXPECT_EQ((ClientGetCharFlags(SUnitGetClient(hero)) & CHAR_PROGRESSION_MASK) >> CHAR_PROGRESSION_SHIFT,
            Game()->bDifficulty * ((ClientGetCharFlags(SUnitGetClient(hero)) & CHAR_FLAG_EXPANSION) ? 5u : 4u) + 1u)
      << "allowed into the second act";
  EXPECT_TRUE(Bit(friendly, 6, QUEST_FLAG_REWARD_PENDING)) << "the party shares";
  EXPECT_TRUE(Bit(idle, 6, QUEST_FLAG_MISSED));
  // The friend keeps the seller's closing words until they end.
  EXPECT_TRUE(q->pfnNpcNews(q, 148, friendly, Flags(friendly), seller));
  const std::vector<u16> words = Talk(friendly, seller);
  EXPECT_NE(std::find(words.begin(), words.end(), 179), words.end());
  SpeechEnded(friendly, seller, 179);
  EXPECT_FALSE(q->pfnNpcNews(q, 148, friendly, Flags(friendly), seller));
  EXPECT_FALSE(q->pfnNpcNews(q, 148, hero, Flags(hero), seller)) << "the killer alone hears no closing words";

  // The shown state follows at the eleventh run of the timer.
  Updates(21);
  EXPECT_NE(q->nShownState, 3);
  Updates(1);
  EXPECT_EQ(q->nShownState, 3);

  EXPECT_TRUE(q->pfnNpcNews(q, 155, hero, Flags(hero), rewarder));
  SpeechEnded(hero, rewarder, 183);
  EXPECT_TRUE(Bit(hero, 6, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(hero, 6, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
}

TEST_F(QuestsAct1, AKillerWhoHasTheRewardDrawsNoGemsAndTravelEndsTheQuest) {
  Unit* hero = Player("Hero");
  QuestsPlayerLoaded(Game(), hero, 1);
  // Set before the kill, so the killer already has the reward. The quest seed must then stay
  // exactly as it was, while the quest itself still advances from 3 to 4.
  SetBit(hero, 6, QUEST_FLAG_COMPLETED);
  QuestControl* q = Q(6);
  q->nState = 3;
  Unit* last = Monster("Last");
  QuestsNotifySpecialUnit(Game(), last, 6);
  const u32 seedBefore = QuestsGetSeed(Game())->dwLow;
  QuestsTriggerEvent8(Game(), last, hero);
  EXPECT_EQ(QuestsGetSeed(Game())->dwLow, seedBefore);
  EXPECT_EQ(q->nState, 4);
  // Arriving at level 40 closes the quest in state 5 although nobody has ended the reward speech.
  QuestsTriggerEvent3(Game(), 1, 40, hero);
  EXPECT_EQ(q->nState, 5) << "the first level of the next act";
}

// The quest object: the plain sample row given the quest object's init and
// operate rows for the test.
class QuestsAct1Object : public QuestsAct1 {
 protected:
  static constexpr i32 kPlainObject = 4;
  void SetUp() override {
    QuestsAct1::SetUp();
    m_row = DataTablesGetObjectsRecord(kPlainObject);
    ASSERT_NE(m_row, nullptr);
    // The row is edited in place through the pointer, so the whole of it is kept and written back
    // in TearDown. Otherwise the changed init and operate numbers would carry over to later users
    // of the row. The edit comes before any object is made, because the tests check the mode an
    // object has right after creation.
    m_keep = *m_row;
    m_row->nInitFn = 15;
    m_row->nOperateFn = 21;
  }
  void TearDown() override {
    *m_row = m_keep;
    QuestsAct1::TearDown();
  }
  // Asks for a place two squares away in x and in y, in the same room as the given unit.
  Unit* Object(Unit* near) {
    return SUnitCreate(Game(), UNIT_OBJECT, kPlainObject, UnitGetX(near) + 2, UnitGetY(near) + 2, UnitGetRoom(near),
                       SUNIT_CREATE_PLACE, 0, 0);
  }
  // Calls the operate function directly with parameters filled in here, so the outcome does not
  // depend on the operate number in the object's row.
  void Operate(Unit* player, Unit* object) {
    ObjOperateParams p{Game(), object, player, nullptr, kPlainObject};
    EXPECT_EQ(ObjOperateA1Q3Object(&p), 0);
  }
  ObjectsRecord* m_row = nullptr;
  ObjectsRecord m_keep{};
};

// The limit lies between the two rows. With stat 12 at 7 the object stays in mode 0, the player
// gets event 19 and the quest stays in state 1; with 8 the object goes to mode 2, no event is
// raised and the quest moves to 4.
TEST_F(QuestsAct1Object, OnlyAQualifiedPlayerOpensTheObjectAndReleasesTheHammer) {
  const struct {
    i32 stat;
    u32 mode;
    u16 event;
    u8 state;
  } cases[] = {{7, 0, 19, 1}, {8, 2, 0, 4}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    Q(3)->nState = 1;
    Set(p, 12, c.stat);
    Unit* o = Object(p);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dwMode, 0u) << "an open quest's object starts closed";
    // Cleared so that an event left over from loading or creating the object cannot be mistaken
    // for one raised by operating it.
    p->wPendingEvent = 0;
    Operate(p, o);
    EXPECT_EQ(o->dwMode, c.mode) << c.stat;
    EXPECT_EQ(p->wPendingEvent, c.event) << c.stat;
    EXPECT_EQ(Q(3)->nState, c.state) << c.stat;
  }
}

TEST_F(QuestsAct1Object, TheHammerBroughtToTheGiverCompletesTheQuestAndItsRewardEndsTheRecord) {
  Unit* hero = Player("Hero");
  Unit* second = Player("Second");
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), second, 0);
  // Twenty is well above the 8 that the test before shows to be enough to open the object.
  Set(hero, 12, 20);
  Set(second, 12, 20);
  QuestControl* q = Q(3);
  q->nState = 1;
  Unit* giver = Npc(154);
  EXPECT_EQ(Talk(hero, giver).front(), 146);
  SpeechEnded(hero, giver, 146);
  EXPECT_EQ(q->nState, 2);
  QuestsTriggerEvent2(Game(), hero, giver);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_TRUE(Bit(hero, 3, 2));
  Operate(hero, Object(hero));
  ASSERT_EQ(q->nState, 4);
  ASSERT_NE(QuestsGiveItem(Game(), hero, questtest::ItemCode("hdm "), 1, 2, 0), nullptr) << "the kit has the hammer";
  // The status is worked out for a given player and is not simply the quest's state: the same
  // player reads 2 while carrying the item and 10 once it has been handed in.
  EXPECT_EQ(QuestsGetStatus(q, hero), 2) << "the carrier sees it carried";
  EXPECT_TRUE(q->pfnNpcNews(q, 154, hero, Flags(hero), giver));
  SpeechEnded(hero, giver, 163);
  EXPECT_EQ(q->nState, 5);
  EXPECT_TRUE(Bit(hero, 3, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(QuestsGetStatus(q, hero), 10);
  EXPECT_EQ(ItemsFindByCode(Game(), hero, questtest::ItemCode("hdm ")), nullptr) << "the hammer is taken";
  EXPECT_EQ(QuestsGetGameFlag(Game(), 3, QUEST_FLAG_CHANGED), 1);
  // A second copy brought later still marks its bringer.
  ASSERT_NE(QuestsGiveItem(Game(), second, questtest::ItemCode("hdm "), 1, 2, 0), nullptr);
  SpeechEnded(second, giver, 163);
  EXPECT_TRUE(Bit(second, 3, QUEST_FLAG_REWARD_PENDING));
  // The reward taken at the NPC ends the record.
  QuestsNotifyNpcService(Game(), hero, giver);
  EXPECT_TRUE(Bit(hero, 3, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(hero, 3, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(q->bActive, 0);
}

TEST_F(QuestsAct1Object, AClosedQuestsObjectOpensForNobody) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  // Has to be cleared before the object is created, because the object takes its starting mode
  // from the quest: 2 for a closed quest, 0 for an open one.
  Q(3)->bAvailable = 0;
  Unit* o = Object(p);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dwMode, 2u) << "a closed quest's object stands open";
  // Puts the object back to closed so that operating it has something to change. It opens to mode
  // 2 again, but the player gets event 19 and the quest stays in state 0, even with a stat of 20.
  UnitSetMode(o, 0);
  Set(p, 12, 20);
  Operate(p, o);
  EXPECT_EQ(o->dwMode, 2u);
  EXPECT_EQ(p->wPendingEvent, 19);
  EXPECT_EQ(Q(3)->nState, 0);
}

TEST_F(QuestsAct1Object, TheFifthQuestsObjectTellsTheTaskAndItsLevelsAndTextMoveTheShownState) {
  // Overrides the numbers that SetUp chose. TearDown still restores the row correctly, since its
  // copy was taken before either change.
  m_row->nInitFn = 4;
  m_row->nOperateFn = 6;
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  QuestControl* q = Q(5);
  Unit* o = Object(p);
  ASSERT_NE(o, nullptr);
  Sent(p);
  ObjOperateParams params{Game(), o, p, nullptr, kPlainObject};
  EXPECT_EQ(ObjOperateA1Q5Object(&params), 0);
  EXPECT_EQ(o->dwMode, 1u);
  EXPECT_EQ(q->nState, 2);
  EXPECT_FALSE(Sent(p).empty()) << "the object's text goes to the player";
  // The text belongs to the object, so the speech ends without an NPC. The greetings differ: there
  // a missing NPC means that nothing is marked.
  SpeechEnded(p, nullptr, 127);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_TRUE(Bit(p, 5, 2));
  // Level 20 moves shown state 1 on to 4; level 25 to 2 with state 3.
  QuestsTriggerEvent3(Game(), 19, 20, p);
  EXPECT_EQ(q->nShownState, 4);
  QuestsTriggerEvent3(Game(), 24, 25, p);
  EXPECT_EQ(q->nShownState, 2);
  EXPECT_EQ(q->nState, 3);
  // The object's text read again at shown state 3 turns it back to 2.
  q->nShownState = 3;
  SpeechEnded(p, nullptr, 127);
  EXPECT_EQ(q->nShownState, 2);
}

TEST_F(QuestsAct1Object, TheFifthQuestsKillAwayFromItsLevelMissesEveryoneAndEndsTheRecord) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  QuestControl* q = Q(5);
  // Stands in for having reached the quest's level. The single death event below then takes the
  // quest from 3 straight to 5, with no wait in state 4 for a reward to be collected.
  q->nState = 3;
  m_row->nInitFn = 47;
  Unit* o = Object(p);
  ASSERT_NE(o, nullptr);
  Unit* boss = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), boss, 5);
  Sent(p);
  QuestsTriggerEvent8(Game(), boss, p);
  EXPECT_EQ(q->nState, 5);
  EXPECT_TRUE(Bit(p, 5, QUEST_FLAG_MISSED));
  EXPECT_FALSE(Bit(p, 5, QUEST_FLAG_COMPLETED)) << "only those in the kill's level are done";
  EXPECT_EQ(q->bActive, 0) << "nobody waits for the closing words";
  EXPECT_EQ(QuestsGetGameFlag(Game(), 5, QUEST_FLAG_CHANGED), 1);
  const auto sent = Sent(p);
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::vector<u8>{0x5D, 5, 0, 12, 0, 0}), sent.end());
  // An object made after the kill still runs the spawn step.
  EXPECT_NE(Object(p), nullptr);
  Updates(8);
  EXPECT_EQ(q->nShownState, 13) << "the timer's notice";
}

// The stones and the captive: the kit's quest object rows (stones 17 to 21,
// the captive's object 26, the scroll source 30, the marker 61).
class QuestsAct1Stones : public QuestsAct1 {
 protected:
  // Units of the type in the unit's room and the rooms beside it.
  static std::vector<Unit*> Beside(Unit* unit, u32 type) {
    std::vector<Unit*> out;
    GameRoom* room = UnitGetRoom(unit);
    GameRoom** near = nullptr;
    u32 count = 0;
    if (room) DungeonGetAdjacentRooms(room, &near, &count);
    // Without a room the list pointer stays null and the count 0, which gives an empty vector and
    // an empty result. The unit's own room is added only if the neighbour list lacks it, so no
    // unit is returned twice.
    std::vector<GameRoom*> rooms(near, near + count);
    if (room && std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == type) out.push_back(u);
    return out;
  }
  Unit* Object(Unit* near, i32 cls, i32 dx = 2) {
    return SUnitCreate(Game(), UNIT_OBJECT, cls, UnitGetX(near) + dx, UnitGetY(near) + 2, UnitGetRoom(near),
                       SUNIT_CREATE_PLACE, 0, 0);
  }
  // One operate function serves all five stones, so the class id in the parameters is read from
  // the stone that is touched.
  void Touch(Unit* player, Unit* stone) {
    ObjOperateParams p{Game(), stone, player, nullptr, static_cast<i32>(stone->dwClassId)};
    EXPECT_EQ(ObjOperateA1Q4Stone(&p), 0);
  }
  void Release(Unit* player, Unit* object) {
    ObjOperateParams p{Game(), object, player, nullptr, 26};
    EXPECT_EQ(ObjOperateA1Q4Release(&p), 0);
  }
  void TakeScroll(Unit* player, Unit* source) {
    ObjOperateParams p{Game(), source, player, nullptr, 30};
    EXPECT_EQ(ObjOperateA1Q4ScrollSource(&p), 0);
  }
  bool Holds(Unit* p, const char* code) { return ItemsFindByCode(Game(), p, questtest::ItemCode(code)) != nullptr; }
  // A talk can offer several texts at once, so this asks only whether the text is among them, not
  // at which place.
  bool Offers(Unit* p, Unit* npc, u16 text) {
    const std::vector<u16> t = Talk(p, npc);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The order the deciphered scroll shows, as stone classes.
  std::vector<i32> ReadScroll(Unit* p) {
    Unit* scroll = ItemsFindByCode(Game(), p, questtest::ItemCode("bkd "));
    EXPECT_NE(scroll, nullptr);
    // Fatal gtest assertions cannot be used in a function that returns a value, so failures are
    // recorded with EXPECT and an empty list is returned. The caller checks for five entries
    // before using the result.
    if (!scroll) return {};
    Sent(p);
    // The message is the number 0x3E followed by the scroll's unit id in bytes 1 to 4.
    u8 m[5] = {0x3E};
    std::memcpy(m + 1, &scroll->dwUnitId, 4);
    EXPECT_EQ(QuestsOnUseQuestItem(Game(), p, m, 5), 0);
    const auto sent = Sent(p);
    const std::vector<u8>* order = Find(sent, 0x50);
    EXPECT_NE(order, nullptr);
    if (!order) return {};
    // The answer is a three-byte head, five pairs starting at byte 3 and two zero bytes. Each pair
    // holds a stone index from 0 to 4 and then a zero, and 17 is added to get the class: a 2 in
    // byte 3 means that stone 19 comes first.
    EXPECT_EQ(order->size(), 15u);
    EXPECT_EQ((*order)[1], 4);
    EXPECT_EQ((*order)[2], 0);
    EXPECT_EQ((*order)[13] | (*order)[14], 0);
    std::vector<i32> classes;
    for (i32 i = 0; i < 5; ++i) {
      EXPECT_EQ((*order)[4 + 2 * i], 0);
      classes.push_back(17 + (*order)[3 + 2 * i]);
    }
    return classes;
  }
  // Quest 4 told and its scroll deciphered at NPC 148.
  void Decipher(Unit* hero, Unit* giver) {
    // Leaves quest 4 in state 5 and shown state 3, with the deciphered scroll on the player. An
    // ASSERT that fails in here ends only this helper, and the calling test goes on to its next
    // statement.
    QuestControl* q = Q(4);
    q->nState = 1;
    EXPECT_TRUE(Offers(hero, giver, 97));
    SpeechEnded(hero, giver, 97);
    EXPECT_EQ(q->nState, 2);
    // The shown state is checked after leaving the NPC, not after the speech, so this event has to
    // follow each speech before the shown state is compared.
    QuestsTriggerEvent2(Game(), hero, giver);
    EXPECT_EQ(q->nShownState, 1);
    EXPECT_TRUE(Bit(hero, 4, 2));
    Unit* source = Object(hero, 30);
    ASSERT_NE(source, nullptr);
    TakeScroll(hero, source);
    EXPECT_EQ(q->nState, 4);
    EXPECT_EQ(q->nShownState, 2);
    EXPECT_EQ(source->dwMode, 1u) << "the source gives one scroll";
    // The scroll is put straight on the player, so the test needs no step for picking one up.
    // Ending text 112 later exchanges it for the deciphered one.
    ASSERT_NE(QuestsGiveItem(Game(), hero, questtest::ItemCode("bks "), 1, 2, 0), nullptr);
    EXPECT_TRUE(q->pfnNpcNews(q, 148, hero, Flags(hero), giver));
    EXPECT_TRUE(Offers(hero, giver, 112));
    SpeechEnded(hero, giver, 112);
    EXPECT_EQ(q->nState, 5);
    EXPECT_TRUE(Holds(hero, "bkd "));
    EXPECT_FALSE(Holds(hero, "bks "));
    QuestsTriggerEvent2(Game(), hero, giver);
    EXPECT_EQ(q->nShownState, 3);
  }
};

TEST_F(QuestsAct1Stones, TheDecipheredScrollShowsTheOrderAndOnlyThatOrderLightsTheStones) {
  Unit* hero = Player("Hero");
  Unit* other = Player("Other");
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), other, 0);
  QuestControl* q = Q(4);
  Decipher(hero, Npc(148));
  const std::vector<i32> order = ReadScroll(hero);
  ASSERT_EQ(order.size(), 5u);
  // The order is not known beforehand, so only its content is checked: each of the five classes
  // once. This form of is_permutation reads as many elements from the second range as the first
  // one has, which is why the size is asserted before it.
  EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), std::vector<i32>{17, 18, 19, 20, 21}.begin()));
  EXPECT_EQ(ReadScroll(hero), order) << "the order is drawn once";
  Unit* marker = Object(hero, 61, 8);
  ASSERT_NE(marker, nullptr);
  std::map<i32, Unit*> stones;
  for (i32 cls = 17; cls <= 21; ++cls) {
    // Spreads the stones along x, at offsets 2, 4, 6, 8 and 10 from the player.
    stones[cls] = Object(hero, cls, 2 + (cls - 17) * 2);
    ASSERT_NE(stones[cls], nullptr) << cls;
    EXPECT_EQ(stones[cls]->dwMode, 0u) << "an open quest's stones start dark";
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Before each correct stone the one after it in the order is tried. For the last step the
    // index wraps round to the first stone, which is already lit, so the mode check skips the
    // wrong try there.
    Unit* wrong = stones[order[(k + 1) % order.size()]];
    if (wrong->dwMode == 0) {
      Touch(hero, wrong);
      EXPECT_EQ(wrong->dwMode, 0u) << "out of order at " << k;
    }
    Touch(hero, stones[order[k]]);
    EXPECT_EQ(stones[order[k]]->dwMode, 1u) << k;
    // The marker moves on by one mode with each stone lit: 2, 3, 4, 5 and finally 6.
    EXPECT_EQ(marker->dwMode, k < 4 ? k + 2 : 6u) << k;
  }
  EXPECT_EQ(q->nShownState, 4);
  EXPECT_TRUE(Bit(hero, 4, 4));
  EXPECT_FALSE(Bit(other, 4, 4)) << "only the lighter and its party";
  EXPECT_FALSE(Holds(hero, "bkd ")) << "the scroll is used up";
}

// A row gives the player's bits for quest 4, the touches that must bring event 39 and the one
// other event allowed. Without marks touches 1 and 65 warn, 64 apart. Bits 3 and 4 keep the stones
// silent, and bits 0 and 1 bring event 19 instead.
TEST_F(QuestsAct1Stones, StonesTouchedWithoutTheScrollWarnOnlyEverySixtyFourthMiss) {
  const struct {
    std::vector<i32> bits;
    std::vector<i32> warned;  // touches (from 1) that bring unit event 39
    u16 settledEvent;
  } cases[] = {{{}, {1, 65}, 0}, {{3}, {}, 0}, {{4}, {}, 0}, {{0}, {}, 19}, {{1}, {}, 19}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    Q(4)->nState = 1;
    for (i32 b : c.bits) SetBit(p, 4, b);
    Unit* stone = Object(p, 17);
    ASSERT_NE(stone, nullptr);
    std::vector<i32> warned;
    for (i32 i = 1; i <= 70; ++i) {
      // Cleared before every touch, so an event is credited to the touch that raised it and not to
      // an earlier one.
      p->wPendingEvent = 0;
      Touch(p, stone);
      if (p->wPendingEvent == 39) {
        warned.push_back(i);
      } else if (p->wPendingEvent) {
        // Where the table allows no other event the expected value is 0, which a non-zero event
        // cannot equal, so any stray event fails here.
        EXPECT_EQ(p->wPendingEvent, c.settledEvent) << i;
      }
    }
    EXPECT_EQ(warned, c.warned) << c.bits.size();
    EXPECT_EQ(stone->dwMode, 0u);
  }
}

TEST_F(QuestsAct1Stones, LosingTheLastScrollBeforeTheStonesResetsTheSource) {
  const struct {
    bool second;  // another scroll still in the game
    u8 state;
    u32 sourceMode;
  } cases[] = {{false, 3, 0}, {true, 4, 1}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    QuestControl* q = Q(4);
    q->nState = 2;
    Unit* source = Object(p, 30);
    ASSERT_NE(source, nullptr);
    TakeScroll(p, source);
    ASSERT_EQ(q->nState, 4);
    Unit* scroll = QuestsGiveItem(Game(), p, questtest::ItemCode("bks "), 1, 2, 0);
    ASSERT_NE(scroll, nullptr);
    if (c.second) {
      Unit* friendly = Player("F");
      ASSERT_NE(QuestsGiveItem(Game(), friendly, questtest::ItemCode("bks "), 1, 2, 0), nullptr);
      QuestsPlayerLoaded(Game(), friendly, 0);
    }
    // The handler is called with an event filled in by hand while the scroll is still on the
    // player. The first row therefore also shows that the leaving scroll does not count as one
    // that remains: the state goes to 3 and the source back to mode 0. A second scroll elsewhere
    // keeps both as they were.
    QuestEvent e{Game(), QUEST_EVENT_LEAVE_WITH_ITEM, scroll, p, 0, 0, nullptr};
    q->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM](q, &e);
    EXPECT_EQ(q->nState, c.state) << c.second;
    EXPECT_EQ(source->dwMode, c.sourceMode) << c.second;
  }
}

TEST_F(QuestsAct1Stones, TheFreedCaptiveCreditsTheReleaserAndTheRingFollowsTheDifficulty) {
  const struct {
    u8 difficulty;
    i32 level;
  } cases[] = {{0, 7}, {1, 30}, {2, 60}};
  for (const auto& c : cases) {
    Fresh();
    // Written after Fresh has opened the new game and well before the ring is given, since the
    // ring's level is expected to follow it.
    Game()->bDifficulty = c.difficulty;
    Unit* hero = Player("Hero");
    Unit* idle = Player("Idle");
    QuestsPlayerLoaded(Game(), hero, 1);
    QuestsPlayerLoaded(Game(), idle, 0);
    QuestControl* q = Q(4);
    q->nState = 5;
    Unit* cage = Object(hero, 26);
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->dwMode, 0u);
    // Freeing the captive takes two calls. Operating the object sets mode 1 and credits the
    // releaser; the object event that follows brings mode 3, places the captive and closes the
    // quest for the player who had no part in it.
    Release(hero, cage);
    EXPECT_EQ(cage->dwMode, 1u);
    EXPECT_TRUE(Bit(hero, 4, QUEST_FLAG_CHANGED));
    EXPECT_TRUE(Bit(hero, 4, QUEST_FLAG_REWARD_PENDING));
    Sent(idle);
    QuestsObjectEventHook(Game(), cage);
    EXPECT_EQ(cage->dwMode, 3u) << "the captive's object stands open";
    EXPECT_EQ(q->nShownState, 6);
    EXPECT_TRUE(Bit(idle, 4, QUEST_FLAG_MISSED)) << "a player elsewhere is closed out";
    const auto idleSent = Sent(idle);
    EXPECT_NE(std::find(idleSent.begin(), idleSent.end(), std::vector<u8>{0x5D, 4, 0, 12, 0, 0}), idleSent.end());
    bool captive = false;
    for (Unit* u : Beside(cage, UNIT_MONSTER)) captive |= u->dwClassId == 146;
    EXPECT_TRUE(captive) << "the captive stands beside the object";
    Unit* giver = Npc(148);
    EXPECT_TRUE(q->pfnNpcNews(q, 148, hero, Flags(hero), giver));
    EXPECT_TRUE(Offers(hero, giver, 118));
    SpeechEnded(hero, giver, 118);
    EXPECT_TRUE(Bit(hero, 4, QUEST_FLAG_COMPLETED));
    EXPECT_FALSE(Bit(hero, 4, QUEST_FLAG_REWARD_PENDING));
    EXPECT_EQ(q->nState, 6);
    EXPECT_EQ(q->nShownState, 13);
    Unit* ring = ItemsFindByCode(Game(), hero, questtest::ItemCode("rin "));
    ASSERT_NE(ring, nullptr) << int(c.difficulty);
    EXPECT_EQ(ITEMSDataGetLevelId(ring), c.level) << int(c.difficulty);
    SpeechEnded(hero, giver, 118);
    EXPECT_EQ(ItemsFindByCode(Game(), hero, questtest::ItemCode("rin ")), ring) << "one ring";
  }
}

TEST_F(QuestsAct1Stones, ReachingTheNextActFirstClosesTheQuestAndTheFreedNpcTellsWhy) {
  Unit* hero = Player("Hero");
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestControl* q = Q(4);
  q->nState = 2;
  // Reaching level 40 with the quest unfinished closes it as missed: state 7, shown state 5. NPC
  // 265 then has text 125 to explain it, and ending that text also ends the news.
  QuestsTriggerEvent3(Game(), 39, 40, hero);
  EXPECT_EQ(q->nState, 7);
  EXPECT_EQ(q->nShownState, 5);
  EXPECT_TRUE(Bit(hero, 4, QUEST_FLAG_MISSED));
  EXPECT_EQ(QuestsGetGameFlag(Game(), 4, QUEST_FLAG_CHANGED), 1);
  Unit* freed = Npc(265);
  EXPECT_TRUE(q->pfnNpcNews(q, 265, hero, Flags(hero), freed));
  EXPECT_EQ(Talk(hero, freed), std::vector<u16>{125});
  SpeechEnded(hero, freed, 125);
  EXPECT_FALSE(q->pfnNpcNews(q, 265, hero, Flags(hero), freed));
  EXPECT_TRUE(Talk(hero, freed).empty() || Talk(hero, freed) != std::vector<u16>{125});
  // The travel after it changes nothing more.
  QuestsTriggerEvent3(Game(), 1, 40, hero);
  EXPECT_EQ(q->nState, 7);
}

// The freed NPC stands near the spot object, walks to the spot, and once
// within two squares stops: markers where it started and beside where it stopped.
TEST_F(QuestsAct1Stones, TheFreedNpcWalksToTheSpotAndMarksWhereItStops) {
  Unit* hero = Player("Hero");
  SetBit(hero, 4, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), hero, 0);
  Unit* spot = Object(hero, 7, 4);
  ASSERT_NE(spot, nullptr);
  const i32 sx = UnitGetX(spot), sy = UnitGetY(spot);
  // The init step is run by hand with the spot's own position, and the NPC it places is then
  // looked for in the surrounding rooms.
  ObjInitParams init{Game(), spot, UnitGetRoom(spot), nullptr, nullptr, sx, sy};
  A1Q4InitSpot(&init);
  Unit* freed = nullptr;
  for (Unit* u : Beside(spot, UNIT_MONSTER))
    if (u->dwClassId == 265) freed = u;
  ASSERT_NE(freed, nullptr) << "the freed NPC stands near the spot";
  // Six squares off is beyond the stopping distance of two, so the NPC has a real walk to make.
  ASSERT_TRUE(m_session->World().MoveTo(freed, sx + 6, sy));
  const i32 startX = UnitGetX(freed), startY = UnitGetY(freed);
  i32 x = 0, y = 0;
  // A target exists only between the marked start and the stop, so the call is expected to fail
  // both before any frame has run and after the walk is over.
  EXPECT_FALSE(A1Q4AiGetWalkTarget(Game(), &x, &y)) << "no target before the start is marked";
  Lines({"frames 600"});
  // Distance is the larger of the x and y offsets, so an NPC at offsets 2 and 1 is at distance 2
  // and counts as having arrived.
  const i32 away = std::max(std::abs(UnitGetX(freed) - sx), std::abs(UnitGetY(freed) - sy));
  EXPECT_LE(away, 2) << "the NPC reached the spot";
  EXPECT_FALSE(A1Q4AiGetWalkTarget(Game(), &x, &y)) << "the walk stopped there";
  bool atStart = false, atNpc = false;
  for (Unit* u : Beside(freed, UNIT_OBJECT)) {
    if (u->dwClassId != 189) continue;
    if (UnitGetX(u) == startX && UnitGetY(u) == startY) {
      atStart = true;
      continue;
    }
    // Placed on the free square nearest the NPC's own.
    atNpc |= std::max(std::abs(UnitGetX(u) - UnitGetX(freed)), std::abs(UnitGetY(u) - UnitGetY(freed))) <= 2;
  }
  EXPECT_TRUE(atStart) << "a marker where the walk began";
  EXPECT_TRUE(atNpc) << "a marker where the NPC stopped";
}

// State and shown state come from the bits together with any scroll carried. A scroll counts for
// more than bit 2: that bit alone gives state 2, and with the first scroll it gives 4. The stones
// start in mode 2 where bit 4 or bit 0 is set and dark in the other rows.
TEST_F(QuestsAct1Stones, TheFirstPlayersMarksAndScrollsRestoreTheQuest) {
  const struct {
    std::vector<i32> bits;
    const char* carried;
    u8 state;
    u8 shown;
    u32 stoneMode;
  } cases[] = {
      {{4}, nullptr, 5, 4, 2}, {{3}, nullptr, 3, 1, 0}, {{2}, nullptr, 2, 1, 0},
      {{}, "bkd ", 5, 3, 0},   {{2}, "bks ", 4, 2, 0},  {{0}, nullptr, 0, 0, 2},
  };
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    for (i32 b : c.bits) SetBit(p, 4, b);
    // Like the bits, the scroll must be in place before the load, which is when the quest looks at
    // what the player carries.
    if (c.carried) {
      ASSERT_NE(QuestsGiveItem(Game(), p, questtest::ItemCode(c.carried), 1, 2, 0), nullptr);
    }
    QuestsPlayerLoaded(Game(), p, 0);
    QuestControl* q = Q(4);
    const std::string name = std::to_string(c.bits.empty() ? -1 : c.bits[0]) + (c.carried ? c.carried : "");
    EXPECT_EQ(q->nState, c.state) << name;
    EXPECT_EQ(q->nShownState, c.shown) << name;
    Unit* stone = Object(p, 18);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->dwMode, c.stoneMode) << name;
  }
}

// Each row is a refusal: the result is 0, the player gets event 20 and flag 11 of the game stays
// clear. The rows differ in which index is completed, if any, and in whether bit 10 is already set
// for the player.
TEST_F(QuestsAct1Stones, TheSecretPortalNeedsTheFinishedActAndIsOpenedOnce) {
  const struct {
    i32 doneIndex;  // -1: none
    bool taken;     // bit 10 already
  } cases[] = {{-1, false}, {26, true}, {40, false}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    if (c.doneIndex >= 0) SetBit(p, c.doneIndex, QUEST_FLAG_COMPLETED);
    if (c.taken) SetBit(p, 4, 10);
    p->wPendingEvent = 0;
    EXPECT_EQ(A1Q4OpenSecretPortal(Game(), p), 0) << c.doneIndex;
    EXPECT_EQ(p->wPendingEvent, 20) << c.doneIndex;
    EXPECT_EQ(QuestsGetGameFlag(Game(), 4, 11), 0);
  }
}

TEST_F(QuestsAct1Stones, TheSecretLevelsKillMarksTheQualifiedKillerOnly) {
  const struct {
    bool done;
    bool marked;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    QuestsPlayerLoaded(Game(), p, 1);
    if (c.done) SetBit(p, 26, QUEST_FLAG_COMPLETED);
    Unit* m = Monster("M");
    // Registers the monster for quest 4, so its death reaches that quest. Bit 10 is set only if
    // index 26 is completed; it is the same bit that the portal test above sets beforehand.
    QuestsNotifySpecialUnit(Game(), m, 4);
    QuestsTriggerEvent8(Game(), m, p);
    EXPECT_EQ(Bit(p, 4, 10), c.marked);
  }
}

TEST_F(QuestsAct1Stones, TheGoldObjectOfTheFirstActSpillsTenToNineteenPilesThenStops) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  Unit* pile = Object(p, 189, 4);
  ASSERT_NE(pile, nullptr);
  ASSERT_EQ(QuestScriptActOf(pile), 0);
  auto gold = [&] {
    i32 n = 0;
    // Adds one for each item whose code matches, so the result is the number of gold piles in the
    // object's room and the rooms beside it.
    for (Unit* u : Beside(pile, UNIT_ITEM)) n += ITEMSGetCode(u) == questtest::ItemCode("gld ");
    return n;
  };
  const i32 before = gold();
  // Thirty events are more than the upper bound of 19. An object that dropped a pile at every
  // event would reach 30, so a total within the bounds shows that it stopped by itself.
  for (i32 i = 0; i < 30; ++i) QuestsObjectEventHook(Game(), pile);
  const i32 dropped = gold() - before;
  EXPECT_GE(dropped, 10);
  EXPECT_LE(dropped, 19);
}

TEST_F(QuestsAct1Stones, QuestPathsWithoutTheQuestsRecordDoNothing) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  std::vector<Unit*> objects;
  for (i32 cls : {17, 26, 30}) objects.push_back(Object(p, cls, 2 + static_cast<i32>(objects.size()) * 2));
  // The objects are made while the quests exist and outlive them here. Every call below therefore
  // meets an object whose quest record is gone, and has to leave the object's mode as it was.
  QuestsFreeAll(Game());
  for (Unit* o : objects) {
    ASSERT_NE(o, nullptr);
    const u32 mode = o->dwMode;
    ObjOperateParams params{Game(), o, p, nullptr, static_cast<i32>(o->dwClassId)};
    // Both operate functions are run on all three objects, whatever their class, and each must
    // answer 0.
    EXPECT_EQ(ObjOperateA1Q4Stone(&params), 0);
    EXPECT_EQ(ObjOperateA1Q4ScrollSource(&params), 0);
    A1Q4OnCaptiveObjectEvent(Game(), o);
    EXPECT_EQ(o->dwMode, mode) << o->dwClassId;
  }
  A1Q4OnUseScroll(Game(), p);
  A1Q4OnTravel(Game(), p);
  EXPECT_EQ(A1Q4OpenSecretPortal(Game(), p), 0);
  // Gives the game a set of quests again before the fixture is torn down.
  QuestsCreateAll(Game());
}

}  // namespace
