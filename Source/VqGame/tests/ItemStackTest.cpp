// Stacks, scrolls and tomes: stacks merged up to their maximum, scrolls put
// into tomes of their kind, and a tome's or scroll's charges following what
// the player carries, the first tome teaching its skill.
#include "ItemModeKit.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqGame/SKILLS/Skills.h"

namespace srvtest {
namespace {

class ItemStack : public ItemModeKit {
 protected:
  Skill* Own(Unit* item) {
    const i32 skill = ItemModeGetBookSkill(item);
    return skill < 0 ? nullptr : SkillsGetSkillByIdAndOwner(m_player, skill, -1);
  }
  i32 Charges(Unit* item) {
    Skill* s = Own(item);
    return s ? SkillsGetQuantity(s) : -1;
  }
  i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }
  // The (skill, charges) of each 0x22 sent since the last call.
  std::vector<std::pair<u16, u8>> ChargeMessages() {
    std::vector<std::pair<u16, u8>> out;
    for (const auto& m : Sent())
      if (m[0] == 0x22) out.emplace_back(static_cast<u16>(m[NetMsgSkillItemInfo::kWord] | (m[NetMsgSkillItemInfo::kWord + 1] << 8)), m[NetMsgSkillItemInfo::kByte]);
    return out;
  }
};

TEST_F(ItemStack, TheFirstTomeTeachesItsSkillAndASecondAddsItsScrolls) {
  Unit* tome = OnCursor("tbk");
  ASSERT_NE(tome, nullptr);
  const i32 skill = ItemModeGetBookSkill(tome);
  ASSERT_GT(skill, 0);
  // A player who never had the skill.
  SkillsSetLevel(m_player, skill, 0, 1, 0, 0);
  ASSERT_EQ(Own(tome), nullptr);
  StatsSetUnitStat(tome, kStatQuantity, 12, 0);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, tome, 0, 0, __FILE__, __LINE__));
  ASSERT_NE(Own(tome), nullptr);
  EXPECT_EQ(Charges(tome), 12);
  EXPECT_EQ(ChargeMessages(), (std::vector<std::pair<u16, u8>>{{static_cast<u16>(skill), 12}}));

  // A second tome of the kind picked up goes into the first.
  Unit* second = OnGround("tbk");
  StatsSetUnitStat(second, kStatQuantity, 5, 0);
  const u32 secondId = second->dwUnitId;
  BOOL out = 0;
  EXPECT_EQ(ItemModeAutoPickUp(m_game, m_player, secondId, &out), 0);
  EXPECT_EQ(Quantity(tome), 17);
  EXPECT_EQ(Charges(tome), 17);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, secondId), nullptr);

  // Taken out, the tome takes its charges with it and any hand its skill.
  SkillsSetActiveSkill(m_player, 0, skill, 0xFFFFFFFFu);
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, m_player, tome->dwUnitId, &out, 1, 0, nullptr, 0));
  EXPECT_EQ(Charges(tome), 0);
  EXPECT_EQ(m_player->pSkills->pRightSkill, nullptr);
}

TEST_F(ItemStack, MergingStopsAtTheMaximum) {
  Unit* target = Stored("aqv", 0);
  ASSERT_NE(target, nullptr);
  const i32 most = ITEMSGetMaxStack(target);
  ASSERT_GT(most, 30);
  StatsSetUnitStat(target, kStatQuantity, most - 10, 0);
  Unit* moved = OnCursor("aqv");
  StatsSetUnitStat(moved, kStatQuantity, 30, 0);
  BOOL out = 0;
  ASSERT_EQ(ItemModeStackItems(m_game, m_player, moved->dwUnitId, target->dwUnitId, &out), 1);
  EXPECT_EQ(Quantity(target), most);
  EXPECT_TRUE(ITEMSDataTestFlags(target, ITEM_MODE_FLAG_STACK_FULL));
  EXPECT_EQ(Quantity(moved), 20);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), moved);

  // A stack that fits is used up; the cursor is empty.
  StatsSetUnitStat(target, kStatQuantity, 10, 0);
  const u32 movedId = moved->dwUnitId;
  ASSERT_EQ(ItemModeStackItems(m_game, m_player, movedId, target->dwUnitId, &out), 1);
  EXPECT_EQ(Quantity(target), 30);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, movedId), nullptr);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
}

TEST_F(ItemStack, RefusedRequestsChangeNothing) {
  Unit* tome = Stored("tbk", 3);
  Unit* other = Stored("ibk", 3);
  Unit* scroll = OnCursor("isc");
  ASSERT_TRUE(tome && other && scroll);
  ASSERT_NE(ITEMSGetSuffix(tome, 0), ITEMSGetSuffix(scroll, 0));
  struct Case {
    const char* what;
    u32 first, second;
    bool stack;
    i32 result;
    BOOL out;
  };
  const Case cases[] = {
      {"an item onto itself", scroll->dwUnitId, scroll->dwUnitId, true, 0, 1},
      {"onto a missing item", scroll->dwUnitId, 0xFFFF0, true, 0, 1},
      {"a scroll into a tome of another kind", scroll->dwUnitId, tome->dwUnitId, false, 0, 1},
      {"a tome into a tome", other->dwUnitId, tome->dwUnitId, false, 0, 1},
      {"a scroll into a scroll", scroll->dwUnitId, scroll->dwUnitId, false, 0, 1},
  };
  for (const Case& c : cases) {
    BOOL out = 7;
    const i32 r = c.stack ? ItemModeStackItems(m_game, m_player, c.first, c.second, &out)
                          : ItemModeStoreScrollInTome(m_game, m_player, c.first, c.second, &out);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(Quantity(tome), 3) << c.what;
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), scroll) << c.what;
  }
  // Its own tome takes it, one charge more.
  const i32 before = Charges(other);
  BOOL out = 0;
  ASSERT_EQ(ItemModeStoreScrollInTome(m_game, m_player, scroll->dwUnitId, other->dwUnitId, &out), 1);
  EXPECT_EQ(Quantity(other), 4);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  EXPECT_EQ(Charges(other), before < 0 ? -1 : before + 1);
}

TEST_F(ItemStack, AKindWithoutABooksRowHasNoSkill) {
  Unit* tome = OnCursor("tbk");
  ASSERT_NE(tome, nullptr);
  ITEMSSetSuffix(tome, 999, 0);
  EXPECT_FALSE(ItemModeHasBooksRow(tome));
  EXPECT_EQ(ItemModeGetBookSkill(tome), -1);
  EXPECT_EQ(ItemModeGetBookSkillStrict(tome), -1);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, tome, 0, 0, __FILE__, __LINE__));
  EXPECT_TRUE(ChargeMessages().empty());
}

}  // namespace
}  // namespace srvtest
