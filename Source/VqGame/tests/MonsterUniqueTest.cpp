// Uniques, champions and super-uniques as the monsters session makes them:
// modifiers by difficulty, packs owned by their unique, the one-per-game
// super-unique, champions made once, the life bonus within its cap, and
// uniques and minions restored from a saved record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/MONSTER/MonsterUnique.h"
#include "VqGame/UNIT/SUnit.h"

namespace srvtest {
namespace {

// The defaults are what a reply of "none" leaves behind: id 0 and minions -1, which differs from a
// pack of 0.
struct Made {
  u32 id = 0;
  u32 flags = 0;
  std::vector<i32> mods;
  i32 minions = -1;
};

class MonsterUnique : public MonsterKit {
 protected:
  // "monster ID flags 0xF mods M,... minions N" read back; id 0 for none.
  Made Parse(const std::string& line) {
    Made m;
    std::istringstream in(line);
    std::string word, mods;
    // Any other first word, or an empty line, gives the untouched defaults, so callers test the id
    // before they use the rest.
    if (!(in >> word) || word != "monster") return m;
    in >> m.id >> word >> std::hex >> m.flags >> std::dec >> word >> mods >> word >> m.minions;
    // An empty modifier list is printed as "-", which must be skipped because stoi would throw on
    // it.
    std::istringstream list(mods);
    for (std::string n; std::getline(list, n, ',');)
      if (n != "-") m.mods.push_back(std::stoi(n));
    return m;
  }
  std::string At(i32 dx) { return std::to_string(m_x + dx) + " " + std::to_string(m_y); }
  Unit* Find(u32 id) { return SUnitFindUnit(Game(), UNIT_MONSTER, id); }
};

TEST_F(MonsterUnique, AUniqueCarriesOneModifierMorePerDifficultyAndLeadsItsPack) {
  for (u8 d = 0; d < 3; ++d) {
    Game()->bDifficulty = d;
    // The uniques are set 8 apart, since the earlier ones and their packs are still standing.
    const Made u = Parse(Run("unique husk " + At(8 * d)));
    ASSERT_NE(u.id, 0u) << int(d);
    EXPECT_EQ(u.mods.size(), 1u + d) << int(d);
    EXPECT_EQ(u.flags & 0x9u, 0x9u) << "made as a unique and counted";
    EXPECT_GE(u.minions, 3);
    EXPECT_LE(u.minions, 6);
    Unit* leader = Find(u.id);
    ASSERT_NE(leader, nullptr);
    // Eight entries hold the largest pack expected, six, with room to show one that is too big.
    u32 ids[8];
    const i32 n = AiGeneralGetFollowers(leader, ids, 8);
    ASSERT_EQ(n, u.minions);
    for (i32 i = 0; i < n; ++i) {
      Unit* f = Find(ids[i]);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(AiGeneralGetOwner(Game(), f), leader);
      EXPECT_EQ(MonsterTestTypeFlag(f, MONSTER_TYPE_MINION), 1);
    }
  }
}

TEST_F(MonsterUnique, ASuperUniqueComesOncePerGameUnlessItsRowStacks) {
  const Made first = Parse(Run("superunique 0 " + At(0)));
  ASSERT_NE(first.id, 0u);
  // 0xB is the 0x9 of a plain unique with 0x2 added. The index read next confirms the kind, as it
  // answers 0xFFFF without the super-unique flag.
  EXPECT_EQ(first.flags & 0xBu, 0xBu);
  EXPECT_EQ(MonsterGetSuperUniqueIndex(Find(first.id)), 0);
  // A different spot is used, so the refusal comes from the row having been used and not from a
  // blocked square.
  EXPECT_EQ(Run("superunique 0 " + At(4)), "none");
  // A row number that does not exist must give a line that starts with "error", not the "none" of
  // a used-up row.
  EXPECT_EQ(m_session->Run("superunique 9999 " + At(4)).front().rfind("error", 0), 0u);
}

TEST_F(MonsterUnique, ASuperUniqueGetsItsListedModifiersAndOneMorePerDifficulty) {
  const SuperUniquesRecord* rec = DataTablesGetSuperUniquesRecord(2);
  ASSERT_NE(rec, nullptr);
  std::vector<i32> listed;
  for (i32 m : rec->nMod)
    if (m) listed.push_back(m);
  // With no listed modifiers the order check below would pass without testing anything.
  ASSERT_FALSE(listed.empty());
  Game()->bDifficulty = 2;
  const Made su = Parse(Run("superunique 2 " + At(0)));
  ASSERT_NE(su.id, 0u);
  // Difficulty 2 adds at least two. This also has to hold before the comparison of the first
  // entries, which would otherwise read past the end of su.mods.
  ASSERT_GE(su.mods.size(), listed.size() + 2);
  EXPECT_TRUE(std::equal(listed.begin(), listed.end(), su.mods.begin())) << "the row's own come first";
  // A copy is sorted to find repeats; the order itself has already been checked.
  std::vector<i32> sorted = su.mods;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(MonsterUnique, AChampionIsMadeOnce) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Run("champion " + Id(m) + " 16"), "ok");
  EXPECT_EQ(Run("champion " + Id(m) + " 16"), "refused");
  // Cuts the reply before " seed", so the seed does not enter the comparison. 0xd is the 0x9 of a
  // unique with 0x4 added.
  EXPECT_EQ(Run("mods " + Id(m)).substr(0, Run("mods " + Id(m)).find(" seed")), "mods " + Id(m) + " flags 0xd");
  // A fresh monster, so that the number 60 is the only reason left to refuse.
  Unit* other = Spawn("husk", 3, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Run("champion " + Id(other) + " 60"), "refused") << "a number past the known modifiers";
}

TEST_F(MonsterUnique, TheLifeBonusGrowsLifeWithinItsCap) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  // Where the product is large, the division comes first and drops the remainder: 0x200000 / 100
  // is 20971, times 50 is 1048550, which is 26 short of an exact half. For 1000 and 0x20000 the
  // percent is divided instead, 1310 * 1000. Growth stops at 0x7FFFFF00, and a loss of more than
  // 100 percent stops at 0.
  struct Case {
    i32 max, percent, want;
  } cases[] = {
      {400 << 8, 100, 800 << 8},
      {400 << 8, -75, 100 << 8},
      {0x200000, 50, 0x200000 + (0x200000 / 100) * 50},
      {1000, 0x20000, 1000 + (0x20000 / 100) * 1000},
      {0x7FFFFF00, 0x7FFFFFFF, 0x7FFFFF00},
      {400 << 8, -200, 0},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(m, 7, c.max, 0);
    // Life starts at 1, so finding it equal to the new maximum proves that it was refilled.
    StatsSetUnitStat(m, 6, 1, 0);
    MonsterLifeBonus(m, c.percent);
    EXPECT_EQ(StatsGetUnitBaseStat(m, 7, 0), c.want) << c.max << " " << c.percent;
    EXPECT_EQ(StatsGetUnitBaseStat(m, 6, 0), c.want) << "life is topped up";
  }
}

TEST_F(MonsterUnique, AMonsterWithTwoImmunitiesGainsNoResistance) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  constexpr i32 kFire = 39, kLight = 41, kCold = 43, kPoison = 45, kMagic = 37, kPhysical = 36, kDefence = 31;
  for (i32 modifier : {8, 9, 17, 18, 23, 25, 27, 28}) {
    // Every pass starts from the same two immunities, fire and lightning, so no modifier sees what
    // the one before it changed.
    for (i32 s : {kFire, kLight, kCold, kPoison, kMagic, kPhysical}) StatsSetUnitStat(m, s, 0, 0);
    StatsSetUnitStat(m, kFire, 100, 0);
    StatsSetUnitStat(m, kLight, 100, 0);
    StatsSetUnitStat(m, kDefence, 30, 0);
    MonsterModifierSetup(Game(), m, modifier, 1);
    for (i32 s : {kCold, kPoison, kMagic, kPhysical}) EXPECT_EQ(StatsGetUnitBaseStat(m, s, 0), 0) << modifier;
    EXPECT_EQ(StatsGetUnitBaseStat(m, kDefence, 0), modifier == 28 ? 60 : 30) << "28 still doubles defence";
  }
  // With one immunity modifier 8 stops once the second one stands.
  for (i32 s : {kFire, kLight, kCold}) StatsSetUnitStat(m, s, 0, 0);
  // Fire is the only immunity at first. Modifier 8 brings cold to 100, which makes two, and
  // lightning stays at 0.
  StatsSetUnitStat(m, kCold, 60, 0);
  StatsSetUnitStat(m, kFire, 100, 0);
  MonsterModifierSetup(Game(), m, 8, 1);
  EXPECT_EQ(StatsGetUnitBaseStat(m, kCold, 0), 100);
  EXPECT_EQ(StatsGetUnitBaseStat(m, kLight, 0), 0);
  // A minion's copy adds nothing.
  StatsSetUnitStat(m, kFire, 0, 0);
  // Only cold is at 100 now, so the two-immunity rule does not apply; the last argument, 0, is
  // what holds the bonus back.
  MonsterModifierSetup(Game(), m, 9, 0);
  EXPECT_EQ(StatsGetUnitBaseStat(m, kFire, 0), 0);
}

TEST_F(MonsterUnique, SpeedModifiersLeaveAClassWithoutVelocityAlone) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  // The row belongs to the shared class table and is changed below, so its velocity goes under a
  // Keep first.
  Keep<i16> keep(&row->nVelocity);
  for (i16 velocity : {i16{0}, i16{-3}}) {
    row->nVelocity = velocity;
    const i32 before = StatsGetUnitBaseStat(m, 67, 0);
    for (i32 modifier : {6, 16, 37}) MonsterModifierSetup(Game(), m, modifier, 1);
    EXPECT_EQ(StatsGetUnitBaseStat(m, 67, 0), before) << velocity;
  }
  // Velocity 8 gives 256 - 128 = 128, which is above the limit, so the stat rises by exactly 100.
  row->nVelocity = 8;
  const i32 before = StatsGetUnitBaseStat(m, 67, 0);
  MonsterModifierSetup(Game(), m, 6, 1);
  EXPECT_EQ(StatsGetUnitBaseStat(m, 67, 0), before + 100) << "2048 / 8 - 128 held at 100";
}

TEST_F(MonsterUnique, RestoredUniquesAndMinionsKeepTheirRecordAndDropUnknownNumbers) {
  // Two squares a monster of the class stood on, free again.
  i32 sx[2], sy[2];
  GameRoom* room = nullptr;
  i32 husk = 0;
  for (i32 i = 0; i < 2; ++i) {
    Unit* probe = Spawn("husk", 4 * i, 0);
    ASSERT_NE(probe, nullptr);
    room = UnitGetRoom(probe);
    sx[i] = UnitGetX(probe);
    sy[i] = UnitGetY(probe);
    husk = static_cast<i32>(probe->dwClassId);
    // Removed after its square is noted, so the restored monsters find both places free.
    ASSERT_EQ(Run("remove " + Id(probe)), "ok");
  }
  // The unknown 60 and 200 are dropped and the rest close up to 6, 8, 9. This differs from the
  // hand-down to followers, where an unknown number ends the copy. The unnamed slots are zero and
  // end the list.
  const u8 saved[MONSTER_MODIFIER_SLOTS] = {6, 60, 8, 200, 9};
  Unit* u = MonsterRestoreUnique(Game(), room, sx[0], sy[0], husk, 7000, 1234, 1, 1, 2, saved);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->dwUnitId, 7000u);
  EXPECT_EQ(MonsterGetNameSeed(u), 1234);
  EXPECT_EQ(MonsterTestTypeFlag(u, MONSTER_TYPE_CHAMPION), 1);
  EXPECT_EQ(MonsterGetSuperUniqueIndex(u), 2);
  const u8* list = MonsterGetUniqueModifiers(u);
  EXPECT_EQ(std::vector<u8>(list, list + 3), (std::vector<u8>{6, 8, 9}));
  u32 ids[4];
  EXPECT_EQ(AiGeneralGetFollowers(u, ids, 4), 0) << "a restored unique brings no pack";
  // The same saved bytes go through the minion's path, which must drop the same two numbers and
  // keep three.
  Unit* minion = MonsterRestoreMinion(Game(), room, sx[1], sy[1], husk, 7001, saved);
  ASSERT_NE(minion, nullptr);
  EXPECT_EQ(MonsterTestTypeFlag(minion, MONSTER_TYPE_MINION), 1);
  EXPECT_EQ(MonsterCountModifiers(MonsterGetUniqueModifiers(minion)), 3u);
}

}  // namespace
}  // namespace srvtest
