// A mercenary's level: the stats and skills its hireling row gives it, the
// values its owner's client is told, and the level's bounds.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <memory>
#include <vector>

#include "AiKit.h"
#include "NpcKit.h"
#include "TableKeep.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

constexpr i32 kHirelingId = 0;
constexpr i32 kRogue = 271;
// Skills the test's rows give, their required levels set by the test.
constexpr std::array<i32, 4> kSkills = {6, 7, 8, 9};

class AiHireling : public srvtest::NpcKit {
 protected:
  void SetUp() override {
    srvtest::NpcKit::SetUp();
    m_low = DataTablesGetHirelingRecord(m_game->bExpansion, kHirelingId, 1);
    m_mid = DataTablesGetHirelingRecord(m_game->bExpansion, kHirelingId, 10);
    m_high = DataTablesGetHirelingRecord(m_game->bExpansion, kHirelingId, 99);
    ASSERT_NE(m_low, nullptr);
    ASSERT_NE(m_mid, nullptr);
    ASSERT_NE(m_high, nullptr);
    // The fixture's rows: levels 3, 10 and 20.
    ASSERT_EQ(m_low->nLevel, 3);
    ASSERT_EQ(m_mid->nLevel, 10);
    ASSERT_EQ(m_high->nLevel, 20);
    for (HirelingRecord* r : {m_low, m_mid, m_high}) {
      m_rows.push_back(std::make_unique<srvtest::Keep<HirelingRecord>>(r));
      Fill(r);
    }
    for (i32 s : kSkills) {
      SkillsRecord* rec = DataTablesGetSkillsRecord(s);
      ASSERT_NE(rec, nullptr);
      m_skills.push_back(std::make_unique<srvtest::Keep<i16>>(&rec->nReqlevel));
      rec->nReqlevel = 1;
    }
    m_merc = HirelingCreate(m_game, m_player, 0, 0, kHirelingId, kRogue, 0);
    ASSERT_NE(m_merc, nullptr);
  }
  void TearDown() override {
    m_rows.clear();
    m_skills.clear();
    srvtest::NpcKit::TearDown();
  }
  // One set of numbers on both rows, so only the level difference tells
  // them apart.
  static void Fill(HirelingRecord* r) {
    r->nExpPerLvl = 100;
    r->nHp = 20;
    r->nHpPerLvl = 9;
    r->nDefense = 30;
    r->nDefPerLvl = 5;
    r->nStr = 40;
    r->nStrPerLvl = 12;
    r->nDex = 30;
    r->nDexPerLvl = 7;
    r->nAr = 50;
    r->nArPerLvl = 6;
    r->nDmgMin = 3;
    r->nDmgMax = 7;
    r->nDmgPerLvl = 5;
    r->nResist = 10;
    r->nResistPerLvl = 3;
    for (i32 i = 0; i < NUM_HIRELING_SKILLS; ++i) {
      r->nSkill[i] = -1;
      r->nMode[i] = 4;
      r->nSkillLevel[i] = 0;
      r->nLvlPerLvl[i] = 0;
    }
  }
  // The stat messages the player's queue carries, as (stat, unit, value).
  struct Sent {
    i32 stat;
    u32 unit;
    u32 value;
  };
  std::vector<Sent> SentStats() {
    srvtest::TakeQueuedMessages(m_client);
    SUnitMsgSendQueued(m_player, m_client);
    SUnitMsgFreeQueue(m_player);
    std::vector<Sent> out;
    for (const std::vector<u8>& m : srvtest::TakeQueuedMessages(m_client)) {
      const u32 v = m[0] == 0x9E ? m[6] : m[0] == 0x9F ? KLoad16(m.data() + 6) : KLoad32(m.data() + 6);
      if (m[0] >= 0x9E && m[0] <= 0xA0) out.push_back({m[1], KLoad32(m.data() + 2), v});
    }
    return out;
  }
  i32 Base(i32 stat) { return StatsGetUnitBaseStat(m_merc, stat, 0); }
  i32 SkillLevel(i32 skill) {
    Skill* s = SkillsGetUnitSkill(m_merc, skill);
    return s ? SkillsGetLevel(m_merc, s, 0) : 0;
  }

  HirelingRecord* m_low = nullptr;
  HirelingRecord* m_mid = nullptr;
  HirelingRecord* m_high = nullptr;
  std::vector<std::unique_ptr<srvtest::Keep<HirelingRecord>>> m_rows;
  std::vector<std::unique_ptr<srvtest::Keep<i16>>> m_skills;
  Unit* m_merc = nullptr;
};

// The values worked by hand from the rows above: level 1 takes the first row
// (of level 3, so two levels below it), 10 its own row and 30 the last row,
// of level 20, ten above it. Life has its floor of 10240 until the row gives more.
TEST_F(AiHireling, MercStatsModel) {
  struct Case {
    i32 level;
    u32 experienceBefore;
    i32 str, dex, life, defense, minDamage, maxDamage, toHit, resist;
    u32 experience, next;
    i32 healRate;
  };
  const Case cases[] = {
      {1, 0, 37, 29, 10240, 20, 2, 6, 38, 9, 200, 1200, 5},
      {10, 0, 40, 30, 10240, 30, 3, 7, 50, 10, 110000, 145200, 5},
      {10, 5000000, 40, 30, 10240, 30, 3, 7, 50, 10, 5000000, 145200, 5},
      {20, 0, 40, 30, 10240, 30, 3, 7, 50, 10, 840000, 970200, 5},
      {30, 0, 55, 38, 28160, 80, 9, 13, 110, 17, 2790000, 3075200, 14},
  };
  StatsSetUnitStat(m_merc, STATS_MINDAMAGE, 4, 0);
  StatsSetUnitStat(m_merc, STATS_MAXDAMAGE, 6, 0);
  for (const Case& c : cases) {
    StatsSetUnitStat(m_merc, STATS_EXPERIENCE, static_cast<i32>(c.experienceBefore), 0);
    MonsterAISetMercLevel(m_game, m_player, nullptr, c.level);
    EXPECT_EQ(Base(STATS_LEVEL), c.level);
    EXPECT_EQ(Base(STATS_HEAL_RATE), c.healRate) << "level " << c.level;
    MonsterAISendMercStats(m_game, m_player, 1);
    const std::vector<Sent> sent = SentStats();
    const std::vector<std::pair<i32, u32>> want = {
        {12, c.level},      {0, c.str},        {2, c.dex},         {7, c.life},
        {6, c.life},        {31, c.defense},   {13, c.experience}, {30, c.next},
        {21, c.minDamage + 4}, {22, c.maxDamage + 6}, {39, c.resist}, {41, c.resist},
        {43, c.resist},     {45, c.resist},
    };
    ASSERT_EQ(sent.size(), want.size()) << "level " << c.level;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(sent[i].stat, want[i].first) << "level " << c.level << " value " << i;
      EXPECT_EQ(sent[i].unit, m_merc->dwUnitId);
      EXPECT_EQ(sent[i].value, want[i].second) << "level " << c.level << " stat " << want[i].first;
    }
    EXPECT_EQ(Base(STATS_TOHIT), c.toHit) << "level " << c.level;
  }
}

// Level 0 is one above the level the mercenary has; no mercenary, or one
// whose hireling id has no rows, changes nothing else; a null game or a
// player that is none is the program's own fault.
TEST_F(AiHireling, LevelBounds) {
  MonsterAISetMercLevel(m_game, m_player, m_merc, 10);
  MonsterAISetMercLevel(m_game, m_player, m_merc, 0);
  EXPECT_EQ(Base(STATS_LEVEL), 11);
  EXPECT_EQ(Base(STATS_STRENGTH), 40 + 12 / 8);

  PetRecord words = *PlayerPetsGetPetData(m_player, m_merc->dwUnitId);
  words.dwHirelingId = NUM_HIRELING_IDS + 5;
  PlayerPetsSetPetData(m_player, m_merc->dwUnitId, PET_KIND_MERCENARY, &words);
  MonsterAISetMercLevel(m_game, m_player, m_merc, 30);
  EXPECT_EQ(Base(STATS_LEVEL), 30);
  EXPECT_EQ(Base(STATS_STRENGTH), 41) << "a missing row leaves the stats";

  EXPECT_HALTS(MonsterAISetMercLevel(nullptr, m_player, m_merc, 3));
  EXPECT_HALTS(MonsterAISetMercLevel(m_game, nullptr, m_merc, 3));
  EXPECT_HALTS(MonsterAISetMercLevel(m_game, m_merc, m_merc, 3));
}

// The slots in order: a level above 32 is held at 32, a level of 0 or less
// gives nothing and the next slot is still read, a skill needing a higher
// level waits for it, and a slot whose mode is past 15 ends the list.
TEST_F(AiHireling, SkillSlotsFollowTheLevel) {
  for (HirelingRecord* r : {m_low, m_mid, m_high}) {
    r->nSkill[0] = kSkills[0];  // 30 + 10 per 32 levels: 36 at 30 is held at 32
    r->nSkillLevel[0] = 30;
    r->nLvlPerLvl[0] = 10;
    r->nSkill[1] = kSkills[1];  // 32 per 32 levels from 0: none at the row's level or below
    r->nLvlPerLvl[1] = 32;
    r->nSkill[2] = kSkills[2];  // level 1, needs level 25
    r->nSkillLevel[2] = 1;
    r->nSkill[3] = kSkills[3];
    r->nSkillLevel[3] = 5;
    r->nMode[3] = 16;
  }
  DataTablesGetSkillsRecord(kSkills[2])->nReqlevel = 25;
  struct Case {
    i32 level;
    std::array<i32, 4> want;
  };
  for (const Case& c : {Case{1, {29, 0, 0, 0}}, Case{10, {30, 0, 0, 0}}, Case{11, {30, 1, 0, 0}},
                        Case{30, {32, 10, 1, 0}}}) {
    MonsterAISetMercLevel(m_game, m_player, m_merc, c.level);
    for (size_t i = 0; i < kSkills.size(); ++i)
      EXPECT_EQ(SkillLevel(kSkills[i]), c.want[i]) << "level " << c.level << " slot " << i + 1;
  }
}

// A hire dismisses the mercenary before (its owner's client told with
// 0xFFFF, its followers left without a leader) and gives the new one its owner, marks, side and row stats; only a
// player hires, and a hireling id of 0xFFFF names no row.
TEST_F(AiHireling, AHireReplacesTheMercenaryBefore) {
  const u32 before = m_merc->dwUnitId;
  Unit* next = New(UNIT_MONSTER, kRogue, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(MonsterAIHireMercenary(m_game, next, next, kHirelingId, 10, 0), 0);
  EXPECT_EQ(PlayerPetsGetMercenary(m_game, m_player, PET_KIND_MERCENARY, 1), m_merc);

  Unit* follower = New(UNIT_MONSTER, kRogue, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(follower, nullptr);
  AiGeneralSetOwner(m_game, follower, before, UNIT_MONSTER, 0, 0);
  AiGeneralAddFollower(m_game, m_merc, follower);
  srvtest::TakeQueuedMessages(m_client);
  ASSERT_EQ(MonsterAIHireMercenary(m_game, m_player, next, kHirelingId, 10, 0), 1);
  u32 ownerId = 0, ownerType = 0;
  AiGeneralGetOwnerRef(follower, &ownerId, &ownerType);
  EXPECT_EQ(ownerId, 0xFFFFFFFFu) << "its follower keeps no gone leader";
  bool told = false;
  for (const std::vector<u8>& m : srvtest::TakeQueuedMessages(m_client))
    told |= m.size() >= 3 && m[0] == 0x9B && KLoad16(m.data() + 1) == 0xFFFF;
  EXPECT_TRUE(told) << "the owner hears of the dismissal";
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MONSTER, before), nullptr);
  EXPECT_EQ(PlayerPetsGetMercenary(m_game, m_player, PET_KIND_MERCENARY, 1), next);
  EXPECT_EQ(AiGeneralGetOwner(m_game, next), m_player);
  EXPECT_EQ(next->dwFlags & 0x84020200u, 0x84020200u);
  EXPECT_EQ(StatsGetUnitStat(next, STATS_ALIGNMENT, 0), 2);
  EXPECT_EQ(next->dwTargetList, m_player->dwTargetList);
  EXPECT_EQ(StatsGetUnitBaseStat(next, STATS_STRENGTH, 0), 40);
  EXPECT_EQ(StatsGetUnitBaseStat(next, STATS_LEVEL, 0), 10);

  Unit* rowless = New(UNIT_MONSTER, kRogue, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(rowless, nullptr);
  const i32 level = StatsGetUnitBaseStat(rowless, STATS_LEVEL, 0);
  ASSERT_EQ(MonsterAIHireMercenary(m_game, m_player, rowless, 0xFFFF, 10, 1), 1);
  EXPECT_EQ(StatsGetUnitBaseStat(rowless, STATS_LEVEL, 0), level);
  EXPECT_EQ(AiGeneralGetOwner(m_game, rowless), m_player);
}

// A mercenary made for a player who has left is removed, not left ownerless.
TEST_F(AiHireling, AHireForAPlayerWhoLeftRemovesTheMercenary) {
  Unit* orphan = New(UNIT_MONSTER, kRogue, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(orphan, nullptr);
  const u32 id = orphan->dwUnitId;
  EXPECT_EQ(MonsterAIHireMercenary(m_game, nullptr, orphan, kHirelingId, 10, 0), 0);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_MONSTER, id), nullptr);
  EXPECT_EQ(PlayerPetsGetMercenary(m_game, m_player, PET_KIND_MERCENARY, 1), m_merc) << "others keep theirs";
}

// Rates near the top of their fields stay within the stats' range instead
// of wrapping.
TEST_F(AiHireling, HugeRatesAreHeldInRange) {
  m_high->nHpPerLvl = 0x7FFFFFFF;
  m_high->nStrPerLvl = 0x7FFFFFFF;
  m_high->nExpPerLvl = 0x7FFFFFFF;
  m_high->nDefPerLvl = -0x7FFFFFFF;
  const MercLevelStats s = MercLevelStatsFor(*m_high, 99, 99);
  EXPECT_EQ(s.nLife, 0x7FFFFFFF);
  EXPECT_EQ(s.nStrength, 0x7FFFFFFF);
  EXPECT_EQ(static_cast<u32>(s.nExperience), 0xFFFFFFFFu);
  EXPECT_EQ(s.nNextExperience, 0) << "no next level past the last";
  EXPECT_EQ(s.nDefense, 0);
}

// ---- the thinks ----

// A player at the maze's entry with its mercenary (the rogue class) a few
// squares off; the thinks run with the mercenary's own class row.
class AiHirelingThinks : public srvtest::AiKit {
 protected:
  void SetUp() override {
    srvtest::AiKit::SetUp();
    if (HasFatalFailure()) return;
    owner = PlayerAt(0, 0);
    ASSERT_NE(owner, nullptr);
    merc = At(3, 0, kRogue);
    ASSERT_NE(merc, nullptr);
    PlayerPetsAddHireling(m_game, owner, merc, PET_KIND_MERCENARY, 0, 0, kHirelingId);
    AiGeneralSetOwner(m_game, merc, owner->dwUnitId, UNIT_PLAYER, 0, 0);
    foe = At(0, 3);
    ASSERT_NE(foe, nullptr);
  }
  MonsterAiThinkContext MercContext(Unit* target) {
    MonsterAiThinkContext c{};
    c.pControl = AiGeneralGetControl(merc);
    c.pTarget = target;
    c.pMonStats = DataTablesGetMonStatsRecord(kRogue);
    c.pMonStats2 = DataTablesGetMonStats2Record(kRogue);
    return c;
  }
  bool PlaceAt(i32 distance) { return PlaceAtDistance(merc, owner, distance); }

  Unit* owner = nullptr;
  Unit* merc = nullptr;
  Unit* foe = nullptr;
};

// A mercenary far from its owner is put beside it: the hireling think from
// 51 squares, the follow think from 101; one square less walks instead.
TEST_F(AiHirelingThinks, AFarMercenaryTeleportsToItsOwner) {
  struct Case {
    AiThinkFn think;
    const char* name;
    i32 distance;
    bool teleports;
  };
  for (const Case& c : {Case{&AiThinkHireling, "hireling", 50, false}, Case{&AiThinkHireling, "hireling", 51, true},
                        Case{&AiThinkPetFollow, "follow", 100, false},
                        Case{&AiThinkPetFollow, "follow", 101, true}}) {
    SCOPED_TRACE(testing::Message() << c.name << " from " << c.distance);
    Neutral(merc);
    merc->dwFlags &= ~0x10000u;
    ASSERT_TRUE(PlaceAt(c.distance));
    MonsterAiThinkContext ctx = MercContext(nullptr);
    c.think(m_game, merc, &ctx);
    EXPECT_EQ((merc->dwFlags & 0x10000u) != 0, c.teleports);
    if (c.teleports) {
      EXPECT_LT(AiTaticsGetUnitDistance(merc, owner), 6);
    } else {
      EXPECT_GE(AiTaticsGetUnitDistance(merc, owner), c.distance - 1);
    }
  }
}

// Without a player owner the follow think hands the mercenary to the
// unowned thinks: the rogue class to state 5, any other to 6.
TEST_F(AiHirelingThinks, AnOwnerlessMercenaryTurnsToItsUnownedState) {
  struct Case {
    i32 cls;
    i32 state;
  };
  for (const Case& c : {Case{kRogue, 5}, Case{cls, 6}}) {
    SCOPED_TRACE(c.cls);
    Unit* m = At(4, 4, c.cls);
    ASSERT_NE(m, nullptr);
    MonsterAiThinkContext ctx = MercContext(nullptr);
    ctx.pControl = AiGeneralGetControl(m);
    AiThinkPetFollow(m_game, m, &ctx);
    EXPECT_EQ(ctx.pControl->nState, c.state);
  }
}

// Each fight decision the mercenary does not take raises its next chance by
// 10 points; a taken one sets it back. The loose classes always have 98.
TEST_F(AiHirelingThinks, AFailedFightRollBettersTheNextChance) {
  struct Chance {
    i32 cls, value1, level, want;
  };
  for (const Chance& c : {Chance{kRogue, 0, 1, 42}, Chance{kRogue, 10, 1, 52}, Chance{kRogue, 50, 10, 95},
                          Chance{359, 0, 30, 95}, Chance{338, 0, 1, 98}, Chance{560, 0, 1, 98},
                          Chance{561, 500, 1, 98}})
    EXPECT_EQ(AiHirelingFightChance(c.cls, c.value1, c.level), c.want) << c.cls << " " << c.value1;

  StatsSetUnitStat(merc, STATS_LEVEL, 1, 0);
  std::set<bool> seen;
  for (i32 i = 0; i < 40; ++i) {
    Neutral(merc);
    const i32 before = AiGeneralGetValue(merc, 1);
    MonsterAiThinkContext ctx = MercContext(foe);
    AiHirelingFight(m_game, merc, kRogue, owner, foe, &ctx);
    const i32 after = AiGeneralGetValue(merc, 1);
    EXPECT_TRUE(after == 0 || after == before + 10) << before << " then " << after;
    seen.insert(after == 0);
  }
  EXPECT_EQ(seen.size(), 2u) << "both outcomes within 40 decisions";

  // A mercenary its owner does not list decides nothing.
  PlayerPetsRemovePet(m_game, owner, merc->dwUnitId, 0);
  AiGeneralSetValue(merc, 1, 30);
  MonsterAiThinkContext ctx = MercContext(foe);
  AiHirelingFight(m_game, merc, kRogue, owner, foe, &ctx);
  EXPECT_EQ(AiGeneralGetValue(merc, 1), 30);
}

// The skill choice's roll: below the default chance no skill, then each
// slot over its own span of the running sum; nothing past the total.
TEST(AiHirelingSkillChoice, TheRollFallsInOneSlotsSpan) {
  const i32 weights[] = {20, 0, 10};
  struct Case {
    i32 roll, slot;
  };
  for (const Case& c : {Case{0, -1}, Case{29, -1}, Case{30, 0}, Case{49, 0}, Case{50, 2}, Case{59, 2},
                        Case{60, -1}})
    EXPECT_EQ(AiHirelingPickSlot(weights, 3, 30, c.roll), c.slot) << c.roll;
  EXPECT_EQ(AiHirelingPickSlot(weights, 0, 0, 0), -1) << "no slots";
}

}  // namespace
