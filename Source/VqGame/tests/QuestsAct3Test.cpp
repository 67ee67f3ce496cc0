// The third act's scripts on a real game: the townspeople's introductions,
// the arrival NPC and its two spots, and the tome quest from its task to the
// hand-in, driven by the events the server raises and the speech-ended
// message a client sends. The damage world's level stands in the third act;
// its town stays in the first, for the players elsewhere.
#include "QuestKit.h"
#include "TableKeep.h"

#include <algorithm>
#include <memory>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/UNIT/Party.h"

namespace {

using namespace questtest;
using srvtest::Keep;

// The base act byte of this one level record is what puts the fixture's players in the third act.
// Level 1, the town, keeps its own value, so a player made there counts as outside the act.
constexpr i32 kDamageLevel = 21;
constexpr i32 kPlainObject = 4;
// Two numberings run side by side. kTome is the quest's own number, as in byte 1 of the 0x5D
// message, while kTomeIndex is where its marks sit in the player and game flags. They overlap: 16
// is the arrival's flag index here and the parts quest's number further down, and 17 is both the
// tome's flag index and the altar quest's number. Swapping the two reads another quest's data
// without any error.
constexpr i32 kTome = 15, kTomeIndex = 17, kArrivalIndex = 16;

// Fixture for the act's scripts. It opens a game through HookKit, moves the damage level into the
// third act and offers helpers that make players, townspeople and objects. The tests then raise
// server events or end speeches by hand and read back states, flags and unit modes.
class QuestsAct3 : public HookKit {
 protected:
  void SetUp() override {
    // The base set-up comes first because ThirdAct writes into the level table, which has to be
    // loaded by then.
    HookKit::SetUp();
    ThirdAct();
  }
  void TearDown() override {
    // The keeper points at a byte inside the level record, so it goes before the base class takes
    // down what it set up.
    m_act.reset();
    HookKit::TearDown();
  }
  void ThirdAct() {
    // The keeper is built before the write, so that it sees the old act. Acts count from zero: 2
    // is the third act.
    m_act = std::make_unique<Keep<u8>>(&DataTablesGetLevelsRecord(kDamageLevel)->nAct);
    DataTablesGetLevelsRecord(kDamageLevel)->nAct = 2;
  }
  // A new game for the next case of a table.
  void Fresh() {
    // The old keeper is released before the new game opens, and ThirdAct then takes a new one.
    // Without the reset, assigning the new keeper would destroy the old one after the new keeper
    // had already read the act byte.
    m_act.reset();
    Open({});
    QuestsCreateAll(Game());
    ThirdAct();
    TakeHooks();
  }
  // Creates the player and runs the quests' load step at once. Marks set on the result come too
  // late for that step, so the tests of restored games call Player, set the bits and items, and
  // call QuestsPlayerLoaded with 0 themselves.
  Unit* Joined(const std::string& name, i32 cls = 0, bool fresh = true) {
    Unit* p = Player(name, cls);
    QuestsPlayerLoaded(Game(), p, fresh ? 1 : 0);
    return p;
  }
  // A player standing in the town. The town's act differs from the third unless TownInThirdAct has
  // changed it, so this player normally gets no share of a deed done in the act.
  Unit* Elsewhere(const std::string& name) {
    Lines({"new " + name + " player 0 town"});
    QuestsPlayerLoaded(Game(), U(name), 1);
    return U(name);
  }
  // Looks for one text anywhere in the list the talk produced. Other texts may stand beside it, so
  // a true result does not mean that it is the only one offered.
  bool Offers(Unit* player, Unit* npc, u16 text) {
    const std::vector<u16> t = Talk(player, npc);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The counter in the name keeps two NPCs of one class apart, since units are made by name here.
  Unit* Npc(i32 cls) { return Monster("npc" + std::to_string(cls) + "_" + std::to_string(++m_made), cls); }
  // Each call moves one square further along X, so that objects of one test do not share a square.
  // With m_made at 0 the first object lands at X + 2 and the second at X + 3. NPCs made through
  // Npc advance the same counter.
  Unit* Object(Unit* near) {
    return SUnitCreate(Game(), UNIT_OBJECT, kPlainObject, UnitGetX(near) + 2 + m_made++, UnitGetY(near) + 2,
                       UnitGetRoom(near), SUNIT_CREATE_PLACE, 0, 0);
  }
  // Calls the container's operate handler directly, with the player as the operator, and passes on
  // its result.
  i32 OpenContainer(Unit* player, Unit* container) {
    ObjOperateParams p{Game(), container, player, QuestsGetSeed(Game()), kPlainObject};
    return ObjOperateTomeContainer(&p);
  }
  // Takes the object's position as it is now. Several tests then overwrite nX, because the spot
  // handlers place their NPC or boss at the coordinates in these parameters and not at the object.
  ObjInitParams InitOf(Unit* object) {
    return ObjInitParams{Game(), object, UnitGetRoom(object), QuestsGetSeed(Game()), nullptr, UnitGetX(object),
                         UnitGetY(object)};
  }
  // The value the quest log shows to one player. It is a third number next to nState and
  // nShownState and can differ from both: after the altar quest's hand-in they are 5 and 13 while
  // the log says 5, and in the parts quest it follows what the player carries.
  u8 Status(Unit* p, i32 quest) { return QuestsGetStatus(Q(quest), p); }
  std::unique_ptr<Keep<u8>> m_act;
  // Shared by Npc, Object and the derived fixtures' monster helpers, and never reset.
  i32 m_made = 0;
};

// The table pairs an NPC and a character class with the text expected. NPC 252 says 491 to class 0
// and 490 to class 1, while 245 and 297 have the same text for both classes tried.
TEST_F(QuestsAct3, SixTownspeopleIntroduceThemselvesOnceSomeClassesHearingTheirOwn) {
  const struct {
    i32 npc;
    i32 characterClass;
    u16 heard;
  } cases[] = {{252, 0, 491}, {252, 1, 490}, {254, 2, 502}, {254, 0, 501}, {255, 3, 515},
               {255, 4, 514}, {264, 4, 479}, {264, 2, 478}, {245, 0, 458}, {245, 3, 458},
               {297, 1, 453}, {297, 4, 453}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P", c.characterClass);
    Unit* npc = Npc(c.npc);
    ASSERT_NE(npc, nullptr) << c.npc;
    EXPECT_TRUE(Offers(p, npc, c.heard)) << "NPC " << c.npc << " class " << c.characterClass;
    // The text is marked as heard by the client's speech-ended message. Offering it in the line
    // above leaves no mark, which is why the repeated Offers call only fails after this one.
    SpeechEnded(p, npc, c.heard);
    EXPECT_FALSE(Offers(p, npc, c.heard)) << "NPC " << c.npc << " introduces itself once";
  }
  Fresh();
  Unit* p = Joined("P");
  Unit* npc = Npc(252);
  Unit* newsy = Npc(245);
  // The introductions have a quest record past the rows of the quest table. The flag index 42
  // checked next confirms that the right one was fetched.
  QuestControl* seq = Q(QUESTS_TABLE_ROWS + 2);
  EXPECT_EQ(seq->nFlagIndex, 42);
  EXPECT_TRUE(seq->pfnNpcNews(seq, 245, p, Flags(p), newsy));
  EXPECT_FALSE(seq->pfnNpcNews(seq, 252, p, Flags(p), npc)) << "only NPC 245 shows the marker";
  SpeechEnded(p, npc, 458);  // another townsman's words
  EXPECT_TRUE(Offers(p, npc, 491)) << "only its own text marks it";
  // Text 458 belongs to NPC 245 but was reported from NPC 252, and the marker is still up. The
  // speaker and the text have to match before an introduction counts as heard.
  EXPECT_TRUE(seq->pfnNpcNews(seq, 245, p, Flags(p), newsy));
  SpeechEnded(p, newsy, 458);
  EXPECT_FALSE(seq->pfnNpcNews(seq, 245, p, Flags(p), newsy));
}

// Class 1 hears 466 and the other two classes tried hear 465. Ending either text has to leave the
// same marks.
TEST_F(QuestsAct3, MeetingTheArrivalNpcMarksTheArrivalOnceAndTheGame) {
  const struct {
    i32 characterClass;
    u16 heard;
  } cases[] = {{1, 466}, {0, 465}, {3, 465}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Joined("P", c.characterClass);
    Unit* npc = Npc(253);
    QuestControl* q = Q(14);
    EXPECT_TRUE(q->pfnNpcNews(q, 253, p, Flags(p), npc));
    EXPECT_TRUE(Offers(p, npc, c.heard)) << "class " << c.characterClass;
    SpeechEnded(p, npc, c.heard);
    EXPECT_TRUE(Bit(p, kArrivalIndex, QUEST_FLAG_COMPLETED));
    EXPECT_EQ(QuestsGetGameFlag(Game(), kArrivalIndex, QUEST_FLAG_CHANGED), 1);
    EXPECT_FALSE(Offers(p, npc, c.heard));
    EXPECT_FALSE(q->pfnNpcNews(q, 253, p, Flags(p), npc));
    // The meeting lives in the player's flag and the game's flag alone; the record's state does
    // not move from 0.
    EXPECT_EQ(q->nState, 0);
  }
  Fresh();
  Unit* saved = Player("Saved");
  // The mark is set between creating and loading the player, because the load step is what carries
  // a saved arrival over to the game's flag.
  SetBit(saved, kArrivalIndex, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), saved, 0);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kArrivalIndex, QUEST_FLAG_CHANGED), 1) << "a saved arrival marks the game";
}

TEST_F(QuestsAct3, TheArrivalNpcWaitsAtItsFirstSpotUntilMetThenStandsAtTheSecond) {
  Unit* p = Joined("P");
  // Both spots name one free square beside the player (their objects never
  // block it).
  ObjInitParams a = InitOf(Object(p)), b = InitOf(Object(p));
  a.nX = b.nX = UnitGetX(p) - 3;
  // The second spot is set up before the first on purpose: it must record that it exists and yet
  // place nobody, as the NPC has not been met.
  ObjInitIntroNpcSecondSpot(&b);
  A3Q0Placement at = A3Q0GetPlacement(Game());
  EXPECT_TRUE(at.bSecondKnown);
  EXPECT_FALSE(at.bSecondSpot) << "nobody has met it yet";
  ObjInitIntroNpcFirstSpot(&a);
  at = A3Q0GetPlacement(Game());
  ASSERT_TRUE(at.bFirstSpot);
  Unit* npc = SUnitFindUnit(Game(), UNIT_MONSTER, at.dwNpcId);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->dwClassId, 253u);
  // Running the same init again stands for the room being built a second time. The unchanged unit
  // id shows that no second NPC was made.
  ObjInitIntroNpcFirstSpot(&a);
  EXPECT_EQ(A3Q0GetPlacement(Game()).dwNpcId, at.dwNpcId) << "a living NPC is not made twice";

  // 465 is the meeting's text for class 0. From here on the second spot is the right one, but the
  // NPC at the first spot is still alive, so the init below has to find it and place no other.
  SpeechEnded(p, npc, 465);
  ObjInitIntroNpcSecondSpot(&b);
  at = A3Q0GetPlacement(Game());
  EXPECT_TRUE(at.bFoundExisting) << "the first spot's NPC still stands";
  EXPECT_FALSE(at.bSecondSpot);

  // With the living NPC gone, the two inits show the switch: the first spot leaves the stored id
  // as it was, and the second one makes a new NPC.
  SUnitRemove(Game(), npc);
  ObjInitIntroNpcFirstSpot(&a);
  EXPECT_EQ(A3Q0GetPlacement(Game()).dwNpcId, at.dwNpcId) << "once met the first spot stays empty";
  ObjInitIntroNpcSecondSpot(&b);
  at = A3Q0GetPlacement(Game());
  ASSERT_TRUE(at.bSecondSpot);
  Unit* moved = SUnitFindUnit(Game(), UNIT_MONSTER, at.dwNpcId);
  ASSERT_NE(moved, nullptr);
  // The mask covers two flag bits, and comparing with the whole mask requires both of them, not
  // just one.
  EXPECT_EQ(moved->dwFlags & 0x3000000u, 0x3000000u);
  const u32 id = at.dwNpcId;
  ObjInitIntroNpcSecondSpot(&b);
  EXPECT_EQ(A3Q0GetPlacement(Game()).dwNpcId, id) << "the second spot places it once";
}

class QuestsAct3Tome : public QuestsAct3 {
 protected:
  // The players have finished the second act.
  Unit* Ready(const std::string& name, i32 cls = 0) {
    Unit* p = Joined(name, cls);
    SetBit(p, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED);
    return p;
  }
  // Giving the item and raising event 4 are separate steps. Tests that want a tome in the
  // inventory without the quest hearing of a pick-up call Give alone.
  void PickUp(Unit* p) {
    Give(p, "bbb ");
    QuestsTriggerEvent4(Game(), p, ItemsFindByCode(Game(), p, ItemCode("bbb ")));
  }
};

// Walks the tome quest through its states: 1 on entering level 79, 2 when the task's text ends, 3
// on leaving the town, 4 with the tome picked up and 5 after the hand-in. Hander and Beside stand
// in the act and Far does not, which separates who is credited from who is closed out.
TEST_F(QuestsAct3Tome, TheFirstHandInCompletesTheQuestForTheActAndClosesItElsewhere) {
  Unit* hander = Ready("Hander");
  Unit* beside = Ready("Beside", 2);
  Unit* far = Elsewhere("Far");
  QuestControl* q = Q(kTome);
  Unit* asker = Npc(254);
  QuestsTriggerEvent3(Game(), 78, 79, hander);
  ASSERT_EQ(q->nState, 1);
  EXPECT_TRUE(q->pfnNpcNews(q, 254, hander, Flags(hander), asker));
  EXPECT_TRUE(Offers(hander, asker, 549));
  SpeechEnded(hander, asker, 549);
  EXPECT_EQ(q->nState, 2);
  EXPECT_EQ(q->nShownState, 1);
  // Bit 2 goes to all three players, Far included: being told of the task does not depend on the
  // act, unlike the credit for the hand-in below.
  for (Unit* p : {hander, beside, far}) EXPECT_TRUE(Bit(p, kTomeIndex, 2)) << "every player is told of the task";
  QuestsTriggerEvent3(Game(), 75, 76, hander);
  EXPECT_EQ(q->nState, 3) << "leaving the town";
  EXPECT_TRUE(Offers(beside, Npc(255), 558));

  Unit* container = Object(hander);
  EXPECT_EQ(OpenContainer(hander, container), 0);
  EXPECT_EQ(Lying(hander, "bbb "), 1);
  EXPECT_EQ(A3Q1GetTomeCount(Game()), 1);
  // Beside has no tome either, so the refusal comes from the container being open and not from
  // what this player carries.
  EXPECT_EQ(OpenContainer(beside, container), 0);
  EXPECT_EQ(Lying(hander, "bbb "), 1) << "an opened container drops nothing more";

  PickUp(hander);
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(q->nShownState, 2);
  EXPECT_TRUE(Offers(hander, asker, 564));
  // Stats are read before the hand-in, so that the reward shows as a difference: stat 4 rises by 5
  // for the two players in the act and stays the same for Far.
  const i32 handerStat = Stat(hander, 4), besideStat = Stat(beside, 4), farStat = Stat(far, 4);
  // Reading the messages here and dropping them leaves only those sent by the hand-in for the
  // search further down.
  Sent(beside);
  SpeechEnded(hander, asker, 564);
  EXPECT_FALSE(Holds(hander, "bbb "));
  for (Unit* p : {hander, beside}) {
    EXPECT_TRUE(Bit(p, kTomeIndex, QUEST_FLAG_COMPLETED));
    EXPECT_TRUE(Bit(p, kTomeIndex, QUEST_FLAG_CHANGED));
    EXPECT_FALSE(Bit(p, kTomeIndex, QUEST_FLAG_REWARD_PENDING)) << "the reward is paid at once";
  }
  EXPECT_EQ(Stat(hander, 4), handerStat + 5);
  EXPECT_EQ(Stat(beside, 4), besideStat + 5);
  const auto told = Sent(beside);
  // The quest message holds 0x5D, the quest's number and then its state bytes. The search accepts
  // it at any position, since the hand-in may send other messages around it.
  EXPECT_NE(std::find(told.begin(), told.end(), std::vector<u8>{0x5D, kTome, 2, 0, 0, 0}), told.end());
  EXPECT_FALSE(Bit(far, kTomeIndex, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(Bit(far, kTomeIndex, QUEST_FLAG_MISSED)) << "closed for the player outside the act";
  EXPECT_EQ(Stat(far, 4), farStat);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kTomeIndex, QUEST_FLAG_CHANGED), 1);

  // A later hand-in rewards nobody else.
  Unit* late = Ready("Late");
  Unit* other = Ready("Other");
  const i32 otherStat = Stat(other, 4);
  Give(late, "bbb ");
  SpeechEnded(late, asker, 564);
  EXPECT_FALSE(Holds(late, "bbb "));
  EXPECT_FALSE(Bit(other, kTomeIndex, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(Stat(other, 4), otherStat);
  // The hand-in's speech ends with its unit event, for the handing player only.
  QuestsTriggerEvent2(Game(), other, asker);
  EXPECT_NE(other->wPendingEvent, 67);
  QuestsTriggerEvent2(Game(), late, asker);
  EXPECT_EQ(late->wPendingEvent, 67);
}

TEST_F(QuestsAct3Tome, TheHandInTextWithoutTheTomeStillGrantsTheFirstHandIn) {
  Unit* a = Ready("A");
  Unit* b = Ready("B");
  // No event comes before this text: no task was given, no container opened and no tome picked up.
  // The speech alone completes the quest for both players in the act.
  SpeechEnded(a, Npc(254), 564);
  for (Unit* p : {a, b}) EXPECT_TRUE(Bit(p, kTomeIndex, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(Q(kTome)->nShownState, 13);
}

TEST_F(QuestsAct3Tome, TheContainerRefusesADoneCharacterAndStaysOpenAfterARebuild) {
  Unit* done = Ready("Done");
  SetBit(done, kTomeIndex, QUEST_FLAG_COMPLETED);
  Unit* container = Object(done);
  OpenContainer(done, container);
  // Unit event 19 is the refusal, seen again at the altar and at the way object. The container has
  // to stay in mode 0, so that a player who still needs the tome can open it, as P does below.
  EXPECT_EQ(done->wPendingEvent, 19);
  EXPECT_EQ(Lying(done, "bbb "), 0);
  EXPECT_EQ(container->dwMode, 0u);
  ObjInitParams init = InitOf(container);
  ObjInitQuest15(&init);
  EXPECT_EQ(container->dwMode, 0u) << "an unopened container stays closed";

  Unit* p = Ready("P");
  OpenContainer(p, container);
  ASSERT_EQ(Lying(p, "bbb "), 1);
  // Setting the mode back to 0 imitates a room built anew. The init has to bring back mode 2 from
  // what the quest remembers, as the object itself has lost it.
  UnitSetMode(container, 0);
  ObjInitQuest15(&init);
  EXPECT_EQ(container->dwMode, 2u) << "opened for good";

  Fresh();
  Unit* closer = Player("Closer");
  SetBit(closer, kTomeIndex, QUEST_FLAG_COMPLETED);
  // Closer is the first player of this game and has the quest completed, so the load step makes
  // the quest unavailable. The container then stands open from its init and gives nothing.
  QuestsPlayerLoaded(Game(), closer, 0);
  ASSERT_FALSE(Q(kTome)->bAvailable);
  Unit* shut = Object(closer);
  ObjInitParams again = InitOf(shut);
  ObjInitQuest15(&again);
  EXPECT_EQ(shut->dwMode, 2u) << "a closed quest shows its container open";
  OpenContainer(closer, shut);
  EXPECT_EQ(Lying(closer, "bbb "), 0);
}

TEST_F(QuestsAct3Tome, TheQuestLogFollowsTheTomesInTheGame) {
  const struct {
    u8 gameType;
    bool lose;         // the tome leaves the game
    bool partyHolds;   // a party member carries it
    u8 status;
  } cases[] = {{0, false, false, 1}, {0, true, false, 9}, {3, true, false, 8}, {0, false, true, 2}};
  for (const auto& c : cases) {
    Fresh();
    Game()->bGameType = c.gameType;
    Unit* a = Ready("A");
    Unit* b = Ready("B");
    // Entering level 75 and then leaving it for 76 takes the quest past its opening states before
    // the container is used.
    QuestsTriggerEvent3(Game(), 74, 75, a);
    QuestsTriggerEvent3(Game(), 75, 76, a);
    Unit* container = Object(a);
    OpenContainer(a, container);
    ASSERT_EQ(A3Q1GetTomeCount(Game()), 1);
    if (c.lose) {
      // The container's drop made the count 1. Event 10 reports a tome leaving the game with B,
      // which brings the count to 0, and A's log has to show the loss although A never held that
      // tome.
      Give(b, "bbb ");
      QuestsTriggerEvent10(Game(), b);
    }
    if (c.partyHolds) {
      const u16 party = PartyCreate(Game());
      PartyAddMember(Game(), party, a);
      PartyAddMember(Game(), party, b);
      // No pick-up event is raised for this tome, so the log can know of it only by looking at
      // what the party members carry.
      Give(b, "bbb ");
    }
    EXPECT_EQ(Status(a, kTome), c.status) << "type " << int(c.gameType) << " lose " << c.lose;
  }
  Fresh();
  Unit* fresh = Joined("Fresh");
  EXPECT_EQ(Status(fresh, kTome), 0) << "the second act is not done";
}

TEST_F(QuestsAct3Tome, ATomeCountNeverGoesBelowZeroAndABroughtTomeEndsTheLoss) {
  Unit* a = Ready("A");
  // This tome was handed over by the helper and so was never counted. When it leaves, the count is
  // already 0 and must stay there, and since no counted tome was lost the shown state stays 0 too.
  Give(a, "bbb ");
  QuestsTriggerEvent10(Game(), a);
  EXPECT_EQ(A3Q1GetTomeCount(Game()), 0) << "an uncounted tome leaves no count below zero";
  EXPECT_EQ(Q(kTome)->nShownState, 0);
  Unit* container = Object(a);
  // The container's drop is a counted tome. When B's copy leaves the game the count goes from 1 to
  // 0, and this time the shown state turns to 8, the loss.
  OpenContainer(a, container);
  Unit* b = Ready("B");
  Give(b, "bbb ");
  QuestsTriggerEvent10(Game(), b);
  EXPECT_EQ(A3Q1GetTomeCount(Game()), 0);
  EXPECT_EQ(Q(kTome)->nShownState, 8);
  Unit* c = Player("C");
  Give(c, "bbb ");
  // Loading a player who already carries a tome counts it, so the count goes from 0 to 1 and the
  // shown state from 8 back to 2.
  QuestsPlayerLoaded(Game(), c, 0);
  EXPECT_EQ(A3Q1GetTomeCount(Game()), 1);
  EXPECT_EQ(Q(kTome)->nShownState, 2);
}

// Each row gives the first player one mark or a carried tome and states where the quest resumes.
// Bit 2 gives state 2, bit 3 gives state 3 and a carried tome gives state 4, while bit 0 leaves
// the state at 0 and sets the game's flag.
TEST_F(QuestsAct3Tome, TheFirstPlayersMarksRestoreTheTomeQuest) {
  const struct {
    i32 bit;        // -1: none
    bool carries;
    u8 state;
    u8 shown;
    i32 gameFlag;
  } cases[] = {{-1, false, 0, 0, 0}, {2, false, 2, 1, 0}, {3, false, 3, 1, 0}, {-1, true, 4, 2, 0},
               {0, false, 0, 0, 1}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    // Marks and items have to be on the player before the load step below, the one call in this
    // loop that reads them.
    if (c.bit >= 0) SetBit(p, kTomeIndex, c.bit);
    if (c.carries) Give(p, "bbb ");
    QuestsPlayerLoaded(Game(), p, 0);
    QuestControl* q = Q(kTome);
    EXPECT_EQ(q->nState, c.state) << "bit " << c.bit;
    EXPECT_EQ(q->nShownState, c.shown) << "bit " << c.bit;
    EXPECT_EQ(QuestsGetGameFlag(Game(), kTomeIndex, QUEST_FLAG_CHANGED), c.gameFlag);
    EXPECT_EQ(A3Q1GetTomeCount(Game()), c.carries ? 1 : 0);
  }
}

}  // namespace

namespace {

// The quest's number and its flag index. 16 was the arrival's flag index above, so the two kinds
// of number must not be mixed here either.
constexpr i32 kParts = 16, kPartsIndex = 18;

// Fixture for the quest of the collected parts, which also serves as the base of the altar,
// carrier and way fixtures for its Ready, PickUp and Operate. Deriving from it does not run its
// tests again, since each TEST_F belongs to the fixture it names.
class QuestsAct3Parts : public QuestsAct3 {
 protected:
  Unit* Ready(const std::string& name, i32 cls = 0) {
    Unit* p = Joined(name, cls);
    SetBit(p, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED);
    return p;
  }
  // Keeps just the texts 543 to 548, those of the task and the parts, so that tests can compare
  // the whole list exactly. NPC 245's introduction and its texts for other quests would otherwise
  // stand in it too.
  std::vector<u16> Comments(Unit* p, Unit* npc) {
    std::vector<u16> t = Talk(p, npc);
    std::erase_if(t, [](u16 id) { return id < 543 || id > 548; });
    return t;
  }
  // Passes on the very unit that Give returned, so the event names the new item even if the player
  // already holds one with the same code.
  void PickUp(Unit* p, const char* code) {
    Unit* item = Give(p, code);
    QuestsTriggerEvent4(Game(), p, item);
  }
  // Takes the handler as a parameter, so that chests, lever, altar and way object share one set of
  // operate parameters.
  i32 Operate(Unit* player, Unit* object, i32 (*fn)(ObjOperateParams*)) {
    ObjOperateParams p{Game(), object, player, QuestsGetSeed(Game()), kPlainObject};
    return fn(&p);
  }
};

TEST_F(QuestsAct3Parts, TheRecordStartsShownOneAndNpc245GivesTheTask) {
  Unit* p = Ready("P");
  QuestControl* q = Q(kParts);
  // This record begins with shown state 1 while its state is 0, unlike the tome's, where both
  // begin at 0. The log value is 0 all the same.
  EXPECT_EQ(q->nShownState, 1);
  EXPECT_EQ(q->nState, 0);
  Unit* giver = Npc(245);
  EXPECT_TRUE(Comments(p, giver).empty()) << "nothing to say in state 0";
  EXPECT_EQ(Status(p, kParts), 0);
  QuestsTriggerEvent3(Game(), 76, 77, p);
  ASSERT_EQ(q->nState, 1);
  EXPECT_TRUE(q->pfnNpcNews(q, 245, p, Flags(p), giver));
  EXPECT_EQ(Comments(p, giver), std::vector<u16>{543});
  SpeechEnded(p, giver, 543);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(p, kPartsIndex, 2));
  EXPECT_FALSE(q->pfnNpcNews(q, 245, p, Flags(p), giver));
  EXPECT_EQ(Comments(p, giver), std::vector<u16>{543}) << "the task again, as a repeat";
  EXPECT_EQ(Status(p, kParts), 1);
  QuestsTriggerEvent2(Game(), p, giver);
  // Closing the talk removes the handler from the record's own event table, so a second close
  // would not reach the quest.
  EXPECT_EQ(q->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE], nullptr) << "the task's close is heard once";
  // A character who finished the quest still sees it open while carrying nothing.
  SetBit(p, kPartsIndex, QUEST_FLAG_COMPLETED);
  // The log value here comes from the parts carried and not from the completed mark, so a finished
  // player with none of them reads the same as one who has just been given the task.
  EXPECT_EQ(Status(p, kParts), 1);
}

// Three players are in the act, but a single part drops: A lacks it, B has it already and D has
// the joined item, which counts as having the part. The member pointer in each row picks the count
// that this chest has to raise.
TEST_F(QuestsAct3Parts, EachChestDropsItsPartForThePlayersWhoLackItAndTheJoinedItem) {
  const struct {
    i32 (*fn)(ObjOperateParams*);
    const char* code;
    i32 A3Q2Counts::*count;
  } cases[] = {{ObjOperatePartChestHeart, "qhr ", &A3Q2Counts::nHeart},
               {ObjOperatePartChestEye, "qey ", &A3Q2Counts::nEye},
               {ObjOperatePartChestBrain, "qbr ", &A3Q2Counts::nBrain}};
  for (const auto& c : cases) {
    Fresh();
    Unit* a = Ready("A");
    Unit* b = Ready("B");
    Unit* d = Ready("D");
    Give(b, c.code);
    Give(d, "qf2 ");
    Unit* chest = Object(a);
    Operate(a, chest, c.fn);
    EXPECT_EQ(Lying(a, c.code), 1) << c.code;
    const i32 gold = Lying(a, "gld ");
    // The gold falls as several separate items, between 5 and 9 of them, so the test checks a
    // range and not one number.
    EXPECT_GE(gold, 5) << c.code;
    EXPECT_LE(gold, 9) << c.code;
    EXPECT_EQ(A3Q2GetCounts(Game()).*c.count, 1) << c.code;
    Operate(b, chest, c.fn);
    EXPECT_EQ(Lying(a, c.code), 1) << "an opened chest drops nothing more";
  }
}

TEST_F(QuestsAct3Parts, Npc245CommentsOnOnePartAVisitInItsOrder) {
  Unit* p = Ready("P");
  // The task's mark is set directly, so the comments are not held back by a task not yet given.
  SetBit(p, kPartsIndex, 2);
  QuestControl* q = Q(kParts);
  Unit* giver = Npc(245);
  // All five items are held from the start and no pick-up event is raised, so the order of the
  // comments below is the NPC's own and not the order of finding.
  for (const char* code : {"qbr ", "qhr ", "qey ", "qf1 ", "qf2 "}) Give(p, code);
  for (u16 comment : {548, 547, 545, 544, 546}) {
    EXPECT_TRUE(q->pfnNpcNews(q, 245, p, Flags(p), giver)) << comment;
    EXPECT_EQ(Comments(p, giver), std::vector<u16>{comment});
    // Ending a comment marks that part as told, which is what lets the next talk move on to the
    // next one. Without this line each talk would offer 548 again.
    SpeechEnded(p, giver, comment);
  }
  EXPECT_FALSE(q->pfnNpcNews(q, 245, p, Flags(p), giver)) << "every part told";
  EXPECT_EQ(Comments(p, giver), std::vector<u16>{547}) << "the repeat names the fourth part";
}

// The values are codes and not a count of parts: two parts give 4, three give 3, and all four give
// 7 until the fourth part has been told, when they give 5. The joined item alone gives 6.
TEST_F(QuestsAct3Parts, TheQuestLogNamesThePartsStillMissing) {
  const struct {
    std::vector<const char*> carried;
    bool fourthTold;
    u8 status;
  } cases[] = {{{}, false, 0},
               {{"qbr "}, false, 1},
               {{"qey "}, false, 2},
               {{"qey ", "qbr "}, false, 4},
               {{"qey ", "qbr ", "qhr "}, false, 3},
               {{"qey ", "qbr ", "qhr ", "qf1 "}, false, 7},
               {{"qey ", "qbr ", "qhr ", "qf1 "}, true, 5},
               {{"qf2 "}, false, 6}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Ready("P");
    // Bit 5 records that the comment on the fourth part was heard. It makes the only difference
    // between the rows with status 7 and 5, whose inventories are equal.
    if (c.fourthTold) SetBit(p, kPartsIndex, 5);
    for (const char* code : c.carried) Give(p, code);
    EXPECT_EQ(Status(p, kParts), c.status) << c.carried.size() << " parts";
  }
}

// The code sent depends on the part picked up and on the parts already held. Picking up qey with
// nothing else gives 2, with qbr it gives 3, with qf1 as well 4, and with all the others held 7.
TEST_F(QuestsAct3Parts, PickingUpAPartSendsTheMissingPartsAndTheJoinedItemNone) {
  const struct {
    std::vector<const char*> held;
    const char* picked;
    u8 sub;
  } cases[] = {{{}, "qf1 ", 1},
               {{"qey "}, "qf1 ", 2},
               {{"qey ", "qbr ", "qhr "}, "qf1 ", 5},
               {{}, "qey ", 2},
               {{"qbr "}, "qey ", 3},
               {{"qbr ", "qf1 "}, "qey ", 4},
               {{"qbr ", "qf1 ", "qhr "}, "qey ", 7},
               {{"qbr ", "qf1 "}, "qhr ", 1},
               {{"qhr "}, "qbr ", 3},
               {{}, "qbr ", 4},
               {{"qhr ", "qf1 ", "qey "}, "qbr ", 7}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Ready("P");
    for (const char* code : c.held) Give(p, code);
    // The messages raised by the set-up are read and dropped, so the search below sees only those
    // of the pick-up.
    Sent(p);
    PickUp(p, c.picked);
    const auto sent = Sent(p);
    const std::vector<u8> notice{0x5D, kParts, 0, c.sub, 0, 0};
    EXPECT_NE(std::find(sent.begin(), sent.end(), notice), sent.end()) << c.picked << " after " << c.held.size();
  }
  Fresh();
  Unit* p = Ready("P");
  Sent(p);
  PickUp(p, "qf2 ");
  // Messages of the quest's ordinary state may still arrive. They are told from a notice by byte
  // 3, which has to equal the player's own log value.
  for (const auto& m : Sent(p))
    if (m.size() == 6 && m[0] == 0x5D && m[1] == kParts) EXPECT_EQ(m[3], Status(p, kParts)) << "its state, no notice";
  EXPECT_EQ(Q(kParts)->nShownState, 7);
  Unit* done = Ready("Done");
  SetBit(done, kPartsIndex, QUEST_FLAG_COMPLETED);
  Sent(done);
  PickUp(done, "qf1 ");
  EXPECT_EQ(Find(Sent(done), 0x5D), nullptr) << "a finished quest sends nothing";
}

// Joining the parts takes one from each part's count and adds one to the joined count. Here the
// eye goes from 1 to 0, the brain stays at 0 because none was counted, and joined goes to 1, then
// to 2 through the cube's hook.
TEST_F(QuestsAct3Parts, JoiningThePartsMovesTheCountsAndNeverBelowZero) {
  Unit* a = Ready("A");
  Operate(a, Object(a), ObjOperatePartChestEye);
  ASSERT_EQ(A3Q2GetCounts(Game()).nEye, 1);
  A3Q2OnCombinedItemMade(Game(), a);
  A3Q2Counts n = A3Q2GetCounts(Game());
  EXPECT_EQ(n.nEye, 0);
  EXPECT_EQ(n.nBrain, 0) << "no brain was counted: the count stays at zero";
  EXPECT_EQ(n.nJoined, 1);
  QuestsOnCubeMadeQuestItem16(Game(), a);
  n = A3Q2GetCounts(Game());
  EXPECT_EQ(n.nEye, 0);
  EXPECT_EQ(n.nJoined, 2);
}

TEST_F(QuestsAct3Parts, TheLeverOpensARegisteredGateOnceAndAClosedQuestShowsItOpen) {
  Unit* p = Ready("P");
  Unit* lever = Object(p);
  // With no gate registered the lever must not move. Otherwise it would be used up before there
  // was anything to open.
  Operate(p, lever, ObjOperateGateLever);
  EXPECT_EQ(lever->dwMode, 0u) << "no gate registered";
  Unit* gate = Object(p);
  ObjInitParams init = InitOf(gate);
  ObjInitGate(&init);
  EXPECT_EQ(gate->dwMode, 0u);
  Operate(p, lever, ObjOperateGateLever);
  EXPECT_EQ(lever->dwMode, 1u);
  // The lever by itself moves to mode 1 and sets client event 9. The gate opens in a second step,
  // when the lever's event reaches the quest record below.
  EXPECT_EQ(QuestsGetSystem(Game())->nClientEvent, 9);
  A3Q2OnLeverEvent(Q(kParts));
  EXPECT_EQ(gate->dwMode, 2u);
  // The gate's mode is cleared to imitate a rebuilt room, and the init restores mode 2 from the
  // quest's record of the pulled lever.
  UnitSetMode(gate, 0);
  ObjInitGate(&init);
  EXPECT_EQ(gate->dwMode, 2u) << "a rebuilt room shows the gate open";
  Unit* other = Object(p);
  ObjInitParams otherInit = InitOf(other);
  // This gate follows the completion of the quest and ignores the lever, which has been pulled by
  // now. The second game below loads a player with the quest done and sees it open.
  ObjInitGateOpenWhenDone(&otherInit);
  EXPECT_EQ(other->dwMode, 0u) << "open only once the quest is closed";

  Fresh();
  Unit* closer = Player("Closer");
  SetBit(closer, kPartsIndex, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), closer, 0);
  Unit* shut = Object(closer);
  ObjInitParams shutInit = InitOf(shut);
  ObjInitGateOpenWhenDone(&shutInit);
  EXPECT_EQ(shut->dwMode, 2u);
}

// With no mark the record keeps its opening shown state 1. Bits 2 and 7 both resume at state 2
// with 7 shown, and bit 0 clears the shown state to 0.
TEST_F(QuestsAct3Parts, TheFirstPlayersMarksRestoreThePartsQuest) {
  const struct {
    i32 bit;  // -1: none
    u8 state;
    u8 shown;
  } cases[] = {{-1, 0, 1}, {2, 2, 7}, {7, 2, 7}, {0, 0, 0}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    if (c.bit >= 0) SetBit(p, kPartsIndex, c.bit);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(kParts)->nState, c.state) << "bit " << c.bit;
    EXPECT_EQ(Q(kParts)->nShownState, c.shown) << "bit " << c.bit;
  }
}

}  // namespace

namespace {

constexpr i32 kAltar = 17, kAltarIndex = 19;

class QuestsAct3Altar : public QuestsAct3Parts {
 protected:
  // Steps the quest timers by hand. The counts given by the tests matter, because the timed checks
  // run only after a certain number of updates.
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
};

// Follows the item g33 from the task through the pick-up and the hand-in to the opened gate. A and
// B share a party in the act, while Far stands in the town outside it.
TEST_F(QuestsAct3Altar, TheGuardedItemRunsFromTheTaskToTheHandInAndTheGate) {
  Unit* a = Ready("A");
  Unit* b = Ready("B", 1);
  Unit* far = Elsewhere("Far");
  // Far has the second act done like the others, so the different result at the hand-in comes from
  // being outside the act.
  SetBit(far, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED);
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, a);
  PartyAddMember(Game(), party, b);
  QuestControl* q = Q(kAltar);
  Unit* giver = Npc(253);
  Unit* keeper = Npc(255);
  QuestsTriggerEvent3(Game(), 77, 78, a);
  ASSERT_EQ(q->nState, 1);
  EXPECT_TRUE(q->pfnNpcNews(q, 253, a, Flags(a), giver));
  EXPECT_TRUE(Offers(a, giver, 571));
  SpeechEnded(a, giver, 571);
  EXPECT_EQ(q->nState, 2);
  // The state moves when the task's text ends, but the shown state and bit 3 are expected after
  // the talk has been closed.
  QuestsTriggerEvent2(Game(), a, giver);
  EXPECT_EQ(q->nShownState, 2);
  for (Unit* p : {a, b, far}) EXPECT_TRUE(Bit(p, kAltarIndex, 3)) << "every player knows of the task";
  QuestsTriggerEvent3(Game(), 75, 76, a);
  EXPECT_EQ(q->nState, 3);
  EXPECT_TRUE(Offers(b, keeper, 580));

  PickUp(a, "g33 ");
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(q->nShownState, 3);
  EXPECT_TRUE(Bit(a, kAltarIndex, 5));
  EXPECT_TRUE(Bit(a, kAltarIndex, 9));
  EXPECT_EQ(a->wPendingEvent, 65);
  EXPECT_TRUE(q->pfnNpcNews(q, 255, a, Flags(a), keeper));
  EXPECT_TRUE(Offers(a, keeper, 587));
  EXPECT_EQ(Status(a, kAltar), 4);

  Unit* gate = Object(a);
  ObjInitParams gateInit = InitOf(gate);
  // The gate's init registers it with the quest. It is done before the hand-in, so that the quest
  // has a position to report when the talk closes.
  ObjInitA3Q3Gate(&gateInit);
  SpeechEnded(a, keeper, 587);
  EXPECT_FALSE(Holds(a, "g33 "));
  EXPECT_TRUE(Bit(a, kAltarIndex, 6));
  // B carried nothing and spoke to nobody, yet gets bit 6 through the party. That mark is what
  // opens the two rewards tested below.
  EXPECT_TRUE(Bit(b, kAltarIndex, 6)) << "the party member in the act shares the hand-in";
  EXPECT_TRUE(Bit(far, kAltarIndex, QUEST_FLAG_MISSED));
  EXPECT_EQ(QuestsGetGameFlag(Game(), kAltarIndex, QUEST_FLAG_CHANGED), 1);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(Status(a, kAltar), 5);

  i32 x = 0, y = 0;
  EXPECT_EQ(A3Q3GetGateTarget(Game(), &x, &y), 0) << "not sent before the talk closes";
  // The target is given out between two points: from the close of this talk until the gate opens.
  // Before and after that GetGateTarget returns 0.
  QuestsTriggerEvent2(Game(), a, keeper);
  ASSERT_EQ(A3Q3GetGateTarget(Game(), &x, &y), 1);
  EXPECT_EQ(x, UnitGetX(gate));
  EXPECT_EQ(y, UnitGetY(gate));
  A3Q3OpenGate(Game());
  EXPECT_EQ(gate->dwMode, 1u);
  EXPECT_EQ(A3Q3GetGateTarget(Game(), &x, &y), 0);
  UnitSetMode(gate, 0);
  ObjInitA3Q3Gate(&gateInit);
  EXPECT_EQ(gate->dwMode, 2u) << "the opened gate stays open in a rebuilt room";
  QuestsTriggerEvent3(Game(), 75, 76, a);
  EXPECT_EQ(q->bActive, 0) << "leaving the town once done";
}

// Bit 6 stands for a hand-in already done. Text 589 from NPC 252 gives bit 7 and text 593 from NPC
// 255 gives the ring and bit 8. The completed flag may appear only when both bits stand, so the
// test runs the two rewards in either order.
TEST_F(QuestsAct3Altar, ACharacterIsDoneOnlyWithBothRewards) {
  for (bool ringFirst : {true, false}) {
    Fresh();
    Unit* p = Ready("P");
    SetBit(p, kAltarIndex, 6);
    Unit* keeper = Npc(255);
    Unit* hirer = Npc(252);
    QuestControl* q = Q(kAltar);
    EXPECT_TRUE(q->pfnNpcNews(q, 252, p, Flags(p), hirer));
    EXPECT_TRUE(q->pfnNpcNews(q, 255, p, Flags(p), keeper));
    EXPECT_TRUE(Offers(p, keeper, 593));
    EXPECT_EQ(Status(p, kAltar), 5);
    if (ringFirst) {
      SpeechEnded(p, keeper, 593);
      EXPECT_TRUE(Holds(p, "rin "));
      EXPECT_FALSE(Bit(p, kAltarIndex, QUEST_FLAG_COMPLETED)) << "one reward of two";
      // Ending the ring's text a second time must not pass for the other reward: bit 7 stays clear
      // until NPC 252 has been heard.
      SpeechEnded(p, keeper, 593);
      EXPECT_FALSE(Bit(p, kAltarIndex, 7));
      SpeechEnded(p, hirer, 589);
    } else {
      SpeechEnded(p, hirer, 589);
      EXPECT_FALSE(Bit(p, kAltarIndex, QUEST_FLAG_COMPLETED)) << "one reward of two";
      // With only the reward of NPC 252 taken the log moves from 5 to 6.
      EXPECT_EQ(Status(p, kAltar), 6);
      SpeechEnded(p, keeper, 593);
      EXPECT_TRUE(Holds(p, "rin "));
    }
    EXPECT_TRUE(Bit(p, kAltarIndex, 7));
    EXPECT_TRUE(Bit(p, kAltarIndex, 8));
    EXPECT_TRUE(Bit(p, kAltarIndex, QUEST_FLAG_COMPLETED)) << "ring first " << ringFirst;
    EXPECT_TRUE(Bit(p, kAltarIndex, QUEST_FLAG_CHANGED));
    EXPECT_TRUE(QuestsHasPlayer(q, p->dwUnitId));
    EXPECT_FALSE(q->pfnNpcNews(q, 255, p, Flags(p), keeper));
  }
}

TEST_F(QuestsAct3Altar, TheHandInTextWithoutTheItemStillEndsTheQuestInTheGame) {
  Unit* p = Ready("P");
  // No g33 is held, so the player gets no bit 6 and with it no claim to the rewards. The game's
  // flag and state 5 are set all the same, unlike the tome quest, where the text alone credits the
  // players.
  SpeechEnded(p, Npc(255), 587);
  EXPECT_FALSE(Bit(p, kAltarIndex, 6));
  EXPECT_EQ(QuestsGetGameFlag(Game(), kAltarIndex, QUEST_FLAG_CHANGED), 1);
  EXPECT_EQ(Q(kAltar)->nState, 5);
}

// The boss needs a used altar and a known spot, and these can come in either order. The first half
// uses the altar first and the spot's init calls the boss; the second half knows the spot first
// and a timed check calls it.
TEST_F(QuestsAct3Altar, TheAltarCallsTheBossToItsSpotAndOnlyAQualifyingDeathDropsTheItem) {
  Unit* p = Ready("P");
  Unit* altar = Object(p);
  Operate(p, altar, ObjOperateBossAltar);
  EXPECT_EQ(altar->dwMode, 1u);
  EXPECT_EQ(Q(kAltar)->nState, 1);
  // Ten updates are enough for the timed check to call the boss in the second half, so its absence
  // here is due to the missing spot and not to too short a wait.
  Updates(10);
  EXPECT_FALSE(A3Q3GetProgress(Game()).bBossSpawned) << "the spot is not known yet";
  ObjInitParams spot = InitOf(Object(p));
  spot.nX = UnitGetX(p) - 3;
  ObjInitBossSpot(&spot);
  A3Q3Progress at = A3Q3GetProgress(Game());
  ASSERT_TRUE(at.bBossSpawned) << "the spot's init calls the boss still due";
  Unit* boss = SUnitFindUnit(Game(), UNIT_MONSTER, at.dwBossId);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->dwClassId, 407u);

  // The timer's path: the spot known, a player beside it when the check runs.
  Fresh();
  Unit* hero = Ready("Hero");
  ObjInitParams known = InitOf(Object(hero));
  known.nX = UnitGetX(hero) - 3;
  ObjInitBossSpot(&known);
  EXPECT_FALSE(A3Q3GetProgress(Game()).bBossSpawned);
  Operate(hero, Object(hero), ObjOperateBossAltar);
  // The damage world's act stands in the third act's record for the check.
  Keep<WorldAct*> third(&Game()->apActs[2]);
  Game()->apActs[2] = Game()->apActs[0];
  // After four updates the check has not run yet, and after the six that follow, ten in all, it
  // has.
  Updates(4);
  EXPECT_FALSE(A3Q3GetProgress(Game()).bBossSpawned) << "the check waits its interval";
  Updates(6);
  at = A3Q3GetProgress(Game());
  ASSERT_TRUE(at.bBossSpawned);
  Unit* called = SUnitFindUnit(Game(), UNIT_MONSTER, at.dwBossId);
  ASSERT_NE(called, nullptr);
  Unit* plain = Monster("Plain", 0);
  // The handler looks at every reported death, so it has to tell the called boss from other
  // monsters. It stays installed after this one and is removed once the boss has dropped the item.
  QuestsTriggerEvent8(Game(), plain, hero);
  EXPECT_FALSE(A3Q3GetProgress(Game()).bItemDropped) << "an ordinary death drops nothing";
  EXPECT_NE(Q(kAltar)->apfnEvents[QUEST_EVENT_MONSTER_KILLED], nullptr) << "and keeps the handler";
  QuestsTriggerEvent8(Game(), called, hero);
  EXPECT_TRUE(A3Q3GetProgress(Game()).bItemDropped);
  EXPECT_EQ(Lying(called, "g33 "), 1);
  EXPECT_EQ(Q(kAltar)->apfnEvents[QUEST_EVENT_MONSTER_KILLED], nullptr);
  EXPECT_TRUE(Bit(hero, kAltarIndex, 4));
  EXPECT_EQ(Status(hero, kAltar), 3);
}

// One reward taken, bit 7 or 8, is enough for a refusal, and so is bit 0. The altar stays in mode
// 0 and remains usable for others.
TEST_F(QuestsAct3Altar, TheAltarRefusesARewardedCharacter) {
  for (i32 bit : {0, 7, 8}) {
    Fresh();
    Unit* p = Ready("P");
    SetBit(p, kAltarIndex, bit);
    Unit* altar = Object(p);
    Operate(p, altar, ObjOperateBossAltar);
    EXPECT_EQ(p->wPendingEvent, 19) << "bit " << bit;
    EXPECT_EQ(altar->dwMode, 0u) << "bit " << bit;
  }
}

// Rows may combine marks: bit 6 alone resumes at shown state 5, and with bit 7 at 6. A carried g33
// resumes at shown 4, although picking it up during play shows 3. The gate stands open, mode 2,
// for the rows with the hand-in or bit 0.
TEST_F(QuestsAct3Altar, TheFirstPlayersMarksRestoreTheAltarQuest) {
  const struct {
    std::vector<i32> bits;
    bool carries;
    u8 state;
    u8 shown;
    i32 gateMode;
  } cases[] = {{{}, false, 0, 0, 0},       {{2}, false, 3, 1, 0},    {{3}, false, 2, 2, 0},
               {{5}, false, 3, 2, 0},      {{}, true, 4, 4, 0},      {{6}, false, 5, 5, 2},
               {{6, 7}, false, 5, 6, 2},   {{0}, false, 0, 0, 2}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    for (i32 bit : c.bits) SetBit(p, kAltarIndex, bit);
    if (c.carries) Give(p, "g33 ");
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(kAltar)->nState, c.state) << c.bits.size() << " bits, carries " << c.carries;
    EXPECT_EQ(Q(kAltar)->nShownState, c.shown) << c.bits.size() << " bits, carries " << c.carries;
    EXPECT_EQ(A3Q3GetProgress(Game()).nGateMode, c.gateMode);
    EXPECT_EQ(A3Q3GetProgress(Game()).nItemCount, c.carries ? 1 : 0);
  }
  Fresh();
  Unit* both = Player("Both");
  for (i32 bit : {6, 7, 8}) SetBit(both, kAltarIndex, bit);
  // The completed flag was not set here. The load step itself finds bits 6, 7 and 8 together, sets
  // the flag and closes the quest for this game.
  QuestsPlayerLoaded(Game(), both, 0);
  EXPECT_TRUE(Bit(both, kAltarIndex, QUEST_FLAG_COMPLETED)) << "both rewards taken: done";
  EXPECT_FALSE(Q(kAltar)->bAvailable);
}

}  // namespace

namespace {

constexpr i32 kCarrier = 18, kCarrierIndex = 20;

class QuestsAct3Carrier : public QuestsAct3Parts {
 protected:
  // A special monster of the act made the way the monster layer reports it.
  Unit* Special(i32 cls) {
    Unit* m = Monster("special" + std::to_string(++m_made), cls);
    QuestsUniqueMonsterHook(Game(), m);
    return m;
  }
};

// The quest keeps one carrier's unit id at a time. If that monster goes inactive the choice is
// open again, and once the item has dropped no further carrier is chosen.
TEST_F(QuestsAct3Carrier, TheFirstFittingSpecialMonsterCarriesTheItemAndItsDeathDropsIt) {
  Unit* p = Ready("P");
  Special(407);
  EXPECT_FALSE(A3Q4GetCarrier(Game()).bChosen) << "the altar's boss never carries it";
  Unit* carrier = Special(0);
  A3Q4Carrier at = A3Q4GetCarrier(Game());
  ASSERT_TRUE(at.bChosen);
  EXPECT_EQ(at.dwCarrierId, carrier->dwUnitId);
  Unit* second = Special(0);
  EXPECT_EQ(A3Q4GetCarrier(Game()).dwCarrierId, carrier->dwUnitId) << "one carrier at a time";
  // The hook is called first for a monster that is not the carrier, to show that the quest
  // compares unit ids before it gives up its choice.
  QuestsInactiveMonsterHook(Game(), second);
  EXPECT_TRUE(A3Q4GetCarrier(Game()).bChosen) << "another unit leaving changes nothing";
  QuestsInactiveMonsterHook(Game(), carrier);
  at = A3Q4GetCarrier(Game());
  EXPECT_FALSE(at.bChosen);
  EXPECT_TRUE(at.bPending) << "the next one is chosen";
  Unit* next = Special(0);
  ASSERT_EQ(A3Q4GetCarrier(Game()).dwCarrierId, next->dwUnitId);
  QuestsTriggerEvent8(Game(), next, p);
  EXPECT_EQ(Lying(next, "j34 "), 1);
  at = A3Q4GetCarrier(Game());
  EXPECT_FALSE(at.bWanted);
  EXPECT_EQ(at.nItemCount, 1);
  EXPECT_EQ(Q(kCarrier)->nState, 1);
  EXPECT_EQ(Q(kCarrier)->nShownState, 1);
  Special(0);
  EXPECT_FALSE(A3Q4GetCarrier(Game()).bChosen) << "no carrier once the item dropped";
}

// The item changes hands in steps: j34 is shown to NPC 245, exchanged for g34 at NPC 264 and
// handed in at NPC 254, which gives xyz in a later talk. Mate carries nothing throughout and
// receives only the marks.
TEST_F(QuestsAct3Carrier, TheItemIsExchangedHandedInAndRewardedWithThePartySharingTheMarks) {
  Unit* p = Ready("P");
  Unit* mate = Ready("Mate");
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, p);
  PartyAddMember(Game(), party, mate);
  QuestControl* q = Q(kCarrier);
  Unit* commenter = Npc(245);
  Unit* exchanger = Npc(264);
  Unit* taker = Npc(254);
  PickUp(p, "j34 ");
  EXPECT_EQ(q->nState, 1);
  EXPECT_EQ(p->wPendingEvent, 72);
  EXPECT_TRUE(q->pfnNpcNews(q, 245, p, Flags(p), commenter));
  EXPECT_TRUE(Offers(p, commenter, 527));
  SpeechEnded(p, commenter, 527);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(mate, kCarrierIndex, 2)) << "the party shares the mark";
  EXPECT_FALSE(Holds(mate, "j34 "));
  // The speech moved the state to 2, and the shown state follows when the talk is closed. The
  // exchange and the hand-in below work in the same two steps.
  QuestsTriggerEvent2(Game(), p, commenter);
  EXPECT_EQ(q->nShownState, 2);
  EXPECT_EQ(Status(p, kCarrier), 2);

  EXPECT_TRUE(Offers(p, exchanger, 529));
  SpeechEnded(p, exchanger, 529);
  EXPECT_FALSE(Holds(p, "j34 "));
  EXPECT_TRUE(Holds(p, "g34 "));
  EXPECT_EQ(q->nState, 3);
  QuestsTriggerEvent2(Game(), p, exchanger);
  EXPECT_EQ(q->nShownState, 3);
  SpeechEnded(p, commenter, 531);
  EXPECT_TRUE(Bit(mate, kCarrierIndex, 4));
  EXPECT_EQ(Status(p, kCarrier), 4);

  EXPECT_TRUE(Offers(p, taker, 534));
  SpeechEnded(p, taker, 534);
  EXPECT_FALSE(Holds(p, "g34 "));
  // Bit 1 stands from the hand-in until the reward's text ends, when it is cleared together with
  // the progress bits 2 and 4.
  EXPECT_TRUE(Bit(p, kCarrierIndex, 1));
  EXPECT_TRUE(Bit(mate, kCarrierIndex, 1));
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(Status(p, kCarrier), 5);
  QuestsTriggerEvent2(Game(), p, taker);
  EXPECT_EQ(q->nShownState, 5);
  EXPECT_TRUE(A3Q4NpcWantsGesture(Game()));
  // Closing the hand-in's talk asks the NPC for a gesture. Until that request is cleared the
  // reward text 538 is held back, so the reward cannot be taken in the meantime.
  EXPECT_FALSE(Offers(p, taker, 538)) << "nothing while it gestures";
  A3Q4ClearGesture(Game());
  EXPECT_TRUE(Offers(p, taker, 538));
  SpeechEnded(p, taker, 538);
  EXPECT_TRUE(Holds(p, "xyz "));
  for (i32 bit : {0, 13, 5}) EXPECT_TRUE(Bit(p, kCarrierIndex, bit)) << bit;
  for (i32 bit : {1, 2, 4}) EXPECT_FALSE(Bit(p, kCarrierIndex, bit)) << bit;
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kCarrierIndex, QUEST_FLAG_CHANGED), 1);
  EXPECT_TRUE(Offers(p, taker, 538)) << "the done player hears the reward's repeat";
}

TEST_F(QuestsAct3Carrier, TheQuestLogShowsTheLostItemByGameTypeUntilAPlayerBringsOne) {
  for (u8 type : {0, 3}) {
    Fresh();
    Game()->bGameType = type;
    Unit* p = Ready("P");
    Unit* carrier = Special(0);
    QuestsTriggerEvent8(Game(), carrier, p);
    ASSERT_EQ(A3Q4GetCarrier(Game()).nItemCount, 1);
    Unit* b = Ready("B");
    // The carrier's drop made the count 1. B's item stands for that dropped one, and event 10
    // reports it leaving the game, which turns P's log to the loss: 6 in game type 3 and 7 in type
    // 0.
    Give(b, "j34 ");
    QuestsTriggerEvent10(Game(), b);
    EXPECT_EQ(Status(p, kCarrier), type == 3 ? 6 : 7);
    Unit* back = Player("Back");
    SetBit(back, QUESTS_ACT2_DONE, QUEST_FLAG_COMPLETED);
    // Back brings the exchanged item g34 and not the lost j34. The load step accepts it and
    // resumes at the exchanged stage, shown state 3.
    Give(back, "g34 ");
    QuestsPlayerLoaded(Game(), back, 0);
    EXPECT_EQ(Q(kCarrier)->nShownState, 3) << "the exchanged item back";
  }
}

// What the player carries sets the stage and the bit refines it: g34 gives state 3 with 3 shown,
// and with bit 4 it shows 4. Bit 1 without an item closes the quest for this game.
TEST_F(QuestsAct3Carrier, TheFirstPlayersMarksRestoreOrCloseTheCarriedItemQuest) {
  const struct {
    i32 bit;
    const char* carries;
    u8 state;
    u8 shown;
    bool available;
  } cases[] = {{-1, nullptr, 0, 0, true}, {-1, "j34 ", 1, 1, true}, {2, "j34 ", 2, 2, true},
               {-1, "g34 ", 3, 3, true},  {4, "g34 ", 3, 4, true},  {1, nullptr, 0, 0, false}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    if (c.bit >= 0) SetBit(p, kCarrierIndex, c.bit);
    if (c.carries) Give(p, c.carries);
    QuestsPlayerLoaded(Game(), p, 0);
    QuestControl* q = Q(kCarrier);
    EXPECT_EQ(q->nState, c.state) << "bit " << c.bit;
    EXPECT_EQ(q->nShownState, c.shown) << "bit " << c.bit;
    EXPECT_EQ(q->bAvailable != 0, c.available) << "bit " << c.bit;
    // A carrier is wanted only when the first player has neither a mark nor an item, which of the
    // six rows is the first alone.
    EXPECT_EQ(A3Q4GetCarrier(Game()).bWanted != 0, c.bit < 0 && !c.carries) << "bit " << c.bit;
  }
}

}  // namespace

namespace {

constexpr i32 kWay = 19, kWayIndex = 21, kPartsQuestIndex = 18;

class QuestsAct3Way : public QuestsAct3Parts {
 protected:
  // A special monster of the act made the way its super-unique row's hooks
  // report it: bound to the way's quest, then the quest-boss hook.
  Unit* Guardian() {
    Unit* m = Monster("guardian" + std::to_string(++m_made), 0);
    QuestsSpecialUnitHook(Game(), m, kWay);
    QuestsTimerHook(Game(), m);
    return m;
  }
  Unit* Wield(Unit* p, const char* code) {
    // Both stats are raised far above normal values, so that equipping is not refused because of
    // the item's requirements.
    for (i32 stat : {0, 2}) StatsSetUnitStat(p, stat, 500, 0);
    Unit* item = ItemsCreateBasic(p, DataTablesGetItemsIndexFromCode(ItemCode(code)), Game(), ITEM_MODE_CURSOR, 2, 0,
                                  0, 1, 0, 0, 0);
    EXPECT_NE(item, nullptr) << code;
    if (!item) return nullptr;
    // The starting weapon leaves the hands first.
    if (Unit* held = INVENTORYGetItemFromBodyLoc(p->pInventory, 4)) QuestsRemoveItem(Game(), p, held, p->pInventory);
    // The item is put on the cursor first, and the equip call then names it by its unit id. Body
    // location 4 is the one cleared just above.
    ItemModePutOnCursor(Game(), p, item);
    EXPECT_TRUE(ItemModeEquipItem(Game(), p, item->dwUnitId, 4, 1, nullptr)) << code;
    return item;
  }
  // The town counts as the third act while the case runs.
  void TownInThirdAct() {
    m_town = std::make_unique<Keep<u8>>(&DataTablesGetLevelsRecord(1)->nAct);
    DataTablesGetLevelsRecord(1)->nAct = 2;
  }
  void TearDown() override {
    m_town.reset();
    QuestsAct3Parts::TearDown();
  }
  // Fresh does not touch this keeper, and the tests that call TownInThirdAct stay within one game.
  std::unique_ptr<Keep<u8>> m_town;
};

TEST_F(QuestsAct3Way, SixGuardiansRegisterEachOnceAndTheLogShowsThem) {
  Unit* p = Ready("P");
  QuestControl* q = Q(kWay);
  Unit* first = Guardian();
  EXPECT_EQ(A3Q5GetProgress(Game()).nGuardians, 1);
  EXPECT_EQ(q->nShownState, 1) << "a guardian before the intro";
  // The state depends on the tome quest as well: with that one done in the game the same stage is
  // 4, as the table of restored marks shows.
  EXPECT_EQ(q->nState, 5) << "the tome quest is not done in the game";
  EXPECT_TRUE(Bit(p, kWayIndex, 3)) << "every player learns of the guardians";
  A3Q5OnGuardianCreated(Game(), first);
  EXPECT_EQ(A3Q5GetProgress(Game()).nGuardians, 1) << "the same monster twice counts once";
  // With the first guardian this makes seven, and the quest keeps six.
  for (i32 i = 0; i < 6; ++i) Guardian();
  const A3Q5Progress at = A3Q5GetProgress(Game());
  EXPECT_EQ(at.nGuardians, 6) << "a seventh is not registered";
  EXPECT_EQ(at.nRemaining, 6);
  Unit* plain = Monster("plain", 0);
  QuestsTimerHook(Game(), plain);
  QuestsTriggerEvent8(Game(), plain, p);
  EXPECT_EQ(A3Q5GetProgress(Game()).nRemaining, 6) << "an unbound monster's death is not the quest's";
}

// A lacks the parts quest, B has it completed and Far is outside the act. The first death drops
// one qf1, for A alone, and the second drops two boxes, for A and B.
TEST_F(QuestsAct3Way, TheFirstGuardiansDropTheFourthPartAndTheBoxForThePlayersWhoNeedThem) {
  Unit* a = Ready("A");
  Unit* b = Ready("B");
  SetBit(b, kPartsQuestIndex, QUEST_FLAG_COMPLETED);
  Elsewhere("Far");
  Unit* g[3] = {Guardian(), Guardian(), Guardian()};
  QuestsTriggerEvent8(Game(), g[0], a);
  EXPECT_EQ(Lying(g[0], "qf1 "), 1) << "only A lacks the parts quest in the act";
  EXPECT_EQ(A3Q2GetCounts(Game()).nFourth, 1) << "the parts quest counts the dropped part";
  QuestsTriggerEvent8(Game(), g[1], a);
  EXPECT_EQ(Lying(g[1], "box "), 2) << "one box for each player of the act";
  QuestsTriggerEvent8(Game(), g[2], a);
  // The counts repeat those above because the earlier drops still lie there; the third death added
  // nothing to them.
  EXPECT_EQ(Lying(g[2], "qf1 "), 1) << "later guardians drop nothing for the quest";
  EXPECT_EQ(Lying(g[2], "box "), 2);
  EXPECT_EQ(A3Q5GetProgress(Game()).nRemaining, 0);
  // This monster is bound to the quest but never registered as a guardian. Its death reaches the
  // handler with the count already at 0, and the count has to stay there.
  Unit* late = Monster("late", 0);
  QuestsSpecialUnitHook(Game(), late, kWay);
  QuestsTriggerEvent8(Game(), late, a);
  EXPECT_EQ(A3Q5GetProgress(Game()).nRemaining, 0) << "the count never goes below zero";
}

// Two guardians are registered, so the second death is the last. Done has finished the parts quest
// and is completed at once. Undone and Mate get bit 4, the deed, Mate through the party although
// standing in the town. Far is in the act but neither near nor in the party, and is closed out.
TEST_F(QuestsAct3Way, TheLastGuardianCreditsThePlayersNearItAndTheirPartyAndClosesTheRest) {
  TownInThirdAct();
  Unit* done = Ready("Done");
  SetBit(done, kPartsQuestIndex, QUEST_FLAG_COMPLETED);
  Unit* undone = Ready("Undone");
  Unit* mate = Elsewhere("Mate");
  Unit* far = Elsewhere("Far");
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, undone);
  PartyAddMember(Game(), party, mate);
  Unit* g[2] = {Guardian(), Guardian()};
  QuestsTriggerEvent8(Game(), g[0], done);
  QuestsTriggerEvent8(Game(), g[1], done);
  const struct {
    Unit* who;
    bool completed, deed, missed;
  } cases[] = {{done, true, false, false}, {undone, false, true, false}, {mate, false, true, false},
               {far, false, false, true}};
  for (const auto& c : cases) {
    const std::string name = c.who == done ? "done" : c.who == undone ? "undone" : c.who == mate ? "mate" : "far";
    EXPECT_EQ(Bit(c.who, kWayIndex, QUEST_FLAG_COMPLETED), c.completed) << name;
    EXPECT_EQ(Bit(c.who, kWayIndex, 4), c.deed) << name;
    EXPECT_EQ(Bit(c.who, kWayIndex, QUEST_FLAG_CHANGED), c.completed || c.deed) << name;
    EXPECT_EQ(Bit(c.who, kWayIndex, QUEST_FLAG_MISSED), c.missed) << name;
  }
  EXPECT_EQ(done->wPendingEvent, 64);
  QuestControl* q = Q(kWay);
  EXPECT_EQ(q->nState, 6) << "the way is still closed";
  EXPECT_EQ(q->nShownState, 4);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kWayIndex, QUEST_FLAG_CHANGED), 1);

  // The deed waits at NPC 245; the parts quest finished meanwhile takes its parts.
  Unit* rewarder = Npc(245);
  EXPECT_TRUE(q->pfnNpcNews(q, 245, undone, Flags(undone), rewarder));
  EXPECT_TRUE(Offers(undone, rewarder, 626));
  // Undone finishes the parts quest between the deed and the talk. Text 626 can then complete the
  // way quest, clear the deed's bit and take the part still carried.
  SetBit(undone, kPartsQuestIndex, QUEST_FLAG_COMPLETED);
  Give(undone, "qey ");
  SpeechEnded(undone, rewarder, 626);
  EXPECT_FALSE(Holds(undone, "qey "));
  EXPECT_TRUE(Bit(undone, kWayIndex, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(undone, kWayIndex, 4));
  EXPECT_EQ(q->nState, 7);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(Q(20)->nState, 1) << "the chain opens the act boss's quest";
}

// The way opens on the second use with qf2 in hand. That use also completes the parts quest for
// the player and the party and takes their remaining parts.
TEST_F(QuestsAct3Way, TheJoinedItemWieldedAtTheWayObjectOpensTheWayOnTheSecondUse) {
  Unit* p = Ready("P");
  Unit* mate = Ready("Mate");
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, p);
  PartyAddMember(Game(), party, mate);
  Give(mate, "qey ");
  Unit* way = Object(p);
  Unit* spot = Object(p);
  ObjInitParams spotInit = InitOf(spot);
  spotInit.nX = UnitGetX(p) - 3;
  ObjInitWayGuardian(&spotInit);
  const u32 striker = A3Q5GetProgress(Game()).dwStrikerId;
  ASSERT_NE(striker, 0u);
  EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, striker)->dwClassId, 366u);
  ObjInitWayGuardian(&spotInit);
  EXPECT_EQ(A3Q5GetProgress(Game()).dwStrikerId, striker) << "one striker a game";

  // QuestsCanWarp returns 0 when the passage is allowed and something else when it is refused, so
  // the sense is the reverse of its name.
  EXPECT_NE(QuestsCanWarp(Game(), p, 1, 100), 0) << "the way is closed";
  EXPECT_EQ(QuestsCanWarp(Game(), p, 101, 100), 0) << "except from level 101";
  Operate(p, way, ObjOperateWayObject);
  EXPECT_EQ(p->wPendingEvent, 19) << "nothing wielded";
  ASSERT_NE(Wield(p, "qf2 "), nullptr);
  Operate(p, way, ObjOperateWayObject);
  // The first use is counted but changes nothing that can be seen: the object stays in mode 0 and
  // the parts quest stays open.
  EXPECT_EQ(A3Q5GetProgress(Game()).nWayUses, 1);
  EXPECT_EQ(way->dwMode, 0u) << "the first use shows nothing";
  EXPECT_FALSE(Bit(p, kPartsQuestIndex, QUEST_FLAG_COMPLETED));
  Operate(p, way, ObjOperateWayObject);
  EXPECT_EQ(way->dwMode, 1u);
  EXPECT_TRUE(A3Q5GetProgress(Game()).bWayOpen);
  EXPECT_TRUE(Bit(p, kPartsQuestIndex, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(Bit(p, kPartsQuestIndex, QUEST_FLAG_CHANGED));
  EXPECT_FALSE(Holds(p, "qf2 "));
  EXPECT_TRUE(Bit(mate, kPartsQuestIndex, QUEST_FLAG_COMPLETED)) << "the party shares the joined item's use";
  EXPECT_FALSE(Holds(mate, "qey "));
  EXPECT_EQ(QuestsGetSystem(Game())->nClientEvent, 10);
  EXPECT_EQ(QuestsCanWarp(Game(), p, 1, 100), 0);
  // A new object starts in mode 0, so mode 2 after its init can only come from the quest's record
  // that the way is open.
  Unit* rebuilt = Object(p);
  ObjInitParams rebuiltInit = InitOf(rebuilt);
  ObjInitWayObject(&rebuiltInit);
  EXPECT_EQ(rebuilt->dwMode, 2u) << "an open way's object stays open";
}

// Rows give pairs of flag index and bit, as three quests meet here. Index 17, the tome, lowers the
// state by one: 3 becomes 2 and 5 becomes 4. Index 18, the parts quest, opens the way whether or
// not the way quest itself is done.
TEST_F(QuestsAct3Way, TheFirstPlayersMarksRestoreTheWayQuest) {
  const struct {
    std::vector<std::pair<i32, i32>> bits;  // (flag index, bit)
    u8 state, shown;
    bool available, wayOpen;
  } cases[] = {{{}, 0, 0, true, false},
               {{{21, 2}}, 3, 2, true, false},
               {{{21, 2}, {17, 0}}, 2, 2, true, false},
               {{{21, 3}}, 5, 3, true, false},
               {{{21, 3}, {17, 0}}, 4, 3, true, false},
               {{{21, 4}}, 0, 0, false, false},
               {{{21, 0}, {18, 0}}, 0, 0, false, true},
               {{{18, 0}}, 0, 0, true, true}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    for (auto [index, bit] : c.bits) SetBit(p, index, bit);
    QuestsPlayerLoaded(Game(), p, 0);
    QuestControl* q = Q(kWay);
    const std::string what = std::to_string(c.bits.size()) + " bits, first " +
                             (c.bits.empty() ? "none" : std::to_string(c.bits[0].second));
    EXPECT_EQ(q->nState, c.state) << what;
    EXPECT_EQ(q->nShownState, c.shown) << what;
    EXPECT_EQ(q->bAvailable != 0, c.available) << what;
    EXPECT_EQ(A3Q5IsWayClosed(Game()) == 0, c.wayOpen) << what;
  }
}

}  // namespace

namespace {

constexpr i32 kBoss = 20, kBossIndex = 22;

class QuestsAct3Boss : public QuestsAct3Way {
 protected:
  // An ordinary monster of class 0 serves as the boss, because the quest knows it by this binding
  // and not by its class.
  Unit* Boss() {
    Unit* m = Monster("boss" + std::to_string(++m_made), 0);
    QuestsNotifySpecialUnit(Game(), m, kBoss);
    return m;
  }
  // Reads the reached act from the client's character flags. 0xFF stands for a player without a
  // client and cannot be mistaken for the values 3 and 9 that the test expects.
  static u32 Reached(Unit* p) {
    ClientRecord* client = SUnitGetClient(p);
    return client ? (ClientGetCharFlags(client) & CHAR_PROGRESSION_MASK) >> CHAR_PROGRESSION_SHIFT : 0xFFu;
  }
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
};

TEST_F(QuestsAct3Boss, TheBossCreditsTheKillerAndTheKillersPartyDropsOneItemEachAndOpensTheFirstObject) {
  TownInThirdAct();
  Unit* killer = Ready("Killer");
  Unit* mate = Elsewhere("Mate");
  Unit* far = Elsewhere("Far");
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, killer);
  PartyAddMember(Game(), party, mate);
  ClientRecord* mateClient = SUnitGetClient(mate);
  ASSERT_NE(mateClient, nullptr);
  // Clears the progression field and writes 9, higher than the 3 this kill gives, to show that the
  // credit never lowers what a character has reached.
  ClientSetCharFlags(mateClient, static_cast<u16>((ClientGetCharFlags(mateClient) & ~CHAR_PROGRESSION_MASK) |
                                                  (9u << CHAR_PROGRESSION_SHIFT)));
  Unit* first = Object(killer);
  ObjInitParams firstInit = InitOf(first);
  // The object is registered before the kill, as the boss's death is what moves it to mode 1.
  ObjInitA3Q6First(&firstInit);
  Unit* boss = Boss();
  QuestsTriggerEvent8(Game(), boss, killer);
  for (Unit* p : {killer, mate})
    for (i32 bit : {i32{QUEST_FLAG_COMPLETED}, i32{QUEST_FLAG_CHANGED}, 11}) EXPECT_TRUE(Bit(p, kBossIndex, bit)) << bit;
  // Far counts as in the third act here, as Mate does. The party is what makes the difference
  // between a credit and a missed quest.
  EXPECT_TRUE(Bit(far, kBossIndex, QUEST_FLAG_MISSED));
  EXPECT_FALSE(Bit(far, kBossIndex, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(Reached(killer), 3u) << "past the third act";
  EXPECT_EQ(Reached(mate), 9u) << "the reached act is never lowered";
  EXPECT_EQ(A3Q6GetProgress(Game()).dwCredits, 2u);
  EXPECT_EQ(Lying(boss, "mss "), 2) << "one item a credit";
  EXPECT_EQ(first->dwMode, 1u);
  EXPECT_EQ(Q(kBoss)->nState, 6);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kBossIndex, QUEST_FLAG_CHANGED), 1);
  EXPECT_EQ(QuestsGetSystem(Game())->nClientEvent, 11);
  EXPECT_EQ(killer->wPendingEvent, 66);

  // The reward text ends the kill's mark; the shown state comes back after the delay.
  Unit* npc = Npc(254);
  EXPECT_TRUE(Q(kBoss)->pfnNpcNews(Q(kBoss), 254, killer, Flags(killer), npc));
  EXPECT_TRUE(Offers(killer, npc, 657));
  SpeechEnded(killer, npc, 657);
  EXPECT_FALSE(Bit(killer, kBossIndex, 11));
  EXPECT_EQ(Q(kBoss)->nState, 7);
  EXPECT_EQ(Q(kBoss)->nShownState, 13);
  // No update ran between the kill and this line, so 11 and then 2 more make the 13 updates after
  // which the shown state returns to 4.
  Updates(11);
  EXPECT_EQ(Q(kBoss)->nShownState, 13);
  Updates(2);
  EXPECT_EQ(Q(kBoss)->nShownState, 4) << "13 quest updates after the kill";
}

// Entering 98 begins the quest, 100 shows 3 and 102 shows 4. At 102 the state is 4 with the tome
// quest done in the game and 5 without it. Level 77 changes nothing.
TEST_F(QuestsAct3Boss, TheLevelsOnTheWayMoveTheStatesAndTheLog) {
  const struct {
    std::vector<i32> entered;
    bool tomeDone;
    u8 state, shown;
  } cases[] = {{{98}, false, 1, 0},       {{98, 102}, false, 5, 4}, {{98, 102}, true, 4, 4},
               {{98, 100}, false, 5, 3},  {{98, 100, 102}, false, 5, 4}, {{77}, false, 0, 0}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Ready("P");
    if (c.tomeDone) QuestsSetGameFlag(Game(), 17, QUEST_FLAG_CHANGED);
    // Each step starts from the level entered before it, so the quest sees one unbroken path that
    // begins in the town.
    i32 from = 1;
    for (i32 level : c.entered) {
      QuestsTriggerEvent3(Game(), from, level, p);
      from = level;
    }
    EXPECT_EQ(Q(kBoss)->nState, c.state) << c.entered.back() << " tome " << c.tomeDone;
    EXPECT_EQ(Q(kBoss)->nShownState, c.shown) << c.entered.back() << " tome " << c.tomeDone;
  }
}

TEST_F(QuestsAct3Boss, TheExitObjectPollsUntilThePlayerComesNearAfterTheKillAndOpensInTwoSteps) {
  Unit* p = Ready("P");
  Unit* exit = Object(p);
  ObjInitParams init = InitOf(exit);
  ObjInitA3Q6Second(&init);
  QuestControl* q = Q(kBoss);
  A3Q6OnExitObjectEvent(q, exit);
  EXPECT_EQ(exit->dwMode, 0u) << "the boss still lives";
  QuestsTriggerEvent8(Game(), Boss(), p);
  A3Q6OnExitObjectEvent(q, exit);
  EXPECT_EQ(exit->dwMode, 1u);
  // The stored mode is 2 as soon as the opening begins, while the object itself is still in mode
  // 1. A room rebuilt in between therefore shows the exit fully open and does not start the
  // opening again.
  EXPECT_EQ(A3Q6GetProgress(Game()).dwSecondMode, 2u);
  A3Q6OnExitObjectEvent(q, exit);
  EXPECT_EQ(exit->dwMode, 2u);
  A3Q6OnExitObjectEvent(q, exit);
  EXPECT_EQ(exit->dwMode, 2u);
  Unit* again = Object(p);
  ObjInitParams againInit = InitOf(again);
  ObjInitA3Q6Second(&againInit);
  EXPECT_EQ(again->dwMode, 2u) << "a rebuilt exit stands open";
}

TEST_F(QuestsAct3Boss, Npc297StandsAtItsSpotOnceUntilTheBossIsDead) {
  Unit* p = Ready("P");
  ObjInitParams spot = InitOf(Object(p));
  spot.nX = UnitGetX(p) - 3;
  ObjInitNpc297Spot(&spot);
  const u32 id = A3Q6GetProgress(Game()).dwNpcId;
  ASSERT_NE(id, 0u);
  Unit* npc = SUnitFindUnit(Game(), UNIT_MONSTER, id);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->dwClassId, 297u);
  ObjInitNpc297Spot(&spot);
  EXPECT_EQ(A3Q6GetProgress(Game()).dwNpcId, id) << "a standing NPC is not made twice";
  QuestsTriggerEvent8(Game(), Boss(), p);
  SUnitRemove(Game(), npc);
  ObjInitNpc297Spot(&spot);
  // The stored id is kept after the boss's death, so the same id with the old unit removed means
  // that no new NPC was placed.
  EXPECT_EQ(A3Q6GetProgress(Game()).dwNpcId, id) << "no NPC once the boss is dead";
}

// The first object starts opened, mode 2, for bits 0 and 11 of index 22 and for bit 0 of index 23.
// Bit 12 is a mark that restores nothing: state, shown state and mode stay 0.
TEST_F(QuestsAct3Boss, TheFirstPlayersMarksRestoreTheActBossQuest) {
  const struct {
    i32 index, bit;
    u8 state, shown;
    u32 firstMode;
  } cases[] = {{22, 9, 5, 4, 0}, {22, 8, 5, 3, 0}, {22, 6, 4, 4, 0}, {22, 4, 4, 2, 0}, {22, 3, 2, 2, 0},
               {22, 2, 3, 2, 0}, {22, 0, 0, 0, 2}, {22, 11, 0, 0, 2}, {23, 0, 0, 0, 2}, {22, 12, 0, 0, 0}};
  for (const auto& c : cases) {
    Fresh();
    Unit* p = Player("P");
    SetBit(p, c.index, c.bit);
    QuestsPlayerLoaded(Game(), p, 0);
    EXPECT_EQ(Q(kBoss)->nState, c.state) << c.index << ":" << c.bit;
    EXPECT_EQ(Q(kBoss)->nShownState, c.shown) << c.index << ":" << c.bit;
    EXPECT_EQ(A3Q6GetProgress(Game()).dwFirstMode, c.firstMode) << c.index << ":" << c.bit;
  }
}

}  // namespace

namespace {

constexpr i32 kWalkerIndex = 32;

class QuestsAct3Walker : public QuestsAct3Way {
 protected:
  // Counts the objects of class 131 in the unit's room and the rooms next to it. The result
  // includes those already there, so the tests compare a count from before the arrival with one
  // from after it.
  i32 RingObjects(Unit* near) {
    GameRoom* room = UnitGetRoom(near);
    GameRoom** list = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &list, &count);
    std::vector<GameRoom*> rooms(list, list + count);
    // The unit's own room is added only if the neighbour list lacks it; adding it twice would
    // count its objects twice.
    if (std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
    i32 n = 0;
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT && u->dwClassId == 131) ++n;
    return n;
  }
  void Updates(i32 n) {
    for (i32 i = 0; i < n; ++i) QuestsUpdate(Game());
  }
};

TEST_F(QuestsAct3Walker, TheSpotPlacesTheWalkerAndItsTargetIsTheFirstFreeCandidateNorthOfIt) {
  Unit* p = Ready("P");
  i32 x = 0, y = 0;
  EXPECT_EQ(A3Q7GetWalkTarget(Game(), nullptr, &x, &y), 0) << "no spot yet";
  ObjInitParams spot = InitOf(Object(p));
  spot.nX = UnitGetX(p) - 10;
  ObjInitWalkerSpot(&spot);
  const A3Q7Progress at = A3Q7GetProgress(Game());
  ASSERT_TRUE(at.bSpotKnown);
  EXPECT_FALSE(at.bMonsterPending) << "the walker stands";
  EXPECT_EQ(at.nTargetX, spot.nX + 7);
  // nTargetY is the base from which the candidates are measured; the farthest one lies 20 squares
  // north of it.
  const i32 sy = at.nTargetY;
  Unit* walker = Monster("walker", 368);
  ASSERT_NE(walker, nullptr);
  // A wall across the way to the farthest candidate only.
  GameRoom* room = UnitGetRoom(walker);
  GameRoom* wallRoom = RoomFindContainingPoint(room, UnitGetX(walker), sy - 15);
  ASSERT_NE(wallRoom, nullptr);
  // The wall is 9 squares wide, centred on the walker's X, and 3 deep, from sy - 16 to sy - 14. It
  // crosses the path to the candidate at sy - 20, so the search has to settle for a nearer one.
  CollisionSetRect(wallRoom, UnitGetX(walker) - 4, sy - 16, 9, 3, 0x0001);
  ASSERT_EQ(A3Q7GetWalkTarget(Game(), walker, &x, &y), 1);
  EXPECT_NE(y, sy - 20) << "the wall blocks the farthest candidate";
  const i32 firstX = x, firstY = y;
  CollisionClearRect(wallRoom, UnitGetX(walker) - 4, sy - 16, 9, 3, 0x0001);
  // With the wall gone the farthest candidate would pass a new search. Getting the earlier point
  // back shows that the chosen target is stored and not worked out again.
  ASSERT_EQ(A3Q7GetWalkTarget(Game(), walker, &x, &y), 1);
  EXPECT_EQ(x, firstX) << "the stored target, without new tests";
  EXPECT_EQ(y, firstY);
}

TEST_F(QuestsAct3Walker, TheArrivalMarksTheActsPlayersAndRaisesSevenOrEightObjectsByTheSeed) {
  for (u32 low : {2u, 3u}) {
    Fresh();
    Unit* p = Ready("P");
    Unit* far = Elsewhere("Far");
    Unit* walker = Monster("walker", 368);
    ASSERT_NE(walker, nullptr);
    ObjInitParams spot = InitOf(Object(p));
    ObjInitWalkerSpot(&spot);
    const i32 before = RingObjects(walker);
    SeedRecord* seed = QuestsGetSeed(Game());
    // The seed is set last, right before the arrival, because the quests share it with the object
    // handlers and any draw in between would change the number of objects.
    SeedSet(seed, low, 0);
    const u64 next = static_cast<u64>(low) * 0x6AC690C5u;
    // This repeats one step of the generator with a zero carry. The multiplier is odd, so the low
    // bit of the product is that of the seed: 2 gives an even number and 8 objects, 3 gives an odd
    // one and 7.
    const i32 expected = (next & 1) ? 7 : 8;
    A3Q7OnArrival(Game(), walker);
    // The second arrival must neither raise a second ring nor restart the first, so the difference
    // counted below is still one ring.
    A3Q7OnArrival(Game(), walker);
    Updates(3);
    EXPECT_TRUE(Bit(p, kWalkerIndex, QUEST_FLAG_COMPLETED));
    EXPECT_FALSE(Bit(far, kWalkerIndex, QUEST_FLAG_COMPLETED)) << "outside the act";
    EXPECT_TRUE(A3Q7GetProgress(Game()).bDone);
    EXPECT_EQ(RingObjects(walker) - before, expected) << "seed low " << low;
  }
  // The walker gone before the timer runs: the marks only.
  Fresh();
  Unit* p = Ready("P");
  Unit* walker = Monster("walker", 368);
  ASSERT_NE(walker, nullptr);
  const i32 before = RingObjects(p);
  A3Q7OnArrival(Game(), walker);
  // The walker is removed after its arrival but before the timer has run. The player's mark still
  // has to be set, and with no unit left to stand around no objects appear. They are counted
  // around the player, since the walker no longer exists.
  SUnitRemove(Game(), walker);
  Updates(3);
  EXPECT_TRUE(Bit(p, kWalkerIndex, QUEST_FLAG_COMPLETED));
  EXPECT_EQ(RingObjects(p), before);
}

TEST_F(QuestsAct3Walker, ACharacterThatSawTheEventKeepsTheWalkerAway) {
  Unit* p = Player("P");
  SetBit(p, kWalkerIndex, QUEST_FLAG_COMPLETED);
  QuestsPlayerLoaded(Game(), p, 0);
  EXPECT_EQ(QuestsGetGameFlag(Game(), kWalkerIndex, QUEST_FLAG_CHANGED), 1);
  ObjInitParams spot = InitOf(Object(p));
  ObjInitWalkerSpot(&spot);
  const A3Q7Progress at = A3Q7GetProgress(Game());
  EXPECT_TRUE(at.bSpotKnown);
  // The init still records that the spot is known, but with the event seen it works out no target,
  // which stays at its starting value 0.
  EXPECT_EQ(at.nTargetX, 0) << "no walker, no spot";
}

}  // namespace
