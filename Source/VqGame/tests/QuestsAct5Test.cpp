// The fifth act's first two scripts on a real game: the first boss with its
// reward through NPC 511's dealings, and the prisoner camps with their
// guards, doors and counts. The damage world's level and town stand in the
// act here.
#include "QuestActKit.h"

#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/UNIT/Party.h"

namespace {

using namespace questtest;

constexpr i32 kGiver = 511, kCampGiver = 515, kPrisoner = 534, kGuard = 434, kDoor = 189;
constexpr i32 kSpot = 4;

class QuestsAct5 : public QuestActKit {
 protected:
  QuestsAct5() : QuestActKit(4) {}
  void Kill(Unit* monster, Unit* killer) { QuestsTriggerEvent8(Game(), monster, killer); }
  // Both the flag and the id must agree, since an id without the flag isn't a pending event.
  bool UnitEvent(Unit* u, u16 id) { return (u->dwFlags & SUNIT_FLAG_PENDING_EVENT) && u->wPendingEvent == id; }
};

TEST_F(QuestsAct5, TheFirstBossRoadRunsFromTheTaskToTheRewardOfTheDealings) {
  Unit* near = Joined("Near");
  Unit* far = InTown("Far");
  QuestControl* q = Q(31);
  ASSERT_EQ(q->nState, 1) << "the act's first quest opens with the game";
  Unit* giver = Npc(kGiver);
  EXPECT_TRUE(q->pfnNpcNews(q, kGiver, near, Flags(near), giver));
  EXPECT_TRUE(Offers(near, giver, 20077));
  SpeechEnded(near, giver, 20077);
  EXPECT_EQ(q->nState, 2);
  // Near alone heard the speech, yet the player in town is marked with the start too.
  EXPECT_TRUE(Bit(far, 35, 2));
  QuestsTriggerEvent2(Game(), near, giver);
  EXPECT_EQ(q->nShownState, 1);
  QuestsTriggerEvent3(Game(), 110, 111, near);
  EXPECT_EQ(q->nState, 3);

  Kill(Bound(0, 31), near);
  EXPECT_TRUE(Bit(near, 35, QUEST_FLAG_REWARD_PENDING));
  EXPECT_TRUE(Bit(near, 35, QUEST_FLAG_CHANGED));
  EXPECT_TRUE(UnitEvent(near, 80));
  EXPECT_TRUE(Bit(far, 35, QUEST_FLAG_MISSED));
  EXPECT_FALSE(Bit(far, 35, QUEST_FLAG_REWARD_PENDING));
  EXPECT_FALSE(UnitEvent(far, 80));
  EXPECT_EQ(QuestsGetGameFlag(Game(), 35, QUEST_FLAG_CHANGED), 1);
  EXPECT_EQ(q->nShownState, 3);
  // The status is worked out for each player: while the control shows 3, the credited player reads
  // 3 and the one who missed the kill reads 12.
  EXPECT_EQ(QuestsGetStatus(q, near), 3);
  EXPECT_EQ(QuestsGetStatus(q, far), 12);
  EXPECT_FALSE(Offers(far, giver, 20090)) << "away from the kill: no reward speech";

  EXPECT_TRUE(Offers(near, giver, 20090));
  // The speech ends the quest for the game, state 5, and opens quest 32, but the player's own
  // record stays unfinished. REWARD_PENDING gives way to COMPLETED when the NPC's service is used
  // below.
  SpeechEnded(near, giver, 20090);
  EXPECT_TRUE(Bit(near, 35, 5));
  EXPECT_FALSE(Bit(near, 35, QUEST_FLAG_COMPLETED)) << "bit 0 waits for the dealings";
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 13);
  EXPECT_EQ(QuestsGetStatus(q, near), 4);
  EXPECT_EQ(Q(32)->nState, 1) << "the camps' quest opens";
  EXPECT_FALSE(q->pfnNpcNews(q, kGiver, near, Flags(near), giver));

  QuestsNotifyNpcService(Game(), near, giver);
  EXPECT_TRUE(Bit(near, 35, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(near, 35, QUEST_FLAG_REWARD_PENDING));
}

TEST_F(QuestsAct5, TheRewardWithoutTheQuestsRecordMarksNothing) {
  Unit* p = Joined("P");
  SetBit(p, 35, QUEST_FLAG_REWARD_PENDING);
  Unit* giver = Npc(kGiver);
  QuestControl* q = Q(31);
  // With an id that matches no quest, the control can't be found by number, and the service then
  // has to leave the pending reward as it was. The old id goes back at once so that the rest of
  // the game finds the control again.
  const u32 keep = q->dwQuestId;
  q->dwQuestId = 0xFFFF;
  QuestsNotifyNpcService(Game(), p, giver);
  q->dwQuestId = keep;
  EXPECT_TRUE(Bit(p, 35, QUEST_FLAG_REWARD_PENDING));
  EXPECT_FALSE(Bit(p, 35, QUEST_FLAG_COMPLETED));
}

TEST_F(QuestsAct5, TheQuestObjectPlacesTheSecondNpcOnceAGame) {
  Unit* p = Joined("P");
  // Counted first so that the check is a difference: the first spot adds one NPC, and neither a
  // second spot object nor the empty variant adds another.
  const i32 before = Near(p, UNIT_MONSTER, kGiver);
  Unit* spot = Object(p, kSpot);
  Init(spot, ObjInitQuestNpcSpot);
  EXPECT_EQ(Near(p, UNIT_MONSTER, kGiver), before + 1);
  Init(Object(p, kSpot), ObjInitQuestNpcSpot);
  Init(spot, ObjInitQuestNpcSpotEmpty);
  EXPECT_EQ(Near(p, UNIT_MONSTER, kGiver), before + 1);
  Unit* other = Npc(0);
  A5Q1OnBossAiTick(Game(), other);
  EXPECT_EQ(Q(31)->nShownState, 0) << "only the boss of the quest shows it seen";
  EXPECT_EQ(DataTablesGetSuperUniqueByHcIdx(66), -1);
  EXPECT_EQ(DataTablesGetSuperUniqueByHcIdx(-1), -1);
}

TEST_F(QuestsAct5, TheFirstPlayersMarksRestoreTheFirstBossQuest) {
  const struct {
    i32 bit;
    u8 state;
    u8 shown;
  } cases[] = {{2, 2, 1}, {3, 3, 1}, {4, 3, 2}, {QUEST_FLAG_COMPLETED, 0, 5}, {QUEST_FLAG_REWARD_PENDING, 1, 5}};
  // Each case needs a new game, since the first player loaded sets the state. Unlike the fourth
  // act's first boss quest, a completed record gives state 0 and shown state 5, not 1 and 0.
  for (const auto& c : cases) {
    Fresh();
    Unit* saved = Player("Saved");
    SetBit(saved, 35, c.bit);
    QuestsPlayerLoaded(Game(), saved, 0);
    EXPECT_EQ(Q(31)->nState, c.state) << "bit " << c.bit;
    EXPECT_EQ(Q(31)->nShownState, c.shown) << "bit " << c.bit;
  }
}

class QuestsAct5Camps : public QuestsAct5 {
 protected:
  // Camps of five, each at its own object.
  std::vector<Unit*> Camps(Unit* near, i32 count = 3) {
    std::vector<Unit*> camps;
    for (i32 i = 0; i < count; ++i) {
      camps.push_back(Object(near, kSpot));
      Init(camps.back(), ObjInitPrisonerCamp);
    }
    return camps;
  }
  // Collects in the order of the rooms' unit lists, so neighbours in the result needn't belong to
  // the same camp.
  std::vector<Unit*> Prisoners(Unit* near) {
    std::vector<Unit*> out;
    for (GameRoom* r : Around(near))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_MONSTER && static_cast<i32>(u->dwClassId) == kPrisoner) out.push_back(u);
    return out;
  }
  u16 Remaining() { return A5Q2GetRemaining(Q(32)); }
};

TEST_F(QuestsAct5Camps, TwelveFreedWinAndFiveKilledLoseWithTheirRewards) {
  // Fifteen prisoners less those killed: 15 freed sets bit 5 and gives three runes, 14 sets bit 6
  // and gives two, 12 sets bit 7 and gives one. Four killed leaves 11, below the twelve needed,
  // and a fifth death fails the quest without waiting for the guard.
  const struct {
    i32 killedFirst;
    bool won;
    i32 bit;
    i32 runes;
  } cases[] = {{0, true, 5, 3}, {1, true, 6, 2}, {3, true, 7, 1}, {4, false, -1, 0}, {5, false, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.killedFirst << " killed first");
    Fresh(true);
    Unit* hero = Joined("Hero");
    Unit* away = InTown("Away");
    QuestControl* q = Q(32);
    EXPECT_EQ(Remaining(), 15);
    Camps(hero);
    std::vector<Unit*> prisoners = Prisoners(hero);
    ASSERT_EQ(prisoners.size(), 15u);
    EXPECT_EQ(q->nState, 2) << "a camp registered";
    EXPECT_EQ(Remaining(), 15);
    for (i32 i = 0; i < c.killedFirst; ++i) {
      Kill(prisoners[i], hero);
      // Kill raises the death event and no more, so the mode is set by hand to match.
      UnitSetMode(prisoners[i], 12);
    }
    EXPECT_EQ(Remaining(), 15 - c.killedFirst);
    if (c.killedFirst >= 5) {
      EXPECT_EQ(q->nShownState, 12) << "failed";
      EXPECT_TRUE(Bit(hero, 36, QUEST_FLAG_MISSED));
      // Empties the queue of the first failure notice, so a 0x5D found after the sixth death would
      // be a repeat.
      Sent(hero);
      Kill(prisoners[5], hero);
      EXPECT_EQ(Find(Sent(hero), 0x5D), nullptr) << "the failure is told once";
      continue;
    }
    // The guard's death settles the prisoners left in one go: Remaining falls to 0, and the number
    // freed is then weighed against twelve.
    Unit* guard = Bound(kGuard, 32);
    Kill(guard, hero);
    UnitSetMode(guard, 12);
    EXPECT_EQ(Remaining(), 0);
    EXPECT_TRUE(A5Q2GuardDeadNear(Game(), hero, nullptr));
    // The killed ones stand first in the list, so the index killedFirst is the first survivor;
    // after three deaths that is prisoners[3].
    A5Q2RequestDoor(Game(), prisoners[c.killedFirst], hero);
    EXPECT_EQ(Near(hero, UNIT_OBJECT, kDoor), 1);
    A5Q2RequestDoor(Game(), prisoners[c.killedFirst], hero);
    EXPECT_EQ(Near(hero, UNIT_OBJECT, kDoor), 1) << "one door a camp";
    if (!c.won) {
      EXPECT_FALSE(Bit(hero, 36, QUEST_FLAG_REWARD_PENDING));
      EXPECT_TRUE(Bit(hero, 36, QUEST_FLAG_MISSED)) << "fewer than twelve freed";
      continue;
    }
    EXPECT_EQ(q->nShownState, 3);
    EXPECT_TRUE(Bit(hero, 36, QUEST_FLAG_REWARD_PENDING));
    EXPECT_TRUE(Bit(hero, 36, c.bit));
    EXPECT_TRUE(UnitEvent(hero, 81));
    EXPECT_TRUE(Bit(away, 36, QUEST_FLAG_MISSED));
    Unit* giver = Npc(kCampGiver);
    EXPECT_TRUE(Offers(hero, giver, 20110));
    SpeechEnded(hero, giver, 20110);
    i32 runes = 0;
    // Holds tells whether a code is there, so each counts once and a sum of 3 means one of each.
    for (const char* code : {"r07 ", "r08 ", "r09 "}) runes += Holds(hero, code) ? 1 : 0;
    EXPECT_EQ(runes, c.runes);
    EXPECT_TRUE(Bit(hero, 36, QUEST_FLAG_COMPLETED));
    EXPECT_EQ(q->nState, 5);
    EXPECT_EQ(Q(33)->nState, 1) << "the next quest opens";
  }
}

TEST_F(QuestsAct5Camps, ACampIsRegisteredOnceAndAFourthIsNotKept) {
  Unit* hero = Joined("Hero");
  Unit* camp = Object(hero, kSpot);
  Init(camp, ObjInitPrisonerCamp);
  Init(camp, ObjInitPrisonerCamp);
  EXPECT_EQ(Prisoners(hero).size(), 5u) << "the same position again";
  EXPECT_EQ(Remaining(), 15);
  // Three more camps are asked for with one already kept: two fit and the last is turned away,
  // which leaves 3 times 5 prisoners.
  Camps(hero);
  EXPECT_EQ(Prisoners(hero).size(), 15u) << "the fourth camp makes nobody";
  EXPECT_EQ(Remaining(), 15);
  // A unit that is no camp's prisoner counts nothing.
  A5Q2CountPrisonerGone(Game(), hero);
  EXPECT_FALSE(A5Q2PrisonerHasLeft(Game(), hero));
  A5Q2RequestDoor(Game(), hero, hero);
  EXPECT_EQ(Near(hero, UNIT_OBJECT, kDoor), 0);
}

TEST_F(QuestsAct5Camps, TheDoorOpensThenClosesAfterItsCampEmptied) {
  Unit* hero = Joined("Hero");
  Camps(hero, 2);
  std::vector<Unit*> prisoners = Prisoners(hero);
  Unit* guard = Bound(kGuard, 32);
  Kill(guard, hero);
  UnitSetMode(guard, 12);
  A5Q2RequestDoor(Game(), prisoners[0], hero);
  Unit* door = nullptr;
  ASSERT_TRUE(A5Q2FindDoor(Game(), prisoners[0], &door));
  EXPECT_TRUE(Bit(hero, 36, 4)) << "a door opened while the player was there";
  EXPECT_EQ(Q(32)->nShownState, 2);
  // The first event brings the opening door to mode 2; the second finds its camp still occupied
  // and changes nothing.
  QuestsObjectEventHook(Game(), door);
  EXPECT_EQ(door->dwMode, 2u);
  QuestsObjectEventHook(Game(), door);
  EXPECT_EQ(door->dwMode, 2u) << "stays open while its camp has prisoners";
  i32 camp = 0;
  // Picks out the door's own prisoners by asking for each one's door, since the list isn't sorted
  // by camp. Comparing with the door made above keeps the other camp's prisoners out, and counting
  // stops at five, the size of a camp.
  for (Unit* p : prisoners) {
    Unit* found = nullptr;
    if (A5Q2FindDoor(Game(), p, &found) && found == door && camp < 5) {
      A5Q2CountPrisonerGone(Game(), p);
      ++camp;
    }
  }
  EXPECT_TRUE(A5Q2PrisonerHasLeft(Game(), prisoners[0]));
  // Six events after the camp is empty are enough to bring the door to mode 3, and one more takes
  // it to 4.
  for (i32 i = 0; i < 6; ++i) QuestsObjectEventHook(Game(), door);
  EXPECT_EQ(door->dwMode, 3u);
  QuestsObjectEventHook(Game(), door);
  EXPECT_EQ(door->dwMode, 4u);
}

}  // namespace
