// The fourth act's scripts on a real game: the greeting, the first boss and
// its spirit, the seals and the act boss with the game's end, and the
// forge, driven by the events the server raises, the speech-ended message
// a client sends and the objects' functions. The damage world's level and
// town stand in the act here.
#include "QuestActKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/UNIT/Party.h"

namespace {

using namespace questtest;

constexpr i32 kGreeter = 367, kSmith = 246, kSpeaker = 408, kSpirit = 406, kBoss = 243;
// Init and Operate are handed the function to run, so the object id doesn't decide the behaviour:
// object 4 serves as the boss spot and, further down, as the way to the fifth act.
constexpr i32 kForge = 376, kSpot = 4;

class QuestsAct4 : public QuestActKit {
 protected:
  // Acts count from zero here, so 3 selects the fourth act.
  QuestsAct4() : QuestActKit(3) {}
  // The stored id counts while the flag is up. Without the flag the answer is -1, which matches
  // none of the ids compared below.
  i32 Pending(Unit* u) { return (u->dwFlags & SUNIT_FLAG_PENDING_EVENT) ? u->wPendingEvent : -1; }
  // Raises the quests' death event directly, with no fight, and the killer may be null. The quest
  // number given to Bound picks the quest concerned; within quest 23 the monster class tells the
  // act boss (kBoss) from a guardian (class 0).
  void Kill(Unit* monster, Unit* killer) { QuestsTriggerEvent8(Game(), monster, killer); }
  // The player's hands hold only the item.
  void Wield(Unit* p, Unit* item) {
    // Slots 4 and 5 are both emptied so that no earlier weapon stays in hand. The item then leaves
    // the place it had in the inventory before it goes into slot 4.
    for (i32 loc : {4, 5})
      if (Unit* held = INVENTORYGetItemFromBodyLoc(p->pInventory, loc)) INVENTORYRemoveItem(held);
    INVENTORYRemoveItem(item);
    ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, 4));
  }
};

TEST_F(QuestsAct4, TheGreeterSpeaksOnceAndNpc408TellsOfTheForgeThenTheSeals) {
  Unit* p = Joined("P");
  Unit* greeter = Npc(kGreeter);
  // A control's number isn't the index of its marks in the player's record: control 21 marks 24,
  // 22 marks 25, 23 marks 26 and 24 marks 27. So Q(24) is the forge, while Bit(p, 24, ...) reads
  // the greeting.
  QuestControl* intro = Q(21);
  EXPECT_TRUE(intro->pfnNpcNews(intro, kGreeter, p, Flags(p), greeter));
  EXPECT_TRUE(Offers(p, greeter, 664));
  SpeechEnded(p, greeter, 664);
  EXPECT_TRUE(Bit(p, 24, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Offers(p, greeter, 664));
  EXPECT_FALSE(intro->pfnNpcNews(intro, kGreeter, p, Flags(p), greeter));

  Unit* speaker = Npc(kSpeaker);
  QuestControl* word = Q(29);
  EXPECT_TRUE(Offers(p, speaker, 686)) << "the forge untouched";
  EXPECT_TRUE(word->pfnNpcNews(word, kSpeaker, p, Flags(p), speaker));
  SetBit(p, 27, QUEST_FLAG_CHANGED);
  EXPECT_FALSE(Offers(p, speaker, 686));
  EXPECT_TRUE(Offers(p, speaker, 687)) << "then the seals";
  Kill(Bound(kBoss, 23), nullptr);
  EXPECT_TRUE(A4Q2BossDead(Game()));
  EXPECT_TRUE(Talk(p, speaker).empty()) << "nothing once the act boss is dead";
  SetBit(p, 26, QUEST_FLAG_CHANGED);
  EXPECT_FALSE(word->pfnNpcNews(word, kSpeaker, p, Flags(p), speaker));
}

// Follows nState through the quest: 1 open, 2 after the giver's speech, 3 after leaving town, 4
// after the kill, 5 after the reward. Two players stand by the kill and one is in town, which
// separates the credited from the missed.
TEST_F(QuestsAct4, TheFirstBossRoadRunsFromTheTaskThroughTheSpiritToTheReward) {
  Unit* near = Joined("Near");
  Unit* second = Joined("Second");
  Unit* far = InTown("Far");
  QuestControl* q = Q(22);
  ASSERT_EQ(q->nState, 1);
  Unit* giver = Npc(kGreeter);
  EXPECT_TRUE(q->pfnNpcNews(q, kGreeter, near, Flags(near), giver));
  SpeechEnded(near, giver, 670);
  EXPECT_EQ(q->nState, 2);
  EXPECT_TRUE(Bit(far, 25, 2));
  QuestsTriggerEvent2(Game(), near, giver);
  EXPECT_EQ(q->nShownState, 1);
  // The arguments are the level left and the level entered. Going from 104 to 105 doesn't leave
  // the town, 103, so the state has to stay at 2.
  QuestsTriggerEvent3(Game(), 104, 105, near);
  EXPECT_EQ(q->nState, 2) << "only leaving the town moves it";
  QuestsTriggerEvent3(Game(), 103, 104, near);
  EXPECT_EQ(q->nState, 3);
  EXPECT_TRUE(Bit(second, 25, 3));

  Unit* boss = Bound(0, 22);
  Kill(boss, near);
  EXPECT_EQ(q->nState, 4);
  for (Unit* p : {near, second}) {
    EXPECT_TRUE(Bit(p, 25, QUEST_FLAG_CHANGED));
    EXPECT_TRUE(Bit(p, 25, QUEST_FLAG_REWARD_PENDING));
    EXPECT_FALSE(Bit(p, 25, 3)) << "progress cleared";
  }
  // Far is in town and shares no party with the killer, so the kill marks it MISSED with no reward
  // pending. The party test below puts a player in the same position, apart from the party, and
  // expects the credit.
  EXPECT_TRUE(Bit(far, 25, QUEST_FLAG_MISSED));
  EXPECT_FALSE(Bit(far, 25, QUEST_FLAG_REWARD_PENDING));
  // The spirit's point lies in no room of the act's record here: the timer
  // ends without a spirit and forgets the point.
  Updates(10);
  EXPECT_EQ(q->nShownState, 3);
  EXPECT_EQ(Near(near, UNIT_MONSTER, kSpirit), 0);
  Updates(10);
  EXPECT_EQ(Near(near, UNIT_MONSTER, kSpirit), 0);

  Unit* spirit = Npc(kSpirit);
  EXPECT_TRUE(Offers(near, spirit, 675));
  EXPECT_TRUE(q->pfnNpcNews(q, kSpirit, near, Flags(near), spirit));
  SpeechEnded(near, spirit, 675);
  EXPECT_TRUE(Bit(near, 25, 5));
  EXPECT_EQ(q->nShownState, 4);
  EXPECT_FALSE(q->pfnNpcNews(q, kSpirit, near, Flags(near), spirit));

  // Reading the stat first makes the check independent of its starting value: the reward adds 2,
  // and the repeated speech below must leave before + 2, not before + 4.
  const i32 before = StatsGetUnitStat(near, 5, 0);
  EXPECT_TRUE(Offers(near, giver, 676));
  SpeechEnded(near, giver, 676);
  EXPECT_EQ(StatsGetUnitStat(near, 5, 0), before + 2);
  EXPECT_TRUE(Bit(near, 25, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(near, 25, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 25, QUEST_FLAG_CHANGED), 1);
  EXPECT_EQ(Q(24)->nState, 1) << "the reward opens the forge quest";
  SpeechEnded(near, giver, 676);
  EXPECT_EQ(StatsGetUnitStat(near, 5, 0), before + 2) << "the reward is given once";
  // The reward follows the player's own marks: far has no REWARD_PENDING, so the same message from
  // its client pays nothing and completes nothing.
  const i32 farBefore = StatsGetUnitStat(far, 5, 0);
  SpeechEnded(far, giver, 676);
  EXPECT_EQ(StatsGetUnitStat(far, 5, 0), farBefore);
  EXPECT_FALSE(Bit(far, 25, QUEST_FLAG_COMPLETED));
}

TEST_F(QuestsAct4, APartyMemberInTheActWhoWasAwayIsCreditedForTheFirstBoss) {
  Unit* hero = Joined("Hero");
  Unit* friendly = InTown("Friend");
  const u16 party = PartyCreate(Game());
  // Both join the party before the death event is raised, since the credit is shared out when that
  // event is handled.
  PartyAddMember(Game(), party, hero);
  PartyAddMember(Game(), party, friendly);
  Kill(Bound(0, 22), hero);
  EXPECT_TRUE(Bit(friendly, 25, QUEST_FLAG_CHANGED));
  EXPECT_TRUE(Bit(friendly, 25, QUEST_FLAG_REWARD_PENDING));
  EXPECT_FALSE(Bit(friendly, 25, QUEST_FLAG_MISSED));
}

TEST_F(QuestsAct4, TheFirstPlayersMarksRestoreTheFirstBossQuest) {
  const struct {
    i32 bit;
    u8 state;
    u8 shown;
  } cases[] = {{2, 2, 1}, {3, 3, 1}, {4, 3, 2}, {QUEST_FLAG_COMPLETED, 1, 0}, {QUEST_FLAG_CLOSED, 1, 0}};
  // Each case needs a new game, since the quest takes its state from the first player loaded. Bit
  // 4, for example, gives state 3 and shown state 2, while a completed or closed record leaves the
  // control at 1 and 0.
  for (const auto& c : cases) {
    Fresh();
    Unit* saved = Player("Saved");
    SetBit(saved, 25, c.bit);
    QuestsPlayerLoaded(Game(), saved, 0);
    EXPECT_EQ(Q(22)->nState, c.state) << "bit " << c.bit;
    EXPECT_EQ(Q(22)->nShownState, c.shown) << "bit " << c.bit;
  }
}

class QuestsAct4Seals : public QuestsAct4 {
 protected:
  // The damage world's level has no tiles for the boss's tile search: it
  // looks for a free square by rings here.
  void SetUp() override {
    QuestsAct4::SetUp();
    // The record belongs to the shared data tables, so it goes to Keep before nSpawnCol is
    // changed; the order of these two lines matters.
    m_boss = std::make_unique<srvtest::Keep<MonStats2Record>>(DataTablesGetMonStats2Record(kBoss));
    DataTablesGetMonStats2Record(kBoss)->nSpawnCol = 0;
  }
  void TearDown() override {
    // Released by hand so that it happens before the base fixture is torn down; left to the
    // destructor it would come after.
    m_boss.reset();
    QuestsAct4::TearDown();
  }
  std::unique_ptr<srvtest::Keep<MonStats2Record>> m_boss;
  // The boss spot, then the seals and the guardians' deaths in either order.
  void Run(Unit* p, i32 seals, i32 guardians, bool sealsFirst) {
    Init(Object(p, kSpot), ObjInitA4Q2BossSpot);
    auto openSeals = [&] {
      for (i32 i = 0; i < seals; ++i) {
        // The ids run from 392, so five seals are 392 to 396. The two operate functions take
        // turns, which shows that both add to the same count.
        Unit* seal = Object(p, 392 + i);
        ASSERT_NE(seal, nullptr);
        Operate(p, seal, i % 2 ? A4Q2OnOperateSeal : A4Q2OnOperateSealSpawn1);
        EXPECT_EQ(seal->dwMode, 1u);
        // If this second use counted, four seals would pass for five and the {4, 3} case would
        // bring the boss.
        Operate(p, seal, A4Q2OnOperateSeal);  // an open seal counts once
      }
    };
    auto killGuardians = [&] {
      for (i32 i = 0; i < guardians; ++i) Kill(Bound(0, 23), p);
    };
    if (sealsFirst) {
      openSeals();
      killGuardians();
    } else {
      killGuardians();
      openSeals();
    }
  }
};

TEST_F(QuestsAct4Seals, TheBossComesOnlyAfterFiveSealsAndThreeGuardiansInEitherOrder) {
  // The last case is the upper edge: with four guardians dead before the seals open, the boss
  // stays away, so three isn't a mere minimum.
  const struct {
    i32 seals;
    i32 guardians;
    bool sealsFirst;
    bool comes;
  } cases[] = {{5, 3, true, true}, {5, 3, false, true}, {4, 3, true, false}, {5, 2, false, false},
               {5, 4, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seals << " seals " << c.guardians << " guardians");
    Fresh();
    Unit* p = Joined("P");
    Run(p, c.seals, c.guardians, c.sealsFirst);
    EXPECT_EQ(A4Q2SealsDone(Game()), c.comes ? 1 : 0);
    // Of the three waits, 8 updates are too few for the timer, 40 more let it run out, and 20 more
    // show that no second boss follows.
    Updates(8);
    EXPECT_EQ(Near(p, UNIT_MONSTER, kBoss), 0) << "ten timer ticks first";
    Updates(40);
    EXPECT_EQ(Near(p, UNIT_MONSTER, kBoss), c.comes ? 1 : 0);
    Updates(20);
    EXPECT_EQ(Near(p, UNIT_MONSTER, kBoss), c.comes ? 1 : 0) << "once";
  }
}

TEST_F(QuestsAct4Seals, TheGameEndsNinetyFiveSecondsAfterTheBossOnlyWithoutTheExpansion) {
  for (bool expansion : {false, true}) {
    SCOPED_TRACE(expansion ? "expansion" : "classic");
    Fresh(expansion);
    SrvTestClockStart(5000);
    Unit* hero = Joined("Hero");
    Unit* away = InTown("Away");
    // Sent hands over what has come since the last call, so these two calls empty the queues and
    // what is read later was sent after this point.
    Sent(hero);
    Sent(away);
    Kill(Bound(kBoss, 23), hero);
    EXPECT_TRUE(Bit(hero, 26, QUEST_FLAG_COMPLETED));
    EXPECT_TRUE(Bit(hero, 26, QUEST_FLAG_CHANGED));
    EXPECT_EQ(Bit(hero, 26, 6) && Bit(hero, 26, 7), !expansion) << "the end-of-act words";
    EXPECT_TRUE(Bit(away, 26, QUEST_FLAG_MISSED));
    EXPECT_EQ(Q(23)->nShownState, 13);
    EXPECT_EQ(QuestsIsTradeLocked(Game()), expansion ? 0 : 1);
    // The end is timed by the clock, so each step moves the clock on and then runs two updates to
    // let the game act on it.
    const auto step = [&](u32 ms) {
      SrvTestClockAdvance(ms);
      Updates(2);
    };
    step(74000);
    EXPECT_EQ(Find(Sent(away), 0x50), nullptr);
    // Nothing was sent after 74000 ms; another 16000, 90000 in all, must be enough for the end
    // message.
    step(16000);
    const auto awayGot = Sent(away);
    const auto heroGot = Sent(hero);
    if (expansion) {
      EXPECT_EQ(Find(awayGot, 0x50), nullptr);
    } else {
      const std::vector<u8>* end = Find(awayGot, 0x50);
      ASSERT_NE(end, nullptr) << "the player without the credit hears the end";
      EXPECT_EQ(end->size(), 15u);
      EXPECT_EQ((*end)[1], 23);
      EXPECT_EQ(UnitGetPlayerData(away)->nBusy, 1);
      bool told = false;
      for (const auto& m : heroGot) told |= m.size() == 6 && m[0] == 0x5D && m[1] == 23 && m[2] == 1;
      EXPECT_TRUE(told) << "the credited player's notice";
    }
    step(25000);
    EXPECT_EQ(Find(Sent(away), 0x50), nullptr) << "the end is told once";
    SrvTestClockStop();
  }
}

TEST_F(QuestsAct4Seals, TheWayOnToTheFifthActOpensForTheCreditedInAnExpansionGame) {
  Fresh(true);
  Unit* hero = Joined("Hero");
  Unit* late = Joined("Late");
  Unit* giver = Npc(kGreeter);
  Kill(Bound(kBoss, 23), hero);
  // Late stood beside the kill too: clear its marks for the refusal case.
  for (i32 bit : {QUEST_FLAG_COMPLETED, QUEST_FLAG_CHANGED}) QUESTRECORDClearQuestState(Flags(late), 26, bit);
  EXPECT_TRUE(Offers(hero, giver, 20000));
  SpeechEnded(hero, giver, 20000);
  EXPECT_TRUE(Bit(hero, 26, 9));
  EXPECT_EQ(Near(hero, UNIT_OBJECT, 566), 1) << "the travel object beside the NPC";
  SpeechEnded(hero, giver, 20000);
  EXPECT_EQ(Near(hero, UNIT_OBJECT, 566), 1) << "made once";
  Unit* way = Object(hero, 4);
  // Late has lost its credit above, so the way answers with pending event 19, the same refusal as
  // at the forge, and leaves record 28 alone.
  Operate(late, way, A4Q2OnOperateActFivePortal);
  EXPECT_EQ(Pending(late), 19);
  EXPECT_FALSE(Bit(late, 28, QUEST_FLAG_COMPLETED));
  Sent(hero);
  Operate(hero, way, A4Q2OnOperateActFivePortal);
  EXPECT_TRUE(Bit(hero, 28, QUEST_FLAG_COMPLETED));
  EXPECT_TRUE(Bit(hero, 28, QUEST_FLAG_CHANGED));
  const auto got = Sent(hero);
  const std::vector<u8>* act = Find(got, 0x61);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ((*act)[1], 5);
  // Without the expansion the way stays shut.
  Fresh(false);
  // Classic is credited with the kill, so the refusal comes from the kind of game and not from the
  // player's marks.
  Unit* classic = Joined("Classic");
  Kill(Bound(kBoss, 23), classic);
  Operate(classic, Object(classic, 4), A4Q2OnOperateActFivePortal);
  EXPECT_FALSE(Bit(classic, 28, QUEST_FLAG_COMPLETED));
}

class QuestsAct4Forge : public QuestsAct4 {};

// Follows the forge's mode: 0 untouched, 1 once it has taken the stone, 2 while it is struck, 3
// broken. The pay-out test goes on to 4.
TEST_F(QuestsAct4Forge, TheStoneThenThreeStrikesOfTheWieldedHammerBreakTheForge) {
  Unit* hero = Joined("Hero");
  Unit* friendly = Joined("Friend");
  Unit* other = InTown("Other");
  const u16 party = PartyCreate(Game());
  PartyAddMember(Game(), party, hero);
  PartyAddMember(Game(), party, friendly);
  QuestControl* q = Q(24);
  Unit* forge = Object(hero, kForge);
  ASSERT_NE(forge, nullptr);
  Operate(hero, forge, A4Q3OnOperateForge);
  EXPECT_EQ(Pending(hero), 19) << "no stone";
  EXPECT_EQ(q->nState, 1);
  EXPECT_EQ(forge->dwMode, 0u);
  Give(hero, "mss ");
  Operate(hero, forge, A4Q3OnOperateForge);
  EXPECT_EQ(forge->dwMode, 1u);
  EXPECT_FALSE(Holds(hero, "mss "));
  EXPECT_EQ(q->nShownState, 3);
  // The test moves the forge from mode 1 to 2 itself, as the strikes below are made in mode 2.
  UnitSetMode(forge, 2);

  Unit* hammer = Give(hero, "hfh ");
  Give(friendly, "hfh ");
  // The refusal above left event 19 pending. It is cleared, id and flag, so that the 19 expected
  // below must come from the hammer that isn't wielded.
  SUnitSetEventId(hero, 0, 0);
  hero->dwFlags &= ~SUNIT_FLAG_PENDING_EVENT;
  // Three uses, because that number would break the forge if a carried hammer counted.
  for (i32 i = 0; i < 3; ++i) Operate(hero, forge, A4Q3OnOperateForge);
  EXPECT_EQ(Pending(hero), 19) << "carried but not wielded";
  EXPECT_EQ(forge->dwMode, 2u) << "no strike counted";
  Wield(hero, hammer);
  Operate(hero, forge, A4Q3OnOperateForge);
  Operate(hero, forge, A4Q3OnOperateForge);
  EXPECT_EQ(forge->dwMode, 2u);
  Operate(hero, forge, A4Q3OnOperateForge);
  EXPECT_EQ(forge->dwMode, 3u) << "the third strike";
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_FALSE(Holds(hero, "hfh "));
  EXPECT_FALSE(Holds(friendly, "hfh ")) << "the party's hammers go too";
  for (Unit* p : {hero, friendly}) {
    EXPECT_TRUE(Bit(p, 27, QUEST_FLAG_CHANGED));
    EXPECT_TRUE(Bit(p, 27, QUEST_FLAG_REWARD_PENDING));
  }
  EXPECT_TRUE(Bit(other, 27, QUEST_FLAG_MISSED));
}

TEST_F(QuestsAct4Forge, TheForgePaysFourStepsForEachCreditedPlayerThenARuneInAnExpansionGame) {
  for (bool expansion : {false, true}) {
    SCOPED_TRACE(expansion ? "expansion" : "classic");
    Fresh(expansion);
    Unit* hero = Joined("Hero");
    Unit* friendly = Joined("Friend");
    const u16 party = PartyCreate(Game());
    PartyAddMember(Game(), party, hero);
    PartyAddMember(Game(), party, friendly);
    Unit* forge = Object(hero, kForge);
    Give(hero, "mss ");
    Operate(hero, forge, A4Q3OnOperateForge);
    UnitSetMode(forge, 2);
    Wield(hero, Give(hero, "hfh "));
    for (i32 i = 0; i < 3; ++i) Operate(hero, forge, A4Q3OnOperateForge);
    ASSERT_EQ(forge->dwMode, 3u);
    // The checks don't depend on which code of a list falls: the items lying near the hero are
    // summed over the whole list.
    auto countOf = [&](std::initializer_list<const char*> codes) {
      i32 n = 0;
      for (const char* c : codes) n += Lying(hero, c);
      return n;
    };
    const auto stepFour = {"gpv ", "gpr ", "gpb ", "gpy ", "gpg ", "gpw ", "skz "};
    const auto stepsThreeTwo = {"gzv ", "glr ", "glb ", "gly ", "glg ", "glw ", "skl "};
    const auto stepOne = {"gsv ", "gsr ", "gsb ", "gsy ", "gsg ", "gsw ", "sku "};
    QuestControl* q = Q(24);
    // One row for each call of the hook, one column for each list above. Two players are credited,
    // so a step lays two items. The second and third steps draw on the same list, which takes its
    // count from 2 to 4, and the fourth brings the total to 8.
    const std::vector<i32> want[] = {{2, 0, 0}, {2, 2, 0}, {2, 4, 0}, {2, 4, 2}};
    for (const auto& w : want) {
      QuestsObjectEventHook(Game(), forge);
      EXPECT_EQ(forge->dwMode, 4u);
      EXPECT_EQ(countOf(stepFour), w[0]);
      EXPECT_EQ(countOf(stepsThreeTwo), w[1]);
      EXPECT_EQ(countOf(stepOne), w[2]);
    }
    i32 runes = 0;
    for (i32 n = 1; n <= 25; ++n) {
      // Builds the codes r01 to r25 with the closing space and the end of the string; n = 7 gives
      // the digits 0 and 7.
      char code[5] = {'r', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), ' ', 0};
      runes += Lying(hero, code);
    }
    EXPECT_EQ(runes, expansion ? 1 : 0);
    QuestsObjectEventHook(Game(), forge);
    EXPECT_EQ(countOf(stepOne), 2) << "the pay-out is over";
    (void)q;
  }
}

TEST_F(QuestsAct4Forge, HammersJoiningAndLeavingMoveTheCountWhichNeverGoesBelowZero) {
  Unit* carrier = Player("Carrier");
  Give(carrier, "hfh ");
  // Loading a player adds the hammer it carries to the game's count, so the item has to be given
  // first.
  QuestsPlayerLoaded(Game(), carrier, 0);
  EXPECT_EQ(A4Q3HammerCount(Game()), 1);
  Unit* second = Player("Second");
  Unit* h = Give(second, "hfh ");
  QuestsPlayerLoaded(Game(), second, 0);
  EXPECT_EQ(A4Q3HammerCount(Game()), 2);
  QuestEvent leave{Game(), QUEST_EVENT_LEAVE_WITH_ITEM, h, second, 0, 0, nullptr};
  // Calls the control's handler directly, three times against a count of 2, so the count goes 1, 0
  // and then 0 again.
  for (i32 i = 0; i < 3; ++i) Q(24)->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM](Q(24), &leave);
  EXPECT_EQ(A4Q3HammerCount(Game()), 0);
  Kill(Bound(0, 24), carrier);
  EXPECT_EQ(A4Q3HammerCount(Game()), 1) << "a quest monster drops one";
  // The carrier's own hammer is in the inventory and isn't lying on the ground, so the one found
  // here is the drop.
  EXPECT_EQ(Lying(carrier, "hfh "), 1);
}

}  // namespace
