// Special monsters as data: the accessors' defaults, which monumod rows may go
// to a monster, the champion and unique rolls by difficulty (checked against
// a seed model of the test's own), the hand-down of modifiers to followers,
// the unique count of a region, and the boss and minion spawns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/UNIT/SUnit.h"

namespace srvtest {
namespace {

// The generator as the test sees it: multiply-with-carry on the low word.
struct SeedModel {
  // Start both words from the values given to the monster's own seed, such as v and 666, or the
  // model and the real draws part at the first step.
  u32 low, high;
  u32 Step() {
    // The cast comes before the multiplication, because a 32-bit product would lose the upper half
    // that becomes the next carry.
    const u64 v = static_cast<u64>(low) * 1791398085u + high;
    low = static_cast<u32>(v);
    high = static_cast<u32>(v >> 32);
    return low;
  }
  // Moves the model on by exactly one step, whatever n is, so each call stands for one draw in the
  // code under test. For a power of two the mask equals the remainder: Below(4) is low & 3. An n
  // of 0 also takes that branch and gives the whole low word, so nothing is divided by zero.
  u32 Below(u32 n) {
    Step();
    return (n & (n - 1)) == 0 ? low & (n - 1) : low % n;
  }
};

// Short form of a monumod row. A default Row passes the allow rules but weighs 0, so a test names
// just the fields it cares about, and a row needs a positive pick to be a candidate in the model.
struct Row {
  bool enabled = true;
  bool champion = false;
  bool xfer = false;
  i16 version = 0;
  u8 fpick = 0;
  u16 exclude1 = 0xFFFF, exclude2 = 0xFFFF;
  i16 pick = 0;  // the same weight on every difficulty
  i32 constants = 0;
};

class MonsterSpecial : public MonsterKit {
 protected:
  // These are row indexes in the table SetUp builds, and Table() makes the index the modifier
  // number too. Renumbering one means moving its row and checking the literal numbers 1, 2 and 7
  // to 15 in the tests.
  static constexpr i32 kChampionA = 3, kChampionB = 4, kClassicOnly = 5, kExcluded = 6, kFirstPlain = 7;
  static constexpr i32 kRows = 16;
  void SetUp() override {
    MonsterKit::SetUp();
    m_husk = Spawn("husk");
    ASSERT_NE(m_husk, nullptr);
    // Needed before the rows are built, since row kExcluded bars this very type.
    m_type = DataTablesGetMonStatsRecord(static_cast<i32>(m_husk->dwClassId))->wMonType;
    std::vector<Row> rows(kRows);
    // Row 0 is never a pick, as 0 marks an empty slot in a modifier list. Its constants field
    // holds the champion chance instead.
    rows[0].enabled = false;
    rows[1].pick = 5;
    rows[2] = {.xfer = true, .pick = 3};
    rows[kChampionA] = {.champion = true, .xfer = true, .pick = 4};
    rows[kChampionB] = {.champion = true, .pick = 2};
    rows[kClassicOnly] = {.version = 100, .pick = 50};
    rows[kExcluded] = {.exclude2 = m_type, .pick = 50};
    // Rows 7 to 15 weigh 2 to 10, 54 together, and the odd ones are handed down. With rows 1 and 2
    // the unique pool weighs 62, or 112 when kClassicOnly joins it.
    for (i32 r = kFirstPlain; r < kRows; ++r) rows[r] = {.xfer = r % 2 == 1, .pick = static_cast<i16>(r - 5)};
    Table(rows);
  }
  // Replaces the whole table, so it also resets the chance set by ChampionChance. Call it first
  // when a test needs both.
  void Table(const std::vector<Row>& rows) {
    m_table.assign(rows.size(), MonUModRecord{});
    for (size_t i = 0; i < rows.size(); ++i) {
      MonUModRecord& r = m_table[i];
      const Row& s = rows[i];
      r.wUniqueMod = static_cast<u16>(i);
      r.nEnabled = s.enabled;
      r.nChampion = s.champion;
      r.nXfer = s.xfer;
      r.nVersion = s.version;
      r.nFPick = s.fpick;
      r.wExclude[0] = s.exclude1;
      r.wExclude[1] = s.exclude2;
      // A champion row gets its weight in nCPick and any other row in nUPick. The other array
      // stays zero from the cleared record, so no row has a weight in both.
      for (i32 d = 0; d < 3; ++d) (s.champion ? r.nCPick : r.nUPick)[d] = s.pick;
      r.nConstants = s.constants;
    }
    // The assign above may move the vector's storage, so the global pointer and the row count are
    // set again on each call.
    sgtDataTables.ptMonUMod = m_table.data();
    sgtDataTables.nNumMonUMod = static_cast<i32>(m_table.size());
  }
  // The chance lives in row 0, in percent: 0 makes the champion roll fail, 100 makes it succeed.
  void ChampionChance(i32 percent) { m_table[0].nConstants = percent; }
  // Reads up to the first zero or the last slot, as a full list has no end mark. Pass a monster:
  // for anything else the accessor answers null, which is read here unchecked.
  static std::vector<u8> List(Unit* m) {
    const u8* l = MonsterGetUniqueModifiers(m);
    std::vector<u8> out;
    for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && l[i]; ++i) out.push_back(l[i]);
    return out;
  }
  static void SetList(Unit* m, std::vector<u8> mods) {
    u8* l = MonsterGetUniqueModifiers(m);
    // Clearing all slots first gives a shorter list its end mark and drops what an earlier case
    // left. The copy checks no length, so mods may hold at most MONSTER_MODIFIER_SLOTS numbers.
    std::fill(l, l + MONSTER_MODIFIER_SLOTS, 0);
    std::copy(mods.begin(), mods.end(), l);
  }
  // The unique picks the model expects: one throw-away step, then each pick
  // over the rows left.
  std::vector<u8> ModelUniques(SeedModel s, i32 n, std::vector<u8> taken, bool expansion) {
    // The seed is taken by value, so a caller must first make the draws that come before the
    // unique picks, such as the champion roll, on its own model.
    s.Step();
    std::vector<u8> out;
    for (i32 i = 0; i < n; ++i) {
      std::vector<std::pair<i32, i32>> cands;
      u32 total = 0;
      for (i32 r = 0; r < kRows; ++r) {
        // Reading the weight for difficulty 0 serves all three, because Table() writes the same
        // one to each.
        const MonUModRecord& row = m_table[r];
        if (row.nChampion || !row.nEnabled || row.nUPick[0] <= 0) continue;
        if (std::find(taken.begin(), taken.end(), r) != taken.end()) continue;
        // Restates two of the allow rules for the husk alone: kExcluded names its type, and
        // kClassicOnly has version 100, which needs an expansion game.
        if (r == kExcluded || (r == kClassicOnly && !expansion)) continue;
        cands.push_back({r, row.nUPick[0]});
        total += static_cast<u32>(row.nUPick[0]);
      }
      // An empty pool ends the picks before another draw, so the seed has then moved by the
      // throw-away step and the picks already made.
      if (total == 0) break;
      u32 left = s.Below(total);
      for (auto [r, w] : cands) {
        // The draw walks the rows in table order, taking off each weight until one exceeds what is
        // left. With row 1 taken in a classic game, a draw of 4 passes row 2 (weight 3), leaves 1
        // and stops at row 7 (weight 2).
        if (static_cast<u32>(w) > left) {
          out.push_back(static_cast<u8>(r));
          taken.push_back(static_cast<u8>(r));
          break;
        }
        left -= static_cast<u32>(w);
      }
    }
    return out;
  }

  // Both are built with the fixture, before SetUp points the globals at m_table, so they see the
  // table as it was.
  Keep<MonUModRecord*> m_keepTable{&sgtDataTables.ptMonUMod};
  Keep<i32> m_keepRows{&sgtDataTables.nNumMonUMod};
  std::vector<MonUModRecord> m_table;
  Unit* m_husk = nullptr;
  u16 m_type = 0;
};

TEST_F(MonsterSpecial, AccessorsAnswerTheirDefaultsForWhatIsNoMonster) {
  Unit* player = NewPlayer(2, 0);
  ASSERT_NE(player, nullptr);
  // The cast gives both list elements one type; a bare nullptr beside a Unit* would not compile
  // here.
  for (Unit* u : {static_cast<Unit*>(nullptr), player}) {
    EXPECT_EQ(MonsterGetUniqueModifiers(u), nullptr);
    EXPECT_EQ(MonsterGetNameSeed(u), 5382);
    EXPECT_EQ(MonsterTestTypeFlag(u, 0xFFFF), 0);
    EXPECT_EQ(MonsterGetUniqueIndex(u), 0xFFFF);
    EXPECT_EQ(MonsterGetSuperUniqueIndex(u), 0xFFFF);
    EXPECT_EQ(MonsterHasModifiers(u), 0);
    // The slot count, one past the last slot, is the answer for a modifier that was not added.
    EXPECT_EQ(MonsterAddModifier(u, 1), MONSTER_MODIFIER_SLOTS);
    EXPECT_EQ(MonsterIsOfType(u, m_type), 0);
    // Neither setter has a result to check; the calls must simply get through for null and for a
    // player.
    MonsterSetUniqueIndex(u, 3);
    MonsterSetTypeFlags(u, 0x2, 1);
  }
  EXPECT_EQ(MonsterGetMinionClass(nullptr), -1);
  EXPECT_EQ(MonsterCountModifiers(nullptr), 0u);
}

TEST_F(MonsterSpecial, TheListFillsFromItsFirstEmptySlotAndRefusesUnknownNumbers) {
  EXPECT_EQ(MonsterHasModifiers(m_husk), 0);
  // The numbers run 1, 2, 3, 4, 1 and so on, so this also shows that adding by hand accepts
  // repeats. Only the rolls keep a modifier from coming twice.
  for (u32 slot = 0; slot < MONSTER_MODIFIER_SLOTS; ++slot) EXPECT_EQ(MonsterAddModifier(m_husk, 1 + slot % 4), slot);
  EXPECT_EQ(MonsterAddModifier(m_husk, 2), MONSTER_MODIFIER_SLOTS) << "a full list keeps its nine";
  EXPECT_EQ(MonsterCountModifiers(MonsterGetUniqueModifiers(m_husk)), 9u);
  SetList(m_husk, {});
  // Row 15 is the last of the 16 and is taken; 16 is the first past the end. 300 would shrink to
  // 44 in a byte and is refused like 44 itself, while 0 would read as an empty slot.
  struct Case {
    i32 modifier;
    u32 slot;
  } cases[] = {{kRows - 1, 0}, {kRows, 9}, {44, 9}, {300, 9}, {-1, 9}, {0, 9}};
  for (const Case& c : cases) EXPECT_EQ(MonsterAddModifier(m_husk, c.modifier), c.slot) << c.modifier;
  EXPECT_EQ(List(m_husk), (std::vector<u8>{kRows - 1}));
  EXPECT_EQ(MonsterHasModifiers(m_husk), 1);
}

TEST_F(MonsterSpecial, TheSuperUniqueIndexNeedsItsTypeFlag) {
  MonsterSetUniqueIndex(m_husk, 2);
  EXPECT_EQ(MonsterGetUniqueIndex(m_husk), 2);
  // The index is already stored, but this accessor hides it until the flag is set.
  EXPECT_EQ(MonsterGetSuperUniqueIndex(m_husk), 0xFFFF);
  MonsterSetTypeFlags(m_husk, MONSTER_TYPE_SUPERUNIQUE, 1);
  EXPECT_EQ(MonsterGetSuperUniqueIndex(m_husk), 2);
  EXPECT_EQ(MonsterIsSpecial(m_husk), 1);
}

TEST_F(MonsterSpecial, RowsAreAllowedByTheirRules) {
  const i32 cls = static_cast<i32>(m_husk->dwClassId);
  // The fpick 2 case below expects a refusal because the class is melee, so that is asserted
  // before the cases run.
  const bool melee = DataTablesGetMonStatsRecord(cls)->dwFlags & (1u << MONSTATS_FLAG_ISMELEE);
  ASSERT_TRUE(melee) << "the fixture's class fights hand to hand";
  struct Case {
    const char* what;
    Row row;
    BOOL expansion;
    BOOL allowed;
  } cases[] = {
      {"plain", {}, 0, 1},
      {"disabled", {.enabled = false}, 1, 0},
      {"version 99 classic", {.version = 99}, 0, 1},
      {"version 100 classic", {.version = 100}, 0, 0},
      {"version 100 expansion", {.version = 100}, 1, 1},
      {"exclude1 own type", {.exclude1 = m_type}, 1, 0},
      {"exclude2 own type", {.exclude2 = m_type}, 1, 0},
      {"fpick 1 with attack mode", {.fpick = 1}, 1, DataTablesMonsterHasMode(cls, 4)},
      {"fpick 2 melee class", {.fpick = 2}, 1, 0},
      {"fpick 3 walks", {.fpick = 3}, 1, DataTablesMonsterHasMode(cls, 2)},
      {"fpick 9", {.fpick = 9}, 1, 1},
  };
  for (const Case& c : cases) {
    // The row under test sits at index 1 behind a filler row 0. The table then has two rows, which
    // is why index 2 counts as past the end below.
    Table({Row{}, c.row});
    EXPECT_EQ(MonUModIsAllowed(1, c.expansion, m_husk), c.allowed) << c.what;
  }
  Table({Row{}, Row{.fpick = 2}});
  EXPECT_EQ(MonUModIsAllowed(1, 1, nullptr), 1) << "without a monster fpick 2 allows";
  EXPECT_EQ(MonUModIsAllowed(2, 1, m_husk), 0) << "past the table";
}

TEST_F(MonsterSpecial, AUniqueGetsOneModifierMorePerDifficultyAndNeverMoreThanNine) {
  // Difficulty d adds d + 1. Seven held plus three would be ten and stops at nine, yet a list of
  // eight gets none at all and stays at eight. Difficulty 3 adds nothing; the rows carry weights
  // for 0 to 2 only.
  struct Case {
    u8 difficulty;
    std::vector<u8> had;
    u32 after;
  } cases[] = {
      {0, {}, 1}, {1, {}, 2}, {2, {}, 3}, {2, {7, 8, 9, 10, 11, 12, 13}, 9}, {2, {7, 8, 9, 10, 11, 12, 13, 14}, 8},
      {3, {}, 0},
  };
  // The rolls below allow champions, so the chance must be 0 for each to end as a unique.
  ChampionChance(0);
  for (const Case& c : cases) {
    Game()->bDifficulty = c.difficulty;
    SetList(m_husk, c.had);
    MonsterRollModifiers(m_husk, Game(), 1);
    const std::vector<u8> got = List(m_husk);
    EXPECT_EQ(got.size(), c.after) << "difficulty " << int(c.difficulty) << " had " << c.had.size();
    std::vector<u8> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "no modifier twice";
    for (u8 m : got) EXPECT_FALSE(m_table[m].nChampion) << int(m);
    EXPECT_EQ(MonsterTestTypeFlag(m_husk, MONSTER_TYPE_CHAMPION), 0);
  }
}

TEST_F(MonsterSpecial, UniqueRollsFollowTheSeedModel) {
  ChampionChance(0);
  for (u8 d = 0; d < 3; ++d) {
    for (u32 v : {1u, 77u, 4242u, 0xDEADBEEFu}) {
      for (BOOL expansion : {0, 1}) {
        Game()->bDifficulty = d;
        Game()->bExpansion = expansion;
        // The held modifier 1 must not be picked again, so the pool weighs 57, or 107 with the
        // expansion row. It is set anew on each pass because the roll adds to what is there.
        SetList(m_husk, {1});
        SeedSet(&m_husk->tSeed, v, 666);
        // The champion roll comes first even when it cannot succeed.
        SeedModel s{v, 666};
        s.Below(100);
        const std::vector<u8> want = ModelUniques(s, 1 + d, {1}, expansion);
        MonsterRollModifiers(m_husk, Game(), 1);
        std::vector<u8> got = List(m_husk);
        // Drops the modifier held before the roll. What remains is compared in order, so the
        // sequence of picks counts and not just the set.
        got.erase(got.begin());
        EXPECT_EQ(got, want) << "difficulty " << int(d) << " seed " << v << " expansion " << expansion;
      }
    }
  }
}

TEST_F(MonsterSpecial, ClassicGamesAndExcludedTypesNeverGetTheirRows) {
  ChampionChance(0);
  Game()->bDifficulty = 2;
  Game()->bExpansion = 0;
  // Each barred row weighs 50 against 62 for the permitted ones together, so if either rule
  // failed, some of the 199 seeds would be expected to draw it.
  for (u32 v = 1; v < 200; ++v) {
    SetList(m_husk, {});
    SeedSet(&m_husk->tSeed, v, 666);
    MonsterRollModifiers(m_husk, Game(), 0);
    for (u8 m : List(m_husk)) {
      ASSERT_NE(m, kClassicOnly) << "seed " << v;
      ASSERT_NE(m, kExcluded) << "seed " << v;
    }
  }
}

TEST_F(MonsterSpecial, AChampionGetsOneChampionModifierAndNothingElse) {
  ChampionChance(100);
  for (u32 v : {3u, 99u, 5000u}) {
    SetList(m_husk, {});
    // The previous seed made this monster a champion, so its flag and list are cleared before it
    // is rolled again.
    MonsterSetTypeFlags(m_husk, MONSTER_TYPE_CHAMPION, 0);
    SeedSet(&m_husk->tSeed, v, 666);
    SeedModel s{v, 666};
    s.Below(100);
    // Draws 0 to 3 give kChampionA, 4 and 5 give kChampionB. Unlike the unique picks, no
    // throw-away step comes between the chance roll and this draw.
    const u32 r = s.Below(6);  // weights 4 and 2
    MonsterRollModifiers(m_husk, Game(), 1);
    EXPECT_EQ(List(m_husk), (std::vector<u8>{static_cast<u8>(r < 4 ? kChampionA : kChampionB)})) << v;
    EXPECT_EQ(MonsterTestTypeFlag(m_husk, MONSTER_TYPE_CHAMPION), 1);
  }
  SetList(m_husk, {});
  MonsterSetTypeFlags(m_husk, MONSTER_TYPE_CHAMPION, 0);
  // The chance is still 100, so only the last argument, 0, can keep the champion away.
  MonsterRollModifiers(m_husk, Game(), 0);
  EXPECT_EQ(MonsterTestTypeFlag(m_husk, MONSTER_TYPE_CHAMPION), 0) << "champions only where allowed";
}

TEST_F(MonsterSpecial, ANoPickStillStepsTheSeedButANoChampionPickDoesNot) {
  // Neither pool has a candidate: row 0 is disabled and the champion row weighs 0.
  Table({Row{.enabled = false}, Row{.champion = true, .pick = 0}});
  SeedSet(&m_husk->tSeed, 10, 666);
  EXPECT_EQ(MonUModPickChampion(Game(), m_husk), 0);
  EXPECT_EQ(SeedGetLow(&m_husk->tSeed), 10u);
  EXPECT_EQ(MonUModPickUnique(Game(), m_husk, nullptr), 0);
  SeedModel s{10, 666};
  // One step for the failed unique pick, as in ModelUniques, where the throw-away step comes
  // before the pool is found empty.
  EXPECT_EQ(SeedGetLow(&m_husk->tSeed), s.Step());
}

TEST_F(MonsterSpecial, FollowersReceiveOnlyTheHandedDownModifiersInOrder) {
  Unit* follower = Spawn("thrall", 2, 0);
  ASSERT_NE(follower, nullptr);
  // In turn: row 1 is not handed down, so the rest go after the 8. From the start, three numbers
  // overwrite three slots and the 14 stays. Six held leave room for three, so 13 and 15 are lost.
  // The 9 behind the unknown 60 is never reached. An empty leader changes nothing.
  struct Case {
    std::vector<u8> leader, follower;
    BOOL fromStart;
    std::vector<u8> want;
  } cases[] = {
      {{1, 2, kChampionA, 9}, {8}, 0, {8, 2, kChampionA, 9}},
      {{1, 2, kChampionA, 9}, {8, 10, 12, 14}, 1, {2, kChampionA, 9, 14}},
      {{2, 9, 11, 13, 15}, {8, 8, 8, 8, 8, 8}, 0, {8, 8, 8, 8, 8, 8, 2, 9, 11}},
      {{2, 60, 9}, {}, 0, {2}},  // an unknown number ends the copy
      {{}, {1}, 0, {1}},
  };
  for (const Case& c : cases) {
    SetList(m_husk, c.leader);
    SetList(follower, c.follower);
    MonsterCopyTransferModifiers(m_husk, follower, c.fromStart);
    EXPECT_EQ(List(follower), c.want);
  }
}

TEST_F(MonsterSpecial, AMonsterCountsAsUniqueOnce) {
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(Game()), MonsterGetLevelId(m_husk));
  ASSERT_NE(region, nullptr);
  const i32 before = region->nUniques;
  MonsterMarkUnique(m_husk, Game());
  // Marked and counted, in either call, the monster may raise its region's total by one only.
  MonsterCountAsUnique(Game(), m_husk);
  EXPECT_EQ(region->nUniques, before + 1);
  EXPECT_EQ(MonsterTestTypeFlag(m_husk, MONSTER_TYPE_UNIQUE), 1);
}

TEST_F(MonsterSpecial, ABossStandsAsItsOwnLeaderAndCounted) {
  GameRoom* room = UnitGetRoom(m_husk);
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(Game()), MonsterGetLevelId(m_husk));
  const i32 before = region->nUniques;
  Unit* boss = MonsterSpawnBoss(Game(), room, UnitGetX(m_husk) + 3, UnitGetY(m_husk), -1,
                                static_cast<i32>(m_husk->dwClassId));
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(MonsterTestTypeFlag(boss, MONSTER_TYPE_BOSS | MONSTER_TYPE_UNIQUE), 1);
  EXPECT_EQ(MonsterTestTypeFlag(boss, MONSTER_TYPE_BOSS), 1);
  // Checked before the next spawns, while this boss is the only one added since the count was
  // read.
  EXPECT_EQ(region->nUniques, before + 1);
  EXPECT_EQ(AiGeneralGetOwner(Game(), boss), boss);
  Unit* numbered = MonsterSpawnBoss(Game(), room, UnitGetX(m_husk) - 3, UnitGetY(m_husk), 9000,
                                    static_cast<i32>(m_husk->dwClassId));
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->dwUnitId, 9000u);
  // From a spawn record: its class at its point, or on a free spot for 0, 0.
  for (bool atPoint : {true, false}) {
    MonsterSpawnRequest record{Game(), room, nullptr, static_cast<i32>(m_husk->dwClassId), 4, 0,
                               atPoint ? UnitGetX(m_husk) + 2 : 0, atPoint ? UnitGetY(m_husk) + 2 : 0, 7, 0};
    Unit* made = MonsterSpawnBossFromRecord(&record);
    ASSERT_NE(made, nullptr) << atPoint;
    EXPECT_EQ(made->dwClassId, m_husk->dwClassId);
    EXPECT_EQ(made->dwMode, 1u) << "mode 1 whatever the record asks";
    EXPECT_EQ(MonsterTestTypeFlag(made, MONSTER_TYPE_BOSS), 1);
    EXPECT_EQ(AiGeneralGetOwner(Game(), made), made);
    // With 0, 0 the spot is chosen by the spawn, so only a given point can be compared.
    if (atPoint) {
      EXPECT_EQ(UnitGetX(made), UnitGetX(m_husk) + 2) << "the record's point itself";
      EXPECT_EQ(UnitGetY(made), UnitGetY(m_husk) + 2);
    }
  }
  MonsterSpawnRequest none{Game(), nullptr, nullptr, static_cast<i32>(m_husk->dwClassId), 1, 0, 0, 0, -1, 0};
  EXPECT_EQ(MonsterSpawnBossFromRecord(&none), nullptr) << "a record without a room";
}

TEST_F(MonsterSpecial, MinionsFollowTheirLeaderWithItsHandedDownModifiers) {
  SetList(m_husk, {1, 2, kChampionA});
  m_husk->tSeed = SeedRecord{5, 666};
  SeedModel s{5, 666};
  // The count must be the first draw from the leader's seed. From 5 and 666 the low word becomes
  // 367056499, whose last two bits are 3, so six minions are expected.
  const i32 want = 3 + static_cast<i32>(s.Below(4));
  const i32 made = MonsterSpawnMinions(-1, 3, 6, m_husk, Game());
  EXPECT_EQ(made, want);
  u32 ids[16];
  const i32 n = AiGeneralGetFollowers(m_husk, ids, 16);
  EXPECT_EQ(n, made);
  // Class -1 leaves the choice to the leader's own record, here its first minion class.
  const i32 minion = DataTablesGetMonStatsRecord(static_cast<i32>(m_husk->dwClassId))->wMinion[0];
  for (i32 i = 0; i < n; ++i) {
    Unit* f = SUnitFindUnit(Game(), UNIT_MONSTER, ids[i]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<i32>(f->dwClassId), minion);
    EXPECT_EQ(MonsterTestTypeFlag(f, MONSTER_TYPE_MINION), 1);
    EXPECT_EQ(List(f), (std::vector<u8>{2, kChampionA}));
    EXPECT_EQ(AiGeneralGetOwner(Game(), f), m_husk);
  }
  MonsterSetTypeFlags(m_husk, MONSTER_TYPE_CHAMPION, 1);
  EXPECT_EQ(MonsterSpawnMinions(-1, 3, 6, m_husk, Game()), 0) << "a champion leads none";
  // The flag goes first, so that the next 0 comes from the count and not from the champion rule.
  MonsterSetTypeFlags(m_husk, MONSTER_TYPE_CHAMPION, 0);
  EXPECT_EQ(MonsterSpawnMinions(-1, -1, 0, m_husk, Game()), 0) << "a count below 1 makes none";
}

TEST_F(MonsterSpecial, AGivenMinionClassTakesFreeSpotsOfTheLeadersRoom) {
  const i32 cls = static_cast<i32>(m_husk->dwClassId);
  const i32 made = MonsterSpawnMinions(cls, 2, 2, m_husk, Game());
  EXPECT_EQ(made, 2);
  u32 ids[16];
  const i32 n = AiGeneralGetFollowers(m_husk, ids, 16);
  // The loop reads n entries of ids, so a wrong number of followers stops the test here.
  ASSERT_EQ(n, made);
  for (i32 i = 0; i < n; ++i) {
    Unit* f = SUnitFindUnit(Game(), UNIT_MONSTER, ids[i]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<i32>(f->dwClassId), cls);
    EXPECT_EQ(UnitGetRoom(f), UnitGetRoom(m_husk));
    EXPECT_EQ(MonsterTestTypeFlag(f, MONSTER_TYPE_MINION), 1);
  }
  EXPECT_EQ(MonsterSpawnFromList(Game(), nullptr, nullptr, cls, 0), nullptr);
  EXPECT_EQ(MonsterSpawnFromList(Game(), UnitGetRoom(m_husk), nullptr, -5, 0), nullptr) << "no such class";
}

}  // namespace
}  // namespace srvtest
