// The stat line engine over kit items' property lists (forms, groups, range
// pairs, list and line modes, the fixed lines of item type 11) and the
// property blocks built on it (prefix, set bonuses, socket groups).
#include "ItemTextKit.h"

#include "VqClient/UI/invtext.h"
#include "VqClient/UI/itemdesc.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/SkillList.h"

namespace {

using Text = std::u16string;
using Stats = std::vector<std::pair<i32, i32>>;

// Puts chosen stats on freshly made items and compares, character by character, the text that the
// description code appends to a buffer. Spear prepares an item and Lines runs the line engine over
// it; the later fixture inherits both and adds worn set pieces and linked bonus lists for the
// property blocks. Most checks are tables of cases whose label is printed on failure. The text is
// stored from the bottom line up, so the last line in a buffer is the top one. Since the functions
// append, a buffer has to be emptied before it is used again.
class ItemStatLines : public vqtest::ItemTextKit {
 protected:
  // A spear with a maximum durability (so that no durability-less line
  // joins) and the given property stats at layer 0.
  Unit* Spear(const Stats& stats) {
    Unit* it = Make("spr");
    // Goes straight onto the item's own list and not through Set, so it counts as the item's
    // durability without becoming one of the properties under test.
    StatsListSetStat(it->pStatList, 73, 10, 0);
    for (const auto& [stat, value] : stats) Set(it, stat, value);
    return it;
  }
  // Line mode 1 ends each line with a newline and 0 joins them into one list. The buffer starts
  // zeroed because the engine appends to what is there.
  static Text Lines(Unit* item, u32 lineMode = 1) {
    char16_t out[1024] = {};
    ItemDescAppendStatLines(item, out, 1024, 0, 0, 0, ITEM_PROPERTY_LIST_FLAGS, lineMode);
    return out;
  }
  static Text SkillName(i32 skill) { return S(SkillsGetSkillDescRecord(skill)->wStrName); }
};

// A time-of-day value: the peak period, the value at the opposite time and
// at the peak, each of the two stored plus 256.
constexpr i32 kByTime(i32 period, i32 opposite, i32 peak) {
  // The period takes the two lowest bits, the opposite value the ten bits from bit 2 and the peak
  // those from bit 12. Adding 256 keeps values down to -256 from going negative in their field.
  // For (1, 10, 30) this is 1 + (266 << 2) + (286 << 12) = 1172521.
  return period | ((opposite + 256) << 2) | ((peak + 256) << 12);
}

// Pairs each description function with a stat that uses it, so a wrong sign, percent mark or
// second text shows up in exactly one row.
TEST_F(ItemStatLines, FormsOfTheDescriptionFunctions) {
  // The per-level stats scale by the viewer's level: 8 * 8 >> 3.
  StatsSetUnitStat(&m_player, 12, 8, 0);
  struct Case {
    const char* what;
    Stats stats;
    Text lines;
  } cases[] = {
      {"function 1, number first", {{0, 5}}, u"+5 to Strength\n"},
      {"function 1 takes the negative text", {{0, -3}}, u"-3 " + S(5852) + u"\n"},
      {"function 12 with 1 shows no number", {{89, 1}}, u" to Light Radius\n"},
      {"function 12 with 2", {{89, 2}}, u"+2 to Light Radius\n"},
      {"function 25 negates: -5 shows +5", {{190, -5}}, u"Requirements +5\n"},
      {"function 25 negates: 5 shows -5", {{190, 5}}, u"Requirements -5\n"},
      {"function 2, percent", {{20, 15}}, u"15% Increased Chance of Blocking\n"},
      {"function 4 signs 0 and more", {{16, 30}}, u"+30% Enhanced Defense\n"},
      {"function 6 adds its second text", {{214, 8}}, u"+8 to Defense (Based on Character Level)\n"},
      {"function 6: a second text of 5382 shows 11091", {{217, 8}}, u"+8 to Mana " + S(11091) + u"\n"},
      {"function 20 negates with the sign", {{305, 20}}, u"to Enemy Cold Resistance -20%\n"},
      {"a refused format is shown plain", {{98, 4}}, u"Broken %x text %d\n"},
      {"function 19 fills its format", {{99, 4}}, u"Freezes Target +4\n"},
      {"function 17 without an act: the value at the opposite time", {{29, kByTime(1, 10, 30)}},
       S(21237) + End() + u"+10 to Defense\n"},
      {"function 18 adds the percent mark", {{30, kByTime(1, 12, 30)}}, S(21237) + End() + u"+12% to Attack Rating\n"},
  };
  // Each case gets its own spear, so no stat of one row can add a line to the next.
  for (const Case& c : cases) EXPECT_EQ(Lines(Spear(c.stats)), c.lines) << c.what;
}

// Covers stats whose line depends on other stats: equal members merge, a minimum and maximum
// become a range, and some stats stay silent beside their partner. The poison row's numbers follow
// from value times length over 256: 512 * 50 / 256 = 100 and 1024 * 50 / 256 = 200, with 50 / 25 =
// 2 seconds.
TEST_F(ItemStatLines, GroupsAndRangePairs) {
  struct Case {
    const char* what;
    Stats stats;
    Text lines;
  } cases[] = {
      {"a group of equal members is one line", {{39, 20}, {43, 20}, {45, 20}}, u"All Resistances +20%\n"},
      {"members that differ show each",
       {{39, 20}, {43, 20}, {45, 10}},
       u"Fire Resist +20%\nCold Resist +20%\nPoison Resist +10%\n"},
      {"21/22 at 5/5: two lines", {{21, 5}, {22, 5}}, u"+5 to Maximum Damage\n+5 to Minimum Damage\n"},
      {"21/22 at 5/10: one range line", {{21, 5}, {22, 10}}, u"Adds 5-10 Damage\n"},
      {"23 never alone while 21 is not 0",
       {{21, 5}, {22, 5}, {23, 3}},
       u"+5 to Maximum Damage\n+5 to Minimum Damage\n"},
      {"17/18 both 50: one line from 18", {{17, 50}, {18, 50}}, u"+50% " + S(10023)},
      {"only 17: its own line", {{17, 50}}, u"50 Enhanced Maximum Damage\n"},
      {"48/49 equal: one value", {{48, 7}, {49, 7}}, u"+7 Fire Damage\n"},
      {"48/49: the range", {{48, 3}, {49, 7}}, u"Adds 3-7 Fire Damage\n"},
      {"57/58 with stat 326 at 0 divides by 1",
       {{57, 512}, {58, 1024}, {59, 50}},
       u"Adds 100-200 Poison Damage over 2 Seconds\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Spear(c.stats)), c.lines) << c.what;
}

TEST_F(ItemStatLines, SkillFormsListModeAndFixedLines) {
  // Function 28 caps the level at 3 for the viewer's own class only.
  m_player.dwClassId = 0;
  // The two skills must belong to different classes, 38 to the viewer's and 39 to another, or the
  // cap could not be told from the plain level.
  ASSERT_EQ(SkillsGetClass(38), 0);
  ASSERT_EQ(SkillsGetClass(39), 1);
  Unit* own = Make("spr");
  StatsListSetStat(own->pStatList, 73, 10, 0);
  // The skill is the stat's layer, which Set does not take, so these go directly onto the property
  // list. Both hold level 5: skill 38 shows +3 and skill 39 keeps +5.
  StatsListSetStat(Props(own), 97, 5, 38);
  StatsListSetStat(Props(own), 97, 5, 39);
  EXPECT_EQ(Lines(own), u"+3 to " + SkillName(38) + u"\n+5 to " + SkillName(39) + u"\n");

  // List mode joins as line, list separator, separator, line.
  Unit* list = Spear({{0, 5}, {1, 3}});
  EXPECT_EQ(Lines(list, 0), u"+3 to Energy, +5 to Strength");
  EXPECT_EQ(Lines(list, 1), u"+3 to Energy\n+5 to Strength\n");

  // An item without durability where its row has some.
  Unit* worn = Make("swd");
  Set(worn, 0, 5);
  // The extra line is only due when the item's row has durability and the item itself has none, so
  // the row is checked first. Spear sets stat 73 to keep this line out of the other tests.
  ASSERT_NE(ITEMSGetItemsRecord(worn)->nDurability, 0);
  EXPECT_EQ(Lines(worn), u"+5 to Strength\n" + S(21240) + u"\n");

  // Item type 11 shows only its fixed-table line. No kit item is of type 11:
  // the sash's row takes it while the test runs.
  Unit* belt = Make("bl3");
  // The record belongs to the loaded table and is shared by every item with this code, which is
  // why the old type is kept and written back at the end.
  ItemsRecord* row = const_cast<ItemsRecord*>(ITEMSGetItemsRecord(belt));
  const i16 type = row->nType;
  row->nType = 11;
  ASSERT_TRUE(ITEMSIsA(belt, 11));
  // Strength would show on an ordinary item. It is set here to prove that type 11 leaves it out
  // and shows stat 71 alone.
  Set(belt, 0, 5);
  Set(belt, 71, 7);
  EXPECT_EQ(Lines(belt), S(3498) + Sep() + u"+7" + End());
  Set(belt, 71, 0);
  EXPECT_EQ(Lines(belt), u"") << "a value of 0 gives no line";
  row->nType = type;
}

// Neighbours may share a priority, so the order only has to be non-decreasing. It decides how
// lines stack: Energy is written before Strength in the tests above, whichever was set first.
TEST_F(ItemStatLines, DescriptionOrderFollowsPriority) {
  i32 count = 0;
  const u16* order = ItemStatCostDescOrder(&count);
  ASSERT_GT(count, 1);
  for (i32 k = 1; k < count; ++k)
    EXPECT_LE(DataTablesGetItemStatCostRecord(order[k - 1])->nDescPriority,
              DataTablesGetItemStatCostRecord(order[k])->nDescPriority);
  // A stat without a description function has no line to write and must not be in the order at
  // all.
  for (i32 k = 0; k < count; ++k) EXPECT_NE(DataTablesGetItemStatCostRecord(order[k])->nDescFunc, 0);
}

// Adds what the block functions look at beyond the item's own properties: which set pieces the
// viewer wears, and lists on an item or unit that are told apart by their state.
class ItemPropertyBlocks : public ItemStatLines {
 protected:
  // Makes a set item and ties it to the set row with the given name, then wears it at the
  // location; 0 or less leaves it unworn. The viewer needs an inventory before a piece can be
  // worn.
  Unit* Piece(const char* code, const char* name, i32 location) {
    Unit* it = Make(code, ITEM_QUALITY_SET);
    i32 row = -1;
    for (i32 r = 0; r < 64 && row < 0; ++r)
      if (SetItemsRecord* s = DataTablesGetSetItemsRecord(r); s && std::string(s->szIndex) == name) {
        row = r;
      }
    // A fatal assertion cannot be used in a function that returns a value, so a missing name is
    // only recorded and the test runs on.
    EXPECT_GE(row, 0) << name;
    ITEMSSetFileIndex(it, row);
    if (location > 0) {
      EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, it, location)) << name;
    }
    return it;
  }
  // A list of the state on the item holding one stat.
  static void Bonus(Unit* item, i32 state, i32 stat, i32 value) {
    StatList* l = StatsAllocList(nullptr, 0, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(l, state);
    StatsListSetStat(l, stat, value, 0);
    StatsListLinkToUnit(item, l, 1);
  }
};

// With two lines the prefix lands in the middle of the buffer, before its last line, because that
// one is shown on top. List mode has a single line, so there it comes first.
TEST_F(ItemPropertyBlocks, PrefixStandsBeforeTheTopLine) {
  struct Case {
    const char* what;
    Stats stats;
    u32 lineMode;
    Text block;
  } cases[] = {
      {"one line: the prefix before it, no list separator", {{0, 5}}, 1, u"P: +5 to Strength\n"},
      {"two lines: before the top one", {{0, 5}, {1, 3}}, 1, u"+3 to Energy\nP: +5 to Strength,\n"},
      {"list mode: the prefix before the list", {{0, 5}, {1, 3}}, 0, u"P: +3 to Energy, +5 to Strength"},
  };
  for (const Case& c : cases) {
    char16_t out[1024] = {};
    ItemDescAppendProperties(Spear(c.stats), out, 1024, c.lineMode, u"P: ");
    EXPECT_EQ(Text(out), c.block) << c.what;
  }
  char16_t out[1024] = {};
  ItemDescAppendProperties(Spear({}), out, 1024, 1, u"P: ");
  EXPECT_EQ(Text(out), u"") << "an empty block takes no prefix";
  // Eight characters hold seven of text and the terminator, so "+3 to Energy" is cut after "+3 to
  // E".
  char16_t small[8] = {};
  ItemDescAppendProperties(Spear({{0, 5}, {1, 3}}), small, 8, 1, nullptr);
  EXPECT_EQ(Text(small), u"+3 to E") << "cut at the output";
}

TEST_F(ItemPropertyBlocks, SetBonusesByThePiecesWorn) {
  INVENTORYAlloc(nullptr, &m_player);
  // Add func 2: three pieces worn give the lists of states 165 and 166.
  Unit* helm = Piece("hlm", "GaleHelm", 1);
  Piece("bdy", "GaleMail", 3);
  Unit* gloves = Piece("glv", "GaleGloves", 10);
  ASSERT_EQ(ITEMSGetSetItemsRecord(helm)->nAddFunc, 2);
  // Each state's list holds a different stat and value, so the text alone tells which lists were
  // used. The lines come list by list, which is why Strength stands before Energy here.
  for (Unit* it : {helm, gloves}) {
    Bonus(it, 165, 0, 1);
    Bonus(it, 166, 1, 2);
    Bonus(it, 167, 2, 3);
    Bonus(it, 168, 3, 4);
  }
  char16_t out[1024] = {};
  ItemDescAppendSetBonusLines(&m_player, helm, out, 1024);
  EXPECT_EQ(Text(out), u"+1 to Strength\n+2 to Energy\n");

  // Add func 1 at position 2 with pieces 0 and 4 worn: states 165 and 168.
  ASSERT_EQ(ITEMSGetSetItemsRecord(gloves)->nAddFunc, 1);
  ASSERT_EQ(ITEMSGetSetItemsRecord(gloves)->wSetPosition, 2);
  // Swapping the mail for the belt keeps three pieces worn. A rule that went by the count would
  // still give states 165 and 166, so the Vitality line of 168 proves that it matters which pieces
  // are worn.
  INVENTORYRemoveItemSafe(m_player.pInventory, INVENTORYGetItemFromBodyLoc(m_player.pInventory, 3));
  Piece("blt", "GaleBelt", 8);
  out[0] = 0;
  ItemDescAppendSetBonusLines(&m_player, gloves, out, 1024);
  EXPECT_EQ(Text(out), u"+1 to Strength\n+4 to Vitality\n");

  // The full-set bonus is the viewer's list that carries the set's id.
  const i32 set = ITEMSGetSetItemsRecord(helm)->nSet;
  // Stat 71 holds the set's id and is not shown as a line itself. The wrong set's list is linked
  // first, so taking the first list found would give +9 to Strength.
  StatList* other = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, 1, __FILE__, __LINE__);
  StatsListSetState(other, 165);
  StatsListSetStat(other, 71, set + 1, 0);
  StatsListSetStat(other, 0, 9, 0);
  StatsListLinkToUnit(&m_player, other, 1);
  StatList* own = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, 1, __FILE__, __LINE__);
  StatsListSetState(own, 166);
  StatsListSetStat(own, 71, set, 0);
  StatsListSetStat(own, 2, 6, 0);
  StatsListLinkToUnit(&m_player, own, 1);
  out[0] = 0;
  ItemDescAppendFullSetBonusLines(&m_player, helm, out, 1024);
  EXPECT_EQ(Text(out), u"+6 to Dexterity\n") << "the other set's bonus is skipped";
  // A list has to come off the unit before it is freed, or the unit would keep a pointer to freed
  // memory.
  StatsRemoveListFromUnit(&m_player, other);
  StatsFreeNonUnitList(other);
  StatsRemoveListFromUnit(&m_player, own);
  StatsFreeNonUnitList(own);
}

TEST_F(ItemPropertyBlocks, TheViewersPiecesAreFoundWhenIdentified) {
  INVENTORYAlloc(nullptr, &m_player);
  Unit* helm = Piece("hlm", "GaleHelm", 1);
  Unit* mail = Piece("bdy", "GaleMail", 3);
  // The mail stays worn, so the missing flag is the only reason left for not finding it.
  ITEMSDataSetFlags(mail, ITEMFLAG_IDENTIFIED, 0);
  const i32 helmRow = ITEMSGetSetItemsRecord(helm)->wRow;
  const i32 mailRow = ITEMSGetSetItemsRecord(mail)->wRow;
  const i32 bootsRow = helmRow + 3;  // a piece nobody wears
  EXPECT_EQ(InvFindSetItemInInventory(m_player.pInventory, helmRow), helm);
  EXPECT_EQ(InvFindSetItemInInventory(m_player.pInventory, mailRow), nullptr) << "an unidentified piece";
  EXPECT_EQ(InvFindSetItemInInventory(m_player.pInventory, bootsRow), nullptr);
  EXPECT_EQ(InvFindSetItemInInventory(nullptr, helmRow), nullptr);
}

// The items carry a real stat, so an empty result means they were refused and not that they had
// nothing to show.
TEST_F(ItemPropertyBlocks, SocketablesOfTheWrongKindShowNothing) {
  struct Case {
    const char* what;
    const char* code;
    i32 classOverride;
  } cases[] = {
      {"an item that is no socketable", "spr", -1},
      {"an item without its items row", "spr", 99999},
  };
  for (const Case& c : cases) {
    Unit* it = Make(c.code);
    Set(it, 0, 5);
    if (c.classOverride >= 0) it->dwClassId = c.classOverride;
    // The builder has to clear the old text itself even when it refuses the item. The second
    // function is given an empty buffer and must leave it so.
    char16_t out[256] = u"stale";
    ItemDescBuildSocketableMods(it, out, 256);
    EXPECT_EQ(Text(out), u"") << c.what;
    out[0] = 0;
    ItemDescSocketableMods(it, out, 256);
    EXPECT_EQ(Text(out), u"") << c.what;
  }
}

// The gem's own +5 to Strength must not leak into a group's text, which comes from the gems row
// alone. Each group used here gives one line, so the joined and the per-line form read the same.
TEST_F(ItemPropertyBlocks, SocketGroupsJoinedOrOnePerLineKeepTheItemsOwnList) {
  Unit* gem = Make("gmr");
  Set(gem, 0, 5);
  const GemsRecord* row = DataTablesGetGemsRecord(0);
  ASSERT_NE(row, nullptr);
  struct Case {
    const char* what;
    bool joined;
    i32 group;
    Text text;
  } cases[] = {
      {"joined, the shield group", true, 2, u"T: Fire Resist +12%"},
      {"one per line, the shield group", false, 2, u"T: Fire Resist +12%"},
      {"joined, the helm group", true, 1, u"T: +10 to Life"},
      {"a group outside 0-2 adds nothing", true, 3, u""},
  };
  for (const Case& c : cases) {
    char16_t out[256] = {};
    if (c.joined)
      ItemDescAppendModGroupJoined(gem, row, c.group, out, 256, u"T: ");
    else
      ItemDescAppendModGroupLines(gem, row, c.group, out, 256, u"T: ");
    EXPECT_EQ(Text(out), c.text) << c.what;
    // Checked after each case, the refused group included, since the group functions work on the
    // gem's own property list and have to put it back.
    char16_t own[256] = {};
    ItemDescAppendProperties(gem, own, 256, 1, nullptr);
    EXPECT_EQ(Text(own), u"+5 to Strength\n") << c.what << ": the gem's own list is back";
  }
}

}  // namespace
