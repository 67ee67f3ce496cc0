// The cube: the recipe its contents meet (count, quantities, items counted
// once, the date), the outputs made in the cube with the inputs gone, and
// the cases that leave the cube as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/PLAYER/PlrCube.h"

namespace srvtest {
namespace {

// A recipe from its cells as the table writes them.
struct Recipe {
  i32 inputs;
  std::vector<std::string> in;
  std::vector<std::string> out;
  u8 op = 0;
  i32 param = 0, value = 0;
  u8 level = 0;  // the outputs' fixed level
};

class CubeTransmute : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
    m_savedTable = sgptCubeMain;
    m_savedCount = sgnCubeMain;
  }
  void TearDown() override {
    sgptCubeMain = m_savedTable;
    sgnCubeMain = m_savedCount;
    PlrCubeSetDate(0, 0);
    ItemKit::TearDown();
  }
  // The recipes in place of the kit's, for this test.
  void Use(const std::vector<Recipe>& recipes) {
    m_table.assign(recipes.size(), CubeMainRecord{});
    for (size_t i = 0; i < recipes.size(); ++i) {
      CubeMainRecord& r = m_table[i];
      r.nEnabled = 1;
      r.nClass = 0xFF;
      r.nNumInputs = static_cast<u8>(recipes[i].inputs);
      r.nOp = recipes[i].op;
      r.nParam = recipes[i].param;
      r.nValue = recipes[i].value;
      for (size_t k = 0; k < recipes[i].in.size(); ++k)
        ASSERT_TRUE(CubeParseInput(recipes[i].in[k].c_str(), &r.aInputs[k])) << recipes[i].in[k];
      for (size_t k = 0; k < recipes[i].out.size(); ++k)
      {
        ASSERT_TRUE(CubeParseOutput(recipes[i].out[k].c_str(), &r.aOutputs[k])) << recipes[i].out[k];
        r.aOutputs[k].nLvl = recipes[i].level;
      }
    }
    sgptCubeMain = m_table.data();
    sgnCubeMain = static_cast<i32>(m_table.size());
  }
  Unit* Put(const char* code, i32 quality = 2) {
    Unit* item = Make(code, quality, 10, 1 + m_made, 7 + m_made);
    ++m_made;
    EXPECT_NE(item, nullptr) << code;
    if (!item) return nullptr;
    EXPECT_EQ(ItemModeAutoPlaceInPage(m_game, m_player, item, 0, CUBE_PAGE, __FILE__, __LINE__), 1) << code;
    return item;
  }
  // The codes in the cube, in list order.
  std::vector<std::string> Cube() {
    std::vector<std::string> out;
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) out.push_back(vqsrv::ItemCodeText(ITEMSGetCode(it)));
    std::sort(out.begin(), out.end());
    return out;
  }
  Unit* First(const char* code) {
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE &&
          vqsrv::ItemCodeText(ITEMSGetCode(it)) == code)
        return it;
    return nullptr;
  }
  Unit* m_player = nullptr;
  std::vector<CubeMainRecord> m_table;
  CubeMainRecord* m_savedTable = nullptr;
  i32 m_savedCount = 0;
  u32 m_made = 0;
};

using Codes = std::vector<std::string>;

TEST_F(CubeTransmute, TheContentsMeetTheFirstRecipeOfTheirCountAndQuantities) {
  struct Case {
    const char* name;
    Codes put;
    Codes after;
  };
  // Three healing potions to a mana potion; two helms of one kind to a
  // ring; a helm and any other item to an amulet.
  const std::vector<Recipe> recipes = {
      {3, {"hp1,qty=3"}, {"mp1"}},
      {2, {"cap,qty=2"}, {"rin"}},
      {2, {"helm", "helm"}, {"amu"}},
  };
  const Case cases[] = {
      {"three potions", {"hp1", "hp1", "hp1"}, {"mp1"}},
      {"one too many", {"hp1", "hp1", "hp1", "hp1"}, {"hp1", "hp1", "hp1", "hp1"}},
      {"one too few", {"hp1", "hp1"}, {"hp1", "hp1"}},
      {"two of quantity 2", {"cap", "cap"}, {"rin"}},
      {"two inputs of one type take two items", {"cap", "bhm"}, {"amu"}},
      {"a second item of no input", {"cap", "hp1"}, {"cap", "hp1"}},
  };
  for (const Case& c : cases) {
    Use(recipes);
    for (const std::string& code : c.put) Put(code.c_str());
    PlrCubeTransmute(m_game, m_player);
    Codes want = c.after;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Cube(), want) << c.name;
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it;) {
      Unit* next = INVENTORYGetNextItem(it);
      ItemModeRemoveItem(m_game, m_player, it, 0);
      it = next;
    }
  }
}

TEST_F(CubeTransmute, ADateRecipeWorksOnlyOnItsDays) {
  // Op 1: days param to value of the month; op 2: the day of the week.
  struct Case {
    u8 op;
    i32 param, value, day, weekday;
    bool made;
  };
  const Case cases[] = {{1, 1, 7, 7, 3, true}, {1, 1, 7, 8, 3, false}, {1, 1, 7, 1, 3, true},
                        {2, 0, 6, 9, 6, true}, {2, 0, 6, 9, 7, false}};
  for (const Case& c : cases) {
    Use({{1, {"cap"}, {"rin"}, c.op, c.param, c.value}});
    PlrCubeSetDate(c.day, c.weekday);
    Put("cap");
    PlrCubeTransmute(m_game, m_player);
    EXPECT_EQ(Cube(), Codes{c.made ? "rin" : "cap"}) << int(c.op) << " day " << c.day << " weekday " << c.weekday;
    ItemModeRemoveItem(m_game, m_player, INVENTORYGetFirstItem(m_player->pInventory), 0);
  }
}

TEST_F(CubeTransmute, ARecipeThatMakesOnlyAPortalLeavesTheInputs) {
  Use({{1, {"cap"}, {"Underworld Portal"}}});
  Put("cap");
  PlrCubeTransmute(m_game, m_player);
  EXPECT_EQ(Cube(), Codes{"cap"});
  EXPECT_EQ(PlrCubeFindRecipe(m_game, m_player), 0) << "the recipe met, yet nothing made";
}

// Qualities without affixes, so the sockets are the recipe's alone: its
// count up to what the item may hold. (The kit's items hold at most 2, under
// every quality's cap.)
TEST_F(CubeTransmute, ASocketOutputGivesItsCountUpToTheItemsMost) {
  for (const char* quality : {"nor", "hiq", "low"}) {
    for (const char* sock : {"sock=6", "sock=1"}) {
      Use({{1, {"hp1"}, {std::string("cap,") + sock + "," + quality}, 0, 0, 0, 40}});
      Put("hp1");
      PlrCubeTransmute(m_game, m_player);
      Unit* made = First("cap");
      ASSERT_NE(made, nullptr) << quality;
      const i32 asked = sock[5] - '0';
      EXPECT_EQ(StatsGetUnitStat(made, 194, 0), std::min(asked, ITEMSGetMaxSockets(made))) << quality << " " << sock;
      EXPECT_TRUE(ITEMSDataGetFlags(made) & ITEMFLAG_SOCKETED);
      ItemModeRemoveItem(m_game, m_player, made, 0);
    }
  }
}

}  // namespace
}  // namespace srvtest
