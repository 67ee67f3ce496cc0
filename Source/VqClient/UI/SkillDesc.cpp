// The skill description record, its number texts and line builders.
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/TextFormat.h"

#include <cstdarg>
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

namespace {

constexpr u16 kSecond = 4267, kSeconds = 4268;
constexpr u16 kYard = 4288, kYards = 4278;
constexpr u16 kCharges = 21252, kChargesOf = 21248, kChargesEnd = 21253;
constexpr u16 kRatePrefix = 4322, kRateSuffix = 4286;
constexpr u16 kLabelColon = 3997, kPercent = 4001, kSlash = 4000;

std::u16string T(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? std::u16string(s) : std::u16string();
}

std::u16string Widen(const char* s) { return std::u16string(s, s + std::strlen(s)); }

std::u16string Int(i32 value, u32 plus) {
  char16_t b[SKILLDESC_NUMBER_CHARS];
  SkillDescFormatInt(b, value, plus);
  return b;
}

std::u16string Decimal(i32 whole, i32 fraction, u32 plus, u32 digits = 1) {
  char16_t b[SKILLDESC_NUMBER_CHARS];
  SkillDescFormatDecimal(b, whole, fraction, plus, digits);
  return b;
}

std::u16string Pair(i32 a, i32 b, u32 plus) {
  char t[SKILLDESC_NUMBER_CHARS];
  std::snprintf(t, sizeof(t), plus ? "+%d-%d" : "%d-%d", a, b);
  return Widen(t);
}

// The digits a fraction of that scale takes: 10 one, 100 two.
u32 Digits(i32 scale) {
  u32 n = 1;
  for (i32 s = scale > 0 ? scale - 1 : 0; s >= 10; s /= 10) ++n;
  return n;
}

u32 Append(char16_t* out, u32 size, const std::u16string& line) {
  if (!out || size == 0) return 0;
  u32 at = 0;
  while (at < size && out[at]) ++at;
  if (at >= size) return 1;
  for (char16_t c : line) {
    if (at + 1 >= size) break;
    out[at++] = c;
  }
  out[at] = 0;
  return 1;
}

// A line: its pieces and the line end.
u32 Line(char16_t* out, u32 size, const std::u16string& text) { return Append(out, size, text + T(SKILLDESC_LINE_END)); }

std::u16string Opt(u16 id) { return id == SKILLDESC_NO_TEXT ? std::u16string() : T(id); }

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

u16 SkillDescGetElementTextId(i32 element) {
  static const u16 kText[] = {0, 4257, 4259, 4291, 4258, 4260, 3524};
  return element >= 1 && element <= 6 ? kText[element] : 0;
}

u32 SkillDescGetElementColour(i32 element) {
  static const u32 kColour[] = {0, 1, 9, 3, 3, 2, 0};
  return element >= 1 && element <= 6 ? kColour[element] : 0;
}

i32 SkillDescPercentOf(i32 x, i32 p) { return MathMulDiv(x, p, 100); }

void SkillDescAddSkillElementalDamage(Unit* unit, const SkillsRecord* row, i32 level, i32* min, i32* max,
                                      i32* colour) {
  if (!row || !min || !max || !colour) return;
  const i32 skill = row->wSkill;
  const i32 emin = SkillsGetElementalMinDamage(unit, skill, level, 1);
  const i32 emax = SkillsGetElementalMaxDamage(unit, skill, level, 1);
  i32 lo = 0, hi = 0;
  if (row->nEType == 5) {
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

void SkillDescFormatInt(char16_t* out, i32 value, u32 plus) {
  char b[SKILLDESC_NUMBER_CHARS];
  std::snprintf(b, sizeof(b), plus && value >= 0 ? "+%d" : "%d", value);
  for (u32 i = 0;; ++i) {
    out[i] = static_cast<unsigned char>(b[i]);
    if (!b[i]) break;
  }
}

void SkillDescFormatDecimal(char16_t* out, i32 whole, i32 fraction, u32 plus, u32 digits) {
  // One sign for the number: a negative fraction of a zero whole part is
  // "-0.5", not "0.-5".
  const bool negative = whole < 0 || fraction < 0;
  const char* sign = negative ? "-" : (plus ? "+" : "");
  const i64 w = whole < 0 ? -static_cast<i64>(whole) : whole;
  const i64 f = fraction < 0 ? -static_cast<i64>(fraction) : fraction;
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

u32 SkillDescLineTextDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 text, u32 plus) {
  if (whole == 0 && fraction <= 0) return 0;
  return Line(out, size, T(text) + (fraction != 0 ? Decimal(whole, fraction, plus) : Int(whole, plus)));
}

u32 SkillDescLineFixedValue(char16_t* out, u32 size, i32 value, u16 a, u16 b, i32 scale, u32 plus) {
  if (value == 0) return 0;
  i32 whole = 0, fraction = 0;
  Fixed(value, scale, &whole, &fraction);
  std::u16string number;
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
  if (fa == 0 && fb == 0) number = Pair(wa, wb, 0);
  else number = Decimal(wa, fa, 0, Digits(scale)) + u"-" + Decimal(wb, fb, 0, Digits(scale));
  return Line(out, size, Opt(a) + number + Opt(b));
}

u32 SkillDescLineSeconds(char16_t* out, u32 size, i32 frames, u16 text, u32 plus) {
  const i32 seconds = frames / 25, tenths = (frames % 25) * 10 / 25;
  if (seconds == 0 && tenths == 0) return 0;
  const std::u16string number = tenths != 0 ? Decimal(seconds, tenths, plus) : Int(seconds, plus);
  return Line(out, size, T(text) + number + T(seconds == 1 && tenths == 0 ? kSecond : kSeconds));
}

u32 SkillDescLineSecondsRange(char16_t* out, u32 size, i32 framesA, i32 framesB, u16 text) {
  const i32 sa = framesA / 25, ta = (framesA % 25) * 10 / 25;
  const i32 sb = framesB / 25, tb = (framesB % 25) * 10 / 25;
  if (sa == 0 && ta == 0 && sb == 0) return 0;
  const std::u16string number = ta == 0 && tb == 0 ? Pair(sa, sb, 0) : Decimal(sa, ta, 0) + u"-" + Decimal(sb, tb, 0);
  return Line(out, size, T(text) + number + T(kSeconds));
}

u32 SkillDescLineDistance(char16_t* out, u32 size, i32 value, u16 text) {
  u16 unit = kYards;
  const std::u16string number = DistanceNumber(static_cast<i32>(static_cast<i64>(value) * 20 / 3), &unit);
  return Line(out, size, T(text) + number + T(unit));
}

u32 SkillDescLineDistanceThird(char16_t* out, u32 size, i32 value, u16 text) {
  u16 unit = kYards;
  const std::u16string number = DistanceNumber(static_cast<i32>(static_cast<i64>(value) * 10 / 3), &unit);
  return Line(out, size, T(text) + number + T(unit));
}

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

u32 SkillDescLineCharges(char16_t* out, u32 size, i32 count) {
  char b[SKILLDESC_NUMBER_CHARS];
  std::snprintf(b, sizeof(b), "%d", count);
  return Line(out, size, T(kCharges) + Widen(b) + T(SKILLDESC_SPACE) + T(kChargesOf) + T(kChargesEnd));
}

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
std::u16string Label(u16 label) {
  return label == SKILLDESC_NO_TEXT ? std::u16string() : T(label) + T(kLabelColon) + T(SKILLDESC_SPACE);
}
}  // namespace

u32 SkillDescLineLabelValue(char16_t* out, u32 size, i32 value, u16 label, u16 text, u32 plus, u32 percent) {
  if (value == 0) return 0;
  return Line(out, size, Label(label) + Int(value, plus) + (percent ? T(kPercent) : std::u16string()) +
                             T(SKILLDESC_SPACE) + T(text));
}

u32 SkillDescLineLabelDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 label, u16 text, u32 plus,
                              u32 percent) {
  if (label == SKILLDESC_NO_TEXT || (whole == 0 && fraction == 0)) return 0;
  return Line(out, size, Label(label) + Decimal(whole, fraction, plus) + (percent ? T(kPercent) : std::u16string()) +
                             T(SKILLDESC_SPACE) + T(text));
}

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
