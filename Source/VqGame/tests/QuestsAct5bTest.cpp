// The fifth act's last scripts on a real game: the frozen NPC and its
// rewards, the portal quest's credit, the trial of the three leaders, the
// act boss with its exit, and the townspeople's introductions. The damage
// world's level and town stand in the act; the level is renamed where a
// script asks for a level of its own.
#include "QuestActKit.h"

#include <set>

#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqGame/UNIT/Party.h"

namespace {

using namespace questtest;

// Monster class ids, as Npc and Near take them. 513 speaks for the frozen NPC's quest and greets
// newcomers in the introductions; 512 hands out the class item and then speaks for the portal
// quest.
constexpr i32 kGiver = 513, kSecond = 512, kFrozen = 527, kTrialGiver = 515;
// One object class serves as the thawing object, the trial object, the boss level's exit and the
// spot of the last boss case. What it does in a case comes from the function handed to Operate or
// Init, so the class number itself carries no meaning there.
constexpr i32 kSpot = 4;

class QuestsAct5b : public QuestActKit {
 protected:
  // Acts count from zero, so 4 is the fifth act.
  QuestsAct5b() : QuestActKit(4) {}
  // The damage world's level has no tiles for the tile search of the NPCs
  // and packs the scripts call up: they look for free squares by rings here.
  void SetUp() override {
    QuestActKit::SetUp();
    // Several monster classes can share one MonStats2 row. The set makes sure each row is kept and
    // changed once; a second Keep of the same row would be made after nSpawnCol had already been
    // cleared.
    std::set<MonStats2Record*> rows;
    for (i32 cls = 0; cls < DataTablesGetMonStatsCount(); ++cls)
      if (MonStats2Record* row = DataTablesGetMonStats2Record(cls)) rows.insert(row);
    for (MonStats2Record* row : rows) {
      // The Keep is made before the field is overwritten, so that it sees the row as it was
      // loaded.
      m_rows.push_back(std::make_unique<srvtest::Keep<MonStats2Record>>(row));
      row->nSpawnCol = 0;
    }
  }
  void TearDown() override {
    // m_levelField points into the running game's level, so the id has to be written back before
    // the kit takes the game down.
    RestoreLevel();
    QuestActKit::TearDown();
    // The rows are let go last: the game lives its whole life with the cleared spawn column.
    m_rows.clear();
  }
  std::vector<std::unique_ptr<srvtest::Keep<MonStats2Record>>> m_rows;
  // Gives each case of a loop a new game in the given difficulty, 0 to 2. The renamed level is put
  // back first, while the old game's level still exists. Units and quest controls fetched before
  // the call belong to the old game, so a case must create or look up its own again afterwards.
  void FreshIn(u32 difficulty) {
    RestoreLevel();
    m_acts.clear();
    vqsrv::DamageOptions options;
    options.expansion = true;
    options.difficulty = difficulty;
    Open(options);
    m_placed = 0;
    QuestsCreateAll(Game());
    CountAsAct();
    TakeHooks();
  }
  // The damage level is counted as the given level while the case runs.
  void Rename(Unit* inside, i32 level) {
    // The id is written into the level that the unit's room belongs to, so every unit standing in
    // that level counts as being in the new one, not just the unit passed.
    i32* id = &UnitGetRoom(inside)->ptDrlgRoom->ptDrlgLevel->eLevelId;
    // Only the first rename remembers the id. If a case renamed the level to 120 and then to 132,
    // saving again would keep 120, and the level's real id would be lost.
    if (!m_levelField) {
      m_levelField = id;
      m_levelKept = *id;
    }
    *id = level;
  }
  // Does nothing when no rename is pending, which lets FreshIn, TearDown and a case's own end call
  // it one after another.
  void RestoreLevel() {
    if (m_levelField) *m_levelField = m_levelKept;
    m_levelField = nullptr;
  }
  // Reports a death straight to the quest code. No damage is dealt, so the monster needs no life
  // or stats for the case to work.
  void Kill(Unit* monster, Unit* killer) { QuestsTriggerEvent8(Game(), monster, killer); }
  // The flag says that an event is waiting and the word says which one. The id alone could be left
  // over from an earlier event, so both are compared.
  bool UnitEvent(Unit* u, u16 id) { return (u->dwFlags & SUNIT_FLAG_PENDING_EVENT) && u->wPendingEvent == id; }
  void Party(std::initializer_list<Unit*> members) {
    const u16 party = PartyCreate(Game());
    for (Unit* m : members) PartyAddMember(Game(), party, m);
  }
  // Finds the first 0x5D message whose bytes 1 and 2 are the quest and the kind; the length is
  // tested before those bytes are read. The result points into the list passed in. When that list
  // is a temporary, as in Notice(Sent(p), 36, 2), the pointer may only be compared with null in
  // the same expression.
  static const std::vector<u8>* Notice(const std::vector<std::vector<u8>>& sent, u8 quest, u8 kind) {
    for (const auto& m : sent)
      if (m.size() >= 3 && m[0] == 0x5D && m[1] == quest && m[2] == kind) return &m;
    return nullptr;
  }
  // Reaches the record of any difficulty, not just the one the game runs in, so a case can set up
  // what a player did earlier elsewhere.
  BitBuffer* RecordIn(Unit* p, i32 difficulty) { return UnitGetPlayerData(p)->pQuestData[difficulty]; }
  // Null means that no level is renamed; m_levelKept has a meaning only while this is set.
  i32* m_levelField = nullptr;
  i32 m_levelKept = 0;
};

// ---- the frozen NPC ----

TEST_F(QuestsAct5b, TheFrozenNpcIsThawedByTheIceAndPaysScrollAndClassItem) {
  FreshIn(0);
  // Three positions towards the quest: the hero acts, the mate shares the hero's party, and the
  // third player is in town with no party.
  Unit* hero = Joined("Hero");
  Unit* mate = Joined("Mate");
  Unit* away = InTown("Away");
  Party({hero, mate});
  // A quest's control and its slot in the players' records have different numbers. Control 33 goes
  // with slot 37, and in the later cases 34 goes with 38, 35 with 39 and 36 with 40.
  QuestControl* q = Q(33);
  ASSERT_TRUE(q->pfnOpen(q));
  ASSERT_EQ(q->nState, 1);
  Unit* giver = Npc(kGiver);
  Unit* second = Npc(kSecond);
  Unit* frozen = Npc(kFrozen);
  EXPECT_TRUE(q->pfnNpcNews(q, kGiver, hero, Flags(hero), giver));
  ASSERT_TRUE(Offers(hero, giver, 20116));
  SpeechEnded(hero, giver, 20116);
  EXPECT_EQ(q->nState, 2);
  // The hero's speech marks players who did not take part as well: the one in town gets the bit
  // too.
  EXPECT_TRUE(Bit(away, 37, 2));
  // nState and nShownState move separately. The ended speech has set the first to 2, while event 2
  // brings the second to 1.
  QuestsTriggerEvent2(Game(), hero, giver);
  EXPECT_EQ(q->nShownState, 1);

  // Without the ice the object only speaks, and its speech moves the quest on.
  Unit* object = Object(hero, kSpot);
  // Empties the hero's messages, so that the 0x27 found below can only come from operating the
  // object.
  Sent(hero);
  Operate(hero, object, ObjOperateThawingObject);
  EXPECT_NE(Find(Sent(hero), 0x27), nullptr) << "the object's text";
  EXPECT_EQ(q->nShownState, 3);
  SpeechEnded(hero, object, 20131);
  EXPECT_EQ(q->nState, 4);

  ASSERT_TRUE(Offers(hero, giver, 20127));
  SpeechEnded(hero, giver, 20127);
  EXPECT_TRUE(Holds(hero, "ice "));
  EXPECT_NE(Notice(Sent(hero), 33, 1), nullptr);
  // The player in town ends the same speech while the hero holds the ice, and must go without.
  SpeechEnded(away, giver, 20127);
  EXPECT_FALSE(Holds(away, "ice ")) << "one ice in the game at a time";
  EXPECT_EQ(QuestsGetStatus(q, mate), 4) << "a party member carries the ice";
  EXPECT_NE(QuestsGetStatus(q, away), 4);

  // The same object and the same function as before, but now the hero carries the ice: it is used
  // up and the quest goes on to state 5.
  Operate(hero, object, ObjOperateThawingObject);
  EXPECT_FALSE(Holds(hero, "ice "));
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(q->nShownState, 5);
  for (Unit* p : {hero, mate}) {
    EXPECT_TRUE(Bit(p, 37, 13));
    EXPECT_TRUE(Bit(p, 37, QUEST_FLAG_REWARD_PENDING));
  }
  EXPECT_TRUE(Bit(away, 37, 14)) << "absent and alone: told the quest closed";
  EXPECT_FALSE(Bit(away, 37, QUEST_FLAG_REWARD_PENDING));
  // One NPC of class 512 was already placed at the start of the case, so the arrival is measured
  // as one more than before and not as a count of one.
  const i32 before = Near(hero, UNIT_MONSTER, kSecond);
  Updates(4);
  EXPECT_EQ(Near(hero, UNIT_MONSTER, kSecond), before + 1) << "NPC 512 comes after the thawing";

  ASSERT_TRUE(Offers(hero, giver, 20132));
  SpeechEnded(hero, giver, 20132);
  EXPECT_TRUE(Holds(hero, "tr2 "));
  EXPECT_TRUE(Bit(hero, 37, 8));
  EXPECT_EQ(q->nShownState, 6);
  EXPECT_EQ(A5Q3RescueStage(Game()), 2);
  EXPECT_EQ(frozen->dwMode, 12u) << "the freed NPC leaves";
  EXPECT_EQ(QuestsGetStatus(q, hero), 6);

  ASSERT_TRUE(Offers(hero, second, 20136));
  SpeechEnded(hero, second, 20136);
  // The five codes are summed, so the check holds whichever of them the hero's class is given, and
  // also fails if more than one is handed out.
  i32 rewards = 0;
  for (const char* code : {"am1 ", "am2 ", "am3 ", "am4 ", "am5 "}) rewards += Holds(hero, code) ? 1 : 0;
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(Bit(hero, 37, 9));
  EXPECT_TRUE(Bit(hero, 37, 10));
  EXPECT_TRUE(Bit(hero, 37, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(hero, 37, QUEST_FLAG_REWARD_PENDING));
  EXPECT_EQ(QuestsGetStatus(q, hero), 13);
  // The speech is ended a second time with the reward already paid; the sum has to stay at one.
  SpeechEnded(hero, second, 20136);
  rewards = 0;
  for (const char* code : {"am1 ", "am2 ", "am3 ", "am4 ", "am5 "}) rewards += Holds(hero, code) ? 1 : 0;
  EXPECT_EQ(rewards, 1) << "the class item comes once";
}

TEST_F(QuestsAct5b, ThawingByAPlayerAlreadyRewardedChangesNothing) {
  // Either flag alone is enough to stop the thawing. The ice stays with the player, the quest
  // stays in state 1 and the rescue stage stays 0.
  for (i32 bit : {QUEST_FLAG_COMPLETED, QUEST_FLAG_REWARD_PENDING}) {
    SCOPED_TRACE(bit);
    FreshIn(0);
    Unit* done = Joined("Done");
    QuestControl* q = Q(33);
    q->pfnOpen(q);
    SetBit(done, 37, bit);
    Give(done, "ice ");
    Operate(done, Object(done, kSpot), ObjOperateThawingObject);
    EXPECT_TRUE(Holds(done, "ice "));
    EXPECT_EQ(q->nState, 1);
    EXPECT_EQ(A5Q3RescueStage(Game()), 0);
  }
}

TEST_F(QuestsAct5b, TheScrollReadInADifficultyRaisesFourResistancesByTenAtEntry) {
  // Each difficulty with the scroll read is worth 10 in each of the four stats, so {0, 2} gives 20
  // and all three give 30.
  const struct {
    std::vector<i32> difficulties;
    i32 bonus;
  } cases[] = {{{}, 0}, {{1}, 10}, {{0, 2}, 20}, {{0, 1, 2}, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bonus);
    FreshIn(0);
    Unit* p = Joined("P");
    // Bit 7 of slot 37 marks the scroll as read in that difficulty. It is written to three
    // separate records, whatever difficulty the game itself runs in.
    for (i32 d : c.difficulties) QUESTRECORDSetQuestState(RecordIn(p, d), 37, 7);
    i32 before[4];
    const i32 stats[4] = {39, 41, 43, 45};
    for (i32 i = 0; i < 4; ++i) before[i] = Stat(p, stats[i]);
    A5Q3ApplyResistBonus(Game(), p);
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Stat(p, stats[i]), before[i] + c.bonus) << stats[i];
    // The read adds its own difficulty's share and no more.
    A5Q3ApplyScrollBonus(Game(), p);
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Stat(p, stats[i]), before[i] + c.bonus + 10) << stats[i];
  }
}

// ---- the portal quest ----

TEST_F(QuestsAct5b, ThePortalQuestCreditsOnlyThoseWhoFreedTheFrozenNpc) {
  // Credit needs the thawing done and a place near the kill, either in person or through a party.
  // A player in town who thawed the NPC and shares the witness's party is credited; the same
  // player without the thawing is not, and neither is one who thawed but is in town alone.
  const struct {
    bool thawed;
    bool near;
    bool partyOfNear;
    bool credited;
  } cases[] = {{true, true, false, true}, {false, true, false, false}, {true, false, false, false},
               {true, false, true, true}, {false, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thawed << c.near << c.partyOfNear);
    FreshIn(0);
    // The witness meets both conditions in every case, so the kill always has someone to credit
    // and the party cases have a member near the boss.
    Unit* witness = Joined("Witness");
    SetBit(witness, 37, QUEST_FLAG_COMPLETED);
    Unit* p = c.near ? Joined("P") : InTown("P");
    if (c.thawed) SetBit(p, 37, QUEST_FLAG_COMPLETED);
    if (c.partyOfNear) Party({witness, p});
    QuestControl* q = Q(34);
    q->pfnOpen(q);
    ASSERT_EQ(q->nState, 1);
    Unit* giver = Npc(kSecond);
    // The speech depends on the thawing alone; where the player stands or whose party it is in
    // makes no difference.
    EXPECT_EQ(Offers(p, giver, 20137), c.thawed);
    EXPECT_EQ(q->pfnNpcNews(q, kSecond, p, Flags(p), giver) != 0, c.thawed);
    Kill(Bound(0, 34), witness);
    EXPECT_TRUE(Bit(witness, 38, 13));
    EXPECT_EQ(Bit(p, 38, 13), c.credited);
    EXPECT_EQ(Bit(p, 38, QUEST_FLAG_REWARD_PENDING), c.credited);
    // Whoever is not credited is marked as having missed the quest, even when standing near the
    // kill.
    EXPECT_EQ(Bit(p, 38, QUEST_FLAG_MISSED), !c.credited);
    EXPECT_EQ(UnitEvent(p, 82), c.credited);
  }
}

TEST_F(QuestsAct5b, AfterTheKillTheStatusWaitsForTheClosingSpeech) {
  FreshIn(0);
  Unit* p = Joined("P");
  // Without the earlier quest's completion the kill would give this player no credit.
  SetBit(p, 37, QUEST_FLAG_COMPLETED);
  QuestControl* q = Q(34);
  q->pfnOpen(q);
  Unit* giver = Npc(kSecond);
  Unit* boss = Bound(0, 34);
  Kill(boss, p);
  EXPECT_EQ(q->nState, 4);
  EXPECT_EQ(QuestsGetStatus(q, p), 4);
  // Eight updates and then one pin the delay from both sides; nine in one go would not notice a
  // change that came too early.
  Updates(8);
  EXPECT_NE(q->nShownState, 4);
  Updates(1);
  EXPECT_EQ(q->nShownState, 4) << "nine quest updates after the kill";
  ASSERT_TRUE(Offers(p, giver, 20148));
  SpeechEnded(p, giver, 20148);
  EXPECT_EQ(QuestsGetStatus(q, p), 5);
  EXPECT_EQ(q->nState, 5);
  EXPECT_EQ(Q(35)->nState, 1) << "the trial opens";
  // The speech alone leaves the reward pending. Using the NPC's service is what turns the pending
  // flag into the completed one.
  QuestsNotifyNpcService(Game(), p, giver);
  EXPECT_TRUE(Bit(p, 38, QUEST_FLAG_COMPLETED));
  EXPECT_FALSE(Bit(p, 38, QUEST_FLAG_REWARD_PENDING));
}

// ---- the trial ----

class QuestsAct5bTrial : public QuestsAct5b {
 protected:
  // The trial's level with its three guardian objects and the trial object.
  void Arena(Unit* hero) {
    // The rename comes first, so that the objects' init functions and the quest's opening already
    // run in level 120.
    Rename(hero, 120);
    m_guardians = {Object(hero, 475), Object(hero, 474), Object(hero, 476)};
    Init(m_guardians[0], ObjInitA5Q5C);
    Init(m_guardians[1], ObjInitA5Q5A);
    Init(m_guardians[2], ObjInitA5Q5B);
    m_trial = Object(hero, kSpot);
    Init(m_trial, ObjInitA5Q5D);
    Q(35)->pfnOpen(Q(35));
  }
  // The trial object operated and spoken, each guardian's pack called.
  void Start(Unit* hero) {
    Operate(hero, m_trial, ObjOperateA5Q5Object1);
    // The trial's speech has no NPC behind it, hence the null unit. Ending it starts the trial,
    // provided that no town portal stands in the level.
    SpeechEnded(hero, nullptr, 20002);
    for (Unit* g : m_guardians) QuestsObjectEventHook(Game(), g);
  }
  // The last leader killed.
  Unit* KillLeaders(Unit* killer) {
    Unit* last = nullptr;
    // The assignment inside the argument keeps the latest monster, so the function returns the one
    // of class 542, where the reward object is looked for.
    for (i32 cls : {541, 540, 542}) Kill(last = Bound(cls, 35), killer);
    return last;
  }
  std::vector<Unit*> m_guardians;
  Unit* m_trial = nullptr;
};

TEST_F(QuestsAct5bTrial, TheLevelBarDecidesCreditAndExperience) {
  const u32 max = DataTablesGetMaxLevel(0);
  // The bar depends on the difficulty: in difficulty 1, level 39 fails and level 40 passes. The
  // last row is at the class's highest level, which still earns the credit but no experience.
  const struct {
    u32 difficulty;
    i32 level;
    bool credited;
    bool experience;
  } cases[] = {{1, 39, false, false}, {1, 40, true, true}, {0, 20, true, true}, {2, 59, false, false},
               {0, static_cast<i32>(max), true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " level " << c.level);
    FreshIn(c.difficulty);
    // Someone else strikes the leaders, so the hero's credit hangs on its own level and not on
    // having made the kill.
    Unit* killer = Joined("Killer");
    Set(killer, STATS_LEVEL, 60);
    Unit* hero = Joined("Hero");
    Set(hero, STATS_LEVEL, c.level);
    // Experience is put at the start of the hero's level and stat 30 at the table's next step, so
    // that level and experience agree before the reward is added.
    Set(hero, STATS_EXPERIENCE, static_cast<i32>(DataTablesGetExperienceForLevel(0, c.level - 1)));
    Set(hero, 30, static_cast<i32>(DataTablesGetExperienceForLevel(0, c.level)));
    Arena(hero);
    Start(hero);
    const i32 exp = Stat(hero, STATS_EXPERIENCE), level = Stat(hero, STATS_LEVEL);
    Unit* last = KillLeaders(killer);
    EXPECT_EQ(Q(35)->nState, 5);
    EXPECT_EQ(Bit(hero, 39, QUEST_FLAG_COMPLETED), c.credited);
    EXPECT_EQ(Bit(hero, 39, QUEST_FLAG_CHANGED), c.credited);
    EXPECT_EQ(Bit(hero, 39, QUEST_FLAG_MISSED), !c.credited);
    // A reward may show as more experience or as a higher level, so either one counts as a gain.
    const bool gained = Stat(hero, STATS_EXPERIENCE) > exp || Stat(hero, STATS_LEVEL) > level;
    EXPECT_EQ(gained, c.experience);
    EXPECT_EQ(Near(last, UNIT_OBJECT, 561), 1) << "the trial's reward object where the last leader died";
    EXPECT_EQ(Q(36)->nState, 2) << "the act boss's quest opens";
  }
}

TEST_F(QuestsAct5bTrial, ATownPortalInTheLevelResetsTheTrialUntilItIsStartedAgain) {
  FreshIn(0);
  Unit* hero = Joined("Hero");
  Set(hero, STATS_LEVEL, 30);
  Arena(hero);
  Start(hero);
  // The guardians' modes tell the trial's progress: 0 at rest, 4 after calling the pack, 1 once
  // the leader is dead and the updates have run.
  for (Unit* g : m_guardians) EXPECT_EQ(g->dwMode, 4u) << "each guardian called its pack";
  EXPECT_EQ(A5Q5IsArmed(Game()), 1);
  Unit* portal = Object(hero, 59);
  A5Q5OnPortalOpened(Game(), portal);
  EXPECT_EQ(A5Q5GetPortalCount(Game()), 1);
  EXPECT_EQ(A5Q5IsArmed(Game()), 0);
  for (Unit* g : m_guardians) EXPECT_EQ(g->dwMode, 0u);
  EXPECT_EQ(m_trial->dwMode, 0u);
  // Only the speech is repeated here. With the portal counted it must leave the guardians at rest.
  SpeechEnded(hero, nullptr, 20002);
  for (Unit* g : m_guardians) EXPECT_EQ(g->dwMode, 0u) << "no start while the portal stands";
  KillLeaders(hero);
  EXPECT_FALSE(Bit(hero, 39, QUEST_FLAG_COMPLETED)) << "kills do not count while a portal stands";
  A5Q5OnPortalRemoved(Game(), portal);
  EXPECT_EQ(A5Q5GetPortalCount(Game()), 0);
  EXPECT_EQ(A5Q5IsArmed(Game()), 0) << "the trial object must be used again";
  Start(hero);
  KillLeaders(hero);
  EXPECT_TRUE(Bit(hero, 39, QUEST_FLAG_COMPLETED));
  for (i32 i = 0; i < 3; ++i) Updates(1);
  for (Unit* g : m_guardians) EXPECT_EQ(g->dwMode, 1u) << "each guardian opens after its leader";
}

TEST_F(QuestsAct5bTrial, TheLastLivingPlayerDyingResetsTheTrial) {
  FreshIn(0);
  Unit* hero = Joined("Hero");
  Set(hero, STATS_LEVEL, 30);
  Arena(hero);
  Start(hero);
  // The mode is set before the hook is called, so the hook finds the game's only player already
  // down.
  UnitSetMode(hero, 0);
  A5Q5OnPlayerDeath(Game(), hero);
  EXPECT_EQ(A5Q5IsArmed(Game()), 0);
  for (Unit* g : m_guardians) EXPECT_EQ(g->dwMode, 0u);
}

TEST_F(QuestsAct5bTrial, WarpsOutOfTheTrialAndIntoTheBossLevelWaitForTheirQuests) {
  FreshIn(0);
  Unit* hero = Joined("Hero");
  Set(hero, STATS_LEVEL, 30);
  Arena(hero);
  // A nonzero answer from QuestsCanWarp refuses the warp. Leaving 120 for 118 or 128 waits for the
  // trial, and 131 to 132 waits for the boss's quest. The other two pairs pass from the start: 119
  // to 118 does not leave the trial level, and 120 to 121 is not held back.
  const struct {
    i32 left, entered;
    bool refused;
  } before[] = {{120, 118, true}, {120, 128, true}, {119, 118, false}, {131, 132, true}, {120, 121, false}};
  for (const auto& c : before)
    EXPECT_EQ(QuestsCanWarp(Game(), hero, c.left, c.entered) != 0, c.refused) << c.left << " to " << c.entered;
  Start(hero);
  KillLeaders(hero);
  A5Q6OpenWay(Game());
  for (const auto& c : before)
    EXPECT_EQ(QuestsCanWarp(Game(), hero, c.left, c.entered), 0) << c.left << " to " << c.entered;
  EXPECT_EQ(Q(36)->nShownState, 3);
}

// ---- the act boss ----

TEST_F(QuestsAct5b, TheActBossCreditsLevel132AndPaysGoldPilesOnce) {
  // The gold depends on the killer's own record: with slot 40 already completed, no pile falls,
  // though the others are credited as before.
  const struct {
    bool killerDoneBefore;
    i32 piles;
  } cases[] = {{false, 3}, {true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.killerDoneBefore);
    FreshIn(2);
    Unit* killer = InTown("Killer");
    if (c.killerDoneBefore) SetBit(killer, 40, QUEST_FLAG_COMPLETED);
    Unit* a = Joined("A");
    Unit* b = Joined("B");
    Unit* d = Joined("D");
    Unit* mate = InTown("Mate");
    Unit* alone = InTown("Alone");
    // The mate is in town and gets its credit through the party with a player in the level; the
    // lone player in town gets the missed flag.
    Party({a, mate});
    Rename(a, 132);
    QuestControl* q = Q(36);
    q->pfnOpen(q);
    Unit* boss = Bound(0, 36);
    Kill(boss, killer);
    for (Unit* p : {a, b, d, mate}) {
      EXPECT_TRUE(Bit(p, 40, QUEST_FLAG_COMPLETED));
      EXPECT_TRUE(Bit(p, 40, 13));
      EXPECT_TRUE(UnitEvent(p, 83));
      EXPECT_NE(Notice(Sent(p), 36, 2), nullptr);
    }
    EXPECT_TRUE(Bit(alone, 40, QUEST_FLAG_MISSED));
    EXPECT_FALSE(Bit(alone, 40, QUEST_FLAG_COMPLETED));
    EXPECT_EQ(Lying(boss, "gld "), c.piles);
    // The piles may lie in rooms next to the boss's own, so all rooms around it are walked. When
    // no gold fell, the loop checks nothing and the count above is the whole test.
    for (GameRoom* r : Around(boss))
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_ITEM && ITEMSGetItemsRecord(u)->dwCode == ItemCode("gld ")) {
          EXPECT_GE(Stat(u, STATS_GOLD), 13500);
          EXPECT_LT(Stat(u, STATS_GOLD), 15000);
        }
    EXPECT_EQ(q->nState, 5);
    EXPECT_EQ(q->nShownState, 4);
    RestoreLevel();
  }
}

TEST_F(QuestsAct5b, TheExitTakesADonePlayerHomeAndOnlyAnIdleOneHearsTheActEnd) {
  const struct {
    bool busy;
    bool message;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.busy);
    FreshIn(0);
    Unit* p = Joined("P");
    Unit* stranger = Joined("Stranger");
    Unit* exit = Object(p, kSpot);
    Init(exit, ObjInitA5Q6C);
    Init(exit, ObjInitA5Q6C);
    // Bit 13 of slot 40 is what the exit asks for; the stranger below lacks it and is refused with
    // event 19.
    SetBit(p, 40, 13);
    UnitGetPlayerData(p)->nBusy = c.busy ? 1 : 0;
    Sent(p);
    Operate(p, exit, ObjOperateA5Q6Object2);
    const auto sent = Sent(p);
    const std::vector<u8>* m = Find(sent, 0x61);
    EXPECT_EQ(m != nullptr && m->size() >= 2 && (*m)[1] == 7, c.message);
    // Bit 10 records that the act's end was told, so it must stay clear for the busy player, who
    // was not told.
    EXPECT_EQ(Bit(p, 40, 10), c.message);
    Operate(stranger, exit, ObjOperateA5Q6Object2);
    EXPECT_TRUE(UnitEvent(stranger, 19)) << "not done: refused";
  }
}

TEST_F(QuestsAct5b, WithoutAZooRowTheChosenMonsterIsClassZeroAndToldOnce) {
  FreshIn(0);
  Unit* p = Joined("P");
  Unit* spot = Object(p, kSpot);
  Sent(p);
  Init(spot, ObjInitA5Q6D);
  const std::vector<u8>* m = nullptr;
  // The list is kept in a variable because Find returns a pointer into it, which is read several
  // lines further on.
  const auto sent = Sent(p);
  m = Find(sent, 0x50);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->size(), 15u);
  EXPECT_EQ((*m)[1], 36);
  // The monster's class is a 16-bit value in bytes 3 and 4, low byte first.
  EXPECT_EQ((*m)[3] | (*m)[4] << 8, 0);
  Init(spot, ObjInitA5Q6D);
  EXPECT_EQ(Find(Sent(p), 0x50), nullptr) << "later initialisations send nothing";
}

// ---- the introductions ----

TEST_F(QuestsAct5b, TheTownspeopleIntroduceThemselvesByClassAndNpc513OpensTheFirstQuest) {
  const struct {
    i32 playerClass;
    u16 text;
  } cases[] = {{0, 20037}, {4, 20039}, {1, 20038}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playerClass);
    FreshIn(0);
    Unit* p = Player("P", c.playerClass);
    QuestsPlayerLoaded(Game(), p, 1);
    QuestControl* first = Q(31);
    // The first quest is put back to 0 by hand, so the 1 expected below can only come from the
    // greeter's speech.
    first->nState = 0;
    Unit* greeter = Npc(kGiver);
    ASSERT_TRUE(Offers(p, greeter, c.text));
    SpeechEnded(p, greeter, c.text);
    EXPECT_EQ(first->nState, 1);
    EXPECT_FALSE(Offers(p, greeter, c.text)) << "heard once a difficulty";
  }
}

}  // namespace
