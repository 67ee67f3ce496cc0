// Durability, regeneration and charges: the regeneration event's pace, a
// worn item broken and restored with its effects, and charged skills filled.
#include "ItemModeKit.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqGame/GAME/Event.h"

namespace srvtest {
namespace {

// Calls the durability functions directly on items of the kit's player and checks stats, flags,
// scheduled events and messages. Regeneration gains one point a call and uses event type 3 for the
// next; breaking and restoring switch a worn item's effects off and on; recharging works on
// charges packed into a stat. Where messages are checked, Sent() is called beforehand to discard
// those of the setup.
constexpr i32 kStatDurability = 72, kStatMaxDurability = 73, kStatDurabilityRate = 252, kStatCharged = 204;
// Life stats count in 256ths of a point, so 200 points are stored as 51200.
constexpr i32 kPoint = 256;

class ItemDurability : public ItemModeKit {
 protected:
  Unit* Wear(const char* code, i32 location) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    EXPECT_TRUE(ItemModeEquipItem(m_game, m_player, item->dwUnitId, location, 1, nullptr)) << code;
    InvModeClearUnitItemUpdates(m_player);
    Sent();
    return item;
  }
};

TEST_F(ItemDurability, TheRegenerationPace) {
  // The expected delays fit 2500 / rate + 1 with a floor of 125: rate 10 gives 251, while rate 100
  // would give 26 and is raised to 125. A rate of zero or less gives 0, no delay at all.
  struct Case {
    i64 rate, delay;
  } cases[] = {{10, 251}, {100, 125}, {2500, 125}, {1, 2501}, {0, 0}, {-5, 0}, {0x7FFFFFFF, 125}};
  for (const Case& c : cases) EXPECT_EQ(ItemModeRegenerationDelay(c.rate), c.delay) << c.rate;
}

TEST_F(ItemDurability, APointRegainedSchedulesTheNextUntilFull) {
  // The kit's sword is its item with durability.
  Unit* helm = Wear("swd", 4);
  ASSERT_NE(helm, nullptr);
  if (StatsGetUnitMaxDurability(helm) == 0) StatsSetUnitStat(helm, kStatMaxDurability, 250, 0);
  ASSERT_TRUE(ITEMSHasDurability(helm));
  const i32 most = StatsGetUnitMaxDurability(helm);
  // The test starts two points below the maximum, which must leave a durability above zero.
  ASSERT_GT(most, 2);
  StatsSetUnitStat(helm, kStatDurability, most - 2, 0);
  StatsSetUnitStat(helm, kStatDurabilityRate, 10, 0);
  const i32 frame = static_cast<i32>(m_game->nFrame);
  ItemModeRegenerateItem(m_game, helm);
  EXPECT_EQ(StatsGetUnitStat(helm, kStatDurability, 0), most - 1);
  // Still one point short of full, so the next event is set 251 frames on, the delay for rate 10.
  EXPECT_EQ(EventGetNextFrameOfType(helm, 3), frame + 251);
  ItemModeRegenerateItem(m_game, helm);
  EXPECT_EQ(StatsGetUnitStat(helm, kStatDurability, 0), most);
  // Full: the point is not taken and no further event comes.
  EventRemoveUnitEventsOfType(m_game, helm, 3, 0);
  ItemModeRegenerateItem(m_game, helm);
  EXPECT_EQ(StatsGetUnitStat(helm, kStatDurability, 0), most);
  EXPECT_EQ(EventGetNextFrameOfType(helm, 3), 0);
  // Something schedules it anew: the item's regeneration starts again.
  StatsSetUnitStat(helm, kStatDurability, most - 1, 0);
  ItemsStartRegenTimers(m_game, helm);
  // No frame has been run, so the expected frame still counts from the one read at the start.
  EXPECT_EQ(EventGetNextFrameOfType(helm, 3), frame + 251);
}

TEST_F(ItemDurability, ABrokenWornItemStopsCountingUntilRestored) {
  StatsSetUnitStat(m_player, STATS_MAXHP, 200 * kPoint, 0);
  StatsSetUnitStat(m_player, STATS_HITPOINTS, 200 * kPoint, 0);
  Unit* helm = OnCursor("cap");
  ASSERT_NE(helm, nullptr);
  // Set before the helm is worn, so equipping it lifts the maximum from 200 to 300 points.
  StatsSetUnitStat(helm, STATS_MAXHP, 100 * kPoint, 0);
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 1, nullptr));
  ASSERT_EQ(MaxLife(), 300 * kPoint);
  Sent();

  ItemModeBreakItem(m_game, m_player, helm);
  EXPECT_TRUE(ITEMSDataTestFlags(helm, ITEM_MODE_FLAG_DISABLED));
  // The helm is still on the body, but its 100 points no longer count.
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  EXPECT_EQ(StatsGetUnitStat(helm, kStatDurability, 0), 0);
  EXPECT_EQ(m_player->wPendingEvent, 9);
  bool told = false;
  for (const auto& m : Sent()) told |= m[0] == 0x3E;
  EXPECT_TRUE(told);

  ItemModeRestoreItem(m_game, m_player, helm);
  EXPECT_FALSE(ITEMSDataTestFlags(helm, ITEM_MODE_FLAG_DISABLED));
  EXPECT_TRUE(ITEMSDataTestFlags(helm, ITEM_MODE_FLAG_RESTORED));
  EXPECT_EQ(MaxLife(), 300 * kPoint);
  EXPECT_EQ(StatsGetUnitStat(helm, kStatDurability, 0), StatsGetUnitMaxDurability(helm));
}

TEST_F(ItemDurability, RechargingFillsEachChargedSkill) {
  Unit* staff = OnCursor("tsw");
  ASSERT_NE(staff, nullptr);
  const BooksRecord* book = DataTablesGetBooksRecord(0);
  ASSERT_NE(book, nullptr);
  // The layer keeps the skill id above the low nStatParamLevelBits bits and 3 within them; with 6
  // such bits, skill 5 would give 5 * 64 + 3 = 323.
  const i32 layer = (book->nBookSkill << sgptDataTables->nStatParamLevelBits) + 3;
  // The maximum sits above the low byte and the current charges in it: 10 * 256 + 3 is 3 of 10.
  // Filled, it reads 10 * 256 + 10 = 2570.
  StatsSetUnitStat(staff, kStatCharged, 10 * 256 + 3, layer);
  Sent();
  EXPECT_EQ(ItemModeRechargeItem(m_game, m_player, staff), 1);
  EXPECT_EQ(StatsGetUnitStat(staff, kStatCharged, layer), 2570);
  i32 told = 0;
  for (const auto& m : Sent()) told += m[0] == 0x3E;
  EXPECT_EQ(told, 1);
  // Full now: nothing more to fill.
  EXPECT_EQ(ItemModeRechargeItem(m_game, m_player, staff), 0);
  // A null item is accepted and counts as nothing to fill.
  EXPECT_EQ(ItemModeRechargeItem(m_game, m_player, nullptr), 0);
}

}  // namespace
}  // namespace srvtest
