// The server's requirement check and the client's re-check over the same worn
// kit items in a running game: the items come from the server's item creation
// and are worn through its equipping; with random requirements on their rows
// and a random strength, dexterity and level for the player, the client
// switches off exactly the items the server's check refuses.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ItemCrossSide.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemEquip.h"

namespace vqtest {
namespace {

constexpr u32 kUnmet = 0x4000;
constexpr i32 kStrength = 0, kDexterity = 2, kLevel = 12;

class ItemEquipCrossSide : public ItemCrossSideGame {
 protected:
  void TearDown() override {
    for (auto& [row, kept] : m_kept) *row = kept;
    ItemCrossSideGame::TearDown();
  }
  // The item's row, kept to be put back.
  ItemsRecord* Row(u32 id) {
    Unit* item = FindClientUnit(id, UNIT_ITEM);
    ItemsRecord* row = item ? const_cast<ItemsRecord*>(ITEMSGetItemsRecord(item)) : nullptr;
    if (row) m_kept.emplace_back(row, *row);
    return row;
  }
  std::vector<std::pair<ItemsRecord*, ItemsRecord>> m_kept;
};

TEST_F(ItemEquipCrossSide, TheClientSwitchesOffExactlyTheItemsTheServerRefuses) {
  const struct {
    char code[5];
    i32 location;
  } worn[] = {{"hlm ", 1}, {"amu ", 2}, {"bdy ", 3}, {"lbw ", 4}, {"aqv ", 5},
              {"rin ", 6}, {"bts ", 9},  {"glv ", 10}};  // the bow and its arrows need each other
  // The start weapon goes from the arms into the grid: the arms take the
  // test's items.
  ASSERT_TRUE(OnServer([&](KGAMEDATA* game, Unit* player) {
    if (!ItemModeUnequipItem(game, player, 4, 0, nullptr)) return false;
    Unit* weapon = INVENTORYGetCursorItem(player->pInventory);
    return weapon && ItemModeAutoPlaceInPage(game, player, weapon, 0, 0, __FILE__, __LINE__) != 0;
  }));
  Arrived();
  std::vector<u32> ids;
  std::vector<ItemsRecord*> rows;
  for (const auto& w : worn) {
    const u32 id = Give(w.code, kCursor);
    ASSERT_NE(id, 0u) << w.code;
    ASSERT_TRUE(OnServer([&](KGAMEDATA* game, Unit* player) {
      return ItemModeEquipItem(game, player, id, w.location, 1, nullptr);
    })) << w.code;
    Arrived();
    Unit* held = FindClientUnit(id, UNIT_ITEM);
    ASSERT_NE(held, nullptr) << w.code;
    ASSERT_EQ(held->dwMode, static_cast<u32>(ITEM_MODE_BODY)) << w.code;
    ids.push_back(id);
    rows.push_back(Row(id));
    ASSERT_NE(rows.back(), nullptr) << w.code;
  }

  std::srand(94);
  auto roll = [](i32 n) { return std::rand() % n; };
  i32 refused = 0, met = 0;
  for (i32 round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // About half the requirements fall within the player's reach.
    for (ItemsRecord* row : rows) {
      row->nReqstr = static_cast<i16>(roll(3) ? 0 : 10 + roll(40));
      row->nReqdex = static_cast<i16>(roll(3) ? 0 : 10 + roll(40));
      row->nLevelreq = static_cast<u8>(roll(4) ? 0 : 1 + roll(4));
    }
    const i32 strength = 15 + roll(30), dexterity = 15 + roll(30), level = 1 + roll(4);
    OnServer([&](KGAMEDATA* game, Unit* player) {
      StatsSetUnitStat(player, kStrength, strength, 0);
      StatsSetUnitStat(player, kDexterity, dexterity, 0);
      StatsSetUnitStat(player, kLevel, level, 0);
      ItemModeRefreshItems(game, player, 1);
      return 0;
    });
    Arrived();
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(StatsGetUnitStat(own, kStrength, 0), strength);
    ASSERT_EQ(StatsGetUnitStat(own, kDexterity, 0), dexterity);
    ASSERT_EQ(StatsGetUnitStat(own, kLevel, 0), level);
    OnServer([&](KGAMEDATA* game, Unit* player) {
      for (std::size_t k = 0; k < ids.size(); ++k) {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, ids[k]);
        Unit* held = FindClientUnit(ids[k], UNIT_ITEM);
        EXPECT_NE(item, nullptr);
        EXPECT_NE(held, nullptr);
        if (!item || !held) continue;
        const bool serverRefuses = !ItemModeRequirementsMet(player, item);
        EXPECT_EQ(ITEMSDataTestFlags(item, kUnmet) != 0, serverRefuses) << worn[k].code << " on the server";
        EXPECT_EQ(ITEMSDataTestFlags(held, kUnmet) != 0, serverRefuses) << worn[k].code << " on the client";
        ++(serverRefuses ? refused : met);
      }
      return 0;
    });
  }
  // The rounds switched items both off and on.
  EXPECT_GT(refused, 20);
  EXPECT_GT(met, 20);
}

}  // namespace
}  // namespace vqtest
