// The item popup over kit items held by the player: its forms, the colours
// of each block, the shop's lines, the items it refuses, and where the box
// is drawn next to the hovered item.
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <sstream>

#include "ItemTextKit.h"
#include "VqClient/UI/invpopup.h"
#include "VqClient/UI/invtext.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

using Text = std::u16string;
using vqtest::U8;

// One shown line: the colour in force at its first character and its text.
struct Line {
  // The number is the character after the colour code less '0', so '3' gives 3. An empty line has
  // no first character and takes the colour in force at its break.
  u32 colour;
  Text text;
  bool operator==(const Line& o) const { return colour == o.colour && text == o.text; }
};

// Goes into the failure messages. It prints in the order of Lines(), so the bottom line of the
// popup comes first.
std::string Show(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += "  [" + std::to_string(l.colour) + "] " + U8(l.text) + "\n";
  return out;
}

// Tests put an item in the player's hands with Carried, describe the mouse with Hover, let Build
// fill m_popup and read the result back through Lines. The last popup built stays in m_popup until
// the next Build.
class ItemPopupTest : public vqtest::ItemTextKit {
 protected:
  void SetUp() override {
    ItemTextKit::SetUp();
    VqGfxSetResolution(0, 1);
    VqWinInitFonts();
    // Carried places its items in this inventory, so it has to exist before the first item is
    // made.
    INVENTORYAlloc(nullptr, &m_player);
  }
  // Undoes SetUp from the end: the hover text is cleared while the fonts still exist, and the kit
  // goes last.
  void TearDown() override {
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    VqWinFreeFonts();
    ItemTextKit::TearDown();
  }
  // A kit item carried by the player.
  Unit* Carried(const char* code, i32 quality = ITEM_QUALITY_NORMAL, u32 flags = ITEMFLAG_IDENTIFIED) {
    Unit* it = Make(code, quality, flags);
    // This is EXPECT, since ASSERT cannot be used in a function that returns a value. Items are
    // never taken out again, so the page needs room for everything one test carries.
    EXPECT_TRUE(INVENTORYAutoPlaceItemInPage(m_player.pInventory, it, 0, 0)) << code;
    return it;
  }
  // Describes a mouse over the inventory grid, with an item 30 high around x 320. Tests that need
  // another place change the fields of the returned copy.
  static ItemPopupHover Hover(Unit* item, i32 mode = 0, bool npcSide = false) {
    ItemPopupHover h;
    h.item = item;
    h.onGrid = true;
    h.centreX = 320;
    h.top = 300;
    h.bottom = 330;
    h.npcSide = npcSide;
    h.panelMode = mode;
    return h;
  }
  // The player is both units of the call; the tests change m_player's stats, class or cursor item
  // to change the outcome.
  bool Build(const ItemPopupHover& hover) { return ItemPopupBuild(&m_player, &m_player, hover, &m_popup); }
  // The popup's lines in the order composed (the first is the bottom one).
  std::vector<Line> Lines() const {
    // S(3994) starts a colour code and one more character names the colour; End() closes a line.
    // The code, '3', "Spear" and End() thus become {3, "Spear"}.
    const Text code = S(3994), end = End();
    std::vector<Line> lines;
    Text text(m_popup.text);
    u32 colour = 0, lineColour = 0;
    Text current;
    for (std::size_t i = 0; i < text.size();) {
      // The second test keeps the read of the colour character inside the text. A code with
      // nothing after it is taken as plain text.
      if (text.compare(i, code.size(), code) == 0 && i + code.size() < text.size()) {
        colour = text[i + code.size()] - u'0';
        i += code.size() + 1;
      } else if (text.compare(i, end.size(), end) == 0) {
        // A line keeps the colour of its first character even if the colour changes further on.
        // The running colour is not reset at a break, so a line without a code of its own inherits
        // the one before.
        lines.push_back({current.empty() ? colour : lineColour, current});
        current.clear();
        i += end.size();
      } else {
        if (current.empty()) lineColour = colour;
        current += text[i++];
      }
    }
    // The last line may lack a break. When the text does end in one, nothing is left here and no
    // extra empty line is added.
    if (!current.empty()) lines.push_back({lineColour, current});
    return lines;
  }
  // Strips the colour codes so that the result can be compared with Line::text, which holds none
  // either.
  static Text Name(Unit* item) {
    char16_t out[256] = {};
    ItemPopupBuildName(item, out, 256);
    return TextStrippedOfCodes(out);
  }
  static Text TextStrippedOfCodes(const Text& t) {
    const Text code = S(3994);
    Text out;
    // Each code is skipped together with its colour character, hence the + 1. A code at the very
    // end moves i past the size, which also ends the loop.
    for (std::size_t i = 0; i < t.size();)
      if (t.compare(i, code.size(), code) == 0) i += code.size() + 1;
      else out += t[i++];
    return out;
  }
  // Builds a requirement line as the popup writes it: label, separator, number. Req(3469, 5) is
  // the level line for level 5.
  static Text Req(u16 label, i32 value) { return S(label) + Sep() + vqtest::U16(std::to_string(value)); }
  ItemPopup m_popup{};
};

TEST_F(ItemPopupTest, FormsColoursAndShopLines) {
  // Checked first, so that a string the kit lacks stops the test with its id and does not surface
  // as a puzzling mismatch in some case.
  for (u16 id : {2203, 2204, 2206, 3333, 5387, 10917, 22746}) ASSERT_FALSE(S(id).empty()) << "kit string " << id;
  struct Case {
    const char* what;
    // A function and not a ready hover, because several cases change the player or an item first.
    // Those changes must happen when the case's turn comes, not while the table is built.
    std::function<ItemPopupHover()> make;
    std::vector<Line> present;  // lines that must be there, in this order
    std::vector<Text> absent;   // texts no line may hold
    u32 centre;
  };
  // The table row itself is edited, which affects every sword, so the old level is kept and put
  // back at the end.
  ItemsRecord* sword = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode("swd ")));
  const u8 levelReq = sword->nLevelreq;
  sword->nLevelreq = 5;
  // Flags of 0 leave the spear unidentified. The strength it is given next is the property that
  // must not show.
  Unit* unknown = Carried("spr", ITEM_QUALITY_MAGIC, 0);
  Set(unknown, 0, 5);
  Unit* weak = Carried("swd", ITEM_QUALITY_MAGIC);
  Unit* socketed = Carried("swd", ITEM_QUALITY_NORMAL, ITEMFLAG_IDENTIFIED | ITEMFLAG_ETHEREAL | ITEMFLAG_SOCKETED);
  // Stat 194 is the number of sockets, here two.
  StatsListSetStat(socketed->pStatList, 194, 2, 0);
  char16_t socketLine[256] = {};
  ItemDescEtherealSocketed(socketed, socketLine, 256);
  Text socketText(socketLine);
  // The helper ends its line with End(), while Lines() drops the breaks, so the break is cut off
  // before comparing.
  socketText.resize(socketText.size() - End().size());
  Unit* orb = Carried("ob1");
  const i32 orbClass = ITEMSGetTypeClass(orb);
  // The class lines are the seven strings 10917 to 10923, one for each class. Class 1 would use
  // 10918; a value of 7 would run past them.
  ASSERT_LT(orbClass, 7) << "the kit's orb is a class item";
  const Text classLine = S(static_cast<u16>(10917 + orbClass));
  // A quiver given the sword's durability: only the sword shows it.
  ItemsRecord* quiverRow = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode("aqv ")));
  // Both bytes are kept because both are overwritten below; they are restored together after the
  // cases.
  const u8 quiverDurability[2] = {quiverRow->nDurability, quiverRow->nNodurability};
  quiverRow->nDurability = sword->nDurability;
  quiverRow->nNodurability = 0;
  Unit* quiver = Carried("aqv");
  ASSERT_GT(ITEMSGetQuiver(quiver), 0);
  Unit* spear = Carried("spr");
  // Quiver and sword get the same stats, 73 as the maximum and 72 as what is left. With equal rows
  // and stats, the quiver's lack of a durability line comes from its being a quiver.
  for (Unit* it : {quiver, weak}) {
    StatsListSetStat(it->pStatList, 73, 10, 0);
    StatsListSetStat(it->pStatList, 72, 4, 0);
  }
  // What is left comes before the maximum: 4, then 10.
  const Text durability = S(3457) + Sep() + u"4" + Sep() + S(3463) + Sep() + u"10";
  // The order of the cases matters. The player's stats and class stay as a case leaves them, so
  // the unmet requirements must come before the met ones and the other class before the orb's own.
  // The quest box is last because its popup is looked at again after the loop.
  const Case cases[] = {
      {"an unidentified item: the unidentified line in colour 1, no properties, its quality colour",
       [&] { return Hover(unknown); },
       {{1, S(3455)}, {3, u"Spear"}},
       {u"+5 to Strength"},
       1},
      {"the same item on the seller's side of a shop: its name in colour 0 and the shop's missing price",
       [&] { return Hover(unknown, 1, true); },
       {{1, S(3455)}, {0, u"Spear"}, {1, S(3333)}},
       {},
       1},
      {"three unmet requirements in colour 1, the name in its quality colour",
       [&] { return Hover(weak); },
       {{1, Req(3469, 5)}, {1, Req(3458, 100)}, {1, Req(3459, 50)}, {3, Name(weak)}},
       {},
       1},
      {"the same requirements met are in colour 0",
       [&] {
         // The values equal the requirements exactly, 100, 50 and 5, so this also shows that
         // reaching a requirement is enough. They stay in force for the cases that follow.
         StatsSetUnitStat(&m_player, 0, 100, 0);
         StatsSetUnitStat(&m_player, 2, 50, 0);
         StatsSetUnitStat(&m_player, 12, 5, 0);
         return Hover(weak);
       },
       {{0, Req(3469, 5)}, {0, Req(3458, 100)}, {0, Req(3459, 50)}},
       {},
       1},
      {"ethereal and socketed: that line at the bottom in colour 3, the name in colour 5",
       [&] { return Hover(socketed); },
       {{3, socketText}, {5, S(DataTablesGetItemsRecord(socketed->dwClassId)->wNamestr)}},
       {},
       1},
      {"a class item for another class: its class line in colour 1",
       [&] { return Hover(orb); },
       {{1, classLine}},
       {},
       1},
      {"the same for its own class: colour 0",
       [&] {
         // The player keeps this class for the remaining cases; it is set back to 0 after the
         // loop.
         m_player.dwClassId = static_cast<u32>(orbClass);
         return Hover(orb);
       },
       {{0, classLine}},
       {},
       1},
      {"a quiver shows no durability", [&] { return Hover(quiver); }, {}, {S(3457)}, 1},
      {"a sword shows it", [&] { return Hover(weak); }, {{0, durability}}, {}, 1},
      {"an ethereal item in shop kind 4 is refused there and shows no missing price",
       [&] { return Hover(socketed, 4); },
       {{1, S(22746)}},
       {S(3333)},
       1},
      {"a property whose format the check refuses is shown plain",
       [&] {
         // The description of stat 98 holds a format that is refused, so the text appears with its
         // % signs and the value 4 is not put in.
         Set(spear, 98, 4);
         return Hover(spear);
       },
       {{3, u"Broken %x text %d"}, {0, u"Spear"}},
       {},
       1},
      {"a book: the stack line, the two hints and its name, not centred",
       [&] { return Hover(Carried("tbk")); },
       {{0, S(2203)}, {0, S(2206)}},
       {},
       0},
      {"the quest box in the inventory: its hint below, all in colour 4",
       [&] { return Hover(Carried("box")); },
       {{4, S(2204)}},
       {},
       1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Build(c.make())) << c.what;
    const std::vector<Line> lines = Lines();
    // The search moves only forward, so the wanted lines must come in this order, though others
    // may stand between them. Once one is not found, at is at the end and every later one fails
    // too.
    std::size_t at = 0;
    for (const Line& want : c.present) {
      while (at < lines.size() && !(lines[at] == want)) ++at;
      EXPECT_LT(at, lines.size()) << c.what << ": missing [" << want.colour << "] " << U8(want.text) << " in\n"
                                  << Show(lines);
    }
    // Looks for a part of a line, so a label such as S(3457) is enough to rule out the whole
    // durability line whatever its numbers.
    for (const Text& no : c.absent)
      for (const Line& l : lines) EXPECT_EQ(l.text.find(no), Text::npos) << c.what << "\n" << Show(lines);
    EXPECT_EQ(m_popup.centre, c.centre) << c.what;
  }
  // m_popup still holds the quest box, the last case built.
  EXPECT_EQ(m_popup.colour, 4u) << "a quest item's popup colour";
  sword->nLevelreq = levelReq;
  m_player.dwClassId = 0;
  quiverRow->nDurability = quiverDurability[0];
  quiverRow->nNodurability = quiverDurability[1];
}

TEST_F(ItemPopupTest, TransmogrifyFormAndRowsThatNameNothing) {
  Unit* charm = Carried("tmg");
  ItemsRecord* row = DataTablesGetItemsRecord(charm->dwClassId);
  // Both columns belong to the shared row and are put back before the row is left.
  const u8 transmogrify = row->nTransmogrify;
  const u32 target = row->dwTMogType;
  row->nTransmogrify = 1;
  ASSERT_TRUE(Build(Hover(charm)));
  const Text key =
      TextSkipTagPrefix(StringTableGetString(DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(target))->wNamestr));
  // The whole list is compared, so any further line would fail. From the bottom: the name of the
  // target, the hint, the charm's own name.
  EXPECT_EQ(Lines(), (std::vector<Line>{{0, key}, {0, S(5387)}, {0, Name(charm)}}));
  EXPECT_EQ(m_popup.centre, 0u);

  // A target the tables lack: the form without that line.
  row->dwTMogType = ItemCode("qqq ");
  ASSERT_TRUE(Build(Hover(charm)));
  EXPECT_EQ(Lines(), (std::vector<Line>{{0, S(5387)}, {0, Name(charm)}}));
  row->nTransmogrify = transmogrify;
  row->dwTMogType = target;

  // A class without an items row shows nothing, as does an item the shown
  // unit does not hold or any item while one is on its cursor.
  Unit* stray = Carried("spr");
  const u32 cls = stray->dwClassId;
  // The class is restored straight after the check, because the next ones use the same item and
  // must be refused for their own reason.
  stray->dwClassId = 60000;
  EXPECT_FALSE(Build(Hover(stray)));
  stray->dwClassId = cls;
  // Make alone creates the item without placing it in the player's inventory.
  EXPECT_FALSE(Build(Hover(Make("spr"))));
  ItemPopupHover off = Hover(stray);
  off.onGrid = false;
  EXPECT_FALSE(Build(off)) << "the mouse over neither a grid nor a body location";
  Unit* held = Make("swd");
  // The hovered item is one that would otherwise show; the item on the cursor is what makes the
  // build fail.
  INVENTORYSetCursorItem(m_player.pInventory, held);
  EXPECT_FALSE(Build(Hover(stray)));
  INVENTORYSetCursorItem(m_player.pInventory, nullptr);
}

TEST_F(ItemPopupTest, SetItemShowsTheFullBonusAndTheMembersWorn) {
  Unit* helm = Make("hlm", ITEM_QUALITY_SET);
  Unit* mail = Make("bdy", ITEM_QUALITY_SET);
  // Finds a set item's row by its name among the first 64 rows, or gives -1 if none has it. The
  // row number then serves as the item's file index.
  auto setRow = [](const char* name) {
    for (i32 r = 0; r < 64; ++r)
      if (SetItemsRecord* s = DataTablesGetSetItemsRecord(r); s && std::string(s->szIndex) == name) return r;
    return -1;
  };
  ITEMSSetFileIndex(helm, setRow("GaleHelm"));
  ITEMSSetFileIndex(mail, setRow("GaleMail"));
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, helm, 1));
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, mail, 3));
  helm->dwMode = 1;
  const SetItemsRecord* piece = ITEMSGetSetItemsRecord(helm);
  const SetsRecord* set = DataTablesGetSetsRecord(piece->nSet);
  ASSERT_TRUE(set);
  // Stands for the bonus of a complete set: a list in state 166 whose stat 71 holds the set's
  // number, the same as the piece's nSet. Its stat 2 of 6 is the line expected later as +6 to
  // Dexterity. It must be linked to the player before Build.
  StatList* full = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, 1, __FILE__, __LINE__);
  StatsListSetState(full, 166);
  StatsListSetStat(full, 71, piece->nSet, 0);
  StatsListSetStat(full, 2, 6, 0);
  StatsListLinkToUnit(&m_player, full, 1);

  ItemPopupHover hover = Hover(helm);
  // A worn item is hovered at its body location, so the grid flag from Hover is turned off.
  hover.onGrid = false;
  hover.onBodyLoc = true;
  ASSERT_TRUE(Build(hover));
  // The text is already composed in m_popup, so the list can go. It is taken off the player before
  // it is freed, or the player would keep a pointer to freed memory.
  StatsRemoveListFromUnit(&m_player, full);
  StatsFreeNonUnitList(full);

  std::vector<Line> members;
  for (i32 k = 0; k < set->nMembers; ++k) {
    const SetItemsRecord* m = DataTablesGetSetMember(set->wIndex, k);
    // The helm and the mail are worn and expected in colour 2; the other members of the set get
    // colour 1.
    const bool worn = m->wRow == piece->wRow || m->wRow == ITEMSGetSetItemsRecord(mail)->wRow;
    members.push_back({worn ? 2u : 1u, S(m->wNameStr)});
  }
  const std::vector<Line> lines = Lines();
  // Guards the indices below. For a set of three members they reach 5, so at least six lines are
  // needed.
  ASSERT_GE(lines.size(), members.size() + 3) << Show(lines);
  EXPECT_EQ(std::vector<Line>(lines.begin(), lines.begin() + members.size()), members) << Show(lines);
  EXPECT_EQ(lines[members.size()], (Line{4, S(set->wName)})) << Show(lines);
  // The empty line has no code of its own; its 4 is carried over from the set name before it.
  EXPECT_EQ(lines[members.size() + 1], (Line{4, u""})) << Show(lines);
  EXPECT_EQ(lines[members.size() + 2], (Line{4, u"+6 to Dexterity"})) << "the full-set bonus above the set name\n"
                                                                       << Show(lines);
  // The last line composed is the top one, where the item's name stands.
  EXPECT_EQ(lines.back().colour, 2u) << "the set item's name";
}

TEST_F(ItemPopupTest, GradeBashKickAndUseLinesTakeTheirPlaces) {
  // Types 51 and 15 are both made kinds of type 50, so the helm and mail rows can take the parts
  // of a shield and of boots.
  vqtest::WiderItemTypes types;
  types.IsA(51, 50);
  types.IsA(15, 50);
  // The records are held by pointer so that each stays at its address when the vector grows.
  std::vector<std::unique_ptr<vqtest::KeptRow<ItemsRecord>>> kept;
  // The array of five takes exactly four characters and the terminator, so a code must be padded
  // with spaces, as in "hp1 ".
  auto reshape = [&](const char (&code)[5]) {
    ItemsRecord* row = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode(code)));
    kept.emplace_back(new vqtest::KeptRow<ItemsRecord>);
    kept.back()->Keep(row);
    return row;
  };
  // The rows are reshaped before Carried makes the items from them, so the items start out with
  // the new types.
  ItemsRecord* shieldRow = reshape("hlm ");
  shieldRow->nType = 51;
  shieldRow->nMindam = 2;
  shieldRow->nMaxdam = 6;
  ItemsRecord* bootRow = reshape("bdy ");
  bootRow->nType = 15;
  bootRow->nMindam = 1;
  bootRow->nMaxdam = 3;
  ItemsRecord* potionRow = reshape("hp1 ");
  potionRow->nMaxstack = 10;
  potionRow->wSpelldescstr = 4184;
  potionRow->nSpelldesccalc = -1;
  Unit* spear = Carried("spr");
  Unit* shield = Carried("hlm");
  // Stat 20 is the shield's own block. The line shows it plus the class's nBlockFactor: 10 and a
  // factor of 25 would read 35%.
  Set(shield, 20, 10);
  Unit* boots = Carried("bdy");
  Unit* potion = Carried("hp1");
  Set(potion, 70, 2);
  const Text sep = Sep();
  const Text grade = S(10210) + sep + S(3996) + sep + S(10211);
  const Text bash = S(3468) + sep + u"2" + sep + S(3464) + sep + u"6";
  const Text kick = S(21782) + sep + u"1" + sep + S(3464) + sep + u"3";
  const Text stack = S(3462) + sep + u"2";
  char16_t damage[256] = {};
  ItemDescDamage(spear, &m_player, damage, 256);
  Text damageLine(damage);
  // The damage text may run over several lines; the first one is what gets compared.
  damageLine.resize(damageLine.find(End()));
  struct Case {
    const char* what;
    Unit* item;
    u32 viewerClass;
    // Written to the potion's row before each build. It makes no difference to the cases with
    // other items.
    u8 useKind;
    std::vector<Line> present;  // in this order, bottom first
    std::vector<Text> absent;
  } cases[] = {
      {"a weapon: its grade low, below its requirements, its damage above", spear, 0, 0,
       {{0, grade}, {0, damageLine}, {0, u"Spear"}}, {}},
      {"a shield for class 3: its bash, then its block", shield, 3, 0,
       {{0, bash}, {0, S(11018) + vqtest::U16(std::to_string(10 + DataTablesGetCharStatsRecord(3)->nBlockFactor)) +
                          u"%"}},
       {S(21782)}},
      {"the same shield for class 0: neither", shield, 0, 0, {}, {S(3468), S(11018)}},
      {"boots for class 6: their kick", boots, 6, 0, {{0, kick}}, {S(3468)}},
      {"the same boots for class 3: none", boots, 3, 0, {}, {S(21782)}},
      {"a use line of kinds 1-3 takes the stack line's place", potion, 0, 1, {{0, S(4184)}}, {S(3462)}},
      {"one of kind 4 follows it", potion, 0, 4, {{0, stack}, {0, u"0 left"}}, {}},
      {"without one the stack line stays", potion, 0, 0, {{0, stack}}, {S(4184)}},
  };
  for (const Case& c : cases) {
    m_player.dwClassId = c.viewerClass;
    potionRow->nSpelldesc = c.useKind;
    ASSERT_TRUE(Build(Hover(c.item))) << c.what;
    const std::vector<Line> lines = Lines();
    std::size_t at = 0;
    for (const Line& want : c.present) {
      while (at < lines.size() && !(lines[at] == want)) ++at;
      EXPECT_LT(at, lines.size()) << c.what << ": missing [" << want.colour << "] " << U8(want.text) << " in\n"
                                  << Show(lines);
    }
    for (const Text& no : c.absent)
      for (const Line& l : lines) EXPECT_EQ(l.text.find(no), Text::npos) << c.what << "\n" << Show(lines);
  }
  // The weapon's grade sits below its level requirement.
  ItemsRecord* spearRow = reshape("spr ");
  // Changed only after the cases, whose spear shows no level line. The spear already exists, yet
  // the popup picks up the new requirement from the row.
  spearRow->nLevelreq = 5;
  m_player.dwClassId = 0;
  ASSERT_TRUE(Build(Hover(spear)));
  const std::vector<Line> lines = Lines();
  // The number of lines stands for "not found".
  std::size_t gradeAt = lines.size(), levelAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == grade) gradeAt = i;
    if (lines[i].text == Req(3469, 5)) levelAt = i;
  }
  EXPECT_LT(gradeAt, levelAt) << Show(lines);
  // Needed beside the check above. With five lines, the grade at 1 and no level line, levelAt
  // stays 5 and 1 < 5 passes; 5 < 5 fails here.
  EXPECT_LT(levelAt, lines.size()) << Show(lines);
}

// Arrows and bolts show no durability line; the long bow does, though its
// type names the quiver it needs (the kit's other bows wear no durability).
TEST_F(ItemPopupTest, OnlyAmmunitionGoesWithoutItsDurabilityLine) {
  const struct {
    const char* code;
    bool line;
  } cases[] = {{"lbw", true}, {"swd", true}, {"aqv", false}, {"cqv", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Unit* it = Carried(c.code);
    ASSERT_NE(it, nullptr);
    // Every item gets both durability stats, so whether the line shows depends on the kind of item
    // and not on lacking values.
    StatsSetUnitStat(it, 73, 30, 0);
    StatsSetUnitStat(it, 72, 20, 0);
    ASSERT_TRUE(Build(Hover(it)));
    const std::vector<Line> lines = Lines();
    bool shown = false;
    for (const Line& l : lines) shown |= l.text.find(S(3457)) != Text::npos;
    EXPECT_EQ(shown, c.line) << Show(lines);
  }
}

// The popup over the item's top, or hanging below an item near the top of
// the screen; as drawn by the hover text at the end of the frame.
TEST_F(ItemPopupTest, BoxSitsOverTheItemOrBelowItNearTheTop) {
  Unit* spear = Carried("spr");
  struct Case {
    const char* what;
    i32 top, bottom;
    bool below;
  } cases[] = {
      {"room above: the box's bottom on the item's top", 300, 330, false},
      {"near the top: the box hangs below the item", 10, 40, true},
  };
  for (const Case& c : cases) {
    ItemPopupHover hover = Hover(spear);
    hover.top = c.top;
    hover.bottom = c.bottom;
    // Without this the second case could find the first one's rectangle.
    vqgfxtest::RecordingClear();
    // This call sets up the hover text; the box reaches the recording when VqWinDrawHoverText
    // runs.
    InvPanelDrawHoverInfo(&m_player, 0, hover);
    VqWinDrawHoverText();
    i32 l = 0, t = 0, r = 0, b = 0;
    bool found = false;
    for (const std::string& line : vqgfxtest::RecordingLog())
      if (line.rfind("DrawFilledRect ", 0) == 0) {
        // "DrawFilledRect " is 15 characters long, so the four edges follow from there. Later
        // rectangles overwrite earlier ones, leaving the last one drawn.
        std::istringstream in(line.substr(15));
        in >> l >> t >> r >> b;
        found = true;
      }
    ASSERT_TRUE(found) << c.what << "\n" << vqgfxtest::RecordingText();
    EXPECT_LT(l, 320) << c.what;
    EXPECT_GT(r, 320) << c.what << ": centred on the item";
    if (c.below) {
      // Two pixels of play are allowed: for an item ending at 40 the box may start at 38, and for
      // one starting at 300 it may end at 302.
      EXPECT_GE(t, c.bottom - 2) << c.what;
    } else {
      EXPECT_LE(b, c.top + 2) << c.what;
      EXPECT_LT(t, c.top) << c.what;
    }
  }
}

}  // namespace

namespace {

// What the descriptions need of the kit: every string they name, the stat
// description columns, and the rows their special cases read.
class ItemPopupKit : public vqtest::ItemTextKit {
 protected:
  // An id whose text the tables hold (id 500 stands in for ids past a table).
  static bool Held(u16 id) {
    // An id past a table yields the text of 500, so a text equal to that one counts as not held,
    // except for 500 itself.
    const char16_t* t = StringTableGetString(id);
    return t && t[0] && (id == 500 || Text(t) != Text(StringTableGetString(500)));
  }
  static const ItemStatCostRecord* Stat(i32 stat) { return DataTablesGetItemStatCostRecord(stat); }
};

TEST_F(ItemPopupKit, HoldsEveryStringAndStatItsDescriptionsName) {
  struct Range {
    // Both ends are included; a single string has the same id twice.
    u16 first, last;
  };
  const Range strings[] = {
      {3466, 3466},   {3465, 3465},   {3464, 3464},   {3995, 3995},   {3455, 3455},   {3457, 3457},
      {3463, 3463},   {3469, 3469},   {3852, 3852},   {3997, 3997},   {4000, 4003},   {3554, 3554},
      {3612, 3623},   {10023, 10023}, {11091, 11091}, {21234, 21242}, {21249, 21249}, {10917, 10923},
      {2203, 2206},   {3333, 3333},   {4099, 4099},   {4125, 4126},   {4129, 4129},   {4144, 4144},
      {5387, 5387},   {11073, 11076}, {22726, 22726}, {22746, 22746}, {4257, 4260},   {4291, 4291},
      {3524, 3524},   {4267, 4268},   {4278, 4278},   {4286, 4286},   {4288, 4288},   {4322, 4322},
      {21248, 21248}, {21252, 21253},
  };
  for (const Range& r : strings)
    for (u32 id = r.first; id <= r.last; ++id) EXPECT_TRUE(Held(static_cast<u16>(id))) << "string " << id;
  // 5382 is the tables' "no text": present, and empty.
  EXPECT_EQ(Text(StringTableGetString(5382)), u"");
  // The popup case with the refused format relies on such a string. The scan stops at the first
  // one found.
  bool unchecked = false;
  for (u32 id = 0; id < 0xFFFF && !unchecked; ++id)
    unchecked = Held(static_cast<u16>(id)) && Text(StringTableGetString(static_cast<u16>(id))).find(u"%x") != Text::npos;
  EXPECT_TRUE(unchecked) << "a format the check refuses";

  // The description functions the lines have, each on some stat.
  std::set<i32> functions;
  for (i32 s = 0; s < sgtDataTables.nNumItemStatCost; ++s)
    if (const ItemStatCostRecord* r = Stat(s); r && r->nDescFunc) functions.insert(r->nDescFunc);
  for (const i32 f : {1, 2, 3, 4, 12, 13, 15, 17, 19, 22, 24, 27, 28}) EXPECT_TRUE(functions.count(f)) << "function " << f;
  // Every stat the kit's affixes give is described (the socket count has a
  // line of its own).
  for (i32 id = 1; const MagicAffixRecord* affix = DataTablesGetMagicAffixRecord(id); ++id)
    for (const PropertyModifier& m : affix->aMods) {
      // Slots without a property are negative. The upper bound keeps the index into ptProperties
      // within the table.
      if (m.nProperty < 0 || m.nProperty >= sgtDataTables.nNumProperties) continue;
      for (const i16 stat : sgtDataTables.ptProperties[m.nProperty].nStat)
        if (stat >= 0 && stat != 194) EXPECT_NE(Stat(stat) ? Stat(stat)->nDescFunc : 0, 0) << affix->szName << " stat " << stat;
    }
  // A group of three equal members, and the seven range pairs described.
  std::map<i32, std::set<std::pair<i32, u16>>> groups;
  // members counts the stats of a group, while the set keeps their distinct pairs of function and
  // string. Three stats with one shared pair give 3 and 1, which passes; one differing string
  // gives 3 and 2, which does not.
  std::map<i32, i32> members;
  for (i32 s = 0; s < sgtDataTables.nNumItemStatCost; ++s)
    if (const ItemStatCostRecord* r = Stat(s); r && r->nDgrp) {
      ++members[r->nDgrp];
      groups[r->nDgrp].insert({r->nDgrpFunc, r->wDgrpStrPos});
    }
  bool three = false;
  for (const auto& [group, n] : members) three = three || (n >= 3 && groups[group].size() == 1);
  EXPECT_TRUE(three) << "a group of three alike members";
  // Both ends of each pair need a description function, the low and the high one.
  for (const auto& [low, high] : {std::pair{21, 22}, {17, 18}, {54, 55}, {50, 51}, {48, 49}, {57, 58}, {52, 53}})
    for (const i32 s : {low, high}) EXPECT_NE(Stat(s) ? Stat(s)->nDescFunc : 0, 0) << "pair " << low << "/" << high;

  // Set items of both bonus kinds, a gem of three mod groups, and an item of
  // item type 11 for each row of the fixed lines.
  std::set<i32> addFuncs;
  for (i32 r = 0; r < sgtDataTables.nNumSetItems; ++r) addFuncs.insert(DataTablesGetSetItemsRecord(r)->nAddFunc);
  EXPECT_TRUE(addFuncs.count(1) && addFuncs.count(2));
  bool gem = false;
  // Property 0 is a valid one, hence >= 0. The first slot of each group is enough to show that the
  // gem has mods there.
  for (i32 r = 0; const GemsRecord* g = DataTablesGetGemsRecord(r); ++r)
    gem = gem || (g->aWeapon[0].nProperty >= 0 && g->aHelm[0].nProperty >= 0 && g->aShield[0].nProperty >= 0);
  EXPECT_TRUE(gem) << "a gem with weapon, helm and shield mods";
  i32 type11 = 0;
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  // Each comparison adds 1 or 0, so the sum is the number of rows of type 11.
  for (i32 r = 0; r < items->nSize; ++r) type11 += DataTablesGetItemsRecord(r)->nType == 11;
  EXPECT_GE(type11, 6);
}

}  // namespace
