// Targeting rules: whom a unit may aim at outside towns, and the corpse tests
// of the skills' SelectProc.
#include <gtest/gtest.h>


#include "VqClient/GAME/Select.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// Asks the client's targeting functions about units built by hand and compares their answers of 0
// or 1. The units are plain structs without a room or path, and without stats unless a test
// allocates them, so an answer rests on type, owner, mode, alignment and the data rows. All the
// monsters share class 0, so a change to its rows affects every one of them. The skill row is
// edited the same way to step through the SelectProc values.
constexpr i32 kClass = 0;
constexpr i32 kSkill = 0;

class ClientTarget : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    m_second = DataTablesGetMonStats2Record(kClass);
    m_stats = DataTablesGetMonStatsRecord(kClass);
    m_skill = DataTablesGetSkillsRecord(kSkill);
    ASSERT_NE(m_second, nullptr);
    ASSERT_NE(m_stats, nullptr);
    ASSERT_NE(m_skill, nullptr);
    // The rows belong to tables opened once for the whole suite, so each is handed to its keeper
    // before the first write to it.
    m_keepSecond.Keep(m_second);
    m_keepStats.Keep(m_stats);
    m_keepSkill.Keep(m_skill);
    m_second->dwFlags = 0;
    m_player = Make(UNIT_PLAYER, 1);
    m_monster = Make(UNIT_MONSTER, 2);
    // Only this monster gets type data, which the corpse test needs for its type flags. The data
    // is a fixture member and so lives as long as the unit that points to it.
    m_monster.uTypeData = &m_monsterData;
    m_monster2 = Make(UNIT_MONSTER, 8);
  }
  // Everything not set here is zero or null. Mode 1 is neither of the modes the corpse test uses
  // for a dying monster (0) and a corpse (12).
  static Unit Make(u32 type, u32 id) {
    Unit u{};
    u.eType = type;
    u.dwUnitId = id;
    u.dwClassId = kClass;
    u.dwMode = 1;
    return u;
  }
  MonStats2Record* m_second = nullptr;
  MonStatsRecord* m_stats = nullptr;
  SkillsRecord* m_skill = nullptr;
  vqtest::KeptRow<MonStats2Record> m_keepSecond;
  vqtest::KeptRow<MonStatsRecord> m_keepStats;
  vqtest::KeptRow<SkillsRecord> m_keepSkill;
  Unit m_player{}, m_monster{}, m_monster2{};
  MonsterData m_monsterData{};
};

TEST_F(ClientTarget, OutsideTownsOwnersHostilityAndTheMonsterFlagsDecide) {
  Unit summon = Make(UNIT_MONSTER, 9);
  // Ownership takes the flag, the owner's type and its id together; type player with id 1 names
  // m_player.
  summon.dwFlagsEx = UNIT_FLAGEX_HAS_OWNER;
  summon.dwOwnerType = UNIT_PLAYER;
  summon.dwOwnerId = 1;
  Unit other = Make(UNIT_PLAYER, 3);
  Unit object = Make(UNIT_OBJECT, 4);
  Unit item = Make(UNIT_ITEM, 5);
  Unit missile = Make(UNIT_MISSILE, 6);
  Unit tile = Make(UNIT_ROOMTILE, 7);  // a level's warp: no stats on the client
  const struct Case {
    const char* what;
    Unit* source;
    Unit* target;
    u32 flags;
    u32 result;
  } cases[] = {
      {"itself", &m_player, &m_player, 0, 0},
      {"its own summon", &m_player, &summon, 0, 0},
      {"a player without the hostility flag", &m_player, &other, 0, 0},
      {"a monster of its alignment", &m_player, &m_monster, 0, 0},
      {"alSel against the alignment", &m_player, &m_monster, MONSTATS2_ALSEL, 1},
      {"noSel", &m_player, &m_monster, MONSTATS2_NOSEL, 0},
      {"an object", &m_player, &object, 0, 1},
      {"an item", &m_player, &item, 0, 1},
      {"a warp", &m_player, &tile, 0, 1},
      {"an ownerless missile, no creature, at a monster", &missile, &m_monster, 0, 1},
      {"a monster at a monster of its alignment", &m_monster, &m_monster2, 0, 0},
      {"no target", &m_player, nullptr, 0, 1},
  };
  // The flags are assigned and not added, so no case inherits those of the one before. The last
  // case shows that a null target is answered with 1, so that answer does not prove there is a
  // target.
  for (const Case& c : cases) {
    m_second->dwFlags = c.flags;
    EXPECT_EQ(ClientUnitCanTarget(c.source, c.target), c.result) << c.what;
  }
  // Without a roster there are no pets and no party: the skill-gated rules say no.
  EXPECT_EQ(ClientUnitCanTargetOwnPet(&m_player, &m_monster), 0u);
  EXPECT_EQ(ClientUnitCanTargetAlly(&m_player, &other), 0u);
  // A null source is refused here, unlike the null target above.
  EXPECT_EQ(ClientUnitCanTargetAlly(nullptr, &other), 0u);
}

// The server puts every player on side 2 through state 105's stat 172; the
// client keeps it, and the player then aims at the monsters of side 0 and at
// warps, which share side 2 with every non-creature.
TEST_F(ClientTarget, APlayerOnTheServersSideAimsAtMonstersAndWarps) {
  constexpr i32 kAlignmentState = 105, kAlignmentStat = 172;
  Unit tile = Make(UNIT_ROOMTILE, 7);
  Unit object = Make(UNIT_OBJECT, 4);
  // Make leaves a unit without stats, and the state's stat needs a unit list to hang on. m_monster
  // gets none and so stays on side 0.
  ASSERT_NE(StatsAllocUnitList(&m_player, 0, nullptr, nullptr, __FILE__, __LINE__), nullptr);
  ASSERT_NE(StatsAllocUnitList(&m_monster2, 0, nullptr, nullptr, __FILE__, __LINE__), nullptr);
  ASSERT_NE(StateClientSetStat(&m_player, nullptr, kAlignmentState, kAlignmentStat, 2, 0), nullptr);
  EXPECT_EQ(UnitGetAlignment(&m_player), 2);
  EXPECT_EQ(ClientUnitCanTarget(&m_player, &m_monster), 1u) << "a monster of side 0";
  EXPECT_EQ(ClientUnitCanTarget(&m_player, &tile), 1u) << "a warp";
  EXPECT_EQ(ClientUnitCanTarget(&m_player, &object), 1u) << "an object";
  // The same stat moves the second monster to side 2. With both sides equal the answer turns to 0,
  // though the player still aims at m_monster.
  StateClientSetStat(&m_monster2, nullptr, kAlignmentState, kAlignmentStat, 2, 0);
  EXPECT_EQ(ClientUnitCanTarget(&m_player, &m_monster2), 0u) << "a monster on the player's side";
  // The units are fixture members, but their stat lists were allocated separately and have to be
  // released by hand.
  StatsFreeUnitStats(&m_player);
  StatsFreeUnitStats(&m_monster2);
}

TEST_F(ClientTarget, TheSelectProcTestsAcceptOnlyUsableCorpses) {
  m_monster.dwMode = 12;
  m_stats->nVelocity = 3;
  // This constant is a bit number and has to be shifted, while the MONSTATS2 constants are used as
  // masks directly. The flag and the base id below hold for all the cases.
  m_stats->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;
  m_stats->wBaseId = 1;
  const struct Case {
    const char* what;
    u32 flags;
    u32 mode;
    u32 typeFlags;
    i16 velocity;
    // Read down the columns: 1 and 5 take any corpse with corpseSel, 2 and 3 also want a velocity
    // above 0, 3 refuses type flag 8 as well, and 4 and 6 also want the soft flag. 0 accepts
    // nothing.
    u32 accepted[7];  // by SelectProc 0-6
  } cases[] = {
      {"a corpse with corpseSel", MONSTATS2_CORPSESEL, 12, 0, 3, {0, 1, 1, 1, 0, 1, 0}},
      {"and soft", MONSTATS2_CORPSESEL | MONSTATS2_SOFT, 12, 0, 3, {0, 1, 1, 1, 1, 1, 1}},
      {"a still corpse", MONSTATS2_CORPSESEL, 12, 0, 0, {0, 1, 0, 0, 0, 1, 0}},
      {"a unique's corpse", MONSTATS2_CORPSESEL, 12, 8, 3, {0, 1, 1, 0, 0, 1, 0}},
      {"a dying monster", MONSTATS2_CORPSESEL | MONSTATS2_SOFT, 0, 0, 3, {0, 0, 0, 0, 0, 0, 0}},
      {"without corpseSel", MONSTATS2_SOFT, 12, 0, 3, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    m_second->dwFlags = c.flags;
    m_monster.dwMode = c.mode;
    m_monsterData.dwTypeFlags = c.typeFlags;
    m_stats->nVelocity = c.velocity;
    // The loop runs two values past the seven in the table to show that unknown procs are refused.
    // The proc < 7 test below keeps 7 and 8 from indexing beyond accepted.
    for (u8 proc = 0; proc < 9; ++proc) {
      m_skill->nSelectProc = proc;
      EXPECT_EQ(SkillSelectProcAccepts(kSkill, &m_player, &m_monster), proc < 7 ? c.accepted[proc] : 0u)
          << c.what << ", SelectProc " << int(proc);
    }
  }
  // A skill id of -1 names no row and is refused, whatever proc the loop left in the skill's row.
  EXPECT_EQ(SkillSelectProcAccepts(-1, &m_player, &m_monster), 0u);
  // No hand skills: no SelectProc accepts for them.
  EXPECT_EQ(ClientUnitValidForHandSkills(&m_player, &m_monster), 0u);
}

}  // namespace
