// Picking items up and dropping them: gold against the limit, the quest-item
// rules, stacks filled on pick-up, refusals that change nothing, and the cube
// that pours out when dropped.
#include "ItemModeKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace srvtest {
namespace {

// Drives the server's pick-up and drop calls against the fixture's one game and player, then reads
// the result back from the units: item mode, page, cursor, stats and the player's pending event.
// OnGround and OnCursor set the starting place, and the call under test moves the item to the
// cursor, the grid, the body or back to the ground. Cases in a loop share that player, so what one
// leaves behind is still there for the next.
class ItemPickUp : public ItemModeKit {
 protected:
  // Gold piles on the ground, summed.
  i64 GroundGold() {
    // Summed in 64 bits because one case lays a pile of 0x7FFFFFF0, which together with gold left
    // by an earlier case would overflow an i32.
    i64 sum = 0;
    Unit** table = SUnitGetTable(m_game, UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (u->dwMode == ITEM_MODE_ON_GROUND && ITEMSGetCode(u) == ItemCode("gld ")) sum += Stat(u, STATS_GOLD);
    return sum;
  }
  u16 PendingEvent() const { return m_player->wPendingEvent; }
};

TEST_F(ItemPickUp, GoldOverTheLimitStaysOnTheGround) {
  const i32 limit = UnitGetGoldLimit(m_player);
  // Keeps the cases apart: the whole pile of 25 must fit an empty purse, and limit - 10 must stay
  // positive.
  ASSERT_GT(limit, 25);
  struct Case {
    i32 carried, pile;
    i32 want;
    i64 left;
    u16 event;
  } cases[] = {
      {limit - 10, 25, limit, 15, 23},
      {0, 25, 25, 0, 1},
      {limit, 0x7FFFFFF0, limit, 0x7FFFFFF0, 23},  // summed without wrapping
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(m_player, STATS_GOLD, c.carried, 0);
    Unit* pile = OnGround("gld");
    ASSERT_NE(pile, nullptr);
    StatsSetUnitStat(pile, STATS_GOLD, c.pile, 0);
    // The new pile already counts in the sum, so its amount is taken off again. What remains is
    // gold from earlier cases, such as the 15 of the first, and the later difference shows this
    // pile alone.
    const i64 before = GroundGold() - c.pile;
    BOOL out = 0;
    // The result is 1 even when the purse is full and nothing is taken; only the amounts and the
    // event tell the cases apart.
    EXPECT_EQ(ItemModeAutoPickUp(m_game, m_player, pile->dwUnitId, &out), 1);
    EXPECT_EQ(Stat(m_player, STATS_GOLD), c.want) << c.carried << "+" << c.pile;
    EXPECT_EQ(GroundGold() - before, c.left) << c.carried << "+" << c.pile;
    EXPECT_EQ(PendingEvent(), c.event);
  }
}

// Picked up with empty arms, a bow is worn, the long bow too (its type names
// the quiver it needs); arrows and bolts wait in the grid for a bow.
TEST_F(ItemPickUp, ABowIsWornOnPickUpAndAmmunitionOnlyBesideOne) {
  const struct {
    const char* code;
    bool worn;
  } cases[] = {{"bow", true}, {"lbw", true}, {"aqv", false}, {"cqv", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Both arms must be empty at the start of each case, since a bow or quiver left there would
    // change where the next item goes.
    for (i32 arm : {4, 5}) ASSERT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, arm), nullptr);
    Unit* it = OnGround(c.code);
    ASSERT_NE(it, nullptr);
    BOOL out = 0;
    EXPECT_EQ(ItemModeAutoPickUp(m_game, m_player, it->dwUnitId, &out), 1);
    EXPECT_EQ(it->dwMode, c.worn ? ITEM_MODE_BODY : ITEM_MODE_STORED);
    // A worn bow goes to the cursor and then to the ground, which empties the arms and the cursor
    // for the next case. Ammunition stays in the grid.
    if (c.worn && ItemModeUnequipItem(m_game, m_player, ITEMSDataGetBodyLocation(it), 0, &out))
      ItemModeDropCursorItem(m_game, m_player, it);
  }
}

TEST_F(ItemPickUp, APickUpWhileHoldingOrBusyDoesNothing) {
  Unit* helm = OnGround("hlm");
  Unit* held = OnCursor("cap");
  BOOL out = 0;
  ItemModePickUpToCursor(m_game, m_player, helm->dwUnitId, &out);
  EXPECT_EQ(helm->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
  EXPECT_EQ(ItemModeAutoPickUp(m_game, m_player, helm->dwUnitId, &out), 0);
  EXPECT_EQ(out, 0);
}

TEST_F(ItemPickUp, OntoTheCursorIsAnnouncedAsAction1) {
  Unit* helm = OnGround("hlm");
  BOOL out = 0;
  ItemModePickUpToCursor(m_game, m_player, helm->dwUnitId, &out);
  EXPECT_EQ(helm->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(UnitGetRoom(helm), nullptr);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), helm);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9C, 1}}));
  ItemModeDropToGround(m_game, m_player, helm->dwUnitId);
  EXPECT_EQ(helm->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
}

TEST_F(ItemPickUp, ASecondCarry1UniqueIsRefusedUnlessTheFirstIsOnPage1) {
  ASSERT_GT(sgptDataTables->nNumUniqueItems, 0);
  UniqueItemsRecord* row = &sgptDataTables->ptUniqueItems[0];
  Change<u32>(&row->dwFlags, row->dwFlags | UNIQUE_CARRY1);
  // Both items point at unique row 0 though their base codes differ, so the refusal rests on the
  // shared row and not on the item type.
  auto unique = [&](Unit* item) {
    ITEMSSetQuality(item, 7);
    ITEMSSetFileIndex(item, 0);
  };
  Unit* first = OnCursor("rin");
  unique(first);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, first, 0, 0, __FILE__, __LINE__));
  Unit* second = OnGround("amu");
  unique(second);
  BOOL out = 0;
  EXPECT_EQ(ItemModeAutoPickUp(m_game, m_player, second->dwUnitId, &out), 0);
  EXPECT_EQ(PendingEvent(), 19);
  EXPECT_EQ(second->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_TRUE(second->dwFlags & ITEM_UNIT_DROPPED);
  // Only the page value changes, the ring is not moved; that is enough for the check to let the
  // second one through.
  ITEMSDataSetPage(first, 1);
  EXPECT_TRUE(ItemModeMayTakeItem(m_game, m_player, second));
}

TEST_F(ItemPickUp, QuestItemsOfAPairCountAsTheSame) {
  ItemsRecord* j = DataTablesGetItemsRecord(Row("leg"));
  ItemsRecord* other = DataTablesGetItemsRecord(Row("tsw"));
  ASSERT_NE(j, nullptr);
  ASSERT_NE(other, nullptr);
  // Two rows of one quest whose codes form a pair.
  Change<u32>(&j->dwCode, ItemCode("j34 "));
  Change<u32>(&other->dwCode, ItemCode("g34 "));
  Change<u8>(&j->nQuest, 30);
  Change<u8>(&other->nQuest, 30);
  Unit* held = OnCursor("leg");
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, held, 0, 0, __FILE__, __LINE__));
  Unit* picked = OnGround("tsw");
  EXPECT_FALSE(ItemModeMayTakeItem(m_game, m_player, picked));
  // With the held piece gone the same item is allowed, so the refusal came from the pair and not
  // from the picked item itself.
  ItemModeRemoveAnyItem(m_game, m_player, held);
  EXPECT_TRUE(ItemModeMayTakeItem(m_game, m_player, picked));
}

TEST_F(ItemPickUp, ArrowsFillAStackAndKeepTheRest) {
  Unit* stack = OnCursor("aqv");
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, stack, 0, 0, __FILE__, __LINE__));
  const i32 max = ITEMSGetMaxStack(stack);
  ASSERT_GT(max, 20);
  StatsSetUnitStat(stack, 70, max - 20, 0);
  Unit* picked = OnGround("aqv");
  StatsSetUnitStat(picked, 70, 30, 0);
  // The stack has room for 20 of the 30, so 10 remain. The result is 0 while a rest is left, and
  // the picked item keeps lying on the ground.
  EXPECT_TRUE(ItemModeMergeOnPickUp(m_game, m_player, picked) == 0);
  EXPECT_EQ(Stat(stack, 70), max);
  EXPECT_EQ(Stat(picked, 70), 10);
  EXPECT_EQ(picked->dwMode, ITEM_MODE_ON_GROUND);
}

TEST_F(ItemPickUp, ADroppedCubePoursIntoPage0ThenOntoTheGround) {
  Unit* cube = OnCursor("box");
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, cube, 0, 0, __FILE__, __LINE__));
  std::vector<Unit*> inside;
  for (i32 i = 0; i < 2; ++i) {
    Unit* it = OnCursor("rin");
    ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, it, 0, 3, __FILE__, __LINE__));
    inside.push_back(it);
  }
  // Page 0 full but for the cube's own cells once it is out: one ring fits.
  BOOL out = 0;
  // The cube must be on the cursor before page 0 is filled, so that its own cells are filled as
  // well.
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, m_player, cube->dwUnitId, &out, 1, 0, nullptr, 0));
  std::vector<Unit*> filler;
  for (;;) {
    // Made directly, not through the cursor, which holds the cube; placing a new item in a page
    // leaves the cursor item alone.
    Unit* f = Make("rin", 2, 5, 9, 9);
    f->dwMode = ITEM_MODE_CURSOR;
    if (!ItemModeAutoPlaceInPage(m_game, m_player, f, 0, 0, __FILE__, __LINE__)) {
      // The ring that found no place belongs to no page, so it is removed from the game before the
      // loop ends.
      ItemsRemoveItem(m_game, f);
      break;
    }
    filler.push_back(f);
  }
  // Opens one ring's space in the full page: the first ring from the cube takes it and the second
  // has to fall to the ground.
  ItemModeRemoveAnyItem(m_game, m_player, filler.back());
  ItemModeDropToGround(m_game, m_player, cube->dwUnitId);
  EXPECT_EQ(cube->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_EQ(inside[0]->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(ITEMSDataGetPage(inside[0]), 0);
  EXPECT_EQ(inside[1]->dwMode, ITEM_MODE_ON_GROUND);
}

}  // namespace
}  // namespace srvtest
