// What used potions and scrolls do through the item-use table: the rows
// outside it, class-scaled and flat restores and their cap, the double
// draught, timed rates a second potion lengthens, percent restores, cures
// and the identify scroll's two requests; a skill's use of a tome or scroll
// and the end of an item cursor.
#include <algorithm>
#include <string>

#include "ItemModeKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/Skills.h"

namespace srvtest {
namespace {

class ItemUseSpells : public ItemModeKit {
 protected:
  static constexpr i32 kVitality = 3, kEnergy = 1, kStamina = 10, kMaxStamina = 11, kStrength = 0;
  static constexpr i32 kFieldLevel = 21;
  static constexpr i32 kStateResistFire = 3, kStateResistCold = 4, kStatePoison = 2, kStateFreeze = 1;

  void SetUp() override {
    ItemModeKit::SetUp();
    Set(STATS_MAXHP, 1000 << 8);
    Set(STATS_MAXMANA, 1000 << 8);
    Set(STATS_HITPOINTS, 10 << 8);
    Set(STATS_MANA, 10 << 8);
    Set(kVitality, 0);
    Set(kEnergy, 0);
  }
  void Set(i32 stat, i32 value) { StatsSetUnitStat(m_player, stat, value, 0); }
  i32 Get(i32 stat) { return StatsGetUnitStat(m_player, stat, 0); }
  // The loaded items row of the code, changed for one test.
  ItemsRecord* Row(const char* code) {
    ItemsRecord* row = DataTablesGetItemsRecord(ItemRowOf(code));
    EXPECT_NE(row, nullptr) << code;
    return row;
  }
  // A formula of the items code, as the kit's loader compiles a cell.
  static i32 Formula(const char* text) {
    i32 offset = -1;
    DataTablesCompileItemFormula(text, &offset, 0, 0, 0, 0);
    return offset;
  }
  // One potion of the code drunk from the grid by the player, then taken
  // away: the row's result.
  i32 Drink(const char* code) {
    Unit* potion = Stored(code);
    if (!potion) return -1;
    const i32 result = SkillItemUseItem(m_game, m_player, potion, potion, 0, 0);
    ItemModeConsumeItem(m_game, m_player, potion);
    Sent();
    return result;
  }
  bool Marked(Unit* item) { return ITEMSDataTestFlags(item, ITEM_MODE_FLAG_TARGETING) != 0; }
  std::vector<u8> Ids() {
    std::vector<u8> out;
    for (const auto& m : Sent()) out.push_back(m[0]);
    return out;
  }
};

// Row 0, the empty rows 12-30 and any number past the table's 31 rows do
// nothing and leave no mark.
TEST_F(ItemUseSpells, RowsOutsideTheTableAndEmptyRowsDoNothing) {
  ItemsRecord* row = Row("hp1");
  ASSERT_NE(row, nullptr);
  for (const i32 pSpell : {0, -3, 12, 20, 30, 31, 1000}) {
    SCOPED_TRACE(pSpell);
    Change(&row->nPSpell, pSpell);
    Unit* potion = Stored("hp1");
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(SkillItemUseItem(m_game, m_player, potion, potion, 0, 0), 0);
    EXPECT_EQ(Get(STATS_HITPOINTS), 10 << 8);
    EXPECT_FALSE(Marked(potion));
  }
}

// A healing potion's life is x1.5 for classes 0, 3 and 6, x2 for class 4,
// and its mana x2 for classes 1, 2 and 5; a restore (row 4) is flat. Never
// past the maximum.
TEST_F(ItemUseSpells, AHealingPotionIsScaledByClassAndARestoreIsFlat) {
  const struct {
    const char* code;
    i32 pSpell;
    u32 charClass;
    i32 stat;
    i32 gained;  // whole points
  } cases[] = {{"hp1", 3, 0, STATS_HITPOINTS, 45}, {"hp1", 3, 1, STATS_HITPOINTS, 30},
               {"hp1", 3, 4, STATS_HITPOINTS, 60}, {"hp1", 3, 6, STATS_HITPOINTS, 45},
               {"mp1", 3, 1, STATS_MANA, 40},      {"mp1", 3, 5, STATS_MANA, 40},
               {"mp1", 3, 3, STATS_MANA, 30},      {"mp1", 3, 4, STATS_MANA, 20},
               {"hp1", 4, 4, STATS_HITPOINTS, 30}, {"mp1", 4, 1, STATS_MANA, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " row " + std::to_string(c.pSpell) + " class " + std::to_string(c.charClass));
    Change(&Row(c.code)->nPSpell, c.pSpell);
    m_player->dwClassId = c.charClass;
    Set(c.stat, 10 << 8);
    EXPECT_EQ(Drink(c.code), 1);
    EXPECT_EQ(Get(c.stat), (10 + c.gained) << 8);
  }
  // Five points short of the maximum, the potion fills it and no more.
  Set(STATS_HITPOINTS, 995 << 8);
  EXPECT_EQ(Drink("hp3"), 1);
  EXPECT_EQ(Get(STATS_HITPOINTS), 1000 << 8);
  EXPECT_EQ(Drink("hp3"), 1) << "a full player still drinks it";
  EXPECT_EQ(Get(STATS_HITPOINTS), 1000 << 8);
  // A table amount at the top of 32 bits, doubled by class, still stops at
  // the maximum.
  Change(&Row("hp1")->nCalc1, Formula("2147483647"));
  m_player->dwClassId = 4;
  Set(STATS_HITPOINTS, 10 << 8);
  EXPECT_EQ(Drink("hp1"), 1);
  EXPECT_EQ(Get(STATS_HITPOINTS), 1000 << 8);
}

// Vitality is the chance of a double draught of life: never at 0, now and
// then at 199, and then exactly twice the amount.
TEST_F(ItemUseSpells, VitalityIsTheChanceOfADoubleDraught) {
  m_player->dwClassId = 1;
  for (const i32 vitality : {0, 199}) {
    SCOPED_TRACE(vitality);
    Set(kVitality, vitality);
    i32 doubled = 0;
    for (i32 k = 0; k < 60; ++k) {
      Set(STATS_HITPOINTS, 10 << 8);
      ASSERT_EQ(Drink("hp1"), 1);
      const i32 gained = (Get(STATS_HITPOINTS) >> 8) - 10;
      ASSERT_TRUE(gained == 30 || gained == 60) << gained;
      doubled += gained == 60;
    }
    if (vitality == 0) EXPECT_EQ(doubled, 0);
    else EXPECT_GT(doubled, 0);
  }
}

// With a "len" the potion is a rate over its state's list: a second one of
// the same state while it runs ends len frames after the first's end and
// spreads both over the whole span.
TEST_F(ItemUseSpells, ATimedPotionIsARateThatASecondOneLengthens) {
  m_player->dwClassId = 1;
  for (const char* code : {"hp1", "hp2"}) {
    Change(&Row(code)->nLen, Formula("100"));
    Change(&Row(code)->nState, static_cast<i16>(kStateResistFire));
  }
  const i32 start = m_game->nFrame;
  ASSERT_EQ(Drink("hp1"), 1);
  StatList* list = StatsGetListWithState(m_player, kStateResistFire);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(UnitHasState(m_player, kStateResistFire));
  EXPECT_EQ(StatsListGetExpireFrame(list), start + 100);
  EXPECT_EQ(StatsListGetStat(list, STATS_HITPOINTS, 0), (30 << 8) / 100);

  m_game->nFrame = start + 40;
  ASSERT_EQ(Drink("hp2"), 1);
  EXPECT_EQ(StatsGetListWithState(m_player, kStateResistFire), list) << "the same list";
  EXPECT_EQ(StatsListGetExpireFrame(list), start + 200);
  EXPECT_EQ(StatsListGetStat(list, STATS_HITPOINTS, 0), ((30 << 8) / 100 * 60 + (60 << 8)) / 160);

  // A timed potion whose state is none is refused.
  Change(&Row("hp1")->nState, static_cast<i16>(0));
  EXPECT_EQ(Drink("hp1"), 0);
}

// A percent potion fills that percent of each stat's maximum, 100 exactly
// the maximum; a slot whose stat has no maximum is passed over.
TEST_F(ItemUseSpells, APercentPotionFillsAPercentOfEachMaximum) {
  Set(STATS_MAXHP, 200 << 8);
  Set(STATS_MAXMANA, 100 << 8);
  Set(STATS_HITPOINTS, 0);
  Set(STATS_MANA, 0);
  ASSERT_EQ(Drink("rvs"), 1);
  EXPECT_EQ(Get(STATS_HITPOINTS), 70 << 8);
  EXPECT_EQ(Get(STATS_MANA), 35 << 8);
  ASSERT_EQ(Drink("rvl"), 1);
  EXPECT_EQ(Get(STATS_HITPOINTS), 200 << 8);
  EXPECT_EQ(Get(STATS_MANA), 100 << 8);

  Set(STATS_HITPOINTS, 0);
  Set(kStrength, 10);
  Change(&Row("rvs")->nStat2, static_cast<i16>(kStrength));
  ASSERT_EQ(Drink("rvs"), 1);
  EXPECT_EQ(Get(STATS_HITPOINTS), 70 << 8);
  EXPECT_EQ(Get(kStrength), 10);
  // Nothing left to give: refused.
  Change(&Row("rvs")->nStat1, static_cast<i16>(kStrength));
  EXPECT_EQ(Drink("rvs"), 0);
}

// A cure ends its two states, then sets its own timed state (whose stamina
// boost fills stamina); with no state to end and none to set it is refused.
TEST_F(ItemUseSpells, ACureEndsItsStatesThenSetsItsTimedState) {
  ItemsRecord* row = Row("rvl");
  ASSERT_NE(row, nullptr);
  Change(&row->nPSpell, 6);
  Change(&row->nCstate1, static_cast<i16>(kStatePoison));
  Change(&row->nCstate2, static_cast<i16>(kStateFreeze));
  Change(&row->nState, static_cast<i16>(kStateResistCold));
  Change(&row->nLen, Formula("50"));
  Change(&row->nStat1, static_cast<i16>(28));
  Change(&row->nCalc1, Formula("1"));
  Change(&row->nStat2, static_cast<i16>(-1));
  UnitSetState(m_player, kStatePoison, 1);
  UnitSetState(m_player, kStateFreeze, 1);
  Set(kMaxStamina, 100 << 8);
  Set(kStamina, 10 << 8);
  const i32 start = m_game->nFrame;
  ASSERT_EQ(Drink("rvl"), 1);
  EXPECT_FALSE(UnitHasState(m_player, kStatePoison));
  EXPECT_FALSE(UnitHasState(m_player, kStateFreeze));
  StatList* list = StatsGetListWithState(m_player, kStateResistCold);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), start + 50);
  EXPECT_EQ(StatsListGetStat(list, 28, 0), 1);
  EXPECT_EQ(Get(kStamina), (100 << 8) + 256);

  // Without a "len" the timed state is refused, but ending states is work.
  Change(&row->nLen, -1);
  EXPECT_EQ(Drink("rvl"), 1);
  Change(&row->nCstate1, static_cast<i16>(0));
  Change(&row->nCstate2, static_cast<i16>(-1));
  EXPECT_EQ(Drink("rvl"), 0);
}

// An identify scroll's first request puts the spell cursor up and marks it;
// the second identifies an unidentified item of the inventory. On an item
// identified already, or one on the ground, it is refused and every mark is
// cleared.
TEST_F(ItemUseSpells, IdentifyAsksForItsTargetThenIdentifiesOnce) {
  Unit* ring = Stored("rin");
  Unit* scroll = Stored("isc");
  ASSERT_TRUE(ring && scroll);
  ITEMSDataSetFlags(ring, ITEMFLAG_IDENTIFIED, 0);
  EXPECT_EQ(SkillItemUseItem(m_game, m_player, scroll, scroll, 0, 0), 0);
  EXPECT_TRUE(Marked(scroll));
  const auto cursor = Sent();
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0][0], 0x3F);
  EXPECT_EQ(SkillItemUseItem(m_game, m_player, scroll, ring, 0, 0), 1);
  EXPECT_TRUE(ITEMSDataTestFlags(ring, ITEMFLAG_IDENTIFIED));

  Unit* ground = OnGround("rin");
  ASSERT_NE(ground, nullptr);
  ITEMSDataSetFlags(ground, ITEMFLAG_IDENTIFIED, 0);
  for (Unit* target : {ring, ground}) {
    Unit* second = Stored("isc");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SkillItemUseItem(m_game, m_player, second, second, 0, 0), 0);
    ASSERT_TRUE(Marked(second));
    Sent();
    EXPECT_EQ(SkillItemUseItem(m_game, m_player, second, target, 0, 0), 0);
    EXPECT_FALSE(Marked(second));
    const auto ids = Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 0x7C), ids.end());
  }
  EXPECT_FALSE(ITEMSDataTestFlags(ground, ITEMFLAG_IDENTIFIED));
}

// Do row 113 uses the first tome of the skill with a scroll left, or a
// scroll of it; with neither it does nothing.
TEST_F(ItemUseSpells, ASkillUsesATomeWithAScrollLeftOrAScrollOfIt) {
  i32 x = 0, y = 0;
  ASSERT_GT(m_world->BuildLevel(kFieldLevel, &x, &y), 0);
  LevelWarpPlayer(m_game, m_player, kFieldLevel, 0);
  const BooksRecord* book = DataTablesGetBooksRecord(0);
  ASSERT_NE(book, nullptr);
  const i32 skill = book->nBookSkill;
  ASSERT_GE(skill, 0);
  EXPECT_EQ(SrvDoUseBookOrScroll(m_game, m_player, skill, 1), 0);
  Unit* empty = Stored("tbk", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SrvDoUseBookOrScroll(m_game, m_player, skill, 1), 0);
  Unit* scroll = Stored("tsc");
  ASSERT_NE(scroll, nullptr);
  const u32 scrollId = scroll->dwUnitId;
  EXPECT_EQ(SrvDoUseBookOrScroll(m_game, m_player, skill, 1), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, scrollId), nullptr);
  StatsSetUnitStat(empty, kStatQuantity, 2, 0);
  EXPECT_EQ(SrvDoUseBookOrScroll(m_game, m_player, skill, 1), 1);
  EXPECT_EQ(StatsGetUnitStat(empty, kStatQuantity, 0), 1);
  EXPECT_EQ(SrvDoUseBookOrScroll(m_game, m_player, skill + 1, 1), 0) << "another skill";
}

// The end of an item cursor (0x4C) transmogrifies an item she holds and
// resets her cursor; an item she does not hold is left alone.
TEST_F(ItemUseSpells, TheEndOfAnItemCursorChangesOnlyAnItemSheHolds) {
  const auto request = [&](Unit* item) {
    u8 m[5] = {0x4C};
    KStore32(m + 1, item ? item->dwUnitId : 0xFFFFFFFFu);
    Sent();
    EXPECT_EQ(PlrMsgDispatch(m_game, m_player, m, sizeof m), 0);
    return Ids();
  };
  Unit* ground = OnGround("tmg");
  ASSERT_NE(ground, nullptr);
  const u32 groundId = ground->dwUnitId;
  m_player->dwFlagsEx |= 0x40;
  EXPECT_TRUE(request(ground).empty());
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, groundId), nullptr);
  EXPECT_NE(m_player->dwFlagsEx & 0x40, 0u);

  Unit* own = Stored("tmg");
  ASSERT_NE(own, nullptr);
  const u32 ownId = own->dwUnitId;
  const auto ids = request(own);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, ownId), nullptr);
  EXPECT_EQ(m_player->dwFlagsEx & 0x40, 0u);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 0x3F), ids.end());
  EXPECT_EQ(request(nullptr), std::vector<u8>{0x3F});
}

}  // namespace
}  // namespace srvtest
