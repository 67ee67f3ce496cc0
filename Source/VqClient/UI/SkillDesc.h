// The skill description record as the client reads it: its string ids, the
// element texts and colours, the number texts and the line builders every
// skill text is composed from.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct SkillsRecord;

// The "no text" id: rows that are missing answer it.
inline constexpr u16 SKILLDESC_NO_TEXT = 5382;
// The line end every builder writes, and the joiner of a line's parts.
inline constexpr u16 SKILLDESC_LINE_END = 3998;
inline constexpr u16 SKILLDESC_SPACE = 3995;
// Buffers: a number text, a printf-style line, a popup's text.
inline constexpr u32 SKILLDESC_NUMBER_CHARS = 32;
inline constexpr u32 SKILLDESC_FORMAT_CHARS = 256;
inline constexpr u32 SKILLDESC_TEXT_CHARS = 1024;

// ---- the record's texts ----
// Variant 0 name, 1 short, 2 long, 3 alternative name, 4 mana label; 5382 for
// a skill outside the table, one without a description row or another variant.
u16 SkillDescGetStringId(i32 skillId, i32 variant);
u16 SkillDescGetAltStringId(i32 skillId);
// Element types 1-6; 0 (no text) and colour 0 for any other.
u16 SkillDescGetElementTextId(i32 element);
u32 SkillDescGetElementColour(i32 element);
// Adds the skill's own elemental damage (whole points) and sets its colour.
void SkillDescAddSkillElementalDamage(Unit* unit, const SkillsRecord* row, i32 level, i32* min, i32* max,
                                      i32* colour);
// The increase of x by p percent, as the rules library's multiply-divide.
i32 SkillDescPercentOf(i32 x, i32 p);

// ---- number texts (at most 32 characters with the terminator) ----
void SkillDescFormatInt(char16_t* out, i32 value, u32 plus);
// One digit of fraction, or `digits` with leading zeros (scale 100: two).
void SkillDescFormatDecimal(char16_t* out, i32 whole, i32 fraction, u32 plus, u32 digits = 1);

// ---- a format taken from the string tables ----
// Formats T(text) with the arguments when its conversions are only %d, %u,
// %s and %%, no more of them than `kinds` (one letter per argument: 'i' an
// i32, 's' a 16-bit text) and %s only where a text is passed; a refused
// format is copied as plain text and logged once per string id.
// Folds into the item texts' format check when both are in.
void SkillDescFormatString(char16_t* out, u32 size, u16 text, const char* kinds, ...);

// ---- line builders ----
// Each appends one line (ending with the line end) at the end of the buffer
// of `size` characters, cut at its size, and answers 1; 0 when it wrote
// nothing, the buffer unchanged. Texts are string ids.
u32 SkillDescLineTextValue(char16_t* out, u32 size, i32 value, u16 text, u32 plus = 0);
u32 SkillDescLineValueText(char16_t* out, u32 size, i32 value, u16 text, u32 plus = 0);
u32 SkillDescLineValueTexts(char16_t* out, u32 size, i32 value, u16 a, u16 b, u32 plus = 0);
u32 SkillDescLineValuePlural(char16_t* out, u32 size, i32 value, u16 singular, u16 plural, u32 plus = 0);
u32 SkillDescLineTextValueText(char16_t* out, u32 size, i32 value, u16 a, u16 b, u32 plus = 0);
u32 SkillDescLineTextValueTexts(char16_t* out, u32 size, i32 value, u16 a, u16 b, u16 c, u32 plus = 0);
u32 SkillDescLineRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, u32 plus = 0);
u32 SkillDescLineTextsRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, u32 plus = 0);
u32 SkillDescLineTextRange(char16_t* out, u32 size, i32 min, i32 max, u16 text, u32 plus = 0, u32 spaced = 0);
u32 SkillDescLineTextDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 text, u32 plus = 0);
// Values in 1/256 units; scale 10 gives tenths, 100 hundredths.
u32 SkillDescLineFixedValue(char16_t* out, u32 size, i32 value, u16 a, u16 b, i32 scale, u32 plus = 0);
u32 SkillDescLineFixedRange(char16_t* out, u32 size, i32 min, i32 max, u16 a, u16 b, i32 scale);
// Game frames as seconds (25 a second, one decimal).
u32 SkillDescLineSeconds(char16_t* out, u32 size, i32 frames, u16 text, u32 plus = 0);
u32 SkillDescLineSecondsRange(char16_t* out, u32 size, i32 framesA, i32 framesB, u16 text);
u32 SkillDescLineDistance(char16_t* out, u32 size, i32 value, u16 text);
u32 SkillDescLineDistanceThird(char16_t* out, u32 size, i32 value, u16 text);
u32 SkillDescLineFormatText(char16_t* out, u32 size, u16 text, i32 value);
u32 SkillDescLineFormatValue(char16_t* out, u32 size, u16 text, i32 value);
u32 SkillDescLineCharges(char16_t* out, u32 size, i32 count);
u32 SkillDescLineElementRange(char16_t* out, u32 size, u16 text, i32 min, i32 max, i32 element);
u32 SkillDescLineElementRate(char16_t* out, u32 size, i32 min, i32 max, u16 elementText);
u32 SkillDescLineLabelValue(char16_t* out, u32 size, i32 value, u16 label, u16 text, u32 plus = 0, u32 percent = 0);
u32 SkillDescLineLabelDecimal(char16_t* out, u32 size, i32 whole, i32 fraction, u16 label, u16 text, u32 plus = 0,
                              u32 percent = 0);
u32 SkillDescLineLabelValuePair(char16_t* out, u32 size, i32 a, i32 b, u16 label, u16 text, u32 plus = 0);
u32 SkillDescLineLabelText(char16_t* out, u32 size, u16 label, u16 text);
u32 SkillDescLineLabelTextValue(char16_t* out, u32 size, i32 value, u16 label, u16 text, u32 plus = 0,
                                u32 percent = 0);

// ---- the line types ----
inline constexpr u32 SKILLDESC_LINE_TYPES = 75;
// Appends line `line` (0-16) of the skill's description row, computed for the
// unit at that level; charges are an item-granted skill's (line type 1 only),
// the base colour the one coloured lines return to. 0 without a row, for type
// 0 or above 75 and the types that refuse; 1 otherwise, written or not.
u32 SkillDescAddLine(Unit* unit, char16_t* out, u32 size, const SkillsRecord* row, i32 skillId, i32 level,
                     i32 charges, i32 line, u32 baseColour);
// The count hover of line types 53-56: T(4184) with the count, then the text,
// at the screen's lower right.
void SkillDescShowCountHover(i32 count, u16 text);

// ---- the popups ----
// The hover texts of a skill's icon at (x, y), its left and bottom edges:
// the tree's for a raisable or learned skill and for a locked one, and the
// selection popup's (colour 1 when it shows the skill unusable).
void SkillDescShowTreeHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 x, i32 y);
void SkillDescShowLockedTreeHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 x, i32 y);
void SkillDescShowSelectHover(Unit* unit, i32 skillId, i32 level, i32 charges, i32 colour, i32 x, i32 y);
// 1 once the unit has an own skill of its class with a base level above 0;
// the answer is kept until the next controlled unit (SkillDescForgetSpentPoint).
u32 SkillDescHasSpentClassPoint(Unit* unit);
void SkillDescForgetSpentPoint();
