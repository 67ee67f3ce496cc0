// The skill description record's texts and the line builders: numbers,
// ranges, seconds, distances, fixed-point values and formats from the string
// tables, each against the kit's strings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "WorldKit.h"

namespace {

// The id that stands for no text. Some builders leave it out and others look it up like any other
// id, so the cases below pin which does which.
constexpr u16 kNo = SKILLDESC_NO_TEXT;
// Three ordinary string ids used as arguments. The expectations look up the same ids, so the
// wording in the table doesn't matter, only the order in which the builders put the texts.
constexpr u16 kA = 4227, kB = 4228, kC = 4229;

// A line as it should read: string ids (their kit texts) and literal pieces.
using Piece = std::variant<int, const char*>;
// Joins the pieces in order, with nothing between them. An int is looked up in the string table
// and a literal is widened character by character, so literals must stay plain ASCII. For example
// {kA, "+5", kEnd} gives the text of kA, then +5, then the line end.
std::u16string Expect(const std::vector<Piece>& pieces) {
  std::u16string s;
  for (const Piece& p : pieces) {
    if (const int* id = std::get_if<int>(&p)) {
      s += StringTableGetString(static_cast<u16>(*id));
    } else {
      for (const char* c = std::get<const char*>(p); *c; ++c) s += static_cast<char16_t>(*c);
    }
  }
  return s;
}
// The string id that closes a written line. It is spelled out in the expected pieces because the
// builders append it themselves.
constexpr int kEnd = SKILLDESC_LINE_END;

// The kit is opened once for the suite rather than per test, so the tests share its tables and
// must leave them as they found them.
class SkillDescLines : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

// One call of a line builder and the line it should append. The lambda receives the buffer and its
// capacity in characters, which lets builders with different parameters share one table.
struct Case {
  const char* what;
  std::function<u32(char16_t*, u32)> build;
  std::vector<Piece> line;  // empty: nothing written, result 0
};

// Runs each case on a fresh buffer and checks both halves of the builders' contract: result 1 with
// one line appended, or result 0 with the buffer untouched.
void Lines(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The buffer starts with one character, so a builder that overwrites instead of appending, or
    // that clears the buffer before giving up, fails the comparison.
    char16_t buffer[SKILLDESC_TEXT_CHARS] = u"x";
    const u32 wrote = c.build(buffer, SKILLDESC_TEXT_CHARS);
    // An empty piece list is the mark for no line at all, so a case can't use it to expect a
    // written but empty line.
    if (c.line.empty()) {
      EXPECT_EQ(wrote, 0u) << c.what;
      EXPECT_EQ(std::u16string(buffer), u"x") << c.what << ": the buffer is unchanged";
    } else {
      EXPECT_EQ(wrote, 1u) << c.what;
      EXPECT_EQ(std::u16string(buffer), u"x" + Expect(c.line)) << c.what;
    }
  }
}

// The trailing 1 in these calls asks for a plus sign, which positive values take and negative ones
// don't: 5 reads +5 and -3 stays -3. A value of 0, or a range from 0 to 0, writes nothing, not
// even its texts.
TEST_F(SkillDescLines, ValuesAndRangesTakeTheirSignsAndTexts) {
  // Equal bounds collapse to one number, but the builders differ in the details.
  // SkillDescLineRange drops the plus then (5 and 5 give 5, while 5 and 7 give +5-7) and looks up
  // the no-text id it would otherwise skip. SkillDescLineTextRange keeps the plus (+4) and drops
  // the space before the number. In the decimal cases a fraction of 0 loses its point, so 2 and 0
  // read 2.
  Lines({
      {"a value of 0", [](char16_t* o, u32 n) { return SkillDescLineTextValue(o, n, 0, kA, 1); }, {}},
      {"text then value", [](char16_t* o, u32 n) { return SkillDescLineTextValue(o, n, 5, kA, 1); },
       {kA, "+5", kEnd}},
      {"a negative value has no plus", [](char16_t* o, u32 n) { return SkillDescLineTextValue(o, n, -3, kA, 1); },
       {kA, "-3", kEnd}},
      {"value then two texts", [](char16_t* o, u32 n) { return SkillDescLineValueTexts(o, n, 2, kA, kB); },
       {"2", kA, kB, kEnd}},
      {"plural of 1", [](char16_t* o, u32 n) { return SkillDescLineValuePlural(o, n, 1, kA, kB); }, {"1", kA, kEnd}},
      {"plural of 0", [](char16_t* o, u32 n) { return SkillDescLineValuePlural(o, n, 0, kA, kB); }, {}},
      {"plural of 4", [](char16_t* o, u32 n) { return SkillDescLineValuePlural(o, n, 4, kA, kB); }, {"4", kB, kEnd}},
      {"three texts", [](char16_t* o, u32 n) { return SkillDescLineTextValueTexts(o, n, 7, kA, kB, kC, 1); },
       {kA, "+7", kB, kC, kEnd}},
      {"equal range without plus", [](char16_t* o, u32 n) { return SkillDescLineRange(o, n, 5, 5, kA, kB, 1); },
       {kA, "5", kB, kEnd}},
      {"range with plus", [](char16_t* o, u32 n) { return SkillDescLineRange(o, n, 5, 7, kA, kB, 1); },
       {kA, "+5-7", kB, kEnd}},
      {"a range skips the no-text id", [](char16_t* o, u32 n) { return SkillDescLineRange(o, n, 5, 7, kNo, kB); },
       {"5-7", kB, kEnd}},
      {"an equal range keeps the no-text id",
       [](char16_t* o, u32 n) { return SkillDescLineRange(o, n, 3, 3, kNo, kB); }, {kNo, "3", kB, kEnd}},
      {"range of zeros", [](char16_t* o, u32 n) { return SkillDescLineRange(o, n, 0, 0, kA, kB, 1); }, {}},
      {"texts then range", [](char16_t* o, u32 n) { return SkillDescLineTextsRange(o, n, 1, 3, kA, kB, 1); },
       {kA, kB, "+1-3", kEnd}},
      {"spaced range", [](char16_t* o, u32 n) { return SkillDescLineTextRange(o, n, 2, 4, kA, 1, 1); },
       {kA, SKILLDESC_SPACE, "+2-4", kEnd}},
      {"equal text range", [](char16_t* o, u32 n) { return SkillDescLineTextRange(o, n, 4, 4, kA, 1, 1); },
       {kA, "+4", kEnd}},
      {"decimal", [](char16_t* o, u32 n) { return SkillDescLineTextDecimal(o, n, 1, 5, kA, 1); },
       {kA, "+1.5", kEnd}},
      {"decimal without fraction", [](char16_t* o, u32 n) { return SkillDescLineTextDecimal(o, n, 2, 0, kA); },
       {kA, "2", kEnd}},
      {"decimal of nothing", [](char16_t* o, u32 n) { return SkillDescLineTextDecimal(o, n, 0, -1, kA); }, {}},
  });
}

// Times are in frames, 25 to the second, cut and not rounded to tenths: 24 / 25 = 0.96 reads 0.9,
// and 2 frames come to 0.0 and write no line. Exactly one second takes string 4267, other times
// 4268. Ranges use 4268, and when one bound has a tenth both show it: 25 and 60 frames read
// 1.0-2.4, while 25 and 50 read 1-2.
TEST_F(SkillDescLines, SecondsDistancesAndFixedPointValues) {
  // Distances of 3 and 15 read 2 and 10, two thirds of the input; the other builder divides by
  // three, so 30 reads 10. A whole part of 1 takes string 4288, larger ones 4278. Fixed-point
  // values count 256 as one and the 10 or 100 picks tenths or hundredths: 269 leaves 13 over 256,
  // 13 * 100 / 256 = 5, padded to 1.05. A single value that cuts to zero still writes its texts,
  // but a range of such values writes nothing.
  Lines({
      {"25 frames", [](char16_t* o, u32 n) { return SkillDescLineSeconds(o, n, 25, kA); }, {kA, "1", 4267, kEnd}},
      {"30 frames", [](char16_t* o, u32 n) { return SkillDescLineSeconds(o, n, 30, kA); }, {kA, "1.2", 4268, kEnd}},
      {"24 frames", [](char16_t* o, u32 n) { return SkillDescLineSeconds(o, n, 24, kA); }, {kA, "0.9", 4268, kEnd}},
      {"2 frames", [](char16_t* o, u32 n) { return SkillDescLineSeconds(o, n, 2, kA); }, {}},
      {"0 and 10 frames", [](char16_t* o, u32 n) { return SkillDescLineSecondsRange(o, n, 0, 10, kA); }, {}},
      {"25 and 50 frames", [](char16_t* o, u32 n) { return SkillDescLineSecondsRange(o, n, 25, 50, kA); },
       {kA, "1-2", 4268, kEnd}},
      {"25 and 60 frames", [](char16_t* o, u32 n) { return SkillDescLineSecondsRange(o, n, 25, 60, kA); },
       {kA, "1.0-2.4", 4268, kEnd}},
      {"distance 1", [](char16_t* o, u32 n) { return SkillDescLineDistance(o, n, 1, kA); }, {kA, "1.6", 4288, kEnd}},
      {"distance 3", [](char16_t* o, u32 n) { return SkillDescLineDistance(o, n, 3, kA); }, {kA, "2", 4278, kEnd}},
      {"distance 15", [](char16_t* o, u32 n) { return SkillDescLineDistance(o, n, 15, kA); },
       {kA, "10", 4278, kEnd}},
      {"third of 1", [](char16_t* o, u32 n) { return SkillDescLineDistanceThird(o, n, 1, kA); },
       {kA, "1.3", 4288, kEnd}},
      {"third of 3", [](char16_t* o, u32 n) { return SkillDescLineDistanceThird(o, n, 3, kA); },
       {kA, "1", 4288, kEnd}},
      {"third of 4", [](char16_t* o, u32 n) { return SkillDescLineDistanceThird(o, n, 4, kA); },
       {kA, "1.3", 4288, kEnd}},
      {"third of 30", [](char16_t* o, u32 n) { return SkillDescLineDistanceThird(o, n, 30, kA); },
       {kA, "10", 4278, kEnd}},
      {"fixed 1: the texts without a number",
       [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, 1, kA, kB, 10); }, {kA, kB, kEnd}},
      {"fixed 128", [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, 128, kA, kB, 10); },
       {kA, "0.5", kB, kEnd}},
      {"fixed 128 with plus", [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, 128, kA, kNo, 10, 1); },
       {kA, "+0.5", kEnd}},
      {"fixed 256", [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, 256, kA, kB, 10); },
       {kA, "1", kB, kEnd}},
      {"hundredths keep their leading zero",
       [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, 269, kA, kB, 100); }, {kA, "1.05", kB, kEnd}},
      {"a negative half has one sign", [](char16_t* o, u32 n) { return SkillDescLineFixedValue(o, n, -128, kA, kB, 10, 1); },
       {kA, "-0.5", kB, kEnd}},
      {"fixed range of zeros", [](char16_t* o, u32 n) { return SkillDescLineFixedRange(o, n, 10, 20, kA, kB, 10); },
       {}},
      {"fixed range of wholes", [](char16_t* o, u32 n) { return SkillDescLineFixedRange(o, n, 256, 512, kA, kB, 10); },
       {kA, "1-2", kB, kEnd}},
      {"fixed range with tenths",
       [](char16_t* o, u32 n) { return SkillDescLineFixedRange(o, n, 256, 640, kNo, kB, 10); },
       {"1.0-2.5", kB, kEnd}},
  });
}

// A label is followed by string 3997 and a space, and a requested percent sign is string 4001
// right after the number. Without a label SkillDescLineLabelValue drops label, separator and space
// and still writes the rest, whereas SkillDescLineLabelDecimal writes nothing. A pair whose second
// number is 0 writes nothing either.
TEST_F(SkillDescLines, LabelsElementsChargesAndFormats) {
  // The element builder takes a text id and an element type. Id 0 means the type's own text, so
  // type 1 gives 4257 and type 7, which has none, gives no line; a given id wins whatever the
  // type, as 4256 does with type 7. For the no-text id SkillDescLineFormatValue writes nothing,
  // while SkillDescLineFormatText shows the text stored under it.
  Lines({
      {"labelled percent", [](char16_t* o, u32 n) { return SkillDescLineLabelValue(o, n, 10, kA, kB, 1, 1); },
       {kA, 3997, SKILLDESC_SPACE, "+10", 4001, SKILLDESC_SPACE, kB, kEnd}},
      {"no label", [](char16_t* o, u32 n) { return SkillDescLineLabelValue(o, n, 10, kNo, kB); },
       {"10", SKILLDESC_SPACE, kB, kEnd}},
      {"labelled decimal", [](char16_t* o, u32 n) { return SkillDescLineLabelDecimal(o, n, 2, 5, kA, kB); },
       {kA, 3997, SKILLDESC_SPACE, "2.5", SKILLDESC_SPACE, kB, kEnd}},
      {"decimal without a label", [](char16_t* o, u32 n) { return SkillDescLineLabelDecimal(o, n, 2, 5, kNo, kB); },
       {}},
      {"pair", [](char16_t* o, u32 n) { return SkillDescLineLabelValuePair(o, n, 3, 5, kA, kB, 1); },
       {kA, 3997, SKILLDESC_SPACE, "+3", 4000, "5", SKILLDESC_SPACE, kB, kEnd}},
      {"pair over 0", [](char16_t* o, u32 n) { return SkillDescLineLabelValuePair(o, n, 3, 0, kA, kB); }, {}},
      {"label and text", [](char16_t* o, u32 n) { return SkillDescLineLabelText(o, n, kA, kB); },
       {kA, 3997, SKILLDESC_SPACE, kB, kEnd}},
      {"label and no text", [](char16_t* o, u32 n) { return SkillDescLineLabelText(o, n, kA, kNo); }, {}},
      {"label, text, value", [](char16_t* o, u32 n) { return SkillDescLineLabelTextValue(o, n, 4, kA, kB, 1, 1); },
       {kA, 3997, SKILLDESC_SPACE, kB, SKILLDESC_SPACE, "+4", 4001, kEnd}},
      {"element 1's text", [](char16_t* o, u32 n) { return SkillDescLineElementRange(o, n, 0, 2, 4, 1); },
       {4257, "2-4", kEnd}},
      {"element 7 has no text", [](char16_t* o, u32 n) { return SkillDescLineElementRange(o, n, 0, 3, 3, 7); }, {}},
      {"a text of its own", [](char16_t* o, u32 n) { return SkillDescLineElementRange(o, n, 4256, 5, 5, 7); },
       {4256, "5", kEnd}},
      {"rate", [](char16_t* o, u32 n) { return SkillDescLineElementRate(o, n, 3, 3, 4257); },
       {4322, 4257, "3", 4286, kEnd}},
      {"rate of nothing", [](char16_t* o, u32 n) { return SkillDescLineElementRate(o, n, 0, 0, 4257); }, {}},
      {"charges", [](char16_t* o, u32 n) { return SkillDescLineCharges(o, n, 5); },
       {21252, "5", SKILLDESC_SPACE, 21248, 21253, kEnd}},
      {"a format", [](char16_t* o, u32 n) { return SkillDescLineFormatValue(o, n, 4184, 3); }, {"3 left", kEnd}},
      {"no format", [](char16_t* o, u32 n) { return SkillDescLineFormatValue(o, n, kNo, 3); }, {}},
      {"the no-text id as text", [](char16_t* o, u32 n) { return SkillDescLineFormatText(o, n, kNo, 3); },
       {kNo, kEnd}},
  });
}

// A format from the tables that asks for more than the call gives, or a text
// where a number is passed, is shown as it stands: nothing is read that was
// not passed.
TEST_F(SkillDescLines, AFormatTheCheckRefusesIsShownPlain) {
  // Both ids are real entries of the kit's table whose conversions don't match the single number
  // SkillDescLineFormatValue passes, each in its own way.
  struct Refused {
    u16 id;
    const char* why;
  } refused[] = {{3658, "%s where a number is passed"}, {4163, "two conversions, one argument"}};
  for (const Refused& r : refused) {
    char16_t buffer[SKILLDESC_TEXT_CHARS] = {};
    // A refused format still counts as a written line: the result is 1 and the line end follows
    // the raw text.
    EXPECT_EQ(SkillDescLineFormatValue(buffer, SKILLDESC_TEXT_CHARS, r.id, 7), 1u) << r.why;
    EXPECT_EQ(std::u16string(buffer), Expect({r.id, kEnd})) << r.why;
  }
  // From here the formatter is called directly. Its output replaces what the buffer held, unlike
  // the line builders, so one buffer serves the calls in turn.
  char16_t out[SKILLDESC_FORMAT_CHARS] = {};
  // The letters name the type of each argument that follows, one i per integer. The formatter
  // checks the conversions against them, so the letters and the arguments must change together.
  SkillDescFormatString(out, SKILLDESC_FORMAT_CHARS, 4163, "ii", 5, 9);
  EXPECT_EQ(std::u16string(out), u"Experience: 5 / 9") << "the same format with both arguments";
  // With an empty type list the one conversion in 4184 has nothing to take, so the text comes back
  // with its conversion unfilled.
  SkillDescFormatString(out, SKILLDESC_FORMAT_CHARS, 4184, "");
  EXPECT_EQ(std::u16string(out), StringTableGetString(4184)) << "a conversion and no argument";
  SkillDescFormatString(out, SKILLDESC_FORMAT_CHARS, 4001, "i", 5);
  EXPECT_EQ(std::u16string(out), u"%") << "a lone '%' at the end stays as it is";
  // A capacity of 4 holds three characters and the terminator, which leaves Exp of the full
  // Experience: 5 / 9.
  SkillDescFormatString(out, 4, 4163, "ii", 5, 9);
  EXPECT_EQ(std::u16string(out), u"Exp") << "cut at the buffer";
}

// Six characters and a terminator in a buffer of eight leave room for just one more. The line is
// cut to that one character, the result is still 1, and the text already there survives.
TEST_F(SkillDescLines, ALineIsCutAtTheBuffersEnd) {
  char16_t buffer[8] = u"abcdef";
  EXPECT_EQ(SkillDescLineTextValue(buffer, 8, 12345, kNo), 1u);
  EXPECT_EQ(std::u16string(buffer).size(), 7u);
  EXPECT_EQ(std::u16string(buffer).substr(0, 6), u"abcdef");
}

// Checks the lookups behind the lines: string ids by variant, element texts and colours, and the
// percent helper. The skills are searched for in the kit's tables instead of being fixed by
// number.
TEST_F(SkillDescLines, StringIdsAndElementsOfTheRecord) {
  const DataTables& t = sgtDataTables;
  i32 described = -1, undescribed = -1;
  // Keeps the first skill of each kind and stops once both are found. Ids without a row are
  // skipped, so the ids needn't be contiguous.
  for (i32 s = 0; s < t.nNumSkills && (described < 0 || undescribed < 0); ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (!row) continue;
    const SkillDescRecord* d = SkillsGetSkillDescRecord(s);
    // Name and mana texts must both be set, so that variants 0 and 4 are compared with real ids
    // and not with an empty field's 0.
    if (d && d->wStrName != 0 && d->wStrMana != 0 && described < 0) described = s;
    // A negative description index marks a skill that has no description record.
    if (row->nSkilldesc < 0 && undescribed < 0) undescribed = s;
  }
  ASSERT_GE(described, 0) << "a kit skill with a named description";
  ASSERT_GE(undescribed, 0) << "a kit skill without one";
  const SkillDescRecord* d = SkillsGetSkillDescRecord(described);
  // The position in this array is the variant number: 0 name, 1 short, 2 long, 3 alternative, 4
  // mana. Variant 5 is past the last one and must answer the no-text id.
  const u16 want[] = {d->wStrName, d->wStrShort, d->wStrLong, d->wStrAlt, d->wStrMana, kNo};
  for (i32 v = 0; v < 6; ++v) EXPECT_EQ(SkillDescGetStringId(described, v), want[v]) << "variant " << v;
  EXPECT_EQ(SkillDescGetAltStringId(described), d->wStrAlt);
  // A skill without a description answers the same as an id outside the table; nNumSkills is the
  // first id past its end.
  for (i32 skill : {undescribed, -1, t.nNumSkills, 0x7FFF})
    EXPECT_EQ(SkillDescGetStringId(skill, 0), kNo) << "skill " << skill;

  // Types outside 1 to 6 answer text 0 and colour 0. Colour alone doesn't identify an element:
  // type 6 has a text but colour 0, and types 3 and 4 share colour 3.
  struct Element {
    i32 type;
    u16 text;
    u32 colour;
  } elements[] = {{0, 0, 0},   {1, 4257, 1}, {2, 4259, 9}, {3, 4291, 3},
                  {4, 4258, 3}, {5, 4260, 2}, {6, 3524, 0}, {7, 0, 0}, {-1, 0, 0}};
  for (const Element& e : elements) {
    EXPECT_EQ(SkillDescGetElementTextId(e.type), e.text) << e.type;
    EXPECT_EQ(SkillDescGetElementColour(e.type), e.colour) << e.type;
  }
  // The result is x * p / 100, so 300 at 33 gives 9900 / 100 = 99. Percentages above 100 and
  // negative values are valid input: 1000 at 70000 gives 700000.
  struct Percent {
    i32 x, p, want;
  } percents[] = {{300, 33, 99}, {2000000, 50, 1000000}, {1000, 70000, 700000}, {-300, 50, -150}};
  for (const Percent& c : percents) EXPECT_EQ(SkillDescPercentOf(c.x, c.p), c.want) << c.x << " " << c.p;
}

}  // namespace
