// The skill description record, its number texts and line builders.
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/TextFormat.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/spellsel.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

constexpr u16 kSecond = 4267, kSeconds = 4268;
constexpr u16 kYard = 4288, kYards = 4278;
constexpr u16 kCharges = 21252, kChargesOf = 21248, kChargesEnd = 21253;
constexpr u16 kRatePrefix = 4322, kRateSuffix = 4286;
constexpr u16 kLabelColon = 3997, kPercent = 4001, kSlash = 4000;

// A missing string becomes an empty one, so the line builders can join pieces without testing each
// for null.
std::u16string T(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? std::u16string(s) : std::u16string();
}

// Widens byte by byte, which suits the plain digits, signs and points the number helpers print.
std::u16string Widen(const char* s) { return std::u16string(s, s + std::strlen(s)); }

std::u16string Int(i32 value, u32 plus) {
  char16_t b[SKILLDESC_NUMBER_CHARS];
  SkillDescFormatInt(b, value, plus);
  return b;
}

// The fraction is already counted in units of the last digit: 3 and 5 give "3.5" with one digit
// and "3.05" with two.
std::u16string Decimal(i32 whole, i32 fraction, u32 plus, u32 digits = 1) {
  char16_t b[SKILLDESC_NUMBER_CHARS];
  SkillDescFormatDecimal(b, whole, fraction, plus, digits);
  return b;
}

// With plus, the sign goes on the first number alone: 3 and 7 give "+3-7".
std::u16string Pair(i32 a, i32 b, u32 plus) {
  char t[SKILLDESC_NUMBER_CHARS];
  std::snprintf(t, sizeof(t), plus ? "+%d-%d" : "%d-%d", a, b);
  return Widen(t);
}

// The digits a fraction of that scale takes: 10 one, 100 two.
u32 Digits(i32 scale) {
  u32 n = 1;
  // Counts the digits of scale - 1, the largest fraction possible. Without the subtraction, scale
  // 10 would take two digits although its fractions stop at 9.
  for (i32 s = scale > 0 ? scale - 1 : 0; s >= 10; s /= 10) ++n;
  return n;
}

// Adds to the text already in the buffer, which must therefore start out terminated. What does not
// fit is cut without notice and the answer is still 1; 0 means there was no buffer.
u32 Append(char16_t* out, u32 size, const std::u16string& line) {
  if (!out || size == 0) return 0;
  u32 at = 0;
  while (at < size && out[at]) ++at;
  if (at >= size) return 1;
  for (char16_t c : line) {
    // Keeps the last cell for the terminator: a buffer of 4 takes three characters.
    if (at + 1 >= size) break;
    out[at++] = c;
  }
  out[at] = 0;
  return 1;
}

// A line: its pieces and the line end.
u32 Line(char16_t* out, u32 size, const std::u16string& text) { return Append(out, size, text + T(SKILLDESC_LINE_END)); }

// Treats SKILLDESC_NO_TEXT as no piece at all, where T would look that id up in the table.
std::u16string Opt(u16 id) { return id == SKILLDESC_NO_TEXT ? std::u16string() : T(id); }

// Goes from the skill id to its skills row and from that row's nSkilldesc to the description. Both
// indexes are checked against their table's count, so bad table data gives null rather than a read
// past the end.
const SkillDescRecord* Record(i32 skillId) {
  const DataTables& t = sgtDataTables;
  if (skillId < 0 || skillId >= t.nNumSkills) return nullptr;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || row->nSkilldesc < 0 || row->nSkilldesc >= t.nNumSkillDesc) return nullptr;
  return &t.ptSkillDesc[row->nSkilldesc];
}

// Whole and fraction of a 1/256 value, both with the value's sign.
void Fixed(i32 value, i32 scale, i32* whole, i32* fraction) {
  *whole = value / 256;
  *fraction = static_cast<i32>(static_cast<i64>(value % 256) * scale / 256);
}

// Takes a distance in tenths: 25 prints "2.5" and 30 prints "3" without a point. The whole part is
// raised to at least 1, so 0 prints "1" with the singular unit.
std::u16string DistanceNumber(i32 t, u16* unit) {
  i32 whole = t / 10;
  const i32 tenth = t % 10;
  if (whole < 1) whole = 1;
  *unit = whole == 1 ? kYard : kYards;
  char b[SKILLDESC_NUMBER_CHARS];
  if (tenth != 0) std::snprintf(b, sizeof(b), "%d.%d", whole, tenth < 0 ? -tenth : tenth);
  else std::snprintf(b, sizeof(b), "%d", whole);
  return Widen(b);
}

}  // namespace

// The popups use variant 0 for the name, 1 in the selection hover and 2 in the tree hovers. An
// unknown skill or variant gives SKILLDESC_NO_TEXT.
u16 SkillDescGetStringId(i32 skillId, i32 variant) {
  const SkillDescRecord* d = Record(skillId);
  if (!d) return SKILLDESC_NO_TEXT;
  switch (variant) {
    case 0: return d->wStrName;
    case 1: return d->wStrShort;
    case 2: return d->wStrLong;
    case 3: return d->wStrAlt;
    case 4: return d->wStrMana;
    default: return SKILLDESC_NO_TEXT;
  }
}

u16 SkillDescGetAltStringId(i32 skillId) { return SkillDescGetStringId(skillId, 3); }

// Elements outside 1 to 6 give 0, which SkillDescLineElementRange and FixedRowDamage take as
// "write no line".
u16 SkillDescGetElementTextId(i32 element) {
  static const u16 kText[] = {0, 4257, 4259, 4291, 4258, 4260, 3524};
  return element >= 1 && element <= 6 ? kText[element] : 0;
}

u32 SkillDescGetElementColour(i32 element) {
  static const u32 kColour[] = {0, 1, 9, 3, 3, 2, 0};
  return element >= 1 && element <= 6 ? kColour[element] : 0;
}

// Gives the percentage part alone, not the raised value: 50 at 20 percent is 10, which callers add
// to the 50 themselves.
i32 SkillDescPercentOf(i32 x, i32 p) { return MathMulDiv(x, p, 100); }

// Adds to what min and max already hold, so the caller must set them first. The colour is written
// for element types 1 to 5; for others the caller's value stays.
void SkillDescAddSkillElementalDamage(Unit* unit, const SkillsRecord* row, i32 level, i32* min, i32* max,
                                      i32* colour) {
  if (!row || !min || !max || !colour) return;
  const i32 skill = row->wSkill;
  const i32 emin = SkillsGetElementalMinDamage(unit, skill, level, 1);
  const i32 emax = SkillsGetElementalMaxDamage(unit, skill, level, 1);
  i32 lo = 0, hi = 0;
  // Type 5 damage is a 1/256 amount per frame, so it is multiplied by the length before the shift:
  // 128 over 50 frames is 6400 >> 8 = 25. Shifting first would turn 128 into 0.
  if (row->nEType == 5) {
    // The 64-bit length makes both products 64-bit, so a long duration cannot overflow them.
    const i64 length = SkillsGetElementalLength(unit, skill, level, 1);
    *colour = 2;
    lo = static_cast<i32>((emin * length) >> 8);
    hi = static_cast<i32>((emax * length) >> 8);
  } else {
    lo = emin >> 8;
    hi = emax >> 8;
  }
  switch (row->nEType) {
    case 1: *colour = 1; break;
    case 2: *colour = 9; break;
    case 3:
    case 4: *colour = 3; break;
    case 5: *colour = 2; break;
    default: break;
  }
  *min += lo;
  *max += hi;
}

// The buffer's size is not passed, so out must hold SKILLDESC_NUMBER_CHARS characters. Zero counts
// as positive: with plus it prints "+0".
void SkillDescFormatInt(char16_t* out, i32 value, u32 plus) {
  char b[SKILLDESC_NUMBER_CHARS];
  std::snprintf(b, sizeof(b), plus && value >= 0 ? "+%d" : "%d", value);
  for (u32 i = 0;; ++i) {
    out[i] = static_cast<unsigned char>(b[i]);
    if (!b[i]) break;
  }
}

// Takes whole and fraction with the value's sign on either, as Fixed produces them, and needs
// SKILLDESC_NUMBER_CHARS characters in out.
void SkillDescFormatDecimal(char16_t* out, i32 whole, i32 fraction, u32 plus, u32 digits) {
  // One sign for the number: a negative fraction of a zero whole part is
  // "-0.5", not "0.-5".
  const bool negative = whole < 0 || fraction < 0;
  const char* sign = negative ? "-" : (plus ? "+" : "");
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const i64 w = whole < 0 ? -static_cast<i64>(whole) : whole;
  const i64 f = fraction < 0 ? -static_cast<i64>(fraction) : fraction;
  // The digit count is the zero-padding width: fraction 5 with two digits prints ".05". It is held
  // to 1 to 9.
  if (digits < 1) digits = 1;
  if (digits > 9) digits = 9;
  char b[SKILLDESC_NUMBER_CHARS];
  std::snprintf(b, sizeof(b), "%s%lld.%0*lld", sign, static_cast<long long>(w), static_cast<int>(digits),
                static_cast<long long>(f));
  for (u32 i = 0;; ++i) {
    out[i] = static_cast<unsigned char>(b[i]);
    if (!b[i]) break;
  }
}

// Each letter of kinds names one argument: 's' reads a char16_t pointer, any other letter an i32.
// The arguments passed must match those letters, or va_arg reads the wrong type; letters past the
// fourth are ignored.
void SkillDescFormatString(char16_t* out, u32 size, u16 text, const char* kinds, ...) {
  if (!out || size == 0) return;
  out[0] = 0;
  TextFormatArg args[4] = {};
  u32 count = 0;
  va_list ap;
  va_start(ap, kinds);
  for (const char* k = kinds; k && *k && count < 4; ++k, ++count)
    args[count] = *k == 's' ? TextArgText(va_arg(ap, const char16_t*)) : TextArgNumber(va_arg(ap, i32));
  va_end(ap);
  const std::u16string format = T(text);
  TextFormatFill(text, out, size, format.c_str(), args, count);
}

// In this builder and the value builders after it, a zero value writes nothing and answers 0, so a
// skill without that bonus gets no empty line.
u32 SkillDescLineTextValue(char16_t* out, u32 size, i32 value, u16 text, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, T(text) + Int(value, plus));
}

u32 SkillDescLineValueText(char16_t* out, u32 size, i32 value, u16 text, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, Int(value, plus) + T(text));
}

u32 SkillDescLineValueTexts(char16_t* out, u32 size, i32 value, u16 a, u16 b, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, Int(value, plus) + T(a) + T(b));
}

// The singular is for exactly 1; -1 takes the plural.
u32 SkillDescLineValuePlural(char16_t* out, u32 size, i32 value, u16 singular, u16 plural, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, Int(value, plus) + T(value == 1 ? singular : plural));
}

u32 SkillDescLineTextValueText(char16_t* out, u32 size, i32 value, u16 a, u16 b, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, T(a) + Int(value, plus) + T(b));
}

u32 SkillDescLineTextValueTexts(char16_t* out, u32 size, i32 value, u16 a, u16 b, u16 c, u32 plus) {
  if (value == 0) return 0;
  return Line(out, size, T(a) + Int(value, plus) + T(b) + T(c));
}

// Equal ends collapse to a single number, and its zero rule then drops 0 to 0. Ends of 0 and 5 do
// print, as "0-5".
u32 SkillDescLineRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, u32 plus) {
  if (min == max) return SkillDescLineTextValueText(out, size, min, a, b);
  return Line(out, size, Opt(a) + Pair(min, max, plus) + Opt(b));
}

u32 SkillDescLineTextsRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, u32 plus) {
  if (min == max) return SkillDescLineTextValueText(out, size, min, a, b);
  return Line(out, size, T(a) + T(b) + Pair(min, max, plus));
}

u32 SkillDescLineTextRange(char16_t* out, u32 size, i32 min, i32 max, u16 text, u32 plus, u32 spaced) {
  if (min == max) return SkillDescLineTextValue(out, size, min, text, plus);
  return Line(out, size, T(text) + (spaced ? T(SKILLDESC_SPACE) : std::u16string()) + Pair(min, max, plus));
}

// A zero fraction prints as a whole number: 7 and 0 give "7", 7 and 5 give "7.5".
u32 SkillDescLineTextDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 text, u32 plus) {
  if (whole == 0 && fraction <= 0) return 0;
  return Line(out, size, T(text) + (fraction != 0 ? Decimal(whole, fraction, plus) : Int(whole, plus)));
}

// Shows a 1/256 value with as many decimals as the scale calls for: 640 gives "2.5" at scale 10
// and "2.50" at scale 100.
u32 SkillDescLineFixedValue(char16_t* out, u32 size, i32 value, u16 a, u16 b, i32 scale, u32 plus) {
  if (value == 0) return 0;
  i32 whole = 0, fraction = 0;
  Fixed(value, scale, &whole, &fraction);
  std::u16string number;
  // A value too small for the scale, such as 20 at scale 10 (20 * 10 / 256 = 0), leaves the number
  // out, but the texts around it are still written.
  if (whole == 0 && fraction == 0) number.clear();
  else if (fraction == 0) number = Int(whole, plus);
  else number = Decimal(whole, fraction, plus, Digits(scale));
  return Line(out, size, Opt(a) + number + Opt(b));
}

u32 SkillDescLineFixedRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, i32 scale) {
  i32 wa = 0, fa = 0, wb = 0, fb = 0;
  Fixed(min, scale, &wa, &fa);
  Fixed(max, scale, &wb, &fb);
  if (wa == 0 && fa == 0 && wb == 0 && fb == 0) return 0;
  std::u16string number;
  // One fractional end is enough to print both as decimals: 256 and 384 at scale 10 give
  // "1.0-1.5".
  if (fa == 0 && fb == 0) number = Pair(wa, wb, 0);
  else number = Decimal(wa, fa, 0, Digits(scale)) + u"-" + Decimal(wb, fb, 0, Digits(scale));
  return Line(out, size, Opt(a) + number + Opt(b));
}

// Counts 25 frames to the second and cuts to tenths: 60 frames are 2 seconds and 10 frames, and 10
// * 10 / 25 = 4, so "2.4". One or two frames come to no tenths and write no line.
u32 SkillDescLineSeconds(char16_t* out, u32 size, i32 frames, u16 text, u32 plus) {
  const i32 seconds = frames / 25, tenths = (frames % 25) * 10 / 25;
  if (seconds == 0 && tenths == 0) return 0;
  const std::u16string number = tenths != 0 ? Decimal(seconds, tenths, plus) : Int(seconds, plus);
  // The singular needs exactly one second; 1.2 takes the plural.
  return Line(out, size, T(text) + number + T(seconds == 1 && tenths == 0 ? kSecond : kSeconds));
}

u32 SkillDescLineSecondsRange(char16_t* out, u32 size, i32 framesA, i32 framesB, u16 text) {
  const i32 sa = framesA / 25, ta = (framesA % 25) * 10 / 25;
  const i32 sb = framesB / 25, tb = (framesB % 25) * 10 / 25;
  if (sa == 0 && ta == 0 && sb == 0) return 0;
  // Both ends show tenths as soon as one has them: 25 and 60 frames give "1.0-2.4".
  const std::u16string number = ta == 0 && tb == 0 ? Pair(sa, sb, 0) : Decimal(sa, ta, 0) + u"-" + Decimal(sb, tb, 0);
  return Line(out, size, T(text) + number + T(kSeconds));
}

// The value times 20 / 3 is the distance in tenths of a yard, or two thirds of a yard per unit: 6
// gives 40 and prints "4". The product is taken in 64 bits before the division.
u32 SkillDescLineDistance(char16_t* out, u32 size, i32 value, u16 text) {
  u16 unit = kYards;
  const std::u16string number = DistanceNumber(static_cast<i32>(static_cast<i64>(value) * 20 / 3), &unit);
  return Line(out, size, T(text) + number + T(unit));
}

// Half the scale of SkillDescLineDistance, a third of a yard per unit: 6 gives 20 tenths and
// prints "2".
u32 SkillDescLineDistanceThird(char16_t* out, u32 size, i32 value, u16 text) {
  u16 unit = kYards;
  const std::u16string number = DistanceNumber(static_cast<i32>(static_cast<i64>(value) * 10 / 3), &unit);
  return Line(out, size, T(text) + number + T(unit));
}

// With SKILLDESC_NO_TEXT this still writes a line, made of what the table holds under that id,
// where SkillDescLineFormatValue writes nothing and answers 0.
u32 SkillDescLineFormatText(char16_t* out, u32 size, u16 text, i32 value) {
  if (text == SKILLDESC_NO_TEXT) return Line(out, size, T(SKILLDESC_NO_TEXT));
  char16_t b[SKILLDESC_FORMAT_CHARS];
  SkillDescFormatString(b, SKILLDESC_FORMAT_CHARS, text, "i", value);
  return Line(out, size, b);
}

u32 SkillDescLineFormatValue(char16_t* out, u32 size, u16 text, i32 value) {
  if (text == SKILLDESC_NO_TEXT) return 0;
  char16_t b[SKILLDESC_FORMAT_CHARS];
  SkillDescFormatString(b, SKILLDESC_FORMAT_CHARS, text, "i", value);
  return Line(out, size, b);
}

// Unlike the value builders it has no zero test: a count of 0 is written too.
u32 SkillDescLineCharges(char16_t* out, u32 size, i32 count) {
  char b[SKILLDESC_NUMBER_CHARS];
  std::snprintf(b, sizeof(b), "%d", count);
  return Line(out, size, T(kCharges) + Widen(b) + T(SKILLDESC_SPACE) + T(kChargesOf) + T(kChargesEnd));
}

// A text of 0 means "use the element's own text", and without an element there is no line. Zero
// ends are still written here, so ElementalDamage and MissileDamage test for them before calling.
u32 SkillDescLineElementRange(char16_t* out, u32 size, u16 text, i32 min, i32 max, i32 element) {
  const u16 id = text != 0 ? text : SkillDescGetElementTextId(element);
  if (id == 0) return 0;
  return Line(out, size, T(id) + (min == max ? Int(min, 0) : Pair(min, max, 0)));
}

u32 SkillDescLineElementRate(char16_t* out, u32 size, i32 min, i32 max, u16 elementText) {
  if (min == 0 && max == 0) return 0;
  return Line(out, size, T(kRatePrefix) + T(elementText) + (min == max ? Int(min, 0) : Pair(min, max, 0)) +
                             T(kRateSuffix));
}

namespace {
// Without a label the colon and the space go too, so the line starts straight at its value.
std::u16string Label(u16 label) {
  return label == SKILLDESC_NO_TEXT ? std::u16string() : T(label) + T(kLabelColon) + T(SKILLDESC_SPACE);
}
}  // namespace

u32 SkillDescLineLabelValue(char16_t* out, u32 size, i32 value, u16 label, u16 text, u32 plus, u32 percent) {
  if (value == 0) return 0;
  return Line(out, size, Label(label) + Int(value, plus) + (percent ? T(kPercent) : std::u16string()) +
                             T(SKILLDESC_SPACE) + T(text));
}

// The fraction is shown even when it is zero: 3 and 0 give "3.0", unlike SkillDescLineTextDecimal.
u32 SkillDescLineLabelDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 label, u16 text, u32 plus,
                              u32 percent) {
  if (label == SKILLDESC_NO_TEXT || (whole == 0 && fraction == 0)) return 0;
  return Line(out, size, Label(label) + Decimal(whole, fraction, plus) + (percent ? T(kPercent) : std::u16string()) +
                             T(SKILLDESC_SPACE) + T(text));
}

// The second number is a limit or count that has to be above 0, and it takes no sign: 5 and 10
// with plus give "+5", the slash text and "10".
u32 SkillDescLineLabelValuePair(char16_t* out, u32 size, i32 a, i32 b, u16 label, u16 text, u32 plus) {
  if (label == SKILLDESC_NO_TEXT || a == 0 || b <= 0) return 0;
  return Line(out, size, Label(label) + Int(a, plus) + T(kSlash) + Int(b, 0) + T(SKILLDESC_SPACE) + T(text));
}

u32 SkillDescLineLabelText(char16_t* out, u32 size, u16 label, u16 text) {
  if (label == SKILLDESC_NO_TEXT || text == SKILLDESC_NO_TEXT) return 0;
  return Line(out, size, Label(label) + T(text));
}

u32 SkillDescLineLabelTextValue(char16_t* out, u32 size, i32 value, u16 label, u16 text, u32 plus, u32 percent) {
  if (label == SKILLDESC_NO_TEXT || value == 0) return 0;
  return Line(out, size, Label(label) + T(text) + T(SKILLDESC_SPACE) + Int(value, plus) +
                             (percent ? T(kPercent) : std::u16string()));
}

// ---------------------------------------------------------------------------
// The line types: one row per type, each naming how its line is built.

namespace {

constexpr u16 kDamage = 4256, kToHit = 4262, kPercentWord = 4275, kLife = 4294;
constexpr u16 kColdLength = 4265, kPoisonLength = 4266, kDurationOf = 11022;
constexpr u16 kDuration = 4272, kRadius = 4270, kPrevious = 4309, kPreviousEnd = 4365;
constexpr u16 kCountFormat = 4184;
constexpr i32 kPlayerMasteryFire = 329, kPlayerMasteryLightning = 330;
constexpr i32 kStatDamagePercent = 25, kStatFlatDamage = 111;
constexpr i32 kRowOf41 = 292;
constexpr u32 kShortFormat = 100;

// Holds a 64-bit result at the nearest 32-bit end, so extreme table values show as a very large
// number instead of wrapping to the other sign.
i32 Clamp32(i64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<i32>(v);
}

// Table columns are data: a shift outside 0-31 is taken as its nearest end.
i64 ShiftLeft(i64 v, i32 shift) {
  if (shift <= 0) return v;
  if (shift > 31) shift = 31;
  // Multiplies by a power of two rather than shifting, which keeps a negative v well defined.
  return v * (static_cast<i64>(1) << shift);
}

// Everything one line's builder needs. SkillDescAddLine fills it by position, so a change in the
// order of the fields must be made there too.
struct LineCtx {
  Unit* unit;
  char16_t* out;
  u32 size;
  const SkillsRecord* row;
  const SkillDescRecord* desc;
  i32 skill, level, charges;
  // The colour the rest of the popup is drawn in; ColouredLine returns to it at the line end.
  u32 base;
  // The results of the line's two formulas. Each line type gives them its own meaning: a value, a
  // range, a percentage and a flat bonus, or a decimal scale.
  i32 A, B;
  u16 ta, tb;
};
using LineFn = u32 (*)(LineCtx&);

// The texts of [ta] [tb], without a line end, left even when nothing follows.
void Prefix(LineCtx& c, bool a, bool b) {
  if (a) Append(c.out, c.size, Opt(c.ta));
  if (b) Append(c.out, c.size, Opt(c.tb));
}

// A text from the tables used as a format of at most `chars` characters,
// with numbers or with one text.
std::u16string Formatted(u32 chars, u16 text, const char* kinds, i32 a = 0, i32 b = 0) {
  char16_t buffer[SKILLDESC_FORMAT_CHARS] = {};
  if (chars > SKILLDESC_FORMAT_CHARS) chars = SKILLDESC_FORMAT_CHARS;
  // Both numbers are passed whatever kinds says; the format call reads as many as kinds has
  // letters, and surplus arguments are ignored.
  SkillDescFormatString(buffer, chars, text, kinds, a, b);
  return buffer;
}
std::u16string FormattedWith(u16 text, u16 argument) {
  char16_t buffer[SKILLDESC_FORMAT_CHARS] = {};
  // Held in a local so that the pointer from c_str stays valid through the call.
  const std::u16string arg = T(argument);
  SkillDescFormatString(buffer, SKILLDESC_FORMAT_CHARS, text, "s", arg.c_str());
  return buffer;
}

// A colour code in front of a non-empty text.
std::u16string Coloured(const std::u16string& text, i32 colour) {
  if (text.empty()) return text;
  // The digit after the code is counted up from '0': colour 2 adds '2', colour 9 adds '9'. Higher
  // values go on to the characters after '9', and negative ones count as 0.
  return T(3994) + static_cast<char16_t>(u'0' + static_cast<u32>(colour < 0 ? 0 : colour)) + text;
}

// A coloured line: the text in colour A (when above 0), then the line end
// in the base colour so the next line starts in it.
u32 ColouredLine(LineCtx& c, std::u16string text) {
  // Cut before the colour code goes in front, so a long text loses its end and not its colour.
  if (text.size() > SKILLDESC_FORMAT_CHARS - 1) text.resize(SKILLDESC_FORMAT_CHARS - 1);
  if (c.A > 0) text = Coloured(text, c.A);
  Append(c.out, c.size, text);
  Append(c.out, c.size, Coloured(T(SKILLDESC_LINE_END), static_cast<i32>(c.base)));
  return 1;
}

std::u16string Plain(i32 v) { return Int(v, 0); }

// Works in 1/256 mana. The builders answer 1 for "this line was dealt with" even when they write
// nothing, as here for a skill without a cost; Block uses that answer to decide on a heading.
u32 ManaCost(LineCtx& c) {
  const SkillsRecord* r = c.row;
  if (r->nMana == 0 && r->nLvlmana == 0) return 1;
  // A skill with charges shows its charges in place of the mana cost.
  if (c.charges != 0) {
    SkillDescLineCharges(c.out, c.size, c.charges);
    return 1;
  }
  // With nMana 10, nLvlmana 1, level 5 and shift 7 this is 14 * 128 = 1792, or 7 mana. nMinmana is
  // in whole mana, hence its factor of 256 in the floor below.
  i64 cost = ShiftLeft(static_cast<i64>(r->nMana) + static_cast<i64>(c.level - 1) * r->nLvlmana, r->nManashift);
  const i64 step = ShiftLeft(r->nLvlmana, r->nManashift);
  if (cost < static_cast<i64>(r->nMinmana) * 256) cost = static_cast<i64>(r->nMinmana) * 256;
  const i32 mana = Clamp32(cost);
  const u16 text = c.desc->wStrMana;
  // Whole mana is shown when the table counts in whole points (shift 8), when a level adds more
  // than 1 mana, or when the cost is above 25 (6400 / 256). Otherwise decimals show: 1920 gives 7
  // and 128 * 10 / 256 = 5, so "7.5". A formula result A above 10 sets a finer scale.
  if (r->nManashift == 8 || step > 256 || cost > 6400) SkillDescLineTextValue(c.out, c.size, mana >> 8, text);
  else if (c.A > 10) SkillDescLineFixedValue(c.out, c.size, mana, text, SKILLDESC_NO_TEXT, c.A);
  else SkillDescLineTextDecimal(c.out, c.size, mana / 256, (mana % 256) * 10 / 256, text);
  return 1;
}

u32 AttackBonus(LineCtx& c) {
  const i32 v = SkillsGetToHit(c.unit, c.skill, c.level);
  if (v != 0) SkillDescLineTextValueText(c.out, c.size, v, kToHit, kPercentWord, 1);
  return 1;
}

// Shifts the 1/256 damage down to whole points first, then adds the percentage and the flat bonus:
// 2560 is 10, and with 50 percent and 3 flat it becomes 10 + 5 + 3 = 18.
u32 PhysicalDamage(LineCtx& c, i32 percent, i32 flat) {
  i32 min = SkillsGetMinDamage(c.unit, c.skill, c.level, 0) >> 8;
  i32 max = SkillsGetMaxDamage(c.unit, c.skill, c.level, 0) >> 8;
  min = Clamp32(static_cast<i64>(min) + SkillDescPercentOf(min, percent) + flat);
  max = Clamp32(static_cast<i64>(max) + SkillDescPercentOf(max, percent) + flat);
  if (min == 0 && max == 0) return 1;
  Line(c.out, c.size, T(kDamage) + (min == max ? Int(min, 1) : Pair(min, max, 0)));
  return 1;
}

u32 ElementalDamage(LineCtx& c, u16 text) {
  const i32 emin = SkillsGetElementalMinDamage(c.unit, c.skill, c.level, 1);
  const i32 emax = SkillsGetElementalMaxDamage(c.unit, c.skill, c.level, 1);
  // Tested before the shift, so damage below one point, such as 100 in 1/256 units, still gets its
  // line.
  if (emin == 0 && emax == 0) return 1;
  SkillDescLineElementRange(c.out, c.size, text, emin >> 8, emax >> 8, c.row->nEType);
  return 1;
}

// Types 4 and 5 have a length line; for other elements nothing is written, whatever length the
// table gives.
u32 ElementalLength(LineCtx& c) {
  const i32 length = SkillsGetElementalLength(c.unit, c.skill, c.level, 0);
  if (length == 0) return 1;
  if (c.row->nEType == 4) SkillDescLineSeconds(c.out, c.size, length, kColdLength);
  else if (c.row->nEType == 5) SkillDescLineSeconds(c.out, c.size, length, kPoisonLength);
  return 1;
}

// Writes two lines, the duration and the damage summed over it. At 512 per frame for 75 frames the
// total is 38400 >> 8 = 150. The 64-bit length keeps the product from overflowing.
u32 ElementalTotal(LineCtx& c) {
  const i64 length = SkillsGetElementalLength(c.unit, c.skill, c.level, 0);
  const i32 min = Clamp32(SkillsGetElementalMinDamage(c.unit, c.skill, c.level, 1) * length >> 8);
  const i32 max = Clamp32(SkillsGetElementalMaxDamage(c.unit, c.skill, c.level, 1) * length >> 8);
  SkillDescLineSeconds(c.out, c.size, static_cast<i32>(length), kDurationOf);
  SkillDescLineElementRange(c.out, c.size, 0, min, max, c.row->nEType);
  return 1;
}

// Unlike SkillDescGetElementTextId it has a fallback: element 1 and any value outside 2 to 6 take
// 4257, so a rate line is not left without an element text.
u16 RateText(i32 element) {
  switch (element) {
    case 2: return 4259;
    case 3: return 4291;
    case 4: return 4258;
    case 5: return 4260;
    case 6: return 3524;
    default: return 4257;
  }
}

// Turns per-frame damage into damage over factor frames. The line table passes 25, one second at
// the rate SkillDescLineSeconds uses, or 75, three seconds: 256 per frame at factor 25 gives 25.
u32 ElementalRate(LineCtx& c, i32 factor, u16 text) {
  const i64 emin = SkillsGetElementalMinDamage(c.unit, c.skill, c.level, 1);
  const i64 emax = SkillsGetElementalMaxDamage(c.unit, c.skill, c.level, 1);
  SkillDescLineElementRate(c.out, c.size, Clamp32(emin * factor >> 8), Clamp32(emax * factor >> 8), text);
  return 1;
}

const MissilesRecord* DescMissile(const LineCtx& c) { return DataTablesGetMissileRecord(c.desc->nDescMissile[0]); }

// Takes the bonus from the controlled player, not from the unit described, and for element types 1
// and 2 alone. A value of 200 with 30 percent becomes 260.
i64 WithMastery(const LineCtx& c, i64 value) {
  Unit* player = GetControlUnit();
  const i32 stat = c.row->nEType == 1   ? kPlayerMasteryFire
                   : c.row->nEType == 2 ? kPlayerMasteryLightning
                                        : -1;
  if (!player || stat < 0) return value;
  const i32 percent = StatsGetUnitStat(player, stat, 0);
  if (percent == 0) return value;
  return value + MathMulDiv(Clamp32(value), percent, 100);
}

u32 MissileRate(LineCtx& c) {
  const i32 m = c.desc->nDescMissile[0];
  if (!DescMissile(c)) return 0;
  // The factor and the bonus are applied before the shift so that small amounts survive: 10 * 75 =
  // 750, and 750 >> 8 = 2, where 10 >> 8 would be 0.
  const i64 min = WithMastery(c, static_cast<i64>(MissilesGetElementalMinDamage(nullptr, c.unit, m, c.level)) * 75);
  const i64 max = WithMastery(c, static_cast<i64>(MissilesGetElementalMaxDamage(nullptr, c.unit, m, c.level)) * 75);
  SkillDescLineElementRate(c.out, c.size, Clamp32(min >> 8), Clamp32(max >> 8), RateText(MissilesGetElementType(m)));
  return 1;
}

// Answers 0 when the description names no missile in the table, but 1 when the missile has no
// damage to show.
u32 MissileDamage(LineCtx& c) {
  const i32 m = c.desc->nDescMissile[0];
  if (!DescMissile(c)) return 0;
  const i32 min = MissilesGetElementalMinDamage(nullptr, c.unit, m, c.level) >> 8;
  const i32 max = MissilesGetElementalMaxDamage(nullptr, c.unit, m, c.level) >> 8;
  if (min == 0 && max == 0) return 1;
  SkillDescLineElementRange(c.out, c.size, c.ta, min, max, MissilesGetElementType(m));
  return 1;
}

// Range grows by nLevRange for each level, the first included: 50 plus 3 levels of 5 is 65, which
// SkillDescLineSeconds shows as "2.6".
i32 MissileReach(const MissilesRecord* m, i32 level) {
  return Clamp32(m->nRange + static_cast<i64>(level) * m->nLevRange);
}

// The summoned monster's level-scaled values; false when the skill summons
// nothing the table holds.
bool Summoned(const LineCtx& c, u32 parts, MonsterLevelStats* out, i32 classOverride = -2) {
  const i32 summon = c.row->nSummon;
  if (summon < 0 || summon >= DataTablesGetMonStatsCount()) return false;
  const MonStatsRecord* mon = DataTablesGetMonStatsRecord(summon);
  if (!mon) return false;
  i32 difficulty = ClientGetDifficulty();
  // Keeps the index within the three entries of nLevel.
  if (difficulty < 0 || difficulty > 2) difficulty = 0;
  *out = MonsterLevelStats{};
  // An override of -2 means the summoned class itself. With another class the values come from
  // that class, but the level is still that of the skill's own summon. Parts not asked for stay 0
  // from the reset above.
  DataTablesCalcMonsterLevelStats(classOverride == -2 ? summon : classOverride, ClientGetGameRulesFlag(), difficulty,
                                  mon->nLevel[difficulty], parts, out);
  return true;
}

u32 SummonLife(LineCtx& c) {
  MonsterLevelStats s;
  if (!Summoned(c, MONLVL_LIFE, &s)) return 1;
  const i64 avg = (static_cast<i64>(s.nMinHP) + s.nMaxHP) / 2;
  // A is a percentage on the average life and B a flat bonus: life 40 to 60 with A 20 and B 5
  // gives 50 + 10 + 5 = 65.
  const i32 value = Clamp32(avg + avg * c.A / 100 + c.B);
  if (value != 0) SkillDescLineTextValue(c.out, c.size, value, kLife);
  return 1;
}

// Starts from the monster's first attack, then gathers bonuses from the skill's aura and passive
// stat slots. Flat damage goes in before the percentage, so the percentage raises it too: 10 to 20
// with 10 flat and 50 percent becomes 30 to 45.
u32 SummonDamage(LineCtx& c, bool flat) {
  MonsterLevelStats s;
  if (!Summoned(c, MONLVL_ATTACK1, &s)) return 1;
  i64 min = s.nA1MinD, max = s.nA1MaxD, percent = 0;
  const SkillsRecord* r = c.row;
  const i16 aura[] = {r->nAurastat1, r->nAurastat2, r->nAurastat3, r->nAurastat4, r->nAurastat5, r->nAurastat6};
  const i32 auraCalc[] = {r->nAurastatcalc1, r->nAurastatcalc2, r->nAurastatcalc3,
                          r->nAurastatcalc4, r->nAurastatcalc5, r->nAurastatcalc6};
  const i16 passive[] = {r->nPassivestat1, r->nPassivestat2, r->nPassivestat3, r->nPassivestat4, r->nPassivestat5};
  const i32 passiveCalc[] = {r->nPassivecalc1, r->nPassivecalc2, r->nPassivecalc3, r->nPassivecalc4,
                             r->nPassivecalc5};
  // Each stat slot is paired with the formula at the same index, so the two lists must keep the
  // same order. Slots holding other stats are passed over, and flat damage counts only when the
  // line type asks for it.
  auto take = [&](i16 stat, i32 calc) {
    if (stat == kStatDamagePercent) percent += SkillsEvalCalc(c.unit, calc, c.skill, c.level);
    else if (flat && stat == kStatFlatDamage) {
      const i32 v = SkillsEvalCalc(c.unit, calc, c.skill, c.level);
      min += v;
      max += v;
    }
  };
  for (u32 i = 0; i < 6; ++i) take(aura[i], auraCalc[i]);
  for (u32 i = 0; i < 5; ++i) take(passive[i], passiveCalc[i]);
  i32 lo = Clamp32(min), hi = Clamp32(max);
  if (percent != 0) {
    // A penalty stops at 90 percent, so 100 damage still shows as 10.
    const i32 p = percent < -90 ? -90 : Clamp32(percent);
    lo = Clamp32(static_cast<i64>(lo) + SkillDescPercentOf(lo, p));
    hi = Clamp32(static_cast<i64>(hi) + SkillDescPercentOf(hi, p));
  }
  SkillDescLineElementRange(c.out, c.size, kDamage, lo, hi, 0);
  return 1;
}

u32 FixedRowDamage(LineCtx& c) {
  MonsterLevelStats s;
  // Borrows the attack values of the fixed row instead of the summoned monster's, passing -1 when
  // the table is too short to hold that row. The skill still needs a valid summon, which supplies
  // the level.
  if (!Summoned(c, MONLVL_ATTACK1, &s, DataTablesGetMonStatsCount() > kRowOf41 ? kRowOf41 : -1)) return 1;
  // A raises the low end and B the high end, so the two formulas can widen the range.
  const i32 min = Clamp32(static_cast<i64>(s.nA1MinD) + c.A), max = Clamp32(static_cast<i64>(s.nA1MaxD) + c.B);
  const u16 text = SkillDescGetElementTextId(c.row->nEType);
  if (text == 0) return 1;
  Line(c.out, c.size, T(text) + (min == max ? Plain(min) : Pair(min, max, 0)));
  return 1;
}

// Compares with the level before, which level 1 does not have. The value and the closing text go
// on two lines.
u32 PreviousLevel(LineCtx& c) {
  if (c.level <= 1) return 1;
  SkillDescLineValueText(c.out, c.size, SkillsGetParam12ByLevel(c.skill, c.level - 1), kPrevious);
  Line(c.out, c.size, T(kPreviousEnd));
  return 1;
}

// In expansion games four builders each add their own line where they have something to say.
// Otherwise one range line stands for the damage, filled from the elemental part alone.
u32 Summary(LineCtx& c) {
  if (ClientIsExpansionGame()) {
    ElementalLength(c);
    ElementalDamage(c, 0);
    PhysicalDamage(c, 0, 0);
    return AttackBonus(c);
  }
  i32 min = 0, max = 0, colour = 0;
  SkillDescAddSkillElementalDamage(c.unit, c.row, c.level, &min, &max, &colour);
  SkillDescLineTextRange(c.out, c.size, min, max, kDamage);
  return 1;
}

// Sends its text straight to the hover window and leaves the line buffer untouched. The query
// passed in decides which count is shown.
u32 CountHover(LineCtx& c, i32 (*query)(Unit*, i32)) {
  SkillDescShowCountHover(query(c.unit, c.skill), c.ta);
  return 1;
}

// A value and a count: "+A" (or "A" below 0), T(4000), B, T(3995), T(ta).
u32 ValueOfCount(LineCtx& c, u32 plus) {
  if (c.A == 0 || c.B <= 0) return 0;
  Line(c.out, c.size, Int(c.A, plus) + T(kSlash) + Plain(c.B) + T(SKILLDESC_SPACE) + T(c.ta));
  return 1;
}

// A formula that gives no scale falls back to one decimal.
i32 ScaleOr10(i32 b) { return b != 0 ? b : 10; }

// A lambda without captures converts to the plain function pointer LineFn, which lets the table
// below be a compile-time constant. A body that needs outside data must get it through LineCtx.
#define LT(body) [](LineCtx & c) -> u32 { body; }
// Runs one builder and answers 1 whatever that builder returned, so a line dropped for a zero
// value still counts as dealt with. A row that must be able to answer 0 uses LT.
#define W(call) LT(call; return 1)
struct LineRow {
  u8 type;
  LineFn build;
};
// SkillDescAddLine picks the row at type - 1, so a new type goes at the end and
// SKILLDESC_LINE_TYPES grows with it. Where a row calls Prefix first, those texts are written even
// if the builder then adds nothing.
constexpr LineRow kLineTypes[] = {
    {1, LT(return ManaCost(c))},
    {2, W(SkillDescLineTextValueText(c.out, c.size, c.A, c.ta, c.tb, 1))},
    {3, W(SkillDescLineTextValueText(c.out, c.size, c.A, c.ta, c.tb))},
    {4, W(SkillDescLineTextValue(c.out, c.size, c.A, c.ta, 1))},
    {5, W(SkillDescLineTextValue(c.out, c.size, c.A, c.ta))},
    {6, W(SkillDescLineValueText(c.out, c.size, c.A, c.ta, 1))},
    {7, W(SkillDescLineValueText(c.out, c.size, c.A, c.ta))},
    {8, LT(Prefix(c, true, true); return AttackBonus(c))},
    {9, LT(Prefix(c, true, true); return PhysicalDamage(c, c.A, c.B))},
    {10, LT(Prefix(c, true, true); return ElementalDamage(c, 0))},
    {11, LT(Prefix(c, true, true); return ElementalLength(c))},
    {12, LT(Prefix(c, false, true); SkillDescLineSeconds(c.out, c.size, c.A, c.ta); return 1)},
    {13, LT(return SummonLife(c))},
    {14, LT(Prefix(c, true, true); return ElementalTotal(c))},
    {15, W(Line(c.out, c.size, T(c.ta) + T(kLabelColon) + T(SKILLDESC_SPACE) + T(c.tb)))},
    {16, W(SkillDescLineSecondsRange(c.out, c.size, c.A, c.B, kDuration))},
    {17, LT(Prefix(c, false, true); SkillDescLineRange(c.out, c.size, c.A, c.B, c.ta, kRateSuffix); return 1)},
    {18, LT(return ColouredLine(c, T(c.ta)))},
    {19, LT(Prefix(c, false, true); SkillDescLineDistance(c.out, c.size, c.A, c.ta); return 1)},
    {20, W(SkillDescLineTextValueTexts(c.out, c.size, c.A, c.ta, kPercentWord, c.tb, 1))},
    {21, W(SkillDescLineTextValueTexts(c.out, c.size, c.A, c.ta, kPercentWord, c.tb))},
    {22, LT(return MissileRate(c))},
    {23, LT(const MissilesRecord* m = DescMissile(c); if (!m) return 0;
            SkillDescLineSeconds(c.out, c.size, MissileReach(m, c.level), c.ta); return 1)},
    {24, LT(Prefix(c, false, true); return ElementalDamage(c, c.ta))},
    {25, LT(return ColouredLine(c, T(c.ta) + Opt(c.tb)))},
    {26, LT(Prefix(c, true, true); return ElementalRate(c, 25, RateText(c.row->nEType)))},
    {27, LT(Prefix(c, true, true); return ElementalRate(c, 75, 4257))},
    {28, LT(const MissilesRecord* m = DescMissile(c); if (!m) return 0;
            SkillDescLineDistance(c.out, c.size, m->nParam1, kRadius); return 1)},
    {29, LT(const MissilesRecord* m = DescMissile(c); if (!m) return 0;
            SkillDescLineValueText(c.out, c.size, Clamp32(static_cast<i64>(MissileReach(m, c.level - 1)) * 2 / 3),
                                   kYards);
            return 1)},
    {30, LT(const MissilesRecord* m = DescMissile(c); if (!m) return 0;
            const MissilesRecord* sub = m->wSubMissile1 == 0xFFFF ? nullptr : DataTablesGetMissileRecord(m->wSubMissile1);
            if (!sub) return 0; SkillDescLineSeconds(c.out, c.size, MissileReach(sub, c.level), c.ta); return 1)},
    {31, LT(const DifficultyLevelsRecord* d = DataTablesGetDifficultyLevelsRecord(ClientGetDifficulty());
            const i32 by = d ? d->nAiCurseDivisor : 0;
            SkillDescLineSeconds(c.out, c.size, by > 0 ? c.A / by : c.A, c.ta); return 1)},
    {32, LT(Append(c.out, c.size, T(c.ta)); SkillDescLineTextValueText(c.out, c.size, c.A, c.tb, kPercentWord, 1);
            return 1)},
    {33, LT(if (c.level > 1) Line(c.out, c.size, T(c.ta) + T(c.tb)); return 1)},
    {34, LT(return SummonDamage(c, true))},
    {35, W(Line(c.out, c.size, T(c.ta) + T(kLabelColon) + T(SKILLDESC_SPACE) + Pair(c.A, c.B, 0)))},
    {36, W(SkillDescLineValuePlural(c.out, c.size, c.A, c.ta, c.tb))},
    {37, W(SkillDescLineDistanceThird(c.out, c.size, c.A, c.ta))},
    {38, W(SkillDescLineRange(c.out, c.size, c.A, c.B, c.ta, c.tb))},
    {39, LT(return SummonDamage(c, false))},
    {40, LT(if (c.ta == SKILLDESC_NO_TEXT) return 0;
            return ColouredLine(c, FormattedWith(c.ta, c.tb)))},
    {41, LT(return FixedRowDamage(c))},
    {42, W(SkillDescLineLabelDecimal(c.out, c.size, c.A, c.B, c.ta, c.tb, 1))},
    {43, W(SkillDescLineFixedRange(c.out, c.size, c.A, c.B, c.ta, c.tb, 10))},
    {44, W(SkillDescLineFixedRange(c.out, c.size, c.A, c.B, c.ta, c.tb, 100))},
    {45, LT(return PreviousLevel(c))},
    {46, LT(if (c.B == 0 || c.ta == SKILLDESC_NO_TEXT) return 0;
            return ColouredLine(c, FormattedWith(c.ta, c.tb)))},
    {47, W(SkillDescLineTextRange(c.out, c.size, c.A, c.B, c.ta))},
    {48, LT(return Summary(c))},
    {49, W(SkillDescLineTextRange(c.out, c.size, SkillsGetMinDamage(c.unit, c.skill, c.level, 1) >> 8,
                                  SkillsGetMaxDamage(c.unit, c.skill, c.level, 1) >> 8, c.ta, 1, 1))},
    {50, LT(return MissileDamage(c))},
    {51, W(SkillDescLineFormatText(c.out, c.size, c.ta, c.A))},
    {52, W(SkillDescLineRange(c.out, c.size, c.A, c.B, c.ta, c.tb, 1))},
    {53, LT(return CountHover(c, SkillSelectCalcQuery1))},
    {54, LT(return CountHover(c, SkillSelectCalcQuery2))},
    {55, LT(return CountHover(c, SkillSelectCalcQuery3))},
    {56, LT(return CountHover(c, SkillSelectCalcQuery4))},
    {57, W(SkillDescLineSeconds(c.out, c.size, c.A, c.ta, 1))},
    {58, W(SkillDescLineTextsRange(c.out, c.size, c.A, c.B, c.ta, c.tb, 1))},
    {59, LT(Prefix(c, false, true); SkillDescLineElementRange(c.out, c.size, c.ta, c.A, c.B, c.row->nEType);
            return 1)},
    {60, W(SkillDescLineFixedValue(c.out, c.size, c.A, c.ta, c.tb, ScaleOr10(c.B), 1))},
    {61, W(SkillDescLineFixedValue(c.out, c.size, c.A, c.ta, c.tb, ScaleOr10(c.B)))},
    {62, W(SkillDescLineTextsRange(c.out, c.size, c.A, c.B, c.ta, c.tb))},
    {63, W(SkillDescLineLabelValue(c.out, c.size, c.A, c.ta, c.tb, 1, 1))},
    {64, W(SkillDescLineLabelValuePair(c.out, c.size, c.A, c.B, c.ta, c.tb, 1))},
    {65, W(SkillDescLineLabelText(c.out, c.size, c.ta, c.tb))},
    {66, W(SkillDescLineFormatValue(c.out, c.size, c.ta, c.A))},
    {67, W(SkillDescLineLabelValue(c.out, c.size, c.A, c.ta, c.tb, 1))},
    {68, W(SkillDescLineValueTexts(c.out, c.size, c.A, c.ta, c.tb))},
    {69, W(SkillDescLineLabelTextValue(c.out, c.size, c.A, c.ta, c.tb))},
    {70, LT(Append(c.out, c.size, T(c.ta)); SkillDescLineTextValue(c.out, c.size, c.A, c.tb, 1); return 1)},
    {71, LT(if (c.ta == SKILLDESC_NO_TEXT || c.tb == SKILLDESC_NO_TEXT) return 0;
            Line(c.out, c.size, Label(c.ta) + Formatted(kShortFormat, c.tb, "i", c.A)); return 1)},
    {72, LT(return ValueOfCount(c, 1))},
    {73, LT(return ValueOfCount(c, 0))},
    {74, LT(if (c.ta == SKILLDESC_NO_TEXT) return 0; Line(c.out, c.size, Formatted(kShortFormat, c.ta, "i", c.A));
            return 1)},
    {75, LT(if (c.ta == SKILLDESC_NO_TEXT) return 0;
            Line(c.out, c.size, Formatted(kShortFormat, c.ta, "ii", c.A, c.B)); return 1)},
};
#undef W
#undef LT
constexpr u32 kLineTypeCount = sizeof(kLineTypes) / sizeof(kLineTypes[0]);

// The type column serves this check alone. The lookup goes by position, so a missing or swapped
// row would quietly build another type's line; here it stops the build instead.
constexpr bool RowsInTypeOrder() {
  for (u32 i = 0; i < kLineTypeCount; ++i)
    if (kLineTypes[i].type != i + 1) return false;
  return true;
}
static_assert(kLineTypeCount == SKILLDESC_LINE_TYPES && RowsInTypeOrder(), "one row per line type, in order");

}  // namespace

// Adds one of a description's line slots to the text. It answers 0 for bad input, an empty slot
// (type 0), an unknown type or a builder that refuses; 1 does not promise that any text was added.
u32 SkillDescAddLine(Unit* unit, char16_t* out, u32 size, const SkillsRecord* row, i32 skillId, i32 level,
                     i32 charges, i32 line, u32 baseColour) {
  if (!row || !out || size == 0) return 0;
  const SkillDescRecord* desc = Record(skillId);
  if (!desc || line < 0 || line >= static_cast<i32>(NUM_SKILLDESC_LINES)) return 0;
  const u32 type = desc->nLineKind[line];
  if (type == 0 || type > SKILLDESC_LINE_TYPES) return 0;
  LineCtx c{unit, out, size, row, desc, skillId, level, charges, baseColour, 0, 0, desc->wTextA[line],
            desc->wTextB[line]};
  // Both formulas are evaluated for the level asked for before the builder runs, so the same slot
  // can be shown for the current and the next level.
  c.A = SkillsEvalDescCalc(unit, desc->nCalcA[line], skillId, level);
  c.B = SkillsEvalDescCalc(unit, desc->nCalcB[line], skillId, level);
  return kLineTypes[type - 1].build(c);
}

void SkillDescShowCountHover(i32 count, u16 text) {
  std::u16string hover = Formatted(kShortFormat, kCountFormat, "i", count);
  hover += T(SKILLDESC_LINE_END);
  hover += T(text);
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // Placed from the bottom right corner of the screen: at 640 by 480 this is 512, 428.
  VqWinSetHoverText(hover.c_str(), w - 128, h - 52, 0, 1);
}

// ---------------------------------------------------------------------------
// The popups, composed bottom line first.

namespace {

constexpr u16 kOpening = 4252, kNextLevel = 4253, kCurrentLevel = 4254, kFirstLevel = 4269;
constexpr u16 kBonus = 4370, kKnownThroughItems = 4371, kSpendPoints = 4372;
constexpr u16 kMaxReached = 4369, kRequiredLevel = 4187, kClassSixFirst = 22306;
constexpr i32 kClassSix = 6;

// Remembers a positive answer only, so that SkillDescHasSpentClassPoint need not go through the
// skill table for each popup. It is one flag for all units, which is why SkillDescForgetSpentPoint
// exists.
bool gSpentClassPoint = false;

// One more than the window library takes, so a text that reaches its limit
// is refused there rather than shown cut.
struct Popup {
  char16_t text[SKILLDESC_TEXT_CHARS + 1] = {};
  void Add(const std::u16string& s) { Append(text, SKILLDESC_TEXT_CHARS + 1, s); }
  // A count of 2 ends the current line and leaves an empty one as a gap between two parts.
  void End(u32 n = 1) {
    for (u32 i = 0; i < n; ++i) Add(T(SKILLDESC_LINE_END));
  }
};

// Lines first..last (either way) at the level; true when any answered 1.
bool Block(Popup& p, Unit* unit, const SkillsRecord* row, i32 skill, i32 level, i32 charges, i32 first, i32 last,
           u32 colour) {
  bool any = false;
  // Counts down when first is above last, as with the 16 to 10 block. The end is tested after the
  // line is added, so last itself is included and equal ends add one line.
  const i32 step = first <= last ? 1 : -1;
  for (i32 i = first;; i += step) {
    // |= evaluates its right side each time, so later lines are still added once one has answered
    // 1; || would stop there.
    any |= SkillDescAddLine(unit, p.text, SKILLDESC_TEXT_CHARS + 1, row, skill, level, charges, i, colour) != 0;
    if (i == last) break;
  }
  return any;
}

// What the unit has of a skill. The base is the level with SkillsGetLevel's last argument 0, and
// bonusOnly is set when that is 0 but argument 1 still gives a level. A skill the unit lacks
// leaves own null and the rest at their defaults.
struct Known {
  Skill* own = nullptr;
  i32 base = 0;
  bool bonusOnly = false;
};

Known KnownOf(Unit* unit, i32 skill) {
  Known k;
  k.own = SkillsGetSkillByIdAndOwner(unit, skill, -1);
  if (!k.own) return k;
  k.base = SkillsGetLevel(unit, k.own, 0);
  k.bonusOnly = SkillsGetLevel(unit, k.own, 1) != 0 && k.base == 0;
  return k;
}

// The shared entry check of the three popups: without a unit or with an id outside the table they
// return and show nothing.
const SkillsRecord* RowToDescribe(Unit* unit, i32 skill) {
  if (!unit || skill < 0 || skill >= sgtDataTables.nNumSkills) return nullptr;
  return DataTablesGetSkillsRecord(skill);
}

// The name in colour 2 and the hints above it.
void NameAndHints(Popup& p, Unit* unit, i32 skill, bool bonusOnly) {
  p.Add(T(SkillDescGetStringId(skill, 2)));
  p.End();
  p.Add(Coloured(T(SkillDescGetStringId(skill, 0)), 2));
  if (bonusOnly) {
    p.End(2);
    p.Add(T(kKnownThroughItems));
  }
  // This hint stays until the unit has a base level in some skill of its own class.
  if (!SkillDescHasSpentClassPoint(unit)) {
    p.End(2);
    p.Add(T(kSpendPoints));
  }
}

// Measures the finished text and moves y down by its height plus 3: a text 40 high asked for at
// 100 is set at 143.
void Show(const Popup& p, i32 x, i32 y, u32 colour) {
  i32 w = 0, h = 0;
  VqWinGetTextSize(p.text, &w, &h);
  VqWinSetHoverText(p.text, x, y + h + 3, colour, 0);
}

}  // namespace

void SkillDescShowTreeHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 x, i32 y) {
  const SkillsRecord* row = RowToDescribe(unit, skillId);
  if (!row) return;
  Popup p;
  p.Add(T(kOpening));
  const Known k = KnownOf(unit, skillId);
  // Compares the base level, so levels from bonuses do not hide the next-level block before the
  // points themselves reach the maximum.
  const bool atMax = k.own && k.base >= SkillsGetMaxLevel(skillId);
  if (Block(p, unit, row, skillId, level + 1, charges, 16, 10, 0)) p.End();
  // The maximum is tested first, because calling Block already adds its lines to the popup. The
  // heading follows only if some line answered 1.
  if (!atMax && Block(p, unit, row, skillId, level + 1, charges, 0, 5, 0)) {
    // At level 0 the next level is the first one and gets its own heading.
    p.Add(T(level != 0 ? kNextLevel : kFirstLevel));
    p.End(2);
  }
  if (level > 0 && Block(p, unit, row, skillId, level, charges, 0, 5, 0)) {
    p.Add(T(kCurrentLevel) + Plain(level));
    if (k.bonusOnly) p.Add(T(kBonus));
    p.End(2);
  }
  if (Block(p, unit, row, skillId, level + 1, charges, 6, 9, 0)) p.End();
  NameAndHints(p, unit, skillId, k.bonusOnly);
  Show(p, x - 24, y, 0);
}

// Differs from SkillDescShowTreeHover in showing a single level block, in drawing in colour 1 and
// in naming the character level needed.
void SkillDescShowLockedTreeHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 x, i32 y) {
  const SkillsRecord* row = RowToDescribe(unit, skillId);
  if (!row) return;
  Popup p;
  p.Add(T(kOpening));
  const Known k = KnownOf(unit, skillId);
  // An unlearned skill is described as it would be at level 1, since level 0 has no values of its
  // own to show.
  const i32 shown = level <= 0 ? 1 : level;
  if (Block(p, unit, row, skillId, level + 1, charges, 16, 10, 1)) p.End();
  if (Block(p, unit, row, skillId, shown, charges, 0, 5, 1)) {
    p.Add(level <= 0 ? T(kFirstLevel) : T(kCurrentLevel) + Plain(level));
    if (k.bonusOnly) p.Add(T(kBonus));
    p.End(2);
  }
  if (Block(p, unit, row, skillId, shown, charges, 6, 9, 1)) p.End();
  if (k.own && k.base >= SkillsGetMaxLevel(skillId)) {
    p.Add(T(kMaxReached));
    p.End();
  } else {
    // Each level already held raises the requirement by one: nReqlevel 12 at level 2 asks for 14.
    // At the maximum the requirement gives way to the maximum text.
    const i32 required = Clamp32(static_cast<i64>(row->nReqlevel) + level);
    if (required != 0) {
      p.Add(T(kRequiredLevel) + Plain(required));
      p.End();
    }
  }
  NameAndHints(p, unit, skillId, k.bonusOnly);
  Show(p, x, y, 1);
}

void SkillDescShowSelectHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 colour, i32 x, i32 y) {
  const SkillsRecord* row = RowToDescribe(unit, skillId);
  if (!row) return;
  const u32 base = colour < 0 ? 0 : static_cast<u32>(colour);
  Popup p;
  p.Add(T(kOpening));
  if (Block(p, unit, row, skillId, level, charges, 0, 9, base)) {
    p.Add(T(kCurrentLevel) + Plain(level));
    p.End(2);
  }
  // Skill 0 gets an extra text for players of class 6, added before the short text and so shown
  // below it.
  if (skillId == 0 && unit->eType == UNIT_PLAYER && UnitGetClassId(unit) == kClassSix) p.Add(T(kClassSixFirst));
  p.Add(T(SkillDescGetStringId(skillId, 1)));
  p.End();
  p.Add(T(SkillDescGetStringId(skillId, 0)));
  Show(p, x, y, base);
}

// Looks for a skill of the unit's own class with a base level above what bonuses give. The scan
// stops at the first hit and stores it; a negative answer is not stored, so a point spent later is
// noticed at the next call.
u32 SkillDescHasSpentClassPoint(Unit* unit) {
  if (gSpentClassPoint) return 1;
  // Skills of no class are nobody's class skills.
  const i32 cls = UnitGetClassId(unit);
  // The class also has to lie below SKILLS_NO_CLASS, or a unit with that value would match all the
  // skills that belong to no class.
  if (cls < 0 || cls >= SKILLS_NO_CLASS) return 0;
  for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (!row || SkillsGetClass(s) != cls) continue;
    Skill* own = SkillsGetSkillByIdAndOwner(unit, row->wSkill, -1);
    if (own && SkillsGetLevel(unit, own, 0) != 0) {
      gSpentClassPoint = true;
      return 1;
    }
  }
  return 0;
}

// Makes the next SkillDescHasSpentClassPoint scan again, which is needed once the stored answer
// may no longer hold, such as for a different unit.
void SkillDescForgetSpentPoint() { gSpentClassPoint = false; }
