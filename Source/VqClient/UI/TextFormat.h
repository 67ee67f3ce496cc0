// The one door through which a format taken from a string table is filled:
// only "%d", "%u", "%s" and "%%", each taking the next argument (a "%%" takes
// a placeholder), and no more of them than the caller passes. A format that
// fails is written as its plain text and logged once per string id, so a
// broken string file never halts the game or reads an argument not passed.
#pragma once

#include <initializer_list>

#include "Platform/PlatTypes.h"

// One argument: a number for "%d" and "%u", a text for "%s".
struct TextFormatArg {
  i32 number;
  const char16_t* text;
  bool isText;
};
inline TextFormatArg TextArgNumber(i32 value) { return {value, nullptr, false}; }
inline TextFormatArg TextArgText(const char16_t* text) { return {0, text, true}; }

// Whether the format may be filled with these arguments: every specifier one
// of the four, no more specifiers than arguments, and "%s" only where a text
// is passed and "%d"/"%u" only where a number is (a mismatch would read a
// number as a text).
bool TextFormatCheck(const char16_t* format, const TextFormatArg* args, u32 count);

// Fills dest (size characters, terminator included; cut there) from the
// format; a refused format is copied plain, logged once for stringId, and
// false is returned. A null format leaves dest empty.
bool TextFormatFill(u16 stringId, char16_t* dest, u32 size, const char16_t* format, const TextFormatArg* args,
                    u32 count);
bool TextFormatFill(u16 stringId, char16_t* dest, u32 size, const char16_t* format,
                    std::initializer_list<TextFormatArg> args);
// The same with the format of the string id.
bool TextFormatString(u16 stringId, char16_t* dest, u32 size, std::initializer_list<TextFormatArg> args);

// Tests: forget which string ids were logged.
void TextFormatResetLog();
