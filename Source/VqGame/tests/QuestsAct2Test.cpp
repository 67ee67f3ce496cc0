// The second act's scripts on a real game: the townspeople's introductions,
// the opening speeches, the lair boss's quest and the staff's parts, driven
// by the events the server raises and the speech-ended message a client
// sends. The damage world's level and town stand in the second act here.
#include "QuestKit.h"
#include "TableKeep.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/Party.h"

namespace {

using namespace questtest;
using srvtest::Keep;

constexpr i32 kDamageLevel = 21, kTownLevel = 1;
constexpr i32 kPlainObject = 4;

// Base of the suites below. It makes the two levels used by the test units count as the second
// act, loads players into the quests, and offers short forms for speeches and updates. Table tests
// call Fresh for each row, which makes earlier unit and quest pointers stale.
class QuestsAct2 : public HookKit {
 protected:
  void SetUp() override {
    HookKit::SetUp();
    SecondAct();
  }
  void TearDown() override {
    // The changed act numbers are put back before the base class takes its world down, while the
    // level records the Keeps point to are still there.
    m_acts.clear();
    HookKit::TearDown();
  }
  // The levels the fixture's units stand in count as the second act's.
  void SecondAct() {
    for (i32 level : {kDamageLevel, kTownLevel}) {
      // The old value is captured before the write in the next line. With the two lines swapped,
      // the Keep would record the changed act as the original.
      m_acts.push_back(std::make_unique<Keep<u8>>(&DataTablesGetLevelsRecord(level)->nAct));
      DataTablesGetLevelsRecord(level)->nAct = 1;
    }
  }
  // A new game for the next case of a table.
  void Fresh() {
    m_acts.clear();
    Open({});
    QuestsCreateAll(Game());
    SecondAct();
    TakeHooks();
  }
  // Loads the player at once, so marks or items added afterwards are not seen by the load. Tests
  // of restored state call Player, add the marks and then call QuestsPlayerLoaded themselves. The
  // fresh flag is handed on as 1 or 0.
  Unit* Joined(const std::string& name, i32 cls = 0, bool fresh = true) {
    Unit* p = Player(name, cls);
    QuestsPlayerLoaded(Game(), p, fresh ? 1 : 0);
    return p;
  }
  // The texts offered of one quest's range.
  std::vector<u16> TalkOf(Unit* player, Unit* npc, u16 first, u16 last) {
    std::vector<u16> t = Talk(player, npc);
    // Both ends of the range stay in. The filter removes what other quests say through the same
    // NPC, so a test can compare the remaining list or expect it to be empty.
    std::erase_if(t, [&](u16 id) { return id < first || id > last; });
    return t;
  }
  bool Offers(Unit* player, Unit* npc, u16 text) {
    const std::vector<u16> t = Talk(player, npc);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The counter makes each name unique, for example npc199_1 and then npc199_2. Fresh does not
  // reset it, so a name is not used twice within one test.
  Unit* Npc(i32 cls) { return Monster("npc" + std::to_string(cls) + "_" + std::to_string(++m_made), cls); }
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
  std::vector<std::unique_ptr<Keep<u8>>> m_acts;
  i32 m_made = 0;
};

TEST_F(QuestsAct2, EightTownspeopleIntroduceThemselvesOnceSomeClassesHearingTheirOwn) {
  const struct {
    i32 npc;
    i32 characterClass;
    u16 heard;
  } cases[] = {{199, 2, 204}, {199, 0, 203}, {175, 0, 215}, {175, 3, 215}, {177, 1, 286}, {177, 4, 285},
               {178, 3, 264}, {198, 2, 190}, {200, 4, 231}, {202, 1, 274}, {210, 0, 242}, {210, 2, 241}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P", c.characterClass);
    Unit* npc = Npc(c.npc);
    ASSERT_NE(npc, nullptr) << c.npc;
    EXPECT_TRUE(Offers(p, npc, c.heard)) << "NPC " << c.npc << " class " << c.characterClass;
    SpeechEnded(p, npc, c.heard);
    EXPECT_FALSE(Offers(p, npc, c.heard)) << "NPC " << c.npc << " introduces itself once";
  }
  Fresh();
  Unit* p = Joined("P", 2);
  Unit* npc = Npc(199);
  // Text 215 is NPC 175's introduction. Ending it at NPC 199 must not use up 199's own, so the
  // mark depends on the text and not just on who was spoken to.
  SpeechEnded(p, npc, 215);  // another townsman's words
  EXPECT_TRUE(Offers(p, npc, 204)) << "only its own text marks it";
  // This control lies past the table's rows and keeps its marks under flag index 42. Its news
  // answer stays false even though an introduction is still waiting, as the check just above
  // shows.
  QuestControl* seq = Q(QUESTS_TABLE_ROWS + 1);
  EXPECT_EQ(seq->nFlagIndex, 42);
  EXPECT_FALSE(seq->pfnNpcNews(seq, 199, p, Flags(p), npc));
}

TEST_F(QuestsAct2, TheArrivalSpeechCompletesTheOpeningAndMarksTheGame) {
  Unit* p = Joined("P");
  Unit* greeter = Npc(201);
  QuestControl* q = Q(7);
  EXPECT_TRUE(q->pfnNpcNews(q, 201, p, Flags(p), greeter));
  EXPECT_FALSE(q->pfnNpcNews(q, 244, p, Flags(p), greeter));
  EXPECT_TRUE(Offers(p, greeter, 253));
  SpeechEnded(p, greeter, 253);
  EXPECT_TRUE(Bit(p, 8, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(QuestsGetGameFlag(Game(), 8, QUEST_FLAG_CHANGED), 1);
  EXPECT_FALSE(Offers(p, greeter, 253));
  EXPECT_FALSE(q->pfnNpcNews(q, 201, p, Flags(p), greeter));
  // The opening is carried entirely by the player's flag and the game's flag. The quest's own
  // state never leaves 0, so it cannot be used to tell whether the arrival speech was heard.
  EXPECT_EQ(q->nState, 0);
  // A saved arrival marks a new game through its first player.
  Fresh();
  Unit* saved = Player("Saved");
  SetBit(saved, 8, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), saved, 0);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 8, QUEST_FLAG_CHANGED), 1);
}

TEST_F(QuestsAct2, TheCaptivesNewsIsToldToItsRescuersOnceAGameUntilTheyLeave) {
  Unit* rescuer = Joined("R");
  Unit* other = Joined("O");
  // Mark 14 of index 4 is what entitles a player to this speech. Player O goes without it and so
  // shows that the teller does not speak to just anyone.
  SetBit(rescuer, 4, 14);
  Unit* teller = Npc(244);
  EXPECT_FALSE(Offers(other, teller, 125)) << "only a player told of the rescue";
  EXPECT_TRUE(Offers(rescuer, teller, 125));
  EXPECT_TRUE(Offers(rescuer, teller, 125)) << "until the speech is closed";
  SpeechEnded(rescuer, teller, 125);
  EXPECT_FALSE(Offers(rescuer, teller, 125));
  // That the speech was heard is remembered apart from mark 14, which stays on the player. Event
  // 10, raised when a player leaves, drops that memory, so the same mark entitles him again.
  QuestsTriggerEvent10(Game(), rescuer);
  EXPECT_TRUE(Offers(rescuer, teller, 125)) << "joining again hears it again";
}

TEST_F(QuestsAct2, TheLairBossQuestRunsFromTheTaskToTheReward) {
  Unit* near = Joined("Near");
  Unit* second = Joined("Second", 1);
  // Far is placed in the town by the script and not beside the others, so the kill can tell
  // distance apart from having joined. He is loaded by hand because he does not come from Joined.
  Lines({"new Far player 0 town"});
  Unit* far = U("Far");
  QuestsPlayerLoaded(Game(), far, 1);
  QuestControl* q = Q(8);
  ASSERT_EQ(q->nState, 1);
  Unit* giver = Npc(176);
  EXPECT_TRUE(q->pfnNpcNews(q, 176, near, Flags(near), giver));
  EXPECT_TRUE(Offers(near, giver, 304));
  SpeechEnded(near, giver, 304);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(far, 9, 2)) << "every player keeps the mark of the task";
  QuestsTriggerEvent2(Game(), near, giver);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_EQ(q->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE], nullptr);
  QuestsTriggerEvent3(Game(), 41, 42, near);
  EXPECT_EQ(q->nState, 2) << "only leaving the town moves it";
  // Level 40 is the town of this act, and only a step that starts there counts. The pair 41 to 42
  // just before leaves the state at 2.
  QuestsTriggerEvent3(Game(), 40, 41, near);
  EXPECT_EQ(q->nState, 3);
  EXPECT_TRUE(Bit(second, 9, 3));

  Unit* boss = Monster("Boss");
  // Ties the monster to quest 8, so that its death is heard by that quest. The kill event is
  // raised right after, with the boss's position deciding who is near enough.
  QuestsNotifySpecialUnit(Game(), boss, 8);
  QuestsTriggerEvent8(Game(), boss, near);
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 9, QUEST_FLAG_CHANGED), 1);
  for (Unit* p : {near, second}) {
    EXPECT_TRUE(Bit(p, 9, QUEST_FLAG_REWARD_PENDING));
    EXPECT_TRUE(Bit(p, 9, 5));
  }
  EXPECT_FALSE(Bit(far, 9, QUEST_FLAG_REWARD_PENDING)) << "far from the boss";
  EXPECT_FALSE(Bit(far, 9, 5));
  EXPECT_TRUE(Bit(far, 9, QUEST_FLAG_MISSED));
  // Two players are entitled, near and second, so two items lie there. Far gets the missed flag
  // instead and adds nothing to the count.
  EXPECT_EQ(Lying(boss, "ass "), 2) << "one reward item for each entitled player";
  // Twelve updates pass without change and the thirteenth shows state 3, so a delay of twelve is
  // over one update later than a plain count suggests.
  Updates(12);
  EXPECT_NE(q->nShownState, 3);
  Updates(1);
  EXPECT_EQ(q->nShownState, 3) << "the update after twelve from the kill";

  EXPECT_TRUE(Offers(near, giver, 334));
  SpeechEnded(near, giver, 334);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_TRUE(Bit(near, 9, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(near, 9, QUEST_FLAG_REWARD_PENDING));
  EXPECT_TRUE(QuestsHasPlayer(q, near->dwUnitId));
  // The first collector moved the quest from 4 to 5. Later ones only settle their own flags, so
  // the number of collectors has no effect on the state.
  SpeechEnded(second, giver, 334);
  EXPECT_EQ(q->nState, 5) << "a later collector changes no state";
  EXPECT_TRUE(Bit(second, 9, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(QuestsHasPlayer(q, second->dwUnitId));
  SpeechEnded(far, giver, 334);
  EXPECT_FALSE(Bit(far, 9, QUEST_FLAG_COMPLETED)) << "nothing waits for him";
}

TEST_F(QuestsAct2, AKillerWhoHoldsTheRewardItemDrawsNoneAndAMissingBossRoomCreditsNobody) {
  Unit* holder = Joined("Holder");
  Give(holder, "ass ");
  QuestControl* q = Q(8);
  // The state is set by hand to skip the task and the walk out of the town. The kill still credits
  // the holder with mark 5; only the drop is left out, because he carries the item already.
  q->nState = 3;
  Unit* boss = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), boss, 8);
  QuestsTriggerEvent8(Game(), boss, holder);
  EXPECT_TRUE(Bit(holder, 9, 5));
  EXPECT_EQ(Lying(boss, "ass "), 0);
  // A game whose record is closed hears no kill.
  Fresh();
  Unit* p = Joined("P");
  QuestControl* closed = Q(8);
  closed->bAvailable = 0;
  Unit* other = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), other, 8);
  QuestsTriggerEvent8(Game(), other, p);
  EXPECT_EQ(closed->nState, 1);
  // With the record closed the event ends before anybody is sorted into present or absent, so not
  // even the missed flag is written.
  EXPECT_FALSE(Bit(p, 9, QUEST_FLAG_MISSED));
}

TEST_F(QuestsAct2, TheFirstPlayersMarksRestoreTheLairQuest) {
  const struct {
    std::vector<i32> bits;
    bool holdsReward;
    u8 available, state, shown;
    std::vector<i32> clearedAfter;
  } cases[] = {
      {{0, 5}, false, 0, 0, 0, {0, 1, 15, 5}},
      {{0, 5}, true, 0, 0, 0, {}},
      {{15, 1}, false, 0, 0, 0, {}},
      {{4}, false, 1, 3, 2, {}},
      {{3}, false, 1, 3, 1, {}},
      {{2}, false, 1, 2, 1, {}},
      {{}, false, 1, 1, 0, {}},
  };
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    for (i32 b : c.bits) SetBit(p, 9, b);
    if (c.holdsReward) Give(p, "ass ");
    QuestsPlayerLoaded(Game(), p, 0);
    QuestControl* q = Q(8);
    const std::string what = "bits " + std::to_string(c.bits.size()) + (c.bits.empty() ? "" : " first " +
                             std::to_string(c.bits[0]));
    EXPECT_EQ(q->bAvailable, c.available) << what;
    EXPECT_EQ(q->nState, c.state) << what;
    EXPECT_EQ(q->nShownState, c.shown) << what;
    for (i32 b : c.clearedAfter) EXPECT_FALSE(Bit(p, 9, b)) << what << " bit " << b;
    if (c.bits == std::vector<i32>{0, 5} && c.holdsReward) EXPECT_TRUE(Bit(p, 9, 0)) << "the item is kept";
  }
}

TEST_F(QuestsAct2, TheBossThinkOutsideTheLairChangesNothing) {
  Unit* p = Joined("P");
  Unit* boss = Monster("Boss");
  // The monster stands in the fixture's level 21, which is not the lair, so the tick has to find
  // no reason to move the quest or mark the player.
  A2Q1OnBossAiTick(Game(), boss);
  EXPECT_EQ(Q(8)->nState, 1);
  EXPECT_EQ(Q(8)->nShownState, 0);
  EXPECT_FALSE(Bit(p, 9, 3));
  // Nothing is asserted after this call. It only has to return when no boss is given.
  A2Q1OnBossAiTick(Game(), nullptr);
}

TEST_F(QuestsAct2, TheStaffsRecordStartsShownThirteenAndNpc244TellsEachPartOnce) {
  QuestControl* q = Q(9);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(q->nState, 0);
  EXPECT_EQ(q->nFlagIndex, 10);
  const struct {
    std::vector<const char*> carried;
    std::vector<i32> bits;
    // A part not yet told of comes before one already told. With the scroll, amulet and staff
    // carried and marks 3 and 4 set, only the staff is untold, so 337 is heard. When nothing
    // untold is left the old speech is repeated, as with the amulet and mark 4. The joined staff
    // comes before the box.
    u16 heard;  // 0: nothing
  } cases[] = {
      {{"tr1 ", "vip ", "msf "}, {3, 4}, 337},
      {{"tr1 "}, {}, 335},
      {{"box ", "vip "}, {}, 338},
      {{"box ", "vip "}, {6}, 336},
      {{"vip "}, {4}, 336},
      {{}, {3}, 335},
      {{}, {}, 0},
      {{"hst ", "box "}, {}, 339},
      {{"hst "}, {10}, 339},
  };
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P");
    for (const char* code : c.carried) Give(p, code);
    for (i32 b : c.bits) SetBit(p, 10, b);
    Unit* teller = Npc(244);
    const std::vector<u16> got = TalkOf(p, teller, 335, 339);
    const std::string what = std::string(c.carried.empty() ? "nothing" : c.carried[0]) + " +" +
                             std::to_string(c.carried.size()) + " bits " + std::to_string(c.bits.size());
    EXPECT_EQ(got, c.heard ? std::vector<u16>{c.heard} : std::vector<u16>{}) << what;
  }
}

TEST_F(QuestsAct2, TheSpeechesOfTheStaffsPartsMarkTheirBitsAndTheLastNeverCompletes) {
  Unit* p = Joined("P");
  Give(p, "tr1 ");
  Unit* teller = Npc(244);
  SpeechEnded(p, teller, 335);
  EXPECT_FALSE(Holds(p, "tr1 ")) << "the scroll is taken";
  EXPECT_TRUE(Bit(p, 10, 3));
  SpeechEnded(p, teller, 337);
  EXPECT_TRUE(Bit(p, 10, 5));
  SetBit(p, 10, QUEST_FLAG_REWARD_PENDING);
  // The last speech clears the waiting reward without completing the quest, and it sets the marks
  // of all the parts. Marks 4 and 6 were never earned by a speech here, so their presence shows
  // that they come from this step.
  SpeechEnded(p, teller, 339);
  EXPECT_FALSE(Bit(p, 10, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(p, 10, QUEST_FLAG_REWARD_PENDING));
  for (i32 b : {3, 4, 5, 6, 10}) EXPECT_TRUE(Bit(p, 10, b)) << b;
  EXPECT_TRUE(QuestsHasPlayer(Q(9), p->dwUnitId));
  QuestsTriggerEvent3(Game(), 40, 41, p);
  // The quest's list of players is emptied of him when he leaves the town, while his marks stay.
  EXPECT_FALSE(QuestsHasPlayer(Q(9), p->dwUnitId)) << "leaving the town";
}

class QuestsAct2Chests : public QuestsAct2 {
 protected:
  // A plain object beside the player, opened through a chest's operate row.
  Unit* Chest(Unit* near) {
    // The counter shifts x by one for each chest or NPC made, so chests placed beside the same
    // player do not ask for the same square.
    return SUnitCreate(Game(), UNIT_OBJECT, kPlainObject, UnitGetX(near) + 2 + m_made++, UnitGetY(near) + 2,
                       UnitGetRoom(near), SUNIT_CREATE_PLACE, 0, 0);
  }
  i32 Open(Unit* player, Unit* chest, i32 (*fn)(ObjOperateParams*)) {
    // Builds the operate parameters by hand and calls the function directly, so neither the
    // object's table row nor a client message is needed. The return value is 1 for a chest that
    // was opened and 0 for one already open.
    ObjOperateParams p{Game(), chest, player, QuestsGetSeed(Game()), kPlainObject};
    return fn(&p);
  }
};

TEST_F(QuestsAct2Chests, EachChestDropsItsPartForThePlayersThatLackItOnce) {
  const struct {
    i32 (*fn)(ObjOperateParams*);
    const char* code;
    const char* heldBySecond;  // the second player already has the part
    i32 dropped;
  } cases[] = {
      {ObjOperateQuestStaffChest, "msf ", nullptr, 2},
      {ObjOperateQuestStaffChest, "msf ", "hst ", 1},
      {ObjOperateQuestBoxChest, "box ", nullptr, 2},
      {ObjOperateQuestBoxChest, "box ", "box ", 1},
      {ObjOperateQuestScrollChest, "tr1 ", nullptr, 2},
  };
  for (const auto& c : cases) {
    Fresh();
    Unit* a = Joined("A");
    Unit* b = Joined("B");
    if (c.heldBySecond) Give(b, c.heldBySecond);
    Unit* chest = Chest(a);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(Open(a, chest, c.fn), 1) << c.code;
    EXPECT_EQ(Lying(a, c.code), c.dropped) << c.code;
    EXPECT_GT(Lying(a, "gld "), 0) << "the chest's gold";
    // The second use is made by the other player, so the result shows that the chest itself is
    // spent and not that one player has had his share.
    EXPECT_EQ(Open(b, chest, c.fn), 0) << "an open chest gives nothing more";
    EXPECT_EQ(Lying(a, c.code), c.dropped) << c.code;
    const A2Q2Counts n = A2Q2GetCounts(Game());
    if (std::string(c.code) == "msf ") EXPECT_EQ(n.nStaff, c.dropped);
    if (std::string(c.code) == "box ") EXPECT_EQ(n.nContainer, c.dropped);
  }
}

// Follows the count of staffs from 1 to 0. When the last one goes, quest 13's status changes for
// the watcher; a further staff that was never counted must neither push the count to -1 nor raise
// the notice again.
TEST_F(QuestsAct2Chests, TheStaffLeavingForGoodMarksTheLastQuestOnceAndAJoinerClearsIt) {
  Unit* a = Joined("A");
  Unit* chest = Chest(a);
  EXPECT_EQ(Open(a, chest, ObjOperateQuestStaffChest), 1);
  ASSERT_EQ(A2Q2GetCounts(Game()).nStaff, 1);
  // The player takes the chest's staff out of the game.
  ASSERT_EQ(Lying(a, "msf "), 1);
  Unit* watcher = Joined("W");
  // The watcher needs this mark before the log is compared: the staff's log test below also reads
  // 0 for a player without it.
  SetBit(watcher, 7, QUEST_FLAG_COMPLETED);
  const u8 rescue = Game()->bGameType == 3 ? 8 : 9;
  EXPECT_NE(QuestsGetStatus(Q(13), watcher), rescue);
  // The staff from the chest still lies on the ground. Giving one to the player stands in for
  // picking it up, so that he carries a staff when event 10 takes him out of the game.
  Give(a, "msf ");
  TakeHooks();
  QuestsTriggerEvent10(Game(), a);
  EXPECT_EQ(A2Q2GetCounts(Game()).nStaff, 0);
  EXPECT_EQ(QuestsGetStatus(Q(13), watcher), rescue) << "the last quest's log tells of the lost staff";
  Unit* b = Joined("B");
  // Player B receives his staff after he was loaded, so the load could not count it. That makes it
  // the uncounted staff of the next check.
  Give(b, "msf ");
  QuestsTriggerEvent10(Game(), b);
  EXPECT_EQ(A2Q2GetCounts(Game()).nStaff, 0) << "an uncounted staff leaves no count below zero";
  EXPECT_TRUE(TakeHooks().empty()) << "told once";
  Unit* joiner = Player("Joiner");
  // The item has to be in hand before the load, because loading is what adds it to the count of
  // joined staffs and lifts the mark from the last quest.
  Give(joiner, "hst ");
  QuestsPlayerLoaded(Game(), joiner, 0);
  EXPECT_EQ(A2Q2GetCounts(Game()).nJoined, 1);
  EXPECT_NE(QuestsGetStatus(Q(13), watcher), rescue) << "the joined staff clears the mark";
}

TEST_F(QuestsAct2, JoiningTheStaffMovesTheCountsAndNeverBelowZero) {
  Unit* p = Joined("P");
  // The player holds neither part, so both counts are already 0 when joining takes one from each.
  // They have to stop at zero, while the joined count still rises to 1.
  QuestsOnCubeMadeQuestItem9(Game(), p);
  const A2Q2Counts n = A2Q2GetCounts(Game());
  EXPECT_EQ(n.nStaff, 0) << "no staff was counted: the count stays at zero";
  EXPECT_EQ(n.nAmulet, 0);
  EXPECT_EQ(n.nJoined, 1);
  EXPECT_TRUE(Bit(p, 10, 11));
  EXPECT_EQ(Q(11)->nState, 1) << "the hidden way's quest hears of the joined staff";
  EXPECT_EQ(Q(11)->nShownState, 1);
  // The second player carries both parts when he is loaded. Joining must leave both counts at 0
  // again and raise the joined count from 1 to 2.
  Unit* q = Player("Q");
  Give(q, "msf ");
  Give(q, "vip ");
  QuestsPlayerLoaded(Game(), q, 0);
  QuestsOnCubeMadeQuestItem9(Game(), q);
  const A2Q2Counts m = A2Q2GetCounts(Game());
  EXPECT_EQ(m.nStaff, 0);
  EXPECT_EQ(m.nAmulet, 0);
  EXPECT_EQ(m.nJoined, 2);
}

TEST_F(QuestsAct2, TheStaffsQuestLogFollowsThePartsCarried) {
  const struct {
    std::vector<const char*> carried;
    std::vector<std::pair<i32, i32>> bits;  // index, bit
    u8 status;
  } cases[] = {
      {{}, {}, 0},
      {{"msf ", "box ", "vip "}, {{7, 0}, {10, 6}}, 3},
      {{"msf ", "box ", "vip "}, {{7, 0}, {10, 3}}, 2},
      {{"msf ", "box ", "vip "}, {{7, 0}}, 4},
      {{"hst "}, {{7, 0}, {10, 10}}, 5},
      {{"hst "}, {{7, 0}}, 6},
      {{"tr1 "}, {{7, 0}}, 1},
      {{}, {{7, 0}, {10, 3}}, 2},
      {{"vip "}, {{7, 0}}, 4},
      {{}, {{7, 0}}, 0},
      {{}, {{7, 0}, {10, 0}}, 6},
      {{}, {{7, 0}, {10, 1}, {10, 10}}, 5},
      {{}, {{7, 0}, {10, 0}, {14, 0}}, 11},
      {{}, {{7, 0}, {10, 0}, {14, 0}, {10, 13}}, 13},
  };
  i32 row = 0;
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P");
    for (const char* code : c.carried) Give(p, code);
    for (auto [index, bit] : c.bits) SetBit(p, index, bit);
    EXPECT_EQ(QuestsGetStatus(Q(9), p), c.status) << "row " << row;
    ++row;
  }
}

TEST_F(QuestsAct2, PickingUpAPartMovesTheShownStateAndDroppingItForgetsItsTelling) {
  const struct {
    const char* code;
    bool read;
    u8 shown;
  } cases[] = {{"tr1 ", false, 1}, {"tr1 ", true, 13}, {"vip ", true, 2}, {"msf ", false, 6}, {"box ", true, 2}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P");
    if (c.read) SetBit(p, 10, 3);
    Unit* item = Give(p, c.code);
    ASSERT_NE(item, nullptr);
    // The item has to be bound to quest 9 before the event, because the pick-up and drop events
    // are raised for the item and reach the quest through that binding.
    QuestsBindUnit(Game(), Q(9), item);
    QuestsTriggerEvent4(Game(), p, item);
    EXPECT_EQ(Q(9)->nShownState, c.shown) << c.code;
  }
  Fresh();
  Unit* p = Joined("P");
  for (i32 b : {4, 5, 6}) SetBit(p, 10, b);
  for (const char* code : {"vip ", "msf ", "box "}) {
    Unit* item = Give(p, code);
    QuestsBindUnit(Game(), Q(9), item);
    QuestsTriggerEvent5(Game(), p, item);
  }
  // Dropping the amulet, staff and box clears marks 4, 5 and 6, so the teller will treat the part
  // as untold when it is carried again.
  for (i32 b : {4, 5, 6}) EXPECT_FALSE(Bit(p, 10, b)) << b;
}

TEST_F(QuestsAct2, TheSanctuaryBossOpensItsQuestAndItsDeathPaysThoseAroundIt) {
  Unit* near = Joined("Near");
  Lines({"new Far player 0 town"});
  Unit* far = U("Far");
  QuestsPlayerLoaded(Game(), far, 1);
  QuestControl* q = Q(12);
  ASSERT_EQ(q->nState, 0);
  Unit* npc = Npc(175);  // no other quest of the act speaks through him yet
  EXPECT_TRUE(TalkOf(near, npc, 408, 429).empty()) << "nothing before the boss acts";
  // The boss's first action opens the quest, with no speech needed before it. Mark 2 goes to far
  // as well, although he stands in the town.
  A2Q5OnBossAiTick(Game());
  EXPECT_EQ(q->nState, 1);
  EXPECT_EQ(q->nShownState, 2);
  EXPECT_TRUE(Bit(near, 13, 2));
  EXPECT_TRUE(Bit(far, 13, 2));
  EXPECT_TRUE(Offers(near, npc, 413));
  Unit* boss = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), boss, 12);
  // Clears the messages sent so far, so that the one compared after the kill cannot be an older
  // one.
  Sent(near);
  QuestsTriggerEvent8(Game(), boss, near);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(near, 13, QUEST_FLAG_REWARD_PENDING));
  EXPECT_TRUE(Bit(far, 13, QUEST_FLAG_MISSED));
  EXPECT_FALSE(Bit(far, 13, QUEST_FLAG_REWARD_PENDING));
  const auto sent = Sent(near);
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::vector<u8>{0x89, 7}), sent.end());
  EXPECT_TRUE(TalkOf(far, npc, 408, 429).empty()) << "not present at the kill";
  EXPECT_FALSE(q->pfnNpcNews(q, 175, far, Flags(far), npc));
  EXPECT_TRUE(q->pfnNpcNews(q, 175, near, Flags(near), npc));
  EXPECT_FALSE(q->pfnNpcNews(q, 198, near, Flags(near), npc)) << "NPC 198 has no news of it";
  // Seven updates leave the shown state alone and the eighth sets it to 4, since the timer acts
  // only on its second firing.
  Updates(7);
  EXPECT_NE(q->nShownState, 4);
  Updates(1);
  EXPECT_EQ(q->nShownState, 4) << "the timer's second firing";
  EXPECT_TRUE(Offers(near, npc, 424));
  SpeechEnded(far, npc, 424);
  EXPECT_FALSE(Bit(far, 13, QUEST_FLAG_COMPLETED)) << "no reward waits for him";
  SpeechEnded(near, npc, 424);
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_TRUE(Bit(near, 13, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(QuestsGetGameFlag(Game(), 13, QUEST_FLAG_CHANGED), 1);
  EXPECT_TRUE(QuestsHasPlayer(q, near->dwUnitId));
  // A closed record still tells the clients of the kill.
  Fresh();
  Unit* p = Joined("P");
  // Closing the record stops the quest's state but not the message about the kill: the same two
  // bytes arrive and the state stays 0.
  Q(12)->bAvailable = 0;
  Unit* other = Monster("Boss");
  QuestsNotifySpecialUnit(Game(), other, 12);
  Sent(p);
  QuestsTriggerEvent8(Game(), other, p);
  const auto told = Sent(p);
  EXPECT_NE(std::find(told.begin(), told.end(), std::vector<u8>{0x89, 7}), told.end());
  EXPECT_EQ(Q(12)->nState, 0);
}

TEST_F(QuestsAct2, TheSanctuaryBossSeenBeforeRestoresItsQuest) {
  const struct {
    std::vector<i32> bits;
    u8 state, shown;
  } cases[] = {{{2}, 1, 2}, {{2, 0}, 0, 0}, {{2, 15}, 0, 0}, {{}, 0, 0}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    for (i32 b : c.bits) SetBit(p, 13, b);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(12)->nState, c.state) << c.bits.size();
    EXPECT_EQ(Q(12)->nShownState, c.shown) << c.bits.size();
  }
}

// The darkness: the clients stand in the second act and, where the case
// needs it, the act's record exists.
class QuestsAct2Darkness : public QuestsAct2 {
 protected:
  Unit* InAct(const std::string& name) {
    Unit* p = Joined(name);
    // Joined does not change the client's act, and these tests compare messages meant for the
    // second act's players, so the client is moved there by hand.
    ClientSetAct(SUnitGetClient(p), 1);
    return p;
  }
  // Compares whole messages, so one that differs in a single byte is not counted. The expected
  // dark and light messages are therefore given in full length.
  static i32 Count(const std::vector<std::vector<u8>>& sent, const std::vector<u8>& m) {
    return static_cast<i32>(std::count(sent.begin(), sent.end(), m));
  }
  Unit* QuestObject(Unit* near) {
    Keep<ObjectsRecord> keep(DataTablesGetObjectsRecord(kPlainObject));
    // Lends the plain object init function 20 for the length of the creation. Making the object is
    // itself a step in the quest: it moves quest 10 to state 3 and darkens the act, so call this
    // only once the test is ready for that.
    DataTablesGetObjectsRecord(kPlainObject)->nInitFn = 20;
    return SUnitCreate(Game(), UNIT_OBJECT, kPlainObject, UnitGetX(near) + 2, UnitGetY(near) + 2, UnitGetRoom(near),
                       SUNIT_CREATE_PLACE, 0, 0);
  }
  i32 Use(Unit* player, Unit* object) {
    ObjOperateParams p{Game(), object, player, QuestsGetSeed(Game()), kPlainObject};
    return ObjOperateAmuletQuestObject(&p);
  }
  const std::vector<u8> kDark{0x53, 5, 0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<u8> kLight{0x53, 2, 0, 0, 0, 0, 0, 0, 0, 0};
};

TEST_F(QuestsAct2Darkness, TheDarknessWaitsForTheActsRecordAndFallsOnceWhenItComes) {
  ASSERT_EQ(Game()->apActs[1], nullptr) << "the fixture's game has only the first act";
  Unit* p = InAct("P");
  QuestControl* q = Q(10);
  QuestsTriggerEvent3(Game(), 41, 45, p);
  // After fifteen updates the darkness has not fallen yet; two more bring the total to seventeen,
  // past either possible end of the wait.
  Updates(15);
  EXPECT_EQ(q->nState, 0) << "the darkness waits 15 or 16 updates";
  Updates(2);
  EXPECT_EQ(q->nState, 1);
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_FALSE(A2Q3IsDark(Game())) << "no record of the act to darken";
  Sent(p);
  // The act's record is made and a player enters the town in the same frame.
  LevelCreateAct(Game(), 1);
  QuestsTownEntered(Game(), p, 1);
  QuestsTriggerEvent3(Game(), 41, 40, p);
  EXPECT_TRUE(A2Q3IsDark(Game()));
  const auto sent = Sent(p);
  EXPECT_EQ(Count(sent, kDark), 1) << "the darkness falls once";
  EXPECT_EQ(Count(sent, {0x5D, 10, 16, 0, 0, 0}), 1);
}

TEST_F(QuestsAct2Darkness, TheObjectEndsTheDarknessAndPaysAnAmuletToThoseWithout) {
  LevelEnsureAct(Game(), 1);
  Unit* a = InAct("A");
  Unit* b = InAct("B");
  Give(b, "vip ");
  QuestControl* q = Q(10);
  Unit* object = QuestObject(a);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(A2Q3IsDark(Game())) << "reaching the object darkens the act";
  EXPECT_EQ(q->nState, 3);
  EXPECT_EQ(object->dwMode, 0u);
  Sent(a);
  EXPECT_EQ(Use(a, object), 0);
  // Using the object lifts the darkness before the message is counted, and that message has to
  // arrive exactly once.
  EXPECT_FALSE(A2Q3IsDark(Game()));
  EXPECT_EQ(Count(Sent(a), kLight), 1);
  EXPECT_EQ(q->nState, 4);
  EXPECT_TRUE(A2Q3AmuletGiven(Game()));
  for (Unit* p : {a, b}) {
    EXPECT_TRUE(Bit(p, 11, QUEST_FLAG_REWARD_PENDING));
    EXPECT_TRUE(Bit(p, 11, QUEST_FLAG_CHANGED));
  }
  // Two players are in the act and b already has an amulet, so one drops and the count of amulets
  // becomes 1. Both still get the waiting reward.
  EXPECT_EQ(Lying(a, "vip "), 1) << "the holder of an amulet is not counted";
  EXPECT_EQ(A2Q2GetCounts(Game()).nAmulet, 1);
  // The first use returned 0 as well, so the return value cannot tell a used object from a new
  // one. The number of amulets on the ground is what shows it.
  EXPECT_EQ(Use(b, object), 0);
  EXPECT_EQ(Lying(a, "vip "), 1) << "a used object gives nothing more";
  Updates(11);
  EXPECT_EQ(q->nShownState, 3);
  Unit* npc = Npc(176);
  EXPECT_TRUE(Offers(a, npc, 368));
  SpeechEnded(a, npc, 368);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_TRUE(Bit(a, 11, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(QuestsHasPlayer(q, a->dwUnitId));
}

TEST_F(QuestsAct2Darkness, ADoneCarrierIsRefusedAndTheFirstPlayersMarksRestoreTheDark) {
  LevelEnsureAct(Game(), 1);
  Unit* done = InAct("Done");
  SetBit(done, 11, QUEST_FLAG_COMPLETED);
  Give(done, "hst ");
  Unit* object = QuestObject(done);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Use(done, object), 0);
  // A refused use also returns 0. The mode still at 0 and the missing amulet are the evidence that
  // nothing happened.
  EXPECT_EQ(object->dwMode, 0u) << "refused";
  EXPECT_EQ(Lying(done, "vip "), 0);
  const struct {
    std::vector<i32> bits;
    u8 state, shown;
    bool dark;
  } cases[] = {{{2, 4}, 3, 2, true}, {{2, 3}, 2, 2, true}, {{2}, 1, 1, true}, {{}, 0, 0, false}, {{0, 2}, 0, 0, false}};
  for (const auto& c : cases) {
    Fresh();
    // Fresh starts a new game, so the act's record has to be made again, and before the load,
    // since darkness can only fall on an act that has one.
    LevelEnsureAct(Game(), 1);
    Unit* p = Player("P");
    for (i32 bit : c.bits) SetBit(p, 11, bit);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(10)->nState, c.state) << c.bits.size();
    EXPECT_EQ(Q(10)->nShownState, c.shown) << c.bits.size();
    EXPECT_EQ(A2Q3IsDark(Game()) != 0, c.dark) << c.bits.size();
  }
}

}  // namespace
