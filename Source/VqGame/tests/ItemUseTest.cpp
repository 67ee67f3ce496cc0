// Using items: a belt potion used and its column packed, tomes used from the
// grid and on another item, and what a tome or scroll without a books row
// (a value from a save file) does: nothing.
#include "ItemModeKit.h"
#include "VqCommon/SKILLS/SkillList.h"

namespace srvtest {
namespace {

class ItemUse : public ItemModeKit {
 protected:
  static constexpr i32 kStatQuantity = 70;
  Unit* InBelt(const char* code, i32 position) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    EXPECT_EQ(ItemModePutInBelt(m_game, m_player, item->dwUnitId, position, 0, nullptr), 1) << position;
    InvModeClearUnitItemUpdates(m_player);
    return item;
  }
  Unit* Stored(const char* code, i32 quantity) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    StatsSetUnitStat(item, kStatQuantity, quantity, 0);
    EXPECT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__)) << code;
    InvModeClearUnitItemUpdates(m_player);
    Sent();
    return item;
  }
  Unit* At(i32 position) { return INVENTORYGetBeltItem(m_player->pInventory, position); }
  i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }
  i32 Charges(Unit* item) {
    Skill* s = SkillsGetSkillByIdAndOwner(m_player, ItemModeGetBookSkill(item), -1);
    return s ? SkillsGetQuantity(s) : -1;
  }
  // The ids of the messages sent since the last call.
  std::vector<u8> Ids() {
    std::vector<u8> out;
    for (const auto& m : Sent()) out.push_back(m[0]);
    return out;
  }
  static bool Has(const std::vector<u8>& ids, u8 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

TEST_F(ItemUse, ABeltPotionUsedPacksItsColumn) {
  Unit* used = InBelt("hp1", 2);
  Unit* a = InBelt("hp1", 6);
  Unit* b = InBelt("hp1", 10);
  Unit* c = InBelt("hp1", 14);
  ASSERT_TRUE(used && a && b && c);
  const u32 usedId = used->dwUnitId;
  Sent();
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseBeltItem(m_game, m_player, usedId, 0, 0, &out, 0), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, usedId), nullptr);
  EXPECT_EQ(At(2), a);
  EXPECT_EQ(At(6), b);
  EXPECT_EQ(At(10), c);
  EXPECT_EQ(At(14), nullptr);
  EXPECT_TRUE(Has(Ids(), 0x9C));

  // With the hireling option in a game without the expansion the player
  // himself drinks it.
  m_game->bExpansion = 0;
  EXPECT_EQ(ItemModeUseBeltItem(m_game, m_player, a->dwUnitId, 0, 0, &out, 1), 1);
  EXPECT_EQ(At(2), b);
}

TEST_F(ItemUse, ATomeGivesOneScrollPerUseAndAnEmptyOneNothing) {
  Unit* tome = Stored("tbk", 2);
  ASSERT_NE(tome, nullptr);
  const i32 charges = Charges(tome);
  ASSERT_GE(charges, 2);
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 1);
  EXPECT_EQ(Quantity(tome), 1);
  EXPECT_EQ(Charges(tome), charges - 1);
  const auto ids = Ids();
  EXPECT_TRUE(Has(ids, 0x3E));
  EXPECT_TRUE(Has(ids, 0x7C));
  EXPECT_TRUE(Has(ids, 0x22));

  StatsSetUnitStat(tome, kStatQuantity, 0, 0);
  EXPECT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(Ids().empty());

  // Used on another item, the empty tome only answers with 0x7C.
  Unit* target = Stored("rin", 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, tome->dwUnitId, &out), 0);
  EXPECT_EQ(Ids(), std::vector<u8>{0x7C});
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, tome->dwUnitId), nullptr);
}

TEST_F(ItemUse, AScrollUsedOnAnItemIsUsedUp) {
  Unit* target = Stored("rin", 0);
  Unit* scroll = Stored("isc", 0);
  ASSERT_TRUE(target && scroll);
  const u32 id = scroll->dwUnitId;
  BOOL out = 0;
  ASSERT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, id, &out), 1);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
  // An item used on itself, or on an item gone, is refused.
  Unit* other = Stored("isc", 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, other->dwUnitId, other->dwUnitId, &out), 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, 0xFFFF0, other->dwUnitId, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, other->dwUnitId), nullptr);
}

TEST_F(ItemUse, ATomeWithoutABooksRowIsNotUsed) {
  Unit* tome = Stored("tbk", 3);
  Unit* target = Stored("rin", 0);
  ASSERT_TRUE(tome && target);
  ITEMSSetSuffix(tome, 999, 0);
  BOOL out = 0;
  EXPECT_EQ(ItemModeUseStoredItem(m_game, m_player, tome->dwUnitId, 0, 0, &out), 0);
  EXPECT_EQ(ItemModeUseItemOnItem(m_game, m_player, target->dwUnitId, tome->dwUnitId, &out), 0);
  EXPECT_EQ(Quantity(tome), 3);
}

TEST_F(ItemUse, IdentifyingMarksOnceAndTellsTheClient) {
  Unit* ring = Stored("rin", 0);
  ASSERT_NE(ring, nullptr);
  ITEMSDataSetFlags(ring, ITEMFLAG_IDENTIFIED, 0);
  ItemModeIdentifyItem(m_game, m_player, ring);
  EXPECT_TRUE(ITEMSDataTestFlags(ring, ITEMFLAG_IDENTIFIED));
  EXPECT_FALSE(Announced().empty());
  ItemModeIdentifyItem(m_game, m_player, ring);
  EXPECT_TRUE(Announced().empty());
}

}  // namespace
}  // namespace srvtest
