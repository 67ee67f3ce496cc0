// The name templates, the checked string-table formats, an item's name lines
// over kit items of every quality, and the single description lines.
#include "ItemTextKit.h"

#include <cstdint>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/TextFormat.h"
#include "VqClient/UI/invtext.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using vqtest::ItemTextKit;
using Text = std::u16string;

using vqtest::U8;

// The three helpers tested here work on plain UTF-16 text and need no kit item or table. The first
// returns a place inside the text it is given, the other two edit the caller's buffer in place.
TEST(TextTemplate, TagsArgumentsAndVariants) {
  // Text that does not start with a tag comes back whole, so "a]b" keeps its bracket. With two
  // tags the result starts after the last one: "[fs]x[ms]Lance" gives "Lance", and the "x" between
  // the tags is lost with them.
  struct Skip {
    const char16_t* text;
    const char16_t* rest;
  } skips[] = {
      {u"[ms]Spear", u"Spear"},
      {u"Spear", u"Spear"},
      {u"a]b", u"a]b"},
      {u"[fs]x[ms]Lance", u"Lance"},
      {u"", u""},
  };
  // Both sides are wrapped in Text so that the characters are compared; two bare char16_t pointers
  // would be compared by address.
  for (const Skip& c : skips) EXPECT_EQ(Text(TextSkipTagPrefix(c.text)), Text(c.rest)) << U8(c.text);

  // One call replaces the placeholder of the number n and leaves the others for later calls. The
  // size counts the terminator: with size 8, "abcdef" and the following space make 7 characters,
  // and the rest of "%0 and more" is dropped.
  struct Replace {
    const char16_t* text;
    i32 n;
    const char16_t* insert;
    u32 size;
    const char16_t* result;
  } replaces[] = {
      {u"%0 of %1", 1, u"Might", 64, u"%0 of Might"},
      {u"%0 %1", 0, u"Sharp ", 64, u"Sharp %1"},  // the insert's space eats the one after it
      {u"%0%1", 0, u"Sharp ", 64, u"Sharp %1"},
      {u"no placeholder", 0, u"x", 64, u"no placeholder"},
      {u"%0 and more", 0, u"abcdef", 8, u"abcdef "},  // cut at the output's size
  };
  for (const Replace& c : replaces) {
    // The replacement happens in place, so every case gets a new buffer. It must hold at least the
    // size passed on, which is at most 64 in the table above.
    char16_t buffer[64] = {};
    Unicode::strcpy(buffer, c.text);
    TextReplaceArg(buffer, c.size, c.n, c.insert);
    EXPECT_EQ(Text(buffer), Text(c.result)) << U8(c.text);
  }

  // A variant runs from its tag to the next tag or the end of the text, and the tag itself is
  // dropped. A tag the text does not hold leaves the text as it was, tags included.
  struct Pick {
    const char16_t* text;
    const char16_t* tag;
    const char16_t* result;
  } picks[] = {
      {u"[ms]Superior[fs]Superb", u"[fs]", u"Superb"},
      {u"[ms]Superior[fs]Superb", u"[ms]", u"Superior"},
      {u"[ms]Superior[fs]Superb", u"[np]", u"[ms]Superior[fs]Superb"},
  };
  for (const Pick& c : picks) {
    char16_t buffer[64] = {};
    Unicode::strcpy(buffer, c.text);
    TextPickTaggedVariant(buffer, c.tag);
    EXPECT_EQ(Text(buffer), Text(c.result)) << U8(c.text) << " " << U8(c.tag);
  }
}

// The part before ':' says which argument is the article (a) and which the noun (n). For "a0n1:%0
// %1" with the noun "[fs]Lance", the tag [fs] picks "Finer" out of argument 0, the noun loses its
// tag, and the result is "Finer Lance". Without a tag on the noun, or without a noun in the
// prefix, the expected variant is the [ms] one.
TEST(TextTemplate, FormatsPickTheArticleByTheNounsTag) {
  // The case table keeps a bare pointer into this string, so it has to outlive the loop. It is 300
  // long while the output has 512 places, so the cut to 200 that the last case expects comes from
  // the limit on an argument and not from the output's size.
  const Text long300(300, u'x');
  struct Case {
    const char* what;
    const char16_t* templ;
    std::vector<const char16_t*> args;
    u32 size;
    Text result;
  } cases[] = {
      {"a template without ':' is used whole", u"%0 %1", {u"A", u"B"}, 64, u"A B"},
      {"the noun's tag picks the article", u"a0n1:%0 %1", {u"[ms]Fine[fs]Finer", u"[fs]Lance"}, 64, u"Finer Lance"},
      {"an untagged noun takes the default tag", u"a0n1:%0 %1", {u"[ms]Fine[fs]Finer", u"Lance"}, 64, u"Fine Lance"},
      {"an article alone takes the default tag", u"a0:%0 %1", {u"[ms]Superior[fs]Superb", u"Spear"}, 64,
       u"Superior Spear"},
      {"a noun alone loses its tag", u"n0:%0!", {u"[fs]Lance"}, 64, u"Lance!"},
      {"%k without an argument stays", u"%0 %1 %k", {u"only"}, 64, u"only %1 %k"},
      {"the output is cut at its size", u"%0 %1", {u"Alpha", u"Beta"}, 8, u"Alpha B"},
      {"an argument is cut at 200 characters", u"[%0]", {long300.c_str()}, 512, u"[" + Text(200, u'x') + u"]"},
  };
  for (const Case& c : cases) {
    // The formatter gets no argument count; the list ends with a null pointer. The cases are
    // const, so the terminator goes onto a copy.
    std::vector<const char16_t*> args = c.args;
    args.push_back(nullptr);
    char16_t out[512];
    TextFormatTemplate(out, c.size, c.templ, args.data());
    EXPECT_EQ(Text(out), c.result) << c.what;
  }
}

// The format is compared with the arguments before anything is filled in. On a mismatch of kind or
// an excess of specifiers the call returns false and the format is shown unfilled, so a bad
// string-table entry still gives readable text.
TEST(TextTemplate, StringFormatsPassOneCheck) {
  TextFormatResetLog();
  // "%%" uses up an argument although it prints none of it: in "%d%% at %d" the 5 goes to the
  // first %d, the 0 to "%%" and the 9 to the last %d. A caller has to pass a filler at that place
  // or the later values shift. Surplus arguments at the end are accepted.
  struct Case {
    const char* what;
    const char16_t* format;
    std::vector<TextFormatArg> args;
    bool accepted;
    Text result;
  } cases[] = {
      {"numbers and a text", u"%d of %u: %s", {TextArgNumber(-3), TextArgNumber(7), TextArgText(u"x")}, true,
       u"-3 of 7: x"},
      {"%% takes its placeholder", u"%d%% at %d", {TextArgNumber(5), TextArgNumber(0), TextArgNumber(9)}, true,
       u"5% at 9"},
      {"fewer specifiers than arguments", u"%d", {TextArgNumber(1), TextArgNumber(2)}, true, u"1"},
      {"another specifier is shown plain", u"Broken %x text %d", {TextArgNumber(1)}, false, u"Broken %x text %d"},
      {"more specifiers than arguments", u"%d and %d", {TextArgNumber(1)}, false, u"%d and %d"},
      {"a text where a number is passed", u"%s", {TextArgNumber(1)}, false, u"%s"},
      {"a number where a text is passed", u"%d", {TextArgText(u"x")}, false, u"%d"},
      {"a lone % at the end", u"50%", {}, true, u"50%"},
  };
  for (const Case& c : cases) {
    char16_t out[64];
    EXPECT_EQ(TextFormatFill(9000, out, 64, c.format, c.args.data(), static_cast<u32>(c.args.size())), c.accepted)
        << c.what;
    EXPECT_EQ(Text(out), c.result) << c.what;
  }
  // Five places hold four characters and the terminator. The five digits of 12345 do not fit, and
  // the text after them is left out too, because part of a number would read as another number. A
  // text may be cut: "ab%s" with "cdefg" becomes "abcd".
  char16_t small[5];
  TextFormatFill(9001, small, 5, u"%d items", {TextArgNumber(12345)});
  EXPECT_EQ(Text(small), u"") << "a number that does not fit is left out whole";
  TextFormatFill(9001, small, 5, u"ab%s", {TextArgText(u"cdefg")});
  EXPECT_EQ(Text(small), u"abcd");
}

class ItemNameLines : public ItemTextKit {
 protected:
  // The name builder appends to what the buffer holds, so the buffer starts zeroed; otherwise it
  // would append to garbage. A size above 256 would overrun the local buffer.
  Text Name(Unit* item, u32 size = 256) {
    char16_t out[256] = {};
    ItemPopupBuildName(item, out, size);
    return out;
  }
};

TEST_F(ItemNameLines, QualitiesIdentificationAndOwnNames) {
  const Text base = u"Spear";  // the kit's tagged "[ms]Spear"
  // Row 1 of the magic affixes serves as prefix and as suffix below, so the expected magic name
  // has the same word on both sides. The asserts stop the test before a null row is read.
  const MagicAffixRecord* prefix = DataTablesGetMagicAffixRecord(1);
  ASSERT_NE(prefix, nullptr);
  const u16 suffixId = 1;
  ASSERT_NE(DataTablesGetMagicAffixRecord(suffixId), nullptr);
  const RareAffixRecord* rarePrefix = DataTablesGetRareAffixRecord(1);
  ASSERT_NE(rarePrefix, nullptr);

  Unit* unidentified = Make("spr", ITEM_QUALITY_MAGIC, 0);
  // The prefix is set although the item is not identified, so the check shows that it is held back
  // and not merely absent.
  ITEMSSetPrefix(unidentified, 1, 0);
  EXPECT_EQ(Name(unidentified), base) << "an unidentified magic item shows its base name without its tag";

  EXPECT_EQ(Name(Make("spr")), base);
  EXPECT_EQ(Name(Make("spr", ITEM_QUALITY_HIGH)), u"Superior Spear") << "the article's default variant";

  Unit* magic = Make("spr", ITEM_QUALITY_MAGIC);
  ITEMSSetPrefix(magic, 1, 0);
  ITEMSSetSuffix(magic, suffixId, 0);
  const Text prefixText = S(prefix->wNameStr);
  const Text suffixText = S(DataTablesGetMagicAffixRecord(suffixId)->wNameStr);
  EXPECT_EQ(Name(magic), prefixText + u" Spear " + suffixText);

  // A rare name takes two lines in one string: the base name, the line end, then both rare words
  // with a space between them. The ids set here index the rare affix table, not the magic one used
  // above.
  Unit* rare = Make("spr", ITEM_QUALITY_RARE);
  ITEMSSetRarePrefix(rare, 1);
  ITEMSSetRareSuffix(rare, 1);
  const RareAffixRecord* rareSuffix = DataTablesGetRareAffixRecord(1);
  EXPECT_EQ(Name(rare), base + End() + S(rarePrefix->wNameStr) + u" " + S(rareSuffix->wNameStr));

  // The runeword flag goes before the rare quality: no rare words are expected. The first prefix
  // slot then holds a string id and not an affix row, so 5420 is looked up with S(5420).
  Unit* own = Make("spr", ITEM_QUALITY_RARE, ITEMFLAG_IDENTIFIED | ITEMFLAG_RUNEWORD);
  ITEMSSetPrefix(own, 5420, 0);
  EXPECT_EQ(Name(own), base + End() + Code(4) + S(5420)) << "its own name in colour 4 above the base name";

  Unit* personal = Make("spr", ITEM_QUALITY_NORMAL, ITEMFLAG_IDENTIFIED | ITEMFLAG_PERSONALIZED);
  ITEMSDataSetPlayerName(personal, "Ada");
  EXPECT_EQ(Name(personal), u"Ada's Spear");

  // Appends to what the buffer holds, and cuts at its size.
  char16_t out[8] = u"ab";
  // The "ab" already in the buffer counts towards the size of 8. That leaves five characters and
  // the terminator, so "Superior Spear" is cut to "Super". The null item then has to leave this
  // text untouched.
  ItemPopupBuildName(Make("spr", ITEM_QUALITY_HIGH), out, 8);
  EXPECT_EQ(Text(out), u"abSuper");
  ItemPopupBuildName(nullptr, out, 8);
  EXPECT_EQ(Text(out), u"abSuper") << "nothing for a null item";
}

TEST_F(ItemNameLines, AffixRowsWithoutNamesSetsAndUniques) {
  // The kit's prefix whose name key the string tables lack.
  i32 unnamedPrefix = -1;
  // Two conditions pick the row: no string id, and a raw name starting with 'p', which tells the
  // kit's prefix from other nameless rows. Ids that have no record are skipped.
  for (i32 id = 1; id < 64 && unnamedPrefix < 0; ++id)
    if (const MagicAffixRecord* r = DataTablesGetMagicAffixRecord(id); r && r->wNameStr == 0 && r->szName[0] == 'p')
      unnamedPrefix = id;
  ASSERT_GT(unnamedPrefix, 0);
  Unit* magic = Make("spr", ITEM_QUALITY_MAGIC);
  ITEMSSetPrefix(magic, static_cast<u16>(unnamedPrefix), 0);
  const std::string raw(DataTablesGetMagicAffixRecord(unnamedPrefix)->szName);
  // The space before a suffix is written even when the item has none, so the expected text ends in
  // one. The name is turned into a narrow string because the raw name in the row is narrow.
  EXPECT_EQ(U8(Name(magic)), "(" + raw + ") Spear ") << "the raw name in parentheses, no suffix";

  // Set items: the set item's name under a template, or only the base name.
  // The tables give every setitems row a name string (5383 when its key is
  // missing), so the row without one is the kit's helm reshaped.
  i32 setRow = -1;
  // Rows are matched by the item code, which is four characters padded with a space, hence "hlm "
  // here but "hlm" in the call to Make.
  for (i32 r = 0; r < 64 && setRow < 0; ++r)
    if (SetItemsRecord* s = DataTablesGetSetItemsRecord(r); s && s->dwItem == ItemCode("hlm ")) {
      setRow = r;
    }
  ASSERT_GE(setRow, 0);
  // This points into the live table, so clearing wNameStr further down changes what the name
  // builder reads. The old id is put back before the result is checked, and the row is whole again
  // for whatever runs next.
  SetItemsRecord* setItem = DataTablesGetSetItemsRecord(setRow);
  Unit* helm = Make("hlm", ITEM_QUALITY_SET);
  ITEMSSetFileIndex(helm, setRow);
  const Text helmBase = TextSkipTagPrefix(StringTableGetString(ITEMSGetItemsRecord(helm)->wNamestr));
  EXPECT_EQ(Name(helm), helmBase + End() + S(setItem->wNameStr));
  const u16 setName = setItem->wNameStr;
  setItem->wNameStr = 0;
  const Text nameless = Name(helm);
  setItem->wNameStr = setName;
  // The line end stays after the base name even though no second line follows.
  EXPECT_EQ(nameless, helmBase + End()) << "a set item without a name string shows only the base name";

  // Uniques: two lines, or the unique name alone over the kit's SkipName row.
  struct UniqueCase {
    const char* code;
    bool skipName;
  };
  // The spear takes the first unique row that has a name, whatever item that row belongs to, since
  // the name follows the file index set on the item. The im1 case looks for a row of its own code.
  for (const UniqueCase c : {UniqueCase{"spr", false}, UniqueCase{"im1", true}}) {
    Unit* u = Make(c.code, ITEM_QUALITY_UNIQUE);
    // This confirms that the kit's row really has or lacks SkipName; without it a changed kit
    // could make both cases test the same path.
    ASSERT_EQ(DataTablesGetItemsRecord(u->dwClassId)->nSkipName != 0, c.skipName) << c.code;
    i32 row = -1;
    for (i32 r = 1; r < 64 && row < 0; ++r)
      if (const UniqueItemsRecord* q = DataTablesGetUniqueItemsRecord(r);
          q && q->wNameStr && (!c.skipName || q->dwCode == ItemCode("im1 ")))
        row = r;
    ASSERT_GT(row, 0) << c.code;
    ITEMSSetFileIndex(u, row);
    const Text base = TextSkipTagPrefix(StringTableGetString(ITEMSGetItemsRecord(u)->wNamestr));
    const Text uniqueName = TextSkipTagPrefix(StringTableGetString(DataTablesGetUniqueItemsRecord(row)->wNameStr));
    EXPECT_EQ(Name(u), c.skipName ? uniqueName : base + End() + uniqueName) << c.code;
    // With index -1 no unique row is found and the base name is shown, also for the SkipName item
    // that otherwise hides it.
    ITEMSSetFileIndex(u, -1);
    EXPECT_EQ(Name(u), base) << "a unique without its row";
  }
}

TEST_F(ItemNameLines, QuestColoursAndServerBytesThatNameNothing) {
  // The kit's quest items: "neg" checks the difficulty, "box" does not.
  ASSERT_TRUE(DataTablesGetItemsRecord(Make("neg")->dwClassId)->nQuestdiffcheck);
  ASSERT_FALSE(DataTablesGetItemsRecord(Make("box")->dwClassId)->nQuestdiffcheck);
  // The expected base name is read straight from the items row and the string table, so it does
  // not depend on the name builder being tested.
  auto base = [&](const char* code) {
    return TextSkipTagPrefix(StringTableGetString(ITEMSGetItemsRecord(Make(code))->wNamestr));
  };
  // The difficulty outlives the items made here, so all three names are built first, then it goes
  // back to 0, and the comparisons come last. At difficulty 1 a missing stat 356 counts as 0 and
  // gives colour 1; with the stat at 1 the requirement is met and the colour is 4. The box shows
  // colour 4 without having the stat.
  ClientSetDifficulty(1);
  Unit* checked = Make("neg");
  const Text below = Name(checked);
  Set(checked, 356, 1);
  const Text met = Name(checked);
  const Text plain = Name(Make("box"));
  ClientSetDifficulty(0);
  EXPECT_EQ(below, Code(1) + base("neg")) << "stat 356 below the difficulty";
  EXPECT_EQ(met, Code(4) + base("neg"));
  EXPECT_EQ(plain, Code(4) + base("box"));

  // A quality or class that came from the server and names nothing.
  struct Case {
    // A classId of -1 means that the spear's own class stays. An unknown quality falls back to the
    // base name, while a class without a row has no name to fall back to and gives an empty text.
    const char* what;
    i32 quality;
    i32 classId;
    Text name;
  } cases[] = {
      {"quality 0", 0, -1, u"Spear"},
      {"quality 10", 10, -1, u"Spear"},
      {"a class without an items row", ITEM_QUALITY_NORMAL, 99999, u""},
  };
  for (const Case& c : cases) {
    Unit* it = Make("spr", c.quality);
    // The class is changed after the item has been made, because Make looks up a real row by its
    // code.
    if (c.classId >= 0) it->dwClassId = c.classId;
    EXPECT_EQ(Name(it), c.name) << c.what;
  }
}

// The description lines; rows a test reshapes are put back afterwards.
class ItemDescLines : public ItemTextKit {
 protected:
  // The parameter takes literals of exactly four characters and the terminator, so "hp1 " compiles
  // and "hp1" does not; this enforces the padding that item codes need. The row is kept before it
  // is handed out, so every change made through the pointer is undone. The change shows on all
  // items of that class, not on one item.
  ItemsRecord* Reshape(const char (&code)[5]) {
    ItemsRecord* row = DataTablesGetItemsRecord(DataTablesGetItemsIndexFromCode(ItemCode(code)));
    // A gtest ASSERT returns without a value and cannot be used in a function that returns a
    // pointer.
    EXPECT_NE(row, nullptr) << code;
    m_kept.emplace_back(new vqtest::KeptRow<ItemsRecord>);
    m_kept.back()->Keep(row);
    return row;
  }
  static Text N(i32 v) { return vqtest::U16(std::to_string(v)); }
  // Held by pointer so that a growing vector does not move a KeptRow that has already taken its
  // row. The list goes with the fixture, which gtest makes anew for each test.
  std::vector<std::unique_ptr<vqtest::KeptRow<ItemsRecord>>> m_kept;
};

TEST_F(ItemDescLines, ClassWordsRequirementsAndSocketLine) {
  // Indexed by class. The ids run downwards for classes 0 to 4 and continue elsewhere for 5 and 6,
  // so they cannot be computed from the class number.
  const u16 classWords[] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
  for (i32 c = 0; c < 7; ++c) EXPECT_EQ(Text(ItemDescClassOnly(c)), S(classWords[c])) << c;
  for (i32 c : {7, 8, 255, -1}) EXPECT_EQ(Text(ItemDescClassOnly(c)), u"") << "class " << c << " has no word";

  // The figure shown is the row's requirement plus the bonus, 10 + 5 giving 15. A sum of 0, as
  // with 10 and -10, gives no line at all.
  struct Req {
    bool strength;
    i32 row, bonus;
    Text line;
  } reqs[] = {
      {true, 0, 0, u""},
      {true, 10, -10, u""},
      {true, 10, 5, S(3458) + Sep() + u"15" + End()},
      {false, 7, 0, S(3459) + Sep() + u"7" + End()},
  };
  for (const Req& r : reqs) {
    // The old content shows that the line functions overwrite the buffer, unlike the name builder,
    // and that they empty it when there is nothing to show.
    char16_t out[128] = u"stale";
    if (r.strength)
      ItemDescRequiredStrength(r.row, r.bonus, out, 128);
    else
      ItemDescRequiredDexterity(r.row, r.bonus, out, 128);
    EXPECT_EQ(Text(out), r.line) << r.row << " " << r.bonus;
  }
  char16_t level[128];
  ItemDescRequiredLevel(12, level, 128);
  EXPECT_EQ(Text(level), S(3469) + Sep() + u"12" + End());

  Unit* both = Make("spr", ITEM_QUALITY_NORMAL, ITEMFLAG_IDENTIFIED | ITEMFLAG_ETHEREAL | ITEMFLAG_SOCKETED);
  // Stat 194 is the number in parentheses. Both flags share one line, joined by a comma.
  Set(both, 194, 3);
  Unit* plain = Make("spr");
  char16_t out[128];
  ItemDescEtherealSocketed(both, out, 128);
  EXPECT_EQ(Text(out), S(22745) + u", " + S(3453) + Sep() + u"(3)" + End());
  // The buffer still holds the line of the first item here, so an early return that left it
  // untouched would fail the check.
  ItemDescEtherealSocketed(plain, out, 128);
  EXPECT_EQ(Text(out), u"");
}

TEST_F(ItemDescLines, DurabilityStackAndEmptyLines) {
  Unit* spear = Make("swd");  // the kit's sword has durability
  // Base values go into the item's own stat list, bonuses into the property list through Set. The
  // lines tell the two apart to decide on the colour, so a base value written with Set would count
  // as a bonus.
  StatsListSetStat(spear->pStatList, 72, 20, 0);
  StatsListSetStat(spear->pStatList, 73, 30, 0);
  char16_t out[128];
  ItemDescDurability(spear, out, 128);
  const Text plainLine = S(3457) + Sep() + u"20" + Sep() + S(3463) + Sep() + u"30" + End();
  EXPECT_EQ(Text(out), plainLine);
  // Stat 75 sits in the property list. The expected figure stays at 30 and its colour changes,
  // followed by the code that goes back to colour 0.
  Set(spear, 75, 10);
  ItemDescDurability(spear, out, 128);
  EXPECT_EQ(Text(out), S(3457) + Sep() + u"20" + Sep() + S(3463) + Sep() + Code(3) + u"30" + Code(0) + End())
      << "a maximum raised by a bonus in colour 3";
  ItemDescDurability(spear, out, 10);
  EXPECT_EQ(Unicode::strlen(out), 9) << "cut at the buffer";

  ItemDescStackCount(spear, out, 128);
  // Whether a count of 0 is shown depends on the row: a class that can stack shows "0", another
  // shows nothing. With stat 70 at 4 the line is expected in either case.
  EXPECT_EQ(Text(out), ITEMSGetMaxStack(spear) >= 1 ? S(3462) + Sep() + u"0" + End() : Text());
  Set(spear, 70, 4);
  ItemDescStackCount(spear, out, 128);
  EXPECT_EQ(Text(out), S(3462) + Sep() + u"4" + End());

  // The block chance: the item's own and the class's, at most 75.
  m_player.dwClassId = 0;
  // Read from the table so that the expected figures follow the kit's class row when it changes.
  const i32 classBonus = DataTablesGetCharStatsRecord(0)->nBlockFactor;
  Unit* shield = Make("swd");
  // The limit does not cut the chance: at limit 0 the same figure appears in colour 3, at limit
  // 100 it is plain. The cap of 75 is separate. INT32_MAX plus the class bonus would overflow an
  // i32, so this case requires the sum to be formed without wrapping to a negative number. A sum
  // of 0 gives no line.
  struct Block {
    i32 own, limit;
    Text line;
  } blocks[] = {
      {20, 100, S(11018) + vqtest::U16(std::to_string(20 + classBonus)) + u"%\n"},
      {20, 0, S(11018) + Code(3) + vqtest::U16(std::to_string(20 + classBonus)) + u"%" + Code(0) + u"\n"},
      {200, 100, S(11018) + u"75%\n"},
      {INT32_MAX, 100, S(11018) + u"75%\n"},  // the server's largest value and the class's bonus
      {-classBonus, 100, u""},
  };
  for (const Block& b : blocks) {
    Set(shield, 20, b.own);
    ItemDescPercentLine(shield, &m_player, out, 128, b.limit);
    EXPECT_EQ(Text(out), b.line) << b.own << " " << b.limit;
  }

  char16_t empty[128] = {};
  ItemDescEmptyLine(empty, 128);
  EXPECT_EQ(Text(empty), S(20438) + End());
}

TEST_F(ItemDescLines, DamageLinesByGrip) {
  // Only the minimum carries a colour in these lines; the maximum is written plain even when a
  // bonus changed the pair.
  auto line = [&](u16 label, i32 min, i32 max, bool raised) {
    const Text minText = raised ? Code(3) + vqtest::U16(std::to_string(min)) + Code(0) : vqtest::U16(std::to_string(min));
    return S(label) + Sep() + minText + Sep() + S(3464) + Sep() + vqtest::U16(std::to_string(max)) + End();
  };
  Unit* either = Make("2hs");  // held with one hand or two
  // Stats 21 and 22 are the one-handed minimum and maximum, 23 and 24 the two-handed ones. The
  // different pairs, 4 to 9 and 6 to 15, show which grip a line was built from.
  for (auto [stat, value] : std::vector<std::pair<i32, i32>>{{21, 4}, {22, 9}, {23, 6}, {24, 15}})
    StatsListSetStat(either->pStatList, stat, value, 0);
  Unit* spear = Make("spr");  // two-handed only
  StatsListSetStat(spear->pStatList, 23, 3, 0);
  StatsListSetStat(spear->pStatList, 24, 3, 0);
  // The minimum becomes 3 + 2 = 5 and passes the maximum of 3. The line then shows the maximum as
  // one more than the minimum, which is 6.
  Set(spear, 23, 2);  // a bonus on top of its own minimum
  Unit* sword = Make("swd");  // one-handed
  StatsListSetStat(sword->pStatList, 21, 2, 0);
  StatsListSetStat(sword->pStatList, 22, 7, 0);
  struct Case {
    const char* what;
    Unit* item;
    Unit* player;
    Text lines;
  } cases[] = {
      {"both grips for a player", either, &m_player, line(3465, 4, 9, false) + line(3466, 6, 15, false)},
      {"only its own grip without a player", either, nullptr, line(3466, 6, 15, false)},
      {"a raised minimum in colour 3, the maximum above it", spear, &m_player, line(3466, 5, 6, true)},
      {"a one-handed weapon", sword, &m_player, line(3465, 2, 7, false)},
  };
  for (const Case& c : cases) {
    char16_t out[256] = {};
    ItemDescDamage(c.item, c.player, out, 256);
    EXPECT_EQ(Text(out), c.lines) << c.what;
  }
}

// The kit's per-level to-hit row made to raise another stat by the holder's
// level (value × level / 8) for one test; the op relations are derived again
// on both ends.
class PerLevelStat {
 public:
  // The row has to be changed before a test puts the stat on an item. Id() then gives the stat to
  // set: a value of 8 at level 16 adds 8 × 16 / 8 = 16 to the target.
  explicit PerLevelStat(i32 target) {
    for (i32 s = 0; ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(s); ++s)
      if (r->nOp == 5 && r->nOpBase == STATS_LEVEL && r->nOpStat[0] == STATS_TOHIT) m_row = r, m_id = s;
    // An ASSERT cannot be used in a constructor. If the row is not found, m_row stays null, the
    // tables stay as they are, and the destructor has nothing to undo.
    EXPECT_NE(m_row, nullptr) << "the kit's per-level to-hit row";
    if (!m_row) return;
    // The whole row is copied before the first field changes, since the destructor writes back all
    // of it.
    std::memcpy(&m_copy, m_row, sizeof(m_copy));
    m_row->nOp = 4;
    m_row->nOpParam = 3;
    m_row->nOpStat[0] = static_cast<i16>(target);
    // The other two targets are switched off with -1, so that the chosen stat alone grows with the
    // level.
    m_row->nOpStat[1] = m_row->nOpStat[2] = -1;
    Rebuild();
  }
  // The row is written back first and the relations are rebuilt from it after that. The other way
  // round, the derived data would still name the test's target stat.
  ~PerLevelStat() {
    if (!m_row) return;
    std::memcpy(m_row, &m_copy, sizeof(m_copy));
    Rebuild();
  }
  // The destructor of a copy would put the row back while the original is still in use.
  PerLevelStat(const PerLevelStat&) = delete;
  PerLevelStat& operator=(const PerLevelStat&) = delete;
  i32 Id() const { return m_id; }

 private:
  // The priority list is freed and its pointer cleared before the builder runs, so that the old
  // list is not leaked and the table does not keep a pointer to freed memory.
  static void Rebuild() {
    if (sgtDataTables.pwDescPriorityStats) MEM_FREE(sgtDataTables.pwDescPriorityStats);
    sgtDataTables.pwDescPriorityStats = nullptr;
    char why[128];
    DataTablesBuildItemStatCost(why, sizeof(why));
  }
  ItemStatCostRecord* m_row = nullptr;
  ItemStatCostRecord m_copy{};
  i32 m_id = -1;
};

TEST_F(ItemDescLines, DamageAndDefenseCountWhatGrowsWithTheViewer) {
  // Declared first, so the relations are in place before the stat lists below are filled, and are
  // put back after the items and the second holder are done with.
  PerLevelStat maxPerLevel(STATS_MAXDAMAGE);
  i32 armorPerLevel = -1;
  // The changed row above also has op 4 on the level now, but its target is the maximum damage, so
  // it cannot be taken for the defence row.
  for (i32 s = 0; const ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(s); ++s)
    if (r->nOp == 4 && r->nOpBase == STATS_LEVEL && r->nOpStat[0] == STATS_ARMORCLASS) armorPerLevel = s;
  ASSERT_GE(armorPerLevel, 0) << "the kit's per-level defence row";
  StatsSetUnitStat(&m_player, STATS_LEVEL, 16, 0);
  // The level differs from the viewer's on purpose. A sword counted with this holder's level would
  // show 7 + 8 = 15, with the viewer's level 7 + 16 = 23. The unit is a local, so its stat list is
  // made and released by hand.
  Unit other{};  // another holder, of level 8
  other.eType = UNIT_PLAYER;
  StatsAllocUnitList(&other, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(&other, STATS_LEVEL, 8, 0);

  Unit* sword = Make("swd");  // one-handed: 2 to 7 of its own, +1 maximum a level
  StatsListSetStat(sword->pStatList, STATS_MINDAMAGE, 2, 0);
  StatsListSetStat(sword->pStatList, STATS_MAXDAMAGE, 7, 0);
  Set(sword, maxPerLevel.Id(), 8);
  Unit* armor = Make("hlm");  // 5 of its own, +1 a level
  StatsListSetStat(armor->pStatList, STATS_ARMORCLASS, 5, 0);
  Set(armor, armorPerLevel, 8);
  Unit* worse = Make("hlm");  // 5 of its own, lowered by 2
  StatsListSetStat(worse->pStatList, STATS_ARMORCLASS, 5, 0);
  Set(worse, STATS_ARMORCLASS, -2);

  auto damage = [&](Text min, i32 max) {
    return S(3465) + Sep() + min + Sep() + S(3464) + Sep() + N(max) + End();
  };
  auto defense = [&](Text value) { return S(3461) + Sep() + value + End(); };
  auto marked = [&](i32 v) { return Code(3) + N(v) + Code(0); };
  // How the item hangs on a unit before the line is built: on none, on the viewer with its stats
  // counted, on the viewer with them held back, or on the other unit.
  enum Link { kNone, kApplied, kHeld, kOther };
  struct Case {
    const char* what;
    Unit* item;
    Link link;
    Unit* viewer;
    bool isDamage;
    Text line;
  } cases[] = {
      {"a weapon in the grid, for the viewer", sword, kNone, &m_player, true, damage(marked(2), 7 + 16)},
      {"a weapon without a viewer shows its own", sword, kNone, nullptr, true, damage(N(2), 7)},
      {"a wielded weapon", sword, kApplied, &m_player, true, damage(marked(2), 7 + 16)},
      {"the other hand's weapon, its damage held back", sword, kHeld, &m_player, true, damage(marked(2), 7 + 16)},
      {"a weapon another unit holds, for the viewer", sword, kOther, &m_player, true, damage(marked(2), 7 + 16)},
      {"armour in the grid, for the viewer", armor, kNone, &m_player, false, defense(marked(5 + 16))},
      {"armour without a viewer", armor, kNone, nullptr, false, defense(N(5))},
      {"worn armour", armor, kApplied, &m_player, false, defense(marked(5 + 16))},
      {"armour another unit holds, for the viewer", armor, kOther, &m_player, false, defense(marked(5 + 16))},
      {"a defence lowered below its base is marked too", worse, kNone, &m_player, false, defense(marked(3))},
  };
  for (const Case& c : cases) {
    // The cases share the same three items, so each one sets its link anew and does not rely on
    // what the case before it left behind.
    switch (c.link) {
      case kNone: StatsRemoveItemStats(nullptr, c.item); break;
      case kApplied: StatsSetItemListActive(&m_player, c.item, 1); break;
      case kHeld: StatsSetItemListActive(&m_player, c.item, 0); break;
      case kOther: StatsSetItemListActive(&other, c.item, 1); break;
    }
    // Taken after linking and before the first line is built. Working out a line for a viewer must
    // leave no trace: the holder, the applied flag, the item's stat and the totals of both units
    // are compared with these values below.
    i32 appliedBefore = 0;
    Unit* holderBefore = StatsGetUnitParentListOwner(c.item, &appliedBefore);
    const i32 itemBefore = StatsGetUnitStat(c.item, c.isDamage ? STATS_MAXDAMAGE : STATS_ARMORCLASS, 0);
    const i32 mine[] = {StatsGetUnitStat(&m_player, STATS_MAXDAMAGE, 0), StatsGetUnitStat(&m_player, STATS_ARMORCLASS, 0)};
    const i32 theirs[] = {StatsGetUnitStat(&other, STATS_MAXDAMAGE, 0), StatsGetUnitStat(&other, STATS_ARMORCLASS, 0)};
    char16_t out[256] = {};
    // Repeating the call shows a bonus that stays behind, since it would be added again in every
    // round and change the figure.
    for (i32 frame = 0; frame < 3; ++frame) {  // a popup is built every frame
      if (c.isDamage)
        ItemDescDamage(c.item, c.viewer, out, 256);
      else
        ItemDescDefense(c.item, c.viewer, out, 256);
      EXPECT_EQ(Text(out), c.line) << c.what << " frame " << frame << ": " << U8(Text(out));
    }
    i32 appliedAfter = 0;
    EXPECT_EQ(StatsGetUnitParentListOwner(c.item, &appliedAfter), holderBefore) << c.what << ": held where it was";
    EXPECT_EQ(appliedAfter, appliedBefore) << c.what;
    EXPECT_EQ(StatsGetUnitStat(c.item, c.isDamage ? STATS_MAXDAMAGE : STATS_ARMORCLASS, 0), itemBefore) << c.what;
    EXPECT_EQ(StatsGetUnitStat(&m_player, STATS_MAXDAMAGE, 0), mine[0]) << c.what << ": the viewer's totals stay";
    EXPECT_EQ(StatsGetUnitStat(&m_player, STATS_ARMORCLASS, 0), mine[1]) << c.what;
    EXPECT_EQ(StatsGetUnitStat(&other, STATS_MAXDAMAGE, 0), theirs[0]) << c.what << ": the holder's totals stay";
    EXPECT_EQ(StatsGetUnitStat(&other, STATS_ARMORCLASS, 0), theirs[1]) << c.what;
  }
  // The sword and the armour end up linked to the second unit. They are taken off before its stats
  // are released and it goes out of scope, or their lists would refer to a unit that is gone.
  for (Unit* it : {sword, armor, worse}) StatsRemoveItemStats(nullptr, it);
  StatsFreeUnitStats(&other);
}

TEST_F(ItemDescLines, QuantityGradeAndUseLines) {
  char16_t out[512];
  // Quantity: a stack of at least one, then the row's name without its tag.
  Unit* spear = Make("spr");
  // Stat 70 has not been set yet, so the stack counts as 0 and the line is empty, the name
  // included.
  ItemDescQuantityLine(ITEMSGetItemsRecord(spear), spear, out, 512);
  EXPECT_EQ(Text(out), u"") << "an empty stack";
  Set(spear, 70, 3);
  ItemDescQuantityLine(ITEMSGetItemsRecord(spear), spear, out, 512);
  EXPECT_EQ(Text(out), S(3462) + Sep() + u"3" + End() + u"Spear");
  ItemDescQuantityLine(nullptr, spear, out, 512);
  EXPECT_EQ(Text(out), u"") << "no row";

  // The grade: a weapon's kind and the viewer's level; kind 35 (the kit's
  // crossbow) climbs sooner than kind 27 (its bow).
  Unit* kind35 = Make("xbw");
  Unit* kind27 = Make("bow");
  Unit* helm = Make("hlm");
  ASSERT_EQ(ITEMSGetItemsRecord(kind35)->nType, 35);
  ASSERT_EQ(ITEMSGetItemsRecord(kind27)->nType, 27);
  // The rows stand on both sides of the steps: 9 and 10, 27 and 28. Level 13 is where the two
  // kinds differ, with kind 35 already at 10213 while kind 27 is still at 10212; by level 22 they
  // agree again.
  struct Grade {
    i32 level;
    u16 kind35, kind27;
  } grades[] = {{1, 10211, 10211}, {9, 10211, 10211}, {10, 10212, 10212}, {13, 10213, 10212},
                {22, 10214, 10214}, {27, 10214, 10214}, {28, 10215, 10215}, {99, 10215, 10215}};
  for (const Grade& g : grades) {
    StatsSetUnitStat(&m_player, 12, g.level, 0);
    const Text head = S(10210) + Sep() + S(3996) + Sep();
    ItemDescQualityTier(kind35, &m_player, out, 512);
    EXPECT_EQ(Text(out), head + S(g.kind35) + End()) << "level " << g.level;
    ItemDescQualityTier(kind27, &m_player, out, 512);
    EXPECT_EQ(Text(out), head + S(g.kind27) + End()) << "level " << g.level;
  }
  ItemDescQualityTier(helm, &m_player, out, 512);
  EXPECT_EQ(Text(out), u"") << "armour has no grade";
  ItemDescQualityTier(kind35, nullptr, out, 512);
  EXPECT_EQ(Text(out), S(10210) + Sep() + S(3996) + Sep() + S(10211) + End()) << "no viewer: the lowest grade";

  // The use line by the row's kind; the kit sword's formula gives 3.
  const i32 three = ITEMSGetItemsRecord(Make("swd"))->nSpelldesccalc;
  // The field is an index of a formula, and a negative one means that there is none, which the
  // case with -1 below uses.
  ASSERT_GE(three, 0) << "the kit sword's use formula";
  ItemsRecord* row = Reshape("hp1 ");
  Unit* potion = Make("hp1");
  // The kind decides how text and value are combined. Kinds 2 and 3 append the value after the
  // separator, kind 4 uses the text as a format, so 4184 gives "3 left", and kinds 0 and 5 show
  // nothing. String 5382 suppresses the line even for a kind that would show its text.
  struct Use {
    const char* what;
    u8 kind;
    u16 text;
    i32 calc;
    Text line;
  } uses[] = {
      {"kind 0: none", 0, 3462, three, u""},
      {"kind 1: the text alone", 1, 3462, three, S(3462) + End()},
      {"kind 2: the text and the value", 2, 3462, three, S(3462) + Sep() + u"3" + End()},
      {"kind 3: the same", 3, 3462, three, S(3462) + Sep() + u"3" + End()},
      {"kind 2 without a formula: 0", 2, 3462, -1, S(3462) + Sep() + u"0" + End()},
      {"kind 4: the value in the text's format", 4, 4184, three, u"3 left" + End()},
      {"kind 4 with a format the check refuses: plain", 4, 5845, three, S(5845) + End()},
      {"kind 5: none", 5, 3462, three, u""},
      {"string 5382: none", 1, 5382, three, u""},
  };
  for (const Use& u : uses) {
    row->nSpelldesc = u.kind;
    row->wSpelldescstr = u.text;
    row->nSpelldesccalc = u.calc;
    ItemDescCharges(row, potion, &m_player, out, 512);
    EXPECT_EQ(Text(out), u.line) << u.what;
  }
}

TEST_F(ItemDescLines, ShieldBashBootKickAndTheShieldSkill) {
  // Item type 51, skill 117 and state 101 are used below, and these three objects give the tables
  // rows up to those numbers. They put the tables back at the end of the test, after the viewer's
  // lists have been released.
  vqtest::WiderItemTypes types;
  vqtest::WiderRows<SkillsRecord> skills(&sgtDataTables.ptSkills, &sgtDataTables.nNumSkills, 117);
  vqtest::WiderRows<StatesRecord> states(&sgtDataTables.ptStates, &sgtDataTables.nNumStates, 101);
  SkillsRecord& shieldSkill = skills.Row(117);
  shieldSkill.wSkill = 117;
  // Level 1 gives the bare 10 and each further level 5 more. With the shield's own 10 that makes
  // 20 at level 1 and 10 + 10 + 2 × 5 = 30 at level 3, before the class bonus.
  shieldSkill.nParam1 = 10;  // the block bonus: 10 + 5 a level
  shieldSkill.nParam2 = 5;
  shieldSkill.nMinDam = 3;  // the bash bonus in whole points
  shieldSkill.nMaxDam = 4;
  shieldSkill.nHitShift = 8;
  shieldSkill.nSrcDam = 0;
  shieldSkill.nDmgSymPerCalc = -1;
  // The row started as a copy of the kit's first skill, so its growth per level has to be cleared.
  // The bash line is then the same at levels 1 and 3: 2 + 3 = 5 to 6 + 4 = 10.
  for (i32* band : {&shieldSkill.nMinLevDam1, &shieldSkill.nMinLevDam2, &shieldSkill.nMinLevDam3,
                    &shieldSkill.nMinLevDam4, &shieldSkill.nMinLevDam5, &shieldSkill.nMaxLevDam1,
                    &shieldSkill.nMaxLevDam2, &shieldSkill.nMaxLevDam3, &shieldSkill.nMaxLevDam4,
                    &shieldSkill.nMaxLevDam5})
    *band = 0;
  std::memset(shieldSkill.abFlags, 0, sizeof(shieldSkill.abFlags));
  ItemsRecord* shieldRow = Reshape("hlm ");
  shieldRow->nType = 51;
  shieldRow->nMindam = 2;
  shieldRow->nMaxdam = 6;
  Unit* shield = Make("hlm");
  Unit* boots = Make("kbt");  // the kit's kick boots
  const ItemsRecord* bootRow = ITEMSGetItemsRecord(boots);
  ASSERT_GT(bootRow->nMaxdam, 0);
  Unit* spear = Make("spr");

  // A viewer made inside the widened tables: its state bits reach state 101.
  Unit viewer{};
  viewer.eType = UNIT_PLAYER;
  viewer.dwUnitId = 77;
  StatsAllocUnitList(&viewer, 0, nullptr, nullptr, __FILE__, __LINE__);
  viewer.pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  const i32 classBlock = DataTablesGetCharStatsRecord(0)->nBlockFactor;
  auto bash = [&](i32 min, i32 max) { return S(3468) + Sep() + N(min) + Sep() + S(3464) + Sep() + N(max) + End(); };
  auto block = [&](i32 v) { return S(11018) + N(v) + u"%\n"; };
  Set(shield, 20, 10);
  // The bonuses need the skill and the state together. The two cases with just one of them expect
  // the same lines as the case with neither.
  struct Case {
    const char* what;
    bool skill, state;
    i32 level;
    Text bashLine, blockLine;
  } cases[] = {
      {"neither", false, false, 1, bash(2, 6), block(10 + classBlock)},
      {"the state without the skill", false, true, 1, bash(2, 6), block(10 + classBlock)},
      {"the skill without the state", true, false, 1, bash(2, 6), block(10 + classBlock)},
      {"both, level 1", true, true, 1, bash(5, 10), block(20 + classBlock)},
      {"both, level 3", true, true, 3, bash(5, 10), block(30 + classBlock)},
  };
  for (const Case& c : cases) {
    // The skill stays on the viewer from one case to the next, so it is added once and after that
    // only its level is set. The other branch takes the level back to 0; in the present order the
    // cases without the skill come first and do not reach it.
    if (c.skill) {
      Skill* s = SkillsGetUnitSkill(&viewer, 117);
      if (!s) s = SkillsAddSkill(&viewer, 117);
      ASSERT_NE(s, nullptr);
      SkillsSetLevel(&viewer, 117, c.level, 0, 0, 0);
    } else if (SkillsGetUnitSkill(&viewer, 117)) {
      SkillsSetLevel(&viewer, 117, 0, 1, 0, 0);
    }
    // Set or cleared in every case, because the state too carries over from the case before.
    UnitSetState(&viewer, 101, c.state ? 1 : 0);
    char16_t out[256];
    ItemDescThrowDamage(shield, shieldRow, &viewer, out, 256);
    EXPECT_EQ(Text(out), c.bashLine) << c.what;
    ItemDescPercentLine(shield, &viewer, out, 256, 100);
    EXPECT_EQ(Text(out), c.blockLine) << c.what;
    ItemDescThrowDamage(boots, bootRow, &viewer, out, 256);
    EXPECT_EQ(Text(out),
              S(21782) + Sep() + N(bootRow->nMindam) + Sep() + S(3464) + Sep() + N(bootRow->nMaxdam) + End())
        << c.what << ": boots keep their own damage";
    ItemDescThrowDamage(spear, ITEMSGetItemsRecord(spear), &viewer, out, 256);
    EXPECT_EQ(Text(out), u"") << c.what << ": neither a shield nor boots";
  }
  // The viewer is a local with lists allocated by hand. They are released while the widened tables
  // are still in place, since the viewer's state bits were sized by them.
  SkillsFreeList(&viewer);
  StatsFreeUnitStats(&viewer);
}

TEST_F(ItemDescLines, AThrownWeaponShowsItsMissilesDamageInItsElementsColour) {
  const i32 missile = 1;
  MissilesRecord* m = DataTablesGetMissileRecord(missile);
  ASSERT_NE(m, nullptr);
  vqtest::KeptRow<MissilesRecord> keptMissile;
  keptMissile.Keep(m);
  ItemsRecord* row = Reshape("spr ");
  // The type and the missile number turn the spear into a thrown weapon. Its own damage stats are
  // left alone, and the expected figures come from the missile's row.
  row->nType = 38;
  row->nMissiletype = missile;
  Unit* thrown = Make("spr");
  // Equal ends are written as one number, as in the cold case with 6 to 6.
  auto line = [&](i32 min, u32 colour, i32 max) {
    const Text minText = colour ? Code(colour) + N(min) + Code(0) : N(min);
    return S(3467) + Sep() + minText + (max != min ? Sep() + S(3464) + Sep() + N(max) : Text()) + End();
  };
  // The element's damage is added to the physical damage: fire gives 2 + 3 = 5 to 4 + 5 = 9.
  // Poison is divided by its whole seconds of 25 frames: a length of 75 is three seconds, so 30 to
  // 60 becomes 10 to 20. A length of 10 is zero whole seconds, and dividing by that has to be
  // avoided, so the damage stays 30 to 60.
  struct Case {
    const char* what;
    i32 physMin, physMax, elemMin, elemMax;
    u8 element;
    i32 length;
    Text shown;
  } cases[] = {
      {"no element", 2, 4, 0, 0, 0, 0, line(2, 0, 4)},
      {"fire adds its damage in colour 1", 2, 4, 3, 5, 1, 0, line(5, 1, 9)},
      {"lightning in colour 4", 1, 1, 0, 9, 2, 0, line(1, 4, 10)},
      {"cold in colour 3", 0, 0, 6, 6, 4, 0, line(6, 3, 6)},
      {"poison spread over its three seconds, colour 2", 0, 0, 30, 60, 5, 75, line(10, 2, 20)},
      {"poison shorter than a second is not divided", 0, 0, 30, 60, 5, 10, line(30, 2, 60)},
  };
  for (const Case& c : cases) {
    // All cases write to the same row, so every field that counts is set each time and nothing is
    // left from the element before.
    m->nMinDamage = c.physMin;
    m->nMaxDamage = c.physMax;
    m->nEMin = c.elemMin;
    m->nEMax = c.elemMax;
    m->nEType = c.element;
    m->nELen = c.length;
    m->nHitShift = 8;
    m->nDmgSymPerCalc = m->nEDmgSymPerCalc = -1;
    char16_t out[256];
    ItemDescDamage(thrown, &m_player, out, 256);
    EXPECT_EQ(Text(out), c.shown) << c.what;
  }
}

TEST_F(ItemDescLines, TheMouseBoxIsInclusiveWithItsBottomAtY) {
  struct Case {
    // The box at x 10 and y 50, 30 wide and 30 high, covers x 10 to 40 and y 20 to 50. The first
    // two points lie on opposite corners; the other four miss one edge each by a single pixel.
    i32 mx, my;
    bool in;
  } cases[] = {{10, 50, true}, {40, 20, true}, {9, 30, false}, {41, 30, false}, {20, 19, false}, {20, 51, false}};
  for (const Case& c : cases) {
    ClientSetMousePos(c.mx, c.my);
    // The position is given both directly and as a mouse message with y in the upper 16 bits and x
    // in the lower ones. The queue is emptied before the check, so the move has been handled by
    // then.
    PlatPostMessage(m_window, PLAT_WM_MOUSEMOVE, 0, static_cast<PlatLParam>((static_cast<u32>(c.my) << 16) | c.mx));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
    EXPECT_EQ(InvMouseInRect(10, 50, 30, 30), c.in) << c.mx << "," << c.my;
  }
}

}  // namespace
