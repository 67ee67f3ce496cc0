// A monster's modifiers on a hit it lands: the belt thief's take, and the
// cases that spare the player.
#include <array>
#include <vector>

#include "ItemModeKit.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace srvtest {
namespace {

constexpr u8 kBeltThief = 24;
constexpr u32 kUniqueFlag = 0x8;
// Checked on the item itself once it has left the belt, so the take is told apart from a plain
// drop to the ground.
constexpr u32 kTakenFlag = 0x2000;

// Fixture that builds monsters with a chosen modifier list and seeds whose outcome is known
// beforehand, so each test decides every condition of the hit itself.
class MonsterModifiers : public ItemModeKit {
 protected:
  // A monster beside the player with the modifier list, aiming at the player.
  Unit* Monster(std::array<u8, MONSTER_MODIFIER_SLOTS> list, bool unique) {
    Unit* m = New(UNIT_MONSTER, MonsterClass(), SUNIT_CREATE_PLACE, 1, 0, true);
    if (!m) return nullptr;
    auto* d = static_cast<MonsterData*>(m->uTypeData);
    // The monster keeps only a raw pointer to its list, so the array has to live in the fixture
    // for as long as the monster does.
    m_lists.push_back(list);
    d->pModifiers = m_lists.back().data();
    if (unique) d->dwTypeFlags |= kUniqueFlag;
    PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), m_player);
    return m;
  }
  // A seed whose next roll of 100 is at least 30 (takes) or below it.
  static SeedRecord Seed(bool takes) {
    // The roll is tried on a copy, so the seed handed back has not been stepped and its first roll
    // of 100 is the one checked here. The search has no upper bound and ends at the first seed
    // that fits.
    for (u32 v = 1;; ++v) {
      SeedRecord s{};
      SeedInit(&s, v);
      SeedRecord probe = s;
      if ((SeedRoll(&probe, 100) >= 30) == takes) return s;
    }
  }
  void SetUp() override {
    ItemModeKit::SetUp();
    // Growing the vector would move the arrays and leave earlier monsters' pModifiers dangling.
    // The reserve keeps them in place for up to 16 monsters in a test; raise it before a test
    // makes more.
    m_lists.reserve(16);
  }
  std::vector<std::array<u8, MONSTER_MODIFIER_SLOTS>> m_lists;
};

TEST_F(MonsterModifiers, TheBeltThiefDropsTheFirstBeltItemNearThePlayer) {
  Unit* first = InBelt("hp1", 1);
  // Slot 5 lies one row above slot 1 in a belt four slots wide (1 + 4), so this is the item that
  // should move down when slot 1 empties.
  Unit* below = InBelt("hp1", 5);
  Unit* other = InBelt("hp1", 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(below, nullptr);
  ASSERT_NE(other, nullptr);
  // The thief stands second, behind modifier 5, so the list has to be read past its first entry.
  // The slots not named here are zero.
  Unit* m = Monster({5, kBeltThief}, true);
  ASSERT_NE(m, nullptr);
  m->tSeed = Seed(true);
  // Drops the messages queued by the set-up, so the search below sees only what the hit sends.
  Sent();
  DamageRecord record{};
  MonsterModifiersOnHit(m_game, m, m_player, &record);
  EXPECT_EQ(first->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_NE(ITEMSDataTestFlags(first, kTakenFlag), 0u);
  EXPECT_EQ(InBeltAt(1), below) << "its column packs";
  EXPECT_EQ(InBeltAt(2), other);
  // The item goes straight to the ground and must not pass to the player's cursor on the way.
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  bool told = false;
  for (const auto& msg : Sent()) told |= msg[0] == 0x9C && msg[NetMsgItemAction::kAction] == 15;
  EXPECT_TRUE(told) << "the client hears the item left the belt";
}

TEST_F(MonsterModifiers, ThePlayerIsSparedUnlessEveryConditionHolds) {
  struct Case {
    const char* name;
    std::array<u8, MONSTER_MODIFIER_SLOTS> list;
    bool unique, takes, cursor, aims;
  };
  // Each row breaks one condition and keeps the others at the values that would let the take
  // happen: unique, a taking seed, an empty cursor and the player as target. A failure therefore
  // points at a single check.
  const Case cases[] = {
      {"the thief's minion (no unique flag)", {kBeltThief}, false, true, false, true},
      {"the three rolls in ten that spare", {kBeltThief}, true, false, false, true},
      {"something on the cursor", {kBeltThief}, true, true, true, true},
      {"aiming at no player", {kBeltThief}, true, true, false, false},
      {"no thief among the modifiers", {5, 7, 16}, true, true, false, true},
      {"an empty first slot ends the list", {0, kBeltThief}, true, true, false, true},
  };
  for (const Case& c : cases) {
    Unit* potion = InBelt("hp1", 0);
    ASSERT_NE(potion, nullptr) << c.name;
    Unit* held = c.cursor ? OnCursor("rin") : nullptr;
    Unit* m = Monster(c.list, c.unique);
    ASSERT_NE(m, nullptr);
    m->tSeed = Seed(c.takes);
    // Monster() aims at the player by default, so this case has to undo it.
    if (!c.aims) PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), nullptr);
    DamageRecord record{};
    MonsterModifiersOnHit(m_game, m, m_player, &record);
    EXPECT_EQ(InBeltAt(0), potion) << c.name;
    EXPECT_EQ(potion->dwMode, ITEM_MODE_BELT) << c.name;
    // Each round begins with an empty cursor, a free slot 0 and no monster from the round before.
    // Without this clean-up the next potion could not take slot 0, and a held ring would spare the
    // player in later cases for the wrong reason.
    if (held) ItemModeDropCursorItem(m_game, m_player, held);
    ItemModeRemoveItem(m_game, m_player, potion, 0);
    SUnitRemove(m_game, m);
  }
  // A player attacker or none is no monster.
  MonsterModifiersOnHit(m_game, m_player, m_player, nullptr);
  // There is no result to compare: the calls only have to return, with a null damage record as
  // well.
  MonsterModifiersOnHit(m_game, nullptr, m_player, nullptr);
}

TEST_F(MonsterModifiers, AHitThroughTheSkillServicesReachesTheModifiers) {
  Unit* potion = InBelt("hp1", 0);
  ASSERT_NE(potion, nullptr);
  Unit* m = Monster({kBeltThief}, true);
  ASSERT_NE(m, nullptr);
  m->tSeed = Seed(true);
  DamageRecord record{};
  record.wResultFlags = DMG_RESULT_HIT;
  // The defence roll steps the monster's seed first; keep trying fresh seeds
  // until the take lands, as the roll falls seven times in ten.
  for (u32 v = 1; v < 50 && potion->dwMode == ITEM_MODE_BELT; ++v) {
    SeedInit(&m->tSeed, v);
    // Each try works on its own copy, so changes made while the damage is applied do not carry
    // over to the next seed.
    DamageRecord copy = record;
    SkillsApplyDamageToUnit(m_game, m, m_player, &copy);
  }
  EXPECT_EQ(potion->dwMode, ITEM_MODE_ON_GROUND);
}

TEST_F(MonsterModifiers, TheCursersHitLaysItsCurseAtAFifthOfItsLevelForOneTo40Frames) {
  constexpr u8 kCurser = 7;
  constexpr i32 kCurseSkill = 66;
  i32 curse = -1;
  // Takes the first state flagged as a curse instead of a fixed number; -1 means none found yet.
  for (i32 s = 1; s < StatesGetNumStates() && curse < 0; ++s)
    if (DataTablesStateHasFlag(s, STATE_FLAG_CURSE)) curse = s;
  ASSERT_GT(curse, 0) << "the kit holds a curse";
  auto* row = const_cast<SkillsRecord*>(DataTablesGetSkillsRecord(kCurseSkill));
  const SkillsRecord* timed = DataTablesGetSkillsRecord(8);  // its "auralencalc" is 1000
  ASSERT_NE(row, nullptr);
  ASSERT_NE(timed, nullptr);
  // The row belongs to the shared skill table, so it is put back by a destructor, which also runs
  // when an ASSERT leaves the test early.
  struct Kept {
    SkillsRecord* row;
    SkillsRecord kept;
    ~Kept() { *row = kept; }
  } kept{row, *row};
  row->nAuratargetstate = static_cast<i16>(curse);
  row->nAurastat1 = -1;
  row->nAuraevent1 = -1;
  // A seed whose next step has its low two bits set (lands) or clear.
  auto seed = [](bool lands) {
    for (u32 v = 1;; ++v) {
      SeedRecord s{};
      SeedInit(&s, v);
      SeedRecord probe = s;
      SeedStep(&probe);
      // Three of the four values of the low two bits land (1, 2 and 3) and only 0 spares. This is
      // a bare step of the seed, not a roll of 100, so Seed() would not serve here.
      if (((SeedGetLow(&probe) & 0x3) != 0) == lands) return s;
    }
  };
  const struct {
    const char* name;
    bool unique, lands, longFormula;
    i32 frames;  // 0: not laid
  } cases[] = {
      {"a long curse is cut to 40 frames", true, true, true, 40},
      {"a curse without a length lasts a frame", true, true, false, 1},
      {"the one roll in four that spares", true, false, true, 0},
      {"a minion without the unique flag", false, true, true, 0},
  };
  for (const auto& c : cases) {
    // The row's own formula is read from the kept copy, because the long case before it has
    // already overwritten the live row.
    row->nAuralencalc = c.longFormula ? timed->nAuralencalc : kept.kept.nAuralencalc;
    if (!c.longFormula) {
      // Shows that the formula really gives 0 frames, so the one frame expected below comes from
      // the lower limit and not from the table.
      ASSERT_EQ(SkillsEvalCalc(m_player, row->nAuralencalc, kCurseSkill, 1), 0) << c.name;
    }
    Unit* m = Monster({kCurser}, c.unique);
    ASSERT_NE(m, nullptr);
    // Integer division makes this 14 / 5 = 2, then 2 + 1 = 3, the curse level expected in the
    // list's source id.
    StatsSetUnitStat(m, 12, 14, 0);
    m->tSeed = seed(c.lands);
    DamageRecord record{};
    MonsterModifiersOnHit(m_game, m, m_player, &record);
    StatList* list = StatsGetListWithState(m_player, curse);
    EXPECT_EQ(list != nullptr, c.frames > 0) << c.name;
    if (list) {
      // The list stores the frame it ends on, not a length: laid at frame 100, the long curse ends
      // at 140.
      EXPECT_EQ(StatsListGetExpireFrame(list), m_game->nFrame + c.frames) << c.name;
      EXPECT_EQ(StatsListGetSourceId(list), 3u) << c.name << ": level 14 / 5 + 1";
      // The list is detached before it is freed, and the state is cleared as well. A list left
      // behind would be found by the next case and fail those that expect no curse.
      StatsRemoveListFromUnit(m_player, list);
      StatsFreeNonUnitList(list);
      UnitSetState(m_player, curse, 0);
    }
    SUnitRemove(m_game, m);
  }
}

}  // namespace
}  // namespace srvtest
