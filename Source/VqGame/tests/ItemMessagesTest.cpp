// The client's item requests through the dispatcher: each message's length,
// the items it names and the player's situation checked before one item mode
// runs, and the codes a refusal gives.
#include "ItemModeKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace srvtest {
namespace {

class ItemMessages : public ItemModeKit {
 protected:
  // A message of the id: each field a u32 (or a byte / u16 when given so).
  struct Field {
    u32 value;
    u8 bytes = 4;
  };
  i32 Send(u8 id, std::initializer_list<Field> fields, i32 pad = 0) {
    std::vector<u8> m{id};
    for (const Field& f : fields)
      for (u8 i = 0; i < f.bytes; ++i) m.push_back(static_cast<u8>(f.value >> (8 * i)));
    m.insert(m.end(), static_cast<size_t>(pad), 0);
    return PlrMsgDispatch(m_game, m_player, m.data(), static_cast<i32>(m.size()));
  }
  Unit* Cursor() { return INVENTORYGetCursorItem(m_player->pInventory); }
};

TEST_F(ItemMessages, PlacingTheCursorItemFollowsThePageRules) {
  Unit* cap = OnCursor("cap");
  ASSERT_NE(cap, nullptr);
  const u32 id = cap->dwUnitId;
  struct Case {
    u32 page;
    i32 result;
  } cases[] = {{1, 2}, {2, 3}, {5, 2}, {0x7FFFFFFF, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Send(0x18, {{id}, {0}, {0}, {c.page}}), c.result) << c.page;
    EXPECT_EQ(Cursor(), cap) << c.page;
  }
  // A cell off the grid: the placement fails, 3, and the cursor item keeps
  // its page.
  const u8 page = ITEMSDataGetPage(cap);
  EXPECT_EQ(Send(0x18, {{id}, {0x7FFFFFF0}, {0}, {3}}), 3);
  EXPECT_EQ(Cursor(), cap);
  EXPECT_EQ(ITEMSDataGetPage(cap), page);
  EXPECT_EQ(Send(0x18, {{id}, {2}, {1}, {0}}), 0);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(Cursor(), nullptr);

  // Picked again while the cursor holds an item: 0x5A kind 14, 2.
  OnCursor("rin");
  Sent();
  EXPECT_EQ(Send(0x19, {{id}}), 2);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 0x5A);
  EXPECT_EQ(sent[0][1], 14);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
}

TEST_F(ItemMessages, TheStashNeedsATown) {
  Unit* cap = OnCursor("cap");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(Send(0x18, {{cap->dwUnitId}, {0}, {0}, {4}}), 0);
  EXPECT_EQ(ITEMSDataGetPage(cap), 4);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  // Picked from the stash by a player who is not busy (nothing held, no
  // interaction): he may take only from page 0, and the mode's report of a
  // wrong request gives 3.
  ASSERT_EQ(Cursor(), nullptr);
  ASSERT_FALSE(PlayerIsBusy(m_player));
  EXPECT_EQ(Send(0x19, {{cap->dwUnitId}}), 3);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(Cursor(), nullptr);
  // So does a stored item that cannot be used.
  Unit* ring = Stored("rin");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(Send(0x20, {{ring->dwUnitId}, {static_cast<u32>(UnitGetX(m_player))}, {static_cast<u32>(UnitGetY(m_player))}}),
            3);
  EXPECT_EQ(ring->dwMode, ITEM_MODE_STORED);
  // The same room counted as a level outside town.
  Change(&UnitGetRoom(m_player)->ptDrlgRoom->ptDrlgLevel->eLevelId, i32{2});
  Unit* helm = OnCursor("cap");
  EXPECT_EQ(Send(0x18, {{helm->dwUnitId}, {0}, {0}, {4}}), 3);
  EXPECT_EQ(Cursor(), helm);
}

TEST_F(ItemMessages, ATomeStackedOntoAnotherAddsItsScrollsAndCharges) {
  Unit* tome = Stored("tbk", 12);
  ASSERT_NE(tome, nullptr);
  Skill* skill = SkillsGetSkillByIdAndOwner(m_player, ItemModeGetBookSkill(tome), -1);
  ASSERT_NE(skill, nullptr);
  const i32 charges = SkillsGetQuantity(skill);
  Unit* second = OnCursor("tbk");
  StatsSetUnitStat(second, kStatQuantity, 5, 0);
  const u32 secondId = second->dwUnitId;
  EXPECT_EQ(Send(0x21, {{secondId}, {tome->dwUnitId}}), 0);
  EXPECT_EQ(StatsGetUnitStat(tome, kStatQuantity, 0), 17);
  EXPECT_EQ(SkillsGetQuantity(skill), charges + 5);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, secondId), nullptr);
  EXPECT_EQ(Cursor(), nullptr);
}

TEST_F(ItemMessages, BodyLocationsAndHandsAreChecked) {
  Unit* sword = OnCursor("dag");
  ASSERT_NE(sword, nullptr);
  const u32 id = sword->dwUnitId;
  EXPECT_EQ(Send(0x1A, {{id}, {11, 1}}, 3), 2);
  EXPECT_EQ(Send(0x1A, {{id}, {0, 1}}, 3), 2);
  EXPECT_EQ(Send(0x1E, {{id}, {3, 1}}, 3), 3);
  EXPECT_EQ(Send(0x1E, {{id}, {4, 1}}, 3), 1);
  EXPECT_EQ(Send(0x1C, {{0x10, 2}}), 2);
  EXPECT_EQ(Cursor(), sword);
  EXPECT_EQ(Send(0x1A, {{id}, {4, 1}}, 3), 0);
  EXPECT_EQ(sword->dwMode, ITEM_MODE_BODY);
  EXPECT_EQ(Send(0x1C, {{4, 2}}), 0);
  EXPECT_EQ(Cursor(), sword);
}

TEST_F(ItemMessages, StacksBeltAndWeaponSets) {
  Unit* potion = OnCursor("hp1");
  ASSERT_NE(potion, nullptr);
  const u32 id = potion->dwUnitId;
  EXPECT_EQ(Send(0x21, {{id}, {id}}), 3);
  EXPECT_EQ(Send(0x23, {{id}, {16}}), 3);
  EXPECT_EQ(Send(0x22, {{id}}), 3);
  EXPECT_EQ(Send(0x23, {{id}, {1}}), 0);
  EXPECT_EQ(potion->dwMode, ITEM_MODE_BELT);
  EXPECT_EQ(Send(0x24, {{id}}), 0);
  EXPECT_EQ(Cursor(), potion);
  EXPECT_EQ(Send(0x24, {{id}}), 1);  // no longer in the belt

  m_game->bExpansion = 0;
  EXPECT_EQ(Send(0x60, {}), 3);
}

TEST_F(ItemMessages, BeltFromInventoryTakesAFreePositionOnly) {
  // A belt of every usable position full.
  const i32 boxes = ItemModeBeltBoxes(nullptr);
  ASSERT_GT(boxes, 0);
  std::vector<Unit*> belt;
  for (i32 p = 0; p < boxes; ++p) {
    Unit* it = OnCursor("hp1");
    ASSERT_EQ(ItemModePutInBelt(m_game, m_player, it->dwUnitId, p, 0, nullptr), 1);
    belt.push_back(it);
  }
  Unit* potion = Stored("hp1");
  ASSERT_NE(potion, nullptr);
  const u32 id = potion->dwUnitId;
  EXPECT_EQ(Send(0x63, {{id}}), 0);
  EXPECT_EQ(potion->dwMode, ITEM_MODE_STORED);

  BOOL out = 0;
  ASSERT_EQ(ItemModeTakeFromBelt(m_game, m_player, belt[0]->dwUnitId, &out), 1);
  ItemModeDropCursorItem(m_game, m_player, Cursor());
  Sent();
  EXPECT_EQ(Send(0x63, {{id}}), 0);
  EXPECT_EQ(potion->dwMode, ITEM_MODE_BELT);
  bool action14 = false;
  for (const auto& m : Sent()) action14 |= m[0] == 0x9C && m[NetMsgItemAction::kAction] == 14;
  EXPECT_TRUE(action14);
  Unit* ring = Stored("rin");
  EXPECT_EQ(Send(0x63, {{ring->dwUnitId}}), 2);
}

TEST_F(ItemMessages, EveryLengthButItsOwnGives3AndMovesNothing) {
  Unit* stored = Stored("rin");
  Unit* held = OnCursor("hp1");
  ASSERT_TRUE(stored && held);
  const u8 ids[] = {0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21,
                    0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x60, 0x63};
  for (u8 id : ids) {
    u8 m[32] = {id};
    KStore32(m + 1, held->dwUnitId);
    KStore32(m + 5, stored->dwUnitId);
    const u32 own = NetGetClientMessageSize(m, sizeof m);
    for (i32 length = 1; length < static_cast<i32>(sizeof m); ++length) {
      if (static_cast<u32>(length) == own) continue;
      EXPECT_EQ(PlrMsgDispatch(m_game, m_player, m, length), 3) << std::hex << +id << " " << length;
    }
  }
  EXPECT_EQ(Cursor(), held);
  EXPECT_EQ(stored->dwMode, ITEM_MODE_STORED);
}

}  // namespace
}  // namespace srvtest
