// The skill description line types on a kit skill whose row the test
// rewrites: mana costs and charges, prefixes left without a line end, the
// level-gated and table-gated types, coloured and formatted lines, the count
// hover, and the types that answer 0.
#include "SkillPanelKit.h"

#include <functional>
#include <variant>

#include "Corbel/Src/StringTable.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"

namespace {

constexpr u16 kNo = SKILLDESC_NO_TEXT;
// Two different string ids, so that a missing or swapped prefix changes the expected text.
constexpr u16 kA = 4227, kB = 4228;
constexpr int kEnd = SKILLDESC_LINE_END;

using vqtest::U8;

// A type of its own keeps a colour digit apart from a plain int, which Expect reads as a string
// id.
struct Code {
  u32 colour;
};
using Piece = std::variant<int, const char*, Code>;
// Builds the wanted text from the loaded string table, so the cases do not depend on its wording.
// An int is looked up as an id, a C string is widened character by character, and Code{4} becomes
// string 3994 followed by the digit 4.
std::u16string Expect(const std::vector<Piece>& pieces) {
  std::u16string s;
  for (const Piece& p : pieces) {
    if (const int* id = std::get_if<int>(&p)) {
      s += StringTableGetString(static_cast<u16>(*id));
    } else if (const Code* c = std::get_if<Code>(&p)) {
      s += StringTableGetString(3994);
      s += static_cast<char16_t>(u'0' + c->colour);
    } else {
      for (const char* c = std::get<const char*>(p); *c; ++c) s += static_cast<char16_t>(*c);
    }
  }
  return s;
}

// Holds one skill and its description row, both in the loaded tables, and runs tables of cases
// against SkillDescAddLine. A case gives a line type, its texts and the values of A and B; Lines
// writes these into the rows, calls the function and compares both the answer and the text.
class SkillDescLineTypes : public vqtest::SkillPanelKit {
 protected:
  void SetUp() override {
    SkillPanelKit::SetUp();
    m_descRow = vqtest::TwoFormulaDescRow();
    ASSERT_GE(m_descRow, 0);
    m_skill = SkillOfDesc(m_descRow);
    m_desc = &sgtDataTables.ptSkillDesc[m_descRow];
    m_row = DataTablesGetSkillsRecord(m_skill);
    m_keptDesc.Keep(m_desc);
    m_keptRow.Keep(m_row);
    m_keptDifficulty.Keep(DataTablesGetDifficultyLevelsRecord(ClientGetDifficulty()));
    m_calcA = m_desc->nCalcA[0];
    m_calcB = m_desc->nCalcB[0];
    for (u32 i = 0; i < NUM_SKILLDESC_LINES; ++i) m_desc->nLineKind[i] = 0;
    // Without to-hit values the type 8 cases see a bonus of 0, which PrefixesLevelsAndTables
    // asserts before it relies on it.
    m_row->nToHit = m_row->nLevToHit = 0;
  }

  struct Case {
    const char* what;
    u8 type;
    u16 ta, tb;
    // The values that calcs A and B of the line should give.
    i32 a, b;
    std::vector<Piece> line;  // what is appended after "x"
    // What SkillDescAddLine should return. It is separate from the text, because some types answer
    // 1 and yet append nothing.
    u32 result = 1;
    i32 level = 1;
    i32 charges = 0;
    // The colour a coloured line goes back to at its end.
    u32 base = 0;
    // Changes the rows for one case. It runs after the fields above are written, so it can replace
    // them.
    std::function<void(SkillsRecord*, SkillDescRecord*)> set = nullptr;
  };

  void Lines(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      vqtest::KeptRow<SkillsRecord> row;
      row.Keep(m_row);
      vqtest::KeptRow<SkillDescRecord> desc;
      desc.Keep(m_desc);
      m_desc->nLineKind[3] = c.type;
      m_desc->wTextA[3] = c.ta;
      m_desc->wTextB[3] = c.tb;
      m_desc->nCalcA[3] = m_calcA;
      m_desc->nCalcB[3] = m_calcB;
      // The kit's calcs take their numbers from the row's parameters. With the second and fourth
      // at 0, A comes out as given at the level of each case, which the assertion below confirms
      // before the line is built.
      m_row->nParam1 = c.a;
      m_row->nParam2 = 0;
      m_row->nParam3 = c.b;
      m_row->nParam4 = 0;
      if (c.set) c.set(m_row, m_desc);
      ASSERT_EQ(SkillsEvalDescCalc(&m_player, m_calcA, m_skill, c.level), c.a) << c.what;
      // The buffer starts with a character, so the test sees that the line is appended and that a
      // type without text leaves the buffer as it was.
      char16_t buffer[SKILLDESC_TEXT_CHARS] = u"x";
      EXPECT_EQ(SkillDescAddLine(&m_player, buffer, SKILLDESC_TEXT_CHARS, m_row, m_skill, c.level, c.charges, 3,
                                 c.base),
                c.result)
          << c.what;
      EXPECT_EQ(U8(buffer), U8(u"x" + Expect(c.line))) << c.what;
    }
  }

  i32 m_descRow = -1;
  i32 m_skill = -1;
  SkillDescRecord* m_desc = nullptr;
  SkillsRecord* m_row = nullptr;
  i32 m_calcA = 0, m_calcB = 0;
  vqtest::KeptRow<SkillDescRecord> m_keptDesc;
  vqtest::KeptRow<SkillsRecord> m_keptRow;
  vqtest::KeptRow<DifficultyLevelsRecord> m_keptDifficulty;
};

// Makes a set function for Case. It captures by value because it runs inside Lines, long after
// these parameters are gone.
auto Mana(i16 mana, i16 perLevel, i16 shift, i16 minimum = 0) {
  return [=](SkillsRecord* r, SkillDescRecord* d) {
    r->nMana = mana;
    r->nLvlmana = perLevel;
    r->nManashift = shift;
    r->nMinmana = minimum;
    d->wStrMana = kA;
  };
}

TEST_F(SkillDescLineTypes, ManaCostOrChargesOfTypeOne) {
  // Mana is counted in 256ths after the shift. At level 2, 3 + 1 shifted by 8 is 1024, shown as 4.
  // 40 shifted by 3 is 320, or 1.25: it shows as 1.2 by default and as 1.25 when A is 100. Charges
  // replace the mana text only if the skill costs mana at all.
  Lines({
      {"whole mana at shift 8", 1, 0, 0, 0, 0, {kA, "4", kEnd}, 1, 2, 0, 0, Mana(3, 1, 8)},
      {"a cost of 256 with a small step", 1, 0, 0, 0, 0, {kA, "1", kEnd}, 1, 1, 0, 0, Mana(32, 4, 3)},
      {"tenths below ten", 1, 0, 0, 5, 0, {kA, "1.2", kEnd}, 1, 1, 0, 0, Mana(40, 0, 3)},
      {"A above ten scales the fraction", 1, 0, 0, 100, 0, {kA, "1.25", kEnd}, 1, 1, 0, 0, Mana(40, 0, 3)},
      {"raised to the minimum", 1, 0, 0, 0, 0, {kA, "3", kEnd}, 1, 1, 0, 0, Mana(1, 0, 8, 3)},
      {"charges instead of mana", 1, 0, 0, 0, 0, {21252, "5", SKILLDESC_SPACE, 21248, 21253, kEnd}, 1, 1, 5, 0,
       Mana(3, 1, 8)},
      {"no charges: the mana", 1, 0, 0, 0, 0, {kA, "3", kEnd}, 1, 1, 0, 0, Mana(3, 1, 8)},
      {"no mana: neither, even with charges", 1, 0, 0, 0, 0, {}, 1, 1, 5, 0, Mana(0, 0, 8)},
  });
}

TEST_F(SkillDescLineTypes, PrefixesLevelsAndTables) {
  // Type 41 reads monster row 292's first attack at the summoned monster's level.
  ASSERT_GT(DataTablesGetMonStatsCount(), 292);
  // The summon cases set nSummon to 0, so the level comes from monster row 0 while the attack
  // comes from row 292.
  ASSERT_NE(DataTablesGetMonStatsRecord(0), nullptr);
  MonsterLevelStats of292{};
  ASSERT_TRUE(DataTablesCalcMonsterLevelStats(292, ClientGetGameRulesFlag(), ClientGetDifficulty(),
                                              DataTablesGetMonStatsRecord(0)->nLevel[ClientGetDifficulty()],
                                              MONLVL_ATTACK1, &of292));
  // A is added to the minimum and B to the maximum, hence 2 and 5 here and 3 for both in the next
  // line.
  const std::string lo = std::to_string(of292.nA1MinD + 2), hi = std::to_string(of292.nA1MaxD + 5);
  const std::string same = std::to_string(of292.nA1MinD + 3), range = lo + "-" + hi;
  // A and B of 3 give a single number only if the row's own two ends are equal.
  ASSERT_EQ(of292.nA1MinD, of292.nA1MaxD) << "row 292 hits for one value";
  const i32 missile = 0;
  ASSERT_NE(DataTablesGetMissileRecord(missile), nullptr);
  vqtest::KeptRow<MissilesRecord> keptMissile;
  keptMissile.Keep(DataTablesGetMissileRecord(missile));
  // At level 3 the range is 10 + 2 * 3 = 16, and two thirds of that, cut to a whole number, is the
  // 10 expected for type 29.
  DataTablesGetMissileRecord(missile)->nRange = 10;
  DataTablesGetMissileRecord(missile)->nLevRange = 3;
  // Writes to the difficulty row, which the fixture keeps for the whole test and Lines does not
  // restore between cases, so the last divisor stays set for the cases after it.
  auto divisor = [](i32 d) {
    return [d](SkillsRecord*, SkillDescRecord*) {
      DataTablesGetDifficultyLevelsRecord(ClientGetDifficulty())->nAiCurseDivisor = d;
    };
  };
  auto summon = [](u8 element) {
    return [element](SkillsRecord* r, SkillDescRecord*) {
      r->nSummon = 0;
      r->nEType = element;
    };
  };
  auto described = [](i16 m) { return [m](SkillsRecord*, SkillDescRecord* d) { d->nDescMissile[0] = m; }; };
  ASSERT_EQ(SkillsGetToHit(&m_player, m_skill, 1), 0) << "the skill has no to-hit bonus";
  // Type 31 turns frames into seconds at 25 a second: 50 frames are 2 seconds with text 4268, and
  // with a divisor of 2 they are 1 second with text 4267. An empty text comes with either answer:
  // 1 for type 33 at level 1, 0 for type 72 over a count of 0.
  Lines({
      {"type 8 without to-hit leaves its prefix unended", 8, kA, kB, 0, 0, {kA, kB}},
      {"type 8 skips the no-text id", 8, kNo, kB, 0, 0, {kB}},
      {"type 33 at level 1: nothing, yet a line", 33, kA, kB, 0, 0, {}, 1, 1},
      {"type 33 at level 2", 33, kA, kB, 0, 0, {kA, kB, kEnd}, 1, 2},
      {"type 31 without a divisor", 31, kA, 0, 50, 0, {kA, "2", 4268, kEnd}, 1, 1, 0, 0, divisor(0)},
      {"type 31 divided by 2", 31, kA, 0, 50, 0, {kA, "1", 4267, kEnd}, 1, 1, 0, 0, divisor(2)},
      {"type 41: row 292 raised by A and B", 41, 0, 0, 2, 5, {4257, range.c_str(), kEnd}, 1, 1, 0, 0,
       summon(1)},
      {"type 41 with A equal to B", 41, 0, 0, 3, 3, {4257, same.c_str(), kEnd}, 1, 1, 0, 0, summon(1)},
      {"type 41 of an element without text", 41, 0, 0, 3, 3, {}, 1, 1, 0, 0, summon(0)},
      {"type 29: two thirds of the range", 29, 0, 0, 0, 0, {"10", 4278, kEnd}, 1, 3, 0, 0, described(missile)},
      {"type 29 without a missile row", 29, 0, 0, 0, 0, {}, 0, 3, 0, 0, described(-1)},
      {"type 23 without a missile row", 23, kA, 0, 0, 0, {}, 0, 3, 0, 0, described(-1)},
      {"type 45 at level 3: the level before", 45, 0, 0, 6, 0, {"6", 4309, kEnd, 4365, kEnd}, 1, 3},
      {"type 45 at level 1", 45, 0, 0, 6, 0, {}, 1, 1},
      {"type 72", 72, kA, 0, 3, 5, {"+3", 4000, "5", SKILLDESC_SPACE, kA, kEnd}},
      {"type 72 over a count of 0", 72, kA, 0, 3, 0, {}, 0},
      {"type 73 has no plus", 73, kA, 0, 3, 5, {"3", 4000, "5", SKILLDESC_SPACE, kA, kEnd}},
      {"type 0", 0, kA, kB, 3, 5, {}, 0},
      {"type 76", 76, kA, kB, 3, 5, {}, 0},
      {"type 255", 255, kA, kB, 3, 5, {}, 0},
  });
}

TEST_F(SkillDescLineTypes, ColouredFormattedAndCountLines) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // A picks the colour in front of the text. An A of 0 writes no opening code, yet the closing
  // code of the base colour is still there.
  Lines({
      {"coloured in A, back to the base", 18, kA, 0, 4, 0, {Code{4}, kA, Code{1}, kEnd}, 1, 1, 0, 1},
      {"A of 0 leaves the text plain", 18, kA, 0, 0, 0, {kA, Code{0}, kEnd}},
      {"type 25 adds the second text", 25, kA, kB, 2, 0, {Code{2}, kA, kB, Code{0}, kEnd}},
      {"type 40 without a text", 40, kNo, kB, 0, 0, {}, 0},
      {"type 40 with a refused format shows it plain", 40, 3658, kB, 0, 0, {3658, Code{0}, kEnd}},
      {"type 46 with B of 0", 46, 3658, kB, 0, 0, {}, 0},
      {"type 74 formats A", 74, 4184, 0, 7, 0, {"7 left", kEnd}},
      {"type 75 without a text", 75, kNo, 0, 7, 8, {}, 0},
      {"type 71 labels its format", 71, kA, 4184, 9, 0, {kA, 3997, SKILLDESC_SPACE, "9 left", kEnd}},
  });
  // Type 40's line is the format's text with the second text in it.
  {
    char16_t buffer[SKILLDESC_TEXT_CHARS] = {};
    m_desc->nLineKind[0] = 40;
    m_desc->wTextA[0] = 4178;
    m_desc->wTextB[0] = kB;
    SkillDescAddLine(&m_player, buffer, SKILLDESC_TEXT_CHARS, m_row, m_skill, 1, 0, 0, 0);
    const std::u16string format = StringTableGetString(4178);
    // The wanted text is spliced by hand: everything before the two characters of %s, then text B,
    // then the rest.
    const std::size_t at = format.find(u"%s");
    ASSERT_NE(at, std::u16string::npos);
    const std::u16string want = format.substr(0, at) + StringTableGetString(kB) + format.substr(at + 2);
    EXPECT_EQ(U8(buffer), U8(want + Expect({Code{0}, kEnd})));
    m_desc->nLineKind[0] = 0;
  }
  // Types 53-56 write nothing of their own and set the count hover.
  for (u8 type = 53; type <= 56; ++type) {
    // The hover text outlives a call, so it is cleared first; otherwise the text set by type 53
    // could pass for that of type 54.
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    Lines({{"a count hover", type, kA, 0, 0, 0, {}, 1}});
    i32 x = 0, y = 0;
    // Start values that differ from the expected 0 and 1, so both must be written by the call.
    u32 colour = 9, centre = 0;
    const std::u16string hover = VqWinGetHoverText(&x, &y, &colour, &centre);
    EXPECT_EQ(U8(hover), U8(Expect({"0 left", kEnd, kA}))) << int(type);
    // The hover sits 128 from the right edge and 52 from the bottom; on an 800 by 600 screen that
    // is 672, 548.
    EXPECT_EQ(x, w - 128);
    EXPECT_EQ(y, h - 52);
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(centre, 1u);
  }
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
}

// The damage lines read the rules library's numbers for the skill: 4-8
// physical and 3-5 fire points at level 1.
TEST_F(SkillDescLineTypes, DamageLinesOfTheSkillsOwnNumbers) {
  m_row->nMinDam = 4;
  m_row->nMaxDam = 8;
  m_row->nEMin = 3;
  m_row->nEMax = 5;
  // A shift of 8 makes the row's numbers whole points in 256ths, so 4 points read as 1024 from the
  // rules library.
  m_row->nHitShift = 8;
  m_row->nEType = 1;
  m_row->nELen = 50;
  for (i32* band : {&m_row->nMinLevDam1, &m_row->nMaxLevDam1, &m_row->nEMinLev1, &m_row->nEMaxLev1}) *band = 0;
  // Checks the library's numbers first, so that a failure in the lines below points at the text
  // and not at the damage rules.
  ASSERT_EQ(SkillsGetMinDamage(&m_player, m_skill, 1, 0), 4 << 8);
  ASSERT_EQ(SkillsGetMaxDamage(&m_player, m_skill, 1, 0), 8 << 8);
  ASSERT_EQ(SkillsGetElementalMinDamage(&m_player, m_skill, 1, 1), 3 << 8);
  ASSERT_EQ(SkillsGetElementalMaxDamage(&m_player, m_skill, 1, 1), 5 << 8);
  auto expansion = [](u8 on) { return [on](SkillsRecord*, SkillDescRecord*) { ClientSetExpansionGame(on); }; };
  auto cold = [](SkillsRecord* r, SkillDescRecord*) { r->nEType = 4; };
  // Physical damage is 4 * 150 % + 2 = 8 and 8 * 150 % + 2 = 14. The rate multiplies 3..5 by 25 to
  // 75..125, and the length of 50 frames is 2 seconds. The classic summary shows the elemental
  // range alone under text 4256; the expansion one puts it under 4257 and adds the physical range.
  Lines({
      {"physical, raised by A percent and B", 9, kNo, kNo, 50, 2, {4256, "8-14", kEnd}},
      {"elemental with the element's text", 10, kNo, kNo, 0, 0, {4257, "3-5", kEnd}},
      {"elemental with a text of its own", 24, kA, kNo, 0, 0, {kA, "3-5", kEnd}},
      {"a rate of 25 a second", 26, kNo, kNo, 0, 0, {4322, 4257, "75-125", 4286, kEnd}},
      {"a cold length", 11, kNo, kNo, 0, 0, {4265, "2", 4268, kEnd}, 1, 1, 0, 0, cold},
      {"the summary of a classic game", 48, kNo, kNo, 0, 0, {4256, "3-5", kEnd}, 1, 1, 0, 0, expansion(0)},
      {"the summary of an expansion game", 48, kNo, kNo, 0, 0, {4257, "3-5", kEnd, 4256, "4-8", kEnd}, 1, 1, 0, 0,
       expansion(1)},
  });
  // The expansion switch is not part of the kept rows, so it is set back by hand.
  ClientSetExpansionGame(0);
}

}  // namespace
