// The cube: the recipe its contents meet (count, quantities, items counted
// once, the date), the outputs made in the cube with the inputs gone, and
// the cases that leave the cube as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "ItemKit.h"
#include "ObjectKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/ItemSocket.h"
#include "VqGame/PLAYER/PlrCube.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrStash.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace srvtest {
namespace {

// A recipe from its cells as the table writes them.
struct Recipe {
  // The number of items the cube must hold. It is given apart from the cells because one cell can
  // ask for several items: "hp1,qty=3" is a single cell with inputs 3.
  i32 inputs;
  std::vector<std::string> in;
  std::vector<std::string> out;
  // The op chooses how param and value are read. Ops 1 and 2 compare them with the date, op 28
  // looks at the item's stat 356, and with op 0 the contents alone decide.
  u8 op = 0;
  i32 param = 0, value = 0;
  u8 level = 0;  // the outputs' fixed level
};

// Each test swaps its own rows into the global recipe table with Use, fills the cube with Put,
// runs PlrCubeTransmute and reads the result back through Cube or First. Tests that loop over
// cases must empty the inventory between them, since leftovers would count towards the next
// recipe.
class CubeTransmute : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
    // Saved before a test can call Use, which points these globals into m_table. That vector dies
    // with the fixture, so TearDown has to put the kit's table back.
    m_savedTable = sgptCubeMain;
    m_savedCount = sgnCubeMain;
  }
  void TearDown() override {
    // Cleared after each test, whether or not it set a watch, so that no later test reports its
    // hooks to an earlier test's callback.
    QuestsSetScriptWatch(nullptr);
    sgptCubeMain = m_savedTable;
    sgnCubeMain = m_savedCount;
    // A day and weekday given by one test must not decide the date recipes of the next.
    PlrCubeSetDate(0, 0);
    ItemKit::TearDown();
  }
  // The recipes in place of the kit's, for this test.
  void Use(const std::vector<Recipe>& recipes) {
    // Every row starts from a zeroed record, so nothing of an earlier Use in the same test
    // survives. The assign may also move the storage, which is why the global pointer is set again
    // below.
    m_table.assign(recipes.size(), CubeMainRecord{});
    for (size_t i = 0; i < recipes.size(); ++i) {
      CubeMainRecord& r = m_table[i];
      r.nEnabled = 1;
      r.nClass = 0xFF;
      r.nNumInputs = static_cast<u8>(recipes[i].inputs);
      r.nOp = recipes[i].op;
      r.nParam = recipes[i].param;
      r.nValue = recipes[i].value;
      // Cells fill the record's slots in order, so a recipe may list no more inputs or outputs
      // than aInputs and aOutputs have room for.
      for (size_t k = 0; k < recipes[i].in.size(); ++k)
        ASSERT_TRUE(CubeParseInput(recipes[i].in[k].c_str(), &r.aInputs[k])) << recipes[i].in[k];
      for (size_t k = 0; k < recipes[i].out.size(); ++k)
      {
        ASSERT_TRUE(CubeParseOutput(recipes[i].out[k].c_str(), &r.aOutputs[k])) << recipes[i].out[k];
        // The recipe's one level goes to each of its outputs, after the parse so that the parse
        // cannot overwrite it.
        r.aOutputs[k].nLvl = recipes[i].level;
      }
    }
    // Reached only when every cell parsed. A failed ASSERT above returns from Use alone: the
    // globals then keep their former values and the test body goes on, marked as failed.
    sgptCubeMain = m_table.data();
    sgnCubeMain = static_cast<i32>(m_table.size());
  }
  // Makes an item and places it on the cube's page of the player's inventory. The last two
  // arguments of Make grow with m_made (1 and 7, then 2 and 8), so no two items of a test come
  // from the same pair. Returns null, with a failure recorded, when the item cannot be made.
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
    // Cube and inventory share one item list, so an item belongs to the cube only if it is stored
    // and its page is CUBE_PAGE.
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) out.push_back(vqsrv::ItemCodeText(ITEMSGetCode(it)));
    // Sorted so that the place of an item in the inventory list does not matter. Expected codes
    // must therefore be sorted as well before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  // With several items of one code in the cube, the earliest in the inventory list is returned;
  // with none, null.
  Unit* First(const char* code) {
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE &&
          vqsrv::ItemCodeText(ITEMSGetCode(it)) == code)
        return it;
    return nullptr;
  }
  // Every item of the player's, the cube emptied for the next case.
  void Empty() {
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it;) {
      // The next item is read before the removal, because afterwards the removed item can no
      // longer be relied on to lead to it.
      Unit* next = INVENTORYGetNextItem(it);
      ItemModeRemoveItem(m_game, m_player, it, 0);
      it = next;
    }
  }
  // Looks the property's row number up by its name. The caller has to check for a negative result
  // before using it as an index.
  static i32 Property(const char* name) {
    return ExcelIndexGetIndexFromStr(sgtDataTables.pPropertiesIndex, name, 0);
  }
  // The items held in the item's sockets.
  static i32 Socketed(Unit* item) { return item->pInventory ? INVENTORYGetItemCount(item->pInventory) : 0; }
  Unit* m_player = nullptr;
  // The storage behind sgptCubeMain after Use. Rows may be edited in place, but anything that
  // resizes the vector must set the global again.
  std::vector<CubeMainRecord> m_table;
  CubeMainRecord* m_savedTable = nullptr;
  i32 m_savedCount = 0;
  u32 m_made = 0;
};

using Codes = std::vector<std::string>;

// Row order matters here: two caps meet both the second recipe (two of "cap") and the third (two
// of "helm"), and the expected ring shows that the earlier row wins. A cap with a "bhm" fails the
// second and reaches the third. Four potions fail the recipe for three, so the count must match
// exactly.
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
    // Sorted in a copy, because the cases are const and Cube returns its codes sorted.
    Codes want = c.after;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Cube(), want) << c.name;
    // Whatever a case leaves, made or refused, has to go before the next one fills the cube.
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
  // Both ends of op 1's range count: with 1 to 7, days 1 and 7 work and day 8 does not. Weekday 3
  // would lie inside that range, so the refusal on day 8 shows that op 1 reads the day. In the op
  // 2 rows day 9 stays fixed while weekday 6 passes and 7 fails, so there the weekday decides.
  const Case cases[] = {{1, 1, 7, 7, 3, true}, {1, 1, 7, 8, 3, false}, {1, 1, 7, 1, 3, true},
                        {2, 0, 6, 9, 6, true}, {2, 0, 6, 9, 7, false}};
  for (const Case& c : cases) {
    Use({{1, {"cap"}, {"rin"}, c.op, c.param, c.value}});
    PlrCubeSetDate(c.day, c.weekday);
    Put("cap");
    PlrCubeTransmute(m_game, m_player);
    EXPECT_EQ(Cube(), Codes{c.made ? "rin" : "cap"}) << int(c.op) << " day " << c.day << " weekday " << c.weekday;
    // One item goes in and one is left in either outcome, so removing the first item empties the
    // inventory for the next case.
    ItemModeRemoveItem(m_game, m_player, INVENTORYGetFirstItem(m_player->pInventory), 0);
  }
}

TEST_F(CubeTransmute, ARecipeThatMakesOnlyAPortalLeavesTheInputs) {
  Use({{1, {"cap"}, {"Underworld Portal"}}});
  Put("cap");
  PlrCubeTransmute(m_game, m_player);
  EXPECT_EQ(Cube(), Codes{"cap"});
  // An untouched cap would also be the result of a recipe that never matched. Asking for the
  // recipe again, with the cap still in the cube, gives row 0 and rules that out.
  EXPECT_EQ(PlrCubeFindRecipe(m_game, m_player), 0) << "the recipe met, yet nothing made";
}

// Qualities without affixes, so the sockets are the recipe's alone: its
// count up to what the item may hold. (The kit's items hold at most 2, under
// every quality's cap.)
TEST_F(CubeTransmute, ASocketOutputGivesItsCountUpToTheItemsMost) {
  for (const char* quality : {"nor", "hiq", "low"}) {
    for (const char* sock : {"sock=6", "sock=1"}) {
      // Builds cells such as "cap,sock=6,nor". The numbers after them are op, param and value, all
      // 0, and an output level of 40.
      Use({{1, {"hp1"}, {std::string("cap,") + sock + "," + quality}, 0, 0, 0, 40}});
      Put("hp1");
      PlrCubeTransmute(m_game, m_player);
      Unit* made = First("cap");
      ASSERT_NE(made, nullptr) << quality;
      // The character after "sock=" is the count, so this works for a single digit only: '6' - '0'
      // is 6.
      const i32 asked = sock[5] - '0';
      // With an item that holds at most 2, sock=6 gives min(6, 2) = 2 sockets and sock=1 gives 1.
      // Stat 194 carries the count.
      EXPECT_EQ(StatsGetUnitStat(made, 194, 0), std::min(asked, ITEMSGetMaxSockets(made))) << quality << " " << sock;
      EXPECT_TRUE(ITEMSDataGetFlags(made) & ITEMFLAG_SOCKETED);
      // The potion was used up, so the made cap is all that has to go before the next pass.
      ItemModeRemoveItem(m_game, m_player, made, 0);
    }
  }
}

// What an input was before the transmutation freed it.
struct Before {
  i32 quality = 0, level = 0;
  u16 prefix = 0;
};

// Each case runs one recipe on one prepared input and hands the made item to its own check. The
// same two strength modifiers are put on every case's output, though only the checks that call
// strOf look at them.
TEST_F(CubeTransmute, OutputWordsShapeTheMadeItem) {
  const i32 strength = Property("str");
  ASSERT_GE(strength, 0);
  // The checks read the stat that the property row writes to, taken from the table rather than
  // assumed.
  const i32 strengthStat = sgtDataTables.ptProperties[strength].nStat[0];
  // The kit's gems fill sockets through their second type.
  Change(&DataTablesGetItemsRecord(Row("gmr"))->nType2, i16{53});
  struct Case {
    const char* name;
    Recipe recipe;
    const char* put;
    i32 quality;   // the input's
    i32 gems;      // socketed into the input first
    bool broken;   // the input broken first
    Codes after;
    // A std::function, because some checks capture strOf, which a plain function pointer could not
    // hold. It is called only when the made item was found.
    std::function<void(CubeTransmute*, Unit* made, const Before&)> check;
  };
  auto strOf = [strengthStat](Unit* u) { return StatsGetUnitStat(u, strengthStat, 0); };
  const std::vector<Case> cases = {
      {"mod rebuilds the input on the named item", {1, {"cap"}, {"bhm,mod"}}, "cap", 4, 0, false, {"bhm"},
       [](CubeTransmute*, Unit* made, const Before& b) {
         EXPECT_EQ(ITEMSGetQuality(made), b.quality);
         EXPECT_EQ(ITEMSGetPrefix(made, 0), b.prefix);
       }},
      {"mod with exc rebuilds a useitem on the exceptional form", {1, {"swd"}, {"useitem,mod,exc"}}, "swd", 4, 0,
       false, {"sw2"},
       [](CubeTransmute*, Unit* made, const Before& b) { EXPECT_EQ(ITEMSGetPrefix(made, 0), b.prefix); }},
      {"reg carries quality and level over to a usetype", {1, {"rin"}, {"usetype,reg"}}, "rin", 4, 0, false, {"rin"},
       [](CubeTransmute*, Unit* made, const Before& b) {
         EXPECT_EQ(ITEMSGetQuality(made), b.quality);
         EXPECT_EQ(ITEMSDataGetLevelId(made), b.level);
       }},
      {"a useitem keeps the socketed items", {1, {"cap"}, {"useitem"}}, "cap", 2, 1, false, {"cap"},
       [](CubeTransmute*, Unit* made, const Before&) { EXPECT_EQ(Socketed(made), 1); }},
      {"uns takes the socketed items out and they are lost", {1, {"cap"}, {"useitem,uns"}}, "cap", 2, 1, false,
       {"cap"}, [](CubeTransmute*, Unit* made, const Before&) { EXPECT_EQ(Socketed(made), 0); }},
      {"rem gives the socketed items back into the cube", {1, {"cap"}, {"useitem,rem"}}, "cap", 2, 1, false,
       {"cap", "gmr"}, [](CubeTransmute*, Unit* made, const Before&) { EXPECT_EQ(Socketed(made), 0); }},
      {"rep fills the durability", {1, {"swd"}, {"useitem,rep"}}, "swd", 2, 0, false, {"swd"},
       [](CubeTransmute*, Unit* made, const Before&) {
         // The input went in with durability 1, so equality with the maximum proves a repair only
         // if that maximum is above 1.
         EXPECT_GT(Stat(made, 73), 1);
         EXPECT_EQ(Stat(made, 72), Stat(made, 73));
       }},
      {"rep mends a broken item", {1, {"swd"}, {"useitem,rep"}}, "swd", 2, 0, true, {"swd"},
       [](CubeTransmute*, Unit* made, const Before&) {
         // This input went in with the broken flag set and durability 0; both must be undone.
         EXPECT_FALSE(ITEMSDataGetFlags(made) & ITEMFLAG_BROKEN);
         EXPECT_EQ(Stat(made, 72), Stat(made, 73));
       }},
      {"modifiers of chance 0 and 100 always apply", {1, {"hp1"}, {"cap,nor"}}, "hp1", 2, 0, false, {"cap"},
       [strOf](CubeTransmute*, Unit* made, const Before&) { EXPECT_EQ(strOf(made), 5 + 7); }},
      // A tempered copy takes a rare name pair; without both it takes no
      // modifiers either.
      {"tmp names the copy or bars its modifiers", {1, {"cap"}, {"useitem,tmp"}}, "cap", 2, 0, false, {"cap"},
       [strOf](CubeTransmute*, Unit* made, const Before&) {
         // Whether a name pair is found is left open, so the test accepts either outcome but ties
         // the parts together: with both names the quality is tempered and strength is 5 + 7 = 12,
         // without them the quality differs and strength is 0.
         const bool named = ITEMSGetRarePrefix(made) && ITEMSGetRareSuffix(made);
         EXPECT_EQ(ITEMSGetQuality(made) == CUBE_QUALITY_TEMPERED, named);
         EXPECT_EQ(strOf(made), named ? 12 : 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use({c.recipe});
    CubeMod* mods = m_table[0].aOutputs[0].aMods;
    // -1 leaves a slot without a modifier. 0 would not do, since it is a valid property row.
    for (i32 m = 0; m < NUM_CUBE_MODS; ++m) mods[m].nMod = -1;
    // Equal low and high figures leave nothing to roll, so the two modifiers add exactly 5 and 7.
    // The first has chance 0 and the second chance 100.
    mods[0] = {strength, 0, 5, 5, 0, 0};
    mods[1] = {strength, 0, 7, 7, 100, 0};
    Unit* input = Put(c.put, c.quality);
    ASSERT_NE(input, nullptr);
    for (i32 g = 0; g < c.gems; ++g) {
      // The input needs its socketed flag and a socket count before anything can be inserted. One
      // gem in two sockets leaves one free.
      ITEMSDataSetFlags(input, ITEMFLAG_SOCKETED, 1);
      ITEMSSetSocketCount(input, 2);
      // Made with Make and not Put: a gem lying in the cube would be a second item there, and the
      // one-input recipe would no longer match.
      Unit* gem = Make("gmr", 2, 1, 90 + g, 91 + g);
      ASSERT_NE(gem, nullptr);
      BOOL out = 0;
      ASSERT_EQ(ItemModeInsertIntoSocket(m_game, nullptr, gem->dwUnitId, input->dwUnitId, &out, 0, 0, 0, 0), 1);
    }
    if (c.broken) {
      ITEMSDataSetFlags(input, ITEMFLAG_BROKEN, 1);
      StatsSetUnitStat(input, 72, 0, 0);
    } else if (Stat(input, 73) > 1) {
      // Worn down to 1 so that a repair has something to restore. Items whose maximum, stat 73, is
      // 1 or less are left alone.
      StatsSetUnitStat(input, 72, 1, 0);
    }
    // Taken now because the input pointer must not be used once the transmutation has run.
    const Before before{ITEMSGetQuality(input), ITEMSDataGetLevelId(input), ITEMSGetPrefix(input, 0)};
    PlrCubeTransmute(m_game, m_player);
    Codes want = c.after;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Cube(), want);
    // The list is sorted, so a returned gem may stand before or after the made item. The check has
    // to get the item that is not the gem.
    if (Unit* made = First(want[0] == "gmr" ? want[1].c_str() : want[0].c_str())) c.check(this, made, before);
    else ADD_FAILURE() << "nothing made";
    Empty();
  }
}

// The transmuting game has difficulty 1. Under op 28 an item made for 0 is refused, while those
// made for 1 or 2 pass; op 0 takes the item made for 0 as well.
TEST_F(CubeTransmute, QuestItemsCountUnderOp28OnlyWhenMadeForTheDifficulty) {
  struct Case {
    u8 op;
    i32 madeFor;  // the item's stat 356
    bool made;
  };
  const Case cases[] = {{28, 0, false}, {28, 1, true}, {28, 2, true}, {0, 0, true}};
  for (const Case& c : cases) {
    Use({{1, {"leg"}, {"rin"}, c.op}});
    // Made in a game of that difficulty, transmuted in one of difficulty 1.
    m_game->bDifficulty = static_cast<u8>(c.madeFor);
    Unit* leg = Put("leg");
    ASSERT_NE(leg, nullptr);
    ASSERT_EQ(StatsGetUnitStat(leg, 356, 0), c.madeFor);
    m_game->bDifficulty = 1;
    PlrCubeTransmute(m_game, m_player);
    EXPECT_EQ(Cube(), Codes{c.made ? "rin" : "leg"}) << "op " << int(c.op) << " made for " << c.madeFor;
    Empty();
  }
}

std::vector<std::string>& HooksHeard() {
  // The hook callback captures nothing, so the names it hears go to a function static. That
  // outlives the test and is therefore cleared before use.
  static std::vector<std::string> heard;
  return heard;
}

TEST_F(CubeTransmute, TheSecretPortalAsksTheQuestsAndRefusedMakesNothing) {
  HooksHeard().clear();
  QuestsSetScriptWatch([](const char* hook) { HooksHeard().push_back(hook); });
  Use({{1, {"cap"}, {"Secret Portal"}}});
  Put("cap");
  // Zeroed first, so that the 20 expected below can only come from this transmutation.
  m_player->wPendingEvent = 0;
  PlrCubeTransmute(m_game, m_player);
  EXPECT_EQ(Cube(), Codes{"cap"});
  EXPECT_TRUE(HooksHeard().empty()) << "the quest's own portal row answers";
  EXPECT_EQ(m_player->wPendingEvent, 20) << "a player who has not finished the act's last quest is refused";
}

// Both rows take a cap, and only the first is spoiled. Getting the amulet shows that the search
// passed over the bad row and went on; a ring or an untouched cap would mean that it did not.
TEST_F(CubeTransmute, ARecipeNamingARowTheTablesLackIsPassedOver) {
  struct Case {
    const char* name;
    std::function<void(CubeMainRecord&)> spoil;
  };
  const Case cases[] = {
      {"an output item", [](CubeMainRecord& r) { r.aOutputs[0].wItem = 60000; }},
      {"an output type", [](CubeMainRecord& r) { r.aOutputs[0] = {}; r.aOutputs[0].nType = CUBE_OUTPUT_TYPE;
                                                 r.aOutputs[0].wItem = 60000; }},
      {"an input type", [](CubeMainRecord& r) { r.aInputs[0].wFlags = CUBE_IN_TYPE; r.aInputs[0].wItem = 60000; }},
      {"a named unique", [](CubeMainRecord& r) { r.aOutputs[0].wItemId = 60000; r.aOutputs[0].nQuality = 7; }},
      {"a quality past the last", [](CubeMainRecord& r) { r.aInputs[0].nQuality = 200; }},
  };
  for (const Case& c : cases) {
    Use({{1, {"cap"}, {"rin"}}, {1, {"cap"}, {"amu"}}});
    // The row is edited after Use, in the storage the global table points to, so the change is
    // seen at once.
    c.spoil(m_table[0]);
    Put("cap");
    PlrCubeTransmute(m_game, m_player);
    EXPECT_EQ(Cube(), Codes{"amu"}) << c.name;
    Empty();
  }
}

// The cube's contents are part of what a trade shows: while the player holds
// a trade's record the cube stays as it is.
TEST_F(CubeTransmute, ATradesRecordBarsTheTransmutation) {
  // The second pass repeats the set-up without a record, which shows that the record alone held
  // the first one back.
  for (const bool trading : {true, false}) {
    Use({{1, {"cap"}, {"rin"}}});
    Put("cap");
    alignas(16) u8 record[512] = {};
    UnitGetPlayerData(m_player)->pTradeRecord = trading ? reinterpret_cast<TradeRecord*>(record) : nullptr;
    PlrCubeTransmute(m_game, m_player);
    // The record lives only for this pass of the loop, so the player must let go of it before the
    // block ends.
    UnitGetPlayerData(m_player)->pTradeRecord = nullptr;
    EXPECT_EQ(Cube(), Codes{trading ? "cap" : "rin"}) << trading;
    Empty();
  }
}

// The kit's own recipes, each reachable by the contents it names.
TEST_F(CubeTransmute, TheKitsRecipesAreEachReachable) {
  // Use is not called here, so the table in force is the one the kit loaded.
  struct Case {
    const char* name;
    Codes put;
    Codes after;
    i32 day = 3;
  };
  const Case cases[] = {
      {"three healing potions", {"hp1", "hp1", "hp1"}, {"mp1"}},
      {"a sword and a gem", {"swd", "gmr"}, {"swd"}},
      {"a sword and a ring", {"swd", "rin"}, {"sw2"}},
      {"a ring and an amulet early in the month", {"rin", "amu"}, {"tch"}},
      {"a ring and an amulet late in the month", {"rin", "amu"}, {"amu", "rin"}, 9},
      {"a helm and a mana potion", {"cap", "mp1"}, {"cap"}},
      {"two caps", {"cap", "cap"}, {"blt"}},
      {"an amulet alone", {"amu"}, {"amu"}},
  };
  ASSERT_GE(DataTablesGetCubeMainCount(), 1);
  for (const Case& c : cases) {
    // Set for every case, so that day 9 of the late case does not carry over to those after it.
    PlrCubeSetDate(c.day, 2);
    for (const std::string& code : c.put) Put(code.c_str());
    PlrCubeTransmute(m_game, m_player);
    // Compared without sorting, so the expected codes are written in sorted order in the table, as
    // in {"amu", "rin"}.
    EXPECT_EQ(Cube(), c.after) << c.name;
    // What the cube holds, the client can name by its id.
    for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
      EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, it->dwUnitId), it) << c.name;
    // The amulet case has only one code, so put[1] may be read only after put[0] has matched. The
    // sword comes back under the same code, and its one socket is what shows that the recipe ran.
    if (c.put[0] == "swd" && c.put[1] == "gmr")
      if (Unit* sword = First("swd")) EXPECT_EQ(StatsGetUnitStat(sword, 194, 0), 1);
    Empty();
  }
}

// Using the cube from the inventory opens its screen: the cube becomes the
// player's interaction target, an open stash gives way first, any other
// interaction keeps the cube shut; the cube itself is never used up.
class CubeScreen : public ObjectKit {
 protected:
  void SetUp() override {
    ObjectKit::SetUp();
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
    ItemCreateParams p = ItemParams(m_game, "box", 2, 1);
    m_cube = ItemsCreateItem(m_game, &p, 1);
    ASSERT_NE(m_cube, nullptr);
    // The cube item itself lies on page 0 of the inventory, not on the page that holds its
    // contents.
    ASSERT_EQ(ItemModeAutoPlaceInPage(m_game, m_player, m_cube, 0, 0, __FILE__, __LINE__), 1);
  }
  void Use() {
    // The request is 13 bytes: the message number, then three 32-bit values at offsets 1, 5 and 9
    // for the cube's id and the player's own x and y.
    u8 m[13] = {0x20};
    KStore32(m + 1, m_cube->dwUnitId);
    KStore32(m + 5, static_cast<u32>(UnitGetX(m_player)));
    KStore32(m + 9, static_cast<u32>(UnitGetY(m_player)));
    PlrMsgDispatch(m_game, m_player, m, sizeof m);
  }
  // The trade codes the client was told since the last call.
  std::vector<u8> Screens() {
    std::vector<u8> codes;
    // Only messages that start with 0x77 count, and their second byte is the code. A free player
    // is told 21; with the stash open, 17 comes first as the stash gives way.
    for (const std::vector<u8>& m : Messages())
      if (m[0] == 0x77) codes.push_back(m[1]);
    return codes;
  }
  Unit* m_cube = nullptr;
};

TEST_F(CubeScreen, UsingTheCubeOpensItsScreenAfterTheStashAndNeverUnderAnotherInteraction) {
  enum class Before { Nothing, Stash, OtherObject };
  struct Case {
    const char* what;
    Before before;
    std::vector<u8> told;
    bool opens;
  };
  const Case cases[] = {
      {"a free player", Before::Nothing, {21}, true},
      {"the stash open", Before::Stash, {17, 21}, true},
      {"another object in use", Before::OtherObject, {}, false},
  };
  Unit* stash = Object(STASH_OBJECT_CLASS, 32);
  Unit* other = Object(STASH_OBJECT_CLASS + 1, 0);
  ASSERT_TRUE(stash && other);
  for (const Case& c : cases) {
    // The case before may have left the cube or an object as the target, which would change how
    // this one starts.
    SUnitClearInteractTarget(m_player);
    if (c.before == Before::Stash) Operate(stash, m_player);
    if (c.before == Before::OtherObject) SUnitSetInteractTarget(m_player, UNIT_OBJECT, other->dwUnitId);
    // Drops what the set-up sent, such as the stash's opening, so that Screens sees only the
    // answer to Use.
    Messages();
    Use();
    EXPECT_EQ(Screens(), c.told) << c.what;
    u32 type = 0, id = 0;
    ASSERT_TRUE(SUnitGetInteractTarget(m_player, &type, &id)) << c.what;
    EXPECT_EQ(type, c.opens ? u32{UNIT_ITEM} : u32{UNIT_OBJECT}) << c.what;
    // A refused use must leave the other object as the target, not merely keep the cube from
    // becoming it.
    EXPECT_EQ(id, c.opens ? m_cube->dwUnitId : other->dwUnitId) << c.what;
    EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, m_cube->dwUnitId), m_cube) << c.what << ": the cube stays";
    EXPECT_EQ(m_cube->dwMode, u32{ITEM_MODE_STORED}) << c.what;
  }
  // The open cube's close request ends the interaction.
  SUnitClearInteractTarget(m_player);
  // The last case left another object in use, under which the cube stays shut. Hence the target is
  // cleared and the cube opened anew before the close request is tried.
  Use();
  const u8 close[7] = {0x4F, CUBE_ACTION_CLOSE, 0};
  PlrMsgDispatch(m_game, m_player, close, sizeof close);
  EXPECT_FALSE(SUnitGetInteractTarget(m_player, nullptr, nullptr));
}

}  // namespace
}  // namespace srvtest
