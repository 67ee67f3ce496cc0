// Items in the world: when ground items expire and the frame's sweep that
// removes them, removal from a player who still holds one, finding an item
// by code, durability wear and copies.
#include "ItemKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/ITEMS/Treasure.h"

namespace srvtest {
namespace {

class GroundItems : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
  }
  // The item on the ground at a free square by the player.
  void Ground(Unit* item) {
    WorldPoint at{UnitGetX(m_player), UnitGetY(m_player)};
    GameRoom* room = ItemsFindDropCoord(UnitGetRoom(m_player), &at, &at, 1, 0);
    ASSERT_NE(room, nullptr);
    // Held as a watching client holds it, so the frame never lets it go.
    DungeonSetRoomUnTileAllowed(room, 0);
    ItemsPlaceOnGround(m_game, 0, item, room, at.nX, at.nY);
  }
  Unit* m_player = nullptr;
};

TEST_F(GroundItems, ExpiryByKind) {
  m_game->nFrame = 1000;
  struct Case {
    const char* code;
    i32 quality;
    i32 gold;
    u32 want;
  } cases[] = {
      {"hlm", ITEM_QUALITY_MAGIC, 0, 31000}, {"rin", ITEM_QUALITY_UNIQUE, 0, 46000},
      {"gld", 2, 5000, 16000},               {"gld", 2, 20000, 46000},
      {"leg", 2, 0, 0},                      {"hlm", 2, 0, 16000},
  };
  for (const Case& c : cases) {
    Unit* item = Make(c.code, c.quality, 30, 1, 2);
    ASSERT_NE(item, nullptr) << c.code;
    ITEMSSetQuality(item, c.quality);
    if (c.gold) StatsSetUnitStat(item, STATS_GOLD, c.gold, 0);
    Ground(item);
    EXPECT_EQ(item->dwMode, ITEM_MODE_ON_GROUND);
    EXPECT_EQ(ITEMSGetItemData(item)->groundExpiry, c.want) << c.code << " " << c.quality;
    EXPECT_EQ(item->dwFlags & (ITEM_UNIT_FLAGS_GROUND | ITEM_UNIT_FLAG_GROUND_LIST),
              ITEM_UNIT_FLAGS_GROUND | ITEM_UNIT_FLAG_GROUND_LIST);
  }
}

TEST_F(GroundItems, TheFrameSweepRemovesWhatHasExpired) {
  m_game->nFrame = 100;
  Unit* gold = Make("gld", 2, 5, 1, 2);
  Unit* quest = Make("leg", 2, 5, 3, 4);
  ASSERT_NE(gold, nullptr);
  ASSERT_NE(quest, nullptr);
  Ground(gold);
  Ground(quest);
  const u32 goldId = gold->dwUnitId, questId = quest->dwUnitId;
  const i32 expires = static_cast<i32>(ITEMSGetItemData(gold)->groundExpiry);
  // The sweep runs every 1500 frames: the item goes at the first sweep at or
  // after its expiry, not before.
  const i32 sweep = (expires + 1499) / 1500 * 1500;
  while (m_game->nFrame < sweep) {
    SrvGameFrame(m_game);
    const bool there = SUnitFindUnit(m_game, UNIT_ITEM, goldId) != nullptr;
    ASSERT_EQ(there, m_game->nFrame < sweep) << m_game->nFrame;
  }
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, goldId), nullptr);
  EXPECT_NE(SUnitFindUnit(m_game, UNIT_ITEM, questId), nullptr) << "a quest item never expires";
}

TEST_F(GroundItems, RemovalClearsTheCursorFirstAndFindingHonoursTheDifficulty) {
  Unit* item = Make("hlm", 2, 5, 1, 2);
  ASSERT_NE(item, nullptr);
  ItemModePutOnCursor(m_game, m_player, item);
  ItemsRemoveItem(m_game, item);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);

  // A quest item with "questdiffcheck" counts only from its own difficulty up.
  m_game->bDifficulty = 2;
  Unit* leg = Make("leg", 2, 5, 3, 4);
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(Stat(leg, STATS_QUEST_ITEM_DIFFICULTY), 2);
  ItemModePutOnCursor(m_game, m_player, leg);
  EXPECT_EQ(ItemsFindByCode(m_game, m_player, ItemCode("leg ")), leg);
  StatsListSetStat(StatsGetListWithFlag(leg, 0x40), STATS_QUEST_ITEM_DIFFICULTY, 1, 0);
  EXPECT_EQ(ItemsFindByCode(m_game, m_player, ItemCode("leg ")), nullptr);
}

TEST_F(GroundItems, AThrowableWornOutLosesOneOfItsStack) {
  Change<u8>(&DataTablesGetItemsRecord(Row("tax"))->nDurability, 20);
  Unit* axes = Make("tax", 2, 10, 5, 6);
  ASSERT_NE(axes, nullptr);
  ASSERT_TRUE(ITEMSHasDurability(axes));
  StatsSetUnitStat(axes, STATS_QUANTITY, 2, 0);
  for (i32 round = 2; round >= 1; --round) {
    StatsSetUnitStat(axes, STATS_DURABILITY, 1, 0);
    // The wear roll draws from the owner's seed: wear until it lands.
    for (i32 k = 0; k < 1000 && Stat(axes, STATS_DURABILITY) == 1; ++k) ItemsWearDurability(m_game, m_player, axes);
    if (round == 2) {
      EXPECT_EQ(Stat(axes, STATS_QUANTITY), 1);
      EXPECT_EQ(Stat(axes, STATS_DURABILITY), StatsGetUnitMaxDurability(axes));
    } else {
      EXPECT_EQ(Stat(axes, STATS_QUANTITY), 0);
      EXPECT_EQ(Stat(axes, STATS_DURABILITY), 0);
    }
  }
}

TEST_F(GroundItems, ACopyIsTheSameItemAndMarksItsSource) {
  Unit* item = Make("hlm", 4, 20, 9, 10);
  ASSERT_NE(item, nullptr);
  Ground(item);
  Unit* copy = ItemsDuplicateForOwner(m_game, item, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->dwUnitId, item->dwUnitId);
  EXPECT_EQ(vqsrv::ItemLineBody(copy), vqsrv::ItemLineBody(item));
  EXPECT_TRUE(ITEMSDataTestFlags(item, ITEMFLAG_COPIED));
  EXPECT_EQ(UnitGetRoom(copy), UnitGetRoom(item));
}

}  // namespace
}  // namespace srvtest
